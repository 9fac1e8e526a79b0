// CPU skinning, morphs and material motion on their numbers (no GL).
#include "Deform/qnMorph.h"
#include "Deform/qnPliable.h"
#include "Draw/qnDebugDraw.h"
#include "Draw/qnMaterialMotion.h"
#include "GL/qnGL.h"
#include "Node/qnObjectLoader.h"
#include "qnImageWriter.h"
#include "qnSampleModels.h"
#include "qnTestModels.h"

#include <algorithm>
#include <string>
#include <cmath>

namespace {

// Sets a pliable object up in a buffer of its own and checks the set-up on the way: the returned
// size, the stored size and a guard word at the end of the buffer. p points into block, so it is
// valid only while that block lives, and a copy of this struct would still point into the source's
// block.
struct Pliable {
    std::vector<Uint64> block;
    QNS_PLIABLEOBJ* p = nullptr;
    explicit Pliable(const QNS_OBJECT* obj)
    {
        const Uint32 size = qnCalcPliableObjectBufferSize(obj, 0);
        // size / 8 rounds down, so one extra word takes the remainder and the other stays as the
        // guard: 20 bytes give 2 + 2 = 4 words, and the object ends within the third. Words of 64
        // bits also give the buffer 8-byte alignment.
        block.assign(size / 8 + 2, 0xEEEEEEEEEEEEEEEEull);
        p = reinterpret_cast<QNS_PLIABLEOBJ*>(block.data());
        EXPECT_EQ(qnInitPliableObject(p, obj, 0), size);
        EXPECT_EQ(p->Size, size);
        EXPECT_EQ(block.back(), 0xEEEEEEEEEEEEEEEEull);
    }
    // Three floats a vertex, from the first array of the first list. That list must have been
    // accepted for skinning, since a refused one has a null pVtxList.
    const Float* Positions() const
    {
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(p->pBuffer[0].pVtxList);
        return static_cast<const Float*>(d->pArray[0].Pointer);
    }
};

TEST(qnPliable, WeightsSplitThePositionBetweenTwoMatrices)
{
    auto strip = qnMakeSampleSkinnedStrip();
    // Array 3 holds one weight byte a vertex, the share of the first matrix out of 255; the second
    // matrix gets what is left.
    Uint8* w = static_cast<Uint8*>(strip->arrays[3].Pointer);
    w[0] = 255;  // vertex 0 wholly on matrix 0
    w[1] = 0;    // vertex 1 wholly on matrix 1
    w[2] = 128;  // vertex 2: 0.50196 and 0.49804
    Pliable pl(&strip->obj);
    QNS_MATRIX pal[2];
    qnMakeTranslateMatrix(&pal[0], 10, 0, 0);
    qnMakeTranslateMatrix(&pal[1], 0, 100, 0);
    qnCalcPliableObject(pl.p, pal, 0);
    const Float* out = pl.Positions();
    // Vertex 0 (-0.5, 0), vertex 1 (0.5, 0), vertex 2 (-0.5, 0.5).
    EXPECT_FLOAT_EQ(out[0], 9.5f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(out[4], 100.0f);
    const Float w0 = 128.0f / 255.0f, w1 = 1.0f - w0;
    // Both matrices move vertex 2 and the results are mixed: x is 0.50196 * 9.5 - 0.49804 * 0.5 =
    // 4.5196 and y is 0.50196 * 0.5 + 0.49804 * 100.5 = 50.304. The larger y gets the wider
    // tolerance.
    EXPECT_NEAR(out[6], w0 * 9.5f + w1 * -0.5f, 1e-5f);
    EXPECT_NEAR(out[7], w0 * 0.5f + w1 * 100.5f, 1e-4f);
}

TEST(qnPliable, HiddenNodesKeepTheLastFrame)
{
    auto strip = qnMakeSampleSkinnedStrip();
    Pliable pl(&strip->obj);
    QNS_MATRIX pal[2] = {qngUnitMatrix, qngUnitMatrix};
    qnCalcPliableObject(pl.p, pal, 0);
    const Float before = pl.Positions()[0];
    qnMakeTranslateMatrix(&pal[0], 5, 0, 0);
    qnMakeTranslateMatrix(&pal[1], 5, 0, 0);
    QNF_NODESTATUS status[2] = {QNF_NODESTATUS_HIDE, QNF_NODESTATUS_HIDE};
    qnCalcPliableObjectNodeStatusList(pl.p, pal, status, 0);
    EXPECT_EQ(pl.Positions()[0], before);
    // One visible node is enough for the list to be skinned again. Both matrices move x by 5, so
    // the expected shift does not depend on how the vertex is weighted.
    status[0] = 0;
    qnCalcPliableObjectNodeStatusList(pl.p, pal, status, 0);
    EXPECT_FLOAT_EQ(pl.Positions()[0], before + 5.0f);
}

TEST(qnPliable, ListsPastTheLimitsAreNotSkinned)
{
    auto strip = qnMakeSampleSkinnedStrip();
    std::vector<Uint16> many(17, 0);
    strip->vlist.nMatrix = 17;
    strip->vlist.pMatrixIndices = many.data();
    testing::internal::CaptureStdout();
    // The set-up itself reports the refusal of the 17-entry table, so the capture has to surround
    // the constructor. The size checks in there still hold for an object whose list is refused.
    Pliable pl(&strip->obj);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("skinning limits"), std::string::npos);
    EXPECT_EQ(pl.p->pBuffer[0].pVtxList, nullptr);
    QNS_MATRIX pal[2] = {qngUnitMatrix, qngUnitMatrix};
    qnCalcPliableObject(pl.p, pal, 0);  // nothing to skin, nothing read past the table
}

TEST(qnPliable, IndexBytePastTheTableRefusesTheList)
{
    auto strip = qnMakeSampleSkinnedStrip();
    static_cast<Uint8*>(strip->arrays[2].Pointer)[3] = 5;
    Pliable pl(&strip->obj);
    QNS_MATRIX pal[2];
    qnMakeTranslateMatrix(&pal[0], 1, 0, 0);
    pal[1] = pal[0];
    testing::internal::CaptureStdout();
    // The message about the bad byte comes from the evaluation, so the capture starts after the
    // set-up. One bad index stops the whole list: vertex 0 stays at 0 instead of reaching -0.5 + 1
    // = 0.5.
    qnCalcPliableObject(pl.p, pal, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("matrix index 5"), std::string::npos);
    EXPECT_EQ(pl.Positions()[0], 0.0f);  // still the zeroed set-up
}

// The pliable array of a type (null when the list has none).
const Float* PliableArray(const Pliable& pl, Uint32 type)
{
    const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(pl.p->pBuffer[0].pVtxList);
    for (Sint32 k = 0; k < d->nArray; ++k)
        if (d->pArray[k].Type == type) return static_cast<const Float*>(d->pArray[k].Pointer);
    return nullptr;
}

TEST(qnPliable, StoredNormalsDecodeBeforeTheyAreSkinned)
{
    // Stored components decode as (2v + 1) / (2^bits - 1), so the full signed range maps onto -1
    // to 1 and a stored 0 does not become exactly 0. For bytes 127 gives 255 / 255 = 1, 0 gives 1
    // / 255 = 0.0039216 and -128 gives -1; for shorts 0 gives 1 / 65535.
    struct Case {
        const char* name;
        Uint32      dataType;
        Float       expect[3];
    } cases[] = {
        {"bytes", GL_BYTE, {1.0f, 0.0039216f, -1.0f}},
        {"shorts", GL_SHORT, {1.0f, 0.0000153f, -1.0f}},
    };
    for (const Case& c : cases) {
        auto strip = qnMakeSampleSkinnedStrip();
        const Sint32 n = strip->vlist.nVertex;
        std::vector<Sint8> bytes;
        std::vector<Sint16> shorts;
        for (Sint32 i = 0; i < n; ++i) {
            bytes.insert(bytes.end(), {127, 0, -128});
            shorts.insert(shorts.end(), {32767, 0, -32768});
        }
        void* data = c.dataType == GL_BYTE ? static_cast<void*>(bytes.data()) : static_cast<void*>(shorts.data());
        strip->arrays.push_back({QNF_VTXARRAY_NORMAL, 3, c.dataType, 0, data});
        strip->vlist.nArray = Sint32(strip->arrays.size());
        // The push may have moved the array table, so the list's count and pointer are taken
        // afresh, and Type has to name the new array as well. The component vectors are declared
        // before the pliable object and so outlive it.
        strip->vlist.pArray = strip->arrays.data();
        strip->vlist.Type |= QNF_VTXARRAY_NORMAL;
        Pliable pl(&strip->obj);
        QNS_MATRIX pal[2] = {qngUnitMatrix, qngUnitMatrix};
        qnCalcPliableObject(pl.p, pal, 0);
        const Float* nrm = PliableArray(pl, QNF_VTXARRAY_NORMAL);
        ASSERT_NE(nrm, nullptr) << c.name;
        for (Sint32 i = 0; i < n; ++i)
            for (int e = 0; e < 3; ++e) EXPECT_NEAR(nrm[3 * i + e], c.expect[e], 2e-6f) << c.name << " " << i;
    }
}

TEST(qnPliable, AFrameListTakesItsFrameFromTheNormalMatrices)
{
    struct Case {
        const char* name;
        Uint32      flags;
        Float       tangentX;
    } cases[] = {
        {"frame", QNF_VTXLIST_CONSTANT_FRAME, 1.0f},
        {"frame with the tangent negated", QNF_VTXLIST_CONSTANT_FRAME | QNF_VTXLIST_NEGATE_TANGENT, -1.0f},
    };
    for (const Case& c : cases) {
        auto strip = qnMakeSampleSkinnedStrip();
        strip->vlist.Type |= c.flags;
        Pliable pl(&strip->obj);
        QNS_MATRIX pal[2] = {qngUnitMatrix, qngUnitMatrix};
        qnCalcPliableObject(pl.p, pal, 0);
        const Float* nrm = PliableArray(pl, QNF_VTXARRAY_NORMAL);
        const Float* tan = PliableArray(pl, QNF_VTXARRAY_TANGENT);
        const Float* bin = PliableArray(pl, QNF_VTXARRAY_BINORMAL);
        ASSERT_TRUE(nrm && tan && bin) << c.name;
        // With identity matrices the frame is the axes themselves: normal z, tangent x, binormal
        // y. The negating flag turns the tangent alone; the binormal keeps its sign.
        const Float want[3][3] = {{0, 0, 1}, {c.tangentX, 0, 0}, {0, 1, 0}};
        const Float* got[3] = {nrm, tan, bin};
        for (Sint32 i = 0; i < strip->vlist.nVertex; ++i)
            for (int a = 0; a < 3; ++a)
                for (int e = 0; e < 3; ++e) EXPECT_NEAR(got[a][3 * i + e], want[a][e], 1e-6f) << c.name << " " << i;
    }
}

TEST(qnMorph, WeightsBlendAbsoluteAndRelativeTargets)
{
    auto quad = qnMakeSampleMorphQuad();
    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
    // The same flags go to the size call, the set-up and the evaluation, since all three take them
    // into account. Dividing by 8 rounds down, and the extra word makes up for it.
    std::vector<Uint64> block(qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag) / 8 + 1);
    auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
    qnInitMorphObject(m, &quad->obj, &quad->targets, flag);
    EXPECT_TRUE(m->fType & QNF_OBJECTTYPE_MORPH);
    const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
    ASSERT_NE(d, quad->obj.pVtxListPtrList[0].pVtxList);
    const Float* pos = static_cast<const Float*>(d->pArray[0].Pointer);
    // The colour array is not morphed: shared with the object.
    EXPECT_EQ(d->pArray[1].Pointer, quad->arrays[1].Pointer);
    struct Case { Float w; bool relative; Float x1; };
    // An absolute target adds w times its difference from the object: x becomes 0.5 + w * (1 -
    // 0.5), so weight 2 overshoots to 1.5. A relative target adds w times its own value: 0.5 + 1 *
    // 1 = 1.5.
    const Case cases[] = {{0, false, 0.5f}, {1, false, 1.0f}, {0.5f, false, 0.75f}, {2, false, 1.5f},
                          {1, true, 1.5f}};
    for (const Case& c : cases) {
        // The target's floats stay the same; the flag alone changes how they are read. The cases
        // need no reset between them, because each evaluation starts again from the object's
        // positions.
        quad->targetArray.Type = QNF_VTXARRAY_POSITION | (c.relative ? QNF_VTXARRAY_RELATIVE : 0u);
        qnCalcMorphObject(m, &quad->obj, &quad->targets, &c.w, flag);
        EXPECT_FLOAT_EQ(pos[3], c.x1) << c.w << " relative " << c.relative;  // vertex 1's x
        // The target's y equals the object's -0.5, so an absolute target leaves y alone, while a
        // relative one adds it: -0.5 - 0.5 = -1 at weight 1.
        EXPECT_FLOAT_EQ(pos[4], c.relative ? -0.5f - 0.5f * c.w : -0.5f);
    }
}

