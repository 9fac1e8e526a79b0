// The gun facade: how the game reads the two players' guns. The gun manager
// registers its readers at start-up; until then (and in tools without one)
// every query answers as "no manager": aim 0, nothing held, no edges.
#pragma once
#include "PxTypes.h"

// The manager's readers; org non-zero reads the record copied right after
// sampling (untouched by start-press clearing). pid is 0 or 1.
struct GunMgrFuncs {
    void (*getGunTarget)(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org);   // 0..255 each
    PxBool (*getShotOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getReloadOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getSWOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getStartOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getShotPless)(PxUint8 pid, PxUint8 org);
    PxBool (*getStartPless)(PxUint8 pid, PxUint8 org);
    PxBool (*getSWPress)(PxUint8 pid, PxUint8 org);
};
// Not copied: keep it alive. Null: no manager.
void GunMgr_SetFuncs(const GunMgrFuncs* funcs);

// pid other than 0 or 1 answers as without a manager.
void   GunMgr_GetGunTarget(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org);       // 0..255; 0 without
void   GunMgr_GetGunTarget(PxFloat32* x, PxFloat32* y, PxUint8 pid, PxUint8 org);   // 0..1 (/ 255); 0 without
PxBool GunMgr_GetShotOn(PxUint8 pid, PxUint8 org);       // trigger held
PxBool GunMgr_GetReloadOn(PxUint8 pid, PxUint8 org);     // reload input (gun off screen)
PxBool GunMgr_GetSWOn(PxUint8 pid, PxUint8 org);         // side button held
PxBool GunMgr_GetStartOn(PxUint8 pid, PxUint8 org);      // start button held
PxBool GunMgr_GetShotPless(PxUint8 pid, PxUint8 org);    // trigger went down this frame
PxBool GunMgr_GetStartPless(PxUint8 pid, PxUint8 org);   // start went down this frame
PxBool GunMgr_GetSWPress(PxUint8 pid, PxUint8 org);      // side button went down this frame
