// The movie display's render side: planes as scene texture surfaces and the
// RGBA quad drawn as a textured 2-D primitive in the quad's environment.
#include "DvPrimitiveGLFixture.h"
#include "DvSfdRender.h"
#include "DvDPrint.h"
#include "DvTexture.h"

namespace {

class DvSfdRenderGL : public DvPrimitiveGL {
protected:
    // The surface over the whole framebuffer, opaque white corners, in env_.
    VlSfdQuad WholeQuad(VlSfdSurface* s)
    {
        VlSfdQuad q{};
        const PxFloat32 W = kSize, H = kSize;
        q.vertex[0] = {0, 0, kDepth, 0, 0, 0xFFFFFFFFu};
        q.vertex[1] = {0, H, kDepth, 0, 1, 0xFFFFFFFFu};
        q.vertex[2] = {W, 0, kDepth, 1, 0, 0xFFFFFFFFu};
        q.vertex[3] = {W, H, kDepth, 1, 1, 0xFFFFFFFFu};
        q.env = env_.get();
        q.sortGroup = 127;
        q.blendMode = ZT_BLEND_MODE_RATIO;
        q.surface = s;
        return q;
    }
    DvSfdRender render_;
};

struct ForeignSurface : VlSfdSurface {
    PxUint32 GetTexName() const override { return 0; }
    void Destroy() override { delete this; }
};

TEST_F(DvSfdRenderGL, QuadShowsTheSurfaceCornerForCorner)
{
    VlSfdSurface* s = render_.CreateSurface(2, 2, 0xF2000004u);
    ASSERT_NE(s, nullptr);
    DvTextureSurface* surface = DvSfdSurfaceOf(s);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(s->GetTexName(), surface->_getTexName());
    // Top row red, green; bottom row blue, white.
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, s->GetTexName());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    VlSfdQuad q = WholeQuad(s);
    DvEnvSet(nullptr);
    render_.DrawQuad(q);
    EXPECT_EQ(DvEnvGet(), nullptr);   // the caller's environment put back
    DvEnvSet(env_.get());
    Render();
    EXPECT_EQ(Pixel(32, 32), kRed);
    EXPECT_EQ(Pixel(96, 32), kGreen);
    EXPECT_EQ(Pixel(32, 96), kBlue);
    EXPECT_EQ(Pixel(96, 96), (Rgba{255, 255, 255, 255}));

    // A surface of another render side is not drawn.
    system_->NextFrame();
    ForeignSurface foreign;
    q.surface = &foreign;
    EXPECT_EQ(DvSfdSurfaceOf(&foreign), nullptr);
    render_.DrawQuad(q);
    Render();
    EXPECT_EQ(Pixel(32, 32), kBlack);
    s->Destroy();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The quad is a screen-space picture: the environment's fog does not reach
// it, and is the environment's again afterwards.
TEST_F(DvSfdRenderGL, QuadIsDrawnWithoutTheEnvironmentsFog)
{
    VlSfdSurface* s = render_.CreateSurface(1, 1, 0xF2000004u);
    ASSERT_NE(s, nullptr);
    const unsigned char red[4] = {255, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, s->GetTexName());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);

    env_->SetFogColor(0xFF00FF00u);
    env_->SetFogParam(0.0f, 1.0f, 1.0f, 1.0f);
    env_->EnableFog();
    VlSfdQuad q = WholeQuad(s);
    render_.DrawQuad(q);
    EXPECT_TRUE(env_->GetFogEnable());
    Render();
    EXPECT_EQ(Pixel(64, 64), kRed);
    s->Destroy();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The debug text's colour and size are its own: the print's settings are
// the caller's again after the lines.
TEST_F(DvSfdRenderGL, DebugTextGivesThePrintSettingsBack)
{
    DvDPrintSetColor(0xFF102030u);
    DvDPrintSetSize(12);
    render_.DebugTextBegin(0xFFFF0000u, 20.0f);
    EXPECT_EQ(DvDPrintGetColor(), 0xFFFF0000u);
    EXPECT_EQ(DvDPrintGetWidth(), 20);
    render_.DebugText(0, 0, "W/H");
    render_.DebugTextEnd();
    EXPECT_EQ(DvDPrintGetColor(), 0xFF102030u);
    EXPECT_EQ(DvDPrintGetWidth(), 12);
    EXPECT_EQ(DvDPrintGetHeight(), 12);
}

}  // namespace
