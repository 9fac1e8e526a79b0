// Object copies and GL buffer binding.
// Sections: [layout] [materials] [vertex lists] [primitive lists] [subobjects]
//           [object] [binding] [delete]
#include "Draw/qnCopyObject.h"

#include "Draw/qnVertexData.h"
#include "Node/qnObjectFile.h"

#include <cstdio>
#include <cstring>

// ---- [layout] ----------------------------------------------------------------
namespace {
// Places records one after another in the caller's block (or only counts
// when there is none). Each routine starts at an 8-byte boundary and ends
// on one, so parts can be laid out by separate calls.
class Layout {
public:
    // A null destination selects counting: the returned pointers are null, but the offset advances
    // exactly as when writing. Sizes therefore agree as long as both passes make the same calls
    // with the same counts, so no call may depend on whether there is a block.
    explicit Layout(void* dst) : m_base(static_cast<Uint8*>(dst)) {}
    template <class T> T* Take(Sint64 n = 1)
    {
        // Records start on at least a 4-byte boundary. Alignment is applied to the offset, not the
        // address, so the caller's block must itself be suitably aligned, to 8 bytes for records
        // holding 64-bit pointers.
        Align(alignof(T) > 4 ? alignof(T) : 4);
        return static_cast<T*>(Raw(n * Sint64(sizeof(T))));
    }
    // Raw bytes padded to 4.
    void* Bytes(Sint64 n)
    {
        // Padding on both sides keeps neighbouring byte runs aligned: 6 bytes taken at offset 12
        // end at 18, and the next free offset is 20.
        Align(4);
        void* p = Raw(n);
        Align(4);
        return p;
    }
    Uint32 Done()
    {
        // Rounding the end to 8 lets the caller add the result to its own offset and start the
        // next part there.
        Align(8);
        return Uint32(m_used);
    }
    bool Writing() const { return m_base != nullptr; }

private:
    // The mask only works for powers of two. Offset 13 aligned to 8 gives (13 + 7) & ~7 = 16.
    void Align(Uint64 a) { m_used = (m_used + a - 1) & ~(a - 1); }
    void* Raw(Sint64 n)
    {
        // An empty request reserves nothing and returns null, so a null result can mean either no
        // data or a counting pass.
        if (n <= 0) return nullptr;
        void* p = m_base ? m_base + m_used : nullptr;
        m_used += Uint64(n);
        return p;
    }
    Uint8* m_base;
    Uint64 m_used = 0;
};

template <class T> T* Dup(Layout& l, const T* src, Sint64 n = 1)
{
    // The copy is shallow: pointers inside the record still lead to the source until the caller
    // replaces them. Because the result is null while counting, callers take counts and nested
    // pointers from the source record.
    if (!src || n <= 0) return nullptr;
    T* d = l.Take<T>(n);
    if (d) std::memcpy(static_cast<void*>(d), src, size_t(n) * sizeof(T));
    return d;
}

void* DupBytes(Layout& l, const void* src, Sint64 n)
{
    if (!src || n <= 0) return nullptr;
    void* d = l.Bytes(n);
    if (d) std::memcpy(d, src, size_t(n));
    return d;
}

// One vertex array's data: stride x nVertex bytes reserved, as much of them
// copied as the array spans in its source; the tail past its last element
// is zeroed.
void* DupArray(Layout& l, const QNS_VTXARRAY_GL& a, Sint32 nVertex)
{
    const Sint64 n = Sint64(qnVertexArrayStride(a)) * nVertex;
    if (!a.Pointer || n <= 0) return nullptr;
    auto* d = static_cast<Uint8*>(l.Bytes(n));
    // When counting, the space has been reserved by now and there is nothing to fill.
    if (!d) return nullptr;
    const Sint64 used = qnVertexArrayExtent(a, nVertex);
    std::memcpy(d, a.Pointer, size_t(used));
    // The difference cannot be negative, because qnVertexArrayExtent caps its result at stride
    // times vertex count, the same size reserved above.
    std::memset(d + used, 0, size_t(n - used));
    return d;
}

// A new GL buffer with the contents of src (both mapped).
GLuint CopyBuffer(GLenum target, GLuint src, Sint32 size)
{
    GLuint dst = 0;
    glGenBuffers(1, &dst);
    glBindBuffer(target, dst);
    // Storage is allocated without data first, since a buffer must have storage before it can be
    // mapped for writing.
    glBufferData(target, size > 0 ? size : 0, nullptr, GL_STATIC_DRAW);
    if (size > 0 && src) {
        // The two mappings live in this inner block, so they go out of scope before the target is
        // unbound below.
        qnMappedBuffer from, to;
        const void* s = from.Map(target, src, GL_READ_ONLY);
        void* d = to.Map(target, dst, GL_WRITE_ONLY);
        if (s && d) std::memcpy(d, s, size_t(size));
    }
    // The target is left with no buffer bound, not with the one that was bound before the call.
    glBindBuffer(target, 0);
    return dst;
}
}  // namespace

Sint32 qnVertexArrayStride(const QNS_VTXARRAY_GL& a)
{
    // As in GL, a stride of 0 means tightly packed elements: three 4-byte components give 12.
    return a.Stride ? a.Stride : a.Size * qnGetGLTypeSize(a.DataType);
}

