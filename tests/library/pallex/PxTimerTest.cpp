/*
 * Checks the two timer channels, their conversions and the vertical count on a fake clock, so the
 * expected values are exact and no real time passes. The fixture puts the clock in place before
 * each timer test and restores the former source afterwards. Each test starts the channels it
 * reads, then advances the clock and compares the counts.
 */
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

class PxTimerTest : public ::testing::Test {
protected:
    // The former source is kept because clock_ dies with the fixture and must not stay installed.
    void SetUp() override { previous_ = PxClockSetSource(&clock_); }
    void TearDown() override { PxClockSetSource(previous_); }
    PxFakeClock clock_;
    PxClockSource* previous_ = nullptr;
};

TEST_F(PxTimerTest, ChannelsCountMicrosecondsFromTheirStart)
{
    PxTimerInfo info;
    ASSERT_TRUE(PxTimerInitialize(0, &info));
    ASSERT_TRUE(PxTimerSystemInitialize(&info));
    clock_.Advance(1500);
    EXPECT_EQ(PxTimerGetCount(), 1500u);
    EXPECT_EQ(PxTimerSystemGetCount(), 1500u);
    // Without an argument this restarts channel 0 alone, so the system channel goes on to 1500 +
    // 10 = 1510.
    PxTimerClear();
    clock_.Advance(10);
    EXPECT_EQ(PxTimerGetCount(), 10u);
    EXPECT_EQ(PxTimerSystemGetCount(), 1510u);
    EXPECT_EQ(PxTimerGetFrequency(), 1000000u);
}

TEST_F(PxTimerTest, InvalidChannel)
{
    PxCaptureOutput out;
    PxTimerInfo info;
    ASSERT_TRUE(PxTimerInitialize(0, &info));
    ASSERT_TRUE(PxTimerSystemInitialize(&info));
    clock_.Advance(700);
    EXPECT_FALSE(PxTimerInitialize(2, &info));
    EXPECT_EQ(PxTimerGetCount(2), 0u);
    EXPECT_EQ(PxTimerGetFrequency(2), 1u);
    PxTimerClear(2);
    PxTimerReset(2);
    // Five calls name channel 2, yet exactly one line of output is expected.
    EXPECT_EQ(out.Text(), "00000000/invalid ch\n");
    // Neither channel was restarted.
    EXPECT_EQ(PxTimerGetCount(0), 700u);
    EXPECT_EQ(PxTimerGetCount(1), 700u);
    PxTimerReset(1);
    clock_.Advance(5);
    EXPECT_EQ(PxTimerSystemGetCount(), 5u);
    EXPECT_EQ(PxTimerGetCount(), 705u);
    EXPECT_EQ(PxTimerSystemGetFrequency(), 1000000u);
}

TEST_F(PxTimerTest, Conversions)
{
    PxTimerInfo info;
    PxTimerInitialize(&info);
    EXPECT_EQ(PxTimerCountToMilli(1500), 1u);
    EXPECT_EQ(PxTimerMicroToCount(16666), 16666u);
    EXPECT_EQ(PxTimerMilliToCount(3), 3000u);
    EXPECT_EQ(PxTimerCountToMicro(42), 42u);
    EXPECT_EQ(PxTimerDiffCount(10, 4), PxUint64(0) - 6);  // wraps
}

TEST(PxClock, FakeClockPacesToTheNextVerticalCount)
{
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    // 166665 / 16666 gives count 10; the wait then ends at 11 * 16666 = 183326.
    clock.now = 16666 * 10 + 5;
    const PxUint64 count = PxClockGetVsyncCount();
    EXPECT_EQ(count, 10u);
    PxClockWaitNextVsync(count);
    EXPECT_EQ(clock.now, 16666u * 11);
    PxClockWaitNextVsync(9);  // already past: no sleep
    EXPECT_EQ(clock.now, 16666u * 11);
    PxClockSetSource(previous);
}
