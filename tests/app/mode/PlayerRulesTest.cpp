// The players' smaller rules: confirmed hits of every kind with the combo and
// the fine-shot counts, one shot counted once, the combo ended by damage, the
// selection screen's shots, the rage gauge during rage, weapon changes, the
// messages, the hold-skip start counter and an endless shake at stage start.
#include "IniFileDecl.h"
#include "PlayerRig.h"

using namespace player_rig;

namespace {

class PlayerRules : public PlayerRig {};

}  // namespace

TEST_F(PlayerRules, EachHitKindGivesItsRageAndFineShotsAndOneShotCountsOnce)
{
    MakeManager({{"WEAPON-AK47",
                  {{"ragespl", "1"}, {"ragespl_q", "2"}, {"ragespl_j", "3"}, {"ragespl_h", "4"}}}});
    Enter(0);
    const struct {
        PxSint32 kind;
        PxSint32 rage, hits, combo, quick, justice, heroic;
    } rows[] = {
        // a shot this frame: the first confirmation counts a hit
        {HITSHOT_QUICK_SHOT, 2, 1, 1, 1, 0, 0},
        // the same shot confirmed again: no hit, but rage and fine shots
        {HITSHOT_JUSTICE_SHOT, 5, 1, 2, 1, 1, 0},
        {HITSHOT_NORMAL, 6, 1, 2, 1, 1, 0},
        {HITSHOT_HEROIC_SHOT, 10, 1, 3, 1, 1, 1},
        {HITSHOT_ITEM, 10, 1, 3, 1, 1, 1},
        {HITSHOT_RAGE, 10, 1, 3, 1, 1, 1},
        {HITSHOT_OTHER, 10, 1, 3, 1, 1, 1},
    };
    Buttons(0, kTrigger);
    Frame();
    Buttons(0, 0);
    for (const auto& r : rows) {
        PlMgr_onHitShot(0, r.kind);
        EXPECT_EQ(P(0)->GetRageLevel(), r.rage) << r.kind;
        EXPECT_EQ(PlMgr_getHitShotCount(0, -1), r.hits) << r.kind;
        EXPECT_EQ(PlMgr_getRealFineShotCombo(0), r.combo) << r.kind;
        EXPECT_EQ(PlMgr_getFineShotCount(0, 0, 0), r.quick) << r.kind;
        EXPECT_EQ(PlMgr_getFineShotCount(0, 0, 1), r.justice) << r.kind;
        EXPECT_EQ(PlMgr_getTotalFineShotCount(0, 2), r.heroic) << r.kind;
    }
    EXPECT_EQ(P(0)->GetLastHitState().type, HITSHOT_OTHER);
    // The combo capped at the common parameter, and the one without single hits.
    PxSint32& cap = IniFileDecl::g_IniFile_Common.MaxFineShotComboNum;
    const PxSint32 savedCap = cap;
    cap = 2;
    EXPECT_EQ(PlMgr_getFineShotCombo(0), 2);
    cap = 10;
    EXPECT_EQ(PlMgr_getFineShotCombo(0), 3);
    EXPECT_EQ(PlMgr_getFineShotComboWithout1Combo(0), 3);
    PlMgr_cancelFineShotCombo(0);
    EXPECT_EQ(PlMgr_getRealFineShotCombo(0), 0);
    PlMgr_onHitShot(0, HITSHOT_QUICK_SHOT);
    EXPECT_EQ(PlMgr_getFineShotComboWithout1Combo(0), 0);
    cap = savedCap;
    // A player out of the game takes no hit.
    PlMgr_onHitShot(1, HITSHOT_QUICK_SHOT);
    EXPECT_EQ(PlMgr_getTotalFineShotCount(1, 0), 0);
}

TEST_F(PlayerRules, DamageEndsTheComboAndANormalHitNeitherRaisesNorEndsIt)
{
    MakeManager({{"INFO", {{"dmgint", "1"}}}});
    Enter(0);
    P(0)->SetMaxLife(10);
    PlMgr_addLife(0, 10);
    PlMgr_onHitShot(0, HITSHOT_HEROIC_SHOT);
    PlMgr_onHitShot(0, HITSHOT_NORMAL);
    EXPECT_EQ(PlMgr_getRealFineShotCombo(0), 1);
    PlMgr_DamagePlayer(0, "M01_GUN", 1);
    EXPECT_EQ(PlMgr_getRealFineShotCombo(0), 0);
}

TEST_F(PlayerRules, TheSelectionScreenMarksShotsWithoutRounds)
{
    MakeManager({{"WEAPON-AK47", {{"ammo", "1"}}}});
    Enter(0);
    PlMgr_SetSelectMode();
    ASSERT_EQ(P(0)->GetPlayerMode(), PM_GAME_SELECT);
    P(0)->m_remainBlt = 0;
    Buttons(0, kTrigger);
    int marked = 0;
    for (int i = 0; i < 9; ++i) {
        Frame();
        marked += P(0)->GetShotFlag();
    }
    EXPECT_EQ(marked, 3);   // at the shot interval
    EXPECT_EQ(PlMgr_getShotCount(0, -1), 0);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 0);
}

