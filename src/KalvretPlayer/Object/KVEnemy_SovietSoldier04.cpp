// Soldier kind 04 and its rider variant: identity row, attack table,
// damage-pattern table, and the hit handling and update with the grenade in
// place of a gun.
// Sections: [tables] [grenade hits] [move and update] [classes]
#include "KVEnemy_SovietSoldier04.h"

#include "KVEnemy_Grenade.h"
#include "KVEnemy_Gun.h"
#include "KVEnemy_Projectile.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"
#include "SMStateWeaponAction.h"
#include "collision/gun_collision.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;
using IniFileDecl::g_IniFile_SovietSoldier04;

// ---- [tables] ----------------------------------------------------------------------

namespace {

// The weapon group takes its type, model bank and collision ID from KVEnemy_Grenade, so the row
// follows that class when those constants change.
constexpr SoldierKindRow kRow = {
    "SovietSoldier04", 21, 0, 1, -1, 0, 2, false, "m0040_sno_no.adt", {{2, 0.5f}, {-1, 0.0f}},
    {int(KVEnemy_Grenade::kType), KVEnemy_Grenade::kModelBank, 0, 3, KVEnemy_Grenade::kCollisionID}, 14,
    {179, 180, 181, 182}, {58, 59, 60, 61, 62, 67, 64, 66, 65, 68, 63}, {55, 56, 57},
};

// type, throw action, -, record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {{1, 5, -1, 1}, {2, 6, -1, 2}, {3, 7, -1, 3}, {-1, 4, -1, 0}};

// The leading true goes with a filled second set, so standing and sitting soldiers have separate
// lists. The first number in a list is its length: {3, 2, {35, 36, 34}} holds three actions.
constexpr SoldierDamageTable kDamage = {
    true,
    {{4, 3, {13, 14, 15, 12}},
     {4, 2, {16, 17, 18, 70}},
     {5, 3, {21, 22, 23, 20, 24}},
     {4, 3, {25, 26, 69, 27}},
     {4, 3, {28, 30, 71, 29}},
     {4, 3, {31, 33, 72, 32}}},
    {{3, 2, {35, 36, 34}},
     {3, 2, {38, 39, 37}},
     {4, 2, {41, 42, 40, 43}},
     {3, 2, {44, 45, 46}},
     {4, 2, {49, 50, 47, 48}},
     {4, 3, {51, 52, 53, 54}}},
};

constexpr int kMarkerBone = 31;
constexpr int kFineShotBone = 34;   // part kind 3

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier04); }

// Types are compared as signed numbers: every other one, negative ones too, is the default row.
const SoldierAttackRow& AttackRowOf(int Type)
{
    // Type 2 finds {2, 6, -1, 2}: throw action 6 with record entry 2. Types 0, -1 and 9 match no
    // positive row and fall through to action 4 with entry 0. The default row must therefore stay
    // last.
    for (const SoldierAttackRow& row : kAttacks)
        if (row.Type == Type && row.Type > 0) return row;
    return kAttacks[std::size(kAttacks) - 1];
}

bool InFlight(BaseObject* grenade)
{
    // The grenade's own state machine is the one source for held or thrown; no separate flag is
    // kept. A null grenade counts as not in flight.
    return grenade && grenade->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE;
}

GC_ATK_TYPE AttackTypeOf(const ObjectHitInfoAdapter* hit, PxUint32 pid)
{
    const HitState* state = hit ? hit->GetHitState() : nullptr;
    // A hit without a state counts as a gun hit, so it passes the suicide test in the grenade
    // step.
    return state ? state->getAttackType(pid) : GC_ATK_TYPE_GUN;
}

CMesh* MeshOf(BaseObject* obj)
{
    // Null at either step, object or action mesh, gives a null mesh instead of a crash.
    KalvretActionMesh* am = obj ? obj->GetActionMesh() : nullptr;
    return am ? am->GetCMesh() : nullptr;
}

void ExplodeAt(BaseObject* grenade, int pid)
{
    PxMatrix world;
    PxMatrixInit(world);
    // Without a mesh the explosion takes the matrix as PxMatrixInit left it, not the grenade's
    // place.
    if (CMesh* mesh = MeshOf(grenade)) world = *mesh->GetWorldMatrix();
    ZtMatrixQNGL m;
    static_assert(sizeof m.m == sizeof world.m);
    // The two matrix types are unrelated, so the values go over as raw bytes. The assertion above
    // stops the build if their sizes ever differ; it does not check the order of the elements.
    std::memcpy(m.m, world.m, sizeof world.m);
    MakeGrenadeExplosion(&m, pid);
}

