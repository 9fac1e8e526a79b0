// Render environment: matrix stack, lights, shadow flag, screen test and the
// application camera.
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkRuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

// Tests the render environment inside a running runtime: its defaults, matrix stack, light
// records, shadow draw flag, sphere-against-screen test and camera. Each test builds its own
// environment; the first constructor argument is the depth of the matrix stack, with -1 giving the
// default of 64 levels, and the second is the number of light records. The camera reached through
// an environment reports its changes back through a flag that the environment reads and clears.
// The last test replaces the current environment and puts the earlier one back at its end.
class QmkEnvTest : public testing::Test {
protected:
    QmkRuntime runtime;
};

}  // namespace

TEST_F(QmkEnvTest, DefaultsOfAnEnvironment)
{
    QmkEnv env(-1, 3);
    EXPECT_EQ(env.GetLightDataNum(), 3u);
    for (QmUint32 i = 0; i < 3; ++i) EXPECT_EQ(env.GetLightData()[i]._LightSwitch, 0u);
    EXPECT_EQ(env.GetEmptyLightData(), env.GetLightData());
    EXPECT_EQ(env.GetScreenSizeW(), 1024u);
    EXPECT_EQ(env.GetScreenSizeH(), 768u);
    EXPECT_EQ(env.GetCurrentFogNear(), 300.0f);
    EXPECT_EQ(env.GetCurrentFogFar(), 1000.0f);
    EXPECT_EQ(env.GetShadowDrawObjFlag(), 0x80000CC0u);
    EXPECT_EQ(env.GetProjectionMatrix()->m[5], 1.0f);
    ASSERT_NE(env.GetCamera(), nullptr);
    EXPECT_EQ(env.GetCamera()->GetFovy(), 8190);
}

TEST_F(QmkEnvTest, MatrixStackPushesCopyUpAndStopsAtBothEnds)
{
    QmkEnv env(-1, 0);
    // A new stack already stands on its bottom level, so there is nothing to pop.
    EXPECT_EQ(env.PopMatrix(), nullptr);
    QmMatrix m;
    qnMakeTranslateMatrix(&m, 1, 2, 3);
    env.SetCurrentMatrix(&m);
    QmMatrix* level1 = env.PushMatrix();
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->m[13], 2.0f);
    // A push copies the current matrix into the next level. Changing that copy must not reach the
    // level below, whose m[13] is still 2 at the end of the test.
    level1->m[13] = 9.0f;
    // Level 0, the push above and these 62 pushes (2 to 63) fill all 64 levels, so the next push
    // gets null.
    for (int i = 2; i < 64; ++i) ASSERT_NE(env.PushMatrix(), nullptr) << i;
    EXPECT_EQ(env.PushMatrix(), nullptr);
    // The refused push must not have moved the level: from 63, these 62 pops reach level 1 and the
    // pop after them reaches level 0.
    for (int i = 62; i >= 1; --i) ASSERT_NE(env.PopMatrix(), nullptr) << i;
    QmMatrix* bottom = env.PopMatrix();
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->m[13], 2.0f);
    EXPECT_EQ(env.PopMatrix(), nullptr);
}

TEST_F(QmkEnvTest, AStackWithoutLevelsAnswersNullEverywhere)
{
    // Unlike -1, a depth of 0 is taken literally. It is not an error, but there is no current
    // matrix, so callers must expect null.
    QmkEnv env(0, 1);
    EXPECT_EQ(env.CheckError(), 0u);
    EXPECT_EQ(env.GetCurrentMatrix(), nullptr);
    EXPECT_EQ(env.PushMatrix(), nullptr);
    EXPECT_EQ(env.PopMatrix(), nullptr);
    QmMatrix m;
    qnMakeUnitMatrix(&m);
    env.SetCurrentMatrix(&m);  // nothing to write into
}

TEST_F(QmkEnvTest, LightRecordsAreHandedOutUntilAllAreOn)
{
    QmkEnv env(4, 2);
    _qmkSpangleLightData* a = env.GetEmptyLightData();
    ASSERT_NE(a, nullptr);
    // A record counts as taken once its switch is on, so set it before asking for the next one.
    a->_LightSwitch = 1;
    _qmkSpangleLightData* b = env.GetEmptyLightData();
    ASSERT_EQ(b, a + 1);
    b->_LightSwitch = 1;
    EXPECT_EQ(env.GetEmptyLightData(), nullptr);
    env.ClearLightData();
    EXPECT_EQ(env.GetEmptyLightData(), a);
}

