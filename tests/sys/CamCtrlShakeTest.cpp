// The camera controller's recoil and shakes over a stage camera that is
// written anew every frame: the recoil's fall-off at full and half rate, the
// five shake patterns against their tables, delays, endless shakes and how
// each one ends.
#include "CamCtrlFixture.h"
#include "PxNumber.h"

#include "zt_harw/ZtScalar.h"

#include <cmath>
#include <limits>

using namespace camtest;

namespace {

const PxVector kEye = V(0, 5, 20), kTarget = V(0, 5, 0);

class CamCtrlShakeTest : public CamCtrlFixture {
protected:
    void SetUp() override
    {
        CamCtrlFixture::SetUp();
        ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
        Stage(kEye, kTarget);
        Frame();
    }
    // The stage camera moved along its own axes and rolled, as a shake frame does.
    static void ExpectDisplaced(const PxVector& move, PxAngle roll)
    {
        DvCamera ref;
        Reference(&ref, kEye, kTarget);
        ref.TranslateLocal(move.x, move.y, move.z);
        ref.AddRoll(roll);
        ExpectNear(Eye(), *ref.GetPosition(), 1e-4f, "eye");
        ExpectNear(Target(), *ref.GetTarget(), 1e-4f, "target");
        ExpectNear(Up(), *ref.GetUpVector(), 1e-4f, "up");
    }
    static bool AtStage() { return (Eye() - kEye).Length() < 1e-6f && (Up() - V(0, 1, 0)).Length() < 1e-6f; }
    void Shake(const PxVector& amp, PxFloat32 frames, PxAngle rot, PxSint32 type, PxFloat32 late = 0.0f)
    {
        PxVector v = amp;
        ASSERT_EQ(CamCtrlMgr_SetShake(&v, frames, rot, type, late), 1);
    }
};

}  // namespace

TEST_F(CamCtrlShakeTest, AtHalfRateTheRecoilActsInThreeFrames)
{
    FrameRateMgr_SetMaxSkipFrames(1);   // four video frames: two updates of two frames each
    ctrl_->SetRecoil(1.0f);
    const PxAngle yaw = ctrl_->GetMainWork().m_Recoil.roty;
    const PxAngle pitches[3] = {-128, -85, -42};
    const float shares[3] = {1.0f, 4.0f / 6.0f, 2.0f / 6.0f};
    DvCamera ref;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Frame(4);
        ASSERT_EQ(FrameRateMgr_GetDiffByVcntPerSkips(), 2.0f);
        Reference(&ref, kEye, kTarget);
        ref.RotateX(pitches[k]);
        ref.RotateY(PxAngle(PxFloat32(yaw) * shares[k]));
        ExpectNear(Target(), *ref.GetTarget(), 1e-3f);
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, 0);
}

TEST_F(CamCtrlShakeTest, ARecoilOfRateZeroRunsWithoutKicksAndANegativeRateKicksTheOtherWay)
{
    ctrl_->SetRecoil(0.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.rotx, 0);
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.roty, 0);
    for (int k = 0; k < 5; ++k) {
        Frame();
        EXPECT_TRUE(AtStage());
        EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, 1) << k;
    }
    Frame();
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, 0);

    ctrl_->SetRecoil(1.0f);
    Frame();
    const float down = Target().y - kTarget.y;
    ctrl_->SetRecoil(-1.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.rotx, 128);
    Frame();
    EXPECT_LT(down * (Target().y - kTarget.y), 0.0f);
}

// A Swing of 10 frames: t runs 1.0, 0.9 ... 0.1; at t = 1 the sines of 3 and
// 12 whole turns leave the camera where the stage put it.
TEST_F(CamCtrlShakeTest, ASwingFollowsItsFadingSinesAndEnds)
{
    const PxVector amp = V(0.5f, 2.0f, 0.0f);
    Shake(amp, 10.0f, 256, CAMSHAKE_SWING);
    EXPECT_EQ(CamCtrlMgr_IsShake(), 1);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        Frame();
        const float t = (10.0f - float(k)) / 10.0f;
        const float s = ZtSin(PxAngle(t * 196608.0f));
        ExpectDisplaced(V(amp.x * t * s, amp.y * t * s, 0.0f), PxAngle(ZtSin(PxAngle(t * 786432.0f)) * (256.0f * t)));
        if (k == 0) {
            EXPECT_TRUE(AtStage());
        }
    }
    EXPECT_EQ(CamCtrlMgr_IsShake(), 0);
    Frame();
    EXPECT_TRUE(AtStage());
}

