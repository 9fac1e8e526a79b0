// Matrix lists against the palette walk, single-node matrices against the
// lists, and pose lists: blending in three modes, linking, pose palettes.
#include "qnTestModels.h"

namespace {

// A tree with two roots, every rotation order, scales, a normalise bit and
// a two-bone chain; no node applies its inverse bind matrix, so palette
// slots are world matrices.
struct Rig {
    // Node indices follow the order of the Add calls in the constructor, from 0 for the first root
    // to 5 for the second. The tests size their arrays at six and name nodes by these numbers, so
    // adding or moving a node here means changing them too.
    TestModel m;
    Rig()
    {
        const Uint32 w = QNF_NODETYPE_NO_INVINITMTX;
        const Sint32 r = m.Add(-1, {0, 1, 0}, {0x100, 0x200, 0x300}, w);
        // The children inherit this Y scale of 2, which gives the normalise-Y bit on the next node
        // something to undo. With a unit scale that bit would change nothing in the initial pose.
        m.nodes[r].Scaling = {1, 2, 1};
        const Sint32 a = m.Add(r, {1, 0, 0}, {0, 0x1000, 0}, w | QNF_NODETYPE_ROTATE_XZY | QNF_NODETYPE_NORMALIZE_Y);
        m.Add(a, {0, 1, 0}, {0x0800, 0, 0x0400}, w | QNF_NODETYPE_ROTATE_ZXY);
        const Sint32 b = m.Add(r, {-1, 0, 0}, {0, 0, 0x2000}, w);
        m.Add(b, {0, 0, 1}, {0, 0, 0}, w, -1);  // no palette slot
        m.Add(-1, {5, 0, 0}, {0x4000, 0, 0}, w);  // a second root
        // Runs after the last node and scale are set. The no-inverse bit keeps the bind matrices
        // out of the palettes, but PaletteFromAListRebasesIt clears that bit and then depends on
        // them.
        m.BindInitialPose();
    }
};

// Translation, Euler, quaternion, scaling and user channels of several key
// kinds on several nodes, sorted by node.
struct RigMotion {
    TestMotion tm;
    // Points at the motion held inside tm, so a copied RigMotion would still refer to the
    // original's motion.
    QNS_MOTION* mot;
    // Each channel has its keys at frames 0 and 10. Node 4 gets no channel, so a node at rest is
    // also covered inside a moving tree.
    RigMotion()
    {
        // At frame 3.5 the linear weight is 0.35, which puts node 0 at (0.7, 1.7, 1.4).
        tm.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR,
                                      {{0, {0, 1, 0}}, {10, {2, 3, 4}}});
        // The key type holds a frame and one angle; the channel flag, not the type's name, picks
        // the axis, here Y.
        tm.Add<QNS_MOTION_KEY_ROTATION_X>(1, QNF_SUBMOTION_ROTATION_Y, QNF_SMOTIPTYPE_LINEAR,
                                          {{0, 0}, {10, 0x3000}});
        // Read as offsets from their keys, the handles (3, 0.3) and (-3, -0.3) lie on the straight
        // line from 1 to 2, so the curve gives 1.35 at frame 3.5.
        tm.Add<QNS_MOTION_KEY_FLOAT_BEZIER>(1, QNF_SUBMOTION_SCALING_X, QNF_SMOTIPTYPE_BEZIER,
                                            {{0, 1, {{0, 0}, {3, 0.3f}}}, {10, 2, {{-3, -0.3f}, {0, 0}}}});
        QNS_QUATERNION q0, q1;
        qnMakeRotateAxisQuaternion(&q0, 1, 1, 0, 0x0400);
        qnMakeRotateAxisQuaternion(&q1, 0, 1, 1, 0x2400);
        tm.Add<QNS_MOTION_KEY_QUATERNION>(2, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SLERP, {{0, q0}, {10, q1}});
        tm.Add<QNS_MOTION_KEY_ROTATION_XYZ_A16>(3, QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE16,
                                                QNF_SMOTIPTYPE_LINEAR, {{0, {0, 0, 0}}, {10, {0x1000, 0, -0x800}}});
        // Drives the second root, so a motion also reaches a tree that starts straight from the
        // base. Only Z has a channel; X stays at the node's own 5.
        tm.Add<QNS_MOTION_KEY_FLOAT_SI_SPLINE>(5, QNF_SUBMOTION_TRANSLATION_Z, QNF_SMOTIPTYPE_SISPLINE,
                                               {{0, 0, {0, 1}}, {10, 5, {1, 0}}});
        mot = tm.Motion();
    }
};

