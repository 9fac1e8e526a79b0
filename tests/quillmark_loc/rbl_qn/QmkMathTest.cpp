// The runtime's maths: conversions, random formulas, matrix conventions,
// vectors, quaternions and Euler angles.
#include "QmkMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks all sixteen elements and carries on after a mismatch, so one run shows the whole pattern
// of wrong elements. A tol of 0 asks for exactly equal values.
void ExpectMatrixNear(const QmMatrix& a, const QmMatrix& b, QmFloat32 tol, const char* what)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
}

// Builds a matrix with three different turns (65536 units are a full circle) and the translation
// 1, 2, 3 in elements 12 to 14. As the values all differ, a swapped axis, a transposed element or
// a reversed product shows up in the checks that use it.
QmMatrix Sample()
{
    QmMatrix m;
    qnMakeRotateXYZMatrix(&m, 1000, -3000, 7000);
    m.m[12] = 1;
    m.m[13] = 2;
    m.m[14] = 3;
    return m;
}

}  // namespace

TEST(QmkMath, AngleAndScalarConversions)
{
    // Angles come back as integers with 65536 to the turn, so a quarter turn is 16384 and 45
    // degrees is 8192.
    EXPECT_EQ(QmkArcTan2(1, 0), 16384);
    EXPECT_EQ(QmkArcTan2(0, -1), 32768);  // pi x 10430.378 rounds up in single precision
    EXPECT_EQ(QmkArcTan(1), 8192);
    EXPECT_EQ(QmkArcCos(0), 16384);
    EXPECT_NEAR(QmkTan(8192), 1.0f, 1e-5f);
    // The cut is towards zero, not down: -2.7 gives -2, where a floor would give -3. The fraction
    // below keeps the sign of its input in the same way, -2.25 leaving -0.25.
    EXPECT_EQ(QmkRoundOff(-2.7f), -2.0f);
    EXPECT_EQ(QmkRoundOff(2.7f), 2.0f);
    EXPECT_EQ(QmkFraction(-2.25f), -0.25f);
    EXPECT_EQ(QmkFraction(2.25f), 0.25f);
    EXPECT_EQ(QmkAbs(-0.5f), 0.5f);
    // The result is in radians and folded into the range from -pi/2 to pi/2, as the arcsine of the
    // angle's sine would be: 0xC000 is three quarters of a turn and comes back as minus a quarter.
    EXPECT_NEAR(_Ang2ClampPai(0x4000), 1.5707964f, 1e-5f);
    EXPECT_NEAR(_Ang2ClampPai(0xC000), -1.5707964f, 1e-5f);
    EXPECT_NEAR(_Ang2ClampPai(0x6000), 0.7853982f, 1e-5f);  // 135 degrees: same sine as 45
    QmRotation a = {0, 100, -100, 0}, b = {1000, 300, 100, 0}, r;
    // Each axis moves on its own by a + (b - a) x t. For y that is 100 + 200 x 0.25 = 150, and for
    // z it is -100 + 200 x 0.25 = -50.
    QmkRotationInterpolate(&r, &a, &b, 0.25f);
    EXPECT_EQ(r.x, 250);
    EXPECT_EQ(r.y, 150);
    EXPECT_EQ(r.z, -50);
}

