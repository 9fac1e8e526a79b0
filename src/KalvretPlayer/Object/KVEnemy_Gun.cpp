// Node matrices of an object in the object runtime's frame, and the
// soldiers' weapon object with its held and knocked-away states.
// Sections: [node matrix] [weapon object] [held] [knocked away] [registration]
#include "KVEnemy_Gun.h"

#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KVEnemyObject.h"
#include "KVEnemy_Grenade.h"
#include "KVEnemy_RPGBullet.h"
#include "KVObj_HumanWithGun.h"
#include "KalvretActionMesh.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "SMStateWeaponAction.h"

#include <climits>
#include <cstring>

namespace Kalvret::NativeData {

namespace Res = Resource;

// ---- [node matrix] -----------------------------------------------------------------

namespace {

// S x M x S with S = diag(1, 1, -1, 1): the mesh library's frame to the
// object runtime's mirrored Z (element 11 stays: the last row is 0, 0, 0, 1).
void MirrorZ(PxMatrix* m)
{
    for (int e : {2, 6, 8, 9, 14}) m->m[e] = -m->m[e];
}

}  // namespace

void GetBoneMatrix(BaseObject* pParentObj, MUMATRIX* pResult, const MUVECTOR& OffSet, int BoneNum)
{
    // Every caller passes a fixed node of its own model: one the model lacks
    // would read past the matrix shot.
    KalvretActionMesh* actionMesh = pParentObj ? pParentObj->GetActionMesh() : nullptr;
    CMesh* mesh = actionMesh ? actionMesh->GetCMesh() : nullptr;
    const DvQnMatrixShot* shot = mesh ? mesh->GetMatrixShot() : nullptr;
    KALVRET_ASSERT(shot && BoneNum >= 0 && BoneNum < shot->m_nNode, "GetBoneMatrix : Bone = %d", BoneNum);

    PxMatrix a = shot->m_pMtxList[BoneNum];
    PxMatrix w = *mesh->GetWorldMatrix();
    MirrorZ(&a);
    MirrorZ(&w);
    PxMatrixMul(w, a);
    PxMatrix c;
    PxMatrixInit(c);
    c.m[0] = c.m[10] = -1.0f;   // a half turn about Y
    c.m[12] += OffSet.x;
    c.m[13] += OffSet.y;
    c.m[14] += OffSet.z;
    PxMatrixMul(w, c);
    static_assert(sizeof pResult->m == sizeof w.m);
    std::memcpy(pResult->m, w.m, sizeof w.m);
}

// ---- [weapon object] ---------------------------------------------------------------

namespace {
constexpr int kAnimOnce = 0;
constexpr int kAnimLoop = 2;   // MESH_ANIMESTATUS_LOOP
constexpr int kBlobShadow = 4;
}  // namespace

KVEnemy_Gun::KVEnemy_Gun(KVEnemyObject* pParentObj, unsigned int ID, int ObjType, int BankID, int ModelID,
                         int MotionEP, int ColID)
    : KVEnemyCarriedObject(unsigned(ObjType), ID), pParentObj_(pParentObj), BankID_(BankID), CollisionID_(ColID)
{
    LoadMesh(BankID_, ModelID, MotionEP, -1, -1);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, kAnimLoop);
    FinishSetUp(kBlobShadow);
}

void KVEnemy_Gun::OnAwake()
{
    OnInitialize();
    BaseObject::OnAwake();
    if (CollisionID_ >= 0) {
        HitInfo_->AttachObject(this, kCollisionBank, CollisionID_);
        HitInfo_->ResetDamage();
    }
    pActionMesh_->PlayMotion(0, 0, kAnimLoop);
    HoldOn(pParentObj_, kHoldBone);
}

void KVEnemy_Gun::OnUpdate() { PlaceMesh(true); }

void KVEnemy_Gun::DoAttack(int, int, int)
{
#if PX_DEBUG
    KALVRET_LOG("DoAttack is called in KVEnemy_Gun.");
#endif
}

// ---- [held] ------------------------------------------------------------------------

SMStateGunAction_Held::SMStateGunAction_Held(SMStateMachine* pStm, BaseObject* pObj, BaseObject* pParentObj,
                                             MUVECTOR OffSet, int BoneNum)
    : SMStateBase(STID_ACT_IDLING, pStm), pObj_(pObj), pParentObj_(pParentObj), OffSet_(OffSet), BoneNum_(BoneNum)
{
}

void SMStateGunAction_Held::OnEnter()
{
    if (pObj_->GetActionMesh()) pObj_->GetActionMesh()->PlayMotion(0, 0, kAnimOnce);
}

