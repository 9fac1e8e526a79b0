// Character collision over generated CCDB data and node poses: placements
// per node, the node reported, ties, the cylinder tested as a capsule by
// segments, box lengths, the bounding sphere, sphere hits and broken data.
#include "CcdbWriter.h"
#include "CollisionMeshSupport.h"
#include "CollisionTestSupport.h"
#include "DvEnv.h"
#include "PxCaptureOutput.h"
#include "collision/collision_chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// The lengths depend on the shape. A sphere uses l1 as its radius; a capsule or cylinder has
// radius l1 and length l2 along x, so 1 and 4 give a core from x -2 to 2; a box takes three half
// lengths, so l3 = 3 puts its face at z 3. The rotation keeps the record's default, and tests that
// need another one change it afterwards.
CcdbRecord Rec(uint32_t shape, uint32_t node, float l1, float l2, float l3, float x = 0, float y = 0, float z = 0)
{
    CcdbRecord r;
    r.shape = shape;
    r.node = node;
    r.length[0] = l1;
    r.length[1] = l2;
    r.length[2] = l3;
    r.offset[0] = x;
    r.offset[1] = y;
    r.offset[2] = z;
    return r;
}

// The payload in 4-byte aligned storage, as a bank holds it.
struct Chunk {
    // Dividing by 4 and adding 1 leaves room for a size that is not a multiple of 4: 143 bytes get
    // 36 words, or 144 bytes. The exact byte count stays in size, which is what the broken-data
    // tests rely on.
    std::vector<uint32_t> words;
    PxUint32 size = 0;
    explicit Chunk(const std::string& bytes) : words(bytes.size() / 4 + 1), size(PxUint32(bytes.size()))
    {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    // A view of the same storage, not a copy, so it shows what a shape writes into its chunk.
    SAPCharacterCollisionData* Data() { return reinterpret_cast<SAPCharacterCollisionData*>(words.data()); }
};

// The shape with Release as its only way out.
struct Shape {
    // The shape works on the chunk's memory in place, so a test declares the Chunk before the
    // Shape; locals are destroyed in reverse order and the shape is then released first.
    CCharaCollision* p;
    Shape(Chunk& c) : p(new CCharaCollision(c.words.data(), c.size)) {}
    ~Shape() { p->Release(); }
    CCharaCollision* operator->() { return p; }
};

// The test mode in which the rays here can hit. A fresh condition is made for each use, so no test
// depends on one that another has passed in.
SCollisionCondition Forward() { return Condition(0x10000); }

class CharaCollisionTest : public ::testing::Test {
protected:
    // Gives nodes 0 to 3 at x 0, 10, 20 and 30. Nothing is placed yet: each test calls update
    // itself, since some look at the shape before that.
    void SetUp() override { mesh_.MakeNodes(4, 10.0f); }   // node i at x = 10 i

    TestMeshReaderScope reader_;
    TestMesh mesh_;
};

// sphere on node 1 at x 10; capsule on node 2, x 18..22; box on node 3 with
// negative lengths; a sphere on node 0 placed where the first one is.
Chunk Character()
{
    // The order of the records matters. The first and the last cover the same space under
    // different nodes, which makes the tie, and the box must stay at index 2, where the length
    // test looks for it.
    return Chunk(CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 1, 1, 0, 0), Rec(CCDB_SHAPE_CAPSULE, 2, 1, 4, 0),
                            Rec(CCDB_SHAPE_BOX, 3, -1, 2, -3), Rec(CCDB_SHAPE_SPHERE, 0, 1, 0, 0, 10, 0, 0)}));
}

