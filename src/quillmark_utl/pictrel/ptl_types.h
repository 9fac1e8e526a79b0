// Scalar types and small records of the cell-sprite library Pictrel. The
// library draws nothing and calls nothing of the game: its users (the game's
// sprite player, the scene runtime's sprite renderable, the sprite viewer)
// read what it calculates.
#pragma once
#include <cstdint>

namespace Pictrel {

typedef int32_t  PtInt;
typedef uint32_t PtUInt;
typedef uint16_t PtUShort;
typedef float    PtFloat;
typedef bool     PtBool;
typedef uint8_t  PtByte;
typedef char     PtChar;
typedef char*    PtPChar;

static_assert(sizeof(PtBool) == 1 && sizeof(PtFloat) == 4);

struct TPOINTF {
    PtFloat x, y;
};

struct TPOINTI {
    PtInt x, y;
};

// Channels in memory order r, g, b, a: read as one little-endian word the
// colour is 0xAABBGGRR, and 0xFFFFFFFF is opaque white.
union TCOLOR {
    PtUInt color;
    struct {
        PtByte r, g, b, a;
    };
};
static_assert(sizeof(TCOLOR) == 4);

constexpr PtUInt PT_COLOR_WHITE = 0xFFFFFFFFu;

}  // namespace Pictrel
