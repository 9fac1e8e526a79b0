// Writer of the text manager's font file set: the ".tfd" text naming the
// glyph table and the pages, the little-endian glyph table, and the texture
// pages as uncompressed 32-bit DDS images (white, coverage in alpha).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One glyph as drawn: a width x height coverage image (0..255, row by row)
// that becomes the glyph's box on its page, and the spacing around it.
struct TfdGlyphImage {
    char16_t code = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    int before = 0, after = 0;   // ga, gc
};

struct TfdFontFiles {
    std::string tfd;                       // "<name>.tfd"
    std::string table;                     // "<name>.tbl"
    std::vector<std::string> pageNames;    // "<name>_0.dds", ...
    std::vector<std::string> pages;        // DDS images
    std::vector<std::vector<uint8_t>> pageAlpha;   // the same pages as coverage, for previews
};

// Lays the glyphs row by row onto pages of pageW x pageH pixels, one pixel
// apart. False (with a reason) when a glyph is larger than a page.
bool TfdBuild(const std::string& name, const std::vector<TfdGlyphImage>& glyphs, int pageW, int pageH,
              TfdFontFiles& out, std::string* error);

// An uncompressed A8R8G8B8 DDS image of a coverage image: white pixels.
std::string TfdDds(const std::vector<uint8_t>& alpha, int width, int height);
// A 24-bit BMP of a coverage image, white on black.
std::string TfdBmp(const std::vector<uint8_t>& alpha, int width, int height);
