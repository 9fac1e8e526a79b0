// Scalar and small record types of the UI player: fixed-point matrices,
// colour transforms, colours, rectangles and postures, with their neutral
// values. Everything of the player lives in namespace zel.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zel {

typedef uint8_t  u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t   s8;
typedef int16_t  s16;
typedef int32_t  s32;
typedef int64_t  s64;
typedef int32_t  fix32;   // 16.16 fixed point (linear terms) or twips (translations)
typedef float    real;    // the scripts' number type: single precision

constexpr int   FIX32_SHIFT = 16;
constexpr fix32 FIX32_ONE = 0x10000;
constexpr int   TWIPS_PER_PIXEL = 20;

// 2x3 affine matrix: x' = (_11 x + _12 y) / 65536 + _13, y' = (_21 x + _22 y) / 65536 + _23.
struct MATRIX {
    fix32 _11, _12, _13;
    fix32 _21, _22, _23;
};

// Colour transform: per channel c' = c * mult / 256 + add (the 0 terms multiply).
struct COLOR {
    s16 a0, a1;
    s16 r0, r1;
    s16 g0, g1;
    s16 b0, b1;
};

// A colour, bytes in the order b, g, r, a (a little-endian 0xAARRGGBB word).
struct RGBA {
    u8 b, g, r, a;
};

struct SRECT {
    s32 xmin, ymin, xmax, ymax;
};

// Screen bounds in pixels.
struct RECT16 {
    s16 minX, minY, maxX, maxY;
};

// Placement: translation in pixels, scale factors, sine and cosine of the rotation.
struct POSTURE {
    float tx, ty;
    float sx, sy;
    float sinv, cosv;
};

inline constexpr MATRIX  c_matIdentity = {FIX32_ONE, 0, 0, 0, FIX32_ONE, 0};
inline constexpr COLOR   c_cxFormInit = {256, 0, 256, 0, 256, 0, 256, 0};
inline constexpr POSTURE c_postureInit = {0, 0, 1, 1, 0, 1};
inline constexpr RECT16  c_boxInitValue = {32767, 32767, -32768, -32768};   // empty: any union yields the other box

class Allocator;
class Reader;
struct TAG;
struct ZEL;
class Variable;
class ASObject;
class ASSprite;
class DefinedObject;
class DisplayObject;
class MovieClip;
struct Sequence;
struct Layer;
struct ActionTAG;
struct CLIPACTIONS;
struct RenderContext;
class RendererDevice;
class InputDevice;
class SoundDevice;

}  // namespace zel
