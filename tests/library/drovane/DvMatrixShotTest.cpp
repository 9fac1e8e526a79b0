// Matrix and posture shots: layout in one buffer, copies, the node-matrix
// walk with its model function, the makers and their link weights.
#include "DvMatrixShot.h"
#include "DvModelTestSupport.h"
#include "Matrix/qnMatrixPalette.h"
#include "PxCaptureOutput.h"
#include "PxHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The address is taken as an integer, so the pointer itself is tested, not what it points to. A
// null pointer passes too, since 0 % 16 is 0.
bool Aligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

// The tolerance is absolute and applies to each of the 16 elements alone; it does not grow with
// the values, so at the default a position of 100 against 100.001 already counts as different.
bool Near(const float* a, const float* b, float tol = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tol) return false;
    return true;
}

// A 16-byte aligned buffer of n bytes filled with a marker.
struct Buffer {
    // The size is rounded up to whole blocks: n = 20 gives (20 + 15) / 16 = 2 blocks, 32 bytes.
    // The marker makes a field that an init function leaves unwritten show up as something other
    // than zero.
    explicit Buffer(size_t n) : words((n + 15) / 16) { std::memset(words.data(), 0xCD, words.size() * 16); }
    // This only reinterprets the storage and constructs nothing, so an init or copy function has
    // to fill the block before its fields are read.
    template <class T> T* As() { return reinterpret_cast<T*>(words.data()); }
    const PxUint8* End() const { return reinterpret_cast<const PxUint8*>(words.data() + words.size()); }
    // The element type carries the alignment, which makes the vector's storage start on a 16-byte
    // boundary; a vector of plain bytes promises no such thing.
    struct alignas(16) Block {
        PxUint8 b[16];
    };
    // The vector is never resized after construction. That matters because a shot keeps pointers
    // to its arrays inside this same storage, and a reallocation would leave them dangling.
    std::vector<Block> words;
};

// Shared setup: a figure of three nodes and two motions that pose it. Tests that load further
// models or motions release those themselves.
class DvMatrixShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        figure_ = NewModel(img_.figure);
        bend_ = NewMotion(img_.bend);
        sway_ = NewMotion(img_.sway);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // figure's object without checking it again.
        ASSERT_NE(figure_->GetQnObject(), nullptr);
    }
    void TearDown() override
    {
        // Released in the reverse of the loading order, motions before the model. The list type is
        // spelled out because the pointers have different types and a bare braced list would not
        // deduce a common one.
        for (DvContainer* c : std::initializer_list<DvContainer*>{sway_, bend_, figure_}) DvModelManagerScope::Release(c);
    }

    // Members are constructed top down and destroyed bottom up, so the manager scope exists before
    // the images and outlives them. TearDown has already released the containers by then.
    DvModelManagerScope scope_;
    DvModelImages img_;
    DvModel* figure_ = nullptr;
    DvMotion* bend_ = nullptr;
    DvMotion* sway_ = nullptr;
};

// A cube whose node takes no palette slot: a model without palette matrices.
std::vector<Uint8> NoPaletteImage()
{
    auto cube = qnMakeSampleCube();
    // The node, the object's palette count and the mesh set are changed together; otherwise an
    // index would still refer to a slot of a palette that has no entries.
    cube->nodes[0].iMatrix = -1;
    cube->obj.nMtxPal = 0;
    cube->meshset.iMatrix = -1;
    return qnMakeModelBinFile(cube->obj);
}

}  // namespace

