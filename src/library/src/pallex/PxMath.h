// Angle conversions of the framework, the sine/cosine of binary angles that
// its rotations use (PxAngle: 65536 units a turn), and the one wrap of a time
// into a cycle that every looping time from data goes through.
#pragma once
#include "PxMathTypes.h"
#include "PxNumber.h"

#include <cmath>

// Degrees to units: the float product with 182.04445, truncated toward zero;
// past the angle range the nearest end, NaN 0.
inline PxAngle PxDegAng(PxFloat32 degrees)
{
    return PxSatCast<PxAngle>(degrees * 182.04445f);
}
// A double argument goes through the float form (a literal like 90.0 would
// otherwise be ambiguous between the two overloads).
inline PxAngle PxDegAng(PxFloat64 degrees)
{
    return PxDegAng(static_cast<PxFloat32>(degrees));
}
// Whole degrees: (degrees * 65536) / 360 in 32-bit arithmetic, toward zero.
// The product wraps beyond +-32767 degrees as the 32-bit multiply did.
inline PxAngle PxDegAng(PxSint32 degrees)
{
    const PxSint32 product = static_cast<PxSint32>(static_cast<PxUint32>(degrees) * 65536u);
    return product / 360;
}

// Units to degrees: times 360/65536 exactly.
inline PxFloat32 PxAngDeg(PxAngle angle)
{
    return static_cast<PxFloat32>(angle) * 0.0054931640625f;
}

// Radians to units: the float product with 65536/2pi, truncated toward zero;
// past the angle range the nearest end, NaN 0.
inline PxAngle PxRadAng(PxFloat32 radians)
{
    return PxSatCast<PxAngle>(radians * 10430.378f);
}

// Sine and cosine of a binary angle, taken modulo one turn. Multiples of a
// quarter turn give exact 0 and +-1, so right-angle rotations stay exact.
void PxMathSinCos(PxFloat32* s, PxFloat32* c, PxAngle angle);

// A time wrapped into a cycle of `length` in constant time: whole cycles are
// taken off a time at or past the length (or added to one below 0) at once,
// exactly, leaving 0 <= t < length, however short the cycle is against t (a
// length too small to change t by subtraction still wraps). A length that is
// not above 0 or not finite counts as no time, as does a time that is not
// finite: t is left as it is and the answer is false (the caller then holds
// or refuses instead of looping for ever).
inline bool PxTimeWrap(PxFloat32& t, PxFloat32 length)
{
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(t)) return false;
    if (t >= length || t < 0.0f) {
        t = std::fmod(t, length);
        if (t < 0.0f) t += length;
        if (t >= length) t = 0.0f;  // a tiny negative remainder rounded up to the length
    }
    return true;
}
