// The rider rocket soldiers 07b and 12b on a vehicle over real meshes: moved
// by their vehicle's update while attached and on their own from the last
// place once detached, firing from the moving vehicle, their rocket shot
// down in flight, fine shots on the launcher and the held rocket, their
// death and sleep, and a vehicle deleted under them.
#include "ProjectileKindFixture.h"

#include "KVEnemy_SovietSoldier07.h"
#include "PxNumber.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"

#include <set>

namespace kindtest {
namespace {

// In the kind table of RocketSoldierTest.cpp, 26 is made as KVEnemy_SovietSoldier07b and 31 as
// KVEnemy_SovietSoldier12b. Tests that loop over this array cover both; the others pass one of the
// two numbers to Seat directly.
constexpr unsigned kRiderTypes[] = {26, 31};
// The id is reused by each Seat, so a test that seats a second rider first empties the manager
// with ClearObject. The deletion test also deletes and looks up the vehicle by it.
constexpr unsigned kVehicleID = 20;
constexpr int kSeat = 4;   // the vehicle's node the riders sit on

// A vehicle on the kinds' 40-node chain (bank 20): the framework's parent
// with nothing of its own but its mesh.
class RideVehicle : public KVEnemyObjectParent {
public:
    explicit RideVehicle(unsigned id) : KVEnemyObjectParent(60, id)
    {
        pActionMesh_ = new KalvretActionMesh();
        pActionMesh_->LoadModel(20, 0, 1, 0, id, -1, -1);
        pActionMesh_->PlayMotion(0, 0, 0);
        // Speed 0 holds motion 0 on its first pose, so the seat node changes place only because a
        // test moves the vehicle, not because an animation plays.
        pActionMesh_->SetMotionSpeed(0.0f);
        pActionMesh_->AttachLocater(&Locater_);
        MeshList_.push_back(pActionMesh_->GetCMesh());
        MUMATRIX unit;
        // The diagonal of a 4x4 matrix stored as 16 floats is at 0, 5, 10 and 15, the indices
        // divisible by 5; they get 1 and the rest 0, which makes the identity.
        for (int i = 0; i < 16; ++i) unit.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        MoveToLocater_.vPos_ = MUVECTOR(0, 0, 0);
        MoveToLocater_.vScale_ = MUVECTOR(1, 1, 1);
        MoveToLocater_.SetRotMatrix(unit);
        // Has to come after the position, scale and rotation above are set, because until then
        // MoveToLocater_ doesn't hold the starting pose.
        UpdateLocater();
    }
    // The constructor allocates the action mesh and this deletes it; MeshList_ only got a pointer
    // obtained from that mesh.
    ~RideVehicle() override { delete pActionMesh_; }
    void SetEnableAllObject() override { pActionMesh_->SetEnable(true); }
    void DoAttack(int, int, int) override {}
};

class RocketRiders : public ProjectileKinds {
protected:
    // The base SetUp runs first so that the values below are the last ones written. The members
    // saved07_ and saved12_ are built with the fixture object, before SetUp, so they see the two
    // records as they were before these fills.
    void SetUp() override
    {
        ProjectileKinds::SetUp();
        // Every attack entry fires at frame 30 after one frame of blend.
        const auto fill = [](auto& r) {
            FillKindRecord(r, 6);
            for (int i = 0; i < 6; ++i) {
                // The second argument of DoAttack is taken off this number: DoAttack(0, 20, 0)
                // fires 30 - 20 = 10 frames after the fire state starts, DoAttack(0, 0, 0) the
                // full 30.
                r.AttackFrame[i] = 30;
                r.AttackInterpFrame[i] = 1;
            }
        };
        fill(IniFileDecl::g_IniFile_SovietSoldier07);
        fill(IniFileDecl::g_IniFile_SovietSoldier12);
        // The flight time in frames; the tests expect the player's damage exactly 20 frames after
        // the launch and size their waiting loops by it.
        g_IniFile_Common.FrameUntilRPGBulletHit = 20;
        g_IniFile_Common.RPGBulletScale = 1.0f;
        // 7 here and 9 on the next line differ from each other and from the 10 and 100 of ordinary
        // hits and kills, so a score line in the output tells which rule gave it.
        g_IniFile_Common.ScoreHitRock = 7;
        g_IniFile_Common.ScoreEnemyBulletBreak = 9;
        g_IniFile_Common.GrenadeExplosionRadius = 30.0f;
    }
    // A rider of the type, woken and seated on a new vehicle at the origin;
    // both registered with the manager.
    KVEnemyObjectChildWithWeapon* Seat(unsigned type)
    {
        auto* s = dynamic_cast<KVEnemyObjectChildWithWeapon*>(Make(type));
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        Wake(s);
        s->SetAttackTarget(ATK_TARGET_1P);
        vehicle_ = new RideVehicle(kVehicleID);
        mgr_.AddObject(vehicle_);
        vehicle_->OnAwake();
        vehicle_->AddChild(s, kSeat);
        // One ride puts the rider on the seat, so a test starts from a settled place; the output
        // of this setup is then dropped so that exact comparisons of g_out see only what the test
        // caused.
        Ride();
        g_out.clear();
        return s;
    }
    // The shots land on the meshes placed by the last ride (by player who,
    // damage, on whose root).
    void Shoot(std::vector<Shot> shots, GC_ATK_TYPE type = GC_ATK_TYPE_GUN)
    {
        PlaceForShots(nullptr);
        for (const Shot& shot : shots) ShootThrough(RootOf(shot.at), shot.who, shot.damage, type);
    }
    // Probes with a real shot through the object's root and reports whether it hit. The hit state
    // is cleared on the server and the gun afterwards, so the probe leaves nothing for the next
    // frame to handle as damage.
    bool Hittable(BaseObject* obj)
    {
        PlaceForShots(nullptr);
        HitState* state = nullptr;
        const bool hit = gun_->attack(AlongZ(RootOf(obj)), 0, 1, &state) != 0;
        server_->ClearHitState();
        gun_->resetState();
        return hit;
    }
    // One frame of the vehicle, which drives its riders from its update.
    void Ride()
    {
        vehicle_->OnMove();
        vehicle_->OnUpdate();
    }
    // Read from the live node matrix, whose elements 12 to 14 are the translation. The result is
    // only as fresh as the vehicle's last update, so call it after Ride, and not once the vehicle
    // is deleted.
    MUVECTOR Seat4() const
    {
        MUMATRIX bone;
        GetBoneMatrix(vehicle_, &bone, MUVECTOR(0, 0, 0), kSeat);
        return MUVECTOR(bone.m[12], bone.m[13], bone.m[14]);
    }
    // The rocket object exists whether held or fired; its action state is what tells the two
    // apart, so this turns false again on arrival or when it is shot down.
    static bool Flying(BaseObject* g) { return g->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE; }
    // Matches whole output lines, unlike a prefix search, and counts repeats, so a second arrival
    // within one frame wouldn't go unnoticed.
    static int Count(const std::string& s) { return int(std::count(g_out.begin(), g_out.end(), s)); }
    // Looks at the enable flag alone; a mesh faded by its alpha still counts as shown.
    static bool Shown(BaseObject* obj) { return obj->GetActionMesh()->GetCMesh()->GetEnable(); }

