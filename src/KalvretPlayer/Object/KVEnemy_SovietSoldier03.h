// Soldier kind 03 (type 2) and its rider variant 03b (type 22): a gunner with
// four attack rows and one set of damage lists for both postures.
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

void SovietSoldier03DoAttack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame);
int SovietSoldier03GetDamagePatern(KVEnemyObject* pObj, int HitPart);

class KVEnemy_SovietSoldier03 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier03(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier03() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_SovietSoldier03b : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVEnemy_SovietSoldier03b(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier03b() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
