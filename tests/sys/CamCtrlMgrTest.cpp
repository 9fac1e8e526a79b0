// The camera controller: each mode's placement from what its entry captured,
// the stage's placement in mode 0 with offsets that last one frame, the pause,
// the modes remembered to return to, the interpolation curve, the cut check,
// the view-relative yaw, the cross-fade and the facade without a controller.
#include "CamCtrlFixture.h"

#include "PxError.h"

#include <unistd.h>

#include <cmath>
#include <functional>
#include <iterator>

using namespace camtest;

namespace {

class CamCtrlMgrTest : public CamCtrlFixture {};

const PxVector kEye = V(0, 5, 20), kTarget = V(10, 5, 0);
const PxVector kTilted = V(0.3f, 1.0f, 0.0f);

}  // namespace

TEST_F(CamCtrlMgrTest, ANewControllerHoldsTheOriginLookingAlongMinusZ)
{
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_FIX);
    EXPECT_EQ(ctrl_->GetMainWork().m_LookBoss, 1);
    Frame();
    ExpectNear(Eye(), V(0, 0, 0), 1e-5f);
    ExpectNear(Target(), V(0, 0, -50), 1e-4f);
    ExpectNear(Up(), V(0, 1, 0), 1e-5f);
    EXPECT_EQ(Main()->GetQNFovy(), 8191);
}

