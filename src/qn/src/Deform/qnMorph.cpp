// Morph objects: set-up, evaluation and morph motion.
// Sections: [conversions] [set-up] [evaluation] [motion]
#include "Deform/qnMorph.h"

#include "Draw/qnCopyObject.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnVertexData.h"
#include "Node/qnObjectFile.h"
#include "PxNumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// ---- [conversions] -----------------------------------------------------------
void qnConvertPosition4sTo3f(QNS_VECTOR* dst, const Sint16* src, Sint32 nVertex)
{
    // The source is four packed shorts per vertex, x y z w. Dividing by w gives the position: {8,
    // 4, 2, 4} becomes {2, 1, 0.5}, so w must not be 0.
    for (Sint32 i = 0; i < nVertex; ++i, src += 4) {
        const Float w = 1.0f / Float(src[3]);
        dst[i] = {src[0] * w, src[1] * w, src[2] * w};
    }
}

void qnConvertNormal3bTo3f(QNS_VECTOR* dst, const Sint8* src, Sint32 nVertex)
{
    // The half step makes the signed range symmetric: -128 becomes -127.5 * 2 / 255 = -1 and 127
    // becomes exactly 1. The price is that 0 decodes to 1/255, not 0.
    constexpr Float k = 2.0f / 255.0f;
    for (Sint32 i = 0; i < nVertex; ++i, src += 3) dst[i] = {(src[0] + 0.5f) * k, (src[1] + 0.5f) * k, (src[2] + 0.5f) * k};
}

void qnConvertNormal3sTo3f(QNS_VECTOR* dst, const Sint16* src, Sint32 nVertex)
{
    // Same mapping as for bytes, on the 16-bit range: -32768 becomes -1 and 32767 becomes 1.
    constexpr Float k = 2.0f / 65535.0f;
    for (Sint32 i = 0; i < nVertex; ++i, src += 3) dst[i] = {(src[0] + 0.5f) * k, (src[1] + 0.5f) * k, (src[2] + 0.5f) * k};
}

