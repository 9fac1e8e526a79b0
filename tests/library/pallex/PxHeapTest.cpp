/*
 * Checks a heap that lives inside a caller's memory area, and the C interface that uses system
 * memory when no global heap is set. Tests drive PxHeap, the _pxHeap core functions and the PxHeap
 * C functions, then compare the results with header fields read straight from the area and with
 * PxHeapWalkProblems, whose empty string means no problem found. Log text is collected by a
 * PxCaptureOutput created before the calls under test. The global heap, fill settings and memory
 * hooks are process-wide, so the fixture resets the system around its tests. Misuse is covered by
 * death tests in debug and by returned values in release.
 */
#include "PxCaptureOutput.h"
#include "PxHeap.h"
#include "PxHeapCore.h"
#include "PxHeapWalk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Expected addresses are built from these two sizes: a block header is 72 bytes and the area
// header another 72, so kG, the least distance from an area's start to its first payload, is 144.
constexpr size_t kH = sizeof(_pxHeapBlock);
constexpr size_t kG = sizeof(_pxHeapHeader) + sizeof(_pxHeapBlock);

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
_pxHeapHeader* Header(void* area) { return static_cast<_pxHeapHeader*>(area); }
// A block header lies directly in front of its payload, for heap blocks and system blocks alike,
// so stepping back kH bytes reaches it.
_pxHeapBlock* Block(void* payload) { return reinterpret_cast<_pxHeapBlock*>(static_cast<char*>(payload) - kH); }
// Takes four bytes in memory order with an explicit length, so a zero byte among them stays in the
// string instead of ending it.
std::string Bytes(const void* p) { return std::string(static_cast<const char*>(p), 4); }

// A 64-byte aligned area with room to start it at any offset.
struct Area {
    // With the array on a 64-byte boundary, the offset alone decides how a start is aligned for 8,
    // 16, 32 and 64: At(8) is a multiple of 8 but not of 16.
    alignas(64) unsigned char bytes[64 * 1024];
    void* At(size_t offset) { return bytes + offset; }
};

// Resets the heap system before and after a test, so that a global heap or fill mode set by one
// test does not reach the next. Tests built on the parameterized fixtures below do not get this
// reset.
class PxHeapTest : public ::testing::Test {
protected:
    void SetUp() override { _pxHeapSystemInit(); }
    void TearDown() override { _pxHeapSystemInit(); }
    Area area_;
    PxCaptureOutput out_;
};

}  // namespace

// ---- layout -----------------------------------------------------------------------

TEST(PxHeapLayout, HeadersHaveNativeSizesAndTheThreadAreaFits)
{
    EXPECT_EQ(sizeof(_pxHeapBlock), 72u);
    EXPECT_EQ(sizeof(_pxHeapHeader), 72u);
    EXPECT_EQ(sizeof(PxHeapStatus), 8 * sizeof(size_t));
    // Two headers take 144 bytes, which leaves room in a 256-byte area even after a gap for
    // 16-byte alignment.
    EXPECT_LT(_pxHeapAreaOverhead(16), 256u);
}

// Marks a case whose payload offset cannot be written down in the table. No real offset comes near
// the largest size_t.
constexpr size_t kAnyStart = ~size_t(0);

struct FirstBlockCase {
    size_t offset;      // area start past a 64-byte boundary
    PxUint32 align;
    size_t payloadAt;   // first payload past the area start
    PxUint32 headerAlign;
};

class PxHeapFirstBlock : public ::testing::TestWithParam<FirstBlockCase> {};

// The payload is what gets aligned, not its header, so the gap falls between the area header and
// the first block header. With the area at offset 8 and alignment 16, 8 + 144 = 152 rounds up to
// 160, which is 152 bytes past the start.
TEST_P(PxHeapFirstBlock, LiesAtTheFirstAlignedAddressPastBothHeaders)
{
    const FirstBlockCase& c = GetParam();
    PxCaptureOutput out;
    // Static keeps 64 KB off the stack, but bytes left by one case are still there for the next,
    // so _pxHeapInit has to set the header fields checked below itself.
    static Area area;
    void* top = area.At(c.offset);
    ASSERT_TRUE(_pxHeapInit(top, 4096, c.align, 0x33));
    const _pxHeapHeader* hdr = Header(top);
    EXPECT_EQ(Bytes(&hdr->tag), "PXHL");
    EXPECT_EQ(hdr->type, 12u);
    EXPECT_EQ(hdr->top, top);
    EXPECT_EQ(hdr->size, 4096u);
    EXPECT_EQ(hdr->align, c.headerAlign);
    EXPECT_EQ(hdr->create, 0x33u);
    // The id the first allocation will get. The initial free block and system blocks read 0
    // instead.
    EXPECT_EQ(hdr->id_count, 16u);
    EXPECT_EQ(hdr->block_count, 1u);
    EXPECT_EQ(hdr->free_count, 1u);
    EXPECT_EQ(hdr->use_count, 0u);
    EXPECT_EQ(hdr->block_use, nullptr);
    const _pxHeapBlock* first = hdr->block_top;
    EXPECT_EQ(hdr->block_free, first);
    size_t payloadAt = c.payloadAt;
    if (payloadAt == kAnyStart) {  // alignments not dividing 64: depends on the address
        // Rounds the least possible payload address up to the alignment. If the area starts at 320
        // and the alignment is 24, 320 + 144 = 464 becomes 480, so the payload lies 160 bytes in.
        const uintptr_t least = Addr(top) + kG;
        payloadAt = (least + c.headerAlign - 1) / c.headerAlign * c.headerAlign - Addr(top);
    }
    EXPECT_EQ(Addr(first) + kH - Addr(top), payloadAt);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first->flag), 4), std::string("PXH\0", 4));
    // The free block runs to the end of the area, so an alignment gap is lost from its size.
    EXPECT_EQ(first->size, 4096u - payloadAt);
    EXPECT_EQ(first->heap_header, hdr);
    EXPECT_EQ(first->block_id, 0u);
    EXPECT_EQ(PxHeapWalkProblems(top), "");
    EXPECT_EQ(out.Text(), "");
}

// The header stores an alignment that is a multiple of 8: 4 and 0 become 8, and 12 becomes 24,
// which both 12 and 8 divide. Since 24 does not divide 64, the last two cases work out their
// offset at run time.
INSTANTIATE_TEST_SUITE_P(
    Alignments, PxHeapFirstBlock,
    ::testing::Values(FirstBlockCase{0, 16, kG, 16},        // start + g already aligned: no gap
                      FirstBlockCase{8, 16, kG + 8, 16},    // next aligned address
                      FirstBlockCase{0, 32, kG + 16, 32},
                      FirstBlockCase{16, 64, kG + 32, 64},
                      FirstBlockCase{0, 4, kG, 8},          // raised to 8: headers hold pointers
                      FirstBlockCase{0, 0, kG, 8},
                      FirstBlockCase{0, 12, kAnyStart, 24},
                      FirstBlockCase{8, 24, kAnyStart, 24}));

