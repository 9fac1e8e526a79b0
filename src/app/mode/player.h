// One player of the two-player game: a task of the player manager with its
// state machine (standby, entry, play, hold, select, event, result, end,
// continue), its per-stage counters and grades, its resources (life, damage
// intake, rage, magazine, items, shot sounds, recoil, delayed voices) and its
// shots (aim vectors, firing rule, normal, machine-gun and rage shots).
// Timers count video frames and advance by the frames frame-rate control
// reports. The passes, modes and counters live in player.cpp, the resources
// in player_life.cpp, the shots in player_shot.cpp.
#pragma once
#include "KalvretPlayerMgr.h"
#include "PlayerEffect.h"
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "PxCollisionDistance.h"
#include "mode/playerparam.h"
#include "sound/SoundMgr.h"
#include "task/VlTask.h"

#include <string>

struct _tPLAYER_DAMAGE;
struct ItemParam;

// A shot's ray through a point of the screen: from the eye of camera camno,
// through (gx, gy) given 0..1 over env envno's screen (the display's size
// when it has none); local is the direction in the camera's frame, dir in
// the world's, toWorld the camera's rotation.
struct PlayerShotRayResult {
    PxVector eye, local, dir;
    PxMatrix toWorld;
};
// 0 without the camera (nothing written).
PxBool PlayerShotRay(PxSint32 envno, PxSint32 camno, PxFloat32 gx, PxFloat32 gy, PlayerShotRayResult* out);
// The pixels of env's screen, or the display's size without one: the space
// the player's aim, marks and effects are placed in for that pass.
class DvEnv;
void PlayerPassSize(const DvEnv* env, PxFloat32* w, PxFloat32* h);

constexpr PxSint32 STAGE_MAX = 5;
constexpr PxSint32 FINESHOT_MAX = 3;   // 0 quick, 1 justice, 2 heroic

enum PLAYER_MODE : PxSint32 {
    PM_STANDBY = 0,
    PM_CHARAINIT = 1,
    PM_GAMEINIT = 2,
    PM_GAME = 3,
    PM_GAME_HOLD = 4,
    PM_GAME_SELECT = 5,
    PM_GAME_EVENT = 6,
    PM_GAME_RESULT = 7,
    PM_GAME_END = 8,
    PM_CONTINIT = 9,
    PM_CONT = 10,
    PM_GAMECONTINIT = 11,
    PM_GAMECONT = 12,
    PM_MAX = 13,
};
extern const char PlayerModeNameTbl[PM_MAX][32];

// Messages of the player manager.
enum : PxSint32 {
    PLMSG_ADD_SCORE = 0,
    PLMSG_ADD_HIT = 4,
    PLMSG_CLEAR_EVENT = 6,
    PLMSG_CREDIT = 7,
    PLMSG_GAME_RESUME = 8,
    PLMSG_SET_RANK = 9,
};

// A player's pending voice: plays one sound after a delay; a newer request
// replaces an older one.
class SoundDelayTask : public VlTask {
public:
    explicit SoundDelayTask(VlTask* parent) : VlTask(parent) {}
    ~SoundDelayTask() override { Cancel(); }
    void Main() override;
    void Request(PxSint32 se, PxFloat32 delay);   // delay in frames
    void Cancel();
    PxSint32 Pending() const { return se_; }      // -1 none

    PxSint32  se_ = -1;
    PxFloat32 timer_ = 0.0f;
};

class CPlayer : public VlTask {
public:
    struct StageGrade {
        PxSint32 score_, accuracy_, fineshot_, event_, hollin_;   // -1: not graded
    };
    struct LastHitState {
        PxBool       hit;
        HITSHOT_TYPE type;
        char         eff_name[32];
        PxVector     position;
        PxVector     normal;
    };

    CPlayer(VlTask* parent, PxSint8 id);
    ~CPlayer() override;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    void Pre() override;
    void Main() override;
    void Draw() override;
    void Post() override;
    VlTask* Kill() override { return VlTask::Kill(); }

    // ---- mode ----
    void SetPlayerMode(PxSint32 mode);   // a mode outside 0..12 stops on "0" (release: refused)
    PxSint32 GetPlayerMode() const { return m_PlayerMode; }
    PxBool CheckPlayerGameMode(PxBool chkCont) const;   // 1..8, or 1..12 with chkCont
    PxBool GetPlayFlag() const { return m_PlayFlag; }
    PxBool GetOneCoinFlag() const { return m_OneCoinFlag; }
    PxSint8 GetPlayerID() const { return m_ID; }

