// The game manager's lifecycle, state machine and notifications, and its
// registration behind the GmMgr_ facade.
// Sections: [facade] [construction] [states] [notifications] [queries]
#include "GameMgr.h"

#include "BriFileLoader.h"
#include "CamCtrlMgr.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "DebugMenuFacade.h"
#include "DvSystem.h"
#include "DvTexture.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "PxArcade.h"
#include "io/MouseMgr.h"
#include "IniFileDecl.h"
#include "KalvretNativeData.h"
#include "mode/GameAimLog.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "LEDTask.h"
#include "LightMgr.h"
#include "LightingPeers.h"
#include "MeshMgr.h"
#include "ModeCtrl.h"
#include "PEffectMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "ShaderParam.h"
#include "TextMgr.h"
#include "Tips.h"
#include "collision/collision_server.h"
#include "collision/gun_collision.h"
#include "configure.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelSlotManager.h"
#include "mode/playermgr.h"
#include "mode/uiObjmgr.h"
#include "mode/zelmgr.h"
#include "movie/SofdecMgr.h"
#include "shadow/ShadowMgr.h"
#include "sound/SoundMgr.h"
#include "zelSystem.h"

#if PX_DEBUG
#include "DebugTF.h"
#include "ExecOpt.h"
#include "DebugWindowMgr.h"
#endif

#include <cmath>
#include <cstring>
#include <string>

// Runs one play as a task: each frame Main looks up m_GameMode in a table of state functions,
// which carry the play from set-up through the stage loop and the continue countdown to game over.
// A state moves on by writing m_GameMode and returns 1 to have the next state run in the same
// frame, 0 to wait for the next one. NotifyMessage changes the same variable from outside, so
// players and scripts steer the play through messages. Other modules come in through a table of
// functions that go through pGameMgr, which the constructor sets and the destructor clears.
// StageInit and StageCleanUp bracket the life of the stage host kvStage_.
CGameMgr* pGameMgr = nullptr;
#if PX_DEBUG
void GameMgrGunQuery(PxBool on);   // GameMgrFunc.cpp: key logging and replay read the state
#endif
#if PX_DEBUG
// Main copies this into m_Difficulty at the start of each frame, so in the debug configuration a
// value written to m_Difficulty alone lasts only until the next Main.
PxSint32 g_GameDifficultyDebug = 8;
PxBool g_GameDiffFix = 0;
#endif

namespace Res = Kalvret::NativeData::Resource;

