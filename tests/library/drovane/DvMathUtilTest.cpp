// Billboard fixes and the engine's point and vector helpers.
#include "DvMathUtil.h"
#include "PxCaptureOutput.h"
#include "PxMatrix.h"
#include "ZtTestSupport.h"

#include <csignal>

namespace {

enum Axis { kX, kY, kZ };

void Fix(Axis axis, PxMatrix* dst, const PxMatrix* target)
{
    switch (axis) {
    case kX: DvMatrixFixCameraAxisX(dst, target); break;
    case kY: DvMatrixFixCameraAxisY(dst, target); break;
    case kZ: DvMatrixFixCameraAxisZ(dst, target); break;
    }
}

// A placement turned about one axis, at (x, y, z).
PxMatrix Turned(void (*rotate)(ZtMatrix*, const ZtMatrix*, ZtAngle32), ZtAngle32 angle, PxFloat32 x, PxFloat32 y,
                PxFloat32 z)
{
    PxMatrix m;
    rotate(&m, &PX_UNIT_MATRIX, angle);
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

PxMatrix Placement(PxAngle ry, PxFloat32 x, PxFloat32 y, PxFloat32 z) { return Turned(ZtRotateMatrixY, ry, x, y, z); }

ZtVector Column(const PxMatrix& m, int c) { return ZtVector(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]); }

double Dot(const ZtVector& a, const ZtVector& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

}  // namespace

TEST(DvBillboard, ATargetAlreadyFacingTheEyeIsUnchanged)
{
    const PxMatrix target = Placement(0, 0, 0, -10);
    for (Axis axis : {kX, kY, kZ}) {
        PxMatrix dst;
        Fix(axis, &dst, &target);
        ExpectMatrixEq(dst, target);
    }
}

// After the fix the chosen axis points where the billboard mode wants it,
// the other axes stay orthonormal and the position is kept.
TEST(DvBillboard, TheAxisIsTurnedAboutTheTargetsOwnPosition)
{
    struct Case {
        Axis axis;
        PxMatrix target;
        int column;
        ZtVector want;   // where the column must point
    };
    const double h = std::sqrt(0.5);
    // Rolled and pitched placements: there the turn's axis has a z part.
    const Case cases[] = {
        // Off to the right and turned: local X across the horizontal line of sight.
        {kX, Placement(3000, 10, 4, -10), 0, ZtVector(h, 0, h)},
        {kX, Turned(ZtRotateMatrixZ, 4000, 10, 4, -10), 0, ZtVector(h, 0, h)},
        // Above: local Y across the vertical line of sight.
        {kY, Placement(0, 3, 10, -10), 1, ZtVector(0, h, h)},
        {kY, Turned(ZtRotateMatrixZ, -6000, 3, 10, -10), 1, ZtVector(0, h, h)},
        // Off to the right: local -Z along the line of sight.
        {kZ, Placement(-5000, 10, 0, -10), 2, ZtVector(-h, 0, h)},
        {kZ, Turned(ZtRotateMatrixX, 3000, 10, 0, -10), 2, ZtVector(-h, 0, h)},
    };
    for (const Case& c : cases) {
        PxMatrix dst = c.target;
        Fix(c.axis, &dst, &dst);
        const ZtVector col = Column(dst, c.column);
        EXPECT_VECTOR_NEAR(col, c.want.x, c.want.y, c.want.z, 1e-5) << "axis " << c.axis;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Dot(Column(dst, i), Column(dst, i)), 1.0, 1e-5);
            EXPECT_NEAR(Dot(Column(dst, i), Column(dst, (i + 1) % 3)), 0.0, 1e-5);
        }
        for (int i = 12; i < 16; ++i) EXPECT_EQ(dst.m[i], c.target.m[i]);
    }
}

