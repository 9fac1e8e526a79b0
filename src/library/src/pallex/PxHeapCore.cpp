// Heap core over a raw area, and system blocks from the C library.
// Free blocks sit in a list sorted by ascending size (newest first among
// equals), so the first fit in it is the best fit; allocations take the top
// of the chosen block so the remainder keeps its place in the address chain.
// Places in that list are found through a table of size classes kept in
// free memory, or, where there is no room for it, along an express lane
// threaded through the free blocks; neither allocation nor free walks it.
// Sections: [helpers] [free index] [areas] [alloc/free] [blocks] [checks] [compaction] [system blocks]
#include "PxHeapCore.h"
#include "PxError.h"
#include "PxMemory.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
// Alignments are mostly powers of two: a mask then, not a division.
inline uintptr_t RoundDown(uintptr_t v, uintptr_t align)
{
    return (align & (align - 1)) == 0 ? v & ~(align - 1) : v - v % align;
}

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

// ---- [free index] ----------------------------------------------------------------
// The free list (prev/next, sorted by size, newest first among equals) has an
// express lane over it: about one free block in eight, chosen by a hash of
// its place in the area, is also linked to the next and previous such block.
// A search runs along the lane while the next lane block is still too small,
// then along the list for the last few steps, so it passes a few blocks
// where a walk would pass dozens. Since membership follows from the place,
// it is never stored, and a block that grows or shrinks in place keeps it.
// The list's head is always in the lane (every search starts there), so a
// block that becomes the head joins it and one that stops being the head
// leaves it unless its place says otherwise. The lane is doubly linked, so a
// block leaves it in constant time. Its links are 32-bit offsets from the
// heap header (areas are under 4 GiB; 0, the header itself, is never a
// block), held in index_left (forward) and alloc_time (backward), which a
// free block leaves without meaning; a lane block (and the head) also keeps
// the size of the next lane block in from, so a search decides whether to
// step without touching that block. Allocation sets all three again.
inline bool OnLane(const _pxHeapHeader* hdr, const _pxHeapBlock* b)
{
    const PxUint32 h = PxUint32((reinterpret_cast<uintptr_t>(b) - reinterpret_cast<uintptr_t>(hdr)) >> 3) * 0x9E3779B1u;
    return h < (1u << 29);  // the top three bits zero: one place in eight
}

// Size classes: the first free block of each class in the list, and a bit
// per class that has one. A search starts at its class's first block (or the
// next class that has one) instead of at the head, and finds the same block
// the list gives. Classes: sizes under 16 in steps of 2, then eight per
// power of two, so a class never mixes sizes more than an eighth apart.
constexpr int kClasses = 232;

constexpr int SizeClass(size_t size)
{
    if (size < 16) return int(size >> 1);
    const int top = 63 - __builtin_clzll(size);
    return 8 + (top - 4) * 8 + int((size >> (top - 3)) & 7);
}
static_assert(SizeClass(15) == 7 && SizeClass(16) == 8 && SizeClass(0xFFFFFFFFu) == kClasses - 1);

struct ClassTable {
    PxUint64 has[(kClasses + 63) / 64];
    PxUint32 first[kClasses];  // offset from the heap header; 0: none
};

// The table lives in free memory, at the bottom of the payload of the first
// block in address order, whose header never moves. That block's index_left
// holds kTableMark while the table is there (no lane link is odd). Heaps
// too small for it, and heaps whose allocations reach down into it, use the
// lane; a heap leaves the table for the lane once and for good.
constexpr PxUint32 kTableMark = 1;
constexpr size_t kTableMinPayload = 16 * 1024;

struct FreeIndex {
    _pxHeapHeader* hdr;
    ClassTable* table;

    explicit FreeIndex(_pxHeapHeader* h)
        : hdr(h),
          table(h->block_top->index_left == kTableMark
                    ? static_cast<ClassTable*>(PayloadOf(h->block_top))
                    : nullptr)
    {
    }

    // Payload bytes above which an allocation from the first block leaves the table intact.
    uintptr_t TableEnd() const { return Addr(table) + sizeof(ClassTable); }

