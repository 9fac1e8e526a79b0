// CPU skinning of interleaved vertex lists: each element is read where its
// array's stride puts it, so an interleaved list skins as its packed form.
#include "Deform/qnPliable.h"
#include "qnGuardedData.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

namespace {

// The result points into the block's storage, so the caller must keep the vector alive and
// unresized while reading it; null comes back with a recorded failure.
const Float* SkinnedPositions(const QNS_OBJECT* obj, const QNS_MATRIX* pal, std::vector<Uint64>* block)
{
    // Whole 8-byte words keep the object aligned, and the extra one covers the remainder: 20 bytes
    // give 3 words.
    block->assign(qnCalcPliableObjectBufferSize(obj, 0) / 8 + 1, 0);
    auto* p = reinterpret_cast<QNS_PLIABLEOBJ*>(block->data());
    EXPECT_EQ(qnInitPliableObject(p, obj, 0), p->Size);
    qnCalcPliableObject(p, pal, 0);
    const auto* d = static_cast<const QNS_VTXLIST_GL_DESC*>(p->pBuffer[0].pVtxList);
    for (Sint32 k = 0; k < d->nArray; ++k)
        if (d->pArray[k].Type == QNF_VTXARRAY_POSITION) return static_cast<const Float*>(d->pArray[k].Pointer);
    ADD_FAILURE() << "no skinned positions";
    return nullptr;
}

}  // namespace

TEST(qnSkinStride, InterleavedArraysSkinLikePackedOnes)
{
    auto packed = qnMakeSampleSkinnedStrip();
    auto strip = qnMakeSampleSkinnedStrip();
    auto guard = QnInterleaveGuarded(*strip);
    QNS_MATRIX pal[2];
    qnMakeTranslateMatrix(&pal[0], 1, 2, 3);
    qnMakeRotateZMatrix(&pal[1], 0x1555);
    std::vector<Uint64> a, b;
    const Float* want = SkinnedPositions(&packed->obj, pal, &a);
    const Float* got = SkinnedPositions(&strip->obj, pal, &b);
    // Stops here on null, before the loop dereferences either pointer.
    ASSERT_TRUE(want && got);
    // Both outputs are read as tightly packed triples, whatever the source stride: component 7 is
    // y of vertex 2.
    for (Sint32 i = 0; i < 3 * packed->vlist.nVertex; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "component " << i;
}
