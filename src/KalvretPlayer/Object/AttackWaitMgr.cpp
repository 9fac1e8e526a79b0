// The attack-wait table: reader and lookups.
#include "AttackWaitMgr.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"
#include "KalvretFile.h"

namespace Kalvret::NativeData {

namespace {
// Loads wait values per enemy class and difficulty level and answers lookups from them. Loading
// empties the table first, so an unreadable or malformed file leaves both counts 0 and every
// lookup returns 0. A lookup takes the first or second wait and adds that class's adjustment while
// the registered function reports players 0 and 1 both alive; with no function registered the
// plain wait is returned.
constinit AttackWaitPlayerAliveFunc s_playerAlive = nullptr;
}

void AttackWaitSetPlayerAliveFunc(AttackWaitPlayerAliveFunc func) { s_playerAlive = func; }

void AttackWaitMgr::ClearData()
{
    AttackWaitFirst_.clear();
    AttackWaitSecond_.clear();
    AttackWait2PAdjustFirst_.clear();
    AttackWait2PAdjustSecond_.clear();
    EnemyTypeNum_ = 0;
    DifficultyNum_ = 0;
}

void AttackWaitMgr::LoadData()
{
    std::vector<PxUint8> bytes;
    const bool read = KalvretReadSystemFile(kFileName, bytes);
    LoadBytes(read ? &bytes : nullptr);
}

void AttackWaitMgr::LoadBytes(const std::vector<PxUint8>* bytes)
{
    ClearData();
    if (!bytes) return;
    KalvretByteReader r(bytes->data(), bytes->size());
    const PxSint32 n = r.S32();
    const PxSint32 d = r.S32();
    // 8 + 8ND + 8N <= size, in 64 bits: ND alone is checked first so that 8ND cannot wrap.
    const PxUint64 size = bytes->size();
    bool ok = r.Ok() && n >= 0 && d >= 0;
    if (ok) {
        const PxUint64 cells = PxUint64(n) * PxUint64(d);
        // For n = 3 and d = 4 the file needs 8 + 96 + 24 = 128 bytes; extra bytes are accepted.
        ok = cells <= size / 8 && 8 + 8 * cells + 8 * PxUint64(n) <= size;
    }
    if (!ok) {
        KALVRET_LOG("%s : bad attack-wait table (%zu bytes do not hold the classes and levels it announces); the "
                    "table is empty",
                    kFileName, size_t(size));
        return;
    }
    const size_t cells = size_t(n) * size_t(d);
    auto fill = [&r](std::vector<PxSint32>& out, size_t count) {
        out.resize(count);
        for (PxSint32& v : out) v = r.S32();
    };
    // The reader only moves forward, so the order of these calls is the file layout: both wait
    // blocks, then both adjustment blocks.
    fill(AttackWaitFirst_, cells);
    fill(AttackWaitSecond_, cells);
    fill(AttackWait2PAdjustFirst_, size_t(n));
    fill(AttackWait2PAdjustSecond_, size_t(n));
    EnemyTypeNum_ = n;
    DifficultyNum_ = d;
}

int AttackWaitMgr::Lookup(const std::vector<PxSint32>& waits, const std::vector<PxSint32>& adjust, int EnemyType,
                          int Difficlty) const
{
    // A level past the end uses the last one. With no levels it becomes -1, then 0, which the test
    // below still rejects.
    if (Difficlty >= DifficultyNum_) Difficlty = DifficultyNum_ - 1;
    if (Difficlty < 0) Difficlty = 0;
    if (!(EnemyType >= 0 && EnemyType < EnemyTypeNum_) || Difficlty >= DifficultyNum_) return 0;
    // Each class is one row of levels: with 4 levels, class 2 at level 1 is cell 2 * 4 + 1 = 9.
    const PxSint32 wait = waits[size_t(EnemyType) * size_t(DifficultyNum_) + size_t(Difficlty)];
    const bool both = s_playerAlive && s_playerAlive(0) && s_playerAlive(1);
    // The sum wraps as the 32-bit original did.
    return both ? int(PxUint32(adjust[size_t(EnemyType)]) + PxUint32(wait)) : wait;
}

int AttackWaitMgr::GetAttackWaitFirst(int EnemyType, int Difficlty) const
{
    return Lookup(AttackWaitFirst_, AttackWait2PAdjustFirst_, EnemyType, Difficlty);
}

int AttackWaitMgr::GetAttackWaitSecond(int EnemyType, int Difficlty) const
{
    return Lookup(AttackWaitSecond_, AttackWait2PAdjustSecond_, EnemyType, Difficlty);
}

}  // namespace Kalvret::NativeData
