// A stage's frame of object work for 500 awake objects: the manager's move
// and update passes, each object under control following its move path
// (path player, brain and action machines, script tasks, locaters). Beside
// it a plain reference: a point along a line and the world matrix written
// directly, per object. Times are per frame.
#include "BaseObject.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "SMStateBlain.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kalvret::NativeData;

namespace {

constexpr int kObjects = 500;

class PathObject : public BaseObject {
public:
    explicit PathObject(const IObjectData* record) : BaseObject(record) {}
    void OnAwake() override { FirstRender_ = 2; }
};

// Objects spread over a field, each on a straight 1000-unit path of its own.
void BuildStage(ObjectListData_BinFile& list)
{
    for (int i = 0; i < kObjects; ++i) {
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
    for (auto _ : state) {
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(mgr.GetObject(kObjects)->GetLocater().mWorld_.m[12]);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(ObjectFrame)->Unit(benchmark::kMicrosecond);

// Reference: per object one step along its line and its world matrix
// (rotation fixed along the line), no machines, no easing.
void ObjectFrameReference(benchmark::State& state)
{
    struct Plain { MUVECTOR pos; float dist; MUMATRIX world; };
    std::vector<Plain> objs(kObjects);
    for (int i = 0; i < kObjects; ++i) objs[i] = {MUVECTOR(float(i % 25) * 10.0f, 0.0f, float(i / 25) * 10.0f), 0.0f, {}};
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
        }
        benchmark::DoNotOptimize(objs[kObjects - 1].world.m[12]);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(ObjectFrameReference)->Unit(benchmark::kMicrosecond);

}  // namespace
