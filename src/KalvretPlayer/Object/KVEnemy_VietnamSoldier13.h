// Soldier kind 13 (type 12) and its rider variant 13b (type 32): a rifleman
// with seven attack rows and one set of damage lists for both postures.
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

void VietnamSoldier13DoAttack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame);
int VietnamSoldier13GetDamagePatern(KVEnemyObject* pObj, int HitPart);

class KVEnemy_VietnamSoldier13 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_VietnamSoldier13(const IObjectData* pObjData);
    ~KVEnemy_VietnamSoldier13() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_VietnamSoldier13b : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVEnemy_VietnamSoldier13b(const IObjectData* pObjData);
    ~KVEnemy_VietnamSoldier13b() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