    // ---- the class table ----
    // b is listed in its place. A class's blocks follow each other in the
    // list, so b is the first of its class when the class had none or its
    // first block comes right after b; the block before b is not read.
    void ClassAdd(_pxHeapBlock* b)
    {
        const int c = SizeClass(b->size);
        if (table->first[c] == 0 || table->first[c] == At(b->next)) {
            table->first[c] = At(b);
            table->has[c >> 6] |= PxUint64(1) << (c & 63);
        }
    }
    void ClassRemove(_pxHeapBlock* b)  // b is listed still
    {
        const int c = SizeClass(b->size);
        if (table->first[c] != At(b)) return;
        _pxHeapBlock* n = b->next;
        if (n && SizeClass(n->size) == c) {
            table->first[c] = At(n);
        } else {
            table->first[c] = 0;
            table->has[c >> 6] &= ~(PxUint64(1) << (c & 63));
        }
    }
    // The first listed block whose size is at least n.
    _pxHeapBlock* ClassFind(size_t n) const
    {
        int c = SizeClass(n);
        if (table->first[c]) {  // its first block, or one after it, fits
            _pxHeapBlock* x = Block(table->first[c]);
            while (x && x->size < n) x = x->next;
            return x;
        }
        ++c;  // the next class that has a block
        PxUint64 bits = table->has[c >> 6] & (~PxUint64(0) << (c & 63));
        for (int w = c >> 6;;) {
            if (bits) return Block(table->first[w * 64 + __builtin_ctzll(bits)]);
            if (++w == int(std::size(table->has))) return nullptr;
            bits = table->has[w];
        }
    }
    _pxHeapBlock* ClassLast() const
    {
        for (int w = int(std::size(table->has)) - 1; w >= 0; --w) {
            if (!table->has[w]) continue;
            _pxHeapBlock* x = Block(table->first[w * 64 + 63 - __builtin_clzll(table->has[w])]);
            while (x->next) x = x->next;
            return x;
        }
        return nullptr;
    }
    void ClassInsert(_pxHeapBlock* b)
    {
        _pxHeapBlock* next = ClassFind(b->size);
        _pxHeapBlock* prev = next ? next->prev : ClassLast();
        b->prev = prev;
        b->next = next;
        if (prev) prev->next = b;
        else hdr->block_free = b;
        if (next) next->prev = b;
        ClassAdd(b);
    }
    void ClassUnlink(_pxHeapBlock* x)
    {
        ClassRemove(x);
        if (x->prev) x->prev->next = x->next;
        else hdr->block_free = x->next;
        if (x->next) x->next->prev = x->prev;
    }

    // Sets up the table over a new heap's only block when it is large enough.
    static void Start(_pxHeapHeader* hdr)
    {
        _pxHeapBlock* first = hdr->block_top;
        if (first->size < kTableMinPayload) return;
        first->index_left = kTableMark;
        FreeIndex index(hdr);
        std::memset(index.table, 0, sizeof(ClassTable));
        index.ClassAdd(first);
    }

    // Leaves the table: the lane is threaded through the list as it stands.
    void LeaveTable()
    {
        hdr->block_top->index_left = 0;
        table = nullptr;
        _pxHeapBlock* last = hdr->block_free;
        if (!last) return;
        last->alloc_time = 0;
        for (_pxHeapBlock* x = last->next; x; x = x->next) {
            if (!OnLane(hdr, x)) continue;
            last->index_left = At(x);
            last->from = x->size;
            x->alloc_time = At(last);
            last = x;
        }
        last->index_left = 0;
    }

    PxUint32 At(const _pxHeapBlock* b) const { return b ? PxUint32(Addr(b) - Addr(hdr)) : 0; }
    _pxHeapBlock* Block(PxUint32 at) const
    {
        return reinterpret_cast<_pxHeapBlock*>(reinterpret_cast<char*>(hdr) + at);
    }
    _pxHeapBlock* LaneNext(const _pxHeapBlock* b) const
    {
        return b->index_left ? Block(b->index_left) : nullptr;
    }
    _pxHeapBlock* LanePrev(const _pxHeapBlock* b) const
    {
        return b->alloc_time ? Block(b->alloc_time) : nullptr;
    }

    // The first block whose size is at least n (null: none); before gets its
    // list predecessor and laneBefore the last lane block smaller than n
    // (both null when the head itself is the answer).
    _pxHeapBlock* Find(size_t n, _pxHeapBlock*& before, _pxHeapBlock*& laneBefore) const
    {
        _pxHeapBlock* x = hdr->block_free;
        if (!x || x->size >= n) {
            before = laneBefore = nullptr;
            return x;
        }
        if (table) {
            x = ClassFind(n);
            before = x ? x->prev : ClassLast();
            laneBefore = nullptr;
            return x;
        }
        return FindFrom(x, n, before, laneBefore);
    }

    // The same from x, a lane block smaller than n that is not past the
    // answer, instead of from the head.
    _pxHeapBlock* FindFrom(_pxHeapBlock* x, size_t n, _pxHeapBlock*& before, _pxHeapBlock*& laneBefore) const
    {
        while (x->index_left != 0 && x->from < n) x = Block(x->index_left);
        laneBefore = x;
        for (_pxHeapBlock* y; (y = x->next) != nullptr && y->size < n;) x = y;
        before = x;
        return x->next;
    }

