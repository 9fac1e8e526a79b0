#include "GameFrameTimes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr PxUint64 kCount = 16667;   // one vertical count, microseconds

// FRAMES game frames on the vertical grid: each works WORK, sleeps to the
// next count, and the program spends GAP after its swap before the next
// frame begins. The first STAGE_AFTER frames come before the stage is drawn.
GameFrameTimes OnTheGrid(int frames, PxUint64 work, PxUint64 gap, int stageAfter)
{
    GameFrameTimes t;
    for (int i = 0; i < frames; ++i) {
        const PxUint64 start = PxUint64(i) * kCount;
        t.BeginFrame(start);
        const PxUint64 end = start + kCount - gap;
        t.GameFrame(start, end, end - start - work, 1000, i >= stageAfter);
    }
    t.Finish();
    return t;
}

}  // namespace

TEST(GameFrameTimes, APacedFrameRunsFromItsStartToTheNextFramesStart)
{
    // What the program does between a swap and the next frame is in the
    // frame's paced time: at 60 frames a second it averages one count.
    const GameFrameTimes t = OnTheGrid(10, 9000, 700, 0);
    EXPECT_EQ(t.All().frames, 10u);
    EXPECT_EQ(t.All().work, 90000u);
    // Nine whole periods; the last, still open at the end, to its swap.
    EXPECT_EQ(t.All().paced, 9 * kCount + (kCount - 700));
}

TEST(GameFrameTimes, TheStageFramesAreCountedApartWithTheirOwnAverages)
{
    GameFrameTimes t;
    // Two loading frames behind the black, then three stage frames.
    const PxUint64 starts[] = {0, 400000, 450000, 450000 + kCount, 450000 + 2 * kCount};
    const PxUint64 work[] = {390000, 40000, 9000, 12000, 8000};
    for (int i = 0; i < 5; ++i) {
        t.BeginFrame(starts[i]);
        t.GameFrame(starts[i], starts[i] + work[i], 0, PxUint64(i) * 100, i >= 2);
    }
    t.BeginFrame(450000 + 3 * kCount);
    t.Finish();
    EXPECT_EQ(t.All().frames, 5u);
    EXPECT_EQ(t.All().paced, 450000 + 3 * kCount);
    EXPECT_EQ(t.All().busiest, 390000u);
    EXPECT_EQ(t.All().busiestAt, 1u);
    EXPECT_EQ(t.Stage().frames, 3u);
    EXPECT_EQ(t.Stage().work, 29000u);
    EXPECT_EQ(t.Stage().paced, 3 * kCount);
    EXPECT_EQ(t.Stage().busiest, 12000u);
    EXPECT_EQ(t.Stage().busiestAt, 4u);
    EXPECT_EQ(t.CpuBusiest(), 400u);
    EXPECT_EQ(t.CpuBusiestAt(), 5u);
    EXPECT_EQ(t.StageLine(),
              "frame time of the game after the stage's first drawn frame: 3 frames, average 9.67 ms, "
              "busiest 12.00 ms (game frame 4); paced to the vertical count, average 16.67 ms; "
              "the game thread's processor time, busiest 0.40 ms (game frame 5)");
}

TEST(GameFrameTimes, FramesOfOtherModesEndTheLastGameFramesPacedTime)
{
    GameFrameTimes t;
    t.BeginFrame(0);
    t.GameFrame(0, 5000, 3000, 0, true);
    t.BeginFrame(kCount);   // an attract-mode frame follows
    t.BeginFrame(2 * kCount);
    t.Finish();
    EXPECT_EQ(t.All().paced, kCount);
    EXPECT_EQ(t.All().work, 2000u);
    EXPECT_EQ(t.Line(), "frame time of the game: 1 frames, average 2.00 ms, busiest 2.00 ms (game frame 1); "
                        "paced to the vertical count, average 16.67 ms");
}

TEST(GameFrameTimes, NothingCountedPrintsNoLine)
{
    GameFrameTimes t;
    t.BeginFrame(100);
    t.Finish();
    EXPECT_EQ(t.Line(), "");
    EXPECT_EQ(t.StageLine(), "");
    const GameFrameTimes loading = OnTheGrid(3, 20000, 0, 3);
    EXPECT_NE(loading.Line(), "");
    EXPECT_EQ(loading.StageLine(), "");
}
