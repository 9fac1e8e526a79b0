#include "PxCollision_local.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectXYZ(const PxVector& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

const PxVector kUntouched(-99.0f, -99.0f, -99.0f, -99.0f);

PxCollisionSphere Sphere(float x, float y, float z, float r) { return {PxVector(x, y, z), r}; }

PxCollisionCapsule Capsule(float x1, float y1, float z1, float x2, float y2, float z2, float r)
{
    return {PxVector(x1, y1, z1), PxVector(x2, y2, z2), r};
}

// A parallelepiped from its centre and three edge vectors.
PxCollisionParahexa Parahexa(const PxVector& centre, const PxVector& a, const PxVector& b, const PxVector& c)
{
    PxCollisionParahexa pa;
    pa.p = PxVector(centre.x - (a.x + b.x + c.x) / 2, centre.y - (a.y + b.y + c.y) / 2,
                    centre.z - (a.z + b.z + c.z) / 2);
    pa.v[0] = a;
    pa.v[1] = b;
    pa.v[2] = c;
    return pa;
}

PxCollisionParahexa Cube(float x, float y, float z, float side = 1.0f)
{
    return Parahexa(PxVector(x, y, z), PxVector(side, 0, 0), PxVector(0, side, 0), PxVector(0, 0, side));
}

// An axis-aligned eight-corner box. With the first winding (v1 - v0) x
// (v3 - v0) points toward the v4..v7 face, as the corner test wants; the
// other winding is the one the sphere test wants.
enum Winding { kTowardTop, kAwayFromTop };
PxCollisionBox Box(float x0, float y0, float z0, float x1, float y1, float z1, Winding w)
{
    PxCollisionBox h;
    if (w == kTowardTop) {
        h.v[0] = PxVector(x0, y0, z0);
        h.v[1] = PxVector(x1, y0, z0);
        h.v[2] = PxVector(x1, y1, z0);
        h.v[3] = PxVector(x0, y1, z0);
    } else {
        h.v[0] = PxVector(x0, y0, z0);
        h.v[1] = PxVector(x0, y1, z0);
        h.v[2] = PxVector(x1, y1, z0);
        h.v[3] = PxVector(x1, y0, z0);
    }
    for (int i = 0; i < 4; ++i) h.v[i + 4] = PxVector(h.v[i].x, h.v[i].y, z1);
    return h;
}

}  // namespace

// ---- spheres and capsules -----------------------------------------------------

TEST(PxCollision, SpheresTouchingCount)
{
    EXPECT_EQ(PxCollisionCheckSS(Sphere(0, 0, 0, 1), Sphere(2, 0, 0, 1)), 1);
    EXPECT_EQ(PxCollisionCheckSS(Sphere(0, 0, 0, 1), Sphere(2.001f, 0, 0, 1)), 0);
    EXPECT_EQ(PxCollisionCheckSS(Sphere(0, 0, 0, 3), Sphere(1, 1, 1, 0.1f)), 1);
}

TEST(PxCollision, SpherePushOutPlacesTheFirstSphereTouching)
{
    struct Case { PxCollisionSphere a, b; PxBool hit; float x, y, z; };
    const Case cases[] = {
        {Sphere(1, 1, 1, 1), Sphere(1, 1, 1, 2), 1, 1, 4, 1},   // equal centres push along +Y
        {Sphere(1, 0, 0, 1), Sphere(0, 0, 0, 1), 1, 2, 0, 0},
        {Sphere(0, 0, -0.5f, 0.5f), Sphere(0, 0, 0, 1), 1, 0, 0, -1.5f},
        {Sphere(3, 4, 0, 1), Sphere(0, 0, 0, 4), 1, 3, 4, 0},  // exactly touching stays put
        {Sphere(5, 0, 0, 1), Sphere(0, 0, 0, 1), 0, -99, -99, -99},
    };
    for (const Case& c : cases) {
        PxVector pt = kUntouched;
        EXPECT_EQ(PxCollisionCheckSSTV(c.a, c.b, &pt), c.hit);
        ExpectXYZ(pt, c.x, c.y, c.z);
        EXPECT_EQ(pt.w, -99.0f);
        EXPECT_EQ(PxCollisionCheckSSTV(c.a, c.b), c.hit);
    }
}

