// Polygon-model and primitive shapes: first against nearest polygon, the
// reverse test mode, spheres never hitting them, a model following a moving
// mesh, and the primitive wrapper.
#include "CollisionMeshSupport.h"
#include "CollisionTestSupport.h"
#include "DvEnv.h"
#include "McdbWriter.h"
#include "collision/collision_shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// A square in the plane z (facing +z), side 2 * half, centred on (cx, 0).
void Square(McdbMesh& m, float z, float half, uint32_t material, float cx = 0.0f)
{
    // Index of the first new corner, with three floats per corner: 0 for the first square in a
    // mesh and 4 for the second. It lets several squares share one vertex list.
    const uint32_t b = uint32_t(m.xyz.size() / 3);
    // The corners run counter-clockwise seen from +z, which makes +z the front side.
    m.xyz.insert(m.xyz.end(), {cx - half, -half, z, cx + half, -half, z, cx + half, half, z, cx - half, half, z});
    m.triangles.push_back({{b, b + 1, b + 2}, material});
    m.triangles.push_back({{b, b + 2, b + 3}, material});
}

// Keeps the model image in memory for a test. Model() points into words, so the tests declare the
// Image before the shapes made from it, and it is destroyed after them.
struct Image {
    std::vector<uint32_t> words;
    PxUint32 size;
    explicit Image(const std::vector<McdbMesh>& meshes)
    {
        const std::string bytes = McdbWrite(meshes);
        size = PxUint32(bytes.size());
        // Dividing by 4 and adding 1 always gives enough words: 10 bytes take 3, and 8 bytes also
        // take 3 with one to spare. size keeps the exact number of bytes.
        words.resize(bytes.size() / 4 + 1);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    SAPCollisionModel* Model() { return reinterpret_cast<SAPCollisionModel*>(words.data()); }
};

// Two squares along the ray: the far one (z 0, material 1) comes first in
// the image, the near one (z 5, material 2) second.
Image TwoLayers()
{
    McdbMesh m;
    Square(m, 0.0f, 4.0f, 1);
    Square(m, 5.0f, 4.0f, 2);
    return Image({m});
}

// Shapes are ended with Release rather than delete, and this does it when the scope is left, even
// after a failed ASSERT. It must not be copied, as each copy would release the same shape.
template <class Shape>
struct Owned {
    Shape* p;
    explicit Owned(Shape* s) : p(s) {}
    ~Owned() { p->Release(); }
    Shape* operator->() { return p; }
};

TEST(CollisionShape, PlainModelsTakeTheFirstPolygonAndZTestTheNearest)
{
    Image image = TwoLayers();
    Owned<CModelCollision> plain(CModelCollision::create(image.Model(), image.size));
    Owned<CModelZTestCollision> ztest(CModelZTestCollision::create(image.Model(), image.size));
    SCollisionCondition cond = Condition(0);
    // The ray passes through both squares and reaches z 5 first. The plain model still answers
    // material 1, because the square at z 0 comes first in the image; only the z-test model
    // compares depths and answers 2.
    const PxCollisionLine ray{PxVector(1, 1, 20), PxVector(0, 0, -1)};
    const SAPCollisionSegment seg{PxVector(1, 1, 20), PxVector(1, 1, -20)};
    const struct {
        Collision* shape;
        PxUint32 material;
    } cases[] = {{plain.p, 1}, {ztest.p, 2}};
    for (const auto& c : cases) {
        SAPCollisionHit hit{};
        ASSERT_TRUE(c.shape->intersect(&ray, &cond, &hit));
        EXPECT_EQ(hit.material, c.material);
        ASSERT_TRUE(c.shape->intersect(&seg, &cond, &hit));
        EXPECT_EQ(hit.material, c.material);
        EXPECT_EQ(c.shape->getType(), COLTYPE_MESH);
        // intersect reports through its result and the hit record. The shape's own flag is left
        // alone.
        EXPECT_FALSE(c.shape->isHit());
    }
    // Without a condition the answer is no hit, although this very ray has just hit with one.
    EXPECT_FALSE(plain->intersect(&ray, nullptr, nullptr));
}

TEST(CollisionShape, OnlyModelsAnswerTheReverseModeAndNothingHereAnswersSpheres)
{
    Image image = TwoLayers();
    Owned<CModelZTestCollision> model(CModelZTestCollision::create(image.Model(), image.size));
    Owned<CSphereCollision> sphere(CSphereCollision::create(2.0f));
    const PxCollisionLine fromBehind{PxVector(1, 1, -20), PxVector(0, 0, 1)};
    // Method 1 tests the back faces. The squares face +z, so a ray coming up from z -20 sees only
    // their backs, and the one at z 0 is the nearer.
    SCollisionCondition reverse = Condition(1);
    SAPCollisionHit hit{};
    ASSERT_TRUE(model->intersect(&fromBehind, &reverse, &hit));
    EXPECT_EQ(hit.material, 1u);   // the nearest back face from below
    EXPECT_FALSE(sphere->intersect(&fromBehind, &reverse, &hit));
    SCollisionCondition forward = Condition(0);
    // The sphere ignores the ray in reverse mode only. In mode 0 it is hit, since the ray passes
    // about 1.41 from the centre and the radius is 2.
    EXPECT_TRUE(sphere->intersect(&fromBehind, &forward, &hit));
    SCollisionCondition other = Condition(2);
    // Any mode other than 0 and 1 tried here finds nothing; it does not fall back to the forward
    // test.
    EXPECT_FALSE(model->intersect(&fromBehind, &other, &hit));

    // Radius 50 about the origin covers both shapes completely, so the two misses below are not a
    // matter of distance.
    const SAPCollisionSphere blast{50.0f, PxVector(0, 0, 0)};
    EXPECT_FALSE(model->intersect(&blast, &forward, &hit));
    EXPECT_FALSE(sphere->intersect(&blast, &forward, &hit));
}

TEST(CollisionShape, AModelFollowsAMovingMeshBothWays)
{
    TestMeshReaderScope reader;
    Image image = TwoLayers();
    Owned<CModelZTestCollision> model(CModelZTestCollision::create(image.Model(), image.size));
    TestMesh mesh;
    mesh.MoveTo(100, 0, 0);
    // 16384 is a quarter of the 65536 units in a full turn.
    PxMatrixRotateY(mesh.world, 16384);   // a quarter turn: the model's +z faces +x
    model->update(mesh.AsMesh());
    SCollisionCondition cond = Condition(0);
    const PxCollisionLine ray{PxVector(120, 1, 1), PxVector(-1, 0, 0)};
    SAPCollisionHit hit{};
    ASSERT_TRUE(model->intersect(&ray, &cond, &hit));
    EXPECT_EQ(hit.material, 2u);
    // The near square stood at z 5. The turn takes that to x 5 and the mesh's place adds 100,
    // which gives x 105 with the normal along +x.
    EXPECT_TRUE(Near(hit.position, PxVector(105, 1, 1), 1e-3f));
    EXPECT_TRUE(Near(hit.normal, PxVector(1, 0, 0), 1e-3f));
    const PxCollisionLine atOrigin{PxVector(1, 1, 20), PxVector(0, 0, -1)};
    // The old place at the origin has to be empty after the move.
    EXPECT_FALSE(model->intersect(&atOrigin, &cond, &hit));
}

// setPosition and setRotation keep their values and build the placement
// anew, also after a mesh gave it its matrices.
TEST(CollisionShape, AModelMovedAndTurnedByHandIsHitWhereItWasPut)
{
    TestMeshReaderScope reader;
    Image image = TwoLayers();
    Owned<CModelZTestCollision> model(CModelZTestCollision::create(image.Model(), image.size));
    TestMesh mesh;
    mesh.MoveTo(100, 0, 0);
    // First the model takes its matrices from a mesh at x 100. The setters that follow must
    // replace them, or the ray at x 1 would find nothing.
    model->update(mesh.AsMesh());
    model->setPosition(PxVector(0, 0, -30));
    SCollisionCondition cond = Condition(0);
    const PxCollisionLine down{PxVector(1, 1, 20), PxVector(0, 0, -1)};
    SAPCollisionHit hit{};
    ASSERT_TRUE(model->intersect(&down, &cond, &hit));
    EXPECT_EQ(hit.material, 2u);   // the near square, z 5 - 30
    EXPECT_TRUE(Near(hit.position, PxVector(1, 1, -25), 1e-3f));
    // Half a turn about y: both squares face down, the near one lowest.
    model->setRotation(ZtQuaternionQNGL(0, 1, 0, 0));
    // The half turn changes the sign of z about the centre at -30, so the squares now lie at -35
    // and -30 and face down. A ray from above meets only their backs.
    EXPECT_FALSE(model->intersect(&down, &cond, &hit));
    const PxCollisionLine up{PxVector(1, 1, -100), PxVector(0, 0, 1)};
    ASSERT_TRUE(model->intersect(&up, &cond, &hit));
    EXPECT_EQ(hit.material, 2u);
    // Coming from below, the ray reaches the near square first: -30 - 5 = -35.
    EXPECT_TRUE(Near(hit.position, PxVector(1, 1, -35), 1e-3f));
    EXPECT_TRUE(Near(hit.normal, PxVector(0, 0, -1), 1e-3f));
    ZtVectorQNGL pos, centre;
    ZtQuaternionQNGL rot;
    ASSERT_TRUE(model->getPosition(pos));
    ASSERT_TRUE(model->getSortCenter(centre));
    ASSERT_TRUE(model->getRotation(rot));
    // The turn kept the position set before it, and the sort centre is that same position.
    EXPECT_TRUE(Near(pos, PxVector(0, 0, -30)));
    EXPECT_TRUE(Near(centre, PxVector(0, 0, -30)));
    EXPECT_EQ(rot.y, 1.0f);
    EXPECT_EQ(rot.w, 0.0f);
}

TEST(CollisionShape, PrimitivesFollowTheirMeshAndKeepAHitFlag)
{
    TestMeshReaderScope reader;
    Owned<CXZCapsuleCollision> capsule(CXZCapsuleCollision::create(4.0f, 1.0f));
    TestMesh mesh;
    mesh.MoveTo(0, 0, -30);
    capsule->update(mesh.AsMesh());
    ZtVectorQNGL pos;
    ASSERT_TRUE(capsule->getPosition(pos));
    EXPECT_TRUE(Near(pos, PxVector(0, 0, -30)));
    SCollisionCondition cond = Condition(0);
    const PxCollisionLine ray{PxVector(0, 1.5f, 0), PxVector(0, 0, -1)};
    SAPCollisionHit hit{};
    ASSERT_TRUE(capsule->intersect(&ray, &cond, &hit));
    // Height 4 gives a straight part from y -2 to 2. The ray at y 1.5 therefore meets the round
    // side, one radius in front of the centre: -30 + 1 = -29.
    EXPECT_TRUE(Near(hit.position, PxVector(0, 1.5f, -29)));
    EXPECT_FALSE(capsule->isHit());   // only setHit changes it
    capsule->setHit(1);
    EXPECT_TRUE(capsule->isHit());
    EXPECT_FALSE(capsule->culling(ray));
    // True means that the ray cannot hit and the shape may be left out. At y 40 it passes far
    // outside anything of this size.
    EXPECT_TRUE(capsule->culling(PxCollisionLine{PxVector(0, 40, 0), PxVector(0, 0, -1)}));
    EXPECT_EQ(capsule->getType(), COLTYPE_PRIM);
    // Two shapes never share an id here, which is what lets a query skip exactly one object. The
    // temporary box lives to the end of the statement, so its id is read in time.
    EXPECT_NE(capsule->GetObjectId(), Owned<CBoxCollision>(CBoxCollision::create(1.0f, 1.0f, 1.0f))->GetObjectId());
}

#if PX_DEBUG
TEST(CollisionShape, APolygonCountIsTheSumOverTheMeshes)
{
    McdbMesh a, b;
    for (int i = 0; i < 5; ++i) Square(a, float(i), 1.0f, 1);
    for (int i = 0; i < 10; ++i) Square(b, float(i), 1.0f, 1);
    Image image({a, b});
    Owned<CModelCollision> model(CModelCollision::create(image.Model(), image.size));
    // Two triangles to a square: 5 squares give 10 and 10 squares give 20, together 30.
    EXPECT_EQ(model->getPrimitiveCount(), 30u);
    Owned<CSphereCollision> sphere(CSphereCollision::create(1.0f));
    EXPECT_EQ(sphere->getPrimitiveCount(), 1u);
}

TEST(CollisionShapeDeathTest, AReverseSegmentTestOnAModelStops)
{
    Image image = TwoLayers();
    const SAPCollisionSegment seg{PxVector(1, 1, 20), PxVector(1, 1, -20)};
    SCollisionCondition reverse = Condition(1);
    // Reverse mode exists for rays but not for segments on a model. The shape is made inside the
    // statement and needs no Release, because the child process ends there.
    EXPECT_DEATH((dup2(2, 1), CModelZTestCollision::create(image.Model(), image.size)->intersect(&seg, &reverse, nullptr)),
                 "ASSERT! \"0\" on file .*collision_shape.cpp");
}
#endif

}  // namespace

