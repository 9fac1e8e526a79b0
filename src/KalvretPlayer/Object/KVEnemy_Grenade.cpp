// The grenade object and its flight.
// Sections: [object] [flight]
#include "KVEnemy_Grenade.h"

#include "IniFileDecl.h"
#include "KVEnemyObject.h"
#include "KVEnemy_Gun.h"
#include "KVEnemy_Projectile.h"
#include "KalvretActionMesh.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "RcCollisionMng.h"
#include "RoutePlayer.h"
#include "SMStateWeaponAction.h"
#include "sound/SoundMgr.h"

#include <climits>
#include <cstring>

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
constexpr PxUint32 kVarNum = 256;
constexpr int kAnimLoop = 2;   // MESH_ANIMESTATUS_LOOP
constexpr int kBlobShadow = 5;
constexpr int kFlightMotion = 1;
constexpr PxSint32 kFlightSound = 91;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

// ---- [object] ----------------------------------------------------------------------

KVEnemy_Grenade::KVEnemy_Grenade(KVEnemyObject* pParentObj, unsigned int ID)
    : BaseObject(kType, ID), pParentObj_(pParentObj)
{
    ObjectBriVMVarMgr_.AllocVariable(kVarNum);
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(kModelBank, 0, 3, 0, ID, kModelBank, 1);
    CMesh* mesh = pActionMesh_->GetCMesh();
    mesh->SetType(int(kType));
    mesh->SetCategory(1);
    mesh->SetBaseObject(this);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    mesh->SetMaterialMotion(0, 2, 0.0f);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    NoCollision_ = true;
    SetLocaterRotIntrpEnable(false);
    mesh->SetCircleShadowType(kBlobShadow);
    // The counter never runs out: the grenade stays hidden between throws,
    // shown only by the throw state and its flight.
    FirstRender_ = INT_MAX;
}

KVEnemy_Grenade::~KVEnemy_Grenade()
{
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

void KVEnemy_Grenade::OnInitialize()
{
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
}

void KVEnemy_Grenade::OnAwake()
{
    pActionMesh_->GetCMesh()->SetAlpha(1.0f);
    OnInitialize();
    StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
    StmAction_.ChangeState(SMStatePtr(new SMStateGunAction_Held(&StmAction_, this, pParentObj_,
                                                                MUVECTOR(0.0f, 0.0f, 0.0f), kHoldBone)),
                           true);
}

void KVEnemy_Grenade::OnMove()
{
    MoveFromLocater_ = Locater_;
    StmBlain_.Update();
    StmAction_.Update();
    BriVMTaskMgr_.Update();
}

void KVEnemy_Grenade::OnUpdate()
{
    UpdateLocater();
    CMesh* mesh = pActionMesh_->GetCMesh();
    if (FirstRender_ > 0) {
        --FirstRender_;
    } else if (!mesh->GetEnable()) {
        pActionMesh_->SetEnable(true);
    }
    std::memcpy(mesh->GetWorldMatrix()->m, Locater_.GetWorldMatrix()->m, sizeof(float) * 16);
    mesh->AdvanceTime(1.0f);
    mesh->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
}

void KVEnemy_Grenade::OnSleep()
{
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
}

void KVEnemy_Grenade::DoAttack(int, int, int) {}

// ---- [flight] ----------------------------------------------------------------------

namespace {

// The spin (four draws of the stage generator), the velocity and the scale step.
void GrenadeLaunch(SMStateGrenadeAction_Approach* s, int N)
{
    BaseObject* grenade = s->pObj_;
    const PxUint32 r0 = Res::g_RandGen.rand();
    const PxUint32 r1 = Res::g_RandGen.rand();
    const PxUint32 r2 = Res::g_RandGen.rand();
    const PxUint32 r3 = Res::g_RandGen.rand();
    const float yaw = float(int(r0 % 10u) - 5) * 10.0f;
    const float pitch = float(int(r1 % 10u) - 5) * 10.0f;
    const auto& rec = IniFileDecl::g_IniFile_SovietSoldier04;
    float angle = (float(r2 % 10u) * (rec.GrenadeRotMax - rec.GrenadeRotMin) / 10.0f + rec.GrenadeRotMin) * kDegToRad;
    if (r3 & 1u) angle = -angle;
    MUVECTOR axis(pitch, yaw, 10.0f);
    MUVECTORNormalize(&axis, axis);
    MUQUATERRotationAxis(&s->Rot_, axis, angle);

    s->MoveVec_ = ProjectileLaunchVelocity(grenade, s->pParentObj_, N, kProjectileGravity);
    grenade->MoveToLocater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
    s->AddScale_ = s->TargetScale_ / float(N);
}

}  // namespace

void GrenadeApproachEnter(SMStateGrenadeAction_Approach* s)
{
    BaseObject* grenade = s->pObj_;
    KVEnemyObject* thrower = s->pParentObj_;
    if (!thrower || !Res::g_pRoutePlayer) {
        // No thrower or no stage to aim in: nothing to fly at.
        ProjectileRetire(grenade, thrower, KVEnemy_Grenade::kHoldBone);
        s->pParentObj_ = nullptr;
        return;
    }
    ProjectileCheckTarget(thrower);
    const int N = s->RestFrame_;
    if (N > 0) GrenadeLaunch(s, N);
    if (pSoundMgr) s->Handle_ = SoundMgr_Play(kFlightSound);
    if (KalvretActionMesh* am = grenade->GetActionMesh()) am->PlayMotion(kFlightMotion, 0, 0);
}

void GrenadeApproachUpdate(SMStateGrenadeAction_Approach* s)
{
    BaseObject* grenade = s->pObj_;
    KVEnemyObject* thrower = s->pParentObj_;
    if (!thrower) return;   // retired at entry
    KalvretActionMesh* am = grenade->GetActionMesh();
    if (am && !am->GetCMesh()->GetEnable()) am->SetEnable(true);
    ObjectLocater& to = grenade->MoveToLocater_;
    if (s->RestFrame_ > 0) {
        --s->RestFrame_;
        to.vScale_ += MUVECTOR(s->AddScale_, s->AddScale_, s->AddScale_);
        RcIKFloorHeight(to.vPos_.x, to.vPos_.y, to.vPos_.z, &grenade->CurrentHeight_);
        to.qRot_ = to.qRot_ * s->Rot_;
        s->MoveVec_.y -= kProjectileGravity;
        to.vPos_ += s->MoveVec_;
        return;
    }
    if (s->RestFrame_ == 0) {
        ProjectileEffect(grenade, "EF_3D_EXP_M_A");
        s->RestFrame_ = -1;
    }
    PlMgr_DamagePlayer(PxSint32(thrower->GetAttackTarget()), "M04_BOMB", 0);
    to.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
    if (am) am->SetEnable(false);
    if (grenade->GetHitInfo()) grenade->GetHitInfo()->DetachObject();
    ReturnWeaponToHolder(grenade, thrower, MUVECTOR(0.0f, 0.0f, 0.0f), KVEnemy_Grenade::kHoldBone);
}

void GrenadeApproachExit(SMStateGrenadeAction_Approach* s)
{
    if (pSoundMgr && s->Handle_.is_valid()) SoundMgr_Stop(s->Handle_);
}

}  // namespace Kalvret::NativeData
