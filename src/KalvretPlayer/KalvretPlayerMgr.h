// The player manager's facade, PlMgr_: how the game (stage scripts, level
// objects, the game flow, the gun manager, the camera controller, the UI
// player) reaches the two players. The player manager registers its table
// when it is made and withdraws it when it is deleted (app/mode/playermgr).
// Without a manager each function answers as its comment says; "stop" means
// the debug configuration stops on "pPlayerMgr != NULL" and the release
// configuration answers 0 and changes nothing.
// Player ids: 0 and 1, 2 both where a function says so, -1 none. Stages 0..4,
// -1 the current stage where allowed.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

// The kind of a confirmed hit.
enum HITSHOT_TYPE : PxSint32 {
    HITSHOT_NORMAL = 0,
    HITSHOT_QUICK_SHOT = 1,
    HITSHOT_JUSTICE_SHOT = 2,
    HITSHOT_HEROIC_SHOT = 3,
    HITSHOT_ITEM = 4,
    HITSHOT_OTHER = 5,
    HITSHOT_RAGE = 6,
    HITSHOT_TYPE_MAX = 7,
};

enum RAGE_MODE_TYPE : PxSint32 { RAGE_MODE_OFF = 0, RAGE_MODE_ON = 1, RAGE_MODE_ON_MAX = 2 };

// The manager's operations. A null entry answers as without a manager, but
// never stops (test fakes fill only what they need).
struct KalvretPlayerMgrFuncs {
    void (*addScore)(PxSint32 pid, PxSint32 score);
    bool (*isRageMode)(PxSint32 pid);
    void (*onHitShot)(PxSint32 pid, PxSint32 kind);
    void (*addMedals)(PxSint32 pid, PxSint32 count);
    PxBool (*checkPlayerAlive)(PxSint32 pid, PxBool in_game_mode);
    PxBool (*isHoldMode)() = nullptr;
    PxBool (*isEventMode)() = nullptr;
    PxBool (*damagePlayer)(PxSint32 pid, const char* attack_name, PxBool force) = nullptr;

    // game-wide modes
    PxBool (*isHoldSkipMode)() = nullptr;
    PxBool (*isSelectMode)() = nullptr;
    PxBool (*isResultMode)() = nullptr;
    void (*setHoldMode)(PxBool skipflag) = nullptr;
    void (*setSelectMode)() = nullptr;
    void (*setEventMode)() = nullptr;
    void (*setResultMode)() = nullptr;
    void (*setEndingMode)() = nullptr;
    void (*resetHoldMode)() = nullptr;
    void (*resetSelectMode)() = nullptr;
    void (*resetEventMode)() = nullptr;
    void (*resetResultMode)() = nullptr;
    // who plays and where
    PxBool (*getPlayerPosition)(PxVector* pPos, PxSint32 pid, PxFloat32 DiffRate, PxBool LRFlag) = nullptr;
    PxBool (*getPlayerTarget)(PxVector* pTgt, PxSint32 pid) = nullptr;
    PxBool (*getPlayerShotVector)(PxVector* pVec, PxVector* pRVec, PxVector* pLVec, PxVector* pVecLocal,
                                  PxSint32 pid) = nullptr;
    void (*getPlayerShot2DPosition)(PxSint32 pid, PxFloat32* pX, PxFloat32* pY, PxBool* pShot,
                                    PxBool* pInScreen) = nullptr;
    PxSint32 (*getNowPlayer)(PxBool chkCont) = nullptr;
    PxSint32 (*getUntilPlayer)() = nullptr;
    // life, damage, continue
    PxSint32 (*getPlayerLife)(PxSint32 pid) = nullptr;
    PxBool (*getOneCoinFlag)() = nullptr;
    PxBool (*canDamagePlayer)(PxSint32 pid) = nullptr;
    void (*sendMessage)(PxSint32 pid, PxSint32 msgid, PxSint32 param0, PxSint32 param1) = nullptr;
    PxBool (*checkGameContinue)() = nullptr;
    void (*endContinue)(PxSint32 pid) = nullptr;
    PxBool (*isWaitContinue)(PxSint32 pid) = nullptr;
    // combos and counts
    PxSint32 (*getFineShotCombo)(PxSint32 pid, bool real) = nullptr;
    void (*cancelFineShotCombo)(PxSint32 pid) = nullptr;
    PxSint32 (*getStageCount)(PxSint32 what, PxSint32 pid, PxSint32 stage) = nullptr;   // PLMGR_COUNT_*
    PxSint32 (*getTotalCount)(PxSint32 what, PxSint32 pid) = nullptr;
    PxSint32 (*getFineShotCount)(PxSint32 pid, PxSint32 stage, PxSint32 select) = nullptr;
    PxSint32 (*getTotalFineShotCount)(PxSint32 pid, PxSint32 select) = nullptr;
    PxSint32 (*getEventCount)(PxSint32 stage) = nullptr;
    PxSint32 (*getTotalEventCount)() = nullptr;
    void (*evalStageResult)(PxSint32 stage) = nullptr;
    void (*evalTotalResult)() = nullptr;
    // scores, items, rage
    void (*pickupItem)(PxSint32 pid, const char* name) = nullptr;
    void (*addLife)(PxSint32 pid, PxSint32 life, PxBool bonus) = nullptr;
    void (*addRageLevel)(PxSint32 pid, PxFloat32 rage) = nullptr;
    PxSint32 (*getPlayerParam)(PxSint32 pid, PxSint32 paramkind, PxSint32 arg) = nullptr;
    void (*init)() = nullptr;
    void (*calcTargetVector)() = nullptr;
    void (*stageParameterInit)() = nullptr;
    void (*changePlayerWeapon)(PxSint32 type) = nullptr;
    PxSint32 (*getPlayerWeaponType)() = nullptr;
    void (*startRageModeBGM)(RAGE_MODE_TYPE mode) = nullptr;
    void (*stopRageModeBGM)() = nullptr;
    void (*forceStopRageModeBGM)() = nullptr;
};
// Not copied: keep it alive. Null: no manager.
void KalvretSetPlayerMgrFuncs(const KalvretPlayerMgrFuncs* funcs);

