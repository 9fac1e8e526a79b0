// The module call protocol and the module services, driven through a leaf of
// a written effect (the leaf makes its modules from the data instance's cursors).
#include "FnkTestSupport.h"
#include "QmkMath.h"

using namespace fnktest;

namespace {

class FnkMomBaseTest : public Engine {
protected:
    // One trunk, one branch, one primitive leaf running the modules of `moms`.
    void Play(const std::string& moms, int frames, bool draw = true)
    {
        QmChunk* c = Effect("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8\nmomlist id=0\n" + moms);
        data = std::make_unique<FnkDataInst>(c, ImageSize(), 0, 0);
        trunk = std::make_unique<FnkTrunk>(1.0f);
        ASSERT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
        for (int f = 0; f < frames; ++f) Frame(draw);
    }
    void Frame(bool draw = true)
    {
        trunk->ServerExec(1.0f);
        if (draw) trunk->ServerDraw();
        trunk->ServerPostExec();
    }
    std::vector<std::string> Sequence(int momId)
    {
        std::vector<std::string> s;
        for (const Call& c : Calls())
            if (c.momId == momId) s.push_back(c.what + "@" + std::to_string(int(c.counter)));
        return s;
    }
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk> trunk;
};

}  // namespace

TEST_F(FnkMomBaseTest, AWindowRunsFirstNowFinishedThenAfterOnlyWithFlagOne)
{
    Play("mom id=900 start=10 end=12\nmom id=901 start=10 end=12 flags=1\n", 15, false);
    EXPECT_EQ(Sequence(900), (std::vector<std::string>{"1st@10", "now@10", "exec@10", "now@11", "exec@11", "now@12",
                                                       "exec@12", "fin@13"}));
    // Flag 0x01: Exec every frame from creation, After from the closing frame on.
    const std::vector<std::string> outside = Sequence(901);
    ASSERT_GE(outside.size(), 10u);
    EXPECT_EQ(outside[0], "exec@0");
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "fin@13"), 1);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "after@13"), 1);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "after@14"), 1);
    EXPECT_EQ(std::count(outside.begin(), outside.end(), "exec@14"), 1);
}

TEST_F(FnkMomBaseTest, AnOpenEndNeverFinishesAndTheDrawSideFollowsExecution)
{
    Play("mom id=905 start=1 end=-1\n", 5);
    EXPECT_EQ(Count("fin", 905), 0);
    EXPECT_EQ(Count("d1st", 905), 1);
    EXPECT_EQ(Count("dnow", 905), 4);
    EXPECT_EQ(Count("draw", 905), 4);
}

TEST_F(FnkMomBaseTest, AOneFrameWindowDrawsFirstThenFinishedOnTheNextDraw)
{
    Play("mom id=905 start=1 end=1\n", 4);
    EXPECT_EQ(Sequence(905), (std::vector<std::string>{"1st@1", "now@1", "exec@1", "d1st@1", "dnow@1", "draw@1",
                                                       "fin@2", "dfin@2"}));
}

TEST_F(FnkMomBaseTest, AWindowOpenedAndClosedBetweenDrawsLeavesTheDrawSideSilent)
{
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
    mom->SetColor(&dst, _fnkMomBase::_COLOR_BLEND_MODE(3), &src, nullptr);
    EXPECT_EQ(dst._r, 1.0f);
    mom->SetColor(&dst, _fnkMomBase::_COLOR_BLEND_MODULATION, &src, nullptr);
    EXPECT_EQ(dst._a, 8.0f);
    const QmColorReal org{1, 1, 1, 1};
    mom->SetColor(&dst, _fnkMomBase::_COLOR_BLEND_SUBTRACTION, &src, &org);
    EXPECT_EQ(dst._g, -1.0f);

    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_SIN, 1, 1, false, 0), QmkSin(16384));
    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_LINEAR, 1, 4, false, 0), 0.25f);
    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_MULTI, 1, 2, true, 2), 0.25f);
    EXPECT_FLOAT_EQ(mom->CalcGoalInterpolationRate(_fnkMomBase::_GOAL_INTERPOLATION_MULTI, 1, 2, false, 2), 0.75f);

    QmMatrix m;
    QmkMatrixUnit(&m);
    const QmVector v(1, 2, 3);
    mom->CalcTranslateVectorMain(&m, _fnkMomBase::_TRANS_VEC_TYPE_WORLD, &v, 0);
    mom->CalcTranslateVectorMain(&m, _fnkMomBase::_TRANS_VEC_TYPE_WORLD_VEC, &v, 0);
    EXPECT_EQ(m.m[12], 2.0f);
    EXPECT_EQ(m.m[14], 6.0f);
    mom->CalcTranslateVectorMain(&m, _fnkMomBase::_TRANS_VEC_TYPE_LIGHT, &v, 0);
    EXPECT_EQ(m.m[13], 4.0f);

    mom->SetUserStatus(0x0005);
    mom->ResetUserStatus(0x0001);
    EXPECT_EQ(mom->CheckUserStatus(0x000F), 0x0004);
    EXPECT_FALSE(mom->IsDebug());
}

TEST_F(FnkMomBaseTest, ALocalTimeRateSlowsTheLeafButNotDefaultRateModules)
{
    Play("mom id=900\nmom id=901 flags=4\n", 1);
    _fnkLeaf* leaf = trunk->_getBranch(0)->_getLeafList(0);
    auto* first = static_cast<RecMom*>(leaf->_getMomList());
    auto* second = static_cast<RecMom*>(first->_getNext());
    first->SetLocalTimeRate(0.5f);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FLOAT_EQ(leaf->_getCounter(), 3.0f);
    EXPECT_FLOAT_EQ(first->Counter(), 3.0f);
    EXPECT_FLOAT_EQ(second->Counter(), 5.0f);
    EXPECT_FLOAT_EQ(Calls().back().rate, 1.0f);
    first->ResetLocalTimeRate();
    Frame();
    EXPECT_FLOAT_EQ(leaf->_getCounter(), 4.0f);
}
