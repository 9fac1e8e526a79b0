/*
 * Checks distance, parallel and nearest-point routines for points, lines, planes and segments
 * against values worked out by hand. Lines, planes and segments are built by one helper as a point
 * p and a vector v, which serves as direction, normal or extent and need not have unit length.
 * Tables feed many inputs through one routine. Nearest points come back through output arguments
 * that the tests fill with -99 beforehand, so an output left alone can be told from one that was
 * written. Several distance routines are also called without those outputs and must give the same
 * distance.
 */
#include "PxCollision_local.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PxCollisionLine Line(float px, float py, float pz, float vx, float vy, float vz)
{
    PxCollisionLine l;
    l.p = PxVector(px, py, pz);
    l.v = PxVector(vx, vy, vz);
    return l;
}

// Compares x, y and z only; a test that cares about w checks it itself. A tolerance of 0 asks for
// exact equality.
void ExpectXYZ(const PxVector& v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

const PxVector kUntouched(-99.0f, -99.0f, -99.0f, -99.0f);

}  // namespace

TEST(PxCollisionDistance, PointDistancesAndSquares)
{
    const PxVector a(1.0f, 2.0f, 3.0f), b(4.0f, 6.0f, 3.0f);
    EXPECT_EQ(PxCollisionDistanceP2P(a, b), 5.0f);
    EXPECT_EQ(PxCollisionDistanceSquared(a, b), 25.0f);
    EXPECT_EQ(PxCollisionDistanceP2P(a, a), 0.0f);
}

TEST(PxCollisionDistance, PointToLineReportsZeroWithinATenth)
{
    struct Case { PxVector p; PxCollisionLine l; float dist; float cx, cy, cz; };
    // A distance under a tenth is reported as 0 while the foot is still written: 0.099 gives 0 and
    // 0.101 comes back unchanged. The directions of length 3 and 4 show that the foot does not
    // depend on the vector's length. For (5, 0, 3) the foot is (5, 1, 0) and the distance is
    // sqrt(1 + 9).
    const Case cases[] = {
        {PxVector(0, 0.05f, 0), Line(0, 0, 0, 1, 0, 0), 0.0f, 0, 0, 0},
        {PxVector(0, 0.2f, 0), Line(0, 0, 0, 1, 0, 0), 0.2f, 0, 0, 0},
        {PxVector(0, 0.099f, 0), Line(0, 0, 0, 1, 0, 0), 0.0f, 0, 0, 0},
        {PxVector(0, 0.101f, 0), Line(0, 0, 0, 1, 0, 0), 0.101f, 0, 0, 0},
        {PxVector(5, 0, 3), Line(0, 1, 0, 3, 0, 0), std::sqrt(10.0f), 5, 1, 0},
        {PxVector(2, 2, 9), Line(1, 1, 1, 0, 0, -4), std::sqrt(2.0f), 1, 1, 9},
        {PxVector(3, 4, 0), Line(0, 0, 0, 0, 0, 0), 5.0f, 0, 0, 0},     // zero direction: to l.p
    };
    for (const Case& c : cases) {
        PxVector cp = kUntouched;
        EXPECT_NEAR(PxCollisionDistanceP2L(c.p, c.l, &cp), c.dist, 1e-6f);
        ExpectXYZ(cp, c.cx, c.cy, c.cz);
        EXPECT_EQ(cp.w, -99.0f);  // closest points are written in x, y, z
        EXPECT_NEAR(PxCollisionDistanceP2L(c.p, c.l), c.dist, 1e-6f);
    }
}