// Weights from a morph motion or the game that are no number count as 0;
// huge ones give clamped bytes, saturated steps and finite floats instead of
// undefined conversions.
TEST(qnMorph, WeightsThatAreNoNumberCountAsZeroAndHugeOnesSaturate)
{
    auto quad = qnMakeSampleMorphQuad();
    // Texture coordinates in shorts beside the colours: (10, 20) a vertex,
    // the target (30, 40); the colour target 0 against the object's 255.
    std::vector<Sint16> uv = {10, 20, 10, 20, 10, 20, 10, 20}, uvTarget = {30, 40, 30, 40, 30, 40, 30, 40};
    std::vector<Uint32> black(4, 0);
    quad->arrays.push_back({QNF_VTXARRAY_TEXCOORD0, 2, GL_SHORT, 0, uv.data()});
    quad->vlist.nArray = Sint32(quad->arrays.size());
    quad->vlist.pArray = quad->arrays.data();
    quad->vlist.Type |= QNF_VTXARRAY_TEXCOORD0;
    QNS_VTXARRAY_GL arrays[3] = {quad->targetArray,
                                 {QNF_VTXARRAY_COLOR, 4, GL_UNSIGNED_BYTE, 0, black.data()},
                                 {QNF_VTXARRAY_TEXCOORD0, 2, GL_SHORT, 0, uvTarget.data()}};
    quad->targetList.Type |= QNF_VTXARRAY_COLOR | QNF_VTXARRAY_TEXCOORD0;
    quad->targetList.nArray = 3;
    quad->targetList.pArray = arrays;
    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
    std::vector<Uint64> block(qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag) / 8 + 1);
    auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
    ASSERT_GT(qnInitMorphObject(m, &quad->obj, &quad->targets, flag), 0u);
    const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
    const Float* pos = static_cast<const Float*>(d->pArray[0].Pointer);
    const Uint8* colour = static_cast<const Uint8*>(d->pArray[1].Pointer);
    const Sint16* tex = static_cast<const Sint16*>(d->pArray[2].Pointer);
    ASSERT_NE(static_cast<const void*>(tex), static_cast<const void*>(uv.data()));
    const Float inf = INFINITY;
    // The asZero rows must give the object's own values. In the others the colour step is w * (0 -
    // 255), so a huge positive weight clamps the byte to 0 and a huge negative one to 255. Weight
    // 3e38 is close to the float limit: the position step of 1.5e38 still fits, while 255 times
    // the weight would not.
    const struct {
        Float w;
        bool asZero;
        Uint8 colour;
    } cases[] = {
        {std::nanf(""), true, 255}, {inf, true, 255}, {-inf, true, 255}, {-0.0f, true, 255}, {1e-45f, true, 255},
        {1.01e22f, false, 0},       {-1.01e22f, false, 255}, {3e38f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        qnCalcMorphObject(m, &quad->obj, &quad->targets, &c.w, flag);
        for (int k = 0; k < 12; ++k) ASSERT_TRUE(std::isfinite(pos[k])) << k;
        EXPECT_EQ(colour[0], c.colour);
        EXPECT_EQ(colour[15], c.colour);
        if (c.asZero) {
            EXPECT_EQ(pos[3], 0.5f);   // vertex 1's x, the object's
            EXPECT_EQ(tex[0], 10);
            EXPECT_EQ(tex[7], 20);
        }
    }
}

