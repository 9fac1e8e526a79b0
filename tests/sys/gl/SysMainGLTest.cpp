// The frame's first clear against a real GL context: it empties the colour,
// depth and stencil buffers whole, whatever write masks and scissor the last
// frame's draws left, and gives those back as it found them.
#include "SysMain.h"
#include "qnGLFixture.h"

#include <array>
#include <vector>

namespace {

// The write masks and the scissor: what the frame's draws set for themselves.
struct WriteState {
    std::array<GLboolean, 4> colour{};
    GLboolean depth = GL_FALSE;
    GLint front = 0, back = 0;
    std::array<GLint, 4> box{};
    GLboolean scissor = GL_FALSE;

    static WriteState Read()
    {
        WriteState s;
        glGetBooleanv(GL_COLOR_WRITEMASK, s.colour.data());
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depth);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.front);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &s.back);
        glGetIntegerv(GL_SCISSOR_BOX, s.box.data());
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        return s;
    }
    bool operator==(const WriteState&) const = default;
};

// The library's test framebuffer with a packed depth and stencil buffer in
// place of its depth one.
class SysMainGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        if (IsSkipped()) return;
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilMask(~0u);
            glDisable(GL_SCISSOR_TEST);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &depthStencil_);
        }
        QnGLTest::TearDown();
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
    GLuint depthStencil_ = 0;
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
        const WriteState left = WriteState::Read();
        DisplayMainPre();
        EXPECT_EQ(Uncleared(), 0);
        EXPECT_TRUE(WriteState::Read() == left);   // the state the frame's draws set is theirs
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(~0u);
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace
