// ObjectHitInfoAdapter: registration with the gun-collision manager and the
// per-frame reading of the hit state.
#include "ObjectHitInfoAdapter.h"

#include "KalvretActionMesh.h"
#include "KalvretAssert.h"
#include "PxError.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace {
// The debug configuration's hit-effect tool fills this when it starts.
const HitEffectTool* s_effectTool = nullptr;

bool EffectToolOn()
{
#if PX_DEBUG
    return s_effectTool && s_effectTool->isEnable();
#else
    return false;
#endif
}

GunCollisionManager* GunMgr() { return GunCollisionManager::instance(); }
}  // namespace

void ObjectHitInfoSetEffectTool(const HitEffectTool* tool) { s_effectTool = tool; }

bool HitEffectToolTakeShot(const HitState* state)
{
    if (!state || !EffectToolOn()) return false;
    s_effectTool->hit(state);
    return true;
}

ObjectHitInfoAdapter::ObjectHitInfoAdapter() { LastHitParts_.reserve(64); }

ObjectHitInfoAdapter::~ObjectHitInfoAdapter()
{
    if (!HitState_) return;
    // The tool goes first because remove ends the state's life, and clear has to be given a
    // pointer that is still valid.
    if (EffectToolOn()) s_effectTool->clear(HitState_);
    // A manager the game destroyed has deleted the state with itself; none is made anew.
    if (GunCollisionManager::exists()) GunMgr()->remove(HitState_);
    HitState_ = nullptr;
}

void ObjectHitInfoAdapter::Initialize()
{
    // HitState_ itself stays registered; only what was recorded about hits is wiped, so the same
    // shape can go on being used.
    LastHitParts_.clear();
    IsHit_ = IsHit_1P_ = IsHit_2P_ = false;
    LastAttackPlayer_ = kNoPlayer;
    FirstAttackPlayer_ = kNoPlayer;
    TotalHitCount_ = 0;
    ResetDamage();
}

void ObjectHitInfoAdapter::AttachMesh(KalvretActionMesh* pMesh, int BankID, int ccdbid)
{
    KALVRET_ASSERT_EXP(pMesh != nullptr, "pAttachKalvretActionMesh != __null", "%s", "");
    // Only the first attach uses the bank, the shape ID and the mesh; later calls ignore them
    // apart from the null check.
    if (!HitState_) {
        Collision* shape = CollisionServer::createCCDB(BankID, ccdbid);
        HitState_ = GunMgr()->add(shape, pMesh->GetCMesh(), 1);
        return;
    }
    // An object that slept is shot again through the shape it has.
    HitState_->reset(PX_TRUE);
    GunMgr()->validate(HitState_);
}

void ObjectHitInfoAdapter::AttachObject(IHitInfoOwner* pObj, int BankID, int ccdbid)
{
    // A null owner is passed on as a null mesh, which the assertion in AttachMesh catches.
    AttachMesh(pObj ? pObj->GetHitActionMesh() : nullptr, BankID, ccdbid);
}

void ObjectHitInfoAdapter::DetachObject()
{
    // The pointer is kept, since a non-null HitState_ is what makes the next AttachMesh reuse the
    // state instead of adding another.
    if (HitState_) GunMgr()->invalidate(HitState_);
}

void ObjectHitInfoAdapter::Update()
{
    // Cleared ahead of the early return, so a hit flag lasts for one Update; the attackers, parts
    // and count persist until Initialize.
    IsHit_ = IsHit_1P_ = IsHit_2P_ = false;
    if (!HitState_ || !HitState_->isValid() || !HitState_->isHit()) return;
    if (EffectToolOn()) {
        s_effectTool->hit(HitState_);
        // The hit belongs to the tool, so the damage is zeroed and the object sees neither flag
        // nor count.
        SetDamage(0, 0.0f);
        SetDamage(1, 0.0f);
        return;
    }
    const PxSint32 attacker = HitState_->getAttacker();
    IsHit_ = true;
    IsHit_1P_ = attacker == 0;
    IsHit_2P_ = attacker == 1;
    LastAttackPlayer_ = IsHit_1P_ ? 0 : 1;
    // Set once per Initialize: hits by player 0, then 1, then 1 leave first 0, last 1 and a count
    // of 3.
    if (FirstAttackPlayer_ == kNoPlayer) FirstAttackPlayer_ = LastAttackPlayer_;
    // Pushed together with the count, so GetLastHitPartsNum and GetTotalHitCount agree.
    LastHitParts_.push_back(PxSint32(HitState_->getPartID(LastAttackPlayer_)));
    ++TotalHitCount_;
}

bool ObjectHitInfoAdapter::IsHit(unsigned int PlayerNo) const
{
    switch (PlayerNo) {
    case 0: return IsHit_1P_;
    case 1: return IsHit_2P_;
    case 2: return IsHit_;
    default: return false;
    }
}

float ObjectHitInfoAdapter::GetTotalDamage() const
{
    return HitState_ ? HitState_->getDamage(0) + HitState_->getDamage(1) : 0.0f;
}

float ObjectHitInfoAdapter::GetDamage(unsigned int PlayerNo) const
{
    return HitState_ ? HitState_->getDamage(PlayerNo) : 0.0f;
}

void ObjectHitInfoAdapter::SetDamage(unsigned int PlayerNo, float Damage)
{
    // The null check lets Initialize and ResetDamage run before the first attach.
    if (HitState_) GunMgr()->setDamage(HitState_, PlayerNo, Damage);
}

void ObjectHitInfoAdapter::ResetDamage()
{
    SetDamage(0, 0.0f);
    SetDamage(1, 0.0f);
}

PxSint32 ObjectHitInfoAdapter::GetLastHitPartsID(PxUint32 i) const
{
    if (!PX_VERIFY(i < LastHitParts_.size())) return -1;
    return LastHitParts_[i];
}

}  // namespace Kalvret::NativeData
