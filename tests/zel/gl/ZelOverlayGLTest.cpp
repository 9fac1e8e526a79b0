// Layouts played through the loader's play call into the overlay pass and
// rendered as the program renders its passes: texture bitmaps where they lie
// with the colour multiply applied, nothing while frames are caught up, one
// depth step per layout, and the guns' aim mapped onto the pass's screen.
#include "GL/qnGL.h"
#include "BmpWrite.h"
#include "DdsWriter.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "GLXTestContext.h"
#include "PxTimer.h"
#include "RenderSystemGLRig.h"
#include "Resolution.h"
#include "WnZelFixture.h"
#include "harw/PxClock.h"
#include "qnGLFixture.h"
#include "ZelWriter.h"
#include "zelApp.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kW = 640, kH = 480;
using Rgba = std::array<unsigned, 4>;
const Rgba kBack = {0, 0, 0, 255};   // the window keeps no alpha
const Rgba kOrange = {0xFF, 0x80, 0x20, 0xFF};   // the bitmap's texels

// An 8 x 8 ARGB8888 DDS image, as the description's hex bytes: orange in its
// top left image x image texels, blue elsewhere.
std::string OrangeTexture(int image = 8)
{
    dds::Layout layout;
    layout.width = layout.height = 8;
    dds::Image dds = dds::Write(layout);
    const dds::LevelRef& level = dds.levels.at(0);
    for (size_t i = 0; i < level.bytes; i += 4) {   // b, g, r, a
        const int x = int(i / 4) % 8, y = int(i / 4) / 8;
        const bool inside = x < image && y < image;
        dds.bytes[level.offset + i + 0] = inside ? 0x20 : 0xFF;
        dds.bytes[level.offset + i + 1] = inside ? 0x80 : 0x00;
        dds.bytes[level.offset + i + 2] = inside ? 0xFF : 0x00;
        dds.bytes[level.offset + i + 3] = 0xFF;
    }
    return zelw::zelw_Hex(dds.bytes);
}

// The bitmap at 4x: once plain at (40, 30), once at (140, 30) with red and
// green multiplied by 128; and a text.
std::string OverlayLayout()
{
    return "d3d 1 8 8 " + OrangeTexture() + R"(
shape 2 bitmap 1
font 3 "Gothic"
edittext 4 font 3 height 300 color ffffffff text "HI"
place 1 char 2 at 40 30 scale 4
place 2 char 2 at 140 30 scale 4 color 128 128 256 256 0 0 0 0
place 3 char 4 at 10 200
frame
)";
}

class ZelOverlayGL : public WnZelTest {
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
        SetResolutionType(1);   // vga: 640 x 480
        rig_.Start(kW, kH, 23);
        ASSERT_FALSE(HasFatalFailure());
        EnvMgrInit();
        screen_ = std::make_unique<DvScreen>();
        screen_->SetRect(0, 0, kW, kH);
        screen_->SetCenter(kW / 2, kH / 2);
        EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->SetCamera(rig_.Camera());
        EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->SetScreen(screen_.get());
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
        WnZelTest::SetUp();
        ready_ = true;
    }
    void TearDown() override
    {
        if (!ready_) return;
        WnZelTest::TearDown();   // the decoders free their bitmaps
        FrameRateMgr_Finish();
        PxClockSetSource(previousClock_);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EnvMgrExit();
        screen_.reset();
        rig_.Stop();
        ResolutionReset();
    }
    // The overlay pass rendered over a cleared window, as the frame's end does.
    void Render()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_OVERLAY);
    }
    static Rgba Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    static void SaveBmp(const char* path)
    {
        std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        EXPECT_TRUE(WriteBmp24(path, rgb.data(), kW, kH, 3, true));
    }
    static PxFloat32 OverlayDepth() { return EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->GetCurrentMatrix()->m[14]; }

    static inline GLXTestContext* s_ctx = nullptr;
    bool ready_ = false;
    RenderSystemGLRig rig_;
    std::unique_ptr<DvScreen> screen_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
};

}  // namespace

TEST_F(ZelOverlayGL, TextureBitmapsDrawWhereTheyLieWithTheirColourMultiplied)
{
    zel::Decoder* d = Layout(OverlayLayout());
    EXPECT_FALSE(zelApp_Play(d, ZELAPP_PRIORITY_NORMAL));
    EXPECT_EQ(EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->GetSortGroup(), ZELAPP_PRIORITY_NORMAL);
    Render();
    SaveBmp("zel-overlay.bmp");
    // Plain: 32 x 32 from (40, 30).
    EXPECT_EQ(Pixel(41, 31), kOrange);
    EXPECT_EQ(Pixel(56, 46), kOrange);
    EXPECT_EQ(Pixel(70, 61), kOrange);
    EXPECT_EQ(Pixel(74, 46), kBack);
    EXPECT_EQ(Pixel(56, 64), kBack);
    EXPECT_EQ(Pixel(38, 46), kBack);
    // Red and green multiplied by 128 (vertex colour 127): 255 -> 127, 128 -> 63/64.
    const Rgba half = Pixel(156, 46);
    EXPECT_NEAR(half[0], 127, 1);
    EXPECT_NEAR(half[1], 64, 1);
    EXPECT_EQ(half[2], 0x20u);
    EXPECT_EQ(half[3], 0xFFu);
    EXPECT_EQ(Pixel(120, 46), kBack);
    EXPECT_EQ(Pixel(300, 300), kBack);
    // The text went to the text manager, not into the pass.
    const std::vector<textmgr::PRINT> prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, u"HI");
}

