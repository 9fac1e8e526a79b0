// The UI layouts' host functions. Each reads its arguments (integers through
// ToIntegerValue, texts through ToStringValue), asks one manager and answers
// one script value. A call with another number of arguments than its row
// gives stops the debug configuration and answers the row's neutral value in
// the release one; players, positions and letters outside their ranges answer
// 0 (or false, or -1 where the row says so).
// Sections: [helpers] [flags, sound, pause, system] [coins and credits]
//           [players and inputs] [results] [ranking] [table]
#include "zelMasterFunctions.h"

#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "JvsMgr.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "Resolution.h"
#include "WnZelDevice.h"
#include "sound/SoundMgr.h"
#include "uiCheck.h"
#include "uiObjmgr.h"
#include "zelSystem.h"

#include <cmath>
#include <cstdio>
#include <string>

using zel::Variable;
typedef std::vector<Variable> Args;

// ---- [helpers] ----------------------------------------------------------------

namespace {

// The answer of the functions that act and have nothing to report.
const Variable s_undefined(zel::VAT_UNDEFINED);

Variable Int(PxSint32 v) { return Variable(v); }
// Gives the script a real boolean; several yes-or-no functions below answer Int 0 or 1 instead,
// and the layouts see that type.
Variable Bool(bool v) { return Variable(zel::VAT_BOOLEAN, v ? 1 : 0); }
// Does not check n against the size, so ARGS has to come first in every caller.
PxSint32 IntArg(const Args& args, size_t n) { return args[n].ToIntegerValue(); }

bool ArgCount(const Args& args, size_t n, const char* text) { return UI_CHECK(args.size() == n, text); }
// Contains a return, so it leaves the function that uses it, and it needs a parameter named args
// there. The neutral value is evaluated only when the count is wrong.
#define ARGS(n, neutral) \
    if (!ArgCount(args, n, "args.size() == " #n)) return neutral

bool IsPlayer(PxSint32 p) { return p == 0 || p == 1; }

// A player value through the player parameters; 0 for other players.
Variable Param(const Args& args, PxSint32 kind, PxSint32 arg = 0)
{
    const PxSint32 p = IntArg(args, 0);
    return Int(IsPlayer(p) ? PlMgr_GetPlayerParam(p, kind, arg) : 0);
}

// An input of player 0, 1, or 2 for either; false for other values.
bool GunInput(PxSint32 p, PxBool (*read)(PxUint8, PxUint8))
{
    if (IsPlayer(p)) return read(PxUint8(p), 0);
    // Player 1's gun is not read when player 0's already answers true.
    if (p == 2) return read(0, 0) || read(1, 0);
    return false;
}

// Cuts the fraction off: 2 of 3 gives 66. A whole of 0, such as no shots fired, gives 0 instead of
// a division by zero, and working in double keeps part * 100 from overflowing.
PxSint32 Percent(PxSint32 part, PxSint32 whole)
{
    return whole ? PxSint32(double(part) * 100.0 / double(whole)) : 0;
}

// The table has ten rows, 0 to 9. Null stands for a bad position as well as for a missing table,
// and the ranking functions below turn it into 0.
const RANKDATA* RankRow(PxSint32 position)
{
    const RANKDATA* rows = ConfigMgr_GetRankDataPtr();
    return rows && position >= 0 && position <= 9 ? &rows[position] : nullptr;
}

// Kinds for PlMgr_GetPlayerParam. The numbers are shared with other callers: kRageParam in
// uiPlayerGauge.cpp is the same 12 as PARAM_RAGE.
enum : PxSint32 {
    PARAM_STAGE_SCORE = 0,
    PARAM_LIFE = 1,
    PARAM_STAGE_TOTAL_SCORE = 5,
    PARAM_FINESHOT_COUNT = 10,
    PARAM_AMMO = 11,
    PARAM_RAGE = 12,
    PARAM_RAGE_MODE = 13,
    PARAM_CONTINUE_TIMER = 15,
};
constexpr PxSint32 kShellMax = 18;

// ---- [flags, sound, pause, system] --------------------------------------------

// Script flags are the stage scripts' global variables; outside their table
// (and before a game has made it) nothing is read or written.
bool FlagIndex(PxSint32 index)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295. GetSize is asked on
    // each call because the table may be made later.
    if (index >= 0 && PxUint32(index) < Kalvret::NativeData::Resource::g_GlobalBriVMVarMgr.GetSize()) return true;
    PxErrorPrint("%s(%d): script flag %d outside the table", __FILE__, __LINE__, int(index));
    return false;
}

Variable zelacSetScriptFlag(const Args& args)
{
    ARGS(2, s_undefined);
    const PxSint32 index = IntArg(args, 0);
    // A bad index skips the write; the script gets the same undefined answer either way.
    if (FlagIndex(index)) Kalvret::NativeData::Resource::g_GlobalBriVMVarMgr.SetVar(PxUint32(index), BriVMStackValue(int(IntArg(args, 1))));
    return s_undefined;
}

Variable zelacGetScriptFlag(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 index = IntArg(args, 0);
    // A bad index reads as 0, so a script cannot tell it from a flag that holds 0.
    return Int(FlagIndex(index) ? Kalvret::NativeData::Resource::g_GlobalBriVMVarMgr.GetVar(PxUint32(index)).GetIntVal() : 0);
}

Variable zelacPlaySound(const Args& args)
{
    ARGS(1, Int(-1));
    const PxSint32 id = SoundMgr_StringToID(args[0].ToStringValue().c_str());
    // A name that gives a negative id is not played and answers -1. Otherwise the script gets the
    // handle number, which it can later hand to zelacStopSound.
    return Int(id >= 0 ? SoundMgr_Play(id).value : -1);
}

Variable zelacStopSound(const Args& args)
{
    ARGS(1, s_undefined);
    const PxSint32 handle = IntArg(args, 0);
    // Accepts the -1 of a failed zelacPlaySound and does nothing, so a script can pass on that
    // answer without testing it.
    if (handle != -1) SoundMgr_Stop(sndHandle(handle));
    return s_undefined;
}

Variable zelacPauseOn(const Args& args)
{
    ARGS(0, s_undefined);
    // Pushes level 5, where zelacAllPauseOn pushes 4. Both go onto the same pause manager.
    g_CPauseMgr.PushLevel(5);
    return s_undefined;
}

Variable zelacAllPauseOn(const Args& args)
{
    ARGS(0, s_undefined);
    g_CPauseMgr.PushLevel(4);
    return s_undefined;
}

Variable zelacPauseOff(const Args& args)
{
    ARGS(0, s_undefined);
    // Names no level, so it serves both functions above; a layout needs one call of this for each
    // pause it has pushed.
    g_CPauseMgr.PopLevel();
    return s_undefined;
}

// 1 with the 640x480 sprite space: the 4:3 screen class, and also the screens
// nearer 4:3 than 1360x768 (1280x1024), whose layouts must fit that space.
Variable zelacGetScreenMode(const Args& args)
{
    ARGS(0, Int(0));
    return Int(GetSpriteRatio() == 1 ? 1 : 0);
}

Variable zelacGetLocalize(const Args& args)
{
    ARGS(0, Int(0));
    // Region 0 answers 0 and every other region 1, so the layouts tell two cases apart.
    return Int(ConfigMgr_GetRegion() != 0 ? 1 : 0);
}

Variable BoardId(const char* label, const char* id)
{
    // A text too long for the buffer is cut at 95 characters and still terminated. A null id
    // leaves the label with nothing after it.
    char text[96];
    std::snprintf(text, sizeof text, "%s  BD  ID  %s", label, id ? id : "");
    return Variable(text);
}

Variable zelacGetMainBoardID(const Args& args)
{
    ARGS(0, Variable(""));
    return BoardId("MAIN", ConfigMgr_GetMainBoardID());
}

Variable zelacGetBaseBoardID(const Args& args)
{
    ARGS(0, Variable(""));
    return BoardId("BASE", ConfigMgr_GetBaseBoardID());
}

Variable zelacGetGunType(const Args& args)
{
    ARGS(0, Int(0));
    // The gun type is told by the vibrator: 1 when it is enabled, else 0.
    return Int(IsGunVibratorEnable() ? 1 : 0);
}

// Has no argument check, so a call without values prints an empty line. The text goes through
// "%s", which keeps percent signs in it from being read as formats.
Variable zelacDebugPrint(const Args& args)
{
    // Any number of values; the first is printed.
    PxLogPrint("%s", args.empty() ? "" : args[0].ToStringValue().c_str());
    return s_undefined;
}

// ---- [coins and credits] ------------------------------------------------------

Variable zelacIsCoinMech(const Args& args)
{
    ARGS(0, Bool(false));
    // Answers a boolean, unlike the counts and rates that follow.
    return Bool(CreditMgr_CheckCoinCreditUpdate() != 0);
}

Variable zelacCoinCount(const Args& args)
{
    ARGS(0, Int(0));
    return Int(CreditMgr_GetCoinCount(0));
}

Variable zelacCoinRate(const Args& args)
{
    ARGS(0, Int(0));
    return Int(CreditMgr_GetCoinRate());
}

Variable zelacCreditCount(const Args& args)
{
    ARGS(0, Int(0));
    // The cap follows the region at the first call.
    static const PxSint32 cap = ConfigMgr_GetRegion() == 0 ? 9 : 24;
    // Caps what is shown and leaves the credits themselves alone: 30 credits show as 9 in region 0
    // and as 24 elsewhere. The static cap keeps its value even if the region changes later.
    const PxSint32 credits = CreditMgr_GetCreditCount(0);
    return Int(credits > cap ? cap : credits);
}

Variable zelacCreditRate(const Args& args)
{
    ARGS(1, Int(0));
    // The argument goes to the credit manager as it is, with no range check here;
    // zelacCreditStatus does the same.
    return Int(CreditMgr_GetCreditRate(IntArg(args, 0)));
}

Variable zelacCreditStatus(const Args& args)
{
    ARGS(1, Int(0));
    return Int(CreditMgr_GetCreditStatus(0, IntArg(args, 0)));
}

Variable zelacCreditFreePlay(const Args& args)
{
    ARGS(0, Int(0));
    return Int(CreditMgr_GetFreePlay() ? 1 : 0);
}

// ---- [players and inputs] -----------------------------------------------------

Variable zelacGetPlayer(const Args& args)
{
    ARGS(0, Int(0));
    // Answers the player set by SetDeviceActivity. Each gauge sets it just before it plays its
    // layouts, so one layout script can serve both players. Without a device of this type the
    // answer is 0.
    auto* input = dynamic_cast<WnZelInputDevice*>(zel::system_GetInputDevice());
    return Int(input ? input->GetDeviceActivity() : 0);
}

Variable zelacGetCurrentPlayer(const Args& args)
{
    ARGS(0, Int(-1));
    // 0 or 1 for a single player and 2 for both. The neutral value is -1 because 0 already names a
    // player.
    return Int(PlMgr_GetNowPlayer(0));
}

Variable zelacGetCurrentPlayerContinue(const Args& args)
{
    ARGS(0, Int(-1));
    // Differs from zelacGetCurrentPlayer in the 1 it passes on.
    return Int(PlMgr_GetNowPlayer(1));
}

Variable zelacGetContinuePlayer(const Args& args)
{
    ARGS(0, Int(0));
    // One answer for both players: 1 as soon as either is waiting.
    return Int(PlMgr_IsWaitContinue(0) || PlMgr_IsWaitContinue(1) ? 1 : 0);
}

Variable zelacGetUntilPlayer(const Args& args)
{
    ARGS(0, Int(-1));
    return Int(PlMgr_GetUntilPlayer());
}

Variable zelacGetHitpoint(const Args& args)
{
    ARGS(1, Int(0));
    return Param(args, PARAM_LIFE);
}

Variable zelacGetAngrypoint(const Args& args)
{
    ARGS(1, Int(0));
    return Param(args, PARAM_RAGE);
}

Variable zelacGetAngryState(const Args& args)
{
    ARGS(1, Int(0));
    return Param(args, PARAM_RAGE_MODE);
}

Variable zelacGetLessAmmo(const Args& args)
{
    ARGS(1, Int(0));
    return Param(args, PARAM_AMMO);
}

Variable zelacGetSubLessAmmo(const Args& args)
{
    ARGS(1, Int(0));
    // The answer is 0 for every player; the argument is counted but not read.
    return Int(0);
}

Variable zelacGetTriggarPless(const Args& args)
{
    ARGS(1, Bool(false));
    // Takes 2 for either gun, like zelacGetTriggarOn and zelacGetStartButton. The reload, swing
    // and sub-trigger functions take 0 and 1 alone.
    return Bool(GunInput(IntArg(args, 0), GunMgr_GetShotPless));
}

Variable zelacGetTriggarOn(const Args& args)
{
    ARGS(1, Bool(false));
    return Bool(GunInput(IntArg(args, 0), GunMgr_GetShotOn));
}

Variable zelacGetShotoPos(const Args& args)
{
    ARGS(2, Int(-1));
    const PxSint32 p = IntArg(args, 0);
    // Checked before the position call, which gets the number as it is.
    if (!IsPlayer(p)) return Int(-1);
    PxFloat32 x = 0, y = 0;
    PxBool shot = 0, inScreen = 0;
    PlMgr_GetPlayerShot2DPosition(p, &x, &y, &shot, &inScreen);
    // An aim outside the screen answers -1 for both axes, so a script can test either one.
    if (!inScreen) return Int(-1);
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    // x and y are scaled as fractions of the sprite space: x 0.5 in a width of 1360 gives 680. A
    // second argument of 0 asks for x, any other value for y. The result is cut to a whole number.
    return Int(IntArg(args, 1) == 0 ? PxSint32(PxFloat32(w) * x) : PxSint32(PxFloat32(h) * y));
}

Variable zelacGetReload(const Args& args)
{
    ARGS(1, Bool(false));
    const PxSint32 p = IntArg(args, 0);
    // The range test has to stay before the cast: as a PxUint8, 256 would become 0 and read player
    // 0's gun.
    return Bool(IsPlayer(p) && GunMgr_GetReloadOn(PxUint8(p), 0));
}

Variable zelacGetSwingReload(const Args& args)
{
    ARGS(1, Bool(false));
    const PxSint32 p = IntArg(args, 0);
    return Bool(IsPlayer(p) && GunMgr_GetSwingOn(PxUint8(p), 0));
}

Variable zelacGetLoadShellMax(const Args& args)
{
    ARGS(1, Int(kShellMax));
    // The same 18 for any argument; even a wrong argument count answers it in the release
    // configuration.
    return Int(kShellMax);
}

Variable zelacGetComboCount(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    // Uses PlMgr_getRealFineShotCombo, while the gauge starts and ends the counter by
    // PlMgr_getFineShotCombo. The two are separate calls, so do not swap them without checking
    // both uses.
    return Int(IsPlayer(p) ? PlMgr_getRealFineShotCombo(p) : 0);
}

Variable zelacGetStartButton(const Args& args)
{
    ARGS(1, Int(0));
    return Int(GunInput(IntArg(args, 0), GunMgr_GetStartPless) ? 1 : 0);
}

Variable zelacGetSubTriggarOn(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    return Int(IsPlayer(p) && GunMgr_GetSWOn(PxUint8(p), 0) ? 1 : 0);
}

Variable zelacGetStage(const Args& args)
{
    ARGS(0, Int(0));
    return Int(GmMgr_GetStageNo());
}

// The countdown as its sources give it: hundredths of a 90-frame count,
// rounded up (one frame left gives 2).
Variable zelacGetContinueTimer(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    // 2 asks for the whole game's countdown, which comes from the game manager; 0 and 1 ask for a
    // player's own.
    if (p == 2) return Int(GmMgr_GetNexModeTimer());
    if (IsPlayer(p)) return Int(PlMgr_GetPlayerParam(p, PARAM_CONTINUE_TIMER, 0));
    return Int(0);
}

Variable zelacGetContinueBonusLife(const Args& args)
{
    ARGS(0, Int(0));
    return Int(ConfigMgr_GetContinueServiceLife());
}

Variable zelacGetPlayingScore(const Args& args)
{
    ARGS(1, Int(0));
    // The score of the stage in play, without a stage argument; zelacGetStageScore reads another
    // kind and takes a stage.
    return Param(args, PARAM_STAGE_SCORE);
}

// The last 12 characters of the location set's name, then cut at its last '.'.
Variable zelacGetNowOlvName(const Args& args)
{
    ARGS(0, Variable(""));
    std::string name = GmMgr_GetNowOlvName();
    // The cut to 12 comes first, so the extension counts towards the 12: "stage_01_area.olv"
    // becomes "_01_area.olv" and then "_01_area". A name without a dot keeps all 12 characters.
    if (name.size() > 12) name = name.substr(name.size() - 12);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return Variable(name);
}

Variable zelacEndMedalAnim(const Args& args)
{
    ARGS(1, s_undefined);
    uiObjmgr_EndMedalAnim(IntArg(args, 0));
    return s_undefined;
}

Variable zelacGetMedalAnimState(const Args& args)
{
    ARGS(1, Int(0));
    return Int(uiObjmgr_GetMedalAnimState(IntArg(args, 0)) ? 1 : 0);
}

// Asking clears the flag, so a script sees 1 once for each fine shot and 0 if it asks again. The
// player test comes first, so a bad number clears nothing.
Variable FineShotFlag(const Args& args, PxSint32 kind)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    return Int(IsPlayer(p) && uiobjemgr_isFineShot(p, kind) ? 1 : 0);
}
Variable zelacGetisQuick(const Args& args) { return FineShotFlag(args, 0); }
Variable zelacGetisJustice(const Args& args) { return FineShotFlag(args, 1); }
Variable zelacGetisHeroic(const Args& args) { return FineShotFlag(args, 2); }

// ---- [results] ----------------------------------------------------------------
// The player manager's evaluated figures; players other than 0 and 1 answer 0.

Variable PlayerStage(const Args& args, PxSint32 (*get)(PxSint32, PxSint32))
{
    ARGS(2, Int(0));
    const PxSint32 p = IntArg(args, 0);
    return Int(IsPlayer(p) ? get(p, IntArg(args, 1)) : 0);
}

// The same for getters that need the player alone.
Variable PlayerTotal(const Args& args, PxSint32 (*get)(PxSint32))
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    return Int(IsPlayer(p) ? get(p) : 0);
}

