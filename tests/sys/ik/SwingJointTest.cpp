// The swing joints over a chain of nodes: set-up from the chain records
// (lengths, weights, links, refusals), the first frame at rest, a chain
// falling under gravity and settling with the air resistance, the angle
// limits, a joint kept outside a sphere and a plane, and the rotation written
// into the node matrices (replaced or blended).
#include "SwingRig.h"

#include "PxCaptureOutput.h"
#include "PxMath.h"
#include "PxVector.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace swingtest;

namespace {

class SwingJointTest : public SwingRig {
protected:
    // Runs frames and returns how far the fastest node moved in the last one.
    float Run(int frames)
    {
        std::vector<PxVector> before(list_.size());
        for (int f = 0; f < frames; ++f) {
            for (size_t n = 0; n < list_.size(); ++n) before[n] = Node(int(n));
            Frame();
        }
        float moved = 0.0f;
        for (size_t n = 0; n < list_.size(); ++n) moved = std::max(moved, (Node(int(n)) - before[n]).Length());
        return moved;
    }
};

}  // namespace

TEST_F(SwingJointTest, EachNodeOfAChainGetsAJointOverItsBone)
{
    auto last = Chain(4, 4);
    last.iJointType = 1;
    last.fLength = 2.5f;
    auto weighted = Chain(1, 3);
    weighted.fWaight = 3.0f;
    weighted.fWDiff = 0.5f;
    Make(JointImage({weighted, last}));
    ASSERT_TRUE(joint_->IsInit());
    EXPECT_TRUE(joint_->IsReset());
    ASSERT_EQ(joint_->GetJointNum(), 4);
    const float weights[4] = {3.0f, 2.5f, 2.0f, 1.0f};
    for (PxSint32 k = 0; k < 4; ++k) {
        const CSwingJoint* j = joint_->GetJoint(k);
        EXPECT_EQ(j->GetPartNo(), k + 1);
        EXPECT_FLOAT_EQ(j->GetJoint()->GetLength(), k < 3 ? 1.0f : 2.5f) << k;   // to the next node, or fLength
        EXPECT_FLOAT_EQ(j->GetWeight(), weights[k]) << k;
        EXPECT_NEAR(j->GetJoint()->GetLocalDefPos().x, j->GetJoint()->GetLength(), 1e-5f);   // along the root's X
    }
}

TEST_F(SwingJointTest, AnImageWithoutChainsGivesAnInitialisedObjectThatDoesNothing)
{
    Make(JointImage({}));
    EXPECT_TRUE(joint_->IsInit());
    EXPECT_EQ(joint_->GetJointNum(), 0);
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_FLOAT_EQ(Node(5).x, 5.0f);
}

// The first frame shows the plain pose and puts the joints to rest; a chain
// without spring then falls under gravity and hangs straight down, the air
// resistance taking the swing out of it.
TEST_F(SwingJointTest, AChainFallsUnderGravityAndSettlesHangingDown)
{
    Make(JointImage({Chain(1, 4)}));
    Frame();
    EXPECT_FALSE(joint_->IsReset());
    EXPECT_FLOAT_EQ(Node(5).y, 0.0f);
    for (PxSint32 k = 0; k < joint_->GetJointNum(); ++k) EXPECT_EQ(joint_->GetJoint(k)->GetSpeed().Length(), 0.0f);
    Frame();   // the first step only gains speed: the prediction had none
    EXPECT_FLOAT_EQ(Node(5).y, 0.0f);
    Frame();
    EXPECT_LT(Node(5).y, 0.0f);
    float lowest = 0.0f;
    for (int f = 0; f < 60; ++f) {
        Frame();
        lowest = std::min(lowest, Node(5).y);
    }
    EXPECT_LT(lowest, -2.0f);
    EXPECT_LT(Run(2400), 1e-4f);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_NEAR(Node(n).x, 1.0f, 0.02f) << n;
        EXPECT_NEAR(Node(n).y, -float(n - 1), 0.02f) << n;
        EXPECT_NEAR((Node(n) - Node(n - 1)).Length(), 1.0f, 1e-4f) << n;   // the bones keep their lengths
    }
}

