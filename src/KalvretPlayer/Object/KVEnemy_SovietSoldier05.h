// Soldier kind 05 (type 4) and its rider variant 05b (type 24): a gunner whose
// one attack, whatever its type, is the delayed attack with the check frame
// the script gives.
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

void SovietSoldier05DoAttack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame);
int SovietSoldier05GetDamagePatern(KVEnemyObject* pObj, int HitPart);

class KVEnemy_SovietSoldier05 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier05(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier05() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_SovietSoldier05b : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVEnemy_SovietSoldier05b(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier05b() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
