// The grenade and the rocket in flight, driven as their holders drive them
// (move, then update, once a frame): the arc's length and height, the scale
// growth, the spin, the gravity by distance, the arrival with its explosion
// and player damage, the dead-target swap, and projectiles with nothing to
// fly at retired without damaging anybody.
#include "ProjectileKindFixture.h"

#include "PxNumber.h"

#include "RcCollisionMng.h"
#include "RcfWriter.h"
#include "SMStateWeaponAction.h"

#include <cmath>
#include <set>

namespace kindtest {
namespace {

// Every test starts with one awake thrower aimed at the first player, holding a grenade and a
// rocket that have each run one idle frame. Throw and Fire make an approach state current on the
// projectile's own state machine, Drive steps it, and the tests then read position, scale and
// state from the projectile. Effects and damage arrive in the shared g_out, which has to be
// emptied between phases because many tests compare it whole.
class Projectiles : public ProjectileKinds {
protected:
    void SetUp() override
    {
        ProjectileKinds::SetUp();
        IniFileDecl::g_IniFile_SovietSoldier04.GrenadeRotMin = 5.0f;
        IniFileDecl::g_IniFile_SovietSoldier04.GrenadeRotMax = 10.0f;
        thrower_ = static_cast<KVEnemyObject*>(Make(0));
        ASSERT_NE(thrower_, nullptr);
        Wake(thrower_);
        thrower_->SetAttackTarget(ATK_TARGET_1P);
        grenade_ = new KVEnemy_Grenade(thrower_, mgr_.GetFreeObjectID());
        mgr_.AddObject(grenade_);
        rocket_ = new KVEnemy_RPGBullet(thrower_, thrower_, mgr_.GetFreeObjectID());
        mgr_.AddObject(rocket_);
        for (BaseObject* p : {static_cast<BaseObject*>(grenade_), static_cast<BaseObject*>(rocket_)}) {
            p->OnInitialize();
            p->OnAwake();
            // This idle frame carries the grenade to its holder's hand bone, so a test can read
            // MoveToLocater_ as the launch point before any throw.
            Drive(p);
        }
        g_out.clear();
    }
    // Flight lengths in the tests are counted in these steps: a flight of N frames covers its path
    // in N calls and arrives, with its damage, in call N + 1.
    static void Drive(BaseObject* p)
    {
        p->OnMove();
        p->OnUpdate();
    }
    // Makes a new flight current; its entry and first move come with the next update. scale is the
    // growth added over the flight, not the final size: 4.5 ends at 5.5. The state machine holds
    // the state, so the returned pointer is for reading only while that flight is still the
    // current state.
    SMStateGrenadeAction_Approach* Throw(int frames, float scale = 4.5f)
    {
        SMStateMachine* stm = grenade_->GetActionStateMachine();
        auto* s = new SMStateGrenadeAction_Approach(stm, grenade_, thrower_, frames, scale);
        stm->ChangeState(SMStatePtr(s), true);
        return s;
    }
    SMStateRPGBulletAction_Approach* Fire(int frames, float scale = 1.0f)
    {
        SMStateMachine* stm = rocket_->GetActionStateMachine();
        // The thrower fills two roles here: the third argument is the holder the rocket goes back
        // to, the fourth the one it is fired by. The retirement test passes null for the fourth
        // alone.
        auto* s = new SMStateRPGBulletAction_Approach(stm, rocket_, thrower_, thrower_, frames, scale);
        stm->ChangeState(SMStatePtr(s), true);
        return s;
    }
    int Count(const std::string& s) const { return int(std::count(g_out.begin(), g_out.end(), s)); }
    static unsigned StateOf(BaseObject* p) { return p->GetActionStateMachine()->GetNowStateID(); }

