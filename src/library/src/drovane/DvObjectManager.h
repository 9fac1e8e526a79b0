// The resource object manager: owns every container from registration to its
// late deletion, copies container images into the object heap (the global
// heap when it has none) and compacts that heap on request. One manager at a
// time, created and run by the render system.
#pragma once
#include "DvContainer.h"
#include "PxHeap.h"

class DvObjectManager : public PxBase {
public:
    explicit DvObjectManager(PxHeap* heap);   // null: the global heap
    // Deletes every destroyed container, whatever its time to live; reports
    // containers still managed (they are not deleted).
    ~DvObjectManager() override;
    DvObjectManager(const DvObjectManager&) = delete;
    DvObjectManager& operator=(const DvObjectManager&) = delete;

    void  _addContainer(DvContainer* container);
    void  _destroyContainer(DvContainer* container);
    // A copy of an image; null on failure (reported). A graphics-library
    // file is sized by its "QEND" chunk within bound bytes; without a bound
    // (0) such a file is not copied. A chunk image must fit in a given bound.
    void* _allocChunk(const void* chunk, size_t bound = 0);
    void* _allocChunk(size_t size);         // an empty chunk; null on failure (reported)
    void  _freeChunk(void* chunk);
    // One end-of-frame service: the delete list's countdown and deletions.
    void  _server();
    void  _collectGarbage();
    // The compaction's callbacks for one block: the answer 5 or 9, and the
    // container's image repointed after the move.
    PxUint32 _preMove(void* src, void* dst);
    void     _postMove(void* src, void* dst);
    void  _unlink(DvContainer* container);   // from whichever list it is on
    PxSint32 _getContainerCount() const;
    PxSint32 _getDestroyedContainerCount() const;

    PxHeap* GetHeap() const { return _dv_heap; }
    PxUint64 GetManageCount() const { return _dv_manage_count; }
    PxBool GetCollectGarbageRequest() const { return _dv_collect_garbage_request; }
    void SetCollectGarbageRequest(PxBool on) { _dv_collect_garbage_request = on; }
    // The container whose image starts at chunk, on either list; null for none.
    DvContainer* _findContainer(const void* chunk) const;

private:
    PxHeap*      _dv_heap;
    DvContainer* _dv_manage_top;   // most recently registered first
    DvContainer* _dv_delete_top;   // most recently destroyed first
    PxBool       _dv_collect_garbage_request;
    PxUint64     _dv_manage_count;
};

// ---- library level: the render system's calls ----
PxBool _dvObjectManagerOpenLibrary();
PxBool _dvObjectManagerInit(PxHeap* heap);
PxBool _dvObjectManagerServer();   // countdown, then a requested compaction
PxBool _dvObjectManagerFinish();
PxBool _dvObjectManagerCloseLibrary();
DvObjectManager* _dvObjectManagerGetCurrent();

// The heap's compaction protocol: 5 moves the block, 9 leaves it in place.
PxUint32 _dvObjectManagerCollectGarbagePreCB(void* src, void* dst, void* arg);
void     _dvObjectManagerCollectGarbagePostCB(void* src, void* dst, void* arg);

// ---- public facade on the current manager ----
// Debug configuration: without a manager each stops with the framework's
// assertion; release: the neutral answer.
PxSint32 DvObjectManagerGetContainerCount();
PxSint32 DvObjectManagerGetDestroyedContainerCount();
PxBool   DvObjectManagerGetHeapStatus(PxHeapStatus* stat);   // all zero without an object heap
PxHeap*  DvObjectManagerGetHeap();
void     DvObjectManagerCollectGarbage();   // runs in the next server pass
void*    DvObjectManagerAllocBuffer(size_t size);
void     DvObjectManagerFreeBuffer(void* ptr);
