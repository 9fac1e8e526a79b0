// The player: construction, the task passes, the mode functions and mode
// changes, the counters and scores, the messages and the debug display.
// Sections: [construction] [passes] [modes] [counters] [messages] [debug]
#include "mode/player.h"

#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "HudNotice.h"
#include "IniFileDecl.h"
#include "LEDTask.h"
#include "ModeCtrl.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxTimer.h"
#include "SysRenderPass.h"
#include "zt_harw/ZtPrint.h"

#include <algorithm>
#include <cmath>

// Runs one player as a state machine. In each frame Pre clears the aim and hit flags, Main runs
// down the damage timer and has RunMode call the function of the current mode, and Post follows
// the start button. Mode functions change state through SetPlayerMode, which does the entry work,
// and answer non-zero to run the new mode at once. Entry goes from standby through character init
// and game init into the game; the continue countdown leads back to character init or to standby.
// Scores and counters are kept per stage, mostly for the stage GmMgr reports.
const char PlayerModeNameTbl[PM_MAX][32] = {
    "PM_STANDBY",    "PM_CHARAINIT",   "PM_GAMEINIT",  "PM_GAME",         "PM_GAME_HOLD",
    "PM_GAME_SELECT", "PM_GAME_EVENT", "PM_GAME_RESULT", "PM_GAME_END",   "PM_CONTINIT",
    "PM_CONT",       "PM_GAMECONTINIT", "PM_GAMECONT",
};

namespace {

// At 90 frames a count, 900 frames make a countdown of ten counts.
constexpr PxFloat32 kContinueFrames = 900.0f;
constexpr PxFloat32 kContinueStep = 90.0f;        // one shown count of the continue countdown
// Seven counts of 90: a press cannot shorten the countdown during its first three counts, from 900
// down to 630.
constexpr PxFloat32 kContinueShortenBelow = 630.0f;
constexpr PxSint32 kStartHoldFrames = 3;
constexpr PxFloat32 kDamageVoiceDelay = 12.0f;
constexpr PxSint32 kRankNone = 99;
constexpr int kSightPass = 32;

PxBool InGameMainMode() { return GetMainMode() == MAINMODE_GAME; }

#if PX_DEBUG
// Microseconds of the last Main, Draw and Post of each player.
PxUint32 g_Player_MainTimer[2], g_Player_DrawTimer[2], g_Player_PostTimer[2];
PxUint64 Now() { return PxTimerGetCount(); }
PxUint32 Micro(PxUint64 start) { return PxUint32(PxTimerCountToMicro(PxTimerGetCount() - start)); }
#endif

}  // namespace

#if PX_DEBUG
PxUint32 g_PlMgr_DebugDisp = 0, g_PlMgr_TargetDisp = 1, g_PlMgr_RecoilFlag = 0, g_PlMgr_InfiniteBullet = 0,
         g_PlMgr_Immortal = 0, g_PlMgr_InfiniteRage = 0;
#endif

// ---- [construction] -------------------------------------------------------------

CPlayer::CPlayer(VlTask* parent, PxSint8 id) : VlTask(parent), m_ID(id)
{
    PxMatrixUnit(m_ShotMatrix);
    // Has to exist before Init, which calls Cancel on it.
    m_SoundDelayTask = new SoundDelayTask(this);
    Init();
}

CPlayer::~CPlayer()
{
    CreditMgr_SetAutoStartLamp(m_ID, 0);
    StartLamp_SetMode(m_ID, 0);
    stopShotSE(0);
    stopGunRecoil();
    // The delayed voice goes with the sound delay task, which the task system
    // may already have deleted (children first): it is not touched here.
    m_SoundDelayTask = nullptr;
    PlayerEffect_Destroy(m_pRageEffect);
    m_pRageEffect = nullptr;
}