namespace {

constexpr const char kAppConfig[] = "../fs/AppConfig.cfg";
constexpr const char kMaterialAttr[] = "../fs/collision/mc_attr.cfg";
constexpr PxUint32 kScriptSeed = 0xdeadbeefu;
constexpr PxSint32 kStageSelectMax = 64;   // entries read from the list
constexpr PxSint32 kSndCategorySe = 4, kSndCategoryVoice = 1;
// The continue countdown runs from Main, so the level set for the continue must be one at which
// Main's check against kPauseStopsStates still passes; otherwise the countdown would stand still.
constexpr PxUint16 kPauseContinue = 2, kPauseStopsStates = 3;
constexpr int kFadeSortGroupBlack = 65495;
constexpr float kContinueShortenBelow = 630.0f, kContinueCount = 90.0f;
constexpr PxSint32 kCharaLightScene = 2;

// Each step returns its progress, with 100 as done; a step left null counts as done.
PxSint32 (*s_shaderPrefetch)() = nullptr;
PxSint32 (*s_effectPrefetch)() = nullptr;
// Only the pointer is kept, so the table must outlive the manager, whose destructor still calls
// deleteSurround. It has to be set before NewGAME, because the constructor already calls
// createSurround.
const GameMgrSceneHooks* s_scene = nullptr;

// ---- [facade] ----------------------------------------------------------------------
PxSint32 FacadeStageNo() { return pGameMgr ? pGameMgr->GetStageNo() : 0; }
PxBool FacadeCanStart() { return pGameMgr ? pGameMgr->CanStartPlayer() : PxBool(0); }
PxBool FacadeNotify(PxSint32 msg) { return pGameMgr ? PxBool(pGameMgr->NotifyMessage(msg)) : PxBool(0); }
PxBool FacadeLastBoss() { return pGameMgr ? pGameMgr->GetLastBossFlag() : PxBool(0); }
// The highest stage number StageStart accepts.
PxSint32 FacadeEndStage() { return 4; }
PxSint32 FacadeDifficulty() { return pGameMgr ? pGameMgr->GetGameDifficulty() : 8; }
PxSint32 FacadeNexModeTimer() { return pGameMgr ? pGameMgr->GetNexModeTimer() : 0; }
const char* FacadeOlvName()
{
    static std::string s_name;   // a copy that outlives the call
    // The next call overwrites this string, so a caller that needs the name for longer must copy
    // it.
    s_name = pGameMgr ? pGameMgr->GetNowOlvName() : std::string();
    return s_name.c_str();
}

// The entries are matched to the members of GmMgrFuncs by position alone. Several share a
// signature, so two swapped entries would still compile and answer the wrong question.
const GmMgrFuncs kFacade = {
    FacadeStageNo,
    FacadeCanStart,
    FacadeNotify,
    FacadeLastBoss,
    FacadeEndStage,
    FacadeDifficulty,
    FacadeNexModeTimer,
    FacadeOlvName,
    [] { return pGameMgr ? pGameMgr->GetGameMode() : PxSint32(0); },
    [] { return pGameMgr ? pGameMgr->GetSceneNo() : PxSint32(0); },
    [](PxSint32 stage) { return pGameMgr ? pGameMgr->SetStageNo(stage) : PxBool(0); },
    [](PxSint32 scene) { return pGameMgr ? pGameMgr->SetSceneNo(scene) : PxBool(0); },
    [](PxSint32 level) { if (pGameMgr) pGameMgr->SetGameDifficulty(level); },
    [](PxSint32 table) { if (pGameMgr) pGameMgr->ExchangeGameDifficulty(table); },
    [](PxSint32 p1, PxSint32 p2) { if (pGameMgr) pGameMgr->SetGameDifficultyDownParamInDamage(p1, p2); },
    [](PxSint32 p1, PxSint32 p2) { if (pGameMgr) pGameMgr->SetGameDifficultyDownParamInContinue(p1, p2); },
    [](PxSint32* id, PxSint32* route, PxSint32* frame) {
        return pGameMgr ? pGameMgr->GetOlvLocation(id, route, frame) : PxBool(0);
    },
    [](PxSint32 stage) { if (pGameMgr) pGameMgr->StageStart(stage); },
    [](PxFloat32 v) { if (pGameMgr) pGameMgr->CamTracking().SetCameraGunTrakingFactor(v); },
    [](PxFloat32 v) { if (pGameMgr) pGameMgr->CamTracking().SetCameraGunTrakingArea(v); },
    [](PxFloat32 v) { if (pGameMgr) pGameMgr->CamTracking().SetCameraBodyPitchFactor(v); },
};

// What the lighting reads of the play: the camera, the players, the location.
const LightMgrReaders kLightReaders = {
    CamCtrlMgr_GetCamPosition,
    CamCtrlMgr_GetCamTarget,
    CamCtrlMgr_GetCamMatrix,
    [](PxSint32 chkCont) { return PlMgr_GetNowPlayer(chkCont); },
    [](PxSint32 pid, PxVector* v, PxVector* r, PxVector* l, PxVector* local) {
        // The reader takes the player first, the player manager takes it last.
        PlMgr_GetPlayerShotVector(v, r, l, local, pid);
    },
    GmMgr_GetOlvLocation,
    GmMgr_GetStageNo,
};

#if PX_DEBUG
void StageSelectCommand(void* data)
{
    if (pGameMgr && data) pGameMgr->StageRestart(*static_cast<const std::string*>(data));
}
// Start and Stop work on one flag, isKalvretStop_: this clears it and KalvretSet sets it. Next
// uses KalvretSet on a flag of its own.
void KalvretStart(void* flag) { *static_cast<PxBool*>(flag) = 0; }
void KalvretSet(void* flag) { *static_cast<PxBool*>(flag) = 1; }
#endif

void AllParticlesOff()
{
    npFactory::instance()->ClearParticles();
}

void FadeNow(const DvColorReal& colour, int sortGroup)
{
    if (g_pShaderParamFade) g_pShaderParamFade->Set(&colour, 0, sortGroup, 0);
}

}  // namespace

void GameMgr_SetShaderPrefetch(PxSint32 (*step)()) { s_shaderPrefetch = step; }
void GameMgr_SetEffectPrefetch(PxSint32 (*step)()) { s_effectPrefetch = step; }
PxBool GameMgr_IsStageRunning() { return pGameMgr && pGameMgr->Stage().getUpdatePhase() == 2; }
void GameMgr_SetSceneHooks(const GameMgrSceneHooks* hooks) { s_scene = hooks; }

VlTask* NewGAME()
{
    if (!ModeCtrl) return nullptr;
    return new CGameMgr(ModeCtrl);
}

