// The armed enemy and its state layers over real meshes and hit states: a
// test soldier of the framework's own on the strip bank, holding a test gun,
// with an action table read through the cache. Attacks, beatings, fine and
// quick shots, blasts, blow-backs with their fades, weapon waits, and riders
// on a parent, frame by frame; what reached the players and the effects is
// read back through the seams.
#include "AdtWriter.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "AwdWriter.h"
#include "EnemyStageFixture.h"
#include "CcdbWriter.h"
#include "DvMatrixShot.h"
#include "FrameRateMgr.h"
#include "IniFileDecl.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemyObjectWithRPG.h"
#include "KVEnemy_GrenadeOnly.h"
#include "KVObj_Hollin.h"
#include "KVObj_HumanWithGun.h"
#include "KVItemBox.h"
#include "KVObj_RockSt1Boss.h"
#include "KVObj_Rope.h"
#include "KVEnemy_Gun.h"
#include "KalvretEffect.h"
#include "KalvretHud.h"
#include "Resolution.h"
#include "task/VlTask.h"
#include "PlayerEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "Object/AttackWaitMgr.h"
#include "ObjectData.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "PxCaptureOutput.h"
#include "PxError.h"
#include "ObjectResourceFactory.h"
#include "ObjectTypeID.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "RouteListData.h"
#include "RoutePlayer.h"
#include "qnSampleModels.h"
#include "SMStateAttack.h"
#include "SoundRig.h"
#include "SMStateBlain.h"
#include "SMStateBlowBack.h"
#include "SMStateWeaponAction.h"
#include "ZelSlotMgr.h"
#include "collision/gun_collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Kalvret::NativeData;
namespace Res = Kalvret::NativeData::Resource;
using IniFileDecl::g_IniFile_Common;

namespace {

constexpr int kCcdbEntry = 5;   // after the model, three motions and the material motion
// SetUp writes a table under this name and BuildBody loads it for each body, so the soldiers,
// guns, riders and vehicles defined here share the same six actions.
constexpr const char* kTableName = "kalvret/object/soldier.adt";
// The values index the actions of Table(), so the two lists must keep the same order: kBlow is 3,
// the fourth entry there.
enum : int { kIdle, kAttack, kFail, kBlow, kAfter, kSit };
constexpr unsigned kSoldierType = 0;   // not a rider, not the no-move boss

chunkfile::List CharacterChunk()
{
    CcdbRecord body;
    // A single record on node 0, so a body has one hit shape and it sits at the root. That is why
    // the shots below are aimed at roots.
    body.node = 0;
    body.length[0] = 0.3f;
    const std::string ccdb = CcdbWrite({body});
    return {chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()))};
}

// Motions end at frame 30: every action but idle lasts 30 updates.
AdtTable Table()
{
    AdtTable t;
    // One empty set for each action, so no effect or sound of an action adds entries to g_out.
    // Motions are shared (attack and blow both use 1), so the tests compare the playing action and
    // not the motion.
    const std::vector<AdtSet> one(1);
    t.actions = {{"idle", 0, true, one},  {"attack", 1, false, one}, {"fail", 2, false, one},
                 {"blow", 1, false, one}, {"after", 2, false, one},  {"sit", 2, false, one}};
    return t;
}

// What reached the players, the effects and the display, as text.
std::vector<std::string> g_out;
// Answers given by the callbacks below: rage for both players alike, alive for each one, the combo
// count for both alike. SetUp resets them before each test, so a test may leave them changed.
bool g_rage = false;
bool g_alive[2] = {true, true};
int g_combo = 0;
void Out(const std::string& s) { g_out.push_back(s); }
// The lambda runs once, at start-up, and fills a table whose remaining entries stay null. The
// callbacks are plain function pointers and cannot capture anything, so they report through
// globals. An entry reads kind, player, colon, value: ten points for player 0 give score0:10.
const KalvretPlayerMgrFuncs kPlayers = [] {
    KalvretPlayerMgrFuncs f{};
    f.addScore = [](PxSint32 pid, PxSint32 score) { Out("score" + std::to_string(pid) + ":" + std::to_string(score)); };
    f.isRageMode = [](PxSint32) { return g_rage; };
    f.onHitShot = [](PxSint32 pid, PxSint32 kind) { Out("shot" + std::to_string(pid) + ":" + std::to_string(kind)); };
    f.addMedals = [](PxSint32 pid, PxSint32 n) { Out("medal" + std::to_string(pid) + ":" + std::to_string(n)); };
    f.checkPlayerAlive = [](PxSint32 pid, PxBool) { return PxBool(g_alive[pid]); };
    f.damagePlayer = [](PxSint32 pid, const char* name, PxBool) {
        Out("damage" + std::to_string(pid) + ":" + name);
        return PxBool(1);
    };
    // Reads the same flag as checkPlayerAlive, so a test that clears g_alive takes the player out
    // of both questions at once.
    f.canDamagePlayer = [](PxSint32 pid) { return PxBool(g_alive[pid]); };
    f.getFineShotCombo = [](PxSint32, bool) { return PxSint32(g_combo); };
    f.cancelFineShotCombo = [](PxSint32 pid) { Out("cancel" + std::to_string(pid)); };
    return f;
}();
const KalvretEffectFuncs kEffects = {
    [](const char* name, const ZtVectorQNGL&, const ZtVectorQNGL&, float) { Out(std::string("hit:") + name); },
    [](const char* name, const PxMatrix&, const PxMatrix&) { Out(std::string("fx:") + name); },
};
void FineShotNotice(PxSint32 pid, PxSint32 kind) { Out("fine" + std::to_string(pid) + ":" + std::to_string(kind)); }

// A mesh on the strip bank with its gun-collision shape, following the locater.
void BuildBody(BaseObject* obj)
{
    // The order matters: the model is loaded before a motion plays and the locater is attached,
    // and the mesh is in MeshList_ before the action table is loaded, because the table's effect
    // bones are looked up by mesh index. The mesh starts hidden; the body's updates show it later.
    obj->pActionMesh_ = new KalvretActionMesh();
    obj->pActionMesh_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, obj->GetID(), -1,
                                 -1);
    obj->pActionMesh_->SetEnable(false);
    obj->pActionMesh_->PlayMotion(0, 0, 0);
    obj->pActionMesh_->AttachLocater(&obj->Locater_);
    obj->MeshList_.push_back(obj->pActionMesh_->GetCMesh());
    obj->pActionMesh_->LoadActionDataTable(kTableName, obj);
    obj->HitInfo_ = new ObjectHitInfoAdapter();
    obj->HitInfo_->Initialize();
}

void FreeBody(BaseObject* obj)
{
    // Deletes what BuildBody created. A null HitInfo_ does no harm, since delete ignores it; the
    // grenade tests rely on that after removing the hit state themselves.
    delete obj->HitInfo_;
    delete obj->pActionMesh_;
}

// The weapon: held at x = gunX, driven by its holder, shootable on its own.
class TestGun : public BaseObject {
public:
    // Type and id are passed directly, as a gun has no record. x is kept because the position is
    // set anew in each update.
    TestGun(unsigned id, float x) : BaseObject(1000u, id), x_(x) { BuildBody(this); }
    ~TestGun() override { FreeBody(this); }
    void OnInitialize() override
    {
        BaseObject::OnInitialize();
        // Set after the base class has run, so the base cannot overwrite it. Both locaters get the
        // position, so the gun starts at x_ instead of moving there from elsewhere.
        Locater_.vPos_ = MUVECTOR(x_, 0.0f, 0.0f);
        Locater_.UpdateMatrix();
        MoveToLocater_ = Locater_;
    }
    void OnAwake() override
    {
        // A gun's wake initializes it as well, because MakeSoldier hands it straight to the
        // soldier without doing so. The hit shape is attached after the base wake.
        OnInitialize();
        BaseObject::OnAwake();
        HitInfo_->AttachObject(this, meshtest::kBank, kCcdbEntry);
        pActionMesh_->SetMotionSpeed(0.0f);   // the root stays where it is shot at
    }
    void OnUpdate() override
    {
        // Pins the target position before the base update uses it, so the gun stays at (x_, 0, 0)
        // whatever its state or its holder asked for, and a shot aimed there keeps finding it.
        MoveToLocater_.vPos_ = MUVECTOR(x_, 0.0f, 0.0f);
        BaseObject::OnUpdate();
    }

private:
    float x_;
};

// The framework's own soldier kind: one attack, one reaction per part.
template <class Base>
class TestSoldierOf : public Base {
public:
    // Members are reached through this-> because Base is a template parameter and its names are
    // not looked up otherwise. The type is set after the base constructor, so one class can play
    // any soldier kind for code that asks for the type later.
    TestSoldierOf(const IObjectData* rec, unsigned type) : Base(rec)
    {
        this->TypeID_ = type;
        BuildBody(this);
        this->ObjectBriVMVarMgr_.AllocVariable(16);
        // A shot weapon is expected to play kBlow, which the fine-shot test checks. kSit at index
        // 2 would show that the wrong entry was taken.
        this->JusticeShotAction_[0] = this->JusticeShotAction_[1] = kBlow;
        this->JusticeShotAction_[2] = kSit;
        for (int& a : this->GrenadeDamageAction_) a = kBlow;
    }
    ~TestSoldierOf() override { FreeBody(this); }
    void OnInitialize() override
    {
        Base::OnInitialize();
        // Three hit points against a default damage of 1: Body(0) wounds and Body(0, 3) beats at
        // once. The brain's state is requested here and becomes current with the next update of
        // its machine.
        this->MaxHP_ = 3.0f;
        this->AtkTarget_ = ATK_TARGET_1P;
        this->StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&this->StmBlain_, this)), true);
    }
    void OnAwake() override
    {
        Base::OnAwake();
        this->HitInfo_->AttachObject(this, meshtest::kBank, kCcdbEntry);
    }
    // Type 0 a plain attack from StartFrame with its damage at frame 10;
    // type 1 the delayed form, checked at CheckFrame.
    void DoAttack(int Type, int Frame, int CheckFrame) override
    {
        // The queue is emptied before the new state is set, because a dropped flag-down state
        // lowers the flag as it is destroyed. If that happened after the new flag-up had run, the
        // flag would be down during the new attack. After this come flag-up, attack and flag-down,
        // one behind the other.
        SMStateMachine& stm = this->StmAction_;
        while (stm.ReserveStateQueue()) stm.PopStateQueue();
        stm.ChangeState(SMStatePtr(new SMStateAction_DoAttackFlagUp(&stm, this)), true);
        const int target = int(this->GetAttackTarget());
        if (Type == 0) {
            // Frame is the point in the action at which the attack starts and 10 is its damage
            // frame, both counted from the action's beginning. Started at 12, the damage frame is
            // already past and nobody is hurt. kFail replaces kAttack when the target cannot be
            // hurt.
            stm.PushStateQueue(
                SMStatePtr(new SMStateAction_AttackPlayer(&stm, this, kAttack, kFail, 0, 10, target, "T01_GUN", Frame)));
        } else {
            // Here the damage comes 4 frames after the check, so a check at 6 puts it on frame 10.
            // No fail action is passed: the decision falls when the attack is already playing.
            stm.PushStateQueue(SMStatePtr(
                new SMStateAction_AttackPlayerDelay(&stm, this, kAttack, 0, 4, target, "T01_GUN", Frame, CheckFrame)));
        }
        stm.PushStateQueue(SMStatePtr(new SMStateAction_DoAttackFlagDown(&stm, this)));
    }
    // One reaction for all parts: the two inputs are ignored, so a beaten body plays kBlow
    // wherever it was hit.
    void GetDamagePatern(int, int& Action) override { Action = kBlow; }
};
using TestSoldier = TestSoldierOf<KVEnemyObjectWithWeapon>;

// Far enough from the body's root at x = 0 that a shot through one misses the other. Rockets are
// put 30 further out, at 80, where they can be shot on their own too.
constexpr float kGunX = 50.0f;

class ArmedEnemy : public enemystage::EnemyStage {
protected:
    // The drive must exist before a file is written, and the tables must be on it before an object
    // asks for one. The story, rope and rock tables get the same six actions as the soldier's.
    void SetUp() override
    {
        EnemyStage::SetUp();
        ASSERT_TRUE(bank_.Ok());
        ASSERT_NO_FATAL_FAILURE(MakeDrive());
        const std::vector<uint8_t> bytes = AdtWriteTable(Table());
        for (const char* name : {kTableName, "kalvret/object/m0660_rope_00.adt", "kalvret/object/m0520_hol_no.adt",
                                 "kalvret/object/m0510_trv_no.adt",
                                 "kalvret/object/m0650_rock_st1.adt", "kalvret/object/m102_rock_fl.adt"})
            WriteFile(name, bytes);
        ASSERT_NO_FATAL_FAILURE(StartStage(&kPlayers, &kEffects, 1));
        KalvretSetFineShotFunc(FineShotNotice);
        // The framework's own weapons: no weapon object's states, whatever
        // an earlier start-up registered.
        SetWeaponActionFuncs(nullptr);
        SetHumanGunMaker(nullptr);
        // The amounts let an entry be traced to its rule: 10 for a hit, 20 for an additional one,
        // 100 for a beating, 40 for a quick shot, 130 and 180 for the two weapon shots. The combo
        // bonus is the rate times the combo, so a combo of 3 at 20 gives 60.
        g_IniFile_Common.ScoreHitEnemy = 10;
        g_IniFile_Common.ScoreAdditionalAttack = 20;
        g_IniFile_Common.ScoreBeatEnemy = 100;
        g_IniFile_Common.ScoreBeatEnemyRage = 300;
        g_IniFile_Common.ScoreQuickShot = 40;
        g_IniFile_Common.ScoreJusticeShot = 130;
        g_IniFile_Common.ScoreHiroicShot = 180;
        g_IniFile_Common.ScoreAddComboRate = 20;
        g_IniFile_Common.ScoreExplosionHitEnemy = 150;
        g_IniFile_Common.ScoreHitRock = 10;
        // Small numbers keep the frame-by-frame tests short: 3 combo hits, a window of 5 frames
        // and a fade of 4 steps, whose alphas 0.75, 0.5 and 0.25 a float holds exactly.
        g_IniFile_Common.ComboAttackEnableNum = 3;
        g_IniFile_Common.ComboAttackEnableFrame = 5;
        g_IniFile_Common.EnemyVanishFrame = 45;
        g_IniFile_Common.EnemyVanishingFrame = 4;
        g_IniFile_Common.FinalBlowBackVanishFrame = 10;
        g_IniFile_Common.FineShotVanishFrame = 12;
        g_IniFile_Common.EnemyDefaultG = 0.0f;
        g_IniFile_Common.FlashFrame = 2;
        g_IniFile_Common.GrenadeExplosionRadius = 30.0f;
        g_IniFile_Common.EnemyGrenadeGChangeFrame = 45;
        // A range of 1 leaves 0 as the only draw, so the knock-back shake adds nothing random.
        for (PxSint32* r : {&g_IniFile_Common.HitShakeY_Rand, &g_IniFile_Common.HitShakeRotX_Rand,
                            &g_IniFile_Common.HitShakeRotY_Rand, &g_IniFile_Common.HitShakeRotZ_Rand})
            *r = 1;
        // Starting the stage may already have reported something, so the record is emptied last.
        g_out.clear();
        g_rage = false;
        g_alive[0] = g_alive[1] = true;
        g_combo = 0;
    }

    // A record of the id and type on one straight curve along z, length long,
    // with a label at its start (and with secondLabel one at 0.8 of it); it
    // outlives its objects.
    ObjectData_BinFile& StraightRecord(PxSint32 id, PxSint32 type, float length = 3.0f, bool secondLabel = false)
    {
        // A deque keeps references to its elements valid while it grows at the end, and objects
        // hold on to their record by such a reference. A vector could move the records away from
        // under them.
        ObjectData_BinFile& rec = recs_.emplace_back();
        rec.Set(id, type);
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        // The inner control points lie at one and two thirds of the length, which makes the curve
        // run evenly: at parameter t it is at t * length. So the second label's distance and
        // parameter agree: for a length of 100 it sits at 80 with parameter 0.8.
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, length / 3.0f),
                                        MUVECTOR(0, 0, length * 2.0f / 3.0f), MUVECTOR(0, 0, length)));
        path.AddLabel(0.0f, 0.0f);
        if (secondLabel) path.AddLabel(0.8f * length, 0.8f);
        return rec;
    }

    // A soldier (with its gun unless noGun) registered, woken and shown.
    template <class Soldier = TestSoldier>
    Soldier* MakeSoldier(unsigned type = kSoldierType, bool withGun = true)
    {
        // Each soldier on its own record: IDs 9, 10, ... on a straight path.
        ObjectData_BinFile& rec = StraightRecord(PxSint32(9 + recs_.size()), 0);
        // The manager takes the soldier over and deletes it when it is cleared, while the gun
        // stays with guns_. The gun is set before the wake, so the wake can already deal with it.
        auto* s = new Soldier(&rec, type);
        mgr_.AddObject(s);
        if (withGun) {
            guns_.push_back(std::make_unique<TestGun>(900 + unsigned(guns_.size()), kGunX));
            s->pGun_ = guns_.back().get();
        }
        Wake(s);
        return s;
    }
    void Wake(BaseObject* s)
    {
        // The hooks run in the order initialize, sleep, wake, update. Two updates are made here,
        // so the one at the start of the next Frame is the third, the first in which a shot can
        // hit. g_out is cleared last to drop what the wake itself reported.
        s->OnInitialize();
        s->OnSleep();
        s->OnAwake();
        // The root stays at the origin, where the shots go; attacks that
        // must play out set the speed back to 1.
        s->GetActionMesh()->SetMotionSpeed(0.0f);
        s->OnUpdate();   // shown (and shootable) from the third update after the wake
        s->OnUpdate();
        g_out.clear();
    }
    // One frame: the update that places the meshes for the collision pass,
    // the shots (attacker, damage, type, on which object's root), then the move.
    struct Shot {
        PxUint32 who;
        PxSint32 damage;
        GC_ATK_TYPE type;
        BaseObject* at;   // null: the soldier itself
    };
    void Frame(BaseObject* s, std::vector<Shot> shots = {})
    {
        // The shots are fired after the meshes are placed and before OnMove, which evaluates the
        // hits, so a shot shows its result within the same Frame.
        PlaceForShots(s);
        for (const Shot& shot : shots) ShootThrough(RootOf(shot.at ? shot.at : s), shot.who, shot.damage, shot.type);
        s->OnMove();
    }
    void Frames(BaseObject* s, int n)
    {
        for (int i = 0; i < n; ++i) Frame(s);
    }
    static Shot Body(PxUint32 who, PxSint32 damage = 1) { return {who, damage, GC_ATK_TYPE_GUN, nullptr}; }
    // Aims at the gun's own root, away from the body, so it is the gun's hit shape that is struck.
    // The soldier has to notice the hit through pGun_.
    static Shot Gun(KVEnemyObjectWithWeapon* s, PxUint32 who) { return {who, 1, GC_ATK_TYPE_GUN, s->pGun_}; }
    // Asks whether the sleep has been requested, not whether it has happened. Frame drives the
    // object directly, so it can still be updated after this turns true.
    bool Sleeping(const BaseObject* s) const { return mgr_.GetSleepReserveList().count(s->GetID()) != 0; }

    // The stage-1 boss rock with its banks (the rock's and its pieces'), registered; null when a bank failed.
    KVObj_RockSt1Boss* MakeBossRock()
    {
        using meshtest::MaterialMotionChunk;
        using meshtest::NodeMotionChunk;
        using meshtest::StripModelChunk;
        // The list returned by CharacterChunk is a temporary, so its one chunk is copied out at
        // once.
        const chunkfile::Bytes ccdb = *CharacterChunk()[0];
        // The rock's bank: collision 0, model 0, material entry 2, motions from 3 (entry 8 the rock's).
        chunkfile::List rock = {ccdb, StripModelChunk(), MaterialMotionChunk()};
        // Entries 0 to 2 are the collision, the model and the material motion, so these ten
        // motions take 3 to 12 and cover entry 8.
        for (int k = 0; k < 10; ++k) rock.push_back(NodeMotionChunk(0));
        // The pieces' bank: models 2..5, collisions 2..5, motions 18..21.
        chunkfile::List pieces = {StripModelChunk(), StripModelChunk(), ccdb, ccdb, ccdb, ccdb};
        // Two models and four collisions fill entries 0 to 5. The four models added here are
        // entries 6 to 9, the third to sixth model of the bank and so its numbers 2 to 5. The 14
        // motions behind them take 10 to 23 and cover 18 to 21.
        for (int k = 0; k < 4; ++k) pieces.push_back(StripModelChunk());
        for (int k = 0; k < 14; ++k) pieces.push_back(NodeMotionChunk(0));
        if (!bank_.LoadAt(124, chunkfile::Pxca({rock})) ||
            !bank_.LoadAt(KVObj_RockSt1Boss::kPieceBank, chunkfile::Pxca({pieces})))
            return nullptr;
        ObjectData_BinFile& rec = StraightRecord(330, 117);
        // Type 117 leads the factory to the boss rock. The cast gives null for any other object,
        // and the callers check for null.
        auto* r = dynamic_cast<KVObj_RockSt1Boss*>(CreateKalvretObject(&rec));
        if (r) mgr_.AddObject(r);
        return r;
    }

    // Members are destroyed in reverse order: the guns first, then the records, then the bank. So
    // the guns give up their meshes while the bank they came from still exists.
    meshtest::MeshBankRunning bank_{CharacterChunk()};
    std::deque<ObjectData_BinFile> recs_;   // outlive the objects made from them
    std::vector<std::unique_ptr<TestGun>> guns_;
};

