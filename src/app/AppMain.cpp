// The game's start-up, frame and shutdown. Services that are not built yet
// join here in their places; each step below is the real one.
#include "AppMain.h"
#include "AppModes.h"
#include "AppServices.h"
#include "BankTable.h"
#include "BriFileLoader.h"
#include "DataMgr.h"
#include "JobMgr.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PowerOnTimer.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxPadServer.h"
#include "Resolution.h"
#include "System/qnSystem.h"
#include "ScreenCapture.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "SysMain.h"
#include "io/Pad.h"
#include "mode/damageconfig.h"
#include "sofdec/VlSfdServer.h"
#include "tdl/VlTdlPadAssign.h"

#include <GL/gl.h>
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

void ReadPadAssignFile()
{
    VlTdlPadAssignInstall();
    PxFile file("fsys+", "gamepad.def");
    if (file.CheckError()) {
        PX_TRAP();
        return;
    }
    if (file.ReadHeapSynch(nullptr, 0, 0) && !file.CheckError() && file.GetBuffer()) {
        s_padAssignText.assign(static_cast<const char*>(file.GetBuffer()), file.GetSizeByte());
        PxPadServerAssignKey(s_padAssignText.c_str());
    }
}

}  // namespace

const char* GetFileServerLetter(int id) { return id >= 0 && id < 4 ? FileServerStrArray[id].letter : "SYS+"; }
const char* GetFileServerDirectoryPath(int id) { return id >= 0 && id < 4 ? serverDirFullPath[id] : serverDirFullPath[0]; }


PxBool AppInit()
{
    qnSetScreenFocusScale(1.0f);
    AssignDrives();
    ReadPadAssignFile();
    PadInit();
#if PX_DEBUG
    screenCaptureInit();
#endif
    JobMgr_Init();
    g_CPauseMgr.Init();
    if (!AppIsTestModeRun()) {
        // The archive and sound managers and the system sound packs join here.
        DataMgr_Init();
    }
    VlSfdSystemSetup(60, 1);
    FRAMERATE_CONFIG cfg{};
    cfg.m_bEnableVSync = 1;
    cfg.m_wUnitVcnt = 1;
    cfg.m_wMaxVcnt = 1;
    cfg.m_wVcntMicroSec = 16666;
    FrameRateMgr_Init(&cfg);
    AppRegisterModes();
    CreditMgr_RegisterGlobalTask();
    if (!TaskInit()) return PX_FALSE;
    InitPowerOnTimer();
    initBankName2BankNo();
    initBankName2BankObjGroup();
    return PX_TRUE;
}

PxBool AppMain()
{
    PadUpdate();
    g_CPauseMgr.Main();
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    FrameRateMgr_DispFrameRate(PxSint32(w) - 128, PxSint32(h) - 10);
    FrameRateMgr_DispDebug(PxSint32(w) - 240, PxSint32(h) - 160);
    if (!TaskMain(0x01)) {
        PxPrint("AppMain() TaskMain() returns FALSE!\n");
        return PX_FALSE;
    }
    // One Main pass per video frame still to be caught up, with only the
    // texture, file and archive servers in between.
    while (FrameRateMgr_GetSkipFrames() > 0) {
        if (!TaskMain(0x02)) return PX_FALSE;
        FrameRateMgr_DecrementSkipFrames();
        UserServerExecute(0xFFFFFFE5u);
    }
    if (!TaskMain(0x06)) return PX_FALSE;
    VlSfdSystemServer();
    // The render passes 0 to 35 join here; the capture follows pass 34.
#if PX_DEBUG
    screenCaptureExec();
#endif
    if (!TaskMain(0x18)) return PX_FALSE;
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    JobMgr_DoAJob();
#if PX_DEBUG
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
        PxErrorPrint("glerr:%x:%s,%d", unsigned(err), __FILE__, __LINE__);
        PX_TRAP();
    }
#endif
    if (AppIsTestModeRun()) return PX_TRUE;
    AppCheckTestSwitch(GetSwSysPress());
    return PX_TRUE;
}

PxBool AppCheckTestSwitch(PxUint32 pressed)
{
    // The test switch ends a normal run, but not in its first 10 frames.
    const PxBool end = (pressed & 0x80) && checkSkipFrame == 0;
    if (end) AppFinishApplication(0);
    if (checkSkipFrame > 0) --checkSkipFrame;
    return end;
}

PxBool AppExit()
{
    BriFileLoader::FreeFileBuffer();
    _singleton<DamageConfig>::destroy();
    TaskExit();
    JobMgr_ReqFreeAllDataBank();
    JobMgr_Flush();
    JobMgr_Finish();
    VlSfdSystemFinish();
    if (!AppIsTestModeRun()) DataMgr_Finish();
    FrameRateMgr_Finish();
#if PX_DEBUG
    screenCaptureFinish();
#endif
    PxPadServerUnassignKey();
    for (const Prefix& p : kPrefixes) PxFileServerUnassign(p.letter);
    PadExit();
    return PX_TRUE;
}