// ---- [construction] --------------------------------------------------------------------
CGameMgr::CGameMgr(VlTask* parent) : VlTask(parent)
{
    pGameMgr = this;
    ResetDifficulty();
    LoadDifficultySetting();
    m_TexLodBias = -2.0f;
    g_CPauseMgr.Init();
#if PX_DEBUG
    DebugMenuAddAdjust("Debug|Game", "Difficulty", &g_GameDifficultyDebug, 0, 20, "%d");
    DebugMenuAddToggle("Debug|Game", "DiffFix", &g_GameDiffFix);
    DebugMenuAddAdjustB("Debug|Game", "LOD Bias", &m_TexLodBias, 1.0f, -10.0f, 10.0f, "%.1f");
    DebugMenuAddToggle("Kalvret", "Ignore Camera", &ignore_kv_camera_);
    DebugMenuAddCommand("Kalvret", "Reload Ini", [](void*) { IniFileDecl::IniFileDecl_AllLoad(); }, nullptr);
    DebugMenuAddCommand("Kalvret", "Start", KalvretStart, &isKalvretStop_);
    DebugMenuAddCommand("Kalvret", "Stop", KalvretSet, &isKalvretStop_);
    DebugMenuAddCommand("Kalvret", "Next", KalvretSet, &isKalvretNext_);
    DebugMenuAddToggle("Debug", "ShowDDS", &m_debugScreenDDS);
    DebugMenuAddToggle("TintForge", "Disable", &hide_ostrel_);
    ReadStageSelect();
    // The tool runs beside the game, under its parent (the mode controller).
    DebugMenuAddCommand("TintForge", "Spawner", debugtf_MenuTrigger, parent);
#endif
    // A mesh manager that already exists is taken over, and the destructor deletes it just like
    // one made here.
    if (!g_pMeshMan) {
        g_pMeshMan = new CMeshManager;
        g_pMeshMan->Create();
    }
    KalvretAttachMeshManager(true);
    uiObjmgr_UseCaptionText();
    if (s_scene && s_scene->createSurround) s_scene->createSurround(this);
    GmMgr_SetFuncs(&kFacade);
    LightMgr_SetReaders(&kLightReaders);
#if PX_DEBUG
    GameMgrGunQuery(1);
#endif
    PxLogPrint("GameMgr: play begins (difficulty %d)", int(m_Difficulty));
}

CGameMgr::~CGameMgr()
{
    if (pSoundMgr) SoundMgr_StopAll();
    textmgr_Clear();
    StageCleanUp();
#if PX_DEBUG
    BriFileLoader::ClearFileBuffer();   // the release configuration keeps what its power-on loaded
#endif
    // GM_INIT creates both collision managers, so a manager destroyed before its first frame has
    // none to release.
    if (GunCollisionManager::exists()) {
        GunCollisionManager::instance()->release();
        GunCollisionManager::destroy();
    }
    if (CollisionServer::exists()) {
        CollisionServer::instance()->Uninit();
        CollisionServer::destroy();
    }
    // Detached before the delete, the reverse of the constructor's order, so that the stage code
    // is not left attached to a deleted manager.
    KalvretAttachMeshManager(false);
    delete g_pMeshMan;
    g_pMeshMan = nullptr;
    oslmgr_Uninitialize();
    AllParticlesOff();
    // GM_CONTINIT pauses the 3D effects and a countdown that runs out does not lift that, so it is
    // lifted here before the next play uses the same factory.
    if (npFactory::instance()->GetManager()) npFactory::instance()->Pause3D(false);
    PEffectMgr_OffAll();
    LightingPeer::BloomMgr_Off();
    if (s_scene && s_scene->deleteSurround) s_scene->deleteSurround();
    InitTips();
#if PX_DEBUG
    DebugMenuDelete("Debug|Game", nullptr);
    DebugMenuDelete("Debug|Ostrel", nullptr);
    DebugMenuDelete("Debug", "ShowDDS");
    // These commands hold pointers to members of this object and to strings in stageSelect_, so
    // they must go before the members do.
    DebugMenuDelete("Kalvret", nullptr);
    DebugMenuDelete("TintForge", nullptr);
    debugtf_Uninit();
    GameMgrGunQuery(0);
#endif
    if (pSoundMgr) SoundMgr_SeFreePack(2);
    LEDTask_Cancel(0);
    LEDTask_Cancel(1);
    zel::system_FreeGarbageMemory();
    LightMgr_SetReaders(nullptr);
    // Cleared this late so that code called by the clean-up above can still ask the facade about
    // the play.
    GmMgr_SetFuncs(nullptr);
    if (pGameMgr == this) pGameMgr = nullptr;
    delete m_debugScreenDDSTexture;
    PxLogPrint("%s", "GameMgr: play ends");
}

