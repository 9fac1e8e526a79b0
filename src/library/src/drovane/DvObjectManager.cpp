// The resource object manager: the manage and delete lists, image copies,
// the end-of-frame countdown and the heap compaction.
// Sections: [manager] [image copies] [compaction] [library] [facade]
#include "DvObjectManager.h"
#include "DvNotify.h"
#include "PxChunk.h"
#include "PxError.h"
#include "Node/qnBinChunk.h"
#include "harw/DvQnBinChunk.h"

#include <cinttypes>
#include <cstring>
#include <new>

namespace {

// ---- module state: the current manager, set by _dvObjectManagerInit ----
DvObjectManager* _dv_object_manager = nullptr;

constexpr PxUint32 kAnswerMove = 5;   // the heap's "move" bit (4) set
constexpr PxUint32 kAnswerKeep = 9;   // neither "move" nor "stop" (2)
constexpr PxUint32 kEmptyChunkTag = PX_TAG('E', 'M', 'P', 'T');
constexpr PxUint32 kManagerTag = PX_TAG('D', 'O', 'M', 'N');

// Reads four bytes, so a caller that knows its byte count must rule out shorter input first, as
// _allocChunk does.
bool IsQnImage(const void* chunk) { return std::memcmp(chunk, "QHIF", 4) == 0; }

// Images whose data hold addresses of their own bytes: a graphics-library
// file (resolved in place) or a chunk marked relocated. Nothing repoints
// those addresses after a move, so the compaction leaves such images alone.
bool HoldsInnerPointers(const void* chunk)
{
    // This test comes first because a graphics-library file does not start with a PxChunk header,
    // so its bytes must not be read as a systemflag.
    if (IsQnImage(chunk)) return true;
    return (static_cast<const PxChunk*>(chunk)->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED) != 0;
}

// A graphics-library file is sized by walking its chunks to "QEND", which
// needs the byte count the caller knows.
bool QnImageSize(const void* chunk, size_t bound, size_t* size)
{
    // The walk to the end chunk needs a limit, so an unknown bound is refused. A bound above 32
    // bits is clamped to fit the sizing call, and a size of 0 from that call counts as failure.
    if (bound == 0) return false;
    *size = DvQnGetResourceSize(chunk, bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : PxUint32(bound));
    return *size != 0;
}

void SyncDraw() {}   // nothing to wait for on this platform

}  // namespace

// ---- [manager] ------------------------------------------------------------------

DvObjectManager::DvObjectManager(PxHeap* heap)
    : _dv_heap(heap), _dv_manage_top(nullptr), _dv_delete_top(nullptr), _dv_collect_garbage_request(0),
      _dv_manage_count(0)
{
    SetTag(kManagerTag);
}

// Repeats whole server passes until the delete list is empty, so a container that needs several
// countdown steps gets them here. Containers destroyed by those deletions join the same list and
// are drained too.
DvObjectManager::~DvObjectManager()
{
    SyncDraw();
    while (_dv_delete_top) _server();
    _dv_delete_top = nullptr;
    if (_dv_manage_top || _dv_manage_count != 0) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_REMAIN_CONTAINER);
}

// Pushes the container at the head of the manage list. Only a free container is accepted: linking
// one that is already on a list would overwrite its neighbours' links and count it twice.
void DvObjectManager::_addContainer(DvContainer* c)
{
    if (c->_dv_stat != DvContainer::_STAT_FREE) return;
    c->_dv_prev = nullptr;
    c->_dv_next = _dv_manage_top;
    if (_dv_manage_top) _dv_manage_top->_dv_prev = c;
    _dv_manage_top = c;
    c->_dv_stat = DvContainer::_STAT_MANAGE;
    ++_dv_manage_count;
}

void DvObjectManager::_unlink(DvContainer* c)
{
    // The state selects the list head, so this must be read before the state is reset to free
    // below. Taking a reference lets the same code update either head.
    DvContainer*& top = c->_dv_stat == DvContainer::_STAT_KILL ? _dv_delete_top : _dv_manage_top;
    if (c->_dv_prev) c->_dv_prev->_dv_next = c->_dv_next;
    else if (top == c) top = c->_dv_next;
    if (c->_dv_next) c->_dv_next->_dv_prev = c->_dv_prev;
    c->_dv_prev = c->_dv_next = nullptr;
    c->_dv_stat = DvContainer::_STAT_FREE;
    // The count drops here and not in _destroyContainer, so it covers both lists. The test keeps
    // the unsigned value from wrapping below zero.
    if (_dv_manage_count > 0) --_dv_manage_count;
}

