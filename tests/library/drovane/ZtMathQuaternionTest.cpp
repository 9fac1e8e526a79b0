// Quaternions of the math layer: product order, inverse and normalisation
// of zero, blends, the matrix and Euler conversions with their half-angle
// and truncation rules, and the shortest arc.
#include "PxCaptureOutput.h"
#include "ZtTestSupport.h"

#include <csignal>

namespace {

// Turning the unit matrix leaves the bare rotation, which the tests below use as the reference for
// the quaternion and Euler conversions.
ZtMatrix RotationXYZ(ZtAngle32 x, ZtAngle32 y, ZtAngle32 z)
{
    ZtMatrix m;
    ZtRotateMatrixXYZ(&m, &PX_UNIT_MATRIX, x, y, z);
    return m;
}

ZtMatrix RotationZXY(ZtAngle32 x, ZtAngle32 y, ZtAngle32 z)
{
    ZtMatrix m;
    ZtRotateMatrixZXY(&m, &PX_UNIT_MATRIX, x, y, z);
    return m;
}

// The axis quaternion of the low-level sine and cosine of a half angle.
Quat64 AxisQuat(int axis, ZtAngle32 half)
{
    ZtFloat32 s, c;
    // The angle arrives already halved, in whole units. Taking the sine from the routine that the
    // exact checks below also use keeps its approximation error out of the comparison.
    qnSinCos(half, &s, &c);
    Quat64 q{0, 0, 0, c};
    if (axis == 0) q.x = s;
    if (axis == 1) q.y = s;
    if (axis == 2) q.z = s;
    return q;
}

// Sine and cosine of an eighth of a turn: as one axis component and w they make a quarter turn
// about that axis.
const ZtFloat32 kHalfSqrt2 = 0.70710678f;

}  // namespace

TEST(ZtMathQuaternion, ProductAppliesTheFirstOperandFirst)
{
    const ZtQuaternion qx(kHalfSqrt2, 0, 0, kHalfSqrt2), qz(0, 0, kHalfSqrt2, kHalfSqrt2);
    ZtQuaternion d;
    ZtMulQuaternion(&d, &qx, &qz);
    ZtVector v(0, 1, 0);
    // Source and destination are the same vector, so the result must not depend on components
    // already overwritten.
    ZtQuaternionRotateVector(&v, &d, &v);
    EXPECT_VECTOR_NEAR(v, 0, 0, 1, 1e-6);  // X turn first takes Y to Z; the Z turn keeps it
    EXPECT_EQ(v.w, 1.0f);

    const ZtQuaternion a(0.1f, -0.2f, 0.3f, 0.9f), b(-0.5f, 0.4f, 0.2f, 0.7f);
    // In a Hamilton product the right-hand factor turns first. The library's order is the other
    // way round, so its product of a and b is compared with b times a.
    const Quat64 expected = Hamilton(ToQuat64(b), ToQuat64(a));
    ZtMulQuaternion(&d, &a, &b);
    ExpectSameRotation(d, ZtQuaternion(ZtFloat32(expected.x), ZtFloat32(expected.y), ZtFloat32(expected.z),
                                       ZtFloat32(expected.w)), 1e-6);
    // The destination may be either operand: first it doubles as the left one, then as the right
    // one, and both must match the result written to a separate d.
    ZtQuaternion alias = a;
    ZtMulQuaternion(&alias, &alias, &b);
    EXPECT_EQ(alias.x, d.x);
    EXPECT_EQ(alias.w, d.w);
    alias = b;
    ZtMulQuaternion(&alias, &a, &alias);
    EXPECT_EQ(alias.y, d.y);
    EXPECT_EQ(alias.z, d.z);
}

