// Send-parameter modules feeding the receivers of this layer through a trunk:
// sums of several senders, target lists, clamps, the receiver search, the
// goal fold of a late start, the spline's key frames and equal spacing.
#include "FnmLeafRate.h"
#include "FnmSendParam.h"
#include "FnmParamTestSupport.h"
#include "FnmUv.h"

#include <cmath>
#include <vector>

using namespace fnktest;

namespace {

class FnmSendParamTest : public ParamEngine {
protected:
    float LocalRate() { return Leaf() ? Leaf()->_getStatus()->LocalTimeRate : -1.0f; }
    bool UsesLocalRate() { return Leaf() && Leaf()->_getStatus()->GetUseLocalTimeRate(); }
    // What a _fnmUvSet at the end of the chain was handed this frame (two-value form).
    float SentU()
    {
        const SpangleCall* c = LastCall("setuv");
        return c ? c->v[0] : -999.0f;
    }
};

}  // namespace

TEST_F(FnmSendParamTest, TwoSendersBeforeTheTimeRateModuleAreSummed)
{
    Play("mom id=700 params=[[0]],0.5\nmom id=700 params=[[0]],0.25\nmom id=650\n");
    Frame();
    EXPECT_TRUE(UsesLocalRate());
    EXPECT_FLOAT_EQ(LocalRate(), 0.75f);
}

TEST_F(FnmSendParamTest, WithoutSendersTheTimeRateIsZeroAndNegativeSumsKeepTheLast)
{
    // The sender's window ends after frame 2: the rate then falls to 0.
    Play("mom id=700 end=1.0 params=[[0]],0.5\nmom id=650\n");
    Frame();
    EXPECT_FLOAT_EQ(LocalRate(), 0.5f);
    Frame(); Frame(); Frame();
    EXPECT_FLOAT_EQ(LocalRate(), 0.0f);
    Play("mom id=700 start=2.0 params=[[0]],-1.0\nmom id=700 params=[[0]],0.5\nmom id=650\n");
    Frame(); Frame(); Frame(); Frame();
    EXPECT_FLOAT_EQ(LocalRate(), 0.5f);  // -0.5 from the third frame: kept
}

// A sum past the float range (or no number) is no rate: the last one stays,
// as for a negative sum, so the leaf's clock never turns infinite.
TEST_F(FnmSendParamTest, ASumThatIsNoFiniteRateKeepsTheLast)
{
    for (const char* big : {"3e38", "0x7FC00000"}) {
        Play(std::string("mom id=700 params=[[0]],0.5\nmom id=700 start=2.0 params=[[0]],") + big +
             "\nmom id=700 start=2.0 params=[[0]],3e38\nmom id=650\n");
        for (int f = 0; f < 6; ++f) {
            Frame();
            EXPECT_FLOAT_EQ(LocalRate(), 0.5f) << big << " frame " << f;
        }
    }
}

TEST_F(FnmSendParamTest, ATargetListHandsTheValueToEveryNumber)
{
    Play("mom id=700 params=[[0],[0],[1],[9]],2.0\nmom id=303 params=1,0\n");
    Frame();
    const SpangleCall* c = LastCall("setuv");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->v[0], 4.0f);
    EXPECT_FLOAT_EQ(c->v[1], 2.0f);
    EXPECT_FLOAT_EQ(c->v[2], 0.0f);
}

TEST_F(FnmSendParamTest, ASenderWithoutAReceiverAfterItStopsInError)
{
    Play("mom id=303 params=0,0\nmom id=700 params=[[0]],1.0\nmom id=701 params=[[0]],1.0,0,0,0.0,0.0\n");
    Frame();
    EXPECT_TRUE(Mom<_fnmSendParamNormal>(1)->CheckError());
    EXPECT_TRUE(Mom<_fnmSendParamAdd>(2)->CheckError());
    EXPECT_FLOAT_EQ(SentU(), 0.0f);
    Play("mom id=700 params=0,1.0\nmom id=303 params=0,0\n");  // no target list
    Frame();
    EXPECT_TRUE(Mom<_fnmSendParamNormal>()->CheckError());
}

TEST_F(FnmSendParamTest, AddClampsWhatItSendsButNotWhatItKeeps)
{
    struct Case {
        int mode;
        int frames;
        float sent;
    } cases[] = {{2, 13, 2.0f}, {1, 13, 10.0f}, {0, 13, 12.0f}, {2, 25, 4.0f}, {7, 13, 12.0f}};
    for (const Case& c : cases) {
        Play("mom id=701 params=[[0]],1.0,0," + std::to_string(c.mode) + ",0.0,10.0\nmom id=303 params=0,0\n");
        for (int f = 0; f < c.frames; ++f) Frame();
        EXPECT_NEAR(SentU(), c.sent, 1e-4f) << c.mode << " " << c.frames;
        EXPECT_FLOAT_EQ(Mom<_fnmSendParamAdd>()->m_fValue, float(c.frames - 1));
    }
}