// The start-up script list: "StageSelect{n}" entries of "RunOption_TEST",
// then "startUpBri". A count that is not a number, or out of range, is named
// and the list keeps what could be read.
void CGameMgr::ReadStageSelect()
{
    stageSelect_.clear();
    configure cfg;
    if (!cfg.loadFile(kAppConfig)) {
        PxLogPrint("%s(%u): cannot be read; no start-up scripts to choose", kAppConfig, unsigned(cfg.errorLine()));
        // One entry keeps the list from being empty, so the start index GM_INIT takes, size - 1,
        // is 0 and not -1.
        stageSelect_.push_back(std::string());
        return;
    }
    const configure::section& sec = cfg.findSection("RunOption_TEST");
    const std::string& countText = sec.find("StageSelectNum");
    PxSint32 count = sec.find<int>("StageSelectNum", 0);
    // The text is checked as well as the number: "70" is refused for being over 64, "12a" for its
    // letter, whatever number was read from it. An empty text passes without a message.
    if (!countText.empty() && (count < 0 || count > kStageSelectMax ||
                               countText.find_first_not_of("0123456789 \t") != std::string::npos)) {
        PxLogPrint("%s: StageSelectNum \"%s\" is not a count 0..%d; 0 entries", kAppConfig, countText.c_str(),
                   int(kStageSelectMax));
        count = 0;
    }
    for (PxSint32 i = 0; i < count; ++i)
        stageSelect_.push_back(sec.find<std::string>("StageSelect{" + std::to_string(i) + "}", std::string()));
    // Last in the list on purpose: GM_INIT starts the selection at size - 1, so this script is the
    // one preselected.
    stageSelect_.push_back(sec.find<std::string>("startUpBri", std::string()));
#if PX_DEBUG
    // Each command keeps the address of its string in the vector, so this loop runs only after the
    // last push_back. Growing or clearing stageSelect_ later would leave the commands with
    // dangling pointers.
    for (const std::string& name : stageSelect_)
        DebugMenuAddCommand("Kalvret", ("StageSelect " + name).c_str(), StageSelectCommand,
                            const_cast<std::string*>(&name));
#endif
}

// ---- [states] ------------------------------------------------------------------------------
void CGameMgr::Main()
{
#if PX_DEBUG
    m_Difficulty = g_GameDifficultyDebug;
#endif
    if (!g_CPauseMgr.CheckLevel(kPauseStopsStates)) return;
    // Indexed by m_GameMode, so the entries must stand in the order of the GM_ constants. A state
    // added to the enumeration without an entry here would leave a null member pointer that the
    // range check does not catch.
    static const StateFunc kStates[GM_MAX] = {
        &CGameMgr::GM_INIT_func,     &CGameMgr::GM_STAGESELECT_func, &CGameMgr::GM_STAGEINIT_func,
        &CGameMgr::GM_PREFETCH_SHADER_func, &CGameMgr::GM_LOOP_func, &CGameMgr::GM_CONTINIT_func,
        &CGameMgr::GM_CONT_func,     &CGameMgr::GM_GMOVRINIT_func,   &CGameMgr::GM_GMOVRLOOP_func,
        &CGameMgr::GM_GMOVR_func,
    };
    // Repeats while states return 1, and checks the range again each time because a state may have
    // changed the mode. GM_STAGEINIT, for example, returns 1, so the first GM_LOOP step falls in
    // the same frame. A state that returned 1 without changing m_GameMode would never let the loop
    // end.
    for (;;) {
        if (m_GameMode < 0 || m_GameMode >= GM_MAX) {
            PX_ASSERT(0);
            return;
        }
        if (!(this->*kStates[m_GameMode])()) break;
    }
    ShadowLight();
}

// The character scene's enabled parallel lights give the shadow maps their
// direction, negated; the last one wins. The scene runtime's camera is the
// game pass's for the shadow manager's draw.
void CGameMgr::ShadowLight()
{
    for (PxSint32 i = 0; i < SCENE_LIGHT_MAX; ++i) {
        // Enabled parallel lights only: a point light's vector is its position.
        PxFloat32 r, g, b;
        PxVector dir;
        // If no light qualifies, nothing is sent and m_shadowLightDir keeps its last value. A
        // light pointing down, (0, -1, 0), gives the parameter (0, 1, 0, 1).
        if (!LightMgr_GetParallelLight(kCharaLightScene, i, &r, &g, &b, &dir)) continue;
        m_shadowLightDir = PxVector(-dir.x, -dir.y, -dir.z);
        const PxVector param(m_shadowLightDir.x, m_shadowLightDir.y, m_shadowLightDir.z, 1.0f);
        ShadowMgr_SetLightParam(&param, nullptr);
    }
    EnvMgr_SetQmkCamera(ENV_ID_GAME);
}

// Only stores the mode; the state itself runs at the next dispatch in Main. A number outside the
// table is refused and the current mode stays.
PxBool CGameMgr::SetGameMode(PxSint32 mode)
{
    if (mode < 0 || mode >= GM_MAX) {
        PX_ASSERT(0);
        return 0;
    }
    m_GameMode = mode;
    return 1;
}

