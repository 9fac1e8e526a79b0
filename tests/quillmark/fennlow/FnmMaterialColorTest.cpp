// Material-colour modules through a trunk: colours handed to the leaf's
// renderable by target and blend mode, the sine's swing, goal channels that
// stop alone, and the camera-distance and view-angle tables.
#include "FnmMaterialColor.h"
#include "FnmParamTestSupport.h"

using namespace fnktest;

namespace {

class FnmMaterialColorTest : public ParamEngine {
protected:
    QmColorReal Material() { return *Leaf()->_getSpangle()->GetMaterialColor(); }
    QmColorReal General() { return *Leaf()->_getSpangle()->GetGeneralColor(); }
    // Goal sets of the colour layout holding one channel's value.
    static std::string Hold(float v) { return "[[" + Fl(v) + ",0,0.0,1.0,0,0,0]]"; }
};

}  // namespace

TEST_F(FnmMaterialColorTest, NormalSetsTheMaterialColourAndTurnsItsUseOn)
{
    Play("mom id=200 params=0.5,1.0,1.0,1.0,0,0\n");
    Frame();
    EXPECT_FLOAT_EQ(Material()._r, 0.5f);
    EXPECT_FLOAT_EQ(Material()._g, 1.0f);
    EXPECT_TRUE(Leaf()->_getStatus()->GetUseMaterialColor());
    EXPECT_TRUE(Leaf()->_getSpangle()->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_MATERIAL_COLOR));
    Play("mom id=200 params=0.5,0.25,1.0,1.0,1,3\n");  // the general colour, replaced
    Frame();
    EXPECT_FLOAT_EQ(General()._g, 0.25f);
    EXPECT_FLOAT_EQ(Material()._g, 1.0f);
    EXPECT_FALSE(Leaf()->_getStatus()->GetUseMaterialColor());
}

