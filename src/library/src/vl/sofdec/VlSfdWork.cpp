// Movie work areas: registered memory blocks and heaps, the framework
// allocator as the last resort; and the one-object player.
#include "sofdec/VlSfdWork.h"
#include "PxError.h"
#include "PxHeap.h"

#include <cstdint>

#if PX_DEBUG
// Hands out aligned work memory for a movie decoder and keeps a record of each live piece, so that
// the piece can go back to the source it came from. AllocWork tries the registered memory blocks,
// then the registered heaps, then the framework allocator; FreeWork finds the record by pointer
// and undoes the matching step. Both source lists are sorted by priority, and an entry's use_size
// follows the pieces taken from it. A source can be unregistered only while no live piece lies
// inside it. The player at the end joins this with the display over one control.
#define VLSFD_WORK_TRAP() _pxErrorTrapStop("vl_sofdec_work", __LINE__)
#else
#define VLSFD_WORK_TRAP() ((void)0)
#endif

namespace {

// Rounds by division, so the alignment need not be a power of two, and 0 means no alignment. With
// v 0x1004 and a 32 the result is 0x1020.
uintptr_t AlignUp(uintptr_t v, uintptr_t a) { return a ? (v + a - 1) / a * a : v; }

}  // namespace

VlSfdWork::VlSfdWork() : vl_heap_list(nullptr), vl_mem_list(nullptr), vl_work_list(nullptr) {}

VlSfdWork::~VlSfdWork()
{
    if (vl_work_list) {
        PxErrorPrint("[vlsfd]err: exist allocate work.");
        VLSFD_WORK_TRAP();
    }
    // Entries still serving a piece stay registered (release build).
    for (_heapInfo* h = vl_heap_list; h;) {
        // The link is read first because a successful UnregistHeap frees the entry. The one-heap
        // form is used since the form without arguments stops at the first refusal, while this
        // loop goes on to the remaining entries.
        _heapInfo* next = h->next;
        UnregistHeap(h->heap);
        h = next;
    }
    for (_memInfo* m = vl_mem_list; m;) {
        _memInfo* next = m->next;
        UnregistMemory(m->buf);
        m = next;
    }
}

// The entry must be in the list that head belongs to: with no predecessor, head itself is moved
// on. The links are cleared so that RegistHeap and RegistMemory can insert the same entry again.
template <class T>
void VlSfdWork::_unlink(T*& head, T* e)
{
    if (e->prev) e->prev->next = e->next;
    else head = e->next;
    if (e->next) e->next->prev = e->prev;
    e->next = e->prev = nullptr;
}

// Before the first entry of a greater priority: equal priorities keep their order.
template <class T>
void VlSfdWork::_insertSorted(T*& head, T* e)
{
    T* prev = nullptr;
    T* at = head;
    // The test for less or equal walks past equal priorities. Inserting 3 into 1, 3, 5 puts it
    // between 3 and 5.
    while (at && at->priority <= e->priority) {
        prev = at;
        at = at->next;
    }
    e->prev = prev;
    e->next = at;
    if (prev) prev->next = e;
    else head = e;
    if (at) at->prev = e;
}

// ---- sources ---------------------------------------------------------------------------------------
PxBool VlSfdWork::RegistHeap(PxHeap* heap, PxUint32 maxSum, PxUint32 maxOne, PxUint32 minOne, PxUint32 priority)
{
    if (!heap) return PX_FALSE;
    const PxUint32 size = PxUint32(heap->GetSize());
    // Each limit is capped by the one before it, so min_one <= max_one <= max_sum <= heap size
    // holds afterwards. A heap of 1000 bytes registered with 5000, 2000 and 0 gets 1000, 1000 and
    // 0.
    if (maxSum >= size) maxSum = size;
    if (maxOne >= maxSum) maxOne = maxSum;
    if (minOne >= maxOne) minOne = maxOne;
    if (maxSum == 0 || maxOne == 0) return PX_FALSE;
    _heapInfo* e = vl_heap_list;
    while (e && e->heap != heap) e = e->next;
    if (e) {
        // A heap that is already registered keeps its entry and its use_size, so live pieces stay
        // counted. Only the limits and the place in the list change; if the new max_sum is below
        // use_size, this heap gives no further pieces until enough have come back.
        _unlink(vl_heap_list, e);
    } else {
        e = static_cast<_heapInfo*>(PxHeapAlloc(sizeof(_heapInfo)));
        if (!e) return PX_FALSE;
        *e = _heapInfo{};
        e->heap = heap;
    }
    e->max_sum = maxSum;
    e->max_one = maxOne;
    e->min_one = minOne;
    e->priority = priority;
    _insertSorted(vl_heap_list, e);
    return PX_TRUE;
}

