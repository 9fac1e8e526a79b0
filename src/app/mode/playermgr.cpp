// The player manager: construction and the facade's table, the game-wide
// modes, who plays, damage and continue, counts and results, the rage music,
// the debug menu and the debug display. The configuration files are read in
// playermgr_config.cpp.
// Sections: [facade] [construction] [modes] [players] [damage and continue]
//           [scoring] [counts] [music] [debug]
#include "mode/playermgr.h"

#include "AttackWaitMgr.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "HudNotice.h"
#include "ModeCtrl.h"
#include "PlayerCamera.h"
#include "SysMain.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "collision/gun_collision.h"
#include "mode/uiObjmgr.h"
#include "zt_harw/ZtPrint.h"

// Drives the two players as one unit for the rest of the game. Outside calls arrive through a
// table of functions that forward to the current manager, which sorts out the player id, hands the
// work to one or both CPlayer objects and merges their answers. The hold, select, event and result
// flags are changed together with the players' own modes so that both tell the same story. A
// separate task times the rage music and lowers the stage music meanwhile by counting frames. A
// manager must exist before the table is used, and its configuration and items are loaded before
// players are started.
CPlayerMgr* pPlayerMgr = nullptr;

namespace {

// PID_BOTH is a request for both players and not an index: m_pCPlayer has entries 0 and 1, so each
// method has to branch on 2 or refuse it before it indexes the array.
constexpr PxSint32 PID_ONE = 0, PID_TWO = 1, PID_BOTH = 2;
// These are counted down by RageBGMTask::Main in frame steps that need not be whole, hence the
// float type.
constexpr PxFloat32 kRageMusicFrames = 627.6f, kRageMaxMusicFrames = 683.4f, kRageFadeFrames = 45.0f;
constexpr PxFloat32 kStageMusicDuringRage = 0.65f;
constexpr PxSint32 kStageMusicCategory = 0, kRageMusicCategory = 2;
constexpr PxFloat32 kPlayerSideOffset = 5.0f;

// A failed check of this file: the debug configuration stops with the
// expression, the release configuration refuses.
bool Verify(bool ok, const char* expr, int line)
{
#if PX_DEBUG
    if (!ok) _pxErrorAssertStop(expr, __FILE__, line);
#else
    (void)expr;
    (void)line;
#endif
    // The result is handed back so that callers can test and leave in one statement. In release
    // this return is the whole effect of a failed check.
    return ok;
}
// A macro is needed so that the text and the line number are those of the caller. The expression
// is an ordinary argument and is therefore evaluated in release as well.
#define PLMGR_VERIFY(expr) Verify((expr), #expr, __LINE__)

// Handed to the attack wait code as its test for a living player. Unlike the table entries it
// tests the manager pointer and answers false when there is none.
bool AttackWaitAlive(PxSint32 pid)
{
    const CPlayer* p = pPlayerMgr ? pPlayerMgr->Player(pid) : nullptr;
    return p && p->CheckPlayerGameMode(0);
}

// ---- [facade] ---------------------------------------------------------------------
PxSint32 StageCount(PxSint32 what, PxSint32 pid, PxSint32 stage)
{
    // The pointer is used untested, here and in the table's lambdas: the table is installed by the
    // constructor and withdrawn by the destructor, so calls belong between the two.
    const CPlayerMgr* m = pPlayerMgr;
    switch (what) {
    case PLMGR_COUNT_SHOT: return m->getShotCount(pid, stage);
    case PLMGR_COUNT_HIT: return m->getHitShotCount(pid, stage);
    case PLMGR_COUNT_CLEAR_EVENT: return m->getClearEventCount(pid, stage);
    case PLMGR_COUNT_MEDAL: return m->getMedalCount(pid, stage);
    case PLMGR_COUNT_BOW_SHOT: return m->getBowShotCount(pid, stage);
    case PLMGR_COUNT_BOW_HIT: return m->getBowHitShotCount(pid, stage);
    // The grades answer -1 for a refused player id while the counts answer 0. An unknown kind ends
    // in the default and gives 0 in either group.
    case PLMGR_GRADE_SCORE: return m->getStageScoreGrade(pid, stage);
    case PLMGR_GRADE_ACCURACY: return m->getStageAccuracyGrade(pid, stage);
    case PLMGR_GRADE_FINESHOT: return m->getStageFineShotGrade(pid, stage);
    case PLMGR_GRADE_EVENT: return m->getStageEventGrade(pid, stage);
    case PLMGR_GRADE_HOLLIN: return m->getStageHollinGrade(pid, stage);
    default: return 0;
    }
}

PxSint32 TotalCount(PxSint32 what, PxSint32 pid)
{
    const CPlayerMgr* m = pPlayerMgr;
    switch (what) {
    case PLMGR_COUNT_SHOT: return m->getTotalShotCount(pid);
    case PLMGR_COUNT_HIT: return m->getTotalHitShotCount(pid);
    case PLMGR_COUNT_CLEAR_EVENT: return m->getTotalClearEventCount(pid);
    case PLMGR_COUNT_MEDAL: return m->getTotalMedalCount(pid);
    case PLMGR_COUNT_SCORE: return m->getTotalScore(pid);
    case PLMGR_COUNT_BOW_SHOT: return m->getBowTotalShotCount(pid);
    case PLMGR_COUNT_BOW_HIT: return m->getBowTotalHitShotCount(pid);
    case PLMGR_TOTAL_TORVO_RATE: return m->getTotalTorvoRate(pid);
    case PLMGR_TOTAL_RANK: return m->getTotalRank(pid);
    default: return 0;
    }
}

KalvretPlayerMgrFuncs MakeFuncs()
{
    // The first five entries are given by position, so their order must follow the members of the
    // structure. The others are assigned by name and can be moved freely. No lambda captures
    // anything: each looks up pPlayerMgr when it is called, so one table serves whichever manager
    // is current.
    KalvretPlayerMgrFuncs f{
        [](PxSint32 pid, PxSint32 score) { pPlayerMgr->addScore(pid, score); },
        [](PxSint32 pid) { return pPlayerMgr->isRageMode(pid) != 0; },
        [](PxSint32 pid, PxSint32 kind) { pPlayerMgr->onHitShot(pid, kind); },
        [](PxSint32 pid, PxSint32 count) { pPlayerMgr->addMedals(pid, count); },
        [](PxSint32 pid, PxBool in_game_mode) { return pPlayerMgr->CheckPlayerAlive(pid, in_game_mode); },
    };
    f.isHoldMode = [] { return pPlayerMgr->IsHoldMode(); };
    f.isEventMode = [] { return pPlayerMgr->IsEventMode(); };
    f.damagePlayer = [](PxSint32 pid, const char* name, PxBool force) {
        return pPlayerMgr->DamagePlayer(pid, name, force);
    };
    f.isHoldSkipMode = [] { return pPlayerMgr->IsHoldSkipMode(); };
    f.isSelectMode = [] { return pPlayerMgr->IsSelectMode(); };
    f.isResultMode = [] { return pPlayerMgr->IsResultMode(); };
    f.setHoldMode = [](PxBool skip) { pPlayerMgr->SetHoldMode(skip); };
    f.setSelectMode = [] { pPlayerMgr->SetSelectMode(); };
    f.setEventMode = [] { pPlayerMgr->SetEventMode(); };
    f.setResultMode = [] { pPlayerMgr->SetResultMode(); };
    f.setEndingMode = [] { pPlayerMgr->SetEndingMode(); };
    f.resetHoldMode = [] { pPlayerMgr->ResetHoldMode(); };
    f.resetSelectMode = [] { pPlayerMgr->ResetSelectMode(); };
    f.resetEventMode = [] { pPlayerMgr->ResetEventMode(); };
    f.resetResultMode = [] { pPlayerMgr->ResetResultMode(); };
    f.getPlayerPosition = [](PxVector* pos, PxSint32 pid, PxFloat32 rate, PxBool lr) {
        return pPlayerMgr->GetPlayerPosition(pos, pid, rate, lr);
    };
    f.getPlayerTarget = [](PxVector* tgt, PxSint32 pid) { return pPlayerMgr->GetPlayerTarget(tgt, pid); };
    f.getPlayerShotVector = [](PxVector* v, PxVector* r, PxVector* l, PxVector* local, PxSint32 pid) {
        return pPlayerMgr->GetPlayerShotVector(v, r, l, local, pid);
    };
    f.getPlayerShot2DPosition = [](PxSint32 pid, PxFloat32* x, PxFloat32* y, PxBool* shot, PxBool* in) {
        pPlayerMgr->GetPlayerShot2DPosition(pid, x, y, shot, in);
    };
    f.getNowPlayer = [](PxBool chkCont) { return pPlayerMgr->GetNowPlayer(chkCont); };
    f.getUntilPlayer = [] { return pPlayerMgr->GetUntilPlayer(); };
    f.getPlayerLife = [](PxSint32 pid) { return pPlayerMgr->GetPlayerLife(pid); };
    f.getOneCoinFlag = [] { return pPlayerMgr->GetOneCoinFlag(); };
    f.canDamagePlayer = [](PxSint32 pid) { return pPlayerMgr->CanDamagePlayer(pid); };
    f.sendMessage = [](PxSint32 pid, PxSint32 msg, PxSint32 p0, PxSint32 p1) {
        pPlayerMgr->SendMessage(pid, msg, p0, p1);
    };
    f.checkGameContinue = [] { return pPlayerMgr->CheckGameContinue(); };
    f.endContinue = [](PxSint32 pid) { pPlayerMgr->EndContinue(pid); };
    f.isWaitContinue = [](PxSint32 pid) { return pPlayerMgr->IsWaitContinue(pid); };
    f.getFineShotCombo = [](PxSint32 pid, bool real) { return pPlayerMgr->getFineShotCombo(pid, real); };
    f.cancelFineShotCombo = [](PxSint32 pid) { pPlayerMgr->cancelFineShotCombo(pid); };
    f.getStageCount = &StageCount;
    f.getTotalCount = &TotalCount;
    f.getFineShotCount = [](PxSint32 pid, PxSint32 stage, PxSint32 select) {
        return pPlayerMgr->getFineShotCount(pid, stage, select);
    };
    f.getTotalFineShotCount = [](PxSint32 pid, PxSint32 select) {
        return pPlayerMgr->getTotalFineShotCount(pid, select);
    };
    f.getEventCount = [](PxSint32 stage) { return pPlayerMgr->getEventCount(stage); };
    f.getTotalEventCount = [] { return pPlayerMgr->getTotalEventCount(); };
    f.evalStageResult = [](PxSint32 stage) { pPlayerMgr->evalStageResult(stage); };
    f.evalTotalResult = [] { pPlayerMgr->evalTotalResult(); };
    // The name is turned into a std::string on the way, so it must not be null.
    f.pickupItem = [](PxSint32 pid, const char* name) { pPlayerMgr->pickupItem(pid, name); };
    f.addLife = [](PxSint32 pid, PxSint32 life, PxBool bonus) { pPlayerMgr->addLife(pid, life, bonus); };
    f.addRageLevel = [](PxSint32 pid, PxFloat32 rage) { pPlayerMgr->addRageLevel(pid, rage); };
    f.getPlayerParam = [](PxSint32 pid, PxSint32 kind, PxSint32 arg) {
        return pPlayerMgr->GetPlayerParam(pid, kind, arg);
    };
    f.init = [] { pPlayerMgr->Init(); };
    f.calcTargetVector = [] { pPlayerMgr->CalcTargetVector(); };
    f.stageParameterInit = [] { pPlayerMgr->StageParameterInit(); };
    f.changePlayerWeapon = [](PxSint32 type) { pPlayerMgr->changePlayerWeapon(type); };
    f.getPlayerWeaponType = [] { return pPlayerMgr->getPlayerWeaponType(); };
    f.startRageModeBGM = [](RAGE_MODE_TYPE mode) { pPlayerMgr->startRageModeBGM(mode); };
    f.stopRageModeBGM = [] { pPlayerMgr->stopRageModeBGM(); };
    f.forceStopRageModeBGM = [] { pPlayerMgr->forceStopRageModeBGM(); };
    return f;
}
// Built once during static initialization, before a manager exists; that works because building it
// stores functions and calls none of the manager's methods. The constructor passes its address on,
// so it needs static lifetime.
const KalvretPlayerMgrFuncs kFuncs = MakeFuncs();

#if PX_DEBUG
// Must be set before the manager is constructed, since the constructor adds its entries at that
// moment. The pointer is kept, not a copy, so the menu has to outlive its use here.
const PlayerMgrDebugMenu* s_menu = nullptr;
#endif

}  // namespace