TEST_F(FnmSendParamTest, AccelAndSinFollowTheirFormulas)
{
    Play("mom id=702 params=[[0]],2.0,0,0,0.0,0.0\nmom id=303 params=0,0\n");
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_FLOAT_EQ(SentU(), 16.0f);  // 2 x 4 x 4 / 2
    Play("mom id=703 params=[[0]],40.0,1.0,3.0,0.0,0\nmom id=303 params=0,0\n");
    const float expect[] = {2.0f, 3.0f, 2.0f, 1.0f};
    for (int f = 0; f <= 30; ++f) {
        Frame();
        if (f % 10 == 0) {
            EXPECT_NEAR(SentU(), expect[f / 10], 1e-4f) << f;
        }
    }
}

// Bounds far apart, or both near the float range's end: the value sent
// stays between them.
TEST_F(FnmSendParamTest, SinBetweenBoundsNearTheFloatRangesEndStaysBetweenThem)
{
    const struct {
        const char* bounds;
        float value;
    } cases[] = {{"3.0e38,-3.0e38", 0.0f}, {"3.0e38,3.0e38", 3.0e38f}};
    for (const auto& c : cases) {
        Play(std::string("mom id=703 params=[[0]],40.0,") + c.bounds + ",0.0,0\nmom id=303 params=0,0\n");
        Frame();
        EXPECT_EQ(Mom<_fnmSendParamSin>()->m_fValue, c.value) << c.bounds;
    }
}

TEST_F(FnmSendParamTest, RandomMembersWithFixedRangesSendTheirClosedForms)
{
    Play("mom id=704 params=[[0]],3.0,3.0,0\nmom id=705 params=[[1]],2.0,2.0,0,0,0,0.0,0.0\n"
         "mom id=706 params=[[2]],2.0,2.0,0,0,0,0.0,0.0\nmom id=707 params=[[3]],40.0,40.0,1.0,1.0,3.0,3.0,90.0,90.0,0,0\n"
         "mom id=303 params=1,0\n");
    for (int f = 0; f <= 4; ++f) {
        Frame();
        const SpangleCall* c = LastCall("setuv");
        ASSERT_NE(c, nullptr);
        EXPECT_FLOAT_EQ(c->v[0], 3.0f) << f;
        EXPECT_FLOAT_EQ(c->v[1], 2.0f * f) << f;
        EXPECT_FLOAT_EQ(c->v[2], float(f * f)) << f;
    }
    EXPECT_NEAR(LastCall("setuv")->v[3], 2.0f + fnm::SinDeg(126.0f), 1e-4f);  // 90 degrees + 4 x 9
}

TEST_F(FnmSendParamTest, GoalFoldsALateStartIntoOneCycle)
{
    // Three continuing sets of 10 frames to 10, 20, 30; started at branch time 35.
    const std::string sets = "[[10.0,0,10.0,1.0,0,1,0],[20.0,0,10.0,1.0,0,1,0],[30.0,0,10.0,1.0,0,1,0]]";
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 sleep=35.0\nmomlist id=0\nmom id=708 params=[[0]]," + sets +
         ",1\nmom id=303 params=0,0\n");
    for (int f = 0; f < 36 && !Mom<_fnmSendParamGoal>(); ++f) Frame();
    ASSERT_NE(Mom<_fnmSendParamGoal>(), nullptr);
    if (!LastCall("setuv")) Frame();
    // 5 frames into set 0, whose leg runs from set 2's goal 30 to 10 (the
    // branch clock has moved on since the frame ran).
    const float bt = Mom<_fnmSendParamGoal>()->GetBranchCounter() - 1.0f;
    ASSERT_GE(bt, 35.0f);
    const float into = std::fmod(bt, 30.0f);
    EXPECT_NEAR(SentU(), 30.0f + (10.0f - 30.0f) * into / 10.0f, 1e-3f) << bt;
}

