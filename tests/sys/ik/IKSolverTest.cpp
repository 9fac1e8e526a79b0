// IK solvers on hand-made chains: the two-bone law of cosines (reach, out of
// reach, folded, bend side), the up-vector rules, the one-bone aim, and the
// node evaluation with its IK roles and callbacks.
#include "IKControler.h"

#include "DvMatrixShot.h"
#include "Math/qnMath.h"
#include "Node/qnMotion.h"
#include "Node/qnObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Absolute tolerance for each component; the chains are a few units long, so rounding in the sines
// and square roots stays below it.
constexpr float kTol = 1e-4f;

struct V3 {
    float x, y, z;
};

void ExpectNear(const V3& got, const V3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}
V3 Pos(const PxMatrix& m) { return {m.m[12], m.m[13], m.m[14]}; }
// Axis c starts at element 4 * c and the position sits in 12 to 14, so Axis(m, 1) reads elements
// 4, 5 and 6.
V3 Axis(const PxMatrix& m, int c) { return {m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]}; }
// The point at local (x, 0, 0): the end of a bone of length x.
V3 Tip(const PxMatrix& m, float x) { return {m.m[12] + x * m.m[0], m.m[13] + x * m.m[1], m.m[14] + x * m.m[2]}; }

PxMatrix Translation(float x, float y, float z)
{
    PxMatrix m;
    qnMakeTranslateMatrix(m.QNGLCast(), x, y, z);
    return m;
}

