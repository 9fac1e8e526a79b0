// Model file images into native records: objects with their material,
// vertex-list, primitive-list and subobject tables, motions, node-name lists
// and texture-file lists. Two passes over the same code: the first only
// counts the bytes of the native records, the second lays them out.
// Sections: [arena] [materials] [vertex lists] [primitive lists] [object]
//           [index checks] [motions and names] [entry points]
#include "Node/qnObjectLoader.h"

#include "Camera/qnCamera.h"
#include "Deform/qnMorph.h"
#include "Draw/qnMaterialMotion.h"
#include "Light/qnLight.h"
#include "Node/qnImageReader.h"
#include "PxError.h"

#include <cstring>
#include <initializer_list>

Sint32 qnGetGLTypeSize(Uint32 glType)
{
    switch (glType) {
    case 0x1400: case 0x1401: return 1;            // GL_BYTE, GL_UNSIGNED_BYTE
    case 0x1402: case 0x1403: case 0x140B: return 2;  // GL_SHORT, GL_UNSIGNED_SHORT, GL_HALF_FLOAT
    case 0x1404: case 0x1405: case 0x1406: return 4;  // GL_INT, GL_UNSIGNED_INT, GL_FLOAT
    // VtxListGL takes this 0 as an unknown format and refuses the array.
    default: return 0;
    }
}

// Works out the byte size of one element for the forms that can be read; element stays 0 for a
// form that cannot, which fails the final test.
bool qnIsCpuReadableVertexArray(Uint32 kind, Sint32 size, Uint32 dataType, Sint32 stride)
{
    Sint32 element = 0;
    if (kind == 0x1) {  // position
        // Three floats give 12 bytes and four give 16; shorts count only as a group of four, 8
        // bytes.
        if (dataType == 0x1406 && (size == 3 || size == 4)) element = 4 * size;  // GL_FLOAT
        else if (dataType == 0x1402 && size == 4) element = 8;                   // GL_SHORT
    } else if (kind == 0x8 || kind == 0x40 || kind == 0x80) {  // normal, tangent, binormal
        if (size == 3 && (dataType == 0x1406 || dataType == 0x1402 || dataType == 0x1400))
            element = 3 * qnGetGLTypeSize(dataType);
    } else {
        return true;
    }
    // Stride 0 means tightly packed. A normal of three shorts needs 6 bytes, so stride 8 passes
    // and stride 4 does not.
    return element > 0 && (stride == 0 || stride >= element);
}

// ---- [arena] ---------------------------------------------------------------
namespace {

// The caller's block. Without a block it only counts; allocations are 8-byte
// aligned so native pointers inside them are aligned.
class Arena {
public:
    // A null dst selects the counting pass, in which cap plays no part.
    Arena(void* dst, Uint32 cap) : m_dst(static_cast<Uint8*>(dst)), m_cap(cap) {}

