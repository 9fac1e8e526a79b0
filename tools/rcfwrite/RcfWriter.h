// Writer of floor collision files: floor triangles with attributes, wall
// segments with normals. Text form, one item a line ('#' starts a comment):
//
//   tri AX AY AZ BX BY BZ CX CY CZ ATTR
//   wall SX SY SZ EX EY EZ NX NY NZ
//   grid NX NZ CELL X0 Z0 Y ATTR     NX x NZ squares of two triangles at height Y
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RcfTriangle {
    float   v[9];   // A, B, C
    int32_t attr;
};

struct RcfWall {
    float s[3], e[3], n[3];
};

struct RcfFloor {
    std::vector<RcfTriangle> tris;
    std::vector<RcfWall>     walls;
};

// nx x nz squares of side cell from (x0, z0), each split into two triangles,
// with the height of each vertex from height(x, z).
void RcfAddGrid(RcfFloor* floor, int nx, int nz, float cell, float x0, float z0, int32_t attr,
                float (*height)(float x, float z, void* ctx), void* ctx);

std::vector<uint8_t> RcfWriteFloor(const RcfFloor& floor);

struct RcfParseResult {
    bool        ok = false;
    RcfFloor    floor;
    std::string error;   // "line N: message"
};
RcfParseResult RcfParse(const std::string& text);
