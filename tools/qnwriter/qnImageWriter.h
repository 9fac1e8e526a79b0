// Writer of qn model file images: native records (qnObject.h, qnMotion.h)
// out as the packed file records of qnObjectFile.h, every pointer turned into
// an offset from the image start. Offset 0 is never a record (the image opens
// with 8 reserved bytes), so 0 can mean "none". Each Write returns the offset
// of the record it wrote; sub-records are written first.
#pragma once
#include "Deform/qnMorph.h"
#include "Node/qnObjectFile.h"

#include <cstring>
#include <vector>

class qnImageWriter {
public:
    qnImageWriter();

    Uint32 WriteObject(const QNS_OBJECT& obj);
    Uint32 WriteMotion(const QNS_MOTION& mot);
    Uint32 WriteNodeNameList(const QNS_NODENAMELIST& list);
    Uint32 WriteTexFileList(const QNS_TEXFILELIST& list);
    Uint32 WriteMorphTargetList(const QNS_MORPHTARGETLIST& list);

    // Raw bytes at the next multiple of align; returns their offset (0 for
    // no bytes, so empty arrays read back as none).
    Uint32 Append(const void* data, size_t size, size_t align = 4);
    template <class T> Uint32 AppendRecord(const T& v) { return Append(&v, sizeof(T)); }
    template <class T> void Patch(Uint32 off, const T& v) { std::memcpy(m_bytes.data() + off, &v, sizeof(T)); }

    const std::vector<Uint8>& Bytes() const { return m_bytes; }
    // The image in a 4-byte aligned buffer, as the loaders want it.
    std::vector<Uint32> AlignedCopy() const;

private:
    Uint32 WriteMaterial(const QNS_MATERIALPTR& mp);
    Uint32 WriteVtxList(const QNS_VTXLISTPTR& vp);
    Uint32 WritePrimList(const QNS_PRIMLISTPTR& pp);
    Uint32 WriteSubobjs(const QNS_OBJECT& obj);
    template <class Native> Uint32 TexmapRefs(const Native& t, Uint32* border, Uint32* filter, Uint32* lod);

    std::vector<Uint8> m_bytes;
};
