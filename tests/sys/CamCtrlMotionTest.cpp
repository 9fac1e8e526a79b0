// The camera controller's motion modes over a bank of camera tracks (the
// camera at frame f stands at (f, 0, 10) looking along -Z): placement with
// the offset and the motion's field of view, cut frames, chaining by the
// overrun, the offset motion and its return, the extra offset motion, bad
// bank requests and motions whose bank is freed under them.
#include "CamCtrlFixture.h"

#include "PxMatrix.h"

using namespace camtest;

namespace {

class CamCtrlMotionTest : public CamCtrlFixture {
protected:
    // One update: the clocks advance (as the motion's owner does), then the frame.
    void Step(int n = 1)
    {
        for (int k = 0; k < n; ++k) {
            Frame();
            CamCtrlMgr_ExecCamMotionFrame();
        }
    }
};

}  // namespace

TEST_F(CamCtrlMotionTest, TheMotionPlacesTheCameraWithItsOffsetItsFieldOfViewAndTheSlotsAspect)
{
    const PxFloat32 aspect = Main()->GetQNAspect();
    PxVector offset = V(0, 5, 0);
    ASSERT_EQ(CamCtrlMgr_SetCamMotion(kBank, kTrack100, 0, 0.0f, &offset, 0), 1);
    EXPECT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_CAMMOT);
    PxSint32 bank = -1, no = -1;
    EXPECT_EQ(CamCtrlMgr_GetCamMotion(&bank, &no), 1);
    EXPECT_EQ(bank, kBank);
    EXPECT_EQ(no, kTrack100);
    EXPECT_EQ(CamCtrlMgr_GetMaxCamMotionFrame(), 100.0f);
    for (int f = 0; f < 4; ++f) {
        Frame();
        ExpectNear(Eye(), V(float(f), 5, 10), 1e-4f);
        ExpectNear(Target(), V(float(f), 5, 0), 1e-4f);
        EXPECT_EQ(Main()->GetQNFovy(), 0x2000);
        EXPECT_EQ(Main()->GetQNAspect(), aspect);
        CamCtrlMgr_ExecCamMotionFrame();
    }
    EXPECT_EQ(CamCtrlMgr_GetCamMotionFrame(), 4.0f);
    CamCtrlMgr_SetCamMotionSpeed(0.5f);
    Frame();
    CamCtrlMgr_ExecCamMotionFrame();
    EXPECT_EQ(CamCtrlMgr_GetCamMotionFrame(), 4.5f);
}

// A motion that overruns its end keeps the overrun; the next one set while
// the mode is still 9 starts there, from another mode at 0.
TEST_F(CamCtrlMotionTest, TheOverrunOfAMotionStartsTheNextOne)
{
    ASSERT_EQ(ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0), 1);
    ctrl_->SetCamMotionFrame(99.5f, 0, 0.0f);
    ctrl_->SetCamMotionSpeed(1.5f);
    Frame();
    ctrl_->ExecCamMotionFrame();
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 100.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_NextOffsetFrame, 1.0f);
    ASSERT_EQ(ctrl_->SetCamMotion(kBank, kTrack60, 0, 0.0f, nullptr, 0), 1);
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 1.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_NextOffsetFrame, 0.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_MotSpeed, 1.0f);

    ctrl_->SetCamMotionFrame(59.0f, 0, 0.0f);
    ctrl_->SetCamMotionSpeed(3.0f);
    Frame();
    ctrl_->ExecCamMotionFrame();
    EXPECT_EQ(ctrl_->GetMainWork().m_NextOffsetFrame, 2.0f);
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 0.0f);
}

