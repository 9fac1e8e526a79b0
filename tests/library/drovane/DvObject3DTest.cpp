// 3D objects over a generated cube model and motions, with the render system
// running headless: binding and invalidation, links, node rules through the
// node-matrix calculation, handed-in matrices, texture scroll, stage
// textures, the entries a draw records, copies, and release without leaks.
#include "DvEnv.h"
#include "DvEnvEntryModel.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvMatrixShot.h"
#include "DvModelTestSupport.h"
#include "DvObjectManager.h"
#include "DvQmkSortManager.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "PxHeap.h"
#include "QmkSystem.h"
#include "ZtTestSupport.h"
#include "qnBinFileWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reports print in the debug configuration; release compiles their text out.
void ExpectReported(const std::string& text, const char* message)
{
#if PX_DEBUG
    EXPECT_NE(text.find(message), std::string::npos) << message;
#else
    EXPECT_EQ(text.find(message), std::string::npos) << message;
#endif
}

// The translation sits in elements 12 to 14, the layout that the expected values in these tests
// read back.
PxMatrix Translation(float x, float y, float z)
{
    PxMatrix m = PX_UNIT_MATRIX;
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// A model or motion container over its own copy of a generated file.
struct Image {
    explicit Image(const std::vector<const char*>& tags) : bytes(qnMakeSampleBinFile(tags)) {}
    std::vector<Uint8> bytes;
};

// Fixture with the system running headless, one cube model, two motions and a 16-entry environment
// set as the current one. Draws go into that environment, and the tests read the queued entries
// back through Record() instead of looking at pixels.
class DvObject3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
        // That is why the pointers start as null and the saved trap levels have defaults.
        ASSERT_TRUE(system_.Ok());
        trapZt_ = ZtGetErrorTrapLevel();
        trapDv_ = DvNotifyGetTrapLevel();
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        // Several tests provoke errors on purpose. At level MAX the report is printed and the call
        // returns, where the default level would stop the process.
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        model_ = new DvModel(cube_.bytes.data(), PxUint32(cube_.bytes.size()), false);
        ASSERT_FALSE(model_->CheckError());
        ASSERT_EQ(model_->GetType(), DV_CONTAINER_TYPE_USER);
        ASSERT_GT(model_->GetNodeCount(), 0);
        motionA_ = new DvMotion(motions_.bytes.data(), PxUint32(motions_.bytes.size()));
        motionB_ = new DvMotion(motionsB_.bytes.data(), PxUint32(motionsB_.bytes.size()));
        // Environment entries come from the scene runtime's heap.
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        // Sixteen entries bound what one test can draw; the full-queue test relies on reaching
        // this limit.
        env_ = std::make_unique<DvEnv>(16);
        ASSERT_EQ(env_->GetEntrySize(), 16);
        DvEnvSet(env_.get());
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the environment stops being current before it
        // is deleted, and it is deleted before the runtime whose heap holds its entries exits.
        DvEnvSet(nullptr);
        env_.reset();
        QmkExitQuillmarkSystem();
        // Destroy() only puts a container on the delete list, so a frame is run afterwards while
        // the system is still up. Null pointers are skipped for the case where SetUp stopped
        // early.
        for (DvContainer* c : {static_cast<DvContainer*>(model_), static_cast<DvContainer*>(motionA_),
                               static_cast<DvContainer*>(motionB_)})
            if (c) c->Destroy();
        system_.NextFrame();
        ZtSetErrorTrapLevel(trapZt_);
        DvNotifySetTrapLevel(trapDv_);
    }
    // The first record of entry i.
    DvEnvEntryModel* Record(PxSint32 i)
    {
        // Gives null when there is no such entry. The cast relies on the queue holding nothing but
        // model entries, which is so here because only 3D objects draw into it.
        DvQmkEnvEntry* e = env_->_getEntry(i);
        return e ? static_cast<DvEnvEntryModel*>(e->_getDrawBuffer()) : nullptr;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    DvSystemRunning system_;
    Image cube_{{"QHOB"}};
    Image motions_{{"QHMO"}};
    Image motionsB_{{"QHQN", "QHMO"}};
    DvModel* model_ = nullptr;
    DvMotion* motionA_ = nullptr;
    DvMotion* motionB_ = nullptr;
    // 4 << 20 is 4,194,304 bytes. The scene runtime works inside this block, so it has to stay
    // allocated until the runtime has exited.
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
    std::unique_ptr<DvEnv> env_;
    ZtErrorLevel trapZt_ = ZT_ERRORLEVEL_ERROR;
    DvErrorLevel trapDv_ = DV_ERRORLEVEL_ERROR;
};

// ---- without a model ----
TEST_F(DvObject3DTest, WithoutAModelNothingIsDrawnOrReportedAndNodesAreTheIdentity)
{
    DvObject3D o;
    PxCaptureOutput out;
    const PxMatrix m = Translation(1, 2, 3);
    EXPECT_EQ(o.Draw(), 0);
    EXPECT_EQ(o.Draw(&m), 0);
    EXPECT_EQ(o.DrawMultitude(&m, 1), 0);
    EXPECT_EQ(env_->GetEntryNum(), 0);
    // Filled with a translation of 9 beforehand, so finding the identity afterwards proves that
    // the call writes its output even though it returns 0.
    PxMatrix n = Translation(9, 9, 9);
    EXPECT_EQ(o.GetNodeMatrix(&n, 0), 0);
    ExpectMatrixEq(n, PX_UNIT_MATRIX);
    EXPECT_EQ(o.GetNodeCount(), 0);
    EXPECT_EQ(o.CopyNodeMatrix(&m, 1), 0);
    // The capture began before the first draw, so this covers the draws and the node calls
    // together: a missing model is a quiet case, not an error.
    EXPECT_EQ(out.Text(), "");
    o.Destroy();
}

