// Small vector helpers and the placement frame shared by the collision
// library's sources; not for other libraries. Single precision on x, y, z;
// results carry w = 1.
#pragma once
#include "PxMatrix.h"
#include "PxVector.h"
#include "collision/collision.h"

#include <cmath>

class CDataContainer;

// The chunk of bank entry idx when the entry is of the given data kind
// (DATA_KIND_MCDB, DATA_KIND_CCDB); null for a missing entry and for one of
// another kind, whose data no shape may read or fix up.
CDataContainer* CollisionBankChunk(PxSint32 bank, PxSint32 idx, PxUint32 kind);

namespace apcoll {

inline PxVector Vec(PxFloat32 x, PxFloat32 y, PxFloat32 z) { return PxVector(x, y, z); }
inline PxVector Add(const PxVector& a, const PxVector& b) { return Vec(a.x + b.x, a.y + b.y, a.z + b.z); }
inline PxVector Sub(const PxVector& a, const PxVector& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }
inline PxVector Scale(const PxVector& a, PxFloat32 s) { return Vec(a.x * s, a.y * s, a.z * s); }
inline PxVector Along(const PxVector& p, const PxVector& v, PxFloat32 t)
{
    return Vec(p.x + v.x * t, p.y + v.y * t, p.z + v.z * t);
}
inline PxFloat32 Dot(const PxVector& a, const PxVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline PxVector Cross(const PxVector& a, const PxVector& b)
{
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline PxFloat32 Length(const PxVector& a) { return std::sqrt(Dot(a, a)); }
// A squared length of exactly 0 or 1 is left as it is.
inline PxVector Unit(const PxVector& a)
{
    PxVector u = Vec(a.x, a.y, a.z);
    PxVectorUnit(u);
    return u;
}

// The point does not lie behind the ray's start.
inline bool Forward(const PxCollisionLine& line, const PxVector& q) { return Dot(Sub(q, line.p), line.v) >= 0.0f; }

// The placement's matrices made current when it applies; the ray or the
// segment then moved into the shape's frame.
inline void LineToLocal(const SAPCollisionOffset& offset, PxCollisionLine& local, const PxCollisionLine& line)
{
    PxMatrixCalcPoint(local.p, offset.imatrix, line.p);
    PxMatrixCalcVector(local.v, offset.imatrix, line.v);
}
inline void SegmentToLocal(const SAPCollisionOffset& offset, SAPCollisionSegment& local,
                           const SAPCollisionSegment& seg)
{
    PxMatrixCalcPoint(local.st, offset.imatrix, seg.st);
    PxMatrixCalcPoint(local.ed, offset.imatrix, seg.ed);
}

// A primitive's hit back into the caller's frame.
inline void HitToWorld(const SAPCollisionOffset& offset, SAPCollisionHit& hit)
{
    PxMatrixCalcPoint(hit.position, offset.matrix);
    PxMatrixCalcPoint(hit.cullingcenter, offset.matrix);
    PxMatrixCalcVector(hit.normal, offset.matrix);
    PxVectorUnit(hit.normal);
}

inline void SetPrimitiveHit(SAPCollisionHit& hit, const PxVector& position, const PxVector& normal)
{
    hit.flag = 1;
    hit.material = 0;
    hit.mesh = ~0u;
    hit.polygon = ~0u;
    hit.position = position;
    hit.normal = normal;
}

}  // namespace apcoll
