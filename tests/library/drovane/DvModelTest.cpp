// Model and motion containers, the model object wrapper's set-up, copies and
// calculation switches, and the morph containers, over bank-ready images.
#include "DvModelTestSupport.h"
#include "DvMatrixShot.h"
#include "DvQnObjectSwitch.h"
#include "Draw/qnMaterial.h"
#include "PxCaptureOutput.h"
#include "PxChunk.h"
#include "PxHeap.h"
#include "ZtMath.h"
#include "harw/DvQnBinChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

class DvModelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DvQnObjectSetCalcMtxFlag(1);
        DvQnObjectSetDuplicateFlag(0);
        DvQnObjectSetDrawType(0, 0x307);
    }
    DvModelManagerScope scope_;
    DvModelImages img_;
};

const QNS_MATERIAL_DESC& Material(const QNS_OBJECT* obj)
{
    return *static_cast<const QNS_MATERIAL_DESC*>(obj->pMatPtrList[0].pMaterial);
}

}  // namespace

TEST_F(DvModelTest, ModelFromAnImageIsAUserContainerOfItsObjectsNodes)
{
    DvModel* m = NewModel(img_.figure);
    ASSERT_TRUE(m->CheckReady());
    EXPECT_FALSE(m->CheckError());
    EXPECT_EQ(m->GetType(), DV_CONTAINER_TYPE_USER);
    EXPECT_EQ(m->GetTTL(), 1);
    EXPECT_EQ(m->GetTag(), PX_TAG('D', 'M', 'D', 'L'));
    ASSERT_NE(m->GetQnObject(), nullptr);
    EXPECT_EQ(m->GetNodeCount(), 3);
    EXPECT_EQ(m->GetVertexNum(), 14u);
    EXPECT_FLOAT_EQ(m->GetRadius(), 3.0f);
    for (int i = 0; i < DV_MODEL_UV_NUM; ++i) {
        EXPECT_EQ(m->GetU(i), 0.0f);
        EXPECT_EQ(m->GetV(i), 0.0f);
    }
    // The texture-file list gives a texture list of as many entries.
    const DvQnObject* h = m->_getHandle();
    ASSERT_NE(h->GetTexFileList(), nullptr);
    EXPECT_STREQ(h->GetTexFileList()->pTexFileList[0].Filename, "figure.dds");
    ASSERT_NE(h->GetTexList(), nullptr);
    EXPECT_EQ(h->GetTexList()->nTex, 1);
    EXPECT_EQ(h->GetMeasure().nVtx, 14);
    // The copy is its own: the caller's image may go.
    EXPECT_NE(m->GetChunk(), static_cast<void*>(img_.figure.data()));
    DvModelManagerScope::Release(m);
}

TEST_F(DvModelTest, BadModelImagesLeaveANotReadyContainer)
{
    struct Case {
        const char* name;
        std::vector<Uint8> image;
        bool copied;
    };
    // A file is copied only when its end chunk lies within the bytes given;
    // a copied file without an object is no model either.
    std::vector<Uint8> cut(img_.figure.begin(), img_.figure.end() - 1);
    const Case cases[] = {{"cut inside its end chunk", cut, false},
                          {"a motion image", img_.bend, true},
                          {"a texture-file list alone", qnMakeSampleBinFile({"QHTL"}), true}};
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        DvModel* m = NewModel(c.image);
        EXPECT_TRUE(m->CheckError());
        EXPECT_FALSE(m->CheckReady());
        EXPECT_EQ(m->GetChunk() != nullptr, c.copied);
        EXPECT_EQ(m->GetQnObject(), nullptr);
        EXPECT_EQ(m->GetNodeCount(), 0);
        EXPECT_EQ(m->GetVertexNum(), 0u);
        DvModelManagerScope::Release(m);
    }
}

