// DvQnCalcMatrixListTRSList over a 64-node skeleton (a spine with two-node
// branches), in nodes per second, against the library's plain
// qnCalcMatrixListTRSList of the same pose. The two agree first.
#include "DvMatrixShot.h"
#include "Matrix/qnMatrixPalette.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Skeleton {
    std::vector<QNS_NODE> nodes;
    std::vector<QNS_TRS>  pose;
    std::vector<DvQnTree> flags;
    QNS_OBJECT            obj{};

    Skeleton()
    {
        // Both benchmarks build this same skeleton and pose, so their times compare like with
        // like.
        constexpr int kNodes = 64;
        for (int i = 0; i < kNodes; ++i) {
            QNS_NODE n{};
            // Every third node starts a branch off the previous spine node.
            n.iParent = Sint16(i == 0 ? -1 : (i % 3 == 0 ? i - 2 : i - 1));
            // A value of -1 means no child or sibling; the linking loop below tests for it by
            // sign.
            n.iChild = n.iSibling = -1;
            n.iMatrix = Sint16(i);
            n.Scaling = {1, 1, 1};
            n.InvInitMtx = qngUnitMatrix;
            nodes.push_back(n);
        }
        // Derives the child and sibling links from iParent. A parent has a lower index than its
        // children, so children join the end of the sibling chain in index order. Nodes 2 and 3
        // both have parent 1: node 2 becomes its iChild, and node 3 becomes node 2's iSibling.
        for (int i = 1; i < kNodes; ++i) {
            QNS_NODE& p = nodes[size_t(nodes[size_t(i)].iParent)];
            if (p.iChild < 0) {
                p.iChild = Sint16(i);
            } else {
                Sint16 s = p.iChild;
                while (nodes[size_t(s)].iSibling >= 0) s = nodes[size_t(s)].iSibling;
                nodes[size_t(s)].iSibling = Sint16(i);
            }
        }
        for (int i = 0; i < kNodes; ++i) {
            // A turn of a radians about Y, as a unit quaternion built from the half angle: node 20
            // turns by 1 radian and stores sin(0.5) and cos(0.5).
            const float a = 0.05f * float(i);
            QNS_TRS t{};
            t.Translation = {0.1f * float(i % 5), 1.0f, 0.0f, 0};
            t.Rotation = {0, std::sin(a / 2), 0, std::cos(a / 2)};
            t.Scaling = {1, 1, 1, 0};
            pose.push_back(t);
            flags.push_back({i % 8 == 0 ? 0x40000u : 0u, uintptr_t(i)});
        }
        obj.nNode = kNodes;
        obj.nMtxPal = kNodes;
        // This points into the vector's storage, so nodes must not grow afterwards, and a copied
        // Skeleton would still refer to the original's nodes.
        obj.pNodeList = nodes.data();
    }
};

// Adding zero makes the callback read and write the matrix without changing the pose, so the
// result can still be compared with the library's.
void Touch(PxSint32, PxMatrix* m, uintptr_t) { m->m[14] += 0.0f; }

void BM_DvQnCalcMatrixListTRSList(benchmark::State& state)
{
    Skeleton s;
    DvCallbackSetModelFunction(&Touch);
    std::vector<QNS_MATRIX> out(s.nodes.size()), ref(s.nodes.size());
    qnCalcMatrixListTRSList(ref.data(), &s.obj, s.pose.data(), nullptr);
    DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(out.data()), &s.obj, s.pose.data(), nullptr,
                              s.flags.data());
    // The tolerance is absolute and covers rounding that builds up down the spine: each of its 43
    // nodes adds 1 in y, so the last one stands at a height of about 43.
    for (size_t i = 0; i < out.size(); ++i)
        for (int k = 0; k < 16; ++k)
            if (std::fabs(out[i].m[k] - ref[i].m[k]) > 1e-3f) {
                std::fprintf(stderr, "node %zu differs from the library's walk\n", i);
                std::abort();
            }
    for (auto _ : state) {
        DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(out.data()), &s.obj, s.pose.data(), nullptr,
                                  s.flags.data());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the matrices as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PxSint64(s.nodes.size()));
}
BENCHMARK(BM_DvQnCalcMatrixListTRSList);

void BM_ReferenceQnCalcMatrixListTRSList(benchmark::State& state)
{
    Skeleton s;
    std::vector<QNS_MATRIX> out(s.nodes.size());
    for (auto _ : state) {
        qnCalcMatrixListTRSList(out.data(), &s.obj, s.pose.data(), nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PxSint64(s.nodes.size()));
}
BENCHMARK(BM_ReferenceQnCalcMatrixListTRSList);

}  // namespace

BENCHMARK_MAIN();
