// KVObj_Rope: a rope hanging from a parent such as a helicopter (types 79
// and 80). A child object with a model, an action table and scripts, but no
// weapon, hit collision or attack: scenery that moves with its carrier.
// While attached its parent moves it and glues it to a bone; detached, the
// object manager runs it. It runs the plain enemy move and the object base's
// update: no hit handling, knock-back or aim.
#pragma once
#include "KVEnemyObjectParent.h"

namespace Kalvret::NativeData {

class KVObj_Rope : public KVEnemyObjectChildWithWeapon {
public:
    static constexpr const char* kActionTable = "../fs/kalvret/object/m0660_rope_00.adt";
    static constexpr int kModelBank = 127;

    explicit KVObj_Rope(const IObjectData* record);
    ~KVObj_Rope() override;

    void OnInitialize() override;
    void OnMove() override;     // only while detached
    void OnUpdate() override;   // attached: only the attachment position
    void DoAttack(int, int, int) override {}
    // The parent tests the sleep flag before calling these.
    void OnMoveFromParent() override;
    void OnUpdateFromParent() override;
};

}  // namespace Kalvret::NativeData
