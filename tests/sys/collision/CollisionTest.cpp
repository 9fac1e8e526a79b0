// Collision primitives: ray, segment and sphere tables per shape, each case
// run without a placement and with one; placements, culling spheres, the
// attack kinds.
#include "CollisionTestSupport.h"
#include "PxQuaternion.h"
#include "collision/col_type.h"

#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// Fills the position and normal of rows that miss. The runners stop at a miss before they compare
// these two, so the value has no meaning.
const PxVector kNoHit(0.0f, 0.0f, 0.0f);

// One query: local start/direction (or segment ends); whether it hits and
// where, in the shape's frame.
struct Case {
    const char* name;
    PxVector    a, b;   // ray: start, direction; segment: start, end
    bool        hit;
    PxVector    position, normal;
    bool        boundary = false;   // exactly on an edge: rounding in a placement may go either way
};

using RayTest = std::function<PxBool(const PxCollisionLine*, SAPCollisionOffset*, SAPCollisionHit*)>;
using SegmentTest = std::function<PxBool(const SAPCollisionSegment*, SAPCollisionOffset*, SAPCollisionHit*)>;

// Runs each case in every frame. The local values are carried into the frame before the query, and
// the expected position and normal are carried over the same way, so one table checks the shape
// both with and without a placement.
void RunRays(const char* shape, const RayTest& test, std::initializer_list<Case> cases)
{
    for (TestFrame& f : kFrames) {
        for (const Case& c : cases) {
            // A ray exactly on an edge has a firm answer only while the numbers are exact, so such
            // rows run without a placement.
            if (c.boundary && f.placed) continue;
            SCOPED_TRACE(std::string(shape) + " / " + c.name + " / " + f.name);
            const PxCollisionLine line = {f.Point(c.a), f.Dir(c.b)};
            SAPCollisionHit hit;
            // A fill pattern that no hit would leave behind. On a miss the whole record is
            // compared with a copy, so a single written field is noticed.
            std::memset(&hit, 0xA5, sizeof hit);
            const SAPCollisionHit before = hit;
            ASSERT_EQ(test(&line, f.Offset(), &hit), c.hit ? 1 : 0);
            // The hit record is optional, and leaving it out must not change the answer.
            EXPECT_EQ(test(&line, f.Offset(), nullptr), c.hit ? 1 : 0);
            if (!c.hit) {
                EXPECT_EQ(std::memcmp(&hit, &before, sizeof hit), 0) << "a miss writes nothing";
                continue;
            }
            EXPECT_EQ(hit.flag, 1u);
            EXPECT_TRUE(Near(hit.position, f.Point(c.position)));
            EXPECT_TRUE(Near(hit.normal, f.Dir(c.normal)));
        }
    }
}

// Works like RunRays, with two differences: both values of a case are carried over as points,
// because the second is an end and not a direction, and the boundary mark is not looked at. A row
// on an edge must therefore hold in every frame.
void RunSegments(const char* shape, const SegmentTest& test, std::initializer_list<Case> cases)
{
    for (TestFrame& f : kFrames) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shape) + " / " + c.name + " / " + f.name);
            const SAPCollisionSegment seg = {f.Point(c.a), f.Point(c.b)};
            SAPCollisionHit hit;
            std::memset(&hit, 0xA5, sizeof hit);
            ASSERT_EQ(test(&seg, f.Offset(), &hit), c.hit ? 1 : 0);
            EXPECT_EQ(test(&seg, f.Offset(), nullptr), c.hit ? 1 : 0);
            if (!c.hit) continue;
            EXPECT_EQ(hit.flag, 1u);
            EXPECT_TRUE(Near(hit.position, f.Point(c.position)));
            EXPECT_TRUE(Near(hit.normal, f.Dir(c.normal)));
        }
    }
}

PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

}  // namespace

// ---- rays ----------------------------------------------------------------------

TEST(APCollisionLine, Sphere)
{
    // The direction need not have length 1: with length 3 the hit point and the normal are the
    // same as with 1. A start inside the sphere is a miss, so the far side is never reported as a
    // hit from within.
    RunRays("sphere r2", [](auto* l, auto* o, auto* h) { return APCollisionLineVsSphere(l, 2.0f, o, h); },
            {
                {"head on", V(-5, 0, 0), V(1, 0, 0), true, V(-2, 0, 0), V(-1, 0, 0)},
                {"long direction", V(-5, 0, 0), V(3, 0, 0), true, V(-2, 0, 0), V(-1, 0, 0)},
                {"tangent", V(-5, 2, 0), V(1, 0, 0), true, V(0, 2, 0), V(0, 1, 0), true},
                {"passes above", V(-5, 2.5f, 0), V(1, 0, 0), false, kNoHit, kNoHit},
                {"behind the start", V(5, 0, 0), V(1, 0, 0), false, kNoHit, kNoHit},
                {"start inside", V(0, 0.5f, 0), V(1, 0, 0), false, kNoHit, kNoHit},
            });
}