Variable zelacGetStageMedal(const Args& args) { return PlayerStage(args, PlMgr_getMedalCount); }
Variable zelacGetTotalMedal(const Args& args) { return PlayerTotal(args, PlMgr_getTotalMedalCount); }

Variable zelacGetStageScore(const Args& args)
{
    ARGS(2, Int(0));
    // Goes through Param with the stage as its extra argument, so a player other than 0 and 1
    // answers 0 here too.
    return Param(args, PARAM_STAGE_TOTAL_SCORE, IntArg(args, 1));
}

Variable zelacGetTotalScore(const Args& args) { return PlayerTotal(args, PlMgr_getTotalScore); }
Variable zelacGetStageScoreRank(const Args& args) { return PlayerStage(args, PlMgr_getStageScoreGrade); }

Variable zelacGetStageAccuracy(const Args& args)
{
    ARGS(2, Int(0));
    const PxSint32 p = IntArg(args, 0), stage = IntArg(args, 1);
    // Hits against shots: 45 of 60 gives 75. A stage without a shot gives 0.
    return Int(IsPlayer(p) ? Percent(PlMgr_getHitShotCount(p, stage), PlMgr_getShotCount(p, stage)) : 0);
}

Variable zelacGetStageAccuracyRank(const Args& args) { return PlayerStage(args, PlMgr_getStageAccuracyGrade); }

