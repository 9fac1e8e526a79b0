// Material motion on textures: the pattern channel's step keys, offsets
// animated over a descriptor that said not to apply one, and texture
// channels naming no texture of the material.
#include "Draw/qnMaterialMotion.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

namespace {

struct TexturedCube {
    std::unique_ptr<QnSampleModel> cube = qnMakeSampleCube();
    QNS_MATERIAL_TEXMAP_DESC tex[2]{};
    TexturedCube()
    {
        tex[0].iTexIdx = 4;
        tex[0].fType = 0x100 | QNF_TEXMAPTYPE_NO_OFFSET;
        tex[1].iTexIdx = 9;
        tex[1].fType = 0x100;
        cube->material.nTex = 2;
        cube->material.pTexDesc = tex;
    }
};

std::vector<Uint64> Build(const QNS_OBJECT* obj, const QNS_MOTION* mot, QNS_OBJECT** out)
{
    std::vector<Uint64> block(qnCalcMaterialMotionObjectBufferSize(obj, mot) / 8 + 1);
    *out = reinterpret_cast<QNS_OBJECT*>(block.data());
    qnInitMaterialMotionObject(*out, obj, mot);
    return block;
}

}  // namespace

TEST(qnMaterialMotionTexture, PatternKeysStepAndEachEvaluationRestoresTheSource)
{
    TexturedCube t;
    const QNS_MOTION_KEY_SINT32 pattern[3] = {{0, 1}, {5, 2}, {8, 3}};
    const QNS_MOTION_KEY_TEXCOORD offset[2] = {{0, {0.0f, 0.0f}}, {10, {1.0f, 0.5f}}};
    QNS_SUBMOTION subs[3] = {
        {QNF_MATMOT_TEXTURE_PATTERN, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 1), 0,
         10, 0, 10, 3, 8, pattern},
        {QNF_MATMOT_TEXTURE_OFFSET_UV, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 0), 0,
         10, 0, 10, 2, 12, offset},
        // Texture 2 of a material of two: skipped.
        {QNF_MATMOT_TEXTURE_PATTERN, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 2), 0,
         10, 0, 10, 3, 8, pattern},
    };
    QNS_MOTION mot = {QNF_MOTIONTYPE_MATERIAL | QNF_MOTIONTYPE_ONCE, 0, 10, 3, subs, 30, 0, 0};
    QNS_OBJECT* mo = nullptr;
    auto block = Build(&t.cube->obj, &mot, &mo);
    auto* copy = static_cast<QNS_MATERIAL_DESC*>(mo->pMatPtrList[0].pMaterial);
    ASSERT_NE(copy, &t.cube->material);
    ASSERT_NE(copy->pTexDesc, t.tex);
    // The animated offset takes effect: the copy's descriptor lost its no-offset bit.
    EXPECT_FALSE(copy->pTexDesc[0].fType & QNF_TEXMAPTYPE_NO_OFFSET);
    EXPECT_TRUE(t.tex[0].fType & QNF_TEXMAPTYPE_NO_OFFSET);
    struct Step { Float frame; Sint32 pattern; Float u; };
    for (const Step& s : {Step{0, 1, 0.0f}, Step{4.9f, 1, 0.49f}, Step{5, 2, 0.5f}, Step{9, 3, 0.9f}}) {
        qnCalcMaterialMotion(mo, &t.cube->obj, &mot, s.frame);
        EXPECT_EQ(copy->pTexDesc[1].iTexIdx, s.pattern) << s.frame;
        EXPECT_NEAR(copy->pTexDesc[0].Offset.u, s.u, 1e-5f) << s.frame;
    }
    // Past the motion's end (play once): nothing evaluated, the source restored.
    qnCalcMaterialMotion(mo, &t.cube->obj, &mot, 12);
    EXPECT_EQ(copy->pTexDesc[1].iTexIdx, 9);
    EXPECT_EQ(copy->pTexDesc[0].Offset.u, 0.0f);
    EXPECT_EQ(t.tex[1].iTexIdx, 9);
}

