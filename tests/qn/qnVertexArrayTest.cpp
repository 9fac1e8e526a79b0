// The CPU readers of GL vertex lists on their numbers (no GL): arrays they
// cannot decode are refused, and copies of interleaved arrays stay within
// the block the arrays span.
#include "Deform/qnMorph.h"
#include "Deform/qnPliable.h"
#include "Draw/qnCopyObject.h"
#include "GL/qnGL.h"
#include "qnGuardedData.h"
#include "qnSampleModels.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

std::vector<Uint64> PliableBlock(const QNS_OBJECT* obj, QNS_PLIABLEOBJ** out)
{
    std::vector<Uint64> block(qnCalcPliableObjectBufferSize(obj, 0) / 8 + 1);
    *out = reinterpret_cast<QNS_PLIABLEOBJ*>(block.data());
    EXPECT_EQ(qnInitPliableObject(*out, obj, 0), (*out)->Size);
    return block;
}

const QNS_VTXARRAY_GL* FindArray(const QNS_VTXLIST_GL_DESC* vl, Uint32 type)
{
    for (Sint32 k = 0; k < vl->nArray; ++k)
        if (vl->pArray[k].Type == type) return &vl->pArray[k];
    return nullptr;
}

// Element i of an array, as laid out by its stride.
const Uint8* Element(const QNS_VTXARRAY_GL& a, Sint32 i)
{
    return static_cast<const Uint8*>(a.Pointer) + size_t(i) * size_t(qnVertexArrayStride(a));
}

// The morph object of a sample model with every channel, set up in a block
// of its own; d is its first vertex list (null when the set-up failed).
struct MorphOf {
    std::vector<Uint64> block;
    QNS_MORPHOBJ* m = nullptr;
    const QNS_VTXLIST_GL_DESC* d = nullptr;
    explicit MorphOf(const QnSampleModel& model)
        : block(qnCalcMorphObjectBufferSize(&model.obj, &model.targets, QNF_CALCMORPH_ALL_CHANNELS) / 8 + 1),
          m(reinterpret_cast<QNS_MORPHOBJ*>(block.data()))
    {
        if (qnInitMorphObject(m, &model.obj, &model.targets, QNF_CALCMORPH_ALL_CHANNELS) > 0)
            d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
    }
};

void ExpectSameElements(const QNS_VTXARRAY_GL& got, const QNS_VTXARRAY_GL& want, Sint32 nVertex)
{
    ASSERT_EQ(QnElementBytes(got), QnElementBytes(want));
    for (Sint32 i = 0; i < nVertex; ++i)
        EXPECT_EQ(std::memcmp(Element(got, i), Element(want, i), size_t(QnElementBytes(want))), 0)
            << "array type " << want.Type << " vertex " << i;
}

}  // namespace