TEST(ZtMathQuaternion, CreateNormalisesTheAxisAndHalvesTheAngleByShift)
{
    ZtFloat32 s, c;
    // A full turn is 65536 units, so the 16384 passed below is a quarter turn and 8192 its half
    // angle.
    qnSinCos(8192, &s, &c);
    const ZtVector axis(0, 0, 2);
    ZtQuaternion q;
    ZtCreateQuaternion(&q, &axis, 16384);
    EXPECT_EQ(q.x, 0.0f);
    // The axis has length 2. The sine is divided by that length first and then multiplied by the
    // component, and the expected value repeats those steps so that the two compare equal.
    EXPECT_EQ(q.z, 2.0f * (s / 2.0f));
    EXPECT_EQ(q.w, c);
    // -3 >> 1 is -2 (toward minus infinity), not -1.
    qnSinCos(-2, &s, &c);
    const ZtVector x(1, 0, 0);
    ZtCreateQuaternion(&q, &x, -3);
    EXPECT_EQ(q.x, s);
    EXPECT_EQ(q.w, c);
}

TEST(ZtMathQuaternion, ComponentWiseOperations)
{
    const ZtQuaternion a(0, 1, -2, 3), b(4, 5, 6, 7);
    ZtQuaternion d;
    ZtConjugateQuaternion(&d, &a);
    // Compared bit by bit, since 0.0f == -0.0f would hold either way: the conjugate flips the sign
    // of a zero too.
    EXPECT_TRUE(SameBits(d.x, -0.0f));
    EXPECT_EQ(d.y, -1.0f);
    EXPECT_EQ(d.z, 2.0f);
    EXPECT_EQ(d.w, 3.0f);
    ZtScaleQuaternion(&d, &a, 2);
    EXPECT_EQ(d.z, -4.0f);
    EXPECT_EQ(d.w, 6.0f);
    ZtAddQuaternion(&d, &a, &b);
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(d.w, 10.0f);
    ZtSubQuaternion(&d, &a, &b);
    EXPECT_EQ(d.y, -4.0f);
    EXPECT_EQ(d.w, -4.0f);
    EXPECT_EQ(ZtInnerProductQuaternion(&a, &b), 0 + 5 - 12 + 21);
    // 1 + 4 + 4 + 16 = 25, so the length is exactly 5.
    const ZtQuaternion l(1, 2, 2, 4);
    EXPECT_EQ(ZtGetQuaternionLength(&l), 5.0f);
    ZtCopyQuaternion(&d, &b);
    EXPECT_EQ(d.z, 6.0f);
    ZtSetQuaternion(&d, 1, 2, 3, 4);
    EXPECT_EQ(d.x, 1.0f);
    EXPECT_EQ(d.w, 4.0f);
}

TEST(ZtMathQuaternion, InverseAndNormalizeGiveZerosForAZeroQuaternion)
{
    const ZtQuaternion zero(0, 0, 0, 0);
    // Ones beforehand, so that a zero read back must have been written by the call.
    ZtQuaternion d(1, 1, 1, 1);
    ZtInverseQuaternion(&d, &zero);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.w, 0.0f);
    d = ZtQuaternion(1, 1, 1, 1);
    ZtNormalizeQuaternion(&d, &zero);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.w, 0.0f);

    const ZtQuaternion q(1, 2, 3, 4);
    // The squared length is 1 + 4 + 9 + 16 = 30. The inverse is the conjugate divided by this
    // square, not by the length.
    const ZtFloat32 inv = 1.0f / 30.0f;
    ZtInverseQuaternion(&d, &q);
    EXPECT_EQ(d.x, -1 * inv);
    EXPECT_EQ(d.z, -3 * inv);
    EXPECT_EQ(d.w, 4 * inv);
    ZtQuaternion one;
    ZtMulQuaternion(&one, &q, &d);
    ExpectSameRotation(one, ZtQuaternion(0, 0, 0, 1), 1e-6);

    const ZtQuaternion p(0, 3, 0, 4);
    ZtNormalizeQuaternion(&d, &p);
    // 9 + 16 = 25 gives the length 5. The expected values multiply by the reciprocal, as 3 * f may
    // differ from 3.0f / 5.0f in the last bit.
    const ZtFloat32 f = 1.0f / 5.0f;
    EXPECT_EQ(d.y, 3 * f);
    EXPECT_EQ(d.w, 4 * f);
}

