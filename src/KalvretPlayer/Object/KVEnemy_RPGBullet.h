// The rocket a rocket soldier fires: made by the soldier's first
// initialisation, carried on node 5 of its launcher between shots, and fired
// into a flight of a fixed number of frames on an arc (the lower gravity for
// near targets) facing along its velocity, with a trail. On arrival it
// explodes, damages the target player and is back in the launcher. The
// soldier drives it; shots on it are the soldier's to handle.
#pragma once
#include "KVEnemyCarriedObject.h"

namespace Kalvret::NativeData {

class SMStateRPGBulletAction_Approach;

class KVEnemy_RPGBullet : public KVEnemyCarriedObject {
public:
    static constexpr unsigned int kType = 1009;
    static constexpr int kModelBank = 126;
    static constexpr int kCollisionBank = 37;
    static constexpr int kCollisionID = 2;
    static constexpr int kHoldBone = 5;   // the launcher's rocket node
    static constexpr float kNearLength = 100.0f;   // below: the lower gravity

    KVEnemy_RPGBullet(BaseObject* pGun, BaseObject* pParentObj, unsigned int ID);
    ~KVEnemy_RPGBullet() override;   // a trail still flying is destroyed

    // Shown, held in the launcher, shootable.
    void OnAwake() override;
    void OnUpdate() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame);   // does nothing

    BaseObject* pGun_;         // the launcher; not owned
    BaseObject* pParentObj_;   // the soldier; not owned
};

// The rocket's flight, registered with the weapon states at start-up.
void RPGBulletApproachEnter(SMStateRPGBulletAction_Approach* s);
void RPGBulletApproachUpdate(SMStateRPGBulletAction_Approach* s);
void RPGBulletApproachExit(SMStateRPGBulletAction_Approach* s);

}  // namespace Kalvret::NativeData
