// Heap core over a raw area, and system blocks from the C library.
// Free blocks sit in a list sorted by ascending size (newest first among
// equals), so the first fit in it is the best fit; allocations take the top
// of the chosen block so the remainder keeps its place in the address chain.
// Sections: [helpers] [areas] [alloc/free] [blocks] [checks] [compaction] [system blocks]
#include "PxHeapCore.h"
#include "PxError.h"
#include "PxMemory.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <numeric>

// ---- [helpers] -----------------------------------------------------------------
namespace {

constexpr uintptr_t kH = sizeof(_pxHeapBlock);                          // one block header
constexpr uintptr_t kG = sizeof(_pxHeapHeader) + sizeof(_pxHeapBlock);  // heap header + block header

// The thread service runs a heap over a 256-byte area with 16-byte alignment.
static_assert(_pxHeapAreaOverhead(16) < 256, "the thread service's heap area no longer fits");

// ---- module state: live system blocks and where their memory comes from ----
PxUint32           s_systemCount;
PxHeapSystemMemory s_systemMemory = {&std::malloc, &std::free};

// Stops name the core module, whichever caller got here.
#if PX_DEBUG
#define HEAP_STOP() _pxErrorTrapStop("px_heapcore", __LINE__)
#else
#define HEAP_STOP() ((void)0)
#endif

// The core free's stop: the same signal, without the trap line.
void HeapStopSilent()
{
#if PX_DEBUG
    for (;;) std::raise(SIGTRAP);
#endif
}

inline _pxHeapBlock* BlockOf(void* payload)
{
    return reinterpret_cast<_pxHeapBlock*>(static_cast<char*>(payload) - kH);
}
inline void* PayloadOf(_pxHeapBlock* b) { return reinterpret_cast<char*>(b) + kH; }
inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline uintptr_t PayloadEnd(_pxHeapBlock* b) { return Addr(b) + kH + b->size; }
inline uintptr_t RoundDown(uintptr_t v, uintptr_t align) { return v - v % align; }

// Alignment 0 counts as 1; every alignment becomes a multiple of 8 (block
// headers hold pointers). 0 when the result would not fit 32 bits.
PxUint64 EffectiveAlign(PxUint64 align)
{
    const PxUint64 a = std::lcm(align == 0 ? 1 : align, PxUint64(PX_HEAP_MIN_ALIGN));
    return a > 0xFFFFFFFFu ? 0 : a;
}

_pxHeapHeader* _getHeapHeader(void* area, PxAddr from)
{
    auto* hdr = static_cast<_pxHeapHeader*>(area);
    if (!hdr || hdr->tag != PX_HEAP_TAG) {
        PxErrorPrint("Illegal heap area @ %x", from);
        HEAP_STOP();
        return nullptr;
    }
    return hdr;
}

void ListUnlink(_pxHeapBlock*& head, _pxHeapBlock* b)
{
    if (b->prev) b->prev->next = b->next;
    else head = b->next;
    if (b->next) b->next->prev = b->prev;
    b->prev = b->next = nullptr;
}

void ListPush(_pxHeapBlock*& head, _pxHeapBlock* b)
{
    b->prev = nullptr;
    b->next = head;
    if (head) head->prev = b;
    head = b;
}

// Before the first block whose size is at least b's, so b precedes its equals.
void FreeInsert(_pxHeapHeader* hdr, _pxHeapBlock* b)
{
    _pxHeapBlock* prev = nullptr;
    _pxHeapBlock* cur = hdr->block_free;
    while (cur && cur->size < b->size) {
        prev = cur;
        cur = cur->next;
    }
    b->prev = prev;
    b->next = cur;
    if (prev) prev->next = b;
    else hdr->block_free = b;
    if (cur) cur->prev = b;
}

// a takes x's payload and header; x leaves the address chain.
void Absorb(_pxHeapBlock* a, _pxHeapBlock* x)
{
    a->size = PxUint32(PayloadEnd(x) - Addr(PayloadOf(a)));
    x->flag = 0;
    a->a_next = x->a_next;
    if (x->a_next) x->a_next->a_prev = a;
}

// b is flagged free and in no list: merge it with free neighbours, then file it.
void MergeAndInsert(_pxHeapHeader* hdr, _pxHeapBlock* b)
{
    _pxHeapBlock* succ = b->a_next;
    if (succ && succ->flag == PX_HEAP_FLAG_FREE) {
        ListUnlink(hdr->block_free, succ);
        Absorb(b, succ);
        hdr->free_count--;
        hdr->block_count--;
    }
    _pxHeapBlock* pred = b->a_prev;
    if (pred && pred->flag == PX_HEAP_FLAG_FREE) {
        ListUnlink(hdr->block_free, pred);
        Absorb(pred, b);
        hdr->free_count--;
        hdr->block_count--;
        b = pred;
    }
    hdr->free_count++;
    FreeInsert(hdr, b);
}

inline bool IsUsedOrSystem(const _pxHeapBlock* b)
{
    return b->flag == PX_HEAP_FLAG_USE || b->flag == PX_HEAP_SYSTEM_LIVE;
}

// The block of a payload that the share and query functions accept, or null
// after the message and stop.
_pxHeapBlock* AcceptedBlock(void* payload, bool anyHeapBlock, PxAddr from)
{
    if (payload) {
        _pxHeapBlock* b = BlockOf(payload);
        if (IsUsedOrSystem(b)) return b;
        if (anyHeapBlock && (b->flag & PX_HEAP_FLAG_MASK) == PX_HEAP_FLAG_FREE) return b;
    }
    PxErrorPrint("Illegal heap block @ %x", from);
    HEAP_STOP();
    return nullptr;
}

}  // namespace

