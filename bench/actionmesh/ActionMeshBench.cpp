// A stage's worth of level objects (500) stepping their action meshes once a
// frame: placement from the locater, motion advance, loop restart and the
// effect and sound triggers of a looping action with triggers every few
// frames. The plain reference in the same run: the same meshes placed by a
// matrix copy and advanced directly. Times are per frame of all 500.
#include "ActionBenchDrive.h"
#include "Mesh.h"
#include "Object/KalvretActionMesh.h"
#include "Object/ObjectLocater.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Kalvret::NativeData;
using namespace actionbench;

namespace {

constexpr int kObjects = 500;

PxUint32 g_triggers = 0;
const ActionMeshTriggerOut kCounter = {
    [](const char*, const PxMatrix*, const PxMatrix* bone) { g_triggers += bone ? 1 : 0; },
    [](PxSint32) { ++g_triggers; },
};

class NoOwner : public IActionMeshOwner {
public:
    const std::vector<CMesh*>& GetActionMeshList() const override { return meshes; }
    float GetActionMoveSpeed() const override { return 1.0f; }
    std::vector<CMesh*> meshes;
};

// The strip bank, the table on a temporary system drive, and 500 objects
// each with its locater, started at different frames of the looping action.
class Stage {
public:
    Stage() : drive_(Table(), &kCounter)
    {
        if (!drive_.Ok()) return;
        locaters_.resize(kObjects);
        owners_.resize(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            ObjectLocater& l = locaters_[size_t(i)];
            l.vPos_ = MUVECTOR{float(i), 0.0f, 10.0f};
            l.vScale_ = MUVECTOR{1.0f, 1.0f, 1.0f};
            l.qRot_ = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
            l.UpdateMatrix();
            auto mesh = std::make_unique<KalvretActionMesh>();
            mesh->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, PxUint32(i), -1, -1);
            mesh->PlayMotion(0, 0, 0);
            mesh->AttachLocater(&l);
            owners_[size_t(i)].meshes = {mesh->GetCMesh()};
            mesh->LoadActionDataTable(kActionTableName, &owners_[size_t(i)]);
            mesh->PlayAction(0, 0, i % 30);
            meshes_.push_back(std::move(mesh));
        }
        ok_ = true;
    }
    ~Stage() { meshes_.clear(); }
    bool Ok() const { return ok_; }

    static AdtTable Table()
    {
        AdtTable t;
        t.actions.push_back({"idle", 0, true, {TriggersEveryFewFrames()}});
        t.actions.push_back({"walk", 1, false, {TriggersEveryFewFrames()}});
        return t;
    }
    ActionBenchDrive drive_;
    std::vector<ObjectLocater> locaters_;
    std::vector<NoOwner> owners_;
    std::vector<std::unique_ptr<KalvretActionMesh>> meshes_;
    bool ok_ = false;
};

void BM_ActionMeshFrame500(benchmark::State& state)
{
    Stage stage;
    if (!stage.Ok()) {
        state.SkipWithError("stage not set up");
        return;
    }
    g_triggers = 0;
    for (auto _ : state) {
        for (auto& mesh : stage.meshes_) {
            mesh->UpdateMotion(false, 0.0f);
            mesh->UpdateEffectAndSound();
        }
    }
    benchmark::DoNotOptimize(g_triggers);
    state.counters["triggers/frame"] = benchmark::Counter(double(g_triggers) / double(state.iterations()));
}
BENCHMARK(BM_ActionMeshFrame500)->Unit(benchmark::kMicrosecond);

// The reference: the world matrix copied and the looping motion advanced,
// with no table, no restart logic and no triggers.
void BM_PlainMeshFrame500(benchmark::State& state)
{
    Stage stage;
    if (!stage.Ok()) {
        state.SkipWithError("stage not set up");
        return;
    }
    std::vector<CMesh*> meshes;
    for (auto& mesh : stage.meshes_) {
        mesh->GetCMesh()->SetAnimSet(0, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
        meshes.push_back(mesh->GetCMesh());
    }
    for (auto _ : state) {
        for (size_t i = 0; i < meshes.size(); ++i) {
            std::memcpy(meshes[i]->GetWorldMatrix()->m, stage.locaters_[i].mWorld_.m, sizeof(float) * 16);
            meshes[i]->AdvanceTime(1.0f);
        }
    }
    benchmark::DoNotOptimize(meshes.front()->GetMatrixShot());
}
BENCHMARK(BM_PlainMeshFrame500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
