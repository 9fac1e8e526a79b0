// Two players driven through the gun facade over the simulated cabinet, frame
// by frame with the real task passes: entry on start, shots resolved by the
// gun-collision manager against a registered character, the hit read back
// by the character and scored through the facade, magazines and reloads,
// damage by attack name, rage filling and the rage shot, items, death and the
// continue rule, and the machine gun's firing line.
#include "PlayerRig.h"

#include "DvEnv.h"
#include "PauseMgr.h"
#include "DvScreen.h"
#include "Object/ObjectHitInfoAdapter.h"
#include "PxCaptureOutput.h"
#include "SysRenderPass.h"

using namespace player_rig;

namespace {

class PlayerGame : public PlayerRig {
protected:
    // How often the sound log holds a play of sound id.
    int Plays(PxSint32 id) const
    {
        const std::string log = m_sound.Log(), key = "[Play]\treqID=" + std::to_string(id) + "\t";
        int n = 0;
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++n;
        return n;
    }
};

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST_F(PlayerGame, StartEntersThePlayerIntoPlayWithAFullMagazine)
{
    MakeManager();
    EXPECT_EQ(PlMgr_GetNowPlayer(0), -1);
    Enter(0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_EQ(P(1)->GetPlayerMode(), PM_STANDBY);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), 0);
    EXPECT_EQ(PlMgr_GetUntilPlayer(), 0);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 30);
    EXPECT_EQ(P(0)->GetLife(), P(0)->m_InitialLife);
    ASSERT_FALSE(g_seen.gmMessages.empty());
    EXPECT_EQ(g_seen.gmMessages.front(), 7);   // a player entered
}

TEST_F(PlayerGame, StartDoesNothingWhileTheGameTakesNoPlayer)
{
    MakeManager();
    g_seen.canStart = 0;
    Enter(0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_STANDBY);
    EXPECT_FALSE(pCreditMgr->m_bReqStLampOn[0]);   // the start lamp does not invite
    g_seen.canStart = 1;
    Frame();
    EXPECT_TRUE(pCreditMgr->m_bReqStLampOn[0]);
    Enter(0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
}

TEST_F(PlayerGame, ATriggerShotHitsTheCharacterWhichScoresItTheNextFrame)
{
    MakeManager();
    Enter(0);
    Buttons(0, kTrigger);
    Frame();
    // The shot of this frame: the hit state holds it, the character reads it next frame.
    EXPECT_EQ(PlMgr_getShotCount(0, -1), 1);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 29);
    EXPECT_TRUE(m_game->target->isHit());
    EXPECT_EQ(m_game->target->getAttacker(), 0);
    EXPECT_EQ(m_game->target->getDamage(0), 1.0f);
    EXPECT_EQ(m_game->target->getAttackType(0), GC_ATK_TYPE_GUN);
    EXPECT_NEAR(m_game->target->getPosition(0).z, -45.0f, 0.1f);
    EXPECT_TRUE(P(0)->GetLastHitState().hit);
    EXPECT_EQ(m_game->hitsRead, 0);
    Buttons(0, 0);
    Frame();
    EXPECT_EQ(m_game->hitsRead, 1);
    EXPECT_EQ(PlMgr_getHitShotCount(0, -1), 1);
    EXPECT_EQ(PlMgr_getTotalScore(0), 100);
    EXPECT_EQ(P(0)->GetRageLevel(), 1);   // a normal hit with one player: ragespl
    // The aim runs through the character: no miss effect, only the marker (none named).
    EXPECT_FALSE(Contains(g_seen.effects, "hit EF_3D_HT_VOID_1P"));
}

// The debug configuration's hit-effect tool takes the hit of a normal shot in
// place of the marker; a miss still shows the void effect and the marker.
std::vector<const HitState*> g_toolHits;
bool g_toolOn = true;
const Kalvret::NativeData::HitEffectTool kRecordingTool = {
    [] { return g_toolOn; },
    [](const HitState* state) { g_toolHits.push_back(state); },
    [](const HitState*) {},
};

// 2-D effects stand in the overlay pass's sprite space, centred: at 1024x768
// it is 640x480, and the marker is put at the aim there.
DvEnv* g_overlay = nullptr;
const SysRenderPassOps kOverlayOps = {
    nullptr,
    [](int id) -> DvEnv* { return id == 32 ? g_overlay : nullptr; },
    [](int id) -> DvEnv* { return id == 32 ? g_overlay : nullptr; },
    nullptr,
};