    // Replaced by each Seat. After ClearObject or DeleteObject it must not be used until the next
    // Seat.
    RideVehicle* vehicle_ = nullptr;   // the manager's
    SavedRecord<IniFileDecl::IniFile_SovietSoldier07> saved07_{IniFileDecl::g_IniFile_SovietSoldier07};
    SavedRecord<IniFileDecl::IniFile_SovietSoldier12> saved12_{IniFileDecl::g_IniFile_SovietSoldier12};
};

TEST_F(RocketRiders, AttachedTheVehicleMovesThemDetachedTheyGoOnFromTheLastPlace)
{
    for (unsigned type : kRiderTypes) {
        SCOPED_TRACE(type);
        KVEnemyObjectChildWithWeapon* s = Seat(type);
        ASSERT_NE(s, nullptr);
        BaseObject* rocket = s->GetSecondWeapon();
        const float rocketX = RootOf(rocket).x;
        // Two different places, so a rider put on the seat once and then forgotten would fail at
        // the second.
        for (float x : {10.0f, 25.0f}) {
            vehicle_->MoveToLocater_.vPos_ = MUVECTOR(x, 0, 0);
            Ride();
            const MUVECTOR seat = Seat4();
            EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.x, seat.x) << x;
            EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.z, seat.z) << x;
            EXPECT_NEAR(RootOf(s).x, seat.x, 1e-3f) << "the mesh follows in the same update";
        }
        // The vehicle went from 0 to 25, so a rocket that follows it is well past the limit of 10,
        // while one left behind would show about 0.
        EXPECT_GT(RootOf(rocket).x - rocketX, 10.0f) << "the held rocket rides along";