// Images shorter than a chunk header, placed against an unreadable page:
// nothing past the bytes given is read.
TEST_F(DvModelTest, ImagesShorterThanAChunkHeaderAreRefusedWithoutReadingPastThem)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(map) + page, size_t(page), PROT_NONE), 0);
    for (PxUint32 n : {4u, 8u, 12u, 15u}) {
        SCOPED_TRACE(n);
        char* image = static_cast<char*>(map) + page - n;
        std::memset(image, '\n', n);
        auto* m = new DvModel(image, n, false);
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(m->GetChunk(), nullptr);
        EXPECT_EQ(m->GetQnObject(), nullptr);
        DvModelManagerScope::Release(m);
    }
    // Anything but a library file is sized without walking past its tag,
    // whatever byte count comes with it.
    char* tag = static_cast<char*>(map) + page - 4;
    std::memcpy(tag, "DMDL", 4);
    EXPECT_EQ(DvQnGetResourceSize(tag, 64), 0u);
    munmap(map, size_t(page) * 2);
}

TEST_F(DvModelTest, PlainCopyOfNothingStaysNotReadyAndCanBeDestroyed)
{
    auto* m = new DvModel(static_cast<DvModel*>(nullptr));
    EXPECT_FALSE(m->CheckReady());
    EXPECT_EQ(m->GetType(), DV_CONTAINER_TYPE_NONE);
    EXPECT_EQ(m->GetTTL(), 0);
    EXPECT_EQ(m->GetQnObject(), nullptr);
    EXPECT_EQ(_dvObjectManagerGetCurrent()->_getContainerCount(), 1);
    m->Destroy();
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 1);
    _dvObjectManagerServer();
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 0);
}

TEST_F(DvModelTest, PlainCopyIsAHeapCopyOfTheSourceObject)
{
    DvModel* src = NewModel(img_.figure);
    auto* copy = new DvModel(src);
    ASSERT_TRUE(copy->CheckReady());
    EXPECT_EQ(copy->GetType(), DV_CONTAINER_TYPE_USER);
    EXPECT_EQ(copy->GetTTL(), 1);
    EXPECT_EQ(copy->GetNodeCount(), 3);
    ASSERT_NE(copy->GetQnObject(), nullptr);
    EXPECT_NE(copy->GetQnObject(), src->GetQnObject());
    EXPECT_TRUE(copy->_getHandle()->IsDuplicateQNSObject());
    EXPECT_NE(copy->GetQnObject()->fType & QNF_OBJECTTYPE_COPIED, 0u);
    EXPECT_EQ(copy->GetVertexNum(), src->GetVertexNum());
    DvModelManagerScope::Release(copy);
    // The source is untouched by the copy's clean-up.
    EXPECT_EQ(src->GetVertexNum(), 14u);
    DvModelManagerScope::Release(src);
}

TEST_F(DvModelTest, MaterialMotionRunsOnlyOnAMaterialMotionCopy)
{
    DvModel* src = NewModel(img_.figure);
    DvMotion* mat = NewMotion(img_.matMotion);
    ASSERT_NE(mat->GetQnMotion(), nullptr);
    const QNS_MATERIAL_DESC before = Material(src->GetQnObject());
    const QNS_MATERIAL_COLOR colourBefore = *before.pColor;

    // A model from an image is no such copy: false, nothing changes.
    EXPECT_FALSE(src->ExecMaterialMotion(mat, 5.0f));
    EXPECT_EQ(std::memcmp(Material(src->GetQnObject()).pColor, &colourBefore, sizeof colourBefore), 0);

    auto* copy = new DvModel(src, mat);
    ASSERT_TRUE(copy->CheckReady());
    EXPECT_EQ(copy->GetType(), DV_CONTAINER_TYPE_USER);
    EXPECT_EQ(copy->GetTTL(), 1);
    EXPECT_TRUE(copy->_getHandle()->IsMatMotObject());
    EXPECT_EQ(copy->GetNodeCount(), 3);
    ASSERT_TRUE(copy->ExecMaterialMotion(mat, 5.0f));
    // Diffuse alpha runs 1 -> 0 over frames 0..10: 0.5 at frame 5, in the copy only.
    EXPECT_NEAR(Material(copy->GetQnObject()).pColor->Diffuse.a, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Material(src->GetQnObject()).pColor->Diffuse.a, colourBefore.Diffuse.a);
    DvModelManagerScope::Release(copy);
    DvModelManagerScope::Release(mat);
    DvModelManagerScope::Release(src);
}