using Outs = std::vector<std::string>;

}  // namespace

// ---- attacks ------------------------------------------------------------------------

TEST_F(ArmedEnemy, AnAttackRaisesTheFlagDamagesAtItsFrameAndLowersTheFlagAtItsEnd)
{
    TestSoldier* s = MakeSoldier();
    // MakeSoldier stops the motion, and an action that does not advance would not reach its end.
    // Speed 1 lets the attack play out, so that flag-down gets its turn.
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    s->DoAttack(0, 0, 0);
    // All damage frames are collected, not just the first, so a second hit in the same attack
    // would fail the comparison with {10}.
    std::vector<int> damageFrames;
    int flagDownFrame = -1;
    for (int f = 0; f < 40; ++f) {
        g_out.clear();
        Frame(s);
        if (f == 0) {
            EXPECT_TRUE(s->IsDoAttack_);
            EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_ATTACKPLAYER);
            EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), kAttack);
        }
        for (const std::string& o : g_out)
            if (o == "damage0:T01_GUN") damageFrames.push_back(f);
        if (flagDownFrame < 0 && !s->IsDoAttack_) flagDownFrame = f;
    }
    EXPECT_EQ(damageFrames, std::vector<int>{10});
    // The flag has to stay up well past the damage frame. 20 checks that without tying down the
    // exact frame at which the action ends.
    EXPECT_GT(flagDownFrame, 20);
    EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_NULL);
}

// Under control the path's actions start on a switch between following and
// going to a label, and when a script changes the action; an unchanged action,
// or an equal one on a switch, keeps playing.
TEST_F(ArmedEnemy, UnderControlStartsThePathsActionsOnASwitchOrAChangeOnly)
{
    // A long path with a second label, so the soldier follows it for a while.
    auto* s = new TestSoldier(&StraightRecord(300, 0, 100.0f, true), kSoldierType);
    // This soldier has no gun and needs its own record, so MakeSoldier is not used. A length of
    // 100 and a speed of 0.01 keep it far from the path's end during the test.
    mgr_.AddObject(s);
    Wake(s);
    s->UsePathTrace_ = true;
    s->PathTraceSpeed_ = s->GotoPathLabelSpeed_ = 0.01f;
    s->PathTraceAction_ = kAttack;
    s->GotoPathLabelAction_ = kFail;
    Frame(s);   // entered with the go-to action, then following: the trace action
    KalvretActionMesh* am = s->GetActionMesh();
    ASSERT_EQ(s->GetPathPlayer()->GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_EQ(am->GetPlayingAction(), kAttack);
    am->PlayAction(kSit, 0);   // a restart would replace it
    Frame(s);
    EXPECT_EQ(am->GetPlayingAction(), kSit) << "an unchanged action is not restarted";
    s->PathTraceAction_ = kBlow;
    Frame(s);
    ASSERT_EQ(s->GetPathPlayer()->GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_EQ(am->GetPlayingAction(), kBlow) << "a script's change is started";
    // The go-to action is made equal to the trace action in use, kBlow, and kSit is then put on by
    // hand. If the switch to the go-to status started kBlow again, kSit would be gone.
    s->GotoPathLabelAction_ = kBlow;
    am->PlayAction(kSit, 0);
    s->GetPathPlayer()->SetGotoLabel(1);
    Frame(s);
    ASSERT_EQ(s->GetPathPlayer()->GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL);
    EXPECT_EQ(am->GetPlayingAction(), kSit) << "equal actions keep playing on a switch";
}

TEST_F(ArmedEnemy, AttacksThatCannotHurtPlayTheFailActionAndDealNoDamage)
{
    // A start at 12 is behind damage frame 10, so kAttack plays but cannot hurt. A dead target
    // turns the attack into kFail and moves the target to the other player. Both and nobody are
    // not one player to be hurt, so they fail as well and stay as they are.
    const struct {
        const char* name;
        unsigned target;
        bool alive0;
        int start;
        int action;
        unsigned targetAfter;
    } cases[] = {
        {"start past the attack frame", ATK_TARGET_1P, true, 12, kAttack, ATK_TARGET_1P},
        {"target died before the attack", ATK_TARGET_1P, false, 0, kFail, ATK_TARGET_2P},
        {"both players", ATK_TARGET_BOTH, true, 0, kFail, ATK_TARGET_BOTH},
        {"nobody", ATK_TARGET_NONE, true, 0, kFail, ATK_TARGET_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSoldier* s = MakeSoldier();
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        s->SetAttackTarget(c.target);
        g_alive[0] = c.alive0;
        s->DoAttack(0, c.start, 0);
        Frame(s);
        EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), c.action);
        Frames(s, 39);
        // rfind with position 0 looks at the start of the string alone, so this tests for the
        // prefix "damage".
        for (const std::string& o : g_out) EXPECT_EQ(o.rfind("damage", 0), std::string::npos) << o;
        EXPECT_EQ(s->GetAttackTarget(), c.targetAfter);
        EXPECT_FALSE(s->IsDoAttack_);
        g_alive[0] = true;
        // A fresh soldier for the next case; the manager deletes the one just used.
        mgr_.ClearObject();
    }
}

TEST_F(ArmedEnemy, ADelayedAttackDecidesAtItsCheckFrameAndHurtsAfterIt)
{
    TestSoldier* s = MakeSoldier();
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    s->DoAttack(1, 0, 6);   // checked at 6, damage 4 frames later
    int damageFrame = -1;
    for (int f = 0; f < 40; ++f) {
        g_out.clear();
        Frame(s);
        for (const std::string& o : g_out)
            if (o == "damage0:T01_GUN") damageFrame = f;
    }
    EXPECT_EQ(damageFrame, 10);
    // A target dead at the check: no damage, aimed at the other player from then on.
    TestSoldier* t = MakeSoldier();
    t->GetActionMesh()->SetMotionSpeed(1.0f);
    t->DoAttack(1, 0, 6);
    // Frames 0 to 4 pass with the player alive; the player goes before the check at 6. The attack
    // is therefore already running when it finds its target gone.
    Frames(t, 5);
    g_alive[0] = false;
    g_out.clear();
    Frames(t, 30);
    for (const std::string& o : g_out) EXPECT_EQ(o.rfind("damage", 0), std::string::npos) << o;
    EXPECT_EQ(t->GetAttackTarget(), unsigned(ATK_TARGET_2P));
}

TEST_F(ArmedEnemy, ANewSequenceOverAQueuedOneLeavesTheFlagUp)
{
    TestSoldier* s = MakeSoldier();
    s->DoAttack(0, 0, 0);
    Frame(s);
    s->DoAttack(0, 0, 0);   // the old flag-down is destroyed before the new flag-up
    Frame(s);
    EXPECT_TRUE(s->IsDoAttack_);
}

// A sleep drops a pending flag-up state, which raises the flag as it goes:
// the next wake starts without it.
// A sequence thrown away before its end (the queue emptied) still lowers the
// flag: the dropped flag-down state lowers it as it goes.
TEST_F(ArmedEnemy, ADroppedFlagDownStateLowersTheFlag)
{
    TestSoldier* s = MakeSoldier();
    s->DoAttack(0, 0, 0);
    Frame(s);
    ASSERT_TRUE(s->IsDoAttack_);
    // Of the three states flag-up has passed and the attack is current, so the one left in the
    // queue is flag-down. Popping it destroys it, and the flag falls without another update.
    ASSERT_EQ(s->GetActionStateMachine()->ReserveStateQueue(), 1u);
    s->GetActionStateMachine()->PopStateQueue();
    EXPECT_FALSE(s->IsDoAttack_);
}

TEST_F(ArmedEnemy, AnAttackAskedForJustBeforeASleepLeavesNoFlagAfterTheWake)
{
    TestSoldier* s = MakeSoldier();
    s->DoAttack(0, 0, 0);   // flag-up pending, attack and flag-down queued
    s->OnSleep();
    Wake(s);
    EXPECT_FALSE(s->IsDoAttack_);
}

namespace {
// Records, as it goes, whether its object is still an enemy.
class WitnessState : public SMStateBase {
public:
    WitnessState(SMStateMachine* stm, BaseObject* obj, int* seen) : SMStateBase(STID_NULL, stm), obj_(obj), seen_(seen) {}
    // While an object is being destroyed its dynamic type falls back to the base as the derived
    // parts go. If the states were released as late as BaseObject's destructor, the cast would
    // give null and 0 would be written. The int must outlive the state; the test starts it at -1,
    // which would mean never destroyed.
    ~WitnessState() override { *seen_ = dynamic_cast<KVEnemyObject*>(obj_) ? 1 : 0; }
    void OnEnter() override {}
    void OnUpdate() override {}
    void OnExit() override {}

private:
    BaseObject* obj_;
    int* seen_;
};
}  // namespace

// The states go while the enemy is whole: the attack-flag states write into
// it from their destructors.
TEST_F(ArmedEnemy, DeletingAnEnemyReleasesItsStatesWhileItIsStillAnEnemy)
{
    TestSoldier* s = MakeSoldier();
    int queued = -1, pending = -1, current = -1;
    // The three witnesses cover the ways a machine can hold a state: current (applied by the Frame
    // below), queued, and pending, that is requested but not yet applied.
    s->GetActionStateMachine()->ChangeState(SMStatePtr(new WitnessState(s->GetActionStateMachine(), s, &current)), true);
    Frame(s);
    s->GetActionStateMachine()->PushStateQueue(SMStatePtr(new WitnessState(s->GetActionStateMachine(), s, &queued)));
    s->GetBlainStateMachine()->ChangeState(SMStatePtr(new WitnessState(s->GetBlainStateMachine(), s, &pending)), true);
    // DoAttack empties the queue, so the queued witness goes here already, while the enemy is
    // whole. In its place come a pending flag-up and a queued flag-down, whose destructors write
    // into the enemy when ClearObject deletes it.
    s->DoAttack(0, 0, 0);
    mgr_.ClearObject();
    EXPECT_EQ(current, 1);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(pending, 1);
}

TEST_F(ArmedEnemy, AThrowStartedPastItsAwakeFrameShowsTheGrenadeAtOnceAndTheThrowStartsItsFlight)
{
    TestSoldier* s = MakeSoldier();
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    TestGun grenade(950, 80.0f);
    delete grenade.HitInfo_;   // the grenades' collision bank is not in the strip bank
    // Null, so that the delete in FreeBody does nothing.
    grenade.HitInfo_ = nullptr;
    grenade.OnInitialize();
    grenade.OnSleep();
    grenade.GetActionMesh()->SetEnable(false);
    SMStateMachine& stm = *s->GetActionStateMachine();
    // The 3 is the frame the throw action starts at, and the 60 is the length of the flight, found
    // again as RestFrame_ below. The throw falls on frame 8, so 5 frames remain, and the six
    // frames run here reach it.
    stm.ChangeState(SMStatePtr(new SMStateAction_ThrowGrenade(&stm, s, &grenade, kAttack, 0, 8, 0, 3, 60, 2)), true);
    Frame(s);
    EXPECT_TRUE(grenade.GetActionMesh()->GetCMesh()->GetEnable());
    for (int f = 1; f < 6; ++f) Frame(s);
    EXPECT_NE(grenade.GetActionStateMachine()->GetNowStateID(), STID_ACT_FRONT_MOVE);   // requested, not yet applied
    // The grenade is not set as the soldier's weapon, so nothing else runs its machine. This
    // update makes the requested flight current.
    grenade.GetActionStateMachine()->Update();
    EXPECT_EQ(grenade.GetActionStateMachine()->GetNowStateID(), STID_ACT_FRONT_MOVE);
    auto* flight = static_cast<SMStateGrenadeAction_Approach*>(grenade.GetActionStateMachine()->GetNowState().get());
    EXPECT_EQ(flight->RestFrame_, 60);
    EXPECT_EQ(flight->pParentObj_, s);
}

// Start and check frames come from stage scripts: at the ends of the int range
// the countdowns stop there instead of overflowing, and an attack started that
// far past (or before) its frames neither hurts nor throws.
TEST_F(ArmedEnemy, AttackCountdownsFromScriptFramesAtTheEndsOfTheIntRange)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The countdown to the check is the check frame less the start frame; in the marker test 6
    // less 2 gives 4. For {-1, kMax} that would be 2^31, one more than an int holds. For {kMax, 0}
    // it is far below zero, so the check is long past.
    const struct {
        int frame, check;
    } delayed[] = {{kMax, 0}, {0, kMin}, {-1, kMax}, {kMin, kMax}, {kMax, kMax}};
    for (const auto& c : delayed) {
        SCOPED_TRACE(std::to_string(c.frame) + ", " + std::to_string(c.check));
        TestSoldier* s = MakeSoldier();
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        s->DoAttack(1, c.frame, c.check);
        g_out.clear();
        // The attack action ends by itself after 30 updates, whatever the countdowns say. After 40
        // the machine is therefore empty and flag-down has run.
        Frames(s, 40);
        for (const std::string& o : g_out) EXPECT_EQ(o.rfind("damage", 0), std::string::npos) << o;
        EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_NULL);
        EXPECT_FALSE(s->IsDoAttack_);
    }

    // A start at kMax is behind the frame at which the grenade appears, so it shows at once. A
    // start at kMin leaves billions of frames to wait. Neither throws: the first is already past
    // the throw frame, the second does not get there before the action ends.
    const struct {
        int start;
        bool shownAtOnce;
    } throws[] = {{kMax, true}, {kMin, false}};
    for (const auto& c : throws) {
        SCOPED_TRACE(c.start);
        TestSoldier* s = MakeSoldier();
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        TestGun grenade(951, 80.0f);
        delete grenade.HitInfo_;
        grenade.HitInfo_ = nullptr;
        grenade.OnInitialize();
        grenade.OnSleep();
        grenade.GetActionMesh()->SetEnable(false);
        SMStateMachine& stm = *s->GetActionStateMachine();
        stm.ChangeState(SMStatePtr(new SMStateAction_ThrowGrenade(&stm, s, &grenade, kAttack, 0, 8, 0, c.start, 60, 2)),
                        true);
        Frame(s);
        EXPECT_EQ(grenade.GetActionMesh()->GetCMesh()->GetEnable() != 0, c.shownAtOnce);
        Frames(s, 40);
        grenade.GetActionStateMachine()->Update();
        EXPECT_NE(grenade.GetActionStateMachine()->GetNowStateID(), STID_ACT_FRONT_MOVE) << "never thrown";
        EXPECT_EQ(stm.GetNowStateID(), STID_NULL);
    }
}

// ---- hits, beatings, blow-backs ----------------------------------------------------

TEST_F(ArmedEnemy, AWoundScoresKnocksBackAndFlashes)
{
    TestSoldier* s = MakeSoldier();
    // One damage out of three hit points is a wound: the score, the hit effect, then the shot
    // report with kind 0. Comparing the whole list also proves that nothing else was reported,
    // such as a beating.
    Frame(s, {Body(0)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "hit:EF_3D_HT_ENEMY", "shot0:0"}));
    EXPECT_GT(s->GetActionMesh()->GetCMesh()->GetFlashFrame(), 0u);
    EXPECT_EQ(s->isKnockBack_, 1);
    EXPECT_TRUE(s->IKHeightOn_);
    FrameRateMgr_SetSkipFrames(1);
    Frame(s);
    EXPECT_EQ(s->isKnockBack_, 1) << "the shake repeats while frames are skipped";
    FrameRateMgr_SetSkipFrames(0);
    Frame(s);
    EXPECT_EQ(s->isKnockBack_, 0);
    EXPECT_FALSE(s->IKHeightOn_) << "restored";
    EXPECT_EQ(s->GetBlainStateMachine()->GetNowStateID(), STID_BLA_KALVRET_UNDER_CONTROL);
    g_rage = true;
    g_out.clear();
    Frame(s, {Body(1)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "shot1:0"})) << "no hit effect in rage mode";
}

// The flash takes the common record's length and its colour with alpha
// first; every hit shakes the gameplay camera straight up by the strength of
// its kind, for CameraShakeFrame frames, unless the stage switched that off.
TEST_F(ArmedEnemy, HitsFlashInTheCommonColourAndShakeTheCameraUpUnlessSwitchedOff)
{
    // First the camera manager, then a task system, then the control manager as a task in it,
    // which sets the global pCamCtrlMgr. The end goes the other way: dropping the task system
    // destroys the control manager and clears the global, and after that the camera manager is
    // shut down.
    CamMgrInit();
    auto tasks = std::make_unique<VlTaskSystem>();
    new_CamCtrlMgr(new VlTask(tasks.get()));
    ASSERT_NE(pCamCtrlMgr, nullptr);
    g_IniFile_Common.FlashFrame = 7;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};   // alpha, red, green, blue
    std::copy(std::begin(colour), std::end(colour), g_IniFile_Common.FlashColor);
    g_IniFile_Common.CameraShakeNormal = 2.5f;
    g_IniFile_Common.CameraShakeFineShot = 5.0f;
    g_IniFile_Common.CameraShakeFrame = 9.0f;
    PxVector none(0.0f, 0.0f, 0.0f);

    enum Kind { kWound, kFineShot, kBeating };
    const struct {
        const char* name;
        Kind kind;
        float strength;
    } cases[] = {{"wound", kWound, 2.5f}, {"fine shot", kFineShot, 5.0f}, {"beating", kBeating, 2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSoldier* s = MakeSoldier();
        // Zeroes the shake left by the case before, so the values read back belong to this hit.
        CamCtrlMgr_SetShake(&none, 0.0f, 0, 0, 0.0f);
        // The fine shot comes from player 1 and goes to the gun; the other two come from player 0
        // and go to the body, where 3 damage beats and 1 wounds. A beating shakes with the normal
        // strength, the shot weapon with the fine-shot one.
        Frame(s, {c.kind == kFineShot ? Gun(s, 1) : Body(0, c.kind == kBeating ? 3 : 1)});
        // The variables start with values that differ from the expected ones, so a getter that
        // left one unwritten would be noticed.
        PxVector amp(9.0f, 9.0f, 9.0f);
        PxFloat32 frames = 0.0f;
        PxAngle rot = 1;
        PxSint32 type = -1;
        ASSERT_TRUE(CamCtrlMgr_GetShakeParam(&amp, &frames, &rot, &type));
        EXPECT_EQ(amp.x, 0.0f);
        EXPECT_EQ(amp.y, c.strength);
        EXPECT_EQ(amp.z, 0.0f);
        EXPECT_EQ(frames, 9.0f);
        EXPECT_EQ(rot, 0);
        EXPECT_EQ(type, CAMSHAKE_SWING);
        if (c.kind == kWound) {
            CMesh* mesh = s->GetActionMesh()->GetCMesh();
            EXPECT_EQ(mesh->GetFlashFrame(), 7u);
            DvColorReal flash{};
            mesh->GetFlashCol(&flash);
            // The parameter's colour is ordered alpha, red, green, blue. Red is therefore its
            // second number, 0.5, and alpha its first, 0.25.
            EXPECT_EQ(flash.r, 0.5f);
            EXPECT_EQ(flash.g, 0.75f);
            EXPECT_EQ(flash.b, 1.0f);
            EXPECT_EQ(flash.a, 0.25f);
        }
        // Soldiers first, then guns: a soldier holds a plain pointer to its gun and must not
        // outlive it.
        mgr_.ClearObject();
        guns_.clear();
    }

    // A global switch. It is set back right after the two shots and before the expectation, so
    // later tests shake again even when this one fails.
    g_UseEnemyDamageShake = 0;
    CamCtrlMgr_SetShake(&none, 0.0f, 0, 0, 0.0f);
    TestSoldier* quiet = MakeSoldier();
    Frame(quiet, {Body(0)});
    Frame(quiet, {Gun(quiet, 0)});
    g_UseEnemyDamageShake = 1;
    EXPECT_FALSE(CamCtrlMgr_GetShakeParam(nullptr, nullptr, nullptr, nullptr)) << "no hit shakes the camera";
    tasks.reset();
    EXPECT_EQ(pCamCtrlMgr, nullptr);
    CamMgrExit();
}

// A sleep leaves no queued state, both machines in the empty state and no
// damage on a hit state that is still attached.
TEST_F(ArmedEnemy, ASleepEmptiesBothMachinesAndTheDamage)
{
    // A gun stands in for a general object: a soldier would react to the hits and change its own
    // states, while here the damage and both machines are left to the test.
    TestGun obj(960, kGunX);
    Wake(&obj);
    Frame(&obj, {Body(0)});
    Frame(&obj, {Body(1)});
    ASSERT_EQ(obj.GetHitInfo()->GetDamage(0), 1.0f);
    ASSERT_EQ(obj.GetHitInfo()->GetDamage(1), 1.0f);
    // Both machines get a requested change and a queued state, so the sleep has to clear both
    // kinds.
    for (SMStateMachine* stm : {obj.GetBlainStateMachine(), obj.GetActionStateMachine()}) {
        stm->ChangeState(SMStatePtr(new SMStateAction_BlowBackAfter(stm, &obj, kIdle)), true);
        stm->PushStateQueue(SMStatePtr(new SMStateAction_BlowBackAfter(stm, &obj, kIdle)));
    }
    obj.OnSleep();
    for (SMStateMachine* stm : {obj.GetBlainStateMachine(), obj.GetActionStateMachine()}) {
        EXPECT_EQ(stm->ReserveStateQueue(), 0u);
        EXPECT_EQ(stm->GetNowStateID(), STID_NULL);
        // An update would apply a change that was still waiting. The state staying STID_NULL shows
        // that there was none.
        stm->Update();
        EXPECT_EQ(stm->GetNowStateID(), STID_NULL) << "no change left pending";
    }
    EXPECT_EQ(obj.GetHitInfo()->GetTotalDamage(), 0.0f);
    EXPECT_EQ(obj.GetBriVMTaskManager()->GetTaskNum(), size_t(0));
}