TEST(QmkMath, RandomFormulasForGivenDraws)
{
    // The draws 0 to 99 map to (draw + 1) hundredths of the range, so 0 gives 0.1 and 98 gives
    // 9.9. Draw 99 would reach the range itself, and halving it to 5 keeps the result below 10.
    EXPECT_FLOAT_EQ(_qmkRandomScale(10, 0), 0.1f);
    EXPECT_FLOAT_EQ(_qmkRandomScale(10, 98), 9.9f);
    EXPECT_FLOAT_EQ(_qmkRandomScale(10, 99), 5.0f);  // the top draw is halved
    EXPECT_FLOAT_EQ(_qmkRandomScale(-10, 99), -5.0f);
    // A plain remainder of the draw would give 4 here and 3 on the next line. The expected values
    // fit (draw + 1) x 7 / 30000 instead: 29999 reaches 7 and wraps to 0, while 29998 stays just
    // under 7 and is cut to 6.
    EXPECT_EQ(_qmkRandomScaleI(7, 29999), 0u);
    EXPECT_EQ(_qmkRandomScaleI(7, 29998), 6u);
    EXPECT_EQ(_qmkRandomScaleI(255, 0), 0u);
    EXPECT_EQ(_qmkRandomScaleI(0, 1234), 0u);  // no modulo by zero
    // The draws are not known here, so only the bounds are checked. Both ends are excluded for the
    // float form, and the integer form must stay below its argument.
    for (int i = 0; i < 200; ++i) {
        const QmFloat32 v = QmkRandom(10);
        EXPECT_GT(v, 0.0f);
        EXPECT_LT(v, 10.0f);
        EXPECT_LT(QmkRandomI(5), 5u);
    }
}

TEST(QmkMath, MatricesPostMultiplyAndNullSourceMeansInPlace)
{
    const QmMatrix s = Sample();
    QmMatrix expected, got = s;
    // The library's own translation is the reference for the three ways of reaching the same
    // matrix below. Post-multiplying moves along the turned axes of s; the reverse product would
    // simply add up to a translation of (5, 7, 9).
    qnTranslateMatrix(&expected, &s, 4, 5, 6);
    QmkMatrixTranslateXYZ(&got, 4, 5, 6, nullptr);
    // The tolerance is 0 because this path must agree with the library to the last bit, while the
    // general products below may round differently.
    ExpectMatrixNear(got, expected, 0, "translate in place");

    QmMatrix t, r;
    qnMakeTranslateMatrix(&t, 4, 5, 6);
    QmkMatrixMul(&r, &s, &t);  // s x T
    ExpectMatrixNear(r, expected, 1e-5f, "mul");
    got = s;
    QmkMatrixMul(&got, &t, nullptr);  // md = md x a
    ExpectMatrixNear(got, expected, 1e-5f, "mul in place");

    QmMatrix inv, id;
    QmkMatrixInvert(&inv, &s);
    // Multiplying s by its inverse must give the unit matrix, which tests the inverse without a
    // table of expected elements.
    QmkMatrixMul(&id, &s, &inv);
    QmMatrix unit;
    QmkMatrixUnit(&unit);
    ExpectMatrixNear(id, unit, 1e-5f, "inverse");

    QmMatrix tr;
    QmkMatrixTranspose(&tr, &s);
    // Only the 3 x 3 rotation part is transposed. The translation stays in elements 12 to 14
    // instead of moving to 3, 7 and 11, as the next three checks show.
    EXPECT_EQ(tr.m[1], s.m[4]);
    EXPECT_EQ(tr.m[12], 1.0f);
    EXPECT_EQ(tr.m[13], 2.0f);
    EXPECT_EQ(tr.m[14], 3.0f);

    QmMatrix scaled;
    QmkMatrixScaleY(&scaled, 3, &unit);
    EXPECT_EQ(scaled.m[5], 3.0f);
    EXPECT_EQ(scaled.m[0], 1.0f);

    QmMatrix sum = s;
    // With a null third argument the destination is also the left operand, so element 13 becomes 2
    // + 2 = 4. The subtraction below names both operands, so the old sum does not enter its
    // result.
    QmkMatrixAdd(&sum, &s, nullptr);
    EXPECT_EQ(sum.m[13], 4.0f);
    QmkMatrixSub(&sum, &s, &s);
    EXPECT_EQ(sum.m[13], 0.0f);
}