TEST_F(PlayerRules, ARunningRageIsNeverToppedUpToFullAndNormalRageTakesDamage)
{
    MakeManager({{"INFO", {{"dmgint", "1"}, {"csmrage", "0"}, {"splrage", "30"}}}});
    Enter(0);
    P(0)->SetMaxLife(10);
    PlMgr_addLife(0, 10);
    PlMgr_addRageLevel(0, 50.0f);
    Buttons(0, 0, kSide);
    Frame();
    Buttons(0, 0);
    ASSERT_EQ(P(0)->GetRageMode(), RAGE_MODE_ON);
    const PxSint32 life = P(0)->GetLife();
    EXPECT_TRUE(PlMgr_DamagePlayer(0, "M01_GUN", 1));   // normal rage: damage is taken
    EXPECT_EQ(P(0)->GetLife(), life - 1);
    EXPECT_EQ(P(0)->GetRageLevel(), 80);
    PlMgr_addRageLevel(0, 50.0f);
    EXPECT_EQ(P(0)->GetRageLevel(), 99);
    // A rage start needs a whole point of gauge.
    Enter(1);
    P(1)->m_RageLevel = 0.5f;
    Buttons(1, 0, kSide);
    Frame();
    EXPECT_FALSE(P(1)->IsRageMode());
}

TEST_F(PlayerRules, AWeaponChangeRefillsWithTheNewAmmoButKeepsTheMagazineSize)
{
    MakeManager({{"WEAPON-AK47", {{"ammo", "10"}}}, {"WEAPON-AK47-SILENCER", {{"ammo", "4"}}}});
    Enter(0);
    EXPECT_EQ(P(0)->GetMaxBullet(), 10);
    PlMgr_changePlayerWeapon(2);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 4);
    EXPECT_EQ(P(0)->GetMaxBullet(), 10);
    EXPECT_EQ(PlMgr_GetPlayerWeapnParam(2).ammo, 4);
}

TEST_F(PlayerRules, MessagesCountHitsAndEventsAndResumeAGameWideContinue)
{
    MakeManager();
    Enter(0);
    PlMgr_SendMessage(0, PLMSG_ADD_HIT, 0, 0);
    PlMgr_SendMessage(0, PLMSG_CLEAR_EVENT, 0, 0);
    PlMgr_SendMessage(0, 3, 99, 99);   // not a message the player takes
    EXPECT_EQ(PlMgr_getHitShotCount(0, 0), 1);
    EXPECT_EQ(PlMgr_getClearEventCount(0, 0), 1);
    EXPECT_EQ(PlMgr_getTotalClearEventCount(0), 1);
    EXPECT_EQ(PlMgr_GetPlayerParam(0, 3, 0, 0), 1);
    P(0)->SetPlayerMode(PM_GAMECONT);
    PlMgr_SendMessage(0, PLMSG_GAME_RESUME, 0, 0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_CONTINIT);
    PlMgr_EndContinue(2);
    EXPECT_EQ(P(0)->GetContinueTimerFrames(), 0.0f);
}

TEST_F(PlayerRules, StartHeldDuringASkippableHoldSetsTheStartCounter)
{
    MakeManager();
    Enter(0);
    Frames(3);
    ASSERT_EQ(P(0)->m_StartOnFlag, 0);
    PlMgr_SetHoldMode(1);
    Buttons(0, kStart);
    Frame();
    EXPECT_EQ(P(0)->m_StartOnFlag, 3);
    Buttons(0, 0);
    Frames(2);
    EXPECT_EQ(P(0)->m_StartOnFlag, 1);
}

TEST_F(PlayerRules, AnEndlessShakeIsStoppedAtStageStart)
{
    static PxFloat32 s_frames = -1.0f;
    static PlayerCameraFuncs camera = kCamera;
    camera.getShakeParam = [](PxVector* v, PxFloat32* frame, PxAngle* rot, PxSint32* type) {
        *v = PxVector(0, 1, 0);
        *frame = s_frames;
        *rot = 0;
        *type = 1;
        return PxBool(1);
    };
    PlayerCamera_SetFuncs(&camera);
    MakeManager();
    s_frames = 30.0f;
    PlMgr_Init();
    EXPECT_TRUE(g_seen.shakes.empty());
    s_frames = -1.0f;
    PlMgr_Init();
    EXPECT_EQ(g_seen.shakes, std::vector<std::string>{"0 0 0 2"});
}

TEST_F(PlayerRules, NoLifeAtEntryAndAReloadOfNoFramesCannotStallThePlayer)
{
    MakeManager({{"WEAPON-AK47", {{"ammo", "2"}, {"reload", "0"}}}});
    P(0)->SetInitialLife(0);   // as operator settings without a life could give
    Enter(0);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_EQ(P(0)->GetLife(), 1);
    Buttons(0, kTrigger);
    Frames(5);
    Buttons(0, 0);
    EXPECT_EQ(P(0)->GetRemainAmmo(), 0);
    Aim(0, 3200, 2000);   // off the screen: the reload
    Frame();
    EXPECT_FALSE(P(0)->IsReloading());
    EXPECT_EQ(P(0)->GetRemainAmmo(), 2);
}