TEST_F(ArmedEnemy, ABeatingBlowsBackClosesTheWindowFadesOutAndSleepsTheSoldier)
{
    g_IniFile_Common.EnemyVanishFrame = 10;   // fade from combo frame 12: alphas 1, .75, .5, .25
    TestSoldier* s = MakeSoldier();
    s->MedalNum_ = 2;
    Frame(s, {Body(0, 3)});
    // The hit scores first, then the beating pays 100 and hands out the soldier's two medals, and
    // the shot report comes last.
    EXPECT_EQ(g_out, (Outs{"score0:10", "hit:EF_3D_HT_ENEMY", "score0:100", "medal0:2", "shot0:0"}));
    EXPECT_EQ(s->GetBlainStateMachine()->GetNowStateID(), STID_BLA_SAMPLESOLDIER_DAMAGE);
    EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK) << "entered in the same frame";
    EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), kBlow);
    EXPECT_EQ(s->AdditionalAttackNum_, 1);

    std::vector<float> alphas;
    int cancelFrame = -1, restFrame = -1, sleepFrame = -1;
    // Notes the frame of each event: the combo cancelled, the action machine empty, the sleep
    // requested. Alpha is recorded when it changes, so the frames before the fade leave no entry.
    for (int f = 1; f < 40 && sleepFrame < 0; ++f) {
        g_out.clear();
        const float before = s->GetActionMesh()->GetCMesh()->GetAlpha();
        Frame(s);
        const float after = s->GetActionMesh()->GetCMesh()->GetAlpha();
        if (after != before) alphas.push_back(after);
        if (std::find(g_out.begin(), g_out.end(), "cancel0") != g_out.end()) cancelFrame = f;
        if (restFrame < 0 && s->GetActionStateMachine()->GetNowStateID() == STID_NULL) restFrame = f;
        if (Sleeping(s)) sleepFrame = f;
    }
    EXPECT_EQ(cancelFrame, 5) << "the window closes at ComboAttackEnableFrame";
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f}));
    // The fade begins at frame 12 with alpha 1 and has four steps, so frames 13, 14 and 15 show
    // 0.75, 0.5 and 0.25. At 16 the next value would be 0, and the blow-back ends instead.
    EXPECT_EQ(restFrame, 16) << "ends when the next alpha would be 0.01 or less";
    EXPECT_EQ(sleepFrame, restFrame + 1);
}

// The blow-back turns the body about Y only, stops the easing of all four
// locaters (5 frames) and the aiming, and gives the easing back when it ends.
TEST_F(ArmedEnemy, ABlowBackTurnsOnlyAboutYStopsEasingAndAimingAndGivesTheEasingBack)
{
    TestSoldier* s = MakeSoldier();
    // Easing switched on with 7 frames differs from what the blow-back sets (off, 5 frames), so
    // finding these values again at the end proves that they were kept and given back.
    s->SetLocaterRotIntrpEnable(true);
    s->SetLocaterRotIntrpFrame(7);
    s->IKHeightOn_ = s->IKAimOn_ = true;
    MUQUATER pitch, yaw;
    MUQUATERRotationAxis(&pitch, MUVECTOR(1.0f, 0.0f, 0.0f), 0.6f);
    MUQUATERRotationAxis(&yaw, MUVECTOR(0.0f, 1.0f, 0.0f), 0.8f);
    // Combines a lean about X with a turn about Y. face is the resulting forward direction laid
    // flat and brought back to unit length: the direction that must survive when the lean is taken
    // away.
    s->MoveToLocater_.qRot_ = yaw * pitch;
    MUVECTOR face = RotateVec3_FromQuaternion(s->MoveToLocater_.qRot_, MUVECTOR(0.0f, 0.0f, 1.0f));
    face.y = 0.0f;
    MUVECTORNormalize(&face, face);
    Frame(s, {Body(0, 3)});
    ASSERT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK);
    const ObjectLocater* locaters[] = {&s->Locater_, &s->MoveFromLocater_, &s->MoveToLocater_, &s->CalcTempLocater_};
    for (const ObjectLocater* l : locaters) {
        EXPECT_FALSE(l->GetRotIntrpEnable());
        EXPECT_EQ(l->GetRotIntrpFrame(), 5u);
    }
    const MUVECTOR now = RotateVec3_FromQuaternion(s->MoveToLocater_.qRot_, MUVECTOR(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(now.x, face.x, 1e-5f);
    EXPECT_NEAR(now.y, 0.0f, 1e-5f);
    EXPECT_NEAR(now.z, face.z, 1e-5f);
    EXPECT_FALSE(s->IKHeightOn_);
    EXPECT_FALSE(s->IKAimOn_);
    EXPECT_EQ(s->IKAimOffSpeed_, 1.0f);
    // Runs until the blow-back has ended, with 40 frames as the limit. The assertion below tells
    // the two ways out apart.
    for (int f = 0; f < 40 && s->GetActionStateMachine()->GetNowStateID() != STID_NULL; ++f) Frame(s);
    ASSERT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_NULL);
    for (const ObjectLocater* l : locaters) {
        EXPECT_TRUE(l->GetRotIntrpEnable());
        EXPECT_EQ(l->GetRotIntrpFrame(), 7u);
    }
}

TEST_F(ArmedEnemy, ComboHitsReactOnTheFirstAndFinalHitAndTheMiddleOneByChance)
{
    // The fixture's window is 5 frames; 30 leaves ample time for three hits in successive frames.
    g_IniFile_Common.ComboAttackEnableFrame = 30;
    // A rate is a chance in percent: the draw modulo 100 below it reacts, so
    // none at 0 or below and all at 100 or above.
    const struct { int rate; bool reacts; } cases[] = {{0, false}, {100, true}, {-5, false}, {150, true}};
    for (const auto& [rate, reacts] : cases) {
        SCOPED_TRACE(rate);
        TestSoldier* s = MakeSoldier();
        s->DamageActionChangeRate_ = rate;
        Frame(s, {Body(0, 3)});
        // A new reaction means a new state object, so comparing the addresses of the current
        // states tells whether a hit changed it. The pointers are compared and not followed, since
        // the earlier state may be gone by then.
        const SMStateBase* first = s->GetBlainStateMachine()->GetNowState().get();
        Frame(s, {Body(0)});
        const SMStateBase* second = s->GetBlainStateMachine()->GetNowState().get();
        EXPECT_EQ(second != first, reacts);
        Frame(s, {Body(0)});
        // The beating was combo hit 1 and the limit is 3, so this third hit is the last one
        // allowed and its state carries the final blow-back.
        auto* final = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(final, nullptr);
        EXPECT_NE(final, second);
        EXPECT_TRUE(final->IsFinalBlowBack_);
        EXPECT_TRUE(s->IsDamageEnable_);
        Frame(s);   // the final blow closes the window in its first update
        EXPECT_FALSE(CanBeShot(s));
        mgr_.ClearObject();
    }
}

TEST_F(ArmedEnemy, AHitPastTheComboLimitOnlyScores)
{
    TestSoldier* s = MakeSoldier();
    // Puts the soldier beyond its hit points by hand, without a reaction, and with the combo hits
    // used up. The shot then pays 10 for the hit and 20 as an additional attack, but the brain
    // does not change and no shot report follows.
    s->HitInfo_->SetDamage(0, s->MaxHP_ + 0.01f);
    s->AdditionalAttackNum_ = 3;   // ComboAttackEnableNum hits so far
    Frame(s, {Body(0)});
    EXPECT_FALSE(s->IsDamageEnable_);
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:20", "hit:EF_3D_HT_ENEMY"}));
    EXPECT_EQ(s->GetBlainStateMachine()->GetNowStateID(), STID_BLA_KALVRET_UNDER_CONTROL);
}

TEST_F(ArmedEnemy, AQuickShotAndAScriptKill)
{
    TestSoldier* s = MakeSoldier();
    // With a quick-shot time set, a body shot that beats at once is a quick shot: 40 points, then
    // the bonus of 3 * 20 = 60, then 100 for the beating. The shot report has kind 1 and the
    // notice kind 0.
    s->QuickShotFrame_ = 50;
    g_combo = 3;
    Frame(s, {Body(1, 3)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "hit:EF_3D_HT_ENEMY", "shot1:1", "score1:40", "score1:60", "score1:100",
                           "fine1:0", "hit:EF_3D_HT_QUICK"}));
    EXPECT_EQ(s->FineShotType_, 0);
    EXPECT_TRUE(s->IsDamageFineShot_);

    TestSoldier* k = MakeSoldier();
    // Damage above the maximum together with KillFlag_ is a beating without a shooter: the soldier
    // enters its damage state, and no player is credited.
    k->HitInfo_->SetDamage(0, k->MaxHP_ + 0.01f);
    k->KillFlag_ = true;
    Frame(k);
    EXPECT_EQ(g_out, Outs{}) << "a script kill scores nothing";
    EXPECT_EQ(k->GetBlainStateMachine()->GetNowStateID(), STID_BLA_SAMPLESOLDIER_DAMAGE);
}

TEST_F(ArmedEnemy, AShotWeaponIsAFineShotOnceAndFliesOutOfTheHand)
{
    // The inputs differ in QuickShotFrame_ alone: 0 makes the shot weapon a justice shot worth
    // 130, 30 a heroic one worth 180. The score of 0 in both lists is the combo bonus, rate 20
    // times a combo of 0.
    const struct {
        const char* name;
        int quick;
        Outs out;
        int type;
    } cases[] = {
        {"justice", 0,
         {"score0:10", "hit:EF_3D_HT_ENEMY", "shot0:2", "score0:130", "score0:0", "score0:100",
          "hit:EF_3D_HT_JUSTICE", "fine0:1"},
         1},
        {"heroic", 30,
         {"score0:10", "hit:EF_3D_HT_ENEMY", "shot0:3", "score0:180", "score0:0", "score0:100",
          "hit:EF_3D_HT_HEROIC", "fine0:2"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSoldier* s = MakeSoldier();
        s->QuickShotFrame_ = c.quick;
        Frame(s, {Gun(s, 0)});
        EXPECT_EQ(g_out, c.out);
        EXPECT_EQ(s->FineShotType_, c.type);
        EXPECT_TRUE(s->IsDamageGun_ && s->IsDamageFineShot_);
        // The shot struck the gun with a damage of 1, yet a fine shot brings the soldier's own
        // damage up to its maximum.
        EXPECT_GE(s->HitInfo_->GetTotalDamage(), s->MaxHP_);
        auto* brain = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(brain, nullptr);
        EXPECT_TRUE(brain->IsFineShotBlowBack_);
        EXPECT_EQ(brain->BlowBackAction_, kBlow);
        // The gun's new state is requested in the first frame and found running after the second.
        Frame(s);
        EXPECT_EQ(s->pGun_->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK) << "the gun flies";
        mgr_.ClearObject();
        guns_.clear();
    }
}

// Common parameters at the ends of the int range (the reader takes any int):
// the combo bonus, the combo limit and the knock-back shake stop at the end
// of the range instead of overflowing.
TEST_F(ArmedEnemy, CommonParametersAtTheEndsOfTheIntRangeStopThere)
{
    const struct {
        PxSint32 rate, limit, combo;
        const char* bonus;   // what the combo bonus scores; null: only the hit counts
    } cases[] = {
        {INT32_MAX, 3, 3, "score0:2147483647"},
        {INT32_MIN, 3, 3, "score0:-2147483648"},
        {20, INT32_MIN, 3, nullptr},
    };
    // 3 * INT32_MAX and 3 * INT32_MIN do not fit an int, so the ends of the range are expected as
    // scores. In the last case the combo limit is below any count, and the shot at the weapon pays
    // and reports as a plain hit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        g_IniFile_Common.ScoreAddComboRate = c.rate;
        g_IniFile_Common.ComboAttackEnableNum = c.limit;
        g_combo = c.combo;
        TestSoldier* s = MakeSoldier();
        Frame(s, {Gun(s, 0)});
        if (c.bonus) {
            EXPECT_NE(std::find(g_out.begin(), g_out.end(), c.bonus), g_out.end());
        } else {
            EXPECT_EQ(g_out, (Outs{"score0:10", "hit:EF_3D_HT_ENEMY", "shot0:0"}));
        }
        mgr_.ClearObject();
        guns_.clear();
    }
    g_IniFile_Common.ComboAttackEnableNum = 3;
    // Base and range are both at the maximum, so base plus draw can come near twice what an int
    // holds. The angle itself is not compared; the knock-back has to pass and end as usual.
    for (PxSint32* base : {&g_IniFile_Common.HitShakeRotX_Base, &g_IniFile_Common.HitShakeRotY_Base,
                           &g_IniFile_Common.HitShakeRotZ_Base}) *base = INT32_MAX;
    for (PxSint32* r : {&g_IniFile_Common.HitShakeRotX_Rand, &g_IniFile_Common.HitShakeRotY_Rand,
                        &g_IniFile_Common.HitShakeRotZ_Rand}) *r = INT32_MAX;
    // The shake's angle (base plus a draw below the range) is summed in the
    // sanitizer build's checked arithmetic during the knock-back.
    TestSoldier* s = MakeSoldier();
    Frame(s, {Body(0)});
    ASSERT_EQ(s->isKnockBack_, 1);
    Frame(s);
    EXPECT_EQ(s->isKnockBack_, 0);

    // Rock counters that would pass the end stop there.
    g_IniFile_Common.St1RockHP = 3;
    g_IniFile_Common.DamageHitRockNormal = INT32_MIN;
    KVObj_RockSt1Boss* r = MakeBossRock();
    ASSERT_NE(r, nullptr);
    // The same steps as in Wake, so that the update inside the first Frame is the third and the
    // rock can be shot in it.
    r->OnInitialize();
    r->OnSleep();
    r->OnAwake();
    r->GetActionMesh()->SetMotionSpeed(0.0f);
    r->OnUpdate();
    r->OnUpdate();
    for (PxUint32 who : {0u, 1u, 0u, 1u}) Frame(r, {Body(who)});
    EXPECT_EQ(r->P1Damage_, INT32_MIN);
    EXPECT_EQ(r->P2Damage_, INT32_MIN);
    EXPECT_FALSE(r->IsBroken());
}

// A fine-shot or final blow-back starts its combo frame at the window's length
// from the parameter file; at the top of the int range the count goes on as the
// 32-bit counter it is (no fade from then on) and the blow-back still ends.
TEST_F(ArmedEnemy, AComboWindowAtTheTopOfTheIntRangeStillEndsTheBlowBack)
{
    g_IniFile_Common.ComboAttackEnableFrame = INT32_MAX;
    TestSoldier* s = MakeSoldier();
    Frame(s, {Gun(s, 0)});   // a justice shot: the fine-shot blow-back
    ASSERT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK);
    int f = 0;
    // f counts the frames up to the sleep request. The motion stands still and no fade starts, so
    // the blow-back runs into its own limit of about 300 frames, and 320 leaves room for that.
    for (; f < 320 && !Sleeping(s); ++f) Frame(s);
    EXPECT_TRUE(Sleeping(s));
    // The counter began at INT32_MAX and grew by one in each of the f frames. The sum is formed
    // unsigned, where wrapping is defined, and then read as an int: INT32_MAX + 1 shows as
    // INT32_MIN.
    EXPECT_EQ(s->AdditionalAttackFrame_, int(PxUint32(INT32_MAX) + PxUint32(f)));
}

TEST_F(ArmedEnemy, AWeaponShotAgainOnlyScoresTheHit)
{
    TestSoldier* s = MakeSoldier();
    // Marks the weapon as shot before. Another hit on it then counts like a wound: 10 points,
    // report kind 0 and no fine-shot type.
    s->IsDamageGun_ = true;
    Frame(s, {Gun(s, 1)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "hit:EF_3D_HT_ENEMY", "shot1:0"}));
    EXPECT_EQ(s->FineShotType_, -1);
}

TEST_F(ArmedEnemy, BlastsThrowTheSoldierAndASuicideBlastPaysBothPlayers)
{
    TestSoldier* s = MakeSoldier();
    // The shot carries id 0, yet both players get 150. There is neither a hit effect nor a shot
    // report with this blast.
    Frame(s, {{0, 20, GC_ATK_TYPE_SUICIDE, nullptr}});
    EXPECT_EQ(g_out, (Outs{"score0:150", "score1:150"}));
    auto* brain =
        dynamic_cast<SMStateBlain_SampleSoldier_GrenadeDamage*>(s->GetBlainStateMachine()->GetNowState().get());
    ASSERT_NE(brain, nullptr);
    EXPECT_FALSE(brain->NeedShake_);
    EXPECT_TRUE(brain->FallDown_);
    EXPECT_NE(dynamic_cast<SMStateAction_BlowBackGrenade*>(s->GetActionStateMachine()->GetNowState().get()), nullptr);
    EXPECT_FALSE(s->IsDamageEnable_);

    TestSoldier* b = MakeSoldier();
    // A blast of the other type pays its own player alone, here player 1, and does report a shot.
    Frame(b, {{1, 20, GC_ATK_TYPE_BOW, nullptr}});
    EXPECT_EQ(g_out, (Outs{"score1:100", "score1:300", "shot1:0"}));
}

// A blast blow-back falls under the stronger gravity from the change frame on,
// moves by its whole speed, and on the floor keeps its vertical speed but loses
// half of its horizontal one each frame (brake 0.5).
TEST_F(ArmedEnemy, ABlastBlowBackFallsUnderTwoGravitiesAndBrakesOnTheFloor)
{
    g_IniFile_Common.EnemyGrenadeGChangeFrame = 3;
    TestSoldier* s = MakeSoldier();
    SMStateMachine& brain = *s->GetBlainStateMachine();
    brain.ChangeState(SMStatePtr(new SMState_NULL(&brain)), true);   // no path moves it
    brain.Update();
    // Puts the floor out of reach, so the four updates below are free of it.
    s->CurrentHeight_ = -1.0e30f;
    SMStateMachine& stm = *s->GetActionStateMachine();
    const SMStatePtr blow(new SMStateAction_BlowBackGrenade(&stm, s, kBlow, MUVECTOR(1.0f, 0.5f, 2.0f), 0.5f, 0.1f,
                                                            0.2f, true, false));
    stm.ChangeState(blow, true);
    auto* state = static_cast<SMStateAction_BlowBackGrenade*>(blow.get());
    // From 0.5 three steps of 0.1 give 0.4, 0.3 and 0.2; the fourth falls on frame 3, takes 0.2
    // and gives 0.
    const float vy[] = {0.4f, 0.3f, 0.2f, 0.0f};   // 0.1 a frame before frame 3, 0.2 from it
    for (float v : vy) {
        const MUVECTOR before = s->MoveToLocater_.vPos_;
        stm.Update();
        EXPECT_NEAR(state->SpeedVec_.y, v, 1e-6f);
        if (stm.GetNowStateID() != STID_ACT_BLOWBACK) break;
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.x - before.x, 1.0f);
        EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.z - before.z, 2.0f);
    }
    ASSERT_EQ(stm.GetNowStateID(), STID_ACT_BLOWBACK);
    // Puts the floor 10 above the body, as if it had fallen through. The next update must lift it
    // onto the floor and halve x from 1 to 0.5 and z from 2 to 1, while y goes on from 0 to -0.2.
    s->CurrentHeight_ = s->MoveToLocater_.vPos_.y + 10.0f;
    stm.Update();
    EXPECT_FLOAT_EQ(s->MoveToLocater_.vPos_.y, s->CurrentHeight_) << "held up by the floor";
    EXPECT_FLOAT_EQ(state->SpeedVec_.x, 0.5f);
    EXPECT_FLOAT_EQ(state->SpeedVec_.z, 1.0f);
    EXPECT_NEAR(state->SpeedVec_.y, -0.2f, 1e-6f) << "the vertical speed is not braked";
    stm.Update();
    EXPECT_FLOAT_EQ(state->SpeedVec_.x, 0.25f);
}