TEST_F(DvObject3DTest, ANewObjectHasTheInitialRecord)
{
    auto* o = new DvObject3D(model_);
    const DvEnvEntryModelWork& w = o->GetModelWork();
    EXPECT_EQ(w._dv_light_switch, 1023u);
    EXPECT_EQ(w._dv_texture_surface_number, -1);
    EXPECT_EQ(w._dv_model, model_);
    EXPECT_NE(w._dv_qn_matrixshot, nullptr);
    // The work record points at the object's own matrix shot and node flags; it does not hold
    // copies of them.
    EXPECT_EQ(w._dv_qn_matrixshot, o->GetMatrixShot());
    EXPECT_EQ(w._dv_qn_nodeflag, o->GetNodeFlag());
    EXPECT_EQ(w._dv_qn_pliableobj, nullptr);
    EXPECT_FALSE(w._dv_qn_duplicatedobj);
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    EXPECT_EQ(o->GetTag(), PX_TAG('D', 'O', 'B', 'J'));
    EXPECT_TRUE(o->CheckReady());
    o->Destroy();
}

// ---- motion and link ----
TEST_F(DvObject3DTest, SetMotionRemembersTheCurrentMotionAndFrameEvenWhenUnchanged)
{
    auto* o = new DvObject3D(model_, motionA_);
    o->SetFrameMotion(4.0f);
    // The calculation clears the invalid mark. Without this step the next check could not tell
    // whether SetMotion() with the same motion leaves the pose valid.
    ASSERT_EQ(o->_calculateNodeMatrix(), 1);
    ASSERT_FALSE(o->_isNodeMatrixInvalid());
    o->SetMotion(motionA_);
    EXPECT_FALSE(o->_isNodeMatrixInvalid());
    // The remembered motion and frame now feed the one- and two-argument links.
    o->SetLink(0.25f);
    // SetLink() was given a rate only, so motion and frame come from what SetMotion() remembered:
    // motionA_ at frame 4, the frame that was current at that call.
    EXPECT_EQ(o->GetModelWork()._dv_motion2, motionA_);
    EXPECT_EQ(o->GetModelWork()._dv_frame2, 4.0f);
    o->SetMotion(motionB_);
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->Destroy();
}

TEST_F(DvObject3DTest, FrameChangesAndNaNInvalidate)
{
    auto* o = new DvObject3D(model_, motionA_);
    o->_calculateNodeMatrix();
    // A new object already stands at frame 0, so setting 0 is no change and the calculated pose
    // stays valid.
    o->SetFrameMotion(0.0f);
    EXPECT_FALSE(o->_isNodeMatrixInvalid());
    o->SetFrameMotion(1.0f);
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->_calculateNodeMatrix();
    o->SetFrameMotion(NAN);
    o->_calculateNodeMatrix();
    // NaN compares unequal even to itself. Setting it a second time therefore still counts as a
    // change, although the calculation just before had made the pose valid.
    o->SetFrameMotion(NAN);
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->Destroy();
}

TEST_F(DvObject3DTest, SetLinkClampsTheRateAndARunningLinkKeepsItsRate)
{
    auto* o = new DvObject3D(model_, motionA_);
    // The rate is held to the range 0 to 1: 1.5 is stored as 1, and -0.5 below is stored as 0.
    o->SetLink(motionB_, 2.0f, 1.5f);
    EXPECT_EQ(o->GetModelWork()._dv_rate, 1.0f);
    o->SetLink(motionB_, 2.0f, -0.5f);
    EXPECT_EQ(o->GetModelWork()._dv_rate, 0.0f);
    o->SetLink(motionB_, 2.0f, 0.5f);
    // Calculated so that the pose is valid; the repeated call that follows must then leave it so.
    o->_calculateNodeMatrix();
    o->SetLink(motionB_, 2.0f, 0.5f);   // all three unchanged
    EXPECT_FALSE(o->_isNodeMatrixInvalid());
    o->SetLink(0.75f);                  // a link runs: nothing
    EXPECT_EQ(o->GetModelWork()._dv_rate, 0.5f);
    EXPECT_EQ(o->GetModelWork()._dv_motion2, motionB_);
    EXPECT_FALSE(o->_isNodeMatrixInvalid());
    // The stored rate goes from 0.5 to 0, which is a real change, so the pose becomes invalid as
    // well.
    o->SetLink(motionB_, 2.0f, NAN);   // clamped like any other: to 0
    EXPECT_EQ(o->GetModelWork()._dv_rate, 0.0f);
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->_calculateNodeMatrix();
    // Removing a running link changes the pose and invalidates it. The second ResetLink() further
    // down finds nothing to remove and must not cost a recalculation.
    o->ResetLink();
    EXPECT_EQ(o->GetModelWork()._dv_motion2, nullptr);
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->_calculateNodeMatrix();
    o->ResetLink();   // no link: stays valid
    EXPECT_FALSE(o->_isNodeMatrixInvalid());
    o->Destroy();
}

