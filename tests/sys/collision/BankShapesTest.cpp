// The collision server's bank shapes as the stage and the level objects make
// them: a bank holding an MCDB wall and a CCDB character is loaded through
// the job queue, createMCDB and createCCDB take their chunks in place, and
// the gun-collision manager's shots reach both.
#include "BankDrive.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "CollisionMeshSupport.h"
#include "CollisionTestSupport.h"
#include "DataContainer.h"
#include "DataMgr.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"
#include "McdbWriter.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "collision/gun_collision.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr PxSint32 kBank = 19;
// These entry numbers follow the order of the chunks that SetUp puts in the bank, so moving or
// inserting a chunk there means renumbering here.
constexpr PxSint32 kWall = 0, kSoldier = 1, kEmpty = 2;
// Entries of another kind whose bytes read as a wall and as a character with
// a box of negative lengths.
constexpr PxSint32 kWallBytes = 3, kBoxBytes = 4;

// Copies by the string's length, so zero bytes inside the binary payload are kept.
chunkfile::Bytes Bytes(const std::string& s) { return chunkfile::Bytes(s.begin(), s.end()); }

class BankShapesTest : public ::testing::Test {
protected:
    // Each stage needs the one before it: the bank file has to be on the drive before LoadBank,
    // the managers have to be running to load it, and the server exists before the manager that
    // shoots through it.
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("collbank");
        ASSERT_TRUE(drive_->Ok());
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        JobMgr_Init();
        DataMgr_Init();

        McdbMesh m;
        // A square of 20 by 20 in the plane z = 0, cut along the diagonal from vertex 0 to vertex
        // 2. Both triangles wind anticlockwise seen from +z, so they face the tests' shots, which
        // start at z 50. The value 0x1A on each triangle comes back as the hit's material.
        m.xyz = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0};
        m.triangles = {{{0, 1, 2}, 0x1A}, {{0, 2, 3}, 0x1A}};
        CcdbRecord head;
        head.node = 1;
        // The radius: on a node at z 10 the shot from above lands at z 12.
        head.length[0] = 2.0f;
        CcdbRecord box;
        box.shape = 3;
        box.node = 1;
        // The negative lengths are a tell-tale. Updating a character shape turns box lengths
        // positive inside the chunk itself, so any use of this entry as character data would show
        // as changed bytes.
        box.length[0] = -1.0f;
        box.length[1] = 2.0f;
        box.length[2] = -3.0f;
        const chunkfile::Bytes bank = chunkfile::Pxca({{chunkfile::Chunk("MCDB", Bytes(McdbWrite({m}))),
                                                        chunkfile::Chunk("CCDB", Bytes(CcdbWrite({head}))),
                                                        chunkfile::Chunk("MCDB", {}),
                                                        chunkfile::Chunk("FBDA", Bytes(McdbWrite({m}))),
                                                        chunkfile::Chunk("FBDA", Bytes(CcdbWrite({box})))}});
        drive_->WriteBank(kBank, bank);
        BankDrive::LoadBank(kBank);
        // A fatal check, because every test takes its chunks from the loaded bank.
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
        server_ = CollisionServer::create();
        mgr_ = GunCollisionManager::create();
        mgr_->init();
    }
    // Undoes SetUp from the last step back: the manager goes before the server, and the managers
    // of jobs and data finish before the renderer and the drive are dropped.
    void TearDown() override
    {
        mgr_->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
        // Freeing the banks is a request to the job manager, so it has to come before
        // JobMgr_Finish.
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        render_.reset();
        drive_.reset();
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    // Being a member, it is built before SetUp and destroyed after TearDown, so it covers every
    // use of a TestMesh in the test.
    TestMeshReaderScope reader_;
    CollisionServer* server_ = nullptr;
    GunCollisionManager* mgr_ = nullptr;
};

