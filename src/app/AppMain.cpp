// The game's start-up, frame and shutdown: the user init's order of
// services, the frame's passes and servers, and the orderly exit.
#include "AppMain.h"

#include "AppModes.h"
#include "AppParticle.h"
#include "AppPerf.h"
#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "BankTable.h"
#include "BriFileLoader.h"
#include "DataMgr.h"
#include "DataMgrFetch.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DataMgrTextures.h"
#include "JobMgr.h"
#include "KalvretPlayerInit.h"
#include "GameAtmosphere.h"
#include "LightMgr.h"
#include "LightingScript.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "FrameRateMgr.h"
#include "FrameTrace.h"
#include "GmMgr.h"
#include "CamCtrlMgr.h"
#include "KalvretPlayerMgr.h"
#include "PlayerCamera.h"
#include "PauseMgr.h"
#include "PowerOnTimer.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxPadServer.h"
#include "Resolution.h"
#include "System/qnSystem.h"
#include "PxTimer.h"
#include "ZtPrint.h"
#include "task/VlTask.h"
#include "DvDCpuMeter.h"
#include "DvQnObjectSwitch.h"
#include "DvRenderTarget.h"
#include "DvSfdRender.h"
#include "EnvMgr.h"
#include "ModeCtrl.h"
#include "PEffectMgr.h"
#include "atmos/FogMgr.h"
#include "PostEffectStartup.h"
#include "ScreenCapture.h"
#include "ShaderMgr.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "SysMain.h"
#include "ChunkFont.h"
#include "TextMgr.h"
#include "io/Pad.h"
#include "mode/CGunMgr.h"
#include "mode/GameMgr.h"
#include "mode/KalvretStage.h"
#include "mode/damageconfig.h"
#include "mode/uiObjmgr.h"
#include "mode/zelMasterFunctions.h"
#include "mode/zelmgr.h"
#include "movie/SofdecMgr.h"
#include "sound/AfsMgr.h"
#include "sound/SoundMgr.h"
#include "sofdec/VlSfdServer.h"
#include "tdl/VlTdlPadAssign.h"
#include "tdl/VlTdlParser.h"
#include "WnZelDevice.h"
#include "zelSystem.h"

#if PX_DEBUG
#include "AppDebugMenu.h"
#include "AppMeasureLoad.h"
#include "DebugDispMenu.h"
#include "DebugGraph.h"
#include "DebugMenu.h"
#include "DebugTask.h"
#include "UiCtrl.h"
#include "csplayer.h"
#endif

#include <GL/gl.h>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace {

struct DirSlot {
    const char* letter;
    const char* relative;
    bool assigned;   // "CPS+" is only built, for the release configuration's phases
};
constexpr DirSlot FileServerStrArray[4] = {
    {"SYS+", "../fs/", true},
    {"SHD+", "../fs/shader/", true},
    {"BGM+", "../fs/bgm/", true},
    {"CPS+", "../fs/compiled/", false},
};
constexpr size_t kDirSlotSize = 8192;

struct Prefix {
    const char* letter;
    const char* base;
};
constexpr Prefix kPrefixes[] = {
    {"fsys+", "../fs"}, {"data+", "../fs/bank/"}, {"bgm+", "../fs/bgm/"}, {"se+", "../fs/se/harw/"},
};
constexpr PxSint32 kHostDevice = 1;
constexpr PxSint32 kAccessMiddleware = 1;

// ---- module state ----
char serverDirFullPath[4][kDirSlotSize];
std::string s_padAssignText;   // the assign text lives as long as the pad server uses it
PxSint32 checkSkipFrame = 10;

void AssignDrives()
{
    for (const Prefix& p : kPrefixes) PxFileServerAssign(p.letter, kHostDevice, p.base, kAccessMiddleware);
    for (int i = 0; i < 4; ++i) {
        std::snprintf(serverDirFullPath[i], kDirSlotSize, "%s%s", GetModuleDir(), FileServerStrArray[i].relative);
        if (FileServerStrArray[i].assigned) {
            PxFileServerAssign(FileServerStrArray[i].letter, kHostDevice, serverDirFullPath[i], kAccessMiddleware);
        }
    }
}