PxSint32 CGameMgr::GM_INIT_func()
{
    // With neither player's start flag set, player 0 is requested, so that the play does not begin
    // with nobody in it.
    if (!CreditMgr_GetStartFlag(0) && !CreditMgr_GetStartFlag(1)) CreditMgr_ReqStartFlag(0);
    SoundMgr_ClearOnGame();
    LightMgr_InitLight();
    EnvMgr_SetEnv(ENV_ID_GAME);
    ShadowMgr_InitShadowTextureSize(1024);
    GameInitMgr();
    // Has to follow GameInitMgr, which creates the camera controller.
    CamCtrlMgr_SetCamCtrlMode(CAMCTRL_SLEEP, 0, 10.0f);
    m_StageNo = 0;
    m_SceneNo = 0;
#if PX_DEBUG
    m_GameMode = GM_STAGESELECT;
    m_SceneNo = PxSint32(stageSelect_.size()) - 1;
#else
    m_GameMode = GM_PREFETCH_SHADER;
    uiObjmgr_WinkHideGauge();
#endif
    CollisionServer::create();
    GunCollisionManager::create()->init();
    GunCollisionManager::instance()->loadMeshCollisionAttr(kMaterialAttr);
    Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
    Res::g_GlobalBriVMVarMgr.ClearVariable();
#if PX_DEBUG
    BriFileLoader::ClearFileBuffer();
#endif
    New_ShaderParamControlerSet(this);
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 1));
    LEDTask_Start(0, "NONE", -1);
    LEDTask_Start(1, "NONE", -1);
    initGraphicsSetting();
    return 0;
}

// The managers of a play, children of the manager in this order.
void CGameMgr::GameInitMgr()
{
    if (s_scene && s_scene->createFog) s_scene->createFog(this);
    new_LightMgr(this);
    new_PlayerMgr(this);
    ConfigMgr_SetBookGmGameStart();
    new_CamCtrlMgr(this);
    if (s_scene && s_scene->createShadowAndSky) s_scene->createShadowAndSky(this);
    zelmgr_Setup(this);
    uiObjmgr_Setup(this);
    oslmgr_Initialize(this);
    // The post effects' shared parameters, effects and bloom off; motion blur,
    // the environment map and reflections.
    if (s_scene && s_scene->createPostEffects) s_scene->createPostEffects(this);
    new_SofdecMgr(this);
#if PX_DEBUG
    new_DebugWindowMgr(this);   // the last of the game's managers
#endif
}

// The stage selection: with a JVS node, a new START press of either player
// chooses and a new trigger press steps on; without one, the mouse: a
// button inside the box steps (left on, right back), outside it chooses.
PxSint32 CGameMgr::GM_STAGESELECT_func()
{
    const PxSint32 n = PxSint32(stageSelect_.size());
    // An empty list has nothing to choose, and it would make the modulo below divide by zero.
    if (n <= 0) {
        m_GameMode = GM_PREFETCH_SHADER;
        return 0;
    }
    PxSint32 step = 0;
    bool choose = false;
    // A board without a node on its bus still gives its first, unaddressed entry.
    const JVS_NODE* node = GunMgr_GetJvsNodeData();
    if (node && node->Address != 0) {
        for (int pid = 0; pid < 2; ++pid) {
            const PxUint8 pressed = node->Digital[pid][0].On;
            // For one player START wins over the trigger in the same frame, but the other player's
            // trigger can still step. The step is applied before the choice takes effect, so the
            // entry stepped to is the one chosen.
            if (pressed & 0x80) choose = true;
            else if (pressed & 0x02) step = 1;
        }
    } else {
        const int x = g_Mouse.GetPositionX(), y = g_Mouse.GetPositionY();
        const bool inside = x > 120 && x < 460 && y > 190 && y < 380;
        for (int button = 0; button < 2; ++button) {
            if (!g_Mouse.Press(button)) continue;
            if (inside) step = button == 0 ? 1 : -1;
            else choose = true;
        }
    }
    // In C++ the remainder of a negative number is negative, hence the added n. With 5 entries,
    // stepping back from 0 gives -1 % 5 = -1, then 4, the last entry; stepping on from 4 gives 5 %
    // 5 = 0.
    m_SceneNo = ((m_SceneNo + step) % n + n) % n;
#if PX_DEBUG
    // The effect viewer and capture options want both shadow maps.
    if (IsExecOpt(EXECOPT_FNRVIEWER) || IsExecOpt(EXECOPT_FNRCAPTURE)) {
        ShadowMgr_Enable(0);
        ShadowMgr_Enable(1);
    }
#endif
    if (choose) m_GameMode = GM_PREFETCH_SHADER;
    return 0;
}

