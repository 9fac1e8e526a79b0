// Soldier kind 08 (type 7): a gunner with attack types 0 to 6 and standing
// and sitting damage lists.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_SovietSoldier08 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier08(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier08() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
