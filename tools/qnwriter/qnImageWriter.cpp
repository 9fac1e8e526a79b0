// Native qn records out as file images.
#include "qnImageWriter.h"

// Flattens linked in-memory model, motion, name, texture and morph records into one growing byte
// image, where each reference becomes a 32-bit offset. A public Write call goes through its record
// depth first: arrays and sub-records pass through Append, the offsets that come back fill a
// packed file record, and that record is appended last. All calls share m_bytes and the Write
// calls only add to its end, so offsets handed out earlier stay valid and several root records can
// live in one image. The caller has to keep the returned offsets, since nothing in the image lists
// its roots.
qnImageWriter::qnImageWriter() : m_bytes(8, 0) {}

// Padding goes in only when there are bytes to write, so an empty array leaves the image as it
// was. align must not be 0, and data must not point into m_bytes, whose storage can move while it
// grows.
Uint32 qnImageWriter::Append(const void* data, size_t size, size_t align)
{
    if (size == 0) return 0;
    while (m_bytes.size() % align) m_bytes.push_back(0);
    // Taken after the padding: with 10 bytes in the image and align 4, two zeros go in first and
    // the offset is 12.
    const Uint32 off = Uint32(m_bytes.size());
    const Uint8* p = static_cast<const Uint8*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
    return off;
}

std::vector<Uint32> qnImageWriter::AlignedCopy() const
{
    // The size is rounded up to whole words: 10 bytes give (10 + 3) / 4 = 3 words, the last two
    // bytes staying zero. The result is a snapshot that later writes do not reach.
    std::vector<Uint32> words((m_bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), m_bytes.data(), m_bytes.size());
    return words;
}

namespace {

// Appends a record that may be absent; a null pointer becomes offset 0 and adds nothing to the
// image.
template <class T> Uint32 Optional(qnImageWriter& w, const T* p)
{
    return p ? w.AppendRecord(*p) : 0;
}

}  // namespace

// The standard-shader and the plain texture maps name these four references alike, so one template
// serves both. Three offsets go out through the pointers and the fourth, of pTexInfo, is the
// return value.
template <class Native>
Uint32 qnImageWriter::TexmapRefs(const Native& t, Uint32* border, Uint32* filter, Uint32* lod)
{
    *border = Optional(*this, t.pBorderColor);
    *filter = Optional(*this, t.pFilterMode);
    *lod = Optional(*this, t.pLODParam);
    return Optional(*this, t.pTexInfo);
}

