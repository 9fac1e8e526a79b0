// POF0 reader: one checking walk over the list, then the converting walk, so
// a bad list changes nothing. Neither walk allocates.
#include "QmChunk.h"

#include <cstdint>

namespace {

// Entries of a list in order; Next() yields the slot offsets from the base.
class Pof0Walk {
public:
    Pof0Walk(const uint8_t* list, QmUint32 size) : _p(list + 4), _end(list + size) {}

    // 1 and the next slot offset; 0 at the end; -1 for a malformed entry.
    int Next(uint64_t* slot)
    {
        if (_p >= _end || *_p == 0) return 0;
        const uint8_t kind = *_p >> 6;
        if (kind == 0) return -1;
        const size_t length = kind == 1 ? 1 : (kind == 2 ? 2 : 4);
        if (size_t(_end - _p) < length) return -1;
        uint32_t gap = _p[0] & 0x3Fu;
        for (size_t i = 1; i < length; ++i) gap = (gap << 8) | _p[i];
        _p += length;
        if (_count > 0 && gap == 0) return -1;  // a slot listed twice
        _offset += 4 * uint64_t(gap);
        _count++;
        *slot = _offset;
        return 1;
    }

private:
    const uint8_t* _p;
    const uint8_t* _end;
    uint64_t       _offset = 0;
    uint64_t       _count = 0;
};

inline QmUint32 LoadSlot(const uint8_t* at)
{
    QmUint32 v;
    std::memcpy(&v, at, 4);
    return v;
}

inline void StoreSlot(uint8_t* at, QmUint32 v) { std::memcpy(at, &v, 4); }

// The slot's target offset from the base, in the form the slot is in now.
inline int64_t TargetOf(QmUint32 value, uint64_t slot, QmUint32 flag)
{
    return flag ? int64_t(value) : int64_t(slot) + int64_t(QmSint32(value));
}

// Slots below firstSlot are refused: the front ends keep the chunk header,
// whose flags they update, out of reach.
QmUint32 Relocate(void* base, QmUint32 baseSize, const void* list, QmUint32 listSize, QmUint32 flag,
                  uint64_t firstSlot)
{
    if (!base || !list || listSize < 4 || baseSize > 0x7FFFFFFFu) return 0;
    const auto* l = static_cast<const uint8_t*>(list);
    const QmUint32 size = LoadSlot(l);
    if (size < 4 || size > listSize) return 0;

    auto* b = static_cast<uint8_t*>(base);
    const uintptr_t listBegin = reinterpret_cast<uintptr_t>(l);
    const uintptr_t listEnd = listBegin + size;
    Pof0Walk check(l, size);
    uint64_t slot;
    int r;
    while ((r = check.Next(&slot)) > 0) {
        if (slot < firstSlot || slot + 4 > baseSize) return 0;
        const uintptr_t at = reinterpret_cast<uintptr_t>(b) + uintptr_t(slot);
        if (at < listEnd && at + 4 > listBegin) return 0;  // would rewrite the list itself
        const int64_t target = TargetOf(LoadSlot(b + slot), slot, flag);
        if (target < 0 || target > int64_t(baseSize) || uint64_t(target) == slot) return 0;
    }
    if (r < 0) return 0;

    Pof0Walk convert(l, size);
    while (convert.Next(&slot) > 0) {
        const QmUint32 v = LoadSlot(b + slot);
        // Both directions are modulo 2^32, so one undoes the other exactly.
        StoreSlot(b + slot, flag ? v - QmUint32(slot) : v + QmUint32(slot));
    }
    return 1;
}

}  // namespace

QmUint32 QmkPOF0_ManualControl(void* base, QmUint32 baseSize, const void* list, QmUint32 listSize,
                               QmUint32 flag)
{
    return Relocate(base, baseSize, list, listSize, flag, 0);
}

QmUint32 QmkPOF0_ManualInitialize(QmChunk* chunk, QmUint32 chunkSize, const void* list, QmUint32 listSize)
{
    if (!chunk || chunkSize < sizeof(QmChunk)) return 0;
    if (chunk->GetSystemFlag() & QMCHUNK_SYSTEMFLAG_RELOCATED) return 1;
    if (!Relocate(chunk, chunkSize, list, listSize, 1, sizeof(QmChunk))) return 0;
    chunk->SetSystemFlag(uint16_t(chunk->GetSystemFlag() | QMCHUNK_SYSTEMFLAG_RELOCATED));
    return 1;
}

QmUint32 QmkPOF0_ManualClrAdrInfo(QmChunk* chunk, QmUint32 chunkSize, const void* list, QmUint32 listSize)
{
    if (!chunk || chunkSize < sizeof(QmChunk)) return 0;
    if (!(chunk->GetSystemFlag() & QMCHUNK_SYSTEMFLAG_RELOCATED)) return 1;
    if (!Relocate(chunk, chunkSize, list, listSize, 0, sizeof(QmChunk))) return 0;
    chunk->SetSystemFlag(uint16_t(chunk->GetSystemFlag() & ~QMCHUNK_SYSTEMFLAG_RELOCATED));
    return 1;
}
