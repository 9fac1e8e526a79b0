// The module call protocol and the module services, driven through a leaf of
// a written effect (the leaf makes its modules from the data instance's cursors).
#include "FnkTestSupport.h"
#include "QmkMath.h"

using namespace fnktest;

namespace {

// Plays small effects whose single leaf carries recording modules, and checks which protocol calls
// a module receives, at which counter, and what its service methods return. Play writes the effect
// text into the image, builds a data instance and a trunk over it and runs the frames; Frame
// executes, draws if asked, then closes the frame. The modules append to the process-wide Calls
// list, which Sequence and Count filter by module id. That list is emptied when the fixture is
// built and not by Play, so the calls of several plays in one test add up.
class FnkMomBaseTest : public Engine {
protected:
    // One trunk, one branch, one primitive leaf running the modules of `moms`.
    void Play(const std::string& moms, int frames, bool draw = true,
              const std::string& head = "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8\n")
    {
        trunk.reset();   // a second play replaces the image the first one runs on
        data.reset();
        QmChunk* c = Effect(head + "momlist id=0\n" + moms);
        data = std::make_unique<FnkDataInst>(c, ImageSize(), 0, 0);
        trunk = std::make_unique<FnkTrunk>(1.0f);
        // A failed ASSERT here returns from Play only; the calling test goes on, so tests that use
        // the leaf check it again.
        ASSERT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
        for (int f = 0; f < frames; ++f) Frame(draw);
    }
    void Frame(bool draw = true)
    {
        trunk->ServerExec(1.0f);
        // Leaving out the draw still advances the counters, which lets a test open and close a
        // window between two draws.
        if (draw) trunk->ServerDraw();
        trunk->ServerPostExec();
    }
    std::vector<std::string> Sequence(int momId)
    {
        std::vector<std::string> s;
        // Each entry reads as call@counter, for example now@10. The cast drops any fraction, so
        // the text is exact only while the counter moves in whole steps.
        for (const Call& c : Calls())
            if (c.momId == momId) s.push_back(c.what + "@" + std::to_string(int(c.counter)));
        return s;
    }
    // Members are destroyed in reverse order of declaration, so the trunk goes before the data
    // instance it reads. Keep this order.
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk> trunk;
};

}  // namespace

TEST_F(FnkMomBaseTest, AWindowRunsFirstNowFinishedThenAfterOnlyWithFlagOne)
{
    // Fifteen frames run at counters 0 to 14. The end value belongs to the window: 12 still gets
    // now and exec, and the closing call comes at 13.
    Play("mom id=900 start=10 end=12\nmom id=901 start=10 end=12 flags=1\n", 15, false);
    EXPECT_EQ(Sequence(900), (std::vector<std::string>{"1st@10", "now@10", "exec@10", "now@11", "exec@11", "now@12",
                                                       "exec@12", "fin@13"}));
    // Flag 0x01: Exec every frame from creation, After from the closing frame on.
    const std::vector<std::string> outside = Sequence(901);
    // Guards the index below: an empty sequence would make outside[0] a read outside the vector.
    ASSERT_GE(outside.size(), 10u);
    EXPECT_EQ(outside[0], "exec@0");
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "fin@13"), 1);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "after@13"), 1);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "after@14"), 1);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "exec@14"), 1);
}

TEST_F(FnkMomBaseTest, AnOpenEndNeverFinishesAndTheDrawSideFollowsExecution)
{
    // Five frames run at counters 0 to 4 and the window opens at 1, so four of them execute and
    // draw the module.
    Play("mom id=905 start=1 end=-1\n", 5);
    EXPECT_EQ(Count("fin", 905), 0);
    EXPECT_EQ(Count("d1st", 905), 1);
    EXPECT_EQ(Count("dnow", 905), 4);
    EXPECT_EQ(Count("draw", 905), 4);
}