// An area of exactly kG bytes has no byte left for a payload. The constructor cannot return a
// failure, so the object shows it through CheckError and a null top.
TEST_F(PxHeapTest, AreaOfHeaderSizeIsTooSmallAndTheObjectIsInError)
{
    PxHeap heap(area_.At(0), PxUint32(kG), 16);
    EXPECT_EQ(out_.Text(), "00000000/too small heap area @ 0\n");
    EXPECT_TRUE(heap.CheckError());
    EXPECT_FALSE(heap.CheckReady());
    EXPECT_EQ(heap.GetTop(), nullptr);
    out_.Clear();
    EXPECT_EQ(heap.Alloc(8), nullptr);
    EXPECT_EQ(out_.Text(), "");  // no area: nothing tried, nothing logged
}

// At offset 8 the first payload lies 152 bytes in. A size of kG + 8 = 152 leaves nothing and is
// refused, while one more byte gives a heap whose free block holds 1 byte.
TEST_F(PxHeapTest, AlignmentGapCountsAgainstTheArea)
{
    EXPECT_FALSE(_pxHeapInit(area_.At(8), PxUint32(kG + 8), 16, 5));
    EXPECT_EQ(out_.Text(), "00000000/too small heap area @ 5\n");
    out_.Clear();
    PxHeap heap(area_.At(8), PxUint32(kG + 9), 16);
    EXPECT_TRUE(heap.CheckReady());
    EXPECT_EQ(_pxHeapGetBlockSize(heap.FindFirstFreeBlock(), 0), 1u);
}

// Of 256 bytes, 112 are left for the payload at offset 0 and 104 at offset 8, where 8 more go to
// alignment. Either is enough for 16 bytes.
TEST_F(PxHeapTest, ThreadServiceAreaHoldsAHeapAtAnyEightByteStart)
{
    for (size_t offset : {0, 8}) {
        PxHeap heap(area_.At(offset), 256, 16);
        EXPECT_TRUE(heap.CheckReady()) << offset;
        EXPECT_NE(heap.Alloc(16), nullptr) << offset;
    }
    EXPECT_EQ(out_.Text(), "");
}

TEST_F(PxHeapTest, ObjectCarriesItsTagAndReportsItsArea)
{
    PxHeap heap(area_.At(0), 4096, 32);
    EXPECT_EQ(heap.GetTag(), PX_TAG('H', 'E', 'A', 'P'));
    EXPECT_EQ(heap.GetTop(), area_.At(0));
    EXPECT_EQ(heap.GetSize(), 4096u);
    EXPECT_EQ(heap.GetAlign(), 32u);
    // No create address was passed to the constructor, so it reads back as 0.
    EXPECT_EQ(_pxHeapGetCreateAddress(area_.At(0), 0), 0u);
}

// ---- allocation -------------------------------------------------------------------

TEST_F(PxHeapTest, SuccessiveAllocationsComeFromTheTopWithRisingIds)
{
    PxHeap heap(area_.At(0), 4096, 16);
    const uintptr_t end = Addr(area_.At(0)) + 4096;
    void* a = heap.Alloc(100, 7);
    void* b = heap.Alloc(36, 8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Payloads are cut from the upper end of the free block and rounded down to the alignment.
    // Here 4096 - 100 = 3996 becomes 3984, and the 12 bytes of rounding join the block, whose size
    // reads 112 rather than 100.
    EXPECT_EQ(Addr(a), (end - 100) / 16 * 16);
    // With a at 3984 its header starts at 3912. Then 3912 - 36 = 3876 rounds down to 3872, so b
    // owns 40 bytes and the two blocks touch without a hole.
    EXPECT_EQ(Addr(b) + 40, Addr(a) - kH);  // b's 36 bytes + 4 of rounding end at a's header
    EXPECT_EQ(PxHeapGetBlockId(a), 16u);
    EXPECT_EQ(PxHeapGetBlockId(b), 17u);
    EXPECT_EQ(PxHeapGetBlockSize(a), 100u + (end - 100) % 16);
    EXPECT_EQ(PxHeapGetBlockSize(b), 40u);
    EXPECT_EQ(PxHeapGetAllocAddress(a), 7u);
    EXPECT_EQ(PxHeapGetAllocAddress(b), 8u);
    EXPECT_EQ(PxHeapGetReferenceCount(a), 0u);
    // A used block differs from a free one in the last byte of its mark, which is 0x80 here and 0
    // in a free block.
    EXPECT_EQ(Bytes(&Block(a)->flag), std::string("PXH\x80", 4));
    EXPECT_EQ(heap.FindFirstUseBlock(), b);  // latest first
    EXPECT_EQ(PxHeapFindNextBlock(b), a);
    EXPECT_EQ(PxHeapFindNextBlock(a), nullptr);
    EXPECT_EQ(PxHeapWalkProblems(area_.At(0)), "");
}

struct SplitCase {
    PxUint32 request;
    bool split;  // else the whole block is handed out, its size unchanged
};

class PxHeapSplit : public ::testing::TestWithParam<SplitCase> {};

// The first free payload is 1000 bytes from an aligned start, so the gap in
// front of the new payload is 1000 - request rounded down to 16.
TEST_P(PxHeapSplit, SplitsOnlyWhenTheRestKeepsMoreThanAHeader)
{
    const SplitCase& c = GetParam();
    static Area area;
    PxCaptureOutput out;
    ASSERT_TRUE(_pxHeapInit(area.At(0), PxUint32(kG + 1000), 16, 0));
    void* p = _pxHeapAlloc(area.At(0), c.request, 0);
    ASSERT_NE(p, nullptr);
    const _pxHeapHeader* hdr = Header(area.At(0));
    // A split spends 72 bytes of the gap on the new header, and the rest must be larger than
    // another 72, so the gap has to exceed 144. A gap of 160 leaves a free block of 88 bytes. A
    // gap of 144 would leave exactly 72, so the whole block is given away instead.
    if (c.split) {
        EXPECT_EQ(hdr->block_count, 2u);
        EXPECT_GT(hdr->block_top->size, kH);
        // After a split the block exceeds its request by the rounding alone, which is at most 15
        // bytes.
        EXPECT_LT(_pxHeapGetBlockSize(p, 0), c.request + 16);
    } else {
        EXPECT_EQ(hdr->block_count, 1u);
        EXPECT_EQ(hdr->free_count, 0u);
        EXPECT_EQ(_pxHeapGetBlockSize(p, 0), 1000u);
        EXPECT_EQ(Addr(p), Addr(area.At(0)) + kG);
    }
    EXPECT_EQ(PxHeapWalkProblems(area.At(0)), "");
}

// With h = 72, a request of 856 gives a gap of 144, 855 gives 145 and 848 gives 152, both rounded
// to 144, and 840 gives 160, the smallest gap that splits. A request of 0 still gets a block: the
// area is 1144 bytes long, so its payload lies at 1136 and holds 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Remainders, PxHeapSplit,
    ::testing::Values(SplitCase{1000, false}, SplitCase{1000 - 2 * kH, false},  // gap exactly 2h
                      SplitCase{1000 - 2 * kH - 1, false},                      // gap rounds down to 2h
                      SplitCase{1000 - 2 * kH - 16, true},                      // gap 2h + 16
                      SplitCase{1000 - 2 * kH - 8, false},                      // 8 more rounds away
                      SplitCase{1, true}, SplitCase{0, true}));

