// Soldier kind 06 (type 5): a gunner with one attack for every type and one
// set of damage lists for both postures.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_SovietSoldier06 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier06(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier06() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
