// The frame-buffer copy element against a real GL context: the whole buffer
// copied into a render buffer's texture when the viewport is the buffer, and
// not when it is smaller; a square about a leaf's projected origin copied to
// the same place of the texture, the rest of it untouched.
#include "fnr/FnrTextureCopyMom.h"
#include "Math/qnMath.h"
#include "QmkCamera.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkMath.h"
#include "qnGLFixture.h"

#include "../../quillmark/kernel/QmkRuntimeFixture.h"

#include <vector>

namespace {

constexpr QmSint32 kCopyBuffer = 41;

class FnrTextureCopyGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        if (IsSkipped()) return;
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        const std::vector<unsigned char> black(kSize * kSize * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
        info_.TexName = tex_;
        list_.nTex = 1;
        list_.pTexInfoList = &info_;
        QmkBufferManagerAttach(&list_, kCopyBuffer, 1);
        // The frame buffer: red left half, green right half.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kSize / 2, kSize);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(kSize / 2, 0, kSize / 2, kSize);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override
    {
        if (tex_) glDeleteTextures(1, &tex_);
        QmkBufferManagerDetach(kCopyBuffer);
        QnGLTest::TearDown();
    }
    // RGBA of texel (x, y), y from the bottom.
    std::array<unsigned, 4> Texel(int x, int y)
    {
        std::vector<unsigned char> t(kSize * kSize * 4);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
        const unsigned char* p = &t[size_t(y * kSize + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    QmkRuntime runtime_{4u << 20};
    GLuint tex_ = 0;
    QNS_TEXINFO info_{};
    QNS_TEXLIST list_{};
};

}  // namespace

TEST_F(FnrTextureCopyGL, TheWholeBufferIsCopiedOnlyWhenTheViewportIsTheBuffer)
{
    QmkSpangleCopyTexture e;
    e.SetCopyParam(kCopyBuffer, 0, 0.0f, 0, 0.0f, kSize, kSize);
    glViewport(0, 0, kSize / 2, kSize);
    e.ServerDraw(0);
    EXPECT_EQ(Texel(10, 10), (std::array<unsigned, 4>{0, 0, 0, 0}));
    glViewport(0, 0, kSize, kSize);
    e.ServerDraw(0);
    EXPECT_EQ(Texel(10, 10), (std::array<unsigned, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(100, 100), (std::array<unsigned, 4>{0, 255, 0, 255}));
    // No buffer under the index: nothing.
    e.SetCopyParam(kCopyBuffer + 1, 0, 0.0f, 0, 0.0f, kSize, kSize);
    e.ServerDraw(0);
}

TEST_F(FnrTextureCopyGL, ASquareAboutTheProjectedOriginGoesToTheSamePlace)
{
    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    env->SetScreenSize(kSize, kSize);
    QNS_MATRIX44 proj;
    qnMakePerspectiveMatrix(&proj, 0x2000, 1.0f, 1.0f, 1000.0f);
    env->SetProjectionMatrix(reinterpret_cast<const QmMatrix*>(&proj));
    QmkCamera* cam = env->GetCamera();
    ASSERT_NE(cam, nullptr);
    cam->SetPosition(0, 0, 10);
    cam->SetTarget(0, 0, 0);
    cam->SetUpVector(0, 1, 0);
    QmkSpangleCopyTexture e;
    e.SetCopyParam(kCopyBuffer, 2, 20.0f, 0, 0.0f, kSize, kSize);
    QmMatrix at;
    QmkMatrixUnit(&at);
    e.SetMatrix(&at);   // projects to the middle: the square is 54..74
    e.ServerDraw(0);
    EXPECT_EQ(Texel(60, 64), (std::array<unsigned, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(70, 64), (std::array<unsigned, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Texel(50, 64), (std::array<unsigned, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Texel(64, 80), (std::array<unsigned, 4>{0, 0, 0, 0}));
    // Behind the camera: nothing more.
    at.m[14] = 50.0f;
    e.SetMatrix(&at);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    e.ServerDraw(0);
    EXPECT_EQ(Texel(60, 64), (std::array<unsigned, 4>{255, 0, 0, 255}));
}

// Mode 1: a square of the mode value times the leaf's projected size about
// its projected origin; a unit cube reaching behind the eye copies the whole
// buffer (the region clipped from a 1000000-pixel square).
TEST_F(FnrTextureCopyGL, AScaledSquareFollowsTheProjectedSizeAndACubeAcrossTheEyeCopiesAll)
{
    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    env->SetScreenSize(kSize, kSize);
    QNS_MATRIX44 proj;
    qnMakePerspectiveMatrix(&proj, 0x2000, 1.0f, 1.0f, 1000.0f);
    env->SetProjectionMatrix(reinterpret_cast<const QmMatrix*>(&proj));
    QmkCamera* cam = env->GetCamera();
    ASSERT_NE(cam, nullptr);
    cam->SetPosition(0, 0, 10);
    cam->SetTarget(0, 0, 0);
    cam->SetUpVector(0, 1, 0);
    QmMatrix at;
    QmkMatrixUnit(&at);
    float x = 0, y = 0, sx = 0, sy = 0;
    ASSERT_EQ(QmkSpangleCopyTexture::CalcProjection(&at, &x, &y, &sx, &sy), 1);
    ASSERT_GT(sx, 4.0f);
    ASSERT_LT(sx, 30.0f);
    QmkSpangleCopyTexture e;
    e.SetCopyParam(kCopyBuffer, 1, 2.0f, 0, 0.0f, kSize, kSize);   // half side = the projected half extent
    e.SetMatrix(&at);
    e.ServerDraw(0);
    const int left = int(x - sx), right = int(x + sx), top = int(y + sy);
    EXPECT_EQ(Texel(left + 2, 64), (std::array<unsigned, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Texel(right - 2, 64), (std::array<unsigned, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Texel(left - 2, 64), (std::array<unsigned, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Texel(right + 2, 64), (std::array<unsigned, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Texel(64, top - 2), (std::array<unsigned, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Texel(64, top + 2), (std::array<unsigned, 4>{0, 0, 0, 0}));

    at.m[14] = 9.5f;   // the unit cube reaches behind the eye
    e.SetMatrix(&at);
    e.ServerDraw(0);
    for (int i : {0, kSize - 1}) {
        EXPECT_EQ(Texel(i / 2, i), (std::array<unsigned, 4>{255, 0, 0, 255})) << i;
        EXPECT_EQ(Texel(kSize / 2 + i / 2, i), (std::array<unsigned, 4>{0, 255, 0, 255})) << i;
    }
}
