// Scalar maths, angle conversions and random numbers of the runtime.
#include "QmkBase.h"
#include "QmkMath.h"
#include "PxNumber.h"

#include <cmath>
#include <cstdlib>

// ---- [scalars] ----------------------------------------------------------------------
QmFloat32 QmkSqrt(QmFloat32 n) { return std::sqrt(n); }
QmFloat32 QmkPow(QmFloat32 x, QmFloat32 y) { return std::pow(x, y); }
QmFloat32 QmkMod(QmFloat32 m, QmFloat32 n) { return std::fmod(m, n); }
QmFloat32 QmkFloor(QmFloat32 n) { return std::floor(n); }
QmFloat32 QmkArcTan2M(QmFloat32 y, QmFloat32 x) { return std::atan2(y, x); }
QmFloat32 QmkSin(QmAngle ang) { return qnSin(ang); }
QmFloat32 QmkCos(QmAngle ang) { return qnCos(ang); }
void QmkSinCos(QmFloat32* s, QmFloat32* c, QmAngle ang) { qnSinCos(ang, s, c); }
QmFloat32 QmkTan(QmAngle ang) { return std::tan(QmFloat32(ang) * QMK_ANGLE_TO_RAD); }
QmAngle QmkRadianToAngle(QmFloat32 radian) { return QmkF32S32(radian * QMK_RAD_TO_ANGLE); }
QmAngle QmkArcTan(QmFloat32 n) { return QmkRadianToAngle(std::atan(n)); }
QmAngle QmkArcCos(QmFloat32 f) { return QmkRadianToAngle(std::acos(f)); }
QmAngle QmkArcTan2(QmFloat32 y, QmFloat32 x) { return QmkRadianToAngle(std::atan2(y, x)); }
QmFloat32 QmkAbs(QmFloat32 f) { return f > 0.0f ? f : -f; }
// Cuts toward zero by mirroring negatives through floor: 2.7 gives 2 and -2.7 gives -2.
QmFloat32 QmkRoundOff(QmFloat32 value) { return value >= 0.0f ? std::floor(value) : -std::floor(-value); }
// Keeps the sign of n: 2.25 gives 0.25 and -2.25 gives -0.25.
QmFloat32 QmkFraction(QmFloat32 n) { return n >= 0.0f ? n - std::floor(n) : n - std::ceil(n); }

void QmkRotationInterpolate(QmRotation* dst, const QmRotation* r1, const QmRotation* r2, QmFloat32 t)
{
    const QmFloat32 s = 1.0f - t;
    dst->x = QmkF32S32(s * QmFloat32(r1->x) + t * QmFloat32(r2->x));
    dst->y = QmkF32S32(s * QmFloat32(r1->y) + t * QmFloat32(r2->y));
    dst->z = QmkF32S32(s * QmFloat32(r1->z) + t * QmFloat32(r2->z));
}

QmFloat32 _Ang2ClampPai(QmAngle ang)
{
    constexpr QmFloat32 kPi = 3.14159265f;
    const QmFloat32 u = QmFloat32(ang & 0xFFFF) * QMK_ANGLE_TO_RAD;
    // Bits 14 and 15 pick the quadrant. The fold keeps the sine and brings the result into
    // -pi/2..pi/2: 0x6000 is 3pi/4 and gives pi/4, 0xE000 is 7pi/4 and gives -pi/4.
    switch ((ang >> 14) & 3) {
    case 0: return u;
    case 3: return u - 2.0f * kPi;
    default: return kPi - u;
    }
}

// ---- [random] -----------------------------------------------------------------------
QmFloat32 _qmkRandomScale(QmFloat32 max, int draw)
{
    // The draw becomes 1 to 100 hundredths of max, and a result that reaches max is halved: with
    // max 1, draw 98 gives 0.99 and draw 99 gives 0.5. A negative max mirrors this.
    const QmFloat32 v = max * QmFloat32(draw % 100 + 1) / 100.0f;
    const bool reached = max >= 0.0f ? v >= max : v <= max;
    return reached ? v / 2.0f : v;
}

QmUint32 _qmkRandomScaleI(QmUint32 max, int draw)
{
    // Modulo 0 would trap: a range of 0 answers 0.
    if (max == 0) return 0;
    // Worked in double because the product can pass 32 bits. Draw 29999 lands exactly on max,
    // which the modulo turns into 0, so max 10 yields 0..9.
    const double v = double(max) * double(draw % 30000) / 29999.0;
    return QmUint32(v) % max;
}

QmFloat32 QmkRandom(QmFloat32 max) { return _qmkRandomScale(max, std::rand()); }
QmUint32 QmkRandomI(QmUint32 max) { return _qmkRandomScaleI(max, std::rand()); }
QmFloat32 QmkRandomRange(QmFloat32 min, QmFloat32 max)
{
    // Finite ends can still overflow here: -3e38 to 3e38 spans 6e38, beyond a float.
    const QmFloat32 span = max - min;
    if (std::isfinite(span) || !std::isfinite(min) || !std::isfinite(max)) return min + QmkRandom(span);
    // Ends too far apart for a float: the same draw as a fraction of the range.
    return PxLerpFinite(min, max, QmkRandom(1.0f));
}

QmUint32 QmkRandomRangeI(QmFloat32 min, QmFloat32 max)
{
    // The upper end is exclusive: 5 to 8 gives a range of 3, draws of 0..2 and results of 5..7.
    // Equal ends return min.
    return QmkF32U32(min + QmFloat32(QmkRandomI(QmkF32U32(max - min))));
}
