// The open debug menu and the debug graph drawn through the render passes on
// a 640 x 480 context with the game's camera slots: the menu's box, its
// cursor bar and the graph's lines, probed by pixel.
#include "GL/qnGL.h"
#include "AppMeasureLoad.h"
#include "CamMgr.h"
#include "DvDCpuMeter.h"
#include "DebugGraph.h"
#include "DebugMenu.h"
#include "DevSndTest.h"
#include "DvEnv.h"
#include "EnvMgr.h"
#include "GLXTestContext.h"
#include "GrabBmp.h"
#include "ZtPrint.h"
#include "RenderSystemGLRig.h"
#include "SoundRig.h"
#include "Resolution.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kW = 640, kH = 480;
using Rgb = std::array<int, 3>;

class DebugMenuGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new GLXTestContext(kW, kH); }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        ResolutionReset();
        SetResolutionType(1);
        rig_.Start(kW, kH, 0);
        ASSERT_FALSE(HasFatalFailure());
        EnvMgrInit();
        CamMgrInit();
        for (int id = 0; id < ENV_ID_MAX; ++id) CamMgr_SetCam(EnvMgr_GetEnvPtr(id), id);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        DebugMenuDestroy();
        CamMgrExit();
        EnvMgrExit();
        rig_.Stop();
        ResolutionReset();
    }
    static Rgb Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static bool Near(const Rgb& a, const Rgb& b) { return std::abs(a[0] - b[0]) < 12 && std::abs(a[1] - b[1]) < 12 && std::abs(a[2] - b[2]) < 12; }

    static inline GLXTestContext* s_ctx = nullptr;
    RenderSystemGLRig rig_;
};
}  // namespace

TEST_F(DebugMenuGL, TheOpenMenuDrawsItsBoxAndCursorBarIntoItsPass)
{
    DebugMenuInit();
    PxUint32 flag = 0;
    DebugMenuAddToggle("Debug", "A Long Toggle Name", &flag);
    DebugMenuAddToggle("Debug2", "B", &flag);
    g_pDebugMenuContext->m_fActive = 1;
    DebugMenuDraw();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    // The root's box from (16, 12); its first row's cursor bar from (20, 19), 16 + 3 high.
    EXPECT_TRUE(Near(Pixel(40, 25), Rgb{0xC0, 0x80, 0x80}));
    const Rgb box = Pixel(40, 42);   // the translucent box over black: still black-ish
    EXPECT_LT(box[0], 8);
    EXPECT_TRUE(Near(Pixel(300, 200), Rgb{0, 0, 0}));
}

namespace {
// Whether a pixel of the rectangle [x0, x1] x [y0, y1] has the colour.
bool AnyNear(int x0, int y0, int x1, int y1, const Rgb& want)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            unsigned char p[4] = {};
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            if (std::abs(p[0] - want[0]) < 12 && std::abs(p[1] - want[1]) < 12 && std::abs(p[2] - want[2]) < 12)
                return true;
        }
    return false;
}
}  // namespace

// An entered sub-menu: its row's bar in the entered colour and its arrow
// bright, the other sub-menu's arrow dim; a menu longer than the screen
// shows the down arrows under its last visible row, and the up arrows over
// its first once scrolled.
TEST_F(DebugMenuGL, TheMarksOfEnteredAndLongMenusAreDrawn)
{
    DebugMenuInit();
    PxUint32 flag = 0;
    DebugMenuAddToggle("Debug", "A", &flag);
    DebugMenuAddToggle("Debug2", "B", &flag);
    g_pDebugMenuContext->m_fActive = 1;
    g_pDebugMenuContext->SetSelected("Debug");
    DebugMenuDraw();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    DebugMenu& root = g_pDebugMenuContext->m_mainMenu;
    ASSERT_EQ(root.m_menuWidth, 48 + 16) << "\"Debug2\", 6 characters, and the box's 16";
    EXPECT_TRUE(Near(Pixel(40, 25), Rgb{0x80, 0x40, 0x40})) << "the entered row's bar";
    // Each arrow's base: a 14-pixel line at x = 16 + box width - 2, from 7
    // above to 7 below its row's middle (rows at 20 and 36, 16 high).
    const int baseX = 16 + root.m_menuWidth - 2;
    EXPECT_TRUE(AnyNear(baseX - 1, 24, baseX + 1, 32, Rgb{0xFF, 0xFF, 0x01})) << "the entered row's arrow, bright";
    EXPECT_FALSE(AnyNear(baseX - 1, 40, baseX + 1, 48, Rgb{0xFF, 0xFF, 0x01}));
    EXPECT_TRUE(AnyNear(baseX - 1, 40, baseX + 1, 48, Rgb{0x80, 0x80, 0x01})) << "the other row's arrow, dim";

    DebugMenuDestroy();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DebugMenuInit();
    char name[8];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(name, sizeof name, "T%02d", i);
        DebugMenuAddToggle("", name, &flag);
    }
    g_pDebugMenuContext->m_fActive = 1;
    DebugMenuDraw();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    DebugMenu& longMenu = g_pDebugMenuContext->m_mainMenu;
    ASSERT_EQ(longMenu.m_lastItemIndex, 24u) << "25 rows fit in 480 - 80";
    ASSERT_EQ(longMenu.m_menuYPos, 0) << "moved down to the top";
    // Down arrows: bases 2 below the row after the last visible (y 16 + 8 +
    // 25 x 16 = 424), around the box's middle.
    const int mid = 16 + 8 + longMenu.m_menuWidth / 2;
    EXPECT_TRUE(AnyNear(mid - 6, 425, mid + 6, 427, Rgb{0xFF, 0xFF, 0x01})) << "the down arrows";
    EXPECT_FALSE(AnyNear(mid - 6, 21, mid + 6, 23, Rgb{0xFF, 0xFF, 0x01})) << "no up arrows at the top";
    longMenu.m_topItemIndex = 5;
    longMenu.m_currentItemIndex = 5;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DebugMenuDraw();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    // Up arrows: bases 2 above the first row (y 24), the apexes 10 above.
    EXPECT_TRUE(AnyNear(mid - 6, 21, mid + 6, 23, Rgb{0xFF, 0xFF, 0x01})) << "the up arrows once scrolled";
}