// A Wave of 8 frames runs through one sine period of its full amplitude over
// its length and never rolls, whatever its roll amplitude.
TEST_F(CamCtrlShakeTest, AWaveTranslatesThroughOneSinePeriodAndNeverRolls)
{
    const PxVector amp = V(1.0f, 2.0f, 0.5f);
    Shake(amp, 8.0f, 4096, CAMSHAKE_WAVE);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        Frame();
        const float s = ZtSin(PxAngle((8.0f - float(k)) / 8.0f * 65536.0f));
        ExpectDisplaced(V(amp.x * s, amp.y * s, amp.z * s), 0);
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 0);
    Frame();
    EXPECT_TRUE(AtStage());
}

TEST_F(CamCtrlShakeTest, EndlessSwingsAndWavesShowNothingWhileAnEndlessRandomShakesAtFullStrength)
{
    for (PxSint32 type : {CAMSHAKE_SWING, CAMSHAKE_WAVE}) {
        Shake(V(0, 3, 1), -1.0f, 512, type);
        for (int k = 0; k < 20; ++k) {
            Frame();
            EXPECT_TRUE(AtStage()) << type << " " << k;
        }
        EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 1);
    }
    Shake(V(1, 2, 3), -1.0f, 300, CAMSHAKE_RANDOM);
    for (int k = 0; k < 3; ++k) {
        ZtRandomSeed(77 + k);
        Frame();
        ZtRandomSeed(77 + k);
        const float f1 = ZtRandom(2.0f) - 1.0f, f2 = ZtRandom(2.0f) - 1.0f, f3 = ZtRandom(2.0f) - 1.0f;
        const float f4 = ZtRandom(2.0f) - 1.0f;
        ExpectDisplaced(V(1.0f * f1, 2.0f * f2, 3.0f * f3), PxAngle(f4 * 300.0f));
    }
    EXPECT_EQ(CamCtrlMgr_SetShake(nullptr, 0.0f, 0, 0, 0.0f), 1);   // stops; nothing else read
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.type, CAMSHAKE_RANDOM);
    Frame();
    EXPECT_TRUE(AtStage());
}

TEST_F(CamCtrlShakeTest, AnEndlessShakeIsNotReportedAsAShakeButItsParametersAre)
{
    Shake(V(0, 1, 0), -1.0f, 16, CAMSHAKE_WAVE);
    EXPECT_EQ(CamCtrlMgr_IsShake(), 0);
    PxVector v = V(9, 9, 9);
    PxFloat32 f = 0.0f;
    PxAngle rot = 0;
    PxSint32 type = -5;
    EXPECT_EQ(CamCtrlMgr_GetShakeParam(&v, &f, &rot, &type), 1);
    ExpectNear(v, V(0, 1, 0), 0.0f);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(rot, 16);
    EXPECT_EQ(type, CAMSHAKE_WAVE);
    EXPECT_EQ(CamCtrlMgr_GetShakeParam(nullptr, nullptr, nullptr, nullptr), 1);
}

// late_frame 5: the first five frames wait; the length counts from the sixth.
TEST_F(CamCtrlShakeTest, ADelayedShakeWaitsItsFramesAndThenRunsItsLength)
{
    Shake(V(2, 2, 2), 10.0f, 0, CAMSHAKE_RANDOM, 5.0f);
    for (int k = 0; k < 5; ++k) {
        Frame();
        EXPECT_TRUE(AtStage()) << k;
        EXPECT_EQ(ctrl_->GetMainWork().m_Shake.counter, 0.0f);
    }
    Frame();
    EXPECT_FALSE(AtStage());
    for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 1) << k;
        Frame();
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 0);
}