// Each model gets a buffer of exactly the reported size, and the pointers that init stores are
// checked against the node and palette counts. The same shot is then marked and copied, to check
// the smaller layout of a copy.
TEST_F(DvMatrixShotTest, ArraysFollowTheHeaderInOrderOnSixteenByteBoundaries)
{
    std::vector<Uint8> noPalette = NoPaletteImage();
    std::vector<Uint8> cube = qnMakeModelBinFile(qnMakeSampleCube()->obj);
    DvModel* models[] = {figure_, NewModel(noPalette), NewModel(cube)};
    for (DvModel* m : models) {
        ASSERT_NE(m->GetQnObject(), nullptr);
        const PxSint32 n = m->GetQnObject()->nNode, p = m->GetQnObject()->nMtxPal;
        SCOPED_TRACE(::testing::Message() << n << " nodes, " << p << " palette matrices");
        const size_t size = DvMatrixShotGetSize(m);
        EXPECT_EQ(size % 16, 0u);
        Buffer buf(size);
        auto* shot = buf.As<DvMatrixShot>();
        DvInitMatrixShot(shot, m);
        EXPECT_EQ(shot->m_nNode, n);
        EXPECT_EQ(shot->m_nMtxPal, p);
        // The matrices begin right behind the header, so the header's own size has to be a
        // multiple of 16 for the alignment check below to hold.
        EXPECT_EQ(static_cast<void*>(shot->m_pMtxList), static_cast<void*>(shot + 1));
        EXPECT_EQ(shot->m_pMtxPalette, shot->m_pMtxList + n);
        // An empty palette takes no room: with p = 0 the palette pointer and the flag pointer are
        // the same address, m_pMtxList + n.
        EXPECT_EQ(static_cast<void*>(shot->m_pFlag), static_cast<void*>(shot->m_pMtxPalette + p));
        for (const void* a : {static_cast<const void*>(shot->m_pMtxList), static_cast<const void*>(shot->m_pMtxPalette),
                              static_cast<const void*>(shot->m_pFlag), static_cast<const void*>(shot->m_pNnNodeStat),
                              static_cast<const void*>(shot->m_pNodeDepth)})
            EXPECT_TRUE(Aligned16(a));
        // Only a lower bound is checked from here on, because n flags or states may end between
        // two 16-byte boundaries and padding may then follow.
        EXPECT_GE(static_cast<const void*>(shot->m_pNnNodeStat), static_cast<const void*>(shot->m_pFlag + n));
        EXPECT_GE(static_cast<const void*>(shot->m_pNodeDepth), static_cast<const void*>(shot->m_pNnNodeStat + n));
        EXPECT_LE(reinterpret_cast<const PxUint8*>(shot->m_pNodeDepth + n), reinterpret_cast<const PxUint8*>(shot) + size);
        // The buffer was full of 0xCD, so zeros here prove that init cleared both arrays.
        for (PxSint32 i = 0; i < n; ++i) {
            EXPECT_EQ(shot->m_pFlag[i], 0);
            EXPECT_EQ(shot->m_pNnNodeStat[i], 0u);
        }

        // A copy has no depths and is smaller by their array.
        const size_t copySize = DvMatrixShotGetSizeMatrixShot(shot);
        EXPECT_EQ(copySize % 16, 0u);
        EXPECT_LT(copySize, size);
        // Node matrices are marked in element 12 from 1 up and palette matrices in element 13 from
        // 10 up, so a copy that shifts or swaps the two arrays is noticed.
        for (PxSint32 i = 0; i < n; ++i) shot->m_pMtxList[i].m[12] = float(i + 1);
        for (PxSint32 i = 0; i < p; ++i) shot->m_pMtxPalette[i].m[13] = float(i + 10);
        // The last flag is the one that a copy of too few entries would lose.
        if (n > 0) shot->m_pFlag[n - 1] = ZT_NODE_FLAG_HIDE;
        Buffer copyBuf(copySize);
        auto* copy = copyBuf.As<DvMatrixShot>();
        // The destination is not initialised first: the copy has to write the header and its own
        // array pointers over the marker bytes.
        ASSERT_EQ(DvMatrixShotCopy(copy, shot), 1);
        EXPECT_EQ(copy->m_pNodeDepth, nullptr);
        EXPECT_LE(reinterpret_cast<const PxUint8*>(copy->m_pNnNodeStat + n), reinterpret_cast<const PxUint8*>(copy) + copySize);
        for (PxSint32 i = 0; i < n; ++i) EXPECT_EQ(copy->m_pMtxList[i].m[12], float(i + 1));
        for (PxSint32 i = 0; i < p; ++i) EXPECT_EQ(copy->m_pMtxPalette[i].m[13], float(i + 10));
        if (n > 0) {
            EXPECT_EQ(copy->m_pFlag[n - 1], ZT_NODE_FLAG_HIDE);
        }
    }
    // A null shot is refused by return value: size 0 from the size query and 0 from the copy.
    EXPECT_EQ(DvMatrixShotGetSizeMatrixShot(nullptr), 0u);
    EXPECT_EQ(DvMatrixShotCopy(nullptr, nullptr), 0);
    // models[0] is the fixture's figure, which TearDown releases; only the two models loaded here
    // are released here.
    DvModelManagerScope::Release(models[1]);
    DvModelManagerScope::Release(models[2]);
}