const PlayerWeaponParam& PlMgr_GetPlayerWeapnParam(PxSint32 type)
{
    // Static, because the caller gets a reference that must stay valid after the return.
    static const PlayerWeaponParam kNone;
    if (!PLMGR_VERIFY(pPlayerMgr != NULL)) return kNone;
    return pPlayerMgr->getWeaponParam(type);
}

// ---- [construction] ----------------------------------------------------------------

#if PX_DEBUG
void PlayerMgr_SetDebugMenu(const PlayerMgrDebugMenu* menu) { s_menu = menu; }

namespace {
void CmdChargeRage(void*)
{
    if (!pPlayerMgr) return;
    pPlayerMgr->addRageLevel(0, 100.0f);
    pPlayerMgr->addRageLevel(1, 100.0f);
}
void AfterWeaponType(void*)
{
    // The menu has already written the new value into weapon_type_ itself. Passing the same value
    // through changePlayerWeapon brings both players in line with it.
    if (pPlayerMgr) pPlayerMgr->changePlayerWeapon(pPlayerMgr->getPlayerWeaponType());
}
void CmdKillAround(void*)
{
    if (!pPlayerMgr) return;
    PxSint32 pid = pPlayerMgr->GetNowPlayer(0);
    if (pid < 0) return;
    // GetNowPlayer answers 2 when both play, but the attack needs one player to be credited, so
    // player one is taken.
    if (pid == PID_BOTH) pid = PID_ONE;
    SAPCollisionSphere sphere{};
    sphere.radius = 10000.0f;
    // With both playing, the centre lies 5 units to the left of the camera, because
    // GetPlayerPosition applies the side offset; with one player it is the camera's own point. The
    // radius of 10000 makes the shift irrelevant.
    pPlayerMgr->GetPlayerPosition(&sphere.center, pid, 1.0f, 0);
    HitState* state = nullptr;
    GunCollisionManager::instance()->attack(sphere, PxUint32(pid), 1000, &state, 0);
}
void CmdKillPlayer(void* data)
{
    // The player index travels in the pointer value itself: 0 for P1, which is a null pointer, and
    // 1 for P2. It is never dereferenced.
    const PxSint32 pid = PxSint32(reinterpret_cast<intptr_t>(data));
    // The argument 1 demands exactly PM_GAME, so the command does nothing to a player who is held,
    // selecting or in an event.
    if (pPlayerMgr && pPlayerMgr->CheckPlayerAlive(pid, 1)) pPlayerMgr->suicidePlayer(pid);
}
}  // namespace
#endif

