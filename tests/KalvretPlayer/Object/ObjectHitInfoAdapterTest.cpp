// The hit-info adapter over real hit states: an action mesh of the generated
// strip bank whose character collision (a sphere on each of the strip's two
// nodes) sits in the same bank, registered through the gun-collision
// manager, then segment shots frame by frame.
#include "CcdbWriter.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "PxError.h"
#include "Object/KalvretActionMesh.h"
#include "Object/ObjectHitInfoAdapter.h"
#include "Object/ObjectLocater.h"
#include "collision/gun_collision.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

// The framework's messages (standard output and error) where death tests read them.
#define EXPECT_STOP(statement, regex) EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); statement; }, regex)

constexpr int kCcdbEntry = 5;   // after the model, three motions and the material motion

// Both records carry a radius of 0.3 and their nodes sit 1 apart in y, so a shot through the
// centre of one sphere passes well clear of the other and hits exactly one part. Record order and
// node numbers agree (body 0, head 1), so keep them in step: the part IDs the tests expect rely on
// it.
chunkfile::List CharacterChunk()
{
    CcdbRecord body, head;
    body.node = 0;
    body.length[0] = 0.3f;
    head.node = 1;   // the strip's child node, at y = 1
    head.length[0] = 0.3f;
    const std::string ccdb = CcdbWrite({body, head});
    return {chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()))};
}

// Two callbacks that do nothing, so the action mesh can be updated without a renderer. SetUp hands
// over the address, which is why this has static lifetime and TearDown sets the list back to null.
const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};

// Shots along z through the body (node 0, y = 0) or the head (node 1, y = 1).
const SAPCollisionSegment kAtBody{PxVector(0, 0, 10), PxVector(0, 0, -10)};
const SAPCollisionSegment kAtHead{PxVector(0, 1, 10), PxVector(0, 1, -10)};
// Five units off in both x and y, far outside either 0.3 sphere.
const SAPCollisionSegment kMiss{PxVector(5, 5, 10), PxVector(5, 5, -10)};

// Records what the adapter reports to the effect tool. The pointers are kept for comparison only
// and are not dereferenced, since a cleared state may already be gone.
struct ToolLog {
    bool                         on = false;
    std::vector<const HitState*> hits, cleared;
};
// A global, because the callbacks in kTool capture nothing and have no other way to reach the log.
// It outlives each test, so SetUp assigns a fresh one.
ToolLog g_tool;
const HitEffectTool kTool = {
    [] { return g_tool.on; },
    [](const HitState* s) { g_tool.hits.push_back(s); },
    [](const HitState* s) { g_tool.cleared.push_back(s); },
};

// The smallest owner AttachObject accepts. Its mesh stays null until a test sets it, which one
// test uses to reach the null-mesh assertion.
class Owner : public IHitInfoOwner {
public:
    KalvretActionMesh* GetHitActionMesh() const override { return mesh; }
    KalvretActionMesh* mesh = nullptr;
};

