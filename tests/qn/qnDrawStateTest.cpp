// What the graphics state layer computes without GL: texture lists and
// object statistics, control setters, light records and light motion, the
// debug print queue.
#include "Draw/qnMaterial.h"
#include "Light/qnLight.h"
#include "Prim/qnPrint.h"
#include "qnTestModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- texture lists and statistics -------------------------------------------
TEST(qnTexlist, SizeComesFromThisBuildsRecords)
{
    // Each entry is counted as 16 bytes after the header, so three entries need the header plus
    // 48.
    EXPECT_EQ(qnEstimateTexlistSize(0), sizeof(QNS_TEXLIST));
    EXPECT_EQ(qnEstimateTexlistSize(3), sizeof(QNS_TEXLIST) + 3 * 16);
    // Uint64 words give the list 8-byte alignment, and filling them with ones means a zero TexName
    // later can only have been written by qnSetUpTexlist.
    std::vector<Uint64> buf(qnEstimateTexlistSize(3) / 8, ~0ull);
    QNS_TEXLIST* list = nullptr;
    qnSetUpTexlist(&list, 3, buf.data());
    ASSERT_EQ(static_cast<void*>(list), static_cast<void*>(buf.data()));
    EXPECT_EQ(list->nTex, 3);
    EXPECT_EQ(reinterpret_cast<char*>(list->pTexInfoList), reinterpret_cast<char*>(buf.data()) + sizeof(QNS_TEXLIST));
    for (Sint32 i = 0; i < 3; ++i) EXPECT_EQ(list->pTexInfoList[i].TexName, 0u);
    // The entries end where the estimate says: the word after is untouched.
    EXPECT_EQ(reinterpret_cast<char*>(list->pTexInfoList + 3),
              reinterpret_cast<char*>(buf.data()) + qnEstimateTexlistSize(3));
}

TEST(qnTexlist, CurrentListIsReportedOnlyOnceSet)
{
    // The current list is global state, so it is cleared first to keep the result independent of
    // tests that ran earlier.
    qnSetTextureList(nullptr);
    // A marker address that is compared but never dereferenced: a failed get has to return -1 and
    // leave the caller's pointer as it was.
    const QNS_TEXLIST* out = reinterpret_cast<const QNS_TEXLIST*>(0x1);
    EXPECT_EQ(qnGetTextureList(&out), -1);
    EXPECT_EQ(out, reinterpret_cast<const QNS_TEXLIST*>(0x1));
    QNS_TEXLIST l{};
    EXPECT_EQ(qnSetTextureList(&l), 1);
    // A null out pointer fails with -1 even while a list is set, so -1 alone does not tell a
    // caller that no list is current.
    EXPECT_EQ(qnGetTextureList(nullptr), -1);
    EXPECT_EQ(qnGetTextureList(&out), 1);
    EXPECT_EQ(out, &l);
    // The list lives on this stack frame, so the global pointer is dropped before it can dangle.
    qnSetTextureList(nullptr);
}

// One node, two subobjects (opaque rigid, translucent blended), three meshsets.
struct MeasureModel {
    TestModel tm;
    QNS_MATERIAL_STDSHADER_DESC matA{}, matB{};
    QNS_MATERIALPTR mats[2];
    // Vertex counts of the two GL primitives: 3 + 4 makes 7 vertices each time a meshset uses this
    // list.
    Sint32 counts[2] = {3, 4};
    QNS_PRIMLIST_GL_DESC glList{};
    QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST tq{};
    QNS_PRIMLISTPTR prims[2];
    QNS_VTXLIST_GL_DESC vl{};
    QNS_VTXLISTPTR vtx[1];
    QNS_MESHSET opaque[3]{}, blended[1]{};
    QNS_SUBOBJ subs[2]{};
    QNS_OBJECT* obj;