Sint64 qnVertexArrayExtent(const QNS_VTXARRAY_GL& a, Sint32 nVertex)
{
    if (nVertex <= 0) return 0;
    const Sint64 stride = qnVertexArrayStride(a);
    // The last element needs only its own bytes, not a full stride. Ten vertices of 12 bytes at
    // stride 16 span 9 * 16 + 12 = 156 bytes, not 160, so an interleaved source is not read past
    // its end.
    const Sint64 extent = (nVertex - 1) * stride + Sint64(a.Size) * qnGetGLTypeSize(a.DataType);
    // The cap matters when an element is wider than its stride: 12 bytes at stride 8 for ten
    // vertices would give 84, which is limited to 80.
    return extent < stride * nVertex ? extent : stride * nVertex;
}

// ---- [materials] -------------------------------------------------------------
namespace {
// The copy of a record an earlier material already referenced, or null.
// Colour and back colour share one pool, logic records another.
void* EarlierCopy(const QNS_MATERIALPTR* src, const QNS_MATERIALPTR* dst, Sint32 upTo, const void* rec, bool logic)
{
    // While counting there is no destination table to look in, so the answer is null. Otherwise
    // the source entries are searched by address, not by content, and the same field of the
    // matching destination entry is returned. Entries below upTo must therefore be completely
    // filled in.
    if (!rec || !dst) return nullptr;
    for (Sint32 j = 0; j < upTo; ++j) {
        const QNS_MATERIALPTR& s = src[j];
        if (!s.pMaterial) continue;
        // The shader type is tested first, as in qnCopyMaterialList, so an entry carrying both
        // bits is cast to the same record type in both places.
        if (s.fType & QNF_MATTYPE_STDSHADER) {
            const auto* sm = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(s.pMaterial);
            const auto* dm = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(dst[j].pMaterial);
            if (!logic && sm->pColor == rec) return dm->pColor;
            if (logic && sm->pLogic == rec) return dm->pLogic;
        } else if (s.fType & QNF_MATTYPE_MATERIAL) {
            const auto* sm = static_cast<const QNS_MATERIAL_DESC*>(s.pMaterial);
            const auto* dm = static_cast<const QNS_MATERIAL_DESC*>(dst[j].pMaterial);
            if (!logic && sm->pColor == rec) return dm->pColor;
            if (!logic && sm->pBackColor == rec) return dm->pBackColor;
            if (logic && sm->pLogic == rec) return dm->pLogic;
        }
    }
    return nullptr;
}

bool SeenBefore(const QNS_MATERIALPTR* src, Sint32 upTo, const void* rec, bool logic)
{
    // This looks at the source table only, so it gives the same answer in the counting and writing
    // passes. That keeps a shared record from being counted twice or left out.
    if (!rec) return false;
    for (Sint32 j = 0; j < upTo; ++j) {
        const QNS_MATERIALPTR& s = src[j];
        if (!s.pMaterial) continue;
        if (s.fType & QNF_MATTYPE_STDSHADER) {
            const auto* m = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(s.pMaterial);
            if (logic ? m->pLogic == rec : m->pColor == rec) return true;
        } else if (s.fType & QNF_MATTYPE_MATERIAL) {
            const auto* m = static_cast<const QNS_MATERIAL_DESC*>(s.pMaterial);
            if (logic ? m->pLogic == rec : (m->pColor == rec || m->pBackColor == rec)) return true;
        }
    }
    return false;
}

// A shared record: the earlier copy; otherwise a new copy.
template <class T>
T* SharedRecord(Layout& l, const QNS_MATERIALPTR* src, const QNS_MATERIALPTR* dst, Sint32 i, const T* rec, bool logic)
{
    // The search stops before entry i, the material being copied. In a counting pass a repeated
    // record yields null and reserves nothing, just as no space is used for it when writing.
    if (SeenBefore(src, i, rec, logic)) return static_cast<T*>(EarlierCopy(src, dst, i, rec, logic));
    return Dup(l, rec);
}

template <class Tex> void CopyTexRefs(Layout& l, Tex* d, const Tex& s)
{
    // The three copies are made even when d is null, because they are what advances the size in a
    // counting pass.
    QNS_RGBA* b = Dup(l, s.pBorderColor);
    QNS_TEXTURE_FILTERMODE* f = Dup(l, s.pFilterMode);
    QNS_TEXTURE_LOD_PARAM* lod = Dup(l, s.pLODParam);
    if (d) d->pBorderColor = b, d->pFilterMode = f, d->pLODParam = lod;
}
}  // namespace

