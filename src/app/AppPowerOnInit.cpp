// Power-on initialisation phases.
#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "BriFileLoader.h"
#include "CompiledShaderLoader.h"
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

#include "harw/DvQnTexture.h"
#if !PX_DEBUG
#include "fnr/npFactory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>
#endif

#include <cstdio>
#include <string>

namespace {

constexpr char progress_char[4] = {'-', '\\', '|', '/'};
constexpr PxSint32 kPhaseTotal = 12;   // the release configuration's count
constexpr PxSint32 kTestModePhaseTotal = 3;

#if !PX_DEBUG
// The compiled stage scripts: six directories under the script directory;
// the loader is handed "./jp/<directory><name>" (it adds "../fs/kalvret/").
constexpr const char* kBriRoot = "../fs/kalvret/jp/";
constexpr const char* kBriDirs[] = {"", "stage1/", "stage2/", "stage3/", "stage4/", "stage5/"};
constexpr const char* kBriPattern = "*.bribin";
constexpr const char* kBriLoaderPrefix = "./jp/";
constexpr int kBriLoadsPerFrame = 10;
constexpr const char* kCompiledShaderDir = "../fs/compiled";
#endif

// ---- module state ----
AppPowerOnInitExecParam s_param = {0, 80, 24, 0, 0, 0, 0, {}, 0};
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
// until then *progress is the percentage read before the step.
bool InitialShaderBuild(PxSint32* progress)
{
    if (s_hooks.shaderBuildStep) {
        *progress = s_hooks.shaderBuildStep();
        return *progress >= 100;
    }
    tagSHADER_INITIAL_BUILD_STATUS status{};
    InitialShaderBuildGetStatus(&status);
    if (status.m_IsReady) return true;
    InitialShaderBuildExecServer();
    *progress = PxSint32(status.m_Progress * 100.0f);
    return false;
}

// Phase 0: the text layout and the board's start.
void StartLayout()
{
    s_param.m_Delay = 2;
    s_param.m_Counter = 0;
    Layout();
    if (AppCheckJvsHave()) {
        JvsMgr_ReqStart();
        if (AppIsTestModeRun()) {
            if (ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_TRUE)) ctx->m_bTestMode = 1;
        }
    }
}

// Phase 2: false while the board has not started.
bool StartDevices()
{
    if (AppCheckJvsHave() && !JvsMgr_CheckStart()) return false;
    ConfigMgr_DeviceStart();
    return true;
}

void LoadParameterFiles()
{
    IniFileDecl::IniFileDecl_AllLoad();
    _singleton<DamageConfig>::create();
    _singleton<DamageConfig>::instance()->loadAll((std::string(GetModuleDir()) + "../fs/ipd/").c_str());
}

void CreateRenderManagers()
{
    if (s_hooks.createRenderManagers) s_hooks.createRenderManagers();
    if (!g_pLightSettingFile) new_LightSettingFileMgr(ModeCtrl);
}

PxSint32 LoadLightingFile()
{
    return s_hooks.loadNextLightingFile ? s_hooks.loadNextLightingFile() : LightSettingFileMgr_IncrementalLoad();
}

// The connect mode runs the phases again after the power-on: the tasks made
// once stay, as the start lamps do.
void CreateLampsAndTextures()
{
    if (!g_pLEDTask) new_LEDTask(ModeCtrl);
    StartLamp_Init(ModeCtrl);
    const PxBool trilinear = IsExecOptTrilinear();
    if (s_hooks.createUiTextures) s_hooks.createUiTextures(trilinear);
    DvQnSetTexMapDefaultTriLinear(trilinear);
}

}  // namespace

const AppPowerOnInitExecParam& AppPowerOnInitGetParam() { return s_param; }
const AppPowerOnInitText& AppPowerOnInitGetText() { return s_text; }
void AppPowerOnInitSetHooks(const AppPowerOnInitHooks* hooks) { s_hooks = hooks ? *hooks : AppPowerOnInitHooks{}; }

void AppPowerOnInitSetPreloadEffects(PxSint32 (*preload)()) { s_hooks.preloadEffects = preload; }