    // The object is wired to arrays inside this struct, so the model has to stay where it was
    // built: a copied model's pointers would still lead to the first one's arrays.
    MeasureModel()
    {
        tm.Add(-1, {0, 0, 0});
        obj = tm.Object();
        matA.nTex = 2;
        matB.nTex = 1;
        mats[0] = {QNF_MATTYPE_STDSHADER, &matA};
        mats[1] = {QNF_MATTYPE_STDSHADER, &matB};
        glList.nPrim = 2;
        glList.pCounts = counts;
        tq.nTriangle = 2;
        tq.nQuad = 1;
        prims[0] = {QNF_PRIMTYPE_GL, &glList};
        prims[1] = {QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST, &tq};
        // Five matrices, a number that differs from the meshset counts, so a matrix total shows
        // whether it came from here or from counting meshsets.
        vl.nMatrix = 5;
        vtx[0] = {QNF_VTXTYPE_GL, &vl};
        // A, B, A in the opaque subobject; A in the blended one.
        const Sint32 m[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i) opaque[i].iMaterial = m[i], opaque[i].iPrimList = 0;
        blended[0].iMaterial = 0;
        blended[0].iPrimList = 1;
        subs[0] = {QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 3, opaque, 0, nullptr};
        subs[1] = {QNF_SUBOBJTYPE_TRANSLUCENT | QNF_SUBOBJTYPE_BLEND, 1, blended, 0, nullptr};
        obj->nMaterial = 2;
        obj->pMatPtrList = mats;
        obj->nPrimList = 2;
        obj->pPrimListPtrList = prims;
        obj->nVtxList = 1;
        obj->pVtxListPtrList = vtx;
        obj->nSubobj = 2;
        obj->pSubobjList = subs;
        obj->nTex = 3;
    }
};

// The static record covers the whole object whatever the mask says, while the drawn record covers
// only the subobjects that the mask selects. One call fills both.
TEST(qnMeasure, StaticAndDrawnCounts)
{
    MeasureModel mm;
    QNS_OBJECT_MEASURE st, dr;
    qnSetUpObjectMeasure(&st);
    qnSetUpObjectMeasure(&dr);
    qnCalcObjectMeasure(&st, &dr, mm.obj, nullptr, nullptr, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 0);
    EXPECT_EQ(st.nObj, 1);
    EXPECT_EQ(st.nSubobj, 2);
    EXPECT_EQ(st.nMeshset, 4);
    EXPECT_EQ(st.nPrim, 3 * 2 + 3);   // three GL lists of 2, one list of 2 triangles and a quad
    // Three opaque meshsets use the 7-vertex GL list, which gives 21. The blended one has 2
    // triangles and a quad, 2 * 3 + 4 = 10, for 31 in all.
    EXPECT_EQ(st.nVtx, 3 * 7 + 10);
    EXPECT_EQ(st.nTex, 3);
    // Drawn: A, B, A counts three materials; one palette entry per rigid meshset.
    EXPECT_EQ(dr.nSubobj, 1);
    // The blended meshset falls outside the mask, so three remain of the four in the static count.
    EXPECT_EQ(dr.nMeshset, 3);
    EXPECT_EQ(dr.nMaterial, 3);
    // Textures add up per counted material, A 2 + B 1 + A 2 = 5, so the total can exceed the three
    // textures the object holds.
    EXPECT_EQ(dr.nTex, 2 + 1 + 2);
    EXPECT_EQ(dr.nMtx, 3);
    EXPECT_EQ(dr.nObj, 1);
    EXPECT_EQ(dr.nNode, 1);
}

TEST(qnMeasure, SelectionMaskAndHiddenNodes)
{
    MeasureModel mm;
    // 0x301 and 0x302 find one subobject each. 0x201 lacks just the 0x100 bit of 0x301 and finds
    // none, so sharing some bits with a subobject's type is not enough to select it.
    EXPECT_EQ(qnCountSubObject(mm.obj, 0x301), 1);
    EXPECT_EQ(qnCountSubObject(mm.obj, 0x302), 1);
    EXPECT_EQ(qnCountSubObject(mm.obj, 0x201), 0);
    EXPECT_EQ(qnCountSubObject(mm.obj, QNF_SUBOBJTYPE_ALL), 2);
    // The model has one node, so one status entry covers it.
    QNF_NODESTATUS hidden[1] = {QNF_NODESTATUS_HIDE};
    QNS_OBJECT_MEASURE dr;
    qnSetUpObjectMeasure(&dr);
    // The static record may be null when only drawn counts are wanted.
    qnCalcObjectMeasure(nullptr, &dr, mm.obj, nullptr, hidden, QNF_SUBOBJTYPE_ALL, 0);
    EXPECT_EQ(dr.nObj, 0);
    EXPECT_EQ(dr.nMeshset, 0);
    // Hiding the node removes its meshsets, the node and the object from the drawn totals, but
    // subobjects are counted by the mask alone, so both still appear.
    EXPECT_EQ(dr.nSubobj, 2);
    EXPECT_EQ(dr.nNode, 0);
    // The blended subobject adds its vertex list's matrix count.
    qnSetUpObjectMeasure(&dr);
    mm.blended[0].iVtxList = 0;
    qnCalcObjectMeasure(nullptr, &dr, mm.obj, nullptr, nullptr, 0x302, 0);
    EXPECT_EQ(dr.nMtx, 5);
}