// A copy made for a motion that animates only material 0's diffuse alpha,
// evaluated with another motion that switches its texture: the texture
// descriptors were never copied, so the channel must leave the shared model
// alone.
TEST(qnMaterialMotionTexture, AChannelOnAPartTheCopyDoesNotOwnLeavesTheSourceAlone)
{
    TexturedCube t;
    const QNS_MOTION_KEY_TRANSLATION_X alpha[1] = {{0, 0.25f}};
    QNS_SUBMOTION colourSub = {QNF_MATMOT_DIFFUSE_A, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP,
                               qnMakeMaterialMotionId(0, 0), 0, 10, 0, 10, 1, 8, alpha};
    QNS_MOTION colour = {QNF_MOTIONTYPE_MATERIAL | QNF_MOTIONTYPE_ONCE, 0, 10, 1, &colourSub, 30, 0, 0};
    QNS_OBJECT* mo = nullptr;
    auto block = Build(&t.cube->obj, &colour, &mo);
    auto* copy = static_cast<QNS_MATERIAL_DESC*>(mo->pMatPtrList[0].pMaterial);
    ASSERT_NE(copy, &t.cube->material);
    ASSERT_EQ(copy->pTexDesc, t.tex);   // only the descriptor and the colour are the copy's

    const QNS_MOTION_KEY_SINT32 pattern[1] = {{0, 7}};
    const QNS_MOTION_KEY_TEXCOORD offset[1] = {{0, {0.5f, 0.5f}}};
    const QNS_MOTION_KEY_TRANSLATION_X blend[1] = {{0, 0.75f}};
    QNS_SUBMOTION texSubs[4] = {
        {QNF_MATMOT_TEXTURE_PATTERN, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 1), 0,
         10, 0, 10, 1, 8, pattern},
        {QNF_MATMOT_TEXTURE_OFFSET_UV, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 0), 0,
         10, 0, 10, 1, 12, offset},
        {QNF_MATMOT_TEXTURE_BLEND, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 0), 0, 10,
         0, 10, 1, 8, blend},
        {QNF_MATMOT_DIFFUSE_A, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 0), 0, 10, 0,
         10, 1, 8, alpha},
    };
    QNS_MOTION textures = {QNF_MOTIONTYPE_MATERIAL | QNF_MOTIONTYPE_ONCE, 0, 10, 4, texSubs, 30, 0, 0};
    qnCalcMaterialMotion(mo, &t.cube->obj, &textures, 5);
    EXPECT_EQ(t.tex[1].iTexIdx, 9);
    EXPECT_EQ(t.tex[0].Offset.u, 0.0f);
    EXPECT_EQ(t.tex[0].EnvColor.r, 0.0f);
    // The part the copy owns still follows the channels.
    EXPECT_FLOAT_EQ(copy->pColor->Diffuse.a, 0.25f);
    EXPECT_FLOAT_EQ(t.cube->colour.Diffuse.a, 1.0f);
}

namespace {

// A standard-shader material with one texture, and a fixed-function one.
struct TwoKinds {
    std::unique_ptr<QnSampleModel> cube = qnMakeSampleCube();
    QNS_MATERIAL_STDSHADER_COLOR colour{};
    QNS_MATERIAL_STDSHADER_TEXMAP_DESC tex[1]{};
    QNS_MATERIAL_STDSHADER_DESC std{};
    QNS_MATERIALPTR mats[3] = {};
    TwoKinds()
    {
        colour.Specular = {0.5f, 0.5f, 0.5f, 1};
        colour.Shininess = 16;
        colour.SpecularIntensity = 1;
        tex[0].iTexIdx = 3;
        tex[0].Blend = 0.25f;
        tex[0].fType = QNF_TEXTURETYPE_NO_OFFSET;
        std.pColor = &colour;
        std.nTex = 1;
        std.pTexDesc = tex;
        std.User = 5;
        mats[0] = {QNF_MATTYPE_STDSHADER, &std};
        mats[1] = cube->mptr;
        mats[2] = {0x8, &std};   // no kind this library draws
        cube->obj.nMaterial = 3;
        cube->obj.pMatPtrList = mats;
    }
};

}  // namespace