TEST_F(DvModelTest, MotionsReadTheirFramesAndFailedOnesReadZero)
{
    DvMotion* bend = NewMotion(img_.bend);
    ASSERT_TRUE(bend->CheckReady());
    EXPECT_EQ(bend->GetType(), DV_CONTAINER_TYPE_USER);
    EXPECT_EQ(bend->GetTTL(), 0);
    EXPECT_FLOAT_EQ(bend->GetStartMotionFrame(), 0.0f);
    EXPECT_FLOAT_EQ(bend->GetMaxMotionFrame(), 30.0f);
    {
        // The start frame is the record's, not 0.
        const auto late = qnMakeSampleFigureBend();
        late->mot.StartFrame = 4.0f;
        std::vector<Uint8> image = qnMakeMotionBinFile(late->mot);
        DvMotion* lateStart = NewMotion(image);
        EXPECT_FLOAT_EQ(lateStart->GetStartMotionFrame(), 4.0f);
        EXPECT_FLOAT_EQ(lateStart->GetMaxMotionFrame(), 30.0f);
        DvModelManagerScope::Release(lateStart);
    }

    // Node 1 of the figure under bend at frame 15: turned 15 degrees about Z.
    DvModel* fig = NewModel(img_.figure);
    PxMatrix local;
    EXPECT_TRUE(bend->GetLocalMatrix(&local, fig, 15.0f, 1));
    EXPECT_NEAR(local.m[0], std::cos(15.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(local.m[1], std::sin(15.0f * 3.14159265f / 180.0f), 1e-3f);

    std::vector<Uint8> cut(img_.bend.begin(), img_.bend.begin() + 40);
    DvMotion* bad = NewMotion(cut);
    EXPECT_FALSE(bad->CheckReady());
    EXPECT_EQ(bad->GetQnMotion(), nullptr);
    EXPECT_EQ(bad->GetMaxMotionFrame(), 0.0f);
    // The loop type is always 0; only a motion that has its record says the
    // query is not provided.
    {
        PxCaptureOutput out;
        EXPECT_EQ(bad->GetMotionLoopType(), DV_MOTION_LOOP_TYPE_NONE);
        EXPECT_EQ(out.Text().find("Not implemented function."), std::string::npos);
        EXPECT_EQ(bend->GetMotionLoopType(), DV_MOTION_LOOP_TYPE_NONE);
#if PX_DEBUG
        EXPECT_NE(out.Text().find("Drovane error : Not implemented function."), std::string::npos) << out.Text();
#endif
    }
    // A wrapped record is not copied.
    auto* wrapped = new DvMotion(bend->GetQnMotion());
    EXPECT_EQ(wrapped->GetQnMotion(), bend->GetQnMotion());
    EXPECT_EQ(wrapped->GetChunk(), nullptr);
    for (DvContainer* c : std::initializer_list<DvContainer*>{wrapped, bad, fig, bend}) DvModelManagerScope::Release(c);
}

TEST_F(DvModelTest, CalculationSwitchesDecideWhetherAModelIsCalculated)
{
    struct Case {
        PxUint32 calc, duplicate, drawKinds, objectKinds;
        bool     calculated;
    };
    const Case cases[] = {
        {1, 1, 0x2, 0x3, true},    // calculation on
        {0, 0, 0x2, 0x3, true},    // duplicate off
        {0, 1, 0x2, 0x3, false},   // a kind the draw type lacks
        {0, 1, 0x2, 0x2, true},    // every kind in the draw type
        {0, 1, 0x5, 0x1, true},
        {0, 1, 0x5, 0x0, true},
    };
    DvModel* m = NewModel(img_.figure);
    QNS_OBJECT* obj = m->GetQnObject();
    const PxUint32 kinds = obj->fType;
    std::vector<PxUint8> buf(DvMatrixShotGetSize(m));
    auto* shot = reinterpret_cast<DvMatrixShot*>(buf.data());
    DvInitMatrixShot(shot, m);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "calc " << c.calc << " dup " << c.duplicate << " draw " << c.drawKinds
                                          << " object " << c.objectKinds);
        DvQnObjectSetCalcMtxFlag(c.calc);
        DvQnObjectSetDuplicateFlag(c.duplicate);
        DvQnObjectSetDrawType(~7u, c.drawKinds);
        obj->fType = (kinds & ~7u) | c.objectKinds;
        EXPECT_EQ(_dvQnGetModelCalcMtxFlag(obj), c.calculated);
        // A model that is not calculated keeps the matrices in its shot.
        for (int i = 0; i < shot->m_nNode; ++i) shot->m_pMtxList[i].m[13] = -7.0f;
        m->_getHandle()->Calc(nullptr, nullptr, shot);
        EXPECT_EQ(shot->m_pMtxList[2].m[13], c.calculated ? 2.0f : -7.0f);
    }
    obj->fType = kinds;
    DvModelManagerScope::Release(m);
}

