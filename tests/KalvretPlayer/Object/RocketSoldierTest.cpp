// The rocket soldier kinds 07 and 12 and their rider variants over real
// meshes, made by the factory: identity rows and tables by spot values, the
// one attack row and the rocket's flight by frames to the player's damage,
// damage reactions by hit part, and the rocket shot down in flight.
#include "ProjectileKindFixture.h"

#include "KVEnemy_SovietSoldier07.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"
#include "SoundRig.h"

#include <set>
#include <typeinfo>

namespace kindtest {
namespace {

// One row of expected values per kind. The class is held as a reference because std::type_info
// can't be copied.
struct RocketSpec {
    unsigned type;
    const std::type_info& cls;
    // The motion number the fire state must carry, not an index into the attack entries.
    int action;
    // The move speed that action 1 of the kind's table must give.
    float speed;
    const char* table;
    // The first damage voice; the fourth is expected three higher, for example 191 and 194.
    int voice0;
};
// A rider variant has the same row as its standing kind except for type and class, so a difference
// in motion, speed, table or voice between the two fails here.
const RocketSpec kRockets[] = {
    {6, typeid(KVEnemy_SovietSoldier07), 7, 0.3f, "m0070_sfu_no.adt", 191},
    {11, typeid(KVEnemy_SovietSoldier12), 6, 0.467f, "m0120_sfu_no.adt", 211},
    {26, typeid(KVEnemy_SovietSoldier07b), 7, 0.3f, "m0070_sfu_no.adt", 191},
    {31, typeid(KVEnemy_SovietSoldier12b), 6, 0.467f, "m0120_sfu_no.adt", 211},
};

class RocketSoldiers : public ProjectileKinds {
protected:
    // Unlike the rider tests, this leaves the attack frames at what FillKindRecord writes; tests
    // that want an earlier launch set AttackFrame[0] themselves.
    void SetUp() override
    {
        ProjectileKinds::SetUp();
        FillKindRecord(IniFileDecl::g_IniFile_SovietSoldier07, 6);
        FillKindRecord(IniFileDecl::g_IniFile_SovietSoldier12, 6);
        g_IniFile_Common.FrameUntilRPGBulletHit = 20;
        g_IniFile_Common.RPGBulletScale = 1.0f;
        g_IniFile_Common.ScoreHitRock = 7;
        g_IniFile_Common.ScoreEnemyBulletBreak = 9;
        g_IniFile_Common.GrenadeExplosionRadius = 30.0f;
    }
    KVEnemyObjectWithWeapon* MakeRocketeer(unsigned type) { return MakeAwake(type); }
    // Fired or held is told by the rocket's action state, as its object stays the same through
    // both.
    static bool Flying(BaseObject* g) { return g->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE; }
    // Built before SetUp fills the two records, so these see the contents from before the test.
    SavedRecord<IniFileDecl::IniFile_SovietSoldier07> saved07_{IniFileDecl::g_IniFile_SovietSoldier07};
    SavedRecord<IniFileDecl::IniFile_SovietSoldier12> saved12_{IniFileDecl::g_IniFile_SovietSoldier12};
};

// The class is compared by typeid, which wants the exact type; a dynamic_cast would also accept a
// derived class. The second half puts the soldier to sleep and wakes it again to show that the
// weapons are reused.
TEST_F(RocketSoldiers, TheFactoryMakesEachKindWithItsLauncherAndRocket)
{
    for (const RocketSpec& k : kRockets) {
        SCOPED_TRACE(k.type);
        BaseObject* obj = Make(k.type);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(typeid(*obj), k.cls);
        auto* s = static_cast<KVEnemyObjectWithWeapon*>(obj);
        EXPECT_EQ(s->GetActionMesh()->GetCMesh()->GetLodObject3D(1), nullptr);
        EXPECT_EQ(s->PathTraceAction_, 1);
        EXPECT_EQ(s->DamageVoice_[0], k.voice0);
        EXPECT_EQ(s->DamageVoice_[3], k.voice0 + 3);
        // The order matters, not just the set: index 5 must be 49 and the last one 45, so a sorted
        // or shifted table fails.
        EXPECT_EQ(std::vector<int>(s->GrenadeDamageAction_, s->GrenadeDamageAction_ + 11),
                  (std::vector<int>{40, 41, 42, 43, 44, 49, 46, 48, 47, 50, 45}));
        EXPECT_EQ(std::vector<int>(s->JusticeShotAction_, s->JusticeShotAction_ + 3), (std::vector<int>{37, 38, 39}));
        // Before the wake there is no rocket; code that uses GetSecondWeapon on a soldier not yet
        // woken has to expect null.
        EXPECT_EQ(s->GetSecondWeapon(), nullptr);
        Wake(s);
        auto* launcher = dynamic_cast<KVEnemy_Gun*>(s->pGun_);
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher->GetType(), 1008u);
        EXPECT_EQ(launcher->BankID_, 126);
        EXPECT_EQ(launcher->CollisionID_, 1);
        auto* rocket = dynamic_cast<KVEnemy_RPGBullet*>(s->GetSecondWeapon());
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(rocket->pGun_, launcher);
        EXPECT_EQ(rocket->pParentObj_, s);
        // The pair takes two ids in a row, so whatever hands out ids must leave the one after the
        // launcher's free.
        EXPECT_EQ(rocket->GetID(), launcher->GetID() + 1);
        EXPECT_EQ(s->MeshList_.size(), 3u);
        const ActionDataTable* table = s->GetActionMesh()->GetActionTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetFileName(), GetObjectAdtPath(k.table));
        EXPECT_FLOAT_EQ(table->GetActionData(1).GetDefalutMoveSpeed(), k.speed);
        s->OnSleep();
        EXPECT_FALSE(rocket->GetActionMesh()->GetCMesh()->GetEnable()) << "the rocket sleeps with its soldier";
        // The second wake must find the weapons already there: same pointers, and still three
        // meshes in the list, not five.
        s->OnAwake();
        EXPECT_EQ(s->pGun_, launcher);
        EXPECT_EQ(s->GetSecondWeapon(), rocket) << "made once";
        EXPECT_EQ(s->MeshList_.size(), 3u);
        mgr_.ClearObject();
    }
}