TEST(PxCollisionDistance, PointToPlaneFindsTheFootFromEitherSide)
{
    struct Case { PxVector p; PxCollisionPlane pl; float dist; float fx, fy, fz; };
    // The distance is positive on both sides and for either direction of the normal, whose length
    // has to be divided out. For (2, 0, 0) and normal (1, 1, 0) the dot product is 2 and the
    // squared length is 2, so the foot lies one whole normal back at (1, -1, 0), sqrt(2) away.
    const Case cases[] = {
        {PxVector(1, 5, 1), Line(0, 0, 0, 0, 2, 0), 5.0f, 1, 0, 1},
        {PxVector(1, -5, 1), Line(0, 0, 0, 0, 2, 0), 5.0f, 1, 0, 1},
        {PxVector(1, -5, 1), Line(0, 0, 0, 0, -7, 0), 5.0f, 1, 0, 1},
        {PxVector(3, 3, 3), Line(0, 0, 1, 0, 0, 1), 2.0f, 3, 3, 1},
        {PxVector(2, 0, 0), Line(0, 0, 0, 1, 1, 0), std::sqrt(2.0f), 1, -1, 0},
        {PxVector(4, 4, 0), Line(4, 4, 0, 0, 0, 1), 0.0f, 4, 4, 0},
        // A short normal: the side still holds.
        {PxVector(1, 0.25f, 1), Line(0, 0, 0, 0, 1e-4f, 0), 0.25f, 1, 0, 1},
        {PxVector(1, -0.25f, 1), Line(0, 0, 0, 0, 1e-4f, 0), 0.25f, 1, 0, 1},
    };
    for (const Case& c : cases) {
        PxVector foot = kUntouched;
        EXPECT_NEAR(PxCollisionDistanceP2PL(c.p, c.pl, &foot), c.dist, 1e-6f);
        ExpectXYZ(foot, c.fx, c.fy, c.fz, 1e-6f);
    }
}

TEST(PxCollisionDistance, LineToLine)
{
    PxVector cp1 = kUntouched, cp2 = kUntouched;
    // Parallel, one apart: the point-to-line distance, outputs untouched.
    EXPECT_FLOAT_EQ(PxCollisionDistanceL2L(Line(0, 0, 0, 1, 0, 0), Line(0, 1, 0, -3, 0, 0), &cp1, &cp2), 1.0f);
    EXPECT_EQ(cp1.x, -99.0f);
    EXPECT_EQ(cp2.x, -99.0f);

    // Lines that are not parallel write both points. The second runs along z at x = 1, y = 3, so
    // it is nearest the x axis at z = 0, although it starts at z = 1.
    EXPECT_FLOAT_EQ(PxCollisionDistanceL2L(Line(5, 0, 0, 2, 0, 0), Line(1, 3, 1, 0, 0, 5), &cp1, &cp2), 3.0f);
    ExpectXYZ(cp1, 1, 0, 0);
    ExpectXYZ(cp2, 1, 3, 0);

    EXPECT_NEAR(PxCollisionDistanceL2L(Line(-1, -1, 0, 1, 1, 0), Line(0, 0, 2, 1, -1, 0), &cp1, &cp2), 2.0f, 1e-6f);
    ExpectXYZ(cp1, 0, 0, 0);
    ExpectXYZ(cp2, 0, 0, 2);
    EXPECT_NEAR(PxCollisionDistanceL2L(Line(-1, -1, 0, 1, 1, 0), Line(0, 0, 2, 1, -1, 0)), 2.0f, 1e-6f);
}

TEST(PxCollisionDistance, LineToPlane)
{
    PxVector cp = kUntouched;
    // A line that meets the plane has distance 0, and the output is the crossing point. Going from
    // z = 5 in steps of -2 it is reached at t = 2.5, beyond the vector's own length, since a line
    // has no ends.
    EXPECT_EQ(PxCollisionDistanceL2PL(Line(1, 2, 5, 0, 0, -2), Line(0, 0, 0, 0, 0, 4), &cp), 0.0f);
    ExpectXYZ(cp, 1, 2, 0);
    EXPECT_EQ(PxCollisionDistanceL2PL(Line(0, 0, 1, 1, 1, 1), Line(0, 0, 4, 0, 0, -1), &cp), 0.0f);
    ExpectXYZ(cp, 3, 3, 4);

    // The earlier calls wrote to cp, so it is marked again. A parallel line has no single nearest
    // point, and the output must be left alone, so a caller cannot read it without knowing which
    // case it got.
    cp = kUntouched;
    EXPECT_FLOAT_EQ(PxCollisionDistanceL2PL(Line(0, 0, 3, 1, 1, 0), Line(0, 0, 0, 0, 0, 1), &cp), 3.0f);
    EXPECT_EQ(cp.x, -99.0f);
}