// The air resistance takes more of the swing out the higher it is.
TEST_F(SwingJointTest, TheAirResistanceShortensTheSwing)
{
    float previous = 1e9f;
    for (float air : {0.0f, 0.1f, 0.3f}) {
        SCOPED_TRACE(air);
        Reset(6);
        Make(JointImage({Chain(1, 1, 1.0f, air)}));
        float travelled = 0.0f;
        for (int f = 0; f < 300; ++f) {
            const PxVector before = Node(2);
            Frame();
            if (f >= 100) travelled += (Node(2) - before).Length();
        }
        EXPECT_LT(travelled, previous);
        previous = travelled;
        EXPECT_LT(Run(1200), 1e-4f);
    }
}

// A spring toward the rest direction holds the chain up against gravity.
TEST_F(SwingJointTest, ASpringHoldsTheChainBetweenItsRestAndGravity)
{
    Make(JointImage({Chain(1, 1, 1.0f, 0.1f, 0.01f)}));
    EXPECT_LT(Run(900), 1e-4f);
    const PxVector bone = Node(2) - Node(1);
    EXPECT_GT(bone.x, 0.1f);
    EXPECT_LT(bone.x, 0.9f);
    EXPECT_LT(bone.y, -0.1f);
}

TEST_F(SwingJointTest, AnAngleLimitKeepsTheBoneInsideItsCone)
{
    for (int degrees : {0, 30}) {
        SCOPED_TRACE(degrees);
        Reset(6);
        Make(JointImage({Chain(1, 1, 3.0f, 0.1f, 0.0f, degrees)}));
        Run(300);
        const PxVector bone = Node(2) - Node(1);
        const float angle = std::atan2(-bone.y, bone.x) * 180.0f / float(M_PI);
        EXPECT_NEAR(angle, float(degrees), 0.1f);
    }
}

// A square limit bounds the two rest-relative angles separately, each
// between its minimum and its maximum: gravity pulls the bone down or (a
// negative rate) up, a wind along +z or -z sideways.
TEST_F(SwingJointTest, ASquareLimitBoundsTheAnglesAboutTheRest)
{
    struct Case {
        float gravity;
        float down;   // degrees below the rest
    };
    const Case cases[] = {{3.0f, 20.0f}, {-3.0f, -5.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gravity);
        Reset(6);
        auto c = Chain(1, 1, k.gravity);
        c.iLimitType = 1;
        c.iMinY = -10;
        c.iMaxY = 15;
        c.iMinZ = -20;
        c.iMaxZ = 5;
        Make(JointImage({c}));
        Run(300);
        const PxVector bone = Node(2) - Node(1);
        EXPECT_NEAR(std::atan2(-bone.y, bone.x) * 180.0f / float(M_PI), k.down, 0.1f);
    }
    // Sideways the two bounds differ: one wind reaches 10 degrees, the other 15, on opposite sides.
    float side[2] = {};
    for (int w = 0; w < 2; ++w) {
        Reset(6);
        auto c = Chain(1, 1, 0.0f);
        c.iLimitType = 1;
        c.iMinY = -10;
        c.iMaxY = 15;
        c.iMinZ = -20;
        c.iMaxZ = 5;
        Make(JointImage({c}, {}, V(0, 0, w == 0 ? 0.3f : -0.3f)));
        for (int f = 0; f < 300; ++f) Frame();
        const PxVector bone = Node(2) - Node(1);
        side[w] = std::atan2(bone.z, bone.x) * 180.0f / float(M_PI);
    }
    EXPECT_GT(side[0], 0.0f);
    EXPECT_LT(side[1], 0.0f);
    EXPECT_NEAR(std::min(std::abs(side[0]), std::abs(side[1])), 10.0f, 0.1f);
    EXPECT_NEAR(std::max(std::abs(side[0]), std::abs(side[1])), 15.0f, 0.1f);
}

