// 3D objects drawn through a render environment into a 128 x 128 framebuffer
// (camera at z 100 looking at the origin): the generated cube, scaled by 20,
// drawn at a placement, posed from handed-in matrices, hidden by node, under
// forced translucency and skipped by the environment's user-sampler mask; a
// skinned strip drawn with a morph and with a morph motion.
#include "DvEnvEntryModel.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvMorph.h"
#include "DvObject3D.h"
#include "DvObjectManager.h"
#include "DvPrimitiveGLFixture.h"
#include "DvQnObjectSwitch.h"
#include "DvTexture.h"
#include "Draw/qnDrawObject.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <cstdlib>
#include <cstring>

namespace {

const Rgba kCyan = {0, 255, 255, 255};   // the cube's +z face, towards the camera

class DvObject3DGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        model_ = new DvModel(image_.data(), PxUint32(image_.size()), false);
        ASSERT_NE(model_->GetQnObject(), nullptr);
        object_ = new DvObject3D(model_);
    }
    void TearDown() override
    {
        if (object_) object_->Destroy();
        if (model_) model_->Destroy();
        DvPrimitiveGL::TearDown();
    }
    // Column and row of a world point on the plane z = 10 (the cube's front face).
    static int Col(float x) { return int(kSize / 2 + x * (kSize / 2) / (90.0f * 0.41421356f)); }
    static int Row(float y) { return int(kSize / 2 - y * (kSize / 2) / (90.0f * 0.41421356f)); }
    void DrawAt(DvObject3D* o, float x, float y)
    {
        const PxVector at(x, y, 0, 1), scale(20, 20, 20, 1);
        o->Draw(&at, nullptr, &scale);
    }
    int LitPixels()
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += Pixel(x, y) != kBlack;
        return n;
    }

    std::vector<Uint8> image_ = qnMakeSampleBinFile({"QHOB"});
    DvModel* model_ = nullptr;
    DvObject3D* object_ = nullptr;
};

TEST_F(DvObject3DGL, TheCubeDrawsAtItsPlacementAndNothingElse)
{
    DrawAt(object_, -20, 20);
    Render();
    EXPECT_EQ(Pixel(Col(-20), Row(20)), kCyan);
    EXPECT_EQ(Pixel(Col(20), Row(-20)), kBlack);
    EXPECT_EQ(Pixel(Col(-20), Row(-20)), kBlack);
    // The front face covers about 20 x 20 units, here about 34 x 34 pixels.
    const int lit = LitPixels();
    EXPECT_GT(lit, 30 * 30);
    EXPECT_LT(lit, 48 * 48);
}

TEST_F(DvObject3DGL, ACopyDrawsBesideItsSourceFromOneModel)
{
    auto* copy = new DvObject3D(object_);
    DrawAt(object_, -20, 0);
    DrawAt(copy, 20, 0);
    Render();
    EXPECT_EQ(Pixel(Col(-20), Row(0)), kCyan);
    EXPECT_EQ(Pixel(Col(20), Row(0)), kCyan);
    EXPECT_EQ(Pixel(Col(0), Row(0)), kBlack);
    copy->Destroy();
}

TEST_F(DvObject3DGL, HandedInNodeMatricesPlaceTheCube)
{
    // Node 0 moved 20 units right: the cube follows though the placement is the origin.
    PxMatrix node = PX_UNIT_MATRIX;
    node.m[12] = 1.0f;   // in the cube's own units, before the scale
    ASSERT_EQ(object_->CopyNodeMatrix(&node, 1), 1);
    DrawAt(object_, 0, 0);
    Render();
    EXPECT_EQ(Pixel(Col(20), Row(0)), kCyan);
    EXPECT_EQ(Pixel(Col(-8), Row(0)), kBlack);
}

TEST_F(DvObject3DGL, AHiddenNodeIsNotDrawn)
{
    ASSERT_EQ(object_->SetNodeHide(0, true), 1);
    DrawAt(object_, 0, 0);
    Render();
    EXPECT_EQ(LitPixels(), 0);
    object_->SetNodeHide(0, false);
    DrawAt(object_, 0, 0);
    Render();
    EXPECT_EQ(Pixel(Col(0), Row(0)), kCyan);
}

TEST_F(DvObject3DGL, ForcedTranslucencyStillDrawsTheOpaqueCube)
{
    env_->SetControl(~0u, 1u << 3);   // opaque parts go to the translucent phase
    DrawAt(object_, 0, 0);
    Render();
    const Rgba p = Pixel(Col(0), Row(0));
    EXPECT_EQ((Rgba{p[0], p[1], p[2], 0}), (Rgba{0, 255, 255, 0}));
}

