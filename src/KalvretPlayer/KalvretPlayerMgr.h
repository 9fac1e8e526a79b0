// What the level runtime asks of the player manager (scores, medals, rage
// mode, shot counting, who is alive, damage) and of the game manager. The
// game flow registers its tables at start-up; until then every call answers
// neutral (no score, no rage, nothing counted, nobody alive, no damage).
#pragma once
#include "PxTypes.h"

// Shot kinds counted by PlMgr_onHitShot.
enum : PxSint32 { HITSHOT_NORMAL = 0 };

struct KalvretPlayerMgrFuncs {
    void (*addScore)(PxSint32 pid, PxSint32 score);
    bool (*isRageMode)(PxSint32 pid);
    void (*onHitShot)(PxSint32 pid, PxSint32 kind);
    void (*addMedals)(PxSint32 pid, PxSint32 count);
    PxBool (*checkPlayerAlive)(PxSint32 pid, PxBool in_game_mode);
    PxBool (*isHoldMode)() = nullptr;
    PxBool (*isEventMode)() = nullptr;
    bool (*damagePlayer)(PxSint32 pid, const char* attack_name, bool force) = nullptr;
};
// Not copied: keep it alive. Null restores the neutral answers.
void KalvretSetPlayerMgrFuncs(const KalvretPlayerMgrFuncs* funcs);

// pid 0 or 1; other values are ignored (false for the query).
void PlMgr_addScore(PxSint32 pid, PxSint32 score);
bool PlMgr_isRageMode(PxSint32 pid);
void PlMgr_onHitShot(PxSint32 pid, PxSint32 kind);
void PlMgr_addMedals(PxSint32 pid, PxSint32 count);
// pid 0 or 1, 2 for both. in_game_mode: in play (PM_GAME); else anywhere
// from the character set-up to the game's end, continues excluded.
PxBool PlMgr_CheckPlayerAlive(PxSint32 pid, PxBool in_game_mode);
// The game-wide hold and event modes of the players; false without a manager.
PxBool PlMgr_IsHoldMode();
PxBool PlMgr_IsEventMode();
// Damages player pid (0 or 1, 2 both) by the named attack of the damage
// table; other ids do nothing. Whether it did; false without a manager.
bool PlMgr_DamagePlayer(PxSint32 pid, const char* attack_name, bool force);
