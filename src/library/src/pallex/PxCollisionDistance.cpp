// Distance queries of the collision maths: points, lines, segments, planes.
// Sections: [points and parallelism] [lines and planes] [segments] [normals]
#include "PxCollision_local.h"
#include "PxVector.h"

#include <cmath>

namespace {

constexpr PxFloat32 kEpsilon = 0.0001f;   // a component, dot, determinant counting as zero
constexpr PxFloat32 kNearLine = 0.01f;    // squared point-to-line distance counting as on it

// Keep the operand order in mind: the result points from b to a, and the callers' signs depend on
// it.
PxVector Diff(const PxVector& a, const PxVector& b) { return PxVector(a.x - b.x, a.y - b.y, a.z - b.z); }

// Optional output pointers are handed straight to this helper, so the null test lives here instead
// of at each call.
void SetXYZ(PxVector* out, const PxVector& v)
{
    if (out) out->Set(v.x, v.y, v.z);
}

// start + extent * t, x, y and z; w taken from start.
PxVector Along(const PxVector& start, const PxVector& extent, PxFloat32 t)
{
    PxVector q = start;
    q.x += extent.x * t;
    q.y += extent.y * t;
    q.z += extent.z * t;
    return q;
}

}  // namespace

// ---- [points and parallelism] -------------------------------------------------

PxFloat32 PxCollisionDistanceP2P(const PxVector& p1, const PxVector& p2)
{
    return std::sqrt(PxCollisionDistanceSquared(p1, p2));
}

PxFloat32 PxCollisionDistanceSquared(const PxVector& p1, const PxVector& p2)
{
    const PxFloat32 dx = p1.x - p2.x;
    const PxFloat32 dy = p1.y - p2.y;
    const PxFloat32 dz = p1.z - p2.z;
    return dx * dx + dy * dy + dz * dz;
}

// Compares the component ratios a/b, so neither length nor sense matters: opposite vectors share
// one negative ratio and count as parallel. Two zero vectors are parallel, while a zero vector
// against a non-zero one is not.
PxBool _CheckParallel(const PxVector& v1, const PxVector& v2)
{
    const PxFloat32 a[3] = {v1.x, v1.y, v1.z};
    const PxFloat32 b[3] = {v2.x, v2.y, v2.z};
    for (int k = 0; k < 3; ++k) {
        // After these two tests each axis holds either two exact zeros or two components of at
        // least 0.0001 in size. A tiny non-zero component on either side already ends the check
        // with "not parallel".
        if (std::fabs(a[k]) < kEpsilon && b[k] != 0.0f) return PX_FALSE;
        if (a[k] != 0.0f && std::fabs(b[k]) < kEpsilon) return PX_FALSE;
    }
    // Past the loop a component of at least 0.0001 faces one of the same
    // size, so the ratios never divide by zero.
    PxFloat32 ratio[3];
    int zeroAxes = 0;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(a[k]) >= kEpsilon || std::fabs(b[k]) >= kEpsilon) {
            ratio[k] = a[k] / b[k];
        } else {
            // Placeholder for an axis where both components are zero; the count tells the tests
            // below that this ratio carries no information.
            ratio[k] = 0.0f;
            ++zeroAxes;
        }
    }
    const PxFloat32 dXY = std::fabs(ratio[0] - ratio[1]);
    const PxFloat32 dYZ = std::fabs(ratio[1] - ratio[2]);
    const PxFloat32 dZX = std::fabs(ratio[2] - ratio[0]);
    if (dXY < kEpsilon && dYZ < kEpsilon) return PX_TRUE;
    // With two zero axes both vectors lie along the one remaining axis, whatever its ratio.
    if (zeroAxes >= 2) return PX_TRUE;
    if (zeroAxes == 0) return PX_FALSE;
    // One axis is zero, so the two real ratios have to agree. (1,2,0) and (2,4,0) give 0.5, 0.5, 0
    // and pass on dXY; (1,2,0) and (2,1,0) give 0.5, 2, 0, where no pair matches.
    return (dXY < kEpsilon || dYZ < kEpsilon || dZX < kEpsilon) ? PX_TRUE : PX_FALSE;
}

PxBool PxCollisionIsParallelL2L(const PxCollisionLine& l1, const PxCollisionLine& l2)
{
    return _CheckParallel(l1.v, l2.v);
}

PxBool PxCollisionIsParallelL2PL(const PxCollisionLine& l, const PxCollisionPlane& pl)
{
    // A line runs along a plane when it is perpendicular to the normal. Neither vector is
    // normalised, so the limit applies to a product that grows with both lengths.
    return std::fabs(PxVectorInnerProduct(l.v, pl.v)) < kEpsilon ? PX_TRUE : PX_FALSE;
}

