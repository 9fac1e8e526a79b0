// Chunk arrays: the writer that builds a "PXCA" archive in memory.
#include "PxChunkArray.h"
#include "PxHeap.h"
#include "PxMemory.h"

#include <cstring>

namespace {

// Collects chunks in numbered linked lists and writes them out as one archive. Attached chunks and
// header data are copied to the heap, so the caller keeps its own memory. _computeOffsets plans
// the layout and leaves each position in the list and slot nodes, and Out runs it again before
// writing from those fields. The output buffer stays the caller's and must hold the size as it
// stands when Out is called, not just when it was attached.
void PutLE32(PxUint8* at, PxUint32 v) { memcpy(at, &v, sizeof v); }   // this platform is little-endian

// Gives the next multiple of p: 45 with p = 16 becomes 60 / 16 * 16 = 48, and 48 stays 48. p must
// not be 0, which SetPaddingSize ensures.
PxUint64 RoundUp(PxUint64 n, PxUint32 p) { return (n + p - 1) / p * p; }

PxUint64 ChunkLength(const PxChunk* chunk) { return PxUint64(chunk->headsize) + chunk->size; }

}  // namespace

PxChunkArray::PxChunkArray()
    : _pxca_Init(PX_TRUE),
      _pxca_pHeadList(nullptr),
      _pxca_pOut(nullptr),
      _pxca_pHeader(nullptr),
      _pxca_pHeaderSize(0),
      _pxca_PaddingSize(4)
{
}

PxChunkArray::~PxChunkArray()
{
    ClearAllChunk();
    // Comes after the clearing, because ClearAllChunk refuses to work once this flag is false.
    _pxca_Init = PX_FALSE;
}

PxBool PxChunkArray::AttachChunk(const PxChunk* chunk, PxSint32 list)
{
    if (!_pxca_Init || list < 0) return PX_FALSE;
    PxCA_HeadList** link = &_pxca_pHeadList;
    // Missing lists are created on the way: attaching to list 2 of an empty array also makes lists
    // 0 and 1, without slots.
    for (PxSint32 i = 0;; ++i) {
        if (!*link) {
            auto* head = static_cast<PxCA_HeadList*>(PxHeapAlloc(sizeof(PxCA_HeadList), 0));
            if (!head) return PX_FALSE;
            *head = PxCA_HeadList{};
            *link = head;
        }
        if (i == list) break;
        link = &(*link)->pNext;
    }
    auto* slot = static_cast<PxCA_CnkArray*>(PxHeapAlloc(sizeof(PxCA_CnkArray), 0));
    if (!slot) return PX_FALSE;
    *slot = PxCA_CnkArray{};
    if (chunk) {
        const size_t length = size_t(ChunkLength(chunk));
        slot->pCnk = static_cast<PxChunk*>(PxHeapAlloc(length, 0));
        if (!slot->pCnk) {
            PxHeapFree(slot, 0);
            return PX_FALSE;
        }
        PxMemCopy(slot->pCnk, chunk, length);   // every byte, odd lengths included
    }
    // Linked last, so a failed allocation leaves no half-filled slot. Slot numbers follow the
    // order of attaching.
    PxCA_CnkArray** tail = &(*link)->pCnkArray;
    while (*tail) tail = &(*tail)->pNext;
    *tail = slot;
    return PX_TRUE;
}

PxBool PxChunkArray::AttachHeaderData(const void* data, size_t size)
{
    if (!_pxca_Init || !data || size == 0) return PX_FALSE;
    void* copy = PxHeapAlloc(size, 0);
    if (!copy) return PX_FALSE;
    PxMemCopy(copy, data, size);
    // The old data is freed only after the new copy is made, so a failed call keeps it.
    if (_pxca_pHeader) PxHeapFree(_pxca_pHeader, 0);
    _pxca_pHeader = copy;
    _pxca_pHeaderSize = size;
    return PX_TRUE;
}

PxBool PxChunkArray::SetPaddingSize(PxUint32 size)
{
    if (!_pxca_Init || size == 0 || size % 4 != 0) return PX_FALSE;
    _pxca_PaddingSize = size;
    return PX_TRUE;
}

