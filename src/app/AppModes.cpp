// Main-mode creators: the attract loop, the game mode (its game manager), the
// test mode, the preload and the debug configuration's viewers, tools and sound test.
#include "AppModes.h"
#include "AppPowerOnInit.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PreLoadTask.h"
#include "mode/Advertise.h"
#include "mode/GameMgr.h"
#include "mode/testmode.h"
#if PX_DEBUG
#include "DebugWindowLight.h"
#include "DevPadTest.h"
#include "DevSndTest.h"
#include "EditCharacterCollision.h"
#include "SofdecViewer.h"
#include "SpriteViewer.h"
#include "Viewer.h"
#include "dev/Sandbox.h"
#include "dev/ZeloViewer.h"
#endif

// Hands the mode controller one creator function for each main mode, and gives the power-on phase
// function to both the controller and the JVS connect mode, so the two run the same phases.
// AppInit calls it before TaskInit.
void AppRegisterModes()
{
    // Static because its address is handed over, so it stays valid after this function returns.
    static const JvsConHooks jvsCon = {AppPowerOnInitExec, SetNextMainMode, RequestNextMode};
    JvsCon_SetHooks(&jvsCon);
    // The function returns the phase to call next: 2 again while the board has not started, for
    // example, and -1 once the phases are done.
    ModeCtrl_SetPowerOnInit(AppPowerOnInitExec);
    // ModeCtrl is read when the creator runs, not at registration; while it is null the creator
    // yields null.
    ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] { return ModeCtrl ? NewJVS_CON(ModeCtrl) : nullptr; });
    ModeCtrl_SetCreator(MAINMODE_ADVER, NewADVER);
    ModeCtrl_SetCreator(MAINMODE_GAME, NewGAME);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, NewTESTMODE);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
#if PX_DEBUG
    // These modes get a creator here only in the debug configuration.
    ModeCtrl_SetCreator(MAINMODE_VIEWER_MODE, NewVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_SPRITEVIEWER_MODE, NewSPRITEVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_SOFDECVIEWER_MODE, NewSOFDECVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_ZELOVIEWER_MODE, NewZELOVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_DEVSNDTEST, NewDEVSNDTEST);
    ModeCtrl_SetCreator(MAINMODE_DEVPADTEST, NewDEVPADTEST);
    ModeCtrl_SetCreator(MAINMODE_CHARACOLLISION_EDIT, NewCHARACOLLISION_EDIT);
    ModeCtrl_SetCreator(MAINMODE_USER_GRALLO_MODE, NewUSER_GRALLO_MODE);
    ModeCtrl_SetCreator(MAINMODE_USER_HESKET_MODE, NewUSER_HESKET_MODE);
    ModeCtrl_SetCreator(MAINMODE_USER_FENWITH_MODE, NewUSER_FENWITH_MODE);
    ModeCtrl_SetCreator(MAINMODE_USER_DULMAR_MODE, NewUSER_DULMAR_MODE);
    ModeCtrl_SetCreator(MAINMODE_USER_QTVL_MODE, NewUSER_QTVL_MODE);
    ModeCtrl_SetCreator(MAINMODE_USER_JORVAN_MODE, NewUSER_JORVAN_MODE);
    DebugLightTools_Register();
#endif
}
