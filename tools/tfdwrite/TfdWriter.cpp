// Font file set writer: page packing, glyph table, DDS pages and previews.
#include "TfdWriter.h"

#include <cstring>

namespace {

// Packs glyph coverage images onto pages and serialises the result as a glyph table, DDS textures
// and a text listing of file names. Everything is built in memory as byte strings, with the two
// little-endian helpers doing the number output. TfdBuild places the glyphs first and converts the
// pages to DDS only when all are filled; the coverage pages are kept so that a BMP can be made
// from them afterwards.
void Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

std::string TfdDds(const std::vector<uint8_t>& alpha, int width, int height)
{
    std::string s = "DDS ";
    Put32(s, 124);                              // header size
    Put32(s, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);   // caps, height, width, pixel format, pitch
    Put32(s, uint32_t(height));
    Put32(s, uint32_t(width));
    Put32(s, uint32_t(width * 4));              // pitch
    Put32(s, 0);                                // depth
    Put32(s, 0);                                // mipmap count
    for (int i = 0; i < 11; ++i) Put32(s, 0);   // reserved
    Put32(s, 32);                               // pixel format size
    Put32(s, 0x40 | 0x1);                       // RGB with alpha
    Put32(s, 0);                                // four-cc
    Put32(s, 32);
    Put32(s, 0x00FF0000u);
    Put32(s, 0x0000FF00u);
    Put32(s, 0x000000FFu);
    Put32(s, 0xFF000000u);
    Put32(s, 0x1000);                           // caps: texture
    for (int i = 0; i < 4; ++i) Put32(s, 0);
    // Colour is constant white and only alpha varies, so coverage 128 becomes the bytes FF FF FF
    // 80.
    for (int i = 0; i < width * height; ++i) Put32(s, uint32_t(alpha[size_t(i)]) << 24 | 0x00FFFFFFu);
    return s;
}

std::string TfdBmp(const std::vector<uint8_t>& alpha, int width, int height)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives (15 + 3) & ~3 = 16.
    const int row = (width * 3 + 3) & ~3;
    std::string s = "BM";
    // The pixels start after a 14-byte file header and a 40-byte info header, 54 in all.
    Put32(s, uint32_t(54 + row * height));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, uint32_t(width));
    Put32(s, uint32_t(height));
    Put16(s, 1);
    Put16(s, 24);
    for (int i = 0; i < 6; ++i) Put32(s, 0);
    // A positive BMP height means the bottom row is stored first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const char v = char(alpha[size_t(y * width + x)]);
            s += v;
            s += v;
            s += v;
        }
        s.append(size_t(row - width * 3), '\0');
    }
    return s;
}

bool TfdBuild(const std::string& name, const std::vector<TfdGlyphImage>& glyphs, int pageW, int pageH,
              TfdFontFiles& out, std::string* error)
{
    out = TfdFontFiles{};
    std::string records;
    int x = 0, y = 0, rowH = 0, page = -1;
    // Starts an empty page and moves the cursor to its top left corner.
    auto newPage = [&] {
        out.pageAlpha.emplace_back(size_t(pageW * pageH), 0);
        ++page;
        x = y = rowH = 0;
    };
    newPage();
    for (const TfdGlyphImage& g : glyphs) {
        // Must come before the placement: it guarantees that a glyph fits at the start of a row on
        // a fresh page, and that the copy stays inside both images.
        if (g.width > pageW || g.height > pageH || g.alpha.size() != size_t(g.width * g.height)) {
            if (error) *error = "glyph 0x" + std::to_string(unsigned(g.code)) + " does not fit a page";
            return false;
        }
        // Boxes 16 wide on a page of 256 start at 0, 17, ... 238, so the sixteenth wraps.
        if (x + g.width > pageW) {
            x = 0;
            y += rowH + 1;
            rowH = 0;
        }
        if (y + g.height > pageH) newPage();
        // Taken after newPage, because adding a page can move the vector's elements and leave an
        // older reference dangling.
        std::vector<uint8_t>& img = out.pageAlpha[size_t(page)];
        for (int r = 0; r < g.height; ++r) {
            std::memcpy(&img[size_t((y + r) * pageW + x)], &g.alpha[size_t(r * g.width)], size_t(g.width));
        }
        Put16(records, g.code);
        Put16(records, uint32_t(page));
        Put16(records, uint32_t(x));
        Put16(records, uint32_t(x + g.width));
        Put16(records, uint32_t(y));
        Put16(records, uint32_t(y + g.height));
        // Spacing may be negative; -1 is stored as FFFF.
        Put16(records, uint32_t(int16_t(g.before)));
        Put16(records, uint32_t(int16_t(g.after)));
        x += g.width + 1;
        if (g.height > rowH) rowH = g.height;
    }
    // The table's header needs the final page count, so the records are collected separately and
    // appended after it.
    Put16(out.table, uint32_t(pageW));
    Put16(out.table, uint32_t(pageH));
    Put32(out.table, uint32_t(glyphs.size()));
    Put16(out.table, uint32_t(out.pageAlpha.size()));
    Put16(out.table, 0);
    out.table += records;

    out.tfd = name + ".tbl\n";
    for (size_t i = 0; i < out.pageAlpha.size(); ++i) {
        out.pageNames.push_back(name + "_" + std::to_string(i) + ".dds");
        out.pages.push_back(TfdDds(out.pageAlpha[i], pageW, pageH));
        out.tfd += out.pageNames.back() + "\n";
    }
    return true;
}