namespace {
// Positions count as directions here: these four kinds are stored in the morph object as packed
// float triples, whatever format the source object uses. Other kinds keep the source layout.
bool IsDirection(Uint32 t)
{
    return t == QNF_VTXARRAY_POSITION || t == QNF_VTXARRAY_NORMAL || t == QNF_VTXARRAY_TANGENT ||
           t == QNF_VTXARRAY_BINORMAL;
}

// Array-type bits the flags select.
Uint32 Channels(QNF_CALCMORPH flag)
{
    // Entry i is the array-type bit that flag bit i selects. The order is not ascending, so the
    // table can't be replaced by a shift: flag 0x6 selects 0x8 | 0x40 = 0x48. Flag bits from 10 up
    // select no array; qnCalcMorphObject reads three of them as renormalise requests.
    static const Uint32 kBits[10] = {0x1, 0x8, 0x40, 0x80, 0x10, 0x20, 0x100, 0x200, 0x400, 0x800};
    Uint32 t = 0;
    for (int i = 0; i < 10; ++i)
        if (flag & (1u << i)) t |= kBits[i];
    return t;
}

const QNS_VTXLIST_GL_DESC* GL(const QNS_VTXLISTPTR& v) { return static_cast<const QNS_VTXLIST_GL_DESC*>(v.pVtxList); }

// The entry of target t for the object's vertex list number list, or null when that target doesn't
// morph the list. A target may carry fewer lists than the object. The caller keeps t in range.
const QNS_VTXLISTPTR* TargetEntry(const QNS_MORPHTARGETLIST* mtgt, Sint32 t, Sint32 list)
{
    const QNS_MORPHTARGETPTR& tp = mtgt->pMorphTargetPtrList[t];
    if (list >= tp.nVtxList || !tp.pMorphTarget) return nullptr;
    const QNS_VTXLISTPTR* e = &tp.pMorphTarget[list];
    return ((e->fType & QNF_TARGETTYPE_MORPH) && e->pVtxList) ? e : nullptr;
}

// The array kinds list i morphs: what targets carry, the flags select and
// the object has.
Uint32 MorphType(const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt, Sint32 i, QNF_CALCMORPH flag)
{
    const QNS_VTXLISTPTR& v = obj->pVtxListPtrList[i];
    if (!(v.fType & QNF_VTXTYPE_GL) || !v.pVtxList || !mtgt) return 0;
    Uint32 u = 0;
    for (Sint32 t = 0; t < mtgt->nMorphTarget; ++t)
        if (const QNS_VTXLISTPTR* e = TargetEntry(mtgt, t, i)) u |= GL(*e)->Type;
    // A kind must pass all three tests, so an array that no target carries stays shared with the
    // object and costs no memory.
    return u & Channels(flag) & GL(v)->Type & 0xFF9;
}

Sint64 MorphArrayBytes(const QNS_VTXARRAY_GL& a, Sint32 nVertex)
{
    // Float triples take 12 bytes a vertex, so 100 positions need 1200 bytes even if the object
    // stores them as shorts. The product is formed in 64 bits.
    return (IsDirection(a.Type) ? 12 : Sint64(qnVertexArrayStride(a))) * nVertex;
}

// Set-up and evaluation both ask this first, so an object of either kind is left alone by both.
bool Refused(const QNS_OBJECT* obj)
{
    if (obj->fType & QNF_OBJECTTYPE_COMMON_VERTEX) {
        std::printf("Common vertex format is not yet supported.\n");
        return true;
    }
    if (obj->fType & QNF_OBJECTTYPE_BUFFER_OBJECT) {
        std::printf("Do not bind-buffer the object to morph.\n");
        return true;
    }
    return false;
}

// Reserves n elements of T at the next 8-byte boundary and moves used past them. With a null base
// it only counts and returns null, which lets one code path both measure and build. From used =
// 13, three 4-byte elements start at 16 and leave used at 28.
template <class T> T* Take(Uint8* base, Uint64* used, Sint64 n)
{
    *used = (*used + 7) & ~Uint64(7);
    T* p = base && n > 0 ? reinterpret_cast<T*>(base + *used) : nullptr;
    *used += Uint64(n > 0 ? n : 0) * sizeof(T);
    return p;
}
}  // namespace

