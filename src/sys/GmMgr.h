// What the players ask of the game manager: the stage, whether the game takes
// a player, its messages, the last boss and the dynamic difficulty. The game
// manager registers its functions when it is made; until then every call
// answers as without a game: stage 0, no player taken, messages unanswered
// (0), no last boss, last stage 4, difficulty 8.
#pragma once
#include "PxTypes.h"

struct GmMgrFuncs {
    PxSint32 (*getStageNo)();                   // 0..4
    PxBool (*canStartPlayer)();
    PxBool (*notifyMessage)(PxSint32 message);   // 0 only without a game manager
    PxBool (*getLastBossFlag)() = nullptr;
    PxSint32 (*getEndStageNo)() = nullptr;
    PxSint32 (*getGameDifficulty)() = nullptr;   // 0..19
    PxSint32 (*getNexModeTimer)() = nullptr;     // frames left of the game-wide continue
    const char* (*getNowOlvName)() = nullptr;    // the current location set's file name
};
// Not copied: keep it alive. Null: no game manager.
void GmMgr_SetFuncs(const GmMgrFuncs* funcs);

PxSint32 GmMgr_GetStageNo();
PxBool   GmMgr_CanStartPlayer();
// Messages the players send: 0 a player took damage, 4 every player is dead,
// 5 shorten the game-wide continue, 7 a player entered.
PxBool   GmMgr_NotifyMessage(PxSint32 message);
PxBool   GmMgr_GetLastBossFlag();
PxSint32 GetEndStageNo();
PxSint32 GmMgr_GetGameDifficulty();
PxSint32 GmMgr_GetNexModeTimer();      // 0 without a game
const char* GmMgr_GetNowOlvName();     // "" without a game or a location set
