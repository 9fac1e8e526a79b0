// Camera: view matrix, lazy rebuild, the two flags and roll.
#include "QmkCamera.h"
#include "QmkRuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the camera through its public calls, with a fresh camera for each test. Setters record
// changes in two separate ways: one makes GetMatrix rebuild the cached view, the other is reported
// and cleared by IsUpdateCamera. Roll is not stored but turned into a new up vector, which the
// next view is built from. The runtime is declared before the camera, so it is constructed first
// and destroyed last.
class QmkCameraTest : public testing::Test {
protected:
    QmkRuntime runtime;
    QmkCamera camera;
};

}  // namespace

TEST_F(QmkCameraTest, FreshCameraLooksDownZFrom200)
{
    const QmMatrix* m = camera.GetMatrix();
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal, and 14 is the z translation: an eye at z = 200
        // moves the world by -200.
        const QmFloat32 expected = (i % 5 == 0) ? 1.0f : (i == 14 ? -200.0f : 0.0f);
        EXPECT_FLOAT_EQ(m->m[i], expected) << i;
    }
    EXPECT_EQ(camera.GetTag(), QMK_TAG('Q', 'P', 'C', 'M'));
    EXPECT_EQ(camera.GetFovy(), 8190);
    EXPECT_EQ(camera.GetNearPlane(), 1.0f);
    EXPECT_EQ(camera.GetFarPlane(), 10000.0f);
}

TEST_F(QmkCameraTest, ViewMatrixIsBuiltOnlyWhenEyeTargetOrUpChanged)
{
    QmMatrix* cached = camera.GetMatrix();
    cached->m[0] = 42.0f;  // marks the cache: a rebuild would overwrite it
    EXPECT_EQ(camera.GetMatrix()->m[0], 42.0f);
    camera.SetFovy(4000);  // not part of the view
    EXPECT_EQ(camera.GetMatrix()->m[0], 42.0f);
    camera.SetTarget(0, 0, 0);
    // The target is still on the z axis, so the rebuilt matrix has 1 here again in place of the
    // marker.
    EXPECT_EQ(camera.GetMatrix()->m[0], 1.0f);
}

TEST_F(QmkCameraTest, ChangedFlagIsReadOnceAndSetByEverySetter)
{
    EXPECT_EQ(camera.IsUpdateCamera(), 0u);
    camera.SetTarget(1, 2, 3);
    EXPECT_EQ(camera.IsUpdateCamera(), 1u);
    // The read above cleared the flag, so a second reader would miss the change.
    EXPECT_EQ(camera.IsUpdateCamera(), 0u);
    camera.SetFovy(100);
    EXPECT_EQ(camera.IsUpdateCamera(), 1u);
    camera.SetAspectRatio(1.0f);
    EXPECT_EQ(camera.IsUpdateCamera(), 1u);
}

TEST_F(QmkCameraTest, ViewMatrixOfAnOffAxisCameraMapsEyeToOriginAndTargetAhead)
{
    camera.SetPosition(100, 50, -30);
    camera.SetTarget(10, 0, 20);
    camera.SetUpVector(0, 1, 0);
    QmMatrix m;
    camera.GetMatrix(&m);
    QmVector eye(100, 50, -30), target(10, 0, 20), e, t;
    qnTransformVectorFast(&e, &m, &eye);
    qnTransformVectorFast(&t, &m, &target);
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.y, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_NEAR(t.x, 0, 1e-3f);
    EXPECT_NEAR(t.y, 0, 1e-3f);
    // The target lies (-90, -50, 50) from the eye, a distance of sqrt(13100), about 114.46.
    EXPECT_NEAR(t.z, -std::sqrt(90.0f * 90 + 50 * 50 + 50 * 50), 1e-2f);  // looks along -z
}

TEST_F(QmkCameraTest, RollIsFoldedIntoTheUpVectorFromTheLevelFrame)
{
    struct Case {
        QmAngle roll;
        QmFloat32 x, y, z;
    };
    // Eye (0, 0, 200) at the origin: right is +x, level up +y.
    for (const Case c : {Case{0, 0, 1, 0}, Case{16384, -1, 0, 0}, Case{-16384, 1, 0, 0}, Case{32768, 0, -1, 0}}) {
        camera.SetUpVector(0.3f, 0.2f, 0.9f);  // takes no part
        // Clears the flag raised by SetUpVector, so the check at the end of the loop sees only
        // what SetRoll did.
        camera.IsUpdateCamera();
        camera.SetRoll(c.roll);
        const QmVector* up = camera.GetUpVector();
        // 65536 units make a full turn: 16384 is a quarter, taking up from +y to -x, and 32768 is
        // a half, giving -y.
        EXPECT_NEAR(up->x, c.x, 1e-5f) << c.roll;
        EXPECT_NEAR(up->y, c.y, 1e-5f) << c.roll;
        EXPECT_NEAR(up->z, c.z, 1e-5f) << c.roll;
        EXPECT_EQ(camera.GetRoll(), 0) << c.roll;
        EXPECT_EQ(camera.IsUpdateCamera(), 1u);
    }
    camera.SetRoll(8192);
    // Adding to the earlier roll would give 24576, or 135 degrees, and an x of about -0.707
    // instead of -1.
    camera.AddRoll(16384);  // the roll d, not a + d
    EXPECT_NEAR(camera.GetUpVector()->x, -1.0f, 1e-5f);
    // The rolled view's y axis is the new up vector.
    const QmMatrix* m = camera.GetMatrix();
    // Elements 1 and 5 are the x and y parts of the view's y axis, as the matrix is stored by
    // columns.
    EXPECT_NEAR(m->m[1], -1.0f, 1e-5f);
    EXPECT_NEAR(m->m[5], 0.0f, 1e-5f);
}
