// The translate family driven through a trunk: each member's offset at chosen
// frames against its formula, goal legs across set boundaries, the random
// draws' seeds, the spline's keys, and records too short for their layout.
#include "FnmParamTestSupport.h"
#include "FnmTranslate.h"

using namespace fnktest;

namespace {

class FnmTranslateTest : public ParamEngine {};

// One goal set of the translate layout.
std::string GoalSet(float x, float time, int endKind, int cont, int next = 0, int interp = 0)
{
    return "[" + Fl(x) + ",0.0,0.0," + std::to_string(interp) + "," + Fl(time) + ",1.0,0," + std::to_string(endKind) +
           ",0," + std::to_string(cont) + "," + std::to_string(next) + "]";
}

}  // namespace

TEST_F(FnmTranslateTest, NormalTranslatesByItsVectorTimesTheRate)
{
    struct Case {
        float rate;
        int kind;
        float x;
    } cases[] = {{1.0f, 0, 2.0f}, {0.5f, 0, 1.0f}, {0.0f, 0, 0.0f}, {1.0f, 2, 2.0f}, {1.0f, 5, 0.0f}, {1.0f, 6, 0.0f}};
    for (const Case& c : cases) {
        Play("mom id=0 params=2.0,4.0,-6.0," + std::to_string(c.kind) + ",0\n", 1, c.rate);
        Frame(c.rate);
        EXPECT_FLOAT_EQ(Pos().x, c.x) << c.rate << " kind " << c.kind;
        EXPECT_FLOAT_EQ(Pos().y, c.x * 2.0f) << c.rate << " kind " << c.kind;
    }
}

TEST_F(FnmTranslateTest, AddAndAccelFollowTheModuleClock)
{
    // Add: v x t; Accel: a x t x t / 2; t is 0 at the first frame.
    Play("mom id=1 params=1.5,0.0,0.0,0,0,0\nmom id=2 params=0.0,1.0,0.0,0,0,0\n");
    for (int f = 0; f <= 10; ++f) {
        Frame();
        EXPECT_FLOAT_EQ(Pos().x, 1.5f * f) << f;
        EXPECT_FLOAT_EQ(Pos().y, 0.5f * f * f) << f;
    }
    EXPECT_FLOAT_EQ(Pos().y, 50.0f);
}

TEST_F(FnmTranslateTest, SinSwingsBetweenItsBoundsWhateverTheirOrder)
{
    // Cycle 40: a quarter period is 10 frames. x bounds 2 and 6, y bounds 6 and 2.
    Play("mom id=6 params=40.0,2.0,6.0,6.0,2.0,0.0,0.0,0.0,0,0,0\n");
    const float expect[] = {4.0f, 6.0f, 4.0f, 2.0f};
    for (int f = 0; f <= 30; ++f) {
        Frame();
        if (f % 10) continue;
        EXPECT_NEAR(Pos().x, expect[f / 10], 1e-4f) << f;
        EXPECT_NEAR(Pos().y, expect[f / 10], 1e-4f) << f;
    }
}

TEST_F(FnmTranslateTest, GoalReachesItsGoalAfterTheLegAndHolds)
{
    Play("mom id=8 params=[" + GoalSet(10.0f, 10.0f, 0, 0) + "],0\n");
    for (int f = 1; f <= 14; ++f) {
        Frame();
        EXPECT_NEAR(Pos().x, f <= 10 ? float(f - 1) : 10.0f, 1e-5f) << f;
    }
}

TEST_F(FnmTranslateTest, GoalWithContinuingSetsWrapsToSetZeroFromTheLastGoal)
{
    // Set 0: to 10 in 10 frames; set 1: to 20 in 5; then set 0 again from 20.
    Play("mom id=8 params=[" + GoalSet(10.0f, 10.0f, 0, 1) + "," + GoalSet(20.0f, 5.0f, 0, 1) + "],0\n");
    const std::pair<int, float> at[] = {{1, 0.0f}, {11, 10.0f}, {13, 14.0f}, {16, 20.0f}, {17, 19.0f}, {26, 10.0f}};
    int f = 0;
    for (const auto& [frame, x] : at) {
        while (f < frame) {
            Frame();
            ++f;
        }
        EXPECT_NEAR(Pos().x, x, 1e-4f) << frame;
    }
}

TEST_F(FnmTranslateTest, GoalWhoseSetsAllHaveNoTimeStopsInErrorAndMovesNothing)
{
    Play("mom id=8 params=[" + GoalSet(10.0f, 0.0f, 0, 1) + "," + GoalSet(5.0f, 0.0f, 0, 1) + "],0\n");
    Frame();
    ASSERT_NE(Mom<_fnmTranslateGoal>(), nullptr);
    EXPECT_TRUE(Mom<_fnmTranslateGoal>()->CheckError());
    EXPECT_FLOAT_EQ(Pos().x, 0.0f);
}

