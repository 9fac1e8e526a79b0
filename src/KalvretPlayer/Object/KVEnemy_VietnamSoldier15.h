// Soldier kind 15 (type 14): a gunner with one attack for every type and one
// set of damage lists for both postures; a script may give it medals.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_VietnamSoldier15 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_VietnamSoldier15(const IObjectData* pObjData);
    ~KVEnemy_VietnamSoldier15() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
