// Runtime chunks and the POF0 pointer-offset list.
//
// A chunk is a 16-byte header and its data. Pointer fields inside a chunk are
// 32-bit words listed by a POF0 list (the data of a "POF0" chunk). On disk a
// listed slot holds an offset from the base chunk's first byte. Addresses do
// not fit 32 bits here, so relocation does not write addresses: it turns each
// listed slot into an offset from the slot itself, which QmChunkPtr resolves
// without knowing the base (0 stays null). Un-relocation turns them back.
//
// POF0 list: u32 size in bytes (native order, counting itself, the entries and
// the padding), then one entry per slot in ascending order, then zero bytes to
// a multiple of 4. An entry's top two bits give its length (01: 1 byte,
// 10: 2, 11: 4), the remaining bits, big-endian, the gap in 32-bit words from
// the previous slot (the first from the base chunk's first byte); a 0 byte
// ends the list.
#pragma once
#include "QmTypes.h"

#include <cstring>

constexpr uint16_t QMCHUNK_SYSTEMFLAG_RELOCATED = 0x100;  // slots are self-relative
constexpr uint16_t QMCHUNK_SYSTEMFLAG_VIRTUAL   = 0x40;   // virtual resource entry
constexpr QmUint32 QMCHUNK_TAG_POF0 = QMK_TAG('P', 'O', 'F', '0');

struct QmChunk {
    QmUint32 tag;         // four characters in reading order
    QmUint32 size;        // as written by the tool; not interpreted here
    QmUint32 headsize;    // the data begins at chunk + headsize
    uint16_t systemflag;  // QMCHUNK_SYSTEMFLAG_* bits
    uint16_t userflag;    // the chunk owner's

    QmUint32 GetTag() const { return __builtin_bswap32(tag); }  // compares with QMK_TAG(...)
    QmUint32 GetSize() const { return size; }
    QmUint32 GetHeadSize() const { return headsize; }
    uint16_t GetSystemFlag() const { return systemflag; }
    void     SetSystemFlag(uint16_t flag) { systemflag = flag; }
    // Unchecked: a chunk from a file is checked by its reader against its bytes.
    void*    GetData() { return reinterpret_cast<uint8_t*>(this) + headsize; }
};
static_assert(sizeof(QmChunk) == 16);
static_assert(offsetof(QmChunk, size) == 4 && offsetof(QmChunk, headsize) == 8);
static_assert(offsetof(QmChunk, systemflag) == 12 && offsetof(QmChunk, userflag) == 14);

inline void* QmkCnkGetData(QmChunk* chunk) { return chunk->GetData(); }

// A pointer field of a relocated chunk: a 32-bit offset from the field itself,
// 0 for null. Only meaningful once the chunk is relocated.
template <class T> struct QmChunkPtr {
    QmUint32 offset;

    T* Get() const
    {
        QmUint32 v;
        std::memcpy(&v, &offset, 4);
        if (v == 0) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + intptr_t(QmSint32(v)));
    }
};
static_assert(sizeof(QmChunkPtr<char>) == 4);

// ---- reader ------------------------------------------------------------------------
// Walks a POF0 list over the base chunk: with flag non-zero each slot's
// base-relative offset becomes self-relative, with flag 0 the reverse. The
// base is baseSize bytes from its first byte, the list listSize bytes. The
// whole list is checked before any slot changes, and it is refused (0,
// nothing changed) when: base or list is null; the size word is below 4 or
// past listSize; an entry runs past the size word or has a non-zero first
// byte with top bits 00; a slot repeats, or does not lie wholly in the base;
// a slot's target lies outside the base or is the slot itself (not
// expressible: 0 means null); the base is 2 GiB or larger. Returns 1 otherwise.
QmUint32 QmkPOF0_ManualControl(void* base, QmUint32 baseSize, const void* list, QmUint32 listSize,
                               QmUint32 flag);
// The two front ends take the base chunk (chunkSize bytes, header included)
// and keep its relocated bit: relocating a relocated chunk, or un-relocating
// one that is not, does nothing and returns 1. They also refuse slots in the
// chunk header.
QmUint32 QmkPOF0_ManualInitialize(QmChunk* chunk, QmUint32 chunkSize, const void* list, QmUint32 listSize);
QmUint32 QmkPOF0_ManualClrAdrInfo(QmChunk* chunk, QmUint32 chunkSize, const void* list, QmUint32 listSize);
