// The small-block pool and the deferred-release set.
#include "zelAllocator.h"
#include "zelAction.h"
#include "zelSequence.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zel;

// Sizes are rounded up to the next multiple of 32, so 33 takes 64 and 257 takes 288, and a request
// for 0 keeps size 0. BlockSize needs just the pointer, not the pool.
TEST(ZelAllocator, RoundsToThirtyTwoByteClasses)
{
    Allocator pool;
    const struct {
        size_t ask, size;
    } rows[] = {{0, 0}, {1, 32}, {32, 32}, {33, 64}, {256, 256}, {257, 288}, {300, 320}};
    for (const auto& row : rows) {
        void* p = pool.allocate(row.ask);
        EXPECT_EQ(Allocator::BlockSize(p), row.size) << row.ask;
        pool.deallocate(p);
    }
}

// The class index is the rounded size divided by 32. A request for 40 rounds to 64, class 2, and
// so gets the block freed from the request for 64.
TEST(ZelAllocator, AFreedBlockIsReusedByItsClass)
{
    Allocator pool;
    void* a = pool.allocate(64);
    pool.deallocate(a);
    EXPECT_EQ(pool.FreeCount(2), 1u);
    void* b = pool.allocate(40);
    EXPECT_EQ(a, b);
    EXPECT_EQ(pool.FreeCount(2), 0u);
    pool.deallocate(b);
}

// 256 is class 8, the last one kept. The request for 300 becomes 320 bytes and must not show up in
// a list when freed.
TEST(ZelAllocator, OnlyBlocksUpTo256BytesStayInThePool)
{
    Allocator pool;
    pool.deallocate(pool.allocate(256));
    pool.deallocate(pool.allocate(300));
    EXPECT_EQ(pool.FreeCount(8), 1u);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(pool.FreeCount(c), 0u) << c;
}

TEST(ZelAllocator, FillsOnlyTheBytesAsked)
{
    Allocator pool;
    u8* p = static_cast<u8*>(pool.allocate(40));
    // Writing 64 bytes is within bounds, as the request for 40 got a block of that size.
    memset(p, 0xAA, 64);
    pool.deallocate(p);
    u8* q = static_cast<u8*>(pool.allocate(40, 0));
    // The check of byte 40 makes sense only if the same block comes back; in another one that byte
    // would be unset.
    ASSERT_EQ(p, q);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(q[i], 0) << i;
    EXPECT_EQ(q[40], 0xAA);
    pool.deallocate(q);
}

TEST(ZelAllocator, ReallocateNeverShrinksAndCopiesTheWholeBlock)
{
    Allocator pool;
    u8* p = static_cast<u8*>(pool.allocate(64));
    for (int i = 0; i < 64; ++i) p[i] = u8(i);
    EXPECT_EQ(pool.reallocate(p, 50), p);
    EXPECT_EQ(pool.reallocate(p, 64), p);   // a block that holds n bytes already stays
    // 100 bytes do not fit into 64, so the contents move to a block of 128 and p must not be used
    // any more.
    u8* q = static_cast<u8*>(pool.reallocate(p, 100));
    ASSERT_NE(q, p);
    EXPECT_EQ(Allocator::BlockSize(q), 128u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(q[i], i);
    EXPECT_EQ(pool.FreeCount(2), 1u);   // the old block went back to its list
    // With a null pointer, reallocate acts as allocate.
    void* fresh = pool.reallocate(nullptr, 10);
    EXPECT_EQ(Allocator::BlockSize(fresh), 32u);
    pool.deallocate(fresh);
    pool.deallocate(q);
    pool.deallocate(nullptr);
}

TEST(ZelAllocator, ClearEmptiesEveryFreeList)
{
    Allocator pool;
    void* blocks[10];
    // The sizes run from 0 to 225, all small enough to be kept. All ten blocks are taken before
    // one is freed, so none is reused and ten are held afterwards.
    for (int i = 0; i < 10; ++i) blocks[i] = pool.allocate(size_t(i) * 25);
    for (void* b : blocks) pool.deallocate(b);
    size_t held = 0;
    for (int c = 0; c < Allocator::kClassCount; ++c) held += pool.FreeCount(c);
    EXPECT_EQ(held, 10u);
    pool.clear();
    for (int c = 0; c < Allocator::kClassCount; ++c) EXPECT_EQ(pool.FreeCount(c), 0u) << c;
}

namespace {

int s_deleted;
struct Counted {
    ~Counted() { ++s_deleted; }
};

}  // namespace

TEST(ZelGarbage, ASetHoldsEachRecordOnceAndFreesItOnce)
{
    s_deleted = 0;
    Counted* a = new Counted;
    Counted* b = new Counted;
    garbageSet set;
    garbage_Insert(set, garbage_Get(a));
    garbage_Insert(set, garbage_Get(a));
    garbage_Insert(set, garbage_Get(b));
    garbage_Insert(set, garbage_Get<Counted>(nullptr));
    // a counts once although it was inserted twice; the null record is an entry too, but deletes
    // nothing.
    EXPECT_EQ(set.size(), 3u);
    garbage_Free(set);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(s_deleted, 2);
}

TEST(ZelGarbage, SharedLayersOfATimelineAreFreedOnce)
{
    // Three frames sharing one layer and its clip actions, a fourth replacing
    // it twice within one frame: every record goes exactly once (the
    // sanitizers of the fuzz build would see a double free or a leak).
    Sequence* seq = seq_Create(nullptr);
    // The later frames copy the list of layer pointers, not the layers, so one layer is reached
    // from several frames.
    seq->frameList.emplace_back();
    Layer* layer = seq_AddDisplayObject(seq, 3);
    layer->clipAction = new CLIPACTIONS{};
    for (int i = 0; i < 3; ++i) seq->frameList.push_back(Frame{{}, seq->frameList.back().layerList});
    Layer* moved = seq_AddDisplayObject(seq, 3);
    EXPECT_EQ(moved->clipAction, layer->clipAction);
    Layer* again = seq_AddDisplayObject(seq, 3);
    again->clipAction = new CLIPACTIONS{};
    seq_RemoveDisplayObject(seq, 3);
    // moved and again were both replaced or removed within frame 3, so no frame lists them any
    // longer; orphanLayers keeps them for seq_FreeRoot.
    EXPECT_EQ(seq->orphanLayers.size(), 2u);
    EXPECT_EQ(seq->frameList[2].layerList.size(), 1u);
    EXPECT_TRUE(seq->frameList[3].layerList.empty());
    seq_FreeRoot(seq);
}

TEST(ZelGarbage, TheCharacterTableHas512EmptyEntries)
{
    // The old entries are not valid pointers, so they must be overwritten without being followed.
    std::vector<DefinedObject*> table(3, reinterpret_cast<DefinedObject*>(1));
    misc_AllocStateObjectArray(table);
    EXPECT_EQ(table.size(), 512u);
    for (DefinedObject* entry : table) EXPECT_EQ(entry, nullptr);
}
