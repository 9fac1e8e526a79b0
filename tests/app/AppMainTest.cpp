#include "AppMain.h"
#include "FrameRateMgr.h"
#include "PxTimer.h"
#include "SysMain.h"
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
    ASSERT_TRUE(AppInit());
    new PassTask(g_TaskSystem);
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
    PxClockSetSource(previous);
}
