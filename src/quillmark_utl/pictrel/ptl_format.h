// The records of sprite data blocks exactly as they lie in a file: packed,
// little-endian, no alignment. The readers copy them field by field into the
// native scene and crop-table objects; tools/ptlwrite writes them. Variable
// parts (strings, counts, lists) are described beside each record.
#pragma once
#include "ptl_types.h"

#include <bit>
#include <cstddef>

namespace Pictrel {

static_assert(std::endian::native == std::endian::little, "sprite blocks are read in place as little-endian");

constexpr PtInt kPtBlockPayloadMax = 0x1000000;   // 16,777,216 bytes

#pragma pack(push, 1)

// Every block: this header, then `size` payload bytes.
struct PtDiskBlockHeader {
    char   magic[4];    // "DBLK"
    char   type[4];     // "SCNE", "TEXC"; no terminator
    PtUInt version;     // stored, never checked
    PtInt  size;        // payload bytes
};
static_assert(sizeof(PtDiskBlockHeader) == 16 && offsetof(PtDiskBlockHeader, type) == 4 &&
              offsetof(PtDiskBlockHeader, version) == 8 && offsetof(PtDiskBlockHeader, size) == 12);

// A string: the marker "S>", an unsigned short length n, n bytes, no terminator.
struct PtDiskStringHead {
    char     marker[2];
    PtUShort length;
};
static_assert(sizeof(PtDiskStringHead) == 4);

// SCNE payload:
//   scene     = u16 families, families × (cast list, face list), u16 banks, banks × bank
//   cast list = u16 casts, casts × PtDiskCast
//   face list = u16 faces, faces × (PtDiskFace, string text, string font, pattern list)
//   pattern list = u16 patterns, patterns × PtDiskPattern
//   bank      = u16 motions, int end frame (0 stands for 300), motions × motion
//   motion    = int motion id, 15 tracks (PtTrackSlot order)
//   track     = s8 loop flag, u16 keys, keys × PtDiskKey
struct PtDiskCast {
    PtInt   castid;
    PtFloat trans[2];
    PtFloat scale[2];
    PtFloat rotate;        // degrees
    PtFloat pivot[2];
    PtInt   attr;
    PtInt   user[3];
    PtInt   matrixindex;
    PtInt   parent, child, next, prev;
};
static_assert(sizeof(PtDiskCast) == 68 && offsetof(PtDiskCast, scale) == 12 && offsetof(PtDiskCast, rotate) == 20 &&
              offsetof(PtDiskCast, pivot) == 24 && offsetof(PtDiskCast, attr) == 32 &&
              offsetof(PtDiskCast, matrixindex) == 48 && offsetof(PtDiskCast, child) == 56 &&
              offsetof(PtDiskCast, prev) == 64);

struct PtDiskFace {
    int8_t casttype;
    int8_t active;          // non-zero = true
    PtInt  size[2];         // width, height in pixels
    PtInt  texindex;
    PtInt  cropindex;
    PtInt  attrUnused;      // superseded by `attr` below
    PtInt  matrixindex;
    PtByte material[4];     // r, g, b, a
    PtByte vertexcol[4][4];
    PtInt  attr;
};
static_assert(sizeof(PtDiskFace) == 50 && offsetof(PtDiskFace, size) == 2 && offsetof(PtDiskFace, texindex) == 10 &&
              offsetof(PtDiskFace, cropindex) == 14 && offsetof(PtDiskFace, attrUnused) == 18 &&
              offsetof(PtDiskFace, matrixindex) == 22 && offsetof(PtDiskFace, material) == 26 &&
              offsetof(PtDiskFace, vertexcol) == 30 && offsetof(PtDiskFace, attr) == 46);

struct PtDiskPattern {
    PtUShort texindex;      // picture id
    PtUShort cropindex;     // crop id
};
static_assert(sizeof(PtDiskPattern) == 4);

struct PtDiskKey {
    int8_t  type;           // TCOMPTYPE
    PtByte  value[4];       // float, int or colour by the track's kind
    PtInt   frame;
    PtFloat hermite[2];     // outgoing and incoming slope, per frame
};
static_assert(sizeof(PtDiskKey) == 17 && offsetof(PtDiskKey, value) == 1 && offsetof(PtDiskKey, frame) == 5 &&
              offsetof(PtDiskKey, hermite) == 9);

// TEXC payload:
//   table   = u16 pictures, pictures × picture
//   picture = u16 crops, int picture id, string texture name, crops × PtDiskCrop
struct PtDiskCrop {
    PtInt   cropid;
    PtFloat u1, v1, u2, v2;
};
static_assert(sizeof(PtDiskCrop) == 20 && offsetof(PtDiskCrop, u1) == 4 && offsetof(PtDiskCrop, v2) == 16);

#pragma pack(pop)

// The fifteen tracks of a motion in file order.
enum PtTrackSlot : int {
    PT_TRACK_TRANS_X, PT_TRACK_TRANS_Y, PT_TRACK_ROTATE, PT_TRACK_SCALE_X, PT_TRACK_SCALE_Y,
    PT_TRACK_MATERIAL, PT_TRACK_HIDE, PT_TRACK_PATTERN,
    PT_TRACK_VERTEX0, PT_TRACK_VERTEX1, PT_TRACK_VERTEX2, PT_TRACK_VERTEX3,
    PT_TRACK_USER0, PT_TRACK_USER1, PT_TRACK_USER2,
    PT_TRACK_COUNT
};
static_assert(PT_TRACK_COUNT == 15);

// Fewest bytes each item can take in a payload; a count is refused before
// anything is allocated when its items cannot fit in what is left.
constexpr PtInt kPtMinFamilyBytes   = 2 + 2;
constexpr PtInt kPtMinCastBytes     = sizeof(PtDiskCast);
constexpr PtInt kPtMinFaceBytes     = sizeof(PtDiskFace) + 2 * sizeof(PtDiskStringHead) + 2;
constexpr PtInt kPtMinPatternBytes  = sizeof(PtDiskPattern);
constexpr PtInt kPtMinBankBytes     = 2 + 4;
constexpr PtInt kPtMinTrackBytes    = 1 + 2;
constexpr PtInt kPtMinMotionBytes   = 4 + PT_TRACK_COUNT * kPtMinTrackBytes;
constexpr PtInt kPtMinKeyBytes      = sizeof(PtDiskKey);
constexpr PtInt kPtMinPictureBytes  = 2 + 4 + sizeof(PtDiskStringHead);
constexpr PtInt kPtMinCropBytes     = sizeof(PtDiskCrop);

}  // namespace Pictrel
