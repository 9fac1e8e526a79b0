// Shared by the CPU paths that read GL vertex lists (normal display, CPU
// blending, skinning into pliable objects, morphs): client-array reset, GL
// buffer mapping that always unmaps, array lookup by type, element decoding
// and the checks that keep blend indices inside the matrix table.
#pragma once
#include "GL/qnGL.h"
#include "Node/qnObject.h"
#include "Node/qnObjectFile.h"

#include <cstdint>
#include <cstring>

// A blend reads at most this many palette matrices per vertex list.
constexpr Sint32 qnsBlendMatrixMax = 16;

// A GL buffer offset kept in a pointer field, and back.
inline void* qnOffsetPointer(uintptr_t off) { return reinterpret_cast<void*>(off); }
inline uintptr_t qnPointerOffset(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Vertex, normal, colour and secondary-colour arrays, generic attributes 6, 7,
// 1 and 5 and the texture-coordinate arrays of units 0 to 3 off; the client
// unit is left at 0.
void qnDisableClientArraysGL();

// A buffer mapped for the life of this object: bound and mapped by Map, and
// unmapped (rebound first) whatever path leaves the scope.
class qnMappedBuffer {
public:
    qnMappedBuffer() = default;
    qnMappedBuffer(const qnMappedBuffer&) = delete;
    qnMappedBuffer& operator=(const qnMappedBuffer&) = delete;
    ~qnMappedBuffer() { Unmap(); }
    void* Map(GLenum target, GLuint name, GLenum access)
    {
        Unmap();
        if (!name) return nullptr;
        glBindBuffer(target, name);
        m_ptr = glMapBuffer(target, access);
        if (m_ptr) m_target = target, m_name = name;
        return m_ptr;
    }
    void Unmap()
    {
        if (!m_ptr) return;
        glBindBuffer(m_target, m_name);
        glUnmapBuffer(m_target);
        m_ptr = nullptr;
    }

private:
    void*  m_ptr = nullptr;
    GLenum m_target = 0;
    GLuint m_name = 0;
};

// One array of a vertex list, its data resolved to an address. Element i
// starts i strides in (a stride of 0: the elements are packed), so packed and
// interleaved arrays read alike; qnCheckReadableArrays says whether the
// element is one these readers decode.
struct qnArrayRef {
    const Uint8* data = nullptr;
    Sint32       size = 0;
    Uint32       type = 0;  // GL data type
    Sint32       stride = 0;

    size_t Step() const
    {
        return stride > 0 ? size_t(stride) : size_t(size > 0 ? size : 0) * size_t(qnGetGLTypeSize(type));
    }
    const Uint8* At(Uint32 i) const { return data + size_t(i) * Step(); }
    // Packed float triples: the layout the unrolled skinning kernels read.
    bool PackedFloat3() const { return type == GL_FLOAT && size == 3 && Step() == 12; }

    // Float triple (the first three of four), or four shorts x, y, z, w as
    // (x, y, z) / w.
    void Position(Uint32 i, QNS_VECTOR* v) const
    {
        if (type == GL_SHORT) {
            Sint16 s[4];
            std::memcpy(s, At(i), 8);
            const Float w = 1.0f / Float(s[3]);
            *v = {s[0] * w, s[1] * w, s[2] * w};
        } else {
            std::memcpy(v, At(i), 12);
        }
    }
    // Float triple, or shorts and signed bytes as (value + 0.5) * scale.
    void Direction(Uint32 i, QNS_VECTOR* v, Float shortScale, Float byteScale) const
    {
        if (type == GL_SHORT) {
            Sint16 s[3];
            std::memcpy(s, At(i), 6);
            *v = {(s[0] + 0.5f) * shortScale, (s[1] + 0.5f) * shortScale, (s[2] + 0.5f) * shortScale};
        } else if (type == GL_BYTE) {
            const auto* b = reinterpret_cast<const Sint8*>(At(i));
            *v = {(b[0] + 0.5f) * byteScale, (b[1] + 0.5f) * byteScale, (b[2] + 0.5f) * byteScale};
        } else {
            std::memcpy(v, At(i), 12);
        }
    }
    // Component j of element i of an unsigned-byte array.
    Uint8 Byte(Uint32 i, Sint32 j) const { return At(i)[j]; }
};

// The arrays the CPU paths read, found by type.
struct qnVertexArrays {
    qnArrayRef position, weight, mtxidx, normal, tangent, binormal;

    // base: the mapped buffer when the list lives in one (Pointer fields are
    // then offsets), else null (Pointer fields are addresses).
    void Find(const QNS_VTXLIST_GL_DESC* vl, const Uint8* base)
    {
        for (Sint32 k = 0; k < vl->nArray; ++k) {
            const QNS_VTXARRAY_GL& a = vl->pArray[k];
            const Uint8* p = base ? base + qnPointerOffset(a.Pointer) : static_cast<const Uint8*>(a.Pointer);
            // The stride resolved once, so reading an element is one product.
            const Sint32 step = a.Stride > 0 ? a.Stride : a.Size * qnGetGLTypeSize(a.DataType);
            const qnArrayRef r{p, a.Size, a.DataType, step};
            switch (a.Type) {
            case QNF_VTXARRAY_POSITION: position = r; break;
            case QNF_VTXARRAY_WEIGHT: weight = r; break;
            case QNF_VTXARRAY_MTXIDX: mtxidx = r; break;
            case QNF_VTXARRAY_NORMAL: normal = r; break;
            case QNF_VTXARRAY_TANGENT: tangent = r; break;
            case QNF_VTXARRAY_BINORMAL: binormal = r; break;
            default: break;
            }
        }
    }
    // n weights of vertex i: bytes / 255 for all but the last, which makes the
    // sum one (a single index has weight 1).
    void Weights(Uint32 i, Sint32 n, Float w[4]) const
    {
        Float sum = 0.0f;
        for (Sint32 j = 0; j + 1 < n; ++j) {
            w[j] = Float(weight.Byte(i, j)) * (1.0f / 255.0f);
            sum += w[j];
        }
        w[n - 1] = 1.0f - sum;
    }
};

// A list's matrix table fits the blend's (16); prints and refuses otherwise.
bool qnCheckMatrixTable(const QNS_VTXLIST_GL_DESC* vl);
// The position and the normal, tangent and binormal found (if any) are in a
// form the element readers above decode (qnIsCpuReadableVertexArray): a
// float position of two components, say, would be read past its end.
// Prints "NO SUPPORT VERTEX TYPE" and refuses otherwise.
bool qnCheckReadableArrays(const qnVertexArrays& a);
// The blend's input rules: unsigned-byte matrix indices, 1 to 4 a vertex, and
// with two or more one unsigned-byte weight fewer; every index byte below
// nMatrix; readable positions and directions. Prints "NO SUPPORT VERTEX
// TYPE" (or the index fault) and refuses.
bool qnCheckBlendArrays(const qnVertexArrays& a, const QNS_VTXLIST_GL_DESC* vl);

// First index of primitive p; ibase the mapped index buffer or null.
inline const Uint8* qnPrimIndexBase(const QNS_PRIMLIST_GL_DESC* pl, Sint32 p, const Uint8* ibase)
{
    return ibase ? ibase + qnPointerOffset(pl->pIndices[p]) : static_cast<const Uint8*>(pl->pIndices[p]);
}
// Index k of a primitive, read in the list's own index type.
inline Uint32 qnReadIndex(const Uint8* idx, Uint32 dataType, Sint32 k)
{
    if (dataType == GL_UNSIGNED_BYTE) return idx[k];
    if (dataType == GL_UNSIGNED_INT) {
        Uint32 v;
        std::memcpy(&v, idx + 4 * size_t(k), 4);
        return v;
    }
    Uint16 v;
    std::memcpy(&v, idx + 2 * size_t(k), 2);
    return v;
}