// A ToRandom grows from nothing over its length and then shakes on as an
// endless Random until it is stopped.
TEST_F(CamCtrlShakeTest, AToRandomRampsUpAndTurnsIntoAnEndlessRandom)
{
    Shake(V(0, 4, 0), 30.0f, 0, CAMSHAKE_TORANDOM);
    Frame();
    EXPECT_TRUE(AtStage());   // 1 - t = 0
    for (int k = 1; k < 30; ++k) {
        ZtRandomSeed(5 + k);
        Frame();
        ZtRandomSeed(5 + k);
        ZtRandom(2.0f);
        const float f2 = ZtRandom(2.0f) - 1.0f;
        const float u = 1.0f - (30.0f - float(k)) / 30.0f;
        EXPECT_NEAR(Eye().y - kEye.y, 4.0f * u * f2, 1e-4f) << k;
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.type, CAMSHAKE_RANDOM);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.max_counter, -1.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 1);
    EXPECT_EQ(CamCtrlMgr_IsShake(), 0);
    ZtRandomSeed(3);
    Frame();
    ZtRandomSeed(3);
    ZtRandom(2.0f);
    EXPECT_NEAR(Eye().y - kEye.y, 4.0f * (ZtRandom(2.0f) - 1.0f), 1e-4f);   // full strength
}

// A Train is quiet until its counter reaches 60, bumps twice over 12 frames
// each and starts over at 84.
TEST_F(CamCtrlShakeTest, AnEndlessTrainRepeatsItsEightyFourFrameCycle)
{
    Shake(V(0, 1, 0), -1.0f, 128, CAMSHAKE_TRAIN);
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int c = 1; c <= 84; ++c) {
            SCOPED_TRACE(c);
            Frame();
            float d = 0.0f;
            if (c >= 72 && c < 84) d = (84.0f - float(c)) / 12.0f;
            else if (c >= 60 && c < 72) d = (72.0f - float(c)) / 12.0f;
            const float s = ZtSin(PxAngle(d * 131072.0f));
            ExpectDisplaced(V(0, d * s, 0), PxAngle(ZtSin(PxAngle(d * 786432.0f)) * (128.0f * d)));
            if (c < 61 || c == 72 || c == 84) {
                EXPECT_TRUE(AtStage());
            }
        }
        EXPECT_EQ(ctrl_->GetMainWork().m_Shake.counter, 0.0f);
    }
}

// With a length its counter advances twice a frame and restarts at 84, so a
// length above 84 is never reached.
TEST_F(CamCtrlShakeTest, ATrainLongerThanItsCycleRunsUntilStopped)
{
    Shake(V(0, 1, 0), 100.0f, 0, CAMSHAKE_TRAIN);
    for (int k = 0; k < 300; ++k) Frame();
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 1);
    EXPECT_LT(ctrl_->GetMainWork().m_Shake.counter, 84.0f);
    Shake(V(0, 1, 0), 40.0f, 0, CAMSHAKE_TRAIN);
    for (int k = 0; k < 20; ++k) Frame();
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 0);   // 20 frames at double speed
}

TEST_F(CamCtrlShakeTest, AShakeOfAnotherTypeRunsItsLengthWithoutMoving)
{
    Shake(V(5, 5, 5), 3.0f, 999, 7);
    for (int k = 0; k < 3; ++k) {
        Frame();
        EXPECT_TRUE(AtStage());
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.flag, 0);
}

