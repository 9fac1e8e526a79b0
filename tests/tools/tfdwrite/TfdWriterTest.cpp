// The font writer read back by the text manager's font table: glyph boxes on
// their pages, page overflow, and the sample tree's test-mode fonts.
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "TextMgr.h"
#include "TfdWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TfdGlyphImage Box(char16_t code, int w, int h, uint8_t fill, int before = 0, int after = 0)
{
    TfdGlyphImage g;
    g.code = code;
    g.width = w;
    g.height = h;
    g.alpha.assign(size_t(w * h), fill);
    g.before = before;
    g.after = after;
    return g;
}

void Load(fontTable& t, const TfdFontFiles& f)
{
    ASSERT_TRUE(t.LoadGlyphTable(reinterpret_cast<const PxUint8*>(f.table.data()), f.table.size()));
    for (const std::string& p : f.pages) {
        ASSERT_TRUE(t.AddPage(reinterpret_cast<const PxUint8*>(p.data()), p.size()));
    }
}

}  // namespace

TEST(TfdWriter, GlyphsPackIntoRowsAndPagesAndReadBackAsTheirBoxes)
{
    // Three 20-wide glyphs fill a 64-wide row (one pixel apart); the fourth
    // starts the next row, the seventh a second page.
    std::vector<TfdGlyphImage> glyphs = {Box(u'A', 20, 30, 255, -1, 2), Box(u'B', 20, 30, 128)};
    for (char16_t c = u'C'; c <= u'G'; ++c) glyphs.push_back(Box(c, 20, 30, 1));
    TfdFontFiles f;
    std::string error;
    ASSERT_TRUE(TfdBuild("x", glyphs, 64, 64, f, &error)) << error;
    ASSERT_EQ(f.pages.size(), 2u);
    EXPECT_EQ(f.tfd, "x.tbl\nx_0.dds\nx_1.dds\n");
    fontTable t;
    Load(t, f);
    struct Case {
        char16_t code;
        PxSint32 page;
        PxFloat32 u0, v0;
    } cases[] = {{u'A', 0, 0, 0}, {u'C', 0, 42.0f / 64, 0}, {u'D', 0, 0, 31.0f / 64}, {u'G', 1, 0, 0}};
    for (const Case& c : cases) {
        FONTRENDERINFO info{};
        ASSERT_TRUE(t.GetCharRenderInfo(c.code, info)) << char(c.code);
        EXPECT_EQ(info.page, c.page) << char(c.code);
        EXPECT_FLOAT_EQ(info.u0, c.u0) << char(c.code);
        EXPECT_FLOAT_EQ(info.v0, c.v0) << char(c.code);
        EXPECT_FLOAT_EQ(info.u1 - info.u0, 20.0f / 64) << char(c.code);
    }
    GLYPHSIZE s{};
    ASSERT_TRUE(t.GetCharSize(u'A', s));
    EXPECT_EQ(s.cx, 21);
    EXPECT_EQ(s.a, -1);
    // The page pixels are white with the glyph's coverage in alpha (A8R8G8B8).
    const std::string& page = f.pages[0];
    PxUint32 px = 0;
    std::memcpy(&px, page.data() + 128 + 4 * 21, 4);   // B's first pixel
    EXPECT_EQ(px, 0x80FFFFFFu);
    std::memcpy(&px, page.data() + 128 + 4 * 20, 4);   // the gap between A and B
    EXPECT_EQ(px, 0x00FFFFFFu);
}

TEST(TfdWriter, GlyphLargerThanAPageIsRefused)
{
    TfdFontFiles f;
    std::string error;
    EXPECT_FALSE(TfdBuild("x", {Box(u'A', 65, 8, 1)}, 64, 64, f, &error));
    EXPECT_FALSE(error.empty());
}

TEST(TfdWriter, SampleTreeFontsHaveTheTestModeCells)
{
    PxFileServerInitLibrary();
    ASSERT_EQ(PxFileServerInit(), PX_TRUE);
    ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, SHOOTER_SAMPLE_FS, PXFS_TYPE_STDIO));
    const struct {
        const char* name;
        PxSint32 advance, height;
    } fonts[] = {{"testmode", 20, 24}, {"testmode_vga", 12, 16}};
    for (const auto& font : fonts) {
        fontTable t;
        ASSERT_TRUE(t.LoadData(font.name)) << font.name;
        EXPECT_EQ(t.GetPageCount(), 1) << font.name;
        for (char16_t c = 32; c < 127; ++c) {
            GLYPHSIZE s{};
            ASSERT_TRUE(t.GetCharSize(c, s)) << font.name << " " << char(c);
            EXPECT_EQ(s.cx, font.advance);
            EXPECT_EQ(s.cy, font.height);
        }
        EXPECT_EQ(t.GetAverageSize().cy, font.height);
    }
    PxFileServerFinish();
}