// Decides by address and not by use_size: a live piece whose ptr lies in the heap's range counts,
// whatever its type. The heap is asked for its top and size here, so it must still exist when it
// is unregistered.
PxBool VlSfdWork::_heapInUse(const _heapInfo* h) const
{
    const auto* top = static_cast<const PxUint8*>(h->heap->GetTop());
    const size_t size = h->heap->GetSize();
    for (const _workList* w = vl_work_list; w; w = w->next) {
        const auto* p = static_cast<const PxUint8*>(w->ptr);
        if (top && p >= top && p < top + size) return PX_TRUE;
    }
    return PX_FALSE;
}

PxBool VlSfdWork::_memInUse(const _memInfo* m) const
{
    for (const _workList* w = vl_work_list; w; w = w->next) {
        const auto* p = static_cast<const PxUint8*>(w->ptr);
        if (p >= m->buf && p < m->buf + m->bufsize) return PX_TRUE;
    }
    return PX_FALSE;
}

PxBool VlSfdWork::UnregistHeap(PxHeap* heap)
{
    _heapInfo* e = vl_heap_list;
    while (e && e->heap != heap) e = e->next;
    // An unknown heap counts as success, so unregistering twice does no harm.
    if (!e) return PX_TRUE;
    if (_heapInUse(e)) {
        PxErrorPrint("[vlsfd]err: UnregistHeap fail.");
        return PX_FALSE;
    }
    _unlink(vl_heap_list, e);
    PxHeapFree(e);
    return PX_TRUE;
}

PxBool VlSfdWork::UnregistHeap()
{
    while (vl_heap_list) {
        // Success removes the head entry, which is what ends the loop. A refusal stops it, with
        // the entries before that one already gone.
        if (!UnregistHeap(vl_heap_list->heap)) return PX_FALSE;
    }
    return PX_TRUE;
}

PxBool VlSfdWork::RegistMemory(void* buf, PxUint32 size, PxUint32 maxOne, PxUint32 minOne, PxUint32 priority)
{
    if (!buf || size == 0) return PX_FALSE;
    if (maxOne >= size) maxOne = size;
    if (minOne >= maxOne) minOne = maxOne;
    if (maxOne == 0) return PX_FALSE;
    _memInfo* e = vl_mem_list;
    while (e && e->buf != buf) e = e->next;
    if (e) {
        // A block that is registered again may change its size, but the new size must be greater
        // than the bytes already taken. With use_size 256, a new size of 256 is refused and 257 is
        // accepted.
        if (e->use_size >= size) return PX_FALSE;
        _unlink(vl_mem_list, e);
    } else {
        e = static_cast<_memInfo*>(PxHeapAlloc(sizeof(_memInfo)));
        if (!e) return PX_FALSE;
        *e = _memInfo{};
        e->buf = static_cast<PxUint8*>(buf);
    }
    e->bufsize = size;
    e->max_one = maxOne;
    e->min_one = minOne;
    e->priority = priority;
    _insertSorted(vl_mem_list, e);
    return PX_TRUE;
}

