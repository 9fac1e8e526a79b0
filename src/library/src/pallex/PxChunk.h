// Chunk streams: the 16-byte chunk header every framework data file is made
// of, the end chunk "EOFC", accessors and searches over a stream, and
// PxChunkUtility, a registry of per-tag hooks applied to chunks and streams.
//
// Tags are passed as numbers whose most significant byte is the first
// character ("EOFC" == 0x454F4643) and stored as the characters in reading
// order; the PxCnkGetTag/PxCnkSetTag pair reads and writes the stored word.
//
// Walks over a stream that came from a file take its byte size and never
// look past it; size 0 walks a stream built in memory up to its end chunk.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

#include <cstddef>

constexpr PxUint16 PX_CHUNK_SYSTEMFLAG_RELOCATED = 0x100;   // offsets turned into addresses
constexpr PxUint16 PX_CHUNK_SYSTEMFLAG_PLATFORM  = 0x000F;  // target platform
constexpr PxUint32 PX_CHUNK_HEADER_SIZE = 16;
constexpr PxUint32 PX_CHUNK_TAG_EOFC = PX_TAG('E', 'O', 'F', 'C');

struct PxChunk {
    PxUint32 tag;         // four characters in reading order
    PxUint32 size;        // data bytes after the header
    PxUint32 headsize;    // header bytes: 16, or more with extra header data
    PxUint16 systemflag;  // bits 0-3 target platform, bit 8 relocated
    PxUint16 userflag;    // the chunk owner's

    PxUint32 GetTag() const;
    void     SetTag(PxUint32 t);
    PxUint32 GetSize() const { return size; }
    void     SetSize(PxUint32 s) { size = s; }
    PxUint32 GetHeadSize() const { return headsize; }
    void     SetHeadSize(PxUint32 s) { headsize = s; }
    PxUint16 GetSystemFlag() const { return systemflag; }
    void     SetSystemFlag(PxUint16 f) { systemflag = f; }
    PxUint16 GetUserFlag() const { return userflag; }
    void     SetUserFlag(PxUint16 f) { userflag = f; }
    PxUint32 GetTargetPlatform() const { return systemflag & PX_CHUNK_SYSTEMFLAG_PLATFORM; }
    void     SetTargetPlatform(PxUint32 p);
    void*    GetData() { return reinterpret_cast<PxUint8*>(this) + headsize; }
    PxChunk* GetNext() { return reinterpret_cast<PxChunk*>(reinterpret_cast<PxUint8*>(this) + headsize + size); }
    PxChunk* GetHeader() { return this; }
    // This chunk taken as the start of a stream of `limit` bytes (0: to its end chunk).
    PxChunk* Search(PxUint32 t, PxUint32 limit);
    PxChunk* SearchNum(PxUint32 t, PxSint32 n, PxUint32 limit);
};
static_assert(sizeof(PxChunk) == 16);
static_assert(offsetof(PxChunk, size) == 4 && offsetof(PxChunk, headsize) == 8);
static_assert(offsetof(PxChunk, systemflag) == 12 && offsetof(PxChunk, userflag) == 14);

// ---- C accessors ----------------------------------------------------------------
PxUint32 PxCnkGetTag(const PxChunk* chunk);        // the stored word unchanged
void     PxCnkSetTag(PxChunk* chunk, PxUint32 word);
PxUint32 PxCnkGetSize(const PxChunk* chunk);
void     PxCnkSetSize(PxChunk* chunk, PxUint32 size);
PxUint32 PxCnkGetHeadSize(const PxChunk* chunk);
void     PxCnkSetHeadSize(PxChunk* chunk, PxUint32 size);
void     PxCnkSetSystemFlag(PxChunk* chunk, PxUint16 flag);
void     PxCnkSetUserFlag(PxChunk* chunk, PxUint16 flag);
PxUint32 PxCnkGetTargetPlatform(const PxChunk* chunk);
void*    PxCnkGetData(PxChunk* chunk);
PxChunk* PxCnkGetNext(PxChunk* chunk);             // no test for the end chunk
PxBool   PxCnkWriteEOFCInfo(PxChunk* chunk);       // 16 bytes; 0 for null
// The first (n-th, from 0) chunk with the tag, the end chunk included. With a
// size, only chunks lying wholly within the first size bytes are looked at.
PxChunk* PxCnkSearch(PxChunk* stream, PxUint32 tag, PxUint32 size);
PxChunk* PxCnkSearchNum(PxChunk* stream, PxUint32 tag, PxSint32 n, PxUint32 size);

