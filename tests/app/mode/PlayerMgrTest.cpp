// The player manager's facade and routing: the answers without a manager,
// who is in play and who waits, the game-wide modes mirrored into the
// players, positions from the camera, damage permission, bonus life, medals,
// the numeric parameters, the rage music's life, the debug menu and display,
// and the checks that refuse bad player ids, stages and weapon types.
#include "AppDebugMenu.h"
#include "DebugMenuFacade.h"
#include "PlayerRig.h"
#include "PxNumber.h"
#if PX_DEBUG
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "DvDPrint.h"
#endif

#include "HudNotice.h"
#include "PxCaptureOutput.h"
#include "PxError.h"

#include <algorithm>
#include <unistd.h>

using namespace player_rig;

namespace {

// Holds what the HUD was told, one string per notice in the order it came. It lives at file level
// because the table's functions are plain pointers, so their lambdas can capture nothing; SetUp
// empties it so that front(), back() and whole-list comparisons see one test only.
std::vector<std::string> s_hud;
// The entries are matched to the table's fields by position alone. Many neighbours share a
// signature, so swapping two of them would still compile and would only show up as wrong text in
// s_hud.
const HudNoticeFuncs kHud = {
    [](PxSint32 pid) { s_hud.push_back("entry " + std::to_string(pid)); },
    [](PxSint32 pid) { s_hud.push_back("continue " + std::to_string(pid)); },
    [](PxSint32 pid) { s_hud.push_back("gameover " + std::to_string(pid)); },
    [](PxSint32 pid) { s_hud.push_back("invite " + std::to_string(pid)); },
    [](PxSint32 pid) { s_hud.push_back("reload " + std::to_string(pid)); },
    [](PxSint32 pid) { s_hud.push_back("damage " + std::to_string(pid)); },
    [](PxSint32 pid) { s_hud.push_back("nodamage " + std::to_string(pid)); },
    [](PxSint32 pid, PxSint32 n) { s_hud.push_back("medal " + std::to_string(pid) + " " + std::to_string(n)); },
    [](bool fine) { s_hud.push_back(fine ? "gauge fine" : "gauge"); },
    [] { s_hud.push_back("hide"); },
    [] { s_hud.push_back("wink"); },
};

// Adds the recording HUD table to the rig. The table goes in after the rig is set up and comes out
// before the rig is torn down, so notices sent while the rig is being dismantled are not recorded.
class PlayerMgr : public PlayerRig {
protected:
    void SetUp() override
    {
        PlayerRig::SetUp();
        s_hud.clear();
        HudNotice_SetFuncs(&kHud);
    }
    void TearDown() override
    {
        // The HUD hook is global state, so it is cleared here; otherwise tests that run later
        // would still write into s_hud.
        HudNotice_SetFuncs(nullptr);
        PlayerRig::TearDown();
    }
};

}  // namespace

// Uses TEST rather than TEST_F, so no rig is built and no manager exists. Questions of who is
// playing answer -1, because 0 is a real player id; counts and yes/no questions answer 0.
TEST(PlayerMgrFacade, WithoutAManagerEveryAnswerIsNeutral)
{
    // Everything below depends on this. A manager left over from another test would make the
    // remaining answers meaningless, so the test ends here instead of going on.
    ASSERT_EQ(pPlayerMgr, nullptr);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), -1);
    EXPECT_EQ(PlMgr_GetNowPlayer(1), -1);
    EXPECT_EQ(PlMgr_GetUntilPlayer(), -1);
    EXPECT_EQ(PlMgr_GetPlayerLife(2), 0);
    EXPECT_EQ(PlMgr_DamagePlayer(0, "M01_GUN", 1), 0);
    EXPECT_EQ(PlMgr_CanDamagePlayer(2), 0);
    EXPECT_EQ(PlMgr_CheckPlayerAlive(2, 0), 0);
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 1, 0, 0), 0);
    EXPECT_EQ(PlMgr_getPlayerWeaponType(), 0);
    EXPECT_EQ(PlMgr_IsHoldMode(), 0);
    // The start values are picked to tell writing from leaving alone: both flags start at 1 and
    // must come back 0, while x and y must keep 0.25 and 0.75.
    PxFloat32 x = 0.25f, y = 0.75f;
    PxBool shot = 1, in = 1;
    PlMgr_GetPlayerShot2DPosition(0, &x, &y, &shot, &in);
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.75f);
    PxVector pos(1, 2, 3);
    EXPECT_EQ(PlMgr_GetPlayerPosition(&pos, 0, 1.0f, 0), 0);
    EXPECT_EQ(pos.x, 1.0f);
    PlMgr_SetHoldMode(1);       // nothing to do, nothing to stop
    PlMgr_ResetEventMode();
    PlMgr_SendMessage(2, 0, 100, 0);
}

