#include "PxHeap.h"
#include "VlSfdFixture.h"
#include "sofdec/VlSfdWork.h"

#include <cstdio>
#include <string>

namespace {

class VlSfdWorkTest : public VlSfdFixture {
protected:
    void SetUp() override
    {
        VlSfdFixture::SetUp();
        // The movie in memory is only registered here, never read; it lives
        // as long as the player that points at it.
        movie_ = kitmedia::BuildMovie({});
        w_ = new VlSfdSimple(movie_.data(), PxUint32(movie_.size()));
    }
    void TearDown() override
    {
        w_->Destroy();
        Frame();
        VlSfdFixture::TearDown();
    }
    std::vector<uint8_t> movie_;
    VlSfdSimple* w_ = nullptr;
};

TEST_F(VlSfdWorkTest, SmallRequestsFallBackToTheFrameworkAllocator)
{
    std::vector<uint8_t>& block = Block();
    ASSERT_TRUE(w_->RegistMemory(block.data(), PxUint32(block.size()), 0x1400000, 4096, 127));
    void* small = w_->AllocWork(1000, 64);   // below the smallest piece
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(w_->GetWorkType(small), _WKTYPE_PALLEX);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 64, 0u);
    void* big = w_->AllocWork(8192, 64);
    EXPECT_EQ(w_->GetWorkType(big), _WKTYPE_ADDR);
    EXPECT_EQ(w_->GetMemoryUse(block.data()), PxUint32(static_cast<uint8_t*>(big) - block.data()) + 8192);
    w_->FreeWork(big);
    w_->FreeWork(small);
    EXPECT_EQ(w_->GetMemoryUse(block.data()), 0u);
    EXPECT_EQ(w_->GetWorkType(small), -1);
}

TEST_F(VlSfdWorkTest, AlignmentPaddingCountsAgainstTheBlock)
{
    alignas(64) static uint8_t area[8192 + 64];
    ASSERT_TRUE(w_->RegistMemory(area, 8192, 8192, 16, 1));
    void* exact = w_->AllocWork(8192, 64);   // the start is aligned: all of it
    EXPECT_EQ(exact, area);
    EXPECT_EQ(w_->GetWorkType(exact), _WKTYPE_ADDR);
    w_->FreeWork(exact);
    ASSERT_TRUE(w_->UnregistMemory(area));
    ASSERT_TRUE(w_->RegistMemory(area + 8, 8192, 8192, 16, 1));
    void* padded = w_->AllocWork(8192, 64);   // padding would pass the end
    EXPECT_EQ(w_->GetWorkType(padded), _WKTYPE_PALLEX);
    w_->FreeWork(padded);
    void* fits = w_->AllocWork(8192 - 56, 64);
    EXPECT_EQ(fits, area + 64);
    w_->FreeWork(fits);
}

// A block whose every byte is taken has no address left for a piece, not even
// an empty one: a piece at its end would lie outside it, so that neither its
// free nor the block's unregistering would find it.
TEST_F(VlSfdWorkTest, AFullBlockServesNoEmptyPieceAtItsEnd)
{
    alignas(64) static uint8_t area[4096];
    ASSERT_TRUE(w_->RegistMemory(area, sizeof area, sizeof area, 0, 1));
    void* all = w_->AllocWork(sizeof area, 1);
    ASSERT_EQ(all, static_cast<void*>(area));
    void* empty = w_->AllocWork(0, 1);
    EXPECT_NE(empty, static_cast<void*>(area + sizeof area));
    EXPECT_NE(w_->GetWorkType(empty), _WKTYPE_ADDR);
    EXPECT_EQ(w_->GetMemoryUse(area), PxUint32(sizeof area));
    if (empty && w_->GetWorkType(empty) != _WKTYPE_ADDR) w_->FreeWork(empty);
    w_->FreeWork(all);
    EXPECT_EQ(w_->GetMemoryUse(area), 0u);
    // Inside the block an empty piece keeps its address there.
    void* half = w_->AllocWork(2048, 1);
    void* mid = w_->AllocWork(0, 1);
    EXPECT_EQ(mid, static_cast<void*>(area + 2048));
    EXPECT_EQ(w_->GetWorkType(mid), _WKTYPE_ADDR);
    w_->FreeWork(mid);
    w_->FreeWork(half);
    EXPECT_EQ(w_->GetMemoryUse(area), 0u);
    EXPECT_TRUE(w_->UnregistMemory(area));
}

