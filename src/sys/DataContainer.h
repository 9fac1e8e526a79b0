// CDataContainer: one bank chunk the engine does not interpret, kept as a
// copy of the chunk (header and data) so that the file buffer may go.
#pragma once
#include "PxBase.h"
#include "PxChunk.h"
#include "PxTypes.h"

constexpr PxSint32 DV_CONTAINER_TYPE_USER = 3;
constexpr PxUint32 DATA_CONTAINER_TAG = PX_TAG('D', 'C', 'N', 'T');

class CDataContainer : public PxBase {
public:
    // Copies the chunk; the Error status when the chunk is null, malformed or
    // the copy cannot be allocated.
    explicit CDataContainer(const PxChunk* chunk);
    ~CDataContainer() override;
    CDataContainer(const CDataContainer&) = delete;
    CDataContainer& operator=(const CDataContainer&) = delete;

    virtual void PreMoveChunk() {}
    virtual void PostMoveChunk() {}
    // Releases the container. Deletion is immediate until an object manager
    // with deferred deletion holds containers.
    virtual void Destroy();

    PxChunk* GetChunk() const { return m_pChunk; }
    void* GetData() const { return m_pChunk ? m_pChunk->GetData() : nullptr; }   // null without a chunk
    PxUint32 GetDataSize() const { return m_pChunk ? m_pChunk->GetSize() : 0; }
    PxSint32 GetContainerType() const { return m_ContainerType; }
    PxSint32 GetTimeToLive() const { return m_TimeToLive; }

private:
    PxChunk* m_pChunk;           // heap copy, owned
    PxSint32 m_ContainerType;
    PxSint32 m_TimeToLive;       // frames an object lingers after Destroy
};
