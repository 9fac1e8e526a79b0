/*
 * Drives CMesh through its public calls and compares what comes out with values worked out by hand
 * or with MotionX, the x expected of the root at a given motion and frame. The fixture keeps a
 * test bank running, and a test builds its own mesh from it, starts motions, steps time, then
 * reads back node matrices, status bits and the 3-D object that was handed the pose. Further tests
 * cover IK, two detail levels, material motion, drawing and the return of memory. PX_DEBUG decides
 * whether broken preconditions are expected to stop the program or to be refused quietly.
 */
#include "IKControler.h"
#include "Mesh.h"
#include "MeshBank.h"

#include "DataMgr.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvObjectManager.h"
#include "Draw/qnMaterial.h"
#include "PxError.h"
#include "PxHeap.h"
#include "QmkSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

using namespace meshtest;

namespace {

// The framework's messages (standard output and error) where death tests read them.
#define EXPECT_STOP(statement, regex) EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); statement; }, regex)

PxMatrix Node(CMesh& mesh, int node)
{
    // Zeroed first, so a call that wrote nothing would show up as an all-zero matrix instead of
    // stack leftovers.
    PxMatrix m{};
    mesh.GetNodeMatrix(&m, node);
    return m;
}
// Elements 12, 13 and 14 hold the translation. Node matrices include the parent's movement, so the
// child reports the same x as the root while its own offset shows in m[13].
float NodeX(CMesh& mesh, int node) { return Node(mesh, node).m[12]; }

// The bank is a member, so it is up before SetUp runs and goes down after the test body has ended.
// Meshes held in a test's locals are therefore destroyed while their bank is still there.
class MeshTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no mesh is built on a bank that did
    // not come up.
    void SetUp() override { ASSERT_TRUE(bank_.Ok()); }
    std::unique_ptr<CMesh> Make(PxSint32 materialBank = -1, PxSint32 materialEntry = 0)
    {
        // With the default of -1 the mesh has no material bank: GetMaterialModel gives null and
        // material time stands still.
        return std::make_unique<CMesh>(kBank, kModelObject, materialBank, materialEntry);
    }
    // Plays motions 0 and 1 (neither blends), motion 1 left at frame f1.
    void PlayTwo(CMesh& mesh, float f1)
    {
        // Both starts ask for a transition of ten and get none, as only a start with two motions
        // before it blends. Afterwards the mesh is in the state where a third start blends, and it
        // leaves from motion 1 at f1.
        mesh.SetAnimSet(0, 10.0f, 0, 0.0f);
        mesh.SetAnimSet(1, 10.0f, 0, f1);
    }

    MeshBankRunning bank_;
};

// ---- fresh state ---------------------------------------------------------------

TEST_F(MeshTest, AFreshMeshIsEnabledWithDefaultsAndShowsTheInitialPose)
{
    auto mesh = Make();
    EXPECT_EQ(mesh->GetEnable(), 1);
    EXPECT_EQ(mesh->GetCategory(), 0);
    EXPECT_EQ(mesh->GetType(), -1);
    EXPECT_EQ(mesh->GetAlpha(), 1.0f);
    EXPECT_EQ(mesh->GetFlashFrame(), 0u);
    DvColorReal col{};
    mesh->GetFlashCol(&col);
    EXPECT_EQ(col.r, 1.0f);
    EXPECT_EQ(col.a, 1.0f);
    // IsDrawFlagOn answers 1 if at least one of the asked bits is set, so asking for all bits and
    // getting 0 means that no flag is set.
    EXPECT_EQ(mesh->IsDrawFlagOn(~0u), 0);
    EXPECT_EQ(mesh->GetAnimeStatus(), 0u);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    EXPECT_EQ(mesh->IsSky(), 0);
    EXPECT_EQ(mesh->GetCircleShadowType(), 0);
    EXPECT_EQ(mesh->GetGroundY(), 0.0f);
    EXPECT_EQ(mesh->GetIKEnable(), 0);
    EXPECT_EQ(mesh->GetMaterialModel(), nullptr);

    const PxMatrix* w = mesh->GetWorldMatrix();
    // The diagonal of a 4 x 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5, so this
    // is a check for the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w->m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

    ASSERT_NE(mesh->GetObject3D(), nullptr);
    EXPECT_EQ(mesh->GetObject3D(), mesh->GetLodObject3D(0));
    EXPECT_EQ(mesh->GetLodObject3D(1), nullptr);
    // A copy of the bank object, sharing its model.
    EXPECT_NE(mesh->GetObject3D(), DataMgr_GetObject3D(kBank, kModelObject));
    EXPECT_EQ(mesh->GetObject3D()->GetModel(), DataMgr_GetObject3D(kBank, kModelObject)->GetModel());
    EXPECT_EQ(mesh->GetObjDataBankNo(), kBank);
    EXPECT_EQ(mesh->GetObjDataBankNoIndex(), kModelObject);

    ASSERT_NE(mesh->GetMatrixShot(), nullptr);
    ASSERT_EQ(mesh->GetMatrixShot()->m_nNode, kNodes);
    ASSERT_EQ(mesh->GetPostureShot()->num_node, kNodes);
    EXPECT_EQ(mesh->GetNodeHideCount(), kNodes);
    for (int n = 0; n < kNodes; ++n) EXPECT_EQ(mesh->GetNodeHide(n), 0);

    // Initial pose: root at the origin, child one unit up.
    EXPECT_EQ(Node(*mesh, 0).m[13], 0.0f);
    EXPECT_EQ(Node(*mesh, 1).m[13], 1.0f);
    EXPECT_EQ(NodeX(*mesh, 1), 0.0f);
    // The object draws the mesh's matrices as handed in.
    const DvMatrixShot* objShot = mesh->GetObject3D()->_getNodeMatrix();
    ASSERT_NE(objShot, nullptr);
    EXPECT_FALSE(mesh->GetObject3D()->_isNodeMatrixInvalid());
    EXPECT_EQ(objShot->m_pMtxList[1].m[13], 1.0f);

    // Without a motion, time changes nothing.
    mesh->AdvanceTime(5.0f);
    EXPECT_EQ(mesh->GetMotionTime(), 0.0f);
    EXPECT_EQ(mesh->GetAnimeStatus(), 0u);
    EXPECT_EQ(Node(*mesh, 1).m[13], 1.0f);
    EXPECT_EQ(NodeX(*mesh, 1), 0.0f);
}