// Besides the hit handed back to the caller, the shape keeps its own copy of the hit and of the
// condition, and both are checked after each ray.
TEST_F(CharaCollisionTest, RaysReportTheNodeOfTheNearestPrimitiveAndTheEarlierRecordOnATie)
{
    Chunk chunk = Character();
    Shape shape(chunk);
    // Lifts the whole character to y 5. The expected points have y 5 too, so the placements must
    // include the mesh's position as well as the nodes'.
    mesh_.MoveTo(0.0f, 5.0f, 0.0f);
    shape->update(mesh_.AsMesh());
    // All rays come down from z 50. At x 10 the sphere of radius 1 is met at z 1. At x 21 the ray
    // crosses the straight part of the capsule, again at z 1. At x 30.5 it is within the box,
    // which spans x 29 to 31, and meets its face at z 3.
    const struct {
        float x;
        PxUint32 node;
        PxVector at;
        PxVector normal;
    } cases[] = {
        {10.0f, 1, PxVector(10, 5, 1), PxVector(0, 0, 1)},   // records 0 and 3 tie: record 0
        {21.0f, 2, PxVector(21, 5, 1), PxVector(0, 0, 1)},
        {30.5f, 3, PxVector(30.5f, 5, 3), PxVector(0, 0, 1)},
    };
    for (const auto& c : cases) {
        const PxCollisionLine ray{PxVector(c.x, 5, 50), PxVector(0, 0, -1)};
        SCollisionCondition cond = Forward();
        SAPCollisionHit hit{};
        ASSERT_TRUE(shape->intersect(&ray, &cond, &hit)) << c.x;
        EXPECT_EQ(hit.node, c.node) << c.x;
        EXPECT_TRUE(Near(hit.position, c.at)) << c.x;
        EXPECT_TRUE(Near(hit.normal, c.normal)) << c.x;
        EXPECT_TRUE(shape->isHit());
        EXPECT_EQ(shape->GetHitInfo().node, c.node);
        EXPECT_EQ(shape->GetHitCondition().method, 0x10000u);
    }
    // At x 14 the ray runs through the gap between the sphere, which ends at x 11, and the
    // capsule, whose rounded end begins at x 17.
    const PxCollisionLine miss{PxVector(14, 5, 50), PxVector(0, 0, -1)};
    SCollisionCondition cond = Forward();
    EXPECT_FALSE(shape->intersect(&miss, &cond, nullptr));
    // A miss must also be answered when neither a condition nor a hit record is given.
    EXPECT_FALSE(shape->intersect(&miss, nullptr, nullptr));
}

// The shape holds placements computed by the last update, so a changed node matrix counts only
// after another one.
TEST_F(CharaCollisionTest, NodesMoveThePrimitivesWithThePose)
{
    Chunk chunk = Character();
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    // Replaces the pose of node 1 alone. Its sphere goes to z -20, while the one on node 0 stays
    // at (10, 0, 0) through its own offset.
    PxMatrixSetTranslate(mesh_.nodes[1], PxVector(10, 0, -20));
    shape->update(mesh_.AsMesh());
    const PxCollisionLine ray{PxVector(10, 0, 50), PxVector(0, 0, -1)};
    SCollisionCondition cond = Forward();
    SAPCollisionHit hit{};
    ASSERT_TRUE(shape->intersect(&ray, &cond, &hit));
    EXPECT_EQ(hit.node, 0u);   // node 1's sphere moved away; node 0's stays
    // This ray starts at the centre of node 0's sphere and is not stopped by it. It goes on to
    // node 1's sphere, whose near surface is at -20 + 1 = -19.
    const PxCollisionLine moved{PxVector(10, 0, 0), PxVector(0, 0, -1)};
    ASSERT_TRUE(shape->intersect(&moved, &cond, &hit));
    EXPECT_EQ(hit.node, 1u);
    EXPECT_TRUE(Near(hit.position, PxVector(10, 0, -19)));
}

// The same record gives different answers to a ray and to a segment at x 2.5, half a unit past the
// cylinder's flat end at x 2.
TEST_F(CharaCollisionTest, SegmentsTestACylinderAsACapsule)
{
    Chunk chunk(CcdbWrite({Rec(CCDB_SHAPE_CYLINDER, 0, 1, 4, 0)}));   // x -2..2, radius 1
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    SCollisionCondition cond = Forward();
    const PxCollisionLine ray{PxVector(2.5f, 0, 10), PxVector(0, 0, -1)};
    EXPECT_FALSE(shape->intersect(&ray, &cond, nullptr));   // past the flat end
    const SAPCollisionSegment seg{PxVector(2.5f, 0, 10), PxVector(2.5f, 0, -10)};
    SAPCollisionHit hit{};
    ASSERT_TRUE(shape->intersect(&seg, &cond, &hit));   // the rounded end
    // The end cap is a sphere of radius 1 around x 2. At x 2.5 its surface is at z = sqrt(1 - 0.5
    // * 0.5), about 0.866.
    EXPECT_NEAR(hit.position.z, 0.8660254f, 1e-4f);
    EXPECT_EQ(hit.node, 0u);
}

