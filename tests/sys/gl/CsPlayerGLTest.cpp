// The game's sprite player drawing its draw queue through the primitive
// batches: quads, depth, texture coordinates, exchanges, blend and colour,
// read back from the batch and by pixel.
#include "CsSceneSupport.h"
#include "DvPrimitiveGLFixture.h"
#include "DvTexture.h"
#include "csplayer.h"
#include "Prim/qnPrimitive.h"

#include <vector>

namespace {

const Rgba kWhite = {255, 255, 255, 255};

// 16 x 16, quadrants red (top left), green (top right), blue (bottom left), white.
DvTextureSurface* QuadrantSurface()
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    std::vector<unsigned char> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &px[size_t(y * 16 + x) * 4];
            // The two comparisons number the quadrants row by row: x 12, y 3 gives 0 * 2 + 1 = 1,
            // so only the green channel is set. Quadrant 3 passes all three channel tests and
            // comes out white.
            const int q = (y >= 8) * 2 + (x >= 8);
            p[0] = (q == 0 || q == 3) ? 255 : 0;
            p[1] = (q == 1 || q == 3) ? 255 : 0;
            p[2] = (q == 2 || q == 3) ? 255 : 0;
            p[3] = 255;
        }
    }
    glBindTexture(GL_TEXTURE_2D, surface->_getTexName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return surface;
}

// A one-colour 16 x 16 surface.
DvTextureSurface* PlainSurface(unsigned char r, unsigned char g, unsigned char b)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    std::vector<unsigned char> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    glBindTexture(GL_TEXTURE_2D, surface->_getTexName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return surface;
}

// Play turns a sprite list into a scene, loads it with the crop table and has the player compute
// its draw queue; the tests then draw and read the result through Units and Vtx or, after Render,
// by pixel. The first five values of a sprite are x, y, width, height and crop number. The player
// is handed pointers to crops_ and scene_, so all three are members and last for the whole test.
class CsPlayerGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        // A skip raised in the base SetUp does not leave this function, so it has to be tested
        // before the first GL call. TearDown makes the same test and then releases only what was
        // made here.
        if (IsSkipped()) return;
        surface_ = QuadrantSurface();
        const DvTextureSurface* list[1] = {surface_};
        texture_ = new DvTexture(list, 1);
        crops_.SetTexture(texture_);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The primitive library's texture selection is reset before the texture and its
            // surface are destroyed, so that it does not outlast them.
            qnSetPrimitiveTexNum(nullptr, -1);
            if (texture_) texture_->Destroy();
            if (surface_) surface_->Destroy();
        }
        DvPrimitiveGL::TearDown();
    }
    void Play(const std::vector<CsTest::Sprite>& sprites)
    {
        const std::vector<uint8_t> s = PtlwWriteScene(CsTest::Scene(sprites));
        PtlwCropTable table = CsTest::Quadrants();
        // Crop numbers 0 to 3 are the quadrants; number 4 gives the flip and exchange tests a
        // sprite whose coordinates run from 0 to 1.
        table.pictures[0].crops.push_back({4, 0, 0, 1, 1});   // the whole texture
        const std::vector<uint8_t> c = PtlwWriteCrops(table);
        ASSERT_TRUE(scene_.LoadFromPointer(s.data(), s.size()));
        ASSERT_TRUE(crops_.LoadFromPointer(c.data(), c.size()));
        player_.Initialize(&crops_, &scene_, PX_FALSE, 1.0f, 5000);
        // Draw works from the queue this call makes, so it comes after both loads and Initialize.
        // A failed assertion here leaves only Play, not the test that called it.
        ASSERT_TRUE(player_.CalcScene(PX_FALSE));
    }
    // The units of one batch entry, in the order they were added. Each draw that makes a batch
    // takes the next entry, so the second Draw of a test is read with Units(1). The pointers lead
    // into the batch itself and must be used before the frame's entries are dropped.
    std::vector<const DvPrimitiveEntryUnit*> Units(PxSint32 entry)
    {
        std::vector<const DvPrimitiveEntryUnit*> out;
        for (const DvPrimitiveEntryUnit* u = Work(entry)->_dv_top; u; u = u->_dv_next) out.push_back(u);
        return out;
    }
    // The unit holds its vertices untyped, and this cast fits only the textured quads drawn here.
    // Vertex 0 is the corner at the sprite's x and y, vertex 1 has the other u, and vertex 3 is
    // the opposite corner.
    static const QNS_PRIM3D_PCT* Vtx(const DvPrimitiveEntryUnit* u)
    {
        return static_cast<const QNS_PRIM3D_PCT*>(u->_dv_vertices);
    }

    DvTextureSurface* surface_ = nullptr;
    DvTexture*        texture_ = nullptr;
    CPtTextureCrops   crops_;
    Pictrel::CScene   scene_;
    CPtPlayer         player_;
};

