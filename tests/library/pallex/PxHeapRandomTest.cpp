// Seeded random scripts of alloc, free, share and compaction steps against a
// model of the live blocks and of the free list's order; every allocation
// must take exactly the block the best-fit rule picks, and after every step
// the heap's own check and an independent walk must both pass.
#include "PxCaptureOutput.h"
#include "PxHeap.h"
#include "PxHeapWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kH = sizeof(_pxHeapBlock);

struct LiveBlock {
    void* p;
    size_t n;
    PxUint32 refs;
    PxUint64 id;
    PxAddr from;
};

struct Script {
    PxUint32 seed;
    PxUint32 align;
    size_t offset;  // area start past a 64-byte boundary
    PxUint32 areaSize;
    int steps;
    bool fewSizes;  // a handful of sizes: long runs of equal free blocks
    bool phased;    // small sizes, phases of mostly allocations then mostly frees:
                    // the free list grows to hundreds of blocks and shrinks again
};

PxUint8 FillOf(PxUint64 id) { return PxUint8(id * 31 + 7); }

bool ContentIntact(const LiveBlock& b)
{
    const auto* p = static_cast<const PxUint8*>(b.p);
    for (size_t i = 0; i < b.n; ++i) {
        if (p[i] != FillOf(b.id)) return false;
    }
    return true;
}

struct GcPolicy {
    std::mt19937* rng;
    std::vector<LiveBlock>* live;
    std::vector<void*> refused;
};

PxUint32 Pre(void* current, void*, void* user)
{
    auto* policy = static_cast<GcPolicy*>(user);
    const PxUint32 r = (*policy->rng)() % 100;
    if (r < 15) {
        policy->refused.push_back(current);
        return 0;
    }
    if (r < 20) return PX_HEAP_GC_STOP;
    if (r < 23) return PX_HEAP_GC_MOVE | PX_HEAP_GC_STOP;
    return PX_HEAP_GC_MOVE | 1u;
}

void Post(void* oldPayload, void* newPayload, void* user)
{
    auto* policy = static_cast<GcPolicy*>(user);
    for (LiveBlock& b : *policy->live) {
        if (b.p == oldPayload) b.p = newPayload;
    }
}

size_t RandomSize(std::mt19937& rng, const Script& s)
{
    if (s.fewSizes) return 24 * (1 + rng() % 5);
    if (s.phased) return rng() % 200;
    const PxUint32 band = rng() % 100;
    if (band < 60) return rng() % 257;
    if (band < 92) return 256 + rng() % 3841;
    return 4096 + rng() % 28673;
}

// The free list as the allocator's rule defines it, rebuilt from the address
// chain alone: blocks sorted by size, and among equal sizes the one that
// entered the list last first. A block enters when a step leaves a free
// block at an address, or of a size, that was not free before the step;
// within one compaction pass later entries lie lower (the pass walks down).
class FreeOrder {
public:
    struct Entry {
        uintptr_t at;   // block header
        PxUint32 size;
        PxUint64 entered;
    };

    // Call after every step.
    void Update(const _pxHeapHeader* hdr)
    {
        std::map<Key, PxUint64> now;
        std::vector<Key> fresh;
        for (const _pxHeapBlock* b = hdr->block_top; b; b = b->a_next) {
            if (b->flag != PX_HEAP_FLAG_FREE) continue;
            const Key key{reinterpret_cast<uintptr_t>(b), b->size};
            const auto old = m_entered.find(key);
            if (old != m_entered.end()) now[key] = old->second;
            else fresh.push_back(key);
        }
        std::sort(fresh.begin(), fresh.end(), [](const Key& a, const Key& b) { return a.first > b.first; });
        for (const Key& key : fresh) now[key] = ++m_clock;
        m_entered.swap(now);
    }

    // The list order the rule gives.
    std::vector<Entry> List() const
    {
        std::vector<Entry> list;
        for (const auto& [key, entered] : m_entered) list.push_back({key.first, key.second, entered});
        std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
            return a.size != b.size ? a.size < b.size : a.entered > b.entered;
        });
        return list;
    }

    // The block an allocation of n must take; null when none fits.
    const Entry* Choice(size_t n)
    {
        m_list = List();
        for (const Entry& e : m_list) {
            if (e.size >= n) return &e;
        }
        return nullptr;
    }