TEST(APCollisionLine, SphereRecordsItsCullingSphere)
{
    for (TestFrame& f : kFrames) {
        SCOPED_TRACE(f.name);
        const PxCollisionLine line = {f.Point(V(-5, 0, 0)), f.Dir(V(1, 0, 0))};
        SAPCollisionHit hit;
        ASSERT_TRUE(APCollisionLineVsSphere(&line, 2.0f, f.Offset(), &hit));
        // The sphere fills the whole record. It has no mesh or polygon, so both get ~0u, and the
        // material is 0. The box, tested further down, leaves these fields alone.
        EXPECT_EQ(hit.material, 0u);
        EXPECT_EQ(hit.mesh, ~0u);
        EXPECT_EQ(hit.polygon, ~0u);
        EXPECT_FLOAT_EQ(hit.cullingradius, 2.0f);
        // The centre is given in the caller's frame, moved along with the placement.
        EXPECT_TRUE(Near(hit.cullingcenter, f.Point(V(0, 0, 0))));
    }
}

TEST(APCollisionLine, CylinderXZ)
{
    const SAPCollisionCylinder c = {4.0f, 1.0f, 2.0f};   // h 4, r 1 along X, s 2 along Z
    // h is the full height, so the end faces lie at y -2 and 2. The slanted ray starts at (-3, 5)
    // and falls one for each unit of x, so after 3 units it is at (0, 2), on the top face. The
    // side does not include its ends: exactly y 2 is a miss.
    RunRays("cylinder XZ", [&](auto* l, auto* o, auto* h) { return APCollisionLineVsCylinderXZ(l, &c, o, h); },
            {
                {"side along X", V(-5, 0, 0), V(1, 0, 0), true, V(-1, 0, 0), V(-1, 0, 0)},
                {"side along Z", V(0, 1, -5), V(0, 0, 1), true, V(0, 1, -2), V(0, 0, -1)},
                {"top face", V(0, 5, 0), V(0, -1, 0), true, V(0, 2, 0), V(0, 1, 0)},
                {"bottom face", V(0.5f, -5, 0), V(0, 1, 0), true, V(0.5f, -2, 0), V(0, -1, 0)},
                {"side at exactly h/2", V(-5, 2, 0), V(1, 0, 0), false, kNoHit, kNoHit, true},
                {"slanted onto the top", V(-3, 5, 0), V(1, -1, 0), true, V(0, 2, 0), V(0, 1, 0)},
                {"beside the ellipse", V(-5, 0, 2.5f), V(1, 0, 0), false, kNoHit, kNoHit},
                {"start inside", V(0, 0, 0), V(1, 0, 0), false, kNoHit, kNoHit},
            });
    // The ray goes straight through the middle, so the miss is due only to the missing extent
    // along Z.
    const SAPCollisionCylinder flat = {4.0f, 1.0f, 0.0f};
    const PxCollisionLine line = {V(-5, 0, 0), V(1, 0, 0)};
    EXPECT_FALSE(APCollisionLineVsCylinderXZ(&line, &flat, nullptr, nullptr)) << "s = 0 is never hit";
}

TEST(APCollisionLine, CylinderYZ)
{
    const SAPCollisionCylinder c = {4.0f, 1.0f, 2.0f};   // axis along X; r along Y, s along Z
    // Only the round side can be hit in this variant: the ray along the axis goes through both
    // ends and finds nothing. The side reaches from x -2 to 2, so a ray at x 3 is past it.
    RunRays("cylinder YZ", [&](auto* l, auto* o, auto* h) { return APCollisionLineVsCylinderYZ(l, &c, o, h); },
            {
                {"side along Y", V(0, -5, 0), V(0, 1, 0), true, V(0, -1, 0), V(0, -1, 0)},
                {"side along Z", V(1, 0, 5), V(0, 0, -1), true, V(1, 0, 2), V(0, 0, 1)},
                {"along the axis", V(-5, 0, 0), V(1, 0, 0), false, kNoHit, kNoHit},
                {"past the end", V(3, -5, 0), V(0, 1, 0), false, kNoHit, kNoHit},
            });
}

TEST(APCollisionLine, UprightCylinderTurnedToLieHitsItsEndFace)
{
    // A quarter turn about Z lays the upright cylinder's axis along -X.
    const SAPCollisionCylinder c = {4.0f, 1.0f, 2.0f};
    SAPCollisionOffset offset;
    const PxVector origin(0.0f, 0.0f, 0.0f);
    // Sine and cosine of 45 degrees, half of the 90 degree turn, as a quaternion takes them. The
    // turn moves the top face from y 2 to x -2.
    const PxQuaternion quarterZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);
    APCollisionSetOffset(&offset, &origin, &quarterZ);
    const PxCollisionLine line = {V(-5, 0, 0), V(1, 0, 0)};
    SAPCollisionHit hit;
    // The same shot at a cylinder of the YZ kind misses. To have end faces on a lying cylinder,
    // use the upright kind with a turn like this one.
    ASSERT_TRUE(APCollisionLineVsCylinderXZ(&line, &c, &offset, &hit));
    EXPECT_TRUE(Near(hit.position, V(-2, 0, 0)));
    EXPECT_TRUE(Near(hit.normal, V(-1, 0, 0)));
}

