// Where a movie's decoder work comes from: memory blocks and framework
// heaps registered with limits and priorities (lower values tried first),
// falling back to the framework allocator; and VlSfdSimple, the one-object
// player the game uses (display + work over one shared control).
#pragma once
#include "sofdec/VlSfdControl.h"
#include "sofdec/VlSfdDisplay.h"

class PxHeap;

enum _wkType {
    _WKTYPE_PALLEX = 0,   // the framework allocator
    _WKTYPE_HEAP   = 1,   // a registered heap
    _WKTYPE_ADDR   = 2,   // a registered memory block
};

class VlSfdWork : public virtual VlSfdControl {
public:
    VlSfdWork();
    ~VlSfdWork() override;   // every piece must be back; then unregisters all

    PxBool RegistHeap(PxHeap* heap, PxUint32 maxSum, PxUint32 maxOne, PxUint32 minOne, PxUint32 priority);
    PxBool UnregistHeap(PxHeap* heap);
    PxBool UnregistHeap();
    PxBool RegistMemory(void* buf, PxUint32 size, PxUint32 maxOne, PxUint32 minOne, PxUint32 priority);
    PxBool UnregistMemory(void* buf);
    PxBool UnregistMemory();
    void*  AllocWork(PxUint32 size, PxUint32 align) override;
    void   FreeWork(void* ptr) override;
    PxBool IsWorkDivide(PxUint32 size) override;
    void   ShowWorkInfo() const;

    // For tests and diagnostics: the source type of a live piece, -1 when unknown.
    PxSint32 GetWorkType(const void* ptr) const;
    PxUint32 GetMemoryUse(const void* buf) const;   // use_size of a registered block
    PxUint32 GetHeapUse(const PxHeap* heap) const;

private:
    struct _heapInfo {
        PxHeap*    heap;
        PxUint32   max_sum;
        PxUint32   max_one;
        PxUint32   min_one;
        PxUint32   use_size;
        _heapInfo* next;
        _heapInfo* prev;
        PxUint32   priority;
    };
    struct _memInfo {
        PxUint8*  buf;
        PxUint32  bufsize;
        PxUint32  max_one;
        PxUint32  min_one;
        PxUint32  use_size;
        _memInfo* next;
        _memInfo* prev;
        PxUint32  priority;
    };
    struct _workList {
        _wkType    wktype;
        void*      ptr;
        PxUint32   size;
        void*      work;
        PxUint32   work_size;
        _workList* next;
        _workList* prev;
        PxUint32   _reserve;
    };

    template <class T> static void _unlink(T*& head, T* e);
    template <class T> static void _insertSorted(T*& head, T* e);
    PxBool _heapInUse(const _heapInfo* h) const;
    PxBool _memInUse(const _memInfo* m) const;

    _heapInfo* vl_heap_list;
    _memInfo*  vl_mem_list;
    _workList* vl_work_list;
};

class VlSfdSimple : public VlSfdDisplay, public VlSfdWork {
public:
    VlSfdSimple(const char* dir, const char* fname);
    VlSfdSimple(PxAfsManager* ptman, PxSint32 fid);
    VlSfdSimple(const void* data, PxUint32 dsize);
    ~VlSfdSimple() override;   // kit resources first, while the work part can take its work back

    void ShowInfo() const;
};