// The constructor leaves the data alone; the first update replaces negative box lengths with their
// absolute values. It writes into the chunk, so the memory given to the shape must be writable and
// anyone else reading it sees the change.
TEST_F(CharaCollisionTest, BoxLengthsBecomePositiveInTheChunk)
{
    Chunk chunk = Character();
    Shape shape(chunk);
    EXPECT_EQ(chunk.Data()->collision[2].length1, -1.0f);
    shape->update(mesh_.AsMesh());
    EXPECT_EQ(chunk.Data()->collision[2].length1, 1.0f);
    EXPECT_EQ(chunk.Data()->collision[2].length3, 3.0f);
}

// Before the first update there are no placements: the bounds have radius 0, and even a blast of
// radius 100 over the whole character finds nothing.
TEST_F(CharaCollisionTest, BoundsCoverEveryPrimitiveAndNothingHitsBeforeTheFirstUpdate)
{
    Chunk chunk = Character();
    Shape shape(chunk);
    EXPECT_EQ(shape->GetBounds().radius, 0.0f);
    const PxCollisionLine ray{PxVector(10, 0, 50), PxVector(0, 0, -1)};
    SCollisionCondition cond = Forward();
    EXPECT_FALSE(shape->intersect(&ray, &cond, nullptr));
    const SAPCollisionSphere sphere{100.0f, PxVector(10, 0, 0)};
    EXPECT_FALSE(shape->intersect(&sphere, &cond, nullptr));
    EXPECT_FALSE(shape->isHit());

    shape->update(mesh_.AsMesh());
    ZtVectorQNGL c;
    ASSERT_TRUE(shape->getPosition(c));
    // The culling spheres reach from x 9 - ... to the box at x 30 (radius |(1, 2, 3)|).
    const float boxR = std::sqrt(14.0f);
    // The sphere at x 10 with radius 1 gives the lower end, 9. The box counts with the sphere
    // around it, not with its face at x 31, so the upper end is 30 + 3.742 = 33.742. The centre is
    // then near x 21.371.
    const float lo = 9.0f, hi = 30.0f + boxR;
    EXPECT_NEAR(c.x, (lo + hi) / 2, 1e-3f);
    // Only a lower limit of about 12.371 is asked for, so bounds that are somewhat larger still
    // pass.
    EXPECT_GE(shape->GetBounds().radius, (hi - lo) / 2);
    ZtQuaternionQNGL q;
    // The rotation reported is the identity, with x 0 and w 1.
    ASSERT_TRUE(shape->getRotation(q));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    // Culling: a ray pointing away from the first placement is skipped.
    EXPECT_TRUE(shape->culling(PxCollisionLine{PxVector(10, 0, 50), PxVector(0, 0, 1)}));
    // True means that the line can be skipped. This one runs down through the bounds, so it has to
    // be kept for the exact tests.
    EXPECT_FALSE(shape->culling(PxCollisionLine{PxVector(10, 0, 50), PxVector(0, 0, -1)}));
}

// A blast reports the centre of the primitive, not a point on its surface, and a normal that
// points from that centre to the centre of the blast.
TEST_F(CharaCollisionTest, ASphereHitHoldsThePrimitivesCentreNormalAndNode)
{
    Chunk chunk = Character();
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    // The nearest point of the capsule's core is (21, 0, 0), at distance 5. That is less than the
    // two radii together, 4.5 + 1, so they touch. The sphere at x 10 is about 12 away and the
    // box's side at x 29 is 8 away across x alone, both out of reach.
    const SAPCollisionSphere blast{4.5f, PxVector(21, 0, 5)};   // the capsule only
    SCollisionCondition cond = Forward();
    SAPCollisionHit hit{};
    // A value that no node here has, so the check shows that the hit really writes the field.
    hit.node = 77;
    ASSERT_TRUE(shape->intersect(&blast, &cond, &hit));
    EXPECT_EQ(hit.node, 2u);
    EXPECT_EQ(hit.flag, 1u);
    EXPECT_TRUE(Near(hit.position, PxVector(20, 0, 0)));
    // From (20, 0, 0) to (21, 0, 5) is (1, 0, 5); divided by its length, sqrt(26), it gives these
    // numbers.
    EXPECT_TRUE(Near(hit.normal, PxVector(0.19611613f, 0, 0.98058068f)));
    const SAPCollisionSphere away{1.0f, PxVector(0, 50, 0)};
    EXPECT_FALSE(shape->intersect(&away, &cond, &hit));
}

