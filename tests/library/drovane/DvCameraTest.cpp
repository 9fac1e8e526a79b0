// Cameras: turns about the eye, the horizontal field of view, the mirrored
// view, projection onto the edge of a screen, the sphere test and the stop
// on a camera kind the wrapper cannot convert.
#include "DvCamera.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "PxError.h"
#include "System/qnSystem.h"
#include "ZtTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

namespace {

class DvCameraTest : public ZtReportFixture {
protected:
    void SetUp() override
    {
        ZtReportFixture::SetUp();
        ASSERT_TRUE(system_.Ok());
        screen_.SetRect(0, 0, 640, 480);
        screen_.SetCenter(320, 240);
    }

    DvSystemRunning system_;
    DvScreen screen_;
};

}  // namespace

// The default camera looks from the origin toward +Z with Y up: r = up x d is
// +X, so the X turn tips the view about X (Z goes to -Y) and the Y turn swings
// it about s = d x r, here +Y (Z goes to X).
TEST_F(DvCameraTest, RotateTurnsTheViewAboutTheEye)
{
    struct Case {
        PxAngle x, y;
        PxFloat32 tx, ty, tz;
    } cases[] = {
        {16384, 0, 0, -1, 0},
        {0, 16384, 1, 0, 0},
        {0, -16384, -1, 0, 0},
        {32768, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        DvCamera cam;
        const PxVector eye(5, 6, 7);
        const PxVector target(5, 6, 8);
        cam.SetLookAt(&eye, &target);
        cam.Rotate(c.x, c.y, 0);
        EXPECT_VECTOR_NEAR(*cam.GetPosition(), 5, 6, 7, 1e-6) << c.x << " " << c.y;
        EXPECT_VECTOR_NEAR(*cam.GetTarget(), 5 + c.tx, 6 + c.ty, 7 + c.tz, 1e-4) << c.x << " " << c.y;
    }
    // The Z angle rolls, as RotateZ and RotateTargetZ do.
    DvCamera a, b, c;
    a.Rotate(0, 0, 4096);
    b.RotateZ(4096);
    c.RotateTargetZ(4096);
    EXPECT_EQ(a.GetRoll(), 4096);
    EXPECT_EQ(b.GetRoll(), 4096);
    EXPECT_EQ(c.GetRoll(), 4096);
    EXPECT_VECTOR_NEAR(*b.GetUpVector(), a.GetUpVector()->x, a.GetUpVector()->y, a.GetUpVector()->z, 1e-6);
}

// The kept roll adds up whole turns past the angle range as the angle
// itself does: it wraps (65536 units a turn, 2^32 a whole number of turns).
TEST_F(DvCameraTest, TheKeptRollWrapsPastTheAngleRange)
{
    DvCamera cam;
    const PxAngle hi = std::numeric_limits<PxAngle>::max(), lo = std::numeric_limits<PxAngle>::min();
    cam.AddRoll(hi);
    cam.AddRoll(hi);
    EXPECT_EQ(cam.GetRoll(), -2);
    cam.SetRoll(lo);
    cam.AddRoll(-1);
    EXPECT_EQ(cam.GetRoll(), hi);
    cam.SetRoll(0);
    cam.AddRoll(16384);
    cam.AddRoll(lo);   // a whole number of turns: the up vector is the quarter turn's
    DvCamera quarter;
    quarter.AddRoll(16384);
    EXPECT_VECTOR_NEAR(*cam.GetUpVector(), quarter.GetUpVector()->x, quarter.GetUpVector()->y,
                       quarter.GetUpVector()->z, 1e-5);
}

TEST_F(DvCameraTest, LookAtFromARotationOrAMatrix)
{
    DvCamera cam;
    const PxVector eye(1, 2, 3);
    const PxRotation quarterY(0, 16384, 0);
    // (0, 0, -10) turned a quarter about Y is (-10, 0, 0).
    cam.SetLookAt(&eye, &quarterY, 10.0f);
    EXPECT_VECTOR_NEAR(*cam.GetTarget(), -9, 2, 3, 1e-4);
    cam.SetLookAt(&eye, &quarterY, 10.0f, 16384);
    EXPECT_EQ(cam.GetRoll(), 16384);

    PxMatrix m;
    ZtUnitMatrix(&m);
    ZtRotateTargetMatrixX(&m, 16384);   // (0, 0, -4) goes to (0, 4, 0)
    m.m[12] = 10;
    m.m[13] = 20;
    m.m[14] = 30;
    cam.SetLookAt(&m, 4.0f);
    EXPECT_VECTOR_NEAR(*cam.GetPosition(), 10, 20, 30, 1e-6);
    EXPECT_VECTOR_NEAR(*cam.GetTarget(), 10, 24, 30, 1e-5);
}

TEST_F(DvCameraTest, HorizontalFieldOfViewThroughTheAspect)
{
    DvCamera cam;
    cam.SetQNAspect(1.0f);
    cam.SetQNFovx(8192);
    EXPECT_NEAR(cam.GetQNFovy(), 8192, 2);
    // A quarter turn across at aspect 2: 2 atan(tan(pi/4) / 2) = 0.9273 rad,
    // 2 x 4836 units.
    cam.SetQNAspect(2.0f);
    cam.SetQNFovx(16384);
    EXPECT_EQ(cam.GetQNFovy(), 2 * 4836);
    // An aspect that is no number (a camera record from a file can carry
    // one) gives no angle: the vertical field of view stays.
    QNS_CAMERA_TARGET_UPVECTOR record = *cam.GetQNCamera();
    record.Aspect = std::numeric_limits<PxFloat32>::quiet_NaN();
    cam.SetCamera(QNF_CAMERATYPE_TARGET_UPVECTOR, &record);
    cam.SetQNFovx(8192);
    EXPECT_EQ(cam.GetQNFovy(), 2 * 4836);
    // An aspect of 0 is a view as wide as it gets: half a turn.
    cam.SetQNAspect(0.0f);
    cam.SetQNFovx(8192);
    EXPECT_EQ(cam.GetQNFovy(), 32768);
}

TEST_F(DvCameraTest, AMirrorReflectsTheViewUntilItIsReset)
{
    DvCamera cam;
    const PxVector eye(0, 0, -10);
    const PxVector target(0, 0, 0);
    cam.SetLookAt(&eye, &target);
    const PxMatrix plain = *cam.GetMatrix();

    // The plane x = 0: the view times diag(-1, 1, 1).
    ASSERT_TRUE(cam.SetMirrorMatrix(1, 0, 0, 0));
    const PxMatrix* mirrored = cam.GetMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_FLOAT_EQ(mirrored->m[4 * c + r], c == 0 ? -plain.m[r] : plain.m[4 * c + r]) << c << " " << r;

    // The plane y = 3 (0, 1, 0, -3): a point at y 5 is seen where y 1 was.
    // The reflection goes onto the matrix as it stands: rebuilt first here.
    cam.ResetMirrorMatrix();
    cam.GetMatrix();
    cam.SetMirrorMatrix(0, 1, 0, -3);
    PxVector seen, at1;
    const PxVector p5(2, 5, 4), p1(2, 1, 4);
    ZtCalcPoint(&seen, cam.GetMatrix(), &p5);
    ZtCalcPoint(&at1, &plain, &p1);
    EXPECT_VECTOR_NEAR(seen, at1.x, at1.y, at1.z, 1e-5);

    // Reset: the next matrix is the plain view again.
    ASSERT_TRUE(cam.ResetMirrorMatrix());
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cam.GetMatrix()->m[i], plain.m[i]) << i;
    // No plane: the view is left as it is.
    cam.SetMirrorMatrix(0, 0, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cam.GetMatrix()->m[i], plain.m[i]) << i;
}

