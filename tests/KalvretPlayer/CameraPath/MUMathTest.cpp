// Level maths: normalising, the iterative inverse square root, slerp, the
// shortest-arc quaternion, and the row-vector matrices.
#include "MUMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MUMath, NormaliseAndInverseSquareRoot)
{
    MUVECTOR n;
    MUVECTORNormalize(&n, MUVECTOR(3, 0, 4));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    MUVECTORNormalize(&n, MUVECTOR(0, 0, 0));
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.z, 0.0f);
    for (float a : {4.0f, 0.25f, 2.0f, 1e-6f, 12345.0f}) EXPECT_NEAR(_sqrtinv(a), 1.0f / std::sqrt(a), 1e-6f / std::sqrt(a)) << a;
}

// Vectors whose squared length passes the float range (a floor's normal
// from far vertices) still come out unit; a vector that is no number is zero.
TEST(MUMath, NormalisingLongVectorsGivesUnitOnes)
{
    const struct {
        MUVECTOR in, out;
    } cases[] = {
        {MUVECTOR(0, 7.4e19f, 0), MUVECTOR(0, 1, 0)},
        {MUVECTOR(3e38f, -3e38f, 0), MUVECTOR(0.70710678f, -0.70710678f, 0)},
        {MUVECTOR(-3.4e38f, 3.4e38f, 3.4e38f), MUVECTOR(-0.57735027f, 0.57735027f, 0.57735027f)},
        {MUVECTOR(std::nanf(""), 1, 0), MUVECTOR(0, 0, 0)},
        {MUVECTOR(INFINITY, 0, 0), MUVECTOR(0, 0, 0)},
    };
    for (const auto& c : cases) {
        MUVECTOR n;
        MUVECTORNormalize(&n, c.in);
        EXPECT_NEAR(n.x, c.out.x, 1e-6f) << c.in.x << " " << c.in.y;
        EXPECT_NEAR(n.y, c.out.y, 1e-6f) << c.in.x << " " << c.in.y;
        EXPECT_NEAR(n.z, c.out.z, 1e-6f) << c.in.x << " " << c.in.y;
    }
}

TEST(MUMath, HamiltonProductComposesRotations)
{
    MUQUATER qy, qx;
    MUQUATERRotationAxis(&qy, MUVECTOR(0, 1, 0), 1.5707964f);
    MUQUATERRotationAxis(&qx, MUVECTOR(1, 0, 0), 1.5707964f);
    // qy * qx turns by x first, then by y: (0, 0, 1) -> (0, -1, 0) -> (0, -1, 0).
    const MUVECTOR v = RotateVec3_FromQuaternion(qy * qx, MUVECTOR(0, 0, 1));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, -1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(MUMath, SlerpTakesTheShortArcAndFallsBackToLinear)
{
    MUQUATER q;
    MUQUATERRotationAxis(&q, MUVECTOR(0, 1, 0), 0.7f);
    const MUQUATER neg(-q.x, -q.y, -q.z, -q.w);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        MUQUATER out;
        MUQUATERSlerp(&out, q, neg, t);
        EXPECT_NEAR(out.y, -q.y, 1e-6f);   // q1 is flipped onto q2's side
        EXPECT_NEAR(out.w, -q.w, 1e-6f);
    }
    MUQUATER a(0, 0, 0, 1), b, half;
    MUQUATERRotationAxis(&b, MUVECTOR(0, 1, 0), 2.0f);
    MUQUATERSlerp(&half, a, b, 0.5f);
    MUQUATER expect;
    MUQUATERRotationAxis(&expect, MUVECTOR(0, 1, 0), 1.0f);
    EXPECT_NEAR(half.y, expect.y, 1e-6f);
    EXPECT_NEAR(half.w, expect.w, 1e-6f);
}