TEST(APCollisionLine, CapsuleXZ)
{
    const SAPCollisionCapsule c = {4.0f, 1.0f};
    // The end spheres sit at y -2 and 2 with radius 1, so the tips are at -3 and 3. A ray at y 2.5
    // is 0.5 above the centre of the upper one and meets it at x = -sqrt(1 - 0.25), about -0.866.
    // Starting inside an end sphere counts as inside the capsule.
    RunRays("capsule XZ", [&](auto* l, auto* o, auto* h) { return APCollisionLineVsCapsuleXZ(l, &c, o, h); },
            {
                {"side", V(-5, 0, 0), V(1, 0, 0), true, V(-1, 0, 0), V(-1, 0, 0)},
                {"up the axis from below", V(0, -10, 0), V(0, 1, 0), true, V(0, -3, 0), V(0, -1, 0)},
                {"down the axis from above", V(0, 10, 0), V(0, -1, 0), true, V(0, 3, 0), V(0, 1, 0)},
                {"top end sphere off the axis", V(-5, 2.5f, 0), V(1, 0, 0), true, V(-0.8660254f, 2.5f, 0),
                 V(-0.8660254f, 0.5f, 0)},
                {"start inside an end sphere", V(0, 2.5f, 0), V(1, 0, 0), false, kNoHit, kNoHit},
                {"passes beside", V(-5, 0, 1.5f), V(1, 0, 0), false, kNoHit, kNoHit},
            });
}

TEST(APCollisionLine, CapsuleYZ)
{
    const SAPCollisionCapsule c = {4.0f, 1.0f};
    // Unlike the YZ cylinder, this shape is hit along its axis, at the tip x = -(2 + 1). A ray at
    // x 3.5 is past the tip.
    RunRays("capsule YZ", [&](auto* l, auto* o, auto* h) { return APCollisionLineVsCapsuleYZ(l, &c, o, h); },
            {
                {"along the axis", V(-10, 0, 0), V(1, 0, 0), true, V(-3, 0, 0), V(-1, 0, 0)},
                {"side", V(0, -5, 0.5f), V(0, 1, 0), true, V(0, -0.8660254f, 0.5f), V(0, -0.8660254f, 0.5f)},
                {"beyond the end", V(3.5f, -5, 0), V(0, 1, 0), false, kNoHit, kNoHit},
            });
}

TEST(APCollisionLine, Box)
{
    const SAPCollisionBox b = {1.0f, 2.0f, 3.0f};   // half-extents: y 1, x 2, z 3
    // The initialiser order is h, w, d, so the box reaches 2 along X and 1 along Y. The slanted
    // ray needs 3 units to get from x -5 to the face at x -2 and climbs 0.1 for each, which puts
    // the hit at y 0.3.
    RunRays("box", [&](auto* l, auto* o, auto* h) { return APCollisionLineVsBox(l, &b, o, h); },
            {
                {"-X face", V(-5, 0, 0), V(1, 0, 0), true, V(-2, 0, 0), V(-1, 0, 0)},
                {"+X face", V(5, 0.5f, 1), V(-1, 0, 0), true, V(2, 0.5f, 1), V(1, 0, 0)},
                {"+Y face", V(0, 5, 0), V(0, -1, 0), true, V(0, 1, 0), V(0, 1, 0)},
                {"-Z face", V(0, 0, -9), V(0, 0, 1), true, V(0, 0, -3), V(0, 0, -1)},
                {"on the edge y = h", V(-5, 1, 0), V(1, 0, 0), true, V(-2, 1, 0), V(-1, 0, 0), true},
                {"slanted", V(-5, 0, 0), V(1, 0.1f, 0), true, V(-2, 0.3f, 0), V(-1, 0, 0)},
                {"above", V(-5, 1.5f, 0), V(1, 0, 0), false, kNoHit, kNoHit},
                {"start inside", V(0, 0, 0), V(1, 0, 0), false, kNoHit, kNoHit},
            });
}