// ---- motion transitions ----------------------------------------------------------

TEST_F(MeshTest, TheFirstTwoMotionsNeverBlend)
{
    auto mesh = Make();
    mesh->SetAnimSet(0, 10.0f, 0, 4.0f);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    // SetAnimSet calculates the pose itself: frame 4 shows without an AdvanceTime in between.
    EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(0, 4.0f));
    EXPECT_EQ(mesh->GetMotionMax(), kMotionEnd);

    mesh->SetAnimSet(1, 10.0f, 0, 7.0f);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(1, 7.0f));
    EXPECT_FLOAT_EQ(NodeX(*mesh, 1), MotionX(1, 7.0f));
    EXPECT_EQ(Node(*mesh, 1).m[13], 1.0f);
}

TEST_F(MeshTest, TheThirdMotionBlendsOverTenCallsWhateverTheDelta)
{
    // The transition length counts calls of AdvanceTime, not frames. With delta 2.5, call 4 stands
    // at frame 10 but still has rate 0.4, giving 0.6 * MotionX(1, 6) + 0.4 * MotionX(2, 10). The
    // largest delta reaches frame 25 after ten calls, short of the motion's end at 30, so clamping
    // does not disturb the result.
    for (const float delta : {0.25f, 1.0f, 2.5f}) {
        SCOPED_TRACE(delta);
        auto mesh = Make();
        const float f1 = 6.0f;
        PlayTwo(*mesh, f1);
        mesh->SetAnimSet(2, 10.0f, 0, 0.0f);
        ASSERT_EQ(mesh->IsInMotionLink(), 1);
        // Count 0: the previous motion, frozen at its frame.
        EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(1, f1));
        // Kept beside the mesh's own time. The three deltas are exact in binary, so the running
        // sum gathers no rounding error.
        float frame = 0.0f;
        for (int call = 1; call <= 10; ++call) {
            SCOPED_TRACE(call);
            mesh->AdvanceTime(delta);
            frame += delta;
            const float rate = float(call) / 10.0f;
            EXPECT_EQ(mesh->IsInMotionLink(), call < 10 ? 1 : 0);
            EXPECT_FLOAT_EQ(mesh->GetMotionTime(), frame);
            // The source side stays at f1 throughout while motion 2 moves on under the blend. The
            // tenth call would have rate 1, and there the transition is over and the pose is
            // motion 2 alone.
            const float expect = call < 10 ? (1.0f - rate) * MotionX(1, f1) + rate * MotionX(2, frame) : MotionX(2, frame);
            EXPECT_NEAR(NodeX(*mesh, 0), expect, 1e-3f);
            // The object must have been given the blended matrices as well, not just the mesh's
            // own copy.
            EXPECT_NEAR(mesh->GetObject3D()->_getNodeMatrix()->m_pMtxList[0].m[12], expect, 1e-3f);
        }
    }
}