// On a standard-shader material the specular level is the intensity itself
// (the specular colour stays), the texture blend channel sets Blend, an
// animated offset clears the descriptor's no-offset bit in the copy, and the
// user-word channel sets the descriptor's word.
TEST(qnMaterialMotion, StandardShaderChannelsSetTheIntensityTheBlendAndTheUserWord)
{
    TwoKinds t;
    const QNS_MOTION_KEY_TRANSLATION_X level[1] = {{0, 2.0f}}, gloss[1] = {{0, 0.0f}}, blend[1] = {{0, 0.75f}};
    const QNS_MOTION_KEY_UINT32 user[1] = {{0, 0x1234}};
    const QNS_MOTION_KEY_TRANSLATION_X u[1] = {{0, 0.5f}};
    const Sint32 id = qnMakeMaterialMotionId(0, 0);
    QNS_SUBMOTION subs[5] = {
        {QNF_MATMOT_TEXTURE_OFFSET_U, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, id, 0, 10, 0, 10, 1, 8, u},
        {QNF_MATMOT_SPECULAR_LEVEL, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, id, 0, 10, 0, 10, 1, 8, level},
        {QNF_MATMOT_GLOSS, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, id, 0, 10, 0, 10, 1, 8, gloss},
        {QNF_MATMOT_TEXTURE_BLEND, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, id, 0, 10, 0, 10, 1, 8, blend},
        {QNF_MATMOT_USER, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, id, 0, 10, 0, 10, 1, 8, user},
    };
    QNS_MOTION mot = {QNF_MOTIONTYPE_MATERIAL | QNF_MOTIONTYPE_ONCE, 0, 10, 5, subs, 30, 0, 0};
    QNS_OBJECT* mo = nullptr;
    auto block = Build(&t.cube->obj, &mot, &mo);
    auto* copy = static_cast<QNS_MATERIAL_STDSHADER_DESC*>(mo->pMatPtrList[0].pMaterial);
    ASSERT_NE(copy, &t.std);
    ASSERT_NE(copy->pColor, &t.colour);
    ASSERT_NE(copy->pTexDesc, t.tex);
    EXPECT_FALSE(copy->pTexDesc[0].fType & QNF_TEXTURETYPE_NO_OFFSET);   // the animated offset applies
    EXPECT_TRUE(t.tex[0].fType & QNF_TEXTURETYPE_NO_OFFSET);
    for (int evaluation = 0; evaluation < 2; ++evaluation) {
        qnCalcMaterialMotion(mo, &t.cube->obj, &mot, 5);
        EXPECT_FLOAT_EQ(copy->pColor->SpecularIntensity, 2.0f);
        EXPECT_FLOAT_EQ(copy->pColor->Specular.r, 0.5f);
        EXPECT_FLOAT_EQ(copy->pColor->Shininess, 4.0f);   // gloss 0
        EXPECT_FLOAT_EQ(copy->pTexDesc[0].Blend, 0.75f);
        EXPECT_FLOAT_EQ(copy->pTexDesc[0].Offset.u, 0.5f);
        EXPECT_EQ(copy->User, 0x1234u);
    }
    // Past the end of a motion played once everything is the source's again.
    qnCalcMaterialMotion(mo, &t.cube->obj, &mot, 12);
    EXPECT_FLOAT_EQ(copy->pColor->SpecularIntensity, 1.0f);
    EXPECT_FLOAT_EQ(copy->pColor->Shininess, 16.0f);
    EXPECT_FLOAT_EQ(copy->pTexDesc[0].Blend, 0.25f);
    EXPECT_EQ(copy->User, 5u);
    EXPECT_EQ(t.std.User, 5u);
    EXPECT_FLOAT_EQ(t.tex[0].Blend, 0.25f);
}

// Without a motion both kinds are copied whole (descriptor, colour and every
// texture), with the sizes the copy takes; a material of another kind stays
// the source's.
TEST(qnMaterialMotion, WithoutAMotionEveryMaterialIsCopiedWhole)
{
    TwoKinds t;
    const auto& ff = *static_cast<const QNS_MATERIAL_DESC*>(t.mats[1].pMaterial);
    // Each record starts on 8 bytes (they hold pointers).
    size_t want = 0;
    for (size_t bytes : {sizeof(QNS_OBJECT), 3 * sizeof(QNS_MATERIALPTR), sizeof(QNS_MATERIAL_STDSHADER_DESC),
                         sizeof(QNS_MATERIAL_STDSHADER_COLOR), sizeof(QNS_MATERIAL_STDSHADER_TEXMAP_DESC),
                         sizeof(QNS_MATERIAL_DESC), sizeof(QNS_MATERIAL_COLOR),
                         size_t(ff.nTex) * sizeof(QNS_MATERIAL_TEXMAP_DESC)})
        want += (bytes + 7) & ~size_t(7);
    EXPECT_EQ(qnCalcMaterialMotionObjectBufferSize(&t.cube->obj, nullptr), want);
    QNS_OBJECT* mo = nullptr;
    auto block = Build(&t.cube->obj, nullptr, &mo);
    const auto* s = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(mo->pMatPtrList[0].pMaterial);
    const auto* f = static_cast<const QNS_MATERIAL_DESC*>(mo->pMatPtrList[1].pMaterial);
    ASSERT_NE(s, &t.std);
    ASSERT_NE(f, &ff);
    EXPECT_NE(s->pColor, &t.colour);
    EXPECT_NE(s->pTexDesc, t.tex);
    EXPECT_EQ(s->pTexDesc[0].iTexIdx, 3);
    EXPECT_NE(f->pColor, ff.pColor);
    EXPECT_EQ(f->pColor->Diffuse.a, ff.pColor->Diffuse.a);
    EXPECT_EQ(f->pLogic, ff.pLogic);   // logic records stay shared
    EXPECT_EQ(mo->pMatPtrList[2].pMaterial, &t.std);
    EXPECT_EQ(mo->nMaterial, 3);
    EXPECT_EQ(mo->pNodeList, t.cube->obj.pNodeList);   // the rest of the object is shared
}