        // The blow-back offset is added to the seat.
        s->DeadPosFromZeroPoint_ = MUVECTOR(0, 1.5f, 0);
        Ride();
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, Seat4().y + 1.5f);

        // Attached, the manager's move leaves the hits to the vehicle's update.
        s->KillFlag_ = true;
        s->MaxHP_ = 0.0f;
        s->OnMove();
        EXPECT_EQ(s->AdditionalAttackNum_, 0);
        // A place far from the seat, so that finding the rider back on it proves the update wrote
        // the position.
        s->MoveToLocater_.vPos_ = MUVECTOR(99, 99, 99);
        s->OnUpdate();
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.x, Seat4().x) << "the manager's update keeps it on the seat";
        Ride();
        EXPECT_EQ(s->AdditionalAttackNum_, 1) << "the vehicle's update runs the hit handling";

        // Detached: the vehicle goes on alone, the rider stays and acts on its own.
        const MUVECTOR last = s->MoveToLocater_.vPos_;
        s->DetachParent();
        EXPECT_TRUE(vehicle_->ChildList_.empty());
        vehicle_->MoveToLocater_.vPos_ = MUVECTOR(60, 0, 0);
        Ride();
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.x, last.x);
        // The lethal hit handled above leaves damage switched off; it is switched on again so that
        // the still raised KillFlag_ can be counted a second time.
        s->IsDamageEnable_ = true;
        s->OnMove();
        EXPECT_EQ(s->AdditionalAttackNum_, 2) << "the manager's move handles the hits now";
        s->OnUpdate();
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.x, last.x);
        mgr_.ClearObject();
    }
}

// Seat can't be used here since it ends with a ride. The vehicle gets no update between AddChild
// and the rider's own update, so no seat has been handed to the rider yet.
TEST_F(RocketRiders, ARiderUpdatedBeforeItsVehicleAfterTheAttachmentStandsAtTheOrigin)
{
    auto* s = dynamic_cast<KVEnemyObjectChildWithWeapon*>(Make(26));
    ASSERT_NE(s, nullptr);
    Wake(s);
    // None of the three is 0, so each zero below must have been written by the update.
    s->MoveToLocater_.vPos_ = MUVECTOR(5, 6, 7);
    vehicle_ = new RideVehicle(kVehicleID);
    mgr_.AddObject(vehicle_);
    vehicle_->AddChild(s, kSeat);
    s->OnUpdate();
    EXPECT_EQ(s->MoveToLocater_.vPos_.x, 0.0f);
    EXPECT_EQ(s->MoveToLocater_.vPos_.y, 0.0f);
    EXPECT_EQ(s->MoveToLocater_.vPos_.z, 0.0f);
}

// Each rider fires once from a standing and once from a moving vehicle. The timing has to be the
// same in both runs; only the launch place may differ.
TEST_F(RocketRiders, TheRocketFiredFromTheMovingVehicleDamagesThePlayerOnceOnArrival)
{
    for (unsigned type : kRiderTypes) {
        // Indexed by the bool moving: element 0 is the standing run, element 1 the moving one.
        float launchX[2] = {0.0f, 0.0f};
        for (bool moving : {false, true}) {
            SCOPED_TRACE(std::to_string(type) + (moving ? " moving" : " standing"));
            KVEnemyObjectChildWithWeapon* s = Seat(type);
            ASSERT_NE(s, nullptr);
            BaseObject* rocket = s->GetSecondWeapon();
            s->GetActionMesh()->SetMotionSpeed(1.0f);
            s->DoAttack(0, 20, 0);   // fired 10 frames after the fire state starts
            int started = -1, launched = -1, damaged = -1, damages = 0;
            // 10 frames to the launch and 20 of flight leave about half of the 60 for the start of
            // the attack and for seeing that no second damage follows.
            for (int f = 0; f < 60; ++f) {
                // Cleared each frame so that a line found below belongs to frame f.
                g_out.clear();
                // One unit a frame: a launch 10 or more frames in finds the vehicle at x of at
                // least 10, which gives the limit of 5 at the end a wide margin.
                if (moving) vehicle_->MoveToLocater_.vPos_ = MUVECTOR(float(f), 0, 0);
                Ride();
                if (started < 0 &&
                    dynamic_cast<SMStateAction_FireRPG*>(s->GetActionStateMachine()->GetNowState().get()))
                    started = f;
                // Stands before the launch check on purpose. In the launch frame the alpha is set
                // to 0.25 further down; from the next frame on this expects the update to have put
                // it back to 1 and fades it again for the frame after.
                if (launched >= 0 && Flying(rocket)) {
                    // The rider's update shows a flying rocket whole, faded or not.
                    EXPECT_EQ(rocket->GetActionMesh()->GetCMesh()->GetAlpha(), 1.0f) << f;
                    rocket->GetActionMesh()->GetCMesh()->SetAlpha(0.25f);
                }
                // Runs once per flight, since launched is no longer negative afterwards. It must
                // read the rocket's place in this very frame, before the flight carries it on.
                if (launched < 0 && Flying(rocket)) {
                    launched = f;
                    rocket->GetActionMesh()->GetCMesh()->SetAlpha(0.25f);
                    launchX[moving] = RootOf(rocket).x;
                    EXPECT_TRUE(Contains("fx:EF_3D_EMY_MISSILE"));
                }
                if (Contains("damage0:M07_LAUNCHER")) {
                    ++damages;
                    damaged = f;
                }
            }
            // The vehicle's update moves the rider before it updates it: the
            // flight starts within the frame of the fire frame.
            EXPECT_EQ(launched - started, 10);
            EXPECT_EQ(damaged - launched, 20);
            EXPECT_EQ(damages, 1);
            EXPECT_FALSE(Flying(rocket)) << "back on the launcher";
            mgr_.ClearObject();
        }
        EXPECT_GT(launchX[1] - launchX[0], 5.0f) << "launched from where the vehicle had taken the rider";
    }
}

