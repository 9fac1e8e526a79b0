// Script natives of enemies: attacks, attack targets, attack-wait counters
// and markers, forced damage actions, the grenade and rocket objects of
// armed soldiers, scripted explosions, and riders on their parents. A script
// naming an object that is not loaded stops the program in every build; one
// of the wrong family stops the debug build and is ignored (logged) in release.
// Sections: [helpers] [attacks] [marks and counters] [damage actions] [weapons] [children] [registration]
#include "BriCallFunc.h"
#include "BriObjectNativeArgs.h"
#include "BriVMTask.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemyObjectWithRPG.h"
#include "KVEnemy_Gun.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "Object/AttackWaitMgr.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "ObjectTypeID.h"
#include "PxError.h"
#include "RoutePlayer.h"
#include "SMStateBlowBack.h"

#include <cmath>

namespace Res = Kalvret::NativeData::Resource;
using namespace Kalvret::NativeData;
using namespace BriObjectNative;

namespace {

// ---- [helpers] -------------------------------------------------------------------
// The object as T, or null: a loaded object of another family is the
// script's bug (debug stop, logged in release).
template <class T>
T* FindAs(PxSint32 ID, const char* native)
{
    BaseObject* obj = FindObject(ID, native);
    if (!obj) return nullptr;
    T* as = dynamic_cast<T*>(obj);
    PX_ASSERT(as != NULL);
    if (!as) KALVRET_LOG("%s : wrong kind : ID = %d Type = %u", native, ID, obj->GetType());
    return as;
}

// A kind check on the type id alone, as the scripts' object lists know them.
bool KindCheck(bool ok, const char* native, const BaseObject* obj)
{
    PX_ASSERT(ok);
    if (!ok) KALVRET_LOG("%s : wrong kind : Type = %u", native, obj->GetType());
    return ok;
}

bool IsGrenadier(unsigned int t) { return t == OBJ_TYPE_SOVIETSOLDIER04 || t == OBJ_TYPE_SOVIETSOLDIER04B; }
bool IsRocketeer(unsigned int t)
{
    return t == OBJ_TYPE_SOVIETSOLDIER07 || t == OBJ_TYPE_SOVIETSOLDIER12 || t == OBJ_TYPE_SOVIETSOLDIER07B ||
           t == OBJ_TYPE_SOVIETSOLDIER12B;
}
constexpr unsigned int kLastSoldierType = 32;   // soldier kinds 01 .. 13B

// Child kinds: the riders, ropes and guns 79..85, the missile (89), the
// story characters riding a parent (94, 95, 98), the kind-11 stage-3 boss
// (129) and the mounted guns of the gunships (134, 139) and patrol ships
// (70, 71, 76, 77).
constexpr unsigned int kHeliMissileType = 89;
bool IsChildType(unsigned int t)
{
    switch (t) {
    case 70: case 71: case 76: case 77: case kHeliMissileType: case 94: case 95: case 98: case 129: case 134: case 139:
        return true;
    default:
        return (t >= 20 && t <= 32) || (t >= 79 && t <= 85);
    }
}

// Parent kinds: the vehicles and their guns 60..77, the gunship (88), the
// helicopter interior (92) and the boss gunship (97). The vehicle props
// 118..123 are vehicles too but carry no children.
bool IsParentType(unsigned int t) { return (t >= 60 && t <= 77) || t == 88 || t == 92 || t == 97; }

// Alive: hit points left on a hit view.
bool IsAliveEnemy(const KVEnemyObject* e) { return e->HitInfo_ && e->MaxHP_ - e->HitInfo_->GetTotalDamage() > 0.0f; }

int DoAttack(BriVMTask& VM, PxSint32 ID, int Type, int Frame, int CheckFrame, const char* native)
{
    KVEnemyObject* e = FindAs<KVEnemyObject>(ID, native);
    if (e && IsAliveEnemy(e)) e->DoAttack(Type, Frame, CheckFrame);
    return PushInt(VM, 0);
}

// A target on a player out of play moves to the other player, once.
void MoveTargetOffAbsentPlayer(KVEnemyObject* e)
{
    const unsigned int t = e->GetAttackTarget();
    if (t == ATK_TARGET_1P && !PlMgr_CheckPlayerAlive(0, 1)) {
        e->SetAttackTarget(ATK_TARGET_2P);
    } else if (t == ATK_TARGET_2P && !PlMgr_CheckPlayerAlive(1, 1)) {
        e->SetAttackTarget(ATK_TARGET_1P);
    }
}

unsigned int RandomPlayer() { return Res::g_RandGen.rand() & 1u; }

// Mode 7: the player on the side of the camera's view the object stands on.
unsigned int CameraSidePlayer(const BaseObject* obj)
{
    if (!Res::g_pRoutePlayer) return RandomPlayer();
    const CameraControlPoint p = Res::g_pRoutePlayer->GetCameraControlPoint();
    if (!p.pBezCrv_) return RandomPlayer();
    const MUVECTOR c = p.pBezCrv_->GetPos(p.BezT_);
    MUVECTOR d = RotateVec3_FromQuaternion(p.CamInfo_.qDirection_, MUVECTOR(0.0f, 0.0f, 1.0f));
    if (std::fabs(d.x) <= 0.01f && std::fabs(d.z) <= 0.01f) return RandomPlayer();
    MUVECTORNormalize(&d, d);
    MUVECTOR side;
    MUVECTORCross(&side, d, MUVECTOR(0.0f, 1.0f, 0.0f));
    const float s = MUVECTORDot(side, obj->Locater_.vPos_ - c);
    return s >= 0.0f ? 0u : 1u;
}

}  // namespace

