// The debug printer's built-in font: our own 5x7 glyphs for the printable
// ASCII codes, laid into the 128 x 128 colour-index image the printer uploads
// (bodies in index 2, edged with index 1, the rest 0), and a BMP of it.
#pragma once
#include <cstdint>
#include <string>

constexpr int kQnFontSize = 128;

// Fills image[128 * 128], cell of code c at column c & 15, row c >> 4.
void QnFontMakeImage(uint8_t* image);
// An 8-bit palettised BMP of the image, each pixel scaled up by `scale`:
// index 0 dark grey, 1 black, 2 white, 3 dark blue (to tell them apart).
std::string QnFontBmp(const uint8_t* image, int scale);
// The image as a C++ source defining `const Uint8 qngPrintTex[128 * 128]`.
std::string QnFontSource(const uint8_t* image);
