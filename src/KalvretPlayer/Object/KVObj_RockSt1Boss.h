// KVObj_RockSt1Boss: a large rock both players shoot together until it
// bursts (types 117 and 130 with the stage-1 models, 126, 131 and 132 with
// the stage-3 ones). Every frame a player hits adds a fixed damage to that
// player's own counter; when the counters reach the hit points the rock
// bursts: effect, break score and a medal for the deciding player, and four
// pieces fly apart for 180 frames before the rock sleeps. The pieces are
// generic objects (run-time form, types 101..104) made once and driven by
// the rock; they stay shootable while they fly.
#pragma once
#include "KVEnemyObject.h"
#include "MUMath.h"

namespace Kalvret::NativeData {

class BaseNoAutoObject;

class KVObj_RockSt1Boss : public KVEnemyObject {
public:
    static constexpr int kPieceBank = 36;   // the rock pieces' models
    static constexpr int kPieceNum = 4;
    static constexpr int kFlightFrames = 180;

    // The variant's model and collision; an unknown type stops the debug build.
    struct Variant {
        int  type, bank, model, motionEntry, matBank, matEntry;
        bool stage1;               // St1RockHP, else St3RockHP
        int  colBank, colID;
        float scale;
        const char* adt;           // null: none
    };
    static const Variant* FindVariant(unsigned int type);

    explicit KVObj_RockSt1Boss(const IObjectData* record);
    ~KVObj_RockSt1Boss() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}

    bool IsBroken() const { return float(P1Damage_) + float(P2Damage_) >= MaxHP_; }

    BaseNoAutoObject* SmallRock_[kPieceNum] = {};   // owned by the object manager
    MUQUATER          Rot_[kPieceNum];               // spin per frame of the flight
    MUVECTOR          Dir_[kPieceNum];               // velocity per frame
    int               BrokenCount_ = 0;             // flight frames left
    int               P1Damage_ = 0;
    int               P2Damage_ = 0;
    float             Scale_ = 1.0f;                // piece size and push strength

private:
    void Burst();
    const Variant* variant_;
};

}  // namespace Kalvret::NativeData