Variable zelacGetTotalAccuracy(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    // Divides the summed counts and does not average the stages: 10 of 10 and then 0 of 90 gives
    // 10, not 50.
    return Int(IsPlayer(p) ? Percent(PlMgr_getTotalHitShotCount(p), PlMgr_getTotalShotCount(p)) : 0);
}

// The stage argument is read and not used: the current stage's count.
Variable zelacGetStageFineShotCount(const Args& args)
{
    ARGS(3, Int(0));
    const PxSint32 p = IntArg(args, 0);
    (void)IntArg(args, 1);
    // The third argument is handed to the player manager as the extra argument of the count.
    return Int(IsPlayer(p) ? PlMgr_GetPlayerParam(p, PARAM_FINESHOT_COUNT, IntArg(args, 2)) : 0);
}

Variable zelacGetStageFineShotRank(const Args& args) { return PlayerStage(args, PlMgr_getStageFineShotGrade); }
// Takes two arguments although it is a total, so it uses PlayerStage; the second one goes to the
// getter.
Variable zelacGetTotalFineShotCount(const Args& args) { return PlayerStage(args, PlMgr_getTotalFineShotCount); }

Variable zelacGetStageClearEvent(const Args& args)
{
    ARGS(2, Int(0));
    const PxSint32 p = IntArg(args, 0), stage = IntArg(args, 1);
    // The cleared events belong to the player, but the number to divide by belongs to the stage
    // and is the same for both.
    return Int(IsPlayer(p) ? Percent(PlMgr_getClearEventCount(p, stage), PlMgr_getEventCount(stage)) : 0);
}