TEST_F(DebugMenuGL, TheGraphDrawsItsFrameZeroLineAndData)
{
    CDebugGraph graph;
    graph.Initialize(400);
    graph.SetPosition(20, 20);
    graph.SetSize(400, 200);
    graph.SetMinMaxValue(-100, 100);
    for (int i = 0; i < 400; ++i) graph.PushValue(50.0f);
    EnvMgr_SetEnv(ENV_ID_SPRITE);
    graph.Draw();
    EnvMgr_RenderEnv(ENV_ID_SPRITE);
    int frameAt = -1;   // the frame's left edge
    for (int x = 16; x < 25 && frameAt < 0; ++x) frameAt = Near(Pixel(x, 100), Rgb{0xAA, 0xAA, 0xAA}) ? x : -1;
    EXPECT_NEAR(frameAt, 20, 1);
    EXPECT_TRUE(Near(Pixel(200, 120), Rgb{0x88, 0x88, 0x88}));   // the zero line in the middle
    EXPECT_TRUE(Near(Pixel(200, 70), Rgb{0xFF, 0xFF, 0xFF}));    // the data at 50: a quarter down
    EXPECT_TRUE(Near(Pixel(200, 170), Rgb{0, 0, 0}));
}

TEST_F(DebugMenuGL, AGraphWhoseRangeHoldsNoZeroDrawsNoZeroLine)
{
    CDebugGraph graph;
    graph.Initialize(400);
    graph.SetPosition(20, 20);
    graph.SetSize(400, 200);
    graph.SetMinMaxValue(10, 110);   // zero would lie 20 below the frame, at y 240
    for (int i = 0; i < 430; ++i) graph.PushValue(60.0f);   // the data at y 120
    EnvMgr_SetEnv(ENV_ID_SPRITE);
    graph.Draw();
    EnvMgr_RenderEnv(ENV_ID_SPRITE);
    EXPECT_TRUE(Near(Pixel(100, 240), Rgb{0, 0, 0}));
    // 430 values: the time marks every 60 from 430 mod 60 = 10 values before
    // the right edge, at x 20 + 400 - 10 - 60 k (a pixel either side).
    auto markAt = [](int x) {
        for (int dx = -1; dx <= 1; ++dx)
            if (Near(Pixel(x + dx, 170), Rgb{0x88, 0x88, 0x88})) return true;
        return false;
    };
    EXPECT_TRUE(markAt(410));
    EXPECT_TRUE(markAt(350));
    EXPECT_FALSE(markAt(380));
}

TEST_F(DebugMenuGL, TheSoundTestScreenDrawsItsListTracksAndSliders)
{
    const std::filesystem::path here = std::filesystem::current_path();   // the rig works in a folder of its own
    SoundRig sound;
    sound.Start();
    ASSERT_FALSE(HasFatalFailure());
    auto system = std::make_unique<VlTaskSystem>();
    auto mode = std::make_unique<CDevSndTest>(new VlTask(system.get()));
    mode->Main();
    mode->Draw();
    EnvMgr_RenderEnv(ENV_ID_OVERLAY);
    // The list from (20, 124): even rows 0x202020, odd 0x404040; the active
    // track from (228, 124) in 0x800000; the sliders' rails.
    EXPECT_TRUE(Near(Pixel(150, 134), Rgb{0x20, 0x20, 0x20}));
    EXPECT_TRUE(Near(Pixel(150, 150), Rgb{0x40, 0x40, 0x40}));
    EXPECT_TRUE(Near(Pixel(300, 150), Rgb{0x80, 0x00, 0x00}));
    // The other tracks 32 high below it: odd rows 0x404040, even 0x202020.
    EXPECT_TRUE(Near(Pixel(300, 124 + 32 + 16), Rgb{0x40, 0x40, 0x40}));
    EXPECT_TRUE(Near(Pixel(300, 124 + 64 + 16), Rgb{0x20, 0x20, 0x20}));
    // The first track's slider from (530, 127), 160 x 25: its rail in white
    // along row 139 from x 534 (its knob at value 1.0 lies past this display).
    int rail = 0;
    for (int x = 536; x < 630; ++x) rail += Near(Pixel(x, 139), Rgb{0xFF, 0xFF, 0xFF});
    EXPECT_GE(rail, 80);
    // The panel inside the 640 x 480 screen, written for a person to look at.
    ZtFlushPrint();
    WriteBmp((here / "soundtest-640x480.bmp").c_str(), GrabRgb(kW, kH), kW, kH);
    mode.reset();
    sound.Stop();
}

TEST_F(DebugMenuGL, TheLoadMeasureStartsTheMeterAndMakesAFenceOnlyWithTheExtension)
{
    ASSERT_TRUE(qngGLCaps.filled);
    AppMeasureLoadInit();
    EXPECT_EQ(LoadFenceBuf != 0, qngGLCaps.NV_fence != 0);
    EXPECT_FALSE(DvDCpuMeterInit(DV_DCPU_POSITION_UR1));   // the measure's meter exists
    AppMeasureLoadExec(0);
    AppMeasureLoadFinish();
    EXPECT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_UR1));
    DvDCpuMeterFinish();
}