// Free neighbours merge, so the used guards are needed to keep three free blocks apart. The free
// list is sorted by size, and a freed block goes in front of others of its size.
TEST_F(PxHeapTest, BestFitTakesTheSmallestBlockThatFitsAndTheNewestAmongEquals)
{
    PxHeap heap(area_.At(0), 8192, 16);
    // Free blocks of 400, 200, 200 (made in that order) separated by used guards.
    std::vector<void*> p;
    for (PxUint32 size : {64u, 400u, 64u, 200u, 64u, 200u, 64u}) p.push_back(heap.Alloc(size));
    void* b400 = p[1];
    void* b200old = p[3];
    void* b200new = p[5];
    heap.Free(b400);
    heap.Free(b200old);
    heap.Free(b200new);
    // The list: 200 (newest), 200, 400, then the big bottom block.
    EXPECT_EQ(heap.FindFirstFreeBlock(), b200new);
    EXPECT_EQ(PxHeapFindNextBlock(b200new), b200old);
    EXPECT_EQ(PxHeapFindNextBlock(b200old), b400);
    EXPECT_EQ(PxHeapGetBlockType(b400), PX_HEAP_BLOCK_FREE);

    // A gap of 48 bytes would remain below the new payload, too little to split, so the whole 200
    // block is handed out.
    void* q = heap.Alloc(150);  // best fit: a 200 block, the newest one
    EXPECT_GE(Addr(q), Addr(b200new));
    EXPECT_LT(Addr(q), Addr(b200new) + 200);
    void* r = heap.Alloc(300);  // only the 400 block and the bottom block fit; 400 is best
    EXPECT_GE(Addr(r), Addr(b400));
    EXPECT_LT(Addr(r), Addr(b400) + 400);
    EXPECT_EQ(PxHeapWalkProblems(area_.At(0)), "");
}

// Small areas search along the lane, large ones by size class; both give the
// same choices, also once an allocation has reached down to the area's first
// bytes and written them.
class PxHeapBestFit : public ::testing::TestWithParam<PxUint32> {};

// Accepts a payload anywhere inside the block, because after a split the new payload lies near the
// block's upper end and not at its start.
void ExpectWithin(void* q, void* block, size_t size)
{
    EXPECT_GE(Addr(q), Addr(block));
    EXPECT_LT(Addr(q), Addr(block) + size);
}

TEST_P(PxHeapBestFit, SameClassThenNextClassAfterTheBottomWasTaken)
{
    PxCaptureOutput out;
    static Area area;
    PxHeap heap(area.At(0), GetParam(), 16);
    // Free blocks of 3000, 1100 and 1040 between used guards; every payload written.
    std::vector<void*> p;
    for (PxUint32 size : {64u, 3000u, 64u, 1100u, 64u, 1040u, 64u}) p.push_back(heap.Alloc(size));
    // Writes the real block size, rounding bytes included, so heap data kept inside a used payload
    // would be overwritten and the later checks would show it.
    for (void* q : p) std::memset(q, 0x5A, PxHeapGetBlockSize(q));
    heap.Free(p[1]);
    heap.Free(p[3]);
    heap.Free(p[5]);
    // The bottom block, all but a small remainder.
    const _pxHeapBlock* bottom = Header(area.At(0))->block_top;
    // Holding back three headers' worth gives a gap of 208 after rounding. That is enough to split
    // and leaves a free block of 208 - 72 = 136 bytes, too small for the requests below.
    const size_t most = bottom->size - 3 * kH;
    void* low = heap.Alloc(most);
    ASSERT_NE(low, nullptr);
    EXPECT_LT(Addr(low), Addr(area.At(0)) + kG + 4 * kH);
    std::memset(low, 0xA5, most);

    // The block requested with 1040 bytes was rounded up to 1048, still 2 short of 1050, so the
    // search has to pass it and go on to the 1100 block.
    ExpectWithin(heap.Alloc(1050), p[3], 1100);  // 1040 sorts first but is too small
    // This request does split its block: the gap is 992, so a free block of 992 - 72 = 920 bytes
    // stays behind.
    ExpectWithin(heap.Alloc(2000), p[1], 3000);  // nothing between 1100 and 3000
    ExpectWithin(heap.Alloc(1000), p[5], 1040);
    // The free blocks left hold 920 and 136 bytes, so there is no place for 1000 more.
    EXPECT_EQ(heap.Alloc(1000), nullptr);
    EXPECT_EQ(PxHeapWalkProblems(area.At(0)), "");
    EXPECT_TRUE(heap.CheckConsistency());
}

INSTANTIATE_TEST_SUITE_P(Areas, PxHeapBestFit, ::testing::Values(12u * 1024, 64u * 1024));

TEST_F(PxHeapTest, AllocationThatFitsNowhereIsLoggedAndNull)
{
    PxHeap heap(area_.At(0), 1024, 16);
    // The area has 1024 - 144 = 880 bytes for payloads, so a request for its full size cannot fit.
    EXPECT_EQ(heap.Alloc(1024, 0x1f), nullptr);
    EXPECT_EQ(out_.Text(), "pxheap alloc fail @ 1f\n");
    out_.Clear();
    // This size does not fit in 32 bits. Cut down to a PxUint32 it would read 0 and the allocation
    // would succeed, so the size has to be judged at full width.
    EXPECT_EQ(heap.Alloc(size_t(1) << 33, 2), nullptr);
    EXPECT_EQ(out_.Text(), "pxheap alloc fail @ 2\n");
    EXPECT_TRUE(heap.CheckConsistency());
}

// ---- free and share ---------------------------------------------------------------

TEST_F(PxHeapTest, FreeMergesBothNeighbours)
{
    PxHeap heap(area_.At(0), 4096, 16);
    void* x1 = heap.Alloc(100);  // top
    void* x2 = heap.Alloc(100);
    void* x3 = heap.Alloc(100);
    void* x4 = heap.Alloc(100);
    ASSERT_NE(x4, nullptr);
    // x1 and x3 do not touch each other or the bottom block, so nothing merges yet. All five
    // blocks remain, three of them free.
    heap.Free(x1);
    heap.Free(x3);
    PxHeapStatus before;
    ASSERT_TRUE(heap.GetStatus(&before));
    EXPECT_EQ(before.count, 5u);
    EXPECT_EQ(before.free_count, 3u);

    // Joins x1, x2 and x3 into one block, and the two inner headers become payload: 112 + 104 +
    // 104 + 2 * 72 = 464 bytes.
    heap.Free(x2);
    PxHeapStatus after;
    ASSERT_TRUE(heap.GetStatus(&after));
    EXPECT_EQ(after.count, 3u);  // two fewer blocks
    EXPECT_EQ(after.free_count, 2u);
    EXPECT_EQ(after.use_count, 1u);
    // x3's header now starts the merged block, running to the area's end.
    EXPECT_EQ(PxHeapGetBlockType(x3), PX_HEAP_BLOCK_FREE);
    EXPECT_EQ(PxHeapGetBlockSize(x3), Addr(area_.At(0)) + 4096 - Addr(x3));
    // The headers swallowed by the merge have their marks cleared, so an old pointer to x1 or x2
    // is no longer taken for a block.
    EXPECT_EQ(Block(x2)->flag, 0u);
    EXPECT_EQ(Block(x1)->flag, 0u);
    EXPECT_EQ(after.total, 4096u);
    // The parts must account for the whole area: 104 bytes used, 464 + 3240 free, three block
    // headers and the area header add up to 4096.
    EXPECT_EQ(after.use + after.free + 3 * kH + sizeof(_pxHeapHeader), 4096u);
    // The list is sorted: the merged block, then the larger bottom block.
    EXPECT_EQ(heap.FindFirstFreeBlock(), x3);
    EXPECT_EQ(after.free_max, PxHeapGetBlockSize(PxHeapFindNextBlock(x3)));

    heap.Free(x4);
    ASSERT_TRUE(heap.GetStatus(&after));
    EXPECT_EQ(after.count, 1u);
    EXPECT_EQ(after.free, 4096u - kG);
    EXPECT_EQ(PxHeapWalkProblems(area_.At(0)), "");
}