TEST(APCollisionLine, BoxWritesOnlyFlagPositionAndNormal)
{
    const SAPCollisionBox b = {1.0f, 2.0f, 3.0f};
    for (TestFrame& f : kFrames) {
        SCOPED_TRACE(f.name);
        SAPCollisionHit hit;
        std::memset(&hit, 0, sizeof hit);
        // Marker values in the fields the box does not own. A caller that uses one record for
        // several shapes may find values from an earlier shape in them after a box hit.
        hit.material = 77;
        hit.mesh = hit.polygon = 5;
        hit.cullingradius = 9.0f;
        hit.cullingcenter = V(1, 2, 3);
        const PxCollisionLine line = {f.Point(V(-5, 0, 0)), f.Dir(V(1, 0, 0))};
        ASSERT_TRUE(APCollisionLineVsBox(&line, &b, f.Offset(), &hit));
        EXPECT_EQ(hit.material, 77u);
        EXPECT_EQ(hit.mesh, 5u);
        EXPECT_EQ(hit.polygon, 5u);
        EXPECT_FLOAT_EQ(hit.cullingradius, 9.0f);
        // The placement step still moves whatever the centre held.
        EXPECT_TRUE(Near(hit.cullingcenter, f.Point(V(1, 2, 3))));
    }
}

// A ray in the plane of a box of no height meets its face at a depth known
// from two numbers of a few bits (subnormals): the place across the face
// must still come from that one depth, so it lies on the ray.
TEST(APCollisionLine, AGrazingHitOnAFlatBoxLiesOnTheRay)
{
    const SAPCollisionBox flat = {0.0f, 16.0f, 32.0f};
    const PxCollisionLine line = {V(24.8051758f, 2.94272678e-43f, 13.7460308f),
                                  V(-0.94050616f, -1.12103877e-44f, -0.339776903f)};
    SAPCollisionHit hit;
    // The form without a placement is called directly, so the tiny numbers reach the test
    // unchanged.
    ASSERT_TRUE(_APCollisionLineVsBox(&line, &flat, &hit));
    // Works out the depth again from x, where the numbers are of ordinary size. z has to agree
    // with that same depth, since two separately rounded depths would put the point beside the
    // ray.
    const float t = (hit.position.x - line.p.x) / line.v.x;
    EXPECT_NEAR(hit.position.z, line.p.z + line.v.z * t, 1e-4f);
    // Compared exactly: with no height the face lies at y 0, and the hit must be on it and not at
    // a leftover of about 1e-43.
    EXPECT_EQ(hit.position.y, 0.0f);
}

TEST(APCollisionLine, PlanesAreNeverHit)
{
    const SAPCollisionPlane p = {10.0f, 10.0f};
    const PxCollisionLine line = {V(0, 0, -5), V(0, 0, 1)};
    // Marker values. The plane tests answer no hit and must not write the point either.
    ZtVectorQNGL cpos(7, 7, 7);
    EXPECT_FALSE(APCollisionLineVsPlaneXZ(&line, &p, &cpos));
    EXPECT_FALSE(APCollisionLineVsPlaneYZ(&line, &p, &cpos));
    EXPECT_TRUE(Near(cpos, V(7, 7, 7)));
}

#if PX_DEBUG
TEST(APCollisionLineDeathTest, ZeroDirectionAgainstASphereStops)
{
    const PxCollisionLine line = {V(-5, 0, 0), V(0, 0, 0)};
    // With PX_DEBUG on, a zero direction is a caller's error and ends the program; without it the
    // answer is simply a miss, as the other branch checks. A caller must therefore not count on
    // the miss. dup2 brings stdout into the stderr that the pattern is matched against.
    EXPECT_DEATH((dup2(2, 1), APCollisionLineVsSphere(&line, 1.0f, nullptr, nullptr)),
                 "ASSERT! \"a != 0.f\" on file sys/collision/collision, [0-9]+ line\\.\n"
                 "Assertion failed\\.");
}
#else
TEST(APCollisionLine, ZeroDirectionAgainstASphereMisses)
{
    const PxCollisionLine line = {V(-5, 0, 0), V(0, 0, 0)};
    EXPECT_FALSE(APCollisionLineVsSphere(&line, 1.0f, nullptr, nullptr));
}
#endif

// ---- segments ------------------------------------------------------------------

TEST(APCollisionSegment, Sphere)
{
    // Only entering the sphere counts: a segment that ends inside still hits, and one that starts
    // inside does not. For the row off centre, y is 1, so x = -sqrt(4 - 1), about -1.732, and the
    // normal is the point divided by the radius 2.
    RunSegments("sphere r2", [](auto* s, auto* o, auto* h) { return APCollisionSegmentVsSphere(s, 2.0f, o, h); },
                {
                    {"through", V(-5, 0, 0), V(5, 0, 0), true, V(-2, 0, 0), V(-1, 0, 0)},
                    {"off centre", V(-5, 1, 0), V(5, 1, 0), true, V(-1.7320508f, 1, 0), V(-0.8660254f, 0.5f, 0)},
                    {"ends inside", V(-5, 0, 0), V(0, 0, 0), true, V(-2, 0, 0), V(-1, 0, 0)},
                    {"stops short", V(-5, 0, 0), V(-3, 0, 0), false, kNoHit, kNoHit},
                    {"starts inside", V(0, 0, 0), V(5, 0, 0), false, kNoHit, kNoHit},
                });
}

