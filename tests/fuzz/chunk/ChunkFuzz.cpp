// Fuzz entry for the chunk-stream walks: searches and registry walks over
// any bytes, bounded by their size; every chunk handed out must lie inside.
#include "PxChunk.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both bounds are set for each input before any walk starts, because Hook reaches them through
// CheckInside.
const PxUint8* s_begin;
const PxUint8* s_end;

void CheckInside(const PxChunk* chunk)
{
    if (!chunk) return;
    const auto* at = reinterpret_cast<const PxUint8*>(chunk);
    // The header is copied out since a chunk may start at an unaligned address.
    PxChunk head;
    memcpy(&head, chunk, sizeof head);
    // Ending exactly at s_end is allowed: a 16-byte header with 8 data bytes at offset 0 passes in
    // a 24-byte input and aborts in a 23-byte one.
    if (at < s_begin || at + PxUint64(head.headsize) + head.size > s_end) abort();
}

PxBool Hook(PxChunk* chunk, PxChunkUtility*, void*, PxUint32)
{
    CheckInside(chunk);
    return PX_TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<PxUint8> bytes(data, data + size);
    auto* stream = reinterpret_cast<PxChunk*>(bytes.data());
    const auto limit = PxUint32(size);
    s_begin = bytes.data();
    s_end = bytes.data() + size;
    // Must come before data[size - 1] is read below.
    if (size == 0) return 0;

    PxUint32 tag = PX_CHUNK_TAG_EOFC;
    if (size >= 4) {
        memcpy(&tag, data, 4);
        // On a little-endian host the bytes 4D 45 53 48 become 0x4D455348.
        tag = __builtin_bswap32(tag);
    }
    const PxSint32 n = PxSint32(data[size - 1] % 4);
    CheckInside(PxCnkSearch(stream, PX_CHUNK_TAG_EOFC, limit));
    CheckInside(PxCnkSearchNum(stream, tag, n, limit));

    PxChunkUtility registry;
    const _t_PxChunkPlugin plugin = {tag, &Hook, &Hook, &Hook};
    registry.PluginAttach(&plugin);
    registry.CnkListInitialize(stream, nullptr, 0, limit);
    CheckInside(registry.CnkListSearch(stream, tag, n, limit));
    const PxUint32 total = registry.CnkListGetSize(stream, limit);
    // Checked first, as the memcmp below reads total bytes from the input's copy.
    if (total > limit) abort();
    if (total != 0) {
        std::vector<PxUint8> copy(total);
        if (!registry.CnkListCopy(copy.data(), stream, limit)) abort();
        if (memcmp(copy.data(), bytes.data(), total) != 0) abort();
    }
    return 0;
}
