// The game manager: the task of the GAME main mode, from a start until the
// cabinet returns to the attract mode. It makes the managers a play needs as
// its children, owns the stage host, steps a state machine once per update
// (set-up, shader warm-up, stage start, play, continue countdown, game over),
// takes the numbered notifications of the players, the heads-up display and
// the credit manager, keeps the dynamic difficulty, drives the game camera
// with the aim-following offset and queues the game scene and the fade.
// Others reach it through the GmMgr_ facade (sys/GmMgr.h), which it fills
// while it exists.
// Sections: [states] [difficulty] [draw] [facade].
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "mode/GameCamera.h"
#include "mode/KalvretStage.h"
#include "task/VlTask.h"

#include <string>
#include <vector>

class DvEnv;
class DvTextureSurface;

enum GAME_MODE : PxSint32 {
    GM_INIT = 0,
    GM_STAGESELECT = 1,   // where the debug menu is built in
    GM_STAGEINIT = 2,
    GM_PREFETCH_SHADER = 3,
    GM_LOOP = 4,
    GM_CONTINIT = 5,
    GM_CONT = 6,
    GM_GMOVRINIT = 7,
    GM_GMOVRLOOP = 8,
    GM_GMOVR = 9,
    GM_MAX = 10,
};

// Notification codes of NotifyMessage.
enum : PxSint32 {
    GM_MSG_DAMAGE = 0,          // a player took damage
    GM_MSG_BOSS_START = 1,
    GM_MSG_NONE = 2,
    GM_MSG_LAST_BOSS_END = 3,
    GM_MSG_ALL_DEAD = 4,        // no player in play any more
    GM_MSG_CONT_SHORTEN = 5,    // a press during the game-wide countdown
    GM_MSG_CREDIT = 6,          // a coin or credit change
    GM_MSG_PLAYER_IN = 7,       // a player joined or continued
    GM_MSG_NAME_ENTRY_END = 8,
    GM_MSG_GAME_END = 9,        // the game-over display ended
};

constexpr PxSint32 DIFF_LEVEL_NUM = 20;     // entries of an exchange table
constexpr PxSint32 DIFF_EXCHANGE_NUM = 4;   // exchange tables
constexpr float GM_CONTINUE_FRAMES = 900.0f;   // ten counts of 90 frames

class CGameMgr : public VlTask {
public:
    explicit CGameMgr(VlTask* parent);
    ~CGameMgr() override;
    CGameMgr(const CGameMgr&) = delete;
    CGameMgr& operator=(const CGameMgr&) = delete;

    void Main() override;
    void Draw() override;

    // ---- [states] ----
    PxSint32 NotifyMessage(PxSint32 msg);   // always 1
    PxBool   CanStartPlayer() const;
    PxSint32 GetGameMode() const { return m_GameMode; }
    PxBool   SetGameMode(PxSint32 mode);    // outside 0..9: refused (assertion in debug)
    PxSint32 GetStageNo() const { return m_StageNo; }
    PxBool   SetStageNo(PxSint32 stage) { m_StageNo = stage; return 1; }
    PxSint32 GetSceneNo() const { return m_SceneNo; }
    PxBool   SetSceneNo(PxSint32 scene) { m_SceneNo = scene; return 1; }
    PxBool   GetLastBossFlag() const { return m_LastBossFlag; }
    // The countdown in hundredths of a 90-frame count, rounded away from zero.
    PxSint32 GetNexModeTimer() const;
    float    GetNexModeTimerFrames() const { return m_NexModeTimer; }
    void     SetNexModeTimerFrames(float frames) { m_NexModeTimer = frames; }
    void     StageStart(PxSint32 stage);
    // False with all three 0 while no set is current or its name does not
    // end in three digits each followed by one character, the last the dot
    // of ".olvbin" (refused with a log line).
    PxBool   GetOlvLocation(PxSint32* OlvId, PxSint32* route, PxSint32* frame) const;
    std::string GetNowOlvName() const { return kvStage_.getNowSetOlv(); }
    const std::vector<std::string>& GetStageSelect() const { return stageSelect_; }
    morven::KalvretStage& Stage() { return kvStage_; }
    void StageRestart(const std::string& startUp);   // the debug menu's "StageSelect" commands
    CGameCamTracking& CamTracking() { return camTracking_; }

