// Maths layer: sine bit values and accuracy, the matrix and quaternion
// identities the library rests on, projections and the matrix stack.
#include "qnTestModels.h"

#include <cmath>

namespace {

// Returns a times b by value, so calls can be nested into longer products. With column vectors, b
// acts first and a second.
QNS_MATRIX Product(const QNS_MATRIX& a, const QNS_MATRIX& b)
{
    QNS_MATRIX r;
    qnMultiplyMatrix(&r, &a, &b);
    return r;
}

// Shared test input: a rotation with unequal scales and a translation. Its 3x3 part has
// determinant 1.5 x 0.5 x 2 = 1.5, so it can be inverted, but the unequal scales mean its
// transpose is not its inverse.
QNS_MATRIX SomeAffine()
{
    QNS_MATRIX m;
    qnMakeRotateXYZMatrix(&m, 1234, -5678, 9012);
    qnScaleMatrix(&m, &m, 1.5f, 0.5f, 2.0f);
    // The cast to a const reference lets the address of a temporary be taken. The temporary lives
    // until the end of this statement, which is long enough for the copy.
    qnCopyVectorMatrixTranslation(&m, &(const QNS_VECTOR&)QNS_VECTOR{3, -2, 7});
    return m;
}

}  // namespace

// Angles count 0x10000 steps to a full turn, so 0x4000 is 90 degrees. These are exact comparisons,
// with no tolerance.
TEST(qnMath, SinOfTheQuarterTurnsIsExact)
{
    EXPECT_EQ(qnSin(0), 0.0f);
    // -0.0f compares equal to 0.0f, so only the sign bit tells the two zeros apart.
    EXPECT_FALSE(std::signbit(qnSin(0)));
    EXPECT_EQ(qnSin(0x4000), 1.0f);
    EXPECT_EQ(qnSin(0x8000), 0.0f);
    EXPECT_TRUE(std::signbit(qnSin(0x8000)));  // the sine of a half turn is -0.0
    EXPECT_EQ(qnSin(0xC000), -1.0f);
    EXPECT_EQ(qnSin(0x10000), qnSin(0));
    EXPECT_EQ(qnCos(0), 1.0f);
    EXPECT_EQ(qnSin(-1), -qnSin(1));
    // One step is about 9.6e-5 radians, so the 1e-7 tolerance is still about a thousandth of the
    // expected value.
    EXPECT_NEAR(qnSin(-1), std::sin(-2.0 * M_PI / 65536.0), 1e-7);
}

// Adding seven full turns leaves the low 16 bits as they were, so the results must match exactly.
// The samples lie in the first, second and fourth quadrants.
TEST(qnMath, SinFollowsOnlyTheLow16Bits)
{
    for (Angle32 a : {0x1234, 0x7FFF, 0xE001})
        EXPECT_EQ(qnSin(a), qnSin(a + 0x10000 * 7)) << a;
}

// Goes through each of the 65536 angles of a turn and keeps the largest error of either function.
// The combined call must also equal the separate ones exactly, so callers may swap one for the
// other without changing results.
TEST(qnMath, SinAndCosStayWithinTheirErrorBound)
{
    double worst = 0;
    for (Sint32 a = 0; a < 0x10000; ++a) {
        Float s, c;
        qnSinCos(a, &s, &c);
        const double rad = a * 2.0 * M_PI / 65536.0;
        worst = std::max(worst, std::fabs(s - std::sin(rad)));
        worst = std::max(worst, std::fabs(c - std::cos(rad)));
        // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
        ASSERT_EQ(s, qnSin(a));
        ASSERT_EQ(c, qnCos(a));
    }
    EXPECT_LT(worst, 4e-5);
}

// A negative input gives the negated root of its magnitude, not NaN, and the reciprocal root of
// zero is infinity.
TEST(qnMath, SqrtKeepsTheSign)
{
    EXPECT_EQ(qnSqrt(4.0f), 2.0f);
    EXPECT_EQ(qnSqrt(-9.0f), -3.0f);
    EXPECT_TRUE(std::isinf(qnInvertSqrt(0.0f)));
}

