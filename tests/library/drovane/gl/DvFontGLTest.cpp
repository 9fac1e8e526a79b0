// Bitmap fonts drawn through a real context: a double-byte glyph entered and
// drawn lights its pixels; the register-and-draw forms draw nothing.
#include "DvFont.h"
#include "DvPrimitiveGLFixture.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A double-byte image of 16 x 16 glyphs in gradation code 2 whose first glyph
// (0x8140) is opaque all over.
std::vector<PxUint8> OpaqueSjisImage()
{
    constexpr size_t kGlyph = 16 * 16 / 8, kBlock = 3 * 192 * kGlyph;
    std::vector<PxUint8> v(32 + kBlock + kGlyph, 0);
    auto put = [&v](size_t at, PxUint32 x, int bytes) {
        for (int i = 0; i < bytes; ++i) v[at + size_t(i)] = PxUint8(x >> (8 * i));
    };
    put(16, 16, 2);
    put(18, 16, 2);
    put(20, PxUint32(32 + kBlock), 4);
    put(24, PxUint32(32 + kBlock), 4);
    put(28, 2, 4);
    for (size_t i = 0; i < kGlyph; ++i) v[32 + i] = 0xFF;
    return v;
}

// A fixed-width ASCII sheet of 8 x 16 glyphs in gradation code 2 whose glyph
// for `code` is opaque all over.
std::vector<PxUint8> OpaqueAsciiSheet(PxUint8 code)
{
    constexpr size_t kGlyph = 8 * 16 / 8;
    std::vector<PxUint8> v(32 + 96 * kGlyph, 0);
    v[16] = 16;   // height
    v[18] = 8;    // width
    v[28] = 2;
    for (size_t i = 0; i < kGlyph; ++i) v[32 + size_t(code - 32) * kGlyph + i] = 0xFF;
    return v;
}

const Rgba kWhite = {255, 255, 255, 255};

}  // namespace

TEST_F(DvPrimitiveGL, AnEnteredGlyphDrawsAndTheRegisterAndDrawFormsDrawNothing)
{
    const std::vector<PxUint8> image = OpaqueSjisImage();
    DvFont font({}, {image.data(), image.size()}, {}, {}, {});
    font.Color(7);   // white
    font.RegWChar(0x8140);
    font.ReLoadFontTexture();
    PxCaptureOutput out;
    font.StartDraw();
    font.SjisDrawS(0x8140, 8, 8, kDepth, 0xFFFFFFFFu, 1, 1);
    // Each form at a place of its own in the lower rows: the double-byte
    // forms at y 64, the Unicode forms at y 96.
    using Form = void (DvFont::*)(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32);
    using ScaledForm = void (DvFont::*)(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32);
    const Form forms[2][3] = {{&DvFont::SjisRegDraw, &DvFont::SjisRegDrawL, &DvFont::SjisRegDrawR},
                              {&DvFont::UnicodeRegDraw, &DvFont::UnicodeRegDrawL, &DvFont::UnicodeRegDrawR}};
    const ScaledForm scaled[2][3] = {{&DvFont::SjisRegDrawS, &DvFont::SjisRegDrawLS, &DvFont::SjisRegDrawRS},
                                     {&DvFont::UnicodeRegDrawS, &DvFont::UnicodeRegDrawLS, &DvFont::UnicodeRegDrawRS}};
    const PxFloat32 x[6] = {8, 28, 48, 68, 88, 108}, rowY[2] = {64, 96};
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 3; ++i) {
            (font.*forms[row][i])(0x8140, x[i], rowY[row], kDepth, 0xFFFFFFFFu);
            (font.*scaled[row][i])(0x8140, x[3 + i], rowY[row], kDepth, 0xFFFFFFFFu, 1, 1);
        }
    }
    font.EndDraw();
    Render();
    for (auto [px, py] : {std::pair{9, 9}, {16, 16}, {23, 23}}) EXPECT_EQ(Pixel(px, py), kWhite) << px << "," << py;
    EXPECT_EQ(Pixel(30, 16), kBlack);
    for (PxFloat32 y : rowY)
        for (PxFloat32 at : x) EXPECT_EQ(Pixel(int(at) + 4, int(y) + 8), kBlack) << at << "," << y;
#if PX_DEBUG   // the release configuration prints no reports
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "Drovane error : Not implemented function.\n";
    EXPECT_EQ(out.Text(), twelve);
#endif
}

// An ASCII glyph is drawn from the sheet's texture at its place and scale;
// its neighbours on the sheet stay transparent.
TEST_F(DvPrimitiveGL, AnAsciiGlyphDrawsFromItsSheetAtItsScale)
{
    const std::vector<PxUint8> sheet = OpaqueAsciiSheet('A');
    DvFont font({sheet.data(), sheet.size()}, {}, {}, {}, {});
    font.Color(7);
    font.StartDraw();
    font.AsciiDrawS('A', 8, 8, kDepth, 0xFFFFFFFFu, 2, 1);
    font.AsciiDrawS('B', 40, 8, kDepth, 0xFFFFFFFFu, 1, 1);
    font.EndDraw();
    Render();
    for (auto [px, py] : {std::pair{9, 9}, {16, 16}, {22, 22}}) EXPECT_EQ(Pixel(px, py), kWhite) << px << "," << py;
    EXPECT_EQ(Pixel(26, 16), kBlack);   // 8 pixels times 2 end at 24
    EXPECT_EQ(Pixel(44, 16), kBlack);   // 'B' is empty on the sheet
}
