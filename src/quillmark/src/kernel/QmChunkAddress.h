// QmChunkAddress: collects the pointer slots of a chunk image and emits its
// POF0 list (format in QmChunk.h). Slots hold, in memory, the relocated form
// (offsets from the slot itself, QmChunkPtr); AttachOffsetAddressEx turns
// such a slot back into the offset from the base chunk that the file keeps.
#pragma once
#include "QmChunk.h"
#include "QmkBase.h"

// Slot node, on the runtime heap.
struct _t_QmkOffsetAdrList {
    _t_QmkOffsetAdrList* pNext;
    QmUint32*            pOffsetAdr;  // the slot
    QmUint32             GapAdr;      // gap from the previous slot, in words
    QmUint32             GapSQmke;    // entry length class: 1, 2 or 3 (1, 2 or 4 bytes)
    QmUint32             Used;
};

class QmChunkAddress : public QmkBase {
public:
    explicit QmChunkAddress(QmChunk* base);  // every operation answers 0 without a chunk
    ~QmChunkAddress() override;              // frees the nodes

    // 1 listed (or null slot: nothing to do); 0 without a chunk, for a slot
    // already listed, one not at a multiple of 4 bytes from the base or 4 GiB
    // or more past it, or when the node cannot be allocated.
    QmUint32 AttachOffsetAddress(QmUint32* slot);
    // The slot at base + offset. A slot holding 0 (null) is left out and gives
    // 1; a newly listed one is turned from self-relative into base-relative.
    QmUint32 AttachOffsetAddressEx(QmUint32 offset);
    // Size in bytes of the list (4 with no slots); 0 without a chunk.
    QmUint32 GetSQmke();
    // Writes GetSQmke() bytes at dst: 0 without a chunk or slots (nothing written).
    QmUint32 Out(QmUint32* dst);

private:
    void _sortOffsetAddress();
    void _buildOffsetAddress();

    QmUint32             _qmkoa_Init;
    QmChunk*             _qmkoa_pCnk;
    QmUint32             _qmkoa_Size;
    _t_QmkOffsetAdrList* _Qmkoa_pOffset;
};