PxUint32 PxChunkArray::_computeOffsets()
{
    PxUint64 lists = 0;
    PxUint64 slots = 0;
    for (const PxCA_HeadList* l = _pxca_pHeadList; l; l = l->pNext) {
        ++lists;
        for (const PxCA_CnkArray* s = l->pCnkArray; s; s = s->pNext) ++slots;
    }
    // 24 is the chunk header plus the list count and reserved word. One list with an empty slot
    // and a 36-byte chunk, no header data, padding 4: slot words at 32, chunk at 40, end chunk at
    // 76, total 92.
    PxUint64 slotAt = 24 + _pxca_pHeaderSize + 8 * lists;
    PxUint64 at = RoundUp(slotAt + 4 * slots, _pxca_PaddingSize);
    for (PxCA_HeadList* l = _pxca_pHeadList; l; l = l->pNext) {
        PxUint32 count = 0;
        for (const PxCA_CnkArray* s = l->pCnkArray; s; s = s->pNext) ++count;
        l->Out_Dist4CA = count ? PxUint32(slotAt) : 0;
        l->Out_NumCA = count;
        slotAt += 4 * PxUint64(count);
        for (PxCA_CnkArray* s = l->pCnkArray; s; s = s->pNext) {
            // 0 can mark an empty slot because the archive's own header lies at offset 0.
            s->Out_Dist4Cnk = s->pCnk ? PxUint32(at) : 0;
            if (s->pCnk) at = RoundUp(at + ChunkLength(s->pCnk), _pxca_PaddingSize);
        }
    }
    const PxUint64 total = at + PX_CHUNK_HEADER_SIZE;
    return total > 0xFFFFFFFFu ? 0 : PxUint32(total);
}

PxUint32 PxChunkArray::GetSize()
{
    if (!_pxca_Init || !_pxca_pHeadList) return 0;
    return _computeOffsets();
}

PxBool PxChunkArray::AttachOutAdr(void* out)
{
    if (!_pxca_Init || !out) return PX_FALSE;
    _pxca_pOut = out;
    PxMemSet(out, 0, GetSize());
    return PX_TRUE;
}

PxBool PxChunkArray::Out()
{
    if (!_pxca_Init || !_pxca_pHeadList || !_pxca_pOut) return PX_FALSE;
    const PxUint32 total = _computeOffsets();
    if (total == 0) return PX_FALSE;
    auto* out = static_cast<PxUint8*>(_pxca_pOut);
    PxMemSet(out, 0, total);

    const PxUint32 h = PxUint32(_pxca_pHeaderSize);
    auto* archive = reinterpret_cast<PxChunk*>(out);
    archive->SetTag(PX_CHUNK_TAG_PXCA);
    // 32 is the fixed header plus the end chunk: a total of 92 gives size 60, and 16 + 60 = 76 is
    // where the end chunk starts.
    archive->size = total - h - 32;
    archive->headsize = PX_CHUNK_HEADER_SIZE + h;
    archive->systemflag = 0;
    archive->userflag = 0;
    if (h) PxMemCopy(out + PX_CHUNK_HEADER_SIZE, _pxca_pHeader, h);

    PxUint32 lists = 0;
    for (const PxCA_HeadList* l = _pxca_pHeadList; l; l = l->pNext) ++lists;
    PutLE32(out + 16 + h, lists);
    PutLE32(out + 20 + h, 0);
    PxUint8* entry = out + 24 + h;
    // The slot words of all lists form one run after the last list entry, in the order
    // _computeOffsets counted them.
    PxUint8* slotWord = entry + 8 * lists;
    for (const PxCA_HeadList* l = _pxca_pHeadList; l; l = l->pNext) {
        PutLE32(entry, l->Out_Dist4CA);
        PutLE32(entry + 4, l->Out_NumCA);
        entry += 8;
        for (const PxCA_CnkArray* s = l->pCnkArray; s; s = s->pNext) {
            PutLE32(slotWord, s->Out_Dist4Cnk);
            slotWord += 4;
            if (s->pCnk) PxMemCopy(out + s->Out_Dist4Cnk, s->pCnk, size_t(ChunkLength(s->pCnk)));
        }
    }
    PxCnkWriteEOFCInfo(reinterpret_cast<PxChunk*>(out + total - PX_CHUNK_HEADER_SIZE));
    return PX_TRUE;
}

// Drops the header data as well, but keeps the padding size and the attached buffer.
PxBool PxChunkArray::ClearAllChunk()
{
    if (!_pxca_Init) return PX_FALSE;
    while (_pxca_pHeadList) {
        PxCA_HeadList* l = _pxca_pHeadList;
        _pxca_pHeadList = l->pNext;
        while (l->pCnkArray) {
            PxCA_CnkArray* s = l->pCnkArray;
            l->pCnkArray = s->pNext;
            if (s->pCnk) PxHeapFree(s->pCnk, 0);
            PxHeapFree(s, 0);
        }
        PxHeapFree(l, 0);
    }
    if (_pxca_pHeader) PxHeapFree(_pxca_pHeader, 0);
    _pxca_pHeader = nullptr;
    _pxca_pHeaderSize = 0;
    return PX_TRUE;
}