PxBool PxCollisionIsParallelPL2PL(const PxCollisionPlane& pl1, const PxCollisionPlane& pl2)
{
    return _CheckParallel(pl1.v, pl2.v);
}

// ---- [lines and planes] -------------------------------------------------------

PxFloat32 PxCollisionDistanceP2L(const PxVector& p, const PxCollisionLine& l, PxVector* cp)
{
    // Pythagoras on w: its squared length minus the squared projection k leaves the squared
    // distance. For p = (3,4,0) and the x axis through the origin, l2 = 25 and k = 3, so d2 = 16,
    // the result is 4 and the foot is (3,0,0).
    const PxVector w = Diff(p, l.p);
    const PxFloat32 l2 = PxVectorInnerProduct(w, w);
    PxVector u = l.v;
    PxVectorUnit(u);
    const PxFloat32 k = PxVectorInnerProduct(w, u);
    const PxFloat32 d2 = l2 - k * k;
    SetXYZ(cp, Along(l.p, u, k));
    // Rounding can leave d2 slightly below zero for a point on the line; the threshold also keeps
    // such values away from the square root. The foot above is written without any snapping.
    return d2 > kNearLine ? std::sqrt(d2) : 0.0f;
}

PxFloat32 PxCollisionDistanceP2PL(const PxVector& p, const PxCollisionPlane& pl, PxVector* cp)
{
    PxVector n = pl.v;
    PxVectorUnit(n);
    // The signed distance tells the side: stepping back by it lands on the
    // plane from either side, whatever the normal's length or how far the
    // plane's point lies from p.
    const PxFloat32 signedDist = PxVectorInnerProduct(n, Diff(p, pl.p));
    // With the plane z = 0, normal (0,0,2) and p at z = -3, the signed distance is -3; stepping by
    // +3 along the unit normal reaches z = 0, and 3 is returned.
    if (cp) SetXYZ(cp, Along(p, n, -signedDist));
    return std::fabs(signedDist);
}

// Solves for the parameters s and t at which the joining vector is perpendicular to both unit
// directions. For the x axis and a line through (2,3,5) along y, c = 0, e1 = 2 and e2 = -3, giving
// (2,0,0) and (2,0,5), a distance of 5.
PxFloat32 PxCollisionDistanceL2L(const PxCollisionLine& l1, const PxCollisionLine& l2, PxVector* cp1, PxVector* cp2)
{
    PxVector u1 = l1.v, u2 = l2.v;
    PxVectorUnit(u1);
    PxVectorUnit(u2);
    const PxFloat32 c = PxVectorInnerProduct(u1, u2);
    const PxFloat32 d = std::fabs(1.0f - c * c);
    // d is the squared sine of the angle between the lines and the divisor below, so nearly
    // parallel lines must leave here.
    if (d < kEpsilon) return PxCollisionDistanceP2L(l1.p, l2);

    const PxFloat32 e1 = PxVectorInnerProduct(Diff(l2.p, l1.p), u1);
    const PxFloat32 e2 = PxVectorInnerProduct(Diff(l1.p, l2.p), u2);
    const PxFloat32 s = (c * e2 + e1) / d;
    const PxFloat32 t = (c * e1 + e2) / d;
    const PxVector q1 = Along(l1.p, u1, s);
    const PxVector q2 = Along(l2.p, u2, t);
    SetXYZ(cp1, q1);
    SetXYZ(cp2, q2);
    return PxCollisionDistanceP2P(q1, q2);
}

PxFloat32 PxCollisionDistanceL2PL(const PxCollisionLine& l, const PxCollisionPlane& pl, PxVector* cp)
{
    PxVector n = pl.v;
    PxVectorUnit(n);
    const PxFloat32 dp = PxVectorInnerProduct(n, pl.p);
    const PxFloat32 dl = PxVectorInnerProduct(n, l.p);
    const PxFloat32 dv = PxVectorInnerProduct(n, l.v);
    // dv is the divisor of the next step. It uses the raw direction, so the quotient is a
    // parameter in units of l.v: from z = 1 with v.z = 2, the plane z = 4 is met at 1.5.
    if (std::fabs(dv) < kEpsilon) return PxCollisionDistanceP2PL(l.p, pl);
    SetXYZ(cp, Along(l.p, l.v, (dp - dl) / dv));
    return 0.0f;
}