// The push-out leaves a tip on the sphere's shell, which the bone's length
// then pulls back a little: during the fall a tip never goes through, and at
// rest it lies outside.
TEST_F(SwingJointTest, ASphereBelowKeepsTheJointTipsOutside)
{
    const PxVector centre = V(1.0f, -2.2f, 0.05f);   // where the hanging chain's third node would be
    Make(JointImage({Chain(1, 3)}, {Ball(centre, 0.7f, 0.3f, 0.2f)}));
    for (int f = 0; f < 300; ++f) {
        Frame();
        for (int n = 2; n <= 4; ++n) EXPECT_GE((Node(n) - centre).Length(), 0.7f) << f << " " << n;
    }
    EXPECT_LT(Run(1500), 1e-4f);
    for (int n = 2; n <= 4; ++n) EXPECT_GE((Node(n) - centre).Length(), 0.7f + 0.1f - 2e-3f) << n;
    EXPECT_LT(Node(4).y, -1.0f);   // it still fell, and rests against the sphere
}

TEST_F(SwingJointTest, APlaneBelowCatchesTheChain)
{
    SglJointCollision floor{};
    floor.type = SGLJOINT_FLAT_GLOBAL;
    floor.pos0 = V(0, -0.5f, 0);
    floor.pos1 = V(0, 4, 0);   // any length
    auto chain = Chain(1, 3);
    chain.fColRadius = 0.3f;   // a plane catches a tip only within its radius: no faster than that a frame
    Make(JointImage({chain}, {floor}));
    for (int f = 0; f < 300; ++f) {
        Frame();
        for (int n = 2; n <= 4; ++n) EXPECT_GE(Node(n).y, -0.5f + 0.3f - 0.01f) << f << " " << n;
    }
    EXPECT_LT(Run(1500), 1e-4f);
    for (int n = 2; n <= 4; ++n) EXPECT_GE(Node(n).y, -0.5f + 0.3f - 2e-3f) << n;
}

// Neighbouring chains of the same length are tied joint to joint.
TEST_F(SwingJointTest, LinkedChainsMeasureTheirRestDistances)
{
    Reset(8);
    auto a = Chain(1, 2), b = Chain(5, 6);
    a.iNextListConnect = 1;
    b.iPreListConnect = 1;
    b.fConnectSpring = 0.25f;
    Make(JointImage({a, b}));
    ASSERT_EQ(joint_->GetJointNum(), 4);
    EXPECT_EQ(joint_->GetJoint(0)->GetLSJoint(), joint_->GetJoint(2));
    EXPECT_EQ(joint_->GetJoint(1)->GetLSJoint(), joint_->GetJoint(3));
    EXPECT_EQ(joint_->GetJoint(2)->GetRSJoint(), joint_->GetJoint(0));
    EXPECT_EQ(joint_->GetJoint(3)->GetRSJoint(), joint_->GetJoint(1));
    EXPECT_EQ(joint_->GetJoint(3)->GetLSJoint(), nullptr);
    EXPECT_FLOAT_EQ(joint_->GetJoint(0)->GetLLength(), 4.0f);   // tips at x 2 and 6
    EXPECT_FLOAT_EQ(joint_->GetJoint(2)->GetRLength(), 4.0f);
    EXPECT_EQ(joint_->GetJoint(1)->GetRLength(), 0.0f);
}

