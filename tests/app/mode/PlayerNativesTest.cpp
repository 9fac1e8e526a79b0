// The player and game natives of the stage scripts, run by the script VM
// against the real player manager: counts, who plays and waits, the aim in
// sprite pixels, the difficulty, hold and event modes with the gauges,
// score, items, rage, life, medals, the weapon and the enemy-damage shake.
#include "BriTestSupport.h"
#include "HudNotice.h"
#include "KalvretNativeData.h"
#include "PlayerRig.h"

#include <unistd.h>

using namespace player_rig;

namespace {

// Gauge notices in the order the natives sent them. File-level for the same reason as any state of
// these tables: a lambda turned into a plain function pointer cannot capture.
std::vector<std::string> s_gauges;
// The eight null entries hold the places of the player notices, so that the three gauge functions
// land in the last three fields.
const HudNoticeFuncs kHud = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    [](bool fine) { s_gauges.push_back(fine ? "appear fine" : "appear"); },
    [] { s_gauges.push_back("hide"); },
    [] { s_gauges.push_back("wink"); },
};

// Joins the player rig to a script VM. Each Run assembles a source, stores it as a file in memory
// and loads it into a fresh task, while the natives it calls act on the one manager made in SetUp.
class PlayerNatives : public PlayerRig {
protected:
    void SetUp() override
    {
        PlayerRig::SetUp();
        s_gauges.clear();
        HudNotice_SetFuncs(&kHud);
        // Read before the file buffer is allocated and put back after it is freed, so that other
        // tests find the loader's pool setting as it was.
        m_savedPool = BriFileLoader::GetUsePool();
        BriFileLoader::AllockFileBuffer();
        m_objectVars.AllocVariable(256);
        m_globalVars.AllocVariable(2048);
        MakeManager();
    }
    void TearDown() override
    {
        BriFileLoader::FreeFileBuffer();
        BriFileLoader::SetUsePool(m_savedPool);
        HudNotice_SetFuncs(nullptr);
        // A global that the shake test changes, so it goes back to 1 here even when that test
        // fails half way.
        Kalvret::NativeData::g_UseEnemyDamageShake = 1;
        PlayerRig::TearDown();
    }
    // Runs the source to its end; the values it left, last pushed first.
    std::vector<BriVMStackValue> Run(const std::string& source)
    {
        // Each load gets a new name, n0.bribin, n1.bribin and so on, so no program can be mistaken
        // for an earlier one.
        const std::string name = "n" + std::to_string(m_loads++) + ".bribin";
        m_files.Put(name, BriAsmOrFail(source));
        BriVMTask task;
        task.SetObjectVarMgr(&m_objectVars);
        task.SetGlobalVarMgr(&m_globalVars);
        task.CreateFromFile(name);
        // Ends as soon as Update reports that the task is done, and after ten rounds at the
        // latest, so a script that never finishes cannot hang the test.
        for (int i = 0; i < 10 && task.Update(); ++i) {}
        std::vector<BriVMStackValue> left;
        while (task.Stack_.Size()) left.push_back(task.Stack_.Pop());
        return left;
    }
    // Also checks that the native left exactly one value, even where the caller ignores the
    // result. With an empty stack it returns -999, which none of the tests expect.
    PxSint32 RunInt(const std::string& source)
    {
        const std::vector<BriVMStackValue> left = Run(source);
        EXPECT_EQ(left.size(), 1u) << source;
        return left.empty() ? -999 : left[0].GetIntVal();
    }

    BriMemoryFiles m_files;
    // Members rather than locals of Run, so script variables last from one Run to the next within
    // a test.
    BriVMVariableManager m_objectVars, m_globalVars;
    bool m_savedPool = false;
    int m_loads = 0;
};

}  // namespace

// One press and release of the trigger makes one shot, which the shot and hit counts must show
// alike for the stage and in total, while the bow counts stay 0.
TEST_F(PlayerNatives, CountsWhoPlaysAndWhoWaits)
{
    Enter(0);
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    Frame();
    // Arguments are pushed in order, the player first and then the stage; -1 in place of a stage
    // is accepted here.
    EXPECT_EQ(RunInt("push 0\npush -1\ncall GetShotCount"), 1);
    EXPECT_EQ(RunInt("push 0\npush 0\ncall GetHitShotCount"), 1);
    EXPECT_EQ(RunInt("push 0\ncall GetTotalShotCount"), 1);
    EXPECT_EQ(RunInt("push 0\ncall GetTotalHitShotCount"), 1);
    EXPECT_EQ(RunInt("push 0\npush 0\ncall GetBowShotCount"), 0);
    EXPECT_EQ(RunInt("push 0\ncall GetBowTotalShotCount"), 0);
    EXPECT_EQ(RunInt("call Is2Player"), 0);   // player 1 has not joined
    EXPECT_EQ(RunInt("push 0\ncall IsPlayerAlive"), 1);
    // Id 2 asks for both players, so it stays 0 until player 1 has entered.
    EXPECT_EQ(RunInt("push 2\ncall IsPlayerAlive"), 0);
    Enter(1);
    EXPECT_EQ(RunInt("call Is2Player"), 1);
    EXPECT_EQ(RunInt("push 2\ncall IsPlayerAlive"), 1);
    P(1)->SetPlayerMode(PM_CONT);
    EXPECT_EQ(RunInt("push 1\ncall IsPlayerContinue"), 1);
    EXPECT_EQ(RunInt("push 0\ncall IsPlayerContinue"), 0);
    EXPECT_EQ(RunInt("call GetCurrentDifficulty"), 11);
}

