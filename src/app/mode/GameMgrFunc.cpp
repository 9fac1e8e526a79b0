// The game's stage-script natives: the dynamic difficulty, the stage,
// checkpoint, event and boss progress, the result panels and the player
// gauges. Each pops its arguments (the last first), calls the facade and
// pushes one integer.
#include "GameMgr.h"

#include "BriCallFunc.h"
#include "BriObjectNativeArgs.h"
#include "BriVMTask.h"
#include "GmMgr.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "mode/CGunMgr.h"
#include "mode/playermgr.h"
#include "mode/uiObjmgr.h"

namespace BriVM {

namespace {

using BriObjectNative::PopInt;
using BriObjectNative::PushInt;

// The call sites pass __FILE__ and __LINE__ themselves, because expanded in here they would name
// this helper instead of the native being traced. The cast to int makes the variadic argument
// match %d whatever PxSint32 is defined as.
void LogArg(const char* file, int line, const char* what, PxSint32 value)
{
    PxPrint("%s(%d)%s%d\n", file, line, what, int(value));
}

}  // namespace

int BRF_AddDifficulty(BriVMTask& VM)
{
    const PxSint32 n = PopInt(VM);
    // Read, add and write back: the script passes a change, not a level, so a negative n lowers
    // the difficulty.
    GmMgr_SetGameDifficulty(PxAddSat(GmMgr_GetGameDifficulty(), n));
    return PushInt(VM, 0);
}

int BRF_SetDifficultyDownParamInDamage(BriVMTask& VM)
{
    // Declarators in one declaration are initialised left to right, so p2 takes the top of the
    // stack and p1 the value below it. Popping inside the call's argument list would leave that
    // order to the compiler.
    const PxSint32 p2 = PopInt(VM), p1 = PopInt(VM);
    GmMgr_SetGameDifficultyDownParamInDamage(p1, p2);
    return PushInt(VM, 0);
}

int BRF_SetDifficultyDownParamInContinue(BriVMTask& VM)
{
    // Same order as in the damage variant: the second script argument comes off first.
    const PxSint32 p2 = PopInt(VM), p1 = PopInt(VM);
    GmMgr_SetGameDifficultyDownParamInContinue(p1, p2);
    return PushInt(VM, 0);
}

int BRF_ExchangeDifficulty(BriVMTask& VM)
{
    GmMgr_ExchangeGameDifficulty(PopInt(VM));
    return PushInt(VM, 0);
}

int BRF_StageStart(BriVMTask& VM)
{
    const PxSint32 stage = PopInt(VM);
    LogArg(__FILE__, __LINE__, "(Arg[0]) = ", stage);
    GmMgr_StageStart(stage);
    return PushInt(VM, 0);
}

int BRF_StageEnd(BriVMTask& VM)
{
    GmMgr_StageEnd();
    return PushInt(VM, 0);
}

int BRF_CheckPointStart(BriVMTask& VM)
{
    const PxSint32 checkpoint = PopInt(VM);
    LogArg(__FILE__, __LINE__, "(Arg[0]) = ", checkpoint);
    GmMgr_CheckPointStart(checkpoint);
    return PushInt(VM, 0);
}

int BRF_CheckPointEnd(BriVMTask& VM)
{
    GmMgr_CheckPointEnd();
    return PushInt(VM, 0);
}

// Takes no argument and pushes the facade's value itself, where most natives here push a plain 0.
int BRF_GetCheckPoint(BriVMTask& VM) { return PushInt(VM, GmMgr_GetCheckPoint()); }

int BRF_EventStart(BriVMTask& VM)
{
    GmMgr_EventStart();
    return PushInt(VM, 0);
}

int BRF_EventEnd(BriVMTask& VM)
{
    const PxSint32 success = PopInt(VM);
    LogArg(__FILE__, __LINE__, "(Arg[0]) = ", success);
    // The flag is passed on as an unsigned value without being reduced to 0 or 1, so a script's -1
    // arrives as 4294967295.
    GmMgr_EventEnd(PxUint32(success));
    return PushInt(VM, 0);
}

int BRF_BossStart(BriVMTask& VM)
{
    GmMgr_BossStart();
    return PushInt(VM, 0);
}

int BRF_BossEnd(BriVMTask& VM)
{
    const PxSint32 last = PopInt(VM);
    LogArg(__FILE__, __LINE__, "(Arg[0]) = ", last);
    GmMgr_BossEnd(PxUint32(last));
    return PushInt(VM, 0);
}

int BRF_ResultStart(BriVMTask& VM)
{
    const PxSint32 pid = PopInt(VM);
    LogArg(__FILE__, __LINE__, "ResultStart Player = ", pid);
    // The player number goes through unchanged; the value 2 is not split into two calls here as it
    // is in BRF_EntryPlayerGauge.
    uiObjmgr_Result(pid);
    return PushInt(VM, 0);
}

int BRF_TotalResultStart(BriVMTask& VM)
{
    const PxSint32 pid = PopInt(VM);
    LogArg(__FILE__, __LINE__, "TotalResultStart Player = ", pid);
    // The stage result is evaluated before the total, and both before the panel is requested
    // below. Without a player manager the evaluation is skipped, but the panel is still requested.
    if (pPlayerMgr) {
        PlMgr_evalStageResult(GmMgr_GetStageNo());
        PlMgr_evalTotalResult();
    }
    uiObjmgr_TotalResult(pid);
    return PushInt(VM, 0);
}

int BRF_ResultEnded(BriVMTask& VM) { return PushInt(VM, uiObjmgr_ResultIsEnded() ? 1 : 0); }

int BRF_EntryPlayerGauge(BriVMTask& VM)
{
    const PxSint32 pid = PopInt(VM);
    LogArg(__FILE__, __LINE__, "Entry Player = ", pid);
    // 2 stands for both players and enters 0 and 1 in turn. Any other number is handed on as it
    // is, with no range check here.
    if (pid == 2) {
        uiObjmgr_EntryPlayer(0);
        uiObjmgr_EntryPlayer(1);
    } else {
        uiObjmgr_EntryPlayer(pid);
    }
    return PushInt(VM, 0);
}

int BRF_WinkHideGauge(BriVMTask& VM)
{
    uiObjmgr_WinkHideGauge();
    return PushInt(VM, 0);
}

int BRF_IsGettingMedals(BriVMTask& VM)
{
    const PxSint32 pid = PopInt(VM);
    // Only the low byte of the state counts: 0x0100 gives 0, while 0x0103 gives 1. The script sees
    // just 0 or 1, never the state itself.
    return PushInt(VM, (PxSint32(uiObjmgr_GetMedalAnimState(pid)) & 0xFF) ? 1 : 0);
}

int BRF_WinkAppearMedal(BriVMTask& VM)
{
    uiObjmgr_WinkAppearMedal();
    return PushInt(VM, 0);
}

// The raw payload decides: a float argument counts by its bit pattern.
int BRF_SetPausePlayersUI(BriVMTask& VM)
{
    // The value is popped without PopInt so that its bits are tested unconverted: 0.5f pauses,
    // 0.0f releases, and -0.0f pauses because its sign bit is set.
    if (VM.Stack_.Pop().GetVal() != 0) uiObjmgr_SetPause();
    else uiObjmgr_ReleasePause();
    return PushInt(VM, 0);
}

}  // namespace BriVM

