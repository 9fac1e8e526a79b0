// Font tables and the text manager: glyph tables on small images, the print
// queue's slots and handles, measuring and laying text out into quads.
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "TextMgr.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// One record in the order it is written, eight 16-bit values: the code, the page index, the left,
// right, upper and lower edges on the page in pixels, and the space before and after the glyph.
// The width is r - l, so 10 to 22 is 12.
struct Glyph {
    PxUint16 c;
    PxSint16 i, l, r, u, d, ga, gc;
};

// Writes the low 16 bits, low byte first. A negative field comes out in two's complement: page -1
// becomes FF FF.
void Put16(std::vector<PxUint8>& v, PxUint32 x)
{
    v.push_back(PxUint8(x));
    v.push_back(PxUint8(x >> 8));
}

// A glyph table image: page size, the glyphs, and the counts as written (the
// record count may be made to disagree with the records that follow).
constexpr PxSint64 kCountOfGlyphs = -1;
// The header takes 12 bytes: width and height, a 32-bit record count, the page count and two zero
// bytes. Each record adds 16. An 11-byte image is thus one byte short of a header.
std::vector<PxUint8> GlyphTable(PxSint16 w, PxSint16 h, const std::vector<Glyph>& glyphs,
                                PxSint64 nChar = kCountOfGlyphs, PxSint16 nTex = 1)
{
    std::vector<PxUint8> v;
    Put16(v, PxUint16(w));
    Put16(v, PxUint16(h));
    // Since -1 asks for the real count, it cannot be written as a count itself; the test of a
    // negative count uses -2, which goes out as 0xFFFFFFFE.
    const PxUint32 n = nChar == kCountOfGlyphs ? PxUint32(glyphs.size()) : PxUint32(nChar);
    Put16(v, n & 0xFFFF);
    Put16(v, n >> 16);
    Put16(v, PxUint16(nTex));
    Put16(v, 0);
    for (const Glyph& g : glyphs) {
        for (PxSint32 f : {PxSint32(g.c), PxSint32(g.i), PxSint32(g.l), PxSint32(g.r), PxSint32(g.u), PxSint32(g.d),
                           PxSint32(g.ga), PxSint32(g.gc)})
            Put16(v, PxUint32(f));
    }
    return v;
}

// The least that passes for a page: the DDS magic in front of an otherwise zero 128-byte header,
// and 16 bytes of pixel data. Glyph rectangles are scaled by the page size in the table, not by
// anything in here.
std::vector<PxUint8> DdsPage()
{
    std::vector<PxUint8> v(128 + 16, 0);
    v[0] = 'D', v[1] = 'D', v[2] = 'S', v[3] = ' ';
    return v;
}

// Three glyphs on one 256 x 128 page: 'A' 10 wide, 'B' 12 wide with 1 pixel
// before and 2 after, 'C' 8 wide; all 20 high.
std::unique_ptr<fontTable> SmallFont(PxSint32 pages = 1)
{
    auto t = std::make_unique<fontTable>();
    const std::vector<Glyph> g = {
        {u'A', 0, 0, 10, 0, 20, 0, 0},
        {u'B', 0, 10, 22, 0, 20, 1, 2},
        {u'C', 0, 32, 40, 64, 84, 0, 0},
    };
    const std::vector<PxUint8> image = GlyphTable(256, 128, g);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the font.
    EXPECT_TRUE(t->LoadGlyphTable(image.data(), image.size()));
    const std::vector<PxUint8> page = DdsPage();
    // The three glyphs are on page 0, so with no page added they would all be unknown.
    for (PxSint32 i = 0; i < pages; ++i) EXPECT_TRUE(t->AddPage(page.data(), page.size()));
    return t;
}

}  // namespace

