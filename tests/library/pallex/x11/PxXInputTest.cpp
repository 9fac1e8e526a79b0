// Needs an X display (run under Xvfb): key events of the current server come
// out as the cabinet's key codes.
#include "PxKeybd.h"
#include "harw/PxXInput.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Opens a display connection of its own for each test. A skip in SetUp still runs TearDown, hence
// the null check there.
struct PxXInput : ::testing::Test {
    void SetUp() override
    {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) GTEST_SKIP() << "no X display";
    }
    void TearDown() override
    {
        if (dpy) XCloseDisplay(dpy);
    }
    // Builds the event in memory without sending it; the keycode comes from the display's own key
    // map.
    XEvent Key(int type, KeySym sym, unsigned state = 0)
    {
        XEvent e{};
        e.type = type;
        e.xkey.display = dpy;
        e.xkey.keycode = XKeysymToKeycode(dpy, sym);
        e.xkey.state = state;
        return e;
    }
    Display* dpy = nullptr;
};

}  // namespace

TEST_F(PxXInput, KeysComeOutAsCabinetCodes)
{
    struct Case { KeySym sym; PxUint8 code; } cases[] = {
        {XK_Escape, 9}, {XK_BackSpace, 22}, {XK_Return, 36}, {XK_a, 38}, {XK_Up, 98},
        {XK_Left, 100}, {XK_Right, 102}, {XK_Down, 104}, {XK_1, 10}, {XK_F12, 96},
    };
    for (const Case& c : cases) {
        XEvent e = Key(KeyPress, c.sym);
        // XKeysymToKeycode gives 0 for a symbol that no key carries, which would make the
        // comparison below meaningless.
        ASSERT_NE(e.xkey.keycode, 0u) << XKeysymToString(c.sym);
        EXPECT_EQ(PxKeybdEventToCode(&e), c.code) << XKeysymToString(c.sym);
    }
}

TEST_F(PxXInput, ModifiersDoNotChangeTheKey)
{
    XEvent e = Key(KeyPress, XK_a, ShiftMask);
    EXPECT_EQ(PxKeybdEventToCode(&e), 38);
    XEvent one = Key(KeyPress, XK_1, ShiftMask);
    EXPECT_EQ(PxKeybdEventToCode(&one), 10);
}

TEST_F(PxXInput, ServerStateFollowsEventsAndAutoRepeatIsRestored)
{
    PxKeybdServerSetDisplay(dpy);
    PxKeybdServerInitLibrary(1);
    PxKeybdServerInit();
    // The server's first step clears its state, so it has to run before the key press is fed in.
    PxKeybdServerExecute();
    XKeyboardState ks;
    XGetKeyboardControl(dpy, &ks);
    EXPECT_EQ(ks.global_auto_repeat, AutoRepeatModeOff);
    PxKeybd k;
    XEvent e = Key(KeyPress, XK_Up);
    // Update takes the event in; the step after it makes the press visible to Press.
    PxKeybdServerUpdate(&e);
    PxKeybdServerExecute();
    EXPECT_TRUE(k.Press(98));
    PxKeybdServerFinish();
    XGetKeyboardControl(dpy, &ks);
    EXPECT_EQ(ks.global_auto_repeat, AutoRepeatModeOn);
    // TearDown closes this connection, so the keyboard server must let go of it first.
    PxKeybdServerSetDisplay(nullptr);
}