// ---- [areas] ---------------------------------------------------------------------
PxBool _pxHeapInit(void* area, PxUint32 size, PxUint32 align, PxAddr from)
{
    if (!area) {
        PxErrorPrint("Illegal memory area @ %x", from);
        HEAP_STOP();
        return PX_FALSE;
    }
    const PxUint64 a = EffectiveAlign(align);
    const uintptr_t start = Addr(area);
    PxUint64 d = kG;
    if (a != 0) {
        const uintptr_t r = (start + kG) % a;
        if (r) d += a - r;
    }
    if (a == 0 || d >= size) {
        PxErrorPrintFatal("too small heap area @ %x", from);
        return PX_FALSE;
    }
    auto* first = reinterpret_cast<_pxHeapBlock*>(start + d - kH);
    auto* hdr = static_cast<_pxHeapHeader*>(area);
    hdr->tag = PX_HEAP_TAG;
    hdr->type = PX_HEAP_TYPE;
    hdr->top = area;
    hdr->size = size;
    hdr->align = PxUint32(a);
    hdr->block_top = first;
    hdr->block_free = first;
    hdr->block_use = nullptr;
    hdr->block_count = 1;
    hdr->use_count = 0;
    hdr->free_count = 1;
    hdr->create = from;
    hdr->id_count = PX_HEAP_FIRST_ID;

    first->flag = PX_HEAP_FLAG_FREE;
    first->from = 0;
    first->prev = first->next = first->a_prev = first->a_next = nullptr;
    first->heap_header = hdr;
    first->size = PxUint32(size - d);
    first->block_id = 0;
    first->ref_count = 0;
    first->alloc_time = 0;
    return PX_TRUE;
}

size_t _pxHeapGetSize(void* area, PxAddr from)
{
    const _pxHeapHeader* hdr = _getHeapHeader(area, from);
    return hdr ? hdr->size : 0;
}

size_t _pxHeapGetAlign(void* area, PxAddr from)
{
    const _pxHeapHeader* hdr = _getHeapHeader(area, from);
    return hdr ? hdr->align : 0;
}

PxAddr _pxHeapGetCreateAddress(void* area, PxAddr from)
{
    const _pxHeapHeader* hdr = _getHeapHeader(area, from);
    return hdr ? hdr->create : 0;
}

