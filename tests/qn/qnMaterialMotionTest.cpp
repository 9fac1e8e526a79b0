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
