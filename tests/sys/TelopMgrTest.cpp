// Captions from a loaded data bank: slots, ids, the end flag on the last
// frame, kills, the cross-fade, the sprite pass they draw in, and the facade
// without a manager.
#include "BankDrive.h"
#include "ChunkFileWriter.h"
#include "CsSceneSupport.h"
#include "DataMgr.h"
#include "DvSystemRunning.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "SysRenderPass.h"
#include "TelopMgr.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr PxSint32 kBank = 19;
// Bank entries: crops, a 60-frame scene, a 10-frame scene, a broken scene,
// the texture, a scene ending at the bottom of the int range.
constexpr PxSint32 kCsc = 0, kCsa60 = 1, kCsa10 = 2, kCsaBad = 3, kCsaIntMin = 5;

std::vector<int> g_passSet;   // the passes captions made current
PxBool PassEnabled(int) { return PX_TRUE; }
// Records the request and gives back no environment, so the tests can count the captions that draw
// by the passes they ask for.
DvEnv* SetPass(int id)
{
    g_passSet.push_back(id);
    return nullptr;
}
const SysRenderPassOps kPassOps = {&PassEnabled, &SetPass, nullptr, nullptr};

// Entry 4 is the bank's texture. The scene defaults to the 60-frame one, so tests that don't care
// about the end get a caption that outlasts a few frames.
STelopCreateParam Param(PxSint32 id, PxSint32 csa = kCsa60)
{
    return {id, kBank, kCsc, csa, 4, 0};
}

class TelopMgrTest : public ::testing::Test {
protected:
    // The bank is loaded before the manager exists, since a caption looks up its crops, scene and
    // texture there when it is created. The pass table goes in last, with the record emptied
    // first, so a test sees just its own draws.
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("telop");
        ASSERT_TRUE(drive_->Ok());
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        JobMgr_Init();
        DataMgr_Init();
        FrameRateMgr_InitVideoRate();
        LoadBank();
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        new_TelopMgr(root_);
        ASSERT_NE(pTelopMgr, nullptr);
        g_passSet.clear();
        SysRenderPass_SetOps(&kPassOps);
    }
    void TearDown() override
    {
        SysRenderPass_SetOps(nullptr);
        // Deleting the task system deletes the whole tree, the manager and its captions with it,
        // and the manager must clear pTelopMgr as it goes. This comes before the banks are freed,
        // so no caption outlives the data it plays.
        system_.reset();
        EXPECT_EQ(pTelopMgr, nullptr);
        FrameRateMgr_Finish();
        // The banks are released while the job manager still runs; its own finish follows.
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        render_.reset();
        drive_.reset();
    }
    // Builds the bank as a single list whose order must match the entry constants above: inserting
    // a chunk in the middle would shift the scenes that Param names.
    void LoadBank()
    {
        const std::vector<uint8_t> csc = PtlwWriteCrops(CsTest::Quadrants());
        const std::vector<uint8_t> csa60 = PtlwWriteScene(CsTest::Scene({{0, 0, 8, 8}}, 60));
        const std::vector<uint8_t> csa10 = PtlwWriteScene(CsTest::Scene({{0, 0, 8, 8}}, 10));
        const std::vector<uint8_t> csaMin =
            PtlwWriteScene(CsTest::Scene({{0, 0, 8, 8}}, std::numeric_limits<int32_t>::min()));
        // Four bytes that cannot be read as a scene, for the caption that has to live without one.
        const chunkfile::Bytes bad = {1, 2, 3, 4};
        const chunkfile::Bytes bytes = chunkfile::Pxca({{chunkfile::Chunk("DCSC", csc), chunkfile::Chunk("DCSA", csa60),
                                                          chunkfile::Chunk("DCSA", csa10), chunkfile::Chunk("DCSA", bad),
                                                          chunkfile::Chunk("DTEX", {0, 0, 0, 0}),
                                                          chunkfile::Chunk("DCSA", csaMin)}});
        drive_->WriteBank(kBank, bytes);
        BankDrive::LoadBank(kBank);
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    }
    // One video frame: every pass of the task tree.
    void Frame()
    {
        // About one frame at 60 Hz: 1,000,000 / 60 = 16,666 microseconds.
        drive_->Clock().Advance(16666);
        FrameRateMgr_ExecServer();
        system_->ExecPre();
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        // Kill just marks a task; this last pass deletes it and frees its slot. Tests therefore
        // run a Frame between a kill and a check of the slots.
        system_->ExecCleanUp();
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    std::unique_ptr<VlTaskSystem> system_;
    // Belongs to the task system, which deletes it in TearDown.
    VlTask* root_ = nullptr;
    PxCaptureOutput out_;
};