// The type bits alone decide which native record pMaterial is cast to, so fType and the pointer
// must agree.
Uint32 qnImageWriter::WriteMaterial(const QNS_MATERIALPTR& mp)
{
    if (!mp.pMaterial) return 0;
    if (mp.fType & QNF_MATTYPE_STDSHADER) {
        const auto& m = *static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(mp.pMaterial);
        // A count of zero or less gives an empty vector; the loop is then skipped and pTexDesc
        // becomes 0. The sizeof of tex[0] below is not evaluated, so it is valid for an empty
        // vector too.
        std::vector<QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE> tex(size_t(m.nTex > 0 ? m.nTex : 0));
        for (size_t i = 0; i < tex.size(); ++i) {
            const auto& t = m.pTexDesc[i];
            auto& f = tex[i];
            f = {};
            f.pTexInfo = TexmapRefs(t, &f.pBorderColor, &f.pFilterMode, &f.pLODParam);
            f.fType = t.fType; f.iTexIdx = t.iTexIdx; f.TexCoord = t.TexCoord; f.Blend = t.Blend;
            f.Offset = t.Offset; f.Scale = t.Scale; f.WrapS = t.WrapS; f.WrapT = t.WrapT;
            f.Reserved1 = t.Reserved1; f.Reserved0 = t.Reserved0;
        }
        QNS_MATERIAL_STDSHADER_DESC_FILE f = {};
        f.fFlag = m.fFlag; f.User = m.User; f.fTexType = m.fTexType; f.nTex = m.nTex;
        f.pColor = Optional(*this, m.pColor);
        f.pLogic = Optional(*this, m.pLogic);
        f.pTexDesc = Append(tex.data(), tex.size() * sizeof(tex[0]));
        f.UserProfile = m.UserProfile;
        const bool profile = mp.fType & QNF_MATTYPE_USER_PROFILE;
        // The UserProfile field is part of the written record only when the type carries the
        // profile bit; otherwise the record is cut at its shorter length, and a reader must check
        // the same bit before it reads further.
        return Append(&f, profile ? sizeof(f) : QNS_MATERIAL_STDSHADER_DESC_FILE_SIZE);
    }
    const auto& m = *static_cast<const QNS_MATERIAL_DESC*>(mp.pMaterial);
    std::vector<QNS_MATERIAL_TEXMAP_DESC_FILE> tex(size_t(m.nTex > 0 ? m.nTex : 0));
    for (size_t i = 0; i < tex.size(); ++i) {
        const auto& t = m.pTexDesc[i];
        auto& f = tex[i];
        f = {};
        f.pTexInfo = TexmapRefs(t, &f.pBorderColor, &f.pFilterMode, &f.pLODParam);
        f.pCombine = Optional(*this, t.pCombine);
        f.fType = t.fType; f.iTexIdx = t.iTexIdx; f.EnvMode = t.EnvMode; f.EnvColor = t.EnvColor;
        f.Offset = t.Offset; f.Scale = t.Scale; f.WrapS = t.WrapS; f.WrapT = t.WrapT;
        f.Reserved1 = t.Reserved1; f.Reserved0 = t.Reserved0;
    }
    QNS_MATERIAL_DESC_FILE f = {};
    f.fFlag = m.fFlag; f.User = m.User; f.nTex = m.nTex;
    f.pColor = Optional(*this, m.pColor);
    f.pBackColor = Optional(*this, m.pBackColor);
    f.pLogic = Optional(*this, m.pLogic);
    f.pTexDesc = Append(tex.data(), tex.size() * sizeof(tex[0]));
    return AppendRecord(f);
}

Uint32 qnImageWriter::WriteVtxList(const QNS_VTXLISTPTR& vp)
{
    if (!vp.pVtxList) return 0;
    if (vp.fType & QNF_VTXTYPE_GL) {
        const auto& v = *static_cast<const QNS_VTXLIST_GL_DESC*>(vp.pVtxList);
        // The whole vertex buffer goes in as one block, so arrays that interleave within it keep
        // their strides and spacing.
        const Uint32 block = Append(v.pVertexBuffer, size_t(v.VertexBufferSize));
        std::vector<QNS_VTXARRAY_GL_FILE> arrays;
        for (Sint32 i = 0; i < v.nArray; ++i) {
            const auto& a = v.pArray[i];
            // Each array pointer must lie inside pVertexBuffer, because only its distance from the
            // buffer start is kept. With the block at offset 64 and an array 48 bytes in, the file
            // pointer is 112.
            const Uint32 rel = Uint32(static_cast<const Uint8*>(a.Pointer) - static_cast<const Uint8*>(v.pVertexBuffer));
            arrays.push_back({a.Type, a.Size, a.DataType, a.Stride, block + rel});
        }
        // The two zeros hold the places of pArray and pMatrixIndices, which are filled in once
        // those arrays are written.
        QNS_VTXLIST_GL_DESC_FILE f = {v.Type, v.nVertex, v.nArray, 0, v.VertexBufferSize, block, v.nMatrix, 0,
                                      v.BufferName};
        f.pArray = Append(arrays.data(), arrays.size() * sizeof(arrays[0]));
        // Matrix indices are 16-bit, hence two bytes each.
        f.pMatrixIndices = Append(v.pMatrixIndices, size_t(v.nMatrix > 0 ? v.nMatrix : 0) * 2);
        return AppendRecord(f);
    }
    const auto& v = *static_cast<const QNS_VTXLIST_COMMON_DESC*>(vp.pVtxList);
    const QNS_VTXLIST_COMMON_ARRAY* lists[4] = {&v.List0, &v.List1, &v.List2, &v.List3};
    QNS_VTXLIST_COMMON_DESC_FILE f = {};
    for (int i = 0; i < 4; ++i) {
        const auto& l = *lists[i];
        // The four lists are independent of each other, each with its own count and element size;
        // an unused list keeps its type and counts but gets offset 0.
        const Uint32 data = l.pList ? Append(l.pList, size_t(l.Number) * l.Size) : 0;
        f.List[i] = {l.fType, l.Number, l.Size, data};
    }
    return AppendRecord(f);
}

