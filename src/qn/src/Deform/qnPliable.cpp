// Pliable objects: set-up, skinning kernels and drawing.
// Sections: [set-up] [skinning] [drawing]
#include "Deform/qnPliable.h"

#include "Draw/qnCopyObject.h"
#include "Draw/qnDebugDraw.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnVertexData.h"
#include "System/qnSystemGL.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
// The direction arrays that skinning writes. Positions get the same treatment but are tested
// separately in IsDirection.
constexpr Uint32 kFrameArrays = QNF_VTXARRAY_NORMAL | QNF_VTXARRAY_TANGENT | QNF_VTXARRAY_BINORMAL;

// True for the arrays that skinning rewrites, positions included. In the copy they take three
// floats, 12 bytes a vertex, whatever their source format is.
bool IsDirection(Uint32 t) { return t == QNF_VTXARRAY_POSITION || (t & kFrameArrays); }

const QNS_VTXLIST_GL_DESC* GLDesc(const QNS_VTXLISTPTR& v)
{
    return static_cast<const QNS_VTXLIST_GL_DESC*>(v.pVtxList);
}

// A list that fails this test keeps the entry {0, null} in the copy, and both evaluation and
// drawing skip such an entry.
bool Skinned(const QNS_VTXLISTPTR& v)
{
    return (v.fType & 0xFFFF) && v.pVtxList && (GLDesc(v)->Type & (QNF_VTXARRAY_WEIGHT | QNF_VTXARRAY_MTXIDX));
}

// Lists past the blend's limits are refused at set-up.
bool WithinLimits(const QNS_VTXLIST_GL_DESC* vl)
{
    // SkinList gathers matrices into local arrays of qnsBlendMatrixMax entries, and KernelGeneric
    // holds four weights a vertex. These two limits keep both within bounds.
    for (Sint32 k = 0; k < vl->nArray; ++k)
        if (vl->pArray[k].Type == QNF_VTXARRAY_MTXIDX && (vl->pArray[k].Size < 1 || vl->pArray[k].Size > 4))
            return false;
    return vl->nMatrix >= 0 && vl->nMatrix <= qnsBlendMatrixMax;
}

// Returns the number of arrays in the copy and stores their total bytes. It must choose the same
// arrays and sizes as the put calls in qnInitPliableObject, or the records and data written there
// would overrun their space. A constant-frame list of 100 vertices with positions alone gives 4
// arrays and 4800 bytes, since the three missing directions are added.
Sint32 PliableArrays(const QNS_VTXLIST_GL_DESC* vl, Sint64* bytes)
{
    Sint32 n = 0;
    Uint32 have = 0;
    *bytes = 0;
    for (Sint32 k = 0; k < vl->nArray; ++k) {
        const QNS_VTXARRAY_GL& a = vl->pArray[k];
        if (a.Type == QNF_VTXARRAY_WEIGHT || a.Type == QNF_VTXARRAY_MTXIDX) continue;
        ++n;
        have |= a.Type;
        *bytes += IsDirection(a.Type) ? 12 * Sint64(vl->nVertex) : Sint64(qnVertexArrayStride(a)) * vl->nVertex;
    }
    if (vl->Type & QNF_VTXLIST_CONSTANT_FRAME)
        for (Uint32 t : {QNF_VTXARRAY_NORMAL, QNF_VTXARRAY_TANGENT, QNF_VTXARRAY_BINORMAL})
            if (!(have & t)) ++n, *bytes += 12 * Sint64(vl->nVertex);
    return n;
}

// Hands out the next n elements of the block, aligned for T: offset 13 becomes 16 when the
// alignment is 8. Only the offset is aligned, so the caller's block must itself start on a
// suitable boundary. With a null base the offset still advances but the result is null, which lets
// the same code measure and fill.
template <class T> T* Take(Uint8* base, Uint64* used, Sint64 n)
{
    *used = (*used + alignof(T) - 1) & ~Uint64(alignof(T) - 1);
    T* p = base && n > 0 ? reinterpret_cast<T*>(base + *used) : nullptr;
    *used += Uint64(n > 0 ? n : 0) * sizeof(T);
    return p;
}
}  // namespace