PxFloat32 PxCollisionDistancePL2PL(const PxCollisionPlane& pl1, const PxCollisionPlane& pl2, PxCollisionLine* l)
{
    if (_CheckParallel(pl1.v, pl2.v)) {
        if (l) {
            l->p.Set(0.0f, 0.0f, 0.0f);
            l->v.Set(0.0f, 0.0f, 0.0f);
        }
        return PxCollisionDistanceP2PL(pl1.p, pl2);
    }
    if (l) {
        const PxVector& a = pl1.v;
        const PxVector& b = pl2.v;
        PxVector v;
        PxVectorOuterProduct(v, a, b);
        // l must not be one of the input planes: its direction is overwritten here while both
        // normals and points are still to be read.
        l->v.Set(v.x, v.y, v.z);
        // The point of the line nearest the origin: rows a, b, v with right-hand
        // sides a.p1, b.p2 and 0, by Cramer's rule (all three coordinates).
        const PxFloat32 ra = PxVectorInnerProduct(a, pl1.p);
        const PxFloat32 rb = PxVectorInnerProduct(b, pl2.p);
        // Since v is a x b, this determinant equals the squared length of v. The planes x = 2 and
        // y = 3 with unit normals give v = (0,0,1), det = 1 and the point (2,3,0).
        const PxFloat32 det = a.x * (b.y * v.z - b.z * v.y) - a.y * (b.x * v.z - b.z * v.x) +
                              a.z * (b.x * v.y - b.y * v.x);
        if (det == 0.0f) {
            // Normals too close for float to tell apart: no usable point.
            l->p.Set(0.0f, 0.0f, 0.0f);
        } else {
            const PxFloat32 dx = ra * (b.y * v.z - b.z * v.y) - a.y * (rb * v.z) + a.z * (rb * v.y);
            const PxFloat32 dy = a.x * (rb * v.z) - ra * (b.x * v.z - b.z * v.x) + a.z * (-rb * v.x);
            const PxFloat32 dz = a.x * (-v.y * rb) - a.y * (-v.x * rb) + ra * (b.x * v.y - b.y * v.x);
            l->p.Set(dx / det, dy / det, dz / det);
        }
    }
    return 0.0f;
}

// ---- [segments] ---------------------------------------------------------------

PxFloat32 PxCollisionGetMediation(const PxVector& p, const PxCollisionSegment& seg)
{
    // Dividing by the largest component keeps rounding error small and avoids a zero divisor for
    // any non-zero segment.
    const PxFloat32 ax = std::fabs(seg.v.x), ay = std::fabs(seg.v.y), az = std::fabs(seg.v.z);
    if (ax >= ay && ax >= az) return (p.x - seg.p.x) / seg.v.x;
    if (ay >= ax && ay >= az) return (p.y - seg.p.y) / seg.v.y;
    return (p.z - seg.p.z) / seg.v.z;
}

PxBool PxCollisionCheckP2SG(const PxVector& p, const PxCollisionSegment& seg)
{
    // The start point needs its own test: its difference vector is zero, which _CheckParallel
    // rejects against a non-zero direction.
    if (p.x == seg.p.x && p.y == seg.p.y && p.z == seg.p.z) return PX_TRUE;
    if (!_CheckParallel(Diff(p, seg.p), seg.v)) return PX_FALSE;
    const PxFloat32 m = PxCollisionGetMediation(p, seg);
    return (m >= 0.0f && m <= 1.0f) ? PX_TRUE : PX_FALSE;
}

PxFloat32 PxCollisionDistanceP2SG(PxVector* out, const PxVector& p, const PxCollisionSegment& seg)
{
    PxVector q = seg.p;
    // The returned distance is ignored because it snaps to 0 close to the line; the true one is
    // measured at the end from the clamped point.
    PxCollisionDistanceP2L(p, seg, &q);
    const PxFloat32 m = PxCollisionGetMediation(q, seg);
    if (m < 0.0f) {
        q = seg.p;
    } else if (m > 1.0f) {
        q = Along(seg.p, seg.v, 1.0f);
    }
    // out must not refer to p, which is still read for the distance afterwards.
    if (out) *out = q;
    return PxCollisionDistanceP2P(p, q);
}

namespace {

// The point of seg at the parameter of q's foot on seg's line, clamped.
PxVector ClampedFoot(const PxVector& q, const PxCollisionSegment& seg)
{
    PxVector foot = seg.p;
    PxCollisionDistanceP2L(q, seg, &foot);
    const PxFloat32 t = PxCollisionGetMediation(foot, seg);
    if (t < 0.0f) return seg.p;
    if (t <= 1.0f) return Along(seg.p, seg.v, t);
    return Along(seg.p, seg.v, 1.0f);
}

}  // namespace