Uint32 qnCopyMaterialList(QNS_MATERIALPTR* dstmatptr, const QNS_MATERIALPTR* srcmatptr, Sint32 nMaterial,
                          QNF_COPYOBJ)
{
    Layout l(dstmatptr);
    // The table is taken first and so sits at the very start of the block; the caller can use the
    // block's address as the list pointer.
    QNS_MATERIALPTR* table = l.Take<QNS_MATERIALPTR>(nMaterial);
    for (Sint32 i = 0; i < nMaterial; ++i) {
        const QNS_MATERIALPTR& s = srcmatptr[i];
        // Entries of neither kind, or with no record, keep the source's type and pointer, so they
        // refer to the original data.
        QNS_MATERIALPTR e = s;
        if (s.pMaterial && (s.fType & QNF_MATTYPE_STDSHADER)) {
            const auto* m = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(s.pMaterial);
            // The type is rebuilt instead of copied, so of the source bits only the shader kind
            // and the user profile choice carry over.
            e.fType = (s.fType & QNF_MATTYPE_USER_PROFILE) ? 0x6 : 0x2;
            auto* d = Dup(l, m);
            e.pMaterial = d;
            if (table) table[i] = e;  // earlier-copy lookups read the table
            auto* col = SharedRecord(l, srcmatptr, table, i, m->pColor, false);
            auto* logic = SharedRecord(l, srcmatptr, table, i, m->pLogic, true);
            // The texture descriptions are taken as one array before any of their sub-records,
            // which keeps them contiguous for indexing.
            auto* tex = Dup(l, m->pTexDesc, m->nTex);
            if (d) d->pColor = col, d->pLogic = logic, d->pTexDesc = tex;
            for (Sint32 t = 0; t < m->nTex && m->pTexDesc; ++t) CopyTexRefs(l, tex ? &tex[t] : nullptr, m->pTexDesc[t]);
        } else if (s.pMaterial && (s.fType & QNF_MATTYPE_MATERIAL)) {
            const auto* m = static_cast<const QNS_MATERIAL_DESC*>(s.pMaterial);
            e.fType = QNF_MATTYPE_MATERIAL;
            auto* d = Dup(l, m);
            e.pMaterial = d;
            if (table) table[i] = e;
            // SharedRecord only sees earlier materials, so sharing within this one has to be found
            // by comparing the two pointers directly, as is done for the back colour.
            auto* col = SharedRecord(l, srcmatptr, table, i, m->pColor, false);
            // A back colour equal to its own front colour stays that one record.
            auto* back = m->pBackColor == m->pColor ? col : SharedRecord(l, srcmatptr, table, i, m->pBackColor, false);
            auto* logic = SharedRecord(l, srcmatptr, table, i, m->pLogic, true);
            auto* tex = Dup(l, m->pTexDesc, m->nTex);
            if (d) d->pColor = col, d->pBackColor = back, d->pLogic = logic, d->pTexDesc = tex;
            for (Sint32 t = 0; t < m->nTex && m->pTexDesc; ++t) {
                QNS_MATERIAL_TEXMAP_DESC* dt = tex ? &tex[t] : nullptr;
                // The combine record belongs to this kind of material only, so it is copied here
                // and the remaining references are left to the common helper.
                QNS_TEXTURE_COMBINE* c = Dup(l, m->pTexDesc[t].pCombine);
                if (dt) dt->pCombine = c;
                CopyTexRefs(l, dt, m->pTexDesc[t]);
            }
        }
        if (table) table[i] = e;
    }
    return l.Done();
}

// ---- [vertex lists] ----------------------------------------------------------
namespace {
QNS_VTXLIST_COMMON_DESC* CopyCommonVtx(Layout& l, const QNS_VTXLIST_COMMON_DESC* s)
{
    QNS_VTXLIST_COMMON_DESC* d = Dup(l, s);
    QNS_VTXLIST_COMMON_ARRAY* dl[4] = {d ? &d->List0 : nullptr, d ? &d->List1 : nullptr, d ? &d->List2 : nullptr,
                                       d ? &d->List3 : nullptr};
    const QNS_VTXLIST_COMMON_ARRAY* sl[4] = {&s->List0, &s->List1, &s->List2, &s->List3};
    for (int k = 0; k < 4; ++k) {
        // Each list takes Number times Size bytes, Size being the stored element size. An empty
        // list reserves nothing and its pointer becomes null.
        void* p = DupBytes(l, sl[k]->pList, Sint64(sl[k]->Number) * sl[k]->Size);
        if (dl[k]) dl[k]->pList = p;
    }
    return d;
}

QNS_VTXLIST_GL_DESC* CopyGLVtx(Layout& l, const QNS_VTXLISTPTR& sp)
{
    const auto* s = static_cast<const QNS_VTXLIST_GL_DESC*>(sp.pVtxList);
    QNS_VTXLIST_GL_DESC* d = Dup(l, s);
    QNS_VTXARRAY_GL* arr = Dup(l, s->pArray, s->nArray);
    if (d) d->pArray = arr;
    // The vertices are in a GL buffer, so the array pointers are offsets and remain valid for the
    // duplicate. The buffer is created only when writing; a counting pass makes none.
    if (sp.fType & QNF_VTXTYPE_BUFFER_OBJECT) {
        if (d) d->BufferName = CopyBuffer(GL_ARRAY_BUFFER, s->BufferName, s->VertexBufferSize);
    } else {
        Sint64 total = 0;
        void* first = nullptr;
        for (Sint32 k = 0; k < s->nArray; ++k) {
            const QNS_VTXARRAY_GL& a = s->pArray[k];
            // Every array gets a block of its own with its stride unchanged, even if the source
            // interleaves them. Positions and normals sharing a stride of 24 over 100 vertices
            // take 2400 bytes each.
            const Sint64 n = Sint64(qnVertexArrayStride(a)) * s->nVertex;
            void* p = DupArray(l, a, s->nVertex);
            if (k == 0) first = p;
            if (arr) arr[k].Pointer = p;
            // The rounding repeats the padding Layout::Bytes adds, so the total covers the gaps
            // between blocks as well.
            total += (n + 3) & ~Sint64(3);
        }
        // The blocks follow one another, so the first one serves as the start of the vertex
        // buffer. A later upload can then send them as one piece and turn the pointers into
        // offsets from it.
        if (d) d->pVertexBuffer = first, d->VertexBufferSize = Sint32(total);
    }
    Uint16* mi = static_cast<Uint16*>(DupBytes(l, s->pMatrixIndices, Sint64(s->nMatrix) * 2));
    if (d) d->pMatrixIndices = mi;
    return d;
}
}  // namespace