Variable zelacGetStageClearEventRank(const Args& args) { return PlayerStage(args, PlMgr_getStageEventGrade); }

Variable zelacGetTotalClearEvent(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    return Int(IsPlayer(p) ? Percent(PlMgr_getTotalClearEventCount(p), PlMgr_getTotalEventCount()) : 0);
}

Variable zelacGetStageRank(const Args& args) { return PlayerStage(args, PlMgr_getStageHollinGrade); }

Variable zelacAddStageBonusLife(const Args& args)
{
    ARGS(2, s_undefined);
    const PxSint32 p = IntArg(args, 0);
    if (!IsPlayer(p)) return s_undefined;
    // Grade 0 earns two lives, grade 1 one life and any other grade none. Nothing here remembers
    // an earlier call, so each call adds the lives again.
    const PxSint32 grade = PlMgr_getStageHollinGrade(p, IntArg(args, 1));
    if (grade == 0) PlMgr_addBonusLife(p, 2);
    if (grade == 1) PlMgr_addBonusLife(p, 1);
    return s_undefined;
}

Variable zelacGetTorvoRate(const Args& args) { return PlayerTotal(args, PlMgr_getTotalTorvoRate); }

Variable zelacGetTotalRank(const Args& args)
{
    ARGS(1, Int(-1));
    const PxSint32 p = IntArg(args, 0);
    // -1 means no rank, because 0 is the top position.
    return Int(IsPlayer(p) ? zelacTotalRank(p) : -1);
}