// ---- [set-up] ----------------------------------------------------------------
Uint32 qnInitMorphObject(QNS_MORPHOBJ* mobj, const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt,
                         QNF_CALCMORPH flag)
{
    // A size of 0 tells the caller of the refusal; mobj is not written.
    if (Refused(obj)) return 0;
    Uint8* base = reinterpret_cast<Uint8*>(mobj);
    Uint64 used = 0;
    // The header is put together in a local copy and stored at the end, so the measuring pass,
    // where mobj is null, has somewhere to write.
    QNS_OBJECT o = *obj;
    o.fType |= QNF_OBJECTTYPE_MORPH;
    // Keeps the start of the block for the header itself; the pointer is not needed because it
    // equals mobj.
    Take<QNS_OBJECT>(base, &used, 1);
    // For the copy functions that report their own size: gives the aligned place to write to, and
    // the caller adds the returned byte count to used.
    auto at = [&]() -> Uint8* {
        used = (used + 7) & ~Uint64(7);
        return base ? base + used : nullptr;
    };
    // Without this flag the morph object keeps pointing at the materials, nodes and subobjects of
    // obj, so obj must outlive it.
    if (flag & QNF_CALCMORPH_COPY_OBJECT) {
        o.fType |= QNF_OBJECTTYPE_COPIED;
        o.pMatPtrList = reinterpret_cast<QNS_MATERIALPTR*>(at());
        used += qnCopyMaterialList(o.pMatPtrList, obj->pMatPtrList, obj->nMaterial, 0);
        o.pNodeList = Take<QNS_NODE>(base, &used, obj->nNode);
        if (o.pNodeList) std::memcpy(o.pNodeList, obj->pNodeList, sizeof(QNS_NODE) * size_t(obj->nNode));
        o.pSubobjList = reinterpret_cast<QNS_SUBOBJ*>(at());
        used += qnCopySubobjList(o.pSubobjList, obj->pSubobjList, obj->nSubobj, 0);
    }
    // Buffering takes precedence over copying for the primitive lists. With neither flag they stay
    // shared with obj.
    if (flag & QNF_CALCMORPH_BUFFER) {
        o.fType |= QNF_OBJECTTYPE_BUFFER_OBJECT;
        o.pPrimListPtrList = reinterpret_cast<QNS_PRIMLISTPTR*>(at());
        used += qnBindBufferPrimitiveListGL(o.pPrimListPtrList, obj->pPrimListPtrList, obj->nPrimList, 0);
    } else if (flag & QNF_CALCMORPH_COPY_OBJECT) {
        o.pPrimListPtrList = reinterpret_cast<QNS_PRIMLISTPTR*>(at());
        used += qnCopyPrimitiveList(o.pPrimListPtrList, obj->pPrimListPtrList, obj->nPrimList, 0);
    }
    // The table is duplicated whatever the flags are, because entries of morphed lists are
    // replaced below and obj must not change. The other entries keep the object's pointer, and
    // qnCalcMorphObject recognises unmorphed lists by that equality.
    QNS_VTXLISTPTR* table = Take<QNS_VTXLISTPTR>(base, &used, obj->nVtxList);
    if (table) std::memcpy(table, obj->pVtxListPtrList, sizeof(QNS_VTXLISTPTR) * size_t(obj->nVtxList));
    o.pVtxListPtrList = table ? table : o.pVtxListPtrList;
    const bool buffer = flag & QNF_CALCMORPH_BUFFER;
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        const Uint32 mt = MorphType(obj, mtgt, i, flag);
        if (!mt) continue;
        const QNS_VTXLIST_GL_DESC* vl = GL(obj->pVtxListPtrList[i]);
        auto* d = Take<QNS_VTXLIST_GL_DESC>(base, &used, 1);
        auto* arr = Take<QNS_VTXARRAY_GL>(base, &used, vl->nArray);
        Sint64 bytes = 0;
        for (Sint32 k = 0; k < vl->nArray; ++k) {
            const QNS_VTXARRAY_GL& a = vl->pArray[k];
            // A buffer object has to hold every array of the list, morphed or not. In plain memory
            // only the morphed arrays get storage.
            if (buffer || (a.Type & mt)) bytes += MorphArrayBytes(a, vl->nVertex);
        }
        Uint8* data = buffer ? nullptr : Take<Uint8>(base, &used, bytes);
        // The measuring pass ends here for this list. Every reservation must stay above this line,
        // or the measured size would fall short of what the building pass uses; everything that
        // writes or calls GL must stay below it.
        if (!d) continue;
        *d = *vl;
        d->pArray = arr;
        uintptr_t off = 0;
        for (Sint32 k = 0; k < vl->nArray; ++k) {
            const QNS_VTXARRAY_GL& a = vl->pArray[k];
            arr[k] = a;
            // The entry keeps the object's own pointer, which is how evaluation later knows that
            // the array is shared and must not be written.
            if (!buffer && !(a.Type & mt)) continue;
            if (IsDirection(a.Type)) arr[k].Size = 3, arr[k].DataType = GL_FLOAT, arr[k].Stride = 12;
            // Arrays follow one another without padding. With 10 vertices, positions fill bytes 0
            // to 119 and the next array starts at 120. For a buffer the offset itself is stored as
            // the pointer.
            arr[k].Pointer = buffer ? qnOffsetPointer(off) : static_cast<void*>(data + off);
            off += uintptr_t(MorphArrayBytes(a, vl->nVertex));
        }
        d->VertexBufferSize = Sint32(bytes);
        d->pVertexBuffer = buffer ? nullptr : data;
        // Drops the name copied from the object's list, so the morph list can't refer to a buffer
        // it doesn't own.
        d->BufferName = 0;
        if (buffer) {
            glGenBuffers(1, &d->BufferName);
            glBindBuffer(GL_ARRAY_BUFFER, d->BufferName);
            // Null data reserves the storage without filling it. Plain memory isn't filled here
            // either: the arrays get their values when qnCalcMorphObject runs.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            table[i].fType = QNF_VTXTYPE_GL | QNF_VTXTYPE_BUFFER_OBJECT;
        }
        table[i].pVtxList = d;
    }
    used = (used + 7) & ~Uint64(7);
    if (mobj) *mobj = o;
    return Uint32(used);
}

