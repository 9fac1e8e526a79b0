// Block heap: PxHeap objects over a caller's area, and the C interface that
// serves the global heap or, when none is set, system memory with the same
// block header. The free-list core lives in PxHeapCore.
// Every operation takes a last `from`: a 32-bit caller tag stored in the
// blocks and printed after "@" in the messages (callers pass 0).
#pragma once
#include "PxBase.h"
#include "PxHeapCore.h"
#include "PxTypes.h"

struct PxHeapStatus {
    size_t total;       // area size (0 for system memory)
    size_t count;       // blocks counted (live system blocks for system memory)
    size_t use;         // sum of used payload sizes
    size_t use_max;     // largest used payload
    size_t use_count;
    size_t free;        // sum of free payload sizes
    size_t free_max;    // largest free payload
    size_t free_count;
};

enum PxHeapBlockType {
    PX_HEAP_BLOCK_ILLEGAL = 0,
    PX_HEAP_BLOCK_FREE    = 1,
    PX_HEAP_BLOCK_USE     = 2,
};

// Fill-mode bits: fill a block's payload when it is allocated / really released.
enum : PxUint32 { PX_HEAP_FILL_ALLOC = 1, PX_HEAP_FILL_FREE = 2 };

// Alignment of PxHeapAlloc's system blocks.
constexpr size_t PX_HEAP_SYSTEM_ALIGN = 32;

class PxHeap : public PxBase {
public:
    // Ready over the area, or Error (GetTop() null) when the area is null, not
    // on an 8-byte boundary or too small. The area stays the caller's; the
    // heap never frees it.
    // Alignments are raised to multiples of 8.
    PxHeap(void* area, PxUint32 size, PxUint32 align);
    ~PxHeap() override;
    PxHeap(const PxHeap&) = delete;
    PxHeap& operator=(const PxHeap&) = delete;

    void* Alloc(size_t size, PxAddr from = 0);  // null (logged) when nothing fits
    void  Free(void* payload, PxAddr from = 0);  // one reference, or the block
    PxBool GetStatus(PxHeapStatus* status, PxAddr from = 0);
    void* GetTop() const { return _px_top; }
    size_t GetSize(PxAddr from = 0);
    size_t GetAlign(PxAddr from = 0);
    PxBool CheckConsistency(PxAddr from = 0);
    void* FindFirstFreeBlock(PxAddr from = 0);  // the smallest free block
    void* FindFirstUseBlock(PxAddr from = 0);   // the latest allocation
    // Moves used blocks toward the area's end; the callbacks may refuse a
    // move or stop the pass, and repoint references. Result: blocks moved.
    PxUint32 CollectGarbage(PxHeapGcPreFunc pre, PxHeapGcPostFunc post, void* user, PxAddr from = 0);
    void SetFillMode(PxUint32 mode) { _px_fill_mode = mode; }
    void SetFillPattern(PxUint8 pattern, PxUint8 mask)
    {
        _px_fill_pattern = pattern;
        _px_fill_random_mask = mask;
    }

private:
    void*    _px_top;  // the area; null when construction failed
    PxUint32 _px_fill_mode;
    PxUint32 _px_fill_random_seed;
    PxUint8  _px_fill_pattern;
    PxUint8  _px_fill_random_mask;
};

// ---- C interface: the global heap, or system memory when it is null ------------
void    PxHeapSetGlobal(PxHeap* heap);
PxHeap* PxHeapGetGlobal();
void    PxHeapSetFillMode(PxUint32 mode);
void    PxHeapSetFillPattern(PxUint8 pattern, PxUint8 mask);

void* PxHeapAlloc(size_t size, PxAddr from = 0);  // system blocks are 32-byte aligned
// The global heap keeps its own alignment; system blocks get `align`.
void* PxHeapAlign(size_t size, size_t align, PxAddr from = 0);
// Null or an unknown pointer stops in debug ("Illegal free call @ %x.").
void  PxHeapFree(void* payload, PxAddr from = 0);
PxBool PxHeapGetStatus(PxHeapStatus* status, PxAddr from = 0);

// Any block, whichever heap or system memory it came from.
void*           PxHeapShare(void* payload, PxAddr from = 0);  // null when the count is full
size_t          PxHeapGetBlockSize(void* payload, PxAddr from = 0);
PxHeapBlockType PxHeapGetBlockType(void* payload, PxAddr from = 0);  // never fails
PxAddr          PxHeapGetAllocAddress(void* payload, PxAddr from = 0);
PxUint32        PxHeapGetReferenceCount(void* payload, PxAddr from = 0);
PxUint64        PxHeapGetBlockId(void* payload, PxAddr from = 0);
void*           PxHeapFindNextBlock(void* payload, PxAddr from = 0);

// Zeroes exactly count bytes: bytes up to a 4-byte boundary, words, then bytes.
void PxMemFillZero(void* dst, size_t count);

// Framework system start and finish: clear the fill settings, no global heap.
void _pxHeapSystemInit();
void _pxHeapSystemFinish();
