// Heap core: free functions over a raw area laid out as a heap header and a
// chain of blocks (best fit from the top, merging, sharing, compaction), and
// the system blocks taken from the C library with the same block header.
// PxHeap (PxHeap.h) forwards to these with its area.
#pragma once
#include "PxTypes.h"

#include <cstddef>

struct _pxHeapHeader;

// Header in front of every payload, heap block or system block. A free
// block's index_left, alloc_time and from hold the free-size index's links
// and a size it caches (PxHeapCore.cpp); allocation sets all three again.
struct _pxHeapBlock {
    PxUint32       flag;         // "PXH"+0x00 free, "PXH"+0x80 used; "!USE"/"FREE" system block
    PxAddr         from;         // caller tag of the last allocation; free block: index
    _pxHeapBlock*  prev;         // free list or use list, whichever holds the block
    _pxHeapBlock*  next;
    _pxHeapBlock*  a_prev;       // address order; a system block keeps the C library's address here
    _pxHeapBlock*  a_next;
    _pxHeapHeader* heap_header;  // owning heap; null marks a system block
    PxUint32       size;         // payload bytes, header not included
    PxUint32       index_left;   // free block: index link (the padding before block_id)
    PxUint64       block_id;     // 0 for the initial free block and for system blocks
    PxUint32       ref_count;    // extra references taken by share; 0 = single owner
    PxUint32       alloc_time;   // 0 in a used block; free block: index link
};
static_assert(offsetof(_pxHeapBlock, size) == 48 && offsetof(_pxHeapBlock, block_id) == 56 &&
              offsetof(_pxHeapBlock, alloc_time) == 68 && sizeof(_pxHeapBlock) == 72);

// At the start of a heap's area.
struct _pxHeapHeader {
    PxUint32      tag;          // "PXHL" in memory order
    PxUint32      type;         // 12
    void*         top;          // the area itself
    PxUint32      size;         // whole area, as the caller gave it
    PxUint32      align;        // payload alignment
    _pxHeapBlock* block_top;    // first block in address order
    _pxHeapBlock* block_free;   // free list head: the smallest free block
    _pxHeapBlock* block_use;    // use list head: the latest allocation
    PxUint32      block_count;  // used + free
    PxUint32      use_count;
    PxUint32      free_count;
    PxAddr        create;       // `from` of the initialisation
    PxUint64      id_count;     // next block id; 16 after initialisation
};

// Header words as they read in memory (little-endian).
constexpr PxUint32 _pxHeapMemTag(char a, char b, char c, char d)
{
    return PxUint32(PxUint8(a)) | (PxUint32(PxUint8(b)) << 8) | (PxUint32(PxUint8(c)) << 16) |
           (PxUint32(PxUint8(d)) << 24);
}
constexpr PxUint32 PX_HEAP_TAG          = _pxHeapMemTag('P', 'X', 'H', 'L');
constexpr PxUint32 PX_HEAP_TYPE         = 12;
constexpr PxUint32 PX_HEAP_FLAG_MASK    = 0x00FFFFFFu;  // the "PXH" bytes
constexpr PxUint32 PX_HEAP_FLAG_USED    = 0x80000000u;
constexpr PxUint32 PX_HEAP_FLAG_FREE    = _pxHeapMemTag('P', 'X', 'H', '\0');
constexpr PxUint32 PX_HEAP_FLAG_USE     = PX_HEAP_FLAG_FREE | PX_HEAP_FLAG_USED;
constexpr PxUint32 PX_HEAP_SYSTEM_LIVE  = _pxHeapMemTag('!', 'U', 'S', 'E');
constexpr PxUint32 PX_HEAP_SYSTEM_FREED = _pxHeapMemTag('F', 'R', 'E', 'E');
constexpr PxUint64 PX_HEAP_FIRST_ID     = 16;

// Headers hold pointers and 64-bit ids, so payload alignments are kept at
// multiples of 8 to keep every block header naturally aligned.
constexpr PxUint32 PX_HEAP_MIN_ALIGN = 8;
static_assert(sizeof(_pxHeapBlock) % PX_HEAP_MIN_ALIGN == 0);
static_assert(sizeof(_pxHeapHeader) % PX_HEAP_MIN_ALIGN == 0);

