// Vector and matrix functions of the math layer: the null-operand forms,
// the normalisation rule, products and their operand order, the
// post-multiplying builders, transforms and the guarded row and column access.
#include "ZtTestSupport.h"

#include <csignal>
#include <functional>
#include <string>

namespace {

// A full 4x4 product in double, for matrices of small integers (exact).
ZtMatrix Product4(const ZtMatrix& a, const ZtMatrix& b)
{
    ZtMatrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += double(a.m[4 * k + row]) * b.m[4 * c + k];
            r.m[4 * c + row] = ZtFloat32(s);
        }
    return r;
}

ZtMatrix Affine(ZtMatrix m)
{
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[15] = 1.0f;
    return m;
}

// Small-integer matrices with junk in the bottom row, which affine
// functions must neither read nor keep.
const ZtMatrix kA(1, 2, 3, 91, 4, 5, 6, 92, 7, 8, 10, 93, 11, 12, 13, 94);
const ZtMatrix kB(2, 0, 1, 95, -1, 3, 0, 96, 0, 1, 1, 97, 5, -6, 7, 98);

ZtMatrix Identity()
{
    ZtMatrix m;
    ZtUnitMatrix(&m);
    return m;
}

}  // namespace

// ---- vectors -------------------------------------------------------------------

TEST(ZtMathVector, NullSecondOperandActsOnTheDestination)
{
    const ZtVector a(1, 2, 3, 50);
    ZtVector d(10, 20, 30, 60);
    ZtAddVector(&d, &a, nullptr);
    EXPECT_VECTOR_EQ(d, 11, 22, 33);
    ZtSubVector(&d, &a, nullptr);
    EXPECT_VECTOR_EQ(d, 10, 20, 30);
    ZtMulVector(&d, 0.5f, nullptr);
    EXPECT_VECTOR_EQ(d, 5, 10, 15);
    EXPECT_EQ(d.w, 60.0f);

    const ZtVector b(4, 8, 16);
    ZtAddVector(&d, &a, &b);
    EXPECT_VECTOR_EQ(d, 5, 10, 19);
    ZtSubVector(&d, &a, &b);
    EXPECT_VECTOR_EQ(d, -3, -6, -13);
    ZtMulVector(&d, 2, &b);
    EXPECT_VECTOR_EQ(d, 8, 16, 32);
    EXPECT_EQ(d.w, 60.0f);
}

TEST(ZtMathVector, OuterProductIsRightHandedAndTheNullFormUsesTheOldDestination)
{
    const ZtVector x(1, 0, 0), y(0, 1, 0);
    ZtVector d(0, 0, 0, 9);
    ZtOuterProduct(&d, &x, &y);
    EXPECT_VECTOR_EQ(d, 0, 0, 1);
    const ZtVector a(1, 2, 3), b(4, 5, 6);
    ZtOuterProduct(&d, &a, &b);
    EXPECT_VECTOR_EQ(d, -3, 6, -3);
    EXPECT_EQ(d.w, 9.0f);

    d = ZtVector(1, 2, 3, 9);
    ZtOuterProduct(&d, &b, nullptr);  // (1, 2, 3) x (4, 5, 6)
    EXPECT_VECTOR_EQ(d, -3, 6, -3);
    EXPECT_EQ(ZtInnerProduct(&a, &b), 32.0f);
}

TEST(ZtMathVector, NormalizeRescalesOrCopiesWhole)
{
    struct Case {
        ZtVector in;
        bool rescaled;
    };
    const Case cases[] = {
        {ZtVector(3, 4, 0, 7), true},
        {ZtVector(0, -2, 0, 7), true},
        {ZtVector(1, 0, 0, 7), false},   // squared length exactly 1
        {ZtVector(0, 0, 0, 7), false},   // zero stays zero
        {ZtVector(0.6f, 0.8f, 0, 7), false},
    };
    for (const Case& c : cases) {
        ZtVector d(5, 5, 5, -1);
        ZtNormalizeVector(&d, &c.in);
        if (c.rescaled) {
            const ZtFloat32 len = std::sqrt(c.in.x * c.in.x + c.in.y * c.in.y + c.in.z * c.in.z);
            EXPECT_VECTOR_EQ(d, c.in.x / len, c.in.y / len, c.in.z / len);
            EXPECT_EQ(d.w, -1.0f);   // the destination's own w
        } else {
            EXPECT_VECTOR_EQ(d, c.in.x, c.in.y, c.in.z);
            EXPECT_EQ(d.w, 7.0f);    // copied whole
        }
        ZtVector self = c.in;
        ZtNormalizeVector(&self, nullptr);
        EXPECT_VECTOR_EQ(self, d.x, d.y, d.z);
        EXPECT_EQ(self.w, 7.0f);
    }
    EXPECT_EQ(ZtGetVectorScalar(&cases[0].in), 5.0f);
    EXPECT_EQ(ZtDistancePoint(&cases[1].in), 2.0f);
}