// Cut frame 40: the clock between 39 and 40 shows frame 39.
TEST_F(CamCtrlMotionTest, ACutFrameHoldsTheFrameBeforeIt)
{
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    ASSERT_EQ(CamCtrlMgr_EntryCamChangeFrame(40.0f), 1);
    const std::pair<float, float> cases[] = {{39.25f, 39.0f}, {39.9f, 39.0f}, {39.0f, 39.0f}, {40.0f, 40.0f},
                                             {38.5f, 38.5f}};
    for (auto [clock, shown] : cases) {
        ctrl_->SetCamMotionFrame(clock, 0, 0.0f);
        Frame();
        EXPECT_NEAR(Eye().x, shown, 1e-4f) << clock;
        EXPECT_EQ(ctrl_->GetCamMotionFrame(), clock);
    }
}

TEST_F(CamCtrlMotionTest, ThirtyTwoCutFramesAreKeptAndANewMotionEmptiesThem)
{
    EXPECT_EQ(ctrl_->EntryCamChangeFrame(1.0f), 0);   // no motion
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    for (int k = 0; k < CAMCTRL_CHANGE_FRAME_MAX; ++k) EXPECT_EQ(ctrl_->EntryCamChangeFrame(float(k)), 1);
    EXPECT_EQ(ctrl_->EntryCamChangeFrame(99.0f), 0);
    EXPECT_EQ(ctrl_->GetMainWork().m_CamChangeFrameNum, CAMCTRL_CHANGE_FRAME_MAX);
    ctrl_->SetCamMotion(kBank, kTrack60, 0, 0.0f, nullptr, 0);
    EXPECT_EQ(ctrl_->GetMainWork().m_CamChangeFrameNum, 0);
}

TEST_F(CamCtrlMotionTest, LeavingTheMotionHoldsTheCameraWhereTheMotionLeftIt)
{
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    ctrl_->SetCamMotionFrame(20.0f, 0, 0.0f);
    Frame();
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    Reference(Main(), V(-9, -9, -9), V(0, 0, 0));
    Frame();
    ExpectNear(Eye(), V(20, 0, 10), 1e-4f);
    ExpectNear(Target(), V(20, 0, -40), 1e-3f);
}

// Leaving mode 9 or 10 stores where the motion left the camera: the lock
// mode that follows stands there. Mode 10 is entered from mode 9 at frame 20
// (stored then too) and the motion moved on to frame 40 before it is left.
TEST_F(CamCtrlMotionTest, TheLockModeAfterAMotionModeStandsWhereTheMotionLeftTheCamera)
{
    for (PxSint32 left : {CAMCTRL_CAMMOT, CAMCTRL_ENMCAMMOT}) {
        SCOPED_TRACE(left);
        ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
        ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
        ctrl_->SetCamMotionFrame(20.0f, 0, 0.0f);
        if (left == CAMCTRL_ENMCAMMOT) ctrl_->SetCamCtrlMode(CAMCTRL_ENMCAMMOT, 0, 0.0f);
        ctrl_->SetCamMotionFrame(40.0f, 0, 0.0f);
        ctrl_->SetCamCtrlMode(CAMCTRL_ENMLOCK, 0, 0.0f);
        Reference(Main(), V(-9, -9, -9), V(0, 0, 0));
        Frame();
        ExpectNear(Eye(), V(40, 0, 10), 1e-4f);
    }
}

TEST_F(CamCtrlMotionTest, AMotionStartedWithAnInterpolationLeavesTheCameraOnItsStart)
{
    Reference(Main(), V(50, 0, 10), V(50, 0, 0));
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    ASSERT_EQ(ctrl_->SetCamMotion(kBank, kTrack100, 1, 10.0f, nullptr, 0), 1);
    ExpectNear(Eye(), V(50, 0, 10), 1e-4f);
    ExpectNear(ctrl_->GetMainWork().m_InterpCamPosNew, V(0, 0, 10), 1e-4f);
    for (int k = 0; k < 10; ++k) Frame();
    EXPECT_EQ(ctrl_->GetInterpFlag(), 0);
    Frame();
    ExpectNear(Eye(), V(0, 0, 10), 1e-4f);
}

