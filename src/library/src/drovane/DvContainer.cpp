// DvContainer: registration, image copy, release and deletion.
#include "DvContainer.h"
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "PxChunk.h"

// Ties a container to the current object manager: construction registers it and copies the image
// into the manager's heap, Destroy passes it to the manager, and the destructor frees the image. A
// constructor cannot return a failure, so it raises the error status instead. AllocateChunk fills
// the same image pointer later for a container built without one.
DvContainer::DvContainer(const void* chunk) : DvContainer(chunk, 0) {}

DvContainer::DvContainer(const void* chunk, size_t size)
    : _dv_prev(nullptr),
      _dv_next(nullptr),
      _dv_ttl(0),
      _dv_chunk(nullptr),
      _dv_manager(nullptr),
      _dv_stat(_STAT_FREE),
      _dv_id(0),
      _dv_type(DV_CONTAINER_TYPE_NONE)
{
    DvObjectManager* manager = _dvObjectManagerGetCurrent();
    if (!manager) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_MISSING);
        SetError();
        return;
    }
    _dv_manager = manager;
    // Registering comes before the copy, so a container whose copy fails has still been handed to
    // the manager.
    manager->_addContainer(this);
    if (chunk) {
        _dv_chunk = manager->_allocChunk(chunk, size);
        if (!_dv_chunk) SetError();
    }
}

DvContainer::~DvContainer()
{
    DvObjectManager* manager = _dvObjectManagerGetCurrent();
    if (!manager) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_MISSING);
        SetError();
        return;
    }
    // Owners never delete a registered container; should one do so, the
    // manager must not keep it on a list.
    if (_dv_stat != _STAT_FREE && _dv_manager == manager) manager->_unlink(this);
    if (_dv_chunk) manager->_freeChunk(_dv_chunk);
    _dv_chunk = nullptr;
}

void DvContainer::Destroy()
{
    if (DvObjectManager* manager = _dvObjectManagerGetCurrent()) manager->_destroyContainer(this);
}

PxUint32 DvContainer::GetTargetPlatform() const
{
    return _dv_chunk ? PxCnkGetTargetPlatform(static_cast<const PxChunk*>(_dv_chunk)) : 0;
}

PxBool DvContainer::AllocateChunk(size_t size)
{
    // Replacing an existing image would lose the pointer the destructor frees, so the call is
    // refused.
    if (_dv_chunk) return PX_FALSE;
    DvObjectManager* manager = _dvObjectManagerGetCurrent();
    if (!manager) return PX_FALSE;
    _dv_chunk = manager->_allocChunk(size);
    return _dv_chunk ? PX_TRUE : PX_FALSE;
}
