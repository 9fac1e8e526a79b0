// The grenade's and the rocket's shared steps.
#include "KVEnemy_Projectile.h"

#include "BaseObject.h"
#include "KVEnemyObject.h"
#include "KalvretActionMesh.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectExplosion.h"
#include "PxMatrix.h"
#include "RoutePlayer.h"
#include "SMStateWeaponAction.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace Res = Resource;

namespace {
// Gives a copy of the mesh's world matrix. With no object, action mesh or CMesh the result is the
// matrix as PxMatrixInit leaves it, so callers need no null test of their own.
PxMatrix WorldOf(BaseObject* obj)
{
    PxMatrix m;
    PxMatrixInit(m);
    KalvretActionMesh* am = obj ? obj->GetActionMesh() : nullptr;
    if (am && am->GetCMesh()) m = *am->GetCMesh()->GetWorldMatrix();
    return m;
}
}  // namespace

void ProjectileCheckTarget(KVEnemyObject* shooter)
{
    const unsigned int t = shooter->GetAttackTarget();
    // Only the present target is tested, not the one switched to. With both players dead a target
    // of 0 still becomes 1, and the else keeps the same call from switching it back.
    if (t == 0 && !PlMgr_CheckPlayerAlive(0, 1)) {
        shooter->SetAttackTarget(1);
    } else if (t == 1 && !PlMgr_CheckPlayerAlive(1, 1)) {
        shooter->SetAttackTarget(0);
    }
}

bool ProjectileLaunchReady(BaseObject* projectile, KVEnemyObject*& shooter, BaseObject* holder, int bone)
{
    if (shooter && holder && Res::g_pRoutePlayer) {
        ProjectileCheckTarget(shooter);
        return true;
    }
    ProjectileRetire(projectile, holder, bone);
    // The pointer is taken by reference, so this clears the caller's own field, which the flight's
    // update tests later.
    shooter = nullptr;
    return false;
}

MUVECTOR ProjectileLaunchVelocity(BaseObject* projectile, KVEnemyObject* shooter, int N, float g, float* pLength)
{
    const MUVECTOR P = Res::g_pRoutePlayer->GetEnemyTargetPos(shooter->GetAttackTarget());
    const MUVECTOR d = P - projectile->MoveToLocater_.vPos_;
    const float L = MUVECTORLength(d);
    if (pLength) *pLength = L;
    MUVECTOR v;
    MUVECTORNormalize(&v, d);   // a zero way stays zero: the projectile rises and falls in place
    // N must not be zero here. A way of 90 in 30 frames gives 3 per frame.
    v *= L / float(N);
    v.y += float(N) * g / 2.0f;
    return v;
}

void ProjectileRetire(BaseObject* projectile, BaseObject* holder, int bone)
{
    if (!projectile) return;
    // Undoes the growth of an unfinished flight, so that the next one starts from scale 1.
    projectile->MoveToLocater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
    if (KalvretActionMesh* am = projectile->GetActionMesh()) am->SetEnable(false);
    if (ObjectHitInfoAdapter* hit = projectile->GetHitInfo()) hit->DetachObject();
    if (holder) {
        ReturnWeaponToHolder(projectile, holder, MUVECTOR(0.0f, 0.0f, 0.0f), bone);
        return;
    }
    // Without a holder the queue is emptied before the forced change, or a state still waiting in
    // it could follow the empty one.
    SMStateMachine* stm = projectile->GetActionStateMachine();
    while (stm->ReserveStateQueue()) stm->PopStateQueue();
    stm->ChangeState(SMStatePtr(new SMState_NULL(stm)), true);
}

// A start value of 2 gives two frames that return true (2 to 1, 1 to 0), and the third call is the
// arrival. The caller must not move the projectile after false, because it is back with its holder
// by then.
bool ProjectileFlightFrame(BaseObject* projectile, KVEnemyObject* shooter, int& restFrame, float addScale,
                           const ProjectileArrival& arrival)
{
    KalvretActionMesh* am = projectile->GetActionMesh();
    if (am && !am->GetCMesh()->GetEnable()) am->SetEnable(true);
    ObjectLocater& to = projectile->MoveToLocater_;
    if (restFrame > 0) {
        --restFrame;
        to.vScale_ += MUVECTOR(addScale, addScale, addScale);
        return true;
    }
    if (restFrame == 0) {
        ProjectileEffect(projectile, "EF_3D_EXP_M_A");
        restFrame = -1;
    }
    // The target is read on arrival, so a switch made during the flight decides who is damaged. A
    // negative restFrame skips the explosion above but not this damage.
    PlMgr_DamagePlayer(PxSint32(shooter->GetAttackTarget()), arrival.attack, 0);
    to.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
    if (am) am->SetEnable(false);
    if (arrival.detachHit && projectile->GetHitInfo()) projectile->GetHitInfo()->DetachObject();
    ReturnWeaponToHolder(projectile, arrival.holder, MUVECTOR(0.0f, 0.0f, 0.0f), arrival.bone);
    return false;
}

void ProjectileEffect(BaseObject* projectile, const char* name)
{
    PxMatrix none;
    PxMatrixInit(none);
    KalvretEffect_Create3D(name, WorldOf(projectile), none);
}

void ProjectileShotDown(BaseObject* projectile, BaseObject* holder, int bone, int pid)
{
    // The matrix is taken, and both effects are started, before the retirement, which puts the
    // projectile back on its holder and away from the place of the hit.
    const PxMatrix world = WorldOf(projectile);
    ZtMatrixQNGL m;
    // The two matrix types are unrelated, so the bytes are copied, and the build stops if their
    // sizes ever differ.
    static_assert(sizeof m.m == sizeof world.m);
    std::memcpy(m.m, world.m, sizeof world.m);
    MakeGrenadeExplosion(&m, pid);
    ProjectileEffect(projectile, "EF_3D_EXP_M_A");
    ProjectileRetire(projectile, holder, bone);
}

}  // namespace Kalvret::NativeData
