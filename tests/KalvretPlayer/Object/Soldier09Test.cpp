// The flame soldier kind 09 and its boss over real meshes, made by the
// factory: identity rows by spot values, kind 09's one delayed attack and
// its log line, the damage lists, and the boss that never attacks, always
// falls with action 8 in place and has no quick-shot window.
#include "ProjectileKindFixture.h"

#include "KVEnemy_SovietSoldier09.h"
#include "PxCaptureOutput.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"
#include "SMStateBlowBack.h"

#include <set>
#include <typeinfo>

namespace kindtest {
namespace {

class FlameSoldiers : public ProjectileKinds {
protected:
    void SetUp() override
    {
        ProjectileKinds::SetUp();
        // The attack entries checked further down come from this record: kind 09 ends up with a
        // blend of 1 and a damage frame of 50.
        auto& r = IniFileDecl::g_IniFile_SovietSoldier09;
        FillKindRecord(r, 4);
        r.QuickShotFrame = 40;
        // The boss holds 60 in VanishFrame_ until its first wake and this 45 afterwards, so the
        // two readings in the factory test tell construction from initialisation.
        r.BossAlphaEnd = 45.0f;
    }
    KVEnemyObjectWithWeapon* MakeFlame(unsigned type) { return MakeAwake(type); }
    // Kind 09 and the boss, both made before their weapons take the next free IDs.
    std::pair<KVEnemyObjectWithWeapon*, KVEnemyObjectWithWeapon*> MakeBoth()
    {
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(8));
        auto* boss = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(67));
        EXPECT_TRUE(s && boss);
        // The failure value is a pair of nulls, never one good pointer and one null, so a caller
        // that asserts on the first pointer alone has covered the second too.
        if (!s || !boss) return {nullptr, nullptr};
        Wake(s);
        Wake(boss);
        return {s, boss};
    }
    // A member is constructed before SetUp runs, so this object is given the record before the
    // values above are written into it.
    SavedRecord<IniFileDecl::IniFile_SovietSoldier09> saved_{IniFileDecl::g_IniFile_SovietSoldier09};
};

TEST_F(FlameSoldiers, TheFactoryMakesBothWithTheirIdentityRows)
{
    struct Case {
        unsigned type;
        const std::type_info& cls;
        std::vector<int> voices, justice;
        int quick;   // after the wake's two updates
    };
    // A quick value of 38 is the record's 40 less the two updates of the wake. The boss shows 0
    // from the same record, which is how its missing quick-shot window appears.
    const Case cases[] = {
        {8, typeid(KVEnemy_SovietSoldier09), {199, 200, 201, 202}, {36, 37, 38}, 38},
        {67, typeid(KVEnemy_SovietSoldier09_Boss), {848, 848, 848, 848}, {9, 9, 9}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BaseObject* obj = Make(c.type);
        ASSERT_NE(obj, nullptr);
        // typeid on a dereferenced polymorphic pointer gives the dynamic type, so a boss made as
        // its plain base class fails here although a dynamic_cast to the base would pass.
        EXPECT_EQ(typeid(*obj), c.cls);
        auto* s = static_cast<KVEnemyObjectWithWeapon*>(obj);
        if (auto* boss = dynamic_cast<KVEnemy_SovietSoldier09_Boss*>(obj)) {
            EXPECT_EQ(boss->VanishFrame_, 60.0f);
        }
        EXPECT_EQ(s->GetActionMesh()->GetCMesh()->GetLodObject3D(1), nullptr);
        EXPECT_EQ(s->PathTraceAction_, 0);
        EXPECT_EQ(std::vector<int>(s->DamageVoice_, s->DamageVoice_ + 4), c.voices);
        EXPECT_EQ(std::vector<int>(s->JusticeShotAction_, s->JusticeShotAction_ + 3), c.justice);
        EXPECT_EQ(std::vector<int>(s->GrenadeDamageAction_, s->GrenadeDamageAction_ + 11),
                  (std::vector<int>{39, 40, 41, 42, 43, 48, 45, 47, 46, 49, 44}));
        Wake(s);
        auto* gun = dynamic_cast<KVEnemy_Gun*>(s->pGun_);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->GetType(), 1006u);
        EXPECT_EQ(gun->BankID_, 32);
        EXPECT_EQ(gun->CollisionID_, 3);
        EXPECT_EQ(s->GetActionMesh()->GetActionTable()->GetFileName(), GetObjectAdtPath("m0090_sfu_no.adt"));
        EXPECT_EQ(s->QuickShotFrame_, c.quick);
        if (auto* boss = dynamic_cast<KVEnemy_SovietSoldier09_Boss*>(obj)) {
            EXPECT_EQ(boss->VanishFrame_, 45.0f);
            // 5 is a value that neither form is given, so the 0 read after the sleep and wake can
            // only have been written by the second initialisation.
            boss->PathTraceAction_ = 5;
            boss->OnSleep();
            boss->OnAwake();
            EXPECT_EQ(boss->PathTraceAction_, 0) << "set again by every initialisation";
            EXPECT_EQ(boss->pGun_, gun);
            EXPECT_EQ(boss->QuickShotFrame_, 0);
        }
        mgr_.ClearObject();
    }
}