// The ties pull the predicted tips back to their rest distance: each joint's
// extra force is unit(d) x (rest - |d|) x spring, d from its neighbour's
// prediction to its own, and the speed update adds it (times 1 - air).
TEST_F(SwingJointTest, TheTiesPullThePredictedTipsBackToTheirRestDistance)
{
    Reset(8);
    auto a = Chain(1, 1, 0.0f), b = Chain(5, 5, 0.0f);   // tips at x 2 and 6: rest distance 4
    a.iNextListConnect = b.iPreListConnect = 1;
    a.fConnectSpring = b.fConnectSpring = 0.25f;
    Make(JointImage({a, b}));
    Frame();   // at rest
    CSwingJoint* near = joint_->GetJoint(0);
    CSwingJoint* far = joint_->GetJoint(1);
    struct Case {
        float push;   // speed given to the far tip along +x
        float pull;   // the force on the near tip, along +x
    };
    for (const Case c : {Case{1.0f, 0.25f}, Case{-1.0f, -0.25f}}) {
        SCOPED_TRACE(c.push);
        near->ResetSpeed();
        far->ResetSpeed();
        const PxVector push(c.push, 0, 0);
        far->AddSpeed(&push);
        joint_->Pre(nullptr);   // predictions 2 and 6 + push, then the ties
        for (CSwingJoint* j : {near, far}) {
            const PxVector at = *j->GetPrePos();
            j->CSwingBase::Calc(&at, &at);   // no correction, no spring: the tie alone
        }
        EXPECT_NEAR(near->GetSpeed().x, c.pull * 0.9f, 1e-6f);
        EXPECT_NEAR(far->GetSpeed().x, c.push - c.pull * 0.9f, 1e-6f);
        EXPECT_EQ(near->GetSpeed().z, 0.0f);
    }
}

// The wind blows each axis between 0 and its maximum (a negative maximum the
// other way), in world axes (type 0), turned by the parent's matrix (1) or by
// the joint's own (2). Without gravity the chain swings out along the wind,
// seen in the node list, the joint's own space.
TEST_F(SwingJointTest, TheWindBlowsTheChainInTheAxesOfItsType)
{
    PxMatrix tilted;   // a quarter turn about X
    PxMatrixUnit(tilted);
    PxMatrixRotateX(tilted, 16384);
    PxMatrix unit;
    PxMatrixUnit(unit);
    struct Case {
        int type;
        float wind;          // maximum along z
        bool bodyTilted, parentTilted;
    };
    const Case cases[] = {
        {0, 0.2f, false, false}, {0, -0.2f, false, false}, {0, 0.2f, true, false},
        {2, 0.2f, true, false},  {1, 0.2f, false, true},   {1, 0.2f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " wind " << c.wind << " body " << c.bodyTilted
                                        << " parent " << c.parentTilted);
        Reset(6);
        Make(JointImage({Chain(1, 4, 0.0f)}, {}, V(0, 0, c.wind), 0.0f, c.type));
        const PxMatrix& body = c.bodyTilted ? tilted : unit;
        const PxMatrix& parentMatrix = c.parentTilted ? tilted : unit;
        joint_->SetMatrix(reinterpret_cast<const QmMatrix*>(&body));
        const std::vector<uint8_t> none = JointImage({});
        SglKp4SwingJoint parent(none.data(), none.size(), nullptr, 0, list_.data(), PxSint32(list_.size()));
        parent.SetMatrix(reinterpret_cast<const QmMatrix*>(&parentMatrix));
        // The wind's direction in the world, then in the joint's own space.
        PxVector world(0, 0, c.wind > 0 ? 1.0f : -1.0f), own;
        if (c.type == 1) PxMatrixCalcVector(world, parentMatrix, PxVector(world));
        if (c.type == 2) PxMatrixCalcVector(world, body, PxVector(world));
        PxMatrix back;
        PxMatrixInvert(back, body);
        PxMatrixCalcVector(own, back, world);
        const PxVector rest = Node(5);
        for (int f = 0; f < 300; ++f) Frame(&parent);
        const PxVector moved = Node(5) - rest;
        EXPECT_GT(moved.Dot(&own), 1.0f) << moved.x << " " << moved.y << " " << moved.z;
        PxVector across(0, 0, 0);
        PxVectorOuterProduct(across, own, V(1, 0, 0));
        EXPECT_LT(std::abs(moved.Dot(&across)), 0.05f) << moved.x << " " << moved.y << " " << moved.z;
        joint_.reset();
    }
}