TEST_F(CsPlayerGL, SpritesDrawTheirCropsAtTheirScenePositions)
{
    // Red quadrant at 10..50 x 10..30; white quadrant at 70..100 x 60..120.
    Play({{10, 10, 40, 20, 0}, {70, 60, 30, 60, 3}});
    player_.Draw();
    Render();
    EXPECT_EQ(Pixel(30, 20), kRed);
    EXPECT_EQ(Pixel(30, 40), kBlack);   // below the first: y runs downwards
    EXPECT_EQ(Pixel(85, 110), kWhite);
    EXPECT_EQ(Pixel(60, 90), kBlack);
}

TEST_F(CsPlayerGL, TwoDimensionalQuadsLieAtThePriorityDepthInQueueOrder)
{
    Play({{0, 0, 8, 8, 0}, {20, 0, 8, 8, 1}});
    player_.SetPriority(0);
    player_.Draw();
    const auto units = Units(0);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->_dv_prim_type, ZT_PRIM_TYPE_TEXTURE_2D);
    EXPECT_TRUE(units[0]->_dv_trans);
    // Priority 0 puts the whole quad at -1.01. The matrix test below leaves the priority as Play
    // set it up and expects -1.51.
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(Vtx(units[0])[k].Pos.z, -1.01f);
    EXPECT_FLOAT_EQ(Vtx(units[1])[0].Pos.x, 20.0f);
    EXPECT_FLOAT_EQ(Vtx(units[1])[3].Pos.x, 28.0f);
    EXPECT_FLOAT_EQ(Vtx(units[1])[3].Pos.y, 8.0f);
    // The environment's matrix and control flags come back as they were.
    EXPECT_EQ(env_->GetControl() & DV_ATTR_CONTROL_IGNORE_CAMERA, 0u);
    EXPECT_FLOAT_EQ(env_->GetCurrentMatrix()->m[14], 0.0f);
}

TEST_F(CsPlayerGL, ThreeDimensionalQuadsAreScaledFlippedInYAndStackedByQueueIndex)
{
    Play({{0, 0, 10, 20, 0}, {0, 0, 10, 20, 0}});
    player_.Draw3D();
    const auto units = Units(0);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->_dv_prim_type, ZT_PRIM_TYPE_TEXTURE_3D);
    // The 10 x 20 sprite comes out at a tenth of its size with y negated, so its far corner is (1,
    // -2). The second quad has the same rectangle and differs only in z, 0.005 for queue index 1,
    // which keeps the two from sharing a plane.
    EXPECT_FLOAT_EQ(Vtx(units[0])[3].Pos.x, 1.0f);
    EXPECT_FLOAT_EQ(Vtx(units[0])[3].Pos.y, -2.0f);
    EXPECT_FLOAT_EQ(Vtx(units[0])[3].Pos.z, 0.0f);
    EXPECT_FLOAT_EQ(Vtx(units[1])[3].Pos.z, 0.005f);
}

