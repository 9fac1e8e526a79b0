// Soldier kind 11 and its boss: identity rows, the attack table, the damage
// tables, the boss's hit handling, blast reaction and fall.
// Sections: [tables] [kind 11] [boss] [boss damage state]
#include "KVEnemy_SovietSoldier11.h"

#include "IniFileDecl.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Object/ActionData.h"
#include "ObjectManager.h"
#include "ObjectResourceFactory.h"
#include "ObjectTypeID.h"
#include "SMStateBlowBack.h"
#include "collision/gun_collision.h"
#include "sound/SoundMgr.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;
using IniFileDecl::g_IniFile_SovietSoldier11;

// ---- [tables] ----------------------------------------------------------------------

namespace {

constexpr SoldierKindRow kRow = {
    "SovietSoldier11", 103, 0, 1, -1, 0, 2, false, "m0110_sno_no.adt", {{1, 0.25f}, {2, 0.333f}},
    {1000, 28, 0, 2, 8}, 14, {207, 208, 209, 210}, {59, 60, 61, 62, 63, 68, 65, 67, 66, 69, 64}, {115, 116, 117},
};
// The row has room for two move speeds only, so kind 11 and the type 81 boss each set this third
// one by hand in OnInitialize.
constexpr SoldierMoveSpeed kThirdMoveSpeed = {4, 1.135f};   // after the row's two
// Same model, table and speeds as kRow, but the group of five is all -1 and each of the eleven
// actions is 58, the boss's fall.
constexpr SoldierKindRow kBossRow81 = {
    "SovietSoldier11", 103, 0, 1, -1, 0, 2, false, "m0110_sno_no.adt", {{1, 0.25f}, {2, 0.333f}},
    {-1, -1, -1, -1, -1}, 14, {207, 208, 209, 210}, {58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 58}, {115, 116, 117},
};
// Its move speeds are placeholders with action -1; OnInitialize returns for this type before it
// would apply them.
constexpr SoldierKindRow kBossRow129 = {
    "SovietSoldier11", 142, 0, 1, -1, 0, 0, false, "m0180_sno_no.adt", {{-1, 0.0f}, {-1, 0.0f}},
    {-1, -1, -1, -1, -1}, -1, {207, 208, 209, 210}, {58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 58}, {115, 116, 117},
};

// type, hit, miss, record entry; the last row is the default (unsigned compare).
constexpr SoldierAttackRow kAttacks[] = {
    {1, 15, 16, 1},   {4, 20, 21, 4},   {5, 25, 26, 5},     {6, 28, 29, 6},     {7, 33, 34, 7},
    {8, 38, 39, 8},   {10, 122, 123, 10}, {11, 125, 126, 11}, {12, 129, 130, 12}, {0, 6, 7, 0},
};

constexpr SoldierDamageTable kDamage = {
    true,
    {{4, 3, {72, 73, 74, 71}},
     {4, 2, {75, 76, 77, 135}},
     {5, 3, {80, 81, 82, 79, 83}},
     {4, 3, {84, 85, 134, 86}},
     {4, 3, {87, 89, 136, 88}},
     {4, 3, {90, 92, 137, 91}}},
    {{3, 2, {94, 95, 93}},
     {3, 2, {97, 98, 96}},
     {4, 2, {100, 101, 99, 102}},
     {3, 2, {103, 104, 105}},
     {4, 2, {108, 109, 106, 107}},
     {4, 3, {110, 111, 112, 113}}},
};

constexpr int kBossFallAction = 58;
constexpr PxSint32 kBlastSound = 146;

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier11); }

// Any type other than the stage 1 boss gets the type 129 row. IsShootable tests the same type, so
// a further boss type needs a decision in both places.
const SoldierKindRow& BossRowOf(unsigned int type)
{
    return type == OBJ_TYPE_SOVIETSOLDIER11_ST1BOSS ? kBossRow81 : kBossRow129;
}

// Without a hit state the attack counts as a gun shot, so IsBlast is false and the hit takes the
// ordinary damage path.
GC_ATK_TYPE AttackTypeOf(const ObjectHitInfoAdapter* hit, PxUint32 pid)
{
    const HitState* state = hit->GetHitState();
    return state ? state->getAttackType(pid) : GC_ATK_TYPE_GUN;
}
bool IsBlast(GC_ATK_TYPE t) { return t == GC_ATK_TYPE_BOW || t == GC_ATK_TYPE_SUICIDE; }

}  // namespace

const SoldierKindRow& SovietSoldier11Row() { return kRow; }

int SovietSoldier11GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

// ---- [kind 11] ---------------------------------------------------------------------