TEST(PxCollisionDistance, PlaneToPlaneGivesTheWholeIntersectionLine)
{
    PxCollisionLine l = {kUntouched, kUntouched};
    // Parallel: the distance, and a zeroed line.
    EXPECT_FLOAT_EQ(PxCollisionDistancePL2PL(Line(0, 0, 2, 0, 0, 1), Line(5, 5, 0, 0, 0, -3), &l), 2.0f);
    ExpectXYZ(l.p, 0, 0, 0, 0);
    ExpectXYZ(l.v, 0, 0, 0, 0);

    EXPECT_EQ(PxCollisionDistancePL2PL(Line(1, 7, 7, 2, 0, 0), Line(3, 2, 3, 0, 1, 0), &l), 0.0f);
    // v is the cross product of the two normals, not scaled to unit length: (2, 0, 0) x (0, 1, 0)
    // is (0, 0, 2). Swapping the planes would turn it round. p is the point of the line nearest
    // the origin.
    ExpectXYZ(l.v, 0, 0, 2);
    ExpectXYZ(l.p, 1, 2, 0);

    // A line whose nearest point to the origin is off the z = 0 plane: z is
    // solved like x and y.
    EXPECT_EQ(PxCollisionDistancePL2PL(Line(2, 0, 0, 1, 0, 1), Line(0, 0, 0, 0, 1, 0), &l), 0.0f);
    ExpectXYZ(l.v, -1, 0, 1);
    ExpectXYZ(l.p, 1, 0, 1);
    // The planes are y + z = 5 and x + z = 5, and the point nearest the origin works out to (5/3,
    // 5/3, 10/3). The checks test the conditions that define this point instead of its rounded
    // coordinates.
    EXPECT_EQ(PxCollisionDistancePL2PL(Line(0, 0, 5, 0, 1, 1), Line(0, 0, 5, 1, 0, 1), &l), 0.0f);
    // Both planes hold the point, and it is perpendicular to the line.
    EXPECT_NEAR(l.p.y + l.p.z, 5.0f, 1e-5f);
    EXPECT_NEAR(l.p.x + l.p.z, 5.0f, 1e-5f);
    EXPECT_NEAR(l.p.x * l.v.x + l.p.y * l.v.y + l.p.z * l.v.z, 0.0f, 1e-5f);
    EXPECT_EQ(PxCollisionDistancePL2PL(Line(0, 0, 5, 0, 1, 1), Line(0, 0, 5, 1, 0, 1)), 0.0f);
}

