// A running stage's frame: the stage host's update with 200 generic stage
// objects awake, each on a move path of its own (the object manager's move
// and update passes, their action tables stepped), the floor pass over a
// collision set and the route with its camera path, then the gameplay camera
// read from the route as the game does each frame. The stage is written to a
// temporary drive and brought up by its own start-up script: it loads,
// initialises and sets the location and collision sets and wakes every
// object; a route time script then slows the objects so that no path ends
// while the benchmark runs. Beside it a plain reference for the same work:
// the route point evaluated directly and the plain per-object step.
#include "ActionBenchDrive.h"
#include "BaseNoAutoObject.h"
#include "BaseObject.h"
#include "BriAsm.h"
#include "BriFileLoader.h"
#include "BriVMTask.h"
#include "CameraPath/BezierCurve.h"
#include "DvCamera.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "Mesh.h"
#include "ObjectFactory.h"
#include "ObjectManager.h"
#include "OlvWriter.h"
#include "RcCollisionMng.h"
#include "RcfWriter.h"
#include "RoutePlayer.h"
#include "mode/KalvretStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace Kalvret::NativeData;
using namespace actionbench;

namespace {

namespace Res = Kalvret::NativeData::Resource;

constexpr int kStageObjects = 200;
constexpr float kStageSpeed = 0.01f;      // path units per frame once the route script ran
constexpr PxUint32 kSpeedFrame = 2;       // route frame of the script that sets it
constexpr PxUint32 kRouteFrames = 1000000; // the camera moves all run long
constexpr float kRouteLength = 1000.0f;
constexpr float kFloorY = 0.5f;           // above the paths: the floor pass lifts every object
constexpr int kWarmUpFrames = 8;

const char* const kStageName = "kalvret/stage.olvbin";
const char* const kFloorName = "kalvret/stage.rcf";
const char* const kStartUpName = "startup.bribin";
const char* const kSpeedName = "speed.bribin";

const MUVECTOR kRouteStart(120.0f, 3.0f, -50.0f);
const MUVECTOR kRouteDir(0.0f, 0.0f, 1.0f);

BaseObject* MakeGeneric(const IObjectData* record)
{
    // Circle shadow 1: the floor pass probes objects with a shadow only.
    return new BaseNoAutoObject(record, meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, -1, -1,
                                kActionTableName, 1, 1, false, -1, -1);
}

// Scripts come from the drive's "kalvret" directory instead of the program's data tree.
std::string g_scriptDir;
BriFileIO g_driveScripts;
void* OpenDriveScript(const char* path)
{
    std::string p(path);
    const std::string tree = BriFileLoader::kScriptDir;
    if (p.compare(0, tree.size(), tree) == 0) p = g_scriptDir + p.substr(tree.size());
    return BriHostFileIO()->open(p.c_str());
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool WriteScript(const std::filesystem::path& path, const std::string& source)
{
    const BriAsmResult r = BriAssemble(source);
    return r.ok && WriteFile(path, r.image);
}

OlvCurve Straight(const MUVECTOR& a, const MUVECTOR& dir, float length)
{
    const MUVECTOR b = a + dir * length;
    return OlvStraightCurve(a.x, a.y, a.z, b.x, b.y, b.z);
}

// The location set: the objects on the field with IDs from 1, and one route
// whose camera runs kRouteLength units over kRouteFrames frames and whose
// time script sets the objects' speed.
OlvStage StageData()
{
    OlvStage st;
    st.scripts.push_back(kSpeedName);
    for (int i = 0; i < kStageObjects; ++i) {
        OlvObject obj;
        obj.id = i + 1;
        obj.paths.push_back(OlvPath{{Straight(FieldStart(i), kPathDir, kPathLength)}, {{0.0f, 0.0f}, {FieldPathDist() * kEndLabelPos, kEndLabelPos}}, {}, {}});
        st.objects.push_back(obj);
    }
    OlvRoute route = OlvOneCurveRoute(Straight(kRouteStart, kRouteDir, kRouteLength), kRouteLength, kRouteFrames,
                                      OlvLensKey(45, 1.5f, 0.5f, 900));
    route.timeScripts.push_back({0, kSpeedFrame, 1});
    st.routes.push_back(route);
    return st;
}

std::string StartUpScript()
{
    std::string s;
    for (const char* call : {"StageLoadOlv", "StageInitOlv", "StageSetOlv"})
        s += std::string("push \"") + kStageName + "\"\ncall " + call + "\npop\n";
    for (const char* call : {"StageLoadRcf", "StageSetRcf"})
        s += std::string("push \"") + kFloorName + "\"\ncall " + call + "\npop\n";
    for (int id = 1; id <= kStageObjects; ++id) s += "push " + std::to_string(id) + "\ncall AwakeObject\npop\n";
    return s;
}

std::string SpeedScript()
{
    std::string s;
    for (int id = 1; id <= kStageObjects; ++id)
        for (const char* call : {"Obj_SetPathTraceSpeed", "Obj_SetGotoPathLabelSpeed"})
            s += "push " + std::to_string(id) + "\npush 0.01\ncall " + call + "\npop\n";
    return s;
}

// The stage's files on the drive, the stage natives and our factory, the
// script pool; everything undone in reverse.
class StageDrive {
public:
    explicit StageDrive(const ActionBenchDrive& drive)
    {
        const std::filesystem::path dir = drive.Dir() / "kalvret";
        RcfFloor floor;
        RcfAddGrid(&floor, 12, 8, 25.0f, -25.0f, -25.0f, 1, [](float, float, void*) { return kFloorY; }, nullptr);
        if (!OlvWriteFiles(StageData(), (drive.Dir() / kStageName).string()) ||
            !WriteFile(drive.Dir() / kFloorName, RcfWriteFloor(floor)) ||
            !WriteScript(dir / kStartUpName, StartUpScript()) || !WriteScript(dir / kSpeedName, SpeedScript()))
            return;
        g_scriptDir = dir.string() + "/";
        g_driveScripts = *BriHostFileIO();
        g_driveScripts.open = OpenDriveScript;
        BriFileLoader::SetFileIO(&g_driveScripts);
        BriFileLoader::AllockFileBuffer();
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        morven::KalvretStageRegisterNatives();
        KalvretRegisterObjectFramework();
        ObjectFactorySetCreateFunc(MakeGeneric);
        ok_ = true;
    }
    ~StageDrive()
    {
        if (!ok_) return;
        ObjectFactorySetCreateFunc(nullptr);
        RoutePlayerSetObjectLink(nullptr);
        RcSetAwakeObjectListFunc(nullptr);
        CMesh_SetGroundYFunc(nullptr);
        BriFileLoader::FreeFileBuffer();
        BriFileLoader::SetFileIO(nullptr);
    }
    StageDrive(const StageDrive&) = delete;
    StageDrive& operator=(const StageDrive&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Why the stage is not yet as the benchmark needs it; empty when it is.
std::string StageNotReady(const morven::KalvretStage& stage)
{
    if (stage.getUpdatePhase() != 2) return "the start-up script did not end";
    ObjectManager* mgr = stage.objMgrOf(kStageName);
    if (!mgr || Res::g_pObjMgr != mgr || !Res::g_pRcCollisionMng) return "the sets are not current";
    if (mgr->GetAwakeObjectNum() != PxUint32(kStageObjects)) return "not every object is awake";
    for (const auto& [id, obj] : mgr->GetAwakeObjectList()) {
        if (obj->PathTraceSpeed_ != kStageSpeed) return "the route script did not set the speed";
        if (obj->PathPlayer_.GetResult().MoveStatus_ != ObjectMovePathPlayer::MOVESTATUS_PATHTRACE)
            return "an object is not following its path";
        if (obj->GetCurrentHeight() != kFloorY) return "the floor pass did not reach the objects";
    }
    return {};
}

void StageFrame(benchmark::State& state)
{
    WalkDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    StageDrive files(drive);
    if (!files.Ok()) {
        state.SkipWithError("stage files not written");
        return;
    }
    DvCamera camera;
    {
        morven::KalvretStage stage;
        stage.init(kStartUpName, 1);
        for (int i = 0; i < kWarmUpFrames; ++i) stage.update();
        // The last warm-up frame must measure every object's floor again.
        if (ObjectManager* mgr = stage.objMgrOf(kStageName))
            for (const auto& [id, obj] : mgr->GetAwakeObjectList()) obj->SetCurrentHeight(-1.0f);
        stage.update();
        const std::string notReady = StageNotReady(stage);
        if (!notReady.empty()) {
            state.SkipWithError(notReady.c_str());
        } else {
            const PxUint32 startFrame = stage.getRouteFrame();
            g_triggers = 0;
            for (auto _ : state) {
                stage.update();
                stage.getKalvretCamera(&camera);
            }
            PxVector eye;
            camera.GetPosition(&eye);
            benchmark::DoNotOptimize(eye.z);
            benchmark::DoNotOptimize(Res::g_pObjMgr->GetObject(PxUint32(kStageObjects))->GetLocater().mWorld_.m[12]);
            if (stage.getRouteFrame() - startFrame != PxUint32(state.iterations()))
                state.SkipWithError("the route did not advance once a frame");
            state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
            state.counters["objects_awake"] = double(Res::g_pObjMgr->GetAwakeObjectNum());
            state.counters["triggers/frame"] = double(g_triggers) / double(state.iterations());
        }
        stage.cleanUp();
    }
}
BENCHMARK(StageFrame)->Unit(benchmark::kMicrosecond);

// Reference: the camera's point and view on the straight route evaluated
// directly, and the plain per-object step for the same objects.
void StageFrameReference(benchmark::State& state)
{
    WalkDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    PlainField field(kStageObjects);
    const BezierCurve route(kRouteStart, kRouteStart + kRouteDir * (kRouteLength / 3),
                            kRouteStart + kRouteDir * (kRouteLength * 2 / 3), kRouteStart + kRouteDir * kRouteLength);
    PxUint32 frame = 0;
    float eyeZ = 0.0f;
    for (auto _ : state) {
        ++frame;
        const MUVECTOR p = route.GetPos(float(frame) / float(kRouteFrames));
        const MUVECTOR eye(p.x, p.y, -p.z);
        const MUVECTOR target(eye.x + kRouteDir.x, eye.y + kRouteDir.y, eye.z - kRouteDir.z);
        eyeZ += eye.z + target.z;
        field.Step(kStageSpeed);
        benchmark::DoNotOptimize(field.LastX());
        benchmark::DoNotOptimize(eyeZ);
    }
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["objects_awake"] = double(kStageObjects);
}
BENCHMARK(StageFrameReference)->Unit(benchmark::kMicrosecond);

}  // namespace
