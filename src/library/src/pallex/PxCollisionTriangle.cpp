// Triangle and eight-corner box tests of the collision maths: point in
// triangle, segment against triangle, and the box tests built on faces.
// Sections: [triangles] [segment to triangle distance] [boxes]
#include "PxCollision_local.h"
#include "PxVector.h"

#include <cmath>

namespace {

// Tests points, segments, spheres, capsules and eight-corner boxes against triangles and box
// faces. Point and segment tests first send degenerate triangles to a point or longest-side test,
// then use the triangle's plane and finish with the flat containment check in _CheckPT2D.
// _CheckL2T adds a distance estimate, which the box-capsule test compares with the radius for each
// of the box's twelve triangles. Box against box instead samples corners and edge midpoints
// against the other box's face planes. No state is kept between calls.
constexpr PxFloat32 kEpsilon = 0.0001f;
// Used against squared lengths and plain distances alike: as a square it means a length of 0.1, as
// a distance 0.01. Check which one a comparison holds before changing it.
constexpr PxFloat32 kNear = 0.01f;

PxVector Diff(const PxVector& a, const PxVector& b) { return PxVector(a.x - b.x, a.y - b.y, a.z - b.z); }

// Callers must not count on the length of the result: those that need a unit normal call
// PxVectorUnit themselves, the others use only its direction.
PxVector Normal(const PxVector& t0, const PxVector& t1, const PxVector& t2)
{
    PxVector n;
    PxCollisionGetPlaneNormal2(n, t0, t1, t2);
    return n;
}

// A triangle too thin to have a plane: a side shorter than 0.1, or all three
// corners within 0.1 of one line. Returns the longest side as a segment.
bool FlatTriangle(const PxVector tri[3], PxCollisionSegment* longest)
{
    const PxFloat32 s01 = PxCollisionDistanceSquared(tri[0], tri[1]);
    const PxFloat32 s12 = PxCollisionDistanceSquared(tri[1], tri[2]);
    const PxFloat32 s20 = PxCollisionDistanceSquared(tri[2], tri[0]);
    PxCollisionLine ref;
    // The reference line needs a side with a usable direction, here longer than 0.01. The last
    // side is taken without a check when the first two are too short.
    if (s01 > kEpsilon) {
        ref.p = tri[0];
        ref.v = Diff(tri[0], tri[1]);
    } else if (s12 > kEpsilon) {
        ref.p = tri[1];
        ref.v = Diff(tri[1], tri[2]);
    } else {
        ref.p = tri[2];
        ref.v = Diff(tri[2], tri[0]);
    }
    const bool shortSide = s01 < kNear || s12 < kNear || s20 < kNear;
    // These are plain distances, not squares, so the corners have to lie within 0.01 of the
    // reference line.
    const bool onLine = PxCollisionDistanceP2L(tri[0], ref) < kNear && PxCollisionDistanceP2L(tri[1], ref) < kNear &&
                        PxCollisionDistanceP2L(tri[2], ref) < kNear;
    // longest is written only when the function returns true.
    if (!shortSide && !onLine) return false;
    if (s01 > s12 && s01 > s20) {
        PxCollisionGetSegment(*longest, tri[0], tri[1]);
    } else if (s12 > s01 && s12 > s20) {
        PxCollisionGetSegment(*longest, tri[1], tri[2]);
    } else {
        PxCollisionGetSegment(*longest, tri[2], tri[0]);
    }
    return true;
}

}  // namespace

// ---- [triangles] --------------------------------------------------------------