// With no records there is nothing to build bounds from. The centre is the origin even though the
// mesh stands at (5, 5, 5), so it does not follow the mesh.
TEST_F(CharaCollisionTest, AnEmptyChunkIsCentredAtTheOriginAndNeverHit)
{
    Chunk chunk(CcdbWrite({}));
    Shape shape(chunk);
    mesh_.MoveTo(5, 5, 5);
    shape->update(mesh_.AsMesh());
    ZtVectorQNGL c;
    shape->getPosition(c);
    EXPECT_TRUE(Near(c, PxVector(0, 0, 0)));
    const PxCollisionLine ray{PxVector(0, 0, 50), PxVector(0, 0, -1)};
    SCollisionCondition cond = Forward();
    EXPECT_FALSE(shape->intersect(&ray, &cond, nullptr));
}

// A quaternion of length zero cannot be normalised. Its record drops out of both ray and blast
// tests, while the record before it keeps working.
TEST_F(CharaCollisionTest, ZeroRotationsAreSkipped)
{
    CcdbRecord noTurn = Rec(CCDB_SHAPE_SPHERE, 2, 1, 0, 0);
    noTurn.rotation[3] = 0.0f;   // (0, 0, 0, 0): no rotation can be made of it
    Chunk chunk(CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 1, 1, 0, 0), noTurn}));
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    SCollisionCondition cond = Forward();
    const PxCollisionLine sphereRay{PxVector(10, 0, 50), PxVector(0, 0, -1)};
    SAPCollisionHit hit{};
    ASSERT_TRUE(shape->intersect(&sphereRay, &cond, &hit));
    EXPECT_EQ(hit.node, 1u);
    const PxCollisionLine atNode2{PxVector(20, 0, 50), PxVector(0, 0, -1)};
    EXPECT_FALSE(shape->intersect(&atNode2, &cond, &hit));
    // Centred on node 2 with radius 2, it would overlap the skipped sphere but stays well clear of
    // the good one at x 10.
    const SAPCollisionSphere sphere{2.0f, PxVector(20, 0, 0)};
    EXPECT_FALSE(shape->intersect(&sphere, &cond, &hit));
}