namespace {

// One matrix shot of a model in a buffer of its own.
struct ModelShot {
    explicit ModelShot(const DvModel* m) : buf(DvMatrixShotGetSize(m))
    {
        DvInitMatrixShot(get(), m);
    }
    DvMatrixShot* get() { return reinterpret_cast<DvMatrixShot*>(buf.data()); }
    std::vector<PxUint8> buf;
};

void ExpectSameMatrices(const PxMatrix* a, const PxMatrix* b, int n, float tolerance)
{
    for (int i = 0; i < n; ++i)
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(a[i].m[e], b[i].m[e], tolerance) << "matrix " << i << " element " << e;
}

}  // namespace

// Linked motions: rate 0 is the first motion's pose, rate 1 the second's,
// and a draw matrix goes in front of every palette matrix.
TEST_F(DvModelTest, LinkedMotionsBlendTheTwoPosesByRate)
{
    DvModel* m = NewModel(img_.figure);
    DvMotion* bend = NewMotion(img_.bend);
    DvMotion* sway = NewMotion(img_.sway);
    ASSERT_TRUE(m->CheckReady() && bend->CheckReady() && sway->CheckReady());
    DvQnObject* o = m->_getHandle();
    ModelShot linked(m), first(m), second(m);
    const int n = linked.get()->m_nNode, pal = linked.get()->m_nMtxPal;
    ASSERT_GT(n, 2);
    const PxFloat32 f1 = bend->GetMaxMotionFrame() * 0.5f, f2 = sway->GetMaxMotionFrame() * 0.25f;
    o->CalcMotion(nullptr, nullptr, bend->_getHandle(), f1, first.get());
    o->CalcMotion(nullptr, nullptr, sway->_getHandle(), f2, second.get());

    o->CalcMotionLink(nullptr, nullptr, bend->_getHandle(), f1, sway->_getHandle(), f2, 0.0f, linked.get());
    ExpectSameMatrices(linked.get()->m_pMtxList, first.get()->m_pMtxList, n, 1e-5f);
    o->CalcMotionLink(nullptr, nullptr, bend->_getHandle(), f1, sway->_getHandle(), f2, 1.0f, linked.get());
    ExpectSameMatrices(linked.get()->m_pMtxList, second.get()->m_pMtxList, n, 1e-5f);
    // A motion that moves no node stands for the model's initial pose.
    ModelShot initial(m);
    DvMatrixShotMakeByModel(initial.get(), m, nullptr);
    QNS_MOTION* other = bend->_getHandle()->GetMotion();
    ASSERT_NE(other, nullptr);
    const Uint32 kept = other->fType;
    other->fType &= ~QNF_MOTIONTYPE_NODE;
    std::vector<void*> dirty;   // heap blocks that held something else
    for (int i = 0; i < 8; ++i) {
        void* p = PxHeapAlloc(sizeof(QNS_TRS) * 3 * size_t(n));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x7F, sizeof(QNS_TRS) * 3 * size_t(n));
        dirty.push_back(p);
    }
    for (void* p : dirty) PxHeapFree(p);
    o->CalcMotionLink(nullptr, nullptr, bend->_getHandle(), f1, sway->_getHandle(), f2, 0.0f, linked.get());
    other->fType = kept;
    ExpectSameMatrices(linked.get()->m_pMtxList, initial.get()->m_pMtxList, n, 1e-5f);

    // The two poses differ, so the rates above chose between them.
    bool differ = false;
    for (int i = 0; i < n && !differ; ++i)
        for (int e = 0; e < 16; ++e) differ = differ || std::fabs(first.get()->m_pMtxList[i].m[e] - second.get()->m_pMtxList[i].m[e]) > 1e-3f;
    EXPECT_TRUE(differ);

    // A draw matrix: every palette matrix is D times the plain one.
    PxMatrix draw = PX_UNIT_MATRIX;
    draw.m[12] = 3.0f;
    draw.m[14] = -4.0f;
    ModelShot drawn(m);
    o->CalcMotion(&draw, nullptr, bend->_getHandle(), f1, drawn.get());
    std::vector<PxMatrix> want(size_t(pal > 0 ? pal : 0));
    for (int i = 0; i < pal; ++i) ZtMulMatrix(&want[size_t(i)], &draw, &first.get()->m_pMtxPalette[i]);
    ExpectSameMatrices(drawn.get()->m_pMtxPalette, want.data(), pal, 1e-5f);
    for (DvContainer* c : std::initializer_list<DvContainer*>{m, bend, sway}) DvModelManagerScope::Release(c);
}