    // Constructed from the global record before SetUp runs, and so before the spin range is
    // overwritten there and in the tests.
    SavedRecord<IniFileDecl::IniFile_SovietSoldier04> saved04_{IniFileDecl::g_IniFile_SovietSoldier04};
    KVEnemyObject* thrower_ = nullptr;
    KVEnemy_Grenade* grenade_ = nullptr;
    KVEnemy_RPGBullet* rocket_ = nullptr;
};

TEST_F(Projectiles, BothAreBuiltHiddenWithTheirModelsAndHeldByTheirHolders)
{
    for (BaseObject* p : {static_cast<BaseObject*>(grenade_), static_cast<BaseObject*>(rocket_)}) {
        CMesh* mesh = p->GetActionMesh()->GetCMesh();
        EXPECT_EQ(mesh->GetCategory(), 1);
        EXPECT_EQ(mesh->GetCircleShadowType(), 5);
        EXPECT_NE(mesh->GetMaterialModel(), nullptr);
        EXPECT_TRUE(p->IsNoCollision());
        EXPECT_EQ(p->GetObjectVariableManager()->GetSize(), 256u);
        EXPECT_EQ(StateOf(p), unsigned(STID_ACT_IDLING));
    }
    EXPECT_EQ(grenade_->GetType(), 1004u);
    EXPECT_EQ(rocket_->GetType(), 1009u);
    // Nodes 2 and 3 are the exhaust: hidden while the rocket rests in the launcher, shown once it
    // flies.
    EXPECT_TRUE(rocket_->GetActionMesh()->GetCMesh()->GetNodeHide(2));
    EXPECT_TRUE(rocket_->GetActionMesh()->GetCMesh()->GetNodeHide(3));
    EXPECT_TRUE(rocket_->GetActionMesh()->GetCMesh()->GetEnable()) << "the rocket shows in the launcher when woken";
    MUMATRIX hand;
    GetBoneMatrix(thrower_, &hand, MUVECTOR(0, 0, 0), KVEnemy_Grenade::kHoldBone);
    EXPECT_NEAR(grenade_->MoveToLocater_.vPos_.x, hand.m[12], 1e-4f);
    EXPECT_NEAR(grenade_->MoveToLocater_.vPos_.y, hand.m[13], 1e-4f);
    EXPECT_NEAR(grenade_->MoveToLocater_.vPos_.z, hand.m[14], 1e-4f);
}

// The weapon states built but not entered have started nothing: no scale
// step, no sound, no trail, nothing played; the knocked-away gun starts with
// 200 frames, unbounced and unspun.
TEST_F(Projectiles, WeaponStatesBuiltButNotEnteredHaveStartedNothing)
{
    const auto identity = [](const MUQUATER& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; };
    SMStateMachine* gs = grenade_->GetActionStateMachine();
    // The state is never handed to ChangeState, so its members show what the constructor alone
    // sets. The growth asked for is stored at once, while the step per frame stays 0.
    const SMStatePtr grenade(new SMStateGrenadeAction_Approach(gs, grenade_, thrower_, 30, 4.5f));
    const auto* g = static_cast<const SMStateGrenadeAction_Approach*>(grenade.get());
    EXPECT_EQ(g->GetStateID(), STID_ACT_FRONT_MOVE);
    EXPECT_EQ(g->RestFrame_, 30);
    EXPECT_EQ(g->TargetScale_, 4.5f);
    EXPECT_EQ(g->AddScale_, 0.0f);
    EXPECT_EQ(g->Handle_.value, -1);
    EXPECT_TRUE(identity(g->Rot_));

    SMStateMachine* rs = rocket_->GetActionStateMachine();
    const SMStatePtr rocket(new SMStateRPGBulletAction_Approach(rs, rocket_, thrower_, thrower_, 40, 2.0f));
    const auto* r = static_cast<const SMStateRPGBulletAction_Approach*>(rocket.get());
    EXPECT_EQ(r->GetStateID(), STID_ACT_FRONT_MOVE);
    EXPECT_EQ(r->RestFrame_, 40);
    EXPECT_EQ(r->AddScale_, 0.0f);
    EXPECT_EQ(r->Handle_.value, -1);
    EXPECT_EQ(r->pEffect_, nullptr);

    // The grenade takes the gun's place, since only the constructor's work is looked at. The
    // distinct values 1 to 7 show each argument landing in its own member: y of the first vector
    // is 2, z of the second is 6.
    const SMStatePtr gun(new SMStateGunAction_Damage(gs, grenade_, thrower_, MUVECTOR(1, 2, 3), MUVECTOR(4, 5, 6), 7.0f));
    const auto* d = static_cast<const SMStateGunAction_Damage*>(gun.get());
    EXPECT_EQ(d->GetStateID(), STID_ACT_BLOWBACK);
    EXPECT_EQ(d->RestFrame_, 200);
    EXPECT_FALSE(d->Bound_);
    EXPECT_TRUE(identity(d->Rot_));
    EXPECT_EQ(d->MoveVecLocal_.y, 2.0f);
    EXPECT_EQ(d->MoveRot_.z, 6.0f);
    EXPECT_EQ(d->Radius_, 7.0f);

    // The streamed front() is evaluated only when the check fails, so an empty g_out is never
    // asked for its first entry.
    EXPECT_TRUE(g_out.empty()) << g_out.front();
    EXPECT_EQ(StateOf(grenade_), unsigned(STID_ACT_IDLING));
    EXPECT_EQ(StateOf(rocket_), unsigned(STID_ACT_IDLING));
}

TEST_F(Projectiles, AGrenadeFliesItsArcToTheAimPointAndArrivesTheFrameAfter)
{
    const MUVECTOR start = grenade_->MoveToLocater_.vPos_;
    const MUVECTOR aim = route_.Aim[0];
    // The default growth of 4.5 over ninety frames is 0.05 a frame, so the scale runs from 1 to
    // 5.5.
    Throw(90);
    float top = -1e9f;
    int topFrame = -1;
    for (int f = 1; f <= 90; ++f) {
        Drive(grenade_);
        const MUVECTOR& p = grenade_->MoveToLocater_.vPos_;
        if (p.y > top) {
            top = p.y;
            topFrame = f;
        }
        EXPECT_NEAR(grenade_->MoveToLocater_.vScale_.x, 1.0f + 0.05f * float(f), 1e-3f) << f;
        EXPECT_EQ(StateOf(grenade_), unsigned(STID_ACT_FRONT_MOVE)) << f;
        EXPECT_TRUE(grenade_->GetActionMesh()->GetCMesh()->GetEnable());
    }
    EXPECT_TRUE(g_out.empty()) << "nothing is hit on the way";
    // The upward speed starts at dy / N + N g / 2, and gravity comes off before each move. After N
    // moves the climb of dy + N * N * g / 2 has lost g N (N + 1) / 2, which leaves the grenade N g
    // / 2 under the aim point.
    const MUVECTOR& p = grenade_->MoveToLocater_.vPos_;
    EXPECT_NEAR(p.x, aim.x, 1e-3f);
    EXPECT_NEAR(p.z, aim.z, 1e-3f);
    // Gravity before each move leaves it N g / 2 below the aim point.
    EXPECT_NEAR(p.y, aim.y - 90.0f * kProjectileGravity / 2.0f, 2e-3f);
    EXPECT_NEAR(grenade_->MoveToLocater_.vScale_.y, 5.5f, 1e-3f);
    EXPECT_GT(top, std::max(start.y, aim.y) + 1.0f) << "an arc";
    EXPECT_GT(topFrame, 1);
    EXPECT_LT(topFrame, 90);

    // Step ninety-one finds no frames left: it explodes, damages the target and puts the grenade
    // back, hidden and at scale 1, all at once.
    Drive(grenade_);
    EXPECT_EQ(g_out, (std::vector<std::string>{"fx:EF_3D_EXP_M_A", "damage0:M04_BOMB"}));
    EXPECT_EQ(StateOf(grenade_), unsigned(STID_ACT_IDLING)) << "back in the hand at once";
    EXPECT_FLOAT_EQ(grenade_->MoveToLocater_.vScale_.x, 1.0f);
    EXPECT_FALSE(grenade_->GetActionMesh()->GetCMesh()->GetEnable());
    g_out.clear();
    for (int f = 0; f < 5; ++f) Drive(grenade_);
    EXPECT_TRUE(g_out.empty()) << "one explosion and one damage per flight";
}

// The floor height under a flying projectile: the grenade measures where it
// stood before the frame's move, the rocket where the move took it.
TEST_F(Projectiles, TheGrenadeMeasuresItsFloorBeforeItsMoveAndTheRocketAfter)
{
    // A floor far below, rising half a unit for each unit along z.
    const auto floorAt = [](float z) { return 0.5f * z - 1000.0f; };
    const float lo = floorAt(-2000.0f), hi = floorAt(2000.0f);
    RcfFloor floor;
    floor.tris.push_back(RcfTriangle{{-2000, lo, -2000, -2000, hi, 2000, 2000, lo, -2000}, 1});
    floor.tris.push_back(RcfTriangle{{2000, lo, -2000, -2000, hi, 2000, 2000, hi, 2000}, 1});
    const std::vector<uint8_t> bytes = RcfWriteFloor(floor);
    const std::vector<PxUint8> file(bytes.begin(), bytes.end());
    RcCollisionMng rc;
    rc.LoadBytes("slope.rcf", &file);
    Res::g_pRcCollisionMng = &rc;
    struct Case {
        BaseObject* p;
        bool before;
    };
    for (const Case& c : {Case{grenade_, true}, Case{rocket_, false}}) {
        SCOPED_TRACE(c.before ? "grenade" : "rocket");
        const MUVECTOR from = c.p->MoveToLocater_.vPos_;
        // Ninety units in ninety frames is one unit of z a frame, or half a unit of floor height.
        // Heights taken before and after a move thus differ by 0.5, far more than the tolerance of
        // 0.01.
        route_.Aim[0] = MUVECTOR(from.x, from.y, from.z + 90.0f);
        if (c.before) Throw(90);
        else Fire(90);
        for (int f = 1; f <= 3; ++f) {
            const float z = c.p->MoveToLocater_.vPos_.z;
            Drive(c.p);
            const float moved = c.p->MoveToLocater_.vPos_.z;
            ASSERT_NEAR(moved - z, 1.0f, 1e-3f) << f;
            EXPECT_NEAR(c.p->GetCurrentHeight(), floorAt(c.before ? z : moved), 1e-2f) << f;
        }
    }
    Res::g_pRcCollisionMng = nullptr;
}

TEST_F(Projectiles, ALevelThrowPeaksHalfway)
{
    route_.Aim[0] = MUVECTOR(grenade_->MoveToLocater_.vPos_.x + 30.0f, grenade_->MoveToLocater_.vPos_.y,
                             grenade_->MoveToLocater_.vPos_.z);
    // The throw starts upward at 40 g / 2 = 20 g. Gravity comes off first, so move f climbs (20 -
    // f) g: move 19 still climbs by g, move 20 by nothing, and move 21 falls.
    Throw(40);
    std::vector<float> ys;
    for (int f = 0; f < 40; ++f) {
        Drive(grenade_);
        ys.push_back(grenade_->MoveToLocater_.vPos_.y);
    }
    // Rising while the upward speed lasts: the top at move 19 and 20 alike.
    const auto top = std::max_element(ys.begin(), ys.end()) - ys.begin() + 1;
    // max_element gives the first of equal heights, so the tie between moves 19 and 20 goes to 19.
    EXPECT_EQ(top, 19);
    EXPECT_NEAR(ys[18], ys[19], 1e-5f);
    EXPECT_GT(ys[18], ys[10]);
    EXPECT_GT(ys[18], ys[30]);
}

TEST_F(Projectiles, TheGrenadesSpinIsOneOfTenStepsFromTheMinimumEitherWay)
{
    std::set<int> tenths;
    bool negative = false, positive = false;
    for (int i = 0; i < 60; ++i) {
        SMStateGrenadeAction_Approach* s = Throw(10);
        Drive(grenade_);
        const MUQUATER q = s->Rot_;
        // w is the cosine of half the angle. Its sign is dropped because q and -q are the same
        // turn, and the min keeps a w rounded above 1 from making acos return NaN. The divisor is
        // one degree in radians.
        const float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))) / 0.017453292f;
        // Rounding to tenths first makes a half-degree value exact: 5.4999 becomes 5.5, and the
        // fmod below then gives 0, not something just under 1.
        const float deg = std::round(angle * 10.0f) / 10.0f;
        EXPECT_GE(deg, 5.0f);
        EXPECT_LE(deg, 9.5f);
        EXPECT_NEAR(std::fmod(deg * 2.0f, 1.0f), 0.0f, 1e-3f) << "half-degree steps";
        tenths.insert(int(deg * 10.0f));
        const float sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        // The axis z is read from the form of q with positive w, so its sign tells the sense of
        // the spin. It is smallest with pitch and yaw both at -50: 10 / sqrt(5100), about 0.14,
        // too far from 0 for rounding to flip the sign.
        const float az = q.z / sinHalf * (q.w < 0 ? -1.0f : 1.0f);
        // The axis (pitch, yaw, 10): z against components from -50 to 40.
        EXPECT_GE(std::fabs(az), 10.0f / std::sqrt(50.0f * 50.0f * 2.0f + 100.0f) - 1e-4f);
        (az > 0 ? positive : negative) = true;
    }
    EXPECT_GT(tenths.size(), 4u);
    EXPECT_TRUE(positive && negative) << "both senses";
}

