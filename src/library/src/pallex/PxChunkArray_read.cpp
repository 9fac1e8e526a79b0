// Chunk arrays: the reader. The archive stays in its file form; list and
// slot offsets are resolved against the archive's address on each query.
#include "PxChunkArray.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

PxUint32 LoadLE32(const PxChunk* archive, PxUint64 offset)
{
    PxUint32 v;
    memcpy(&v, reinterpret_cast<const PxUint8*>(archive) + offset, sizeof v);
    return v;
}

// An archive is read in place through word accesses, so it must lie on a word.
bool IsPxca(const PxChunk* archive)
{
    return archive && reinterpret_cast<uintptr_t>(archive) % 4 == 0 && archive->GetTag() == PX_CHUNK_TAG_PXCA;
}

bool IsInitialised(const PxChunk* archive)
{
    return IsPxca(archive) && (archive->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED);
}

PxUint64 ListEntry(const PxChunk* archive, PxUint32 list) { return PxUint64(archive->headsize) + 8 + 8 * PxUint64(list); }

// The bytes the archive's own header says it covers.
PxUint64 Extent(const PxChunk* archive) { return PxUint64(archive->headsize) + archive->size; }

// Whether [offset, offset + bytes) lies inside the archive's own extent.
bool Fits(const PxChunk* archive, PxUint64 offset, PxUint64 bytes)
{
    return archive->headsize >= PX_CHUNK_HEADER_SIZE && offset + bytes <= Extent(archive);
}

// Every offset and size of the archive against the bytes it lies in: the
// archive chunk itself, the list table, each list's slots exactly where the
// layout puts them, and the slots' chunks inside the archive in slot order,
// none overlapping another, as the writer lays them out. Disjoint chunks keep
// the marks that initialising an inner archive writes out of every other
// archive's tables.
bool CheckArchive(const PxChunk* archive, PxUint64 loaded)
{
    const PxUint64 end = Extent(archive);
    if (archive->headsize < PX_CHUNK_HEADER_SIZE || end > loaded) return false;
    if (PxUint64(archive->headsize) + 8 > end) return false;
    const PxUint32 lists = LoadLE32(archive, archive->headsize);
    PxUint64 slotAt = ListEntry(archive, 0) + 8 * PxUint64(lists);
    if (slotAt > end) return false;
    for (PxUint32 i = 0; i < lists; ++i) {
        const PxUint32 first = LoadLE32(archive, ListEntry(archive, i));
        const PxUint32 count = LoadLE32(archive, ListEntry(archive, i) + 4);
        if (count == 0) continue;
        if (first != slotAt) return false;
        slotAt += 4 * PxUint64(count);
        if (slotAt > end) return false;
    }
    const PxUint64 dataAt = slotAt;
    PxUint64 freeAt = dataAt;   // the end of the previous slot's chunk
    for (PxUint64 at = ListEntry(archive, 0) + 8 * PxUint64(lists); at < dataAt; at += 4) {
        const PxUint32 offset = LoadLE32(archive, at);
        if (offset == 0) continue;
        if (offset % 4 != 0 || offset < freeAt || offset + PxUint64(PX_CHUNK_HEADER_SIZE) > end) return false;
        const auto* chunk = reinterpret_cast<const PxChunk*>(reinterpret_cast<const PxUint8*>(archive) + offset);
        freeAt = offset + PxUint64(chunk->headsize) + chunk->size;
        if (chunk->headsize < PX_CHUNK_HEADER_SIZE || freeAt > end) return false;
    }
    return true;
}

// Calls visit(chunk) for each non-empty slot, list after list.
template <class Visit>
void ForEachChunk(PxChunk* archive, Visit&& visit)
{
    const PxSint32 lists = PxPXCA_GetNumList(archive);
    for (PxSint32 l = 0; l < lists; ++l) {
        const PxSint32 count = PxPXCA_GetNumCnkUnderList(archive, l);
        for (PxSint32 s = 0; s < count; ++s) {
            if (PxChunk* chunk = PxPXCA_GetCnk(archive, l, s)) visit(chunk);
        }
    }
}

PxBool InitializeHook(PxChunk* archive, PxChunkUtility* registry, void* pointer, PxUint32 parameter)
{
    // Inside a stream walk the chunk is known to lie wholly in the stream.
    if (!IsPxca(archive)) return PX_FALSE;
    return PxPXCA_Initialize(archive, registry, pointer, parameter, archive->headsize + archive->size);
}

}  // namespace

_t_PxChunkPlugin PxPXCA_GetPluginInfo()
{
    return _t_PxChunkPlugin{PX_CHUNK_TAG_PXCA, &InitializeHook, &PxPXCA_Release, &PxPXCA_ClrAdrInfo};
}

PxBool PxPXCA_Initialize(PxChunk* archive, PxChunkUtility* registry, void*, PxUint32, PxUint32 loadedSize)
{
    if (!archive || loadedSize < PX_CHUNK_HEADER_SIZE || !IsPxca(archive)) return PX_FALSE;
    if (!CheckArchive(archive, loadedSize)) {
        // A relocated bit that came with the bytes must not vouch for them.
        archive->systemflag &= PxUint16(~PX_CHUNK_SYSTEMFLAG_RELOCATED);
        return PX_FALSE;
    }
    if (archive->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED) return PX_TRUE;
    archive->systemflag |= PX_CHUNK_SYSTEMFLAG_RELOCATED;
    if (registry) ForEachChunk(archive, [&](PxChunk* chunk) { registry->CnkInitialize(chunk, nullptr, 0); });
    return PX_TRUE;
}