TEST(qnMath, RotationsAreRightHandedAndActOnTheRight)
{
    QNS_MATRIX m;
    QNS_VECTOR p = {1, 0, 0}, q;
    qnMakeRotateZMatrix(&m, 0x4000);
    qnTransformVector(&q, &m, &p);  // X turns into Y about Z
    EXPECT_NEAR(q.x, 0, 1e-6); EXPECT_NEAR(q.y, 1, 1e-6); EXPECT_NEAR(q.z, 0, 1e-6);
    qnMakeRotateYMatrix(&m, 0x4000);
    qnTransformVector(&q, &m, &p);  // X turns into -Z about Y
    EXPECT_NEAR(q.z, -1, 1e-6);
    // dst = src * T: the translation acts in the frame of src
    qnMakeRotateZMatrix(&m, 0x4000);
    qnTranslateMatrix(&m, &m, 2, 0, 0);
    // Elements are stored by column, so 12 to 14 hold the translation. After the quarter turn the
    // local X axis is world +Y, so moving by 2 along it ends at (0, 2, 0). Multiplying from the
    // left would give (2, 0, 0).
    EXPECT_NEAR(m.m[12], 0, 1e-6);
    EXPECT_NEAR(m.m[13], 2, 1e-6);
}

// The byte comparison would catch even a zero that changed sign. Element 3 belongs to the bottom
// row, which a routine that rebuilt the matrix as affine would reset to 0.
TEST(qnMath, RotateByZeroInPlaceLeavesEveryBit)
{
    QNS_MATRIX m = SomeAffine(), before = m;
    m.m[3] = 0.25f;  // even a non-affine bottom row stays
    before.m[3] = 0.25f;
    qnRotateXMatrix(&m, &m, 0);
    EXPECT_EQ(0, std::memcmp(&m, &before, sizeof(m)));
}

// Source and destination are one matrix here, so writing results before the operands have been
// read in full would spoil later elements. The expected value comes from a product with a separate
// destination.
TEST(qnMath, MultiplyAllowsTheDestinationToBeBothOperands)
{
    const QNS_MATRIX a = SomeAffine();
    QNS_MATRIX m = a;
    qnMultiplyMatrix(&m, &m, &m);
    EXPECT_MATRIX_NEAR(m, Product(a, a), 1e-5f);
}

// The letters in a name give the order in which the turns act on a column vector: XYZ turns about
// X first, so the product reads Rz x Ry x Rx from left to right. The arguments stay in the order
// ax, ay, az whatever the name says.
TEST(qnMath, ThreeAngleOrdersMatchTheirProducts)
{
    const QNS_MATRIX src = SomeAffine();
    const Angle32 ax = 0x1111, ay = -0x2345, az = 0x3456;
    QNS_MATRIX rx, ry, rz, got;
    qnMakeRotateXMatrix(&rx, ax);
    qnMakeRotateYMatrix(&ry, ay);
    qnMakeRotateZMatrix(&rz, az);
    qnRotateXYZMatrix(&got, &src, ax, ay, az);
    EXPECT_MATRIX_NEAR(got, Product(src, Product(rz, Product(ry, rx))), 1e-5f);
    qnRotateXZYMatrix(&got, &src, ax, ay, az);
    EXPECT_MATRIX_NEAR(got, Product(src, Product(ry, Product(rz, rx))), 1e-5f);
    qnRotateZXYMatrix(&got, &src, ax, ay, az);
    EXPECT_MATRIX_NEAR(got, Product(src, Product(ry, Product(rx, rz))), 1e-5f);
}

// Pairs each quaternion builder with the matrix builder of the same order, so a change of order in
// just one of them fails here.
TEST(qnMath, QuaternionsOfThreeAnglesGiveTheSameMatrices)
{
    struct Order {
        void (*quat)(QNS_QUATERNION*, Angle32, Angle32, Angle32);
        void (*mat)(QNS_MATRIX*, Angle32, Angle32, Angle32);
    } orders[] = {{qnMakeRotateXYZQuaternion, qnMakeRotateXYZMatrix},
                  {qnMakeRotateXZYQuaternion, qnMakeRotateXZYMatrix},
                  {qnMakeRotateZXYQuaternion, qnMakeRotateZXYMatrix}};
    for (const auto& o : orders) {
        QNS_QUATERNION q;
        QNS_MATRIX fromQ, direct;
        o.quat(&q, 0x1800, -0x0C00, 0x2A00);
        qnMakeQuaternionMatrix(&fromQ, &q);
        o.mat(&direct, 0x1800, -0x0C00, 0x2A00);
        EXPECT_MATRIX_NEAR(fromQ, direct, 2e-4f);
    }
}

