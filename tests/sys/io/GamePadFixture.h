// Test fixture: the framework's input servers and the game's pads, stepped
// in the program's frame order (no devices, no display).
#pragma once
#include "io/Pad.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include "PxPadServer.h"
#include "Resolution.h"
#include "harw/PxJoystick.h"

namespace padtest {

inline XEvent ButtonEvent(int type, unsigned button)
{
    XEvent e{};
    e.type = type;
    e.xbutton.button = button;
    return e;
}

inline XEvent Motion(int x, int y)
{
    XEvent e{};
    e.type = MotionNotify;
    e.xmotion.x = x;
    e.xmotion.y = y;
    return e;
}

// The frame order of the program: input servers, then the game's PadUpdate.
struct GamePadFixture : ::testing::Test {
    void SetUp() override
    {
        PxJoystickNone();
        ASSERT_TRUE(PxPadServerInitLibrary());
        ASSERT_TRUE(PxPadServerInit());
        ASSERT_TRUE(PxKeybdServerInitLibrary(1));
        ASSERT_TRUE(PxKeybdServerInit());
        ASSERT_TRUE(PxMouseServerInitLibrary(1));
        ASSERT_TRUE(PxMouseServerInit());
        PadInit();
        Frame();   // the servers' first steps only arm them
    }
    void TearDown() override
    {
        PadExit();
        PxMouseServerFinish();
        PxKeybdServerFinish();
        PxPadServerFinish();
        PxJoystickSetOpenFunc(nullptr);
        ResolutionReset();
    }
    // No joystick devices: the ports stay idle whatever the machine has.
    static void PxJoystickNone()
    {
        PxJoystickSetOpenFunc([](PxSint32, PxSint32*, PxSint32*) -> PxSint32 { return -1; });
    }
    void Frame()
    {
        PxPadServerExecute();
        PxMouseServerExecute();
        PxKeybdServerExecute();
        PadUpdate();
    }
    void Key(unsigned code, bool down) { PxKeybdServerGetCurrent()->UpdateKeyState(PxUint8(code), down ? 0x80 : 0, down ? 0xFF : 0x7F); }
    void Mouse(const XEvent& e) { PxMouseServerUpdate(&e); }
};

}  // namespace padtest

using namespace padtest;