TEST_F(MeshTest, ShortTransitionsSwitchAtOnceAndHalfACallEndsAtTheFirstAdvance)
{
    struct Case {
        float time;
        bool blends;
    };
    // Lengths up to 0.1 switch at once. A length of 0.5 does blend, but one call already covers
    // more than all of it, so the first advance finishes the transition.
    for (const Case c : {Case{0.1f, false}, Case{0.05f, false}, Case{0.0f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.time);
        auto mesh = Make();
        PlayTwo(*mesh, 3.0f);
        mesh->SetAnimSet(2, c.time, 0, 10.0f);
        EXPECT_EQ(mesh->IsInMotionLink(), c.blends ? 1 : 0);
        // A blend that has just begun still shows the motion being left; a direct switch shows the
        // new one at its start frame.
        EXPECT_FLOAT_EQ(NodeX(*mesh, 0), c.blends ? MotionX(1, 3.0f) : MotionX(2, 10.0f));
        mesh->AdvanceTime(1.0f);
        EXPECT_EQ(mesh->IsInMotionLink(), 0);
        // Both kinds end up at frame 10 + 1 = 11, so the new motion's time runs during the
        // transition too.
        EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(2, 11.0f));
    }
}

TEST_F(MeshTest, ANewMotionDuringATransitionBlendsFromTheReplacedOne)
{
    auto mesh = Make();
    PlayTwo(*mesh, 2.0f);
    mesh->SetAnimSet(2, 10.0f, 0, 0.0f);
    mesh->AdvanceTime(1.0f);
    // One call into the first transition the pose is a mix, 0.9 * MotionX(1, 2) + 0.1 * MotionX(2,
    // 1). The new blend does not start from that mix but from motion 2 alone, so the pose jumps
    // here.
    mesh->SetAnimSet(0, 4.0f, 0, 5.0f);
    ASSERT_EQ(mesh->IsInMotionLink(), 1);
    EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(2, 1.0f));   // motion 2 frozen at frame 1
    for (int i = 0; i < 4; ++i) mesh->AdvanceTime(1.0f);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    // Four calls of 1.0 from start frame 5 give frame 9, and they also use up the transition
    // length of 4.
    EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(0, 9.0f));
}

// ---- frames and status ---------------------------------------------------------

TEST_F(MeshTest, FramesWrapWithTheLoopBitAndClampWithTheEndBit)
{
    struct Case {
        float start, delta;
        PxUint32 option;
        float frame;
        PxUint32 status;
    };
    // The motion runs over frames 0 to 30. Past an edge, looping wraps by the length (25 + 10 - 30
    // = 5, and 2 - 5 + 30 = 27), while without the loop bit the frame stops at the edge and the
    // end bit is set. Landing on 30 or 0 exactly is not past the edge and sets nothing.
    const Case cases[] = {
        {25.0f, 10.0f, 0, 30.0f, MESH_ANIMESTATUS_END},
        {25.0f, 10.0f, MESH_ANIMESTATUS_LOOP, 5.0f, MESH_ANIMESTATUS_LOOP},
        {2.0f, -5.0f, 0, 0.0f, MESH_ANIMESTATUS_END},
        {2.0f, -5.0f, MESH_ANIMESTATUS_LOOP, 27.0f, MESH_ANIMESTATUS_LOOP},
        {10.0f, 20.0f, 0, 30.0f, 0},   // exactly the end: not past it
        {10.0f, -10.0f, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta << " option " << c.option);
        auto mesh = Make();
        mesh->SetAnimSet(1, 0.0f, c.option, c.start);
        mesh->AdvanceTime(c.delta);
        EXPECT_FLOAT_EQ(mesh->GetMotionTime(), c.frame);
        EXPECT_EQ(mesh->GetAnimeStatus(), c.status);
        EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(1, c.frame));
        // The object is handed the frame as it stood before each step.
        EXPECT_FLOAT_EQ(mesh->GetObject3D()->GetFrameMotion(), c.start);
        // A step of zero is enough to bring the object level with the mesh: for the looping 25 +
        // 10 it held 25 after the first step and gets 5 now.
        mesh->AdvanceTime(0.0f);
        EXPECT_FLOAT_EQ(mesh->GetObject3D()->GetFrameMotion(), c.frame);
    }
}

