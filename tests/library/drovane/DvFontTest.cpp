// Bitmap fonts on small glyph images: the ASCII texture's size and pixels,
// double-byte, extra and Unicode glyph addresses inside their images, glyphs
// rendered into atlas cells, colour blending and the glyph quads.
#include "DvFont.h"
#include "DvNotify.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void Put16(std::vector<PxUint8>& v, size_t at, PxUint32 x)
{
    v[at] = PxUint8(x);
    v[at + 1] = PxUint8(x >> 8);
}
void Put32(std::vector<PxUint8>& v, size_t at, PxUint32 x)
{
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// An ASCII sheet of w x h glyphs in gradation code 2 (one bit a pixel); glyph
// i's first byte is i so that each glyph is told apart.
std::vector<PxUint8> AsciiSheet(PxUint16 w, PxUint16 h, bool extended)
{
    const size_t count = extended ? 224 : 96, bytes = size_t(w) * h / 8;
    std::vector<PxUint8> v(32 + count * bytes, 0);
    Put16(v, 14, extended ? 2 : 0);
    Put16(v, 16, h);
    Put16(v, 18, w);
    Put32(v, 28, 2);
    for (size_t i = 0; i < count; ++i) v[32 + i * bytes] = PxUint8(i);
    return v;
}

// A double-byte image of 16 x 16 glyphs in code 2 (32 bytes each): the
// non-kanji block of 3 lead bytes and a first kanji block of one glyph.
std::vector<PxUint8> SjisImage()
{
    const size_t b = 32, block1 = 3 * 192 * b;
    std::vector<PxUint8> v(32 + block1 + b, 0);
    Put16(v, 16, 16);
    Put16(v, 18, 16);
    Put32(v, 20, PxUint32(32 + block1));
    Put32(v, 24, 0xFFFFFF00u);   // the second kanji block lies far outside
    Put32(v, 28, 2);
    v[32] = 0xC0;                // 0x8140: two opaque pixels
    v[32 + 192 * b] = 0x80;      // 0x8240
    v[32 + block1] = 0xFF;       // 0x8890
    return v;
}

// A Unicode image of one fully opaque side x side glyph in code 2 for `code`,
// and its table of one index slot.
struct UnicodeFont {
    std::vector<PxUint8> image, table;
};
UnicodeFont UnicodeImage(PxUint16 side, PxUint16 code)
{
    const size_t b = size_t(side) * side / 8;
    UnicodeFont f{std::vector<PxUint8>(32 + b, 0), std::vector<PxUint8>(24 + 4 + 16, 0)};
    Put16(f.image, 16, side);
    Put16(f.image, 18, side);
    Put32(f.image, 28, 2);
    for (size_t i = 0; i < b; ++i) f.image[32 + i] = 0xFF;   // the glyph at offset 16 + 16
    Put32(f.table, 8, 24);
    Put32(f.table, 16, 1);
    Put32(f.table, 20, 16);
    Put32(f.table, 28, code);
    Put32(f.table, 32, 16);
    return f;
}

// A "DFPR" widths chunk: `count` widths, those of codes from 128 up `high`,
// the others `low`.
std::vector<PxUint8> WidthsChunk(size_t count, PxUint8 low, PxUint8 high)
{
    std::vector<PxUint8> v(16 + count, 0);
    std::memcpy(v.data(), "DFPR", 4);
    Put32(v, 4, PxUint32(count));
    Put32(v, 8, 16);
    for (size_t i = 0; i < count; ++i) v[16 + i] = 32 + i >= 128 ? high : low;
    return v;
}

PxUint16 PixelAt(const std::vector<PxUint8>& img, PxUint32 width, PxUint32 x, PxUint32 y)
{
    const size_t at = DvFont::kDdsHeaderSize + 2 * (size_t(y) * width + x);
    return PxUint16(img[at] | img[at + 1] << 8);
}

}  // namespace

