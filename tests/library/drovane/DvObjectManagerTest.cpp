// Resource containers under the object manager: registration, late deletion
// by time to live, image copies, empty chunks, the heap compaction and the
// facade without a manager.
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "PxCaptureOutput.h"
#include "PxChunk.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The two addresses that a container's move hook was called with.
struct Move {
    const void* src;
    const void* dst;
};

// Kept outside the containers, because the tests look at these lists after the objects are gone.
// SetUp empties them for each test.
std::vector<std::string> s_deleted;
std::vector<Move> s_pre, s_post;

// Container that leaves a trace: its name goes into s_deleted when it is destroyed, and its move
// hooks log their addresses. The tests read deletion order and heap moves from these lists.
class TestContainer : public DvContainer {
public:
    TestContainer(const char* name, const void* chunk, PxSint32 ttl = 0) : DvContainer(chunk), name_(name)
    {
        // A failed base constructor leaves the container in error, so it must not be marked ready.
        if (CheckError()) return;
        SetTTL(ttl);
        SetReady();
    }
    ~TestContainer() override { s_deleted.push_back(name_); }
    // Before the move the source is still writable, after it the destination is; the const
    // qualifiers of the two hooks are swapped to match.
    void PreMoveChunk(void* src, const void* dst) override { s_pre.push_back({src, dst}); }
    void PostMoveChunk(const void* src, void* dst) override { s_post.push_back({src, dst}); }

private:
    std::string name_;
};

// A container given the size of the caller's bytes, as the file readers give it.
class DvContainerSized : public DvContainer {
public:
    // Passing the size along lets the base class work with the full extent of the caller's bytes
    // instead of a single chunk header.
    DvContainerSized(const void* chunk, size_t size) : DvContainer(chunk, size)
    {
        if (!CheckError()) SetReady();
    }
    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}
};

// A chunk image of `data` bytes after a 16-byte header, bytes counting up.
std::vector<PxUint8> Chunk(PxUint32 data, PxUint16 systemflag = 0)
{
    // The size field counts the data only, so the whole image is 16 bytes longer than what the
    // header states. The counting bytes wrap round after 255 in the larger images.
    std::vector<PxUint8> b(16 + data);
    auto* c = reinterpret_cast<PxChunk*>(b.data());
    c->SetTag(PX_TAG('T', 'E', 'S', 'T'));
    c->size = data;
    c->headsize = 16;
    c->systemflag = systemflag;
    for (PxUint32 i = 0; i < data; ++i) b[16 + i] = PxUint8(i + 1);
    return b;
}

// Opens the library but starts no manager, since several tests are about its absence. The others
// call _dvObjectManagerInit(nullptr) or StartWithHeap() themselves.
class DvObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _pxErrorSystemInit();
        _dvInitNotify();
        s_deleted.clear();
        s_pre.clear();
        s_post.clear();
        ASSERT_TRUE(_dvObjectManagerOpenLibrary());
    }
    void TearDown() override
    {
        // A test may have finished the manager already. If one is still running it has to go
        // first, because the library refuses to close while it exists.
        if (_dvObjectManagerGetCurrent()) _dvObjectManagerFinish();
        _dvObjectManagerCloseLibrary();
        // Released only after the manager that was using it has finished. Deleting the null
        // pointer is harmless for tests that had no heap of their own.
        delete heap_;
        _dvInitNotify();
    }
    void StartWithHeap(PxUint32 size)
    {
        // The heap works inside this vector, which must not be resized while the heap exists.
        area_.assign(size, 0);
        heap_ = new PxHeap(area_.data(), size, 64);
        ASSERT_TRUE(_dvObjectManagerInit(heap_));
    }
    DvObjectManager& Mgr() { return *_dvObjectManagerGetCurrent(); }

    std::vector<PxUint8> area_;
    PxHeap* heap_ = nullptr;
};

}  // namespace