// ---- material control setters -----------------------------------------------
TEST(qnMaterialControl, IndexesOutsideTheirTablesAreRefused)
{
    // Each case holds the expected message, a call with a bad index and a check on stored state.
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case { const char* message; void (*call)(); bool (*unchanged)(); };
    // Marks the last valid entries, offset slot 7 and sampler 5, with values the refused calls do
    // not use. A setter that clamped a bad index to the end of its table would overwrite a mark
    // and fail the check.
    qnSetMaterialControlTextureOffset(QNE_TEXSLOT_7, QNE_MATCTRLMODE_ADD, 0.5f, 0.5f);
    qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER_CUBE_2, 77);
    const Case cases[] = {
        {"Illegal value : 1st parameter of qnSetMaterialControlTextureOffset()\n",
         [] { qnSetMaterialControlTextureOffset(QNE_TEXSLOT_MAX, QNE_MATCTRLMODE_REPLACE, 1, 1); },
         [] { return qngMatCtrlTexOffset[7].mode == QNE_MATCTRLMODE_ADD; }},
        {"Illegal value : 1st parameter of qnSetMaterialControlTextureOffset()\n",
         [] { qnSetMaterialControlTextureOffset(QNE_TEXSLOT(-1), QNE_MATCTRLMODE_REPLACE, 1, 1); },
         [] { return qngMatCtrlTexOffset[0].mode != QNE_MATCTRLMODE_REPLACE; }},
        {"Illegal value : 1st parameter of qnSetMaterialControlTextureOffsetGL()\n",
         [] { qnSetMaterialControlTextureOffsetGL(QNE_TEXTURETYPE_MAX, QNE_MATCTRLMODE_REPLACE, 1, 1); }, [] { return true; }},
        {"Illegal value : 1st parameter of qnSetMaterialControlTextureLodBiasGL()\n",
         [] { qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_GL(20), QNE_MATCTRLMODE_ADD, 1); }, [] { return true; }},
        {"Illegal value : 1st parameter of qnSetMaterialControlShadowMapGL()\n",
         [] { qnSetMaterialControlShadowMapGL(QNE_SHADOWMAP_MAX, 5, nullptr, 1, 1, 1); },
         [] { return qngMatCtrlShadowMap[1].texname != 5; }},
        {"Illegal value : 1st parameter of qnSetMaterialControlUserSamplerGL()\n",
         [] { qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER_MAX, 99); },
         [] { return qngMatCtrlUserSamplerTexName[5].texname == 77; }},
    };
    for (const Case& c : cases) {
        // Capture wraps the one call, so the comparison demands exactly one message and no other
        // output.
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_TRUE(c.unchanged()) << c.message;
    }
    // These tables are global, so the marks are cleared for the tests that follow.
    qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER_CUBE_2, 0);
    qnSetMaterialControlTextureOffset(QNE_TEXSLOT_7, QNE_MATCTRLMODE_NONE, 0, 0);
}