TEST(fontTable, GlyphRecordsGiveTextureRectanglesAndSizes)
{
    auto t = SmallFont();
    FONTRENDERINFO info{};
    ASSERT_TRUE(t->GetCharRenderInfo(u'C', info));
    // Edges in pixels are divided by the page size of the table: 32 / 256 = 0.125 across and 64 /
    // 128 = 0.5 down.
    EXPECT_FLOAT_EQ(info.u0, 32.0f / 256);
    EXPECT_FLOAT_EQ(info.u1, 40.0f / 256);
    EXPECT_FLOAT_EQ(info.v0, 64.0f / 128);
    EXPECT_FLOAT_EQ(info.v1, 84.0f / 128);
    EXPECT_EQ(info.page, 0);
    GLYPHSIZE s{};
    ASSERT_TRUE(t->GetCharSize(u'B', s));
    EXPECT_EQ(s.a, 1);
    EXPECT_EQ(s.b, 12);
    EXPECT_EQ(s.c, 2);
    // The advance is the space before, the glyph and the space after: 1 + 12 + 2 = 15.
    EXPECT_EQ(s.cx, 15);
    EXPECT_EQ(s.cy, 20);
    // (10 + 12 + 8) / 3 wide, 20 high.
    EXPECT_EQ(t->GetAverageSize().cx, 10);
    // The average counts glyph widths without their spaces. With B's full 15 the width would have
    // been 33 / 3 = 11.
    EXPECT_EQ(t->GetAverageSize().cy, 20);
    SIZE page{};
    t->GetTextureSize(page);
    EXPECT_EQ(page.cx, 256);
    EXPECT_EQ(page.cy, 128);
}

TEST(fontTable, UnknownCodesFailWithTheAverageSizeAndTheirMessage)
{
    auto t = SmallFont();
    PxCaptureOutput out;
    FONTRENDERINFO info{};
    EXPECT_FALSE(t->GetCharRenderInfo(u'Z', info));
    EXPECT_NE(out.Text().find("fontTable : Unknown code 0x5a\n"), std::string::npos);
    GLYPHSIZE s{};
    // The call fails but still fills in the average size, so a caller that measures text can go on
    // with cx and cy. The zero b tells that there is no glyph to draw.
    EXPECT_FALSE(t->GetCharSize(u'Z', s));
    EXPECT_EQ(s.cx, 10);
    EXPECT_EQ(s.cy, 20);
    EXPECT_EQ(s.b, 0);
}

TEST(fontTable, LaterRecordOfTheSameCodeWins)
{
    fontTable t;
    const auto image = GlyphTable(64, 64, {{u'A', 0, 0, 4, 0, 8, 0, 0}, {u'A', 0, 8, 20, 0, 8, 0, 0}});
    ASSERT_TRUE(t.LoadGlyphTable(image.data(), image.size()));
    const auto page = DdsPage();
    t.AddPage(page.data(), page.size());
    GLYPHSIZE s{};
    ASSERT_TRUE(t.GetCharSize(u'A', s));
    // 20 - 8 = 12 comes from the second record; the first would give 4.
    EXPECT_EQ(s.b, 12);
}

TEST(fontTable, BadTablesLeaveAFontWithoutGlyphs)
{
    PxCaptureOutput out;
    const std::vector<Glyph> one = {{u'A', 0, 0, 10, 0, 20, 0, 0}};
    // A table may load and still have no glyphs: an empty one is valid. The huge count, 0x7FFFFFFF
    // records of 16 bytes, does not fit in 32 bits, so the size check has to work in a wider type
    // or divide.
    struct Case {
        const char* what;
        std::vector<PxUint8> image;
        bool loads;
    } cases[] = {
        {"shorter than its header", std::vector<PxUint8>(11, 0), false},
        {"more records than the file holds", GlyphTable(64, 64, one, 2), false},
        {"a huge record count", GlyphTable(64, 64, one, 0x7FFFFFFF), false},
        {"a negative record count", GlyphTable(64, 64, one, -2), false},
        {"no records", GlyphTable(64, 64, {}), true},
    };
    for (Case& c : cases) {
        fontTable t;
        EXPECT_EQ(t.LoadGlyphTable(c.image.data(), c.image.size()), c.loads) << c.what;
        const auto page = DdsPage();
        t.AddPage(page.data(), page.size());
        FONTRENDERINFO info{};
        GLYPHSIZE s{};
        EXPECT_FALSE(t.GetCharRenderInfo(u'A', info)) << c.what;
        EXPECT_FALSE(t.GetCharSize(u'A', s)) << c.what;
        // With no glyphs the average must come out as 0 and not as a division by zero.
        EXPECT_EQ(t.GetAverageSize().cx, 0) << c.what;
        EXPECT_EQ(t.GetAverageSize().cy, 0) << c.what;
        EXPECT_EQ(t.GetCharCount(), 0) << c.what;
    }
}