// The kinds that throw or fire wait for their projectiles after a blast: the
// grenadiers for their grenade (both weapons), the rocket soldiers for their
// launcher and rocket; every other kind does not wait.
TEST_F(ArmedEnemy, ABlastWaitsForTheProjectilesOfTheKindsThatThrowOrFire)
{
    const struct {
        unsigned type;
        bool waits, grenadier;
    } cases[] = {{OBJ_TYPE_SOVIETSOLDIER04, true, true},   {OBJ_TYPE_SOVIETSOLDIER04B, true, true},
                 {OBJ_TYPE_SOVIETSOLDIER07, true, false},  {OBJ_TYPE_SOVIETSOLDIER12, true, false},
                 {OBJ_TYPE_SOVIETSOLDIER07B, true, false}, {OBJ_TYPE_SOVIETSOLDIER12B, true, false},
                 {kSoldierType, false, false},             {OBJ_TYPE_SOVIETSOLDIER05, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TestSoldier* s = MakeSoldier(c.type);
        Frame(s, {{0, 20, GC_ATK_TYPE_BOW, nullptr}});
        SMStateBase* now = s->GetActionStateMachine()->GetNowState().get();
        // The waiting state is a kind of the blast state, so this check holds for all cases. The
        // cast to the waiting class below tells them apart.
        ASSERT_NE(dynamic_cast<SMStateAction_BlowBackGrenade*>(now), nullptr);
        auto* wait = dynamic_cast<SMStateAction_BlowBackGrenadeWait*>(now);
        EXPECT_EQ(wait != nullptr, c.waits);
        if (!wait) continue;
        EXPECT_EQ(wait->pGun1_, s->pGun_);
        // A grenadier waits for the one thing it throws, so both pointers name the same object. A
        // rocket soldier's second one is what GetSecondWeapon gives.
        EXPECT_EQ(wait->pGun2_, c.grenadier ? s->pGun_ : s->GetSecondWeapon());
    }
}

// Updates of a blow-back state put straight onto the action machine until it
// ends (at most 400).
int UpdatesUntilTheBlowBackEnds(SMStateMachine& stm)
{
    int updates = 0;
    // The first update is the one that applies the requested change, so the state cannot be tested
    // before it: the loop would stop at once. That entering update is counted as well.
    do {
        stm.Update();
        ++updates;
    } while (stm.GetNowStateID() == STID_ACT_BLOWBACK && updates < 400);
    return updates;
}

// On a looping action a body that does not fade stays whole and ends the
// blow-back in its 301st update; a fading one ends with its fade, except that
// the grenade wait fades down to its last step and still runs the 300 frames.
TEST_F(ArmedEnemy, ABlowBackThatNeverEndsItsActionEndsInItsThreeHundredAndFirstUpdate)
{
    enum Kind { Plain, Grenade, GrenadeWait };
    const struct {
        Kind kind;
        bool fades;
        int updates;   // 0: before the 300 frames
    } cases[] = {{Plain, false, 301}, {Plain, true, 0},        {Grenade, false, 301},
                 {Grenade, true, 0},  {GrenadeWait, true, 301}};
    // kIdle loops and the speed is zero, so the action's end cannot finish the state. What remains
    // is the fade, switched through DeadWithAlpha_, or the limit of 300 frames.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind) * 2 + int(c.fades));
        TestSoldier* s = MakeSoldier();
        SMStateMachine& brain = *s->GetBlainStateMachine();
        brain.ChangeState(SMStatePtr(new SMState_NULL(&brain)), true);   // no path moves it
        brain.Update();
        s->DeadWithAlpha_ = c.fades;
        SMStateMachine& stm = *s->GetActionStateMachine();
        const MUVECTOR still(0.0f, 0.0f, 0.0f);
        SMStateBase* state = nullptr;
        if (c.kind == Plain) state = new SMStateAction_BlowBack(&stm, s, kIdle, still, 0.0f, false, false);
        if (c.kind == Grenade)
            state = new SMStateAction_BlowBackGrenade(&stm, s, kIdle, still, 0.0f, 0.0f, 0.0f, false, false);
        if (c.kind == GrenadeWait)
            state = new SMStateAction_BlowBackGrenadeWait(&stm, s, kIdle, still, 0.0f, 0.0f, 0.0f, false, nullptr,
                                                          nullptr, false);
        // The smart pointer takes the raw state over and keeps a hold on it for the rest of the
        // pass, also after the machine has moved on.
        const SMStatePtr blow(state);
        stm.ChangeState(blow, true);
        const int updates = UpdatesUntilTheBlowBackEnds(stm);
        const float alpha = s->GetActionMesh()->GetCMesh()->GetAlpha();
        if (c.updates) {
            EXPECT_EQ(updates, c.updates);
        } else {
            EXPECT_LT(updates, 300);
        }
        if (!c.fades) {
            EXPECT_EQ(alpha, 1.0f) << "a body that does not fade stays whole";
        } else if (c.kind == GrenadeWait) {
            // With four steps the alphas are 1, 0.75, 0.5 and 0.25. The step to 0 is not taken, so
            // the body stays at 0.25 until the wait is over.
            EXPECT_FLOAT_EQ(alpha, 1.0f / float(g_IniFile_Common.EnemyVanishingFrame)) << "the last step above 0.01";
        }
    }
}

// The long-alpha blow-back of the boss closes the combo window without
// cancelling the players' fine-shot combos; the plain one cancels them.
TEST_F(ArmedEnemy, TheLongAlphaBlowBackLeavesTheFineShotCombosRunning)
{
    for (const bool longAlpha : {false, true}) {
        SCOPED_TRACE(longAlpha);
        TestSoldier* s = MakeSoldier();
        SMStateMachine& brain = *s->GetBlainStateMachine();
        brain.ChangeState(SMStatePtr(new SMState_NULL(&brain)), true);
        brain.Update();
        // Player 0 did the damage and it was no fine shot: in this situation the plain blow-back
        // cancels that player's combo. Without the fade the state outlasts the window.
        s->Is1PDamage_ = true;
        s->IsDamageFineShot_ = false;
        s->DeadWithAlpha_ = false;
        SMStateMachine& stm = *s->GetActionStateMachine();
        const MUVECTOR still(0.0f, 0.0f, 0.0f);
        SMStatePtr blow(longAlpha ? static_cast<SMStateBase*>(new SMStateAction_BlowBack_LongAlpha(&stm, s, kIdle, still,
                                                                                                   0.0f, false))
                                  : new SMStateAction_BlowBack(&stm, s, kIdle, still, 0.0f, false, false));
        stm.ChangeState(blow, true);
        g_out.clear();
        // The window is 5 frames, so this makes 8 updates: enough to pass its end and far from the
        // limit of 300.
        for (int f = 0; f <= g_IniFile_Common.ComboAttackEnableFrame + 2; ++f) stm.Update();
        ASSERT_EQ(stm.GetNowStateID(), STID_ACT_BLOWBACK);
        EXPECT_GT(s->AdditionalAttackFrame_, g_IniFile_Common.ComboAttackEnableFrame) << "the window has closed";
        const bool cancelled = std::find(g_out.begin(), g_out.end(), "cancel0") != g_out.end();
        EXPECT_EQ(cancelled, !longAlpha);
    }
}

TEST_F(ArmedEnemy, TheNoMoveBossKeepsItsPlace)
{
    TestSoldier* s = MakeSoldier(OBJ_TYPE_SOVIETSOLDIER09_BOSS);
    const MUVECTOR before = s->MoveToLocater_.vPos_;
    Frame(s, {Body(0, 3)});
    EXPECT_NE(dynamic_cast<SMStateAction_BlowBack_NoMove*>(s->GetActionStateMachine()->GetNowState().get()), nullptr);
    EXPECT_FALSE(s->IsDamageEnable_);
    Frames(s, 3);
    EXPECT_EQ(s->MoveToLocater_.vPos_.x, before.x);
    EXPECT_EQ(s->MoveToLocater_.vPos_.z, before.z);
    // x and z stay as they were throughout, but a floor 2 above the body still lifts it by exactly
    // that much.
    s->CurrentHeight_ = s->MoveToLocater_.vPos_.y + 2.0f;
    Frame(s);
    EXPECT_EQ(s->MoveToLocater_.vPos_.y, s->CurrentHeight_) << "still held above the floor";
}

// A blast on a body already fading goes on from its alpha: the fade frames
// left are the fade's length times the alpha.
TEST_F(ArmedEnemy, ABlastOnAFadingBodyGoesOnFromItsAlpha)
{
    // The fade has 4 frames. An alpha of 0.5 leaves 4 * 0.5 = 2 of them. 0.95 is above 0.9, counts
    // as a whole body and gets the full 4.
    for (float alpha : {0.5f, 0.95f}) {
        SCOPED_TRACE(alpha);
        TestSoldier* s = MakeSoldier();
        s->GetActionMesh()->GetCMesh()->SetAlpha(alpha);
        SMStateMachine& stm = *s->GetActionStateMachine();
        const SMStatePtr blow(new SMStateAction_BlowBackGrenade(&stm, s, kBlow, MUVECTOR(0.0f, 0.0f, 0.0f), 0.9f,
                                                                0.0f, 0.0f, false, false));
        stm.ChangeState(blow, true);
        stm.Update();
        auto* state = static_cast<SMStateAction_BlowBackGrenade*>(blow.get());
        const float length = float(g_IniFile_Common.EnemyVanishingFrame);
        EXPECT_EQ(state->MaxFrame_, length);
        EXPECT_FLOAT_EQ(state->CurrentVanishFrame_, alpha <= 0.9f ? length * alpha : length);
    }
}

namespace {

// The soldier blown back waiting for `rocket`, sent flying from its holder
// (its mesh shown or hidden); true when the rocket is in its flight state.
bool StartWeaponWait(TestSoldier* s, TestGun* rocket, bool shown)
{
    // The rocket is shown while it is sent off and gets the wanted visibility after its flight
    // state has been entered. The soldier's waiting state is requested last, once the rocket is
    // known to fly; otherwise there would be nothing to wait for.
    rocket->OnInitialize();
    rocket->GetActionMesh()->SetEnable(true);
    SMStateMachine* rs = rocket->GetActionStateMachine();
    rs->ChangeState(SMStatePtr(new SMStateRPGBulletAction_Approach(rs, rocket, s->pGun_, s, 90, 1.0f)), true);
    rs->Update();
    rocket->GetActionMesh()->SetEnable(shown);
    if (!IsWeaponFlying(rocket)) return false;
    SMStateMachine* brain = s->GetBlainStateMachine();
    brain->ChangeState(SMStatePtr(new SMStateBlain_SampleSoldier_Damage_WeaponWait(
                           brain, s->GetActionStateMachine(), s, rocket, MUVECTOR(0, 0, 0), 0.0f, kBlow, kAfter,
                           false, false)),
                       true);
    return true;
}

}  // namespace

TEST_F(ArmedEnemy, AWeaponWaitBlowBackWaitsForTheFlyingWeaponPastThreeHundredFrames)
{
    TestSoldier* s = MakeSoldier();
    TestGun rocket(951, 80.0f);
    ASSERT_TRUE(StartWeaponWait(s, &rocket, true));
    SMStateMachine* rs = rocket.GetActionStateMachine();
    // Longer than the 300 frames that end the other blow-backs, so it must be the flying rocket
    // that holds the soldier.
    Frames(s, 320);
    EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK);
    EXPECT_FALSE(Sleeping(s));
    // Sends the rocket back to the launcher. The rocket is not one of this soldier's weapons, so
    // its machine is updated by hand below to apply the change; in the soldier's next frame the
    // wait is over.
    ReturnWeaponToHolder(&rocket, s->pGun_, MUVECTOR(0, 0, 0), 5);
    rs->Update();
    EXPECT_EQ(rs->GetNowStateID(), STID_ACT_IDLING);
    Frame(s);
    EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACKAFTER) << "then the after action";
    Frames(s, 40);
    EXPECT_TRUE(Sleeping(s));
}

// A weapon in its flight state whose mesh is hidden no longer holds the body.
TEST_F(ArmedEnemy, AWeaponWaitBlowBackDoesNotWaitForAHiddenWeapon)
{
    TestSoldier* s = MakeSoldier();
    TestGun rocket(951, 80.0f);
    ASSERT_TRUE(StartWeaponWait(s, &rocket, false));
    Frames(s, 320);
    // The flight state is the same as in the test before and only the mesh differs, so the wait
    // must look at both.
    EXPECT_TRUE(IsWeaponFlying(&rocket));
    EXPECT_NE(s->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK);
    Frames(s, 40);
    EXPECT_TRUE(Sleeping(s));
}

TEST_F(ArmedEnemy, ADamageStateGivesBackTheTokenAndStopsTheScripts)
{
    TestSoldier* s = MakeSoldier();
    // The target is chosen before the flag is set, as the flag counts for one player: here it
    // makes IsAttacking_2P true. The beating must clear the soldier's side and the global variable
    // of player 2 as well.
    s->SetAttackTarget(ATK_TARGET_2P);
    s->SetAttackFlag(1);
    ASSERT_TRUE(s->IsAttacking_2P());
    Frame(s, {Body(0, 3)});
    EXPECT_FALSE(s->IsAttacking());
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(Res::GLOBAL_VAR_ATTACK_P2).GetIntVal(), 0);
}

// ---- rocket soldier ----------------------------------------------------------------

using TestRocketSoldier = TestSoldierOf<KVEnemyObjectWithRPG>;

TEST_F(ArmedEnemy, ARocketShotDownInFlightExplodesAndReturnsHiddenToTheLauncher)
{
    auto* s = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER07);
    TestGun rocket(952, kGunX + 30.0f);
    s->pGun2_ = &rocket;
    // MakeSoldier has already woken the soldier, but without a rocket. Waking it again after
    // pGun2_ is set brings the rocket in.
    Wake(s);
    SMStateMachine* rs = rocket.GetActionStateMachine();
    rs->ChangeState(SMStatePtr(new SMStateRPGBulletAction_Approach(rs, &rocket, s->pGun_, s, 90, 1.0f)), true);
    rs->Update();
    g_out.clear();
    Frame(s, {{1, 1, GC_ATK_TYPE_GUN, &rocket}});
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:0", "fx:EF_3D_EXP_M_A"}));
    Frame(s);   // the rocket's machine runs in its holder's update
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].PlayerID_, 1);
    EXPECT_EQ(rs->GetNowStateID(), STID_ACT_IDLING);
    EXPECT_TRUE(s->IsDamageEnable_) << "the soldier itself is untouched";
    EXPECT_EQ(s->GetSecondWeapon(), &rocket);
    // The rocket is a local variable and goes at the end of the test, while the soldier lives on
    // in the manager. The pointer is cleared so that it cannot be followed later.
    s->pGun2_ = nullptr;
}

// The held rocket shot by player 1: a fine shot on the soldier (no medals),
// then the rocket explodes in its hands for player 1; both weapons hidden.
TEST_F(ArmedEnemy, AHeldRocketShotIsAFineShotAndExplodesForItsShooter)
{
    auto* s = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER07);
    TestGun rocket(952, kGunX + 30.0f);
    s->pGun2_ = &rocket;
    s->MedalNum_ = 3;
    Wake(s);
    // The shooter has id 0, and the explosion below carries the same id. The hit effect and the
    // report come before the scores here, unlike with the shot gun of a plain soldier, and the
    // three medals are not handed out.
    Frame(s, {{0, 1, GC_ATK_TYPE_GUN, &rocket}});
    EXPECT_EQ(g_out, (Outs{"hit:EF_3D_HT_ENEMY", "shot0:2", "score0:10", "score0:130", "score0:0", "score0:100",
                           "hit:EF_3D_HT_JUSTICE", "fine0:1", "fx:EF_3D_EXP_M_A"}));
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].PlayerID_, 0) << "the rocket explodes for its shooter";
    EXPECT_EQ(s->FineShotType_, 1);
    EXPECT_TRUE(s->IsDamageGun_ && s->IsDamageFineShot_ && s->Is1PDamage_);
    EXPECT_FALSE(s->pGun_->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_FALSE(rocket.GetActionMesh()->GetCMesh()->GetEnable());

    s->pGun2_ = nullptr;

    // A soldier whose weapon was shot already: its launcher shot again only shows the hit.
    auto* again = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER07);
    again->IsDamageGun_ = true;
    Frame(again, {Gun(again, 1)});
    EXPECT_EQ(g_out, (Outs{"hit:EF_3D_HT_ENEMY"}));
    EXPECT_EQ(again->FineShotType_, -1);
}

// A wound flashes the soldier, and its weapons only while they fly.
TEST_F(ArmedEnemy, AWoundedRocketSoldierFlashesItsWeaponsOnlyInFlight)
{
    auto* s = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER07);
    TestGun rocket(952, kGunX + 30.0f);
    s->pGun2_ = &rocket;
    Wake(s);
    const auto flash = [](BaseObject* o) { return o->GetActionMesh()->GetCMesh()->GetFlashFrame(); };
    Frame(s, {Body(0)});
    EXPECT_GT(flash(s), 0u);
    EXPECT_EQ(flash(s->pGun_), 0u) << "the held launcher";
    EXPECT_EQ(flash(&rocket), 0u) << "the held rocket";
    SMStateMachine* rs = rocket.GetActionStateMachine();
    // Puts the rocket into its flight state directly, without playing an attack. From here on it
    // must flash together with its soldier, while the launcher still does not.
    rs->ChangeState(SMStatePtr(new SMStateRPGBulletAction_Approach(rs, &rocket, s->pGun_, s, 90, 1.0f)), true);
    rs->Update();
    ASSERT_EQ(rs->GetNowStateID(), STID_ACT_FRONT_MOVE);
    Frame(s, {Body(0)});
    EXPECT_GT(flash(s), 0u);
    EXPECT_GT(flash(&rocket), 0u) << "the rocket in flight";
    EXPECT_EQ(flash(s->pGun_), 0u);
    s->pGun2_ = nullptr;
}

TEST_F(ArmedEnemy, ARocketSoldierBeatingWaitsForItsRocketAndGivesNoMedals)
{
    auto* s = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER07);
    s->MedalNum_ = 3;
    Frame(s, {Body(0, 3)});
    // There is no medal entry although MedalNum_ is 3, and the beating's 100 comes before the shot
    // report. Brain and action are both the waiting variants although no rocket was set.
    EXPECT_EQ(g_out, (Outs{"score0:10", "hit:EF_3D_HT_ENEMY", "score0:100", "shot0:0"}));
    EXPECT_NE(dynamic_cast<SMStateBlain_SampleSoldier_Damage_WeaponWait*>(s->GetBlainStateMachine()->GetNowState().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<SMStateAction_BlowBack_WeaponWait*>(s->GetActionStateMachine()->GetNowState().get()),
              nullptr);
}

// ---- riders ------------------------------------------------------------------------

namespace {

class TestVehicle : public KVEnemyObjectParent {
public:
    // The vehicle is not made from a record, so it gets its type and id directly.
    // SetEnableAllObject counts its calls, so showCalls tells a parent that shows itself once from
    // one that does so in each update.
    TestVehicle(unsigned id) : KVEnemyObjectParent(500u, id) { BuildBody(this); }
    ~TestVehicle() override { FreeBody(this); }
    void DoAttack(int, int, int) override {}
    void SetEnableAllObject() override
    {
        ++showCalls;
        pActionMesh_->SetEnable(true);
    }
    int showCalls = 0;
};
using TestRider = TestSoldierOf<KVEnemyObjectChildWithWeapon>;

}  // namespace

TEST_F(ArmedEnemy, RidersAttachOnceFollowTheirParentAndKeepTheirPlaceWhenDetached)
{
    TestVehicle parent(700);
    parent.OnInitialize();
    parent.OnAwake();
    auto* rider = MakeSoldier<TestRider>(OBJ_TYPE_RIDER_FIRST, false);
    parent.AddChild(rider, 1);
    // The second call must change nothing: one entry in the list and one attachment.
    parent.AddChild(rider, 1);
    ASSERT_EQ(parent.ChildList_.size(), 1u);
    EXPECT_TRUE(rider->IsAttached_);
    EXPECT_FALSE(rider->NeedKalvretPosUpdate_);
    EXPECT_EQ(rider->GetParentObject(), &parent);

    // Three updates, because a body is shown from its third one on. The rider is placed in the
    // same updates.
    for (int i = 0; i < 3; ++i) parent.OnUpdate();
    EXPECT_EQ(parent.showCalls, 1) << "shown through SetEnableAllObject once the first renders pass";
    // Elements 12 to 14 of a matrix are its translation, so the rider's target position has to
    // equal the bone's place.
    MUMATRIX bone;
    GetBoneMatrix(&parent, &bone, MUVECTOR(0, 0, 0), 1);
    EXPECT_FLOAT_EQ(rider->MoveToLocater_.vPos_.x, bone.m[12]);
    EXPECT_FLOAT_EQ(rider->MoveToLocater_.vPos_.y, bone.m[13]);

    // A sleeping rider is skipped and stays attached.
    rider->OnSleep();
    const float x = rider->Locater_.vPos_.x;
    // Moves the parent by 10 in both locaters. If the sleeping rider were still placed, its x
    // would change as well.
    parent.Locater_.vPos_.x += 10.0f;
    parent.MoveToLocater_.vPos_.x += 10.0f;
    parent.OnUpdate();
    EXPECT_EQ(rider->Locater_.vPos_.x, x);
    EXPECT_TRUE(rider->IsAttached_);

    rider->OnAwake();
    rider->DetachParent();
    EXPECT_TRUE(parent.ChildList_.empty());
    EXPECT_FALSE(rider->IsAttached_);
    EXPECT_TRUE(rider->IsMatrixInited_) << "keeps its last anchor";
    // The rider keeps the last matrix it hung on and goes on using it, so without a parent it
    // stays where it was left.
    const MUMATRIX anchor = rider->CurrentZeroPoint_;
    rider->OnUpdate();
    EXPECT_EQ(rider->MoveToLocater_.vPos_.x, anchor.m[12]);
}