TEST_F(PlayerNatives, TheAimInSpritePixelsOrMinusOneOffTheScreen)
{
    Enter(0);
    Frame();
    const std::vector<BriVMStackValue> onScreen = Run("push 0\ncall GetPlayerShot2DPosX\npush 0\ncall GetPlayerShot2DPosY");
    // Results come off the stack last pushed first, so index 1 is x and index 0 is y.
    ASSERT_EQ(onScreen.size(), 2u);
    // The centre of the aim is step 128 of 255, not exactly half: x is about 321.3 rather than
    // 320, and y about 240.9 rather than 240.
    EXPECT_FLOAT_EQ(onScreen[1].GetFloatVal(), 128.0f / 255.0f * 640.0f);   // 4:3 sprites are 640 x 480
    EXPECT_FLOAT_EQ(onScreen[0].GetFloatVal(), 128.0f / 255.0f * 480.0f);
    Aim(0, 3200, 2000);
    Frame();
    const std::vector<BriVMStackValue> off = Run("push 0\ncall GetPlayerShot2DPosX");
    ASSERT_EQ(off.size(), 1u);
    // The marker must be a float like any other position, so the type is checked apart from the
    // value.
    EXPECT_TRUE(off[0].IsFloat());
    EXPECT_EQ(off[0].GetFloatVal(), -1.0f);
}

// HoldFireEnable takes 0 to start the hold and 1 to end it. HoldFireEnable2 takes -1 for event
// mode, and 0 or 3 to leave it.
TEST_F(PlayerNatives, HoldAndEventModesMoveThePlayersAndTheGauges)
{
    Enter(0);
    EXPECT_EQ(RunInt("push 0\ncall HoldFireEnable"), 0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME_HOLD);
    RunInt("push 1\ncall HoldFireEnable");
    EXPECT_FALSE(PlMgr_IsHoldMode());
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAMEINIT);
    // Event mode is entered once; the gauges blink out each time.
    RunInt("push -1\ncall HoldFireEnable2");
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME_EVENT);
    P(0)->SetPlayerMode(PM_GAME_RESULT);   // marks a second entry, which would move it back
    RunInt("push -1\ncall HoldFireEnable2");
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME_RESULT);
    // Puts the player back in step with the manager, which is still in event mode, before the
    // reset is tried.
    P(0)->SetPlayerMode(PM_GAME_EVENT);
    RunInt("push 0\ncall HoldFireEnable2");
    RunInt("push 3\ncall HoldFireEnable2");
    EXPECT_FALSE(PlMgr_IsEventMode());
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAMEINIT);
    // Read in order of the calls: 0 hides, 1 brings the gauges in fine, the two -1 calls wink, 0
    // brings them in plain and 3 fine.
    EXPECT_EQ(s_gauges, (std::vector<std::string>{"hide", "appear fine", "wink", "wink", "appear", "appear fine"}));
}

// Both players are in play so that calls for one and for both can be told apart by the totals.
TEST_F(PlayerNatives, ScoreItemsRageLifeMedalsWeaponAndShake)
{
    Enter(0);
    Enter(1);
    RunInt("push 0\npush 250\ncall Player_AddScore");
    // The small medal item is worth one medal and 1000 points. With the two medals given to both
    // below, player 1 ends at 3 and player 0 at 2.
    RunInt("push 1\npush \"ISD_MEDAL_S\"\ncall Player_PickUpItem");
    RunInt("push 0\npush 2.5\ncall Player_AddRageLevel");
    RunInt("push 2\npush 2\ncall Player_PickUpMedals");
    EXPECT_EQ(PlMgr_getTotalScore(0), 250);
    EXPECT_EQ(PlMgr_getTotalScore(1), 1000);
    EXPECT_FLOAT_EQ(P(0)->GetRageLevelF(), 2.5f);
    EXPECT_EQ(PlMgr_getTotalMedalCount(0), 2);
    EXPECT_EQ(PlMgr_getTotalMedalCount(1), 3);
    const PxSint32 life = P(1)->GetLife();
    RunInt("push 1\npush 1\ncall Player_AddLife");
    // The minimum allows for a player who already has full life, where the added life has no room.
    EXPECT_EQ(P(1)->GetLife(), std::min(life + 1, P(1)->m_MaxLife));
    // The 1 is the weapon type, not a player: both players change.
    EXPECT_EQ(RunInt("push 1\ncall ChangePlayerWeapon"), 0);
    EXPECT_EQ(P(0)->GetWeaponType(), 1);
    EXPECT_EQ(P(1)->GetWeaponType(), 1);
    EXPECT_EQ(RunInt("push 0\ncall SetUseShakeEnemyDamage"), 0);
    EXPECT_EQ(Kalvret::NativeData::g_UseEnemyDamageShake, 0);
    // Any value other than 0 is stored as 1, so 7 reads back as 1.
    RunInt("push 7\ncall SetUseShakeEnemyDamage");
    EXPECT_EQ(Kalvret::NativeData::g_UseEnemyDamageShake, 1);
}