TEST(PxCollisionDistance, CheckParallelNeedsMatchingZeroComponents)
{
    struct Case { PxVector a, b; PxBool expect; };
    // A zero component must face an exact zero, so 0.00005 beside 0 already fails, while (1, 2, 3)
    // and (2, 4, 6) pass on equal ratios. Opposite directions count as parallel. So do two zero
    // vectors, and a result of 1 therefore does not show that the vectors have a direction.
    const Case cases[] = {
        {PxVector(1, 0, 0), PxVector(-2, 0, 0), 1},
        {PxVector(1, 0, 0), PxVector(1, 0.00005f, 0), 0},  // near-zero against an exact zero
        {PxVector(0.00005f, 1, 0), PxVector(0, 1, 0), 0},
        {PxVector(1, 2, 3), PxVector(2, 4, 6), 1},
        {PxVector(1, 2, 3), PxVector(-1, -2, -3), 1},
        {PxVector(1, 2, 3), PxVector(1, 2, 4), 0},
        {PxVector(1, 1, 0), PxVector(2, 2, 0), 1},
        {PxVector(1, 2, 0), PxVector(1, 3, 0), 0},
        {PxVector(0, 0, 0), PxVector(0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_CheckParallel(c.a, c.b), c.expect) << c.a.x << "," << c.a.y << "," << c.a.z;
        // Both wrappers get the same pair as their v with the points at zero, so directions of
        // lines and normals of planes must follow the same rule as _CheckParallel.
        EXPECT_EQ(PxCollisionIsParallelL2L(PxCollisionLine{PX_ZERO_VECTOR, c.a}, PxCollisionLine{PX_ZERO_VECTOR, c.b}),
                  c.expect);
        EXPECT_EQ(PxCollisionIsParallelPL2PL(PxCollisionLine{PX_ZERO_VECTOR, c.a}, PxCollisionLine{PX_ZERO_VECTOR, c.b}),
                  c.expect);
    }
}

TEST(PxCollisionDistance, LineParallelToPlaneUsesTheRawDotProduct)
{
    EXPECT_EQ(PxCollisionIsParallelL2PL(Line(0, 0, 0, 1, 0, 0), Line(0, 0, 0, 0, 0, 5)), 1);
    // The dot products here and on the next line are 0.00005 and 0.00015, and the cut-off lies
    // between them. Nothing is normalised, so lengths change the answer: the 0.00003 direction
    // against a normal of length 1 gives 0.00003 and would count as parallel.
    EXPECT_EQ(PxCollisionIsParallelL2PL(Line(0, 0, 0, 1, 0, 0.00001f), Line(0, 0, 0, 0, 0, 5)), 1);
    EXPECT_EQ(PxCollisionIsParallelL2PL(Line(0, 0, 0, 1, 0, 0.00003f), Line(0, 0, 0, 0, 0, 5)), 0);
    EXPECT_EQ(PxCollisionIsParallelL2PL(Line(0, 0, 0, 1, 1, 1), Line(0, 0, 0, 0, 0, 1)), 0);
}

TEST(PxCollisionDistance, MediationReadsTheLargestAxis)
{
    // The result is t in p + t * v, read from a single axis: (3 - 1) / 4 = 0.5.
    EXPECT_FLOAT_EQ(PxCollisionGetMediation(PxVector(0, 3, 0), Line(0, 1, 0, 0, 4, 0)), 0.5f);
    // A tie between x and y reads x; the point is not projected first.
    EXPECT_FLOAT_EQ(PxCollisionGetMediation(PxVector(1, 5, 0), Line(0, 0, 0, 2, 2, 0)), 0.5f);
    // A tie between y and z reads y: 1 / 2 = 0.5, where z would give 3.5.
    EXPECT_FLOAT_EQ(PxCollisionGetMediation(PxVector(0, 1, 7), Line(0, 0, 0, 0, 2, 2)), 0.5f);
    // Axes are compared by size without sign, so -2 on z beats 1 on y and the result is (-3 - 1) /
    // -2 = 2. It is not limited to the range 0 to 1.
    EXPECT_FLOAT_EQ(PxCollisionGetMediation(PxVector(0, 0, -3), Line(0, 0, 1, 0, 1, -2)), 2.0f);
}

TEST(PxCollisionDistance, PointOnSegment)
{
    const PxCollisionSegment seg = Line(1, 1, 1, 2, 4, 6);
    struct Case { PxVector p; PxBool expect; };
    // The segment ends at p + v = (3, 5, 7). The points (4, 7, 10) and (0, -1, -2) lie on the same
    // line at t = 1.5 and t = -0.5, so being on the line is not enough.
    const Case cases[] = {
        {PxVector(1, 1, 1), 1}, {PxVector(2, 3, 4), 1}, {PxVector(3, 5, 7), 1},
        {PxVector(4, 7, 10), 0},  // beyond the end on the same line
        {PxVector(0, -1, -2), 0},  // before the start
        {PxVector(2, 3, 4.5f), 0},  // off the line
    };
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckP2SG(c.p, seg), c.expect) << c.p.x;
    // A segment with zero extent is a single point, and that point still counts as being on it.
    EXPECT_EQ(PxCollisionCheckP2SG(PxVector(2, 2, 2), Line(2, 2, 2, 0, 0, 0)), 1);
}