private:
    using Key = std::pair<uintptr_t, PxUint32>;
    std::map<Key, PxUint64> m_entered;
    std::vector<Entry> m_list;
    PxUint64 m_clock = 0;
};

// Empty when the heap's free list is exactly the rule's order.
std::string FreeListProblems(const _pxHeapHeader* hdr, const FreeOrder& order)
{
    const std::vector<FreeOrder::Entry> expected = order.List();
    size_t i = 0;
    for (const _pxHeapBlock* b = hdr->block_free; b; b = b->next, ++i) {
        if (i >= expected.size()) return "free list longer than the free blocks";
        if (reinterpret_cast<uintptr_t>(b) != expected[i].at) {
            return "free list position " + std::to_string(i) + " holds the wrong block";
        }
    }
    return i == expected.size() ? "" : "free list shorter than the free blocks";
}

std::string ModelProblems(PxHeap& heap, const std::vector<LiveBlock>& live)
{
    const auto* hdr = static_cast<const _pxHeapHeader*>(heap.GetTop());
    if (hdr->use_count != live.size()) return "use count differs from the model";
    for (const LiveBlock& b : live) {
        if (PxHeapGetBlockType(b.p) != PX_HEAP_BLOCK_USE) return "live block not used";
        if (PxHeapGetBlockSize(b.p) < b.n) return "block smaller than asked";
        if (PxHeapGetBlockId(b.p) != b.id) return "block id";
        if (PxHeapGetReferenceCount(b.p) != b.refs) return "reference count";
        if (PxHeapGetAllocAddress(b.p) != b.from) return "from tag";
        if (reinterpret_cast<uintptr_t>(b.p) % hdr->align != 0) return "alignment";
    }
    return "";
}

class PxHeapRandom : public ::testing::TestWithParam<Script> {};