TEST_F(DvObject3DTest, TheHigherRankLinkComesAndGoesWithTheBlend)
{
    auto* o = new DvObject3D(model_, motionA_);
    // The form with a frame only adjusts a blend that already has a motion; it does not start one,
    // so no higher-rank link appears.
    o->SetMotionBlend(3.0f);   // no blend motion: nothing
    EXPECT_FALSE(o->GetHigherRankMotionLink());
    // Giving a motion starts the blend and brings the link into being. ResetMotionBlend() takes it
    // away again and leaves the pose invalid, so the next draw does not keep the blended matrices.
    o->SetMotionBlend(motionB_, 3.0f);
    EXPECT_TRUE(o->GetHigherRankMotionLink());
    EXPECT_NE(o->_getNodeMatrix(), nullptr);
    EXPECT_EQ(o->_calculateNodeMatrix(), 1);
    o->ResetMotionBlend();
    EXPECT_FALSE(o->GetHigherRankMotionLink());
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->Destroy();
}

// ---- node rules ----
struct RuleCase {
    // One row of the rule table. The two flags tell where elements 0 to 11 must come from: the
    // rule's matrix, the unit matrix or, with both false, the untouched input.
    DvObject3DNodeCalculateType type;
    float x, y, z;   // the translation after the rule
    bool rotationIsRules;
    bool rotationIsUnit;
};

TEST(DvObject3DNodeRule, EachRuleRewritesOnlyWhatItNames)
{
    // M: a rotation about z with translation (1, 2, 3); R: scale 2 with translation (7, 8, 9).
    PxMatrix m = PX_UNIT_MATRIX;
    // A quarter turn: the x axis goes to +y and the y axis to -x. Its elements differ from both
    // the unit matrix and the rule's scale of 2, so each possible source of the rotation part can
    // be told apart.
    m.m[0] = 0, m.m[1] = 1, m.m[4] = -1, m.m[5] = 0;
    m.m[12] = 1, m.m[13] = 2, m.m[14] = 3;
    DvObject3DNodeCalculateData d;
    d.Init();
    EXPECT_FALSE(d.CheckNeedCalculate());
    d.Matrix = Translation(7, 8, 9);
    d.Matrix.m[0] = d.Matrix.m[5] = d.Matrix.m[10] = 2;
    // Expected translations mix the input's (1, 2, 3) with the rule's (7, 8, 9) or zeros.
    // ERASE_TRANSLATE_XY, for instance, gives (0, 0, 3). The last row passes a raw value of 12,
    // which must leave the matrix alone just as NON does.
    const RuleCase cases[] = {
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_NON, 1, 2, 3, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_SET, 7, 8, 9, true, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_TRANSLATE, 7, 8, 9, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_ROTATE, 1, 2, 3, true, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE, 0, 0, 0, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_ROTATE, 1, 2, 3, false, true},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_XY, 0, 0, 3, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_YZ, 1, 0, 0, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_ZX, 0, 2, 0, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_X, 0, 2, 3, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_Y, 1, 0, 3, false, false},
        {DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_Z, 1, 2, 0, false, false},
        {DvObject3DNodeCalculateType(12), 1, 2, 3, false, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(int(c.type));
        d.Type = c.type;
        // Apply() works in place, so each row starts from a fresh copy of M.
        PxMatrix r = m;
        d.Apply(&r);
        EXPECT_EQ(r.m[12], c.x);
        EXPECT_EQ(r.m[13], c.y);
        EXPECT_EQ(r.m[14], c.z);
        const PxMatrix& rot = c.rotationIsRules ? d.Matrix : c.rotationIsUnit ? PX_UNIT_MATRIX : m;
        // Twelve elements are compared, which is everything before the translation.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(r.m[i], rot.m[i]) << i;
    }
    // MULTIPLY: M R, the translation of R taken through M's rotation.
    d.Type = DV_OBJECT3D_NODE_CALCULATE_TYPE_MULTIPLY;
    PxMatrix r = m;
    d.Apply(&r);
    // The quarter turn takes (7, 8, 9) to (-8, 7, 9). Adding M's (1, 2, 3) gives (-7, 9, 12). The
    // scale of 2 acts on the rotation part, so element 1 goes from 1 to 2.
    EXPECT_EQ(r.m[12], 1 - 8.0f);
    EXPECT_EQ(r.m[13], 2 + 7.0f);
    EXPECT_EQ(r.m[14], 3 + 9.0f);
    EXPECT_EQ(r.m[1], 2.0f);
}