void CPlayer::Init()
{
    m_PlayerMode = PM_STANDBY;
    m_PlayFlag = 0;
    m_OneCoinFlag = 1;
    m_NeedCharaInit = 1;
    m_InitialLife = ConfigMgr_GetLifeInitial();
    m_MaxLife = ConfigMgr_GetLifeMax();
    m_ServiceLife = 0;
    m_ContServiceRage = 0.0f;
    m_Life = m_InitialLife;
    m_DamageTimer = 0.0f;
    m_AutoReloadPeriod = 240.0f;
    m_AutoReloadTimer = 0.0f;
    m_IniRageLevel = 0;
    m_RageLevel = 0.0f;
    m_RageMode = RAGE_MODE_OFF;
    m_ConsumeRagePerFrame = 0.01f;
    m_pRageEffect = nullptr;
    GunMgr_Init(PxUint8(m_ID), 1);
    m_ShotFlag = 0;
    m_MaxBullet = m_remainBlt = 18;
    m_shotTimer = m_reloadTimer = 0.0f;
    m_StartOnFlag = 0;
    m_CalcTargetFlag = 0;
    m_WeaponType = 0;
    resetWeaponState();
    m_DamageVoiceFlag = 0;
    GameParameterInit();
    m_SoundDelayTask->Cancel();
}

// ---- [passes] --------------------------------------------------------------------

PxFloat32 CPlayer::FramesPassed() const { return FrameRateMgr_GetDiffByVcntPerSkips(); }

// A stage number out of range falls back to 0, so the result can index the per-stage arrays
// without another check, as many methods here do.
PxSint32 CPlayer::CurrentStage()
{
    const PxSint32 stage = GmMgr_GetStageNo();
    return stage >= 0 && stage < STAGE_MAX ? stage : 0;
}

void CPlayer::Pre()
{
    // Main works out the aim only if this flag is still clear, so an aim taken earlier in the
    // frame is not worked out twice.
    m_CalcTargetFlag = 0;
    m_LastHitState.hit = 0;
}

void CPlayer::Main()
{
#if PX_DEBUG
    const PxUint64 start = Now();
#endif
    m_ShotFlag = 0;
    if (!m_CalcTargetFlag) CalcTargetVector();
    if (g_CPauseMgr.CheckLevel(1)) m_DamageTimer = std::max(0.0f, m_DamageTimer - FramesPassed());
    // Asks for the reload notice in each frame in which the magazine is empty and no reload is
    // running.
    if (g_CPauseMgr.CheckLevel(3) && g_CPauseMgr.CheckLevel(1) && m_remainBlt <= 0 && !IsReloading()) {
        uiObjmgr_Reload(m_ID);
    }
    RunMode();
    // Interval minus timer is the time since the timer was last set to the full interval. With an
    // interval of 60 the voice plays once the timer has fallen to 48. The timer stops at 0, so an
    // interval below 12 would never reach the delay. The test follows RunMode because ModeGameInit
    // drops a waiting voice.
    if (g_CPauseMgr.CheckLevel(1) && m_DamageVoiceFlag && m_DamageInterval - m_DamageTimer >= kDamageVoiceDelay) {
        SoundMgr_Play(m_ID == 0 ? SND_V_P01_DMG_01 : SND_V_P02_DMG_01);
        m_DamageVoiceFlag = 0;
    }
#if PX_DEBUG
    // The mask keeps the index inside the two-element timer arrays.
    g_Player_MainTimer[m_ID & 1] = Micro(start);
#endif
}

void CPlayer::Post()
{
#if PX_DEBUG
    const PxUint64 start = Now();
#endif
    const PxBool startOn = GunMgr_GetStartOn(PxUint8(m_ID), 0);
    // Arms the flag again only after it has run out, and only in hold mode while holds may be
    // skipped.
    if (m_PlayerMode == PM_GAME_HOLD && PlMgr_IsHoldSkipMode() && m_StartOnFlag <= 0 && startOn) {
        m_StartOnFlag = kStartHoldFrames;
    }
    // Counts down only in frames without the start signal. From 3 the flag goes to 2, then 1, and
    // reaches 0 in the third such frame, so it outlasts the signal by a short time.
    if (m_StartOnFlag > 0 && !startOn) --m_StartOnFlag;
#if PX_DEBUG
    g_Player_PostTimer[m_ID & 1] = Micro(start);
#endif
}