TEST_F(PlayerGame, TheShotMarkerStandsAtTheAimInTheOverlaysSpace)
{
    MakeManager();
    Enter(0);
    P(0)->SetHitMarker("EF_2D_MARKER_1P");
    DvScreen sprite;
    sprite.SetRect(0.0f, 0.0f, 640.0f, 480.0f);
    DvEnv overlay(16);
    overlay.SetScreen(&sprite);
    g_overlay = &overlay;
    SysRenderPass_SetOps(&kOverlayOps);
    SetResolutionType(10);   // the display: 1024x768
    g_seen.places2d.clear();
    Aim(0, 1200, 3000);
    Buttons(0, kTrigger);
    Frame();
    SysRenderPass_SetOps(nullptr);
    g_overlay = nullptr;
    PxFloat32 gx = 0.0f, gy = 0.0f;
    GunMgr_GetGunTarget(&gx, &gy, 0, 0);
    ASSERT_NE(gx, 0.5f);
    ASSERT_EQ(g_seen.places2d.size(), 1u);
    EXPECT_FLOAT_EQ(g_seen.places2d[0].first, (gx - 0.5f) * 640.0f);
    EXPECT_FLOAT_EQ(g_seen.places2d[0].second, -(gy - 0.5f) * 480.0f);
}

TEST_F(PlayerGame, WhileTheHitEffectToolRunsAHitGoesToItAndNoMarkerIsDrawn)
{
    MakeManager();
    Enter(0);
    P(0)->SetHitMarker("EF_2D_MARKER_1P");
    g_toolHits.clear();
    g_toolOn = true;
    Kalvret::NativeData::ObjectHitInfoSetEffectTool(&kRecordingTool);
    struct Case {
        PxUint16 aim;       // both axes
        bool     toolOn;
        bool     hits;
    };
    const Case cases[] = {{2000, true, true}, {1200, true, false}, {2000, false, true}};
    for (const Case& c : cases) {
        g_seen.effects.clear();
        g_toolHits.clear();
        g_toolOn = c.toolOn;
        Aim(0, c.aim, c.aim);
        Buttons(0, kTrigger);
        Frame();
        Buttons(0, 0);
        Frames(5);   // past the shot interval
        const bool marker = Contains(g_seen.effects, "2d EF_2D_MARKER_1P");
        const bool tookIt = PX_DEBUG && c.toolOn && c.hits;
        SCOPED_TRACE(testing::Message() << "aim " << c.aim << " tool " << c.toolOn);
        EXPECT_EQ(marker, !tookIt);
        EXPECT_EQ(Contains(g_seen.effects, "hit EF_3D_HT_VOID_1P"), !c.hits);
        ASSERT_EQ(g_toolHits.size(), tookIt ? 1u : 0u);
        if (tookIt) {
            EXPECT_EQ(g_toolHits[0], m_game->target);
        }
    }
    Kalvret::NativeData::ObjectHitInfoSetEffectTool(nullptr);
}

TEST_F(PlayerGame, HoldingTheTriggerFiresAtTheShotIntervalAndAMissShowsTheVoidEffect)
{
    MakeManager();
    Enter(1);
    Aim(1, 1200, 1200);   // up and to the left, past the character
    Buttons(1, kTrigger);
    Frames(9);
    // 3.85 frames between shots: frames 1, 5 and 9.
    EXPECT_EQ(PlMgr_getShotCount(1, -1), 3);
    EXPECT_EQ(P(1)->GetRemainAmmo(), 27);
    EXPECT_FALSE(m_game->target->isHit());
    EXPECT_EQ(std::count(g_seen.effects.begin(), g_seen.effects.end(), "hit EF_3D_HT_VOID_2P"), 3);
    EXPECT_EQ(PlMgr_getHitShotCount(1, -1), 0);
    // The shot loop runs on between shots and stops when the trigger is let go.
    EXPECT_TRUE(P(1)->IsShotSEPlaying());
    const int echoes = Plays(SND_P_SHOOT_ECHO);
    Buttons(1, 0);
    Frame();
    EXPECT_FALSE(P(1)->IsShotSEPlaying());
    if (PX_DEBUG) {   // the sound log is written by the debug configuration
        EXPECT_EQ(echoes, 0);
        EXPECT_EQ(Plays(SND_P_SHOOT_ECHO), 1) << "the loop ends with its echo";
    }
}

TEST_F(PlayerGame, TwoPlayersKeepTheirOwnDamageOnTheCharacterAndTakeTheBothColumnOfRage)
{
    MakeManager({{"WEAPON-AK47", {{"ragespl", "2.0"}, {"ragespl2", "7.0"}}}});
    Enter(0);
    Enter(1);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), 2);
    Buttons(0, kTrigger);
    Buttons(1, kTrigger);
    Frame();
    EXPECT_EQ(m_game->target->getDamage(0), 1.0f);
    EXPECT_EQ(m_game->target->getDamage(1), 1.0f);
    EXPECT_EQ(m_game->target->getAttacker(), 1);   // player 1's shot came last
    Buttons(0, 0);
    Buttons(1, 0);
    Frame();
    EXPECT_EQ(PlMgr_getHitShotCount(1, -1), 1);
    EXPECT_EQ(P(1)->GetRageLevel(), 7);
    EXPECT_EQ(PlMgr_GetPlayerLife(2), P(0)->GetLife() + P(1)->GetLife());
}