TEST_F(FnmSendParamTest, GoalAndAddGoalRunTheirLegs)
{
    Play("mom id=708 params=[[0]],[[4.0,0,4.0,1.0,0,0,0]],0\nmom id=709 params=[[1]],[[1.0,0,2.0,1.0,0,0,0]],0\n"
         "mom id=303 params=1,0\n");
    const float goal[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 4.0f};
    const float total[] = {0.0f, 0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
    for (int f = 0; f < 6; ++f) {
        Frame();
        EXPECT_NEAR(LastCall("setuv")->v[0], goal[f], 1e-5f) << f;
        EXPECT_NEAR(LastCall("setuv")->v[1], total[f], 1e-5f) << f;
    }
}

TEST_F(FnmSendParamTest, RandomGoalWithFixedRangesRunsItsLegs)
{
    Play("mom id=711 params=[[0]],[[6.0,6.0,0,3.0,3.0,1.0,1.0,0,0,0]],0,0\nmom id=303 params=0,0\n");
    const float expect[] = {0.0f, 2.0f, 4.0f, 6.0f, 6.0f};
    for (float e : expect) {
        Frame();
        EXPECT_NEAR(SentU(), e, 1e-5f);
    }
}

TEST_F(FnmSendParamTest, SplineKeysSitAtTheSumsOfTheStepsBeforeThem)
{
    const std::string rest = ",0.0,0.0,0.0,0.0,0.0]";
    Play("mom id=710 params=[[0]],[[10.0,1.0" + rest + ",[20.0,5.0" + rest + ",[0.0,-3.0" + rest +
         "],0\nmom id=303 params=0,0\n");
    const std::pair<int, float> at[] = {{0, 1.0f}, {10, 5.0f}, {30, -3.0f}, {40, -3.0f}};
    int f = 0;
    for (const auto& [frame, v] : at) {
        while (f <= frame) {
            Frame();
            ++f;
        }
        EXPECT_NEAR(SentU(), v, 1e-3f) << frame;
    }
    Play("mom id=710 params=[[0]],[[10.0,1.0" + rest + "],0\nmom id=303 params=0,0\n");
    Frame();
    EXPECT_TRUE(Mom<_fnmSendParamSpline>()->CheckError());
}

TEST_F(FnmSendParamTest, EqualSpaceSpreadsAGenerationAndScalesByTheRate)
{
    Play("mom id=712 params=[[0]],0.0,1.0\nmom id=650\n", 5);
    Frame();
    std::vector<float> rates;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(Leaf(i), nullptr);
        const QmUint32 id = Leaf(i)->_getStatus()->BirthId;
        EXPECT_FLOAT_EQ(Leaf(i)->_getStatus()->LocalTimeRate, 0.25f * float(id)) << i;
    }
    Play("mom id=712 params=[[0]],0.0,1.0\nmom id=650\n", 1);
    Frame();
    EXPECT_FLOAT_EQ(LocalRate(), 0.5f);
    Play("mom id=712 params=[[0]],0.0,1.0\nmom id=650\n", 1, 0.0f);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(LocalRate(), 0.0f);
}

TEST_F(FnmSendParamTest, UvSetTakesTheSumOfTheFrameAndNothingWithoutSenders)
{
    Play("mom id=700 end=0.0 params=[[0]],0.25\nmom id=700 end=0.0 params=[[0]],0.25\nmom id=303 params=0,2\n");
    Frame();
    ASSERT_NE(LastCall("setuv"), nullptr);
    EXPECT_EQ(LastCall("setuv")->layer, 2u);
    EXPECT_FLOAT_EQ(SentU(), 0.5f);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(SentU(), 0.0f);
}

// A jump starts the new leg from the value reached: set 1 by number, then the
// current set's next-set index; numbers outside the list and other kinds of
// call are ignored.
TEST_F(FnmSendParamTest, AGoalJumpStartsTheNewLegFromTheValueReached)
{
    Play("mom id=708 params=[[0]],[[4.0,0,4.0,1.0,0,0,1],[10.0,0,2.0,1.0,0,0,0]],0\nmom id=303 params=0,0\n");
    const auto run = [&](std::vector<float> expect) {
        for (float e : expect) {
            Frame();
            EXPECT_NEAR(SentU(), e, 1e-5f) << e;
        }
    };
    run({0.0f, 1.0f, 2.0f});
    _fnmSendParamGoal* goal = Mom<_fnmSendParamGoal>();
    ASSERT_NE(goal, nullptr);
    goal->ControlCallback(1, 2);   // no set 2
    goal->ControlCallback(2, 1);   // not a jump
    run({3.0f});
    goal->ControlCallback(1, 1);
    run({6.5f, 10.0f, 10.0f});
    goal->ControlCallback(0, 1);   // set 1's next set is 0
    run({8.5f, 7.0f, 5.5f, 4.0f, 4.0f});
}