Uint32 qnCopyVertexList(QNS_VTXLISTPTR* dstvlist, const QNS_VTXLISTPTR* srcvlist, Sint32 nVtxList, QNF_COPYOBJ)
{
    Layout l(dstvlist);
    QNS_VTXLISTPTR* table = l.Take<QNS_VTXLISTPTR>(nVtxList);
    for (Sint32 i = 0; i < nVtxList; ++i) {
        const QNS_VTXLISTPTR& s = srcvlist[i];
        QNS_VTXLISTPTR e = s;
        if (s.pVtxList && (s.fType & QNF_VTXTYPE_GL)) {
            // The source wrapper is passed, not just its record, because its type tells whether
            // the vertices are in client memory or in a GL buffer.
            e.pVtxList = CopyGLVtx(l, s);
        } else if (s.pVtxList && (s.fType & QNF_VTXTYPE_COMMON_MASK)) {
            e.pVtxList = CopyCommonVtx(l, static_cast<const QNS_VTXLIST_COMMON_DESC*>(s.pVtxList));
        } else {
            std::printf("Unknown vertex foramt.\n");
        }
        if (table) table[i] = e;
    }
    return l.Done();
}

// ---- [primitive lists] -------------------------------------------------------
namespace {
QNS_PRIMLIST_GL_DESC* CopyGLPrim(Layout& l, const QNS_PRIMLISTPTR& sp)
{
    const auto* s = static_cast<const QNS_PRIMLIST_GL_DESC*>(sp.pPrimList);
    QNS_PRIMLIST_GL_DESC* d = Dup(l, s);
    Sint32* counts = Dup(l, s->pCounts, s->nPrim);
    // This copies the table of pointers, whose entries still lead into the source's index data
    // until they are moved below.
    void** ptrs = Dup(l, s->pIndices, s->nPrim);
    if (d) d->pCounts = counts, d->pIndices = ptrs;
    // With a GL buffer the entries are offsets, so they are kept and only the buffer is
    // duplicated.
    if (sp.fType & QNF_PRIMTYPE_BUFFER_OBJECT) {
        if (d) d->BufferName = CopyBuffer(GL_ELEMENT_ARRAY_BUFFER, s->BufferName, s->IndexBufferSize);
        return d;
    }
    Uint8* block = static_cast<Uint8*>(DupBytes(l, s->pIndexBuffer, s->IndexBufferSize));
    if (d) {
        d->pIndexBuffer = block;
        // Each entry keeps its distance from the start of the index data: one that pointed 120
        // bytes in points 120 bytes into the copied block.
        for (Sint32 p = 0; p < s->nPrim && ptrs; ++p)
            ptrs[p] = block + (static_cast<const Uint8*>(s->pIndices[p]) - static_cast<const Uint8*>(s->pIndexBuffer));
    }
    return d;
}

void* CopyCommonPrim(Layout& l, const QNS_PRIMLISTPTR& sp)
{
    const Uint32 t = sp.fType;
    if (t & (QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R | QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2)) {
        const auto* s = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R*>(sp.pPrimList);
        auto* d = Dup(l, s);
        Sint64 total = 0;
        // The strip data has no stored size, so it is worked out from the lengths. Lengths 4 and 3
        // with a set size of 2 make 7 * 2 indices, or 28 bytes.
        for (Sint32 k = 0; k < s->nStrip; ++k) total += s->pLengthList[k];
        auto* len = static_cast<Uint16*>(DupBytes(l, s->pLengthList, Sint64(s->nStrip) * 2));
        auto* strip = static_cast<Uint16*>(DupBytes(l, s->pStripList, total * s->nIndexSetSize * 2));
        if (d) d->pLengthList = len, d->pStripList = strip;
        return d;
    }
    if (t & QNF_PRIMTYPE_COMMON_TRIANGLE_LIST) {
        const auto* s = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(sp.pPrimList);
        auto* d = Dup(l, s);
        // Three corners, each a set of nIndexSetSize two-byte indices: 10 triangles with a set
        // size of 3 take 180 bytes.
        auto* list = static_cast<Uint16*>(DupBytes(l, s->pTriangleList, Sint64(s->nTriangle) * 3 * s->nIndexSetSize * 2));
        if (d) d->pTriangleList = list;
        return d;
    }
    if (t & QNF_PRIMTYPE_COMMON_QUAD_LIST) {
        const auto* s = static_cast<const QNS_PRIMLIST_COMMON_QUAD_LIST*>(sp.pPrimList);
        auto* d = Dup(l, s);
        auto* list = static_cast<Uint16*>(DupBytes(l, s->pQuadList, Sint64(s->nQuad) * 4 * s->nIndexSetSize * 2));
        if (d) d->pQuadList = list;
        return d;
    }
    if (t & QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
        const auto* s = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(sp.pPrimList);
        auto* d = Dup(l, s);
        auto* tris = static_cast<Uint16*>(DupBytes(l, s->pTriangleList, Sint64(s->nTriangle) * 3 * s->nIndexSetSize * 2));
        auto* quads = static_cast<Uint16*>(DupBytes(l, s->pQuadList, Sint64(s->nQuad) * 4 * s->nIndexSetSize * 2));
        if (d) d->pTriangleList = tris, d->pQuadList = quads;
        return d;
    }
    // An unrecognised type is not copied; the result shares the source's record.
    return const_cast<void*>(sp.pPrimList);
}
}  // namespace