TEST_F(CamCtrlMotionTest, SettingTheMotionFramePlacesTheCameraAtOnceInAnyMode)
{
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    EXPECT_EQ(CamCtrlMgr_SetCamMotionFrame(33.0f, 0, 0.0f), 1);
    ExpectNear(Eye(), V(33, 0, 10), 1e-4f);
    EXPECT_EQ(CamCtrlMgr_SetCamMotionFrame(40.0f, 1, 5.0f), 1);
    EXPECT_EQ(ctrl_->GetInterpFlag(), 1);
}

// An offset motion plays over the pose of its start (view = motion view x
// base view) and, at its end, returns to the next mode over 20 frames.
TEST_F(CamCtrlMotionTest, AnOffsetMotionEndsAtItsLastFrameOrItsEndFrame)
{
    for (float end : {-1.0f, 30.0f}) {
        SCOPED_TRACE(end);
        ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
        Stage(V(1, 2, 3), V(1, 2, -7));
        Frame();
        ASSERT_EQ(CamCtrlMgr_SetCamOffsetMotion(kBank, kTrack60, end, CAMCTRL_FIX), 1);
        EXPECT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_CAMOSTMOT);
        const int last = end == -1.0f ? 59 : 30;
        for (int f = 0; f < last; ++f) {
            Step();
            ASSERT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_CAMOSTMOT) << f;
            PxVector pos;
            CamCtrlMgr_GetCamPosition(&pos);
            ExpectNear(pos, V(1.0f + float(f), 2, 13), 1e-3f);
            ExpectNear(ctrl_->GetMainWork().m_OstOldPos, pos, 1e-5f);
        }
        Step();
        EXPECT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_FIX);
        EXPECT_EQ(CamCtrlMgr_GetInterpFlag(), 1);
        EXPECT_EQ(ctrl_->GetMainWork().m_InterpFrameMax, 20.0f);
    }
    // An end frame past the motion's length: the clock holds at its last
    // frame, 59, and the camera on that frame's placement.
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(1, 2, 3), V(1, 2, -7));
    Frame();
    ASSERT_EQ(CamCtrlMgr_SetCamOffsetMotion(kBank, kTrack60, 1000.0f, CAMCTRL_FIX), 1);
    for (int f = 0; f < 80; ++f) Step();
    EXPECT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_CAMOSTMOT);
    EXPECT_EQ(ctrl_->GetMainWork().m_ostcmt->GetFrame(), 59.0f);
    PxVector pos;
    CamCtrlMgr_GetCamPosition(&pos);
    ExpectNear(pos, V(60, 2, 13), 1e-3f);
}

// Over an offset motion the recoil and a shake count their frames and end
// without moving the camera off the motion's placement.
TEST_F(CamCtrlMotionTest, RecoilAndShakeRunOutUnseenOverAnOffsetMotion)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(1, 2, 3), V(1, 2, -7));
    Frame();
    ASSERT_EQ(CamCtrlMgr_SetCamOffsetMotion(kBank, kTrack60, -1.0f, CAMCTRL_FIX), 1);
    PxVector amp = V(4, 4, 4);
    ASSERT_EQ(CamCtrlMgr_SetShake(&amp, 8.0f, 4096, CAMSHAKE_RANDOM, 0.0f), 1);
    ASSERT_EQ(CamCtrlMgr_SetRecoil(8.0f), 1);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(CamCtrlMgr_IsShake(), 1) << f;
        Step();
        ASSERT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_CAMOSTMOT) << f;
        PxVector pos, up;
        CamCtrlMgr_GetCamPosition(&pos);
        CamCtrlMgr_GetCamUpVector(&up);
        ExpectNear(pos, V(1.0f + float(f), 2, 13), 1e-3f);
        ExpectNear(up, V(0, 1, 0), 1e-4f);
        EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, f < 5 ? 1 : 0) << f;
    }
    EXPECT_EQ(CamCtrlMgr_IsShake(), 0);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 0);
}