// A material motion (or none) moves no node: the motion calculation and the
// node query give the initial pose under the base matrix, as the linked
// motions do, not what the shot or the caller's matrix held before.
TEST_F(DvModelTest, AMotionThatMovesNoNodeGivesTheInitialPoseToCalcAndNodeQuery)
{
    DvModel* m = NewModel(img_.figure);
    DvMotion* bend = NewMotion(img_.bend);
    DvMotion* mat = NewMotion(img_.matMotion);
    ASSERT_TRUE(m->CheckReady() && bend->CheckReady() && mat->CheckReady());
    ASSERT_EQ(mat->GetQnMotion()->fType & QNF_MOTIONTYPE_NODE, 0u);
    DvQnObject* o = m->_getHandle();
    PxMatrix base = PX_UNIT_MATRIX;
    base.m[12] = 5.0f;
    ModelShot initial(m);
    o->Calc(nullptr, &base, initial.get());
    const int n = initial.get()->m_nNode;
    for (const DvQnMotion* none : {static_cast<const DvQnMotion*>(mat->_getHandle()), static_cast<const DvQnMotion*>(nullptr)}) {
        SCOPED_TRACE(none ? "material motion" : "no motion");
        ModelShot s(m);
        o->CalcMotion(nullptr, nullptr, bend->_getHandle(), 15.0f, s.get());
        o->CalcMotion(nullptr, &base, none, 5.0f, s.get());
        ExpectSameMatrices(s.get()->m_pMtxList, initial.get()->m_pMtxList, n, 1e-5f);

        PxMatrix want, got;
        o->GetNodeMatrix(&want, 2);
        std::memset(&got, 0x7F, sizeof got);
        o->GetNodeMatrixMotion(&got, 2, none, 5.0f);
        ExpectSameMatrices(&got, &want, 1, 1e-5f);
    }
    for (DvContainer* c : std::initializer_list<DvContainer*>{m, bend, mat}) DvModelManagerScope::Release(c);
}

// ---- morphs -----------------------------------------------------------------------

namespace {

// Half width of the morph quad's first vertex in a morph object.
Float MorphedX(const QNS_MORPHOBJ* mobj, int vertex)
{
    const auto* vl = static_cast<const QNS_VTXLIST_GL_DESC*>(mobj->pVtxListPtrList[0].pVtxList);
    for (Sint32 a = 0; a < vl->nArray; ++a)
        if (vl->pArray[a].Type == QNF_VTXARRAY_POSITION) {
            const Sint32 stride = vl->pArray[a].Stride ? vl->pArray[a].Stride : 12;
            return reinterpret_cast<const Float*>(static_cast<const Uint8*>(vl->pArray[a].Pointer) + stride * vertex)[0];
        }
    return 0.0f;
}

}  // namespace

