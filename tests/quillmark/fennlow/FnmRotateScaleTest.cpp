// The rotate and scale families driven through a trunk: their values at
// chosen frames against the formulas (truncated angles, growth added to 1),
// goal legs, random increments at other rates, the uniform flag, and the
// eraser on the leaf's matrix.
#include "FnmRotate.h"
#include "FnmScale.h"
#include "FnmParamTestSupport.h"

#include <tuple>
#include <utility>

using namespace fnktest;

namespace {

class FnmRotateScaleTest : public ParamEngine {};

}  // namespace

TEST_F(FnmRotateScaleTest, RotateNormalTruncatesDegreesTimesTheRate)
{
    struct Case {
        float deg, rate;
        QmAngle x;
    } cases[] = {{90.0f, 1.0f, 16384}, {0.5f, 1.0f, 91}, {90.0f, 0.5f, 8192}, {45.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        Play("mom id=20 params=" + Fl(c.deg) + ",0.0,0.0\n", 1, c.rate);
        Frame(c.rate);
        ASSERT_NE(Mom<_fnmRotateNormal>(), nullptr);
        EXPECT_EQ(Mom<_fnmRotateNormal>()->m_Rot.x, c.x) << c.deg << " at " << c.rate;
    }
}

TEST_F(FnmRotateScaleTest, RotateAddAddsWholeUnitsAndFallsShortOfATurn)
{
    Play("mom id=21 params=1.0,0.0,0.0,0\n");
    Frame();
    EXPECT_EQ(Mom<_fnmRotateNormal>()->m_Rot.x, 0);
    for (int f = 0; f < 360; ++f) Frame();
    EXPECT_EQ(Mom<_fnmRotateNormal>()->m_Rot.x, 65520);
}

TEST_F(FnmRotateScaleTest, RotateAccelGainsTheTruncatedStepEachFrame)
{
    Play("mom id=22 params=2.0,0.0,0.0,0\n");
    QmAngle expect = 0;
    for (int t = 0; t < 8; ++t) {
        Frame();
        EXPECT_EQ(Mom<_fnmRotateNormal>()->m_Rot.x, expect) << t;
        expect += fnm::DegToAngle(float((t + 1) * (t + 1) - t * t) * 0.5f * 2.0f);
    }
}

TEST_F(FnmRotateScaleTest, RotateGoalInterpolatesRawAnglesAndHolds)
{
    Play("mom id=28 params=[[180.0,0.0,0.0,0,10.0,1.0,0,0,0]],0\n");
    const QmAngle expect[] = {0, 3276, 6553, 9830, 13107, 16384};
    for (QmAngle e : expect) {
        Frame();
        EXPECT_EQ(Mom<_fnmRotateGoal>()->m_Rot.x, e);
    }
    for (int f = 0; f < 6; ++f) Frame();
    EXPECT_EQ(Mom<_fnmRotateGoal>()->m_Rot.x, 32768);
}

TEST_F(FnmRotateScaleTest, RotateRandomAccelAtRateTwoScalesEachIncrementAgain)
{
    // Width-0 ranges draw their minimum: 1 degree a frame squared.
    auto run = [&](float rate) {
        Play("mom id=25 params=1.0,0.0,0.0,1.0,0.0,0.0,0,0\n", 1, rate);
        for (int f = 0; f < 3; ++f) Frame(rate);
        return Mom<_fnmRotateRandomNormal>()->m_Rot.x;
    };
    // Rate 1, t = 0, 1, 2: increments 0.5, 1.5 degrees; rate 2, t = 0, 2, 4:
    // increments (4 - 0) / 2 x 2 = 4 and (16 - 4) / 2 x 2 = 12 degrees.
    EXPECT_EQ(run(1.0f), fnm::DegToAngle(0.5f) + fnm::DegToAngle(1.5f));
    EXPECT_EQ(run(2.0f), fnm::DegToAngle(4.0f) + fnm::DegToAngle(12.0f));
}

TEST_F(FnmRotateScaleTest, RotateSinIsTheCentreAtAZeroSine)
{
    Play("mom id=27 params=40.0,40.0,30.0,30.0,10.0,10.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0,0\n");
    Frame();
    EXPECT_EQ(Mom<_fnmRotateSin>()->m_Rot.x, fnm::DegToAngle(20.0f));
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(Mom<_fnmRotateSin>()->m_Rot.x, fnm::DegToAngle(30.0f));
}

TEST_F(FnmRotateScaleTest, EraseClearsRotationAndScaleButKeepsThePosition)
{
    Play("mom id=0 params=3.0,4.0,5.0,0,0\nmom id=20 params=90.0,30.0,0.0\nmom id=40 params=2.0,2.0,2.0\nmom id=31\n");
    Frame();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(Elem(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
    EXPECT_FLOAT_EQ(Pos().x, 3.0f);
    EXPECT_FLOAT_EQ(Pos().z, 5.0f);
    // Without the eraser the scale shows.
    Play("mom id=20 params=0.0,0.0,0.0\nmom id=40 params=2.0,2.0,2.0\n");
    Frame();
    EXPECT_NEAR(Elem(1, 1), 2.0f, 1e-6f);
}

TEST_F(FnmRotateScaleTest, ScaleGrowthsAddToOne)
{
    struct Case {
        int id;
        float p;
        int frames;
        float expect;
    } cases[] = {{41, 0.01f, 51, 1.5f}, {41, -0.02f, 51, 0.0f}, {41, -0.02f, 61, -0.2f}, {42, 0.02f, 11, 2.0f}, {41, 0.5f, 1, 1.0f}, {42, 0.5f, 1, 1.0f}};
    for (const Case& c : cases) {
        Play("mom id=" + std::to_string(c.id) + " params=" + Fl(c.p) + "," + Fl(c.p) + ",1.0,0\n");
        for (int f = 0; f < c.frames; ++f) Frame();
        EXPECT_NEAR(Elem(0, 0), c.expect, 1e-4f) << c.id << " " << c.p << " " << c.frames;
    }
}

TEST_F(FnmRotateScaleTest, ScaleNormalFollowsTheRate)
{
    for (float rate : {0.0f, 1.0f, 2.0f}) {
        Play("mom id=40 params=1.5,2.0,3.0\n", 1, rate);
        Frame(rate);
        EXPECT_NEAR(Elem(0, 0), 1.5f * rate, 1e-6f);
        EXPECT_NEAR(Elem(2, 2), 3.0f * rate, 1e-6f);
    }
}

TEST_F(FnmRotateScaleTest, ScaleRandomAccelWithTheModuleClockStartsAtOne)
{
    Play("mom id=45 params=2.0,2.0,2.0,2.0,2.0,2.0,0,0,0\n");
    Frame();
    EXPECT_FLOAT_EQ(Elem(0, 0), 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(Elem(0, 0), 2.0f);  // + 2 x (1 - 0) / 2
    Frame();
    EXPECT_FLOAT_EQ(Elem(0, 0), 5.0f);  // + 2 x (4 - 1) / 2
}

TEST_F(FnmRotateScaleTest, TheUniformFlagScalesEveryAxisFromTheXRange)
{
    Play("mom id=43 params=3.0,7.0,9.0,3.0,7.0,9.0,0,1\n");
    Frame();
    EXPECT_FLOAT_EQ(Elem(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(Elem(1, 1), 3.0f);
    EXPECT_FLOAT_EQ(Elem(2, 2), 3.0f);
    Play("mom id=43 params=3.0,7.0,9.0,3.0,7.0,9.0,0,0\n");
    Frame();
    EXPECT_FLOAT_EQ(Elem(1, 1), 7.0f);
}

TEST_F(FnmRotateScaleTest, ScaleGoalStartsFromOneAndAZeroLegHoldsAtOnce)
{
    Play("mom id=48 params=[[3.0,3.0,3.0,0,2.0,1.0,0,0,0]],0\n");
    const float expect[] = {1.0f, 2.0f, 3.0f, 3.0f};
    for (float e : expect) {
        Frame();
        EXPECT_NEAR(Elem(0, 0), e, 1e-5f);
    }
    Play("mom id=48 params=[[0.5,0.5,0.5,0,0.0,1.0,0,0,0]],0\n");
    Frame();
    EXPECT_NEAR(Elem(0, 0), 0.5f, 1e-6f);
    EXPECT_EQ(Mom<_fnmScaleGoal>()->GetTag(), QMK_TAG('M', 'S', 'G', 'O'));
    Play("mom id=49 params=[[2.0,2.0,2.0,2.0,2.0,2.0,0,0.0,0.0,1.0,1.0,0,0,0]],0,0,0\n");
    Frame();
    EXPECT_NEAR(Elem(0, 0), 2.0f, 1e-6f);
    EXPECT_EQ(Mom<_fnmScaleGoal>()->GetTag(), QMK_TAG('M', 'S', 'G', 'O'));
}

// The goal legs of the other families read their leg times as the translate
// family does: NaN is no time, an infinity a leg that never ends.
TEST_F(FnmRotateScaleTest, ScaleGoalLegsOfNoNumberStayNumbers)
{
    const std::pair<const char*, float> cases[] = {{"nan.0", 3.0f}, {"inf.0", 1.0f}};
    for (const auto& [t, e] : cases) {
        Play(std::string("mom id=48 params=[[3.0,3.0,3.0,0,") + t + ",1.0,0,0,0]],0\n");
        for (int f = 0; f < 3; ++f) Frame();
        EXPECT_FLOAT_EQ(Elem(0, 0), e) << t;
        Play(std::string("mom id=50 params=[[1.0,1.0,1.0,0,") + t + ",1.0,0,0,0]],0\n");
        for (int f = 0; f < 3; ++f) Frame();
        EXPECT_TRUE(std::isfinite(Elem(0, 0))) << t;
    }
}

TEST_F(FnmRotateScaleTest, ScaleAddGoalWithALoneContinuingSetStopsScaling)
{
    Play("mom id=50 params=[[0.0,0.0,0.0,0,2.0,1.0,0,1,0]],0\n");
    Frame();
    EXPECT_NEAR(Elem(0, 0), 1.0f, 1e-6f);  // growth 1 at the first frame
    Frame();
    EXPECT_NEAR(Elem(0, 0), 1.5f, 1e-6f);
    Frame();
    EXPECT_TRUE(Mom<_fnmScaleAddGoal>()->CheckError());
    EXPECT_NEAR(Elem(0, 0), 1.0f, 1e-6f);  // the leaf's own size again
}

TEST_F(FnmRotateScaleTest, ShortRecordsAndEmptySetListsAreRefused)
{
    const char* moms[] = {"mom id=20 params=1.0\n", "mom id=27 params=1.0,2.0\n", "mom id=28 params=[[1.0]],0\n",
                          "mom id=30 params=0\n", "mom id=44 params=1.0\n", "mom id=49 params=[[1.0,1.0]],0,0,0\n"};
    for (const char* m : moms) {
        Play(m);
        Frame();
        ASSERT_NE(Mom<_fnkMomBase>(), nullptr) << m;
        EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError()) << m;
        EXPECT_NEAR(Elem(0, 0), 1.0f, 1e-6f) << m;
    }
}

TEST_F(FnmRotateScaleTest, TheOtherRotateMembersAtChosenFrames)
{
    // Width-0 ranges draw their minimum; x angles after `frames` frames.
    struct Case {
        const char* mom;
        int frames;
        QmAngle x;
    } cases[] = {
        {"mom id=23 params=45.0,0.0,0.0,45.0,0.0,0.0,0\n", 1, fnm::DegToAngle(45.0f)},
        {"mom id=24 params=2.0,0.0,0.0,2.0,0.0,0.0,0,0\n", 4, 3 * fnm::DegToAngle(2.0f)},
        {"mom id=26 params=40.0,30.0,10.0,0.0,0.0,0.0,0.0,0.0,0\n", 11, fnm::DegToAngle(30.0f)},
        {"mom id=26 params=40.0,30.0,10.0,0.0,0.0,0.0,0.0,0.0,0\n", 1, fnm::DegToAngle(20.0f)},
        {"mom id=29 params=[[90.0,90.0,0.0,0.0,0.0,0.0,0,2.0,2.0,1.0,1.0,0,0,0]],0,0\n", 2, fnm::DegToAngle(45.0f)},
        {"mom id=29 params=[[90.0,90.0,0.0,0.0,0.0,0.0,0,2.0,2.0,1.0,1.0,0,0,0]],0,0\n", 5, fnm::DegToAngle(90.0f)},
        // Speed 0 -> 2 degrees a frame over 2 frames, then held: 0, 1, 2, 2 degrees added.
        {"mom id=30 params=[[2.0,0.0,0.0,0,2.0,1.0,0,0,0]],0\n", 4, fnm::DegToAngle(1.0f) + 2 * fnm::DegToAngle(2.0f)},
    };
    for (const Case& c : cases) {
        Play(c.mom);
        for (int f = 0; f < c.frames; ++f) Frame();
        QmRotation r{};
        if (auto* m = Mom<_fnmRotateRandomNormal>()) r = m->m_Rot;
        if (auto* m = Mom<_fnmRotateSin>()) r = m->m_Rot;
        if (auto* m = Mom<_fnmRotateGoal>()) r = m->m_Rot;
        if (auto* m = Mom<_fnmRotateAddGoal>()) r = m->m_RotTotal;
        EXPECT_EQ(r.x, c.x) << c.mom << " after " << c.frames;
    }
}

TEST_F(FnmRotateScaleTest, TheOtherScaleMembersAtChosenFrames)
{
    struct Case {
        const char* mom;
        int frames;
        float x;
    } cases[] = {
        {"mom id=44 params=0.5,0.0,0.0,0.5,0.0,0.0,0,0,0\n", 1, 1.0f},
        {"mom id=44 params=0.5,0.0,0.0,0.5,0.0,0.0,0,0,0\n", 5, 3.0f},
        {"mom id=46 params=40.0,3.0,1.0,1.0,1.0,1.0,1.0,0.0,0\n", 1, 2.0f},
        {"mom id=46 params=40.0,3.0,1.0,1.0,1.0,1.0,1.0,0.0,0\n", 11, 3.0f},
        {"mom id=46 params=40.0,3.0,1.0,1.0,1.0,1.0,1.0,0.0,0\n", 31, 1.0f},
        {"mom id=47 params=40.0,40.0,3.0,3.0,1.0,1.0,9.0,9.0,9.0,9.0,9.0,9.0,9.0,9.0,0.0,0.0,0,0,1\n", 11, 3.0f},
    };
    for (const Case& c : cases) {
        Play(c.mom);
        for (int f = 0; f < c.frames; ++f) Frame();
        EXPECT_NEAR(Elem(0, 0), c.x, 1e-4f) << c.mom << " after " << c.frames;
    }
    // The uniform random sine scales y from x's draws, whatever y's words hold.
    EXPECT_NEAR(Elem(1, 1), 3.0f, 1e-4f);
    // Bounds far apart, or both near the float range's end, keep the factor
    // between them.
    const struct {
        const char* mom;
        float x;
    } far[] = {
        {"mom id=46 params=40.0,3.0e38,-3.0e38,1.0,1.0,1.0,1.0,0.0,0\n", 0.0f},
        {"mom id=46 params=40.0,3.0e38,3.0e38,1.0,1.0,1.0,1.0,0.0,0\n", 3.0e38f},
        {"mom id=47 params=40.0,40.0,3.0e38,3.0e38,-3.0e38,-3.0e38,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,0.0,0.0,0,0,0\n",
         0.0f},
    };
    for (const auto& c : far) {
        Play(c.mom);
        Frame();
        EXPECT_EQ(Elem(0, 0), c.x) << c.mom;
    }
}

// A jump starts its leg from the current factors (for AddGoal the current
// growth); commands and sets outside the list are ignored.
TEST_F(FnmRotateScaleTest, ScaleGoalJumpsStartFromTheCurrentValue)
{
    // Set 0: to 3 over 4 frames, next set 1; set 1: to 5 over 2, next set 0.
    Play("mom id=48 params=[[3.0,3.0,3.0,0,4.0,1.0,0,0,1],[5.0,5.0,5.0,0,2.0,1.0,0,0,0]],0\n");
    Frame();
    Frame();
    ASSERT_NEAR(Elem(0, 0), 1.5f, 1e-5f);
    _fnmScaleGoal* g = Mom<_fnmScaleGoal>();
    ASSERT_NE(g, nullptr);
    g->ControlCallback(1, 1);
    Frame();
    EXPECT_NEAR(Elem(1, 1), 3.25f, 1e-5f);  // half way from 1.5, not from set 0's 3
    for (const auto& [p0, p1] : {std::pair{1, 2}, {1, -1}, {2, 0}, {-1, 0}}) g->ControlCallback(p0, p1);
    Frame();
    EXPECT_NEAR(Elem(1, 1), 5.0f, 1e-5f) << "ignored: set 1 ends and holds";
    g->ControlCallback(0, 7);  // set 1's next set: 0, from 5 back to 3 over 4 frames
    Frame();
    EXPECT_NEAR(Elem(2, 2), 4.5f, 1e-5f);

    // AddGoal: the growth eases from 1 towards 0 over 4 frames; the jump to
    // set 1 (growth 0.5 at once) holds it there while the total grows.
    Play("mom id=50 params=[[0.0,0.0,0.0,0,4.0,1.0,0,0,1],[0.5,0.5,0.5,0,0.0,1.0,0,0,0]],0\n");
    Frame();
    Frame();
    ASSERT_NEAR(Elem(0, 0), 1.75f, 1e-5f);  // 1 + 0.75
    _fnmScaleAddGoal* a = Mom<_fnmScaleAddGoal>();
    ASSERT_NE(a, nullptr);
    a->ControlCallback(1, 1);
    Frame();
    EXPECT_NEAR(Elem(0, 0), 2.25f, 1e-5f);
    EXPECT_NEAR(a->m_End.x, 0.5f, 1e-6f);
}

TEST_F(FnmRotateScaleTest, ScaleRandomGoalUniformFlagDrawsOneGoalForEveryAxis)
{
    // Width-0 ranges: x's goal 2, y's 6, z's 9, reached at once.
    const char* sets = "[[2.0,2.0,6.0,6.0,9.0,9.0,0,0.0,0.0,1.0,1.0,0,0,0]],0,0,";
    for (const auto& [uniform, y, z] : {std::tuple{1, 2.0f, 2.0f}, {0, 6.0f, 9.0f}}) {
        Play(std::string("mom id=49 params=") + sets + std::to_string(uniform) + "\n");
        Frame();
        EXPECT_NEAR(Elem(0, 0), 2.0f, 1e-6f) << uniform;
        EXPECT_NEAR(Elem(1, 1), y, 1e-6f) << uniform;
        EXPECT_NEAR(Elem(2, 2), z, 1e-6f) << uniform;
    }
}