TEST_F(RocketSoldiers, EveryAttackTypeFiresTheRocketWithEntryZero)
{
    for (const RocketSpec& k : kRockets) {
        KVEnemyObjectWithWeapon* s = MakeRocketeer(k.type);
        ASSERT_NE(s, nullptr);
        // Of these, 0 and 5 lie within the six entries filled in SetUp, while -1 and 12 lie
        // outside; the attack must not use the number as an index.
        for (int type : {0, 5, -1, 12}) {
            SCOPED_TRACE(std::to_string(k.type) + " type " + std::to_string(type));
            // Hidden first, so that the check after DoAttack proves the attack itself shows the
            // rocket before any frame has run.
            s->GetSecondWeapon()->GetActionMesh()->SetEnable(false);
            s->DoAttack(type, 2, 0);
            EXPECT_TRUE(s->GetSecondWeapon()->GetActionMesh()->GetCMesh()->GetEnable()) << "shown at once";
            // The fire state is only entered in a frame, so it can't be looked for right after
            // DoAttack.
            Frame(s);
            auto* f = dynamic_cast<SMStateAction_FireRPG*>(s->GetActionStateMachine()->GetNowState().get());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->ActionNo_, k.action);
            EXPECT_EQ(f->ActionIntrp_, 1);
            EXPECT_EQ(f->FireFrame_, 50u);
            EXPECT_EQ(f->DamageFrame_, 20);
            EXPECT_EQ(f->pObjGun_, s->pGun_);
            EXPECT_EQ(f->pObjBullet_, s->GetSecondWeapon());
        }
        mgr_.ClearObject();
    }
}

