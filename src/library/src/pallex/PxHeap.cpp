// PxHeap objects and the C interface with its global heap. Without a global
// heap every PxHeapAlloc is a system block from the C library, so one set of
// free, share and query functions serves both kinds.
#include "PxHeap.h"
#include "PxError.h"

#include <cstring>

namespace {

// ---- module state: cleared by _pxHeapSystemInit and _pxHeapSystemFinish ----
PxHeap*  s_globalHeap;
// These four settings apply to system blocks; each PxHeap carries its own set.
PxUint32 s_fillMode;
PxUint32 s_fillRandomSeed;
PxUint8  s_fillPattern;
// Bits set here are taken from the random seed, the others from the pattern.
PxUint8  s_fillRandomMask;

// Fills the block's payload and returns the seed to carry to the next fill.
PxUint32 _fillBlock(void* payload, PxUint32 seed, PxUint8 pattern, PxUint8 mask)
{
    // The size comes from the block header and can exceed the request, since a heap block also
    // takes in its alignment slack.
    const size_t length = _pxHeapGetBlockSize(payload, 0);
    auto* p = static_cast<PxUint8*>(payload);
    if (mask == 0) {
        std::memset(p, pattern, length);
        return seed;
    }
    for (size_t i = 0; i < length; ++i) {
        seed ^= PxErrorGetRandom();
        // With pattern 0xA0, mask 0x0F and a seed ending in 0x37, the byte becomes 0xA7.
        p[i] = PxUint8((pattern & ~mask) | (seed & mask));
    }
    return seed;
}

void ClearGlobals()
{
    // The heap object is not deleted; whoever set it still owns it.
    s_globalHeap = nullptr;
    s_fillMode = 0;
    s_fillRandomSeed = 0;
    s_fillPattern = 0;
    s_fillRandomMask = 0;
}

// Fills only blocks that the next free really releases.
bool ReleasedByFree(void* payload)
{
    // The status is tested first because it accepts any state quietly, while the reference count
    // query stops on a block that is not in use. A shared block just loses a reference, so its
    // contents must survive.
    return _pxHeapGetBlockStatus(payload, 0) == PX_HEAP_STATUS_USE &&
           _pxHeapGetReferenceCount(payload, 0) == 0;
}

}  // namespace

// ---- PxHeap ------------------------------------------------------------------------
PxHeap::PxHeap(void* area, PxUint32 size, PxUint32 align)
    : _px_top(nullptr), _px_fill_mode(0), _px_fill_random_seed(0), _px_fill_pattern(0),
      _px_fill_random_mask(0)
{
    SetTag(PX_TAG('H', 'E', 'A', 'P'));
    // On failure _px_top stays null, which is what Alloc tests.
    if (_pxHeapInit(area, size, align, 0)) {
        _px_top = area;
        SetReady();
    } else {
        SetError();
    }
}

PxHeap::~PxHeap() = default;

void* PxHeap::Alloc(size_t size, PxAddr from)
{
    // Returns before the core, which would report a null area as an illegal heap.
    if (!_px_top) return nullptr;
    void* p = _pxHeapAlloc(_px_top, size, from);
    if (!p) {
        PxLogPrint("pxheap alloc fail @ %x", from);
        return nullptr;
    }
    if (_px_fill_mode & PX_HEAP_FILL_ALLOC) {
        _px_fill_random_seed = _fillBlock(p, _px_fill_random_seed, _px_fill_pattern, _px_fill_random_mask);
    }
    return p;
}

void PxHeap::Free(void* payload, PxAddr from)
{
    // The fill has to come before the free: afterwards the block may be merged into a neighbour,
    // and its bytes belong to the free list.
    if ((_px_fill_mode & PX_HEAP_FILL_FREE) && ReleasedByFree(payload)) {
        _px_fill_random_seed =
            _fillBlock(payload, _px_fill_random_seed, _px_fill_pattern, _px_fill_random_mask);
    }
    // The core finds the heap through the block's header, not through _px_top.
    _pxHeapFree(payload, from);
}

PxBool PxHeap::GetStatus(PxHeapStatus* status, PxAddr from)
{
    _pxHeapStatus s;
    // The copy that follows is positional, so its values must keep the field order of
    // PxHeapStatus.
    if (!status || !_pxHeapGetStatus(_px_top, &s, from)) return PX_FALSE;
    *status = PxHeapStatus{s.total, s.count, s.use, s.use_max, s.use_count, s.free, s.free_max, s.free_count};
    return PX_TRUE;
}

// These pass _px_top on untested. For a heap that failed to construct, the core reports an illegal
// area and the result is 0 or null; CheckConsistency logs and returns false.
size_t PxHeap::GetSize(PxAddr from) { return _pxHeapGetSize(_px_top, from); }
size_t PxHeap::GetAlign(PxAddr from) { return _pxHeapGetAlign(_px_top, from); }
PxBool PxHeap::CheckConsistency(PxAddr from) { return _pxHeapCheckConsistency(_px_top, from); }
void* PxHeap::FindFirstFreeBlock(PxAddr from) { return _pxHeapFindFirstFreeBlock(_px_top, from); }
void* PxHeap::FindFirstUseBlock(PxAddr from) { return _pxHeapFindFirstUseBlock(_px_top, from); }