TEST_F(PlayerGame, TheLastRoundStartsTheAutoReloadAndAimingOffScreenReloadsAtOnce)
{
    MakeManager({{"INFO", {{"atreload", "20"}}}, {"WEAPON-AK47", {{"ammo", "3"}, {"reload", "10"}}}});
    Enter(0);
    Buttons(0, kTrigger);
    Frames(9);
    // The third shot emptied it; the countdown ran once in the same frame.
    EXPECT_EQ(P(0)->GetRemainAmmo(), 0);
    EXPECT_EQ(P(0)->GetAutoReloadTimer(), 19.0f);
    Buttons(0, 0);
    int frames = 0;
    while (!P(0)->IsReloading() && frames < 100) Frame(), ++frames;
    EXPECT_EQ(frames, 19);
    EXPECT_EQ(PlMgr_getShotCount(0, -1), 3);
    frames = 0;
    while (P(0)->IsReloading() && frames < 100) Frame(), ++frames;
    EXPECT_EQ(frames, 10);   // the weapon's reload frames
    EXPECT_EQ(P(0)->GetRemainAmmo(), 3);

    // One shot, then the gun aimed off the screen: a timed reload at once.
    Frames(4);
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 2);
    Aim(0, 3200, 2000);
    Frame();
    EXPECT_TRUE(P(0)->IsReloading());
    EXPECT_EQ(P(0)->GetRemainAmmo(), 0);
    Aim(0, 2000, 2000);
    Frames(10);
    EXPECT_FALSE(P(0)->IsReloading());
    EXPECT_EQ(P(0)->GetRemainAmmo(), 3);
}