TEST_F(ArmedEnemy, ReservedAndDeadRidersAreDetachedAndADeletedParentIsNeverFollowed)
{
    // On the heap, because the test deletes the parent itself to see what becomes of its rider.
    auto* parent = new TestVehicle(701);
    parent->OnInitialize();
    parent->OnAwake();
    auto* rider = MakeSoldier<TestRider>(OBJ_TYPE_RIDER_FIRST, false);
    parent->AddChild(rider, 1);
    parent->OnUpdate();

    // Detaching is put off: the request goes onto a list that DetachReservedChildObject works off.
    // An attached rider moves inside its parent's update, so it can ask for this without changing
    // the list the parent is going through.
    ReserveDetachChildObject(rider);
    EXPECT_TRUE(rider->IsAttached_) << "held until the next frame's flush";
    DetachReservedChildObject();
    EXPECT_FALSE(rider->IsAttached_);
    EXPECT_TRUE(parent->ChildList_.empty());

    // A rider that detaches when it dies reserves itself at its blow-back.
    parent->AddChild(rider, 1);
    rider->DetachIfDead_ = true;
    Frame(rider, {Body(0, 3)});
    parent->OnUpdate();   // the attached rider moves inside its parent's update
    EXPECT_EQ(GetDetachReservedChildObjList(), std::vector<KVEnemyObjectChildWithWeapon*>{rider});
    EXPECT_FALSE(rider->FirstDead_);
    // Empties the list without detaching, so the rider is still attached when the parent is
    // deleted and it falls to the deletion to let it go.
    ClearExplosionAndDetachList();

    delete parent;
    EXPECT_EQ(rider->GetParentObject(), nullptr);
    EXPECT_FALSE(rider->IsAttached_);
    rider->OnUpdateFromParent();   // nothing left to follow
}

// A script may move a rider from one parent to another without detaching it
// first: it then rides the second parent only.
TEST_F(ArmedEnemy, ARiderAttachedToASecondParentLeavesTheFirst)
{
    auto* first = new TestVehicle(702);
    TestVehicle second(703);
    for (TestVehicle* v : {first, &second}) {
        v->OnInitialize();
        v->OnAwake();
    }
    auto* rider = MakeSoldier<TestRider>(OBJ_TYPE_RIDER_FIRST, false);
    first->AddChild(rider, 1);
    // Attaching to the second vehicle has to take the rider off the first one's list. If it stayed
    // there, deleting the first vehicle would reach a rider that belongs to another by then and
    // cut it loose.
    second.AddChild(rider, 1);
    EXPECT_TRUE(first->ChildList_.empty());
    ASSERT_EQ(second.ChildList_.size(), 1u);

    delete first;
    EXPECT_EQ(rider->GetParentObject(), &second);
    EXPECT_TRUE(rider->IsAttached_);
    second.OnUpdate();
    MUMATRIX bone;
    GetBoneMatrix(&second, &bone, MUVECTOR(0, 0, 0), 1);
    EXPECT_FLOAT_EQ(rider->MoveToLocater_.vPos_.x, bone.m[12]);

    // The second vehicle is a local and the rider is not, so the link is undone before the vehicle
    // goes out of scope.
    rider->DetachParent();
    EXPECT_TRUE(second.ChildList_.empty());
}

// ---- natives ----------------------------------------------------------------------

TEST_F(ArmedEnemy, AttackNativesStartAttacksOnlyOnLivingEnemiesAndReportTheFlag)
{
    TestSoldier* s = MakeSoldier();
    const std::string id = std::to_string(s->GetID());
    // In the script text the arguments are pushed in order, and both calls leave one result. The
    // stack is read from the top, so the answer of Obj_IsAttacking comes off first and that of
    // Obj_DoAttack second.
    auto task = Run("push " + id + "\npush 0\ncall Obj_DoAttack\npush " + id + "\ncall Obj_IsAttacking");
    ASSERT_EQ(task->Stack_.Size(), 2u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0) << "the flag rises with the machine's next update";
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    Frame(s);
    task = Run("push " + id + "\ncall Obj_IsAttacking");
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 1);

    TestSoldier* dead = MakeSoldier();
    // Damage equal to the maximum already counts as beaten. Both natives still leave a result, so
    // the script's stack stays balanced.
    dead->HitInfo_->SetDamage(0, dead->MaxHP_);
    const std::string did = std::to_string(dead->GetID());
    task = Run("push " + did + "\npush 0\npush 5\ncall Obj_DoAttackFrame\npush " + did +
               "\npush 0\npush 5\npush 6\ncall Obj_DoAttackDelay");
    EXPECT_EQ(task->Stack_.Size(), 2u);
    Frame(dead);
    EXPECT_FALSE(dead->IsDoAttack_) << "damage equal to MaxHP_ starts nothing";
}

TEST_F(ArmedEnemy, AttackTargetModes)
{
    const struct {
        const char* name;
        int mode;
        unsigned before;
        bool alive0;
        unsigned after;
    } cases[] = {
        {"mode 3 on a fresh enemy is player 1", 3, ATK_TARGET_NONE, true, ATK_TARGET_1P},
        {"a set target is kept", 1, ATK_TARGET_1P, true, ATK_TARGET_1P},
        {"and moved off a player out of play", 1, ATK_TARGET_1P, false, ATK_TARGET_2P},
        {"both", 2, ATK_TARGET_NONE, true, ATK_TARGET_BOTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSoldier* s = MakeSoldier();
        s->SetAttackTarget(c.before);
        g_alive[0] = c.alive0;
        const std::string id = std::to_string(s->GetID());
        // The first result popped is the getter's, the second the setter's 0. In the third case
        // player 0 is out of play during the calls, so the target moves from 1P to 2P.
        auto task = Run("push " + id + "\npush " + std::to_string(c.mode) + "\ncall Obj_SetAttackTarget\npush " + id +
                        "\ncall Obj_GetAttackTarget");
        ASSERT_EQ(task->Stack_.Size(), 2u);
        EXPECT_EQ(task->Stack_.Pop().GetIntVal(), int(c.after));
        EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
        g_alive[0] = true;
    }
    // Mode 4: the first player to hit.
    TestSoldier* s = MakeSoldier();
    // With no target set, mode 4 takes whoever hit first. The shot carries id 1, which makes it
    // player 2.
    s->SetAttackTarget(ATK_TARGET_NONE);
    Frame(s, {Body(1)});
    Run("push " + std::to_string(s->GetID()) + "\npush 4\ncall Obj_SetAttackTarget");
    EXPECT_EQ(s->GetAttackTarget(), unsigned(ATK_TARGET_2P));
}

// Mode 7: the side of the camera's view the enemy stands on; modes 5, 6, 8,
// those above 8 and the negative ones (compared unsigned), and mode 4 before
// anyone hit the enemy: a draw of the level generator, its lowest bit.
TEST_F(ArmedEnemy, AttackTargetByTheCameraSideOrByADraw)
{
    RouteListData_BinFile routes;
    CameraPathData_BinFile& cam = routes.AddRoute().CameraPath();
    // A straight camera path from z = 0 to 30 over 100 frames, with one key at each end. Both keys
    // get the same direction, so the view does not turn between them.
    cam.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 10), MUVECTOR(0, 0, 20), MUVECTOR(0, 0, 30)));
    for (PxUint32 frame : {0u, 100u}) {
        CameraControlPoint key{};
        key.TrgFrame_ = frame;
        key.BezDist_ = frame == 0 ? 0.0f : 30.0f;
        key.PosItpBias1_ = key.PosItpBias2_ = key.DirItpBias1_ = key.DirItpBias2_ = 1.0f;
        key.CamInfo_.qDirection_ = MUQUATER(0, 0, 0, 1);   // looking along +z from the origin
        key.pBezCrv_ = cam.GetBezierCurve(0);
        cam.AppendCameraControlPoint(key);
    }
    RoutePlayer player;
    player.Initialize();
    player.SetRouteListData(&routes);
    player.SetRoute(0);
    // The global route player is swapped for the local one and put back at the end, because the
    // local goes out of scope with the test.
    RoutePlayer* const saved = Res::g_pRoutePlayer;
    Res::g_pRoutePlayer = &player;
    // Clears the target before the call: one that is already set would be kept, and the mode would
    // not be tried.
    const auto target = [&](TestSoldier* s, int mode) {
        s->SetAttackTarget(ATK_TARGET_NONE);
        Run("push " + std::to_string(s->GetID()) + "\npush " + std::to_string(mode) + "\ncall Obj_SetAttackTarget");
        return s->GetAttackTarget();
    };
    TestSoldier* s = MakeSoldier();
    for (const auto& [x, want] : {std::pair{-5.0f, ATK_TARGET_1P}, std::pair{5.0f, ATK_TARGET_2P}}) {
        SCOPED_TRACE(x);
        // Ten units in front of the camera and five to one side or the other. Negative x belongs
        // to player 1, positive x to player 2.
        s->Locater_.vPos_ = MUVECTOR(x, 0.0f, 10.0f);
        KalvretRand ref;
        Res::g_RandGen.SetSeed(42);
        ref.SetSeed(42);
        EXPECT_EQ(target(s, 7), unsigned(want));
        // Both generators began with seed 42. Had the native drawn a number, its generator would
        // be one step ahead and the next values would differ.
        EXPECT_EQ(Res::g_RandGen.rand(), ref.rand()) << "the camera side takes no draw";
    }
    for (int mode : {4, 5, 6, 8, 9, 1000, -1}) {
        SCOPED_TRACE(mode);
        for (PxUint32 seed : {1u, 2u, 3u, 4u}) {
            KalvretRand ref;
            Res::g_RandGen.SetSeed(seed);
            ref.SetSeed(seed);
            // The draw's lowest bit is the target itself: 0 is player 1 and 1 is player 2. The
            // reference generator, seeded alike, says which one to expect.
            EXPECT_EQ(target(s, mode), ref.rand() & 1u) << seed;
        }
    }
    // A camera looking straight down has no side: mode 7 draws a player.
    const float h = std::sqrt(0.5f);
    for (PxUint32 i = 0; i < cam.GetCameraControlPointNum(); ++i)
        cam.GetCameraControlPoint(i)->CamInfo_.qDirection_ = MUQUATER(h, 0, 0, h);
    // The route is set once more after its keys were changed, so that the player starts from the
    // new direction.
    player.SetRoute(0);
    const CameraControlPoint down = player.GetCameraControlPoint();
    const MUVECTOR view = RotateVec3_FromQuaternion(down.CamInfo_.qDirection_, MUVECTOR(0, 0, 1));
    ASSERT_NEAR(std::fabs(view.y), 1.0f, 1e-5f);
    s->Locater_.vPos_ = MUVECTOR(-5.0f, 0.0f, 10.0f);
    // Counts the draws of player 2. If there were none among the eight seeds, an implementation
    // that answered player 1 each time would pass unnoticed.
    int second = 0;
    for (PxUint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        KalvretRand ref;
        Res::g_RandGen.SetSeed(seed);
        ref.SetSeed(seed);
        const unsigned int want = ref.rand() & 1u;
        second += int(want);
        EXPECT_EQ(target(s, 7), want) << seed;
    }
    EXPECT_GT(second, 0);   // the seeds draw player 2 too
    Res::g_pRoutePlayer = saved;
}

// The attack flag's and permission's natives need a target; the permission
// only moves a target off a player out of play and always answers 0.
TEST_F(ArmedEnemy, AttackPermissionMovesTheTargetOffAnAbsentPlayerAndAnswersZero)
{
    TestSoldier* s = MakeSoldier();
    const std::string id = std::to_string(s->GetID());
    s->SetAttackTarget(ATK_TARGET_1P);
    g_alive[0] = false;
    // Player 0 is out of play during both calls. The permission moves the target to player 2 and
    // still answers 0, and the flag native then works with that new target.
    auto task = Run("push " + id + "\ncall Obj_IsAttackPermission\npush " + id + "\npush 1\ncall Obj_SetAttackFlag");
    g_alive[0] = true;
    ASSERT_EQ(task->Stack_.Size(), 2u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(s->GetAttackTarget(), unsigned(ATK_TARGET_2P));
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(1026).GetIntVal(), 0) << "the flag native takes no token";
    s->SetAttackTarget(ATK_TARGET_BOTH);
    task = Run("push " + id + "\ncall Obj_IsAttackPermission");
    EXPECT_EQ(s->GetAttackTarget(), unsigned(ATK_TARGET_BOTH));
}

using ArmedEnemyDeathTest = ArmedEnemy;

// EXPECT_DEATH runs its statement in a child process, so the stop does not touch this stage. The
// suite's name ends in DeathTest, which makes Google Test run it ahead of the other suites.
TEST_F(ArmedEnemyDeathTest, AttackFlagAndPermissionStopWithoutATarget)
{
    TestSoldier* s = MakeSoldier();
    s->SetAttackTarget(ATK_TARGET_NONE);
    const std::string id = std::to_string(s->GetID());
    // The text is matched as a regular expression, so its parentheses are escaped, with doubled
    // backslashes for the string literal.
    const char* expr = "pTargetObj->GetAttackTarget\\(\\) != Kalvret::NativeData::KVEnemyObject::ATK_TARGET_NONE";
    EXPECT_DEATH(Run("push " + id + "\npush 1\ncall Obj_SetAttackFlag"), expr);
    EXPECT_DEATH(Run("push " + id + "\ncall Obj_IsAttackPermission"), expr);
}

namespace {
// What the attack marker's display was told: bone tracked, timer frames, damaged animations.
struct MarkerCalls {
    // bone and frames start at -1, which tells an untouched field from a real 0. The test resets
    // the whole object before use.
    CMesh* mesh = nullptr;
    PxSint32 bone = -1, frames = -1, deaths = 0;
} g_marker;
// The entries are matched by position, and those of no interest here do nothing. The fourth notes
// the mesh and bone to track, the fifth the timer's frames, and the sixth counts the damaged
// animations.
const ZelSlotUI kMarkerUI = {
    [](const char*, PxSint32) {}, [](PxSint32) {}, [](PxSint32) {},
    [](PxSint32, CMesh* mesh, PxSint32 bone) { g_marker.mesh = mesh, g_marker.bone = bone; },
    [](PxSint32, PxSint32 frames) { g_marker.frames = frames; }, [](PxSint32) { ++g_marker.deaths; },
    [](PxSint32) {}, [](PxSint32) { return false; }};
}  // namespace

TEST_F(ArmedEnemy, AttackMarkNativesTakeASlotOnTheBoneAndPlayItsDamage)
{
    ZelSlotMgr slots;
    Res::g_pZelSlotMgr = &slots;
    g_marker = {};
    ZelSlotSetUI(&kMarkerUI);
    TestSoldier* s = MakeSoldier();
    const std::string id = std::to_string(s->GetID());
    s->AttackWaitCurrentCount_ = 50;
    auto task = Run("push " + id + "\npush 1\npush 90\ncall Obj_AwakeAttackMark");
    ASSERT_EQ(task->Stack_.Size(), 1u);
    ASSERT_TRUE(slots.IsUsed(0));
    EXPECT_EQ(slots.GetOwner(0), s);
    EXPECT_EQ(g_marker.mesh, s->GetActionMesh()->GetCMesh());
    EXPECT_EQ(g_marker.bone, 1);
    EXPECT_EQ(g_marker.frames, 90);
    task = Run("push " + id + "\ncall Obj_SleepAttackMark");
    ASSERT_EQ(task->Stack_.Size(), 1u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    // The counter goes to the largest int, far above the threshold at which an update shows the
    // marker, so the marker does not come back by itself.
    EXPECT_EQ(s->AttackWaitCurrentCount_, 0x7FFFFFFF);
    EXPECT_EQ(g_marker.deaths, 1);
    // The display is detached first. Then the soldier is deleted while the slot manager can still
    // be reached, since a deleted enemy gives its slot back. The global is cleared last, as the
    // manager is a local.
    ZelSlotSetUI(nullptr);
    mgr_.ClearObject();
    Res::g_pZelSlotMgr = nullptr;
}

namespace {
// The marker animations the attack states ask for, with the frame they came in.
std::vector<std::string> g_markerAnims;
// Serves both as the loop counter of the test below and as the time stamp that the callbacks put
// behind the @.
int g_markerFrame = 0;
const ZelSlotUI kMarkerAnimUI = {
    [](const char*, PxSint32) {}, [](PxSint32) {}, [](PxSint32) {}, [](PxSint32, CMesh*, PxSint32) {},
    [](PxSint32, PxSint32) {},
    [](PxSint32) { g_markerAnims.push_back("damaged@" + std::to_string(g_markerFrame)); },
    [](PxSint32) { g_markerAnims.push_back("fire@" + std::to_string(g_markerFrame)); },
    [](PxSint32) { return false; }};
}  // namespace

// The marker shows the attack when it can hurt and the damaged animation when
// it cannot; the delayed attack shows it at the start (from the beginning
// only) and again at its check frame.
TEST_F(ArmedEnemy, AttacksTellTheMarkerWhetherTheyCanHurt)
{
    // A delayed attack announces itself at its start and again when the check decides. Started at
    // 2 with the check at 6, it skips the first and reaches the check after 6 - 2 = 4 frames,
    // hence fire@4 alone.
    const struct {
        const char* name;
        int type, start, check;
        int deathAt;   // frame before which player 0 dies, or -1
        std::vector<std::string> anims;
    } cases[] = {
        {"attack on a living player", 0, 0, 0, -1, {"fire@0"}},
        {"attack on a dead player", 0, 0, 0, 0, {"damaged@0"}},
        {"delayed attack", 1, 0, 6, -1, {"fire@0", "fire@6"}},
        {"delayed attack, the player dies before the check", 1, 0, 6, 3, {"fire@0", "damaged@6"}},
        {"delayed attack started past its beginning", 1, 2, 6, -1, {"fire@4"}},
    };
    ZelSlotMgr slots;
    Res::g_pZelSlotMgr = &slots;
    ZelSlotSetUI(&kMarkerAnimUI);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSoldier* s = MakeSoldier();
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        slots.SetNewSlot(s, s->GetActionMesh()->GetCMesh(), 1, 90);
        g_markerAnims.clear();
        for (g_markerFrame = 0; g_markerFrame < 12; ++g_markerFrame) {
            // The player goes before the frame runs, and at frame 0 even before DoAttack, so that
            // case begins with a target already dead.
            if (g_markerFrame == c.deathAt) g_alive[0] = false;
            if (g_markerFrame == 0) s->DoAttack(c.type, c.start, c.check);
            Frame(s);
        }
        EXPECT_EQ(g_markerAnims, c.anims);
        g_alive[0] = true;
        slots.ReleaseAllSlot();
        mgr_.ClearObject();
    }
    ZelSlotSetUI(nullptr);
    Res::g_pZelSlotMgr = nullptr;
}

TEST_F(ArmedEnemy, TheRocketNativeShowsAndHidesTheRocketAndItsHitShape)
{
    auto* s = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER07);
    TestGun rocket(953, kGunX + 30.0f);
    Wake(&rocket);
    s->pGun2_ = &rocket;
    const std::string id = std::to_string(s->GetID());
    // 0 hides the rocket and makes its hit shape invalid. The 3 passed further down shows that a
    // value other than 1 switches both on again.
    Run("push " + id + "\npush 0\ncall Obj_SetRPGBulletEnable");
    EXPECT_FALSE(rocket.GetActionMesh()->GetCMesh()->GetEnable());
    ASSERT_NE(rocket.GetHitInfo()->GetHitState(), nullptr);
    EXPECT_FALSE(rocket.GetHitInfo()->GetHitState()->isValid());
    Run("push " + id + "\npush 3\ncall Obj_SetRPGBulletEnable");
    EXPECT_TRUE(rocket.GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_TRUE(rocket.GetHitInfo()->GetHitState()->isValid());
    s->pGun2_ = nullptr;
}

TEST_F(ArmedEnemy, CounterDamageActionAndWeaponNativesSetTheirFields)
{
    TestSoldier* s = MakeSoldier();
    const std::string id = std::to_string(s->GetID());
    auto task = Run("push " + id + "\npush 77\ncall Obj_SetAttackWaitFrame\npush " + id +
                    "\npush 12\ncall Obj_SetAttackMarkerAwakeFrame\npush " + id + "\ncall Obj_GetAttackWaitFrame\npush " +
                    id + "\ncall Obj_GetAttackMarkerAwakeFrame\npush " + id +
                    "\npush 1\npush 2\npush 3\npush 4\npush 5\npush 6\ncall Obj_SetDamageAction\npush " + id +
                    "\npush 2\ncall Obj_SetWeaponDamage\npush " + id + "\npush 9\ncall Obj_SetGrenadeDamageAction\npush " +
                    id + "\npush 40\ncall Obj_SetQuickShotFrame");
    // Eight calls leave eight results. From the top come the four setters called last, with 0
    // each, then the marker frame 12 and the wait 77. The results of the first two setters stay on
    // the stack.
    ASSERT_EQ(task->Stack_.Size(), 8u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 12);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 77);
    EXPECT_EQ(s->AttackWaitCurrentCount_, 77);
    EXPECT_EQ(s->AttackWaitMarkerOn_, 12);
    EXPECT_EQ((std::vector<int>(s->ForcedDamageAction_, s->ForcedDamageAction_ + 6)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s->ForcedWeaponDamage_, 2);
    EXPECT_TRUE(s->ForcedGrenadeDamageAction_);
    // The native takes one action and spreads it over the array; entry 10 is looked at as a
    // sample.
    EXPECT_EQ(s->GrenadeDamageAction_[10], 9);
    EXPECT_EQ(s->QuickShotFrame_, 40);
}