TEST(ZtMathQuaternion, LerpBlendsWithoutSignCorrectionAndSlerpTakesTheShortArc)
{
    const ZtQuaternion q(0, kHalfSqrt2, 0, kHalfSqrt2), negated(0, -kHalfSqrt2, 0, -kHalfSqrt2);
    ZtQuaternion d(9, 9, 9, 9);
    // Both stand for the same rotation, but the blend works on the raw components: halfway they
    // cancel, and normalising the zero quaternion gives zeros.
    ZtGetQuaternionLerp(&d, &q, &negated, 0.5f);  // straight through zero
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.w, 0.0f);
    const ZtQuaternion id(0, 0, 0, 1);
    ZtGetQuaternionLerp(&d, &id, &q, 0.5f);
    // The length of the blend before it is normalised: y is about 0.354 and w about 0.854, so n is
    // about 0.924.
    const double n = std::sqrt(0.5 * 0.5 * kHalfSqrt2 * kHalfSqrt2 + (0.5 + 0.5 * kHalfSqrt2) * (0.5 + 0.5 * kHalfSqrt2));
    EXPECT_NEAR(d.y, 0.5 * kHalfSqrt2 / n, 1e-6);
    EXPECT_NEAR(d.w, (0.5 + 0.5 * kHalfSqrt2) / n, 1e-6);

    ZtGetQuaternionSlerp(&d, &id, &q, 0.0f);
    ExpectSameRotation(d, id, 1e-6);
    ZtGetQuaternionSlerp(&d, &id, &q, 1.0f);
    ExpectSameRotation(d, q, 1e-5);
    // Halfway to a quarter turn about Y is an eighth turn, whichever sign q has.
    const ZtQuaternion eighth(0, std::sin(float(M_PI) / 8), 0, std::cos(float(M_PI) / 8));
    ZtGetQuaternionSlerp(&d, &id, &q, 0.5f);
    ExpectSameRotation(d, eighth, 2e-3);
    // The inner product with the identity is about -0.707 here, so the blend has to reverse one
    // operand to stay on the short arc.
    ZtGetQuaternionSlerp(&d, &id, &negated, 0.5f);
    ExpectSameRotation(d, eighth, 2e-3);
}

TEST(ZtMathQuaternion, MatrixConversionsAgreeWithTheRotationOfVectors)
{
    // After the identity and an even mix, the samples are led by x, y, z and a negative w in turn,
    // so the way back from the matrix meets a different largest component each time.
    const ZtQuaternion samples[] = {
        ZtQuaternion(0, 0, 0, 1),           ZtQuaternion(0.5f, 0.5f, 0.5f, 0.5f),
        ZtQuaternion(0.9f, 0.1f, -0.3f, 0.2f), ZtQuaternion(-0.1f, 0.95f, 0.2f, 0.1f),
        ZtQuaternion(0.1f, -0.2f, 0.96f, 0.05f), ZtQuaternion(0.2f, 0.3f, -0.1f, -0.9f),
    };
    for (const ZtQuaternion& raw : samples) {
        ZtQuaternion q;
        ZtNormalizeQuaternion(&q, &raw);
        ZtMatrix m;
        ZtQuaternionToMatrix(&m, &q);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
        const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int c = 0; c < 3; ++c) {
            double r[3];
            // Elements 4c to 4c + 2 must be the image of axis c, worked out here in double
            // precision without the matrix code; for c = 1 these are m[4] to m[6].
            RotateByQuat(r, ToQuat64(q), axes[c]);
            EXPECT_NEAR(m.m[4 * c], r[0], 1e-6);
            EXPECT_NEAR(m.m[4 * c + 1], r[1], 1e-6);
            EXPECT_NEAR(m.m[4 * c + 2], r[2], 1e-6);
        }
        ZtQuaternion back;
        ZtMatrixToQuaternion(&back, &m);
        ExpectSameRotation(back, q, 1e-5);

        // Rotating a matrix by a quaternion normalises the quaternion first.
        const ZtQuaternion doubled(raw.x * 2, raw.y * 2, raw.z * 2, raw.w * 2);
        ZtMatrix turned;
        ZtRotateMatrixByQuaternion(&turned, &PX_UNIT_MATRIX, &doubled);
        ExpectMatrixNear(turned, m, 1e-6);
    }
}

