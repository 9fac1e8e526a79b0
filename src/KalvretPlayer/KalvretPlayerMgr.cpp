// The player-manager facade: the registered table, or the answers without a
// manager (a value, nothing, or the debug stop on "pPlayerMgr != NULL").
#include "KalvretPlayerMgr.h"

#include "PxError.h"

namespace {
// Forwards player queries and commands to a registered function table, held by address rather than
// copied. A missing table is handled in two ways: calls through PLMGR_ENTRY quietly give a neutral
// answer, while calls through NeedManager stop a debug build first and then fall back too. A
// missing entry in a present table is neutral and silent on both paths, so a table may be filled
// in part. Many count and grade getters share one entry for a stage and one for the totals, told
// apart by a selector.
const KalvretPlayerMgrFuncs* s_funcs = nullptr;   // the player manager fills it while it exists

// A function that needs the manager: debug stops without it, release refuses.
bool NeedManager(const char* file, int line)
{
    // Only the table is tested here; a caller still has to test its own entry before calling it.
    if (s_funcs) return true;
#if PX_DEBUG
    // The file and line are the caller's, so the stop names the function that needed the manager
    // and not this helper.
    _pxErrorAssertStop("pPlayerMgr != NULL", file, line);
#else
    (void)file;
    (void)line;
#endif
    // A debug build gets here too if the stop returns, so callers must act on false in both
    // builds.
    return false;
}
// A macro because __FILE__ and __LINE__ must expand in the calling function.
#define PLMGR_NEED() NeedManager(__FILE__, __LINE__)

// The entry, or null: a missing table or entry answers neutral.
#define PLMGR_ENTRY(member) (s_funcs ? s_funcs->member : nullptr)
}  // namespace

// The table must stay alive until another one or null is set.
void KalvretSetPlayerMgrFuncs(const KalvretPlayerMgrFuncs* funcs) { s_funcs = funcs; }

// ---- game-wide modes ----

PxBool PlMgr_IsHoldMode() { return PLMGR_ENTRY(isHoldMode) ? s_funcs->isHoldMode() : PxBool(0); }
// The macro's test also covers a null table, so the plain s_funcs-> after it is reached only when
// both the table and the entry exist.
PxBool PlMgr_IsHoldSkipMode() { return PLMGR_ENTRY(isHoldSkipMode) ? s_funcs->isHoldSkipMode() : PxBool(0); }
PxBool PlMgr_IsSelectMode() { return PLMGR_ENTRY(isSelectMode) ? s_funcs->isSelectMode() : PxBool(0); }
PxBool PlMgr_IsEventMode() { return PLMGR_ENTRY(isEventMode) ? s_funcs->isEventMode() : PxBool(0); }
PxBool PlMgr_IsResultMode() { return PLMGR_ENTRY(isResultMode) ? s_funcs->isResultMode() : PxBool(0); }

void PlMgr_SetHoldMode(PxBool skipflag)
{
    if (PLMGR_ENTRY(setHoldMode)) s_funcs->setHoldMode(skipflag);
}
void PlMgr_SetSelectMode()
{
    if (PLMGR_ENTRY(setSelectMode)) s_funcs->setSelectMode();
}
void PlMgr_SetEventMode()
{
    if (PLMGR_ENTRY(setEventMode)) s_funcs->setEventMode();
}
void PlMgr_SetResultMode()
{
    if (PLMGR_ENTRY(setResultMode)) s_funcs->setResultMode();
}
void PlMgr_SetEndingMode()
{
    if (PLMGR_ENTRY(setEndingMode)) s_funcs->setEndingMode();
}

namespace {
// Runs the hold, select, event and result resets together, in this order. Each entry is tested on
// its own, so a missing one does not keep the later ones from running. The ending mode has a
// setter but no reset here.
void ResetAllModes()
{
    if (!s_funcs) return;
    if (s_funcs->resetHoldMode) s_funcs->resetHoldMode();
    if (s_funcs->resetSelectMode) s_funcs->resetSelectMode();
    if (s_funcs->resetEventMode) s_funcs->resetEventMode();
    if (s_funcs->resetResultMode) s_funcs->resetResultMode();
}
}  // namespace

void PlMgr_ResetHoldMode() { ResetAllModes(); }
// Whichever reset is called, all four run: this one also calls resetHoldMode, resetEventMode and
// resetResultMode.
void PlMgr_ResetSelectMode() { ResetAllModes(); }
void PlMgr_ResetEventMode() { ResetAllModes(); }
void PlMgr_ResetResultMode() { ResetAllModes(); }

// ---- who plays and where ----