// Numbers a script passes stop at the ends of their range: sums that would
// pass the int range stay at its end, and a gauge step that is not a number
// changes nothing.
TEST_F(PlayerNatives, ScoreLifeMedalsAndRageFromAScriptStayInRange)
{
    Enter(0);
    const struct {
        const char* call;
        const char* value;
        int times;
        PxSint32 score, medals;
    } rows[] = {
        {"Player_AddScore", "2147483647", 2, INT32_MAX, 0},
        {"Player_AddScore", "-2147483648", 3, INT32_MIN, 0},
        {"Player_PickUpMedals", "2147483647", 2, 0, INT32_MAX},
        {"Player_PickUpMedals", "-2147483648", 1, 0, 0},
    };
    for (const auto& r : rows) {
        // Clears score and medals before each row, so that rows do not build on each other.
        P(0)->GameParameterInit();
        // INT32_MAX added twice would wrap to -2 without a limit. Medals have a lower limit of 0
        // as well, so a huge negative number leaves none rather than a debt.
        for (int i = 0; i < r.times; ++i) RunInt(std::string("push 0\npush ") + r.value + "\ncall " + r.call);
        EXPECT_EQ(PlMgr_getTotalScore(0), r.score) << r.call << " " << r.value;
        EXPECT_EQ(PlMgr_getTotalMedalCount(0), r.medals) << r.call << " " << r.value;
    }
    // Stage totals of scores at the ends add up to the end.
    P(0)->GameParameterInit();
    for (PxSint32 stage = 0; stage < 3; ++stage) P(0)->AddScore(INT32_MAX, stage);
    EXPECT_EQ(PlMgr_getTotalScore(0), INT32_MAX);

    const PxSint32 maxLife = P(0)->m_MaxLife;
    RunInt("push 0\npush 2147483647\ncall Player_AddLife");
    EXPECT_EQ(P(0)->GetLife(), maxLife);
    // AddLife returns the life that did not fit. The sum is held at INT32_MAX first and the
    // maximum taken off after, so a full player gets back INT32_MAX - maxLife, not INT32_MAX.
    EXPECT_EQ(P(0)->AddLife(INT32_MAX, 1), INT32_MAX - maxLife);

    // Each step is added to a level of 5. 1e-45 is too small to change it, -inf is ignored like
    // nan, and 1e39 is beyond a float and acts as infinity. 3e38 is an ordinary float and simply
    // stops at 100.
    const struct {
        const char* value;
        PxFloat32 rage;
    } rage[] = {
        {"nan", 5.0f}, {"-nan", 5.0f}, {"-inf", 5.0f}, {"1e-45", 5.0f}, {"-0.0", 5.0f},
        {"inf", 100.0f}, {"1e39", 100.0f}, {"3e38", 100.0f},
    };
    for (const auto& r : rage) {
        // Written directly to the field, since a level left at 100 by one row would hide what the
        // next one does.
        P(0)->m_RageLevel = 5.0f;
        RunInt(std::string("push 0\npush ") + r.value + "\ncall Player_AddRageLevel");
        EXPECT_FLOAT_EQ(P(0)->GetRageLevelF(), r.rage) << r.value;
        EXPECT_EQ(P(0)->GetRageLevel(), PxSint32(r.rage)) << r.value;
    }
}

#if PX_DEBUG
using PlayerNativesDeathTest = PlayerNatives;

// The aim natives take one player: both (2) or none stops the debug configuration.
TEST_F(PlayerNativesDeathTest, TheAimOfNoSinglePlayerStops)
{
    Enter(0);
    Frame();
    for (const char* source : {"push 2\ncall GetPlayerShot2DPosX", "push -1\ncall GetPlayerShot2DPosY"}) {
        SCOPED_TRACE(source);
        // The script is assembled and run inside the child process, so the parent's variables and
        // file list stay as they were.
        EXPECT_DEATH(
            {
                dup2(2, 1);
                Run(source);
            },
            "ASSERT! \"pid == PID_One \\|\\| pid == PID_Two\"");
    }
}
#endif