// The product a x b must turn by b first and then by a, as the matrix product does. The axes are
// passed unnormalised, so the quaternion and matrix builders must also treat an axis's length
// alike.
TEST(qnMath, HamiltonProductMatchesTheMatrixProduct)
{
    QNS_QUATERNION a, b, ab;
    qnMakeRotateAxisQuaternion(&a, 1, 2, 3, 0x1000);
    qnMakeRotateAxisQuaternion(&b, -1, 0, 2, 0x2200);
    qnMultiplyQuaternion(&ab, &a, &b);
    QNS_MATRIX ma, mb, mab;
    qnMakeQuaternionMatrix(&ma, &a);
    qnMakeQuaternionMatrix(&mb, &b);
    qnMakeQuaternionMatrix(&mab, &ab);
    EXPECT_MATRIX_NEAR(mab, Product(ma, mb), 1e-5f);
    // and the axis builders agree with each other
    QNS_MATRIX axis;
    qnMakeRotateAxisMatrix(&axis, 1, 2, 3, 0x1000);
    EXPECT_MATRIX_NEAR(axis, ma, 1e-5f);
}

// A half turn about Y has the diagonal (-1, 1, -1) and so a trace of -1. That makes w zero, and
// the other components can't be found by dividing by it; they have to come from the largest
// diagonal element, here Y.
TEST(qnMath, MatrixToQuaternionTakesTheDiagonalBranchAtAHalfTurn)
{
    QNS_MATRIX m;
    qnMakeRotateYMatrix(&m, 0x8000);
    QNS_QUATERNION q;
    qnMakeRotateMatrixQuaternion(&q, &m);
    EXPECT_NEAR(q.x, 0, 1e-6);
    // q and -q are the same rotation, so either sign of y is accepted.
    EXPECT_NEAR(std::fabs(q.y), 1, 1e-6);
    EXPECT_NEAR(q.z, 0, 1e-6);
    EXPECT_NEAR(q.w, 0, 1e-6);
    // and the trace branch round-trips a general rotation
    QNS_QUATERNION r, back;
    qnMakeRotateXYZQuaternion(&r, 0x0900, 0x0500, -0x0300);
    qnMakeQuaternionMatrix(&m, &r);
    qnMakeRotateMatrixQuaternion(&back, &m);
    EXPECT_NEAR(back.x, r.x, 1e-5); EXPECT_NEAR(back.y, r.y, 1e-5);
    EXPECT_NEAR(back.z, r.z, 1e-5); EXPECT_NEAR(back.w, r.w, 1e-5);
}

TEST(qnMath, InverseUndoesTheMatrixAndRefusesASingularOne)
{
    const QNS_MATRIX m = SomeAffine();
    QNS_MATRIX inv;
    ASSERT_TRUE(qnInvertMatrix(&inv, &m));
    EXPECT_MATRIX_NEAR(Product(m, inv), qngUnitMatrix, 1e-5f);
    QNS_MATRIX flat;
    qnMakeScaleMatrix(&flat, 1, 0, 1);
    EXPECT_FALSE(qnInvertMatrix(&inv, &flat));
    // inv still held the good inverse from above, so the zeros show that a refused inversion
    // overwrites its output.
    for (float v : inv.m) EXPECT_EQ(v, 0.0f);
    // a rigid matrix inverts by transposing
    QNS_MATRIX rigid, rinv;
    // Only a rotation and a translation, with no scale: inverting by transposing holds for such
    // matrices and would be wrong for SomeAffine.
    qnMakeRotateXYZMatrix(&rigid, 100, 2000, 30000);
    qnTranslateMatrix(&rigid, &rigid, 1, 2, 3);
    qnInvertOrthoMatrix(&rinv, &rigid);
    EXPECT_MATRIX_NEAR(Product(rigid, rinv), qngUnitMatrix, 1e-5f);
}

