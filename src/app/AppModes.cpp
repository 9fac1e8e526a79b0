// Main-mode creators. The game mode is not built yet: its row creates a mode
// task holding the gameplay camera controller in mode 0, as the game manager
// makes it at a game's start, so the mode table and its changes run as they will.
#include "AppModes.h"
#include "AppPowerOnInit.h"
#include "CamCtrlMgr.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PreLoadTask.h"
#include "mode/Advertise.h"
#include "mode/testmode.h"

namespace {

VlTask* NewGameShell()
{
    if (!ModeCtrl) return nullptr;
    VlTask* game = new VlTask(static_cast<VlTask*>(ModeCtrl));
    new_CamCtrlMgr(game);
    CamCtrlMgr_SetCamCtrlMode(CAMCTRL_SLEEP, 0, 10.0f);
    return game;
}

}  // namespace

void AppRegisterModes()
{
    static const JvsConHooks jvsCon = {AppPowerOnInitExec, SetNextMainMode, RequestNextMode};
    JvsCon_SetHooks(&jvsCon);
    ModeCtrl_SetPowerOnInit(AppPowerOnInitExec);
    ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] { return ModeCtrl ? NewJVS_CON(ModeCtrl) : nullptr; });
    ModeCtrl_SetCreator(MAINMODE_ADVER, NewADVER);
    ModeCtrl_SetCreator(MAINMODE_GAME, NewGameShell);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, NewTESTMODE);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
}