TEST_F(CamCtrlShakeTest, ANewShakeOrRecoilReplacesTheRunningOne)
{
    Shake(V(0, 1, 0), 50.0f, 0, CAMSHAKE_SWING);
    for (int k = 0; k < 5; ++k) Frame();
    Shake(V(0, 0, 2), 8.0f, 4, CAMSHAKE_WAVE, 1.0f);
    const CCamCtrlMgr::SShake& s = ctrl_->GetMainWork().m_Shake;
    EXPECT_EQ(s.counter, 0.0f);
    EXPECT_EQ(s.max_counter, 8.0f);
    EXPECT_EQ(s.late_counter, 1.0f);
    EXPECT_EQ(s.type, CAMSHAKE_WAVE);
    ctrl_->SetRecoil(1.0f);
    Frame();
    Frame();
    ctrl_->SetRecoil(1.0f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.counter, 0.0f);
}

// Lengths that are no number, infinite or past the int range, and rotations
// at the ends of the angle range, as parameter files and callers may hand
// them in: every angle stays defined and the camera stays finite, within the
// amplitude of the stage's placement. A length that is no finite number
// shakes as one without end.
TEST_F(CamCtrlShakeTest, LengthsAndRotationsPastTheirRangesKeepTheCameraFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float lengths[] = {std::nanf(""), inf, -inf, 3e38f, -3e38f, 1e10f};
    const PxAngle rots[] = {std::numeric_limits<PxAngle>::min(), std::numeric_limits<PxAngle>::max()};
    for (PxSint32 type : {CAMSHAKE_RANDOM, CAMSHAKE_TORANDOM, CAMSHAKE_SWING, CAMSHAKE_WAVE, CAMSHAKE_TRAIN}) {
        for (float length : lengths) {
            for (PxAngle rot : rots) {
                SCOPED_TRACE(testing::Message() << "type " << type << " length " << length << " rot " << rot);
                Shake(V(0, 1, 0), length, rot, type);
                for (int k = 0; k < 90; ++k) {   // past a Train's cycle
                    Frame();
                    const PxVector eye = Eye(), target = Target(), up = Up();
                    ASSERT_TRUE(PxAllFinite(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z))
                        << k;
                    ASSERT_LE((eye - kEye).Length(), 1.0001f) << k;
                }
            }
        }
    }
    ASSERT_EQ(CamCtrlMgr_SetShake(nullptr, 0.0f, 0, 0, 0.0f), 1);
    Frame();
    EXPECT_TRUE(AtStage());
}

// Recoil rates past the angle range kick by the nearest end; no number kicks
// by nothing.
TEST_F(CamCtrlShakeTest, RecoilRatesPastTheAngleRangeKickByTheNearestEnd)
{
    const float inf = std::numeric_limits<float>::infinity();
    const PxAngle lo = std::numeric_limits<PxAngle>::min(), hi = std::numeric_limits<PxAngle>::max();
    const struct {
        float   rate;
        PxAngle pitch;
    } cases[] = {{std::nanf(""), 0}, {inf, lo}, {-inf, hi}, {3e38f, lo}, {-3e38f, hi}, {1e10f, lo}, {-1e10f, hi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ctrl_->SetRecoil(c.rate);
        EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.rotx, c.pitch);
        if (c.pitch == 0) {
            EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.roty, 0);
        }
        for (int k = 0; k < 6; ++k) {
            Frame();
            const PxVector eye = Eye(), target = Target();
            ASSERT_TRUE(PxAllFinite(eye.x, eye.y, eye.z, target.x, target.y, target.z)) << k;
        }
        EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, 0);
    }
}

// Reading the pose turns the camera back by the recoil's present amount; a
// kick at the end of the angle range turns back by the other end's nearest
// value instead of leaving the range.
TEST_F(CamCtrlShakeTest, ReadingThePoseDuringAnExtremeRecoilTurnsBackWithinTheAngleRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float rate : {inf, -inf, 3e38f}) {
        SCOPED_TRACE(rate);
        ctrl_->SetRecoil(rate);
        PxVector pos;
        PxQuaternion quat;
        ASSERT_EQ(ctrl_->GetCamPosAndQuaternion(&pos, &quat), 1);
        EXPECT_TRUE(PxAllFinite(pos.x, pos.y, pos.z, quat.x, quat.y, quat.z, quat.w));
        for (int k = 0; k < 6; ++k) Frame();
        EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.flag, 0);
    }
}