TEST(qnMath, PerspectiveMapsNearToMinusOneAndFarToZero)
{
    // A global, set here so that the scales checked below do not depend on a value left by an
    // earlier test.
    qngScreenFocusScale = 1.0f;
    QNS_MATRIX44 p;
    qnMakePerspectiveMatrix(&p, 0x4000, 1.0f, 2.0f, 50.0f);
    // A field of view of 0x4000 is 90 degrees and the cotangent of its half is 1; with an aspect
    // of 1, both scales are 1.
    EXPECT_NEAR(p.m[0], 1.0f, 1e-5);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-5);
    // Depth after the divide by w for a point on the view axis. The view looks along -Z, so the
    // near plane at 2 is z = -2.
    const auto ndcZ = [&](Float z) { return (p.m[10] * z + p.m[14]) / (p.m[11] * z + p.m[15]); };
    EXPECT_NEAR(ndcZ(-2.0f), -1.0f, 1e-6);
    EXPECT_NEAR(ndcZ(-50.0f), 0.0f, 1e-6);
    QNS_MATRIX44 o;
    qnMakeOrthoMatrix(&o, -1, 1, -1, 1, 2.0f, 50.0f);
    // No divide is needed, since w stays 1. The two checks together fix m[10] at -1/48 and m[14]
    // at -50/48: at z = -2 that gives 2/48 - 50/48 = -1.
    EXPECT_NEAR(o.m[10] * -2.0f + o.m[14], -1.0f, 1e-6);
    EXPECT_NEAR(o.m[10] * -50.0f + o.m[14], 0.0f, 1e-6);
}

TEST(qnMath, ProjectionProductEqualsTheFullProduct)
{
    QNS_MATRIX44 p, got;
    qnMakePerspectiveMatrix(&p, 0x3000, 1.5f, 1.0f, 100.0f);
    const QNS_MATRIX v = SomeAffine();
    qnMultiplyProjectionMatrix(&got, &p, &v);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Float want = 0;
            // Row r of p times column c of v, written out in full. The bottom row of v, (0, 0, 0,
            // 1), takes part too, so a shortcut that relies on it must come to the same numbers.
            for (int k = 0; k < 4; ++k) want += p.m[4 * k + r] * v.m[4 * c + k];
            EXPECT_NEAR(got.m[4 * c + r], want, 1e-5) << r << "," << c;
        }
}

// T·src and S·src of the Matrix44 group, and the transpose, against full
// 4x4 products on a matrix whose bottom row is not (0, 0, 0, 1).
TEST(qnMath, LeftMultiplyingOperationsEqualTheFullProducts)
{
    QNS_MATRIX44 src;
    qnMakePerspectiveMatrix(&src, 0x3000, 1.5f, 1.0f, 100.0f);
    const QNS_MATRIX v = SomeAffine();
    // Folding the view into the projection gives src a bottom row that is not (0, 0, 0, 1). A
    // translation from the left adds multiples of that row to the upper three, which code meant
    // for affine matrices would get wrong.
    qnMultiplyProjectionMatrix(&src, &src, &v);
    QNS_MATRIX44 t = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, -3, 5, 1}};
    QNS_MATRIX44 sc = {{2, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}};
    const struct {
        const char* what;
        const QNS_MATRIX44* left;
        void (*op)(QNS_MATRIX44*, const QNS_MATRIX44*);
    } cases[] = {
        {"translation", &t, [](QNS_MATRIX44* d, const QNS_MATRIX44* s) { qnMultiplyTranslationMatrix44(d, 2, -3, 5, s); }},
        {"scaling", &sc, [](QNS_MATRIX44* d, const QNS_MATRIX44* s) { qnMultiplyScalingMatrix44(d, 2, -0.5f, 4, s); }},
    };
    // The constants inside the lambdas must match the matrices t and sc, because the expected
    // values are computed from those.
    for (const auto& c : cases) {
        QNS_MATRIX44 got = src;
        c.op(&got, &got);   // in place
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) {
                Float want = 0;
                for (int k = 0; k < 4; ++k) want += c.left->m[4 * k + r] * src.m[4 * col + k];
                EXPECT_NEAR(got.m[4 * col + r], want, 1e-5) << c.what << " " << r << "," << col;
            }
    }
    QNS_MATRIX tr = v;
    qnTransposeMatrix(&tr, &tr);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(tr.m[4 * col + r], v.m[4 * r + col]) << r << "," << col;
    // Only the 3x3 part is transposed. The translation of v does not move to the bottom row; both
    // places end up zero.
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(tr.m[i], 0.0f) << i;
    EXPECT_EQ(tr.m[15], 1.0f);
}

