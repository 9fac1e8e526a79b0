// Soldier kind 11 and its two boss forms over real meshes, made by the
// factory: identity rows and tables by spot values, the attack rows, the
// damage lists, and the shootable boss's phases by its hit points: wounded
// hits that score and flash, the kill that scores once, shuts its collision
// and starts the long fade-out fall, then sleep; the other form never hit.
#include "ProjectileKindFixture.h"

#include "KVEnemy_SovietSoldier11.h"
#include "SMStateAttack.h"
#include "SMStateBlowBack.h"

#include <set>
#include <typeinfo>

namespace kindtest {
namespace {

class Kind11 : public ProjectileKinds {
protected:
    void SetUp() override
    {
        ProjectileKinds::SetUp();
        auto& r = IniFileDecl::g_IniFile_SovietSoldier11;
        FillKindRecord(r, 14);
        // The fade window opens at frame 10 of the fall and closes at frame 20, which gives the
        // shootable boss ten frames of fading.
        r.BossAlphaStartTime = 10.0f;
        r.BossAlphaEndTime = 20.0f;
        // 3 and 50 differ from the 10 of a hit and the 100 of a kill, so each score line in g_out
        // names the rule that produced it.
        g_IniFile_Common.ScoreAdditionalAttack = 3;
        g_IniFile_Common.ScoreBeatEnemyRage = 50;
        g_IniFile_Common.EnemyDefaultG = 0.0f;
    }
    KVEnemyObjectWithWeapon* Make11(unsigned type) { return MakeAwake(type); }
    // Null means that the current brain state is of some other class, which the tests read as "not
    // falling". The pointer is borrowed from the state machine, so fetch it again after a frame
    // that may have changed the state.
    static SMStateBlain_SovietSoldier11_Boss_Damage* BossDamage(BaseObject* b)
    {
        return dynamic_cast<SMStateBlain_SovietSoldier11_Boss_Damage*>(b->GetBlainStateMachine()->GetNowState().get());
    }
    SavedRecord<IniFileDecl::IniFile_SovietSoldier11> saved_{IniFileDecl::g_IniFile_SovietSoldier11};
};

TEST_F(Kind11, TheFactoryMakesTheKindAndBothBossFormsWithTheirRows)
{
    struct Case {
        unsigned type;
        const std::type_info& cls;
        int path;
        const char* table;
        bool weapon;
        int grenade0;
    };
    // Types 81 and 129 share one class and differ only in data: path action 2 with the m0110 table
    // against path action 0 with the m0180 table. Neither gets a weapon, so for both the gun
    // checks below are skipped.
    const Case cases[] = {
        {10, typeid(KVEnemy_SovietSoldier11), 2, "m0110_sno_no.adt", true, 59},
        {81, typeid(KVEnemy_SovietSoldier11_Boss), 2, "m0110_sno_no.adt", false, 58},
        {129, typeid(KVEnemy_SovietSoldier11_Boss), 0, "m0180_sno_no.adt", false, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BaseObject* obj = Make(c.type);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(typeid(*obj), c.cls);
        auto* s = static_cast<KVEnemyObjectWithWeapon*>(obj);
        EXPECT_EQ(s->PathTraceAction_, c.path);
        EXPECT_EQ(std::vector<int>(s->DamageVoice_, s->DamageVoice_ + 4), (std::vector<int>{207, 208, 209, 210}));
        EXPECT_EQ(std::vector<int>(s->JusticeShotAction_, s->JusticeShotAction_ + 3), (std::vector<int>{115, 116, 117}));
        EXPECT_EQ(s->GrenadeDamageAction_[0], c.grenade0);
        // Entries 0, 5 and 10 sample the start, middle and end of the eleven grenade actions. The
        // soldier has 59, 68 and 64 there; both boss forms have 58 in all three places.
        EXPECT_EQ(s->GrenadeDamageAction_[5], c.type == 10 ? 68 : 58);
        EXPECT_EQ(s->GrenadeDamageAction_[10], c.type == 10 ? 64 : 58);
        Wake(s);
        EXPECT_EQ(s->pGun_ != nullptr, c.weapon);
        if (auto* gun = dynamic_cast<KVEnemy_Gun*>(s->pGun_)) {
            EXPECT_EQ(gun->GetType(), 1000u);
            EXPECT_EQ(gun->BankID_, 28);
            EXPECT_EQ(gun->CollisionID_, 8);
        }
        const ActionDataTable* table = s->GetActionMesh()->GetActionTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetFileName(), GetObjectAdtPath(c.table));
        // Type 129 plays from another table, so the move speeds given to the m0110 actions are not
        // expected of it.
        if (c.type != 129) {
            EXPECT_FLOAT_EQ(table->GetActionData(1).GetDefalutMoveSpeed(), 0.25f);
            EXPECT_FLOAT_EQ(table->GetActionData(2).GetDefalutMoveSpeed(), 0.333f);
            EXPECT_FLOAT_EQ(table->GetActionData(4).GetDefalutMoveSpeed(), 1.135f);
        }
        mgr_.ClearObject();
    }
}

TEST_F(Kind11, EachAttackTypeQueuesItsRow)
{
    struct Case {
        std::vector<int> types;
        int hit, miss, entry;
    };
    // The first row is the fallback: 200 and -1, which have no row of their own, land there
    // together with 0, 2, 3, 9 and 13. The last number of a row is the index into the record's
    // attack entries.
    const Case cases[] = {{{0, 2, 3, 9, 13, 200, -1}, 6, 7, 0}, {{1}, 15, 16, 1},    {{4}, 20, 21, 4},
                          {{8}, 38, 39, 8},                     {{10}, 122, 123, 10}, {{12}, 129, 130, 12}};
    KVEnemyObjectWithWeapon* s = Make11(10);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        for (int type : c.types) {
            SCOPED_TRACE(type);
            // One soldier serves all the types, since a newly queued attack replaces the one still
            // running.
            s->DoAttack(type, 3, 0);
            Frame(s);
            auto* a = dynamic_cast<SMStateAction_AttackPlayer*>(s->GetActionStateMachine()->GetNowState().get());
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->ActionHitNo_, c.hit);
            EXPECT_EQ(a->ActionFailNo_, c.miss);
            // Entry i of the record holds a blend of i + 1 and a damage frame of 50 + i. Type 8
            // uses entry 8 and so must show 9 and 58; type 200 uses entry 0 and shows 1 and 50.
            EXPECT_EQ(a->ActionIntrp_, c.entry + 1);
            EXPECT_EQ(a->AtkFrame_, unsigned(50 + c.entry));
            EXPECT_EQ(a->AtkName_, "M11_GUN");
        }
    }
}

