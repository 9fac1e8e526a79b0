// The game's five DrawAll calls a frame over 200 listed meshes whose draws
// are filtered out (a null draw: what is measured is the manager's walk with
// its fog, light, scattering and shadow settings), beside a plain loop that
// reads the same fields of the same meshes. Items are meshes walked per call.
#include "Mesh.h"
#include "MeshBank.h"
#include "MeshMgr.h"

#include "DvEnv.h"
#include "QmkSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace meshtest;

namespace {

constexpr int kMeshes = 200;
constexpr int kCategory = 3;   // never asked for by the game's calls

struct Scene {
    std::vector<unsigned char> runtime = std::vector<unsigned char>(4 << 20);
    std::unique_ptr<DvEnv> env;
    CMeshManager man;
    std::vector<CMesh*> meshes;
    Scene()
    {
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        env = std::make_unique<DvEnv>(64);
        man.Create();
        for (int i = 0; i < kMeshes; ++i) {
            auto* mesh = new CMesh(kBank, kModelObject, -1, 0);
            mesh->SetCategory(kCategory);
            mesh->GetWorldMatrix()->m[12] = float(i);
            man.Add(mesh);
            meshes.push_back(mesh);
        }
    }
    ~Scene()
    {
        man.RemoveAll();
        env.reset();
        QmkExitQuillmarkSystem();
    }
};

void BM_MeshManDrawAllFrame(benchmark::State& state)
{
    MeshBankRunning bank;
    if (!bank.Ok()) {
        state.SkipWithError("bank not loaded");
        return;
    }
    Scene s;
    DvEnv* env = s.env.get();
    for (auto _ : state) {
        s.man.BeginDraw();
        s.man.DrawAll(env, 3, 1, -1);
        s.man.DrawAll(env, 3, 0, -1);
        s.man.DrawAll(env, 0, 4, -1);
        s.man.DrawAll(env, 1, 5, -1);
        s.man.DrawAll(env, 0, 6, -1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * 5);
}
BENCHMARK(BM_MeshManDrawAllFrame);

// The reference: per call, each mesh's flash, draw flags, position and filter read.
void BM_PlainMeshLoopFrame(benchmark::State& state)
{
    MeshBankRunning bank;
    if (!bank.Ok()) {
        state.SkipWithError("bank not loaded");
        return;
    }
    Scene s;
    const int calls[5] = {1, 0, 4, 5, 6};
    for (auto _ : state) {
        int drawn = 0;
        for (int category : calls) {
            for (CMesh* m : s.meshes) {
                const float x = m->GetWorldMatrix()->m[12];
                benchmark::DoNotOptimize(x);
                if (m->GetFlashFrame() != 0 || m->IsDrawFlagOn(MESH_DRAWFLAG_NO_CAST_SHADOW)) continue;
                drawn += (m->GetEnable() && m->GetCategory() == category) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(drawn);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * 5);
}
BENCHMARK(BM_PlainMeshLoopFrame);

}  // namespace

BENCHMARK_MAIN();