TEST_F(PlayerGame, DamageByAttackNameLowersLifeOutsideTheProtectionWindow)
{
    MakeManager({{"INFO", {{"dmgint", "10"}}}});
    Enter(0);
    // Room for every hit below whatever the operator settings give (release).
    P(0)->SetMaxLife(10);
    PlMgr_addLife(0, 10);
    const PxSint32 life = P(0)->GetLife();
    ASSERT_EQ(life, 10);
    // Just entered: protected for the damage interval unless forced.
    EXPECT_FALSE(PlMgr_DamagePlayer(0, "M01_GUN", 0));
    EXPECT_TRUE(PlMgr_CanDamagePlayer(0) == 0);
    Frames(10);
    EXPECT_TRUE(PlMgr_CanDamagePlayer(0));
    {
        PxCaptureOutput log;   // each damage is logged with the life left
        EXPECT_TRUE(PlMgr_DamagePlayer(0, "M01_GUN", 0));
        EXPECT_NE(log.Text().find("Player 0 damaged by M01_GUN : life " + std::to_string(life - 1) + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(P(0)->GetLife(), life - 1);
    EXPECT_EQ(P(0)->GetRageLevel(), 1);   // splrage 1.0
    EXPECT_TRUE(Contains(g_seen.effects, "screen EF_2D_DMG_GUN -1"));
    EXPECT_TRUE(Contains(g_seen.effects, "screen EF_2D_DMG_FRAME_SOLO -1"));
    EXPECT_TRUE(g_seen.shakes.empty());   // this attack does not shake
    EXPECT_EQ(g_seen.gmMessages.back(), 0);
    // Inside the new window only a forced damage gets through.
    EXPECT_FALSE(PlMgr_DamagePlayer(0, "M04_BOMB", 0));
    EXPECT_TRUE(PlMgr_DamagePlayer(0, "M04_BOMB", 1));
    EXPECT_EQ(P(0)->GetLife(), life - 3);
    ASSERT_EQ(g_seen.shakes.size(), 1u);
    EXPECT_EQ(g_seen.shakes[0], "6 10 1024 2");
    // A fraction of a point takes nothing; an unknown attack is reported.
    EXPECT_TRUE(PlMgr_DamagePlayer(0, "GRAZE", 1));
    EXPECT_EQ(P(0)->GetLife(), life - 3);
    PxCaptureOutput out;
    EXPECT_FALSE(PlMgr_DamagePlayer(0, "NO_SUCH_ATTACK", 1));
    EXPECT_NE(out.Text().find("Invalid ATTACKNAME = NO_SUCH_ATTACK\n"), std::string::npos);
    EXPECT_EQ(P(0)->GetLife(), life - 3);
}

// The damage voice: the hurt player's own, or for an attack on both players
// in play the system's voice, played once (by player 0).
TEST_F(PlayerGame, TheDamageVoiceIsThePlayersOwnOrTheSystemsForAnAttackOnBoth)
{
#if !PX_DEBUG
    GTEST_SKIP() << "the sound log is written by the debug configuration";
#else
    MakeManager();
    Enter(0);
    Enter(1);
    for (int pid = 0; pid < 2; ++pid) {
        P(pid)->SetMaxLife(20);
        PlMgr_addLife(pid, 20);
    }
    const struct {
        PxSint32 pid;
        int      system, first, second;   // plays of each voice after the attack
    } cases[] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {2, 1, 1, 1}};   // 2: both players
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        ASSERT_TRUE(PlMgr_DamagePlayer(c.pid, "M04_BOMB", 1));
        EXPECT_EQ(Plays(SND_V_P00_DMG_SYS), c.system);
        EXPECT_EQ(Plays(SND_V_P01_DMG_SYS), c.first);
        EXPECT_EQ(Plays(SND_V_P02_DMG_SYS), c.second);
    }
#endif
}

// A hit that leaves life brings the player's hurt voice 12 frames later, once.
TEST_F(PlayerGame, TheHurtVoiceFollowsTwelveFramesAfterTheHit)
{
#if !PX_DEBUG
    GTEST_SKIP() << "the sound log is written by the debug configuration";
#else
    MakeManager();
    Enter(0);
    P(0)->SetMaxLife(20);
    PlMgr_addLife(0, 20);
    ASSERT_TRUE(PlMgr_DamagePlayer(0, "M04_BOMB", 1));
    Frames(11);
    EXPECT_EQ(Plays(SND_V_P01_DMG_01), 0);
    Frame();
    EXPECT_EQ(Plays(SND_V_P01_DMG_01), 1);
    Frames(20);
    EXPECT_EQ(Plays(SND_V_P01_DMG_01), 1);
    EXPECT_EQ(Plays(SND_V_P02_DMG_01), 0);
#endif
}

// Standby takes a start while pause level 3 runs (levels 0..2) and at level 5
// exactly, and not at levels 3, 4 or 6.
TEST_F(PlayerGame, StandbyTakesAStartBelowPauseLevelThreeOrAtLevelFive)
{
    MakeManager();
    struct Restore {
        ~Restore() { g_CPauseMgr.SetLevel(0); }
    } restore;
    const struct {
        PxUint16 level;
        bool enters;
    } cases[] = {{3, false}, {4, false}, {6, false}, {5, true}, {2, true}};
    int pid = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        g_CPauseMgr.SetLevel(c.level);
        Enter(pid);
        EXPECT_EQ(P(pid)->GetPlayerMode() != PM_STANDBY, c.enters);
        if (c.enters) ++pid;
    }
}

TEST_F(PlayerGame, BeingHitRefillsAMagazineThatIsNotFull)
{
    MakeManager({{"INFO", {{"dmgint", "1"}}}});
    Enter(0);
    Buttons(0, kTrigger);
    Frames(5);
    Buttons(0, 0);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 28);
    EXPECT_TRUE(PlMgr_DamagePlayer(0, "M01_GUN", 1));
    EXPECT_EQ(P(0)->GetRemainAmmo(), 30);
    EXPECT_FALSE(P(0)->IsReloading());
}

TEST_F(PlayerGame, RageFillsFromHitsStartsOnTheSideButtonAndFiresAreaShots)
{
    MakeManager({{"INFO", {{"csmrage", "10"}}}, {"WEAPON-AK47", {{"ragespl", "60"}, {"rageshotdmg", "5"}}}});
    Enter(0);
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    Frame();
    EXPECT_EQ(P(0)->GetRageLevel(), 60);
    Frames(3);   // the shot interval
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    Frame();
    EXPECT_EQ(P(0)->GetRageLevel(), 100);   // capped at the maximum
    EXPECT_EQ(P(0)->GetSoundDelayTask()->Pending(), SND_V_MORVEN_MAXED);

    const PxFloat32 before = m_game->target->getDamage(0);
    Buttons(0, 0, kSide);
    Frame();
    Buttons(0, 0);
    EXPECT_EQ(P(0)->GetRageMode(), RAGE_MODE_ON_MAX);
    EXPECT_TRUE(PlMgr_isRageMode(0));
    EXPECT_TRUE(Contains(g_seen.effects, "kept EF_3D_SNT_ANGER_FIRE_1P -1"));
    // Full rage: no damage is taken at all.
    EXPECT_FALSE(PlMgr_DamagePlayer(0, "M04_BOMB", 1));
    Frame();   // the shot interval of the last normal shot
    Buttons(0, kTrigger);
    Frame();
    EXPECT_EQ(m_game->target->getDamage(0), before + 5.0f);
    EXPECT_EQ(m_game->target->getAttackType(0), GC_ATK_TYPE_BOW);
    EXPECT_TRUE(Contains(g_seen.effects, "hit EF_3D_HT_MORVEN"));
    // 10 a frame: the gauge runs out and rage ends with its effect.
    Buttons(0, 0);
    Frames(10);
    EXPECT_FALSE(P(0)->IsRageMode());
    EXPECT_EQ(P(0)->GetRageEffect(), nullptr);
    EXPECT_EQ(g_seen.effects.back(), "destroy");
}

