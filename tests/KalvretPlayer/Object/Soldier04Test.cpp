// The grenadier kind 04 and its rider variant over real meshes, made by the
// factory: identity row and tables by spot values, the throw by frames to
// the player's damage, the grenade shot in flight (blown up in the air, a
// blast reserved on the shooter's behalf) and in the hand (a justice or heroic shot
// that blows the soldier back), and the soldier's death.
#include "ProjectileKindFixture.h"

#include "KVEnemy_SovietSoldier04.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"

#include <set>
#include <typeinfo>

namespace kindtest {
namespace {

// Pins the record and common values that the tests calculate with. The scores, frames and radius
// written in SetUp reappear as literals in the expectations, so a change here has to be carried
// through to them.
class Grenadier : public ProjectileKinds {
protected:
    void SetUp() override
    {
        ProjectileKinds::SetUp();
        auto& r = IniFileDecl::g_IniFile_SovietSoldier04;
        FillKindRecord(r, 6);
        r.GrenadeRotMax = 10.0f;
        r.GrenadeRotMin = 5.0f;
        // Gives each attack entry its own awake frame, 20 to 25, so a throw that reads the wrong
        // entry is noticed.
        for (int i = 0; i < 6; ++i) r.AttackAwakeFrame[i] = 20 + i;
        g_IniFile_Common.FrameUntilGrenadeHit = 20;
        g_IniFile_Common.GrenadeScale = 4.5f;
        // The two scores differ so that the log shows which of them was given, and in what order:
        // "score1:7" and then "score1:9" for a grenade shot by player 2.
        g_IniFile_Common.ScoreHitRock = 7;
        g_IniFile_Common.ScoreEnemyBulletBreak = 9;
        g_IniFile_Common.GrenadeExplosionRadius = 30.0f;
    }
    KVEnemyObjectWithWeapon* MakeGrenadier(unsigned type = 3) { return MakeAwake(type); }
    // Throws with entry 0 from frame 0: awake at 6, thrown at 14.
    void StartThrow(KVEnemyObjectWithWeapon* s)
    {
        // The record is written before DoAttack because the throw state carries its own
        // ThrowFrame_ and AwakeFrame_. Motion speed 1 lets the tests count action frames in calls
        // of Frame. Entries other than 0 keep the values from SetUp.
        IniFileDecl::g_IniFile_SovietSoldier04.AttackFrame[0] = 14;
        IniFileDecl::g_IniFile_SovietSoldier04.AttackAwakeFrame[0] = 6;
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        s->DoAttack(0, 0, 0);
    }
    static bool Flying(BaseObject* g) { return g->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE; }
    // Built with the fixture, so it takes in the record before SetUp overwrites it.
    SavedRecord<IniFileDecl::IniFile_SovietSoldier04> saved04_{IniFileDecl::g_IniFile_SovietSoldier04};
};

TEST_F(Grenadier, TheFactoryMakesBothKindsWithTheirIdentityRowAndAGrenade)
{
    for (unsigned type : {3u, 23u}) {
        SCOPED_TRACE(type);
        BaseObject* obj = Make(type);
        ASSERT_NE(obj, nullptr);
        // typeid demands the exact class. A dynamic_cast would also accept a class derived from
        // the expected one.
        EXPECT_EQ(typeid(*obj), type == 3 ? typeid(KVEnemy_SovietSoldier04) : typeid(KVEnemy_SovietSoldier04b));
        auto* s = static_cast<KVEnemyObjectWithWeapon*>(obj);
        CMesh* mesh = s->GetActionMesh()->GetCMesh();
        EXPECT_EQ(mesh->GetLodObject3D(1), nullptr);
        EXPECT_EQ(mesh->GetCircleShadowType(), 2);
        EXPECT_EQ(s->PathTraceAction_, 2);
        EXPECT_EQ(s->GotoPathLabelAction_, 2);
        EXPECT_EQ(std::vector<int>(s->DamageVoice_, s->DamageVoice_ + 4), (std::vector<int>{179, 180, 181, 182}));
        EXPECT_EQ(std::vector<int>(s->GrenadeDamageAction_, s->GrenadeDamageAction_ + 11),
                  (std::vector<int>{58, 59, 60, 61, 62, 67, 64, 66, 65, 68, 63}));
        EXPECT_EQ(std::vector<int>(s->JusticeShotAction_, s->JusticeShotAction_ + 3), (std::vector<int>{55, 56, 57}));
        // The soldier has no grenade until it is first woken. After that the grenade's mesh is the
        // second entry of MeshList_, and sleeping and waking again must keep the same object.
        EXPECT_EQ(s->pGun_, nullptr);
        Wake(s);
        auto* grenade = dynamic_cast<KVEnemy_Grenade*>(s->pGun_);
        ASSERT_NE(grenade, nullptr);
        EXPECT_EQ(grenade->GetType(), 1004u);
        EXPECT_EQ(grenade->pParentObj_, s);
        EXPECT_EQ(s->MeshList_.size(), 2u);
        EXPECT_EQ(s->MeshList_[1], grenade->GetActionMesh()->GetCMesh());
        EXPECT_EQ(grenade->GetActionStateMachine()->GetNowStateID(), unsigned(STID_ACT_IDLING));
        const ActionDataTable* table = s->GetActionMesh()->GetActionTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetFileName(), GetObjectAdtPath("m0040_sno_no.adt"));
        EXPECT_FLOAT_EQ(table->GetActionData(2).GetDefalutMoveSpeed(), 0.5f);
        s->OnSleep();
        s->OnAwake();
        EXPECT_EQ(s->pGun_, grenade) << "one grenade for the soldier's life";
        mgr_.ClearObject();
    }
}

TEST_F(Grenadier, EachAttackTypeThrowsWithItsActionAndRecordEntry)
{
    struct Case {
        std::vector<int> types;
        int action, entry;
    };
    // Attack types 1 to 3 use the entry of the same number, and the other types tried, negative
    // ones included, fall back to entry 0. Type 2, for example, plays action 6 with entry 2, so it
    // throws at frame 50 + 2 = 52 and awakes at 20 + 2 = 22.
    const Case cases[] = {{{1}, 5, 1}, {{2}, 6, 2}, {{3}, 7, 3}, {{0, 4, 5, 99, -1, -7}, 4, 0}};
    for (unsigned kind : {3u, 23u}) {
        KVEnemyObjectWithWeapon* s = MakeGrenadier(kind);
        ASSERT_NE(s, nullptr);
        for (const Case& c : cases) {
            for (int type : c.types) {
                SCOPED_TRACE(std::to_string(kind) + " type " + std::to_string(type));
                // The same soldier is used for all types, so from the second round on DoAttack
                // replaces a throw that is still running.
                s->DoAttack(type, 2, 0);
                Frame(s);
                auto* t = dynamic_cast<SMStateAction_ThrowGrenade*>(s->GetActionStateMachine()->GetNowState().get());
                ASSERT_NE(t, nullptr);
                EXPECT_TRUE(s->IsDoAttack_);
                EXPECT_EQ(t->ActionNo_, c.action);
                EXPECT_EQ(t->ActionIntrp_, c.entry + 1);
                EXPECT_EQ(t->ThrowFrame_, unsigned(50 + c.entry));
                EXPECT_EQ(t->AwakeFrame_, 20 + c.entry);
                EXPECT_EQ(t->DamageFrame_, 20);
                EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), c.action);
            }
        }
        mgr_.ClearObject();
    }
}