// ---- [set-up] ----------------------------------------------------------------
Uint32 qnInitPliableObject(QNS_PLIABLEOBJ* pobj, const QNS_OBJECT* obj, QNF_CALCPLIABLE flag)
{
    // A null pobj asks for the size alone. Both passes must get the same obj and flag, because
    // nothing here checks the block's capacity.
    Uint8* base = reinterpret_cast<Uint8*>(pobj);
    Uint64 used = 0;
    Take<QNS_PLIABLEOBJ>(base, &used, 1);
    const Sint32 nList = obj->nVtxList;
    QNS_VTXLISTPTR* table = Take<QNS_VTXLISTPTR>(base, &used, nList);
    // These words must directly follow the table, since qnCalcPliableObjectNodeStatusList finds
    // them at pBuffer + nVtxList.
    Sint32* nodes = Take<Sint32>(base, &used, nList);
    if (nodes) {
        // -1 means that no meshset has claimed the list. Objects of version 2 or lower keep it
        // until an evaluation with a status list reuses the words as visibility marks.
        for (Sint32 i = 0; i < nList; ++i) nodes[i] = -1;
        if (obj->Version > 2) {
            for (Sint32 s = 0; s < obj->nSubobj; ++s)
                for (Sint32 m = 0; m < obj->pSubobjList[s].nMeshset; ++m) {
                    const QNS_MESHSET& ms = obj->pSubobjList[s].pMeshsetList[m];
                    if (ms.iVtxList < 0 || ms.iVtxList >= nList) continue;
                    // A word holds a single node, so a list shared between nodes is reported and
                    // the last meshset found wins. The list is then hidden or skinned by that
                    // node's status alone.
                    if (nodes[ms.iVtxList] != -1 && nodes[ms.iVtxList] != ms.iNode) std::printf("OBJECT VERSION ERROR\n");
                    nodes[ms.iVtxList] = ms.iNode;
                }
        }
    }
    const bool buffer = flag & QNF_CALCPLIABLE_BUFFER;
    for (Sint32 i = 0; i < nList; ++i) {
        const QNS_VTXLISTPTR& src = obj->pVtxListPtrList[i];
        if (table) table[i] = {0, nullptr};
        if (!Skinned(src)) continue;
        const QNS_VTXLIST_GL_DESC* vl = GLDesc(src);
        if (!WithinLimits(vl)) {
            // Printed in the sizing pass only, so a caller that sizes once and then fills sees the
            // message once for a list.
            if (!base) std::printf("qn: vertex list %d is past the skinning limits (16 matrices, 4 a vertex)\n", int(i));
            continue;
        }
        Sint64 bytes;
        const Sint32 nArr = PliableArrays(vl, &bytes);
        QNS_VTXLIST_GL_DESC* d = Take<QNS_VTXLIST_GL_DESC>(base, &used, 1);
        QNS_VTXARRAY_GL* arr = Take<QNS_VTXARRAY_GL>(base, &used, nArr);
        // Skinned data is part of the block unless it goes to a buffer object. The sizing pass
        // must make the same choice, as the size differs by the whole of bytes.
        Uint8* data = buffer ? nullptr : Take<Uint8>(base, &used, bytes);
        // The sizing pass stops here for this list: the rest needs real memory and makes GL calls.
        if (!d) continue;

        // Source data, mapped when it lives in a buffer object.
        qnMappedBuffer srcMap, dstMap;
        const Uint8* sbase = nullptr;
        // Array pointers of a buffer-object list are offsets, so their data can be reached only
        // through a mapping.
        if (src.fType & QNF_VTXTYPE_BUFFER_OBJECT)
            sbase = static_cast<const Uint8*>(srcMap.Map(GL_ARRAY_BUFFER, vl->BufferName, GL_READ_ONLY));
        GLuint name = 0;
        Uint8* out = data;
        if (buffer) {
            glGenBuffers(1, &name);
            glBindBuffer(GL_ARRAY_BUFFER, name);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
            // If the mapping fails, out stays null. The records are still built with valid
            // offsets, but put writes no contents.
            out = static_cast<Uint8*>(dstMap.Map(GL_ARRAY_BUFFER, name, GL_WRITE_ONLY));
        }
        uintptr_t off = 0;
        Sint32 k2 = 0;
        Uint32 have = 0;
        // n bytes reserved; the first `copied` of them taken from `from`, the
        // rest zeroed.
        auto put = [&](Uint32 type, Sint32 size, Uint32 dataType, Sint32 stride, const void* from, Sint64 n,
                       Sint64 copied) {
            // GL takes an offset in place of an address while a buffer object is bound, so the
            // record stores whichever form the draw will need.
            void* at = buffer ? qnOffsetPointer(off) : static_cast<void*>(data + off);
            arr[k2++] = {type, size, dataType, stride, at};
            if (out) {
                if (!from) copied = 0;
                if (copied > 0) std::memcpy(out + off, from, size_t(copied));
                // A source may end before the reserved space does: with 300 of 320 bytes copied,
                // the last 20 are zeroed. A missing source zeroes the whole range.
                std::memset(out + off + copied, 0, size_t(n - copied));
            }
            off += uintptr_t(n);
        };
        for (Sint32 k = 0; k < vl->nArray; ++k) {
            const QNS_VTXARRAY_GL& a = vl->pArray[k];
            // The copy is drawn with its blending already done, so weights and matrix indices are
            // left out.
            if (a.Type == QNF_VTXARRAY_WEIGHT || a.Type == QNF_VTXARRAY_MTXIDX) continue;
            have |= a.Type;
            if (IsDirection(a.Type)) {
                // Positions and directions start as zeros, so the object must be evaluated before
                // its first draw.
                put(a.Type, 3, GL_FLOAT, 12, nullptr, 12 * Sint64(vl->nVertex), 0);
            } else {
                const Uint8* from = sbase ? sbase + qnPointerOffset(a.Pointer) : static_cast<const Uint8*>(a.Pointer);
                // After a failed mapping, from holds an offset dressed as an address. It must be
                // cleared before put would read through it.
                if (src.fType & QNF_VTXTYPE_BUFFER_OBJECT && !sbase) from = nullptr;
                // The source stride is kept, so an array interleaved with others brings their
                // bytes along: at a stride of 32, a 12-byte element still reserves 32 bytes a
                // vertex.
                put(a.Type, a.Size, a.DataType, a.Stride, from, Sint64(qnVertexArrayStride(a)) * vl->nVertex,
                    qnVertexArrayExtent(a, vl->nVertex));
            }
        }
        // A constant frame needs no direction arrays in the source, but the copy needs them for
        // drawing. KernelGeneric fills them from the matrix axes.
        if (vl->Type & QNF_VTXLIST_CONSTANT_FRAME)
            for (Uint32 t : {QNF_VTXARRAY_NORMAL, QNF_VTXARRAY_TANGENT, QNF_VTXARRAY_BINORMAL})
                if (!(have & t)) put(t, 3, GL_FLOAT, 12, nullptr, 12 * Sint64(vl->nVertex), 0);
        Uint32 type = vl->Type & 0xFF9;
        if (vl->Type & QNF_VTXLIST_CONSTANT_FRAME) type |= 0xC8;
        *d = {type, vl->nVertex, nArr, arr, Sint32(bytes), buffer ? nullptr : data, 0, nullptr, name};
        // From here on, evaluation and drawing accept this entry.
        table[i] = {QNF_VTXTYPE_GL | (buffer ? QNF_VTXTYPE_BUFFER_OBJECT : 0u), d};
        // GL must not draw from a buffer that is still mapped, so the mapping ends before the
        // set-up moves on.
        dstMap.Unmap();
        if (buffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Rounds the size up to a multiple of 8: 1204 becomes 1208. Blocks placed one after another
    // thus stay 8-byte aligned if the first one is.
    used = (used + 7) & ~Uint64(7);
    if (pobj) {
        pobj->flag = flag;
        pobj->pObject = obj;
        pobj->Size = Uint32(used);
        pobj->pBuffer = table;
    }
    return Uint32(used);
}

Uint32 qnCalcPliableObjectBufferSize(const QNS_OBJECT* obj, QNF_CALCPLIABLE flag)
{
    return qnInitPliableObject(nullptr, obj, flag);
}

// ---- [skinning] --------------------------------------------------------------
namespace {
// 2/65535 and, below, 2/255: the factors handed to the direction readers for short and byte
// components.
constexpr Float kShortDir = 3.0518044e-05f;
constexpr Float kByteDir = 0.007843138f;
// 1/255, which takes a weight byte from 0..255 to 0..1.
constexpr Float kWeight = 0.003921569f;

// Where the kernels write. A null member means the copy has no such array; pos must be set, as
// both kernels write it without a test.
struct Out { Float* pos; Float* nrm; Float* tan; Float* bin; };

// Adds w times the transformed point to acc. The matrix is column-major with its translation in
// elements 12 to 14. The translation is weighted too, so the weights of a vertex must add up to 1
// for the blend to land in the right place.
inline void Affine(Float* acc, const QNS_MATRIX& m, const Float* v, Float w)
{
    const Float* a = m.m;
    acc[0] += w * (a[0] * v[0] + a[4] * v[1] + a[8] * v[2] + a[12]);
    acc[1] += w * (a[1] * v[0] + a[5] * v[1] + a[9] * v[2] + a[13]);
    acc[2] += w * (a[2] * v[0] + a[6] * v[1] + a[10] * v[2] + a[14]);
}
// The same sum without the translation, since a direction must not move with the matrix origin.
inline void Linear(Float* acc, const QNS_MATRIX& m, const Float* v, Float w)
{
    const Float* a = m.m;
    acc[0] += w * (a[0] * v[0] + a[4] * v[1] + a[8] * v[2]);
    acc[1] += w * (a[1] * v[0] + a[5] * v[1] + a[9] * v[2]);
    acc[2] += w * (a[2] * v[0] + a[6] * v[1] + a[10] * v[2]);
}

// All-float positions (and normals) with N indices a vertex: the common case.
template <int N>
void KernelFloat(Sint32 nVertex, const Float* pos, const Float* nrm, const Uint8* idx, const Uint8* wgt,
                 const QNS_MATRIX* P, const QNS_MATRIX* Nm, Out o)
{
    for (Sint32 i = 0; i < nVertex; ++i) {
        Float w[N];
        Float sum = 0.0f;
        // Only N - 1 weights are stored, and the last is what remains to 1. With N = 3, bytes 128
        // and 64 give 0.502 and 0.251, which leaves 0.247. With N = 1 nothing is read from wgt and
        // the weight is 1.
        for (int j = 0; j + 1 < N; ++j) w[j] = Float(wgt[(N - 1) * i + j]) * kWeight, sum += w[j];
        w[N - 1] = 1.0f - sum;
        Float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
        for (int j = 0; j < N; ++j) {
            // The index counts within the list's own gathered matrices, not within the caller's
            // palette.
            const Uint8 k = idx[N * i + j];
            Affine(p, P[k], pos + 3 * i, w[j]);
            if (nrm) Linear(n, Nm[k], nrm + 3 * i, w[j]);
        }
        // The blended normal below is stored as summed, without being brought back to unit length.
        std::memcpy(o.pos + 3 * i, p, 12);
        if (nrm) std::memcpy(o.nrm + 3 * i, n, 12);
    }
}

// Handles the layouts KernelFloat cannot take by reading each element through the array readers.
// With frame set, source directions do not affect the result.
void KernelGeneric(const QNS_VTXLIST_GL_DESC* vl, const qnVertexArrays& a, const QNS_MATRIX* P,
                   const QNS_MATRIX* Nm, Out o, bool frame)
{
    const Sint32 n = a.mtxidx.size;
    // Stand in for directions the source lacks. They are the same axes that the constant-frame
    // branch takes: Z for normal, X for tangent, Y for binormal.
    static const QNS_VECTOR kN = {0, 0, 1}, kT = {1, 0, 0}, kB = {0, 1, 0};
    for (Sint32 i = 0; i < vl->nVertex; ++i) {
        Float w[4];
        a.Weights(Uint32(i), n, w);
        QNS_VECTOR pos, nrm = kN, tan = kT, bin = kB;
        a.position.Position(Uint32(i), &pos);
        if (a.normal.data) a.normal.Direction(Uint32(i), &nrm, kShortDir, kByteDir);
        if (a.tangent.data) a.tangent.Direction(Uint32(i), &tan, kShortDir, kByteDir);
        if (a.binormal.data) a.binormal.Direction(Uint32(i), &bin, kShortDir, kByteDir);
        Float p[3] = {0, 0, 0}, sn[3] = {0, 0, 0}, st[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
        for (Sint32 j = 0; j < n; ++j) {
            const Uint8 k = a.mtxidx.Byte(Uint32(i), j);
            Affine(p, P[k], &pos.x, w[j]);
            if (frame) {
                // The normal matrix's columns: its Z, X (negated already when
                // the frame says so) and Y axes.
                for (int c = 0; c < 3; ++c) {
                    // Column 2 of the matrix is what the vector (0, 0, 1) transforms to, so taking
                    // the column directly saves a full multiplication. The other two lines do the
                    // same for X and Y.
                    sn[c] += w[j] * Nm[k].m[8 + c];
                    st[c] += w[j] * Nm[k].m[c];
                    sb[c] += w[j] * Nm[k].m[4 + c];
                }
                // The sums are complete for this matrix; going on would add the source directions
                // on top of them.
                continue;
            }
            if (o.nrm) Linear(sn, Nm[k], &nrm.x, w[j]);
            if (o.tan) Linear(st, Nm[k], &tan.x, w[j]);
            if (o.bin) Linear(sb, Nm[k], &bin.x, w[j]);
        }
        std::memcpy(o.pos + 3 * i, p, 12);
        if (o.nrm) std::memcpy(o.nrm + 3 * i, sn, 12);
        if (o.tan) std::memcpy(o.tan + 3 * i, st, 12);
        if (o.bin) std::memcpy(o.bin + 3 * i, sb, 12);
    }
}

// Skins one list into its copy. An early return leaves the copy as it was, so the list keeps its
// previous pose, or zeros if it was never evaluated.
void SkinList(const QNS_VTXLISTPTR& src, QNS_VTXLISTPTR& dst, const QNS_MATRIX* mtxpal)
{
    const QNS_VTXLIST_GL_DESC* vl = GLDesc(src);
    auto* pl = static_cast<QNS_VTXLIST_GL_DESC*>(dst.pVtxList);
    qnMappedBuffer srcMap, dstMap;
    const Uint8* sbase = nullptr;
    if (src.fType & QNF_VTXTYPE_BUFFER_OBJECT) {
        sbase = static_cast<const Uint8*>(srcMap.Map(GL_ARRAY_BUFFER, vl->BufferName, GL_READ_ONLY));
        if (!sbase) return;
    }
    qnVertexArrays a;
    a.Find(vl, sbase);
    // Lists whose blend arrays do not pass this check are left alone, before an index or weight is
    // read.
    if (!qnCheckBlendArrays(a, vl)) return;
    Uint8* dbase = nullptr;
    if (dst.fType & QNF_VTXTYPE_BUFFER_OBJECT) {
        dbase = static_cast<Uint8*>(dstMap.Map(GL_ARRAY_BUFFER, pl->BufferName, GL_READ_WRITE));
        if (!dbase) return;
    }
    Out o{};
    // Destinations are found by type, as the copy keeps the source's array order and may have
    // directions appended.
    for (Sint32 k = 0; k < pl->nArray; ++k) {
        const QNS_VTXARRAY_GL& pa = pl->pArray[k];
        Float* p = reinterpret_cast<Float*>(dbase ? dbase + qnPointerOffset(pa.Pointer) : static_cast<Uint8*>(pa.Pointer));
        if (pa.Type == QNF_VTXARRAY_POSITION) o.pos = p;
        else if (pa.Type == QNF_VTXARRAY_NORMAL) o.nrm = p;
        else if (pa.Type == QNF_VTXARRAY_TANGENT) o.tan = p;
        else if (pa.Type == QNF_VTXARRAY_BINORMAL) o.bin = p;
    }
    if (!o.pos) return;
    // Set-up refused lists with more matrices than these arrays hold, so the loop below cannot
    // overrun them.
    QNS_MATRIX P[qnsBlendMatrixMax], Nm[qnsBlendMatrixMax];
    const bool frame = vl->Type & QNF_VTXLIST_CONSTANT_FRAME;
    for (Sint32 m = 0; m < vl->nMatrix; ++m) {
        // Gathers the list's matrices so that vertex indices can address them directly. With
        // pMatrixIndices {5, 9}, a vertex index of 1 uses mtxpal[9].
        P[m] = mtxpal[vl->pMatrixIndices[m]];
        Nm[m] = qngUnitMatrix;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling.
        // It also changes their length: a uniform scale of 2 halves them.
        qnInvertTransposeMatrix33(&Nm[m], &P[m]);
        // Negating the column works because a constant frame uses columns directly as axes. In a
        // list with source directions it would also spoil the normals, hence the test on frame.
        if (frame && (vl->Type & QNF_VTXLIST_NEGATE_TANGENT))
            for (int c = 0; c < 3; ++c) Nm[m].m[c] = -Nm[m].m[c];
    }
    // Kernel 1: packed float positions and normals only, unrolled by index
    // count; other layouts go through the element readers.
    const Sint32 n = a.mtxidx.size;
    // The float kernels step through memory by fixed amounts, so indices must be n bytes apart and
    // weights n - 1. With one index there are no weights to check.
    const bool floats = a.position.PackedFloat3() && (!a.normal.data || a.normal.PackedFloat3()) &&
                        a.mtxidx.Step() == size_t(n) && (n == 1 || a.weight.Step() == size_t(n - 1));
    // Tangents, binormals, and normals that the source lacks need the generic kernel, since
    // KernelFloat neither writes the first two nor has a default for the third.
    if (!frame && floats && !o.tan && !o.bin && (!o.nrm || a.normal.data)) {
        const Float* pos = reinterpret_cast<const Float*>(a.position.data);
        const Float* nrm = o.nrm ? reinterpret_cast<const Float*>(a.normal.data) : nullptr;
        const Uint8* w = a.weight.data;
        switch (n) {
        case 1: KernelFloat<1>(vl->nVertex, pos, nrm, a.mtxidx.data, w, P, Nm, o); return;
        case 2: KernelFloat<2>(vl->nVertex, pos, nrm, a.mtxidx.data, w, P, Nm, o); return;
        case 3: KernelFloat<3>(vl->nVertex, pos, nrm, a.mtxidx.data, w, P, Nm, o); return;
        // Only 4 remains here, as set-up limits the index count to 1 to 4.
        default: KernelFloat<4>(vl->nVertex, pos, nrm, a.mtxidx.data, w, P, Nm, o); return;
        }
    }
    KernelGeneric(vl, a, P, Nm, o, frame);
}
}  // namespace

// Writes the current pose into the copy, and must run before drawing whenever the palette changes.
// With a status list, lists seen only from hidden nodes are skipped and keep their last pose. The
// flag is unused, because the form of the storage was fixed at set-up.
void qnCalcPliableObjectNodeStatusList(QNS_PLIABLEOBJ* pobj, const QNS_MATRIX* mtxpal,
                                       const QNF_NODESTATUS* nodestatlist, QNF_CALCPLIABLE)
{
    if (!pobj || !pobj->pObject || !mtxpal) return;
    const QNS_OBJECT* obj = pobj->pObject;
    Sint32* nodes = reinterpret_cast<Sint32*>(pobj->pBuffer + obj->nVtxList);
    // Must agree with the version test in qnInitPliableObject: from version 3 the words hold node
    // indices, while older objects use them as marks.
    const bool modern = obj->Version >= 3;
    if (nodestatlist && !modern) {
        // Older objects may share a list between nodes, so the marks are rebuilt on each call and
        // one visible meshset is enough to have the list skinned.
        for (Sint32 i = 0; i < obj->nVtxList; ++i) nodes[i] = 0;
        for (Sint32 s = 0; s < obj->nSubobj; ++s)
            for (Sint32 m = 0; m < obj->pSubobjList[s].nMeshset; ++m) {
                const QNS_MESHSET& ms = obj->pSubobjList[s].pMeshsetList[m];
                if (!(nodestatlist[ms.iNode] & QNF_NODESTATUS_HIDE)) nodes[ms.iVtxList] = 1;
            }
    }
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        if (nodestatlist) {
            // In newer objects a word of -1 has no node to hide it, so that list is still skinned.
            // In older ones a list without a visible meshset is skipped.
            if (modern ? (nodes[i] >= 0 && (nodestatlist[nodes[i]] & QNF_NODESTATUS_HIDE)) : nodes[i] == 0) continue;
        }
        QNS_VTXLISTPTR& dst = pobj->pBuffer[i];
        if (!(dst.fType & QNF_VTXTYPE_GL) || !dst.pVtxList) continue;
        SkinList(obj->pVtxListPtrList[i], dst, mtxpal);
        // A buffer left bound would make GL read later client-memory pointers as offsets.
        if ((dst.fType | obj->pVtxListPtrList[i].fType) & QNF_VTXTYPE_BUFFER_OBJECT) glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

// Without a status list no list is skipped for visibility.
void qnCalcPliableObject(QNS_PLIABLEOBJ* pobj, const QNS_MATRIX* mtxpal, QNF_CALCPLIABLE flag)
{
    qnCalcPliableObjectNodeStatusList(pobj, mtxpal, nullptr, flag);
}

// ---- [drawing] ---------------------------------------------------------------
namespace {
// The mask chooses among draw types only. The blend bit is required whatever the mask says, so
// subobjects without it are not drawn from the copy.
bool Selected(QNF_SUBOBJTYPE type, QNF_SUBOBJTYPE mask)
{
    if (mask == QNF_SUBOBJTYPE_ALL) mask = 0x307;
    return (type & mask & QNF_SUBOBJTYPE_DRAWTYPE_MASK) && (type & QNF_SUBOBJTYPE_BLEND);
}

// Prepares the shared callback record for a new object. The previous material and list become -1,
// which matches no real index, so state from an earlier object is not taken as current. Bits 12 to
// 14 of flag select the polygon mode: 0x1000 gives lines, 0x2000 gives filled polygons.
void StartRecord(const QNS_OBJECT* obj, const QNF_NODESTATUS* status, QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    val.pObject = const_cast<QNS_OBJECT*>(obj);
    val.pMatrixPalette = nullptr;
    val.pNodeStatusList = const_cast<QNF_NODESTATUS*>(status);
    val.DrawSubobjType = subobjtype;
    val.DrawFlag = flag;
    val.iPrevMaterial = -1;
    val.iPrevVtxList = -1;
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, ((flag >> 12) & 7) == 1 ? GL_LINE : GL_FILL);
}

// Leaves iPrevMaterial and iPrevVtxList untouched, since they must still describe the preceding
// meshset when qnPutMaterial runs. Clearing bReDraw means one pass unless it is set again during
// the draw.
void SetMeshset(QNS_DRAWCALLBACK_VAL& val, const QNS_OBJECT* obj, Sint32 m, const QNS_MESHSET& ms,
                QNS_VTXLISTPTR* entry)
{
    val.iMeshset = m;
    val.iNode = ms.iNode;
    val.iMaterial = ms.iMaterial;
    val.pMaterial = &obj->pMatPtrList[ms.iMaterial];
    val.iVtxList = ms.iVtxList;
    val.pVtxListPtr = entry;
    val.bModified = QNE_FALSE;
    val.bReDraw = QNE_FALSE;
}
}  // namespace

// Draws the blended subobjects from the copy. The palette has already been applied to the
// vertices, so drawmtx must hold only what is left, and null means identity. The copy is not
// updated here.
void qnDrawPliableObject(const QNS_PLIABLEOBJ* pobj, const QNS_MATRIX* drawmtx, const QNF_NODESTATUS* nodestatlist,
                         QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    if (!pobj || !pobj->pObject) return;
    const QNS_OBJECT* obj = pobj->pObject;
    if ((flag & QNF_DRAWOBJ_NODRAW) || obj->nSubobj <= 0) return;
    StartRecord(obj, nodestatlist, subobjtype, flag);
    glMatrixMode(GL_MODELVIEW);
    if (drawmtx) glLoadMatrixf(drawmtx->m);
    else glLoadIdentity();
    QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    // Index of the list whose arrays are currently set up, or -1. Meshsets in a row that share a
    // list, such as 0, 0, 1, then need only two set-ups.
    Sint32 locked = -1;
    const bool canLock = qngGLCaps.EXT_compiled_vertex_array;
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const QNS_SUBOBJ& so = obj->pSubobjList[s];
        if (!Selected(so.fType, subobjtype)) continue;
        val.iSubobject = s;
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const QNS_MESHSET& ms = so.pMeshsetList[m];
            if (nodestatlist && (nodestatlist[ms.iNode] & QNF_NODESTATUS_HIDE)) continue;
            QNS_VTXLISTPTR* entry = &pobj->pBuffer[ms.iVtxList];
            SetMeshset(val, obj, m, ms, entry);
            const QNS_PRIMLISTPTR* pp = &obj->pPrimListPtrList[ms.iPrimList];
            do {
                // In a do-while loop, continue goes to the condition, so a refused material still
                // repeats the pass if bReDraw is set.
                if (!qnPutMaterial(&val)) continue;
                val.iPrevMaterial = ms.iMaterial;
                val.iPrevVtxList = ms.iVtxList;
                if (!(entry->fType & QNF_VTXTYPE_GL) || !entry->pVtxList) continue;
                if (flag & QNF_DRAWOBJ_NORMAL_DISPLAY) {
                    qnDrawObjectNormal(entry, pp, nullptr, flag);
                    continue;
                }
                if (locked != ms.iVtxList) {
                    // Locked arrays must be unlocked before their pointers change or another range
                    // is locked.
                    if (locked >= 0 && canLock) glUnlockArraysEXT();
                    qnDrawObjectVertexListInitialPose(entry, flag);
                    if (canLock) glLockArraysEXT(0, static_cast<const QNS_VTXLIST_GL_DESC*>(entry->pVtxList)->nVertex);
                    locked = ms.iVtxList;
                }
                qnDrawObjectPrimitiveList(pp, flag);
            } while (val.bReDraw);
        }
    }
    // The last list is still locked when the loops end, and the lock would otherwise reach into
    // later drawing.
    if (locked >= 0 && canLock) glUnlockArraysEXT();
}

// Draws several copies of one object. Meshsets form the outer loop, so a material is put once and
// then serves num copies. The subobjects, meshsets and primitives come from the first entry's
// object, so the other entries must be built from the same one. The first entry must not be null;
// later ones may be.
void qnDrawMultiPliableObject(QNS_PLIABLEOBJ** pobjptrlist, const QNS_MATRIX** drawmtxptrlist,
                              const QNF_NODESTATUS** nodestatlistptrlist, QNF_SUBOBJTYPE subobjtype,
                              QNF_DRAWOBJ flag, Sint32 num)
{
    if (num <= 0 || !pobjptrlist || !pobjptrlist[0] || !pobjptrlist[0]->pObject) return;
    const QNS_OBJECT* obj = pobjptrlist[0]->pObject;
    if ((flag & QNF_DRAWOBJ_NODRAW) || obj->nSubobj <= 0) return;
    StartRecord(obj, nodestatlistptrlist ? nodestatlistptrlist[0] : nullptr, subobjtype, flag);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const QNS_SUBOBJ& so = obj->pSubobjList[s];
        if (!Selected(so.fType, subobjtype)) continue;
        val.iSubobject = s;
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const QNS_MESHSET& ms = so.pMeshsetList[m];
            // The callback record shows the first copy's entry for the whole meshset, whichever
            // copy is being drawn.
            SetMeshset(val, obj, m, ms, &pobjptrlist[0]->pBuffer[ms.iVtxList]);
            if (!qnPutMaterial(&val)) continue;
            val.iPrevMaterial = ms.iMaterial;
            val.iPrevVtxList = ms.iVtxList;
            const QNS_PRIMLISTPTR* pp = &obj->pPrimListPtrList[ms.iPrimList];
            for (Sint32 k = 0; k < num; ++k) {
                const QNS_PLIABLEOBJ* po = pobjptrlist[k];
                if (!po) continue;
                // Visibility is decided per copy, so a node can be hidden in one and drawn in
                // another.
                if (nodestatlistptrlist && nodestatlistptrlist[k] &&
                    (nodestatlistptrlist[k][ms.iNode] & QNF_NODESTATUS_HIDE))
                    continue;
                const QNS_VTXLISTPTR* entry = &po->pBuffer[ms.iVtxList];
                if (!(entry->fType & QNF_VTXTYPE_GL) || !entry->pVtxList) continue;
                if (drawmtxptrlist && drawmtxptrlist[k]) glLoadMatrixf(drawmtxptrlist[k]->m);
                if (flag & QNF_DRAWOBJ_NORMAL_DISPLAY) {
                    qnDrawObjectNormal(entry, pp, nullptr, flag);
                    continue;
                }
                // Arrays are set up again for each copy because its vertices are its own, so there
                // is no shared list worth locking.
                qnDrawObjectVertexListInitialPose(entry, flag);
                qnDrawObjectPrimitiveList(pp, flag);
            }
        }
    }
}

// Frees the GL buffers of the copy and does nothing for data kept in the block. It reads the list
// count from the source object, which must therefore still exist. A cleared BufferName makes a
// second call harmless, but the object needs a new set-up before it is used again.
void qnDeleteBufferPliableObjectGL(QNS_PLIABLEOBJ* pobj)
{
    if (!pobj || !pobj->pObject) return;
    for (Sint32 i = 0; i < pobj->pObject->nVtxList; ++i) {
        QNS_VTXLISTPTR& e = pobj->pBuffer[i];
        if (!(e.fType & QNF_VTXTYPE_BUFFER_OBJECT) || !e.pVtxList) continue;
        auto* d = static_cast<QNS_VTXLIST_GL_DESC*>(e.pVtxList);
        if (!d->BufferName) continue;
        glBindBuffer(GL_ARRAY_BUFFER, d->BufferName);
        glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &d->BufferName);
        d->BufferName = 0;
    }
}

// The block itself belongs to the caller and is not freed here.
void qnExitPliableObject(QNS_PLIABLEOBJ* pobj) { qnDeleteBufferPliableObjectGL(pobj); }