TEST_F(CsPlayerGL, AMatrixMovesTheSpritesButKeepsTheirDepth)
{
    Play({{10, 10, 20, 20, 0}});
    PxMatrix m = PX_UNIT_MATRIX;
    m.m[12] = 60, m.m[13] = 70, m.m[14] = 5;
    player_.Draw(&m);
    const auto units = Units(0);
    ASSERT_EQ(units.size(), 1u);
    // The corner (10, 10) moves by (60, 70) to (70, 80). The matrix's z of 5 must not show in the
    // depth, or the quad would leave its place in the priority order.
    EXPECT_FLOAT_EQ(Vtx(units[0])[0].Pos.x, 70.0f);
    EXPECT_FLOAT_EQ(Vtx(units[0])[0].Pos.y, 80.0f);
    EXPECT_FLOAT_EQ(Vtx(units[0])[0].Pos.z, -1.51f);
    Render();
    // The moved sprite covers 70..90 x 80..100. The second probe lies where it would have been
    // without the matrix.
    EXPECT_EQ(Pixel(80, 90), kRed);
    EXPECT_EQ(Pixel(20, 20), kBlack);
}

TEST_F(CsPlayerGL, FlipsSwapTextureCoordinatesAndMirrorPositions)
{
    // Whole texture: horizontal flip by the face's attribute shows green at the left.
    Play({{0, 0, 64, 64, 4, 0x400}, {64, 64, 64, 64, 4}});
    player_.Draw();
    Render();
    EXPECT_EQ(Pixel(16, 16), kGreen);
    EXPECT_EQ(Pixel(48, 16), kRed);
    EXPECT_EQ(Pixel(80, 80), kRed);   // the second sprite is not flipped

    // The player's own flip mirrors the positions about the scene origin.
    player_.SetFlipH(PX_TRUE);
    player_.SetFlipV(PX_TRUE);
    player_.Draw();
    // The mirrored quads lie at negative coordinates, off the framebuffer, so this draw is checked
    // by its vertices: the far corner (128, 128) of the second sprite becomes (-128, -128). No
    // frame has been dropped since the first draw, which makes this one entry 1.
    const auto units = Units(1);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_FLOAT_EQ(Vtx(units[1])[3].Pos.x, -128.0f);
    EXPECT_FLOAT_EQ(Vtx(units[1])[3].Pos.y, -128.0f);
}

TEST_F(CsPlayerGL, AnExchangeRetexturesOnlyItsQueueEntryAndMayFlipIt)
{
    // Both exchanges name queue entry 3. That entry shows the whole texture, so its u runs 0 to 1
    // and reads 1 to 0 once flipped; the others show crop 0, whose u stops at 0.5. A flip that
    // reached a neighbour would therefore show in unit 2.
    Play({{0, 0, 8, 8, 0}, {0, 0, 8, 8, 0}, {0, 0, 8, 8, 0}, {0, 0, 8, 8, 4}});
    DvTextureSurface* blue = PlainSurface(0, 0, 255);
    DvTextureSurface* green = PlainSurface(0, 255, 0);
    player_.RegistTextureExchange(0, 3, blue, PX_FALSE, PX_TRUE);
    player_.RegistTextureExchange(2, 3, green, PX_FALSE, PX_TRUE);   // the higher number wins
    player_.Draw();
    const auto units = Units(0);
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0]->_dv_texunit, units[1]->_dv_texunit);
    EXPECT_EQ(units[3]->_dv_texunit, green->_getTextureUnit());
    EXPECT_FLOAT_EQ(Vtx(units[3])[0].Tex.u, 1.0f);   // u1 and u2 swapped
    EXPECT_FLOAT_EQ(Vtx(units[3])[1].Tex.u, 0.0f);
    EXPECT_FLOAT_EQ(Vtx(units[3])[0].Tex.v, 0.0f);
    EXPECT_FLOAT_EQ(Vtx(units[2])[0].Tex.u, 0.0f);   // the others keep theirs
    EXPECT_FLOAT_EQ(Vtx(units[2])[1].Tex.u, 0.5f);
    player_.CancelTextureExchange(2);
    player_.CancelTextureExchange(0);
    player_.Draw();
    EXPECT_NE(Units(1)[3]->_dv_texunit, green->_getTextureUnit());
    // These surfaces belong to the test, as TearDown releases only the fixture's own. They go
    // after both exchanges are cancelled and the selection is reset, so neither still names them.
    qnSetPrimitiveTexNum(nullptr, -1);
    blue->Destroy();
    green->Destroy();
}

TEST_F(CsPlayerGL, BlendFollowsTheFaceUnlessTheControlFlagForcesThePlayers)
{
    Play({{0, 0, 8, 8, 0, 0}, {0, 0, 8, 8, 0, 1}});
    player_.Draw();
    // ZT_BLEND_MODE_ONE is neither of the modes the two faces ask for, so finding it in both units
    // shows that each face was overridden.
    player_.SetBlendMode(ZT_BLEND_MODE_ONE);
    player_.SetControlFlag(PT_CONTROL_USE_BLENDMODE);
    player_.Draw();
    const auto plain = Units(0), forced = Units(1);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_EQ(plain[0]->_dv_blend, ZT_BLEND_MODE_RATIO);
    EXPECT_EQ(plain[1]->_dv_blend, ZT_BLEND_MODE_ADDITION);
    EXPECT_EQ(forced[0]->_dv_blend, ZT_BLEND_MODE_ONE);
    EXPECT_EQ(forced[1]->_dv_blend, ZT_BLEND_MODE_ONE);
}

TEST_F(CsPlayerGL, HalfAlphaBlendsTheSpriteHalfwayOverTheBackground)
{
    Play({{0, 0, 64, 64, 0}});
    player_.SetColorA(0.5f);
    player_.Draw();
    EXPECT_EQ(Vtx(Units(0)[0])[0].Col.rgba, 0xFFFFFF7Fu);   // alpha 255 × 0.5 truncated
    Render();
    const Rgba p = Pixel(32, 32);
    // Crop 0 is pure red, so over black the red channel becomes 255 * 127 / 255 = 127 and the
    // others stay 0. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(int(p[0]), 127, 2);
    EXPECT_EQ(p[1], 0u);
    EXPECT_EQ(p[2], 0u);
}

TEST_F(CsPlayerGL, AHiddenPlayerAndSkippedEntriesDrawNothing)
{
    Play({{0, 0, 64, 64, 0}});
    player_.SetVisible(PX_FALSE);
    player_.Draw();
    Render();
    EXPECT_EQ(Pixel(32, 32), kBlack);
    player_.SetVisible(PX_TRUE);
    // The entry is changed in the queue that Play computed. Draw takes the queue as it stands, so
    // no new CalcScene is needed.
    player_.GetDrawQueue(0)->textureno = -1;   // no picture
    player_.Draw();
    EXPECT_TRUE(Units(0).empty());
}

// A draw switches the environment's depth writes of translucent draws off
// (the opaque ones keep theirs) and leaves them off; the debug menu's
// "Sprite NoDraw" switch stops every player's draw.
TEST_F(CsPlayerGL, ADrawLeavesTranslucentDepthWritesOffAndTheDebugSwitchStopsIt)
{
    Play({{0, 0, 64, 64, 0}});
    // Both masks start on, so a translucent mask of 0 afterwards can only come from the draw.
    env_->SetZBufferMask(1, 1);
    player_.Draw();
    // Each variable starts at the opposite of the value expected, so a query that wrote nothing
    // would fail the test.
    PxUint32 opaque = 0, translucent = 1;
    env_->GetZBufferMask(&opaque, &translucent);
    EXPECT_EQ(opaque, 1u);
    EXPECT_EQ(translucent, 0u);
    EXPECT_EQ(Units(0).size(), 1u);
#if PX_DEBUG
    const PxSint32 entries = env_->GetEntryNum();
    g_bPtSpriteNoDraw = PX_TRUE;
    player_.Draw();
    // The switch is global to all players and is cleared before the check, so that a failure does
    // not leave later tests without sprites.
    g_bPtSpriteNoDraw = PX_FALSE;
    EXPECT_EQ(env_->GetEntryNum(), entries) << "no batch";
#endif
}

}  // namespace