// Each mode places the camera from what its entry captured from the stage's
// camera, whatever was written over the camera since; 3, 5, 6 and 10 leave it.
TEST_F(CamCtrlMgrTest, EachModePlacesTheCameraFromWhatItsEntryCaptured)
{
    DvCamera ref;
    PxVector dir = kTarget - kEye;
    dir.Unit();
    // The stage's up vector as the captured pose holds it: square to the sight.
    PxVector poseUp = kTilted - dir * kTilted.Dot(&dir);
    poseUp.Unit();
    PxVector lynchUp;
    CCamCtrlMgr::CalcCamUpVector(&lynchUp, &kEye, &kTarget);
    struct Case {
        PxSint32 mode;
        bool places;
        PxVector eye, target, up;
    };
    // In this order: the fixed pose is the construction's until mode 1 captures the stage's.
    const Case cases[] = {
        {CAMCTRL_ENMLOCK, true, V(0, 0, 0), kTarget, V(0, 1, 0)},
        {CAMCTRL_CATCH, true, kEye, kTarget, V(0, 1, 0)},
        {CAMCTRL_FIX, true, kEye, kEye + dir * 50.0f, poseUp},
        {CAMCTRL_CATCH, true, kEye, kTarget, poseUp},
        {CAMCTRL_JENMLOCK, false, {}, {}, {}},
        {CAMCTRL_ENMSHAKE, true, kEye, kTarget, kTilted},
        {CAMCTRL_PUSHDOWN, false, {}, {}, {}},
        {CAMCTRL_PUSHDOWNATK, false, {}, {}, {}},
        {CAMCTRL_LYNCH, true, kEye, kTarget, lynchUp},
        {CAMCTRL_ENMCAMMOT, false, {}, {}, {}},
        {40, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
        Stage(kEye, kTarget, kTilted);
        Frame();
        ASSERT_EQ(ctrl_->SetCamCtrlMode(c.mode, 0, 0.0f), 1);
        EXPECT_EQ(ctrl_->GetCamCtrlMode(), c.mode);
        stage_->write = false;
        Reference(Main(), V(100, 100, 100), V(0, 0, 0));
        Frame();
        if (!c.places) {
            ExpectNear(Eye(), V(100, 100, 100), 1e-4f, "left as written");
            continue;
        }
        Reference(&ref, c.eye, c.target, c.up);
        ExpectNear(Eye(), *ref.GetPosition(), 1e-3f, "eye");
        ExpectNear(Target(), *ref.GetTarget(), 1e-3f, "target");
        ExpectNear(Up(), *ref.GetUpVector(), 1e-3f, "up");
        EXPECT_EQ(Main()->GetQNFovy(), 8191);
    }
}

// Entering a mode resets the parameters of its kind: the enemy-shake hand
// rate and offset (3, 4, 7), its calculation type (3, 4), the lock speed and
// previous lock target (2, 5, 8, 10); the others keep what was set.
TEST_F(CamCtrlMgrTest, EnteringAModeResetsTheParametersOfItsKind)
{
    struct Case {
        PxSint32 mode;
        bool shake, calcType, lock;
    };
    const Case cases[] = {
        {CAMCTRL_FIX, false, false, false},     {CAMCTRL_ENMLOCK, false, false, true},
        {CAMCTRL_JENMLOCK, true, true, false},  {CAMCTRL_ENMSHAKE, true, true, false},
        {CAMCTRL_PUSHDOWN, false, false, true}, {CAMCTRL_CATCH, true, false, false},
        {CAMCTRL_LYNCH, false, false, true},    {CAMCTRL_ENMCAMMOT, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
        Stage(kEye, kTarget);
        Frame();
        PxVector odd = V(7, 7, 7);
        ctrl_->SetShakeHandRate(9.0f);
        ctrl_->SetShakeCalcType(CAMSHAKECALCTYPE_ROOT);
        ctrl_->SetShakeOffset(&odd);
        ctrl_->SetEnmLockNowCamSpeed(9.0f);
        ASSERT_EQ(ctrl_->SetCamCtrlMode(c.mode, 0, 0.0f), 1);
        const CCamCtrlMgr::CamCtrlWork& w = ctrl_->GetMainWork();
        EXPECT_EQ(w.m_EnmShakeHandRate, c.shake ? 0.5f : 9.0f);
        ExpectNear(w.m_EnmShakeOffset, c.shake ? V(0, 0, 4) : odd, 0.0f, "shake offset");
        EXPECT_EQ(w.m_EnmShakeCalcType, c.calcType ? CAMSHAKECALCTYPE_HAND : CAMSHAKECALCTYPE_ROOT);
        EXPECT_EQ(w.m_EnmLockCamSpeed, c.lock ? 0.0f : 9.0f);
        if (c.lock) {
            ExpectNear(w.m_EnmLockTgt, kTarget, 1e-5f, "lock target");
            ExpectNear(w.m_EnmLockPrevTgt, kTarget, 1e-5f, "previous lock target");
        }
    }
}

// Mode 6 takes its up vector from the push-down position and lock target that
// mode 5 stored, not from the camera of the moment.
TEST_F(CamCtrlMgrTest, ThePushDownAttackUpVectorComesFromWhatThePushDownStored)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(kEye, kTarget);
    Frame();
    ctrl_->SetCamCtrlMode(CAMCTRL_PUSHDOWN, 0, 0.0f);
    Reference(Main(), V(-50, 80, 3), V(0, 0, 0));
    ASSERT_EQ(ctrl_->SetCamCtrlMode(CAMCTRL_PUSHDOWNATK, 0, 0.0f), 1);
    PxVector up;
    CCamCtrlMgr::CalcCamUpVector(&up, &kEye, &kTarget);
    ExpectNear(ctrl_->GetMainWork().m_PushDownAtkUpVector, up, 1e-6f);
}

TEST_F(CamCtrlMgrTest, TheLynchUpVectorIsPerpendicularToTheSightInItsVerticalPlane)
{
    PxVector up;
    const PxVector eye = V(1, 2, 3), tgt = V(4, -2, 7);
    CCamCtrlMgr::CalcCamUpVector(&up, &eye, &tgt);
    const PxVector sight = tgt - eye;
    EXPECT_NEAR(up.Dot(&sight), 0.0f, 1e-5f);
    EXPECT_NEAR(up.Length(), 1.0f, 1e-5f);
    EXPECT_GT(up.y, 0.0f);
    EXPECT_NEAR(up.x * sight.z - up.z * sight.x, 0.0f, 1e-5f);   // no sideways part
    // A vertical sight line has no vertical plane: a fixed perpendicular, never a zero vector.
    const PxVector above = V(1, 12, 3);
    CCamCtrlMgr::CalcCamUpVector(&up, &eye, &above);
    ExpectNear(up, V(0, 0, 1), 0.0f);
    CCamCtrlMgr::CalcCamUpVector(&up, &above, &eye);
    ExpectNear(up, V(0, 0, -1), 0.0f);
}

// In mode 0 the recoil turns the stage's placement of the same frame: the
// pitch falls off over six frames and nothing is left afterwards.
TEST_F(CamCtrlMgrTest, TheRecoilTurnsTheStageCameraEachFrameAndLeavesNothingBehind)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(kEye, kTarget);
    Frame();
    ASSERT_EQ(CamCtrlMgr_SetRecoil(1.0f), 1);
    const PxAngle yaw = ctrl_->GetMainWork().m_Recoil.roty;
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.rotx, -128);
    EXPECT_GE(yaw, -48);
    EXPECT_LE(yaw, 47);
    const PxAngle pitches[6] = {-128, -106, -85, -64, -42, -21};
    DvCamera ref;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        Frame();
        Reference(&ref, kEye, kTarget);
        ref.RotateX(pitches[k]);
        ref.RotateY(PxAngle(PxFloat32(yaw) * PxFloat32(6 - k) / 6.0f));
        ExpectNear(Target(), *ref.GetTarget(), 1e-3f);
        ExpectNear(Eye(), kEye, 1e-5f);
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, 0);
    Frame();
    ExpectNear(Target(), kTarget, 1e-4f);
}