TEST(APCollisionSegment, CapsuleXZ)
{
    const SAPCollisionCapsule c = {4.0f, 1.0f};
    // The same shape and hit points as for the rays; what is new is the end of the segment. One
    // that stops at x -2 never reaches the side at x -1, although a ray along it would.
    RunSegments("capsule XZ", [&](auto* s, auto* o, auto* h) { return APCollisionSegmentVsCapsuleXZ(s, &c, o, h); },
                {
                    {"side", V(-5, 0, 0), V(5, 0, 0), true, V(-1, 0, 0), V(-1, 0, 0)},
                    {"up the axis", V(0, -10, 0), V(0, 10, 0), true, V(0, -3, 0), V(0, -1, 0)},
                    {"top end", V(-5, 2.5f, 0), V(5, 2.5f, 0), true, V(-0.8660254f, 2.5f, 0),
                     V(-0.8660254f, 0.5f, 0)},
                    {"stops short", V(-5, 0, 0), V(-2, 0, 0), false, kNoHit, kNoHit},
                });
}

TEST(APCollisionSegment, CapsuleYZ)
{
    const SAPCollisionCapsule c = {4.0f, 1.0f};
    // The tips lie at x -3 and 3. At z 1.5 the segment passes outside the radius of 1 for its
    // whole length.
    RunSegments("capsule YZ", [&](auto* s, auto* o, auto* h) { return APCollisionSegmentVsCapsuleYZ(s, &c, o, h); },
                {
                    {"along the axis", V(-10, 0, 0), V(10, 0, 0), true, V(-3, 0, 0), V(-1, 0, 0)},
                    {"side", V(0, 5, 0), V(0, -5, 0), true, V(0, 1, 0), V(0, 1, 0)},
                    {"beside", V(0, 5, 1.5f), V(0, -5, 1.5f), false, kNoHit, kNoHit},
                });
}

TEST(APCollisionSegment, Box)
{
    const SAPCollisionBox b = {1.0f, 2.0f, 3.0f};
    // A segment has to go through the face: one that ends exactly on it is a miss, from either
    // side. Since a long move may be cut into pieces, note that a piece ending on the face does
    // not report the hit.
    RunSegments("box", [&](auto* s, auto* o, auto* h) { return APCollisionSegmentVsBox(s, &b, o, h); },
                {
                    {"through X", V(-5, 0, 0), V(5, 0, 0), true, V(-2, 0, 0), V(-1, 0, 0)},
                    {"down through Y", V(0, 5, 0), V(0, -5, 0), true, V(0, 1, 0), V(0, 1, 0)},
                    {"ends on the face plane", V(-5, 0, 0), V(-2, 0, 0), false, kNoHit, kNoHit},
                    {"ends on the far face plane", V(5, 0, 0), V(2, 0, 0), false, kNoHit, kNoHit},
                    {"stops short", V(-5, 0, 0), V(-3, 0, 0), false, kNoHit, kNoHit},
                    {"starts inside", V(0, 0, 0), V(5, 0, 0), false, kNoHit, kNoHit},
                });
}

TEST(APCollisionSegment, PlaneIsNeverHit)
{
    const SAPCollisionPlane p = {10.0f, 10.0f};
    // Goes straight through the middle of the plane, so only the rule that planes are never hit
    // explains the answer.
    const SAPCollisionSegment seg = {V(0, -5, 0), V(0, 5, 0)};
    EXPECT_FALSE(APCollisionSegmentVsPlaneXZ(&seg, &p, nullptr, nullptr));
}

// ---- spheres -------------------------------------------------------------------