TEST(PxCollision, SphereAgainstCapsuleWithPushOut)
{
    const PxCollisionCapsule cp = Capsule(-5, 0, 0, 5, 0, 0, 1);
    const float s = 2.0f / std::sqrt(1.25f);  // 2 / |(1, 0.5, 0)|
    struct Case { PxCollisionSphere sp; PxBool hit; float x, y, z; };
    const Case cases[] = {
        {Sphere(0, 1.5f, 0, 1), 1, 0, 2, 0},
        {Sphere(6, 0.5f, 0, 1), 1, 5 + s, 0.5f * s, 0},    // beyond the end: from the end centre
        {Sphere(-6, 0.5f, 0, 1), 1, -5 - s, 0.5f * s, 0},  // before the start
        {Sphere(0, 0, 0, 1), 1, 0, 2, 0},                  // on the axis: along +Y
        {Sphere(7.5f, 0, 0, 1), 0, -99, -99, -99},         // on the line, past the end cap
        {Sphere(0, 2.5f, 0, 1), 0, -99, -99, -99},
        {Sphere(0, 0, 2, 1), 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        PxVector pt = kUntouched;
        EXPECT_EQ(PxCollisionCheckSCTV(c.sp, cp, &pt), c.hit) << c.sp.c.x << "," << c.sp.c.y;
        ExpectXYZ(pt, c.x, c.y, c.z);
        EXPECT_EQ(PxCollisionCheckSC(c.sp, cp), c.hit);
    }
}

TEST(PxCollision, ZeroLengthCapsuleActsAsASphere)
{
    const PxCollisionCapsule point = Capsule(0, 0, 0, 0, 0, 0, 1);
    PxVector pt = kUntouched;
    EXPECT_EQ(PxCollisionCheckSCTV(Sphere(1.5f, 0, 0, 1), point, &pt), 1);
    ExpectXYZ(pt, 2, 0, 0);
    EXPECT_EQ(PxCollisionCheckSC(Sphere(2.5f, 0, 0, 1), point), 0);
}

TEST(PxCollision, CapsulesAgainstCapsules)
{
    EXPECT_EQ(PxCollisionCheckCC(Capsule(-1, 1.5f, 0, 1, 1.5f, 0, 1), Capsule(-1, 0, 0, 1, 0, 0, 1)), 1);
    EXPECT_EQ(PxCollisionCheckCC(Capsule(-1, 2.5f, 0, 1, 2.5f, 0, 1), Capsule(-1, 0, 0, 1, 0, 0, 1)), 0);
    EXPECT_EQ(PxCollisionCheckCC(Capsule(0, -3, 1.9f, 0, 3, 1.9f, 1), Capsule(-3, 0, 0, 3, 0, 0, 1)), 1);
    EXPECT_EQ(PxCollisionCheckCC(Capsule(4, 0, 0, 9, 0, 0, 0.5f), Capsule(-3, 0, 0, 3, 0, 0, 0.5f)), 1);
    EXPECT_EQ(PxCollisionCheckCC(Capsule(4.1f, 0, 0, 9, 0, 0, 0.5f), Capsule(-3, 0, 0, 3, 0, 0, 0.5f)), 0);
}

TEST(PxCollision, CapsulePushApartVector)
{
    PxVector v = kUntouched;
    EXPECT_EQ(PxCollisionGetRefVectorCC(v, Capsule(-1, 1.5f, 0, 1, 1.5f, 0, 1), Capsule(-1, 0, 0, 1, 0, 0, 1)), 1);
    ExpectXYZ(v, 0, 0.5f, 0);  // length 0.5, from the second axis to the first

    v = kUntouched;
    EXPECT_EQ(PxCollisionGetRefVectorCC(v, Capsule(-1, 0, 0, 1, 0, 0, 1), Capsule(-1, 1.5f, 0, 1, 1.5f, 0, 1)), 1);
    ExpectXYZ(v, 0, -0.5f, 0);

    v = kUntouched;
    EXPECT_EQ(PxCollisionGetRefVectorCC(v, Capsule(-1, 3, 0, 1, 3, 0, 1), Capsule(-1, 0, 0, 1, 0, 0, 1)), 0);
    ExpectXYZ(v, 0, 0, 0, 0);

    // Axes that meet: a hit with no direction to push in.
    v = kUntouched;
    EXPECT_EQ(PxCollisionGetRefVectorCC(v, Capsule(0, -1, 0, 0, 1, 0, 1), Capsule(-1, 0, 0, 1, 0, 0, 1)), 1);
    ExpectXYZ(v, 0, 0, 0, 0);
}

// ---- parallelepipeds ----------------------------------------------------------

TEST(PxCollision, ParallelepipedAgainstSphere)
{
    const PxCollisionParahexa cube = Cube(0.5f, 0.5f, 0.5f);
    struct Case { PxCollisionSphere sp; PxBool hit; };
    const Case cases[] = {
        {Sphere(0.5f, 0.5f, 0.5f, 0.1f), 1},
        {Sphere(2, 0.5f, 0.5f, 1), 1},        // touching a face
        {Sphere(2, 0.5f, 0.5f, 0.99f), 0},
        {Sphere(1.5f, 1.5f, 1.5f, 0.86f), 0},  // beyond a corner: sqrt(0.75) away
        {Sphere(1.5f, 1.5f, 1.5f, 0.87f), 1},
        {Sphere(-0.5f, -0.5f, 0.5f, 0.7f), 0},
        {Sphere(-0.5f, -0.5f, 0.5f, 0.71f), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckB2S(cube, c.sp), c.hit) << c.sp.c.x << "," << c.sp.r;

    // Turned 45 degrees about Z: its corner reaches sqrt(2) along X.
    const float h = std::sqrt(0.5f);
    const PxCollisionParahexa diamond =
        Parahexa(PxVector(0, 0, 0), PxVector(2 * h, 2 * h, 0), PxVector(-2 * h, 2 * h, 0), PxVector(0, 0, 2));
    EXPECT_EQ(PxCollisionCheckB2S(diamond, Sphere(2.4f, 0, 0, 1)), 1);
    EXPECT_EQ(PxCollisionCheckB2S(diamond, Sphere(2.5f, 0, 0, 1)), 0);
}

TEST(PxCollision, ParallelepipedAgainstCapsule)
{
    const PxCollisionParahexa cube = Cube(0.5f, 0.5f, 0.5f);
    struct Case { PxCollisionCapsule cp; PxBool hit; };
    const Case cases[] = {
        {Capsule(-1, 0.5f, 0.5f, 2, 0.5f, 0.5f, 0.1f), 1},
        {Capsule(3, 0, 0, 3, 1, 0, 0.5f), 0},                 // apart along a face axis
        {Capsule(1.5f, 1.5f, -1, 1.5f, 1.5f, 2, 0.6f), 0},     // only the axis toward the line separates
        {Capsule(1.5f, 1.5f, -1, 1.5f, 1.5f, 2, 0.75f), 1},
        {Capsule(0.5f, 0.5f, -3, 0.5f, 0.5f, 3, 0.1f), 1},     // box centre on the axis line
        {Capsule(0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.5f, 0.1f), 1},  // wholly inside
    };
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckB2C(cube, c.cp), c.hit) << c.cp.c1.x << "," << c.cp.r;
}

TEST(PxCollision, ParallelepipedPairsBySeparatingAxes)
{
    struct Case { PxCollisionParahexa a, b; PxBool hit; };
    const float h = std::sqrt(0.5f);
    const PxCollisionParahexa turned = Parahexa(PxVector(0, 0, 0), PxVector(h, h, 0), PxVector(-h, h, 0), PxVector(0, 0, 1));
    auto shifted = [&](float x) {
        PxCollisionParahexa p = turned;
        p.p.x += x;
        return p;
    };
    // Two bars whose edges are skew: only the cross axis x * y separates them.
    const PxCollisionParahexa barX = Parahexa(PxVector(0, 0, 0), PxVector(10, 0, 0), PxVector(0, h, h), PxVector(0, -h, h));
    auto barY = [&](float z) {
        return Parahexa(PxVector(0, 0, z), PxVector(h, 0, h), PxVector(0, 10, 0), PxVector(-h, 0, h));
    };
    const Case cases[] = {
        {Cube(0, 0, 0), Cube(0.9f, 0, 0), 1},         // quick accept
        {Cube(0, 0, 0), Cube(0.6f, 0.6f, 0.6f), 1},   // not quick: 1.04 apart, faces overlap
        {Cube(0, 0, 0), Cube(2.1f, 0, 0), 0},         // the first axis of the first box
        {Cube(0, 0, 0), Cube(0, 0, -1.01f), 0},
        {Cube(0, 0, 0), shifted(1.15f), 1},
        {Cube(0, 0, 0), shifted(1.3f), 0},            // the turned corner reaches 1.207
        {shifted(1.3f), Cube(0, 0, 0), 0},
        {barX, barY(1.3f), 1},
        {barX, barY(1.5f), 0},
    };
    int index = 0;
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckB2B2(c.a, c.b), c.hit) << index++;
}

