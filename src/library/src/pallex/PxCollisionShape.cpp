// Sphere, capsule and parallelepiped tests of the collision maths, the
// sphere push-outs, the capsule push-apart vector and the bounds.
// Sections: [helpers] [spheres and capsules] [parallelepipeds] [bounds]
#include "PxCollision_local.h"
#include "PxVector.h"

#include <algorithm>
#include <cmath>

namespace {

// Overlap tests and bounding boxes for spheres, capsules and parallelepipeds. Round shapes are
// reduced to a distance between centres or axis segments, compared with the sum of the radii;
// parallelepipeds are turned into a centre, unit axes and half extents and tested by projecting
// onto candidate separating axes. Contact exactly at the limit counts as a hit throughout. The
// push-out variants repeat the plain test first and write their result only on a hit. Nothing is
// kept between calls.
PxVector Diff(const PxVector& a, const PxVector& b) { return PxVector(a.x - b.x, a.y - b.y, a.z - b.z); }

bool SameXYZ(const PxVector& a, const PxVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// base + unit(dir) * length in x, y and z; a zero dir stays zero.
PxVector PushOut(const PxVector& base, PxVector dir, PxFloat32 length)
{
    // PxVectorUnit works in place, which is why dir is taken by value: the caller's vector stays
    // as it was.
    PxVectorUnit(dir);
    return PxVector(dir.x * length + base.x, dir.y * length + base.y, dir.z * length + base.z);
}

// Centre, unit axes and half extents of a parallelepiped read as a box.
struct BoxFrame {
    PxVector  c;
    PxVector  u[3];
    PxFloat32 e[3];
};

// Edges (2,0,0), (0,4,0), (0,0,6) from corner (0,0,0) give centre (1,2,3) and half extents 1, 2,
// 3. The tests that read the frame expect the three edges to be perpendicular to each other.
BoxFrame FrameOf(const PxCollisionParahexa& pa)
{
    BoxFrame f;
    f.c = pa.p;
    for (int i = 0; i < 3; ++i) {
        f.c.x += pa.v[i].x * 0.5f;
        f.c.y += pa.v[i].y * 0.5f;
        f.c.z += pa.v[i].z * 0.5f;
        f.u[i] = pa.v[i];
        PxVectorUnit(f.u[i]);
        // The length must come from the raw edge; f.u[i] has already been scaled to unit length.
        f.e[i] = PxVectorGetScalar(pa.v[i]) / 2.0f;
    }
    return f;
}

}  // namespace

// ---- [helpers] ----------------------------------------------------------------

void _GetSegmentFromCapsule(PxCollisionSegment& seg, const PxCollisionCapsule& cp)
{
    seg.p = cp.c1;
    // The extent is left at full length, so parameter 0 along the segment is c1 and 1 is c2.
    // SphereCapsule relies on that.
    seg.v = Diff(cp.c2, cp.c1);
}

// This order is not the corner ring that the PxCollisionBox tests expect: here out[1] to out[2] is
// a face diagonal, not an edge. Don't feed it to them unsorted.
void _Get8Vertex(PxVector out[8], const PxCollisionParahexa& pa)
{
    const PxVector& p = pa.p;
    const PxVector& a = pa.v[0];
    const PxVector& b = pa.v[1];
    const PxVector& c = pa.v[2];
    out[0].Set(p.x, p.y, p.z);
    out[1].Set(p.x + a.x, p.y + a.y, p.z + a.z);
    out[2].Set(p.x + b.x, p.y + b.y, p.z + b.z);
    out[3].Set(p.x + c.x, p.y + c.y, p.z + c.z);
    out[4].Set(p.x + a.x + b.x, p.y + a.y + b.y, p.z + a.z + b.z);
    out[5].Set(p.x + b.x + c.x, p.y + b.y + c.y, p.z + b.z + c.z);
    out[6].Set(p.x + c.x + a.x, p.y + c.y + a.y, p.z + c.z + a.z);
    out[7].Set(p.x + a.x + b.x + c.x, p.y + a.y + b.y + c.y, p.z + a.z + b.z + c.z);
}

void _SetPoint(PxVector out[3], const PxVector& a, const PxVector* b, const PxVector* c)
{
    out[0].Set(a.x, a.y, a.z);
    if (!b) return;
    out[1].Set(b->x, b->y, b->z);
    if (c) out[2].Set(c->x, c->y, c->z);
}

// ---- [spheres and capsules] ---------------------------------------------------

PxBool PxCollisionCheckSS(const PxCollisionSphere& sp1, const PxCollisionSphere& sp2)
{
    // Touching is a hit: centres 5 apart with radii 2 and 3 return PX_TRUE.
    return PxCollisionDistanceP2P(sp1.c, sp2.c) <= sp1.r + sp2.r ? PX_TRUE : PX_FALSE;
}

PxBool PxCollisionCheckSSTV(const PxCollisionSphere& sp1, const PxCollisionSphere& sp2, PxVector* pt)
{
    if (!PxCollisionCheckSS(sp1, sp2)) return PX_FALSE;
    if (pt) {
        // Coinciding centres have no direction between them: push along +Y.
        const PxVector dir = SameXYZ(sp1.c, sp2.c) ? PxVector(0.0f, 1.0f, 0.0f) : Diff(sp1.c, sp2.c);
        // The result is where sp1's centre has to be for the surfaces just to touch. With sp1 at
        // (1,0,0) radius 1 and sp2 at the origin radius 2, it is (3,0,0).
        const PxVector q = PushOut(sp2.c, dir, sp1.r + sp2.r);
        pt->Set(q.x, q.y, q.z);
    }
    return PX_TRUE;
}

PxBool PxCollisionCheckCC(const PxCollisionCapsule& h1, const PxCollisionCapsule& h2)
{
    PxCollisionSegment s1, s2;
    _GetSegmentFromCapsule(s1, h1);
    _GetSegmentFromCapsule(s2, h2);
    // A capsule is every point within r of its axis, so two of them meet when the axes come within
    // the sum of the radii. The nearest points are not needed here, hence the null pointers.
    return PxCollisionDistanceSG2SG(nullptr, nullptr, s1, s2) <= h1.r + h2.r ? PX_TRUE : PX_FALSE;
}

namespace {

// The sphere-capsule test; f = the axis parameter of the nearest point,
// clamped to the ends. A zero-length axis has no parameter (0 / 0): it is
// then read as the end c1, which is where the foot lies.
PxBool SphereCapsule(const PxCollisionSphere& sphere, const PxCollisionCapsule& cp, PxFloat32* f)
{
    const PxFloat32 reach = sphere.r + cp.r;
    PxCollisionSegment seg;
    _GetSegmentFromCapsule(seg, cp);
    PxVector foot = seg.p;
    // This measures to the endless line, which is never farther than the segment, so a miss here
    // is final while a hit still needs the end checks below. It returns without writing f.
    if (PxCollisionDistanceP2L(sphere.c, seg, &foot) > reach) return PX_FALSE;
    // With an axis from (0,0,0) to (4,0,0) and a sphere at (6,1,0), m is 1.5: the line is 1 away
    // but the end c2 about 2.24, and the end decides. A NaN m fails both comparisons below and
    // reaches the last assignment, whose m >= 0 form turns it into 0.
    const PxFloat32 m = PxCollisionGetMediation(foot, seg);
    if (m < 0.0f) {
        *f = 0.0f;
        return PxCollisionDistanceP2P(sphere.c, cp.c1) <= reach ? PX_TRUE : PX_FALSE;
    }
    if (m > 1.0f) {
        *f = 1.0f;
        return PxCollisionDistanceP2P(sphere.c, cp.c2) <= reach ? PX_TRUE : PX_FALSE;
    }
    *f = (m >= 0.0f) ? m : 0.0f;
    return PX_TRUE;
}

}  // namespace

PxBool PxCollisionCheckSC(const PxCollisionSphere& sphere, const PxCollisionCapsule& cp)
{
    PxFloat32 f;
    return SphereCapsule(sphere, cp, &f);
}

PxBool PxCollisionCheckSCTV(const PxCollisionSphere& sphere, const PxCollisionCapsule& cp, PxVector* pt)
{
    PxFloat32 f;
    // f is read only after a hit, since an early miss leaves it unset.
    if (!SphereCapsule(sphere, cp, &f)) return PX_FALSE;
    if (pt) {
        PxVector axisPoint = cp.c1;
        PxVectorInterpolate(axisPoint, cp.c1, cp.c2, f);
        const PxVector dir = SameXYZ(sphere.c, axisPoint) ? PxVector(0.0f, 1.0f, 0.0f) : Diff(sphere.c, axisPoint);
        // The centre is moved straight away from the nearest axis point. For an axis from (0,0,0)
        // to (4,0,0), a sphere at (2,1,0) and both radii 1, the result is (2,2,0).
        const PxVector q = PushOut(axisPoint, dir, sphere.r + cp.r);
        pt->Set(q.x, q.y, q.z);
    }
    return PX_TRUE;
}

PxBool PxCollisionGetRefVectorCC(PxVector& v, const PxCollisionCapsule& c1, const PxCollisionCapsule& c2)
{
    PxCollisionSegment s1, s2;
    _GetSegmentFromCapsule(s1, c1);
    _GetSegmentFromCapsule(s2, c2);
    PxVector q1, q2;
    const PxFloat32 d = PxCollisionDistanceSG2SG(&q1, &q2, s1, s2);
    // Radii 1 and 1 with axes 1.5 apart give a depth of 0.5, the length of v. A depth of exactly 0
    // is still a hit, with a zero v.
    const PxFloat32 depth = (c1.r + c2.r) - d;
    if (depth < 0.0f) {
        v.Set(0.0f, 0.0f, 0.0f);
        return PX_FALSE;
    }
    // Axes that meet give a zero vector here, with the hit still reported.
    PxVector dir = Diff(q1, q2);
    PxVectorUnit(dir);
    v.Set(dir.x * depth, dir.y * depth, dir.z * depth);
    return PX_TRUE;
}

// ---- [parallelepipeds] --------------------------------------------------------

PxBool PxCollisionCheckB2S(const PxCollisionParahexa& pa, const PxCollisionSphere& sphere)
{
    const BoxFrame b = FrameOf(pa);
    const PxVector d = Diff(sphere.c, b.c);
    // Sums the squared overshoot beyond each pair of faces, which is the squared distance from the
    // sphere's centre to the box. Half extents 1, 2, 3 and an offset of (3,0,4) along the axes
    // give 4 + 0 + 1 = 5. A centre inside adds nothing and gives 0.
    PxFloat32 excess = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const PxFloat32 k = PxVectorInnerProduct(d, b.u[i]);
        if (k < -b.e[i]) {
            excess += (k + b.e[i]) * (k + b.e[i]);
        } else if (k > b.e[i]) {
            excess += (k - b.e[i]) * (k - b.e[i]);
        }
    }
    return std::sqrt(excess) <= sphere.r ? PX_TRUE : PX_FALSE;
}