Uint32 qnImageWriter::WritePrimList(const QNS_PRIMLISTPTR& pp)
{
    if (!pp.pPrimList) return 0;
    if (pp.fType & QNF_PRIMTYPE_GL) {
        const auto& p = *static_cast<const QNS_PRIMLIST_GL_DESC*>(pp.pPrimList);
        const Uint32 block = Append(p.pIndexBuffer, size_t(p.IndexBufferSize));
        std::vector<Uint32> starts;
        // Index starts are rebased like the vertex arrays: the distance from pIndexBuffer is added
        // to the offset of the copied block.
        for (Sint32 i = 0; i < p.nPrim; ++i)
            starts.push_back(block + Uint32(static_cast<const Uint8*>(p.pIndices[i]) -
                                            static_cast<const Uint8*>(p.pIndexBuffer)));
        QNS_PRIMLIST_GL_DESC_FILE f = {p.Mode, 0, p.DataType, 0, p.nPrim, p.IndexBufferSize, block, p.BufferName};
        f.pCounts = Append(p.pCounts, size_t(p.nPrim > 0 ? p.nPrim : 0) * 4);
        f.pIndices = Append(starts.data(), starts.size() * 4);
        return AppendRecord(f);
    }
    if (pp.fType & (QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R | QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2)) {
        const auto& p = *static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R*>(pp.pPrimList);
        // The strips lie one behind another in pStripList, so their total length must be summed
        // first. Lengths 4 and 3 with two indices per set give 7 * 2 * 2 = 28 bytes.
        size_t total = 0;
        for (Sint32 i = 0; i < p.nStrip; ++i) total += p.pLengthList[i];
        QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R_FILE f = {p.fType, p.nIndexSetSize, p.nStrip, 0, 0};
        f.pLengthList = Append(p.pLengthList, size_t(p.nStrip) * 2);
        f.pStripList = Append(p.pStripList, total * size_t(p.nIndexSetSize) * 2);
        return AppendRecord(f);
    }
    if (pp.fType & (QNF_PRIMTYPE_COMMON_TRIANGLE_LIST | QNF_PRIMTYPE_COMMON_QUAD_LIST)) {
        // Both records share the (count, list) shape.
        const auto& p = *static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(pp.pPrimList);
        // Corners per primitive: one quad with two indices per set takes 1 * 4 * 2 * 2 = 16 bytes.
        const size_t per = (pp.fType & QNF_PRIMTYPE_COMMON_TRIANGLE_LIST) ? 3 : 4;
        QNS_PRIMLIST_COMMON_LIST_FILE f = {p.fType, p.nIndexSetSize, p.nTriangle, 0};
        f.pList = Append(p.pTriangleList, size_t(p.nTriangle) * per * size_t(p.nIndexSetSize) * 2);
        return AppendRecord(f);
    }
    // Whatever type was not matched above is read as the mixed list, so a new primitive type needs
    // its own branch before this point.
    const auto& p = *static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(pp.pPrimList);
    QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST_FILE f = {p.fType, p.nIndexSetSize, p.nTriangle, 0, p.nQuad, 0};
    f.pTriangleList = Append(p.pTriangleList, size_t(p.nTriangle) * 3 * size_t(p.nIndexSetSize) * 2);
    f.pQuadList = Append(p.pQuadList, size_t(p.nQuad) * 4 * size_t(p.nIndexSetSize) * 2);
    return AppendRecord(f);
}

