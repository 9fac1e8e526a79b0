// The DDS pixel formats the engine reads, shared by every DDS reader: the
// uncompressed formats found by their four masks (in this order; a header
// matching no row is refused) and the block-compressed ones by their
// four-character code.
#pragma once
#include "GL/qnGL.h"
#include "Math/qnTypes.h"

#include <iterator>

struct QNS_DDS_MASK_FORMAT {
    Uint32 a, r, g, b;                 // alpha, red, green, blue masks
    Uint32 iformat, eformat, etype;    // GL internal format, pixel format, type
    Uint32 bytes;                      // per pixel, as GL reads the format and type
};
inline constexpr QNS_DDS_MASK_FORMAT qnDDSMaskFormats[] = {
    {0, 0xE0, 0x1C, 0x03, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1},
    {0xFF, 0, 0, 0, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    {0, 0xF800, 0x07E0, 0x001F, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {0, 0x7C00, 0x03E0, 0x001F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {0x8000, 0x7C00, 0x03E0, 0x001F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {0xF000, 0x0F00, 0x00F0, 0x000F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},
    {0, 0x0F00, 0x00F0, 0x000F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},
    {0xFF000000, 0xFF0000, 0xFF00, 0xFF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
    {0, 0xFF0000, 0xFF00, 0xFF, GL_RGB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
    {0xC0000000, 0x3FF00000, 0x000FFC00, 0x000003FF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4},
    {0, 0xFF, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
    {0xFF00, 0xFF, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
};
inline constexpr Sint32 qnDDSMaskFormatNum = Sint32(std::size(qnDDSMaskFormats));

struct QNS_DDS_COMPRESSED_FORMAT {
    char   fourcc[5];
    Uint32 bits;      // per texel: 4 (8-byte blocks) or 8 (16-byte blocks)
    Uint32 iformat;
};
inline constexpr QNS_DDS_COMPRESSED_FORMAT qnDDSCompressedFormats[] = {
    {"DXT1", 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
    {"DXT3", 8, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {"DXT5", 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
};
inline constexpr Sint32 qnDDSCompressedFormatNum = Sint32(std::size(qnDDSCompressedFormats));

// Blocks of 4 texels across one side of a block-compressed level: a side
// off the 4-texel grid ends in a part block, as GL counts them.
inline constexpr Uint32 qnDDSBlocks(Uint32 side) { return (side + 3) / 4; }

// The row of the four masks, or -1.
inline Sint32 qnFindDDSMaskFormat(Uint32 a, Uint32 r, Uint32 g, Uint32 b)
{
    for (Sint32 k = 0; k < qnDDSMaskFormatNum; ++k) {
        const QNS_DDS_MASK_FORMAT& f = qnDDSMaskFormats[k];
        if (f.a == a && f.r == r && f.g == g && f.b == b) return k;
    }
    return -1;
}
// The row of a four-character code read as a little-endian word, or -1.
inline Sint32 qnFindDDSCompressedFormat(Uint32 fourcc)
{
    for (Sint32 k = 0; k < qnDDSCompressedFormatNum; ++k) {
        const char* c = qnDDSCompressedFormats[k].fourcc;
        if (fourcc == (Uint32(Uint8(c[0])) | Uint32(Uint8(c[1])) << 8 | Uint32(Uint8(c[2])) << 16 | Uint32(Uint8(c[3])) << 24))
            return k;
    }
    return -1;
}

// Whether GL holds a texture of these sides on the target (GL_TEXTURE_2D,
// GL_TEXTURE_3D or GL_TEXTURE_CUBE_MAP): a larger one is refused with a GL
// error. Without a limit to ask (no context) every size fits.
inline bool qnDDSFitsGL(Uint32 target, Uint32 w, Uint32 h, Uint32 d = 1)
{
    GLint max = 0;
    glGetIntegerv(target == GL_TEXTURE_3D         ? GL_MAX_3D_TEXTURE_SIZE
                  : target == GL_TEXTURE_CUBE_MAP ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                                                  : GL_MAX_TEXTURE_SIZE,
                  &max);
    return max <= 0 || (w <= Uint32(max) && h <= Uint32(max) && d <= Uint32(max));
}

// Whether GL numbers this many levels on the target: levels run from 0 to
// log2 of its largest side, and a level past that is refused with a GL error.
// Without a limit to ask (no context) every count fits.
inline bool qnDDSLevelsFitGL(Uint32 target, Sint32 levels)
{
    GLint max = 0;
    glGetIntegerv(target == GL_TEXTURE_3D         ? GL_MAX_3D_TEXTURE_SIZE
                  : target == GL_TEXTURE_CUBE_MAP ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                                                  : GL_MAX_TEXTURE_SIZE,
                  &max);
    if (max <= 0) return true;
    Sint32 held = 1;
    while (held < 32 && (Uint32(max) >> held) != 0) ++held;
    return levels <= held;
}

// Texture filter codes (minification 0..14, above 14 nearest) as GL filters
// with their anisotropy; magnification: 1 linear, any other nearest.
struct QNS_TEX_MIN_FILTER {
    Uint32 gl;
    Float  anisotropy;
};
inline constexpr QNS_TEX_MIN_FILTER qnTexMinFilters[] = {
    {GL_NEAREST, 1}, {GL_LINEAR, 1}, {GL_NEAREST_MIPMAP_NEAREST, 1}, {GL_NEAREST_MIPMAP_LINEAR, 1},
    {GL_LINEAR_MIPMAP_NEAREST, 1}, {GL_LINEAR_MIPMAP_LINEAR, 1}, {GL_LINEAR, 2}, {GL_LINEAR_MIPMAP_NEAREST, 2},
    {GL_LINEAR_MIPMAP_LINEAR, 2}, {GL_LINEAR, 4}, {GL_LINEAR_MIPMAP_NEAREST, 4}, {GL_LINEAR_MIPMAP_LINEAR, 4},
    {GL_LINEAR, 8}, {GL_LINEAR_MIPMAP_NEAREST, 8}, {GL_LINEAR_MIPMAP_LINEAR, 8},
};
inline QNS_TEX_MIN_FILTER qnTexMinFilter(Uint32 code)
{
    return code < std::size(qnTexMinFilters) ? qnTexMinFilters[code] : QNS_TEX_MIN_FILTER{GL_NEAREST, 1};
}
inline Uint32 qnTexMagFilter(Uint32 code) { return code == 1 ? GL_LINEAR : GL_NEAREST; }