TEST_F(DvObject3DTest, ARuleReachesTheNodeMatricesAndThePureTopKeepsTheMatrixBeforeIt)
{
    auto* o = new DvObject3D(model_);
    PxMatrix initial;
    // Read before any rule exists, so this is the plain pose that the pure top matrix is compared
    // with later.
    ASSERT_EQ(o->GetNodeMatrix(&initial, 0), 1);
    // With true as the second argument a missing rule is created. The returned pointer leads into
    // the object's own rule, which starts as the identity and is edited in place by the caller.
    PxMatrix* rule = o->GetNodeCalculateMatrix(0, true, DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_TRANSLATE);
    ASSERT_NE(rule, nullptr);
    ExpectMatrixEq(*rule, PX_UNIT_MATRIX);
    rule->m[12] = 5, rule->m[13] = 6, rule->m[14] = 7;
    PxMatrix top;
    // Asking for the pure top matrix runs the calculation. It yields node 0 as it was before the
    // rule, while the node matrices read below hold the result after it.
    o->GetNodePureTopMatrix(&top);
    ExpectMatrixEq(top, initial);
    const PxMatrix& n0 = o->_getNodeMatrix()->m_pMtxList[0];
    EXPECT_EQ(n0.m[12], 5.0f);
    EXPECT_EQ(n0.m[13], 6.0f);
    EXPECT_EQ(n0.m[14], 7.0f);
    // The flags were the calculation's own: cleared again.
    EXPECT_EQ(o->GetNodeFlag()[0].system_flag & DV_OBJECT3D_NODE_CALLBACK, 0u);
    // Valid indices run from 0 to the node count less one. Both the count itself and -1 give null,
    // even with creation asked for.
    EXPECT_EQ(o->GetNodeCalculateMatrix(o->GetNodeCount(), true, DV_OBJECT3D_NODE_CALCULATE_TYPE_SET), nullptr);
    EXPECT_EQ(o->GetNodeCalculateMatrix(-1, true, DV_OBJECT3D_NODE_CALCULATE_TYPE_SET), nullptr);
    o->Destroy();
}

TEST_F(DvObject3DTest, ACallersNodeValueIsNeverTakenForARule)
{
    auto* o = new DvObject3D(model_);
    // A caller's callback value on a node without a rule of this object.
    ASSERT_EQ(o->AddCallback(0, 0xDEADBEEFu), 1);
    // A rule of type NON gives the object a rule table without changing any node. The caller's
    // value on node 0 must still not be read as one of those rules, and the pose must come out as
    // it was.
    ASSERT_NE(o->GetNodeCalculateMatrix(0, true, DV_OBJECT3D_NODE_CALCULATE_TYPE_NON), nullptr);
    PxMatrix initial;
    o->GetNodeMatrix(&initial, 0);
    EXPECT_EQ(o->_calculateNodeMatrix(), 1);
    ExpectMatrixEq(o->_getNodeMatrix()->m_pMtxList[0], initial);
    // The node count is one past the last node, so the callback is refused.
    EXPECT_EQ(o->AddCallback(o->GetNodeCount(), 1), 0);
    EXPECT_EQ(o->DeleteAllCallback(), 1);
    EXPECT_EQ(o->GetNodeFlag()[0].system_flag & DV_OBJECT3D_NODE_CALLBACK, 0u);
    o->Destroy();
}

// The node-calculate callback stays installed after a calculation; once its
// object is gone, another caller's calculation with node 0 flagged must not
// write the pure top matrix of the freed object.
TEST_F(DvObject3DTest, ADestroyedObjectIsNoLongerTheNodeCalculationsTarget)
{
    auto* o = new DvObject3D(model_);
    // A rule is what brings the callback into the calculation; without one the object might never
    // become its target.
    ASSERT_NE(o->GetNodeCalculateMatrix(0, true, DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_TRANSLATE), nullptr);
    PxMatrix top;
    o->GetNodePureTopMatrix(&top);   // o is the callback's target now
    ASSERT_NE(DvCallbackGetModelFunction(), nullptr);
    // Destroy() followed by a frame lets the object go for good before the installed callback runs
    // again.
    o->Destroy();
    system_.NextFrame();
    // A caller's own calculation through the installed callback, every node flagged.
    std::vector<DvQnTree> flags(size_t(model_->GetNodeCount()), DvQnTree{0x40000, 0});
    std::vector<unsigned char> buffer(DvMatrixShotGetSize(model_) + 16);
    // Rounds the address up to a multiple of 16 by adding 15 and clearing the low four bits: an
    // address ending in 8 moves up by 8. The move is at most 15 bytes, which the 16 spare bytes of
    // the buffer cover.
    auto* shot = reinterpret_cast<DvMatrixShot*>((reinterpret_cast<uintptr_t>(buffer.data()) + 15) & ~uintptr_t(15));
    // The shot has to be laid out for this model before the calculation can write node matrices
    // into it.
    DvInitMatrixShot(shot, model_);
    DvMatrixShotMakeByModel(shot, model_, flags.data());
    // Equal to the pure top matrix, so the destroyed object's rule, which would have replaced the
    // translation, no longer has any effect.
    ExpectMatrixEq(shot->m_pMtxList[0], top);
    // A live object calculating afterwards takes the callback over again.
    auto* other = new DvObject3D(model_);
    PxMatrix otherTop;
    other->GetNodePureTopMatrix(&otherTop);
    ExpectMatrixEq(otherTop, top);
    other->Destroy();
}