// The swung rotation replaces the node's (blend 0 or less) or is blended
// toward the animated one (1: the animation alone).
TEST_F(SwingJointTest, TheBlendRateMixesTheSwungRotationWithTheAnimatedOne)
{
    for (float blend : {0.0f, 1.0f, 0.5f}) {
        SCOPED_TRACE(blend);
        Reset(6);
        Make(JointImage({Chain(1, 1, 3.0f)}, {}, V(0, 0, 0), blend));
        Run(100);
        const PxVector bone = Node(2) - Node(1);
        const float swung = std::atan2(-joint_->GetJoint(0)->GetCalcMatrix()->m[1], joint_->GetJoint(0)->GetCalcMatrix()->m[0]);
        const float shown = std::atan2(-bone.y, bone.x);
        EXPECT_NEAR(shown, swung * (1.0f - std::max(blend, 0.0f)), 1e-3f);
    }
}

TEST_F(SwingJointTest, CopyAndBlendTouchOnlyTheRotation)
{
    PxMatrix dst, src;
    PxMatrixUnit(dst);
    PxMatrixTranslateXYZ(dst, 4, 5, 6);
    PxMatrixUnit(src);
    PxMatrixRotateZ(src, 16384);
    PxMatrix copied = dst;
    CopyMatrixRotation(&copied, &src);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(copied.m[i], src.m[i]) << i;
    EXPECT_EQ(copied.m[12], 4.0f);
    PxMatrix half = dst;
    BlendMatrixRotation(&half, &src, 0.5f);
    EXPECT_NEAR(std::atan2(half.m[1], half.m[0]), float(M_PI) / 4, 1e-5f);
    EXPECT_EQ(half.m[14], 6.0f);
}

TEST_F(SwingJointTest, NodesAreConvertedThroughTheList)
{
    Make(JointImage({Chain(1, 2)}));
    QmMatrix out, coordinate;
    PxMatrix c;
    PxMatrixUnit(c);
    PxMatrixTranslateY(c, 10.0f);
    std::memcpy(&coordinate, &c, sizeof c);
    EXPECT_EQ(joint_->GetNodeConverted(&out, &coordinate, 3), 1u);
    EXPECT_FLOAT_EQ(out.m[12], 3.0f);
    EXPECT_FLOAT_EQ(out.m[13], 10.0f);
    EXPECT_EQ(joint_->GetNodeConverted(&out, nullptr, 2), 1u);
    EXPECT_FLOAT_EQ(out.m[13], 0.0f);
    EXPECT_EQ(SglKp4SwingJoint::GetId(), 0u);
    EXPECT_EQ(joint_->AttachResource(nullptr), 0u);
}

