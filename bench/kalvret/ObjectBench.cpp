// The object framework's per-frame work for a stage's worth of objects:
// each object's locater update (rotation easing and four matrices) and its
// two state machines' updates. Beside them plain references: the world
// matrix written straight from the target quaternion, and a direct virtual
// call per state.
#include "Object/ObjectLocater.h"
#include "Object/SMStateMachine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

constexpr int kObjects = 64;

MUQUATER Turn(int object, int frame)
{
    MUQUATER q;
    MUQUATERRotationAxis(&q, MUVECTOR(0.1f * float(object % 5), 1, 0), 0.02f * float(frame + object));
    return q;
}

// Every object's target turns a little each frame, so every update eases.
void LocaterUpdate(benchmark::State& state)
{
    std::vector<ObjectLocater> locs(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        locs[i].vPos_ = MUVECTOR(float(i), 0, float(2 * i));
        locs[i].vScale_ = MUVECTOR(1, 1, 1);
        locs[i].qRot_ = Turn(i, 0);
        locs[i].UpdateMatrix();
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kObjects; ++i) {
            locs[i].qRot_ = Turn(i, frame);
            locs[i].UpdateMatrix();
        }
        benchmark::DoNotOptimize(locs[kObjects - 1].mWorld_.m[0]);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(LocaterUpdate);

// Reference: no easing; scale, rotation, translation and the z flip in one pass.
void LocaterReference(benchmark::State& state)
{
    std::vector<MUMATRIX> world(kObjects);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kObjects; ++i) {
            const MUQUATER q = Turn(i, frame);
            const float x = q.x, y = q.y, z = q.z, w = q.w;
            const float r[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y},
                                   {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x},
                                   {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y}};
            const float sx[3] = {-1, 1, 1}, flip[3] = {1, 1, -1};
            MUMATRIX& m = world[i];
            for (int row = 0; row < 3; ++row) {
                for (int c = 0; c < 3; ++c) m(row, c) = sx[row] * r[row][c] * flip[c];
                m(row, 3) = 0;
            }
            m(3, 0) = float(i);
            m(3, 1) = 0;
            m(3, 2) = -float(2 * i);
            m(3, 3) = 1;
        }
        benchmark::DoNotOptimize(world[kObjects - 1].m[0]);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(LocaterReference);

class Counting : public SMStateBase {
public:
    Counting(PxSint32 id, SMStateMachine* stm, int* n) : SMStateBase(id, stm), N_(n) {}
    void OnEnter() override {}
    void OnUpdate() override { ++*N_; }
    void OnExit() override {}

private:
    int* N_;
};

// Two machines an object, each resting in a state; every 30 frames one
// machine changes state, as actions do.
void StateMachineUpdate(benchmark::State& state)
{
    std::vector<std::unique_ptr<SMStateMachine>> machines;
    int updates = 0;
    for (int i = 0; i < 2 * kObjects; ++i) {
        machines.push_back(std::make_unique<SMStateMachine>());
        machines.back()->ChangeState(new Counting(STID_ACT_IDLING, machines.back().get(), &updates), false);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (frame % 30 == 0) {
            SMStateMachine& m = *machines[size_t(frame / 30) % machines.size()];
            m.ChangeState(new Counting(STID_ACT_IDLING, &m, &updates), true);
        }
        for (auto& m : machines) m->Update();
    }
    benchmark::DoNotOptimize(updates);
    state.SetItemsProcessed(state.iterations() * 2 * kObjects);
}
BENCHMARK(StateMachineUpdate);

// Reference: one virtual call per machine, no change handling.
void StateMachineReference(benchmark::State& state)
{
    int updates = 0;
    std::vector<SMStateBase*> states;   // each released once at the end, as states die
    for (int i = 0; i < 2 * kObjects; ++i) states.push_back(new Counting(STID_ACT_IDLING, nullptr, &updates));
    for (auto _ : state) {
        for (SMStateBase* base : states) {
            benchmark::DoNotOptimize(base);
            base->OnUpdate();
        }
    }
    for (SMStateBase* base : states) base->Release();
    benchmark::DoNotOptimize(updates);
    state.SetItemsProcessed(state.iterations() * 2 * kObjects);
}
BENCHMARK(StateMachineReference);

}  // namespace
