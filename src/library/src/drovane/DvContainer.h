// DvContainer: the base of every engine resource. A container copies its file
// image into the object heap, stays registered with the one resource object
// manager for its whole life and is never deleted by its owner: Destroy hands
// it to the manager, which deletes it once its time to live has run out.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

#include <cstddef>

class DvObjectManager;

enum DvContainerType : PxSint32 {
    DV_CONTAINER_TYPE_NONE              = 0,
    DV_CONTAINER_TYPE_ZANTREL           = 1,
    DV_CONTAINER_TYPE_ZANTREL_COLLISION = 2,
    DV_CONTAINER_TYPE_USER              = 3,
};

class DvContainer : public PxBase {
public:
    enum DvContainerStatus : PxSint32 {
        _STAT_FREE   = 0,   // not registered
        _STAT_MANAGE = 1,   // on the manage list
        _STAT_KILL   = 2,   // on the delete list
    };

    // Registers with the current manager and copies the image (null: none).
    // No manager, or a copy that failed: the Error status bit; derived
    // constructors then skip their own set-up.
    explicit DvContainer(const void* chunk);
    // The same for an image of size bytes: a graphics-library file is read
    // within them (the one-argument form does not copy such a file).
    DvContainer(const void* chunk, size_t size);
    ~DvContainer() override;   // frees the image copy
    DvContainer(const DvContainer&) = delete;
    DvContainer& operator=(const DvContainer&) = delete;

    // Around a move of the image by the heap compaction.
    virtual void PreMoveChunk(void* src, const void* dst) = 0;
    virtual void PostMoveChunk(const void* src, void* dst) = 0;
    // Hands the container to the manager's delete list; usable until deleted.
    // A second call, or one on a container that was never registered, does
    // nothing.
    virtual void Destroy();
    // The low 4 bits of the image's chunk system flag; 0 without an image.
    virtual PxUint32 GetTargetPlatform() const;
    virtual PxUint32 GetVersion() const { return 0; }

    void* GetChunk() const { return _dv_chunk; }
    // An empty "EMPT" chunk of at least size data bytes for a container
    // without an image; false when it has one or the heap is full.
    PxBool AllocateChunk(size_t size);
    // End-of-frame services survived after Destroy; 0 at construction.
    void SetTTL(PxSint32 ttl) { _dv_ttl = ttl; }
    PxSint32 GetTTL() const { return _dv_ttl; }
    void SetType(DvContainerType type) { _dv_type = type; }
    DvContainerType GetType() const { return _dv_type; }

    // The manager's side.
    // True when due. Any negative TTL is due at once; the lowest one has nothing below it.
    PxBool _decreaseTTL()
    {
        if (_dv_ttl < 0) return PX_TRUE;
        return --_dv_ttl < 0;
    }
    void _setManageStatus(DvContainerStatus stat) { _dv_stat = stat; }
    DvContainerStatus _getManageStatus() const { return _dv_stat; }

private:
    friend class DvObjectManager;

    DvContainer*      _dv_prev;   // neighbours on the manage or delete list
    DvContainer*      _dv_next;
    PxSint32          _dv_ttl;
    void*             _dv_chunk;  // the image copy in the object heap
    DvObjectManager*  _dv_manager;
    DvContainerStatus _dv_stat;
    PxUint64          _dv_id;     // 0; not otherwise assigned
    DvContainerType   _dv_type;
};
