// Runtime heap over the framework's heap core. The core stops the program on
// a bad area or block in the debug configuration; the runtime instead checks
// first, logs and refuses, so the core only ever sees areas and blocks it
// accepts. Sections: [helpers] [QmkHeap] [C interface] [block queries]
#include "QmkHeap.h"
#include "QmkBase.h"
#include "QmkMath.h"

#include <cinttypes>
#include <csignal>
#include <cstring>
#include <numeric>

// ---- [helpers] -------------------------------------------------------------------
namespace {

// ---- module state: cleared by _qmkHeapSystemInit and _qmkHeapSystemFinish ----
QmkHeap* _qmk_global_heap;
QmSint32 qmk_heap_alloc_number;  // counts calls, not blocks; kept across start-ups
QmUint32 _fill_mode;
uint8_t  _fill_pattern;
uint8_t  _fill_random_mask;
QmUint32 _fill_random_seed;

// The caller tag after "@" prints at address width.
#define QMK_AT "@ %" PRIxPTR

inline _pxHeapBlock* BlockOf(void* payload)
{
    return reinterpret_cast<_pxHeapBlock*>(static_cast<char*>(payload) - sizeof(_pxHeapBlock));
}

// Payloads that the core's share and query functions accept: used heap blocks
// and live system blocks, and for the size query free heap blocks too.
bool AcceptedBlock(void* payload, bool orFree, PxAddr from)
{
    const PxSint32 status = _pxHeapGetBlockStatus(payload, from);
    if (status == PX_HEAP_STATUS_USE || (orFree && status == PX_HEAP_STATUS_FREE)) return true;
    QmkLogPrint("Illegal heap block " QMK_AT, QmAddr(from));
    return false;
}

// First payload offset of an area, as the core lays it out: heap header, one
// block header, then up to the alignment. 0 when the alignment is unusable.
uint64_t FirstPayloadOffset(const void* area, QmUint32 align)
{
    const uint64_t a = std::lcm(uint64_t(align == 0 ? 1 : align), uint64_t(PX_HEAP_MIN_ALIGN));
    if (a > 0xFFFFFFFFu) return 0;
    const uint64_t head = sizeof(_pxHeapHeader) + sizeof(_pxHeapBlock);
    const uint64_t r = (reinterpret_cast<uintptr_t>(area) + head) % a;
    return r ? head + (a - r) : head;
}

}  // namespace

// ---- [QmkHeap] ---------------------------------------------------------------------
QmkHeap::QmkHeap(void* top, QmUint32 size, QmUint32 align)
    : _pTop(nullptr), _FillMode(0), _qmk_fill_random_seed(QmkRandomI(255)), _qmk_fill_pattern(0),
      _qmk_fill_random_mask(0)
{
    // The core writes its header in place: an area off an 8-byte boundary is refused like none.
    if (!top || reinterpret_cast<uintptr_t>(top) % alignof(_pxHeapHeader) != 0) {
        QmkLogPrint("Illegal memory area " QMK_AT, QmAddr(0));
        return;
    }
    const uint64_t first = FirstPayloadOffset(top, align);
    if (first == 0 || first >= size) {
        QmkLogPrint("too small heap area " QMK_AT, QmAddr(0));
        return;
    }
    if (_pxHeapInit(top, size, align, 0)) _pTop = top;
}

QmkHeap::~QmkHeap() = default;

_pxHeapHeader* QmkHeap::Header(PxAddr from) const
{
    if (!_pTop) return nullptr;
    auto* hdr = static_cast<_pxHeapHeader*>(_pTop);
    if (hdr->tag != PX_HEAP_TAG) {
        QmkLogPrint("Illegal heap area " QMK_AT, QmAddr(from));
        return nullptr;
    }
    return hdr;
}

// With no mask every byte is the pattern; otherwise the masked bits come from
// the running seed, which takes a fresh random byte each time.
void QmkHeap::Fill(void* payload)
{
    auto* p = static_cast<uint8_t*>(payload);
    const size_t length = _pxHeapGetBlockSize(payload, 0);
    if (_qmk_fill_random_mask == 0) {
        std::memset(p, _qmk_fill_pattern, length);
        return;
    }
    QmUint32 seed = _qmk_fill_random_seed;
    for (size_t i = 0; i < length; ++i) {
        const QmUint32 r = QmkRandomI(255);
        p[i] = uint8_t((_qmk_fill_pattern & ~_qmk_fill_random_mask) | (_qmk_fill_random_mask & (seed ^ r)));
        seed ^= r;
    }
    _qmk_fill_random_seed = seed;
}

void* QmkHeap::Alloc(size_t size, PxAddr from)
{
    if (!_pTop || !Header(from)) return nullptr;
    void* p = _pxHeapAlloc(_pTop, size, from);
    if (!p) {
        QmkLogPrint("heap alloc fail " QMK_AT, QmAddr(from));
        return nullptr;
    }
    if (_FillMode & QMK_HEAP_FILL_ALLOC) Fill(p);
    return p;
}