TEST_F(MeshTest, StartingAMotionReplacesTheTwoStatusBitsAndKeepsTheOwners)
{
    auto mesh = Make();
    // 29 + 5 passes frame 30, which raises the end bit that the next start has to clear.
    mesh->SetAnimSet(0, 0.0f, 0, 29.0f);
    mesh->AdvanceTime(5.0f);
    ASSERT_EQ(mesh->GetAnimeStatus(), MESH_ANIMESTATUS_END);
    // Bit 0x100 stands for one that the mesh's owner keeps in the same word. A start swaps the low
    // two bits for the option and leaves the rest, so option 0 gives 0x100 and option 3 gives
    // 0x103.
    mesh->SetAnimeStatus(mesh->GetAnimeStatus() | 0x100);
    mesh->SetAnimSet(0, 0.0f, 0, 0.0f);
    EXPECT_EQ(mesh->GetAnimeStatus(), 0x100u);
    mesh->SetAnimSet(1, 0.0f, 3, 0.0f);
    EXPECT_EQ(mesh->GetAnimeStatus(), 0x103u);
}

// ---- draw settings ---------------------------------------------------------------

TEST_F(MeshTest, DrawFlagsSetAndClearTheGivenBits)
{
    auto mesh = Make();
    // The calls return the whole flag word after the change: 0 | 3 is 3, and clearing bit 1 leaves
    // 2. The query with 6 shares bit 2 with that word and answers 1; the query with 5 shares
    // nothing and answers 0.
    EXPECT_EQ(mesh->SetDrawFlag(3, 1), 3u);
    EXPECT_EQ(mesh->SetDrawFlag(1, 0), 2u);
    EXPECT_EQ(mesh->IsDrawFlagOn(6), 1);
    EXPECT_EQ(mesh->IsDrawFlagOn(5), 0);
    mesh->ForceDisableCastShadow(1);
    mesh->ForceDisableCircleShadow(1);
    // Setting no bits is a way to read the word back. The two shadow switches added 1 and 4 to the
    // 2 already there, and switching the first off takes the 1 away again, leaving 6.
    EXPECT_EQ(mesh->SetDrawFlag(0, 1), 7u);
    mesh->ForceDisableCastShadow(0);
    EXPECT_EQ(mesh->SetDrawFlag(0, 1), 6u);

    DvColorReal red{1.0f, 0.0f, 0.0f, 0.5f};
    mesh->Flash(12, &red);
    DvColorReal out{};
    mesh->GetFlashCol(&out);
    EXPECT_EQ(mesh->GetFlashFrame(), 12u);
    EXPECT_EQ(out.g, 0.0f);
    EXPECT_EQ(out.a, 0.5f);
}

// ---- IK ------------------------------------------------------------------------

class CountingIK : public IKControler {
public:
    // The counter lives in the test, so it can still be read after the controller has been deleted
    // by its last Release.
    explicit CountingIK(int* alive) : alive_(alive) { ++*alive_; }
    ~CountingIK() override { --*alive_; }
    void SetupData() override {}
    void UpdatePre() override {}
    // Runs at every attach, also when the same controller is attached again. The pointer is
    // borrowed: the mesh holds a reference on the controller, not the other way round.
    void Setup(CMesh* pMesh) override
    {
        mesh = pMesh;
        ++setups;
    }
    PxSint32 Update() override
    {
        ++updates;
        // Runs after the matrices are made: what it sees is the new pose.
        if (mesh) seenX.push_back(NodeX(*mesh, 0));
        return 1;
    }
    CMesh* mesh = nullptr;
    int setups = 0, updates = 0;
    std::vector<float> seenX;

private:
    int* alive_;
};

