// A stage's frame of object work for 500 awake objects: the manager's move
// and update passes, each object under control following its move path
// (path player, brain and action machines, script tasks, locaters) and
// stepping its action mesh with its action table (motion, loop restart,
// triggers). Beside it a plain reference: a point along a line, the world
// matrix written directly and the mesh advanced, per object. Times are per
// frame of all 500.
#include "ActionBenchDrive.h"
#include "BaseNoAutoObject.h"
#include "BaseObject.h"
#include "Mesh.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "SMStateBlain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Kalvret::NativeData;
using namespace actionbench;

namespace {

constexpr int kObjects = 500;

PxUint32 g_triggers = 0;
const ActionMeshTriggerOut kCounter = {
    [](const char*, const PxMatrix*, const PxMatrix*) { ++g_triggers; },
    [](PxSint32) { ++g_triggers; },
};

// A concrete kind's shape: its mesh made with it, the table's triggers stepped in its update.
class PathObject : public BaseObject {
public:
    explicit PathObject(const IObjectData* record) : BaseObject(record)
    {
        pActionMesh_ = new KalvretActionMesh();
        pActionMesh_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, GetID(), -1, -1);
        pActionMesh_->AttachLocater(&Locater_);
        MeshList_.push_back(pActionMesh_->GetCMesh());
        pActionMesh_->LoadActionDataTable(kActionTableName, this);
    }
    ~PathObject() override { delete pActionMesh_; }
    void OnUpdate() override
    {
        BaseObject::OnUpdate();
        pActionMesh_->UpdateEffectAndSound();
    }
};

// The strip bank and a looping action with triggers every few frames.
class Drive : public ActionBenchDrive {
public:
    Drive() : ActionBenchDrive(Table(), &kCounter) {}

private:
    static AdtTable Table()
    {
        AdtTable t;
        t.actions.push_back({"walk", 0, true, {TriggersEveryFewFrames()}});
        return t;
    }
};

// Objects spread over a field, each on a straight 1000-unit path of its own.
void BuildStage(ObjectListData_BinFile& list, int count = kObjects)
{
    for (int i = 0; i < count; ++i) {
        ObjectData_BinFile& rec = list.AddObject();
        rec.Set(i + 1, 0);
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        const MUVECTOR a(float(i % 25) * 10.0f, 0.0f, float(i / 25) * 10.0f);
        const MUVECTOR d(0.3f, 0.0f, 1.0f);
        path.AddBezierCurve(BezierCurve(a, a + d * 333.0f, a + d * 666.0f, a + d * 1000.0f));
        path.AddLabel(0.0f, 0.0f);
    }
}

void ObjectFrame(benchmark::State& state)
{
    Drive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    ObjectListData_BinFile list;
    BuildStage(list);
    ObjectManager mgr;
    for (PxUint32 i = 0; i < list.GetObjectDataNum(); ++i) mgr.AddObject(new PathObject(list.GetObjectData(i)));
    for (const auto& [id, obj] : mgr.GetAllObjectList()) {
        obj->OnInitialize();
        obj->UsePathTrace_ = true;
        obj->PathTraceSpeed_ = obj->GotoPathLabelSpeed_ = 0.01f;
        SMStateMachine* brain = obj->GetBlainStateMachine();
        brain->ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(brain, obj)), true);
        mgr.AwakeObject(id);
    }
    mgr.UpdateObject();
    g_triggers = 0;
    for (auto _ : state) {
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(mgr.GetObject(kObjects)->GetLocater().mWorld_.m[12]);
    state.counters["triggers/frame"] = benchmark::Counter(double(g_triggers) / double(state.iterations()));
    mgr.ClearObject();
}
BENCHMARK(ObjectFrame)->Unit(benchmark::kMicrosecond);

// Reference: per object one step along its line, its world matrix (rotation
// fixed along the line) copied to its mesh and the mesh's looping motion
// advanced; no machines, no easing, no table.
void ObjectFrameReference(benchmark::State& state)
{
    const int kObjects = int(state.range(0));
    Drive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    struct Plain { MUVECTOR pos; float dist; MUMATRIX world; CMesh* mesh; };
    std::vector<Plain> objs(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        CMesh* mesh = new CMesh(meshtest::kBank, meshtest::kModelObject, -1, -1);
        mesh->SetBankAnimationEntryPoint(meshtest::kBank, meshtest::kMotionEntry);
        mesh->SetAnimSet(0, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
        objs[i] = {MUVECTOR(float(i % 25) * 10.0f, 0.0f, float(i / 25) * 10.0f), 0.0f, {}, mesh};
    }
    const MUVECTOR d(0.3f / 1.044f, 0.0f, 1.0f / 1.044f);
    for (auto _ : state) {
        for (Plain& o : objs) {
            o.dist += 0.01f;
            const MUVECTOR p = o.pos + d * o.dist;
            MUMATRIX& m = o.world;
            m(0, 0) = -d.z; m(0, 1) = 0; m(0, 2) = d.x; m(0, 3) = 0;
            m(1, 0) = 0;    m(1, 1) = 1; m(1, 2) = 0;   m(1, 3) = 0;
            m(2, 0) = d.x;  m(2, 1) = 0; m(2, 2) = -d.z; m(2, 3) = 0;
            m(3, 0) = p.x;  m(3, 1) = p.y; m(3, 2) = -p.z; m(3, 3) = 1;
            std::memcpy(o.mesh->GetWorldMatrix()->m, m.m, sizeof(m.m));
            o.mesh->AdvanceTime(1.0f);
        }
        benchmark::DoNotOptimize(objs[kObjects - 1].world.m[12]);
    }
    for (Plain& o : objs) delete o.mesh;
}
BENCHMARK(ObjectFrameReference)->Arg(kObjects)->Arg(200)->Unit(benchmark::kMicrosecond);

// 200 generic stage objects as the factory makes them (no hit collision),
// woken through the manager: under control on their paths, their action
// tables stepped, the hit and break tests skipped for want of collision.
void GenericObjectFrame(benchmark::State& state)
{
    Drive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    const int count = int(state.range(0));
    ObjectListData_BinFile list;
    BuildStage(list, count);
    ObjectManager mgr;
    Resource::g_pObjMgr = &mgr;
    for (PxUint32 i = 0; i < list.GetObjectDataNum(); ++i)
        mgr.AddObject(new BaseNoAutoObject(list.GetObjectData(i), meshtest::kBank, meshtest::kModelObject,
                                           meshtest::kMotionEntry, -1, -1, kActionTableName, 1, 0, false, -1, -1));
    for (const auto& [id, obj] : mgr.GetAllObjectList()) {
        obj->OnInitialize();
        obj->OnSleep();
        mgr.AwakeObject(id);
    }
    mgr.MoveObject();
    mgr.UpdateObject();
    for (const auto& [id, obj] : mgr.GetAllObjectList()) obj->PathTraceSpeed_ = obj->GotoPathLabelSpeed_ = 0.01f;
    g_triggers = 0;
    for (auto _ : state) {
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(mgr.GetObject(PxUint32(count))->GetLocater().mWorld_.m[12]);
    state.counters["triggers/frame"] = benchmark::Counter(double(g_triggers) / double(state.iterations()));
    mgr.ClearObject();
    Resource::g_pObjMgr = nullptr;
}
BENCHMARK(GenericObjectFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