#if PX_DEBUG
// Here the facade functions assert on the manager instead of answering neutrally. EXPECT_DEATH
// matches only standard error, so dup2(2, 1) first sends standard output there; this happens in
// the child process and leaves the test's own output alone.
TEST(PlayerMgrFacadeDeathTest, TheFunctionsThatNeedAManagerStopWithoutOne)
{
    EXPECT_DEATH({ dup2(2, 1); PlMgr_addScore(0, 100); }, "pPlayerMgr != NULL");
    EXPECT_DEATH({ dup2(2, 1); PlMgr_getTotalScore(0); }, "pPlayerMgr != NULL");
    EXPECT_DEATH({ dup2(2, 1); PlMgr_isRageMode(1); }, "pPlayerMgr != NULL");
    EXPECT_DEATH({ dup2(2, 1); PlMgr_pickupItem(0, "ISD_LIFE_S"); }, "pPlayerMgr != NULL");
}
#else
// The counterpart for builds without PX_DEBUG: the same four calls must return, the two that
// change something do nothing, and the two questions read as 0 and false.
TEST(PlayerMgrFacade, TheFunctionsThatNeedAManagerAnswerZeroWithoutOne)
{
    PlMgr_addScore(0, 100);
    PlMgr_pickupItem(0, "ISD_LIFE_S");
    EXPECT_EQ(PlMgr_getTotalScore(0), 0);
    EXPECT_FALSE(PlMgr_isRageMode(1));
}
#endif

// Walks player 1 through PM_CONT and PM_STANDBY while player 0 first plays and then drops out. The
// facade's answers must follow from the two player modes alone.
TEST_F(PlayerMgr, ThePlayersModesDecideWhoIsInPlayAndWhoWaits)
{
    MakeManager();
    Enter(0);
    P(1)->SetPlayerMode(PM_CONT);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), 0);
    // With argument 1 the player in PM_CONT counts as well, so the answer is 2 for both; with
    // argument 0 the same situation answers 0, the one player really in play.
    EXPECT_EQ(PlMgr_GetNowPlayer(1), 2);
    // For id 2 the lives are added up. Player 1 is waiting and counts as 0, so the sum equals
    // player 0's life.
    EXPECT_EQ(PlMgr_GetPlayerLife(2), P(0)->GetLife());
    EXPECT_EQ(PlMgr_GetPlayerLife(1), 0);
    EXPECT_TRUE(PlMgr_IsWaitContinue(1));
    EXPECT_FALSE(PlMgr_IsWaitContinue(0));
    EXPECT_FALSE(PlMgr_CheckGameContinue());
    EXPECT_TRUE(PlMgr_CheckPlayerAlive(0, 1));
    EXPECT_FALSE(PlMgr_CheckPlayerAlive(1, 0));
    // Id 2 asks whether both are alive, so one waiting player makes it false. An id that names
    // nobody, such as 7, answers 0 and does not assert.
    EXPECT_FALSE(PlMgr_CheckPlayerAlive(2, 0));
    EXPECT_EQ(PlMgr_CheckPlayerAlive(7, 0), 0);
    // Message 4 is the one PlMgr_CheckGameContinue sends once nobody is in play, so it must not
    // have gone out yet. The empty() test comes first because back() on an empty vector is
    // undefined.
    EXPECT_TRUE(g_seen.gmMessages.empty() || g_seen.gmMessages.back() != 4);

    // Both out of play, player 1 in standby: one message, only player 0 moves.
    P(0)->SetPlayerMode(PM_CONTINIT);
    P(1)->SetPlayerMode(PM_STANDBY);
    // Cleared so that the comparison below can demand exactly one message from this one check.
    g_seen.gmMessages.clear();
    EXPECT_TRUE(PlMgr_CheckGameContinue());
    EXPECT_EQ(g_seen.gmMessages, std::vector<PxSint32>{4});
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAMECONTINIT);
    EXPECT_EQ(P(1)->GetPlayerMode(), PM_STANDBY);
}

// Follows both players through hold, event, result and ending. Each game-wide mode must show both
// in the manager's own flag and in the players' modes.
TEST_F(PlayerMgr, EventModeEndsAHoldAndAnyResetReturnsEveryoneToPlay)
{
    MakeManager();
    Enter(0);
    Enter(1);
    // Argument 1 turns on hold and hold-skip together, and entering event mode below has to clear
    // both.
    PlMgr_SetHoldMode(1);
    EXPECT_TRUE(PlMgr_IsHoldMode());
    EXPECT_TRUE(PlMgr_IsHoldSkipMode());
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME_HOLD);
    PlMgr_SetEventMode();
    EXPECT_FALSE(PlMgr_IsHoldMode());
    EXPECT_FALSE(PlMgr_IsHoldSkipMode());
    EXPECT_TRUE(PlMgr_IsEventMode());
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME_EVENT);
    EXPECT_EQ(P(1)->GetPlayerMode(), PM_GAME_EVENT);
    PlMgr_SetResultMode();   // select, event and result exclude each other
    EXPECT_FALSE(PlMgr_IsEventMode());
    EXPECT_TRUE(PlMgr_IsResultMode());
    PlMgr_ResetSelectMode();   // any of the four resets clears all four
    EXPECT_FALSE(PlMgr_IsResultMode());
    // A reset does not put the players straight back into PM_GAME. They pass through PM_GAMEINIT,
    // and the next frame's update moves them on, hence the Frame() before the next checks.
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAMEINIT);
    Frame();
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_EQ(P(1)->GetPlayerMode(), PM_GAME);
    PlMgr_SetEndingMode();
    EXPECT_EQ(P(1)->GetPlayerMode(), PM_GAME_END);
}