PxBool VlSfdWork::UnregistMemory(void* buf)
{
    _memInfo* e = vl_mem_list;
    while (e && e->buf != buf) e = e->next;
    if (!e) return PX_TRUE;
    if (_memInUse(e)) {
        PxErrorPrint("[vlsfd]err: UnregistMemory fail.");
        return PX_FALSE;
    }
    _unlink(vl_mem_list, e);
    PxHeapFree(e);
    return PX_TRUE;
}

PxBool VlSfdWork::UnregistMemory()
{
    while (vl_mem_list) {
        if (!UnregistMemory(vl_mem_list->buf)) return PX_FALSE;
    }
    return PX_TRUE;
}

// Compares only with max_one: neither the fill level nor min_one matters, so PX_FALSE does not
// promise that AllocWork will get the piece from a registered source. With nothing registered the
// answer is PX_TRUE.
PxBool VlSfdWork::IsWorkDivide(PxUint32 size)
{
    for (const _memInfo* m = vl_mem_list; m; m = m->next) {
        if (m->max_one >= size) return PX_FALSE;
    }
    for (const _heapInfo* h = vl_heap_list; h; h = h->next) {
        if (h->max_one >= size) return PX_FALSE;
    }
    return PX_TRUE;
}

// ---- pieces ----------------------------------------------------------------------------------------
void* VlSfdWork::AllocWork(PxUint32 size, PxUint32 align)
{
    // The record is allocated before any source is touched, so a failure here leaves nothing to
    // undo.
    auto* rec = static_cast<_workList*>(PxHeapAlloc(sizeof(_workList)));
    if (!rec) return nullptr;
    *rec = _workList{};
    bool done = false;
    // Blocks are tried before heaps whatever their priorities; a priority orders only sources of
    // the same kind.
    for (_memInfo* m = vl_mem_list; m && !done; m = m->next) {
        if (size < m->min_one || size > m->max_one) continue;
        // The next piece begins at buf + use_size, and the padding up to the aligned address is
        // charged to it. With buf 0x1004, an empty block, align 32 and size 100, the piece starts
        // at 0x1020 and consumes 28 + 100 = 128 bytes. The sum is 64 bits wide so that a large
        // size cannot wrap past the check.
        const uintptr_t start = reinterpret_cast<uintptr_t>(m->buf) + m->use_size;
        const uintptr_t aligned = AlignUp(start, align);
        const uint64_t consumed = uint64_t(aligned - start) + size;
        // A piece starts inside its block, also an empty one: one at the end
        // would be found by neither FreeWork nor UnregistMemory.
        const uintptr_t end = reinterpret_cast<uintptr_t>(m->buf) + m->bufsize;
        if (m->use_size + consumed > m->bufsize || aligned >= end) continue;
        rec->wktype = _WKTYPE_ADDR;
        rec->work = reinterpret_cast<void*>(start);
        rec->ptr = reinterpret_cast<void*>(aligned);
        rec->size = size;
        rec->work_size = PxUint32(consumed);
        m->use_size += PxUint32(consumed);
        done = true;
    }
    for (_heapInfo* h = vl_heap_list; h && !done; h = h->next) {
        const PxUint32 heapAlign = PxUint32(h->heap->GetAlign());
        uint64_t consumed = AlignUp(size, heapAlign);
        // A heap with a smaller alignment of its own gets align extra bytes, which leaves room to
        // move the pointer up. For size 100, heap alignment 16 and align 64 this is 112 + 64 = 176
        // bytes.
        if (heapAlign < align) consumed += align;
        if (size < h->min_one || size > h->max_one || h->use_size + consumed > h->max_sum) continue;
        void* block = h->heap->Alloc(size_t(consumed));
        // A heap can be within its limits and still fail to give the block; the next heap is then
        // tried.
        if (!block) continue;
        rec->wktype = _WKTYPE_HEAP;
        rec->work = block;
        rec->ptr = reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(block), align));
        rec->size = size;
        rec->work_size = PxUint32(consumed);
        h->use_size += PxUint32(consumed);
        done = true;
    }
    // The limits of the registered sources do not apply here. Null is returned only if this last
    // source fails too, or if there was no memory for the record.
    if (!done) {
        void* block = PxHeapAlign(size, align ? align : 1);
        if (!block) {
            PxHeapFree(rec);
            PxErrorPrint("[vlsfd]err: work alloc fail.<%u byte>", size);
            return nullptr;
        }
        rec->wktype = _WKTYPE_PALLEX;
        rec->work = rec->ptr = block;
        rec->size = rec->work_size = size;
    }
    rec->next = vl_work_list;
    if (vl_work_list) vl_work_list->prev = rec;
    vl_work_list = rec;
    return rec->ptr;
}

