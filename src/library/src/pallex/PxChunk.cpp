// Chunk streams: accessors, bounded searches and the plug-in registry.
#include "PxChunk.h"
#include "PxHeap.h"
#include "PxMemory.h"

#include <cstdio>
#include <cstring>

// ---- stream walk ------------------------------------------------------------------
namespace {

// Walks streams of variable-length chunks and runs per-tag hooks on them. WalkStream is the loop
// behind the searches, the size count and the registry's list calls, and its result tells whether
// it reached the end chunk, was stopped by the visitor or met a chunk it cannot accept. The
// registry holds its plug-ins in a small table of doubly linked lists; _runHook looks one up by
// tag and calls the chosen hook, and _runList does this along a stream. CnkListCopy builds on
// these: it clears addresses, measures, copies and initialises again.
enum class WalkEnd { EndChunk, Stopped, Bad };

// Visits the chunks of a stream from `first`, the end chunk last, until the
// visitor returns true. With a limit only chunks lying wholly inside it are
// visited; a header shorter than 16 bytes would not advance and ends the walk.
// Headers are copied out: a chunk after one of odd length is not word-aligned.
template <class Visit>
WalkEnd WalkStream(PxChunk* first, PxUint32 limit, Visit&& visit)
{
    // Offsets and lengths are 64-bit so that a large size cannot wrap past the limit test: 16 +
    // 0xFFFFFFFF would be 15 in 32 bits.
    PxUint64 offset = 0;
    for (;;) {
        // The whole header must fit before it is read. With limit 40 and offset 32, 48 is past the
        // limit and the walk ends as Bad.
        if (limit != 0 && offset + PX_CHUNK_HEADER_SIZE > limit) return WalkEnd::Bad;
        PxUint8* at = reinterpret_cast<PxUint8*>(first) + offset;
        PxChunk head;
        memcpy(&head, at, sizeof head);
        const PxUint64 length = PxUint64(head.headsize) + head.size;
        if (limit != 0 && offset + length > limit) return WalkEnd::Bad;
        const bool end = head.GetTag() == PX_CHUNK_TAG_EOFC;
        // The visitor runs before the end test, so a search can match the end chunk itself. The
        // step was taken from the copied header, so a visitor that changes the chunk does not
        // change where the walk goes next.
        if (visit(reinterpret_cast<PxChunk*>(at), head, end)) return WalkEnd::Stopped;
        if (end) return WalkEnd::EndChunk;
        if (head.headsize < PX_CHUNK_HEADER_SIZE) return WalkEnd::Bad;
        offset += length;
    }
}

PxChunk* SearchNth(PxChunk* stream, PxUint32 tag, PxSint32 n, PxUint32 limit)
{
    if (!stream || n < 0) return nullptr;
    PxChunk* found = nullptr;
    PxSint32 seen = 0;
    WalkStream(stream, limit, [&](PxChunk* chunk, const PxChunk& head, bool) {
        if (head.GetTag() != tag) return false;
        // Counts matches passed over: with n = 1 the first match sees 0 < 1 and is skipped, the
        // second sees 1 < 1 and is taken.
        if (seen++ < n) return false;
        found = chunk;
        return true;
    });
    return found;
}

}  // namespace

// ---- chunk accessors -----------------------------------------------------------------
PxUint32 PxChunk::GetTag() const { return PxMemUnifyValue32(tag); }
void PxChunk::SetTag(PxUint32 t) { tag = PxMemUnifyValue32(t); }

void PxChunk::SetTargetPlatform(PxUint32 p)
{
    // Only the low four bits change, and p is masked to them: 0x12 stores platform 2 and leaves
    // the other flags alone.
    systemflag = PxUint16((systemflag & ~PX_CHUNK_SYSTEMFLAG_PLATFORM) | (p & PX_CHUNK_SYSTEMFLAG_PLATFORM));
}