TEST_F(RocketSoldiers, TheRocketFliesFromTheFireFrameAndDamagesThePlayerOnArrival)
{
    for (const RocketSpec& k : kRockets) {
        SCOPED_TRACE(k.type);
        // Both records are set, since the loop runs over both kinds and each reads only its own.
        IniFileDecl::g_IniFile_SovietSoldier07.AttackFrame[0] = 30;
        IniFileDecl::g_IniFile_SovietSoldier12.AttackFrame[0] = 30;
        KVEnemyObjectWithWeapon* s = MakeRocketeer(k.type);
        ASSERT_NE(s, nullptr);
        BaseObject* rocket = s->GetSecondWeapon();
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        s->DoAttack(0, 20, 0);   // fired 10 frames after the fire state starts
        int started = -1, launched = -1, damaged = -1;
        for (int f = 0; f < 60; ++f) {
            // Output is dropped at the start of each frame, so a line found below dates from frame
            // f.
            g_out.clear();
            Frame(s);
            if (started < 0 && dynamic_cast<SMStateAction_FireRPG*>(s->GetActionStateMachine()->GetNowState().get()))
                started = f;
            if (launched < 0 && Flying(rocket)) {
                launched = f;
                EXPECT_TRUE(Contains("fx:EF_3D_EMY_MISSILE"));
            }
            if (Contains("damage0:M07_LAUNCHER")) {
                // Still -1 at the first arrival; a second one in a later frame would find the
                // earlier frame number and fail.
                EXPECT_EQ(damaged, -1);
                damaged = f;
            }
        }
        // If the fire state is first seen in frame n, the shot falls in n + 10, the rocket is seen
        // flying in n + 11 and the player is hit in n + 31. On a vehicle the launch gap is 10, as
        // there the flight starts within the firing frame.
        EXPECT_EQ(launched - started, 10 + 1) << "the flight starts in the rocket's next move";
        EXPECT_EQ(damaged - launched, 20);
        EXPECT_FALSE(Flying(rocket));
        mgr_.ClearObject();
    }
}

// The rocket's flight sound follows its firer: 106 for kind 12 standing
// (type 11), 97 for the others, its rider variant (type 31) too.
TEST_F(RocketSoldiers, TheFlightSoundFollowsTheFirersType)
{
#if !PX_DEBUG
    GTEST_SKIP() << "the sound log is written by the debug configuration";
#endif
    // Each row names the sound that must be asked for and the one that must not, so a rocket
    // playing both would fail too.
    const struct {
        unsigned type;
        int sound, other;
    } cases[] = {{6, 97, 106}, {11, 106, 97}, {26, 97, 106}, {31, 97, 106}};
    IniFileDecl::g_IniFile_SovietSoldier07.AttackFrame[0] = 30;
    IniFileDecl::g_IniFile_SovietSoldier12.AttackFrame[0] = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A new rig for each kind keeps the requests of the previous firer out of the log that is
        // searched below.
        SoundRig rig;
        ASSERT_NO_FATAL_FAILURE(rig.Start(true, false));   // on the stage's file server
        KVEnemyObjectWithWeapon* s = MakeRocketeer(c.type);
        ASSERT_NE(s, nullptr);
        BaseObject* rocket = s->GetSecondWeapon();
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        s->DoAttack(0, 20, 0);
        // The launch is due about 11 frames after the fire state starts, so 30 are enough; the
        // assertion after the loop stops the case if it never came.
        for (int f = 0; f < 30 && !Flying(rocket); ++f) Frame(s);
        ASSERT_TRUE(Flying(rocket));
        const std::string log = rig.Log();
        // The number must be followed by a tab or a line end, so that asking for 97 doesn't match
        // a longer number such as 970.
        const auto asked = [&](int id) {
            const std::string key = "reqID=" + std::to_string(id);
            return log.find(key + "\t") != std::string::npos || log.find(key + "\n") != std::string::npos;
        };
        EXPECT_TRUE(asked(c.sound)) << log;
        EXPECT_FALSE(asked(c.other)) << log;
        mgr_.ClearObject();
        rig.Stop();
    }
}

TEST_F(RocketSoldiers, DamagePatternsTakeOneListForBothPostures)
{
    struct Case {
        int bone;
        bool final;
        std::set<int> k07, k12;
    };
    // Kind 12's numbers are kind 07's less 2, for example 32 and 30, except 51, which is the same
    // in both. Bones 0, 39 and 20 share one list.
    const Case cases[] = {
        {5, false, {31, 33, 51}, {29, 31, 51}}, {5, true, {32}, {30}},         {0, false, {19, 20}, {17, 18}},
        {18, true, {21}, {19}},                 {39, false, {19, 20}, {17, 18}}, {29, true, {15, 17}, {13, 15}},
        {22, true, {23, 25, 27}, {21, 23, 25}}, {34, false, {28, 29}, {26, 27}}, {12, true, {35}, {33}},
        {20, false, {19, 20}, {17, 18}},
    };
    for (unsigned type : {6u, 11u}) {
        KVEnemyObjectWithWeapon* s = MakeRocketeer(type);
        ASSERT_NE(s, nullptr);
        // The same rows are expected in both postures, so a separate sitting list would fail in
        // the second pass.
        for (bool sitting : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(type) + " bone " + std::to_string(c.bone) + (c.final ? " final" : "") +
                             (sitting ? " sitting" : ""));
                EXPECT_EQ(DamageActions(s, c.bone, sitting, c.final, 0), type == 6 ? c.k07 : c.k12);
            }
        }
        // Entry 4 is the one that applies to bone 5. With it set, the drawn list gives way and the
        // action is exactly 90; the start value of -1 shows that the call wrote it.
        s->ForcedDamageAction_[4] = 90;
        int action = -1;
        s->GetDamagePatern(5, action);
        EXPECT_EQ(action, 90);
        EXPECT_FALSE(s->IsDamageEnable_);
        mgr_.ClearObject();
    }
}

