// The rocket soldier: shots on the launcher, the held rocket and the rocket
// in flight, and the body hits with both weapons in view.
#include "KVEnemyObjectWithRPG.h"

#include "IniFileDecl.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectExplosion.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "SMStateBlowBack.h"
#include "SMStateWeaponAction.h"
#include "collision/gun_collision.h"

#include <climits>
#include <cstring>

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_Common;

namespace {

constexpr int kHeldBone = 5;     // the rocket sits on the launcher's node 5
constexpr int kMarkerBone = 31;

// Null when the object, its action mesh or the mesh inside it is absent, so callers test one
// pointer for all three cases.
CMesh* MeshOf(BaseObject* obj)
{
    KalvretActionMesh* am = obj ? obj->GetActionMesh() : nullptr;
    return am ? am->GetCMesh() : nullptr;
}

void Hide(BaseObject* obj)
{
    if (obj && obj->GetActionMesh()) obj->GetActionMesh()->SetEnable(false);
}

// The launcher's own update shows a hidden mesh once its first-render count
// has run out: the count holds it hidden until its next wake resets it.
void HideLauncher(BaseObject* launcher)
{
    if (!launcher) return;
    Hide(launcher);
    launcher->FirstRender_ = INT_MAX;
}

// A hit with no state to ask counts as an ordinary gunshot.
GC_ATK_TYPE AttackTypeOf(const ObjectHitInfoAdapter* hit, PxUint32 pid)
{
    const HitState* state = hit->GetHitState();
    return state ? state->getAttackType(pid) : GC_ATK_TYPE_GUN;
}

// The rocket's world placement, for its explosion and effect.
PxMatrix WorldOf(BaseObject* obj)
{
    PxMatrix m;
    PxMatrixInit(m);
    if (CMesh* mesh = MeshOf(obj)) m = *mesh->GetWorldMatrix();
    return m;
}

// With no mesh, WorldOf hands back the matrix as PxMatrixInit left it, so the explosion still
// happens but not at the rocket. The memcpy only carries the same placement into the other matrix
// type, hence the size check before it.
void Explode(BaseObject* rocket, PxSint32 pid)
{
    PxMatrix world = WorldOf(rocket);
    PxMatrix none;
    PxMatrixInit(none);
    KalvretEffect_Create3D("EF_3D_EXP_M_A", world, none);
    ZtMatrixQNGL m;
    static_assert(sizeof m.m == sizeof world.m);
    std::memcpy(m.m, world.m, sizeof world.m);
    MakeGrenadeExplosion(&m, pid);
}

void DriveWeapon(BaseObject* weapon)
{
    if (!weapon) return;
    weapon->OnMove();
    weapon->OnUpdate();
    if (weapon->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE)
        if (CMesh* mesh = MeshOf(weapon)) mesh->SetAlpha(1.0f);
}

}  // namespace

KVEnemyObjectWithRPG::KVEnemyObjectWithRPG(const IObjectData* record) : KVEnemyObjectWithWeapon(record) {}

KVEnemyObjectWithRPG::KVEnemyObjectWithRPG(unsigned int Type, unsigned int ID) : KVEnemyObjectWithWeapon(Type, ID) {}

void KVEnemyObjectWithRPG::OnAwake()
{
    KVEnemyObjectWithWeapon::OnAwake();
    // The base wakes only pGun_, so the second weapon has to be woken here. It may still be null
    // if the kind has not made it.
    if (pGun2_) pGun2_->OnAwake();
}