CPlayerMgr::CPlayerMgr(VlTask* parentTask) : VlTask(parentTask)
{
    // Set before the table and the alive test are handed out below, since both reach the manager
    // through this pointer.
    pPlayerMgr = this;
    m_HoldFlag = m_HoldSkipFlag = m_SelectFlag = m_EventMode = m_ResultFlag = 0;
    weapon_type_ = 0;
    // Both players and the music task are given this manager as their parent. The destructor does
    // not delete them itself.
    m_pCPlayer[0] = new CPlayer(this, 0);
    m_pCPlayer[1] = new CPlayer(this, 1);
    m_pRageBGMTask = new RageBGMTask(this);
    KalvretSetPlayerMgrFuncs(&kFuncs);
    Kalvret::NativeData::AttackWaitSetPlayerAliveFunc(&AttackWaitAlive);
#if PX_DEBUG
    if (s_menu) {
        const struct {
            const char* item;
            PxUint32* flag;
        } toggles[] = {
            {"DebugDisp", &g_PlMgr_DebugDisp},       {"TargetDisp", &g_PlMgr_TargetDisp},
            {"RecoilShock", &g_PlMgr_RecoilFlag},    {"InfiniteBullet", &g_PlMgr_InfiniteBullet},
            {"Immortal", &g_PlMgr_Immortal},         {"InfiniteRage", &g_PlMgr_InfiniteRage},
        };
        // The flags are globals, so their addresses stay valid beyond this manager, and the
        // settings carry over to the next one.
        for (const auto& t : toggles) s_menu->addToggle("Player", t.item, t.flag);
        s_menu->addCommand("Player", "Charge Rage", &CmdChargeRage, nullptr);
        // Here the menu receives the address of a member, which is why the destructor has to take
        // the entries out again. The limits 0 and 2 bound what the menu can write.
        s_menu->addAdjustInt("Player", "WeaponType", &weapon_type_, 0, 2, "%d", &AfterWeaponType, nullptr);
        s_menu->addCommand("Player", "Kill Around", &CmdKillAround, nullptr);
        s_menu->addCommand("Player", "Kill P1", &CmdKillPlayer, reinterpret_cast<void*>(intptr_t(0)));
        s_menu->addCommand("Player", "Kill P2", &CmdKillPlayer, reinterpret_cast<void*>(intptr_t(1)));
    }
#endif
}

CPlayerMgr::~CPlayerMgr()
{
    m_pRageBGMTask = nullptr;
    // If a second manager was constructed before this one is destroyed, the pointer and the table
    // already serve the newer one. Clearing them without this test would cut it off.
    if (pPlayerMgr == this) {
        pPlayerMgr = nullptr;
        KalvretSetPlayerMgrFuncs(nullptr);
        Kalvret::NativeData::AttackWaitSetPlayerAliveFunc(nullptr);
    }
#if PX_DEBUG
    // The menu still holds addresses inside this object, so the entries go with it. The remove
    // function is optional and is tested before the call.
    if (s_menu && s_menu->remove) s_menu->remove("Player", nullptr);
#endif
}

void new_PlayerMgr(VlTask* parentTask)
{
    // The pointer is not returned; later users reach the manager through pPlayerMgr, which the
    // constructor has set.
    CPlayerMgr* mgr = new CPlayerMgr(parentTask);
    const std::string dir = GetModuleDir();
    mgr->loadPlayerConfig((dir + kPlayerConfigFile).c_str());
    mgr->loadItem(dir + kItemConfigFile);
    // Comes last because it gives starting players their mode and service life, which should
    // happen with the configuration and the items already loaded.
    mgr->checkStartPlayer();
}

// The gate for methods that take exactly one player. An id of 2 is refused here like any other
// outside 0 and 1: the debug configuration stops, the release configuration gets null, and callers
// turn that into a neutral answer.
CPlayer* CPlayerMgr::Checked(PxSint32 pid) const
{
    if (!PLMGR_VERIFY(PID_One <= pid && pid <= PID_Two)) return nullptr;
    return m_pCPlayer[pid];
}

// ---- [modes] ---------------------------------------------------------------------

void CPlayerMgr::SetHoldMode(PxBool skipflag)
{
    m_HoldFlag = 1;
    m_HoldSkipFlag = skipflag;
    // A hold replaces the other three modes. Their flags are cleared directly, without the
    // matching reset, because the loop below moves the playing players straight on to the hold.
    m_SelectFlag = m_EventMode = m_ResultFlag = 0;
    for (CPlayer* p : m_pCPlayer) {
        // Players who are not in the game, for instance in standby or on the continue screen, keep
        // their mode.
        if (p->CheckPlayerGameMode(0)) p->SetPlayerMode(PM_GAME_HOLD);
    }
}

void CPlayerMgr::ResetHoldMode()
{
    m_HoldFlag = m_HoldSkipFlag = 0;
    for (CPlayer* p : m_pCPlayer) {
        // Only players still in the hold are sent back, and they restart at PM_GAMEINIT rather
        // than in the mode they had before. One who has moved on in the meantime is left alone.
        if (p->GetPlayerMode() == PM_GAME_HOLD) p->SetPlayerMode(PM_GAMEINIT);
    }
}

