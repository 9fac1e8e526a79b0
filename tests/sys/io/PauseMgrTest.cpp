#include "PauseMgr.h"
#include "GamePadFixture.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(PauseMgr, LevelsAndTheStack)
{
    CPauseMgr p;
    p.Init();
    EXPECT_EQ(p.GetLevel(), 0);
    EXPECT_TRUE(p.CheckLevel(1));
    p.SetLevel(2);
    EXPECT_FALSE(p.CheckLevel(1));
    EXPECT_FALSE(p.CheckLevel(2));
    EXPECT_TRUE(p.CheckLevel(3));
    p.SetLevel(0);
    EXPECT_TRUE(p.PushLevel(5));
    EXPECT_FALSE(p.CheckLevel(3));
    EXPECT_EQ(p.GetLevel(), 5);
    EXPECT_TRUE(p.PopLevel());
    EXPECT_EQ(p.GetLevel(), 0);
    EXPECT_STREQ(CPauseMgr::LevelName(5), "Zel Pause !");
    EXPECT_EQ(CPauseMgr::LevelName(0), nullptr);
}

#if PX_DEBUG
// A fourth push or a pop of the bottom entry is a caller's bug: the debug
// configuration stops before anything is written.
TEST(PauseMgrDeathTest, AFourthPushOrAPopOfTheBottomEntryStops)
{
    CPauseMgr p;
    p.Init();
    EXPECT_TRUE(p.PushLevel(1));
    EXPECT_TRUE(p.PushLevel(2));
    EXPECT_TRUE(p.PushLevel(3));
    EXPECT_DEATH({ dup2(2, 1); p.PushLevel(4); }, "ASSERT! \"0\" on file sys/pausemgr, 262 line");
    EXPECT_EQ(p.GetLevelIdx(), 3);
    p.InitLevel();
    EXPECT_DEATH({ dup2(2, 1); p.PopLevel(); }, "ASSERT! \"0\" on file sys/pausemgr, 274 line");
}
#else
// Release has no assertion there: the push or pop is refused and reported.
TEST(PauseMgr, PushAndPopBeyondTheStackAreRefused)
{
    _pxErrorSystemInit();
    CPauseMgr p;
    p.Init();
    EXPECT_TRUE(p.PushLevel(1));
    EXPECT_TRUE(p.PushLevel(2));
    EXPECT_TRUE(p.PushLevel(3));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.PushLevel(4));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stack full"), std::string::npos);
    EXPECT_EQ(p.GetLevel(), 3);
    EXPECT_EQ(p.GetLevelIdx(), 3);
    p.InitLevel();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.PopLevel());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.GetLevelIdx(), 0);
}
#endif

#if PX_DEBUG
namespace {

// START is Return on the first pad's keyboard map; Y is the letter Y. The
// pad sees a key one frame after the keyboard does.
constexpr unsigned kStartKey = 36;
constexpr unsigned kYKey = 29;

struct PauseFixture : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        Frame();
        Frame();
        Frame();   // the pads are made again on the third frame
        pause.Init();
    }
    // One frame with the keys held as given: input, then the pause manager.
    // Answers whether code of level 3 runs in that frame.
    bool Step(bool start = false, bool y = false)
    {
        Key(kStartKey, start);
        Key(kYKey, y);
        Frame();
        pause.Main();
        return pause.CheckLevel(3);
    }
    bool PadPress(PxPadKey key) const { return g_pPads[0]->Press(key); }
    CPauseMgr pause;
};

}  // namespace

TEST_F(PauseFixture, StartPausesFromTheNextFrameAndUnpausesLater)
{
    EXPECT_TRUE(Step(true));           // the keyboard sees START
    EXPECT_TRUE(Step(false));          // frame n: the pad sees the press; this frame still runs
    ASSERT_TRUE(PadPress(PX_PAD_START));
    EXPECT_FALSE(Step(true));          // n+1: paused
    EXPECT_TRUE(pause.IsDebugPause());
    EXPECT_FALSE(Step(false));         // n+2: a press this early is ignored
    ASSERT_TRUE(PadPress(PX_PAD_START));
    EXPECT_FALSE(Step(true));          // n+3
    EXPECT_FALSE(Step(false));         // n+4: this press is taken
    ASSERT_TRUE(PadPress(PX_PAD_START));
    EXPECT_TRUE(Step(false));          // n+5 runs un-paused
    EXPECT_FALSE(pause.IsDebugPause());
    EXPECT_EQ(pause.GetLevel(), 0);
}

// The pause begins in frame n + 1; START is read again from frame n + 3,
// whose press ends the pause from the frame after.
TEST_F(PauseFixture, StartIsTakenAgainTwoFramesAfterThePauseBegan)
{
    EXPECT_TRUE(Step(true));
    EXPECT_TRUE(Step(false));          // frame n: the pad sees the press
    EXPECT_FALSE(Step(false));         // n+1: paused
    EXPECT_FALSE(Step(true));          // n+2: the keyboard sees START
    EXPECT_FALSE(Step(false));         // n+3: the pad sees it, and it is taken
    ASSERT_TRUE(PadPress(PX_PAD_START));
    EXPECT_TRUE(Step(false));          // n+4 runs un-paused
    EXPECT_FALSE(pause.IsDebugPause());
}

TEST_F(PauseFixture, StepRunsExactlyOneFrame)
{
    pause.PauseRequest();
    EXPECT_FALSE(Step());              // paused
    EXPECT_FALSE(Step());
    EXPECT_FALSE(Step(false, true));   // the counter has run out; the keyboard sees Y
    EXPECT_TRUE(Step());               // the pad sees Y: this frame runs
    ASSERT_TRUE(PadPress(PX_PAD_Y));
    EXPECT_FALSE(Step());              // paused again
    EXPECT_TRUE(pause.IsDebugPause());
}

TEST_F(PauseFixture, DisabledPauseCannotStartButCanEnd)
{
    pause.SetEnable(0);
    Step(true);
    EXPECT_TRUE(Step(false));
    EXPECT_TRUE(Step(false));          // START did not pause
    pause.PauseRequest();
    EXPECT_FALSE(Step());              // the debug menu's request still pauses
    EXPECT_FALSE(Step());
    EXPECT_FALSE(Step(true));
    EXPECT_FALSE(Step(false));         // the press ends the pause...
    EXPECT_TRUE(Step(false));          // ...from the next frame
}
#endif
