// FreeType rendering of glyph boxes: each glyph centred in its box
// horizontally, on the box's baseline, clipped to the box.
#include "TfdRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// Supplies the character codes to draw and turns each into a coverage image of one fixed size.
// FreeType renders a character, and its bitmap is copied into a zeroed box at a place worked out
// from the advance and the baseline. The images come out in the order of the codes.
std::vector<char16_t> TfdAsciiCodes()
{
    std::vector<char16_t> codes;
    for (char16_t c = 32; c < 127; ++c) codes.push_back(c);
    return codes;
}

bool TfdRasterise(const std::string& fontFile, const TfdRasterLayout& layout, const std::vector<char16_t>& codes,
                  std::vector<TfdGlyphImage>& out, std::string* error)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Captures by reference, so it releases whatever exists at the time of the failure, the face
    // before its library.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
        return false;
    };
    if (FT_Init_FreeType(&lib)) return fail("FreeType does not start");
    if (FT_New_Face(lib, fontFile.c_str(), 0, &face)) return fail("cannot open " + fontFile);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(layout.pixelSize))) return fail("no such size");
    // Cleared only once the font is usable; a later failure leaves the glyphs drawn so far.
    out.clear();
    for (char16_t code : codes) {
        TfdGlyphImage g;
        g.code = code;
        g.width = layout.boxW;
        g.height = layout.boxH;
        g.alpha.assign(size_t(layout.boxW * layout.boxH), 0);
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER)) return fail("no glyph for a code");
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // The advance is in 1/64 pixel: 640 means 10 pixels.
        const int advance = int(slot->advance.x >> 6);
        // With a box of 16, an advance of 10 and a bearing of 1, the bitmap starts at 3 + 1 = 4.
        const int left = (layout.boxW - advance) / 2 + slot->bitmap_left;
        const int top = layout.baseline - slot->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r) {
            for (unsigned c = 0; c < bm.width; ++c) {
                const int x = left + int(c), y = top + int(r);
                if (x < 0 || y < 0 || x >= layout.boxW || y >= layout.boxH) continue;
                g.alpha[size_t(y * layout.boxW + x)] = bm.buffer[r * unsigned(bm.pitch) + c];
            }
        }
        out.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}
