// AttackWaitMgr: how long an enemy waits before it attacks, per attack-wait
// class and difficulty level, first and second wait, each with a per-class
// adjustment added while both players are in play. The stage host owns it
// and loads "AttackData/EnemyAttackWait.awd" when it initialises a stage.
//
// File, packed little-endian int32, no header: N classes, D levels; N x D
// first waits (row = class), N x D second waits, N first adjustments, N
// second adjustments: 8 + 8ND + 8N bytes. A file shorter than its N and D
// announce, or with a negative N or D, is refused: the table stays empty.
#pragma once
#include "PxTypes.h"

#include <vector>

namespace Kalvret::NativeData {

// Whether player 0 or 1 is in play. The player manager registers its test
// while it exists (app/mode/playermgr); without one (null) nobody counts as
// in play.
typedef bool (*AttackWaitPlayerAliveFunc)(PxSint32 player);
void AttackWaitSetPlayerAliveFunc(AttackWaitPlayerAliveFunc func);

class AttackWaitMgr {
public:
    static constexpr const char* kFileName = "AttackData/EnemyAttackWait.awd";

    AttackWaitMgr() = default;
    virtual ~AttackWaitMgr() { ClearData(); }
    AttackWaitMgr(const AttackWaitMgr&) = delete;
    AttackWaitMgr& operator=(const AttackWaitMgr&) = delete;

    // ClearData, then reads the file of the system drive; a missing file
    // leaves the table empty without a message.
    void LoadData();
    // The same over bytes in memory; null for a file that could not be read.
    void LoadBytes(const std::vector<PxUint8>* bytes);
    void ClearData();

    // Waits in frames. The level is clamped to 0..D-1; the class is not
    // clamped: a class outside 0..N-1, or an empty table, answers 0.
    int GetAttackWaitFirst(int EnemyType, int Difficlty) const;
    int GetAttackWaitSecond(int EnemyType, int Difficlty) const;

    PxSint32 GetEnemyTypeNum() const { return EnemyTypeNum_; }
    PxSint32 GetDifficultyNum() const { return DifficultyNum_; }

private:
    int Lookup(const std::vector<PxSint32>& waits, const std::vector<PxSint32>& adjust, int EnemyType,
               int Difficlty) const;

    std::vector<PxSint32> AttackWaitFirst_;    // N rows of D, row-major
    std::vector<PxSint32> AttackWaitSecond_;
    PxSint32              EnemyTypeNum_ = 0;    // N
    PxSint32              DifficultyNum_ = 0;   // D
    std::vector<PxSint32> AttackWait2PAdjustFirst_;    // N
    std::vector<PxSint32> AttackWait2PAdjustSecond_;
};

}  // namespace Kalvret::NativeData
