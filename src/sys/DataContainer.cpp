// CDataContainer: a heap copy of one chunk.
#include "DataContainer.h"
#include "PxHeap.h"
#include "PxMemory.h"
#include "collision/collision_model.h"

CDataContainer::CDataContainer(const PxChunk* chunk) : m_pChunk(nullptr), m_ContainerType(0), m_TimeToLive(0)
{
    SetTag(DATA_CONTAINER_TAG);
    if (!chunk || chunk->headsize < PX_CHUNK_HEADER_SIZE) {
        SetError();
        return;
    }
    const PxUint64 bytes = PxUint64(chunk->headsize) + chunk->size;
    m_pChunk = static_cast<PxChunk*>(PxHeapAlloc(size_t(bytes)));
    if (!m_pChunk) {
        SetError();
        return;
    }
    PxMemCopy(m_pChunk, chunk, size_t(bytes));
    m_ContainerType = DV_CONTAINER_TYPE_USER;
    m_TimeToLive = 1;
    SetReady();
}

CDataContainer::~CDataContainer()
{
    if (!m_pChunk) return;
    // A collision model resolved in this chunk keeps views into it.
    APCollisionModelReleaseRange(m_pChunk, size_t(m_pChunk->headsize) + m_pChunk->size);
    PxHeapFree(m_pChunk);
}

void CDataContainer::Destroy() { delete this; }