// Speeds and frame counts a script passes as the float may hold: a path speed
// that is not finite and an aim time that is not a number keep the values
// before, and a motion speed that would take the motion's frame past the
// float range holds the frame, so the soldier goes on once it is set back.
// Hit points left are the maximum less both players' damage, derived on each
// call; setting them overwrites each player's damage with half the
// difference, and a value above the maximum stores the negative damage.
TEST_F(ArmedEnemy, HitPointNativesDeriveWhatIsLeftAndSetItAsHalfTheDamageOfEachPlayer)
{
    KalvretRegisterObjectStateNatives();
    TestSoldier* s = MakeSoldier();
    const std::string id = std::to_string(s->GetID());
    s->MaxHP_ = 30.0f;
    s->HitInfo_->SetDamage(0, 5.0f);
    // Left at first is 30 - 5 = 25. Setting 10 gives each player (30 - 10) / 2 = 10 of damage. The
    // 5 done before is overwritten and not added to, so the total is 20 and the last query answers
    // 10.
    auto task = Run("push " + id + "\ncall Obj_GetNowHP\npush " + id + "\npush 10\ncall Obj_SetNowHP\npush " + id +
                    "\ncall Obj_GetNowHP");
    ASSERT_EQ(task->Stack_.Size(), 3u);
    // The three pops run from left to right, one declarator being finished before the next, so the
    // names follow the stack from the top down.
    const BriVMStackValue after = task->Stack_.Pop(), set = task->Stack_.Pop(), before = task->Stack_.Pop();
    EXPECT_TRUE(before.IsFloat());
    EXPECT_EQ(before.GetFloatVal(), 25.0f);
    EXPECT_TRUE(set.IsInt());
    EXPECT_EQ(set.GetVal(), 0);
    EXPECT_TRUE(after.IsFloat());
    EXPECT_EQ(after.GetFloatVal(), 10.0f);
    EXPECT_EQ(s->HitInfo_->GetDamage(0), 10.0f) << "player 1's 5 overwritten";
    EXPECT_EQ(s->HitInfo_->GetDamage(1), 10.0f);
    // (30 - 40) / 2 is -5 for each player, so what is left comes to 30 + 10 = 40, above the
    // maximum.
    Run("push " + id + "\npush 40.0\ncall Obj_SetNowHP");
    EXPECT_EQ(s->HitInfo_->GetDamage(0), -5.0f);
    EXPECT_EQ(s->HitInfo_->GetDamage(1), -5.0f);
    EXPECT_EQ(s->GetNowHP(), 40.0f);

    // Hit points that are no number (or endless) would leave the damage or the
    // maximum so for good, and every later hit with it: an enemy that can
    // neither be beaten nor counts as alive. They are refused.
    for (const char* bad : {"nan", "-nan", "inf", "-inf"}) {
        SCOPED_TRACE(bad);
        // Both setters get the value, and the state from the step before (maximum 30, damage -5
        // and -5) must be unchanged.
        Run("push " + id + "\npush " + bad + "\ncall Obj_SetNowHP\npush " + id + "\npush " + bad + "\ncall Obj_SetMaxHP");
        EXPECT_EQ(s->MaxHP_, 30.0f);
        EXPECT_EQ(s->HitInfo_->GetDamage(0), -5.0f);
        EXPECT_EQ(s->HitInfo_->GetDamage(1), -5.0f);
    }
}

TEST_F(ArmedEnemy, MotionPathAndAimNativesKeepTheSoldierFiniteWhateverTheScriptPasses)
{
    KalvretRegisterObjectStateNatives();
    // 1e39 is beyond the float range and becomes infinite when converted. 3e38 is near the end of
    // the range and still finite, and 1e-45 is about the smallest float above 0.
    for (const char* value : {"nan", "-nan", "inf", "-inf", "1e39", "3e38", "-3e38", "1e-45", "-0.0"}) {
        SCOPED_TRACE(value);
        TestSoldier* s = MakeSoldier();
        const std::string id = std::to_string(s->GetID());
        const float trace = s->PathTraceSpeed_, label = s->GotoPathLabelSpeed_;
        Run("push " + id + "\npush " + value + "\ncall Obj_SetPathTraceSpeed\npush " + id + "\npush " + value +
            "\ncall Obj_SetGotoPathLabelSpeed\npush " + id + "\npush " + value + "\ncall Obj_SetMotionSpeed\npush " +
            id + "\npush 1\npush " + value + "\ncall Obj_SetIKAiming");
        const float v = std::strtof(value, nullptr);
        // A finite value is taken as it is, even a huge or negative one; otherwise the speed from
        // before stays. strtof converts the same text for the comparison.
        EXPECT_EQ(s->PathTraceSpeed_, std::isfinite(v) ? v : trace);
        EXPECT_EQ(s->GotoPathLabelSpeed_, std::isfinite(v) ? v : label);
        EXPECT_FALSE(std::isnan(s->IKAimOnSpeed_));
        Frames(s, 3);
        // Puts ordinary values back. Had the value before left a motion time or an aim rate that
        // is not finite, it would still show after these three frames.
        Run("push " + id + "\npush 1.0\ncall Obj_SetMotionSpeed\npush " + id + "\npush 1\npush 10.0\ncall Obj_SetIKAiming");
        Frames(s, 3);
        CMesh* mesh = s->GetActionMesh()->GetCMesh();
        EXPECT_TRUE(std::isfinite(mesh->GetMotionTime()));
        EXPECT_TRUE(std::isfinite(s->GetActionMesh()->GetCurrentFrame()));
        EXPECT_TRUE(std::isfinite(s->IKAimRate_));
        EXPECT_GT(s->IKAimRate_, 0.0f);
        mgr_.ClearObject();
        guns_.clear();
    }
}

TEST_F(ArmedEnemy, AGrenadiersFlyingGrenadeIsAliveOnlyWhileItIsAwake)
{
    TestSoldier* s = MakeSoldier(OBJ_TYPE_SOVIETSOLDIER04);
    SMStateMachine* gs = s->pGun_->GetActionStateMachine();
    // Puts the grenade into flight without an attack. It is used again after the sleep, so that
    // the second question differs from the first in the soldier being asleep.
    const auto fly = [&] {
        gs->ChangeState(SMStatePtr(new SMStateGrenadeAction_Approach(gs, s->pGun_, s, 60, 1.0f)), true);
        gs->Update();
    };
    const std::string call = "push " + std::to_string(s->GetID()) + "\ncall Obj_GetGrenadeAlive";
    // The fixture has woken the soldier by calling its hooks directly. Here the manager is asked
    // to wake it, and UpdateObject carries out the request.
    mgr_.AwakeObject(s->GetID());
    mgr_.UpdateObject();
    EXPECT_EQ(Run(call)->Stack_.Pop().GetIntVal(), 0) << "held";
    fly();
    EXPECT_EQ(Run(call)->Stack_.Pop().GetIntVal(), 1);
    mgr_.SleepObject(s->GetID());
    mgr_.UpdateObject();
    fly();
    EXPECT_EQ(Run(call)->Stack_.Pop().GetIntVal(), 0) << "a sleeping grenadier, whatever its grenade does";
}

// A rocket soldier's thrown object is its rocket, not the launcher it holds.
TEST_F(ArmedEnemy, ARocketSoldiersFlyingRocketIsAliveAndItsLauncherIsNot)
{
    auto* s = MakeSoldier<TestRocketSoldier>(OBJ_TYPE_SOVIETSOLDIER12);
    TestGun rocket(954, kGunX + 30.0f);
    Wake(&rocket);
    s->pGun2_ = &rocket;
    mgr_.AwakeObject(s->GetID());
    mgr_.UpdateObject();
    const std::string call = "push " + std::to_string(s->GetID()) + "\ncall Obj_GetGrenadeAlive";
    EXPECT_EQ(Run(call)->Stack_.Pop().GetIntVal(), 0) << "held";
    SMStateMachine* rs = rocket.GetActionStateMachine();
    rs->ChangeState(SMStatePtr(new SMStateRPGBulletAction_Approach(rs, &rocket, s->pGun_, s, 90, 1.0f)), true);
    rs->Update();
    // The launcher is not in flight, so the answer of 1 can come only from the rocket.
    ASSERT_NE(s->pGun_->GetActionStateMachine()->GetNowStateID(), STID_ACT_FRONT_MOVE);
    EXPECT_EQ(Run(call)->Stack_.Pop().GetIntVal(), 1);
    s->pGun2_ = nullptr;
}

// The attack-wait natives read the row of the enemy's own class at the level
// the script names (a level past the table is its last), the first and the
// second wait apart.
TEST_F(ArmedEnemy, AttackWaitNativesReadTheEnemysClassAtTheScriptsLevel)
{
    AwdTable t;
    t.levels = 2;
    // Class 0 has other numbers, so reading the wrong class would show. Class 1 has the first
    // waits 300 and 200 and the second waits 30 and 20: level 1 gives 200, level 0 gives 30, and
    // level 7 is taken as the last level and gives 20.
    t.classes.push_back(AwdClass{{100, 90}, {60, 50}, 0, 0});
    t.classes.push_back(AwdClass{{300, 200}, {30, 20}, 0, 0});
    const std::vector<uint8_t> raw = AwdWriteTable(t);
    const std::vector<PxUint8> file(raw.begin(), raw.end());
    AttackWaitMgr waits;
    waits.LoadBytes(&file);
    AttackWaitMgr* const saved = Res::g_pAttackWaitMgr;
    Res::g_pAttackWaitMgr = &waits;
    TestSoldier* s = MakeSoldier();
    s->AttackWaitType_ = 1;
    const std::string id = std::to_string(s->GetID());
    auto task = Run("push " + id + "\npush 1\ncall Obj_GetAttackWaitFrameFirst\npush " + id +
                    "\npush 0\ncall Obj_GetAttackWaitFrameSecond\npush " + id +
                    "\npush 7\ncall Obj_GetAttackWaitFrameSecond");
    // Put back before the assertions: a failing ASSERT leaves the function at once, and the global
    // would then point at a local that is gone.
    Res::g_pAttackWaitMgr = saved;
    ASSERT_EQ(task->Stack_.Size(), 3u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 20);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 30);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 200);
}

// Only the grenadiers and the rocket kinds throw: another kind stops the
// debug configuration and answers 0 in the release one.
TEST_F(ArmedEnemy, GrenadeAliveRefusesAKindThatThrowsNothing)
{
    TestSoldier* s = MakeSoldier();
    mgr_.AwakeObject(s->GetID());
    mgr_.UpdateObject();
    const std::string call = "push " + std::to_string(s->GetID()) + "\ncall Obj_GetGrenadeAlive";
#if PX_DEBUG
    // A death test matches what the child process writes to standard error. dup2 sends the child's
    // standard output there too, so the assertion's text is found on either stream.
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            Run(call);
        },
        "ASSERT! \"ok\" on file .*BriEnemyNativeFunc");
#else
    EXPECT_EQ(Run(call)->Stack_.Pop().GetIntVal(), 0);
#endif
}

TEST_F(ArmedEnemy, ScriptedExplosionsAreReservedAndChildNativesAttachAndReserveDetachment)
{
    // The arguments are x, y, z, radius and damage. All five values differ, so a mix-up would
    // show. The blast is put on the list with player id 0 and marked as a suicide blast.
    auto task = Run("push 1.0\npush 2.0\npush 3.0\npush 4.0\npush 7\ncall MakeExplosion");
    ASSERT_EQ(task->Stack_.Size(), 1u);
    ASSERT_EQ(GetExplosionList().size(), 1u);
    EXPECT_EQ(GetExplosionList()[0].Damage_, 7);
    EXPECT_TRUE(GetExplosionList()[0].IsSurcide_);
    EXPECT_EQ(GetExplosionList()[0].sphere_.center.x, 1.0f);
    EXPECT_EQ(GetExplosionList()[0].sphere_.center.y, 2.0f);
    EXPECT_EQ(GetExplosionList()[0].sphere_.center.z, 3.0f);
    EXPECT_EQ(GetExplosionList()[0].sphere_.radius, 4.0f);
    EXPECT_EQ(GetExplosionList()[0].PlayerID_, 0);

    // Registered with the manager, because the script names the parent by its id, 60. It is on the
    // heap since the manager deletes it.
    auto* parent = new TestVehicle(60);
    parent->TypeID_ = 60;
    mgr_.AddObject(parent);
    parent->OnInitialize();
    parent->OnAwake();
    auto* rider = MakeSoldier<TestRider>(OBJ_TYPE_RIDER_FIRST, false);
    const std::string rid = std::to_string(rider->GetID());
    task = Run("push " + rid + "\npush 60\npush 1\ncall ChildObj_AttachParentObj\npush " + rid +
               "\npush 1\ncall ChildObj_SetDetachIfDead\npush " + rid + "\npush 1\ncall ChildObj_SetUseParentNullDir");
    EXPECT_EQ(task->Stack_.Size(), 3u);
    EXPECT_EQ(rider->GetParentObject(), parent);
    EXPECT_EQ(rider->GetAttachedBone(), 1);
    EXPECT_TRUE(rider->DetachIfDead_ && rider->UseParentNullDir_);
    Run("push " + rid + "\ncall ChildObj_DetachParentObj");
    EXPECT_TRUE(rider->IsAttached_) << "detached at the frame's flush";
    DetachReservedChildObject();
    EXPECT_FALSE(rider->IsAttached_);
}

TEST_F(ArmedEnemy, TheAttackWaitMarkerShowsWithinItsThresholdAndGoesWithTheEnemy)
{
    ZelSlotMgr slots;
    Res::g_pZelSlotMgr = &slots;
    TestSoldier* s = MakeSoldier();
    // 31 is one above the threshold and 30 is on it, so reaching the threshold is enough to show
    // the marker.
    s->AttackWaitCurrentCount_ = 31;
    Frame(s);
    EXPECT_FALSE(slots.IsUsed(0)) << "above AttackWaitMarkerOn_";
    s->AttackWaitCurrentCount_ = 30;
    Frame(s);
    ASSERT_TRUE(slots.IsUsed(0));
    EXPECT_EQ(slots.GetOwner(0), s);
    EXPECT_TRUE(s->IsAttackWaitMarkerOn_);
    mgr_.ClearObject();
    EXPECT_FALSE(slots.IsUsed(0)) << "a deleted enemy leaves no marker behind";
    Res::g_pZelSlotMgr = nullptr;
}

// A parent shows its marker on its marker bone once within the threshold,
// and never without one (bone -1).
TEST_F(ArmedEnemy, AParentsMarkerNeedsItsMarkerBone)
{
    ZelSlotMgr slots;
    Res::g_pZelSlotMgr = &slots;
    for (int bone : {-1, 1}) {
        SCOPED_TRACE(bone);
        // A new vehicle for each pass, so the marker flag of one does not reach the other. It is
        // not registered with the manager; its own OnUpdate handles the marker.
        TestVehicle parent(710);
        parent.OnInitialize();
        parent.OnAwake();
        parent.AttackMarkerBone_ = bone;
        parent.AttackWaitCurrentCount_ = 30;
        parent.OnUpdate();
        EXPECT_EQ(slots.IsUsed(0), bone >= 0);
        EXPECT_EQ(parent.IsAttackWaitMarkerOn_, bone >= 0);
        slots.ReleaseAllSlot();
    }
    Res::g_pZelSlotMgr = nullptr;
}

// ---- rope --------------------------------------------------------------------------

TEST_F(ArmedEnemy, ARopeFollowsItsParentOnceAFrameCannotBeShotAndRunsAloneWhenLeft)
{
    // The rope takes its model from a bank number of its own, so the strip bank is made available
    // under that number too.
    ASSERT_TRUE(bank_.AlsoAt(KVObj_Rope::kModelBank));
    ObjectData_BinFile& rec = StraightRecord(300, 79);
    BaseObject* made = CreateKalvretObject(&rec);
    auto* rope = dynamic_cast<KVObj_Rope*>(made);
    ASSERT_NE(rope, nullptr) << "the factory makes ropes";
    mgr_.AddObject(rope);
    rope->OnInitialize();
    rope->OnSleep();
    rope->OnAwake();
    EXPECT_EQ(rope->MaxHP_, 5000.0f);
    EXPECT_EQ(rope->PathTraceSpeed_, 0.25f);

    auto* parent = new TestVehicle(301);
    mgr_.AddObject(parent);
    parent->OnInitialize();
    parent->OnAwake();
    parent->AddChild(rope, 1);
    for (int i = 0; i < 3; ++i) parent->OnUpdate();
    MUMATRIX bone;
    GetBoneMatrix(parent, &bone, MUVECTOR(0, 0, 0), 1);
    EXPECT_FLOAT_EQ(rope->MoveToLocater_.vPos_.x, bone.m[12]);

    // The manager's passes leave an attached rope where its parent put it.
    const MUVECTOR before = rope->Locater_.vPos_;
    // Position, number of state changes and motion time are noted after the parent's update and
    // compared after the manager's passes. The motion time must be above 0, or an equal value
    // later would prove little.
    const PxUint32 changes = rope->GetBlainStateMachine()->GetChangeStateCount();
    const float motionTime = rope->GetActionMesh()->GetCMesh()->GetMotionTime();
    ASSERT_GT(motionTime, 0.0f);
    // The move pass sets this global to the object it runs. Cleared first, it stays null when the
    // attached rope skips the pass, and it names the rope once the rope is detached.
    Res::g_pTargetObj = nullptr;
    rope->OnMove();
    EXPECT_EQ(Res::g_pTargetObj, nullptr) << "the manager's move pass does not run an attached rope";
    rope->OnUpdate();
    EXPECT_EQ(rope->Locater_.vPos_.x, before.x);
    EXPECT_EQ(rope->GetActionMesh()->GetCMesh()->GetMotionTime(), motionTime) << "its motion advances once a frame";
    EXPECT_EQ(rope->GetBlainStateMachine()->GetChangeStateCount(), changes) << "not moved twice in a frame";

    EXPECT_FALSE(CanBeShot(rope));

    rope->DetachParent();
    rope->OnMove();
    EXPECT_EQ(Res::g_pTargetObj, rope);
    rope->OnUpdate();
    EXPECT_EQ(rope->GetBlainStateMachine()->GetNowStateID(), STID_BLA_KALVRET_UNDER_CONTROL) << "its own scripts run";
}

// ---- grenade prop ------------------------------------------------------------------

TEST_F(ArmedEnemy, ACarriedGrenadePropGoesOffAtTheFirstShotAndSleeps)
{
    ASSERT_TRUE(bank_.AlsoAt(KVEnemy_GrenadeOnly::kModelBank));
    ASSERT_TRUE(bank_.LoadAt(KVEnemy_GrenadeOnly::kCollisionBank, chunkfile::Pxca({CharacterChunk()})));
    g_IniFile_Common.ScoreEnemyBulletBreak = 50;
    ObjectData_BinFile& rec = StraightRecord(310, 66);
    auto* prop = dynamic_cast<KVEnemy_GrenadeOnly*>(CreateKalvretObject(&rec));
    ASSERT_NE(prop, nullptr) << "the factory makes grenade props";
    mgr_.AddObject(prop);
    prop->OnInitialize();
    prop->OnSleep();
    prop->OnAwake();
    // Without path speed the prop stays in place, so the spot at which it is drawn can be
    // computed.
    prop->PathTraceSpeed_ = prop->GotoPathLabelSpeed_ = 0.0f;
    prop->OnUpdate();
    CMesh* carrier = prop->GetActionMesh()->GetCMesh();
    CMesh* grenade = prop->GrenadeMesh_->GetCMesh();
    EXPECT_FALSE(carrier->GetEnable()) << "the carrier is never drawn";
    EXPECT_TRUE(grenade->GetEnable());
    PxMatrix node1, expect;
    carrier->GetNodeMatrix(&node1, 1);
    // The grenade hangs on node 1 of the carrier, so its place is the carrier's world matrix
    // combined with the node's. Its axes are scaled by kCarriedScale and its position is not,
    // which is why element 0 is compared with the factor and element 13 without.
    expect = *carrier->GetWorldMatrix();
    PxMatrixMul(expect, node1);
    EXPECT_NEAR(grenade->GetWorldMatrix()->m[0], expect.m[0] * KVEnemy_GrenadeOnly::kCarriedScale, 1e-4f);
    EXPECT_NEAR(grenade->GetWorldMatrix()->m[13], expect.m[13], 1e-4f);

    // Shot at the grenade where it is drawn.
    server_->ClearHitState();
    gun_->resetState();
    server_->Update();
    // A reference, not a copy: after the second wake the same name gives the grenade's place at
    // that time.
    const PxMatrix& w = *grenade->GetWorldMatrix();
    HitState* state = nullptr;
    ASSERT_NE(gun_->attack(SAPCollisionSegment{PxVector(w.m[12], w.m[13], w.m[14] + 10),
                                               PxVector(w.m[12], w.m[13], w.m[14] - 10)},
                           1, 1, &state),
              0);
    g_rage = true;
    prop->OnMove();
    EXPECT_EQ(g_out, (Outs{"score1:50", "shot1:0", "fx:EF_3D_EXP_M_A"})) << "in rage mode no hit effect";
    EXPECT_TRUE(Sleeping(prop));
    EXPECT_TRUE(GetExplosionList().empty()) << "the carried grenade makes no blast";
    prop->OnSleep();
    EXPECT_FALSE(grenade->GetEnable());

    // Woken again, with fresh collision: player 0's shot outside rage mode.
    prop->OnAwake();
    prop->OnUpdate();
    EXPECT_TRUE(grenade->GetEnable());
    g_out.clear();
    g_rage = false;
    server_->ClearHitState();
    gun_->resetState();
    server_->Update();
    ASSERT_NE(gun_->attack(SAPCollisionSegment{PxVector(w.m[12], w.m[13], w.m[14] + 10),
                                               PxVector(w.m[12], w.m[13], w.m[14] - 10)},
                           0, 1, &state),
              0);
    prop->OnMove();
    EXPECT_EQ(g_out, (Outs{"score0:50", "hit:EF_3D_HT_ENEMY", "shot0:0", "fx:EF_3D_EXP_M_A"}));
    EXPECT_TRUE(Sleeping(prop));
}