TEST(APCollisionSphere, AgainstShapes)
{
    const SAPCollisionCapsule capsule = {4.0f, 1.0f};
    SAPCollisionBox box = {1.0f, 2.0f, 3.0f};
    SAPCollisionCylinder cylinder = {4.0f, 1.0f, 1.0f};
    struct SphereCase {
        const char* name;
        std::function<PxBool(const ZtVectorQNGL*, SAPCollisionOffset*)> test;
        PxVector center;
        bool overlap;
        bool boundary = false;   // exactly touching: only without a placement
    };
    // The radii 1 and 2 add up to 3. A distance of exactly 3 is no overlap between spheres,
    // whereas the capsule tests count an exact touch as one.
    const auto sphere = [](auto* c, auto* o) { return APCollisionSphereVsSphere(c, 1.0f, 2.0f, o); };
    // The sphere's 2 and the capsule's 1 give a reach of 3 around the axis, and the axis ends at
    // 2, so a centre at y 5 just touches the tip.
    const auto capsuleXZ = [&](auto* c, auto* o) { return APCollisionSphereVsCapsuleXZ(c, 2.0f, &capsule, o); };
    const auto capsuleYZ = [&](auto* c, auto* o) { return APCollisionSphereVsCapsuleYZ(c, 2.0f, &capsule, o); };
    // The box is tested one axis at a time, as if the sphere were a cube. The centre (2.9, 1.9) is
    // within 2 + 1 on X and 1 + 1 on Y, so it overlaps, although the corner is about 1.27 away and
    // the radius is only 1.
    const auto onBox = [&](auto* c, auto* o) { return APCollisionSphereVsBox(c, 1.0f, &box, o); };
    // A radius of 5 about the cylinder's own centre covers it entirely, and the answer is still
    // no. Spheres do not meet cylinders of either kind.
    const auto cylinderXZ = [&](auto* c, auto* o) { return APCollisionSphereVsSylinderXZ(c, 5.0f, &cylinder, o); };
    const auto cylinderYZ = [&](auto* c, auto* o) { return APCollisionSphereVsSylinderYZ(c, 5.0f, &cylinder, o); };
    const SphereCase cases[] = {
        {"spheres apart", sphere, V(3.1f, 0, 0), false},
        {"spheres just touching", sphere, V(3, 0, 0), false, true},
        {"spheres overlapping", sphere, V(0, 2.9f, 0), true},
        {"capsule XZ side touching", capsuleXZ, V(3, 0, 0), true, true},
        {"capsule XZ side apart", capsuleXZ, V(3.1f, 0, 0), false},
        {"capsule XZ top touching", capsuleXZ, V(0, 5, 0), true, true},
        {"capsule XZ below apart", capsuleXZ, V(0, -5.5f, 0), false},
        {"capsule XZ side overlapping", capsuleXZ, V(2.5f, 1, 0), true},
        {"capsule YZ side touching", capsuleYZ, V(1, 3, 0), true, true},
        {"capsule YZ end apart", capsuleYZ, V(5.5f, 0, 0), false},
        {"box corner by its cube", onBox, V(2.9f, 1.9f, 0), true},
        {"box apart on X", onBox, V(3.1f, 0, 0), false},
        {"box apart on Z", onBox, V(0, 0, 4.1f), false},
        {"cylinder XZ never", cylinderXZ, V(0, 0, 0), false},
        {"cylinder YZ never", cylinderYZ, V(0, 0, 0), false},
    };
    for (TestFrame& f : kFrames) {
        for (const SphereCase& c : cases) {
            // A touch at exactly the limit can fall to either side once a placement has rounded
            // the centre, so it is tested without one.
            if (c.boundary && f.placed) continue;
            SCOPED_TRACE(std::string(c.name) + " / " + f.name);
            const PxVector center = f.Point(c.center);
            EXPECT_EQ(c.test(&center, f.Offset()), c.overlap ? 1 : 0);
        }
    }
}

// A radius or a box size that is not a number (a script's explosion, a
// collision file's shape) overlaps nothing, as the sphere and the capsule
// already answer; the box's tests in the negative form were all passed.
TEST(APCollisionSphere, ARadiusOrABoxSizeThatIsNotANumberOverlapsNothing)
{
    const SAPCollisionCapsule capsule = {4.0f, 1.0f};
    const SAPCollisionBox box = {1.0f, 2.0f, 3.0f};
    // Two places inside the shapes and one far away. At the first two, ordinary numbers would give
    // an overlap, so a NaN that slipped through would show.
    for (const PxVector& at : {V(0, 0, 0), V(0.5f, 0.5f, 0.5f), V(100, 0, 0)}) {
        SCOPED_TRACE(at.x);
        EXPECT_FALSE(APCollisionSphereVsSphere(&at, NAN, 2.0f, nullptr));
        EXPECT_FALSE(APCollisionSphereVsCapsuleYZ(&at, NAN, &capsule, nullptr));
        EXPECT_FALSE(APCollisionSphereVsBox(&at, NAN, &box, nullptr));
        for (int axis = 0; axis < 3; ++axis) {
            // A new copy for each axis, so that only one size is bad at a time and each axis has
            // to reject it by itself.
            SAPCollisionBox bad = box;
            (axis == 0 ? bad.w : axis == 1 ? bad.h : bad.d) = NAN;
            EXPECT_FALSE(APCollisionSphereVsBox(&at, 1.0f, &bad, nullptr)) << axis;
        }
    }
    const PxVector inside = V(0, 0, 0);
    // The counter-check: the same call with ordinary numbers does overlap, so the misses above are
    // not the only answer the test can give.
    EXPECT_TRUE(APCollisionSphereVsBox(&inside, 1.0f, &box, nullptr));
}

// ---- placements ----------------------------------------------------------------