    // Files free block b before the first block whose size is at least its
    // own; the search starts at from (a lane block smaller than b) if given.
    void Insert(_pxHeapBlock* b, _pxHeapBlock* from = nullptr)
    {
        if (table) {
            ClassInsert(b);
            return;
        }
        _pxHeapBlock* before;
        _pxHeapBlock* laneBefore;
        _pxHeapBlock* next = from ? FindFrom(from, b->size, before, laneBefore)
                                  : Find(b->size, before, laneBefore);
        if (!before) {
            PushHead(b);
            return;
        }
        b->prev = before;
        b->next = next;
        before->next = b;
        if (next) next->prev = b;
        if (OnLane(hdr, b)) {
            const PxUint32 after = laneBefore->index_left;
            b->index_left = after;
            b->from = laneBefore->from;
            b->alloc_time = At(laneBefore);
            laneBefore->index_left = At(b);
            laneBefore->from = b->size;
            if (after) Block(after)->alloc_time = At(b);
        }
    }

    // Files free block b like Insert, knowing a listed block s smaller than
    // it: merged blocks land near where their parts were, so the list from s
    // often reaches the place in a step or two. The walk takes the lane at
    // the first lane block it meets. A block that joins the lane needs the
    // lane block before its place, which only a search along the lane gives.
    void InsertAfter(_pxHeapBlock* b, _pxHeapBlock* s)
    {
        if (table || OnLane(hdr, b)) {
            Insert(b);
            return;
        }
        const size_t n = b->size;
        _pxHeapBlock* x = s;
        for (_pxHeapBlock* y;; x = y) {
            if (x == hdr->block_free || OnLane(hdr, x)) {
                Insert(b, x);
                return;
            }
            y = x->next;
            if (!y || y->size >= n) break;
        }
        _pxHeapBlock* next = x->next;
        b->prev = x;
        b->next = next;
        x->next = b;
        if (next) next->prev = b;
    }

    // b becomes the head, in front of the old head h, which stays in the lane
    // only when its place says so.
    void PushHead(_pxHeapBlock* b)
    {
        _pxHeapBlock* h = hdr->block_free;
        b->prev = nullptr;
        b->next = h;
        b->alloc_time = 0;
        hdr->block_free = b;
        if (!h) {
            b->index_left = 0;
            return;
        }
        h->prev = b;
        if (OnLane(hdr, h)) {
            b->index_left = At(h);
            b->from = h->size;
            h->alloc_time = At(b);
        } else {
            b->index_left = h->index_left;
            b->from = h->from;
            if (h->index_left) Block(h->index_left)->alloc_time = At(b);
        }
    }

    // Takes x out of the list and the lane.
    void Unlink(_pxHeapBlock* x)
    {
        if (table) {
            ClassUnlink(x);
            return;
        }
        if (x == hdr->block_free) {
            PopHead(x);
            return;
        }
        if (OnLane(hdr, x)) {
            _pxHeapBlock* before = LanePrev(x);  // never null: the head is in the lane
            before->index_left = x->index_left;
            before->from = x->from;
            if (x->index_left) Block(x->index_left)->alloc_time = x->alloc_time;
        }
        x->prev->next = x->next;
        if (x->next) x->next->prev = x->prev;
    }

    // The head h leaves; the block after it becomes the head and joins the lane.
    void PopHead(_pxHeapBlock* h)
    {
        _pxHeapBlock* b = h->next;
        hdr->block_free = b;
        if (!b) return;
        b->prev = nullptr;
        b->alloc_time = 0;
        if (!OnLane(hdr, b)) {
            b->index_left = h->index_left;
            b->from = h->from;
            if (h->index_left) Block(h->index_left)->alloc_time = At(b);
        }
    }

    // Free block x, in the list, now has the given size in the same place.
    void Resize(_pxHeapBlock* x, PxUint32 size)
    {
        if (table) {
            if (SizeClass(size) != SizeClass(x->size)) {
                ClassRemove(x);
                x->size = size;
                ClassAdd(x);
            }
            x->size = size;
            return;
        }
        x->size = size;
        if (x != hdr->block_free && OnLane(hdr, x)) LanePrev(x)->from = size;
    }
};

// a takes x's payload and header; x leaves the address chain.
void Absorb(_pxHeapBlock* a, _pxHeapBlock* x)
{
    a->size = PxUint32(PayloadEnd(x) - Addr(PayloadOf(a)));
    x->flag = 0;
    a->a_next = x->a_next;
    if (x->a_next) x->a_next->a_prev = a;
}