TEST(qnVertexArrays, SkinningRefusesArraysItCannotRead)
{
    struct Case {
        const char* name;
        std::function<void(QnSampleModel&)> spoil;
    } cases[] = {
        {"float position of two", [](QnSampleModel& m) { m.arrays[0].Size = 2; }},
        {"short position of three",
         [](QnSampleModel& m) {
             m.arrays[0].DataType = GL_SHORT;
             m.arrays[0].Size = 3;
         }},
        {"normal of four bytes",
         [](QnSampleModel& m) {
             m.arrays[1].Type = QNF_VTXARRAY_NORMAL;
             m.arrays[1].DataType = GL_BYTE;
         }},
        {"float position elements overlapping", [](QnSampleModel& m) { m.arrays[0].Stride = 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto strip = qnMakeSampleSkinnedStrip();
        c.spoil(*strip);
        QNS_PLIABLEOBJ* p = nullptr;
        auto block = PliableBlock(&strip->obj, &p);
        QNS_MATRIX pal[2];
        qnMakeTranslateMatrix(&pal[0], 1, 2, 3);
        pal[1] = pal[0];
        testing::internal::CaptureStdout();
        qnCalcPliableObject(p, pal, 0);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("NO SUPPORT VERTEX TYPE"), std::string::npos);
        // The list is left as the set-up made it: zeros.
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(p->pBuffer[0].pVtxList);
        const auto* pos = static_cast<const Float*>(FindArray(d, QNF_VTXARRAY_POSITION)->Pointer);
        for (Sint32 i = 0; i < 3 * d->nVertex; ++i) ASSERT_EQ(pos[i], 0.0f) << "component " << i;
    }
}

TEST(qnVertexArrays, MorphRefusesArraysItCannotRead)
{
    struct Case {
        const char* name;
        std::function<void(QnSampleModel&)> spoil;
        bool reset;   // the object's positions still reset the morph's
    } cases[] = {
        {"float position of two", [](QnSampleModel& m) { m.arrays[0].Size = 2; }, false},
        {"short position of three",
         [](QnSampleModel& m) {
             m.arrays[0].DataType = GL_SHORT;
             m.arrays[0].Size = 3;
         },
         false},
        {"target position of two floats", [](QnSampleModel& m) { m.targetArray.Size = 2; }, true},
    };
    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto quad = qnMakeSampleMorphQuad();
        c.spoil(*quad);
        const Uint32 size = qnCalcMorphObjectBufferSize(&quad->obj, &quad->targets, flag);
        ASSERT_GT(size, 0u);
        std::vector<Uint64> block(size / 8 + 1, 0);
        auto* m = reinterpret_cast<QNS_MORPHOBJ*>(block.data());
        ASSERT_EQ(qnInitMorphObject(m, &quad->obj, &quad->targets, flag), size);
        const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(m->pVtxListPtrList[0].pVtxList);
        auto* pos = static_cast<Float*>(FindArray(d, QNF_VTXARRAY_POSITION)->Pointer);
        for (Sint32 i = 0; i < 12; ++i) pos[i] = 7.0f;
        const Float weight = 1.0f;
        testing::internal::CaptureStdout();
        qnCalcMorphObject(m, &quad->obj, &quad->targets, &weight, flag);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("No supported type QNS_VTXARRAY_GL"), std::string::npos);
        // Vertex 1 is (0.5, -0.5, 0); the target (half width 1) is not added.
        EXPECT_EQ(pos[3], c.reset ? 0.5f : 7.0f);
        EXPECT_EQ(pos[4], c.reset ? -0.5f : 7.0f);
    }
}

// Interleaved arrays against the guard: every copy reads an array only up to
// its last element, not a whole stride past it.
TEST(qnVertexArrays, InterleavedArraysAreCopiedWithinTheirBlock)
{
    auto strip = qnMakeSampleSkinnedStrip();
    const auto packed = qnMakeSampleSkinnedStrip();
    auto guard = QnInterleaveGuarded(*strip);
    const Sint32 n = strip->vlist.nVertex;

    // The plain copy: the size query and the copy agree, every element kept.
    const Uint32 size = qnCalcObjectSize(&strip->obj);
    std::vector<Uint64> block(size / 8 + 1);
    auto* copy = reinterpret_cast<QNS_OBJECT*>(block.data());
    ASSERT_EQ(qnCopyObject(copy, &strip->obj, 0), size);
    const auto* cv = static_cast<const QNS_VTXLIST_GL_DESC*>(copy->pVtxListPtrList[0].pVtxList);
    ASSERT_EQ(cv->nArray, strip->vlist.nArray);
    for (Sint32 k = 0; k < cv->nArray; ++k) ExpectSameElements(cv->pArray[k], strip->arrays[size_t(k)], n);

    // The pliable object copies the colours once.
    QNS_PLIABLEOBJ* p = nullptr;
    auto pblock = PliableBlock(&strip->obj, &p);
    const auto* pv = static_cast<const QNS_VTXLIST_GL_DESC*>(p->pBuffer[0].pVtxList);
    ASSERT_NE(FindArray(pv, QNF_VTXARRAY_COLOR), nullptr);
    ExpectSameElements(*FindArray(pv, QNF_VTXARRAY_COLOR), packed->arrays[1], n);
}

