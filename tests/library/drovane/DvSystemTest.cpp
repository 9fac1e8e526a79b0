// The render system without a window: buffer sizes and carving, the areas'
// services, the end of frame, the handler chain, the context and the debug
// print settings.
#include "DrovaneApplication.h"
#include "DvDPrint.h"
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "DvSystem.h"
#include "PxCaptureOutput.h"
#include "PxSystem.h"
#include "ZtPrint.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The game's configuration for a 640 x 480 window.
DvSystemConfigure GameConfig()
{
    // Value-initialised: the sizes not named below (system heap, object, texture, store) stay 0,
    // and the log checked later shows those areas as empty.
    DvSystemConfigure c{};
    c.frame_per_second = 59.94f;
    c.frame_change_count = 1;
    c.screen_width = c.virtual_width = 640;
    c.screen_height = c.virtual_height = 480;
    c.window_mode = 1;
    c.shader_useruniform_num = 23;
    c.texture_manage_num = 4096;
    c.entry_buffer_size = 0x1000000;
    c.vtx_pool_size = 0x180000;
    // Counted in characters, not bytes: the print area logged for these 3584 is 344064 bytes, 96
    // for each.
    c.print_buffer_size = 3584;
    c.print_line_buffer_size = 512;
    return c;
}

// Owns the memory the render system is carved from. A test calls Start with its configuration
// before it uses the system; TearDown finishes the system while started_ is set, so a test that
// finishes it by itself has to clear the flag.
class DvSystemTest : public ::testing::Test {
protected:
    void SetUp() override { _pxErrorSystemInit(); }
    void TearDown() override
    {
        if (started_) DvSystemFinish();
    }
    // Starts over a buffer deliberately off a 64-byte boundary.
    void Start(const DvSystemConfigure& cfg)
    {
        cfg_ = cfg;
        // The carving starts at the first 64-byte boundary after the offset of 7. That costs at
        // most 7 + 63 bytes, so the areas fit wherever the vector's storage happens to lie.
        buffer_.assign(DvSystemCalcBufferSize(&cfg_) + 64 + 7, 0);
        // Local to Start, so the capture has ended before a test opens one of its own.
        PxCaptureOutput out;
        ASSERT_TRUE(DvSystemInit(nullptr, 0, nullptr, &cfg_, buffer_.data() + 7, nullptr, 0));
        log_ = out.Text();
        // A failed ASSERT_TRUE returns before this line, and TearDown then leaves the system
        // alone.
        started_ = true;
    }
    // A small configuration: system heap and object area present.
    static DvSystemConfigure Small()
    {
        DvSystemConfigure c;
        DvSystemConfigureDefaults(&c, 320, 240);
        c.object_buffer_size = 64 << 10;
        // Neither this nor the store's 100 is a multiple of 64; in the buffer they take 1024 and
        // 128 bytes.
        c.texture_buffer_size = 1000;
        c.system_heap_size = 64 << 10;
        c.store_buffer_size = 100;
        // Small enough to use up in a few calls: 64 granules of 64 bytes here, and 16 in the
        // vertex pool.
        c.entry_buffer_size = 4096;
        c.vtx_pool_size = 1024;
        c.print_buffer_size = 16;
        c.print_line_buffer_size = 64;
        return c;
    }

    DvSystemConfigure cfg_{};
    // Has to outlive the render system. TearDown runs before the fixture's members are destroyed,
    // which keeps that order.
    std::vector<PxUint8> buffer_;
    std::string log_;
    bool started_ = false;
};

}  // namespace