// The shooter is player 1 while the rider aims at player 0, so the scores and the explosion's
// PlayerID_ can't be mistaken for the target's.
TEST_F(RocketRiders, ARocketShotDownInFlightBlowsUpForTheShooterAndNeverArrives)
{
    KVEnemyObjectChildWithWeapon* s = Seat(26);
    ASSERT_NE(s, nullptr);
    BaseObject* rocket = s->GetSecondWeapon();
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    s->DoAttack(0, 0, 0);
    for (int f = 0; f < 60 && !Flying(rocket); ++f) Ride();
    // One more frame, so the rocket is hit under way and not in the frame it leaves the launcher.
    Ride();
    ASSERT_TRUE(Flying(rocket));
    s->DetachAllCollision();   // the rocket's own collision stays
    Shoot({{1, 1, rocket}});
    g_out.clear();
    // The hit is handled through the vehicle's ride: an attached rider's rocket gets its update
    // from there too.
    Ride();
    EXPECT_TRUE(Contains("score1:7"));
    EXPECT_TRUE(Contains("score1:9"));
    EXPECT_TRUE(Contains("fx:EF_3D_EXP_M_A"));
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].PlayerID_, 1);
    EXPECT_FALSE(Flying(rocket));
    EXPECT_FALSE(Shown(rocket));
    EXPECT_EQ(rocket->MoveToLocater_.vScale_.x, 1.0f);
    EXPECT_EQ(s->AdditionalAttackNum_, 0) << "the soldier is not touched";
    EXPECT_TRUE(s->IsDamageEnable_);
    g_out.clear();
    // Twice the 20 frames of flight, so a rocket that was still on its way would have arrived by
    // now.
    for (int f = 0; f < 40; ++f) Ride();
    EXPECT_FALSE(Contains("damage0:M07_LAUNCHER"));
}

TEST_F(RocketRiders, ASurvivedHitOnTheVehicleSinksAndShakesTheRiderUntilAFrameWithoutSkips)
{
    // The sink in units of height: the seat at y puts the rider at y - 0.5 while the shake lasts.
    g_IniFile_Common.HitShakeY_Bias2 = 0.5f;
    KVEnemyObjectChildWithWeapon* s = Seat(31);
    ASSERT_NE(s, nullptr);
    // One hit of damage 1 leaves 2 of 3, so the rider reacts but lives, and neither the kill score
    // nor the lethal count appears.
    s->MaxHP_ = 3.0f;
    // Starts switched off so that the restore can be seen: the shake turns it on, and its end must
    // bring back the old value, not simply leave it on.
    s->IKHeightOn_ = false;
    // Launcher and rocket lose their collisions so that the shot through the soldier's root can
    // only reach the body.
    s->pGun_->GetHitInfo()->DetachObject();
    s->GetSecondWeapon()->GetHitInfo()->DetachObject();
    const float seatY = Seat4().y;
    // A skipped frame keeps the shake from ending, which holds the state still long enough to
    // check it over two rides.
    FrameRateMgr_SetSkipFrames(1);
    Shoot({{0, 1, s}});
    g_out.clear();
    Ride();
    // Compared as a whole list, so any further line, such as a kill's score0:100, fails the test
    // too.
    EXPECT_EQ(g_out, (std::vector<std::string>{"score0:10", "hit:EF_3D_HT_ENEMY", "shot0:0"}));
    EXPECT_TRUE(s->Is1PDamage_);
    EXPECT_EQ(s->AdditionalAttackNum_, 0);
    EXPECT_TRUE(s->IsDamageEnable_);
    EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, seatY - 0.5f) << "sunk in the update after the hit";
    EXPECT_EQ(s->isKnockBack_, 1) << "frames are skipped: the shake goes on";
    EXPECT_TRUE(s->IKHeightOn_);
    Shoot({});
    Ride();
    EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, seatY - 0.5f);
    // Without skips the next ride ends the shake and restores the foot IK. The height is only
    // compared after one more ride, which seats the rider again with no offset.
    FrameRateMgr_SetSkipFrames(0);
    Ride();
    EXPECT_EQ(s->isKnockBack_, 0);
    EXPECT_FALSE(s->IKHeightOn_) << "the foot IK as it was";
    Ride();
    EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, seatY) << "back on the seat";
}

