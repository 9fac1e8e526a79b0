// KVObj_HindMissile: the gunship's missile (type 89). It rides its gunship
// as a child until a script detaches it and can be shot down: hits count per
// player as on a breakable rock, and once both counts reach MaxHP_ the
// destroyer (player 0 when it hit this frame, else player 1) gets the
// reward and a medal, the missile explodes and puts itself to sleep. A
// script can grow or shrink it over a number of frames (SetScale). The main
// action mesh only carries the motion whose node 1 places the drawn and
// shootable MissileMesh_.
#pragma once
#include "KVEnemyObjectParent.h"

namespace Kalvret::NativeData {

class KVObj_HindMissile : public KVEnemyObjectChildWithWeapon {
public:
    static constexpr int kBank = 133;   // object_HeliMissile
    static constexpr int kModel = 0, kMotionEntry = 3, kMaterialEntry = 1, kColID = 0;
    static constexpr float kMaxHP = 5000.0f;
    static constexpr int kHiddenForGood = 50000;
    static constexpr PxUint32 kObjectVarNum = 256;

    explicit KVObj_HindMissile(const IObjectData* record);
    ~KVObj_HindMissile() override;

    void OnInitialize() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}
    // Shot down: both players' damage on the missile reached its hit points.
    bool IsBeaten() const override { return float(P1Damage_) + float(P2Damage_) >= MaxHP_; }
    void OnMoveFromParent() override;
    void OnUpdateFromParent() override;

    // The next Frame updates go linearly from StartScale to EndScale (not
    // reaching it); every later update applies EndScale.
    void SetScale(int Frame, float StartScale, float EndScale);
    void OnMoveMissileCommon();     // hit handling
    void OnUpdateMissileCommon();   // scale and placement

    // Fields in declaration order.
    int   ScaleFrame_ = 0;
    int   MaxFrame_ = 0;
    float StartScale_ = 1.0f;
    float EndScale_ = 1.0f;
    float CurrentScale_ = 1.0f;
    int   P1Damage_ = 0;   // survive a wake
    int   P2Damage_ = 0;
    KalvretActionMesh*    MissileMesh_ = nullptr;       // owned
    void CollectHitInfos(std::vector<const ObjectHitInfoAdapter*>* out) const override
    {
        KVEnemyObjectChildWithWeapon::CollectHitInfos(out);
        if (MissileHitInfo_) out->push_back(MissileHitInfo_);
    }
    ObjectHitInfoAdapter* MissileHitInfo_ = nullptr;    // owned
};

}  // namespace Kalvret::NativeData
