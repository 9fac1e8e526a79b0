// The armed story characters: scripted figures that carry a weapon but can
// neither be shot nor attack. KVObj_HumanWithGun (types 48, 49, 50, 87)
// stands on its own and holds a gun object; KVChildObj_HumanWithGun (types
// 94, 95, 98) rides a parent and has no gun. Their hit views are never
// attached and DoAttack does nothing: everything comes from their scripts
// and action tables.
#pragma once
#include "KVEnemyObjectParent.h"

namespace Kalvret::NativeData {

// The model, blob shadow and action table of a character type.
struct HumanWithGunModel {
    unsigned int type;
    int          bank, model, motionEntry, shadow;
    const char*  adt;
};
const HumanWithGunModel* FindHumanWithGunModel(unsigned int type);

class KVObj_HumanWithGun : public KVEnemyObjectWithWeapon {
public:
    static constexpr unsigned int kGunType = 1000;
    static constexpr int kGunBank = 28;   // an assault rifle
    static constexpr int kHoldBone = 104;

    explicit KVObj_HumanWithGun(const IObjectData* record);
    ~KVObj_HumanWithGun() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;     // machines and scripts only
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}

private:
    const HumanWithGunModel* model_;
};

class KVChildObj_HumanWithGun : public KVEnemyObjectChildWithWeapon {
public:
    explicit KVChildObj_HumanWithGun(const IObjectData* record);
    ~KVChildObj_HumanWithGun() override;

    void OnInitialize() override;
    void OnAwake() override;
    void DoAttack(int, int, int) override {}

private:
    const HumanWithGunModel* model_;
};

// The held weapon the stand-alone characters make: KalvretRegisterEnemyGun
// (KVEnemy_Gun.cpp, at start-up) registers its maker (a KVEnemy_Gun of type
// kGunType with its model, motion entry and no collision). Without a maker
// the characters hold no gun.
typedef BaseObject* (*HumanGunMaker)(BaseObject* holder, unsigned int ID, unsigned int type, int bank, int model,
                                     int motionEntry, int colBank);
void SetHumanGunMaker(HumanGunMaker maker);   // null: no gun

}  // namespace Kalvret::NativeData