// ---- lights ------------------------------------------------------------------
TEST(qnLightSlots, RotationTurnsTheDefaultDirection)
{
    // Angles count 0x10000 to a full turn, so 0x4000 is a quarter turn.
    struct Case { QNE_ROTATETYPE type; Angle32 x, y, z; QNS_VECTOR want; };
    const Case cases[] = {
        {QNE_ROTATETYPE_XYZ, 0, 0, 0, {0, 0, -1}},
        {QNE_ROTATETYPE_XYZ, 0, 0x4000, 0, {-1, 0, 0}},
        {QNE_ROTATETYPE_XYZ, 0x4000, 0, 0, {0, 1, 0}},
        {QNE_ROTATETYPE_ZXY, 0, 0, 0x4000, {0, 0, -1}},   // Z first leaves (0, 0, -1) alone
        {QNE_ROTATETYPE_XZY, 0, 0x4000, 0, {-1, 0, 0}},
        {QNE_ROTATETYPE_YXZ, 0, 0x4000, 0, {-1, 0, 0}},   // other orders act as XYZ
    };
    qnInitLight();
    // The slot is not reset between cases. The X turn expects (0, 1, 0) right after a case that
    // left (-1, 0, 0), so each call must start from the default direction and not from the stored
    // one.
    for (const Case& c : cases) {
        qnSetLightRotation(QNE_LIGHT_2, c.type, c.x, c.y, c.z);
        const QNS_VECTOR& d = qngLight.LightData[2].Direction;
        // The components come from floating point trigonometry, so zeros and ones are matched only
        // within a tolerance.
        EXPECT_NEAR(d.x, c.want.x, 1e-5f);
        EXPECT_NEAR(d.y, c.want.y, 1e-5f);
        EXPECT_NEAR(d.z, c.want.z, 1e-5f);
    }
}

TEST(qnLightSlots, FallOffAngleAndOutOfRangeSlots)
{
    qnInitLight();
    // The quadratic factor is 1 / start², so a start of 0 would divide by zero; a large finite
    // value is expected instead. A start of 4 gives 1/16, and the end distance of 10 plays no
    // part.
    qnSetLightFallOff(QNE_LIGHT_1, 0.0f, 10.0f);
    EXPECT_EQ(qngLight.LightData[1].QuadraticAttenuation, 1e12f);
    qnSetLightFallOff(QNE_LIGHT_1, 4.0f, 10.0f);
    EXPECT_FLOAT_EQ(qngLight.LightData[1].QuadraticAttenuation, 1.0f / 16.0f);
    EXPECT_EQ(qngLight.LightData[1].ConstantAttenuation, 1.0f);
    qnSetLightAngle(QNE_LIGHT_1, 0x1000, 0x2000);
    // The cutoff comes from the second angle: 0x2000 / 0x10000 * 360 = 45 degrees. The first
    // angle, 0x1000, leaves the exponent at 0.
    EXPECT_FLOAT_EQ(qngLight.LightData[1].SpotCutoff, 45.0f);
    EXPECT_EQ(qngLight.LightData[1].SpotExponent, 0.0f);
    // Comparing the whole light state catches a stray write to a neighbouring slot as well as to
    // the one named. The three calls cover an index at the limit, one below zero and one given as
    // a plain number.
    const QNS_GL_LIGHT before = qngLight;
    qnSetLightIntensity(QNE_LIGHT_MAX, 5.0f);
    qnSetLightPosition(QNE_LIGHT(-1), 1, 2, 3);
    qnSetLight(QNE_LIGHT(8), &before, QNF_LIGHTTYPE_PARALLEL);
    EXPECT_EQ(std::memcmp(&before, &qngLight, sizeof before), 0);
}