TEST_F(DvObject3DTest, HandedInMatricesAreDrawnUntilThePoseChanges)
{
    auto* o = new DvObject3D(model_);
    PxMatrix initial;
    ASSERT_EQ(o->GetNodeMatrix(&initial, 0), 1);   // the initial pose: no motion, no node matrices yet
    const PxMatrix given = Translation(10, 20, 30);
    // Handing matrices in also marks the pose valid. That is what keeps the next draws from
    // calculating over them.
    ASSERT_EQ(o->CopyNodeMatrix(&given, 1), 1);
    EXPECT_FALSE(o->_isNodeMatrixInvalid());
    EXPECT_EQ(o->CopyNodeMatrix(&given, o->GetNodeCount() + 1), 0);   // past the node count
    o->Draw();
    o->Draw();
    ASSERT_EQ(env_->GetEntryNum(), 2);
    for (PxSint32 i : {0, 1}) {
        DvEnvEntryModel* r = Record(i);
        ASSERT_NE(r, nullptr);
        // The record refers to the object's own node matrices by address, so both draws share one
        // set and no copy is made.
        ASSERT_EQ(r->_dv_motion_shot, o->_getNodeMatrix());
    }
    ExpectMatrixEq(o->_getNodeMatrix()->m_pMtxList[0], given);

    // The object has no motion, yet a new frame number still counts as a pose change. The
    // handed-in matrix is then dropped, and the third draw goes back to the initial pose.
    o->SetFrameMotion(1.0f);   // a pose change
    EXPECT_TRUE(o->_isNodeMatrixInvalid());
    o->Draw();
    ExpectMatrixEq(Record(2)->_dv_motion_shot->m_pMtxList[0], initial);
    o->Destroy();
}

// A material motion moves no node: the object's calculation gives the
// initial pose, not what its shot held before.
TEST_F(DvObject3DTest, AMotionThatMovesNoNodeCalculatesTheInitialPose)
{
    std::vector<Uint8> image = qnMakeMotionBinFile(qnMakeSampleMaterialMotion()->mot, "QHMA");
    auto* mat = new DvMotion(image.data(), PxUint32(image.size()));
    ASSERT_NE(mat->GetQnMotion(), nullptr);
    // Makes sure that the sample really lacks the node type bit; otherwise the test would be about
    // an ordinary motion.
    ASSERT_EQ(mat->GetQnMotion()->fType & QNF_MOTIONTYPE_NODE, 0u);
    auto* o = new DvObject3D(model_);
    ASSERT_NE(o->GetMatrixShot(), nullptr);
    o->SetMotion(mat);
    o->SetFrameMotion(2.0f);
    const PxSint32 n = model_->GetNodeCount();
    // Puts a recognisable byte pattern into every matrix, so a node that the calculation skips
    // cannot pass by accident.
    std::memset(o->GetMatrixShot()->m_pMtxList, 0x7F, sizeof(PxMatrix) * size_t(n));
    EXPECT_EQ(o->Calc(), 1);
    for (PxSint32 i = 0; i < n; ++i) {
        PxMatrix want;
        // The expected pose is asked of the model itself, node by node, and so does not depend on
        // the object under test.
        model_->_getHandle()->GetNodeMatrix(&want, i);
        ExpectMatrixEq(o->GetMatrixShot()->m_pMtxList[i], want);
    }
    o->Destroy();
    mat->Destroy();
}

TEST_F(DvObject3DTest, HiddenNodesReachTheFlagsOfTheDrawnShot)
{
    auto* o = new DvObject3D(model_);
    PxCaptureOutput out;
    // One past the last node is refused with 0 and reported. The same call on node 0 returns 1.
    EXPECT_EQ(o->SetNodeHide(o->GetNodeCount(), true), 0);
    ExpectReported(out.Text(), "Unexpected system error.");
    ASSERT_EQ(o->SetNodeHide(0, true), 1);
    o->Draw();
    // The hide setting is looked up in the matrix shot after a draw, since that is where it has to
    // arrive. Showing the node again likewise needs another draw before the flag reads 0.
    EXPECT_EQ(o->GetMatrixShot()->m_pFlag[0], ZT_NODE_FLAG_HIDE);
    o->SetNodeHide(0, false);
    o->Draw();
    EXPECT_EQ(o->GetMatrixShot()->m_pFlag[0], 0);
    o->Destroy();
}

// ---- texture scroll ----
TEST_F(DvObject3DTest, UvOffsetsWriteFromLayerZeroButReadFromLayerOne)
{
    DvObject3D o;
    // SetUvOffset() takes its index as it is, while GetUvOffset() subtracts 1. Writing 3 therefore
    // fills element 3, reading 3 gives the still empty element 2, and reading 4 gives the values
    // back.
    o.SetUvOffset(3, 0.5f, 0.25f);
    EXPECT_EQ(o.GetModelWork()._dv_u[3], 0.5f);
    float u = -1, v = -1;
    o.GetUvOffset(3, &u, &v);   // layer 2
    EXPECT_EQ(u, 0.0f);
    o.GetUvOffset(4, &u, &v);   // layer 3
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 0.25f);
    o.SetUvOffset(0.125f, 1.0f);   // every layer
    for (int i = 0; i < DV_TEXTURE_LAYER_NUM; ++i) EXPECT_EQ(o.GetModelWork()._dv_v[i], 1.0f) << i;
    // Without an index AddUvOffset() touches only the first two layers: 0.125 + 1 = 1.125 there,
    // while layer 2 keeps 0.125. SetUvOffset() without an index writes all of them.
    o.AddUvOffset(1.0f, 0.0f);   // layers 0 and 1
    EXPECT_EQ(o.GetModelWork()._dv_u[0], 1.125f);
    EXPECT_EQ(o.GetModelWork()._dv_u[1], 1.125f);
    EXPECT_EQ(o.GetModelWork()._dv_u[2], 0.125f);
    // AddUvOffset() counts from 1 like the read does, so 20 is its last valid index and reaches
    // element 19.
    o.AddUvOffset(20, 1.0f, 0.0f);   // layer 19
    EXPECT_EQ(o.GetModelWork()._dv_u[19], 1.125f);

    PxCaptureOutput out;
    // The two calls have different limits: 20 is already past the end for SetUvOffset(), but for
    // AddUvOffset() it takes 21.
    for (int bad : {20, 21}) {
        out.Clear();
        if (bad == 20) o.SetUvOffset(bad, 9, 9);
        else o.AddUvOffset(bad, 9, 9);
        SCOPED_TRACE(bad);
        ExpectReported(out.Text(), "Bad texture uv-set.");
    }
    out.Clear();
    // Preset to 7 to show that a refused read still writes its outputs, namely zeros.
    u = v = 7;
    o.GetUvOffset(21, &u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    ExpectReported(out.Text(), "Bad texture uv-set.");
    for (int i = 0; i < DV_TEXTURE_LAYER_NUM; ++i) EXPECT_NE(o.GetModelWork()._dv_u[i], 9.0f) << i;
    o.Destroy();
}

