// DDS images and texture containers.
#include "DdsWriter.h"

#include <algorithm>
#include <cstring>

namespace dds {
namespace {

// Builds DDS images and their containers as byte vectors, numbers low byte first. One row of
// channel masks per uncompressed format drives both the header and the pixels, so the two cannot
// disagree. Write lays down the header, then appends the levels while a single generator state
// runs through them all, which makes equal Layouts give equal bytes. The container functions take
// finished images and wrap them through Chunk, padding each to 4 bytes.
struct MaskRow {
    const char* name;
    uint32_t bits, a, r, g, b;
};
// Indexed by Format, so the rows keep the enum's order; the assertion below checks only their
// number. L8 and A8L8 hold their one grey channel in r.
constexpr MaskRow kMask[] = {
    {"RGB332", 8, 0, 0xE0, 0x1C, 0x03},
    {"A8", 8, 0xFF, 0, 0, 0},
    {"RGB565", 16, 0, 0xF800, 0x07E0, 0x001F},
    {"XRGB1555", 16, 0, 0x7C00, 0x03E0, 0x001F},
    {"ARGB1555", 16, 0x8000, 0x7C00, 0x03E0, 0x001F},
    {"ARGB4444", 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {"XRGB4444", 16, 0, 0x0F00, 0x00F0, 0x000F},
    {"ARGB8888", 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {"XRGB8888", 32, 0, 0xFF0000, 0xFF00, 0xFF},
    {"A2RGB10", 32, 0xC0000000, 0x3FF00000, 0x000FFC00, 0x000003FF},
    {"L8", 8, 0, 0xFF, 0, 0},
    {"A8L8", 16, 0xFF00, 0xFF, 0, 0},
};
static_assert(std::size(kMask) == kMaskFormatCount);
constexpr MaskRow kRgb888 = {"RGB888", 24, 0, 0xFF0000, 0xFF00, 0xFF};

bool Compressed(uint32_t f) { return f >= kDXT1 && f <= kDXT5; }

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

void Append32(Bytes& b, uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// The lowest bits of such a generator repeat soonest, the very lowest just alternating, and
// callers use low bits; hence the shift.
uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

uint32_t Pixel(const MaskRow& row, uint32_t& s)
{
    // Shifting a 32-bit value by 32 is undefined, so that width has its own case.
    const uint32_t bitsMask = row.bits == 32 ? 0xFFFFFFFFu : (1u << row.bits) - 1;
    uint32_t p = bitsMask & ~(row.a | row.r | row.g | row.b);   // unused bits all ones
    // One draw serves the whole pixel, a bit for each channel. XRGB1555 starts at 0x8000; a draw
    // ending in binary 0110 sets r and g, giving 0xFFE0.
    const uint32_t r = Next(s);
    if (r & 1) p |= row.a;
    if (r & 2) p |= row.r;
    if (r & 4) p |= row.g;
    if (r & 8) p |= row.b;
    return p;
}

void Pad4(Bytes& b)
{
    while (b.size() % 4) b.push_back(0);
}

Bytes Chunk(const char* tag, uint32_t next, const Bytes& rest)
{
    Bytes b(tag, tag + 4);
    Append32(b, next);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

}  // namespace

const char* FormatName(uint32_t f)
{
    if (f < kMaskFormatCount) return kMask[f].name;
    if (f == kDXT1) return "DXT1";
    if (f == kDXT3) return "DXT3";
    if (f == kDXT5) return "DXT5";
    if (f == kRGB888) return kRgb888.name;
    return "?";
}

uint32_t FormatBits(uint32_t f)
{
    if (f < kMaskFormatCount) return kMask[f].bits;
    if (f == kDXT1) return 4;
    if (Compressed(f)) return 8;
    return f == kRGB888 ? 24 : 0;
}

// The format has to be one of the enum's values, as one neither compressed nor RGB888 indexes
// kMask unchecked.
Image Write(const Layout& layout)
{
    Image img;
    Bytes& b = img.bytes;
    b.assign(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;
    if (layout.levels > 1) flags |= 0x20000;
    if (layout.volume) flags |= 0x800000;
    Put32(b, 8, flags);
    Put32(b, 12, layout.height);
    Put32(b, 16, layout.width);
    Put32(b, 24, layout.volume ? layout.depth : 0);
    Put32(b, 28, layout.levels);
    Put32(b, 76, 32);
    const uint32_t bits = FormatBits(layout.format);
    if (Compressed(layout.format)) {
        Put32(b, 80, 4);
        std::memcpy(b.data() + 84, FormatName(layout.format), 4);
    } else {
        const MaskRow& row = layout.format == kRGB888 ? kRgb888 : kMask[layout.format];
        // The masks pick the kind: g or b means colour, r alone grey, none of them alpha only. So
        // ARGB8888 gives 0x41, A8L8 0x20001 and A8 0x3.
        Put32(b, 80, (row.a ? 0x1u : 0u) | (row.g || row.b ? 0x40u : row.r ? 0x20000u : 0x2u));
        Put32(b, 88, row.bits);
        Put32(b, 92, row.r);
        Put32(b, 96, row.g);
        Put32(b, 100, row.b);
        Put32(b, 104, row.a);
    }
    Put32(b, 108, 0x1000 | (layout.levels > 1 || layout.cube || layout.volume ? 0x8u : 0u) | (layout.levels > 1 ? 0x400000u : 0u));
    Put32(b, 112, (layout.cube ? 0x200u | 0xFC00u : 0u) | (layout.volume ? 0x200000u : 0u));

    uint32_t s = layout.seed * 2654435761u + 1;
    const uint32_t faces = layout.cube ? 6 : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t L = 0; L < std::max(1u, layout.levels); ++L) {
            const uint32_t w = std::max(1u, layout.width >> L), h = std::max(1u, layout.height >> L);
            const uint32_t d = layout.volume ? std::max(1u, layout.depth >> L) : 1;
            // A compressed chain ends above the first level under a 4 x 4 block:
            // the engine steps to the next face there.
            if (Compressed(layout.format) && (w < 4 || h < 4)) break;
            // Made after the break above, so only stored levels are listed: DXT1 at 16 x 16 with 5
            // levels lists three, and at 2 x 2 none, leaving the bare header.
            LevelRef ref{face, L, w, h, d, b.size(), 0};
            for (uint32_t z = 0; z < d; ++z) {
                const size_t start = b.size();
                if (Compressed(layout.format)) {
                    // A side off the 4-texel grid ends in a part block.
                    const size_t n = size_t((w + 3) / 4) * ((h + 3) / 4) * bits * 2;
                    // bits * 2 is the bytes of a 16-texel block, 8 for DXT1 and 16 for the others;
                    // 6 x 5 in DXT1 takes 2 x 2 blocks, 32 bytes.
                    for (size_t i = 0; i < n; ++i) b.push_back(uint8_t(Next(s)));
                } else if (bits == 24) {
                    for (size_t i = 0; i < size_t(w) * h * 3; ++i) b.push_back(uint8_t(Next(s)));
                } else {
                    const MaskRow& row = kMask[layout.format];
                    for (size_t i = 0; i < size_t(w) * h; ++i) {
                        const uint32_t p = Pixel(row, s);
                        for (uint32_t k = 0; k < bits / 8; ++k) b.push_back(uint8_t(p >> (8 * k)));
                    }
                }
                // Counted before the padding, which follows each slice: a 3 x 3 x 2 volume in L8
                // has 18 bytes here but fills 24, its second slice starting 12 after the offset.
                ref.bytes += b.size() - start;
                Pad4(b);
            }
            img.levels.push_back(ref);
        }
    }
    return img;
}

Bytes Dsck(const Bytes& image)
{
    Bytes rest(8, 0);
    // The length before padding, so a reader can drop the filler. An image of 130 bytes gives a
    // rest of 140, and the chunk's own number is that 140.
    Put32(rest, 0, uint32_t(image.size()));
    rest.insert(rest.end(), image.begin(), image.end());
    Pad4(rest);
    return Chunk("DSCK", uint32_t(rest.size()), rest);
}

namespace {
Bytes Archive(const char* tag, bool ddm, const std::vector<Bytes>& images)
{
    // "DDM " carries 8 bytes after its tag and size, "PVMH" 4: a status and the count.
    Bytes rest(ddm ? 8 : 4, 0);
    // The count has 16 bits, so at most 65535 images can be told.
    rest[2] = uint8_t(images.size());
    rest[3] = uint8_t(images.size() >> 8);
    // The size covers this short header only; the DSCK chunks come after it, not inside it.
    Bytes b = Chunk(tag, uint32_t(rest.size()), rest);
    for (const Bytes& i : images) {
        const Bytes c = Dsck(i);
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}
}  // namespace

Bytes Ddm(const std::vector<Bytes>& images) { return Archive("DDM ", true, images); }
Bytes Pvmh(const std::vector<Bytes>& images) { return Archive("PVMH", false, images); }

Bytes Gbix(const Bytes& image)
{
    Bytes b = Chunk("GBIX", 8, Bytes(8, 0));
    Bytes rest = image;
    Pad4(rest);
    // The size includes the padding, and unlike in Dsck the image's own length is not kept.
    const Bytes c = Chunk("PVRT", uint32_t(rest.size()), rest);
    b.insert(b.end(), c.begin(), c.end());
    return b;
}

}  // namespace dds