// A turn together with an offset, so a path that drops the base or multiplies it on the wrong side
// gives a visibly different matrix. It has no scale, so it leaves the lengths in the rig alone.
QNS_MATRIX Base()
{
    QNS_MATRIX b;
    qnMakeRotateYMatrix(&b, 0x1234);
    // The offset is taken along the axes already turned by the line above, so the origin lands at
    // the rotated (3, -1, 2). Swapping the two steps would give another base.
    qnTranslateMatrix(&b, &b, 3, -1, 2);
    return b;
}

}  // namespace

// Computes the same world matrices by three routes and compares them node by node. Lists are
// indexed by node and palettes by the node's iMatrix, so the loop has to translate between the
// two.
TEST(qnMatrixList, InitialPoseListEqualsThePaletteWalk)
{
    Rig rig;
    const QNS_MATRIX base = Base();
    // The palette starts at zero, so a slot the walk fails to write shows up as a mismatch instead
    // of leftover stack contents.
    QNS_MATRIX list[6], pal[6] = {};
    TestStack stk;
    // Object() comes before the first use of m.obj in each test here; later calls pass the same
    // object directly.
    ASSERT_TRUE(qnCalcMatrixList(list, rig.m.Object(), &base));
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, &rig.m.obj, &base, stk.Get(), 0));
    for (Sint32 i = 0; i < 6; ++i) {
        const Sint32 slot = rig.m.nodes[i].iMatrix;
        // Node 4 has slot -1 and would index before the array. Its list entry is still checked
        // through the single-node call below.
        if (slot >= 0) {
            EXPECT_MATRIX_NEAR(list[i], pal[slot], 1e-5f) << "node " << i;
        }
        QNS_MATRIX one;
        ASSERT_TRUE(qnCalcNodeMatrix(&one, &rig.m.obj, i, &base));
        EXPECT_MATRIX_NEAR(one, list[i], 1e-5f) << "node " << i;
    }
    // the second root starts from the base
    QNS_MATRIX want;
    // Node 5 has no parent, so nothing of node 0 may enter its matrix. The expected value applies
    // the node's translation first and then its rotation; its scale is one.
    qnTranslateMatrix(&want, &base, 5, 0, 0);
    qnRotateXMatrix(&want, &want, 0x4000);
    EXPECT_MATRIX_NEAR(list[5], want, 1e-5f);
}

TEST(qnMatrixList, MotionListEqualsThePaletteWalkAndSingleNodes)
{
    Rig rig;
    RigMotion rm;
    const QNS_MATRIX base = Base();
    // Frames 0 and 10 hit the first and last keys, while 3.5 makes each channel interpolate.
    for (Float frame : {0.0f, 3.5f, 10.0f}) {
        // The arrays and the stack are made anew for each frame, so a stale result from the frame
        // before cannot make a comparison pass.
        QNS_MATRIX list[6], pal[6] = {};
        TestStack stk;
        ASSERT_TRUE(qnCalcMatrixListMotion(list, rig.m.Object(), rm.mot, frame, &base));
        ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, &rig.m.obj, rm.mot, frame, &base, stk.Get(), 0));
        for (Sint32 i = 0; i < 6; ++i) {
            const Sint32 slot = rig.m.nodes[i].iMatrix;
            if (slot >= 0) {
                EXPECT_MATRIX_NEAR(list[i], pal[slot], 1e-5f) << "node " << i << " frame " << frame;
            }
            QNS_MATRIX one;
            ASSERT_TRUE(qnCalcNodeMatrixMotion(&one, &rig.m.obj, i, rm.mot, frame, &base));
            EXPECT_MATRIX_NEAR(one, list[i], 1e-5f) << "node " << i << " frame " << frame;
        }
    }
}

// The base can enter at either stage: a unit list rebased while the palette is built must equal a
// list that already holds the base, built with none.
TEST(qnMatrixList, PaletteFromAListRebasesIt)
{
    Rig rig;
    // With the bit cleared, each slot becomes the world matrix times the node's inverse bind
    // matrix. Without this step the palettes would be plain world matrices and the identity check
    // at the end would fail.
    for (auto& n : rig.m.nodes) n.fType &= ~Uint32(QNF_NODETYPE_NO_INVINITMTX);
    const QNS_MATRIX base = Base();
    QNS_MATRIX unitList[6], baseList[6], a[6], b[6];
    ASSERT_TRUE(qnCalcMatrixList(unitList, rig.m.Object(), nullptr));
    ASSERT_TRUE(qnCalcMatrixList(baseList, &rig.m.obj, &base));
    // The base multiplies from the left, giving base * world * inverse bind. In the initial pose
    // the last two cancel and the base alone remains.
    ASSERT_TRUE(qnCalcMatrixPaletteMatrixList(a, &rig.m.obj, unitList, &base));
    ASSERT_TRUE(qnCalcMatrixPaletteMatrixList(b, &rig.m.obj, baseList, nullptr));
    for (Sint32 i = 0; i < 6; ++i) {
        const Sint32 slot = rig.m.nodes[i].iMatrix;
        if (slot >= 0) {
            EXPECT_MATRIX_NEAR(a[slot], b[slot], 1e-5f) << "node " << i;
        }
    }
    // with the inverse bind matrices the initial pose is the identity
    EXPECT_MATRIX_NEAR(a[2], base, 1e-5f);
}