#if PX_DEBUG
// The debug drawings: a plain model draws the polygon of its last hit once,
// the z-test variant keeps no hit to draw.
TEST(CollisionShape, APlainModelDrawsItsHitPolygonOnceAndAZTestModelNever)
{
    DrawingRig rig;
    ASSERT_TRUE(rig.Ok());
    Image image = TwoLayers();
    Owned<CModelCollision> plain(CModelCollision::create(image.Model(), image.size));
    Owned<CModelZTestCollision> ztest(CModelZTestCollision::create(image.Model(), image.size));
    SCollisionCondition cond = Condition(0);
    const PxCollisionLine ray{PxVector(1, 1, 20), PxVector(0, 0, -1)};
    {
        DvEnv env(64);
        DvEnvSet(&env);
        // Both shapes get a real hit first, so the empty drawing of the z-test model cannot be put
        // down to a missing hit.
        for (Collision* shape : {static_cast<Collision*>(plain.p), static_cast<Collision*>(ztest.p)}) {
            SAPCollisionHit hit{};
            ASSERT_TRUE(shape->intersect(&ray, &cond, &hit));
        }
        // Drawn before the plain model, while the pass is still empty, so a count of 0 is proof
        // enough.
        ztest->drawHit();
        EXPECT_EQ(env.GetEntryNum(), 0);
        plain->drawHit();
        const PxSint32 once = env.GetEntryNum();
        EXPECT_GT(once, 0);
        plain->drawHit();
        // The first drawing used up the hit, so the second one adds no entry.
        EXPECT_EQ(env.GetEntryNum(), once);
        // The pass is local to this block, so it must not stay current after the block ends.
        DvEnvSet(nullptr);
    }
}
#endif
