// A stage's worth of level objects (500) stepping their action meshes once a
// frame: placement from the locater, motion advance, loop restart and the
// effect and sound triggers of a looping action with triggers every few
// frames. The plain reference in the same run: the same meshes placed by a
// matrix copy and advanced directly. Times are per frame of all 500.
#include "AdtWriter.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "Object/KalvretActionMesh.h"
#include "Object/ObjectLocater.h"
#include "PxFileServer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

constexpr int kObjects = 500;
constexpr const char* kTableName = "kalvret/object/bench.adt";

PxUint32 g_triggers = 0;
const ActionMeshTriggerOut kCounter = {
    [](const char*, const PxMatrix*, const PxMatrix* bone) { g_triggers += bone ? 1 : 0; },
    [](PxSint32) { ++g_triggers; },
};
const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};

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
    Stage()
    {
        if (!bank_.Ok()) return;
        char tmpl[] = "/tmp/actbenchXXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        AdtTable t;
        AdtSet set;
        for (uint32_t f = 0; f < 30; f += 5) {
            set.effects.push_back({f, 10, 1, "fx"});
            set.sounds.push_back({f + 2, "SND_E_FS_SAND"});
        }
        t.actions.push_back({"idle", 0, true, {set}});
        t.actions.push_back({"walk", 1, false, {set}});
        std::filesystem::create_directories(dir_ / "kalvret/object");
        const std::vector<uint8_t> bytes = AdtWriteTable(t);
        std::ofstream(dir_ / kTableName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO)) return;
        Resource::g_pActionDataMng = &mng_;
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretActionMeshSetTriggerOut(&kCounter);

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
            mesh->LoadActionDataTable(kTableName, &owners_[size_t(i)]);
            mesh->PlayAction(0, 0, i % 30);
            meshes_.push_back(std::move(mesh));
        }
        ok_ = true;
    }
    ~Stage()
    {
        meshes_.clear();
        KalvretActionMeshSetTriggerOut(nullptr);
        KalvretMeshSetDrawList(nullptr);
        Resource::g_pActionDataMng = nullptr;
        mng_.InitMng();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool Ok() const { return ok_; }

    meshtest::MeshBankRunning bank_;
    std::filesystem::path dir_;
    ActionDataMng mng_;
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
