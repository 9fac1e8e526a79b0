// Runtime heap: layout over the framework's heap core, logged refusals in
// place of the core's stops, fill, and the C interface over the global heap.
#include "QmkHeap.h"
#include "QmkRuntimeFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Tests a heap laid out inside memory that the caller supplies, first built directly over a local
// area and then through the C functions that work on the runtime's global heap. Refusals are
// checked by their text on standard error as well as by the returned value, so a capture is opened
// before the calls it watches and reading its text ends it. Each area is declared before its heap
// and so outlives it. Sharing and the block queries take just a payload pointer and rely on the
// block header directly in front of it.
constexpr QmUint32 kAreaSize = 64 * 1024;

struct Area {
    Area(size_t size = kAreaSize) : p(static_cast<uint8_t*>(std::aligned_alloc(64, size))) {}
    ~Area() { std::free(p); }
    uint8_t* p;
};

// First payload of an area aligned to 64, with 32-byte data alignment.
size_t FirstPayloadOffset()
{
    const size_t head = sizeof(_pxHeapHeader) + sizeof(_pxHeapBlock);
    // Rounds up to the next multiple of 32: a head of 80 bytes would give 96, while 64 would stay
    // 64. The result holds as an offset because the area itself starts on a multiple of 64.
    return (head + 31) / 32 * 32;
}

// Switches on the fill that the runtime itself never enables.
class FillingHeap : public QmkHeap {
public:
    FillingHeap(void* top, QmUint32 size, QmUint32 mode, uint8_t pattern, uint8_t mask) : QmkHeap(top, size, 32)
    {
        // The base constructor has already laid out the heap at this point, so the fill settings
        // act on later allocations and frees.
        _FillMode = mode;
        _qmk_fill_pattern = pattern;
        _qmk_fill_random_mask = mask;
    }
};

}  // namespace