// Builds the whole chain for each test: the bank feeds the mesh and its collision data, the server
// holds the shapes, the manager holds the hit states and fires the shots, and the adapter under
// test reads the result. No test starts attached; each one attaches for itself.
class ObjectCoreHitInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        // The server comes before the manager, because the manager's hit states own shapes
        // registered in the server. TearDown destroys them the other way round.
        server_ = CollisionServer::create();
        mgr_ = GunCollisionManager::create();
        mgr_->init();
        KalvretMeshSetDrawList(&kNoDraw);
        g_tool = ToolLog{};
        ObjectHitInfoSetEffectTool(&kTool);

        locater_.vPos_ = MUVECTOR{0.0f, 0.0f, 0.0f};
        locater_.vScale_ = MUVECTOR{1.0f, 1.0f, 1.0f};
        locater_.qRot_ = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
        // The matrices must be built from the position, scale and rotation above before the mesh
        // is attached to this locater.
        locater_.UpdateMatrix();
        mesh_ = std::make_unique<KalvretActionMesh>();
        mesh_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, 7, -1, -1);
        mesh_->PlayMotion(0, 0, 0);   // root at the origin
        mesh_->SetMotionSpeed(0.0f);  // and kept there
        mesh_->AttachLocater(&locater_);
        mesh_->SetEnable(true);
        adapter_ = std::make_unique<ObjectHitInfoAdapter>();
        adapter_->Initialize();
    }
    void TearDown() override
    {
        // The adapter goes first: its destructor hands the hit state back to the manager and may
        // report to the effect tool, so both must still be in place.
        adapter_.reset();
        mesh_.reset();
        ObjectHitInfoSetEffectTool(nullptr);
        KalvretMeshSetDrawList(nullptr);
        // Needs a live manager behind mgr_, so a test that destroys the manager has to create
        // another and store it here.
        mgr_->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
    }

    // One game frame: the hit data reset, the mesh placed, the shapes moved,
    // the shot (by player attacker, if any), then the object's update.
    void Frame(const SAPCollisionSegment* shot = nullptr, PxUint32 attacker = 0, PxSint32 damage = 0)
    {
        // The order matters. Last frame's hits are wiped first, then the mesh places its nodes and
        // the server moves the shapes to them, so that the shot meets the current pose. The
        // adapter updates last, because it picks up what the shot left in the hit state.
        server_->ClearHitState();
        mgr_->resetState();
        mesh_->UpdateMotion(false, 0.0f);
        server_->Update();
        // Without a shot, lastShotHit_ keeps the value of the previous one.
        if (shot) {
            HitState* state = nullptr;
            lastShotHit_ = mgr_->attack(*shot, attacker, damage, &state) != 0;
        }
        adapter_->Update();
    }
    // Lists the parts oldest hit first: a head shot followed by a body shot gives {1, 0}.
    std::vector<PxSint32> Parts() const
    {
        std::vector<PxSint32> parts;
        for (PxUint32 i = 0; i < adapter_->GetLastHitPartsNum(); ++i) parts.push_back(adapter_->GetLastHitPartsID(i));
        return parts;
    }
    // IsHit takes 0 or 1 for one player and 2 for either of them. 3 is the value that means no
    // player, so it must be false whatever was hit.
    void ExpectFlags(bool p1, bool p2, const char* where)
    {
        EXPECT_EQ(adapter_->IsHit(0), p1) << where;
        EXPECT_EQ(adapter_->IsHit(1), p2) << where;
        EXPECT_EQ(adapter_->IsHit(2), p1 || p2) << where;
        EXPECT_FALSE(adapter_->IsHit(3)) << where;
    }

    // Declared first, so it is built before SetUp runs and destroyed after the other members,
    // which keeps the bank alive for as long as a mesh may use it.
    meshtest::MeshBankRunning bank_{CharacterChunk()};
    CollisionServer* server_ = nullptr;
    GunCollisionManager* mgr_ = nullptr;
    ObjectLocater locater_;
    std::unique_ptr<KalvretActionMesh> mesh_;
    std::unique_ptr<ObjectHitInfoAdapter> adapter_;
    bool lastShotHit_ = false;
};

}  // namespace