// Ranges of 0 in the common parameter file leave only the bases: the sink is
// Bias2, the shake the base angles (a draw is still taken for each).
TEST_F(RocketRiders, ShakeRangesOfZeroSinkAndShakeByTheBasesAlone)
{
    // Half of Bias2, so a sink taken from the wrong base (0.25) or from both (0.75) would miss the
    // expected 0.5.
    g_IniFile_Common.HitShakeY_Bias1 = 0.25f;
    g_IniFile_Common.HitShakeY_Bias2 = 0.5f;
    for (PxSint32* r : {&g_IniFile_Common.HitShakeY_Rand, &g_IniFile_Common.HitShakeRotX_Rand,
                        &g_IniFile_Common.HitShakeRotY_Rand, &g_IniFile_Common.HitShakeRotZ_Rand})
        *r = 0;
    KVEnemyObjectChildWithWeapon* s = Seat(31);
    ASSERT_NE(s, nullptr);
    s->MaxHP_ = 3.0f;
    s->pGun_->GetHitInfo()->DetachObject();
    s->GetSecondWeapon()->GetHitInfo()->DetachObject();
    const float seatY = Seat4().y;
    Shoot({{0, 1, s}});
    Ride();
    EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, seatY - 0.5f) << "Bias2 alone";
    // No frames are skipped here, so hit, sink and end of the shake fall into one ride, unlike in
    // the test before.
    EXPECT_EQ(s->isKnockBack_, 0) << "shaken and done";
    PxMatrix node = PX_UNIT_MATRIX;
    s->GetActionMesh()->GetCMesh()->GetNodeMatrix(&node, 18);
    // A range of 0 used as a divisor could leave NaN or infinity in the node's matrix; comparing
    // single angles might not show that.
    EXPECT_TRUE(PxAllFinite(node.m, 16));
}

// A bow shot goes another way than a gun shot. Body and launcher are both hit in one frame, yet
// only one lethal count may follow and nothing of the gun's scores or sparks.
TEST_F(RocketRiders, ABlastTakesTheGrenadePathAloneAndBlowsTheRiderOffItsVehicle)
{
    KVEnemyObjectChildWithWeapon* s = Seat(26);
    ASSERT_NE(s, nullptr);
    Shoot({{0, 1, s}, {0, 1, s->pGun_}}, GC_ATK_TYPE_BOW);
    g_out.clear();
    Ride();
    EXPECT_FALSE(Contains("score0:10")) << "no hit registration";
    EXPECT_FALSE(Contains("hit:EF_3D_HT_ENEMY")) << "the weapons are not examined";
    EXPECT_FALSE(s->IsDamageEnable_);
    EXPECT_EQ(s->AdditionalAttackNum_, 1);
    EXPECT_NE(dynamic_cast<SMStateBlain_SampleSoldier_GrenadeDamage*>(s->GetBlainStateMachine()->GetNowState().get()),
              nullptr);
    // The seat is let go some frames into the blast's state, so up to five rides are allowed for
    // it.
    for (int f = 0; f < 5 && s->IsMatrixInited_; ++f) Ride();
    EXPECT_FALSE(s->IsMatrixInited_) << "the blast lets go of the seat";
    // Letting go only reserves the detachment. The parent link and the vehicle's child list change
    // in this call, which is why they are checked after it and not before.
    DetachReservedChildObject();   // the next frame's object phase
    EXPECT_FALSE(s->IsAttached_);
    EXPECT_EQ(s->GetParentObject(), nullptr);
    EXPECT_TRUE(vehicle_->ChildList_.empty());
    const MUVECTOR before = s->MoveToLocater_.vPos_;
    vehicle_->MoveToLocater_.vPos_ = MUVECTOR(40, 0, 0);
    Ride();
    EXPECT_EQ(s->MoveToLocater_.vPos_.x, before.x) << "the vehicle leaves it behind";
}