namespace {
// Select, event and result exclude each other and end a hold.
void EnterExclusive(CPlayerMgr* m, PxBool& own, PxSint32 mode)
{
    // own must be a reference to one of the three flags inside m, because the lines below
    // recognise it by its address. With SetEventMode, for example, m_EventMode becomes 1, then the
    // select and result flags are cleared while the event flag is skipped.
    own = 1;
    // Held players pass through PM_GAMEINIT here, and the loop below then moves them to the new
    // mode if they count as playing.
    if (m->m_HoldFlag) m->ResetHoldMode();
    if (&own != &m->m_SelectFlag) m->m_SelectFlag = 0;
    if (&own != &m->m_EventMode) m->m_EventMode = 0;
    if (&own != &m->m_ResultFlag) m->m_ResultFlag = 0;
    for (CPlayer* p : m->m_pCPlayer) {
        if (p->CheckPlayerGameMode(0)) p->SetPlayerMode(mode);
    }
}
void LeaveMode(CPlayerMgr* m, PxBool& own, PxSint32 mode)
{
    own = 0;
    for (CPlayer* p : m->m_pCPlayer) {
        // The test on the mode makes a late reset harmless to its successor: once the event mode
        // has moved the players out of PM_GAME_SELECT, ResetSelectMode finds nobody to send back
        // and only clears its own flag.
        if (p->GetPlayerMode() == mode) p->SetPlayerMode(PM_GAMEINIT);
    }
}
}  // namespace

void CPlayerMgr::SetSelectMode() { EnterExclusive(this, m_SelectFlag, PM_GAME_SELECT); }
void CPlayerMgr::SetEventMode() { EnterExclusive(this, m_EventMode, PM_GAME_EVENT); }
void CPlayerMgr::SetResultMode() { EnterExclusive(this, m_ResultFlag, PM_GAME_RESULT); }
void CPlayerMgr::ResetSelectMode() { LeaveMode(this, m_SelectFlag, PM_GAME_SELECT); }
void CPlayerMgr::ResetEventMode() { LeaveMode(this, m_EventMode, PM_GAME_EVENT); }
void CPlayerMgr::ResetResultMode() { LeaveMode(this, m_ResultFlag, PM_GAME_RESULT); }

// The ending has no flag of its own and leaves the other flags as they are. It changes the modes
// of the playing players and nothing else.
void CPlayerMgr::SetEndingMode()
{
    for (CPlayer* p : m_pCPlayer) {
        if (p->CheckPlayerGameMode(0)) p->SetPlayerMode(PM_GAME_END);
    }
}

// ---- [players] -------------------------------------------------------------------

namespace {
// Folds two answers into one id: both give 2, the first alone 0, the second alone 1, neither -1.
// The result can be used as a player id except for -1, which callers must test first.
PxSint32 Who(bool a, bool b) { return a && b ? 2 : a ? 0 : b ? 1 : -1; }
}  // namespace

PxSint32 CPlayerMgr::GetNowPlayer(PxBool chkCont) const
{
    return Who(m_pCPlayer[0]->CheckPlayerGameMode(chkCont), m_pCPlayer[1]->CheckPlayerGameMode(chkCont));
}

// Asks the play flag and not the current mode, which is what sets it apart from GetNowPlayer.
PxSint32 CPlayerMgr::GetUntilPlayer() const { return Who(m_pCPlayer[0]->GetPlayFlag(), m_pCPlayer[1]->GetPlayFlag()); }

PxBool CPlayerMgr::GetPlayerPosition(PxVector* pPos, PxSint32 pid, PxFloat32 DiffRate, PxBool LRFlag)
{
    if (!pPos) return 0;
    // For both players the camera's own position is the answer, and DiffRate and LRFlag have no
    // influence.
    if (pid == PID_BOTH) return PlayerCamera_GetCamPosition(pPos);
    Verify(pid == PID_One || pid == PID_Two, "0", __LINE__);
    PxVector local(0.0f, 0.0f, 0.0f, 1.0f);
    // A single player stands at the camera. The sideways shift applies when both play, or when the
    // caller asks for it with LRFlag.
    if ((pid == PID_ONE || pid == PID_TWO) && (GetNowPlayer(0) == PID_BOTH || LRFlag)) {
        // DiffRate scales the distance between the two: at 0.5 player one gets x = -2.5 and player
        // two x = +2.5, at 0 they coincide.
        local.x = (pid == PID_ONE ? -kPlayerSideOffset : kPlayerSideOffset) * DiffRate;
    }
    PxMatrix view;
    // Gives the inversion below a defined input whatever the camera call writes.
    PxMatrixUnit(view);
    PlayerCamera_GetCamMatrix(&view);
    PxMatrix inverse;
    // The offset is expressed in the camera's space, so the inverse of the camera matrix is needed
    // to carry it into the world. The shift thus follows the camera as it turns, instead of the
    // world's x axis.
    PxMatrixInvert(inverse, view);
    PxMatrixCalcPoint(*pPos, inverse, local);
    return 1;
}

// The player id is ignored: both players share the one camera target.
PxBool CPlayerMgr::GetPlayerTarget(PxVector* pTgt, PxSint32) { return pTgt ? PlayerCamera_GetCamTarget(pTgt) : 0; }

PxBool CPlayerMgr::GetPlayerShotVector(PxVector* pVec, PxVector* pRVec, PxVector* pLVec, PxVector* pVecLocal,
                                       PxSint32 pid)
{
    // There is no common shot vector, so player one answers for both. With any other id the
    // outputs stay untouched and 0 is returned.
    if (pid == PID_BOTH) pid = PID_ONE;
    if (pid != PID_ONE && pid != PID_TWO) return 0;
    m_pCPlayer[pid]->GetPlayerShotVector(pVec, pRVec, pLVec, pVecLocal);
    return 1;
}

void CPlayerMgr::GetPlayerShot2DPosition(PxSint32 pid, PxFloat32* pX, PxFloat32* pY, PxBool* pShot, PxBool* pInScreen)
{
    if (pid == PID_BOTH) pid = PID_ONE;
    // In release a refused id leaves the four outputs as the caller set them, and no return value
    // tells of it, so they should be initialized before the call.
    if (!Verify(pid == PID_ONE || pid == PID_TWO, "0", __LINE__)) return;
    m_pCPlayer[pid]->GetPlayerShot2DPosition(pX, pY, pShot, pInScreen);
}

void CPlayerMgr::CalcTargetVector()
{
    for (CPlayer* p : m_pCPlayer) p->CalcTargetVector();
}

void CPlayerMgr::StageParameterInit()
{
    for (CPlayer* p : m_pCPlayer) p->StageParameterInit();
}

// A shake without end left from the last stage is stopped.
void CPlayerMgr::Init()
{
    PxVector vec{};
    PxFloat32 frame = 0.0f;
    PxAngle rot = 0;
    PxSint32 type = 0;
    // The frame count -1 marks a shake without end. It is a marker and not a computed value, so
    // the exact comparison holds. A shake with a real length is left to run out.
    if (PlayerCamera_GetShakeParam(&vec, &frame, &rot, &type) && frame == -1.0f) {
        PxVector none(0.0f, 0.0f, 0.0f, 0.0f);
        PlayerCamera_SetShake(&none, 0.0f, 0, 2, 0.0f);
    }
}