TEST(DvFont, FixedAsciiSheetTextureSizes)
{
    for (bool extended : {false, true}) {
        const auto sheet = AsciiSheet(8, 16, extended);
        DvFont font({sheet.data(), sheet.size()}, {}, {}, {}, {});
        EXPECT_TRUE(font.IsAsciiFontData());
        EXPECT_EQ(font.IsAsciiExtend(), extended);
        EXPECT_EQ(font.GetAsciiTexSize(), 128);
        EXPECT_EQ(font.GetAsciiTexHeight(), extended ? 256 : 128);
        const auto& img = font.GetAsciiImage();
        ASSERT_EQ(img.size(), 128 + 128u * (extended ? 256 : 128) * 2);
        EXPECT_EQ(std::memcmp(img.data(), "DDS ", 4), 0);
        // 'A' (glyph 33, first byte 33 = 0b00100001) at column 1, row 2.
        EXPECT_EQ(PixelAt(img, 128, 8 + 2, 32), 0xFFFFu);   // opaque white
        EXPECT_EQ(PixelAt(img, 128, 8 + 0, 32), 0x00FFu);   // transparent white
        EXPECT_EQ(PixelAt(img, 128, 8 + 7, 32), 0xFFFFu);
        // The atlas of a font without a double-byte image takes twice the width.
        EXPECT_EQ(font.GetFontWidth(), 16);
        EXPECT_EQ(font.GetAreaSize(), 16);
    }
}

TEST(DvFont, ImagesTooShortForTheirGlyphsAreRefused)
{
    auto sheet = AsciiSheet(8, 16, false);
    sheet.resize(sheet.size() - 1);
    DvFont font({sheet.data(), sheet.size()}, {}, {}, {}, {});
    EXPECT_FALSE(font.IsAsciiFontData());
    EXPECT_TRUE(font.GetAsciiImage().empty());
    const std::vector<PxUint8> header(20, 0);
    EXPECT_FALSE(font.LoadSjis({header.data(), header.size()}));
    auto unknownGradation = AsciiSheet(8, 16, false);
    Put32(unknownGradation, 28, 3);
    EXPECT_FALSE(font.LoadAscii({unknownGradation.data(), unknownGradation.size()}));
}

TEST(DvFont, DoubleByteCodesMapIntoTheirBlocksInsideTheImage)
{
    const auto img = SjisImage();
    DvFont font({}, {img.data(), img.size()}, {}, {}, {});
    EXPECT_EQ(font.GetFntAddr(0x8140), img.data() + 32);
    EXPECT_EQ(font.GetFntAddr(0x8240), img.data() + 32 + 192 * 32);
    EXPECT_EQ(font.GetFntAddr(0x8890), img.data() + 32 + 3 * 192 * 32);
    EXPECT_EQ(font.GetFntAddr(0x8891), nullptr);   // past the image's end
    EXPECT_EQ(font.GetFntAddr(0x9040), nullptr);   // block offset outside the image
    EXPECT_EQ(font.GetFntAddr(0x4141), nullptr);   // no block, no extra glyphs
}

TEST(DvFont, ExtraGlyphTableEntriesStayInsideTheirImage)
{
    const auto sjis = SjisImage();
    std::vector<PxUint8> gaiji(16 + 64, 0), table(16 + 16, 0);
    gaiji[16 + 32] = 0x55;
    Put32(table, 4, 16);
    Put32(table, 16, 0xF040);
    Put32(table, 20, 32);
    Put32(table, 24, 0xF041);
    Put32(table, 28, 40);   // 40 + 16 + 32 bytes lie past the image
    DvFont font({}, {sjis.data(), sjis.size()}, {gaiji.data(), gaiji.size()}, {table.data(), table.size()}, {});
    EXPECT_EQ(font.GetFntAddr(0xF040), gaiji.data() + 48);
    EXPECT_EQ(font.GetFntAddr(0xF041), nullptr);
    std::vector<PxUint8> lying = table;
    Put32(lying, 4, 4096);   // more entries than the table holds
    EXPECT_FALSE(font.LoadGaiji({gaiji.data(), gaiji.size()}, {lying.data(), lying.size()}));
}