TEST_F(Grenadier, AThrowShowsTheGrenadeLaunchesItAndDamagesThePlayerOnArrival)
{
    KVEnemyObjectWithWeapon* s = MakeGrenadier();
    ASSERT_NE(s, nullptr);
    BaseObject* grenade = s->pGun_;
    StartThrow(s);
    // Each variable holds the first frame in which its event was seen, and -1 stands for not yet.
    int shown = -1, launched = -1, damaged = -1, down = -1;
    for (int f = 0; f < 60; ++f) {
        // Emptied before each frame, so Contains speaks for this frame alone and f is the frame of
        // the event.
        g_out.clear();
        Frame(s);
        if (shown < 0 && grenade->GetActionMesh()->GetCMesh()->GetEnable()) shown = f;
        if (launched < 0 && Flying(grenade)) launched = f;
        // There is no guard on damaged here, unlike the other events, so that a second hit on the
        // player reaches the check and fails it.
        if (Contains("damage0:M04_BOMB")) {
            EXPECT_EQ(damaged, -1) << "damaged once";
            damaged = f;
            EXPECT_TRUE(Contains("fx:EF_3D_EXP_M_A"));
        }
        if (down < 0 && !s->IsDoAttack_) down = f;
    }
    // Awake frame 6 and throw frame 14 of the action: the flight starts in
    // the grenade's next move after the throw frame.
    EXPECT_GT(shown, 0);
    // The distance is 9 frames. If the grenade shows in frame 6, it flies from frame 15 and
    // damages the player in frame 35, well inside the 60 frames of the loop.
    EXPECT_EQ(launched - shown, 14 - 6 + 1);
    EXPECT_EQ(damaged, launched + 20) << "FrameUntilGrenadeHit moves, then the arrival";
    EXPECT_GT(down, launched) << "the flag falls when the throw action ends";
    EXPECT_EQ(grenade->GetActionStateMachine()->GetNowStateID(), unsigned(STID_ACT_IDLING));
}