// ---- [damage and continue] -------------------------------------------------------

PxSint32 CPlayerMgr::GetPlayerLife(PxSint32 pid) const
{
    // A player outside the game counts as 0 whatever number of lives is stored. With 3 lives for
    // player one and player two not playing, the request for both gives 3.
    auto life = [this](int i) { return m_pCPlayer[i]->CheckPlayerGameMode(0) ? m_pCPlayer[i]->GetLife() : 0; };
    if (pid == PID_ONE || pid == PID_TWO) return life(pid);
    if (pid == PID_BOTH) return PxAddSat(life(0), life(1));   // lives from the player configuration
    return 0;
}

PxBool CPlayerMgr::DamagePlayer(PxSint32 pid, const char* atk_name, PxBool force)
{
    if (pid == PID_ONE || pid == PID_TWO) return m_pCPlayer[pid]->DamagePlayer(atk_name, 0, force);
    if (pid != PID_BOTH) return 0;
    // The second argument tells a player that the hit is aimed at both. The individual results are
    // dropped, so the answer is 1 even if neither player lost a life.
    m_pCPlayer[0]->DamagePlayer(atk_name, 1, force);
    m_pCPlayer[1]->DamagePlayer(atk_name, 1, force);
    return 1;
}

PxBool CPlayerMgr::CanDamagePlayer(PxSint32 pid)
{
    // The camera can rule out damage for everybody, so it is asked before the id is even looked
    // at.
    if (PlayerCamera_GetCamCtrlMode() == kCamCtrlModeNoDamage || PlayerCamera_GetInterpFlag()) return 0;
    if (pid == PID_ONE || pid == PID_TWO) return m_pCPlayer[pid]->CanDamagePlayer(0);
    if (!PLMGR_VERIFY(pid == PID_One || pid == PID_Two || pid == PID_Both)) return 0;
    // One vulnerable player is enough here, whereas CheckPlayerAlive wants both for the same id.
    return m_pCPlayer[0]->CanDamagePlayer(0) || m_pCPlayer[1]->CanDamagePlayer(0);
}

PxBool CPlayerMgr::GetOneCoinFlag() const
{
    return m_pCPlayer[0]->GetOneCoinFlag() && m_pCPlayer[1]->GetOneCoinFlag();
}

void CPlayerMgr::suicidePlayer(PxSint32 pid)
{
    if (CPlayer* p = Checked(pid)) p->Suicide();
}

PxBool CPlayerMgr::CheckGameContinue()
{
    // The continue begins only when neither player is in the game; while one still plays, nothing
    // changes and 0 is returned.
    if (GetNowPlayer(0) != -1) return 0;
    // The notification is a side effect inside the check. It still runs in release because Verify
    // is a function; a check that is compiled out would lose the message.
    Verify(GmMgr_NotifyMessage(4) != 0, "0", __LINE__);   // only without a game manager
    for (CPlayer* p : m_pCPlayer) {
        // A player in standby is not drawn into the continue. The others are put into its first
        // mode.
        if (p->GetPlayerMode() != PM_STANDBY) p->SetPlayerMode(PM_GAMECONTINIT);
    }
    return 1;
}

PxBool CPlayerMgr::CheckPlayerAlive(PxSint32 pid, PxBool in_game_mode) const
{
    // The strict test accepts PM_GAME alone, so a player in PM_GAME_HOLD fails it. The loose one
    // leaves the decision to CheckPlayerGameMode.
    auto alive = [this, in_game_mode](int i) {
        const CPlayer* p = m_pCPlayer[i];
        return in_game_mode ? p->GetPlayerMode() == PM_GAME : p->CheckPlayerGameMode(0) != 0;
    };
    if (pid == PID_ONE || pid == PID_TWO) return alive(pid);
    // Both must be alive: with only player one playing, a request for id 2 gives 0.
    if (pid == PID_BOTH) return alive(0) && alive(1);
    return 0;
}

void CPlayerMgr::EndContinue(PxSint32 pid)
{
    if (pid == PID_ONE || pid == PID_TWO) m_pCPlayer[pid]->EndContinue();
    else if (pid == PID_BOTH) {
        m_pCPlayer[0]->EndContinue();
        m_pCPlayer[1]->EndContinue();
    }
}

PxBool CPlayerMgr::IsWaitContinue(PxSint32 pid) const
{
    const CPlayer* p = Checked(pid);
    // This is a range over the order of the mode values, so a mode inserted between PM_CONTINIT
    // and PM_GAMECONT counts as waiting too.
    return p && p->GetPlayerMode() >= PM_CONTINIT && p->GetPlayerMode() <= PM_GAMECONT;
}

void CPlayerMgr::checkStartPlayer()
{
    // Outside the game mode the start flags are left standing, so they can still be used by a
    // later call.
    if (GetMainMode() != MAINMODE_GAME) return;
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!CreditMgr_GetStartFlag(pid)) continue;
        m_pCPlayer[pid]->SetPlayerMode(PM_CHARAINIT);
        ConfigMgr_SetBookPlGameStart(pid);
        m_pCPlayer[pid]->SetStartServiceLife();
    }
    // Clears the flags for both players at once, so it has to follow the loop: inside it, the
    // first player's start would wipe out the second's. Without it another call would start the
    // same players again.
    CreditMgr_ResetStartFlag();
}

// ---- [scoring] -------------------------------------------------------------------

void CPlayerMgr::onHitShot(PxSint32 pid, PxSint32 type)
{
    if (CPlayer* p = Checked(pid)) p->onHitShot(type);
}

PxBool CPlayerMgr::isRageMode(PxSint32 pid) const
{
    const CPlayer* p = Checked(pid);
    return p && p->IsRageMode();
}

PxSint32 CPlayerMgr::getFineShotCombo(PxSint32 pid, bool real) const
{
    const CPlayer* p = Checked(pid);
    return p ? p->getFineShotCombo(real) : 0;
}

void CPlayerMgr::cancelFineShotCombo(PxSint32 pid)
{
    if (CPlayer* p = Checked(pid)) p->cancelFineShotCombo();
}

void CPlayerMgr::pickupItem(PxSint32 pid, const std::string& name)
{
    CPlayer* p = Checked(pid);
    if (!p) return;
    // Looked up with find because the index operator would add an empty item for an unknown name.
    // Such a name is reported and the player stays unchanged.
    const auto it = m_ItemMap.find(name);
    if (it == m_ItemMap.end()) {
        PxErrorPrint("unknown item name! %s", name.c_str());
        return;
    }
    p->PickupItem(it->second);
}

