// Sine and cosine of integer angles (octant reduction and two short
// polynomials, no table and no library call) and the library's square roots.
#include "Math/qnMath.h"

#include <cmath>

namespace {

// Reduces a to the nearest quarter turn and evaluates both polynomials; the
// quarter is returned so the caller can combine them.
inline Uint32 qnSinCosCore(Angle32 ang, Float* s, Float* c)
{
    const Uint32 a = Uint32(ang) & 0xFFFFu;
    const Uint32 o = a & 0xE000u;
    Uint32 r;
    switch (o) {
    case 0x0000: r = 0x0000; break;
    case 0x2000: case 0x4000: r = 0x4000; break;
    case 0x6000: case 0x8000: r = 0x8000; break;
    case 0xA000: case 0xC000: r = 0xC000; break;
    default: r = 0x10000; break;
    }
    const Float x = Float(Sint32(a) - Sint32(r)) * QN_ANGLE_TO_RAD;
    const Float x2 = x * x;
    *s = x * (1.0f + x2 * (-0.16666667f + x2 * 0.008333334f));
    *c = 1.0f + x2 * (-0.5f + x2 * (0.041666668f + x2 * -0.0013888889f));
    return r;
}

}  // namespace

void qnSinCos(Angle32 ang, Float* s, Float* c)
{
    Float ps, pc;
    switch (qnSinCosCore(ang, &ps, &pc)) {
    case 0x4000: *s = pc;  *c = -ps; break;
    case 0x8000: *s = -ps; *c = -pc; break;
    case 0xC000: *s = -pc; *c = ps;  break;
    default:     *s = ps;  *c = pc;  break;
    }
}

Float qnSin(Angle32 ang)
{
    Float s, c;
    qnSinCos(ang, &s, &c);
    return s;
}

Float qnCos(Angle32 ang)
{
    return qnSin(Angle32(Uint32(ang) + 0x4000u));
}

// The square root of a float taken in single precision is the double root
// rounded to a float, bit for bit, and cheaper.
Float qnSqrt(Float n)
{
    if (n < 0.0f) return -std::sqrt(-n);
    return std::sqrt(n);
}

Float qnInvertSqrt(Float n)
{
    return 1.0f / std::sqrt(n);
}