// Components of colours and texture coordinates by their data type: floats
// add, signed ones add the truncated step and wrap, unsigned bytes clamp,
// relative targets on unsigned components are refused.
TEST(qnMorph, ComponentsAddByTheirDataType)
{
    struct Case {
        const char* name;
        Uint32 type;
        bool relative;
        Float w;
        // Object value, target value and expected result are doubles, which hold the values of
        // each tested type exactly, so one table and an exact comparison serve them all.
        double o, t, expect;
    };
    // Absolute steps are w * (t - o), relative ones w * t. So 200 + 2 * 55 = 310 clamps to 255;
    // 0.9 * (9 - 10) = -0.9 truncates to 0 and leaves 10; 10 + 200 = 210 wraps to 210 - 256 = -46
    // in a signed byte; 10 - 20 = -10 wraps to 65526. Refused rows expect the object's value.
    const Case cases[] = {
        {"ubyte clamps high", GL_UNSIGNED_BYTE, false, 2.0f, 200, 255, 255},
        {"ubyte to the target", GL_UNSIGNED_BYTE, false, 1.0f, 200, 0, 0},
        {"ubyte halfway", GL_UNSIGNED_BYTE, false, 0.5f, 200, 100, 150},
        {"ubyte relative refused", GL_UNSIGNED_BYTE, true, 1.0f, 200, 10, 200},
        {"byte step truncated", GL_BYTE, false, 0.9f, 10, 9, 10},
        {"byte negative step", GL_BYTE, false, 1.5f, 10, 0, -5},
        {"byte relative wraps", GL_BYTE, true, 2.0f, 10, 100, -46},
        {"short absolute", GL_SHORT, false, 1.5f, 100, 50, 25},
        {"ushort wraps", GL_UNSIGNED_SHORT, false, 2.0f, 10, 0, 65526},
        {"ushort relative refused", GL_UNSIGNED_SHORT, true, 1.0f, 10, 5, 10},
        {"float relative", GL_FLOAT, true, 2.0f, 1, 0.5, 2},
        {"float absolute", GL_FLOAT, false, 0.25f, 1, 3, 1.5},
    };
    auto put = [](std::vector<Uint8>& b, Uint32 type, double v) {
        for (size_t i = 0; i < 4; ++i) switch (type) {
            case GL_UNSIGNED_BYTE: b[i] = Uint8(v); break;
            case GL_BYTE: reinterpret_cast<Sint8*>(b.data())[i] = Sint8(v); break;
            case GL_SHORT: reinterpret_cast<Sint16*>(b.data())[i] = Sint16(v); break;
            case GL_UNSIGNED_SHORT: reinterpret_cast<Uint16*>(b.data())[i] = Uint16(v); break;
            default: reinterpret_cast<Float*>(b.data())[i] = Float(v); break;
            }
    };
    auto get = [](const void* p, Uint32 type, size_t i) -> double {
        switch (type) {
        case GL_UNSIGNED_BYTE: return static_cast<const Uint8*>(p)[i];
        case GL_BYTE: return static_cast<const Sint8*>(p)[i];
        case GL_SHORT: return static_cast<const Sint16*>(p)[i];
        case GL_UNSIGNED_SHORT: return static_cast<const Uint16*>(p)[i];
        default: return static_cast<const Float*>(p)[i];
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto quad = qnMakeSampleMorphQuad();
        // One component a vertex in the texture coordinates 0.
        std::vector<Uint8> uv(16), uvTarget(16);
        put(uv, c.type, c.o);
        put(uvTarget, c.type, c.t);
        quad->arrays.push_back({QNF_VTXARRAY_TEXCOORD0, 1, c.type, 0, uv.data()});
        quad->vlist.nArray = Sint32(quad->arrays.size());
        quad->vlist.pArray = quad->arrays.data();
        quad->vlist.Type |= QNF_VTXARRAY_TEXCOORD0;
        QNS_VTXARRAY_GL target = {QNF_VTXARRAY_TEXCOORD0 | (c.relative ? QNF_VTXARRAY_RELATIVE : 0u), 1, c.type, 0,
                                  uvTarget.data()};
        // The target's single array sits at index 0 while the object's texture coordinates are at
        // index 2, so the two have to be matched by Type and not by position.
        quad->targetList.Type = QNF_VTXARRAY_TEXCOORD0;
        quad->targetList.nArray = 1;
        quad->targetList.pArray = &target;
        const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
        std::vector<Uint64> block(qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag) / 8 + 1);
        auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
        ASSERT_GT(qnInitMorphObject(m, &quad->obj, &quad->targets, flag), 0u);
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
        const void* tex = d->pArray[2].Pointer;
        ASSERT_NE(tex, static_cast<const void*>(uv.data()));
        // Twice: the second evaluation starts again from the object's values.
        for (int pass = 0; pass < 2; ++pass) {
            // Going on from the first result would show in the second pass: the halfway row would
            // then give 150 + 0.5 * (100 - 150) = 125.
            qnCalcMorphObject(m, &quad->obj, &quad->targets, &c.w, flag);
            EXPECT_EQ(get(tex, c.type, 0), c.expect);
            EXPECT_EQ(get(tex, c.type, 3), c.expect);
        }
        EXPECT_EQ(get(uv.data(), c.type, 3), c.o);   // the object's own stay
    }
}