Uint32 qnImageWriter::WriteSubobjs(const QNS_OBJECT& obj)
{
    std::vector<QNS_SUBOBJ_FILE> subs;
    for (Sint32 i = 0; i < obj.nSubobj; ++i) {
        const QNS_SUBOBJ& s = obj.pSubobjList[i];
        // Meshsets are copied as they stand, without a file record of their own, so the native
        // layout is also the file layout. The nodes in WriteObject are treated the same way.
        const Uint32 ms = Append(s.pMeshsetList, size_t(s.nMeshset > 0 ? s.nMeshset : 0) * sizeof(QNS_MESHSET));
        const Uint32 tex = Append(s.pTexNumList, size_t(s.nTex > 0 ? s.nTex : 0) * 4);
        subs.push_back({s.fType, s.nMeshset, ms, s.nTex, tex});
    }
    return Append(subs.data(), subs.size() * sizeof(QNS_SUBOBJ_FILE));
}

Uint32 qnImageWriter::WriteObject(const QNS_OBJECT& obj)
{
    QNS_OBJECT_FILE f = {};
    f.Center = obj.Center;
    f.Radius = obj.Radius;
    f.nMaterial = obj.nMaterial;
    f.nVtxList = obj.nVtxList;
    f.nPrimList = obj.nPrimList;
    f.nNode = obj.nNode;
    f.MaxNodeDepth = obj.MaxNodeDepth;
    f.nMtxPal = obj.nMtxPal;
    f.nSubobj = obj.nSubobj;
    f.nTex = obj.nTex;
    f.fType = obj.fType;
    f.Version = obj.Version;
    f.BoundingBoxX = obj.BoundingBoxX;
    f.BoundingBoxY = obj.BoundingBoxY;
    f.BoundingBoxZ = obj.BoundingBoxZ;
    // Nodes refer to each other by index rather than by address, so the array needs no rebasing.
    f.pNodeList = Append(obj.pNodeList, size_t(obj.nNode > 0 ? obj.nNode : 0) * sizeof(QNS_NODE));
    std::vector<QNS_TYPEDPTR_FILE> table;
    for (Sint32 i = 0; i < obj.nMaterial; ++i)
        table.push_back({obj.pMatPtrList[i].fType, WriteMaterial(obj.pMatPtrList[i])});
    f.pMatPtrList = Append(table.data(), table.size() * sizeof(table[0]));
    // The table is reused for the three pointer lists; without the clear, the material entries
    // would also land in the vertex list table.
    table.clear();
    for (Sint32 i = 0; i < obj.nVtxList; ++i)
        table.push_back({obj.pVtxListPtrList[i].fType, WriteVtxList(obj.pVtxListPtrList[i])});
    f.pVtxListPtrList = Append(table.data(), table.size() * sizeof(table[0]));
    table.clear();
    for (Sint32 i = 0; i < obj.nPrimList; ++i)
        table.push_back({obj.pPrimListPtrList[i].fType, WritePrimList(obj.pPrimListPtrList[i])});
    f.pPrimListPtrList = Append(table.data(), table.size() * sizeof(table[0]));
    f.pSubobjList = WriteSubobjs(obj);
    return AppendRecord(f);
}