TEST_F(DvCameraTest, APointOnTheScreensEdgeIsInside)
{
    DvCamera cam;
    const PxVector ahead(0, 0, 10);   // projects on the centre, (320, 240)
    PxFloat32 x = 0, y = 0;
    screen_.SetRect(0, 0, 320, 240);
    EXPECT_TRUE(cam.CalculateProjection(nullptr, &ahead, &x, &y, &screen_));
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    screen_.SetRect(320, 240, 640, 480);
    EXPECT_TRUE(cam.CheckInnerProjection(nullptr, &ahead, &screen_));
    screen_.SetRect(0, 0, 319.5f, 480);
    EXPECT_FALSE(cam.CheckInnerProjection(nullptr, &ahead, &screen_));
    // The vector form writes the same place with z 0.
    PxVector s(9, 9, 9);
    EXPECT_FALSE(cam.CalculateProjection(nullptr, &ahead, &s, &screen_));
    EXPECT_VECTOR_EQ(s, 320, 240, 0);
}

// Off the centre: x = cx - p.x d / p.z s and y = cy + d p.y / p.z s, with p
// the point in view space (the default camera looks along +Z, so world x is
// view -x), d = (ey - sy) / (2 tan(fovy / 2)) with fovy / 2 in whole angle
// units, and s the inverse of the library's focus scale.
TEST_F(DvCameraTest, ProjectionPlacesPointsByTheFocalLengthAndTheFocusScale)
{
    const PxFloat32 d = 480.0f / (2.0f * std::tan(PxFloat32(8191 / 2) * 6.2831853f / 65536.0f));
    struct Case {
        PxVector point;
        PxFloat32 focus, near;
        PxFloat32 x, y;
        bool inside;
    } cases[] = {
        {PxVector(1, 2, 10), 1, 1, 320 - d / 10, 240 - 2 * d / 10, true},
        {PxVector(-3, -1, 5), 1, 1, 320 + 3 * d / 5, 240 + d / 5, false},   // right of the screen
        {PxVector(1, 2, 10), 2, 1, 320 - d / 20, 240 - d / 10, true},
        {PxVector(1, 2, 10), 1e-7f, 1, 320 - d / 10, 240 - 2 * d / 10, true},   // no scale below 1e-6
        // At the eye (a near distance of 0): no division by the depth.
        {PxVector(0.25f, 0.125f, 0), 1, 0, 320 + 0.25f * d, 240 + 0.125f * d, true},
    };
    const PxFloat32 focus = qnGetScreenFocusScale();
    for (const Case& c : cases) {
        DvCamera cam;
        cam.SetQNZNear(c.near);
        qnSetScreenFocusScale(c.focus);
        PxFloat32 x = 0, y = 0;
        EXPECT_EQ(cam.CalculateProjection(nullptr, &c.point, &x, &y, &screen_), c.inside) << c.point.x;
        EXPECT_NEAR(x, c.x, 1e-3f) << c.point.x << " focus " << c.focus;
        EXPECT_NEAR(y, c.y, 1e-3f) << c.point.x << " focus " << c.focus;
    }
    qnSetScreenFocusScale(focus);
}

