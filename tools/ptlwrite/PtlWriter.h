// Writer of sprite data blocks: scenes ("DBLK" blocks of type "SCNE") and
// crop tables ("TEXC"), from plain descriptions, in the record layouts of
// ptl_format.h. Tests build their fixtures with it; the ptlwrite program
// writes them from text (PtlText.h).
#pragma once
#include "ptl_format.h"

#include <cstdint>
#include <string>
#include <vector>

struct PtlwKey {
    int      type = 1;         // 1 linear, 2 constant, 3 Hermite; any byte is written as given
    int32_t  frame = 0;
    uint32_t value = 0;        // the 4 value bytes: float bits, int, or colour (r in the low byte)
    float    slope[2] = {0, 0};
};
PtlwKey PtlwKeyF(int32_t frame, float value, int type = 1, float slope0 = 0, float slope1 = 0);
PtlwKey PtlwKeyI(int32_t frame, int32_t value, int type = 1, float slope0 = 0, float slope1 = 0);
PtlwKey PtlwKeyC(int32_t frame, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int type = 1);

// r in the low byte, as TCOLOR reads it.
constexpr uint32_t PtlwRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

struct PtlwTrack {
    bool                 loop = false;
    std::vector<PtlwKey> keys;
};

struct PtlwMotion {
    int32_t   id = 0;
    PtlwTrack tracks[Pictrel::PT_TRACK_COUNT];   // PtTrackSlot order
};

struct PtlwBank {
    int32_t                 endFrame = 0;   // 0 stands for 300
    std::vector<PtlwMotion> motions;
};

struct PtlwCast {
    int32_t castid = 0;
    float   trans[2] = {0, 0};
    float   scale[2] = {1, 1};
    float   rotate = 0;
    float   pivot[2] = {0, 0};
    int32_t attr = 0;
    int32_t user[3] = {0, 0, 0};
    int32_t matrixindex = 0;
    int32_t parent = -1, child = -1, next = -1, prev = -1;
};

struct PtlwFace {
    int         casttype = 2;   // image
    bool        active = true;
    int32_t     size[2] = {0, 0};
    int32_t     texindex = 0, cropindex = 0;
    int32_t     attrUnused = 0;   // the superseded word at offset 18
    int32_t     matrixindex = 0;
    uint32_t    material = 0xFFFFFFFFu;
    uint32_t    vertexcol[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t     attr = 0;
    std::string text, font;
    std::vector<Pictrel::PtDiskPattern> patterns;   // picture id, crop id
};

struct PtlwFamily {
    std::vector<PtlwCast> casts;
    std::vector<PtlwFace> faces;
};

struct PtlwScene {
    uint32_t                version = 1;
    std::vector<PtlwFamily> families;
    std::vector<PtlwBank>   banks;
};

struct PtlwCrop {
    int32_t id = 0;
    float   u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

struct PtlwPicture {
    int32_t               id = 0;
    std::string           name;
    std::vector<PtlwCrop> crops;
};

struct PtlwCropTable {
    uint32_t                 version = 1;
    std::vector<PtlwPicture> pictures;
};

// The whole block, header included. Empty when a count or a string exceeds
// 65535 or the payload exceeds 16 MiB; *error then says which.
std::vector<uint8_t> PtlwWriteScene(const PtlwScene& scene, std::string* error = nullptr);
std::vector<uint8_t> PtlwWriteCrops(const PtlwCropTable& table, std::string* error = nullptr);