TEST(fontTable, GlyphOnAPageNotLoadedIsUnknown)
{
    fontTable t;
    // The table announces two pages but one gets loaded. B asks for page 1, past the loaded ones,
    // and C for page -1, so the index has to be checked at both ends.
    const auto image = GlyphTable(64, 64, {{u'A', 0, 0, 4, 0, 8, 0, 0}, {u'B', 1, 0, 4, 0, 8, 0, 0},
                                           {u'C', -1, 0, 4, 0, 8, 0, 0}}, kCountOfGlyphs, 2);
    ASSERT_TRUE(t.LoadGlyphTable(image.data(), image.size()));
    const auto page = DdsPage();
    ASSERT_TRUE(t.AddPage(page.data(), page.size()));
    const std::vector<PxUint8> notDds(200, 7);
    // Data without the DDS magic is refused and adds no page; otherwise B would find its page 1.
    EXPECT_FALSE(t.AddPage(notDds.data(), notDds.size()));
    PxCaptureOutput out;
    FONTRENDERINFO info{};
    EXPECT_TRUE(t.GetCharRenderInfo(u'A', info));
    EXPECT_FALSE(t.GetCharRenderInfo(u'B', info));
    EXPECT_FALSE(t.GetCharRenderInfo(u'C', info));
}

// ---- loading from the data tree ----

class fontTableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/fonttableXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::filesystem::create_directories(m_dir + "/font");
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        // LoadData finds its files through this prefix, in the font directory: "f" stands for
        // font/f.tfd, and the names inside that file are looked up beside it.
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, m_dir.c_str(), PXFS_TYPE_STDIO));
    }
    void TearDown() override
    {
        PxFileServerFinish();
        std::filesystem::remove_all(m_dir);
    }
    void Write(const std::string& name, const std::vector<PxUint8>& bytes)
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a font loads it.
        std::ofstream(m_dir + "/font/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& name, const std::string& text)
    {
        Write(name, std::vector<PxUint8>(text.begin(), text.end()));
    }
    std::string m_dir;
};

TEST_F(fontTableFiles, FontFileNamesTheTableAndItsPagesUpToAnEmptyLine)
{
    // The table wants three pages and p2.dds exists, but its name comes after the empty line. C
    // keeps its record and is counted among the three characters, yet cannot be drawn.
    Write("f.tbl", GlyphTable(64, 64, {{u'A', 0, 0, 4, 0, 8, 0, 0}, {u'B', 1, 4, 8, 0, 8, 0, 0},
                                       {u'C', 2, 4, 8, 0, 8, 0, 0}}, kCountOfGlyphs, 3));
    Write("p0.dds", DdsPage());
    Write("p1.dds", DdsPage());
    Write("p2.dds", DdsPage());
    // Blanks and tabs before a page name are dropped; the empty line ends the list.
    WriteText("f.tfd", "f.tbl\n  p0.dds\n\tp1.dds\n\np2.dds\n");
    fontTable t;
    ASSERT_TRUE(t.LoadData("f"));
    EXPECT_EQ(t.GetCharCount(), 3);
    EXPECT_EQ(t.GetPageCount(), 2);
    PxCaptureOutput out;
    FONTRENDERINFO info{};
    EXPECT_TRUE(t.GetCharRenderInfo(u'B', info));
    EXPECT_EQ(info.page, 1);
    EXPECT_FALSE(t.GetCharRenderInfo(u'C', info));
}

TEST_F(fontTableFiles, MissingFilesAndNamesLeavingTheTreeFail)
{
    // Four failures in turn: no font file, a font file whose table is missing, a table name that
    // climbs out of the font directory, and a font name that does so itself. None of them may
    // leave characters behind.
    PxCaptureOutput out;
    fontTable t;
    EXPECT_FALSE(t.LoadData("absent"));
    WriteText("g.tfd", "absent.tbl\n");
    EXPECT_FALSE(t.LoadData("g"));
    WriteText("h.tfd", "../outside.tbl\n");
    EXPECT_FALSE(t.LoadData("h"));
    EXPECT_FALSE(t.LoadData("../font/g"));
    EXPECT_EQ(t.GetCharCount(), 0);
}