void CPlayerMgr::addLife(PxSint32 pid, PxSint32 life, PxBool bonus)
{
    CPlayer* p = Checked(pid);
    if (!p) return;
    // The return value is the number of lives that found no room. It matters only when the caller
    // asked for a bonus.
    const PxSint32 over = p->AddLife(life, 0);
    if (!bonus || over <= 0) return;
    const PxSint32 stage = GmMgr_GetStageNo();
    const auto it = m_ItemMap.find("ISD_LIFE_S");
    // The bonus is booked on the next stage, so there must be one: the end stage gives none, and
    // stage + 1 has to stay below STAGE_MAX. The life item must also be known, as its score is the
    // price of one life.
    if (stage < 0 || stage >= GetEndStageNo() || stage + 1 >= STAGE_MAX || it == m_ItemMap.end()) return;
    // With 2 surplus lives and an item score of 1000, a call during stage 3 books 2000 points on
    // stage 4. The multiplication saturates so that a large value cannot wrap around.
    p->AddScore(PxMulSat(it->second.score, over), stage + 1);
}

void CPlayerMgr::addScore(PxSint32 pid, PxSint32 score)
{
    if (CPlayer* p = Checked(pid)) p->AddScore(score, -1);
}

void CPlayerMgr::addRageLevel(PxSint32 pid, PxFloat32 rage)
{
    if (CPlayer* p = Checked(pid)) p->AddRageLevel(rage, 0);
}

void CPlayerMgr::addMedals(PxSint32 pid, PxSint32 num)
{
    // Unlike Checked this lets 2 pass, so the case for both must be handled before the array is
    // indexed below.
    if (!PLMGR_VERIFY(PID_One <= pid && pid <= PID_Both)) return;
    if (pid == PID_BOTH) {
        // Both players get the full number; it is not shared out. The display is told separately
        // for each player, so the count and the screen must be updated as a pair.
        m_pCPlayer[0]->AddMedals(num);
        m_pCPlayer[1]->AddMedals(num);
        uiObjmgr_GetMedal(0, num);
        uiObjmgr_GetMedal(1, num);
        return;
    }
    m_pCPlayer[pid]->AddMedals(num);
    uiObjmgr_GetMedal(pid, num);
}

void CPlayerMgr::SendMessage(PxSint32 pid, PxSint32 msgid, PxSint32 param0, PxSint32 param1)
{
    if (pid == PID_ONE || pid == PID_TWO) m_pCPlayer[pid]->SendMessage(msgid, param0, param1);
    else if (pid == PID_BOTH) {
        m_pCPlayer[0]->SendMessage(msgid, param0, param1);
        m_pCPlayer[1]->SendMessage(msgid, param0, param1);
    }
}

PxSint32 CPlayerMgr::GetPlayerParam(PxSint32 pid, PxSint32 paramkind, PxSint32 arg, PxSint32) const
{
    // One answer cannot stand for two players, so the id for both gives 0 here.
    if (pid != PID_ONE && pid != PID_TWO) return 0;
    const CPlayer* p = m_pCPlayer[pid];
    switch (paramkind) {
    // These kinds are answered by the player itself. The numbers absent from the switch, such as
    // 2, 6 and 14, end in the default and give 0.
    case 0: case 1: case 3: case 4: case 5: case 7: case 8: case 9: case 11:
        return p->GetPlayerParam(paramkind, arg);
    // Here arg selects the kind of fine shot, and the stage is the current one.
    case 10: return p->GetFineShotCount(GmMgr_GetStageNo(), arg);
    case 12: return p->GetRageLevel();
    case 13: return p->IsRageMode() ? 1 : 0;
    case 15: return p->GetContinueTimer();
    default: return 0;
    }
}

// ---- [counts] --------------------------------------------------------------------

namespace {
// A negative stage means the current one: -1 during stage 3 becomes 3. The shot and hit counts use
// this; the other getters pass the stage on as it came.
PxSint32 OrCurrent(PxSint32 stage) { return stage < 0 ? GmMgr_GetStageNo() : stage; }
// A value that is too large stops the debug configuration, while a negative one is refused
// quietly. In both cases the callers answer 0.
bool ValidSelect(PxSint32 select) { return PLMGR_VERIFY(select < FINESHOT_MAX) && select >= 0; }
}  // namespace

// Declares p and may leave the calling method, so it must stand first in the body, and the method
// needs a parameter named pid. Counts pass 0 as the refused answer, grades and the rank pass -1.
#define PLMGR_PLAYER_OR(value) \
    const CPlayer* p = Checked(pid); \
    if (!p) return value

PxSint32 CPlayerMgr::getShotCount(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(0);
    return p->GetShotCount(OrCurrent(stage));
}
PxSint32 CPlayerMgr::getHitShotCount(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(0);
    return p->GetHitShotCount(OrCurrent(stage));
}
PxSint32 CPlayerMgr::getFineShotCount(PxSint32 pid, PxSint32 stage, PxSint32 select) const
{
    PLMGR_PLAYER_OR(0);
    return ValidSelect(select) ? p->GetFineShotCount(stage, select) : 0;
}
PxSint32 CPlayerMgr::getClearEventCount(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(0);
    return p->GetClearEventCount(stage);
}
PxSint32 CPlayerMgr::getMedalCount(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(0);
    return p->GetMedalCount(stage);
}

namespace {
// Adds up every stage slot from 0 to STAGE_MAX - 1, whether or not the stage was played. The
// addition saturates, so a total stays at the limit instead of turning negative.
template <typename F>
PxSint32 SumStages(F f)
{
    PxSint32 sum = 0;
    for (PxSint32 s = 0; s < STAGE_MAX; ++s) sum = PxAddSat(sum, f(s));
    return sum;
}
}  // namespace

PxSint32 CPlayerMgr::getTotalShotCount(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(0);
    return SumStages([p](PxSint32 s) { return p->GetShotCount(s); });
}
PxSint32 CPlayerMgr::getTotalHitShotCount(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(0);
    return SumStages([p](PxSint32 s) { return p->GetHitShotCount(s); });
}
PxSint32 CPlayerMgr::getTotalFineShotCount(PxSint32 pid, PxSint32 select) const
{
    PLMGR_PLAYER_OR(0);
    // Checked once before the sum, so that a bad value stops or is refused here and not once per
    // stage.
    if (!ValidSelect(select)) return 0;
    return SumStages([p, select](PxSint32 s) { return p->GetFineShotCount(s, select); });
}
PxSint32 CPlayerMgr::getTotalClearEventCount(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(0);
    return SumStages([p](PxSint32 s) { return p->GetClearEventCount(s); });
}
PxSint32 CPlayerMgr::getTotalMedalCount(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(0);
    return SumStages([p](PxSint32 s) { return p->GetMedalCount(s); });
}
PxSint32 CPlayerMgr::getTotalScore(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(0);
    return SumStages([p](PxSint32 s) { return p->GetStageScore(s); });
}
PxSint32 CPlayerMgr::getStageScoreGrade(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(-1);
    return p->GetStageScoreGrade(stage);
}
PxSint32 CPlayerMgr::getStageAccuracyGrade(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(-1);
    return p->GetStageAccuracyGrade(stage);
}
PxSint32 CPlayerMgr::getStageFineShotGrade(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(-1);
    return p->GetStageFineShotGrade(stage);
}
PxSint32 CPlayerMgr::getStageEventGrade(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(-1);
    return p->GetStageEventGrade(stage);
}
PxSint32 CPlayerMgr::getStageHollinGrade(PxSint32 pid, PxSint32 stage) const
{
    PLMGR_PLAYER_OR(-1);
    return p->GetStageHollinGrade(stage);
}
PxSint32 CPlayerMgr::getTotalTorvoRate(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(0);
    return p->GetTotalTorvoRate();
}
PxSint32 CPlayerMgr::getTotalRank(PxSint32 pid) const
{
    PLMGR_PLAYER_OR(-1);
    return p->GetTotalRank();
}
#undef PLMGR_PLAYER_OR