// The axis must have unit length. The quaternion takes half the angle, hence 360 and not 180: 90
// degrees gives h = pi / 4 and a w of about 0.707.
QNS_QUATERNION AxisAngle(float x, float y, float z, float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

// A chain of nodes along X: node 0 at the origin, then bones of the given
// lengths, each node the only child of the one before. Unit rotations.
struct Chain {
    std::vector<QNS_NODE> nodes;
    std::vector<QNS_TRS>  trs;
    // Points into this chain's own node vector, so the vector must not be resized after
    // construction, and a copied Chain would still refer to the nodes of its source.
    QNS_OBJECT            obj{};

    explicit Chain(std::vector<float> bones)
    {
        const size_t n = bones.size() + 1;
        nodes.resize(n);
        trs.resize(n);
        for (size_t i = 0; i < n; ++i) {
            QNS_NODE& nd = nodes[i];
            nd = QNS_NODE{};
            nd.iMatrix = -1;
            nd.iParent = Sint16(int(i) - 1);
            nd.iChild = i + 1 < n ? Sint16(i + 1) : Sint16(-1);
            nd.iSibling = -1;
            nd.Scaling = {1, 1, 1};
            // A node's translation is the bone that leads to it, so Chain({3, 4}) has offsets 0, 3
            // and 4 and its nodes rest at x = 0, 3 and 7.
            const float len = i == 0 ? 0.0f : bones[i - 1];
            trs[i] = QNS_TRS{{len, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        }
        obj.nNode = Sint32(n);
        obj.pNodeList = nodes.data();
    }
};

// Everything but the target, the up-vector type and the bend side starts at zero; a test that
// needs an up vector, an angle or a twist sets it on the returned setup.
IKSetupData MakeSetup(eIKUpVecType type, V3 target, bool zpref = true)
{
    IKSetupData d;
    d.eff = PxVector(target.x, target.y, target.z);
    d.eff_offset = PxVector(0, 0, 0);
    d.upvec_type = type;
    d.upvec_vec = PxVector(0, 0, 0);
    d.upvec_angle = 0;
    d.add_angle = 0;
    d.zpref = zpref ? 1 : 0;
    return d;
}

// ---- two bones ------------------------------------------------------------------

// Bones 3 and 4: a target 5 away makes a right angle at the knee (3-4-5).
struct TwoBoneCase {
    const char*    name;
    eIKUpVecType   type;
    V3             jnt1Pos;
    float          jnt1TurnZ;      // degrees; the parent's orientation at joint 1
    V3             target;
    bool           zpref;
    // In units of 65536 a turn, so 16384 is a quarter turn, unlike jnt1TurnZ, which is in degrees.
    PxSint32       upvecAngle;
    // Used by the IKUPVEC_VEC rows as a point, not a direction: with joint 1 at z = 10, the point
    // z = 3 lies on its -z side.
    V3             upvec;
    QNS_QUATERNION jnt1Rot;        // joint 1's own TRS rotation (motion up vector)
    PxSint32       addAngle;
    V3             knee;           // expected joint 2 position
    V3             effector;       // expected end of bone 2
};

// With the target 5 away, the cosine at joint 1 is (9 + 25 - 16) / (2 * 3 * 5) = 0.6, so the knee
// lies 1.8 along the aim line and 2.4 off it; the rows differ in which way the 2.4 goes. Reach
// ends at 3 + 4 = 7, where the chain is straight, and at 4 - 3 = 1: for a target 0.5 away bone 1
// points backward to -3 and bone 2 comes back to 1.
const TwoBoneCase kTwoBone[] = {
    {"reach bends to the up side", IKUPVEC_MOTION, {0, 0, 0}, 0, {5, 0, 0}, true, 0, {}, {0, 0, 0, 1}, 0,
     {1.8f, 2.4f, 0}, {5, 0, 0}},
    {"zpref off mirrors about the aim line", IKUPVEC_MOTION, {0, 0, 0}, 0, {5, 0, 0}, false, 0, {}, {0, 0, 0, 1}, 0,
     {1.8f, -2.4f, 0}, {5, 0, 0}},
    {"out of reach goes straight at the target", IKUPVEC_MOTION, {0, 0, 0}, 0, {10, 0, 0}, true, 0, {}, {0, 0, 0, 1},
     0, {3, 0, 0}, {7, 0, 0}},
    {"too close folds the chain", IKUPVEC_MOTION, {0, 0, 0}, 0, {0.5f, 0, 0}, true, 0, {}, {0, 0, 0, 1}, 0,
     {-3, 0, 0}, {1, 0, 0}},
    {"angle turns the bend plane", IKUPVEC_ANGLE, {0, 0, 0}, 0, {5, 0, 0}, true, 16384, {}, {0, 0, 0, 1}, 0,
     {1.8f, 0, 2.4f}, {5, 0, 0}},
    {"vector takes the side of the point", IKUPVEC_VEC, {0, 0, 0}, 0, {5, 0, 0}, true, 0, {2, 0, -7}, {0, 0, 0, 1},
     0, {1.8f, 0, -2.4f}, {5, 0, 0}},
    {"vector is a position seen from joint 1", IKUPVEC_VEC, {0, 0, 10}, 0, {5, 0, 10}, true, 0, {2, 0, 3},
     {0, 0, 0, 1}, 0, {1.8f, 0, 7.6f}, {5, 0, 10}},
    {"motion turns the up vector by joint 1's rotation", IKUPVEC_MOTION, {0, 0, 0}, 0, {5, 0, 0}, true, 0, {},
     AxisAngle(1, 0, 0, 90), 0, {1.8f, 0, 2.4f}, {5, 0, 0}},
    {"added twist comes after the up vector", IKUPVEC_MOTION, {0, 0, 0}, 0, {5, 0, 0}, true, 0, {}, {0, 0, 0, 1},
     -16384, {1.8f, 0, -2.4f}, {5, 0, 0}},
    {"the parent's orientation is the frame", IKUPVEC_MOTION, {0, 0, 0}, 90, {0, 5, 0}, true, 0, {}, {0, 0, 0, 1},
     0, {-2.4f, 1.8f, 0}, {0, 5, 0}},
};

TEST(IKCalc2Bone, LawOfCosinesAndUpVectorRules)
{
    for (const TwoBoneCase& c : kTwoBone) {
        SCOPED_TRACE(c.name);
        Chain chain({3, 4});
        // Joint 1's own rotation goes in through the TRS list, while the parent's orientation goes
        // in through j1 below; the table varies the two separately to tell their effects apart.
        chain.trs[0].Rotation = c.jnt1Rot;
        IKSetupData d = MakeSetup(c.type, c.target, c.zpref);
        d.upvec_angle = c.upvecAngle;
        d.upvec_vec = PxVector(c.upvec.x, c.upvec.y, c.upvec.z);
        d.add_angle = c.addAngle;
        PxMatrix j1 = Translation(c.jnt1Pos.x, c.jnt1Pos.y, c.jnt1Pos.z);
        const float r = c.jnt1TurnZ * 3.14159265f / 180.0f;
        // Turning j1 in place keeps its position and gives the solver the parent's frame. At 90
        // degrees the frame's Y is world -x, which is why the knee of the last row is at x = -2.4.
        qnRotateZMatrixSinCos(j1.QNGLCast(), j1.QNGLCast(), std::sin(r), std::cos(r));
        PxMatrix j2{};
        // The last argument is the node index of joint 1; joint 2 and the effector are the child
        // and grandchild, whose translations supply the lengths 3 and 4.
        IKCalc2Bone(&d, &j1, &j2, &chain.obj, chain.trs.data(), 0);

        ExpectNear(Pos(j1), c.jnt1Pos, "joint 1 stays");
        ExpectNear(Pos(j2), c.knee, "knee");
        // The solver returns no matrix for the effector, so its place is worked out as the end of
        // the 4 long bone along joint 2's X axis.
        ExpectNear(Tip(j2, 4), c.effector, "effector");
    }
}

TEST(IKCalc2Bone, EffectorOffsetAddsThePositionAndUsesItsOwnUpVector)
{
    // A target straight along the motion up vector (0, 3, 0) would leave no
    // bend plane; the offset form's (5, 3, 0) bends toward +x.
    Chain chain({3, 4});
    IKSetupData d = MakeSetup(IKUPVEC_MOTION, {0, 3, 0});
    PxMatrix j1 = Translation(0, 0, 0), j2{};
    const PxVector pos(0, 2, 0);
    // Position and target add up to (0, 5, 0), again 5 away, so the knee is 1.8 up the aim line
    // and 2.4 off it toward +x.
    IKCalc2BoneEffOffset(&pos, &d, &j1, &j2, &chain.obj, chain.trs.data(), 0);
    ExpectNear(Pos(j2), {2.4f, 1.8f, 0}, "knee");
    ExpectNear(Tip(j2, 4), {0, 5, 0}, "effector");
}

TEST(IKCalc2Bone, AChainTheNodeTableDoesNotHoldIsLeftAlone)
{
    Chain chain({3});   // joint 2 has no child
    IKSetupData d = MakeSetup(IKUPVEC_MOTION, {5, 0, 0});
    // Both matrices start with distinct positions, so that a write to either would show. The
    // comparison is exact because nothing may be computed, not even a result equal within
    // rounding.
    PxMatrix j1 = Translation(1, 2, 3), j2 = Translation(9, 9, 9);
    const PxMatrix j1Before = j1, j2Before = j2;
    IKCalc2Bone(&d, &j1, &j2, &chain.obj, chain.trs.data(), 0);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(j1.m[k], j1Before.m[k]);
        EXPECT_EQ(j2.m[k], j2Before.m[k]);
    }
}

// ---- one bone -------------------------------------------------------------------

struct OneBoneCase {
    const char*  name;
    eIKUpVecType type;
    V3           upvec;
    V3           x, y, z;   // expected axes
};

// The target is straight up, so X must become (0, 1, 0) in each row and only the twist differs.
// The up vector counts by its part across X: (5, 13, 0) leaves (5, 0, 0), so Y is (1, 0, 0), and Z
// follows as X cross Y, (0, 0, -1).
const OneBoneCase kOneBone[] = {
    {"angle 0 keeps the aim turn", IKUPVEC_ANGLE, {}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {"motion up vector (5, 13, 0) puts Y on its side", IKUPVEC_MOTION, {}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {"vector up puts Y toward the point", IKUPVEC_VEC, {0, 0, 4}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
};

TEST(IKCalc1Bone, AimsXAtTheTargetAndTwistsByTheUpVectorRule)
{
    for (const OneBoneCase& c : kOneBone) {
        SCOPED_TRACE(c.name);
        Chain chain({2});
        IKSetupData d = MakeSetup(c.type, {0, 5, 0});
        d.upvec_vec = PxVector(c.upvec.x, c.upvec.y, c.upvec.z);
        PxMatrix j1 = Translation(0, 0, 0);
        IKCalc1Bone(&d, &j1, &chain.obj, chain.trs.data(), 0);
        ExpectNear(Axis(j1, 0), c.x, "X");
        ExpectNear(Axis(j1, 1), c.y, "Y");
        ExpectNear(Axis(j1, 2), c.z, "Z");
        // Aiming turns the joint but must not move it; the target's distance of 5 against a bone
        // of 2 plays no part in the axes.
        ExpectNear(Pos(j1), {0, 0, 0}, "position");
    }
}

TEST(IKCalc1Bone, AddedTwistAppliesForEveryType)
{
    Chain chain({2});
    IKSetupData d = MakeSetup(IKUPVEC_ANGLE, {0, 5, 0});
    // Without the twist, Y would end at (-1, 0, 0) and Z at (0, 0, 1), as in the first row of
    // kOneBone.
    d.add_angle = 16384;   // Y onto the old Z
    PxMatrix j1 = Translation(0, 0, 0);
    IKCalc1Bone(&d, &j1, &chain.obj, chain.trs.data(), 0);
    ExpectNear(Axis(j1, 0), {0, 1, 0}, "X");
    ExpectNear(Axis(j1, 1), {0, 0, 1}, "Y");
}

// ---- node evaluation ------------------------------------------------------------

struct CallbackLog {
    int          calls = 0;
    bool         answer = false;
    // A non-null start value that is only compared, never followed: a recorded null then proves
    // that the callback was really handed no setup.
    IKSetupData* lastSetup = reinterpret_cast<IKSetupData*>(1);
    int          lastNode = -1;
};

// The data pointer of the tree entry must be a CallbackLog. The answer returned is the one the
// test stored there, which decides whether an effector's chain is solved.
bool Record(ZtMatrixQNGL*, IKSetupData* setup, int node, void* data)
{
    auto* log = static_cast<CallbackLog*>(data);
    ++log->calls;
    log->lastSetup = setup;
    log->lastNode = node;
    return log->answer;
}

// Evaluates with no base matrix and returns one matrix per node. The tree is indexed by node, so
// it needs as many entries as the chain has nodes; a null tree gives the plain pose to compare
// with.
std::vector<PxMatrix> Evaluate(const Chain& chain, const std::vector<IKNodeTree>* tree)
{
    std::vector<PxMatrix> m(chain.nodes.size());
    IKNnCalcMatrixListTRSList(m.data(), &chain.obj, chain.trs.data(), nullptr, tree ? tree->data() : nullptr);
    return m;
}

void ExpectSame(const std::vector<PxMatrix>& a, const std::vector<PxMatrix>& b)
{
    // A size mismatch leaves this helper at once, which keeps the loop below from reading past the
    // shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[i].m[k], b[i].m[k], 1e-5f) << "node " << i << " element " << k;
}

TEST(IKNnCalcMatrixListTRSList, WithoutRolesMatchesTheRenderSystemsEvaluation)
{
    // Rotations, a scale, a node taking the base rotation, normalised columns,
    // under a turned and moved base.
    Chain chain({2, 3, 1});
    chain.trs[0].Rotation = AxisAngle(0, 0, 1, 30);
    chain.trs[1].Rotation = AxisAngle(0, 1, 0, -45);
    chain.trs[1].Scaling = {2, 1, 0.5f, 0};
    chain.trs[2].Rotation = AxisAngle(1, 0, 0, 60);
    chain.nodes[2].fType = 0x1000;
    chain.nodes[3].fType = 0x40000 | 0x100000;
    PxMatrix base = Translation(1, -2, 3);
    // 5000 units are about 27.5 degrees, so the base mixes the x and z axes and an error in the
    // order of multiplication would show.
    qnRotateYMatrix(base.QNGLCast(), base.QNGLCast(), 5000);

    std::vector<PxMatrix> ik(4), ref(4);
    IKNnCalcMatrixListTRSList(ik.data(), &chain.obj, chain.trs.data(), &base, nullptr);
    // The reference takes rows of sixteen floats, so the casts rely on PxMatrix being exactly
    // that, without padding between list elements.
    DvQnCalcMatrixListTRSList(reinterpret_cast<float(*)[16]>(ref.data()), &chain.obj, chain.trs.data(),
                              reinterpret_cast<float(*)[16]>(&base), nullptr);
    ExpectSame(ik, ref);
}

TEST(IKNnCalcMatrixListTRSList, EffectorCallbackAnsweringFalseKeepsThePoseAndRunsOnce)
{
    Chain chain({3, 4, 1});
    // The resting chain hangs down to (0, -7, 0), far from the target (5, 0, 0), so a solve made
    // in spite of the false answer would change the pose visibly.
    chain.trs[0].Rotation = AxisAngle(0, 0, 1, -90);
    IKSetupData d = MakeSetup(IKUPVEC_MOTION, {5, 0, 0});
    CallbackLog log;
    std::vector<IKNodeTree> tree(4);
    // The role sits on the effector, node 2; the joints it would solve are the two nodes before
    // it, 0 and 1.
    tree[2] = {IKNODE_2BONE_CALLBACK, &d, &Record, &log};
    ExpectSame(Evaluate(chain, &tree), Evaluate(chain, nullptr));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.lastNode, 2);
    EXPECT_EQ(log.lastSetup, &d);
}

TEST(IKNnCalcMatrixListTRSList, EffectorCallbackAnsweringTrueSolvesTheChainBeforeIt)
{
    // Joints 0 and 1, effector 2, and node 3 hanging from the effector.
    Chain chain({3, 4, 1});
    // The unsolved effector would be at (0, -7, 0). Pulled up to 5 away, the knee drops 1.8 and
    // moves 2.4 toward +x.
    IKSetupData d = MakeSetup(IKUPVEC_MOTION, {0, -5, 0}, true);
    chain.trs[0].Rotation = AxisAngle(0, 0, 1, -90);   // pointing down, Y toward +x
    CallbackLog log;
    log.answer = true;
    std::vector<IKNodeTree> tree(4);
    tree[2] = {IKNODE_2BONE_CALLBACK, &d, &Record, &log};
    const std::vector<PxMatrix> m = Evaluate(chain, &tree);
    EXPECT_EQ(log.calls, 1);   // evaluated again from its new parent, without a second call
    ExpectNear(Pos(m[2]), {0, -5, 0}, "effector on the target");
    ExpectNear(Pos(m[1]), {2.4f, -1.8f, 0}, "knee toward joint 1's Y side");
    // Node 3 is 1 along the effector's X axis, so this holds only if the effector's matrix was
    // rebuilt before its child was evaluated.
    ExpectNear(Tip(m[2], 1), Pos(m[3]), "child follows the solved effector");
}

TEST(IKNnCalcMatrixListTRSList, OneBoneCallbackAimsTheJointBeforeIt)
{
    Chain chain({2, 2});
    IKSetupData d = MakeSetup(IKUPVEC_ANGLE, {4, 2, 0});
    CallbackLog log;
    log.answer = true;
    std::vector<IKNodeTree> tree(3);
    tree[2] = {IKNODE_1BONE_CALLBACK, &d, &Record, &log};
    const std::vector<PxMatrix> m = Evaluate(chain, &tree);
    EXPECT_EQ(log.calls, 1);
    // Joint 1 is at (2, 0, 0) and sees the target at (2, 2, 0), 45 degrees up. The bone of 2
    // covers sqrt(2) each way and stops short of the target, since aiming does not stretch it.
    const float r = std::sqrt(2.0f);
    ExpectNear(Pos(m[2]), {2 + r, r, 0}, "end aimed at the target from joint 1");
}

TEST(IKNnCalcMatrixListTRSList, JointRolesSolveWithoutCallbacks)
{
    Chain chain({3, 4});
    IKSetupData two = MakeSetup(IKUPVEC_MOTION, {5, 0, 0});
    std::vector<IKNodeTree> tree(3);
    // Both joints name the same setup, so one target drives the pair, and no callback is needed
    // because these roles ask for no answer.
    tree[0] = {IKNODE_2BONE_JNT1, &two, nullptr, nullptr};
    tree[1] = {IKNODE_2BONE_JNT2, &two, nullptr, nullptr};
    std::vector<PxMatrix> m = Evaluate(chain, &tree);
    ExpectNear(Pos(m[1]), {1.8f, 2.4f, 0}, "knee");
    ExpectNear(Pos(m[2]), {5, 0, 0}, "effector");

    Chain one({2});
    IKSetupData aim = MakeSetup(IKUPVEC_ANGLE, {0, 0, 7});
    std::vector<IKNodeTree> tree1(2);
    tree1[0] = {IKNODE_1BONE_JNT, &aim, nullptr, nullptr};
    // The target is 7 away along z but the bone is 2 long, so the tip ends at z = 2. The
    // assignment also shrinks the list to this chain's two nodes.
    m = Evaluate(one, &tree1);
    ExpectNear(Pos(m[1]), {0, 0, 2}, "tip aimed at the target");
}

TEST(IKNnCalcMatrixListTRSList, PlainCallbackIsToldWithNoSetupAndItsAnswerIgnored)
{
    Chain chain({3, 4});
    CallbackLog log;
    // True is the answer that would start a solve on an effector role; here the pose must still
    // equal the plain one.
    log.answer = true;
    std::vector<IKNodeTree> tree(3);
    tree[1] = {IKNODE_CALLBACK, nullptr, &Record, &log};
    ExpectSame(Evaluate(chain, &tree), Evaluate(chain, nullptr));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.lastNode, 1);
    EXPECT_EQ(log.lastSetup, nullptr);
}

TEST(IKNnCalcMatrixListTRSList, EffectorRolesWithoutTheirJointsAreEvaluatedNormally)
{
    // Effector roles on nodes 0 and 1: the joints would lie before node 0.
    Chain chain({3, 4});
    IKSetupData d = MakeSetup(IKUPVEC_MOTION, {5, 0, 0});
    CallbackLog log;
    log.answer = true;
    std::vector<IKNodeTree> tree(3);
    // A one-bone role needs the node before it and a two-bone role the two before it, so node 0
    // lacks its joint and node 1 has only one of two. The answer is set to true, yet neither
    // callback may even be asked, hence the zero calls below.
    tree[0] = {IKNODE_1BONE_CALLBACK, &d, &Record, &log};
    tree[1] = {IKNODE_2BONE_CALLBACK, &d, &Record, &log};
    ExpectSame(Evaluate(chain, &tree), Evaluate(chain, nullptr));
    EXPECT_EQ(log.calls, 0);
}

}  // namespace