// A record whose length, offset or rotation is no number (or too large for
// its squares) is left out: it neither takes the shots and blasts aimed at
// the character's other parts nor moves the bounds, and every hit reported
// is a finite point on its ray.
TEST_F(CharaCollisionTest, RecordsWithNumbersThatAreNotFiniteAreLeftOut)
{
    // Besides these, the cases use 3e38, which is still a finite float, but its square is beyond
    // the largest float of about 3.4e38 and becomes infinite. A check of the stored number alone
    // would let it through.
    const float nan = std::nanf(""), inf = INFINITY;
    // The order has to match the fields array in the loop, because the enumerator is used as its
    // index.
    enum Field { L1, L2, L3, OX, OY, OZ, QX, QW };
    const struct {
        PxUint32 shape;
        Field field;
        float value;
    } cases[] = {
        {CCDB_SHAPE_SPHERE, L1, nan},      {CCDB_SHAPE_SPHERE, L1, inf},      {CCDB_SHAPE_SPHERE, L1, -inf},
        {CCDB_SHAPE_SPHERE, L1, 3e38f},    {CCDB_SHAPE_CAPSULE, L1, nan},     {CCDB_SHAPE_CAPSULE, L2, inf},
        {CCDB_SHAPE_CAPSULE, L2, -3e38f},  {CCDB_SHAPE_CYLINDER, L2, nan},    {CCDB_SHAPE_CYLINDER, L1, 3e38f},
        {CCDB_SHAPE_BOX, L1, nan},         {CCDB_SHAPE_BOX, L2, -inf},        {CCDB_SHAPE_BOX, L3, nan},
        {CCDB_SHAPE_BOX, L3, 3e38f},       {CCDB_SHAPE_SPHERE, OX, nan},      {CCDB_SHAPE_CAPSULE, OY, inf},
        {CCDB_SHAPE_BOX, OZ, -inf},        {CCDB_SHAPE_SPHERE, OX, 3e38f},    {CCDB_SHAPE_SPHERE, QX, nan},
        {CCDB_SHAPE_BOX, QW, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " field " << int(c.field) << " = " << c.value);
        // The bad record sits on node 2 at x 20 and is sound apart from the one field overwritten
        // below, so each case tests that field by itself.
        CcdbRecord bad = Rec(c.shape, 2, 1, 2, 1);
        float* fields[] = {&bad.length[0], &bad.length[1], &bad.length[2], &bad.offset[0],
                           &bad.offset[1], &bad.offset[2], &bad.rotation[0], &bad.rotation[3]};
        *fields[c.field] = c.value;
        Chunk chunk(CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 1, 1, 0, 0), bad}));
        Shape shape(chunk);
        shape->update(mesh_.AsMesh());
        // One NaN or infinity taken into the bounds would spread to the radius and the centre and
        // spoil culling for the whole character.
        EXPECT_TRUE(std::isfinite(shape->GetBounds().radius));
        ZtVectorQNGL centre;
        shape->getPosition(centre);
        EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
        SCollisionCondition cond = Forward();
        // The good sphere on node 1 still takes its shot, at its surface.
        const PxCollisionLine atGood{PxVector(10, 0, 50), PxVector(0, 0, -1)};
        SAPCollisionHit hit{};
        ASSERT_TRUE(shape->intersect(&atGood, &cond, &hit));
        EXPECT_EQ(hit.node, 1u);
        EXPECT_TRUE(Near(hit.position, PxVector(10, 0, 1)));
        const SAPCollisionSegment segGood{PxVector(10, 0, 50), PxVector(10, 0, -50)};
        ASSERT_TRUE(shape->intersect(&segGood, &cond, &hit));
        EXPECT_EQ(hit.node, 1u);
        // Shots and blasts beside it, through the bounds, and far from it hit nothing.
        const PxCollisionLine between{PxVector(15, 0, 50), PxVector(0, 0, -1)};
        EXPECT_FALSE(shape->intersect(&between, &cond, &hit));
        const SAPCollisionSegment segBetween{PxVector(15, 0, 50), PxVector(15, 0, -50)};
        EXPECT_FALSE(shape->intersect(&segBetween, &cond, &hit));
        const SAPCollisionSphere blastBetween{1.0f, PxVector(15, 0, 0)};
        EXPECT_FALSE(shape->intersect(&blastBetween, &cond, &hit));
        // Comparisons with NaN are false, so a test that rejects by comparing distances could
        // accept such a record for a shot at any place. That is why shots far from both nodes are
        // tried as well.
        const PxCollisionLine away{PxVector(-60, 40, 50), PxVector(0, 0, -1)};
        EXPECT_FALSE(shape->intersect(&away, &cond, &hit));
        const SAPCollisionSegment segAway{PxVector(-60, 40, 50), PxVector(-60, 40, -50)};
        EXPECT_FALSE(shape->intersect(&segAway, &cond, &hit));
        const SAPCollisionSphere blast{1.0f, PxVector(-60, 40, 0)};
        EXPECT_FALSE(shape->intersect(&blast, &cond, &hit));
    }
}