TEST(DvFont, UnicodeChainsAreBoundedByTheirTable)
{
    // Two index slots; codes 0x3042 (slot 0) and 0x3044 (slot 0, chained),
    // then the terminator; slot 1 points past the chain's end.
    std::vector<PxUint8> image(16 + 3 * 32, 0), table(24 + 8 + 3 * 8, 0);
    Put16(image, 16, 16);
    Put16(image, 18, 16);
    Put32(image, 28, 2);
    image[16 + 32] = 0xAA;
    Put32(table, 8, 24);
    Put32(table, 16, 2);
    Put32(table, 20, 24);
    Put32(table, 24, 0);
    Put32(table, 28, 3);
    Put32(table, 32, 0x3042);
    Put32(table, 36, 0);
    Put32(table, 40, 0x3044);
    Put32(table, 44, 32);
    DvFont font({}, {}, {}, {}, {});
    ASSERT_TRUE(font.LoadUnicode({image.data(), image.size()}, {table.data(), table.size()}));
    EXPECT_EQ(font.GetUFntAddr(0x3042), image.data() + 16);
    EXPECT_EQ(font.GetUFntAddr(0x3044), image.data() + 48);
    EXPECT_EQ(font.GetUFntAddr(0x3046), nullptr);
    EXPECT_EQ(font.GetUFntAddr(0x3045), nullptr);   // slot 1 starts past the table
    std::vector<PxUint8> big = table;
    Put32(big, 20, 0x10000);
    EXPECT_FALSE(font.LoadUnicode({image.data(), image.size()}, {big.data(), big.size()}));
    EXPECT_EQ(font.GetUFntAddr(0x3042), nullptr);
    std::vector<PxUint8> noSlots = table;
    Put32(noSlots, 16, 0);
    ASSERT_TRUE(font.LoadUnicode({image.data(), image.size()}, {noSlots.data(), noSlots.size()}));
    EXPECT_EQ(font.GetUFntAddr(0x3042), nullptr);
}

TEST(DvFont, RegisteredGlyphIsRenderedIntoItsAtlasCell)
{
    const auto img = SjisImage();
    DvFont font({}, {img.data(), img.size()}, {}, {}, {});
    EXPECT_EQ(font.GetAtlasWidth(), 128);
    EXPECT_EQ(font.GetAtlasHeight(), 256);
    font.RegWChar(0x8140);
    const PxSint32 cell = font.GetFont(0x8140, 0);
    ASSERT_GE(cell, 0);
    PxSint32 x, y;
    DvFont::CellOrigin(cell, 16, &x, &y);
    const auto& atlas = font.GetAtlasImage();
    EXPECT_EQ(PixelAt(atlas, 128, PxUint32(x), PxUint32(y)), 0xFFFFu);
    EXPECT_EQ(PixelAt(atlas, 128, PxUint32(x) + 1, PxUint32(y)), 0xFFFFu);
    EXPECT_EQ(PixelAt(atlas, 128, PxUint32(x) + 2, PxUint32(y)), 0x00FFu);
    font.RegWChar(0x4141);   // no glyph: never entered
    EXPECT_LT(font.GetFont(0x4141, 0), 0);
    font.RegUChar(0x3042);   // no Unicode tables yet
    EXPECT_LT(font.GetFont(0x3042, 1), 0);
    // With Unicode tables a glyph is entered, but never the one of 0x3000.
    const UnicodeFont other = UnicodeImage(16, 0x3042), space = UnicodeImage(16, 0x3000);
    ASSERT_TRUE(font.LoadUnicode({other.image.data(), other.image.size()}, {other.table.data(), other.table.size()}));
    font.RegUChar(0x3042);
    EXPECT_GE(font.GetFont(0x3042, 1), 0);
    ASSERT_TRUE(font.LoadUnicode({space.image.data(), space.image.size()}, {space.table.data(), space.table.size()}));
    ASSERT_NE(font.GetUFntAddr(0x3000), nullptr);
    font.RegUChar(0x3000);
    EXPECT_LT(font.GetFont(0x3000, 1), 0);
    // One upload a frame while something changed.
    font.ReLoadFontTexture();
    font.RefreshFont();
    font.ReLoadFontTexture();
    EXPECT_EQ(font.GetAtlasUploads(), 1);
}

