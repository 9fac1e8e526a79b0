// One- and two-bone IK: reach, straightening out of reach, the bend side,
// and targets that give no direction.
#include "qnTestModels.h"

#include <cmath>

namespace {

// root -> J1 (bone 1) -> J2 (bone 1, one unit along J1) -> E (target in base
// space). Every InvInitMtx is the unit matrix, so palette slots are worlds.
struct TwoBone {
    TestModel m;
    Sint32 j1, j2, e;
    explicit TwoBone(QNS_VECTOR target, Uint32 j2Flags = 0)
    {
        m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
        j1 = m.Add(0, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT1);
        j2 = m.Add(j1, {1, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT2 | j2Flags);
        e = m.Add(j2, target, {0, 0, 0}, QNF_NODETYPE_SIIK_EFFECTOR);
        m.nodes[j1].SIIKBoneLength = 1.0f;
        m.nodes[j2].SIIKBoneLength = 1.0f;
    }
    // World matrices through the palette walk under an empty node motion.
    void Solve(QNS_MATRIX* pal)
    {
        TestMotion tm;
        TestStack stk;
        ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(), 0, nullptr, stk.Get(), 0));
    }
};

Float Dist(QNS_VECTOR a, QNS_VECTOR b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST(qnIK, TwoBoneReachesATargetAtDistanceTwo)
{
    TwoBone c({2, 0, 0});
    QNS_MATRIX pal[4];
    c.Solve(pal);
    EXPECT_MATRIX_NEAR(pal[c.j1], qngUnitMatrix, 1e-6f);  // no joint rotation
    QNS_MATRIX j2want;
    qnMakeTranslateMatrix(&j2want, 1, 0, 0);
    EXPECT_MATRIX_NEAR(pal[c.j2], j2want, 1e-6f);
    QNS_MATRIX ewant;
    qnMakeTranslateMatrix(&ewant, 2, 0, 0);
    EXPECT_MATRIX_NEAR(pal[c.e], ewant, 1e-6f);
}

TEST(qnIK, TwoBoneStraightensTowardATargetAtDistanceThree)
{
    const QNS_VECTOR targets[] = {{3, 0, 0}, {0, 3, 0}, {1, 2, 2}, {-2, 1, -2}};
    for (const auto& t : targets) {
        TwoBone c(t);
        QNS_MATRIX pal[4];
        c.Solve(pal);
        const QNS_VECTOR e = Translation(pal[c.e]), j2 = Translation(pal[c.j2]);
        // the effector lies at distance 2 on the line to the target
        EXPECT_NEAR(e.x, t.x * 2 / 3, 1e-5);
        EXPECT_NEAR(e.y, t.y * 2 / 3, 1e-5);
        EXPECT_NEAR(e.z, t.z * 2 / 3, 1e-5);
        EXPECT_NEAR(j2.x, t.x / 3, 1e-5);
        EXPECT_NEAR(j2.y, t.y / 3, 1e-5);
        EXPECT_NEAR(j2.z, t.z / 3, 1e-5);
        // J1's X axis points at the target
        EXPECT_NEAR(pal[c.j1].m[0], t.x / 3, 1e-5);
    }
}

TEST(qnIK, TwoBoneBendsWithinReachAndZprefMirrorsTheBend)
{
    TwoBone a({1, 1, 0}), b({1, 1, 0}, QNF_NODETYPE_SIIK_ZPREF);
    QNS_MATRIX pa[4], pb[4];
    a.Solve(pa);
    b.Solve(pb);
    for (auto* p : {pa, pb}) {
        EXPECT_NEAR(Dist(Translation(p[3]), {1, 1, 0}), 0, 1e-5);   // the effector reaches
        EXPECT_NEAR(Dist(Translation(p[2]), {0, 0, 0}), 1, 1e-5);   // bone 1
        EXPECT_NEAR(Dist(Translation(p[2]), {1, 1, 0}), 1, 1e-5);   // bone 2
    }
    // the elbow is (1,0,0) one way and (0,1,0) the other
    const QNS_VECTOR ea = Translation(pa[2]), eb = Translation(pb[2]);
    EXPECT_NEAR(ea.x + eb.x, 1, 1e-5);
    EXPECT_NEAR(ea.y + eb.y, 1, 1e-5);
    EXPECT_NEAR(std::fabs(ea.x - eb.x), 1, 1e-5);
}

TEST(qnIK, OneBoneAimsAndPutsTheEffectorAtTheTip)
{
    TestModel m;
    m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    const Sint32 j = m.Add(0, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_1BONE_JOINT);
    const Sint32 e = m.Add(j, {0, 5, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_EFFECTOR);
    m.nodes[j].SIIKBoneLength = 2.0f;
    QNS_MATRIX pal[3];
    TestMotion tm;
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(), 0, nullptr, stk.Get(), 0));
    EXPECT_NEAR(pal[j].m[1], 1.0f, 1e-6);  // X axis now +Y
    EXPECT_NEAR(Translation(pal[e]).y, 2.0f, 1e-6);
    EXPECT_NEAR(Translation(pal[e]).x, 0.0f, 1e-6);
}

