// Soldier kind 14 (type 13): a swordsman whose every attack is the delayed
// swing with the check frame the script gives.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_VietnamSoldier14 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_VietnamSoldier14(const IObjectData* pObjData);
    ~KVEnemy_VietnamSoldier14() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