// Targets add up in order; the morphed normals are renormalised only when asked.
TEST(qnMorph, TwoTargetsAddBothDifferencesAndNormalsAreRenormalisedWhenAsked)
{
    auto quad = qnMakeSampleMorphQuad();
    // The object's normals become (0, 0, 1) and the target's (0, 3, 4), of length 5, so the effect
    // of renormalising shows in the numbers.
    std::vector<Float> normals(12), targetNormals(12);
    for (int v = 0; v < 4; ++v) {
        normals[3 * v + 2] = 1;
        targetNormals[3 * v + 1] = 3, targetNormals[3 * v + 2] = 4;
    }
    quad->arrays.push_back({QNF_VTXARRAY_NORMAL, 3, GL_FLOAT, 0, normals.data()});
    quad->vlist.nArray = Sint32(quad->arrays.size());
    quad->vlist.pArray = quad->arrays.data();
    quad->vlist.Type |= QNF_VTXARRAY_NORMAL;
    // Target 0 moves vertex 1's x from 0.5 to 1 and carries the normals;
    // target 1 moves its y from -0.5 to 0.
    QNS_VTXARRAY_GL first[2] = {quad->targetArray, {QNF_VTXARRAY_NORMAL, 3, GL_FLOAT, 0, targetNormals.data()}};
    quad->targetList.Type |= QNF_VTXARRAY_NORMAL;
    quad->targetList.nArray = 2;
    quad->targetList.pArray = first;
    std::vector<Float> secondPositions = {-0.5f, -0.5f, 0, 0.5f, 0, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
    QNS_VTXARRAY_GL secondArray = {QNF_VTXARRAY_POSITION, 3, GL_FLOAT, 0, secondPositions.data()};
    // Copied from the first target's list to take over the fields not set below, then narrowed to
    // positions, so target 1 adds nothing to the normals.
    QNS_VTXLIST_GL_DESC secondList = quad->targetList;
    secondList.Type = QNF_VTXARRAY_POSITION;
    secondList.nArray = 1;
    secondList.pArray = &secondArray;
    QNS_VTXLISTPTR secondPtr = {QNF_TARGETTYPE_MORPH | QNF_VTXTYPE_GL, &secondList};
    QNS_MORPHTARGETPTR both[2] = {quad->target, {1, &secondPtr}};
    const QNS_MORPHTARGETLIST targets = {2, both};

    struct Case {
        QNF_CALCMORPH flag;
        Float w0, w1;
        Float x1, y1, ny, nz;
    };
    // Target 0 gives x = 0.5 + w0 * 0.5 and target 1 gives y = -0.5 + w1 * 0.5. At w0 = 1 the
    // normal is (0, 3, 4), or (0, 0.6, 0.8) once renormalised. At w0 = 0.5 it is (0, 1.5, 2.5), of
    // length 2.9155, which renormalises to 0.5145 and 0.8575.
    const Case cases[] = {
        {QNF_CALCMORPH_ALL_CHANNELS, 1, 1, 1.0f, 0.0f, 3, 4},
        {QNF_CALCMORPH_ALL_CHANNELS, 1, 0.5f, 1.0f, -0.25f, 3, 4},
        {QNF_CALCMORPH_ALL_CHANNELS, 0, 1, 0.5f, 0.0f, 0, 1},
        {QNF_CALCMORPH_ALL_CHANNELS | QNF_CALCMORPH_NORMALIZE_NORMAL, 1, 1, 1.0f, 0.0f, 0.6f, 0.8f},
        {QNF_CALCMORPH_ALL_CHANNELS | QNF_CALCMORPH_NORMALIZE_NORMAL, 0.5f, 0, 0.75f, -0.5f, 0.51450f, 0.85749f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flag << std::dec << " " << c.w0 << " " << c.w1);
        std::vector<Uint64> block(qnCalcMorphObjectBufferSize(&quad->obj, &targets, c.flag) / 8 + 1);
        auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
        ASSERT_GT(qnInitMorphObject(m, &quad->obj, &targets, c.flag), 0u);
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
        const Float w[2] = {c.w0, c.w1};
        qnCalcMorphObject(m, &quad->obj, &targets, w, c.flag);
        const Float* pos = static_cast<const Float*>(d->pArray[0].Pointer);
        const Float* n = static_cast<const Float*>(d->pArray[2].Pointer);
        ASSERT_NE(static_cast<const void*>(n), static_cast<const void*>(normals.data()));
        EXPECT_FLOAT_EQ(pos[3], c.x1);
        EXPECT_FLOAT_EQ(pos[4], c.y1);
        EXPECT_NEAR(n[3 * 1 + 1], c.ny, 1e-4f);
        EXPECT_NEAR(n[3 * 1 + 2], c.nz, 1e-4f);
        EXPECT_NEAR(n[3 * 3 + 1], c.ny, 1e-4f);
    }
}

// A normal that the blend cancels (halfway to its opposite) has no direction:
// renormalising leaves it 0 rather than NaN.
TEST(qnMorph, ACancelledNormalStaysZeroWhenRenormalised)
{
    auto quad = qnMakeSampleMorphQuad();
    std::vector<Float> normals(12), flipped(12);
    for (int v = 0; v < 4; ++v) normals[3 * v + 2] = 1, flipped[3 * v + 2] = -1;
    quad->arrays.push_back({QNF_VTXARRAY_NORMAL, 3, GL_FLOAT, 0, normals.data()});
    quad->vlist.nArray = Sint32(quad->arrays.size());
    quad->vlist.pArray = quad->arrays.data();
    quad->vlist.Type |= QNF_VTXARRAY_NORMAL;
    QNS_VTXARRAY_GL first[2] = {quad->targetArray, {QNF_VTXARRAY_NORMAL, 3, GL_FLOAT, 0, flipped.data()}};
    quad->targetList.Type |= QNF_VTXARRAY_NORMAL;
    quad->targetList.nArray = 2;
    quad->targetList.pArray = first;
    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS | QNF_CALCMORPH_NORMALIZE_NORMAL;
    std::vector<Uint64> block(qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag) / 8 + 1);
    auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
    ASSERT_GT(qnInitMorphObject(m, &quad->obj, &quad->targets, flag), 0u);
    const Float w = 0.5f;
    // Halfway from z 1 to z -1 is 1 + 0.5 * (-1 - 1) = 0, so the blended normal has length 0, by
    // which it must not be divided.
    qnCalcMorphObject(m, &quad->obj, &quad->targets, &w, flag);
    const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
    const Float* n = static_cast<const Float*>(d->pArray[2].Pointer);
    // The exact comparison with 0 fails for NaN as well, since NaN equals nothing.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(n[k], 0.0f) << k;
}