// Area overhead before the first payload, worst case for an alignment.
constexpr size_t _pxHeapAreaOverhead(size_t align)
{
    return sizeof(_pxHeapHeader) + sizeof(_pxHeapBlock) + (align - 1);
}

struct _pxHeapStatus {
    size_t total;       // area size
    size_t count;       // blocks counted
    size_t use;         // sum of used payloads
    size_t use_max;
    size_t use_count;
    size_t free;        // sum of free payloads
    size_t free_max;
    size_t free_count;
};

// Block states of _pxHeapGetBlockStatus.
enum : PxSint32 { PX_HEAP_STATUS_ILLEGAL = 0, PX_HEAP_STATUS_FREE = 1, PX_HEAP_STATUS_USE = 2 };

// Compaction callbacks. pre(current payload, destination payload, user) gives
// action bits: 4 move this block, 2 stop after it. post(old, new, user) runs
// after each move so the owner can repoint its references.
enum : PxUint32 { PX_HEAP_GC_STOP = 2, PX_HEAP_GC_MOVE = 4 };
typedef PxUint32 (*PxHeapGcPreFunc)(void* current, void* destination, void* user);
typedef void (*PxHeapGcPostFunc)(void* oldPayload, void* newPayload, void* user);

// ---- heap areas ----------------------------------------------------------------
// A bad area ("Illegal heap area @ %x") stops in debug and yields 0/null in release.
// The area starts on an 8-byte boundary: a null or unaligned one is "Illegal
// memory area @ %x" (a stop in debug, 0 in release).
PxBool   _pxHeapInit(void* area, PxUint32 size, PxUint32 align, PxAddr from);
void*    _pxHeapAlloc(void* area, size_t size, PxAddr from);   // null when nothing fits
void     _pxHeapFree(void* payload, PxAddr from);              // one reference or the block
PxBool   _pxHeapGetStatus(void* area, _pxHeapStatus* status, PxAddr from);
size_t   _pxHeapGetSize(void* area, PxAddr from);
size_t   _pxHeapGetAlign(void* area, PxAddr from);
PxAddr   _pxHeapGetCreateAddress(void* area, PxAddr from);
PxBool   _pxHeapCheckConsistency(void* area, PxAddr from);     // one log line on failure
void*    _pxHeapFindFirstFreeBlock(void* area, PxAddr from);
void*    _pxHeapFindFirstUseBlock(void* area, PxAddr from);
PxUint32 _pxHeapCollectGarbage(void* area, PxHeapGcPreFunc pre, PxHeapGcPostFunc post, void* user,
                               PxAddr from);  // number of blocks moved

// ---- any block (heap or system) ------------------------------------------------
// Unacceptable pointers give "Illegal heap block @ %x": a stop in debug, 0/null in release.
void*    _pxHeapShare(void* payload, PxAddr from);  // null when the count is full
size_t   _pxHeapGetBlockSize(void* payload, PxAddr from);
PxSint32 _pxHeapGetBlockStatus(void* payload, PxAddr from);  // never fails
PxAddr   _pxHeapGetAllocAddress(void* payload, PxAddr from);
PxUint32 _pxHeapGetReferenceCount(void* payload, PxAddr from);
PxUint64 _pxHeapGetBlockId(void* payload, PxAddr from);
void*    _pxHeapFindNextBlock(void* payload, PxAddr from);  // same list; null for system blocks

// ---- system blocks (C library memory with a block header) ----------------------
void*    _pxHeapSystemAlloc(size_t size, size_t align, PxAddr from);
void     _pxHeapSystemFree(void* payload, PxAddr from);  // heap blocks go to _pxHeapFree
PxUint32 _pxHeapSystemGetCount();  // live system blocks; not kept in release (0)

// Where system blocks come from; null restores the C library's malloc/free.
// Tests install their own to see blocks after release and allocation failures.
struct PxHeapSystemMemory {
    void* (*alloc)(size_t size);
    void (*free)(void* memory);
};
void _pxHeapSystemSetMemory(const PxHeapSystemMemory* memory);
