// The collision server's bank shapes as the stage and the level objects make
// them: a bank holding an MCDB wall and a CCDB character is loaded through
// the job queue, createMCDB and createCCDB take their chunks in place, and
// the gun-collision manager's shots reach both.
#include "BankDrive.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "CollisionMeshSupport.h"
#include "CollisionTestSupport.h"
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
#include <vector>

namespace {

constexpr PxSint32 kBank = 19;
constexpr PxSint32 kWall = 0, kSoldier = 1, kEmpty = 2;

chunkfile::Bytes Bytes(const std::string& s) { return chunkfile::Bytes(s.begin(), s.end()); }

class BankShapesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("collbank");
        ASSERT_TRUE(drive_->Ok());
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        JobMgr_Init();
        DataMgr_Init();

        McdbMesh m;
        m.xyz = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0};
        m.triangles = {{{0, 1, 2}, 0x1A}, {{0, 2, 3}, 0x1A}};
        CcdbRecord head;
        head.node = 1;
        head.length[0] = 2.0f;
        const chunkfile::Bytes bank = chunkfile::Pxca({{chunkfile::Chunk("MCDB", Bytes(McdbWrite({m}))),
                                                        chunkfile::Chunk("CCDB", Bytes(CcdbWrite({head}))),
                                                        chunkfile::Chunk("MCDB", {})}});
        drive_->WriteBank(kBank, bank);
        BankDrive::LoadBank(kBank);
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
        server_ = CollisionServer::create();
        mgr_ = GunCollisionManager::create();
        mgr_->init();
    }
    void TearDown() override
    {
        mgr_->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        render_.reset();
        drive_.reset();
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    TestMeshReaderScope reader_;
    CollisionServer* server_ = nullptr;
    GunCollisionManager* mgr_ = nullptr;
};

TEST_F(BankShapesTest, ShotsReachTheBanksWallAndCharacter)
{
    Collision* wall = CollisionServer::createMCDB(kBank, kWall, PX_TRUE);
    ASSERT_NE(wall, nullptr);
    Collision* soldier = CollisionServer::createCCDB(kBank, kSoldier);
    ASSERT_NE(soldier, nullptr);
    TestMesh wallMesh, soldierMesh;
    soldierMesh.MoveTo(0, 0, 10);
    soldierMesh.MakeNodes(2, 5.0f);   // node 1 at x 5
    HitState* wallState = mgr_->add(wall, wallMesh.AsMesh(), 1);
    HitState* soldierState = mgr_->add(soldier, soldierMesh.AsMesh(), 1);
    server_->ClearHitState();
    server_->Update();

    HitState* state = nullptr;
    const SAPCollisionSegment atSoldier{PxVector(5, 0, 50), PxVector(5, 0, -50)};
    ASSERT_TRUE(mgr_->attack(atSoldier, 1, 8, &state));
    EXPECT_EQ(state, soldierState);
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
    EXPECT_EQ(CollisionServer::createMCDB(kBank, 7, PX_TRUE), nullptr);
    EXPECT_EQ(CollisionServer::createMCDB(kBank, 7, PX_FALSE), nullptr);
    // An empty chunk makes a shape whose image the model check refuses: it
    // is never hit.
    PxCaptureOutput out;
    Collision* empty = CollisionServer::createMCDB(kBank, kEmpty, PX_TRUE);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(out.Text().empty());
    SCollisionCondition cond = Condition(0);
    const PxCollisionLine ray{PxVector(0, 0, 50), PxVector(0, 0, -1)};
    EXPECT_FALSE(empty->intersect(&ray, &cond, nullptr));
    empty->Release();
}

}  // namespace
