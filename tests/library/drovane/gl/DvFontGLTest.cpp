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
    // Each form at a place of its own in the lower rows.
    const PxFloat32 x[6] = {8, 28, 48, 68, 88, 108};
    font.SjisRegDraw(0x8140, x[0], 64, kDepth, 0xFFFFFFFFu);
    font.SjisRegDrawL(0x8140, x[1], 64, kDepth, 0xFFFFFFFFu);
    font.SjisRegDrawR(0x8140, x[2], 64, kDepth, 0xFFFFFFFFu);
    font.SjisRegDrawS(0x8140, x[3], 64, kDepth, 0xFFFFFFFFu, 1, 1);
    font.SjisRegDrawLS(0x8140, x[4], 64, kDepth, 0xFFFFFFFFu, 1, 1);
    font.SjisRegDrawRS(0x8140, x[5], 64, kDepth, 0xFFFFFFFFu, 1, 1);
    font.UnicodeRegDraw(0x8140, x[0], 96, kDepth, 0xFFFFFFFFu);
    font.UnicodeRegDrawL(0x8140, x[1], 96, kDepth, 0xFFFFFFFFu);
    font.UnicodeRegDrawR(0x8140, x[2], 96, kDepth, 0xFFFFFFFFu);
    font.UnicodeRegDrawS(0x8140, x[3], 96, kDepth, 0xFFFFFFFFu, 1, 1);
    font.UnicodeRegDrawLS(0x8140, x[4], 96, kDepth, 0xFFFFFFFFu, 1, 1);
    font.UnicodeRegDrawRS(0x8140, x[5], 96, kDepth, 0xFFFFFFFFu, 1, 1);
    font.EndDraw();
    Render();
    for (auto [px, py] : {std::pair{9, 9}, {16, 16}, {23, 23}}) EXPECT_EQ(Pixel(px, py), kWhite) << px << "," << py;
    EXPECT_EQ(Pixel(30, 16), kBlack);
    for (int row : {64, 96})
        for (PxFloat32 at : x) EXPECT_EQ(Pixel(int(at) + 4, row + 8), kBlack) << at << "," << row;
#if PX_DEBUG   // the release configuration prints no reports
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "Drovane error : Not implemented function.\n";
    EXPECT_EQ(out.Text(), twelve);
#endif
}