TEST_F(FnmMaterialColorTest, TwoModulesCombineInChainOrderOnTheOffsetColour)
{
    Play("mom id=200 params=0.5,0.5,0.5,1.0,0,0\nmom id=200 params=0.1,0.2,0.3,0.0,0,1\n");
    trunk->_getStatus()->OffsetColor = QmColorReal{0.5f, 1.0f, 0.0f, 1.0f};
    Frame();
    EXPECT_FLOAT_EQ(Material()._r, 0.5f * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(Material()._g, 1.0f * 0.5f + 0.2f);
    EXPECT_FLOAT_EQ(Material()._b, 0.3f);
}

TEST_F(FnmMaterialColorTest, SinSwingsFromTheMidpointBetweenItsBounds)
{
    Play("mom id=201 params=40.0,1.0,0.0,0.0,1.0,1.0,1.0,1.0,1.0,0.0,0,0,3\n");
    const float r[] = {0.5f, 1.0f, 0.5f, 0.0f};
    for (int f = 0; f <= 30; ++f) {
        Frame();
        if (f % 10) continue;
        EXPECT_NEAR(Material()._r, r[f / 10], 1e-4f) << f;
        EXPECT_NEAR(Material()._g, 1.0f - r[f / 10], 1e-4f) << f;  // A below B falls first
    }
}

TEST_F(FnmMaterialColorTest, RandomMembersWithFixedRangesGiveTheirValues)
{
    Play("mom id=202 params=0.2,0.2,0.4,0.4,0.6,0.6,0.8,0.8,0,0,3\n");
    Frame();
    EXPECT_FLOAT_EQ(Material()._b, 0.6f);
    Play("mom id=203 params=40.0,40.0,1.0,1.0,0.0,0.0,1.0,1.0,0.0,0.0,1.0,1.0,0.0,0.0,1.0,1.0,0.0,0.0,90.0,90.0,0,0,0,3\n");
    Frame();
    EXPECT_NEAR(Material()._a, 1.0f, 1e-5f);
}

TEST_F(FnmMaterialColorTest, GoalChannelsRunAloneAndAStoppedOneHolds)
{
    // r: 1 -> 0 in 4 frames; g: legs without time that continue (stops on
    // coming back to set 0, holding its goal 0.7);
    // b, a: hold their goals at once.
    const std::string r = "[[0.0,0,4.0,1.0,0,0,0]]";
    const std::string g = "[[0.7,0,0.0,1.0,0,1,0],[0.3,0,0.0,1.0,0,1,0]]";
    Play("mom id=204 params=" + r + "," + g + "," + Hold(0.25f) + "," + Hold(0.5f) + ",0,0,3\n");
    const float red[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (float e : red) {
        Frame();
        EXPECT_NEAR(Material()._r, e, 1e-5f);
        EXPECT_NEAR(Material()._g, 0.7f, 1e-5f);
        EXPECT_NEAR(Material()._b, 0.25f, 1e-5f);
    }
    auto* goal = Mom<_fnmMaterialColorGoal>();
    EXPECT_FALSE(goal->CheckError());
    EXPECT_EQ(goal->m_pColInfo[1].m_pParam, nullptr);
    // A jump restarts the stopped channel at the set it names.
    trunk->SetMomentumControlId(0, 0, 1, (1 << 16) | 0x2);
    EXPECT_NE(goal->m_pColInfo[1].m_pParam, nullptr);
    EXPECT_EQ(goal->m_pColInfo[1].m_uSetNum, 1u);
    EXPECT_NEAR(goal->m_pColInfo[1].m_fCol, 0.3f, 1e-6f);
}

TEST_F(FnmMaterialColorTest, DistanceTableMixesBetweenItsKeys)
{
    Camera(QmVector(0, 0, 0), QmVector(0, 0, 1));
    const std::string table = "[[10.0,1.0,0.0,0.0,1.0],[20.0,0.0,0.0,1.0,1.0]]";
    struct Case {
        float z, r, b;
    } cases[] = {{5.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 0.0f}, {15.0f, 0.5f, 0.5f}, {25.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        Play("mom id=0 params=0.0,0.0," + Fl(c.z) + ",0,0\nmom id=206 params=0,3," + table + "\n");
        Frame();
        EXPECT_NEAR(Material()._r, c.r, 1e-5f) << c.z;
        EXPECT_NEAR(Material()._b, c.b, 1e-5f) << c.z;
    }
    EXPECT_EQ(Mom<_fnkMomBase>(1)->GetTag(), QMK_TAG('M', 'C', 'C', 'D'));
    Play("mom id=206 params=0,3,[]\n");
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
}

TEST_F(FnmMaterialColorTest, ViewAngleTableLooksUpZeroAlongTheViewAndNearlyHalfATurnAgainstIt)
{
    Camera(QmVector(0, 0, 0), QmVector(0, 0, 1));
    const std::string table = "[[0.0,1.0,0.0,0.0,1.0],[179.0,0.0,1.0,0.0,1.0],[180.0,0.0,0.0,1.0,1.0]]";
    Play("mom id=207 params=0.0,0.0,5.0,0,3," + table + "\n");
    Frame();
    EXPECT_NEAR(Material()._r, 1.0f, 1e-5f);
    Play("mom id=207 params=0.0,0.0,-1.0,0,3," + table + "\n");
    Frame();
    EXPECT_GT(Material()._b, 0.9f);
    EXPECT_EQ(Mom<_fnkMomBase>()->GetTag(), QMK_TAG('M', 'C', 'C', 'D'));
}

TEST_F(FnmMaterialColorTest, RandomGoalChannelsDrawTheirLegsAndHold)
{
    // Fixed ranges: r 1 -> 0 over 2 frames; g, b, a hold 0.5 at once.
    const std::string hold = "[[0.5,0.5,0,0.0,0.0,1.0,1.0,0,0]]";
    Play("mom id=205 params=[[0.0,0.0,0,2.0,2.0,1.0,1.0,0,0]]," + hold + "," + hold + "," + hold + ",0,0,0,3\n");
    const float r[] = {1.0f, 0.5f, 0.0f, 0.0f};
    for (float e : r) {
        Frame();
        EXPECT_NEAR(Material()._r, e, 1e-5f);
        EXPECT_NEAR(Material()._a, 0.5f, 1e-5f);
    }
    EXPECT_EQ(Mom<_fnkMomBase>()->GetTag(), QMK_TAG('M', 'C', 'R', 'G'));
}

// A jump to a set's next-set index starts the new leg from the value the
// channel has reached.
TEST_F(FnmMaterialColorTest, AJumpToTheNextSetStartsFromTheCurrentValue)
{
    // r: set 0 1 -> 0 over 4 frames, next set 1; set 1 goal 1.0 over 2 frames.
    const std::string r = "[[0.0,0,4.0,1.0,0,0,1],[1.0,0,2.0,1.0,0,0,0]]";
    Play("mom id=204 params=" + r + "," + Hold(0.25f) + "," + Hold(0.25f) + "," + Hold(0.5f) + ",0,0,3\n");
    Frame();
    Frame();
    Frame();
    EXPECT_NEAR(Material()._r, 0.5f, 1e-5f);
    trunk->SetMomentumControlId(0, 0, 0, 0x1);
    auto* goal = Mom<_fnmMaterialColorGoal>();
    EXPECT_EQ(goal->m_pColInfo[0].m_uSetNum, 1u);
    Frame();
    EXPECT_NEAR(Material()._r, 0.75f, 1e-5f);
    Frame();
    EXPECT_NEAR(Material()._r, 1.0f, 1e-5f);
}

// An empty angle table is an error; a zero direction stays zero and looks up
// a quarter turn, as a direction across the view does.
TEST_F(FnmMaterialColorTest, ViewAngleTableErrorsWhenEmptyAndAcrossTheViewIsAQuarterTurn)
{
    Camera(QmVector(0, 0, 0), QmVector(0, 0, 1));
    Play("mom id=207 params=0.0,0.0,1.0,0,3,[]\n");
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
    const std::string table = "[[0.0,1.0,0.0,0.0,1.0],[180.0,0.0,0.0,1.0,1.0]]";
    Play("mom id=207 params=0.0,0.0,0.0,0,3," + table + "\n");
    Frame();
    EXPECT_NEAR(Material()._r, 0.5f, 1e-3f);
    Play("mom id=207 params=1.0,0.0,0.0,0,3," + table + "\n");
    Frame();
    EXPECT_NEAR(Material()._r, 0.5f, 1e-3f);
    Play("mom id=207 params=-1.0,0.0,0.0,0,3," + table + "\n");
    Frame();
    EXPECT_NEAR(Material()._r, 0.5f, 1e-3f);
}