// The reference count holds the extra references, so 0 means one owner. Two frees take it from 2
// to 0 and the third releases the block.
TEST_F(PxHeapTest, BlockSharedTwiceNeedsThreeFrees)
{
    PxHeap heap(area_.At(0), 4096, 16);
    void* p = heap.Alloc(64);
    EXPECT_EQ(PxHeapShare(p), p);
    EXPECT_EQ(PxHeapShare(p), p);
    EXPECT_EQ(PxHeapGetReferenceCount(p), 2u);
    heap.Free(p);
    heap.Free(p);
    EXPECT_EQ(PxHeapGetBlockType(p), PX_HEAP_BLOCK_USE);
    EXPECT_EQ(PxHeapGetReferenceCount(p), 0u);
    heap.Free(p);
    EXPECT_EQ(PxHeapGetBlockType(p), PX_HEAP_BLOCK_ILLEGAL);  // merged into the free block
    EXPECT_EQ(Header(area_.At(0))->block_count, 1u);
    EXPECT_EQ(out_.Text(), "");
}

TEST_F(PxHeapTest, FullReferenceCountRefusesAShare)
{
    PxHeap heap(area_.At(0), 4096, 16);
    void* p = heap.Alloc(64);
    // Starts one below the limit, so one share still succeeds and the next is refused. Wrapping
    // round to 0 would let a single free release a block that others still hold.
    Block(p)->ref_count = 0xFFFFFFFEu;
    EXPECT_EQ(PxHeapShare(p, 0x10), p);
    EXPECT_EQ(out_.Text(), "");
    EXPECT_EQ(PxHeapShare(p, 0x10), nullptr);
    EXPECT_EQ(out_.Text(), "INFO: Too many references. @ 10\n");
    EXPECT_EQ(PxHeapGetReferenceCount(p), 0xFFFFFFFFu);
}

// Null is only logged by the object and by the core free. PxHeapFree without a global heap is
// stricter and treats it as an illegal call.
TEST_F(PxHeapTest, FreeOfNullIsOnlyLogged)
{
    PxHeap heap(area_.At(0), 4096, 16);
    heap.Free(nullptr, 3);
    _pxHeapFree(nullptr, 0xab);
    EXPECT_EQ(out_.Text(), "INFO: pointer is NULL. @ 3.\nINFO: pointer is NULL. @ ab.\n");
}

// The heap to change is found through the block's own header and not through the object called.
// Both blocks merge back into one, and the second area's block count shows it was left alone.
TEST_F(PxHeapTest, BlocksOfOneHeapCanBeFreedThroughAnotherOrTheCInterface)
{
    PxHeap heap(area_.At(0), 4096, 16);
    PxHeap other(area_.At(8192), 4096, 16);
    void* p = heap.Alloc(64);
    void* q = heap.Alloc(64);
    other.Free(p);      // the header says which heap it belongs to
    PxHeapFree(q);      // no global heap: the system path passes heap blocks on
    EXPECT_EQ(Header(area_.At(0))->use_count, 0u);
    EXPECT_EQ(Header(area_.At(0))->block_count, 1u);
    EXPECT_EQ(Header(area_.At(8192))->block_count, 1u);
}

TEST_F(PxHeapTest, FreeBlocksAreWalkedBySizeAndAnsweredBySize)
{
    PxHeap heap(area_.At(0), 4096, 16);
    void* a = heap.Alloc(96);
    // Keeps a from merging into the bottom block when it is freed. Since 4096 - 96 is already a
    // multiple of 16, a's size stays exactly 96.
    heap.Alloc(32);
    heap.Free(a);
    void* first = heap.FindFirstFreeBlock();
    EXPECT_EQ(first, a);
    EXPECT_EQ(PxHeapGetBlockSize(first), 96u);
    void* second = PxHeapFindNextBlock(first);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(PxHeapGetBlockSize(second), 96u);
    EXPECT_EQ(PxHeapFindNextBlock(second), nullptr);
}

// ---- consistency check ------------------------------------------------------------

struct BadHeapCase {
    const char* name;
    void (*spoil)(_pxHeapHeader* hdr);
    const char* message;
};

class PxHeapBadCheck : public ::testing::TestWithParam<BadHeapCase> {};

// Two used blocks and two free blocks: free list (small, bottom), use list (2).
TEST_P(PxHeapBadCheck, ReportsTheFirstBrokenRule)
{
    const BadHeapCase& c = GetParam();
    static Area area;
    PxCaptureOutput out;
    PxHeap heap(area.At(0), 4096, 16);
    void* a = heap.Alloc(64);
    heap.Alloc(64);
    heap.Alloc(64);
    heap.Free(a);
    // The heap passes before it is spoilt, so the failure below comes from that one change.
    ASSERT_TRUE(heap.CheckConsistency(0x21));
    ASSERT_EQ(Header(area.At(0))->free_count, 2u);
    c.spoil(Header(area.At(0)));
    EXPECT_FALSE(heap.CheckConsistency(0x21));
    EXPECT_EQ(out.Text(), c.message) << c.name;
}

