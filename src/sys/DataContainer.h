// CDataContainer: one bank chunk the engine does not interpret, kept as a
// copy of the chunk (header and data) in the resource object manager's heap,
// so that the file buffer may go. Released with Destroy: the manager deletes
// it one end of frame later.
#pragma once
#include "DvContainer.h"
#include "PxChunk.h"
#include "PxTypes.h"

constexpr PxUint32 DATA_CONTAINER_TAG = PX_TAG('D', 'C', 'N', 'T');

class CDataContainer : public DvContainer {
public:
    // Copies the chunk; the Error status when the chunk is null or malformed,
    // there is no object manager or the copy cannot be allocated.
    explicit CDataContainer(const PxChunk* chunk);
    ~CDataContainer() override;

    // Nothing in the chunk points into itself.
    void PreMoveChunk(void*, const void*) override { ForgetViews(); }
    void PostMoveChunk(const void*, void*) override {}

    PxChunk* GetChunk() const { return static_cast<PxChunk*>(DvContainer::GetChunk()); }
    void* GetData() const { return GetChunk() ? GetChunk()->GetData() : nullptr; }   // null without a chunk
    PxUint32 GetDataSize() const { return GetChunk() ? GetChunk()->GetSize() : 0; }
    DvContainerType GetContainerType() const { return GetType(); }
    PxSint32 GetTimeToLive() const { return GetTTL(); }

private:
    void ForgetViews();
};
