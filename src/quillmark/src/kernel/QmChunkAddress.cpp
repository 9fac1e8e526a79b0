// POF0 writer: slot nodes kept in a list, sorted by address and encoded.
#include "QmChunkAddress.h"

#include <cstring>

QmChunkAddress::QmChunkAddress(QmChunk* base)
    : _qmkoa_Init(base ? 1 : 0), _qmkoa_pCnk(base), _qmkoa_Size(0), _Qmkoa_pOffset(nullptr)
{
}

QmChunkAddress::~QmChunkAddress()
{
    // The link is read before HeapFree, since the node's memory may not be touched afterwards.
    while (_Qmkoa_pOffset) {
        _t_QmkOffsetAdrList* next = _Qmkoa_pOffset->pNext;
        HeapFree(_Qmkoa_pOffset);
        _Qmkoa_pOffset = next;
    }
}

QmUint32 QmChunkAddress::AttachOffsetAddress(QmUint32* slot)
{
    if (!_qmkoa_Init) return 0;
    if (!slot) return 1;
    const uintptr_t base = reinterpret_cast<uintptr_t>(_qmkoa_pCnk);
    const uintptr_t at = reinterpret_cast<uintptr_t>(slot);
    // The order matters: with a slot below the base the unsigned difference would wrap. The upper
    // limit keeps the word gap at 0x3FFFFFFF or less, which fits the 30 bits of the longest entry.
    if (at < base || (at - base) % 4 != 0 || at - base > 0xFFFFFFFCu) return 0;
    _t_QmkOffsetAdrList* tail = nullptr;
    // One pass both rejects a repeated slot and leaves tail at the last node for the append. A
    // repeat would encode as gap 0, which the reader refuses.
    for (_t_QmkOffsetAdrList* n = _Qmkoa_pOffset; n; n = n->pNext) {
        if (n->pOffsetAdr == slot) return 0;
        tail = n;
    }
    auto* node = static_cast<_t_QmkOffsetAdrList*>(HeapAlloc(sizeof(_t_QmkOffsetAdrList)));
    if (!node) return 0;
    *node = _t_QmkOffsetAdrList{nullptr, slot, 0, 0, 0};
    if (tail) tail->pNext = node;
    else _Qmkoa_pOffset = node;
    return 1;
}

QmUint32 QmChunkAddress::AttachOffsetAddressEx(QmUint32 offset)
{
    if (!_qmkoa_Init) return 0;
    // The slot is read before any check of offset, so the caller must ensure four readable bytes
    // there.
    auto* slot = reinterpret_cast<QmUint32*>(reinterpret_cast<uint8_t*>(_qmkoa_pCnk) + offset);
    QmUint32 v;
    std::memcpy(&v, slot, 4);
    if (v == 0) return 1;
    // Converted only once listed, so a refused duplicate never has offset added twice. A slot at
    // 0x20 holding 0x10 becomes 0x30; one holding 0xFFFFFFF0 (-16) wraps to 0x10.
    const QmUint32 listed = AttachOffsetAddress(slot);
    if (listed) {
        v += offset;  // self-relative to base-relative, modulo 2^32
        std::memcpy(slot, &v, 4);
    }
    return listed;
}

// Merge sort of the node list by slot address; no allocation.
void QmChunkAddress::_sortOffsetAddress()
{
    // Each pass merges neighbouring sorted runs of width nodes. Five nodes take 3, 2, then 1
    // merges at widths 1, 2 and 4; an empty list ends in the first pass with none.
    for (size_t width = 1;; width *= 2) {
        _t_QmkOffsetAdrList* in = _Qmkoa_pOffset;
        _t_QmkOffsetAdrList* head = nullptr;
        _t_QmkOffsetAdrList** tail = &head;
        size_t merges = 0;
        while (in) {
            merges++;
            _t_QmkOffsetAdrList* a = in;
            size_t na = 0;
            while (in && na < width) { in = in->pNext; na++; }
            _t_QmkOffsetAdrList* b = in;
            size_t nb = 0;
            while (in && nb < width) { in = in->pNext; nb++; }
            while (na > 0 || nb > 0) {
                _t_QmkOffsetAdrList* take;
                // The counts are tested first because b may be null when its run is empty, and a
                // spent a already points into the following run.
                if (nb == 0 || (na > 0 && a->pOffsetAdr <= b->pOffsetAdr)) {
                    take = a; a = a->pNext; na--;
                } else {
                    take = b; b = b->pNext; nb--;
                }
                *tail = take;
                tail = &take->pNext;
            }
        }
        *tail = nullptr;
        _Qmkoa_pOffset = head;
        if (merges <= 1) return;
    }
}

void QmChunkAddress::_buildOffsetAddress()
{
    // Gaps are unsigned differences between neighbours, so the nodes must be in ascending order
    // first.
    _sortOffsetAddress();
    const uint8_t* previous = reinterpret_cast<const uint8_t*>(_qmkoa_pCnk);
    QmUint32 size = 0;
    for (_t_QmkOffsetAdrList* n = _Qmkoa_pOffset; n; n = n->pNext) {
        const auto* at = reinterpret_cast<const uint8_t*>(n->pOffsetAdr);
        n->GapAdr = QmUint32((at - previous) / 4);
        // Two bits of an entry hold its length, leaving 6, 14 or 30 for the gap: 63 still takes
        // one byte, 64 takes two, 16384 takes four.
        n->GapSQmke = n->GapAdr < 64 ? 1 : (n->GapAdr > 16383 ? 3 : 2);
        size += n->GapSQmke == 1 ? 1 : (n->GapSQmke == 2 ? 2 : 4);
        previous = at;
    }
    size += 4;
    // Entries of 1 and 2 bytes give 7, rounded up to 8. Four 1-byte entries give exactly 8 with no
    // ending zero byte; the reader then stops at the size word.
    _qmkoa_Size = (size + 3) & ~3u;
}

QmUint32 QmChunkAddress::GetSQmke()
{
    if (!_qmkoa_Init) return 0;
    _buildOffsetAddress();
    return _qmkoa_Size;
}

QmUint32 QmChunkAddress::Out(QmUint32* dst)
{
    if (!_qmkoa_Init || !_Qmkoa_pOffset || !dst) return 0;
    _buildOffsetAddress();
    auto* p = reinterpret_cast<uint8_t*>(dst);
    // Clearing first supplies the ending zero byte and padding, which the loop does not write.
    std::memset(p, 0, _qmkoa_Size);
    std::memcpy(p, &_qmkoa_Size, 4);
    p += 4;
    for (_t_QmkOffsetAdrList* n = _Qmkoa_pOffset; n; n = n->pNext) {
        const QmUint32 g = n->GapAdr;
        // Gap 3 becomes 0x43; gap 100 becomes 0x80 0x64.
        if (n->GapSQmke == 1) {
            *p++ = uint8_t(0x40 | g);
        } else if (n->GapSQmke == 2) {
            *p++ = uint8_t(0x80 | (g >> 8));
            *p++ = uint8_t(g);
        } else {
            const QmUint32 e = 0xC0000000u | g;
            *p++ = uint8_t(e >> 24);
            *p++ = uint8_t(e >> 16);
            *p++ = uint8_t(e >> 8);
            *p++ = uint8_t(e);
        }
    }
    return 1;
}
