// Camera, light and background modules through a trunk: the environment's
// camera moved, rolled and given a field of view by sent values, the leaf
// placed in front of or turned to the camera, light records claimed and the
// background colour packed from the leaf's material colour.
#include "FnmCamera.h"
#include "FnmEnvSet.h"
#include "FnmParamTestSupport.h"

using namespace fnktest;

namespace {

class FnmCameraEnvTest : public ParamEngine {
protected:
    QmVector Axis(int column)
    {
        QmVector v;
        QmkMatrixGetRotateColumn(&v, Leaf()->_getLocalMatrixPtr(), QmUint32(column));
        return v;
    }
};

}  // namespace

TEST_F(FnmCameraEnvTest, ScreenPerspectiveTakesItsFieldOfViewOnlyFromSentDegrees)
{
    QmkCamera* cam = Camera(QmVector(0, 0, 10), QmVector(0, 0, 0));
    cam->SetFovy(5000);
    Play("mom id=550\n");
    Frame();
    EXPECT_EQ(cam->GetFovy(), 0);
    Play("mom id=700 params=[[0]],30.0\nmom id=700 params=[[0]],15.0\nmom id=550\n");
    Frame();
    EXPECT_EQ(cam->GetFovy(), fnm::DegToAngle(45.0f));
}

TEST_F(FnmCameraEnvTest, CameraRollTurnsTheUpVectorBySentDegrees)
{
    QmkCamera* cam = Camera(QmVector(0, 0, 10), QmVector(0, 0, 0));
    Play("mom id=700 params=[[0]],90.0\nmom id=452 params=0\n");
    Frame();
    EXPECT_NEAR(QmkAbs(cam->GetUpVector()->x), 1.0f, 1e-3f);
    EXPECT_NEAR(cam->GetUpVector()->y, 0.0f, 1e-3f);
    Play("mom id=452 params=0\n");
    Frame();
    EXPECT_NEAR(cam->GetUpVector()->y, 1.0f, 1e-3f);
}

TEST_F(FnmCameraEnvTest, CameraPositionAndTargetFollowTheLeaf)
{
    QmkCamera* cam = Camera(QmVector(0, 0, 10), QmVector(0, 0, 0));
    Play("mom id=0 params=1.0,2.0,3.0,0,0\nmom id=450 params=0\nmom id=451 params=1\n");
    Frame();
    EXPECT_FLOAT_EQ(cam->GetPosition()->x, 1.0f);
    EXPECT_FLOAT_EQ(cam->GetPosition()->z, 3.0f);
    EXPECT_FLOAT_EQ(cam->GetTarget()->x, 1.0f);
    Frame();
    // The target is carried by the leaf matrix from where it was left.
    EXPECT_FLOAT_EQ(cam->GetTarget()->x, 2.0f);
    EXPECT_FLOAT_EQ(cam->GetTarget()->y, 4.0f);
}

TEST_F(FnmCameraEnvTest, ContactLensSitsInFrontOfTheEye)
{
    Camera(QmVector(0, 0, 10), QmVector(0, 0, 0));
    Play("mom id=612 params=0,4.0,0.0,0.0,0.0,0.0,0.0\n");
    Frame();
    EXPECT_NEAR(Pos().z, 6.0f, 1e-5f);
    // Looking down -z: the half turn about y.
    const QmMatrix& mat = Mom<_fnmCameraContactLens>()->m_Mat;
    EXPECT_NEAR(QmkMatrixGetElement(&mat, 0, 0), -1.0f, 1e-5f);
    EXPECT_NEAR(QmkMatrixGetElement(&mat, 2, 2), -1.0f, 1e-5f);

    Play("mom id=612 params=2,0.0,1.0,50.0,0.0,5.0,3.0\n");  // lowest above highest: the lowest wins
    Frame();
    EXPECT_NEAR(Pos().y, 5.0f, 1e-5f);
    EXPECT_NEAR(Pos().x, 1.0f, 1e-5f);

    Play("mom id=612 params=3,4.0,0.0,0.0,0.0,0.0,0.0\n");
    Frame();
    EXPECT_NEAR(Pos().z, 6.0f, 1e-5f);
    EXPECT_NEAR(Axis(2).z, 1.0f, 1e-4f);  // faces the eye
    EXPECT_NEAR(Axis(1).y, 1.0f, 1e-4f);
}

TEST_F(FnmCameraEnvTest, TurnCameraOnAFixedYAxisTurnsOnlyAboutY)
{
    Camera(QmVector(10, 7, 0), QmVector(0, 0, 0));
    Play("mom id=150 params=2,0.0,1\n");
    Frame();
    EXPECT_TRUE(Leaf()->_getStatus()->GetNeedsExecRefresh());
    const QmVector z = Axis(2), y = Axis(1);
    EXPECT_NEAR(QmkAbs(z.x), 1.0f, 1e-4f);
    EXPECT_NEAR(z.y, 0.0f, 1e-5f);
    EXPECT_NEAR(y.y, 1.0f, 1e-5f);
    // Rotate-only points the leaf's z at the eye; an approach moves it closer.
    Play("mom id=150 params=0,2.0,0\n");
    Frame();
    const QmVector d = QmVector(10, 7, 0).Unit();
    EXPECT_NEAR(Axis(2).x, d.x, 1e-3f);
    EXPECT_NEAR(Axis(2).y, d.y, 1e-3f);
    EXPECT_NEAR(Pos().x, d.x * 2.0f, 1e-4f);
}