TEST_F(Grenadier, ANewAttackCutsAGrenadeInFlightOff)
{
    KVEnemyObjectWithWeapon* s = MakeGrenadier();
    ASSERT_NE(s, nullptr);
    StartThrow(s);
    // The limit of 30 turns a throw that never starts into a failed assertion instead of an
    // endless loop.
    for (int f = 0; f < 30 && !Flying(s->pGun_); ++f) Frame(s);
    ASSERT_TRUE(Flying(s->pGun_));
    // Type 1 uses entry 1, whose throw frame is 51, so the new throw cannot launch within the 30
    // frames watched below. The old flight would have arrived after 20 moves, so damage seen in
    // that time could come from nothing else.
    s->DoAttack(1, 0, 0);
    g_out.clear();
    for (int f = 0; f < 30; ++f) Frame(s);
    EXPECT_FALSE(Contains("damage0:M04_BOMB")) << "the cut flight damages nobody";
}

TEST_F(Grenadier, DamagePatternsFollowTheHitPartPostureAndFinalRule)
{
    struct Case {
        bool sitting;
        int bone;
        bool final;
        int playing;
        std::set<int> allowed;
    };
    // Where playing is not 0, the expected set leaves out the action that is already running: with
    // 14 playing, bone 29 gives 13 or 15.
    const Case cases[] = {
        {false, 29, false, 14, {13, 15}}, {false, 29, true, 0, {12}},     {false, 3, false, 0, {16, 17}},
        {false, 39, true, 0, {18, 70}},   {false, 22, true, 0, {20, 24}}, {false, 34, true, 0, {27}},
        {true, 5, true, 0, {47, 48}},     {true, 3, false, 0, {38, 39}},  {true, 12, true, 0, {54}},
        {true, 33, false, 44, {45}},      {true, 29, false, 0, {35, 36}}, {true, 22, true, 0, {40, 43}},
    };
    KVEnemyObjectWithWeapon* s = MakeGrenadier();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bone) + (c.sitting ? " sitting" : "") + (c.final ? " final" : ""));
        // Compares whole sets, so an allowed action that never turns up fails just as an
        // unexpected one does.
        EXPECT_EQ(DamageActions(s, c.bone, c.sitting, c.final, c.playing), c.allowed);
    }
}

TEST_F(Grenadier, AGrenadeShotInFlightExplodesInTheAirOnTheShootersBehalf)
{
    KVEnemyObjectWithWeapon* s = MakeGrenadier();
    ASSERT_NE(s, nullptr);
    BaseObject* grenade = s->pGun_;
    StartThrow(s);
    for (int f = 0; f < 30 && !Flying(grenade); ++f) Frame(s);
    Frame(s);
    ASSERT_TRUE(Flying(grenade));
    g_out.clear();
    // The hit names the shooter first, counted from 0, so 1 is player 2 and the log lines read
    // "score1" and "shot1".
    Frame(s, {{1, 1, grenade}});
    // The full list is compared, which fixes the order and also rules out further output in this
    // frame, such as damage to the player.
    EXPECT_EQ(g_out, (std::vector<std::string>{"score1:7", "score1:9", "hit:EF_3D_HT_ENEMY", "shot1:0",
                                               "fx:EF_3D_EXP_M_A"}));
    // The blast is merely reserved here, with the shooter's id and the radius from the common
    // record. It does its damage when the list is flushed.
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].PlayerID_, 1);
    EXPECT_EQ(GetExplosionList()[0].sphere_.radius, 30.0f);
    // Elements 12 and 14 of the world matrix are the x and z position of the grenade, so the blast
    // must be centred where it was hit.
    const PxMatrix* at = grenade->GetActionMesh()->GetCMesh()->GetWorldMatrix();
    EXPECT_NEAR(GetExplosionList()[0].sphere_.center.x, at->m[12], 1e-3f);
    EXPECT_NEAR(GetExplosionList()[0].sphere_.center.z, at->m[14], 1e-3f);
    EXPECT_FLOAT_EQ(grenade->MoveToLocater_.vScale_.x, 1.0f);
    EXPECT_FALSE(grenade->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_LT(s->HitInfo_->GetTotalDamage(), s->MaxHP_) << "the thrower goes on";

    Frame(s);
    EXPECT_FALSE(Flying(grenade)) << "back in the hand at the grenade's next move";
    g_out.clear();
    // 30 frames are more than the 20 moves of a whole flight, so a grenade that was still on its
    // way would have arrived.
    for (int f = 0; f < 30; ++f) Frame(s);
    EXPECT_FALSE(Contains("damage0:M04_BOMB")) << "a grenade shot down never arrives";
}

