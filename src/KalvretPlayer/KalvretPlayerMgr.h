// What the level runtime asks of the player manager (scores, medals, rage
// mode, shot counting) and of the game manager. The game flow registers its
// tables at start-up; until then every call answers neutral (no score, no
// rage, nothing counted).
#pragma once
#include "PxTypes.h"

// Shot kinds counted by PlMgr_onHitShot.
enum : PxSint32 { HITSHOT_NORMAL = 0 };

struct KalvretPlayerMgrFuncs {
    void (*addScore)(PxSint32 pid, PxSint32 score);
    bool (*isRageMode)(PxSint32 pid);
    void (*onHitShot)(PxSint32 pid, PxSint32 kind);
    void (*addMedals)(PxSint32 pid, PxSint32 count);
};
// Not copied: keep it alive. Null restores the neutral answers.
void KalvretSetPlayerMgrFuncs(const KalvretPlayerMgrFuncs* funcs);

// pid 0 or 1; other values are ignored (false for the query).
void PlMgr_addScore(PxSint32 pid, PxSint32 score);
bool PlMgr_isRageMode(PxSint32 pid);
void PlMgr_onHitShot(PxSint32 pid, PxSint32 kind);
void PlMgr_addMedals(PxSint32 pid, PxSint32 count);
