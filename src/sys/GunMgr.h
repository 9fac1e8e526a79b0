// The gun facade: how the game reads the two players' guns. The gun manager
// registers its readers at start-up; until then (and in tools without one)
// every query answers as "no manager": aim 0, nothing held, no edges, demo
// mode -1, and the requests change nothing.
#pragma once
#include "PxTypes.h"

struct JVS_NODE;

// The recoil solenoids, one a gun.
enum SOLENOID_ID : PxSint32 { SOLENOID_ID1 = 0, SOLENOID_ID2 = 1, SOLENOID_MAX = 2 };

// The manager's readers; org non-zero reads the record copied right after
// sampling (untouched by start-press clearing). pid is 0 or 1. A null entry
// answers as without a manager.
struct GunMgrFuncs {
    void (*getGunTarget)(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org);   // 0..255 each
    PxBool (*getShotOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getReloadOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getSWOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getStartOn)(PxUint8 pid, PxUint8 org);
    PxBool (*getShotPless)(PxUint8 pid, PxUint8 org);
    PxBool (*getStartPless)(PxUint8 pid, PxUint8 org);
    PxBool (*getSWPress)(PxUint8 pid, PxUint8 org);
    JVS_NODE* (*getJvsNodeData)() = nullptr;
    void (*init)(PxUint8 pid, PxBool reset_start_on) = nullptr;
    PxBool (*getSwingOn)(PxUint8 pid, PxUint8 org) = nullptr;
    PxBool (*getYSwingOn)(PxUint8 pid, PxUint8 org) = nullptr;
    PxFloat32 (*getSwingRate)(PxUint8 pid, PxUint8 org) = nullptr;
    void (*clearStartPress)(PxUint8 pid) = nullptr;
    void (*setDemoMode)(PxSint32 mode) = nullptr;
    PxSint32 (*getDemoMode)() = nullptr;
    void (*setImportData)(PxUint8 x, PxUint8 y, PxBool shotOn, PxBool swOn, PxBool reloadOn,
                          PxFloat32 swingrate) = nullptr;
    void (*startSolenoid)(PxSint32 id) = nullptr;   // 32 ms on, 32 ms off
    void (*stopSolenoid)(PxSint32 id) = nullptr;
};
// Not copied: keep it alive. Null: no manager.
void GunMgr_SetFuncs(const GunMgrFuncs* funcs);

// Node 0 of the arcade context; null without a manager or without the context.
JVS_NODE* GunMgr_GetJvsNodeData();
// Both records of the player back to aim (0, 0) and nothing held; StartOn
// only with reset_start_on (a start still held from the credit screen then
// gives no new edge). Stops both solenoids.
void GunMgr_Init(PxUint8 pid, PxBool reset_start_on);

// pid other than 0 or 1 answers as without a manager.
void   GunMgr_GetGunTarget(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org);       // 0..255; 0 without
void   GunMgr_GetGunTarget(PxFloat32* x, PxFloat32* y, PxUint8 pid, PxUint8 org);   // 0..1 (/ 255); 0 without
PxBool GunMgr_GetShotOn(PxUint8 pid, PxUint8 org);       // trigger held
PxBool GunMgr_GetReloadOn(PxUint8 pid, PxUint8 org);     // reload input (gun off screen)
PxBool GunMgr_GetSWOn(PxUint8 pid, PxUint8 org);         // side button held
PxBool GunMgr_GetSwingOn(PxUint8 pid, PxUint8 org);      // swing this frame
PxBool GunMgr_GetYSwingOn(PxUint8 pid, PxUint8 org);     // vertical swing this frame
PxFloat32 GunMgr_GetSwingRate(PxUint8 pid, PxUint8 org); // strength of the last swing
PxBool GunMgr_GetStartOn(PxUint8 pid, PxUint8 org);      // start button held
PxBool GunMgr_GetShotPless(PxUint8 pid, PxUint8 org);    // trigger went down this frame
PxBool GunMgr_GetStartPless(PxUint8 pid, PxUint8 org);   // start went down this frame
PxBool GunMgr_GetSWPress(PxUint8 pid, PxUint8 org);      // side button went down this frame
// A consumer that acts on a start press clears it from the working record,
// so a second reader in the frame does not act again; org 1 still sees it.
void   GunMgr_ClearStartPress(PxUint8 pid);

// The demo mode is only stored: a request is taken at the start of the next frame.
void     GunMgr_SetDemoMode(PxSint32 mode);
PxSint32 GunMgr_GetDemoMode();    // -1 without a manager
PxSint32 GunMgr_DemoIdSelect();   // always -1
// An outside input record, kept and read by nothing.
void GunMgr_SetImportData(PxUint8 x, PxUint8 y, PxBool shotOn, PxBool swOn, PxBool reloadOn, PxFloat32 swingrate);

// Recoil: a running solenoid is not restarted; with the operator's recoil
// setting off for that gun, starting it stops it. id below SOLENOID_MAX.
void GunMgr_StartSolenoid(PxSint32 id);
void GunMgr_StopSolenoid(PxSint32 id);

// The PC's mouse and keys standing in for the cabinet's guns (the simulated
// cabinet feeds its panel from them): `used` tells whether a player's gun has
// been used since start-up, and the gun manager then shows where it points,
// as a light gun's barrel shows it on the cabinet. The entry registers it
// with the simulated cabinet (HarwEntry.cpp); null, at start: real guns.
void   GunMgr_SetPcGuns(PxBool (*used)(PxSint32 pid));
PxBool GunMgr_IsPcGuns();
PxBool GunMgr_PcGunUsed(PxSint32 pid);   // 0 without the stand-ins or for pid other than 0, 1

void GunMgr_GetDefaultGunAdjust(PxSint32 index);   // does nothing
// Demo records are not kept: the debug configuration stops in the error
// trap, the release configuration returns at once.
void GunMgr_DemoDatSet(PxSint32 id, PxSint32 dat);
void GetDemoRecSnd();
