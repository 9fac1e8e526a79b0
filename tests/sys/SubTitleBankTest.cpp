// The subtitle windows' font data taken from a loaded data bank: the common
// window's entry at creation, the stage window's on request, and font data
// whose sizes reach past its container.
#include "BankDrive.h"
#include "ChunkFileWriter.h"
#include "ChunkFont.h"
#include "ChunkFontData.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DvSystemRunning.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "PxChunk.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "SubTitleMgr.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr PxSint32 kCommonBank = 1;   // the common window's font data: entry 69 (70 for the second language)
constexpr PxSint32 kStageBank = 19;

chunkfile::Bytes Bytes(const std::vector<PxUint8>& v) { return chunkfile::Bytes(v.begin(), v.end()); }

class SubTitleBankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("subtitle");
        ASSERT_TRUE(drive_->Ok());
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        JobMgr_Init();
        DataMgr_Init();
        FrameRateMgr_InitVideoRate();
        ConfigMgr_Init(1024, 768);
        ConfigMgr_DeviceStart();
        ASSERT_EQ(ConfigMgr_GetLanguage(), 0);
        system_ = std::make_unique<VlTaskSystem>();
    }
    void TearDown() override
    {
        system_.reset();
        ConfigMgr_Finish();
        FrameRateMgr_Finish();
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        render_.reset();
        drive_.reset();
    }
    // The bank's one list: filler containers up to `at`, then the chunks.
    void WriteAndLoad(PxSint32 bank, PxSint32 at, const std::vector<chunkfile::Slot>& chunks)
    {
        std::vector<chunkfile::Slot> list;
        for (PxSint32 i = 0; i < at; ++i) list.push_back(chunkfile::Chunk("DCCL", chunkfile::Bytes(8, uint8_t(i))));
        for (const chunkfile::Slot& c : chunks) list.push_back(c);
        drive_->WriteBank(bank, chunkfile::Pxca({list}));
        BankDrive::LoadBank(bank);
        ASSERT_TRUE(DataMgr_IsLoadDataBank(bank));
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    std::unique_ptr<VlTaskSystem> system_;
};

}  // namespace

TEST_F(SubTitleBankTest, TheWindowsTakeTheirFontDataFromTheBank)
{
    const auto first = chunkfont::FontData({u"AB", u"CD", u"EF"});
    const auto second = chunkfont::FontData({u"ab"});
    WriteAndLoad(kCommonBank, 69, {chunkfile::Chunk("DNFN", Bytes(first)), chunkfile::Chunk("DNFN", Bytes(second))});
    const auto stage = chunkfont::FontData({u"\xFEFF" u"A\nB", u"C"});
    WriteAndLoad(kStageBank, 2, {chunkfile::Chunk("DNFN", Bytes(stage))});

    new_SubTitleMgr(new VlTask(system_.get()));
    ASSERT_NE(pSubTitleMgr, nullptr);
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    const PxFloat32 s = PxFloat32(w) / 1024.0f;   // lines of 40 pixels at a width of 1024
    CFont* common = pSubTitleMgr->GetFont(1);
    EXPECT_EQ(common->GetMaxLine(), 3);   // the first language's entry
    ASSERT_NE(common->GetText(), nullptr);
    EXPECT_EQ(common->GetText()->GetFontSizeH(), int(40.0f * s));

    STMgr_Setup(kStageBank, 2);
    CFont* window = pSubTitleMgr->GetFont(0);
    EXPECT_EQ(window->GetMaxLine(), 2);
    STMgr_EntryText(0, 0, 60.0f, -1, 0.0f);
    EXPECT_FLOAT_EQ(window->GetPosYOffset(), 40.0f * s / 2);   // a two-line entry moves down half a line
}

// Font data whose chunk claims more bytes than its container holds, or that
// a longer chunk header leaves off its alignment, is not taken: the window
// keeps what it had.
TEST_F(SubTitleBankTest, FontDataLargerThanItsContainerIsRefused)
{
    const auto good = chunkfont::FontData({u"AB", u"CD"});
    auto longer = good;
    PxChunk* inner = reinterpret_cast<PxChunk*>(longer.data());
    PxCnkSetSize(inner, PxCnkGetSize(inner) + 4096);
    auto header = good;
    header.resize(8);   // not even a chunk header
    WriteAndLoad(kStageBank, 0,
                 {chunkfile::Chunk("DNFN", Bytes(good)), chunkfile::Chunk("DNFN", Bytes(longer)),
                  chunkfile::Chunk("DNFN", Bytes(header)), chunkfile::Chunk("DNFN", Bytes(chunkfont::FontData({u"A", u"B", u"C"})), {0, 0})});
    new_SubTitleMgr(new VlTask(system_.get()));
    ASSERT_NE(pSubTitleMgr, nullptr);
    STMgr_Setup(kStageBank, 0);
    ASSERT_EQ(pSubTitleMgr->GetFont(0)->GetMaxLine(), 2);
#if !PX_DEBUG   // the debug configuration stops on data it cannot take
    for (PxSint32 bad : {1, 2, 3}) {
        STMgr_Setup(kStageBank, bad);
        EXPECT_EQ(pSubTitleMgr->GetFont(0)->GetMaxLine(), 2) << bad;
    }
#endif
}

#if PX_DEBUG
TEST_F(SubTitleBankTest, FontDataPastItsContainerOrOffItsAlignmentStops)
{
    auto longer = chunkfont::FontData({u"AB"});
    PxChunk* inner = reinterpret_cast<PxChunk*>(longer.data());
    PxCnkSetSize(inner, PxCnkGetSize(inner) + 4096);
    WriteAndLoad(kStageBank, 0,
                 {chunkfile::Chunk("DNFN", Bytes(longer)),
                  chunkfile::Chunk("DNFN", Bytes(chunkfont::FontData({u"AB"})), {0, 0})});
    new_SubTitleMgr(new VlTask(system_.get()));
    ASSERT_NE(pSubTitleMgr, nullptr);
    for (PxSint32 bad : {0, 1}) {
        EXPECT_DEATH((dup2(2, 1), STMgr_Setup(kStageBank, bad)), "ASSERT! \"0\" on file sys/subtitlemgr.cpp, [0-9]+ line")
            << bad;
    }
}
#endif
