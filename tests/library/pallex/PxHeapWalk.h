// Test helper: an independent walk of a heap area that checks every layout
// invariant the heap promises, without using the heap's own check.
#pragma once
#include "PxHeapCore.h"

#include <cstdint>
#include <set>
#include <string>

// Empty when the area is sound, else what is wrong first.
inline std::string PxHeapWalkProblems(void* area)
{
    // The area starts with its header, so one pointer serves as both the header and the base
    // address that the later checks measure from.
    const auto* hdr = static_cast<const _pxHeapHeader*>(area);
    const uintptr_t h = sizeof(_pxHeapBlock);
    // hdr->size counts the whole area from its first byte, header included, because the last block
    // must end exactly here.
    const uintptr_t areaEnd = reinterpret_cast<uintptr_t>(area) + hdr->size;
    if (hdr->tag != PX_HEAP_TAG) return "tag";
    if (hdr->top != area) return "top";
    if (hdr->block_count != hdr->use_count + hdr->free_count) return "counts";

    std::set<const _pxHeapBlock*> used, freed;
    const _pxHeapBlock* prev = nullptr;
    bool prevFree = false;
    // Seeded from block_top itself, so the first comparison passes by construction; from the
    // second block on it tests real adjacency.
    uintptr_t expectedHeader = reinterpret_cast<uintptr_t>(hdr->block_top);
    for (const _pxHeapBlock* b = hdr->block_top; b; b = b->a_next) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(b);
        if (at != expectedHeader) return "gap or overlap in the address chain";
        if (b->a_prev != prev) return "address back link";
        if ((at + h) % hdr->align != 0) return "payload alignment";
        if (b->heap_header != hdr) return "owner";
        const bool isFree = b->flag == PX_HEAP_FLAG_FREE;
        if (!isFree && b->flag != PX_HEAP_FLAG_USE) return "flag";
        if (isFree && prevFree) return "two free neighbours";
        (isFree ? freed : used).insert(b);
        if (used.size() + freed.size() > hdr->block_count) return "chain longer than block_count";
        prevFree = isFree;
        prev = b;
        // The next header must begin where this payload ends: with h at 64, a block at 0x1000 of
        // size 32 puts it at 0x1060.
        expectedHeader = at + h + b->size;
    }
    if (expectedHeader != areaEnd) return "blocks do not reach the area's end";
    if (used.size() != hdr->use_count || freed.size() != hdr->free_count) return "chain counts";

    size_t n = 0;
    const _pxHeapBlock* lp = nullptr;
    for (const _pxHeapBlock* b = hdr->block_free; b; lp = b, b = b->next, ++n) {
        // The count limit ends the walk on a list that loops, and the set lookup comes before b's
        // fields are read, so a stray pointer is reported rather than followed.
        if (n >= hdr->free_count || !freed.count(b)) return "free list holds a stranger";
        if (b->prev != lp) return "free list back link";
        // Sizes must ascend from the head; equal neighbours pass.
        if (lp && lp->size > b->size) return "free list not sorted";
    }
    if (n != hdr->free_count) return "free list length";
    n = 0;
    lp = nullptr;
    for (const _pxHeapBlock* b = hdr->block_use; b; lp = b, b = b->next, ++n) {
        // Same bounds as for the free list, but no order by size is demanded here.
        if (n >= hdr->use_count || !used.count(b)) return "use list holds a stranger";
        if (b->prev != lp) return "use list back link";
    }
    if (n != hdr->use_count) return "use list length";
    return "";
}
