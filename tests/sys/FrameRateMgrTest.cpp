#include "FrameRateMgr.h"
#include "PxTimer.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include "DebugMenuFacade.h"
#include "SysExecOpt.h"
#include "SysRenderPass.h"

#include <cstring>

#include <unistd.h>
#include <vector>

namespace {

struct FrameRateFixture : ::testing::Test {
    void SetUp() override
    {
        previous = PxClockSetSource(&clock);
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
    }
    void TearDown() override
    {
        FrameRateMgr_Finish();
        PxClockSetSource(previous);
    }
    void Frame(PxUint64 micro)
    {
        clock.Advance(micro);
        FrameRateMgr_ExecServer();
    }
    PxFakeClock clock;
    PxClockSource* previous = nullptr;
};

}  // namespace

TEST_F(FrameRateFixture, VsyncCountsSkipsAndTimeSteps)
{
    struct Case { PxUint64 elapsed; PxUint32 vcnt; PxSint32 skip; float step; PxUint32 ticks; } cases[] = {
        {16000, 1, 0, 1.0f, 5},
        {40000, 2, 1, 1.0f, 10},
        {70000, 4, 2, 4.0f / 3.0f, 20},
        {8000, 0, 0, 0.0f, 0},
        {16666 * 3, 3, 2, 1.0f, 15},
    };
    for (const Case& c : cases) {
        Frame(c.elapsed);
        EXPECT_EQ(FrameRateMgr_GetDiffByVcnti(), c.vcnt) << c.elapsed;
        EXPECT_EQ(FrameRateMgr_GetSkipFrames(), c.skip) << c.elapsed;
        EXPECT_FLOAT_EQ(FrameRateMgr_GetDiffByVcntPerSkips(), c.step) << c.elapsed;
        EXPECT_EQ(FrameRateMgr_GetDiffByFticki(), c.ticks) << c.elapsed;
    }
}

TEST_F(FrameRateFixture, NoSkippingWhenTheMaximumIsZero)
{
    FrameRateMgr_SetMaxSkipFrames(0);
    Frame(70000);
    EXPECT_EQ(FrameRateMgr_GetDiffByVcnti(), 1u);
    EXPECT_EQ(FrameRateMgr_GetSkipFrames(), 0);
    EXPECT_EQ(FrameRateMgr_GetDiffByFticki(), 20u);  // still the measured count
}

TEST_F(FrameRateFixture, DecrementStopsAtZero)
{
    Frame(50000);
    EXPECT_EQ(FrameRateMgr_GetSkipFrames(), 2);
    EXPECT_EQ(FrameRateMgr_DecrementSkipFrames(), 1);
    EXPECT_EQ(FrameRateMgr_DecrementSkipFrames(), 0);
    EXPECT_EQ(FrameRateMgr_DecrementSkipFrames(), 0);
}

TEST_F(FrameRateFixture, AverageChangesEveryTwentiethFrame)
{
    for (int i = 0; i < 19; ++i) Frame(16666);
    EXPECT_FLOAT_EQ(FrameRateMgr_GetFrameCount(), 0.0f);
    Frame(16666);
    EXPECT_FLOAT_EQ(FrameRateMgr_GetFrameCount(), 60.0f);
    for (int i = 0; i < 19; ++i) Frame(20000);
    EXPECT_FLOAT_EQ(FrameRateMgr_GetFrameCount(), 60.0f);
    Frame(20000);
    EXPECT_FLOAT_EQ(FrameRateMgr_GetFrameCount(), 50.0f);
}

TEST_F(FrameRateFixture, ZeroLengthFrameIsNoSample)
{
    for (int i = 0; i < 19; ++i) Frame(16666);
    Frame(0);
    EXPECT_FLOAT_EQ(FrameRateMgr_GetFrameCount(), 0.0f);
    Frame(16666);
    EXPECT_FLOAT_EQ(FrameRateMgr_GetFrameCount(), 60.0f);
}

TEST_F(FrameRateFixture, ChangeFrameRateStoresTheLimits)
{
    SysSetExecOptQuery(nullptr);
    FrameRateMgr_ChangeFrameRate(5, 20);
    EXPECT_EQ(FrameRateMgr_GetConfig()->m_wMinFtick, 5u);
    EXPECT_EQ(FrameRateMgr_GetConfig()->m_wMaxFtick, 20u);
#if PX_DEBUG
    SysSetExecOptQuery([](int option) -> PxBool { return option == 1; });
    FrameRateMgr_ChangeFrameRate(5, 20);
    EXPECT_EQ(FrameRateMgr_GetConfig()->m_wMaxFtick, 5u);
    SysSetExecOptQuery(nullptr);
#endif
}

namespace {
// A clock that moves on by a step at every reading: the free-running mode's
// wait reads it until the next 1/60-second boundary.
struct FreeRunningClock : PxClockSource {
    PxUint64 now = 1, step = 100;
    PxUint64 NowMicro() override { return now += step; }
    void SleepUntil(PxUint64 micro) override { if (micro > now) now = micro; }
};
}  // namespace

