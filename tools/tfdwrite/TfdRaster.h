// Glyphs drawn from an outline font file (FreeType): every code of a list
// rendered at a pixel size into a fixed box, on a common baseline.
#pragma once
#include "TfdWriter.h"

#include <string>
#include <vector>

struct TfdRasterLayout {
    int pixelSize;   // em height in pixels
    int boxW, boxH;  // every glyph's box: the advance and the line height
    int baseline;    // from the box's top
};

// The printable ASCII codes 32..126.
std::vector<char16_t> TfdAsciiCodes();

bool TfdRasterise(const std::string& fontFile, const TfdRasterLayout& layout, const std::vector<char16_t>& codes,
                  std::vector<TfdGlyphImage>& out, std::string* error);