TEST_F(FnmTranslateTest, GoalEndKindsAreLocalAbsoluteAndRelativeToTheLeaf)
{
    QmMatrix master;
    QmkMatrixUnit(&master);
    QmkMatrixTranslateXYZ(&master, 100.0f, 0.0f, 0.0f, &master);
    struct Case {
        int kind;
        float x;  // after the leg, world
    } cases[] = {{0, 110.0f}, {1, 10.0f}, {2, 110.0f}};
    for (const Case& c : cases) {
        Play("mom id=8 params=[" + GoalSet(10.0f, 2.0f, c.kind, 0) + "],0\n");
        trunk->SetMasterMatrix(&master);
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_NEAR(Pos().x, c.x, 1e-4f) << c.kind;
    }
}

// A local leg followed by an absolute one: the second starts at the first's
// goal carried into world space, so the leaf does not jump between them.
TEST_F(FnmTranslateTest, ALegThatTurnsAbsoluteStartsFromThePreviousGoalInTheWorld)
{
    QmMatrix master;
    QmkMatrixUnit(&master);
    QmkMatrixTranslateXYZ(&master, 100.0f, 0.0f, 0.0f, &master);
    Play("mom id=8 params=[" + GoalSet(10.0f, 2.0f, 0, 1) + "," + GoalSet(50.0f, 4.0f, 1, 0) + "],0\n");
    trunk->SetMasterMatrix(&master);
    const float world[] = {100.0f, 105.0f, 110.0f, 95.0f, 80.0f, 65.0f, 50.0f, 50.0f};
    for (float x : world) {
        Frame();
        EXPECT_NEAR(Pos().x, x, 1e-4f) << x;
    }
}

TEST_F(FnmTranslateTest, ControlCallbackJumpsOnlyToSetsThatExist)
{
    const std::string sets = "[" + GoalSet(10.0f, 10.0f, 0, 0, 2) + "," + GoalSet(20.0f, 10.0f, 0, 0) + "," +
                             GoalSet(-10.0f, 4.0f, 0, 0) + "]";
    Play("mom id=8 switch=7 params=" + sets + ",0\n");
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_NEAR(Pos().x, 4.0f, 1e-4f);
    trunk->SetMomentumControlId(0, 7, 1, 5);  // no set 5
    trunk->SetMomentumControlId(0, 7, 7, 0);  // no such command
    Frame();
    EXPECT_NEAR(Pos().x, 5.0f, 1e-4f);
    trunk->SetMomentumControlId(0, 7, 0, 0);  // set 0's next: set 2, from the current 5
    for (int f = 0; f < 3; ++f) Frame();
    // The jump consumed one frame of the old leg's step; 5 -> -10 over 4 frames.
    EXPECT_NEAR(Pos().x, 5.0f + (-15.0f) * 3.0f / 4.0f, 1e-3f);
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_NEAR(Pos().x, -10.0f, 1e-4f);
}

TEST_F(FnmTranslateTest, AddGoalIntegratesTheVelocityAndStopsInErrorOnALoneContinuingSet)
{
    const std::string set = "[1.0,0.0,0.0,0,4.0,1.0,0,%d,0]";
    // Flag clear: the velocity reaches 1 and holds; the offset keeps growing.
    Play("mom id=10 params=[[1.0,0.0,0.0,0,4.0,1.0,0,0,0]],0\n");
    float total = 0.0f;
    for (int f = 0; f < 8; ++f) {
        Frame();
        total += f < 4 ? f / 4.0f : 1.0f;
        EXPECT_NEAR(Pos().x, total, 1e-4f) << f;
    }
    // Flag set: error at the end of the first leg; nothing applied after.
    Play("mom id=10 params=[[1.0,0.0,0.0,0,4.0,1.0,0,1,0]],0\n");
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_FALSE(Mom<_fnmTranslateAddGoal>()->CheckError());
    Frame();
    EXPECT_TRUE(Mom<_fnmTranslateAddGoal>()->CheckError());
    EXPECT_FLOAT_EQ(Pos().x, 0.0f);
    (void)set;
}

TEST_F(FnmTranslateTest, AddGoalAtRateTwoStepsItsLegsByOneButIntegratesTwice)
{
    Play("mom id=10 params=[[2.0,0.0,0.0,0,2.0,1.0,0,0,0]],0\n", 1, 2.0f);
    Frame(2.0f);  // velocity 0
    Frame(2.0f);  // velocity 1, leg advanced by 1
    EXPECT_NEAR(Pos().x, 2.0f, 1e-5f);
    Frame(2.0f);  // velocity 2
    EXPECT_NEAR(Pos().x, 6.0f, 1e-5f);
}