TEST_F(MeshTest, IKRunsOnlyWhenAttachedAndEnabled)
{
    // Declared before the mesh so that it outlives it: the mesh's destruction can delete the
    // controller, whose destructor writes here.
    int alive = 0;
    auto mesh = Make();
    // Without a controller the request is refused, and it is not remembered either: the flag is
    // still 0 after the attach below.
    mesh->SetIKEnable(1);
    EXPECT_EQ(mesh->GetIKEnable(), 0);

    auto* ik = new CountingIK(&alive);
    mesh->SetIKControler(ik);
    // One reference belongs to the test, from the creation, and one to the mesh, from the attach.
    EXPECT_EQ(ik->GetRef(), 2);
    EXPECT_EQ(ik->setups, 1);
    EXPECT_EQ(ik->mesh, mesh.get());
    EXPECT_EQ(mesh->GetIKEnable(), 0);
    // This start calculates a pose, yet the controller is not run, since attaching alone leaves IK
    // disabled.
    mesh->SetAnimSet(0, 0.0f, 0, 0.0f);
    EXPECT_EQ(ik->updates, 0);

    mesh->SetIKEnable(1);
    EXPECT_EQ(mesh->GetIKEnable(), 1);
    mesh->AdvanceTime(2.0f);
    ASSERT_EQ(ik->updates, 1);
    EXPECT_FLOAT_EQ(ik->seenX.back(), MotionX(0, 2.0f));

    // Manual mode: only UpdateIK runs it.
    mesh->SetIKManualUpdate(1);
    // The pose is calculated as before, but in manual mode that no longer runs the controller, so
    // the count stays at 1 until UpdateIK is called.
    mesh->AdvanceTime(1.0f);
    EXPECT_EQ(ik->updates, 1);
    mesh->UpdateIK();
    EXPECT_EQ(ik->updates, 2);

    // Attaching again (the same one) keeps it alive and disabled.
    mesh->SetIKControler(ik);
    // The mesh's old reference is given up and a new one taken, so the count is 2 again and not 3.
    // Setup has run a second time, and the enable flag set earlier is gone.
    EXPECT_EQ(ik->GetRef(), 2);
    EXPECT_EQ(ik->setups, 2);
    EXPECT_EQ(mesh->GetIKEnable(), 0);

    mesh->SetIKEnable(1);
    // Detaching gives the mesh's reference back and disables IK; the test's own reference keeps
    // the controller alive for the next attach.
    mesh->SetIKControler(nullptr);
    EXPECT_EQ(mesh->GetIKControler(), nullptr);
    EXPECT_EQ(mesh->GetIKEnable(), 0);
    EXPECT_EQ(ik->GetRef(), 1);

    mesh->SetIKControler(ik);
    ik->Release();   // the mesh holds the last reference
    EXPECT_EQ(alive, 1);
    mesh.reset();
    EXPECT_EQ(alive, 0);
}

#if PX_DEBUG
TEST_F(MeshTest, UpdateIKOutsideManualModeStops)
{
    auto mesh = Make();
    // Manual mode is off in a fresh mesh, which is the condition the assertion names.
    EXPECT_STOP(mesh->UpdateIK(), "ASSERT! \"m_ikManualUpdate\"");
}
#else
TEST_F(MeshTest, UpdateIKOutsideManualModeDoesNothing)
{
    int alive = 0;
    auto mesh = Make();
    auto* ik = new CountingIK(&alive);
    mesh->SetIKControler(ik);
    mesh->SetIKEnable(1);
    // The count is taken as it stands instead of being expected to be zero, so the check rests on
    // UpdateIK alone.
    const int before = ik->updates;
    mesh->UpdateIK();
    EXPECT_EQ(ik->updates, before);
    // Gives up the test's reference only; the mesh releases its own when it is destroyed at the
    // end of the test.
    ik->Release();
}
#endif

// ---- nodes ---------------------------------------------------------------------

// Whether the object would draw the node hidden.
bool ObjectHides(DvObject3D* obj, int node)
{
    // Calc goes first so that the flags read below reflect the object's present hide settings. An
    // object without matrices counts as not hiding the node.
    obj->Calc();
    const DvMatrixShot* shot = obj->_getNodeMatrix();
    return shot && (shot->m_pFlag[node] & ZT_NODE_FLAG_HIDE);
}

TEST_F(MeshTest, NodeHideActsOnTheCurrentLevelOnlyAndIsKeptForBoth)
{
    auto mesh = Make();
    mesh->SetLodObject(1, kBank, kModelObject, -1, 0);
    mesh->_Calc();   // level 1 takes the pose too
    ASSERT_NE(mesh->GetLodObject3D(1), nullptr);
    EXPECT_NE(mesh->GetLodObject3D(1), mesh->GetLodObject3D(0));
    EXPECT_EQ(mesh->GetLodObject3D(1)->_getNodeMatrix()->m_pMtxList[1].m[13], 1.0f);

    mesh->SetLodLevel(1);
    EXPECT_EQ(mesh->GetObject3D(), mesh->GetLodObject3D(1));
    // The return value says whether the node number was accepted, not whether the node is hidden:
    // showing it again below also returns 1.
    EXPECT_EQ(mesh->SetNodeHide(1, 1), 1);
    EXPECT_TRUE(ObjectHides(mesh->GetLodObject3D(1), 1));
    EXPECT_FALSE(ObjectHides(mesh->GetLodObject3D(0), 1));
    EXPECT_EQ(mesh->GetNodeHide(1), 1);
    mesh->SetLodLevel(0);
    // The mesh keeps one hide table for both levels, while the objects have their own flags. After
    // the change of level the table says hidden although level 0's object still draws the node.
    EXPECT_EQ(mesh->GetNodeHide(1), 1);
    EXPECT_EQ(mesh->GetNodeHide(0), 0);

    EXPECT_EQ(mesh->SetNodeHide(1, 0), 1);
    EXPECT_EQ(mesh->GetNodeHide(1), 0);
    EXPECT_TRUE(ObjectHides(mesh->GetLodObject3D(1), 1));   // level 1 left as it was

    // Outside the node range: refused, nothing stored.
    EXPECT_EQ(mesh->SetNodeHide(kNodes, 1), 0);
    EXPECT_EQ(mesh->SetNodeHide(-1, 1), 0);
    EXPECT_EQ(mesh->GetNodeHide(kNodes), 0);
}