// A target at the joint or on its local Z axis used to divide by zero and
// spread NaN through the palette; the aiming turn is now skipped.
TEST(qnIK, TargetsWithoutADirectionLeaveThePaletteFinite)
{
    const QNS_VECTOR targets[] = {{0, 0, 0}, {0, 0, 2}, {0, 0, -1}, {0, 0, 1e-9f}};
    for (const auto& t : targets) {
        TwoBone c(t);
        QNS_MATRIX pal[4];
        c.Solve(pal);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(AllFinite(pal[i])) << t.z << " node " << i;
        QNS_MATRIX list[4];
        TestMotion tm;
        ASSERT_TRUE(qnCalcMatrixListMotion(list, &c.m.obj, tm.Motion(), 0, nullptr));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(AllFinite(list[i])) << t.z << " node " << i;
    }
    // on the Z axis the turn about Y alone still aims the chain
    TwoBone z({0, 0, 2});
    QNS_MATRIX pal[4];
    z.Solve(pal);
    EXPECT_NEAR(Dist(Translation(pal[z.e]), {0, 0, 2}), 0, 1e-5);
}

TEST(qnIK, AimingSkipsOnlyTheUndefinedTurn)
{
    QNS_MATRIX m = qngUnitMatrix;
    const QNS_VECTOR at = {0, 0, 0};
    qnAdjustMatrixXaxis(&m, &at);
    EXPECT_MATRIX_NEAR(m, qngUnitMatrix, 0.0f);
    const QNS_VECTOR up = {0, 0, 3};
    qnAdjustMatrixXaxis(&m, &up);
    EXPECT_NEAR(m.m[2], 1.0f, 1e-6);  // X axis along +Z
    Float s, c;
    qnCalcCosineTheorem(&s, &c, 1.0f, 0.0f, 1.0f);  // 0/0
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    qnCalcCosineTheorem(&s, &c, 3.0f, 4.0f, 5.0f);
    EXPECT_NEAR(c, 0.0f, 1e-6);
    EXPECT_NEAR(s, 1.0f, 1e-6);
}

TEST(qnIK, MatrixPathsDropTheJointTwistThePosePathsKeepIt)
{
    TwoBone c({2, 0, 0});
    c.m.nodes[c.j1].Rotation = {0x1000, 0x2000, 0x3000};
    QNS_TRS trs[4];
    ASSERT_TRUE(qnCalcTRSList(trs, c.m.Object()));
    QNS_QUATERNION twist;
    qnMakeRotateXYZQuaternion(&twist, 0x1000, 0, 0);
    EXPECT_FLOAT_EQ(trs[c.j1].Rotation.x, twist.x);
    EXPECT_FLOAT_EQ(trs[c.j1].Rotation.w, twist.w);
    QNS_MATRIX pal[4];
    c.Solve(pal);
    EXPECT_MATRIX_NEAR(pal[c.j1], qngUnitMatrix, 1e-6f);
}

// After the chain the walk goes on: E's children from E, E's later siblings
// from J2, J2's later siblings from J1, J1's later siblings from the parent.
TEST(qnIK, TheWalkGoesOnFromEachChainNodesWorldMatrix)
{
    TestModel m;
    m.Add(-1, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_NO_INVINITMTX);
    const Sint32 j1 = m.Add(0, {0, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT1);
    const Sint32 j2 = m.Add(j1, {1, 0, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_2BONE_JOINT2);
    const Sint32 e = m.Add(j2, {0, 2, 0}, {0, 0, 0}, QNF_NODETYPE_SIIK_EFFECTOR);
    const Sint32 ofE = m.Add(e, {1, 0, 0});
    const Sint32 ofJ2 = m.Add(j2, {0.5f, 0, 0});
    const Sint32 ofJ1 = m.Add(j1, {0.25f, 0, 0});
    const Sint32 ofRoot = m.Add(0, {3, 0, 0});
    m.nodes[j1].SIIKBoneLength = 1.0f;
    m.nodes[j2].SIIKBoneLength = 1.0f;
    QNS_MATRIX pal[8];
    TestMotion tm;
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPaletteMotion(pal, nullptr, m.Object(), tm.Motion(), 0, nullptr, stk.Get(), 0));
    // The chain stands straight up +Y, every chain node turned a quarter about Z.
    const struct {
        Sint32 node;
        QNS_VECTOR at;
    } cases[] = {{e, {0, 2, 0}}, {ofE, {0, 3, 0}}, {ofJ2, {0, 1.5f, 0}}, {ofJ1, {0, 0.25f, 0}}, {ofRoot, {3, 0, 0}}};
    for (const auto& c : cases) EXPECT_NEAR(Dist(Translation(pal[c.node]), c.at), 0, 1e-5) << "node " << c.node;
}
