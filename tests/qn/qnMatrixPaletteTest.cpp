// Palette walks of the initial pose and under motions, node status, hide
// motions, node names, and the refusals of bad node data.
#include "qnTestModels.h"

#include "PxCaptureOutput.h"

#include <array>

TEST(qnMatrixPalette, QuarterTurnAboutY)
{
    TestModel m;
    m.Add(-1, {0, 0, 0}, {0, 0x4000, 0});
    QNS_MATRIX pal[1];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, stk.Get(), 0));
    QNS_MATRIX ry;
    qnMakeRotateYMatrix(&ry, 0x4000);
    EXPECT_MATRIX_NEAR(pal[0], ry, 0.0f);
    QNS_VECTOR x = {1, 0, 0}, p;
    qnTransformVector(&p, &pal[0], &x);
    EXPECT_NEAR(p.z, -1.0f, 1e-6);
    // the zero angles are skipped, so another order gives the same bits
    m.nodes[0].fType = QNF_NODETYPE_ROTATE_ZXY;
    QNS_MATRIX zxy[1];
    ASSERT_TRUE(qnCalcMatrixPalette(zxy, nullptr, m.Object(), nullptr, stk.Get(), 0));
    EXPECT_EQ(0, std::memcmp(&zxy[0], &pal[0], sizeof(QNS_MATRIX)));
}

TEST(qnMatrixPalette, ChildrenComposeAndRootsStartFromTheBase)
{
    TestModel m;
    const Sint32 a = m.Add(-1, {1, 0, 0}, {0, 0, 0x4000});
    const Sint32 b = m.Add(a, {2, 0, 0});
    const Sint32 c = m.Add(-1, {0, 0, 5});  // a second root: a sibling of node 0
    m.BindInitialPose();
    QNS_MATRIX base;
    qnMakeTranslateMatrix(&base, 0, 10, 0);
    for (auto& n : m.nodes) n.fType |= QNF_NODETYPE_NO_INVINITMTX;
    QNS_MATRIX pal[3];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), &base, stk.Get(), 0));
    // child b sits 2 along a's X axis, which the quarter turn about Z made +Y
    EXPECT_NEAR(Translation(pal[b]).x, 1, 1e-6);
    EXPECT_NEAR(Translation(pal[b]).y, 12, 1e-6);
    EXPECT_NEAR(Translation(pal[c]).y, 10, 1e-6);
    EXPECT_NEAR(Translation(pal[c]).z, 5, 1e-6);
    EXPECT_EQ(stk.Get()->StackIdx, 0u);
}

TEST(qnMatrixPalette, InverseBindMatrixGivesIdentityInTheInitialPose)
{
    TestModel m;
    const Sint32 a = m.Add(-1, {1, 2, 3}, {0x100, 0x2000, -0x300});
    m.nodes[a].Scaling = {2, 1, 0.5f};
    m.Add(a, {0, 4, 0}, {0x1000, 0, 0}, QNF_NODETYPE_ROTATE_XZY);
    m.BindInitialPose();
    QNS_MATRIX pal[2];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, stk.Get(), 0));
    EXPECT_MATRIX_NEAR(pal[0], qngUnitMatrix, 1e-5f);
    EXPECT_MATRIX_NEAR(pal[1], qngUnitMatrix, 1e-5f);
}

TEST(qnMatrixPalette, NormaliseAndBaseOrientationBits)
{
    TestModel m;
    const Sint32 a = m.Add(-1, {0, 0, 0});
    m.nodes[a].Scaling = {2, 3, 1};
    const Sint32 n = m.Add(a, {1, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NORMALIZE_X | QNF_NODETYPE_NO_INVINITMTX);
    const Sint32 b = m.Add(a, {1, 0, 0}, {0, 0, 0},
                           QNF_NODETYPE_BASE_ORIENTATION | QNF_NODETYPE_NORMALIZE_X | QNF_NODETYPE_NO_INVINITMTX);
    QNS_MATRIX base;
    qnMakeScaleMatrix(&base, 5, 5, 5);
    QNS_MATRIX pal[3];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), &base, stk.Get(), 0));
    EXPECT_NEAR(pal[n].m[0], 1.0f, 1e-6);   // X column unit length
    EXPECT_NEAR(pal[n].m[5], 15.0f, 1e-5);  // Y keeps the inherited scale
    // base orientation wins over the normalise bit
    EXPECT_NEAR(pal[b].m[0], 5.0f, 1e-6);
    EXPECT_NEAR(pal[b].m[5], 5.0f, 1e-6);
    EXPECT_NEAR(Translation(pal[b]).x, 10.0f, 1e-5);
}