#if !PX_DEBUG
// The two records to be skipped come first, so the last check also shows that skipping one does
// not end the loop over the rest. A debug build stops on these codes instead.
TEST_F(CharaCollisionTest, UnknownShapeCodesAndRectanglesAreSkippedInRelease)
{
    Chunk chunk(CcdbWrite({Rec(9, 0, 1, 1, 1), Rec(CCDB_SHAPE_RECTANGLE, 0, 4, 4, 0), Rec(CCDB_SHAPE_SPHERE, 1, 1, 0, 0)}));
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    SCollisionCondition cond = Forward();
    // Both odd records are on node 0 with no offset. The ray, the segment and the blast all go
    // through that point, so all three kinds of test have to ignore them.
    const PxCollisionLine origin{PxVector(0, 0, 50), PxVector(0, 0, -1)};
    EXPECT_FALSE(shape->intersect(&origin, &cond, nullptr));
    const SAPCollisionSegment seg{PxVector(0, 0, 50), PxVector(0, 0, -50)};
    EXPECT_FALSE(shape->intersect(&seg, &cond, nullptr));
    const SAPCollisionSphere sphere{2.0f, PxVector(0, 0, 0)};
    EXPECT_FALSE(shape->intersect(&sphere, &cond, nullptr));
    const PxCollisionLine sphereRay{PxVector(10, 0, 50), PxVector(0, 0, -1)};
    SAPCollisionHit hit{};
    ASSERT_TRUE(shape->intersect(&sphereRay, &cond, &hit));
    EXPECT_EQ(hit.node, 1u);
}
#endif

// The ray goes through the middle of the sphere on node 1, where the forward mode does hit, so
// only the mode can cause the miss.
TEST_F(CharaCollisionTest, TestModesOtherThanForwardNeverHitARay)
{
    Chunk chunk = Character();
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    const PxCollisionLine ray{PxVector(10, 0, 50), PxVector(0, 0, -1)};
    // 0x1000F contains the bit of the forward mode as well and still must not hit, so having that
    // bit set is not enough.
    for (PxUint32 method : {0x1u, 0x2u, 0x1000Fu}) {
        SCollisionCondition cond = Condition(method);
        EXPECT_FALSE(shape->intersect(&ray, &cond, nullptr)) << method;
    }
}

// A refused chunk is reported and then treated as no data: the shape can still be built, updated
// and shot at, but it has nothing to hit.
TEST(CharaCollisionData, BrokenChunksLeaveTheShapeWithoutData)
{
    TestMeshReaderScope reader;
    // A header of 16 bytes and two records of 64 make 144 bytes. The first case keeps 12 of them,
    // less than the header; the second keeps 143, one byte short of what the count promises.
    const std::string good = CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 0, 1, 0, 0), Rec(CCDB_SHAPE_SPHERE, 0, 1, 0, 0)});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"shorter than the header", good.substr(0, 12)},
        {"count past the end", good.substr(0, good.size() - 1)},
        {"count above 256", CcdbWrite({Rec(0, 0, 1, 0, 0)}, nullptr, 257)},
        {"huge count", CcdbWrite({Rec(0, 0, 1, 0, 0)}, nullptr, 0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a message from an earlier one cannot satisfy the search.
        PxCaptureOutput out;
        Chunk chunk(c.bytes);
        EXPECT_EQ(CCharaCollisionCheckData(chunk.words.data(), chunk.size), nullptr) << c.name;
        EXPECT_NE(out.Text().find("CCharaCollision: CCDB data broken"), std::string::npos) << c.name;
        Shape shape(chunk);
        TestMesh mesh;
        mesh.MakeNodes(1, 0.0f);
        shape->update(mesh.AsMesh());
        const PxCollisionLine ray{PxVector(0, 0, 50), PxVector(0, 0, -1)};
        SCollisionCondition cond = Forward();
        EXPECT_FALSE(shape->intersect(&ray, &cond, nullptr)) << c.name;
    }
    Chunk chunk(good);
    // Good data comes back as the same pointer, since the chunk is used where it lies.
    EXPECT_EQ(CCharaCollisionCheckData(chunk.words.data(), chunk.size), chunk.Data());
}

