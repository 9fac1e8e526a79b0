// Soldier kind 10 (type 9): a gunner with attack types 0 to 10 and standing
// and sitting damage lists.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_SovietSoldier10 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier10(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier10() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
