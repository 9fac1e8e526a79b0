// The block heap against the C library's malloc/free on the same scripts:
// sizes 16 B to 64 KiB (log-uniform), lifetimes mostly short, some medium,
// a few that outlive the script. Each kind of script comes in kScripts seeds
// and the passes take them in turn: the block heap starts every pass from the
// same state, so one script replayed repeats every access and branch of the
// pass before, which the processor learns. BM_PxHeap and BM_Malloc time each
// allocator alone ("/1": one script replayed, for comparison). The rounds run
// both in turn on every iteration (the first of the two alternating), so
// that whatever the machine does in the meantime reaches both alike within a
// few milliseconds, and count each one's processor time and page faults:
// BM_Warm gives each allocator an untimed pass of its own before its timed
// one (its blocks in the caches, as when it runs alone), BM_Cold times the
// pass that follows the other allocator's. main prints the ratio of each of
// the three rounds of both.
#include "PxHeap.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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

// Fixed seeds: every run and both allocators see the same scripts.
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

constexpr int kScripts = 8;

// The scripts of a kind and the room a pass of any of them needs.
struct ScriptSet {
    std::vector<AllocScript> scripts;
    PxUint32 slots = 0;
    size_t peakBytes = 0;
    size_t allocs = 0;
};

ScriptSet MakeSet(bool longLived)
{
    ScriptSet set;
    for (int i = 0; i < kScripts; ++i) {
        set.scripts.push_back(MakeScript(20000, 20261216 + PxUint32(i), longLived));
        const AllocScript& s = set.scripts.back();
        set.slots = std::max(set.slots, s.slots);
        set.peakBytes = std::max(set.peakBytes, s.peakBytes);
        set.allocs += s.allocs;
    }
    return set;
}

const ScriptSet& Scripts(int which)
{
    static const ScriptSet sets[] = {MakeSet(false), MakeSet(true)};
    return sets[which];
}

// One pass of a script; false when an allocation failed.
template <typename Alloc, typename Free>
bool Replay(const AllocScript& s, std::vector<void*>& slot, Alloc alloc, Free release)
{
    for (const Op& op : s.ops) {
        if (op.size) {
            void* p = alloc(op.size);
            if (!p) return false;
            *static_cast<volatile char*>(p) = 1;  // touch, as a caller would
            slot[op.slot] = p;
        } else {
            release(slot[op.slot]);
        }
    }
    return true;
}

// A block heap over an area with room for a script's peak plus a header and
// alignment per live block, resident before any timing as the C library's
// arena is.
class ScriptHeap {
public:
    explicit ScriptHeap(const ScriptSet& s)
        : size_(s.peakBytes * 2 + size_t(s.slots) * 128 + 4096), area_(new unsigned char[size_ + 64])
    {
        std::memset(area_.get(), 0, size_ + 64);
        void* top = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(area_.get()) + 63) / 64 * 64);
        heap_.emplace(top, PxUint32(size_), 16);
    }
    void* Alloc(size_t n) { return heap_->Alloc(n); }
    void Free(void* p) { heap_->Free(p); }

private:
    size_t size_;
    std::unique_ptr<unsigned char[]> area_;
    std::optional<PxHeap> heap_;
};

// Pass after pass through the first `scripts` scripts of the kind.
template <typename Alloc, typename Free>
void RunScripts(benchmark::State& state, int which, int scripts, Alloc alloc, Free release)
{
    const ScriptSet& set = Scripts(which);
    state.SetLabel(kScriptName[which]);
    std::vector<void*> slot(set.slots, nullptr);
    size_t pass = 0;
    int64_t ops = 0;
    for (auto _ : state) {
        const AllocScript& s = set.scripts[pass++ % size_t(scripts)];
        if (!Replay(s, slot, alloc, release)) {
            state.SkipWithError("allocation failed");
            return;
        }
        ops += int64_t(s.ops.size());
    }
    state.SetItemsProcessed(ops);
}

void BM_PxHeap(benchmark::State& state, int which, int scripts)
{
    ScriptHeap heap(Scripts(which));
    RunScripts(state, which, scripts, [&](size_t n) { return heap.Alloc(n); }, [&](void* p) { heap.Free(p); });
}

void BM_Malloc(benchmark::State& state, int which, int scripts)
{
    RunScripts(state, which, scripts, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

struct Usage {
    double cpuSeconds;
    long faults;  // minor and major page faults of the process
};

Usage Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(t.tv_sec) + double(t.tv_nsec) * 1e-9, u.ru_minflt + u.ru_majflt};
}