TEST_F(FnkMomBaseTest, AOneFrameWindowDrawsFirstThenFinishedOnTheNextDraw)
{
    // Start and end are both 1, so one frame is open. The draw calls carry the counter of the
    // execution before them, because the counter moves on only after the draw.
    Play("mom id=905 start=1 end=1\n", 4);
    EXPECT_EQ(Sequence(905), (std::vector<std::string>{"1st@1", "now@1", "exec@1", "d1st@1", "dnow@1", "draw@1",
                                                       "fin@2", "dfin@2"}));
}

TEST_F(FnkMomBaseTest, AWindowOpenedAndClosedBetweenDrawsLeavesTheDrawSideSilent)
{
    // No frames are played here, so the test can choose frame by frame which ones draw.
    Play("mom id=905 start=1 end=1\n", 0);
    Frame(true);   // counter 0: nothing
    Frame(false);  // counter 1: opens
    Frame(false);  // counter 2: closes
    Frame(true);
    EXPECT_EQ(Count("d1st", 905), 0);
    EXPECT_EQ(Count("dfin", 905), 0);
    EXPECT_EQ(Count("fin", 905), 1);
}

TEST_F(FnkMomBaseTest, CountersAndServices)
{
    // With a start of -2 and no sleep, the counter that subtracts the start gives 3 - 0 - (-2) = 5
    // after three frames. The unlisted kind 9 gives 5 as well.
    Play("mom id=900 start=-2 end=-1\n", 3);
    _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
    ASSERT_NE(leaf, nullptr);
    auto* mom = static_cast<RecMom*>(leaf->_getMomList());
    EXPECT_FLOAT_EQ(mom->GetMyCounter(), 3.0f);  // a negative start counts as 0
    EXPECT_FLOAT_EQ(mom->GetBranchCounter(), 3.0f);
    EXPECT_FLOAT_EQ(mom->GetMomGTCounter(), 5.0f);
    EXPECT_FLOAT_EQ(mom->GetGTCounter(_fnkMomBase::_GT_COUNTER(9)), 5.0f);
    EXPECT_EQ(mom->GetLeafModel(0), nullptr);  // a primitive leaf has no models
    EXPECT_EQ(mom->GetLeafModelCount(), 0);
    EXPECT_EQ(mom->GetLeafTextureCount(), 0);

    QmColorReal dst{1, 2, 3, 4}, src{2, 2, 2, 2};
    // A mode outside the three known ones leaves the destination as it was.
    mom->SetColor(&dst, _fnkMomBase::_COLOR_BLEND_MODE(3), &src, nullptr);
    EXPECT_EQ(dst._r, 1.0f);
    // Without an origin colour the destination is the first operand: alpha is 4 x 2 = 8.
    mom->SetColor(&dst, _fnkMomBase::_COLOR_BLEND_MODULATION, &src, nullptr);
    EXPECT_EQ(dst._a, 8.0f);
    const QmColorReal org{1, 1, 1, 1};
    // With an origin the old destination plays no part: green is 1 - 2 = -1, not 4 - 2.
    mom->SetColor(&dst, _fnkMomBase::_COLOR_BLEND_SUBTRACTION, &src, &org);
    EXPECT_EQ(dst._g, -1.0f);

    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_SIN, 1, 1, false, 0), QmkSin(16384));
    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_LINEAR, 1, 4, false, 0), 0.25f);
    // The power curve with exponent 2 at half time: accelerating gives 0.5 squared, 0.25;
    // otherwise it is 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_MULTI, 1, 2, true, 2), 0.25f);
    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_MULTI, 1, 2, false, 2), 0.75f);

    QmMatrix m;
    QmkMatrixUnit(&m);
    const QmVector v(1, 2, 3);
    // Both world types add the vector to the translation already there, so x becomes 1 + 1 = 2 and
    // z becomes 3 + 3 = 6.
    mom->CalcTranslateVectorMain(&m, _fnkMomBase::_TRANS_VEC_TYPE_WORLD, &v, 0);
    mom->CalcTranslateVectorMain(&m, _fnkMomBase::_TRANS_VEC_TYPE_WORLD_VEC, &v, 0);
    EXPECT_EQ(m.m[12], 2.0f);
    EXPECT_EQ(m.m[14], 6.0f);
    // The light type adds nothing: y stays at the 4 left by the two calls before.
    mom->CalcTranslateVectorMain(&m, _fnkMomBase::_TRANS_VEC_TYPE_LIGHT, &v, 0);
    EXPECT_EQ(m.m[13], 4.0f);

    // Setting 5 and resetting 1 leaves bit 4; the check returns the matching bits themselves, not
    // a yes or no.
    mom->SetUserStatus(0x0005);
    mom->ResetUserStatus(0x0001);
    EXPECT_EQ(mom->CheckUserStatus(0x000F), 0x0004);
    EXPECT_FALSE(mom->IsDebug());
}

