// Soldier kind 02 (type 1): a swordsman whose every attack is the delayed
// swing with the check frame the script gives.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_SovietSoldier02 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier02(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier02() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