// Reading the pose while a recoil runs first turns the camera back by the
// recoil's present share: yaw, then pitch, each cut toward zero.
TEST_F(CamCtrlMgrTest, ReadingThePoseDuringARecoilTurnsTheCameraBackByItsPresentShare)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(kEye, kTarget);
    Frame();
    ctrl_->SetRecoil(1.0f);
    const PxAngle yaw = ctrl_->GetMainWork().m_Recoil.roty;
    Frame();   // kicked by the whole amount; the counter is now 1
    PxVector pos;
    PxQuaternion quat;
    ASSERT_EQ(ctrl_->GetCamPosAndQuaternion(&pos, &quat), 1);
    DvCamera ref;
    Reference(&ref, kEye, kTarget);
    ref.RotateX(-128);
    ref.RotateY(yaw);
    ref.RotateY(PxAngle(-PxFloat32(yaw) * 5.0f / 6.0f));
    ref.RotateX(106);   // 128 x 5/6 = 106.67
    ExpectNear(Target(), *ref.GetTarget(), 1e-4f);
    ExpectNear(pos, kEye, 1e-4f);
}

TEST_F(CamCtrlMgrTest, APauseShowsTheStageCameraAndHoldsTheCounters)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(kEye, kTarget);
    Frame();
    ctrl_->SetRecoil(1.0f);
    PxVector amp = V(0, 2, 0);
    ctrl_->SetShake(&amp, 10.0f, 256, CAMSHAKE_SWING, 0.0f);
    Frame();
    g_CPauseMgr.SetLevel(1);
    for (int k = 0; k < 3; ++k) Frame();
    ExpectNear(Target(), kTarget, 0.0f);
    ExpectNear(Eye(), kEye, 0.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.counter, 1.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.counter, 1.0f);
    g_CPauseMgr.SetLevel(0);
    Frame();
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.counter, 2.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.counter, 2.0f);
}

TEST_F(CamCtrlMgrTest, TheTransientModesAreNeverAModeToReturnTo)
{
    for (PxSint32 m : {CAMCTRL_SLEEP, CAMCTRL_ENMSHAKE, CAMCTRL_CATCH}) ctrl_->SetCamCtrlMode(m, 0, 0.0f);
    EXPECT_EQ(CamCtrlMgr_SetNextCamCtrlMode(0, 0.0f), 1);
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_SLEEP);
    for (PxSint32 m : {CAMCTRL_FIX, CAMCTRL_ENMLOCK}) ctrl_->SetCamCtrlMode(m, 0, 0.0f);
    ctrl_->SetNextCamCtrlMode(0, 0.0f);
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_FIX);
}

TEST_F(CamCtrlMgrTest, SettingThePresentModeAnswersZeroButStillResetsTheMotionState)
{
    ctrl_->SetCamMotionSpeed(3.0f);
    EXPECT_EQ(ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f), 0);
    EXPECT_EQ(ctrl_->GetMainWork().m_MotSpeed, 1.0f);
}