TEST_F(FnmTranslateTest, RandomModeZeroSeedsByBirthIndexAndRepeats)
{
    // Range 0..256 on x: the drawn value is the table entry itself.
    const std::string mom = "mom id=3 params=0.0,0.0,0.0,256.0,0.0,0.0,0,0,0\n";
    Play(mom, 2);
    Frame();
    ASSERT_NE(Leaf(1), nullptr);
    const float a = Pos(0).x, b = Pos(1).x;
    const float e0 = float(_fnkGetEasyRndInteger(Leaf(0)->_getStatus()->BirthId));
    const float e1 = float(_fnkGetEasyRndInteger(Leaf(1)->_getStatus()->BirthId));
    EXPECT_FLOAT_EQ(a, e0);
    EXPECT_FLOAT_EQ(b, e1);
    Play(mom, 2);
    Frame();
    EXPECT_FLOAT_EQ(Pos(0).x, a);
    EXPECT_FLOAT_EQ(Pos(1).x, b);
}

TEST_F(FnmTranslateTest, RandomModeThreeAtRateZeroDrawsNothingNew)
{
    Play("mom id=3 params=1.0,1.0,1.0,2.0,2.0,2.0,3,0,0\n");
    Frame();
    const QmVector first = Mom<_fnmTranslateRandomNormal>()->m_Rnd;
    for (int f = 0; f < 5; ++f) Frame(0.0f);
    EXPECT_FLOAT_EQ(Mom<_fnmTranslateRandomNormal>()->m_Rnd.x, first.x);
    EXPECT_FLOAT_EQ(Pos().x, 0.0f);  // scaled by the paused rate
}

TEST_F(FnmTranslateTest, RandomAddAndAccelIntegrateFromTheClosedForm)
{
    // Ranges of width 0 draw their minimum.
    Play("mom id=4 params=2.0,0.0,0.0,2.0,0.0,0.0,0,0,0,0\nmom id=5 params=0.0,4.0,0.0,0.0,4.0,0.0,0,0,0,0\n");
    for (int f = 0; f <= 6; ++f) {
        Frame();
        EXPECT_NEAR(Pos().x, 2.0f * f, 1e-4f) << f;
        EXPECT_NEAR(Pos().y, 2.0f * f * f, 1e-3f) << f;
    }
}

TEST_F(FnmTranslateTest, RandomSinWithFixedRangesMatchesSin)
{
    Play("mom id=7 params=40.0,40.0,2.0,2.0,6.0,6.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,90.0,90.0,0,0,0,0\n");
    const float expect[] = {6.0f, 4.0f, 2.0f, 4.0f};
    for (int f = 0; f <= 30; ++f) {
        Frame();
        if (f % 10 == 0) {
            EXPECT_NEAR(Pos().x, expect[f / 10], 1e-4f) << f;
        }
    }
}

TEST_F(FnmTranslateTest, RandomGoalWithFixedRangesRunsItsLegs)
{
    Play("mom id=11 params=[[8.0,8.0,0.0,0.0,0.0,0.0,0,4.0,4.0,1.0,1.0,0,0,0,0,0]],0,0\n");
    for (int f = 1; f <= 6; ++f) {
        Frame();
        EXPECT_NEAR(Pos().x, f <= 4 ? 2.0f * (f - 1) : 8.0f, 1e-4f) << f;
    }
}

TEST_F(FnmTranslateTest, SplinePassesItsKeysAtTheSummedFrames)
{
    const std::string key = ",0.0,0.0,0.0,0.0,0.0,0.0,0.0]";  // y, z, tension .. ease-from
    Play("mom id=9 params=[[0.0,0.0" + key + ",[10.0,5.0" + key + ",[10.0,-5.0" + key + "],0,-1,0\n");
    const std::pair<int, float> at[] = {{0, 0.0f}, {10, 5.0f}, {20, -5.0f}, {25, -5.0f}};
    int f = 0;
    for (const auto& [frame, x] : at) {
        while (f <= frame) {
            Frame();
            ++f;
        }
        EXPECT_NEAR(Pos().x, x, 1e-3f) << frame;
    }
    Play("mom id=9 params=[[0.0,1.0" + key + "],0,-1,0\n");
    Frame();
    EXPECT_TRUE(Mom<_fnmTranslateSpline>()->CheckError());
}

TEST_F(FnmTranslateTest, RecordsShorterThanTheirLayoutAreRefused)
{
    const char* moms[] = {"mom id=0 params=1.0,1.0,1.0,0\n", "mom id=6 params=40.0,1.0\n", "mom id=8 params=[[1.0,0.0]],0\n",
                          "mom id=8 params=1.0,0\n", "mom id=7 params=1.0\n", "mom id=11 params=[[1.0]],0,0\n"};
    for (const char* m : moms) {
        Play(m);
        Frame();
        _fnkMomBase* mom = Mom<_fnkMomBase>();
        ASSERT_NE(mom, nullptr) << m;
        EXPECT_TRUE(mom->CheckError()) << m;
        EXPECT_FLOAT_EQ(Pos().x, 0.0f) << m;
    }
}

