// The block heap against the C library's malloc/free on the same script:
// sizes 16 B to 64 KiB (log-uniform), lifetimes mostly short, some medium,
// a few that outlive the script. Three rounds, each of the two allocators on
// each script in turn, so that a change of the machine's load between them
// reaches both alike; ends with the ratio of the processor times of each
// round (the wall clock counts the time the thread waited for a core).
#include "PxHeap.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

struct Op {
    PxUint32 slot;
    PxUint32 size;  // 0: free the slot
};

struct AllocScript {
    std::vector<Op> ops;
    PxUint32 slots = 0;
    size_t peakBytes = 0;
    size_t allocs = 0;
};

// Fixed seed: every run and both allocators see the same script.
// longLived: the medium band runs to 4096 steps, so a few thousand blocks
// stay live and the free list grows long.
AllocScript MakeScript(size_t allocations, PxUint32 seed, bool longLived)
{
    AllocScript s;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> logSize(std::log(16.0), std::log(65536.0));
    using Death = std::pair<size_t, PxUint32>;  // step, slot
    std::priority_queue<Death, std::vector<Death>, std::greater<>> deaths;
    std::vector<PxUint32> freeSlots;
    std::vector<PxUint32> slotSize;
    size_t live = 0;
    for (size_t step = 0; step < allocations; ++step) {
        while (!deaths.empty() && deaths.top().first <= step) {
            const PxUint32 slot = deaths.top().second;
            deaths.pop();
            s.ops.push_back({slot, 0});
            live -= slotSize[slot];
            freeSlots.push_back(slot);
        }
        const PxUint32 size = PxUint32(std::exp(logSize(rng)));
        PxUint32 slot;
        if (freeSlots.empty()) {
            slot = s.slots++;
            slotSize.push_back(0);
        } else {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        slotSize[slot] = size;
        live += size;
        s.peakBytes = std::max(s.peakBytes, live);
        s.ops.push_back({slot, size});
        s.allocs++;
        const PxUint32 kind = rng() % 100;
        size_t lifetime;
        if (kind < 70) lifetime = 1 + rng() % 16;         // short
        else if (kind < 95) lifetime = 16 + rng() % (longLived ? 4096 : 512);  // medium
        else lifetime = allocations;                      // outlives the script
        deaths.push({step + lifetime, slot});
    }
    while (!deaths.empty()) {
        s.ops.push_back({deaths.top().second, 0});
        deaths.pop();
    }
    return s;
}

const char* const kScriptName[] = {"mixed", "long-lived"};

const AllocScript& Script(int which)
{
    static const AllocScript s[] = {MakeScript(20000, 20261216, false), MakeScript(20000, 20261216, true)};
    return s[which];
}

template <typename Alloc, typename Free>
void RunScript(benchmark::State& state, int which, Alloc alloc, Free release)
{
    const AllocScript& s = Script(which);
    state.SetLabel(kScriptName[which]);
    std::vector<void*> slot(s.slots, nullptr);
    for (auto _ : state) {
        for (const Op& op : s.ops) {
            if (op.size) {
                void* p = alloc(op.size);
                if (!p) {
                    state.SkipWithError("allocation failed");
                    return;
                }
                *static_cast<volatile char*>(p) = 1;  // touch, as a caller would
                slot[op.slot] = p;
            } else {
                release(slot[op.slot]);
            }
        }
    }
    state.counters["allocs"] = double(s.allocs);
    state.SetItemsProcessed(state.iterations() * int64_t(s.ops.size()));
}

void BM_PxHeap(benchmark::State& state, int which)
{
    const AllocScript& s = Script(which);
    // Room for the peak plus a header and alignment per live block.
    const size_t size = s.peakBytes * 2 + size_t(s.slots) * 128 + 4096;
    std::unique_ptr<unsigned char[]> area(new unsigned char[size + 64]);
    std::memset(area.get(), 0, size + 64);   // resident before the timing, as the C library's arena is
    void* top = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(area.get()) + 63) / 64 * 64);
    PxHeap heap(top, PxUint32(size), 16);
    RunScript(state, which, [&](size_t n) { return heap.Alloc(n); }, [&](void* p) { heap.Free(p); });
}

void BM_Malloc(benchmark::State& state, int which)
{
    RunScript(state, which, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

constexpr int kRounds = 3;

// Round r of each allocator on each script, in that order: "BM_PxHeap/0/r".
void RegisterRounds()
{
    for (int round = 1; round <= kRounds; ++round)
        for (int which = 0; which < 2; ++which) {
            const std::string tail = "/" + std::to_string(which) + "/" + std::to_string(round);
            benchmark::RegisterBenchmark(("BM_PxHeap" + tail).c_str(), BM_PxHeap, which)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Malloc" + tail).c_str(), BM_Malloc, which)
                ->Unit(benchmark::kMillisecond);
        }
}

// Keeps each benchmark's processor time so main can print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A single run's time, or the mean when repetitions are asked for.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean") {
                times[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The C library's thresholds fixed: by default a freed block of the size
    // of the block heap's area raises them, so that each case and round would
    // find the arena as the ones before left it (mapped anew and trimmed, or
    // not). Nothing mapped apart, nothing given back: both allocators work in
    // resident memory every time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    RegisterRounds();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int which = 0; which < 2; ++which) {
        std::string ratios;
        for (int round = 1; round <= kRounds; ++round) {
            const std::string tail = "/" + std::to_string(which) + "/" + std::to_string(round);
            const auto heap = reporter.times.find("BM_PxHeap" + tail);
            const auto libc = reporter.times.find("BM_Malloc" + tail);
            if (heap == reporter.times.end() || libc == reporter.times.end() || libc->second <= 0) continue;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%.2f", ratios.empty() ? "" : ", ", heap->second / libc->second);
            ratios += buf;
        }
        if (ratios.empty()) continue;
        const AllocScript& s = Script(which);
        std::printf("PxHeap / malloc processor-time ratio, %s, rounds 1-%d: %s (%zu allocations, peak %zu KiB live)\n",
                    kScriptName[which], kRounds, ratios.c_str(), s.allocs, s.peakBytes / 1024);
    }
    benchmark::Shutdown();
    return 0;
}