    // ---- [difficulty] ----
    // Reads "difficulty.set" of the data tree; unreadable: the values stand.
    void     LoadDifficultySetting();
    // The same over a text in memory; source names it in messages. setting:
    // the operator difficulty 0..4, -1 the configuration's.
    void     LoadDifficultySettingText(const char* text, const char* source, PxSint32 setting = -1);
    void     ResetDifficulty();   // the construction values: level 9, range 0..19, ...
    void     CalcGameDifficulty(PxSint32 type);   // 1 rise by time, 2 drop by damage
    void     SetGameDifficulty(PxSint32 level);
    PxSint32 GetGameDifficulty() const { return m_Difficulty; }
    // Table 0..3 at the current level; another table, or a level past the
    // 20 entries, is refused with a log line and changes nothing.
    void     ExchangeGameDifficulty(PxSint32 id);
    void     SetGameDifficultyDownParamInDamage(PxSint32 param1P, PxSint32 param2P);
    void     SetGameDifficultyDownParamInContinue(PxSint32 param1P, PxSint32 param2P);
    float    GetDiffCounter() const { return m_DiffCounter; }
    void     SetDiffCounter(float frames) { m_DiffCounter = frames; }
    PxSint32 GetDiffUpFrame() const { return m_DiffUpFrame; }
    PxSint32 GetDiffRangeMin() const { return m_DiffRangeMin; }
    PxSint32 GetDiffRangeMax() const { return m_DiffRangeMax; }
    PxSint32 GetDiff2UpByLife(PxSint32 players) const { return players == 2 ? m_Diff2UpByLife2P : m_Diff2UpByLife1P; }
    PxSint32 GetDiffDownParamInDamage(PxSint32 players) const
    {
        return players == 2 ? m_DiffDownParamInDamage2P : m_DiffDownParamInDamage1P;
    }
    PxSint32 GetDiffDownParamInContinue(PxSint32 players) const
    {
        return players == 2 ? m_DiffDownParamInContinue2P : m_DiffDownParamInContinue1P;
    }
    PxSint32 GetDiffExchange(PxSint32 row, PxSint32 level) const { return m_DiffExchange[row][level]; }

    // ---- [draw] ----
    void initGraphicsSetting();
    PxBool IsHideOstrel() const { return hide_ostrel_; }
    void   SetHideOstrel(PxBool on) { hide_ostrel_ = on; }
    float  GetTexLodBias() const { return m_TexLodBias; }
    void   SetDebugScreen(PxBool on) { m_debugScreenDDS = on; }   // debug: the "ShowDDS" toggle
    // The shadow's light direction of the last update (the character scene's
    // last enabled parallel light, negated); (0, -1, 0) until one is on.
    const PxVector& GetShadowLightDir() const { return m_shadowLightDir; }

private:
    typedef PxSint32 (CGameMgr::*StateFunc)();
    PxSint32 GM_INIT_func();
    PxSint32 GM_STAGESELECT_func();
    PxSint32 GM_STAGEINIT_func();
    PxSint32 GM_PREFETCH_SHADER_func();
    PxSint32 GM_LOOP_func();
    PxSint32 GM_CONTINIT_func();
    PxSint32 GM_CONT_func();
    PxSint32 GM_GMOVRINIT_func();
    PxSint32 GM_GMOVRLOOP_func();
    PxSint32 GM_GMOVR_func();
    void GameInitMgr();
    void ReadStageSelect();
    void ResumeFromContinue();
    void ShadowLight();
    void StageInit(const std::string& startUp);
    void StageCleanUp();
    void DrawDebug();
    void DrawScene();
    void DrawMeshes(DvEnv* env);   // the game pass's, then the shadow maps'
    void DrawGamePassMeshes(DvEnv* env);
    void DrawShadowMapMeshes();
    void WarmUpMeshes();
    void DrawDebugScreen();

