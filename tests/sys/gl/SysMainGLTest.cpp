// The frame's first clear against a real GL context: it empties the colour,
// depth and stencil buffers whole, whatever write masks and scissor the last
// frame's draws left, and gives those back as it found them.
#include "GLXTestContext.h"
#include "SysMain.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kSize = 32;

class SysMainGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new GLXTestContext; }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSize, kSize);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(~0u);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Every buffer filled with something the clear must take away.
    static void Dirty()
    {
        glClearColor(1, 0, 1, 1);
        glClearDepth(0.25);
        glClearStencil(0x5A);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClearStencil(0);
    }
    // Pixels whose colour, depth or stencil is not the cleared value.
    static int Uncleared()
    {
        std::vector<GLubyte> rgba(kSize * kSize * 4);
        std::vector<GLuint> ds(kSize * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, ds.data());
        int n = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            const bool colour = rgba[i * 4] | rgba[i * 4 + 1] | rgba[i * 4 + 2] | rgba[i * 4 + 3];
            n += colour || ds[i] != 0xFFFFFF00u;
        }
        return n;
    }
    static inline GLXTestContext* s_ctx = nullptr;
    GLuint fbo_ = 0, rb_[2] = {};
};

// The last draws of a frame leave depth writes off (the translucent phase),
// colour or stencil writes masked and a scissor on: the next frame's clear
// still reaches every sample of the three buffers.
TEST_F(SysMainGL, TheFrameClearEmptiesEveryBufferWhateverMasksAndScissorWereLeft)
{
    const struct {
        const char* left;
        void (*set)();
    } cases[] = {
        {"nothing", [] {}},
        {"depth writes off", [] { glDepthMask(GL_FALSE); }},
        {"colour writes off", [] { glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE); }},
        {"stencil writes off", [] { glStencilMaskSeparate(GL_FRONT, 0x0F); glStencilMaskSeparate(GL_BACK, 0); }},
        {"a scissor", [] { glEnable(GL_SCISSOR_TEST); glScissor(4, 4, 8, 8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        Dirty();
        c.set();
        GLboolean colour[4], depth;
        GLint front = 0, back = 0, box[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colour);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &front);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &back);
        glGetIntegerv(GL_SCISSOR_BOX, box);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        DisplayMainPre();
        EXPECT_EQ(Uncleared(), 0);
        // The state the frame's draws set is theirs: the clear leaves it.
        GLboolean colourAfter[4], depthAfter;
        GLint frontAfter = 0, backAfter = 0, boxAfter[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colourAfter);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthAfter);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &frontAfter);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &backAfter);
        glGetIntegerv(GL_SCISSOR_BOX, boxAfter);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(colourAfter[i], colour[i]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(boxAfter[i], box[i]);
        EXPECT_EQ(depthAfter, depth);
        EXPECT_EQ(frontAfter, front);
        EXPECT_EQ(backAfter, back);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissor);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(~0u);
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace
