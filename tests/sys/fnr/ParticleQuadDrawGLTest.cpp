// Particle quads handed to the primitive batches: the blend mode and the
// translucency of each blend pair, a texture index without a texture, and an
// axis billboard standing at the camera, read back from the batch's units;
// lit quads under the context's light, read from the batch's vertices.
#include "DvPrimitiveGLFixture.h"
#include "DvTexture.h"
#include "NpPools.h"
#include "PxMatrix.h"
#include "Prim/qnPrimitive.h"

#include <vector>

namespace {

class ParticleQuadDrawGL : public DvPrimitiveGL {
protected:
    // The units that one update of the file's quads makes when its composite
    // is drawn in one batch, the camera at the origin looking down -z.
    std::vector<DvPrimitiveEntryUnit> Draw(const tpc::File& file, npTEXTURE** textures = nullptr,
                                           unsigned textureCount = 0)
    {
        std::vector<DvPrimitiveEntryUnit> out;
        NpPools pools;
        npPARTICLEEMITCYCLE* root = NpPools::Load(file);
        EXPECT_NE(root, nullptr);
        if (!root) return out;
        npPARTICLECOMPOSITE* c = nullptr;
        EXPECT_EQ(npParticleCreateComposite(root, &c), 0u);
        if (c) {
            PxMatrixUnit(c->Root.Object.m_matGlobal);
            npParticleUpdateComposite(c, 100);
            PxMatrixUnit(pools.context->m_matPallet[NP_MATRIX_VIEW]);
            EXPECT_TRUE(DvPrimitiveBegin());
            npParticleRenderComposite(pools.context, c, textures, textureCount, 0);
            DvPrimitiveEnd();
            for (const DvPrimitiveEntryUnit* u = Work(0)->_dv_top; u; u = u->_dv_next) out.push_back(*u);
            npParticleReleaseComposite(c);
        }
        NpPools::Free(root);
        return out;
    }
};

// A quad five units in front of the camera, drawn in priority order.
tpc::Node Quad(uint32_t priority, uint32_t flags = tpc::kMortal)
{
    tpc::Node q;
    q.flags = flags;
    q.priority = priority;
    q.lifespan = 1000;
    q.translate = tpc::Block::Fixed({0, 0, -5, 0});
    return q;
}

tpc::Node TexturedQuad()
{
    tpc::Node q = Quad(0, tpc::kMortal | tpc::kTextured);
    q.cuts = {tpc::Cut{0, 0, 0, 1, 1}};
    q.texcoord = tpc::Block::CutSequence(0, {{0, 1}});
    return q;
}

}  // namespace

TEST_F(ParticleQuadDrawGL, EachBlendPairTakesItsModeAndAnOpaquePairDrawsOpaque)
{
    // Blend codes: 0 zero, 1 one, 3 one minus source colour (destination),
    // 4 source alpha, 5 one minus source alpha, 6 destination alpha.
    struct Case {
        uint32_t src, dst;
        bool transparency;
        PxSint32 mode;
        bool translucent;
    };
    const Case cases[] = {
        {1, 1, true, ZT_BLEND_MODE_ADDITION, true},        // GL_ONE, GL_ONE
        {1, 3, true, ZT_BLEND_MODE_ADDITION, true},        // GL_ONE, GL_ONE_MINUS_SRC_COLOR
        {4, 1, true, ZT_BLEND_MODE_ADDITION, true},        // GL_SRC_ALPHA, GL_ONE
        {0, 3, true, ZT_BLEND_MODE_SUBTRACTION, true},     // GL_ZERO, GL_ONE_MINUS_SRC_COLOR
        {6, 1, true, ZT_BLEND_MODE_SUBTRACTION, true},     // GL_DST_ALPHA, GL_ONE
        {4, 5, true, ZT_BLEND_MODE_RATIO, true},           // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
        {1, 0, true, ZT_BLEND_MODE_RATIO, false},          // GL_ONE, GL_ZERO
        {4, 1, false, ZT_BLEND_MODE_RATIO, false},         // no transparency: GL_ONE, GL_ZERO
    };
    tpc::File f;
    f.flags = 0;   // priority order
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        tpc::Node q = Quad(i, tpc::kMortal | (cases[i].transparency ? tpc::kTransparency : 0u));
        q.srcBlend = cases[i].src;
        q.dstBlend = cases[i].dst;
        f.children.push_back(q);
    }
    const auto units = Draw(f);
    ASSERT_EQ(units.size(), std::size(cases));
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i]._dv_blend, cases[i].mode);
        EXPECT_EQ(units[i]._dv_trans, cases[i].translucent);
        EXPECT_EQ(units[i]._dv_prim_type, ZT_PRIM_TYPE_POLYGON_3D);   // untextured
    }
}