TEST_F(DvObject3DGL, TheUserSamplerMaskSkipsOnlyTheModelsThatUseTheStage)
{
    // An object of the default draw type takes the environment's stage units.
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    auto* other = new DvObject3D(model_);
    DrawAt(other, 20, 0);
    ASSERT_TRUE(env_->SetStageTextureUnit(DV_USER_SAMPLER_3D_1, surface->_getTextureUnit()));
    DrawAt(object_, -20, 0);
    env_->SetHideUserSampleredObject(QNF_DRAWOBJ(1) << 60);   // stage 2
    Render();
    EXPECT_EQ(Pixel(Col(20), Row(0)), kCyan);
    EXPECT_EQ(Pixel(Col(-20), Row(0)), kBlack);
    EXPECT_EQ(DvQnObjectGetDrawFlag() & (QNF_DRAWOBJ(0x3F) << 58), 0u);   // cleared after each record
    env_->SetStageTextureUnit(DV_USER_SAMPLER_3D_1, nullptr);
    env_->SetHideUserSampleredObject(0);
    other->Destroy();
    surface->Destroy();
}

TEST_F(DvObject3DGL, StageTexturesTakeAUnitOfTheTextureWithinItsSurfaces)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    const DvTextureSurface* surfaces[1] = {surface};
    auto* texture = new DvTexture(surfaces, 1);
    ASSERT_EQ(texture->GetTextureSurfaceCount(), 1);
    EXPECT_EQ(object_->SetStageTexture(DV_USER_SAMPLER_2D_2, texture, 1), 0);   // n equal to the count
    EXPECT_EQ(object_->GetStageTextureUnit(DV_USER_SAMPLER_2D_2), nullptr);
    EXPECT_EQ(object_->SetStageTexture(DV_USER_SAMPLER_2D_2, texture, 0), 1);
    EXPECT_EQ(object_->GetStageTextureUnit(DV_USER_SAMPLER_2D_2), texture->GetTextureUnit(0));
    EXPECT_EQ(object_->SetStageTexture(DV_USER_SAMPLER_NUM, texture, 0), 0);
    texture->Destroy();
    surface->Destroy();
}

TEST_F(DvObject3DGL, RequestsAreCountedAndOffScreenModelsCulled)
{
    DvDrawModel_ResetCullingInfo();
    env_->SetClippingEnable(PX_TRUE);
    DrawAt(object_, 0, 0);
    DrawAt(object_, 2000, 0);   // far outside the view
    Render();
    PxSint32 requested = 0, culled = 0;
    DvDrawModel_GetCullingInfo(&requested, &culled);
    EXPECT_EQ(requested, 2);   // once each, in the opaque phase
    EXPECT_EQ(culled, 1);
    EXPECT_EQ(Pixel(Col(0), Row(0)), kCyan);
}

// The object layer's circumsphere switch draws bounding volumes over a model
// drawn in its pose: the object's sphere (0x100, as the switch's lone value
// draws it), the node volumes (0x200, what the debug menu's node display
// sets) and both. The cube's object and node spheres (radius 2, scaled by 8:
// 16 units, about 25 pixels at its distance) ring it; the cube itself stays
// drawn, and with the switch off nothing is added.
TEST_F(DvObject3DGL, TheCircumsphereSwitchDrawsTheObjectAndNodeVolumes)
{
    const PxVector at(0, 0, 0, 1), scale(8, 8, 8, 1);
    auto outside = [&] {
        // Lit pixels beyond the cube's face (about 8 units, 14 pixels, each way).
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if ((std::abs(x - kSize / 2) > 12 || std::abs(y - kSize / 2) > 12) && Pixel(x, y) != kBlack) ++n;
        return n;
    };
    object_->Draw(&at, nullptr, &scale);
    Render();
    ASSERT_EQ(Pixel(Col(0), Row(0)), kCyan);
    ASSERT_EQ(outside(), 0);
    for (PxUint32 cs : {0x100u, 0x200u, 0x300u}) {
        SCOPED_TRACE(cs);
        DvQnObjectSetCsFlag(0, cs);
        object_->Draw(&at, nullptr, &scale);
        Render();
        EXPECT_GT(outside(), 20);
        EXPECT_NE(Pixel(Col(0), Row(0)), kBlack);
        // The sphere's X-Y circle at 45 degrees, up and to the right.
        bool onCircle = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) onCircle = onCircle || Pixel(81 + dx, 46 + dy) != kBlack;
        EXPECT_TRUE(onCircle);
    }
    DvQnObjectSetCsFlag(0, 0);
}

