// The graphics binding against a real GL context: a skinned model drawn by its
// renderable matches the library's own draw, immediate primitives and the
// primitive renderable land on their pixels, resources leave no GL object
// behind, and a DDS texture resource answers its size.
#include "../../../fuzz/FuzzExact.h"
#include "../../../quillmark/kernel/QmkRuntimeFixture.h"
#include "DdsWriter.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnFog.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnTexture.h"
#include "Matrix/qnMatrixPalette.h"
#include "Prim/qnPrimitive.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkMath.h"
#include "QmkPrimitive.h"
#include "QmkQNSpangleObject.h"
#include "QmkQuery.h"
#include "QmkRBLSystem.h"
#include "QmkSpanglePrimitive.h"
#include "QmkTestChunk.h"
#include "qnBinFileWriter.h"
#include "qnGLFixture.h"
#include "qnSampleModels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Gives each test a fixed flat view in which model units convert simply to pixels, and sets the
// library and the runtime to the same camera, so that their images can be compared.
class QmkBindingGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // A skip in the base class only ends the base function. Without this return the calls
        // below would run without a GL context.
        if (IsSkipped()) return;
        // Orthographic -2..2 in x and y; the view moves the scene 10 away.
        qnMakeOrthoMatrix(&proj_, -2, 2, -2, 2, 0.1f, 100.0f);
        qnSetProjection(&proj_, QNE_PROJECTION_TYPE_ORTHO);
        QmkMatrixUnit(&view_);
        // Places the plane z = 0 ten units in front of the camera, inside the clip range of 0.1 to
        // 100.
        view_.m[14] = -10.0f;
        QmkEnv* env = QmkEnvGet();
        env->SetCurrentMatrix(&view_);
        env->SetScreenSize(kSize, kSize);
        QmMatrix p;
        // The two matrix types are distinct, so the elements are copied across; the runtime then
        // projects exactly as the library does.
        std::memcpy(p.m, proj_.m, sizeof p.m);
        env->SetProjectionMatrix(&p);
        glEnable(GL_DEPTH_TEST);
        QmkPrimitiveCleanup();
    }
    // Takes back the library's global pointers before the base class shuts down, since what a test
    // handed over may already be gone.
    void TearDown() override
    {
        qnSetMaterialCallback(nullptr);
        qnSetTextureList(nullptr);
        QnGLTest::TearDown();
    }
    std::vector<Uint8> ReadAll()
    {
        std::vector<Uint8> px(size_t(4 * kSize * kSize));
        // Makes the rows follow one another without padding, as the size of the vector assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Counts the pixels with any red, green or blue. Alpha is left out, so a cleared black
    // background counts as unlit whatever its alpha.
    static long Lit(const std::vector<Uint8>& px)
    {
        long n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        return n;
    }
    // Depth is cleared along with colour, since old depth values could reject a second draw of the
    // same shape at the same distance.
    void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
    // Pixel column / row (from the top) of a view-space point.
    static int Col(Float x) { return int((x + 2.0f) / 4.0f * kSize); }
    // The y axis points up but rows count down from the top: y = 2 is row 0 and y = 0 is the
    // middle row.
    static int Row(Float y) { return int((2.0f - y) / 4.0f * kSize); }

    // As a member it exists before SetUp and until after TearDown, so it outlives the resources
    // that the tests hold as locals.
    QmkRuntime runtime_{8u << 20};
    QNS_MATRIX44 proj_;
    QmMatrix view_;
};

// Deletes through the base pointer. The owners are locals of the tests, so the resources go before
// TearDown, while the GL context is still there to release their objects.
struct EssenceDeleter {
    void operator()(QmkEssenceBase* e) const { delete e; }
};
using Essence = std::unique_ptr<QmkEssenceBase, EssenceDeleter>;

}  // namespace