// Two quarter waves from the start pose to the fixed pose: 0, 0.1464, 0.5 and
// 0.8536 at frames 0, 5, 10 and 15 of 20; the frame counted 19 ends it.
TEST_F(CamCtrlMgrTest, AnInterpolationFollowsItsCurveAndEndsAfterItsLength)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(0, 0, 10), V(0, 0, 0));
    Frame();
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);   // the fixed pose: (0, 0, 10) looking along -Z
    // The start: (100, 0, 10) looking along -X, a quarter turn from the goal.
    Stage(V(100, 0, 10), V(90, 0, 10));
    Frame();
    Reference(Main(), V(100, 0, 10), V(90, 0, 10));
    ASSERT_EQ(ctrl_->SetCamCtrlMode(CAMCTRL_PUSHDOWN, 1, 20.0f), 1);
    const std::pair<int, double> rates[] = {{0, 0.0}, {5, 1 - std::cos(M_PI / 4) * 0.5 - 0.5}, {10, 0.5},
                                            {15, 0.5 + std::sin(M_PI / 4) * 0.5}};
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(ctrl_->GetInterpFlag(), 1) << k;
        Frame();
        for (const auto& [frame, rate] : rates) {
            if (frame == k) {
                EXPECT_NEAR(Eye().x, 100.0 * (1.0 - rate), 2e-3) << k;
                // The sight turns from -X toward -Z by the same rate.
                const PxVector sight = Target() - Eye();
                EXPECT_NEAR(std::atan2(-sight.z, -sight.x), rate * M_PI / 2, 2e-3) << k;
            }
        }
    }
    EXPECT_EQ(ctrl_->GetInterpFlag(), 0);
    EXPECT_LT(Eye().x, 1.0f);   // the last frame placed with the curve: nearly there
    EXPECT_GT(Eye().x, 0.0f);
    // In a lock mode the lock target followed the interpolated view.
    ExpectNear(ctrl_->GetMainWork().m_EnmLockTgt, Target(), 1e-4f);
}

TEST_F(CamCtrlMgrTest, AnInterpolationOfNoLengthTakesTheGoalAtOnce)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(0, 0, 10), V(0, 0, 0));
    Frame();
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    stage_->write = false;
    Reference(Main(), V(100, 0, 10), V(100, 0, 0));
    ctrl_->SetCamCtrlMode(CAMCTRL_PUSHDOWN, 1, 0.0f);
    Frame();
    ExpectNear(Eye(), V(0, 0, 10), 1e-4f);
    EXPECT_FALSE(std::isnan(Target().x));
    EXPECT_EQ(ctrl_->GetInterpFlag(), 0);
}

TEST_F(CamCtrlMgrTest, AMoveOfMoreThanTwentyUnitsInOneFrameIsACut)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(0, 0, 5), V(0, 0, 0));
    Frame();
    EXPECT_EQ(CamCtrlMgr_GetChgCheck(), 0);   // the first frame compares with the origin
    Stage(V(0, 0, 25), V(0, 0, 0));
    Frame();
    EXPECT_EQ(CamCtrlMgr_GetChgCheck(), 0);   // exactly 20
    Stage(V(0, 0, 45.01f), V(0, 0, 0));
    Frame();
    EXPECT_EQ(CamCtrlMgr_GetChgCheck(), 1);
    Frame();
    EXPECT_EQ(CamCtrlMgr_GetChgCheck(), 0);
    Stage(V(0, 0, 45.01f), V(0, 0, -20.5f));
    Frame();
    EXPECT_EQ(CamCtrlMgr_GetChgCheck(), 1);   // the target alone
}

TEST_F(CamCtrlMgrTest, AFirstFrameFarFromTheOriginIsACut)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(100, 0, 0), V(100, 0, -10));
    Frame();
    EXPECT_EQ(ctrl_->GetChgCheck(), 1);
}

TEST_F(CamCtrlMgrTest, TheYawOfAPointIsMeasuredFromTheViewDirection)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Reference(Main(), V(0, 0, 0), V(0, 0, -10));
    const std::pair<PxVector, PxAngle> cases[] = {
        {V(0, 3, -5), 0}, {V(0, 0, 5), -32768}, {V(5, 0, 0), -16384}, {V(-5, 0, 0), 16384}};
    for (auto [p, want] : cases) EXPECT_EQ(CamCtrlMgr_GetAngleDiffXZ(&p), want) << p.x << " " << p.z;
}

TEST_F(CamCtrlMgrTest, TheFirstLockTargetIsGivenOnlyInTheLockMode)
{
    PxVector out = V(7, 7, 7);
    EXPECT_EQ(CamCtrlMgr_GetFirstCamTarget(&out), 0);
    ExpectNear(out, V(7, 7, 7), 0.0f);
    ctrl_->SetCamCtrlMode(CAMCTRL_ENMLOCK, 0, 0.0f);
    EXPECT_EQ(CamCtrlMgr_GetFirstCamTarget(&out), 1);
    ExpectNear(out, V(0, 0, 0), 0.0f);
}

