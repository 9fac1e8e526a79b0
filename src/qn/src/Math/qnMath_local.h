// Helpers for qn's own maths files only.
#pragma once
#include "Math/qnTypes.h"

#include <cmath>

// Float to integer toward zero, keeping the low 32 bits of the 64-bit value
// (so large key values wrap as integer angles do). Not-a-number and values
// beyond 64 bits give the x86 "indefinite" integer instead of undefined
// behaviour.
inline Sint32 qnTruncToS32(Float v)
{
    if (!(std::fabs(v) < 9.2e18f)) return Sint32(0x80000000u);
    return Sint32(Uint32(Uint64(Sint64(v))));
}
