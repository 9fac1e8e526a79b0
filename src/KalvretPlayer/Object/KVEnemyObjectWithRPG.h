// KVEnemyObjectWithRPG: the soldier with a rocket launcher. The launcher is
// the ordinary weapon pGun_; the rocket a second weapon pGun2_, held in the
// launcher and flying when fired. Shooting the launcher or the held rocket
// is a fine shot (a held rocket then explodes in the soldier's hands);
// shooting a rocket in flight blows it up in the air. The rocket kinds put
// the rocket to sleep and detach its collision in their own handlers.
#pragma once
#include "KVEnemyObjectWithWeapon.h"

namespace Kalvret::NativeData {

// The rocket soldier's hit handling and update on any armed soldier with a
// launcher (pGun_) and a rocket: the standing base below and the riders,
// which carry their own rocket pointer.
struct RocketSoldierSteps {
    // The shots on one weapon: the launcher (IsBullet false) or the rocket.
    static void Weapon(KVEnemyObjectWithWeapon* s, BaseObject* pGun, bool IsBullet);
    // Blasts, both weapons, then the body hits; ends with the object's move.
    static void Move(KVEnemyObjectWithWeapon* s, BaseObject* rocket);
    // withIK: the soldier's foot IK is updated before the weapons (the riders).
    static void Update(KVEnemyObjectWithWeapon* s, BaseObject* rocket, bool withIK);
};

class KVEnemyObjectWithRPG : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemyObjectWithRPG(const IObjectData* record);
    KVEnemyObjectWithRPG(unsigned int Type, unsigned int ID);

    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    BaseObject* GetSecondWeapon() const override { return pGun2_; }

    // The shots on one weapon: the launcher (IsBullet false) or the rocket.
    void OnMoveRPG(BaseObject* pGun, bool IsBullet);

    BaseObject* pGun2_ = nullptr;   // the rocket; made and registered by the kind
};

}  // namespace Kalvret::NativeData
