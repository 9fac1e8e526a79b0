// Angle conversions of the framework and the sine/cosine of binary angles
// that its rotations use. Angles are PxAngle: 65536 units a turn.
#pragma once
#include "PxMathTypes.h"

// Degrees to units: the float product with 182.04445, truncated toward zero.
inline PxAngle PxDegAng(PxFloat32 degrees)
{
    return static_cast<PxAngle>(degrees * 182.04445f);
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

// Radians to units: the float product with 65536/2pi, truncated toward zero.
inline PxAngle PxRadAng(PxFloat32 radians)
{
    return static_cast<PxAngle>(radians * 10430.378f);
}

// Sine and cosine of a binary angle, taken modulo one turn. Multiples of a
// quarter turn give exact 0 and +-1, so right-angle rotations stay exact.
void PxMathSinCos(PxFloat32* s, PxFloat32* c, PxAngle angle);
