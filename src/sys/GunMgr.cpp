// The gun facade over the registered manager, or the answers without one.
#include "GunMgr.h"

namespace {
const GunMgrFuncs* s_funcs = nullptr;   // the gun manager registers it
bool ValidPid(PxUint8 pid) { return pid <= 1; }

PxBool Ask(PxBool (*GunMgrFuncs::*reader)(PxUint8, PxUint8), PxUint8 pid, PxUint8 org)
{
    return s_funcs && s_funcs->*reader && ValidPid(pid) ? (s_funcs->*reader)(pid, org) : PxBool(0);
}
}  // namespace

void GunMgr_SetFuncs(const GunMgrFuncs* funcs) { s_funcs = funcs; }

void GunMgr_GetGunTarget(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org)
{
    PxUint8 gx = 0, gy = 0;
    if (s_funcs && s_funcs->getGunTarget && ValidPid(pid)) s_funcs->getGunTarget(&gx, &gy, pid, org);
    if (x) *x = gx;
    if (y) *y = gy;
}

void GunMgr_GetGunTarget(PxFloat32* x, PxFloat32* y, PxUint8 pid, PxUint8 org)
{
    PxUint8 gx = 0, gy = 0;
    GunMgr_GetGunTarget(&gx, &gy, pid, org);
    if (x) *x = PxFloat32(gx) / 255.0f;
    if (y) *y = PxFloat32(gy) / 255.0f;
}

PxBool GunMgr_GetShotOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getShotOn, pid, org); }
PxBool GunMgr_GetReloadOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getReloadOn, pid, org); }
PxBool GunMgr_GetSWOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getSWOn, pid, org); }
PxBool GunMgr_GetStartOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getStartOn, pid, org); }
PxBool GunMgr_GetShotPless(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getShotPless, pid, org); }
PxBool GunMgr_GetStartPless(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getStartPless, pid, org); }
PxBool GunMgr_GetSWPress(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getSWPress, pid, org); }