// A parent scaled to nothing along X leaves the normalised column with no
// direction: it stays collapsed instead of turning the subtree into NaN.
TEST(qnMatrixPalette, NormalisingAZeroColumnKeepsItZero)
{
    TestModel m;
    const Sint32 a = m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    m.nodes[a].Scaling = {0, 2, 1};
    const Sint32 n = m.Add(a, {1, 0, 0}, {0, 0x1000, 0}, QNF_NODETYPE_NORMALIZE_X | QNF_NODETYPE_NO_INVINITMTX);
    const Sint32 c = m.Add(n, {0, 1, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    QNS_MATRIX pal[3];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, stk.Get(), 0));
    for (Sint32 k : {n, c}) {
        for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(pal[k].m[e])) << "node " << k << " element " << e;
    }
    EXPECT_NEAR(Translation(pal[c]).y, 2.0f, 1e-6);
    // the motion walk takes the same step
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_FLOAT3>(a, QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_LINEAR, {{0, {0, 2, 1}}});
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(QNF_MOTIONTYPE_ONCE, 0, 10), 5.0f,
                                          nullptr, stk.Get(), 0));
    for (Sint32 k : {n, c}) {
        for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(pal[k].m[e])) << "motion: node " << k << " element " << e;
    }
}

TEST(qnMatrixPalette, MotionThatIsNotEvaluatedGivesTheStaticPalette)
{
    TestModel m;
    m.Add(-1, {1, 0, 0}, {0x800, 0, 0});
    m.Add(0, {0, 1, 0});
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR, {{0, {9, 9, 9}}});
    QNS_MOTION* mot = tm.Motion(QNF_MOTIONTYPE_ONCE, 0, 10);
    QNS_MATRIX stat[2], moved[2];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(stat, nullptr, m.Object(), nullptr, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(moved, nullptr, m.Object(), mot, 10.0f, nullptr, stk.Get(), 0));
    EXPECT_EQ(0, std::memcmp(stat, moved, sizeof(stat)));
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(moved, nullptr, m.Object(), mot, 5.0f, nullptr, stk.Get(), 0));
    EXPECT_NEAR(Translation(moved[0]).y, 9.0f, 1e-6);
    // not a node motion: nothing is written
    QNS_MATRIX untouched[2] = {};
    mot->fType = QNF_MOTIONTYPE_CAMERA | QNF_MOTIONTYPE_CLAMP;
    EXPECT_FALSE(qnCalcMatrixPaletteMotion(untouched, nullptr, m.Object(), mot, 5.0f, nullptr, stk.Get(), 0));
    EXPECT_EQ(untouched[0].m[0], 0.0f);
}

TEST(qnMatrixPalette, QuaternionChannelWinsOverEuler)
{
    TestModel m;
    m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(0, QNF_SUBMOTION_ROTATION_X, QNF_SMOTIPTYPE_CONSTANT, {{0, 0x2000}});
    QNS_QUATERNION q;
    qnMakeRotateAxisQuaternion(&q, 0, 0, 1, 0x4000);
    tm.Add<QNS_MOTION_KEY_QUATERNION>(0, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SLERP, {{0, q}});
    QNS_MATRIX pal[1], want;
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(), 0, nullptr, stk.Get(), 0));
    qnMakeQuaternionMatrix(&want, &q);
    EXPECT_MATRIX_NEAR(pal[0], want, 1e-6f);
}

