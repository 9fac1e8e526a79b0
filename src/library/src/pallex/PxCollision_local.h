// Helpers shared by the collision files (and their tests); not for callers.
#pragma once
#include "PxCollision.h"

// Whether two directions are parallel, either sense. On every axis both
// components must be exactly 0 or both at least 0.0001 in size.
PxBool _CheckParallel(const PxVector& v1, const PxVector& v2);
// Whether p lies in the triangle seen along its normal (edges count inside).
PxBool _CheckPT2D(const PxVector& p, const PxVector tri[3]);
// 1 with out = 0 when the segment ends[0]->ends[1] crosses the triangle;
// else 0 and, when out is given, an estimate of their distance.
PxBool _CheckL2T(const PxVector ends[2], const PxVector tri[3], PxFloat32* out);

// Start c1 (copied whole), extent c2 - c1.
void _GetSegmentFromCapsule(PxCollisionSegment& seg, const PxCollisionCapsule& cp);
// p, p+v0, p+v1, p+v2, p+v0+v1, p+v1+v2, p+v2+v0, p+v0+v1+v2.
void _Get8Vertex(PxVector out[8], const PxCollisionParahexa& pa);
// out[0] = a; out[1] = b when given; out[2] = c when b and c are given.
void _SetPoint(PxVector out[3], const PxVector& a, const PxVector* b = nullptr, const PxVector* c = nullptr);
inline PxFloat32 _AbsIP(const PxVector& a, const PxVector& b)
{
    const PxFloat32 d = a.x * b.x + a.y * b.y + a.z * b.z;
    return d < 0.0f ? -d : d;
}