// What getStageCount and getTotalCount count.
enum : PxSint32 {
    PLMGR_COUNT_SHOT = 0,
    PLMGR_COUNT_HIT = 1,
    PLMGR_COUNT_CLEAR_EVENT = 2,
    PLMGR_COUNT_MEDAL = 3,
    PLMGR_COUNT_SCORE = 4,          // totals only
    PLMGR_COUNT_BOW_SHOT = 5,
    PLMGR_COUNT_BOW_HIT = 6,
    PLMGR_GRADE_SCORE = 7,          // stored grades: stage values, totals for the last two
    PLMGR_GRADE_ACCURACY = 8,
    PLMGR_GRADE_FINESHOT = 9,
    PLMGR_GRADE_EVENT = 10,
    PLMGR_GRADE_HOLLIN = 11,
    PLMGR_TOTAL_TORVO_RATE = 12,
    PLMGR_TOTAL_RANK = 13,
};

// ---- game-wide modes: 0 / nothing without a manager ----
PxBool PlMgr_IsHoldMode();
PxBool PlMgr_IsHoldSkipMode();
PxBool PlMgr_IsSelectMode();
PxBool PlMgr_IsEventMode();
PxBool PlMgr_IsResultMode();
void PlMgr_SetHoldMode(PxBool skipflag);
void PlMgr_SetSelectMode();
void PlMgr_SetEventMode();
void PlMgr_SetResultMode();
void PlMgr_SetEndingMode();
// Each of the four ends hold, select, event and result alike.
void PlMgr_ResetHoldMode();
void PlMgr_ResetSelectMode();
void PlMgr_ResetEventMode();
void PlMgr_ResetResultMode();

// ---- who plays and where ----
PxBool PlMgr_GetPlayerPosition(PxVector* pPos, PxSint32 pid, PxFloat32 DiffRate, PxBool LRFlag);   // 0, untouched
PxBool PlMgr_GetPlayerTarget(PxVector* pTgt, PxSint32 pid);                                         // 0
PxBool PlMgr_GetPlayerShotVector(PxVector* pVec, PxVector* pRVec, PxVector* pLVec, PxVector* pVecLocal,
                                 PxSint32 pid);                                                     // 0
// Without a manager *pShot and *pInScreen become 0 (where given); x and y stay.
void PlMgr_GetPlayerShot2DPosition(PxSint32 pid, PxFloat32* pX, PxFloat32* pY, PxBool* pShot, PxBool* pInScreen);
PxSint32 PlMgr_GetNowPlayer(PxBool chkCont = 0);   // 0, 1, 2; -1 none (and without a manager)
PxSint32 PlMgr_GetUntilPlayer();                    // -1 without a manager

