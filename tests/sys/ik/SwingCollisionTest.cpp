// Swing-joint colliders: the sphere test's touch rules, summed pushes and
// mean rates, the segment test's first capsule, placement on the parent's or
// the owner's nodes with offsets, and the kinds that cannot be placed.
#include "SwingRig.h"

#include "PxCaptureOutput.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace swingtest;

namespace {

SglJointColliData_Work Capsule(const PxVector& a, const PxVector& b, float r, float keep = 0.5f, float reflect = 0.25f)
{
    SglJointColliData_Work w{};
    w.type = SGLJOINTCOL_CAP;
    w.cap.c1 = a;
    w.cap.c2 = b;
    w.cap.r = r;
    w.sprate = keep;
    w.refrate = reflect;
    return w;
}

SglJointColliData_Work Plane(const PxVector& point, const PxVector& normal, float keep = 0.5f, float reflect = 0.25f)
{
    SglJointColliData_Work w{};
    w.type = SGLJOINTCOL_FLAT;
    w.cap.c1 = point;
    w.cap.c2 = normal;
    w.sprate = keep;
    w.refrate = reflect;
    return w;
}

void ExpectNear(const PxVector& got, const PxVector& want, float tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class SwingCollisionTest : public SwingRig {};

}  // namespace

TEST_F(SwingCollisionTest, TheSphereTestPushesOutAndAveragesTheRates)
{
    struct Case {
        const char* what;
        std::vector<SglJointColliData_Work> work;
        PxVector tip;
        float radius;
        bool hit;
        PxVector pushed;
        float keep, reflect;
    };
    const Case cases[] = {
        {"touching a capsule exactly", {Capsule(V(0, 0, 0), V(4, 0, 0), 1.0f)}, V(2, 1.5f, 0), 0.5f, true, V(2, 1.5f, 0), 0.5f, 0.25f},
        {"inside a capsule", {Capsule(V(0, 0, 0), V(4, 0, 0), 1.0f)}, V(2, 0.5f, 0), 0.5f, true, V(2, 1.5f, 0), 0.5f, 0.25f},
        {"clear of a capsule", {Capsule(V(0, 0, 0), V(4, 0, 0), 1.0f)}, V(2, 1.6f, 0), 0.5f, false, {}, 0, 0},
        {"at a zero-length capsule's centre", {Capsule(V(1, 1, 1), V(1, 1, 1), 1.0f)}, V(1, 1, 1), 0.5f, true, V(1, 2.5f, 1), 0.5f, 0.25f},
        {"exactly the radius from a plane", {Plane(V(0, 0, 0), V(0, 2, 0))}, V(3, 0.5f, 3), 0.5f, false, {}, 0, 0},
        {"just inside a plane's reach", {Plane(V(0, 0, 0), V(0, 2, 0))}, V(3, 0.25f, 3), 0.5f, true, V(3, 0.5f, 3), 0.5f, 0.25f},
        {"just behind a plane", {Plane(V(0, 0, 0), V(0, 2, 0))}, V(3, -0.25f, 3), 0.5f, true, V(3, 0.5f, 3), 0.5f, 0.25f},
        {"far behind a plane", {Plane(V(0, 0, 0), V(0, 2, 0))}, V(3, -0.75f, 3), 0.5f, false, {}, 0, 0},
        {"two at once", {Plane(V(0, 0, 0), V(0, 1, 0), 0.2f, 0.1f), Capsule(V(-5, 0, 0), V(-5, 0, 0), 1.0f),
                         Capsule(V(-1, 0.2f, 0), V(-1, 0.2f, 0), 1.0f, 0.6f, 0.3f)},
         V(0, 0.2f, 0), 0.25f, true, V(0.25f, 0.25f, 0), 0.4f, 0.2f},
        {"an unusable collider", {SglJointColliData_Work{SGLJOINTCOL_NONE, {}, 1, 1}}, V(0, 0, 0), 9.0f, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PxVector pushed = V(-9, -9, -9);
        float keep = -1, reflect = -1;
        EXPECT_EQ(SglJointColli_IsHitCollision_Sphere(c.work.data(), PxSint32(c.work.size()), &c.tip, c.radius, &pushed,
                                                      &keep, &reflect),
                  c.hit ? 1 : 0);
        if (!c.hit) {
            EXPECT_EQ(keep, 0.0f);
            EXPECT_EQ(reflect, 0.0f);
            ExpectNear(pushed, V(-9, -9, -9), 0.0f);
            continue;
        }
        ExpectNear(pushed, c.pushed, 1e-5f);
        EXPECT_FLOAT_EQ(keep, c.keep);
        EXPECT_FLOAT_EQ(reflect, c.reflect);
    }
}

// Only the first capsule in reach counts, even when a later one is nearer.
TEST_F(SwingCollisionTest, TheSegmentTestAnswersTheFirstCapsuleInReach)
{
    const std::vector<SglJointColliData_Work> work = {
        Plane(V(0, 0, 0), V(0, 1, 0), 0.9f),
        Capsule(V(0, 0, 0.5f), V(4, 0, 0.5f), 0.2f, 0.7f),
        Capsule(V(0, 0, 0), V(4, 0, 0), 0.1f, 0.3f),
    };
    const PxCollisionLine move = {V(2, 1, 0), V(0, -2, 0)};   // through both capsules' reach
    float keep = -1;
    EXPECT_EQ(SglJointColli_IsHitCollision_Line(work.data(), 3, &move, 0.35f, &keep), 1);
    EXPECT_FLOAT_EQ(keep, 0.7f);
    const PxCollisionLine away = {V(2, 1, 3), V(0, -2, 0)};
    EXPECT_EQ(SglJointColli_IsHitCollision_Line(work.data(), 3, &away, 0.35f, &keep), 0);
    EXPECT_EQ(keep, 0.0f);
    // A movement exactly the two radii from the axis is not in reach.
    const std::vector<SglJointColliData_Work> one = {Capsule(V(0, 0, 0), V(4, 0, 0), 0.5f, 0.3f)};
    const PxCollisionLine touching = {V(2, 1, -1), V(0, 0, 2)};
    EXPECT_EQ(SglJointColli_IsHitCollision_Line(one.data(), 1, &touching, 0.5f, &keep), 0);
    const PxCollisionLine inside = {V(2, 0.75f, -1), V(0, 0, 2)};
    EXPECT_EQ(SglJointColli_IsHitCollision_Line(one.data(), 1, &inside, 0.5f, &keep), 1);
}

// Attached colliders follow the node of their renderable, shifted by the
// offset in the node's frame; the kept-speed rate is 1 - the record's.
TEST_F(SwingCollisionTest, AttachedCollidersArePlacedOnTheirNodes)
{
    Make(JointImage({Chain(1, 2)}));
    PxMatrix world;
    PxMatrixUnit(world);
    PxMatrixTranslateY(world, 10.0f);
    PxMatrixRotateZ(world, 16384);   // the node's X axis points up
    QmMatrix qm;
    std::memcpy(&qm, &world, sizeof qm);
    joint_->SetMatrix(&qm);
    SglJointCollision records[3] = {};
    records[0].type = SGLJOINT_CAP_OWN;
    records[0].nodeno = 3;
    records[0].rad = 0.5f;
    records[0].sprate = 0.25f;
    records[0].offset = V(0, 1, 0);
    records[0].pos0 = V(0, 0, 0);
    records[0].pos1 = V(1, 0, 0);
    records[1] = records[0];
    records[1].type = SGLJOINT_FLAT_OWN;
    records[1].nodeno = -1;   // the renderable's own matrix
    records[1].offset = V(0, 0, 0);
    records[1].pos1 = V(0, 2, 0);
    records[2] = records[0];
    records[2].type = SGLJOINT_CAP_GLOBAL;
    std::vector<SglJointColliData_Src> src(3);
    for (int i = 0; i < 3; ++i) SglJointColli_MakeSource(&src[size_t(i)], &records[i]);
    std::vector<SglJointColliData_Work> work(3);
    SglJointColli_UpdateColliData(work.data(), src.data(), 3, nullptr, joint_.get());
    // Node 3 at x 3 of the list, turned by the world: at (0, 13); the offset and ends turn with it.
    EXPECT_EQ(work[0].type, SGLJOINTCOL_CAP);
    ExpectNear(work[0].cap.c1, V(-1, 13, 0), 1e-4f);
    ExpectNear(work[0].cap.c2, V(-1, 14, 0), 1e-4f);
    EXPECT_FLOAT_EQ(work[0].cap.r, 0.5f);
    EXPECT_FLOAT_EQ(work[0].sprate, 0.75f);
    EXPECT_EQ(work[1].type, SGLJOINTCOL_FLAT);
    ExpectNear(work[1].cap.c1, V(0, 10, 0), 1e-4f);
    ExpectNear(work[1].cap.c2, V(-2, 0, 0), 1e-4f);   // the normal turned, not moved
    ExpectNear(work[2].cap.c2, V(1, 0, 0), 0.0f);      // world colliders as written
}

// Kinds 2, 6 and values beyond the list, and an attachment without its
// renderable: the trap in the debug configuration; release skips the collider.
TEST_F(SwingCollisionTest, CollidersThatCannotBePlacedAreRefused)
{
    for (PxSint32 kind : {PxSint32(SGLJOINT_CAP_SGL), PxSint32(SGLJOINT_FLAT_SGL), PxSint32(9), PxSint32(-3),
                          PxSint32(SGLJOINT_CAP_PARENT)}) {
        SCOPED_TRACE(kind);
        SglJointCollision record{};
        record.type = kind;
        SglJointColliData_Src src;
        SglJointColli_MakeSource(&src, &record);
        SglJointColliData_Work work{};
#if PX_DEBUG
        EXPECT_DEATH((dup2(2, 1), SglJointColli_UpdateColliData(&work, &src, 1, nullptr, nullptr)), "PxErrorTrap");
#else
        PxCaptureOutput out;
        SglJointColli_UpdateColliData(&work, &src, 1, nullptr, nullptr);
        EXPECT_EQ(work.type, SGLJOINTCOL_NONE);
        const PxVector tip = V(0, 0, 0);
        float keep, reflect;
        EXPECT_EQ(SglJointColli_IsHitCollision_Sphere(&work, 1, &tip, 100.0f, nullptr, &keep, &reflect), 0);
#endif
    }
}

// A collider whose numbers are not finite (world or attached, capsule or
// plane) becomes unusable for the frame: it neither pushes a tip to a point
// that is no number nor changes the rates; huge finite values give finite
// results. Beside it a good capsule pushes as always.
TEST_F(SwingCollisionTest, CollidersWithNumbersThatAreNotFiniteAreLeftOut)
{
    Make(JointImage({Chain(1, 2)}));
    const float nan = std::nanf(""), inf = INFINITY;
    enum Field { Rad, Sprate, Refrate, OffsetX, Pos0X, Pos1Y };
    const struct {
        PxSint32 type;
        Field field;
        float value;
        bool leftOut;
    } cases[] = {
        {SGLJOINT_CAP_GLOBAL, Rad, nan, true},        {SGLJOINT_CAP_GLOBAL, Rad, inf, true},
        {SGLJOINT_CAP_GLOBAL, Rad, 3e38f, false},     {SGLJOINT_CAP_GLOBAL, Pos0X, nan, true},
        {SGLJOINT_CAP_GLOBAL, Pos0X, -inf, true},     {SGLJOINT_CAP_GLOBAL, Pos0X, -3e38f, false},
        {SGLJOINT_CAP_GLOBAL, Pos1Y, 3e38f, false},   {SGLJOINT_CAP_GLOBAL, Sprate, nan, true},
        {SGLJOINT_CAP_GLOBAL, Refrate, inf, true},    {SGLJOINT_CAP_OWN, OffsetX, nan, true},
        {SGLJOINT_CAP_OWN, Pos1Y, inf, true},         {SGLJOINT_CAP_OWN, Rad, -inf, true},
        {SGLJOINT_CAP_OWN, OffsetX, 3e38f, false},    {SGLJOINT_FLAT_GLOBAL, Pos0X, nan, true},
        {SGLJOINT_FLAT_GLOBAL, Pos1Y, inf, true},     {SGLJOINT_FLAT_GLOBAL, Pos1Y, 3e38f, true}, 
        {SGLJOINT_FLAT_OWN, OffsetX, -inf, true},     {SGLJOINT_FLAT_OWN, Pos1Y, nan, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.type << " field " << int(c.field) << " = " << c.value);
        // Away from the tip while its numbers are sane: a capsule at x 100, or
        // a plane below it facing down.
        SglJointCollision bad{};
        bad.type = c.type;
        bad.nodeno = -1;
        bad.rad = 1.0f;
        bad.offset = V(0, 0, 0);
        const bool plane = c.type == SGLJOINT_FLAT_GLOBAL || c.type == SGLJOINT_FLAT_OWN;
        bad.pos0 = plane ? V(0, -50, 0) : V(100, 0, 0);
        bad.pos1 = plane ? V(0, -1, 0) : V(104, 0, 0);
        float* fields[] = {&bad.rad, &bad.sprate, &bad.refrate, &bad.offset.x, &bad.pos0.x, &bad.pos1.y};
        *fields[c.field] = c.value;
        SglJointCollision good = Ball(V(0, 0, 0), 1.0f, 0.5f, 0.25f);
        good.pos1 = V(4, 0, 0);
        const SglJointCollision records[2] = {bad, good};
        SglJointColliData_Src src[2];
        for (int i = 0; i < 2; ++i) SglJointColli_MakeSource(&src[i], &records[i]);
        SglJointColliData_Work work[2]{};
        SglJointColli_UpdateColliData(work, src, 2, nullptr, joint_.get());
        if (c.leftOut) {
            EXPECT_EQ(work[0].type, SGLJOINTCOL_NONE);
        }
        const PxVector tip = V(2, 0.5f, 0);
        PxVector pushed = V(-9, -9, -9);
        float keep = -1, reflect = -1;
        ASSERT_EQ(SglJointColli_IsHitCollision_Sphere(work, 2, &tip, 0.5f, &pushed, &keep, &reflect), 1);
        EXPECT_TRUE(std::isfinite(pushed.x) && std::isfinite(pushed.y) && std::isfinite(pushed.z));
        EXPECT_TRUE(std::isfinite(keep) && std::isfinite(reflect));
        if (c.leftOut) {
            ExpectNear(pushed, V(2, 1.5f, 0), 1e-5f);
            EXPECT_FLOAT_EQ(keep, 0.5f);
            EXPECT_FLOAT_EQ(reflect, 0.25f);
        }
        const PxCollisionLine move = {V(2, 3, 0), V(0, -2, 0)};
        EXPECT_EQ(SglJointColli_IsHitCollision_Line(work, 2, &move, 0.1f, &keep), 1);
        EXPECT_TRUE(std::isfinite(keep));
    }
}

// A plane's normal must have a length the tests can measure: one that is zero,
// or whose square is lost below or above the float range, cannot be made a
// unit, and the plane would touch every tip (with no push) and slow it. Such a
// plane is left out; a short but measurable normal still works.
TEST_F(SwingCollisionTest, APlaneWithoutAMeasurableNormalIsLeftOut)
{
    const struct {
        PxVector normal;
        bool leftOut;
        float pushedY;   // of a tip a quarter below the plane, when usable
    } cases[] = {
        {V(0, 0, 0), true, 0},         {V(1e-30f, 0, 0), true, 0},         {V(0, 3e38f, 0), true, 0},
        {V(0, 1e-19f, 0), false, -49.5f}, {V(0, -2, 0), false, -50.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "normal " << c.normal.x << ", " << c.normal.y);
        SglJointCollision rec{};
        rec.type = SGLJOINT_FLAT_GLOBAL;
        rec.nodeno = -1;
        rec.sprate = 0.5f;
        rec.refrate = 0.25f;
        rec.pos0 = V(0, -50, 0);
        rec.pos1 = c.normal;
        SglJointColliData_Src src;
        SglJointColli_MakeSource(&src, &rec);
        SglJointColliData_Work work{};
        SglJointColli_UpdateColliData(&work, &src, 1, nullptr, nullptr);
        EXPECT_EQ(work.type, c.leftOut ? SGLJOINTCOL_NONE : SGLJOINTCOL_FLAT);

        // 50 above the plane: never touched.
        const PxVector far = V(0, 0, 0);
        PxVector pushed = V(-9, -9, -9);
        float keep = -1, reflect = -1;
        EXPECT_EQ(SglJointColli_IsHitCollision_Sphere(&work, 1, &far, 0.5f, &pushed, &keep, &reflect), 0);
        EXPECT_EQ(keep, 0.0f);
        if (c.leftOut) continue;
        const PxVector near = V(0, -49.75f, 0);
        ASSERT_EQ(SglJointColli_IsHitCollision_Sphere(&work, 1, &near, 0.5f, &pushed, &keep, &reflect), 1);
        EXPECT_NEAR(pushed.y, c.pushedY, 1e-4f);
        EXPECT_FLOAT_EQ(keep, 0.5f);
    }
}

// The push out of a plane ends on the normal's side at the tip's radius,
// whether the tip starts just in front or just behind, however long the
// normal and however far the plane's point lies from the tip.
TEST_F(SwingCollisionTest, APlanePushesOntoItsNormalsSideWhateverTheNormalsLengthAndPoint)
{
    const PxVector unit = V(0.6f, 0.8f, 0);
    const PxVector farPoint = V(6400, -4800, 0);   // on the plane through the origin
    const struct {
        float length;
        PxVector point;
    } planes[] = {{1.0f, V(0, 0, 0)}, {1e-4f, V(0, 0, 0)}, {1000.0f, V(0, 0, 0)},
                  {1.0f, farPoint},   {1e-4f, farPoint},   {1000.0f, farPoint}};
    for (const auto& p : planes) {
        for (const float side : {0.25f, -0.25f}) {
            SCOPED_TRACE(::testing::Message() << "normal length " << p.length << " point x " << p.point.x << " side "
                                              << side);
            const SglJointColliData_Work work = Plane(p.point, unit * p.length);
            const PxVector tip = unit * side;
            PxVector pushed = V(-9, -9, -9);
            float keep = -1, reflect = -1;
            ASSERT_EQ(SglJointColli_IsHitCollision_Sphere(&work, 1, &tip, 0.5f, &pushed, &keep, &reflect), 1);
            ExpectNear(pushed, unit * 0.5f, 1e-3f);
        }
    }
}
