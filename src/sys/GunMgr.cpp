// The gun facade over the registered manager, or the answers without one.
#include "GunMgr.h"

#include "PxError.h"

namespace {
const GunMgrFuncs* s_funcs = nullptr;   // the gun manager registers it
PxBool (*s_pcGunUsed)(PxSint32) = nullptr;   // the entry registers it with the simulated cabinet
// The type is unsigned, so the upper bound alone is enough.
bool ValidPid(PxUint8 pid) { return pid <= 1; }

// Takes the entry as a pointer to member, so one body serves every yes-or-no reader. The table
// must be tested first, because picking the entry already dereferences it.
PxBool Ask(PxBool (*GunMgrFuncs::*reader)(PxUint8, PxUint8), PxUint8 pid, PxUint8 org)
{
    return s_funcs && s_funcs->*reader && ValidPid(pid) ? (s_funcs->*reader)(pid, org) : PxBool(0);
}
}  // namespace

void GunMgr_SetFuncs(const GunMgrFuncs* funcs) { s_funcs = funcs; }

void GunMgr_SetPcGuns(PxBool (*used)(PxSint32 pid)) { s_pcGunUsed = used; }
PxBool GunMgr_IsPcGuns() { return s_pcGunUsed != nullptr; }
// Here the number is signed, so both values are compared and -1 is refused too.
PxBool GunMgr_PcGunUsed(PxSint32 pid) { return s_pcGunUsed && (pid == 0 || pid == 1) ? s_pcGunUsed(pid) : PxBool(0); }

JVS_NODE* GunMgr_GetJvsNodeData()
{
    return s_funcs && s_funcs->getJvsNodeData ? s_funcs->getJvsNodeData() : nullptr;
}

void GunMgr_Init(PxUint8 pid, PxBool reset_start_on)
{
    if (s_funcs && s_funcs->init && ValidPid(pid)) s_funcs->init(pid, reset_start_on);
}

void GunMgr_GetGunTarget(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org)
{
    // Starting from zero gives the answer for a missing manager or a wrong player, and lets either
    // output pointer be null without the reader ever seeing it.
    PxUint8 gx = 0, gy = 0;
    if (s_funcs && s_funcs->getGunTarget && ValidPid(pid)) s_funcs->getGunTarget(&gx, &gy, pid, org);
    if (x) *x = gx;
    if (y) *y = gy;
}

void GunMgr_GetGunTarget(PxFloat32* x, PxFloat32* y, PxUint8 pid, PxUint8 org)
{
    PxUint8 gx = 0, gy = 0;
    // The byte variables select the overload above, which does the checks; a byte of 51 then
    // becomes 0.2 and 255 becomes 1.0.
    GunMgr_GetGunTarget(&gx, &gy, pid, org);
    if (x) *x = PxFloat32(gx) / 255.0f;
    if (y) *y = PxFloat32(gy) / 255.0f;
}

PxBool GunMgr_GetShotOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getShotOn, pid, org); }
PxBool GunMgr_GetReloadOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getReloadOn, pid, org); }
PxBool GunMgr_GetSWOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getSWOn, pid, org); }
PxBool GunMgr_GetSwingOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getSwingOn, pid, org); }
PxBool GunMgr_GetYSwingOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getYSwingOn, pid, org); }
PxBool GunMgr_GetStartOn(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getStartOn, pid, org); }
PxBool GunMgr_GetShotPless(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getShotPless, pid, org); }
PxBool GunMgr_GetStartPless(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getStartPless, pid, org); }
PxBool GunMgr_GetSWPress(PxUint8 pid, PxUint8 org) { return Ask(&GunMgrFuncs::getSWPress, pid, org); }

PxFloat32 GunMgr_GetSwingRate(PxUint8 pid, PxUint8 org)
{
    // Repeats the checks of Ask, which can only return a PxBool.
    return s_funcs && s_funcs->getSwingRate && ValidPid(pid) ? s_funcs->getSwingRate(pid, org) : 0.0f;
}

void GunMgr_ClearStartPress(PxUint8 pid)
{
    if (s_funcs && s_funcs->clearStartPress && ValidPid(pid)) s_funcs->clearStartPress(pid);
}

void GunMgr_SetDemoMode(PxSint32 mode)
{
    if (s_funcs && s_funcs->setDemoMode) s_funcs->setDemoMode(mode);
}

// -1 stands apart from a stored mode of 0, so callers can tell a missing manager from it.
PxSint32 GunMgr_GetDemoMode() { return s_funcs && s_funcs->getDemoMode ? s_funcs->getDemoMode() : -1; }

PxSint32 GunMgr_DemoIdSelect() { return -1; }

void GunMgr_SetImportData(PxUint8 x, PxUint8 y, PxBool shotOn, PxBool swOn, PxBool reloadOn, PxFloat32 swingrate)
{
    if (s_funcs && s_funcs->setImportData) s_funcs->setImportData(x, y, shotOn, swOn, reloadOn, swingrate);
}

// The id is handed on as given, without the player check, so keeping it below SOLENOID_MAX is up
// to the caller.
void GunMgr_StartSolenoid(PxSint32 id)
{
    if (s_funcs && s_funcs->startSolenoid) s_funcs->startSolenoid(id);
}

void GunMgr_StopSolenoid(PxSint32 id)
{
    if (s_funcs && s_funcs->stopSolenoid) s_funcs->stopSolenoid(id);
}

void GunMgr_GetDefaultGunAdjust(PxSint32) {}

// Traps whatever the arguments are, with or without a registered table.
void GunMgr_DemoDatSet(PxSint32, PxSint32) { PX_TRAP(); }

void GetDemoRecSnd() { PX_TRAP(); }