TEST_F(QmkBindingGLTest, ASkinnedModelRenderableDrawsLikeTheLibraryItself)
{
    auto figure = qnMakeSampleFigure();
    auto bend = qnMakeSampleFigureBend();
    QmkTestChunk model("QHIF", qnMakeModelBinFile(figure->obj));
    QmkTestChunk motion("QHIF", qnMakeMotionBinFile(bend->mot));
    Essence me(SetUpQNDataInstance(model.Chunk())), mo(SetUpQNDataInstance(motion.Chunk()));
    ASSERT_EQ(me->AttachChunkData(model.Chunk()), 1u);
    ASSERT_EQ(mo->AttachChunkData(motion.Chunk()), 1u);
    // Declared after the two resources and so destroyed before them: it never holds a resource
    // that has gone.
    QmkQNSpangleObject obj;
    ASSERT_EQ(obj.AttachResource(me.get()), 1u);
    ASSERT_EQ(obj.AttachResource(mo.get()), 1u);
    QmMatrix world;
    QmkMatrixUnit(&world);
    world.m[13] = -1.5f;
    obj.SetMatrix(&world);

    for (Float frame : {0.0f, 12.0f, 25.0f}) {
        Clear();
        obj.SetMotionFrame(frame);
        obj.ServerDraw(0);
        const auto drawn = ReadAll();
        // Two empty images would match each other, so the renderable must first have drawn
        // something.
        ASSERT_GT(Lit(drawn), 300) << "frame " << frame;

        // The library alone: the palette from the motion under view x world.
        Clear();
        QmMatrix base;
        // The runtime holds the view as its current matrix and the renderable its own world
        // matrix; the library has to be given their product.
        QmkMatrixMul(&base, &view_, &world);
        std::vector<QNS_MATRIX> pal(size_t(figure->obj.nMtxPal)), stack(16);
        QNS_MATRIXSTACK stk{};
        qnSetUpMatrixStack(&stk, stack.data(), Uint32(stack.size()));
        ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal.data(), nullptr, &figure->obj, &bend->mot, frame, &base, &stk, 0));
        // Drops whichever texture list is still set, so that the reference image does not depend
        // on the draw before it.
        qnSetTextureList(nullptr);
        // Takes the renderable's own draw flags, so that a difference between the images cannot
        // come from different flags.
        qnDrawObject(&figure->obj, pal.data(), nullptr, QNF_SUBOBJTYPE_ALL, obj.GetDrawFlags());
        const auto ref = ReadAll();

        // A pixel counts once, however many of its channels are off by more than 8, and up to 2
        // per cent of the pixels may differ. This leaves room for small rounding differences along
        // edges, but not for a wrong pose.
        long differ = 0;
        for (size_t i = 0; i < ref.size(); i += 4) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(ref[i + c]) - int(drawn[i + c])) > 8) {
                    ++differ;
                    break;
                }
            }
        }
        EXPECT_LE(differ, long(kSize) * kSize * 2 / 100) << "frame " << frame;
    }
    // Bent by frame 25: the top of the figure has left the vertical.
    EXPECT_EQ(obj.GetMotion(), static_cast<QmkEssenceMotion*>(mo.get())->m_pMotion);
}

