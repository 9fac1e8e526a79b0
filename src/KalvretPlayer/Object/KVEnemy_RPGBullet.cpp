// The rocket object and its flight.
// Sections: [object] [flight]
#include "KVEnemy_RPGBullet.h"

#include "IniFileDecl.h"
#include "KVEnemyObject.h"
#include "KVEnemy_Grenade.h"
#include "KVEnemy_Gun.h"
#include "KVEnemy_Projectile.h"
#include "KalvretActionMesh.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "RcCollisionMng.h"
#include "SMStateWeaponAction.h"
#include "sound/SoundMgr.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
constexpr PxUint32 kVarNum = 256;
constexpr int kBlobShadow = 5;
constexpr int kTrailNodes[] = {2, 3};   // the exhaust, shown only in flight
constexpr PxSint32 kFlightSound = 97;
constexpr PxSint32 kFlightSoundKind12 = 106;
constexpr unsigned int kKind12Type = 11;

void EndTrail(SMStateRPGBulletAction_Approach* s)
{
    KalvretEffect_Destroy(s->pEffect_);
    s->pEffect_ = nullptr;
}

void ShowTrailNodes(BaseObject* rocket, bool show)
{
    KalvretActionMesh* am = rocket->GetActionMesh();
    if (!am) return;
    for (int n : kTrailNodes) am->GetCMesh()->SetNodeHide(n, !show);
}
}  // namespace

// ---- [object] ----------------------------------------------------------------------

KVEnemy_RPGBullet::KVEnemy_RPGBullet(BaseObject* pGun, BaseObject* pParentObj, unsigned int ID)
    : BaseObject(kType, ID), pGun_(pGun), pParentObj_(pParentObj)
{
    ObjectBriVMVarMgr_.AllocVariable(kVarNum);
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(kModelBank, 1, 5, 0, ID, kModelBank, 0);
    CMesh* mesh = pActionMesh_->GetCMesh();
    mesh->SetType(int(kType));
    mesh->SetCategory(1);
    mesh->SetBaseObject(this);
    ShowTrailNodes(this, false);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    mesh->SetMaterialMotion(0, 2, 0.0f);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    NoCollision_ = true;
    SetLocaterRotIntrpEnable(false);
    mesh->SetCircleShadowType(kBlobShadow);
}