// An object in the common vertex format or already bound into GL buffers is
// refused: the set-up builds nothing and reports 0 bytes, the evaluation
// leaves a morph object made before as it was.
TEST(qnMorph, ObjectsTheSetUpRefuses)
{
    const struct {
        Uint32 flag;
        const char* message;
    } cases[] = {
        {QNF_OBJECTTYPE_COMMON_VERTEX, "Common vertex format is not yet supported.\n"},
        {QNF_OBJECTTYPE_BUFFER_OBJECT, "Do not bind-buffer the object to morph.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto quad = qnMakeSampleMorphQuad();
        const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
        std::vector<Uint64> block(qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag) / 8 + 1);
        auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
        // This morph object has to be made before the flag goes on, because the set-up refuses the
        // object afterwards. The buffer size is taken early for the same reason: the refused size
        // is 0.
        ASSERT_GT(qnInitMorphObject(m, &quad->obj, &quad->targets, flag), 0u);
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
        const Float* pos = static_cast<const Float*>(d->pArray[0].Pointer);
        const Float before = pos[3];   // vertex 1's x, the object's

        quad->obj.fType |= c.flag;
        // The fill pattern shows whether the refused set-up writes anything at all, which a zeroed
        // buffer could hide.
        std::vector<Uint64> other(block.size(), 0x5A5A5A5A5A5A5A5Aull);
        testing::internal::CaptureStdout();
        const Uint32 size = qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag);
        const Uint32 built = qnInitMorphObject(reinterpret_cast<QNS_MORPHOBJ*>(other.data()), &quad->obj,
                                               &quad->targets, flag);
        const Float w = 1.0f;
        // Weight 1 would take vertex 1's x from 0.5 to 1, so an unchanged value shows that the
        // evaluation did nothing.
        qnCalcMorphObject(m, &quad->obj, &quad->targets, &w, flag);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(built, 0u);
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](Uint64 v) { return v == 0x5A5A5A5A5A5A5A5Aull; }));
        EXPECT_EQ(pos[3], before) << "the target did not move the morph object";
        // One message from each of the three calls: size, set-up and evaluation.
        EXPECT_EQ(out, std::string(c.message) + c.message + c.message);
    }
}

