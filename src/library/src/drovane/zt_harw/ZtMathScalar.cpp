// Scalar maths, angle units and the random-number generators.
// Sections: [angles] [radians] [scalars] [random numbers]
#include "PxNumber.h"
#include "ZtNotify.h"
#include "ZtScalar.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// ---- module state: the generators' seeds, reset by ZtInitMath ----
ZtUint64 s_randomSeed;      // float generator
ZtUint64 s_randomSeedI;     // integer generator
ZtUint32 s_easyRandomSeed;  // last seed given to srand, kept for reference

// A float that is already a product rounded to float, truncated toward zero.
ZtAngle32 TruncToAngle(ZtFloat32 v) { return PxTruncOr<ZtAngle32>(v, INT32_MIN); }

// The radian result of an inverse function in units.
ZtAngle32 ToAngle(ZtFloat32 radian) { return TruncToAngle(radian * ZT_RADIAN_TO_ANGLE); }

ZtFloat32 ToRadian(ZtAngle32 ang) { return ZtCastS32toF32(ang) * ZT_ANGLE_TO_RADIAN; }

// One step of the 64-bit linear congruential generator (multiplier of
// Knuth's MMIX); the draw is the high word without its top bit.
ZtUint32 Step(ZtUint64* seed)
{
    *seed = *seed * 6364136223846793005ull + 1u;
    return ZtUint32(*seed >> 32) & 0x7FFFFFFFu;
}

}  // namespace

ZtFloat32 ZtCastS32toF32(ZtSint32 i) { return ZtFloat32(i); }

ZtAngle32 _ztRadianToAngle(ZtFloat32 radian) { return ToAngle(radian); }

// ---- [angles] ----------------------------------------------------------------
ZtFloat32 ZtSin(ZtAngle32 ang) { return std::sin(ToRadian(ang)); }
ZtFloat32 ZtCos(ZtAngle32 ang) { return std::cos(ToRadian(ang)); }
ZtFloat32 ZtTan(ZtAngle32 ang) { return std::tan(ToRadian(ang)); }

void ZtSinCos(ZtFloat32* s, ZtFloat32* c, ZtAngle32 ang) { qnSinCos(ang, s, c); }

ZtFloat32 ZtCot(ZtAngle32 ang)
{
    ZtFloat32 s, c;
    ZtSinCos(&s, &c, ang);
    return c / s;
}

ZtFloat32 ZtCosec(ZtAngle32 ang) { return 1.0f / ZtSin(ang); }
ZtFloat32 ZtSec(ZtAngle32 ang) { return 1.0f / ZtCos(ang); }
ZtFloat32 ZtSinh(ZtAngle32 ang) { return ZtSinhM(ToRadian(ang)); }
ZtFloat32 ZtCosh(ZtAngle32 ang) { return ZtCoshM(ToRadian(ang)); }
ZtFloat32 ZtTanh(ZtAngle32 ang) { return ZtTanhM(ToRadian(ang)); }
ZtFloat32 ZtCoth(ZtAngle32 ang) { return ZtCothM(ToRadian(ang)); }
ZtFloat32 ZtCosech(ZtAngle32 ang) { return ZtCosechM(ToRadian(ang)); }
ZtFloat32 ZtSech(ZtAngle32 ang) { return ZtSechM(ToRadian(ang)); }

ZtAngle32 ZtArcSin(ZtFloat32 n) { return ToAngle(ZtArcSinM(n)); }
ZtAngle32 ZtArcCos(ZtFloat32 n) { return ToAngle(ZtArcCosM(n)); }
ZtAngle32 ZtArcTan(ZtFloat32 n) { return ToAngle(ZtArcTanM(n)); }
ZtAngle32 ZtArcCot(ZtFloat32 n) { return ToAngle(ZtArcCotM(n)); }
ZtAngle32 ZtArcSec(ZtFloat32 n) { return ToAngle(ZtArcSecM(n)); }
ZtAngle32 ZtArcCosec(ZtFloat32 n) { return ToAngle(ZtArcCosecM(n)); }
ZtAngle32 ZtArcSinh(ZtFloat32 n) { return ToAngle(ZtArcSinhM(n)); }
ZtAngle32 ZtArcCosh(ZtFloat32 n) { return ToAngle(ZtArcCoshM(n)); }
ZtAngle32 ZtArcTanh(ZtFloat32 n) { return ToAngle(ZtArcTanhM(n)); }

// The angle is taken in double precision and rounded to float before the
// conversion, so that a quarter turn gives 16384 exactly.
ZtAngle32 ZtArcTan2(ZtFloat32 y, ZtFloat32 x) { return ToAngle(ZtArcTan2M(y, x)); }

