// Screens, framebuffer objects, pbuffers, shadow maps and the render context
// on a GL context: state read back and pixels probed.
#include "DvEnv.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "DvQnObjectSwitch.h"
#include "DvQnObjectSwitchScope.h"
#include "Draw/qnFog.h"
#include "Light/qnLight.h"
#include "System/qnSystem.h"
#include "ZtLight.h"
#include "ZtNotify.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "ZtContext.h"
#include "ZtTestSupport.h"
#include "qnGLFixture.h"

#include <vector>

namespace {

// The surfaces these tests attach: a GL texture of a size.
struct TestSurface {
    GLuint name;
    PxSint32 w, h;
};
const TestSurface* AsTest(const DvTextureSurface* s) { return reinterpret_cast<const TestSurface*>(s); }
DvTextureSurface* AsSurface(TestSurface* s) { return reinterpret_cast<DvTextureSurface*>(s); }
const DvRenderTargetSurfaceOps kOps = {
    [](const DvTextureSurface* s) -> PxUint32 { return AsTest(s)->name; },
    [](const DvTextureSurface* s) -> PxSint32 { return AsTest(s)->w; },
    [](const DvTextureSurface* s) -> PxSint32 { return AsTest(s)->h; },
};

class RenderTargetGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new QnGLContext; }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        ASSERT_TRUE(system_.Ok());
        _dvSetRenderTargetSurfaceOps(&kOps);
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override
    {
        _dvSetRenderTargetSurfaceOps(nullptr);
        if (s_ctx && s_ctx->Ok()) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }

    static QnGLContext* s_ctx;
    // On the test window, so that pbuffers share its objects and return to it.
    DvSystemRunning system_{0, s_ctx->GetDisplay(), s_ctx->GetWindow(), s_ctx->GetContext()};
};
QnGLContext* RenderTargetGLTest::s_ctx = nullptr;

GLuint MakeTexture(GLint internal, GLenum format, GLenum type, int size)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, size, size, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

}  // namespace

TEST_F(RenderTargetGLTest, AScreenSetsViewportAndScissorFromItsDisplayRectangleTruncated)
{
    DvScreen s;
    s.SetRect(10, 20, 110, 140);
    s.SetCenter(50, 60);
    s.SetDispRect(4.75f, 8.5f, 60.9f, 70.2f);
    const QNS_SCREEN savedScreen = qngScreen;
    const QNS_CLIP saved2d = qngClip2d, saved3d = qngClip3d;
    s._setup();
    // The library's screen takes the size and centre; its clip rectangle is
    // the draw rectangle, in 3D relative to the centre just set.
    EXPECT_EQ(qngScreen.w, 100.0f);
    EXPECT_EQ(qngScreen.h, 120.0f);
    EXPECT_EQ(qngScreen.cx, 50.0f);
    EXPECT_EQ(qngScreen.cy, 60.0f);
    EXPECT_EQ(qngClip2d.x0, 10.0f);
    EXPECT_EQ(qngClip2d.y0, 20.0f);
    EXPECT_EQ(qngClip2d.x1, 110.0f);
    EXPECT_EQ(qngClip2d.y1, 140.0f);
    EXPECT_EQ(qngClip3d.x0, -40.0f);
    EXPECT_EQ(qngClip3d.y0, -40.0f);
    EXPECT_EQ(qngClip3d.x1, 60.0f);
    EXPECT_EQ(qngClip3d.y1, 80.0f);
    qngScreen = savedScreen;
    qngClip2d = saved2d;
    qngClip3d = saved3d;
    GLint vp[4], sc[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_SCISSOR_BOX, sc);
    // x, y truncated; width and height are the truncated differences.
    EXPECT_EQ(vp[0], 4);
    EXPECT_EQ(vp[1], 8);
    EXPECT_EQ(vp[2], 56);
    EXPECT_EQ(vp[3], 61);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sc[i], vp[i]) << i;
}

