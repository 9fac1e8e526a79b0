// Main-mode creators. The game mode is not built yet: its row creates a mode
// task holding the gameplay camera controller in mode 0, the UI slot manager
// and the heads-up display, as the game manager makes them at a game's start,
// so the mode table and its changes run as they will.
#include "AppModes.h"
#include "AppPowerOnInit.h"
#include "CamCtrlMgr.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PreLoadTask.h"
#include "mode/Advertise.h"
#include "mode/testmode.h"
#include "mode/uiObjmgr.h"
#include "mode/zelmgr.h"
#if PX_DEBUG
#include "DebugWindowLight.h"
#include "DebugWindowMgr.h"
#include "DevSndTest.h"
#include "EditCharacterCollision.h"
#include "SofdecViewer.h"
#include "Viewer.h"
#include "dev/Sandbox.h"
#include "dev/ZeloViewer.h"
#endif

namespace {

// The game manager's initialisation fills this row; it creates the slot
// manager and the display as its own children, after the player manager.
VlTask* NewGameMode()
{
    if (!ModeCtrl) return nullptr;
    VlTask* task = new VlTask(static_cast<VlTask*>(ModeCtrl));
    new_CamCtrlMgr(task);
    CamCtrlMgr_SetCamCtrlMode(CAMCTRL_SLEEP, 0, 10.0f);
    zelmgr_Setup(task);
    uiObjmgr_Setup(task);
#if PX_DEBUG
    new_DebugWindowMgr(task);   // the last of the game's managers
#endif
    return task;
}

}  // namespace

void AppRegisterModes()
{
    static const JvsConHooks jvsCon = {AppPowerOnInitExec, SetNextMainMode, RequestNextMode};
    JvsCon_SetHooks(&jvsCon);
    ModeCtrl_SetPowerOnInit(AppPowerOnInitExec);
    ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] { return ModeCtrl ? NewJVS_CON(ModeCtrl) : nullptr; });
    ModeCtrl_SetCreator(MAINMODE_ADVER, NewADVER);
    // The game mode creates the light manager (new_LightMgr) and the shader
    // parameters (New_ShaderParamControlerSet) under its game manager and
    // registers the route-location readers (LightMgr_SetReaders) by which the
    // lighting scene task applies the stage's lighting files.
    ModeCtrl_SetCreator(MAINMODE_GAME, NewGameMode);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, NewTESTMODE);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
#if PX_DEBUG
    ModeCtrl_SetCreator(MAINMODE_VIEWER_MODE, NewVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_SOFDECVIEWER_MODE, NewSOFDECVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_ZELOVIEWER_MODE, NewZELOVIEWER_MODE);
    ModeCtrl_SetCreator(MAINMODE_DEVSNDTEST, NewDEVSNDTEST);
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