TEST_F(DvCameraTest, SpheresAreInsideWhenTheyReachIntoTheViewVolume)
{
    DvCamera cam;
    struct Case {
        const char* what;
        PxVector centre;
        PxFloat32 radius;
        bool inside;
    } cases[] = {
        {"ahead", PxVector(0, 0, 10), 1, true},
        {"reaching over the near plane", PxVector(0, 0, 0.5f), 1, true},
        {"just in front of the eye", PxVector(0, 0, 1.5f), 0.25f, true},
        {"behind the eye", PxVector(0, 0, -5), 1, false},
        {"wholly nearer than the near plane", PxVector(0, 0, 0.5f), 0.25f, false},
        {"beyond the far plane", PxVector(0, 0, 10002), 1, false},
        {"reaching back over the far plane", PxVector(0, 0, 10000.5f), 1, true},
        {"far to one side", PxVector(1000, 0, 10), 1, false},
        {"far to the other side", PxVector(-1000, 0, 10), 1, false},
        {"far above", PxVector(0, 1000, 10), 1, false},
        {"far below", PxVector(0, -1000, 10), 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cam.CheckInnerSphere(nullptr, &c.centre, c.radius, &screen_), c.inside) << c.what;
    // No screen given and no current environment: false.
    EXPECT_FALSE(cam.CheckInnerSphere(nullptr, &cases[0].centre, 1, nullptr));
}

#if PX_DEBUG
namespace {
// The framework's print as it leaves the program, byte by byte in hex: the
// console would show Shift-JIS and UTF-8 text alike.
PxSint32 HexSink(const char* text)
{
    for (; *text; ++text) std::fprintf(stderr, "%02x", unsigned(static_cast<unsigned char>(*text)));
    return 1;
}
}  // namespace

// A camera kind the wrapper cannot convert stops the debug configuration
// with the system's own text, "not supported", in its Shift-JIS bytes.
TEST_F(DvCameraTest, AnUnsupportedCameraKindStopsTheDebugConfiguration)
{
    DvCamera cam;
    QNS_CAMERA_TARGET_UPVECTOR record{};
    auto stop = [&] {
        PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
        PxErrorSetOutputCallback(&HexSink);
        cam.SetCamera(7, &record);
    };
    // 94f1 91ce 899e, then "Assertion failed.\n".
    EXPECT_EXIT(stop(), testing::KilledBySignal(SIGTRAP),
                "^94f191ce899e417373657274696f6e206661696c65642e0a$");
}
#endif