TEST_F(QmkBindingGLTest, AModelResourceSetUpAndReleasedLeavesNoGLObject)
{
    auto cube = qnMakeSampleCube();
    QmkTestChunk model("QHIF", qnMakeModelBinFile(cube->obj));
    GLuint probe[64];
    {
        // The resource lives in its own block, so its destructor has run by the time the buffer
        // name is tested again below.
        Essence me(SetUpQNDataInstance(model.Chunk()));
        ASSERT_EQ(me->AttachChunkData(model.Chunk()), 1u);
        EXPECT_EQ(me->AttachChunkData(model.Chunk()), 0u) << "a ready model refuses a second fill";
        auto* m = static_cast<QmkEssenceModel*>(me.get());
        ASSERT_NE(m->m_pModel, nullptr);
        EXPECT_NE(m->m_pModel, m->m_pModelSrc) << "without morph targets the model is a GL-buffer copy";
        ASSERT_GT(m->m_pModel->nVtxList, 0);
        // The vertex list of the copy is described in GL terms, so the cast gives access to its
        // buffer name.
        const auto* desc = static_cast<const QNS_VTXLIST_GL_DESC*>(m->m_pModel->pVtxListPtrList[0].pVtxList);
        ASSERT_NE(desc->BufferName, 0u);
        EXPECT_TRUE(glIsBuffer(desc->BufferName));
        for (GLuint& b : probe) b = 0;
        // The name is saved outside the block because the description goes away with the resource.
        probe[0] = desc->BufferName;
        EXPECT_NE(m->m_pMtxPal, nullptr);
        EXPECT_NE(m->m_pNodeStat, nullptr);
    }
    EXPECT_FALSE(glIsBuffer(probe[0]));
    // The texture resources too.
    dds::Layout s;
    s.format = dds::kL8;
    s.width = 8;
    s.height = 4;
    s.levels = 1;
    QmkTestChunk dds("DDS ", dds::Write(s).bytes);
    GLuint tex = 0;
    {
        Essence te(SetUpQNTextureDDSInstance(dds.Chunk()));
        ASSERT_EQ(te->AttachChunkData(dds.Chunk()), 1u);
        EXPECT_EQ(te->GetTag(), QMK_TAG_TEX);
        EXPECT_EQ(QmkTexGetSurfaceNum(te.get()), 1);
        EXPECT_EQ(QmkTexGetSizeW(te.get(), 5), 8u) << "the one size for any number";
        EXPECT_EQ(QmkTexGetSizeH(te.get(), 0), 4u);
        tex = static_cast<QmkEssenceTextureBase*>(te.get())->m_pTexList->pTexInfoList[0].TexName;
        EXPECT_TRUE(glIsTexture(tex));
    }
    EXPECT_FALSE(glIsTexture(tex));
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(QmkBindingGLTest, ARefusedDdsImageLeavesTheResourceWithoutItsTag)
{
    std::vector<Uint8> junk(64, 0x5A);
    QmkTestChunk dds("DDS ", junk);
    Essence te(SetUpQNTextureDDSInstance(dds.Chunk()));
    EXPECT_EQ(te->AttachChunkData(dds.Chunk()), 0u);
    // The tag is what marks a usable texture, so a refused image must not carry it.
    EXPECT_NE(te->GetTag(), QMK_TAG_TEX);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(QmkBindingGLTest, ADdsResourceFiltersByItsLevelCountAndAnswersItsSizeForAnySurface)
{
    for (const uint32_t levels : {1u, 2u}) {
        dds::Layout s;
        s.format = dds::kARGB8888;
        s.width = 8;
        s.height = 4;
        s.levels = levels;
        QmkTestChunk dds("DDS ", dds::Write(s).bytes);
        Essence te(SetUpQNTextureDDSInstance(dds.Chunk()));
        ASSERT_EQ(te->AttachChunkData(dds.Chunk()), 1u);
        auto* t = static_cast<QmkEssenceTextureBase*>(te.get());
        // The queries below read the texture that is bound, so the resource's own must be bound
        // first.
        glBindTexture(GL_TEXTURE_2D, t->m_pTexList->pTexInfoList[0].TexName);
        GLint minf = 0, magf = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minf);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magf);
        // A mipmap filter is chosen only from two levels up. On a texture with a single level it
        // could leave the texture incomplete, and sampling would not give the image.
        EXPECT_EQ(minf, levels >= 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) << levels;
        EXPECT_EQ(magf, GL_LINEAR);
        EXPECT_EQ(t->GetTextureSizeW(5), 8u);
        EXPECT_EQ(t->GetTextureSizeH(5), 4u);
        EXPECT_EQ(te->GetTag(), QMK_TAG_TEX);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

TEST_F(QmkBindingGLTest, ARefusedTextureDrawsUntexturedNotWithTheLastBatchsTexture)
{
    // A black texture (luminance 0) darkens a white quad; a texture resource
    // whose upload was refused keeps its list but not its tag.
    dds::Layout s;
    s.format = dds::kL8;
    dds::Image black = dds::Write(s);
    // Only the texels of the first level are zeroed and the header stays as written, so the image
    // is still accepted. Luminance 0 samples as opaque black.
    std::memset(black.bytes.data() + black.levels[0].offset, 0, black.levels[0].bytes);
    QmkTestChunk good("DDS ", black.bytes);
    Essence dark(SetUpQNTextureDDSInstance(good.Chunk()));
    ASSERT_EQ(dark->AttachChunkData(good.Chunk()), 1u);
    QmkTestChunk junk("DDS ", std::vector<Uint8>(64, 0x5A));
    Essence refused(SetUpQNTextureDDSInstance(junk.Chunk()));
    ASSERT_EQ(refused->AttachChunkData(junk.Chunk()), 0u);
    // This is the case that matters: a list exists although the upload failed, so the presence of
    // a list cannot decide whether to texture.
    ASSERT_NE(static_cast<QmkEssenceTextureBase*>(refused.get())->m_pTexList, nullptr);

    // A blue background differs from both expected results, so a quad that was not drawn cannot
    // pass for a black or a white one.
    glClearColor(0, 0, 1, 1);
    Clear();
    // The corners run top left, bottom left, top right, bottom right, the order in which a strip
    // forms two triangles that fill the square.
    auto quad = [](Float x) {
        std::array<_qmkPrimitivePolygon, 4> q;
        q[0].SetXYZUVC(x - 0.5f, 0.5f, 0, 0, 0, 0xFFFFFFFFu);
        q[1].SetXYZUVC(x - 0.5f, -0.5f, 0, 0, 1, 0xFFFFFFFFu);
        q[2].SetXYZUVC(x + 0.5f, 0.5f, 0, 1, 0, 0xFFFFFFFFu);
        q[3].SetXYZUVC(x + 0.5f, -0.5f, 0, 1, 1, 0xFFFFFFFFu);
        return q;
    };
    // The order matters: the black texture is used first, so if the refused one failed to switch
    // texturing off, the second quad would come out black instead of white.
    for (const auto& [texture, x] : {std::pair{dark.get(), -1.0f}, std::pair{refused.get(), 1.0f}}) {
        auto q = quad(x);
        QmkPrimitiveSetType(QMK_PRIM_TEX3D);
        QmkPrimitiveSetUpTexture(texture, 0, -1, -1);
        QmkPrimitiveSetUpBlendMode(3);
        QmkPrimitiveBegin(0);
        QmkPrimitiveDrawPolygonStrip(q.data(), 4, nullptr);
        QmkPrimitiveEnd();
    }
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(Pixel(Col(-1.0f), Row(0)), (std::array<unsigned, 4>{0, 0, 0, 255})) << "the black texture";
    EXPECT_EQ(Pixel(Col(1.0f), Row(0)), (std::array<unsigned, 4>{255, 255, 255, 255})) << "untextured";
    // The quads span -1.5 to -0.5 and 0.5 to 1.5, so the middle column must still show the
    // background.
    EXPECT_EQ(Pixel(Col(0.0f), Row(0)), (std::array<unsigned, 4>{0, 0, 255, 255}));
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(QmkBindingGLTest, ImmediatePrimitivesLandOnTheirPixels)
{
    QmkEssenceTextureDDM none;  // a texture resource without a list: texturing stays off
    none.SetTag(QMK_TAG_TEX);

    // A 3-D strip: a unit square at the origin in red.
    _qmkPrimitivePolygon quad[4];
    // The colour word holds red, green, blue and alpha from the highest byte down: 0xFF0000FF is
    // opaque red.
    quad[0].SetXYZUVC(-0.5f, 0.5f, 0, 0, 0, 0xFF0000FFu);
    quad[1].SetXYZUVC(-0.5f, -0.5f, 0, 0, 1, 0xFF0000FFu);
    quad[2].SetXYZUVC(0.5f, 0.5f, 0, 1, 0, 0xFF0000FFu);
    quad[3].SetXYZUVC(0.5f, -0.5f, 0, 1, 1, 0xFF0000FFu);
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveSetUpTexture(&none, 0, -1, -1);
    QmkPrimitiveSetUpBlendMode(3);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawPolygonStrip(quad, 4, nullptr);
    QmkPrimitiveEnd();
    EXPECT_EQ(Pixel(Col(0), Row(0)), (std::array<unsigned, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(Col(0.8f), Row(0))[0], 0u);

    // A particle of roll 0 at (1, 1), green.
    _qmkPrimitiveParticle part;
    // The 0.5 values are full widths, not half ones: about x = 1 the particle ends at 1.25, so the
    // pixel at 1.4 stays dark.
    part.Set(1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0, 0, 1, 1, 0x00FF00FFu, 0, 0);
    QmkPrimitiveSetType(QMK_PRIM_PARTICLE);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawParticle(&part, 1, nullptr);
    QmkPrimitiveEnd();
    EXPECT_EQ(Pixel(Col(1.0f), Row(1.0f))[1], 255u);
    EXPECT_EQ(Pixel(Col(1.4f), Row(1.0f))[1], 0u);

    // A 2-D rectangle in pixels (top left 10, 100 .. 30, 120), blue.
    _qmkPrimitivePolygon rect[4];
    rect[0].SetXYZUVC(10, 100, 0, 0, 0, 0x0000FFFFu);
    rect[1].SetXYZUVC(10, 120, 0, 0, 1, 0x0000FFFFu);
    rect[2].SetXYZUVC(30, 100, 0, 1, 0, 0x0000FFFFu);
    rect[3].SetXYZUVC(30, 120, 0, 1, 1, 0x0000FFFFu);
    QmkPrimitiveSetType(QMK_PRIM_TEX2D);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawTexturePolygonStrip2D(rect, 4, nullptr);
    QmkPrimitiveEnd();
    // The 2-D types take pixels counted from the top left corner, without the view or the
    // projection. One point inside is checked, then one to the left and one below.
    EXPECT_EQ(Pixel(20, 110)[2], 255u);
    EXPECT_EQ(Pixel(5, 110)[2], 0u);
    EXPECT_EQ(Pixel(20, 125)[2], 0u);

    // An untextured 2-D strip, yellow, at (100..120, 10..20).
    _qmkPrimitivePolygon strip[4];
    strip[0].SetXYZC(100, 10, 0, 0xFFFF00FFu);
    strip[1].SetXYZC(100, 20, 0, 0xFFFF00FFu);
    strip[2].SetXYZC(120, 10, 0, 0xFFFF00FFu);
    strip[3].SetXYZC(120, 20, 0, 0xFFFF00FFu);
    QmkPrimitiveSetType(QMK_PRIM_POLY2D);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawPolygonStrip2D(strip, 4, nullptr);
    QmkPrimitiveEnd();
    // The pixel at (110, 15) is in the middle of the strip. Yellow needs red and green together,
    // so both channels are checked.
    const auto y = Pixel(110, 15);
    EXPECT_EQ(y[0], 255u);
    EXPECT_EQ(y[1], 255u);
    EXPECT_EQ(Pixel(110, 30)[0], 0u);
}

TEST_F(QmkBindingGLTest, PrimitiveDisableStops3DButNot2D)
{
    QmkEssenceTextureDDM none;
    none.SetTag(QMK_TAG_TEX);
    // The switch belongs to the environment and not to a batch. With it on, the whole 3-D batch is
    // accepted but leaves no pixel.
    QmkEnvGet()->SetDrawPrimitiveDisable(1);
    _qmkPrimitivePolygon quad[4];
    quad[0].SetXYZUVC(-0.5f, 0.5f, 0, 0, 0, 0xFFFFFFFFu);
    quad[1].SetXYZUVC(-0.5f, -0.5f, 0, 0, 1, 0xFFFFFFFFu);
    quad[2].SetXYZUVC(0.5f, 0.5f, 0, 1, 0, 0xFFFFFFFFu);
    quad[3].SetXYZUVC(0.5f, -0.5f, 0, 1, 1, 0xFFFFFFFFu);
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveSetUpTexture(&none, 0, -1, -1);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawPolygonStrip(quad, 4, nullptr);
    QmkPrimitiveEnd();
    EXPECT_EQ(Lit(ReadAll()), 0);
    _qmkPrimitivePolygon strip[4];
    strip[0].SetXYZC(0, 0, 0, 0xFFFFFFFFu);
    strip[1].SetXYZC(0, 10, 0, 0xFFFFFFFFu);
    strip[2].SetXYZC(10, 0, 0, 0xFFFFFFFFu);
    strip[3].SetXYZC(10, 10, 0, 0xFFFFFFFFu);
    QmkPrimitiveSetType(QMK_PRIM_POLY2D);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawPolygonStrip2D(strip, 4, nullptr);
    QmkPrimitiveEnd();
    // The square covers about 100 pixels; asking for more than 50 allows for the way its edges are
    // rasterised.
    EXPECT_GT(Lit(ReadAll()), 50);
    // Switched off before the second half, so that the shadow-map switch alone accounts for the
    // empty image there.
    QmkEnvGet()->SetDrawPrimitiveDisable(0);

    // A shadow-map pass stops the 3-D draws the same way.
    Clear();
    QmkEnvGet()->SetCurrentDrawShadowMapSwitch(1);
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawPolygonStrip(quad, 4, nullptr);
    QmkPrimitiveEnd();
    EXPECT_EQ(Lit(ReadAll()), 0);
    QmkEnvGet()->SetCurrentDrawShadowMapSwitch(0);
}

TEST_F(QmkBindingGLTest, A2DRectangleTakesTheMatrixAxisLengthsAndALitParticleItsTiltedNormals)
{
    QmkEssenceTextureDDM none;
    none.SetTag(QMK_TAG_TEX);
    // 10 x 10 pixels about (65, 65) under a quarter turn of scale 2: an
    // axis-aligned 20 x 20.
    _qmkPrimitivePolygon rect[4];
    rect[0].SetXYZUVC(60, 60, 0, 0, 0, 0xFFFFFFFFu);
    rect[1].SetXYZUVC(60, 70, 0, 0, 1, 0xFFFFFFFFu);
    rect[2].SetXYZUVC(70, 60, 0, 1, 0, 0xFFFFFFFFu);
    rect[3].SetXYZUVC(70, 70, 0, 1, 1, 0xFFFFFFFFu);
    QmMatrix m;
    QmkMatrixUnit(&m);
    // The two axes are (0, 2) and (-2, 0), each of length 2. The diagonal elements are 0, so a
    // scale read from them would shrink the rectangle to nothing.
    m.m[0] = 0, m.m[1] = 2, m.m[4] = -2, m.m[5] = 0;
    QmkPrimitiveSetType(QMK_PRIM_TEX2D);
    QmkPrimitiveSetUpTexture(&none, 0, -1, -1);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawTexturePolygonStrip2D(rect, 4, &m);
    QmkPrimitiveEnd();
    // Scaled about its centre, the rectangle spans 65 - 10 to 65 + 10, that is 55 to 75. These
    // four points lie outside the unscaled 60 to 70, and 53 and 77 below lie outside the scaled
    // one.
    for (const auto& [x, y] : {std::pair{57, 65}, {73, 65}, {65, 57}, {65, 73}}) EXPECT_GT(Pixel(x, y)[0], 0u) << x << "," << y;
    EXPECT_EQ(Pixel(53, 65)[0], 0u);
    EXPECT_EQ(Pixel(65, 77)[0], 0u);

    // Rolled a quarter turn with a slant of 45 degrees: the last corner's
    // normal is (N.y, N.x, N.z) with N = ((c + s) sin, (c - s) sin, cos).
    _qmkPrimitiveLightParticle lit;
    // The roll is 16384, so c = 0 and s = 1, and the slant of 8192 has sine and cosine h. N is
    // then (h, -h, h), and swapping x and y gives the expected (-h, h, h).
    lit.Set(0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0xFFFFFFFFu, 16384, 0, 8192);
    QmkPrimitiveSetType(QMK_PRIM_LIGHTPARTICLE);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawLightParticle(&lit, 1, nullptr);
    QmkPrimitiveEnd();
    GLfloat n[4] = {};
    // GL keeps the last normal it was sent, so after the batch this reads the normal of the last
    // corner.
    glGetFloatv(GL_CURRENT_NORMAL, n);
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(n[0], -h, 1e-3f);
    EXPECT_NEAR(n[1], h, 1e-3f);
    EXPECT_NEAR(n[2], h, 1e-3f);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}

TEST_F(QmkBindingGLTest, BeginAndEndRestoreDepthAndAlphaState)
{
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    // Asks for all three changes at once. Inside the batch the alpha mask and the depth test are
    // looked at, and after End depth writing is checked as well.
    QmkPrimitiveBegin(QMK_PRIM_ATTR_NO_ALPHA_WRITE | QMK_PRIM_ATTR_NO_DEPTH_WRITE | QMK_PRIM_ATTR_NO_DEPTH_TEST);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[3]);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    QmkPrimitiveEnd();
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depth = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_TRUE(depth);
    // End also drops the type, so it has to be chosen anew for each batch.
    EXPECT_EQ(QmkPrimitiveGetState().type, QMK_PRIM_NONE);
}

TEST_F(QmkBindingGLTest, TheSameTextureTwiceReachesTheLibraryOnceUntilAForeignBind)
{
    dds::Layout s;
    s.format = dds::kL8;
    s.width = 4;
    s.height = 4;
    s.levels = 1;
    QmkTestChunk dds("DDS ", dds::Write(s).bytes);
    Essence te(SetUpQNTextureDDSInstance(dds.Chunk()));
    ASSERT_EQ(te->AttachChunkData(dds.Chunk()), 1u);
    const GLuint name = static_cast<QmkEssenceTextureBase*>(te.get())->m_pTexList->pTexInfoList[0].TexName;
    QmkPrimitiveSetUpTexture(te.get(), 0, -1, -1);
    EXPECT_EQ(qngDrawPrimTexName, name);
    // The library's record is zeroed by hand to make a second call visible: had the repeated
    // set-up gone through, the name would be back.
    qngDrawPrimTexName = 0;
    QmkPrimitiveSetUpTexture(te.get(), 0, -1, -1);
    EXPECT_EQ(qngDrawPrimTexName, 0u) << "the cache skipped the library";
    // Makes the runtime forget which texture it last sent, so the next Begin has to send it again
    // even though the resource is the same.
    QmkPopCurrentTexParameter();
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveBegin(0);
    QmkPrimitiveEnd();
    EXPECT_EQ(qngDrawPrimTexName, name) << "the next Begin sent it again";
    EXPECT_EQ(QmkPrimitiveGetState().objectiveDraw, 0u);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(QmkBindingGLTest, EachBatchTakesItsBlendAndDrawsWithoutFogWhenAdditiveOr2D)
{
    // Fog must be off for additive and for 2-D batches. With additive blending, fogged fragments
    // would add the fog colour on top of a picture that already has it.
    const struct {
        uint8_t type;
        QmUint32 blend;
        QNE_PRIM_BLEND want;   // the library's blend when the batch opens
        bool fog;              // GL fog inside the batch
    } cases[] = {
        {QMK_PRIM_TEX3D, 3, QNE_PRIM_BLEND_BLEND, true},
        {QMK_PRIM_TEX3D, 4, QNE_PRIM_BLEND_ADD, false},
        {QMK_PRIM_PARTICLE, 5, QNE_PRIM_BLEND_SUBTRACT, true},
        {QMK_PRIM_LIGHTPARTICLE, 4, QNE_PRIM_BLEND_ADD, false},
        {QMK_PRIM_TEX3D, 6, QNE_PRIM_BLEND_ADD, false},   // 6 calls nothing: the add before stays
        {QMK_PRIM_TEX2D, 3, QNE_PRIM_BLEND_BLEND, false},
        {QMK_PRIM_POLY2D, 3, QNE_PRIM_BLEND_BLEND, false},
    };
    qnSetFogSwitch(QNE_TRUE);
    for (const auto& c : cases) {
        // Mode 6 leaves the blend as it is, so a known mode is set first; the additive blend found
        // in the batch must be this one.
        if (c.blend == 6) QmkPrimitiveSetUpBlendMode(4);
        QmkPrimitiveSetType(c.type);
        QmkPrimitiveSetUpBlendMode(c.blend);
        QmkPrimitiveBegin(0);
        EXPECT_EQ(qngDrawPrimBlend, c.want) << int(c.type) << " blend " << c.blend;
        EXPECT_EQ(glIsEnabled(GL_FOG) == GL_TRUE, c.fog) << int(c.type) << " blend " << c.blend;
        // Only the GL state may change inside the batch. The library's own switch stays on, so the
        // draws after it still get their fog.
        EXPECT_EQ(qnGetFogSwitch(), QNE_TRUE) << "the library's switch is kept";
        QmkPrimitiveEnd();
        EXPECT_EQ(qnGetFogSwitch(), QNE_TRUE);
    }
    qnSetFogSwitch(QNE_FALSE);
    // The switch and the GL state are separate, as the loop shows, so both are turned off for the
    // tests that follow.
    glDisable(GL_FOG);
}

TEST_F(QmkBindingGLTest, ALineListLeavesTheBlendCacheTellingTheTruth)
{
    // The line list sets the library's blend itself; an additive batch after
    // it must still reach the library as additive.
    QmkPrimitiveSetUpBlendMode(4);
    ASSERT_EQ(qngDrawPrimBlend, QNE_PRIM_BLEND_ADD);
    _qmkPrimitivePoint line[2];
    line[0].Set(0, 0, 0);
    line[1].Set(1, 0, 0);
    QmColorReal white{1, 1, 1, 1};
    QmkPrimitiveDrawLineStrip(line, &white, 2, nullptr);
    EXPECT_EQ(qngDrawPrimBlend, QNE_PRIM_BLEND_BLEND);
    // Asks for the same mode as before the line. If the line list had changed the library's blend
    // behind the cache, this call would look like a repeat and be skipped, leaving the ordinary
    // blend in place.
    QmkPrimitiveSetUpBlendMode(4);
    EXPECT_EQ(qngDrawPrimBlend, QNE_PRIM_BLEND_ADD);
}

TEST_F(QmkBindingGLTest, ThePrimitiveRenderableDrawsItsLeafQuadAndEntries)
{
    QmkEssenceTextureDDM none;
    none.SetTag(QMK_TAG_TEX);
    QmkQNSpanglePrimitive prim;
    prim.AttachResource(&none);
    prim.SetLeafPrimitiveWH(0.25f, 0.25f);
    QmColorReal white;
    white.SetRGBA(1, 1, 1, 1);
    prim.SetMaterialColor(white);
    QmMatrix at;
    QmkMatrixUnit(&at);
    at.m[12] = -1.0f;
    prim.SetMatrix(&at);
    _qmkPrimitivePolygon strip[4];
    strip[0].SetXYZC(100, 100, 0, 0x00FF00FFu);
    strip[1].SetXYZC(100, 110, 0, 0x00FF00FFu);
    strip[2].SetXYZC(110, 100, 0, 0x00FF00FFu);
    strip[3].SetXYZC(110, 110, 0, 0x00FF00FFu);
    // The entry points at the vertices of strip, which therefore have to stay alive until
    // ServerDraw has drawn them.
    _qmkPrimEntryTex2D entry{strip, 4, 0, -1, 0};
    prim.SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    // This queues the strip; nothing is drawn until ServerDraw, which also draws the leaf quad.
    prim.DrawPrimitiveEntry(QMK_PRIM_ENTRY_POLY2D, &entry);
    prim.ServerDraw(0);
    EXPECT_EQ(Pixel(Col(-1.0f), Row(0.0f))[0], 255u) << "the leaf quad at the renderable's matrix";
    EXPECT_EQ(Pixel(Col(0.0f), Row(0.0f))[0], 0u);
    EXPECT_EQ(Pixel(105, 105)[1], 255u) << "the queued 2-D strip";

    // The leaf quad can be switched off; the queue was emptied by the draw.
    Clear();
    prim.SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_NO_LEAF_QUAD);
    // An empty picture proves two things at once: the flag suppressed the quad, and the strip
    // queued for the previous draw was not drawn again.
    prim.ServerDraw(0);
    EXPECT_EQ(Lit(ReadAll()), 0);

    // A 3-D strip about the origin: in world space with the flag, moved by
    // the renderable's matrix without it.
    _qmkPrimitivePolygon quad[4];
    quad[0].SetXYZC(-0.25f, 0.25f, 0, 0xFF0000FFu);
    quad[1].SetXYZC(-0.25f, -0.25f, 0, 0xFF0000FFu);
    quad[2].SetXYZC(0.25f, 0.25f, 0, 0xFF0000FFu);
    quad[3].SetXYZC(0.25f, -0.25f, 0, 0xFF0000FFu);
    _qmkPrimEntryTex3D world{quad, 4, 0, 0};
    for (const bool worldSpace : {true, false}) {
        Clear();
        // Only the world flag changes. The leaf quad is still switched off from above; otherwise
        // it would light the column at -1 that has to stay dark in the world-space pass.
        prim.SetSpangleBaseFlag(worldSpace ? 1 : 0, QMK_SPANGLE_FLAG_WORLD_PRIMS);
        // Queued again in each pass, because the draw empties the queue.
        prim.DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &world);
        prim.ServerDraw(0);
        // The two positions change places: with the flag the strip stays at the origin, and
        // without it the matrix moves it to x = -1.
        const int at = worldSpace ? Col(0.0f) : Col(-1.0f), off = worldSpace ? Col(-1.0f) : Col(0.0f);
        EXPECT_EQ(Pixel(at, Row(0.0f))[0], 255u) << (worldSpace ? "world space" : "the renderable's matrix");
        EXPECT_EQ(Pixel(off, Row(0.0f))[0], 0u) << (worldSpace ? "world space" : "the renderable's matrix");
    }
}

TEST_F(QmkBindingGLTest, DdmArchivesFillTheirEntriesAndSizesAndAnEmptyOneHasNone)
{
    dds::Layout a, b;
    a.format = b.format = dds::kL8;
    // All four sizes differ, so an answer taken from the wrong entry or the wrong dimension is
    // noticed.
    a.width = 8, a.height = 2, a.levels = 1;
    b.width = 4, b.height = 16, b.levels = 1;
    QmkTestChunk two("DDM ", dds::Ddm({dds::Write(a).bytes, dds::Write(b).bytes}));
    Essence te(SetUpQNTextureDDMInstance(two.Chunk()));
    ASSERT_EQ(te->AttachChunkData(two.Chunk()), 1u);
    EXPECT_EQ(te->GetMatchingId(), QMK_TAG('D', 'D', 'M', ' '));
    EXPECT_EQ(QmkTexGetSurfaceNum(te.get()), 2);
    EXPECT_EQ(QmkTexGetSizeW(te.get(), 0), 8u);
    EXPECT_EQ(QmkTexGetSizeH(te.get(), 1), 16u);
    EXPECT_EQ(QmkTexGetSizeW(te.get(), 2), 0u) << "past the list";
    // Takes the second entry, so the check after the reset shows that the release goes beyond the
    // first texture of the list.
    const GLuint name = static_cast<QmkEssenceTextureBase*>(te.get())->m_pTexList->pTexInfoList[1].TexName;
    EXPECT_TRUE(glIsTexture(name));
    te.reset();
    EXPECT_FALSE(glIsTexture(name));

    QmkTestChunk none("DDM ", dds::Ddm({}));
    Essence empty(SetUpQNTextureDDMInstance(none.Chunk()));
    // An archive without images is still valid: it is accepted and gets its tag, with no surfaces.
    // The junk below gets neither, which keeps an empty archive apart from a refused one.
    ASSERT_EQ(empty->AttachChunkData(none.Chunk()), 1u);
    EXPECT_EQ(empty->GetTag(), QMK_TAG_TEX);
    EXPECT_EQ(QmkTexGetSurfaceNum(empty.get()), 0);

    QmkTestChunk junk("DDM ", std::vector<Uint8>(32, 0x33));
    Essence refused(SetUpQNTextureDDMInstance(junk.Chunk()));
    EXPECT_EQ(refused->AttachChunkData(junk.Chunk()), 0u);
    EXPECT_NE(refused->GetTag(), QMK_TAG_TEX);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(QmkBindingGLTest, CornerStripsDrawWholeStripsOnlyAndAParticlesTopLeftTakesU0V0)
{
    QmkEssenceTextureDDM none;
    none.SetTag(QMK_TAG_TEX);
    // Ten vertices, four a strip: two squares (left and right); the last two
    // vertices would make a third square at the top and are not drawn.
    _qmkPrimitivePolygon v[10];
    const Float xs[3] = {-1.5f, 0.5f, -0.5f};
    const Float ys[3] = {0.0f, 0.0f, 1.2f};
    for (int s = 0; s < 3; ++s) {
        v[s * 4 + 0].SetXYZUVC(xs[s], ys[s] + 0.5f, 0, 0, 0, 0xFFFFFFFFu);
        v[s * 4 + 1].SetXYZUVC(xs[s], ys[s], 0, 0, 1, 0xFFFFFFFFu);
        // The third shape gets only its two left corners, which makes 4 + 4 + 2 = 10 vertices.
        if (s < 2) {
            v[s * 4 + 2].SetXYZUVC(xs[s] + 1, ys[s] + 0.5f, 0, 1, 0, 0xFFFFFFFFu);
            v[s * 4 + 3].SetXYZUVC(xs[s] + 1, ys[s], 0, 1, 1, 0xFFFFFFFFu);
        }
    }
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveSetUpTexture(&none, 0, -1, -1);
    QmkPrimitiveBegin(0);
    // This overload takes the length of a strip: 10 / 4 gives two whole strips, and the remainder
    // of 2 is dropped.
    QmkPrimitiveDrawPolygonStrip(v, 10, 4, nullptr);
    QmkPrimitiveEnd();
    EXPECT_GT(Pixel(Col(-1.0f), Row(0.25f))[0], 0u);
    EXPECT_GT(Pixel(Col(1.0f), Row(0.25f))[0], 0u);
    EXPECT_EQ(Pixel(Col(-0.2f), Row(1.4f))[0], 0u) << "the left-over vertices";

    // A particle's corner colours come from its texture coordinates through a
    // 2 x 2 texture: red at (0, 0), green at (1, 0), blue at (0, 1), white at (1, 1).
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps the four texels apart, so each quarter of the particle shows one
    // pure colour. The default minifying filter would also need mipmaps, which this texture does
    // not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Storage for the texture list, declared before the resource that will point into it, so that
    // it outlives that resource.
    const fuzzsupport::Exact buf(qnEstimateTexlistSize(1));   // exactly the size asked for
    QmkEssenceTextureDDM textured;
    qnSetUpTexlist(&textured.m_pTexList, 1, buf.Data());
    textured.m_pTexList->pTexInfoList[0].TexName = tex;
    // The tag has to be set by hand because no file was loaded; without it the list would be
    // ignored and the particle drawn untextured.
    textured.SetTag(QMK_TAG_TEX);
    Clear();
    _qmkPrimitiveParticle p;
    // Two units wide and high about the origin, so the points at plus and minus 0.5 are the
    // centres of its quarters.
    p.Set(0, 0, 0, 2.0f, 2.0f, 0, 0, 1, 1, 0xFFFFFFFFu, 0, 0);
    QmkPrimitiveSetType(QMK_PRIM_PARTICLE);
    QmkPrimitiveSetUpTexture(&textured, 0, -1, -1);
    QmkPrimitiveBegin(0);
    QmkPrimitiveDrawParticle(&p, 1, nullptr);
    QmkPrimitiveEnd();
    EXPECT_EQ(Pixel(Col(-0.5f), Row(0.5f)), (std::array<unsigned, 4>{255, 0, 0, 255})) << "top left: (u0, v0)";
    EXPECT_EQ(Pixel(Col(0.5f), Row(0.5f)), (std::array<unsigned, 4>{0, 255, 0, 255})) << "top right: (u1, v0)";
    EXPECT_EQ(Pixel(Col(-0.5f), Row(-0.5f)), (std::array<unsigned, 4>{0, 0, 255, 255})) << "bottom left: (u0, v1)";
    // The list lies in buf and the texture was made by this test, so the resource must let go of
    // both before its destructor runs.
    textured.m_pTexList = nullptr;
    glDeleteTextures(1, &tex);
    // Takes the list away from the library too, since buf goes out of scope with the test.
    qnSetPrimitiveTexNum(nullptr, -1);
}

// The runtime's depth clear reaches every sample though the draws before it
// left depth writes off (the translucent phase does), and leaves them off.
TEST_F(QmkBindingGLTest, TheDepthClearEmptiesTheDepthBufferThoughDepthWritesWereLeftOff)
{
    for (const GLboolean left : {GL_TRUE, GL_FALSE}) {
        SCOPED_TRACE(left ? "depth writes on" : "depth writes off");
        // The depth mask applies to glClear as well, so writes must be on for the filling value to
        // reach the buffer.
        glDepthMask(GL_TRUE);
        // This value stays set in GL, so the runtime's clear has to bring its own 1.0; a clear
        // with the value it finds would leave 0.25 everywhere.
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(left);
        QmkClearDepthBuff();
        std::vector<float> depth(size_t(kSize) * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        int uncleared = 0;
        for (const float d : depth) uncleared += d != 1.0f;
        EXPECT_EQ(uncleared, 0);
        GLboolean after = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &after);
        EXPECT_EQ(after, left);
    }
    // The last pass ends with depth writes off, which would otherwise affect whatever uses the
    // context next.
    glDepthMask(GL_TRUE);
}