Uint32 qnCopyPrimitiveList(QNS_PRIMLISTPTR* dstplist, const QNS_PRIMLISTPTR* srcplist, Sint32 nPrimList, QNF_COPYOBJ)
{
    Layout l(dstplist);
    QNS_PRIMLISTPTR* table = l.Take<QNS_PRIMLISTPTR>(nPrimList);
    for (Sint32 i = 0; i < nPrimList; ++i) {
        const QNS_PRIMLISTPTR& s = srcplist[i];
        // The entry starts as the source's, so an unknown kind keeps its original pointer after
        // the message. The message appears in the counting pass too.
        QNS_PRIMLISTPTR e = s;
        if (s.pPrimList && (s.fType & QNF_PRIMTYPE_GL)) e.pPrimList = CopyGLPrim(l, s);
        else if (s.pPrimList && (s.fType & 0x1F0000)) e.pPrimList = CopyCommonPrim(l, s);
        else std::printf("Unknown primitive foramt.\n");
        if (table) table[i] = e;
    }
    return l.Done();
}

// ---- [subobjects] ------------------------------------------------------------
Uint32 qnCopySubobjList(QNS_SUBOBJ* pSubobjListDst, const QNS_SUBOBJ* pSubobjListSrc, Sint32 nSubobj, QNF_COPYOBJ)
{
    Layout l(pSubobjListDst);
    // The subobject records come first as one array, followed by the lists of each in turn.
    QNS_SUBOBJ* d = Dup(l, pSubobjListSrc, nSubobj);
    for (Sint32 i = 0; i < nSubobj; ++i) {
        const QNS_SUBOBJ& s = pSubobjListSrc[i];
        // The list pointers are read from the source, since the copied record may be absent, and
        // its pointers are about to be replaced.
        QNS_MESHSET* ms = Dup(l, s.pMeshsetList, s.nMeshset);
        Sint32* tex = Dup(l, s.pTexNumList, s.nTex);
        if (d) d[i].pMeshsetList = ms, d[i].pTexNumList = tex;
    }
    return l.Done();
}

// ---- [object] ----------------------------------------------------------------
Uint32 qnCopyObject(QNS_OBJECT* dstobj, const QNS_OBJECT* srcobj, QNF_COPYOBJ flag)
{
    Uint8* base = reinterpret_cast<Uint8*>(dstobj);
    // The header is rounded up to 8 so that the first part starts on the boundary Layout assumes.
    Uint64 used = (sizeof(QNS_OBJECT) + 7) & ~Uint64(7);
    // The header is assembled in a local copy and stored at the end, so the counting pass can run
    // the same code with nowhere to write.
    QNS_OBJECT o = *srcobj;
    o.fType |= QNF_OBJECTTYPE_COPIED;
    // A null base has to stay null here. Adding the offset to it would produce a non-null pointer,
    // and the part routines would start writing instead of counting.
    auto at = [&](Uint64 off) { return base ? base + off : nullptr; };

    o.pMatPtrList = reinterpret_cast<QNS_MATERIALPTR*>(at(used));
    // Each part returns a multiple of 8, so the running offset stays aligned for the next one.
    used += qnCopyMaterialList(o.pMatPtrList, srcobj->pMatPtrList, srcobj->nMaterial, flag);
    o.pVtxListPtrList = reinterpret_cast<QNS_VTXLISTPTR*>(at(used));
    used += qnCopyVertexList(o.pVtxListPtrList, srcobj->pVtxListPtrList, srcobj->nVtxList, flag);
    o.pPrimListPtrList = reinterpret_cast<QNS_PRIMLISTPTR*>(at(used));
    used += qnCopyPrimitiveList(o.pPrimListPtrList, srcobj->pPrimListPtrList, srcobj->nPrimList, flag);
    Layout nodes(at(used));
    o.pNodeList = Dup(nodes, srcobj->pNodeList, srcobj->nNode);
    used += nodes.Done();
    o.pSubobjList = reinterpret_cast<QNS_SUBOBJ*>(at(used));
    used += qnCopySubobjList(o.pSubobjList, srcobj->pSubobjList, srcobj->nSubobj, flag);
    // An empty list took no space, so its pointer would lead to whatever part comes next; it is
    // cleared instead. The node list needs no such step because Dup already returns null.
    if (srcobj->nMaterial <= 0) o.pMatPtrList = nullptr;
    if (srcobj->nVtxList <= 0) o.pVtxListPtrList = nullptr;
    if (srcobj->nPrimList <= 0) o.pPrimListPtrList = nullptr;
    if (srcobj->nSubobj <= 0) o.pSubobjList = nullptr;
    if (dstobj) *dstobj = o;
    return Uint32(used);
}

// Running the copy itself without a destination keeps the size in step with what qnCopyObject
// later writes.
Uint32 qnCalcObjectSize(const QNS_OBJECT* obj) { return qnCopyObject(nullptr, obj, 0); }