TEST_F(RenderTargetGLTest, ADepthOnlyFramebufferDrawsWithNoColourBuffers)
{
    constexpr int kSize = 32;
    TestSurface depth{MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kSize), kSize, kSize};
    {
        DvFBOFrameBuffer fbo(nullptr, AsSurface(&depth), nullptr);
        ASSERT_TRUE(fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE));
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        GLint drawBuffer = -1, readBuffer = -1, bound = 0, attached = 0;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(drawBuffer, GL_NONE);
        EXPECT_EQ(readBuffer, GL_NONE);
        EXPECT_EQ(GLuint(bound), fbo._getFrameBuffer());
        EXPECT_EQ(GLuint(attached), depth.name);

        // Depth reaches the texture: clear it to a quarter and read it back.
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        GLfloat z = 0.0f;
        glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &z);
        EXPECT_NEAR(z, 0.25f, 1e-4f);

        fbo.EndRenderFrame();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
    glDeleteTextures(1, &depth.name);
}

TEST_F(RenderTargetGLTest, AColourAttachmentBeyondTheMaximumIsIgnored)
{
    constexpr int kSize = 8;
    TestSurface colour{MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kSize), kSize, kSize};
    DvFBOFrameBuffer fbo(AsSurface(&colour), nullptr, nullptr);
    const PxSint32 max = DvFBOFrameBuffer::_getMaxColorAttachments();
    ASSERT_GT(max, 0);
    if (max < 16) {
        fbo.AttachTexture(DvFBOAttachment(max), AsSurface(&colour));
        EXPECT_EQ(fbo._getTexture(DvFBOAttachment(max)), nullptr);
    }
    ASSERT_TRUE(fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE));
    glViewport(0, 0, kSize, kSize);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte px[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    fbo.EndRenderFrame();
    glDeleteTextures(1, &colour.name);
}

// A refused colour attachment names itself and leaves the one there alone.
TEST_F(RenderTargetGLTest, AColourAttachmentAtTheMaximumIsReportedAndKeepsTheOldSurface)
{
    const PxSint32 max = DvFBOFrameBuffer::_getMaxColorAttachments();
    if (max >= 16) GTEST_SKIP() << "every colour attachment is accepted here";
    TestSurface a{0, 4, 4}, b{0, 4, 4};
    DvFBOFrameBuffer fbo(AsSurface(&a), nullptr, nullptr);
    PxCaptureOutput out;
    fbo.AttachTexture(DvFBOAttachment(max), AsSurface(&b));
    EXPECT_NE(out.Text().find("DvFBOFrameBuffer::Invalid Attacment" + std::to_string(max)), std::string::npos)
        << out.Text();
    EXPECT_EQ(fbo._getTexture(DvFBOAttachment(max)), nullptr);
    EXPECT_EQ(fbo._getTexture(DV_FBO_COLOR_ATTACHMENT0), AsSurface(&a));
}

// A 2D attachment is issued again only when its texture or the attachments
// changed; a cube face is attached at every begin, on the face asked for.
TEST_F(RenderTargetGLTest, TwoDimensionalAttachmentsAreKeptAndCubeFacesAttachedAtEveryBegin)
{
    constexpr int kSize = 8;
    TestSurface flat{MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kSize), kSize, kSize};
    TestSurface cube{0, kSize, kSize};
    glGenTextures(1, &cube.name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.name);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    {
        DvFBOFrameBuffer fbo(AsSurface(&flat), nullptr, nullptr);
        const auto attached = [](GLenum pname) {
            GLint v = -1;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, pname, &v);
            return v;
        };
        const auto dropBehindItsBack = [] {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        };
        ASSERT_TRUE(fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE));
        EXPECT_EQ(GLuint(attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)), flat.name);
        dropBehindItsBack();
        fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE);
        EXPECT_EQ(attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), 0) << "the same 2D texture: no attach";
        fbo.AttachTexture(DV_FBO_COLOR_ATTACHMENT0, AsSurface(&flat));   // marks the change
        fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE);
        EXPECT_EQ(GLuint(attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)), flat.name);

        fbo.AttachTexture(DV_FBO_COLOR_ATTACHMENT0, AsSurface(&cube));
        const struct {
            DvQnCubeMapTarget face;
            GLenum            gl;
        } faces[] = {{DV_QN_CUBE_MAP_TARGET_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
                     {DV_QN_CUBE_MAP_TARGET_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
                     {DV_QN_CUBE_MAP_TARGET_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y},
                     {DV_QN_CUBE_MAP_TARGET_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}};
        for (const auto& f : faces) {
            SCOPED_TRACE(int(f.face));
            dropBehindItsBack();
            fbo.BeginRenderFrame(f.face);
            EXPECT_EQ(GLuint(attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)), cube.name);
            EXPECT_EQ(GLenum(attached(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE)), f.gl);
        }

        // Detached: the point is emptied once, and the draw buffers are none.
        fbo.DetachTexture(DV_FBO_COLOR_ATTACHMENT0);
        fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE);
        EXPECT_EQ(attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), 0);
        GLint drawBuffer = -1;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        EXPECT_EQ(drawBuffer, GL_NONE);
        fbo.EndRenderFrame();
    }
    glDeleteTextures(1, &flat.name);
    glDeleteTextures(1, &cube.name);
}

