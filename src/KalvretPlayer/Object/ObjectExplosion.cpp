// The program-wide explosion and detachment lists.
#include "ObjectExplosion.h"

#include "IniFileDecl.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

// ---- module state: emptied by the flushes and by ClearExplosionAndDetachList ----
namespace {
std::vector<ExplosionSet>                  ExplosionList_;
// Only pointers are kept, so a rider must be taken out before it is deleted; the detach pass would
// otherwise hand a dead pointer to s_detachParent.
std::vector<KVEnemyObjectChildWithWeapon*> DetachReservedChildObjList_;
DetachParentFunc                           s_detachParent = nullptr;
ChildOfObjectFunc                          s_childOfObject = nullptr;
}  // namespace

void ReserveExplosionDamage(const ZtVectorQNGL& pos, float Radius, int PlayerID, int Damage, bool IsSurcide)
{
    ExplosionSet set;
    set.sphere_.radius = Radius;
    set.sphere_.center = ZtVectorQNGL(pos.x, pos.y, pos.z);
    set.PlayerID_ = PlayerID;
    set.Damage_ = Damage;
    set.IsSurcide_ = IsSurcide;
    ExplosionList_.push_back(set);
}

void MakeGrenadeExplosion(const ZtMatrixQNGL* m, int PlayerID)
{
    const float radius = IniFileDecl::g_IniFile_Common.GrenadeExplosionRadius;
    if (radius > 0.0f) ReserveExplosionDamage(ZtVectorQNGL(m->m[12], m->m[13], m->m[14]), radius, PlayerID, 10, false);
}

void FlushExplosionDamage()
{
    // A frame without blasts returns before it asks for the collision manager.
    if (ExplosionList_.empty()) return;
    GunCollisionManager* gun = GunCollisionManager::instance();
    // The list must not grow during this loop: a blast reserved from inside attack could
    // reallocate the vector and invalidate the iteration.
    for (const ExplosionSet& set : ExplosionList_) {
        HitState* last = nullptr;
        gun->attack(set.sphere_, PxUint32(set.PlayerID_), set.Damage_, &last, set.IsSurcide_);
    }
    ExplosionList_.clear();
}

void ReserveDetachChildObject(KVEnemyObjectChildWithWeapon* child) { DetachReservedChildObjList_.push_back(child); }

void DetachReservedChildObject()
{
    // With no function registered the reservations are still cleared below, so they are dropped
    // rather than kept for a later frame.
    if (s_detachParent)
        for (KVEnemyObjectChildWithWeapon* child : DetachReservedChildObjList_) s_detachParent(child);
    DetachReservedChildObjList_.clear();
}

void SetDetachParentFunc(DetachParentFunc func) { s_detachParent = func; }

void SetChildOfObjectFunc(ChildOfObjectFunc func) { s_childOfObject = func; }

void ForgetReservedChildObject(BaseObject* obj)
{
    if (DetachReservedChildObjList_.empty() || !s_childOfObject || !obj) return;
    // The lookup receives the object itself, so this has to run while obj is still alive.
    KVEnemyObjectChildWithWeapon* child = s_childOfObject(obj);
    if (!child) return;
    // Removes each matching entry, so a rider reserved twice leaves none behind.
    std::erase(DetachReservedChildObjList_, child);
}

void ClearExplosionAndDetachList()
{
    // The registered functions survive; only the reservations go.
    ExplosionList_.clear();
    DetachReservedChildObjList_.clear();
}

const std::vector<ExplosionSet>& GetExplosionList() { return ExplosionList_; }
const std::vector<KVEnemyObjectChildWithWeapon*>& GetDetachReservedChildObjList() { return DetachReservedChildObjList_; }

}  // namespace Kalvret::NativeData