TEST_F(Projectiles, ASpinRangePastTheFloatRangeStillSpinsByAFiniteStep)
{
    // Max - Min overflows: a step of 0 would take 0 times infinity.
    IniFileDecl::g_IniFile_SovietSoldier04.GrenadeRotMin = -3e38f;
    IniFileDecl::g_IniFile_SovietSoldier04.GrenadeRotMax = 3e38f;
    // A step of 0 turns up in only some throws. If the ten steps are equally likely, thirty throws
    // meet it with a chance of 1 - 0.9^30, about 96 %.
    for (int i = 0; i < 30; ++i) {
        SMStateGrenadeAction_Approach* s = Throw(10);
        Drive(grenade_);
        const MUQUATER q = s->Rot_;
        ASSERT_TRUE(PxAllFinite(q.x, q.y, q.z, q.w)) << "throw " << i;
        const MUVECTOR& p = grenade_->MoveToLocater_.vPos_;
        ASSERT_TRUE(PxAllFinite(p.x, p.y, p.z)) << "throw " << i;
    }
}

TEST_F(Projectiles, ADeadTargetIsSwappedAtLaunchAndTheOtherIsDamaged)
{
    struct Case {
        bool alive0, alive1;
        unsigned target, expect;
    };
    // A dead target 0 or 1 is exchanged for the other without asking whether that one lives: with
    // both dead, 0 becomes 1 and 1 becomes 0. Target 2 stays even then, and so does a live target.
    for (const Case& c : {Case{false, true, 0, 1}, Case{false, false, 0, 1}, Case{true, false, 1, 0},
                          Case{false, false, 1, 0}, Case{false, false, 2, 2}, Case{true, true, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.target) + (c.alive0 ? " a" : " d") + (c.alive1 ? "a" : "d"));
        g_alive[0] = c.alive0;
        g_alive[1] = c.alive1;
        thrower_->SetAttackTarget(c.target);
        Throw(3);
        g_out.clear();
        for (int f = 0; f < 4; ++f) Drive(grenade_);
        // The swap is written back to the thrower, not kept in the flight alone.
        EXPECT_EQ(thrower_->GetAttackTarget(), c.expect);
        EXPECT_EQ(Count("damage" + std::to_string(c.expect) + ":M04_BOMB"), 1);
    }
}

