// Main-mode creators. The game mode is not built yet: its row creates an
// empty mode task, so the mode table and its changes run as they will.
#include "AppModes.h"
#include "AppPowerOnInit.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PreLoadTask.h"
#include "mode/Advertise.h"
#include "mode/testmode.h"

namespace {

VlTask* NewEmptyMode()
{
    if (!ModeCtrl) return nullptr;
    return new VlTask(static_cast<VlTask*>(ModeCtrl));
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
    ModeCtrl_SetCreator(MAINMODE_GAME, NewEmptyMode);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, NewTESTMODE);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
}
