/*
 * Checks the application loop, the choice of a video mode and the renderer's thread count without
 * opening a window. LoopApp overrides the hooks of the base class and pushes their names into a
 * trace, so a test can compare the exact order of calls. Run() drives a whole session, while
 * OneFrame() steps a single frame. The last two tests feed tables of numbers to free functions,
 * and the thread test also changes the process environment and puts it back.
 */
#include "PallexApplication.h"
#include "harw/PxGlxWindow.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An application with no window: records what the loop calls.
class LoopApp : public PallexApplicationBase {
public:
    LoopApp(PxSint32 w = 0, PxSint32 h = 0, PxSint32 rw = 0, PxSint32 rh = 0, PxSint32 vs = 0)
        : PallexApplicationBase(nullptr, w, h, rw, rh, vs, 0, nullptr) {}

    // Leaves no trace entry, so the trace of a run begins with Initialize.
    PxBool OneTimeSceneInit() override { return PX_TRUE; }
    PxBool Initialize() override { trace.push_back("Initialize"); return initOk; }
    // The end flag is set in the middle of a frame, which still reaches its EndFrame before the
    // loop stops.
    PxBool Process() override
    {
        trace.push_back("Process");
        if (++frames == endAfter) setEndFlag();
        return PX_TRUE;
    }
    PxBool Finalize() override { trace.push_back("Finalize"); return PX_TRUE; }
    PxBool BeginFrame() override { trace.push_back("Begin"); return PX_TRUE; }
    PxBool EndFrame() override { trace.push_back("End"); return PX_TRUE; }
    PxBool GenerateWindow(void*) override { return PX_TRUE; }
    PxBool ChangeMouseCursorDisplay(unsigned disp) override
    {
        trace.push_back(disp ? "CursorOn" : "CursorOff");
        return PX_TRUE;
    }
    // Steps the loop by hand with neither Initialize nor Finalize, so those names are missing from
    // the traces of tests that use it.
    void OneFrame() { RunOneFrame(); }

    std::vector<std::string> trace;
    PxBool initOk = PX_TRUE;
    int frames = 0;
    // Compared with == after the increment, so the first frame counts as 1 and a value of 0 would
    // not end Run().
    int endAfter = 3;
};

using Trace = std::vector<std::string>;

}  // namespace

TEST(PallexApplication, DefaultsForZeroArguments)
{
    LoopApp app;
    EXPECT_EQ(app.GetWidth(), 640);
    EXPECT_EQ(app.GetHeight(), 480);
    EXPECT_EQ(app.GetResoW(), 640);
    EXPECT_EQ(app.GetResoH(), 480);
    EXPECT_EQ(app.GetVSync(), 60);
    EXPECT_EQ(std::string(app.GetCaption()),
              "\x83\x54\x83\x93\x83\x76\x83\x8B\x83\x74\x83\x8C\x81\x5B\x83\x80\x83\x8F\x81\x5B\x83\x4E");
    EXPECT_EQ(g_pApp, &app);
}

TEST(PallexApplication, RunEndsAfterTheFrameThatSetTheEndFlag)
{
    LoopApp app;
    app.endAfter = 2;
    EXPECT_EQ(app.Run(), 0);
    // The first frame hides the cursor: the wanted and applied states start apart.
    EXPECT_EQ(app.trace, (Trace{"Initialize", "Begin", "CursorOff", "Process", "End", "Begin", "Process", "End",
                                "Finalize"}));
}

TEST(PallexApplication, FailedInitializeSkipsTheLoopButFinalizes)
{
    LoopApp app;
    app.initOk = PX_FALSE;
    app.Run();
    EXPECT_EQ(app.trace, (Trace{"Initialize", "Finalize"}));
}

TEST(PallexApplication, InactiveApplicationRunsNoFrame)
{
    LoopApp app;
    app.SetActive(PX_FALSE);
    app.OneFrame();
    app.OneFrame();
    EXPECT_TRUE(app.trace.empty());
}

TEST(PallexApplication, CursorChangeWithinOneFrameIsNotApplied)
{
    LoopApp app;
    // Each call returns the value it replaces: 1, then 0, then 1 in this test. Without this one
    // the first frame would add CursorOff, as it does under Run().
    EXPECT_EQ(app.SetDisableMouseCursor(0), 1);  // shown from the start
    app.OneFrame();
    EXPECT_EQ(app.trace, (Trace{"Begin", "Process", "End"}));
    app.trace.clear();
    EXPECT_EQ(app.SetDisableMouseCursor(1), 0);
    EXPECT_EQ(app.SetDisableMouseCursor(0), 1);
    app.OneFrame();
    EXPECT_EQ(app.trace, (Trace{"Begin", "Process", "End"}));
}

TEST(PxVidMode, RefreshAndChoice)
{
    // 1360 × 768 with totals 1792 × 795: dot clock for 58 Hz and 57 Hz.
    const PxVidModeLine m58 = {82632, 1360, 1792, 768, 795};   // 58.0 Hz
    // The rate is the dot clock times 1000 over the product of the totals: 81205000 / (1792 × 795)
    // = 81205000 / 1424640, just over 57.
    const PxVidModeLine m57 = {81205, 1360, 1792, 768, 795};   // 57.0 Hz
    const PxVidModeLine m60 = {85500, 1360, 1792, 768, 795};   // 60.0 Hz
    const PxVidModeLine other = {85500, 1366, 1792, 768, 795};
    EXPECT_EQ(PxVidModeRefresh(m58), 58u);
    EXPECT_EQ(PxVidModeRefresh(m57), 57u);
    // The expected value is an index into modes, or -1. In the third row index 0 has the wrong
    // width and index 1 is 3 Hz off, so 2 wins although the closer 60 Hz mode follows.
    struct Case {
        std::vector<PxVidModeLine> modes;
        PxSint32 expected;
    } cases[] = {
        {{m58}, 0},              // 2 Hz off: taken
        {{m57}, -1},             // exactly 3 Hz off: refused
        {{other, m57, m58, m60}, 2},  // first match wins
        {{other}, -1},           // size must match exactly
        {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PxVidModeChoose(c.modes.data(), PxSint32(c.modes.size()), 1360, 768, 60), c.expected);
    }
    // Totals of 0 would make the divisor 0; the rate is then reported as 0.
    const PxVidModeLine zero = {1000, 640, 0, 480, 0};
    EXPECT_EQ(PxVidModeRefresh(zero), 0u);
}

TEST(PallexWindow, TheRendererDrawsWithOneThreadMoreThanTheCoresUnlessTheEnvironmentSaysOtherwise)
{
    // The count is cores + 1, held between 2 and 32: 0 gives 1 and is raised to 2, 200 is cut to
    // 32.
    const struct {
        PxSint32 cores, threads;
    } cases[] = {{0, 2}, {1, 2}, {2, 3}, {15, 16}, {31, 32}, {32, 32}, {200, 32}};
    for (const auto& c : cases) EXPECT_EQ(PxRendererThreadCount(c.cores), c.threads) << c.cores;

    const char* before = std::getenv("LP_NUM_THREADS");
    // Copied because later setenv and unsetenv calls may invalidate the text getenv returned.
    const std::string kept = before ? before : "";
    // The expected count comes from the cores this process may run on, not from all those in the
    // machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    unsetenv("LP_NUM_THREADS");
    PxGlxSetRendererThreads();
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::atoi(std::getenv("LP_NUM_THREADS")), PxRendererThreadCount(PxSint32(CPU_COUNT(&set))));
    setenv("LP_NUM_THREADS", "7", 1);
    PxGlxSetRendererThreads();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");
    if (before) setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
}