TEST_P(PxHeapRandom, KeepsEveryInvariantAfterEachStep)
{
    const Script& s = GetParam();
    PxCaptureOutput out;  // failed allocations log; keep the test output quiet
    std::unique_ptr<unsigned char[]> raw(new unsigned char[s.areaSize + 128]);
    const uintptr_t base = (reinterpret_cast<uintptr_t>(raw.get()) + 63) / 64 * 64;
    void* area = reinterpret_cast<void*>(base + s.offset);
    PxHeap heap(area, s.areaSize, s.align);
    ASSERT_TRUE(heap.CheckReady());
    const auto* hdr = static_cast<const _pxHeapHeader*>(area);

    FreeOrder order;
    order.Update(hdr);
    std::mt19937 rng(s.seed);
    std::vector<LiveBlock> live;
    PxUint64 nextId = 16;
    int allocs = 0, fails = 0, frees = 0, shares = 0, moves = 0;

    size_t longest = 0, shortestAfter = ~size_t(0);
    for (int step = 0; step < s.steps; ++step) {
        PxUint32 op = rng() % 100;
        if (s.phased) {
            // Allocations take 80 % of a phase, then 15 %; frees and shares
            // the rest, and no compaction gathers the free blocks up.
            const PxUint32 allocs = (step / 1000) % 2 == 0 ? 80 : 15;
            op = op < allocs ? op * 45 / allocs : 45 + (op - allocs) * 50 / (100 - allocs);
        }
        std::string what;
        if (op < 45 || live.empty()) {
            const size_t n = RandomSize(rng, s);
            const PxAddr from = rng() & 0xffff;
            const FreeOrder::Entry* fit = order.Choice(n);
            void* p = heap.Alloc(n, from);
            if (!fit) {
                ASSERT_EQ(p, nullptr) << "step " << step;
                ++fails;
            } else {
                ASSERT_NE(p, nullptr) << "step " << step;
                const uintptr_t at = reinterpret_cast<uintptr_t>(p);
                const uintptr_t fitStart = fit->at + kH;
                const uintptr_t fitEnd = fitStart + fit->size;
                ASSERT_TRUE(at >= fitStart && at <= fitEnd) << "step " << step << ": not the block the rule picks";
                ASSERT_LE(at + n, fitEnd) << "step " << step;
                // At the top of the block, or the whole block when the rest
                // in front would keep no more than a header's worth.
                const uintptr_t top = (fitEnd - n) / hdr->align * hdr->align;
                if (top - fitStart > 2 * kH) {
                    ASSERT_EQ(at, top) << "step " << step;
                } else {
                    ASSERT_EQ(at, fitStart) << "step " << step;
                }
                std::fill_n(static_cast<PxUint8*>(p), n, FillOf(nextId));
                live.push_back({p, n, 0, nextId++, from});
                ++allocs;
            }
        } else if (op < 85) {
            const size_t i = rng() % live.size();
            LiveBlock b = live[i];
            ASSERT_TRUE(ContentIntact(b)) << "step " << step;
            heap.Free(b.p);
            if (b.refs > 0) {
                live[i].refs--;
            } else {
                live.erase(live.begin() + std::ptrdiff_t(i));
                ++frees;
            }
        } else if (op < 95) {
            LiveBlock& b = live[rng() % live.size()];
            ASSERT_EQ(PxHeapShare(b.p), b.p);
            b.refs++;
            ++shares;
        } else {
            GcPolicy policy{&rng, &live, {}};
            const bool asked = rng() % 2 == 0;
            const PxUint32 moved = asked ? heap.CollectGarbage(&Pre, &Post, &policy)
                                         : heap.CollectGarbage(nullptr, &Post, &policy);
            moves += int(moved);
            for (const LiveBlock& b : live) ASSERT_TRUE(ContentIntact(b)) << "step " << step;
            if (!asked) {
                // A full pass leaves no used block that could still move up.
                for (const _pxHeapBlock* b = hdr->block_top; b; b = b->a_next) {
                    const _pxHeapBlock* up = b->a_next;
                    if (b->flag != PX_HEAP_FLAG_USE || !up || up->flag != PX_HEAP_FLAG_FREE) continue;
                    const uintptr_t e = reinterpret_cast<uintptr_t>(up) + kH + up->size;
                    const uintptr_t d = (e - b->size) / hdr->align * hdr->align - kH;
                    ASSERT_LT(d, reinterpret_cast<uintptr_t>(b) + kH) << "step " << step;
                }
            }
        }
        ASSERT_TRUE(heap.CheckConsistency()) << "step " << step << "\n" << out.Text();
        ASSERT_EQ(PxHeapWalkProblems(area), "") << "step " << step;
        order.Update(hdr);
        ASSERT_EQ(FreeListProblems(hdr, order), "") << "step " << step;
        longest = std::max<size_t>(longest, hdr->free_count);
        if (longest >= 100) shortestAfter = std::min<size_t>(shortestAfter, hdr->free_count);
        ASSERT_EQ(ModelProblems(heap, live), "") << "step " << step;
        if (step % 97 == 0) {
            for (const LiveBlock& b : live) ASSERT_TRUE(ContentIntact(b)) << "step " << step;
        }
        out.Clear();
    }
    // Every path of the script ran.
    EXPECT_GT(allocs, s.steps / 4);
    EXPECT_GT(fails, 0);
    EXPECT_GT(frees, s.steps / 5);
    EXPECT_GT(shares, 0);
    EXPECT_GT(moves, s.phased ? -1 : 0);
    if (s.phased) {
        EXPECT_GE(longest, 100u);
        EXPECT_LE(shortestAfter, 20u);
    }

    // Draining every reference returns the heap to one free block.
    for (LiveBlock& b : live) {
        for (PxUint32 r = 0; r <= b.refs; ++r) heap.Free(b.p);
    }
    EXPECT_EQ(hdr->block_count, 1u);
    EXPECT_EQ(PxHeapWalkProblems(area), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, PxHeapRandom,
                         ::testing::Values(Script{1, 16, 0, 256 * 1024, 6000, false, false},
                                           Script{2, 8, 8, 192 * 1024, 6000, false, false},
                                           Script{3, 64, 24, 320 * 1024, 6000, false, false},
                                           Script{4, 24, 8, 128 * 1024, 4000, false, false},
                                           Script{5, 8, 0, 24 * 1024, 6000, true, false},
                                           Script{6, 16, 8, 16 * 1024, 6000, true, false},
                                           Script{7, 16, 0, 256 * 1024, 10000, false, true},
                                           Script{8, 8, 8, 192 * 1024, 10000, false, true}));

}  // namespace
