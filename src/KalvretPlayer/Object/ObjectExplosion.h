// Explosions and rider detachments asked for in the middle of the object
// passes, held until the start of the next frame's object work: applying a
// blast at once would turn other objects' hit states while they move, and
// detaching at once would change a parent's child list while it walks it.
// The stage host calls FlushExplosionDamage, then DetachReservedChildObject,
// each frame before MoveObject. A rider leaves the detach list when the
// object manager deletes it; blasts name no object and stay until flushed.
#pragma once
#include "PxMathTypes.h"
#include "collision/collision.h"

#include <vector>

namespace Kalvret::NativeData {

class BaseObject;
class KVEnemyObjectChildWithWeapon;

struct ExplosionSet {
    SAPCollisionSphere sphere_;      // world space; x, y, z of the centre used
    int                PlayerID_;    // credited player: 0 player 1, 1 player 2
    int                Damage_;      // given to every target the sphere touches
    bool               IsSurcide_;   // true: nobody's shot (suicide type); false: a shot blast (bow type)
};

void ReserveExplosionDamage(const ZtVectorQNGL& pos, float Radius, int PlayerID, int Damage, bool IsSurcide);
// A shot grenade or rocket: damage 10 at m's translation with the common
// GrenadeExplosionRadius; nothing when that radius is 0 or less.
void MakeGrenadeExplosion(const ZtMatrixQNGL* m, int PlayerID);
// Every reserved blast through the gun-collision manager, in order; then empty.
void FlushExplosionDamage();

// Riders are not owned; a rider reserved twice is detached twice.
void ReserveDetachChildObject(KVEnemyObjectChildWithWeapon* child);
void DetachReservedChildObject();
// The riders' kind registers its DetachParent; null unregisters.
typedef void (*DetachParentFunc)(KVEnemyObjectChildWithWeapon* child);
void SetDetachParentFunc(DetachParentFunc func);
// The riders' kind also registers what tells a rider among level objects:
// the rider obj is, or null for any other object. Null unregisters.
typedef KVEnemyObjectChildWithWeapon* (*ChildOfObjectFunc)(BaseObject* obj);
void SetChildOfObjectFunc(ChildOfObjectFunc func);
// Drops every detach reservation of obj; the object manager calls it just
// before it deletes obj, so the list never holds a deleted rider.
void ForgetReservedChildObject(BaseObject* obj);

// Drops both lists without applying them: the objects they name go with the stage.
void ClearExplosionAndDetachList();

const std::vector<ExplosionSet>& GetExplosionList();
const std::vector<KVEnemyObjectChildWithWeapon*>& GetDetachReservedChildObjList();

}  // namespace Kalvret::NativeData