TEST_F(ObjectCoreHitInfo, ASegmentShotReportsThePlayerThePartAndTheDamage)
{
    adapter_->AttachMesh(mesh_.get(), meshtest::kBank, kCcdbEntry);
    ASSERT_NE(adapter_->GetHitState(), nullptr);
    // 3 means that nobody has attacked yet.
    EXPECT_EQ(adapter_->GetFirstAttackPlayer(), 3u);

    // Attackers count from 0, so attacker 1 is the second player.
    Frame(&kAtHead, 1, 8);
    ASSERT_TRUE(lastShotHit_);
    ExpectFlags(false, true, "player 2 on the head");
    EXPECT_EQ(adapter_->GetLastAttackPlayer(), 1u);
    EXPECT_EQ(adapter_->GetFirstAttackPlayer(), 1u);
    EXPECT_EQ(Parts(), (std::vector<PxSint32>{1}));
    EXPECT_EQ(adapter_->GetTotalHitCount(), 1u);
    EXPECT_EQ(adapter_->GetDamage(1), 8.0f);
    EXPECT_EQ(adapter_->GetTotalDamage(), 8.0f);

    // A miss clears only the flags of the frame. The last attacker, the part list and the damage
    // are totals over time and must survive it.
    Frame(&kMiss, 0, 5);
    EXPECT_FALSE(lastShotHit_);
    ExpectFlags(false, false, "a miss");
    EXPECT_EQ(adapter_->GetLastAttackPlayer(), 1u);
    EXPECT_EQ(Parts(), (std::vector<PxSint32>{1}));
    EXPECT_EQ(adapter_->GetTotalDamage(), 8.0f);

    // The second hit replaces the last attacker but not the first, adds part 0 behind part 1, and
    // brings the total to 8 + 3 = 11.
    Frame(&kAtBody, 0, 3);
    ExpectFlags(true, false, "player 1 on the body");
    EXPECT_EQ(adapter_->GetLastAttackPlayer(), 0u);
    EXPECT_EQ(adapter_->GetFirstAttackPlayer(), 1u);
    EXPECT_EQ(Parts(), (std::vector<PxSint32>{1, 0}));
    EXPECT_EQ(adapter_->GetTotalHitCount(), 2u);
    EXPECT_EQ(adapter_->GetDamage(0), 3.0f);
    EXPECT_EQ(adapter_->GetTotalDamage(), 11.0f);

    // The objects consume damage through the manager.
    adapter_->SetDamage(1, 2.0f);
    // SetDamage overwrites rather than subtracts: the second player's 8 becomes 2, and with the
    // first player's 3 the total is 5.
    EXPECT_EQ(adapter_->GetTotalDamage(), 5.0f);
    adapter_->ResetDamage();
    EXPECT_EQ(adapter_->GetTotalDamage(), 0.0f);

    // Initialising forgets the damage too.
    adapter_->SetDamage(0, 6.0f);
    adapter_->Initialize();
    EXPECT_EQ(adapter_->GetTotalDamage(), 0.0f);
    EXPECT_EQ(adapter_->GetTotalHitCount(), 0u);
    EXPECT_EQ(adapter_->GetLastHitPartsNum(), 0u);
    EXPECT_EQ(adapter_->GetFirstAttackPlayer(), 3u);
    EXPECT_EQ(adapter_->GetLastAttackPlayer(), 3u);
}

TEST_F(ObjectCoreHitInfo, ADetachedObjectIsNotHitAndAReattachShootsAgainWithoutDamageOrANewShape)
{
    Owner owner;
    owner.mesh = mesh_.get();
    adapter_->AttachObject(&owner, meshtest::kBank, kCcdbEntry);
    // Kept to show later that attaching again reuses this same state.
    const HitState* state = adapter_->GetHitState();
    Frame(&kAtHead, 0, 8);
    EXPECT_EQ(adapter_->GetTotalDamage(), 8.0f);

    adapter_->DetachObject();
    // The same shot that scored a moment ago now meets no registered state, and the damage already
    // collected stays at 8.
    Frame(&kAtHead, 0, 8);
    EXPECT_FALSE(lastShotHit_);
    ExpectFlags(false, false, "detached");
    adapter_->SetDamage(0, 1.0f);   // not registered now: ignored
    EXPECT_EQ(adapter_->GetTotalDamage(), 8.0f);

    adapter_->AttachMesh(mesh_.get(), meshtest::kBank, kCcdbEntry);
    EXPECT_EQ(adapter_->GetHitState(), state);
    // Valid and invalid entries are added together so that a leftover shape would be counted
    // whichever list it was in.
    EXPECT_EQ(server_->GetValidEntries().size() + server_->GetInvalidEntries().size(), 1u);
    // Attaching clears the damage but not the hit count, which is why the count below reaches 2:
    // one hit before the detach and one after.
    EXPECT_EQ(adapter_->GetTotalDamage(), 0.0f);
    Frame(&kAtBody, 1, 4);
    ExpectFlags(false, true, "attached again");
    EXPECT_EQ(adapter_->GetTotalDamage(), 4.0f);
    EXPECT_EQ(adapter_->GetTotalHitCount(), 2u);
}

TEST_F(ObjectCoreHitInfo, BeforeAnyAttachNothingIsHitAndDamageIsZero)
{
    // There is no hit state to write to yet, so the value is dropped and the total stays zero.
    adapter_->SetDamage(0, 5.0f);
    EXPECT_EQ(adapter_->GetTotalDamage(), 0.0f);
    EXPECT_EQ(adapter_->GetDamage(1), 0.0f);
    Frame(&kAtHead, 0, 8);
    EXPECT_FALSE(lastShotHit_);
    ExpectFlags(false, false, "unattached");
    EXPECT_EQ(adapter_->GetHitState(), nullptr);
    // The death test runs the statement in a child process, so this process stays unattached. The
    // pattern contains __null because that is what NULL expands to in GCC and Clang, so the text
    // depends on the compiler.
    EXPECT_STOP(adapter_->AttachMesh(nullptr, meshtest::kBank, kCcdbEntry),
                 "exp -> \\(pAttachKalvretActionMesh != __null\\)");
    // The owner returns a null mesh, and AttachObject must end in the same assertion as
    // AttachMesh.
    Owner meshless;
    EXPECT_STOP(adapter_->AttachObject(&meshless, meshtest::kBank, kCcdbEntry),
                 "exp -> \\(pAttachKalvretActionMesh != __null\\)");
}