PxBool _pxHeapGetStatus(void* area, _pxHeapStatus* status, PxAddr from)
{
    _pxHeapHeader* hdr = _getHeapHeader(area, from);
    if (!hdr || !status) return PX_FALSE;
    *status = _pxHeapStatus{};
    for (_pxHeapBlock* b = hdr->block_top; b; b = b->a_next) {
        if (b->flag == PX_HEAP_FLAG_USE) {
            status->use += b->size;
            if (b->size > status->use_max) status->use_max = b->size;
            status->use_count++;
        } else {
            status->free += b->size;
            if (b->size > status->free_max) status->free_max = b->size;
            status->free_count++;
        }
    }
    status->count = status->use_count + status->free_count;
    status->total = hdr->size;
    return PX_TRUE;
}

void* _pxHeapFindFirstFreeBlock(void* area, PxAddr from)
{
    _pxHeapHeader* hdr = _getHeapHeader(area, from);
    return hdr && hdr->block_free ? PayloadOf(hdr->block_free) : nullptr;
}

void* _pxHeapFindFirstUseBlock(void* area, PxAddr from)
{
    _pxHeapHeader* hdr = _getHeapHeader(area, from);
    return hdr && hdr->block_use ? PayloadOf(hdr->block_use) : nullptr;
}

// ---- [alloc/free] ------------------------------------------------------------------
void* _pxHeapAlloc(void* area, size_t size, PxAddr from)
{
    _pxHeapHeader* hdr = _getHeapHeader(area, from);
    if (!hdr || size > 0xFFFFFFFFu) return nullptr;

    _pxHeapBlock* f = hdr->block_free;
    while (f && f->size < size) f = f->next;
    if (!f) return nullptr;
    ListUnlink(hdr->block_free, f);

    const uintptr_t end = PayloadEnd(f);
    const uintptr_t p = RoundDown(end - size, hdr->align);
    const uintptr_t h = p - kH;
    if (h - Addr(f) > 2 * kH) {
        // Split: the new block takes the top, f keeps more than a header's worth.
        auto* b = reinterpret_cast<_pxHeapBlock*>(h);
        b->flag = PX_HEAP_FLAG_USE;
        b->from = from;
        b->heap_header = hdr;
        b->size = PxUint32(end - p);
        b->block_id = hdr->id_count++;
        b->ref_count = 0;
        b->alloc_time = 0;
        b->a_prev = f;
        b->a_next = f->a_next;
        if (f->a_next) f->a_next->a_prev = b;
        f->a_next = b;
        f->size = PxUint32(h - Addr(f) - kH);
        ListPush(hdr->block_use, b);
        FreeInsert(hdr, f);
        hdr->block_count++;
        hdr->use_count++;
        return reinterpret_cast<void*>(p);
    }
    // Too little would be left in front: the whole block, its size unchanged.
    f->flag = PX_HEAP_FLAG_USE;
    f->from = from;
    f->block_id = hdr->id_count++;
    f->ref_count = 0;
    f->alloc_time = 0;
    ListPush(hdr->block_use, f);
    hdr->use_count++;
    hdr->free_count--;
    return PayloadOf(f);
}

void _pxHeapFree(void* payload, PxAddr from)
{
    if (!payload) {
        PxLogPrint("INFO: pointer is NULL. @ %x.", from);
        return;
    }
    _pxHeapBlock* b = BlockOf(payload);
    if (b->flag != PX_HEAP_FLAG_USE) {
        PxErrorPrintFatal("Illegal free call @ %x.", from);
        HeapStopSilent();
        return;
    }
    if (b->ref_count != 0) {
        b->ref_count--;
        return;
    }
    _pxHeapHeader* hdr = b->heap_header;
    b->flag = PX_HEAP_FLAG_FREE;
    ListUnlink(hdr->block_use, b);
    hdr->use_count--;
    MergeAndInsert(hdr, b);
}

// ---- [blocks] ----------------------------------------------------------------------
void* _pxHeapShare(void* payload, PxAddr from)
{
    _pxHeapBlock* b = AcceptedBlock(payload, false, from);
    if (!b) return nullptr;
    if (b->ref_count == 0xFFFFFFFFu) {
        PxLogPrint("INFO: Too many references. @ %x", from);
        return nullptr;
    }
    b->ref_count++;
    return payload;
}

size_t _pxHeapGetBlockSize(void* payload, PxAddr from)
{
    const _pxHeapBlock* b = AcceptedBlock(payload, true, from);
    return b ? b->size : 0;
}