TEST_F(Kind11, DamageListsFollowPartKindAndPosture)
{
    struct Case {
        bool sitting;
        int bone;
        bool final;
        int playing;
        std::set<int> allowed;
    };
    // Standing, bone 3 with 75 playing leaves only 76, and bone 5 with 136 playing leaves 87 and
    // 89. The same bone 5 gives 106 or 107 for a final hit while sitting, so posture and the final
    // hit each select their own list.
    const Case cases[] = {
        {false, 3, false, 75, {76}},         {false, 3, true, 0, {77, 135}},    {false, 29, false, 0, {72, 73, 74}},
        {false, 22, true, 0, {79, 83}},      {false, 5, false, 136, {87, 89}},  {false, 34, true, 0, {86}},
        {true, 12, false, 0, {110, 111, 112}}, {true, 12, true, 0, {113}},      {true, 5, true, 0, {106, 107}},
        {true, 39, false, 97, {98}},         {true, 22, false, 0, {100, 101}},
    };
    KVEnemyObjectWithWeapon* s = Make11(10);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bone) + (c.sitting ? " sitting" : "") + (c.final ? " final" : ""));
        // Sets are compared as a whole: an action missing from the list fails as surely as one too
        // many.
        EXPECT_EQ(DamageActions(s, c.bone, c.sitting, c.final, c.playing), c.allowed);
    }
}