TEST_F(FnmCameraEnvTest, SpecularLightClaimsARecordEachFrameWithItsAlphaZero)
{
    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    ASSERT_GE(env->GetLightDataNum(), 3u);
    env->ClearLightData();
    Play("mom id=0 params=1.0,2.0,3.0,0,0\nmom id=373 params=0,0,0.2,0.4,0.6\n");
    Frame();
    Frame();
    const _qmkSpangleLightData* d = env->GetLightData();
    EXPECT_EQ(d[0]._LightSwitch, 1u);
    EXPECT_EQ(d[1]._LightSwitch, 1u);
    EXPECT_EQ(d[2]._LightSwitch, 0u);
    EXPECT_EQ(d[0]._LightType, 2u);
    EXPECT_FLOAT_EQ(d[0]._Direction.y, 2.0f);
    EXPECT_FLOAT_EQ(d[0]._Color._g, 0.4f);
    EXPECT_FLOAT_EQ(d[0]._Color._a, 0.0f);
    env->ClearLightData();
}

TEST_F(FnmCameraEnvTest, BackgroundPacksTheMaterialColour)
{
    Play("mom id=607\n");
    trunk->_getStatus()->OffsetColor = QmColorReal{1.0f, 0.5f, 0.0f, 1.0f};
    Frame();
    EXPECT_EQ(QmkEnvGet()->GetBackColor(), 0xFF7F00FFu);
}

TEST_F(FnmCameraEnvTest, CameraFrameKindsTurnTheVectorIntoTheCamerasFrame)
{
    // Looking down +x from (-10, 0, 0): the camera's right is world +z, its
    // forward (-z of its frame) world +x.
    Camera(QmVector(-10, 0, 0), QmVector(0, 0, 0));
    Play("mom id=0 params=0.0,0.0,0.0,0,0\n");
    Frame();
    _fnkMomBase* mom = Mom<_fnkMomBase>();
    ASSERT_NE(mom, nullptr);
    struct Case {
        _fnkMomBase::_TRANS_VEC_TYPE kind;
        QmVector v, want;
    } const cases[] = {
        {_fnkMomBase::_TRANS_VEC_TYPE_CAMERA, QmVector(1, 0, 0), QmVector(0, 0, 1)},
        {_fnkMomBase::_TRANS_VEC_TYPE_CAMERA, QmVector(0, 0, -2), QmVector(2, 0, 0)},
        {_fnkMomBase::_TRANS_VEC_TYPE_CAMERA_VEC, QmVector(0, 3, 0), QmVector(5, 8, 5)},
    };
    for (const Case& c : cases) {
        QmMatrix m;
        QmkMatrixUnit(&m);
        const QmVector start(5, 5, 5);
        QmkMatrixSetTranslate(&m, &start);
        mom->CalcTranslateVectorMain(&m, c.kind, &c.v, 0);
        EXPECT_NEAR(m.m[12], c.want.x, 1e-4f) << c.kind;
        EXPECT_NEAR(m.m[13], c.want.y, 1e-4f) << c.kind;
        EXPECT_NEAR(m.m[14], c.want.z, 1e-4f) << c.kind;
    }
}

TEST_F(FnmCameraEnvTest, TurnCameraKindsFaceTheEyeInTheirPlane)
{
    // The eye at (10, 7, 3), the leaf at the origin: each fixed axis turns the
    // leaf in the plane across that axis, the same-up kind faces the eye with
    // the camera's up.
    Camera(QmVector(10, 7, 3), QmVector(0, 0, 0));
    const struct {
        const char* mom;
        int axis;          // the leaf axis that turns towards the eye
        QmVector toward;   // the eye as that turn sees it
    } cases[] = {
        {"mom id=150 params=2,0.0,0\n", 2, QmVector(0, 7, 3)},
        {"mom id=150 params=2,0.0,1\n", 2, QmVector(10, 0, 3)},
        {"mom id=150 params=2,0.0,2\n", 0, QmVector(10, 7, 0)},
        {"mom id=150 params=1,0.0,0\n", 2, QmVector(10, 7, 3)},
    };
    for (const auto& c : cases) {
        Play(c.mom);
        Frame();
        QmVector want = c.toward;
        want.Unit();
        const QmVector got = Axis(c.axis);
        EXPECT_NEAR(got.x, want.x, 1e-4f) << c.mom;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << c.mom;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << c.mom;
    }
    // The same-up kind keeps the camera's up, square to the line of sight.
    const QmVector up = Axis(1), sight = QmVector(10, 7, 3).Unit();
    EXPECT_GT(up.y, 0.5f);
    EXPECT_NEAR(up.x * sight.x + up.y * sight.y + up.z * sight.z, 0.0f, 1e-4f);
}

TEST_F(FnmCameraEnvTest, SpecularLightFromTheMaterialTakesAllFourChannels)
{
    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    env->ClearLightData();
    Play("mom id=373 params=0,1,0.2,0.4,0.6\n");
    trunk->_getStatus()->OffsetColor = QmColorReal{1.0f, 0.5f, 0.25f, 0.75f};
    Frame();
    const _qmkSpangleLightData* d = env->GetLightData();
    ASSERT_EQ(d[0]._LightSwitch, 1u);
    EXPECT_FLOAT_EQ(d[0]._Color._r, 1.0f);
    EXPECT_FLOAT_EQ(d[0]._Color._g, 0.5f);
    EXPECT_FLOAT_EQ(d[0]._Color._b, 0.25f);
    EXPECT_FLOAT_EQ(d[0]._Color._a, 0.75f);
    env->ClearLightData();
}
