// KVObj_VehicleGun: a gun mounted on a patrol ship, the boss helicopter or a
// gunship (eight type ids). It rides its vehicle as a child, has its own
// model and gun-hit collision and a fixed MaxHP_; a hit gives score, a hit
// report, a spark and (once a script enables it) a flash. It never attacks
// by itself and is never destroyed by its damage: what it fires and when it
// goes are the stage script's business.
#pragma once
#include "KVEnemyObjectParent.h"

#include <string>

namespace Kalvret::NativeData {

class KVObj_VehicleGun : public KVEnemyObjectChildWithWeapon {
public:
    // What one type id chooses: model (bank, model, motion entry), material
    // (bank, entry), gun-hit collision (bank, id), action table (null: none)
    // and the flash node.
    struct TypeParam {
        int type;
        int bank, model, entry;
        int matBank, matEntry;
        int colBank, colID;
        const char* actionTable;
        int flashNode;
    };
    static constexpr float kMaxHP = 100.0f;
    static constexpr PxUint32 kObjectVarNum = 256;
    static constexpr unsigned int kNoEffectType = 134;   // OBJ_TYPE_HIND_GUN: never a hit effect

    // Null for a type id that is not a vehicle gun's.
    static const TypeParam* FindTypeParam(int type);

    explicit KVObj_VehicleGun(const IObjectData* record);
    ~KVObj_VehicleGun() override;

    void OnInitialize() override;
    void OnMove() override;
    void OnUpdate() override;
    void DoAttack(int, int, int) override {}
    void OnMoveFromParent() override;
    void OnUpdateFromParent() override;
    // The hit handling, then the enemy base's move.
    void OnModeDefault();

    // Fields in declaration order.
    std::string HitEffect_;        // the spark while the flash node shows; empty: none
    bool        FlashEnable_ = false;   // set by script only
    int         FlashNode_ = 3;

private:
    void UpdateCommon();
    const TypeParam* Param_ = nullptr;
};

}  // namespace Kalvret::NativeData