TEST_F(PlayerRules, AKilledManagerIsDeletedWithItsPlayersChildrenFirst)
{
    MakeManager();
    Enter(0);
    while (P(0)->GetLife() > 0) P(0)->Suicide();   // a death voice is pending in the child task
    m_mgr->Kill();
    Frame();   // the clean-up deletes the subtree, children first
    EXPECT_EQ(pPlayerMgr, nullptr);
    EXPECT_EQ(PlMgr_GetNowPlayer(0), -1);
    m_mgr = nullptr;
}

// Numbers of the damage table and the player configuration at the ends of
// what the reader takes (any finite float, any int): the life and the gauge
// they give stay in the int range.
TEST_F(PlayerRules, DamageAndRageFromTheFilesStayInTheIntRange)
{
    DamageConfig::destroy();
    std::filesystem::create_directories(m_dir + "/far");
    std::ofstream(m_dir + "/far/far.ipd") << "[HUGE]\ndamage = 3e38\n\n[NEGATIVE]\ndamage = -3e38\n\n"
                                            "[PAST]\ndamage = 1e10\n\n[TINY]\ndamage = 1e-45\n\n"
                                            "[NEGZERO]\ndamage = -0\n\n[SOME]\ndamage = 2.9\n";
    DamageConfig::create()->loadAll((m_dir + "/far/").c_str());
    MakeManager({{"INFO", {{"maxrage", "2147483647"}, {"inirage", "2147483647"}, {"csmrage", "-3e38"}}}});
    Enter(0);
    EXPECT_EQ(P(0)->GetRageLevel(), INT32_MAX);
    const struct {
        const char* attack;
        PxSint32 life, after;
    } rows[] = {
        {"HUGE", 5, 5 - INT32_MAX}, {"HUGE", -5, INT32_MIN}, {"NEGATIVE", 5, INT32_MAX},
        {"PAST", 5, 5 - INT32_MAX}, {"TINY", 5, 5},          {"NEGZERO", 5, 5},
        {"SOME", 5, 3},
    };
    for (const auto& r : rows) {
        P(0)->m_PlayerMode = PM_GAME;
        P(0)->m_RageMode = RAGE_MODE_OFF;
        P(0)->m_Life = r.life;
        PlMgr_DamagePlayer(0, r.attack, 1);
        EXPECT_EQ(P(0)->GetLife(), r.after) << r.attack << " " << r.life;
    }
    // A gauge that a negative use per frame only fills keeps its whole part in range.
    P(0)->SetMaxRageLevel(100);
    P(0)->m_PlayerMode = PM_GAME;
    P(0)->m_RageMode = RAGE_MODE_ON;
    P(0)->m_RageLevel = 50.0f;
    Frame();
    EXPECT_EQ(P(0)->GetRageLevel(), 100);
}

// Filling the gauge outside rage: the "maxed" voice waits for the share of the
// gauge that was still empty (of 120 frames); a service fill, a player beyond
// play and a running rage request none.
TEST_F(PlayerRules, TheMaxedVoiceWaitsForTheShareOfTheGaugeThatWasEmpty)
{
    MakeManager();
    Enter(0);
    P(0)->SetMaxRageLevel(100);
    const struct {
        float        old, add;
        PxBool       service;
        PLAYER_MODE  mode;
        RAGE_MODE_TYPE rage;
        PxSint32     level, voice;
        float        delay;
    } cases[] = {
        {40.0f, 60.0f, 0, PM_GAME, RAGE_MODE_OFF, 100, SND_V_MORVEN_MAXED, 72.0f},
        {90.0f, 30.0f, 0, PM_GAME, RAGE_MODE_OFF, 100, SND_V_MORVEN_MAXED, 12.0f},
        {0.0f, 100.0f, 0, PM_GAMEINIT, RAGE_MODE_OFF, 100, SND_V_MORVEN_MAXED, 120.0f},
        {40.0f, 60.0f, 1, PM_GAME, RAGE_MODE_OFF, 100, -1, 0.0f},
        {40.0f, 60.0f, 0, PM_GAME_EVENT, RAGE_MODE_OFF, 100, -1, 0.0f},
        {40.0f, 60.0f, 0, PM_GAME, RAGE_MODE_ON, 99, -1, 0.0f},
        {40.0f, 50.0f, 0, PM_GAME, RAGE_MODE_OFF, 90, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old << " + " << c.add << " service " << int(c.service) << " mode "
                                        << int(c.mode) << " rage " << int(c.rage));
        P(0)->GetSoundDelayTask()->Cancel();
        P(0)->m_PlayerMode = c.mode;
        P(0)->m_RageMode = c.rage;
        P(0)->m_RageLevel = c.old;
        P(0)->AddRageLevel(c.add, c.service);
        EXPECT_EQ(P(0)->GetRageLevel(), c.level);
        EXPECT_EQ(P(0)->GetSoundDelayTask()->Pending(), c.voice);
        EXPECT_FLOAT_EQ(P(0)->GetSoundDelayTask()->timer_, c.delay);
    }
    P(0)->m_RageMode = RAGE_MODE_OFF;
}
