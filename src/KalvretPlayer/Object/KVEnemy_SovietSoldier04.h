// Soldier kind 04 (type 3) and its rider variant 04b (type 23): the
// grenadier. Its weapon is a grenade held on the hand node and thrown at
// every attack; a shot at the grenade in the hand is a fine shot that blows
// the soldier up with it, a shot at the grenade in flight blows it up in the
// air. Both share one attack table and one damage-pattern table.
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

void SovietSoldier04DoAttack(KVEnemyObjectWithWeapon* pObj, int Type, int Frame);
int SovietSoldier04GetDamagePatern(KVEnemyObject* pObj, int HitPart);
const SoldierKindRow& SovietSoldier04Row();
// The shots on the grenade pGun held or thrown by pObj (its pGun_).
void OnMoveGrenade(KVEnemyObjectWithWeapon* pObj, BaseObject* pGun);

class KVEnemy_SovietSoldier04 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier04(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier04() override;
    void OnInitialize() override;
    void OnMove() override;
    void OnUpdate() override;
    void DetachAllCollision() override;   // the soldier's own collision only
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_SovietSoldier04b : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVEnemy_SovietSoldier04b(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier04b() override;
    void OnInitialize() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnMoveFromParent() override;
    void OnUpdateFromParent() override;
    void DetachAllCollision() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
    // The standing kind's move and update, for the four routes above.
    void OnMoveDefault();
    void OnUpdateDefault();
};

}  // namespace Kalvret::NativeData
