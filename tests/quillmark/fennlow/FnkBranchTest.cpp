// Branch generation beyond the plain case: level of detail by squared camera
// distance, hierarchical levels per parent leaf, negative intervals, the
// standing clock under a tiny time rate, and trunk and leaf clipping.
#include "FnkTestSupport.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkMath.h"

#include <memory>

using namespace fnktest;

namespace {

// Tests call Load first, since PlaceAt and Frame dereference the trunk it makes.
class FnkBranchTest : public Engine {
protected:
    ~FnkBranchTest() override
    {
        // The trunk was started on a raw pointer to the data, so it goes first.
        trunk.reset();
        data.reset();
    }
    void Load(const std::string& text)
    {
        QmChunk* c = Effect(text);
        data = std::make_unique<FnkDataInst>(c, ImageSize(), 0, 0);
        trunk = std::make_unique<FnkTrunk>(1.0f);
        ASSERT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
    }
    // The effect placed `distance` in front of the environment camera.
    void PlaceAt(float distance)
    {
        QmkEnvGet()->GetCamera()->SetPosition(0, 0, 0);
        QmMatrix m;
        QmkMatrixUnit(&m);
        // Element 14 is the z translation. With the camera at the origin, the squared distance is
        // simply distance x distance.
        m.m[14] = distance;
        trunk->SetMasterMatrix(&m);
    }
    void Frame(float rate = 1.0f)
    {
        // One frame is these three calls in this order; rate is the time step given to the
        // execution.
        trunk->ServerExec(rate);
        trunk->ServerDraw();
        trunk->ServerPostExec();
    }
    int Count(_fnkLeaf* l)
    {
        int n = 0;
        // Walks siblings only: children are not counted, and a null list counts 0.
        for (; l; l = l->_pNext) ++n;
        return n;
    }
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk> trunk;
};

}  // namespace

TEST_F(FnkBranchTest, LevelOfDetailComparesSquaredDistances)
{
    struct Case {
        float distance;
        // The limits 100 and 400 are squares, met at distances 10 and 20. At 15 the square is 225,
        // and (225 - 100) / 300 = 0.4167 of the way from 6 to 2 leaves; 4.33 is cut to 4. Beyond
        // 20 the count stays at 2.
        int   leaves;
    } const cases[] = {{5, 6}, {10, 6}, {15, 4}, {20, 2}, {30, 2}};  // 6 - 4 x 0.4167 = 4.33 at 15
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Load("trunk id=0\nbranch id=0 flags=1\n"
             "leaf id=0 num=6 lodstart=100 lodend=400 lodrate=100 lodnum=2\n");
        PlaceAt(c.distance);
        Frame();
        EXPECT_EQ(Count(trunk->_getBranch(0)->_getLeafList(0)), c.leaves);
        // Load replaces data before trunk, so without this reset the old trunk would outlive the
        // data it was started on.
        trunk.reset();
        data.reset();
    }
}

TEST_F(FnkBranchTest, HierarchicalLevelsGeneratePerParentAndANegativeIntervalRepeatsOnlyInFlatMode)
{
    Load("trunk id=0\nbranch id=0 flags=0x101\nleaf id=0 num=2\nleaf id=1 num=3 interval=-1\n"
         "branch id=1 flags=1\nleaf id=0 num=1\nleaf id=1 num=1 interval=-1\n");
    Frame();
    Frame();
    Frame();
    _fnkLeaf* parents = trunk->_getBranch(0)->_getLeafList(0);
    ASSERT_EQ(Count(parents), 2);
    // Three frames have run, so a repeating level would show 9 children here; 3 means that each
    // parent was served once.
    EXPECT_EQ(Count(parents->_pChild), 3);
    EXPECT_EQ(Count(parents->_pNext->_pChild), 3);
    EXPECT_EQ(parents->_pChild->_pParent, parents);
    EXPECT_EQ(trunk->_getBranch(0)->_getLeafList(1), nullptr);  // deeper levels hang under parents
    EXPECT_EQ(Count(trunk->_getBranch(1)->_getLeafList(1)), 3);  // flat: again every frame
}

TEST_F(FnkBranchTest, ABranchClockStandsStillBelowARateOfOneHundredth)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0\n");
    Frame(0.005f);
    EXPECT_FLOAT_EQ(trunk->_getBranch(0)->_getStatus()->MyCount, 0.0f);
    // Exactly 0.01 does count. The total is 0.01 and not 0.015, so the skipped step is not made up
    // later.
    Frame(0.01f);
    EXPECT_FLOAT_EQ(trunk->_getBranch(0)->_getStatus()->MyCount, 0.01f);
}

TEST_F(FnkBranchTest, ATrunkZClipComparesItsRangeWithTheSquaredDistance)
{
    Load("trunk id=0 flags=8 clipz=400\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\nmom id=900\n");
    PlaceAt(19.0f);
    Frame();
    // Qualified because the fixture's own Count hides the namespace one. 19 squared is 361, inside
    // 400; 21 squared is 441, outside, so the count stays at 1.
    EXPECT_EQ(fnktest::Count("now", 900), 1);
    PlaceAt(21.0f);
    Frame();
    EXPECT_EQ(fnktest::Count("now", 900), 1);  // beyond 20: execution stops
}

TEST_F(FnkBranchTest, ANewLeafIsNotClippedInItsFirstFrame)
{
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 flags=0x10 zfar=4\nmomlist id=0\nmom id=900\n");
    PlaceAt(10.0f);
    Frame();
    EXPECT_EQ(fnktest::Count("now", 900), 1);  // new: not clipped
    Frame();
    EXPECT_EQ(fnktest::Count("now", 900), 1);  // then Z-clipped (100 > 4)
}

TEST_F(FnkBranchTest, LeavesLoseTheirAttachLeafWhenItFinishes)
{
    // Flat branch: level 0 lives two frames; level 1 attaches to it and lives on.
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 num=3 life=2\n"
         "leaf id=1 num=4 life=100 flags=0x200 attach=0\n");
    Frame();
    _fnkBranch* branch = trunk->_getBranch(0);
    _fnkLeaf* attached = branch->_getLeafList(1);
    ASSERT_EQ(Count(attached), 4);
    _fnkLeaf* first = branch->_getLeafList(0);
    ASSERT_NE(first, nullptr);
    for (_fnkLeaf* l = attached; l; l = l->_pNext) EXPECT_EQ(l->_pAttach, first);
    // Four frames in all outlast the life of 2 but not the life of 100. The pointer in first is
    // stale from here on, so the lists are fetched again.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(branch->_getLeafList(0), nullptr);
    ASSERT_EQ(Count(branch->_getLeafList(1)), 4);
    // The links must be cleared with the finished leaf, or they would point at a leaf no longer in
    // the list.
    for (_fnkLeaf* l = branch->_getLeafList(1); l; l = l->_pNext) EXPECT_EQ(l->_pAttach, nullptr);
}