    PxSint32 m_GameMode = GM_INIT;
    PxSint32 m_StageNo = 0;
    PxSint32 m_SceneNo = 0;
    PxBool   m_LastBossFlag = 0;
    PxSint32 m_Difficulty = 9;
    float    m_DiffCounter = 0.0f;
    PxSint32 m_DiffUpFrame = 2400;
    PxSint32 m_Diff2UpByLife1P = 8;
    PxSint32 m_Diff2UpByLife2P = 14;
    PxSint32 m_DiffDownParamInDamage1P = 2;
    PxSint32 m_DiffDownParamInDamage2P = 1;
    PxSint32 m_DiffDownParamInContinue1P = 1;   // stored only
    PxSint32 m_DiffDownParamInContinue2P = 1;
    PxSint32 m_DiffRangeMin = 0;
    PxSint32 m_DiffRangeMax = 19;
    PxSint32 m_DiffExchange[DIFF_EXCHANGE_NUM][DIFF_LEVEL_NUM];
    float    m_NexModeTimer = 0.0f;   // continue countdown, frames
    float    m_TexLodBias = -2.0f;
    PxBool   ignore_kv_camera_ = 0;   // debug: the route does not drive the camera
    PxBool   hide_ostrel_ = 0;        // debug: particles not drawn
    PxBool   isKalvretStop_ = 0;      // debug: stage updates stopped
    PxBool   isKalvretNext_ = 0;      // debug: one stage update while stopped
    DvTextureSurface* m_debugScreenDDSTexture = nullptr;   // owned; loaded on first use
    PxBool   m_debugScreenDDS = 0;    // debug: the overlay picture
    std::vector<std::string> stageSelect_;   // start-up script names
    morven::KalvretStage kvStage_;
    bool stageInited_ = false;   // kvStage_ holds a stage: clean-up due
    bool m_meshesWarmedUp = false;   // the stage's meshes drawn once at its first drawn frame
    PxVector m_shadowLightDir = PxVector(0.0f, -1.0f, 0.0f);
    CGameCamTracking camTracking_;
};

extern CGameMgr* pGameMgr;   // null when no play runs
#if PX_DEBUG
extern PxSint32 g_GameDifficultyDebug;   // the debug menu's mirror; 8 before the first play
extern PxBool g_GameDiffFix;             // freezes the difficulty
#endif

// The location id of a location-set file name: the digits at length - 12,
// - 10 and - 8 before the ".olvbin" extension ("..._3_1_2.olvbin": 312);
// false for a name that is shorter or has no digits there.
PxBool ParseOlvLocationName(const std::string& name, PxSint32* OlvId);

// The GAME row's creator: the manager under the mode controller.
VlTask* NewGAME();

// Pass 33 full-screen colour quad (a, r, g, b each 0..1) at depth -1.00001.
void DrawFade(DvEnv* env, unsigned sortGroup, float a, float r, float g, float b);
// One slanted seven-segment digit 0..9 (others draw nothing) in the current
// environment at depth -1.01; colour 0xAARRGGBB.
void Draw7SegNumber(unsigned x, unsigned y, signed char digit, int colour);

// The post-effect manager registers one step of its shader warm-up (0..100);
// until then the warm-up is complete at once.
void GameMgr_SetShaderPrefetch(PxSint32 (*step)());
// One step of the particle effects' drawing warm-up (0..100), run after the
// post effects' one, behind the same fade; without it there is none.
void GameMgr_SetEffectPrefetch(PxSint32 (*step)());
// A play's stage has left its start-up script: its frames are drawn (for the
// program's frame log). False without a game.
PxBool GameMgr_IsStageRunning();

// The render-side managers of a play, which the start-up gives the game
// manager: fog (made first), shadows and sky (after the camera controller),
// the post effects' game part (motion blur, environment map, reflection),
// the surround particles with the blob-shadow texture (made with the game
// manager and deleted with it). Unset, a play has none of them.
struct GameMgrSceneHooks {
    void (*createFog)(VlTask* game);
    void (*createShadowAndSky)(VlTask* game);
    void (*createPostEffects)(VlTask* game);
    void (*createSurround)(VlTask* game);
    void (*deleteSurround)();
};
void GameMgr_SetSceneHooks(const GameMgrSceneHooks* hooks);

// Stage-script progress hooks that reach the players as well (no game
// needed): the stage grades of the current stage, an event's end.
void GmMgr_StageEnd();
void GmMgr_EventEnd(PxUint32 success);

// The game's native rows of the stage-script table (difficulty, progress,
// results and gauges; sound, UI layouts, movies, effects, texts, lamps and
// the camera factors); called once at start-up.
void GameMgrRegisterNatives();
void PresentationRegisterNatives();
