// Vertex records of immediate primitives: position, optional normal and
// texture coordinate, and a packed colour, in this field order. Setters are
// named after the field groups they write (XY, XYZ, NXNYNZ, UV, C), store
// their arguments in the order of the name and leave every other field alone.
#pragma once
#include "ZtMath.h"

#include <cstddef>
#include <type_traits>

// ---- shared members, written once for every record --------------------------
template <class V>
struct _ZtVertexPosition {
    // z keeps its old value. The records have no constructor that clears them, so in a fresh local
    // one z is indeterminate until something writes it.
    void SetXY(ZtFloat32 x, ZtFloat32 y) { Self().x = x; Self().y = y; }
    void SetXYZ(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z) { Self().x = x; Self().y = y; Self().z = z; }
    void SetC(ZtPackColor col) { Self().col = col; }
    void SetXYC(ZtFloat32 x, ZtFloat32 y, ZtPackColor col) { SetXY(x, y); SetC(col); }
    void SetXYZC(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z, ZtPackColor col) { SetXYZ(x, y, z); SetC(col); }

    void AddXY(ZtFloat32 x, ZtFloat32 y) { SetXY(Self().x + x, Self().y + y); }
    void AddXYZ(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z) { SetXYZ(Self().x + x, Self().y + y, Self().z + z); }
    void SubXY(ZtFloat32 x, ZtFloat32 y) { SetXY(Self().x - x, Self().y - y); }
    void SubXYZ(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z) { SetXYZ(Self().x - x, Self().y - y, Self().z - z); }
    // The vector forms read only the components they name, ignore w, and dereference v unchecked,
    // so it must not be null.
    void AddXY(const ZtVector* v) { AddXY(v->x, v->y); }
    void AddXYZ(const ZtVector* v) { AddXYZ(v->x, v->y, v->z); }
    void SubXY(const ZtVector* v) { SubXY(v->x, v->y); }
    void SubXYZ(const ZtVector* v) { SubXYZ(v->x, v->y, v->z); }
    void MulXY(ZtFloat32 x, ZtFloat32 y) { SetXY(Self().x * x, Self().y * y); }
    void MulXYZ(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z) { SetXYZ(Self().x * x, Self().y * y, Self().z * z); }
    void CopyXY(const ZtVector* v) { SetXY(v->x, v->y); }
    void CopyXYZ(const ZtVector* v) { SetXYZ(v->x, v->y, v->z); }

    // The position scaled to unit length (ZtNormalizeVector's rule).
    void Unit()
    {
        // The maths functions work on a four-float ZtVector, but the record has only three
        // position floats followed by other fields. The copy keeps them from touching the field
        // after z.
        ZtVector p = Position();
        ZtNormalizeVector(&p, nullptr);
        SetXYZ(p.x, p.y, p.z);
    }
    // The position (and the normal, where there is one) transformed as a
    // direction: the matrix's 3x3 part, no translation.
    void Rotate(const ZtMatrix* m)
    {
        ZtVector p = Position();
        ZtCalcVector(&p, m, &p);
        SetXYZ(p.x, p.y, p.z);
        // Decided at compile time for each record type. Records without nx drop this block
        // entirely; a plain if would fail to compile for them.
        if constexpr (requires(V& v) { v.nx; }) {
            ZtVector n(Self().nx, Self().ny, Self().nz);
            // The normal is not rescaled afterwards, so a matrix that scales by 2 leaves it twice
            // as long.
            ZtCalcVector(&n, m, &n);
            Self().nx = n.x;
            Self().ny = n.y;
            Self().nz = n.z;
        }
    }

private:
    // The cast is valid only because each record passes itself as V to its own base. The fields
    // live in the record, which keeps this base empty.
    V&       Self() { return static_cast<V&>(*this); }
    ZtVector Position() { return ZtVector(Self().x, Self().y, Self().z); }
};

