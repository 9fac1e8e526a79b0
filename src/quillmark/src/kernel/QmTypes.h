// Scalar types of the scene runtime. Fixed widths: a "long" of the runtime's
// records is QmSint32/QmUint32; QmAddr is address-sized.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint32_t  QmUint32;
typedef int32_t   QmSint32;
typedef uint64_t  QmUint64;
typedef float     QmFloat32;
typedef QmUint32  QmBool;   // 0 false, non-zero true
typedef QmSint32  QmAngle;  // 65536 units a turn: 16384 is a right angle
typedef QmUint32  QmColor;  // packed 0xRRGGBBAA
typedef uintptr_t QmAddr;

// A four-character tag as a number whose most significant byte is the first
// character: QMK_TAG('B','A','S','E') == 0x42415345.
constexpr QmUint32 QMK_TAG(char a, char b, char c, char d)
{
    return (QmUint32(uint8_t(a)) << 24) | (QmUint32(uint8_t(b)) << 16) | (QmUint32(uint8_t(c)) << 8) |
           QmUint32(uint8_t(d));
}