// ---- roped figure ------------------------------------------------------------------

TEST_F(ArmedEnemy, TheRopedFiguresRopesFollowNodes27And102WithTheirNode1Hidden)
{
    // The figure's model 2: a chain of 103 nodes (node k at x = k); models 0
    // and 1 the ropes; motions from entry 3 on.
    auto strip = qnMakeSampleSkinnedStrip();
    // 103 nodes give the indices 0 to 102, just enough for the higher rope node. The nodes lie at
    // different x, so a rope on the wrong node would be seen.
    auto chain = qnMakeSampleChain(103);
    ASSERT_TRUE(bank_.LoadAt(KVObj_Hollin::kModelBank, meshtest::MakeModelsBank({&strip->obj, &strip->obj, &chain->obj}, 30)));
    ObjectData_BinFile& rec = StraightRecord(320, 51);
    auto* figure = dynamic_cast<KVObj_Hollin*>(CreateKalvretObject(&rec));
    ASSERT_NE(figure, nullptr) << "the factory makes the roped figure";
    mgr_.AddObject(figure);
    // The figure's own mesh is number 0 and the two ropes are 1 and 2.
    EXPECT_EQ(figure->MeshList_.size(), 3u);
    EXPECT_EQ(figure->MeshList_[1], figure->pRope_[0]);
    figure->OnInitialize();
    figure->OnSleep();
    figure->OnAwake();
    EXPECT_TRUE(figure->pRope_[0]->GetEnable() && figure->pRope_[1]->GetEnable());
    EXPECT_TRUE(figure->pRope_[0]->GetNodeHide(1) && figure->pRope_[1]->GetNodeHide(1));
    EXPECT_FALSE(figure->pRope_[0]->GetNodeHide(0));
    // Move and update both run in each frame, and the ropes have to sit on the nodes as they are
    // after that same update, not one frame behind.
    for (int f = 0; f < 5; ++f) {
        figure->OnMove();
        figure->OnUpdate();
        CMesh* main = figure->GetActionMesh()->GetCMesh();
        for (int i = 0; i < 2; ++i) {
            PxMatrix node, expect;
            main->GetNodeMatrix(&node, KVObj_Hollin::kRopeNode[i]);
            expect = *main->GetWorldMatrix();
            PxMatrixMul(expect, node);
            for (int e : {12, 13, 14}) EXPECT_FLOAT_EQ(figure->pRope_[i]->GetWorldMatrix()->m[e], expect.m[e]) << f << " " << i;
        }
    }
    PxMatrix w0 = *figure->pRope_[0]->GetWorldMatrix(), w1 = *figure->pRope_[1]->GetWorldMatrix();
    EXPECT_NE(w0.m[12], w1.m[12]) << "two different nodes";
    figure->OnSleep();
    EXPECT_FALSE(figure->pRope_[0]->GetEnable());
}

// ---- boss rock ---------------------------------------------------------------------

TEST_F(ArmedEnemy, TheBossRockBurstsWhenBothPlayersCountersReachItsHitPointsAndItsPiecesFly)
{
    // Normal hits count 1 and rage hits 3 against 3 hit points. Player 0's hit leaves the rock
    // whole with a counter of 1, and player 1's hit in rage mode bursts it.
    g_IniFile_Common.St1RockHP = 3;
    g_IniFile_Common.DamageHitRockNormal = 1;
    g_IniFile_Common.DamageHitRockRage = 3;
    g_IniFile_Common.ScoreBreakRock = 50;
    g_IniFile_Common.WeaponDefaultG = 0.01f;
    KVObj_RockSt1Boss* r = MakeBossRock();
    ASSERT_NE(r, nullptr) << "the factory makes boss rocks";
    EXPECT_EQ(r->MaxHP_, 3.0f);
    r->OnInitialize();
    for (BaseNoAutoObject* piece : r->SmallRock_) ASSERT_NE(piece, nullptr);
    // The rock and its four pieces together make the five meshes checked below.
    EXPECT_EQ(r->SmallRock_[3]->GetType(), 104u);
    EXPECT_EQ(r->MeshList_.size(), 5u);
    r->OnSleep();
    r->OnAwake();
    r->GetActionMesh()->SetMotionSpeed(0.0f);
    r->OnUpdate();
    r->OnUpdate();
    EXPECT_EQ(r->Scale_, 2.0f);

    g_out.clear();
    Frame(r, {Body(0, 99)});   // the weapon's damage does not count: one step a frame
    EXPECT_EQ(g_out, (Outs{"shot0:0", "hit:EF_3D_HT_ENEMY", "score0:10", "score0:10"}));
    EXPECT_EQ(r->GetActionMesh()->GetCMesh()->GetFlashFrame(), 3u) << "a hit flashes the rock for 3 frames";
    EXPECT_EQ(r->P1Damage_, 1);
    g_rage = true;
    g_out.clear();
    Res::g_RandGen.SetSeed(77);
    Frame(r, {Body(1)});
    EXPECT_EQ(r->P2Damage_, 3) << "rage hits count more, without an effect";
    // Four draws a piece, in the order of the steps: the rise, then the X, Y and Z spins.
    KalvretRand ref;
    ref.SetSeed(77);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A draw of 0 gives 0.5 and one of 99 gives 0.995. The burst frame also moves the pieces
        // once, so one step of gravity, 0.01, is already off when the direction is read.
        const float up = float(ref.rand() % 100u) * 0.5f / 100.0f + 0.5f;
        EXPECT_FLOAT_EQ(r->Dir_[i].y, up - g_IniFile_Common.WeaponDefaultG);
        float angle[3];
        // The angles run from -5 for a draw of 0 to 4.9 for a draw of 99. They are drawn for X, Y
        // and Z, but the product below is formed as Y, X, Z, and another order would give another
        // spin.
        for (float& a : angle) a = float(ref.rand() % 100u) * 10.0f / 100.0f - 5.0f;
        MUQUATER qx, qy, qz;
        MUQUATERRotationAxis(&qx, MUVECTOR(1.0f, 0.0f, 0.0f), angle[0]);
        MUQUATERRotationAxis(&qy, MUVECTOR(0.0f, 1.0f, 0.0f), angle[1]);
        MUQUATERRotationAxis(&qz, MUVECTOR(0.0f, 0.0f, 1.0f), angle[2]);
        const MUQUATER spin = qy * qx * qz;
        EXPECT_FLOAT_EQ(r->Rot_[i].x, spin.x);
        EXPECT_FLOAT_EQ(r->Rot_[i].y, spin.y);
        EXPECT_FLOAT_EQ(r->Rot_[i].z, spin.z);
        EXPECT_FLOAT_EQ(r->Rot_[i].w, spin.w);
    }
    EXPECT_EQ(Res::g_RandGen.rand(), ref.rand()) << "sixteen draws in the burst frame";
    EXPECT_EQ(g_out, (Outs{"shot1:0", "score1:10", "score1:10", "score1:50", "medal1:1", "score1:300", "fx:EF_3D_EXP_L_A"}));
    EXPECT_TRUE(r->IsBroken());
    EXPECT_EQ(r->BrokenCount_, 179) << "the burst frame moves the pieces once";
    EXPECT_FALSE(r->GetActionMesh()->GetCMesh()->GetEnable());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r->SmallRock_[i]->MaxHP_, 300000.0f);
        EXPECT_GE(r->Dir_[i].y + g_IniFile_Common.WeaponDefaultG, 0.5f);
        EXPECT_LE(r->Dir_[i].y + g_IniFile_Common.WeaponDefaultG, 0.995f);
    }
    // Pieces 0 and 1 go up and apart, 2 and 3 only apart (the camera looks along +z: side = +x).
    EXPECT_GT(r->SmallRock_[0]->MoveToLocater_.vPos_.y, r->SmallRock_[2]->MoveToLocater_.vPos_.y);
    EXPECT_GT(r->SmallRock_[0]->MoveToLocater_.vPos_.x, r->SmallRock_[1]->MoveToLocater_.vPos_.x);
    EXPECT_GT(r->SmallRock_[2]->MoveToLocater_.vPos_.x, r->SmallRock_[3]->MoveToLocater_.vPos_.x);
    EXPECT_EQ(r->SmallRock_[0]->MoveToLocater_.vScale_.x, 2.0f);
    g_rage = false;
    // The counter stands at 179 after the burst. 179 frames bring it to 0, and the frame after
    // that asks for the sleep.
    Frames(r, 179);
    EXPECT_FALSE(Sleeping(r));
    Frame(r);
    EXPECT_TRUE(Sleeping(r)) << "after 180 frames of flight";
}

// ---- item boxes --------------------------------------------------------------------

namespace {

// Bank 99 laid out as the boxes and items read it: models 0..6 (objects;
// chains of 10 nodes, for the damage levels' nodes), collisions at entries
// 0..6, motions at 21..27, materials at 7..13.
chunkfile::Bytes ItemBank(const chunkfile::Bytes& ccdb)
{
    auto chain = qnMakeSampleChain(10);
    chunkfile::List list;
    // Four blocks of seven entries each: collisions, materials, models and motions. The models at
    // 14 to 20 are the bank's only ones and so its models 0 to 6.
    for (int e = 0; e < 7; ++e) list.push_back(ccdb);
    for (int e = 7; e < 14; ++e) list.push_back(meshtest::MaterialMotionChunk());
    for (int e = 14; e < 21; ++e) list.push_back(meshtest::ModelChunk(chain->obj));
    for (int e = 21; e < 28; ++e) list.push_back(meshtest::NodeMotionChunk(0));
    return chunkfile::Pxca({list});
}

}  // namespace

// Hit points from the parameter file past the int range saturate; a NaN
// gives 0 (instead of undefined conversions).
TEST_F(ArmedEnemy, DrumCanHitPointsPastTheIntRangeSaturate)
{
    ASSERT_TRUE(bank_.LoadAt(KVItemBox::kBank, ItemBank(*CharacterChunk()[0])));
    // Set before the box is made, because the conversion to int happens while it is built; the box
    // is not woken in this test.
    const float hp[4] = {3e38f, -1e10f, std::nanf(""), INFINITY};
    for (int i = 0; i < 4; ++i) g_IniFile_Common.ItemDrumCanMaxHP[i] = hp[i];
    ObjectData_BinFile& rec = recs_.emplace_back();
    rec.Set(340, 200);
    auto* box = dynamic_cast<KVItemBox*>(CreateKalvretObject(&rec));
    ASSERT_NE(box, nullptr);
    mgr_.AddObject(box);
    EXPECT_EQ(box->MaxHPList_[0], INT32_MAX);
    EXPECT_EQ(box->MaxHPList_[1], INT32_MIN);
    EXPECT_EQ(box->MaxHPList_[2], 0);
    EXPECT_EQ(box->MaxHPList_[3], INT32_MAX);
    // A float cannot hold INT32_MAX exactly and rounds it to 2147483648. Both sides round alike,
    // so they can be compared for equality.
    EXPECT_EQ(box->MaxHP_, float(INT32_MAX));
}

// Spin ranges from the parameter file as wide as a float holds: the angle
// stays between its ends and the spin stays a rotation.
TEST_F(ArmedEnemy, DrumCanSpinRangesPastTheFloatRangeGiveAFiniteSpin)
{
    ASSERT_TRUE(bank_.LoadAt(KVItemBox::kBank, ItemBank(*CharacterChunk()[0])));
    ObjectData_BinFile& rec = StraightRecord(340, 200);
    auto* box = dynamic_cast<KVItemBox*>(CreateKalvretObject(&rec));
    ASSERT_NE(box, nullptr);
    mgr_.AddObject(box);
    // 3e38 less -3e38 is 6e38, above the largest float of about 3.4e38, so a plain difference of
    // the ends would be infinite. In the last range the ends are swapped.
    const struct {
        float max, min;
    } ranges[] = {{3e38f, -3e38f}, {3e38f, 0.0f}, {FLT_MAX, -FLT_MAX}, {-3e38f, 3e38f}};
    for (const auto& r : ranges) {
        for (int k = 0; k < 3; ++k) {
            for (float* maxes : {g_IniFile_Common.DrumCanBlowBack_RotX_Max, g_IniFile_Common.DrumCanBlowBack_RotY_Max,
                                 g_IniFile_Common.DrumCanBlowBack_RotZ_Max})
                maxes[k] = r.max;
            for (float* mins : {g_IniFile_Common.DrumCanBlowBack_RotX_Min, g_IniFile_Common.DrumCanBlowBack_RotY_Min,
                                g_IniFile_Common.DrumCanBlowBack_RotZ_Min})
                mins[k] = r.min;
        }
        for (PxUint32 seed = 1; seed <= 8; ++seed) {
            Res::g_RandGen.SetSeed(seed);
            // Initializing draws the spin anew, so the eight seeds try several draws on the same
            // range.
            box->OnInitialize();
            const MUQUATER& q = box->BlowBackRot_;
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
                << r.max << " " << r.min << " seed " << seed;
            // A rotation has unit length, so a quaternion that is finite but no rotation would be
            // caught as well.
            EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-3f) << r.max << " seed " << seed;
        }
    }
}

// A box fades over the vanish time it was built with: a reload of the
// parameter files while it flies (to 0 or another length) changes neither
// its pace nor makes its alpha leave 0 to 1.
TEST_F(ArmedEnemy, ABrokenBoxFadesOverTheVanishTimeItWasBuiltWith)
{
    ASSERT_TRUE(bank_.LoadAt(KVItemBox::kBank, ItemBank(*CharacterChunk()[0])));
    for (int i = 0; i < 4; ++i) g_IniFile_Common.ItemDrumCanMaxHP[i] = float(10 * (i + 1));
    // These lengths are in place before the box is made, since it takes its fade length then. Its
    // limits are 10, 20, 30 and 40, so the single shot of 100 below breaks it at once.
    g_IniFile_Common.DrumCanVanishFrame = 30.0f;
    g_IniFile_Common.ItemVanishFrame = 10;
    ObjectData_BinFile& rec = StraightRecord(340, 200);
    auto* box = dynamic_cast<KVItemBox*>(CreateKalvretObject(&rec));
    ASSERT_NE(box, nullptr);
    mgr_.AddObject(box);
    box->OnAwake();
    box->GetActionMesh()->SetMotionSpeed(0.0f);
    Frame(box, {Body(0, 100)});
    ASSERT_TRUE(box->IsBroken());
    CMesh* mesh = box->GetActionMesh()->GetCMesh();
    ASSERT_NE(mesh, nullptr);
    // The parameter changes before each frame, even to 0, by which a fade that read it then would
    // divide. The alpha still goes 1, 29/30, 28/30.
    const float reloaded[] = {0.0f, 10.0f, 60.0f};
    for (int f = 0; f < 3; ++f) {
        g_IniFile_Common.DrumCanVanishFrame = reloaded[f];
        Frame(box);
        EXPECT_FLOAT_EQ(mesh->GetAlpha(), float(30 - f) / 30.0f) << "frame " << f << ", reloaded to " << reloaded[f];
    }
    g_IniFile_Common.DrumCanVanishFrame = 30.0f;
    // Its item, awoken when the box broke, fades over the length it woke with.
    ASSERT_NE(box->pItem_, nullptr);
    ASSERT_EQ(box->pItem_->VanishFrame_, 10);
    CMesh* item = box->pItem_->GetActionMesh()->GetCMesh();
    ASSERT_NE(item, nullptr);
    // Marks the item as collected by hand, which starts its fade. The first move already takes a
    // step, so the values are 0.9, 0.8 and 0.7.
    box->pItem_->IsHit_ = true;
    const int reloadedItem[] = {0, 2, 40};
    for (int f = 0; f < 3; ++f) {
        g_IniFile_Common.ItemVanishFrame = reloadedItem[f];
        box->pItem_->OnMove();
        EXPECT_FLOAT_EQ(item->GetAlpha(), float(9 - f) / 10.0f) << "item frame " << f << ", reloaded to " << reloadedItem[f];
    }
    g_IniFile_Common.ItemVanishFrame = 10;
}

TEST_F(ArmedEnemy, ADrumCanPassesItsLevelsBreaksFliesAndItsItemIsCollected)
{
    ASSERT_TRUE(bank_.LoadAt(KVItemBox::kBank, ItemBank(*CharacterChunk()[0])));
    for (int i = 0; i < 4; ++i) g_IniFile_Common.ItemDrumCanMaxHP[i] = float(10 * (i + 1));
    g_IniFile_Common.ScoreHitItemBox = 7;
    g_IniFile_Common.DrumCanVanishFrame = 30.0f;
    g_IniFile_Common.DrumCanBlowBackHeight = 7.5f;
    g_IniFile_Common.DrumCanBlowBack_Y = 0.75f;
    g_IniFile_Common.DrumCanBlowBack_Z = 2.0f;
    g_IniFile_Common.DrumCanBoundHeight = 3.0f;
    g_IniFile_Common.DrumCanG = 0.0327f;
    g_IniFile_Common.ItemVanishFrame = 3;
    // Static, because the callback is a plain function pointer and cannot capture a local. It is
    // cleared so that a repeated run starts empty.
    static std::vector<std::string> pickups;
    pickups.clear();
    // A copy of the common table with one more function. It is a local, so the common table is
    // installed again at the end of the test.
    KalvretPlayerMgrFuncs players = kPlayers;
    players.pickupItem = [](PxSint32 pid, const char* name) { pickups.push_back(std::to_string(pid) + name); };
    KalvretSetPlayerMgrFuncs(&players);
    KalvretSetGetItemFunc([](PxSint32 pid, PxSint32 kind) { Out("item" + std::to_string(pid) + ":" + std::to_string(kind)); });

    ObjectData_BinFile& rec = StraightRecord(340, 200);
    auto* box = dynamic_cast<KVItemBox*>(CreateKalvretObject(&rec));
    ASSERT_NE(box, nullptr) << "the factory makes item boxes";
    mgr_.AddObject(box);
    box->OnInitialize();
    box->OnSleep();
    // The ranges are set before the wake, since the wake draws from them. The three sets differ,
    // so a spin taken from the wrong set would not match.
    for (int k = 0; k < 3; ++k) {
        g_IniFile_Common.DrumCanBlowBack_RotX_Min[k] = -10.0f * float(k + 1);
        g_IniFile_Common.DrumCanBlowBack_RotX_Max[k] = 10.0f * float(k + 1);
        g_IniFile_Common.DrumCanBlowBack_RotY_Min[k] = 5.0f;
        g_IniFile_Common.DrumCanBlowBack_RotY_Max[k] = 40.0f + 10.0f * float(k);
        g_IniFile_Common.DrumCanBlowBack_RotZ_Min[k] = -90.0f;
        g_IniFile_Common.DrumCanBlowBack_RotZ_Max[k] = 30.0f * float(k);
    }
    Res::g_RandGen.SetSeed(19);
    box->OnAwake();
    {
        // Every wake draws the spin: nine angles (X, Y, Z of sets 0, 1, 2), then the set.
        KalvretRand ref;
        ref.SetSeed(19);
        const float* range[3][2] = {{g_IniFile_Common.DrumCanBlowBack_RotX_Max, g_IniFile_Common.DrumCanBlowBack_RotX_Min},
                                    {g_IniFile_Common.DrumCanBlowBack_RotY_Max, g_IniFile_Common.DrumCanBlowBack_RotY_Min},
                                    {g_IniFile_Common.DrumCanBlowBack_RotZ_Max, g_IniFile_Common.DrumCanBlowBack_RotZ_Min}};
        float angle[3][3];
        for (int set = 0; set < 3; ++set)
            for (int axis = 0; axis < 3; ++axis) {
                // The draw picks one of ten steps up from the minimum and does not reach the
                // maximum: for -10 to 10 a draw of 9 gives 9 * 20 / 10 - 10 = 8 degrees, which is
                // then turned into radians.
                const float mx = range[axis][0][set], mn = range[axis][1][set];
                angle[set][axis] = (float(ref.rand() % 10u) * (mx - mn) / 10.0f + mn) * (3.1415927f / 180.0f);
            }
        // The set is chosen after all nine angles have been drawn, so six of them go unused.
        // Leaving them out would shift the generator for whatever draws next.
        const int set = int(ref.rand() % 3u);
        MUQUATER qx, qy, qz;
        MUQUATERRotationAxis(&qx, MUVECTOR(1.0f, 0.0f, 0.0f), angle[set][0]);
        MUQUATERRotationAxis(&qy, MUVECTOR(0.0f, 1.0f, 0.0f), angle[set][1]);
        MUQUATERRotationAxis(&qz, MUVECTOR(0.0f, 0.0f, 1.0f), angle[set][2]);
        const MUQUATER spin = qy * qx * qz;
        EXPECT_FLOAT_EQ(box->BlowBackRot_.x, spin.x);
        EXPECT_FLOAT_EQ(box->BlowBackRot_.y, spin.y);
        EXPECT_FLOAT_EQ(box->BlowBackRot_.z, spin.z);
        EXPECT_FLOAT_EQ(box->BlowBackRot_.w, spin.w);
        EXPECT_EQ(Res::g_RandGen.rand(), ref.rand()) << "ten draws";
    }
    ASSERT_NE(box->pItem_, nullptr);
    EXPECT_EQ(box->pItem_->GetType(), 2000u);
    box->GetActionMesh()->SetMotionSpeed(0.0f);
    box->OnUpdate();
    box->OnUpdate();
    CMesh* mesh = box->GetActionMesh()->GetCMesh();
    EXPECT_FALSE(mesh->GetNodeHide(1) || mesh->GetNodeHide(2));
    EXPECT_TRUE(mesh->GetNodeHide(3));

    g_out.clear();
    Frame(box, {Body(0, 25)});   // from 0 to 25: levels 1 and 2 in one frame
    EXPECT_EQ(box->CurrentDamageLevel_, 2);
    // The limits are 10, 20, 30 and 40. A damage of 25 is past the first two, so the box stands at
    // level 2 and its limit is now 30. The nodes shown change with the level, from 1 and 2 to 5
    // and 6.
    EXPECT_EQ(box->MaxHP_, 30.0f);
    EXPECT_FALSE(box->IsBeaten()) << "a box counts as beaten once broken";
    EXPECT_EQ(g_out, (Outs{"score0:7", "hit:EF_3D_HT_IRON", "shot0:0"}));
    EXPECT_TRUE(mesh->GetNodeHide(1) && mesh->GetNodeHide(3));
    EXPECT_FALSE(mesh->GetNodeHide(5) || mesh->GetNodeHide(6));

    const MUVECTOR stood = box->MoveToLocater_.vPos_;
    // 25 + 10 = 35 passes the limit of 30, and that breaks the box. IsBeaten follows the break and
    // not the damage, which was past the first limits before.
    Frame(box, {Body(1, 10)});   // broken
    EXPECT_TRUE(box->IsBroken());
    EXPECT_TRUE(box->IsBeaten());
    EXPECT_EQ(box->GetBlainStateMachine()->GetNowStateID(), STID_NULL) << "its scripts stop";
    EXPECT_FLOAT_EQ(box->pItem_->MoveToLocater_.vPos_.y, stood.y) << "the item stays where the box stood";
    // The break lifts the box by its blow-back height of 7.5. Comparing with 7 leaves room for the
    // first step of the flight.
    EXPECT_GT(box->MoveToLocater_.vPos_.y, stood.y + 7.0f);
    EXPECT_FLOAT_EQ(box->BlowBackDir_.y, 0.75f);

    // The box flies and fades; the item waits to be shot.
    Frames(box, 5);
    EXPECT_LT(mesh->GetAlpha(), 1.0f);
    EXPECT_FALSE(CanBeShot(box));
    // A floor under it: the next step bounces, half the vertical speed, reversed.
    {
        // Gravity is taken off first, then the floor turns the speed into minus half of what is
        // left. The box is not set on the floor itself but above it, by the bound height of 3 plus
        // 0.5.
        const float vy = box->BlowBackDir_.y - g_IniFile_Common.DrumCanG;
        box->CurrentHeight_ = box->MoveToLocater_.vPos_.y;
        const float floor = box->CurrentHeight_;
        Frame(box);
        EXPECT_FLOAT_EQ(box->BlowBackDir_.y, vy / -2.0f);
        EXPECT_FLOAT_EQ(box->MoveToLocater_.vPos_.y, floor + g_IniFile_Common.DrumCanBoundHeight + 0.5f);
    }
    g_out.clear();
    server_->ClearHitState();
    gun_->resetState();
    // The box's update has to come before the server's, so that the item's hit shape lies where
    // the item is when the shot is fired.
    box->OnUpdate();   // drives the item's update
    server_->Update();
    const PxVector at = RootOf(box->pItem_);
    HitState* state = nullptr;
    ASSERT_NE(gun_->attack(AlongZ(at), 0, 1,
                           &state),
              0);
    box->OnMove();
    {
        PxCaptureOutput log;
        box->OnUpdate();   // the item's move comes with its box's update
        EXPECT_NE(log.Text().find("Item Collected : ID = " + std::to_string(box->pItem_->GetID()) +
                                  " Type = 2000 Player = 0\n"),
                  std::string::npos);
    }
    EXPECT_EQ(pickups, std::vector<std::string>{"0ISD_LIFE_L"});
    EXPECT_EQ(g_out, (Outs{"hit:EF_3D_HT_ENEMY", "shot0:0", "fx:EF_3D_SNT_ITEM_GET_GREEN", "item0:0"}));
    EXPECT_TRUE(box->pItem_->IsHit_);
    const float itemTime = box->pItem_->GetActionMesh()->GetCMesh()->GetMotionTime();
    Frame(box);
    EXPECT_EQ(box->pItem_->GetActionMesh()->GetCMesh()->GetMotionTime(), itemTime) << "a collected item freezes";
    // With the frame above these make three, the length of the item's fade. The one after them
    // requests the sleep of the box and its item together.
    for (int f = 0; f < 2; ++f) Frame(box);
    EXPECT_FALSE(Sleeping(box));
    Frame(box);
    EXPECT_TRUE(Sleeping(box) && Sleeping(box->pItem_)) << "in the frame after the fade";
    // Takes out the item callback and puts back the fixture's player functions, since the table
    // used here ends with this test.
    KalvretSetGetItemFunc(nullptr);
    KalvretSetPlayerMgrFuncs(&kPlayers);
}

