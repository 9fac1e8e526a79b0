// The game-manager seam: the registered table or the answers without a game.
#include "GmMgr.h"

namespace {
const GmMgrFuncs* s_funcs = nullptr;   // the game manager fills it
constexpr PxSint32 kLastStage = 4;
constexpr PxSint32 kDefaultDifficulty = 8;
}  // namespace

void GmMgr_SetFuncs(const GmMgrFuncs* funcs) { s_funcs = funcs; }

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

const char* GmMgr_GetNowOlvName()
{
    const char* name = s_funcs && s_funcs->getNowOlvName ? s_funcs->getNowOlvName() : nullptr;
    return name ? name : "";
}
