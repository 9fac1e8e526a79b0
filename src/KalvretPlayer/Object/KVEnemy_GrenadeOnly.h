// KVEnemy_GrenadeOnly: a shootable grenade prop (types 65 and 66). Shot once,
// it scores, explodes with an effect and goes to sleep. Type 66 shows an
// enlarged grenade carried by node 1 of an invisible carrier model, with a
// collision of its own; type 65 shows the grenade model itself and, built
// without a collision, is never hit.
#pragma once
#include "BaseNoAutoObject.h"

namespace Kalvret::NativeData {

class KVEnemy_GrenadeOnly : public BaseNoAutoObject {
public:
    static constexpr int kModelBank = 31;        // grenade models
    static constexpr int kCollisionBank = 37;    // the soldier collision set
    static constexpr float kCarriedScale = 4.5f;

    explicit KVEnemy_GrenadeOnly(const IObjectData* record);
    ~KVEnemy_GrenadeOnly() override;

    void OnAwake() override;
    void OnMove() override;   // replaces the generic object's hit handling
    void OnUpdate() override;
    void OnSleep() override;

    KalvretActionMesh*    GrenadeMesh_ = nullptr;     // type 66: the visible grenade (owned)
    void CollectHitInfos(std::vector<const ObjectHitInfoAdapter*>* out) const override
    {
        BaseNoAutoObject::CollectHitInfos(out);
        if (GrenadeHitInfo_) out->push_back(GrenadeHitInfo_);
    }
    ObjectHitInfoAdapter* GrenadeHitInfo_ = nullptr;  // type 66: its hit view (owned)
};

}  // namespace Kalvret::NativeData