PxBool PxCollisionCheckB2C(const PxCollisionParahexa& pa, const PxCollisionCapsule& cp)
{
    const BoxFrame b = FrameOf(pa);
    PxVector h[3];
    for (int i = 0; i < 3; ++i) h[i] = PxVector(pa.v[i].x / 2.0f, pa.v[i].y / 2.0f, pa.v[i].z / 2.0f);
    // The capsule is held as a middle and a half axis, so its reach along a unit axis u is |u .
    // half| + r, in the same form as the box's half extent.
    const PxVector mid((cp.c1.x + cp.c2.x) / 2.0f, (cp.c1.y + cp.c2.y) / 2.0f, (cp.c1.z + cp.c2.z) / 2.0f);
    const PxVector half((cp.c2.x - cp.c1.x) / 2.0f, (cp.c2.y - cp.c1.y) / 2.0f, (cp.c2.z - cp.c1.z) / 2.0f);
    const PxVector d = Diff(mid, b.c);
    for (int i = 0; i < 3; ++i) {
        // With half extent 1, radius 0.5, half axis 2 along u and centres 4 apart along u, 4 > 3.5
        // separates them.
        if (_AbsIP(b.u[i], d) > cp.r + b.e[i] + _AbsIP(b.u[i], half)) return PX_FALSE;
    }
    // The axis from the box centre to the capsule's line. A centre on that
    // line gives n = 0, which never separates.
    const PxCollisionLine axis = {cp.c1, half};
    PxVector foot = b.c;
    PxCollisionDistanceP2L(b.c, axis, &foot);
    PxVector n = Diff(foot, b.c);
    PxVectorUnit(n);
    // n is perpendicular to the capsule's line, so the half axis adds no reach and only the radius
    // is counted. The box's reach is the sum of its projected half edges.
    if (_AbsIP(n, d) > cp.r + _AbsIP(h[0], n) + _AbsIP(h[1], n) + _AbsIP(h[2], n)) return PX_FALSE;
    return PX_TRUE;
}