// A rage shot that meets nothing along its range damages nothing, even a
// shape inside its blast radius of the range's end, and shows the miss
// effect and the marker; one that hits shows its own effect and no marker.
TEST_F(PlayerGame, ARageShotThatMeetsNothingDealsNoDamageAndShowsTheMissAndTheMarker)
{
    MakeManager({{"INFO", {{"csmrage", "1"}}},
                 {"WEAPON-AK47", {{"ragespl", "100"}, {"rageshotdmg", "5"}, {"rageshoterng", "1000"}}}});
    Enter(0);
    P(0)->SetHitMarker("EF_2D_MARKER_1P");
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    Frame();
    ASSERT_EQ(P(0)->GetRageLevel(), 100);
    Buttons(0, 0, kSide);
    Frame();
    Buttons(0, 0);
    ASSERT_TRUE(P(0)->IsRageMode());
    Frames(5);   // past the shot interval

    const PxFloat32 before = m_game->target->getDamage(0);
    Aim(0, 1200, 1200);   // past the character, which lies well inside the blast radius
    g_seen.effects.clear();
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    Frame();
    EXPECT_EQ(m_game->target->getDamage(0), before);
    EXPECT_TRUE(Contains(g_seen.effects, "hit EF_3D_HT_VOID_1P"));
    EXPECT_TRUE(Contains(g_seen.effects, "2d EF_2D_MARKER_1P"));
    EXPECT_FALSE(Contains(g_seen.effects, "hit EF_3D_HT_MORVEN"));

    Frames(5);
    Aim(0, 2000, 2000);
    g_seen.effects.clear();
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    EXPECT_EQ(m_game->target->getDamage(0), before + 5.0f);
    EXPECT_TRUE(Contains(g_seen.effects, "hit EF_3D_HT_MORVEN"));
    EXPECT_FALSE(Contains(g_seen.effects, "2d EF_2D_MARKER_1P"));
    EXPECT_FALSE(Contains(g_seen.effects, "hit EF_3D_HT_VOID_1P"));
}

TEST_F(PlayerGame, ItemsGiveMedalsScoreLifeAndRage)
{
    MakeManager();
    Enter(0);
    PlMgr_pickupItem(0, "ISD_MEDAL_G");
    EXPECT_EQ(PlMgr_getTotalScore(0), 3000);
    EXPECT_EQ(PlMgr_getMedalCount(0, 0), 3);
    // Life beyond the maximum turns into score: one point at 1000.
    const PxSint32 missing = P(0)->m_MaxLife - P(0)->GetLife();
    PlMgr_addLife(0, missing);
    PlMgr_pickupItem(0, "ISD_LIFE_S");
    EXPECT_EQ(P(0)->GetLife(), P(0)->m_MaxLife);
    EXPECT_EQ(PlMgr_getTotalScore(0), 4000);
    PlMgr_pickupItem(0, "ISD_HAIRBAND");
    EXPECT_EQ(PlMgr_getTotalScore(0), 14000);
    // With one point missing only the rest turns into score: three points, two over.
    ASSERT_TRUE(PlMgr_DamagePlayer(0, "M01_GUN", 1));
    ASSERT_EQ(P(0)->GetLife(), P(0)->m_MaxLife - 1);
    PlMgr_pickupItem(0, "ISD_LIFE_L");
    EXPECT_EQ(P(0)->GetLife(), P(0)->m_MaxLife);
    EXPECT_EQ(PlMgr_getTotalScore(0), 16000);
    PxCaptureOutput out;
    PlMgr_pickupItem(0, "ISD_NOTHING");
    EXPECT_NE(out.Text().find("unknown item name! ISD_NOTHING\n"), std::string::npos);
    EXPECT_EQ(PlMgr_getTotalScore(0), 16000);
}

