// Soldier kind 01 (type 0) and its rider variant 01b (type 20): the rifleman
// the family is modelled on, with twelve attack rows and standing and
// sitting damage lists. Both share one attack and one damage-pattern table.
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

void SovietSoldier01DoAttack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame);
int SovietSoldier01GetDamagePatern(KVEnemyObject* pObj, int HitPart);
const SoldierKindRow& SovietSoldier01Row();

class KVEnemy_SovietSoldier01 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier01(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier01() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_SovietSoldier01b : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVEnemy_SovietSoldier01b(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier01b() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

}  // namespace Kalvret::NativeData
