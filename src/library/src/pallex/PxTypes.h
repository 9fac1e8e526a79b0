// Scalar types of the framework, used in every record of the system.
// Fixed widths: the cabinet's 32-bit "long" is PxSint32 here.
#pragma once
#include <cstddef>
#include <cstdint>

typedef int32_t  PxBool;
typedef int8_t   PxSint8;
typedef int16_t  PxSint16;
typedef int32_t  PxSint32;
typedef int64_t  PxSint64;
typedef uint8_t  PxUint8;
typedef uint16_t PxUint16;
typedef uint32_t PxUint32;
typedef uint64_t PxUint64;
typedef float    PxFloat32;
typedef double   PxFloat64;
typedef char16_t PxWchar;   // UTF-16 unit of wide text

// The 32-bit caller tag of heap and error functions; always 0 in this system.
typedef PxUint32 PxAddr;

#define PX_TRUE  1
#define PX_FALSE 0

// A four-character tag as a number whose most significant byte is the first
// character: PX_TAG('T','A','S','K') == 0x5441534B.
constexpr PxUint32 PX_TAG(char a, char b, char c, char d)
{
    return (PxUint32(PxUint8(a)) << 24) | (PxUint32(PxUint8(b)) << 16) |
           (PxUint32(PxUint8(c)) << 8) | PxUint32(PxUint8(d));
}
