// Collision primitive objects: each kind's dimensions, culling and exact
// tests through the base class, the kept hit record, placements, and the
// screen-to-world ray.
#include "CollisionTestSupport.h"
#include "McdbWriter.h"
#include "PxMatrix.h"
#include "Resolution.h"
#include "collision/collision_util.h"

#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

// Components run x, y, z, w, so this is the identity rotation.
const ZtQuaternionQNGL kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

// Each object is reached through a CAPCollPrim reference, so one loop body holds all four kinds to
// the same expectations. Only the numbers in the table differ.
TEST(CAPCollPrim, EveryKindAnswersThroughTheBase)
{
    // Each object sits at (5, 0, 0); the ray comes down -X along y = 0.5.
    const PxVector at(5, 0, 0);
    struct Kind {
        const char* name;
        std::unique_ptr<CAPCollPrim> prim;
        float hitX;          // where the ray meets it
        float cullRadius;    // GetCullingInfo's radius
        bool segment;        // has a segment test
    };
    // Cylinder and capsule take the full length along Y first, then the radii. The ray at y = 0.5
    // is within the half-length 2, so both are met at 5 + 1 = 6. The sphere is met at 5 + sqrt(1 -
    // 0.25). Culling radii reach the farthest point: sqrt(2*2 + 3*3) for the cylinder, 2 + 1 for
    // the capsule, sqrt(1 + 4 + 9) for the box.
    Kind kinds[] = {
        {"sphere", std::make_unique<CAPCollPrimSphere>(1.0f, at, kNoTurn), 5.0f + 0.8660254f, 1.0f, true},
        {"cylinder", std::make_unique<CAPCollPrimCylinderXZ>(4.0f, 1.0f, 3.0f, at, kNoTurn), 6.0f, std::sqrt(13.0f),
         false},
        {"capsule", std::make_unique<CAPCollPrimCapsuleXZ>(4.0f, 1.0f, at, kNoTurn), 6.0f, 3.0f, true},
        {"box", std::make_unique<CAPCollPrimBox>(1.0f, 2.0f, 3.0f, at, kNoTurn), 6.0f, std::sqrt(14.0f), true},
    };
    for (Kind& k : kinds) {
        // Names the kind in any failure message, since all four share the same lines.
        SCOPED_TRACE(k.name);
        CAPCollPrim& p = *k.prim;
        ZtVectorQNGL center;
        PxFloat32 radius = 0.0f;
        EXPECT_TRUE(p.GetCullingInfo(center, radius));
        EXPECT_TRUE(Near(center, at));
        EXPECT_NEAR(radius, k.cullRadius, 1e-4f);

        // The second ray passes 30 above the centre, well beyond the largest culling radius of
        // about 3.74.
        const PxCollisionLine ray = {V(20, 0.5f, 0), V(-1, 0, 0)}, wide = {V(20, 30, 0), V(-1, 0, 0)};
        EXPECT_TRUE(p.CheckCulling(ray));
        EXPECT_FALSE(p.CheckCulling(wide));
        // The query sphere ends 0.5 short of the object's centre, so it overlaps even the smallest
        // culling radius, 1. At z = 20 the gap of 20 exceeds 5 + 3.74 for the largest.
        EXPECT_TRUE(p.CheckCulling(V(5, 0, 5.5f), 5.0f));
        EXPECT_FALSE(p.CheckCulling(V(5, 0, 20), 5.0f));

        // Fatal on a miss, because the position and normal read next are only meaningful after a
        // hit.
        ASSERT_TRUE(p.CheckCollision(ray));
        ZtVectorQNGL pos, nrm;
        p.GetLastHitPos(pos);
        p.GetLastHitNormal(nrm);
        EXPECT_NEAR(pos.x, k.hitX, 1e-4f);
        EXPECT_NEAR(pos.y, 0.5f, 1e-4f);
        // Only the sign is common to all kinds: the sphere's normal here is tilted, about (0.87,
        // 0.5, 0), while the box's faces straight along +X.
        EXPECT_GT(nrm.x, 0.0f);

        // A miss keeps the earlier hit.
        EXPECT_FALSE(p.CheckCollision(wide));
        SAPCollisionHit kept;
        p.GetHitInfo(kept);
        EXPECT_NEAR(kept.position.x, k.hitX, 1e-4f);

        // A segment is given by its two end points, unlike the line above, which is a start and a
        // direction.
        const SAPCollisionSegment seg = {V(20, 0.5f, 0), V(0, 0.5f, 0)};
        if (k.segment) {
            EXPECT_TRUE(p.CheckCollision(seg));
        } else {
#if !PX_DEBUG
            // Debug builds assert inside this call and would end the whole test run, so the plain
            // false result is checked in other builds only.
            EXPECT_FALSE(p.CheckCollision(seg));
#endif
        }
    }
}