// Evenly spaced keys about one axis need no correction: the spline's inner
// quaternion is the key itself. Squad and the no-flip slerp keep their ends,
// and the no-flip slerp of nearly equal keys is the plain blend.
TEST(qnMath, SplineSquadAndTheNoFlipSlerp)
{
    QNS_QUATERNION prev, key, next, inner;
    qnMakeRotateAxisQuaternion(&prev, 0, 0, 1, 0x1000);
    qnMakeRotateAxisQuaternion(&key, 0, 0, 1, 0x2000);
    qnMakeRotateAxisQuaternion(&next, 0, 0, 1, 0x3000);
    qnSplineQuaternion(&inner, &prev, &key, &next);
    EXPECT_NEAR(inner.z, key.z, 1e-4);
    EXPECT_NEAR(inner.w, key.w, 1e-4);
    // Uneven keys (steps of -0x1000 back and +0x4000 ahead) pull the inner
    // quaternion back by a quarter of their sum: a turn of 0x2000 - 0xC00.
    QNS_QUATERNION far, want;
    qnMakeRotateAxisQuaternion(&far, 0, 0, 1, 0x6000);
    // The steps add up to 0x3000, a quarter of which is 0xC00, leaving 0x1400.
    qnMakeRotateAxisQuaternion(&want, 0, 0, 1, 0x1400);
    qnSplineQuaternion(&inner, &prev, &key, &far);
    EXPECT_NEAR(inner.z, want.z, 1e-3);
    EXPECT_NEAR(inner.w, want.w, 1e-3);

    QNS_QUATERNION a, b, r;
    qnMakeRotateAxisQuaternion(&a, 0, 1, 0, 0x1000);
    qnMakeRotateAxisQuaternion(&b, 1, 0, 0, 0x3000);
    for (float t : {0.0f, 1.0f}) {
        const QNS_QUATERNION& want = t == 0.0f ? a : b;
        // The inner quaternions prev and next must have no influence at either end, because squad
        // weights them by 2t(1 - t), which is 0 at t = 0 and at t = 1.
        qnSquadQuaternion(&r, &a, &prev, &next, &b, t);
        EXPECT_NEAR(r.x, want.x, 1e-5) << t;
        EXPECT_NEAR(r.y, want.y, 1e-5) << t;
        EXPECT_NEAR(r.w, want.w, 1e-5) << t;
        qnSlerpNoInvQuaternion(&r, &a, &b, t);
        EXPECT_NEAR(r.x, want.x, 1e-4) << t;
        EXPECT_NEAR(r.y, want.y, 1e-4) << t;
        EXPECT_NEAR(r.w, want.w, 1e-4) << t;
    }
    // No sign flip: towards -b it goes the long way, through the blend of a and -b.
    const QNS_QUATERNION nb = {-b.x, -b.y, -b.z, -b.w};
    qnSlerpNoInvQuaternion(&r, &a, &nb, 1.0f);
    EXPECT_NEAR(r.w, -b.w, 1e-4);
    const QNS_QUATERNION i = {0, 0, 0, 1}, c = {0.1f, 0, 0, 0.99f};
    // The blend is taken component by component: x = 0.25 x 0.1 = 0.025. A true slerp would give
    // about 0.0251, which the tight float comparison would reject.
    qnSlerpNoInvQuaternion(&r, &i, &c, 0.25f);
    EXPECT_FLOAT_EQ(r.x, 0.025f);
    EXPECT_FLOAT_EQ(r.w, 0.75f + 0.25f * 0.99f);
}