TEST(DvSystemConfigure, BufferSizesOfTheDefaultsAndOfTheGame)
{
    DvSystemConfigure d;
    DvSystemConfigureDefaults(&d, 800, 600);
    EXPECT_EQ(d.screen_width, 800u);
    // The arguments set the screen size alone; the virtual width stays at 640 although 800 was
    // asked for.
    EXPECT_EQ(d.virtual_width, 640u);
    EXPECT_EQ(DvSystemCalcBufferSize(&d), 22135680u);
    const DvSystemConfigure g = GameConfig();
    // The areas add up to 16777216 + 344064 + 512 + 1572864 = 18694656 bytes. The other 640 are
    // ten blocks of 64: the spacer and the guards, which are there even beside empty areas.
    EXPECT_EQ(DvSystemCalcBufferSize(&g), 18695296u);
    DvSystemConfigure odd = g;
    odd.print_line_buffer_size = 1;   // every area is rounded to 64
    odd.system_heap_size = -5;        // and a negative one counts as none
    // The line buffer's share falls from 512 to 64 bytes, which gives 18694848; the heap of -5
    // takes nothing off the total.
    EXPECT_EQ(DvSystemCalcBufferSize(&odd), 18695296u - 512 + 64);
}

// Works out the layout by hand from the same unaligned start and compares it with the areas the
// system hands out. A change to the order of the areas, to the guard size or to the rounding shows
// up here as a shifted address.
TEST_F(DvSystemTest, TheGameConfigurationIsCarvedAndLogged)
{
    Start(GameConfig());
    EXPECT_NE(log_.find("DvSystemInit: 18695296 bytes: stack 0, system heap 0, object 0, texture 0, entry 16777216, "
                        "store 0, print 344064, print line 512, vertex pool 1572864\n"),
              std::string::npos)
        << log_;
    // From the first 64-byte boundary: spacer, guard 0, (empty areas and their
    // guards), guard 3, guard 4, entry work, ...
    auto* p = reinterpret_cast<PxUint8*>((reinterpret_cast<uintptr_t>(buffer_.data() + 7) + 63) & ~uintptr_t(63));
    const DvSystemArea entry = _dvSystemGetArea(DV_SYSTEM_AREA_ENTRY);
    EXPECT_EQ(static_cast<PxUint8*>(entry.work), p + 64 * 6);
    EXPECT_EQ(entry.size, 0x1000000);
    const DvSystemArea print = _dvSystemGetArea(DV_SYSTEM_AREA_PRINT);
    // The entry work ends at p + 64 * 6 + 0x1000000. Guard 5, the empty store area and guard 6
    // follow, so the print area begins two blocks later.
    EXPECT_EQ(static_cast<PxUint8*>(print.work), p + 64 * 8 + 0x1000000);
    EXPECT_EQ(print.size, 344064);
    const DvSystemArea pool = _dvSystemGetArea(DV_SYSTEM_AREA_VTX_POOL);
    // The pool comes last with no guard behind it: its end is exactly the end of the computed
    // buffer size.
    EXPECT_EQ(static_cast<PxUint8*>(pool.work) + pool.size, p + 18695296);
    // Guards hold "DRVN" sixteen times.
    for (PxUint8* guard : {p + 64, p + 64 * 7 + 0x1000000}) {
        // The two guards looked at are guard 0, right after the spacer, and guard 6, right in
        // front of the print area.
        for (int i = 0; i < 64; i += 4) EXPECT_EQ(std::memcmp(guard + i, "DRVN", 4), 0);
    }
    // No system heap and no object heap: the global heap serves both.
    EXPECT_EQ(DvSystemHeapGet(), nullptr);
    PxHeapStatus stat;
    EXPECT_FALSE(DvSystemHeapGetStatus(&stat));
    void* block = DvSystemHeapAlloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(PxHeapGetBlockSize(block), 100u);
    DvSystemHeapFree(block);
    ASSERT_NE(_dvObjectManagerGetCurrent(), nullptr);
    EXPECT_EQ(DvObjectManagerGetHeap(), nullptr);
    // The print buffers went to the math layer's printer, which is on.
    EXPECT_EQ(_ZtPrintGetState().vertexBuffer, print.work);
    EXPECT_EQ(_ZtPrintGetState().lineBuffer, _dvSystemGetArea(DV_SYSTEM_AREA_PRINT_LINE).work);
    EXPECT_EQ(_ZtPrintGetState().lineSize, 512);
    EXPECT_TRUE(DvDPrintGetEnable());
}