// ---- eight-corner boxes -------------------------------------------------------

TEST(PxCollision, BoxAgainstBoxFindsCornersAndMidpoints)
{
    const PxCollisionBox big = Box(0, 0, 0, 4, 4, 4, kTowardTop);
    struct Case { PxCollisionBox a, b; PxBool hit; };
    const Case cases[] = {
        {Box(1, 1, 1, 2, 2, 2, kTowardTop), big, 1},       // small box wholly inside the second
        {big, Box(1, 1, 1, 2, 2, 2, kTowardTop), 1},
        {big, Box(3, 3, 3, 5, 5, 5, kTowardTop), 1},       // a corner inside
        {big, Box(5, 5, 5, 6, 6, 6, kTowardTop), 0},
        {big, Box(-1, 1, 1, 5, 3, 3, kTowardTop), 1},      // a bar through: its edge midpoints inside
        // A pillar through a plate: they cross, but no corner or edge midpoint
        // of either lies in the other, so the test misses it.
        {Box(-1, -1, -0.2f, 1, 1, 0.2f, kTowardTop), Box(-0.2f, -0.2f, -3, 0.2f, 0.2f, 5, kTowardTop), 0},
    };
    int index = 0;
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckBB(c.a, c.b), c.hit) << index++;
}

TEST(PxCollision, BoxAgainstSphere)
{
    const PxCollisionBox cube = Box(0, 0, 0, 1, 1, 1, kAwayFromTop);
    struct Case { PxCollisionSphere sp; PxBool hit; };
    const Case cases[] = {
        {Sphere(0.5f, 0.5f, 0.5f, 0.1f), 1},     // behind all six faces
        {Sphere(1.2f, 1.2f, 1.2f, 0.4f), 1},     // a corner within the radius
        {Sphere(0.5f, 0.5f, 1.3f, 0.5f), 1},     // the foot lies on the top face
        {Sphere(0.5f, 0.5f, 1.6f, 0.5f), 0},     // a face farther than the radius
        {Sphere(1.3f, 1.3f, 0.5f, 0.5f), 1},     // by an edge: 0.3^2 + 0.3^2 <= 0.5^2
        {Sphere(1.4f, 1.4f, 0.5f, 0.5f), 0},     // 0.4^2 + 0.4^2 > 0.5^2
        {Sphere(1.3f, 1.3f, 1.3f, 0.45f), 0},    // beyond a corner: three faces decide
        {Sphere(5, 5, 5, 1), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PxCollisionCheckBS(cube, c.sp), c.hit) << c.sp.c.x << "," << c.sp.c.y << "," << c.sp.c.z;
    }
}

