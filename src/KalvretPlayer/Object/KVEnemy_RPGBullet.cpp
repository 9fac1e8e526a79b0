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


namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
constexpr int kBlobShadow = 5;
constexpr int kTrailNodes[] = {2, 3};   // the exhaust, shown only in flight
constexpr PxSint32 kFlightSound = 97;
constexpr PxSint32 kFlightSoundKind12 = 106;
constexpr unsigned int kKind12Type = 11;

// Called by both the flight's exit and the rocket's destructor. Clearing the pointer keeps a
// second call from destroying the same effect twice.
void EndTrail(SMStateRPGBulletAction_Approach* s)
{
    KalvretEffect_Destroy(s->pEffect_);
    s->pEffect_ = nullptr;
}

// SetNodeHide takes the opposite sense, hence the negation. A rocket without an action mesh is
// left alone.
void ShowTrailNodes(BaseObject* rocket, bool show)
{
    KalvretActionMesh* am = rocket->GetActionMesh();
    if (!am) return;
    for (int n : kTrailNodes) am->GetCMesh()->SetNodeHide(n, !show);
}
}  // namespace

// ---- [object] ----------------------------------------------------------------------

KVEnemy_RPGBullet::KVEnemy_RPGBullet(BaseObject* pGun, BaseObject* pParentObj, unsigned int ID)
    : KVEnemyCarriedObject(kType, ID), pGun_(pGun), pParentObj_(pParentObj)
{
    CMesh* mesh = LoadMesh(kModelBank, 1, 5, kModelBank, 0);
    ShowTrailNodes(this, false);
    // The mesh stays hidden from construction until OnAwake has put the rocket in the launcher.
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    mesh->SetMaterialMotion(0, 2, 0.0f);
    FinishSetUp(kBlobShadow);
}

KVEnemy_RPGBullet::~KVEnemy_RPGBullet()
{
    // Deleted in flight (the stage's objects freed): the trail follows the
    // mesh about to go.
    if (auto* s = dynamic_cast<SMStateRPGBulletAction_Approach*>(StmAction_.GetNowState().get())) EndTrail(s);
}

void KVEnemy_RPGBullet::OnAwake()
{
    OnInitialize();
    // Held first and enabled afterwards, so the rocket first shows in the launcher. The hit
    // collision attached below stays on through a normal flight, because the arrival is told not
    // to detach it.
    HoldOn(pGun_, kHoldBone);
    pActionMesh_->SetEnable(true);
    HitInfo_->AttachObject(this, kCollisionBank, kCollisionID);
    HitInfo_->ResetDamage();
}

void KVEnemy_RPGBullet::OnUpdate()
{
    PlaceMesh(false)->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
}

void KVEnemy_RPGBullet::DoAttack(int, int, int) {}

// ---- [flight] ----------------------------------------------------------------------

namespace {
// Enter uses this for the upward lift and Update for the pull of each frame. Both must get the
// same value or the arc no longer fits its frame count, so IsShortLength_ has to be set before the
// first call and kept during the flight.
float RocketGravity(const SMStateRPGBulletAction_Approach* s)
{
    return s->IsShortLength_ ? kProjectileGravity : kProjectileGravity * 2.0f;
}
}  // namespace

void RPGBulletApproachEnter(SMStateRPGBulletAction_Approach* s)
{
    BaseObject* rocket = s->pObj_;
    // No soldier, no launcher to return to or no stage to aim in.
    if (!ProjectileLaunchReady(rocket, s->pParentObj_, s->pObjGun_, KVEnemy_RPGBullet::kHoldBone)) return;
    KVEnemyObject* soldier = s->pParentObj_;
    // RestFrame_ must be set before the state is entered. At zero or below no velocity is worked
    // out, which also avoids dividing by zero, and the first update is already the arrival.
    const int N = s->RestFrame_;
    if (N > 0) {
        float L = 0.0f;
        // Gravity depends on the distance, which is not known yet, so the straight velocity is
        // asked for with gravity 0 and the lift added after the choice. With N = 20, a distance of
        // 80 takes the single gravity g and a lift of 10g, while 150 takes 2g and a lift of 20g.
        // Exactly 100 counts as far.
        const MUVECTOR straight = ProjectileLaunchVelocity(rocket, soldier, N, 0.0f, &L);
        s->IsShortLength_ = L < KVEnemy_RPGBullet::kNearLength;
        s->MoveVec_ = straight;
        s->MoveVec_.y += float(N) * RocketGravity(s) / 2.0f;
        rocket->MoveToLocater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
        // TargetScale_ is the growth over the whole flight, not the final scale: 2 over 20 frames
        // adds 0.1 per frame and ends at 3.
        s->AddScale_ = s->TargetScale_ / float(N);
    }
    // The handle is kept so that the exit can stop the sound.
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
    const ProjectileArrival arrival = {"M07_LAUNCHER", s->pObjGun_, KVEnemy_RPGBullet::kHoldBone, false};
    if (!ProjectileFlightFrame(rocket, soldier, s->RestFrame_, s->AddScale_, arrival)) return;
    ObjectLocater& to = rocket->MoveToLocater_;
    // Gravity comes off before the move, and the rotation below uses the changed velocity, so the
    // rocket's z axis follows the arc as it bends down.
    s->MoveVec_.y -= RocketGravity(s);
    to.vPos_ += s->MoveVec_;
    to.qRot_ = VecToVec_Quaternion(MUVECTOR(0.0f, 0.0f, 1.0f), s->MoveVec_);
    // Must come after the move, since it looks up the floor under the new position.
    RcIKFloorHeight(to.vPos_.x, to.vPos_.y, to.vPos_.z, &rocket->CurrentHeight_);
}

void RPGBulletApproachExit(SMStateRPGBulletAction_Approach* s)
{
    // A flight retired at entry has started no sound, hence the test of the handle.
    if (pSoundMgr && s->Handle_.is_valid()) SoundMgr_Stop(s->Handle_);
    ShowTrailNodes(s->pObj_, false);
    EndTrail(s);
}

}  // namespace Kalvret::NativeData