    // ---- tuning from the player configuration ----
    void SetMaxLife(PxSint32 n) { m_MaxLife = n; }
    void SetInitialLife(PxSint32 n) { m_InitialLife = n; }
    void SetMaxRageLevel(PxSint32 n) { m_MaxRageLevel = n; }
    void SetInitialRageLevel(PxSint32 n) { m_IniRageLevel = n; }
    void SetSupplyRageByEnemy(PxFloat32 solo, PxFloat32 both)
    {
        m_SupplyRageByEnemy[0] = solo;
        m_SupplyRageByEnemy[1] = both;
    }
    void SetConsumeRagePerFrame(PxFloat32 f) { m_ConsumeRagePerFrame = f; }
    void SetDamageInterval(PxFloat32 frames) { m_DamageInterval = frames; }
    void SetAutoReloadPeriod(PxFloat32 frames) { m_AutoReloadPeriod = frames; }
    void SetWeapon(PxSint32 type, const PlayerWeaponParam& param);   // type 0..2
    void SetHitMarker(const std::string& name) { m_HitMarkerName = name; }

    // ---- life and damage ----
    PxSint32 GetLife() const { return m_Life; }
    PxSint32 AddLife(PxSint32 life, PxBool service);   // the life that did not fit
    void SetStartServiceLife() { m_ServiceLife = 0; }
    void SetContinueServiceLife();
    void ClearServiceLife() { m_ServiceLife = 0; }
    PxBool CanDamagePlayer(PxBool force) const;
    PxBool DamagePlayer(const char* atk_name, PxBool is_both, PxBool force);   // 1 when damage was taken
    void Suicide();

    // ---- rage ----
    PxSint32 GetRageLevel() const;   // whole points, 0..max
    PxFloat32 GetRageLevelF() const { return m_RageLevel; }
    void AddRageLevel(PxFloat32 rage, PxBool service);
    PxBool IsRageMode() const { return m_RageMode != RAGE_MODE_OFF; }
    RAGE_MODE_TYPE GetRageMode() const { return m_RageMode; }
    void startRageMode();
    void stopRageMode(PxBool flag);
    void RageModeProc();

    // ---- weapon and ammunition ----
    PxSint32 GetRemainAmmo() const { return m_remainBlt; }
    PxSint32 GetMaxBullet() const { return m_MaxBullet; }
    PxBool IsReloading() const { return m_reloadTimer > 0.0f; }
    void ReqReload(PxBool immediate);
    void ReloadProc();
    void ChangeWeapon(PxSint32 type);   // type 0..2
    PxSint32 GetWeaponType() const { return m_WeaponType; }
    const PlayerWeaponParam& Weapon() const { return m_WeaponParam[m_WeaponType]; }
    void resetWeaponState();

    // ---- items, sounds, recoil ----
    void PickupItem(const ItemParam& item);
    void playShotSE();
    void stopShotSE(PxBool echo);
    void startGunRecoil();
    void stopGunRecoil();

    // ---- counters and scores ----
    // Stages 0..4. A write to any other stops the debug configuration on
    // "stage < STAGE_MAX" and writes nothing in release; a read of one reads 0
    // (grades -1) in every configuration, as layouts and stage scripts ask
    // for the stages they name.
    static bool ValidStage(PxSint32 stage);
    static bool InStage(PxSint32 stage) { return stage >= 0 && stage < STAGE_MAX; }
    void AddScore(PxSint32 score, PxSint32 stage);   // stage -1: the current stage
    void AddMedals(PxSint32 n);
    PxSint32 AddClearEvent(PxSint32 stage);
    PxSint32 GetStageScore(PxSint32 stage) const { return InStage(stage) ? m_Score[stage] : 0; }
    PxSint32 GetShotCount(PxSint32 stage) const { return InStage(stage) ? m_ShotNum[stage] : 0; }
    PxSint32 GetHitShotCount(PxSint32 stage) const { return InStage(stage) ? m_HitShotNum[stage] : 0; }
    PxSint32 GetClearEventCount(PxSint32 stage) const { return InStage(stage) ? m_ClearEventNum[stage] : 0; }
    PxSint32 GetContinueCount(PxSint32 stage) const { return InStage(stage) ? m_ContinueNum[stage] : 0; }
    PxSint32 GetFineShotCount(PxSint32 stage, PxSint32 kind) const;
    PxSint32 GetMedalCount(PxSint32 stage) const { return InStage(stage) ? m_MedalNum[stage] : 0; }
    PxSint32 GetRank(PxSint32 stage) const { return InStage(stage) ? m_Rank[stage] : 0; }
    PxSint32 getFineShotCombo(PxBool real) const;
    void cancelFineShotCombo() { m_FineShotCombo = 0; }