// The measuring pass of qnInitMorphObject. Pass the same object, targets and flags to both calls,
// as each of them changes the size.
Uint32 qnCalcMorphObjectBufferSize(const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt, QNF_CALCMORPH flag)
{
    return qnInitMorphObject(nullptr, obj, mtgt, flag);
}

// ---- [evaluation] ------------------------------------------------------------
namespace {
bool Readable(const QNS_VTXARRAY_GL& a) { return qnIsCpuReadableVertexArray(a.Type, a.Size, a.DataType, a.Stride); }

// Element i of an array, by its stride (0: packed).
const Uint8* At(const void* base, const QNS_VTXARRAY_GL& a, Sint32 i)
{
    return static_cast<const Uint8*>(base) + size_t(i) * size_t(qnVertexArrayStride(a));
}

QNS_VECTOR DecodeOne(const QNS_VTXARRAY_GL& a, Sint32 i)
{
    QNS_VECTOR v{};
    const qnArrayRef r{At(a.Pointer, a, i), a.Size, a.DataType};
    // Shorts and bytes use the same scales as the normal conversions at the top. Positions take no
    // scale.
    if (a.Type == QNF_VTXARRAY_POSITION) r.Position(0, &v);
    else r.Direction(0, &v, 2.0f / 65535.0f, 2.0f / 255.0f);
    return v;
}

// The object's value of a direction array decoded to float triples.
bool DecodeDirection(const QNS_VTXARRAY_GL& a, Sint32 nVertex, QNS_VECTOR* out)
{
    // Positions may be floats or shorts, the other directions bytes as well. Any other type
    // returns false with out untouched.
    if (a.Type == QNF_VTXARRAY_POSITION ? a.DataType != GL_FLOAT && a.DataType != GL_SHORT
                                         : a.DataType != GL_FLOAT && a.DataType != GL_SHORT && a.DataType != GL_BYTE)
        return false;
    // Packed float triples already have the output layout, so they are copied in one block.
    if (a.DataType == GL_FLOAT && qnVertexArrayStride(a) == 12) {
        std::memcpy(out, a.Pointer, 12 * size_t(nVertex));
        return true;
    }
    for (Sint32 i = 0; i < nVertex; ++i) out[i] = DecodeOne(a, i);
    return true;
}

// Each component of each vertex of the morph array m (laid out as ma), the
// object's array and the target's, by their own strides; unaligned
// components are read and written whole.
template <class T, class Combine>
void EachComponent(Uint8* m, const QNS_VTXARRAY_GL& ma, const QNS_VTXARRAY_GL& obj, const QNS_VTXARRAY_GL& tgt,
                   Sint32 nVertex, Combine combine)
{
    for (Sint32 i = 0; i < nVertex; ++i) {
        Uint8* me = m + size_t(i) * size_t(qnVertexArrayStride(ma));
        const Uint8* oe = At(obj.Pointer, obj, i);
        const Uint8* te = At(tgt.Pointer, tgt, i);
        // The component count comes from the object, so the caller must have checked that the
        // target has the same Size and DataType.
        for (Sint32 c = 0; c < obj.Size; ++c) {
            T mv, ov, tv;
            std::memcpy(&mv, me + sizeof(T) * size_t(c), sizeof(T));
            std::memcpy(&ov, oe + sizeof(T) * size_t(c), sizeof(T));
            std::memcpy(&tv, te + sizeof(T) * size_t(c), sizeof(T));
            mv = combine(mv, ov, tv);
            std::memcpy(me + sizeof(T) * size_t(c), &mv, sizeof(T));
        }
    }
}

// trunc(v) as an integer step; past the int range the nearest end.
Uint32 Step(Float v) { return Uint32(PxSatCast<Sint32>(v)); }

// Adds one target array of a non-direction kind to the morph array m, whose
// layout is ma. Signed components wrap in their width; unsigned bytes clamp.
void AddComponents(Uint8* m, const QNS_VTXARRAY_GL& ma, const QNS_VTXARRAY_GL& obj, const QNS_VTXARRAY_GL& tgt,
                   bool relative, Float w, Sint32 nVertex)
{
    switch (obj.DataType) {
    case GL_FLOAT:
        // An absolute target adds its difference from the object, a relative one holds that
        // difference already. With o = 2, t = 4 and w = 0.5 the absolute form adds 1.
        EachComponent<Float>(m, ma, obj, tgt, nVertex,
                             [&](Float mv, Float o, Float t) { return mv + (relative ? w * t : w * (t - o)); });
        break;
    case GL_BYTE:
        // Each target's step is truncated by itself, so small contributions vanish instead of
        // adding up: w = 0.4 and a difference of 2 give 0.8, which adds 0. Wrapping example: 100
        // plus a step of 30 is stored as -126.
        EachComponent<Sint8>(m, ma, obj, tgt, nVertex, [&](Sint8 mv, Sint8 o, Sint8 t) {
            return Sint8(Uint8(Uint32(mv) + Step(relative ? w * Float(t) : w * Float(t - o))));
        });
        break;
    case GL_SHORT:
        EachComponent<Sint16>(m, ma, obj, tgt, nVertex, [&](Sint16 mv, Sint16 o, Sint16 t) {
            return Sint16(Uint16(Uint32(mv) + Step(relative ? w * Float(t) : w * Float(t - o))));
        });
        break;
    case GL_UNSIGNED_BYTE:
        // An unsigned array can't hold a negative difference, so relative targets are turned down
        // and the morph array keeps its value.
        if (relative) {
            std::printf("MorphTarget Format Error!");
            return;
        }
        // Clamping happens after each target, so the order of targets can matter: 250 with +20 and
        // then -20 ends at 235, not 250.
        EachComponent<Uint8>(m, ma, obj, tgt, nVertex, [&](Uint8 mv, Uint8 o, Uint8 t) {
            return PxSatCast<Uint8>(Float(mv) + w * Float(Sint32(t) - Sint32(o)));   // clamped into 0..255
        });
        break;
    case GL_UNSIGNED_SHORT:
        if (relative) {
            std::printf("MorphTarget Format Error!");
            return;
        }
        // Unlike unsigned bytes these wrap: 65000 plus a step of 1000 is stored as 464.
        EachComponent<Uint16>(m, ma, obj, tgt, nVertex, [&](Uint16 mv, Uint16 o, Uint16 t) {
            return Uint16(Uint32(mv) + Step(w * Float(Sint32(t) - Sint32(o))));
        });
        break;
    default: break;
    }
}

// A vector the blend cancelled has no direction and stays 0.
void Normalize(Float* v, Sint32 nVertex)
{
    for (Sint32 i = 0; i < nVertex; ++i, v += 3) {
        const Float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // Written as a negated test so that a NaN length is skipped too.
        if (!(sq > 0.0f)) continue;
        const Float k = qnInvertSqrt(sq);
        v[0] *= k, v[1] *= k, v[2] *= k;
    }
}
}  // namespace