// Checks the posture layout, one record per node with the flags directly behind, and then goes
// from motion to posture to matrices and expects the result of going from motion to matrices
// directly.
TEST_F(DvMatrixShotTest, PostureShotRecordsStartOnASixteenByteBoundary)
{
    const size_t size = DvPostureShotGetSize(figure_);
    EXPECT_EQ(size % 16, 0u);
    Buffer buf(size);
    auto* ps = buf.As<DvPostureShot>();
    DvInitPostureShot(ps, figure_);
    EXPECT_EQ(ps->num_node, 3);
    EXPECT_TRUE(Aligned16(ps->posture));
    EXPECT_EQ(static_cast<void*>(ps->flag), static_cast<void*>(ps->posture + 3));
    EXPECT_LE(reinterpret_cast<const PxUint8*>(ps->flag + 3), reinterpret_cast<const PxUint8*>(ps) + size);
    // The posture of a motion makes the matrices of that motion.
    ASSERT_EQ(DvPostureShotMakeByMotion(ps, figure_, bend_, 20.0f), 1);
    Buffer a(DvMatrixShotGetSize(figure_)), b(DvMatrixShotGetSize(figure_));
    DvInitMatrixShot(a.As<DvMatrixShot>(), figure_);
    DvInitMatrixShot(b.As<DvMatrixShot>(), figure_);
    EXPECT_EQ(DvMatrixShotMakeByPostureShot(a.As<DvMatrixShot>(), figure_, ps, nullptr), 1);
    DvMatrixShotMakeByMotion(b.As<DvMatrixShot>(), figure_, bend_, 20.0f, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(a.As<DvMatrixShot>()->m_pMtxList[i].m, b.As<DvMatrixShot>()->m_pMtxList[i].m));
}

// A material motion moves no node: the posture it makes and the node's local
// matrix it gives are the initial pose's, as the matrix makers give, not
// what the buffers held before.
TEST_F(DvMatrixShotTest, AMotionThatMovesNoNodeGivesTheInitialPosture)
{
    DvMotion* mat = NewMotion(img_.matMotion);
    ASSERT_NE(mat->GetQnMotion(), nullptr);
    // This is the precondition of the test: with the node bit set, the motion would be allowed to
    // move nodes and the comparison with the initial pose would mean nothing.
    ASSERT_EQ(mat->GetQnMotion()->fType & QNF_MOTIONTYPE_NODE, 0u);
    Buffer initial(DvMatrixShotGetSize(figure_)), made(DvMatrixShotGetSize(figure_));
    DvInitMatrixShot(initial.As<DvMatrixShot>(), figure_);
    DvInitMatrixShot(made.As<DvMatrixShot>(), figure_);
    DvMatrixShotMakeByModel(initial.As<DvMatrixShot>(), figure_, nullptr);

    Buffer ps(DvPostureShotGetSize(figure_));
    auto* posture = ps.As<DvPostureShot>();
    DvInitPostureShot(posture, figure_);
    // The bend pose is written first on purpose. If the next call left the records alone, this
    // pose would remain and be compared with the initial one.
    ASSERT_EQ(DvPostureShotMakeByMotion(posture, figure_, bend_, 20.0f), 1);
    ASSERT_EQ(DvPostureShotMakeByMotion(posture, figure_, mat, 5.0f), 1);
    DvMatrixShotMakeByPostureShot(made.As<DvMatrixShot>(), figure_, posture, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(made.As<DvMatrixShot>()->m_pMtxList[i].m, initial.As<DvMatrixShot>()->m_pMtxList[i].m)) << i;
    }

    PxMatrix want, local;
    figure_->_getHandle()->GetNodeMatrix(&want, 2);
    // Four bytes of 0x7F read as a float of about 3.4e38, so an element that GetLocalMatrix does
    // not write cannot pass for a close match.
    std::memset(&local, 0x7F, sizeof local);
    EXPECT_TRUE(mat->GetLocalMatrix(&local, figure_, 5.0f, 2));
    EXPECT_TRUE(Near(local.m, want.m));
    DvModelManagerScope::Release(mat);
}