PxBool _CheckPT2D(const PxVector& p, const PxVector tri[3])
{
    // Drop the axis the normal is largest on and work in the other two.
    const PxVector n = Normal(tri[0], tri[1], tri[2]);
    // Dropping the largest component keeps the projected triangle from collapsing to a line. A
    // normal of (0,0,1) leaves x and y; on a tie x is dropped before y, and y before z.
    const PxFloat32 nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
    auto project = [&](const PxVector& v, PxFloat32& a, PxFloat32& b) {
        if (nx >= ny && nx >= nz) {
            a = v.y;
            b = v.z;
        } else if (ny >= nx && ny >= nz) {
            a = v.x;
            b = v.z;
        } else {
            a = v.x;
            b = v.y;
        }
    };
    PxFloat32 ta[3], tb[3], pa, pb;
    for (int i = 0; i < 3; ++i) project(tri[i], ta[i], tb[i]);
    project(p, pa, pb);
    // The centroid is inside any triangle that has an area, so it marks the inner side of every
    // edge.
    const PxFloat32 ca = (ta[0] + ta[1] + ta[2]) / 3.0f;
    const PxFloat32 cb = (tb[0] + tb[1] + tb[2]) / 3.0f;

    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const PxFloat32 da = ta[j] - ta[i];
        // The edge is written as b = m * a + k. For (0,0), (4,0), (0,4) the slanted edge has m =
        // -1 and k = 4, with the centroid below it; the point (3,2) sees the line at 1, and 1 < 2
        // puts it outside. An edge with da = 0 has no slope and is handled separately.
        if (da != 0.0f) {
            const PxFloat32 m = (tb[j] - tb[i]) / da;
            const PxFloat32 k = tb[i] - m * ta[i];
            const PxFloat32 line = m * pa + k;
            if (cb <= m * ca + k) {
                if (line < pb) return PX_FALSE;
            } else {
                if (pb < line) return PX_FALSE;
            }
        } else {
            const PxFloat32 edge = ta[i];
            // Both comparisons are strict, so a point exactly on the edge stays inside, as with
            // the sloped edges.
            if ((pa < edge && ca > edge) || (pa > edge && ca < edge)) return PX_FALSE;
        }
    }
    return PX_TRUE;
}

PxBool PxCollisionCheckPT(const PxVector& p, const PxVector tri[3])
{
    const PxFloat32 s01 = PxCollisionDistanceSquared(tri[0], tri[1]);
    const PxFloat32 s12 = PxCollisionDistanceSquared(tri[1], tri[2]);
    // These are squares, so both sides are under 0.01 long and the three corners count as one
    // point.
    if (s01 < kEpsilon && s12 < kEpsilon) {
        return PxCollisionDistanceP2P(p, tri[0]) < kNear ? PX_TRUE : PX_FALSE;
    }
    PxCollisionSegment side;
    // This has to come before the plane is built: a flat triangle has no dependable normal.
    if (FlatTriangle(tri, &side)) return PxCollisionCheckP2SG(p, side);

    PxCollisionPlane plane;
    plane.p = tri[0];
    PxCollisionGetPlaneNormal(plane.v, tri);
    // Only a point exactly in the plane can lie on the triangle.
    if (PxCollisionDistanceP2PL(p, plane) > 0.0f) return PX_FALSE;
    return _CheckPT2D(p, tri);
}

namespace {

// A segment in the triangle's plane: it touches the triangle when an end lies
// in it or it comes within 0.01 of an edge (the flat-triangle tolerance).
PxFloat32 InPlaneDistance(const PxCollisionSegment& seg, const PxVector tri[3])
{
    const PxVector end(seg.p.x + seg.v.x, seg.p.y + seg.v.y, seg.p.z + seg.v.z);
    // An end inside settles it at once. A segment that passes right through with both ends outside
    // crosses an edge, and the loop below finds that as distance 0.
    if (_CheckPT2D(seg.p, tri) || _CheckPT2D(end, tri)) return 0.0f;
    // -1 marks that nothing has been measured yet; distances are never negative.
    PxFloat32 best = -1.0f;
    for (int i = 0; i < 3; ++i) {
        PxCollisionSegment edge;
        PxCollisionGetSegment(edge, tri[i], tri[(i + 1) % 3]);
        const PxFloat32 d = PxCollisionDistanceSG2SG(nullptr, nullptr, edge, seg);
        if (best < 0.0f || d < best) best = d;
    }
    return best;
}

// Only the normal is scaled to unit length, so the product is the height difference between the
// segment's two ends, not an angle. A long segment rising 0.00005 in total counts as parallel.
bool ParallelToPlane(const PxCollisionLine& l, const PxCollisionPlane& pl)
{
    PxVector n = pl.v;
    PxVectorUnit(n);
    return std::fabs(PxVectorInnerProduct(n, l.v)) < kEpsilon;
}

}  // namespace