// Rebuilds each morphed list from the object: reset, add the weighted targets, then renormalise.
// Starting from the object each time keeps weights from piling up between calls, so the object's
// arrays must still be readable. mobj must come from qnInitMorphObject with the same obj, and
// mwpal needs one weight per target.
void qnCalcMorphObject(QNS_MORPHOBJ* mobj, const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt,
                       const Float* mwpal, QNF_CALCMORPH flag)
{
    if (Refused(obj)) return;
    flag &= 0xFFFF;
    const Uint32 channels = Channels(flag);
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        const QNS_VTXLISTPTR& me = mobj->pVtxListPtrList[i];
        const QNS_VTXLISTPTR& oe = obj->pVtxListPtrList[i];
        // An unchanged pointer means set-up left this list shared; writing to it would alter the
        // object.
        if (me.pVtxList == oe.pVtxList || !(me.fType & QNF_VTXTYPE_GL) || !me.pVtxList) continue;
        const QNS_VTXLIST_GL_DESC* ov = GL(oe);
        auto* mv = static_cast<QNS_VTXLIST_GL_DESC*>(me.pVtxList);
        const bool buffer = me.fType & QNF_VTXTYPE_BUFFER_OBJECT;
        qnMappedBuffer map;
        Uint8* mbase = nullptr;
        if (buffer) {
            // Read access is needed as well as write, because each target adds to the value
            // already in the buffer.
            mbase = static_cast<Uint8*>(map.Map(GL_ARRAY_BUFFER, mv->BufferName, GL_READ_WRITE));
            if (!mbase) continue;
        }
        const Sint32 nV = ov->nVertex;
        // Morph array of the object's array k, or null when it is shared.
        auto own = [&](Sint32 k) -> Uint8* {
            const QNS_VTXARRAY_GL& ma = mv->pArray[k];
            if (buffer) return mbase + qnPointerOffset(ma.Pointer);
            // Null protects the object's data: set-up left the object's pointer in arrays that
            // don't morph.
            return ma.Pointer == ov->pArray[k].Pointer ? nullptr : static_cast<Uint8*>(ma.Pointer);
        };
        // Reset.
        for (Sint32 k = 0; k < ov->nArray; ++k) {
            const QNS_VTXARRAY_GL& oa = ov->pArray[k];
            Uint8* m = own(k);
            if (!m) continue;
            if (IsDirection(oa.Type)) {
                if (!Readable(oa) || !DecodeDirection(oa, nV, reinterpret_cast<QNS_VECTOR*>(m)))
                    std::printf("No supported type QNS_VTXARRAY_GL\n");
            } else if ((oa.Type != QNF_VTXARRAY_WEIGHT && oa.Type != QNF_VTXARRAY_MTXIDX) || buffer) {
                // A buffer starts without contents, so the arrays that don't morph have to be
                // copied into it as well.
                std::memcpy(m, oa.Pointer, size_t(qnVertexArrayExtent(oa, nV)));
            }
        }
        // Targets.
        for (Sint32 t = 0; t < mtgt->nMorphTarget; ++t) {
            // A weight that is no number (or endless) counts as 0.
            const Float w = PxFiniteOr(mwpal[t], 0.0f);
            const QNS_VTXLISTPTR* te = TargetEntry(mtgt, t, i);
            if (w == 0.0f || !te) continue;
            const QNS_VTXLIST_GL_DESC* tv = GL(*te);
            if (tv->nVertex != nV) continue;  // a target of another list's size would read past its arrays
            for (Sint32 j = 0; j < tv->nArray; ++j) {
                const QNS_VTXARRAY_GL& ta = tv->pArray[j];
                // The relative bit only says how the values are meant; it has to come off before
                // the kind is compared with the object's array types.
                const Uint32 kind = ta.Type & ~QNF_VTXARRAY_RELATIVE;
                const bool relative = ta.Type & QNF_VTXARRAY_RELATIVE;
                if (!(kind & channels)) continue;
                Sint32 k = 0;
                while (k < ov->nArray && ov->pArray[k].Type != kind) ++k;
                if (k == ov->nArray) continue;
                Uint8* m = own(k);
                if (!m) continue;
                const QNS_VTXARRAY_GL& oa = ov->pArray[k];
                const QNS_VTXARRAY_GL& ma = mv->pArray[k];
                if (IsDirection(kind)) {
                    const bool pos = kind == QNF_VTXARRAY_POSITION;
                    // The sums below are written as packed float triples, so another layout in the
                    // morph object would be overwritten wrongly.
                    if (ma.DataType != GL_FLOAT) {
                        std::printf(pos ? "DataType of vertex positions of the morph object must be Float.\n"
                                        : "DataType of vertex normals of the morph object must be Float.\n");
                        continue;
                    }
                    if (ta.DataType != GL_FLOAT) {
                        std::printf(pos ? "DataType of vertex positions of the morph targets must be Float.\n"
                                        : "DataType of vertex normals of the morph targets must be Float.\n");
                        continue;
                    }
                    // Both are read as float triples (the object's decoded).
                    if (!Readable(oa) || !qnIsCpuReadableVertexArray(kind, ta.Size, ta.DataType, ta.Stride)) {
                        std::printf("No supported type QNS_VTXARRAY_GL\n");
                        continue;
                    }
                    auto* mf = reinterpret_cast<Float*>(m);
                    for (Sint32 v = 0; v < nV; ++v) {
                        QNS_VECTOR d;
                        // Copied bytewise because a target's stride may leave its floats
                        // unaligned.
                        std::memcpy(&d, At(ta.Pointer, ta, v), 12);
                        if (!relative) {
                            // The difference is taken from the object's original value, not from
                            // the partly morphed one, so targets don't influence each other. With
                            // o = 1, targets 3 and 0 and weights 0.5 and 0.25, the result is 1 + 1
                            // - 0.25 = 1.75.
                            const QNS_VECTOR o = DecodeOne(oa, v);
                            d = {d.x - o.x, d.y - o.y, d.z - o.z};
                        }
                        mf[3 * v] += w * d.x, mf[3 * v + 1] += w * d.y, mf[3 * v + 2] += w * d.z;
                    }
                } else {
                    if (oa.DataType != ma.DataType) {
                        std::printf("DataType of the object and the morph object are must be same.\n");
                        continue;
                    }
                    // AddComponents reads all three arrays as one component type and uses the
                    // object's count, so both must match.
                    if (oa.DataType != ta.DataType || oa.Size != ta.Size) {
                        std::printf("DataType of the object and the morph targets are must be same.\n");
                        continue;
                    }
                    AddComponents(m, ma, oa, ta, relative, w, nV);
                }
            }
        }
        // Renormalise.
        for (Sint32 k = 0; k < ov->nArray; ++k) {
            const Uint32 t = ov->pArray[k].Type;
            // A kind is renormalised when its channel bit and its own request bit are both set,
            // for normals 0x2 and 0x400. This has to follow the last target, since each addition
            // changes the length again.
            const bool want = (t == QNF_VTXARRAY_NORMAL && (flag & 0x2) && (flag & 0x400)) ||
                              (t == QNF_VTXARRAY_TANGENT && (flag & 0x4) && (flag & 0x800)) ||
                              (t == QNF_VTXARRAY_BINORMAL && (flag & 0x8) && (flag & 0x1000));
            if (Uint8* m = want ? own(k) : nullptr) Normalize(reinterpret_cast<Float*>(m), nV);
        }
        if (buffer) {
            // GL must not draw from a buffer that is still mapped this way. Unbinding afterwards
            // keeps later client-memory pointers from being taken as buffer offsets.
            map.Unmap();
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
    }
}