// Damage reaches a player in play, in a hold and in an event, and in no
// other mode, forced or not.
TEST_F(PlayerGame, DamageReachesThePlayerInPlayInAHoldAndInAnEventOnly)
{
    MakeManager();
    Enter(0);
    const struct {
        const char* name;
        void (*enter)();
        PxSint32 mode;
        bool     damaged;
    } cases[] = {
        {"play", [] {}, PM_GAME, true},
        {"hold", [] { PlMgr_SetHoldMode(1); }, PM_GAME_HOLD, true},
        {"event", [] { PlMgr_SetEventMode(); }, PM_GAME_EVENT, true},
        {"result", [] { PlMgr_SetResultMode(); }, PM_GAME_RESULT, false},
        {"ending", [] { PlMgr_SetEndingMode(); }, PM_GAME_END, false},
    };
    for (const auto& c : cases) {
        c.enter();
        ASSERT_EQ(P(0)->GetPlayerMode(), c.mode) << c.name;
        EXPECT_EQ(bool(P(0)->CanDamagePlayer(1)), c.damaged) << c.name;
        EXPECT_EQ(bool(PlMgr_DamagePlayer(0, "GRAZE", 1)), c.damaged) << c.name;
    }
}

TEST_F(PlayerGame, TheLastPlayerToDieHandsTheContinueToTheGame)
{
    MakeManager({{"INFO", {{"dmgint", "1"}}}});
    Enter(0);
    while (P(0)->GetLife() > 0) ASSERT_TRUE(PlMgr_DamagePlayer(0, "M04_BOMB", 1));
    // The death voice is due in 5 frames; nobody is left in play.
    EXPECT_EQ(P(0)->GetSoundDelayTask()->Pending(), SND_V_P01_DMG_02);
    Frame();
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAMECONT);
    EXPECT_EQ(std::count(g_seen.gmMessages.begin(), g_seen.gmMessages.end(), 4), 1);
    EXPECT_FALSE(PlMgr_GetOneCoinFlag());
    EXPECT_TRUE(PlMgr_IsWaitContinue(0));
    // A trigger press asks the game to shorten its countdown.
    Buttons(0, kTrigger);
    Frame();
    EXPECT_EQ(g_seen.gmMessages.back(), 5);
    // Start with a credit: back into play, no continue counted for the stage.
    Buttons(0, kStart);
    Frame();
    Buttons(0, 0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_EQ(P(0)->GetSoundDelayTask()->Pending(), -1);   // the entry cancelled the voice
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 4, 0, 0), 0);
    EXPECT_EQ(P(0)->GetLife(), std::min(P(0)->m_InitialLife + ConfigMgr_GetContinueServiceLife(), P(0)->m_MaxLife));
    EXPECT_EQ(P(0)->GetRageLevel(), 100);   // the continue's service rage
}

TEST_F(PlayerGame, ADeadPlayerBesideALivingOneCountsDownAndContinuesOrEnds)
{
    MakeManager({{"INFO", {{"dmgint", "1"}}}});
    Enter(0);
    Enter(1);
    while (P(0)->GetLife() > 0) PlMgr_DamagePlayer(0, "M04_BOMB", 1);
    Frame();
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_CONT);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), 1);
    EXPECT_EQ(PlMgr_GetNowPlayer(1), 2);
    EXPECT_FLOAT_EQ(P(0)->GetContinueTimerFrames(), 899.0f);
    EXPECT_EQ(P(0)->GetContinueTimer(), 999);   // hundredths of 90 frames, rounded up
    Frames(269);   // 630 left
    // A trigger press with 630 or more frames left does nothing.
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    EXPECT_FLOAT_EQ(P(0)->GetContinueTimerFrames(), 629.0f);
    Frame();
    // With 628 left it drops to the 90-frame step below: 540, then one frame.
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    EXPECT_FLOAT_EQ(P(0)->GetContinueTimerFrames(), 539.0f);
    // Start with a credit: the player continues, counted for the stage.
    Buttons(0, kStart);
    Frame();
    Buttons(0, 0);
    Frame();
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 4, 0, 0), 1);

    // Player 1 dies during the last boss: no countdown at all.
    g_seen.lastBoss = 1;
    while (P(1)->GetLife() > 0) PlMgr_DamagePlayer(1, "M04_BOMB", 1);
    Frame();
    EXPECT_EQ(P(1)->GetPlayerMode(), PM_STANDBY);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), 0);
}