TEST(qnMatrixPalette, ClampedMotionShowsTheLastKeyOfALoopingSubmotion)
{
    TestModel m;
    m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(0, QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_LINEAR, {{0, 1}, {10, 2}},
                                         0, 10, QNF_MOTIONTYPE_LOOP);
    QNS_MATRIX pal[1];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(QNF_MOTIONTYPE_CLAMP, 0, 10), 10,
                                          nullptr, stk.Get(), 0));
    EXPECT_FLOAT_EQ(Translation(pal[0]).x, 2.0f);
    // the pose path maps the loop as it is and wraps to the first key
    QNS_TRS trs;
    ASSERT_TRUE(qnCalcTRSMotion(&trs, m.Object(), 0, &tm.mot, 10));
    EXPECT_FLOAT_EQ(trs.Translation.x, 1.0f);
}

TEST(qnMatrixPalette, UserMotionCallbackGetsItsRecord)
{
    TestModel m;
    m.Add(-1, {0, 0, 0});
    m.Add(0, {0, 0, 0});
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(1, QNF_SUBMOTION_USER_FLOAT, QNF_SMOTIPTYPE_LINEAR, {{0, 0}, {10, 5}});
    static QNS_NODEUSRMOT_CALLBACK_VAL got;
    static int calls;
    calls = 0;
    qnSetNodeUserMotionCallback([](QNS_NODEUSRMOT_CALLBACK_VAL* v) { got = *v; ++calls; });
    QNS_MATRIX pal[2];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(), 4, nullptr, stk.Get(), 0));
    qnSetNodeUserMotionCallback(nullptr);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(got.iNode, 1);
    EXPECT_FLOAT_EQ(got.FValue, 2.0f);
    EXPECT_EQ(got.pMotion, &tm.mot);
    EXPECT_EQ(got.pObject, &m.obj);
    EXPECT_EQ(got.iSubmot, 0);
}

namespace {

// A perspective view down -z with near 1 and far 100.
void SetUpView()
{
    QNS_CONFIG_GL cfg = {640, 480};
    qnConfigureScreen(&cfg);
    QNS_MATRIX44 p;
    qnMakePerspectiveMatrix(&p, 0x4000, 1.0f, 1.0f, 100.0f);
    qnSetProjectionCore(&p, QNE_PROJECTION_TYPE_PERSPECTIVE);
    qnSetClipZ(1.0f, 100.0f);
}

}  // namespace

TEST(qnMatrixPalette, NodeStatusHidesCullsAndMarks)
{
    SetUpView();
    TestModel m;
    const Sint32 root = m.Add(-1, {0, 0, -10});
    const Sint32 off = m.Add(root, {0, 0, 50});     // behind the eye
    const Sint32 kid = m.Add(off, {0, 0, 0});
    const Sint32 hid = m.Add(root, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_HIDE_TREE);
    const Sint32 under = m.Add(hid, {0, 0, 0});
    for (auto& n : m.nodes) n.Radius = 1.0f;
    QNS_MATRIX pal[5];
    QNF_NODESTATUS st[5];
    TestStack stk;
    qnSetUpNodeStatusList(st, 5, 0);
    ASSERT_TRUE(qnCalcMatrixPalette(pal, st, m.Object(), nullptr, stk.Get(), QNF_SETNODESTATUS_ALL_NODES));
    EXPECT_EQ(st[root], QNF_CLIP_INSIDE);
    EXPECT_EQ(st[off], QNF_CLIP_OUTSIDE | QNF_NODESTATUS_HIDE);
    EXPECT_TRUE(st[kid] & QNF_NODESTATUS_HIDE);  // the culled status passed to the subtree
    EXPECT_EQ(st[hid], QNF_NODESTATUS_HIDE);
    EXPECT_EQ(st[under], QNF_NODESTATUS_HIDE);
    // marking: culled but drawable, and a second pass leaves it alone
    qnSetUpNodeStatusList(st, 5, 0);
    ASSERT_TRUE(qnCalcMatrixPalette(pal, st, m.Object(), nullptr, stk.Get(), QNF_SETNODESTATUS_MARK_CULLED));
    EXPECT_EQ(st[off], QNF_CLIP_OUTSIDE | QNF_NODESTATUS_CULLED);
    const QNF_NODESTATUS again = st[off];
    ASSERT_TRUE(qnCalcMatrixPalette(pal, st, m.Object(), nullptr, stk.Get(), QNF_SETNODESTATUS_MARK_CULLED));
    EXPECT_EQ(st[off], again);
    // mode 0 applies only the hide flags
    qnSetUpNodeStatusList(st, 5, 0);
    ASSERT_TRUE(qnCalcMatrixPalette(pal, st, m.Object(), nullptr, stk.Get(), 0));
    EXPECT_EQ(st[off], 0u);
    EXPECT_EQ(st[under], QNF_NODESTATUS_HIDE);
}