TEST_F(RenderTargetGLTest, ThroughAPbufferEachGivenSurfaceIsCopiedAndThePbufferStaysActive)
{
    constexpr int kSize = 16;
    TestSurface colour{MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kSize), kSize, kSize};
    TestSurface depth{MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kSize), kSize, kSize};
    {
        DvPBuffer pbuffer(kSize, kSize, 0);
        ASSERT_TRUE(pbuffer.Ok());
        ASSERT_TRUE(pbuffer.SetPBufferActive());
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The textures are shared with the pbuffer's context: read them there.
        auto depthAt = [&]() {
            std::vector<GLfloat> z(kSize * kSize, 0.0f);
            glBindTexture(GL_TEXTURE_2D, depth.name);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, z.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            return z[kSize / 2 * kSize + kSize / 2];
        };

        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _dvSystemEndRenderTextureFrame(AsSurface(&colour), AsSurface(&depth), &pbuffer);
        EXPECT_EQ(DvPBuffer::_getActive(), &pbuffer);
        EXPECT_NE(glXGetCurrentContext(), s_ctx->GetContext());
        std::vector<GLubyte> rgba(kSize * kSize * 4, 0);
        glBindTexture(GL_TEXTURE_2D, colour.name);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(rgba[1], 255);
        EXPECT_NEAR(depthAt(), 0.25f, 1e-4f);

        // A depth-only target.
        glClearDepth(0.75);
        glClear(GL_DEPTH_BUFFER_BIT);
        _dvSystemEndRenderTextureFrame(nullptr, AsSurface(&depth), &pbuffer);
        EXPECT_EQ(DvPBuffer::_getActive(), &pbuffer);
        EXPECT_NEAR(depthAt(), 0.75f, 1e-4f);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        DvSetPBufferDeactive();
        EXPECT_EQ(DvPBuffer::_getActive(), nullptr);
        EXPECT_EQ(glXGetCurrentContext(), s_ctx->GetContext());
    }
    glDeleteTextures(1, &colour.name);
    glDeleteTextures(1, &depth.name);
}