TEST_F(DvObjectManagerTest, ContainersAreDeletedByTheServerPassWhenTheirTimeRunsOut)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    auto* t0 = new TestContainer("ttl0", nullptr, 0);
    auto* t1 = new TestContainer("ttl1", nullptr, 1);
    auto* neg = new TestContainer("ttl-3", nullptr, -3);
    // Counting this value down by one would overflow, so it must be recognised as expired without
    // the subtraction.
    auto* lowest = new TestContainer("ttl-min", nullptr, INT32_MIN);   // negative as well, with nothing below it
    auto* kept = new TestContainer("kept", nullptr, 0);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), 5);
    EXPECT_EQ(t0->_getManageStatus(), DvContainer::_STAT_MANAGE);
    t0->Destroy();
    t1->Destroy();
    neg->Destroy();
    lowest->Destroy();
    EXPECT_EQ(t0->_getManageStatus(), DvContainer::_STAT_KILL);
    // The container count covers live ones only. The four destroyed ones are counted separately,
    // and GetManageCount() adds both up to 5.
    EXPECT_EQ(DvObjectManagerGetContainerCount(), 1);
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 4);
    EXPECT_EQ(Mgr().GetManageCount(), 5u);
    EXPECT_TRUE(_dvObjectManagerServer());   // the end of the frame of the Destroy calls
    // Deletion runs from the latest Destroy() to the earliest. A time of 0 or below ends in the
    // first pass; ttl1 survives it and goes in the second.
    EXPECT_EQ(s_deleted, (std::vector<std::string>{"ttl-min", "ttl-3", "ttl0"}));
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 1);
    EXPECT_TRUE(_dvObjectManagerServer());
    EXPECT_EQ(s_deleted.back(), "ttl1");
    EXPECT_EQ(Mgr().GetManageCount(), 1u);
    kept->Destroy();
    kept->Destroy();   // already on the delete list: nothing changes
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 1);
    _dvObjectManagerServer();
    EXPECT_EQ(s_deleted.size(), 5u);
    EXPECT_EQ(Mgr().GetManageCount(), 0u);
}

TEST_F(DvObjectManagerTest, FinishingTheManagerDeletesEveryDestroyedContainerWhateverItsTime)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    (new TestContainer("a", nullptr, 1000))->Destroy();
    (new TestContainer("b", nullptr, 2))->Destroy();
    // No server pass has run, and the times of 1000 and 2 are far from used up; finishing deletes
    // both all the same.
    EXPECT_TRUE(_dvObjectManagerFinish());
    EXPECT_EQ(s_deleted.size(), 2u);
    EXPECT_EQ(_dvObjectManagerGetCurrent(), nullptr);
    EXPECT_TRUE(_dvObjectManagerCloseLibrary());
}

TEST_F(DvObjectManagerTest, OpeningTheLibraryAgainKeepsTheLiveManager)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    DvObjectManager* const live = _dvObjectManagerGetCurrent();
    // Opening again succeeds but must not reset the current manager pointer, or the running
    // manager would be lost.
    EXPECT_TRUE(_dvObjectManagerOpenLibrary());
    EXPECT_EQ(_dvObjectManagerGetCurrent(), live);
    EXPECT_TRUE(_dvObjectManagerFinish());
}

TEST_F(DvObjectManagerTest, LibraryErrorsAreReported)
{
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    // Four calls are refused here but three lines are printed: of the server pass and the finish
    // without a manager, only one reports.
    EXPECT_FALSE(_dvObjectManagerServer());
    EXPECT_FALSE(_dvObjectManagerFinish());
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    EXPECT_FALSE(_dvObjectManagerInit(nullptr));
    // Closing is refused as long as the manager exists; TearDown finishes it first.
    EXPECT_FALSE(_dvObjectManagerCloseLibrary());
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane error : No object manager.\n"
                          "Drovane error : Object manager exists.\n"
                          "Drovane error : Object manager is remaining.\n");
#endif
}

TEST_F(DvObjectManagerTest, AManagedContainerLeftAtFinishIsReportedAndNotDeleted)
{
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    auto* left = new TestContainer("left", nullptr);
    PxCaptureOutput out;
    // Finishing deletes what is on the delete list. A container that nobody destroyed is only
    // reported, so its owner still holds a valid pointer.
    _dvObjectManagerFinish();
    EXPECT_TRUE(s_deleted.empty());
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane error : Object manager found some remaining container on memory.\n");
#endif
    delete left;   // without a manager: reported, nothing freed
    EXPECT_EQ(s_deleted.size(), 1u);
}

