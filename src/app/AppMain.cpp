// The game's start-up, frame and shutdown. Services that are not built yet
// join here in their places; each step below is the real one.
#include "AppMain.h"
#include "AppServices.h"
#include "BankTable.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PowerOnTimer.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxPadServer.h"
#include "ScreenCapture.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "SysMain.h"
#include "io/Pad.h"
#include "sofdec/VlSfdServer.h"
#include "tdl/VlTdlPadAssign.h"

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

namespace {
// Until the power-on phases run from the connect mode, their JVS steps run
// here: the board is started in the first frame (phase 0) and JVS is enabled
// once the arcade server runs (phase 2).
PxSint32 s_jvsStartStep = 0;

void JvsStartStep()
{
    if (s_jvsStartStep == 0) {
        if (AppCheckJvsHave()) {
            JvsMgr_ReqStart();
            if (AppIsTestModeRun()) JvsMgr_GetArcadeContext(PX_TRUE)->m_bTestMode = 1;
        }
        s_jvsStartStep = 1;
    } else if (s_jvsStartStep == 1 && (!AppCheckJvsHave() || JvsMgr_CheckStart())) {
        ConfigMgr_DeviceStart();
        s_jvsStartStep = 2;
    }
}
}  // namespace

PxBool AppInit()
{
    AssignDrives();
    ReadPadAssignFile();
    PadInit();
#if PX_DEBUG
    screenCaptureInit();
#endif
    g_CPauseMgr.Init();
    VlSfdSystemSetup(60, 1);
    FRAMERATE_CONFIG cfg{};
    cfg.m_bEnableVSync = 1;
    cfg.m_wUnitVcnt = 1;
    cfg.m_wMaxVcnt = 1;
    cfg.m_wVcntMicroSec = 16666;
    FrameRateMgr_Init(&cfg);
    CreditMgr_RegisterGlobalTask();
    if (!TaskInit()) return PX_FALSE;
    InitPowerOnTimer();
    initBankName2BankNo();
    initBankName2BankObjGroup();
    return PX_TRUE;
}

PxBool AppMain()
{
    JvsStartStep();
    PadUpdate();
    g_CPauseMgr.Main();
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
    if (AppIsTestModeRun()) return PX_TRUE;
    // The test switch ends a normal run, but not in its first 10 frames; it
    // arrives with the arcade I/O server.
    if (checkSkipFrame > 0) --checkSkipFrame;
    return PX_TRUE;
}

PxBool AppExit()
{
    TaskExit();
    VlSfdSystemFinish();
    FrameRateMgr_Finish();
#if PX_DEBUG
    screenCaptureFinish();
#endif
    PxPadServerUnassignKey();
    for (const Prefix& p : kPrefixes) PxFileServerUnassign(p.letter);
    PadExit();
    return PX_TRUE;
}
