// The subtitle queue: the head shown at once or after its delay, counted down
// in video frames, replaced by the next; pauses; Restore emptying it.
#include "ConfigMgr.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxTimer.h"
#include "SubTitleMgr.h"
#include "harw/PxClock.h"
#include "sound/SoundMgr.h"
#include "SoundRig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace {

// Runs the subtitle manager as a task on a fake clock, so that a test decides how many video
// frames pass. Requests go in through the STMgr_ functions, Frame lets the task count them down,
// and Head reads slot 0 of the queue, where the entry on show sits. The manager, the pause level
// and the clock source are global, so TearDown clears them for the next test.
class SubTitleMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock goes in before the timer and the frame rate manager start, so that they
        // never read the real one. The source it replaces is kept for TearDown.
        previous_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
        system_ = std::make_unique<VlTaskSystem>();
        new_SubTitleMgr(new VlTask(system_.get()));
        ASSERT_NE(pSubTitleMgr, nullptr);
    }
    void TearDown() override
    {
        // Destroying the task system also destroys the manager's task, and that must set the
        // global pointer back to null. The pause level is cleared next, since a test that failed
        // during a pause would leave it set.
        system_.reset();
        EXPECT_EQ(pSubTitleMgr, nullptr);
        g_CPauseMgr.InitLevel();
        ConfigMgr_Finish();
        FrameRateMgr_Finish();
        PxClockSetSource(previous_);
    }
    // One game frame of `vsyncs` video frames.
    void Frame(PxUint64 vsyncs = 1)
    {
        // The clock moves first, then the frame rate manager takes in the elapsed video frames,
        // and last the tasks count by them. In another order the countdown would lag a frame
        // behind.
        clock_.Advance(PX_CLOCK_VSYNC_MICRO * vsyncs);
        FrameRateMgr_ExecServer();
        system_->ExecMain();
    }
    const TEXT_BUF& Head() const { return pSubTitleMgr->GetTextBuf(0); }

    PxFakeClock clock_;
    PxClockSource* previous_ = nullptr;
    std::unique_ptr<VlTaskSystem> system_;
};

TEST_F(SubTitleMgrTest, EntriesFollowEachOtherAfterTheirDisplayTime)
{
    STMgr_EntryText(0, 3, 60.0f, -1, 0.0f);
    STMgr_EntryText(1, 4, 60.0f, -1, 0.0f);
    EXPECT_TRUE(STMgr_IsEntryText());
    EXPECT_EQ(Head().text_id, 3);
    EXPECT_EQ(Head().font, pSubTitleMgr->GetFont(0));
    // A display time of 60 lasts through 59 frames and ends on the 60th, when the second entry
    // moves from slot 1 into slot 0.
    for (int i = 0; i < 59; ++i) Frame();
    EXPECT_EQ(Head().text_id, 3);
    Frame();
    EXPECT_EQ(Head().text_id, 4);
    EXPECT_EQ(Head().font, pSubTitleMgr->GetFont(1));
    EXPECT_FALSE(pSubTitleMgr->GetTextBuf(1).enable);
    Frame(30);   // a slow frame counts every video frame it took
    Frame(30);
    EXPECT_FALSE(STMgr_IsEntryText());
}

TEST_F(SubTitleMgrTest, DelayRunsBeforeTheDisplayTimeAndNothingMovesInAPause)
{
    STMgr_EntryText(0, 1, 60.0f, -1, 30.0f);
    // The 40 paused frames are more than the delay of 30, so a delay that ran on in the pause
    // would have reached zero.
    g_CPauseMgr.SetLevel(1);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(Head().late_counter, 30.0f);
    g_CPauseMgr.InitLevel();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Head().late_counter, 0.0f);
    EXPECT_FLOAT_EQ(Head().counter, 60.0f);   // the display time starts after the delay
    for (int i = 0; i < 59; ++i) Frame();
    EXPECT_TRUE(STMgr_IsEntryText());
    Frame();
    EXPECT_FALSE(STMgr_IsEntryText());
}

TEST_F(SubTitleMgrTest, RestoreEmptiesTheQueue)
{
    for (int i = 0; i < 10; ++i) STMgr_EntryText(0, i, 60.0f, -1, 0.0f);
    EXPECT_TRUE(pSubTitleMgr->GetTextBuf(9).enable);
    STMgr_Restore();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(pSubTitleMgr->GetTextBuf(i).enable) << i;
    EXPECT_FALSE(STMgr_IsEntryText());
}

TEST_F(SubTitleMgrTest, AVoicePlaysOnceWhenItsEntryIsFirstShown)
{
    SoundRig rig;
    rig.Start();
    ASSERT_NE(pSoundMgr, nullptr);
    STMgr_EntryText(0, 1, 10.0f, -1, 5.0f);
    STMgr_EntryText(0, 2, 10.0f, SND_SYS_COIN_01, 5.0f);
    EXPECT_EQ(pSubTitleMgr->GetTextBuf(1).voice, SND_SYS_COIN_01);   // queued, not shown
    // Delay and display time make 5 + 10 = 15 frames, which brings the second entry to the head.
    // Its voice then reads -1, the mark that it has been played.
    for (int i = 0; i < 15; ++i) Frame();
    // The new head is shown at once, and again when its delay runs out: one play.
    EXPECT_EQ(Head().text_id, 2);
    EXPECT_EQ(Head().voice, -1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(Head().late_counter, 0.0f);
#if PX_DEBUG   // the request log
    const std::string log = rig.Log();
    // The closing tab keeps the number from matching the start of a longer one.
    const std::string play = "[Play]\treqID=" + std::to_string(SND_SYS_COIN_01) + "\t";
    const size_t first = log.find(play);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(play, first + 1), std::string::npos) << log;
#endif
    rig.Stop();
}

#if PX_DEBUG
// Stops name the file as the system's reports do.
TEST_F(SubTitleMgrTest, AFullQueueAKindOutsideTheWindowsAndTheReservedCallStop)
{
    _pxErrorSystemInit();
    EXPECT_DEATH(
        {
            dup2(2, 1);
            for (int i = 0; i < 11; ++i) STMgr_EntryText(0, i, 60.0f, -1, 0.0f);
        },
        "ASSERT! \"0\" on file sys/subtitlemgr.cpp, [0-9]+ line");
    EXPECT_DEATH((dup2(2, 1), STMgr_EntryText(2, 1, 60.0f, -1, 0.0f)),
                 "ASSERT! \"0\" on file sys/subtitlemgr.cpp, [0-9]+ line");
    EXPECT_DEATH((dup2(2, 1), STMgr_EntryTextSet(1)), "PxErrorTrap: Stop @ sys/subtitlemgr.cpp:[0-9]+");
}
#else
TEST_F(SubTitleMgrTest, AFullQueueDropsTheRequestAndAnotherKindTakesTheStageWindow)
{
    // Ten entries fill slots 0 to 9. The eleventh, with text 10, is dropped, so slot 9 still holds
    // text 9.
    for (int i = 0; i < 11; ++i) STMgr_EntryText(1, i, 60.0f, -1, 0.0f);
    EXPECT_EQ(pSubTitleMgr->GetTextBuf(9).text_id, 9);
    STMgr_Clear();
    STMgr_EntryText(2, 5, 60.0f, -1, 0.0f);
    EXPECT_EQ(Head().font, pSubTitleMgr->GetFont(0));
    STMgr_EntryTextSet(1);   // reserved: nothing happens
    EXPECT_EQ(Head().text_id, 5);
}
#endif

}  // namespace