PxSint32 CGameMgr::GM_PREFETCH_SHADER_func()
{
    // Set again each frame, so the screen stays black for as long as this state waits.
    FadeNow(DvColorReal(0, 0, 0, 1), kFadeSortGroupBlack);
    if (FrameRateMgr_GetSkipFrames() > 0) return 0;
    const PxSint32 progress = s_shaderPrefetch ? s_shaderPrefetch() : 100;
    if (progress < 100) return 0;
    // The effect step is first called once the shader step reports 100. While the effects load,
    // the shader step is still called every frame before it, so it must go on returning 100 after
    // it has finished.
    if (s_effectPrefetch && s_effectPrefetch() < 100) return 0;
    LightingPeer::PEffectMgr_OnEach(17);   // colour correction
    m_GameMode = GM_STAGEINIT;
    return 0;
}

PxSint32 CGameMgr::GM_STAGEINIT_func()
{
    PlMgr_SetHoldMode(0);
    uiObjmgr_HideGauge();
    std::string startUp;
#if PX_DEBUG
    // SetSceneNo is open to other modules through the facade, so the index is checked here again.
    // Outside the list no name is chosen, and StageInit still runs.
    if (m_SceneNo >= 0 && m_SceneNo < PxSint32(stageSelect_.size())) startUp = stageSelect_[size_t(m_SceneNo)];
#else
    configure cfg;
    if (cfg.loadFile(kAppConfig)) startUp = cfg.findSection("RunOption_TEST").find<std::string>("startUpBri", "");
    else PxLogPrint("%s(%u): cannot be read; no start-up script", kAppConfig, unsigned(cfg.errorLine()));
#endif
    PxLogPrint("GameMgr: stage start-up %s", startUp.c_str());
    StageInit(startUp);
#if PX_DEBUG
    CollisionServer::instance()->InitDebug(this);
#endif
    m_GameMode = GM_LOOP;
    return 1;
}

// The order matters: the stage moves first, the camera is then taken from the moved stage, the
// effects update, and collision comes last so that it works on this frame's positions.
PxSint32 CGameMgr::GM_LOOP_func()
{
    CalcGameDifficulty(1);
#if PX_DEBUG
    // While stopped, Next lets exactly one update through and is then cleared. Pressed while the
    // stage runs, it stays set and takes effect as one step after the next Stop.
    if (!isKalvretStop_) kvStage_.update();
    else if (isKalvretNext_) {
        kvStage_.update();
        isKalvretNext_ = 0;
    }
    kvStage_.debugDisp();
    if (!ignore_kv_camera_) GameStageCamera(kvStage_, &camTracking_);
#else
    kvStage_.update();
    GameStageCamera(kvStage_, &camTracking_);
#endif
    if (ostrelManager* m = npFactory::instance()->GetManager()) m->UpdateAll();
    // Last frame's hits are dropped before Update, so that the results it leaves belong to this
    // frame alone.
    GunCollisionManager::instance()->resetState();
    CollisionServer::instance()->ClearHitState();
    CollisionServer::instance()->Update();
    GameAimLogExec();
    return 0;
}

PxSint32 CGameMgr::GM_CONTINIT_func()
{
    PxLogPrint("%s", "GameMgr: continue");
    m_NexModeTimer = GM_CONTINUE_FRAMES;
    m_GameMode = GM_CONT;
    g_CPauseMgr.SetLevel(kPauseContinue);
    uiObjmgr_Continue(2);
    if (npFactory::instance()->GetManager()) npFactory::instance()->Pause3D(true);
    // A zero shake ends one still running when the last player fell, which would otherwise go on
    // over the continue screen.
    PxVector none(0, 0, 0);
    CamCtrlMgr_SetShake(&none, 0.0f, 0, 0, 0.0f);
    return 0;
}

PxSint32 CGameMgr::GM_CONT_func()
{
    // The timer falls by the amount the frame rate manager reports, not by a fixed 1, so it can
    // pass zero without touching it; the test is therefore <= 0.
    m_NexModeTimer -= FrameRateMgr_GetDiffByVcntPerSkips();
    if (m_NexModeTimer <= 0.0f) {
        // GM_MSG_ALL_DEAD muted both categories. This way out does not pass through
        // ResumeFromContinue, so the volumes must be restored here too.
        SoundMgr_SetVolumeCategory(kSndCategorySe, 1.0f);
        SoundMgr_SetVolumeCategory(kSndCategoryVoice, 1.0f);
        m_GameMode = GM_GMOVRINIT;
        LightingPeer::BlurMgr_ReqRate(0.0f, 0);
        return 0;
    }
    // kvStage_ is not updated in this state: the stage stands still during the countdown, while
    // the effect manager goes on being updated.
    if (ostrelManager* m = npFactory::instance()->GetManager()) m->UpdateAll();
    return 0;
}

