// Scalar maths of the math layer: trigonometry on binary angles (65536 units
// a turn) and on radians, inverses that return binary angles, rounding
// helpers, and the three random-number generators with saveable seeds.
// Results are fixed to the bit: each step is rounded to float unless a
// declaration says otherwise.
// Sections: [angles] [radians] [scalars] [random numbers]
#pragma once
#include "ZtTypes.h"

// Units to radians and back, as float constants.
inline constexpr ZtFloat32 ZT_ANGLE_TO_RADIAN = 9.58738e-05f;   // 2 pi / 65536
inline constexpr ZtFloat32 ZT_RADIAN_TO_ANGLE = 10430.378f;     // 65536 / 2 pi

ZtFloat32 ZtCastS32toF32(ZtSint32 i);

// Radians to units: the float product with ZT_RADIAN_TO_ANGLE, truncated
// toward zero. Values beyond the 32-bit range (and not-a-number) give
// INT32_MIN, the integer the hardware conversion yields.
ZtAngle32 _ztRadianToAngle(ZtFloat32 radian);

// ---- [angles] ----------------------------------------------------------------
// The angle is converted to float and multiplied by ZT_ANGLE_TO_RADIAN, then
// the single-precision library function applies.
ZtFloat32 ZtSin(ZtAngle32 ang);
ZtFloat32 ZtCos(ZtAngle32 ang);
ZtFloat32 ZtTan(ZtAngle32 ang);
// The low-level library's polynomial sine and cosine (angle modulo one turn;
// 0 gives exactly 0 and 1).
void      ZtSinCos(ZtFloat32* s, ZtFloat32* c, ZtAngle32 ang);
ZtFloat32 ZtCot(ZtAngle32 ang);     // c / s of ZtSinCos
ZtFloat32 ZtCosec(ZtAngle32 ang);   // 1 / ZtSin
ZtFloat32 ZtSec(ZtAngle32 ang);     // 1 / ZtCos
ZtFloat32 ZtSinh(ZtAngle32 ang);
ZtFloat32 ZtCosh(ZtAngle32 ang);
ZtFloat32 ZtTanh(ZtAngle32 ang);
ZtFloat32 ZtCoth(ZtAngle32 ang);    // 1 / tanh
ZtFloat32 ZtCosech(ZtAngle32 ang);  // 1 / sinh
ZtFloat32 ZtSech(ZtAngle32 ang);    // 1 / cosh

// Inverses in units: the radian result times ZT_RADIAN_TO_ANGLE, rounded to
// float, truncated toward zero (so ZtArcSin(-1) is -16384).
ZtAngle32 ZtArcSin(ZtFloat32 n);
ZtAngle32 ZtArcCos(ZtFloat32 n);
ZtAngle32 ZtArcTan(ZtFloat32 n);
ZtAngle32 ZtArcCot(ZtFloat32 n);     // atan(1/n)
ZtAngle32 ZtArcSec(ZtFloat32 n);     // acos(1/n)
ZtAngle32 ZtArcCosec(ZtFloat32 n);   // asin(1/n)
ZtAngle32 ZtArcSinh(ZtFloat32 n);    // ln(n + sqrt(n^2 + 1))
ZtAngle32 ZtArcCosh(ZtFloat32 n);    // ln(n + sqrt(n^2 - 1))
ZtAngle32 ZtArcTanh(ZtFloat32 n);    // the inverse hyperbolic tangent
ZtAngle32 ZtArcTan2(ZtFloat32 y, ZtFloat32 x);  // atan2 in double precision, rounded to float

// ---- [radians] ---------------------------------------------------------------
// The same functions on radians, without any unit conversion.
ZtFloat32 ZtSinM(ZtFloat32 rad);
ZtFloat32 ZtCosM(ZtFloat32 rad);
ZtFloat32 ZtCosecM(ZtFloat32 rad);
ZtFloat32 ZtSecM(ZtFloat32 rad);
ZtFloat32 ZtSinhM(ZtFloat32 rad);
ZtFloat32 ZtCoshM(ZtFloat32 rad);
ZtFloat32 ZtTanhM(ZtFloat32 rad);
ZtFloat32 ZtCothM(ZtFloat32 rad);
ZtFloat32 ZtCosechM(ZtFloat32 rad);
ZtFloat32 ZtSechM(ZtFloat32 rad);
ZtFloat32 ZtArcSinM(ZtFloat32 n);
ZtFloat32 ZtArcCosM(ZtFloat32 n);
ZtFloat32 ZtArcTanM(ZtFloat32 n);
ZtFloat32 ZtArcCotM(ZtFloat32 n);
ZtFloat32 ZtArcSecM(ZtFloat32 n);
ZtFloat32 ZtArcCosecM(ZtFloat32 n);
ZtFloat32 ZtArcSinhM(ZtFloat32 n);
ZtFloat32 ZtArcCoshM(ZtFloat32 n);
ZtFloat32 ZtArcTanhM(ZtFloat32 n);
ZtFloat32 ZtArcTan2M(ZtFloat32 y, ZtFloat32 x);  // atan2 in double precision, rounded to float

// ---- [scalars] ---------------------------------------------------------------
ZtFloat32 ZtAbs(ZtFloat32 f);          // f for f > 0, else f with its sign flipped (ZtAbs(0) is -0)
ZtFloat32 ZtSqrt(ZtFloat32 n);
ZtFloat32 ZtInvertSqrt(ZtFloat32 n);   // 1 / ZtSqrt(n)
ZtFloat32 ZtHypot(ZtFloat32 x, ZtFloat32 y);  // in double precision, rounded once
ZtFloat32 ZtPow(ZtFloat32 x, ZtFloat32 y);
ZtFloat32 ZtExp(ZtFloat32 n);
ZtFloat32 ZtLog(ZtFloat32 n);
ZtFloat32 ZtLog10(ZtFloat32 n);
ZtFloat32 ZtLog2(ZtFloat32 n);         // ln n / ln 2
ZtFloat32 ZtCeil(ZtFloat32 n);
ZtFloat32 ZtFloor(ZtFloat32 n);
ZtFloat32 ZtRoundOff(ZtFloat32 n);     // toward zero
ZtFloat32 ZtRoundUp(ZtFloat32 n);      // away from zero
ZtFloat32 ZtFraction(ZtFloat32 n);     // n minus n rounded toward zero
ZtFloat32 ZtMod(ZtFloat32 m, ZtFloat32 n);  // remainder with the sign of m

// ---- [random numbers] --------------------------------------------------------
// The float and integer generators step the same 64-bit congruential
// sequence on seeds of their own; every stage reseeds them, so a stage draws
// the same numbers each time. The setters return the previous seed so that a
// caller can run a private sequence and put the shared one back.
ZtUint64  ZtRandomSeed(ZtUint64 seed);
ZtFloat32 ZtRandom(ZtFloat32 max);     // in [0, max)
ZtUint64  ZtRandomSeedI(ZtUint64 seed);
// In [0, max - 1]. max 0 is reported as a bad argument and gives 0 (the
// draw is still taken).
ZtUint32  ZtRandomI(ZtUint32 max);
// The C library generator: srand(seed); returns seed. The other two
// generators are not touched.
ZtUint32  ZtEasyRandomSeed(ZtUint32 seed);
ZtFloat32 ZtEasyRandom(ZtFloat32 max); // in [0, max]: rand() % 30000 scaled so 29999 gives max
// All three generators seeded with 0; run by the framework's system start.
void      ZtInitMath();
