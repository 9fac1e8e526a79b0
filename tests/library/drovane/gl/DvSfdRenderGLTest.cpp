// The movie display's render side: planes as scene texture surfaces and the
// RGBA quad drawn as a textured 2-D primitive in the quad's environment.
#include "DvPrimitiveGLFixture.h"
#include "DvSfdRender.h"
#include "DvTexture.h"

namespace {

class DvSfdRenderGL : public DvPrimitiveGL {
protected:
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

}  // namespace
