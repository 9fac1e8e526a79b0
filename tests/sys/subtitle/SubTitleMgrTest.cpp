// The subtitle queue: the head shown at once or after its delay, counted down
// in video frames, replaced by the next; pauses; Restore emptying it.
#include "ConfigMgr.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PxTimer.h"
#include "SubTitleMgr.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SubTitleMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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

}  // namespace