TEST_F(VlSfdWorkTest, SourcesAreTriedByPriority)
{
    static uint8_t a[4096], b[4096], c[4096];
    ASSERT_TRUE(w_->RegistMemory(a, sizeof a, 4096, 16, 10));
    ASSERT_TRUE(w_->RegistMemory(b, sizeof b, 4096, 16, 5));
    ASSERT_TRUE(w_->RegistMemory(c, sizeof c, 4096, 16, 5));
    void* p1 = w_->AllocWork(3000, 1);
    void* p2 = w_->AllocWork(3000, 1);
    void* p3 = w_->AllocWork(3000, 1);
    EXPECT_EQ(p1, b);   // 5 first
    EXPECT_EQ(p2, c);   // the second 5 after the first
    EXPECT_EQ(p3, a);   // then 10
    w_->FreeWork(p3);
    w_->FreeWork(p2);
    w_->FreeWork(p1);
    // Re-registering at a size not above its use is refused and changes nothing.
    void* held = w_->AllocWork(1000, 1);
    EXPECT_EQ(held, b);
    EXPECT_FALSE(w_->RegistMemory(b, 1000, 1000, 16, 1));
    EXPECT_EQ(w_->AllocWork(500, 1), static_cast<void*>(b + 1000));   // still priority 5, still 4096 bytes
    EXPECT_FALSE(w_->UnregistMemory(b));
    EXPECT_TRUE(w_->UnregistMemory(static_cast<void*>(nullptr)));   // not registered
    w_->FreeWork(b + 1000);
    w_->FreeWork(held);
    EXPECT_TRUE(w_->UnregistMemory());
}

TEST_F(VlSfdWorkTest, WorkDividesWhenNoSourceHoldsItInOnePiece)
{
    EXPECT_TRUE(w_->IsWorkDivide(1));   // nothing registered
    static uint8_t a[4096];
    ASSERT_TRUE(w_->RegistMemory(a, sizeof a, 2048, 16, 1));
    EXPECT_FALSE(w_->IsWorkDivide(2048));
    EXPECT_TRUE(w_->IsWorkDivide(2049));
    std::vector<uint8_t> area(64 * 1024);
    PxHeap heap(area.data(), PxUint32(area.size()), 16);
    ASSERT_TRUE(w_->RegistHeap(&heap, 1u << 30, 1u << 30, 0, 3));   // clamped to the heap
    EXPECT_FALSE(w_->IsWorkDivide(8192));
    void* p = w_->AllocWork(8192, 64);
    EXPECT_EQ(w_->GetWorkType(p), _WKTYPE_HEAP);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_GE(w_->GetHeapUse(&heap), 8192u);
    out_.Clear();
    EXPECT_FALSE(w_->UnregistHeap(&heap));
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]err: UnregistHeap fail.\n");
    w_->FreeWork(p);
    EXPECT_EQ(w_->GetHeapUse(&heap), 0u);
    EXPECT_TRUE(w_->UnregistHeap(&heap));
    EXPECT_FALSE(w_->RegistHeap(nullptr, 1, 1, 1, 1));
}

TEST_F(VlSfdWorkTest, UnregisterAllStopsAtTheFirstHeapInUse)
{
    std::vector<uint8_t> a1(32 * 1024), a2(32 * 1024), a3(32 * 1024);
    PxHeap h1(a1.data(), PxUint32(a1.size()), 16), h2(a2.data(), PxUint32(a2.size()), 16),
        h3(a3.data(), PxUint32(a3.size()), 16);
    ASSERT_TRUE(w_->RegistHeap(&h1, 16384, 16384, 0, 1));
    ASSERT_TRUE(w_->RegistHeap(&h2, 16384, 16384, 1024, 2));
    ASSERT_TRUE(w_->RegistHeap(&h3, 16384, 16384, 0, 3));
    ASSERT_TRUE(w_->RegistHeap(&h1, 16384, 512, 0, 1));   // new limits: too small now
    void* p = w_->AllocWork(2000, 16);
    ASSERT_EQ(w_->GetWorkType(p), _WKTYPE_HEAP);
    out_.Clear();
    EXPECT_FALSE(w_->UnregistHeap());
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]err: UnregistHeap fail.\n");
    EXPECT_FALSE(w_->IsWorkDivide(16384));   // the second and third stay
    EXPECT_TRUE(w_->UnregistHeap(&h1));      // the first is gone already
    w_->FreeWork(p);
    EXPECT_TRUE(w_->UnregistHeap());
    EXPECT_TRUE(w_->IsWorkDivide(1));
}

TEST_F(VlSfdWorkTest, FreeOfAPieceAnotherBlockClaimsIsRefused)
{
    // Two registered blocks overlap; the piece from the second lies in the
    // first, whose counter would go below zero.
    alignas(64) static uint8_t area[16384];
    ASSERT_TRUE(w_->RegistMemory(area, sizeof area, 16384, 9000, 5));
    ASSERT_TRUE(w_->RegistMemory(area + 4096, 8192, 8192, 16, 5));
    void* p = w_->AllocWork(4000, 16);
    ASSERT_EQ(p, static_cast<void*>(area + 4096));
    out_.Clear();
#if PX_DEBUG
    EXPECT_DEATH(w_->FreeWork(p), "PxErrorTrap: Stop @ vl_sofdec_work:");
#else
    w_->FreeWork(p);
    EXPECT_NE(out_.Text().find("[vlsfd]err: work free underflow."), std::string::npos);
    EXPECT_EQ(w_->GetMemoryUse(area), 0u);   // nothing lowered
    EXPECT_EQ(w_->GetWorkType(p), _WKTYPE_ADDR);
    EXPECT_FALSE(w_->UnregistMemory(area));   // refused: the piece lies inside it
    EXPECT_EQ(w_->GetMemoryUse(area + 4096), 4000u);
#endif
    // Its own block first in the list: the piece goes back where it came from.
    ASSERT_TRUE(w_->RegistMemory(area + 4096, 8192, 8192, 16, 1));
    w_->FreeWork(p);
    EXPECT_EQ(w_->GetMemoryUse(area + 4096), 0u);
}

