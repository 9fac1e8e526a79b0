// Developer windows drawn through the debug pass on a 640 x 480 context:
// the frame's title bar, body and outline, a list box's bars and a pushed
// component's face, probed by pixel and written to window-toolkit.bmp.
#include "GL/qnGL.h"
#include "CamMgr.h"
#include "DebugWindowMgr.h"
#include "EnvMgr.h"
#include "GLXTestContext.h"
#include "ListBox.h"
#include "RenderSystemGLRig.h"
#include "Resolution.h"
#include "io/MouseMgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Rgb = std::array<int, 3>;

WINDOWDEF Def(int x, int y, int w, int h, const char* caption)
{
    WINDOWDEF d{};
    d.x = x, d.y = y, d.wx = w, d.hy = h;
    std::snprintf(d.caption, sizeof d.caption, "%s", caption);
    return d;
}

template <int kW, int kH, PxUint32 kResolution>
class WindowsOnScreen : public ::testing::Test {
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
        SetResolutionType(kResolution);
        // The list's cursor bar follows the pointer: put back at the origin,
        // outside every window, whatever an earlier test left.
        g_Mouse.Init();
        g_Mouse.Exit();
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
    static bool Near(const Rgb& a, const Rgb& b)
    {
        return std::abs(a[0] - b[0]) < 12 && std::abs(a[1] - b[1]) < 12 && std::abs(a[2] - b[2]) < 12;
    }
    static int WriteBmp(const char* path)
    {
        std::vector<unsigned char> rgb(static_cast<size_t>(kW * kH * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        const int stride = (kW * 3 + 3) & ~3;
        std::string f(54, '\0');
        auto put32 = [&](size_t at, unsigned v) {
            for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        };
        f[0] = 'B', f[1] = 'M';
        put32(2, unsigned(54 + stride * kH)), put32(10, 54), put32(14, 40), put32(18, kW), put32(22, kH);
        f[26] = 1, f[28] = 24;
        int lit = 0;
        for (int y = 0; y < kH; ++y) {
            std::string row(size_t(stride), '\0');
            for (int x = 0; x < kW; ++x) {
                const unsigned char* p = &rgb[(size_t(y) * kW + size_t(x)) * 3];
                row[size_t(x) * 3] = char(p[2]), row[size_t(x) * 3 + 1] = char(p[1]), row[size_t(x) * 3 + 2] = char(p[0]);
                lit += (p[0] | p[1] | p[2]) != 0;
            }
            f += row;
        }
        if (FILE* out = std::fopen(path, "wb")) {
            std::fwrite(f.data(), 1, f.size(), out);
            std::fclose(out);
        }
        return lit;
    }

    static inline GLXTestContext* s_ctx = nullptr;
    RenderSystemGLRig rig_;
};
using VWindowGL = WindowsOnScreen<640, 480, 1>;
using VWindowWideGL = WindowsOnScreen<1360, 768, 20>;
}  // namespace

TEST_F(VWindowGL, WindowsDrawTheirFramesBarsAndComponentsIntoTheDebugPass)
{
    VWindowMain main;
    gWindowMain = &main;
    auto* list = new ListBoxWidget(Def(40, 60, 200, 160, "List"));
    list->SetListDrawPosition(16, 24);
    for (const char* row : {"alpha", "beta", "gamma", "delta"}) list->AddLast(0, row);
    list->SetSelectNo(2);
    float value = 1.0f;
    auto* tool = new VDebugWindowEnemy(Def(320, 60, 248, 120, "Enemy Editor"));
    tool->AddSpinButton(2, 6, "%5.3f", &value, 0.01f, 0.0f, 5.0f, -1, 0);
    tool->ClickLeft(20, 52);   // the new spinner pushed
    ASSERT_EQ(main.AddWindow(tool), 1);
    ASSERT_EQ(main.AddWindow(list), 1);
    main.ForceActivateCore(tool);
    main.DrawWindows();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    EXPECT_GT(WriteBmp("window-toolkit.bmp"), 20000);
    // Colours blend by their alpha. The list: title bar (0xA0A0A080) from
    // (36, 56), 16 high; body (0x80808080) from row 72; the cursor bar on
    // row 0 (0xFF80A080) from (48, 76).
    EXPECT_TRUE(Near(Pixel(200, 62), Rgb{100, 100, 80}));
    EXPECT_TRUE(Near(Pixel(200, 150), Rgb{64, 64, 64}));
    EXPECT_TRUE(Near(Pixel(150, 80), Rgb{0x80, 0xA0, 0x80}));
    // The pushed spinner's face (0x80FFFF00) over the body at cell (2, 6).
    EXPECT_TRUE(Near(Pixel(320 + 15, 60 + 46), Rgb{160, 160, 32}));
    // The active window's white outline at its left edge (x 316).
    int white = 0;
    for (int x = 314; x <= 318; ++x) white += Near(Pixel(x, 120), Rgb{0xFF, 0xFF, 0xFF});
    EXPECT_GE(white, 1);
    EXPECT_TRUE(Near(Pixel(600, 400), Rgb{0, 0, 0}));
    gWindowMain = nullptr;
}

// The bars stand at their row numbers from the list origin, whatever row the
// list shows first, and stop at the window's bottom edge. The pointer rests
// at the origin: inside the first list, whose cursor bar it lights.
TEST_F(VWindowGL, ListBarsIgnoreTheScrollAndStopAtTheWindowsBottom)
{
    VWindowMain main;
    gWindowMain = &main;
    auto* paged = new ListBoxWidget(Def(0, 0, 240, 400, "Paged"));
    paged->SetListDrawPosition(16, 24);
    for (int i = 0; i < 31; ++i) paged->AddLast(0, "r");
    paged->ClickRight(0, 0);
    ASSERT_EQ(paged->GetCursorTop(), 20);
    ASSERT_EQ(paged->SetSelectNo(3), 1);
    auto* cut = new ListBoxWidget(Def(300, 0, 240, 392, "Cut"));
    cut->SetListDrawPosition(16, 24);
    for (int i = 0; i < 24; ++i) cut->AddLast(0, "r");
    ASSERT_EQ(cut->SetSelectNo(23), 1);
    ASSERT_EQ(main.AddWindow(paged), 1);
    ASSERT_EQ(main.AddWindow(cut), 1);
    main.DrawWindows();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    EXPECT_GT(WriteBmp("window-list-bars.bmp"), 20000);
    const Rgb bar{0x80, 0xA0, 0x80};
    const auto lit = [&](int x, int y0, int y1, const Rgb& c) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += Near(Pixel(x, y), c);
        return n;
    };
    // The pointer's row (0, clamped up from -1): filled green from (8, 16).
    EXPECT_TRUE(Near(Pixel(120, 24), Rgb{0, 0xFF, 0}));
    // The selection, row 3, outlined from y 64 to 80 though row 20 is shown first.
    EXPECT_GE(lit(120, 63, 65, bar), 1);
    EXPECT_GE(lit(120, 79, 81, bar), 1);
    EXPECT_TRUE(Near(Pixel(120, 72), Rgb{64, 64, 64})) << "an outline, not filled";
    // Row 23 of the second list from y 384: its outline ends at the window's bottom, 392.
    EXPECT_GE(lit(420, 383, 385, bar), 1);
    EXPECT_GE(lit(420, 391, 393, bar), 1);
    EXPECT_EQ(lit(420, 399, 401, bar), 0);
    EXPECT_TRUE(Near(Pixel(420, 400), Rgb{0, 0, 0}));
    gWindowMain = nullptr;
}

// On the wide screen the frames sit at the same pixels as on the narrow one:
// window geometry is in screen pixels, as the pointer is.
TEST_F(VWindowWideGL, WindowsDrawAtTheirScreenPixels)
{
    VWindowMain main;
    gWindowMain = &main;
    auto* w = new VWindow(Def(1000, 500, 200, 160, "Wide"));
    ASSERT_EQ(main.AddWindow(w), 1);
    main.ForceActivateCore(w);
    main.DrawWindows();
    EnvMgr_RenderEnv(ENV_ID_DEBUG);
    EXPECT_GT(WriteBmp("window-toolkit-wide.bmp"), 20000);
    EXPECT_TRUE(Near(Pixel(1100, 502), Rgb{100, 100, 80}));   // title bar from (996, 496)
    EXPECT_TRUE(Near(Pixel(1100, 600), Rgb{64, 64, 64}));     // body from row 512
    EXPECT_TRUE(Near(Pixel(1100, 700), Rgb{0, 0, 0}));        // below its bottom, 664
    EXPECT_TRUE(Near(Pixel(900, 600), Rgb{0, 0, 0}));
    gWindowMain = nullptr;
}