TEST(QmkHeap, BlocksAreAlignedTo32BehindHeadersSizedByTheCore)
{
    Area area;
    QmkHeap heap(area.p, kAreaSize, 32);
    ASSERT_EQ(heap.GetTop(), area.p);
    EXPECT_EQ(heap.GetAlign(), 32u);
    EXPECT_EQ(heap.GetSize(), kAreaSize);
    // The single free block starts right behind the heap and block headers.
    EXPECT_EQ(static_cast<uint8_t*>(heap.FindFirstFreeBlock()) - area.p, ptrdiff_t(FirstPayloadOffset()));
    for (size_t n : {1u, 7u, 32u, 33u, 100u, 1000u, 4096u}) {
        void* p = heap.Alloc(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << n;
        // A block may be larger than the request, so the size is a lower bound and not an exact
        // match.
        EXPECT_GE(QmkHeapGetBlockSize(p), n);
    }
    EXPECT_TRUE(heap.CheckConsistency());
}

TEST(QmkHeap, AreaNotLargerThanItsHeadersIsRefusedWithItsMessage)
{
    struct Case {
        size_t size;
        bool ok;
    };
    // At exactly this size the headers leave no payload byte, so the heap is refused; one byte
    // more is enough for Alloc(1). The area behind it keeps its full size in all four cases.
    const size_t edge = FirstPayloadOffset();
    for (const Case c : {Case{edge - 1, false}, Case{edge, false}, Case{edge + 1, true}, Case{edge + 64, true}}) {
        Area area;
        QmkStderr err;
        QmkHeap heap(area.p, QmUint32(c.size), 32);
        EXPECT_EQ(heap.GetTop() != nullptr, c.ok) << c.size;
        EXPECT_EQ(err.Text(), c.ok ? "" : "too small heap area @ 0") << c.size;
        EXPECT_EQ(heap.Alloc(1) != nullptr, c.ok) << c.size;
    }
}

TEST(QmkHeap, NullOrUnalignedAreaIsLoggedAndEveryOperationRefusesQuietly)
{
    Area area;
    for (void* top : {static_cast<void*>(nullptr), static_cast<void*>(area.p + 4)}) {
        QmkStderr err;
        // The 8 bytes taken off keep the shifted heap inside the area: 4 + 65536 - 8 = 65532.
        QmkHeap heap(top, kAreaSize - 8, 32);
        EXPECT_EQ(err.Text(), "Illegal memory area @ 0") << top;
        // Reading err ended the first capture. This second one shows that the constructor's
        // message is the last: operations on a refused heap stay silent.
        QmkStderr later;
        EXPECT_EQ(heap.GetTop(), nullptr);
        EXPECT_EQ(heap.Alloc(16), nullptr);
        EXPECT_EQ(heap.GetSize(), 0u);
        QmkHeapStatus status;
        EXPECT_EQ(heap.GetStatus(&status), 0u);
        EXPECT_EQ(later.Text(), "");
    }
}

TEST(QmkHeap, ExhaustionAndAForeignHeaderAreLoggedAndAnsweredWithNull)
{
    Area area;
    QmkHeap heap(area.p, kAreaSize, 32);
    {
        QmkStderr err;
        // The headers use part of the area, so a request for its whole size can't fit.
        EXPECT_EQ(heap.Alloc(kAreaSize), nullptr);
        EXPECT_EQ(err.Text(), "heap alloc fail @ 0");
    }
    std::memset(area.p, 0, 4);  // the header's tag
    QmkStderr err;
    EXPECT_EQ(heap.Alloc(16), nullptr);
    EXPECT_EQ(heap.FindFirstFreeBlock(), nullptr);
    // One message for each of the two calls, written without a line break between them.
    EXPECT_EQ(err.Text(), "Illegal heap area @ 0Illegal heap area @ 0");
}

TEST(QmkHeap, FreeingNullIsOnlyNoted)
{
    Area area;
    QmkHeap heap(area.p, kAreaSize, 32);
    QmkStderr err;
    heap.Free(nullptr);
    EXPECT_EQ(err.Text(), "INFO: pointer is NULL. @ 0.");
}

TEST(QmkHeapDeathTest, FreeOfSomethingNotInUseStopsInDebugAndIsRefusedInRelease)
{
    Area area;
    QmkHeap heap(area.p, kAreaSize, 32);
    void* p = heap.Alloc(64);
    ASSERT_NE(p, nullptr);
    heap.Free(p);  // now a free block
#if PX_DEBUG
    // The signal ends the child process that the death test runs, so the test program itself goes
    // on.
    EXPECT_EXIT(heap.Free(p), testing::KilledBySignal(SIGTRAP), "Illegal free call @ 0\\.");
#else
    QmkStderr err;
    heap.Free(p);
    EXPECT_EQ(err.Text(), "Illegal free call @ 0.");
    EXPECT_TRUE(heap.CheckConsistency());
    // A refused free must not enter the block in the free list again: there is still exactly one
    // free block.
    QmkHeapStatus status;
    ASSERT_TRUE(heap.GetStatus(&status));
    EXPECT_EQ(status.use_count, 0u);
    EXPECT_EQ(status.free_count, 1u);
#endif
}

TEST(QmkHeap, SharedBlockNeedsOneFreePerReferenceAndTheCountHasALimit)
{
    Area area;
    QmkHeap heap(area.p, kAreaSize, 32);
    void* p = heap.Alloc(64);
    ASSERT_EQ(QmkHeapShare(p), p);
    // The count holds the references beyond the first. It is 0 after Alloc and 1 after one share,
    // so the first free only lowers it and the second releases the block.
    EXPECT_EQ(QmkHeapGetReferenceCount(p), 1u);
    heap.Free(p);
    EXPECT_EQ(QmkHeapGetBlockType(p), QMK_HEAP_BLOCK_USE);
    heap.Free(p);
    QmkHeapStatus status;
    ASSERT_TRUE(heap.GetStatus(&status));
    EXPECT_EQ(status.use_count, 0u);  // released (and merged into its free neighbour)

    void* q = heap.Alloc(64);
    // Writes the largest 32-bit count straight into the block header, which ends where the payload
    // begins. One more share would wrap it to 0, so the share has to be refused.
    reinterpret_cast<_pxHeapBlock*>(static_cast<uint8_t*>(q) - sizeof(_pxHeapBlock))->ref_count = 0xFFFFFFFFu;
    QmkStderr err;
    EXPECT_EQ(QmkHeapShare(q), nullptr);
    EXPECT_EQ(err.Text(), "INFO: Too many references. @ 0");
}

TEST(QmkHeap, QueriesOnAPointerThatIsNoBlockAreLoggedAndAnswerZero)
{
    // Zeros on both sides: the queries read the would-be block header before p.
    std::vector<uint64_t> junk(64, 0);
    void* p = &junk[32];
    QmkStderr err;
    EXPECT_EQ(QmkHeapShare(p), nullptr);
    EXPECT_EQ(QmkHeapGetBlockSize(p), 0u);
    EXPECT_EQ(QmkHeapGetAllocAddress(p), 0u);
    EXPECT_EQ(QmkHeapGetReferenceCount(p), 0u);
    EXPECT_EQ(QmkHeapGetBlockId(p), 0u);
    EXPECT_EQ(QmkHeapFindNextBlock(p), nullptr);
    EXPECT_EQ(QmkHeapGetBlockType(p), QMK_HEAP_BLOCK_ILLEGAL);
    std::string expected;
    // Seven calls leave six messages. QmkHeapGetBlockType has a regular value for something that
    // is no block.
    for (int i = 0; i < 6; ++i) expected += "Illegal heap block @ 0";
    EXPECT_EQ(err.Text(), expected);
}

TEST(QmkHeap, FillPatternOnAllocAndOnlyOnTheFreeThatReleases)
{
    Area area;
    FillingHeap plain(area.p, kAreaSize, QMK_HEAP_FILL_ALLOC | QMK_HEAP_FILL_FREE, 0xA5, 0);
    auto* p = static_cast<uint8_t*>(plain.Alloc(40));
    ASSERT_NE(p, nullptr);
    // The fill covers the whole block, which can be larger than the 40 bytes asked for.
    const size_t n = QmkHeapGetBlockSize(p);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0xA5) << i;
    std::memset(p, 0x11, n);
    QmkHeapShare(p);
    plain.Free(p);  // still shared: untouched
    // Filling on this free would destroy the data of the remaining reference.
    EXPECT_EQ(p[0], 0x11);
    plain.Free(p);
    // The memory can still be read after the release because the area belongs to the test.
    EXPECT_EQ(p[n - 1], 0xA5);
}