// Reached in two ways: from a countdown that ran out, with the continue's pause level still set,
// or straight from GM_LOOP when the name entry ends.
PxSint32 CGameMgr::GM_GMOVRINIT_func()
{
    SoundMgr_StopAll();
    StartLamp_SetEntryMode(0, 0);
    StartLamp_SetEntryMode(1, 0);
    LEDTask_Start(0, "GAMEOVER", -1);
    LEDTask_Start(1, "GAMEOVER", -1);
    uiObjmgr_GameOver(2);
    m_GameMode = GM_GMOVRLOOP;
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 1));
    FadeNow(DvColorReal(0, 0, 0, 1), kFadeSortGroupBlack);
    PxLogPrint("%s", "GameMgr: game over");
    return 1;
}

// Waits without a timer of its own; GM_MSG_GAME_END moves the play on to GM_GMOVR.
PxSint32 CGameMgr::GM_GMOVRLOOP_func() { return 0; }

PxSint32 CGameMgr::GM_GMOVR_func()
{
    LEDTask_Start(0, "GAMEOVER", 0);
    LEDTask_Start(1, "GAMEOVER", 0);
    StageCleanUp();
    oslmgr_Uninitialize();
    AllParticlesOff();
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 1));
    FadeNow(DvColorReal(0, 0, 0, 1), kFadeSortGroupBlack);
    PEffectMgr_OffAll();
    // Until no skipped frames are left, the state returns here and everything above runs again
    // next frame. StageCleanUp guards itself with its flag; a step added above must bear being
    // repeated as well.
    if (FrameRateMgr_GetSkipFrames() > 0) return 0;
    // After a countdown that ran out, the continue's pause level has held through the whole game
    // over; it is lifted only now, just before the next mode is requested.
    g_CPauseMgr.SetLevel(0);
    CreditMgr_SetDisp(1);
    RequestNextMode();
    return 0;
}

void CGameMgr::StageInit(const std::string& startUp)
{
    kvStage_.init(startUp, kScriptSeed);
    stageInited_ = true;
    m_meshesWarmedUp = false;
}

void CGameMgr::StageCleanUp()
{
    // Both GM_GMOVR and the destructor call this, so the flag makes sure that each init is
    // followed by a single cleanUp.
    if (!stageInited_) return;
    kvStage_.cleanUp();
    stageInited_ = false;
}

// The mode is left as it is. Restarted during the continue countdown, the new stage therefore does
// not move until play resumes.
void CGameMgr::StageRestart(const std::string& startUp)
{
    StageCleanUp();
    StageInit(startUp);
}

// ---- [notifications] -------------------------------------------------------------------------
void CGameMgr::ResumeFromContinue()
{
    PxLogPrint("%s", "GameMgr: play resumes");
    SoundMgr_SetVolumeCategory(kSndCategorySe, 1.0f);
    SoundMgr_SetVolumeCategory(kSndCategoryVoice, 1.0f);
    if (npFactory::instance()->GetManager()) npFactory::instance()->Pause3D(false);
    g_CPauseMgr.SetLevel(0);
    m_GameMode = GM_LOOP;
    PlMgr_SendMessage(0, 8, 0, 0);
    PlMgr_SendMessage(1, 8, 0, 0);
}

// Returns 1 for every code, known or not, so the result does not tell whether anything happened.
// The mode changes check the current mode first, so a message that comes late or twice is ignored.
PxSint32 CGameMgr::NotifyMessage(PxSint32 msg)
{
    switch (msg) {
    case GM_MSG_DAMAGE: CalcGameDifficulty(2); break;
    case GM_MSG_LAST_BOSS_END:
        // The flag is set in the end stage only; from then on CanStartPlayer refuses new players
        // in every mode.
        if (m_StageNo >= GetEndStageNo()) m_LastBossFlag = 1;
        break;
    case GM_MSG_ALL_DEAD:
        // Accepted only from GM_LOOP, so a repeat during the continue does not start the countdown
        // over. The sound is cut at once, before GM_CONTINIT runs.
        if (m_GameMode == GM_LOOP) {
            m_GameMode = GM_CONTINIT;
            SoundMgr_SetVolumeCategory(kSndCategorySe, 0.0f);
            SoundMgr_SetVolumeCategory(kSndCategoryVoice, 0.0f);
        }
        break;
    case GM_MSG_CONT_SHORTEN:
        // Rounds down to a whole count of 90 frames: 629 becomes 6 * 90 = 540, and 540 itself
        // stays. Below 90 the result is 0, and the next GM_CONT step ends the countdown. From 630
        // up the timer is left alone.
        if (m_GameMode == GM_CONT && m_NexModeTimer < kContinueShortenBelow)
            m_NexModeTimer = float(PxSint32(m_NexModeTimer / kContinueCount)) * kContinueCount;
        break;
    case GM_MSG_CREDIT:
        if (m_GameMode == GM_CONT) m_NexModeTimer = GM_CONTINUE_FRAMES;
        break;
    case GM_MSG_PLAYER_IN:
        // A join changes nothing of the difficulty: the continue parameters are only stored.
        CalcGameDifficulty(0);
        // GM_CONTINIT counts as well: a join can arrive after the last player fell but before that
        // state has run, and the countdown would then start with a player in the game.
        if (m_GameMode == GM_CONTINIT || m_GameMode == GM_CONT) ResumeFromContinue();
        break;
    case GM_MSG_NAME_ENTRY_END:
        PlMgr_SetEndingMode();
        if (m_GameMode == GM_LOOP) m_GameMode = GM_GMOVRINIT;
        break;
    case GM_MSG_GAME_END:
        if (m_GameMode == GM_GMOVRLOOP) {
            const PxSint32 now = PlMgr_GetNowPlayer(1);
            // The value 2 stands for both players, so both ends are booked; any value other than
            // 0, 1 and 2 books neither.
            if (now == 0 || now == 2) ConfigMgr_SetBookPlGameEnd(0);
            if (now == 1 || now == 2) ConfigMgr_SetBookPlGameEnd(1);
            ConfigMgr_SetBookGmGameEnd();
            m_GameMode = GM_GMOVR;
        }
        break;
    default: break;   // 1, 2 and unknown codes: nothing
    }
    return 1;
}