TEST_F(DvObjectManagerTest, WithoutAManagerAContainerIsInErrorAndDestroyDoesNothing)
{
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    const std::vector<PxUint8> image = Chunk(8);
    // An image is supplied on purpose: with no manager not even the copy is made, and GetChunk()
    // stays null.
    auto* c = new TestContainer("orphan", image.data());
    EXPECT_TRUE(c->CheckError());
    EXPECT_FALSE(c->CheckReady());
    EXPECT_EQ(c->GetChunk(), nullptr);
    EXPECT_EQ(c->_getManageStatus(), DvContainer::_STAT_FREE);
    c->Destroy();
    EXPECT_TRUE(s_deleted.empty());
    // Destroy() had no delete list to put the container on, so the test has to free it itself.
    delete c;
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane error : No object manager.\nDrovane error : No object manager.\n");
#endif
}

#if PX_DEBUG
TEST_F(DvObjectManagerTest, AContainerWithoutAManagerStopsTheDebugConfiguration)
{
    // The trap level is still ERROR from SetUp, so constructing the container ends the child
    // process that the macro runs it in.
    EXPECT_EXIT(TestContainer("orphan", nullptr), testing::KilledBySignal(SIGTRAP), "Drovane error : No object manager.");
}
#endif

TEST_F(DvObjectManagerTest, AChunkImageIsCopiedAsHeaderPlusData)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    std::vector<PxUint8> image = Chunk(20, 0x0003);
    // The copy length comes from the header, 16 + 20 = 36 bytes, so the 8 bytes appended here must
    // not turn up in the block.
    image.resize(image.size() + 8, 0xAB);   // bytes past the chunk are not copied
    auto* c = new TestContainer("copy", image.data());
    ASSERT_TRUE(c->CheckReady());
    ASSERT_NE(c->GetChunk(), nullptr);
    EXPECT_NE(c->GetChunk(), image.data());
    EXPECT_EQ(std::memcmp(c->GetChunk(), image.data(), 36), 0);
    EXPECT_EQ(PxHeapGetBlockSize(c->GetChunk()), 36u);
    // Read from the chunk's systemflag, which was set to 3 when the image was built.
    EXPECT_EQ(c->GetTargetPlatform(), 3u);
    EXPECT_EQ(c->GetVersion(), 0u);
    EXPECT_EQ(c->GetType(), DV_CONTAINER_TYPE_NONE);
    c->Destroy();
}

// A graphics-library file is copied up to and including its end chunk,
// whatever follows it in the caller's bytes.
TEST_F(DvObjectManagerTest, AGraphicsFileImageIsCopiedToItsEndChunk)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    const std::vector<Uint8> file = qnMakeSampleBinFile({"QHMO"});
    std::vector<PxUint8> image(file.begin(), file.end());
    image.resize(image.size() + 32, 0xAB);
    // Uses the container that passes the byte count. The copy must still come out at the length of
    // the file, without the 32 bytes added after it.
    auto* c = new DvContainerSized(image.data(), image.size());
    ASSERT_TRUE(c->CheckReady());
    EXPECT_EQ(PxHeapGetBlockSize(c->GetChunk()), file.size());
    EXPECT_EQ(std::memcmp(c->GetChunk(), file.data(), file.size()), 0);
    c->Destroy();
}

TEST_F(DvObjectManagerTest, AllocateChunkGivesAnEmptyChunkOnce)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    auto* c = new TestContainer("empty", nullptr);
    // One byte is asked for and the data part is rounded up to 16, so with the 16-byte header the
    // block takes 32 bytes.
    ASSERT_TRUE(c->AllocateChunk(1));
    const auto* chunk = static_cast<const PxChunk*>(c->GetChunk());
    EXPECT_EQ(PxCnkGetTag(chunk), PX_TAG('E', 'M', 'P', 'T'));
    EXPECT_EQ(chunk->size, 16u);
    EXPECT_EQ(chunk->headsize, 16u);
    EXPECT_EQ(chunk->systemflag, 0u);
    EXPECT_EQ(chunk->userflag, 0u);
    EXPECT_EQ(PxHeapGetBlockSize(c->GetChunk()), 32u);
    // A container holds one chunk. The second request fails and leaves the first chunk in place.
    EXPECT_FALSE(c->AllocateChunk(64));
    EXPECT_EQ(c->GetChunk(), chunk);
    c->Destroy();
}