PxBool PxCollisionCheckSG2T(const PxCollisionSegment& seg, const PxVector tri[3])
{
    const PxFloat32 s01 = PxCollisionDistanceSquared(tri[0], tri[1]);
    const PxFloat32 s12 = PxCollisionDistanceSquared(tri[1], tri[2]);
    // Here both sides are under 0.1 long, a wider limit than in PxCollisionCheckPT, and the
    // triangle is reduced to its first corner.
    if (s01 < kNear && s12 < kNear) return PxCollisionCheckP2SG(tri[0], seg);

    PxCollisionSegment side;
    if (FlatTriangle(tri, &side)) {
        return PxCollisionDistanceSG2SG(nullptr, nullptr, side, seg) < kNear ? PX_TRUE : PX_FALSE;
    }

    PxCollisionPlane plane;
    plane.p = tri[0];
    PxCollisionGetPlaneNormal(plane.v, tri);
    PxVector x = seg.p;
    // The segment is taken as an endless line, which is at distance 0 from the plane unless it
    // runs parallel and apart. x receives the meeting point.
    if (PxCollisionDistanceL2PL(seg, plane, &x) > 0.0f) return PX_FALSE;
    if (ParallelToPlane(seg, plane)) {
        // Lying in the plane: there is no single meeting point.
        return InPlaneDistance(seg, tri) < kNear ? PX_TRUE : PX_FALSE;
    }
    // Brings the line back to the segment. One running from z = 1 to z = 3 meets the plane z = 0
    // at m = -0.5, beyond its start, so it misses.
    const PxFloat32 m = PxCollisionGetMediation(x, seg);
    if (m < 0.0f || m > 1.0f) return PX_FALSE;
    return _CheckPT2D(x, tri);
}

// ---- [segment to triangle distance] -------------------------------------------

namespace {

// Parameter of q along line, read on the first axis the direction is not 0.
PxFloat32 EdgeParameter(const PxVector& q, const PxCollisionLine& line)
{
    if (line.v.x != 0.0f) return (q.x - line.p.x) / line.v.x;
    if (line.v.y != 0.0f) return (q.y - line.p.y) / line.v.y;
    if (line.v.z != 0.0f) return (q.z - line.p.z) / line.v.z;
    return 0.0f;
}

// Keeps EdgeParameter from dividing by a tiny component where rounding would dominate: an edge
// direction of (0.00001, 2, 0) is then read on y.
void ZeroSmall(PxVector& v)
{
    if (std::fabs(v.x) < kEpsilon) v.x = 0.0f;
    if (std::fabs(v.y) < kEpsilon) v.y = 0.0f;
    if (std::fabs(v.z) < kEpsilon) v.z = 0.0f;
}

}  // namespace

