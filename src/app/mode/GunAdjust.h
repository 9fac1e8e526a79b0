// Light-gun calibration: raw gun readings mapped through a player's three
// calibration points to the 0..255 aim grid, and the deviation mapping.
#pragma once
#include "ConfigMgr.h"
#include "PxTypes.h"

// Maps (xdat, ydat) to 0..255 per axis, 128 at the calibration centre; the
// outer points stand 32 pixels inside the screen edges. Returns 0 when an
// axis lies beyond the screen (its output then 0 or 255), else 1. Both
// outputs are always written. `pl` is the player, kept for the callers.
PxBool GetAdjstGunPos(PxUint8* pOutx, PxUint8* pOuty, PxUint16 xdat, PxUint16 ydat,
                      const GunAdjustValueType* pAdjust, PxSint32 pl);

// Per axis: the deviation from 0x8000 past a dead zone of 3/8 of `maxlimit`,
// as a fraction 0..1 of the rest of the range.
void GetAdjstGunAccel(PxFloat32* pOutx, PxFloat32* pOuty, PxUint16 xdat, PxUint16 ydat,
                      const GunAccelAdjustValueType* pAdjust);