TEST(qnMorph, MotionWeightsAndItsFrameRange)
{
    QNS_MORPHTARGETPTR tp[2] = {};
    QNS_MORPHTARGETLIST list{2, tp};
    const QNS_MOTION_KEY_MORPH_WEIGHT keys[2] = {{0, 0}, {10, 1}};
    QNS_SUBMOTION sub{QNF_SUBMOTION_MORPH_WEIGHT, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 1, 0, 10, 0, 10, 2, 8,
                      keys};
    QNS_MOTION mot{QNF_MOTIONTYPE_MORPH | QNF_MOTIONTYPE_ONCE, 0, 10, 1, &sub, 30, 0, 0};
    Float w[2] = {7, 7};
    // Frame 2.5 is a quarter of the way between the keys at 0 and 10. The submotion drives target
    // 1; target 0 has none, and its old 7 is set to 0 rather than kept.
    qnCalcMorphMotion(w, &list, &mot, 2.5f);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    qnCalcMorphMotion(w, &list, &mot, 20.0f);  // past a once-played motion
    // Past its end a once-played motion gives weight 0, not the last key's 1.
    EXPECT_EQ(w[1], 0.0f);
    w[1] = 7;
    mot.fType = QNF_MOTIONTYPE_NODE;
    // A motion that is not a morph motion writes no weights, so the 7 survives.
    qnCalcMorphMotion(w, &list, &mot, 2.5f);
    EXPECT_EQ(w[1], 7.0f);
}