TEST(PxCollision, BoxAgainstCapsuleWithEitherWinding)
{
    struct Case { PxCollisionCapsule cp; PxBool hit; };
    const Case cases[] = {
        {Capsule(1, 2, 2, 3, 2, 2, 0.5f), 1},       // wholly inside
        {Capsule(2, 2, 2, 6, 2, 2, 0.1f), 1},       // through a face
        {Capsule(4.3f, 2, 1, 4.3f, 2, 3, 0.5f), 1},  // alongside a face, within the radius
        {Capsule(4.8f, 2, 1, 4.8f, 2, 3, 0.5f), 0},
        {Capsule(6, 2, 2, 8, 2, 2, 0.5f), 0},
        {Capsule(-3, 2, -1, -3, 2, 5, 1), 0},
        {Capsule(2, 2, 4.5f, 2, 2, 4.5f, 0.6f), 1},  // zero length: the sphere test
        {Capsule(6, 6, 6, 6, 6, 6, 0.6f), 0},
    };
    for (Winding w : {kTowardTop, kAwayFromTop}) {
        const PxCollisionBox box = Box(0, 0, 0, 4, 4, 4, w);
        int index = 0;
        for (const Case& c : cases) {
            if (c.cp.c1.x == c.cp.c2.x && c.cp.c1.z == c.cp.c2.z && w == kTowardTop) {
                ++index;  // the sphere test wants the other winding
                continue;
            }
            EXPECT_EQ(PxCollisionCheckBC(box, c.cp), c.hit) << "case " << index << " winding " << w;
            ++index;
        }
    }
}

