// Needs an X display with GLX (Xvfb with Mesa): the window, its size, and a
// few frames of the loop.
#include "PallexApplication.h"
#include "PxKeybd.h"
#include "PxMouse.h"
#include "harw/PxClock.h"
#include "harw/PxGlxWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <GL/gl.h>

#include <chrono>
#include <functional>

namespace {

class WindowApp : public PallexApplication {
public:
    WindowApp(PxSint32 w, PxSint32 h) : WindowApp(w, h, w, h) {}
    WindowApp(PxSint32 w, PxSint32 h, PxSint32 resoW, PxSint32 resoH)
        : PallexApplication("test", w, h, resoW, resoH, 60, 0, nullptr) {}
    PxBool Process() override
    {
        glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (++frames == 3) setEndFlag();
        return PX_TRUE;
    }
    PxBool EndFrame() override
    {
        SwapBuffers();
        return PX_TRUE;
    }
    int frames = 0;
};

// Runs a hook each frame until it asks for the end.
class ProbeApp : public PallexApplication {
public:
    ProbeApp(PxSint32 w, PxSint32 h, std::function<bool(int frame)> hook)
        : PallexApplication("probe", w, h, w, h, 60, 0, nullptr), m_hook(std::move(hook))
    {
    }
    PxBool Process() override
    {
        if (!m_hook(++m_frame)) setEndFlag();
        return PX_TRUE;
    }
    PxBool EndFrame() override
    {
        SwapBuffers();
        return PX_TRUE;
    }

private:
    std::function<bool(int)> m_hook;
    int m_frame = 0;
};

bool HaveDisplay()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

}  // namespace

TEST(PallexWindow, OpensAtTheRequestedSizeAndRunsFrames)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    PxFakeClock clock;  // pacing advances the fake clock instead of sleeping
    PxClockSource* previous = PxClockSetSource(&clock);
    {
        WindowApp app(640, 480);
        ASSERT_TRUE(app.Create(nullptr));
        XWindowAttributes attr;
        XGetWindowAttributes(app.GetDisplayHandle(), app.GetWindowHandle(), &attr);
        EXPECT_EQ(attr.width, 640);
        EXPECT_EQ(attr.height, 480);
        EXPECT_EQ(attr.x, 0);
        EXPECT_EQ(attr.y, 0);
        EXPECT_EQ(attr.border_width, 0);
        // Keys, buttons, motion, exposure, visibility, structure and focus.
        EXPECT_EQ(attr.your_event_mask & 0x2B804FL, 0x2B804FL);
        // The caption names the window and its icon.
        char* name = nullptr;
        char* icon = nullptr;
        if (XFetchName(app.GetDisplayHandle(), app.GetWindowHandle(), &name)) {
            EXPECT_STREQ(name, "test");
            XFree(name);
        } else {
            ADD_FAILURE() << "no window name";
        }
        if (XGetIconName(app.GetDisplayHandle(), app.GetWindowHandle(), &icon)) {
            EXPECT_STREQ(icon, "test");
            XFree(icon);
        } else {
            ADD_FAILURE() << "no icon name";
        }
        GLint depth = 0, stencil = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        EXPECT_GE(depth, 16);
        EXPECT_GE(stencil, 8);
        EXPECT_NE(PxKeybdServerGetCurrent(), nullptr);
        EXPECT_NE(PxMouseServerGetCurrent(), nullptr);
        const PxSint32 blanks = PxGlxBlankCursorCreations();
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.frames, 3);
        EXPECT_EQ(PxGlxBlankCursorCreations(), blanks + 1);  // the first frame hid the cursor
        app.ChangeMouseCursorDisplay(0);
        EXPECT_EQ(PxGlxBlankCursorCreations(), blanks + 1);  // made once, then kept
        EXPECT_EQ(PxKeybdServerGetCurrent(), nullptr);
        // Three swaps paced to three vertical counts.
        EXPECT_GE(clock.now, 3 * PX_CLOCK_VSYNC_MICRO);
    }
    PxClockSetSource(previous);
}

// Without a mode line of the requested size the window stays in the current
// mode; it then lies where the mode's screen would show it: a window of the
// screen's size at the top-left corner, a smaller one (320x240 on 640x480,
// 1280x768 on 1280x960) centred in the screen's size, wholly on the display.
TEST(PallexWindow, LiesInsideTheScreenAtEverySizeOfTheTable)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    const struct {
        PxSint32 w, h, resoW, resoH, x, y;
    } cases[] = {
        {640, 480, 640, 480, 0, 0},
        {1360, 768, 1360, 768, 0, 0},
        {320, 240, 640, 480, 160, 120},
        {1280, 768, 1280, 960, 0, 96},
    };
    for (const auto& c : cases) {
        WindowApp app(c.w, c.h, c.resoW, c.resoH);
        ASSERT_TRUE(app.Create(nullptr));
        Window child;
        int x = -1, y = -1;
        XTranslateCoordinates(app.GetDisplayHandle(), app.GetWindowHandle(), DefaultRootWindow(app.GetDisplayHandle()),
                              0, 0, &x, &y, &child);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h << " on " << c.resoW << "x" << c.resoH;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h << " on " << c.resoW << "x" << c.resoH;
        app.setEndFlag();
        app.Run();
    }
    PxClockSetSource(previous);
}

