// The debug screen capture on a real GL context: the shot written as
// "capture/image%06d.bmp" from the working directory, a directory or a named
// pipe in its place refused at once (its number used up all the same).
#include "GL/qnGL.h"
#include "Bmp24Header.h"
#include "GLXTestContext.h"
#include "NotAFile.h"
#include "PauseMgr.h"
#include "Resolution.h"
#include "ScreenCapture.h"
#include "DebugMenuFacade.h"
#if PX_DEBUG
#include "DebugMenu.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A GL context, a temporary working folder with its "capture" directory, the
// game's 640 x 480 screen as a framebuffer object (bound), and the capture
// started at the 640 x 480 resolution; all of it undone afterwards.
class ScreenCaptureGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx_ = std::make_unique<GLXTestContext>(64, 64);
        if (!ctx_->Ok()) GTEST_SKIP() << "no X display with GLX";
        work_ = std::make_unique<InTemporaryFolder>();
        ASSERT_TRUE(work_->Ok());
        std::filesystem::create_directory("capture");
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 640, 480);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    // After the picture is drawn: the capture as the game starts it.
    void StartCapture()
    {
#if PX_DEBUG
        DebugMenuInit();
#endif
        ResolutionReset();
        SetResolutionType(1);
        screenCaptureInit();
        screenCaptureNumReset(nullptr);
        started_ = true;
    }
    void TearDown() override
    {
        if (started_) {
            screenCaptureFinish();
#if PX_DEBUG
            DebugMenuDestroy();
#endif
            ResolutionReset();
        }
        if (fbo_) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteRenderbuffers(1, &rb_);
            glDeleteFramebuffers(1, &fbo_);
        }
        work_.reset();
        ctx_.reset();
    }
    std::unique_ptr<GLXTestContext> ctx_;
    std::unique_ptr<InTemporaryFolder> work_;
    GLuint fbo_ = 0, rb_ = 0;
    bool started_ = false;
};

}  // namespace

TEST_F(ScreenCaptureGL, AShotGoesIntoAFileOnlyAndNeverWaits)
{
    const std::string pipe = "capture/image000000.bmp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory("capture/image000001.bmp");

    // The game's screen, 640 x 480, green.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    StartCapture();
    for (PxSint32 number : {0, 1}) {
        screenCaptureGetOneShotSet(nullptr);
        std::string written;
        EXPECT_FALSE(WriterWaitsOnPipe(pipe, [] { screenCaptureExec(); }, &written)) << number;
        EXPECT_TRUE(written.empty()) << number;
        EXPECT_EQ(screenCaptureGetNum(), number + 1);
        EXPECT_FALSE(screenCaptureGetOneShotNow());
    }
    EXPECT_TRUE(std::filesystem::is_directory("capture/image000001.bmp"));

    screenCaptureGetOneShotSet(nullptr);
    screenCaptureExec();
    std::ifstream in("capture/image000002.bmp", std::ios::binary);
    const std::string bmp{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bmp.size(), 921654u);
    ExpectBmp24Header(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size(), 640, 480);
    for (size_t at : {size_t(54), size_t(54 + 3 * (640 * 240 + 320)), bmp.size() - 3})
        EXPECT_EQ(bmp.substr(at, 3), std::string("\x00\xff\x00", 3)) << at;   // green as BGR

}

// The picture itself: rows as read (the bottom row first) and every pixel's
// red and blue swapped; no shot at pause level 3 or more, and no number used.
TEST_F(ScreenCaptureGL, PixelsGoBottomRowFirstAsBlueGreenRedAndNotWhilePaused)
{

    // Bottom half orange (255, 128, 0), top half violet (64, 0, 255).
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 640, 240);
    glClearColor(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 240, 640, 240);
    glClearColor(64.0f / 255.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    StartCapture();
    g_CPauseMgr.Init();

    const struct {
        PxUint16 level;
        bool shot;
    } cases[] = {{3, false}, {4, false}, {2, true}, {0, true}};
    PxSint32 number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        g_CPauseMgr.SetLevel(c.level);
        screenCaptureGetOneShotSet(nullptr);
        screenCaptureExec();
        const std::string name = screenCaptureFileName(number);
        if (!c.shot) {
            EXPECT_FALSE(std::filesystem::exists(name));
            EXPECT_EQ(screenCaptureGetNum(), number);
            EXPECT_TRUE(screenCaptureGetOneShotNow());   // still pending
            continue;
        }
        EXPECT_EQ(screenCaptureGetNum(), number + 1);
        EXPECT_FALSE(screenCaptureGetOneShotNow());
        std::ifstream in(name, std::ios::binary);
        const std::string bmp{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(bmp.size(), 921654u);
        ExpectBmp24Header(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size(), 640, 480);
        const std::string orange("\x00\x80\xff", 3), violet("\xff\x00\x40", 3);
        EXPECT_EQ(bmp.substr(54, 3), orange);                          // bottom-left
        EXPECT_EQ(bmp.substr(54 + 3 * (640 * 239 + 639), 3), orange);  // last bottom-half pixel
        EXPECT_EQ(bmp.substr(54 + 3 * (640 * 240), 3), violet);        // first top-half pixel
        EXPECT_EQ(bmp.substr(bmp.size() - 3), violet);                 // top-right
        ++number;
    }
    g_CPauseMgr.Init();

}