    void SetStageScoreGrade(PxSint32 stage, PxSint32 grade) { if (ValidStage(stage)) m_StageGrade[stage].score_ = grade; }
    PxSint32 GetStageScoreGrade(PxSint32 stage) const { return InStage(stage) ? m_StageGrade[stage].score_ : -1; }
    void SetStageAccuracyGrade(PxSint32 stage, PxSint32 grade) { if (ValidStage(stage)) m_StageGrade[stage].accuracy_ = grade; }
    PxSint32 GetStageAccuracyGrade(PxSint32 stage) const { return InStage(stage) ? m_StageGrade[stage].accuracy_ : -1; }
    void SetStageFineShotGrade(PxSint32 stage, PxSint32 grade) { if (ValidStage(stage)) m_StageGrade[stage].fineshot_ = grade; }
    PxSint32 GetStageFineShotGrade(PxSint32 stage) const { return InStage(stage) ? m_StageGrade[stage].fineshot_ : -1; }
    void SetStageEventGrade(PxSint32 stage, PxSint32 grade) { if (ValidStage(stage)) m_StageGrade[stage].event_ = grade; }
    PxSint32 GetStageEventGrade(PxSint32 stage) const { return InStage(stage) ? m_StageGrade[stage].event_ : -1; }
    void SetStageHollinGrade(PxSint32 stage, PxSint32 grade) { if (ValidStage(stage)) m_StageGrade[stage].hollin_ = grade; }
    PxSint32 GetStageHollinGrade(PxSint32 stage) const { return InStage(stage) ? m_StageGrade[stage].hollin_ : -1; }
    void SetTotalTorvoRate(PxSint32 rate) { m_TotalTorvoRate = rate; }
    PxSint32 GetTotalTorvoRate() const { return m_TotalTorvoRate; }
    void SetTotalRank(PxSint32 rank) { m_TotalRank = rank; }
    PxSint32 GetTotalRank() const { return m_TotalRank; }
    void GameParameterInit();
    void StageParameterInit();
    void ContinueParameterInit() {}
    void SetStageSpriteData(PxSint32, PxSint32) {}
    void ReleaseStageSpriteData() {}

    // ---- messages and queries ----
    void SendMessage(PxSint32 msgid, PxSint32 param0, PxSint32 param1);
    PxSint32 GetPlayerParam(PxSint32 kind, PxSint32 arg) const;
    PxSint32 GetContinueTimer() const;   // hundredths of a 90-frame step, rounded up
    void EndContinue() { m_ContinueTimer = 0.0f; }
    PxFloat32 GetContinueTimerFrames() const { return m_ContinueTimer; }
    PxFloat32 GetDamageTimer() const { return m_DamageTimer; }
    PxFloat32 GetAutoReloadTimer() const { return m_AutoReloadTimer; }
    PxFloat32 GetShotTimer() const { return m_shotTimer; }
    PxBool GetShotFlag() const { return m_ShotFlag; }
    PxBool IsShotSEPlaying() const { return m_ShotSndHandle.is_valid(); }
    PlayerEffectHandle GetRageEffect() const { return m_pRageEffect; }
    const LastHitState& GetLastHitState() const { return m_LastHitState; }
    SoundDelayTask* GetSoundDelayTask() const { return m_SoundDelayTask; }

    // ---- shots ----
    void CalcTargetVector();
    PxBool GetTarget(PxSint32 envno, PxSint32 camno, PxVector* pos, PxVector* vec, PxVector* r_vec,
                     PxVector* l_vec, PxVector* vec_local);
    void GetPlayerShotVector(PxVector* vec, PxVector* r_vec, PxVector* l_vec, PxVector* vec_local) const;
    void GetPlayerShot2DPosition(PxFloat32* pX, PxFloat32* pY, PxBool* pShot, PxBool* pInScreen) const;
    const PxVector& GetShotPos() const { return m_ShotPos; }
    const PxVector& GetShotVec() const { return m_ShotVec; }
    const PxVector& GetShotOffset() const { return m_ShotOffset; }
    const PxMatrix& GetShotMatrix() const { return m_ShotMatrix; }
    void ShotProc();
    void Shot();
    void ShotMachineGun();
    void ShotRageMode();
    PxBool onHitShot(PxSint32 kind);
    void drawShotMarker();
    void drawFiringLine(const PxVector& target, const char* effect);