// The hold is set before anyone plays, so it cannot be mirrored into the player at that moment.
// Entering has to look at the manager's flag; otherwise the newcomer could play while the game is
// held.
TEST_F(PlayerMgr, APlayerWhoEntersDuringAHoldWaitsInTheHold)
{
    MakeManager();
    PlMgr_SetHoldMode(0);
    Enter(0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME_HOLD);
    // Ending the hold also takes one frame to reach PM_GAME, as the players are initialised again
    // first.
    PlMgr_ResetHoldMode();
    Frame();
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
}

// The sideways shift is 5 units times the third argument, negative for player 0 and positive for
// player 1. A distance of 2 with the side flag gives -10; a distance of 1 with both in play gives
// -5 and 5.
TEST_F(PlayerMgr, PositionsComeFromTheCameraMovedSidewaysWhenBothPlay)
{
    MakeManager();
    Enter(0);
    // Starts at 9 so that the 0 expected for a lone player proves the position was written.
    PxVector pos(9, 9, 9);
    ASSERT_TRUE(PlMgr_GetPlayerPosition(&pos, 0, 1.0f, 0));
    EXPECT_FLOAT_EQ(pos.x, 0.0f);
    ASSERT_TRUE(PlMgr_GetPlayerPosition(&pos, 0, 2.0f, 1));   // the side flag alone moves it
    EXPECT_FLOAT_EQ(pos.x, -10.0f);
    Enter(1);
    ASSERT_TRUE(PlMgr_GetPlayerPosition(&pos, 0, 1.0f, 0));
    EXPECT_FLOAT_EQ(pos.x, -5.0f);
    ASSERT_TRUE(PlMgr_GetPlayerPosition(&pos, 1, 1.0f, 0));
    EXPECT_FLOAT_EQ(pos.x, 5.0f);
    ASSERT_TRUE(PlMgr_GetPlayerTarget(&pos, 1));
    EXPECT_FLOAT_EQ(pos.z, -100.0f);
    PxVector vec, local;
    // The two null pointers mark outputs the caller does not want. Id 2 is accepted here although
    // it names no single player; 3 is refused with false, not an assert.
    EXPECT_TRUE(PlMgr_GetPlayerShotVector(&vec, nullptr, nullptr, &local, 2));
    EXPECT_FALSE(PlMgr_GetPlayerShotVector(&vec, nullptr, nullptr, &local, 3));
}

// Player 0 aims at 2000, 2000, the centre, and player 1 at 1000, 3000. The raw y grows downwards,
// so 3000 has to come out as a negative y in the shot vector.
TEST_F(PlayerMgr, TheAimAtTheCentreLooksAlongTheCameraAndTheMuzzlesAreMirrored)
{
    MakeManager();
    Aim(0, 2000, 2000);
    Aim(1, 1000, 3000);
    // The raw aim only reaches the players in an update, so a frame must pass before the vectors
    // are read.
    Frame();
    PxVector v0, r0, l0, local0, v1;
    ASSERT_TRUE(PlMgr_GetPlayerShotVector(&v0, &r0, &l0, &local0, 0));
    ASSERT_TRUE(PlMgr_GetPlayerShotVector(&v1, nullptr, nullptr, nullptr, 1));
    EXPECT_NEAR(v0.z, -1.0f, 1e-4f);
    // All the directions handed out must have length 1; the squared length is compared, which
    // avoids a square root.
    for (const PxVector& v : {v0, r0, l0, local0, v1})
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f);
    EXPECT_LT(v1.x, -0.1f);   // lower left
    EXPECT_LT(v1.y, -0.1f);
    EXPECT_LT(P(0)->GetShotOffset().x, 0.0f);   // player 0's muzzle on the left
    EXPECT_GT(P(1)->GetShotOffset().x, 0.0f);
}