TEST_F(QmkEnvTest, ShadowDrawObjectFlagKeepsItsMaskAndAlwaysBit)
{
    struct Case {
        QmUint64 in, stored;
    };
    QmkEnv env(1, 0);
    // All ones come back as 0x80000CC0, so no other bit survives. Bit 0x40 is added even to 0,
    // which turns 0x400 into 0x440; 0x1000000000 lies outside the mask and leaves just 0x40.
    for (const Case c : {Case{~0ull, 0x80000CC0ull}, Case{0, 0x40}, Case{0x400, 0x440}, Case{0x1000000000ull, 0x40}}) {
        env.SetShadowDrawObjFlag(c.in);
        EXPECT_EQ(env.GetShadowDrawObjFlag(), c.stored) << std::hex << c.in;
    }
}

TEST_F(QmkEnvTest, CheckInnerScreenPlacesSpheresByTheCamerasView)
{
    struct Case {
        const char* what;
        QmVector centre;
        QmFloat32 radius;
        QmUint32 inside;
        // Compared exactly only for a centre on the matching axis. Elsewhere the 0 is a filler and
        // the test checks just the side of the screen.
        QmFloat32 x, y;
    };
    // Default camera: eye (0, 0, 200) looking at the origin, 1024 x 768.
    const Case cases[] = {
        {"on the axis", QmVector(0, 0, 0), 10, 1, 512, 384},
        {"right of the axis, screen right", QmVector(50, 0, 0), 1, 1, 0, 384},
        {"above the axis, screen up", QmVector(0, 50, 0), 1, 1, 512, 0},
        {"nearest point in the camera plane", QmVector(0, 0, 210), 10, 0, 0, 0},
        {"wholly above", QmVector(0, 10000, 0), 10, 0, 0, 0},
        {"wholly left", QmVector(-10000, 0, 0), 10, 0, 0, 0},
    };
    // The case in the camera plane is a boundary: the sphere at z = 210 with radius 10 reaches z =
    // 200, the eye's own depth, and must count as outside.
    QmkEnv env(1, 0);
    for (const Case& c : cases) {
        QmFloat32 x = -1, y = -1;
        EXPECT_EQ(env.CheckInnerScreen(&c.centre, c.radius, &x, &y), c.inside) << c.what;
        if (!c.inside) continue;
        // A centre on the axis lands at half the screen size, 1024 / 2 = 512 and 768 / 2 = 384.
        // Screen y grows downwards, so a point above the axis gets a y below 384.
        if (c.centre.x == 0) {
            EXPECT_FLOAT_EQ(x, c.x) << c.what;
        } else {
            EXPECT_GT(x, 512.0f) << c.what;
        }
        if (c.centre.y == 0) {
            EXPECT_FLOAT_EQ(y, c.y) << c.what;
        } else {
            EXPECT_LT(y, 384.0f) << c.what;
        }
    }
    const QmVector centre(0, 0, 0);
    EXPECT_EQ(env.CheckInnerScreen(&centre, 1, nullptr, nullptr), 1u);
}

TEST_F(QmkEnvTest, ApplicationCameraRebuildsTheMatrixAndClearsTheChangedFlag)
{
    QmkEnv env(1, 0);
    const QmVector eye(0, 0, 50), target(0, 0, 0), up(0, 1, 0);
    env.SetApplicationCamera(&eye, &target, &up, 8192, 2.0f, 500.0f, 1.5f);
    EXPECT_EQ(env.IsUpdateCameraData(), 0u);
    QmkCamera* camera = env.GetCamera();
    EXPECT_EQ(camera->GetNearPlane(), 2.0f);
    EXPECT_EQ(camera->GetAspectRatio(), 1.5f);
    // The target is 50 units in front of the eye and the view looks along negative z, hence -50.
    EXPECT_FLOAT_EQ(camera->GetMatrix()->m[14], -50.0f);
    camera->SetFovy(4096);
    EXPECT_EQ(env.IsUpdateCameraData(), 1u);
    // Asking clears the flag, so a caller has to act on the first answer; a second call no longer
    // reports the change.
    EXPECT_EQ(env.IsUpdateCameraData(), 0u);

    // This overload takes a roll angle in place of an up vector. 16384 is a quarter of 65536, the
    // full turn, and tips the up vector from +y to -x.
    env.SetApplicationCamera(&eye, &target, 8192, 2.0f, 500.0f, 1.5f, 16384);
    EXPECT_EQ(env.IsUpdateCameraData(), 0u);
    EXPECT_NEAR(camera->GetUpVector()->x, -1.0f, 1e-5f);  // rolled a quarter turn
    EXPECT_NEAR(camera->GetUpVector()->y, 0.0f, 1e-5f);
}

TEST_F(QmkEnvTest, DeletingTheCurrentEnvironmentLeavesNoneCurrent)
{
    QmkEnv* saved = QmkEnvGet();
    QmkEnv* env = new QmkEnv(2, 1);
    QmkEnvSet(env);
    // The destructor has to reset the current pointer when it refers to this object, or QmkEnvGet
    // would return a deleted environment.
    delete env;
    EXPECT_EQ(QmkEnvGet(), nullptr);
    QmkEnvSet(saved);
}