TEST(ZtMathQuaternion, EulerQuaternionsAreTheProductsOfTheHalfAngleTurns)
{
    const ZtAngle32 x = 3001, y = -7777, z = 12345;
    // The shift rounds down for negative angles as well: -7777 >> 1 is -3889.
    const Quat64 qx = AxisQuat(0, x >> 1), qy = AxisQuat(1, y >> 1), qz = AxisQuat(2, z >> 1);
    // Read from the right, where the first turn stands: XYZ turns about x, then y, then z, and ZXY
    // about z, then x, then y.
    const Quat64 xyz = Hamilton(Hamilton(qz, qy), qx), zxy = Hamilton(Hamilton(qy, qx), qz);
    ZtQuaternion d;
    ZtAngleToQuaternionXYZ(&d, x, y, z);
    ExpectSameRotation(d, ZtQuaternion(ZtFloat32(xyz.x), ZtFloat32(xyz.y), ZtFloat32(xyz.z), ZtFloat32(xyz.w)), 1e-6);
    // The fourth value must play no part: with 99 in it the result still equals the one from the
    // three bare angles.
    const ZtRotation rot(x, y, z, 99);
    ZtQuaternion r;
    ZtRotationToQuaternionXYZ(&r, &rot);
    EXPECT_EQ(r.x, d.x);
    EXPECT_EQ(r.w, d.w);
    ZtAngleToQuaternionZXY(&d, x, y, z);
    ExpectSameRotation(d, ZtQuaternion(ZtFloat32(zxy.x), ZtFloat32(zxy.y), ZtFloat32(zxy.z), ZtFloat32(zxy.w)), 1e-6);
    ZtRotationToQuaternionZXY(&r, &rot);
    EXPECT_EQ(r.y, d.y);
    EXPECT_EQ(r.z, d.z);

    // The same rotation as the matrix builders of each order (even angles:
    // an odd one loses its last unit to the halving). The low-level sine is
    // good to a few 1e-5 near an eighth of a turn, and the two sides take it
    // of different angles.
    const ZtAngle32 ex = 3000, ey = -7778, ez = 12344;
    ZtMatrix m;
    ZtAngleToQuaternionXYZ(&d, ex, ey, ez);
    ZtQuaternionToMatrix(&m, &d);
    ExpectMatrixNear(m, RotationXYZ(ex, ey, ez), 1e-4);
    ZtAngleToQuaternionZXY(&d, ex, ey, ez);
    ZtQuaternionToMatrix(&m, &d);
    ExpectMatrixNear(m, RotationZXY(ex, ey, ez), 1e-4);
}

TEST(ZtMathQuaternion, HalfAnglesShiftTowardMinusInfinityAndRadiansTruncate)
{
    ZtFloat32 s, c;
    qnSinCos(-2, &s, &c);  // -3 >> 1
    ZtQuaternion d;
    ZtAngleToQuaternionXYZ(&d, -3, 0, 0);
    EXPECT_EQ(d.x, s);
    EXPECT_EQ(d.w, c);
    ZtAngleToQuaternionZXY(&d, 0, -3, 0);
    EXPECT_EQ(d.y, s);
    EXPECT_EQ(d.w, c);

    // Half of 1 radian is 5215.189 units: truncated to 5215.
    qnSinCos(5215, &s, &c);
    const ZtVector r(0, 0, 1);
    ZtRadianToQuaternionXYZ(&d, &r);
    EXPECT_EQ(d.z, s);
    EXPECT_EQ(d.w, c);
    const ZtVector rn(0, -1, 0);
    ZtRadianToQuaternionZXY(&d, &rn);
    // Half of -1 radian is -5215.189 units, cut toward zero to -5215, whose sine is -s. Rounding
    // down, as the shift does for whole angles, would give -5216.
    EXPECT_EQ(d.y, -s);
    EXPECT_EQ(d.w, c);
}