TEST_F(DvObjectManagerTest, AFullObjectHeapRefusesTheCopy)
{
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    StartWithHeap(4096);
    // 8016 bytes with the header, about twice what the whole heap of 4096 has to offer.
    const std::vector<PxUint8> big = Chunk(8000);
    PxCaptureOutput out;
    auto* c = new TestContainer("big", big.data());
    EXPECT_TRUE(c->CheckError());
    EXPECT_EQ(c->_getManageStatus(), DvContainer::_STAT_MANAGE);   // stays registered
    EXPECT_EQ(c->GetChunk(), nullptr);
#if PX_DEBUG
    EXPECT_NE(out.Text().find("Drovane error : Container allocation failed.\n"), std::string::npos);
#endif
    // Still needed after the failure, since the container stayed registered and would otherwise be
    // left over when the manager finishes.
    c->Destroy();
}

TEST_F(DvObjectManagerTest, WithoutAnObjectHeapTheGlobalHeapServesAndNothingIsCompacted)
{
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    PxHeapStatus stat;
    // Filled with 0xFF so that the zeros checked below must have been written by the call.
    std::memset(&stat, 0xFF, sizeof stat);
    EXPECT_TRUE(DvObjectManagerGetHeapStatus(&stat));
    EXPECT_EQ(stat.total, 0u);
    EXPECT_EQ(stat.free_max, 0u);
    EXPECT_EQ(DvObjectManagerGetHeap(), nullptr);
    void* buffer = DvObjectManagerAllocBuffer(100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(PxHeapGetBlockSize(buffer), 100u);
    DvObjectManagerFreeBuffer(buffer);
    PxCaptureOutput out;
    DvObjectManagerCollectGarbage();
    // The call only leaves a request; the next server pass carries it out and clears it.
    EXPECT_TRUE(Mgr().GetCollectGarbageRequest());
    _dvObjectManagerServer();
    EXPECT_FALSE(Mgr().GetCollectGarbageRequest());
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "---- Object Manager trys to collect garbages on Object buffer. ----\n"
                          "---- Finished. (no effects) ----\n");
#else
    EXPECT_EQ(out.Text(), "");
#endif
}

