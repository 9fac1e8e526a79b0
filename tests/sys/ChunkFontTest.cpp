// The chunk text window on a font data chunk built here: window metrics per
// language, entries of the text bank and their vertical offset, and Restore
// taking the bank and the font's tables with the data copy.
#include "ChunkFont.h"
#include "ChunkFontData.h"
#include "PxChunk.h"
#include "PxCaptureOutput.h"
#include "PxChunkArray.h"
#include "PxHeap.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using chunkfont::FontData;

class ChunkFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResolutionReset();
        SetResolutionType(10);   // 1024 x 768: cells of 40 pixels
        m_system = std::make_unique<VlTaskSystem>();
        m_font = new CFont(new VlTask(m_system.get()));
    }
    void TearDown() override
    {
        m_system.reset();
        ResolutionReset();
    }
    std::unique_ptr<VlTaskSystem> m_system;
    CFont* m_font = nullptr;
};

}  // namespace

TEST_F(ChunkFont, WindowMetricsPerLanguage)
{
    EXPECT_EQ(m_font->Clear(), 1);   // no window yet
    m_font->TextInit(50, 6);
    VlText* t = m_font->GetText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetFontSizeW(), 40);
    EXPECT_EQ(t->GetFontSizeH(), 40);
    EXPECT_NE(t->GetCell(49, 5), nullptr);
    EXPECT_EQ(t->GetCell(50, 0), nullptr);
    t->Print("A");
    EXPECT_EQ(t->GetCell(0, 0)->mrg_x, 18);   // half the margin of 36
    EXPECT_EQ(t->GetLine(0)->mrg_y, 36);
    m_font->SetLanguage(1);
    m_font->TextInit(50, 6);
    t = m_font->GetText();
    EXPECT_EQ(t->GetFontSizeW(), 20);
    EXPECT_EQ(t->GetFontSizeH(), 40);
    EXPECT_NE(t->GetCell(99, 0), nullptr);
    EXPECT_EQ(m_font->Clear(), 0);
}

TEST_F(ChunkFont, EntriesAndTheHalfLineOffsetOfTwoLineEntries)
{
    auto data = FontData({u"\xFEFF" u"AB\nCD", u"\xFEFF" u"A\nB\nC", u"AB\nCD", u"\xFEFF\x3042"});
    m_font->Setup(reinterpret_cast<PxChunk*>(data.data()));
    EXPECT_EQ(m_font->GetMaxLine(), 4);
    EXPECT_EQ(m_font->Print(0), 1);   // no window yet
    m_font->TextInit(50, 6);
    struct Case {
        int id, result;
        PxFloat32 offset;
    } cases[] = {{0, 0, 20}, {1, 0, 0}, {2, 0, 0}, {4, 1, 0}, {-1, 1, 0}};
    for (const Case& c : cases) {
        m_font->Clear();
        EXPECT_EQ(m_font->Print(c.id), c.result) << c.id;
        if (c.result == 0) {
            EXPECT_FLOAT_EQ(m_font->GetPosYOffset(), c.offset) << c.id;
        }
    }
    // The entry is centred: "AB" of two 18-pixel cells in 1024 pixels.
    m_font->Clear();
    m_font->Print(0);
    EXPECT_EQ(m_font->GetText()->GetLine(0)->ind_x, (1024 - 36) / 2);
    // A Unicode glyph of the chunk's image is entered into the atlas.
    m_font->Clear();
    ASSERT_EQ(m_font->Print(3), 0);
    m_font->GetText()->Registration();
    EXPECT_GE(m_font->GetFont()->GetFont(0x3042, 1), 0);
}

TEST_F(ChunkFont, RestoreDropsTheBankAndTheFontsTables)
{
    auto data = FontData({u"\xFEFF" u"AB"});
    m_font->Setup(reinterpret_cast<PxChunk*>(data.data()));
    m_font->TextInit(10, 2);
    ASSERT_EQ(m_font->Print(0), 0);
    m_font->Restore();
    EXPECT_EQ(m_font->GetMaxLine(), 0);
    EXPECT_EQ(m_font->Print(0), 1);
    EXPECT_EQ(m_font->GetFont()->GetUFntAddr(0x3042), nullptr);
}