TEST_F(FnkMomBaseTest, ALocalTimeRateSlowsTheLeafButNotDefaultRateModules)
{
    // One frame at full rate brings every counter to 1 before the rate changes.
    Play("mom id=900\nmom id=901 flags=4\n", 1);
    _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
    auto* first = static_cast<RecMom*>(leaf->_getMomList());
    auto* second = static_cast<RecMom*>(first->_getNext());
    first->SetLocalTimeRate(0.5f);
    for (int i = 0; i < 4; ++i) Frame();
    // Four frames at half rate add 2 to the leaf and the first module, 1 + 2 = 3. The module with
    // flag 4 keeps the full rate, 1 + 4 = 5.
    EXPECT_FLOAT_EQ(leaf->_getCounter(), 3.0f);
    EXPECT_FLOAT_EQ(first->Counter(), 3.0f);
    EXPECT_FLOAT_EQ(second->Counter(), 5.0f);
    // The second module runs last in record order, so the last recorded call is its own and shows
    // the undiminished rate.
    EXPECT_FLOAT_EQ(Calls().back().rate, 1.0f);
    first->ResetLocalTimeRate();
    Frame();
    EXPECT_FLOAT_EQ(leaf->_getCounter(), 4.0f);
}

// The counter kinds: the module's own (less its start), the branch's, and the
// branch's less the leaf's sleep and then the module's start.
TEST_F(FnkMomBaseTest, CounterKindsSubtractTheLeafsSleepAndTheModulesStart)
{
    Play("mom id=900 start=1 end=-1\n", 8, true, "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 sleep=2\n");
    _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
    ASSERT_NE(leaf, nullptr);
    auto* mom = static_cast<RecMom*>(leaf->_getMomList());
    const float branch = mom->GetBranchCounter();
    // A branch counter above 3 keeps each difference below positive, so a value held at zero could
    // not pass for a right one.
    ASSERT_GT(branch, 3.0f);
    ASSERT_GT(mom->Counter(), 1.0f);
    EXPECT_FLOAT_EQ(mom->GetGTCounter(_fnkMomBase::_GT_COUNTER_NONE), mom->Counter() - 1.0f);
    EXPECT_FLOAT_EQ(mom->GetGTCounter(_fnkMomBase::_GT_COUNTER_BRANCH), branch);
    EXPECT_FLOAT_EQ(mom->GetGTCounter(_fnkMomBase::_GT_COUNTER_LEAF), branch - 2.0f);
    // The sleep of 2 and the start of 1 are both taken off, 3 in all.
    EXPECT_FLOAT_EQ(mom->GetGTCounter(_fnkMomBase::_GT_COUNTER_MOM), branch - 3.0f);
}

// Debug needs both the trunk's module-debug switch and the module's flag 0x08.
TEST_F(FnkMomBaseTest, DebugNeedsTheTrunksSwitchAndTheModulesFlag)
{
    // The flags are decimal text placed in the records: 32 is 0x20 on the trunk, 8 is 0x08 on the
    // module. The last two rows leave out one side each.
    const struct {
        const char* trunkFlags;
        const char* momFlags;
        bool        debug;
    } cases[] = {{"32", "8", true}, {"32", "0", false}, {"0", "8", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.trunkFlags) + "/" + c.momFlags);
        Play(std::string("mom id=900 flags=") + c.momFlags + "\n", 1, true,
             std::string("trunk id=0 flags=") + c.trunkFlags + "\nbranch id=0 flags=1\nleaf id=0 restype=8\n");
        _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(static_cast<RecMom*>(leaf->_getMomList())->IsDebug(), c.debug);
    }
}