TEST(QmkMath, MatrixPartsAndElements)
{
    const QmMatrix s = Sample();
    QmVector v;
    // Column 1 is elements 4 to 6, and w is written as 0.
    QmkMatrixGetRotateColumn(&v, &s, 1);
    EXPECT_EQ(v.x, s.m[4]);
    EXPECT_EQ(v.w, 0.0f);
    // Index 3 is not a rotation column: the answer is a zero vector, not the translation, whose x
    // would be 1.
    QmkMatrixGetRotateColumn(&v, &s, 3);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.w, 0.0f);
    QmMatrix m = s;
    QmkMatrixUnitTranslate(&m, nullptr);
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_EQ(m.m[0], s.m[0]);
    // The translation in m was cleared just above, so the 2 found in element 13 can only have been
    // taken from s.
    QmkMatrixUnitRotate(&m, &s);
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    // The arguments are row, then column, and the element is column x 4 + row: row 1 of column 3
    // is element 13.
    QmkMatrixSetElement(&m, 1, 3, 9.0f);
    EXPECT_EQ(m.m[13], 9.0f);
    EXPECT_EQ(QmkMatrixGetElement(&m, 1, 3), 9.0f);
    // Row 4 needs its own check, since 0 x 4 + 4 would land on element 4, inside the array.
    // Reading column 4 would be element 16, past the end, and answers 0.
    QmkMatrixSetElement(&m, 4, 0, 5.0f);  // beyond the matrix: ignored
    EXPECT_EQ(QmkMatrixGetElement(&m, 0, 4), 0.0f);

    QmVector p(1, 0, 0), out;
    // A point takes the translation, so x gains 1. The same values passed as a vector below are
    // only rotated.
    QmkMatrixCalcPoint(&out, &s, &p);
    EXPECT_NEAR(out.x, s.m[0] + 1, 1e-6f);
    QmkMatrixCalcVector(&out, &s, &p);
    EXPECT_NEAR(out.x, s.m[0], 1e-6f);
}

TEST(QmkMath, VectorsNormaliseOnlyWhenNeeded)
{
    QmVector unit(0, 1, 0);
    // An odd w tells a plain copy from a recomputed vector: the input already has length 1, so it
    // is copied with its w.
    unit.w = 5;
    QmVector out(9, 9, 9);
    QmkVectorUnit(&out, &unit);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.w, 5.0f);  // copied whole
    QmVector zero(0, 0, 0);
    // A zero vector has no direction and must come back as zero, not as the result of dividing by
    // its length. The null source makes the call work in place.
    QmkVectorNormalize(&zero, nullptr);
    EXPECT_EQ(zero.x, 0.0f);
    QmVector v(3, 0, 4);
    // The length of (3, 0, 4) is 5, so z becomes 4 / 5 = 0.8.
    QmkVectorNormalize(&v, nullptr);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    QmVector a(1, 0, 0), b(0, 1, 0), c;
    QmkVectorOuterProduct(&c, &a, &b);
    EXPECT_EQ(c.z, 1.0f);
    QmkVectorOuterProduct(&a, &b, nullptr);  // a = a x b
    EXPECT_EQ(a.z, 1.0f);
    QmVector d;
    QmkPointToVector(&d, &b, &c);
    EXPECT_EQ(d.w, 0.0f);
    EXPECT_FLOAT_EQ(QmkCollisionDistanceP2P(&b, &c), std::sqrt(2.0f));

    QmRotation rot;
    // The angles describe the turn that brings the z axis onto the direction: x needs a quarter
    // turn about y, and straight up needs minus a quarter about x.
    QmkVectorToRotation(&rot, 1, 0, 0);
    EXPECT_EQ(rot.y, 16384);
    EXPECT_EQ(rot.x, 0);
    QmkVectorToRotation(&rot, 0, 1, 0);
    EXPECT_EQ(rot.x, -16384);
}