// Run qnCalcMorphObject at least once before this, since set-up leaves the morph arrays unfilled.
void qnDrawMorphObject(const QNS_MORPHOBJ* mobj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                       QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    qnDrawObject(mobj, mtxpal, nodestatlist, subobjtype, flag);
}

// ---- [motion] ----------------------------------------------------------------
QNE_BOOL qnCalcMorphMotionWeight(const QNS_SUBMOTION* submot, Float frame, Float* weight)
{
    // On a false return the weight is not written, so the caller must not use it.
    if (submot->nKeyFrame <= 0 || !submot->pKeyList) return QNE_FALSE;
    const void* k = submot->pKeyList;
    switch (submot->fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF1(k, submot->nKeyFrame, frame, weight); return QNE_TRUE;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF1(k, submot->nKeyFrame, frame, weight); return QNE_TRUE;
    case QNF_SMOTIPTYPE_BEZIER: qnInterpolateBezierF1(k, submot->nKeyFrame, frame, weight); return QNE_TRUE;
    case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineF1(k, submot->nKeyFrame, frame, weight); return QNE_TRUE;
    default: return QNE_FALSE;
    }
}

Sint32 qnGetMorphMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType)
{
    return (fType & QNF_SUBMOTION_MORPH_WEIGHT) ? qnGetFloatKeySize(fIPType) : 0;
}