// Each gradation code's first two pixels of a glyph, in the ASCII texture and
// in an atlas cell, and a pixel of value 0 (column 7): alpha-only codes leave
// it white and transparent, grey codes write it black and transparent.
TEST(DvFont, GradationCodesTurnPixelValuesIntoGreyAndAlpha)
{
    const struct {
        PxUint32 code, asciiBits, wideBits;
        PxUint8 asciiBytes[2], wideByte;
        PxUint16 first, second, asciiFirst, asciiSecond, zero;
    } cases[] = {
        {2, 1, 1, {0x80, 0}, 0x80, 0xFFFF, 0x00FF, 0xFFFF, 0x00FF, 0x00FF},
        {4, 2, 2, {0x9C, 0}, 0x9C, 0x99FF, 0x55FF, 0x99FF, 0x55FF, 0x00FF},   // levels 2, 1: 9, 5
        {8, 4, 4, {0x93, 0}, 0x93, 0x33FF, 0x77FF, 0x33FF, 0x77FF, 0x00FF},   // low 3 bits 1, 3: 3, 7
        {16, 8, 4, {0xA7, 0x0C}, 0xA7, 0xAAFF, 0x77FF, 0x77FF, 0xCCFF, 0x00FF},
        {5, 4, 4, {0x6B, 0}, 0x6B, 0x9955, 0xFF99, 0x9955, 0xFF99, 0x0000},   // grey 1 alpha 2, grey 2 alpha 3
        {17, 8, 8, {0x3C, 0xF0}, 0x3C, 0x33CC, 0xFF00, 0x33CC, 0xFF00, 0x0000},
    };
    for (const auto& c : cases) {
        std::vector<PxUint8> ascii(32 + 96 * 16 * c.asciiBits, 0);
        Put16(ascii, 16, 16);
        Put16(ascii, 18, 8);
        Put32(ascii, 28, c.code);
        ascii[32] = c.asciiBytes[0];
        ascii[33] = c.asciiBytes[1];
        std::vector<PxUint8> wide(32 + 32 * c.wideBits, 0);
        Put16(wide, 16, 16);
        Put16(wide, 18, 16);
        Put32(wide, 20, PxUint32(wide.size()));
        Put32(wide, 24, PxUint32(wide.size()));
        Put32(wide, 28, c.code);
        wide[32] = c.wideByte;
        if (c.code == 17) wide[33] = c.asciiBytes[1];
        DvFont font({ascii.data(), ascii.size()}, {wide.data(), wide.size()}, {}, {}, {});
        ASSERT_TRUE(font.IsAsciiFontData()) << c.code;
        const auto& tex = font.GetAsciiImage();
        EXPECT_EQ(PixelAt(tex, 128, 0, 0), c.asciiFirst) << c.code;
        EXPECT_EQ(PixelAt(tex, 128, 1, 0), c.asciiSecond) << c.code;
        EXPECT_EQ(PixelAt(tex, 128, 7, 0), c.zero) << c.code;
        ASSERT_EQ(font.SetFontCg(0, 0x8140, 0), 1) << c.code;
        const auto& atlas = font.GetAtlasImage();
        EXPECT_EQ(PixelAt(atlas, 128, 0, 0), c.first) << c.code;
        EXPECT_EQ(PixelAt(atlas, 128, 1, 0), c.second) << c.code;
        EXPECT_EQ(PixelAt(atlas, 128, 7, 0), c.zero) << c.code;
    }
}