PxBool PlMgr_GetPlayerPosition(PxVector* pPos, PxSint32 pid, PxFloat32 DiffRate, PxBool LRFlag)
{
    // Without an entry *pPos is not written, so a caller must look at the result before using the
    // position. The target and shot-vector queries below behave the same way.
    return PLMGR_ENTRY(getPlayerPosition) ? s_funcs->getPlayerPosition(pPos, pid, DiffRate, LRFlag) : PxBool(0);
}

PxBool PlMgr_GetPlayerTarget(PxVector* pTgt, PxSint32 pid)
{
    return PLMGR_ENTRY(getPlayerTarget) ? s_funcs->getPlayerTarget(pTgt, pid) : PxBool(0);
}

PxBool PlMgr_GetPlayerShotVector(PxVector* pVec, PxVector* pRVec, PxVector* pLVec, PxVector* pVecLocal, PxSint32 pid)
{
    return PLMGR_ENTRY(getPlayerShotVector) ? s_funcs->getPlayerShotVector(pVec, pRVec, pLVec, pVecLocal, pid)
                                            : PxBool(0);
}

void PlMgr_GetPlayerShot2DPosition(PxSint32 pid, PxFloat32* pX, PxFloat32* pY, PxBool* pShot, PxBool* pInScreen)
{
    if (PLMGR_ENTRY(getPlayerShot2DPosition)) {
        s_funcs->getPlayerShot2DPosition(pid, pX, pY, pShot, pInScreen);
        return;
    }
    // Only the two flags get a fallback value, and either pointer may be null here. *pX and *pY
    // keep what the caller had in them, so they mean nothing until the flags have been checked.
    if (pShot) *pShot = 0;
    if (pInScreen) *pInScreen = 0;
}

// The fallback is -1 and not 0, because 0 is a valid player number.
PxSint32 PlMgr_GetNowPlayer(PxBool chkCont) { return PLMGR_ENTRY(getNowPlayer) ? s_funcs->getNowPlayer(chkCont) : -1; }
PxSint32 PlMgr_GetUntilPlayer() { return PLMGR_ENTRY(getUntilPlayer) ? s_funcs->getUntilPlayer() : -1; }

// ---- life, damage, continue ----

PxSint32 PlMgr_GetPlayerLife(PxSint32 pid) { return PLMGR_ENTRY(getPlayerLife) ? s_funcs->getPlayerLife(pid) : 0; }
PxBool PlMgr_GetOneCoinFlag() { return PLMGR_ENTRY(getOneCoinFlag) ? s_funcs->getOneCoinFlag() : PxBool(0); }

PxBool PlMgr_DamagePlayer(PxSint32 pid, const char* attack_name, PxBool force)
{
    // Player 0, 1 or 2 (both); scripts pass anything.
    if (pid < 0 || pid > 2 || !attack_name) return PxBool(0);
    // The arguments are tested before the table, so the entry sees only pid 0 to 2 and a non-null
    // name: a script passing 3 gets 0 even while a manager is registered.
    return PLMGR_ENTRY(damagePlayer) ? s_funcs->damagePlayer(pid, attack_name, force) : PxBool(0);
}

PxBool PlMgr_CanDamagePlayer(PxSint32 pid)
{
    return PLMGR_ENTRY(canDamagePlayer) ? s_funcs->canDamagePlayer(pid) : PxBool(0);
}

void PlMgr_SendMessage(PxSint32 pid, PxSint32 msgid, PxSint32 param0, PxSint32 param1)
{
    if (PLMGR_ENTRY(sendMessage)) s_funcs->sendMessage(pid, msgid, param0, param1);
}

PxBool PlMgr_CheckGameContinue() { return PLMGR_ENTRY(checkGameContinue) ? s_funcs->checkGameContinue() : PxBool(0); }

PxBool PlMgr_CheckPlayerAlive(PxSint32 pid, PxBool in_game_mode)
{
    return PLMGR_ENTRY(checkPlayerAlive) ? s_funcs->checkPlayerAlive(pid, in_game_mode) : PxBool(0);
}

void PlMgr_EndContinue(PxSint32 pid)
{
    if (PLMGR_ENTRY(endContinue)) s_funcs->endContinue(pid);
}

PxBool PlMgr_IsWaitContinue(PxSint32 pid)
{
    return PLMGR_ENTRY(isWaitContinue) ? s_funcs->isWaitContinue(pid) : PxBool(0);
}

// ---- hits and combos ----

void PlMgr_onHitShot(PxSint32 pid, PxSint32 kind)
{
    if (PLMGR_ENTRY(onHitShot)) s_funcs->onHitShot(pid, kind);
}

bool PlMgr_isRageMode(PxSint32 pid)
{
    // This has to come first: the next line reads s_funcs without testing it.
    if (!PLMGR_NEED()) return false;
    return s_funcs->isRageMode && s_funcs->isRageMode(pid);
}