// A joint's matrix depends on an effector further down the tree, so the single-node call cannot
// work from the ancestors alone. Asking for each part of the chain by itself checks that it solves
// the same chain as the list.
TEST(qnMatrixList, SecondJointSingleNodeEqualsItsListEntry)
{
    TestModel m;
    m.Add(-1, {0, 0, 0});
    const Sint32 j1 = m.Add(0, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT1);
    const Sint32 j2 = m.Add(j1, {1, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT2);
    const Sint32 e = m.Add(j2, {1, 1, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_EFFECTOR);
    m.Add(e, {0, 1, 0});
    // Two bones of length 1 reach any target up to 2 away from the first joint.
    m.nodes[j1].SIIKBoneLength = m.nodes[j2].SIIKBoneLength = 1.0f;
    TestMotion tm;
    // At frame 6 the target is (0.4, 1.3, 0.3), about 1.39 from the first joint at the origin.
    // That is within reach, so the chain has to bend.
    tm.Add<QNS_MOTION_KEY_FLOAT3>(e, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR,
                                  {{0, {1, 1, 0}}, {10, {0, 1.5f, 0.5f}}});
    QNS_MOTION* mot = tm.Motion();
    QNS_MATRIX list[5];
    ASSERT_TRUE(qnCalcMatrixListMotion(list, m.Object(), mot, 6, nullptr));
    // Index 4 is the plain node under the effector; it shows whether the solved chain is passed on
    // to its children.
    for (Sint32 i : {j1, j2, e, 4}) {
        QNS_MATRIX one;
        ASSERT_TRUE(qnCalcNodeMatrixMotion(&one, &m.obj, i, mot, 6, nullptr));
        EXPECT_MATRIX_NEAR(one, list[i], 1e-5f) << "node " << i;
    }
}

// A two-bone chain and a one-bone chain between plain nodes, under a base
// matrix: channels on the joints and the effectors, a child under each
// effector, a sibling after each chain, and an effector bit on a node
// outside any chain. The list, palette and single-node paths must agree on
// every node, under a motion and from the poses the motion gives.
TEST(qnMatrixList, ChainsAgreeAcrossTheListPaletteAndSingleNodePaths)
{
    TestModel m;
    const Uint32 w = QNF_NODETYPE_NO_INVINITMTX;
    const Sint32 root = m.Add(-1, {0, 1, 0}, {0, 0x0800, 0}, w);
    const Sint32 j1 = m.Add(root, {0, 0, 0}, {0, 0, 0}, w | QNF_NODETYPE_SIIK_2BONE_JOINT1);
    const Sint32 j2 = m.Add(j1, {1, 0, 0}, {0, 0, 0}, w | QNF_NODETYPE_SIIK_2BONE_JOINT2);
    const Sint32 e = m.Add(j2, {1.2f, 0.9f, 0.3f}, {0, 0, 0}, w | QNF_NODETYPE_SIIK_EFFECTOR);
    m.Add(e, {0, 0.5f, 0}, {0x0400, 0, 0}, w);
    m.Add(j2, {0, 0, 0.5f}, {0, 0, 0}, w);   // the second joint's later sibling
    m.Add(j1, {0.2f, 0, 0}, {0, 0, 0}, w);   // the first joint's later child
    const Sint32 arm = m.Add(root, {-1, 0, 0}, {0, 0, 0x0400}, w);
    const Sint32 k = m.Add(arm, {0, 0, 0}, {0, 0, 0}, w | QNF_NODETYPE_SIIK_1BONE_JOINT);
    const Sint32 ke = m.Add(k, {-1.5f, 1, 0}, {0, 0, 0}, w | QNF_NODETYPE_SIIK_EFFECTOR);
    m.Add(ke, {0.3f, 0, 0}, {0, 0, 0}, w);
    const Sint32 loose = m.Add(arm, {0, -1, 0.5f}, {0x0200, 0, 0}, w | QNF_NODETYPE_SIIK_EFFECTOR);
    m.Add(-1, {4, 0, 0}, {0, 0x0400, 0}, w);   // a second root
    m.nodes[j1].SIIKBoneLength = 1.0f;
    m.nodes[j2].SIIKBoneLength = 1.0f;
    m.nodes[k].SIIKBoneLength = 1.0f;
    // Comes to 13. The second root was added last, so n - 1 names it when its channel is added
    // below.
    const Sint32 n = Sint32(m.nodes.size());

    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(root, QNF_SUBMOTION_ROTATION_Z, QNF_SMOTIPTYPE_LINEAR, {{0, 0}, {10, 0x1000}});
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(j1, QNF_SUBMOTION_ROTATION_X, QNF_SMOTIPTYPE_LINEAR, {{0, 0}, {10, 0x0800}});
    // At frame 6 this gives (0.72, 1.26, -0.24). The first joint sits at (0, 1, 0) before the
    // base, about 0.8 away, so the two unit bones can reach the target.
    tm.Add<QNS_MOTION_KEY_FLOAT3>(e, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR,
                                  {{0, {1.2f, 0.9f, 0.3f}}, {10, {0.4f, 1.5f, -0.6f}}});
    tm.Add<QNS_MOTION_KEY_FLOAT3>(ke, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR,
                                  {{0, {-1.5f, 1, 0}}, {10, {-0.5f, 2, 1}}});
    tm.Add<QNS_MOTION_KEY_FLOAT3>(loose, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR,
                                  {{0, {0, -1, 0.5f}}, {10, {1, -1, 0}}});
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(n - 1, QNF_SUBMOTION_ROTATION_Y, QNF_SMOTIPTYPE_LINEAR, {{0, 0}, {10, 0x2000}});
    QNS_MOTION* mot = tm.Motion();
    const QNS_MATRIX base = Base();
    const Float frame = 6;

    // No Add above names a palette slot, so slots run in node order and pal[i] can be compared
    // with list[i] directly. The no-inverse bit on each node makes both of them world matrices.
    std::vector<QNS_MATRIX> list(n), pal(n), poseList(n), posePal(n);
    std::vector<QNS_TRS> trs(n);
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixListMotion(list.data(), m.Object(), mot, frame, &base));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal.data(), nullptr, &m.obj, mot, frame, &base, stk.Get(), 0));
    // Samples the motion once into poses. The pose calls below take only these and no frame, so
    // any difference from the motion paths comes from how poses are turned into matrices.
    ASSERT_TRUE(qnCalcTRSListMotion(trs.data(), &m.obj, mot, frame));
    ASSERT_TRUE(qnCalcMatrixListTRSList(poseList.data(), &m.obj, trs.data(), &base));
    ASSERT_TRUE(qnCalcMatrixPaletteTRSList(posePal.data(), nullptr, &m.obj, trs.data(), &base, stk.Get(), 0));
    for (Sint32 i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(AllFinite(list[i]));
        EXPECT_MATRIX_NEAR(list[i], pal[i], 1e-5f);
        QNS_MATRIX one;
        ASSERT_TRUE(qnCalcNodeMatrixMotion(&one, &m.obj, i, mot, frame, &base));
        EXPECT_MATRIX_NEAR(one, list[i], 1e-5f);
        EXPECT_MATRIX_NEAR(poseList[i], posePal[i], 1e-5f);
        // poses go through quaternions of half angles; the effector bit
        // outside a chain places in base space only under a motion
        if (i != loose) {
            EXPECT_MATRIX_NEAR(poseList[i], list[i], 3e-4f);
        }
        // This check includes the loose effector: the pose paths must agree with each other there,
        // even though they differ from the motion list.
        ASSERT_TRUE(qnCalcNodeMatrixTRSList(&one, &m.obj, i, trs.data(), &base));
        EXPECT_MATRIX_NEAR(one, poseList[i], 1e-5f);
    }
    // Compares positions only: t, taken in the space of by, must land on the origin of got.
    // Orientation is covered by the matrix comparisons above.
    const auto expectAt = [](const QNS_MATRIX& got, const QNS_MATRIX& by, const QNS_VECTOR& t) {
        QNS_VECTOR want;
        qnTransformVector(&want, &by, &t);
        EXPECT_NEAR(Translation(got).x, want.x, 1e-4f);
        EXPECT_NEAR(Translation(got).y, want.y, 1e-4f);
        EXPECT_NEAR(Translation(got).z, want.z, 1e-4f);
    };
    const auto at = [&trs](Sint32 i) { return QNS_VECTOR{trs[i].Translation.x, trs[i].Translation.y, trs[i].Translation.z}; };
    expectAt(list[e], base, at(e));   // the two-bone chain reaches its target
    expectAt(list[loose], base, at(loose));
    // From poses the loose effector is an ordinary child, so the same translation is now measured
    // from its parent arm instead of the base.
    expectAt(poseList[loose], poseList[arm], at(loose));
}