TEST_F(Kind11, TheShootableBossScoresItsWoundsThenFallsOnceAndSleepsAfterItsFade)
{
    // Set before the boss is made, because it takes its hit points from the record when it
    // initialises. With 3 points and hits of 1, the first two hits wound and the third kills.
    IniFileDecl::g_IniFile_SovietSoldier11.MaxHP = 3.0f;
    KVEnemyObjectWithWeapon* boss = Make11(81);
    ASSERT_NE(boss, nullptr);
    boss->DoAttack(0, 0, 0);
    Frame(boss);
    EXPECT_FALSE(boss->IsDoAttack_) << "the boss never attacks";

    // Wounded: hit points left.
    for (int hit = 0; hit < 2; ++hit) {
        g_out.clear();
        Frame(boss, {{1, 1, nullptr}});
        // The whole vector is compared, so the order counts too: first the score, then the hit
        // effect, then the hit-shot notice. The kill below puts its 100 between the effect and the
        // notice.
        EXPECT_EQ(g_out, (std::vector<std::string>{"score1:10", "hit:EF_3D_HT_ENEMY", "shot1:0"}));
        EXPECT_TRUE(boss->Is2PDamage_);
        EXPECT_GT(boss->GetActionMesh()->GetCMesh()->GetFlashFrame(), 0u);
        EXPECT_EQ(BossDamage(boss), nullptr);
        EXPECT_TRUE(boss->IsDamageEnable_);
    }
    // The kill.
    g_out.clear();
    Frame(boss, {{1, 1, nullptr}});
    EXPECT_EQ(g_out, (std::vector<std::string>{"score1:10", "hit:EF_3D_HT_ENEMY", "score1:100", "shot1:0"}));
    auto* fall = BossDamage(boss);
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->BlowBackAction_, 58);
    // Not marked as the final blow-back, although no further hit can land: the closed
    // IsDamageEnable_ is what ends the combo here.
    EXPECT_FALSE(fall->IsFinalBlowBack_);
    EXPECT_FALSE(boss->IsDamageEnable_);
    EXPECT_EQ(boss->AdditionalAttackNum_, 1);

    // The fall fades from frame 10 over 10 frames, then the boss sleeps.
    std::vector<float> alphas;
    int f = 0;
    while (!Sleeping(boss) && f < 400) {
        g_out.clear();
        Frame(boss);
        EXPECT_TRUE(g_out.empty()) << "no more scores";
        alphas.push_back(boss->GetActionMesh()->GetCMesh()->GetAlpha());
        ++f;
    }
    EXPECT_TRUE(Sleeping(boss));
    ASSERT_GT(alphas.size(), 12u);
    EXPECT_FLOAT_EQ(alphas[2], 1.0f) << "whole before the fade window";
    EXPECT_LT(alphas.back(), 0.2f);
    // Walking backwards, the values must not decrease, which means that forwards the alpha never
    // rises; equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "fading only";
}

