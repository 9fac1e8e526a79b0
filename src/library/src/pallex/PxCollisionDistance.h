// Geometric queries of the collision maths: distances between points, lines,
// segments and planes with their closest points, parallelism tests, the
// parameter of a point along a segment and plane normals. Single precision on
// x, y and z; w takes no part. Closest points go through optional pointers
// (null skips the write, not the computation) and are written in x, y and z
// unless a declaration says the whole vector is copied.
#pragma once
#include "PxMathTypes.h"

// Read as a line (p + t v for every t), a segment (0 <= t <= 1; v is end
// minus start) or a plane (p a point of it, v its normal of any length and
// either sense). The default constructor leaves both vectors unset.
struct PxCollisionLine {
    PxVector p;
    PxVector v;
};
typedef PxCollisionLine PxCollisionSegment;
typedef PxCollisionLine PxCollisionPlane;

PxFloat32 PxCollisionDistanceP2P(const PxVector& p1, const PxVector& p2);
PxFloat32 PxCollisionDistanceSquared(const PxVector& p1, const PxVector& p2);

// Distance from p to the line; cp = the foot of p on it. A squared distance
// of at most 0.01 is reported as 0: any point nearer than 0.1 counts as on
// the line (callers rely on that tolerance). A zero direction measures to l.p.
PxFloat32 PxCollisionDistanceP2L(const PxVector& p, const PxCollisionLine& l, PxVector* cp = nullptr);
// Unsigned distance to the plane; cp = the foot on the plane from either side.
PxFloat32 PxCollisionDistanceP2PL(const PxVector& p, const PxCollisionPlane& pl, PxVector* cp = nullptr);
// Distance between two lines with their closest points. Parallel lines give
// the distance of l1.p from l2 and leave cp1 and cp2 untouched.
PxFloat32 PxCollisionDistanceL2L(const PxCollisionLine& l1, const PxCollisionLine& l2,
                                 PxVector* cp1 = nullptr, PxVector* cp2 = nullptr);
// 0 with cp = the meeting point when the line meets the plane; for a line
// parallel to it, the distance of l.p from the plane (cp untouched).
PxFloat32 PxCollisionDistanceL2PL(const PxCollisionLine& l, const PxCollisionPlane& pl, PxVector* cp = nullptr);
// 0 when the planes meet, with l = their line of intersection (v = pl1.v x
// pl2.v, p = its point nearest the origin); for parallel planes the distance
// of pl1.p from pl2, with l zeroed.
PxFloat32 PxCollisionDistancePL2PL(const PxCollisionPlane& pl1, const PxCollisionPlane& pl2,
                                   PxCollisionLine* l = nullptr);
// Distance from p to the segment; out = its closest point (copied whole).
PxFloat32 PxCollisionDistanceP2SG(PxVector* out, const PxVector& p, const PxCollisionSegment& seg);
// Distance between two segments; p1, p2 = the closest points (copied whole).
// A segment of squared length below 0.0001 counts as a point.
PxFloat32 PxCollisionDistanceSG2SG(PxVector* p1, PxVector* p2, const PxCollisionSegment& seg1,
                                   const PxCollisionSegment& seg2);

// The parameter t of p along seg, read on the axis of seg.v's largest
// component. p is not projected: pass a point of the line. A zero segment
// divides by zero.
PxFloat32 PxCollisionGetMediation(const PxVector& p, const PxCollisionSegment& seg);
PxBool PxCollisionCheckP2SG(const PxVector& p, const PxCollisionSegment& seg);  // 1: p on seg

PxBool PxCollisionIsParallelL2L(const PxCollisionLine& l1, const PxCollisionLine& l2);
PxBool PxCollisionIsParallelL2PL(const PxCollisionLine& l, const PxCollisionPlane& pl);
PxBool PxCollisionIsParallelPL2PL(const PxCollisionPlane& pl1, const PxCollisionPlane& pl2);

// v = (p[1] - p[0]) x (p[2] - p[0]), not normalised; right-handed winding.
void PxCollisionGetPlaneNormal(PxVector& v, const PxVector p[3]);
PxVector& PxCollisionGetPlaneNormal2(PxVector& v, const PxVector& p0, const PxVector& p1, const PxVector& p2);
// seg.p = p1, seg.v = p2 - p1.
void PxCollisionGetSegment(PxCollisionSegment& seg, const PxVector& p1, const PxVector& p2);