TEST(QmkMath, QuaternionsAndEulerAngles)
{
    QmQuaternion a, b, p;
    // The QmAngle cast selects the axis-and-angle overload; four plain floats, as for b below, are
    // taken as the components. A quaternion holds the half angle, hence the sine and cosine of 45
    // degrees.
    QmkQuaternionCreate(&a, 1.0f, 0.0f, 0.0f, QmAngle(16384));  // a quarter turn about x
    EXPECT_NEAR(a.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(a.w, std::sqrt(0.5f), 1e-6f);
    QmkQuaternionCreate(&b, 0.0f, 0.0f, 0.0f, 1.0f);
    QmkQuaternionMul(&p, &a, &b);
    EXPECT_NEAR(p.x, a.x, 1e-6f);
    // Multiplying the quarter turn by itself adds the angles. The half angle is then 90 degrees,
    // which leaves x = 1 and w = 0.
    QmkQuaternionMul(&p, &a, &a);  // a half turn
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.w, 0.0f, 1e-6f);
    QmkQuaternionConjugate(&p);
    EXPECT_NEAR(p.x, -1.0f, 1e-6f);

    for (QmAngle y : {0, 3000, -9000}) {
        QmQuaternion q;
        QmkQuaternionAngleToQuaternionXYZ(&q, 0, y, 0);
        QmRotation back;
        QmkQuaternionQuaternionToAngleXYZ(&back, &q);
        // Only the size of the angle is compared, so its sign is left open here, and two units are
        // allowed for the rounding on the way there and back.
        EXPECT_NEAR(std::abs(back.y), std::abs(y), 2) << y;
        EXPECT_EQ(back.w, 0);
    }
    QmMatrix unit;
    QmkMatrixUnit(&unit);
    QmVector e;
    EXPECT_EQ(QmkMatrix2XYZEular(&e, &unit), 0);
    EXPECT_EQ(e.x, 0.0f);
    QmkMatrix2EulerFlg bad = {0, 1, 5, 0};
    // The vector is filled with ones first, so the zero checked below must have been written by
    // the call.
    e.Set(1, 1, 1);
    EXPECT_EQ(QmkMatrix2Euler(&e, &unit, &bad), 0);
    EXPECT_EQ(e.x, 0.0f);
}

TEST(QmkMath, MemoryHelpersAreTheFrameworks)
{
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The destination starts one byte after the source. A simple forward copy would read bytes it
    // had just overwritten and spread the 1 up to buf[4], instead of leaving 4 there.
    QmkMemCopy(buf + 1, buf, 4);  // overlapping, backward
    EXPECT_EQ(buf[4], 4);
    EXPECT_EQ(QmkMemSwapOrder32(0x11223344u), 0x44332211u);
    EXPECT_EQ(QmkMemUnifyValue16(0x1122), 0x2211);
}