// The rate is the weight of the first motion. Both ends are checked by two routes, matrices linked
// directly and matrices made from a linked posture, against each motion's pose made alone.
TEST_F(DvMatrixShotTest, LinkRateOneTakesTheFirstMotionAndZeroTheSecond)
{
    Buffer link(DvMatrixShotGetSize(figure_)), first(DvMatrixShotGetSize(figure_)), second(DvMatrixShotGetSize(figure_));
    for (Buffer* b : {&link, &first, &second}) DvInitMatrixShot(b->As<DvMatrixShot>(), figure_);
    DvMatrixShotMakeByMotion(first.As<DvMatrixShot>(), figure_, bend_, 20.0f, nullptr);
    DvMatrixShotMakeByMotion(second.As<DvMatrixShot>(), figure_, sway_, 0.0f, nullptr);
    // The two poses differ at the top node.
    ASSERT_FALSE(Near(first.As<DvMatrixShot>()->m_pMtxList[2].m, second.As<DvMatrixShot>()->m_pMtxList[2].m));
    Buffer ps(DvPostureShotGetSize(figure_));
    auto* posture = ps.As<DvPostureShot>();
    DvInitPostureShot(posture, figure_);
    Buffer fromPosture(DvMatrixShotGetSize(figure_));
    DvInitMatrixShot(fromPosture.As<DvMatrixShot>(), figure_);
    struct Case {
        float   rate;
        Buffer* want;
    };
    for (Case c : {Case{1.0f, &first}, Case{0.0f, &second}}) {
        SCOPED_TRACE(c.rate);
        // The frames, 20 for the first motion and 0 for the second, are those of the two
        // references, so at either end of the rate nothing but the unused motion could cause a
        // difference.
        DvMatrixShotMakeByMotionLink(link.As<DvMatrixShot>(), figure_, bend_, 20.0f, sway_, 0.0f, c.rate, nullptr);
        DvPostureShotMakeByMotionLink(posture, figure_, bend_, 20.0f, sway_, 0.0f, c.rate);
        DvMatrixShotMakeByPostureShot(fromPosture.As<DvMatrixShot>(), figure_, posture, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Near(link.As<DvMatrixShot>()->m_pMtxList[i].m, c.want->As<DvMatrixShot>()->m_pMtxList[i].m));
            EXPECT_TRUE(Near(fromPosture.As<DvMatrixShot>()->m_pMtxList[i].m, c.want->As<DvMatrixShot>()->m_pMtxList[i].m));
        }
    }
}

