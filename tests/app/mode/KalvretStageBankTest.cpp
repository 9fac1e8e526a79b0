// The stage host's bank lists over the real job and data-bank managers and a
// temporary data drive holding two stage banks.
#include "BankDrive.h"
#include "ChunkFileWriter.h"
#include "DataMgr.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"
#include "PxCaptureOutput.h"
#include "mode/KalvretStage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kStage04 = 34;   // "stage04", load type 3
constexpr int kTank = 35;      // "object_Tank", load type 3
constexpr int kMissing = 36;   // load type 3, no file on the drive

// Job manager steps with the file services, as the user server runs them.
void Steps(int n)
{
    for (int i = 0; i < n; ++i) {
        JobMgr_DoAJob();
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
}

class KalvretStageBankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("stagebank");
        ASSERT_TRUE(drive_->Ok());
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        initBankName2BankNo();   // as at power-on
        JobMgr_Init();
        DataMgr_Init();
        const chunkfile::Bytes bank = chunkfile::Pxca({{chunkfile::Chunk("MCDB", {1, 2, 3, 4})}});
        drive_->WriteBank(kStage04, bank);
        drive_->WriteBank(kTank, bank);
    }
    void TearDown() override
    {
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        render_.reset();
        drive_.reset();
    }

    PxCaptureOutput out_;
    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    morven::KalvretStage stage_;
};

TEST_F(KalvretStageBankTest, NothingRequestedIsLoadedAtOnceAndAnUnrequestedBankIsNot)
{
    EXPECT_TRUE(stage_.isLoadBank());
    EXPECT_FALSE(stage_.isLoadBank(kStage04));
    EXPECT_FALSE(stage_.isLoadBank("stage04"));
}

TEST_F(KalvretStageBankTest, ARequestedBankMovesToTheLoadedListWhenTheDataManagerHasIt)
{
    stage_.loadBank("stage04");
    stage_.loadBank("object_Tank");
    stage_.loadBank("stage04");   // once only
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 2);
    EXPECT_FALSE(stage_.isLoadBank());
    EXPECT_FALSE(stage_.isLoadBank(kStage04));
    int frames = 0;
    while (!stage_.isLoadBank() && frames < 200) {
        Steps(1);
        ++frames;
    }
    ASSERT_TRUE(stage_.isLoadBank());
    // The first poll after the data manager has both reports them loaded.
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kStage04));
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kTank));
    EXPECT_TRUE(stage_.isLoadBank(kStage04));
    EXPECT_TRUE(stage_.isLoadBank("object_Tank"));
    EXPECT_EQ(stage_.loadedBanks(), (std::list<int>{kStage04, kTank}));
    EXPECT_TRUE(stage_.loadingBanks().empty());
    // A loaded bank is not requested again.
    stage_.loadBank("stage04");
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
}

TEST_F(KalvretStageBankTest, BanksOfAnotherLoadTypeAreNeverRequested)
{
    out_.Clear();
    stage_.loadBank(getBankNo2BankName(0));   // a power-on bank
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
    if (PX_DEBUG) {
        EXPECT_NE(out_.Text().find(std::string("loadBank = ") + getBankNo2BankName(0) + "\n"), std::string::npos);
        EXPECT_NE(out_.Text().find("do not load bank...   you can load bank of BANKTYPE_DATA.\n"), std::string::npos);
    } else {
        EXPECT_EQ(out_.Text(), "");
    }
    EXPECT_TRUE(stage_.isLoadBank());
    EXPECT_FALSE(stage_.isLoadBank(0));
    // Removing it frees nothing and only collects garbage.
    stage_.removeBank(0);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 1);
}

TEST_F(KalvretStageBankTest, RemovingABankStillLoadingDropsItsLoadAndQueuesAForcedFree)
{
    stage_.loadBank("stage04");
    ASSERT_EQ(JobMgr_GetNumQueuedJob(), 1);
    stage_.removeBank("stage04");
    EXPECT_TRUE(stage_.loadingBanks().empty());
    EXPECT_TRUE(stage_.isLoadBank());
    // The load request is gone: the free and the garbage collection remain.
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 2);
    Steps(50);
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kStage04));
}

TEST_F(KalvretStageBankTest, RemovingALoadedBankFreesIt)
{
    stage_.loadBank("object_Tank");
    for (int i = 0; i < 200 && !stage_.isLoadBank(); ++i) Steps(1);
    ASSERT_TRUE(stage_.isLoadBank(kTank));
    stage_.removeBank(kTank);
    EXPECT_FALSE(stage_.isLoadBank(kTank));
    Steps(50);
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kTank));
}