Variable zelacGetTotalSpeechRank(const Args& args)
{
    ARGS(1, Int(0));
    const PxSint32 p = IntArg(args, 0);
    if (!IsPlayer(p)) return Int(0);
    const PxSint32 rate = PlMgr_getTotalTorvoRate(p);
    // Runs opposite to the rate: 80 and above gives 0, the lowest band 5. The tests go upwards, so
    // each needs just its upper limit: 64 gives 3, 65 gives 2.
    return Int(rate <= 49 ? 5 : rate <= 59 ? 4 : rate <= 64 ? 3 : rate <= 69 ? 2 : rate <= 79 ? 1 : 0);
}

// ---- [ranking] ----------------------------------------------------------------

Variable zelacSetRankingName(const Args& args)
{
    ARGS(4, Int(0));
    const PxSint32 p = IntArg(args, 0);
    if (!IsPlayer(p)) return Int(0);
    // 1 tells the layout that the initials were rejected and replaced; 0 also covers a bad player.
    // The letter codes go on unchecked.
    return Int(uiObjmgr_SetEntryName(p, IntArg(args, 1), IntArg(args, 2), IntArg(args, 3)) ? 1 : 0);
}

Variable zelacGetRankingName(const Args& args)
{
    ARGS(2, Int(0));
    const RANKDATA* row = RankRow(IntArg(args, 0));
    const PxSint32 letter = IntArg(args, 1);
    // Answers one letter's code as a number, so a layout asks once for each letter, 0 to 3.
    return Int(row && letter >= 0 && letter <= 3 ? row->name[letter] : 0);
}