// ---- text manager ----

class TextMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_system = std::make_unique<VlTaskSystem>();
        m_root = new VlTask(m_system.get());
        textmgr_Create(m_root);
        ASSERT_NE(pTextMgr, nullptr);
    }
    void TearDown() override
    {
        // The manager is destroyed first, while the task tree it hangs in still exists.
        textmgr_Destroy();
        m_system.reset();
    }
    std::unique_ptr<VlTaskSystem> m_system;
    VlTask* m_root = nullptr;
};

TEST_F(TextMgr, HandlesCarrySlotAndSerialSoStaleOnesEraseNothing)
{
    const PxUint32 first = textmgr_Print(5, 0, 0, 0, u"A", 0, 10);
    EXPECT_EQ(first, 5u);   // serial 0 in slot 5
    const PxUint32 second = textmgr_Print(5, 0, 0, 0, u"B", 0, 10);
    // The low 16 bits are the slot and the high 16 the serial of the print: 5 | 1 << 16 = 0x10005.
    // Printing into a live slot replaces its text and gives a new serial, so the first handle no
    // longer matches and erases nothing.
    EXPECT_EQ(second, 5u | 1u << 16);
    textmgr_Erase(first);
    EXPECT_GT(pTextMgr->GetPrint(5).t, 0);
    textmgr_Erase(TEXTMGR_NO_PRINT);
    // A handle with a slot past the queue is ignored, like the no-print value before it.
    textmgr_Erase(64);
    EXPECT_GT(pTextMgr->GetPrint(5).t, 0);
    textmgr_Erase(second);
    EXPECT_EQ(pTextMgr->GetPrint(5).t, 0);
}

TEST_F(TextMgr, QueueTakesTheFirstFreeSlotUntilAllAreLive)
{
    for (PxSint32 i = 0; i < TEXT_QUEUE_MAX_NUM; ++i) {
        EXPECT_EQ(textmgr_Print(0, 0, 0, u"x", 0, 1) & 0xFFFF, PxUint32(i));
    }
    EXPECT_EQ(textmgr_Print(0, 0, 0, u"x", 0, 1), TEXTMGR_NO_PRINT);
    // Serials count prints over the whole queue, not per slot. The eighth print sits in slot 7
    // with serial 7, which makes this its handle.
    textmgr_Erase(PxUint32(7) | PxUint32(7) << 16);
    EXPECT_EQ(textmgr_Print(0, 0, 0, u"x", 0, 1) & 0xFFFF, 7u);
    textmgr_Clear();
    for (PxSint32 i = 0; i < TEXT_QUEUE_MAX_NUM; ++i) EXPECT_EQ(pTextMgr->GetPrint(i).t, 0);
}

TEST_F(TextMgr, LifetimeCountsMainPasses)
{
    pTextMgr->SetFontTable(SmallFont());
    textmgr_Print(0, 0, 0, u"A", 0, 0);
    textmgr_Print(0, 0, 0, u"B", 0, 1);
    // A print has to survive the Main pass that comes before its first Draw. B, with time 1, is
    // still live after one Main and gone after the second; A, with time 0, is gone after the
    // first.
    pTextMgr->Main();
    pTextMgr->Draw();
    ASSERT_EQ(pTextMgr->GetDrawList().size(), 1u);   // time 0 is never drawn, time 1 once
    // 12 is the width of B, so the one quad is not A's.
    EXPECT_FLOAT_EQ(pTextMgr->GetDrawList()[0].w, 12);
    pTextMgr->Main();
    pTextMgr->Draw();
    EXPECT_TRUE(pTextMgr->GetDrawList().empty());
}

// A stage script gives the lifetime: the largest one keeps the print live
// (for ever, near enough) instead of overflowing into a dead slot.
TEST_F(TextMgr, TheLargestLifetimeKeepsThePrintLive)
{
    const PxUint32 h = textmgr_Print(0, 0, 0, u"A", 0, INT32_MAX);
    ASSERT_NE(h, TEXTMGR_NO_PRINT);
    EXPECT_EQ(pTextMgr->GetPrint(0).t, INT32_MAX);
    pTextMgr->Main();
    EXPECT_EQ(pTextMgr->GetPrint(0).t, INT32_MAX - 1);
    // At the other end of the range the slot must be dead from the start and not wrap round into a
    // live one.
    textmgr_Print(1, 0, 0, 0, u"B", 0, INT32_MIN);
    EXPECT_LE(pTextMgr->GetPrint(1).t, 0);
}