// The skinned strip (two bones, y 0 .. 2) with one morph target, its own
// positions: at any rate the morph leaves its shape. Its object is marked
// skinned, as a model file marks it.
struct SkinnedMorphStrip {
    std::unique_ptr<QnSampleModel> strip = qnMakeSampleSkinnedStrip();
    std::vector<Uint8> model, targets, motion = qnMakeSampleBinFile({"QHMM"});
    SkinnedMorphStrip()
    {
        QnSampleModel& m = *strip;
        m.obj.fType |= 0x10u;
        const Sint32 n = m.vlist.nVertex;
        m.targetPositions.resize(size_t(n) * 3);
        std::memcpy(m.targetPositions.data(), m.vertexData.data(), m.targetPositions.size() * sizeof(Float));
        m.targetArray = {QNF_VTXARRAY_POSITION, 3, 0x1406 /* GL_FLOAT */, 0, m.targetPositions.data()};
        m.targetList = {QNF_VTXARRAY_POSITION, n, 1, &m.targetArray, Sint32(m.targetPositions.size() * sizeof(Float)),
                        m.targetPositions.data(), 0, nullptr, 0};
        m.targetPtr = {QNF_TARGETTYPE_MORPH | QNF_VTXTYPE_GL, &m.targetList};
        m.target = {1, &m.targetPtr};
        m.targets = {1, &m.target};
        model = qnMakeModelBinFile(m.obj);
        qnBinFileWriter f;
        const Uint32 off = f.Records().WriteMorphTargetList(m.targets);
        targets = f.Finish({{"QHMT", off}});
    }
};

// A skinned object draws with vertex blending in its morph draws: the strip
// with a morph, and with a morph motion, draws last (and only) its morphed
// object with the vertex-blend flag (bit 33), and covers what the strip alone
// covers. The pose draw of the strip alone goes without. The object layer's
// draw record keeps the object and flags of its last draw.
TEST_F(DvObject3DGL, ASkinnedStripDrawsWithVertexBlendingInItsMorphDraws)
{
    constexpr QNF_DRAWOBJ kVertexBlend = QNF_DRAWOBJ(1) << 33;
    SkinnedMorphStrip fixture;
    auto* model = new DvModel(fixture.model.data(), PxUint32(fixture.model.size()), false);
    ASSERT_NE(model->GetQnObject(), nullptr);
    ASSERT_NE(model->GetQnObject()->fType & 0x10u, 0u);
    auto* target = new DvMorphTarget(fixture.targets.data(), PxUint32(fixture.targets.size()));
    auto* morph = new DvMorph;
    auto* morphMotion = new DvMorphMotion(fixture.motion.data(), PxUint32(fixture.motion.size()));
    auto* strip = new DvObject3D(model);
    strip->SetMorph(morph);
    ASSERT_TRUE(morph->SetTarget(target));
    strip->SetMorphMotion(morphMotion);
    ASSERT_TRUE(morphMotion->SetTarget(target));

    strip->SetMorph(nullptr);
    qngDrawCallBackVal = QNS_DRAWCALLBACK_VAL{};
    DrawAt(strip, -20, -20);
    Render();
    EXPECT_EQ(qngDrawCallBackVal.pObject, model->GetQnObject());
    EXPECT_EQ(qngDrawCallBackVal.DrawFlag & kVertexBlend, 0u);
    std::vector<Rgba> plain;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) plain.push_back(Pixel(x, y));
    const int lit = LitPixels();
    ASSERT_GT(lit, 15 * 30);
    EXPECT_NE(Pixel(Col(-20), Row(-10)), kBlack);

    const struct {
        const char* name;
        bool        morphMotion;
    } cases[] = {{"morph", false}, {"morph motion", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.morphMotion) strip->SetMorphMotion(morphMotion);
        else strip->SetMorph(morph);
        qngDrawCallBackVal = QNS_DRAWCALLBACK_VAL{};
        DrawAt(strip, -20, -20);
        Render();
        const QNS_MORPHOBJ* morphed =
            c.morphMotion ? morphMotion->_getHandle()->morph : morph->_getHandle()->morph;
        EXPECT_EQ(qngDrawCallBackVal.pObject, morphed);
        EXPECT_NE(qngDrawCallBackVal.DrawFlag & kVertexBlend, 0u);
        int differ = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) differ += Pixel(x, y) != plain[size_t(y * kSize + x)];
        EXPECT_LE(differ, lit / 50) << differ << " of " << lit;
        EXPECT_EQ(DvQnObjectGetDrawFlag() & kVertexBlend, 0u);   // cleared after the draw
    }
    strip->Destroy();
    for (DvContainer* c : std::initializer_list<DvContainer*>{morphMotion, morph, target, model}) c->Destroy();
    for (int i = 0; i < 3; ++i) _dvObjectManagerServer();   // the delete list run dry
}