// The count check compares block_count with the used and free counts before the chain is walked: 5
// against 2 + 2 fails there. The chain walk accepts either a free or a used mark, so swapping one
// for the other is reported by the use or free list, while a value that is neither breaks the
// chain itself.
INSTANTIATE_TEST_SUITE_P(
    Spoilt, PxHeapBadCheck,
    ::testing::Values(
        BadHeapCase{"tag", [](_pxHeapHeader* h) { h->tag = 0; }, "Bad heap area @ 21\n"},
        BadHeapCase{"count", [](_pxHeapHeader* h) { h->block_count++; }, "Bad heap block count @ 21\n"},
        BadHeapCase{"chain ends early", [](_pxHeapHeader* h) { h->block_top->a_next = nullptr; },
                    "Bad heap block chain @ 21\n"},
        BadHeapCase{"chain runs longer",
                    [](_pxHeapHeader* h) {
                        // Lowering both counts keeps them in agreement, 3 = 1 + 2, so the count
                        // check passes and the walk finds a fourth block.
                        h->block_count--;
                        h->use_count--;
                    },
                    "Bad heap block chain @ 21\n"},
        BadHeapCase{"chain flag", [](_pxHeapHeader* h) { h->block_top->a_next->flag = 0x12345678; },
                    "Bad heap block chain @ 21\n"},
        BadHeapCase{"use flag", [](_pxHeapHeader* h) { h->block_use->flag = PX_HEAP_FLAG_FREE; },
                    "Bad heap use block chain @ 21\n"},
        BadHeapCase{"use list short", [](_pxHeapHeader* h) { h->block_use->next = nullptr; },
                    "Bad heap use block chain @ 21\n"},
        BadHeapCase{"free list one short", [](_pxHeapHeader* h) { h->block_free->next = nullptr; },
                    "Bad heap free block chain @ 21\n"},
        BadHeapCase{"free flag", [](_pxHeapHeader* h) { h->block_free->flag = PX_HEAP_FLAG_USE; },
                    "Bad heap free block chain @ 21\n"}),
    [](const ::testing::TestParamInfo<BadHeapCase>& info) { return "case" + std::to_string(info.index); });

// Unlike the misuse tests at the end, this holds in debug and release: a null area gives a log
// line and false, and the program goes on.
TEST_F(PxHeapTest, ConsistencyCheckOfANullAreaFailsQuietly)
{
    EXPECT_FALSE(_pxHeapCheckConsistency(nullptr, 4));
    EXPECT_EQ(out_.Text(), "Bad heap area @ 4\n");
}

// ---- compaction -------------------------------------------------------------------

namespace {

// Bottom free block, then D used, C free, B used, A free (top).
struct GcScene {
    void* d;
    void* c;
    void* b;
    void* a;
};

// Allocation runs downwards, so A lies on top and the ids go from 16 for A to 19 for D. A and C
// are freed but cannot merge with B between them. The extra reference on D gives the tests a count
// other than 0 to follow through a move.
GcScene MakeGcScene(PxHeap& heap)
{
    GcScene s{};
    s.a = heap.Alloc(100, 0xa);
    s.b = heap.Alloc(200, 0xb);
    s.c = heap.Alloc(300, 0xc);
    s.d = heap.Alloc(120, 0xd);
    std::memset(s.b, 0xbb, 200);
    std::memset(s.d, 0xdd, 120);
    PxHeapShare(s.d);
    heap.Free(s.a);
    heap.Free(s.c);
    return s;
}

struct GcLog {
    std::vector<std::pair<void*, void*>> pre, post;
    std::vector<PxUint32> answers;
};

// Logs the proposed move and answers from the list in call order. Once the list is used up it
// returns 5, which contains the move bit 4, so an empty list lets the moves through.
PxUint32 GcPre(void* cur, void* dst, void* user)
{
    auto* log = static_cast<GcLog*>(user);
    log->pre.emplace_back(cur, dst);
    const size_t i = log->pre.size() - 1;
    return i < log->answers.size() ? log->answers[i] : 5;
}

void GcPost(void* oldPayload, void* newPayload, void* user)
{
    static_cast<GcLog*>(user)->post.emplace_back(oldPayload, newPayload);
}

bool Filled(const void* p, PxUint8 value, size_t n)
{
    const auto* b = static_cast<const PxUint8*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != value) return false;
    }
    return true;
}

}  // namespace

