// Runtime heap: QmkHeap over one caller-given work area, formatted and served
// by the framework's heap core (PxHeapCore.h: same header, block layout, best
// fit, merging, share counts and ids), plus the runtime's C interface over
// the global runtime heap. Unlike the framework heap, bad areas and blocks are
// logged (QmkLogPrint) and refused by the result; only a free of something
// that is no used block stops, in the debug configuration.
// Every operation takes a last `from`, the 32-bit caller tag recorded in the
// block and printed after "@" in messages (the runtime passes 0).
#pragma once
#include "PxHeapCore.h"
#include "QmTypes.h"

struct QmkHeapStatus {
    size_t total;       // area size
    size_t count;       // blocks
    size_t use;         // sum of used payloads
    size_t use_max;
    size_t use_count;
    size_t free;        // sum of free payloads
    size_t free_max;
    size_t free_count;
};

enum QmkHeapBlockType {
    QMK_HEAP_BLOCK_ILLEGAL = 0,
    QMK_HEAP_BLOCK_FREE    = 1,
    QMK_HEAP_BLOCK_USE     = 2,
};

// Fill-mode bits: fill a block's payload when it is allocated / released.
enum : QmUint32 { QMK_HEAP_FILL_ALLOC = 1, QMK_HEAP_FILL_FREE = 2 };

// Not a tagged runtime object: no tag, no status word.
class QmkHeap {
public:
    // Formats the area (creator tag 0); GetTop() is null when the area is null
    // or off an 8-byte boundary ("Illegal memory area @ %x") or too small
    // ("too small heap area @ %x").
    // The area stays the caller's.
    QmkHeap(void* top, QmUint32 size, QmUint32 align);
    ~QmkHeap();
    QmkHeap(const QmkHeap&) = delete;
    QmkHeap& operator=(const QmkHeap&) = delete;

    void*    Alloc(size_t size, PxAddr from = 0);  // null when nothing fits ("heap alloc fail @ %x")
    void     Free(void* payload, PxAddr from = 0);  // one reference, or the block
    QmBool   GetStatus(QmkHeapStatus* status, PxAddr from = 0);
    size_t   GetSize(PxAddr from = 0);
    size_t   GetAlign(PxAddr from = 0);
    QmBool   CheckConsistency(PxAddr from = 0);
    void*    FindFirstFreeBlock(PxAddr from = 0);  // the smallest free block
    void*    FindFirstUseBlock(PxAddr from = 0);   // the latest allocation
    QmUint32 CollectGarbage(PxHeapGcPreFunc pre, PxHeapGcPostFunc post, void* user, PxAddr from = 0);
    void*    GetTop() const { return _pTop; }

protected:
    // The area's header, or null after "Illegal heap area @ %x" (null top: quietly).
    _pxHeapHeader* Header(PxAddr from) const;
    void Fill(void* payload);

    void*    _pTop;                   // the formatted area; null when formatting failed
    QmUint32 _FillMode;               // QMK_HEAP_FILL_* bits; 0, and nothing in the runtime sets it
    QmUint32 _qmk_fill_random_seed;
    uint8_t  _qmk_fill_pattern;
    uint8_t  _qmk_fill_random_mask;
};

// ---- C interface over the global runtime heap ------------------------------------
// Without a global heap (runtime not started) allocation yields null (counted)
// and free does nothing; there is no fallback to system memory.
void*  QmkHeapAlloc(size_t size, PxAddr from = 0);
void*  QmkHeapAlign(size_t size, QmUint32 align, PxAddr from = 0);  // align ignored; not counted
void   QmkHeapFree(void* payload, PxAddr from = 0);
QmSint32 QmkHeapGetAllocNumber();  // calls to QmkHeapAlloc minus frees into the global heap

// Any heap block. A pointer that is no block gives "Illegal heap block @ %x" and 0/null.
void*            QmkHeapShare(void* payload, PxAddr from = 0);  // null at the share-count limit
size_t           QmkHeapGetBlockSize(void* payload, PxAddr from = 0);
QmkHeapBlockType QmkHeapGetBlockType(void* payload, PxAddr from = 0);  // never fails
PxAddr           QmkHeapGetAllocAddress(void* payload, PxAddr from = 0);
QmUint32         QmkHeapGetReferenceCount(void* payload, PxAddr from = 0);
QmUint64         QmkHeapGetBlockId(void* payload, PxAddr from = 0);
void*            QmkHeapFindNextBlock(void* payload, PxAddr from = 0);  // same list

// Process-wide fill settings; stored only, no runtime allocation reads them.
void QmkHeapSetFillMode(QmUint32 mode);
void QmkHeapSetFillPattern(uint8_t pattern, uint8_t randomMask);

QmkHeap* _qmkHeapSetGlobal(QmkHeap* heap);  // returns heap
QmkHeap* _qmkHeapGetGlobal();
void     _qmkHeapSystemInit();    // fill settings cleared, no global heap
void     _qmkHeapSystemFinish();  // the same