TEST_F(CamCtrlMotionTest, AnOffsetMotionWithoutANextModeReturnsToTheRememberedOne)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    ctrl_->SetCamOffsetMotion(kBank, kTrack10, -1.0f, -1);
    EXPECT_EQ(ctrl_->GetMainWork().m_OstNextCamCtrlMode, CAMCTRL_SLEEP);
    Step(10);
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_SLEEP);
    EXPECT_EQ(ctrl_->GetInterpFlag(), 1);
}

TEST_F(CamCtrlMotionTest, DuringAnOffsetMotionRecoilAndShakeRunWithoutMovingTheCamera)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(0, 0, 0), V(0, 0, -10));
    Frame();
    ctrl_->SetCamOffsetMotion(kBank, kTrack100, -1.0f, CAMCTRL_SLEEP);
    ctrl_->SetRecoil(1.0f);
    PxVector amp = V(3, 3, 3);
    ctrl_->SetShake(&amp, 4.0f, 100, CAMSHAKE_RANDOM, 0.0f);
    for (int f = 0; f < 4; ++f) {
        Step();
        PxVector pos, up;
        ctrl_->GetCamPosition(&pos);
        ctrl_->GetCamUpVector(&up);
        ExpectNear(pos, V(float(f), 0, 10), 1e-3f);
        ExpectNear(up, V(0, 1, 0), 1e-5f);
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.counter, 4.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 0);   // ran out unseen
}

// While an interpolation runs the motion's clock waits; the extra offset
// motion's runs on.
TEST_F(CamCtrlMotionTest, TheMotionClockWaitsForAnInterpolationButTheExtraOffsetMotionRunsOn)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    ASSERT_EQ(ctrl_->SetCamMotion(kBank, kTrack100, 1, 5.0f, nullptr, 0), 1);
    ASSERT_EQ(ctrl_->SetExtraOffsetMotion(kBank, kTrack10, 1.0f), 1);
    Step(3);
    EXPECT_EQ(ctrl_->GetInterpFlag(), 1);
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 0.0f);
    ASSERT_NE(ctrl_->GetMainWork().m_ExOstMot.ostcmt, nullptr);
    EXPECT_EQ(ctrl_->GetMainWork().m_ExOstMot.ostcmt->GetFrame(), 3.0f);
    Step(2);   // the fifth frame ends the interpolation; its clock step already counts
    EXPECT_EQ(ctrl_->GetInterpFlag(), 0);
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 1.0f);
}

// The extra offset motion goes on top in every mode and ends at its last
// frame, on a reset or when mode 0 is entered.
TEST_F(CamCtrlMotionTest, TheExtraOffsetMotionGoesOnTopUntilItEnds)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(0, 0, 0), V(0, 0, -10));
    ASSERT_EQ(CamCtrlMgr_SetExtraOffsetMotion(kBank, kTrack10, 1.0f), 1);
    for (int f = 0; f < 9; ++f) {
        Step();
        PxVector pos;
        ctrl_->GetCamPosition(&pos);
        ExpectNear(pos, V(0, 0, 0), 0.0f);   // the stored placement stays the stage's
        PxMatrix view, inv;
        ctrl_->GetCamMatrix(&view);
        PxMatrixInvert(inv, view);
        EXPECT_NEAR(inv.m[12], float(f), 1e-3f) << f;
        EXPECT_NEAR(inv.m[14], 10.0f, 1e-3f) << f;
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_ExOstMot.ostcmt, nullptr);   // frame 9 of 10 reached
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    ctrl_->SetExtraOffsetMotion(kBank, kTrack10, 1.0f);
    Step();
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_ExOstMot.ostcmt, nullptr);
    ctrl_->SetExtraOffsetMotion(kBank, kTrack10, 1.0f);
    EXPECT_EQ(CamCtrlMgr_ResetExtraOffsetMotion(), 1);
    EXPECT_EQ(ctrl_->GetMainWork().m_ExOstMot.ostcmt, nullptr);
}