TEST(ZtMathQuaternion, QuaternionToRotationRoundTripsInWholeUnits)
{
    ZtRotation rot(5, 6, 7, 8);
    const ZtQuaternion id(0, 0, 0, 1);
    EXPECT_EQ(ZtQuaternionToRotationXYZ(&rot, &id), &rot);
    EXPECT_EQ(rot.x, 0);
    EXPECT_EQ(rot.y, 0);
    EXPECT_EQ(rot.z, 0);
    // Written along with the angles: the 8 it held before is not kept.
    EXPECT_EQ(rot.w, 0);

    // The angle in the middle of each order, y for XYZ and x for ZXY, stays below a quarter turn
    // of 16384 units. Beyond that a second set of angles describes the same rotation, and the
    // round trip could return that one.
    const ZtAngle32 cases[][3] = {{1000, 2000, 3000}, {-12000, 5000, 30000}, {16000, -15000, -700}};
    for (const auto& a : cases) {
        ZtQuaternion q;
        ZtAngleToQuaternionXYZ(&q, a[0], a[1], a[2]);
        rot = ZtRotation(9, 9, 9, 9);
        EXPECT_EQ(ZtQuaternionToRotationXYZ(&rot, &q), &rot);
        EXPECT_NEAR(rot.x, a[0], 2);
        EXPECT_NEAR(rot.y, a[1], 2);
        EXPECT_NEAR(rot.z, a[2], 2);
        EXPECT_EQ(rot.w, 0);
        ZtAngleToQuaternionZXY(&q, a[0], a[1], a[2]);
        ZtQuaternionToRotationZXY(&rot, &q);
        EXPECT_NEAR(rot.x, a[0], 2);
        EXPECT_NEAR(rot.y, a[1], 2);
        EXPECT_NEAR(rot.z, a[2], 2);
    }
}

TEST(ZtMathEuler, AnglesOfAMatrixAreQuantisedToWholeUnits)
{
    const ZtAngle32 x = 3001, y = -7777, z = 12345;
    ZtVector e(0, 0, 0, 4);
    const ZtMatrix m = RotationXYZ(x, y, z);
    ZtMatrix2XYZEuler(&e, &m);
    // Unlike the whole-unit rotation, whose w is set to 0, the vector keeps the w the caller had
    // in it.
    EXPECT_EQ(e.w, 4.0f);
    // One unit in radians, 2 pi / 65536. The exact comparison below needs this very float value.
    const ZtFloat32 k = 9.58738e-05f;
    // Each is a whole number of units times the float constant.
    const ZtFloat32* angles[] = {&e.x, &e.y, &e.z};
    const ZtAngle32 expected[] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        const ZtFloat32 units = std::round(*angles[i] / k);
        // Compared without tolerance: the angle has to be a whole count times k, which a plain arc
        // tangent would hardly ever give.
        EXPECT_EQ(*angles[i], ZtFloat32(ZtAngle32(units)) * k);
        EXPECT_NEAR(units, expected[i], 2);
    }

    const ZtMatrix n = RotationZXY(x, y, z);
    ZtMatrix2ZXYEuler(&e, &n);
    EXPECT_NEAR(e.x / k, x, 2);
    EXPECT_NEAR(e.y / k, y, 2);
    EXPECT_NEAR(e.z / k, z, 2);

    // The general form with XYZ's axes.
    const ZtMatrix2EulerFlg flg = {0, 1, 2, 0};
    ZtVector g(0, 0, 0, 0);
    ZtMatrix2Euler(&g, &m, &flg);
    // Converted again, because e holds the ZXY angles of n by now.
    ZtMatrix2XYZEuler(&e, &m);
    EXPECT_VECTOR_EQ(g, e.x, e.y, e.z);
}