// ---- life, damage, continue: 0 / nothing without a manager ----
PxSint32 PlMgr_GetPlayerLife(PxSint32 pid);
PxBool PlMgr_GetOneCoinFlag();
PxBool PlMgr_DamagePlayer(PxSint32 pid, const char* attack_name, PxBool force);
PxBool PlMgr_CanDamagePlayer(PxSint32 pid);
void PlMgr_SendMessage(PxSint32 pid, PxSint32 msgid, PxSint32 param0, PxSint32 param1);
PxBool PlMgr_CheckGameContinue();
// pid 0 or 1, 2 for both. in_game_mode: in play (PM_GAME); else anywhere
// from the character set-up to the game's end, continues excluded.
PxBool PlMgr_CheckPlayerAlive(PxSint32 pid, PxBool in_game_mode);
void PlMgr_EndContinue(PxSint32 pid);
PxBool PlMgr_IsWaitContinue(PxSint32 pid);

// ---- hits and combos ----
void PlMgr_onHitShot(PxSint32 pid, PxSint32 kind);                  // nothing without a manager
bool PlMgr_isRageMode(PxSint32 pid);                                // stop
PxSint32 PlMgr_getFineShotCombo(PxSint32 pid);                      // capped; stop
PxSint32 PlMgr_getFineShotComboWithout1Combo(PxSint32 pid);         // 0 below 2; stop
PxSint32 PlMgr_getRealFineShotCombo(PxSint32 pid);                  // stop
void PlMgr_cancelFineShotCombo(PxSint32 pid);                       // stop

// ---- counts, grades, results: stop without a manager ----
PxSint32 PlMgr_getShotCount(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getHitShotCount(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getClearEventCount(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getMedalCount(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getFineShotCount(PxSint32 pid, PxSint32 stage, PxSint32 select);
PxSint32 PlMgr_getEventCount(PxSint32 stage);
PxSint32 PlMgr_getTotalShotCount(PxSint32 pid);
PxSint32 PlMgr_getTotalHitShotCount(PxSint32 pid);
PxSint32 PlMgr_getTotalClearEventCount(PxSint32 pid);
PxSint32 PlMgr_getTotalMedalCount(PxSint32 pid);
PxSint32 PlMgr_getTotalScore(PxSint32 pid);
PxSint32 PlMgr_getTotalFineShotCount(PxSint32 pid, PxSint32 select);
PxSint32 PlMgr_getTotalEventCount();
PxSint32 PlMgr_getBowShotCount(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getBowHitShotCount(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getBowTotalShotCount(PxSint32 pid);
PxSint32 PlMgr_getBowTotalHitShotCount(PxSint32 pid);
PxSint32 PlMgr_getStageScoreGrade(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getStageAccuracyGrade(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getStageFineShotGrade(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getStageEventGrade(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getStageHollinGrade(PxSint32 pid, PxSint32 stage);
PxSint32 PlMgr_getTotalTorvoRate(PxSint32 pid);
PxSint32 PlMgr_getTotalRank(PxSint32 pid);
void PlMgr_evalStageResult(PxSint32 stage);
void PlMgr_evalTotalResult();

// ---- scores, items, rage: stop without a manager ----
void PlMgr_pickupItem(PxSint32 pid, const char* name);
void PlMgr_addLife(PxSint32 pid, PxSint32 life);
void PlMgr_addBonusLife(PxSint32 pid, PxSint32 life);   // excess life becomes next-stage score
void PlMgr_addScore(PxSint32 pid, PxSint32 score);
void PlMgr_addRageLevel(PxSint32 pid, PxFloat32 rage);
void PlMgr_addMedals(PxSint32 pid, PxSint32 count);      // pid 2: both
void PlMgr_notifyEventStart();
void PlMgr_notifyEventEnd(PxBool success);

// ---- the rest ----
PxSint32 PlMgr_GetPlayerParam(PxSint32 pid, PxSint32 paramkind, PxSint32 arg, PxSint32 unused = 0);   // 0
void PlMgr_Init();                 // nothing
void PlMgr_CalcTargetVector();     // nothing
void PlMgr_StageParameterInit();   // nothing
void PlMgr_changePlayerWeapon(PxSint32 type);   // nothing
PxSint32 PlMgr_getPlayerWeaponType();           // 0
void PlMgr_startRageModeBGM(RAGE_MODE_TYPE mode);   // stop
void PlMgr_stopRageModeBGM();                       // stop
void PlMgr_forceStopRageModeBGM();                  // stop