TEST(qnMatrixList, IdentityPosesGiveTranslationChains)
{
    Rig rig;
    QNS_TRS trs[6];
    for (Sint32 i = 0; i < 6; ++i) {
        // Node i is moved by (i, 1, 0). Node 2 adds up its chain to x = 0 + 1 + 2 = 3 and y = 3,
        // while node 5 is a root and stays at (5, 1).
        trs[i].Translation = {Float(i), 1, 0, 0};
        trs[i].Rotation = {0, 0, 0, 1};
        // The poses replace the rig's own values, so the root's Y scale of 2 must not appear; if
        // it did, the heights below would grow.
        trs[i].Scaling = {1, 1, 1, 0};
    }
    QNS_MATRIX list[6];
    ASSERT_TRUE(qnCalcMatrixListTRSList(list, rig.m.Object(), trs, nullptr));
    // node 2 sits under 1 under 0
    EXPECT_MATRIX_NEAR(list[0], (QNS_MATRIX{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}}), 0.0f);
    EXPECT_NEAR(Translation(list[2]).x, 3.0f, 1e-6);
    EXPECT_NEAR(Translation(list[2]).y, 3.0f, 1e-6);
    EXPECT_NEAR(Translation(list[5]).x, 5.0f, 1e-6);
    EXPECT_NEAR(Translation(list[5]).y, 1.0f, 1e-6);
}