// Records outside the node list, linked to no neighbour or to one of another
// length: the debug configuration stops with the assertion report, release
// refuses the image with its message and leaves the object without joints.
TEST_F(SwingJointTest, ChainRecordsBreakingTheRulesAreRefused)
{
    auto last = Chain(5, 5);
    auto firstLinked = Chain(1, 2);
    firstLinked.iPreListConnect = 1;
    auto lastLinked = Chain(1, 2);
    lastLinked.iNextListConnect = 1;
    auto a = Chain(1, 2), b = Chain(3, 3);
    a.iNextListConnect = 1;
    const struct {
        std::vector<SglKp4SwingJoint::SglKp4SwingJointParam> records;
        const char* report;
    } cases[] = {
        {{Chain(0, 2)}, "iStartNode - 1 >= 0"},
        {{Chain(INT32_MIN, INT32_MIN + 3)}, "iStartNode - 1 >= 0"},   // the subtraction would overflow
        {{Chain(1, 6)}, "iEndNode < m_NodeNum"},
        {{last}, "iEndNode \\+ 1 < m_NodeNum"},
        {{Chain(4, 2)}, "iStartNode <= iEndNode \\+ 1"},
        {{firstLinked}, "i > 0"},
        {{lastLinked}, "i \\+ 1 < nParam"},
        {{a, b}, "same node count as the next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const std::vector<uint8_t> image = JointImage(c.records);
#if PX_DEBUG
        EXPECT_DEATH(
            {
                dup2(2, 1);
                SglKp4SwingJoint s(image.data(), image.size(), nullptr, 0, list_.data(), PxSint32(list_.size()));
            },
            c.report);
#else
        PxCaptureOutput out;
        Make(image);
        EXPECT_FALSE(joint_->IsInit());
        EXPECT_EQ(joint_->GetJointNum(), 0);
        EXPECT_NE(out.Text().find("refused"), std::string::npos);
        Frame();
#endif
    }
    auto ok = Chain(5, 5);
    ok.iJointType = 1;   // the last joint of a fixed length needs no node after it
    Make(JointImage({ok}));
    EXPECT_TRUE(joint_->IsInit());
    // A record of no joints between two chains is taken and adds none.
    Make(JointImage({Chain(1, 2), Chain(3, 2), Chain(3, 4)}));
    EXPECT_TRUE(joint_->IsInit());
    EXPECT_EQ(joint_->GetJointNum(), 4);
}

// The chain records and the header come from a file: a number of them that
// is not finite refuses the image with its message (no joints, the plain
// pose), and a blend rate is a share: beyond 1 it keeps the animated
// rotation, as 1 does, instead of rotations that are no numbers.
TEST_F(SwingJointTest, NumbersThatAreNotFiniteRefuseTheImageAndTheBlendRateIsAShare)
{
    using Record = SglKp4SwingJoint::SglKp4SwingJointParam;
    const struct {
        const char* name;
        void (*set)(Record&, float);
    } fields[] = {
        {"fLength", [](Record& r, float v) { r.fLength = v; }},
        {"fWaight", [](Record& r, float v) { r.fWaight = v; }},
        {"fWDiff", [](Record& r, float v) { r.fWDiff = v; }},
        {"fSpring", [](Record& r, float v) { r.fSpring = v; }},
        {"fAirRegist", [](Record& r, float v) { r.fAirRegist = v; }},
        {"fGravRate", [](Record& r, float v) { r.fGravRate = v; }},
        {"fColRadius", [](Record& r, float v) { r.fColRadius = v; }},
        {"fConnectSpring", [](Record& r, float v) { r.fConnectSpring = v; }},
    };
    PxCaptureOutput out;
    const auto refused = [&](const std::vector<uint8_t>& image) {
        out.Clear();
        Reset(6);
        EXPECT_EQ(SglSwingJointImageCheck(image.data(), image.size()), SGLSWING_IMAGE_NUMBER);
        Make(image);
        EXPECT_FALSE(joint_->IsInit());
        EXPECT_EQ(joint_->GetJointNum(), 0);
        EXPECT_NE(out.Text().find("CreateSglSwingJointData : a number of the image is not finite\n"),
                  std::string::npos);
        for (int f = 0; f < 5; ++f) Frame();
        EXPECT_FLOAT_EQ(Node(5).x, 5.0f);
    };
    for (const auto& field : fields) {
        for (float v : {NAN, INFINITY}) {
            SCOPED_TRACE(::testing::Message() << field.name << " " << v);
            auto r = Chain(1, 4);
            r.iJointType = 1;   // the last joint takes fLength
            field.set(r, v);
            refused(JointImage({r}));
        }
    }
    for (float v : {NAN, -INFINITY}) {
        SCOPED_TRACE(v);
        refused(JointImage({Chain(1, 4)}, {}, V(0, 0, 0), v));
        refused(JointImage({Chain(1, 4)}, {}, V(0, v, 0)));
    }
    // The fixed length of a record whose last joint reaches the next node is not read.
    auto unread = Chain(1, 3);
    unread.fLength = NAN;
    Reset(6);
    Make(JointImage({unread}));
    EXPECT_TRUE(joint_->IsInit());

    const auto pose = [&](float blend) {
        Reset(6);
        Make(JointImage({Chain(1, 4, 1.0f, 0.1f, 0.5f)}, {}, V(0, 0, 0), blend));
        for (int f = 0; f < 20; ++f) Frame();
        return list_;
    };
    const std::vector<PxMatrix> kept = pose(1.0f);
    for (float blend : {2.0f, 3e38f}) {
        SCOPED_TRACE(blend);
        const std::vector<PxMatrix> got = pose(blend);
        for (size_t n = 0; n < got.size(); ++n)
            for (int e = 0; e < 16; ++e) EXPECT_NEAR(got[n].m[e], kept[n].m[e], 1e-5f) << n << " " << e;
    }
}