TEST(ZtMathVector, InterpolateAndCopy)
{
    const ZtVector a(0, 4, 8, 1), b(4, 8, 16, 2);
    ZtVector d(0, 0, 0, 3);
    ZtInterpolateVector(&d, &a, &b, 0.75f);
    EXPECT_VECTOR_EQ(d, 3, 7, 14);
    EXPECT_EQ(d.w, 3.0f);
    ZtCopyVector(&d, &b);
    EXPECT_VECTOR_EQ(d, 4, 8, 16);
    EXPECT_EQ(d.w, 2.0f);
}

TEST(ZtMathVector, AngleToQuaternionGivesTheVectorPartOfTheXYZQuaternion)
{
    const ZtVector rad(0.3f, -1.1f, 2.0f);
    ZtVector d(0, 0, 0, 42);
    ZtAngleToQuaternion(&d, &rad);
    const Quat64 qx{std::sin(rad.x / 2.0), 0, 0, std::cos(rad.x / 2.0)};
    const Quat64 qy{0, std::sin(rad.y / 2.0), 0, std::cos(rad.y / 2.0)};
    const Quat64 qz{0, 0, std::sin(rad.z / 2.0), std::cos(rad.z / 2.0)};
    const Quat64 q = Hamilton(Hamilton(qz, qy), qx);
    EXPECT_VECTOR_NEAR(d, q.x, q.y, q.z, 1e-6);
    EXPECT_EQ(d.w, 42.0f);
}

// ---- matrices ------------------------------------------------------------------

TEST(ZtMathMatrix, WholeAndPartialCopiesTouchOnlyTheirElements)
{
    ZtMatrix m;
    ZtFillMatrix(&m, 7.0f);
    ZtUnitMatrixTranslation(&m);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], 7.0f);
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    ZtFillMatrix(&m, 7.0f);
    ZtUnitMatrixRotation(&m);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    for (int i = 12; i < 16; ++i) EXPECT_EQ(m.m[i], 7.0f);

    ZtMatrix d;
    ZtFillMatrix(&d, -1.0f);
    ZtCopyMatrixRotation(&d, &kA);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d.m[i], kA.m[i]);
    for (int i = 12; i < 16; ++i) EXPECT_EQ(d.m[i], -1.0f);
    ZtFillMatrix(&d, -1.0f);
    ZtCopyMatrixTranslation(&d, &kA);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d.m[i], -1.0f);
    for (int i = 12; i < 16; ++i) EXPECT_EQ(d.m[i], kA.m[i]);

    EXPECT_EQ(ZtCopyMatrix(&d, &kB), &d);
    ExpectMatrixEq(d, kB);
    ZtSetMatrix(&d, kA.m);
    ExpectMatrixEq(d, kA);
    EXPECT_EQ(ZtInitMatrix(&d), &d);
    ExpectMatrixEq(d, PX_UNIT_MATRIX);

    ZtVector t(0, 0, 0, 4);
    ZtGetMatrixTranslation(&t, &kA);
    EXPECT_VECTOR_EQ(t, 11, 12, 13);
    EXPECT_EQ(t.w, 4.0f);
    ZtFillMatrix(&d, 3.0f);
    ZtSetMatrixTranslation(&d, &t);
    EXPECT_EQ(d.m[13], 12.0f);
    EXPECT_EQ(d.m[15], 1.0f);
    EXPECT_EQ(d.m[11], 3.0f);

    ZtAddMatrix(&d, &kA, &kB);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.m[i], kA.m[i] + kB.m[i]);
    ZtSubMatrix(&d, &kA, &kB);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.m[i], kA.m[i] - kB.m[i]);
}

TEST(ZtMathMatrix, ProductIsAffineAndMayWriteOverEitherOperand)
{
    const ZtMatrix expected = Product4(Affine(kA), Affine(kB));
    ZtMatrix d;
    ZtMulMatrix(&d, &kA, &kB);
    ExpectMatrixEq(d, expected);
    d = kA;
    ZtMulMatrix(&d, &d, &kB);
    ExpectMatrixEq(d, expected);
    d = kB;
    ZtMulMatrix(&d, &kA, &d);
    ExpectMatrixEq(d, expected);

    ZtMulMatrix4x3(&d, &kA, &kB);
    ExpectMatrixEq(d, Product4(Affine(kB), Affine(kA)));
}