std::string s_parsedFile;   // the file the data-tree parser is reading
void PrintParserMessage(const char* text) { PxErrorPrint("%s%s", s_parsedFile.c_str(), text); }

// ---- the frame's profile (debug configuration) ----
PxUint64     s_spentTimeTotal = 0;
PxUint32     s_sampleCount = 0;
PxUint64     s_spentLast = 0;   // the last Main and Draw passes

void AddProfileSample(PxUint64 count)
{
    s_spentTimeTotal += count;
    ++s_sampleCount;
}

#if PX_DEBUG
constexpr PxPadKey kProfileKey = 0x0000010000000000ull;   // clears the totals and the peaks
PxBool ProfileKeyPressed() { return g_pPads[0] && g_pPads[0]->Press(kProfileKey); }

double Milli(PxUint64 count)
{
    const PxUint64 freq = PxTimerGetFrequency(0);
    return freq ? double(count) * 1000.0 / double(freq) : 0.0;
}

#define APP_PERF_SECTION(name) perfSet appPerfSection(name, 0)
#else
#define APP_PERF_SECTION(name) ((void)0)
#endif

}  // namespace

PxBool AppReadPadAssignFile()
{
    VlTdlPadAssignInstall();
    PxFile file("fsys+", "gamepad.def");
    if (file.CheckError()) {
        PX_TRAP();
        return PX_FALSE;
    }
    if (!file.ReadHeapSynch(nullptr, 0, 0) || file.CheckError() || !file.GetBuffer()) return PX_FALSE;
    s_padAssignText.assign(static_cast<const char*>(file.GetBuffer()), file.GetSizeByte());
    char* path = nullptr;
    s_parsedFile = PxFileServerCreateDirectName(&path, "fsys+", "gamepad.def") >= 0 && path ? path : "gamepad.def";
    PxHeapFree(path);
    VlTdlParser::SetErrorPrintFunc(&PrintParserMessage);
    PxPadServerAssignKey(s_padAssignText.c_str());
    VlTdlParser::SetErrorPrintFunc(nullptr);
    return PX_TRUE;
}

const char* GetFileServerLetter(int id) { return id >= 0 && id < 4 ? FileServerStrArray[id].letter : "SYS+"; }
const char* GetFileServerDirectoryPath(int id) { return id >= 0 && id < 4 ? serverDirFullPath[id] : serverDirFullPath[0]; }

void heapDisp(void*) {}

void AppDispObjectCount()
{
    PxHeapStatus heap{};
    PxHeapGetStatus(&heap);
    const PxSint32 x = 0, y = 400, step = 8;
    ZtPrint(x, y + 0 * step, "DataMgr_GetLoadDataBankNum(%d)", DataMgr_GetLoadDataBankNum());
    ZtPrint(x, y + 1 * step, "PxBase::GetObjectNumber(%d)", PxBase::GetObjectNumber());
    ZtPrint(x, y + 2 * step, "VlTask::GetTaskNumber(%d)", VlTask::GetTaskNumber());
    ZtPrint(x, y + 3 * step, "%s", "");
    ZtPrint(x, y + 4 * step, "PxHeap::Count(%9d)", int(heap.count));
    ZtPrint(x, y + 5 * step, "PxHeap::Use  (%9d)", int(heap.use));
}

void AppDispBankInfo()
{
    constexpr PxSint32 kCell = 8, kFirstRow = 10, kLastRow = 95, kColumnStep = 32;
    PxSint32 column = 50, row = kFirstRow;
    for (PxSint32 bank = 0; bank < DATA_BANK_NUM; ++bank) {
        if (!DataMgr_IsLoadDataBank(bank)) continue;
        ZtPrint(column * kCell, row * kCell, "%s", String_GetDataBank(bank));
        if (++row > kLastRow) {
            row = kFirstRow;
            column += kColumnStep;
        }
    }
}