Uint32 qnImageWriter::WriteMotion(const QNS_MOTION& mot)
{
    std::vector<QNS_SUBMOTION_FILE> subs;
    for (Sint32 i = 0; i < mot.nSubmotion; ++i) {
        const QNS_SUBMOTION& s = mot.pSubmotion[i];
        // For node motions the size that follows from the key type replaces a smaller stated one,
        // so that whole keys are copied: 10 keys stated as 8 bytes but known as 16 take 160 bytes.
        // The record itself keeps the stated KeySize.
        Sint32 keySize = s.KeySize;
        if (mot.fType & QNF_MOTIONTYPE_NODE) {
            const Sint32 known = qnGetNodeMotionKeySize(s.fType, s.fIPType);
            if (known > keySize) keySize = known;
        }
        const Uint32 keys =
            (s.pKeyList && s.nKeyFrame > 0) ? Append(s.pKeyList, size_t(s.nKeyFrame) * size_t(keySize)) : 0;
        subs.push_back({s.fType, s.fIPType, s.Id, s.StartFrame, s.EndFrame, s.StartKeyFrame, s.EndKeyFrame,
                        s.nKeyFrame, s.KeySize, keys});
    }
    QNS_MOTION_FILE f = {mot.fType, mot.StartFrame, mot.EndFrame, mot.nSubmotion, 0, mot.FrameRate, mot.Reserved0,
                         mot.Reserved1};
    f.pSubmotion = Append(subs.data(), subs.size() * sizeof(subs[0]));
    return AppendRecord(f);
}

Uint32 qnImageWriter::WriteNodeNameList(const QNS_NODENAMELIST& list)
{
    std::vector<QNS_NODENAME_FILE> names;
    for (Sint32 i = 0; i < list.nNode; ++i) {
        const char* n = list.pNodeNameList[i].Name;
        // The terminator is written too, so even an empty name takes a byte and gets a real
        // offset. Strings are packed without alignment; the next record pads itself. Name must not
        // be null.
        names.push_back({list.pNodeNameList[i].iNode, Append(n, std::strlen(n) + 1, 1)});
    }
    QNS_NODENAMELIST_FILE f = {Sint32(list.SortType), list.nNode, 0};
    f.pNodeNameList = Append(names.data(), names.size() * sizeof(names[0]));
    return AppendRecord(f);
}

Uint32 qnImageWriter::WriteTexFileList(const QNS_TEXFILELIST& list)
{
    std::vector<QNS_TEXFILE_FILE> files;
    for (Sint32 i = 0; i < list.nTex; ++i) {
        const QNS_TEXFILE& t = list.pTexFileList[i];
        // Unlike a node name, a file name may be null, which is stored as offset 0.
        const Uint32 name = t.Filename ? Append(t.Filename, std::strlen(t.Filename) + 1, 1) : 0;
        files.push_back({t.fType, name, t.MinFilter, t.MagFilter, t.GlobalIndex, t.Bank});
    }
    QNS_TEXFILELIST_FILE f = {list.nTex, 0};
    f.pTexFileList = Append(files.data(), files.size() * sizeof(files[0]));
    return AppendRecord(f);
}

Uint32 qnImageWriter::WriteMorphTargetList(const QNS_MORPHTARGETLIST& list)
{
    std::vector<QNS_MORPHTARGETPTR_FILE> targets;
    for (Sint32 t = 0; t < list.nMorphTarget; ++t) {
        const QNS_MORPHTARGETPTR& tp = list.pMorphTargetPtrList[t];
        // One table per target, holding type and offset of each of its vertex lists. The lists are
        // written while the table fills, so the table follows them in the image and the target
        // array follows all tables.
        std::vector<QNS_TYPEDPTR_FILE> table;
        for (Sint32 i = 0; i < tp.nVtxList; ++i)
            table.push_back({tp.pMorphTarget[i].fType, WriteVtxList(tp.pMorphTarget[i])});
        targets.push_back({tp.nVtxList, Append(table.data(), table.size() * sizeof(table[0]))});
    }
    QNS_MORPHTARGETLIST_FILE f = {list.nMorphTarget, 0};
    f.pMorphTargetPtrList = Append(targets.data(), targets.size() * sizeof(targets[0]));
    return AppendRecord(f);
}