    // Reserves n elements and returns null when counting, when the block is too small or when n is
    // not positive. Except in that last case m_used moves on regardless, so the counting and the
    // laying-out pass reach the same total as long as they make the same calls in the same order.
    template <class T> T* Alloc(Sint32 n)
    {
        if (n <= 0) return nullptr;
        // Rounds up to the next multiple of 8, so 13 becomes 16. This aligns the pointer only
        // because Load insists on an 8-byte aligned block.
        m_used = (m_used + 7) & ~Uint64(7);
        T* p = nullptr;
        // The sum is formed in 64 bits, so a large count cannot wrap round and seem to fit. After
        // one allocation that does not fit, m_used is beyond the capacity and all later ones fail
        // too.
        if (m_dst && m_used + Uint64(n) * sizeof(T) <= m_cap) p = reinterpret_cast<T*>(m_dst + m_used);
        else if (m_dst) m_over = true;
        m_used += Uint64(n) * sizeof(T);
        return p;
    }
    // Does nothing on null, which lets the translators run the same statements whether or not
    // there is a block to write to.
    template <class T> static void Put(T* p, const T& v)
    {
        if (p) *p = v;
    }
    Uint64 Used() const { return m_used; }
    bool Over() const { return m_over; }

private:
    Uint8* m_dst;
    Uint64 m_cap;
    Uint64 m_used = 0;
    bool   m_over = false;
};

// Working state of one translation. Ok() speaks for the image only: a block that is too small does
// not stop the translators, and Load asks the arena about that at the end.
struct Ctx {
    qnImageReader r;
    Arena         a;
    bool Ok() const { return r.Ok(); }
};

// ---- [materials] -----------------------------------------------------------
template <class Native, class File> Native TexmapCommon(Ctx& c, const File& f)
{
    // Starts zeroed, because the two texture-map records differ: the caller still has to fill the
    // fields that only its own kind has, such as EnvMode or Blend.
    Native v{};
    v.fType = f.fType;
    v.iTexIdx = f.iTexIdx;
    v.Offset = f.Offset;
    v.Scale = f.Scale;
    v.WrapS = f.WrapS;
    v.WrapT = f.WrapT;
    // These sub-records take no arena space: the native record points at them in the image, so the
    // image has to stay in memory as long as the native records are used.
    v.pBorderColor = c.r.Optional<QNS_RGBA>(f.pBorderColor);
    v.pFilterMode = c.r.Optional<QNS_TEXTURE_FILTERMODE>(f.pFilterMode);
    v.pLODParam = c.r.Optional<QNS_TEXTURE_LOD_PARAM>(f.pLODParam);
    v.pTexInfo = c.r.Optional<QNS_TEXINFO>(f.pTexInfo);
    v.Reserved1 = f.Reserved1;
    v.Reserved0 = f.Reserved0;
    return v;
}

QNS_MATERIAL_TEXMAP_DESC* Texmaps(Ctx& c, QNS_FILE_OFFSET off, Sint32 n)
{
    const auto* f = c.r.Records<QNS_MATERIAL_TEXMAP_DESC_FILE>(off, n);
    // Leaves before the count is used for an allocation or the records are read.
    if (!c.Ok()) return nullptr;
    auto* d = c.a.Alloc<QNS_MATERIAL_TEXMAP_DESC>(n);
    // The loop also runs in the counting pass, so a bad offset inside a texture map already makes
    // the size query fail.
    for (Sint32 i = 0; i < n; ++i) {
        auto v = TexmapCommon<QNS_MATERIAL_TEXMAP_DESC>(c, f[i]);
        v.EnvMode = f[i].EnvMode;
        v.pCombine = c.r.Optional<QNS_TEXTURE_COMBINE>(f[i].pCombine);
        v.EnvColor = f[i].EnvColor;
        Arena::Put(d ? &d[i] : nullptr, v);
    }
    return d;
}

QNS_MATERIAL_STDSHADER_TEXMAP_DESC* StdTexmaps(Ctx& c, QNS_FILE_OFFSET off, Sint32 n)
{
    const auto* f = c.r.Records<QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE>(off, n);
    if (!c.Ok()) return nullptr;
    auto* d = c.a.Alloc<QNS_MATERIAL_STDSHADER_TEXMAP_DESC>(n);
    for (Sint32 i = 0; i < n; ++i) {
        auto v = TexmapCommon<QNS_MATERIAL_STDSHADER_TEXMAP_DESC>(c, f[i]);
        v.TexCoord = f[i].TexCoord;
        v.Blend = f[i].Blend;
        Arena::Put(d ? &d[i] : nullptr, v);
    }
    return d;
}

// Picks the file layout from the type bits. The shader bit is tested first, so it decides when
// both bits are set. The descriptor is reserved before its texture maps but written after them,
// once their address is known.
void* Material(Ctx& c, Uint32 type, QNS_FILE_OFFSET off)
{
    if (type & QNF_MATTYPE_STDSHADER) {
        const bool profile = type & QNF_MATTYPE_USER_PROFILE;
        // A record without the user-profile word is asked for with 28 bytes only; asking for 32
        // could refuse one that ends exactly at the end of the image.
        const auto* f = c.r.Records<QNS_MATERIAL_STDSHADER_DESC_FILE>(
            off, 1, profile ? sizeof(QNS_MATERIAL_STDSHADER_DESC_FILE) : QNS_MATERIAL_STDSHADER_DESC_FILE_SIZE);
        if (!c.Ok()) return nullptr;
        auto* d = c.a.Alloc<QNS_MATERIAL_STDSHADER_DESC>(1);
        QNS_MATERIAL_STDSHADER_DESC v{};
        v.fFlag = f->fFlag;
        v.User = f->User;
        v.pColor = c.r.Optional<QNS_MATERIAL_STDSHADER_COLOR>(f->pColor);
        v.pLogic = c.r.Optional<QNS_MATERIAL_LOGIC>(f->pLogic);
        v.fTexType = f->fTexType;
        v.nTex = f->nTex;
        v.pTexDesc = StdTexmaps(c, f->pTexDesc, f->nTex);
        // Without the profile bit the word after the record belongs to something else and must not
        // be read.
        v.UserProfile = profile ? f->UserProfile : 0;
        Arena::Put(d, v);
        return d;
    }
    if (type & QNF_MATTYPE_MATERIAL) {
        const auto* f = c.r.Records<QNS_MATERIAL_DESC_FILE>(off, 1);
        if (!c.Ok()) return nullptr;
        auto* d = c.a.Alloc<QNS_MATERIAL_DESC>(1);
        QNS_MATERIAL_DESC v{};
        v.fFlag = f->fFlag;
        v.User = f->User;
        v.pColor = c.r.Optional<QNS_MATERIAL_COLOR>(f->pColor);
        v.pBackColor = c.r.Optional<QNS_MATERIAL_COLOR>(f->pBackColor);
        v.pLogic = c.r.Optional<QNS_MATERIAL_LOGIC>(f->pLogic);
        v.nTex = f->nTex;
        // If the texture maps fail, the descriptor is still written, but the failure stays in the
        // context and Load returns 0.
        v.pTexDesc = Texmaps(c, f->pTexDesc, f->nTex);
        Arena::Put(d, v);
        return d;
    }
    c.r.Fail("unknown material type", off);
    return nullptr;
}

// ---- [vertex lists] --------------------------------------------------------
QNS_VTXLIST_GL_DESC* VtxListGL(Ctx& c, QNS_FILE_OFFSET off, Sint32 nMtxPal)
{
    // Nothing of the vertex data is copied: the native descriptor gets pointers into the block in
    // the image, and only the array table is rebuilt, since its offsets have to become native
    // pointers.
    const auto* f = c.r.Records<QNS_VTXLIST_GL_DESC_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    if (f->nVertex < 0 || f->VertexBufferSize < 0) return c.r.Fail("vertex counts", off), nullptr;
    Uint8* block = c.r.Records<Uint8>(f->pVertexBuffer, f->VertexBufferSize);
    const auto* fa = c.r.Records<QNS_VTXARRAY_GL_FILE>(f->pArray, f->nArray);
    Uint16* mtx = c.r.Records<Uint16>(f->pMatrixIndices, f->nMatrix);
    if (!c.Ok()) return nullptr;
    // A list may name only slots of the object's palette. MorphTargets passes a palette of 0, so
    // there a single matrix index is enough to fail.
    for (Sint32 i = 0; i < f->nMatrix; ++i)
        if (Sint32(mtx[i]) >= nMtxPal) return c.r.Fail("vertex-list matrix index", off), nullptr;
    auto* arrays = c.a.Alloc<QNS_VTXARRAY_GL>(f->nArray);
    for (Sint32 i = 0; i < f->nArray; ++i) {
        const QNS_VTXARRAY_GL_FILE& a = fa[i];
        const Sint32 tsize = qnGetGLTypeSize(a.DataType);
        // An unknown type has size 0 and would make every extent below meaningless, so it is
        // refused first.
        if (tsize == 0 || a.Size < 1 || a.Size > 4 || a.Stride < 0)
            return c.r.Fail("vertex array format", off), nullptr;
        // The array must lie in the vertex block for every vertex, its
        // elements must not overlap, and what the CPU paths decode must be
        // in a form they read.
        const Uint64 elem = Uint64(a.Size) * Uint64(tsize);
        // The relative flag is masked off before the kind is compared; otherwise a relative
        // position would count as some other kind and skip the format test.
        if ((a.Stride != 0 && Uint64(a.Stride) < elem) ||
            !qnIsCpuReadableVertexArray(a.Type & ~QNF_VTXARRAY_RELATIVE, a.Size, a.DataType, a.Stride))
            return c.r.Fail("vertex array format", off), nullptr;
        const Uint64 stride = a.Stride ? Uint64(a.Stride) : elem;
        // Both values are offsets from the image start. The test has to precede the unsigned
        // subtraction, which would wrap for an array that begins before its block.
        if (a.Pointer < f->pVertexBuffer) return c.r.Fail("vertex array outside its block", off), nullptr;
        const Uint64 start = a.Pointer - f->pVertexBuffer;
        // The last vertex needs only its element, not a whole stride. With start 24, stride 32,
        // 12-byte elements and 10 vertices the extent is 24 + 9 * 32 + 12 = 324, so an interleaved
        // array may end flush with its block. Without vertices only the start counts.
        const Uint64 extent = f->nVertex ? start + Uint64(f->nVertex - 1) * stride + elem : start;
        if (extent > Uint64(f->VertexBufferSize)) return c.r.Fail("vertex array outside its block", off), nullptr;
        // The stride is passed on as the file has it, so 0 still means packed for whoever reads
        // the native record.
        Arena::Put(arrays ? &arrays[i] : nullptr,
                   QNS_VTXARRAY_GL{a.Type, a.Size, a.DataType, a.Stride, block + start});
    }
    auto* d = c.a.Alloc<QNS_VTXLIST_GL_DESC>(1);
    Arena::Put(d, QNS_VTXLIST_GL_DESC{f->Type, f->nVertex, f->nArray, arrays, f->VertexBufferSize, block,
                                      f->nMatrix, mtx, f->BufferName});
    return d;
}

// Translates the four fixed array slots. They are gathered in a local array first, so the native
// record is reserved only after all four have passed.
QNS_VTXLIST_COMMON_DESC* VtxListCommon(Ctx& c, QNS_FILE_OFFSET off)
{
    const auto* f = c.r.Records<QNS_VTXLIST_COMMON_DESC_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    QNS_VTXLIST_COMMON_ARRAY lists[4];
    for (int i = 0; i < 4; ++i) {
        const QNS_VTXLIST_COMMON_ARRAY_FILE& l = f->List[i];
        void* p = l.pList ? c.r.Records<Uint8>(l.pList, l.Number, l.Size) : nullptr;
        // A present array needs a non-zero element size in whole 32-bit words and a word-aligned
        // offset: size 12 at offset 64 passes, size 14 does not. A slot without an offset skips
        // this and gets a null pointer.
        if (l.pList && (l.Size == 0 || (l.Size & 3) || (l.pList & 3)))
            c.r.Fail("common vertex array format", off);
        lists[i] = {l.fType, l.Number, l.Size, p};
    }
    // The loop does not stop at a bad slot; its failure is picked up here.
    if (!c.Ok()) return nullptr;
    auto* d = c.a.Alloc<QNS_VTXLIST_COMMON_DESC>(1);
    Arena::Put(d, QNS_VTXLIST_COMMON_DESC{lists[0], lists[1], lists[2], lists[3]});
    return d;
}

// ---- [primitive lists] -----------------------------------------------------
QNS_PRIMLIST_GL_DESC* PrimListGL(Ctx& c, QNS_FILE_OFFSET off)
{
    // The counts and index data stay in the image, but the table of starts is rebuilt in the
    // arena, because 32-bit offsets cannot stand in for native pointers.
    const auto* f = c.r.Records<QNS_PRIMLIST_GL_DESC_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    // Indices are GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT or GL_UNSIGNED_INT.
    const bool indexType = f->DataType == 0x1401 || f->DataType == 0x1403 || f->DataType == 0x1405;
    const Sint32 isize = qnGetGLTypeSize(f->DataType);
    // This test also guards the division below, where isize is the divisor and an unknown type
    // would give 0. Signed types have a size as well but are no index types.
    if (!indexType || f->IndexBufferSize < 0) return c.r.Fail("index format", off), nullptr;
    Uint8* block = c.r.Records<Uint8>(f->pIndexBuffer, f->IndexBufferSize);
    Sint32* counts = c.r.Records<Sint32>(f->pCounts, f->nPrim);
    const auto* starts = c.r.Records<QNS_FILE_OFFSET>(f->pIndices, f->nPrim);
    if (!c.Ok()) return nullptr;
    void** ptrs = c.a.Alloc<void*>(f->nPrim);
    for (Sint32 i = 0; i < f->nPrim; ++i) {
        // A primitive must start inside its block on an index boundary: with 2-byte indices a
        // distance of 6 is accepted and 7 is not.
        if (counts[i] < 0 || starts[i] < f->pIndexBuffer || (starts[i] - f->pIndexBuffer) % Uint32(isize))
            return c.r.Fail("primitive outside its index block", off), nullptr;
        const Uint64 start = starts[i] - f->pIndexBuffer;
        // In 32 bits a count of 0x40000000 four-byte indices would come to 0 bytes and pass; the
        // 64-bit product keeps its real size.
        if (start + Uint64(counts[i]) * Uint64(isize) > Uint64(f->IndexBufferSize))
            return c.r.Fail("primitive outside its index block", off), nullptr;
        Arena::Put(ptrs ? &ptrs[i] : nullptr, static_cast<void*>(block + start));
    }
    auto* d = c.a.Alloc<QNS_PRIMLIST_GL_DESC>(1);
    Arena::Put(d, QNS_PRIMLIST_GL_DESC{f->Mode, counts, f->DataType, ptrs, f->nPrim, f->IndexBufferSize, block,
                                       f->BufferName});
    return d;
}

// Finds the number of 16-bit values in a common index list: 10 quads of 4 corners with 3 indices
// per corner make 120. The product is kept in 64 bits and refused above 0x7FFFFFFF, since it is
// then narrowed to a Sint32.
Uint16* IndexArray(Ctx& c, QNS_FILE_OFFSET off, Sint64 items, Sint32 perItem, Sint32 setSize)
{
    const Sint64 n = items * perItem * setSize;
    if (items < 0 || setSize < 1 || n > 0x7FFFFFFF) return c.r.Fail("common primitive counts", off), nullptr;
    return c.r.Records<Uint16>(off, Sint32(n));
}

// The type and set size lead every common layout, so they are checked once through the short head
// before the record is read again in its full shape.
void* PrimListCommon(Ctx& c, Uint32 type, QNS_FILE_OFFSET off)
{
    const auto* h = c.r.Records<QNS_PRIMLIST_COMMON_HEAD_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    if (h->nIndexSetSize < 1 || h->nIndexSetSize > 16) return c.r.Fail("common index set size", off), nullptr;
    if (type & (QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R | QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2)) {
        const auto* f = c.r.Records<QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R_FILE>(off, 1);
        // The record has not been checked with Ok() yet at this point, hence the test of f before
        // its fields are used.
        Uint16* len = f ? c.r.Records<Uint16>(f->pLengthList, f->nStrip) : nullptr;
        if (!c.Ok()) return nullptr;
        Sint64 total = 0;
        // The file states no total for the strip data, so it follows from the lengths: strips of 5
        // and 7 with an index set of 2 need 24 values.
        for (Sint32 i = 0; i < f->nStrip; ++i) total += len[i];
        Uint16* strips = IndexArray(c, f->pStripList, total, 1, f->nIndexSetSize);
        if (!c.Ok()) return nullptr;
        auto* d = c.a.Alloc<QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R>(1);
        Arena::Put(d, QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R{f->fType, f->nIndexSetSize, f->nStrip, len, strips});
        return d;
    }
    if (type & (QNF_PRIMTYPE_COMMON_TRIANGLE_LIST | QNF_PRIMTYPE_COMMON_QUAD_LIST)) {
        // Triangle and quad lists share one file shape and differ in corners per item. If both
        // bits are set, the list is read as triangles.
        const bool tri = type & QNF_PRIMTYPE_COMMON_TRIANGLE_LIST;
        const auto* f = c.r.Records<QNS_PRIMLIST_COMMON_LIST_FILE>(off, 1);
        if (!c.Ok()) return nullptr;
        Uint16* list = IndexArray(c, f->pList, f->nItem, tri ? 3 : 4, f->nIndexSetSize);
        if (!c.Ok()) return nullptr;
        if (tri) {
            auto* d = c.a.Alloc<QNS_PRIMLIST_COMMON_TRIANGLE_LIST>(1);
            Arena::Put(d, QNS_PRIMLIST_COMMON_TRIANGLE_LIST{f->fType, f->nIndexSetSize, f->nItem, list});
            return d;
        }
        auto* d = c.a.Alloc<QNS_PRIMLIST_COMMON_QUAD_LIST>(1);
        Arena::Put(d, QNS_PRIMLIST_COMMON_QUAD_LIST{f->fType, f->nIndexSetSize, f->nItem, list});
        return d;
    }
    // Object calls this function only for types in kCommonPrimMask and the branches above took the
    // other four, so the combined triangle and quad list is what remains.
    const auto* f = c.r.Records<QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    Uint16* tris = IndexArray(c, f->pTriangleList, f->nTriangle, 3, f->nIndexSetSize);
    Uint16* quads = IndexArray(c, f->pQuadList, f->nQuad, 4, f->nIndexSetSize);
    if (!c.Ok()) return nullptr;
    auto* d = c.a.Alloc<QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST>(1);
    Arena::Put(d, QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST{f->fType, f->nIndexSetSize, f->nTriangle, tris, f->nQuad,
                                                         quads});
    return d;
}

// Object uses this mask to choose PrimListCommon. A new common type needs its bit here and a
// branch there, or it falls into the combined-list case.
constexpr Uint32 kCommonPrimMask = QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R | QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2 |
                                   QNF_PRIMTYPE_COMMON_TRIANGLE_LIST | QNF_PRIMTYPE_COMMON_QUAD_LIST |
                                   QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST;

// ---- [index checks] ----------------------------------------------------------
// Largest vertex index of a GL primitive list of the image, read as its index
// type; the list has passed its bounds checks.
Uint32 MaxIndex(Ctx& c, const QNS_PRIMLIST_GL_DESC_FILE* p)
{
    Uint32 m = 0;
    const Sint32 isize = qnGetGLTypeSize(p->DataType);
    const Sint32* counts = c.r.Records<Sint32>(p->pCounts, p->nPrim);
    const QNS_FILE_OFFSET* starts = c.r.Records<QNS_FILE_OFFSET>(p->pIndices, p->nPrim);
    for (Sint32 i = 0; i < p->nPrim && c.Ok(); ++i) {
        // The 32-bit product cannot overflow, because PrimListGL has already held the same bytes
        // against a Sint32 buffer size.
        const Uint8* b = c.r.Records<Uint8>(starts[i], counts[i] * isize);
        for (Sint32 k = 0; k < counts[i] && b; ++k) {
            Uint32 v = 0;
            // Starts are aligned only relative to their block, and the block itself may lie at any
            // offset, so wider indices are copied out bytewise instead of being read through a
            // cast pointer.
            if (isize == 1) v = b[k];
            else if (isize == 2) { Uint16 s; std::memcpy(&s, b + 2 * k, 2); v = s; }
            else std::memcpy(&v, b + 4 * size_t(k), 4);
            if (v > m) m = v;
        }
    }
    return m;
}

// Every meshset drawing a GL primitive list with a GL vertex list must index
// vertices that list holds.
bool CheckMeshsetIndices(Ctx& c, const QNS_MESHSET* ms, Sint32 n, const QNS_TYPEDPTR_FILE* vp,
                         const QNS_TYPEDPTR_FILE* pp)
{
    // The caller must have checked iVtxList and iPrimList, which index vp and pp here without a
    // test. The file records are used, not the native ones, because those do not exist in the
    // counting pass.
    for (Sint32 i = 0; i < n; ++i) {
        const QNS_TYPEDPTR_FILE& v = vp[ms[i].iVtxList];
        const QNS_TYPEDPTR_FILE& p = pp[ms[i].iPrimList];
        if (!(v.fType & QNF_VTXTYPE_GL) || !(p.fType & QNF_PRIMTYPE_GL)) continue;
        const auto* vl = c.r.Records<QNS_VTXLIST_GL_DESC_FILE>(v.pRecord, 1);
        const auto* pl = c.r.Records<QNS_PRIMLIST_GL_DESC_FILE>(p.pRecord, 1);
        if (!c.Ok()) return false;
        // A list of 24 vertices accepts indices up to 23. Lists without primitives are passed
        // over, as MaxIndex returns 0 for them and that would fail against an empty vertex list.
        if (pl->nPrim > 0 && MaxIndex(c, pl) >= Uint32(vl->nVertex)) return false;
    }
    return c.Ok();
}

// ---- [object] --------------------------------------------------------------
QNS_OBJECT* Object(Ctx& c, QNS_FILE_OFFSET off)
{
    const auto* f = c.r.Records<QNS_OBJECT_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    // The object is built on the stack, so the checks further down can work on it in both passes;
    // its node list already points into the image.
    QNS_OBJECT o{};
    o.Center = f->Center;
    o.Radius = f->Radius;
    o.nMaterial = f->nMaterial;
    o.nVtxList = f->nVtxList;
    o.nPrimList = f->nPrimList;
    o.nNode = f->nNode;
    o.MaxNodeDepth = f->MaxNodeDepth;
    o.nMtxPal = f->nMtxPal;
    o.nSubobj = f->nSubobj;
    o.nTex = f->nTex;
    o.fType = f->fType;
    o.Version = f->Version;
    o.BoundingBoxX = f->BoundingBoxX;
    o.BoundingBoxY = f->BoundingBoxY;
    o.BoundingBoxZ = f->BoundingBoxZ;
    // Nodes address the palette with 16-bit slots; a larger palette could
    // never be filled, only make its callers allocate it.
    if (o.nMtxPal < 0 || o.nMtxPal > 0x8000) return c.r.Fail("palette size", off), nullptr;
    o.pNodeList = c.r.Records<QNS_NODE>(f->pNodeList, f->nNode);

    // The four tables are fetched in file shape first. Their native versions hold pointers and are
    // built one after the other below.
    const auto* mp = c.r.Records<QNS_TYPEDPTR_FILE>(f->pMatPtrList, f->nMaterial);
    const auto* vp = c.r.Records<QNS_TYPEDPTR_FILE>(f->pVtxListPtrList, f->nVtxList);
    const auto* pp = c.r.Records<QNS_TYPEDPTR_FILE>(f->pPrimListPtrList, f->nPrimList);
    const auto* sp = c.r.Records<QNS_SUBOBJ_FILE>(f->pSubobjList, f->nSubobj);
    if (!c.Ok()) return nullptr;

    // The table is reserved before the records it points to. The order is free as such, but it
    // must not depend on the pass.
    o.pMatPtrList = c.a.Alloc<QNS_MATERIALPTR>(o.nMaterial);
    for (Sint32 i = 0; i < o.nMaterial && c.Ok(); ++i) {
        void* m = Material(c, mp[i].fType, mp[i].pRecord);
        Arena::Put(o.pMatPtrList ? &o.pMatPtrList[i] : nullptr, QNS_MATERIALPTR{mp[i].fType, m});
    }
    o.pVtxListPtrList = c.a.Alloc<QNS_VTXLISTPTR>(o.nVtxList);
    for (Sint32 i = 0; i < o.nVtxList && c.Ok(); ++i) {
        void* v = nullptr;
        // The palette size was copied and limited above, because it bounds the matrix indices of
        // every GL list.
        if (vp[i].fType & QNF_VTXTYPE_GL) v = VtxListGL(c, vp[i].pRecord, o.nMtxPal);
        else if (vp[i].fType & QNF_VTXTYPE_COMMON_MASK) v = VtxListCommon(c, vp[i].pRecord);
        else c.r.Fail("unknown vertex-list type", vp[i].pRecord);
        Arena::Put(o.pVtxListPtrList ? &o.pVtxListPtrList[i] : nullptr, QNS_VTXLISTPTR{vp[i].fType, v});
    }
    o.pPrimListPtrList = c.a.Alloc<QNS_PRIMLISTPTR>(o.nPrimList);
    for (Sint32 i = 0; i < o.nPrimList && c.Ok(); ++i) {
        void* p = nullptr;
        if (pp[i].fType & QNF_PRIMTYPE_GL) p = PrimListGL(c, pp[i].pRecord);
        else if (pp[i].fType & kCommonPrimMask) p = PrimListCommon(c, pp[i].fType, pp[i].pRecord);
        else c.r.Fail("unknown primitive-list type", pp[i].pRecord);
        Arena::Put(o.pPrimListPtrList ? &o.pPrimListPtrList[i] : nullptr, QNS_PRIMLISTPTR{pp[i].fType, p});
    }
    o.pSubobjList = c.a.Alloc<QNS_SUBOBJ>(o.nSubobj);
    for (Sint32 i = 0; i < o.nSubobj && c.Ok(); ++i) {
        const QNS_SUBOBJ_FILE& s = sp[i];
        // Meshsets and texture numbers contain no pointers, so the native subobject refers to them
        // in the image.
        QNS_SUBOBJ v{s.fType, s.nMeshset, c.r.Records<QNS_MESHSET>(s.pMeshsetList, s.nMeshset), s.nTex,
                     c.r.Records<Sint32>(s.pTexNumList, s.nTex)};
        Arena::Put(o.pSubobjList ? &o.pSubobjList[i] : nullptr, v);
    }
    // The checks below go through these tables and offsets unguarded, so nothing may have failed
    // up to here.
    if (!c.Ok()) return nullptr;

    // The links and indices the library follows, checked on the image itself
    // in both passes (the native tables may not exist yet).
    if (!qnCheckNodeTree(&o, nullptr)) return c.r.Fail("bad node tree", off), nullptr;
    for (Sint32 i = 0; i < o.nSubobj; ++i) {
        // Goes to the image through the file record, because o.pSubobjList is null while counting.
        // The same offset was already used to fetch the meshsets above.
        const QNS_MESHSET* ms = reinterpret_cast<QNS_MESHSET*>(c.r.Image() + sp[i].pMeshsetList);
        for (Sint32 m = 0; m < sp[i].nMeshset; ++m) {
            const QNS_MESHSET& s = ms[m];
            // Only iMatrix may be -1; every other index must name an existing entry.
            if (s.iNode < 0 || s.iNode >= o.nNode || s.iMatrix < -1 || s.iMatrix >= o.nMtxPal ||
                s.iMaterial < 0 || s.iMaterial >= o.nMaterial || s.iVtxList < 0 || s.iVtxList >= o.nVtxList ||
                s.iPrimList < 0 || s.iPrimList >= o.nPrimList)
                return c.r.Fail("meshset index out of range", sp[i].pMeshsetList), nullptr;
        }
        // Has to follow the loop above, which proves the list indices it looks up.
        if (!CheckMeshsetIndices(c, ms, sp[i].nMeshset, vp, pp))
            return c.r.Fail("vertex index out of range", sp[i].pMeshsetList), nullptr;
    }

    // The object comes last in the block, after its tables, so a caller has to take its address
    // from ppOut and not from the start of dst.
    auto* d = c.a.Alloc<QNS_OBJECT>(1);
    Arena::Put(d, o);
    return d;
}

// ---- [motions and names] ---------------------------------------------------
// Bytes of a node channel's key: a channel may name several groups (rotation,
// translation, scaling, user value, hiding), each evaluated from the same keys
// by its own layout, so the largest of those layouts counts.
Sint32 NodeKeyBytes(Uint32 fType, Uint32 fIPType)
{
    const Uint32 keyKind = fType & QNF_SUBMOTION_KEYKIND_MASK;
    Sint32 bytes = 0;
    for (const Uint32 group : {QNF_SUBMOTION_ROTATION_MASK, QNF_SUBMOTION_TRANSLATION_MASK, QNF_SUBMOTION_SCALING_MASK,
                               QNF_SUBMOTION_USER_UINT32, QNF_SUBMOTION_USER_FLOAT, QNF_SUBMOTION_NODEHIDE}) {
        if (!(fType & group)) continue;
        // The size is asked for one group at a time, with the key kind added back. If rotation
        // needed 16 bytes and hiding 8, the channel would count as 16.
        const Sint32 n = qnGetNodeMotionKeySize((fType & group) | keyKind, fIPType);
        if (n > bytes) bytes = n;
    }
    return bytes;
}

QNS_MOTION* Motion(Ctx& c, QNS_FILE_OFFSET off)
{
    const auto* f = c.r.Records<QNS_MOTION_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    const auto* fs = c.r.Records<QNS_SUBMOTION_FILE>(f->pSubmotion, f->nSubmotion);
    if (!c.Ok()) return nullptr;
    // Submotions hold a key pointer and are rebuilt in the arena, while the keys themselves stay
    // in the image.
    auto* subs = c.a.Alloc<QNS_SUBMOTION>(f->nSubmotion);
    for (Sint32 i = 0; i < f->nSubmotion; ++i) {
        const QNS_SUBMOTION_FILE& s = fs[i];
        // Each kind of motion reads its channels in layouts of its own: the
        // keys must hold the largest layout the motion's kinds read, whatever
        // size the file states.
        Sint32 keySize = s.KeySize;
        // If the file states 8 bytes but a layout reads 16, ten keys must have 160 bytes in the
        // image. Material motion is recognised by the whole low five-bit value, the other kinds by
        // their own bits.
        for (const Sint32 known : {(f->fType & QNF_MOTIONTYPE_NODE) ? NodeKeyBytes(s.fType, s.fIPType) : 0,
                                   (f->fType & QNF_MOTIONTYPE_CAMERA) ? qnGetCameraMotionKeySize(s.fType, s.fIPType) : 0,
                                   (f->fType & QNF_MOTIONTYPE_LIGHT) ? qnGetLightMotionKeySize(s.fType, s.fIPType) : 0,
                                   (f->fType & QNF_MOTIONTYPE_MORPH) ? qnGetMorphMotionKeySize(s.fType, s.fIPType) : 0,
                                   (f->fType & 0x1F) == QNF_MOTIONTYPE_MATERIAL
                                       ? qnGetMaterialMotionKeySize(s.fType, s.fIPType)
                                       : 0})
            if (known > keySize) keySize = known;
        const void* keys = nullptr;
        // A channel without a type or without keys needs no key data, so its offset is not looked
        // at.
        if (s.fType != 0 && s.nKeyFrame > 0) {
            if (keySize <= 0) return c.r.Fail("key size", off), nullptr;
            keys = c.r.Records<Uint32>(s.pKeyList, s.nKeyFrame, Uint32(keySize));
        }
        if (!c.Ok()) return nullptr;
        // The key count becomes 0 when there are no keys, so count and pointer agree. KeySize
        // keeps the value from the file; the enlarged size served only for the bounds check.
        Arena::Put(subs ? &subs[i] : nullptr,
                   QNS_SUBMOTION{s.fType, s.fIPType, s.Id, s.StartFrame, s.EndFrame, s.StartKeyFrame,
                                 s.EndKeyFrame, keys ? s.nKeyFrame : 0, s.KeySize, keys});
    }
    auto* d = c.a.Alloc<QNS_MOTION>(1);
    Arena::Put(d, QNS_MOTION{f->fType, f->StartFrame, f->EndFrame, f->nSubmotion, subs, f->FrameRate,
                             f->Reserved0, f->Reserved1});
    return d;
}

QNS_NODENAMELIST* NodeNames(Ctx& c, QNS_FILE_OFFSET off)
{
    const auto* f = c.r.Records<QNS_NODENAMELIST_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    const auto* fe = c.r.Records<QNS_NODENAME_FILE>(f->pNodeNameList, f->nNode);
    if (!c.Ok()) return nullptr;
    auto* e = c.a.Alloc<QNS_NODENAME>(f->nNode);
    for (Sint32 i = 0; i < f->nNode; ++i) {
        const char* name = c.r.String(fe[i].Name);
        // A node name is required: a null result is turned into a failure even if the reader did
        // not report one.
        if (!name) c.r.Fail("node name", fe[i].Name);
        if (!c.Ok()) return nullptr;
        Arena::Put(e ? &e[i] : nullptr, QNS_NODENAME{fe[i].iNode, name});
    }
    auto* d = c.a.Alloc<QNS_NODENAMELIST>(1);
    Arena::Put(d, QNS_NODENAMELIST{QNE_NODENAME_SORTTYPE(f->SortType), f->nNode, e});
    return d;
}

QNS_TEXFILELIST* TexFiles(Ctx& c, QNS_FILE_OFFSET off)
{
    const auto* f = c.r.Records<QNS_TEXFILELIST_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    const auto* fe = c.r.Records<QNS_TEXFILE_FILE>(f->pTexFileList, f->nTex);
    if (!c.Ok()) return nullptr;
    auto* e = c.a.Alloc<QNS_TEXFILE>(f->nTex);
    for (Sint32 i = 0; i < f->nTex; ++i) {
        // Unlike a node name, a null file name is let through as long as the reader has reported
        // no failure.
        char* name = c.r.String(fe[i].Filename);
        if (!c.Ok()) return nullptr;
        Arena::Put(e ? &e[i] : nullptr,
                   QNS_TEXFILE{fe[i].fType, name, fe[i].MinFilter, fe[i].MagFilter, fe[i].GlobalIndex, fe[i].Bank});
    }
    auto* d = c.a.Alloc<QNS_TEXFILELIST>(1);
    Arena::Put(d, QNS_TEXFILELIST{f->nTex, e});
    return d;
}

QNS_MORPHTARGETLIST* MorphTargets(Ctx& c, QNS_FILE_OFFSET off)
{
    const auto* f = c.r.Records<QNS_MORPHTARGETLIST_FILE>(off, 1);
    if (!c.Ok()) return nullptr;
    const auto* ft = c.r.Records<QNS_MORPHTARGETPTR_FILE>(f->pMorphTargetPtrList, f->nMorphTarget);
    if (!c.Ok()) return nullptr;
    // Builds two levels: the table of targets, then for each target its own table of vertex-list
    // pointers, with the lists themselves translated by VtxListGL.
    auto* targets = c.a.Alloc<QNS_MORPHTARGETPTR>(f->nMorphTarget);
    for (Sint32 t = 0; t < f->nMorphTarget; ++t) {
        const auto* fp = c.r.Records<QNS_TYPEDPTR_FILE>(ft[t].pMorphTarget, ft[t].nVtxList);
        if (!c.Ok()) return nullptr;
        auto* table = c.a.Alloc<QNS_VTXLISTPTR>(ft[t].nVtxList);
        for (Sint32 i = 0; i < ft[t].nVtxList; ++i) {
            void* v = nullptr;
            // Only GL lists can be targets; an unused entry has no record.
            if (fp[i].pRecord) {
                if (!(fp[i].fType & QNF_VTXTYPE_GL) || (fp[i].fType & QNF_VTXTYPE_BUFFER_OBJECT))
                    return c.r.Fail("morph target type", fp[i].pRecord), nullptr;
                v = VtxListGL(c, fp[i].pRecord, 0);
                if (!c.Ok()) return nullptr;
            }
            // An unused entry is stored with type 0 and a null pointer, whatever type the file
            // gave it.
            Arena::Put(table ? &table[i] : nullptr, QNS_VTXLISTPTR{v ? fp[i].fType : 0u, v});
        }
        Arena::Put(targets ? &targets[t] : nullptr, QNS_MORPHTARGETPTR{ft[t].nVtxList, table});
    }
    auto* d = c.a.Alloc<QNS_MORPHTARGETLIST>(1);
    Arena::Put(d, QNS_MORPHTARGETLIST{f->nMorphTarget, targets});
    return d;
}

// ---- [entry points] --------------------------------------------------------
template <class T> Uint32 Load(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset, T** ppOut,
                               T* (*translate)(Ctx&, QNS_FILE_OFFSET))
{
    // Arena aligns offsets within the block only, so a block that is not 8-byte aligned would
    // yield misaligned pointers.
    if (dst && (reinterpret_cast<uintptr_t>(dst) & 7u)) return 0;
    Ctx c{qnImageReader(image, imageSize), Arena(dst, dstSize)};
    T* out = translate(c, offset);
    // Three things fail a load: bad image data, a block that is too small, and a total that does
    // not fit the 32-bit return value.
    if (!c.Ok() || c.a.Over() || c.a.Used() > 0xFFFFFFFFu) {
#if PX_DEBUG
        PxErrorPrint("qn: bad model image: %s at offset %u", c.r.What(), c.r.Where());
#endif
        return 0;
    }
    // Written only after a successful laying-out pass; otherwise the caller's pointer keeps its
    // old value.
    if (dst && ppOut) *ppOut = out;
    return Uint32(c.a.Used());
}

}  // namespace