PxSint32 _pxHeapGetBlockStatus(void* payload, PxAddr)
{
    if (!payload) return PX_HEAP_STATUS_ILLEGAL;
    const _pxHeapBlock* b = BlockOf(payload);
    if (IsUsedOrSystem(b)) return PX_HEAP_STATUS_USE;
    if (b->flag == PX_HEAP_FLAG_FREE) return PX_HEAP_STATUS_FREE;
    return PX_HEAP_STATUS_ILLEGAL;
}

PxAddr _pxHeapGetAllocAddress(void* payload, PxAddr from)
{
    const _pxHeapBlock* b = AcceptedBlock(payload, false, from);
    return b ? b->from : 0;
}

PxUint32 _pxHeapGetReferenceCount(void* payload, PxAddr from)
{
    const _pxHeapBlock* b = AcceptedBlock(payload, false, from);
    return b ? b->ref_count : 0;
}

PxUint64 _pxHeapGetBlockId(void* payload, PxAddr from)
{
    const _pxHeapBlock* b = AcceptedBlock(payload, false, from);
    return b ? b->block_id : 0;
}

void* _pxHeapFindNextBlock(void* payload, PxAddr from)
{
    if (payload) {
        _pxHeapBlock* b = BlockOf(payload);
        if (b->flag == PX_HEAP_SYSTEM_LIVE) return nullptr;
        if (b->flag == PX_HEAP_FLAG_USE || b->flag == PX_HEAP_FLAG_FREE) {
            return b->next ? PayloadOf(b->next) : nullptr;
        }
    }
    PxErrorPrint("Illegal heap block @ %x", from);
    HEAP_STOP();
    return nullptr;
}

// ---- [checks] ----------------------------------------------------------------------
PxBool _pxHeapCheckConsistency(void* area, PxAddr from)
{
    const auto* hdr = static_cast<const _pxHeapHeader*>(area);
    if (!hdr || hdr->tag != PX_HEAP_TAG) {
        PxLogPrint("Bad heap area @ %x", from);
        return PX_FALSE;
    }
    if (PxUint64(hdr->use_count) + hdr->free_count != hdr->block_count) {
        PxLogPrint("Bad heap block count @ %x", from);
        return PX_FALSE;
    }
    // Each walk stops one past the expected count, so a loop cannot hang it.
    PxUint64 n = 0;
    for (const _pxHeapBlock* b = hdr->block_top; b && n <= hdr->block_count; b = b->a_next, ++n) {
        if ((b->flag & PX_HEAP_FLAG_MASK) != PX_HEAP_FLAG_FREE) n = PxUint64(hdr->block_count) + 1;
    }
    if (n != hdr->block_count) {
        PxLogPrint("Bad heap block chain @ %x", from);
        return PX_FALSE;
    }
    n = 0;
    for (const _pxHeapBlock* b = hdr->block_use; b && n <= hdr->use_count; b = b->next, ++n) {
        if (b->flag != PX_HEAP_FLAG_USE) n = PxUint64(hdr->use_count) + 1;
    }
    if (n != hdr->use_count) {
        PxLogPrint("Bad heap use block chain @ %x", from);
        return PX_FALSE;
    }
    n = 0;
    for (const _pxHeapBlock* b = hdr->block_free; b && n <= hdr->free_count; b = b->next, ++n) {
        if (b->flag != PX_HEAP_FLAG_FREE) n = PxUint64(hdr->free_count) + 1;
    }
    if (n != hdr->free_count) {
        PxLogPrint("Bad heap free block chain @ %x", from);
        return PX_FALSE;
    }
    return PX_TRUE;
}