KVEnemy_SovietSoldier11::KVEnemy_SovietSoldier11(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier11::~KVEnemy_SovietSoldier11() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier11::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
    const std::string table = GetObjectAdtPath(kRow.ActionTable);
    // The speed goes into the table the manager returns for this path, not into a field of the
    // soldier. With no manager or no table the step is skipped.
    if (ActionDataTable* t = Res::g_pActionDataMng ? Res::g_pActionDataMng->LoadActionDataTable(table) : nullptr)
        t->SetActionMoveSpeed(kThirdMoveSpeed.action, kThirdMoveSpeed.speed);
}
// Types 2, 3 and 9 have no row and end at the last one: action 6 on a hit, 7 on a miss, record
// entry 0. A negative type ends there too, as the compare is unsigned.
void KVEnemy_SovietSoldier11::DoAttack(int Type, int Frame, int)
{
    SoldierKindDoAttackRow(this, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M11_GUN",
                           Frame, 0);
}
void KVEnemy_SovietSoldier11::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier11GetDamagePatern(this, HitPart);
}

// ---- [boss] ------------------------------------------------------------------------

KVEnemy_SovietSoldier11_Boss::KVEnemy_SovietSoldier11_Boss(const IObjectData* pObjData)
    : KVEnemyObjectChildWithWeapon(pObjData)
{
    // One class serves two boss types, so the row is chosen by GetType(), which the base built
    // from pObjData can already answer here.
    SoldierKindConstruct(this, BossRowOf(GetType()), Record());
}
KVEnemy_SovietSoldier11_Boss::~KVEnemy_SovietSoldier11_Boss() { SoldierKindDestroy(this); }

// Splits the two bosses: where this is false, initialisation stops early, OnMove skips all hit
// handling, and GetDamagePatern and OnGrenadeDamage do nothing.
bool KVEnemy_SovietSoldier11_Boss::IsShootable() const { return GetType() == OBJ_TYPE_SOVIETSOLDIER11_ST1BOSS; }

void KVEnemy_SovietSoldier11_Boss::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    const SoldierKindRow& row = BossRowOf(GetType());
    const auto& rec = g_IniFile_SovietSoldier11;
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    MaxHP_ = rec.MaxHP;
    QuickShotFrame_ = rec.QuickShotFrame;
    AtkWait_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = 0.25f;
    PathTraceActionIntrp_ = 1;
    GotoPathLabelSpeed_ = 0.25f;
    GotoPathLabelActionIntrp_ = 1;
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    // The action machine idles in the null state until the damage state puts a blow-back into it.
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    const std::string table = GetObjectAdtPath(row.ActionTable);
    pActionMesh_->LoadActionDataTable(table, this);
    if (!IsShootable()) return;   // type 129 is never hit
    if (ActionDataTable* t = Res::g_pActionDataMng ? Res::g_pActionDataMng->LoadActionDataTable(table) : nullptr) {
        for (const SoldierMoveSpeed& m : row.MoveSpeed) t->SetActionMoveSpeed(m.action, m.speed);
        t->SetActionMoveSpeed(kThirdMoveSpeed.action, kThirdMoveSpeed.speed);
    }
    // Makes the boss a target. OnMove and OnGrenadeDamage undo this with DetachObject once a
    // killing hit is handled.
    HitInfo_->AttachObject(this, 37, row.GunHitEntry);
}

void KVEnemy_SovietSoldier11_Boss::DoAttack(int, int, int) {}

// More than a query: for the shootable boss it also turns damage off. A forced action of 0 or more
// wins over the fall, so -1 means none is forced. For type 129 ActionNo stays as the caller set
// it.
void KVEnemy_SovietSoldier11_Boss::GetDamagePatern(int, int& ActionNo)
{
    if (!IsShootable()) return;
    ActionNo = ForcedDamageAction_[0] >= 0 ? ForcedDamageAction_[0] : kBossFallAction;
    IsDamageEnable_ = false;
}

// Callers raise AdditionalAttackNum_ first, since the final flag compares the new count: with a
// limit of 3, the third hit is the final one. Zero direction and brake give the blow-back no push,
// so the boss falls where it is.
void KVEnemy_SovietSoldier11_Boss::StartBossDamage(int action)
{
    const bool final = AdditionalAttackNum_ == g_IniFile_Common.ComboAttackEnableNum;
    ForceDamageState(new SMStateBlain_SovietSoldier11_Boss_Damage(&StmBlain_, &StmAction_, this,
                                                                  MUVECTOR(0.0f, 0.0f, 0.0f), 0.0f, action, -1,
                                                                  final));
}