TEST(qnMatrixList, PosePaletteEqualsTheMotionPalette)
{
    Rig rig;
    RigMotion rm;
    const QNS_MATRIX base = Base();
    QNS_TRS trs[6];
    ASSERT_TRUE(qnCalcTRSListMotion(trs, rig.m.Object(), rm.mot, 4.0f));
    QNS_MATRIX a[6] = {}, b[6] = {}, list[6];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteTRSList(a, nullptr, &rig.m.obj, trs, &base, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(b, nullptr, &rig.m.obj, rm.mot, 4.0f, &base, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixListTRSList(list, &rig.m.obj, trs, &base));
    for (Sint32 i = 0; i < 6; ++i) {
        const Sint32 slot = rig.m.nodes[i].iMatrix;
        if (slot < 0) continue;
        // poses go through quaternions of half angles: the sine's error shows twice
        EXPECT_MATRIX_NEAR(a[slot], b[slot], 3e-4f) << "node " << i;
        // The tolerance is tighter here because both sides start from the same poses, so the
        // quaternion error is common to both.
        EXPECT_MATRIX_NEAR(list[i], a[slot], 2e-5f) << "node " << i;
    }
}

// Weight 0 must give the first motion alone and weight 1 the second. The frames differ, 3 and 7,
// so a swapped motion or frame would show.
TEST(qnMatrixList, LinkedPaletteAtTheEndsEqualsEachMotion)
{
    Rig rig;
    RigMotion rm, other;
    other.tm.subs[0].fType = QNF_SUBMOTION_TRANSLATION_Y;  // a different first channel
    other.mot = other.tm.Motion();
    QNS_MATRIX link[6] = {}, alone[6] = {};
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteLinkMotion(link, nullptr, rig.m.Object(), rm.mot, 3, other.mot, 7, 0.0f, nullptr,
                                              stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(alone, nullptr, &rig.m.obj, rm.mot, 3, nullptr, stk.Get(), 0));
    // All six slots are compared, although only five nodes have one. A slot that nothing writes is
    // zero in both arrays and so matches.
    for (int i = 0; i < 6; ++i) EXPECT_MATRIX_NEAR(link[i], alone[i], 3e-4f) << i;
    ASSERT_TRUE(qnCalcMatrixPaletteLinkMotion(link, nullptr, &rig.m.obj, rm.mot, 3, other.mot, 7, 1.0f, nullptr,
                                              stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(alone, nullptr, &rig.m.obj, other.mot, 7, nullptr, stk.Get(), 0));
    for (int i = 0; i < 6; ++i) EXPECT_MATRIX_NEAR(link[i], alone[i], 3e-4f) << i;
}

namespace {

// Two nodes; the motion moves node 0 and turns node 1 only.
struct BlendFixture {
    TestModel m;
    TestMotion tm;
    QNS_MOTION* mot;
    // Kept as a member because the tests use it again to build the rotation they expect.
    QNS_QUATERNION turn;
    BlendFixture()
    {
        m.Add(-1, {1, 2, 3}, {0x1000, 0, 0});
        m.nodes[0].Scaling = {2, 2, 2};
        m.Add(0, {0, 1, 0}, {0, 0x0800, 0});
        // Constant keys make the result independent of the frame while the motion plays. Only x
        // differs from the node's own (1, 2, 3).
        tm.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, {4, 2, 3}}});
        tm.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, {4, 2, 1}}});
        qnMakeRotateAxisQuaternion(&turn, 0, 0, 1, 0x2000);
        tm.Add<QNS_MOTION_KEY_QUATERNION>(1, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_CONSTANT, {{0, turn}});
        // Plays once over 0 to 10, so the tests use frame 5 for a motion that is evaluated and
        // frame 12 for one that has ended.
        mot = tm.Motion(QNF_MOTIONTYPE_ONCE, 0, 10);
    }
    // Fills two poses that differ from both the node values and the motion values, so each result
    // can be traced to its origin. The 7 in the w words shows whether a copy takes them along.
    void Source(QNS_TRS* src)
    {
        src[0] = {{10, 20, 30, 7}, {0, 0, 0, 1}, {1, 1, 1, 7}};
        qnMakeRotateAxisQuaternion(&src[1].Rotation, 1, 0, 0, 0x1000);
        src[1].Translation = {5, 5, 5, 7};
        src[1].Scaling = {3, 3, 3, 7};
    }
};

}  // namespace

