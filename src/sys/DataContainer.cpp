// CDataContainer: a copy of one chunk under the resource object manager.
#include "DataContainer.h"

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

CDataContainer::~CDataContainer() = default;