TEST_F(MeshTest, BothLevelsReceiveEveryCalculatedPose)
{
    auto mesh = Make();
    mesh->SetLodObject(1, kBank, kModelObject, -1, 0);
    // Starting the motion after the second level is in place makes a single calculation serve both
    // objects; the child's x is read to show that the root's movement reached it.
    mesh->SetAnimSet(2, 0.0f, 0, 12.0f);
    for (int level = 0; level < 2; ++level) {
        const DvMatrixShot* s = mesh->GetLodObject3D(level)->_getNodeMatrix();
        ASSERT_NE(s, nullptr) << level;
        EXPECT_FLOAT_EQ(s->m_pMtxList[1].m[12], MotionX(2, 12.0f)) << level;
    }
}

TEST_F(MeshTest, SetNodeMatrixOverridesOneNodeUntilTheNextCalculation)
{
    auto mesh = Make();
    mesh->SetLodObject(1, kBank, kModelObject, -1, 0);
    mesh->SetAnimSet(0, 0.0f, 0, 10.0f);
    // Child placed at (3, 5, 7) in model space, turned a quarter about z.
    PxMatrix target{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 5, 7, 1};
    mesh->SetNodeMatrix(&target, 1, 0);
    EXPECT_EQ(mesh->GetLodObject3D(1)->_getNodeMatrix()->m_pMtxList[1].m[13], 1.0f);   // the current level only
    const PxMatrix got = Node(*mesh, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], target.m[i], 1e-5f) << i;
    // The posture holds it relative to the root (at x = 10).
    EXPECT_NEAR(mesh->GetPostureShot()->posture[1].Translation.x, 3.0f - MotionX(0, 10.0f), 1e-4f);
    EXPECT_NEAR(mesh->GetObject3D()->_getNodeMatrix()->m_pMtxList[1].m[13], 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(0, 10.0f));   // the parent is untouched

    // The next calculation takes the child from the motion again: x follows the root at frame 11
    // and y is back to the one unit of the initial pose.
    mesh->AdvanceTime(1.0f);
    EXPECT_FLOAT_EQ(NodeX(*mesh, 1), MotionX(0, 11.0f));
    EXPECT_EQ(Node(*mesh, 1).m[13], 1.0f);
}

// ---- material motion -------------------------------------------------------------

TEST_F(MeshTest, MaterialMotionAdvancesOnTheMaterialCopy)
{
    // A material entry with a motion gives the mesh its own copy of the model, so that animating
    // the material leaves the bank's model, shared by other meshes, unchanged.
    auto mesh = Make(kBank, kMaterialEntry);
    DvModel* mat = mesh->GetMaterialModel();
    ASSERT_NE(mat, nullptr);
    EXPECT_NE(mat, DataMgr_GetObject3D(kBank, kModelObject)->GetModel());
    EXPECT_EQ(mesh->GetObject3D()->GetModel(), mat);
    EXPECT_EQ(mat->GetNodeCount(), kNodes);

    mesh->SetMaterialMotion(0, 0, 4.0f);
    mesh->MaterialMotionAdvanceTime(3.0f);
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 7.0f);
    EXPECT_EQ(mesh->GetMaterialAnimeStatus(), 0u);
    // Applied to the copy: diffuse alpha runs 1 -> 0 over frames 0..10; the bank's model keeps its own.
    auto diffuseAlpha = [](const DvModel* model) {
        return static_cast<const QNS_MATERIAL_DESC*>(model->GetQnObject()->pMatPtrList[0].pMaterial)->pColor->Diffuse.a;
    };
    // At frame 4 + 3 = 7 the alpha has run down to 1 - 7 / 10 = 0.3.
    EXPECT_NEAR(diffuseAlpha(mat), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(diffuseAlpha(DataMgr_GetObject3D(kBank, kModelObject)->GetModel()), 1.0f);
    // 7 + 5 = 12 is past the end at 10, so the time stops there with the end bit set. The looping
    // start below wraps instead: 8 + 4 - 10 = 2.
    mesh->MaterialMotionAdvanceTime(5.0f);   // end frame 10
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 10.0f);
    EXPECT_EQ(mesh->GetMaterialAnimeStatus(), MESH_ANIMESTATUS_END);

    mesh->SetMaterialMotion(0, MESH_ANIMESTATUS_LOOP, 8.0f);
    mesh->MaterialMotionAdvanceTime(4.0f);
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 2.0f);
    EXPECT_EQ(mesh->GetMaterialAnimeStatus(), MESH_ANIMESTATUS_LOOP);

    // Number 1 names no material motion (entry 5 is empty): nothing happens.
    mesh->SetMaterialMotion(1, 0, 3.0f);
    mesh->MaterialMotionAdvanceTime(4.0f);
    // The start frame is stored even though there is no motion to play; the advance then leaves it
    // alone, so the time reads 3 and not 7.
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 3.0f);
    // Numbers from scripts at the top of the int range name none either.
    mesh->SetMaterialMotion(PxUint32(0x7FFFFFFF), 0, 3.0f);
    mesh->MaterialMotionAdvanceTime(4.0f);
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 3.0f);
}

