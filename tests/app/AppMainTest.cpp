#include "AppMain.h"
#include "BriCallFunc.h"
#include "KalvretFile.h"
#include "ModeCtrl.h"
#include "FrameRateMgr.h"
#include "PxTimer.h"
#include "PxFileServer.h"
#include "PxPadServer.h"
#include "SysMain.h"
#include "io/Pad.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

class PassTask : public VlTask {
public:
    using VlTask::VlTask;
    void Pre() override { g_trace.push_back("Pre"); }
    void Main() override { g_trace.push_back("Main"); }
    void Draw() override { g_trace.push_back("Draw"); }
    void Post() override { g_trace.push_back("Post"); }
};

}  // namespace

TEST(AppMain, TwoSkippedFramesGiveThreeMainPassesAndOneDraw)
{
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerSystemInitialize(nullptr);
    PxTimerInitialize(nullptr);
    ASSERT_TRUE(PxFileServerInitLibrary());
    ASSERT_TRUE(PxFileServerInit());
    ASSERT_TRUE(PxPadServerInitLibrary());
    ASSERT_TRUE(PxPadServerInit());
    ASSERT_TRUE(AppInit());
    // The route natives and the level runtime's file-server table are in place.
    EXPECT_FALSE(BriIsSeamCallFunc(10));
    // So are the lighting commands.
    EXPECT_FALSE(BriIsSeamCallFunc(82));
    EXPECT_FALSE(BriIsSeamCallFunc(144));
    // And the enemies' natives: attacks and riders.
    EXPECT_FALSE(BriIsSeamCallFunc(37));
    EXPECT_FALSE(BriIsSeamCallFunc(212));
    // The vehicles', the tank's and the gunship missile's.
    EXPECT_FALSE(BriIsSeamCallFunc(158));
    EXPECT_FALSE(BriIsSeamCallFunc(248));
    EXPECT_FALSE(BriIsSeamCallFunc(257));
    EXPECT_STREQ(KalvretGetFileServerLetter(2), "BGM+");
    new PassTask(g_TaskSystem);
    PadUpdate();
    clock.Advance(16666 * 3);   // a frame that took three video frames
    FrameRateMgr_ExecServer();
    ASSERT_EQ(FrameRateMgr_GetSkipFrames(), 2);
    g_trace.clear();
    AppMain();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Pre", "Main", "Main", "Main", "Draw", "Post"}));
    EXPECT_EQ(FrameRateMgr_GetSkipFrames(), 0);
    AppExit();
    EXPECT_FALSE(FrameRateMgr_Exists());
    EXPECT_EQ(g_TaskSystem, nullptr);
    PxPadServerFinish();
    PxFileServerFinish();
    PxClockSetSource(previous);
}

TEST(AppMain, TestSwitchIsIgnoredInTheFirstTenFrames)
{
    // Frames 1 to 10 count the switch down; from the 11th it ends the run.
    for (int frame = 1; frame <= 10; ++frame) EXPECT_FALSE(AppCheckTestSwitch(frame == 5 ? 0x80 : 0)) << frame;
    EXPECT_FALSE(AppCheckTestSwitch(0x10000));   // SERVICE does not end it
    EXPECT_TRUE(AppCheckTestSwitch(0x80));
}

// In the test mode (entered from the debug configuration's menu of modes
// outside a test-mode run) the switch is the test mode's own.
TEST(AppMain, TestSwitchBelongsToTheTestModeWhileItRuns)
{
    const std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, nullptr);
    {
        VlTaskSystem tasks;
        CModeCtrl* ctrl = new CModeCtrl(&tasks, MainModeInitFuncTbl, MAINMODE_TESTMODE);
        for (int frame = 1; frame <= 10; ++frame) AppCheckTestSwitch(0);
        EXPECT_FALSE(AppCheckTestSwitch(0x80));
        ctrl->SetMode(MAINMODE_ADVER);
        EXPECT_TRUE(AppCheckTestSwitch(0x80));
        delete ctrl;
    }
    ModeCtrl = nullptr;
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}