KVEnemy_RPGBullet::~KVEnemy_RPGBullet()
{
    // Deleted in flight (the stage's objects freed): the trail follows the
    // mesh about to go.
    if (auto* s = dynamic_cast<SMStateRPGBulletAction_Approach*>(StmAction_.GetNowState().get())) EndTrail(s);
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

void KVEnemy_RPGBullet::OnInitialize()
{
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
}

void KVEnemy_RPGBullet::OnAwake()
{
    OnInitialize();
    StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
    StmAction_.ChangeState(
        SMStatePtr(new SMStateGunAction_Held(&StmAction_, this, pGun_, MUVECTOR(0.0f, 0.0f, 0.0f), kHoldBone)), true);
    pActionMesh_->SetEnable(true);
    HitInfo_->AttachObject(this, kCollisionBank, kCollisionID);
    HitInfo_->ResetDamage();
}

void KVEnemy_RPGBullet::OnMove()
{
    MoveFromLocater_ = Locater_;
    StmBlain_.Update();
    StmAction_.Update();
    BriVMTaskMgr_.Update();
}

void KVEnemy_RPGBullet::OnUpdate()
{
    UpdateLocater();
    CMesh* mesh = pActionMesh_->GetCMesh();
    std::memcpy(mesh->GetWorldMatrix()->m, Locater_.GetWorldMatrix()->m, sizeof(float) * 16);
    mesh->AdvanceTime(1.0f);
    mesh->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
}

void KVEnemy_RPGBullet::OnSleep()
{
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
}

void KVEnemy_RPGBullet::DoAttack(int, int, int) {}

// ---- [flight] ----------------------------------------------------------------------

namespace {
float RocketGravity(const SMStateRPGBulletAction_Approach* s)
{
    return s->IsShortLength_ ? kProjectileGravity : kProjectileGravity * 2.0f;
}
}  // namespace

void RPGBulletApproachEnter(SMStateRPGBulletAction_Approach* s)
{
    BaseObject* rocket = s->pObj_;
    KVEnemyObject* soldier = s->pParentObj_;
    if (!soldier || !s->pObjGun_ || !Res::g_pRoutePlayer) {
        // No soldier, no launcher to return to or no stage to aim in.
        ProjectileRetire(rocket, s->pObjGun_, KVEnemy_RPGBullet::kHoldBone);
        s->pParentObj_ = nullptr;
        return;
    }
    ProjectileCheckTarget(soldier);
    const int N = s->RestFrame_;
    if (N > 0) {
        float L = 0.0f;
        const MUVECTOR straight = ProjectileLaunchVelocity(rocket, soldier, N, 0.0f, &L);
        s->IsShortLength_ = L < KVEnemy_RPGBullet::kNearLength;
        s->MoveVec_ = straight;
        s->MoveVec_.y += float(N) * RocketGravity(s) / 2.0f;
        rocket->MoveToLocater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
        s->AddScale_ = s->TargetScale_ / float(N);
    }
    if (pSoundMgr) s->Handle_ = SoundMgr_Play(soldier->GetType() == kKind12Type ? kFlightSoundKind12 : kFlightSound);
    if (KalvretActionMesh* am = rocket->GetActionMesh()) am->PlayMotion(0, 0, 0);
    ShowTrailNodes(rocket, true);
    // Kept until the flight ends; it follows the mesh where its effect asks
    // for tracking.
    if (KalvretActionMesh* am = rocket->GetActionMesh())
        s->pEffect_ = KalvretEffect_Create3DKept("EF_3D_EMY_MISSILE", am->GetCMesh()->GetWorldMatrix());
}

void RPGBulletApproachUpdate(SMStateRPGBulletAction_Approach* s)
{
    BaseObject* rocket = s->pObj_;
    KVEnemyObject* soldier = s->pParentObj_;
    if (!soldier) return;   // retired at entry
    KalvretActionMesh* am = rocket->GetActionMesh();
    if (am && !am->GetCMesh()->GetEnable()) am->SetEnable(true);
    ObjectLocater& to = rocket->MoveToLocater_;
    if (s->RestFrame_ > 0) {
        --s->RestFrame_;
        to.vScale_ += MUVECTOR(s->AddScale_, s->AddScale_, s->AddScale_);
        s->MoveVec_.y -= RocketGravity(s);
        to.vPos_ += s->MoveVec_;
        to.qRot_ = VecToVec_Quaternion(MUVECTOR(0.0f, 0.0f, 1.0f), s->MoveVec_);
        RcIKFloorHeight(to.vPos_.x, to.vPos_.y, to.vPos_.z, &rocket->CurrentHeight_);
        return;
    }
    if (s->RestFrame_ == 0) {
        ProjectileEffect(rocket, "EF_3D_EXP_M_A");
        s->RestFrame_ = -1;
    }
    PlMgr_DamagePlayer(PxSint32(soldier->GetAttackTarget()), "M07_LAUNCHER", 0);
    to.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
    if (am) am->SetEnable(false);
    // The rocket stays shootable in the launcher.
    ReturnWeaponToHolder(rocket, s->pObjGun_, MUVECTOR(0.0f, 0.0f, 0.0f), KVEnemy_RPGBullet::kHoldBone);
}

void RPGBulletApproachExit(SMStateRPGBulletAction_Approach* s)
{
    if (pSoundMgr && s->Handle_.is_valid()) SoundMgr_Stop(s->Handle_);
    ShowTrailNodes(s->pObj_, false);
    EndTrail(s);
}

}  // namespace Kalvret::NativeData