TEST(qnMatrixPalette, StatusFromInitialPoseAndFromPaletteAgree)
{
    SetUpView();
    TestModel m;
    m.Add(-1, {0, 0, -10}, {0, 0x1000, 0});
    m.Add(0, {0, 0, 200});
    m.Add(0, {3, 0, 0});
    for (auto& n : m.nodes) n.Radius = 1.0f;
    m.BindInitialPose();
    QNF_NODESTATUS a[3], b[3];
    qnSetUpNodeStatusList(a, 3, 0);
    qnSetUpNodeStatusList(b, 3, 0);
    ASSERT_TRUE(qnCalcNodeStatusListInitialPose(a, m.Object(), nullptr, 0x1));
    QNS_MATRIX pal[3];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, stk.Get(), 0));
    ASSERT_TRUE(qnCalcNodeStatusListMatrixPalette(b, pal, m.Object(), 0x1));
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_TRUE(a[1] & QNF_CLIP_OUTSIDE);
}

TEST(qnMatrixPalette, HideChannelSetsTheBitBeforeTheClipTest)
{
    SetUpView();
    TestModel m;
    m.Add(-1, {0, 0, -10});
    m.Add(0, {0, 0, 0});
    for (auto& n : m.nodes) n.Radius = 1.0f;
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_SINT32>(1, QNF_SUBMOTION_NODEHIDE, QNF_SMOTIPTYPE_CONSTANT, {{0, 0}, {5, 1}});
    QNS_MOTION* mot = tm.Motion();
    QNS_MATRIX pal[2];
    QNF_NODESTATUS st[2];
    TestStack stk;
    qnSetUpNodeStatusList(st, 2, 0);
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, st, m.Object(), mot, 6, nullptr, stk.Get(), 0x1));
    EXPECT_EQ(st[1], QNF_NODESTATUS_HIDE);  // no clip bits: the test found it hidden
    EXPECT_EQ(st[0], QNF_CLIP_INSIDE);
    qnSetUpNodeStatusList(st, 2, 0);
    ASSERT_TRUE(qnCalcNodeHideMotion(st, 2, mot, 2));
    EXPECT_EQ(st[1], 0u);
    ASSERT_TRUE(qnCalcNodeHideMotion(st, 2, mot, 7));
    EXPECT_EQ(st[1], QNF_NODESTATUS_HIDE);
    // a hide channel naming a node the list does not hold is refused
    tm.subs[0].Id = 9;
    PxCaptureOutput out;
    qnSetUpNodeStatusList(st, 2, 0);
    ASSERT_TRUE(qnCalcNodeHideMotion(st, 2, mot, 7));
    EXPECT_EQ(st[0] | st[1], 0u);
}