// A fade window from the parameter file past the int range never starts the
// fade (instead of an undefined conversion that faded from the first frame);
// a window without a finite length ends the fall where its fade would start;
// the boss sleeps either way.
TEST_F(Kind11, FadeWindowsPastTheIntRangeNeverFadeAndOnesWithoutALengthEndTheFall)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // At 1e10 neighbouring floats are 1024 apart, so adding 77 rounds back and that window has no
    // length; its start is still never reached. 2147483648 is one more than the largest 32-bit int
    // and 2147483904 is the next float. From -3e38 to 3e38 the length overflows to infinity, so
    // the fall ends at once, while a start of 10 with a NaN end lasts about ten frames.
    const struct {
        float start, end;
        int sleepsBy;   // frames after the kill; the whole boss never fades
    } cases[] = {
        {1e10f, 1e10f + 77.0f, 400}, {3e38f, 3.4e38f, 400}, {inf, inf, 400},
        {2147483648.0f, 2147483904.0f, 400}, {nan, 20.0f, 3}, {-3e38f, 3e38f, 3}, {-inf, 20.0f, 3},
        {10.0f, nan, 13},
    };
    // One hit point, so the single hit in each case is the kill.
    IniFileDecl::g_IniFile_SovietSoldier11.MaxHP = 1.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " .. " << c.end);
        IniFileDecl::g_IniFile_SovietSoldier11.BossAlphaStartTime = c.start;
        IniFileDecl::g_IniFile_SovietSoldier11.BossAlphaEndTime = c.end;
        KVEnemyObjectWithWeapon* boss = Make11(81);
        ASSERT_NE(boss, nullptr);
        Frame(boss, {{0, 1, nullptr}});
        ASSERT_NE(BossDamage(boss), nullptr);
        int f = 0;
        while (!Sleeping(boss) && f < 400) {
            Frame(boss);
            // Compared exactly with 1, in each frame up to the sleep: even one step of fading
            // fails the case.
            EXPECT_EQ(boss->GetActionMesh()->GetCMesh()->GetAlpha(), 1.0f) << f;
            ++f;
        }
        EXPECT_TRUE(Sleeping(boss));
        // For the rows with 400 the loop's cap already guarantees this, so there the expectation
        // on the sleep does the work. The 3 and the 13 are real limits.
        EXPECT_LE(f, c.sleepsBy);
        mgr_.ClearObject();
    }
}

// In rage mode a wound scores as ever and sends the hit-shot notice, but
// makes no hit effect.
TEST_F(Kind11, InRageModeTheBossesWoundMakesNoHitEffect)
{
    KalvretPlayerMgrFuncs rage = kPlayers;
    // Only this entry of the copied table is replaced, for every player index; the other callbacks
    // keep logging to g_out.
    rage.isRageMode = [](PxSint32) { return true; };
    KalvretSetPlayerMgrFuncs(&rage);
    IniFileDecl::g_IniFile_SovietSoldier11.MaxHP = 3.0f;
    KVEnemyObjectWithWeapon* boss = Make11(81);
    ASSERT_NE(boss, nullptr);
    boss->AdditionalAttackNum_ = 1;
    g_out.clear();
    Frame(boss, {{1, 1, nullptr}});
    // The plain table goes back as soon as the frame has run, since the one in use is a local of
    // this test.
    KalvretSetPlayerMgrFuncs(&kPlayers);
    // Compared with a wound outside rage, the effect line is gone and a 3, the
    // ScoreAdditionalAttack from SetUp, stands in its place.
    EXPECT_EQ(g_out, (std::vector<std::string>{"score1:10", "score1:3", "shot1:0"}));
    EXPECT_TRUE(boss->Is2PDamage_);
    EXPECT_GT(boss->GetActionMesh()->GetCMesh()->GetFlashFrame(), 0u);
}

// A blast (a bow or a suicide blow) kills the shootable boss at once, whatever
// its hit points: the rage and beat scores, the medals, no hit effect, the fall
// with action 58 whatever action is forced; the collision is shut after it.
TEST_F(Kind11, ABlastKillsTheBossWithTheFallOfFiftyEight)
{
    for (GC_ATK_TYPE type : {GC_ATK_TYPE_BOW, GC_ATK_TYPE_SUICIDE}) {
        SCOPED_TRACE(int(type));
        // 30 points against a hit of 1, so only the blast's own rule can explain the death.
        IniFileDecl::g_IniFile_SovietSoldier11.MaxHP = 30.0f;
        KVEnemyObjectWithWeapon* boss = Make11(81);
        ASSERT_NE(boss, nullptr);
        boss->MedalNum_ = 2;
        boss->ForcedDamageAction_[0] = 12;
        g_out.clear();
        Frame(boss, {{1, 1, nullptr, type}});
        // 50 is ScoreBeatEnemyRage, 100 the beat score, and the medal line pays out the MedalNum_
        // of 2. There is no 10 for a hit and no hit-shot notice.
        EXPECT_EQ(g_out, (std::vector<std::string>{"score1:50", "score1:100", "medal1:2"}));
        // The blast books the full 30 hit points plus 0.01, so the total ends above the maximum.
        EXPECT_EQ(boss->HitInfo_->GetDamage(1), 30.01f);
        EXPECT_FALSE(boss->IsDamageEnable_);
        EXPECT_EQ(boss->AdditionalAttackNum_, 1);
        auto* fall = BossDamage(boss);
        ASSERT_NE(fall, nullptr);
        EXPECT_EQ(fall->BlowBackAction_, 58);
        EXPECT_FALSE(fall->IsFinalBlowBack_);
        ASSERT_NE(boss->HitInfo_->GetHitState(), nullptr);
        EXPECT_FALSE(boss->HitInfo_->GetHitState()->isValid()) << "its collision shut";
        mgr_.ClearObject();
    }
}