Variable zelacGetRankingScore(const Args& args)
{
    ARGS(1, Int(0));
    const RANKDATA* row = RankRow(IntArg(args, 0));
    return Int(row ? row->score : 0);
}

Variable zelacGetRankingTorvoRate(const Args& args)
{
    ARGS(1, Int(0));
    const RANKDATA* row = RankRow(IntArg(args, 0));
    // The rate is kept in the row's grade field.
    return Int(row ? row->grade : 0);
}

Variable zelacGetRankingOriginalSetting(const Args& args)
{
    ARGS(1, Int(0));
    const RANKDATA* row = RankRow(IntArg(args, 0));
    return Int(row && row->original ? 1 : 0);
}

// ---- [table] ------------------------------------------------------------------

const ZelMasterFunction kFunctions[] = {
    {1, "set_flag", zelacSetScriptFlag},
    {2, "get_flag", zelacGetScriptFlag},
    {3, "is_coin_mech", zelacIsCoinMech},
    {4, "coin_count", zelacCoinCount},
    {5, "coin_rate", zelacCoinRate},
    {6, "credit_count", zelacCreditCount},
    {7, "credit_rate", zelacCreditRate},
    {8, "credit_status", zelacCreditStatus},
    {9, "freeplay", zelacCreditFreePlay},
    {10, "player", zelacGetPlayer},
    {11, "currentplayer", zelacGetCurrentPlayer},
    {12, "c_currentplayer", zelacGetCurrentPlayerContinue},
    {13, "continueplayer", zelacGetContinuePlayer},
    {14, "untilplayer", zelacGetUntilPlayer},
    {15, "hitpoint", zelacGetHitpoint},
    {16, "angrypoint", zelacGetAngrypoint},
    {17, "angrystate", zelacGetAngryState},
    {18, "ammons", zelacGetLessAmmo},
    {19, "subammons", zelacGetSubLessAmmo},
    {20, "triggar", zelacGetTriggarPless},
    {21, "triggarOn", zelacGetTriggarOn},
    {22, "shotPos", zelacGetShotoPos},
    {23, "reloading", zelacGetReload},
    {24, "swing_reloading", zelacGetSwingReload},
    {25, "max_ammons", zelacGetLoadShellMax},
    {26, "combo", zelacGetComboCount},
    {27, "startbutton", zelacGetStartButton},
    {28, "subtriggar", zelacGetSubTriggarOn},
    {29, "stageNum", zelacGetStage},
    {30, "timer", zelacGetContinueTimer},
    {31, "bonusLife", zelacGetContinueBonusLife},
    {32, "playingScore", zelacGetPlayingScore},
    {33, "getOlvName", zelacGetNowOlvName},
    {34, "endMedalAnim", zelacEndMedalAnim},
    {35, "getMedalAnim", zelacGetMedalAnimState},
    {36, "stageMedal", zelacGetStageMedal},
    {37, "tatalMedal", zelacGetTotalMedal},
    {38, "isQuick", zelacGetisQuick},
    {39, "isJustice", zelacGetisJustice},
    {40, "isHeroic", zelacGetisHeroic},
    {41, "stageScore", zelacGetStageScore},
    {42, "totalScore", zelacGetTotalScore},
    {43, "stageScoreRank", zelacGetStageScoreRank},
    {44, "stageAccuracy", zelacGetStageAccuracy},
    {45, "stageAccuracyRank", zelacGetStageAccuracyRank},
    {46, "totalAccuracy", zelacGetTotalAccuracy},
    {47, "stageFScount", zelacGetStageFineShotCount},
    {48, "stageFSRank", zelacGetStageFineShotRank},
    {49, "totalFScount", zelacGetTotalFineShotCount},
    {50, "stageCrearEvent", zelacGetStageClearEvent},
    {51, "stageCrearEventRank", zelacGetStageClearEventRank},
    {52, "totalCrearEvent", zelacGetTotalClearEvent},
    {53, "stageRank", zelacGetStageRank},
    {54, "addBonus", zelacAddStageBonusLife},
    {55, "torvoRate", zelacGetTorvoRate},
    {56, "totalRank", zelacGetTotalRank},
    {57, "SpeechRank", zelacGetTotalSpeechRank},
    {58, "set_name", zelacSetRankingName},
    {59, "rankname", zelacGetRankingName},
    {60, "rankscore", zelacGetRankingScore},
    {61, "rankrate", zelacGetRankingTorvoRate},
    {62, "defset", zelacGetRankingOriginalSetting},
    {63, "playSound", zelacPlaySound},
    {64, "stopSound", zelacStopSound},
    {65, "pauseOn", zelacPauseOn},
    {66, "allpauseOn", zelacAllPauseOn},
    {67, "pauseOff", zelacPauseOff},
    {68, "screenMode", zelacGetScreenMode},
    {69, "localize", zelacGetLocalize},
    {70, "mainbordID", zelacGetMainBoardID},
    {71, "basebordID", zelacGetBaseBoardID},
    {72, "gunType", zelacGetGunType},
    {73, "debugprint", zelacDebugPrint},
};
// Stops the build when a row is added or lost without changing this count. It does not check that
// the row numbers are unique or in order.
static_assert(sizeof kFunctions / sizeof kFunctions[0] == 73);

}  // namespace

