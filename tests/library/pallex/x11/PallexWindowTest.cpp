// Needs an X display with GLX (Xvfb with Mesa): the window, its size, and a
// few frames of the loop.
#include "PallexApplication.h"
#include "PxKeybd.h"
#include "PxMouse.h"
#include "harw/PxClock.h"
#include "harw/PxGlxWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <GL/gl.h>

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