#if PX_DEBUG
TEST(CAPCollPrimDeathTest, CylinderSegmentTestIsAProgrammingError)
{
    CAPCollPrimCylinderXZ cylinder(4.0f, 1.0f, 1.0f);
    const SAPCollisionSegment seg = {V(-5, 0, 0), V(5, 0, 0)};
    // EXPECT_DEATH matches its pattern against stderr only, so stdout is redirected there first.
    // The statement runs in the child process, which leaves the parent's stdout alone.
    EXPECT_DEATH((dup2(2, 1), cylinder.CheckCollision(seg)), "ASSERT! \"0\" on file [^ ]*collision_util\\.cpp");
}
#endif

TEST(CAPCollPrim, BoxTakesWidthHeightDepth)
{
    CAPCollPrimBox box(1.0f, 2.0f, 3.0f);   // half-extents x 1, y 2, z 3
    const struct {
        PxCollisionLine ray;
        PxVector        at;
    } faces[] = {
        {{V(-9, 0, 0), V(1, 0, 0)}, V(-1, 0, 0)},
        {{V(0, 9, 0), V(0, -1, 0)}, V(0, 2, 0)},
        {{V(0, 0, 9), V(0, 0, -1)}, V(0, 0, 3)},
    };
    // The three half-extents differ, so a swapped axis would show up as a wrong hit distance.
    for (const auto& f : faces) {
        ASSERT_TRUE(box.CheckCollision(f.ray));
        ZtVectorQNGL pos;
        box.GetLastHitPos(pos);
        EXPECT_TRUE(Near(pos, f.at));
    }
}

TEST(CAPCollPrim, BoxCullingWritesNoHitRecord)
{
    CAPCollPrimBox box(1.0f, 1.0f, 1.0f);
    const PxCollisionLine first = {V(-9, 0, 0), V(1, 0, 0)}, second = {V(0, 9, 0), V(0, -1, 0)};
    ASSERT_TRUE(box.CheckCollision(first));
    // The second ray would strike the top at (0, 1, 0). Finding (-1, 0, 0) afterwards shows that
    // the culling query left the record of the first ray in place.
    EXPECT_TRUE(box.CheckCulling(second));
    ZtVectorQNGL pos;
    box.GetLastHitPos(pos);
    EXPECT_TRUE(Near(pos, V(-1, 0, 0)));
}

TEST(CAPCollPrim, Placement)
{
    // Angles are in units of 65536 to a full turn, so 16384 is a quarter. Half the length plus the
    // radius puts the capsule's ends 2 + 1 = 3 from its centre.
    CAPCollPrimCapsuleXZ capsule(4.0f, 1.0f, V(0, 0, 10), ZtRotationQNGL(0, 0, 16384));
    ZtVectorQNGL pos;
    capsule.GetPos(pos);
    EXPECT_TRUE(Near(pos, V(0, 0, 10)));
    // Turned a quarter about Z, the capsule lies along X: a ray down Y meets
    // its side at y = 1, a ray along X its end at x = -3.
    const PxCollisionLine down = {V(1.5f, 9, 10), V(0, -1, 0)}, along = {V(-9, 0, 10), V(1, 0, 0)};
    // At x = 1.5 this ray would pass an upright capsule of radius 1, so the hit itself depends on
    // the rotation.
    ASSERT_TRUE(capsule.CheckCollision(down));
    capsule.GetLastHitPos(pos);
    EXPECT_TRUE(Near(pos, V(1.5f, 1, 10)));
    ASSERT_TRUE(capsule.CheckCollision(along));
    capsule.GetLastHitPos(pos);
    EXPECT_TRUE(Near(pos, V(-3, 0, 10)));

    // Moving must keep the rotation: the end is still met at x = -3, now at z = 20.
    capsule.SetPos(V(0, 0, 20));
    ASSERT_TRUE(capsule.CheckCollision(PxCollisionLine{V(-9, 0, 20), V(1, 0, 0)}));
    capsule.GetLastHitPos(pos);
    EXPECT_TRUE(Near(pos, V(-3, 0, 20)));

    // Upright again: the ray along X meets the side.
    capsule.SetRot(kNoTurn);
    ASSERT_TRUE(capsule.CheckCollision(PxCollisionLine{V(-9, 0, 20), V(1, 0, 0)}));
    capsule.GetLastHitPos(pos);
    EXPECT_TRUE(Near(pos, V(-1, 0, 20)));
}