// A model posed by handed-in node matrices marks the nodes outside the view
// hidden while view clipping is on, with a morph motion as without: the
// strip's upper node moved far off to the side.
TEST_F(DvObject3DGL, HandedInNodeMatricesCullNodesOutsideTheViewAlsoWithAMorphMotion)
{
    SkinnedMorphStrip fixture;
    auto* model = new DvModel(fixture.model.data(), PxUint32(fixture.model.size()), false);
    ASSERT_NE(model->GetQnObject(), nullptr);
    auto* target = new DvMorphTarget(fixture.targets.data(), PxUint32(fixture.targets.size()));
    auto* morphMotion = new DvMorphMotion(fixture.motion.data(), PxUint32(fixture.motion.size()));
    auto* strip = new DvObject3D(model);
    strip->SetMorphMotion(morphMotion);
    ASSERT_TRUE(morphMotion->SetTarget(target));
    env_->SetClippingEnable(PX_TRUE);
    PxMatrix nodes[2] = {PX_UNIT_MATRIX, PX_UNIT_MATRIX};
    nodes[1].m[12] = 100.0f;   // in the strip's own units: 2000 after the scale
    nodes[1].m[13] = 1.0f;
    for (bool withMorphMotion : {false, true}) {
        SCOPED_TRACE(withMorphMotion ? "morph motion" : "matrix shot alone");
        strip->SetMorphMotion(withMorphMotion ? morphMotion : nullptr);
        ASSERT_EQ(strip->CopyNodeMatrix(nodes, 2), 1);
        DrawAt(strip, 0, 0);
        Render();
        const DvQnMatrixShot* shot = strip->GetModelWork()._dv_qn_matrixshot;
        ASSERT_NE(shot, nullptr);
        // The clip result marks the node hidden (outside: 0x10 with 0x1).
        EXPECT_EQ(shot->m_pNnNodeStat[0] & QNF_NODESTATUS_HIDE, 0u);
        EXPECT_NE(shot->m_pNnNodeStat[1] & QNF_NODESTATUS_HIDE, 0u);
    }
    strip->Destroy();
    for (DvContainer* c : std::initializer_list<DvContainer*>{morphMotion, target, model}) c->Destroy();
    for (int i = 0; i < 3; ++i) _dvObjectManagerServer();
}

// Instanced draws: each copy is placed by its matrix; a copy without a listed
// motion and no frame list is left out; with a frame list it takes the
// object's own motion.
TEST_F(DvObject3DGL, AnInstancedMotionDrawLeavesOutCopiesWithoutAMotion)
{
    // The root turned 20 degrees about z at frame 0: the face still covers the probes.
    std::vector<Uint8> motionImage = qnMakeMotionBinFile(qnMakeSampleFigureSway()->mot);
    auto* motion = new DvMotion(motionImage.data(), PxUint32(motionImage.size()));
    ASSERT_NE(motion->GetQnMotion(), nullptr);
    auto* posed = new DvObject3D(model_, motion);
    PxMatrix places[2] = {PX_UNIT_MATRIX, PX_UNIT_MATRIX};
    for (int i = 0; i < 2; ++i) {
        places[i].m[0] = places[i].m[5] = places[i].m[10] = 20.0f;
        places[i].m[12] = i == 0 ? -20.0f : 20.0f;
    }
    const DvMotion* listed[2] = {motion, nullptr};
    PxFloat32 frames[2] = {0.0f, 0.0f};
    const struct { PxFloat32* frames; bool rightDrawn; } cases[] = {{nullptr, false}, {frames, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames ? "frame list" : "no frame list");
        posed->DrawMultiMotion(places, 2, listed, c.frames);
        Render();
        EXPECT_EQ(Pixel(Col(-20), Row(0)), kCyan);
        EXPECT_EQ(Pixel(Col(20), Row(0)), c.rightDrawn ? kCyan : kBlack);
        EXPECT_EQ(Pixel(Col(0), Row(0)), kBlack);
    }
    posed->Destroy();
    motion->Destroy();
}

TEST_F(DvObject3DGL, AnInstancedMatrixShotDrawLeavesOutCopiesWithoutAShot)
{
    PxMatrix places[2] = {PX_UNIT_MATRIX, PX_UNIT_MATRIX};
    for (int i = 0; i < 2; ++i) {
        places[i].m[0] = places[i].m[5] = places[i].m[10] = 20.0f;
        places[i].m[12] = i == 0 ? -20.0f : 20.0f;
    }
    std::vector<Uint8> shotBytes(DvMatrixShotGetSize(model_) + 16);
    auto* shot = reinterpret_cast<DvMatrixShot*>((reinterpret_cast<uintptr_t>(shotBytes.data()) + 15) & ~uintptr_t(15));
    DvInitMatrixShot(shot, model_);
    DvMatrixShotMakeByModel(shot, model_, nullptr);
    const DvMatrixShot* shots[2] = {nullptr, shot};
    object_->DrawMultiMatrixShot(places, shots, 2);
    Render();
    EXPECT_EQ(Pixel(Col(-20), Row(0)), kBlack);
    EXPECT_EQ(Pixel(Col(20), Row(0)), kCyan);
}

}  // namespace