// An environment's own target: the frame drawn in its pbuffer is copied into
// the colour and depth surfaces and the window is current again; the depth
// surface is made a comparing depth texture; in copy mode the window's frame
// is copied instead and no pbuffer is made.
TEST_F(RenderTargetGLTest, AnEnvironmentRendersIntoItsOwnPbufferOrCopiesTheFrame)
{
    constexpr int kSize = 16;
    TestSurface colour{MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kSize), kSize, kSize};
    TestSurface depth{MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kSize), kSize, kSize};
    const DvColorReal keep = DvSystemGetBackColor();
    auto centre = [&]() {
        std::vector<GLubyte> rgba(kSize * kSize * 4, 0);
        glBindTexture(GL_TEXTURE_2D, colour.name);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLubyte* p = &rgba[size_t(4 * (kSize / 2 * kSize + kSize / 2))];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    {
        DvEnv env(0);   // no entries: the scene runtime is not running here
        DvSystemSetBackColor(DvColorReal(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_TRUE(env.Render(AsSurface(&colour), AsSurface(&depth), 0, 0, PX_TRUE, PX_FALSE));
        EXPECT_EQ(glXGetCurrentContext(), s_ctx->GetContext());
        EXPECT_EQ(DvPBuffer::_getActive(), nullptr);
        EXPECT_EQ(centre(), (std::vector<int>{0, 255, 0}));
        GLint compare = 0, wrap = 0;
        glBindTexture(GL_TEXTURE_2D, depth.name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        std::vector<GLfloat> z(kSize * kSize, 0.0f);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, z.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(compare, GL_COMPARE_R_TO_TEXTURE);
        EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
        EXPECT_NEAR(z[kSize / 2 * kSize + kSize / 2], 1.0f, 1e-4f);
    }
    {
        // Copy mode: the window's frame buffer, cleared red, is what the colour surface gets.
        DvEnv env(0);   // no entries: the scene runtime is not running here
        DvSystemSetBackColor(DvColorReal(1.0f, 0.0f, 0.0f, 1.0f));
        glViewport(0, 0, kSize, kSize);
        glScissor(0, 0, kSize, kSize);
        EXPECT_TRUE(env.Render(AsSurface(&colour), nullptr, 0, 0, PX_TRUE, PX_TRUE));
        EXPECT_EQ(glXGetCurrentContext(), s_ctx->GetContext());
        EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));
    }
    DvSystemSetBackColor(keep);
    glDeleteTextures(1, &colour.name);
    glDeleteTextures(1, &depth.name);
}

TEST_F(RenderTargetGLTest, ShadowMapsTakeStagesZeroAndOneOnly)
{
    TestSurface depth{MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4), 4, 4};
    DvShadowMap map;
    EXPECT_FALSE(map._setup(0));   // no surface yet
    PxMatrix m;
    ZtUnitMatrix(&m);
    m.m[12] = 2.0f;
    map.SetShadowParam(AsSurface(&depth), &m, 0.1f, 0.2f, 0.3f);
    map.SetShadowMatrix(nullptr);   // keeps the matrix
    EXPECT_EQ(map.GetShadowMatrix()->m[12], 2.0f);
    EXPECT_TRUE(map._setup(0));
    EXPECT_TRUE(map._setup(1));
    EXPECT_FALSE(map._setup(2));
    glDeleteTextures(1, &depth.name);
}

TEST_F(RenderTargetGLTest, TheContextSendsStencilStateOnceWhileValid)
{
    ZtInitContext();
    ZtSetStencilTestType(ZT_STENCIL_TEST_GEQUAL);
    ZtSetStencilOpType(ZT_STENCIL_REPLACE);
    ZtSetStencilVal(5);
    ZtSetStencilMask(0x0F);
    ZtSendContext();
    GLint func = 0, ref = 0, mask = 0, pass = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &mask);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass);
    EXPECT_EQ(func, GL_GEQUAL);
    EXPECT_EQ(ref, 0);   // clamped by GL: the test window has no stencil bits
    EXPECT_EQ(mask, 0x0F);
    EXPECT_EQ(pass, GL_REPLACE);
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM | ZT_CONTEXT_TYPE_LIGHT));

    // Valid: a GL change behind its back is not overwritten by the next send.
    glStencilFunc(GL_NEVER, 0, 0xFF);
    ZtSendContext();
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_NEVER);
    ZtInvalidateAllContext();
    ZtSendContext();
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_GEQUAL);
}

