// Surround particle parameter files (".spd"): one "[All]" section of 40
// "key = value" lines in the game's order, floats with six significant digits,
// blend enums and counts as decimals, the texture name as it stands. And the
// soft round textures the atmosphere draws with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace spr {

struct Vec {
    float x = 0, y = 0, z = 0;
};

struct Record {
    int         numInstance = 1000;
    Vec         boxSize{50, 50, 50}, velMin{-1, -6, -2}, velMax{0, -3, 0};
    Vec         sclInitMin{1, 1, 1}, sclInitMax{1, 1, 1}, sclAmpMin, sclAmpMax;
    float       rotSclMin = 0, rotSclMax = 0;
    int         scrDiv = 1;
    std::string texture;
    Vec         scale{1, 1, 1};
    float       nearClip = 0, timeScale = 0, aTimeScale = 0;
    uint32_t    blendsrc = 0x302, blenddest = 1, blendop = 32774;
    Vec         offset;
    uint32_t    scrBlend = 3;
    float       alphaThreshold = 0;
};

std::string Write(const Record& r);   // the file's text, 41 lines

// A w x h DDS image (ARGB8888): colour (r, g, b) everywhere, alpha falling
// from the centre (peak) to 0 at the rim as a smooth round spot.
std::vector<uint8_t> RoundSpotDds(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t peak);

}  // namespace spr