TEST_F(CamCtrlMotionTest, TheEnemyTargetRequestIsTakenOnceAndOnlyDuringAMotion)
{
    ctrl_->ReqCamMotEnmTgt(1);
    EXPECT_EQ(ctrl_->GetMainWork().m_CamMotEnmTgtFlag, 0);
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 1);
    EXPECT_EQ(ctrl_->GetMainWork().m_CamMotEnmTgtFlag, 1);
    EXPECT_EQ(ctrl_->GetMainWork().m_ReqCamMotEnmTgtFlag, 1);
    EXPECT_EQ(ctrl_->GetMainWork().m_EnmLockCamSpeedMax, 0.01f);
    CamCtrlMgr_SetEnmLockNowCamSpeed(5.0f);
    CamCtrlMgr_ReqCamMotEnmTgt(1);
    EXPECT_EQ(ctrl_->GetMainWork().m_EnmLockCamSpeed, 5.0f);
    CamCtrlMgr_ReqCamMotEnmTgt(0);
    EXPECT_EQ(ctrl_->GetMainWork().m_ReqCamMotEnmTgtFlag, 0);
    EXPECT_EQ(ctrl_->GetMainWork().m_CamMotEnmTgtFlag, 1);
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_CamMotEnmTgtFlag, 0);
}

// An unloaded bank changes nothing; a loaded bank without such a camera
// motion loses the previous motion.
TEST_F(CamCtrlMotionTest, BadMotionRequestsAnswerZero)
{
    ASSERT_EQ(ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0), 1);
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    EXPECT_EQ(ctrl_->SetCamMotion(kBank + 1, 0, 0, 0.0f, nullptr, 0), 0);
    EXPECT_EQ(ctrl_->SetCamOffsetMotion(kBank + 1, 0, -1.0f, 0), 0);
    EXPECT_EQ(ctrl_->SetExtraOffsetMotion(-1, 0, 1.0f), 0);
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_SLEEP);
    EXPECT_NE(ctrl_->GetMainWork().m_cmt, nullptr);
    for (PxSint32 no : {kNotACamera, 99, -1}) {
        SCOPED_TRACE(no);
        EXPECT_EQ(ctrl_->SetCamMotion(kBank, no, 0, 0.0f, nullptr, 0), 0);
        EXPECT_EQ(ctrl_->GetMainWork().m_cmt, nullptr);
        EXPECT_EQ(ctrl_->SetCamOffsetMotion(kBank, no, -1.0f, 0), 0);
        EXPECT_EQ(ctrl_->SetExtraOffsetMotion(kBank, no, 1.0f), 0);
        EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_SLEEP);
    }
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 0.0f);
    EXPECT_EQ(ctrl_->SetCamMotionFrame(3.0f, 0, 0.0f), 0);
}

// Freeing the bank takes the motions with it: nothing is read from them
// afterwards, in any of the three uses.
TEST_F(CamCtrlMotionTest, AMotionWhoseBankIsFreedIsDropped)
{
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    ctrl_->SetExtraOffsetMotion(kBank, kTrack60, 1.0f);
    ctrl_->StartCrossFade();
    ctrl_->SetCamOffsetMotion(kBank, kTrack60, -1.0f, CAMCTRL_SLEEP);
    Step(3);
    FreeBank();
    Reference(Main(), V(7, 7, 7), V(0, 0, 0));
    Reference(Sub(), V(8, 8, 8), V(0, 0, 0));
    Step(2);
    EXPECT_EQ(ctrl_->GetCamMotionFrame(), 0.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_ostcmt, nullptr);
    EXPECT_EQ(ctrl_->GetMainWork().m_ExOstMot.ostcmt, nullptr);
    EXPECT_EQ(ctrl_->GetSubWork().m_cmt, nullptr);
    EXPECT_EQ(ctrl_->GetSubWork().m_ExOstMot.ostcmt, nullptr);
    ExpectNear(Eye(Sub()), V(8, 8, 8), 0.0f);   // mode 9 without its motion places nothing
    LoadBank();
    EXPECT_EQ(ctrl_->GetMainWork().m_cmt, nullptr);   // a new load is not the old motion
    EXPECT_EQ(ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0), 1);
}