TEST_F(Kind11, TheBossFallsWithTheForcedActionOfPartKindZeroOrFiftyEight)
{
    KVEnemyObjectWithWeapon* boss = Make11(81);
    ASSERT_NE(boss, nullptr);
    int action = -1;
    // Without a forced action any part gives 58, and the call itself shuts the damage flag. That
    // is why the scripted kill further down has to raise the flag again.
    boss->GetDamagePatern(34, action);
    EXPECT_EQ(action, 58);
    EXPECT_FALSE(boss->IsDamageEnable_);
    boss->ForcedDamageAction_[0] = 12;
    boss->GetDamagePatern(34, action);
    EXPECT_EQ(action, 12) << "part kind 0's forced action, whatever part was hit";

    // A scripted kill: no score, the fall with the forced action.
    boss->IsDamageEnable_ = true;
    boss->KillFlag_ = true;
    // No hit is passed to the frame: the flag together with a maximum of 0 makes the boss count as
    // dead while its damage is still 0.
    boss->MaxHP_ = 0.0f;
    g_out.clear();
    Frame(boss);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    for (const std::string& o : g_out) EXPECT_EQ(o.rfind("score", 0), std::string::npos) << o;
    auto* fall = BossDamage(boss);
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->BlowBackAction_, 12);
}

TEST_F(Kind11, WithNoComboTheBossKilledStaysAwakeAndCannotBeHit)
{
    // With 0 the kill still scores and still shuts the damage flag, but the brain does not enter
    // the fall. Sleep comes at the end of that fall, so the boss stays awake.
    g_IniFile_Common.ComboAttackEnableNum = 0;
    KVEnemyObjectWithWeapon* boss = Make11(81);
    ASSERT_NE(boss, nullptr);
    Frame(boss, {{0, 1, nullptr}});
    EXPECT_TRUE(Contains("score0:100"));
    EXPECT_EQ(BossDamage(boss), nullptr);
    EXPECT_FALSE(boss->IsDamageEnable_);
    for (int f = 0; f < 20; ++f) Frame(boss);
    EXPECT_FALSE(Sleeping(boss));
}

TEST_F(Kind11, TheStageThreeBossIsNeverHitAndLeavesTheDamageActionAlone)
{
    KVEnemyObjectWithWeapon* boss = Make11(129);
    ASSERT_NE(boss, nullptr);
    // 77 is a marker value: finding it unchanged shows that the call does not write its output at
    // all, not even a default.
    int action = 77;
    boss->GetDamagePatern(3, action);
    EXPECT_EQ(action, 77);
    // The order matters: old hit results are cleared, the boss updates, and only then does the
    // server update, so that the shot is tested against the boss's present place.
    server_->ClearHitState();
    gun_->resetState();
    boss->OnUpdate();
    server_->Update();
    const PxVector p = RootOf(boss);
    HitState* state = nullptr;
    EXPECT_EQ(gun_->attack(AlongZ(p), 0, 1,
                           &state),
              0)
        << "no collision to hit";
    g_out.clear();
    // The move step is run as well, to show that the shot left nothing behind for it to turn into
    // a score or damage.
    boss->OnMove();
    EXPECT_TRUE(g_out.empty());
    EXPECT_EQ(boss->HitInfo_->GetTotalDamage(), 0.0f);
}

}  // namespace
}  // namespace kindtest