void CPlayer::Draw()
{
#if PX_DEBUG
    const PxUint64 start = Now();
    if (g_PlMgr_TargetDisp &&
        (m_PlayerMode == PM_GAME || m_PlayerMode == PM_GAME_EVENT || m_PlayerMode == PM_GAME_RESULT) &&
        SysRenderPass_IsEnableRender(kSightPass)) {
        drawSight();
    }
    g_Player_DrawTimer[m_ID & 1] = Micro(start);
#endif
}

void PlayerDrawSight(PxFloat32 x, PxFloat32 y, PxUint32 colour)
{
    // Four triangles of three corners each, above, right, below and left of the centre. Their tips
    // lie 5 units from it and point inward, their bases 10 units away.
    static const PxFloat32 kTri[12][2] = {
        {0, -5}, {3, -10}, {-3, -10}, {5, 0}, {10, 3}, {10, -3},
        {0, 5},  {3, 10},  {-3, 10},  {-5, 0}, {-10, 3}, {-10, -3},
    };
    // The first pass draws the triangles in white at full size, the second draws them 1.3 times as
    // large in the given colour. The upper tip, for example, lies at y - 5 in the first and at y -
    // 6.5 in the second.
    for (int pass = 0; pass < 2; ++pass) {
        const PxFloat32 scale = pass == 0 ? 1.0f : 1.3f;
        ZtPolygonVertex v[12]{};
        for (int i = 0; i < 12; ++i) {
            v[i].x = x + kTri[i][0] * scale;
            v[i].y = y + kTri[i][1] * scale;
            v[i].z = -1.0f;
            v[i].col = pass == 0 ? 0xFFFFFFFFu : colour;
        }
        DvPrimitiveBegin();
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
        DvPrimitiveSetPolygonVertex(v, 12, 3, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
}

// The sight in the debug overlay pass, at the aim point in that pass's
// screen pixels: green in a frame with a shot, else the player's colour.
void CPlayer::drawSight()
{
    // Kept so that the environment can be put back at the end; otherwise later drawing would go on
    // in the overlay pass.
    DvEnv* const previous = DvEnvGet();
    DvEnv* const env = SysRenderPass_SetEnv(kSightPass);
    if (!env) return;
    PxFloat32 w = 0.0f, h = 0.0f;
    PlayerPassSize(env, &w, &h);
    PxFloat32 gx = 0.0f, gy = 0.0f;
    GunMgr_GetGunTarget(&gx, &gy, PxUint8(m_ID), 0);
    // The gun target is scaled by the size of the pass: a gx of 0.5 on a pass 1280 wide gives x =
    // 640.
    PlayerDrawSight(gx * w, gy * h, m_ShotFlag ? kSightShot : m_ID == 0 ? kSightPlayer1 : kSightPlayer2);
    DvEnvSet(previous);
}

// ---- [modes] ---------------------------------------------------------------------

PxBool CPlayer::CheckPlayerGameMode(PxBool chkCont) const
{
    // Relies on the order of the PM_ values: the modes from PM_CHARAINIT to PM_GAME_END are one
    // block and the continue modes follow directly. A new mode has to be placed with this range in
    // mind. Standby is outside in both cases.
    return m_PlayerMode >= PM_CHARAINIT && m_PlayerMode <= (chkCont ? PM_GAMECONT : PM_GAME_END);
}

// Stores the mode and does its entry work, but does not run its mode function; that is left to
// RunMode. A value out of range is refused and the current mode stays. The mode is stored before
// the switch, so the helpers called from it already see the new one.
void CPlayer::SetPlayerMode(PxSint32 mode)
{
    if (mode < PM_STANDBY || mode >= PM_MAX) {
#if PX_DEBUG
        _pxErrorAssertStop("0", __FILE__, __LINE__);
#endif
        return;
    }
    m_PlayerMode = mode;
    switch (mode) {
    case PM_STANDBY:
        StartLamp_SetMode(m_ID, 0);
        m_SoundDelayTask->Cancel();
        break;
    case PM_CHARAINIT:
        m_PlayFlag = 1;
        // ModeCharaInit clears this again. While it is set, ModeGameInit goes through
        // ModeCharaInit before it lets the player into the game.
        m_NeedCharaInit = 1;
        resetWeaponState();
        CreditMgr_SetAutoStartLamp(m_ID, 0);
        StartLamp_SetMode(m_ID, 1);
        LEDTask_Start(m_ID, "ENTRY", -1);
        m_SoundDelayTask->Cancel();
        break;
    // These four cancel the delayed sound and then share the clean-up of the two continue modes,
    // which let a delayed sound play out.
    case PM_GAME_HOLD:
    case PM_GAME_SELECT:
    case PM_GAME_RESULT:
    case PM_GAME_END:
        m_SoundDelayTask->Cancel();
        [[fallthrough]];
    case PM_CONTINIT:
    case PM_GAMECONTINIT:
        PlMgr_forceStopRageModeBGM();
        stopRageMode(0);
        stopShotSE(1);
        stopGunRecoil();
        ReqReload(1);
        break;
    // Unlike the group above, an event does not stop rage mode: ModeGameEvent keeps RageModeProc
    // running.
    case PM_GAME_EVENT:
        stopShotSE(1);
        stopGunRecoil();
        ReqReload(1);
        m_SoundDelayTask->Cancel();
        break;
    default:
        break;
    }
}

// Each mode function answers non-zero to run the (new) mode's function again
// in the same frame.
void CPlayer::RunMode()
{
    // One start press in standby can pass through character init and game init and reach the first
    // game step within a single frame. A mode function that answers non-zero without having
    // changed anything would keep this loop from ending.
    for (;;) {
        PxBool again = 0;
        switch (m_PlayerMode) {
        case PM_STANDBY: again = ModeStandby(); break;
        case PM_CHARAINIT: again = ModeCharaInit(); break;
        case PM_GAMEINIT: again = ModeGameInit(); break;
        case PM_GAME: again = ModeGame(); break;
        case PM_GAME_SELECT: again = ModeGameSelect(); break;
        case PM_GAME_EVENT: again = ModeGameEvent(); break;
        case PM_CONTINIT: again = ModeContInit(); break;
        case PM_CONT: again = ModeCont(); break;
        case PM_GAMECONTINIT: again = ModeGameContInit(); break;
        case PM_GAMECONT: again = ModeGameCont(); break;
        default: break;   // hold, result and end wait
        }
        if (!again) return;
    }
}

PxBool CPlayer::ModeStandby()
{
    if (!g_CPauseMgr.CheckLevel(3) && g_CPauseMgr.GetLevel() != 5) return 0;
    const PxBool canStart = GmMgr_CanStartPlayer();
    // The lamp follows canStart in each standby frame that gets past the pause test, before the
    // button and the credit are looked at.
    CreditMgr_SetAutoStartLamp(m_ID, canStart);
    if (!GunMgr_GetStartOn(PxUint8(m_ID), 0) || !canStart || !CreditMgr_CheckEnoughCredit(m_ID, 0)) return 0;
    CreditMgr_SetAutoStartLamp(m_ID, 0);
    GunMgr_ClearStartPress(PxUint8(m_ID));
    // Clears the scores and counters for a new game. TakeContinue leaves this call out, so a
    // continuing player keeps them.
    GameParameterInit();
    SetPlayerMode(PM_CHARAINIT);
    GmMgr_NotifyMessage(7);
    m_StartOnFlag = kStartHoldFrames;
    SetStartServiceLife();
    // A fresh start gets no extra rage. TakeContinue sets this to the full rage level instead.
    m_ContServiceRage = 0.0f;
    if (InGameMainMode()) {
        ConfigMgr_SetBookPlGameStart(m_ID);
        SoundMgr_Play(SND_SYS_START);
        uiObjmgr_EntryPlayer(m_ID);
    }
    return 1;
}

// Gives the player life, rage and weapon state, then picks the next mode from the state of the
// player manager. The tests run in order, so hold wins over select, select over event and event
// over result; with none of them the player goes to game init. Both service bonuses are cleared
// once added, so they count for one entry only.
PxBool CPlayer::ModeCharaInit()
{
    m_NeedCharaInit = 0;
    m_PlayFlag = 1;
    m_Life = m_InitialLife;
    AddLife(m_ServiceLife, 1);
    m_ServiceLife = 0;
    // An initial life of 0 would send the player from entry to entry in the
    // same frame for ever: it enters with one point.
    if (m_Life <= 0) m_Life = 1;
    m_RageMode = RAGE_MODE_OFF;
    m_RageLevel = PxFloat32(m_IniRageLevel);
    AddRageLevel(m_ContServiceRage, 1);
    m_ContServiceRage = 0.0f;
    m_DamageTimer = m_DamageInterval;
    resetWeaponState();
    if (PlMgr_IsHoldMode()) SetPlayerMode(PM_GAME_HOLD);
    else if (PlMgr_IsSelectMode()) SetPlayerMode(PM_GAME_SELECT);
    else if (PlMgr_IsEventMode()) SetPlayerMode(PM_GAME_EVENT);
    else if (PlMgr_IsResultMode()) SetPlayerMode(PM_GAME_RESULT);
    else SetPlayerMode(PM_GAMEINIT);
    // Comes after SetPlayerMode, whose entry work for hold, select, event and result asks for a
    // reload.
    ChangeWeapon(PlMgr_getPlayerWeaponType());
    return 1;
}

PxBool CPlayer::ModeGameInit()
{
    // Without life, or with character init still due, the player is sent through ModeCharaInit.
    // That leaves at least one point of life and the flag clear, so the next round of RunMode gets
    // past this line.
    if (m_Life <= 0 || m_NeedCharaInit) return ModeCharaInit();
    m_DamageVoiceFlag = 0;
    SetPlayerMode(PM_GAME);
    return 1;
}

PxBool CPlayer::ModeGame()
{
    if (!g_CPauseMgr.CheckLevel(1)) return 0;
    if (!InGameMainMode()) {
        PlMgr_SetHoldMode(1);
        // Non-zero only if the hold request really moved the player to another mode. If the mode
        // is still PM_GAME, the answer is 0 and RunMode leaves its loop.
        return m_PlayerMode != PM_GAME;   // without a manager nothing moves the player
    }
    RageModeProc();
    ShotProc();
    ReloadProc();
    return 0;
}

PxBool CPlayer::ModeGameSelect()
{
    // Shots are the only thing handled while selecting; neither rage nor reload is stepped here.
    if (g_CPauseMgr.CheckLevel(1)) ShotProc();
    return 0;
}

PxBool CPlayer::ModeGameEvent()
{
    if (g_CPauseMgr.CheckLevel(1)) RageModeProc();
    return 0;
}

PxBool CPlayer::ModeContInit()
{
    m_OneCoinFlag = 0;
    // When the manager's check answers yes, no countdown starts here. If the check changed the
    // mode, the new one runs at once; if not, the player stays in PM_CONTINIT and the check is
    // made again next frame.
    if (PlMgr_CheckGameContinue()) return m_PlayerMode != PM_CONTINIT;
    CreditMgr_SetAutoStartLamp(m_ID, 1);
    StartLamp_SetMode(m_ID, 0);
    LEDTask_Start(m_ID, "CONTINUE", -1);
    // Set before the mode changes, because ModeCont runs in this same frame and already takes time
    // off it.
    m_ContinueTimer = kContinueFrames;
    SetPlayerMode(PM_CONT);
    uiObjmgr_Continue(m_ID);
    return 1;
}

// Start pressed with a credit during a continue: the player enters again.
PxBool CPlayer::TakeContinue(PxBool countContinue)
{
    LEDTask_Start(m_ID, "CONTINUE", 0);
    CreditMgr_SetAutoStartLamp(m_ID, 0);
    GunMgr_ClearStartPress(PxUint8(m_ID));
    SetPlayerMode(PM_CHARAINIT);
    GmMgr_NotifyMessage(7);
    // ModeGameCont passes 0, so only a continue taken from the countdown is counted.
    if (countContinue) ++m_ContinueNum[CurrentStage()];
    // A stage of -1 makes AddScore use the current stage.
    AddScore(IniFileDecl::g_IniFile_Common.ScoreContinue, -1);
    m_StartOnFlag = kStartHoldFrames;
    SetContinueServiceLife();
    // Only noted here: ModeCharaInit adds it to the rage level in the next round of RunMode and
    // then clears it.
    m_ContServiceRage = PxFloat32(m_MaxRageLevel);
    uiObjmgr_EntryPlayer(m_ID);
    if (InGameMainMode()) {
        ConfigMgr_SetBookPlGameEnd(m_ID);
        ConfigMgr_SetBookPlGameCont(m_ID);
        SoundMgr_Play(SND_SYS_START);
    }
    return 1;
}

PxBool CPlayer::ModeCont()
{
    const PxUint8 pid = PxUint8(m_ID);
    // Looked at before the timer moves, so a press in the very last frame of the countdown still
    // continues the game.
    if (GunMgr_GetStartOn(pid, 0) && GmMgr_CanStartPlayer() && CreditMgr_CheckEnoughCredit(m_ID, 1)) {
        return TakeContinue(1);
    }
    if (m_ContinueTimer < kContinueShortenBelow && (GunMgr_GetShotPless(pid, 0) || GunMgr_GetSWPress(pid, 0))) {
        // A shot or switch press cuts the timer down to a whole count: 500 / 90 is 5.55, cut to 5,
        // which gives 450. The frames passed are then taken off, so a press in the next frame goes
        // on to 360. Below 90 the result is 0 and the countdown ends in this frame.
        m_ContinueTimer = std::trunc(m_ContinueTimer / kContinueStep) * kContinueStep;
    }
    // With the last boss flag set there is no waiting: the timer is at or below 0 after the next
    // line, and the player goes to standby.
    if (GmMgr_GetLastBossFlag()) m_ContinueTimer = 0.0f;
    m_ContinueTimer -= FramesPassed();
    if (m_ContinueTimer > 0.0f) return 0;
    LEDTask_Start(m_ID, "CONTINUE", 0);
    LEDTask_Start(m_ID, "GAMEOVER", 120);
    if (InGameMainMode()) ConfigMgr_SetBookPlGameEnd(m_ID);
    CreditMgr_SetAutoStartLamp(m_ID, 0);
    SetPlayerMode(PM_STANDBY);
    uiObjmgr_GameOver(m_ID);
    return 1;
}

// Sets up a continue without a countdown: no timer is started, and PM_GAMECONT waits until start
// is pressed with a credit or PLMSG_GAME_RESUME moves the player to PM_CONTINIT.
PxBool CPlayer::ModeGameContInit()
{
    CreditMgr_SetAutoStartLamp(m_ID, 1);
    StartLamp_SetMode(m_ID, 0);
    LEDTask_Start(m_ID, "CONTINUE", -1);
    SetPlayerMode(PM_GAMECONT);
    return 1;
}

PxBool CPlayer::ModeGameCont()
{
    if (!g_CPauseMgr.CheckLevel(3)) return 0;
    const PxUint8 pid = PxUint8(m_ID);
    if (GunMgr_GetShotPless(pid, 0) || GunMgr_GetSWPress(pid, 0)) GmMgr_NotifyMessage(5);
    if (!GunMgr_GetStartOn(pid, 0) || !GmMgr_CanStartPlayer() || !CreditMgr_CheckEnoughCredit(m_ID, 1)) return 0;
    TakeContinue(0);
    // The exclusive or gives the other player's number: 0 becomes 1 and 1 becomes 0.
    uiObjmgr_InvitePlayer(m_ID ^ 1);
    return 1;
}

// ---- [counters] ------------------------------------------------------------------

bool CPlayer::ValidStage(PxSint32 stage)
{
    // A bad stage stops the debug configuration; in release the caller gets false and has to skip
    // its array access.
    if (stage >= 0 && stage < STAGE_MAX) return true;
#if PX_DEBUG
    _pxErrorAssertStop("stage < STAGE_MAX", __FILE__, __LINE__);
#endif
    return false;
}

void CPlayer::AddScore(PxSint32 score, PxSint32 stage)
{
    if (stage < 0) stage = CurrentStage();
    if (!ValidStage(stage)) return;
    m_Score[stage] = PxAddSat(m_Score[stage], score);
}

void CPlayer::AddMedals(PxSint32 n)
{
    // Zero and negative amounts are ignored, so medals cannot be taken away through this method.
    if (n > 0) m_MedalNum[CurrentStage()] = PxAddSat(m_MedalNum[CurrentStage()], n);
}

PxSint32 CPlayer::AddClearEvent(PxSint32 stage)
{
    if (!ValidStage(stage)) return 0;
    // Answers the count after the increment; the 0 above stands for a refused stage.
    return ++m_ClearEventNum[stage];
}

PxSint32 CPlayer::GetFineShotCount(PxSint32 stage, PxSint32 kind) const
{
    // Both indexes are checked, and a bad one answers 0 without the debug stop of ValidStage.
    if (kind < 0 || kind >= FINESHOT_MAX || !InStage(stage)) return 0;
    return m_FineShotNum[kind][stage];
}

PxSint32 CPlayer::getFineShotCombo(PxBool real) const
{
    if (real) return m_FineShotCombo;
    // The capped value is for callers that do not ask for the real one: with a limit of 10, a
    // combo of 13 is answered as 10.
    return std::min(m_FineShotCombo, PxSint32(IniFileDecl::g_IniFile_Common.MaxFineShotComboNum));
}

// Resets all stages at once. Init and a start from standby call it.
void CPlayer::GameParameterInit()
{
    for (PxSint32 s = 0; s < STAGE_MAX; ++s) {
        m_Score[s] = m_ShotNum[s] = m_HitShotNum[s] = m_ClearEventNum[s] = m_ContinueNum[s] = m_MedalNum[s] = 0;
        for (PxSint32 k = 0; k < FINESHOT_MAX; ++k) m_FineShotNum[k][s] = 0;
        m_Rank[s] = kRankNone;
        m_StageGrade[s] = StageGrade{-1, -1, -1, -1, -1};
    }
    m_TotalTorvoRate = 0;
    m_TotalRank = -1;
}

// Resets only the grades of the current stage; its score and counters stay.
void CPlayer::StageParameterInit() { m_StageGrade[CurrentStage()] = StageGrade{-1, -1, -1, -1, -1}; }

// ---- [messages] ------------------------------------------------------------------

void CPlayer::SendMessage(PxSint32 msgid, PxSint32 param0, PxSint32 param1)
{
    // The meaning of the parameters depends on the message: param0 is an amount for
    // PLMSG_ADD_SCORE but a stage for PLMSG_SET_RANK, where param1 is the rank. Unknown messages
    // are ignored.
    switch (msgid) {
    case PLMSG_ADD_SCORE: m_Score[CurrentStage()] = PxAddSat(m_Score[CurrentStage()], param0); break;
    case PLMSG_ADD_HIT: ++m_HitShotNum[CurrentStage()]; break;
    case PLMSG_CLEAR_EVENT: ++m_ClearEventNum[CurrentStage()]; break;
    case PLMSG_CREDIT:
        // A credit put in during the countdown starts it again from the full 900 frames; in other
        // modes the message changes nothing.
        if (m_PlayerMode == PM_CONT) m_ContinueTimer = kContinueFrames;
        break;
    case PLMSG_GAME_RESUME:
        // Turns the continue without a time limit into one with the countdown, which ModeContInit
        // starts.
        if (m_PlayerMode == PM_GAMECONTINIT || m_PlayerMode == PM_GAMECONT) SetPlayerMode(PM_CONTINIT);
        break;
    case PLMSG_SET_RANK:
        if (ValidStage(param0)) m_Rank[param0] = param1;
        break;
    default: break;
    }
}

PxSint32 CPlayer::GetPlayerParam(PxSint32 kind, PxSint32 arg) const
{
    // In standby each kind answers 0, even though the counters keep the values of the last game
    // until the next start.
    if (m_PlayerMode == PM_STANDBY) return 0;
    const PxSint32 cur = CurrentStage();
    // Kinds 5, 7, 8 and 9 read arg as a stage; the others use the current stage or no stage at
    // all. A number not listed answers 0.
    switch (kind) {
    case 0: return m_Score[cur];
    case 1: return m_Life;
    case 3: return m_ClearEventNum[cur];
    case 4: return m_ContinueNum[cur];
    case 5: return GetStageScore(arg);
    case 7: return GetClearEventCount(arg);
    case 8: return GetContinueCount(arg);
    case 9: return GetRank(arg);
    case 11: return m_remainBlt;
    default: return 0;
    }
}

PxSint32 CPlayer::GetContinueTimer() const
{
    return GmMgr_CountdownHundredths(m_ContinueTimer);
}

// ---- [debug] ---------------------------------------------------------------------

void CPlayer::DebugDisp(PxSint32 xpos, PxSint32 ypos)
{
    PxSint32 line = ypos;
    // Each call gives the pixel row of the current line and moves on by one, so a printed line
    // must call it exactly once. Starting from ypos 2 it gives 16, then 24.
    auto y = [&line] { return 8 * line++; };
    if (m_PlayerMode == PM_CONT) {
        ZtPrint(xpos, y(), "continue : [%d (%.3f)]", PxSint32(m_ContinueTimer / kContinueStep), m_ContinueTimer);
        return;
    }
    const PxSint32 cur = CurrentStage();
    if (IsReloading()) ZtPrint(xpos, y(), "bullet: reloading..");
    else ZtPrint(xpos, y(), "  Ammo:%6d/%4d", m_remainBlt, Weapon().ammo);
    ZtPrint(xpos, y(), "  Life:%2d/%2d", m_Life, m_MaxLife);
    const char* rage = m_RageMode == RAGE_MODE_ON_MAX ? "MAX-RAGE" : m_RageMode == RAGE_MODE_ON ? "RAGE" : "----";
    ZtPrint(xpos, y(), "  Rage:%3.0f%%%%[%s]", m_RageLevel, rage);
    ZtPrint(xpos, y(), " Score:%6d", m_Score[cur]);
    ZtPrint(xpos, y(), "  Shot:%6d/%4d", m_HitShotNum[cur], m_ShotNum[cur]);
    ZtPrint(xpos, y(), " Combo:%6d", m_FineShotCombo);
    ZtPrint(xpos, y(), " Event:%6d/%4d", m_ClearEventNum[cur], PlMgr_getEventCount(cur));
    ZtPrint(xpos, y(), " FineS:%6d-%4d-%4d", m_FineShotNum[0][cur], m_FineShotNum[1][cur], m_FineShotNum[2][cur]);
    ZtPrint(xpos, y(), " Medal:%6d", m_MedalNum[cur]);
    ZtPrint(xpos, y(), "Weapon:%s", Weapon().label.c_str());
    ++line;
#if PX_DEBUG
    ZtPrint(xpos, y(), "main: %5u", g_Player_MainTimer[m_ID & 1]);
    ZtPrint(xpos, y(), "draw: %5u", g_Player_DrawTimer[m_ID & 1]);
    ZtPrint(xpos, y(), "post: %5u", g_Player_PostTimer[m_ID & 1]);
#endif
}

// ---- sound delay task ----

void SoundDelayTask::Request(PxSint32 se, PxFloat32 delay)
{
    // There is one slot only: a new request replaces a sound that is still waiting.
    se_ = se;
    timer_ = delay;
}

void SoundDelayTask::Cancel()
{
    // A number below zero marks the slot as empty.
    se_ = -1;
    timer_ = 0.0f;
}

void SoundDelayTask::Main()
{
    // A timer of 0 counts as nothing waiting, so a request needs a delay above 0 to be heard.
    if (timer_ <= 0.0f || se_ < 0) return;
    // The delay is counted in frames and runs on without a pause test. At one frame a pass, a
    // delay of 3 plays the sound in the third pass.
    timer_ -= FrameRateMgr_GetDiffByVcntPerSkips();
    if (timer_ > 0.0f) return;
    SoundMgr_Play(se_);
    // Empties the slot so that the sound plays once per request.
    Cancel();
}