// Without a status list the status producers do no status work (nor depth
// work), as the palette walk does, and still check the tree.
TEST(qnMatrixPalette, StatusProducersWithoutAListDoNothing)
{
    SetUpView();
    TestModel m;
    m.Add(-1, {0, 0, -10});
    m.Add(0, {0, 0, 200});
    for (auto& n : m.nodes) n.Radius = 1.0f;
    m.BindInitialPose();
    Float depth[2] = {-7.0f, -7.0f};
    EXPECT_TRUE(qnCalcNodeStatusListInitialPose(nullptr, m.Object(), nullptr, 0x1));
    EXPECT_TRUE(qnCalcNodeStatusListInitialPose2(nullptr, depth, m.Object(), nullptr, 0x1));
    EXPECT_EQ(depth[0], -7.0f);
    EXPECT_EQ(depth[1], -7.0f);
    QNS_MATRIX pal[2];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, stk.Get(), 0));
    EXPECT_TRUE(qnCalcNodeStatusListMatrixPalette(nullptr, pal, m.Object(), 0x1));
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_SINT32>(1, QNF_SUBMOTION_NODEHIDE, QNF_SMOTIPTYPE_CONSTANT, {{0, 1}, {5, 1}});
    EXPECT_TRUE(qnCalcNodeHideMotion(nullptr, 2, tm.Motion(), 2));
    // A bad tree is still refused.
    m.nodes[0].iChild = 5;
    PxCaptureOutput out;
    EXPECT_FALSE(qnCalcNodeStatusListInitialPose(nullptr, m.Object(), nullptr, 0x1));
    EXPECT_FALSE(qnCalcNodeStatusListMatrixPalette(nullptr, pal, m.Object(), 0x1));
}

// A motion that clamps shows the last key of a hide channel that plays once:
// at the submotion's end frame its play mode becomes the clamp.
TEST(qnMatrixPalette, ClampedMotionHidesAtTheEndOfAChannelThatPlaysOnce)
{
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_SINT32>(0, QNF_SUBMOTION_NODEHIDE, QNF_SMOTIPTYPE_CONSTANT, {{0, 0}, {10, 1}}, 0, 10,
                                  QNF_MOTIONTYPE_ONCE);
    const struct {
        Uint32 play;
        Float end, frame;
        QNF_NODESTATUS hidden;
    } cases[] = {
        {QNF_MOTIONTYPE_CLAMP, 10, 12, QNF_NODESTATUS_HIDE},   // clamped to the end frame 10
        {QNF_MOTIONTYPE_CLAMP, 10, 10, QNF_NODESTATUS_HIDE},
        {QNF_MOTIONTYPE_CLAMP, 10, 9, 0},
        {QNF_MOTIONTYPE_LOOP, 20, 10, 0},   // no clamp bit: the channel plays once and has ended
    };
    for (const auto& c : cases) {
        QNF_NODESTATUS st[1] = {0};
        ASSERT_TRUE(qnCalcNodeHideMotion(st, 1, tm.Motion(c.play, 0, c.end), c.frame));
        EXPECT_EQ(st[0], c.hidden) << c.play << " at " << c.frame;
    }
}

// With the translation-only bit the initial world matrix undoes just the
// translation of InvInitMtx; its 3x3 part is not read.
TEST(qnMatrixPalette, InitialPoseStatusUndoesATranslationOnlyBindMatrix)
{
    SetUpView();
    TestModel m;
    m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_INVINIT_TRANSLATION);
    m.Add(0, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_INVINIT_TRANSLATION);
    const Float bindZ[2] = {-10, 50};   // in front of the eye, behind it
    for (int i = 0; i < 2; ++i) {
        QNS_NODE& n = m.nodes[i];
        n.Radius = 1.0f;
        std::memset(&n.InvInitMtx, 0, sizeof n.InvInitMtx);   // a 3x3 part that has no inverse
        n.InvInitMtx.m[14] = -bindZ[i];
        n.InvInitMtx.m[15] = 1.0f;
    }
    QNF_NODESTATUS st[2];
    qnSetUpNodeStatusList(st, 2, 0);
    ASSERT_TRUE(qnCalcNodeStatusListInitialPose(st, m.Object(), nullptr, QNF_SETNODESTATUS_ALL_NODES));
    EXPECT_EQ(st[0], QNF_CLIP_INSIDE);
    EXPECT_EQ(st[1], QNF_CLIP_OUTSIDE | QNF_NODESTATUS_HIDE);
}

