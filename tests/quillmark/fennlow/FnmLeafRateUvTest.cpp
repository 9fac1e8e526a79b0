// Detach coordinate, translate wrap and the UV scrolls driven through a
// trunk: the detach frame, wrap periods around the camera's box, UV offsets
// at chosen frames and the camera-direction range map.
#include "FnmLeafRate.h"
#include "FnmParamTestSupport.h"
#include "FnmUv.h"

using namespace fnktest;

namespace {

class FnmLeafRateUvTest : public ParamEngine {};

}  // namespace

TEST_F(FnmLeafRateUvTest, DetachHappensOnceInTheFirstFrameWhoseCounterIsReached)
{
    Play("mom id=602 params=2.0,1\n");
    int detachedAt = -1;
    for (int f = 0; f < 6; ++f) {
        const float bt = Mom<_fnmDetachCoordinate>() ? Mom<_fnmDetachCoordinate>()->GetBranchCounter() : 0.0f;
        Frame();
        if (detachedAt < 0 && Leaf()->_getStatus()->GetDetachCoordinate()) {
            detachedAt = f;
            EXPECT_FLOAT_EQ(bt, 2.0f);  // the counter read in the frame had just reached 2
        }
    }
    EXPECT_EQ(detachedAt, 2);
    EXPECT_TRUE(Mom<_fnmDetachCoordinate>()->m_bDone);
    EXPECT_TRUE(Mom<_fnmDetachCoordinate>()->CheckFinish());
}

// A detach time that is no number is never reached: the leaf stays with its
// parent instead of detaching in its first frame.
TEST_F(FnmLeafRateUvTest, ADetachTimeThatIsNoNumberNeverDetaches)
{
    // Words as bits: NaN and +inf.
    for (const char* time : {"0x7FC00000", "0x7F800000"}) {
        Play(std::string("mom id=602 params=") + time + ",1\n");
        for (int f = 0; f < 4; ++f) Frame();
        EXPECT_FALSE(Leaf()->_getStatus()->GetDetachCoordinate()) << time;
        EXPECT_FALSE(Mom<_fnmDetachCoordinate>()->CheckFinish()) << time;
    }
    Play("mom id=602 params=0xFF800000,1\n");  // -inf: reached at once
    Frame();
    EXPECT_TRUE(Leaf()->_getStatus()->GetDetachCoordinate());
}

// A box centre that is no point (its distance no number or infinite) wraps
// nothing: the leaf keeps its place, as it does without a camera.
TEST_F(FnmLeafRateUvTest, WrapAroundACentreThatIsNoPointLeavesTheLeafWhereItIs)
{
    Camera(QmVector(0.0f, 0.0f, 0.0f), QmVector(0.0f, 0.0f, 1.0f));
    for (const char* dist : {"0x7FC00000", "0x7F800000", "0xFF800000"}) {  // NaN, +inf, -inf
        Play(std::string("mom id=0 params=3.0,4.0,10.0,0,0\nmom id=810001 params=10,10,10,") + dist + "\n");
        Frame();
        EXPECT_EQ(Pos().x, 3.0f) << dist;
        EXPECT_EQ(Pos().y, 4.0f) << dist;
        EXPECT_EQ(Pos().z, 10.0f) << dist;
    }
}

TEST_F(FnmLeafRateUvTest, WrapKeepsTheLeafWithinHalfABoxOfTheCentreInFrontOfTheCamera)
{
    // Camera at the origin looking down +z; box centre 10 in front.
    Camera(QmVector(0.0f, 0.0f, 0.0f), QmVector(0.0f, 0.0f, 1.0f));
    struct Case {
        float x;
        float expect;
    } cases[] = {{3.0f, -2.0f}, {-7.5f, -2.5f}, {12.25f, -2.75f}, {0.5f, 5.5f},
                 // Past the int range the whole part is still taken by the size.
                 {3e9f, 5.0f}, {-3e9f, 5.0f}, {2147480064.0f, -1.0f}, {-1e20f, 3.0f}};
    for (const Case& c : cases) {
        Play("mom id=0 params=" + Fl(c.x) + ",4.0,10.0,0,0\nmom id=810001 params=10,0,10,10.0\n");
        Frame();
        EXPECT_NEAR(Pos().x, c.expect, 1e-5f) << c.x;
        EXPECT_NEAR(Pos().y, 4.0f, 1e-6f) << c.x;   // size 0: unchanged
        EXPECT_NEAR(Pos().z, 15.0f, 1e-6f) << c.x;  // 0 from the centre: wrapped to +5
    }
}

