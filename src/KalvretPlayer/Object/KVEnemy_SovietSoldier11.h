// Soldier kind 11 (type 10), a gun soldier with ten attack rows and standing
// and sitting damage lists; and its boss in two forms on the rider base:
// type 81, a shootable boss with its own hit handling that falls with the
// long fade-out, and type 129, on its own model, never hit.
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemy_SoldierKind.h"
#include "SMStateBlain.h"

namespace Kalvret::NativeData {

int SovietSoldier11GetDamagePatern(KVEnemyObject* pObj, int HitPart);
const SoldierKindRow& SovietSoldier11Row();

class KVEnemy_SovietSoldier11 : public KVEnemyObjectWithWeapon {
public:
    explicit KVEnemy_SovietSoldier11(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier11() override;
    void OnInitialize() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void GetDamagePatern(int HitPart, int& ActionNo) override;
};

class KVEnemy_SovietSoldier11_Boss : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVEnemy_SovietSoldier11_Boss(const IObjectData* pObjData);
    ~KVEnemy_SovietSoldier11_Boss() override;
    void OnInitialize() override;
    // Type 81: its own hit handling, then the enemy's move; type 129: the move only.
    void OnMove() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;   // never attacks
    void OnGrenadeDamage() override;
    // Type 81: the forced action of part kind 0, else 58, and no more damage
    // reactions; type 129: ActionNo untouched.
    void GetDamagePatern(int HitPart, int& ActionNo) override;

private:
    bool IsShootable() const;   // type 81
    // The damage state forced on the brain; the state it replaces goes to the
    // front of the brain's queue.
    void StartBossDamage(int action);
};

// The boss's fall: the long fade-out blow-back, then sleep.
class SMStateBlain_SovietSoldier11_Boss_Damage : public SMStateBlain_SampleSoldier_Damage {
public:
    SMStateBlain_SovietSoldier11_Boss_Damage(SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj,
                                             MUVECTOR BlowBackDir, float BlowBackBrake, int BlowBackAction,
                                             int BlowBackAfterAction, bool IsFinalBlowBack);
    void OnUpdate() override;
};

}  // namespace Kalvret::NativeData