// The text goes through the parser and the writer and is then read back through the structure the
// game code uses, which ties the layouts of both together.
TEST(CharaCollisionData, TextFormRoundTripsAndRefusesBadLines)
{
    std::vector<CcdbRecord> records;
    std::string error;
    ASSERT_TRUE(CcdbParseText("# a soldier\nsphere 3 1.5 0 0  0 2 0\nbox 4 1 2 3 0 0 0 0 0.7071068 0 0.7071068\n"
                              "5 1 1 1 1 0 0 0\n",
                              &records, &error))
        << error;
    ASSERT_EQ(records.size(), 3u);
    Chunk chunk(CcdbWrite(records));
    // The comment line makes no record, so the size is 16 + 3 * 64 = 208 bytes.
    ASSERT_EQ(chunk.size, 16u + 3 * 64);
    const SAPCharacterCollisionData* d = chunk.Data();
    EXPECT_EQ(std::memcmp(&d->tag, "CCDB", 4), 0);
    EXPECT_EQ(d->cnt, 3u);
    EXPECT_EQ(d->collision[0].node, 3u);
    EXPECT_EQ(d->collision[0].length1, 1.5f);
    EXPECT_EQ(d->collision[0].offset.y, 2.0f);
    // The first line gives no rotation, and the parser fills in the identity.
    EXPECT_EQ(d->collision[0].rotation.w, 1.0f);
    EXPECT_EQ(d->collision[1].shape, CCDB_SHAPE_BOX);
    EXPECT_EQ(d->collision[1].rotation.y, 0.7071068f);
    // A shape may be given as a number, and the parser does not limit it to the shapes that can be
    // hit; that is left to the collision code.
    EXPECT_EQ(d->collision[2].shape, 5u);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"blob 0 1 0 0 0 0 0\n", "line 1: unknown shape \"blob\""},
        {"\nsphere 0 1 0 0 0 0\n", "line 2: expected SHAPE NODE L1 L2 L3 X Y Z [QX QY QZ QW]"},
        {"sphere 0 1 0 0 0 0 0 1 2\n", "line 1: a rotation takes four numbers"},
        {"sphere 0 1 0 0 0 0 0 0 0 0 1 x\n", "line 1: unexpected \"x\""},
    };
    for (const auto& b : bad) {
        // Emptied so that no case starts with records from an earlier parse.
        records.clear();
        EXPECT_FALSE(CcdbParseText(b.text, &records, &error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

// Record 0 names node 7, but the mesh has only nodes 0 and 1. The record must be dropped, not
// placed on some other node.
TEST(CharaCollisionData, ANodeOutsideTheMeshIsLeftOutInRelease)
{
#if PX_DEBUG
    GTEST_SKIP() << "the debug build stops instead";
#else
    TestMeshReaderScope reader;
    Chunk chunk(CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 7, 1, 0, 0), Rec(CCDB_SHAPE_SPHERE, 1, 1, 0, 0)}));
    Shape shape(chunk);
    TestMesh mesh;
    mesh.MakeNodes(2, 10.0f);
    shape->update(mesh.AsMesh());
    const PxCollisionLine at0{PxVector(0, 0, 50), PxVector(0, 0, -1)};
    SCollisionCondition cond = Forward();
    // With no offset, the bad record would be hit here if it had been put on node 0.
    EXPECT_FALSE(shape->intersect(&at0, &cond, nullptr));
    const PxCollisionLine at10{PxVector(10, 0, 50), PxVector(0, 0, -1)};
    EXPECT_TRUE(shape->intersect(&at10, &cond, nullptr));
#endif
}

#if PX_DEBUG
// Each statement runs in a child process that is expected to die, so the shapes made there need no
// Release.
TEST(CharaCollisionDeathTest, ANodeOutsideTheMeshOrAMissingChunkStops)
{
    TestMeshReaderScope reader;
    Chunk chunk(CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 7, 1, 0, 0)}));
    TestMesh mesh;
    mesh.MakeNodes(2, 10.0f);
    // The constructor does not know the mesh; the node can be checked only once update receives
    // one.
    EXPECT_DEATH((dup2(2, 1), (new CCharaCollision(chunk.words.data(), chunk.size))->update(mesh.AsMesh())),
                 "ASSERT! \"0 <= node && node < shot.m_nNode\" on file .*collision_chara.cpp");
    // This constructor looks the chunk up by bank and entry. No bank has been loaded in this test,
    // so there is no data to find.
    EXPECT_DEATH((dup2(2, 1), new CCharaCollision(3, 0)), "ASSERT! \"data != NULL\" on file .*collision_chara.cpp");
    // A character takes its place from the mesh's nodes, and setting a position directly stops the
    // debug build.
    EXPECT_DEATH((dup2(2, 1), (new CCharaCollision(chunk.words.data(), chunk.size))->setPosition(PxVector(0, 0, 0))),
                 "ASSERT! \"PX_FALSE\" on file .*collision_chara.h");
}

