// The rocket soldiers: kind 07 (type 6) and kind 12 (type 11), and their
// rider variants 07b (type 26) and 12b (type 31). Each carries a launcher
// loaded with one rocket and fires it at every attack. Kind 12 is kind 07
// with other constants (model, voices, action table, move speed, attack
// action, damage lists, record).
#pragma once
#include "KVEnemyObjectParent.h"
#include "KVEnemyObjectWithRPG.h"
#include "KVEnemy_SoldierKind.h"

namespace Kalvret::NativeData {

int SovietSoldier07GetDamagePatern(KVEnemyObject* pObj, int HitPart);
int SovietSoldier12GetDamagePatern(KVEnemyObject* pObj, int HitPart);
const SoldierKindRow& SovietSoldier07Row();
const SoldierKindRow& SovietSoldier12Row();

#define ROCKET_SOLDIER_CLASS(Name)                                              \
    class Name : public KVEnemyObjectWithRPG {                                  \
    public:                                                                     \
        explicit Name(const IObjectData* pObjData);                             \
        ~Name() override;                                                       \
        void OnInitialize() override;                                           \
        void OnSleep() override;                                                \
        void DetachAllCollision() override;                                     \
        void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override; \
        void GetDamagePatern(int HitPart, int& ActionNo) override;              \
    };

// The riders keep their own rocket and handle their hits, their launcher and
// their rocket as the standing kinds do (OnMoveDefault, OnUpdateDefault).
// Attached, their vehicle drives them from its update on the bone they ride;
// detached, the object manager does, from the last place on that bone.
#define ROCKET_RIDER_CLASS(Name)                                                \
    class Name : public KVEnemyObjectChildWithWeapon {                          \
    public:                                                                     \
        explicit Name(const IObjectData* pObjData);                             \
        ~Name() override;                                                       \
        void OnInitialize() override;                                           \
        void OnAwake() override;                                                \
        void OnMove() override;                                                 \
        void OnUpdate() override;                                               \
        void OnSleep() override;                                                \
        void OnMoveFromParent() override;                                       \
        void OnUpdateFromParent() override;                                     \
        virtual void OnMoveDefault();                                           \
        virtual void OnUpdateDefault();                                         \
        void OnMoveRPG(BaseObject* pGun, bool IsBullet);                        \
        /* on the zero point when Place, then the own update when Run */        \
        void UpdateOnZeroPoint(bool Place, bool Run);                           \
        void DetachAllCollision() override;                                     \
        void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override; \
        void GetDamagePatern(int HitPart, int& ActionNo) override;              \
        BaseObject* GetSecondWeapon() const override { return pGun2_; }         \
                                                                                \
        BaseObject* pGun2_ = nullptr;   /* the rocket; the object manager's */  \
    };

ROCKET_SOLDIER_CLASS(KVEnemy_SovietSoldier07)
ROCKET_SOLDIER_CLASS(KVEnemy_SovietSoldier12)
ROCKET_RIDER_CLASS(KVEnemy_SovietSoldier07b)
ROCKET_RIDER_CLASS(KVEnemy_SovietSoldier12b)

#undef ROCKET_SOLDIER_CLASS
#undef ROCKET_RIDER_CLASS

}  // namespace Kalvret::NativeData
