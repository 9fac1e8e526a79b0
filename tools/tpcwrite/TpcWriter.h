// Particle emitter files ("TFEA", little-endian) for tests, tools and the
// sample effects: a root emitter and a tree of emitter and quad nodes, each
// with its texture cuts, emission cycle and kinematic blocks, written in the
// layout of the requested version.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tpc {

using Bytes = std::vector<uint8_t>;
using Vec4 = std::array<float, 4>;

// One kinematic block: its kind and the words that follow the kind.
struct Block {
    uint32_t              kind = 8;   // null: (0, 0, 0, 1)
    std::vector<uint32_t> words;

    static Block Fixed(const Vec4& value, const Vec4& range = {});
    static Block Velocity(const Vec4& initial, const Vec4& velocity, const Vec4& accel = {},
                          const Vec4& initialRange = {}, const Vec4& velocityRange = {}, const Vec4& accelRange = {});
    static Block Null();
    // Keys (x, y, z, w) with w the key's time in percent of the life.
    static Block Curve(const Vec4& initial, const std::vector<Vec4>& keys, bool absolute = true,
                       const Vec4& direction = {}, const Vec4& range = {}, const Vec4& directionRange = {},
                       uint32_t interpolation = 1);
    // Entries of (cut index, frames to show it).
    static Block CutSequence(uint32_t repeat, const std::vector<std::array<float, 2>>& entries);
    static Block Scroll(float u, float v, float w, float h, float vu, float vv, uint32_t texture);
    static Block Skipped(uint32_t count = 0);   // kind 4
    static Block Raw(uint32_t kind, std::vector<uint32_t> words);
};

struct Cut {
    uint32_t texture = 0;
    float    u = 0, v = 0, w = 1, h = 1;
};

struct Cycle {
    uint32_t kind = 1;   // 1 constant, 2 sequence
    uint32_t count = 1;  // periods or repetitions; 0xFFFFFFFF endless
    uint32_t rate = 1;
    float    length = 1, delay = 0, range = 0;   // frames
    bool     each = false, delayed = false;
    std::vector<std::array<float, 2>> keys;      // sequence: (particles, frames to wait)
};

// File flag bits of nodes and the root.
enum : uint32_t {
    kBillboard = 0x1, kTextured = 0x10, kTransparency = 0x40, kUniformScale = 0x100, kLitCamera = 0x200,
    kAcceleration = 0x400, kLit = 0x800, kMortal = 0x4000, kAxisBillboard = 0x200000, kSortDistance = 0x400000,
    kUnsorted = 0x800000, kSingleColor = 0x1000000, kAtEmission = 0x2000000, kInheritScale = 0x8000000,
    kFollow = 0x40000000, kInheritRot = 0x80000000,
};

struct Node {
    bool     quad = true;
    int32_t  lifespan = 30, liferange = 0;   // frames
    uint32_t flags = kMortal;
    uint32_t priority = 0;
    float    gravity = 0;
    uint32_t extraFlags = 0;
    uint32_t srcBlend = 4, dstBlend = 5;     // blend codes 0..7
    std::vector<Cut> cuts;
    Cycle    cycle;
    Block    translate = Block::Fixed({0, 0, 0, 0}), rotate = Block::Fixed({0, 0, 0, 0}),
             scale = Block::Fixed({1, 1, 1, 0});
    // Quads only.
    Block alpha = Block::Fixed({1, 0, 0, 0});
    std::array<Block, 4> corner = {Block::Fixed({-0.5f, 0.5f, 0, 0}), Block::Fixed({0.5f, 0.5f, 0, 0}),
                                   Block::Fixed({-0.5f, -0.5f, 0, 0}), Block::Fixed({0.5f, -0.5f, 0, 0})};
    std::array<Block, 4> color = {Block::Fixed({255, 255, 255, 1}), Block::Fixed({255, 255, 255, 1}),
                                  Block::Fixed({255, 255, 255, 1}), Block::Fixed({255, 255, 255, 1})};
    Block texcoord = Block::Fixed({0, 0, 0, 0});
    std::vector<Node> children;   // emitters only
};

struct RootItem {
    uint32_t kind = 2;            // 1 velocity (16 floats), 2 fixed (4), 5 none
    std::vector<float> values = {0, 0, 0, 1};
};

struct File {
    uint32_t version = 121;
    RootItem translate, rotate;
    uint32_t flags = 0;
    std::vector<Node> children;
};

Bytes Write(const File& file);

}  // namespace tpc