// Moves a container from the manage list to the delete list, where _server deletes it later. A
// second call for the same container finds the state already changed and does nothing.
void DvObjectManager::_destroyContainer(DvContainer* c)
{
    if (c->_dv_stat != DvContainer::_STAT_MANAGE) return;
    // The unlinking is written out instead of calling _unlink, which would also lower the count. A
    // managed container without a predecessor is the head, so no further test is needed.
    if (c->_dv_prev) c->_dv_prev->_dv_next = c->_dv_next;
    else _dv_manage_top = c->_dv_next;
    if (c->_dv_next) c->_dv_next->_dv_prev = c->_dv_prev;
    c->_dv_prev = nullptr;
    c->_dv_next = _dv_delete_top;
    if (_dv_delete_top) _dv_delete_top->_dv_prev = c;
    _dv_delete_top = c;
    c->_dv_stat = DvContainer::_STAT_KILL;
}

void DvObjectManager::_server()
{
    // Containers destroyed by a destructor that runs here go to the head and
    // wait for the next pass.
    DvContainer* c = _dv_delete_top;
    while (c) {
        // The successor is read first because c may be deleted in this round.
        DvContainer* const next = c->_dv_next;
        if (c->_decreaseTTL()) {
            // Taken off the list before the delete, so no neighbour or head still points at the
            // container while its destructor runs or after its memory is gone.
            _unlink(c);
            delete c;
        }
        c = next;
    }
}

// Walks the manage list only. The result is therefore lower than GetManageCount while destroyed
// containers still wait for deletion.
PxSint32 DvObjectManager::_getContainerCount() const
{
    PxSint32 n = 0;
    for (const DvContainer* c = _dv_manage_top; c; c = c->_dv_next) ++n;
    return n;
}

PxSint32 DvObjectManager::_getDestroyedContainerCount() const
{
    PxSint32 n = 0;
    for (const DvContainer* c = _dv_delete_top; c; c = c->_dv_next) ++n;
    return n;
}

// The delete list is searched as well, because a destroyed container keeps its place there until
// its countdown ends and its image may still be met by the compaction. The search is linear and
// runs for each block offered.
DvContainer* DvObjectManager::_findContainer(const void* chunk) const
{
    for (DvContainer* top : {_dv_manage_top, _dv_delete_top})
        for (DvContainer* c = top; c; c = c->_dv_next)
            if (c->_dv_chunk == chunk) return c;
    return nullptr;
}

// ---- [image copies] -------------------------------------------------------------

void* DvObjectManager::_allocChunk(const void* chunk, size_t bound)
{
    // A bound of 0 means the caller does not know the byte count, and the chunk header is then
    // taken at its word. With a bound, each read is preceded by a check that enough bytes exist:
    // four for the signature, then a full header.
    size_t size = 0;
    bool sized = true;
    if (bound != 0 && bound < 4) {
        sized = false;
    } else if (IsQnImage(chunk)) {
        sized = QnImageSize(chunk, bound, &size);
    } else if (bound != 0 && bound < PX_CHUNK_HEADER_SIZE) {
        sized = false;  // not even a chunk header to read
    } else {
        const auto* c = static_cast<const PxChunk*>(chunk);
        size = size_t(PxCnkGetHeadSize(c)) + PxCnkGetSize(c);
        // With a bound of 100, a header giving a head of 16 and data of 96 makes 112 and is
        // refused, since the copy would read 12 bytes past the input.
        if (bound != 0 && (size < PX_CHUNK_HEADER_SIZE || size > bound)) sized = false;
    }
    void* copy = sized ? (_dv_heap ? _dv_heap->Alloc(size) : PxHeapAlloc(size)) : nullptr;
    if (!copy) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_ALLOC_FAIL);
        return nullptr;
    }
    std::memcpy(copy, chunk, size);
    return copy;
}