TEST(QmkHeap, FillWithAMaskKeepsTheUnmaskedPatternBits)
{
    Area area;
    std::srand(7);
    FillingHeap masked(area.p, kAreaSize, QMK_HEAP_FILL_ALLOC, 0xF0, 0x0F);
    auto* p = static_cast<uint8_t*>(masked.Alloc(256));
    ASSERT_NE(p, nullptr);
    bool varied = false;
    for (size_t i = 0; i < 256; ++i) {
        // Bits in the mask 0x0F may vary and the others come from the pattern 0xF0, so each byte
        // lies between 0xF0 and 0xFF.
        ASSERT_EQ(p[i] & 0xF0, 0xF0) << i;
        varied |= p[i] != p[0];
    }
    EXPECT_TRUE(varied);
}

TEST(QmkHeap, CInterfaceWithoutARuntimeCountsAllocationsAndDoesNothing)
{
    ASSERT_EQ(_qmkHeapGetGlobal(), nullptr);
    // The counter outlives a single heap, so tests compare it with its value at the start and not
    // with 0. The failed allocation below raises it too, and a free without a heap doesn't lower
    // it again.
    const QmSint32 before = QmkHeapGetAllocNumber();
    EXPECT_EQ(QmkHeapAlloc(16), nullptr);
    EXPECT_EQ(QmkHeapGetAllocNumber(), before + 1);
    QmkStderr err;
    QmkHeapFree(reinterpret_cast<void*>(0x1000));  // not even looked at
    EXPECT_EQ(QmkHeapGetAllocNumber(), before + 1);
    EXPECT_EQ(err.Text(), "");
}

TEST(QmkHeap, AlignIgnoresTheAlignmentAndIsNotCounted)
{
    QmkRuntime runtime;
    const QmSint32 before = QmkHeapGetAllocNumber();
    int off256 = 0;
    for (int i = 0; i < 8; ++i) {
        // The eight blocks stay allocated, so their addresses differ. If 256 were honoured, off256
        // would stay 0.
        void* p = QmkHeapAlign(40 + i, 256);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        off256 += reinterpret_cast<uintptr_t>(p) % 256 != 0;
    }
    EXPECT_GT(off256, 0);  // 256 was not honoured
    EXPECT_EQ(QmkHeapGetAllocNumber(), before);
    void* p = QmkHeapAlloc(16);
    EXPECT_EQ(QmkHeapGetAllocNumber(), before + 1);
    QmkHeapFree(p);
    EXPECT_EQ(QmkHeapGetAllocNumber(), before);
}
