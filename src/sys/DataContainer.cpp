// CDataContainer: a copy of one chunk under the resource object manager.
#include "DataContainer.h"
#include "collision/collision_model.h"

namespace {

// The base copies header and data as the header gives them: a header shorter
// than a chunk header is not a chunk.
const PxChunk* Acceptable(const PxChunk* chunk)
{
    return chunk && chunk->headsize >= PX_CHUNK_HEADER_SIZE ? chunk : nullptr;
}

}  // namespace

CDataContainer::CDataContainer(const PxChunk* chunk) : DvContainer(Acceptable(chunk))
{
    SetTag(DATA_CONTAINER_TAG);
    if (CheckError()) return;
    if (!Acceptable(chunk)) {
        SetError();
        return;
    }
    SetType(DV_CONTAINER_TYPE_USER);
    SetTTL(1);
    SetReady();
}

// A collision model resolved in the chunk keeps views into it: they go with
// the chunk, and before a move (the model is resolved again where it lands).
void CDataContainer::ForgetViews()
{
    if (const PxChunk* c = GetChunk()) APCollisionModelReleaseRange(c, size_t(c->headsize) + c->size);
}

CDataContainer::~CDataContainer() { ForgetViews(); }