TEST(ZtMathEuler, AQuarterTurnAboutYTakesTheGimbalBranch)
{
    // With y at a quarter turn the first and last axes coincide, so the matrix fixes one combined
    // angle and no longer x and z separately. The conversion settles this by setting z to 0.
    const ZtMatrix m = RotationXYZ(3000, 16384, 0);
    ZtVector e(0, 0, 0, 0);
    ZtMatrix2XYZEuler(&e, &m);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_NEAR(e.y / 9.58738e-05f, 16384, 1);
    // The X angle carries the whole turn about the shared axis.
    ZtMatrix back;
    // The angles are not unique here, so the check rebuilds the matrix from them instead of
    // relying on the angles alone.
    ZtRotateMatrixXYZ(&back, &PX_UNIT_MATRIX, _ztRadianToAngle(e.x), _ztRadianToAngle(e.y), 0);
    ExpectMatrixNear(back, m, 1e-3);
}

TEST(ZtMathQuaternion, RotationArcTurnsFromOntoTo)
{
    const ZtVector from(1, 0, 0), to(0, 1, 0);
    ZtQuaternion q;
    EXPECT_EQ(ZtQuaternionRotationArc(&q, &from, &to), &q);
    // The vectors are perpendicular, so their inner product is 0 and s is the root of 2 * (1 + 0).
    // The cross product (0, 0, 1) over s gives the axis part, and half of s gives w.
    const ZtFloat32 s = std::sqrt(2.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 1.0f / s);
    EXPECT_EQ(q.w, s / 2.0f);

    ZtVector a(2, -1, 3), b(-1, 4, 0.5f);
    // A rotation keeps lengths, so the turned a can land on b only if both have the same one.
    a.Unit();
    b.Unit();
    ZtQuaternionRotationArc(&q, &a, &b);
    ZtVector turned;
    ZtQuaternionRotateVector(&turned, &q, &a);
    EXPECT_VECTOR_NEAR(turned, b.x, b.y, b.z, 1e-6);
}

using ZtMathQuaternionReport = ZtReportFixture;

TEST_F(ZtMathQuaternionReport, QuaternionToRadianIsReportedAsNotImplemented)
{
    PxCaptureOutput out;
    // Four different values, so the checks below show that neither call wrote to the destination.
    ZtVector d(1, 2, 3, 4);
    const ZtQuaternion q(0, 0, 0, 1);
    ZtQuaternionToRadianXYZ(&d, &q);
    ZtQuaternionToRadianZXY(&d, &q);
    EXPECT_VECTOR_EQ(d, 1, 2, 3);
    EXPECT_EQ(d.w, 4.0f);
#if PX_DEBUG
    // Two calls, two reports: one at the very start of the output and another after a line break.
    EXPECT_EQ(out.Text().find("Drovane error : "), 0u) << out.Text();
    EXPECT_NE(out.Text().find("\nDrovane error : "), std::string::npos) << out.Text();
#else
    EXPECT_EQ(out.Text(), "");
#endif
}

#if PX_DEBUG
TEST(ZtMathQuaternionDeathTest, NotImplementedStopsAtTheDefaultTrapLevel)
{
    // The stop depends on this level. Had an earlier test left it raised, the call would return,
    // and the failure would point at the wrong cause.
    ASSERT_EQ(DvNotifyGetTrapLevel(), DV_ERRORLEVEL_ERROR);
    ZtVector d(0, 0, 0);
    const ZtQuaternion q(0, 0, 0, 1);
    EXPECT_EXIT(ZtQuaternionToRadianXYZ(&d, &q), testing::KilledBySignal(SIGTRAP), "");
}
#endif