// The formulas' own sign conventions: x and y of the quaternion enter the
// matrix negated, and the Euler angles read fixed elements in both branches.
TEST(QmkMath, QuaternionMatricesAndEulerAnglesFollowTheirElements)
{
    // The sine and the cosine of 45 degrees, the half angle of a quarter turn. Each checked
    // element has the size 2 x s x s = 1, so only its sign and its place are at stake.
    const QmFloat32 s = std::sqrt(0.5f);
    const struct {
        const char* what;
        QmFloat32 x, y, z, w;
        int element;
        QmFloat32 value;
    } quats[] = {
        {"quarter turn about z, m1", 0, 0, s, s, 1, -1.0f},
        {"quarter turn about z, m4", 0, 0, s, s, 4, 1.0f},
        {"quarter turn about x, m6", s, 0, 0, s, 6, 1.0f},
        {"quarter turn about x, m9", s, 0, 0, s, 9, -1.0f},
        {"quarter turn about y, m2", 0, s, 0, s, 2, -1.0f},
        {"quarter turn about y, m8", 0, s, 0, s, 8, 1.0f},
    };
    for (const auto& c : quats) {
        QmQuaternion q;
        QmkQuaternionCreate(&q, c.x, c.y, c.z, c.w);
        QmMatrix m;
        QmkQuaternionQuaternionToMatrix(&m, &q);
        EXPECT_NEAR(m.m[c.element], c.value, 1e-6f) << c.what;
        EXPECT_EQ(m.m[15], 1.0f);
    }

    // A scaled x axis turned about z (c > 0.0016), and an x axis along -z
    // (the other branch, z = 0).
    QmMatrix turned;
    QmkMatrixUnit(&turned);
    // The x axis has length 2, but the scale drops out of the arctangent: 1.6 over 1.2 is the same
    // angle as 0.8 over 0.6.
    turned.m[0] = 1.2f, turned.m[1] = 1.6f, turned.m[4] = -0.8f, turned.m[5] = 0.6f;
    QmVector e;
    e.w = 5;
    EXPECT_EQ(QmkMatrix2XYZEular(&e, &turned), QmkArcTan2(1.6f, 1.2f));
    // The angle passes through whole units before it becomes radians. The expected value takes the
    // same path, since one unit is about 1e-4 radians, far more than the tolerance.
    EXPECT_NEAR(e.z, QmFloat32(QmkArcTan2(1.6f, 1.2f)) * QMK_ANGLE_TO_RAD, 1e-6f);
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(e.w, 5.0f);
    QmMatrix down;
    QmkMatrixUnit(&down);
    // Elements 0 and 1 are both zero, so they give no angle about z. The x angle then comes from
    // 0.8 and 0.6, and y is a quarter turn.
    down.m[0] = 0, down.m[2] = -1, down.m[5] = 0.6f, down.m[6] = 0.8f, down.m[9] = -0.8f, down.m[10] = 0.6f;
    EXPECT_EQ(QmkMatrix2XYZEular(&e, &down), 0);
    EXPECT_NEAR(e.x, QmFloat32(QmkArcTan2(0.8f, 0.6f)) * QMK_ANGLE_TO_RAD, 1e-6f);
    EXPECT_NEAR(e.y, QmFloat32(QmkArcTan2(1.0f, 0.0f)) * QMK_ANGLE_TO_RAD, 1e-6f);
    EXPECT_EQ(e.z, 0.0f);
}