TEST(DvFont, ALaterImageOfLargerGlyphsGetsANewAtlasAndAnEmptyCache)
{
    const auto sjis = SjisImage();
    DvFont font({}, {sjis.data(), sjis.size()}, {}, {}, {});
    font.RegWChar(0x8140);
    ASSERT_GE(font.GetFont(0x8140, 0), 0);
    font.RefreshFont();
    const UnicodeFont big = UnicodeImage(32, 0x3042);
    ASSERT_TRUE(font.LoadUnicode({big.image.data(), big.image.size()}, {big.table.data(), big.table.size()}));
    ASSERT_EQ(font.GetAreaSize(), 32);
    ASSERT_EQ(font.GetAtlasWidth(), 256);
    ASSERT_EQ(font.GetAtlasHeight(), 512);
    ASSERT_EQ(font.GetAtlasImage().size(), DvFont::kDdsHeaderSize + 256u * 512 * 2);
    // The glyphs of the old size went with the old atlas.
    EXPECT_LT(font.GetFont(0x8140, 0), 0);
    EXPECT_EQ(font.GetFreeCount(), DvFontRegister::kUnits);
    EXPECT_TRUE(font.GetChangeFlag());
    // The last cell (column 7, row 15) takes the whole new glyph.
    ASSERT_EQ(font.SetFontCg(127, 0x3042, 1), 1);
    const auto& atlas = font.GetAtlasImage();
    EXPECT_EQ(PixelAt(atlas, 256, 7 * 32, 15 * 32), 0xFFFFu);
    EXPECT_EQ(PixelAt(atlas, 256, 255, 511), 0xFFFFu);
    EXPECT_EQ(PixelAt(atlas, 256, 6 * 32 + 31, 15 * 32), 0x0000u);   // the cell to its left is untouched
    // A glyph entered now is drawn from its cell of the new atlas.
    font.RegUChar(0x3042);
    const PxSint32 cell = font.GetFont(0x3042, 1);
    ASSERT_GE(cell, 0);
    font.StartDraw();
    font.UnicodeDrawS(0x3042, 0, 0, -1, 0xFFFFFFFFu, 1, 1);
    ASSERT_EQ(font.GetQueued().size(), 1u);
    PxSint32 cx, cy;
    DvFont::CellOrigin(cell, 32, &cx, &cy);
    EXPECT_FLOAT_EQ(font.GetQueued()[0].v[3].u, PxFloat32(cx + 32) / 256);
    EXPECT_FLOAT_EQ(font.GetQueued()[0].v[3].v, PxFloat32(cy + 32) / 512);
}

TEST(DvFont, ALaterImageOfTheSameGlyphSizeKeepsTheAtlasAndItsGlyphs)
{
    const auto sjis = SjisImage();
    DvFont font({}, {sjis.data(), sjis.size()}, {}, {}, {});
    font.RegWChar(0x8140);
    const PxSint32 cell = font.GetFont(0x8140, 0);
    ASSERT_GE(cell, 0);
    const UnicodeFont same = UnicodeImage(16, 0x3042);
    ASSERT_TRUE(font.LoadUnicode({same.image.data(), same.image.size()}, {same.table.data(), same.table.size()}));
    EXPECT_EQ(font.GetAtlasWidth(), 128);
    EXPECT_EQ(font.GetFont(0x8140, 0), cell);
    PxSint32 x, y;
    DvFont::CellOrigin(cell, 16, &x, &y);
    EXPECT_EQ(PixelAt(font.GetAtlasImage(), 128, PxUint32(x), PxUint32(y)), 0xFFFFu);
}