TEST_F(DvSystemTest, ContextBackColourAndStatus)
{
    DvSystemConfigure c = Small();
    // Over the limit: the context takes 256 of these 300.
    c.shader_useruniform_num = 300;
    c.screen_offset_x = 5;
    c.window_mode = 1;
    Start(c);
    DvSystemContext* ctx = _dvSystemGetContext();
    EXPECT_EQ(ctx->shader_useruniform_num, 256u);
    EXPECT_EQ(DvSystemGetShaderUserUniformNum(), 256u);
    EXPECT_EQ(DvSystemGetDisplayWidth(), 320.0f);
    EXPECT_EQ(ctx->screen_offset_x, 5.0f);
    EXPECT_EQ(DvSystemGetFramePerSecond(), 59.94f);
    EXPECT_FALSE(ctx->enable_fog);
    EXPECT_TRUE(DvSystemChangeScreen(1));
    // The answer is the mode after the switch: false here, and the context holds the same.
    EXPECT_FALSE(DvSystemSwitchScreen());
    EXPECT_FALSE(ctx->window_mode);
    const DvColorReal start = DvSystemGetBackColor();
    EXPECT_EQ((std::vector<float>{start.r, start.g, start.b, start.a}), (std::vector<float>{0.1f, 0.1f, 0.3f, 1.0f}));
    DvSystemSetBackColor(DvColorReal(0.2f, 0.4f, 0.6f, 0.5f));
    // DvSystemSetBackColor ignores the alpha it is given and leaves 1; the RGBA form below takes
    // the 0.5.
    EXPECT_EQ(DvSystemGetBackColor().a, 1.0f);
    EXPECT_EQ(DvSystemGetBackColor().g, 0.4f);
    DvSystemSetBackColorRGBA(DvColorReal(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(DvSystemGetBackColor().a, 0.5f);
    // The published status is never written.
    const DvSystemStatus* st = DvSystemGetStatus();
    EXPECT_EQ(st->num_entry_work, 0u);
    EXPECT_EQ(st->cpu_time, 0u);
    EXPECT_EQ(DvSystemGetRenderStatus(), DV_SYSTEM_RENDER_STATUS_OUT);
    // No swap control without a display: the count is kept.
    DvSystemSetVSyncWaitCount(2);
    EXPECT_EQ(DvSystemGetVSyncWaitCount(), 2);
    DvSystemSetVSyncWaitCount(1);
}

TEST_F(DvSystemTest, TheSystemHeapServesWhenConfigured)
{
    Start(Small());
    ASSERT_NE(DvSystemHeapGet(), nullptr);
    void* block = DvSystemHeapAlloc(256);
    ASSERT_NE(block, nullptr);
    const DvSystemArea area = _dvSystemGetArea(DV_SYSTEM_AREA_SYSTEM_HEAP);
    // An address inside the carved area tells the system heap's block from one of the global heap,
    // which serves when no system heap is configured.
    EXPECT_GE(static_cast<PxUint8*>(block), static_cast<PxUint8*>(area.work));
    EXPECT_LT(static_cast<PxUint8*>(block), static_cast<PxUint8*>(area.work) + area.size);
    PxHeapStatus stat{};
    EXPECT_TRUE(DvSystemHeapGetStatus(&stat));
    EXPECT_GE(stat.use, 256u);
    DvSystemHeapFree(block);
    // At the default level an error report stops the debug configuration. With the level raised
    // the failing allocation just prints, and its null answer can be checked.
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    // A configured system heap does not fall back on the global one: 1048576 bytes asked of its
    // 65536 give null.
    EXPECT_EQ(DvSystemHeapAlloc(1 << 20), nullptr);
#if PX_DEBUG
    EXPECT_NE(out.Text().find("Drovane error : Graphics System Heap allocation failed.\n"), std::string::npos);
#endif
    // TearDown does not restore the level, so each test that raises it puts it back.
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
    EXPECT_NE(DvObjectManagerGetHeap(), nullptr);   // the object area has its heap
}

TEST_F(DvSystemTest, EntryWorkComesIn64ByteGranulesUntilTheEndOfTheFrame)
{
    Start(Small());
    EXPECT_EQ(DvSystemGetEntryTotalSize(), 4096);
    auto* first = static_cast<PxUint8*>(DvSystemGetEntryWork(1));
    auto* second = static_cast<PxUint8*>(DvSystemGetEntryWork(64));
    // The first request was for 1 byte and still took a whole granule.
    EXPECT_EQ(second - first, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
    EXPECT_EQ(DvSystemGetEntryFreeSize(), 4096 - 128);
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    // 3969 bytes round to 4032, 64 more than is left.
    EXPECT_EQ(DvSystemGetEntryWork(4096 - 128 - 63 + 64), nullptr);
    // The refused request took nothing, so all of the remaining 3968 bytes can still be had in one
    // piece.
    EXPECT_NE(DvSystemGetEntryWork(4096 - 128), nullptr);
    EXPECT_EQ(DvSystemGetEntryFreeSize(), 0);
    // Holds with a request refused and the area full; the end of the frame resets it, as the last
    // check of this test shows.
    EXPECT_TRUE(_dvSystemCheckEntryOverrun());
#if PX_DEBUG
    EXPECT_NE(out.Text().find("Drovane error : Entry work allocation failed.\n"), std::string::npos);
    EXPECT_NE(out.Text().find("Drovane warning : System buffer overruns.\n"), std::string::npos);
#endif
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
    EXPECT_TRUE(DvSystemEndFrame());
    EXPECT_EQ(DvSystemGetEntryFreeSize(), 4096);
    // The end of the frame rewinds the work to its start, so the new block has the address of the
    // old one. A pointer kept from an earlier frame would then point into somebody else's data.
    EXPECT_EQ(DvSystemGetEntryWork(1), first);
    EXPECT_FALSE(_dvSystemCheckEntryOverrun());
}

TEST_F(DvSystemTest, VertexPoolBlocksAdvanceByTheirWrittenLengthRounded)
{
    Start(Small());
    EXPECT_EQ(DvSystemGetVtxPoolTotalSize(), 1024);
    auto* p = static_cast<PxUint8*>(DvSystemVtxPoolBegin(100));
    ASSERT_NE(p, nullptr);
    // The pointer passed to the end call tells how much was written: 70 bytes round up to 128,
    // which leaves 896.
    DvSystemVtxPoolEnd(p + 70);
    EXPECT_EQ(DvSystemGetVtxPoolFreeSize(), 1024 - 128);
    // A size of 0 still opens a block, at the rounded end of the last one (p + 128, not p + 70).
    // Ending it at its own start costs nothing, but it has to be ended all the same.
    auto* q = static_cast<PxUint8*>(DvSystemVtxPoolBegin(0));
    EXPECT_EQ(q, p + 128);
    DvSystemVtxPoolEnd(q);
    EXPECT_EQ(DvSystemGetVtxPoolFreeSize(), 1024 - 128);
    DvSystemEndFrame();
    EXPECT_EQ(DvSystemGetVtxPoolFreeSize(), 1024);
}

#if PX_DEBUG
// Each expected stop happens in a child process, so the parent's pool keeps its state from one
// check to the next: no block open for the first two, one open for the last two.
TEST_F(DvSystemTest, VertexPoolMisuseStopsTheDebugConfiguration)
{
    Start(Small());
    EXPECT_EXIT(DvSystemVtxPoolBegin(2000), testing::KilledBySignal(SIGTRAP),
                "\\*\\*\\*FATAL\\*\\*\\*  DvSystemVtxPoolBegin\\(\\) Buffer Overflow!\nAssertion failed.\n");
    EXPECT_EXIT(DvSystemVtxPoolEnd(nullptr), testing::KilledBySignal(SIGTRAP),
                "DvSystemVtxPoolBegin\\(\\) Not begin\nAssertion failed.\n");
    // Opened in the parent, because a second begin and an end past the pool's 1024 bytes need an
    // open block to reach their own messages.
    auto* p = static_cast<PxUint8*>(DvSystemVtxPoolBegin(10));
    EXPECT_EXIT(DvSystemVtxPoolBegin(10), testing::KilledBySignal(SIGTRAP),
                "DvQnVertexPool::Reset\\(\\) Inside begin block. end first.\n");
    EXPECT_EXIT(DvSystemVtxPoolEnd(p + 2000), testing::KilledBySignal(SIGTRAP),
                "DvSystemVtxPoolEnd\\(\\) Buffer Overflow!\n");
    DvSystemVtxPoolEnd(p + 10);
}
#else
TEST_F(DvSystemTest, VertexPoolMisuseInReleaseOnlyRefusesWhatDoesNotFit)
{
    Start(Small());
    // A refused begin opens no block, so the end call after it has nothing to close and all 1024
    // bytes stay free.
    EXPECT_EQ(DvSystemVtxPoolBegin(2000), nullptr);
    DvSystemVtxPoolEnd(nullptr);   // no block open: nothing
    EXPECT_EQ(DvSystemGetVtxPoolFreeSize(), 1024);
}
#endif

TEST_F(DvSystemTest, TheEndOfFrameDeletesContainersWhoseTimeRanOut)
{
    Start(Small());
    struct Counted : DvContainer {
        explicit Counted(int* n) : DvContainer(nullptr), n_(n) {}
        // The count lives outside the object, since the object itself cannot be asked once it is
        // deleted.
        ~Counted() override { ++*n_; }
        void PreMoveChunk(void*, const void*) override {}
        void PostMoveChunk(const void*, void*) override {}
        int* n_;
    };
    int deleted = 0;
    // There is no delete in this test: after Destroy the container belongs to the render system,
    // whose end of frame deletes it.
    auto* c = new Counted(&deleted);
    c->SetTTL(1);
    // Destroy does not delete at once. With a time to live of 1 the container lasts through the
    // first end of frame and goes at the second, after which c dangles.
    c->Destroy();
    DvSystemEndFrame();
    EXPECT_EQ(deleted, 0);
    DvSystemEndFrame();
    EXPECT_EQ(deleted, 1);
}

TEST_F(DvSystemTest, HandlerChainTakes32SlotsAndRunsNewestFirst)
{
    Start(Small());
    // The handlers capture nothing, so the list they write to is static; the clear drops what an
    // earlier run of this test in the same process left behind.
    static std::vector<int> calls;
    calls.clear();
    const PxUint16 a = DvSystemCallbackAddVBlankHandler([] { calls.push_back(1); });
    const PxUint16 b = DvSystemCallbackAddVBlankHandler([] { calls.push_back(2); });
    const PxUint16 e = DvSystemCallbackAddEORHandler([] { calls.push_back(3); });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Both kinds of handler share one set of slots numbered from 1, so the first EOR handler gets
    // 3. That leaves 0 free to mean failure.
    EXPECT_EQ(e, 3);
    _dvVBlankHandler();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    calls.clear();
    _dvEORHandler();
    EXPECT_EQ(calls, (std::vector<int>{3}));
    EXPECT_EQ(DvSystemGetRenderStatus(), DV_SYSTEM_RENDER_STATUS_OUT);
    EXPECT_TRUE(DvSystemCallbackRemoveHandler(b));
    calls.clear();
    _dvVBlankHandler();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    // The freed slot is the next one taken.
    EXPECT_EQ(DvSystemCallbackAddEORHandler([] {}), b);

    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    // Slots 1 to 3 are taken at this point, so 29 more fill all 32 and the next request is
    // refused.
    for (PxUint16 i = 0; i < 29; ++i) EXPECT_NE(DvSystemCallbackAddVBlankHandler([] {}), 0);
    EXPECT_EQ(DvSystemCallbackAddVBlankHandler([] {}), 0);
    // The two values just outside the valid range of 1 to 32.
    for (PxUint16 id : {PxUint16(0), PxUint16(33)}) EXPECT_FALSE(DvSystemCallbackRemoveHandler(id));
    EXPECT_TRUE(DvSystemCallbackRemoveHandler(a));
    EXPECT_FALSE(DvSystemCallbackRemoveHandler(a));
#if PX_DEBUG
    // One report for the handler too many, then three for the bad IDs: 0, 33 and the second
    // removal of a.
    EXPECT_EQ(out.Text(), "Drovane warning : Callback entry full.\n"
                          "Drovane warning : Bad callback ID.\n"
                          "Drovane warning : Bad callback ID.\n"
                          "Drovane warning : Bad callback ID.\n");
#endif
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
}

TEST_F(DvSystemTest, AGuardOverwrittenIsFound)
{
    Start(Small());
    EXPECT_FALSE(_dvSystemCheckBufferGuard());
    const DvSystemArea entry = _dvSystemGetArea(DV_SYSTEM_AREA_ENTRY);
    // Offset 60 begins the sixteenth and last four-byte word, so the check must read the guard to
    // its end to notice. The entry size of 4096 needs no rounding, so the guard follows the area
    // directly.
    static_cast<PxUint8*>(entry.work)[entry.size + 60] = 'X';   // the last word of guard 5
    PxCaptureOutput out;
    EXPECT_TRUE(_dvSystemCheckBufferGuard());
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane warning : System buffer crushed.\n");
#endif
}

TEST_F(DvSystemTest, FinishClosesWhatStartUpOpened)
{
    Start(Small());
    EXPECT_TRUE(DvSystemFinish());
    // Keeps TearDown from finishing the system a second time.
    started_ = false;
    EXPECT_EQ(_dvObjectManagerGetCurrent(), nullptr);
    EXPECT_EQ(DvSystemHeapGet(), nullptr);
    EXPECT_FALSE(DvDPrintGetEnable());
    EXPECT_EQ(_ZtPrintGetState().vertexBuffer, nullptr);
    // The chains are empty and notification is off: reports take the number form.
    PxCaptureOutput out;
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    EXPECT_FALSE(DvSystemCallbackRemoveHandler(1));
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane warning : 14\n");
#endif
    // Finishing the system closed notification; this opens it again, and with started_ cleared
    // TearDown will not close it.
    _dvInitNotify();
}

// ---- debug print settings ----

TEST_F(DvSystemTest, PushChangePopGivesTheSettingsBack)
{
    Start(Small());
    DvDPrintSetColor(0xFF102030u);
    DvDPrintSetWidth(8);
    DvDPrintSetHeight(16);
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetColor(0x80FFFFFFu);
    DvDPrintSetSize(20);
    EXPECT_EQ(DvDPrintGetWidth(), 20);
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetSize(4);
    EXPECT_TRUE(DvDPrintPop());
    // Each pop undoes one push: the first goes back to 20 by 20, the size set between the two
    // pushes, and the second to 8 by 16.
    EXPECT_EQ(DvDPrintGetHeight(), 20);
    EXPECT_TRUE(DvDPrintPop());
    EXPECT_EQ(DvDPrintGetColor(), 0xFF102030u);
    EXPECT_EQ(DvDPrintGetWidth(), 8);
    EXPECT_EQ(DvDPrintGetHeight(), 16);
    // The -1 is no value expected here, so the 0 and the 1 read below must have been written by
    // the getters.
    PxFloat32 x = -1, y = -1;
    DvDPrintGetCenter(&x, &y);
    EXPECT_EQ(x, 0.0f);
    DvDPrintGetAspect(&x, &y);
    EXPECT_EQ(y, 1.0f);
    DvDPrintSetCenter(320, 240);
    DvDPrintGetCenter(&x, &y);
    EXPECT_EQ(y, 240.0f);
}

TEST_F(DvSystemTest, PrintStackErrors)
{
    Start(Small());
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    DvDPrintSetColor(0xFF00FF00u);
    EXPECT_FALSE(DvDPrintPop());   // nothing pushed: nothing changes
    EXPECT_EQ(DvDPrintGetColor(), 0xFF00FF00u);
    EXPECT_TRUE(DvDPrintPush());
    DvSystemEndFrame();            // left open: reported once
    DvSystemBeginFrame();          // and the next frame starts empty
    EXPECT_FALSE(DvDPrintPop());
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetColor(0xFF0000FFu);
    // A push keeps its settings in entry work, so using that up is the way to make the next push
    // fail. The loop ends on the first refused request.
    while (DvSystemGetEntryWork(64)) {
    }
    EXPECT_FALSE(DvDPrintPush());   // no entry work left: the stack stays as it was
    // The one push that succeeded in this frame is still on the stack and gives back the green set
    // before the frame changed.
    EXPECT_TRUE(DvDPrintPop());
    EXPECT_EQ(DvDPrintGetColor(), 0xFF00FF00u);
#if PX_DEBUG
    // In order: the first pop, the end of frame with a push left open, the pop in the new frame,
    // the loop's last request, and two reports from the failed push, its allocation and its own.
    EXPECT_EQ(out.Text(), "Drovane error : Debug print stack was underflowed.\n"
                          "Drovane error : Debug print system find some remaining stack.\n"
                          "Drovane error : Debug print stack was underflowed.\n"
                          "Drovane error : Entry work allocation failed.\n"
                          "Drovane error : Entry work allocation failed.\n"
                          "Drovane error : Debug print stack failed.\n");
#endif
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
}

namespace {
// The render system's application over no window: its members in reach.
class WindowlessDrovaneApp : public DrovaneApplication {
public:
    WindowlessDrovaneApp() : DrovaneApplication(nullptr, 320, 240, 0, 0, 0, 0, nullptr) {}
    // Answers success without making a window, so Create can pass with no display.
    PxBool GenerateWindow(void*) override { return PX_TRUE; }
    const DvSystemConfigure& Cfg() const { return m_cfg; }
    const void* Buffer() const { return m_sysbuf; }
    size_t BufferSize() const { return m_sysbuf_size; }
    // Raises the request and nothing more: the mode changes in the next Process, which also clears
    // the flag.
    void RequestToggle() { m_bToggleScreen = 1; }
    PxBool TogglePending() const { return m_bToggleScreen; }
    PxBool Windowed() const { return m_bWindow; }
};
}  // namespace

TEST(DrovaneApplicationTest, TheRenderSystemLivesFromInitializeToFinalizeAndTheToggleFlipsTheWindowMode)
{
    // Cleared before the application exists and again after Finalize, so the test neither relies
    // on a math layer set earlier nor leaves one set.
    PxSystemSetMathLayer(nullptr);
    WindowlessDrovaneApp app;
    EXPECT_EQ(app.Cfg().screen_width, 320u);
    EXPECT_EQ(app.Cfg().screen_height, 240u);
    EXPECT_EQ(app.Cfg().virtual_width, 640u);
    EXPECT_EQ(app.Cfg().entry_buffer_size, 1 << 20);
    EXPECT_TRUE(app.Windowed());
    ASSERT_TRUE(app.Create(nullptr));
    ASSERT_TRUE(app.Initialize());
    // The same total as the defaults give for 800 x 600: the two screen sizes make no difference
    // to the buffer.
    EXPECT_EQ(app.BufferSize(), 22135680u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(app.Buffer()) % 64, 0u);
    EXPECT_EQ(DvSystemGetEntryTotalSize(), 1 << 20);
    EXPECT_EQ(DvSystemGetDisplayWidth(), 320.0f);
    const DvColorReal back = DvSystemGetBackColor();
    EXPECT_EQ((std::vector<float>{back.r, back.g, back.b, back.a}), (std::vector<float>{0.1f, 0.1f, 0.3f, 1.0f}));

    // Its frame end is the render system's: the frame's entry work is released.
    ASSERT_TRUE(app.BeginFrame());
    ASSERT_NE(DvSystemGetEntryWork(64), nullptr);
    EXPECT_EQ(DvSystemGetEntryFreeSize(), (1 << 20) - 64);
    ASSERT_TRUE(app.EndFrame());
    EXPECT_EQ(DvSystemGetEntryFreeSize(), 1 << 20);

    // A requested toggle flips the window mode once.
    ASSERT_TRUE(_dvSystemGetContext()->window_mode);
    app.RequestToggle();
    EXPECT_TRUE(app.Process());
    EXPECT_FALSE(_dvSystemGetContext()->window_mode);
    // The application holds the mode in a member of its own, which has to follow the context's.
    EXPECT_FALSE(app.Windowed());
    EXPECT_FALSE(app.TogglePending());
    EXPECT_TRUE(app.Process());
    EXPECT_FALSE(_dvSystemGetContext()->window_mode);

    app.Finalize();
    EXPECT_EQ(app.Buffer(), nullptr);
    EXPECT_EQ(DvSystemHeapGet(), nullptr);
    PxSystemSetMathLayer(nullptr);
}
