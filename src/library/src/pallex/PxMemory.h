// Block-memory helpers: overlap-safe copies and fills of bytes, 16-bit units
// and 32-bit words, and byte-order conversion. Copy sizes are in bytes, fill
// counts in elements.
#pragma once
#include "PxTypes.h"

void PxMemCopy(void* dst, const void* src, size_t size);
void PxMemCopy16(void* dst, const void* src, size_t size);  // size / 2 units
void PxMemCopy32(void* dst, const void* src, size_t size);  // size / 4 words
void PxMemSet(void* dst, PxUint8 data, size_t count);
void PxMemSet16(void* dst, PxUint16 data, size_t count);
void PxMemSet32(void* dst, PxUint32 data, size_t count);

constexpr PxUint32 PxMemSwapOrder32(PxUint32 v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr PxUint16 PxMemSwapOrder16(PxUint16 v) { return PxUint16((v >> 8) | (v << 8)); }

// Between the processor's order and the big-endian order of tags and file
// words; this platform is little-endian, so both reverse the bytes.
constexpr PxUint32 PxMemUnifyValue32(PxUint32 v) { return PxMemSwapOrder32(v); }
constexpr PxUint16 PxMemUnifyValue16(PxUint16 v) { return PxMemSwapOrder16(v); }