TEST(qnMorph, DecodingShortsAndBytes)
{
    const Sint8 b[3] = {127, 0, -128};
    const Sint16 s[3] = {32767, 0, -32768};
    // Four shorts a position: the first three are divided by the fourth, so 10, 20 and 30 over 10
    // become 1, 2 and 3.
    const Sint16 p[4] = {10, 20, 30, 10};
    QNS_VECTOR v;
    qnConvertNormal3bTo3f(&v, b, 1);
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0039f, 1e-4f);
    EXPECT_NEAR(v.z, -1.0f, 1e-6f);
    qnConvertNormal3sTo3f(&v, s, 1);
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0000153f, 1e-6f);
    EXPECT_NEAR(v.z, -1.0f, 1e-6f);
    qnConvertPosition4sTo3f(&v, p, 1);
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, 3);
}

TEST(qnMorph, TargetListRoundTripsThroughAFile)
{
    auto quad = qnMakeSampleMorphQuad();
    qnImageWriter w;
    const Uint32 off = w.WriteMorphTargetList(quad->targets);
    auto image = w.AlignedCopy();
    // The loader is called twice: without a buffer it returns the bytes needed, then with one of
    // that size it builds the list. A return of 0 means failure, hence the check before
    // allocating.
    const Uint32 need = qnLoadMorphTargetListImage(nullptr, 0, image.data(), Uint32(w.Bytes().size()), off, nullptr);
    ASSERT_GT(need, 0u);
    std::vector<Uint64> block(need / 8 + 1);
    QNS_MORPHTARGETLIST* list = nullptr;
    ASSERT_EQ(qnLoadMorphTargetListImage(block.data(), need, image.data(), Uint32(w.Bytes().size()), off, &list), need);
    ASSERT_EQ(list->nMorphTarget, 1);
    const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(list->pMorphTargetPtrList[0].pMorphTarget[0].pVtxList);
    EXPECT_EQ(static_cast<const Float*>(d->pArray[0].Pointer)[3], 1.0f);
    // A target table pointing past the image fails the load.
    reinterpret_cast<QNS_MORPHTARGETPTR_FILE*>(reinterpret_cast<Uint8*>(image.data()) +
                                               reinterpret_cast<QNS_MORPHTARGETLIST_FILE*>(
                                                   reinterpret_cast<Uint8*>(image.data()) + off)
                                                   ->pMorphTargetPtrList)
        ->nVtxList = 1 << 20;
    // The sizing call already checks the tables against the image size: 1 << 20 lists cannot fit,
    // so it reports 0 before a buffer is ever needed.
    EXPECT_EQ(qnLoadMorphTargetListImage(nullptr, 0, image.data(), Uint32(w.Bytes().size()), off, nullptr), 0u);
}