TEST_F(DvObject3DTest, StageTexturesRefuseABadStageOrAMissingTexture)
{
    DvObject3D o;
    PxCaptureOutput out;
    // DV_USER_SAMPLER_NUM is the first stage number past the end, and -1 further down is refused
    // in the same way.
    EXPECT_EQ(o.SetStageTextureUnit(DV_USER_SAMPLER_NUM, nullptr), 0);
    ExpectReported(out.Text(), "Bad multi texture stage number.");
    out.Clear();
    EXPECT_EQ(o.SetStageTexture(0, nullptr, 0), 0);
    ExpectReported(out.Text(), "Bad texture index.");
    EXPECT_EQ(o.SetStageTextureUnit(-1, nullptr), 0);
    // A null surface on a valid stage is accepted, unlike the null texture that SetStageTexture()
    // refused above.
    EXPECT_EQ(o.SetStageTextureSurface(5, nullptr), 1);
    o.Destroy();
}

// ---- entries ----
TEST_F(DvObject3DTest, ADrawRecordsOneEntryAtThePlacementWithTheEnvironmentsDrawType)
{
    auto* o = new DvObject3D(model_, motionA_);
    o->SetFrameMotion(2.0f);
    o->SetUvOffset(1, 0.5f, 0.5f);
    const PxVector at(4, 5, 6, 1);
    o->Draw(&at, nullptr, nullptr);
    // One draw makes one entry. Its placement is in the entry's local matrix, and the motion,
    // frame and texture offsets are in the record.
    ASSERT_EQ(env_->GetEntryNum(), 1);
    DvQmkEnvEntry* e = env_->_getEntry(0);
    EXPECT_EQ(e->_getLocalMatrix()->m[12], 4.0f);
    EXPECT_EQ(e->_getLocalMatrix()->m[14], 6.0f);
    ExpectMatrixEq(*env_->GetCurrentMatrix(), PX_UNIT_MATRIX);   // popped again
    DvEnvEntryModel* r = Record(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->_dv_next, nullptr);
    EXPECT_EQ(r->_dv_parent, nullptr);
    EXPECT_EQ(r->_dv_model_work._dv_motion, motionA_);
    EXPECT_EQ(r->_dv_model_work._dv_frame, 2.0f);
    EXPECT_EQ(r->_dv_model_work._dv_u[1], 0.5f);
    EXPECT_EQ(r->_dv_motion_shot, nullptr);   // posed at draw time in the work shot
    EXPECT_EQ(r->_dv_draw_mode, ZT_DRAW_CONTROL_MODE_NORMAL);
    EXPECT_EQ(r->_dv_matrix_array, nullptr);

    const PxMatrix places[2] = {Translation(1, 0, 0), Translation(2, 0, 0)};
    o->DrawMultitude(places, 2);
    // The record keeps the address of the caller's array, not its contents, so the array has to
    // live until the entry has been drawn.
    EXPECT_EQ(Record(1)->_dv_matrix_array, places);
    EXPECT_EQ(Record(1)->_dv_matrix_array_number, 2);
    o->Destroy();
}

#if PX_DEBUG
namespace {
// The hook is a plain function without a user argument, so what it sees has to go into a global.
std::vector<DvObject3D*> g_hooked;
void Hook(DvObject3D* o) { g_hooked.push_back(o); }
}  // namespace
#endif