// A motion that moves no node (a list of another kind) fills the makers'
// temporary lists with the model's initial pose: the pose of that motion,
// and a link that takes all of it, is then the model's own in every maker.
TEST_F(DvMatrixShotTest, AMotionOfAnotherKindGivesTheInitialPoseToEveryLink)
{
    const size_t size = DvMatrixShotGetSize(figure_);
    Buffer model(size), single(size), link(size), fromPosture(size), viaPosture(size);
    for (Buffer* b : {&model, &single, &link, &fromPosture, &viaPosture}) DvInitMatrixShot(b->As<DvMatrixShot>(), figure_);
    DvMatrixShotMakeByModel(model.As<DvMatrixShot>(), figure_, nullptr);
    Buffer linked(DvPostureShotGetSize(figure_)), start(DvPostureShotGetSize(figure_));
    for (Buffer* b : {&linked, &start}) DvInitPostureShot(b->As<DvPostureShot>(), figure_);
    DvPostureShotMakeByModel(start.As<DvPostureShot>(), figure_);

    QNS_MOTION* other = bend_->GetQnMotion();
    ASSERT_NE(other, nullptr);
    const Uint32 kept = other->fType;
    // Clearing the bit in the loaded motion turns bend_ into a motion of another kind while its
    // data stays. The change is shared by every user of the motion, so the old value is kept for
    // restoring.
    other->fType &= ~QNF_MOTIONTYPE_NODE;
    // Heap blocks that held something else before, as the makers' lists do.
    std::vector<void*> dirty;
    // All eight blocks are held at once before any is freed, so they are distinct pieces of the
    // heap. Later allocations may then get memory full of 0x7F, and a temporary list left unfilled
    // would give huge values instead of a plausible pose.
    for (int i = 0; i < 8; ++i) {
        void* p = PxHeapAlloc(sizeof(QNS_TRS) * 3 * size_t(figure_->GetQnObject()->nNode));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x7F, sizeof(QNS_TRS) * 3 * size_t(figure_->GetQnObject()->nNode));
        dirty.push_back(p);
    }
    for (void* p : dirty) PxHeapFree(p);

    DvMatrixShotMakeByMotion(single.As<DvMatrixShot>(), figure_, bend_, 20.0f, nullptr);
    DvMatrixShotMakeByMotionLink(link.As<DvMatrixShot>(), figure_, bend_, 20.0f, sway_, 0.0f, 1.0f, nullptr);
    DvPostureShotMakeByMotionLink(linked.As<DvPostureShot>(), figure_, bend_, 20.0f, sway_, 0.0f, 1.0f);
    // The matrices are taken from linked before the next call receives it as its destination.
    DvMatrixShotMakeByPostureShot(fromPosture.As<DvMatrixShot>(), figure_, linked.As<DvPostureShot>(), nullptr);
    {
        PxCaptureOutput quiet;   // the posture link reports itself as not implemented
        // Both sides of this link are the initial pose, start through the model and bend_ through
        // its cleared bit, so the expected result does not depend on which side the rate picks.
        DvPostureShotMakeByPostureShotLink(linked.As<DvPostureShot>(), figure_, start.As<DvPostureShot>(), bend_, 20.0f,
                                           0.0f);
        DvMatrixShotMakeByPostureShotLink(viaPosture.As<DvMatrixShot>(), figure_, start.As<DvPostureShot>(), bend_,
                                          20.0f, 0.0f);
    }
    Buffer fromLinked(size);
    DvInitMatrixShot(fromLinked.As<DvMatrixShot>(), figure_);
    DvMatrixShotMakeByPostureShot(fromLinked.As<DvMatrixShot>(), figure_, linked.As<DvPostureShot>(), nullptr);
    // Put back only after the last maker has run, and before TearDown releases bend_.
    other->fType = kept;

    const DvMatrixShot* want = model.As<DvMatrixShot>();
    for (PxSint32 i = 0; i < want->m_nNode; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(single.As<DvMatrixShot>()->m_pMtxList[i].m, want->m_pMtxList[i].m));
        EXPECT_TRUE(Near(link.As<DvMatrixShot>()->m_pMtxList[i].m, want->m_pMtxList[i].m));
        EXPECT_TRUE(Near(fromPosture.As<DvMatrixShot>()->m_pMtxList[i].m, want->m_pMtxList[i].m));
        EXPECT_TRUE(Near(viaPosture.As<DvMatrixShot>()->m_pMtxList[i].m, want->m_pMtxList[i].m));
        EXPECT_TRUE(Near(fromLinked.As<DvMatrixShot>()->m_pMtxList[i].m, want->m_pMtxList[i].m));
    }
}

