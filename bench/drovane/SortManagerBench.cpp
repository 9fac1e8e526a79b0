// The sort manager's per-render sort of a queue of drawables at assorted
// depths and groups, in drawables per second, against std::sort of the same
// keys into two orders in the same run. The reference's orders are checked
// against the manager's first.
#include "DvQmkSortManager.h"
#include "QmkCamera.h"
#include "QmkSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A drawable that reports a preset depth whatever the camera, so a default camera is enough and
// the reference can read the same depth through Z().
class DepthSpangle : public QmkSpangleBase {
public:
    DepthSpangle(PxFloat32 z, PxUint32 group) : z_(z) { SetSortGroup(group); }
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    QmFloat32 GetZDistanceToCamera(QmkCamera*) override { return z_; }
    PxFloat32 Z() const { return z_; }

private:
    PxFloat32 z_;
};

// The runtime works inside area, which is destroyed only after the exit call. Declare it first in
// a benchmark, so that it outlives the manager and camera.
struct Runtime {
    std::vector<unsigned char> area = std::vector<unsigned char>(32 << 20);
    Runtime() { QmkInitQuillmarkSystem(area.data(), QmUint32(area.size())); }
    ~Runtime() { QmkExitQuillmarkSystem(); }
};

// Builds n drawables from a fixed seed, so both benchmarks sort the same input. Depths run from
// -20 to 979.95 in steps of 0.05 and groups from 0 to 2. The caller owns the drawables and deletes
// them.
std::vector<DepthSpangle*> Queue(int n)
{
    std::vector<DepthSpangle*> v;
    unsigned seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const PxFloat32 z = PxFloat32((seed >> 8) % 20000) * 0.05f - 20.0f;
        v.push_back(new DepthSpangle(z, (seed >> 4) % 3));
    }
    return v;
}

struct PlainBlock {
    const DepthSpangle* s;
    PxUint64 key, rev;
};

// Builds both keys for each drawable and sorts each order. The group sits above the low 40 bits
// and the depth within them, so groups ascend in both orders and only depth is reversed: a depth
// key of 5 becomes 2^40 - 6 in rev. A depth key wider than 40 bits would spill into the group.
void PlainSort(std::vector<PlainBlock>& blocks, std::vector<const PlainBlock*>& rev, const std::vector<DepthSpangle*>& q)
{
    blocks.clear();
    for (const DepthSpangle* s : q) {
        const PxUint64 group = (2ull << 56) | (PxUint64(127 + s->GetSortGroup()) << 40);
        const PxUint64 depth = _dvQmkConvertSortKey(s->Z());
        blocks.push_back({s, group | depth, group | (((1ull << 40) - 1) - depth)});
    }
    std::sort(blocks.begin(), blocks.end(), [](const PlainBlock& a, const PlainBlock& b) { return a.key < b.key; });
    // rev holds pointers into blocks, so it is filled only once blocks has its final order and
    // will not be resized.
    rev.clear();
    for (const PlainBlock& b : blocks) rev.push_back(&b);
    std::sort(rev.begin(), rev.end(), [](const PlainBlock* a, const PlainBlock* b) { return a->rev < b->rev; });
}

void BM_SortManager(benchmark::State& state)
{
    Runtime rt;
    const int n = int(state.range(0));
    const std::vector<DepthSpangle*> q = Queue(n);
    QmkCamera camera;
    DvQmkSortManager m(n);
    if (!m.Ok()) {
        state.SkipWithError("no runtime heap");
        return;
    }
    // The keys of both orders agree with the reference before timing.
    for (DepthSpangle* s : q) m.AttachSpangle(s);
    m.Sort(&camera);
    std::vector<PlainBlock> blocks;
    std::vector<const PlainBlock*> rev;
    PlainSort(blocks, rev, q);
    // Only keys are compared, not drawables: those with equal keys may come out in either order.
    for (int i = 0; i < n; ++i) {
        if (m.GetSorted(1, i)->_dv_sortkey != blocks[size_t(i)].key || m.GetSorted(0, i)->_dv_sortkey_rev != rev[size_t(i)]->rev) {
            std::fprintf(stderr, "sort orders differ at %d\n", i);
            std::abort();
        }
    }
    // Empties the queue filled for the check, so each timed pass attaches the same n drawables to
    // an empty manager.
    m.Release();
    for (auto _ : state) {
        for (DepthSpangle* s : q) m.AttachSpangle(s);
        m.Sort(&camera);
        benchmark::DoNotOptimize(m.GetSorted(0, 0));
        m.Release();
    }
    state.SetItemsProcessed(state.iterations() * n);
    for (DepthSpangle* s : q) delete s;
}

void BM_PlainStdSort(benchmark::State& state)
{
    Runtime rt;
    const int n = int(state.range(0));
    const std::vector<DepthSpangle*> q = Queue(n);
    std::vector<PlainBlock> blocks;
    std::vector<const PlainBlock*> rev;
    // PlainSort clears the vectors but keeps their capacity, so the timed loop does not pay for
    // their growth.
    blocks.reserve(size_t(n));
    rev.reserve(size_t(n));
    for (auto _ : state) {
        PlainSort(blocks, rev, q);
        benchmark::DoNotOptimize(rev.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    for (DepthSpangle* s : q) delete s;
}

}  // namespace

BENCHMARK(BM_SortManager)->Arg(256)->Arg(4096);
BENCHMARK(BM_PlainStdSort)->Arg(256)->Arg(4096);
BENCHMARK_MAIN();