TEST(PxCollisionDistance, PointToSegmentClampsToTheEnds)
{
    // The start carries 5 in w so that the last check of this test can tell whether the whole
    // vector was copied.
    const PxCollisionSegment seg = {PxVector(0, 0, 0, 5.0f), PxVector(4, 0, 0)};
    struct Case { PxVector p; float dist; float cx, cy, cz; };
    // Beyond an end the distance is measured to that end: (-3, 4, 0) is 5 from the start, and (7,
    // 0, 4) is 5 from (4, 0, 0).
    const Case cases[] = {
        {PxVector(2, 3, 0), 3.0f, 2, 0, 0},
        {PxVector(-3, 4, 0), 5.0f, 0, 0, 0},
        {PxVector(7, 0, 4), 5.0f, 4, 0, 0},
        {PxVector(1, 0.05f, 0), 0.05f, 1, 0, 0},  // no tenth-of-a-unit rounding here
    };
    for (const Case& c : cases) {
        PxVector out = kUntouched;
        EXPECT_NEAR(PxCollisionDistanceP2SG(&out, c.p, seg), c.dist, 1e-6f);
        ExpectXYZ(out, c.cx, c.cy, c.cz);
        EXPECT_NEAR(PxCollisionDistanceP2SG(nullptr, c.p, seg), c.dist, 1e-6f);
    }
    PxVector out = kUntouched;
    // A point before the start takes the path that copies seg.p, w included.
    // PxCollisionDistanceP2L leaves w alone, so the two differ in what they do to the fourth
    // component.
    PxCollisionDistanceP2SG(&out, PxVector(-3, 4, 0), seg);
    EXPECT_EQ(out.w, 5.0f);  // the start copied whole
}