TEST_F(DvModelTest, MorphBlendsItsObjectTowardTheTargetAtItsRate)
{
    DvModel* quad = NewModel(img_.morphQuad);
    auto* target = new DvMorphTarget(img_.morphTargets.data(), PxUint32(img_.morphTargets.size()));
    ASSERT_TRUE(target->CheckReady());
    EXPECT_EQ(target->GetType(), DV_CONTAINER_TYPE_ZANTREL);
    auto* morph = new DvMorph;
    ASSERT_TRUE(morph->CheckReady());
    EXPECT_EQ(morph->GetType(), DV_CONTAINER_TYPE_ZANTREL);
    EXPECT_EQ(morph->GetTTL(), 0);

    // Without an object to morph nothing is bound.
    EXPECT_FALSE(morph->SetTarget(target));
    EXPECT_EQ(morph->_getHandle()->morph, nullptr);
    morph->SetQnObj(quad->GetQnObject());
    ASSERT_TRUE(morph->SetTarget(target));
    ASSERT_NE(morph->_getHandle()->morph, nullptr);
    EXPECT_NE(morph->GetQnPliableObj(), nullptr);
    EXPECT_EQ(morph->_getHandle()->ratemax, 1);

    struct Case {
        Float rate, x;
    };
    for (Case c : {Case{0.0f, -0.5f}, Case{1.0f, -1.0f}, Case{0.5f, -0.75f}}) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(morph->SetRate(0, c.rate));
        EXPECT_EQ(morph->GetRate(0), c.rate);
        quad->_getHandle()->CalcMorph(morph, nullptr);
        EXPECT_NEAR(MorphedX(morph->_getHandle()->morph, 0), c.x, 1e-5f);
    }
    // The source object keeps its vertices.
    EXPECT_NEAR(MorphedX(quad->GetQnObject(), 0), -0.5f, 1e-6f);

    // A failed second binding keeps the first one's buffers.
    const QNS_MORPHOBJ* bound = morph->_getHandle()->morph;
    morph->SetQnObj(nullptr);
    EXPECT_FALSE(morph->SetTarget(target));
    EXPECT_EQ(morph->_getHandle()->morph, bound);
    for (DvContainer* c : std::initializer_list<DvContainer*>{morph, target, quad}) DvModelManagerScope::Release(c);
}