TEST(ZtMathMatrix, ProductOrderOfTranslationAndQuarterTurn)
{
    ZtMatrix a = Identity(), b;
    a.m[12] = 1.0f;
    ZtRotateMatrixZ(&b, &PX_UNIT_MATRIX, 16384);
    ZtMatrix d;
    ZtVector p(1, 0, 0);
    ZtMulMatrix(&d, &a, &b);
    ZtCalcPoint(&p, &d, &p);
    EXPECT_VECTOR_EQ(p, 1, 1, 0);
    p = ZtVector(1, 0, 0);
    ZtMulMatrix4x3(&d, &a, &b);
    ZtCalcPoint(&p, &d, &p);
    EXPECT_VECTOR_EQ(p, 0, 2, 0);
}

TEST(ZtMathMatrix, InverseUndoesAnAffineMatrixAndASingularOneGivesZeros)
{
    // Scales and turns by powers of two and quarter turns keep it exact.
    ZtMatrix m = Identity();
    ZtRotateTargetMatrixZ(&m, 16384);
    const ZtVector s(2, 4, 0.5f), t(3, -5, 7);
    ZtScaleMatrix(&m, &m, &s);
    ZtSetMatrixTranslation(&m, &t);
    ZtMatrix inv, back;
    ZtInvertMatrix(&inv, &m);
    ZtMulMatrix(&back, &m, &inv);
    ExpectMatrixEq(back, PX_UNIT_MATRIX);
    ZtInvertMatrix(&m, &m);
    ExpectMatrixEq(m, inv);

    ZtMatrix singular = kA;
    for (int i = 0; i < 3; ++i) singular.m[8 + i] = singular.m[i] + singular.m[4 + i];  // column 2 = 0 + 1
    ZtInvertMatrix(&inv, &singular);
    for (ZtFloat32 e : inv.m) EXPECT_EQ(e, 0.0f);
}

TEST(ZtMathMatrix, ScaleMultipliesColumnsAndTranslateMovesTheOriginThroughTheMatrix)
{
    const ZtVector s(2, 3, -1);
    ZtMatrix d = kA;
    ZtScaleMatrix(&d, &d, &s);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(d.m[4 * c + r], kA.m[4 * c + r] * (&s.x)[c]);
    EXPECT_EQ(d.m[3], 0.0f);
    EXPECT_EQ(d.m[11], 0.0f);
    EXPECT_EQ(d.m[12], 11.0f);
    EXPECT_EQ(d.m[14], 13.0f);
    EXPECT_EQ(d.m[15], 1.0f);

    // md = ms T(t): the same as the product with a translation matrix.
    const ZtVector t(1, -2, 3);
    ZtMatrix tm = Identity();
    ZtSetMatrixTranslation(&tm, &t);
    ZtTranslateMatrix(&d, &kA, &t);
    const ZtMatrix expected = Product4(Affine(kA), tm);
    for (int i = 12; i < 15; ++i) EXPECT_EQ(d.m[i], expected.m[i]);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d.m[i], kA.m[i]);  // bottom-row words included
    EXPECT_EQ(d.m[15], 1.0f);
    d = kA;
    ZtTranslateTargetMatrix(&d, &t);
    EXPECT_EQ(d.m[13], expected.m[13]);
}

TEST(ZtMathMatrix, RotationsAreRightHandedAndPostMultiply)
{
    ZtMatrix d;
    ZtVector p(1, 0, 0);
    ZtRotateMatrixZ(&d, &PX_UNIT_MATRIX, 16384);
    ZtCalcVector(&p, &d, &p);
    EXPECT_VECTOR_EQ(p, 0, 1, 0);
    p = ZtVector(0, 1, 0);
    ZtRotateMatrixX(&d, &PX_UNIT_MATRIX, 16384);
    ZtCalcVector(&p, &d, &p);
    EXPECT_VECTOR_EQ(p, 0, 0, 1);
    p = ZtVector(0, 0, 1);
    ZtRotateMatrixY(&d, &PX_UNIT_MATRIX, 16384);
    ZtCalcVector(&p, &d, &p);
    EXPECT_VECTOR_EQ(p, 1, 0, 0);

    // X first: Y goes to Z, then the Y turn takes Z to X.
    ZtMatrix m = Identity();
    ZtRotateTargetMatrixXYZ(&m, 16384, 16384, 0);
    p = ZtVector(0, 1, 0);
    ZtCalcVector(&p, &m, &p);
    EXPECT_VECTOR_EQ(p, 1, 0, 0);
    // Z first: X goes to Y, then the X turn takes Y to Z.
    m = Identity();
    ZtRotateTargetMatrixZXY(&m, 16384, 0, 16384);
    p = ZtVector(1, 0, 0);
    ZtCalcVector(&p, &m, &p);
    EXPECT_VECTOR_EQ(p, 0, 0, 1);

    // Post-multiplied onto a translated matrix: the turn acts in its frame.
    ZtMatrix moved = Identity();
    moved.m[12] = 10.0f;
    ZtRotateMatrixZ(&d, &moved, 16384);
    p = ZtVector(1, 0, 0);
    ZtCalcPoint(&p, &d, &p);
    EXPECT_VECTOR_EQ(p, 10, 1, 0);

    ZtRotateMatrixY(&d, &kB, 0);
    ExpectMatrixEq(d, Affine(kB));
}