TEST_F(ParticleQuadDrawGL, ATexturedQuadWithoutATextureAtItsIndexDrawsAsAPolygon)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    npTEXTURE texture{};
    texture.m_pTexSurf = surface;
    npTEXTURE* present[1] = {&texture};
    npTEXTURE* absent[1] = {nullptr};
    tpc::File f;
    f.children = {TexturedQuad()};
    struct Case {
        npTEXTURE** list;
        unsigned count;
        ZtPrimitiveType type;
    };
    const Case cases[] = {
        {present, 1, ZT_PRIM_TYPE_TEXTURE_3D},
        {absent, 1, ZT_PRIM_TYPE_POLYGON_3D},    // no texture at the index
        {present, 0, ZT_PRIM_TYPE_POLYGON_3D},   // the index past the list
        {nullptr, 0, ZT_PRIM_TYPE_POLYGON_3D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        system_->NextFrame();   // the last draw's batch goes
        const auto units = Draw(f, c.list, c.count);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0]._dv_prim_type, c.type);
        if (c.type == ZT_PRIM_TYPE_TEXTURE_3D) {
            EXPECT_NE(units[0]._dv_texunit, nullptr);
        }
    }
    surface->Destroy();
}

TEST_F(ParticleQuadDrawGL, AnAxisBillboardAtTheCameraIsNotDrawn)
{
    tpc::Node atCamera = Quad(0, tpc::kMortal | tpc::kAxisBillboard);
    atCamera.translate = tpc::Block::Fixed({0, 0, 0, 0});
    tpc::Node ahead = Quad(1, tpc::kMortal | tpc::kAxisBillboard);
    tpc::File f;
    f.children = {atCamera, ahead};
    const auto units = Draw(f);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_FLOAT_EQ(units[0]._dv_matrix.m[14], -5.0f);   // the one ahead
}

namespace {

// The light of the context a lit, textured quad is drawn under.
struct Light {
    npFVEC3 vec;
    npFRGBA diff, amb;
};

}  // namespace

// The light applies unless its direction is degenerate (x = y with z 0, or
// x != y with z 1); a quad lit from the camera's side turns its normals to
// the side the camera sees. Read from the batch's vertices (0xRRGGBBAA).
TEST_F(ParticleQuadDrawGL, LitQuadsTakeTheLightOnlyWhenItAppliesFromTheSideTheCameraSees)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    npTEXTURE texture{};
    texture.m_pTexSurf = surface;
    npTEXTURE* list[1] = {&texture};
    const npFRGBA half = {0.5f, 0.5f, 0.5f, 1.0f}, none = {0, 0, 0, 0};
    struct Case {
        const char* what;
        uint32_t flags;
        float z;   // the quad's place on the camera's axis; it faces +z
        Light light;
        npU32 lighting;   // render state 10
        uint32_t colour;
    };
    const Case cases[] = {
        {"unlit", 0, -5, {{0, 0, 1}, half, none}, 0, 0xC86432FFu},
        {"lit, the light along its normal", tpc::kLit, -5, {{0, 0, 1}, half, none}, 1, 0x643219FFu},
        {"lit, the light against its normal", tpc::kLit, -5, {{0, 0, -1}, half, none}, 1, 0},
        {"lit, no light yet", tpc::kLit, -5, {{0, 0, 0}, half, none}, 1, 0xC86432FFu},
        {"lit, x != y and z 1", tpc::kLit, -5, {{1, 0, 1}, half, none}, 1, 0xC86432FFu},
        {"lit behind the camera", tpc::kLit, 5, {{0, 0, -1}, half, none}, 1, 0},
        {"lit from the camera's side, in front", tpc::kLitCamera, -5, {{0, 0, -1}, half, none}, 1, 0},
        {"lit from the camera's side, behind: turned", tpc::kLitCamera, 5, {{0, 0, -1}, half, none}, 1,
         0x643219FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tpc::Node q = TexturedQuad();
        q.flags |= c.flags;
        q.translate = tpc::Block::Fixed({0, 0, c.z, 0});
        for (auto& col : q.color) col = tpc::Block::Fixed({200, 100, 50, 255});
        tpc::File f;
        f.children = {q};
        system_->NextFrame();
        NpPools pools;
        npPARTICLEEMITCYCLE* root = NpPools::Load(f);
        ASSERT_NE(root, nullptr);
        npPARTICLECOMPOSITE* comp = nullptr;
        ASSERT_EQ(npParticleCreateComposite(root, &comp), 0u);
        PxMatrixUnit(comp->Root.Object.m_matGlobal);
        npParticleUpdateComposite(comp, 100);
        PxMatrixUnit(pools.context->m_matPallet[NP_MATRIX_VIEW]);
        pools.context->m_LightVec = c.light.vec;
        pools.context->m_LightDiff = c.light.diff;
        pools.context->m_LightAmb = c.light.amb;
        EXPECT_TRUE(DvPrimitiveBegin());
        npParticleRenderComposite(pools.context, comp, list, 1, 0);
        DvPrimitiveEnd();
        EXPECT_EQ(pools.context->m_pRenderState[NP_RS_LIGHTING], c.lighting);
        const DvPrimitiveEntryUnit* u = Work(0)->_dv_top;
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->_dv_prim_type, ZT_PRIM_TYPE_TEXTURE_3D);
        ASSERT_EQ(u->_dv_num_vertices, 4);
        const auto* v = static_cast<const QNS_PRIM3D_PCT*>(u->_dv_vertices);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(uint32_t(v[i].Col.rgba), c.colour) << std::hex << i;
        npParticleReleaseComposite(comp);
        NpPools::Free(root);
    }
    surface->Destroy();
}