TEST(DvBillboard, AnAxisPointingAgainstTheReferenceTakesTheHalfTurnFallback)
{
    struct Case {
        Axis axis;
        PxMatrix target;
        void (*turn)(PxMatrix&, PxAngle, const PxMatrix&);
    };
    PxMatrix flippedX = Placement(32768, 0, 0, -10);     // local X is -X
    PxMatrix flippedY = Turned(ZtRotateMatrixZ, 32768, 0, 0, -10);   // local Y is -Y
    const Case cases[] = {
        {kX, flippedX, PxMatrixRotateY},
        {kY, flippedY, PxMatrixRotateZ},
        {kZ, Placement(32768, 0, 0, -10), PxMatrixRotateX},  // local -Z points at the eye
    };
    for (const Case& c : cases) {
        PxMatrix expected, dst;
        c.turn(expected, 32768, c.target);
        Fix(c.axis, &dst, &c.target);
        ExpectMatrixEq(dst, expected);
    }
}

TEST(DvVectorUtil, RotationOfADirectionIsYawThenPitch)
{
    PxRotation rot(9, 9, 9, 77);
    DvVectorToRotation(&rot, 0, 0, 1);
    EXPECT_EQ(rot.x, 0);
    EXPECT_EQ(rot.y, 0);
    EXPECT_EQ(rot.z, 0);
    EXPECT_EQ(rot.w, 77);
    const PxVector right(1, 0, 0);
    DvVectorToRotation(&rot, &right);
    EXPECT_EQ(rot.y, 16384);
    EXPECT_EQ(rot.x, 0);
    const PxVector p0(1, 1, 1), p1(1, 2, 1);   // straight up: pitch -16384
    DvVectorToRotation(&rot, &p0, &p1);
    EXPECT_EQ(rot.x, -16384);
    EXPECT_EQ(rot.y, 0);

    // A general direction: turning +Z by the result gives the direction back.
    const PxVector d(-3, 2, -4);
    DvVectorToRotation(&rot, &d);
    EXPECT_EQ(rot.y, ZtArcTan2(-3, -4));
    EXPECT_EQ(rot.x, -ZtArcTan2(2, 5));
    ZtMatrix m;
    ZtRotateMatrixZXY(&m, &PX_UNIT_MATRIX, rot.x, rot.y, 0);
    ZtVector z(0, 0, 1);
    ZtCalcVector(&z, &m, &z);
    const double len = std::sqrt(29.0);
    EXPECT_VECTOR_NEAR(z, -3 / len, 2 / len, -4 / len, 1e-4);
}

TEST(DvVectorUtil, PointsLengthsAndThePointAtALength)
{
    const PxVector p0(4, 6, 15, 3), p1(1, 2, 3, 3);
    PxVector v;
    _DvPointToVector(&v, &p0, &p1);
    EXPECT_VECTOR_EQ(v, 3, 4, 12);
    EXPECT_EQ(v.w, 0.0f);
    EXPECT_EQ(_DvVectorToLength(3, 4, 12), 13.0f);
    EXPECT_EQ(_DvVectorToLength(&v), 13.0f);
    EXPECT_EQ(_DvVectorToLength(&p1, &p0), 13.0f);

    const PxVector a(1, 1, 1, 0), b(1, 1, 11, 0);
    _DvVectorCalcPoint2Length(&v, &a, &b, 4);
    EXPECT_VECTOR_EQ(v, 1, 1, 5);
    EXPECT_EQ(v.w, 1.0f);
    _DvVectorCalcPoint2Length(&v, &p1, &p0, 26);
    EXPECT_VECTOR_EQ(v, 1 + 2 * 3, 2 + 2 * 4, 3 + 2 * 12);
    // No direction: the zero vector stays zero, so the point is p0.
    _DvVectorCalcPoint2Length(&v, &a, &a, 4);
    EXPECT_VECTOR_EQ(v, 1, 1, 1);
}

using DvVectorUtilReport = ZtReportFixture;

TEST_F(DvVectorUtilReport, DecalIsReportedAsNotImplementedAndChangesNothing)
{
    PxCaptureOutput out;
    PxMatrix m = Placement(100, 1, 2, 3);
    const PxMatrix before = m;
    const PxVector c(0, 0, 0), u(1, 0, 0), v(0, 1, 0);
    DvMatrixCreateDecal(&m, &c, &u, &v);
    ExpectMatrixEq(m, before);
#if PX_DEBUG
    EXPECT_EQ(out.Text().rfind("Drovane error : ", 0), 0u) << out.Text();
#else
    EXPECT_EQ(out.Text(), "");
#endif
}
