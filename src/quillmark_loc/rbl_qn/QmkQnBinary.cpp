// Binary-file set-up for the scene runtime over the library's chunk reader.
#include "QmkQnBinary.h"
#include "Node/qnBinChunk.h"

#include <vector>

namespace {

// Finds records in a binary image by walking its chunks in file order and storing the record of
// each tag a caller asked for. The set-up routines hand Walk a list of tags, outputs and stop
// marks, some after nulling their output. AnalyzeQNData does the same count-then-fill read but
// looks at the tags alone, and GetQNDataInstanceType feeds it the data area of a runtime chunk. No
// state is kept here between calls.
constexpr Uint32 Tag(const char (&t)[5]) { return qnBinTag(t[0], t[1], t[2], t[3]); }

// How a routine walks: which tags it takes, and whether a tag's first
// occurrence ends the walk.
struct Want {
    Uint32 tag;
    void** out;
    bool   ends;
};

void Walk(void* image, Uint32 size, std::initializer_list<Want> wants)
{
    // The first read has no buffer and only gives the chunk count, which sizes the vector for the
    // second read. A count of zero or less returns before an output is touched.
    const Sint32 n = qnBinReadChunks(image, size, nullptr, 0, nullptr);
    if (n <= 0) return;
    std::vector<QNS_BINCNK_ENTRY> chunks(static_cast<size_t>(n));
    qnBinReadChunks(image, size, chunks.data(), n, nullptr);
    for (const QNS_BINCNK_ENTRY& e : chunks) {
        for (const Want& w : wants) {
            if (e.Id != w.tag) continue;
            // A null out pointer is skipped, but its tag still ends the walk.
            if (w.out) *w.out = qnBinGetRecord(image, size, e.Id, e.OfsMainData);
            if (w.ends) return;
        }
    }
}

template <class T> void** Out(T** p) { return reinterpret_cast<void**>(p); }

}  // namespace

void qnuBinSetUpObject(QNS_OBJECT** pObj, QNS_TEXFILELIST** pTexFileList, void* pBuf, Uint32 size)
{
    Walk(pBuf, size, {{Tag("QHOB"), Out(pObj), false}, {Tag("QHTL"), Out(pTexFileList), false}});
}

void qnuBinSetUpMotion(QNS_MOTION** pMotion, void* pBuf, Uint32 size)
{
    // The four tags share one output, so the order in the file decides, not the order of this
    // list: "QHMA" followed by "QHMO" leaves the "QHMO" record.
    Walk(pBuf, size, {{Tag("QHMO"), Out(pMotion), false}, {Tag("QHMC"), Out(pMotion), false},
                      {Tag("QHMM"), Out(pMotion), false}, {Tag("QHMA"), Out(pMotion), false}});
}

void qnuBinSetUpMorphMotion(QNS_MOTION** pMotion, void* pBuf, Uint32 size)
{
    Walk(pBuf, size, {{Tag("QHMM"), Out(pMotion), false}});
}

void qnuBinSetUpMorphTargetList(QNS_MORPHTARGETLIST** pList, void* pBuf, Uint32 size)
{
    Walk(pBuf, size, {{Tag("QHMT"), Out(pList), false}});
}

void qnuBinSetUpNodeNameList(QNS_NODENAMELIST** pList, void* pBuf, Uint32 size)
{
    // Walk writes nothing when the tag is missing, so null after the call means no name list was
    // found.
    if (pList) *pList = nullptr;
    Walk(pBuf, size, {{Tag("QHQN"), Out(pList), true}});
}

void qnuBinSetUpLightPtr(QNS_LIGHTPTR** pLight, void* pBuf, Uint32 size)
{
    Walk(pBuf, size, {{Tag("QHLI"), Out(pLight), true}});
}

void qnuBinSetUpLightMotion(QNS_LIGHTPTR** pLight, QNS_MOTION** pMotion, void* pBuf, Uint32 size)
{
    // A "QHLI" that follows the first "QHML" is not reached, so the light must come before its
    // motion in the file.
    Walk(pBuf, size, {{Tag("QHLI"), Out(pLight), false}, {Tag("QHML"), Out(pMotion), true}});
}

void qnuBinSetUpCameraPtr(QNS_CAMERAPTR** pCamera, void* pBuf, Uint32 size)
{
    Walk(pBuf, size, {{Tag("QHCA"), Out(pCamera), true}});
}

void qnuBinSetUpCameraMotion(QNS_CAMERAPTR** pCamera, QNS_MOTION** pMotion, void* pBuf, Uint32 size)
{
    Walk(pBuf, size, {{Tag("QHCA"), Out(pCamera), false}, {Tag("QHMC"), Out(pMotion), true}});
}

void qnuBinSetUpMaterialMotion(QNS_MOTION** pMotion, void* pBuf, Uint32 size)
{
    if (!pMotion) return;
    *pMotion = nullptr;
    Walk(pBuf, size, {{Tag("QHMA"), Out(pMotion), true}});
}

void smpBinSetUpMorphTargetList2(QNS_MORPHTARGETLIST** pList, void* pBuf, Uint32 size)
{
    qnuBinSetUpMorphTargetList(pList, pBuf, size);
}

void qnuBinSetUpNodeNameList2(QNS_NODENAMELIST** pList, void* pBuf, Uint32 size)
{
    qnuBinSetUpNodeNameList(pList, pBuf, size);
}

Uint32 AnalyzeQNData(const void* pData, Uint32 size)
{
    const Sint32 n = qnBinReadChunks(pData, size, nullptr, 0, nullptr);
    if (n <= 0) return 0;
    std::vector<QNS_BINCNK_ENTRY> chunks(static_cast<size_t>(n));
    qnBinReadChunks(pData, size, chunks.data(), n, nullptr);
    for (const QNS_BINCNK_ENTRY& e : chunks) {
        if (e.Id == Tag("QHOB")) return e.Id;
    }
    // The count was above zero, so there is a last entry to return.
    return chunks.back().Id;
}

QmUint32 QmkChunkDataSize(const QmChunk* chunk)
{
    // Without this test a size of 8 with a header of 16 would wrap to 4294967288 bytes.
    if (!chunk || chunk->GetSize() < chunk->GetHeadSize()) return 0;
    return chunk->GetSize() - chunk->GetHeadSize();
}

Uint32 GetQNDataInstanceType(QmChunk* chunk) { return chunk ? AnalyzeQNData(chunk->GetData(), QmkChunkDataSize(chunk)) : 0; }
