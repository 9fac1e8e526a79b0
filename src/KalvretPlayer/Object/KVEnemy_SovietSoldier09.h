// Soldier kind 09 (type 8), the flame soldier: one delayed attack for every
// attack type and one damage list per part kind for both postures; and its
// boss (type 67) on the same model and record, which never attacks, always
// falls with action 8 and is blown back in place.
#pragma once
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

int SovietSoldier09GetDamagePatern(KVEnemyObject* pObj, int HitPart);
const SoldierKindRow& SovietSoldier09Row();
const SoldierKindRow& SovietSoldier09BossRow();

class KVEnemy_SovietSoldier09 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier09(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier09() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_SovietSoldier09_Boss : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier09_Boss(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier09_Boss() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;   // never attacks
    void GetDamagePatern(int HitPart, int& ActionNo) override;                 // always 8

    float VanishFrame_ = 60.0f;   // the record's BossAlphaEnd from the first initialisation
};

}  // namespace Kalvret::NativeData
