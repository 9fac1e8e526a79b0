// Main-mode creators: the attract loop, the game mode (its game manager), the
// test mode, the preload and the debug configuration's sound test.
#include "AppModes.h"
#include "AppPowerOnInit.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PreLoadTask.h"
#include "mode/Advertise.h"
#include "mode/GameMgr.h"
#include "mode/testmode.h"
#if PX_DEBUG
#include "DevSndTest.h"
#endif

void AppRegisterModes()
{
    static const JvsConHooks jvsCon = {AppPowerOnInitExec, SetNextMainMode, RequestNextMode};
    JvsCon_SetHooks(&jvsCon);
    ModeCtrl_SetPowerOnInit(AppPowerOnInitExec);
    ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] { return ModeCtrl ? NewJVS_CON(ModeCtrl) : nullptr; });
    ModeCtrl_SetCreator(MAINMODE_ADVER, NewADVER);
    ModeCtrl_SetCreator(MAINMODE_GAME, NewGAME);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, NewTESTMODE);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
#if PX_DEBUG
    ModeCtrl_SetCreator(MAINMODE_DEVSNDTEST, NewDEVSNDTEST);
#endif
}