TEST(qnLightSlots, LoadingARecordKeepsAlphaAndClearsAmbient)
{
    qnInitLight();
    // Alpha and ambient are set before the load because the load treats them differently: alpha
    // survives it, while ambient is zeroed and has to be set again after each qnSetLight.
    qnSetLightAlpha(QNE_LIGHT_0, 0.25f);
    qnSetLightAmbientGL(QNE_LIGHT_0, 0.5f, 0.5f, 0.5f);
    QNS_LIGHT_POINT p{};
    const QNS_RGBA col = {0.1f, 0.2f, 0.3f, 0.9f};
    const QNS_VECTOR pos = {1, 2, 3};
    qnSetUpPointLight(&p, &col, 2.0f, &pos, 10.0f, 30.0f);
    qnSetLight(QNE_LIGHT_0, &p, QNF_LIGHTTYPE_POINT);
    const QNS_GL_LIGHT_DATA& s = qngLight.LightData[0];
    EXPECT_EQ(s.fType, QNF_LIGHTTYPE_POINT);
    // The colour arrives unscaled although the intensity is 2.
    EXPECT_FLOAT_EQ(s.Diffuse.g, 0.2f);
    // The slot's own 0.25 stays; the 0.9 in the light's colour is not used.
    EXPECT_FLOAT_EQ(s.Diffuse.a, 0.25f);
    EXPECT_FLOAT_EQ(s.Specular.b, 0.3f);
    EXPECT_EQ(s.Ambient.r, 0.0f);
    EXPECT_EQ(s.Position.w, 1.0f);
    // Falloff start 10 gives 1 / 10²; the end distance of 30 does not enter.
    EXPECT_FLOAT_EQ(s.QuadraticAttenuation, 1.0f / 100.0f);
    EXPECT_EQ(qnEstimateLightBufferSize(QNF_LIGHTTYPE_POINT), 44u);
    // 100 bytes is also the room the motion tests below leave for a record behind its
    // QNS_LIGHTPTR.
    EXPECT_EQ(qnEstimateLightBufferSize(0x40), 100u);
}

TEST(qnLightMotion, ChannelsAnimateACopy)
{
    QNS_LIGHT_TARGET_SPOT src{};
    const QNS_RGBA col = {1, 1, 1, 0.5f};
    const QNS_VECTOR pos = {0, 5, 0}, tgt = {0, 0, 0};
    qnSetUpTargetSpotLight(&src, &col, 1.0f, &pos, &tgt, 0x1000, 0x2000, 1, 2);
    src.User = 42;
    QNS_LIGHTPTR lp = {QNF_LIGHTTYPE_TARGET_SPOT, &src};

    // Sampling at frame 5 of 0 to 10 puts linear channels halfway: intensity 1 to 3 gives 2, the
    // outer angle 0x2000 to 0x3000 gives 0x2800, and the falloff end 2 to 12 gives 7. The X key
    // types serve as general one-value keys; the channel flag decides which field they drive.
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(0, 0x2000000, QNF_SMOTIPTYPE_LINEAR, {{0, 1.0f}, {10, 3.0f}});
    tm.Add<QNS_MOTION_KEY_FLOAT3>(0, 0xE00000, QNF_SMOTIPTYPE_LINEAR, {{0, {0, 0, 0}}, {10, {1, 0.5f, 0.25f}}});
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(0, 0x20000000 | QNF_SUBMOTION_ANGLE32, QNF_SMOTIPTYPE_LINEAR,
                                      {{0, 0x2000}, {10, 0x3000}});
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(0, QNF_SUBMOTION_TRANSLATION_Y, QNF_SMOTIPTYPE_CONSTANT, {{0, 7.0f}});
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(0, 0x8000000, QNF_SMOTIPTYPE_LINEAR, {{0, 2.0f}, {10, 12.0f}});
    QNS_MOTION* mot = tm.Motion();
    mot->fType = QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP;
    mot->EndFrame = 10;

    // One caller-owned block holds the QNS_LIGHTPTR and, straight after it, the animated record.
    // The alignment is for the pointer at its start.
    alignas(8) unsigned char buf[sizeof(QNS_LIGHTPTR) + 100];
    auto* dst = reinterpret_cast<QNS_LIGHTPTR*>(buf);
    qnCalcLightMotion(dst, &lp, mot, 5.0f);
    // The result points into buf, so it is valid only as long as buf is and until the next
    // calculation into it.
    ASSERT_EQ(dst->pLight, buf + sizeof(QNS_LIGHTPTR));
    const auto* l = static_cast<const QNS_LIGHT_TARGET_SPOT*>(dst->pLight);
    EXPECT_FLOAT_EQ(l->Intensity, 2.0f);
    EXPECT_FLOAT_EQ(l->Color.r, 0.5f);
    // Halfway from 0 to 0.25.
    EXPECT_FLOAT_EQ(l->Color.b, 0.125f);
    EXPECT_FLOAT_EQ(l->Color.a, 0.5f);   // alpha is the source's
    EXPECT_EQ(l->OuterAngle, 0x2800);
    // No channel drives the inner angle, so the source value carries over, as User does below.
    EXPECT_EQ(l->InnerAngle, 0x1000);
    EXPECT_FLOAT_EQ(l->Position.y, 7.0f);
    EXPECT_FLOAT_EQ(l->FallOffEnd, 7.0f);
    EXPECT_EQ(l->User, 42u);
    EXPECT_FLOAT_EQ(src.Intensity, 1.0f);   // the source is untouched

    mot->fType = QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_CLAMP;   // not a light motion: a plain copy
    // The same buffer is reused, so a match with the source also shows that the animated values
    // from the first call were replaced.
    qnCalcLightMotion(dst, &lp, mot, 5.0f);
    EXPECT_EQ(std::memcmp(dst->pLight, &src, sizeof src), 0);
}