// The grenade is made by the first initialisation and kept: the family's
// initialisation then finds the weapon in place.
void MakeGrenade(KVEnemyObjectWithWeapon* pObj)
{
    // A later initialisation stops here, which also keeps the grenade's mesh from being added to
    // MeshList_ twice. Without an object manager there is no ID to take, and pGun_ stays null.
    if (pObj->pGun_ || !Res::g_pObjMgr) return;
    auto* grenade = new KVEnemy_Grenade(pObj, Res::g_pObjMgr->GetFreeObjectID());
    pObj->pGun_ = grenade;
    Res::g_pObjMgr->AddObject(grenade);
    pObj->MeshList_.push_back(grenade->GetActionMesh()->GetCMesh());
}

}  // namespace

const SoldierKindRow& SovietSoldier04Row() { return kRow; }

void SovietSoldier04DoAttack(KVEnemyObjectWithWeapon* pObj, int Type, int Frame)
{
    BaseObject* grenade = pObj->pGun_;
    KALVRET_ASSERT(grenade != nullptr, "DoAttack : the grenade of ID = %u is not made", pObj->GetID());
    if (!grenade) return;
    // Both reserve queues are emptied first, so that no state left from an earlier attack follows
    // the new hold and throw.
    SMStateMachine* own = pObj->GetActionStateMachine();
    while (own->ReserveStateQueue()) own->PopStateQueue();
    SMStateMachine* gstm = grenade->GetActionStateMachine();
    while (gstm->ReserveStateQueue()) gstm->PopStateQueue();
    // A fine shot puts the grenade to sleep, so the same object is woken again for each attack
    // before it gets a motion and a state.
    grenade->OnAwake();
    grenade->GetActionMesh()->PlayMotion(0, 0, 0);
    // The grenade starts every attack in the hand, with no offset from the hold bone. This also
    // ends a flight that is still going on.
    gstm->ChangeState(SMStatePtr(new SMStateGunAction_Held(gstm, grenade, pObj, MUVECTOR(0.0f, 0.0f, 0.0f),
                                                           KVEnemy_Grenade::kHoldBone)),
                      true);
    // One index picks all the timing values of the attack. Type 3 gives throw action 7 and reads
    // entry 3 of AttackInterpFrame, AttackFrame and AttackAwakeFrame.
    const SoldierAttackRow& row = AttackRowOf(Type);
    const auto& rec = g_IniFile_SovietSoldier04;
    const int i = row.Index;
    const int target = int(pObj->GetAttackTarget());
    // The lambda holds references to locals of this function, so it has to be run before the
    // function returns. Storing it for later would leave them dangling.
    SoldierKindAttackFrame(pObj, [&](SMStateMachine* stm) -> SMStateBase* {
        return new SMStateAction_ThrowGrenade(stm, pObj, grenade, row.ActionHitNo, int(rec.AttackInterpFrame[i]),
                                              rec.AttackFrame[i], target, Frame,
                                              g_IniFile_Common.FrameUntilGrenadeHit, rec.AttackAwakeFrame[i]);
    });
}

int SovietSoldier04GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

// ---- [grenade hits] ----------------------------------------------------------------

struct SovietSoldier04Steps {
    static void Grenade(KVEnemyObjectWithWeapon* s, BaseObject* grenade);
    // The standing kind passes true and the rider false; the value goes on to the body hit
    // handling.
    static void Move(KVEnemyObjectWithWeapon* s, bool standing);
    static void Update(KVEnemyObjectWithWeapon* s);
};