// ---- triangles ----------------------------------------------------------------

namespace {

const PxVector kTri[3] = {PxVector(0, 0, 0), PxVector(4, 0, 0), PxVector(0, 4, 0)};

}  // namespace

TEST(PxCollision, PointInTriangleSeenAlongItsNormal)
{
    struct Case { PxVector p; PxBool expect; };
    const Case cases[] = {
        {PxVector(1, 1, 0), 1}, {PxVector(1, 1, 7), 1},  // projected: the height is ignored
        {PxVector(2, 0, 0), 1}, {PxVector(2, 2, 0), 1}, {PxVector(0, 3, 0), 1},  // on the edges
        {PxVector(0, 0, 0), 1}, {PxVector(3, 3, 0), 0}, {PxVector(-0.5f, 1, 0), 0}, {PxVector(1, -0.1f, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(_CheckPT2D(c.p, kTri), c.expect) << c.p.x << "," << c.p.y;

    // A triangle facing X is read in (y, z); its edge at y = 1 is vertical.
    const PxVector side[3] = {PxVector(5, 1, 0), PxVector(5, 1, 2), PxVector(5, 3, 0)};
    EXPECT_EQ(_CheckPT2D(PxVector(0, 1.5f, 0.5f), side), 1);
    EXPECT_EQ(_CheckPT2D(PxVector(5, 0.9f, 0.5f), side), 0);
    EXPECT_EQ(_CheckPT2D(PxVector(5, 1, 1), side), 1);
}

TEST(PxCollision, PointOnTriangle)
{
    struct Case { PxVector p; PxBool expect; };
    const Case cases[] = {
        {PxVector(1, 1, 0), 1},
        {PxVector(1, 1, 0.001f), 0},  // the plane distance must be exactly 0
        {PxVector(2, 2, 0), 1},
        {PxVector(3, 3, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckPT(c.p, kTri), c.expect) << c.p.z;

    // A triangle shrunk to a point: within 0.01 of it.
    const PxVector dot[3] = {PxVector(1, 1, 1), PxVector(1, 1, 1), PxVector(1, 1, 1.005f)};
    EXPECT_EQ(PxCollisionCheckPT(PxVector(1, 1, 1.005f), dot), 1);
    EXPECT_EQ(PxCollisionCheckPT(PxVector(1, 1, 1.02f), dot), 0);

    // Collinear corners: the longest side decides.
    const PxVector line[3] = {PxVector(0, 0, 0), PxVector(1, 0, 0), PxVector(2, 0, 0)};
    EXPECT_EQ(PxCollisionCheckPT(PxVector(1.5f, 0, 0), line), 1);
    EXPECT_EQ(PxCollisionCheckPT(PxVector(2.5f, 0, 0), line), 0);
    EXPECT_EQ(PxCollisionCheckPT(PxVector(1.5f, 0.5f, 0), line), 0);

    // A side shorter than 0.1 makes a sliver read as its longest side only.
    const PxVector sliver[3] = {PxVector(0, 0, 0), PxVector(0.05f, 0, 0), PxVector(0, 5, 0)};
    EXPECT_EQ(PxCollisionCheckPT(PxVector(0.025f, 2.5f, 0), sliver), 1);
    EXPECT_EQ(PxCollisionCheckPT(PxVector(0.01f, 2.5f, 0), sliver), 0);
}

TEST(PxCollision, SegmentAgainstTriangle)
{
    struct Case { PxCollisionSegment seg; PxBool expect; };
    const Case cases[] = {
        {{PxVector(1, 1, -1), PxVector(0, 0, 2)}, 1},      // through the interior
        {{PxVector(1, 1, -1), PxVector(0, 0, 0.5f)}, 0},   // ends short of the plane
        {{PxVector(1, 1, 1), PxVector(0, 0, -0.5f)}, 0},
        {{PxVector(3, 3, -1), PxVector(0, 0, 2)}, 0},      // crosses the plane outside
        {{PxVector(0, 0, -1), PxVector(2, 2, 2)}, 1},      // slanted through
        {{PxVector(1, 1, 2), PxVector(1, 0, 0)}, 0},       // parallel, above
        // Lying in the plane: touching when an end is inside or it crosses an edge.
        {{PxVector(1, 1, 0), PxVector(1, 0, 0)}, 1},
        {{PxVector(-1, 1, 0), PxVector(3, 0, 0)}, 1},
        {{PxVector(5, 5, 0), PxVector(1, 0, 0)}, 0},
    };
    int index = 0;
    for (const Case& c : cases) EXPECT_EQ(PxCollisionCheckSG2T(c.seg, kTri), c.expect) << index++;

    const PxVector dot[3] = {PxVector(1, 1, 1), PxVector(1, 1, 1), PxVector(1, 1, 1)};
    EXPECT_EQ(PxCollisionCheckSG2T({PxVector(0, 0, 0), PxVector(2, 2, 2)}, dot), 1);
    EXPECT_EQ(PxCollisionCheckSG2T({PxVector(0, 0, 0), PxVector(2, 2, 3)}, dot), 0);

    const PxVector line[3] = {PxVector(0, 0, 0), PxVector(1, 0, 0), PxVector(2, 0, 0)};
    EXPECT_EQ(PxCollisionCheckSG2T({PxVector(1, -1, 0), PxVector(0, 2, 0)}, line), 1);
    EXPECT_EQ(PxCollisionCheckSG2T({PxVector(1, -1, 1), PxVector(0, 2, 0)}, line), 0);
}

TEST(PxCollision, SegmentToTriangleDistanceEstimate)
{
    struct Case { PxVector a, b; PxBool crosses; float out; };
    const Case cases[] = {
        {PxVector(1, 1, -1), PxVector(1, 1, 1), 1, 0.0f},
        {PxVector(1, 1, 1), PxVector(1, 1, 3), 0, 1.0f},       // pointing at it, over the interior
        {PxVector(1, 1, 2), PxVector(2, 1, 2), 0, 2.0f},       // parallel, over the interior
        {PxVector(6, 0, 1), PxVector(7, 0, 1), 0, std::sqrt(5.0f)},  // parallel, beside: edge distance
        {PxVector(-2, -2, -1), PxVector(-2, -2, 1), 0, std::sqrt(8.0f)},  // crosses the plane by a corner
        {PxVector(3, 3, -1), PxVector(3, 3, 1), 0, std::sqrt(2.0f)},      // crosses beside the long edge
    };
    int index = 0;
    for (const Case& c : cases) {
        const PxVector ends[2] = {c.a, c.b};
        PxFloat32 out = -5.0f;
        EXPECT_EQ(_CheckL2T(ends, kTri, &out), c.crosses) << index;
        EXPECT_NEAR(out, c.out, 1e-5f) << index;
        EXPECT_EQ(_CheckL2T(ends, kTri, nullptr), c.crosses) << index;
        ++index;
    }
}

// ---- bounds and helpers -------------------------------------------------------

TEST(PxCollision, BoundsOfEveryShape)
{
    PxVector max = kUntouched, min = kUntouched;
    PxCollisionGetSphereMinMax(&max, &min, Sphere(1, 2, 3, 0.5f));
    ExpectXYZ(max, 1.5f, 2.5f, 3.5f, 0);
    ExpectXYZ(min, 0.5f, 1.5f, 2.5f, 0);
    PxCollisionGetSphereMinMax(nullptr, &min, Sphere(0, 0, 0, 1));
    ExpectXYZ(min, -1, -1, -1, 0);
    PxCollisionGetSphereMinMax(&max, nullptr, Sphere(0, 0, 0, 1));
    ExpectXYZ(max, 1, 1, 1, 0);

    PxCollisionGetCapsuleMinMax(max, min, Capsule(3, -1, 0, -2, 4, 0, 1));
    ExpectXYZ(max, 4, 5, 1, 0);
    ExpectXYZ(min, -3, -2, -1, 0);

    PxCollisionBox box = Box(0, 0, 0, 1, 2, 3, kTowardTop);
    box.v[5] = PxVector(-4, 9, 1);
    PxCollisionGetBoxMinMax(&max, &min, box);
    ExpectXYZ(max, 1, 9, 3, 0);
    ExpectXYZ(min, -4, 0, 0, 0);
    min = kUntouched;
    PxCollisionGetBoxMinMax(&max, nullptr, box);
    EXPECT_EQ(min.x, -99.0f);

    const PxCollisionParahexa pa = Parahexa(PxVector(0, 0, 0), PxVector(2, 2, 0), PxVector(-2, 2, 0), PxVector(0, 0, 2));
    PxCollisionGetBox2MinMax(max, min, pa);
    ExpectXYZ(max, 2, 2, 1, 0);
    ExpectXYZ(min, -2, -2, -1, 0);
}

TEST(PxCollision, CornerAndPointHelpers)
{
    PxCollisionParahexa pa;
    pa.p = PxVector(1, 1, 1);
    pa.v[0] = PxVector(1, 0, 0);
    pa.v[1] = PxVector(0, 2, 0);
    pa.v[2] = PxVector(0, 0, 3);
    PxVector v[8];
    _Get8Vertex(v, pa);
    const float expect[8][3] = {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {1, 1, 4}, {2, 3, 1}, {1, 3, 4}, {2, 1, 4}, {2, 3, 4}};
    for (int i = 0; i < 8; ++i) ExpectXYZ(v[i], expect[i][0], expect[i][1], expect[i][2], 0);

    PxVector out[3] = {kUntouched, kUntouched, kUntouched};
    const PxVector a(1, 2, 3), b(4, 5, 6);
    _SetPoint(out, a, &b);
    ExpectXYZ(out[0], 1, 2, 3, 0);
    ExpectXYZ(out[1], 4, 5, 6, 0);
    EXPECT_EQ(out[2].x, -99.0f);
    _SetPoint(out, b, nullptr, &a);  // c without b is not written
    EXPECT_EQ(out[2].x, -99.0f);

    PxCollisionSegment seg;
    _GetSegmentFromCapsule(seg, Capsule(1, 1, 1, 2, 3, 4, 1));
    ExpectXYZ(seg.p, 1, 1, 1, 0);
    ExpectXYZ(seg.v, 1, 2, 3, 0);
    EXPECT_EQ(_AbsIP(PxVector(1, 2, 3), PxVector(-1, -1, -1)), 6.0f);
}