TEST(DvFont, GlyphsTallerThanTwiceTheAsciiWidthFitTheirCells)
{
    // A sheet of 4 x 16 glyphs loaded after the double-byte image sets the
    // atlas glyphs to 8 x 16: the cells must still be 16 high.
    const auto sjis = SjisImage();
    const auto sheet = AsciiSheet(4, 16, false);
    DvFont font({}, {}, {}, {}, {});
    ASSERT_TRUE(font.LoadSjis({sjis.data(), sjis.size()}));
    ASSERT_TRUE(font.LoadAscii({sheet.data(), sheet.size()}));
    ASSERT_TRUE(font.MakeSjisTexture());
    ASSERT_EQ(font.GetFontWidth(), 8);
    ASSERT_EQ(font.GetFontHeight(), 16);
    ASSERT_EQ(font.GetAreaSize(), 16);
    ASSERT_EQ(font.GetAtlasImage().size(), DvFont::kDdsHeaderSize + 128u * 256 * 2);
    // The last cell's glyph ends on the atlas's last row.
    ASSERT_EQ(font.SetFontCg(127, 0x8140, 0), 1);
    EXPECT_EQ(PixelAt(font.GetAtlasImage(), 128, 7 * 16, 15 * 16), 0xFFFFu);
    EXPECT_EQ(PixelAt(font.GetAtlasImage(), 128, 7 * 16, 255), 0x00FFu);
}

TEST(DvFont, ProportionalWidthsCoverAnExtendedSheetLoadedAfterThem)
{
    const auto sheet = AsciiSheet(8, 16, true);
    for (size_t widths : {size_t(224), size_t(96)}) {
        const auto chunk = WidthsChunk(widths, 5, 3);
        DvFont font({}, {}, {}, {}, {chunk.data(), chunk.size()});
        ASSERT_TRUE(font.IsAsciiPropotional());
        ASSERT_TRUE(font.LoadAscii({sheet.data(), sheet.size()}));
        // Codes past the chunk's widths keep the fixed width.
        const PxUint8 high = widths == 224 ? 3 : 8;
        ASSERT_EQ(font.GetAsciiPropotionalWidth(200), high) << widths;
        ASSERT_TRUE(font.MakeAsciiTexture());
        EXPECT_EQ(font.GetAsciiPropotionalWidth('A'), 5);
        font.StartDraw();
        font.AsciiDrawS(255, 0, 0, -1, 0xFFFFFFFFu, 1, 1);
        ASSERT_EQ(font.GetQueued().size(), 1u) << widths;
        EXPECT_FLOAT_EQ(font.GetQueued()[0].v[3].x, high) << widths;
        EXPECT_GT(font.GetQueued()[0].v[3].u, font.GetQueued()[0].v[0].u) << widths;
    }
}

// 8 x 12 glyphs 5 pixels wide: 21 to a row of 128 pixels, each taking its
// width and a free column; rows 13 high. Five rows end at 65, so the texture
// is 128 high. 'A' (glyph 33, first byte 0b00100001) is the 13th of row 1.
TEST(DvFont, ProportionalGlyphsPackWithAFreeColumnAndRowAndShowTheirWidthOnly)
{
    const auto sheet = AsciiSheet(8, 12, false);
    const auto chunk = WidthsChunk(96, 5, 5);
    DvFont font({sheet.data(), sheet.size()}, {}, {}, {}, {chunk.data(), chunk.size()});
    ASSERT_TRUE(font.IsAsciiPropotional());
    EXPECT_EQ(font.GetAsciiTexHeight(), 128);
    font.StartDraw();
    font.AsciiDrawS('A', 0, 0, -1, 0xFFFFFFFFu, 1, 1);
    ASSERT_EQ(font.GetQueued().size(), 1u);
    const ZtTextureVertex* v = font.GetQueued()[0].v;
    EXPECT_FLOAT_EQ(v[0].u, 72.0f / 128);
    EXPECT_FLOAT_EQ(v[0].v, 13.0f / 128);
    EXPECT_FLOAT_EQ(v[3].u, 77.0f / 128);
    EXPECT_FLOAT_EQ(v[3].v, 25.0f / 128);
    const auto& img = font.GetAsciiImage();
    EXPECT_EQ(PixelAt(img, 128, 72 + 2, 13), 0xFFFFu);
    EXPECT_EQ(PixelAt(img, 128, 72 + 7, 13), 0x00FFu);   // past the glyph's width
}