TEST(APCollisionOffset, FlagsDecideWhenTheMatricesAreBuilt)
{
    SAPCollisionOffset o;
    APCollisionInitOffset(&o);
    // Flag 2 means that position and rotation are set but the matrices are still to be built. A
    // fresh placement stands at the origin without a turn.
    EXPECT_EQ(o.flag, 2u);
    EXPECT_TRUE(Near(o.position, V(0, 0, 0)));
    EXPECT_FLOAT_EQ(o.rotation.w, 1.0f);
    EXPECT_FLOAT_EQ(o.matrix.m[0], 0.0f) << "matrices stay zero until the first use";

    o.position = V(1, 2, 3);
    // Builds both matrices and changes the flag from 2 to 1, which marks them as ready. The place
    // goes into elements 12 to 14, and the inverse carries it with the sign turned, hence -2 for
    // y.
    EXPECT_TRUE(APCollisionMakeOffsetMatrix(&o));
    EXPECT_EQ(o.flag, 1u);
    EXPECT_FLOAT_EQ(o.matrix.m[12], 1.0f);
    EXPECT_FLOAT_EQ(o.imatrix.m[13], -2.0f);

    o.position = V(7, 7, 7);   // changed without the flag: the old matrices stay in use
    EXPECT_TRUE(APCollisionMakeOffsetMatrix(&o));
    // Flag 1 trusts the matrices as they are. Code that writes the position directly has to set
    // the flag to 2 as well, or the shape stays at its old place.
    EXPECT_FLOAT_EQ(o.matrix.m[12], 1.0f);

    o.flag = 4;   // rebuilt at every use, and the flag stays
    EXPECT_TRUE(APCollisionMakeOffsetMatrix(&o));
    EXPECT_FLOAT_EQ(o.matrix.m[12], 7.0f);
    o.position = V(8, 8, 8);
    EXPECT_TRUE(APCollisionMakeOffsetMatrix(&o));
    EXPECT_FLOAT_EQ(o.matrix.m[12], 8.0f);
    EXPECT_EQ(o.flag, 4u);

    o.flag = 0;   // no placement: identity, and queries use the caller's frame
    // False tells the caller that there is no placement to apply. The matrices are still made
    // identity, so nothing of the old position 8 remains in them.
    EXPECT_FALSE(APCollisionMakeOffsetMatrix(&o));
    EXPECT_FLOAT_EQ(o.matrix.m[12], 0.0f);
    EXPECT_FLOAT_EQ(o.imatrix.m[0], 1.0f);
    EXPECT_FALSE(APCollisionMakeOffsetMatrix(nullptr));
}