TEST_F(Projectiles, AFlightOfNoFramesArrivesAtOnce)
{
    Throw(0);
    Drive(grenade_);
    EXPECT_EQ(g_out, (std::vector<std::string>{"fx:EF_3D_EXP_M_A", "damage0:M04_BOMB"}));
    g_out.clear();
    Throw(-3);
    Drive(grenade_);
    EXPECT_EQ(g_out, (std::vector<std::string>{"damage0:M04_BOMB"})) << "the explosion only at exactly 0";
    // The spin is drawn all the same: the stage's generator runs on as with a flight.
    KalvretRand expected = Res::g_RandGen;
    // Entering a throw takes four numbers from the generator. The copy, made before the throw, is
    // moved on by the same four, so both must give the same next number. A throw that skipped its
    // draws would shift later random choices in the stage.
    for (int i = 0; i < 4; ++i) expected.rand();
    Throw(0);
    Drive(grenade_);
    EXPECT_EQ(Res::g_RandGen.rand(), expected.rand());
}

TEST_F(Projectiles, WithNothingToFlyAtAProjectileIsRetiredWithoutDamage)
{
    Res::g_pRoutePlayer = nullptr;   // no stage running
    Throw(5);
    for (int f = 0; f < 8; ++f) Drive(grenade_);
    EXPECT_TRUE(g_out.empty());
    EXPECT_EQ(StateOf(grenade_), unsigned(STID_ACT_IDLING)) << "back in the hand";
    EXPECT_FALSE(grenade_->GetActionMesh()->GetCMesh()->GetEnable());
    Res::g_pRoutePlayer = &route_;

    // No thrower: nothing to return to; the grenade rests, damaging nobody.
    SMStateMachine* stm = grenade_->GetActionStateMachine();
    // Built by hand because Throw always passes thrower_. The route player is back, so the missing
    // thrower is the only reason left for retiring the grenade.
    stm->ChangeState(SMStatePtr(new SMStateGrenadeAction_Approach(stm, grenade_, nullptr, 5, 4.5f)), true);
    for (int f = 0; f < 8; ++f) Drive(grenade_);
    EXPECT_TRUE(g_out.empty());
    EXPECT_EQ(StateOf(grenade_), unsigned(STID_NULL));

    stm = rocket_->GetActionStateMachine();
    // This rocket has a launcher but nobody who fired it. Unlike the grenade above it still has a
    // place to return to, so it ends idling and not in STID_NULL.
    stm->ChangeState(SMStatePtr(new SMStateRPGBulletAction_Approach(stm, rocket_, thrower_, nullptr, 5, 1.0f)), true);
    for (int f = 0; f < 8; ++f) Drive(rocket_);
    EXPECT_TRUE(g_out.empty());
    EXPECT_EQ(StateOf(rocket_), unsigned(STID_ACT_IDLING)) << "back in the launcher";
}

