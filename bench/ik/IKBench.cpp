// IKNnCalcMatrixListTRSList over the 17-node skeleton with the standard
// controller's four chains, every chain solved each time (feet on a raised
// floor) or none (feet above it), against the plain reference: the render
// system's evaluation of the same TRS list without IK.
#include "DvMatrixShot.h"
#include "IKControler.h"
#include "IKSkeleton.h"
#include "Matrix/qnMatrixPalette.h"
#include "Node/qnMotion.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Lifts the node 0.5 (a reachable target) and solves, or leaves it.
bool Lift(ZtMatrixQNGL* mat, IKSetupData* setup, int, void* solve)
{
    setup->eff = PxVector(mat->m[12], mat->m[13] + 0.5f, mat->m[14]);
    return solve != nullptr;
}

struct Pose {
    std::unique_ptr<QnSampleModel> model = iktest::MakeIKSkeleton();
    std::vector<QNS_TRS>           trs = std::vector<QNS_TRS>(iktest::kSkeletonNodes);
    std::vector<PxMatrix>          mtx = std::vector<PxMatrix>(iktest::kSkeletonNodes);
    std::vector<IKNodeTree>        tree = std::vector<IKNodeTree>(iktest::kSkeletonNodes);
    IKSetupData                    setups[4];

    explicit Pose(bool solve)
    {
        qnCalcTRSList(trs.data(), &model->obj);
        const int effectors[4] = {7, 9, 14, 16};
        for (int k = 0; k < 4; ++k) {
            IKSetupData& d = setups[k];
            d.eff = PxVector(0, 0, 0);
            d.upvec_type = IKUPVEC_MOTION;
            d.upvec_angle = d.add_angle = 0;
            d.zpref = 1;
            tree[size_t(effectors[k])] = {k % 2 ? IKNODE_1BONE_CALLBACK : IKNODE_2BONE_CALLBACK, &d, &Lift,
                                          solve ? this : nullptr};
        }
    }
};

void BM_IKEvaluationAllChainsSolved(benchmark::State& state)
{
    Pose p(true);
    for (auto _ : state) {
        IKNnCalcMatrixListTRSList(p.mtx.data(), &p.model->obj, p.trs.data(), nullptr, p.tree.data());
        benchmark::DoNotOptimize(p.mtx[16]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IKEvaluationAllChainsSolved);

void BM_IKEvaluationNoChainSolved(benchmark::State& state)
{
    Pose p(false);
    for (auto _ : state) {
        IKNnCalcMatrixListTRSList(p.mtx.data(), &p.model->obj, p.trs.data(), nullptr, p.tree.data());
        benchmark::DoNotOptimize(p.mtx[16]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IKEvaluationNoChainSolved);

void BM_PlainEvaluation(benchmark::State& state)
{
    Pose p(false);
    for (auto _ : state) {
        DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(p.mtx.data()), &p.model->obj, p.trs.data(), nullptr,
                                  nullptr);
        benchmark::DoNotOptimize(p.mtx[16]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainEvaluation);

}  // namespace

BENCHMARK_MAIN();