void QmkHeap::Free(void* payload, PxAddr from)
{
    if (!payload) {
        QmkLogPrint("INFO: pointer is NULL. " QMK_AT ".", QmAddr(from));
        return;
    }
    const _pxHeapBlock* b = BlockOf(payload);
    if (b->flag != PX_HEAP_FLAG_USE) {
        QmkLogPrint("Illegal free call " QMK_AT ".", QmAddr(from));
#if PX_DEBUG
        std::raise(SIGTRAP);
#endif
        return;
    }
    // Only a free that releases the block fills it: a shared block stays intact.
    if ((_FillMode & QMK_HEAP_FILL_FREE) && b->ref_count == 0) Fill(payload);
    _pxHeapFree(payload, from);
}

QmBool QmkHeap::GetStatus(QmkHeapStatus* status, PxAddr from)
{
    _pxHeapStatus s;
    if (!status || !Header(from) || !_pxHeapGetStatus(_pTop, &s, from)) return 0;
    *status = QmkHeapStatus{s.total, s.count, s.use, s.use_max, s.use_count, s.free, s.free_max, s.free_count};
    return 1;
}

size_t QmkHeap::GetSize(PxAddr from) { return Header(from) ? _pxHeapGetSize(_pTop, from) : 0; }
size_t QmkHeap::GetAlign(PxAddr from) { return Header(from) ? _pxHeapGetAlign(_pTop, from) : 0; }

QmBool QmkHeap::CheckConsistency(PxAddr from)
{
    return _pTop && _pxHeapCheckConsistency(_pTop, from) ? 1 : 0;
}

void* QmkHeap::FindFirstFreeBlock(PxAddr from)
{
    return Header(from) ? _pxHeapFindFirstFreeBlock(_pTop, from) : nullptr;
}

void* QmkHeap::FindFirstUseBlock(PxAddr from)
{
    return Header(from) ? _pxHeapFindFirstUseBlock(_pTop, from) : nullptr;
}

QmUint32 QmkHeap::CollectGarbage(PxHeapGcPreFunc pre, PxHeapGcPostFunc post, void* user, PxAddr from)
{
    return Header(from) ? _pxHeapCollectGarbage(_pTop, pre, post, user, from) : 0;
}

// ---- [C interface] -----------------------------------------------------------------
void* QmkHeapAlloc(size_t size, PxAddr from)
{
    qmk_heap_alloc_number++;
    return _qmk_global_heap ? _qmk_global_heap->Alloc(size, from) : nullptr;
}

void* QmkHeapAlign(size_t size, QmUint32, PxAddr from)
{
    return _qmk_global_heap ? _qmk_global_heap->Alloc(size, from) : nullptr;
}

void QmkHeapFree(void* payload, PxAddr from)
{
    if (!_qmk_global_heap) return;
    qmk_heap_alloc_number--;
    _qmk_global_heap->Free(payload, from);
}

QmSint32 QmkHeapGetAllocNumber() { return qmk_heap_alloc_number; }

void QmkHeapSetFillMode(QmUint32 mode) { _fill_mode = mode; }

void QmkHeapSetFillPattern(uint8_t pattern, uint8_t randomMask)
{
    _fill_pattern = pattern;
    _fill_random_mask = randomMask;
}

QmkHeap* _qmkHeapSetGlobal(QmkHeap* heap)
{
    _qmk_global_heap = heap;
    return heap;
}

QmkHeap* _qmkHeapGetGlobal() { return _qmk_global_heap; }

void _qmkHeapSystemInit()
{
    _qmk_global_heap = nullptr;
    _fill_mode = 0;
    _fill_pattern = 0;
    _fill_random_mask = 0;
    _fill_random_seed = 0;
}

void _qmkHeapSystemFinish() { _qmkHeapSystemInit(); }

// ---- [block queries] ---------------------------------------------------------------
void* QmkHeapShare(void* payload, PxAddr from)
{
    if (!AcceptedBlock(payload, false, from)) return nullptr;
    if (_pxHeapGetReferenceCount(payload, from) == 0xFFFFFFFFu) {
        QmkLogPrint("INFO: Too many references. " QMK_AT, QmAddr(from));
        return nullptr;
    }
    return _pxHeapShare(payload, from);
}

size_t QmkHeapGetBlockSize(void* payload, PxAddr from)
{
    return AcceptedBlock(payload, true, from) ? _pxHeapGetBlockSize(payload, from) : 0;
}

QmkHeapBlockType QmkHeapGetBlockType(void* payload, PxAddr from)
{
    return QmkHeapBlockType(_pxHeapGetBlockStatus(payload, from));
}

PxAddr QmkHeapGetAllocAddress(void* payload, PxAddr from)
{
    return AcceptedBlock(payload, false, from) ? _pxHeapGetAllocAddress(payload, from) : 0;
}

QmUint32 QmkHeapGetReferenceCount(void* payload, PxAddr from)
{
    return AcceptedBlock(payload, false, from) ? _pxHeapGetReferenceCount(payload, from) : 0;
}

QmUint64 QmkHeapGetBlockId(void* payload, PxAddr from)
{
    return AcceptedBlock(payload, false, from) ? _pxHeapGetBlockId(payload, from) : 0;
}

void* QmkHeapFindNextBlock(void* payload, PxAddr from)
{
    return AcceptedBlock(payload, true, from) ? _pxHeapFindNextBlock(payload, from) : nullptr;
}