TEST_F(Grenadier, AGrenadeShotInTheHandIsAJusticeOrHeroicShotThatBlowsTheSoldierBack)
{
    struct Case {
        int quick;
        const char* effect;
        std::string score;
        int fine;
    };
    // QuickShotFrame decides between the two: with 0 this hit is a justice shot worth 130, with 30
    // it still counts as quick and is a heroic shot worth 180.
    for (const Case& c : {Case{0, "hit:EF_3D_HT_JUSTICE", "score0:130", 1}, Case{30, "hit:EF_3D_HT_HEROIC", "score0:180", 2}}) {
        SCOPED_TRACE(c.fine);
        IniFileDecl::g_IniFile_SovietSoldier04.QuickShotFrame = c.quick;
        KVEnemyObjectWithWeapon* s = MakeGrenadier();
        ASSERT_NE(s, nullptr);
        BaseObject* grenade = s->pGun_;
        StartThrow(s);
        for (int f = 0; f < 30 && !grenade->GetActionMesh()->GetCMesh()->GetEnable(); ++f) Frame(s);
        ASSERT_TRUE(grenade->GetActionMesh()->GetCMesh()->GetEnable()) << "shown at the awake frame";
        // The launch comes 9 frames after the grenade shows. The hit falls 2 frames after it
        // shows, so the grenade is still in the hand.
        Frame(s);
        ASSERT_FALSE(Flying(grenade));
        g_out.clear();
        Frame(s, {{0, 1, grenade}});
        // The shot log is one above FineShotType_: 2 for a justice shot and 3 for a heroic one. An
        // ordinary hit logs 0.
        EXPECT_TRUE(Contains(std::string("shot0:") + (c.fine == 1 ? "2" : "3")));
        EXPECT_TRUE(Contains("score0:10"));
        EXPECT_TRUE(Contains(c.score));
        EXPECT_TRUE(Contains("score0:100")) << "the beat bonus at the first hit";
        EXPECT_TRUE(Contains(c.effect));
        EXPECT_EQ(s->FineShotType_, c.fine);
        EXPECT_TRUE(s->IsDamageGun_);
        EXPECT_TRUE(s->Is1PDamage_);
        // One shot at the grenade is enough to kill, since it brings the total damage up to
        // MaxHP_.
        EXPECT_GE(s->HitInfo_->GetTotalDamage(), s->MaxHP_);
        EXPECT_TRUE(Sleeping(grenade)) << "the grenade goes with the soldier";
        auto* blow = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(blow, nullptr);
        // Agrees with the damage pattern table above, where a final standing hit on bone 34 gives
        // action 27 alone.
        EXPECT_EQ(blow->BlowBackAction_, 27) << "the final action of part kind 3";
        EXPECT_TRUE(blow->IsFineShotBlowBack_);

        mgr_.ClearObject();
    }
}

