// The tank boss: KVEnemy_Tank (type 58), a body with two guns that the
// script turns about their X axes, each of the three parts shootable on its
// own with its own flash, and two line meshes riding the body's nodes 2 and
// 3; KVEnemy_TankCaterpillar (type 59), its track, whose texture scrolls by
// a material animation the script starts and speeds up or slows down.
// Neither attacks by itself: the tank's fire is scripted.
#pragma once
#include "KVEnemyObject.h"
#include "ZtTypes.h"

namespace Kalvret::NativeData {

class KVEnemy_Tank : public KVEnemyObject {
public:
    static constexpr int kBank = 35;   // object_Tank
    enum : int { kPartBody, kPartLeftGun, kPartRightGun, kPartNum };
    static constexpr int kBodyColID = 5, kLeftGunColID = 0, kRightGunColID = 1;
    static constexpr int kLeftGunNode = 7, kRightGunNode = 8, kMainLineNode = 2, kCanonLineNode = 3;
    static constexpr int kGunHiddenNode = 3, kLineHiddenNode = 1;
    static constexpr const char* kActionTable = "kalvret/object/m0210_tnk_no.adt";

    explicit KVEnemy_Tank(const IObjectData* record);
    ~KVEnemy_Tank() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}

    // The gun turns from its current angle to TargetRot (radians) in Frame
    // equal steps, one a move; Frame 0 or less sets it on the next move.
    void SetLeftGunRotate(float TargetRot, int Frame);
    void SetRightGunRotate(float TargetRot, int Frame);
    // One part's hits: flash, score (up to the body's MaxHP_), report and spark.
    void CheckHit(ObjectHitInfoAdapter* pHitInfo, KalvretActionMesh* pActionMesh, DvColorReal* pFlashColor,
                  bool FlashEnable, bool NodeHide);
    // Binds (true) or detaches the body's and both guns' collision, as a wake does.
    void AttachBodyCollision(bool on);
    void AttachGunCollision(bool on);

    // Fields in declaration order.
    float               TargetLeftRot_ = 0.0f;
    float               TargetRightRot_ = 0.0f;
    float               LeftRot_ = 0.0f;
    float               RightRot_ = 0.0f;
    float               DefaultLeftRot_ = 0.0f;
    float               DefaultRightRot_ = 0.0f;
    int                 TargetLeftFrame_ = 0;
    int                 TargetRightFrame_ = 0;
    int                 CurrentLeftFrame_ = 0;
    int                 CurrentRightFrame_ = 0;
    CMesh*              pMainLine_ = nullptr;          // owned; at the body's node 2
    CMesh*              pCanonLine_ = nullptr;         // owned; at the body's node 3
    KalvretActionMesh*  pLeftGun_ = nullptr;           // owned; at the body's node 7
    KalvretActionMesh*  pRightGun_ = nullptr;          // owned; at the body's node 8
    bool                FlashEnable_[kPartNum] = {true, true, true};
    DvColorReal         DamageFlashColor_[kPartNum] = {};
    void CollectHitInfos(std::vector<const ObjectHitInfoAdapter*>* out) const override
    {
        KVEnemyObject::CollectHitInfos(out);
        for (const ObjectHitInfoAdapter* h : {HitInfoLeftGun_, HitInfoRightGun_})
            if (h) out->push_back(h);
    }
    ObjectHitInfoAdapter* HitInfoLeftGun_ = nullptr;   // owned
    ObjectHitInfoAdapter* HitInfoRightGun_ = nullptr;  // owned
    float               MaxHPLeftGun_ = 0.0f;
    float               MaxHPRightGun_ = 0.0f;

private:
    void PlaceGun(KalvretActionMesh* gun, int node, float rot);
    void PlaceLine(CMesh* line, int node);
};

class KVEnemy_TankCaterpillar : public KVEnemyObject {
public:
    static constexpr int kBank = 35;
    static constexpr int kColID = 2;
    static constexpr const char* kActionTable = "kalvret/object/m0210_tnkC_no.adt";

    explicit KVEnemy_TankCaterpillar(const IObjectData* record);
    ~KVEnemy_TankCaterpillar() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}

    // Material animation n from frame 0 (or Frame), looping.
    void PlayMaterialAnimation(int n);
    void PlayMaterialAnimationFrame(int n, int Frame);
    void SetMaterialAnimationSpeed(float Speed) { MaterialAnimSpeed_ = Speed; }

    float MaterialAnimSpeed_ = 1.0f;   // frames per update; 0 freezes the track
    int   PlayingMaterialAnim_ = -1;   // -1: the material stays at rest
};

}  // namespace Kalvret::NativeData