void qnCalcMorphMotion(Float* mwpal, const QNS_MORPHTARGETLIST* mtgt, const QNS_MOTION* mot, Float frame)
{
    // A motion without morph data leaves the palette as it was, whereas one that has nothing to
    // evaluate at this frame clears it to 0 below.
    if (!mot || !(mot->fType & QNF_MOTIONTYPE_MORPH)) return;
    Float nf;
    const Sint32 eval = qnCalcMotionFrame(&nf, mot->fType, mot->StartFrame, mot->EndFrame, frame);
    for (Sint32 t = 0; t < mtgt->nMorphTarget; ++t) mwpal[t] = 0.0f;
    if (!eval) return;
    for (Sint32 i = 0; i < mot->nSubmotion; ++i) {
        const QNS_SUBMOTION* s = &mot->pSubmotion[i];
        if (!(s->fType & QNF_SUBMOTION_MORPH_WEIGHT)) continue;
        // Both ends are included, and the range is in motion frames, hence the test on nf before
        // it is mapped to a key frame.
        if (!(s->StartFrame <= nf && nf <= s->EndFrame)) continue;
        Float sf, w;
        // Second mapping: the submotion's own interpolation word decides how nf falls into its key
        // range, independently of the motion's setting.
        if (!qnCalcMotionFrame(&sf, s->fIPType, s->StartKeyFrame, s->EndKeyFrame, nf)) continue;
        if (!qnCalcMorphMotionWeight(s, sf, &w)) continue;
        // Ids outside the target list are ignored. If several submotions drive one target, the
        // last one that evaluates wins.
        if (s->Id >= 0 && s->Id < mtgt->nMorphTarget) mwpal[s->Id] = w;
    }
}

void qnBlendMorphWeightPalette(Float* dstmwpal, const Float* srcmwpal0, Float ratio0, const Float* srcmwpal1,
                               Float ratio1, const QNS_MORPHTARGETLIST* mtgt)
{
    // The ratios are used as given and need not sum to 1. Weights 0.8 and 0.4 with ratios 0.25 and
    // 0.75 give 0.5. Each entry is read before it is written, so dstmwpal may be one of the
    // sources.
    for (Sint32 t = 0; t < mtgt->nMorphTarget; ++t) dstmwpal[t] = srcmwpal0[t] * ratio0 + srcmwpal1[t] * ratio1;
}