// Deals with point-like segments first, then parallel ones, then the general case, where the
// closest points of the two lines are clamped to the segments and re-projected.
PxFloat32 PxCollisionDistanceSG2SG(PxVector* p1, PxVector* p2, const PxCollisionSegment& seg1,
                                   const PxCollisionSegment& seg2)
{
    const PxVector& a0 = seg1.p;
    const PxVector& d1 = seg1.v;
    PxCollisionSegment s2 = seg2;
    // Run both the same way round; every tie-break below uses the turned copy.
    if (PxVectorInnerProduct(d1, s2.v) < 0.0f) {
        // The start moves to the old end before v is negated, since the step needs the old
        // direction: start 5 with extent -5 becomes start 0 with extent 5. The set of points stays
        // the same.
        s2.p = Along(s2.p, s2.v, 1.0f);
        s2.v.Set(-s2.v.x, -s2.v.y, -s2.v.z);
    }
    const PxVector& b0 = s2.p;
    const PxVector& d2 = s2.v;

    const PxFloat32 a = PxVectorInnerProduct(d1, d1);
    const PxFloat32 b = PxVectorInnerProduct(d1, d2);
    const PxFloat32 c = PxVectorInnerProduct(d2, d2);
    const PxFloat32 e = PxVectorInnerProduct(Diff(a0, b0), d2);

    // The point-like cases come first because the code below divides by a, c and det.
    if (a < kEpsilon && c < kEpsilon) {
        if (p1) *p1 = a0;
        if (p2) *p2 = b0;
        return PxCollisionDistanceP2P(a0, b0);
    }
    if (a < kEpsilon) {
        const PxFloat32 d = PxCollisionDistanceP2SG(p2, a0, s2);
        if (p1) *p1 = a0;
        return d;
    }
    if (c < kEpsilon) {
        const PxFloat32 d = PxCollisionDistanceP2SG(p1, b0, seg1);
        if (p2) *p2 = b0;
        return d;
    }

    PxVector q1, q2;
    const PxFloat32 det = a * c - b * b;
    if (_CheckParallel(d1, d2) || std::fabs(det) < kEpsilon) {
        // s places b0 along seg1 and t places a0 along s2. If neither start falls within the other
        // segment, they do not overlap, and the facing ends are the closest pair. For x ranges
        // 0..1 and 3..5, s = 3 and t = -1.5, so the ends 1 and 3 are taken.
        const PxFloat32 s = PxVectorInnerProduct(Diff(b0, a0), d1) / a;
        const PxFloat32 t = e / c;
        if (s >= 0.0f && s <= 1.0f) {
            q1 = Along(a0, d1, s);
            q2 = b0;
        } else if (t >= 0.0f && t <= 1.0f) {
            q1 = a0;
            q2 = Along(b0, d2, t);
        } else if (s < 0.0f) {
            q1 = a0;
            q2 = Along(b0, d2, 1.0f);
        } else {
            q1 = Along(a0, d1, 1.0f);
            q2 = b0;
        }
    } else {
        const PxFloat32 f = PxVectorInnerProduct(Diff(a0, b0), d1);
        const PxFloat32 s = (e * b - f * c) / det;
        PxFloat32 t = (e * a - f * b) / det;
        if (s < 0.0f || s > 1.0f) {
            q1 = (s < 0.0f) ? a0 : Along(a0, d1, 1.0f);
            PxVector foot = b0;
            PxCollisionDistanceP2L(q1, s2, &foot);
            // The solved t belonged to the unclamped s, so it is read again from the foot of the
            // clamped q1.
            t = PxCollisionGetMediation(foot, s2);
        } else {
            q1 = Along(a0, d1, s);
        }
        if (t >= 0.0f && t <= 1.0f) {
            q2 = Along(b0, d2, t);
        } else {
            q2 = (t < 0.0f) ? b0 : Along(b0, d2, 1.0f);
            // Clamping t moves q2, so q1 has to be projected again from its new position and kept
            // within seg1.
            q1 = ClampedFoot(q2, seg1);
        }
    }
    if (p1) *p1 = q1;
    if (p2) *p2 = q2;
    return PxCollisionDistanceP2P(q1, q2);
}

// ---- [normals] ----------------------------------------------------------------

void PxCollisionGetPlaneNormal(PxVector& v, const PxVector p[3])
{
    // Collinear or coinciding points give a zero vector; otherwise the length is twice the
    // triangle's area.
    const PxVector e1 = Diff(p[1], p[0]);
    const PxVector e2 = Diff(p[2], p[0]);
    PxVectorOuterProduct(v, e1, e2);
}

PxVector& PxCollisionGetPlaneNormal2(PxVector& v, const PxVector& p0, const PxVector& p1, const PxVector& p2)
{
    // All differences are taken before v is written, so v may be one of the three points.
    const PxFloat32 ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const PxFloat32 bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    v.x = ay * bz - az * by;
    v.y = az * bx - ax * bz;
    v.z = ax * by - ay * bx;
    return v;
}

void PxCollisionGetSegment(PxCollisionSegment& seg, const PxVector& p1, const PxVector& p2)
{
    // p2 must not be seg.p, which is overwritten before the difference is formed.
    seg.p = p1;
    seg.v = PxVector(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
}
