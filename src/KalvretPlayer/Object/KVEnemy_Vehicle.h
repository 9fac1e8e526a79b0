// KVEnemy_Vehicle: the jeeps, trucks, helicopters, patrol ships, the
// helicopter interior and the vehicle props (fifteen type ids). A parent of
// riders and mounted guns; it never attacks. It follows its path under
// script control, takes the players' shots (score, sparks, an optional
// flash), spins its rotor and carries its shadow mesh; putting it to sleep
// puts its riders to sleep.
#pragma once
#include "KVEnemyObjectParent.h"
#include "ZtTypes.h"

namespace Kalvret::NativeData {

class KVEnemy_Vehicle : public KVEnemyObjectParent {
public:
    // What one type id chooses: body (bank, model, motion entry), shadow mesh
    // (bank, model, animation entry; bank -1 none), rotor (bone, parent; -1
    // none), boss score, action table, the two move actions and their
    // default speed (-1 none), gun-hit collision (bank -1: not shootable),
    // the path action interpolation and whether MaxHP_ is the boss value.
    struct TypeParam {
        int type;
        int bodyBank, bodyModel, bodyEntry;
        int shadowBank, shadowModel, shadowEntry;
        int rotorBone, rotorParentBone;
        bool isBoss;
        const char* actionTable;
        int moveAction[2];
        float moveSpeed;
        int colBank, colID;
        int intrp;
        bool bossHP;
    };
    static constexpr float kBossMaxHP = 1000000.0f;
    static constexpr PxUint32 kObjectVarNum = 256;

    // Null for a type id that is not a vehicle's.
    static const TypeParam* FindTypeParam(int type);

    explicit KVEnemy_Vehicle(const IObjectData* record);
    ~KVEnemy_Vehicle() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame) override;
    void SetEnableAllObject() override;

    // Fields in declaration order.
    int         RoterBone_ = -1;          // node spun every update; -1 none
    int         RoterParentBone_ = -1;
    bool        IsBoss_ = false;          // hits also give the boss bonus
    bool        FlashEnable_ = false;     // set by script only
    DvColorReal FlashColor_{};
    CMesh*      ShadowMesh_ = nullptr;    // owned; follows node 1 of the body

private:
    void ScoreHits();
    const TypeParam* Param_ = nullptr;
};

}  // namespace Kalvret::NativeData