// Tries the two camera conditions one at a time, then lets a hit through to both players. Each
// condition is undone before the next, so that each refusal has a single cause.
TEST_F(PlayerMgr, NoPlayerCanBeHurtWhileTheCameraInterpolatesOrIsInModeEleven)
{
    MakeManager({{"INFO", {{"dmgint", "1"}}}});
    Enter(0);
    Enter(1);
    // The baseline: without it the refusals below could come from something other than the camera.
    EXPECT_TRUE(PlMgr_CanDamagePlayer(2));
    g_seen.interp = 1;
    EXPECT_FALSE(PlMgr_CanDamagePlayer(2));
    g_seen.interp = 0;
    g_seen.camCtrlMode = kCamCtrlModeNoDamage;
    EXPECT_FALSE(PlMgr_CanDamagePlayer(0));
    g_seen.camCtrlMode = 0;
    // Damage to both: each player is told it was shared.
    const PxSint32 life = P(0)->GetLife();
    // Id 2 does not split the damage: one point takes one life from each of the two players.
    EXPECT_TRUE(PlMgr_DamagePlayer(2, "M01_GUN", 1));
    EXPECT_EQ(P(0)->GetLife(), life - 1);
    EXPECT_EQ(P(1)->GetLife(), life - 1);
    // With both in play each player's half of the screen shows its hit.
    const std::vector<std::string> halves = {"screen EF_2D_DMG_GUN 0", "screen EF_2D_DMG_FRAME_1P 0",
                                             "screen EF_2D_DMG_GUN 1", "screen EF_2D_DMG_FRAME_2P 1"};
    // The whole list is compared, so the order counts: player 0's gun effect and frame, then
    // player 1's. It also means that no effect may have been started earlier in the test.
    EXPECT_EQ(g_seen.effects, halves);
    // An id of -1 is answered with 0 here, whereas PlMgr_CanDamagePlayer(-1) asserts in the debug
    // configuration.
    EXPECT_EQ(PlMgr_DamagePlayer(-1, "M01_GUN", 1), 0);
}

// Life that does not fit is turned into points, booked to the stage after the current one. Plain
// PlMgr_addLife drops the surplus instead.
TEST_F(PlayerMgr, BonusLifeBeyondTheMaximumScoresInTheNextStageButNotAfterTheLast)
{
    MakeManager();
    Enter(0);
    // The room left up to the maximum. Adding fill + 2 therefore fills the life and leaves a
    // surplus of 2, worth 2 * 1000 points in stage 2 while stage 1 gets nothing.
    const PxSint32 fill = P(0)->m_MaxLife - P(0)->GetLife();
    g_seen.stage = 1;
    PlMgr_addBonusLife(0, fill + 2);
    EXPECT_EQ(P(0)->GetLife(), P(0)->m_MaxLife);
    EXPECT_EQ(P(0)->GetStageScore(2), 2 * 1000);
    EXPECT_EQ(P(0)->GetStageScore(1), 0);
    // Stage 4 is the last, so no next stage exists to take the points. The player is already full,
    // all 3 are surplus, and the total must stay at 2000.
    g_seen.stage = 4;
    PlMgr_addBonusLife(0, 3);
    EXPECT_EQ(PlMgr_getTotalScore(0), 2000);
    PlMgr_addLife(0, 3);   // plain life: no score at all
    EXPECT_EQ(PlMgr_getTotalScore(0), 2000);
}

// The item table's score of a life may be any int: the bonus of the life
// beyond the maximum stops at the end of the int range.
TEST_F(PlayerMgr, ABonusOfAnItemScoreAtTheEndOfTheIntRangeStopsThere)
{
    MakeManager();
    for (PxSint32 score : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(score);
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before loadItem reads the file.
        std::ofstream(m_dir + "/item.cfg") << PlCfgText({{"ISD_LIFE_S", {{"t", "1"}, {"s", std::to_string(score)}}}});
        m_mgr->m_ItemMap.clear();   // the table keeps the first record of a name
        m_mgr->loadItem(m_dir + "/item.cfg");
        Enter(0);
        // Puts scores and life back to their starting values, so the second score is not added to
        // the result of the first.
        P(0)->GameParameterInit();
        g_seen.stage = 1;
        // Leaves a surplus of 2 again. Twice INT32_MAX would wrap to -2 in 32 bits and twice
        // INT32_MIN to 0, so reading back the score itself shows that the product was clamped.
        PlMgr_addBonusLife(0, P(0)->m_MaxLife - P(0)->GetLife() + 2);
        EXPECT_EQ(P(0)->GetStageScore(2), score);
    }
}