TEST_F(ObjectCoreHitInfo, DeletionGivesTheHitStateBackAndTellsTheTestTool)
{
    adapter_->AttachMesh(mesh_.get(), meshtest::kBank, kCcdbEntry);
    const HitState* state = adapter_->GetHitState();
    ASSERT_EQ(mgr_->GetValidStates().size(), 1u);
    g_tool.on = true;
    // Deleting an attached adapter, with no detach first, must empty both the manager's list and
    // the server's.
    adapter_.reset();
    EXPECT_TRUE(mgr_->GetValidStates().empty());
    EXPECT_TRUE(server_->GetValidEntries().empty());
#if PX_DEBUG
    EXPECT_EQ(g_tool.cleared, (std::vector<const HitState*>{state}));
#else
    EXPECT_TRUE(g_tool.cleared.empty());   // no developer tools in release
    (void)state;
#endif
}

TEST_F(ObjectCoreHitInfo, DeletionAfterTheGameDestroyedTheManagerMakesNoNewOne)
{
    adapter_->AttachMesh(mesh_.get(), meshtest::kBank, kCcdbEntry);
    ASSERT_NE(adapter_->GetHitState(), nullptr);
    GunCollisionManager::destroy();   // deletes the hit state it still holds
    EXPECT_TRUE(server_->GetValidEntries().empty());   // and its shape with it
    // The adapter still refers to a state that went with the manager. Its destructor must leave
    // that alone and must not bring the manager back, which the next check confirms.
    adapter_.reset();
    EXPECT_FALSE(GunCollisionManager::exists());
    mgr_ = GunCollisionManager::create();   // for the tear-down
    mgr_->init();
}

#if PX_DEBUG
TEST_F(ObjectCoreHitInfo, WithTheHitEffectToolOnHitsGoToTheToolAndLeaveNoDamage)
{
    adapter_->AttachMesh(mesh_.get(), meshtest::kBank, kCcdbEntry);
    g_tool.on = true;
    Frame(&kAtHead, 0, 8);
    ASSERT_TRUE(lastShotHit_);
    // The shot itself still counts as a hit for the manager. It is the adapter that passes the
    // state to the tool and then keeps no flag, damage or count from it.
    EXPECT_EQ(g_tool.hits, (std::vector<const HitState*>{adapter_->GetHitState()}));
    ExpectFlags(false, false, "tool on");
    EXPECT_EQ(adapter_->GetTotalDamage(), 0.0f);
    EXPECT_EQ(adapter_->GetTotalHitCount(), 0u);

    g_tool.on = false;
    Frame(&kAtHead, 0, 8);
    ExpectFlags(true, false, "tool off");
    EXPECT_EQ(adapter_->GetTotalDamage(), 8.0f);
}

TEST_F(ObjectCoreHitInfo, APartIndexPastTheListTraps)
{
    // Nothing was attached or hit, so the part list is empty and even index 0 is past its end.
    EXPECT_STOP(adapter_->GetLastHitPartsID(0), "PxErrorTrap: Stop @ .*ObjectHitInfoAdapter");
}
#else
TEST_F(ObjectCoreHitInfo, ReleaseHasNoHitEffectToolAndRefusesAPartIndexPastTheList)
{
    adapter_->AttachMesh(mesh_.get(), meshtest::kBank, kCcdbEntry);
    g_tool.on = true;
    Frame(&kAtHead, 0, 8);
    EXPECT_TRUE(g_tool.hits.empty());
    ExpectFlags(true, false, "release");
    EXPECT_EQ(adapter_->GetTotalDamage(), 8.0f);
    // One hit leaves one entry, at index 0, so index 1 is the first past the end and gives -1
    // where the debug build traps.
    EXPECT_EQ(adapter_->GetLastHitPartsID(1), -1);
}
#endif
