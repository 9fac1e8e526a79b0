// Power-on initialisation phases.
#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "BriFileLoader.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DvDPrint.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "JvsMgr.h"
#include "LEDTask.h"
#include "LightSettingFile.h"
#include "ModeCtrl.h"
#include "Object/IniFileDecl.h"
#include "PxArcade.h"
#include "PxError.h"
#include "ShaderMgr.h"
#include "SysMain.h"
#include "mode/damageconfig.h"
#include "ZtPrint.h"
#if PX_DEBUG
#include "ExecOpt.h"
#endif

#include <cstdio>
#include <string>

namespace {

constexpr char progress_char[4] = {'-', '\\', '|', '/'};
constexpr PxSint32 kPhaseTotal = 12;   // the release configuration's count
constexpr PxSint32 kTestModePhaseTotal = 3;

// ---- module state ----
AppPowerOnInitExecParam s_param = {0, 80, 24, 0, 0, 0, 0, 0};
AppPowerOnInitText s_text;
AppPowerOnInitHooks s_hooks;

// The effect viewer and capture runs use trilinear textures.
bool IsExecOptTrilinear()
{
#if PX_DEBUG
    return IsExecOpt(EXECOPT_FNRVIEWER) || IsExecOpt(EXECOPT_FNRCAPTURE);
#else
    return false;
#endif
}

void Layout()
{
    PxUint32 w = 0, h = 0;
    ConfigMgr_GetScreenSize(&w, &h);
    s_param.m_CharaScreenX = 80;
    s_param.m_CharaScreenY = ConfigMgr_GetScreenRatio() == 1 ? 30 : 24;
    s_param.m_CharaSizeX = PxSint32(w) / s_param.m_CharaScreenX;
    s_param.m_CharaSizeY = PxSint32(h) / s_param.m_CharaScreenY;
    DvDPrintSetWidth(s_param.m_CharaSizeX);
    DvDPrintSetHeight(s_param.m_CharaSizeY);
    DvDPrintSetColor(0xFFFFFFFFu);
}

// The start-up text of this call, queued on the debug print for this frame
// and kept for tests.
void DrawText(PxSint32 nextPhase, PxSint32 progress)
{
    s_param.m_Counter = (s_param.m_Counter + 1) % 4;
    const PxSint32 W = s_param.m_CharaSizeX, H = s_param.m_CharaSizeY;
    s_text.x = ((80 - 22) / 2) * W;
    s_text.y = (s_param.m_CharaScreenY / 2 - 2) * H;
    std::snprintf(s_text.line[0], sizeof s_text.line[0], "SYSTEM INITIALIZING... %c",
                  progress_char[s_param.m_Counter]);
    std::snprintf(s_text.line[1], sizeof s_text.line[1], "PHASE:%d/%d", nextPhase + 1,
                  AppIsTestModeRun() ? kTestModePhaseTotal : kPhaseTotal);
    std::snprintf(s_text.line[2], sizeof s_text.line[2], "PROGRESS...%3d/100", progress);
    for (PxSint32 i = 0; i < 3; ++i) ZtPrint(s_text.x, s_text.y + 2 * H * i, "%s", s_text.line[i]);
}

// The initial shader build: one step a frame until the status reads ready;
// the progress shown is the one read before the step.
PxSint32 InitialShaderBuildStep()
{
    tagSHADER_INITIAL_BUILD_STATUS status{};
    InitialShaderBuildGetStatus(&status);
    if (status.m_IsReady) return 100;
    InitialShaderBuildExecServer();
    const PxSint32 progress = PxSint32(status.m_Progress * 100.0f);
    return progress < 100 ? progress : 99;
}

}  // namespace

const AppPowerOnInitExecParam& AppPowerOnInitGetParam() { return s_param; }
const AppPowerOnInitText& AppPowerOnInitGetText() { return s_text; }
void AppPowerOnInitSetHooks(const AppPowerOnInitHooks* hooks) { s_hooks = hooks ? *hooks : AppPowerOnInitHooks{}; }

void AppPowerOnInitSetPreloadEffects(PxSint32 (*preload)()) { s_hooks.preloadEffects = preload; }

PxSint32 AppPowerOnInitExec(PxSint32 phase)
{
    PxSint32 progress = 0;
    PxSint32 next = phase;
    switch (phase) {
    case 0:
        s_param.m_Delay = 2;
        s_param.m_Counter = 0;
        Layout();
        if (AppCheckJvsHave()) {
            JvsMgr_ReqStart();
            if (AppIsTestModeRun()) {
                if (ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_TRUE)) ctx->m_bTestMode = 1;
            }
        }
        [[fallthrough]];
    case 1:
        next = 1;
        if (--s_param.m_Delay > 0) break;
        [[fallthrough]];
    case 2:
        next = 2;
        if (AppCheckJvsHave() && !JvsMgr_CheckStart()) break;
        ConfigMgr_DeviceStart();
        if (AppIsTestModeRun()) {
            next = -1;
            break;
        }
        [[fallthrough]];
    case 3:
        BriFileLoader::FreeFileBuffer();
        BriFileLoader::AllockFileBuffer();
        [[fallthrough]];
    case 4:
        IniFileDecl::IniFileDecl_AllLoad();
        _singleton<DamageConfig>::create();
        _singleton<DamageConfig>::instance()->loadAll((std::string(GetModuleDir()) + "../fs/ipd/").c_str());
        [[fallthrough]];
    case 5:
        next = 5;
        progress = s_hooks.shaderBuildStep ? s_hooks.shaderBuildStep() : InitialShaderBuildStep();
        if (progress < 100) break;
        [[fallthrough]];
    case 6:
        progress = 100;
        [[fallthrough]];
    case 7:
        if (s_hooks.createRenderManagers) s_hooks.createRenderManagers();
        if (!g_pLightSettingFile) new_LightSettingFileMgr(ModeCtrl);
        [[fallthrough]];
    case 8:
        next = 8;
        progress =
            s_hooks.loadNextLightingFile ? s_hooks.loadNextLightingFile() : LightSettingFileMgr_IncrementalLoad();
        if (progress < 100) break;
        [[fallthrough]];
    case 9:
        next = 9;
        new_LEDTask(ModeCtrl);
        StartLamp_Init(ModeCtrl);
        if (s_hooks.createUiTextures) s_hooks.createUiTextures(IsExecOptTrilinear());
#if PX_DEBUG
        DataMgr_EnableFetchShader(0);
        ReqAllBankType(0);
        ReqAllBankType(2);
        ReqAllBankType(1);
        JobMgr_Flush();
#else
        // The release start-up queues no banks here; it preloads the particle
        // effects instead, logged as it goes.
        PxPrint("Effect preloading...");
        while (s_hooks.preloadEffects && s_hooks.preloadEffects() <= 99) {
        }
        PxPrint("done\n");
#endif
        next = -1;
        break;
    default:
        break;   // outside 0..9: only the text
    }
#if !PX_DEBUG
    // A frame being caught up draws no start-up text.
    if (FrameRateMgr_Exists() && FrameRateMgr_GetSkipFrames() > 0) return next;
#endif
    DrawText(next, progress);
    return next;
}