// A life item picked up at full life scores its life times its score, both
// from the item table: the product stops at the end of the int range too.
TEST_F(PlayerMgr, APickedUpLifeBeyondTheMaximumScoresUpToTheEndOfTheIntRange)
{
    MakeManager();
    for (PxSint32 score : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(score);
        std::ofstream(m_dir + "/item.cfg")
            << PlCfgText({{"ISD_LIFE_L", {{"t", "1"}, {"l", "1000"}, {"s", std::to_string(score)}}}});
        // As in the test before, the old record must go first, or the second pass would still use
        // the first score.
        m_mgr->m_ItemMap.clear();
        m_mgr->loadItem(m_dir + "/item.cfg");
        Enter(0);
        P(0)->GameParameterInit();
        // With l at 1000 the product lies far outside the int range in both passes. Unlike the
        // bonus life, a picked-up item scores in stage 0 itself, not in the stage after it.
        PlMgr_pickupItem(0, "ISD_LIFE_L");
        EXPECT_EQ(P(0)->GetLife(), P(0)->m_MaxLife);
        EXPECT_EQ(P(0)->GetStageScore(0), score);
    }
}

// Layouts and stage scripts name the stage they ask about: one outside 0..4
// reads as nothing, in the debug configuration too.
TEST_F(PlayerMgr, AStageOutsideTheGameReadsAsNothing)
{
    MakeManager();
    Enter(0);
    PlMgr_addScore(0, 250);
    // Shows that the player does have points in a valid stage, so the zeros below come from the
    // stage number and not from an empty record.
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 5, 0, 0), 250);
    // 5 is the first number past the end and INT32_MIN the lowest possible. -1 is left out of the
    // list.
    for (PxSint32 stage : {5, 9, -2, INT32_MIN}) {
        SCOPED_TRACE(stage);
        // Kind 9 is worth noting: an invalid stage gives 0, while a valid stage with no rank set
        // gives 99, as NumericParametersByKind shows.
        for (PxSint32 kind : {5, 7, 8, 9}) EXPECT_EQ(PlMgr_GetPlayerParam(0, kind, stage, 0), 0) << kind;
        EXPECT_EQ(PlMgr_getMedalCount(0, stage), 0);
        EXPECT_EQ(PlMgr_getClearEventCount(0, stage), 0);
        EXPECT_EQ(PlMgr_getFineShotCount(0, stage, 0), 0);
        EXPECT_EQ(PlMgr_getStageScoreGrade(0, stage), -1);
        EXPECT_EQ(PlMgr_getStageHollinGrade(0, stage), -1);
        if (stage >= 0) {
            EXPECT_EQ(PlMgr_getHitShotCount(0, stage), 0);   // below 0: the current stage
        }
    }
}

// The player configuration may give any int for the life: both lives
// together stop at the end of the int range.
TEST_F(PlayerMgr, BothLivesTogetherStayInTheIntRange)
{
    MakeManager({{"INFO", {{"maxlife", "2147483647"}, {"inilife", "2147483647"}}}});
    Enter(0);
    Enter(1);
    // Both must really be in play, or the sum below would be one life only and prove nothing.
    ASSERT_EQ(PlMgr_GetNowPlayer(0), 2);
    const PxSint32 each = P(0)->GetLife();
    // The expected value is built from the lives the players really have, so the test does not
    // depend on how the configured number was taken over. INT32_MAX twice would wrap to -2, which
    // the second check would catch as well.
    EXPECT_EQ(PlMgr_GetPlayerLife(2), PxAddSat(each, P(1)->GetLife()));
    EXPECT_GE(PlMgr_GetPlayerLife(2), each);
}

// Id 2 gives each player the full 3 medals rather than sharing them out. Nobody has entered, so
// this also shows that medals are counted for players in standby.
TEST_F(PlayerMgr, MedalsForBothGoToEachPlayerWithTwoAnimations)
{
    MakeManager();
    PlMgr_addMedals(2, 3);
    EXPECT_EQ(PlMgr_getTotalMedalCount(0), 3);
    EXPECT_EQ(PlMgr_getTotalMedalCount(1), 3);
    EXPECT_EQ(s_hud, (std::vector<std::string>{"medal 0 3", "medal 1 3"}));
}

// Checks the single numeric entry point kind by kind, then changes values by message and reads
// them back.
TEST_F(PlayerMgr, NumericParametersByKind)
{
    MakeManager();
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 1, 0, 0), 0);   // standby: 0
    Enter(0);
    PlMgr_addScore(0, 250);
    PlMgr_addRageLevel(0, 42.5f);
    // The table reads player 0's life while it is being built, so it has to stand after Enter(0).
    // Kind 5 takes the stage as its argument: 250 in stage 0, 0 in stage 3. Kind 12 drops the
    // fraction of 42.5. Ids 2 and -1 read as 0.
    const struct {
        PxSint32 pid, kind, arg, value;
    } rows[] = {
        {0, 0, 0, 250}, {0, 1, 0, P(0)->GetLife()}, {0, 5, 0, 250}, {0, 5, 3, 0}, {0, 6, 0, 0}, {0, 9, 0, 99},
        {0, 11, 0, 30}, {0, 12, 0, 42}, {0, 13, 0, 0}, {0, 14, 0, 0}, {0, 16, 0, 0}, {2, 1, 0, 0}, {-1, 0, 0, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(PlMgr_GetPlayerParam(r.pid, r.kind, r.arg, 0), r.value) << r.kind;
    PlMgr_SendMessage(0, PLMSG_SET_RANK, 0, 3);
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 9, 0, 0), 3);
    // A message to id 2 reaches both: player 0 goes from 250 to 255, and player 1 gets 5 although
    // still in standby.
    PlMgr_SendMessage(2, PLMSG_ADD_SCORE, 5, 0);
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 0, 0, 0), 255);
    EXPECT_EQ(P(1)->GetStageScore(0), 5);
}