void* DvObjectManager::_allocChunk(size_t size)
{
    // Rounds up to a multiple of 16 and adds 16 in front for the header: 20 becomes 32 and the
    // block takes 48 bytes. A size near the top of size_t wraps to a smaller value, which the
    // comparison below catches.
    const size_t rounded = (size + 15) & ~size_t(15);
    // The chunk header keeps the size in 32 bits.
    void* block = rounded >= size && rounded <= 0xFFFFFFFFu - 16
                      ? (_dv_heap ? _dv_heap->Alloc(rounded + 16) : PxHeapAlloc(rounded + 16))
                      : nullptr;
    if (!block) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_ALLOC_FAIL);
        return nullptr;
    }
    auto* c = static_cast<PxChunk*>(block);
    PxCnkSetTag(c, kEmptyChunkTag);
    // The header records the rounded size, not the requested one. The data after the header is
    // left uninitialised.
    PxCnkSetSize(c, PxUint32(rounded));
    PxCnkSetHeadSize(c, PX_CHUNK_HEADER_SIZE);
    PxCnkSetSystemFlag(c, 0);
    PxCnkSetUserFlag(c, 0);
    return block;
}

void DvObjectManager::_freeChunk(void* chunk)
{
    if (!chunk) return;
    // The release call works on the image itself, so it must come before the memory is given back.
    if (IsQnImage(chunk)) qnBinReleaseImage(chunk);
    if (_dv_heap) _dv_heap->Free(chunk);
    else PxHeapFree(chunk);
}

// ---- [compaction] ---------------------------------------------------------------

void DvObjectManager::_collectGarbage()
{
    SyncDraw();
    PxHeapStatus stat{};
#if PX_DEBUG
    PxPrint("---- Object Manager trys to collect garbages on Object buffer. ----\n");
    if (_dv_heap) {
        _dv_heap->GetStatus(&stat);
        PxPrint("Free largest/total = %d/%d\n", PxSint32(stat.free_max), PxSint32(stat.free));
    }
#endif
    // Only an object heap is compacted; on the global heap the result is 0 moves. The callbacks
    // get no argument and find the manager through the module state, so this manager must be the
    // current one.
    const PxUint32 moved = _dv_heap ? _dv_heap->CollectGarbage(_dvObjectManagerCollectGarbagePreCB,
                                                                _dvObjectManagerCollectGarbagePostCB, nullptr, 0)
                                    : 0;
#if PX_DEBUG
    if (moved > 0) {
        _dv_heap->GetStatus(&stat);
        PxPrint("Done.\nFree largest/total = %d/%d\n", PxSint32(stat.free_max), PxSint32(stat.free));
        PxPrint("---- Finished. (move %d blocks) ----\n", PxSint32(moved));
    } else {
        PxPrint("---- Finished. (no effects) ----\n");
    }
#else
    (void)moved;
    (void)stat;
#endif
}

PxUint32 DvObjectManager::_preMove(void* src, void* dst)
{
    if (DvContainer* c = _findContainer(src)) {
        // Checked before PreMoveChunk, so a container is not told of a move that will not happen.
        if (HoldsInnerPointers(src)) return kAnswerKeep;
        c->PreMoveChunk(src, dst);
        return kAnswerMove;
    }
#if PX_DEBUG
    PxPrint("**** Object Manager Garbage Collection System Warning ****\n");
    PxPrint("System found an non-container block on Object buffer.\n");
    PxPrint("Block address is 0x%016" PRIxPTR ", which was allocated at 0x%08x.\n", uintptr_t(src),
            unsigned(PxHeapGetAllocAddress(src)));
#endif
    // A block without a container has nobody to receive its new address, so it stays. Blocks from
    // DvObjectManagerAllocBuffer end up here.
    return kAnswerKeep;
}

void DvObjectManager::_postMove(void* src, void* dst)
{
    DvContainer* c = _findContainer(src);
    if (!c) {
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_UNEXPECTED_ERROR);
        return;
    }
    // The container is still registered under the old address during this call, which is also how
    // it was found. Its image pointer changes only afterwards.
    c->PostMoveChunk(src, dst);
    c->_dv_chunk = dst;
}

PxUint32 _dvObjectManagerCollectGarbagePreCB(void* src, void* dst, void*)
{
    return _dv_object_manager ? _dv_object_manager->_preMove(src, dst) : kAnswerKeep;
}

void _dvObjectManagerCollectGarbagePostCB(void* src, void* dst, void*)
{
    if (_dv_object_manager) _dv_object_manager->_postMove(src, dst);
    else DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_UNEXPECTED_ERROR);
}

// ---- [library] ------------------------------------------------------------------

PxBool _dvObjectManagerOpenLibrary()
{
    // Opened again while a manager lives (a second user of the library in
    // the process): the manager stays current, neither dropped nor leaked.
    return PX_TRUE;
}