// Foretells the position the player will get once both scores are in the table, which is read here
// and not changed. Both searches run against the old table, so neither result knows of the other
// player yet.
int zelacTotalRank(int player)
{
    const PxSint32 mine = PlMgr_getTotalScore(player);
    const PxSint32 other = PlMgr_getTotalScore(1 - player);
    int r = ConfigMgr_SearchRakingRank(PxUint32(mine));
    const int q = ConfigMgr_SearchRakingRank(PxUint32(other));
    // When either score misses the table there is nothing to make room for, and the player's own
    // result stands, -1 included.
    if (r < 0 || q < 0) return r;
    // The other player's row pushes this one down when it goes in above. With 5000 against 8000
    // and both found at 3, the lower score moves to 4. On equal scores player 1 gives way, so the
    // two never get the same position.
    if (q < r || (q == r && (mine < other || (mine == other && player == 1)))) ++r;
    // The push can move the last row out: 9 becomes 10, which is no rank.
    return r > 9 ? -1 : r;
}

// The table is static, so the caller must not free it. count may be null when the number of rows
// is not wanted.
const ZelMasterFunction* ZelMasterFunctionTable(int* count)
{
    if (count) *count = int(sizeof kFunctions / sizeof kFunctions[0]);
    return kFunctions;
}

// Registers each row by its name, so a script finds a function by that exact spelling; changing a
// name in the table breaks the layouts that use it. The row's number is not passed on.
void SetZelMasterFunctions()
{
    for (const ZelMasterFunction& row : kFunctions) zel::system_RegisterFunction(row.function, row.name);
}
