#include "uiObjmgr.h"

#include "PxError.h"

// The display task, with its layout library, gauges, invitation, continue,
// game-over, result and name-entry parts, is not built yet: until it is,
// g_uimgr stays null and the calls that need it do nothing.
uiObjectmgr* g_uimgr = nullptr;

namespace {

PxBool   g_SecretMode[2] = {0, 0};
PxBool   g_AfterGamever = 0;
PxSint32 g_PlayerRank[2] = {-1, -1};

bool IsPlayer(PxSint32 pid) { return pid == PID_One || pid == PID_Two; }

}  // namespace

void uiObjmgr_Setup(VlTask* parent)
{
    (void)parent;
    if (g_uimgr) return;
    static bool logged = false;
    if (!logged) PxLogPrint("uiObjmgr_Setup : the heads-up display is not built, nothing shown");
    logged = true;
}

void uiObjmgr_Remove() {}
void uiObjmgr_ClearGlobalInstancePointer() { g_uimgr = nullptr; }
zel::Decoder* uiObjmgr_GetZel(PxSint32) { return nullptr; }
void uiObjmgr_WinkHideInvite() {}
void uiObjmgr_WinkAppearInvite() {}
void uiObjmgr_CenterInvite() {}
void uiObjmgr_CenterUpInvite() {}

PxBool uiObjmgr_GetSecretMode(PxSint32 pid) { return IsPlayer(pid) ? g_SecretMode[pid] : 0; }

void uiObjmgr_SetSecretMode(PxBool on, PxSint32 pid)
{
    if (pid == PID_Both) {
        g_SecretMode[0] = g_SecretMode[1] = on ? 1 : 0;
    } else if (IsPlayer(pid)) {
        g_SecretMode[pid] = on ? 1 : 0;
    }
}

PxBool uiObjmgr_GetGameOver() { return g_AfterGamever; }
void   uiObjmgr_GameOverOn() { g_AfterGamever = 1; }
void   uiObjmgr_GameOverOff() { g_AfterGamever = 0; }

PxSint32 uiObjmgr_GetPlayerRank(PxSint32 pid) { return IsPlayer(pid) ? g_PlayerRank[pid] : -1; }

void uiObjmgr_SetPlayerRank(PxSint32 pid, PxSint32 rank)
{
    if (IsPlayer(pid)) g_PlayerRank[pid] = rank;
}

void uiObjmgr_PlayerRankInit() { g_PlayerRank[0] = g_PlayerRank[1] = -1; }