namespace BriVM {

// ---- [attacks] ---------------------------------------------------------------------
int BRF_Obj_DoAttack(BriVMTask& VM)
{
    const PxSint32 type = PopInt(VM);
    return DoAttack(VM, PopInt(VM), type, 0, 0, "Obj_DoAttack");
}

int BRF_Obj_DoAttackFrame(BriVMTask& VM)
{
    const PxSint32 frame = PopInt(VM);
    const PxSint32 type = PopInt(VM);
    return DoAttack(VM, PopInt(VM), type, frame, 0, "Obj_DoAttackFrame");
}

int BRF_Obj_DoAttackDelay(BriVMTask& VM)
{
    const PxSint32 check = PopInt(VM);
    const PxSint32 frame = PopInt(VM);
    const PxSint32 type = PopInt(VM);
    return DoAttack(VM, PopInt(VM), type, frame, check, "Obj_DoAttackDelay");
}

int BRF_Obj_IsAttacking(BriVMTask& VM)
{
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_IsAttacking");
    return PushInt(VM, e && e->IsDoAttack_ ? 1 : 0);
}

int BRF_Obj_SetAttackTarget(BriVMTask& VM)
{
    const PxUint32 mode = PxUint32(PopInt(VM));
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_SetAttackTarget");
    if (!e) return PushInt(VM, 0);
    unsigned int candidate;
    if (mode <= 2) {
        candidate = mode;
    } else if (mode == 3) {
        candidate = 0;
    } else if (mode == 4) {
        // Without a hit view nobody has hit the enemy: a random player.
        const PxUint32 first = e->HitInfo_ ? e->HitInfo_->GetFirstAttackPlayer() : ObjectHitInfoAdapter::kNoPlayer;
        candidate = first <= 2 ? first : RandomPlayer();
    } else if (mode == 7) {
        candidate = CameraSidePlayer(e);
    } else {
        candidate = RandomPlayer();
    }
    if (e->GetAttackTarget() == ATK_TARGET_NONE) e->SetAttackTarget(candidate);
    MoveTargetOffAbsentPlayer(e);
    return PushInt(VM, 0);
}

int BRF_Obj_GetAttackTarget(BriVMTask& VM)
{
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_GetAttackTarget");
    return PushInt(VM, e ? int(e->GetAttackTarget()) : 0);
}

int BRF_Obj_SetAttackFlag(BriVMTask& VM)
{
    PopInt(VM);
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_SetAttackFlag");
    if (e)
        KALVRET_ASSERT_EXP(e->GetAttackTarget() != ATK_TARGET_NONE,
                           "pTargetObj->GetAttackTarget() != Kalvret::NativeData::KVEnemyObject::ATK_TARGET_NONE",
                           "%s", "");
    return PushInt(VM, 0);
}

int BRF_Obj_IsAttackPermission(BriVMTask& VM)
{
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_IsAttackPermission");
    if (e) {
        KALVRET_ASSERT_EXP(e->GetAttackTarget() != ATK_TARGET_NONE,
                           "pTargetObj->GetAttackTarget() != Kalvret::NativeData::KVEnemyObject::ATK_TARGET_NONE",
                           "%s", "");
        MoveTargetOffAbsentPlayer(e);
    }
    return PushInt(VM, 0);
}

int BRF_Obj_SetQuickShotFrame(BriVMTask& VM)
{
    const PxSint32 frames = PopInt(VM);
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SetQuickShotFrame")) obj->SetQuickShotFrame(frames);
    return PushInt(VM, 0);
}

// ---- [marks and counters] ----------------------------------------------------------
int BRF_Obj_AwakeAttackMark(BriVMTask& VM)
{
    const PxSint32 frames = PopInt(VM);
    const PxSint32 bone = PopInt(VM);
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_AwakeAttackMark");
    CMesh* mesh = e && e->GetActionMesh() ? e->GetActionMesh()->GetCMesh() : nullptr;
    if (mesh && Res::g_pZelSlotMgr) Res::g_pZelSlotMgr->SetNewSlot(e, mesh, bone, frames);
    return PushInt(VM, 0);
}

int BRF_Obj_SleepAttackMark(BriVMTask& VM)
{
    if (BaseObject* obj = FindObject(PopInt(VM), "Obj_SleepAttackMark")) obj->SleepAttackMarker();
    return PushInt(VM, 0);
}

int BRF_Obj_GetAttackWaitFrameFirst(BriVMTask& VM)
{
    const PxSint32 difficulty = PopInt(VM);
    auto* e = FindAs<KVEnemyObjectWithWeapon>(PopInt(VM), "Obj_GetAttackWaitFrameFirst");
    if (!e || !Res::g_pAttackWaitMgr) return PushInt(VM, 0);
    return PushInt(VM, Res::g_pAttackWaitMgr->GetAttackWaitFirst(e->AttackWaitType_, difficulty));
}

int BRF_Obj_GetAttackWaitFrameSecond(BriVMTask& VM)
{
    const PxSint32 difficulty = PopInt(VM);
    auto* e = FindAs<KVEnemyObjectWithWeapon>(PopInt(VM), "Obj_GetAttackWaitFrameSecond");
    if (!e || !Res::g_pAttackWaitMgr) return PushInt(VM, 0);
    return PushInt(VM, Res::g_pAttackWaitMgr->GetAttackWaitSecond(e->AttackWaitType_, difficulty));
}

int BRF_Obj_GetAttackWaitFrame(BriVMTask& VM)
{
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_GetAttackWaitFrame");
    return PushInt(VM, e ? e->AttackWaitCurrentCount_ : 0);
}

int BRF_Obj_GetAttackMarkerAwakeFrame(BriVMTask& VM)
{
    KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_GetAttackMarkerAwakeFrame");
    return PushInt(VM, e ? e->AttackWaitMarkerOn_ : 0);
}

int BRF_Obj_SetAttackWaitFrame(BriVMTask& VM)
{
    const PxSint32 frames = PopInt(VM);
    if (KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_SetAttackWaitFrame")) e->AttackWaitCurrentCount_ = frames;
    return PushInt(VM, 0);
}

int BRF_Obj_SetAttackMarkerAwakeFrame(BriVMTask& VM)
{
    const PxSint32 frames = PopInt(VM);
    if (KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_SetAttackMarkerAwakeFrame"))
        e->AttackWaitMarkerOn_ = frames;
    return PushInt(VM, 0);
}

// ---- [damage actions] --------------------------------------------------------------
int BRF_Obj_SetDamageAction(BriVMTask& VM)
{
    PxSint32 a[6];
    for (int k = 5; k >= 0; --k) a[k] = PopInt(VM);
    if (KVEnemyObject* e = FindAs<KVEnemyObject>(PopInt(VM), "Obj_SetDamageAction"))
        for (int k = 0; k < 6; ++k) e->ForcedDamageAction_[k] = a[k];
    return PushInt(VM, 0);
}

int BRF_Obj_SetWeaponDamage(BriVMTask& VM)
{
    const PxSint32 damage = PopInt(VM);
    if (auto* e = FindAs<KVEnemyObjectWithWeapon>(PopInt(VM), "Obj_SetWeaponDamage")) e->ForcedWeaponDamage_ = damage;
    return PushInt(VM, 0);
}

int BRF_Obj_SetGrenadeDamageAction(BriVMTask& VM)
{
    const PxSint32 action = PopInt(VM);
    auto* e = FindAs<KVEnemyObjectWithWeapon>(PopInt(VM), "Obj_SetGrenadeDamageAction");
    if (e && KindCheck(e->GetType() <= kLastSoldierType, "Obj_SetGrenadeDamageAction", e)) {
        for (int& a : e->GrenadeDamageAction_) a = action;
        e->ForcedGrenadeDamageAction_ = true;
    }
    return PushInt(VM, 0);
}

int BRF_Obj_SetJusticeDamageAction(BriVMTask& VM)
{
    PxSint32 a[3];
    for (int k = 2; k >= 0; --k) a[k] = PopInt(VM);
    auto* e = FindAs<KVEnemyObjectWithWeapon>(PopInt(VM), "Obj_SetJusticeDamageAction");
    if (e && KindCheck(e->GetType() <= kLastSoldierType, "Obj_SetJusticeDamageAction", e))
        for (int k = 0; k < 3; ++k) e->JusticeShotAction_[k] = a[k];
    return PushInt(VM, 0);
}

// ---- [weapons] ---------------------------------------------------------------------
int BRF_Obj_GetGrenadeAlive(BriVMTask& VM)
{
    const PxSint32 ID = PopInt(VM);
    auto* e = FindAs<KVEnemyObjectWithWeapon>(ID, "Obj_GetGrenadeAlive");
    if (!e || !KindCheck(IsGrenadier(e->GetType()) || IsRocketeer(e->GetType()), "Obj_GetGrenadeAlive", e))
        return PushInt(VM, 0);
    if (!Res::g_pObjMgr->IsObjectAwake(e->GetID())) return PushInt(VM, 0);
    const unsigned int t = e->GetType();
    BaseObject* thrown = IsGrenadier(t) ? e->pGun_ : IsRocketeer(t) ? e->GetSecondWeapon() : nullptr;
    return PushInt(VM, IsWeaponFlying(thrown) ? 1 : 0);
}

int BRF_Obj_SetRPGBulletEnable(BriVMTask& VM)
{
    const PxSint32 flag = PopInt(VM);
    auto* e = FindAs<KVEnemyObjectWithWeapon>(PopInt(VM), "Obj_SetRPGBulletEnable");
    if (!e || !KindCheck(IsRocketeer(e->GetType()), "Obj_SetRPGBulletEnable", e)) return PushInt(VM, 0);
    BaseObject* rocket = e->GetSecondWeapon();
    if (!rocket) return PushInt(VM, 0);
    if (rocket->GetActionMesh()) rocket->GetActionMesh()->SetEnable(flag != 0);
    if (ObjectHitInfoAdapter* hit = rocket->GetHitInfo()) {
        if (flag != 0) {
            hit->AttachObject(rocket, 37, 2);
        } else {
            hit->DetachObject();
        }
    }
    return PushInt(VM, 0);
}

int BRF_MakeExplosion(BriVMTask& VM)
{
    const PxSint32 damage = PopInt(VM);
    const float radius = PopFloat(VM);
    const float z = PopFloat(VM);
    const float y = PopFloat(VM);
    const float x = PopFloat(VM);
    ReserveExplosionDamage(ZtVectorQNGL(x, y, z), radius, 0, damage, true);
    return PushInt(VM, 0);
}

// ---- [children] --------------------------------------------------------------------
int BRF_ChildObj_AttachParentObj(BriVMTask& VM)
{
    const PxSint32 bone = PopInt(VM);
    const PxSint32 parentID = PopInt(VM);
    auto* child = FindAs<KVEnemyObjectChildWithWeapon>(PopInt(VM), "ChildObj_AttachParentObj");
    if (!child) return PushInt(VM, 0);
    auto* parent = FindAs<KVEnemyObjectParent>(parentID, "ChildObj_AttachParentObj");
    if (!parent || !KindCheck(IsChildType(child->GetType()), "ChildObj_AttachParentObj", child) ||
        !KindCheck(IsParentType(parent->GetType()), "ChildObj_AttachParentObj", parent))
        return PushInt(VM, 0);
    parent->AddChild(child, bone);
    return PushInt(VM, 0);
}

int BRF_ChildObj_DetachParentObj(BriVMTask& VM)
{
    auto* child = FindAs<KVEnemyObjectChildWithWeapon>(PopInt(VM), "ChildObj_DetachParentObj");
    if (child && KindCheck(IsChildType(child->GetType()), "ChildObj_DetachParentObj", child))
        ReserveDetachChildObject(child);
    return PushInt(VM, 0);
}

int BRF_ChildObj_SetCurrentZeroPoint(BriVMTask& VM)
{
    auto* child = FindAs<KVEnemyObjectChildWithWeapon>(PopInt(VM), "ChildObj_SetCurrentZeroPoint");
    if (child && KindCheck(IsChildType(child->GetType()), "ChildObj_SetCurrentZeroPoint", child)) {
        child->IsMatrixInited_ = true;
        GetBoneMatrix(child, &child->CurrentZeroPoint_, MUVECTOR(0.0f, 0.0f, 0.0f), 1);
    }
    return PushInt(VM, 0);
}

int BRF_ChildObj_SetUseParentNullDir(BriVMTask& VM)
{
    const PxSint32 flag = PopInt(VM);
    auto* child = FindAs<KVEnemyObjectChildWithWeapon>(PopInt(VM), "ChildObj_SetUseParentNullDir");
    if (child && KindCheck(IsChildType(child->GetType()) && child->GetType() != kHeliMissileType, "ChildObj_SetUseParentNullDir", child))
        child->UseParentNullDir_ = flag != 0;
    return PushInt(VM, 0);
}

int BRF_ChildObj_SetDetachIfDead(BriVMTask& VM)
{
    const PxSint32 flag = PopInt(VM);
    auto* child = FindAs<KVEnemyObjectChildWithWeapon>(PopInt(VM), "ChildObj_SetDetachIfDead");
    const unsigned int t = child ? child->GetType() : 0;
    if (child && KindCheck((t >= 20 && t <= 32) || (t >= 79 && t <= 85), "ChildObj_SetDetachIfDead", child))
        child->DetachIfDead_ = flag != 0;
    return PushInt(VM, 0);
}

}  // namespace BriVM

// ---- [registration] ----------------------------------------------------------------
#define ENEMY_NATIVES(X)                                                                                   \
    X(37, Obj_DoAttack) X(38, Obj_IsAttacking) X(39, Obj_SetAttackTarget) X(40, Obj_GetAttackTarget)          \
    X(41, Obj_SetAttackFlag) X(42, Obj_IsAttackPermission) X(62, Obj_DoAttackFrame) X(63, Obj_DoAttackDelay) \
    X(157, Obj_SetQuickShotFrame) X(159, Obj_SetDamageAction) X(166, Obj_AwakeAttackMark)                    \
    X(167, Obj_SleepAttackMark) X(196, Obj_SetWeaponDamage) X(199, Obj_GetAttackWaitFrameFirst)              \
    X(200, Obj_GetAttackWaitFrameSecond) X(201, Obj_GetAttackWaitFrame) X(202, Obj_GetAttackMarkerAwakeFrame) \
    X(203, Obj_SetAttackWaitFrame) X(204, Obj_SetAttackMarkerAwakeFrame) X(210, Obj_GetGrenadeAlive)          \
    X(212, ChildObj_AttachParentObj) X(213, ChildObj_DetachParentObj) X(214, ChildObj_SetCurrentZeroPoint)    \
    X(215, Obj_SetGrenadeDamageAction) X(241, MakeExplosion) X(242, Obj_SetRPGBulletEnable)                  \
    X(247, ChildObj_SetUseParentNullDir) X(249, ChildObj_SetDetachIfDead)

void KalvretRegisterEnemyNatives()
{
#define REGISTER_NATIVE(row, name) BriSetCallFunc(row, #name, BriVM::BRF_##name);
    ENEMY_NATIVES(REGISTER_NATIVE)
#undef REGISTER_NATIVE
}