// The return value only tells of a crossing; the nearness goes to out, which may be null. There is
// no flat-triangle check here, so the triangle has to have a plane.
PxBool _CheckL2T(const PxVector ends[2], const PxVector tri[3], PxFloat32* out)
{
    PxCollisionSegment s;
    PxCollisionGetSegment(s, ends[0], ends[1]);
    PxCollisionPlane plane;
    plane.p = tri[0];
    PxCollisionGetPlaneNormal(plane.v, tri);
    PxCollisionLine edge[3];
    for (int i = 0; i < 3; ++i) {
        PxCollisionGetSegment(edge[i], tri[i], tri[(i + 1) % 3]);
        ZeroSmall(edge[i].v);
    }

    PxVector x = s.p;
    const PxFloat32 dl = PxCollisionDistanceL2PL(s, plane, &x);
    if (dl < kEpsilon) {
        if (ParallelToPlane(s, plane)) {
            // In the plane (no meeting point): touching counts as crossing.
            const PxFloat32 d = InPlaneDistance(s, tri);
            if (out) *out = d;
            return d < kEpsilon ? PX_TRUE : PX_FALSE;
        }
        // t is where the line meets the plane, with 0 at ends[0] and 1 at ends[1].
        PxFloat32 t = 0.0f;
        if (s.v.x != 0.0f) {
            t = (x.x - s.p.x) / s.v.x;
        } else if (s.v.y != 0.0f) {
            t = (x.y - s.p.y) / s.v.y;
        } else if (s.v.z != 0.0f) {
            t = (x.z - s.p.z) / s.v.z;
        }
        PxVector candidate[2];
        int count;
        // The plane is met off the segment, so both ends are measured. A segment that starts in
        // the plane has t = 0 and also comes this way.
        if (t < kEpsilon || t > 1.0f) {
            candidate[0] = ends[0];
            candidate[1] = ends[1];
            count = 2;
        } else if (_CheckPT2D(x, tri)) {
            if (out) *out = 0.0f;
            return PX_TRUE;
        } else {
            // The segment passes through the plane beside the triangle, and the estimate is taken
            // from that meeting point.
            candidate[0] = x;
            count = 1;
        }
        if (out) {
            // The ends' plane distances count only over the triangle.
            const PxFloat32 over0 = _CheckPT2D(ends[0], tri) ? PxCollisionDistanceP2PL(ends[0], plane) : -1.0f;
            const PxFloat32 over1 = _CheckPT2D(ends[1], tri) ? PxCollisionDistanceP2PL(ends[1], plane) : -1.0f;
            // Starting from a real corner distance means best is valid even if the other values
            // are marked unusable.
            PxFloat32 best = PxCollisionDistanceP2P(candidate[0], tri[2]);
            for (int c = 0; c < count; ++c) {
                const PxVector& q = candidate[c];
                // Slots 0 to 2 are distances to the edges, 3 and 4 the ends' heights over the
                // triangle, 5 to 7 distances to the corners. -1 marks a slot that does not apply,
                // and the minimum skips it.
                PxFloat32 value[8];
                for (int i = 0; i < 3; ++i) {
                    PxVector foot = edge[i].p;
                    value[i] = PxCollisionDistanceP2L(q, edge[i], &foot);
                    const PxFloat32 u = EdgeParameter(foot, edge[i]);
                    // The foot lies on the edge's line but beyond the edge itself; the corner
                    // distances cover that case.
                    if (u < 0.0f || u > 1.0f) value[i] = -1.0f;
                }
                value[3] = over0;
                value[4] = over1;
                for (int i = 0; i < 3; ++i) value[5 + i] = PxCollisionDistanceP2P(q, tri[i]);
                for (int k = 7; k >= 0; --k) {
                    if (value[k] >= 0.0f && value[k] < best) best = value[k];
                }
            }
            *out = best;
        }
        return PX_FALSE;
    }

    // Parallel to the plane and apart from it.
    if (out) {
        // Parallel to the plane, all of the segment is at one height, so an end over the triangle
        // gives the distance directly. Passing over with both ends outside, it crosses above an
        // edge, and the edge distances below give that same height.
        if (_CheckPT2D(ends[0], tri)) {
            *out = PxCollisionDistanceP2PL(ends[0], plane);
        } else if (_CheckPT2D(ends[1], tri)) {
            *out = PxCollisionDistanceP2PL(ends[1], plane);
        } else {
            PxFloat32 best = -1.0f;
            for (int i = 0; i < 3; ++i) {
                PxCollisionSegment side;
                PxCollisionGetSegment(side, tri[i], tri[(i + 1) % 3]);
                const PxFloat32 d = PxCollisionDistanceSG2SG(nullptr, nullptr, s, side);
                if (best < 0.0f || d < best) best = d;
            }
            *out = best;
        }
    }
    return PX_FALSE;
}

