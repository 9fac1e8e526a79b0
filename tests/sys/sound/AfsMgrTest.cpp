// The sound archives: both mounted at start-up as partitions 0 and 1, once,
// and a refused or missing archive does not hold the start-up.
#include "PxCaptureOutput.h"
#include "SoundRig.h"
#include "harw/PxAfsManager.h"
#include "harw/PxClock.h"

#include "KitArchiveWriter.h"

namespace {

class AfsMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock_ = PxClockSetSource(&clock_);
        rig_.Start(false);
    }
    void TearDown() override
    {
        rig_.Stop();
        PxClockSetSource(previousClock_);
    }
    // Mounts again after the archive of a partition was replaced or removed.
    void Remount()
    {
        AfsMgr_Finish();
        out_.Clear();
        AfsMgr_Init();
        ASSERT_NE(g_AfsMgr, nullptr);
    }
    std::filesystem::path Archive(PxSint32 pt) const { return rig_.root_ / "bgm" / AfsPtFileTbl[pt].filename; }

    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    PxCaptureOutput out_;
    SoundRig rig_;
};

TEST_F(AfsMgrTest, BothArchivesAreMountedOnceInPartitionOrder)
{
    ASSERT_NE(g_AfsMgr, nullptr);
    for (PxSint32 pt = 0; pt < AFS_PARTITION_NUM; ++pt) {
        PxAfsManager* m = g_AfsMgr->GetPartition(pt);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetId(), pt);
        EXPECT_TRUE(m->CheckReady());
        EXPECT_FALSE(m->CheckError());
    }
    EXPECT_EQ(g_AfsMgr->GetPartition(2), nullptr);
    const std::string& text = out_.Text();
    const size_t first = text.find("[ADX] AFS partition loading is completed. ( id = 0 )");
    const size_t second = text.find("[ADX] AFS partition loading is completed. ( id = 1 )");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);

    CAfsMgr* const mounted = g_AfsMgr;
    out_.Clear();
    AfsMgr_Init();
    EXPECT_EQ(g_AfsMgr, mounted);
    EXPECT_EQ(out_.Text().find("AFS partition loading"), std::string::npos);
    AfsMgr_Finish();
    EXPECT_EQ(g_AfsMgr, nullptr);
}

// The framework's archive check belongs to the debug configuration: there a
// voice archive one file short is refused and its load never started.
TEST_F(AfsMgrTest, AVoiceArchiveOneFileShortDoesNotHoldTheStartUp)
{
    std::vector<std::vector<uint8_t>> files(515, kitmedia::BuildStream(kitmedia::Stream{}));
    ASSERT_TRUE(kitarchive::Write(Archive(1).string(), files));
    Remount();
    EXPECT_TRUE(g_AfsMgr->GetPartition(0)->CheckReady());
    PxAfsManager* voice = g_AfsMgr->GetPartition(1);
#if PX_DEBUG
    EXPECT_TRUE(voice->CheckError());
    EXPECT_FALSE(voice->CheckReady());
    EXPECT_NE(out_.Text().find("AFS File is invaild."), std::string::npos);
    EXPECT_EQ(out_.Text().find("( id = 1 )"), std::string::npos);
#else
    EXPECT_TRUE(voice->CheckReady());
#endif
}

// An archive cut short after its header passes the file-count check, but
// its table cannot be read: the load ends in error and the start-up goes on.
TEST_F(AfsMgrTest, AnArchiveCutAfterItsHeaderEndsItsLoadInError)
{
    std::filesystem::resize_file(Archive(1), 16);
    Remount();
    EXPECT_TRUE(g_AfsMgr->GetPartition(0)->CheckReady());
    PxAfsManager* voice = g_AfsMgr->GetPartition(1);
    EXPECT_TRUE(voice->CheckLoad());
    EXPECT_TRUE(voice->CheckError());
    EXPECT_NE(out_.Text().find("[ADX] AFS partition loading is failed. ( id = 1 )"), std::string::npos) << out_.Text();
}

TEST_F(AfsMgrTest, AMissingArchiveLeavesItsPartitionInError)
{
    std::filesystem::remove(Archive(0));
    Remount();
    EXPECT_TRUE(g_AfsMgr->GetPartition(0)->CheckError());
    EXPECT_TRUE(g_AfsMgr->GetPartition(1)->CheckReady());
    EXPECT_FALSE(g_AfsMgr->GetPartition(1)->CheckError());
}

}  // namespace