// The fog group goes out as the switch, the colour's bytes over 255, the
// linear range and the density; the material callback with it.
TEST_F(RenderTargetGLTest, TheContextSendsFogAndTheMaterialCallback)
{
    ZtInitContext();
    ZtSetFogEnable();
    const ZtColor colour(1.0f, 0.5f, 0.25f, 1.0f);
    ZtSetFogColor(&colour);   // 255, 127, 63: truncated
    ZtSetFogParam(-10.0f, 110.0f, 0.2f, 1.0f);
    const QNS_MATERIALCALLBACK_FUNC callback = [](QNS_DRAWCALLBACK_VAL*) { return QNE_TRUE; };
    ZtSetMaterialCallBack(callback);
    qngFogSwitch = QNE_FALSE;
    qngFogStart = qngFogEnd = qngFogDensity = -1.0f;
    ZtSendContext();
    EXPECT_EQ(qngFogSwitch, QNE_TRUE);
    EXPECT_NEAR(qngFogStart, -15.0f, 1e-3f);
    EXPECT_NEAR(qngFogEnd, 135.0f, 1e-3f);
    EXPECT_NEAR(qngFogDensity, 0.008f, 1e-7f);
    GLfloat fog[4] = {};
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_FLOAT_EQ(fog[0], 1.0f);
    EXPECT_FLOAT_EQ(fog[1], 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(fog[2], 63.0f / 255.0f);
    EXPECT_EQ(qnGetMaterialCallback(), callback);

    // Valid: a second send leaves what was changed behind its back.
    qngFogStart = 7.0f;
    ZtSendContext();
    EXPECT_EQ(qngFogStart, 7.0f);
    // The defaults: fog off, 0 to 1000 at density 0.0005, white, no callback.
    ZtInitContext();
    ZtSendContext();
    EXPECT_EQ(qngFogSwitch, QNE_FALSE);
    EXPECT_NEAR(qngFogStart, 0.0f, 1e-3f);
    EXPECT_NEAR(qngFogEnd, 1000.0f, 1e-3f);
    EXPECT_NEAR(qngFogDensity, 0.0005f, 1e-8f);
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_FLOAT_EQ(fog[1], 1.0f);
    EXPECT_EQ(qnGetMaterialCallback(), nullptr);
}

namespace {

ZtLightHandle Light(ZtUint32 kind, ZtColor diffuse)
{
    ZtLightHandle h{};
    h.light.flag = kind;
    h.light.diffuse = diffuse;
    h.light.vec = ZtVector(0, 0, 1, 1);
    h.light.intensity = 1.0f;
    h.light.param = ZtVector(0, 0, 1, 10);
    return h;
}

}  // namespace

// The light group: ambient and emission add into the library's ambient
// colour, a hardware slot is on only for a switch of exactly 1, kinds
// without parameters are switched on as they are; sent once while valid.
TEST_F(RenderTargetGLTest, TheContextSendsTheLightSlotsOnceWhileValid)
{
    ZtInitContext();
    const ZtLightHandle ambient = Light(ZT_LIGHT_KIND_AMBIENT, ZtColor(0.2f, 0.3f, 0.4f, 1));
    const ZtLightHandle emission = Light(ZT_LIGHT_KIND_EMISSION, ZtColor(0.1f, 0.1f, 0.1f, 1));
    ZtSetLight(ZT_LIGHT_SLOT_AMBIENT, &ambient);
    ZtSetLight(ZT_LIGHT_SLOT_EMISSION, &emission);
    ZtSetLightSwitch(ZT_LIGHT_SLOT_AMBIENT, 1);
    ZtSetLightSwitch(ZT_LIGHT_SLOT_EMISSION, 1);
    struct Slot {
        ZtUint32 kind;
        ZtBool   on;
        bool     enabled;
    } slots[] = {
        {ZT_LIGHT_KIND_PARALLEL, 1, true},      {ZT_LIGHT_KIND_PSEUDO_POINT, 1, true},
        {ZT_LIGHT_KIND_POINT, 2, false},        {ZT_LIGHT_KIND_AMBIENT, 1, true},
        {ZT_LIGHT_KIND_TARGET_SPOT, 1, true},   {ZT_LIGHT_KIND_POINT_SPECULAR, 0, false},
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
        const ZtLightHandle h = Light(slots[i].kind, ZtColor(1, 1, 1, 1));
        ZtSetLight(ZtLightSlot(ZT_LIGHT_SLOT_0 + i), &h);
        ZtSetLightSwitch(ZtLightSlot(ZT_LIGHT_SLOT_0 + i), slots[i].on);
        qngLight.LightData[i].fType = 0x80;   // what a slot sent without parameters keeps
    }
    ZtSendContext();
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_LIGHT));
    EXPECT_NEAR(qngLight.AmbientColor.r, 0.3f, 1e-6f);
    EXPECT_NEAR(qngLight.AmbientColor.g, 0.4f, 1e-6f);
    EXPECT_NEAR(qngLight.AmbientColor.b, 0.5f, 1e-6f);
    const QNF_LIGHTTYPE sent[] = {QNF_LIGHTTYPE_PARALLEL, 0x80, 0x80, 0x80, QNF_LIGHTTYPE_TARGET_SPOT, 0x80};
    for (size_t i = 0; i < std::size(slots); ++i) {
        EXPECT_EQ(qngLight.LightData[i].bEnable != QNE_FALSE, slots[i].enabled) << "slot " << i;
        EXPECT_EQ(qngLight.LightData[i].fType, sent[i]) << "slot " << i;
    }

    // Valid: nothing is sent again.
    qngLight.AmbientColor.r = 0.9f;
    ZtSendContext();
    EXPECT_EQ(qngLight.AmbientColor.r, 0.9f);
    // The emission light alone, with the ambient light off.
    ZtSetLightSwitch(ZT_LIGHT_SLOT_AMBIENT, 0);
    ZtSendContext();
    EXPECT_NEAR(qngLight.AmbientColor.r, 0.1f, 1e-6f);
    EXPECT_NEAR(qngLight.AmbientColor.b, 0.1f, 1e-6f);
}