TEST_F(FlameSoldiers, KindNineSaysItHasNoAttackAndQueuesTheDelayedFireForEveryType)
{
    auto [s, boss] = MakeBoth();
    ASSERT_NE(s, nullptr);
    for (int type : {0, 3, 7, -1}) {
        SCOPED_TRACE(type);
        // Declared inside the loop so that the text searched belongs to this attack type alone; a
        // line left over from an earlier type cannot satisfy the check.
        PxCaptureOutput out;
        s->DoAttack(type, 4, 9);
        EXPECT_NE(out.Text().find("KalvretPlayer/Object/SovietSoldier09(214)Soldier09 has no DoAttack Func in alpha ver.\n"),
                  std::string::npos);
        // DoAttack only queues the attack. The state becomes the current one during the next
        // frame, so the cast below needs this frame first.
        Frame(s);
        auto* a = dynamic_cast<SMStateAction_AttackPlayerDelay*>(s->GetActionStateMachine()->GetNowState().get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->ActionHitNo_, 11);
        EXPECT_EQ(a->ActionIntrp_, 1);
        EXPECT_EQ(a->AtkFrame_, 50u);
        EXPECT_EQ(a->AtkName_, "M09_FIRE");
        EXPECT_EQ(a->StartFrame_, 4);
        EXPECT_EQ(a->AtkTarget_, int(s->GetAttackTarget()));
        // Entered at start frame 4 and run once: check frame 9 - 4 - 1 frames
        // away, the damage 9 + 50 - 4 - 1.
        EXPECT_EQ(a->DamageEnableCheckFrame_, 4);
        // The two counters stay 54 - 4 = 50 apart, which is the record's damage frame: the damage
        // follows the check by that many updates wherever the attack was started.
        EXPECT_EQ(a->AtkFrameCount_, 54u);
    }

    PxCaptureOutput out;
    boss->DoAttack(0, 0, 0);
    Frame(boss);
    EXPECT_EQ(out.Text().find("Soldier09"), std::string::npos);
    EXPECT_FALSE(boss->IsDoAttack_) << "the boss never attacks";
}

TEST_F(FlameSoldiers, DamageListsAreOnePerPartKindAndTheBossAlwaysFallsWithEight)
{
    // The action in playing is left out of the result. Bone 22 with 21 playing yields only 23, and
    // bone 3 with 16 playing yields only 17, so a reaction does not restart itself.
    struct Case {
        int bone;
        bool final;
        int playing;
        std::set<int> allowed;
    };
    const Case cases[] = {
        {22, false, 21, {23}},     {22, true, 0, {20, 22, 24}}, {5, false, 0, {28, 30, 50}}, {5, true, 0, {29}},
        {29, false, 0, {13, 15}}, {29, true, 0, {12, 14}},     {3, false, 16, {17}},         {39, true, 0, {18}},
        {34, true, 0, {27}},      {12, false, 0, {31, 33, 51}},
    };
    auto [s, boss] = MakeBoth();
    ASSERT_NE(s, nullptr);
    // The same expectations run for both postures, because kind 09 has no separate sitting lists.
    for (bool sitting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.bone) + (c.final ? " final" : "") + (sitting ? " sitting" : ""));
            EXPECT_EQ(DamageActions(s, c.bone, sitting, c.final, c.playing), c.allowed);
        }
    }
    boss->ForcedDamageAction_[2] = 90;
    // Raised by hand so that the last expectation means something: for the ordinary soldier kinds
    // a forced action drops this flag, while the boss must leave it as it was.
    boss->IsDamageEnable_ = true;
    for (int bone : {0, 5, 22, 29, 34}) {
        // Reset for every bone, so an 8 left by the previous call cannot hide a call that wrote
        // nothing.
        int action = -1;
        boss->GetDamagePatern(bone, action);
        EXPECT_EQ(action, 8);
    }
    EXPECT_TRUE(boss->IsDamageEnable_) << "the boss ignores the forced actions";
}

TEST_F(FlameSoldiers, TheBossKilledFallsInPlaceWithEightAndSleepsAfterItsFade)
{
    // With 1 the killing hit is already the last one of the combo, so the fall and the sleep
    // follow without a second hit.
    g_IniFile_Common.ComboAttackEnableNum = 1;
    KVEnemyObjectWithWeapon* boss = MakeFlame(67);
    ASSERT_NE(boss, nullptr);
    // A copy, not a reference, since the live position is compared with it after each later frame.
    const MUVECTOR at = boss->MoveToLocater_.vPos_;
    Frame(boss, {{0, 1, nullptr}});
    EXPECT_TRUE(Contains("score0:100"));
    EXPECT_FALSE(Contains("score0:40")) << "no quick-shot kill";
    auto* blow = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(boss->GetBlainStateMachine()->GetNowState().get());
    ASSERT_NE(blow, nullptr);
    EXPECT_EQ(blow->BlowBackAction_, 8);
    Frame(boss);
    EXPECT_NE(dynamic_cast<SMStateAction_BlowBack_NoMove*>(boss->GetActionStateMachine()->GetNowState().get()), nullptr);
    int f = 0;
    // The cap of 400 frames turns a boss that never sleeps into a failed expectation after the
    // loop instead of a hang.
    while (!Sleeping(boss) && f < 400) {
        Frame(boss);
        EXPECT_NEAR(boss->MoveToLocater_.vPos_.z, at.z, 1e-4f) << "held in place";
        ++f;
    }
    EXPECT_TRUE(Sleeping(boss));
}

}  // namespace
}  // namespace kindtest