// ---- plug-in registry ---------------------------------------------------------------
class PxChunkUtility;
typedef PxBool (*PxChunkHook)(PxChunk* chunk, PxChunkUtility* utility, void* pointer, PxUint32 parameter);

struct _t_PxChunkPlugin {
    PxUint32    Tag;          // constant-style tag value
    PxChunkHook Initialize;   // after loading; may be null
    PxChunkHook Release;
    PxChunkHook ClrAdrInfo;   // addresses back to offsets before a copy
};

struct _t_PxCPList {
    _t_PxCPList*     pPrev;
    _t_PxCPList*     pNext;
    _t_PxChunkPlugin Plugin;
};

constexpr PxSint32 PX_CHUNK_PLUGIN_HASH = 5;

// The stream walks (CnkList...) stop at the end chunk; `limit` is the
// stream's byte size (0: trust the stream to end). A walk that meets a
// chunk past the limit or a malformed header stops and reports 0.
class PxChunkUtility : public PxBase {
public:
    PxChunkUtility();
    ~PxChunkUtility() override;
    PxChunkUtility(const PxChunkUtility&) = delete;
    PxChunkUtility& operator=(const PxChunkUtility&) = delete;

    PxBool PluginAttach(const _t_PxChunkPlugin* plugin);
    PxBool PluginAttachDefaults() { return PX_TRUE; }
    PxBool PluginRemove(PxUint32 tag);
    PxBool PluginRemoveAll();
    void   PluginPrintAllInformation() const;   // on standard output

    PxBool CnkInitialize(PxChunk* chunk, void* pointer, PxUint32 parameter);
    PxBool CnkRelease(PxChunk* chunk, void* pointer, PxUint32 parameter);
    PxBool CnkClrAdrInfo(PxChunk* chunk, void* pointer, PxUint32 parameter);
    PxBool CnkListInitialize(PxChunk* first, void* pointer, PxUint32 parameter, PxUint32 limit = 0);
    PxBool CnkListRelease(PxChunk* first, void* pointer, PxUint32 parameter, PxUint32 limit = 0);
    PxBool CnkListClrAdrInfo(PxChunk* first, void* pointer, PxUint32 parameter, PxUint32 limit = 0);
    PxChunk* CnkListSearch(PxChunk* first, PxUint32 tag, PxSint32 n, PxUint32 limit = 0);
    PxChunk* CnkListGetNext(PxChunk* chunk);
    PxUint32 CnkListGetSize(PxChunk* first, PxUint32 limit = 0);   // end chunk included; 0 when bad
    // Copies the stream in offset form to dst (CnkListGetSize bytes, every byte).
    PxBool CnkListCopy(void* dst, PxChunk* stream, PxUint32 limit = 0);

private:
    const _t_PxChunkPlugin* _find(PxUint32 tag) const;
    PxBool _runHook(PxChunk* chunk, PxChunkHook _t_PxChunkPlugin::*hook, void* pointer, PxUint32 parameter);
    PxBool _runList(PxChunk* first, PxChunkHook _t_PxChunkPlugin::*hook, void* pointer, PxUint32 parameter,
                    PxUint32 limit);

    _t_PxCPList* _px_pPxCPList[PX_CHUNK_PLUGIN_HASH];
};