void CPlayerMgr::evalStageResult(PxSint32 stage)
{
    // Only players in the game at this moment are evaluated, and with nobody playing nothing
    // happens. The call therefore has to come before the players leave their game modes.
    const PxSint32 now = GetNowPlayer(0);
    if (now == PID_ONE || now == PID_TWO) m_Evaluator_.evalStageResult(m_pCPlayer[now], stage);
    else if (now == PID_BOTH) {
        m_Evaluator_.evalStageResult(m_pCPlayer[0], stage);
        m_Evaluator_.evalStageResult(m_pCPlayer[1], stage);
    }
}

void CPlayerMgr::evalTotalResult()
{
    const PxSint32 now = GetNowPlayer(0);
    if (now == PID_ONE || now == PID_TWO) m_Evaluator_.evalTotalResult(m_pCPlayer[now]);
    else if (now == PID_BOTH) {
        m_Evaluator_.evalTotalResult(m_pCPlayer[0]);
        m_Evaluator_.evalTotalResult(m_pCPlayer[1]);
    }
}

const PlayerWeaponParam& CPlayerMgr::getWeaponParam(PxSint32 type) const
{
    // A reference has to refer to something, so a refused type falls back to the first entry.
    if (!PLMGR_VERIFY(type < PWEAPON_MAX) || type < 0) return weapon_param_[0];
    return weapon_param_[type];
}

void CPlayerMgr::changePlayerWeapon(PxSint32 type)
{
    // A refused type leaves both the stored value and the players as they were, so the two cannot
    // drift apart.
    if (!PLMGR_VERIFY(type < PWEAPON_MAX) || type < 0) return;
    weapon_type_ = type;
    // There is one weapon type for the whole game, so both players change together, including one
    // who is not playing.
    for (CPlayer* p : m_pCPlayer) p->ChangeWeapon(type);
}

// ---- [music] ---------------------------------------------------------------------

void CPlayerMgr::startRageModeBGM(RAGE_MODE_TYPE mode)
{
    if (!PLMGR_VERIFY(m_pRageBGMTask != 0) || mode == RAGE_MODE_OFF) return;
    m_pRageBGMTask->start(mode == RAGE_MODE_ON_MAX);
}

void CPlayerMgr::stopRageModeBGM()
{
    if (!PLMGR_VERIFY(m_pRageBGMTask != 0)) return;
    // The music is shared, so it goes on while either player is still in rage. A player's own rage
    // must therefore have ended before this is called, or the call has no effect.
    if (!m_pCPlayer[0]->IsRageMode() && !m_pCPlayer[1]->IsRageMode()) m_pRageBGMTask->stop(false);
}

void CPlayerMgr::forceStopRageModeBGM()
{
    if (PLMGR_VERIFY(m_pRageBGMTask != 0)) m_pRageBGMTask->stop(true);
}

void RageBGMTask::start(bool is_max_mode)
{
    // Silences the previous piece and resets the timer, so that one handle is enough. It must come
    // first, since it would otherwise stop the new sound and clear the values set below.
    stop(true);
    snd_ = SoundMgr_Play(is_max_mode ? SND_BGM_12_ADX : SND_BGM_10_ADX, 1.0f);
    // Lowers the stage music to 65 percent while the rage music plays. Both ways of stopping bring
    // it back to full volume.
    SoundMgr_SetVolumeCategory(kStageMusicCategory, kStageMusicDuringRage);
    running_ = true;
    timer_ = is_max_mode ? kRageMaxMusicFrames : kRageMusicFrames;
}

void RageBGMTask::stop(bool force)
{
    // A forced stop cuts the sound at once and returns to idle. The timer goes to zero so that
    // Main does not treat it as a fade in progress.
    if (force) {
        if (snd_.is_valid()) SoundMgr_Stop(snd_);
        SoundMgr_SetVolumeCategory(kStageMusicCategory, 1.0f);
        snd_.invalidate();
        timer_ = 0.0f;
    } else if (running_) {
        SoundMgr_AutoFadeStartCategory(kRageMusicCategory, PxSint32(kRageFadeFrames), 0.0f, 1);
        SoundMgr_AutoFadeStartCategory(kStageMusicCategory, PxSint32(kRageFadeFrames), 1.0f, 0);
        // The same timer now measures the fade. The handle stays until Main has counted it down.
        timer_ = kRageFadeFrames;
    }
    // Together with the timer this gives three states: running, fading when it is false with time
    // left, and idle when it is false with the timer at zero.
    running_ = false;
}

void RageBGMTask::Main()
{
    const PxFloat32 step = FrameRateMgr_GetDiffByVcntPerSkips();
    if (running_) {
        timer_ -= step;
        // running_ must still be true here, because stop(false) relies on it to begin the fade. At
        // one frame per call, 627.6 drops below zero on call 628, and the fade then takes 45 more.
        if (timer_ <= 0.0f) stop(false);
    } else if (timer_ > 0.0f) {
        timer_ -= step;
        if (timer_ <= 0.0f) {
            // The fade has ended, so the handle is forgotten without a stop call. A later forced
            // stop then finds no valid sound to stop.
            snd_.invalidate();
            timer_ = 0.0f;
        }
    }
}

// ---- [debug] ---------------------------------------------------------------------

void CPlayerMgr::Draw()
{
#if PX_DEBUG
    if (g_PlMgr_DebugDisp) DrawDebug();
#endif
}