// The character's sphere stands in front of the wall, so the first shot has both on its path and
// must pick the nearer one, while the second passes beside the character.
TEST_F(BankShapesTest, ShotsReachTheBanksWallAndCharacter)
{
    Collision* wall = CollisionServer::createMCDB(kBank, kWall, PX_TRUE);
    ASSERT_NE(wall, nullptr);
    Collision* soldier = CollisionServer::createCCDB(kBank, kSoldier);
    ASSERT_NE(soldier, nullptr);
    TestMesh wallMesh, soldierMesh;
    // The mesh position and the node offset add up: node 1 ends at (5, 0, 10), and the sphere of
    // radius 2 reaches from z 8 to z 12.
    soldierMesh.MoveTo(0, 0, 10);
    soldierMesh.MakeNodes(2, 5.0f);   // node 1 at x 5
    HitState* wallState = mgr_->add(wall, wallMesh.AsMesh(), 1);
    HitState* soldierState = mgr_->add(soldier, soldierMesh.AsMesh(), 1);
    server_->ClearHitState();
    // A character shape cannot be hit before its first update, so the server has to update before
    // any shot is fired.
    server_->Update();

    HitState* state = nullptr;
    const SAPCollisionSegment atSoldier{PxVector(5, 0, 50), PxVector(5, 0, -50)};
    // The second argument picks the slot in which the hit state stores the result; the getters
    // below read the same slot, 1 here and 0 for the wall.
    ASSERT_TRUE(mgr_->attack(atSoldier, 1, 8, &state));
    EXPECT_EQ(state, soldierState);
    // The part is the node of the record that was hit.
    EXPECT_EQ(soldierState->getPartID(1), 1u);
    EXPECT_EQ(soldierState->getDamage(1), 8.0f);
    EXPECT_TRUE(Near(soldierState->getPosition(1), PxVector(5, 0, 12)));

    const SAPCollisionSegment atWall{PxVector(-5, 0, 50), PxVector(-5, 0, -50)};
    ASSERT_TRUE(mgr_->attack(atWall, 0, 8, &state));
    EXPECT_EQ(state, wallState);
    EXPECT_TRUE(Near(wallState->getPosition(0), PxVector(-5, 0, 0)));
    EXPECT_EQ(server_->getHitEntries().front()->hit_info.material, 0x1Au);
}

TEST_F(BankShapesTest, AMissingOrEmptyChunkGivesNoModelShape)
{
    // The bank holds entries 0 to 4, so 7 is past its end.
    EXPECT_EQ(CollisionServer::createMCDB(kBank, 7, PX_TRUE), nullptr);
    EXPECT_EQ(CollisionServer::createMCDB(kBank, 7, PX_FALSE), nullptr);
    // An empty chunk makes a shape whose image the model check refuses: it
    // is never hit.
    PxCaptureOutput out;
    // The capture has to exist before this call, because the refusal is reported while the shape
    // is being made.
    Collision* empty = CollisionServer::createMCDB(kBank, kEmpty, PX_TRUE);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(out.Text().empty());
    SCollisionCondition cond = Condition(0);
    const PxCollisionLine ray{PxVector(0, 0, 50), PxVector(0, 0, -1)};
    EXPECT_FALSE(empty->intersect(&ray, &cond, nullptr));
    // This shape was not added to the manager, so the test releases it itself.
    empty->Release();
}

// An entry of another kind is no shape's data, even when its bytes would
// pass for it: the bank answers as for a missing chunk.
TEST_F(BankShapesTest, AnEntryOfAnotherKindGivesNoModelShape)
{
    for (const PxBool ztest : {PX_FALSE, PX_TRUE}) {
        // The payload is the same valid wall as in entry 0; only the chunk's tag differs, so the
        // tag alone must decide.
        EXPECT_EQ(CollisionServer::createMCDB(kBank, kWallBytes, ztest), nullptr) << ztest;
        EXPECT_EQ(CollisionServer::createMCDB(kBank, kSoldier, ztest), nullptr) << ztest;
    }
}

#if PX_DEBUG
TEST_F(BankShapesTest, AnEntryOfAnotherKindStopsTheCharacterAsAMissingChunk)
{
    // Death tests match the child's stderr, so dup2 first sends stdout there for the assertion
    // text to be seen.
    EXPECT_DEATH((dup2(2, 1), CollisionServer::createCCDB(kBank, kBoxBytes)),
                 "ASSERT! \"data != NULL\" on file .*collision_chara.cpp");
    EXPECT_DEATH((dup2(2, 1), CollisionServer::createCCDB(kBank, kWall)),
                 "ASSERT! \"data != NULL\" on file .*collision_chara.cpp");
}
#else
TEST_F(BankShapesTest, AnEntryOfAnotherKindLeavesTheCharacterWithoutDataAndTheEntryUntouched)
{
    auto* chunk = static_cast<CDataContainer*>(DataMgr_GetData(kBank, kBoxBytes));
    ASSERT_NE(chunk, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(chunk->GetData());
    // A copy taken before any shape is made, to compare with the chunk after both have been
    // updated.
    const std::vector<unsigned char> before(bytes, bytes + chunk->GetDataSize());
    for (const PxSint32 entry : {kBoxBytes, kWall}) {
        Collision* shape = CollisionServer::createCCDB(kBank, entry);
        ASSERT_NE(shape, nullptr) << entry;
        TestMesh mesh;
        // Two nodes, as the record names node 1. With a spacing of 0 both lie at the origin, so
        // the ray down the z axis would meet the box if its data were in use.
        mesh.MakeNodes(2, 0.0f);
        shape->update(mesh.AsMesh());
        SCollisionCondition cond = Condition(0);
        const PxCollisionLine ray{PxVector(0, 0, 50), PxVector(0, 0, -1)};
        EXPECT_FALSE(shape->intersect(&ray, &cond, nullptr)) << entry;
        shape->Release();
    }
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + chunk->GetDataSize()), before);
}
#endif

}  // namespace