TEST_F(VlSfdWorkTest, UnknownPointerAndFailedAllocation)
{
    int x = 0;
#if PX_DEBUG
    EXPECT_DEATH(w_->FreeWork(&x), "PxErrorTrap: Stop @ vl_sofdec_work:");
#else
    out_.Clear();
    w_->FreeWork(&x);
    EXPECT_NE(out_.Text().find("[vlsfd]war: request ptr("), std::string::npos);
#endif
    std::vector<uint8_t> area(64 * 1024);
    PxHeap small(area.data(), PxUint32(area.size()), 16);
    PxHeapSetGlobal(&small);   // the framework allocator runs short
    out_.Clear();
    EXPECT_EQ(w_->AllocWork(1 << 20, 64), nullptr);
    PxHeapSetGlobal(nullptr);
    EXPECT_NE(out_.Text().find("[vlsfd]err: work alloc fail.<1048576 byte>\n"), std::string::npos);
}

// The dump names every source and every piece with its type, and sums the
// pieces' requested sizes.
TEST_F(VlSfdWorkTest, WorkInfoListsSourcesAndPieces)
{
    alignas(64) static uint8_t area[8192];
    ASSERT_TRUE(w_->RegistMemory(area, sizeof area, 4096, 16, 7));
    void* piece = w_->AllocWork(3000, 64);
    ASSERT_EQ(piece, static_cast<void*>(area));
    void* small = w_->AllocWork(8, 1);   // below the smallest piece: the framework allocator
    ASSERT_EQ(w_->GetWorkType(small), _WKTYPE_PALLEX);
    out_.Clear();
    w_->ShowWorkInfo();
    char buf[64];
    std::string want = "\n[vlsfd]-- work.\n\tdirect addr[0]\n";
    snprintf(buf, sizeof buf, "\t\tbuf      ... %p\n", static_cast<void*>(area));
    want += buf;
    want += "\t\tbufsize  ... 8192\n\t\tmax one  ... 4096\n\t\tmin one  ... 16\n"
            "\t\tuse size ... 3000\n\t\tpriority ... 7\n";
    want += "\twork[0]\n\t\ttype      ... system heap\n";
    snprintf(buf, sizeof buf, "\t\tptr       ... %p\n\t\tsize      ... 8\n", small);
    want += buf;
    snprintf(buf, sizeof buf, "\t\twork      ... %p\n\t\twork size ... 8\n", small);
    want += buf;
    want += "\twork[1]\n\t\ttype      ... user free area\n";
    snprintf(buf, sizeof buf, "\t\tptr       ... %p\n\t\tsize      ... 3000\n", piece);
    want += buf;
    snprintf(buf, sizeof buf, "\t\twork      ... %p\n\t\twork size ... 3000\n", piece);
    want += buf;
    want += "\n\tuse work total ... 3008\n--\n";
    EXPECT_EQ(out_.Text(), want);
    w_->FreeWork(small);
    w_->FreeWork(piece);
}

// A player released with a piece still out: the line, then the stop in the
// debug configuration; release goes on unregistering, and only the block
// that still serves the piece stays.
TEST_F(VlSfdWorkTest, WorkLeftWhenThePlayerGoesIsReported)
{
    alignas(64) static uint8_t used[8192], idle[8192];
    auto* m = new VlSfdSimple(movie_.data(), PxUint32(movie_.size()));
    ASSERT_TRUE(m->RegistMemory(used, sizeof used, 8192, 16, 1));
    ASSERT_TRUE(m->RegistMemory(idle, sizeof idle, 8192, 16, 2));
    ASSERT_EQ(m->AllocWork(4096, 16), static_cast<void*>(used));
    out_.Clear();
#if PX_DEBUG
    EXPECT_DEATH(
        {
            PxErrorSetOutputMode(PX_ERROR_OUTPUT_STDERR);
            m->Destroy();
            for (int i = 0; i < 8; ++i) Frame();
        },
        "\\[vlsfd\\]err: exist allocate work\\.(.|\n)*PxErrorTrap: Stop @ vl_sofdec_work:");
    // The piece goes back here, so that the player can go in this process.
    m->FreeWork(used);
    m->Destroy();
#else
    m->Destroy();
#endif
    for (int i = 0; i < 8; ++i) Frame();
#if !PX_DEBUG
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]err: exist allocate work.\n00000000/[vlsfd]err: UnregistMemory fail.\n");
#endif
}

}  // namespace