PxUint32 PxHeap::CollectGarbage(PxHeapGcPreFunc pre, PxHeapGcPostFunc post, void* user, PxAddr from)
{
    // With a null pre the core moves every block it can. Payload addresses change, so post is the
    // place to repoint what refers to them.
    return _pxHeapCollectGarbage(_px_top, pre, post, user, from);
}

// ---- C interface -------------------------------------------------------------------
void PxHeapSetGlobal(PxHeap* heap) { s_globalHeap = heap; }
PxHeap* PxHeapGetGlobal() { return s_globalHeap; }
// Has no effect on a global heap, which follows its own SetFillMode.
void PxHeapSetFillMode(PxUint32 mode) { s_fillMode = mode; }

void PxHeapSetFillPattern(PxUint8 pattern, PxUint8 mask)
{
    s_fillPattern = pattern;
    s_fillRandomMask = mask;
}

namespace {

// The counterpart of PxHeap::Alloc for system memory, using the module's fill settings and seed.
void* SystemAlloc(size_t size, size_t align, PxAddr from)
{
    void* p = _pxHeapSystemAlloc(size, align, from);
    if (!p) {
        PxLogPrint("pxheap alloc fail @ %x", from);
        return nullptr;
    }
    if (s_fillMode & PX_HEAP_FILL_ALLOC) {
        s_fillRandomSeed = _fillBlock(p, s_fillRandomSeed, s_fillPattern, s_fillRandomMask);
    }
    return p;
}

}  // namespace

void* PxHeapAlloc(size_t size, PxAddr from)
{
    if (s_globalHeap) return s_globalHeap->Alloc(size, from);
    return SystemAlloc(size, PX_HEAP_SYSTEM_ALIGN, from);
}

void* PxHeapAlign(size_t size, size_t align, PxAddr from)
{
    // align is dropped here, as the heap's alignment was fixed at construction.
    if (s_globalHeap) return s_globalHeap->Alloc(size, from);
    return SystemAlloc(size, align, from);
}

void PxHeapFree(void* payload, PxAddr from)
{
    if (s_globalHeap) {
        // A system block must not arrive here: the core free accepts just blocks flagged as used
        // heap blocks, so free system blocks while no global heap is set.
        s_globalHeap->Free(payload, from);
        return;
    }
    if ((s_fillMode & PX_HEAP_FILL_FREE) && ReleasedByFree(payload)) {
        s_fillRandomSeed = _fillBlock(payload, s_fillRandomSeed, s_fillPattern, s_fillRandomMask);
    }
    // Blocks of a PxHeap may still come this way after the global heap was unset; the core
    // recognises them by their heap header and returns them to that heap.
    _pxHeapSystemFree(payload, from);
}

PxBool PxHeapGetStatus(PxHeapStatus* status, PxAddr from)
{
    if (s_globalHeap) return s_globalHeap->GetStatus(status, from);
    if (!status) return PX_FALSE;
    *status = PxHeapStatus{};
    // The core keeps this count in the debug configuration; in release it stays 0. The other
    // fields remain zero for system memory.
    status->count = _pxHeapSystemGetCount();
    return PX_TRUE;
}

void* PxHeapShare(void* payload, PxAddr from) { return _pxHeapShare(payload, from); }
size_t PxHeapGetBlockSize(void* payload, PxAddr from) { return _pxHeapGetBlockSize(payload, from); }

PxHeapBlockType PxHeapGetBlockType(void* payload, PxAddr from)
{
    // A plain cast, so the PX_HEAP_STATUS_ and PX_HEAP_BLOCK_ values must stay equal.
    return PxHeapBlockType(_pxHeapGetBlockStatus(payload, from));
}

PxAddr PxHeapGetAllocAddress(void* payload, PxAddr from) { return _pxHeapGetAllocAddress(payload, from); }
PxUint32 PxHeapGetReferenceCount(void* payload, PxAddr from) { return _pxHeapGetReferenceCount(payload, from); }
PxUint64 PxHeapGetBlockId(void* payload, PxAddr from) { return _pxHeapGetBlockId(payload, from); }
// Follows the list the block is in, not the address order: from a used block to an older
// allocation, from a free one to the next in size. A system block gives null.
void* PxHeapFindNextBlock(void* payload, PxAddr from) { return _pxHeapFindNextBlock(payload, from); }

void PxMemFillZero(void* dst, size_t count)
{
    auto* p = static_cast<PxUint8*>(dst);
    // Also ends when count runs out, so a short range never reaches the word loop.
    while (count > 0 && (reinterpret_cast<uintptr_t>(p) & 3u) != 0) {
        *p++ = 0;
        --count;
    }
    const PxUint32 zero = 0;
    // For an address 3 past a boundary and count 10, one byte is cleared above, two words here and
    // one byte after.
    for (; count >= 4; count -= 4, p += 4) std::memcpy(p, &zero, 4);
    while (count-- > 0) *p++ = 0;
}

void _pxHeapSystemInit() { ClearGlobals(); }
// From here on PxHeapAlloc serves system memory until a global heap is set again.
void _pxHeapSystemFinish() { ClearGlobals(); }