PxChunk* PxChunk::Search(PxUint32 t, PxUint32 limit) { return SearchNth(this, t, 0, limit); }
PxChunk* PxChunk::SearchNum(PxUint32 t, PxSint32 n, PxUint32 limit) { return SearchNth(this, t, n, limit); }

PxUint32 PxCnkGetTag(const PxChunk* chunk) { return chunk->tag; }
void PxCnkSetTag(PxChunk* chunk, PxUint32 word) { chunk->tag = word; }
PxUint32 PxCnkGetSize(const PxChunk* chunk) { return chunk->size; }
void PxCnkSetSize(PxChunk* chunk, PxUint32 size) { chunk->size = size; }
PxUint32 PxCnkGetHeadSize(const PxChunk* chunk) { return chunk->headsize; }
void PxCnkSetHeadSize(PxChunk* chunk, PxUint32 size) { chunk->headsize = size; }
void PxCnkSetSystemFlag(PxChunk* chunk, PxUint16 flag) { chunk->systemflag = flag; }
void PxCnkSetUserFlag(PxChunk* chunk, PxUint16 flag) { chunk->userflag = flag; }
PxUint32 PxCnkGetTargetPlatform(const PxChunk* chunk) { return chunk->GetTargetPlatform(); }
void* PxCnkGetData(PxChunk* chunk) { return chunk->GetData(); }
PxChunk* PxCnkGetNext(PxChunk* chunk) { return chunk->GetNext(); }

PxBool PxCnkWriteEOFCInfo(PxChunk* chunk)
{
    if (!chunk) return PX_FALSE;
    chunk->SetTag(PX_CHUNK_TAG_EOFC);
    chunk->size = 0;
    chunk->headsize = PX_CHUNK_HEADER_SIZE;
    chunk->systemflag = 0;
    chunk->userflag = 0;
    return PX_TRUE;
}

PxChunk* PxCnkSearch(PxChunk* stream, PxUint32 tag, PxUint32 size) { return SearchNth(stream, tag, 0, size); }

PxChunk* PxCnkSearchNum(PxChunk* stream, PxUint32 tag, PxSint32 n, PxUint32 size)
{
    return SearchNth(stream, tag, n, size);
}

// ---- plug-in registry ------------------------------------------------------------------
PxChunkUtility::PxChunkUtility() : _px_pPxCPList{}
{
    // The end chunk's tag gets an entry without hooks, so a hook run on an end chunk finds it and
    // calls nothing.
    const _t_PxChunkPlugin end = {PX_CHUNK_TAG_EOFC, nullptr, nullptr, nullptr};
    PluginAttach(&end);
}

PxChunkUtility::~PxChunkUtility() { PluginRemoveAll(); }

PxBool PxChunkUtility::PluginAttach(const _t_PxChunkPlugin* plugin)
{
    if (!plugin) return PX_FALSE;
    auto* entry = static_cast<_t_PxCPList*>(PxHeapAlloc(sizeof(_t_PxCPList), 0));
    if (!entry) return PX_FALSE;
    entry->pNext = nullptr;
    // The record is copied, so the caller's own need not outlive this call.
    entry->Plugin = *plugin;
    // 256 leaves 1 when divided by 5, so the bucket is the sum of the tag's bytes modulo 5. For
    // "EOFC" that is 69 + 79 + 70 + 67 = 285, bucket 0.
    _t_PxCPList** link = &_px_pPxCPList[plugin->Tag % PX_CHUNK_PLUGIN_HASH];
    _t_PxCPList* prev = nullptr;
    // New entries go to the tail and duplicates are accepted. A lookup starts at the head, so the
    // plug-in attached first for a tag wins.
    while (*link) {
        prev = *link;
        link = &(*link)->pNext;
    }
    entry->pPrev = prev;
    *link = entry;
    return PX_TRUE;
}