TEST(ZtMathMatrix, CompositeRotationsEqualTheirSingleTurns)
{
    const ZtAngle32 ax = 1234, ay = -5678, az = 9012;
    ZtMatrix expected, d;
    ZtRotateMatrixZ(&expected, &kA, az);
    ZtRotateTargetMatrixY(&expected, ay);
    ZtRotateTargetMatrixX(&expected, ax);
    ZtRotateMatrixXYZ(&d, &kA, ax, ay, az);
    ExpectMatrixEq(d, expected);

    ZtRotateMatrixY(&expected, &kA, ay);
    ZtRotateTargetMatrixX(&expected, ax);
    ZtRotateTargetMatrixZ(&expected, az);
    ZtRotateMatrixZXY(&d, &kA, ax, ay, az);
    ExpectMatrixEq(d, expected);
}

TEST(ZtMathMatrix, RadianFormsTruncateTheUnitProductTowardZero)
{
    const ZtFloat32 rx = 0.5f, ry = -0.7f, rz = 2.9f;
    const auto units = [](ZtFloat32 r) { return ZtAngle32(ZtFloat32(r * 10430.378f)); };
    ASSERT_EQ(units(rx), 5215);   // 5215.189
    ASSERT_EQ(units(ry), -7301);  // -7301.26
    ZtMatrix expected, d;
    ZtRotateMatrixX(&expected, &kA, units(rx));
    ZtRotateMatrixXRadian(&d, &kA, rx);
    ExpectMatrixEq(d, expected);
    ZtRotateMatrixY(&expected, &kA, units(ry));
    ZtRotateMatrixYRadian(&d, &kA, ry);
    ExpectMatrixEq(d, expected);
    ZtRotateMatrixZ(&expected, &kA, units(rz));
    ZtRotateMatrixZRadian(&d, &kA, rz);
    ExpectMatrixEq(d, expected);
    ZtRotateMatrixXYZ(&expected, &kA, units(rx), units(ry), units(rz));
    ZtRotateMatrixXYZRadian(&d, &kA, rx, ry, rz);
    ExpectMatrixEq(d, expected);
    d = kA;
    ZtRotateTargetMatrixXYZRadian(&d, rx, ry, rz);
    ExpectMatrixEq(d, expected);
}

TEST(ZtMathMatrix, PointsTakeTheTranslationAndVectorsDoNot)
{
    const ZtVector src[3] = {ZtVector(1, 0, 0, 5), ZtVector(0, 1, 0, 5), ZtVector(1, -1, 2, 5)};
    ZtVector points[3], vectors[3];
    ZtCalcPoints(points, &kA, src, 3);
    ZtCalcVectors(vectors, &kA, src, 3);
    for (int i = 0; i < 3; ++i) {
        const ZtFloat32 x = src[i].x, y = src[i].y, z = src[i].z;
        const ZtFloat32 vx = kA.m[0] * x + kA.m[4] * y + kA.m[8] * z;
        const ZtFloat32 vy = kA.m[1] * x + kA.m[5] * y + kA.m[9] * z;
        const ZtFloat32 vz = kA.m[2] * x + kA.m[6] * y + kA.m[10] * z;
        EXPECT_VECTOR_EQ(vectors[i], vx, vy, vz);
        EXPECT_VECTOR_EQ(points[i], vx + 11, vy + 12, vz + 13);
        EXPECT_EQ(points[i].w, 1.0f);
        EXPECT_EQ(vectors[i].w, 1.0f);
        ZtVector one = src[i];
        ZtCalcPoint(&one, &kA, &one);
        EXPECT_VECTOR_EQ(one, points[i].x, points[i].y, points[i].z);
    }
}

