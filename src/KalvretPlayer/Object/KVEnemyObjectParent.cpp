// Parent objects and riders: attach, detach, and the rider's moves and
// updates from its parent or from the object manager.
#include "KVEnemyObjectParent.h"

#include "DvMatrixShot.h"
#include "KVEnemy_Gun.h"
#include "KalvretAssert.h"
#include "PxError.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "ObjectExplosion.h"

#include <algorithm>

namespace Kalvret::NativeData {

namespace Res = Resource;

// ---- parent ----

KVEnemyObjectParent::KVEnemyObjectParent(const IObjectData* record) : KVEnemyObject(record) {}

KVEnemyObjectParent::KVEnemyObjectParent(unsigned int Type, unsigned int ID) : KVEnemyObject(Type, ID) {}

KVEnemyObjectParent::~KVEnemyObjectParent()
{
    // The riders outlive this object in the manager: none may keep following it.
    for (KVEnemyObjectChildWithWeapon* child : ChildList_) {
        child->pParentObj_ = nullptr;
        child->IsAttached_ = false;
    }
}

void KVEnemyObjectParent::AddChild(KVEnemyObjectChildWithWeapon* child, int bone)
{
    if (!child || std::find(ChildList_.begin(), ChildList_.end(), child) != ChildList_.end()) return;
    child->AttachParent(this, bone);
    ChildList_.push_back(child);
}

void KVEnemyObjectParent::DeleteChild(KVEnemyObjectChildWithWeapon* child)
{
    const auto it = std::find(ChildList_.begin(), ChildList_.end(), child);
    if (it != ChildList_.end()) ChildList_.erase(it);
}

void KVEnemyObjectParent::OnUpdate()
{
    if (QuickShotFrame_ > 0) --QuickShotFrame_;
    UpdateLocater();
    if (pActionMesh_) {
        if (FirstRender_ > 0) {
            --FirstRender_;
        } else if (CMesh* mesh = pActionMesh_->GetCMesh(); mesh && !mesh->GetEnable()) {
            SetEnableAllObject();
        }
        pActionMesh_->UpdateMotion(IKHeightOn_, CurrentHeight_);
    }
    // By index: a rider may detach itself while it moves.
    for (size_t i = 0; i < ChildList_.size(); ++i) {
        KVEnemyObjectChildWithWeapon* child = ChildList_[i];
        if (child->IsSleep_) continue;
        child->OnMoveFromParent();
        if (i < ChildList_.size() && ChildList_[i] == child) child->OnUpdateFromParent();
    }
    if (pActionMesh_) pActionMesh_->UpdateEffectAndSound();
    if (HitInfo_ && HitInfo_->GetTotalDamage() < MaxHP_ && !IsAttackWaitMarkerOn_ &&
        AttackWaitCurrentCount_ <= AttackWaitMarkerOn_ && AttackMarkerBone_ >= 0 && Res::g_pZelSlotMgr && pActionMesh_ &&
        pActionMesh_->GetCMesh())
        Res::g_pZelSlotMgr->SetNewSlot(this, pActionMesh_->GetCMesh(), AttackMarkerBone_, AttackWaitCurrentCount_);
}

// ---- rider ----

// The anchor starts at the origin: a rider updated before its parent's first
// update after the attachment is placed there, never at an unset matrix.
KVEnemyObjectChildWithWeapon::KVEnemyObjectChildWithWeapon(const IObjectData* record) : KVEnemyObjectWithWeapon(record)
{
    MUMATRIXIdentity(&CurrentZeroPoint_);
}

KVEnemyObjectChildWithWeapon::KVEnemyObjectChildWithWeapon(unsigned int Type, unsigned int ID)
    : KVEnemyObjectWithWeapon(Type, ID)
{
    MUMATRIXIdentity(&CurrentZeroPoint_);
}

KVEnemyObjectChildWithWeapon::~KVEnemyObjectChildWithWeapon()
{
    if (pParentObj_) pParentObj_->DeleteChild(this);
}

void KVEnemyObjectChildWithWeapon::AttachParent(KVEnemyObjectParent* parent, int bone)
{
    // A rider rides one parent: the one it leaves must neither move it nor
    // keep it in its list.
    if (pParentObj_ && pParentObj_ != parent) pParentObj_->DeleteChild(this);
    pParentObj_ = parent;
    AttachedBone_ = bone;
    IsMatrixInited_ = true;
    IsAttached_ = true;
    NeedKalvretPosUpdate_ = false;
}

void KVEnemyObjectChildWithWeapon::DetachParent()
{
    if (pParentObj_) pParentObj_->DeleteChild(this);
    pParentObj_ = nullptr;
    IsAttached_ = false;
}

void KVEnemyObjectChildWithWeapon::OnAwake()
{
    IsSleep_ = false;
    FirstDead_ = true;
    DeadPosFromZeroPoint_ = MUVECTOR(0.0f, 0.0f, 0.0f);
    KVEnemyObjectWithWeapon::OnAwake();
}

void KVEnemyObjectChildWithWeapon::OnMove()
{
    if (!IsSleep_ && !IsAttached_) KVEnemyObjectWithWeapon::OnMove();
}

void KVEnemyObjectChildWithWeapon::OnMoveFromParent()
{
    if (!IsSleep_) KVEnemyObjectWithWeapon::OnMove();
}

void KVEnemyObjectChildWithWeapon::PlaceAtAnchor()
{
    MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
    if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
}

void KVEnemyObjectChildWithWeapon::OnUpdate()
{
    if (IsSleep_) return;
    if (IsMatrixInited_) PlaceAtAnchor();
    if (!IsAttached_) KVEnemyObjectWithWeapon::OnUpdate();
}

// The anchor on the parent's bone, moved by the offset kept from it. A bone
// the parent's model lacks stops the debug build and keeps the last anchor
// in release.
void KVEnemyObjectChildWithWeapon::FollowParentBone()
{
    if (IsAttached_ && pParentObj_) {
        CMesh* mesh = pParentObj_->GetActionMesh() ? pParentObj_->GetActionMesh()->GetCMesh() : nullptr;
        const DvQnMatrixShot* shot = mesh ? mesh->GetMatrixShot() : nullptr;
        if (shot && AttachedBone_ >= 0 && AttachedBone_ < shot->m_nNode) {
            GetBoneMatrix(pParentObj_, &CurrentZeroPoint_, MUVECTOR(0.0f, 0.0f, 0.0f), AttachedBone_);
            CurrentZeroPoint_.m[12] += DeadPosFromZeroPoint_.x;
            CurrentZeroPoint_.m[13] += DeadPosFromZeroPoint_.y;
            CurrentZeroPoint_.m[14] += DeadPosFromZeroPoint_.z;
        } else {
            KALVRET_LOG("AttachParent : Bone = %d is not in the parent's model", AttachedBone_);
            PX_ASSERT(false);
        }
    }
}

void KVEnemyObjectChildWithWeapon::OnUpdateFromParent()
{
    if (IsSleep_) return;
    FollowParentBone();
    if (pParentObj_) PlaceAtAnchor();
    KVEnemyObjectWithWeapon::OnUpdate();
}

void KVEnemyObjectChildWithWeapon::OnSleep()
{
    IsSleep_ = true;
    KVEnemyObjectWithWeapon::OnSleep();
}

KVEnemyObjectChildWithWeapon* GetChildObject(BaseObject* obj) { return dynamic_cast<KVEnemyObjectChildWithWeapon*>(obj); }

namespace {
void DetachRider(KVEnemyObjectChildWithWeapon* child) { child->DetachParent(); }
}  // namespace

void KalvretRegisterRiders()
{
    SetDetachParentFunc(DetachRider);
    SetChildOfObjectFunc(GetChildObject);
}

}  // namespace Kalvret::NativeData