// The product, the Euler-to-quaternion formula, the rotation orders and the
// remaining matrix conventions, each on values where every term counts.
TEST(QmkMath, ProductsRotationOrdersAndMatrixConventions)
{
    QmQuaternion a, b, p;
    QmkQuaternionCreate(&a, 1.0f, 2.0f, 3.0f, 4.0f);
    QmkQuaternionCreate(&b, 5.0f, 6.0f, 7.0f, 8.0f);
    // The order of the factors shows: x is 4 x 5 + 1 x 8 + 2 x 7 - 3 x 6 = 24, while b times a
    // would give 32.
    QmkQuaternionMul(&p, &a, &b);
    EXPECT_EQ(p.x, 24.0f);
    EXPECT_EQ(p.y, 48.0f);
    EXPECT_EQ(p.z, 48.0f);
    EXPECT_EQ(p.w, -6.0f);
    QmkQuaternionMul(&a, &b);   // a = a b
    EXPECT_EQ(a.x, 24.0f);
    EXPECT_EQ(a.w, -6.0f);

    const struct {
        QmAngle x, y, z;
        QmFloat32 qx, qy, qz, qw;
    } eulers[] = {
        {16384, 16384, 16384, 0.0f, 0.707107f, 0.0f, 0.707107f},   // three quarter turns: one about y
        {4000, -9000, 12000, 0.368584f, -0.250261f, 0.551997f, 0.704851f},
    };
    for (const auto& c : eulers) {
        QmQuaternion q;
        const QmRotation rot = {c.x, c.y, c.z, 0};
        // The product is z, then y, then x, as in the matrix form below. For three quarter turns
        // the reverse order would put the result in x and z and leave y and w at 0.
        QmkRotationToQuaternionXYZ(&q, &rot);
        EXPECT_NEAR(q.x, c.qx, 1e-4f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(q.y, c.qy, 1e-4f);
        EXPECT_NEAR(q.z, c.qz, 1e-4f);
        EXPECT_NEAR(q.w, c.qw, 1e-4f);
    }

    // Every rotation post-multiplies the source; the three-axis forms in
    // their orders, the radian forms through truncated angle units.
    const QmMatrix s = Sample();
    const QmAngle x = 3000, y = -7000, z = 11000;
    QmMatrix rx, ry, rz, want, got;
    QmkMatrixUnit(&rx);
    QmkMatrixRotateX(&rx, x, nullptr);
    QmkMatrixUnit(&ry);
    QmkMatrixRotateY(&ry, y, nullptr);
    QmkMatrixUnit(&rz);
    QmkMatrixRotateZ(&rz, z, nullptr);
    // s x a x b x c
    const auto product = [&s](const QmMatrix& a, const QmMatrix& b, const QmMatrix& c) {
        QmMatrix m;
        QmkMatrixMul(&m, &s, &a);
        QmkMatrixMul(&m, &b, nullptr);
        QmkMatrixMul(&m, &c, nullptr);
        return m;
    };
    QmkMatrixMul(&want, &s, &rx);
    QmkMatrixRotateX(&got, x, &s);
    ExpectMatrixNear(got, want, 1e-5f, "ms x Rx");
    // XYZ names the order of the arguments, not of the factors: the z rotation stands next to the
    // source and the x rotation comes last.
    want = product(rz, ry, rx);
    QmkMatrixRotateXYZ(&got, x, y, z, &s);
    ExpectMatrixNear(got, want, 1e-5f, "ms x Rz x Ry x Rx");
    const QmRotation rot = {x, y, z, 0};
    QmkMatrixRotate(&got, &rot, &s);
    ExpectMatrixNear(got, want, 1e-5f, "rotation record");
    QmkMatrixRotateZXY(&got, x, y, z, &s);
    ExpectMatrixNear(got, product(ry, rx, rz), 1e-5f, "ms x Ry x Rx x Rz");
    QmMatrix r1;
    QmkMatrixRotateY(&want, 10430, &s);   // 1 radian: 10430.378 truncated
    QmkMatrixRotateYRadian(&r1, 1.0f, &s);
    // Both sides use the same whole angle, 10430, so they must agree exactly.
    ExpectMatrixNear(r1, want, 0.0f, "radians");

    // Scales: the unscaled axes keep 1, columns of the source scale.
    QmMatrix unit, scaled;
    QmkMatrixUnit(&unit);
    using Scale1 = void (*)(QmMatrix*, QmFloat32, const QmMatrix*);
    const struct {
        Scale1 scale;
        int element;
    } axes[] = {{&QmkMatrixScaleX, 0}, {&QmkMatrixScaleY, 5}, {&QmkMatrixScaleZ, 10}};
    for (const auto& c : axes) {
        c.scale(&scaled, 3.0f, &unit);
        for (int e : {0, 5, 10}) EXPECT_EQ(scaled.m[e], e == c.element ? 3.0f : 1.0f) << c.element << " " << e;
    }
    // Three different factors and a rotated source tell columns from rows: post-multiplying scales
    // elements 0 to 2 by 2, 4 to 6 by 3 and 8 to 10 by 4.
    QmkMatrixScaleXYZ(&scaled, 2.0f, 3.0f, 4.0f, &s);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(scaled.m[row], 2.0f * s.m[row]);
        EXPECT_FLOAT_EQ(scaled.m[4 + row], 3.0f * s.m[4 + row]);
        EXPECT_FLOAT_EQ(scaled.m[8 + row], 4.0f * s.m[8 + row]);
    }

    // With b null the destination is the left operand: md = md - a.
    QmMatrix d = s;
    QmkMatrixSub(&d, &unit, nullptr);
    EXPECT_FLOAT_EQ(d.m[0], s.m[0] - 1.0f);
    EXPECT_EQ(d.m[13], 2.0f);

    // Setting the translation from a vector makes element 15 one.
    QmMatrix t = s;
    // Zeroed first, so the one checked below can only have been written by the call.
    t.m[15] = 0.0f;
    const QmVector at(7, 8, 9);
    QmkMatrixSetTranslate(&t, &at);
    EXPECT_EQ(t.m[14], 9.0f);
    EXPECT_EQ(t.m[15], 1.0f);
}