TEST(ZtMathMatrix, PerspectiveDividesXAndYByWOrUsesTheLinearSubstitute)
{
    struct Case {
        ZtFloat32 w, scale;
    };
    const Case cases[] = {{4.0f, 0.25f}, {1.0f, 1.0f}, {0.5f, 1.5f}, {0.0f, 2.0f}, {-1.0f, 3.0f}};
    for (const Case& c : cases) {
        ZtMatrix m = Identity();
        m.m[15] = c.w;  // w' = m15 for a point on no axis of the bottom row
        const ZtVector src(2, 4, 6, 123);
        ZtVector d;
        ZtCalcPointPerspective(&d, &m, &src);
        EXPECT_VECTOR_EQ(d, 2 * c.scale, 4 * c.scale, 6) << "w' " << c.w;
        EXPECT_EQ(d.w, c.w);
    }
    // The bottom row reads x, y and z.
    ZtMatrix m = Identity();
    m.m[3] = 1.0f;
    m.m[7] = 0.5f;
    m.m[15] = 0.0f;
    const ZtVector src[2] = {ZtVector(2, 4, 6), ZtVector(1, 2, 3)};
    ZtVector d[2];
    ZtCalcPointsPerspective(d, &m, src, 2);
    EXPECT_EQ(d[0].w, 4.0f);
    EXPECT_VECTOR_EQ(d[0], 0.5f, 1.0f, 6);
    EXPECT_EQ(d[1].w, 2.0f);
    EXPECT_VECTOR_EQ(d[1], 0.5f, 1.0f, 3);
}

TEST(ZtMathMatrix, RotationColumnsAndRows)
{
    ZtVector v(9, 9, 9, 9);
    ZtGetMatrixRotationColumn(&v, &kA, 2);
    EXPECT_VECTOR_EQ(v, 7, 8, 10);
    EXPECT_EQ(v.w, 0.0f);
    v.w = 9;
    ZtGetMatrixRotationRow(&v, &kA, 1);
    EXPECT_VECTOR_EQ(v, 2, 5, 8);
    EXPECT_EQ(v.w, 0.0f);

    ZtMatrix m = kA;
    const ZtVector r(-1, -2, -3);
    ZtSetMatrixRotationColumn(&m, 0, &r);
    EXPECT_EQ(m.m[0], -1.0f);
    EXPECT_EQ(m.m[2], -3.0f);
    EXPECT_EQ(m.m[3], 91.0f);
    ZtSetMatrixRotationRow(&m, 2, &r);
    EXPECT_EQ(m.m[2], -1.0f);
    EXPECT_EQ(m.m[6], -2.0f);
    EXPECT_EQ(m.m[10], -3.0f);
    EXPECT_EQ(m.m[14], 13.0f);
}

using ZtMathMatrixReport = ZtReportFixture;

TEST_F(ZtMathMatrixReport, IndexThreeOrMoreIsReportedAndChangesNothing)
{
    const std::function<void()> calls[] = {
        [] { ZtVector v(1, 2, 3, 4); ZtGetMatrixRotationColumn(&v, &kA, 3); EXPECT_VECTOR_EQ(v, 1, 2, 3); EXPECT_EQ(v.w, 4.0f); },
        [] { ZtVector v(1, 2, 3, 4); ZtGetMatrixRotationRow(&v, &kA, 3); EXPECT_VECTOR_EQ(v, 1, 2, 3); EXPECT_EQ(v.w, 4.0f); },
        [] { ZtMatrix m = kA; const ZtVector r(0, 0, 0); ZtSetMatrixRotationColumn(&m, 7, &r); ExpectMatrixEq(m, kA); },
        [] { ZtMatrix m = kA; const ZtVector r(0, 0, 0); ZtSetMatrixRotationRow(&m, 0xFFFFFFFFu, &r); ExpectMatrixEq(m, kA); },
    };
    for (const auto& call : calls) {
        testing::internal::CaptureStderr();
        call();
        const std::string err = testing::internal::GetCapturedStderr();
#if PX_DEBUG
        EXPECT_EQ(err.rfind("Zantrel error : ", 0), 0u) << err;
#else
        EXPECT_EQ(err, "");
#endif
    }
}

#if PX_DEBUG
TEST(ZtMathMatrixDeathTest, BadMatrixAccessStopsAtTheDefaultTrapLevel)
{
    ASSERT_EQ(ZtGetErrorTrapLevel(), ZT_ERRORLEVEL_ERROR);
    ZtVector v(0, 0, 0);
    EXPECT_EXIT(ZtGetMatrixRotationRow(&v, &kA, 3), testing::KilledBySignal(SIGTRAP), "Zantrel error : ");
}
#endif