TEST(qnTRS, BlendModes)
{
    BlendFixture f;
    QNS_TRS src[2], dst[2];
    // replace: the motion's channels, the node's own values for the rest
    f.Source(src);
    // The source has no part in this mode: a channel the motion lacks comes from the node, not
    // from src.
    ASSERT_TRUE(qnBlendMotion(dst, src, f.m.Object(), f.mot, 5, QNE_MOTIONBLEND_REPLACE_ALL));
    EXPECT_FLOAT_EQ(dst[0].Translation.x, 4);
    EXPECT_FLOAT_EQ(dst[0].Scaling.x, 4);
    EXPECT_FLOAT_EQ(dst[1].Rotation.z, f.turn.z);
    EXPECT_FLOAT_EQ(dst[1].Translation.y, 1);  // node 1's own translation
    // add translation: source + motion - initial; rotation-only node keeps its initial scale
    ASSERT_TRUE(qnBlendMotion(dst, src, &f.m.obj, f.mot, 5, QNE_MOTIONBLEND_ADD_TRANSLATION));
    EXPECT_FLOAT_EQ(dst[0].Translation.x, 10 + 4 - 1);
    EXPECT_FLOAT_EQ(dst[0].Translation.y, 20);
    // Node 1 has no translation channel, so its own value stands in for the motion's and cancels
    // against the initial one, leaving the source's 5.
    EXPECT_FLOAT_EQ(dst[1].Translation.x, 5 + 0 - 0);
    // The source's scale is 3; in this mode only translation is taken from the source.
    EXPECT_FLOAT_EQ(dst[1].Scaling.x, 1);
    EXPECT_FLOAT_EQ(dst[1].Rotation.z, f.turn.z);
    // add all: translation added, rotation composed onto the source, scale
    // multiplied; the w words of the destination stay
    dst[0].Translation.w = 99;
    ASSERT_TRUE(qnBlendMotion(dst, src, &f.m.obj, f.mot, 5, QNE_MOTIONBLEND_ADD_ALL));
    EXPECT_FLOAT_EQ(dst[0].Translation.z, 30);
    // Source scale times motion scale over initial scale: 1 * 4 / 2 = 2. The motion's values
    // include the initial scale, so it is divided out to avoid counting it twice.
    EXPECT_FLOAT_EQ(dst[0].Scaling.x, 1 * 4 / 2.0f);
    EXPECT_FLOAT_EQ(dst[0].Scaling.z, 1 * 1 / 2.0f);
    EXPECT_FLOAT_EQ(dst[1].Translation.x, 5);  // no translation channel: the source
    // Without a scale channel this mode keeps the source's 3, where the mode before gave the
    // node's own 1.
    EXPECT_FLOAT_EQ(dst[1].Scaling.x, 3);
    QNS_QUATERNION init, inv, want;
    // These angles must stay equal to those the fixture gives node 1.
    qnMakeRotateXYZQuaternion(&init, 0, 0x0800, 0);
    qnInvertQuaternion(&inv, &init);
    // The order matters: source, then the inverse of the initial rotation, then the motion's. If
    // the motion equals the initial rotation, the last two cancel and the source remains, which
    // the next test checks.
    qnMultiplyQuaternion(&want, &src[1].Rotation, &inv);
    qnMultiplyQuaternion(&want, &want, &f.turn);
    EXPECT_FLOAT_EQ(dst[1].Rotation.x, want.x);
    EXPECT_FLOAT_EQ(dst[1].Rotation.y, want.y);
    EXPECT_FLOAT_EQ(dst[1].Rotation.w, want.w);
    EXPECT_EQ(dst[0].Translation.w, 99.0f);
}