// The player's countdown in hundredths of a 90-frame count, rounded up,
// with whole hundredths kept whole (27 frames left: 30, not 31).
TEST_F(PlayerGame, TheContinueCountdownKeepsWholeHundredthsWhole)
{
    MakeManager({{"INFO", {{"dmgint", "1"}}}});
    Enter(0);
    Enter(1);
    while (P(0)->GetLife() > 0) PlMgr_DamagePlayer(0, "M04_BOMB", 1);
    Frame();
    ASSERT_EQ(P(0)->GetPlayerMode(), PM_CONT);
    const std::pair<int, PxSint32> steps[] = {{899 - 216, 240}, {216 - 108, 120}, {108 - 54, 60}, {54 - 27, 30}, {26, 2}};
    for (const auto& [frames, hundredths] : steps) {
        Frames(frames);
        SCOPED_TRACE(P(0)->GetContinueTimerFrames());
        EXPECT_EQ(P(0)->GetContinueTimer(), hundredths);
        EXPECT_EQ(PlMgr_GetPlayerParam(0, 15, 0, 0), hundredths);
    }
}

TEST_F(PlayerGame, TheMachineGunDrawsItsFiringLineAndShowsNoMissEffect)
{
    MakeManager({{"WEAPON-HELI", {{"fl", "EF_3D_FIRE_LINE"}, {"inf_ammo", "1"}}}});
    Enter(0);
    PlMgr_changePlayerWeapon(1);
    EXPECT_EQ(PlMgr_getPlayerWeaponType(), 1);
    Aim(0, 1200, 1200);
    Buttons(0, kTrigger);
    Frames(9);
    EXPECT_EQ(std::count(g_seen.effects.begin(), g_seen.effects.end(), "3d EF_3D_FIRE_LINE"), 3);
    EXPECT_FALSE(Contains(g_seen.effects, "hit EF_3D_HT_VOID_1P"));
    // Unlimited ammunition: the magazine is refilled while it runs low.
    EXPECT_GE(P(0)->GetRemainAmmo(), 28);
    // The firing line's frame points from the muzzle along the aim.
    const PxMatrix& m = P(0)->GetShotMatrix();
    EXPECT_LT(m.mm[2][2], -0.5f);

    // Straight up the frame takes +z as its up: its side stays a unit axis.
    DvCamera* cam = CamMgr_GetCameraPtr(5);
    cam->SetTarget(0, 100, 0);
    cam->SetUpVector(0, 0, -1);
    Aim(0, 2000, 2000);
    Frames(4);
    EXPECT_EQ(std::count(g_seen.effects.begin(), g_seen.effects.end(), "3d EF_3D_FIRE_LINE"), 4);
    EXPECT_GT(m.mm[2][1], 0.8f);
    EXPECT_NEAR(std::sqrt(m.mm[0][0] * m.mm[0][0] + m.mm[0][1] * m.mm[0][1] + m.mm[0][2] * m.mm[0][2]), 1.0f, 0.05f);

    // The machine gunner's view shakes less when a hit asks for a shake.
    EXPECT_TRUE(PlMgr_DamagePlayer(0, "M04_BOMB", 1));
    ASSERT_EQ(g_seen.shakes.size(), 1u);
    EXPECT_EQ(g_seen.shakes[0], "2 10 128 2");
}

TEST_F(PlayerGame, AFinishedStageIsGradedFromTheResultFileThroughTheManager)
{
    MakeManager();
    Enter(0);
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    Frame();   // the character scored the hit
    const PxSint32 life = P(0)->GetLife();
    PlMgr_evalStageResult(0);
    // 100 + 5000 a point of life (the configurations start with other
    // lives): the sample's first-stage score grades start at 12000 (grade
    // 4, one medal) and 24000 (grade 3, two medals).
    const PxSint32 score = 100 + 5000 * life;
    const PxSint32 scoreMedals = score >= 24000 ? 2 : score >= 12000 ? 1 : 0;
    EXPECT_EQ(PlMgr_getTotalScore(0), score);
    EXPECT_EQ(PlMgr_getStageScoreGrade(0, 0), scoreMedals);
    EXPECT_EQ(PlMgr_getStageAccuracyGrade(0, 0), 5);   // one shot, one hit: grade 0's five medals
    EXPECT_EQ(PlMgr_getStageFineShotGrade(0, 0), 0);
    EXPECT_EQ(PlMgr_getStageHollinGrade(0, 0), 4);     // ten shots or fewer
    EXPECT_EQ(PlMgr_getMedalCount(0, 0), 5 + scoreMedals);
    EXPECT_EQ(PlMgr_getStageHollinGrade(1, 0), -1);    // player 1 was not in play
    PlMgr_evalTotalResult();
    // The sample's 10 points for a Hollin grade of 4, none for the other
    // stages, and 5 for a total score of 30000 or more.
    EXPECT_EQ(PlMgr_getTotalTorvoRate(0), 10 + (score >= 30000 ? 5 : 0));
}