PxBool AppInit()
{
    qnSetScreenFocusScale(1.0f);
    AssignDrives();
    KalvretPlayerInit(GetFileServerLetter);
    morven::KalvretStageRegisterNatives();
    GameMgrRegisterNatives();
    PresentationRegisterNatives();
    LightingRegisterNatives();
    GameAtmosphere_Register();
    AppReadPadAssignFile();
    PadInit();
#if PX_DEBUG
    DebugMenuInit();
    UiCtrlSample_AddDebugMenu();   // the root's first entry, where keys find it
    SetDebugDispMenu();
    AppRegisterDebugMenus();
#endif
    ShaderMgrSetDebugMenu();
#if PX_DEBUG
    EnvMgrSetDebugMenu();
    DebugMenuAddCommand("Debug", "PxHeapDisp", heapDisp, nullptr);
    screenCaptureInit();
    AppMeasureLoadInit();
#endif
    JvsMgr_DebugInit();
    JobMgr_Init();
    g_CPauseMgr.Init();
    static const ShaderMgrFileServers servers = {GetFileServerLetter, GetFileServerDirectoryPath};
    ShaderMgrSetFileServers(&servers);
    ShaderMgrInit();
    if (!AppIsTestModeRun()) {
        AfsMgr_Init();
        DataMgr_RegistTextureKinds();
        DataMgr_RegistModelKinds();
        DataMgr_RegistObject3DHooks();
        DataMgr_RegistFetchHooks();
        ShaderMgrRegistDataBankTables();
        DataMgr_Init();
        SoundMgr_Init();
        SoundMgr_SeEntryPack("se+", "System.cbc", 0);
        SoundMgr_SeEntryPack("se+", "Common.cbc", 1);
    }
    {
        // The movie display's planes as scene surfaces; the movie manager's
        // environment and compose program from the passes and the shader manager.
        static DvSfdRender sfdRender;
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        sfdRender.SetDisplaySize(PxFloat32(w), PxFloat32(h));
        VlSfdSetRender(&sfdRender);
        static const SofdecMgrHooks sfdHooks = {EnvMgr_GetEnvPtr,
                                                [](const char* name) { return SetShadersFromFile(name, nullptr); }};
        SofdecMgr_SetHooks(&sfdHooks);
    }
    VlSfdSystemSetup(60, 1);
    zel::system_Init();
    zel::system_SetRenderer(GetZelCustomRenderer());
    zel::system_SetInputDevice(GetZelCustomInput());
    zel::system_SetExportNameFunc(MakeExportNameOnlyName);
    SetZelMasterFunctions();
    zelmgr_RegisterSlotUI();
    {
        // Power-on phase 7 makes the bloom, glare and post-effect managers;
        // phase 9 loads the UI layouts' shared images.
        static const AppPowerOnInitHooks powerOnHooks = {
            nullptr, [] { PostEffect_CreateRenderManagers(ModeCtrl); }, nullptr, [](PxBool) { CreateZelTexture(); },
            nullptr};
        AppPowerOnInitSetHooks(&powerOnHooks);
        GameMgr_SetShaderPrefetch(PEffectMgr_Prefetch);
        static const GameMgrSceneHooks sceneHooks = {new_FogMgr, GameAtmosphere_CreateShadowAndSky, PostEffect_GameInit,
                                                     GameAtmosphere_CreateSurround, GameAtmosphere_Delete};
        GameMgr_SetSceneHooks(&sceneHooks);
    }
    FrameRateMgr_InitVideoRate();
    // Lock step: one game pass a displayed frame, never a catch-up pass, and
    // the banks' chunk steps held by their bytes alone (never by the clock),
    // so that a program driven by the frame line sees the same game however
    // slow the machine.
    if (AppEnvSwitch(std::getenv("SHOOTER_LOCKSTEP"))) {
        FrameRateMgr_SetMaxSkipFrames(0);
        DataMgr_SetLockStep(PX_TRUE);
        PxPrint("Lock step: one game pass a displayed frame\n");
    }
#if PX_DEBUG
    CGPerfInit();
#endif
    AppRegisterModes();
    CreditMgr_RegisterGlobalTask();
    GunMgr_RegisterGlobalTask();
#if PX_DEBUG
    ModeCtrl_AddGlobalTaskCreator(new_DebugTask, 0);
#endif
    textmgr_RegisterGlobalTask();
    {
        // The credit manager tells the game and the players through their
        // facades, which answer as "none" until their managers are made.
        static const CreditMgrHooks creditHooks = {[](PxSint32 message) { GmMgr_NotifyMessage(message); },
                                                   PlMgr_SendMessage, PlMgr_IsWaitContinue, nullptr};
        CreditMgr_SetHooks(&creditHooks);
    }
    {
        // The players reach the gameplay camera (positions, recoil, shakes)
        // and the camera asks the players for their aim, each through the
        // other's facade: both answer nothing while their manager is absent.
        static const PlayerCameraFuncs playerCamera = {
            CamCtrlMgr_GetCamPosition, CamCtrlMgr_GetCamTarget,   CamCtrlMgr_GetCamMatrix,
            CamCtrlMgr_GetCamCtrlMode, CamCtrlMgr_GetInterpFlag,  CamCtrlMgr_SetRecoil,
            CamCtrlMgr_SetShake,       CamCtrlMgr_GetShakeParam,
        };
        PlayerCamera_SetFuncs(&playerCamera);
        CamCtrlMgr_SetCalcTargetVector(PlMgr_CalcTargetVector);
    }
    if (!TaskInit()) return PX_FALSE;
    InitPowerOnTimer();
#if PX_DEBUG
    InitUiCtrl();
#endif
    initBankName2BankNo();
    initBankName2BankObjGroup();
    AppParticleInit();
    return PX_TRUE;
}

