/*
 * Turns raw 16-bit gun readings into aim bytes or stick-like fractions, handling x and y
 * independently through one helper per mapping. The position path derives a margin from the screen
 * size, then scales each side of the calibration centre separately, so an off-centre calibration
 * still puts its centre at 128.
 */
#include "mode/GunAdjust.h"

#include <cstdlib>

namespace {

// One axis, in single precision, truncated toward zero. A calibration whose
// points coincide or run backwards gives a range <= 0: off screen.
bool MapAxis(PxUint8* out, PxFloat32 raw, PxFloat32 p0, PxFloat32 c, PxFloat32 p2, PxFloat32 margin)
{
    if (raw < c) {
        const PxFloat32 range = (c - p0) * (1.0f + margin);
        const PxFloat32 lim = p0 - range * margin;
        if (range <= 0.0f || lim > raw) {
            *out = 0;
            return false;
        }
        // With p0 = 0, c = 100 and margin 0.1, range is 110 and lim is -11, so raw 99 already
        // reaches 128; the cap holds readings from there to the centre at 128.
        const PxFloat32 v = (raw - lim) * 128.0f / range;
        *out = PxUint8(v > 128.0f ? 128.0f : v);
        return true;
    }
    const PxFloat32 d = raw - c;
    const PxFloat32 range = (p2 - c) * (1.0f + margin);
    if (range <= 0.0f || d > range) {
        *out = 255;
        return false;
    }
    // At d equal to range the result is 256, which would wrap to 0 in a byte, hence the cap at
    // 255.
    const PxFloat32 v = d * 128.0f / range + 128.0f;
    *out = PxUint8(v < 128.0f ? 128.0f : v > 255.0f ? 255.0f : v);
    return true;
}

PxFloat32 Accel(PxUint16 raw, PxUint16 maxlimit)
{
    PxSint32 deviation = std::abs(PxSint32(raw) - 0x8000);
    // For maxlimit 32768 the dead zone is 12288 and the span 20480, so a deviation of 22528 gives
    // 0.5. The sign is lost: both directions give the same fraction.
    const PxSint32 dead = PxSint32(PxFloat32(maxlimit) * 0.375f);
    if (deviation <= dead) return 0.0f;
    if (deviation > maxlimit) deviation = maxlimit;
    const PxSint32 span = PxSint32(maxlimit) - dead;
    return span > 0 ? PxFloat32(deviation - dead) / PxFloat32(span) : 0.0f;
}

}  // namespace

PxBool GetAdjstGunPos(PxUint8* pOutx, PxUint8* pOuty, PxUint16 xdat, PxUint16 ydat,
                      const GunAdjustValueType* pAdjust, PxSint32)
{
    PxUint32 w = 0, h = 0;
    ConfigMgr_GetScreenSize(&w, &h);
    if (w == 0 || h == 0) {   // no screen yet: nothing is on it
        *pOutx = *pOuty = 0;
        return PX_FALSE;
    }
    const PxFloat32 mx = 32.0f / (PxFloat32(w) / 2.0f);
    const PxFloat32 my = 32.0f / (PxFloat32(h) / 2.0f);
    const auto& p = pAdjust->pos;
    // Both axes are mapped before the results are combined; calling MapAxis inside the && would
    // leave *pOuty unwritten when x is off screen.
    const bool onX = MapAxis(pOutx, xdat, p[0][0], p[1][0], p[2][0], mx);
    const bool onY = MapAxis(pOuty, ydat, p[0][1], p[1][1], p[2][1], my);
    return onX && onY ? PX_TRUE : PX_FALSE;
}

void GetAdjstGunAccel(PxFloat32* pOutx, PxFloat32* pOuty, PxUint16 xdat, PxUint16 ydat,
                      const GunAccelAdjustValueType* pAdjust)
{
    *pOutx = Accel(xdat, pAdjust->maxlimit[0]);
    *pOuty = Accel(ydat, pAdjust->maxlimit[1]);
}