void SovietSoldier04Steps::Grenade(KVEnemyObjectWithWeapon* s, BaseObject* grenade)
{
    ObjectHitInfoAdapter* hit = grenade ? grenade->GetHitInfo() : nullptr;
    if (!hit) return;
    // The hit data is refreshed before it is read, and hits of type GC_ATK_TYPE_SUICIDE under
    // index 0 do nothing to the grenade.
    hit->Update();
    if (!hit->IsHit(2) || AttackTypeOf(hit, 0) == GC_ATK_TYPE_SUICIDE) return;
    // Index 0 wins when both players hit in the same frame, so just one of them gets the score.
    const PxSint32 h = hit->IsHit(0) ? 0 : 1;

    // This branch has no attack type test beyond the one above and ends in its own return, so a
    // shot in the air never reaches the fine shot code or the detach at the end.
    if (InFlight(grenade)) {
        // Blown up in the air, blasts too: the flight ends before it can damage.
        PlMgr_addScore(h, g_IniFile_Common.ScoreHitRock);
        PlMgr_addScore(h, g_IniFile_Common.ScoreEnemyBulletBreak);
        if (!PlMgr_isRageMode(h)) s->MakeHitEffect("EF_3D_HT_ENEMY", hit, h);
        PlMgr_onHitShot(h, HITSHOT_NORMAL);
        ProjectileShotDown(grenade, s, KVEnemy_Grenade::kHoldBone, h);
        return;
    }
    // In the hand: only a gun hit by either player shoots it out.
    const PxSint32 shooter = KVEnemyObjectWithWeapon::WeaponShotBy(hit);
    if (shooter < 0) return;
    // The limit is one below the combo number: with 3, counts 0 and 1 pass and 2 does not.
    // IsDamageGun_ is set below, so a second fine shot has to wait until that flag is cleared.
    if (s->AdditionalAttackNum_ < PxSubSat(g_IniFile_Common.ComboAttackEnableNum, 1) && !s->IsDamageGun_) {
        ++s->AdditionalAttackNum_;
        s->AwardFineShot(shooter, hit, true);
        // The explosion reads the grenade's world matrix, so it comes before the grenade is put to
        // sleep.
        ExplodeAt(grenade, shooter);
        s->IsDamageFineShot_ = s->IsDamageGun_ = true;
        s->CameraShake(g_IniFile_Common.CameraShakeFineShot);
        if (Res::g_pObjMgr) Res::g_pObjMgr->SleepObject(grenade->GetID());
        // The score and the explosion come in any case, but the soldier reacts only if it can be
        // damaged now. Clearing the flag at once keeps the body hit check later in the same move
        // from finding it still set.
        if (s->IsDamageEnable_) {
            s->IsDamageEnable_ = false;
            // The drawn number is thrown away, but the draw moves the shared generator on.
            // Removing it would change the random numbers that follow.
            if (s->ForcedDamageAction_[0] < 0 && !s->IsSitting_) Res::g_RandGen.rand();
            int action = -1;
            // The virtual call overwrites the -1 with an action from this kind's damage table,
            // chosen for the fixed bone 34 and not for the place that was really hit.
            s->GetDamagePatern(kFineShotBone, action);
            const MUVECTOR none(0.0f, 0.0f, 0.0f);
            s->ForceDamageState(new SMStateBlain_SampleSoldier_Damage(s->GetBlainStateMachine(),
                                                                      s->GetActionStateMachine(), s, none, 0.0f,
                                                                      action, -1, false, true));
        }
    }
    // This is reached after any gun hit on the held grenade, even when the fine shot was refused,
    // so the grenade's collision is released either way.
    hit->DetachObject();
}

// ---- [move and update] -------------------------------------------------------------

// A survived hit knocks only the standing kind back and counts as a hit shot
// only for it; the rider scores and flashes.
void SovietSoldier04Steps::Move(KVEnemyObjectWithWeapon* s, bool standing)
{
    // When this returns true, neither the grenade nor the body is tested for shots in this move.
    // The qualified OnMove call skips virtual dispatch; a plain s->OnMove() would come back here
    // and recurse.
    if (s->CheckGrenadeDamage()) {
        s->BaseObject::OnMove();
        return;
    }
    BaseObject* grenade = s->pGun_;
    // The grenade is handled before the body, so a fine shot has already cleared IsDamageEnable_
    // when the body hit is looked at.
    OnMoveGrenade(s, grenade);
    if (s->HitInfo_) {
        s->HitInfo_->Update();
        const auto result = s->OnMoveBodyHit(true, grenade, standing);
        // InFlight is asked again because the grenade step may have just ended the flight. A
        // wounded soldier flashes, together with a flying grenade; a reacting soldier has the held
        // grenade hidden, while one already thrown stays visible.
        if (result == KVEnemyObjectWithWeapon::BodyHit::Wounded) {
            std::vector<CMesh*> flash = {MeshOf(s)};
            if (InFlight(grenade)) flash.push_back(MeshOf(grenade));
            s->FlashMeshes(flash);
        } else if (result == KVEnemyObjectWithWeapon::BodyHit::Reacting && grenade && !InFlight(grenade)) {
            grenade->GetActionMesh()->SetEnable(false);
        }
    }
    s->BaseObject::OnMove();
}