// The rotation of a rotation light follows Euler keys in the light's own
// order, and loading the animated record turns its direction; quaternion
// keys leave it alone. 16-bit angle keys widen with their sign; the range
// channels reach only the kinds with ranges.
TEST(qnLightMotion, RotationAnglesAndRangesOfTheRotationKinds)
{
    QNS_LIGHT_ROTATION_SPOT spot{};
    const QNS_RGBA col = {1, 1, 1, 1};
    const QNS_VECTOR pos = {0, 0, 0};
    const QNS_ROTATE_A32 rot = {0, 0, 0};
    qnSetUpRotationSpotLight(&spot, &col, 1, &pos, QNE_ROTATETYPE_XYZ, &rot, 0x1000, 0x2000, 1, 2);
    QNS_LIGHTPTR lp = {QNF_LIGHTTYPE_ROTATION_SPOT, &spot};

    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(0, QNF_SUBMOTION_ROTATION_Y | QNF_SUBMOTION_ANGLE32, QNF_SMOTIPTYPE_LINEAR,
                                      {{0, 0}, {10, 0x8000}});
    tm.Add<QNS_MOTION_KEY_QUATERNION>(0, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_CONSTANT, {{0, {0, 0, 1, 0}}});
    // The key -0x800 must come back as -0x800; widening without the sign would give 0xF800.
    tm.Add<QNS_MOTION_KEY_ROTATION_X_A16>(0, 0x10000000 | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_CONSTANT,
                                          {{0, Angle16(-0x800)}});
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(0, 0x40000000, QNF_SMOTIPTYPE_CONSTANT, {{0, 55.0f}});
    QNS_MOTION* mot = tm.Motion();
    mot->fType = QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP;

    alignas(8) unsigned char buf[sizeof(QNS_LIGHTPTR) + 100];
    auto* dst = reinterpret_cast<QNS_LIGHTPTR*>(buf);
    qnCalcLightMotion(dst, &lp, mot, 5.0f);
    const auto* l = static_cast<const QNS_LIGHT_ROTATION_SPOT*>(dst->pLight);
    EXPECT_EQ(l->Rotation.x, 0);
    // Halfway from 0 to 0x8000 is 0x4000. X and Z stay 0, which shows the quaternion key had no
    // effect.
    EXPECT_EQ(l->Rotation.y, 0x4000);
    EXPECT_EQ(l->Rotation.z, 0);
    EXPECT_EQ(l->InnerAngle, -0x800);
    EXPECT_EQ(l->OuterAngle, 0x2000);
    EXPECT_EQ(l->RotType, QNE_ROTATETYPE_XYZ);
    qnInitLight();
    // An animated record can be loaded like any other, provided the type passed matches the kind
    // of record the pointer leads to.
    qnSetLight(QNE_LIGHT_3, l, QNF_LIGHTTYPE_ROTATION_SPOT);
    EXPECT_NEAR(qngLight.LightData[3].Direction.x, -1.0f, 1e-5f);   // a quarter turn about Y
    EXPECT_NEAR(qngLight.LightData[3].Direction.z, 0.0f, 1e-5f);

    // The same channels on a rotation directional light: the range moves,
    // the angle channel finds no angle.
    QNS_LIGHT_ROTATION_DIRECTIONAL dir{};
    qnSetUpRotationDirectionalLight(&dir, &col, 1, &pos, QNE_ROTATETYPE_XYZ, &rot, 3, 4, 1, 2);
    lp = {QNF_LIGHTTYPE_ROTATION_DIRECTIONAL, &dir};
    // This writes into the same buf, so the spot record that l pointed to must not be read from
    // here on.
    qnCalcLightMotion(dst, &lp, mot, 5.0f);
    const auto* d = static_cast<const QNS_LIGHT_ROTATION_DIRECTIONAL*>(dst->pLight);
    EXPECT_EQ(d->Rotation.y, 0x4000);
    EXPECT_EQ(d->InnerRange, 55.0f);
    // Only the inner range has a channel, so the outer keeps its 4.
    EXPECT_EQ(d->OuterRange, 4.0f);
}