// Feeds the node's own values back as a motion. Each channel must then cancel: translation adds
// and subtracts the same vector, rotation meets its inverse, and scale is divided by itself.
TEST(qnTRS, AddAllOfTheInitialPoseLeavesTheSource)
{
    BlendFixture f;
    TestMotion same;
    const QNS_NODE& n = f.m.nodes[1];
    QNS_QUATERNION q;
    qnMakeRotateXYZQuaternion(&q, n.Rotation.x, n.Rotation.y, n.Rotation.z);
    same.Add<QNS_MOTION_KEY_FLOAT3>(1, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, n.Translation}});
    same.Add<QNS_MOTION_KEY_QUATERNION>(1, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_CONSTANT, {{0, q}});
    same.Add<QNS_MOTION_KEY_FLOAT3>(1, QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, n.Scaling}});
    QNS_TRS src[2], dst[2];
    f.Source(src);
    ASSERT_TRUE(qnBlendMotion(dst, src, f.m.Object(), same.Motion(), 1, QNE_MOTIONBLEND_ADD_ALL));
    EXPECT_NEAR(dst[1].Translation.x, src[1].Translation.x, 1e-6);
    EXPECT_NEAR(dst[1].Rotation.x, src[1].Rotation.x, 1e-6);
    EXPECT_NEAR(dst[1].Rotation.w, src[1].Rotation.w, 1e-6);
    EXPECT_NEAR(dst[1].Scaling.y, src[1].Scaling.y, 1e-6);
}

TEST(qnTRS, MotionPastItsEndCopiesTheSourceAndWritesTheInitialPose)
{
    BlendFixture f;
    QNS_TRS src[2], dst[2];
    f.Source(src);
    ASSERT_TRUE(qnBlendMotion(dst, src, f.m.Object(), f.mot, 12, QNE_MOTIONBLEND_REPLACE_ALL));
    // Compares whole structures, so the source's w words must be copied too, unlike in a blend
    // that is evaluated.
    EXPECT_EQ(0, std::memcmp(dst, src, sizeof(src)));
    // in place it is a no-op
    ASSERT_TRUE(qnBlendMotion(src, src, &f.m.obj, f.mot, 12, QNE_MOTIONBLEND_ADD_ALL));
    EXPECT_EQ(0, std::memcmp(dst, src, sizeof(src)));
    QNS_TRS pose[2], init[2];
    // This call has no source to copy, so a motion that has ended leaves the initial pose.
    ASSERT_TRUE(qnCalcTRSListMotion(pose, &f.m.obj, f.mot, 12));
    ASSERT_TRUE(qnCalcTRSList(init, &f.m.obj));
    EXPECT_FLOAT_EQ(pose[0].Translation.x, init[0].Translation.x);
    EXPECT_FLOAT_EQ(pose[1].Rotation.y, init[1].Rotation.y);
    // an unknown mode leaves the destination alone
    QNS_TRS keep[2] = {};
    // The call still reports success, so a caller cannot tell an unknown mode from the return
    // value.
    EXPECT_TRUE(qnBlendMotion(keep, src, &f.m.obj, f.mot, 5, QNE_MOTIONBLEND(9)));
    EXPECT_EQ(keep[0].Translation.x, 0.0f);
}

TEST(qnTRS, LinkAtTheEndsGivesEachPoseList)
{
    BlendFixture f;
    QNS_TRS a[2], b[2], d[2];
    f.Source(a);
    ASSERT_TRUE(qnCalcTRSList(b, f.m.Object()));
    qnLinkMotion(d, a, b, 2, 0.0f);
    EXPECT_FLOAT_EQ(d[1].Translation.x, a[1].Translation.x);
    EXPECT_FLOAT_EQ(d[1].Rotation.x, a[1].Rotation.x);
    qnLinkMotion(d, a, b, 2, 1.0f);
    EXPECT_FLOAT_EQ(d[1].Scaling.z, b[1].Scaling.z);
    EXPECT_NEAR(d[1].Rotation.y, b[1].Rotation.y, 1e-6);
    qnLinkMotion(d, a, b, 2, 0.5f);
    // Halfway between 10 and 1 gives 5.5.
    EXPECT_FLOAT_EQ(d[0].Translation.x, (a[0].Translation.x + b[0].Translation.x) / 2);
}

