// Conversions between floats and 32-bit integers, as the framework defines
// them (truncation toward zero; unsigned values read as unsigned). Values past
// the range saturate and NaN gives 0 (PxNumber.h), never an undefined cast.
#pragma once
#include "PxNumber.h"
#include "PxTypes.h"

inline PxSint32 PxF32S32(PxFloat32 f) { return PxSatCast<PxSint32>(f); }

// Through a 64-bit integer, keeping the low 32 bits: 3.0e9 stays 3000000000
// and -1.0 becomes 0xFFFFFFFF.
inline PxUint32 PxF32U32(PxFloat32 f)
{
    return static_cast<PxUint32>(PxSatCast<PxSint64>(f));
}

inline PxFloat32 PxS32F32(PxSint32 i) { return static_cast<PxFloat32>(i); }
inline PxFloat32 PxU32F32(PxUint32 u) { return static_cast<PxFloat32>(u); }
inline PxSint32  PxU32S32(PxUint32 u) { return static_cast<PxSint32>(u); }