TEST(qnMaterialMotion, CopiesOnlyWhatItAnimatesAndRestoresEachFrame)
{
    auto cube = qnMakeSampleCube();
    // A second, fixed-function material that the motion leaves alone.
    QNS_MATERIALPTR mats[2] = {cube->mptr, cube->mptr};
    cube->obj.nMaterial = 2;
    cube->obj.pMatPtrList = mats;
    cube->colour.Specular = {0.5f, 0.5f, 0.5f, 1};
    auto mm = qnMakeSampleMaterialMotion();
    const QNS_MOTION_KEY_TRANSLATION_X level[1] = {{0, 2.0f}};
    mm->subs.push_back({QNF_MATMOT_SPECULAR_LEVEL, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, 0, 0, 10, 0, 10, 1, 8,
                        level});
    // The push may have moved the submotions, so the pointer is set again along with the count:
    // the sample's two and the specular level make three.
    mm->mot.nSubmotion = 3;
    mm->mot.pSubmotion = mm->subs.data();
    // Room for the object and both material entries, but for just one material and its colour,
    // because entry 0 alone is animated. The sum is rounded up to a multiple of 8, as 20 would
    // become 24.
    const Uint32 size = qnCalcMaterialMotionObjectBufferSize(&cube->obj, &mm->mot);
    EXPECT_EQ(size, (sizeof(QNS_OBJECT) + 2 * sizeof(QNS_MATERIALPTR) + sizeof(QNS_MATERIAL_DESC) +
                     sizeof(QNS_MATERIAL_COLOR) + 7) & ~size_t(7));
    std::vector<Uint64> block(size / 8 + 1);
    auto* mo = reinterpret_cast<QNS_OBJECT*>(block.data());
    qnInitMaterialMotionObject(mo, &cube->obj, &mm->mot);
    // The entry that is not animated still points at the source's material, so that record has to
    // outlive the motion object.
    EXPECT_EQ(mo->pMatPtrList[1].pMaterial, mats[1].pMaterial);
    auto* copy = static_cast<QNS_MATERIAL_DESC*>(mo->pMatPtrList[0].pMaterial);
    ASSERT_NE(copy, mats[0].pMaterial);
    for (int frame = 0; frame < 2; ++frame) {  // the level multiplies the restored specular, never twice
        qnCalcMaterialMotion(mo, &cube->obj, &mm->mot, 5.0f);
        EXPECT_FLOAT_EQ(copy->pColor->Diffuse.a, 0.5f);
        EXPECT_FLOAT_EQ(copy->pColor->Shininess, 128.0f);  // gloss 0.5
        // The source's specular 0.5 times level 2 gives 1. Without the restore the second frame
        // would start from 1 and give 2.
        EXPECT_FLOAT_EQ(copy->pColor->Specular.r, 1.0f);
    }
    EXPECT_FLOAT_EQ(cube->colour.Diffuse.a, 1.0f);
}

TEST(qnDebugDraw, InverseTransposeOfScaleAndSingular)
{
    QNS_MATRIX s, d = qngUnitMatrix;
    qnMakeScaleMatrix(&s, 2, 2, 2);
    // A translation in the source must not reach the result, where this element keeps the 0 of the
    // identity that d started as.
    s.m[12] = 9;
    qnInvertTransposeMatrix33(&d, &s);
    QNS_MATRIX want;
    qnMakeScaleMatrix(&want, 0.5f, 0.5f, 0.5f);
    EXPECT_MATRIX_NEAR(d, want, 1e-6f);
    QNS_MATRIX r;
    qnMakeRotateAxisMatrix(&r, 1, 2, 3, 0x1234);
    qnInvertTransposeMatrix33(&d, &r);
    EXPECT_MATRIX_NEAR(d, r, 1e-5f);  // a rotation is its own inverse transpose
    QNS_MATRIX z{};
    z.m[15] = 1;
    // The zero 3x3 part has no inverse, and the expected answer is nine zeros rather than
    // infinities. Resetting d to the identity puts ones on the diagonal that the call has to
    // overwrite, and a 1 in m[15] that it has to leave.
    d = qngUnitMatrix;
    qnInvertTransposeMatrix33(&d, &z);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d.m[4 * c + k], 0.0f);
    EXPECT_EQ(d.m[15], 1.0f);
}

TEST(qnDebugDraw, ClipResultColourSlots)
{
    // 17 is bits 16 and 1 together, 34 is bits 32 and 2. Bit 2 gives slot 3 with or without 32,
    // whereas 32 alone gives slot 4, and 16 moves bit 1 from slot 1 to 2.
    const std::pair<Uint32, Sint32> cases[] = {{0, 0}, {1, 1}, {17, 2}, {2, 3}, {34, 3}, {32, 4}, {4, 5}, {8, 6}};
    for (auto [clip, slot] : cases) EXPECT_EQ(qnEstCircumColNum(clip), slot) << clip;
    qnInitCircumsphere();
    for (const QNS_VECTOR& p : qngCircumPoint) EXPECT_NEAR(qnLengthVector(&p), 1.0f, 1e-4f);
}

// Each of the three circles is a closed ring of 20 segments of 18 degrees:
// a segment starts where the one before it ends, the last on the first.
TEST(qnDebugDraw, SphereCirclesCloseInTwentyEighteenDegreeSegments)
{
    qnInitCircumsphere();
    const double kSegment = 3.14159265358979 / 10;
    for (int circle = 0; circle < 3; ++circle) {
        // Each circle takes 40 points, 20 segments with two end points each, so neighbouring
        // segments share a position but not an entry.
        const QNS_VECTOR* c = qngCircumPoint + 40 * circle;
        for (int k = 0; k < 20; ++k) {
            const QNS_VECTOR& a = c[2 * k];
            const QNS_VECTOR& b = c[2 * k + 1];
            // The remainder closes the ring: for k = 19 the index 40 becomes 0, the circle's first
            // point.
            const QNS_VECTOR& next = c[(2 * k + 2) % 40];
            EXPECT_NEAR(b.x, next.x, 1e-6f) << circle << " " << k;
            EXPECT_NEAR(b.y, next.y, 1e-6f) << circle << " " << k;
            EXPECT_NEAR(b.z, next.z, 1e-6f) << circle << " " << k;
            const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
            // The dot product of two unit vectors is the cosine of the angle between them.
            // Rounding can push it just above 1, where acos gives NaN, hence the upper limit.
            EXPECT_NEAR(std::acos(std::min(1.0, dot)), kSegment, 1e-4) << circle << " " << k;
        }
    }
}

}  // namespace