// Takes exactly the pointer AllocWork returned. Null matches no record, so it is reported like any
// other unknown pointer.
void VlSfdWork::FreeWork(void* ptr)
{
    _workList* rec = vl_work_list;
    while (rec && rec->ptr != ptr) rec = rec->next;
    if (!rec) {
        PxErrorPrint("[vlsfd]war: request ptr(%p) is not exist.", ptr);
        VLSFD_WORK_TRAP();
        return;
    }
    const auto* p = static_cast<const PxUint8*>(ptr);
    switch (rec->wktype) {
    case _WKTYPE_PALLEX: PxHeapFree(rec->work); break;
    case _WKTYPE_HEAP: {
        _heapInfo* h = vl_heap_list;
        // The record does not name its heap, so the owner is found by address.
        for (; h; h = h->next) {
            const auto* top = static_cast<const PxUint8*>(h->heap->GetTop());
            if (top && p >= top && p < top + h->heap->GetSize()) break;
        }
        // A counter lower than the piece would let later pieces overlap:
        // refused and reported in every build, the piece stays listed.
        if (!h || h->use_size < rec->work_size) {
            PxErrorPrint("[vlsfd]err: work free underflow.<%p>", ptr);
            VLSFD_WORK_TRAP();
            return;
        }
        // The heap gets back the address it returned, which can be lower than ptr when the piece
        // was moved up for alignment.
        h->heap->Free(rec->work);
        h->use_size -= rec->work_size;
        break;
    }
    case _WKTYPE_ADDR: {
        _memInfo* m = vl_mem_list;
        while (m && !(p >= m->buf && p < m->buf + m->bufsize)) m = m->next;
        if (!m || m->use_size < rec->work_size) {
            PxErrorPrint("[vlsfd]err: work free underflow.<%p>", ptr);
            VLSFD_WORK_TRAP();
            return;
        }
        // Nothing is freed for a block: the caller owns its memory, and only the count goes down,
        // by the size including padding that AllocWork added.
        m->use_size -= rec->work_size;
        break;
    }
    default:
        VLSFD_WORK_TRAP();
        return;
    }
    // Reached only after the source took the piece back; the refusals above return earlier and
    // keep the record.
    _unlink(vl_work_list, rec);
    PxHeapFree(rec);
}

PxSint32 VlSfdWork::GetWorkType(const void* ptr) const
{
    for (const _workList* w = vl_work_list; w; w = w->next) {
        if (w->ptr == ptr) return w->wktype;
    }
    return -1;
}

// Includes alignment padding. A result of 0 means either an unused block or one that is not
// registered.
PxUint32 VlSfdWork::GetMemoryUse(const void* buf) const
{
    for (const _memInfo* m = vl_mem_list; m; m = m->next) {
        if (m->buf == buf) return m->use_size;
    }
    return 0;
}

PxUint32 VlSfdWork::GetHeapUse(const PxHeap* heap) const
{
    for (const _heapInfo* h = vl_heap_list; h; h = h->next) {
        if (h->heap == heap) return h->use_size;
    }
    return 0;
}

