// Soldier kind 17 (type 16): kind 15 on another model and weapon, its
// actions two higher, its path actions back to 1 at every wake.
#pragma once
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

class KVEnemy_VietnamSoldier17 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_VietnamSoldier17(const IObjectData* pObjData);
    ~KVEnemy_VietnamSoldier17() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