    void DebugDisp(PxSint32 xpos, PxSint32 ypos);

private:
    void Init();
    static PxSint32 CurrentStage();
    // 1 when both players are in play, 0 for one; another count cannot happen
    // while a player can be damaged or hit (debug stop on "0").
    static PxSint32 BothInPlay(PxBool chkCont);
    PxFloat32 FramesPassed() const;
    void RunMode();
    PxBool ModeStandby();
    PxBool ModeCharaInit();
    PxBool ModeGameInit();
    PxBool ModeGame();
    PxBool ModeGameSelect();
    PxBool ModeGameEvent();
    PxBool ModeContInit();
    PxBool ModeCont();
    PxBool ModeGameContInit();
    PxBool ModeGameCont();
    PxBool TakeContinue(PxBool countContinue);
    void StartTimedReload();
    void ApplyDamageEffects(const _tPLAYER_DAMAGE& entry, PxBool both);
    void drawSight();

public:
    PxSint8        m_ID;
    PxSint32       m_PlayerMode = PM_STANDBY;
    PxSint32       m_Life = 0;
    PxSint32       m_InitialLife = 0;
    PxSint32       m_MaxLife = 0;
    PxBool         m_NeedCharaInit = 1;
    PxFloat32      m_DamageInterval = 0.0f;
    PxFloat32      m_AutoReloadPeriod = 240.0f;
    PxFloat32      m_AutoReloadTimer = 0.0f;
    PxSint32       m_ServiceLife = 0;
    PxFloat32      m_ContServiceRage = 0.0f;
    PxSint32       m_MaxRageLevel = 100;
    PxSint32       m_IniRageLevel = 0;
    PxFloat32      m_RageLevel = 0.0f;
    RAGE_MODE_TYPE m_RageMode = RAGE_MODE_OFF;
    PxFloat32      m_SupplyRageByEnemy[2] = {0.0f, 0.0f};
    PxFloat32      m_ConsumeRagePerFrame = 0.01f;
    PlayerEffectHandle m_pRageEffect = nullptr;   // owned
    PxSint32       m_Score[STAGE_MAX] = {};
    PxSint32       m_ShotNum[STAGE_MAX] = {};
    PxSint32       m_HitShotNum[STAGE_MAX] = {};
    PxSint32       m_ClearEventNum[STAGE_MAX] = {};
    PxSint32       m_ContinueNum[STAGE_MAX] = {};
    PxSint32       m_FineShotNum[FINESHOT_MAX][STAGE_MAX] = {};
    PxSint32       m_MedalNum[STAGE_MAX] = {};
    PxSint32       m_Rank[STAGE_MAX] = {};
    StageGrade     m_StageGrade[STAGE_MAX] = {};
    PxSint32       m_TotalTorvoRate = 0;
    PxSint32       m_TotalRank = -1;
    PxFloat32      m_ContinueTimer = 900.0f;
    PxFloat32      m_DamageTimer = 0.0f;
    PxBool         m_DamageVoiceFlag = 0;
    PxBool         m_PlayFlag = 0;
    PxSint32       m_StartOnFlag = 0;
    PxBool         m_OneCoinFlag = 1;
    PxSint32       m_FineShotCombo = 0;
    sndHandle      m_ShotSndHandle;
    PxVector       m_ShotPos{};
    PxVector       m_ShotVec{};
    PxVector       m_ShotVecLocal{};
    PxVector       m_ShotVecReverse{};
    PxVector       m_ShotVecLarge{};
    PxBool         m_CalcTargetFlag = 0;
    PxVector       m_ShotOffset{};
    PxMatrix       m_ShotMatrix;
    PxCollisionLine m_Line{};
    PlayerWeaponParam m_WeaponParam[PWEAPON_MAX];
    std::string    m_HitMarkerName;
    PxSint32       m_WeaponType = 0;
    PxSint32       m_MaxBullet = 18;
    PxSint32       m_remainBlt = 18;
    PxFloat32      m_shotTimer = 0.0f;
    PxFloat32      m_reloadTimer = 0.0f;
    PxBool         m_ShotFlag = 0;
    LastHitState   m_LastHitState{};
    SoundDelayTask* m_SoundDelayTask = nullptr;
};

// The debug sight: four triangles around (x, y) in the current environment's
// screen pixels, white, then 1.3 times as large in colour (ARGB, opaque).
void PlayerDrawSight(PxFloat32 x, PxFloat32 y, PxUint32 colour);
constexpr PxUint32 kSightShot = 0xFF00FF00u, kSightPlayer1 = 0xFFFF0000u, kSightPlayer2 = 0xFF0000FFu;

#if PX_DEBUG
// The player manager's debug switches ("Player" menu).
extern PxUint32 g_PlMgr_DebugDisp, g_PlMgr_TargetDisp, g_PlMgr_RecoilFlag, g_PlMgr_InfiniteBullet,
    g_PlMgr_Immortal, g_PlMgr_InfiniteRage;
#endif