void VlSfdWork::ShowWorkInfo() const
{
    PxLogPrint("\n[vlsfd]-- work.");
    PxSint32 i = 0;
    for (const _heapInfo* h = vl_heap_list; h; h = h->next, ++i) {
        const auto* top = static_cast<const PxUint8*>(h->heap->GetTop());
        PxLogPrint("\theap[%d]", i);
        PxLogPrint("\t\ttop      ... %p", static_cast<const void*>(top));
        PxLogPrint("\t\tend      ... %p", static_cast<const void*>(top ? top + h->heap->GetSize() : nullptr));
        PxLogPrint("\t\tsize     ... %u", PxUint32(h->heap->GetSize()));
        PxLogPrint("\t\talign    ... %u", PxUint32(h->heap->GetAlign()));
        PxLogPrint("\t\tmax sum  ... %d", PxSint32(h->max_sum));
        PxLogPrint("\t\tmax one  ... %d", PxSint32(h->max_one));
        PxLogPrint("\t\tmin one  ... %d", PxSint32(h->min_one));
        PxLogPrint("\t\tuse size ... %d", PxSint32(h->use_size));
        PxLogPrint("\t\tpriority ... %d", PxSint32(h->priority));
    }
    i = 0;
    for (const _memInfo* m = vl_mem_list; m; m = m->next, ++i) {
        PxLogPrint("\tdirect addr[%d]", i);
        PxLogPrint("\t\tbuf      ... %p", static_cast<const void*>(m->buf));
        PxLogPrint("\t\tbufsize  ... %u", m->bufsize);
        PxLogPrint("\t\tmax one  ... %d", PxSint32(m->max_one));
        PxLogPrint("\t\tmin one  ... %d", PxSint32(m->min_one));
        PxLogPrint("\t\tuse size ... %d", PxSint32(m->use_size));
        PxLogPrint("\t\tpriority ... %d", PxSint32(m->priority));
    }
    i = 0;
    PxUint32 total = 0;
    for (const _workList* w = vl_work_list; w; w = w->next, ++i) {
        PxLogPrint("\twork[%d]", i);
        switch (w->wktype) {
        case _WKTYPE_PALLEX: PxLogPrint("%ssystem heap", "\t\ttype      ... "); break;
        case _WKTYPE_HEAP: PxLogPrint("%suser heap", "\t\ttype      ... "); break;
        case _WKTYPE_ADDR: PxLogPrint("%suser free area", "\t\ttype      ... "); break;
        default: PxLogPrint("%sunknown(%d)", "\t\ttype      ... ", PxSint32(w->wktype)); break;
        }
        PxLogPrint("\t\tptr       ... %p", w->ptr);
        PxLogPrint("\t\tsize      ... %u", w->size);
        PxLogPrint("\t\twork      ... %p", w->work);
        PxLogPrint("\t\twork size ... %u", w->work_size);
        // Adds the requested sizes without padding, so the total can be lower than the use sizes
        // of the sources together.
        total += w->size;
    }
    PxLogPrint("%s", "");
    PxLogPrint("\tuse work total ... %u", total);
    PxLogPrint("--");
}

// ---- the one-object player ------------------------------------------------------------------------
VlSfdSimple::VlSfdSimple(const char* dir, const char* fname)
{
    SetTag(PX_TAG('S', 'F', 'D', 'W'));
    // A constructor returns no status, so a movie that could not be registered leaves a complete
    // object with its error state set, and the owner has to check for it.
    if (!RegistMovie(dir, fname)) SetError();
}

VlSfdSimple::VlSfdSimple(PxAfsManager* ptman, PxSint32 fid)
{
    SetTag(PX_TAG('S', 'F', 'D', 'W'));
    if (!RegistMovie(ptman, fid)) SetError();
}

VlSfdSimple::VlSfdSimple(const void* data, PxUint32 dsize)
{
    SetTag(PX_TAG('S', 'F', 'D', 'W'));
    if (!RegistMovie(data, dsize)) SetError();
}

// Has to run in this body: the bases are destroyed afterwards, VlSfdWork first and the shared
// control last, and from then on calls to FreeWork no longer reach the override in VlSfdWork.
VlSfdSimple::~VlSfdSimple() { DestorySofdecResource(); }

void VlSfdSimple::ShowInfo() const
{
    ShowBaseInfo();
    ShowWorkInfo();
    ShowDisplayInfo();
    ShowControlInfo();
}