void SMStateGunAction_Held::OnUpdate()
{
    MUMATRIX m;
    GetBoneMatrix(pParentObj_, &m, MUVECTOR(0.0f, 0.0f, 0.0f), BoneNum_);
    pObj_->MoveToLocater_.SetRotMatrix(m);
    pObj_->MoveToLocater_.vPos_ = MUVECTOR(m.m[12], m.m[13], m.m[14]);
    pObj_->CurrentHeight_ = pParentObj_->CurrentHeight_;
}

// ---- [knocked away] ----------------------------------------------------------------

namespace {

constexpr int kRestAfterBound = 10;

void GunDamageEnter(SMStateGunAction_Damage* s)
{
    BaseObject* gun = s->pObj_;
    // From the weapon's node 1, where it left the hand.
    MUVECTOR node1(0.0f, 0.0f, 0.0f);
    CMesh* mesh = gun->GetActionMesh() ? gun->GetActionMesh()->GetCMesh() : nullptr;
    if (const DvQnMatrixShot* shot = mesh ? mesh->GetMatrixShot() : nullptr; shot && shot->m_nNode > 1)
        node1 = MUVECTOR(shot->m_pMtxList[1].m[12], shot->m_pMtxList[1].m[13], shot->m_pMtxList[1].m[14]);
    gun->MoveToLocater_.vPos_ = gun->Locater_.vPos_ + RotateVec3_FromQuaternion(gun->Locater_.qRot_, node1);
    if (gun->GetActionMesh()) gun->GetActionMesh()->PlayMotion(1, 0, kAnimOnce);
    s->MoveVec_ = RotateVec3_FromQuaternion(s->pParentObj_->MoveToLocater_.qRot_, s->MoveVecLocal_);
    MUQUATER qx, qy, qz;
    MUQUATERRotationAxis(&qy, MUVECTOR(0.0f, 1.0f, 0.0f), s->MoveRot_.y);
    MUQUATERRotationAxis(&qx, MUVECTOR(1.0f, 0.0f, 0.0f), s->MoveRot_.x);
    MUQUATERRotationAxis(&qz, MUVECTOR(0.0f, 0.0f, 1.0f), s->MoveRot_.z);
    s->Rot_ = qy * qx * qz;
    gun->CurrentHeight_ = s->pParentObj_->CurrentHeight_;
    if (gun->GetHitInfo()) gun->GetHitInfo()->DetachObject();
}

void GunDamageUpdate(SMStateGunAction_Damage* s)
{
    BaseObject* gun = s->pObj_;
    if (s->RestFrame_ <= 0) {
        // Out of frames without a touch too: hidden, or the holder's next
        // update of the sleeping weapon would show it where it stopped.
        gun->FirstRender_ = INT_MAX;
        if (Res::g_pObjMgr) Res::g_pObjMgr->SleepObject(gun->GetID());
        return;
    }
    --s->RestFrame_;
    ObjectLocater& to = gun->MoveToLocater_;
    to.qRot_ = to.qRot_ * s->Rot_;
    s->MoveVec_.y -= IniFileDecl::g_IniFile_Common.WeaponDefaultG;
    to.vPos_ += s->MoveVec_;
    const float floor = gun->CurrentHeight_ + s->Radius_;
    if (floor > to.vPos_.y) {
        to.vPos_.y = floor + 1.0f;
        if (!s->Bound_) {
            // Hidden for good once it lies on the floor.
            gun->FirstRender_ = INT_MAX;
            s->RestFrame_ = kRestAfterBound;
            s->Bound_ = true;
        } else {
            s->RestFrame_ = 0;
        }
        s->MoveVec_.y /= -2.0f;
    }
}

SMStateBase* MakeHeld(SMStateMachine* stm, BaseObject* weapon, BaseObject* holder, const MUVECTOR& offset, int bone)
{
    return new SMStateGunAction_Held(stm, weapon, holder, offset, bone);
}

BaseObject* MakeHumanGun(BaseObject* holder, unsigned int ID, unsigned int type, int bank, int model,
                         int motionEntry, int colBank)
{
    return new KVEnemy_Gun(static_cast<KVEnemyObject*>(holder), ID, int(type), bank, model, motionEntry, colBank);
}

const WeaponActionFuncs kGunFuncs = {
    GrenadeApproachEnter,  GrenadeApproachUpdate, GrenadeApproachExit, RPGBulletApproachEnter,
    RPGBulletApproachUpdate, RPGBulletApproachExit, GunDamageEnter,     GunDamageUpdate,
    nullptr,               MakeHeld,
};

}  // namespace

// ---- [registration] ----------------------------------------------------------------

void KalvretRegisterEnemyGun()
{
    SetWeaponActionFuncs(&kGunFuncs);
    SetHumanGunMaker(MakeHumanGun);
}

}  // namespace Kalvret::NativeData