TEST_F(TextMgr, CentredBottomBlockEndsAtItsYAndCentresEachLine)
{
    pTextMgr->SetFontTable(SmallFont());
    textmgr_SetColor(0x80FF0000u);
    // The high digit of the alignment is vertical, 1 for bottom and 2 for middle; the low digit is
    // horizontal, 1 for right and 2 for centre. '^' breaks the line.
    textmgr_Print(320, 400, -1, u"AB^C", 0x12, 1);
    pTextMgr->Draw();
    const auto& q = pTextMgr->GetDrawList();
    ASSERT_EQ(q.size(), 3u);
    // Line 1: A (10) + B (1 + 12 + 2) = 25 wide; line 2: C 8 wide; block 40 high.
    EXPECT_FLOAT_EQ(q[0].x, 320 - 12.5f);
    // The block's bottom sits on the given y: 400 - 2 * 20 = 360, and the second line starts 20
    // lower.
    EXPECT_FLOAT_EQ(q[0].y, 360);
    // B's quad starts after its space of 1, at 307.5 + 10 + 1 = 318.5; the space moves the pen but
    // is not part of the quad.
    EXPECT_FLOAT_EQ(q[1].x, 320 - 12.5f + 10 + 1);
    EXPECT_FLOAT_EQ(q[2].x, 316);
    EXPECT_FLOAT_EQ(q[2].y, 380);
    EXPECT_FLOAT_EQ(q[2].y + q[2].h, 400);
    EXPECT_FLOAT_EQ(q[2].z, -1);
    EXPECT_EQ(q[2].color, 0x80FF0000u);
    EXPECT_FLOAT_EQ(q[2].u0, 32.0f / 256);
    EXPECT_FLOAT_EQ(q[2].v1, 84.0f / 128);
}

TEST_F(TextMgr, AnchorsOfBothAxes)
{
    pTextMgr->SetFontTable(SmallFont());
    // 'A' is 10 by 20, so from (100, 50) right alignment gives x 90, centre 95, bottom y 30 and
    // middle 40.
    struct Case {
        PxSint32 align;
        PxFloat32 x, y;
    } cases[] = {
        {0x00, 100, 50}, {0x01, 90, 50}, {0x02, 95, 50}, {0x10, 100, 30},
        {0x20, 100, 40}, {0x33, 100, 50},   // unknown nibbles: no offset
    };
    for (const Case& c : cases) {
        // Drops the print of the case before, which is still live because no Main runs here; it
        // would add a second quad.
        textmgr_Clear();
        textmgr_Print(100, 50, 0, u"A", c.align, 1);
        pTextMgr->Draw();
        ASSERT_EQ(pTextMgr->GetDrawList().size(), 1u);
        EXPECT_FLOAT_EQ(pTextMgr->GetDrawList()[0].x, c.x) << std::hex << c.align;
        EXPECT_FLOAT_EQ(pTextMgr->GetDrawList()[0].y, c.y) << std::hex << c.align;
    }
}

TEST_F(TextMgr, KerningNarrowsDrawingExactlyAndMeasuringPerGlyph)
{
    pTextMgr->SetFontTable(SmallFont());
    textmgr_SetKerning(-6.5f);
    textmgr_Print(0, 0, 0, u"AAA", 0, 1);
    pTextMgr->Draw();
    const auto& q = pTextMgr->GetDrawList();
    ASSERT_EQ(q.size(), 3u);
    // Drawing keeps the fraction, 10 - 6.5 = 3.5 per glyph, while measuring cuts each advance to a
    // whole number. Three glyphs measure 9 instead of 10.5, so a measured width can be smaller
    // than the drawn one.
    EXPECT_FLOAT_EQ(q[1].x, 3.5f);
    EXPECT_FLOAT_EQ(q[2].x, 7.0f);
    // 10 - 6.5 truncates to 3 per glyph.
    EXPECT_EQ(pTextMgr->GetTotalSize(u"AAA", 0).cx, 9);
}

