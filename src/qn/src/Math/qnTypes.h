// Scalar types and the boolean of the qn library. Every record of the library
// is built from these fixed-width types.
#pragma once
#include "PxTypes.h"

typedef int8_t   Sint8;
typedef uint8_t  Uint8;
typedef int16_t  Sint16;
typedef uint16_t Uint16;
typedef int32_t  Sint32;
typedef uint32_t Uint32;
typedef int64_t  Sint64;
typedef uint64_t Uint64;
typedef float    Float;
typedef int32_t  Angle32;   // 65536 units a turn
typedef int16_t  Angle16;

enum QNE_BOOL : Sint32 {
    QNE_FALSE = 0,
    QNE_OFF   = 0,
    QNE_TRUE  = 1,
    QNE_ON    = 1,
};