PxBool PxCollisionCheckB2B2(const PxCollisionParahexa& pa1, const PxCollisionParahexa& pa2)
{
    const BoxFrame A = FrameOf(pa1);
    const BoxFrame B = FrameOf(pa2);
    const PxVector d = Diff(B.c, A.c);

    // Inscribed spheres overlapping settle it at once.
    const PxFloat32 minA = std::min({A.e[0], A.e[1], A.e[2]});
    const PxFloat32 minB = std::min({B.e[0], B.e[1], B.e[2]});
    // Each box contains a ball of its smallest half extent round its centre, so balls that meet
    // prove a common point and the axis tests can be skipped.
    if (PxVectorGetScalar(d) <= minA + minB) return PX_TRUE;

    for (int i = 0; i < 3; ++i) {
        // A's own axis contributes its half extent, and B adds its projected ones. Two cubes of
        // half extent 1, one turned 45 degrees about a shared axis, reach 1 + 0.707 + 0.707 = 2.41
        // along a side axis.
        PxFloat32 reach = A.e[i];
        for (int j = 0; j < 3; ++j) reach += _AbsIP(A.u[i], B.u[j]) * B.e[j];
        if (_AbsIP(d, A.u[i]) > reach) return PX_FALSE;
    }
    for (int j = 0; j < 3; ++j) {
        PxFloat32 reach = B.e[j];
        for (int i = 0; i < 3; ++i) reach += _AbsIP(B.u[j], A.u[i]) * A.e[i];
        if (_AbsIP(d, B.u[j]) > reach) return PX_FALSE;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            PxVector n;
            // Covers edge against edge contact, which the face axes miss. Parallel edges give n =
            // 0, so both sides of the comparison are 0 and the pair never separates.
            PxVectorOuterProduct(n, A.u[i], B.u[j]);
            PxVectorUnit(n);
            PxFloat32 reach = 0.0f;
            for (int k = 0; k < 3; ++k) reach += _AbsIP(n, A.u[k]) * A.e[k];
            for (int k = 0; k < 3; ++k) reach += _AbsIP(n, B.u[k]) * B.e[k];
            if (_AbsIP(d, n) > reach) return PX_FALSE;
        }
    }
    return PX_TRUE;
}