// The aim data from the gun's screen point and the main camera: the centre
// looks along the camera, every vector is of unit length, the reversed and
// the doubled vectors mirror and widen the camera-space aim, and each
// player's muzzle stands on its own side of the camera.
TEST_F(PlayerGame, TheAimFollowsTheCameraAndEachMuzzleStandsOnItsOwnSide)
{
    MakeManager({{"WEAPON-AK47", {{"soffsetx", "3"}, {"soffsety", "-1"}, {"soffsetz", "-2"}}}});
    Enter(0);
    Enter(1);
    // The camera 10 up the y axis, turned to look along +x.
    DvCamera* cam = CamMgr_GetCameraPtr(5);
    cam->SetPosition(0, 10, 0);
    cam->SetTarget(100, 10, 0);
    cam->SetUpVector(0, 1, 0);
    const auto length = [](const PxVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    const auto expectNear = [](const PxVector& v, float x, float y, float z) {
        EXPECT_NEAR(v.x, x, 1e-4f);
        EXPECT_NEAR(v.y, y, 1e-4f);
        EXPECT_NEAR(v.z, z, 1e-4f);
    };
    Aim(0, 2000, 2000);
    Aim(1, 2000, 2000);
    Frame();
    for (int pid = 0; pid < 2; ++pid) {
        SCOPED_TRACE(pid);
        expectNear(P(pid)->GetShotPos(), 0, 10, 0);
        // The gun reports the centre to a 255th of the screen.
        const PxVector& vec = P(pid)->GetShotVec();
        EXPECT_NEAR(vec.x, 1.0f, 1e-4f);
        EXPECT_NEAR(vec.y, 0.0f, 5e-3f);
        EXPECT_NEAR(vec.z, 0.0f, 5e-3f);
        // Looking along +x with y up, the camera's right is +z: player 0's
        // muzzle 3 to its left (-z), player 1's 3 to its right.
        expectNear(P(pid)->GetShotOffset(), 2, 9, pid == 0 ? -3.0f : 3.0f);
        const PxMatrix& m = P(pid)->GetShotMatrix();
        expectNear(PxVector(m.m[12], m.m[13], m.m[14]), 2, 9, pid == 0 ? -3.0f : 3.0f);
    }

    // Up and to the left of the centre.
    Aim(0, 1400, 1600);
    Frame();
    PxVector vec, rev, large, local;
    P(0)->GetPlayerShotVector(&vec, &rev, &large, &local);
    for (const PxVector* v : {&vec, &rev, &large, &local}) EXPECT_NEAR(length(*v), 1.0f, 1e-5f);
    EXPECT_LT(local.x, 0.0f);
    EXPECT_GT(local.y, 0.0f);
    EXPECT_LT(local.z, 0.0f);
    EXPECT_GT(vec.x, 0.0f);   // ahead of the camera
    EXPECT_GT(vec.y, 0.0f);   // up
    EXPECT_LT(vec.z, 0.0f);   // to the camera's left
    // The reversed aim is the same angle below and to the right.
    EXPECT_NEAR(rev.x, vec.x, 1e-5f);
    EXPECT_NEAR(rev.y, -vec.y, 1e-5f);
    EXPECT_NEAR(rev.z, -vec.z, 1e-5f);
    // The doubled aim leans further out: (2 tx, 2 ty, tz) over its length.
    const float n = std::sqrt(4 * local.x * local.x + 4 * local.y * local.y + local.z * local.z);
    expectNear(large, -local.z / n, 2 * local.y / n, 2 * local.x / n);
}

// A weapon without ammunition limits keeps its magazine topped up: the
// first shot leaves one round out, the second refills it at once.
TEST_F(PlayerGame, AnEndlessWeaponRefillsOnceTwoRoundsAreOut)
{
    MakeManager({{"WEAPON-AK47", {{"inf_ammo", "1"}}}});
    Enter(0);
    ASSERT_EQ(P(0)->GetRemainAmmo(), 30);
    Aim(0, 1200, 1200);
    Buttons(0, kTrigger);
    Frame();
    EXPECT_EQ(PlMgr_getShotCount(0, -1), 1);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 29);
    Frames(4);   // the second shot
    EXPECT_EQ(PlMgr_getShotCount(0, -1), 2);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 30);
    EXPECT_FALSE(P(0)->IsReloading());

    // Aimed off the screen with a round out, it refills at once: no timed reload.
    Frames(4);
    ASSERT_EQ(P(0)->GetRemainAmmo(), 29);
    Buttons(0, 0);
    Aim(0, 3200, 3200);
    Frame();
    EXPECT_FALSE(P(0)->IsReloading());
    EXPECT_EQ(P(0)->GetRemainAmmo(), 30);
}