// ---- [radians] ---------------------------------------------------------------
ZtFloat32 ZtSinM(ZtFloat32 rad) { return std::sin(rad); }
ZtFloat32 ZtCosM(ZtFloat32 rad) { return std::cos(rad); }
ZtFloat32 ZtCosecM(ZtFloat32 rad) { return 1.0f / ZtSinM(rad); }
ZtFloat32 ZtSecM(ZtFloat32 rad) { return 1.0f / ZtCosM(rad); }
ZtFloat32 ZtSinhM(ZtFloat32 rad) { return std::sinh(rad); }
ZtFloat32 ZtCoshM(ZtFloat32 rad) { return std::cosh(rad); }
ZtFloat32 ZtTanhM(ZtFloat32 rad) { return std::tanh(rad); }
ZtFloat32 ZtCothM(ZtFloat32 rad) { return 1.0f / ZtTanhM(rad); }
ZtFloat32 ZtCosechM(ZtFloat32 rad) { return 1.0f / ZtSinhM(rad); }
ZtFloat32 ZtSechM(ZtFloat32 rad) { return 1.0f / ZtCoshM(rad); }
ZtFloat32 ZtArcSinM(ZtFloat32 n) { return std::asin(n); }
ZtFloat32 ZtArcCosM(ZtFloat32 n) { return std::acos(n); }
ZtFloat32 ZtArcTanM(ZtFloat32 n) { return std::atan(n); }
ZtFloat32 ZtArcCotM(ZtFloat32 n) { return std::atan(1.0f / n); }
ZtFloat32 ZtArcSecM(ZtFloat32 n) { return std::acos(1.0f / n); }
ZtFloat32 ZtArcCosecM(ZtFloat32 n) { return std::asin(1.0f / n); }
ZtFloat32 ZtArcSinhM(ZtFloat32 n) { return std::log(n + std::sqrt(n * n + 1.0f)); }
ZtFloat32 ZtArcCoshM(ZtFloat32 n) { return std::log(n + std::sqrt(n * n - 1.0f)); }
// The standard inverse, defined on (-1, 1); the quotient the other way round,
// (n + 1) / (n - 1), would be its reciprocal's and undefined there.
ZtFloat32 ZtArcTanhM(ZtFloat32 n) { return 0.5f * std::log((1.0f + n) / (1.0f - n)); }
ZtFloat32 ZtArcTan2M(ZtFloat32 y, ZtFloat32 x) { return ZtFloat32(std::atan2(double(y), double(x))); }

// ---- [scalars] ---------------------------------------------------------------
ZtFloat32 ZtAbs(ZtFloat32 f) { return f > 0.0f ? f : -f; }
ZtFloat32 ZtSqrt(ZtFloat32 n) { return std::sqrt(n); }
ZtFloat32 ZtInvertSqrt(ZtFloat32 n) { return 1.0f / ZtSqrt(n); }

ZtFloat32 ZtHypot(ZtFloat32 x, ZtFloat32 y)
{
    const double dx = x, dy = y;
    return ZtFloat32(std::sqrt(dx * dx + dy * dy));
}

ZtFloat32 ZtPow(ZtFloat32 x, ZtFloat32 y) { return std::pow(x, y); }
ZtFloat32 ZtExp(ZtFloat32 n) { return std::exp(n); }
ZtFloat32 ZtLog(ZtFloat32 n) { return std::log(n); }
ZtFloat32 ZtLog10(ZtFloat32 n) { return std::log10(n); }
ZtFloat32 ZtLog2(ZtFloat32 n) { return std::log(n) / std::log(2.0f); }
ZtFloat32 ZtCeil(ZtFloat32 n) { return std::ceil(n); }
ZtFloat32 ZtFloor(ZtFloat32 n) { return std::floor(n); }
ZtFloat32 ZtRoundOff(ZtFloat32 n) { return n < 0.0f ? -std::floor(-n) : std::floor(n); }
ZtFloat32 ZtRoundUp(ZtFloat32 n) { return n < 0.0f ? -std::ceil(-n) : std::ceil(n); }
ZtFloat32 ZtFraction(ZtFloat32 n) { return n < 0.0f ? n - std::ceil(n) : n - std::floor(n); }
ZtFloat32 ZtMod(ZtFloat32 m, ZtFloat32 n) { return std::fmod(m, n); }

// ---- [random numbers] --------------------------------------------------------
ZtUint64 ZtRandomSeed(ZtUint64 seed)
{
    const ZtUint64 previous = s_randomSeed;
    s_randomSeed = seed;
    return previous;
}

// h * max / 2^31 in extended precision, rounded to float once.
ZtFloat32 ZtRandom(ZtFloat32 max)
{
    const ZtUint32 h = Step(&s_randomSeed);
    return ZtFloat32((long double)h * (long double)max / 2147483648.0L);
}

ZtUint64 ZtRandomSeedI(ZtUint64 seed)
{
    const ZtUint64 previous = s_randomSeedI;
    s_randomSeedI = seed;
    return previous;
}

ZtUint32 ZtRandomI(ZtUint32 max)
{
    const ZtUint32 h = Step(&s_randomSeedI);
    if (max == 0) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_ARGUMENT);
        return 0;
    }
    return h % max;
}

ZtUint32 ZtEasyRandomSeed(ZtUint32 seed)
{
    std::srand(seed);
    s_easyRandomSeed = seed;
    return seed;
}

// r is exact in float; r * max / 29999 is rounded once.
ZtFloat32 ZtEasyRandom(ZtFloat32 max)
{
    const ZtFloat32 r = ZtFloat32(std::rand() % 30000);
    return ZtFloat32(double(r) * double(max) / 29999.0);
}

void ZtInitMath()
{
    ZtEasyRandomSeed(0);
    ZtRandomSeed(0);
    ZtRandomSeedI(0);
}
