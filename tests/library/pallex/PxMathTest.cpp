/*
 * Checks the conventions of the math library with small cases worked out by hand: angles count
 * 65536 units to a turn, matrices keep their translation in elements 12 to 14, and builder calls
 * act in the matrix's own frame. The tests run from conversions through vectors, matrices and
 * quaternions to time wrapping, and later ones lean on rules established earlier, such as
 * quaternions being judged by the matrices they make. Each test builds its own data and shares
 * just constants, so they can run in any order. A tolerance of 0 demands equal values, while
 * larger ones allow for rounding.
 */
#include "PxCast.h"
#include "PxEndian.h"
#include "PxMath.h"
#include "PxMatrix.h"
#include "PxQuaternion.h"
#include "PxVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Constant-initialised: usable in a constant expression, so no constructor
// runs before main.
constexpr PxMatrix   kUnitCopy = PX_UNIT_MATRIX;
constexpr PxVector   kZeroCopy = PX_ZERO_VECTOR;
constexpr PxRotation kZeroRotationCopy = PX_ZERO_ROTATION;
// Checked while compiling: if one of the constants stopped being usable in a constant expression,
// this would fail to build. Elements 0, 5 and 15 lie on the diagonal, 12 is the x translation.
static_assert(kUnitCopy.m[0] == 1.0f && kUnitCopy.m[5] == 1.0f && kUnitCopy.m[15] == 1.0f && kUnitCopy.m[12] == 0.0f);
static_assert(kZeroCopy.x == 0.0f && kZeroCopy.y == 0.0f && kZeroCopy.z == 0.0f);
static_assert(kZeroRotationCopy.x == 0 && kZeroRotationCopy.w == 0);

// Compares x, y and z and leaves w out, so tests that care about w check it themselves. With tol 0
// the values must be equal, though -0 still matches 0.
void ExpectVectorNear(const PxVector& v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Compares all sixteen elements, the bottom row included, and names the element that differs.
void ExpectMatrixNear(const PxMatrix& a, const PxMatrix& b, float tol = 1e-6f)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Runs a point through m in place. The three-component constructor gives w 1, and the translation
// takes part.
PxVector Transform(const PxMatrix& m, float x, float y, float z)
{
    PxVector p(x, y, z);
    PxMatrixCalcPoint(p, m);
    return p;
}

// Gives every element its own value, base to base + 15, so an element that was copied to the wrong
// place or left unwritten shows up in a comparison.
PxMatrix Filled(float base)
{
    PxMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = base + static_cast<float>(i);
    return m;
}

}  // namespace

// ---- angles and casts ---------------------------------------------------------

TEST(PxMath, SharedConstantsHoldTheIdentityAndZeros)
{
    // The diagonal elements 0, 5, 10 and 15 are the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(PX_UNIT_MATRIX.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    // m, mm and mem are views of the same sixteen floats: mm[3][3] is element 15 and _22 is
    // element 5.
    EXPECT_EQ(PX_UNIT_MATRIX.mm[3][3], 1.0f);
    EXPECT_EQ(PX_UNIT_MATRIX.mem._22, 1.0f);
    EXPECT_EQ(PX_ZERO_ROTATION.y, 0);
    EXPECT_EQ(PX_ZERO_ROTATION.z, 0);
}

// One degree is 65536 / 360 = 182.04 units, so 1 gives 182 and -1 gives -182, where rounding down
// would give -183. 0.004 degrees is 0.73 units and becomes 0.
TEST(PxMath, DegreesToUnitsTruncateTowardZero)
{
    struct Case { float deg; PxAngle expect; };
    const Case floats[] = {{90.0f, 16384}, {1.0f, 182}, {-1.0f, -182}, {360.0f, 65536},
                           {720.0f, 131072}, {-90.0f, -16384}, {0.004f, 0}, {45.0f, 8192}};
    for (const Case& c : floats) EXPECT_EQ(PxDegAng(c.deg), c.expect) << c.deg;
    EXPECT_EQ(PxDegAng(90.0), 16384);

    struct IntCase { PxSint32 deg; PxAngle expect; };
    // The integer form multiplies by 65536 before it divides by 360. 32767 is the largest input
    // whose product still fits in 32 bits: 2147418112 / 360 = 5965050.3, truncated.
    const IntCase ints[] = {{90, 16384}, {-1, -182}, {1, 182}, {360, 65536}, {-360, -65536},
                            {180, 32768}, {0, 0}, {32767, 5965050}};
    for (const IntCase& c : ints) EXPECT_EQ(PxDegAng(c.deg), c.expect) << c.deg;
}

// Angles from data past the 32-bit range stop at its ends; NaN is no turn.
TEST(PxMath, DegreesAndRadiansPastTheAngleRangeStopAtItsEnds)
{
    // A plain float to integer cast is undefined for NaN and for values out of range, so these
    // inputs need defined answers from the conversion itself. 1e10 is finite, yet in degrees or
    // radians it comes to more units than 32 bits hold.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { float v; PxAngle deg, rad; };
    const Case cases[] = {
        {nan, 0, 0},           {-nan, 0, 0},          {inf, INT32_MAX, INT32_MAX}, {-inf, INT32_MIN, INT32_MIN},
        {3e38f, INT32_MAX, INT32_MAX}, {-3e38f, INT32_MIN, INT32_MIN}, {1e10f, INT32_MAX, INT32_MAX},
        {1e-45f, 0, 0},        {-0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PxDegAng(c.v), c.deg) << c.v;
        EXPECT_EQ(PxRadAng(c.v), c.rad) << c.v;
    }
}