TEST_F(DvModelTest, MorphRatesAreCheckedAgainstTheTargetCount)
{
    DvModel* quad = NewModel(img_.morphQuad);
    auto* target = new DvMorphTarget(img_.morphTargets.data(), PxUint32(img_.morphTargets.size()));
    auto* morph = new DvMorph;
    // No targets yet: every rate is out of range, and setting all of none succeeds.
    EXPECT_TRUE(morph->SetRateAll(0.5f));
    EXPECT_FALSE(morph->SetRate(0, 1.0f));
    morph->SetQnObj(quad->GetQnObject());
    ASSERT_TRUE(morph->SetTarget(target));
    PxCaptureOutput out;
    struct Case {
        PxSint32 num;
        bool     ok;
    };
    for (Case c : {Case{-1, false}, Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(morph->SetRate(c.num, 0.25f), c.ok);
        EXPECT_EQ(morph->GetRate(c.num), c.ok ? 0.25f : 0.0f);
    }
    // Per-component rates are not provided: 0..8 accepted without effect.
    EXPECT_TRUE(morph->SetRate(8, ZT_MORPH_POSITION, 0.75f));
    EXPECT_FALSE(morph->SetRate(9, ZT_MORPH_POSITION, 0.75f));
    EXPECT_EQ(morph->GetRate(0), 0.25f);
#if PX_DEBUG
    EXPECT_NE(out.Text().find("Bad morph target index."), std::string::npos);
    EXPECT_NE(out.Text().find("Not implemented function."), std::string::npos);
#endif
    for (DvContainer* c : std::initializer_list<DvContainer*>{morph, target, quad}) DvModelManagerScope::Release(c);
}

// A morph motion binds as a morph does, with every rate 0; its end frame is
// its motion's, and a failed one binds nothing.
TEST_F(DvModelTest, AMorphMotionBindsWithEveryRateZero)
{
    DvModel* quad = NewModel(img_.morphQuad);
    auto* target = new DvMorphTarget(img_.morphTargets.data(), PxUint32(img_.morphTargets.size()));
    auto* motion = new DvMorphMotion(img_.bend.data(), PxUint32(img_.bend.size()));
    ASSERT_TRUE(motion->CheckReady());
    EXPECT_EQ(motion->GetType(), DV_CONTAINER_TYPE_ZANTREL);
    ASSERT_NE(motion->_getHandle()->motion, nullptr);
    EXPECT_EQ(motion->GetMaxMotionFrame(), motion->_getHandle()->motion->EndFrame);
    EXPECT_GT(motion->GetMaxMotionFrame(), 0.0f);

    PxCaptureOutput out;
    EXPECT_FALSE(motion->SetTarget(target));   // no object to morph
    EXPECT_EQ(motion->_getHandle()->morph, nullptr);
    EXPECT_EQ(motion->SetQnObj(quad->GetQnObject()), quad->GetQnObject());
    ASSERT_TRUE(motion->SetTarget(target));
    ASSERT_NE(motion->_getHandle()->morph, nullptr);
    EXPECT_NE(motion->GetQnPliableObj(), nullptr);
    EXPECT_EQ(motion->_getHandle()->shapes, target->_getHandle());
    ASSERT_EQ(motion->_getHandle()->ratemax, 1);
    EXPECT_EQ(motion->_getHandle()->rate[0], 0.0f);
    // Bound again: the first binding's rates are not kept.
    motion->_getHandle()->rate[0] = 0.5f;
    ASSERT_TRUE(motion->SetTarget(target));
    EXPECT_EQ(motion->_getHandle()->rate[0], 0.0f);

    std::vector<Uint8> notQhif(img_.bend);
    std::memcpy(notQhif.data(), "QHIX", 4);
    auto* failed = new DvMorphMotion(notQhif.data(), PxUint32(notQhif.size()));
    EXPECT_FALSE(failed->CheckReady());
    failed->SetQnObj(quad->GetQnObject());
    EXPECT_FALSE(failed->SetTarget(target));
    EXPECT_EQ(failed->_getHandle()->morph, nullptr);
#if PX_DEBUG
    EXPECT_NE(out.Text().find("Morph creation failed."), std::string::npos);
    EXPECT_NE(out.Text().find("Bad morph motion chunk data."), std::string::npos);
    EXPECT_NE(out.Text().find("Invalid morph handle."), std::string::npos);
#endif
    for (DvContainer* c : std::initializer_list<DvContainer*>{failed, motion, target, quad}) DvModelManagerScope::Release(c);
}

TEST_F(DvModelTest, MorphImagesThatAreNoLibraryFilesAreRefused)
{
    // A well-formed chunk image of another kind.
    std::vector<Uint8> notQhif(48, 0);
    auto* chunk = reinterpret_cast<PxChunk*>(notQhif.data());
    PxCnkSetTag(chunk, PX_TAG('X', 'X', 'X', 'X'));
    PxCnkSetSize(chunk, 32);
    PxCnkSetHeadSize(chunk, PX_CHUNK_HEADER_SIZE);
    PxCaptureOutput out;
    auto* motion = new DvMorphMotion(notQhif.data(), PxUint32(notQhif.size()));
    EXPECT_FALSE(motion->CheckReady());
    EXPECT_TRUE(motion->CheckError());
    EXPECT_EQ(motion->GetMaxMotionFrame(), 0.0f);
    auto* target = new DvMorphTarget(notQhif.data(), PxUint32(notQhif.size()));
    EXPECT_FALSE(target->_checkHandleEnable());
    EXPECT_FALSE(target->CheckReady());
    EXPECT_TRUE(target->CheckError());
    auto* morph = new DvMorph;
    EXPECT_FALSE(morph->SetTarget(target));
#if PX_DEBUG
    EXPECT_NE(out.Text().find("Bad morph motion chunk data."), std::string::npos);
    EXPECT_NE(out.Text().find("Bad morph target chunk data."), std::string::npos);
    EXPECT_NE(out.Text().find("Invalid morph target handle."), std::string::npos);
#endif
    for (DvContainer* c : std::initializer_list<DvContainer*>{morph, target, motion}) DvModelManagerScope::Release(c);
}