namespace {

#if PX_DEBUG
// The debug configuration's phases 0 to 9; returns the phase to call next.
PxSint32 DebugPhases(PxSint32 phase, PxSint32* progress)
{
    switch (phase) {
    case 0:
        StartLayout();
        [[fallthrough]];
    case 1:
        if (--s_param.m_Delay > 0) return 1;
        [[fallthrough]];
    case 2:
        if (!StartDevices()) return 2;
        if (AppIsTestModeRun()) return -1;
        [[fallthrough]];
    case 3:
        BriFileLoader::FreeFileBuffer();
        BriFileLoader::AllockFileBuffer();
        [[fallthrough]];
    case 4:
        LoadParameterFiles();
        [[fallthrough]];
    case 5: {
        PxSint32 built = 0;
        if (!InitialShaderBuild(&built)) {
            *progress = built;
            return 5;
        }
        [[fallthrough]];
    }
    case 6:
        *progress = 100;
        [[fallthrough]];
    case 7:
        CreateRenderManagers();
        [[fallthrough]];
    case 8:
        *progress = LoadLightingFile();
        if (*progress < 100) return 8;
        [[fallthrough]];
    case 9:
        CreateLampsAndTextures();
        DataMgr_EnableFetchShader(0);
        ReqAllBankType(0);
        ReqAllBankType(2);
        ReqAllBankType(1);
        JobMgr_Flush();
        return -1;
    default:
        return phase;   // outside 0..9: only the text
    }
}
#else
// Every compiled stage script of the script directories, in the loader's
// names, each directory's in name order.
void ScanCompiledScripts()
{
    s_param.m_briFileList.clear();
    for (const char* sub : kBriDirs) {
        const std::string dir = std::string(GetModuleDir()) + kBriRoot + sub;
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        std::vector<std::string> names;
        // Only regular files can be scripts: the loader stops the program on
        // a directory or a pipe of that name.
        while (const dirent* e = readdir(d)) {
            struct stat st;
            if (fnmatch(kBriPattern, e->d_name, 0) == 0 && stat((dir + e->d_name).c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                names.emplace_back(e->d_name);
        }
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            s_param.m_briFileList.push_back(std::string(kBriLoaderPrefix) + sub + name);
            PxPrint("%s%s\n", dir.c_str(), name.c_str());
        }
    }
    s_param.m_briCount = 0;
    s_param.m_briTotalCount = PxSint32(s_param.m_briFileList.size());
}

// Up to ten scripts into the loader's pool; true once none remains.
bool LoadCompiledScripts(PxSint32* progress)
{
    for (int i = 0; i < kBriLoadsPerFrame && !s_param.m_briFileList.empty(); ++i) {
        ++s_param.m_briCount;
        *progress = PxSint32(100LL * s_param.m_briCount / s_param.m_briTotalCount);
        BriFileLoader::LoadFile(s_param.m_briFileList.front());   // kept in the loader's pool
        s_param.m_briFileList.pop_front();
    }
    return s_param.m_briFileList.empty();
}

PxSint32 PreloadEffect()
{
    return s_hooks.preloadEffects ? s_hooks.preloadEffects() : _singleton<npFactory>::instance()->Preload();
}

// The release configuration's phases 0 to 11; returns the phase to call next.
PxSint32 ReleasePhases(PxSint32 phase, PxSint32* progress)
{
    switch (phase) {
    case 0:
        StartLayout();
        [[fallthrough]];
    case 1:
        if (--s_param.m_Delay > 0) return 1;
        [[fallthrough]];
    case 2:
        if (!StartDevices()) return 2;
        if (AppIsTestModeRun()) return -1;
        [[fallthrough]];
    case 3:
        BriFileLoader::FreeFileBuffer();
        BriFileLoader::AllockFileBuffer();
        ScanCompiledScripts();
        [[fallthrough]];
    case 4:
        if (!LoadCompiledScripts(progress)) return 4;
        LoadParameterFiles();
        [[fallthrough]];
    case 5: {
        PxSint32 built = 0;
        if (!InitialShaderBuild(&built)) {
            *progress = built / 2;
            return 5;
        }
        if (!_singleton<CompiledShaderLoader>::exists() || !_singleton<CompiledShaderLoader>::instance()->m_pending)
            CompiledShaderLoaderScan((std::string(GetModuleDir()) + kCompiledShaderDir).c_str());
        [[fallthrough]];
    }
    case 6: {
        // One precompiled shader a frame; the loader goes when none is pending.
        const PxSint32 registered = CompiledShaderLoaderStep();
        if (registered >= 0) {
            *progress = registered;
            return 6;
        }
        [[fallthrough]];
    }
    case 7:
        CreateRenderManagers();
        [[fallthrough]];
    case 8:
        *progress = LoadLightingFile();
        if (*progress < 100) return 8;
        [[fallthrough]];
    case 9:
        CreateLampsAndTextures();
        [[fallthrough]];
    case 10:
        PxPrint("Effect preloading...");
        [[fallthrough]];
    case 11:
        // One effect a frame.
        *progress = PreloadEffect();
        if (*progress <= 99) return 11;
        PxPrint("done\n");
        return -1;
    default:
        return phase;   // outside 0..11: only the text
    }
}
#endif

}  // namespace

PxSint32 AppPowerOnInitExec(PxSint32 phase)
{
    PxSint32 progress = 0;
#if PX_DEBUG
    const PxSint32 next = DebugPhases(phase, &progress);
#else
    const PxSint32 next = ReleasePhases(phase, &progress);
    // A frame being caught up draws no start-up text and keeps the spinner.
    if (FrameRateMgr_Exists() && FrameRateMgr_GetSkipFrames() != 0) return next;
#endif
    DrawText(next, progress);
    return next;
}