TEST_F(Projectiles, ARocketFacesAlongItsFlightGrowsAndArrivesWithItsTrailGone)
{
    const MUVECTOR aim = route_.Aim[0];
    SMStateRPGBulletAction_Approach* s = Fire(90);
    Drive(rocket_);
    EXPECT_EQ(g_out, (std::vector<std::string>{"fx:EF_3D_EMY_MISSILE"}));
    EXPECT_FALSE(rocket_->GetActionMesh()->GetCMesh()->GetNodeHide(2)) << "the exhaust shows in flight";
    EXPECT_FALSE(rocket_->GetActionMesh()->GetCMesh()->GetNodeHide(3));
    for (int f = 2; f <= 90; ++f) {
        Drive(rocket_);
        const MUVECTOR fwd = RotateVec3_FromQuaternion(rocket_->MoveToLocater_.qRot_, MUVECTOR(0, 0, 1));
        MUVECTOR v;
        // MoveVec_ changes with gravity every frame, so the nose has to follow it down. Two unit
        // vectors with a dot product of 1 point the same way.
        MUVECTORNormalize(&v, s->MoveVec_);
        EXPECT_NEAR(fwd.x * v.x + fwd.y * v.y + fwd.z * v.z, 1.0f, 1e-4f) << f;
    }
    EXPECT_NEAR(rocket_->MoveToLocater_.vScale_.x, 2.0f, 1e-3f);
    const MUVECTOR& p = rocket_->MoveToLocater_.vPos_;
    EXPECT_NEAR(p.x, aim.x, 1e-3f);
    EXPECT_NEAR(p.z, aim.z, 1e-3f);
    g_out.clear();
    Drive(rocket_);
    EXPECT_EQ(g_out, (std::vector<std::string>{"fx:EF_3D_EXP_M_A", "damage0:M07_LAUNCHER"}));
    EXPECT_EQ(StateOf(rocket_), unsigned(STID_ACT_IDLING));
    EXPECT_TRUE(rocket_->GetActionMesh()->GetCMesh()->GetNodeHide(2));
    EXPECT_FALSE(rocket_->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_FLOAT_EQ(rocket_->MoveToLocater_.vScale_.z, 1.0f);
}

TEST_F(Projectiles, ARocketsTrailIsKeptThroughItsFlightAndDestroyedWhenTheFlightEnds)
{
    // The flight ends by arrival, by sleep, or by the rocket deleted in the air.
    enum class End { Arrival, Sleep, Deleted };
    // Deleted has to come last: mgr_.ClearObject takes the rocket with it, and rocket_ may not be
    // touched after that, which is why the closing wake-up skips this case.
    for (End end : {End::Arrival, End::Sleep, End::Deleted}) {
        SCOPED_TRACE(int(end));
        Fire(10);
        Drive(rocket_);
        ASSERT_EQ(g_kept.size(), 1u);
        EXPECT_EQ(g_kept.begin()->second, "EF_3D_EMY_MISSILE");
        // Nine more steps make ten moves, the whole flight but not yet the arrival, so the trail
        // must still be there.
        for (int f = 0; f < 9; ++f) Drive(rocket_);
        EXPECT_EQ(g_kept.size(), 1u) << "kept while it flies";
        if (end == End::Arrival) {
            Drive(rocket_);
            EXPECT_EQ(StateOf(rocket_), unsigned(STID_ACT_IDLING));
        } else if (end == End::Sleep) {
            rocket_->OnSleep();
        } else {
            mgr_.ClearObject();
        }
        EXPECT_TRUE(g_kept.empty());
        EXPECT_EQ(Count("fx destroyed twice or unknown"), 0);
        if (end != End::Deleted) {
            rocket_->OnAwake();
            Drive(rocket_);
        }
    }
}

TEST_F(Projectiles, ARocketsGravityDoublesFromAHundredUnitsOn)
{
    for (float length : {50.0f, 99.9f, 100.0f, 150.0f}) {
        SCOPED_TRACE(length);
        const MUVECTOR from = rocket_->MoveToLocater_.vPos_;
        route_.Aim[0] = MUVECTOR(from.x, from.y, from.z + length);
        const int N = 60;
        SMStateRPGBulletAction_Approach* s = Fire(N);
        rocket_->GetActionStateMachine()->Update();   // entry and the first move
        const bool near = length < 100.0f;
        EXPECT_EQ(s->IsShortLength_, near);
        const float g = near ? 0.00612875f : 0.0122575f;
        // A level flight starts upward at N g / 2 and has lost one g by now: 60 * 0.00612875 / 2 -
        // 0.00612875 = 0.1777 for a short flight, twice that for a long one.
        EXPECT_NEAR(s->MoveVec_.y, float(N) * g / 2.0f - g, 1e-5f);
        EXPECT_NEAR(s->MoveVec_.z, length / float(N), 1e-4f);
        for (int f = 0; f < N + 1; ++f) Drive(rocket_);
        rocket_->OnAwake();
        Drive(rocket_);
    }
}

}  // namespace
}  // namespace kindtest