// ---- debug print queue ---------------------------------------------------------
struct PrintQueue : ::testing::Test {
    // The fixture owns the queue's storage, which lets tests read the vertices back directly. Four
    // entries make a full queue easy to reach.
    QNS_PRINT_BUF buf[4];
    QNS_TEXINFO font{7, 0, 0, 0};   // a caller's font: no GL needed
    void SetUp() override { qnInitPrint(buf, 4, &font); }
    // The queue is shut down before the fixture, and with it buf and font, is destroyed.
    void TearDown() override { qnExitPrint(); }
};

TEST_F(PrintQueue, CharacterAQuadSitsInItsCell)
{
    // The font is a 16 by 16 grid indexed by character code: 'A' is 0x41, so column 1 and row 4.
    // Screen cells are 16 units wide and high, which puts cell (2, 3) at (32, 48).
    qnCharacter(2, 3, 'A');
    ASSERT_EQ(qnGetPrintCount(), 1);
    const QNS_PRINT_VERTEX* v = buf[0].vtx;
    const float want[4][4] = {{1 / 16.f, 4 / 16.f, 32, 48}, {2 / 16.f, 4 / 16.f, 48, 48},
                              {2 / 16.f, 5 / 16.f, 48, 64}, {1 / 16.f, 5 / 16.f, 32, 64}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].t[0], want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].t[1], want[i][1]) << i;
        EXPECT_EQ(v[i].v[0], want[i][2]) << i;
        EXPECT_EQ(v[i].v[1], want[i][3]) << i;
        EXPECT_EQ(v[i].v[2], 0.0f);
        // With no colour set, text is a light grey of 192 at full alpha.
        EXPECT_EQ(v[i].c[0], 192);
        EXPECT_EQ(v[i].c[3], 255);
    }
}

TEST_F(PrintQueue, FullBufferDropsAndNegativeRowsQueueNothing)
{
    // The return value is the length of the formatted text, here 5, not the number of characters
    // queued.
    EXPECT_EQ(qnPrint(0, -1, "%d", 12345), 5);
    EXPECT_EQ(qnGetPrintCount(), 0);
    // The colour packs red in the top byte and alpha in the lowest, so c[1] is 0x22 and c[3] is
    // 0x44.
    qnSetPrintColor(0x11223344);
    // Starting at column -2, c is the first character on screen. c to f fill the four entries, and
    // g and h are dropped.
    qnPrintC(-2, 0, "abcdefgh");   // a and b fall left of the screen
    EXPECT_EQ(qnGetPrintCount(), 4);
    EXPECT_EQ(buf[0].vtx[0].v[0], 0.0f);
    // The low four bits of the code pick the font column: 'c' is 0x63, so 3/16.
    EXPECT_FLOAT_EQ(buf[0].vtx[0].t[0], float('c' & 15) / 16.0f);
    EXPECT_EQ(buf[3].vtx[0].c[1], 0x22);
    EXPECT_EQ(buf[3].vtx[0].c[3], 0x44);
    std::string long_text(300, 'x');
    // With the queue already full, all 300 characters are still formatted and reported, but the
    // count stays at 4.
    EXPECT_EQ(qnPrint(0, 1, "%s", long_text.c_str()), 300);
    EXPECT_EQ(qnGetPrintCount(), 4);
}

}  // namespace