TEST_F(RocketRiders, AShotLauncherOrHeldRocketIsAJusticeOrHeroicShotAndASecondOnlySparks)
{
    struct Case {
        bool rocket;
        int quick;
        int kind;
        int fine;
        const char* bonus;
    };
    // A count of 0 in QuickShotFrame_ gives the justice shot (130, fine type 1) and 5 the heroic
    // one (180, fine type 2), the same for launcher and rocket.
    const Case cases[] = {
        {false, 0, HITSHOT_JUSTICE_SHOT, 1, "score0:130"},
        {false, 5, HITSHOT_HEROIC_SHOT, 2, "score0:180"},
        {true, 0, HITSHOT_JUSTICE_SHOT, 1, "score0:130"},
        {true, 5, HITSHOT_HEROIC_SHOT, 2, "score0:180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rocket ? "rocket" : "launcher") + (c.quick ? " quick" : ""));
        KVEnemyObjectChildWithWeapon* s = Seat(26);
        ASSERT_NE(s, nullptr);
        BaseObject* launcher = s->pGun_;
        BaseObject* rocket = s->GetSecondWeapon();
        s->QuickShotFrame_ = c.quick;
        s->ForcedWeaponDamage_ = 1;
        // The body's collision goes first, and for the rocket the launcher's too, so the shot
        // reaches the weapon meant and not something in front of it.
        if (s->GetHitInfo()) s->GetHitInfo()->DetachObject();
        if (c.rocket) launcher->GetHitInfo()->DetachObject();
        // The explosion list outlives a case, and the checks below count its entries, so leftovers
        // of the rocket cases must not be in it.
        ClearExplosionAndDetachList();
        Shoot({{0, 1, c.rocket ? rocket : launcher}});
        g_out.clear();
        Ride();
        EXPECT_TRUE(Contains("shot0:" + std::to_string(c.kind)));
        EXPECT_TRUE(Contains(c.bonus));
        EXPECT_TRUE(Contains("score0:100")) << "the first lethal count beats the soldier";
        EXPECT_EQ(s->FineShotType_, c.fine);
        EXPECT_TRUE(s->IsDamageGun_);
        EXPECT_FALSE(s->IsDamageEnable_);
        EXPECT_EQ(s->AdditionalAttackNum_, 1);
        auto* back =
            dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsFineShotBlowBack_);
        // Either standing action may be drawn, since the rider neither sits nor has a forced
        // action; the blow-back test further down pins the choice.
        EXPECT_TRUE(back->BlowBackAction_ == 37 || back->BlowBackAction_ == 38) << back->BlowBackAction_;
        if (c.rocket) {
            EXPECT_FALSE(Shown(rocket));
            EXPECT_FALSE(Hittable(rocket)) << "its collision is detached";
            ASSERT_EQ(GetExplosionList().size(), 1u) << "the held rocket explodes for the shooter";
            EXPECT_EQ(GetExplosionList()[0].PlayerID_, 0);
            EXPECT_TRUE(Contains("fx:EF_3D_EXP_M_A"));
        } else {
            EXPECT_TRUE(GetExplosionList().empty());
            EXPECT_TRUE(
                dynamic_cast<SMStateGunAction_Damage*>(launcher->GetActionStateMachine()->GetNowState().get()))
                << "the launcher is knocked away";
        }
        mgr_.ClearObject();
    }

    // A second shot at the weapon after the first only sparks.
    KVEnemyObjectChildWithWeapon* s = Seat(31);
    ASSERT_NE(s, nullptr);
    // Set by hand in place of a first shot, so the rider is still alive and undamaged when the
    // shot at its weapon comes.
    s->IsDamageGun_ = true;
    if (s->GetHitInfo()) s->GetHitInfo()->DetachObject();
    Shoot({{0, 1, s->pGun_}});
    g_out.clear();
    Ride();
    EXPECT_EQ(g_out, std::vector<std::string>{"hit:EF_3D_HT_ENEMY"});
    EXPECT_EQ(s->AdditionalAttackNum_, 0);
}