// ---- [boxes] ------------------------------------------------------------------

namespace {

// One face plane: q is on the inner side when (q - t0) . n is not positive.
struct Face {
    PxVector t0;
    PxVector n;  // unit normal
};

// The faces of PxCollisionCheckBB, with normals pointing out of a box whose
// (v1 - v0) x (v3 - v0) points toward the v4..v7 face.
void BoxFaces(Face face[6], const PxCollisionBox& h)
{
    // Corners 0 to 3 ring one face, 4 to 7 the opposite one, and i joins i + 4. The order within a
    // triple sets the direction of the normal: with v1 on +x, v3 on +y and v4 on +z from v0, {0,
    // 2, 1} gives (0,0,-1). Swapping two entries turns that face inside out.
    static const int kCorner[6][3] = {{0, 2, 1}, {4, 5, 6}, {0, 1, 4}, {2, 3, 6}, {0, 4, 3}, {1, 2, 5}};
    for (int f = 0; f < 6; ++f) {
        face[f].t0 = h.v[kCorner[f][0]];
        face[f].n = Normal(h.v[kCorner[f][0]], h.v[kCorner[f][1]], h.v[kCorner[f][2]]);
        PxVectorUnit(face[f].n);
    }
}

bool Inside(const Face face[6], const PxVector& q)
{
    for (int f = 0; f < 6; ++f) {
        if (PxVectorInnerProduct(Diff(q, face[f].t0), face[f].n) > 0.0f) return false;
    }
    return true;
}

// A corner or an edge midpoint of h lies inside the faces.
bool AnyPointInside(const Face face[6], const PxCollisionBox& h)
{
    static const int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int i = 0; i < 8; ++i) {
        if (Inside(face, h.v[i])) return true;
    }
    // Midpoints catch a bar that runs through the box with all its corners sticking out at both
    // ends.
    for (const auto& e : kEdge) {
        const PxVector& a = h.v[e[0]];
        const PxVector& b = h.v[e[1]];
        const PxVector mid((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f);
        if (Inside(face, mid)) return true;
    }
    return false;
}

}  // namespace

PxBool PxCollisionCheckBB(const PxCollisionBox& h1, const PxCollisionBox& h2)
{
    Face f1[6], f2[6];
    BoxFaces(f1, h1);
    BoxFaces(f2, h2);
    // Both directions are needed: a small box wholly within a large one has its corners inside,
    // while none of the large one's points lie in the small one.
    if (AnyPointInside(f1, h2)) return PX_TRUE;
    if (AnyPointInside(f2, h1)) return PX_TRUE;
    return PX_FALSE;
}