// ---- [bounds] -----------------------------------------------------------------

void PxCollisionGetSphereMinMax(PxVector* max, PxVector* min, const PxCollisionSphere& hull)
{
    if (max) max->Set(hull.c.x + hull.r, hull.c.y + hull.r, hull.c.z + hull.r);
    if (min) min->Set(hull.c.x - hull.r, hull.c.y - hull.r, hull.c.z - hull.r);
}

void PxCollisionGetCapsuleMinMax(PxVector& max, PxVector& min, const PxCollisionCapsule& hull)
{
    const PxVector& a = hull.c1;
    const PxVector& b = hull.c2;
    // The bounds of the two end spheres also hold the shaft between them, so the axis itself need
    // not be sampled.
    max.Set(std::max(a.x, b.x) + hull.r, std::max(a.y, b.y) + hull.r, std::max(a.z, b.z) + hull.r);
    min.Set(std::min(a.x, b.x) - hull.r, std::min(a.y, b.y) - hull.r, std::min(a.z, b.z) - hull.r);
}

namespace {

// The order of the corners does not matter. Either output may be null and is then skipped.
void CornerMinMax(PxVector* max, PxVector* min, const PxVector v[8])
{
    PxVector hi = v[0], lo = v[0];
    for (int i = 1; i < 8; ++i) {
        hi.Set(std::max(hi.x, v[i].x), std::max(hi.y, v[i].y), std::max(hi.z, v[i].z));
        lo.Set(std::min(lo.x, v[i].x), std::min(lo.y, v[i].y), std::min(lo.z, v[i].z));
    }
    if (max) max->Set(hi.x, hi.y, hi.z);
    if (min) min->Set(lo.x, lo.y, lo.z);
}

}  // namespace

void PxCollisionGetBoxMinMax(PxVector* max, PxVector* min, const PxCollisionBox& hull)
{
    CornerMinMax(max, min, hull.v);
}

void PxCollisionGetBox2MinMax(PxVector& max, PxVector& min, const PxCollisionParahexa& cubo)
{
    PxVector v[8];
    _Get8Vertex(v, cubo);
    // A parallelepiped's extremes lie at its corners, so this holds for skewed ones too. The
    // maximum comes first; swapped arguments would still compile.
    CornerMinMax(&max, &min, v);
}