// A parallel light's direction goes out normalised, a point light's vec is
// its position with the fall-off from param.z and param.w; both send their
// specular colour.
TEST_F(RenderTargetGLTest, TheContextSendsLightDirectionPositionAndSpecular)
{
    ZtInitContext();
    ZtLightHandle parallel = Light(ZT_LIGHT_KIND_PARALLEL_SPECULAR, ZtColor(1, 1, 1, 1));
    parallel.light.vec = ZtVector(0, 3, 4, 1);
    parallel.light.specolor = ZtColor(0.5f, 0.25f, 0.125f, 1);
    ZtLightHandle point = Light(ZT_LIGHT_KIND_POINT_SPECULAR, ZtColor(1, 1, 1, 1));
    point.light.vec = ZtVector(10, 20, 30, 1);
    point.light.param = ZtVector(0, 0, 5, 50);
    point.light.specolor = ZtColor(0.75f, 0.5f, 0.25f, 1);
    ZtSetLight(ZT_LIGHT_SLOT_0, &parallel);
    ZtSetLight(ZT_LIGHT_SLOT_1, &point);
    ZtSetLightSwitch(ZT_LIGHT_SLOT_0, 1);
    ZtSetLightSwitch(ZT_LIGHT_SLOT_1, 1);
    ZtSendContext();
    const QNS_GL_LIGHT_DATA& a = qngLight.LightData[0];
    EXPECT_EQ(a.fType, QNF_LIGHTTYPE_PARALLEL);
    EXPECT_NEAR(a.Direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(a.Direction.y, 0.6f, 1e-6f);
    EXPECT_NEAR(a.Direction.z, 0.8f, 1e-6f);
    EXPECT_EQ(a.Specular.r, 0.5f);
    EXPECT_EQ(a.Specular.g, 0.25f);
    EXPECT_EQ(a.Specular.b, 0.125f);
    const QNS_GL_LIGHT_DATA& b = qngLight.LightData[1];
    EXPECT_EQ(b.fType, QNF_LIGHTTYPE_POINT);
    EXPECT_EQ(b.Position.x, 10.0f);
    EXPECT_EQ(b.Position.y, 20.0f);
    EXPECT_EQ(b.Position.z, 30.0f);
    EXPECT_EQ(b.FallOffStart, 5.0f);
    EXPECT_EQ(b.FallOffEnd, 50.0f);
    EXPECT_EQ(b.Specular.r, 0.75f);
    EXPECT_EQ(b.Specular.b, 0.25f);
    // What GL holds: the parallel light first, then the point light.
    GLfloat specular[4] = {};
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_FLOAT_EQ(specular[1], 0.25f);
    glGetLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    EXPECT_FLOAT_EQ(specular[0], 0.75f);
    // A plain light comes with no specular colour and sends none.
    ZtLightHandle plain = Light(ZT_LIGHT_KIND_PARALLEL, ZtColor(1, 1, 1, 1));
    ZtSetLight(ZT_LIGHT_SLOT_0, &plain);
    ZtSetLightSwitch(ZT_LIGHT_SLOT_1, 0);
    ZtSendContext();
    EXPECT_EQ(qngLight.LightData[0].Specular.r, 0.0f);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_EQ(specular[0], 0.0f);
}

// The system group's draw-flag bits: texture offset (28) only for a scroll
// that is not zero, LOD bias (26), the texture-disable bits and the user
// profile in bits 34-41.
TEST_F(RenderTargetGLTest, TheContextSetsTheDrawFlagBitsOfScrollBiasDisableAndProfile)
{
    DvQnObjectSwitchScope switches;
    ZtInitContext();
    ZtSendContext();
    const QNF_DRAWOBJ kept = DvQnObjectGetDrawFlag();
    EXPECT_EQ(kept & (DV_DRAWFLAG_TEXOFFSET | DV_DRAWFLAG_LODBIAS | DV_DRAWFLAG_USER_PROFILE_MASK |
                      DV_DRAWFLAG_TEX_DISABLE_MASK),
              0u);

    std::vector<ZtErrno> reports;
    static std::vector<ZtErrno>* s_reports;
    s_reports = &reports;
    const ZtErrorLevel trap = ZtGetErrorTrapLevel();
    ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
    ZtSetErrorCallback([](ZtErrorLevel, ZtErrno n) { s_reports->push_back(n); });
    ZtSetTextureLayerScroll(20, 0.5f, 0.5f);   // refused
    ZtSetTextureLayerScroll(-1, 0.5f, 0.5f);
    EXPECT_EQ(reports, (std::vector<ZtErrno>{ZT_ERRNO_BAD_TEXTURE_SCROLL_LAYER, ZT_ERRNO_BAD_TEXTURE_SCROLL_LAYER}));
    ZtSetErrorCallback(nullptr);
    ZtSetErrorTrapLevel(trap);
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));

    ZtSetTextureLayerScroll(19, 0.25f, 0.0f);
    ZtSetTextureLODBias(0.5f);
    ZtSetTextureDisable(0xFFFFFFFFFFFFFFFFull);
    ZtSetShaderUserProfile(0x105);
    ZtSendContext();
    const QNF_DRAWOBJ on = DvQnObjectGetDrawFlag();
    EXPECT_NE(on & DV_DRAWFLAG_TEXOFFSET, 0u);
    EXPECT_NE(on & DV_DRAWFLAG_LODBIAS, 0u);
    EXPECT_EQ(on & DV_DRAWFLAG_TEX_DISABLE_MASK, DV_DRAWFLAG_TEX_DISABLE_MASK);
    EXPECT_EQ((on >> 34) & 0xFFu, 5u);
    // The other bits are left as they were.
    const QNF_DRAWOBJ others = ~(DV_DRAWFLAG_TEXOFFSET | DV_DRAWFLAG_LODBIAS | DV_DRAWFLAG_USER_PROFILE_MASK |
                                 DV_DRAWFLAG_TEX_DISABLE_MASK);
    EXPECT_EQ(on & others, kept & others);

    // Back to no scroll, no bias, nothing disabled, profile 0: the bits clear.
    ZtSetTextureScroll(0.0f, 0.0f);
    ZtSetTextureLODBias(0.0f);
    ZtSetTextureDisable(0);
    ZtSetShaderUserProfile(0);
    ZtSendContext();
    EXPECT_EQ(DvQnObjectGetDrawFlag(), kept);
}
