// The program's start-up and shutdown around its frame loop.
#include "HarwEntry.h"
#include "AppMain.h"
#include "AppServices.h"
#include "EnvMgr.h"
#include "ConfigMgr.h"
#include "fnr/FnrGameMom.h"
#include "FrameRateMgr.h"
#include "GunMgr.h"
#include "HbbPanelFeed.h"
#include "HbbSimHost.h"
#include "JobMgr.h"
#include "JvsMgr.h"
#include "KitFramework.h"
#include "mode/Advertise.h"
#include "MyApp.h"
#include "PxError.h"
#include "Resolution.h"
#include "SysExecOpt.h"
#include "SysMain.h"
#if PX_DEBUG
#include "ExecOpt.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

MyApp* HarwStartUp(int argc, char** argv, const std::string& stateDir)
{
    static const UserAppHooks hooks = {AppInit, AppMain, AppExit, AppFinishApplication, EnvMgrInit, EnvMgrExit};
    UserSetAppHooks(&hooks);
    FnrRegisterGameMomentumHook();   // the effect manager's start-up registers the game's modules
#if PX_DEBUG
    SysSetExecOptQuery(IsExecOpt);
    ConfigMgr_SetForceInitQuery([] { return IsExecOpt(EXECOPT_CONFIG_INIT_FORCE); });
#endif

    // The simulated cabinet stands in for the board, its state in stateDir.
    HbbSimConfig cabinet;
    cabinet.stateDir = stateDir;
    if (cabinet.stateDir.empty())
        fprintf(stderr, "shooter: the program's own path cannot be read; the simulated cabinet is not started\n");
    else if (!HbbSimInstall(cabinet))
        fprintf(stderr, "shooter: the simulated cabinet is not started (see the message above); no board\n");
    else   // its guns are the mouse and the keys: their aim is drawn once used
        GunMgr_SetPcGuns([](PxSint32 pid) -> PxBool { return HbbPanelFeedGunUsed(int(pid)); });

    // The one-time warning's marker: "/var/tmp/warning" unless the setting
    // names another directory (the tests keep theirs in their build folder).
    Advertise_SetWarningMarkerDir(std::getenv("SHOOTER_MARKER_DIR"));

    // The middleware stand-in plays silently: it tells what it starts instead.
    KitSetPlayReport([](void*, const char* line) { PxLogPrint("(KIT) %s", line); }, nullptr);

    static const JvsMgrAppHooks jvsHooks = {AppCheckJvsHave, AppSetJvsEnable, AppCheckJvsEnable, AppIsTestModeRun};
    JvsMgr_SetAppHooks(&jvsHooks);
    JobMgr_SetGarbageCollector(AppGarbageCollectionOnce);
    bHaveJvs = 1;
    bEnableJvs = 0;
    JvsMgr_Init();
    JvsMgr_PowOnInit();

    AppScanTestModeArg(argc, argv);

    if (!SetInitialResolution(argc, argv)) {
        // A switch bank that did not start leaves its byte cleared: vga.
        const PxSint32 dipsw = JvsMgr_GetDipswData();
        SetResolutionType(ResolutionTypeFromSwitchBank(dipsw >= 0 ? PxUint8(dipsw) : 0));
    }

    PxUint32 winW = 0, winH = 0, crtW = 0, crtH = 0;
    GetAllWinResolution(&winW, &winH);
    GetCrtResolution(&crtW, &crtH);
    ConfigMgr_Init(winW, winH);

    myapp = new MyApp("Torvo(HARWICK)", PxSint32(winW), PxSint32(winH), PxSint32(crtW), PxSint32(crtH), 60, argc,
                      argv);
    PX_ASSERT(myapp);

    if (!myapp->Create(nullptr)) {
        PX_TRAP();
        fprintf(stderr, "shooter: the window or its GL context could not be created\n");
        return nullptr;
    }
    return myapp;
}

void HarwShutDown()
{
    delete myapp;
    myapp = nullptr;
    ConfigMgr_Finish();
    JvsMgr_Finish();
    HbbSimUninstall();
    AppTouchFlagFile(APP_FLAG_FILE);
}
