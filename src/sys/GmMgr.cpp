// The game-manager seam: the registered table or the answers without a game.
#include "GmMgr.h"

#include "ConfigMgr.h"
#include "PxNumber.h"

#include <cmath>

namespace {
// Forwards each question or request about the game to a table of functions that the game manager
// registers, and supplies a fixed answer when the table or the entry is null. Apart from the table
// pointer it keeps no state, so answers can change as soon as GmMgr_SetFuncs is called. The boss
// hooks become numbered messages through GmMgr_NotifyMessage, the checkpoint and event hooks are
// empty, and the system difficulty comes from the configuration instead of the table.
const GmMgrFuncs* s_funcs = nullptr;   // the game manager fills it
constexpr PxSint32 kLastStage = 4;
constexpr PxSint32 kDefaultDifficulty = 8;
}  // namespace

void GmMgr_SetFuncs(const GmMgrFuncs* funcs) { s_funcs = funcs; }

// The table is tested before its entry, and both at every call, since either may be null; the
// functions below keep this order.
PxSint32 GmMgr_GetStageNo() { return s_funcs && s_funcs->getStageNo ? s_funcs->getStageNo() : 0; }

PxBool GmMgr_CanStartPlayer() { return s_funcs && s_funcs->canStartPlayer ? s_funcs->canStartPlayer() : PxBool(0); }

PxBool GmMgr_NotifyMessage(PxSint32 message)
{
    return s_funcs && s_funcs->notifyMessage ? s_funcs->notifyMessage(message) : PxBool(0);
}

PxBool GmMgr_GetLastBossFlag() { return s_funcs && s_funcs->getLastBossFlag ? s_funcs->getLastBossFlag() : PxBool(0); }

PxSint32 GetEndStageNo() { return s_funcs && s_funcs->getEndStageNo ? s_funcs->getEndStageNo() : kLastStage; }

PxSint32 GmMgr_GetGameDifficulty()
{
    return s_funcs && s_funcs->getGameDifficulty ? s_funcs->getGameDifficulty() : kDefaultDifficulty;
}

PxSint32 GmMgr_GetNexModeTimer() { return s_funcs && s_funcs->getNexModeTimer ? s_funcs->getNexModeTimer() : 0; }

PxSint32 GmMgr_CountdownHundredths(PxFloat32 frames)
{
    // The fraction decides the rounding below: 46 frames give 4600 / 90 = 51.1 and so 52, -46
    // frames give -52, and 45 frames stay at exactly 50.
    const double hundredths = double(frames) * 100.0 / 90.0;
    return PxSatCast<PxSint32>(hundredths < 0.0 ? std::floor(hundredths) : std::ceil(hundredths));
}

const char* GmMgr_GetNowOlvName()
{
    // A registered function may itself return null, so the result is tested again and callers can
    // use it as a string without a check.
    const char* name = s_funcs && s_funcs->getNowOlvName ? s_funcs->getNowOlvName() : nullptr;
    return name ? name : "";
}

PxSint32 GmMgr_GetGameMode() { return s_funcs && s_funcs->getGameMode ? s_funcs->getGameMode() : 0; }

PxSint32 GmMgr_GetSceneNo() { return s_funcs && s_funcs->getSceneNo ? s_funcs->getSceneNo() : 0; }

PxBool GmMgr_SetStageNo(PxSint32 stage)
{
    return s_funcs && s_funcs->setStageNo ? s_funcs->setStageNo(stage) : PxBool(0);
}

PxBool GmMgr_SetSceneNo(PxSint32 scene)
{
    return s_funcs && s_funcs->setSceneNo ? s_funcs->setSceneNo(scene) : PxBool(0);
}

// Bypasses the table, so this is the one difficulty that a missing game manager does not replace
// with a default.
PxSint32 GmMgr_GetSystemDifficulty() { return ConfigMgr_GetDifficulty(); }

void GmMgr_SetGameDifficulty(PxSint32 level)
{
    if (s_funcs && s_funcs->setGameDifficulty) s_funcs->setGameDifficulty(level);
}

void GmMgr_ExchangeGameDifficulty(PxSint32 table)
{
    if (s_funcs && s_funcs->exchangeGameDifficulty) s_funcs->exchangeGameDifficulty(table);
}

void GmMgr_SetGameDifficultyDownParamInDamage(PxSint32 param1P, PxSint32 param2P)
{
    if (s_funcs && s_funcs->setDownParamInDamage) s_funcs->setDownParamInDamage(param1P, param2P);
}

void GmMgr_SetGameDifficultyDownParamInContinue(PxSint32 param1P, PxSint32 param2P)
{
    if (s_funcs && s_funcs->setDownParamInContinue) s_funcs->setDownParamInContinue(param1P, param2P);
}

PxBool GmMgr_GetOlvLocation(PxSint32* OlvId, PxSint32* route, PxSint32* frame)
{
    // All three outputs are required; if one is null, the call fails before the table is asked and
    // writes nothing.
    if (!OlvId || !route || !frame) return 0;
    return s_funcs && s_funcs->getOlvLocation ? s_funcs->getOlvLocation(OlvId, route, frame) : PxBool(0);
}

void GmMgr_StageStart(PxSint32 stage)
{
    if (s_funcs && s_funcs->stageStart) s_funcs->stageStart(stage);
}

void GmMgr_CheckPointStart(PxSint32) {}
void GmMgr_CheckPointEnd() {}
PxSint32 GmMgr_GetCheckPoint() { return 0; }
void GmMgr_EventStart() {}

void GmMgr_BossStart()
{
    // The message's answer is dropped, so a caller cannot tell whether a game took it.
    if (s_funcs) GmMgr_NotifyMessage(1);
}

void GmMgr_BossEnd(PxUint32 isLastBoss)
{
    // The end of an ordinary boss, with isLastBoss 0, sends nothing.
    if (s_funcs && isLastBoss) GmMgr_NotifyMessage(3);
}

void GmMgr_SetCameraGunTrakingFactor(PxFloat32 value)
{
    if (s_funcs && s_funcs->setCameraGunTrakingFactor) s_funcs->setCameraGunTrakingFactor(value);
}

void GmMgr_SetCameraGunTrakingArea(PxFloat32 value)
{
    if (s_funcs && s_funcs->setCameraGunTrakingArea) s_funcs->setCameraGunTrakingArea(value);
}

void GmMgr_SetCameraBodyPitchFactor(PxFloat32 value)
{
    if (s_funcs && s_funcs->setCameraBodyPitchFactor) s_funcs->setCameraBodyPitchFactor(value);
}