// The mark may have come with the file (an inner archive of a stream whose
// outer archive was marked): the walks below check the archive themselves.
PxBool PxPXCA_Release(PxChunk* archive, PxChunkUtility* registry, void*, PxUint32)
{
    if (registry && IsInitialised(archive) && CheckArchive(archive, Extent(archive))) {
        ForEachChunk(archive, [&](PxChunk* chunk) { registry->CnkRelease(chunk, nullptr, 0); });
    }
    return PX_TRUE;
}

PxBool PxPXCA_ClrAdrInfo(PxChunk* archive, PxChunkUtility* registry, void*, PxUint32)
{
    if (!IsPxca(archive)) return PX_FALSE;
    if (!(archive->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED)) return PX_TRUE;
    if (registry && CheckArchive(archive, Extent(archive))) {
        ForEachChunk(archive, [&](PxChunk* chunk) { registry->CnkClrAdrInfo(chunk, nullptr, 0); });
    }
    archive->systemflag &= PxUint16(~PX_CHUNK_SYSTEMFLAG_RELOCATED);
    return PX_TRUE;
}

// The queries bound every read by the archive's own extent, so an archive
// whose mark did not come from PxPXCA_Initialize is still read inside itself.
PxSint32 PxPXCA_GetNumList(PxChunk* archive)
{
    if (!IsInitialised(archive) || !Fits(archive, archive->headsize, 8)) return 0;
    const PxUint32 lists = LoadLE32(archive, archive->headsize);
    if (!Fits(archive, ListEntry(archive, 0), 8 * PxUint64(lists)) || lists > 0x7FFFFFFFu) return 0;
    return PxSint32(lists);
}

PxSint32 PxPXCA_GetNumCnkUnderList(PxChunk* archive, PxSint32 list)
{
    const PxSint32 lists = PxPXCA_GetNumList(archive);
    if (list < 0 || list >= lists) return 0;
    const PxUint32 first = LoadLE32(archive, ListEntry(archive, PxUint32(list)));
    const PxUint32 count = LoadLE32(archive, ListEntry(archive, PxUint32(list)) + 4);
    if (count == 0) return 0;
    if (first < ListEntry(archive, PxUint32(lists)) || !Fits(archive, first, 4 * PxUint64(count)) ||
        count > 0x7FFFFFFFu) {
        return 0;
    }
    return PxSint32(count);
}

PxSint32 PxPXCA_GetNumCnkAll(PxChunk* archive)
{
    PxSint64 total = 0;
    const PxSint32 lists = PxPXCA_GetNumList(archive);
    for (PxSint32 l = 0; l < lists; ++l) total += PxPXCA_GetNumCnkUnderList(archive, l);
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : PxSint32(total);
}

PxChunk* PxPXCA_GetCnk(PxChunk* archive, PxSint32 list, PxSint32 slot)
{
    if (slot < 0 || slot >= PxPXCA_GetNumCnkUnderList(archive, list)) return nullptr;
    const PxUint32 first = LoadLE32(archive, ListEntry(archive, PxUint32(list)));
    const PxUint32 offset = LoadLE32(archive, first + 4 * PxUint64(slot));
    if (offset == 0 || offset % 4 != 0 || !Fits(archive, offset, PX_CHUNK_HEADER_SIZE)) return nullptr;
    auto* chunk = reinterpret_cast<PxChunk*>(reinterpret_cast<PxUint8*>(archive) + offset);
    if (chunk->headsize < PX_CHUNK_HEADER_SIZE || !Fits(archive, offset, PxUint64(chunk->headsize) + chunk->size)) {
        return nullptr;
    }
    return chunk;
}

PxBool PxPXCA_PrintCnkInformation(PxChunk* archive, PxUint32 loadedSize)
{
    if (!IsInitialised(archive)) return PX_FALSE;
    printf("//***** PXCA Informations. *****//\n");
    const PxSint32 lists = PxPXCA_GetNumList(archive);
    for (PxSint32 l = 0; l < lists; ++l) {
        const PxSint32 count = PxPXCA_GetNumCnkUnderList(archive, l);
        printf("List No.%03d(%3d) : ", l, count);
        for (PxSint32 s = 0; s < count; ++s) {
            if (s != 0 && s % 5 == 0) printf("\n                   ");
            const PxChunk* chunk = PxPXCA_GetCnk(archive, l, s);
            if (chunk) {
                const auto* c = reinterpret_cast<const char*>(chunk);
                printf("[%c%c%c%c] ", c[0], c[1], c[2], c[3]);
            } else {
                printf("[----] ");
            }
        }
        printf("\n");
    }
    printf("\nSize\n");
    printf("  Header : %d\n", PxSint32(archive->headsize));
    printf("  Data   : %d\n", PxSint32(archive->size));
    const PxUint64 end = PxUint64(archive->headsize) + archive->size;
    PxUint64 total = end;
    PxChunk next{};
    if (end + PX_CHUNK_HEADER_SIZE <= loadedSize) {
        memcpy(&next, reinterpret_cast<const PxUint8*>(archive) + end, sizeof next);   // may be unaligned
    }
    if (end + PX_CHUNK_HEADER_SIZE <= loadedSize && next.GetTag() == PX_CHUNK_TAG_EOFC) {
        const PxUint64 length = PxUint64(next.headsize) + next.size;
        printf("  EOFC   : %d\n", PxSint32(length));
        total += length;
    } else {
        printf("  EOFC   : none\n");
    }
    printf("  Total  : %d\n", PxSint32(total));
    fflush(stdout);
    return PX_TRUE;
}