PxSint32 PlMgr_getFineShotCombo(PxSint32 pid)
{
    // The order within the condition matters, as s_funcs is read only after PLMGR_NEED has found a
    // table.
    if (!PLMGR_NEED() || !s_funcs->getFineShotCombo) return 0;
    // PlMgr_getRealFineShotCombo uses the same entry and passes true; this flag is the only
    // difference between the two.
    return s_funcs->getFineShotCombo(pid, false);
}

PxSint32 PlMgr_getFineShotComboWithout1Combo(PxSint32 pid)
{
    const PxSint32 combo = PlMgr_getFineShotCombo(pid);
    // Anything below 2 becomes 0 and the rest passes unchanged: 1 gives 0, 2 gives 2, 5 gives 5.
    // The 0 given without a manager stays 0.
    return combo < 2 ? 0 : combo;
}

PxSint32 PlMgr_getRealFineShotCombo(PxSint32 pid)
{
    if (!PLMGR_NEED() || !s_funcs->getFineShotCombo) return 0;
    return s_funcs->getFineShotCombo(pid, true);
}

void PlMgr_cancelFineShotCombo(PxSint32 pid)
{
    if (PLMGR_NEED() && s_funcs->cancelFineShotCombo) s_funcs->cancelFineShotCombo(pid);
}

// ---- counts, grades, results ----

namespace {
// Common path of the per-stage getters: what selects the number wanted, and one table entry
// answers for all of them. file and line are handed in because PLMGR_NEED used here would report
// this helper's line for every getter.
PxSint32 StageCount(PxSint32 what, PxSint32 pid, PxSint32 stage, const char* file, int line)
{
    if (!NeedManager(file, line) || !s_funcs->getStageCount) return 0;
    return s_funcs->getStageCount(what, pid, stage);
}
PxSint32 TotalCount(PxSint32 what, PxSint32 pid, const char* file, int line)
{
    if (!NeedManager(file, line) || !s_funcs->getTotalCount) return 0;
    return s_funcs->getTotalCount(what, pid);
}
// Takes pid and stage by name from the function it is used in, so a getter's parameters must keep
// those names.
#define PLMGR_STAGE(what) StageCount(what, pid, stage, __FILE__, __LINE__)
#define PLMGR_TOTAL(what) TotalCount(what, pid, __FILE__, __LINE__)
}  // namespace

PxSint32 PlMgr_getShotCount(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_COUNT_SHOT); }
PxSint32 PlMgr_getHitShotCount(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_COUNT_HIT); }
PxSint32 PlMgr_getClearEventCount(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_COUNT_CLEAR_EVENT); }
PxSint32 PlMgr_getMedalCount(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_COUNT_MEDAL); }
PxSint32 PlMgr_getBowShotCount(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_COUNT_BOW_SHOT); }
PxSint32 PlMgr_getBowHitShotCount(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_COUNT_BOW_HIT); }
// Grades travel through the same getStageCount entry as the counts; only the selector tells the
// entry which is meant.
PxSint32 PlMgr_getStageScoreGrade(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_GRADE_SCORE); }
PxSint32 PlMgr_getStageAccuracyGrade(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_GRADE_ACCURACY); }
PxSint32 PlMgr_getStageFineShotGrade(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_GRADE_FINESHOT); }
PxSint32 PlMgr_getStageEventGrade(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_GRADE_EVENT); }
PxSint32 PlMgr_getStageHollinGrade(PxSint32 pid, PxSint32 stage) { return PLMGR_STAGE(PLMGR_GRADE_HOLLIN); }

// The totals reuse the stage getters' PLMGR_COUNT_ selectors but go to getTotalCount, so both
// entries must read a selector the same way.
PxSint32 PlMgr_getTotalShotCount(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_SHOT); }
PxSint32 PlMgr_getTotalHitShotCount(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_HIT); }
PxSint32 PlMgr_getTotalClearEventCount(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_CLEAR_EVENT); }
PxSint32 PlMgr_getTotalMedalCount(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_MEDAL); }
PxSint32 PlMgr_getTotalScore(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_SCORE); }
PxSint32 PlMgr_getBowTotalShotCount(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_BOW_SHOT); }
PxSint32 PlMgr_getBowTotalHitShotCount(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_COUNT_BOW_HIT); }
PxSint32 PlMgr_getTotalTorvoRate(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_TOTAL_TORVO_RATE); }
PxSint32 PlMgr_getTotalRank(PxSint32 pid) { return PLMGR_TOTAL(PLMGR_TOTAL_RANK); }

PxSint32 PlMgr_getFineShotCount(PxSint32 pid, PxSint32 stage, PxSint32 select)
{
    // The extra select argument does not fit StageCount, so the fine-shot counts have entries of
    // their own.
    if (!PLMGR_NEED() || !s_funcs->getFineShotCount) return 0;
    return s_funcs->getFineShotCount(pid, stage, select);
}