TEST_F(FnkMomBaseTest, GoalRatesOfEveryKind)
{
    Play("mom id=900\n", 1);
    auto* mom = static_cast<RecMom*>(trunk->_getBranch(0)->_getLeafList(0)->_getMomList());
    using G = _fnkMomBase::_GOAL_INTERPOLATION;
    // The rate expected for time t out of T; coef is the exponent of the power curve and stays 0
    // in rows that do not use it.
    const struct {
        G     kind;
        float t, T;
        bool  accel;
        float coef, rate;
    } cases[] = {
        {_fnkMomBase::_GOAL_INTERPOLATION_LINEAR, 1, 4, false, 0, 0.25f},
        {_fnkMomBase::_GOAL_INTERPOLATION_SIN, 1, 1, false, 0, QmkSin(16384)},
        {_fnkMomBase::_GOAL_INTERPOLATION_SIN, 1, 1, true, 0, 1.0f - QmkCos(16384)},
        // 0.7 x 90 x 182.04445 = 11468.8: the angle is truncated, not rounded.
        {_fnkMomBase::_GOAL_INTERPOLATION_SIN, 7, 10, false, 0, QmkSin(11468)},
        {_fnkMomBase::_GOAL_INTERPOLATION_SIN, 7, 10, true, 0, 1.0f - QmkCos(11468)},
        {_fnkMomBase::_GOAL_INTERPOLATION_MULTI, 1, 2, true, 2, 0.25f},
        {_fnkMomBase::_GOAL_INTERPOLATION_MULTI, 1, 2, false, 2, 0.75f},
        {G(7), 1, 2, true, 3, 0.125f},   // any other kind is the power curve
        {G(7), 1, 2, false, 3, 0.875f},
    };
    // If these two sines were equal, the rows for 7 of 10 would pass for a rounded angle as well
    // as a truncated one.
    ASSERT_NE(QmkSin(11468), QmkSin(11469));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.t << "/" << c.T << " accel " << c.accel);
        EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(c.kind, c.t, c.T, c.accel, c.coef), c.rate);
    }
}

TEST_F(FnkMomBaseTest, ColourBlendsCombineEachChannelWithTheOriginOrTheDestination)
{
    Play("mom id=900\n", 1);
    auto* mom = static_cast<RecMom*>(trunk->_getBranch(0)->_getLeafList(0)->_getMomList());
    using M = _fnkMomBase::_COLOR_BLEND_MODE;
    // The origin is far from the destination {1, 2, 3, 4}, so using the wrong operand shows: red
    // under modulation is 1 x 2 = 2 without the origin and 10 x 2 = 20 with it.
    const QmColorReal src{2, 3, 4, 5}, org{10, 20, 30, 40};
    const struct {
        M                  mode;
        bool               withOrg;
        std::vector<float> rgba;
    } cases[] = {
        {_fnkMomBase::_COLOR_BLEND_MODULATION, false, {2, 6, 12, 20}},
        {_fnkMomBase::_COLOR_BLEND_ADDITION, false, {3, 5, 7, 9}},
        {_fnkMomBase::_COLOR_BLEND_SUBTRACTION, false, {-1, -1, -1, -1}},
        {_fnkMomBase::_COLOR_BLEND_MODULATION, true, {20, 60, 120, 200}},
        {_fnkMomBase::_COLOR_BLEND_ADDITION, true, {12, 23, 34, 45}},
        {_fnkMomBase::_COLOR_BLEND_SUBTRACTION, true, {8, 17, 26, 35}},
        {M(3), true, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " org " << c.withOrg);
        // SetColor writes into its destination, so each case starts from a fresh one.
        QmColorReal dst{1, 2, 3, 4};
        mom->SetColor(&dst, c.mode, &src, c.withOrg ? &org : nullptr);
        EXPECT_EQ((std::vector<float>{dst._r, dst._g, dst._b, dst._a}), c.rgba);
    }
}