// Each row binds a number and a script name to one function. The numbers form two runs, 96 to 99
// and 220 to 236, with no number used twice; a new row must keep it so.
void GameMgrRegisterNatives()
{
    using namespace BriVM;
    BriSetCallFunc(96, "AddDifficulty", BRF_AddDifficulty);
    BriSetCallFunc(97, "SetDifficultyDownParamInDamage", BRF_SetDifficultyDownParamInDamage);
    BriSetCallFunc(98, "SetDifficultyDownParamInContinue", BRF_SetDifficultyDownParamInContinue);
    BriSetCallFunc(99, "ExchangeDifficulty", BRF_ExchangeDifficulty);
    BriSetCallFunc(220, "StageStart", BRF_StageStart);
    BriSetCallFunc(221, "StageEnd", BRF_StageEnd);
    BriSetCallFunc(222, "CheckPointStart", BRF_CheckPointStart);
    BriSetCallFunc(223, "CheckPointEnd", BRF_CheckPointEnd);
    BriSetCallFunc(224, "GetCheckPoint", BRF_GetCheckPoint);
    BriSetCallFunc(225, "EventStart", BRF_EventStart);
    BriSetCallFunc(226, "EventEnd", BRF_EventEnd);
    BriSetCallFunc(227, "BossStart", BRF_BossStart);
    BriSetCallFunc(228, "BossEnd", BRF_BossEnd);
    BriSetCallFunc(229, "ResultStart", BRF_ResultStart);
    BriSetCallFunc(230, "TotalResultStart", BRF_TotalResultStart);
    BriSetCallFunc(231, "ResultEnded", BRF_ResultEnded);
    BriSetCallFunc(232, "EntryPlayerGauge", BRF_EntryPlayerGauge);
    BriSetCallFunc(233, "WinkHideGauge", BRF_WinkHideGauge);
    BriSetCallFunc(234, "IsGettingMedals", BRF_IsGettingMedals);
    BriSetCallFunc(235, "WinkAppearMedal", BRF_WinkAppearMedal);
    BriSetCallFunc(236, "SetPausePlayersUI", BRF_SetPausePlayersUI);
}

#if PX_DEBUG
// Hands over the function itself, not its result, so the mode can be read at the time of a later
// call. Passing false replaces it with null.
void GameMgrGunQuery(PxBool on) { GunMgr_SetGameModeQuery(on ? GmMgr_GetGameMode : nullptr); }
#endif