// One music task serves both players. While it runs, timer_ holds what is left of the music; after
// a stop it holds what is left of the fade, so isRunning() is already false with timer_ at 45.
TEST_F(PlayerMgr, RageMusicPlaysWhileAnyoneRagesAndFadesAfterItsLength)
{
    MakeManager();
    RageBGMTask* music = m_mgr->GetRageBGMTask();
    Enter(0);
    Enter(1);
    PlMgr_addRageLevel(0, 50.0f);
    PlMgr_addRageLevel(1, 50.0f);
    P(0)->startRageMode();
    P(1)->startRageMode();
    EXPECT_TRUE(music->isRunning());
    EXPECT_FLOAT_EQ(music->timer_, 627.6f);
    // One player stops: the other still rages, the music goes on.
    P(0)->stopRageMode(0);
    EXPECT_TRUE(music->isRunning());
    P(1)->stopRageMode(0);
    EXPECT_FALSE(music->isRunning());
    EXPECT_FLOAT_EQ(music->timer_, 45.0f);
    // Starting again while it fades stops the old one first.
    PlMgr_startRageModeBGM(RAGE_MODE_ON_MAX);
    EXPECT_TRUE(music->isRunning());
    EXPECT_FLOAT_EQ(music->timer_, 683.4f);
    // A forced stop skips the fade: the timer drops to 0 at once, not to 45.
    PlMgr_forceStopRageModeBGM();
    EXPECT_FALSE(music->isRunning());
    EXPECT_EQ(music->timer_, 0.0f);
    // Its length runs out: a 45-frame fade, then idle.
    PlMgr_startRageModeBGM(RAGE_MODE_ON);
    PlMgr_startRageModeBGM(RAGE_MODE_OFF);   // nothing
    EXPECT_FLOAT_EQ(music->timer_, 627.6f);
    // The timer falls by 1 a frame, so 627.6 runs out in the 628th frame. The fade then starts at
    // a full 45; the 0.4 overshot is not taken off it.
    Frames(628);
    EXPECT_FALSE(music->isRunning());
    EXPECT_FLOAT_EQ(music->timer_, 45.0f);
    Frames(45);
    EXPECT_EQ(music->timer_, 0.0f);
    // The sound handle is given up only once the fade is over.
    EXPECT_FALSE(music->snd_.is_valid());
}

TEST_F(PlayerMgr, TheHudHearsOfEntryDamageAndTheEmptyMagazine)
{
    // A magazine of one round lets a single shot empty it, which is all the reload notice below
    // needs.
    MakeManager({{"INFO", {{"dmgint", "1"}}}, {"WEAPON-AK47", {{"ammo", "1"}}}});
    Enter(0);
    EXPECT_EQ(s_hud.front(), "entry 0");
    PlMgr_DamagePlayer(0, "M01_GUN", 1);
    EXPECT_EQ(s_hud.back(), "damage 0");
    Frames(4);
    Buttons(0, kTrigger);
    Frame();
    Frame();
    EXPECT_EQ(s_hud.back(), "reload 0");
}

#if PX_DEBUG
namespace {
// Path and item of each registration in order, joined by a slash. The tests below check positions
// in this list, so a new item in the middle of the menu shifts them.
std::vector<std::string> s_menuItems;
// Each command's function with its data pointer, kept so that a test can run it as the menu would.
// Only commands land here, so the indexes differ from s_menuItems: Charge Rage is 0 here and 6
// there.
std::vector<std::pair<void (*)(void*), void*>> s_commands;
const PlayerMgrDebugMenu kMenu = {
    [](const char* path, const char* item, PxUint32*) { s_menuItems.push_back(std::string(path) + "/" + item); },
    [](const char* path, const char* item, void (*func)(void*), void* data) {
        s_menuItems.push_back(std::string(path) + "/" + item);
        s_commands.push_back({func, data});
    },
    [](const char* path, const char* item, PxSint32*, PxSint32, PxSint32, const char*, void (*)(void*), void*) {
        s_menuItems.push_back(std::string(path) + "/" + item);
    },
    [](const char* path, const char* item, PxFloat32*, PxFloat32, PxFloat32, PxFloat32, const char*, void (*)(void*),
       void*) { s_menuItems.push_back(std::string(path) + "/" + item); },
    [](const char* path, const char* item) { s_menuItems.push_back(std::string("remove ") + path + (item ? item : "")); },
};
}  // namespace

