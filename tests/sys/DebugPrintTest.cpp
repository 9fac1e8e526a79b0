// The system services' debug displays on the render system's debug print:
// the frame-rate texts, the pause names, the job listing, the export failure
// and the graphics library's exit.
#include "DvDPrint.h"
#include "DvSystemRunning.h"
#include "FileImpExp.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "PauseMgr.h"
#include "PxTimer.h"
#include "SysMain.h"
#include "ZtPrint.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Runs = std::vector<DvPrintedText>;

// Gives each test a running render system and a known print state, size 8 and white. A failed
// assertion in SetUp makes gtest skip the test body.
class SysDebugPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(render_.Ok());
        DvDPrintSetSize(8);
        DvDPrintSetColor(0xFFFFFFFFu);
    }
    DvSystemRunning render_;
};

}  // namespace

TEST_F(SysDebugPrintTest, FrameRateTextsFollowTheirSwitches)
{
    PxFakeClock clock;
    // The clock is local to this test, so the earlier source is kept and put back at the end;
    // otherwise later tests would read a dead object.
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerSystemInitialize(nullptr);
    FRAMERATE_CONFIG cfg{1, 1, 1, 16666, 0, 0, 0, 0};
    FrameRateMgr_Init(&cfg);
    // The average is renewed every twentieth frame, so one frame fewer would leave it at 0. At
    // 16666 µs a frame, 1000000 / 16666 gives the 60.0 expected below.
    for (int i = 0; i < 20; ++i) {
        clock.Advance(16666);
        FrameRateMgr_ExecServer();
    }
    FrameRateMgr_DispFrameRate(512, 472);
    FrameRateMgr_DispDebug(400, 296);
    EXPECT_EQ(DvSystemRunning::Printed(), Runs{});   // both off after Init
    FrameRateMgr_SetDisplaySwitches(1, 1);
    FrameRateMgr_DispFrameRate(512, 472);
    FrameRateMgr_DispDebug(400, 296);
#if PX_DEBUG
    // Rows lie 8 pixels apart, the print size from SetUp: 296, 304, 312. The step from 328 to 344
    // leaves one row empty. One video frame counts as 5 ticks, hence 1.00 beside 5.00.
    const Runs want = {
        {512, 472, "60.0FPS(16666[us])"},
        {400, 296, "FrameRate:"},
        {400, 304, "  m_fDiffByVcntf:      1.00"},
        {400, 312, "  m_fDiffByFtickf:     5.00"},
        {400, 320, "  skipFrames_:         0"},
        {400, 328, "  vcnt_per_skips_:     1.00"},
        {400, 344, "  m_wUnitVcnt:         1"},
        {400, 352, "  m_wUnitFtick:        5"},
        {400, 360, "  m_wMaxVcnt:          1"},
        {400, 368, "  m_wVcntMicroSec: 16666"},
    };
    EXPECT_EQ(DvSystemRunning::Printed(), want);
#else
    EXPECT_EQ(DvSystemRunning::Printed(), Runs{});   // no displays in release
#endif
    FrameRateMgr_Finish();
    PxClockSetSource(previous);
}

TEST_F(SysDebugPrintTest, PauseDrawShowsTheLevelInEffect)
{
    CPauseMgr pause;
    pause.Init();
    pause.Draw();
    EXPECT_EQ(DvSystemRunning::Printed(), Runs{});   // level 0: nothing
    // The texts of both draws stay in the list, in order, so one check shows that the later push
    // decides the second name.
    pause.PushLevel(2);
    pause.Draw();
    pause.PushLevel(5);
    pause.Draw();
#if PX_DEBUG
    EXPECT_EQ(DvSystemRunning::Printed(), (Runs{{400, 240, "Continue Pause !"}, {400, 240, "Zel Pause !"}}));
#else
    EXPECT_EQ(DvSystemRunning::Printed(), Runs{});
#endif
}

TEST_F(SysDebugPrintTest, JobListingGoesToTheConsoleAndGivesThePrintColourBack)
{
    JobMgr_Init();
    JobMgr_ReqEntryDataBank(5, 0, 0);
    JobMgr_ReqFreeDataBank(6, 0);
    JobMgr_ReqSetFlag(3, 1, PX_FALSE);
    JobMgr_ReqEntryGarbageCollection();
    // Differs from the white of SetUp, so a listing that merely reset the colour to white would
    // fail.
    DvDPrintSetColor(0xFF123456u);
    testing::internal::CaptureStdout();
    g_pJobMgr->DispInfo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DATABNK: (5)\nDATABNK: (6)\nFLAG\nGARBAGECOLLECTION\n");
    EXPECT_EQ(DvDPrintGetColor(), 0xFF123456u);
    g_pJobMgr->CancelAllJob();
    JobMgr_Finish();
}

TEST_F(SysDebugPrintTest, AFailedExportSaysSoOnTheScreen)
{
    FileExp out;
    out.SetSint(1);
    EXPECT_FALSE(out.Export("/nonexistent-dir/x.lit"));
    EXPECT_EQ(DvSystemRunning::Printed(), (Runs{{200, 200, "couldn't open lighting file!!"}}));
}

TEST_F(SysDebugPrintTest, TheGraphicsLibrarysExitEndsTheDebugPrint)
{
    ZtPrint(0, 0, "A");
    QNExit();
    EXPECT_FALSE(IsQNEnable());
    EXPECT_FALSE(DvDPrintGetEnable());
    EXPECT_EQ(_ZtPrintGetState().vertexBuffer, nullptr);
    // Text sent after the exit must add nothing; the count of 0 also shows that A is no longer
    // queued.
    ZtPrint(0, 0, "B");
    EXPECT_EQ(_ZtPrintGetState().stringCount, 0);
}