// The sub record goes on as a copy of the main one; calls act on the main
// record only, and the sub camera keeps its last placement after the fade.
TEST_F(CamCtrlMgrTest, ACrossFadePlacesTheSubCameraFromACopyOfTheMainRecord)
{
    PxVector a = V(1, 2, 3), at = V(1, 2, -7), b = V(-5, 0, 0), bt = V(-5, 0, -10);
    ASSERT_EQ(CamCtrlMgr_SetFixPosition(&a, &at, nullptr), 1);
    Frame();
    ASSERT_EQ(CamCtrlMgr_StartCrossFade(), 1);
    EXPECT_TRUE(ctrl_->IsSubWorkEnable());
    ctrl_->SetFixPosition(&b, &bt, nullptr);
    Frame();
    ExpectNear(Eye(Main()), b, 1e-4f);
    ExpectNear(Eye(Sub()), a, 1e-4f);
    ExpectNear(Target(Sub()), V(1, 2, -47), 1e-3f);
    EXPECT_EQ(ctrl_->GetSubWork().m_CamCtrlMode, CAMCTRL_FIX);
    ASSERT_EQ(CamCtrlMgr_FinishCrossFade(), 1);
    Reference(Sub(), V(9, 9, 9), V(0, 0, 0));
    Frame();
    ExpectNear(Eye(Sub()), V(9, 9, 9), 0.0f);
}

TEST_F(CamCtrlMgrTest, SetFixPositionKeepsTheItemsNotGiven)
{
    Reference(Main(), V(3, 0, 0), V(3, 0, -10));
    PxVector up = V(1, 1, 0);
    ASSERT_EQ(CamCtrlMgr_SetFixPosition(nullptr, nullptr, &up), 1);
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_FIX);
    Frame();
    ExpectNear(Eye(), V(3, 0, 0), 1e-4f);
    EXPECT_NEAR(Up().x, Up().y, 1e-4f);   // the roll given by the up vector holds
    // The target alone: the eye stays and looks there.
    PxVector tgt = V(3, 5, 0);
    ASSERT_EQ(CamCtrlMgr_SetFixPosition(nullptr, &tgt, nullptr), 1);
    Frame();
    ExpectNear(Eye(), V(3, 0, 0), 1e-4f);
    const PxVector sight = Target() - Eye();
    EXPECT_NEAR(sight.x, 0.0f, 1e-4f);
    EXPECT_NEAR(sight.z, 0.0f, 1e-4f);
    EXPECT_GT(sight.y, 0.0f);
}

// ---- without a controller --------------------------------------------------------