TEST(qnVertexArrays, InterleavedMorphArraysResetWithinTheirBlock)
{
    auto quad = qnMakeSampleMorphQuad();
    const auto packed = qnMakeSampleMorphQuad();
    // A colour target as well, so the colour array is the morph's own.
    const std::vector<Uint32> colours(4, 0xFF0000FFu);
    QNS_VTXARRAY_GL arrays[2] = {quad->targetArray,
                                 {QNF_VTXARRAY_COLOR, 4, GL_UNSIGNED_BYTE, 0, const_cast<Uint32*>(colours.data())}};
    quad->targetList.Type |= QNF_VTXARRAY_COLOR;
    quad->targetList.nArray = 2;
    quad->targetList.pArray = arrays;
    auto guard = QnInterleaveGuarded(*quad);

    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
    MorphOf morph(*quad);
    ASSERT_TRUE(morph.d);
    const QNS_VTXARRAY_GL* colour = FindArray(morph.d, QNF_VTXARRAY_COLOR);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(colour->Pointer, quad->arrays[1].Pointer);
    const Float weight = 0.0f;
    qnCalcMorphObject(morph.m, &quad->obj, &quad->targets, &weight, flag);
    ExpectSameElements(*colour, packed->arrays[1], 4);
}

// Morphs over interleaved arrays: the reset reads the object's positions by
// their stride, and every target array, of the object's kinds and its own
// strides, reaches every vertex (not only the first record's bytes).
TEST(qnVertexArrays, InterleavedMorphTargetsReachEveryVertex)
{
    auto quad = qnMakeSampleMorphQuad();
    const auto packed = qnMakeSampleMorphQuad();
    const Sint32 n = 4;
    // Target positions and colours in records of their own, padded.
    std::vector<Uint8> positions(size_t(n) * 16, 0xEE), colours(size_t(n) * 8, 0xEE);
    for (Sint32 i = 0; i < n; ++i) {
        std::memcpy(&positions[size_t(i) * 16], &packed->targetPositions[size_t(i) * 3], 12);
        std::memset(&colours[size_t(i) * 8], 100, 4);
    }
    QNS_VTXARRAY_GL arrays[2] = {{QNF_VTXARRAY_POSITION, 3, GL_FLOAT, 16, positions.data()},
                                 {QNF_VTXARRAY_COLOR, 4, GL_UNSIGNED_BYTE, 8, colours.data()}};
    quad->targetList.Type |= QNF_VTXARRAY_COLOR;
    quad->targetList.nArray = 2;
    quad->targetList.pArray = arrays;
    auto guard = QnInterleaveGuarded(*quad);   // the object's arrays at stride 16

    const QNF_CALCMORPH flag = QNF_CALCMORPH_ALL_CHANNELS;
    MorphOf morph(*quad);
    ASSERT_TRUE(morph.d);
    QNS_MORPHOBJ* m = morph.m;
    const QNS_VTXARRAY_GL* pos = FindArray(morph.d, QNF_VTXARRAY_POSITION);
    const QNS_VTXARRAY_GL* colour = FindArray(morph.d, QNF_VTXARRAY_COLOR);
    ASSERT_NE(pos, nullptr);
    ASSERT_NE(colour, nullptr);
    const Float none = 0.0f, full = 1.0f;
    qnCalcMorphObject(m, &quad->obj, &quad->targets, &none, flag);
    ExpectSameElements(*pos, packed->arrays[0], n);
    qnCalcMorphObject(m, &quad->obj, &quad->targets, &full, flag);
    for (Sint32 i = 0; i < n; ++i) {
        const Float* p = reinterpret_cast<const Float*>(Element(*pos, i));
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], packed->targetPositions[size_t(i * 3 + c)]) << i << ' ' << c;
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Element(*colour, i)[c], 100) << i << ' ' << c;
    }
}
