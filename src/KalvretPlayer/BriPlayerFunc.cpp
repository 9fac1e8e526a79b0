// Script natives of the players and the game: shot and hit counts, who plays
// and who waits for a continue, the aim in sprite pixels, the dynamic
// difficulty, hold and event modes with the gauges, score, items, rage,
// life and medals, and the enemy-damage shake switch. They act on the player
// manager's facade, the game manager and the heads-up display; without them
// each answers as its facade does. Arguments are popped last first; each
// native pushes exactly one result.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "GmMgr.h"
#include "HudNotice.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "Resolution.h"

namespace Kalvret::NativeData {
int g_UseEnemyDamageShake = 1;
}

namespace {

constexpr PxSint32 kPidOne = 0, kPidTwo = 1;

PxSint32 PopInt(BriVMTask& VM) { return VM.Stack_.Pop().GetIntVal(); }

int PushInt(BriVMTask& VM, PxSint32 value)
{
    VM.Stack_.Push(BriVMStackValue(int(value)));
    return 0;
}

// The aim of a player in sprite pixels along one axis; -1 off the screen.
PxFloat32 ShotPos2D(PxSint32 pid, bool yAxis)
{
#if PX_DEBUG
    if (!(pid == kPidOne || pid == kPidTwo)) _pxErrorAssertStop("pid == PID_One || pid == PID_Two", __FILE__, __LINE__);
#endif
    PxFloat32 x = 0.0f, y = 0.0f;
    PxBool shot = 0, inScreen = 0;
    PlMgr_GetPlayerShot2DPosition(pid, &x, &y, &shot, &inScreen);
    if (!inScreen) return -1.0f;
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    return yAxis ? y * PxFloat32(h) : x * PxFloat32(w);
}

}  // namespace

int BriVM::BRF_HoldFireEnable(BriVMTask& VM)
{
    if (PopInt(VM) != 0) {
        PlMgr_ResetHoldMode();
        uiObjmgr_AppearGauge(true);
    } else {
        PlMgr_SetHoldMode(0);
        uiObjmgr_HideGauge();
    }
    return PushInt(VM, 0);
}

int BriVM::BRF_HoldFireEnable2(BriVMTask& VM)
{
    const PxSint32 mode = PopInt(VM);
    if (mode == 0 || mode == -1) {
        if (!PlMgr_IsEventMode()) PlMgr_SetEventMode();
        if (mode == 0) uiObjmgr_AppearGauge(false);
        else uiObjmgr_WinkHideGauge();
    } else {
        if (PlMgr_IsEventMode()) PlMgr_ResetEventMode();
        uiObjmgr_AppearGauge(true);
    }
    return PushInt(VM, 0);
}

int BriVM::BRF_GetShotCount(BriVMTask& VM)
{
    const PxSint32 stage = PopInt(VM);
    return PushInt(VM, PlMgr_getShotCount(PopInt(VM), stage));
}

int BriVM::BRF_GetTotalShotCount(BriVMTask& VM) { return PushInt(VM, PlMgr_getTotalShotCount(PopInt(VM))); }

int BriVM::BRF_GetHitShotCount(BriVMTask& VM)
{
    const PxSint32 stage = PopInt(VM);
    return PushInt(VM, PlMgr_getHitShotCount(PopInt(VM), stage));
}

int BriVM::BRF_GetTotalHitShotCount(BriVMTask& VM) { return PushInt(VM, PlMgr_getTotalHitShotCount(PopInt(VM))); }

int BriVM::BRF_Is2Player(BriVMTask& VM)
{
    return PushInt(VM, PlMgr_CheckPlayerAlive(kPidOne, 0) && PlMgr_CheckPlayerAlive(kPidTwo, 0) ? 1 : 0);
}

int BriVM::BRF_GetCurrentDifficulty(BriVMTask& VM) { return PushInt(VM, GmMgr_GetGameDifficulty()); }

int BriVM::BRF_IsPlayerAlive(BriVMTask& VM) { return PushInt(VM, PlMgr_CheckPlayerAlive(PopInt(VM), 0) ? 1 : 0); }

int BriVM::BRF_GetBowShotCount(BriVMTask& VM)
{
    const PxSint32 stage = PopInt(VM);
    return PushInt(VM, PlMgr_getBowShotCount(PopInt(VM), stage));
}

int BriVM::BRF_GetBowTotalShotCount(BriVMTask& VM) { return PushInt(VM, PlMgr_getBowTotalShotCount(PopInt(VM))); }

int BriVM::BRF_GetPlayerShot2DPosX(BriVMTask& VM)
{
    VM.Stack_.Push(BriVMStackValue(ShotPos2D(PopInt(VM), false)));
    return 0;
}

int BriVM::BRF_GetPlayerShot2DPosY(BriVMTask& VM)
{
    VM.Stack_.Push(BriVMStackValue(ShotPos2D(PopInt(VM), true)));
    return 0;
}

int BriVM::BRF_Player_AddScore(BriVMTask& VM)
{
    const PxSint32 score = PopInt(VM);
    PlMgr_addScore(PopInt(VM), score);
    return PushInt(VM, 0);
}

int BriVM::BRF_Player_PickUpItem(BriVMTask& VM)
{
    const PxUint32 offset = PxUint32(VM.Stack_.Pop().GetVal());
    const std::string name = BriVM::GetString(VM, offset);
    PlMgr_pickupItem(PopInt(VM), name.c_str());
    return PushInt(VM, 0);
}

int BriVM::BRF_Player_AddRageLevel(BriVMTask& VM)
{
    const PxFloat32 rage = VM.Stack_.Pop().GetFloatVal();
    PlMgr_addRageLevel(PopInt(VM), rage);
    return PushInt(VM, 0);
}

int BriVM::BRF_Player_AddLife(BriVMTask& VM)
{
    const PxSint32 life = PopInt(VM);
    PlMgr_addLife(PopInt(VM), life);
    return PushInt(VM, 0);
}

int BriVM::BRF_IsPlayerContinue(BriVMTask& VM) { return PushInt(VM, PlMgr_IsWaitContinue(PopInt(VM)) ? 1 : 0); }

int BriVM::BRF_ChangePlayerWeapon(BriVMTask& VM)
{
    PlMgr_changePlayerWeapon(PopInt(VM));
    return PushInt(VM, 0);
}

int BriVM::BRF_Player_PickUpMedals(BriVMTask& VM)
{
    const PxSint32 count = PopInt(VM);
    PlMgr_addMedals(PopInt(VM), count);
    return PushInt(VM, 0);
}

int BriVM::BRF_SetUseShakeEnemyDamage(BriVMTask& VM)
{
    Kalvret::NativeData::g_UseEnemyDamageShake = PopInt(VM) != 0 ? 1 : 0;
    return PushInt(VM, 0);
}