// A second manager is refused and the current one stays in use. The non-throwing new turns lack of
// memory into a reported failure.
PxBool _dvObjectManagerInit(PxHeap* heap)
{
    if (_dv_object_manager) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_EXIST);
        return PX_FALSE;
    }
    _dv_object_manager = new (std::nothrow) DvObjectManager(heap);
    if (!_dv_object_manager) {
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_OBJMANAGER_INIT);
        return PX_FALSE;
    }
    return PX_TRUE;
}

PxBool _dvObjectManagerServer()
{
    DvObjectManager* manager = _dv_object_manager;
    if (!manager) return PX_FALSE;
    // Deletions come first, so the images they free leave gaps that a compaction in the same pass
    // can close.
    manager->_server();
    if (manager->GetCollectGarbageRequest()) {
        // Cleared before the run, so a request made during the compaction is kept for the next
        // pass. Several requests between two passes lead to one compaction.
        manager->SetCollectGarbageRequest(0);
        manager->_collectGarbage();
    }
    return PX_TRUE;
}

PxBool _dvObjectManagerFinish()
{
    if (!_dv_object_manager) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_MISSING);
        return PX_FALSE;
    }
    // The containers deleted by the destructor free their images through the
    // current manager: it stays current until it is gone.
    delete _dv_object_manager;
    _dv_object_manager = nullptr;
    return PX_TRUE;
}

// Fails while a manager exists, so _dvObjectManagerFinish has to come first.
PxBool _dvObjectManagerCloseLibrary()
{
    if (_dv_object_manager) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_REMAIN);
        return PX_FALSE;
    }
    return PX_TRUE;
}

DvObjectManager* _dvObjectManagerGetCurrent() { return _dv_object_manager; }

// ---- [facade] -------------------------------------------------------------------

#if PX_DEBUG
#define DV_OBJMANAGER_CHECK()                                                                  \
    do {                                                                                       \
        if (!_dv_object_manager) _pxErrorAssertStop("_dv_object_manager != 0", "dv_objmanager", __LINE__); \
    } while (0)
#else
// The check vanishes in this configuration, so the null tests in the functions below are what
// yields the neutral answer.
#define DV_OBJMANAGER_CHECK() ((void)0)
#endif

PxSint32 DvObjectManagerGetContainerCount()
{
    DV_OBJMANAGER_CHECK();
    return _dv_object_manager ? _dv_object_manager->_getContainerCount() : 0;
}

PxSint32 DvObjectManagerGetDestroyedContainerCount()
{
    DV_OBJMANAGER_CHECK();
    return _dv_object_manager ? _dv_object_manager->_getDestroyedContainerCount() : 0;
}

PxBool DvObjectManagerGetHeapStatus(PxHeapStatus* stat)
{
    DV_OBJMANAGER_CHECK();
    // Without a manager the caller's structure is left untouched. With one it is zeroed first, so
    // a manager on the global heap gives all zeros and still succeeds.
    if (!_dv_object_manager) return PX_FALSE;
    *stat = PxHeapStatus{};
    if (PxHeap* heap = _dv_object_manager->GetHeap()) heap->GetStatus(stat);
    return PX_TRUE;
}

PxHeap* DvObjectManagerGetHeap()
{
    DV_OBJMANAGER_CHECK();
    return _dv_object_manager ? _dv_object_manager->GetHeap() : nullptr;
}

// Only raises the request, so no image moves during this call; addresses held by the caller stay
// valid until the server pass.
void DvObjectManagerCollectGarbage()
{
    DV_OBJMANAGER_CHECK();
    if (_dv_object_manager) _dv_object_manager->SetCollectGarbageRequest(1);
}

// Returns a bare block with no chunk header and no container, unlike _allocChunk, and a failed
// allocation is not reported here.
void* DvObjectManagerAllocBuffer(size_t size)
{
    DV_OBJMANAGER_CHECK();
    if (!_dv_object_manager) return nullptr;
    PxHeap* heap = _dv_object_manager->GetHeap();
    return heap ? heap->Alloc(size) : PxHeapAlloc(size);
}

void DvObjectManagerFreeBuffer(void* ptr)
{
    DV_OBJMANAGER_CHECK();
    // Without a manager the block's heap is unknown: it is left alone.
    if (_dv_object_manager && ptr) _dv_object_manager->_freeChunk(ptr);
}