// Only a gun hit shoots the grenade out of the hand, by either player; a
// blast or a suicide hit on it is no justice shot.
TEST_F(Grenadier, OnlyAGunHitOfEitherPlayerShootsTheGrenadeOutOfTheHand)
{
    struct Case {
        PxUint32 who;
        GC_ATK_TYPE type;
        bool out;
    };
    // The hits in the other tests leave the type out and count as gun hits. Here it is spelled
    // out, and the bow is tried for both players to show that the type decides and not the
    // shooter.
    for (const Case& c : {Case{1, GC_ATK_TYPE_GUN, true}, Case{1, GC_ATK_TYPE_BOW, false}, Case{1, GC_ATK_TYPE_SUICIDE, false},
                          Case{0, GC_ATK_TYPE_BOW, false}}) {
        SCOPED_TRACE(std::to_string(c.who) + " type " + std::to_string(int(c.type)));
        KVEnemyObjectWithWeapon* s = MakeGrenadier();
        ASSERT_NE(s, nullptr);
        BaseObject* grenade = s->pGun_;
        StartThrow(s);
        for (int f = 0; f < 30 && !grenade->GetActionMesh()->GetCMesh()->GetEnable(); ++f) Frame(s);
        Frame(s);
        ASSERT_FALSE(Flying(grenade));
        g_out.clear();
        Frame(s, {{c.who, 1, grenade, c.type}});
        const std::string p = std::to_string(c.who);
        EXPECT_EQ(Contains("score" + p + ":130"), c.out);
        EXPECT_EQ(s->IsDamageGun_, c.out);
        // -1 means no fine shot was recorded. Hits of the other types must also leave IsDamageGun_
        // false.
        EXPECT_EQ(s->FineShotType_, c.out ? 1 : -1);
        mgr_.ClearObject();
    }
}

TEST_F(Grenadier, AKillBlowsTheSoldierBackWaitingForItsGrenadeAndItSleepsAfterItsFall)
{
    g_IniFile_Common.ComboAttackEnableNum = 2;
    KVEnemyObjectWithWeapon* s = MakeGrenadier();
    ASSERT_NE(s, nullptr);
    // No target object is named, so the hit goes to the soldier's body and not to its grenade. It
    // is logged as an ordinary shot, "shot0:0".
    Frame(s, {{0, 1, nullptr}});
    EXPECT_TRUE(Contains("score0:100"));
    EXPECT_TRUE(Contains("shot0:0"));
    auto* blow =
        dynamic_cast<SMStateBlain_SampleSoldier_Damage_WeaponWait*>(s->GetBlainStateMachine()->GetNowState().get());
    ASSERT_NE(blow, nullptr) << "the reaction waits for the grenade";
    EXPECT_TRUE(blow->BlowBackAction_ == 16 || blow->BlowBackAction_ == 17) << blow->BlowBackAction_;
    Frame(s);
    Frame(s, {{0, 1, nullptr}});
    int f = 0;
    // Stops after 400 frames so that a soldier that never falls asleep fails the test instead of
    // hanging it.
    while (!Sleeping(s) && f < 400) {
        Frame(s);
        ++f;
    }
    EXPECT_TRUE(Sleeping(s));
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The blast of a grenade shot down in flight, applied at the start of the
// next frame's object work, throws a soldier inside its radius and leaves
// one outside alone.
TEST_F(Grenadier, AShotDownGrenadesBlastThrowsTheSoldiersInsideItsRadius)
{
    // The same scene runs twice with a radius that reaches the neighbour and one that does not.
    // Each value replaces the 30 from SetUp before the grenade is hit, when the blast is reserved.
    for (float radius : {150.0f, 1.0f}) {
        SCOPED_TRACE(radius);
        g_IniFile_Common.GrenadeExplosionRadius = radius;
        // Both made before their grenades take the next free IDs.
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(3));
        auto* near = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(3));
        ASSERT_TRUE(s && near);
        Wake(s);
        Wake(near);
        s->SetAttackTarget(ATK_TARGET_1P);
        BaseObject* grenade = s->pGun_;
        StartThrow(s);
        for (int f = 0; f < 30 && !Flying(grenade); ++f) Frame(s);
        Frame(s);
        ASSERT_TRUE(Flying(grenade));
        Frame(s, {{1, 1, grenade}});
        ASSERT_EQ(GetExplosionList().size(), 1u);

        // The frame is stepped by hand because the flush has to come after the server's update and
        // before near's move. Clearing the hit state and the gun first removes player 2's shot, so
        // the blast is the one thing that can hurt near. The thrower is not moved and adds nothing
        // to the log.
        server_->ClearHitState();
        gun_->resetState();
        near->OnUpdate();
        server_->Update();
        FlushExplosionDamage();
        g_out.clear();
        near->OnMove();
        const bool inside = radius > 100.0f;
        // Player 2 shot the grenade, so the beat bonus of 100 goes to "score1" although the
        // soldier was never hit by a bullet.
        EXPECT_EQ(Contains("score1:100"), inside) << "the neighbour beaten on player 2's behalf";
        EXPECT_EQ(near->HitInfo_->GetTotalDamage() >= near->MaxHP_, inside);
        EXPECT_EQ(dynamic_cast<SMStateBlain_SampleSoldier_GrenadeDamage*>(
                      near->GetBlainStateMachine()->GetNowState().get()) != nullptr,
                  inside)
            << "thrown by the blast";
        mgr_.ClearObject();
    }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The rider variant: on its own it moves as the standing kind; attached, the