// The pass works from the top down: B moves up into A's space, then D moves up beneath B. The free
// space gathers in one block at the bottom, so five blocks become three.
TEST_F(PxHeapTest, CompactionWithoutCallbacksMovesEveryMovableBlockUp)
{
    PxHeap heap(area_.At(0), 4096, 16);
    const GcScene s = MakeGcScene(heap);
    EXPECT_EQ(heap.CollectGarbage(nullptr, nullptr, nullptr), 2u);
    EXPECT_EQ(PxHeapWalkProblems(area_.At(0)), "");
    const _pxHeapHeader* hdr = Header(area_.At(0));
    ASSERT_EQ(hdr->block_count, 3u);  // free at the bottom, then D, then B at the top
    EXPECT_EQ(hdr->block_top->flag, PX_HEAP_FLAG_FREE);
    const _pxHeapBlock* d = hdr->block_top->a_next;
    const _pxHeapBlock* b = d->a_next;
    EXPECT_EQ(Addr(b) + kH + b->size, Addr(area_.At(0)) + 4096);
    void* bNew = reinterpret_cast<char*>(const_cast<_pxHeapBlock*>(b)) + kH;
    void* dNew = reinterpret_cast<char*>(const_cast<_pxHeapBlock*>(d)) + kH;
    EXPECT_GT(Addr(bNew), Addr(s.b));
    EXPECT_GT(Addr(dNew), Addr(s.d));
    // Contents, ids, tags and reference counts travel with the blocks.
    EXPECT_TRUE(Filled(bNew, 0xbb, 200));
    EXPECT_TRUE(Filled(dNew, 0xdd, 120));
    EXPECT_EQ(PxHeapGetBlockId(bNew), 17u);
    EXPECT_EQ(PxHeapGetBlockId(dNew), 19u);
    EXPECT_EQ(PxHeapGetAllocAddress(bNew), 0xbu);
    EXPECT_EQ(PxHeapGetReferenceCount(dNew), 1u);
    EXPECT_EQ(heap.FindFirstUseBlock(), dNew);  // D keeps its place in the use list
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST_F(PxHeapTest, CompactionAsksAndReportsEachMove)
{
    PxHeap heap(area_.At(0), 4096, 16);
    const GcScene s = MakeGcScene(heap);
    GcLog log;
    EXPECT_EQ(heap.CollectGarbage(&GcPre, &GcPost, &log), 2u);
    ASSERT_EQ(log.pre.size(), 2u);
    ASSERT_EQ(log.post.size(), 2u);
    EXPECT_EQ(log.pre[0].first, s.b);
    EXPECT_EQ(log.post[0].first, s.b);
    // The destination offered to the pre callback has to be the place the block really gets, since
    // a caller may rely on it before the move is made.
    EXPECT_EQ(log.post[0].second, log.pre[0].second);
    EXPECT_EQ(log.pre[1].first, s.d);
    EXPECT_EQ(log.post[1], log.pre[1]);
    EXPECT_EQ(PxHeapGetBlockId(log.post[1].second), 19u);
}

// Gives the callback's answers in call order, the number of blocks then moved, and how often the
// callback is asked.
struct GcAnswerCase {
    const char* name;
    std::vector<PxUint32> answers;
    PxUint32 moved;
    size_t asked;
};

class PxHeapGcAnswers : public ::testing::TestWithParam<GcAnswerCase> {};

// The answers work as bits: 4 moves the block and 2 ends the pass, and 6 does both, moving the
// block before stopping. Without bit 2 a refusal leaves the block in place and the pass goes on to
// the next, so D is still asked about after B was refused.
TEST_P(PxHeapGcAnswers, PreCallbackDecidesMovesAndStops)
{
    const GcAnswerCase& c = GetParam();
    static Area area;
    PxCaptureOutput out;
    PxHeap heap(area.At(0), 4096, 16);
    const GcScene s = MakeGcScene(heap);
    GcLog log;
    log.answers = c.answers;
    EXPECT_EQ(heap.CollectGarbage(&GcPre, &GcPost, &log), c.moved) << c.name;
    EXPECT_EQ(log.pre.size(), c.asked) << c.name;
    EXPECT_EQ(log.post.size(), c.moved) << c.name;
    EXPECT_EQ(PxHeapWalkProblems(area.At(0)), "") << c.name;
    // Blocks that were not moved keep their headers, so the old pointers must still name used
    // blocks.
    if (c.moved == 0) {
        EXPECT_EQ(PxHeapGetBlockType(s.b), PX_HEAP_BLOCK_USE);
        EXPECT_EQ(PxHeapGetBlockType(s.d), PX_HEAP_BLOCK_USE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PxHeapGcAnswers,
    ::testing::Values(GcAnswerCase{"stop at the first", {2}, 0, 1},
                      GcAnswerCase{"refuse both", {0, 0}, 0, 2},
                      GcAnswerCase{"refuse then move", {0, 4}, 1, 2},
                      GcAnswerCase{"move and stop", {6}, 1, 1},
                      GcAnswerCase{"bit 1 means nothing", {1, 1}, 0, 2},
                      GcAnswerCase{"move both", {4, 4}, 2, 2}),
    [](const ::testing::TestParamInfo<GcAnswerCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(PxHeapTest, CompactionLeavesAPackedHeapAlone)
{
    PxHeap heap(area_.At(0), 4096, 16);
    heap.Alloc(100);
    heap.Alloc(100);
    GcLog log;
    EXPECT_EQ(heap.CollectGarbage(&GcPre, nullptr, &log), 0u);
    EXPECT_TRUE(log.pre.empty());  // no used block has a free upper neighbour
}

// ---- system blocks and the C interface -------------------------------------------

namespace {

// Keeps released memory until the test ends, so its header can be read.
struct KeptMemory {
    // Static because the hooks receive just a size or a pointer and no user data, so one
    // KeptMemory can be in use at a time. Released pointers stay in live, which is what the
    // destructor frees; released is a record for the checks.
    static inline std::vector<void*> live, released;
    static inline bool fail = false;
    static void* Alloc(size_t n)
    {
        if (fail) return nullptr;
        void* p = std::malloc(n);
        // Gives new memory a value that no fill pattern here uses, so a test can tell whether the
        // heap wrote to a payload.
        std::memset(p, 0xee, n);
        live.push_back(p);
        return p;
    }
    static void Free(void* p) { released.push_back(p); }
    KeptMemory()
    {
        // Static storage keeps the table valid after the constructor has returned.
        static const PxHeapSystemMemory m = {&Alloc, &Free};
        _pxHeapSystemSetMemory(&m);
    }
    ~KeptMemory()
    {
        // Takes the hooks out before freeing the memory, then empties the lists so that the next
        // test starts without old entries.
        _pxHeapSystemSetMemory(nullptr);
        for (void* p : live) std::free(p);
        live.clear();
        released.clear();
        fail = false;
    }
};

}  // namespace

TEST_F(PxHeapTest, SystemBlockIsAlignedMarkedAndMarkedFreeAfterRelease)
{
    KeptMemory mem;
    const PxUint32 before = _pxHeapSystemGetCount();
    void* p = PxHeapAlloc(100, 0x42);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % 32, 0u);
    const _pxHeapBlock* b = Block(p);
    EXPECT_EQ(Bytes(&b->flag), "!USE");
    EXPECT_EQ(b->heap_header, nullptr);
    EXPECT_EQ(b->size, 100u);
    // The payload is shifted for alignment, so a_prev keeps the raw address, the one the release
    // hook must be given. The null heap_header is what sets a system block apart from a heap
    // block.
    EXPECT_EQ(static_cast<void*>(b->a_prev), KeptMemory::live.back());
    // The shift is never 0. When the raw address plus 72 is already a multiple of 32, the payload
    // goes a full 32 bytes further.
    EXPECT_GT(Addr(p), Addr(b->a_prev) + kH);  // 1 to align bytes above allocation + h
    EXPECT_LE(Addr(p), Addr(b->a_prev) + kH + 32);
    EXPECT_EQ(PxHeapGetBlockType(p), PX_HEAP_BLOCK_USE);
    EXPECT_EQ(PxHeapGetBlockSize(p), 100u);
    EXPECT_EQ(PxHeapGetAllocAddress(p), 0x42u);
    EXPECT_EQ(PxHeapGetBlockId(p), 0u);
    EXPECT_EQ(PxHeapFindNextBlock(p), nullptr);
#if PX_DEBUG
    EXPECT_EQ(_pxHeapSystemGetCount(), before + 1);
#else
    EXPECT_EQ(_pxHeapSystemGetCount(), 0u);  // not kept in release
#endif
    EXPECT_EQ(PxHeapShare(p), p);
    // Drops the extra reference from the share, so the memory hook must not be called yet.
    PxHeapFree(p);
    EXPECT_TRUE(KeptMemory::released.empty());
    PxHeapFree(p);
    ASSERT_EQ(KeptMemory::released.size(), 1u);
    EXPECT_EQ(KeptMemory::released[0], KeptMemory::live.back());
    // Reads the header after its release, which works because the hook kept the memory.
    EXPECT_EQ(Bytes(&b->flag), "FREE");
    EXPECT_EQ(_pxHeapSystemGetCount(), before);
    EXPECT_EQ(out_.Text(), "");
}

struct AlignCase {
    size_t align;
    size_t multiple;
};

class PxHeapSystemAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(PxHeapSystemAlign, PayloadIsAMultipleOfTheAlignment)
{
    _pxHeapSystemInit();
    // A size of 0 still gives a payload with its own header, and its size reads 0.
    for (size_t n : {0, 1, 16, 4095}) {
        void* p = PxHeapAlign(n, GetParam().align);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % GetParam().multiple, 0u);
        EXPECT_EQ(PxHeapGetBlockSize(p), n);
        PxHeapFree(p);
    }
}

// Alignments of 0, 1 and 4 are accepted and still give a multiple of 8.
INSTANTIATE_TEST_SUITE_P(Alignments, PxHeapSystemAlign,
                         ::testing::Values(AlignCase{16, 16}, AlignCase{64, 64}, AlignCase{4096, 4096},
                                           AlignCase{1, 8}, AlignCase{4, 8}, AlignCase{0, 8}));

TEST_F(PxHeapTest, FailedSystemAllocationIsLogged)
{
    KeptMemory mem;
    // Makes the hook return null, so the failure path runs without using up real memory.
    KeptMemory::fail = true;
    EXPECT_EQ(PxHeapAlloc(64, 6), nullptr);
    EXPECT_EQ(PxHeapAlign(64, 16, 7), nullptr);
    EXPECT_EQ(out_.Text(), "pxheap alloc fail @ 6\npxheap alloc fail @ 7\n");
}

TEST_F(PxHeapTest, StatusWithoutAGlobalHeapCountsLiveSystemBlocks)
{
    void* p = PxHeapAlloc(10);
    void* q = PxHeapAlloc(10);
    PxHeapStatus st;
    // Sets all bits first, so a field the call leaves unwritten cannot pass for 0.
    std::memset(&st, 0xff, sizeof st);
    ASSERT_TRUE(PxHeapGetStatus(&st));
    EXPECT_EQ(st.total, 0u);
#if PX_DEBUG
    // A lower bound, because system blocks from elsewhere in the process may be counted as well.
    EXPECT_GE(st.count, 2u);
#else
    EXPECT_EQ(st.count, 0u);
#endif
    EXPECT_EQ(st.use + st.use_max + st.use_count + st.free + st.free_max + st.free_count, 0u);
    PxHeapFree(q);
    PxHeapFree(p);
}

TEST_F(PxHeapTest, GlobalHeapServesTheCInterfaceUntilTheSystemIsReset)
{
    PxHeap heap(area_.At(0), 4096, 16);
    PxHeapSetGlobal(&heap);
    EXPECT_EQ(PxHeapGetGlobal(), &heap);
    void* p = PxHeapAlloc(50);
    void* q = PxHeapAlign(50, 1024);  // the heap's own alignment holds
    EXPECT_EQ(Block(p)->heap_header, area_.At(0));
    EXPECT_EQ(Block(q)->heap_header, area_.At(0));
    EXPECT_EQ(PxHeapGetBlockId(q), 17u);
    PxHeapStatus st;
    ASSERT_TRUE(PxHeapGetStatus(&st));
    EXPECT_EQ(st.total, 4096u);
    EXPECT_EQ(st.use_count, 2u);
    PxHeapFree(p);
    PxHeapFree(q);
    EXPECT_EQ(Header(area_.At(0))->use_count, 0u);
    EXPECT_EQ(heap.Alloc(5000), nullptr);
    PxHeapSetFillMode(3);
    PxHeapSetFillPattern(1, 2);
    // Drops the global heap although the PxHeap object still exists, so the allocation below goes
    // to system memory.
    _pxHeapSystemFinish();
    EXPECT_EQ(PxHeapGetGlobal(), nullptr);
    KeptMemory mem;  // hands out memory reading 0xee
    void* s = PxHeapAlloc(8);
    EXPECT_EQ(Block(s)->heap_header, nullptr);
    EXPECT_TRUE(Filled(s, 0xee, 8));  // the fill mode was cleared with the rest
    PxHeapFree(s);
}

// ---- fill -------------------------------------------------------------------------

TEST_F(PxHeapTest, HeapFillsOnAllocAndOnRealReleaseOnly)
{
    PxHeap heap(area_.At(0), 4096, 16);
    heap.SetFillPattern(0xab, 0);
    heap.SetFillMode(PX_HEAP_FILL_ALLOC);
    auto* p = static_cast<PxUint8*>(heap.Alloc(40));
    EXPECT_TRUE(Filled(p, 0xab, PxHeapGetBlockSize(p)));
    heap.SetFillMode(PX_HEAP_FILL_FREE);
    // A second pattern tells a fill on release from the bytes written at allocation.
    heap.SetFillPattern(0xcd, 0);
    PxHeapShare(p);
    heap.Free(p);  // one reference dropped: not released, not filled
    EXPECT_TRUE(Filled(p, 0xab, 40));
    void* guard = heap.Alloc(40);  // keeps p from merging into its neighbour
    heap.Free(p);
    EXPECT_TRUE(Filled(p, 0xcd, 40));
    (void)guard;
}

TEST_F(PxHeapTest, MaskedFillKeepsThePatternOutsideTheMask)
{
    // The random source yields 0 on this platform: masked bits read 0.
    PxHeap heap(area_.At(0), 4096, 16);
    // Bits set in the mask come from the random source and the others from the pattern. With
    // random bits of 0, pattern 0xff and mask 0x0f give 0xf0.
    heap.SetFillPattern(0xff, 0x0f);
    heap.SetFillMode(PX_HEAP_FILL_ALLOC);
    void* p = heap.Alloc(24);
    EXPECT_TRUE(Filled(p, 0xf0, 24));
}

TEST_F(PxHeapTest, GlobalFillServesSystemBlocks)
{
    PxHeapSetFillPattern(0x5a, 0);
    PxHeapSetFillMode(PX_HEAP_FILL_ALLOC | PX_HEAP_FILL_FREE);
    KeptMemory mem;
    void* p = PxHeapAlloc(33);
    EXPECT_TRUE(Filled(p, 0x5a, 33));
    // Wipes the fill from the allocation, so that a fill at the first free below would show.
    std::memset(p, 0, 33);
    PxHeapSetFillPattern(0xa5, 0);
    PxHeapShare(p);
    PxHeapFree(p);  // one reference dropped: not filled
    EXPECT_TRUE(Filled(p, 0, 33));
    PxHeapFree(p);  // released: filled first, and kept readable by the test memory
    EXPECT_TRUE(Filled(p, 0xa5, 33));
    _pxHeapSystemInit();
}

struct FillZeroCase {
    size_t offset;
    size_t count;
};

class PxMemFillZeroTable : public ::testing::TestWithParam<FillZeroCase> {};

// The buffer starts as 0xee throughout, so a byte written before or after the range shows up as
// well as one missed inside it.
TEST_P(PxMemFillZeroTable, WritesExactlyCountBytes)
{
    alignas(8) PxUint8 buf[64];
    std::memset(buf, 0xee, sizeof buf);
    const FillZeroCase& c = GetParam();
    PxMemFillZero(buf + c.offset, c.count);
    for (size_t i = 0; i < sizeof buf; ++i) {
        const bool inside = i >= c.offset && i < c.offset + c.count;
        EXPECT_EQ(buf[i], inside ? 0 : 0xee) << i;
    }
}

// The ranges start on and off an 8-byte boundary. Bytes 0 to 15 are two whole 8-byte words, bytes
// 1 to 2 stay inside one word, and bytes 3 to 11 cross a boundary with loose bytes on both sides.
// A count of 0 must write nothing.
INSTANTIATE_TEST_SUITE_P(Ranges, PxMemFillZeroTable,
                         ::testing::Values(FillZeroCase{0, 0}, FillZeroCase{1, 0}, FillZeroCase{0, 16},
                                           FillZeroCase{1, 2}, FillZeroCase{1, 3}, FillZeroCase{3, 9},
                                           FillZeroCase{2, 31}, FillZeroCase{5, 40}));

// ---- misuse ------------------------------------------------------------------------

TEST_F(PxHeapTest, BlockTypeNeverFails)
{
    PxHeap heap(area_.At(0), 4096, 16);
    alignas(16) unsigned char junk[256] = {};
    EXPECT_EQ(PxHeapGetBlockType(nullptr), PX_HEAP_BLOCK_ILLEGAL);
    // Starting 128 bytes in keeps the 72 bytes in front of the pointer, where a header would be,
    // inside the array.
    EXPECT_EQ(PxHeapGetBlockType(junk + 128), PX_HEAP_BLOCK_ILLEGAL);
    EXPECT_EQ(out_.Text(), "");
}

#if PX_DEBUG

namespace {
// Called through the comma operator inside the death test statement, so it runs in the child
// process and the parent's output setup stays as it was.
void StderrOutput() { _pxErrorSystemInit(); }  // the death tests read standard error
}  // namespace

TEST(PxHeapDeathTest, ShareOfNullStopsInTheCore)
{
    // The ^ and $ pin the complete output, so an additional log line would fail the test too.
    EXPECT_DEATH((StderrOutput(), PxHeapShare(nullptr, 0x12)),
                 "^00000000/Illegal heap block @ 12\nPxErrorTrap: Stop @ px_heapcore:[0-9]+ \n$");
}

TEST(PxHeapDeathTest, QueryOfAFreeBlockStops)
{
    static Area area;
    PxHeap heap(area.At(0), 4096, 16);
    void* free = heap.FindFirstFreeBlock();
    EXPECT_DEATH((StderrOutput(), PxHeapGetAllocAddress(free, 1)), "Illegal heap block @ 1\nPxErrorTrap");
    EXPECT_DEATH((StderrOutput(), PxHeapGetReferenceCount(free, 2)), "Illegal heap block @ 2\nPxErrorTrap");
    EXPECT_DEATH((StderrOutput(), PxHeapGetBlockId(free, 3)), "Illegal heap block @ 3\nPxErrorTrap");
    EXPECT_DEATH((StderrOutput(), PxHeapShare(free, 4)), "Illegal heap block @ 4\nPxErrorTrap");
    // Null is used here because a free block is a legal argument: PxHeapFindNextBlock walks the
    // free list as well as the use list.
    EXPECT_DEATH((StderrOutput(), PxHeapFindNextBlock(nullptr, 5)), "Illegal heap block @ 5\nPxErrorTrap");
}

TEST(PxHeapDeathTest, BadAreaStops)
{
    // Zeroed memory carries no area tag, so the core does not accept it as a heap.
    alignas(16) static unsigned char junk[512];
    EXPECT_DEATH((StderrOutput(), _pxHeapAlloc(junk, 8, 0x77)),
                 "^00000000/Illegal heap area @ 77\nPxErrorTrap: Stop @ px_heapcore:[0-9]+ \n$");
    EXPECT_DEATH((StderrOutput(), PxHeap(nullptr, 4096, 16)),
                 "^00000000/Illegal memory area @ 0\nPxErrorTrap: Stop @ px_heapcore:[0-9]+ \n$");
    // The header is written in place: an area off an 8-byte boundary is refused.
    for (size_t offset : {1, 4}) {
        EXPECT_DEATH((StderrOutput(), PxHeap(junk + offset, 256, 16)),
                     "^00000000/Illegal memory area @ 0\nPxErrorTrap: Stop @ px_heapcore:[0-9]+ \n$")
            << offset;
    }
}

TEST(PxHeapDeathTest, CoreDoubleFreeStopsWithoutTheTrapLine)
{
    static Area area;
    PxHeap heap(area.At(0), 4096, 16);
    void* p = heap.Alloc(64);
    // Lies below p and stays in use, so the first free leaves p as a block of its own with a free
    // mark instead of merging it into the bottom block.
    heap.Alloc(64);
    heap.Free(p);
    // The core free ends the process with SIGTRAP and prints no PxErrorTrap line, so the signal is
    // named and the pattern ends after the message.
    EXPECT_EXIT((StderrOutput(), heap.Free(p, 0x9)), ::testing::KilledBySignal(SIGTRAP),
                "^00000000/Illegal free call @ 9\\.\n$");
}

TEST(PxHeapDeathTest, SystemFreeOfNullOrAStrangerStopsWithTheTrapLine)
{
    alignas(16) static unsigned char junk[256] = {};
    EXPECT_DEATH((StderrOutput(), PxHeapFree(nullptr, 0x3)),
                 "^00000000/Illegal free call @ 3\\.\nPxErrorTrap: Stop @ px_heapcore:[0-9]+ \n$");
    EXPECT_DEATH((StderrOutput(), PxHeapFree(junk + 128, 0x4)), "Illegal free call @ 4\\.\nPxErrorTrap");
}

#else

// In release the same misuse is logged and answered with null or 0, and the program goes on. The
// captured text must hold the reports in call order.
TEST_F(PxHeapTest, ReleaseReportsMisuseAndReturnsTheFailureValue)
{
    PxHeap heap(area_.At(0), 4096, 16);
    void* free = heap.FindFirstFreeBlock();
    alignas(16) unsigned char junk[512] = {};
    EXPECT_EQ(PxHeapShare(nullptr, 0x12), nullptr);
    EXPECT_EQ(PxHeapGetAllocAddress(free, 1), 0u);
    EXPECT_EQ(PxHeapGetReferenceCount(free, 2), 0u);
    EXPECT_EQ(PxHeapGetBlockId(free, 3), 0u);
    EXPECT_EQ(PxHeapFindNextBlock(nullptr, 5), nullptr);
    EXPECT_EQ(PxHeapGetBlockSize(junk + 128, 6), 0u);
    EXPECT_EQ(out_.Text(),
              "00000000/Illegal heap block @ 12\n00000000/Illegal heap block @ 1\n"
              "00000000/Illegal heap block @ 2\n00000000/Illegal heap block @ 3\n"
              "00000000/Illegal heap block @ 5\n00000000/Illegal heap block @ 6\n");
    out_.Clear();
    EXPECT_EQ(_pxHeapAlloc(junk, 8, 0x77), nullptr);
    EXPECT_EQ(_pxHeapGetSize(nullptr, 0x78), 0u);
    EXPECT_EQ(_pxHeapCollectGarbage(junk, nullptr, nullptr, nullptr, 0x79), 0u);
    EXPECT_EQ(out_.Text(),
              "00000000/Illegal heap area @ 77\n00000000/Illegal heap area @ 78\n"
              "00000000/Illegal heap area @ 79\n");
    out_.Clear();
    PxHeap bad(nullptr, 4096, 16);
    EXPECT_TRUE(bad.CheckError());
    EXPECT_EQ(out_.Text(), "00000000/Illegal memory area @ 0\n");
    out_.Clear();
    // An address that is a multiple of 4 but not of 8 is refused like a null area, and the object
    // keeps no pointer to it.
    PxHeap unaligned(area_.At(4), 4096, 16);
    EXPECT_TRUE(unaligned.CheckError());
    EXPECT_EQ(unaligned.GetTop(), nullptr);
    EXPECT_EQ(out_.Text(), "00000000/Illegal memory area @ 0\n");
}

TEST_F(PxHeapTest, ReleaseRefusesBadFreesWithoutFreeing)
{
    PxHeap heap(area_.At(0), 4096, 16);
    void* p = heap.Alloc(64);
    heap.Alloc(64);
    heap.Free(p);
    out_.Clear();
    // p still has its own header with a free mark, because the used block below kept it from
    // merging. The second free must leave the counts and lists as they are, which the walk
    // confirms.
    heap.Free(p, 0x9);
    PxHeapFree(nullptr, 0x3);
    EXPECT_EQ(out_.Text(), "00000000/Illegal free call @ 9.\n00000000/Illegal free call @ 3.\n");
    EXPECT_EQ(PxHeapWalkProblems(area_.At(0)), "");
}

#endif