TEST_F(DvObjectManagerTest, CompactionMovesPlainImagesAndLeavesImagesThatPointIntoThemselves)
{
    // The heap hands out blocks from the top of its area down and compacts
    // toward the top. Low to high: a, hole, r, hole, buffer, hole, top.
    StartWithHeap(16384);
    const std::vector<PxUint8> plain = Chunk(200), relocated = Chunk(200, PX_CHUNK_SYSTEMFLAG_RELOCATED);
    // Allocation order fixes the layout: the first block lands highest, so the containers are
    // created from the top end down.
    auto* top = new TestContainer("top", plain.data());
    auto* hole0 = new TestContainer("hole0", plain.data());
    void* buffer = DvObjectManagerAllocBuffer(200);
    auto* hole1 = new TestContainer("hole1", plain.data());
    auto* r = new TestContainer("relocated", relocated.data());
    auto* hole2 = new TestContainer("hole2", plain.data());
    auto* a = new TestContainer("plain", plain.data());
    // Checks the assumed layout before relying on it; with another order the moves expected below
    // would mean nothing.
    ASSERT_LT(a->GetChunk(), r->GetChunk());
    ASSERT_LT(r->GetChunk(), buffer);
    hole0->Destroy();
    hole1->Destroy();
    hole2->Destroy();
    // Destroy() alone leaves the blocks allocated. The holes open up only in this pass, which
    // therefore has to come before the compaction.
    _dvObjectManagerServer();
    ASSERT_EQ(s_deleted.size(), 3u);
    void* const aWas = a->GetChunk();
    void* const rWas = r->GetChunk();
    void* const topWas = top->GetChunk();
    PxCaptureOutput out;
    DvObjectManagerCollectGarbage();
    _dvObjectManagerServer();
    // The block slides up into the hole directly above it, and the container's chunk pointer
    // follows.
    EXPECT_GT(a->GetChunk(), aWas);
    EXPECT_EQ(std::memcmp(a->GetChunk(), plain.data(), plain.size()), 0);
    // One call of each hook for the single move, both with the old and the new address.
    ASSERT_EQ(s_pre.size(), 1u);
    ASSERT_EQ(s_post.size(), 1u);
    EXPECT_EQ(s_pre[0].src, aWas);
    EXPECT_EQ(s_pre[0].dst, a->GetChunk());
    EXPECT_EQ(s_post[0].src, aWas);
    EXPECT_EQ(s_post[0].dst, a->GetChunk());
    // Its contents hold addresses inside the block itself, which would still point at the old
    // place after a plain copy. The hole above it stays open for that reason.
    EXPECT_EQ(r->GetChunk(), rWas);
    // Nothing lies above this block, so it has nowhere to go.
    EXPECT_EQ(top->GetChunk(), topWas);
    EXPECT_EQ(PxHeapGetBlockType(buffer), PX_HEAP_BLOCK_USE);
#if PX_DEBUG
    // The facade buffer belongs to no container: it stays, with a warning
    // that names its address at full width.
    char address[32];
    std::snprintf(address, sizeof address, "0x%016lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)));
    EXPECT_NE(out.Text().find("**** Object Manager Garbage Collection System Warning ****\n"
                              "System found an non-container block on Object buffer.\n"
                              "Block address is " + std::string(address) + ", which was allocated at 0x00000000.\n"),
              std::string::npos)
        << out.Text();
    EXPECT_NE(out.Text().find("---- Finished. (move 1 blocks) ----\n"), std::string::npos) << out.Text();
#endif
    // No container owns the buffer, so nothing else would give it back before the heap is deleted.
    DvObjectManagerFreeBuffer(buffer);
    top->Destroy();
    a->Destroy();
    r->Destroy();
}

TEST_F(DvObjectManagerTest, AMoveOfABlockOfNoContainerIsAnUnexpectedError)
{
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    // The address of a local variable stands for a block that no container owns.
    int stranger = 0;
    // Without a manager no block is moved.
    EXPECT_EQ(_dvObjectManagerCollectGarbagePreCB(&stranger, nullptr, nullptr), 9u);
    ASSERT_TRUE(_dvObjectManagerInit(nullptr));
    PxCaptureOutput out;
    // The callback finds no container for the address and reports a fatal error. It returns only
    // because the trap level was raised above.
    _dvObjectManagerCollectGarbagePostCB(&stranger, nullptr, nullptr);
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane fatal error : Unexpected system error.\n");
#endif
}

#if PX_DEBUG
TEST_F(DvObjectManagerTest, TheFacadeWithoutAManagerStopsTheDebugConfiguration)
{
    // The macro looks at stderr only. In the child process dup2(2, 1) sends stdout there as well,
    // so the assert text is seen wherever it is printed.
    EXPECT_EXIT((dup2(2, 1), DvObjectManagerGetContainerCount()), testing::KilledBySignal(SIGTRAP),
                "ASSERT! \"_dv_object_manager != 0\" on file dv_objmanager, [0-9]+ line.");
}
#else
TEST_F(DvObjectManagerTest, TheFacadeWithoutAManagerAnswersNeutral)
{
    PxHeapStatus stat{};
    // A marker value: the failed status call must return false and leave the caller's structure
    // untouched.
    stat.total = 7;
    EXPECT_EQ(DvObjectManagerGetContainerCount(), 0);
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 0);
    EXPECT_FALSE(DvObjectManagerGetHeapStatus(&stat));
    EXPECT_EQ(stat.total, 7u);
    EXPECT_EQ(DvObjectManagerAllocBuffer(16), nullptr);
    DvObjectManagerCollectGarbage();
}
#endif