TEST_F(TelopMgrTest, AFifthCaptionFindsNoSlotUntilAKilledOneIsDeleted)
{
    // Ids 0 to 3 land in slots 0 to 3, so the id killed below is also the slot looked at.
    for (int id = 0; id < 4; ++id) EXPECT_TRUE(TelopMgr_CreateTelop(Param(id)));
    EXPECT_FALSE(TelopMgr_CreateTelop(Param(9)));
    EXPECT_FALSE(TelopMgr_IsAliveTheID(9));
    EXPECT_EQ(TelopMgr_NumTelopCnt(), 4);
    EXPECT_TRUE(TelopMgr_KillTelopFromID(1));
    EXPECT_FALSE(TelopMgr_CreateTelop(Param(9)));   // killed, not yet deleted
    Frame();
    EXPECT_EQ(TelopMgr_NumTelopCnt(), 3);
    EXPECT_EQ(pTelopMgr->GetTelop(1), nullptr);
    EXPECT_TRUE(TelopMgr_CreateTelop(Param(9)));
    EXPECT_EQ(pTelopMgr->GetTelop(1)->GetTelopID(), 9);
}

TEST_F(TelopMgrTest, CountSkipsFreeSlots)
{
    for (int id = 0; id < 3; ++id) TelopMgr_CreateTelop(Param(id));
    TelopMgr_KillTelopFromID(1);
    Frame();
    // Slot 1 is now a hole between two captions; a count that stopped at the first free slot would
    // answer 1.
    EXPECT_NE(pTelopMgr->GetTelop(0), nullptr);
    EXPECT_NE(pTelopMgr->GetTelop(2), nullptr);
    EXPECT_EQ(TelopMgr_NumTelopCnt(), 2);
}

TEST_F(TelopMgrTest, TheEndFlagRisesOnTheBanksLastFrameAndTheCaptionStays)
{
    TelopMgr_CreateTelop(Param(5));
    // A 60-frame scene has its last frame at 59, one before its end: after 58 passes the flag is
    // still down, and the next one raises it.
    for (int i = 0; i < 58; ++i) Frame();
    EXPECT_FALSE(TelopMgr_IsEndTheID(5));
    Frame();   // frame 59
    EXPECT_TRUE(TelopMgr_IsEndTheID(5));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(TelopMgr_IsAliveTheID(5));
    EXPECT_TRUE(pTelopMgr->GetTelop(0)->IsTelopEnd());
    EXPECT_FLOAT_EQ(pTelopMgr->GetTelop(0)->GetPlayer().GetFrame(), 60);   // holds the end
}

// A scene's end frame comes from its file as any int: one before every frame
// ends the caption at once instead of overflowing.
TEST_F(TelopMgrTest, AnEndFrameAtTheBottomOfTheIntRangeEndsTheCaptionAtOnce)
{
    // The last frame is one before the end, as 59 is for 60, and one less than the lowest int does
    // not fit in an int.
    ASSERT_TRUE(TelopMgr_CreateTelop(Param(6, kCsaIntMin)));
    Frame();
    EXPECT_TRUE(TelopMgr_IsEndTheID(6));
}

TEST_F(TelopMgrTest, TwoCaptionsWithOneIdKillTheLowerSlotFirstAndEndWithEither)
{
    TelopMgr_CreateTelop(Param(7, kCsa60));
    TelopMgr_CreateTelop(Param(7, kCsa10));
    // Nine frames reach the last frame of the 10-frame scene in slot 1, while the 60-frame one in
    // slot 0 is far from done. One finished caption is enough for the id to count as ended.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_TRUE(TelopMgr_IsEndTheID(7));   // the 10-frame one in slot 1
    // A kill by id takes one caption, the one in the lowest slot. The id stays alive through slot
    // 1 until a second call.
    EXPECT_TRUE(TelopMgr_KillTelopFromID(7));
    Frame();
    EXPECT_EQ(pTelopMgr->GetTelop(0), nullptr);
    ASSERT_NE(pTelopMgr->GetTelop(1), nullptr);
    EXPECT_TRUE(TelopMgr_IsAliveTheID(7));
    EXPECT_FALSE(TelopMgr_KillTelopFromID(8));
    EXPECT_FALSE(TelopMgr_IsEndTheID(8));
}