// ---- [queries] --------------------------------------------------------------------------------
PxBool CGameMgr::CanStartPlayer() const
{
    if (m_LastBossFlag) return 0;
    switch (m_GameMode) {
#if PX_DEBUG
    case GM_STAGESELECT:
#endif
    // Joining stays open during the continue, because a join is what brings the play back to
    // GM_LOOP.
    case GM_LOOP:
    case GM_CONTINIT:
    case GM_CONT: return 1;
    default: return 0;
    }
}

PxSint32 CGameMgr::GetNexModeTimer() const
{
    return GmMgr_CountdownHundredths(m_NexModeTimer);
}

void CGameMgr::StageStart(PxSint32 stage)
{
    if (stage < 0 || stage > 4) {
        // Stages run 0..4; another number is refused and the stage stays.
#if PX_DEBUG
        _pxErrorAssertStop("stage_no < STAGE_MAX", __FILE__, __LINE__);
#endif
        PxLogPrint("GmMgr_StageStart: stage %d refused", int(stage));
        return;
    }
    // Naming the current stage again does nothing, so a script may repeat the call without a
    // second log line.
    if (stage == m_StageNo) return;
    m_StageNo = stage;
    PxLogPrint("GameMgr: stage %d begins", int(stage));
}

PxBool ParseOlvLocationName(const std::string& name, PxSint32* OlvId)
{
    const size_t n = name.size();
    // The length test comes first because the offsets are unsigned: with fewer than 12 characters
    // n - 12 would wrap to a huge index.
    if (n < 12 || name.compare(n - 7, 7, ".olvbin") != 0) return 0;
    // The three digits stand at every second place before the extension, and the characters
    // between them are not checked. "x_1_2_3.olvbin" has 14 characters, so places 2, 4 and 6 give
    // 1, 2 and 3, and the id 123. On failure the caller's id is not written.
    const char a = name[n - 12], b = name[n - 10], c = name[n - 8];
    const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!digit(a) || !digit(b) || !digit(c)) return 0;
    *OlvId = 100 * (a - '0') + 10 * (b - '0') + (c - '0');
    return 1;
}

PxBool CGameMgr::GetOlvLocation(PxSint32* OlvId, PxSint32* route, PxSint32* frame) const
{
    // All three pointers must be valid: they are set to 0 before any check, so a caller that
    // ignores a failed result reads zeros and not old values.
    const std::string name = kvStage_.getNowSetOlv();
    *OlvId = *route = *frame = 0;
    // No name means no location yet, which is not worth a message; a name that cannot be parsed is
    // logged.
    if (name.empty()) return 0;
    PxSint32 id = 0;
    if (!ParseOlvLocationName(name, &id)) {
        PxLogPrint("GmMgr_GetOlvLocation: \"%s\" does not end in a location id", name.c_str());
        return 0;
    }
    *OlvId = id;
    *route = PxSint32(kvStage_.getNowRoute());
    *frame = PxSint32(kvStage_.getRouteFrame());
    return 1;
}

// Without players (a stage tool) there are no grades to evaluate.
void GmMgr_StageEnd()
{
    if (pPlayerMgr) PlMgr_evalStageResult(GmMgr_GetStageNo());
}

void GmMgr_EventEnd(PxUint32 success)
{
    if (pPlayerMgr) PlMgr_notifyEventEnd(success != 0);
}