// ---- [binding] ---------------------------------------------------------------
namespace {
bool Blends(const QNS_VTXLIST_GL_DESC* v) { return v->Type & (QNF_VTXARRAY_WEIGHT | QNF_VTXARRAY_MTXIDX); }

void Upload(GLenum target, GLuint* name, const void* data, Sint32 size)
{
    glGenBuffers(1, name);
    // The new buffer is left bound so that the caller can go on filling it; the caller unbinds it.
    // Null data only allocates storage.
    glBindBuffer(target, *name);
    glBufferData(target, size > 0 ? size : 0, data, GL_STATIC_DRAW);
}

// Arrays of src uploaded into a new buffer of dst (dst's Pointer fields
// become offsets); src and dst may be the same record.
void UploadVertices(QNS_VTXLIST_GL_DESC* dst, const QNS_VTXLIST_GL_DESC* src, QNF_BINDOBJ flag)
{
    if (flag & QNF_BINDOBJ_PER_ARRAY) {
        // The total has to be known first, because the storage is allocated at once and then
        // filled through the mapping.
        Sint64 total = 0;
        for (Sint32 k = 0; k < src->nArray; ++k)
            total += (Sint64(qnVertexArrayStride(src->pArray[k])) * src->nVertex + 3) & ~Sint64(3);
        GLuint name = 0;
        Upload(GL_ARRAY_BUFFER, &name, nullptr, Sint32(total));
        {
            qnMappedBuffer map;
            auto* out = static_cast<Uint8*>(map.Map(GL_ARRAY_BUFFER, name, GL_WRITE_ONLY));
            uintptr_t off = 0;
            for (Sint32 k = 0; k < src->nArray; ++k) {
                const size_t n = size_t(qnVertexArrayStride(src->pArray[k])) * size_t(src->nVertex);
                const size_t used = size_t(qnVertexArrayExtent(src->pArray[k], src->nVertex));
                if (out && src->pArray[k].Pointer) {
                    std::memcpy(out + off, src->pArray[k].Pointer, used);
                    std::memset(out + off + used, 0, n - used);
                }
                // The pointer may be overwritten only after the copy above: when src and dst are
                // the same record, this destroys the address of the client data.
                dst->pArray[k].Pointer = qnOffsetPointer(off);
                // The step matches the rounding used for the total. An array of 5 vertices at
                // stride 3 takes 15 bytes, and the next begins 16 further on.
                off += (n + 3) & ~size_t(3);
            }
        }
        dst->VertexBufferSize = Sint32(total);
        dst->BufferName = name;
    } else {
        GLuint name = 0;
        Upload(GL_ARRAY_BUFFER, &name, src->pVertexBuffer, src->VertexBufferSize);
        // The whole client block was uploaded as it stands, so an array keeps its distance from
        // the block's start as its offset. This requires each array to lie inside that block.
        for (Sint32 k = 0; k < src->nArray; ++k)
            dst->pArray[k].Pointer = qnOffsetPointer(uintptr_t(static_cast<const Uint8*>(src->pArray[k].Pointer) -
                                                               static_cast<const Uint8*>(src->pVertexBuffer)));
        dst->BufferName = name;
    }
    // This comes after the offsets are computed, because src may be the same record and they are
    // measured from its pointer. The client memory itself is not released here.
    dst->pVertexBuffer = nullptr;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void UploadIndices(QNS_PRIMLIST_GL_DESC* dst, const QNS_PRIMLIST_GL_DESC* src)
{
    GLuint name = 0;
    Upload(GL_ELEMENT_ARRAY_BUFFER, &name, src->pIndexBuffer, src->IndexBufferSize);
    // Each index pointer becomes its byte offset in the new buffer. The start of the client data
    // is cleared only afterwards, since dst and src may be one record.
    for (Sint32 p = 0; p < src->nPrim; ++p)
        dst->pIndices[p] = qnOffsetPointer(uintptr_t(static_cast<const Uint8*>(src->pIndices[p]) -
                                                     static_cast<const Uint8*>(src->pIndexBuffer)));
    dst->pIndexBuffer = nullptr;
    dst->BufferName = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

QNF_BINDOBJ BindFlag(const QNS_OBJECT* obj, QNF_BINDOBJ flag)
{
    // A copy is left out because qnCopyObject has already laid its client arrays end to end, so
    // they can be uploaded as one block.
    if ((obj->fType & QNF_OBJECTTYPE_BIND_PER_ARRAY) && !(obj->fType & QNF_OBJECTTYPE_COPIED))
        flag |= QNF_BINDOBJ_PER_ARRAY;
    return flag;
}
}  // namespace

void qnBindBufferVertexDescGL(QNS_VTXLIST_GL_DESC* desc, QNF_BINDOBJ flag)
{
    // A nonzero name means the arrays already hold offsets; treating them as client addresses
    // again would be wrong, so a second call does nothing.
    if (desc->BufferName) return;
    UploadVertices(desc, desc, flag);
}

void qnBindBufferPrimitiveDescGL(QNS_PRIMLIST_GL_DESC* desc, QNF_BINDOBJ)
{
    if (desc->BufferName) return;
    UploadIndices(desc, desc);
}

Uint32 qnBindBufferVertexListGL(QNS_VTXLISTPTR* dstvlist, const QNS_VTXLISTPTR* srcvlist, Sint32 nVtxList,
                                QNF_BINDOBJ flag)
{
    Layout l(dstvlist);
    QNS_VTXLISTPTR* table = l.Take<QNS_VTXLISTPTR>(nVtxList);
    for (Sint32 i = 0; i < nVtxList; ++i) {
        const QNS_VTXLISTPTR& s = srcvlist[i];
        QNS_VTXLISTPTR e = s;
        if (s.pVtxList && (s.fType & QNF_VTXTYPE_GL)) {
            const auto* sv = static_cast<const QNS_VTXLIST_GL_DESC*>(s.pVtxList);
            QNS_VTXLIST_GL_DESC* d = Dup(l, sv);
            QNS_VTXARRAY_GL* arr = Dup(l, sv->pArray, sv->nArray);
            if (d) d->pArray = arr;
            if (s.fType & QNF_VTXTYPE_BUFFER_OBJECT) {
                // Already in a buffer object: there is no client data to
                // upload; the copy gets a buffer of its own with the same
                // contents, the array offsets kept.
                if (d) d->BufferName = CopyBuffer(GL_ARRAY_BUFFER, sv->BufferName, sv->VertexBufferSize);
            } else if ((flag & QNF_BINDOBJ_KEEP_BLEND_CLIENT) && Blends(sv)) {
                // Weighted data stays in client memory on request. Copying it as one block keeps
                // interleaving intact, and each array pointer is moved by the same distance.
                if (!(flag & QNF_BINDOBJ_PER_ARRAY)) {
                    Uint8* block = static_cast<Uint8*>(l.Bytes(sv->VertexBufferSize));
                    // This is null in a counting pass, where the space has been reserved but there
                    // is nothing to copy into.
                    if (block) {
                        std::memcpy(block, sv->pVertexBuffer, size_t(sv->VertexBufferSize));
                        d->pVertexBuffer = block;
                        for (Sint32 k = 0; k < sv->nArray; ++k)
                            arr[k].Pointer = block + (static_cast<const Uint8*>(sv->pArray[k].Pointer) -
                                                      static_cast<const Uint8*>(sv->pVertexBuffer));
                    }
                } else {
                    Sint64 total = 0;
                    for (Sint32 k = 0; k < sv->nArray; ++k) {
                        const Sint64 n = Sint64(qnVertexArrayStride(sv->pArray[k])) * sv->nVertex;
                        // Each array is copied separately here, as for a plain copy, and the
                        // record's buffer start and size are rewritten to describe the new layout.
                        void* p = DupArray(l, sv->pArray[k], sv->nVertex);
                        if (arr) arr[k].Pointer = p;
                        if (d && k == 0) d->pVertexBuffer = p;
                        total += (n + 3) & ~Sint64(3);
                    }
                    if (d) d->VertexBufferSize = Sint32(total);
                }
            } else {
                // The GL upload is skipped while counting. It reads the source's client data but
                // writes offsets only into the duplicated array table, so the source object stays
                // usable.
                if (d) {
                    d->BufferName = 0;
                    UploadVertices(d, sv, flag);
                }
                // The bit marks the pointers as offsets from here on: copying and deleting both
                // rely on it. Entries kept in client memory do not get it.
                e.fType |= QNF_VTXTYPE_BUFFER_OBJECT;
            }
            e.pVtxList = d;
            if (sv->nMatrix > 0) {
                Uint16* mi = static_cast<Uint16*>(DupBytes(l, sv->pMatrixIndices, Sint64(sv->nMatrix) * 2));
                if (d) d->pMatrixIndices = mi;
            }
        } else {
            std::printf("Unknown vertex foramt.\n");
        }
        if (table) table[i] = e;
    }
    return l.Done();
}

Uint32 qnBindBufferPrimitiveListGL(QNS_PRIMLISTPTR* dstplist, const QNS_PRIMLISTPTR* srcplist, Sint32 nPrimList,
                                   QNF_BINDOBJ)
{
    Layout l(dstplist);
    QNS_PRIMLISTPTR* table = l.Take<QNS_PRIMLISTPTR>(nPrimList);
    for (Sint32 i = 0; i < nPrimList; ++i) {
        const QNS_PRIMLISTPTR& s = srcplist[i];
        QNS_PRIMLISTPTR e = s;
        if (s.pPrimList && (s.fType & QNF_PRIMTYPE_GL)) {
            const auto* sp = static_cast<const QNS_PRIMLIST_GL_DESC*>(s.pPrimList);
            QNS_PRIMLIST_GL_DESC* d = Dup(l, sp);
            Sint32* counts = Dup(l, sp->pCounts, sp->nPrim);
            void** ptrs = Dup(l, sp->pIndices, sp->nPrim);
            if (d) {
                d->pCounts = counts;
                d->pIndices = ptrs;
                // Indices already in a buffer object are copied buffer to
                // buffer, their offsets kept.
                if (s.fType & QNF_PRIMTYPE_BUFFER_OBJECT) {
                    d->BufferName = CopyBuffer(GL_ELEMENT_ARRAY_BUFFER, sp->BufferName, sp->IndexBufferSize);
                } else {
                    d->BufferName = 0;
                    UploadIndices(d, sp);
                }
            }
            // Both branches above end with the indices in a GL buffer, so the bit is set for
            // either.
            e.fType |= QNF_PRIMTYPE_BUFFER_OBJECT;
            e.pPrimList = d;
        } else {
            std::printf("Unknown primitive foramt.\n");
        }
        if (table) table[i] = e;
    }
    return l.Done();
}

Uint32 qnBindBufferObjectGL(QNS_OBJECT* dstobj, const QNS_OBJECT* srcobj, QNF_BINDOBJ flag)
{
    // The common format is indexed separately per attribute list, so it is given a plain copy
    // instead. Sizing and writing both take this path, so the returned size still matches.
    if (srcobj->fType & QNF_OBJECTTYPE_COMMON_VERTEX) {
        std::printf("You can not bind-buffer the common-vertex-format object.\n");
        return qnCopyObject(dstobj, srcobj, 0);
    }
    // The source's type is examined before the copied bit is added to the new header, since that
    // bit would switch the per-array choice off.
    flag = BindFlag(srcobj, flag);
    Uint8* base = reinterpret_cast<Uint8*>(dstobj);
    auto at = [&](Uint64 off) { return base ? base + off : nullptr; };
    Uint64 used = (sizeof(QNS_OBJECT) + 7) & ~Uint64(7);
    QNS_OBJECT o = *srcobj;
    o.fType |= QNF_OBJECTTYPE_COPIED | QNF_OBJECTTYPE_BUFFER_OBJECT;
    o.pMatPtrList = reinterpret_cast<QNS_MATERIALPTR*>(at(used));
    used += qnCopyMaterialList(o.pMatPtrList, srcobj->pMatPtrList, srcobj->nMaterial, 0);
    o.pVtxListPtrList = reinterpret_cast<QNS_VTXLISTPTR*>(at(used));
    // Weighted lists may still stay in client memory, depending on the flag, although the object
    // as a whole is marked as using buffers.
    used += qnBindBufferVertexListGL(o.pVtxListPtrList, srcobj->pVtxListPtrList, srcobj->nVtxList, flag);
    o.pPrimListPtrList = reinterpret_cast<QNS_PRIMLISTPTR*>(at(used));
    used += qnBindBufferPrimitiveListGL(o.pPrimListPtrList, srcobj->pPrimListPtrList, srcobj->nPrimList, flag);
    Layout nodes(at(used));
    o.pNodeList = Dup(nodes, srcobj->pNodeList, srcobj->nNode);
    used += nodes.Done();
    o.pSubobjList = reinterpret_cast<QNS_SUBOBJ*>(at(used));
    used += qnCopySubobjList(o.pSubobjList, srcobj->pSubobjList, srcobj->nSubobj, 0);
    if (dstobj) *dstobj = o;
    return Uint32(used);
}

Uint32 qnCalcBindBufferObjectSizeGL(const QNS_OBJECT* obj, QNF_BINDOBJ flag)
{
    // Use the same flag for sizing and binding: keeping blended arrays in client memory reserves
    // space in the block that uploaded arrays do not need.
    return qnBindBufferObjectGL(nullptr, obj, flag);
}

void qnBindBufferObjectDirectGL(QNS_OBJECT* obj, QNF_BINDOBJ flag)
{
    if (obj->fType & QNF_OBJECTTYPE_COMMON_VERTEX) {
        std::printf("You can not bind-buffer the common-vertex-format object.\n");
        return;
    }
    // Binding in place uses the same per-array rule as binding into a new block.
    flag = BindFlag(obj, flag);
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        QNS_VTXLISTPTR& v = obj->pVtxListPtrList[i];
        if (!v.pVtxList || !(v.fType & QNF_VTXTYPE_GL)) {
            std::printf("Unknown vertex foramt.\n");
            continue;
        }
        // A record that already has a buffer is left alone, which makes repeated binding harmless;
        // its type bit is set either way.
        qnBindBufferVertexDescGL(static_cast<QNS_VTXLIST_GL_DESC*>(v.pVtxList), flag);
        v.fType |= QNF_VTXTYPE_BUFFER_OBJECT;
    }
    for (Sint32 i = 0; i < obj->nPrimList; ++i) {
        QNS_PRIMLISTPTR& p = obj->pPrimListPtrList[i];
        if (!p.pPrimList || !(p.fType & QNF_PRIMTYPE_GL)) {
            std::printf("Unknown primitive foramt.\n");
            continue;
        }
        // The index pointers are rewritten in the object's own record, so its earlier client
        // addresses are gone afterwards.
        qnBindBufferPrimitiveDescGL(static_cast<QNS_PRIMLIST_GL_DESC*>(p.pPrimList), flag);
        p.fType |= QNF_PRIMTYPE_BUFFER_OBJECT;
    }
    obj->fType |= QNF_OBJECTTYPE_BUFFER_OBJECT;
}

// ---- [delete] ----------------------------------------------------------------
void qnDeleteBufferObjectGL(QNS_OBJECT* obj)
{
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        QNS_VTXLISTPTR& v = obj->pVtxListPtrList[i];
        // Only GL lists marked as buffered are considered, because for others the name does not
        // stand for a buffer of theirs.
        if (!v.pVtxList || !(v.fType & QNF_VTXTYPE_GL) || !(v.fType & QNF_VTXTYPE_BUFFER_OBJECT)) continue;
        auto* d = static_cast<QNS_VTXLIST_GL_DESC*>(v.pVtxList);
        if (d->BufferName) glDeleteBuffers(1, &d->BufferName);
        // glDeleteBuffers does not change the variable, so the name is cleared by hand; a second
        // call then finds nothing to delete.
        d->BufferName = 0;
    }
    for (Sint32 i = 0; i < obj->nPrimList; ++i) {
        QNS_PRIMLISTPTR& p = obj->pPrimListPtrList[i];
        // Index buffers follow the same rule as vertex buffers. Only the GL names are released;
        // the records and their memory remain with the caller.
        if (!p.pPrimList || !(p.fType & QNF_PRIMTYPE_GL) || !(p.fType & QNF_PRIMTYPE_BUFFER_OBJECT)) continue;
        auto* d = static_cast<QNS_PRIMLIST_GL_DESC*>(p.pPrimList);
        if (d->BufferName) glDeleteBuffers(1, &d->BufferName);
        d->BufferName = 0;
    }
}
