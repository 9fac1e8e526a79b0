// CMesh::AdvanceTime, steady and during a transition, against the plain
// reference: the matrix shot made straight from the motion.
#include "DataMgr.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "PxHeap.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace meshtest;

namespace {

void BM_MeshAdvanceTime(benchmark::State& state)
{
    // Declared before the mesh and therefore destroyed after it, so the bank outlives the mesh
    // that uses it.
    MeshBankRunning bank;
    if (!bank.Ok()) {
        state.SkipWithError("bank not loaded");
        return;
    }
    CMesh mesh(kBank, kModelObject, -1, 0);
    mesh.SetAnimSet(0, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
    for (auto _ : state) {
        mesh.AdvanceTime(1.0f);
        benchmark::DoNotOptimize(mesh.GetMatrixShot()->m_pMtxList[1]);
    }
}
BENCHMARK(BM_MeshAdvanceTime);

void BM_MeshAdvanceTimeBlending(benchmark::State& state)
{
    MeshBankRunning bank;
    if (!bank.Ok()) {
        state.SkipWithError("bank not loaded");
        return;
    }
    CMesh mesh(kBank, kModelObject, -1, 0);
    mesh.SetAnimSet(0, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
    mesh.SetAnimSet(1, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
    // Each iteration advances by 1.0, so a transition of 1e9 outlasts the measurement and every
    // pass pays for the blend.
    mesh.SetAnimSet(2, 1e9f, MESH_ANIMESTATUS_LOOP, 0.0f);   // stays in the transition
    for (auto _ : state) {
        mesh.AdvanceTime(1.0f);
        benchmark::DoNotOptimize(mesh.GetMatrixShot()->m_pMtxList[1]);
    }
}
BENCHMARK(BM_MeshAdvanceTimeBlending);

void BM_PlainMatrixShotByMotion(benchmark::State& state)
{
    MeshBankRunning bank;
    if (!bank.Ok()) {
        state.SkipWithError("bank not loaded");
        return;
    }
    DvModel* model = DataMgr_GetObject3D(kBank, kModelObject)->GetModel();
    const auto* motion = static_cast<const DvMotion*>(DataMgr_GetData(kBank, kMotionEntry));
    std::vector<unsigned char> block(DvMatrixShotGetSize(model) + 16);
    // Rounds the start up to a multiple of 16. A block at 0x1008 gives 0x1017 after adding 15 and
    // 0x1010 once masked. At most 15 bytes are skipped, which the 16 extra bytes cover. The shot
    // points into block and is valid only as long as that vector is.
    auto* shot = reinterpret_cast<DvMatrixShot*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
    DvInitMatrixShot(shot, model);
    float frame = 0.0f;
    for (auto _ : state) {
        // Steps one frame and restarts at 0 when the next step would pass kMotionEnd. With an end
        // of 10, frame 9 goes to 10 and 10 goes to 0, so the end frame itself is still evaluated.
        // The first frame made is 1.
        frame = frame + 1.0f > kMotionEnd ? 0.0f : frame + 1.0f;
        DvMatrixShotMakeByMotion(shot, model, motion, frame, nullptr);
        benchmark::DoNotOptimize(shot->m_pMtxList[1]);
    }
}
BENCHMARK(BM_PlainMatrixShotByMotion);

}  // namespace

BENCHMARK_MAIN();
