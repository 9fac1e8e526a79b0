// Fuzz entry for the bank-archive reader: any bytes, loaded as a heap block
// would hold them, are checked, and an archive that passes is walked whole.
#include "PxChunk.h"
#include "PxChunkArray.h"
#include "../FuzzExact.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

PxUint32 s_sink;

PxBool TouchChunk(PxChunk* chunk, PxChunkUtility*, void*, PxUint32)
{
    const auto* bytes = reinterpret_cast<const PxUint8*>(chunk);
    PxChunk head;
    memcpy(&head, chunk, sizeof head);
    for (PxUint64 i = 0; i < PxUint64(head.headsize) + head.size; ++i) s_sink += bytes[i];
    return PX_TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20)) return 0;
    const fuzzsupport::Exact words(data, size);   // reads past the input are caught
    auto* archive = reinterpret_cast<PxChunk*>(words.As<PxUint32>());
    const auto loaded = PxUint32(size);

    if (PxPXCA_Initialize(archive, nullptr, nullptr, 0, loaded)) {
        const PxSint32 lists = PxPXCA_GetNumList(archive);
        for (PxSint32 l = -1; l <= lists; ++l) {
            const PxSint32 count = PxPXCA_GetNumCnkUnderList(archive, l);
            for (PxSint32 s = -1; s <= count; ++s) {
                if (PxChunk* chunk = PxPXCA_GetCnk(archive, l, s)) TouchChunk(chunk, nullptr, nullptr, 0);
            }
        }
        s_sink += PxUint32(PxPXCA_GetNumCnkAll(archive));
        PxPXCA_Initialize(archive, nullptr, nullptr, 0, loaded);
        PxPXCA_ClrAdrInfo(archive, nullptr);
    }

    // The same bytes as a stream holding archives, through the registry.
    PxChunkUtility registry;
    const _t_PxChunkPlugin pxca = PxPXCA_GetPluginInfo();
    const _t_PxChunkPlugin touch = {PX_TAG('D', 'A', 'T', 'A'), &TouchChunk, &TouchChunk, &TouchChunk};
    registry.PluginAttach(&pxca);
    registry.PluginAttach(&touch);
    memcpy(words.As<PxUint32>(), data, size);
    if (registry.CnkListInitialize(archive, nullptr, 0, loaded)) {
        registry.CnkListRelease(archive, nullptr, 0, loaded);
        registry.CnkListClrAdrInfo(archive, nullptr, 0, loaded);
    }
    return 0;
}