// A data copy that cannot be had leaves no data: the entries of the bank
// set up before are not shown in place of the new one's.
TEST_F(ChunkFont, ASetupWithoutRoomForItsCopyKeepsNoData)
{
    std::vector<PxUint8> area(256 * 1024);
    PxHeap small(area.data(), PxUint32(area.size()), 16);
    PxHeapSetGlobal(&small);   // every block of the task from here on
    auto before = FontData({u"\xFEFF" u"AB", u"CD"});
    m_font->Setup(reinterpret_cast<PxChunk*>(before.data()));
    m_font->TextInit(10, 2);
    ASSERT_EQ(m_font->GetMaxLine(), 2);
    ASSERT_NE(m_font->GetFont()->GetUFntAddr(0x3042), nullptr);
    // The same data followed by more than the heap holds.
    auto larger = before;
    larger.resize(before.size() + area.size());
    auto* chunk = reinterpret_cast<PxChunk*>(larger.data());
    PxCnkSetSize(chunk, PxCnkGetSize(chunk) + PxUint32(area.size()));
    m_font->Setup(chunk);
    EXPECT_EQ(m_font->GetMaxLine(), 0);
    EXPECT_EQ(m_font->Print(0), 1);
    EXPECT_EQ(m_font->GetFont()->GetUFntAddr(0x3042), nullptr);
    m_system.reset();   // the window and the task's blocks go back to the small heap
    PxHeapSetGlobal(nullptr);
}

TEST_F(ChunkFont, ABankOfLargerGlyphsGetsAnAtlasOfItsSize)
{
    auto small = FontData({u"\xFEFF\x3042"}, 16), large = FontData({u"\xFEFF\x3042"}, 32);
    m_font->TextInit(10, 2);
    m_font->Setup(reinterpret_cast<PxChunk*>(small.data()));
    ASSERT_EQ(m_font->Print(0), 0);
    m_font->GetText()->Registration();
    DvFont* font = m_font->GetFont();
    ASSERT_EQ(font->GetAreaSize(), 16);
    ASSERT_GE(font->GetFont(0x3042, 1), 0);
    // The next subtitle bank's glyphs are twice as large.
    m_font->Setup(reinterpret_cast<PxChunk*>(large.data()));
    ASSERT_EQ(font->GetAreaSize(), 32);
    ASSERT_EQ(font->GetAtlasImage().size(), DvFont::kDdsHeaderSize + 256u * 512 * 2);
    EXPECT_LT(font->GetFont(0x3042, 1), 0);   // rendered at the old size: gone
    m_font->Clear();
    ASSERT_EQ(m_font->Print(0), 0);
    m_font->GetText()->Registration();
    const PxSint32 cell = font->GetFont(0x3042, 1);
    ASSERT_GE(cell, 0);
    PxSint32 x, y;
    DvFont::CellOrigin(cell, 32, &x, &y);
    const auto& atlas = font->GetAtlasImage();
    const size_t last = DvFont::kDdsHeaderSize + 2 * (size_t(y + 31) * 256 + size_t(x + 31));
    EXPECT_EQ(atlas[last] | atlas[last + 1] << 8, 0xFFFF);   // the glyph's last pixel in its cell
}

namespace {

// A clock that moves on by a step at every reading.
struct SteppingClock : PxClockSource {
    PxUint64 now = 1, step = 0;
    PxUint64 NowMicro() override { return now += step; }
    void SleepUntil(PxUint64) override {}
};

}  // namespace

// The glyph upload after the draw pass is timed: more than 2000 microseconds
// is reported with the time, 2000 or less is not.
TEST_F(ChunkFont, ASlowGlyphUploadIsReportedWithItsTime)
{
    auto data = FontData({u"\xFEFF\x3042"});
    m_font->Setup(reinterpret_cast<PxChunk*>(data.data()));
    m_font->TextInit(10, 2);
    ASSERT_EQ(m_font->Print(0), 0);
    m_font->GetText()->Registration();
    SteppingClock clock;
    PxClockSource* before = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    struct Case {
        PxUint64 step;
        const char* report;
    } cases[] = {{2000, ""}, {2001, "00000000/CFont::DrawOut():LOAD over!!(2001[us])\n"}, {0, ""}};
    for (const Case& c : cases) {
        PxCaptureOutput out;
        clock.step = c.step;
        m_font->DrawOut();
        EXPECT_EQ(out.Text(), c.report) << c.step;
    }
    PxClockSetSource(before);
}