// A copy of n matrices starting at node top is accepted only when top is not negative and top + n
// does not exceed the node count. A refused copy returns 0 and writes no matrix, not even those
// that would fit.
TEST_F(DvMatrixShotTest, CopyIntoTheNodeMatricesIsRefusedPastTheNodeCount)
{
    Buffer buf(DvMatrixShotGetSize(figure_));
    auto* shot = buf.As<DvMatrixShot>();
    DvInitMatrixShot(shot, figure_);
    const PxSint32 count = shot->m_nNode;
    // The source holds exactly count matrices, so the case asking for count + 1 has to be refused
    // before the source is read to its end.
    std::vector<PxMatrix> src(static_cast<size_t>(count));
    for (PxSint32 i = 0; i < count; ++i) {
        src[size_t(i)] = PX_UNIT_MATRIX;
        src[size_t(i)].m[12] = float(100 + i);
    }
    struct Case {
        int  top, n;
        bool ok;
    };
    // With the figure's three nodes: top 2 with 2 matrices would end at 4 and is refused, top 2
    // with 1 ends at 3 and fits.
    const Case cases[] = {{2, count - 1, false}, {2, count - 2, true}, {0, count, true}, {-1, 1, false}, {0, count + 1, false}};
    for (Case c : cases) {
        SCOPED_TRACE(::testing::Message() << "top " << c.top << " count " << c.n);
        // Reset for every case, so that what an accepted case wrote is not taken for a write of
        // the next one.
        for (PxSint32 i = 0; i < count; ++i) shot->m_pMtxList[i].m[12] = -1.0f;
        EXPECT_EQ(DvCopyMatrixShotMatrix(shot, c.top, src.data(), c.n), c.ok ? 1 : 0);
        for (PxSint32 i = 0; i < count; ++i) {
            // For top 2 and one matrix, node 2 expects 100 + 2 - 2 = 100, the first source matrix,
            // while nodes 0 and 1 still hold -1.
            const bool written = c.ok && i >= c.top && i < c.top + c.n;
            EXPECT_EQ(shot->m_pMtxList[i].m[12], written ? float(100 + i - c.top) : -1.0f) << "node " << i;
        }
    }
}

// ---- the node-matrix walk ------------------------------------------------------------

namespace {

// A chain of nodes under one root, built in code.
struct Chain {
    // The object points into this vector, so a node changed through nodes is also changed for the
    // walk.
    std::vector<QNS_NODE> nodes;
    QNS_OBJECT obj{};
    // Appends a node and returns its index, which serves as the parent of the next. The parent is
    // -1 for the root or an index returned earlier, so parents come before their children in the
    // list.
    Sint32 Add(Sint32 parent, QNS_VECTOR t, Uint32 type = 0)
    {
        QNS_NODE n{};
        n.fType = type;
        n.iMatrix = Sint16(nodes.size());
        n.iParent = Sint16(parent);
        // Siblings are not linked: a second child given to the same parent would replace the first
        // in iChild, and a walk along the links would no longer reach the first.
        n.iChild = n.iSibling = -1;
        n.Translation = t;
        n.Scaling = {1, 1, 1};
        n.InvInitMtx = qngUnitMatrix;
        // Done before push_back, while nodes.size() is still the index that the new node will get.
        if (parent >= 0) nodes[size_t(parent)].iChild = Sint16(nodes.size());
        nodes.push_back(n);
        obj.nNode = Sint32(nodes.size());
        obj.nMtxPal = obj.nNode;
        // Set again on every call because push_back may move the nodes to new storage.
        obj.pNodeList = nodes.data();
        return obj.nNode - 1;
    }
};

// The rotation is a unit quaternion about Z, built from half the angle in radians: a quarter turn
// gives (0, 0, 0.7071, 0.7071) in x, y, z, w order.
QNS_TRS Trs(QNS_VECTOR t, float angleZ, float scale = 1.0f)
{
    QNS_TRS r{};
    r.Translation = {t.x, t.y, t.z, 0};
    r.Rotation = {0, 0, std::sin(angleZ / 2), std::cos(angleZ / 2)};
    r.Scaling = {scale, scale, scale, 0};
    return r;
}

struct Call {
    PxSint32  node;
    uintptr_t param;
};
// The model function is a plain function that gets no test object, so its calls are gathered in a
// global list. Each test clears it before the walk whose calls it counts.
std::vector<Call> s_calls;
void Record(PxSint32 node, PxMatrix* m, uintptr_t param)
{
    s_calls.push_back({node, param});
    // The matrix is changed in place, and only for this one parameter value, so the other flagged
    // nodes are recorded but not moved.
    if (param == 0xBEEF) m->m[13] += 5.0f;   // moves the node (and its children) up
}

}  // namespace