// The first record is valid and only the second has the odd code, so update has to examine the
// records beyond the first to stop.
TEST(CharaCollisionDeathTest, AShapeCodeOutsideZeroToThreeStopsTheUpdate)
{
    TestMeshReaderScope reader;
    TestMesh mesh;
    mesh.MakeNodes(2, 10.0f);
    for (const PxUint32 code : {PxUint32(CCDB_SHAPE_RECTANGLE), 9u}) {
        Chunk chunk(CcdbWrite({Rec(CCDB_SHAPE_SPHERE, 1, 1, 0, 0), Rec(code, 0, 1, 1, 1)}));
        EXPECT_DEATH((dup2(2, 1), (new CCharaCollision(chunk.words.data(), chunk.size))->update(mesh.AsMesh())),
                     "ASSERT! \"0\" on file .*collision_chara.cpp")
            << code;
    }
}
#endif

}  // namespace

#if PX_DEBUG
// What one debug drawing queues in a fresh environment: its entries and the
// primitive colour it leaves.
struct Drawn {
    PxSint32 entries;
    PxUint32 colour;
};
// Each drawing gets its own environment, so the counts of two calls can be compared. The
// environment is detached before it goes out of scope, and its counters can still be read after
// that.
template <class Draw>
Drawn DrawInto(Draw draw)
{
    DvEnv env(64);
    DvEnvSet(&env);
    draw();
    DvEnvSet(nullptr);
    return {env.GetEntryNum(), env.GetPrimitiveColor()};
}

// The debug drawings: every record green, red once the shape is hit; the hit
// drawing shows only the record of the node that was hit, in red.
TEST_F(CharaCollisionTest, TheDrawingsTurnRedOnAHitAndShowTheHitNodeAlone)
{
    // The drawings need this rig, so it is set up before the first of them and lives until the
    // test ends.
    DrawingRig rig;
    ASSERT_TRUE(rig.Ok());
    Chunk chunk = Character();
    Shape shape(chunk);
    shape->update(mesh_.AsMesh());
    EXPECT_EQ(DrawInto([&] { shape->drawHit(); }).entries, 0);   // no hit yet
    const Drawn all = DrawInto([&] { shape->drawShape(); });
    EXPECT_EQ(all.colour, 0xFF80FF80u);
    SCollisionCondition cond = Forward();
    SAPCollisionHit hit{};
    // At x 20 the ray meets the middle of the capsule, the only record on node 2, so the drawing
    // of the hit should contain that one record out of four.
    const PxCollisionLine ray{PxVector(20, 0, 10), PxVector(0, 0, -1)};   // the capsule on node 2
    ASSERT_TRUE(shape->intersect(&ray, &cond, &hit));
    ASSERT_EQ(hit.node, 2u);
    const Drawn hitAll = DrawInto([&] { shape->drawShape(); });
    EXPECT_EQ(hitAll.colour, 0xFFFF8080u);
    // A hit changes the colour only; the same records are drawn.
    EXPECT_EQ(hitAll.entries, all.entries);
    const Drawn hitNode = DrawInto([&] { shape->drawHit(); });
    EXPECT_EQ(hitNode.colour, 0xFFFF8080u);
    EXPECT_GT(hitNode.entries, 0);
    EXPECT_LT(hitNode.entries, all.entries);
    // The frame's reset clears the flag, not the last hit: it stays drawn.
    shape->setHit(0);
    // The full drawing follows the flag and is green again, while the drawing of the hit relies on
    // the stored hit and still queues the same entries.
    EXPECT_EQ(DrawInto([&] { shape->drawShape(); }).colour, 0xFF80FF80u);
    EXPECT_EQ(DrawInto([&] { shape->drawHit(); }).entries, hitNode.entries);
}
#endif