PxBool AppMain()
{
    PadUpdate();
    g_CPauseMgr.Main();
#if PX_DEBUG
    // The switches the lower managers read, from the "Debug" menu.
    g_bPtSpriteNoDraw = DebugInfo.sprNoExec;
    ConfigMgr_SetDebugDisplay(DebugInfo.ConfigInfo);
    if (DebugInfo.cpuMeter) {
        DvDCpuMeterEnable();
    } else {
        DvDCpuMeterDisable();
    }
#endif
    EnvMgr_SetQmkCamera(-1);
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    FrameRateMgr_DispFrameRate(PxSint32(w) - 128, PxSint32(h) - 10);
    FrameRateMgr_DispDebug(PxSint32(w) - 240, PxSint32(h) - 160);
    {
        APP_PERF_SECTION("PreMain@app/app(489)");
        if (!TaskMain(0x01)) {
            PxPrint("AppMain() TaskMain() returns FALSE!\n");
            return PX_FALSE;
        }
    }
#if PX_DEBUG
    if (ProfileKeyPressed()) {
        s_spentTimeTotal = 0;
        s_sampleCount = 0;
    }
#endif
    {
        // One Main pass per video frame still to be caught up, with only the
        // texture, file and archive servers in between. The inputs stay as
        // the frame's step left them: the cabinet's guns are read once a
        // displayed frame, so a latched press must last the whole frame.
        APP_PERF_SECTION("SkipUpdate@app/app(509)");
        while (FrameRateMgr_GetSkipFrames() > 0) {
            const PxUint64 start = PxTimerGetCount(0);
            if (!TaskMain(0x02)) return PX_FALSE;
            FrameTrace_CatchUpPass();
            AddProfileSample(PxTimerDiffCount(start, PxTimerGetCount(0)));
            FrameRateMgr_DecrementSkipFrames();
            UserServerExecute(0xFFFFFFE5u);
        }
    }
    {
        APP_PERF_SECTION("FinalUpdate@app/app(538)");
        const PxUint64 start = PxTimerGetCount(0);
        if (!TaskMain(0x06)) return PX_FALSE;
        s_spentLast = PxTimerDiffCount(start, PxTimerGetCount(0));
        AddProfileSample(s_spentLast);
        FrameTrace_TasksDone();
    }
#if PX_DEBUG
    if (DebugInfo.showProfile) {
        perf::drawTimes(Milli(s_spentLast), s_sampleCount ? Milli(s_spentTimeTotal) / s_sampleCount : 0.0);
        perf::draw();
        perf::resetAll();
    }
    if (ProfileKeyPressed()) perf::flatAll();
#endif
#if PX_DEBUG
    DebugMenuProcess();
    DebugMenuDraw();
#endif
    ConfigMgr_DispDebug();
    JvsMgr_DispDebug(32, 32);
    SoundMgr_DispDebug();
#if PX_DEBUG
    if (DebugInfo.objectCount) AppDispObjectCount();
    if (DebugInfo.bankInfo) AppDispBankInfo();
#endif
    VlSfdSystemServer();
#if PX_DEBUG
    DvDCpuMeterCheckFrame(0xFFFFFFFFu);
#endif
    {
        APP_PERF_SECTION("RenderMain@app/app(671)");
        for (int id = 0; id < ENV_ID_MAX; ++id) {
            EnvMgr_RenderEnv(id);
            if (id == ENV_ID_CAPTURE) {
                DvSetPBufferDeactive();
#if PX_DEBUG
                screenCaptureExec();
#endif
            }
        }
#if PX_DEBUG
        DvDCpuMeterCheckFrame(0xFF00E0E0u);
#endif
        EnvMgr_DispPerf(w / 2, 0);
        // The passes go to the renderer now: it draws them while the Post
        // pass runs, not only once the swap asks for them.
        glFlush();
        FrameTrace_PassesDone();
    }
    {
        APP_PERF_SECTION("PostMain@app/app(709)");
        if (!TaskMain(0x18)) return PX_FALSE;
        FrameTrace_PostDone();
    }
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    // Rigid and blended sub-objects on again for what draws after the passes.
    DvQnObjectSetDrawType(0xFFFFFFFFu, 0x300u);
#if PX_DEBUG
    if (DebugInfo.cpuMeter) ZtPrint(PxSint32(w) - 40, 0, "%5d", int(DvDCpuMeterGetCount()));
#endif
    JobMgr_DoAJob();
    ShaderMgrExec();
    zel::system_Update();
#if PX_DEBUG
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
        PxErrorPrint("glerr:%x:%s,%d", unsigned(err), __FILE__, __LINE__);
        PX_TRAP();
    }
    // The widget panel over the finished picture.
    if (DebugInfo.uiCtrlExec) ExecUiCtrl();
    // The panel's or the open menu's keys go to it alone (F2 is not TEST then).
    PxKeybdSetTaken(UiCtrlKeyboardTaken());
    CGPerfSampling();
    CGPerfDisp();
