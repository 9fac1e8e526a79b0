// A stage's frame of object work for 500 awake objects: the manager's move
// and update passes, each object under control following its move path
// (path player, brain and action machines, script tasks, locaters) and
// stepping its action mesh with its action table (motion, loop restart,
// triggers). Beside it the plain reference (PlainField): a point along a
// line, the world matrix written directly and the mesh advanced, per object.
// Times are per frame of all 500.
#include "ActionBenchDrive.h"
#include "BaseNoAutoObject.h"
#include "BaseObject.h"
#include "Mesh.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "SMStateBlain.h"

#include <benchmark/benchmark.h>


using namespace Kalvret::NativeData;
using namespace actionbench;

namespace {

constexpr int kObjects = 500;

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

// Objects spread over the field, each on a straight path of its own.
void BuildStage(ObjectListData_BinFile& list, int count = kObjects)
{
    for (int i = 0; i < count; ++i) AddFieldRecord(list, i, 0);
}

void ObjectFrame(benchmark::State& state)
{
    WalkDrive drive;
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

// Reference: the plain per-object step (PlainField) for the same objects.
void ObjectFrameReference(benchmark::State& state)
{
    WalkDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    PlainField field(int(state.range(0)));
    for (auto _ : state) {
        field.Step(0.01f);
        benchmark::DoNotOptimize(field.LastX());
    }
}
BENCHMARK(ObjectFrameReference)->Arg(kObjects)->Arg(200)->Unit(benchmark::kMicrosecond);

// 200 generic stage objects as the factory makes them (no hit collision),
// woken through the manager: under control on their paths, their action
// tables stepped, the hit and break tests skipped for want of collision.
void GenericObjectFrame(benchmark::State& state)
{
    WalkDrive drive;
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
    WakeField(mgr);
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
BENCHMARK(GenericObjectFrame)->Arg(200)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