TEST(APCollisionOffset, SettersAndUpdaters)
{
    SAPCollisionOffset o;
    // Filled with a pattern, so a field that the setter leaves out keeps a visible wrong value.
    std::memset(&o, 0x55, sizeof o);
    const PxVector pos(1, 2, 3, 9);
    APCollisionSetOffset(&o, &pos);
    EXPECT_EQ(o.flag, 2u);
    EXPECT_EQ(o.reserved1, 0u);
    EXPECT_FLOAT_EQ(o.position.w, 9.0f) << "all four components copied";
    EXPECT_FLOAT_EQ(o.rotation.w, 1.0f);

    // Leaving the rotation out and passing null are not the same. Without the argument the
    // rotation is identity, w 1; with null all of it stays zero, which is not a valid turn.
    APCollisionSetOffset(&o, &pos, nullptr);
    EXPECT_FLOAT_EQ(o.rotation.w, 0.0f) << "a missing rotation stays zero";

    const ZtRotationQNGL quarterY(0, 16384, 0);
    // 16384 of 65536 units is a quarter turn, and the quaternion holds sine and cosine of half of
    // it, 45 degrees. A null position puts the placement at the origin.
    APCollisionSetOffsetUsingRotationXYZ(&o, nullptr, &quarterY);
    EXPECT_TRUE(Near(o.position, V(0, 0, 0)));
    EXPECT_NEAR(o.rotation.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(o.rotation.w, 0.70710678f, 1e-5f);

    // Brings the flag to 1 first, so the check after the update proves that it was set back to 2
    // and the matrices will be rebuilt.
    APCollisionMakeOffsetMatrix(&o);
    const PxVector moved(4, 5, 6);
    // For the update functions null means "leave as it is", while for the set functions a null
    // part becomes zero.
    APCollisionUpdateOffset(&o, &moved, nullptr);
    EXPECT_EQ(o.flag, 2u);
    EXPECT_TRUE(Near(o.position, moved));
    EXPECT_NEAR(o.rotation.y, 0.70710678f, 1e-5f) << "the rotation is kept";
    const ZtRotationQNGL none(0, 0, 0);
    APCollisionUpdateOffsetUsingRotationXYZ(&o, nullptr, &none);
    EXPECT_TRUE(Near(o.position, moved));
    EXPECT_NEAR(o.rotation.w, 1.0f, 1e-6f);
}

// ---- culling -------------------------------------------------------------------

TEST(APCollisionCulling, SpheresOfEachShape)
{
    const SAPCollisionCylinder wideS = {4.0f, 1.0f, 3.0f}, wideR = {4.0f, 3.0f, 1.0f};
    const SAPCollisionCapsule capsule = {4.0f, 1.0f};
    const SAPCollisionBox box = {2.0f, 1.0f, 3.0f};
    struct CullCase {
        const char* name;
        std::function<void(ZtVectorQNGL*, PxFloat32*, SAPCollisionOffset*)> info;
        float radius;
    };
    // The sphere must reach the farthest point of the shape. The cylinder has half-height 2 and
    // takes the larger of its two radii, 3, which gives sqrt(4 + 9) in both versions. The capsule
    // gives 2 + 1, and the box sqrt(4 + 1 + 9) from its half-extents.
    const CullCase cases[] = {
        {"sphere", [](auto* c, auto* r, auto* o) { APCollisionGetSphereCullingInfo(c, r, 2.5f, o); }, 2.5f},
        {"cylinder s > r", [&](auto* c, auto* r, auto* o) { APCollisionGetCylinderCullingInfo(c, r, &wideS, o); },
         std::sqrt(13.0f)},
        {"cylinder r > s", [&](auto* c, auto* r, auto* o) { APCollisionGetCylinderCullingInfo(c, r, &wideR, o); },
         std::sqrt(13.0f)},
        {"capsule", [&](auto* c, auto* r, auto* o) { APCollisionGetCapsuleCullingInfo(c, r, &capsule, o); }, 3.0f},
        {"box", [&](auto* c, auto* r, auto* o) { APCollisionGetBoxCullingInfo(c, r, &box, o); }, std::sqrt(14.0f)},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (TestFrame& f : kFrames) {
            ZtVectorQNGL center;
            PxFloat32 radius = 0.0f;
            c.info(&center, &radius, f.Offset());
            EXPECT_TRUE(Near(center, f.Point(V(0, 0, 0)))) << f.name;
            EXPECT_NEAR(radius, c.radius, 1e-4f) << f.name;
        }
        // A placement whose owner set a uniform scale of 2 directly.
        SAPCollisionOffset scaled;
        APCollisionInitOffset(&scaled);
        PxMatrixUnit(scaled.matrix);
        scaled.matrix.m[0] = scaled.matrix.m[5] = scaled.matrix.m[10] = 2.0f;
        // Flag 1 marks the matrix as ready. With the 2 left by APCollisionInitOffset it would be
        // rebuilt from position and rotation, and the scale would be lost.
        scaled.flag = 1;
        PxFloat32 radius = 0.0f;
        // The centre may be left out when only the radius is wanted. The radius grows with the
        // scale in the matrix, so a sphere of 2.5 gives 5.
        c.info(nullptr, &radius, &scaled);
        EXPECT_NEAR(radius, 2.0f * c.radius, 1e-4f);
    }
}

// ---- helpers and kinds ---------------------------------------------------------

TEST(APCollision, LineMakePointsFromTheTargetToThePosition)
{
    PxCollisionLine line;
    // The direction is the position minus the target, made length 1: (0 - 5) along z becomes -1.
    // The line therefore points away from the target, which matters to anyone who takes it for an
    // aiming ray.
    SAPCollisionLine_Make(line, V(0, 0, 0), V(0, 0, 5));
    EXPECT_TRUE(Near(line.p, V(0, 0, 0)));
    EXPECT_TRUE(Near(line.v, V(0, 0, -1)));
}

TEST(APCollisionType, Predicates)
{
    // Gun, bomb, mini bomb, fire for every kind, then values outside the table.
    const struct {
        int type;
        // Gun, bomb and mini bomb exclude each other in every row, while fire comes on top of one
        // of them: 3 and 12 are also bombs, and 9 is also a mini bomb. Values do not form a closed
        // range: 16 is a bomb, but its neighbours 15 and 17 are nothing.
        int gun, bomb, mini, fire;
    } rows[] = {
        {0, 0, 0, 0, 0},  {1, 1, 0, 0, 0},  {2, 1, 0, 0, 0},  {3, 0, 1, 0, 1},  {4, 0, 1, 0, 0},
        {5, 0, 0, 1, 0},  {6, 0, 1, 0, 0},  {7, 0, 1, 0, 0},  {8, 0, 0, 1, 0},  {9, 0, 0, 1, 1},
        {10, 0, 1, 0, 0}, {11, 0, 1, 0, 0}, {12, 0, 1, 0, 1}, {13, 0, 1, 0, 0}, {14, 0, 1, 0, 0},
        {15, 0, 0, 0, 0}, {16, 0, 1, 0, 0}, {17, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, {1000, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        // The cast lets through numbers that are no kind at all, such as -1 and 1000. The
        // predicates must answer 0 for them.
        const auto t = APCollisionType(r.type);
        EXPECT_EQ(IsTypeGun(t), r.gun) << r.type;
        EXPECT_EQ(IsTypeBomb(t), r.bomb) << r.type;
        EXPECT_EQ(IsTypeMiniBomb(t), r.mini) << r.type;
        EXPECT_EQ(IsTypeFire(t), r.fire) << r.type;
    }
}