void RocketSoldierSteps::Weapon(KVEnemyObjectWithWeapon* s, BaseObject* pGun, bool IsBullet)
{
    ObjectHitInfoAdapter* hit = pGun ? pGun->GetHitInfo() : nullptr;
    if (!hit) return;
    hit->Update();
    // Past this line a hit that is not player 0's is credited to player 1.
    if (!hit->IsHit(2) || AttackTypeOf(hit, 0) == GC_ATK_TYPE_SUICIDE) return;

    if (IsBullet && IsWeaponFlying(pGun)) {
        // Shot down in the air.
        const PxSint32 h = hit->IsHit(0) ? 0 : 1;
        // A rocket broken in flight pays two scores. The soldier takes no damage, and
        // AdditionalAttackNum_ and IsDamageGun_ stay as they were, so the launcher can still be
        // shot for a fine shot.
        PlMgr_addScore(h, g_IniFile_Common.ScoreHitRock);
        PlMgr_addScore(h, g_IniFile_Common.ScoreEnemyBulletBreak);
        // Explode reads the rocket's present world matrix, so it must run before
        // ReturnWeaponToHolder puts the rocket back on the launcher.
        Explode(pGun, h);
        pGun->MoveToLocater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
        Hide(pGun);
        ReturnWeaponToHolder(pGun, s->pGun_, MUVECTOR(0.0f, 0.0f, 0.0f), kHeldBone);
        return;
    }
    const PxSint32 h = KVEnemyObjectWithWeapon::WeaponShotBy(hit);
    if (h < 0) return;
    if (!PlMgr_isRageMode(h)) s->MakeHitEffect("EF_3D_HT_ENEMY", hit, h);
    // With ComboAttackEnableNum at 3 the bound is 2: a shot on the weapon is a fine shot at counts
    // 0 and 1, and at 2 or more it leaves only the hit effect. IsDamageGun_ limits it to one fine
    // shot for both weapons together.
    if (s->AdditionalAttackNum_ >= PxSubSat(g_IniFile_Common.ComboAttackEnableNum, 1) || s->IsDamageGun_) return;

    // Counted before AwardFineShot, which takes a value of 1 to mean that this shot beat the
    // soldier.
    ++s->AdditionalAttackNum_;
    s->AwardFineShot(h, hit, true);
    s->IsDamageFineShot_ = s->IsDamageGun_ = true;
    s->CameraShake(g_IniFile_Common.CameraShakeFineShot);
    if (s->pGun_ && s->pGun_->GetHitInfo()) s->pGun_->GetHitInfo()->DetachObject();
    if (IsBullet) {
        hit->DetachObject();
        HideLauncher(s->pGun_);
        Hide(pGun);
    } else {
        s->ShootWeaponOut(pGun);
    }
    if (s->IsDamageEnable_) {
        s->IsDamageEnable_ = false;
        s->StartFineShotReaction(nullptr);
    }
    // A held rocket explodes in the soldier's hands.
    if (IsBullet) Explode(pGun, hit->IsHit(0) ? 0 : 1);
}

void RocketSoldierSteps::Move(KVEnemyObjectWithWeapon* s, BaseObject* rocket)
{
    // A blast replaces all shot handling for this frame. The qualified BaseObject::OnMove is
    // needed because a virtual call would come back into this function.
    if (s->CheckGrenadeDamage()) {
        s->BaseObject::OnMove();
        return;
    }
    // The launcher goes first: its fine shot sets IsDamageGun_, so a held rocket hit in the same
    // frame gives no second award. A flying rocket is handled before that test and still blows up.
    Weapon(s, s->pGun_, false);
    Weapon(s, rocket, true);
    if (s->HitInfo_) {
        s->HitInfo_->Update();
        // Passing true leaves the flash to this function, which picks the meshes by weapon state:
        // the launcher only in its front-move state, the rocket only while flying.
        const auto result = s->OnMoveBodyHit(true, rocket);
        if (result == KVEnemyObjectWithWeapon::BodyHit::Wounded) {
            std::vector<CMesh*> flash = {MeshOf(s)};
            if (s->pGun_ && s->pGun_->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE)
                flash.push_back(MeshOf(s->pGun_));
            if (IsWeaponFlying(rocket)) flash.push_back(MeshOf(rocket));
            s->FlashMeshes(flash);
        } else if (result == KVEnemyObjectWithWeapon::BodyHit::Reacting) {
            // When the body reacts, a launcher out of its front-move state and a rocket not in
            // flight are hidden. A rocket already flying stays visible and goes on.
            if (s->pGun_ && s->pGun_->GetActionStateMachine()->GetNowStateID() != STID_ACT_FRONT_MOVE) HideLauncher(s->pGun_);
            if (!IsWeaponFlying(rocket)) Hide(rocket);
        }
    }
    s->BaseObject::OnMove();
}

void RocketSoldierSteps::Update(KVEnemyObjectWithWeapon* s, BaseObject* rocket, bool withIK)
{
    // The body's position, motion and aim are settled before the two weapons are driven, and
    // effects and sound come after both.
    s->UpdateKnockBackSink();
    s->BaseObject::OnUpdate();
    s->UpdateAimAndShake();
    if (withIK && s->pIK_ && MeshOf(s)) MeshOf(s)->UpdateIK();
    DriveWeapon(s->pGun_);
    DriveWeapon(rocket);
    if (s->pActionMesh_) s->pActionMesh_->UpdateEffectAndSound();
    s->UpdateAttackMarker(kMarkerBone);
}

void KVEnemyObjectWithRPG::OnMoveRPG(BaseObject* pGun, bool IsBullet)
{
    RocketSoldierSteps::Weapon(this, pGun, IsBullet);
}

void KVEnemyObjectWithRPG::OnMove() { RocketSoldierSteps::Move(this, pGun2_); }

void KVEnemyObjectWithRPG::OnUpdate() { RocketSoldierSteps::Update(this, pGun2_, false); }

}  // namespace Kalvret::NativeData