TEST(MUMath, VecToVecQuaternionCases)
{
    const MUQUATER turn = VecToVec_Quaternion(MUVECTOR(0, 0, 1), MUVECTOR(0, 0, -1));
    EXPECT_EQ(turn.y, 1.0f);
    EXPECT_EQ(turn.w, 0.0f);
    const MUQUATER same = VecToVec_Quaternion(MUVECTOR(0, 0, 1), MUVECTOR(0, 0, 1.0005f));
    EXPECT_EQ(same.w, 1.0f);
    EXPECT_EQ(same.x, 0.0f);
    const MUQUATER q = VecToVec_Quaternion(MUVECTOR(0, 0, 1), MUVECTOR(1, 0, 1));
    const MUVECTOR v = RotateVec3_FromQuaternion(q, MUVECTOR(0, 0, 2));
    EXPECT_NEAR(v.x, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(v.z, std::sqrt(2.0f), 1e-6f);
}

TEST(MUMath, MatricesAreRowVectorAndLeftHanded)
{
    MUMATRIX view, id;
    MUMATRIXLookAtLH(&view, MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(0, 1, 0));
    MUMATRIXIdentity(&id);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view.m[i], id.m[i]) << i;

    MUMATRIX ypr, ry;
    MUMATRIXRotationYawPitchRoll(&ypr, 0.8f, 0, 0);
    MUMATRIXRotationY(&ry, 0.8f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ypr.m[i], ry.m[i]) << i;

    MUMATRIX a, b, product, inPlace;
    MUMATRIXRotationX(&a, 0.3f);
    a(3, 0) = 5.0f;
    MUMATRIXRotationZ(&b, -1.1f);
    MUMATRIXMultiply(&product, a, b);
    inPlace = a;
    inPlace *= b;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace.m[i], product.m[i]) << i;
    MUMATRIXMultiply(&a, a, b);   // out aliases an operand
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], product.m[i]) << i;

    // An eye at (0, 0, -10) looking at the origin sees the origin 10 ahead.
    MUMATRIXLookAtLH(&view, MUVECTOR(0, 0, -10), MUVECTOR(0, 0, 0), MUVECTOR(0, 1, 0));
    EXPECT_EQ(view(3, 2), 10.0f);

    MUMATRIX proj;
    MUMATRIXPerspectiveFovLH(&proj, 1.5707964f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(proj(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(proj(0, 0), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(proj(2, 2), 1.01f);
    EXPECT_EQ(proj(2, 3), 1.0f);
    EXPECT_FLOAT_EQ(proj(3, 2), -1.01f);
}

TEST(MUMath, QuaternionAndMatrixConversionsAreTransposed)
{
    MUQUATER q, back;
    MUQUATERRotationAxis(&q, MUVECTOR(1, 2, 3), 0.9f);
    MUMATRIX m;
    MUMATRIXRotationQuaternion(&m, q);
    MUQUATERRotationMatrix(&back, m);
    // Either sign is the same rotation; the round trip gives the conjugate.
    const float s = back.w * q.w > 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(s * back.x, -q.x, 1e-6f);
    EXPECT_NEAR(s * back.y, -q.y, 1e-6f);
    EXPECT_NEAR(s * back.z, -q.z, 1e-6f);
    EXPECT_NEAR(s * back.w, q.w, 1e-6f);
}

namespace {

MUVECTOR Transform(const MUVECTOR& p, const MUMATRIX& m)
{
    return MUVECTOR(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
                    p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                    p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2));
}

}  // namespace

// Each rotation turns a row vector the left-handed way; yaw, pitch, roll
// turn a point by the yaw first.
TEST(MUMath, RotationsTurnRowVectorsByTheirAxes)
{
    const float quarter = 1.5707964f;
    MUMATRIX rx, ry, rz, ypr;
    MUMATRIXRotationX(&rx, quarter);
    MUMATRIXRotationY(&ry, quarter);
    MUMATRIXRotationZ(&rz, quarter);
    MUMATRIXRotationYawPitchRoll(&ypr, quarter, quarter, 0);
    const struct {
        const char* name;
        const MUMATRIX& m;
        MUVECTOR in, out;
    } cases[] = {
        {"x", rx, MUVECTOR(0, 1, 0), MUVECTOR(0, 0, 1)},
        {"y", ry, MUVECTOR(1, 0, 0), MUVECTOR(0, 0, -1)},
        {"z", rz, MUVECTOR(1, 0, 0), MUVECTOR(0, 1, 0)},
        // (1, 0, 0) yawed to (0, 0, -1), then pitched to (0, 1, 0).
        {"yaw then pitch", ypr, MUVECTOR(1, 0, 0), MUVECTOR(0, 1, 0)},
    };
    for (const auto& c : cases) {
        const MUVECTOR v = Transform(c.in, c.m);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f) << c.name;
        EXPECT_NEAR(v.y, c.out.y, 1e-6f) << c.name;
        EXPECT_NEAR(v.z, c.out.z, 1e-6f) << c.name;
    }
    // The view puts the eye's right, up and forward on x, y and z.
    MUMATRIX view;
    MUMATRIXLookAtLH(&view, MUVECTOR(5, 0, 0), MUVECTOR(0, 0, 0), MUVECTOR(0, 1, 0));
    const MUVECTOR ahead = Transform(MUVECTOR(0, 0, 0), view), right = Transform(MUVECTOR(0, 0, 2), view);
    EXPECT_NEAR(ahead.z, 5.0f, 1e-6f);
    EXPECT_NEAR(right.x, 2.0f, 1e-6f);
    EXPECT_NEAR(right.z, 5.0f, 1e-6f);
}

// The matrix's quaternion from each of the four largest terms: the round trip
// through the transposed builder gives the conjugate; on a tie the earlier
// term is taken.
TEST(MUMath, MatrixQuaternionFromEachLargestTerm)
{
    const struct {
        MUVECTOR axis;
        float angle;
    } cases[] = {
        {MUVECTOR(1, 0.2f, 0.1f), 2.8f},   // x largest
        {MUVECTOR(0.1f, 1, 0.2f), 2.8f},   // y
        {MUVECTOR(0.2f, 0.1f, 1), 2.8f},   // z
        {MUVECTOR(0.3f, 0.2f, 0.1f), 0.6f},   // w
    };
    for (const auto& c : cases) {
        MUQUATER q, back;
        MUQUATERRotationAxis(&q, c.axis, c.angle);
        MUMATRIX m;
        MUMATRIXRotationQuaternion(&m, q);
        MUQUATERRotationMatrix(&back, m);
        // Either sign is the same rotation.
        const float s = back.w * q.w - back.x * q.x - back.y * q.y - back.z * q.z > 0 ? 1.0f : -1.0f;
        EXPECT_NEAR(s * back.x, -q.x, 1e-5f) << c.axis.x;
        EXPECT_NEAR(s * back.y, -q.y, 1e-5f) << c.axis.x;
        EXPECT_NEAR(s * back.z, -q.z, 1e-5f) << c.axis.x;
        EXPECT_NEAR(s * back.w, q.w, 1e-5f) << c.axis.x;
    }
    // A quarter turn about x with xx = ww = 0.5: the x term, not the w one.
    MUMATRIX tie;
    MUMATRIXIdentity(&tie);
    tie(1, 1) = tie(2, 2) = 0;
    tie(1, 2) = -1;
    tie(2, 1) = 1;
    MUQUATER q;
    MUQUATERRotationMatrix(&q, tie);
    EXPECT_NEAR(q.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(q.w, -0.70710678f, 1e-6f);
}