TEST_F(KalvretStageBankTest, RemoveAllFreesLoadedAndLoadingBanks)
{
    stage_.loadBank("object_Tank");
    for (int i = 0; i < 200 && !stage_.isLoadBank(); ++i) Steps(1);
    stage_.loadBank("stage04");
    stage_.loadBank(getBankNo2BankName(kMissing));
    stage_.removeAllBank();
    EXPECT_TRUE(stage_.loadedBanks().empty());
    EXPECT_TRUE(stage_.loadingBanks().empty());
    Steps(100);
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kTank));
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kStage04));
}

TEST_F(KalvretStageBankTest, AScriptLoopingOnTheBanksGoesOnInTheFrameTheyArrive)
{
    stage_.loadBank("stage04");
    int frame = 0;
    int proceeded = -1, arrived = -1;
    for (; frame < 200 && proceeded < 0; ++frame) {
        if (arrived < 0 && DataMgr_IsLoadDataBank(kStage04)) arrived = frame;
        if (stage_.isLoadBank()) proceeded = frame;   // the script's poll of this frame
        Steps(1);
    }
    ASSERT_GE(arrived, 0);
    EXPECT_EQ(proceeded, arrived);
}

TEST_F(KalvretStageBankTest, ABankThatFailsToLoadIsReportedAndNotWaitedFor)
{
    const std::string missing = getBankNo2BankName(kMissing);
    stage_.loadBank(missing);
    stage_.loadBank("stage04");
    out_.Clear();
    int frames = 0;
    while (!stage_.isLoadBank() && frames < 200) {
        Steps(1);
        ++frames;
    }
    ASSERT_TRUE(stage_.isLoadBank());   // the script's wait ends
    EXPECT_TRUE(stage_.isLoadBank(kStage04));
    EXPECT_FALSE(stage_.isLoadBank(kMissing));
    EXPECT_FALSE(stage_.isLoadBank(missing));
    EXPECT_EQ(stage_.loadedBanks(), (std::list<int>{kStage04}));
    EXPECT_EQ(stage_.failedBanks(), (std::list<int>{kMissing}));
    EXPECT_NE(out_.Text().find("loadBank failed = 36 = " + missing + "\n"), std::string::npos) << out_.Text();
    // Removing it is no unknown bank; clean-up frees nothing more of it.
    stage_.removeBank(kMissing);
    EXPECT_TRUE(stage_.failedBanks().empty());
    stage_.loadBank(missing);
    for (int i = 0; i < 200 && !stage_.isLoadBank(); ++i) Steps(1);
    EXPECT_EQ(stage_.failedBanks(), (std::list<int>{kMissing}));
    stage_.removeAllBank();
    EXPECT_TRUE(stage_.failedBanks().empty());
    EXPECT_TRUE(stage_.loadedBanks().empty());
}

TEST_F(KalvretStageBankTest, AFailedBankRequestedAgainIsWaitedForAgain)
{
    const std::string missing = getBankNo2BankName(kMissing);
    stage_.loadBank(missing);
    for (int i = 0; i < 200 && !stage_.isLoadBank(); ++i) Steps(1);
    ASSERT_EQ(stage_.failedBanks(), (std::list<int>{kMissing}));
    // The file turns up: a new request loads it, and the earlier failure does
    // not end the wait before the new load has run.
    drive_->WriteBank(kMissing, chunkfile::Pxca({{chunkfile::Chunk("MCDB", {1, 2, 3, 4})}}));
    stage_.loadBank(missing);
    EXPECT_TRUE(stage_.failedBanks().empty());
    EXPECT_FALSE(stage_.isLoadBank());
    EXPECT_EQ(stage_.loadingBanks(), (std::list<int>{kMissing}));
    for (int i = 0; i < 200 && !stage_.isLoadBank(); ++i) Steps(1);
    EXPECT_TRUE(stage_.isLoadBank(kMissing));
    EXPECT_TRUE(stage_.failedBanks().empty());
}

TEST_F(KalvretStageBankTest, RemovingAStageBankTheHostNeverRequestedStops)
{
    EXPECT_DEATH((_pxErrorSystemInit(), stage_.removeBank(kMissing)),
                 "!!!Kalvret Player Assertion!!!  exp -> \\(0\\) msg\\[ Unknown  bankNo = 36 = object_st04boss_lock \\]");
}

}  // namespace