// Not usable alone: the combined setters call SetXY, SetXYZ and SetC through Self, so V must also
// derive from _ZtVertexPosition.
template <class V>
struct _ZtVertexUV {
    void SetUV(ZtFloat32 u, ZtFloat32 v) { Self().u = u; Self().v = v; }
    void AddUV(ZtFloat32 u, ZtFloat32 v) { SetUV(Self().u + u, Self().v + v); }
    void SubUV(ZtFloat32 u, ZtFloat32 v) { SetUV(Self().u - u, Self().v - v); }
    void SetXYUV(ZtFloat32 x, ZtFloat32 y, ZtFloat32 u, ZtFloat32 v) { Self().SetXY(x, y); SetUV(u, v); }
    void SetXYZUV(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z, ZtFloat32 u, ZtFloat32 v)
    {
        Self().SetXYZ(x, y, z);
        SetUV(u, v);
    }
    void SetXYZUVC(ZtFloat32 x, ZtFloat32 y, ZtFloat32 z, ZtFloat32 u, ZtFloat32 v, ZtPackColor col)
    {
        SetXYZUV(x, y, z, u, v);
        Self().SetC(col);
    }

private:
    V& Self() { return static_cast<V&>(*this); }
};

template <class V>
struct _ZtVertexNormal {
    void SetNXNYNZ(ZtFloat32 nx, ZtFloat32 ny, ZtFloat32 nz) { Self().nx = nx; Self().ny = ny; Self().nz = nz; }
    void CopyNXNYNZ(const ZtVector* n) { SetNXNYNZ(n->x, n->y, n->z); }

private:
    V& Self() { return static_cast<V&>(*this); }
};

// ---- the records -------------------------------------------------------------
struct ZtPolygonVertex : _ZtVertexPosition<ZtPolygonVertex> {
    // The empty base takes no space, so x sits at offset 0 and col follows three floats at offset
    // 12.
    ZtFloat32   x, y, z;
    ZtPackColor col;
};

// Both bases are empty and of different types, so they add no bytes. A data member added to either
// would shift the fields and break the size checks below.
struct ZtTextureVertex : _ZtVertexPosition<ZtTextureVertex>, _ZtVertexUV<ZtTextureVertex> {
    ZtFloat32   x, y, z, u, v;
    ZtPackColor col;
};

struct ZtPolygonNormalVertex : _ZtVertexPosition<ZtPolygonNormalVertex>, _ZtVertexNormal<ZtPolygonNormalVertex> {
    ZtFloat32   x, y, z, nx, ny, nz;
    ZtPackColor col;
};

struct ZtTextureNormalVertex : _ZtVertexPosition<ZtTextureNormalVertex>,
                               _ZtVertexUV<ZtTextureNormalVertex>,
                               _ZtVertexNormal<ZtTextureNormalVertex> {
    ZtFloat32   x, y, z, nx, ny, nz, u, v;
    ZtPackColor col;

    // Writes all nine fields, so it fully initialises a fresh record.
    void SetXYZNXNYNZUVC(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_, ZtFloat32 nx_, ZtFloat32 ny_, ZtFloat32 nz_,
                         ZtFloat32 u_, ZtFloat32 v_, ZtPackColor col_)
    {
        SetXYZ(x_, y_, z_);
        SetNXNYNZ(nx_, ny_, nz_);
        SetUV(u_, v_);
        SetC(col_);
    }
};

// Vertex arrays go to GL as they are: the fields are packed 4-byte words.
static_assert(sizeof(ZtPolygonVertex) == 16 && offsetof(ZtPolygonVertex, col) == 12);
// Five floats put col at 5 * 4 = 20, and the colour word brings the stride to 24.
static_assert(sizeof(ZtTextureVertex) == 24 && offsetof(ZtTextureVertex, u) == 12 &&
              offsetof(ZtTextureVertex, col) == 20);
static_assert(sizeof(ZtPolygonNormalVertex) == 28 && offsetof(ZtPolygonNormalVertex, nx) == 12 &&
              offsetof(ZtPolygonNormalVertex, col) == 24);
// Eight floats precede the colour: 8 * 4 = 32, plus 4 makes 36.
static_assert(sizeof(ZtTextureNormalVertex) == 36 && offsetof(ZtTextureNormalVertex, nx) == 12 &&
              offsetof(ZtTextureNormalVertex, u) == 24 && offsetof(ZtTextureNormalVertex, col) == 32);
// Checks the record that combines all three bases. Adding a constructor or a default member
// initialiser would make it non-trivial and fail here.
static_assert(std::is_standard_layout_v<ZtTextureNormalVertex> && std::is_trivial_v<ZtTextureNormalVertex>);
