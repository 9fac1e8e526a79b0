// Chunk arrays ("PXCA"): the bank-archive format. One chunk holding numbered
// lists of slots, each slot a chunk or empty, followed by the end chunk.
// Layout (u32 little-endian, offsets from the archive chunk's start, H =
// header data bytes, L lists, N slots in all):
//   0         chunk header: "PXCA", size, headsize = 16 + H, flags
//   16        H bytes of header data
//   16 + H    L, then a reserved 0
//   24 + H    L list entries {first-slot offset (0 when empty), slot count}
//   ...       N slot words: chunk offset, 0 for an empty slot
//   D0        the chunks, each at an offset rounded up to the padding;
//             then the end chunk
// PxChunkArray writes the format; the PxPXCA_ functions read it in place.
//
// Reading on 64-bit: the list and slot words keep their offsets and are
// resolved against the archive's address on each query, so nothing is
// written into them. PxPXCA_Initialize checks every offset and size against
// the loaded size and then sets the relocated bit of the system flag, which
// the queries require; a second initialisation checks again and changes
// nothing. A failed check clears the bit, so the queries refuse an archive
// that did not pass (callers initialise before they query). The bit is only
// a mark in the file's bytes, never trusted alone: every query stays inside
// the archive's own extent, and the registry walks of PxPXCA_Release and
// PxPXCA_ClrAdrInfo check the archive (an inner one too) before they walk it.
#pragma once
#include "PxBase.h"
#include "PxChunk.h"
#include "PxTypes.h"

constexpr PxUint32 PX_CHUNK_TAG_PXCA = PX_TAG('P', 'X', 'C', 'A');

struct _t_PxCA_CnkArray {
    _t_PxCA_CnkArray* pNext;
    PxChunk*          pCnk;          // heap copy of the chunk; null for an empty slot
    PxUint32          Out_Dist4Cnk;  // the slot's chunk offset in the output
};
typedef _t_PxCA_CnkArray PxCA_CnkArray;

struct _t_PxCA_HeadList {
    _t_PxCA_HeadList* pNext;
    PxCA_CnkArray*    pCnkArray;     // first slot
    PxUint32          Out_Dist4CA;   // the list's first-slot offset in the output
    PxUint32          Out_NumCA;     // its slot count
};
typedef _t_PxCA_HeadList PxCA_HeadList;

class PxChunkArray : public PxBase {
public:
    PxChunkArray();
    ~PxChunkArray() override;
    PxChunkArray(const PxChunkArray&) = delete;
    PxChunkArray& operator=(const PxChunkArray&) = delete;

    // Appends a slot holding a copy of the chunk (null: an empty slot) to the
    // list, creating lists 0..list as needed.
    PxBool AttachChunk(const PxChunk* chunk, PxSint32 list);
    PxBool AttachHeaderData(const void* data, size_t size);  // replaces; 0 for null or 0 bytes
    PxBool SetPaddingSize(PxUint32 size);                     // a non-zero multiple of 4
    PxUint32 GetSize();                                       // archive bytes; 0 without lists
    // The buffer must hold GetSize() bytes; they are zeroed now.
    PxBool AttachOutAdr(void* out);
    PxBool Out();
    PxBool ClearAllChunk();
    void PrintAllInformation() {}

private:
    PxUint32 _computeOffsets();   // fills the Out_ fields; the total size

    PxBool         _pxca_Init;
    PxCA_HeadList* _pxca_pHeadList;
    void*          _pxca_pOut;
    void*          _pxca_pHeader;
    size_t         _pxca_pHeaderSize;
    PxUint32       _pxca_PaddingSize;
};

// ---- reader -------------------------------------------------------------------------
// The registry record: tag "PXCA" with the three hooks below.
_t_PxChunkPlugin PxPXCA_GetPluginInfo();
// Checks the archive against the loaded bytes it lies in and marks it
// initialised, running the registry's initialise hook on each slot's chunk
// the first time. 0 for null, a chunk that is not "PXCA", or a bad archive.
PxBool PxPXCA_Initialize(PxChunk* archive, PxChunkUtility* registry, void* pointer, PxUint32 parameter,
                         PxUint32 loadedSize);
PxBool PxPXCA_Release(PxChunk* archive, PxChunkUtility* registry, void* pointer = nullptr, PxUint32 parameter = 0);
// Back to the file form: the clear hook on each chunk, then the mark cleared.
PxBool PxPXCA_ClrAdrInfo(PxChunk* archive, PxChunkUtility* registry, void* pointer = nullptr,
                         PxUint32 parameter = 0);
// Queries on an initialised archive (0 or null otherwise, and out of range).
PxSint32 PxPXCA_GetNumList(PxChunk* archive);
PxSint32 PxPXCA_GetNumCnkUnderList(PxChunk* archive, PxSint32 list);
PxSint32 PxPXCA_GetNumCnkAll(PxChunk* archive);
PxChunk* PxPXCA_GetCnk(PxChunk* archive, PxSint32 list, PxSint32 slot);
// Prints an initialised archive on standard output; the loaded size tells
// whether an end chunk follows it.
PxBool PxPXCA_PrintCnkInformation(PxChunk* archive, PxUint32 loadedSize);