TEST(qnMatrixList, LinkedPaletteMixesTheChannelsEitherMotionSuppliesAndFallsBackToTheOneThatPlays)
{
    // One root at (1, 2, 3) turned about X, scaled 2. Motion a moves it to
    // x 5; motion b turns it about Z and scales x to 4.
    TestModel m;
    m.Add(-1, {1, 2, 3}, {0x1000, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    m.nodes[0].Scaling = {2, 2, 2};
    TestMotion ta, tb;
    ta.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, {5, 2, 3}}});
    QNS_QUATERNION turn;
    qnMakeRotateAxisQuaternion(&turn, 0, 0, 1, 0x2000);
    tb.Add<QNS_MOTION_KEY_QUATERNION>(0, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_CONSTANT, {{0, turn}});
    tb.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_CONSTANT, {{0, {4, 2, 2}}});
    QNS_MOTION* a = ta.Motion(QNF_MOTIONTYPE_ONCE, 0, 10);
    QNS_MOTION* b = tb.Motion(QNF_MOTIONTYPE_ONCE, 0, 10);
    TestStack stk;

    QNS_MATRIX link[1], want, init;
    // The weight belongs to the second motion: 0.25 takes a quarter of b and three quarters of a.
    ASSERT_TRUE(qnCalcMatrixPaletteLinkMotion(link, nullptr, m.Object(), a, 5, b, 5, 0.25f, nullptr, stk.Get(), 0));
    QNS_QUATERNION q0, q;
    qnMakeRotateXYZQuaternion(&q0, 0x1000, 0, 0);
    // Motion a has no rotation channel, so its side of the mix is the node's own turn about X.
    qnSlerpQuaternion(&q, &q0, &turn, 0.25f);
    // Motion b does not move the node, so its side is the node's own x of 1, and the mix is 3.75 +
    // 0.25 = 4.
    qnMakeTranslateMatrix(&want, 0.75f * 5 + 0.25f * 1, 2, 3);
    qnQuaternionMatrix(&want, &want, &q);
    // Motion a has no scale channel and contributes the node's 2, which gives 1.5 + 1 = 2.5 in x.
    qnScaleMatrix(&want, &want, 0.75f * 2 + 0.25f * 4, 2, 2);
    EXPECT_MATRIX_NEAR(link[0], want, 1e-5f);

    // Motion a past its end: b alone at its own frame; b past its end: a alone.
    QNS_MATRIX alone[1];
    // Once a has ended, the weight of 0.25 no longer counts; b is shown in full rather than mixed
    // with the initial pose.
    ASSERT_TRUE(qnCalcMatrixPaletteLinkMotion(link, nullptr, &m.obj, a, 12, b, 5, 0.25f, nullptr, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(alone, nullptr, &m.obj, b, 5, nullptr, stk.Get(), 0));
    EXPECT_MATRIX_NEAR(link[0], alone[0], 1e-6f);
    ASSERT_TRUE(qnCalcMatrixPaletteLinkMotion(link, nullptr, &m.obj, a, 5, b, 12, 0.25f, nullptr, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(alone, nullptr, &m.obj, a, 5, nullptr, stk.Get(), 0));
    EXPECT_MATRIX_NEAR(link[0], alone[0], 1e-6f);

    // Not a node motion: the other one alone, or nothing written.
    QNS_MOTION camera = *a;
    // Only the kind changes. The range copied from a still holds frame 5, so it is the camera type
    // that rules this motion out, not its timing.
    camera.fType = QNF_MOTIONTYPE_CAMERA | QNF_MOTIONTYPE_ONCE;
    ASSERT_TRUE(qnCalcMatrixPaletteLinkMotion(link, nullptr, &m.obj, &camera, 5, b, 5, 0.25f, nullptr, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(alone, nullptr, &m.obj, b, 5, nullptr, stk.Get(), 0));
    EXPECT_MATRIX_NEAR(link[0], alone[0], 1e-6f);
    init = qngUnitMatrix;
    // A marker value that no result here would produce, so the check at the end can tell an
    // untouched slot from one rewritten with a unit matrix.
    init.m[0] = 42;
    link[0] = init;
    EXPECT_FALSE(qnCalcMatrixPaletteLinkMotion(link, nullptr, &m.obj, &camera, 5, &camera, 5, 0.5f, nullptr,
                                               stk.Get(), 0));
    EXPECT_EQ(link[0].m[0], 42.0f);
}
