// The start-up text on screen: the power-on phases and the preload mode draw
// through the debug print, which the end of the frame puts over the picture.
// A 640 x 480 framebuffer stands for the screen; rows of white text pixels are
// counted where the text must be and where it must not.
#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "DvDPrint.h"
#include "PreLoadTask.h"
#include "ScreenCapture.h"
#include "StartUpFixture.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"

#include "GLXTestContext.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int kW = 640, kH = 480;

class StartUpTextGL : public StartUpFixture {
protected:
    void SetUp() override
    {
        gl_ = std::make_unique<GLXTestContext>(16, 16);
        if (!gl_->Ok()) GTEST_SKIP() << "no X display with GLX";
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kW, kH);
        const QNS_CONFIG_GL cfg{kW, kH};
        qnConfigureSystemGL(&cfg);
        // The render system starts with this context current: the print's
        // font goes into it.
        StartUpFixture::SetUp();
        bHaveJvs = 0;
        bTestMode = 0;
        ConfigMgr_Init(kW, kH);   // 4:3: 30 rows of 8 x 16 cells
    }
    void TearDown() override
    {
        if (!gl_->Ok()) return;
        AppPowerOnInitSetHooks(nullptr);
        StartUpFixture::TearDown();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
        gl_.reset();
    }
    // One frame's picture: cleared, the queued text drawn by the end of the
    // frame, read back bottom row first and kept as a BMP named after `name`.
    void Picture(const char* name)
    {
        pixels_.assign(size_t(kW) * kH * 3, 0);
        render_->NextFrame();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
        const std::vector<PxUint8> bmp = screenCaptureMakeBmp(pixels_.data(), kW, kH);
        if (FILE* f = std::fopen((std::string("capture-") + name + ".bmp").c_str(), "wb")) {
            std::fwrite(bmp.data(), 1, bmp.size(), f);
            std::fclose(f);
        }
    }
    // White text pixels in screen rows [y0, y1) and columns [x0, x1), counted
    // from the top left.
    int TextPixels(int y0, int y1, int x0 = 0, int x1 = kW) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            const PxUint8* row = pixels_.data() + size_t(kH - 1 - y) * kW * 3;
            for (int x = x0; x < x1; ++x) n += row[3 * x] > 200 && row[3 * x + 1] > 200 && row[3 * x + 2] > 200;
        }
        return n;
    }
    // The three lines at (232, 208), (232, 240), (232, 272), one cell row
    // each, and nothing around them.
    void ExpectPowerOnRows() const
    {
        for (int line = 0; line < 3; ++line) EXPECT_GT(TextPixels(208 + 32 * line, 224 + 32 * line), 40) << line;
        EXPECT_EQ(TextPixels(0, 208), 0);
        EXPECT_EQ(TextPixels(224, 240), 0);
        EXPECT_EQ(TextPixels(256, 272), 0);
        EXPECT_EQ(TextPixels(288, kH), 0);
        EXPECT_EQ(TextPixels(0, kH, 0, 232), 0);
    }
    void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    std::unique_ptr<GLXTestContext> gl_;
    GLuint fbo_ = 0, rb_[2] = {};
    std::vector<PxUint8> pixels_;
};

}  // namespace

TEST_F(StartUpTextGL, PowerOnPhasesShowTheirText)
{
    static const AppPowerOnInitHooks hooks = {[] { return 50; }, nullptr, nullptr, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    // The phases work in an empty program tree (no scripts or files to load).
    std::filesystem::create_directories(dir_ / "bin");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const auto phase = [&](PxSint32 n) {
        EXPECT_EQ(chdir((dir_ / "bin").c_str()), 0);
        const PxSint32 next = AppPowerOnInitExec(n);
        EXPECT_EQ(chdir(cwd), 0);
        return next;
    };
    Clear();
    EXPECT_EQ(phase(0), 1);
    Picture("poweron-phase1");
    ExpectPowerOnRows();
    const int progressAtZero = TextPixels(272, 288);
    Clear();
    EXPECT_EQ(phase(1), 5);   // the shader build waits at 50 %
#if PX_DEBUG
    EXPECT_STREQ(AppPowerOnInitGetText().line[2], "PROGRESS... 50/100");
#else
    EXPECT_STREQ(AppPowerOnInitGetText().line[2], "PROGRESS... 25/100");   // halved in the release's twelve phases
#endif
    Picture("poweron-phase5");
    ExpectPowerOnRows();
    // The figure has more lit pixels than the blank and "0" it replaces.
    EXPECT_NE(TextPixels(272, 288), progressAtZero);
}

TEST_F(StartUpTextGL, PreloadTextReplacesItAfterThePhases)
{
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
    auto* ctrl = new CModeCtrl(system_, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    ASSERT_NE(ctrl->pMode, nullptr);
    DvDPrintSetSize(8);   // as every mode change leaves the print
    DvDPrintSetColor(0xFFFFFFFFu);
    Clear();
    system_->ExecPre();
    system_->ExecDraw();
    Picture("preload");
    // "APPLICATION INITIALIZING..." at (200, 224), the counter two cells lower.
    EXPECT_GT(TextPixels(224, 240), 40);
    EXPECT_GT(TextPixels(256, 272), 40);
    EXPECT_EQ(TextPixels(0, 224), 0);
    EXPECT_EQ(TextPixels(240, 256), 0);
    EXPECT_EQ(TextPixels(272, kH), 0);
}
