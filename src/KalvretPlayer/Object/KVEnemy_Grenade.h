// The grenade a grenadier throws: made by the soldier's first initialisation,
// held on the soldier's hand node between throws, and thrown into a flight
// of a fixed number of frames on a ballistic arc that ends at the point
// where enemies aim for the target player. On arrival it explodes, damages
// that player and is back in the hand. The holder drives it; shots on it are
// the holder's to handle.
#pragma once
#include "KVEnemyCarriedObject.h"

namespace Kalvret::NativeData {

class KVEnemyObject;
class SMStateGrenadeAction_Approach;

class KVEnemy_Grenade : public KVEnemyCarriedObject {
public:
    static constexpr unsigned int kType = 1004;
    static constexpr int kModelBank = 31;
    static constexpr int kCollisionBank = 37;
    static constexpr int kCollisionID = 0;
    static constexpr int kHoldBone = 38;   // the grenadier's hand

    KVEnemy_Grenade(KVEnemyObject* pParentObj, unsigned int ID);

    // Shown as it was, re-initialised, held in the hand.
    void OnAwake() override;
    void OnUpdate() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame);   // does nothing

    KVEnemyObject* pParentObj_;   // the grenadier; not owned
};

// The grenade's flight, registered with the weapon states at start-up.
void GrenadeApproachEnter(SMStateGrenadeAction_Approach* s);
void GrenadeApproachUpdate(SMStateGrenadeAction_Approach* s);
void GrenadeApproachExit(SMStateGrenadeAction_Approach* s);

// The gravity of both projectiles' flights, world units per frame squared.
constexpr float kProjectileGravity = 0.00612875f;

}  // namespace Kalvret::NativeData