PxBool PxChunkUtility::PluginRemove(PxUint32 tag)
{
    // The reference makes head the table's own element, so unlinking a first entry updates the
    // table. One entry is removed per call; a later duplicate of the tag then takes over.
    for (_t_PxCPList*& head : _px_pPxCPList) {
        for (_t_PxCPList* e = head; e; e = e->pNext) {
            if (e->Plugin.Tag != tag) continue;
            if (e->pPrev) e->pPrev->pNext = e->pNext;
            else head = e->pNext;
            if (e->pNext) e->pNext->pPrev = e->pPrev;
            PxHeapFree(e, 0);
            return PX_TRUE;
        }
    }
    return PX_FALSE;
}

// Frees the entries only, without calling any plug-in's Release hook. The constructor's end chunk
// entry goes too.
PxBool PxChunkUtility::PluginRemoveAll()
{
    for (_t_PxCPList*& head : _px_pPxCPList) {
        while (head) {
            _t_PxCPList* next = head->pNext;
            PxHeapFree(head, 0);
            head = next;
        }
    }
    return PX_TRUE;
}

void PxChunkUtility::PluginPrintAllInformation() const
{
    printf("//***** PxChunkUtility Debug Informations. *****//\n");
    for (PxSint32 i = 0; i < PX_CHUNK_PLUGIN_HASH; ++i) {
        printf("Hash list No.%d\n", i);
        for (const _t_PxCPList* e = _px_pPxCPList[i]; e; e = e->pNext) {
            // "EOFC" therefore prints as CFOE.
            const PxUint32 t = e->Plugin.Tag;   // memory order: a constant-style tag shows last first
            printf("\tTag         : %c%c%c%c\n", char(t), char(t >> 8), char(t >> 16), char(t >> 24));
            printf("\tInitializer : %s\n", e->Plugin.Initialize ? "Exist" : "Not found");
            printf("\tReleaser    : %s\n", e->Plugin.Release ? "Exist" : "Not found");
            printf("\tClrAdrInfo  : %s\n", e->Plugin.ClrAdrInfo ? "Exist" : "Not found");
            printf("\n");
        }
    }
    fflush(stdout);
}

const _t_PxChunkPlugin* PxChunkUtility::_find(PxUint32 tag) const
{
    for (const _t_PxCPList* head : _px_pPxCPList) {
        for (const _t_PxCPList* e = head; e; e = e->pNext) {
            if (e->Plugin.Tag == tag) return &e->Plugin;
        }
    }
    return nullptr;
}

PxBool PxChunkUtility::_runHook(PxChunk* chunk, PxChunkHook _t_PxChunkPlugin::*hook, void* pointer,
                                PxUint32 parameter)
{
    if (!chunk) return PX_FALSE;
    PxUint32 stored;
    memcpy(&stored, chunk, sizeof stored);   // the chunk may not be word-aligned
    // Plug-in tags are kept as numbers, so the stored word is converted before the lookup.
    const _t_PxChunkPlugin* plugin = _find(PxMemUnifyValue32(stored));
    // A tag without a plug-in, or a plug-in without this hook, is no error. The hook's own result
    // is dropped, so the return value says only that the chunk was not null.
    if (plugin && plugin->*hook) (plugin->*hook)(chunk, this, pointer, parameter);
    return PX_TRUE;
}

PxBool PxChunkUtility::_runList(PxChunk* first, PxChunkHook _t_PxChunkPlugin::*hook, void* pointer,
                                PxUint32 parameter, PxUint32 limit)
{
    if (!first) return PX_FALSE;
    // Hooks are kept off the end chunk. When a later chunk proves bad the result is 0, but the
    // hooks already run on earlier chunks are not undone.
    const WalkEnd end = WalkStream(first, limit, [&](PxChunk* chunk, const PxChunk&, bool isEnd) {
        if (!isEnd) _runHook(chunk, hook, pointer, parameter);
        return false;
    });
    return end == WalkEnd::EndChunk;
}

PxBool PxChunkUtility::CnkInitialize(PxChunk* chunk, void* pointer, PxUint32 parameter)
{
    // The pointer to member picks which function pointer of the record is called, so one lookup
    // serves all three hooks.
    return _runHook(chunk, &_t_PxChunkPlugin::Initialize, pointer, parameter);
}

