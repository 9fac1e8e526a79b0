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