// Under Xvfb there is no video-mode switch: the window stands on the
// desktop's mode and does not hold the pointer. A pointer moved out of it
// (as a user's hand moves it) stands outside, where the cabinet's panel
// reads the gun off screen; moved back it is inside again; another client
// can take the pointer meanwhile.
TEST(PallexWindow, AWindowOnTheCurrentModeLetsThePointerLeave)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    PxSint32 seen[2][2] = {};
    int grab = -1;
    {
        Window window = 0;
        // Each warp is read in the first frame that sees the pointer there,
        // or after 10 s (the fake clock runs the frames unpaced, and the
        // events of a busy server come late).
        using Steady = std::chrono::steady_clock;
        int phase = 0;
        Steady::time_point since = Steady::now(), warped = since;
        const auto warp = [&](int x, int y) {
            XWarpPointer(other, None, window, 0, 0, 0, 0, x, y);
            XSync(other, False);
            warped = Steady::now();
        };
        constexpr int kTarget[3][2] = {{0, 0}, {700, 240}, {100, 120}};
        ProbeApp app(640, 480, [&](int) {
            const DIMOUSESTATE* st = PxMouseServerGetCurrent()->GetState();
            const bool waited = Steady::now() - since > std::chrono::seconds(10);
            const bool there = phase > 0 && st->x == kTarget[phase][0] && st->y == kTarget[phase][1];
            if (phase == 0) {
                // Warped only once the window stands on the screen.
                XWindowAttributes wa{};
                if (!XGetWindowAttributes(other, window, &wa) || wa.map_state != IsViewable) return true;
                warp(700, 240);
                phase = 1, since = warped;
            } else if (!there && !waited && Steady::now() - warped > std::chrono::seconds(1)) {
                // A loaded server may drop a warp: again (a pointer already
                // there sends no motion, so a missed event still fails).
                warp(kTarget[phase][0], kTarget[phase][1]);
            } else if (phase == 1 && (there || waited)) {
                seen[0][0] = st->x;
                seen[0][1] = st->y;
                grab = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
                XUngrabPointer(other, CurrentTime);
                warp(100, 120);
                phase = 2, since = warped;
            } else if (phase == 2 && (there || waited)) {
                seen[1][0] = st->x;
                seen[1][1] = st->y;
                return false;
            }
            return true;
        });
        ASSERT_TRUE(app.Create(nullptr));
        window = Window(app.GetWindowHandle());
        EXPECT_EQ(app.Run(), 0);
    }
    XCloseDisplay(other);
    PxClockSetSource(previous);
    EXPECT_EQ(seen[0][0], 700);
    EXPECT_EQ(seen[0][1], 240);
    EXPECT_EQ(grab, GrabSuccess);
    EXPECT_EQ(seen[1][0], 100);
    EXPECT_EQ(seen[1][1], 120);
}

// Events are taken from the queue while no frame runs: a key press reaches
// the keyboard server and shows once frames run again; an expose event is
// taken and dropped.
TEST(PallexWindow, AnInactiveApplicationStillDrainsItsEvents)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    {
        class StepApp : public WindowApp {
        public:
            StepApp() : WindowApp(640, 480) {}
            void OneFrame() { RunOneFrame(); }
        } app;
        ASSERT_TRUE(app.Create(nullptr));
        Display* dpy = app.GetDisplayHandle();
        const Window win = Window(app.GetWindowHandle());
        app.OneFrame();   // the keyboard server's first step clears its state
        XSync(dpy, False);
        while (XPending(dpy)) {
            XEvent drop;
            XNextEvent(dpy, &drop);
        }

        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = dpy;
        key.xkey.window = win;
        key.xkey.root = DefaultRootWindow(dpy);
        key.xkey.keycode = XKeysymToKeycode(dpy, XK_Return);
        key.xkey.same_screen = True;
        const PxUint8 code = PxKeybdEventToCode(&key);
        ASSERT_NE(code, 0);
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.display = dpy;
        expose.xexpose.window = win;
        expose.xexpose.width = 10;
        expose.xexpose.height = 10;
        XSendEvent(dpy, win, False, 0, &expose);
        XSendEvent(dpy, win, False, 0, &key);
        XSync(dpy, False);
        ASSERT_GE(XPending(dpy), 2);

        app.SetActive(PX_FALSE);
        app.OneFrame();
        EXPECT_EQ(XPending(dpy), 0);
        EXPECT_EQ(app.frames, 1);   // no frame ran
        app.SetActive(PX_TRUE);
        app.OneFrame();
        EXPECT_EQ(app.frames, 2);
        ASSERT_NE(PxKeybdServerGetData(), nullptr);
        EXPECT_NE(PxKeybdServerGetData()[code], 0);
        app.setEndFlag();
        app.Run();
    }
    PxClockSetSource(previous);
}