PxBool PxCollisionCheckBS(const PxCollisionBox& h, const PxCollisionSphere& sphere)
{
    for (int i = 0; i < 8; ++i) {
        if (PxCollisionDistanceP2P(h.v[i], sphere.c) <= sphere.r) return PX_TRUE;
    }
    // Two triangles a face; the first gives its plane. Normals point out of a
    // box whose (v1 - v0) x (v3 - v0) points away from the v4..v7 face.
    static const int kTri[6][2][3] = {{{0, 1, 2}, {0, 3, 2}}, {{4, 6, 5}, {4, 6, 7}}, {{0, 4, 1}, {1, 5, 4}},
                                      {{2, 6, 3}, {3, 7, 6}}, {{0, 3, 4}, {3, 4, 7}}, {{1, 5, 2}, {2, 6, 5}}};
    // Holds the distances to the face planes the centre is in front of. A box with square corners
    // has at most three of those.
    PxFloat32 recorded[3] = {0.0f, 0.0f, 0.0f};
    int recordedCount = 0;
    int behind = 0;
    for (const auto& face : kTri) {
        PxVector t[2][3];
        for (int k = 0; k < 2; ++k) _SetPoint(t[k], h.v[face[k][0]], &h.v[face[k][1]], &h.v[face[k][2]]);
        PxCollisionPlane plane;
        plane.p = t[0][0];
        plane.v = Normal(t[0][0], t[0][1], t[0][2]);
        PxVectorUnit(plane.v);
        if (PxVectorInnerProduct(Diff(sphere.c, plane.p), plane.v) < 0.0f) {
            ++behind;
            continue;
        }
        PxVector foot = sphere.c;
        const PxFloat32 d = PxCollisionDistanceP2PL(sphere.c, plane, &foot);
        if (recordedCount < 3) recorded[recordedCount++] = d;
        // The whole box lies behind this plane, so a sphere that does not reach the plane cannot
        // reach the box.
        if (d > sphere.r) return PX_FALSE;
        // When the foot falls on the face itself, d is the true distance and already within the
        // radius.
        if (_CheckPT2D(foot, t[0]) || _CheckPT2D(foot, t[1])) return PX_TRUE;
    }
    if (behind == 6) return PX_TRUE;
    // What is left is nearest to an edge or a corner. For perpendicular faces the squared plane
    // distances add up: a unit cube and a centre at (2, 2, 0.5) give 1 + 1 = 2, a hit from radius
    // 1.42 up.
    const PxFloat32 sum = recorded[0] * recorded[0] + recorded[1] * recorded[1] + recorded[2] * recorded[2];
    return sum <= sphere.r * sphere.r ? PX_TRUE : PX_FALSE;
}

PxBool PxCollisionCheckBC(const PxCollisionBox& h, const PxCollisionCapsule& cp)
{
    // An axis with no length has no direction for the segment tests, so the capsule is treated as
    // a sphere.
    if (PxCollisionDistanceP2P(cp.c1, cp.c2) < kEpsilon) {
        const PxCollisionSphere sphere = {cp.c1, cp.r};
        return PxCollisionCheckBS(h, sphere);
    }
    // Two triangles for each face, in neighbouring pairs. kFace below picks its faces by the even
    // indices, so the order has to be kept.
    static const int kTri[12][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {1, 4, 5}, {0, 3, 4}, {3, 4, 7},
                                    {1, 2, 5}, {2, 5, 6}, {2, 3, 6}, {3, 6, 7}, {4, 5, 6}, {4, 6, 7}};
    const PxVector ends[2] = {cp.c1, cp.c2};
    PxVector tri[12][3];
    for (int i = 0; i < 12; ++i) {
        _SetPoint(tri[i], h.v[kTri[i][0]], &h.v[kTri[i][1]], &h.v[kTri[i][2]]);
        PxFloat32 d = 0.0f;
        // The verdict can be ignored because a crossing sets d to 0, which the radius comparison
        // below catches.
        _CheckL2T(ends, tri[i], &d);
        if (d <= cp.r) return PX_TRUE;
    }
    // Clear of every face: a hit only when the capsule lies wholly inside,
    // which c1 tells. Each face normal is turned to point into the box.
    struct Inward { int tri; int from; int to; int origin; };
    // tri lies on the face, from to to is an edge leading from it into the box, and origin is a
    // corner on it. In the first row the face is 0-1-2-3 and v0 to v4 leads inward.
    static const Inward kFace[6] = {{0, 0, 4, 0}, {2, 0, 3, 0}, {4, 0, 1, 0},
                                    {6, 6, 7, 6}, {8, 6, 5, 6}, {10, 6, 2, 6}};
    for (const Inward& f : kFace) {
        PxVector n = Normal(tri[f.tri][0], tri[f.tri][1], tri[f.tri][2]);
        // Turning the normal by a real edge makes the test independent of the winding of the
        // corners, unlike PxCollisionCheckBS.
        if (PxVectorInnerProduct(n, Diff(h.v[f.to], h.v[f.from])) < 0.0f) n.Set(-n.x, -n.y, -n.z);
        if (PxVectorInnerProduct(n, Diff(cp.c1, h.v[f.origin])) < 0.0f) return PX_FALSE;
    }
    return PX_TRUE;
}