TEST_F(TelopMgrTest, CrossFadeHidesTheOldCaptionsAndKillsThemAtTheFinish)
{
    TelopMgr_CreateTelop(Param(1));
    TelopMgr_CreateTelop(Param(2));
    Frame();
    EXPECT_EQ(g_passSet, (std::vector<int>{TELOP_RENDER_PASS, TELOP_RENDER_PASS}));
    // Marks the captions that exist at this moment as the old ones; a caption created afterwards
    // belongs to the new side and stays visible.
    TelopMgr_StartCrossFade();
    TelopMgr_CreateTelop(Param(3));
    g_passSet.clear();
    Frame();
    EXPECT_EQ(g_passSet.size(), 1u);   // only the new caption draws
    // Hidden captions keep their slots until the finish. With four slots, two old captions leave
    // room for two new ones during the fade.
    EXPECT_EQ(TelopMgr_NumTelopCnt(), 3);
    TelopMgr_FinishCrossFade();
    Frame();
    EXPECT_EQ(TelopMgr_NumTelopCnt(), 1);
    EXPECT_TRUE(TelopMgr_IsAliveTheID(3));
    ASSERT_NE(pTelopMgr->GetTelop(2), nullptr);
    EXPECT_TRUE(pTelopMgr->GetTelop(2)->GetDrawMode());
}

TEST_F(TelopMgrTest, KillAllAnswersWhetherThereWasACaption)
{
    EXPECT_FALSE(TelopMgr_KillTelopAll());
    TelopMgr_CreateTelop(Param(1));
    TelopMgr_CreateTelop(Param(2));
    EXPECT_TRUE(TelopMgr_KillTelopAll());
    Frame();
    EXPECT_EQ(TelopMgr_NumTelopCnt(), 0);
}

TEST_F(TelopMgrTest, ACaptionWithoutItsSceneIsReportedAndNeverEnds)
{
    out_.Clear();
    // Creation still succeeds without a usable scene: the caption takes a slot and reports the
    // problem once it is made. It never raises the end flag, so code that waits for the end would
    // wait until somebody kills it.
    EXPECT_TRUE(TelopMgr_CreateTelop(Param(4, kCsaBad)));
    EXPECT_NE(out_.Text().find("TelopMgr: caption 4 has no scene"), std::string::npos) << out_.Text();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(TelopMgr_IsAliveTheID(4));
    EXPECT_FALSE(TelopMgr_IsEndTheID(4));
    // Readiness does not depend on the scene, so a wait for it finishes even here.
    EXPECT_TRUE(pTelopMgr->GetTelop(0)->CheckReady());
}

TEST_F(TelopMgrTest, DeletingTheManagerTakesItsCaptions)
{
    TelopMgr_CreateTelop(Param(1));
    pTelopMgr->Kill();
    Frame();
    EXPECT_EQ(pTelopMgr, nullptr);
    // The count tells a missing manager, -1, from a manager without captions, 0.
    EXPECT_EQ(TelopMgr_NumTelopCnt(), -1);
}

// Uses no fixture, because it needs the state before a manager is made. Queries and kills answer
// false, the count answers -1 and the fade calls do nothing.
TEST(TelopMgrFacade, WithoutAManagerEveryCallAnswersItsNeutralValue)
{
    ASSERT_EQ(pTelopMgr, nullptr);
    EXPECT_FALSE(TelopMgr_CreateTelop(Param(1)));
    EXPECT_EQ(TelopMgr_NumTelopCnt(), -1);
    EXPECT_FALSE(TelopMgr_IsAliveTheID(1));
    EXPECT_FALSE(TelopMgr_IsEndTheID(1));
    EXPECT_FALSE(TelopMgr_KillTelopAll());
    EXPECT_FALSE(TelopMgr_KillTelopFromID(1));
    TelopMgr_StartCrossFade();
    TelopMgr_FinishCrossFade();
    EXPECT_EQ(pTelopMgr, nullptr);
}

}  // namespace
