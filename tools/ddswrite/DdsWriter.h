// DDS images and texture containers for tests, tools and the sample banks:
// every pixel format the engine reads (the twelve mask formats and DXT1/3/5),
// 2D, cube and volume images with mip levels, and the "DDM " archive, "PVMH"
// set, "GBIX" and "DSCK" wrappers around them. Pixels are made from a seed:
// every channel is all zeros or all ones, so they survive any GL storage.
// Block-compressed chains stop at their last level of whole 4 x 4 blocks, as
// the engine reads them (the header keeps the declared count).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dds {

using Bytes = std::vector<uint8_t>;

enum Format : uint32_t {
    kRGB332 = 0, kA8, kRGB565, kXRGB1555, kARGB1555, kARGB4444, kXRGB4444, kARGB8888, kXRGB8888, kA2RGB10,
    kL8, kA8L8,
    kMaskFormatCount,
    kDXT1 = 12, kDXT3, kDXT5,
    kFormatCount,
    kRGB888 = 100,   // 24 bits a pixel: written, but the engine refuses it
};

struct Layout {
    uint32_t format = kARGB8888;
    uint32_t width = 4, height = 4, depth = 1;
    uint32_t levels = 1;     // the header's count (flag set when above 1)
    bool     cube = false;   // six faces
    bool     volume = false; // depth slices
    uint32_t seed = 1;
};

// Where one level of one face lies in the image.
struct LevelRef {
    uint32_t face, level, width, height, depth;
    size_t   offset, bytes;   // bytes: the level's data (all slices), unpadded
};

struct Image {
    Bytes bytes;
    std::vector<LevelRef> levels;   // face-major, as stored: the levels of face f follow those of f - 1
};

const char* FormatName(uint32_t format);   // "ARGB8888", "DXT1", ...; "?" for others
uint32_t    FormatBits(uint32_t format);   // per texel: 8/16/32, 24, or 4/8 compressed
Image       Write(const Layout& layout);

Bytes Dsck(const Bytes& dds);                              // "DSCK" chunk holding the image
Bytes Ddm(const std::vector<Bytes>& images);               // "DDM " archive of DSCK chunks
Bytes Pvmh(const std::vector<Bytes>& images);              // "PVMH" set of DSCK chunks
Bytes Gbix(const Bytes& dds);                              // "GBIX" then a "PVRT" chunk

}  // namespace dds