// The wrapped product -2147483648 divided by 360 is -5965232.4, which truncates to the expected
// value. The integer form thus wraps where the float form stops at the end of the range.
TEST(PxMath, WholeDegreesWrapInThirtyTwoBitsBeyondTheProductRange)
{
    // 32768 * 65536 is 2^31: the 32-bit product wraps to -2^31.
    EXPECT_EQ(PxDegAng(PxSint32(32768)), -5965232);
}

// One unit is 360 / 65536 = 0.0054931640625 degrees, which a float holds exactly, so the results
// can be compared without a tolerance.
TEST(PxMath, UnitsToDegreesAreExactMultiplesOf360Over65536)
{
    struct Case { PxAngle ang; float deg; };
    const Case cases[] = {{16384, 90.0f}, {-32768, -180.0f}, {1, 0.0054931640625f},
                          {131072, 720.0f}, {0, 0.0f}, {-16384, -90.0f}};
    for (const Case& c : cases) EXPECT_EQ(PxAngDeg(c.ang), c.deg) << c.ang;
}

TEST(PxMath, CastsFollowTheirTruncationAndSignRules)
{
    EXPECT_EQ(PxF32S32(-1.5f), -1);
    EXPECT_EQ(PxF32S32(2.99f), 2);
    // -1 comes out as the bit pattern of the signed result, while 3.0e9, which is past the signed
    // maximum, keeps its value. The conversion has to serve both ranges.
    EXPECT_EQ(PxF32U32(-1.0f), 4294967295u);
    EXPECT_EQ(PxF32U32(3.0e9f), 3000000000u);
    EXPECT_EQ(PxF32U32(7.9f), 7u);
    EXPECT_EQ(PxS32F32(-7), -7.0f);
    // A float has 24 significant bits, so 4294967295 rounds up to 2^32. The check for a positive
    // result below guards against reading the top bit as a sign.
    EXPECT_EQ(PxU32F32(4294967295u), 4294967296.0f);
    EXPECT_GT(PxU32F32(4294967295u), 0.0f);
    EXPECT_EQ(PxU32S32(0xFFFFFFFFu), -1);
    EXPECT_EQ(PxU32S32(0x80000000u), PxSint32(-2147483647 - 1));
    // The four bytes are reversed, so swapping twice gives the value back.
    EXPECT_EQ(PxSwap32(0x11223344u), 0x44332211u);
    EXPECT_EQ(PxSwap32(PxSwap32(0xDEADBEEFu)), 0xDEADBEEFu);
}

// Quarter turns must give true 0, 1 and -1, since the exact matrix comparisons further down build
// on them. The angle counts modulo 65536: -16384 is the same direction as 49152.
TEST(PxMath, SinCosAreExactOnQuarterTurnsAndWrapByTurns)
{
    struct Case { PxAngle ang; float s, c; };
    const Case cases[] = {{0, 0.0f, 1.0f}, {16384, 1.0f, 0.0f}, {32768, 0.0f, -1.0f},
                          {49152, -1.0f, 0.0f}, {65536, 0.0f, 1.0f}, {-16384, -1.0f, 0.0f},
                          {65536 + 16384, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        // 9 is no possible sine or cosine, so an output left unwritten would fail the comparison.
        float s = 9.0f, co = 9.0f;
        PxMathSinCos(&s, &co, c.ang);
        EXPECT_EQ(s, c.s) << c.ang;
        EXPECT_EQ(co, c.c) << c.ang;
    }
    float s, c;
    // 8192 units are 45 degrees, where sine and cosine are both the square root of one half.
    PxMathSinCos(&s, &c, 8192);
    EXPECT_NEAR(s, std::sqrt(0.5f), 1e-7f);
    EXPECT_NEAR(c, std::sqrt(0.5f), 1e-7f);
    PxMathSinCos(&s, &c, 5461);  // about 30 degrees
    EXPECT_NEAR(s, std::sin(5461.0 * 2.0 * M_PI / 65536.0), 1e-7);
}

// ---- vectors ------------------------------------------------------------------

TEST(PxVector, UnitLeavesZeroAndUnitVectorsUnscaled)
{
    // A zero vector has no direction, so it must come back as it was instead of being divided by a
    // length of 0.
    PxVector zero(0.0f, 0.0f, 0.0f, 5.0f);
    PxVectorUnit(zero);
    ExpectVectorNear(zero, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(zero.w, 5.0f);

    // The length is taken from x, y and z alone: 3, 4, 0 has length 5 and gives 0.6, 0.8, 0. The 7
    // in w neither counts nor changes.
    PxVector v(3.0f, 4.0f, 0.0f, 7.0f);
    PxVectorUnit(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 7.0f);

    // Into another vector: a rescaled result keeps out's w, a copy takes in's.
    PxVector out(9.0f, 9.0f, 9.0f, 2.0f);
    PxVectorUnit(out, PxVector(3.0f, 4.0f, 0.0f, 7.0f));
    EXPECT_EQ(out.w, 2.0f);
    // The source already has length 1, so it is copied whole, and w changes from 2 to 7. The zero
    // vector below takes the same path and brings its w of 3.
    PxVectorUnit(out, PxVector(1.0f, 0.0f, 0.0f, 7.0f));
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.w, 7.0f);
    PxVectorUnit(out, PxVector(0.0f, 0.0f, 0.0f, 3.0f));
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.w, 3.0f);
}