#endif
    if (AppIsTestModeRun()) return PX_TRUE;
    AppCheckTestSwitch(GetSwSysPress());
    return PX_TRUE;
}

PxBool AppCheckTestSwitch(PxUint32 pressed)
{
    // The test switch ends a normal run, but not in its first 10 frames, nor
    // while the test mode runs (the debug configuration's menu of modes
    // enters it outside a test-mode run): there the switch is its own.
    const PxBool end = (pressed & 0x80) && checkSkipFrame == 0 && GetMainMode() != MAINMODE_TESTMODE;
    if (end) AppFinishApplication(0);
    if (checkSkipFrame > 0) --checkSkipFrame;
    return end;
}

PxBool AppExit()
{
#if PX_DEBUG
    CGPerfFinish();
#endif
    BriFileLoader::FreeFileBuffer();
    _singleton<DamageConfig>::destroy();
    TaskExit();
    JobMgr_ReqFreeAllDataBank();
    JobMgr_Flush();
    ShaderMgrFinish();
    SofdecMgr_DeleteShader();
    JobMgr_Finish();
    VlSfdSystemFinish();
    VlSfdSetRender(nullptr);
    SofdecMgr_SetHooks(nullptr);
    CreditMgr_SetHooks(nullptr);
    PlayerCamera_SetFuncs(nullptr);
    CamCtrlMgr_SetCalcTargetVector(nullptr);
    if (!AppIsTestModeRun()) {
        DataMgr_Finish();
        SoundMgr_Finish();
        AfsMgr_Finish();
    }
    FrameRateMgr_Finish();
    RemoveZelTexture();
    zel::system_Uninit();
    AppParticleExit();
#if PX_DEBUG
    screenCaptureFinish();
    AppMeasureLoadFinish();
    EnvMgrDeleteDebugMenu();
    AppUnregisterDebugMenus();
    UiCtrlSample_DeleteDebugMenu();
    DebugMenuDestroy();
#endif
    PxPadServerUnassignKey();
    for (const Prefix& p : kPrefixes) PxFileServerUnassign(p.letter);
    PadExit();
#if PX_DEBUG
    ExitUiCtrl();
#endif
    return PX_TRUE;
}