PxBool PxChunkUtility::CnkRelease(PxChunk* chunk, void* pointer, PxUint32 parameter)
{
    return _runHook(chunk, &_t_PxChunkPlugin::Release, pointer, parameter);
}

PxBool PxChunkUtility::CnkClrAdrInfo(PxChunk* chunk, void* pointer, PxUint32 parameter)
{
    return _runHook(chunk, &_t_PxChunkPlugin::ClrAdrInfo, pointer, parameter);
}

PxBool PxChunkUtility::CnkListInitialize(PxChunk* first, void* pointer, PxUint32 parameter, PxUint32 limit)
{
    return _runList(first, &_t_PxChunkPlugin::Initialize, pointer, parameter, limit);
}

PxBool PxChunkUtility::CnkListRelease(PxChunk* first, void* pointer, PxUint32 parameter, PxUint32 limit)
{
    return _runList(first, &_t_PxChunkPlugin::Release, pointer, parameter, limit);
}

PxBool PxChunkUtility::CnkListClrAdrInfo(PxChunk* first, void* pointer, PxUint32 parameter, PxUint32 limit)
{
    return _runList(first, &_t_PxChunkPlugin::ClrAdrInfo, pointer, parameter, limit);
}

PxChunk* PxChunkUtility::CnkListSearch(PxChunk* first, PxUint32 tag, PxSint32 n, PxUint32 limit)
{
    if (!first || n < 0) return nullptr;
    PxChunk* found = nullptr;
    PxSint32 seen = 0;
    WalkStream(first, limit, [&](PxChunk* chunk, const PxChunk& head, bool isEnd) {
        // Unlike PxCnkSearchNum, the end chunk never matches here, so asking for "EOFC" gives
        // null.
        if (isEnd || head.GetTag() != tag) return false;
        if (seen++ < n) return false;
        found = chunk;
        return true;
    });
    return found;
}

PxChunk* PxChunkUtility::CnkListGetNext(PxChunk* chunk)
{
    // After the last data chunk this returns the end chunk, and null only on the call after that.
    // No limit is taken, so the caller must know that the stream really continues.
    if (!chunk || chunk->GetTag() == PX_CHUNK_TAG_EOFC || chunk->headsize < PX_CHUNK_HEADER_SIZE) return nullptr;
    return chunk->GetNext();
}

PxUint32 PxChunkUtility::CnkListGetSize(PxChunk* first, PxUint32 limit)
{
    if (!first) return 0;
    PxUint64 total = 0;
    const WalkEnd end = WalkStream(first, limit, [&](PxChunk*, const PxChunk& head, bool) {
        // A chunk of 16 + 20 bytes followed by the end chunk counts 36 + 16 = 52.
        total += PxUint64(head.headsize) + head.size;
        return false;
    });
    // A sum that does not fit the 32-bit result is reported as 0, like a bad stream.
    if (end != WalkEnd::EndChunk || total > 0xFFFFFFFFu) return 0;
    return PxUint32(total);
}

PxBool PxChunkUtility::CnkListCopy(void* dst, PxChunk* stream, PxUint32 limit)
{
    if (!dst || !stream) return PX_FALSE;
    // The hooks work on the source in place, so the stream must be writable and nothing else may
    // use it during the copy. Clearing has to come first, or dst would receive addresses instead
    // of offsets.
    if (!CnkListClrAdrInfo(stream, nullptr, 0, limit)) return PX_FALSE;
    const PxUint32 size = CnkListGetSize(stream, limit);
    // Every byte: a chunk whose length is not a multiple of 4 keeps its tail.
    PxMemCopy(dst, stream, size);
    // Puts the source back into its usable form. The hooks get a null pointer and parameter 0
    // here, so they must be able to work without the values of the first initialisation.
    CnkListInitialize(stream, nullptr, 0, limit);
    return PX_TRUE;
}