// object manager's move leaves it to its parent's.
TEST_F(Grenadier, TheRiderHandlesItsHitsOnItsOwnOnlyWhenNotAttached)
{
    KVEnemyObjectWithWeapon* s = MakeGrenadier(23);
    ASSERT_NE(s, nullptr);
    auto* rider = static_cast<KVEnemy_SovietSoldier04b*>(s);
    rider->IsAttached_ = true;
    // A script kill.
    rider->KillFlag_ = true;
    // With a limit of 0 the total damage reaches MaxHP_ without a hit having been made.
    rider->MaxHP_ = 0.0f;
    // Called directly, as the object manager would. The counter at 0 and IsDamageEnable_ still
    // true show that the hit handling was not run, which leaves it to OnMoveFromParent so that an
    // attached rider is not handled twice in a frame.
    rider->OnMove();
    EXPECT_EQ(rider->AdditionalAttackNum_, 0) << "attached: the manager's move does nothing";
    EXPECT_TRUE(rider->IsDamageEnable_);
    rider->OnMoveFromParent();
    EXPECT_EQ(rider->AdditionalAttackNum_, 1) << "the parent's move runs the hit handling";
    auto* fall =
        dynamic_cast<SMStateBlain_SampleSoldier_Damage_WeaponWait*>(s->GetBlainStateMachine()->GetNowState().get());
    ASSERT_NE(fall, nullptr) << "the reaction waits for the grenade";
    EXPECT_TRUE(fall->BlowBackAction_ == 16 || fall->BlowBackAction_ == 17)
        << "a script kill takes bone 3 (part kind 1): " << fall->BlowBackAction_;
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// A survived body hit: the standing kind starts its knock-back and counts the
// shot as a normal hit shot, the rider only scores; neither's update sinks,
// shakes or restores anything, and it draws no random number.
TEST_F(Grenadier, ASurvivedHitKnocksOnlyTheStandingKindBackAndNoUpdateUndoesIt)
{
    // Set above zero so that a shake would move the soldier or draw a random number. With zeros
    // the checks below could pass without proving anything.
    g_IniFile_Common.HitShakeY_Bias2 = 3.0f;
    g_IniFile_Common.HitShakeY_Rand = 4;
    for (unsigned type : {3u, 23u}) {
        SCOPED_TRACE(type);
        const bool standing = type == 3;
        KVEnemyObjectWithWeapon* s = MakeGrenadier(type);
        ASSERT_NE(s, nullptr);
        // High enough to survive the single hit that follows, which is what separates a knock-back
        // from a kill.
        s->MaxHP_ = 10.0f;
        // Starts as false, so a true value afterwards must come from the hit.
        s->IKHeightOn_ = false;
        Frame(s, {{0, 1, nullptr}});
        EXPECT_TRUE(Contains("score0:10")) << "the hit scores for both kinds";
        EXPECT_EQ(Contains("shot0:0"), standing);
        EXPECT_EQ(s->isKnockBack_, standing ? 1 : 0);
        EXPECT_EQ(s->IKHeightOn_, standing);

        const float y = s->MoveToLocater_.vPos_.y;
        // The generator is seeded, the update runs, and the next number is kept. Seeding again
        // with 77 and drawing at once gives the first number of the same series. The two agree if
        // the update took none in between.
        Res::g_RandGen.SetSeed(77);
        s->OnUpdate();
        const PxUint32 next = Res::g_RandGen.rand();
        Res::g_RandGen.SetSeed(77);
        EXPECT_EQ(next, Res::g_RandGen.rand()) << "the update draws nothing";
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, y) << "the soldier does not sink";
        EXPECT_EQ(s->isKnockBack_, standing ? 1 : 0) << "the flag stays";
        EXPECT_EQ(s->IKHeightOn_, standing) << "the forced foot IK stays";
        mgr_.ClearObject();
    }
}

}  // namespace
}  // namespace kindtest