// Every node has its own turn and scale, and the base is shifted, so a walk that multiplied in the
// wrong order or dropped a parent's scale would not match.
TEST(DvQnCalcMatrixListTRSList, PlainNodesMatchTheLibrarysWalk)
{
    Chain c;
    c.Add(-1, {1, 0, 0});
    c.Add(0, {0, 2, 0});
    c.Add(1, {0, 0, 3});
    const QNS_TRS trs[3] = {Trs({1, 0, 0}, 0.5f, 2.0f), Trs({0, 2, 0}, -0.25f), Trs({0, 0, 3}, 1.0f, 0.5f)};
    QNS_MATRIX base;
    qnMakeTranslateMatrix(&base, 3, 4, 5);
    QNS_MATRIX want[3], got[3];
    ASSERT_TRUE(qnCalcMatrixListTRSList(want, &c.obj, trs, &base));
    // The walk takes matrices as arrays of 16 floats, hence the casts. The null last argument
    // means that no node has flags.
    DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(got), &c.obj, trs, reinterpret_cast<float(*)[16]>(&base),
                              nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(got[i].m, want[i].m)) << "node " << i;
}

// Inverse-kinematics chains are solved as the library's own walk solves them
// (two-bone and one-bone joints, their effectors written by the chain), and
// the model function is not called for their nodes.
TEST(DvQnCalcMatrixListTRSList, IkChainsMatchTheLibrarysWalkWithoutCallbacks)
{
    struct Case {
        const char* name;
        bool        twoBone;
    } cases[] = {{"two bones", true}, {"one bone", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chain c;
        c.Add(-1, {0, 1, 0});
        std::vector<Sint32> chain;
        if (k.twoBone) {
            chain.push_back(c.Add(0, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT1));
            chain.push_back(c.Add(chain[0], {1, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT2));
            chain.push_back(c.Add(chain[1], {1.2f, 0.8f, 0}, QNF_NODETYPE_SIIK_EFFECTOR));
            // Bone lengths are set by index after the joints are added, since a reference kept
            // across Add could be left pointing at old storage. The effector's offset (1.2, 0.8)
            // is about 1.44 long, less than the two bones' 2.
            c.nodes[size_t(chain[0])].SIIKBoneLength = 1.0f;
            c.nodes[size_t(chain[1])].SIIKBoneLength = 1.0f;
        } else {
            chain.push_back(c.Add(0, {0, 0, 0}, QNF_NODETYPE_SIIK_1BONE_JOINT));
            chain.push_back(c.Add(chain[0], {0.6f, 0.8f, 0}, QNF_NODETYPE_SIIK_EFFECTOR));
            c.nodes[size_t(chain[0])].SIIKBoneLength = 1.0f;
        }
        // A plain node below the effector: its matrix is right only if the chain's result is
        // handed on to the children.
        const Sint32 leaf = c.Add(chain.back(), {0, 0.5f, 0});
        std::vector<QNS_TRS> trs(size_t(c.obj.nNode));
        for (Sint32 i = 0; i < c.obj.nNode; ++i) {
            const QNS_VECTOR& t = c.nodes[size_t(i)].Translation;
            // Only the root is turned, so the chain is solved in a frame that is not aligned with
            // the axes.
            trs[size_t(i)] = Trs(t, i == 0 ? 0.3f : 0.0f);
        }
        QNS_MATRIX base;
        qnMakeTranslateMatrix(&base, 2, 0, -1);
        std::vector<QNS_MATRIX> want(trs.size()), got(trs.size());
        ASSERT_TRUE(qnCalcMatrixListTRSList(want.data(), &c.obj, trs.data(), &base));
        // Every node carries a bit that selects plain nodes for the model function, so a missing
        // call for a chain node comes from its type and not from its flags.
        std::vector<DvQnTree> flags(trs.size(), DvQnTree{0x40000, 7});
        s_calls.clear();
        ASSERT_TRUE(DvCallbackSetModelFunction(&Record));
        DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(got.data()), &c.obj, trs.data(),
                                  reinterpret_cast<float(*)[16]>(&base), flags.data());
        for (size_t i = 0; i < trs.size(); ++i) EXPECT_TRUE(Near(got[i].m, want[i].m)) << "node " << i;
        // Only the root and the leaf are plain nodes.
        ASSERT_EQ(s_calls.size(), 2u);
        EXPECT_EQ(s_calls[0].node, 0);
        EXPECT_EQ(s_calls[1].node, leaf);
    }
}

// Such a node takes its position through its parent but its rotation from the root, so the
// parent's turn moves it without turning it.
TEST(DvQnCalcMatrixListTRSList, BaseOrientationNodeKeepsTheRootsRotationAndFollowsItsParent)
{
    Chain c;
    c.Add(-1, {0, 0, 0});
    c.Add(0, {0, 1, 0});
    c.Add(1, {0, 1, 0}, QNF_NODETYPE_BASE_ORIENTATION);
    const float quarter = 3.14159265f / 2;
    // The middle node turns a quarter about Z; the last would add another.
    const QNS_TRS trs[3] = {Trs({0, 0, 0}, 0), Trs({0, 1, 0}, quarter), Trs({0, 1, 0}, quarter)};
    QNS_MATRIX m[3];
    DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(m), &c.obj, trs, nullptr, nullptr);
    // Position: one up, then one along the turned parent's y (which points to -x).
    EXPECT_NEAR(m[2].m[12], -1.0f, 1e-5f);
    // The middle node is at (0, 1, 0) and its y axis points to (-1, 0, 0), so one unit along it
    // ends at (-1, 1, 0).
    EXPECT_NEAR(m[2].m[13], 1.0f, 1e-5f);
    // Orientation: the root's (unit) and then only its own quarter turn.
    EXPECT_NEAR(m[2].m[0], 0.0f, 1e-5f);
    // The first column is (0, 1) after a quarter turn. With the parent's quarter added it would be
    // a half turn, and the column would be (-1, 0).
    EXPECT_NEAR(m[2].m[1], 1.0f, 1e-5f);
    EXPECT_NEAR(m[1].m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1].m[1], 1.0f, 1e-5f);
}