// With a status flag both walks estimate the root scale from node 0 and
// scale every node's radius by it: a base that scales by 4 makes a node of
// radius 1 just behind the eye reach in front of it.
TEST(qnMatrixPalette, StatusScalesTheRadiiByTheRootScale)
{
    SetUpView();
    TestModel m;
    m.Add(-1, {0, 0, 0});
    m.Add(0, {0, 0, 0.5f});
    for (auto& n : m.nodes) n.Radius = 1.0f;
    m.BindInitialPose();
    const Float scales[] = {1.0f, 4.0f};
    for (Float scale : scales) {
        QNS_MATRIX base;
        qnMakeScaleMatrix(&base, scale, scale, scale);
        QNS_MATRIX pal[2];
        QNF_NODESTATUS walk[2], initial[2];
        TestStack stk;
        qnSetUpNodeStatusList(walk, 2, 0);
        qnSetUpNodeStatusList(initial, 2, 0);
        ASSERT_TRUE(qnCalcMatrixPalette(pal, walk, m.Object(), &base, stk.Get(), QNF_SETNODESTATUS_ALL_NODES));
        ASSERT_TRUE(qnCalcNodeStatusListInitialPose(initial, m.Object(), &base, QNF_SETNODESTATUS_ALL_NODES));
        const bool outside = scale == 1.0f;
        EXPECT_EQ((walk[1] & QNF_CLIP_OUTSIDE) != 0, outside) << scale;
        EXPECT_EQ((initial[1] & QNF_CLIP_OUTSIDE) != 0, outside) << scale;
    }
}

// The set-up writes the flag and a zero depth into the first num entries
// only; either list may be left out.
TEST(qnMatrixPalette, SetUpNodeStatusFillsTheFirstEntries)
{
    QNF_NODESTATUS st[3] = {7, 7, 7};
    Float depth[3] = {5, 5, 5};
    qnSetUpNodeStatusList2(st, depth, 0, 0x40);
    EXPECT_EQ(st[0], 7u);
    EXPECT_EQ(depth[0], 5.0f);
    qnSetUpNodeStatusList2(st, depth, 2, 0x40);
    EXPECT_EQ((std::array{st[0], st[1], st[2]}), (std::array<QNF_NODESTATUS, 3>{0x40, 0x40, 7}));
    EXPECT_EQ((std::array{depth[0], depth[1], depth[2]}), (std::array<Float, 3>{0, 0, 5}));
    depth[0] = 5;
    qnSetUpNodeStatusList2(nullptr, depth, 1, 0x40);
    EXPECT_EQ(depth[0], 0.0f);
    qnSetUpNodeStatusList(st, 3, 0);
    EXPECT_EQ((std::array{st[0], st[1], st[2]}), (std::array<QNF_NODESTATUS, 3>{0, 0, 0}));
}

TEST(qnMatrixPalette, MultiplyPaletteInPlace)
{
    QNS_MATRIX list[2], s;
    qnMakeTranslateMatrix(&list[0], 1, 0, 0);
    qnMakeRotateZMatrix(&list[1], 0x4000);
    qnMakeTranslateMatrix(&s, 0, 0, 3);
    qnCalcMatrixPaletteMultiplyMatrix(list, &s, list, 2);
    EXPECT_FLOAT_EQ(list[0].m[12], 1.0f);
    EXPECT_FLOAT_EQ(list[0].m[14], 3.0f);
    EXPECT_FLOAT_EQ(list[1].m[14], 3.0f);
    qnCalcMatrixListMultiplyMatrix(list, &s, nullptr, 2);
    EXPECT_MATRIX_NEAR(list[1], s, 0.0f);
}