// Call it with a null dst to learn the size, then with an 8-byte aligned block of at least that
// size. Both calls return the bytes used, or 0 on failure, and the image must outlive the result.
Uint32 qnLoadObjectImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                         QNS_OBJECT** ppOut)
{
    return Load<QNS_OBJECT>(dst, dstSize, image, imageSize, offset, ppOut, Object);
}

// Used with the same two calls as qnLoadObjectImage; the native motion keeps pointing at its keys
// in the image.
Uint32 qnLoadMotionImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                         QNS_MOTION** ppOut)
{
    return Load<QNS_MOTION>(dst, dstSize, image, imageSize, offset, ppOut, Motion);
}

// The block receives the list and its entries, while the name strings remain in the image.
Uint32 qnLoadNodeNameListImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                               QNS_NODENAMELIST** ppOut)
{
    return Load<QNS_NODENAMELIST>(dst, dstSize, image, imageSize, offset, ppOut, NodeNames);
}

Uint32 qnLoadTexFileListImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                              QNS_TEXFILELIST** ppOut)
{
    return Load<QNS_TEXFILELIST>(dst, dstSize, image, imageSize, offset, ppOut, TexFiles);
}

// Needs no object: the targets are checked on their own, against their own vertex blocks.
Uint32 qnLoadMorphTargetListImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                                  QNS_MORPHTARGETLIST** ppOut)
{
    return Load<QNS_MORPHTARGETLIST>(dst, dstSize, image, imageSize, offset, ppOut, MorphTargets);
}