TEST_F(RocketSoldiers, ARocketShotDownInFlightScoresExplodesAndNeverArrives)
{
    KVEnemyObjectWithWeapon* s = MakeRocketeer(6);
    ASSERT_NE(s, nullptr);
    BaseObject* rocket = s->GetSecondWeapon();
    // Set after the soldier is made and still effective, since the attack reads the record when it
    // starts. Four frames bring the launch well within the loop of 30.
    IniFileDecl::g_IniFile_SovietSoldier07.AttackFrame[0] = 4;
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    s->DoAttack(0, 0, 0);
    for (int f = 0; f < 30 && !Flying(rocket); ++f) Frame(s);
    Frame(s);
    ASSERT_TRUE(Flying(rocket));
    s->DetachAllCollision();   // the rocket's own collision stays
    g_out.clear();
    // The soldier's and the launcher's collisions are gone.
    EXPECT_FALSE(CanBeShot(s));
    // The two checks make sure that the shot below can only meet the rocket and that its scores
    // don't come from the soldier or the launcher.
    EXPECT_FALSE(CanBeShot(s->pGun_));
    ASSERT_TRUE(Flying(rocket));
    // Player 1 shoots, player 0 is the rocket's target, so the score lines and the explosion's
    // owner name the shooter without doubt.
    Frame(s, {{1, 1, rocket}});
    EXPECT_TRUE(Contains("score1:7"));
    EXPECT_TRUE(Contains("score1:9"));
    EXPECT_TRUE(Contains("fx:EF_3D_EXP_M_A"));
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].PlayerID_, 1);
    g_out.clear();
    // Longer than the 20 frames of flight, so a rocket that had survived would have done its
    // damage by now.
    for (int f = 0; f < 30; ++f) Frame(s);
    EXPECT_FALSE(Contains("damage0:M07_LAUNCHER"));
    EXPECT_FALSE(Flying(rocket));
    EXPECT_TRUE(g_kept.empty()) << "the trail goes with the rocket";
}

// Covers the launcher's visibility from the held rocket's explosion through sleep and the next
// wake; both steps are needed, since updates alone must not bring it back.
TEST_F(RocketSoldiers, ALauncherHiddenByItsSoldierStaysHiddenUntilTheNextWake)
{
    const auto shown = [](BaseObject* obj) { return obj->GetActionMesh()->GetCMesh()->GetEnable(); };
    KVEnemyObjectWithWeapon* s = MakeRocketeer(6);
    ASSERT_NE(s, nullptr);
    BaseObject* launcher = s->pGun_;
    BaseObject* rocket = s->GetSecondWeapon();
    Frames(s, 3);
    ASSERT_TRUE(shown(launcher));
    s->ForcedWeaponDamage_ = 1;
    // With the soldier's and the launcher's collisions detached, the shot can only hit the held
    // rocket.
    if (s->GetHitInfo()) s->GetHitInfo()->DetachObject();
    launcher->GetHitInfo()->DetachObject();
    Frame(s, {{0, 1, rocket}});   // the held rocket explodes in the soldier's hands
    ASSERT_EQ(GetExplosionList().size(), 1u);
    // Several frames, because an update that showed the launcher again would only be noticed after
    // it had run.
    Frames(s, 5);
    EXPECT_FALSE(shown(launcher));
    EXPECT_FALSE(shown(rocket));
    // Waking is what resets the hidden state, so the soldier is put to sleep first and then gets a
    // few frames to take the launcher up again.
    s->OnSleep();
    s->OnAwake();
    Frames(s, 3);
    EXPECT_TRUE(shown(launcher)) << "woken again, the soldier holds it in view";
}

}  // namespace
}  // namespace kindtest