TEST(qnMatrixPalette, NodeNamesBySortedNameAndByIndex)
{
    QNS_NODENAME byName[] = {{4, "arm"}, {0, "body"}, {7, "head"}, {2, "leg"}};
    QNS_NODENAMELIST ln = {QNE_NODENAME_SORTTYPE_NAME, 4, byName};
    EXPECT_EQ(qnGetNodeIndex(&ln, "head"), 7);
    EXPECT_EQ(qnGetNodeIndex(&ln, "arm"), 4);
    EXPECT_EQ(qnGetNodeIndex(&ln, "tail"), -1);
    EXPECT_EQ(qnGetNodeIndex(&ln, "a"), -1);
    EXPECT_STREQ(qnGetNodeName(&ln, 2), "leg");
    QNS_NODENAMELIST one = {QNE_NODENAME_SORTTYPE_NAME, 1, byName};
    EXPECT_EQ(qnGetNodeIndex(&one, "zzz"), -1);
    QNS_NODENAME byIndex[] = {{0, "body"}, {2, "leg"}, {4, "arm"}, {7, "head"}};
    QNS_NODENAMELIST li = {QNE_NODENAME_SORTTYPE_INDEX, 4, byIndex};
    EXPECT_STREQ(qnGetNodeName(&li, 4), "arm");
    EXPECT_EQ(qnGetNodeName(&li, 3), nullptr);
    EXPECT_EQ(qnGetNodeIndex(&li, "leg"), 2);
    QNS_NODENAMELIST bad = {QNE_NODENAME_SORTTYPE(5), 4, byIndex};
    EXPECT_EQ(qnGetNodeIndex(&bad, "leg"), -1);
}

// Bad node data fails the one call instead of recursing forever or writing
// outside the palette.
TEST(qnMatrixPalette, BadNodeDataFailsTheWalk)
{
    struct Case {
        const char* name;
        void (*spoil)(TestModel&);
    } cases[] = {
        {"child loops back", [](TestModel& m) { m.nodes[2].iChild = 1; }},
        {"sibling loops to itself", [](TestModel& m) { m.nodes[1].iSibling = 1; }},
        {"child out of range", [](TestModel& m) { m.nodes[2].iChild = 40; }},
        {"parent after child", [](TestModel& m) { m.nodes[1].iParent = 2; }},
        {"child naming another parent", [](TestModel& m) { m.nodes[0].iChild = 2; }},
        {"palette slot past the table", [](TestModel& m) { m.nodes[2].iMatrix = 3; }},
        {"negative palette slot", [](TestModel& m) { m.nodes[2].iMatrix = -5; }},
        {"IK joint without effector", [](TestModel& m) { m.nodes[2].fType = QNF_NODETYPE_SIIK_1BONE_JOINT; }},
    };
    PxCaptureOutput out;
    for (const auto& c : cases) {
        TestModel m;
        m.Add(-1, {0, 0, 0});
        m.Add(0, {1, 0, 0});
        m.Add(1, {1, 0, 0});
        QNS_OBJECT* obj = m.Object();
        c.spoil(m);
        QNS_MATRIX pal[3] = {};
        TestStack stk;
        EXPECT_FALSE(qnCalcMatrixPalette(pal, nullptr, obj, nullptr, stk.Get(), 0)) << c.name;
        EXPECT_EQ(pal[0].m[0], 0.0f) << c.name;  // nothing written
        QNS_MATRIX list[3];
        EXPECT_FALSE(qnCalcMatrixList(list, obj, nullptr)) << c.name;
        EXPECT_FALSE(qnCalcNodeMatrix(list, obj, 2, nullptr)) << c.name;
        TestMotion tm;
        EXPECT_FALSE(qnCalcMatrixPaletteMotion(pal, nullptr, obj, tm.Motion(), 0, nullptr, stk.Get(), 0)) << c.name;
    }
#if PX_DEBUG
    EXPECT_NE(out.Text().find("qn: bad model data: "), std::string::npos);
#endif
}

TEST(qnMatrixPalette, StackShallowerThanTheTreeFailsTheWalk)
{
    TestModel m;
    Sint32 p = -1;
    for (int i = 0; i < 6; ++i) p = m.Add(p, {1, 0, 0});
    QNS_MATRIX pal[6] = {};
    PxCaptureOutput out;
    TestStack small(6);  // the base plus six levels needs seven
    EXPECT_FALSE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, small.Get(), 0));
    EXPECT_EQ(pal[0].m[0], 0.0f);
    TestStack enough(7);
    EXPECT_TRUE(qnCalcMatrixPalette(pal, nullptr, m.Object(), nullptr, enough.Get(), 0));
    EXPECT_NEAR(Translation(pal[5]).x, 6.0f, 1e-6);
}