// Sorts a frame into blast, no hit, knock-back or kill. Each path ends in exactly one
// BaseObject::OnMove call, so a new early return must make that call too.
void KVEnemy_SovietSoldier11_Boss::OnMove()
{
    if (!IsShootable() || !HitInfo_) {
        BaseObject::OnMove();
        return;
    }
    HitInfo_->Update();
    // Blasts are taken out before the ordinary scoring and HP test, because they kill at once
    // whatever HP is left. OnGrenadeDamage does its own scoring.
    if (IsDamageEnable_ && HitInfo_->IsHit(2) &&
        (IsBlast(AttackTypeOf(HitInfo_, 0)) || IsBlast(AttackTypeOf(HitInfo_, 1)))) {
        OnGrenadeDamage();
        BaseObject::OnMove();
        return;
    }
    // A set KillFlag_ passes without a hit; first is then -1 below and no player gets a bonus.
    if (!HitInfo_->IsHit(2) && !KillFlag_) {
        BaseObject::OnMove();
        return;
    }
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!HitInfo_->IsHit(unsigned(pid))) continue;
        AddHitScore(pid);
        if (!PlMgr_isRageMode(pid)) MakeHitEffect("EF_3D_HT_ENEMY", HitInfo_, pid);
        MarkDamagedBy(pid);
    }
    // When both players hit in the same frame, player 0 gets the beat bonus, though both were
    // scored above.
    const PxSint32 first = HitInfo_->IsHit(0) ? 0 : HitInfo_->IsHit(1) ? 1 : -1;
    // Damage equal to MaxHP_ already kills: with 3 HP, a total of 2.9 knocks back and 3.0 goes on
    // to the fall.
    if (HitInfo_->GetTotalDamage() < MaxHP_) {
        StartKnockBack();
        if (first >= 0) PlMgr_onHitShot(first, HITSHOT_NORMAL);
        FlashMeshes(MeshList_);
    } else if (IsDamageEnable_) {
        // Bonus and voice belong to the first killing hit; follow-up hits find the count above 0.
        if (AdditionalAttackNum_ == 0) {
            if (first >= 0) {
                AddBeatBonus(first, true);
                PlMgr_onHitShot(first, HITSHOT_NORMAL);
            }
            PlayVoice(DamageVoice_[0]);
        }
        ++AdditionalAttackNum_;
        if (AdditionalAttackNum_ <= g_IniFile_Common.ComboAttackEnableNum) {
            int action = 0;
            // Part 3 stands in when no part is known, as after KillFlag_. This boss's
            // GetDamagePatern ignores the part anyway.
            const int part =
                HitInfo_->IsHit(2) && HitInfo_->GetLastHitPartsNum() > 0 ? HitInfo_->GetLastHitPartsID(0) : 3;
            GetDamagePatern(part, action);
            const int num = AdditionalAttackNum_;
            // The first and the last counted hit always start the fall; the draw is made only for
            // those between. With a limit of 3, that is hit 2 alone.
            if (num == 1 || num == g_IniFile_Common.ComboAttackEnableNum || DrawsDamageActionChange())
                StartBossDamage(action);
        }
        IsDamageEnable_ = false;
        HitInfo_->DetachObject();
    }
    BaseObject::OnMove();
}

// Repeats OnMove's guards, so a direct call is also ignored for type 129 or while damage is off.
// Without a hitting player the boss still falls, but nobody scores.
void KVEnemy_SovietSoldier11_Boss::OnGrenadeDamage()
{
    if (!IsShootable() || !IsDamageEnable_ || !HitInfo_) return;
    const PxSint32 h = HitInfo_->IsHit(0) ? 0 : HitInfo_->IsHit(1) ? 1 : -1;
    if (h >= 0) {
        PlMgr_addScore(h, g_IniFile_Common.ScoreBeatEnemyRage);
        if (AdditionalAttackNum_ == 0) AddBeatBonus(h, true);
        // Lifts the player's damage just past the maximum, 3.01 for 3 HP, so OnMove's HP test no
        // longer sees a surviving boss.
        HitInfo_->SetDamage(unsigned(h), MaxHP_ + 0.01f);
    }
    PlayVoice(DamageVoice_[0]);
    if (pSoundMgr) SoundMgr_Play(kBlastSound);
    IsDamageEnable_ = false;
    ++AdditionalAttackNum_;
    // Uses the fixed fall even if another action is forced, and skips the combo limit and the draw
    // that OnMove applies.
    StartBossDamage(kBossFallAction);
    HitInfo_->DetachObject();
}

// ---- [boss damage state] -----------------------------------------------------------

SMStateBlain_SovietSoldier11_Boss_Damage::SMStateBlain_SovietSoldier11_Boss_Damage(
    SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj, MUVECTOR BlowBackDir, float BlowBackBrake,
    int BlowBackAction, int BlowBackAfterAction, bool IsFinalBlowBack)
    : SMStateBlain_SampleSoldier_Damage(stm, stmAction, obj, BlowBackDir, BlowBackBrake, BlowBackAction,
                                        BlowBackAfterAction, IsFinalBlowBack, false)
{
}

// The first update, with Stat_ at 0, starts the blow-back; later ones only wait for rest.
void SMStateBlain_SovietSoldier11_Boss_Damage::OnUpdate()
{
    if (Stat_ != 0) {
        WaitForRest();
        return;
    }
    pStmAction_->ChangeState(SMStatePtr(new SMStateAction_BlowBack_LongAlpha(pStmAction_, pObj_, BlowBackAction_,
                                                                             BlowBackDir_, BlowBackBrake_,
                                                                             IsFinalBlowBack_)),
                             true);
    // Left at 0, each update would start the blow-back afresh and WaitForRest would never be
    // reached.
    Stat_ = 1;
}

}  // namespace Kalvret::NativeData