// A hit frame plays the box's hit sound once, however many levels the hit
// passes: the drum can's 86, the wooden box's 87.
TEST_F(ArmedEnemy, AHitFramePlaysTheBoxsHitSoundOnce)
{
#if !PX_DEBUG
    GTEST_SKIP() << "the sound log is written by the debug configuration";
#endif
    ASSERT_TRUE(bank_.LoadAt(KVItemBox::kBank, ItemBank(*CharacterChunk()[0])));
    for (int i = 0; i < 4; ++i) g_IniFile_Common.ItemDrumCanMaxHP[i] = float(10 * (i + 1));
    for (int i = 0; i < 4; ++i) g_IniFile_Common.ItemBoxMaxHP[i] = float(10 * (i + 1));
    // The drum can's first hit passes two levels; the wooden box's one (its next is the break).
    const struct { PxSint32 type; int sound, other, damage, level; } cases[] = {{200, 86, 87, 25, 2}, {203, 87, 86, 12, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each box gets a sound rig of its own, so the log read below holds that box's requests
        // alone. The box is deleted before the rig is stopped.
        SoundRig rig;
        ASSERT_NO_FATAL_FAILURE(rig.Start(true, false));   // on the stage's file server
        auto* box = dynamic_cast<KVItemBox*>(CreateKalvretObject(&StraightRecord(360 + c.type, c.type)));
        ASSERT_NE(box, nullptr);
        mgr_.AddObject(box);
        Wake(box);
        const auto asked = [&rig](int id) {
            const std::string log = rig.Log(), key = "reqID=" + std::to_string(id);
            int n = 0;
            // Counts whole ids: "reqID=86" is also the beginning of "reqID=860", so the character
            // behind it must be a tab or a line end. The end of the log counts as a line end.
            for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
                const char next = at + key.size() < log.size() ? log[at + key.size()] : '\n';
                n += next == '\t' || next == '\n';
            }
            return n;
        };
        Frame(box, {Body(0, c.damage)});
        EXPECT_EQ(box->CurrentDamageLevel_, c.level);
        EXPECT_EQ(asked(c.sound), 1) << rig.Log();
        Frame(box);                  // no hit, no sound
        EXPECT_EQ(asked(c.sound), 1) << rig.Log();
        // One more damage makes 26 for the drum can and 13 for the wooden box, within the level
        // reached before. A hit without a change of level still sounds once.
        Frame(box, {Body(1, 1)});
        EXPECT_EQ(asked(c.sound), 2) << rig.Log();
        EXPECT_EQ(asked(c.other), 0) << rig.Log();
        mgr_.ClearObject();
        rig.Stop();
    }
}

// Wooden boxes: three levels, their own nodes and hit effect; an item is not
// collected by a self-inflicted hit; the box of type 205 holds an item that
// gives nothing; a life item shows its 2-D effect at the player's shot.
TEST_F(ArmedEnemy, WoodenBoxesBreakAtTheirThirdLevelAndReleaseTheirItems)
{
    ASSERT_TRUE(bank_.LoadAt(KVItemBox::kBank, ItemBank(*CharacterChunk()[0])));
    // The third level of a wooden box is the broken one, so two limits are enough here: 5 and 10.
    g_IniFile_Common.ItemBoxMaxHP[0] = 5.0f;
    g_IniFile_Common.ItemBoxMaxHP[1] = 10.0f;
    g_IniFile_Common.ScoreHitItemBox = 7;
    g_IniFile_Common.DrumCanVanishFrame = 30.0f;
    g_IniFile_Common.ItemVanishFrame = 3;
    static std::vector<std::string> got;   // pickups and 2-D effects
    got.clear();
    KalvretPlayerMgrFuncs players = kPlayers;
    players.pickupItem = [](PxSint32 pid, const char* name) { got.push_back(std::to_string(pid) + name); };
    players.getPlayerShot2DPosition = [](PxSint32, PxFloat32* x, PxFloat32* y, PxBool*, PxBool*) {
        *x = 0.25f;
        *y = 0.75f;
    };
    KalvretSetPlayerMgrFuncs(&players);
    KalvretSetGetItemFunc([](PxSint32 pid, PxSint32 kind) { Out("item" + std::to_string(pid) + ":" + std::to_string(kind)); });
    PlayerEffectFuncs effects{};
    effects.create2D = [](const char* name, PxFloat32 x, PxFloat32 y) {
        got.push_back(std::string(name) + " " + std::to_string(x) + " " + std::to_string(y));
    };
    PlayerEffect_SetFuncs(&effects);
    // The expected effect position is measured from the middle of the screen with y upwards, while
    // the shot's position is a fraction of the screen with y downwards. 0.25 and 0.75 therefore
    // give -w/4 and -h/4.
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);

    const struct {
        PxSint32 type;
        std::vector<std::string> got;   // once player 1 collects
        Outs out;
    } cases[] = {
        {205, {}, {"hit:EF_3D_HT_ENEMY", "shot1:0"}},
        {202,
         {"EF_2D_DSP_LIFE_PLUS_1_2P " + std::to_string(0.25f * float(w) - float(w) / 2.0f) + " " +
              std::to_string(float(h) / 2.0f - 0.75f * float(h)),
          "1ISD_LIFE_S"},
         {"hit:EF_3D_HT_ENEMY", "shot1:0", "fx:EF_3D_SNT_ITEM_GET_GREEN", "item1:1"}},
    };
    for (const auto& c : cases) {
        got.clear();
        auto* box = dynamic_cast<KVItemBox*>(CreateKalvretObject(&StraightRecord(350 + c.type, c.type)));
        ASSERT_NE(box, nullptr) << c.type;
        mgr_.AddObject(box);
        Wake(box);
        ASSERT_NE(box->pItem_, nullptr);
        // An item's type is its box's plus 1800: 205 holds 2005, which gives nothing, and 202
        // holds 2002.
        EXPECT_EQ(box->pItem_->GetType(), unsigned(c.type) + 1800u);
        CMesh* mesh = box->GetActionMesh()->GetCMesh();
        // Lists which of nodes 0 to 8 are visible, so one comparison covers the hidden ones as
        // well. Nodes 7 and 8 belong to no level and stay visible throughout.
        const auto shown = [mesh] {
            std::vector<int> nodes;
            for (int n = 0; n <= 8; ++n)
                if (!mesh->GetNodeHide(n)) nodes.push_back(n);
            return nodes;
        };
        EXPECT_EQ(shown(), (std::vector<int>{1, 2, 7, 8})) << "nodes 0 to 6 hidden, level 0 shows 1 and 2";

        Frame(box, {Body(1, 5)});
        EXPECT_EQ(box->CurrentDamageLevel_, 1);
        EXPECT_EQ(box->MaxHP_, 10.0f);
        EXPECT_EQ(g_out, (Outs{"score1:7", "hit:EF_3D_HT_WOOD_N", "shot1:0"}));
        EXPECT_EQ(shown(), (std::vector<int>{3, 4, 7, 8}));
        Frame(box, {Body(0, 5)});
        EXPECT_TRUE(box->IsBroken());
        EXPECT_EQ(box->CurrentDamageLevel_, 2);
        EXPECT_EQ(shown(), (std::vector<int>{5, 7, 8}));

        // The item waits for a shot; one by the player's own blast does not collect it.
        g_out.clear();
        // The blast goes first: had it collected the item, IsHit_ would be true in the first pass.
        // Both passes share one output list, so the blast must not have left an entry either.
        for (const auto& [who, type] : {std::pair{0u, GC_ATK_TYPE_SUICIDE}, std::pair{1u, GC_ATK_TYPE_GUN}}) {
            PlaceForShots(box);
            ShootThrough(RootOf(box->pItem_), who, 1, type);
            box->OnMove();
            box->OnUpdate();
            EXPECT_EQ(box->pItem_->IsHit_, type == GC_ATK_TYPE_GUN) << c.type;
        }
        EXPECT_EQ(g_out, c.out) << c.type;
        EXPECT_EQ(got, c.got) << c.type;
        g_out.clear();
    }
    PlayerEffect_SetFuncs(nullptr);
    KalvretSetGetItemFunc(nullptr);
    KalvretSetPlayerMgrFuncs(&kPlayers);
}

// ---- armed story characters --------------------------------------------------------

TEST_F(ArmedEnemy, StoryCharactersCannotBeShotHoldTheirOneGunAndRideTheirParents)
{
    chunkfile::List bank = {meshtest::StripModelChunk(), meshtest::StripModelChunk(), meshtest::StripModelChunk()};
    for (int k = 0; k < 6; ++k) bank.push_back(meshtest::NodeMotionChunk(0));
    ASSERT_TRUE(bank_.LoadAt(25, chunkfile::Pxca({bank})));
    // The gun maker is a plain function pointer without captures, so its counter has to be static.
    // It is set to 0 again because a static's initializer runs once per process.
    static int s_guns = 0;
    s_guns = 0;
    SetHumanGunMaker([](BaseObject*, unsigned id, unsigned, int, int, int, int) -> BaseObject* {
        ++s_guns;
        return new TestGun(id, kGunX);
    });
    const auto make = [&](unsigned id, unsigned type) {
        ObjectData_BinFile& rec = StraightRecord(PxSint32(id), PxSint32(type));
        BaseObject* obj = CreateKalvretObject(&rec);
        if (obj) mgr_.AddObject(obj);
        return obj;
    };
    // The held states asked for: the hero's hand is node 104, with no offset.
    struct Held { BaseObject* holder; float x, y, z; int bone; };
    static std::vector<Held> s_held;
    s_held.clear();
    // An empty state with the idling id. It is enough to show that the gun's machine took over the
    // state that makeHeld returned.
    struct HeldState : SMStateBase {
        explicit HeldState(SMStateMachine* stm) : SMStateBase(STID_ACT_IDLING, stm) {}
        void OnEnter() override {}
        void OnUpdate() override {}
        void OnExit() override {}
    };
    static WeaponActionFuncs s_holdFuncs{};
    s_holdFuncs.makeHeld = [](SMStateMachine* stm, BaseObject*, BaseObject* holder, const MUVECTOR& offset,
                              int bone) -> SMStateBase* {
        s_held.push_back({holder, offset.x, offset.y, offset.z, bone});
        return new HeldState(stm);
    };
    SetWeaponActionFuncs(&s_holdFuncs);
    auto* hero = dynamic_cast<KVObj_HumanWithGun*>(make(350, 48));
    ASSERT_NE(hero, nullptr);
    hero->OnInitialize();
    hero->OnSleep();
    hero->OnAwake();
    ASSERT_FALSE(s_held.empty());
    EXPECT_EQ(s_held.back().holder, hero);
    EXPECT_EQ(s_held.back().bone, 104);
    EXPECT_EQ((std::vector<float>{s_held.back().x, s_held.back().y, s_held.back().z}),
              (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // Another sleep and wake must neither lose the hand's node nor make a second gun; the number
    // of guns is checked below.
    hero->OnSleep();
    hero->OnAwake();
    EXPECT_EQ(s_held.back().bone, 104);
    SetWeaponActionFuncs(nullptr);
    EXPECT_EQ(s_guns, 1) << "waking twice makes no second gun";
    ASSERT_NE(hero->pGun_, nullptr);
    EXPECT_EQ(hero->MeshList_.size(), 2u);
    EXPECT_EQ(hero->PathTraceAction_, 3);
    hero->GetActionMesh()->SetMotionSpeed(0.0f);
    // The gun's machine is run once by hand, so that the held state requested at the wake becomes
    // current.
    hero->pGun_->GetActionStateMachine()->Update();
    EXPECT_EQ(hero->pGun_->GetActionStateMachine()->GetNowStateID(), STID_ACT_IDLING) << "held";
    g_out.clear();
    Frames(hero, 3);
    EXPECT_FALSE(CanBeShot(hero)) << "shots pass through";
    // The attack is asked for like a soldier's, but the character neither raises the flag nor
    // reports anything.
    hero->DoAttack(0, 0, 0);
    Frame(hero);
    EXPECT_FALSE(hero->IsDoAttack_);
    EXPECT_EQ(g_out, Outs{});

    // Type 94 is the riding variant: it has no gun and no path speed of its own and takes its
    // place from the parent's bone.
    auto* rider = dynamic_cast<KVChildObj_HumanWithGun*>(make(360, 94));
    ASSERT_NE(rider, nullptr);
    rider->OnInitialize();
    rider->OnSleep();
    rider->OnAwake();
    EXPECT_EQ(rider->pGun_, nullptr);
    EXPECT_EQ(rider->PathTraceSpeed_, 0.0f);
    EXPECT_EQ(rider->PathTraceAction_, 0);
    TestVehicle parent(352);
    parent.OnInitialize();
    parent.OnAwake();
    parent.AddChild(rider, 1);
    for (int i = 0; i < 3; ++i) parent.OnUpdate();
    MUMATRIX bone;
    GetBoneMatrix(&parent, &bone, MUVECTOR(0, 0, 0), 1);
    EXPECT_FLOAT_EQ(rider->MoveToLocater_.vPos_.x, bone.m[12]);
    // The vehicle is a local and the rider belongs to the manager, so the link is undone before
    // the vehicle goes.
    rider->DetachParent();
    SetHumanGunMaker(nullptr);
}

// The stand-alone character's gun is its mesh 1: the action table is taken
// once the gun is in the mesh list, so an effect on mesh 1 finds the gun's bone.
TEST_F(ArmedEnemy, AStoryCharactersTableSeesItsGunAsMeshOne)
{
    chunkfile::List bank = {meshtest::StripModelChunk(), meshtest::StripModelChunk(), meshtest::StripModelChunk()};
    for (int k = 0; k < 6; ++k) bank.push_back(meshtest::NodeMotionChunk(0));
    ASSERT_TRUE(bank_.LoadAt(25, chunkfile::Pxca({bank})));
    AdtTable table;
    AdtSet muzzle;
    // The mesh index stands in the thousands of the bone number, so 1000 is mesh 1 with bone 0.
    // Mesh 1 exists once the gun is in the list.
    muzzle.effects.push_back({0, 0, 1000, "EF_TEST_MUZZLE"});   // mesh 1, bone 0
    table.actions = {{"idle", 0, true, {muzzle}}};
    // Replaces the table that SetUp wrote under this name, before the character is created and
    // reads it.
    WriteFile("kalvret/object/m0510_trv_no.adt", AdtWriteTable(table));
    SetHumanGunMaker([](BaseObject*, unsigned id, unsigned, int, int, int, int) -> BaseObject* {
        return new TestGun(id, kGunX);
    });
    auto* hero = dynamic_cast<KVObj_HumanWithGun*>(CreateKalvretObject(&StraightRecord(380, 48)));
    ASSERT_NE(hero, nullptr);
    mgr_.AddObject(hero);
    hero->OnInitialize();
    ASSERT_NE(hero->pGun_, nullptr);
    const auto* bones = hero->GetActionMesh()->GetNullListTable();
    ASSERT_NE(bones, nullptr);
    ASSERT_FALSE((*bones)[0][0].empty());
    const DvQnMatrixShot* shot = hero->pGun_->GetActionMesh()->GetCMesh()->GetMatrixShot();
    ASSERT_NE(shot, nullptr);
    // The entry must point into the gun's own list of matrices. It is an address and not a copy,
    // so it follows the gun as the gun moves. The parent matrix is likewise the gun's world matrix
    // and not the character's.
    EXPECT_EQ((*bones)[0][0][0].pBoneMat_, &shot->m_pMtxList[0]);
    EXPECT_EQ((*bones)[0][0][0].pParentMat_, hero->pGun_->GetActionMesh()->GetCMesh()->GetWorldMatrix());
    SetHumanGunMaker(nullptr);
}

// The factory passes only the story characters' types; any other stops the
// debug build at the framework's assertion on "false".
TEST_F(ArmedEnemy, AStoryCharacterOfAnotherTypeStopsAtFalse)
{
    // Type 0 is no story character. The constructors are called directly below, so the factory's
    // choice by type does not come into it.
    ObjectData_BinFile& rec = StraightRecord(370, 0);
#if PX_DEBUG
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); KVObj_HumanWithGun h(&rec); }, "ASSERT! \"false\"");
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); KVChildObj_HumanWithGun h(&rec); }, "ASSERT! \"false\"");
#else
    // The release build goes on with the first story character's model.
    KVObj_HumanWithGun h(&rec);
    EXPECT_NE(h.GetActionMesh(), nullptr);
    KVChildObj_HumanWithGun c(&rec);
    EXPECT_NE(c.GetActionMesh(), nullptr);
#endif
}