// A material entry that holds a model, not a motion (the rocket's bank), draws
// the plain model rather than a material copy without an object.
TEST_F(MeshTest, AMaterialEntryWithoutAMotionKeepsThePlainModel)
{
    auto mesh = Make(kBank, kModelObject);
    EXPECT_EQ(mesh->GetMaterialModel(), nullptr);
    ASSERT_NE(mesh->GetObject3D(), nullptr);
    ASSERT_NE(mesh->GetObject3D()->GetModel(), nullptr);
    EXPECT_EQ(mesh->GetObject3D()->GetModel()->GetNodeCount(), kNodes);
    // The start frame 1 is kept and the advance adds nothing to it, as there is no material motion
    // to move.
    mesh->SetMaterialMotion(0, 0, 1.0f);
    mesh->MaterialMotionAdvanceTime(4.0f);
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 1.0f);
}

TEST_F(MeshTest, WithoutAMaterialBankMaterialTimeDoesNothing)
{
    auto mesh = Make();
    mesh->SetMaterialMotion(0, 0, 1.0f);
    mesh->MaterialMotionAdvanceTime(4.0f);
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 1.0f);
}

// ---- owner ---------------------------------------------------------------------

float HeightOf(void* owner) { return *static_cast<float*>(owner); }

TEST_F(MeshTest, GroundYAsksTheRegisteredOwnerHeight)
{
    auto mesh = Make();
    float height = 12.5f;
    mesh->SetBaseObject(&height);
    EXPECT_EQ(mesh->GetBaseObject(), &height);
    EXPECT_EQ(mesh->GetGroundY(), 0.0f);   // nothing registered yet
    CMesh_SetGroundYFunc(&HeightOf);
    EXPECT_EQ(mesh->GetGroundY(), 12.5f);
    mesh->SetBaseObject(nullptr);
    // HeightOf reads through the pointer it gets, so without an owner the mesh has to answer 0
    // without calling it.
    EXPECT_EQ(mesh->GetGroundY(), 0.0f);
    // The function is registered for all meshes and would outlast this test; a later one that
    // expects height 0 from a fresh mesh must not find it.
    CMesh_SetGroundYFunc(nullptr);
}

// ---- drawing and lifetime --------------------------------------------------------

TEST_F(MeshTest, DrawPlacesTheObjectAtTheWorldMatrixOrTheGivenOne)
{
    // Environment entries come from the scene runtime's heap.
    std::vector<unsigned char> runtime(4 << 20);
    // The runtime's heap has to exist before the environment is made and outlast it, which is why
    // the end of the test destroys the environment first and then shuts the runtime down.
    QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
    auto envOwner = std::make_unique<DvEnv>(16);
    DvEnv* env = envOwner.get();
    DvEnvSet(env);
    auto mesh = Make();
    mesh->GetWorldMatrix()->m[12] = 4.0f;
    DvSystemBeginFrame();
    mesh->Draw(env, nullptr);
    EXPECT_EQ(env->GetCurrentMatrix()->m[12], 4.0f);
    PxMatrix other{};
    other.m[0] = other.m[5] = other.m[10] = other.m[15] = 1.0f;
    other.m[13] = -2.0f;
    mesh->Draw(env, &other);
    // The given matrix takes the place of the world matrix and is not multiplied with it: x is 0
    // here, not the mesh's 4.
    EXPECT_EQ(env->GetCurrentMatrix()->m[12], 0.0f);
    EXPECT_EQ(env->GetCurrentMatrix()->m[13], -2.0f);
    DvSystemEndFrame();
    // The global pointer is cleared before the environment it names is deleted.
    DvEnvSet(nullptr);
    envOwner.reset();
    QmkExitQuillmarkSystem();
}