// No knock-back here: the soldier neither sinks nor shakes, and the flag and
// the forced foot IK of a survived hit stay as they are.
void SovietSoldier04Steps::Update(KVEnemyObjectWithWeapon* s)
{
    s->BaseObject::OnUpdate();
    s->UpdateAim();
    // The soldier drives its grenade from here, after its own update and aim, so the grenade works
    // from the soldier's state of this frame.
    if (BaseObject* grenade = s->pGun_) {
        grenade->OnMove();
        grenade->OnUpdate();
        if (InFlight(grenade)) MeshOf(grenade)->SetAlpha(1.0f);
    }
    if (s->pActionMesh_) s->pActionMesh_->UpdateEffectAndSound();
    s->UpdateAttackMarker(kMarkerBone);
}

void OnMoveGrenade(KVEnemyObjectWithWeapon* pObj, BaseObject* pGun) { SovietSoldier04Steps::Grenade(pObj, pGun); }

// ---- [classes] ---------------------------------------------------------------------

KVEnemy_SovietSoldier04::KVEnemy_SovietSoldier04(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier04::~KVEnemy_SovietSoldier04() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier04::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    // The order matters: the base class first, then the grenade, and the shared setup last,
    // because it has to find pGun_ filled.
    MakeGrenade(this);
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier04::OnMove() { SovietSoldier04Steps::Move(this, true); }
void KVEnemy_SovietSoldier04::OnUpdate() { SovietSoldier04Steps::Update(this); }
void KVEnemy_SovietSoldier04::DetachAllCollision()
{
    // Only the soldier's body is detached; the grenade's hit info is not touched, so a grenade in
    // flight can still be shot.
    if (HitInfo_) HitInfo_->DetachObject();
}
void KVEnemy_SovietSoldier04::DoAttack(int Type, int Frame, int)
{
    // The check frame is dropped, since the throw takes its timing from the record.
    SovietSoldier04DoAttack(this, Type, Frame);
}
void KVEnemy_SovietSoldier04::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier04GetDamagePatern(this, HitPart);
}

KVEnemy_SovietSoldier04b::KVEnemy_SovietSoldier04b(const IObjectData* pObjData)
    : KVEnemyObjectChildWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier04b::~KVEnemy_SovietSoldier04b() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier04b::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    MakeGrenade(this);
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier04b::OnMoveDefault() { SovietSoldier04Steps::Move(this, false); }
void KVEnemy_SovietSoldier04b::OnUpdateDefault() { SovietSoldier04Steps::Update(this); }
void KVEnemy_SovietSoldier04b::OnMove()
{
    // An attached rider is moved through OnMoveFromParent instead. Without this test it would be
    // moved twice in a frame.
    if (!IsSleep_ && !IsAttached_) OnMoveDefault();
}
void KVEnemy_SovietSoldier04b::OnUpdate()
{
    if (IsSleep_) return;
    // The place is taken from the zero point even while attached, but the full update below runs
    // only when detached. Elements 12 to 14 of the matrix are the position; the rotation is copied
    // only if UseParentNullDir_ is set.
    if (IsMatrixInited_) {
        MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
        if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
    }
    if (!IsAttached_) OnUpdateDefault();
}
void KVEnemy_SovietSoldier04b::OnMoveFromParent()
{
    if (!IsSleep_) OnMoveDefault();
}
void KVEnemy_SovietSoldier04b::OnUpdateFromParent()
{
    if (IsSleep_) return;
    // The bone is followed first, so that the zero point copied below belongs to this frame and
    // not to the last one.
    FollowParentBone();
    if (pParentObj_) {
        MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
        if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
    }
    // This runs with or without a parent; a missing parent only leaves the locater where it was.
    OnUpdateDefault();
}
void KVEnemy_SovietSoldier04b::DetachAllCollision()
{
    if (HitInfo_) HitInfo_->DetachObject();
}
void KVEnemy_SovietSoldier04b::DoAttack(int Type, int Frame, int)
{
    SovietSoldier04DoAttack(this, Type, Frame);
}
void KVEnemy_SovietSoldier04b::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier04GetDamagePatern(this, HitPart);
}

}  // namespace Kalvret::NativeData
