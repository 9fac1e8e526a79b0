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
#include "PxNumber.h"
#include "RcCollisionMng.h"
#include "RoutePlayer.h"
#include "SMStateWeaponAction.h"
#include "sound/SoundMgr.h"

#include <climits>

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
constexpr int kBlobShadow = 5;
constexpr int kFlightMotion = 1;
constexpr PxSint32 kFlightSound = 91;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

// ---- [object] ----------------------------------------------------------------------

KVEnemy_Grenade::KVEnemy_Grenade(KVEnemyObject* pParentObj, unsigned int ID)
    : KVEnemyCarriedObject(kType, ID), pParentObj_(pParentObj)
{
    CMesh* mesh = LoadMesh(kModelBank, 0, 3, kModelBank, 1);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    mesh->SetMaterialMotion(0, 2, 0.0f);
    FinishSetUp(kBlobShadow);
    // The counter never runs out: the grenade stays hidden between throws,
    // shown only by the throw state and its flight.
    FirstRender_ = INT_MAX;
}

void KVEnemy_Grenade::OnAwake()
{
    pActionMesh_->GetCMesh()->SetAlpha(1.0f);
    OnInitialize();
    HoldOn(pParentObj_, kHoldBone);
}

void KVEnemy_Grenade::OnUpdate()
{
    PlaceMesh(true)->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
}

void KVEnemy_Grenade::DoAttack(int, int, int) {}

// ---- [flight] ----------------------------------------------------------------------

namespace {

// The spin: four draws of the stage generator.
void GrenadeSpin(SMStateGrenadeAction_Approach* s)
{
    const PxUint32 r0 = Res::g_RandGen.rand();
    const PxUint32 r1 = Res::g_RandGen.rand();
    const PxUint32 r2 = Res::g_RandGen.rand();
    const PxUint32 r3 = Res::g_RandGen.rand();
    const float yaw = float(int(r0 % 10u) - 5) * 10.0f;
    const float pitch = float(int(r1 % 10u) - 5) * 10.0f;
    const auto& rec = IniFileDecl::g_IniFile_SovietSoldier04;
    float angle = PxStepBetween(rec.GrenadeRotMin, rec.GrenadeRotMax, float(r2 % 10u), 10.0f) * kDegToRad;
    if (r3 & 1u) angle = -angle;
    MUVECTOR axis(pitch, yaw, 10.0f);
    MUVECTORNormalize(&axis, axis);
    MUQUATERRotationAxis(&s->Rot_, axis, angle);
}

// The velocity and the scale step.
void GrenadeLaunch(SMStateGrenadeAction_Approach* s, int N)
{
    BaseObject* grenade = s->pObj_;
    s->MoveVec_ = ProjectileLaunchVelocity(grenade, s->pParentObj_, N, kProjectileGravity);
    grenade->MoveToLocater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
    s->AddScale_ = s->TargetScale_ / float(N);
}

}  // namespace

void GrenadeApproachEnter(SMStateGrenadeAction_Approach* s)
{
    BaseObject* grenade = s->pObj_;
    // No thrower or no stage to aim in: nothing to fly at.
    if (!ProjectileLaunchReady(grenade, s->pParentObj_, s->pParentObj_, KVEnemy_Grenade::kHoldBone)) return;
    // A flight of no frames arrives at once: its velocity is never used, but
    // the spin's draws are taken as for any throw.
    GrenadeSpin(s);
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
    const ProjectileArrival arrival = {"M04_BOMB", thrower, KVEnemy_Grenade::kHoldBone, true};
    if (!ProjectileFlightFrame(grenade, thrower, s->RestFrame_, s->AddScale_, arrival)) return;
    ObjectLocater& to = grenade->MoveToLocater_;
    RcIKFloorHeight(to.vPos_.x, to.vPos_.y, to.vPos_.z, &grenade->CurrentHeight_);
    to.qRot_ = to.qRot_ * s->Rot_;
    s->MoveVec_.y -= kProjectileGravity;
    to.vPos_ += s->MoveVec_;
}

void GrenadeApproachExit(SMStateGrenadeAction_Approach* s)
{
    if (pSoundMgr && s->Handle_.is_valid()) SoundMgr_Stop(s->Handle_);
}

}  // namespace Kalvret::NativeData