TEST_F(ZelOverlayGL, WhileFramesAreCaughtUpBitmapsAreNotQueuedButTextsAre)
{
    zel::Decoder* d = Layout(OverlayLayout());
    FrameRateMgr_SetSkipFrames(1);
    zelApp_Play(d, ZELAPP_PRIORITY_NORMAL);
    Render();
    EXPECT_EQ(Pixel(56, 46), kBack);
    EXPECT_EQ(Prints().size(), 1u);
    // The renderer's master switch keeps bitmaps out the same way.
    FrameRateMgr_SetSkipFrames(0);
    rig_.System().NextFrame();
    Renderer().m_renderDebugFlag = 0;
    zelApp_Play(d, ZELAPP_PRIORITY_NORMAL);
    Render();
    EXPECT_EQ(Pixel(56, 46), kBack);
    Renderer().m_renderDebugFlag = 1;
    rig_.System().NextFrame();
    zelApp_Play(d, ZELAPP_PRIORITY_NORMAL);
    Render();
    EXPECT_EQ(Pixel(56, 46), kOrange);
}

TEST_F(ZelOverlayGL, EachLayoutOfAFrameLiesOneStepDeeperInThePass)
{
    zel::Decoder* first = Layout(OverlayLayout());
    zel::Decoder* second = Layout(OverlayLayout());
    zelApp_Play(first, ZELAPP_PRIORITY_NORMAL);
    EXPECT_FLOAT_EQ(OverlayDepth(), -2.0f);
    zelApp_Play(second, ZELAPP_PRIORITY_TOP);
    EXPECT_FLOAT_EQ(OverlayDepth(), -2.0f + 0.0001f);
    EXPECT_EQ(EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->GetSortGroup(), ZELAPP_PRIORITY_TOP);
    zel::system_Update();   // the next frame starts again
    rig_.System().NextFrame();
    zelApp_Play(second, ZELAPP_PRIORITY_NORMAL);
    EXPECT_FLOAT_EQ(OverlayDepth(), -2.0f);
    Render();
    EXPECT_EQ(Pixel(56, 46), kOrange);
}

TEST_F(ZelOverlayGL, AnImageSmallerThanItsTextureMapsOnlyItsOwnTexels)
{
    // A 4 x 4 image in the top left of an 8 x 8 texture whose other texels are blue.
    zel::Decoder* d = Layout("d3d 1 4 4 " + OrangeTexture(4) + R"(
shape 2 bitmap 1
place 1 char 2 at 40 30 scale 4
frame
)");
    zelApp_Play(d, ZELAPP_PRIORITY_NORMAL);
    Render();
    SaveBmp("zel-subimage.bmp");
    // 16 x 16 pixels of the image's own texels; mapped over the whole
    // texture, (52, 42) would be blue. Its last texels blend with the blue
    // beyond them under bilinear filtering.
    EXPECT_EQ(Pixel(42, 32), kOrange);
    EXPECT_EQ(Pixel(52, 42), kOrange);
    EXPECT_EQ(Pixel(59, 46), kBack);
    // A cut image makes no bitmap.
    std::vector<unsigned char> cut(100, 0);
    std::memcpy(cut.data(), "DDS ", 4);
    EXPECT_EQ(Renderer().CreateBitmap(8, 8, 0, cut.data(), int(cut.size()), nullptr, 0, 6), nullptr);
}

TEST_F(ZelOverlayGL, CursorsAreTheAimOnTheOverlayScreen)
{
    g_gun[0].x = 51;    // 0.2
    g_gun[0].y = 255;
    g_gun[1].x = 255;
    g_gun[1].y = 102;   // 0.4
    zel::system_Update();
    WnZelInputDevice& in = Input();
    in.SetDeviceActivity(0);
    EXPECT_EQ(in.GetCursorX(), 128);
    EXPECT_EQ(in.GetCursorY(), 480);
    in.SetDeviceActivity(1);
    EXPECT_EQ(in.GetCursorX(), 640);
    EXPECT_EQ(in.GetCursorY(), 192);
}