// Checks which flag bits select a node, that its builtin_flag arrives as the parameter, and that a
// matrix changed by the function is the one the children build on.
TEST(DvQnCalcMatrixListTRSList, ModelFunctionRunsOnFlaggedNodesAndItsChangeIsInherited)
{
    Chain c;
    c.Add(-1, {0, 0, 0});
    c.Add(0, {0, 1, 0});
    c.Add(1, {0, 1, 0});
    const QNS_TRS trs[3] = {Trs({0, 0, 0}, 0), Trs({0, 1, 0}, 0), Trs({0, 1, 0}, 0)};
    ASSERT_TRUE(DvCallbackSetModelFunction(&Record));
    ASSERT_TRUE(DvCallbackSetModelFunction(nullptr));   // null keeps it
    EXPECT_EQ(DvCallbackGetModelFunction(), &Record);
    struct Case {
        const char*          name;
        std::vector<DvQnTree> flags;
        std::vector<PxSint32> called;
        float                 topY;
    };
    // Each node is one unit above its parent, so the top is at 2. When the middle node is raised
    // from 1 to 6, the top follows to 7. In the last case 0x80000 alone and 0x40000 alone each
    // select their node.
    const Case cases[] = {
        {"no node flagged", {{0, 0}, {0, 0}, {0, 0}}, {}, 2.0f},
        {"other bits only", {{0x20000, 7}, {0x100000, 7}, {0x1, 7}}, {}, 2.0f},
        {"middle node moved", {{0, 0}, {0x40000, 0xBEEF}, {0, 0}}, {1}, 7.0f},
        {"both selection bits", {{0x80000, 1}, {0, 0}, {0x40000, 2}}, {0, 2}, 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        s_calls.clear();
        QNS_MATRIX m[3];
        DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(m), &c.obj, trs, nullptr, k.flags.data());
        // Fatal on a mismatch, because the loop below indexes the expected list by the number of
        // recorded calls.
        ASSERT_EQ(s_calls.size(), k.called.size());
        for (size_t i = 0; i < s_calls.size(); ++i) {
            EXPECT_EQ(s_calls[i].node, k.called[i]);
            EXPECT_EQ(s_calls[i].param, k.flags[size_t(k.called[i])].builtin_flag);
        }
        EXPECT_NEAR(m[2].m[13], k.topY, 1e-5f);
    }
    // Without node flags nobody is called.
    s_calls.clear();
    // Record is still installed at this point, so the empty list comes from the null flags alone.
    QNS_MATRIX m[3];
    DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(m), &c.obj, trs, nullptr, nullptr);
    EXPECT_TRUE(s_calls.empty());
}