// Free-running: the frames are the 1/60-second boundaries of the system
// timer since Init; each waits for the next boundary, and the skip is the
// rounded count less one, bounded by the maximum.
TEST(FrameRateMgrFreeRunning, FramesAreTheSixtiethsSinceInit)
{
    FreeRunningClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerSystemInitialize(nullptr);
    const FRAMERATE_CONFIG cfg = {0, 0, 0, 0, 5, 5, 20, 5};
    FrameRateMgr_Init(&cfg);
    struct Case {
        PxUint64 jump;   // the frame's own time before the wait
        PxUint32 vcnt;
        PxSint32 skip;
        float step;
    } cases[] = {
        {0, 1, 0, 1.0f},           // waits for the first boundary
        {0, 1, 0, 1.0f},           // and for the next
        {40000, 2, 1, 1.0f},       // 33 334 + 40 000 µs: frame 4
        {70000, 4, 2, 4.0f / 3},   // frame 8: the skip bounded, the time step over three passes
    };
    for (const Case& c : cases) {
        clock.now += c.jump;
        FrameRateMgr_ExecServer();
        EXPECT_EQ(FrameRateMgr_GetDiffByVcnti(), c.vcnt) << c.jump;
        EXPECT_EQ(FrameRateMgr_GetDiffByFticki(), c.vcnt * 5) << c.jump;
        EXPECT_EQ(FrameRateMgr_GetSkipFrames(), c.skip) << c.jump;
        EXPECT_FLOAT_EQ(FrameRateMgr_GetDiffByVcntPerSkips(), c.step) << c.jump;
    }
    // No skipping: one frame counted, the ticks still the measured ones.
    FrameRateMgr_SetMaxSkipFrames(0);
    clock.now += 50000;   // frame 11
    FrameRateMgr_ExecServer();
    EXPECT_EQ(FrameRateMgr_GetDiffByVcnti(), 1u);
    EXPECT_EQ(FrameRateMgr_GetSkipFrames(), 0);
    EXPECT_EQ(FrameRateMgr_GetDiffByFticki(), 15u);
    FrameRateMgr_Finish();
    PxClockSetSource(previous);
}

#if PX_DEBUG
// The graph shows the measured rate as the debug display prints it: the
// average of the last twenty frames, one value a frame.
TEST(FrameRateMgrGraph, TheGraphReceivesTheAveragedRateEveryFrame)
{
    static std::vector<PxFloat32> pushed;
    static int graph = 0;
    pushed.clear();
    const FrameRateMgrGraphFuncs funcs = {
        []() -> void* { return &graph; },
        [](void*, PxFloat32 fps) { pushed.push_back(fps); },
        [](void*) {},
        [](void*) {},
    };
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerSystemInitialize(nullptr);
    FrameRateMgr_SetGraphFuncs(&funcs);
    FrameRateMgr_InitVideoRate();
    for (int i = 0; i < 20; ++i) {
        clock.Advance(20000);
        FrameRateMgr_ExecServer();
    }
    clock.Advance(16666);
    FrameRateMgr_ExecServer();
    FrameRateMgr_Finish();
    FrameRateMgr_SetGraphFuncs(nullptr);
    PxClockSetSource(previous);
    std::vector<PxFloat32> expected(19, 0.0f);
    expected.push_back(50.0f);
    expected.push_back(50.0f);   // a 60 fps frame does not move the average until the next twenty
    EXPECT_EQ(pushed, expected);
}
#endif

#if PX_DEBUG
// The graph draws into the sprite pass (32) only while that pass can render.
TEST(FrameRateMgrGraph, TheGraphDrawsOnlyWhileTheSpritePassRenders)
{
    static int* graphSwitch = nullptr;
    static bool spriteRenders = false;
    static int draws = 0, graph = 0;
    graphSwitch = nullptr;
    draws = 0;
    DebugMenuFacadeFuncs menu{};
    menu.addToggleInt = [](const char* path, const char* item, int* value) {
        if (!std::strcmp(path, "FrameRate") && !std::strcmp(item, "Display FPS Graph")) graphSwitch = value;
    };
    SysRenderPassOps passes{};
    passes.IsEnableRender = [](int id) -> PxBool { return id == 32 && spriteRenders; };
    const FrameRateMgrGraphFuncs funcs = {
        []() -> void* { return &graph; },
        [](void*, PxFloat32) {},
        [](void*) { ++draws; },
        [](void*) {},
    };
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerSystemInitialize(nullptr);
    DebugMenuFacade_Set(&menu);
    SysRenderPass_SetOps(&passes);
    FrameRateMgr_SetGraphFuncs(&funcs);
    FrameRateMgr_InitVideoRate();
    if (graphSwitch) {
        *graphSwitch = 1;
        spriteRenders = false;
        FrameRateMgr_DispFrameRate(512, 470);
        EXPECT_EQ(draws, 0);
        spriteRenders = true;
        FrameRateMgr_DispFrameRate(512, 470);
        EXPECT_EQ(draws, 1);
    } else {
        ADD_FAILURE() << "no \"Display FPS Graph\" toggle under \"FrameRate\"";
    }
    FrameRateMgr_Finish();
    FrameRateMgr_SetGraphFuncs(nullptr);
    SysRenderPass_SetOps(nullptr);
    DebugMenuFacade_Set(nullptr);
    PxClockSetSource(previous);
}
#endif

#if PX_DEBUG
TEST(FrameRateMgrDeathTest, SkipFacadesNeedTheManager)
{
    // Each of the five, under the module's own name.
    static PxSint32 (*const kCalls[])() = {
        [] { return FrameRateMgr_GetSkipFrames(); },
        [] { return FrameRateMgr_DecrementSkipFrames(); },
        [] { FrameRateMgr_SetSkipFrames(1); return 0; },
        [] { FrameRateMgr_SetMaxSkipFrames(1); return 0; },
        [] { return PxSint32(FrameRateMgr_GetDiffByVcntPerSkips()); },
    };
    for (auto call : kCalls) {
        EXPECT_DEATH({ dup2(2, 1); call(); }, "ASSERT! \"pFrameRateMgr != NULL\" on file sys/frameratemgr, [0-9]+ line");
    }
}
#endif