TEST_F(FnmTranslateTest, ALateStartOnTinyLoopingLegsWalksOnlyTheRemainderOfACycle)
{
    // Branch time 400 against legs of a millionth of a frame: whole cycles
    // are skipped instead of walked one leg at a time.
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 sleep=400.0\nmomlist id=0\nmom id=8 params=[" +
         GoalSet(10.0f, 1e-6f, 0, 1) + "," + GoalSet(0.0f, 1e-6f, 0, 1) + "],1\n");
    for (int f = 0; f < 402 && !Mom<_fnmTranslateGoal>(); ++f) Frame();
    ASSERT_NE(Mom<_fnmTranslateGoal>(), nullptr);
    Frame();
    EXPECT_FALSE(Mom<_fnmTranslateGoal>()->CheckError());
    EXPECT_GE(Pos().x, 0.0f);
    EXPECT_LE(Pos().x, 10.0f);
}

// Leg times that are no number, or past the float range: NaN is a leg of no
// time (the goal at once), +inf a leg that never ends (the start holds), and
// the position stays a number either way.
TEST_F(FnmTranslateTest, NonFiniteLegTimesKeepTheLeafWhereALegCanPutIt)
{
    struct Case {
        const char* time;
        float goal, addGoal;  // x after four frames: Goal to 10, AddGoal to velocity 1
    } cases[] = {{"nan.0", 10.0f, 4.0f}, {"inf.0", 0.0f, 0.0f}, {"1e39", 0.0f, 0.0f}, {"-inf.0", 10.0f, 4.0f}};
    for (const Case& c : cases) {
        const std::string t = c.time;
        Play("mom id=8 params=[[10.0,0.0,0.0,0," + t + ",1.0,0,0,0,0,0]],0\n");
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_FLOAT_EQ(Pos().x, c.goal) << "goal " << t;
        Play("mom id=10 params=[[1.0,0.0,0.0,0," + t + ",1.0,0,0,0]],0\n");
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_FLOAT_EQ(Pos().x, c.addGoal) << "add goal " << t;
        // A drawn leg time of no number is a leg of no time.
        Play("mom id=11 params=[[8.0,8.0,0.0,0.0,0.0,0.0,0," + t + "," + t + ",1.0,1.0,0,0,0,0,0]],0,0\n");
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_FLOAT_EQ(Pos().x, 8.0f) << "random goal " << t;
    }
}

// A range whose ends lie further apart than the float range (max - min
// overflows) still draws a value between its ends, in every random mode.
TEST_F(FnmTranslateTest, ARangeTooWideForAFloatDrawsBetweenItsEnds)
{
    const float lo = -3e38f, hi = 3e38f;
    for (int mode : {0, 1, 2, 3}) {
        Play("mom id=3 params=-3e38,0.0,0.0,3e38,0.0,0.0," + std::to_string(mode) + ",0,0\n", 4);
        Frame();
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(Leaf(i), nullptr);
            const float x = Pos(i).x;
            EXPECT_TRUE(x >= lo && x <= hi) << "mode " << mode << " leaf " << i << ": " << x;
            if (mode != 0) continue;
            // lo + entry / 256 x (hi - lo), taken whole
            const double e = _fnkGetEasyRndInteger(Leaf(i)->_getStatus()->BirthId) / 256.0;
            EXPECT_FLOAT_EQ(x, float(double(lo) + e * (double(hi) - double(lo)))) << i;
        }
    }
}

// Bounds far apart (x) or both near the float range's end (y): the swing
// keeps to its bounds instead of turning into no number or an infinity.
TEST_F(FnmTranslateTest, SinesBetweenBoundsNearTheFloatRangesEndStayBetweenThem)
{
    const char* moms[] = {"mom id=6 params=40.0,3.0e38,-3.0e38,3.0e38,3.0e38,0.0,0.0,0.0,0,0,0\n",
                          "mom id=7 params=40.0,40.0,-3.0e38,-3.0e38,3.0e38,3.0e38,3.0e38,3.0e38,3.0e38,3.0e38,"
                          "0.0,0.0,0.0,0.0,0.0,0.0,0,0,0,0\n"};
    for (const char* mom : moms) {
        Play(mom);
        Frame();
        EXPECT_EQ(Pos().x, 0.0f) << mom;
        EXPECT_EQ(Pos().y, 3.0e38f) << mom;
        for (int f = 0; f < 10; ++f) Frame();
        EXPECT_NEAR(QmkAbs(Pos().x), 3.0e38f, 1e33f) << mom;
        EXPECT_EQ(Pos().y, 3.0e38f) << mom;
    }
}
