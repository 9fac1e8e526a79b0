// Parent objects and riders. A vehicle (KVEnemyObjectParent) keeps the
// soldiers and guns riding on it; a rider (KVEnemyObjectChildWithWeapon)
// follows a bone of its parent while attached and acts on its own once
// detached. An attached rider is moved and updated inside its parent's
// OnUpdate, after the parent's motion, instead of by the object manager.
// Riders are detached by a script, by a blow-off (the reserved detach list,
// applied at the start of the next frame) or when their parent is deleted.
#pragma once
#include "KVEnemyObjectWithWeapon.h"

#include <vector>

namespace Kalvret::NativeData {

class KVEnemyObjectChildWithWeapon;

class KVEnemyObjectParent : public KVEnemyObject {
public:
    explicit KVEnemyObjectParent(const IObjectData* record);
    KVEnemyObjectParent(unsigned int Type, unsigned int ID);
    // Detaches every rider still attached: none may follow a deleted parent.
    ~KVEnemyObjectParent() override;

    void OnUpdate() override;
    // The concrete vehicle shows its mesh and everything that belongs to it.
    virtual void SetEnableAllObject() = 0;

    // Nothing when the rider is already in the list.
    void AddChild(KVEnemyObjectChildWithWeapon* child, int bone);
    void DeleteChild(KVEnemyObjectChildWithWeapon* child);   // the first entry, if any

    std::vector<KVEnemyObjectChildWithWeapon*> ChildList_;   // attach order; not owned
    int AttackMarkerBone_ = -1;                               // -1: no marker
};

class KVEnemyObjectChildWithWeapon : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemyObjectChildWithWeapon(const IObjectData* record);
    KVEnemyObjectChildWithWeapon(unsigned int Type, unsigned int ID);
    // Leaves its parent's list: a parent never walks a deleted rider.
    ~KVEnemyObjectChildWithWeapon() override;

    void OnAwake() override;
    void OnMove() override;     // only awake and not attached
    void OnUpdate() override;   // the anchor placement; own update only when not attached
    void OnSleep() override;
    virtual void OnMoveFromParent();
    virtual void OnUpdateFromParent();

    // bone: the parent's node the rider sits on (checked when the anchor is read).
    void AttachParent(KVEnemyObjectParent* parent, int bone);
    void DetachParent();   // keeps the last anchor
    KVEnemyObjectParent* GetParentObject() const { return pParentObj_; }
    int GetAttachedBone() const { return AttachedBone_; }

    KVEnemyObjectParent* pParentObj_ = nullptr;
    int                  AttachedBone_ = -1;
    MUMATRIX             CurrentZeroPoint_;                  // the parent bone plus the dead offset
    MUVECTOR             DeadPosFromZeroPoint_{0, 0, 0};     // moved by the rider's blow-backs
    bool                 UseParentNullDir_ = false;          // also take the anchor's rotation
    bool                 IsMatrixInited_ = false;            // the anchor was set once
    bool                 DetachIfDead_ = false;              // a blow-back reserves the detachment
    bool                 FirstDead_ = true;
    bool                 IsSleep_ = true;

    void FollowParentBone();   // while attached: the anchor on the parent's bone

protected:
    void PlaceAtAnchor();   // the locater at the anchor (and its rotation with UseParentNullDir_)
};

// The rider among level objects, or null for any other object.
KVEnemyObjectChildWithWeapon* GetChildObject(BaseObject* obj);
// Registers the riders' detachment and lookup with the reserved detach list.
void KalvretRegisterRiders();

}  // namespace Kalvret::NativeData