TEST(CamCtrlMgrFacade, WithoutAControllerEveryCallDoesNothingAndAnswersZero)
{
    ASSERT_EQ(pCamCtrlMgr, nullptr);
    PxVector v = V(7, 7, 7);
    PxMatrix m{};
    m.m[0] = 7.0f;
    PxAngle a = 7;
    PxFloat32 f = 7.0f;
    PxSint32 i = 7, j = 7;
    const std::function<PxSint32()> calls[] = {
        [&] { return CamCtrlMgr_SetCamMotion(0, 0, 0, 0.0f, &v, 0); },
        [&] { return CamCtrlMgr_GetCamMotion(&i, &j); },
        [&] { return CamCtrlMgr_SetCamOffsetMotion(0, 0, -1.0f, -1); },
        [&] { return CamCtrlMgr_SetCamMotionSpeed(2.0f); },
        [&] { return PxSint32(CamCtrlMgr_GetCamMotionFrame() != 0.0f); },
        [&] { return PxSint32(CamCtrlMgr_GetMaxCamMotionFrame() != 0.0f); },
        [&] { return CamCtrlMgr_SetCamMotionFrame(1.0f, 0, 0.0f); },
        [&] { return CamCtrlMgr_EntryCamChangeFrame(1.0f); },
        [&] { return CamCtrlMgr_GetCamPosition(&v); },
        [&] { return CamCtrlMgr_GetCamTarget(&v); },
        [&] { return CamCtrlMgr_GetFirstCamTarget(&v); },
        [&] { return CamCtrlMgr_GetCamUpVector(&v); },
        [&] { return CamCtrlMgr_GetCamRoll(&a); },
        [&] { return CamCtrlMgr_GetCamMatrix(&m); },
        [&] { return CamCtrlMgr_SetCamCtrlMode(1, 0, 0.0f); },
        [&] { return CamCtrlMgr_SetNextCamCtrlMode(0, 0.0f); },
        [&] { return CamCtrlMgr_GetCamCtrlMode(); },
        [&] { return CamCtrlMgr_GetInterpFlag(); },
        [&] { return CamCtrlMgr_SetFixPosition(&v, &v, &v); },
        [&] { return CamCtrlMgr_SetRecoil(1.0f); },
        [&] { return CamCtrlMgr_SetShake(&v, 10.0f, 1, 0, 0.0f); },
        [&] { return CamCtrlMgr_IsShake(); },
        [&] { return CamCtrlMgr_GetShakeParam(&v, &f, &a, &i); },
        [&] { return CamCtrlMgr_SetExtraOffsetMotion(0, 0, 1.0f); },
        [&] { return CamCtrlMgr_ResetExtraOffsetMotion(); },
        [&] { return CamCtrlMgr_SetMainWork(1); },
        [&] { return CamCtrlMgr_StartCrossFade(); },
        [&] { return CamCtrlMgr_FinishCrossFade(); },
        [&] { return CamCtrlMgr_GetChgCheck(); },
        [&] { return PxSint32(CamCtrlMgr_GetAngleDiffXZ(&v)); },
    };
    for (size_t k = 0; k < std::size(calls); ++k) EXPECT_EQ(calls[k](), 0) << "call " << k;
    CamCtrlMgr_ManualCtrlSuspend(1);
    CamCtrlMgr_ExecCamMotionFrame();
    CamCtrlMgr_SetCatchModeFrame(1.0f);
    CamCtrlMgr_SetEnmLockRotLimitEnable(1);
    CamCtrlMgr_SetEnmLockRotLimit(1);
    CamCtrlMgr_SetShakeHandRate(1.0f);
    CamCtrlMgr_SetShakeCalcType(CAMSHAKECALCTYPE_ROOT);
    CamCtrlMgr_SetShakeOffset(&v);
    CamCtrlMgr_SetEnmLockCamSpeed(1.0f);
    CamCtrlMgr_SetEnmLockNowCamSpeed(1.0f);
    CamCtrlMgr_SetEnmCamMotLength(1.0f, 2.0f);
    CamCtrlMgr_SetEnmCamMotSpeedLimit(1);
    CamCtrlMgr_ReqCamMotEnmTgt(1);
    CamCtrlMgr_SetOffset(&v);
    CamCtrlMgr_SetLookBoss(1);
    ExpectNear(v, V(7, 7, 7), 0.0f);
    EXPECT_EQ(m.m[0], 7.0f);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(j, 7);
}

#if PX_DEBUG
TEST(CamCtrlMgrDeathTest, AControllerWithoutTheSlotCamerasStops)
{
    ASSERT_EQ(g_CamMgr, nullptr);
    EXPECT_DEATH(
        {
            dup2(2, 1);   // the report goes to standard output
            VlTaskSystem system;
            new_CamCtrlMgr(new VlTask(&system));
        },
        "m_MainCam && m_SubCam");
}
#else
TEST(CamCtrlMgrNoSlots, WithoutTheSlotCamerasNothingIsPlacedAndTheGettersAnswerZero)
{
    ASSERT_EQ(g_CamMgr, nullptr);
    VlTaskSystem system;
    VlTask* root = new VlTask(&system);
    new_CamCtrlMgr(root);
    ASSERT_NE(pCamCtrlMgr, nullptr);
    PxVector v = V(7, 7, 7);
    EXPECT_EQ(CamCtrlMgr_GetCamPosition(&v), 0);
    EXPECT_EQ(CamCtrlMgr_SetFixPosition(&v, &v, &v), 0);
    EXPECT_EQ(CamCtrlMgr_SetRecoil(1.0f), 1);
    PxQuaternion q;
    EXPECT_EQ(pCamCtrlMgr->GetCamPosAndQuaternion(&v, &q), 0);
    system.ExecMain();   // the frame's steps find no camera
    ExpectNear(v, V(7, 7, 7), 0.0f);
}
#endif