PxSint32 PlMgr_getTotalFineShotCount(PxSint32 pid, PxSint32 select)
{
    if (!PLMGR_NEED() || !s_funcs->getTotalFineShotCount) return 0;
    return s_funcs->getTotalFineShotCount(pid, select);
}

PxSint32 PlMgr_getEventCount(PxSint32 stage)
{
    if (!PLMGR_NEED() || !s_funcs->getEventCount) return 0;
    return s_funcs->getEventCount(stage);
}

PxSint32 PlMgr_getTotalEventCount()
{
    if (!PLMGR_NEED() || !s_funcs->getTotalEventCount) return 0;
    return s_funcs->getTotalEventCount();
}

void PlMgr_evalStageResult(PxSint32 stage)
{
    if (PLMGR_NEED() && s_funcs->evalStageResult) s_funcs->evalStageResult(stage);
}

void PlMgr_evalTotalResult()
{
    if (PLMGR_NEED() && s_funcs->evalTotalResult) s_funcs->evalTotalResult();
}

// ---- scores, items, rage ----

void PlMgr_pickupItem(PxSint32 pid, const char* name)
{
    // A null name is replaced by an empty one, so the entry can count on a valid pointer.
    if (PLMGR_NEED() && s_funcs->pickupItem) s_funcs->pickupItem(pid, name ? name : "");
}

void PlMgr_addLife(PxSint32 pid, PxSint32 life)
{
    // Ordinary and bonus life share one entry; the last argument is 0 here and 1 in
    // PlMgr_addBonusLife.
    if (PLMGR_NEED() && s_funcs->addLife) s_funcs->addLife(pid, life, 0);
}

void PlMgr_addBonusLife(PxSint32 pid, PxSint32 life)
{
    if (PLMGR_NEED() && s_funcs->addLife) s_funcs->addLife(pid, life, 1);
}

void PlMgr_addScore(PxSint32 pid, PxSint32 score)
{
    if (PLMGR_NEED() && s_funcs->addScore) s_funcs->addScore(pid, score);
}

void PlMgr_addRageLevel(PxSint32 pid, PxFloat32 rage)
{
    if (PLMGR_NEED() && s_funcs->addRageLevel) s_funcs->addRageLevel(pid, rage);
}

void PlMgr_addMedals(PxSint32 pid, PxSint32 count)
{
    if (PLMGR_NEED() && s_funcs->addMedals) s_funcs->addMedals(pid, count);
}

// Nothing is forwarded for either event notice: the check for a manager is the whole effect, so a
// release build does nothing at all.
void PlMgr_notifyEventStart() { (void)PLMGR_NEED(); }
void PlMgr_notifyEventEnd(PxBool) { (void)PLMGR_NEED(); }

// ---- the rest ----

PxSint32 PlMgr_GetPlayerParam(PxSint32 pid, PxSint32 paramkind, PxSint32 arg, PxSint32)
{
    // The unnamed fourth argument is dropped; the entry gets only the first three.
    return PLMGR_ENTRY(getPlayerParam) ? s_funcs->getPlayerParam(pid, paramkind, arg) : 0;
}

void PlMgr_Init()
{
    // From here to PlMgr_getPlayerWeaponType the quiet path is used, so these may run with no
    // table registered and do not stop a debug build.
    if (PLMGR_ENTRY(init)) s_funcs->init();
}
void PlMgr_CalcTargetVector()
{
    if (PLMGR_ENTRY(calcTargetVector)) s_funcs->calcTargetVector();
}
void PlMgr_StageParameterInit()
{
    if (PLMGR_ENTRY(stageParameterInit)) s_funcs->stageParameterInit();
}
void PlMgr_changePlayerWeapon(PxSint32 type)
{
    if (PLMGR_ENTRY(changePlayerWeapon)) s_funcs->changePlayerWeapon(type);
}
PxSint32 PlMgr_getPlayerWeaponType() { return PLMGR_ENTRY(getPlayerWeaponType) ? s_funcs->getPlayerWeaponType() : 0; }

void PlMgr_startRageModeBGM(RAGE_MODE_TYPE mode)
{
    // The music calls take the strict path again: without a table they stop a debug build and do
    // nothing in release.
    if (PLMGR_NEED() && s_funcs->startRageModeBGM) s_funcs->startRageModeBGM(mode);
}
void PlMgr_stopRageModeBGM()
{
    if (PLMGR_NEED() && s_funcs->stopRageModeBGM) s_funcs->stopRageModeBGM();
}
void PlMgr_forceStopRageModeBGM()
{
    if (PLMGR_NEED() && s_funcs->forceStopRageModeBGM) s_funcs->forceStopRageModeBGM();
}