TEST(qnMath, SlerpEndsAndTheNearlyEqualBlend)
{
    QNS_QUATERNION a, b, r;
    qnMakeRotateAxisQuaternion(&a, 0, 1, 0, 0x1000);
    qnMakeRotateAxisQuaternion(&b, 1, 0, 0, 0x3000);
    qnSlerpQuaternion(&r, &a, &b, 0.0f);
    EXPECT_NEAR(r.x, a.x, 1e-6); EXPECT_NEAR(r.w, a.w, 1e-6);
    qnSlerpQuaternion(&r, &a, &b, 1.0f);
    EXPECT_NEAR(r.x, b.x, 1e-5); EXPECT_NEAR(r.w, b.w, 1e-5);
    // the shorter arc: -b is the same rotation, and t = 1 gives b back negated
    const QNS_QUATERNION nb = {-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and b is about 0.98 x 0.83 = 0.82, so with -b it is negative and the
    // slerp flips the sign of its second input.
    qnSlerpQuaternion(&r, &a, &nb, 1.0f);
    EXPECT_NEAR(r.x, b.x, 1e-5); EXPECT_NEAR(r.w, b.w, 1e-5);
    // halfway lands at half the angle (to the approximation's accuracy)
    QNS_QUATERNION i = {0, 0, 0, 1}, y90, half;
    qnMakeRotateAxisQuaternion(&y90, 0, 1, 0, 0x4000);
    qnSlerpQuaternion(&half, &i, &y90, 0.5f);
    // Halfway to a 90 degree turn is 45 degrees, and a quaternion stores the sine of half of that,
    // 22.5 degrees or pi / 8.
    EXPECT_NEAR(half.y, std::sin(M_PI / 8), 2e-3);
    // closer than the threshold: the plain blend, not normalised
    const QNS_QUATERNION c = {0.001f, 0, 0, 0.9999995f};
    qnSlerpQuaternion(&r, &i, &c, 0.5f);
    EXPECT_FLOAT_EQ(r.x, 0.0005f);
    EXPECT_FLOAT_EQ(r.w, 0.5f + 0.5f * 0.9999995f);
}

// A dot product of exactly zero falls on the negated side: the blend is (0.5, -0.5, 0, 0), which
// normalises to about (0.707, -0.707, 0, 0).
TEST(qnMath, LerpWithAZeroDotProductSubtractsTheSecond)
{
    const QNS_QUATERNION a = {1, 0, 0, 0}, b = {0, 1, 0, 0};
    QNS_QUATERNION r;
    qnLerpQuaternion(&r, &a, &b, 0.5f);
    EXPECT_NEAR(r.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(r.y, -std::sqrt(0.5), 1e-6);
}

TEST(qnMath, NormalisingNothingFails)
{
    // out starts as ones, so the zero found afterwards shows that the failing call still writes
    // its result.
    QNS_VECTOR v = {0, 0, 0}, out = {1, 1, 1};
    EXPECT_FALSE(qnNormalizeVector(&out, &v));
    EXPECT_EQ(out.x, 0.0f);
    QNS_QUATERNION q = {0, 0, 0, 0}, qo;
    EXPECT_FALSE(qnNormalizeQuaternion(&qo, &q));
    EXPECT_FALSE(qnInvertQuaternion(&qo, &q));
    // The length comes from x, y and z alone: 3, 0, 4 gives 5 and x = 0.6. Were w counted too, the
    // length would be about 10.3.
    QNS_VECTORFAST f = {3, 0, 4, 9};
    EXPECT_TRUE(qnNormalizeVectorFast(&f, &f));
    EXPECT_FLOAT_EQ(f.x, 0.6f);
    EXPECT_EQ(f.w, 9.0f);  // the Fast twins keep w
}

// The quaternion is divided by its length (and the conjugate by the squared
// length), not multiplied by a reciprocal: the two round apart, here in z.
TEST(qnMath, QuaternionNormaliseAndInverseDivide)
{
    // The squared length is 1 + 4 + 9 + 16 = 30. The comparisons are exact on purpose, since a
    // tolerance would hide the difference in rounding that this test guards.
    const QNS_QUATERNION q = {1, 2, 3, 4};
    const Float sq = 30.0f, len = std::sqrt(sq);
    QNS_QUATERNION r;
    ASSERT_TRUE(qnNormalizeQuaternion(&r, &q));
    EXPECT_EQ(r.x, 1.0f / len);
    EXPECT_EQ(r.y, 2.0f / len);
    EXPECT_EQ(r.z, 3.0f / len);
    EXPECT_EQ(r.w, 4.0f / len);
    ASSERT_TRUE(qnInvertQuaternion(&r, &q));
    EXPECT_EQ(r.x, -1.0f / sq);
    EXPECT_EQ(r.y, -2.0f / sq);
    EXPECT_EQ(r.z, -3.0f / sq);
    EXPECT_EQ(r.w, 4.0f / sq);
}

// Slot 0 is already the current matrix before the first push, so a buffer of four takes three
// pushes. A refused push changes neither the index nor the current matrix.
TEST(qnMath, MatrixStackHoldsAtMostItsSize)
{
    QNS_MATRIX buf[4];
    QNS_MATRIXSTACK s;
    qnSetUpMatrixStack(&s, buf, 4);
    const QNS_MATRIX t = SomeAffine();
    EXPECT_TRUE(qnPushMatrix(&s, &t));
    // Pushing null duplicates the current matrix, which is why t is still on top after two such
    // pushes.
    EXPECT_TRUE(qnPushMatrix(&s, nullptr));
    EXPECT_TRUE(qnPushMatrix(&s, nullptr));
    EXPECT_EQ(s.StackIdx, 3u);
    EXPECT_FALSE(qnPushMatrix(&s, &qngUnitMatrix));
    EXPECT_EQ(s.StackIdx, 3u);
    EXPECT_MATRIX_NEAR(*qnGetCurrentMatrix(&s), t, 0.0f);
    // Five pops against a depth of three: the two extra ones must leave the index at 0 and not
    // wrap it below zero.
    for (int i = 0; i < 5; ++i) qnPopMatrix(&s);
    EXPECT_EQ(s.StackIdx, 0u);
    EXPECT_EQ(qnGetCurrentMatrix(&s), buf);
}

TEST(qnMath, LogAndExpInvertEachOther)
{
    QNS_QUATERNION q, l, e;
    qnMakeRotateAxisQuaternion(&q, 0, 0, 1, 0x2000);
    qnLogQuaternion(&l, &q);
    // The logarithm of a unit quaternion is its axis times half its angle: 0x2000 is 45 degrees,
    // so z is pi / 8.
    EXPECT_NEAR(l.z, M_PI / 8, 1e-3);
    qnExpQuaternion(&e, &l);
    EXPECT_NEAR(e.z, q.z, 1e-3);
    EXPECT_NEAR(e.w, q.w, 1e-3);
}

// Builds each order from single-axis turns, with the first turn rightmost, as in the matrix test.
// This ties the direct builders to qnMultiplyQuaternion within a few units in the last place, so
// even a small change in how they round can show here.
TEST(qnMath, EulerQuaternionsEqualTheAxisProducts)
{
    const Angle32 ax = 0x1234, ay = -0x0567, az = 0x2A00;
    QNS_QUATERNION qx, qy, qz, t, want, got;
    qnMakeRotateAxisQuaternion(&qx, 1, 0, 0, ax);
    qnMakeRotateAxisQuaternion(&qy, 0, 1, 0, ay);
    qnMakeRotateAxisQuaternion(&qz, 0, 0, 1, az);
    qnMultiplyQuaternion(&t, &qz, &qy);
    qnMultiplyQuaternion(&want, &t, &qx);
    qnMakeRotateXYZQuaternion(&got, ax, ay, az);
    EXPECT_FLOAT_EQ(got.x, want.x); EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z); EXPECT_FLOAT_EQ(got.w, want.w);
    qnMultiplyQuaternion(&t, &qy, &qz);
    qnMultiplyQuaternion(&want, &t, &qx);
    qnMakeRotateXZYQuaternion(&got, ax, ay, az);
    EXPECT_FLOAT_EQ(got.x, want.x); EXPECT_FLOAT_EQ(got.w, want.w);
    qnMultiplyQuaternion(&t, &qy, &qx);
    qnMultiplyQuaternion(&want, &t, &qz);
    qnMakeRotateZXYQuaternion(&got, ax, ay, az);
    EXPECT_FLOAT_EQ(got.y, want.y); EXPECT_FLOAT_EQ(got.z, want.z);
}