// The other draw forms: each records what it was given in one entry (a
// placement matrix multiplied on; per-copy motions, frames or matrix shots);
// the debug hook sees every draw that has a model.
TEST_F(DvObject3DTest, EveryDrawFormRecordsWhatItWasGiven)
{
#if PX_DEBUG
    // The list outlives a single test, so calls left over from an earlier run in the same process
    // are dropped first.
    g_hooked.clear();
    SetDvObject3dDrawDebugFunc(&Hook);
#endif
    auto* o = new DvObject3D(model_, motionA_);
    // An object without a model serves as the counter-example: it has a maximum frame of 0, its
    // draw returns 0, no entry is queued for it and the hook is not called.
    DvObject3D empty;
    EXPECT_EQ(o->GetFrameMotionMax(), motionA_->GetMaxMotionFrame());
    EXPECT_EQ(empty.GetFrameMotionMax(), 0.0f);
    const PxMatrix at = Translation(7, 8, 9);
    o->Draw(&at);
    EXPECT_EQ(env_->_getEntry(0)->_getLocalMatrix()->m[13], 8.0f);
    ExpectMatrixEq(*env_->GetCurrentMatrix(), PX_UNIT_MATRIX);

    const PxMatrix places[2] = {Translation(1, 0, 0), Translation(2, 0, 0)};
    const DvMotion* motions[2] = {motionA_, motionB_};
    PxFloat32 frames[2] = {1.0f, 3.0f};
    o->DrawMultiMotion(places, 2, motions, frames);
    DvEnvEntryModel* r = Record(1);
    ASSERT_NE(r, nullptr);
    // Placements, motions and frames are all kept by address. Entry 0 belongs to the single draw
    // above, so this one is entry 1.
    EXPECT_EQ(r->_dv_matrix_array, places);
    EXPECT_EQ(r->_dv_matrix_array_number, 2);
    EXPECT_EQ(r->_dv_motion_array, motions);
    EXPECT_EQ(r->_dv_motion_frame_array, frames);
    EXPECT_EQ(r->_dv_matrix_shot_ptr_array, nullptr);

    // Null shots are enough because the test stops at the recorded pointers and never poses or
    // draws the copies.
    const DvMatrixShot* shots[2] = {nullptr, nullptr};
    o->DrawMultiMatrixShot(places, shots, 2);
    r = Record(2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->_dv_matrix_array, places);
    EXPECT_EQ(r->_dv_matrix_array_number, 2);
    EXPECT_EQ(r->_dv_matrix_shot_ptr_array, shots);
    EXPECT_EQ(r->_dv_motion_array, nullptr);
    EXPECT_EQ(empty.DrawMultiMotion(places, 2, motions, frames), 0);
    EXPECT_EQ(env_->GetEntryNum(), 3);
#if PX_DEBUG
    // Three calls for the three draw forms used on o; the draw of the empty object is missing from
    // the list.
    EXPECT_EQ(g_hooked, (std::vector<DvObject3D*>{o, o, o}));
    // The hook is global and would go on firing in later tests. The extra draw shows that removing
    // it takes effect, as the count stays at 3.
    SetDvObject3dDrawDebugFunc(nullptr);
    o->Draw();
    EXPECT_EQ(g_hooked.size(), 3u);
#endif
    o->Destroy();
}

TEST_F(DvObject3DTest, AModelOfAnotherContainerTypeIsRefused)
{
    auto* o = new DvObject3D(model_);
    // The type is changed after the object was bound, so the refusal has to come from the draw.
    // The model belongs to the fixture, and its type is put back before the test ends.
    model_->SetType(DV_CONTAINER_TYPE_NONE);
    PxCaptureOutput out;
    o->Draw();
    EXPECT_EQ(env_->GetEntryNum(), 0);
    ExpectReported(out.Text(), "Bad model data type.");
    model_->SetType(DV_CONTAINER_TYPE_USER);
    o->Destroy();
}

TEST_F(DvObject3DTest, AFullQueueOrNoEntryWorkQueuesNothing)
{
    auto* o = new DvObject3D(model_);
    // Fills all 16 entries; the draw after the loop is the seventeenth and must leave the count
    // and the existing records as they are.
    for (PxSint32 i = 0; i < env_->GetEntrySize(); ++i) o->Draw();
    EXPECT_EQ(env_->GetEntryNum(), env_->GetEntrySize());
    o->Draw();   // reported by the environment, nothing written
    EXPECT_EQ(env_->GetEntryNum(), env_->GetEntrySize());
    for (PxSint32 i = 0; i < env_->GetEntryNum(); ++i) EXPECT_NE(Record(i), nullptr) << i;
    o->Destroy();
}

// A model entry sorts by its model's bounding sphere: centre, nearest or
// farthest point along the view (the figure: centre (0, 1.5, 0), radius 3).
TEST_F(DvObject3DTest, AModelEntrySortsByItsBoundingSphere)
{
    DvModelImages images;
    DvModel* figure = NewModel(images.figure);
    ASSERT_FALSE(figure->CheckError());
    ASSERT_EQ(figure->GetQnObject()->Radius, 3.0f);
    auto* o = new DvObject3D(figure);
    // Moves the scene 10 units down the z axis, so a point at z = 0 lies 10 in front of the
    // camera.
    const PxMatrix view = Translation(0, 0, -10);
    const PxVector at(0, 0, 0, 1);
    const PxRotation upright(0, 0, 0), tipped(0x4000, 0, 0);   // a quarter turn about X takes +y to +z
    // Upright, the centre has z = 0 and distance 10; with radius 3 the nearest point is at 7 and
    // the farthest at 13. Tipped, the centre (0, 1.5, 0) turns to (0, 0, 1.5), which brings it to
    // 8.5, with 5.5 and 11.5 on either side.
    const struct {
        PxUint32 sortType;
        const PxRotation* rotation;
        PxFloat32 z;
    } cases[] = {
        {1, &upright, 10.0f}, {2, &upright, 7.0f}, {3, &upright, 13.0f},
        {1, &tipped, 8.5f},   {2, &tipped, 5.5f},  {3, &tipped, 11.5f},
    };
    for (const auto& c : cases) {
        // Set before the draw, because the entry takes over the sort type that the environment has
        // at that moment.
        env_->SetSortType(c.sortType);
        o->Draw(&at, c.rotation, nullptr);
        DvQmkEnvEntry* e = env_->_getEntry(env_->GetEntryNum() - 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->_getSortType(), c.sortType);
        // No drawing pass runs here, so the view matrix that the distance is measured with is
        // handed to the entry directly.
        e->_setDrawMatrix(&view);
        EXPECT_NEAR(e->GetZDistanceToCamera(nullptr), c.z, 1e-4f) << "sort type " << c.sortType;
    }
    env_->SetSortType(1);
    o->Destroy();
    figure->Destroy();
}