TEST_F(PlayerMgr, TheDebugMenuRegistersItsItemsAndItsCommandsAct)
{
    s_menuItems.clear();
    s_commands.clear();
    // The manager registers its items while it is being made, so the recorder must be in place
    // before MakeManager. Taking it out straight afterwards keeps later removals out of the list,
    // which leaves Save as the last entry.
    PlayerMgr_SetDebugMenu(&kMenu);
    MakeManager();
    PlayerMgr_SetDebugMenu(nullptr);
    // Stops the test before the fixed indexes, up to 11, could read past the end of the list.
    ASSERT_GE(s_menuItems.size(), 12u);
    EXPECT_EQ(s_menuItems[0], "Player/DebugDisp");
    EXPECT_EQ(s_menuItems[5], "Player/InfiniteRage");
    EXPECT_EQ(s_menuItems[6], "Player/Charge Rage");
    EXPECT_EQ(s_menuItems[7], "Player/WeaponType");
    EXPECT_EQ(s_menuItems[10], "Player/Kill P2");
    EXPECT_EQ(s_menuItems[11], "Player|Config/Max Life");
    EXPECT_EQ(s_menuItems.back(), "Player|Config/Save");
    // Exactly one: both a missing item and a double registration would fail.
    EXPECT_EQ(std::count(s_menuItems.begin(), s_menuItems.end(), "Player|Config|Gun/Rage++ 2P Heroic"), 1);
    Enter(0);
    s_commands[0].first(s_commands[0].second);   // Charge Rage
    EXPECT_EQ(P(0)->GetRageLevel(), 100);
    // The kill takes effect inside the call: life 0 and PM_CONTINIT are expected without a frame
    // in between.
    s_commands[2].first(s_commands[2].second);   // Kill P1
    EXPECT_EQ(P(0)->GetLife(), 0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_CONTINIT);
}

// The same command as above, but through the real menu. The menu must exist before the program
// registers its functions, and those must be registered before the manager is made; the end of the
// test goes in reverse.
TEST_F(PlayerMgr, TheProgramsRegistrationPutsTheItemsInTheRealMenu)
{
    DebugMenuInit();
    AppRegisterDebugMenus();
    MakeManager();
    Enter(0);
    DebugMenuItem* charge = FindMenuItem("Player", "Charge Rage");
    ASSERT_NE(charge, nullptr);
    // The item is selected first and processed after; process() is what runs the command here.
    ASSERT_TRUE(charge->select(*g_pDebugMenuContext));
    charge->process(*g_pDebugMenuContext);
    EXPECT_EQ(P(0)->GetRageLevel(), 100);
    EXPECT_NE(FindMenuItem("Player|Config", "Max Life"), nullptr);
    AppUnregisterDebugMenus();
    DebugMenuDestroy();
}

// Checks the text only; where the lines stand is left to the next test.
TEST_F(PlayerMgr, TheDebugDisplayShowsTheFlagsAndBothPlayers)
{
    MakeManager();
    Enter(0);
    // Draw prints these lines only while this global flag is set. It is cleared right after, so
    // that no later test draws them.
    g_PlMgr_DebugDisp = 1;
    m_dv.NextFrame();
    m_mgr->Draw();
    g_PlMgr_DebugDisp = 0;
    const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
    // Compares whole strings, so the padding counts too: the ammo line must have its numbers
    // right-aligned as written below.
    auto has = [&](const std::string& text) {
        for (const DvPrintedText& t : printed)
            if (t.text == text) return true;
        return false;
    };
    // 4:3: column unit 20, first line 30.
    EXPECT_TRUE(has("HoldMode   : 0"));
    EXPECT_TRUE(has("player1: PM_GAME"));
    EXPECT_TRUE(has("player2: PM_STANDBY"));
    EXPECT_TRUE(has("  Ammo:    30/  30"));
    EXPECT_TRUE(has("Weapon:WEAPON-AK47"));
}

