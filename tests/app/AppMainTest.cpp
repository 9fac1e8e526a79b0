#include "AppMain.h"
#include "BriCallFunc.h"
#include "KalvretFile.h"
#include "FrameRateMgr.h"
#include "PxTimer.h"
#include "PxFileServer.h"
#include "PxMouse.h"
#include "PxPadServer.h"
#include "SysMain.h"
#include "io/MouseMgr.h"
#include "io/Pad.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;
std::vector<std::string> g_mouse;

class PassTask : public VlTask {
public:
    using VlTask::VlTask;
    void Pre() override { g_trace.push_back("Pre"); }
    void Main() override { g_trace.push_back("Main"); }
    void Draw() override { g_trace.push_back("Draw"); }
    void Post() override { g_trace.push_back("Post"); }
};

// Each Main pass: the mouse's left button as the game reads it ("down",
// "press" on its first pass down, "up").
class MouseTask : public VlTask {
public:
    using VlTask::VlTask;
    void Main() override
    {
        g_mouse.push_back(g_Mouse.Press(PX_MOUSE_BUTTON_LEFT) ? "press"
                          : g_Mouse.On(PX_MOUSE_BUTTON_LEFT)  ? "down"
                                                              : "up");
    }
};

void LeftButton(int type)
{
    XEvent e{};
    e.type = type;
    e.xbutton.button = Button1;
    PxMouseServerUpdate(&e);
}

}  // namespace

// One start-up only per program (the debug configuration traps a second
// gun manager): the catch-up passes' inputs are checked here too.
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
    ASSERT_TRUE(PxMouseServerInitLibrary(1));
    ASSERT_TRUE(PxMouseServerInit());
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

    // Each catch-up pass is a frame for the inputs: a click whose press and
    // release both came before the frame's step is down for the first pass
    // only (else the gun's firing interval runs out within the passes and one
    // click fires twice), while a button held on stays down through every pass.
    new MouseTask(g_TaskSystem);
    PxMouseServerExecute();   // the first step arms the server
    struct Case {
        const char* name;
        bool released;
        std::vector<std::string> passes;
    };
    const Case cases[] = {
        {"click shorter than a frame", true, {"press", "up", "up"}},
        {"button pressed and held", false, {"press", "down", "down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeftButton(ButtonPress);
        if (c.released) LeftButton(ButtonRelease);
        PxMouseServerExecute();   // the frame's step
        clock.Advance(16666 * 3);
        FrameRateMgr_ExecServer();
        ASSERT_EQ(FrameRateMgr_GetSkipFrames(), 2);
        g_mouse.clear();
        AppMain();
        EXPECT_EQ(g_mouse, c.passes);
    }
    AppExit();
    EXPECT_FALSE(FrameRateMgr_Exists());
    EXPECT_EQ(g_TaskSystem, nullptr);
    PxMouseServerFinish();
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