TEST(PxCollisionDistance, SegmentToSegment)
{
    struct Case {
        PxCollisionSegment s1, s2;
        float dist;
        float p1[3], p2[3];
    };
    // Each row gives both nearest points as well as the distance. Take the row whose second
    // segment starts at (2, 1, 1) with extent (1, 0, 1): as endless lines the two are closest at t
    // = -1 on the second and (1, 0, 0) on the first. Holding t at 0 means the first point has to
    // be worked out again as (2, 0, 0), because keeping (1, 0, 0) would give sqrt(3) instead of
    // sqrt(2).
    const Case cases[] = {
        {Line(0, 0, 0, 2, 0, 0), Line(1, 1, 0, 0, 2, 0), 1.0f, {1, 0, 0}, {1, 1, 0}},
        // Collinear and turned round: the second starts at (2, 0, 0).
        {Line(0, 0, 0, 1, 0, 0), Line(3, 0, 0, -1, 0, 0), 1.0f, {1, 0, 0}, {2, 0, 0}},
        {Line(1, 1, 1, 0, 0, 0), Line(4, 5, 1, 0, 0, 0), 5.0f, {1, 1, 1}, {4, 5, 1}},
        {Line(1, 1, 0, 0, 0, 0), Line(0, 0, 0, 2, 0, 0), 1.0f, {1, 1, 0}, {1, 0, 0}},
        {Line(0, 0, 0, 2, 0, 0), Line(1, 1, 0, 0, 0, 0), 1.0f, {1, 0, 0}, {1, 1, 0}},
        // Parallel and overlapping: the second start against the first.
        {Line(0, 0, 0, 2, 0, 0), Line(1, 1, 0, 2, 0, 0), 1.0f, {1, 0, 0}, {1, 1, 0}},
        {Line(-1, 0, 0, 2, 0, 0), Line(0, -1, 0, 0, 2, 0), 0.0f, {0, 0, 0}, {0, 0, 0}},
        // Skew, both parameters outside: the two nearest ends.
        {Line(0, 0, 0, 1, 0, 0), Line(2, 1, 1, 0, 2, 0), std::sqrt(3.0f), {1, 0, 0}, {2, 1, 1}},
        {Line(0, 0, 0, 1, 0, 0), Line(2, 3, 1, 0, -2, 0), std::sqrt(3.0f), {1, 0, 0}, {2, 1, 1}},
        // The first's parameter falls past its end while the second's lies
        // inside: the second's is taken again from the first's end (the
        // lines' own t = 0.5 would give (3, 0, 1), sqrt(5) away).
        {Line(0, 0, 0, 1, 0, 0), Line(2, -1, 1, 2, 2, 0), std::sqrt(3.0f), {1, 0, 0}, {2, -1, 1}},
        // The second's parameter falls before its start: its start is kept
        // and the first point moves to that start's foot.
        {Line(0, 0, 0, 4, 0, 0), Line(2, 1, 1, 1, 0, 1), std::sqrt(2.0f), {2, 0, 0}, {2, 1, 1}},
        // Parallel with the second wholly before the first.
        {Line(5, 0, 0, 1, 0, 0), Line(0, 2, 0, 2, 0, 0), std::sqrt(13.0f), {5, 0, 0}, {2, 2, 0}},
    };
    int index = 0;
    for (const Case& c : cases) {
        PxVector p1 = kUntouched, p2 = kUntouched;
        // The index goes into the failure text to name the table row, counting from 0.
        EXPECT_NEAR(PxCollisionDistanceSG2SG(&p1, &p2, c.s1, c.s2), c.dist, 1e-5f) << index;
        ExpectXYZ(p1, c.p1[0], c.p1[1], c.p1[2], 1e-5f);
        ExpectXYZ(p2, c.p2[0], c.p2[1], c.p2[2], 1e-5f);
        EXPECT_NEAR(PxCollisionDistanceSG2SG(nullptr, nullptr, c.s1, c.s2), c.dist, 1e-5f) << index;
        ++index;
    }
}

TEST(PxCollisionDistance, PlaneNormalsFollowTheWinding)
{
    const PxVector ccw[3] = {PxVector(0, 0, 0), PxVector(2, 0, 0), PxVector(0, 3, 0)};
    const PxVector cw[3] = {ccw[0], ccw[2], ccw[1]};
    PxVector n;
    // The normal is the cross product of the edges leaving the first vertex, left unscaled: (2, 0,
    // 0) x (0, 3, 0) gives z = 6, twice the triangle's area. Swapping the other two vertices flips
    // the sign.
    PxCollisionGetPlaneNormal(n, ccw);
    ExpectXYZ(n, 0, 0, 6, 0);
    PxCollisionGetPlaneNormal(n, cw);
    ExpectXYZ(n, 0, 0, -6, 0);
    const PxVector t[3] = {PxVector(1, 2, 3), PxVector(4, -1, 0), PxVector(-2, 5, 7)};
    PxVector a, b;
    PxCollisionGetPlaneNormal(a, t);
    // The form that takes three points must give exactly the values of the array form, here (-3,
    // -3, 0), hence the zero tolerance. It returns a reference to its own output argument, not to
    // a copy.
    PxVector& r = PxCollisionGetPlaneNormal2(b, t[0], t[1], t[2]);
    EXPECT_EQ(&r, &b);
    ExpectXYZ(b, a.x, a.y, a.z, 0);
}

TEST(PxCollisionDistance, GetSegmentStoresStartAndExtent)
{
    PxCollisionSegment seg;
    // v holds end minus start, (4 - 1, 4 - 2, 4 - 3), so the end is got back as p + v.
    PxCollisionGetSegment(seg, PxVector(1, 2, 3), PxVector(4, 4, 4));
    ExpectXYZ(seg.p, 1, 2, 3, 0);
    ExpectXYZ(seg.v, 3, 2, 1, 0);
}