PxHeapStatus GlobalStatus()
{
    PxHeapStatus s{};
    PxHeapGetStatus(&s);
    return s;
}

TEST_F(MeshTest, DestructionReturnsEveryBlockAndObject)
{
    // Frames are ended before the starting counts are taken and again after the mesh is gone, so
    // releases that wait for the end of a frame do not blur the comparison.
    MeshBankRunning::EndFrames(2);
    const PxSint32 containers = DvObjectManagerGetContainerCount();
    const size_t blocks = GlobalStatus().count;
    {
        // A local in its own block, so its destructor has run before the counts are compared.
        // Material copy, second level, motion and a hidden node are all used, to have their memory
        // in the count too.
        CMesh mesh(kBank, kModelObject, kBank, kMaterialEntry);
        mesh.SetLodObject(1, kBank, kModelObject, -1, 0);
        mesh.SetAnimSet(0, 0.0f, 0, 0.0f);
        mesh.SetNodeHide(0, 1);
        // Shows that the counter moves at all; without it, the equality after the block could hold
        // for a mesh that made nothing.
        EXPECT_GT(DvObjectManagerGetContainerCount(), containers);
    }
    MeshBankRunning::EndFrames(3);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), containers);
    EXPECT_EQ(GlobalStatus().count, blocks);
}

// ---- failures ------------------------------------------------------------------

#if PX_DEBUG
TEST_F(MeshTest, ViolatedPreconditionsStopWithTheSystemsReport)
{
    auto mesh = Make();
    // Each stop happens in the death test's child process, so the one mesh can serve the whole
    // list, still without a motion when GetMotionMax is tried.
    EXPECT_STOP(mesh->SetAnimSet(7, 0.0f, 0, 0.0f), "ASSERT! \"m_pMot != NULL\"");
    EXPECT_STOP(mesh->GetMotionMax(), "ASSERT! \"m_pMot != NULL\"");
    // Two levels exist, 0 and 1, so 2 is the first number refused. The next case has a valid level
    // but names entry 9, which holds no object.
    EXPECT_STOP(mesh->SetLodObject(2, kBank, kModelObject, -1, 0), "ASSERT! \"LodLevel < LODLEVEL_MAX\"");
    EXPECT_STOP(mesh->SetLodObject(1, kBank, 9, -1, 0), "ASSERT! \"m_LodObj\\[LodLevel\\] != NULL\"");
    EXPECT_STOP(DuplicateObject3DWithMaterialAnim(kBank, 9, nullptr, nullptr), "ASSERT! \"orgObject3D != NULL\"");
    EXPECT_STOP(DuplicateObject3DWithMaterialAnim(kBank, kModelObject, nullptr, nullptr),
                 "ASSERT! \"mat_mdl != NULL\"");
}
#else
TEST_F(MeshTest, ReleaseRefusesAMissingMotionWithoutStopping)
{
    auto mesh = Make();
    mesh->SetAnimSet(0, 0.0f, 0, 5.0f);
    // The failed start still ends the motion that was playing: length and time then read 0 instead
    // of keeping the values of motion 0 at frame 5.
    mesh->SetAnimSet(7, 0.0f, 0, 0.0f);
    EXPECT_EQ(mesh->GetMotionMax(), 0.0f);
    mesh->AdvanceTime(1.0f);   // no motion: nothing
    EXPECT_EQ(mesh->GetMotionTime(), 0.0f);
}

TEST_F(MeshTest, AMissingMotionAfterTwoOthersStartsNoBlend)
{
    auto mesh = Make();
    PlayTwo(*mesh, 6.0f);
    mesh->SetAnimSet(7, 10.0f, 0, 0.0f);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    // Nothing to play: the model's own pose, as before the first motion.
    EXPECT_EQ(NodeX(*mesh, 0), 0.0f);
    EXPECT_EQ(Node(*mesh, 1).m[13], 1.0f);
    // Twelve calls are more than the transition of ten that was asked for, so a blend running
    // unnoticed would have shown itself or ended by then.
    for (int i = 0; i < 12; ++i) mesh->AdvanceTime(1.0f);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    EXPECT_EQ(NodeX(*mesh, 0), 0.0f);
    // The next real motion starts at once: there is no previous one to leave.
    mesh->SetAnimSet(2, 10.0f, 0, 3.0f);
    EXPECT_EQ(mesh->IsInMotionLink(), 0);
    EXPECT_FLOAT_EQ(NodeX(*mesh, 0), MotionX(2, 3.0f));
}
#endif

}  // namespace