// Where the lines stand: column unit c and first line L by the screen ratio
// class (20 and 30 for class 1, else 42 and 48), lines 8 pixels apart.
TEST_F(PlayerMgr, TheDebugDisplayPlacesItsLinesByTheScreenRatioClass)
{
    MakeManager();
    Enter(0);
    // Turned on so that at least two flags print as 1 and player 1's line shows a mode other than
    // PM_GAME.
    m_mgr->SetHoldMode(1);
    const struct {
        PxUint32 w, h;
        int c, L;
    } screens[] = {{640, 480, 20, 30}, {1360, 768, 42, 48}};
    for (const auto& sc : screens) {
        SCOPED_TRACE(sc.w);
        ConfigMgr_Init(sc.w, sc.h);
        m_dv.NextFrame();
        DvDPrintSetSize(8);   // as every mode starts
        g_PlMgr_DebugDisp = 1;
        m_mgr->Draw();
        g_PlMgr_DebugDisp = 0;
        const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
        // Lines are given as numbers and turned into pixels here. HoldMode stands at x 12 * 20 =
        // 240, y 8 * 30 = 240 on 640 x 480, and at x 504, y 384 on 1360 x 768.
        auto at = [&](const std::string& text, int x, int line) {
            const DvPrintedText want{x, 8 * line, text};
            EXPECT_NE(std::find(printed.begin(), printed.end(), want), printed.end()) << want;
        };
        const int c = sc.c, L = sc.L;
        at("HoldMode   : 1", 12 * c, L);
        at("HoldSkip   : 1", 12 * c, L + 1);
        at("SelectMode : 0", 12 * c, L + 2);
        at("EventMode  : 0", 12 * c, L + 3);
        at("ResultMode : 0", 12 * c, L + 4);
        at("player1: PM_GAME_HOLD", 8 * c, L + 7);
        at("player2: PM_STANDBY", 16 * c, L + 7);
        // The players' own lines start at line L + 9 in their columns.
        int first = 1 << 30;
        // Finds the topmost line below the heading in player 1's column; the heading itself has
        // the same x, so the y test leaves it out. With nothing printed, first keeps its huge
        // start value and the check fails. Expected are 8 * 39 = 312 and 8 * 57 = 456.
        for (const DvPrintedText& t : printed)
            if (t.x == 8 * c && t.y > 8 * (L + 7)) first = std::min(first, t.y);
        EXPECT_EQ(first, 8 * (L + 9));
    }
    // The screen size is global, so it is set back to 640 x 480 for the tests that follow.
    ConfigMgr_Init(640, 480);
}

// Each call dies in its own child process, so the manager made here stays usable from one check to
// the next. The limits differ by function: scores take one player, 0 or 1, while medals also take
// 2 for both.
TEST_F(PlayerMgr, BadIdsStagesAndTypesStopTheDebugConfiguration)
{
    MakeManager();
    EXPECT_DEATH({ dup2(2, 1); PlMgr_addScore(5, 100); }, "PID_One <= pid && pid <= PID_Two");
    EXPECT_DEATH({ dup2(2, 1); PlMgr_addMedals(3, 1); }, "PID_One <= pid && pid <= PID_Both");
    EXPECT_DEATH({ dup2(2, 1); PlMgr_getFineShotCount(0, 0, 3); }, "select < FINESHOT_MAX");
    EXPECT_DEATH({ dup2(2, 1); PlMgr_changePlayerWeapon(3); }, "type < PWEAPON_MAX");
    EXPECT_DEATH({ dup2(2, 1); P(0)->AddScore(1, 5); }, "stage < STAGE_MAX");
    EXPECT_DEATH({ dup2(2, 1); P(0)->SetPlayerMode(13); }, "ASSERT! \"0\"");
    // The expected text is a regular expression, so the bars of the condition have to be escaped.
    EXPECT_DEATH({ dup2(2, 1); PlMgr_CanDamagePlayer(-1); }, "pid == PID_One \\|\\| pid == PID_Two \\|\\| pid == PID_Both");
    PxVector pos;
    EXPECT_DEATH({ dup2(2, 1); PlMgr_GetPlayerPosition(&pos, 3, 1.0f, 0); }, "ASSERT! \"0\" on file .*playermgr");
}
#else
// Without PX_DEBUG the same kind of bad arguments must be ignored. The calls come first, then the
// totals, the weapon and the mode are read back to show that nothing was changed.
TEST_F(PlayerMgr, BadIdsStagesAndTypesAreRefusedWithoutAWrite)
{
    MakeManager();
    Enter(0);
    PlMgr_addScore(5, 100);
    PlMgr_addScore(-2, 100);
    PlMgr_addMedals(3, 1);
    P(0)->AddScore(1, 5);
    P(0)->AddClearEvent(-3);
    P(0)->SendMessage(PLMSG_SET_RANK, 7, 1);
    EXPECT_EQ(PlMgr_getTotalScore(0), 0);
    EXPECT_EQ(PlMgr_getTotalMedalCount(0), 0);
    EXPECT_EQ(PlMgr_getFineShotCount(0, 0, 3), 0);
    EXPECT_EQ(PlMgr_getShotCount(0, 9), 0);
    PlMgr_changePlayerWeapon(3);
    EXPECT_EQ(PlMgr_getPlayerWeaponType(), 0);
    // 13 names no mode, so the player must stay in PM_GAME, where Enter(0) put it.
    P(0)->SetPlayerMode(13);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_EQ(PlMgr_CanDamagePlayer(-1), 0);
}
#endif