TEST(PxVector, ArithmeticWorksOnXYZAndKeepsW)
{
    const PxVector a(1.0f, 2.0f, 3.0f, 10.0f);
    const PxVector b(4.0f, -5.0f, 6.0f, 20.0f);
    // The 99 in w must survive every operation up to the cross products, which shows that they
    // write just x, y and z.
    PxVector out(0.0f, 0.0f, 0.0f, 99.0f);

    PxVectorAdd(out, a, b);
    ExpectVectorNear(out, 5.0f, -3.0f, 9.0f, 0.0f);
    PxVectorSub(out, a, b);
    ExpectVectorNear(out, -3.0f, 7.0f, -3.0f, 0.0f);
    PxVectorMul(out, 2.0f, a);
    ExpectVectorNear(out, 2.0f, 4.0f, 6.0f, 0.0f);
    // From here the two-operand forms work on what out already holds: 2a = (2, 4, 6), plus a is
    // (3, 6, 9), minus b is (-1, 11, 3), and then the sign is flipped.
    PxVectorAdd(out, a);
    ExpectVectorNear(out, 3.0f, 6.0f, 9.0f, 0.0f);
    PxVectorSub(out, b);
    ExpectVectorNear(out, -1.0f, 11.0f, 3.0f, 0.0f);
    PxVectorMul(out, -1.0f);
    ExpectVectorNear(out, 1.0f, -11.0f, -3.0f, 0.0f);
    // The result is a + 2 * (b - a), for x 1 + 2 * 3 = 7: a factor above 1 runs on past b.
    PxVectorInterpolate(out, a, b, 2.0f);  // not clamped
    ExpectVectorNear(out, 7.0f, -12.0f, 9.0f, 0.0f);
    EXPECT_EQ(out.w, 99.0f);

    PxVectorOuterProduct(out, PxVector(1.0f, 0.0f, 0.0f), PxVector(0.0f, 1.0f, 0.0f));
    ExpectVectorNear(out, 0.0f, 0.0f, 1.0f, 0.0f);
    // By components: 2 * 6 - 3 * -5 = 27, 3 * 4 - 1 * 6 = 6 and 1 * -5 - 2 * 4 = -13. Swapping the
    // operands would flip the signs.
    PxVectorOuterProduct(out, a, b);
    ExpectVectorNear(out, 27.0f, 6.0f, -13.0f, 0.0f);
    EXPECT_EQ(out.w, 99.0f);

    // 4 - 10 + 18 = 12; the w values 10 and 20 stay out of the sum.
    EXPECT_EQ(PxVectorInnerProduct(a, b), 12.0f);
    EXPECT_EQ(PxVectorGetScalar(PxVector(2.0f, 3.0f, 6.0f)), 7.0f);
    // Unlike the arithmetic above, a copy takes w along.
    PxVectorCopy(out, b);
    EXPECT_EQ(out.w, 20.0f);
}