// The scores of a justice shot on the launcher, in order: the hit, the
// additional-attack score only once an earlier lethal hit was counted, the
// justice shot, the combo bonus, and the beat score only for the count that
// kills.
TEST_F(RocketRiders, AJusticeShotScoresTheAdditionalAttackOnlyAfterAnEarlierLethalHit)
{
    // A value of its own, so this score can be found in the list and its place in the order
    // checked.
    g_IniFile_Common.ScoreAdditionalAttack = 7;
    struct Case {
        int before;   // lethal hits already counted
        std::vector<std::string> scores;
    };
    // With 0 counted before, the shot is the killing one: 10, 130, 0 and then 100. With 1 before,
    // 7 comes in after the hit's 10 and the 100 is gone.
    const Case cases[] = {
        {0, {"score0:10", "score0:130", "score0:0", "score0:100"}},
        {1, {"score0:10", "score0:7", "score0:130", "score0:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        KVEnemyObjectChildWithWeapon* s = Seat(26);
        ASSERT_NE(s, nullptr);
        s->AdditionalAttackNum_ = c.before;
        if (s->GetHitInfo()) s->GetHitInfo()->DetachObject();
        Shoot({{0, 1, s->pGun_}});
        g_out.clear();
        Ride();
        std::vector<std::string> scores;
        // Keeps the score lines in their order of output and drops effects and shot kinds, which
        // this test leaves open.
        for (const std::string& o : g_out)
            if (o.rfind("score", 0) == 0) scores.push_back(o);
        EXPECT_EQ(scores, c.scores);
        EXPECT_EQ(s->AdditionalAttackNum_, c.before + 1);
        EXPECT_EQ(s->FineShotType_, 1);
        mgr_.ClearObject();
    }
}

// The blow-back of a shot launcher: the script's forced action, the sitting
// justice action, or one of the two standing ones by the parity of a draw.
TEST_F(RocketRiders, AShotLauncherBlowsTheRiderBackWithTheForcedTheSittingOrADrawnStandingAction)
{
    // Returns -1 when no rider was made or it isn't in the damage state; as no expectation below
    // is -1, either shows up as a failure. Each call uses a new rider and clears the manager, so
    // calls don't influence each other.
    const auto blowBack = [&](int forced, bool sitting) {
        KVEnemyObjectChildWithWeapon* s = Seat(26);
        if (!s) return -1;
        s->ForcedDamageAction_[0] = forced;
        s->IsSitting_ = sitting;
        if (s->GetHitInfo()) s->GetHitInfo()->DetachObject();
        Shoot({{0, 1, s->pGun_}});
        Ride();
        auto* back = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        const int action = back ? back->BlowBackAction_ : -1;
        mgr_.ClearObject();
        return action;
    };
    // The forced action wins over the posture: 45 comes back standing and sitting. With -1 nothing
    // is forced and the posture decides.
    EXPECT_EQ(blowBack(45, false), 45);
    EXPECT_EQ(blowBack(45, true), 45);
    EXPECT_EQ(blowBack(-1, true), 39);
    std::set<int> standing;
    // Twelve tries to see both parities; were the draws even coin tosses, all twelve would agree
    // about once in 2048 runs.
    for (int i = 0; i < 12; ++i) standing.insert(blowBack(-1, false));
    EXPECT_EQ(standing, (std::set<int>{37, 38}));
}

TEST_F(RocketRiders, AKillOnTheVehicleScoresBlowsBackWaitingForTheRocketAndTheRiderSleeps)
{
    struct Case {
        int quick;
        std::vector<std::string> scores;
        int fine;
    };
    // The quick kill adds 40 and a combo line of 0 between hit and kill scores and has fine type
    // 0; the plain kill keeps -1, no fine shot.
    const Case cases[] = {
        {0, {"score0:10", "score0:100"}, -1},
        {5, {"score0:10", "score0:40", "score0:0", "score0:100"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quick);
        KVEnemyObjectChildWithWeapon* s = Seat(26);
        ASSERT_NE(s, nullptr);
        s->QuickShotFrame_ = c.quick;
        // Checked while alive, so the launcher missing afterwards is known to be an effect of the
        // kill.
        EXPECT_TRUE(Shown(s->pGun_));
        s->pGun_->GetHitInfo()->DetachObject();
        s->GetSecondWeapon()->GetHitInfo()->DetachObject();
        Shoot({{0, 1, s}});
        g_out.clear();
        Ride();
        std::vector<std::string> scores;
        for (const std::string& o : g_out)
            if (o.rfind("score", 0) == 0) scores.push_back(o);
        EXPECT_EQ(scores, c.scores);
        EXPECT_TRUE(Contains("shot0:" + std::to_string(c.quick ? HITSHOT_QUICK_SHOT : HITSHOT_NORMAL)));
        EXPECT_TRUE(Contains(c.quick ? "hit:EF_3D_HT_QUICK" : "hit:EF_3D_HT_ENEMY"));
        EXPECT_EQ(s->FineShotType_, c.fine);
        EXPECT_EQ(s->AdditionalAttackNum_, 1);
        EXPECT_TRUE(s->Is1PDamage_);
        auto* fall = dynamic_cast<SMStateBlain_SampleSoldier_Damage_WeaponWait*>(
            s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(fall, nullptr);
        EXPECT_EQ(fall->pObjWeapon_, s->GetSecondWeapon());
        EXPECT_FALSE(fall->IsFinalBlowBack_);
        EXPECT_FALSE(Shown(s->GetSecondWeapon())) << "the held rocket vanishes";
        // Looked at before each of ten rides, because an update that showed the launcher again
        // would pass a single check made right after the kill.
        for (int f = 0; f < 10; ++f) {
            EXPECT_FALSE(Shown(s->pGun_)) << "and so does the launcher, for good: " << f;
            Ride();
        }

        // Blown back on the vehicle, then asleep; the vehicle no longer drives it.
        for (int f = 0; f < 300 && !Sleeping(s); ++f) Ride();
        ASSERT_TRUE(Sleeping(s));
        // The manager only learns of the sleep in its own update; the rides before it don't go
        // through the manager.
        mgr_.UpdateObject();
        EXPECT_TRUE(mgr_.IsObjectSleep(s->GetID()));
        EXPECT_TRUE(s->IsSleep_);
        EXPECT_FALSE(Shown(s->GetSecondWeapon()));
        // The rider sleeps where it fell. The vehicle is then moved to 30 to show that a ride no
        // longer takes it along.
        const MUVECTOR before = s->MoveToLocater_.vPos_;
        vehicle_->MoveToLocater_.vPos_ = MUVECTOR(30, 0, 0);
        Ride();
        EXPECT_EQ(s->MoveToLocater_.vPos_.x, before.x);
        mgr_.ClearObject();
    }
}

TEST_F(RocketRiders, ARiderWhoseVehicleIsDeletedIsLeftWhereItWasAndItsRocketStillArrives)
{
    KVEnemyObjectChildWithWeapon* s = Seat(31);
    ASSERT_NE(s, nullptr);
    BaseObject* rocket = s->GetSecondWeapon();
    // This test runs on the manager's move and update instead of Ride, so both objects have to be
    // awake in the manager's books as well.
    mgr_.AwakeObject(kVehicleID);
    mgr_.AwakeObject(s->GetID());
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    s->DoAttack(0, 0, 0);
    int damages = 0;
    for (int f = 0; f < 45 && !Flying(rocket); ++f) {
        vehicle_->MoveToLocater_.vPos_ = MUVECTOR(float(f), 0, 0);
        mgr_.MoveObject();
        mgr_.UpdateObject();
    }
    ASSERT_TRUE(Flying(rocket));
    // Has to be read before the deletion, since Seat4 goes through vehicle_.
    const MUVECTOR seat = Seat4();
    mgr_.DeleteObject(kVehicleID);
    // The links are examined after a full update of the manager, with the rocket still in the air;
    // a rider holding on to its deleted parent would use it here.
    mgr_.UpdateObject();
    ASSERT_FALSE(mgr_.IsObjectExist(kVehicleID));
    EXPECT_EQ(s->GetParentObject(), nullptr);
    EXPECT_FALSE(s->IsAttached_);
    // Forty frames cover the rest of the 20-frame flight and some more. The damage lines are added
    // up over them, so a second arrival would make the sum 2.
    for (int f = 0; f < 40; ++f) {
        g_out.clear();
        mgr_.MoveObject();
        mgr_.UpdateObject();
        damages += Count("damage0:M07_LAUNCHER");
        EXPECT_NEAR(s->MoveToLocater_.vPos_.x, seat.x, 1e-3f) << "left on its last seat, frame " << f;
    }
    EXPECT_EQ(damages, 1) << "the rider drives its rocket on its own";
    EXPECT_FALSE(Flying(rocket));
}

}  // namespace
}  // namespace kindtest