TEST(CAPCollPrim, EulerRotationRoundTripsAsZXY)
{
    CAPCollPrimSphere sphere(1.0f);
    // A quarter turn about Y has the quaternion y = sin 45° and w = cos 45°, both 0.7071. The
    // angles may come back one unit off through rounding.
    sphere.SetRot(ZtRotationQNGL(0, 16384, 0));
    ZtRotationQNGL zxy;
    sphere.GetRot(zxy);
    EXPECT_NEAR(zxy.x, 0, 1);
    EXPECT_NEAR(zxy.y, 16384, 1);
    EXPECT_NEAR(zxy.z, 0, 1);
    ZtQuaternionQNGL q;
    sphere.GetRot(q);
    EXPECT_NEAR(q.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5f);
}

TEST(CAPCollPrim, SetMatrixKeepsTheScaleInTheMatricesOnly)
{
    CAPCollPrimCylinderXZ cylinder(4.0f, 1.0f, 3.0f);
    ZtMatrixQNGL m;
    PxMatrixUnit(m);
    PxMatrixTranslateXYZ(m, 1.0f, 2.0f, 3.0f);
    PxMatrixRotateY(m, 16384);
    PxMatrixScaleXYZ(m, 2.0f, 2.0f, 2.0f);
    // The matrix scales by 2, yet the rotation read back stays of unit length. The scale does
    // reach the culling radius, which doubles from sqrt(13) to 2 * sqrt(13).
    cylinder.SetMatrix(m);
    ZtVectorQNGL pos;
    ZtQuaternionQNGL rot;
    cylinder.GetPos(pos);
    cylinder.GetRot(rot);
    EXPECT_TRUE(Near(pos, V(1, 2, 3)));
    EXPECT_NEAR(rot.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(rot.w, 0.70710678f, 1e-5f);
    ZtVectorQNGL center;
    PxFloat32 radius = 0.0f;
    cylinder.GetCullingInfo(center, radius);
    EXPECT_TRUE(Near(center, V(1, 2, 3)));
    EXPECT_NEAR(radius, 2.0f * std::sqrt(13.0f), 1e-4f);
}

TEST(CAPCollPrim, ModelHitIsLocalInTheRecordAndWorldThroughTheAccessors)
{
    McdbMesh wall;
    wall.xyz = {-10, -10, 0, 10, -10, 0, 0, 10, 0};
    wall.triangles.push_back({{0, 1, 2}, 7});
    const std::string bytes = McdbWrite({wall});
    // Words rather than bytes give the image 4-byte alignment. The extra word covers a size that
    // is not a multiple of 4: 10 bytes need 3 words, and 10 / 4 + 1 gives 3.
    std::vector<uint32_t> image(bytes.size() / 4 + 1);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    auto* model = reinterpret_cast<SAPCollisionModel*>(image.data());
    {
        CAPCollPrimModel prim(model, uint32_t(bytes.size()), V(10, 0, 0), kNoTurn);
        CAPCollPrimModel second(model, uint32_t(bytes.size()));   // the same image: resolved once
        EXPECT_EQ(model->addressoffset, 0u);

        // With the model placed at x = 10, world x = 11 is local x = 1. At y = 0 the triangle
        // spans local x from -5 to 5, so the placed model is hit, while the unplaced one is passed
        // at 11.
        const PxCollisionLine ray = {V(11, 0, 5), V(0, 0, -1)};
        EXPECT_TRUE(prim.CheckCulling(ray));
        ASSERT_TRUE(prim.CheckCollision(ray));
        SAPCollisionHit hit;
        prim.GetHitInfo(hit);
        EXPECT_TRUE(Near(hit.position, V(1, 0, 0)));
        EXPECT_EQ(hit.material, 7u);
        ZtVectorQNGL pos, nrm;
        prim.GetLastHitPos(pos);
        prim.GetLastHitNormal(nrm);
        EXPECT_TRUE(Near(pos, V(11, 0, 0)));
        EXPECT_TRUE(Near(nrm, V(0, 0, 1)));
        ASSERT_TRUE(prim.CheckCollision(SAPCollisionSegment{V(12, 0, 5), V(12, 0, -5)}));
        prim.GetHitInfo(hit);
        EXPECT_TRUE(Near(hit.position, V(2, 0, 0)));

        EXPECT_FALSE(second.CheckCollision(ray)) << "unplaced, the same ray passes beside";
        ZtVectorQNGL center;
        PxFloat32 radius = 0.0f;
        EXPECT_TRUE(prim.GetCullingInfo(center, radius));
        EXPECT_NEAR(center.x, 10.0f, 1e-4f);
        EXPECT_TRUE(prim.CheckCulling(V(10, 0, 0), 1.0f));
        EXPECT_FALSE(prim.CheckCulling(V(100, 0, 0), 1.0f));
    }
    // Both primitives were destroyed at the end of the inner scope, so neither is still using the
    // image when it is released.
    APCollisionModelReleaseAddress(model);
}

TEST(CAPCollPrim, BrokenModelNeverHits)
{
    std::vector<uint32_t> junk(64, 0xFFFFFFFFu);
    auto* model = reinterpret_cast<SAPCollisionModel*>(junk.data());
    // Keeps anything the constructor prints about the bad image out of the test output; the
    // captured text is dropped.
    testing::internal::CaptureStderr();
    CAPCollPrimModel prim(model, uint32_t(junk.size() * 4));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(prim.CheckCulling(PxCollisionLine{V(0, 0, 5), V(0, 0, -1)}));
    EXPECT_FALSE(prim.CheckCollision(PxCollisionLine{V(0, 0, 5), V(0, 0, -1)}));
    ZtVectorQNGL center;
    PxFloat32 radius = 0.0f;
    EXPECT_FALSE(prim.GetCullingInfo(center, radius));
}

TEST(APCollisionFree, DistanceAlongALine)
{
    PxCollisionLine line = {V(1, 0, 0), V(0, 1, 0)};
    ZtVectorQNGL pos(5, 7, 9);
    // The offset from the line's start is (4, 7, 9), and its projection on the direction (0, 1, 0)
    // is 7. The sideways part does not count.
    EXPECT_FLOAT_EQ(APCollisionCalcDistanceLineNormal(&line, &pos), 7.0f);
}

TEST(APCollisionFree, WorldPointFromTheScreen)
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    ASSERT_GT(w, 0u);
    // A camera at (1, 2, 3) turned a quarter about Y: it looks along -X.
    // Its view matrix is the inverse of its placement.
    ZtMatrixQNGL place, view;
    PxMatrixUnit(place);
    PxMatrixTranslateXYZ(place, 1.0f, 2.0f, 3.0f);
    PxMatrixRotateY(place, 16384);
    PxMatrixInvert(view, place);
    const ZtVectorQNGL eye(1, 2, 3);
    ZtVectorQNGL pos, vel;
    // The screen centre looks down the camera's own -Z, which the quarter turn about Y maps to
    // world -X.
    EXPECT_TRUE(_APCollisionCalcWorldPoint(&pos, &vel, float(w) / 2, float(h) / 2, 16384, view, eye));
    EXPECT_TRUE(Near(vel, V(-1, 0, 0)));
    // A quarter-turn field of view puts the image plane 1 away.
    EXPECT_TRUE(Near(pos, V(0, 2, 3)));
    // The top-left corner: up by 1, and left by the aspect ratio.
    _APCollisionCalcWorldPoint(&pos, &vel, 0.0f, 0.0f, 16384, view, eye);
    // In camera space the corner is (-aspect, 1, -1). The turn maps (x, y, z) to (z, y, -x),
    // giving (-1, 1, aspect), and adding the eye gives (0, 3, 3 + aspect).
    EXPECT_TRUE(Near(pos, V(0, 3, 3 + float(w) / float(h))));
}