TEST(DvFont, CellOriginsInterleaveRowAndColumnBits)
{
    const struct {
        PxSint32 cell, col, row;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 0, 2}, {0x2A, 7, 0}, {0x55, 0, 15}, {127, 7, 15}};
    for (const auto& c : cases) {
        PxSint32 x, y;
        DvFont::CellOrigin(c.cell, 32, &x, &y);
        EXPECT_EQ(x, c.col * 32) << c.cell;
        EXPECT_EQ(y, c.row * 32) << c.cell;
    }
}

TEST(DvFont, ColourNumbersBlendWithTheCallersColour)
{
    EXPECT_EQ(DvFont::BlendColor(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(DvFont::BlendColor(0x80FF0000u, 0xFFFFFFFFu), 0x7FFF0000u);
    EXPECT_EQ(DvFont::BlendColor(0xFFFFFFFFu, 0xFF777777u), 0xFF767676u);   // 119 x 256 x 255 >> 16 = 118
    DvFont font({}, {}, {}, {}, {});
    font.Color(16);
    EXPECT_EQ(font.GetColorNo(), 0);
    font.Color(15);
    EXPECT_EQ(font.GetColorNo(), 15);
}

TEST(DvFont, QuadsOfBothSheetsAndTheirBatches)
{
    const auto sheet = AsciiSheet(8, 16, false);
    const auto img = SjisImage();
    DvFont font({sheet.data(), sheet.size()}, {img.data(), img.size()}, {}, {}, {});
    font.Color(7);
    font.RegWChar(0x8140);
    font.StartDraw();
    font.AsciiDrawS('A', 10, 20, -1, 0xFFFFFFFFu, 2, 1);
    font.SjisDrawS(0x8140, 30, 20, -1, 0xFFFFFFFFu, 1, 1);
    font.AsciiDrawS('B', 50, 20, -1, 0xFFFFFFFFu, 1, 1);
    font.SjisDrawS(0x8240, 70, 20, -1, 0xFFFFFFFFu, 1, 1);   // never entered: nothing
    font.AsciiDrawS(' ', 90, 20, -1, 0xFFFFFFFFu, 1, 1);      // below 33: nothing
    font.EndDraw();
    const auto& q = font.GetQueued();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(font.GetBatchCount(), 3);   // each change of sheet starts a batch
    // 'A': u from 8/128, v from 32/128, 16 x 16 on screen at scale (2, 1).
    EXPECT_EQ(q[0].sheet, DVFONT_DTSF_ASCII);
    EXPECT_FLOAT_EQ(q[0].v[0].u, 8.0f / 128);
    EXPECT_FLOAT_EQ(q[0].v[0].v, 32.0f / 128);
    EXPECT_FLOAT_EQ(q[0].v[3].x, 26);
    EXPECT_FLOAT_EQ(q[0].v[3].y, 36);
    EXPECT_FLOAT_EQ(q[0].v[1].x, 10);   // bottom-left second
    EXPECT_FLOAT_EQ(q[0].v[1].y, 36);
    EXPECT_EQ(q[0].v[0].col, 0xFFFFFFFFu);
    EXPECT_EQ(q[1].sheet, DVFONT_DTSF_SJIS1);
    EXPECT_FLOAT_EQ(q[1].v[3].x - q[1].v[0].x, 16);
    PxSint32 cx, cy;
    DvFont::CellOrigin(font.GetFont(0x8140, 0), 16, &cx, &cy);
    EXPECT_FLOAT_EQ(q[1].v[0].u, PxFloat32(cx) / 128);
    EXPECT_FLOAT_EQ(q[1].v[3].v, PxFloat32(cy + 16) / 256);
}

TEST(DvFont, TurnsRotateAboutTheirCentre)
{
    // The top-left corner (110, 103) about (100, 100), each turn of the quad.
    const struct {
        PxSint32 rottype;
        PxFloat32 x, y;
    } cases[] = {{0, 110, 103}, {1, 97, 110}, {2, 90, 97}, {3, 103, 90}};
    const auto sheet = AsciiSheet(8, 16, false);
    DvFont font({sheet.data(), sheet.size()}, {}, {}, {}, {});
    font.rotCenterX = 100;
    font.rotCenterY = 100;
    for (const auto& c : cases) {
        font.rottype = c.rottype;
        font.StartDraw();
        font.AsciiDrawS('A', 110, 103, 0, 0xFFFFFFFFu, 1, 1);
        font.EndDraw();
        ASSERT_EQ(font.GetQueued().size(), 1u) << c.rottype;
        EXPECT_FLOAT_EQ(font.GetQueued()[0].v[0].x, c.x) << c.rottype;
        EXPECT_FLOAT_EQ(font.GetQueued()[0].v[0].y, c.y) << c.rottype;
    }
}

TEST(DvFont, ServicePublishesItsFontAsTheTextBoxDefault)
{
    EXPECT_EQ(DvFontServiceRefreshFont(), 0);
    DvFont* f = DvStartFontService({}, {}, {}, {}, {});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(DvStartFontService({}, {}, {}, {}, {}), f);
    EXPECT_EQ(DvGetFontService(), f);
    EXPECT_EQ(VlTextDefaultFont(), f);
    EXPECT_EQ(DvFontServiceReloadTexture(), 1);
    DvStopFontService();
    EXPECT_EQ(DvGetFontService(), nullptr);
    EXPECT_EQ(VlTextDefaultFont(), nullptr);
}

namespace {

// The register-and-draw forms, unscaled and scaled.
struct RegDrawForm {
    void (DvFont::*form)(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32);
    bool unicode;
};
struct RegDrawScaledForm {
    void (DvFont::*form)(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32);
    bool unicode;
};
constexpr RegDrawForm kRegDrawForms[] = {
    {&DvFont::SjisRegDraw, false},    {&DvFont::SjisRegDrawL, false},    {&DvFont::SjisRegDrawR, false},
    {&DvFont::UnicodeRegDraw, true}, {&DvFont::UnicodeRegDrawL, true}, {&DvFont::UnicodeRegDrawR, true},
};
constexpr RegDrawScaledForm kRegDrawScaledForms[] = {
    {&DvFont::SjisRegDrawS, false},    {&DvFont::SjisRegDrawLS, false},    {&DvFont::SjisRegDrawRS, false},
    {&DvFont::UnicodeRegDrawS, true}, {&DvFont::UnicodeRegDrawLS, true}, {&DvFont::UnicodeRegDrawRS, true},
};

}  // namespace

TEST(DvFont, RegisterAndDrawFormsReportNotImplementedAndQueueNothing)
{
    const auto sjis = SjisImage();
    const UnicodeFont uni = UnicodeImage(16, 0x3042);
    DvFont font({}, {sjis.data(), sjis.size()}, {}, {}, {});
    ASSERT_TRUE(font.LoadUnicode({uni.image.data(), uni.image.size()}, {uni.table.data(), uni.table.size()}));
    // Reports print their texts and go on.
    _dvInitNotify();
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    font.StartDraw();
    for (const auto& f : kRegDrawForms) (font.*f.form)(f.unicode ? 0x3042 : 0x8140, 0, 0, -1, 0xFFFFFFFFu);
    for (const auto& f : kRegDrawScaledForms)
        (font.*f.form)(f.unicode ? 0x3042 : 0x8140, 0, 0, -1, 0xFFFFFFFFu, 1, 1);
    font.EndDraw();
    _dvInitNotify();
    EXPECT_TRUE(font.GetQueued().empty());
    EXPECT_LT(font.GetFont(0x8140, 0), 0);   // nothing entered either
    EXPECT_LT(font.GetFont(0x3042, 1), 0);
#if PX_DEBUG   // the release configuration prints no reports
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "Drovane error : Not implemented function.\n";
    EXPECT_EQ(out.Text(), twelve);
#endif
}