// Both allocators on one script in every iteration, each timed on its own
// (processor time of this thread), after an untimed pass of its own (on the
// script before) when warm; the counters are per timed pass.
void BM_Round(benchmark::State& state, int which, bool warm)
{
    const ScriptSet& set = Scripts(which);
    state.SetLabel(kScriptName[which]);
    ScriptHeap heap(set);
    std::vector<void*> slot(set.slots, nullptr);
    const auto pxAlloc = [&](size_t n) { return heap.Alloc(n); };
    const auto pxFree = [&](void* p) { heap.Free(p); };
    const auto cAlloc = [](size_t n) { return std::malloc(n); };
    const auto cFree = [](void* p) { std::free(p); };
    double cpu[2] = {0, 0};
    long faults[2] = {0, 0};
    bool ok = true;
    size_t i = 0;
    for (auto _ : state) {
        const AllocScript& s = set.scripts[i % kScripts];
        const AllocScript& before = set.scripts[(i + kScripts - 1) % kScripts];
        for (size_t k = 0; k < 2; ++k) {
            const size_t who = (i + k) & 1;  // 0 the block heap, 1 malloc
            const auto pass = [&](const AllocScript& script) {
                return who == 0 ? Replay(script, slot, pxAlloc, pxFree) : Replay(script, slot, cAlloc, cFree);
            };
            if (warm) ok &= pass(before);
            const Usage a = Now();
            ok &= pass(s);
            const Usage b = Now();
            cpu[who] += b.cpuSeconds - a.cpuSeconds;
            faults[who] += b.faults - a.faults;
        }
        ++i;
        if (!ok) {
            state.SkipWithError("allocation failed");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["pxheap_ms"] = cpu[0] / n * 1e3;
    state.counters["malloc_ms"] = cpu[1] / n * 1e3;
    state.counters["pxheap_faults"] = double(faults[0]) / n;
    state.counters["malloc_faults"] = double(faults[1]) / n;
    state.counters["ratio"] = cpu[1] > 0 ? cpu[0] / cpu[1] : 0;
}

constexpr int kRounds = 3;

const char* const kRoundName[] = {"BM_Warm", "BM_Cold"};

// Each allocator alone on each kind, on one script and on all of them
// ("BM_PxHeap/0/1", "BM_PxHeap/0/8"), then the rounds ("BM_Warm/0/r", "BM_Cold/0/r").
void Register()
{
    for (int which = 0; which < 2; ++which)
        for (int scripts : {1, kScripts}) {
            const std::string tail = "/" + std::to_string(which) + "/" + std::to_string(scripts);
            benchmark::RegisterBenchmark(("BM_PxHeap" + tail).c_str(), BM_PxHeap, which, scripts)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Malloc" + tail).c_str(), BM_Malloc, which, scripts)
                ->Unit(benchmark::kMillisecond);
        }
    for (int round = 1; round <= kRounds; ++round)
        for (int which = 0; which < 2; ++which) {
            const std::string tail = "/" + std::to_string(which) + "/" + std::to_string(round);
            for (int cold = 0; cold < 2; ++cold)
                benchmark::RegisterBenchmark((kRoundName[cold] + tail).c_str(), BM_Round, which, cold == 0)
                    ->Unit(benchmark::kMillisecond);
        }
}
// Keeps each round's ratio so main can print them after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A single run's ratio, or the mean when repetitions are asked for.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const auto c = r.counters.find("ratio");
            if (c == r.counters.end()) continue;
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean") {
                ratios[r.run_name.function_name] = c->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ratios;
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
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int cold = 0; cold < 2; ++cold)
        for (int which = 0; which < 2; ++which) {
            std::string ratios;
            for (int round = 1; round <= kRounds; ++round) {
                const auto r = reporter.ratios.find(std::string(kRoundName[cold]) + "/" + std::to_string(which) + "/" +
                                                    std::to_string(round));
                if (r == reporter.ratios.end()) continue;
                char buf[16];
                std::snprintf(buf, sizeof buf, "%s%.2f", ratios.empty() ? "" : ", ", r->second);
                ratios += buf;
            }
            if (ratios.empty()) continue;
            const ScriptSet& set = Scripts(which);
            std::printf("PxHeap / malloc processor-time ratio, %s, %s, rounds 1-%d: %s (%d scripts, %zu allocations "
                        "each, peak %zu KiB live)\n",
                        kScriptName[which], cold ? "cold" : "warm", kRounds, ratios.c_str(), kScripts,
                        set.allocs / kScripts, set.peakBytes / 1024);
        }
    benchmark::Shutdown();
    return 0;
}