// ---- copies and release ----
TEST_F(DvObject3DTest, CopiesShareModelMotionAndTextureAndAreDuplicates)
{
    auto* source = new DvObject3D(model_, motionA_);
    // Both copies come from the same source, so they can also be compared with each other: the
    // model and motion are shared, the matrix shots are not.
    auto* a = new DvObject3D(source);
    auto* b = new DvObject3D(source);
    for (DvObject3D* c : {a, b}) {
        EXPECT_EQ(c->GetModel(), model_);
        EXPECT_EQ(c->GetMotion(), motionA_);
        EXPECT_EQ(c->GetTexture(), nullptr);
        EXPECT_TRUE(c->IsDuplicated());
        EXPECT_TRUE(c->GetModelWork()._dv_qn_duplicatedobj);
        // Each copy poses in buffers of its own.
        EXPECT_NE(c->GetMatrixShot(), source->GetMatrixShot());
    }
    EXPECT_NE(a->GetMatrixShot(), b->GetMatrixShot());
    EXPECT_FALSE(source->IsDuplicated());
    a->Draw();
    // The duplicate mark travels into the entry with the rest of the work record.
    EXPECT_TRUE(Record(0)->_dv_model_work._dv_qn_duplicatedobj);
    for (DvObject3D* c : {source, a, b}) c->Destroy();
}

TEST_F(DvObject3DTest, ObjectsAndTheirCopiesGiveBackEveryBlock)
{
    // Lets deletions that are still pending finish first, so they do not lower the count between
    // the two measurements.
    system_.NextFrame();
    PxHeapStatus before{}, after{};
    ASSERT_TRUE(PxHeapGetStatus(&before));
    // Repeated so that a block lost once per round adds up, and so that later rounds run on a heap
    // that has already been used.
    for (int round = 0; round < 3; ++round) {
        auto* o = new DvObject3D(model_, motionA_);
        // Every on-demand buffer: node matrices, rules, hide flags, link postures.
        o->GetNodeCalculateMatrix(0, true, DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE);
        o->SetNodeHide(0, true);
        o->SetMotionBlend(motionB_, 1.0f);
        o->Draw();
        auto* copy = new DvObject3D(o);
        copy->CopyNodeMatrix(&PX_UNIT_MATRIX, 1);
        // Dropping the model releases the buffers sized for it and binding it again sets the copy
        // up anew, so both paths are part of the balance.
        copy->SetModel(nullptr);   // frees with the model
        copy->SetModel(model_);
        o->Destroy();
        copy->Destroy();
        // Deletion happens after Destroy() has returned, so frames are run before the next round
        // and before the heap is measured.
        system_.NextFrame();
        system_.NextFrame();
    }
    ASSERT_TRUE(PxHeapGetStatus(&after));
    // The number of blocks and the bytes in use are both compared, since one could match by chance
    // while the other does not.
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.use, before.use);
}

// ---- phases ----
struct PartsCase {
    // Inputs of one call and the expected result. Type and parts use the same bits: 1 and 4 are
    // the two opaque kinds, 2 is the translucent one.
    PxUint32 type, control, phase, parts;
};

TEST(DvEntryModelParts, OpaqueAndTranslucentPartsPerPhaseAndControl)
{
    constexpr PxUint32 kTrans = 1u << 3, kOpaque25 = 1u << 25, kOpaque27 = 1u << 27;
    // Without control bits, phase 1 draws type & 5 and phase 2 draws type & 2, so type 7 splits
    // into 5 and 2. Bit 3 alone moves all parts to phase 2; bit 25 or 27 alone moves them to phase
    // 1. Phases 3 and 0 are not split and give type & 7, so 0x17 becomes 7.
    const PartsCase cases[] = {
        {1, kTrans, 1, 0}, {1, kTrans, 2, 7},            // opaque-only model forced translucent
        {5, 0, 1, 5},      {5, 0, 2, 0},                 // both opaque kinds: phase 1 only
        {2, 0, 1, 0},      {2, 0, 2, 2},      {7, 0, 1, 5}, {7, 0, 2, 2},
        {2, kOpaque25, 1, 7}, {2, kOpaque25, 2, 0}, {2, kOpaque27, 1, 7},
        {2, kOpaque27 | kTrans, 1, 7}, {2, kOpaque27 | kTrans, 2, 7},   // both: each phase draws all
        {6, 0, 3, 6},      {0x17, 0, 0, 7},
    };
    for (const PartsCase& c : cases)
        EXPECT_EQ(_dvEntryModelDrawParts(c.type, c.control, c.phase), c.parts)
            << "type " << c.type << " control " << c.control << " phase " << c.phase;
}

}  // namespace