void CPlayerMgr::RegisterConfigMenu()
{
#if PX_DEBUG
    if (!s_menu) return;
    const PlayerMgrDebugMenu& m = *s_menu;
    // The callbacks capture nothing and look up the current manager when they run, so an entry
    // that fires without one does nothing.
    auto player = [](void*) { if (pPlayerMgr) pPlayerMgr->applyPlayerParam(nullptr); };
    auto weapon = [](void*) { if (pPlayerMgr) pPlayerMgr->applyWeaponParam(nullptr); };
    // The menu gets the addresses of these members and writes into them directly. The callback
    // afterwards applies the changed set, so a new entry needs the callback that fits its
    // structure.
    PlayerParam& pp = player_param_;
    PlayerWeaponParam& gun = weapon_param_[0];
    PlayerWeaponParam& heli = weapon_param_[PWEAPON_MACHINEGUN];
    const char* cfg = "Player|Config";
    m.addAdjustInt(cfg, "Max Life", &pp.max_life, 1, 10, "%d point", player, nullptr);
    m.addAdjustInt(cfg, "Inital Life", &pp.initial_life, 1, 10, "%d point", player, nullptr);
    m.addAdjustFloat(cfg, "Damage Interval", &pp.dmg_interval, 1.0f, 1.0f, 300.0f, "%.0f frame", player, nullptr);
    m.addAdjustFloat(cfg, "Auto Reload", &pp.auto_reload, 1.0f, 1.0f, 3000.0f, "%.0f frame", player, nullptr);
    m.addAdjustFloat(cfg, "Rage++ onDamage", &pp.spl_rage[0], 0.1f, 0.0f, 100.0f, "%.1f %%", player, nullptr);
    m.addAdjustFloat(cfg, "Rage++ onDamage 2P", &pp.spl_rage[1], 0.1f, 0.0f, 100.0f, "%.1f %%", player, nullptr);
    m.addAdjustFloat(cfg, "Rage--/Frame", &pp.csm_rage, 0.01f, 0.01f, 1.0f, "%.2f/frame", player, nullptr);
    const char* g = "Player|Config|Gun";
    m.addAdjustInt(g, "Ammo", &gun.ammo, 1, 99, "%d", weapon, nullptr);
    m.addAdjustInt(g, "Damage", &gun.damage, 1, 30, "%d point", weapon, nullptr);
    m.addAdjustFloat(g, "Range", &gun.range, 10.0f, 10.0f, 10000.0f, "%.0f *10cm", weapon, nullptr);
    m.addAdjustFloat(g, "Effect Range", &gun.effect_range, 0.1f, 1.0f, 10000.0f, "%.1f *10cm", weapon, nullptr);
    m.addAdjustFloat(g, "Shot Interval", &gun.shot_interval, 0.01f, 1.0f, 300.0f, "%.2f frame", weapon, nullptr);
    m.addAdjustFloat(g, "Reload Period", &gun.reload, 1.0f, 1.0f, 300.0f, "%.0f frame", weapon, nullptr);
    const char* rage[4] = {"Rage++", "Rage++ Quick", "Rage++ Justice", "Rage++ Heroic"};
    const char* rage2[4] = {"Rage++ 2P", "Rage++ 2P Quick", "Rage++ 2P Justice", "Rage++ 2P Heroic"};
    // The order must match the two label lists above. Index 0 of each array belongs to the plain
    // label and index 1 to the 2P label: i = 2 in the second loop ties "Rage++ 2P Justice" to
    // supply_rage_justice[1].
    PxFloat32* supply[4] = {gun.supply_rage, gun.supply_rage_quick, gun.supply_rage_justice, gun.supply_rage_heroic};
    for (int i = 0; i < 4; ++i) m.addAdjustFloat(g, rage[i], &supply[i][0], 0.1f, 0.0f, 100.0f, "%.1f %%    ", weapon, nullptr);
    for (int i = 0; i < 4; ++i) m.addAdjustFloat(g, rage2[i], &supply[i][1], 0.1f, 0.0f, 100.0f, "%.1f %%    ", weapon, nullptr);
    m.addAdjustInt(g, "Rage Damage", &gun.rage_shot_damage, 1, 30, "%d point", weapon, nullptr);
    m.addAdjustFloat(g, "Rage Eff Range", &gun.rage_shot_effect_range, 0.1f, 1.0f, 10000.0f, "%.1f *10cm", weapon, nullptr);
    m.addAdjustFloat(g, "Rage Shot Int", &gun.rage_shot_interval, 0.01f, 1.0f, 300.0f, "%.2f frame", weapon, nullptr);
    const char* h = "Player|Config|Heli";
    m.addAdjustInt(h, "Damage", &heli.damage, 1, 30, "%d point", weapon, nullptr);
    m.addAdjustFloat(h, "Range", &heli.range, 10.0f, 10.0f, 10000.0f, "%.0f *10cm", weapon, nullptr);
    m.addAdjustFloat(h, "Shot Interval", &heli.shot_interval, 0.01f, 1.0f, 300.0f, "%.2f frame", weapon, nullptr);
    m.addAdjustFloat(h, "Offset X", &heli.shot_offset.x, 0.1f, -100.0f, 100.0f, "%.2f *10cm", weapon, nullptr);
    m.addAdjustFloat(h, "Offset Y", &heli.shot_offset.y, 0.1f, -100.0f, 100.0f, "%.2f *10cm", weapon, nullptr);
    m.addAdjustFloat(h, "Offset Z", &heli.shot_offset.z, 0.1f, -100.0f, 100.0f, "%.2f *10cm", weapon, nullptr);
    // The entries above change the values in memory; keeping them takes this separate command.
    m.addCommand(cfg, "Save", [](void*) { if (pPlayerMgr) pPlayerMgr->savePlayerConfig(nullptr); }, nullptr);
#endif
}

void CPlayerMgr::DrawDebug()
{
    const bool vga = ConfigMgr_GetScreenRatio() == 1;
    // c is the unit for the horizontal position and L the first text line. With c = 20 the two
    // players stand at x = 160 and 320, with c = 42 at 336 and 672.
    const PxSint32 c = vga ? 20 : 42, L = vga ? 30 : 48;
    const struct {
        const char* format;
        PxBool flag;
    } flags[] = {
        {"HoldMode   : %d", m_HoldFlag},   {"HoldSkip   : %d", m_HoldSkipFlag}, {"SelectMode : %d", m_SelectFlag},
        {"EventMode  : %d", m_EventMode},  {"ResultMode : %d", m_ResultFlag},
    };
    // The bound 5 must follow the number of rows in the list above. The cast gives the variable
    // argument the type that %d expects.
    for (int i = 0; i < 5; ++i) ZtPrint(12 * c, 8 * (L + i), flags[i].format, PxSint32(flags[i].flag));
    // The mode is used directly as an index, so a new player mode needs its name at the same place
    // in the table.
    ZtPrint(8 * c, 8 * (L + 7), "player1: %s", PlayerModeNameTbl[m_pCPlayer[0]->GetPlayerMode()]);
    ZtPrint(16 * c, 8 * (L + 7), "player2: %s", PlayerModeNameTbl[m_pCPlayer[1]->GetPlayerMode()]);
    // DebugDisp takes a line number here, whereas ZtPrint above takes that number times 8. Two
    // lines further down leaves a gap below the mode names.
    m_pCPlayer[0]->DebugDisp(8 * c, L + 9);
    m_pCPlayer[1]->DebugDisp(16 * c, L + 9);
}