// ---- [compaction] ------------------------------------------------------------------
namespace {

// Moves used block b up into its free successor s so that it ends at e; the
// room left below becomes a free block. Returns the moved block.
_pxHeapBlock* MoveUp(_pxHeapHeader* hdr, _pxHeapBlock* b, _pxHeapBlock* s, uintptr_t d, uintptr_t e)
{
    const _pxHeapBlock saved = *s;  // the copy below may overwrite s
    _pxHeapBlock* const below = b->a_prev;
    PxMemCopy(reinterpret_cast<void*>(d), b, kH + b->size);

    auto* moved = reinterpret_cast<_pxHeapBlock*>(d);
    moved->size = PxUint32(e - d - kH);
    *b = saved;  // b now holds the successor's free-list links
    b->size = PxUint32(d - Addr(b) - kH);

    b->a_prev = below;
    b->a_next = moved;
    moved->a_prev = b;
    moved->a_next = saved.a_next;
    if (saved.a_next) saved.a_next->a_prev = moved;

    if (moved->prev) moved->prev->next = moved;
    else hdr->block_use = moved;
    if (moved->next) moved->next->prev = moved;

    ListUnlink(hdr->block_free, b);
    hdr->free_count--;
    b->flag = PX_HEAP_FLAG_FREE;
    MergeAndInsert(hdr, b);
    return moved;
}

}  // namespace

PxUint32 _pxHeapCollectGarbage(void* area, PxHeapGcPreFunc pre, PxHeapGcPostFunc post, void* user,
                               PxAddr from)
{
    _pxHeapHeader* hdr = _getHeapHeader(area, from);
    if (!hdr) return 0;
    _pxHeapBlock* b = hdr->block_top;
    while (b && b->a_next) b = b->a_next;

    PxUint32 moved = 0;
    for (; b; b = b->a_prev) {
        if (b->flag != PX_HEAP_FLAG_USE) continue;
        _pxHeapBlock* s = b->a_next;
        if (!s || s->flag != PX_HEAP_FLAG_FREE) continue;
        const uintptr_t e = PayloadEnd(s);
        const uintptr_t p = RoundDown(e - b->size, hdr->align);
        const uintptr_t d = p - kH;
        if (d < Addr(b) + kH) continue;

        void* const old = PayloadOf(b);
        const PxUint32 action = pre ? pre(old, reinterpret_cast<void*>(p), user)
                                    : (PX_HEAP_GC_MOVE | 1u);
        if (action & PX_HEAP_GC_MOVE) {
            b = MoveUp(hdr, b, s, d, e);
            moved++;
            if (post) post(old, reinterpret_cast<void*>(p), user);
        }
        if (action & PX_HEAP_GC_STOP) break;
    }
    return moved;
}

// ---- [system blocks] ---------------------------------------------------------------
void _pxHeapSystemSetMemory(const PxHeapSystemMemory* memory)
{
    s_systemMemory = memory ? *memory : PxHeapSystemMemory{&std::malloc, &std::free};
}

PxUint32 _pxHeapSystemGetCount() { return s_systemCount; }

void* _pxHeapSystemAlloc(size_t size, size_t align, PxAddr from)
{
    const PxUint64 a = EffectiveAlign(align);
    if (a == 0 || size > 0xFFFFFFFFu) return nullptr;
    void* raw = s_systemMemory.alloc(size + a + kH);
    if (!raw) return nullptr;
    const uintptr_t p = RoundDown(Addr(raw) + kH + a, a);
    _pxHeapBlock* b = BlockOf(reinterpret_cast<void*>(p));
    b->flag = PX_HEAP_SYSTEM_LIVE;
    b->from = from;
    b->prev = b->next = b->a_next = nullptr;
    b->a_prev = static_cast<_pxHeapBlock*>(raw);
    b->heap_header = nullptr;
    b->size = PxUint32(size);
    b->block_id = 0;
    b->ref_count = 0;
    b->alloc_time = 0;
#if PX_DEBUG
    s_systemCount++;  // kept by the debug configuration only
#endif
    return reinterpret_cast<void*>(p);
}

void _pxHeapSystemFree(void* payload, PxAddr from)
{
    if (payload) {
        _pxHeapBlock* b = BlockOf(payload);
        if (b->heap_header) {
            _pxHeapFree(payload, from);
            return;
        }
        if (b->flag == PX_HEAP_SYSTEM_LIVE) {
            if (b->ref_count != 0) {
                b->ref_count--;
                return;
            }
            b->flag = PX_HEAP_SYSTEM_FREED;
            s_systemMemory.free(b->a_prev);
#if PX_DEBUG
            s_systemCount--;
#endif
            return;
        }
    }
    PxErrorPrintFatal("Illegal free call @ %x.", from);
    HEAP_STOP();
}