TEST_F(FnmLeafRateUvTest, ScrollNormalWrapsItsOffsetsIntoOneUnit)
{
    Play("mom id=301 params=0.01,-0.004,3,0\n");
    for (int f = 0; f <= 250; ++f) {
        Frame();
        if (f != 150 && f != 250) continue;
        const SpangleCall* c = LastCall("adduv");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->layer, 3u);
        EXPECT_NEAR(c->v[0], 0.5f, 1e-4f) << f;
        EXPECT_NEAR(c->v[1], f == 150 ? -0.6f : 0.0f, 1e-4f) << f;
    }
}

// A scroll whose offset (speed x counter) is past the float range, or whose
// speed is no number, keeps its last offset: no NaN reaches the renderable.
TEST_F(FnmLeafRateUvTest, ScrollNormalOffsetsPastTheFloatRangeKeepTheLastOffset)
{
    Play("mom id=301 params=3.0e38,0x7FC00000,3,0\n");
    for (int f = 0; f <= 4; ++f) {
        Frame();
        const SpangleCall* c = LastCall("adduv");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->v[0], 0.0f) << f;   // 3e38 x 0 and x 1 have no fraction; x 2 and on overflow
        EXPECT_EQ(c->v[1], 0.0f) << f;
    }
}

TEST_F(FnmLeafRateUvTest, ScrollSinUsesLayerZeroWhateverTheData)
{
    Play("mom id=302 params=40.0,0.0,1.0,0.2,0.6,0.0,0\n");
    for (int f = 0; f <= 10; ++f) Frame();
    const SpangleCall* c = LastCall("adduv");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->layer, 0u);
    EXPECT_NEAR(c->v[0], 1.0f, 1e-4f);
    EXPECT_NEAR(c->v[1], 0.6f, 1e-4f);
}

TEST_F(FnmLeafRateUvTest, CameraDirectionMapsYawThroughItsRanges)
{
    struct Case {
        QmVector eye;
        std::string uList;
        float u;
    } cases[] = {
        {QmVector(10.0f, 0.0f, 0.0f), "[[0.0,180.0,0.0055555557]]", 0.5f},
        {QmVector(-10.0f, 0.0f, 0.0f), "[[0.0,180.0,0.0055555557]]", 0.5f},
        {QmVector(10.0f, 0.0f, -10.0f), "[[0.0,90.0,0.01],[90.0,180.0,0.02]]", 0.8f},
        {QmVector(0.0f, 0.0f, 10.0f), "[[10.0,20.0,1.0]]", 0.0f},
    };
    for (const Case& c : cases) {
        Camera(c.eye, QmVector(0.0f, 0.0f, 0.0f));
        Play("mom id=300 params=0.0,0.0,1.0,1," + c.uList + ",[[0.0,90.0,0.0]]\n");
        Frame();
        const SpangleCall* call = LastCall("adduv");
        ASSERT_NE(call, nullptr);
        EXPECT_NEAR(call->v[0], c.u, 1e-3f) << c.uList;
    }
    Play("mom id=300 params=0.0,0.0,1.0,1,[[0.0,180.0,1.0]],0\n");  // no V list
    Frame();
    EXPECT_TRUE(Mom<_fnmUvScrollByCameraDirection>()->CheckError());
    ASSERT_NE(LastCall("adduv"), nullptr);
    EXPECT_FLOAT_EQ(LastCall("adduv")->v[0], 0.0f);
}