TEST_F(TextMgr, UnknownCodeMeasuresAverageButTakesNoRoomWhenDrawn)
{
    pTextMgr->SetFontTable(SmallFont());
    PxCaptureOutput out;
    EXPECT_EQ(pTextMgr->GetTotalSize(u"AZA", 0).cx, 30);
    // Without a stop character the widest line counts, here the second with 4 * 10. Given '^',
    // measuring ends at the first break, and A plus the average for Z makes 20.
    EXPECT_EQ(pTextMgr->GetTotalSize(u"AZ^AAAA", 0).cx, 40);
    EXPECT_EQ(pTextMgr->GetTotalSize(u"AZ^AAAA", u'^').cx, 20);
    // A break at the end opens one more, empty line: three lines of 20.
    EXPECT_EQ(pTextMgr->GetTotalSize(u"A^A^", 0).cy, 60);
    textmgr_Print(0, 0, 0, u"AZA", 0, 1);
    pTextMgr->Draw();
    ASSERT_EQ(pTextMgr->GetDrawList().size(), 2u);
    // The second A is drawn at 10, right after the first, though measuring counted 10 more for Z.
    // Centred text with unknown codes is therefore placed by a width larger than what appears.
    EXPECT_FLOAT_EQ(pTextMgr->GetDrawList()[1].x, 10);
    EXPECT_NE(out.Text().find("fontTable : Unknown code 0x5a\n"), std::string::npos);
}

TEST_F(TextMgr, WithoutAFontNothingIsDrawnAndHeightIsZero)
{
    EXPECT_EQ(textmgr_GetHeight(), 0);
    textmgr_Print(0, 0, 0, u"A", 0, 1);
    pTextMgr->Draw();
    EXPECT_TRUE(pTextMgr->GetDrawList().empty());
    pTextMgr->SetFontTable(SmallFont());
    EXPECT_EQ(textmgr_GetHeight(), 20);
    // The print is still live, since no Main has run, so the switch and not its lifetime empties
    // the list.
    pTextMgr->m_drawEnable = 0;
    pTextMgr->Draw();
    EXPECT_TRUE(pTextMgr->GetDrawList().empty());
}

TEST_F(TextMgr, RegisteringAgainResetsKerningAndDepthLayerPicksSortGroup)
{
    pTextMgr->SetFontTable(SmallFont());
    textmgr_SetKerning(3);
    pTextMgr->SetFontTable(SmallFont());
    // A kerning of 3 carried over from the first font would make this 13.
    EXPECT_EQ(pTextMgr->GetTotalSize(u"A", 0).cx, 10);
    textmgr_SetDrawDepthLayer(TXDL_NEAR);
    EXPECT_EQ(pTextMgr->GetSortGroup(), TEXTMGR_SORT_NEAR);
    // A layer outside the known ones falls back to the far group.
    textmgr_SetDrawDepthLayer(7);
    EXPECT_EQ(pTextMgr->GetSortGroup(), TEXTMGR_SORT_FAR);
}

TEST(TextMgrFacade, WithoutAManagerEveryCallIsNeutral)
{
    ASSERT_EQ(pTextMgr, nullptr);
    EXPECT_EQ(textmgr_Print(0, 0, 0, u"A", 0, 1), TEXTMGR_NO_PRINT);
    EXPECT_EQ(textmgr_Print(3, 0, 0, 0, u"A", 0, 1), TEXTMGR_NO_PRINT);
    EXPECT_EQ(textmgr_GetHeight(), 0);
    textmgr_Erase(0);
    textmgr_Clear();
    // Registering a font does not create a manager: the pointer is still null below.
    textmgr_RegisterFont("none");
    EXPECT_EQ(pTextMgr, nullptr);
}

#if PX_DEBUG
TEST(TextMgrDeathTest, SlotIndexPastTheQueueStops)
{
    VlTaskSystem system;
    textmgr* t = new textmgr(new VlTask(&system));
    // EXPECT_DEATH matches standard error, and dup2 sends standard output there so the assertion
    // text is seen. The index is compared as unsigned, so a negative one fails the same check as
    // 64 does.
    EXPECT_DEATH((dup2(2, 1), t->Print(64, 0, 0, 0, u"A", 0, 1)), "ASSERT! \"\\(PxUint32\\)index < TEXT_QUEUE_MAX_NUM\"");
}
#endif