// b is flagged free and in no list: merge it with free neighbours, then file it.
void MergeAndInsert(FreeIndex& index, _pxHeapBlock* b)
{
    _pxHeapHeader* hdr = index.hdr;
    _pxHeapBlock* succ = b->a_next;
    _pxHeapBlock* smaller = nullptr;  // a listed block smaller than b will be
    if (succ && succ->flag == PX_HEAP_FLAG_FREE) {
        smaller = succ->prev;
        index.Unlink(succ);
        Absorb(b, succ);
        hdr->free_count--;
        hdr->block_count--;
    }
    _pxHeapBlock* pred = b->a_prev;
    if (pred && pred->flag == PX_HEAP_FLAG_FREE) {
        hdr->block_count--;
        // Grown, pred still sorts before the block after it: it keeps its
        // place, and is the first of its new size as the newest should be.
        const uintptr_t grown = PayloadEnd(b) - Addr(PayloadOf(pred));
        if (!pred->next || grown <= pred->next->size) {
            index.Resize(pred, PxUint32(grown));
            Absorb(pred, b);
            return;
        }
        _pxHeapBlock* const passed = pred->next;  // smaller than the grown pred
        index.Unlink(pred);
        Absorb(pred, b);
        index.InsertAfter(pred, passed);
        return;
    }
    hdr->free_count++;
    if (smaller) index.InsertAfter(b, smaller);
    else index.Insert(b);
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
    // The heap header holds pointers and 64-bit counts, written in place.
    if (!area || Addr(area) % alignof(_pxHeapHeader) != 0) {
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
    first->index_left = 0;
    FreeIndex::Start(hdr);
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

    FreeIndex index(hdr);
    _pxHeapBlock* before;
    _pxHeapBlock* laneBefore;
    _pxHeapBlock* f = index.Find(size, before, laneBefore);  // the newest of the best-fitting size
    if (!f) return nullptr;

    const uintptr_t end = PayloadEnd(f);
    const uintptr_t p = RoundDown(end - size, hdr->align);
    const uintptr_t h = p - kH;
    if (index.table && f == hdr->block_top && (h - Addr(f) <= 2 * kH || h < index.TableEnd())) {
        // The block would cover the class table: the lane takes over.
        index.LeaveTable();
        f = index.Find(size, before, laneBefore);
    }
    if (h - Addr(f) > 2 * kH) {
        // f keeps the rest; still larger than the block before it, it keeps
        // its place in the list. That block is smaller than the request (f
        // is the first that fits), so a rest at least as large as the
        // request keeps the place without reading it.
        const PxUint32 rest = PxUint32(h - Addr(f) - kH);
        if (before && rest < size && rest <= before->size) {
            // f moves down the list; the search for n already passed
            // laneBefore, which the new place still follows if rest is larger.
            index.Unlink(f);
            f->size = rest;
            index.Insert(f, laneBefore && laneBefore->size < rest ? laneBefore : nullptr);
        } else {
            index.Resize(f, rest);
        }
        // Split: the new block takes the top, f keeps more than a header's worth.
        auto* b = reinterpret_cast<_pxHeapBlock*>(h);
        b->flag = PX_HEAP_FLAG_USE;
        b->from = from;
        b->heap_header = hdr;
        b->size = PxUint32(end - p);
        b->index_left = 0;
        b->block_id = hdr->id_count++;
        b->ref_count = 0;
        b->alloc_time = 0;
        b->a_prev = f;
        b->a_next = f->a_next;
        if (f->a_next) f->a_next->a_prev = b;
        f->a_next = b;
        ListPush(hdr->block_use, b);
        hdr->block_count++;
        hdr->use_count++;
        return reinterpret_cast<void*>(p);
    }
    // Too little would be left in front: the whole block, its size unchanged.
    index.Unlink(f);
    f->flag = PX_HEAP_FLAG_USE;
    f->from = from;
    f->index_left = 0;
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
    FreeIndex index(hdr);
    MergeAndInsert(index, b);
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
    // s leaves the free list first, while its header is still in place.
    FreeIndex index(hdr);
    index.Unlink(s);
    hdr->free_count--;
    const _pxHeapBlock saved = *s;  // the copy below may overwrite s
    _pxHeapBlock* const below = b->a_prev;
    PxMemCopy(reinterpret_cast<void*>(d), b, kH + b->size);

    auto* moved = reinterpret_cast<_pxHeapBlock*>(d);
    moved->size = PxUint32(e - d - kH);
    *b = saved;  // the successor's header, now at b
    b->size = PxUint32(d - Addr(b) - kH);

    b->a_prev = below;
    b->a_next = moved;
    moved->a_prev = b;
    moved->a_next = saved.a_next;
    if (saved.a_next) saved.a_next->a_prev = moved;

    if (moved->prev) moved->prev->next = moved;
    else hdr->block_use = moved;
    if (moved->next) moved->next->prev = moved;

    b->flag = PX_HEAP_FLAG_FREE;
    MergeAndInsert(index, b);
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
    b->index_left = 0;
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