TEST(PxVector, ThreeComponentsGiveWOneAndSettersKeepW)
{
    PxVector v(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(v.w, 1.0f);
    // Starts with w at 0, unlike the constructor's default of 1, so a setter that wrote the
    // default would be noticed.
    PxVector u(1.0f, 2.0f, 3.0f, 0.0f);
    u.Set(4.0f, 5.0f, 6.0f);
    EXPECT_EQ(u.w, 0.0f);
    EXPECT_EQ(u.z, 6.0f);
    // Takes x and y from v and leaves z at 6, so the dot product below is 1 * 1 + 2 * 2 + 6 * 3.
    u.SetXY(&v);
    EXPECT_EQ(u.x, 1.0f);
    EXPECT_EQ(u.z, 6.0f);
    EXPECT_EQ(u.Dot(&v), 1.0f + 4.0f + 18.0f);
    EXPECT_EQ(v.LengthSquare(), 14.0f);
    u.Init();
    EXPECT_EQ(u.w, 0.0f);

    float raw[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    PxVectorXYZ* xyz = force_cast<PxVectorXYZ*>(static_cast<void*>(raw));
    EXPECT_EQ(xyz->z, 3.0f);
}

// ---- matrices -----------------------------------------------------------------

TEST(PxMatrix, QuarterTurnsAreRightHanded)
{
    // The rotate functions are overloaded; the pointer type picks the form that takes a matrix and
    // an angle and works in place.
    struct Case {
        void (*rotate)(PxMatrix&, PxAngle);
        float in[3];
        float out[3];
    };
    // A positive quarter turn about X takes Y to Z, about Y takes Z to X, and about Z takes X to
    // Y. The last two rows check the sign on the other axis of the plane.
    const Case cases[] = {
        {PxMatrixRotateX, {0, 1, 0}, {0, 0, 1}},
        {PxMatrixRotateY, {0, 0, 1}, {1, 0, 0}},
        {PxMatrixRotateZ, {1, 0, 0}, {0, 1, 0}},
        {PxMatrixRotateX, {0, 0, 1}, {0, -1, 0}},
        {PxMatrixRotateZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        PxMatrix m = PX_UNIT_MATRIX;
        c.rotate(m, 16384);
        const PxVector p = Transform(m, c.in[0], c.in[1], c.in[2]);
        // Quarter turns are exact.
        EXPECT_EQ(p.x, c.out[0]);
        EXPECT_EQ(p.y, c.out[1]);
        EXPECT_EQ(p.z, c.out[2]);
    }
}

// 65536 + 16384 is one full turn and a quarter, and must match the quarter turn exactly. Turning
// back by a quarter takes X to -Y.
TEST(PxMatrix, AnglesBeyondOneTurnAndNegativeAnglesWrap)
{
    PxMatrix a = PX_UNIT_MATRIX, b = PX_UNIT_MATRIX, c = PX_UNIT_MATRIX;
    PxMatrixRotateZ(a, 65536 + 16384);
    PxMatrixRotateZ(b, 16384);
    ExpectMatrixNear(a, b, 0.0f);
    PxMatrixRotateZ(c, -16384);
    const PxVector p = Transform(c, 1.0f, 0.0f, 0.0f);
    ExpectVectorNear(p, 0.0f, -1.0f, 0.0f, 0.0f);
}

TEST(PxMatrix, RadianRotationMatchesTheUnitForm)
{
    PxMatrix a = PX_UNIT_MATRIX, b = PX_UNIT_MATRIX;
    // The nearest float to pi / 2 lies slightly above it, so it converts to 16384 units and not to
    // 16383.
    const float halfPi = static_cast<float>(M_PI / 2.0);  // 1.5707964f
    PxMatrixRotateXRadian(a, halfPi);
    PxMatrixRotateX(b, 16384);
    ExpectMatrixNear(a, b, 0.0f);
    PxMatrixRotateYRadian(a, 0.5f);
    // 10430.378 is 65536 / (2 pi), the units in one radian. 0.5 radians are 5215.19 units,
    // truncated to 5215, and both matrices then turn by the same whole angle.
    PxMatrixRotateY(b, PxAngle(0.5f * 10430.378f));
    ExpectMatrixNear(a, b, 0.0f);
    EXPECT_EQ(PxRadAng(-halfPi), -16384);
    // The float just below pi/2 gives 16383.999, truncated.
    EXPECT_EQ(PxRadAng(1.5707962f), 16383);
}

TEST(PxMatrix, RotateXYZActsXFirstThenYThenZ)
{
    struct Case { PxAngle x, y, z; };
    const Case cases[] = {{16384, 16384, 0}, {1000, -2000, 3000}, {40000, 123, -7000}};
    for (const Case& c : cases) {
        PxMatrix combined = PX_UNIT_MATRIX, steps = PX_UNIT_MATRIX;
        PxMatrixRotateXYZ(combined, c.x, c.y, c.z);
        // Each call multiplies on the right, so the last one acts on a point first. Calling Z, Y,
        // X therefore makes X act first, as the combined call does.
        PxMatrixRotateZ(steps, c.z);
        PxMatrixRotateY(steps, c.y);
        PxMatrixRotateX(steps, c.x);
        ExpectMatrixNear(combined, steps, 0.0f);
        PxMatrix viaRotation = PX_UNIT_MATRIX;
        PxMatrixRotate(viaRotation, PxRotation(c.x, c.y, c.z));
        ExpectMatrixNear(viaRotation, combined, 0.0f);
    }
    // The X turn takes Y to Z, then the Y turn takes Z to X.
    PxMatrix m = PX_UNIT_MATRIX;
    PxMatrixRotateXYZ(m, 16384, 16384, 0);
    ExpectVectorNear(Transform(m, 0.0f, 1.0f, 0.0f), 1.0f, 0.0f, 0.0f);
}

TEST(PxMatrix, RotateZXYActsZFirstThenXThenY)
{
    // The Z turn takes X to Y, then the X turn takes Y to Z; Y leaves Z be...
    PxMatrix m = PX_UNIT_MATRIX;
    // The name gives the order in which the turns act, but the arguments stay in the order x, y,
    // z: here X and Z turn by a quarter and Y not at all.
    PxMatrixRotateZXY(m, 16384, 0, 16384);
    ExpectVectorNear(Transform(m, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f);
    // ...and with a Y turn as well, Z goes on to X.
    PxMatrixUnit(m);
    PxMatrixRotateZXY(m, 16384, 16384, 16384);
    ExpectVectorNear(Transform(m, 1.0f, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f);
    // The initialiser returns a reference to its argument, not a copy, so calls can be chained.
    PxMatrix& same = PxMatrixInit(m);
    EXPECT_EQ(&same, &m);
}

TEST(PxMatrix, BuildersWorkInTheMatrixFrame)
{
    // The last translation runs along the turned X axis. A quarter turn about Y takes X to -Z, so
    // one unit along X moves the origin from z 7 to z 6.
    PxMatrix m = PX_UNIT_MATRIX;
    PxMatrixSetTranslate(m, PxVector(5.0f, 6.0f, 7.0f));
    PxMatrixRotateY(m, 16384);
    PxMatrixTranslate(m, PxVector(1.0f, 0.0f, 0.0f));
    PxVector t;
    PxMatrixGetTranslate(t, m);
    ExpectVectorNear(t, 5.0f, 6.0f, 6.0f);

    PxMatrix s = PX_UNIT_MATRIX;
    PxMatrixScaleXYZ(s, 2.0f, 3.0f, 4.0f);
    PxMatrixTranslateXYZ(s, 1.0f, 1.0f, 1.0f);  // scaled by what is already there
    PxMatrixGetTranslate(t, s);
    ExpectVectorNear(t, 2.0f, 3.0f, 4.0f, 0.0f);
    // The axes are still scaled by 2, 3 and 4, so one more unit along each doubles the translation
    // to (4, 6, 8).
    PxMatrixTranslateX(s, 1.0f);
    PxMatrixTranslateY(s, 1.0f);
    PxMatrixTranslateZ(s, 1.0f);
    PxMatrixGetTranslate(t, s);
    ExpectVectorNear(t, 4.0f, 6.0f, 8.0f, 0.0f);
    // Scaling changes the axes and not the translation. The axis scales become 1, 3 and 1, so (1,
    // 1, 1) lands at (1 + 4, 3 + 6, 1 + 8).
    PxMatrixScale(s, PxVector(0.5f, 1.0f, 0.25f));
    ExpectVectorNear(Transform(s, 1.0f, 1.0f, 1.0f), 5.0f, 9.0f, 9.0f, 0.0f);
}

TEST(PxMatrix, FormsWithASourceMatrixLeaveTheSourceAlone)
{
    // The source has both a turn and a translation, so a form that started from the unit matrix
    // instead would give a different result.
    PxMatrix ms = PX_UNIT_MATRIX;
    PxMatrixRotateZ(ms, 4000);
    PxMatrixTranslateXYZ(ms, 1.0f, 2.0f, 3.0f);
    const PxMatrix keep = ms;

    struct Case {
        void (*withSource)(PxMatrix&, const PxMatrix&);
        void (*inPlace)(PxMatrix&);
    };
    // Each row pairs a form that reads a source with its in-place twin; the lambdas capture
    // nothing, so they convert to plain function pointers. The row with angle 0 matters because a
    // shortcut for no turn must still copy the source.
    const Case cases[] = {
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixRotateX(d, 3000, s); }, [](PxMatrix& d) { PxMatrixRotateX(d, 3000); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixRotateY(d, -900, s); }, [](PxMatrix& d) { PxMatrixRotateY(d, -900); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixRotateZ(d, 77, s); }, [](PxMatrix& d) { PxMatrixRotateZ(d, 77); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixRotateX(d, 0, s); }, [](PxMatrix& d) { PxMatrixRotateX(d, 0); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixTranslateY(d, 2.0f, s); }, [](PxMatrix& d) { PxMatrixTranslateY(d, 2.0f); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixTranslateZ(d, -2.0f, s); }, [](PxMatrix& d) { PxMatrixTranslateZ(d, -2.0f); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixTranslate(d, PxVector(1, 2, 3), s); },
         [](PxMatrix& d) { PxMatrixTranslate(d, PxVector(1, 2, 3)); }},
        {[](PxMatrix& d, const PxMatrix& s) { PxMatrixScaleXYZ(d, 2.0f, 3.0f, 4.0f, s); },
         [](PxMatrix& d) { PxMatrixScaleXYZ(d, 2.0f, 3.0f, 4.0f); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Filled with 100 to 115, so a destination element that is not written differs from the
        // expected one.
        PxMatrix out = Filled(100.0f);
        c.withSource(out, ms);
        PxMatrix expect = ms;
        c.inPlace(expect);
        ExpectMatrixNear(out, expect, 0.0f);
        ExpectMatrixNear(ms, keep, 0.0f);
        EXPECT_EQ(out.m[15], 1.0f) << index;
        ++index;
    }
}

TEST(PxMatrix, CalcPointAndVectorSetWToOne)
{
    // w goes in as 0 and must come out as 1, whatever it held before.
    PxVector p(1.0f, 2.0f, 3.0f, 0.0f);
    PxVector out;
    PxMatrixCalcPoint(out, PX_UNIT_MATRIX, p);
    ExpectVectorNear(out, 1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(out.w, 1.0f);

    PxMatrix m = PX_UNIT_MATRIX;
    PxMatrixTranslateXYZ(m, 10.0f, 20.0f, 30.0f);
    PxMatrixRotateZ(m, 16384);
    // The vector form applies the turn but not the translation, so X becomes Y and stays at length
    // 1.
    PxVector v(1.0f, 0.0f, 0.0f, 0.0f);
    PxMatrixCalcVector(v, m);
    ExpectVectorNear(v, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(v.w, 1.0f);
    // The point form adds the translation even though w is 0 here: the turned point (0, 1, 0) plus
    // (10, 20, 30).
    PxVector q(1.0f, 0.0f, 0.0f, 0.0f);
    PxMatrixCalcPoint(q, m);
    ExpectVectorNear(q, 10.0f, 21.0f, 30.0f, 0.0f);
}

TEST(PxMatrix, ProductAppliesTheSecondOperandFirst)
{
    PxMatrix a = PX_UNIT_MATRIX, b = PX_UNIT_MATRIX, out;
    PxMatrixTranslateX(a, 1.0f);
    PxMatrixRotateZ(b, 16384);
    // With a * b the turn acts first: (1, 0, 0) goes to (0, 1, 0) and then moves to (1, 1, 0).
    // With b * a the move comes first: (2, 0, 0) turns to (0, 2, 0).
    PxMatrixMul(out, a, b);
    ExpectVectorNear(Transform(out, 1.0f, 0.0f, 0.0f), 1.0f, 1.0f, 0.0f, 0.0f);
    PxMatrixMul(out, b, a);
    ExpectVectorNear(Transform(out, 1.0f, 0.0f, 0.0f), 0.0f, 2.0f, 0.0f, 0.0f);

    // The destination may be either operand.
    PxMatrix inPlace = a;
    PxMatrixMul(inPlace, b);
    PxMatrix expect;
    PxMatrixMul(expect, a, b);
    ExpectMatrixNear(inPlace, expect, 0.0f);
    // Here the destination is the second operand. Writing results before all inputs had been read
    // would spoil the product.
    PxMatrix second = b;
    PxMatrixMul(second, a, second);
    ExpectMatrixNear(second, expect, 0.0f);

    // The bottom rows are neither read nor kept.
    PxMatrix dirtyA = a, dirtyB = b;
    // Elements 3, 7, 11 and 15 are the bottom row, which the product takes as 0, 0, 0, 1. The
    // result must equal the clean product in that row too.
    dirtyA.m[3] = dirtyA.m[7] = dirtyA.m[11] = 5.0f;
    dirtyB.m[3] = dirtyB.m[15] = 9.0f;
    PxMatrixMul(out, dirtyA, dirtyB);
    ExpectMatrixNear(out, expect, 0.0f);
}

TEST(PxMatrix, InverseUndoesAnAffineMatrix)
{
    // Combines translation, turn and uneven scale, so a shortcut that just transposes the rotation
    // part would not pass.
    PxMatrix m = PX_UNIT_MATRIX;
    PxMatrixTranslateXYZ(m, 3.0f, -4.0f, 5.0f);
    PxMatrixRotateXYZ(m, 1234, -5678, 9000);
    PxMatrixScaleXYZ(m, 2.0f, 0.5f, 3.0f);
    PxMatrix inv, product;
    PxMatrixInvert(inv, m);
    PxMatrixMul(product, m, inv);
    ExpectMatrixNear(product, PX_UNIT_MATRIX, 1e-5f);
    // Despite its name this form must undo a scaled matrix as well. The product is taken the other
    // way round here, inverse first.
    PxMatrixInvertNoScale(inv, m);
    PxMatrixMul(product, inv, m);
    ExpectMatrixNear(product, PX_UNIT_MATRIX, 1e-5f);

    PxMatrix again = m;
    PxMatrixInvert(again);
    PxMatrixInvert(inv, m);
    ExpectMatrixNear(again, inv, 0.0f);
}

// Scaling Y by 0 makes the determinant 0, so there is no inverse. The answer is all zeros, element
// 15 included, and callers can tell it from a real inverse by that.
TEST(PxMatrix, SingularInverseGivesSixteenZeros)
{
    PxMatrix m = PX_UNIT_MATRIX;
    PxMatrixTranslateXYZ(m, 1.0f, 2.0f, 3.0f);
    PxMatrixScaleXYZ(m, 1.0f, 0.0f, 1.0f);
    PxMatrix inv = Filled(1.0f);
    PxMatrixInvert(inv, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inv.m[i], 0.0f) << i;
}

TEST(PxMatrix, PartCopiesTouchOnlyTheirElements)
{
    // Source elements hold 100 to 115 and the target 0 to 15, so each element tells which matrix
    // it came from.
    const PxMatrix src = Filled(100.0f);
    PxMatrix m = Filled(0.0f);
    // The rotation part is the first twelve elements, so 3, 7 and 11 are copied along with the
    // three axes.
    PxMatrixSetRotate(m, src);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i < 12 ? 100.0f + i : float(i)) << i;

    m = Filled(0.0f);
    PxMatrixGetRotate(m, src);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i < 12 ? 100.0f + i : float(i)) << i;

    m = Filled(0.0f);
    // The matrix form copies all of 12 to 15, so element 15 becomes 115 here, while the vector
    // form below leaves 1 there.
    PxMatrixSetTranslate(m, src);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i >= 12 ? 100.0f + i : float(i)) << i;

    m = Filled(0.0f);
    PxMatrixSetTranslate(m, PxVector(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(m.m[12], 7.0f);
    EXPECT_EQ(m.m[14], 9.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[11], 11.0f);

    m = Filled(0.0f);
    // Resets the axes to the unit matrix and keeps the translation; the next call does the
    // reverse, with the axes taken from src and 0, 0, 0, 1 behind them.
    PxMatrixUnitRotate(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i < 12 ? PX_UNIT_MATRIX.m[i] : float(i)) << i;

    m = Filled(0.0f);
    PxMatrixUnitTranslate(m, src);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i < 12 ? 100.0f + i : PX_UNIT_MATRIX.m[i]) << i;

    PxVector t(0.0f, 0.0f, 0.0f, 42.0f);
    PxMatrixGetTranslate(t, src);
    ExpectVectorNear(t, 112.0f, 113.0f, 114.0f, 0.0f);
    EXPECT_EQ(t.w, 42.0f);

    PxMatrixInit(m);
    ExpectMatrixNear(m, PX_UNIT_MATRIX, 0.0f);
    PxMatrixCopy(m, src);
    ExpectMatrixNear(m, src, 0.0f);
}

// The arguments fill m[0] to m[15] in turn, so the translation is the last group of four. The
// first index of mm selects the group: mm[3][2] is element 14.
TEST(PxMatrix, SixteenFloatConstructorIsInStorageOrder)
{
    const PxMatrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    ExpectVectorNear(Transform(m, 1.0f, 1.0f, 1.0f), 6.0f, 7.0f, 8.0f, 0.0f);
    EXPECT_EQ(m.mem._41, 5.0f);
    EXPECT_EQ(m.mm[3][2], 7.0f);
}

// ---- quaternions --------------------------------------------------------------

namespace {

// Axis and angle in one call; the axis may have any length other than 0, as the create function
// scales it.
PxQuaternion AxisAngle(float x, float y, float z, PxAngle a)
{
    PxQuaternion q;
    PxQuaternionCreate(q, PxVector(x, y, z), a);
    return q;
}

// Compares the components with their signs, so q and -q count as different here although they are
// the same rotation.
void ExpectQuaternionNear(const PxQuaternion& q, float x, float y, float z, float w, float tol = 1e-6f)
{
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

// Turns q into a matrix, the form in which the tests compare rotations without regard to the sign
// of q.
PxMatrix MatrixOf(const PxQuaternion& q)
{
    PxMatrix m;
    PxQuaternionQuaternionToMatrix(m, q);
    return m;
}

}  // namespace

TEST(PxQuaternion, CreateNormalisesTheAxis)
{
    // A quarter turn has a half angle of 45 degrees, where sine and cosine both equal h. The axis
    // of length 2 must give the same result as one of length 1.
    const float h = std::sqrt(0.5f);
    ExpectQuaternionNear(AxisAngle(0.0f, 0.0f, 2.0f, 16384), 0.0f, 0.0f, h, h);
    ExpectQuaternionNear(AxisAngle(3.0f, 0.0f, 0.0f, 32768), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectQuaternionNear(AxisAngle(0.0f, 1.0f, 0.0f, 0), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    // The half angle is an arithmetic shift: negative angles turn back.
    ExpectQuaternionNear(AxisAngle(0.0f, 0.0f, 1.0f, -16384), 0.0f, 0.0f, -h, h);
    // A full turn has a half angle of 32768 units with cosine -1, so w is -1: the same rotation as
    // no turn, with the opposite sign.
    ExpectQuaternionNear(AxisAngle(0.0f, 0.0f, 1.0f, 65536), 0.0f, 0.0f, 0.0f, -1.0f, 0.0f);
}

TEST(PxQuaternion, ProductAppliesTheFirstSourceFirst)
{
    const PxQuaternion qx = AxisAngle(1.0f, 0.0f, 0.0f, 16384);
    const PxQuaternion qy = AxisAngle(0.0f, 1.0f, 0.0f, 16384);
    PxQuaternion dst;
    // The order is the reverse of the matrix product: the first source acts first, so this equals
    // the matrix Ry * Rx.
    PxQuaternionMul(dst, qx, qy);
    PxMatrix expect = PX_UNIT_MATRIX;  // Ry x Rx
    PxMatrixRotateY(expect, 16384);
    PxMatrixRotateX(expect, 16384);
    ExpectMatrixNear(MatrixOf(dst), expect, 1e-6f);
    // The X turn takes Y to Z, and the Y turn takes Z on to X.
    ExpectVectorNear(Transform(MatrixOf(dst), 0.0f, 1.0f, 0.0f), 1.0f, 0.0f, 0.0f);

    // The destination may be a source.
    PxQuaternion alias = qx;
    PxQuaternionMul(alias, alias, qy);
    ExpectQuaternionNear(alias, dst.x, dst.y, dst.z, dst.w, 0.0f);
}

TEST(PxQuaternion, NormalizeCoversAllFourAndKeepsZero)
{
    // z and w of 3 and 4 give length 5, so w is scaled as well, unlike in the vector form.
    PxQuaternion q(0.0f, 0.0f, 3.0f, 4.0f);
    PxQuaternionNormalize(q);
    ExpectQuaternionNear(q, 0.0f, 0.0f, 0.6f, 0.8f);
    PxQuaternion zero(0.0f, 0.0f, 0.0f, 0.0f);
    PxQuaternionNormalize(zero);
    ExpectQuaternionNear(zero, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(PxQuaternion, SlerpRunsFromTheSecondSourceToTheFirst)
{
    // A factor of 0 gives b and 1 gives a. Halfway between no turn and a quarter turn is an
    // eighth, 8192 units.
    const PxQuaternion a = AxisAngle(0.0f, 0.0f, 1.0f, 16384);
    const PxQuaternion b(0.0f, 0.0f, 0.0f, 1.0f);
    PxQuaternion r;
    PxQuaternionSlerp(r, a, b, 0.0f);
    ExpectQuaternionNear(r, b.x, b.y, b.z, b.w);
    PxQuaternionSlerp(r, a, b, 1.0f);
    ExpectQuaternionNear(r, a.x, a.y, a.z, a.w);
    PxQuaternionSlerp(r, a, b, 0.5f);
    const PxQuaternion half = AxisAngle(0.0f, 0.0f, 1.0f, 8192);
    ExpectQuaternionNear(r, half.x, half.y, half.z, half.w);

    // Pointing apart: the shorter arc ends at -a.
    const PxQuaternion apart(-a.x, -a.y, -a.z, -a.w);
    // The dot product of apart and b is negative, so one end changes sign for the shorter way, and
    // factor 1 gives a instead of apart.
    PxQuaternionSlerp(r, apart, b, 1.0f);
    ExpectQuaternionNear(r, a.x, a.y, a.z, a.w);

    // Nearly equal sources interpolate linearly.
    const PxQuaternion c(0.0f, 0.0f, 0.001f, 1.0f);
    // The angle between the two is so small that dividing by its sine would lose precision. Linear
    // mixing gives 0.25 * 0.001 = 0.00025 for z.
    PxQuaternionSlerp(r, c, b, 0.25f);
    ExpectQuaternionNear(r, 0.0f, 0.0f, 0.00025f, 1.0f, 1e-7f);

    // The two-source form slerps from q1 to what result held.
    r = a;
    // Here r is both the start value and the result, so it has to be set to a again before each
    // call.
    PxQuaternionSlerp(r, b, 0.0f);
    ExpectQuaternionNear(r, b.x, b.y, b.z, b.w);
    r = a;
    PxQuaternionSlerp(r, b, 1.0f);
    ExpectQuaternionNear(r, a.x, a.y, a.z, a.w);
}

TEST(PxQuaternion, MatrixRoundTripCoversEveryBranch)
{
    struct Case { float x, y, z; PxAngle a; };
    // Small angles take the trace branch; half turns the diagonal branches.
    const Case cases[] = {{1, 0, 0, 3000}, {1, 0, 0, 32768}, {0, 1, 0, 32768}, {0, 0, 1, 32768},
                          {1, 2, 3, 30000}, {-1, 1, 0.5f, 50000}, {0, 1, 1, 32000}};
    for (const Case& c : cases) {
        const PxQuaternion q = AxisAngle(c.x, c.y, c.z, c.a);
        PxMatrix m = MatrixOf(q);
        m.m[12] = 4.0f;  // a translation plays no part
        PxQuaternion back;
        PxQuaternionMatrixToQuaternion(back, m);
        // q and -q are the same rotation; compare the matrices they make.
        ExpectMatrixNear(MatrixOf(back), MatrixOf(q), 2e-6f);
        // The quaternion read back must have length 1, which the matrix comparison alone states
        // less directly.
        EXPECT_NEAR(back.x * back.x + back.y * back.y + back.z * back.z + back.w * back.w, 1.0f, 1e-5f);
    }
    const PxMatrix m = MatrixOf(AxisAngle(1, 1, 1, 9000));
    // A quaternion holds no translation, so everything outside the 3 by 3 part must be as in the
    // unit matrix.
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m.m[i], 0.0f) << i;
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(PxQuaternion, EulerXYZMatchesTheMatrixBuilderAndRoundTrips)
{
    // The Y angles stay within a quarter turn either way. Beyond that a second set of angles
    // describes the same rotation, and the round trip could return that one.
    const PxRotation cases[] = {{0, 0, 0}, {16384, 0, 0}, {1000, -2000, 3000},
                                {-12000, 8000, 30000}, {5000, 14000, -20000}};
    for (const PxRotation& r : cases) {
        PxQuaternion q;
        PxQuaternionAngleToQuaternionXYZ(q, r);
        PxMatrix expect = PX_UNIT_MATRIX;
        PxMatrixRotate(expect, r);
        ExpectMatrixNear(MatrixOf(q), expect, 2e-6f);

        // Filled with 7 to show that w is written as 0. The tolerance of 2 units is about 0.011
        // degrees.
        PxRotation back(7, 7, 7, 7);
        PxQuaternionQuaternionToAngleXYZ(back, q);
        EXPECT_NEAR(back.x, r.x, 2) << r.x;
        EXPECT_NEAR(back.y, r.y, 2) << r.y;
        EXPECT_NEAR(back.z, r.z, 2) << r.z;
        EXPECT_EQ(back.w, 0);
    }
}

TEST(PxQuaternion, EulerZXYReadsZFirstAngles)
{
    // In this order X is the middle turn, so it is X that stays within a quarter turn to keep the
    // angles unique.
    const PxRotation cases[] = {{1000, -2000, 3000}, {-9000, 12000, 20000}, {0, 0, 16384}};
    for (const PxRotation& r : cases) {
        PxMatrix m = PX_UNIT_MATRIX;  // Ry x Rx x Rz: Z acts first
        PxMatrixRotateY(m, r.y);
        PxMatrixRotateX(m, r.x);
        PxMatrixRotateZ(m, r.z);
        PxQuaternion q;
        PxQuaternionMatrixToQuaternion(q, m);
        PxRotation back;
        PxQuaternionQuaternionToAngleZXY(back, q);
        EXPECT_NEAR(back.x, r.x, 2);
        EXPECT_NEAR(back.y, r.y, 2);
        EXPECT_NEAR(back.z, r.z, 2);
        EXPECT_EQ(back.w, 0);
    }
}

// With Y at a quarter turn, X and Z turn about the same line and just their combination is known.
// The rule is to set Z to 0 and let X carry the rest.
TEST(PxQuaternion, EulerOfAQuarterTurnAboutYTakesTheGimbalBranch)
{
    PxQuaternion q;
    PxQuaternionAngleToQuaternionXYZ(q, PxRotation(0, 16384, 0));
    PxRotation back;
    PxQuaternionQuaternionToAngleXYZ(back, q);
    EXPECT_EQ(back.z, 0);
    EXPECT_NEAR(back.y, 16384, 2);
    EXPECT_NEAR(back.x, 0, 2);
}

TEST(PxTimeWrap, WholeCyclesComeOffAtOnceAndNoTimeIsRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    // When the answer is false, wrapped repeats t, because a refused call must leave the time as
    // it was.
    struct Case {
        float t, length;
        bool  cycle;   // answer
        float wrapped;
    } cases[] = {
        {2.5f, 1.0f, true, 0.5f},
        {0.25f, 1.0f, true, 0.25f},           // already inside
        {1.0f, 1.0f, true, 0.0f},             // exactly one cycle
        {-0.25f, 1.0f, true, 0.75f},          // below 0: cycles added
        {3.0e9f, 7.0f, true, std::fmod(3.0e9f, 7.0f)},  // billions of cycles, one step
        {3000.0f, 0.00011f, true, std::fmod(3000.0f, 0.00011f)},
        {2.0f, 0.0f, false, 2.0f},            // no length
        {2.0f, -1.0f, false, 2.0f},           // a negative length
        {2.0f, 1.0e-9f, true, std::fmod(2.0f, 1.0e-9f)},  // too small to change 2 by subtraction
        {2.0f, inf, false, 2.0f},
        {inf, 1.0f, false, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " in " << c.length);
        // The function changes its argument in place, so it works on a copy and the table keeps
        // the input.
        float t = c.t;
        EXPECT_EQ(PxTimeWrap(t, c.length), c.cycle);
        EXPECT_EQ(t, c.wrapped);
        // A wrapped time lies from 0 up to but not including the length, which is why a time of
        // exactly one cycle becomes 0.
        if (c.cycle) {
            EXPECT_GE(t, 0.0f);
            EXPECT_LT(t, c.length);
        }
    }
    float nan = std::nanf("");
    // Just the answer is checked, since a NaN does not compare equal even to itself.
    EXPECT_FALSE(PxTimeWrap(nan, 1.0f));
    float t = 1.0f;
    EXPECT_FALSE(PxTimeWrap(t, std::nanf("")));
    // A remainder just below 0 that rounds up to the length wraps to 0.
    t = -1.0e-10f;
    // -1e-10 + 1 rounds to exactly 1, as floats just below 1 are about 6e-8 apart, and 1 would lie
    // outside the range.
    EXPECT_TRUE(PxTimeWrap(t, 1.0f));
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 1.0f);
}
