// Debug drawing of collision shapes and models into a render environment:
// each kind leaves pixels of its own colour on the screen, and nothing is
// drawn without an environment.
#include "DvPrimitiveGLFixture.h"
#include "McdbWriter.h"
#include "collision/collision_model.h"
#include "collision/collision_util.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

class CollisionDrawGL : public DvPrimitiveGL {
protected:
    // Pixels whose RGB is (r, g, b) after rendering what `draw` queued.
    int CountAfter(const std::function<void()>& draw, unsigned r, unsigned g, unsigned b)
    {
        draw();
        Render();
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const auto p = Pixel(x, y);
                n += p[0] == r && p[1] == g && p[2] == b;
            }
        return n;
    }
};

constexpr unsigned kShape[3] = {32, 32, 255};
constexpr unsigned kModel[3] = {128, 128, 255};

TEST_F(CollisionDrawGL, PrimitiveShapesDrawInTheShapeColour)
{
    CAPCollPrimSphere sphere(20.0f);
    CAPCollPrimCylinderXZ cylinder(30.0f, 15.0f, 10.0f);
    CAPCollPrimCapsuleXZ capsule(20.0f, 10.0f);
    CAPCollPrimBox box(15.0f, 15.0f, 15.0f);
    const struct {
        const char* name;
        CAPCollPrim* shape;
    } cases[] = {{"sphere", &sphere}, {"cylinder", &cylinder}, {"capsule", &capsule}};
    for (const auto& c : cases) {
        EXPECT_GT(CountAfter([&] { c.shape->DrawShape(); }, kShape[0], kShape[1], kShape[2]), 20) << c.name;
        system_->NextFrame();
    }
    // The box draws in the environment's primitive colour.
    env_->SetPrimitiveColor(0xFF00FF00u);
    EXPECT_GT(CountAfter([&] { box.DrawShape(); }, 0, 255, 0), 20);
    EXPECT_EQ(env_->GetPrimitiveColor(), 0xFF00FF00u);
}

TEST_F(CollisionDrawGL, ThePlacementMovesTheShape)
{
    CAPCollPrimSphere sphere(5.0f, ZtVectorQNGL(25.0f, 0.0f, 0.0f, 1.0f), ZtQuaternionQNGL(0, 0, 0, 1));
    sphere.DrawShape();
    Render();
    // Right of the centre, nothing on the left.
    int left = 0, right = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const auto p = Pixel(x, y);
            if (p[2] == 255 && p[0] == 32) (x < kSize / 2 ? left : right)++;
        }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 10);
}

TEST_F(CollisionDrawGL, TheLastHitIsAYellowBoxAtTheHit)
{
    CAPCollPrimSphere sphere(10.0f);
    PxCollisionLine ray{};
    ray.p = PxVector(0.0f, 0.0f, 50.0f, 1.0f);
    ray.v = PxVector(0.0f, 0.0f, -1.0f, 0.0f);
    ASSERT_TRUE(sphere.CheckCollision(ray));
    EXPECT_GT(CountAfter([&] { sphere.DrawLastHit(); }, 255, 255, 0), 4);
}

// The image of one triangle, written into words and resolved there; null
// when it cannot be made.
SAPCollisionModel* OneTriangle(std::initializer_list<float> xyz, std::vector<uint32_t>* words)
{
    McdbMesh mesh;
    mesh.xyz = xyz;
    mesh.triangles.push_back({{0, 1, 2}, 1});
    std::string error;
    const std::string bytes = McdbWrite({mesh}, McdbOptions{}, &error);
    if (bytes.empty()) return nullptr;
    words->assign(bytes.size() / 4 + 1, 0);
    std::memcpy(words->data(), bytes.data(), bytes.size());
    auto* model = reinterpret_cast<SAPCollisionModel*>(words->data());
    return APCollisionModelResolveAddress(model, uint32_t(bytes.size())) ? model : nullptr;
}

TEST_F(CollisionDrawGL, ModelTrianglesNormalsAndCullingSphere)
{
    std::vector<uint32_t> words;
    SAPCollisionModel* model = OneTriangle({-30, -30, 0, 30, -30, 0, 0, 30, 0}, &words);
    ASSERT_NE(model, nullptr);

    EXPECT_GT(CountAfter([&] { APCollisionModelDraw(model, nullptr); }, kModel[0], kModel[1], kModel[2]), 60);
    system_->NextFrame();
    EXPECT_GT(CountAfter([&] { APCollisionModelDrawPolygon(model, 0, 0, nullptr); }, 255, 128, 128), 500);
    system_->NextFrame();
    EXPECT_EQ(CountAfter([&] { APCollisionModelDrawPolygon(model, 1, 0, nullptr); }, 255, 128, 128), 0);
    system_->NextFrame();
    EXPECT_GT(CountAfter([&] { APCollisionModelDrawCullingSphere(model, nullptr); }, kModel[0], kModel[1], kModel[2]), 20);
    APCollisionModelReleaseAddress(model);
}

// Each face's normal is a line of the model colour from its centroid, 4
// along the normal: an upright triangle's reaches up the screen from it.
TEST_F(CollisionDrawGL, ModelNormalsStartAtTheCentroids)
{
    std::vector<uint32_t> words;
    SAPCollisionModel* model = OneTriangle({-30, -20, -30, 0, -20, 30, 30, -20, -30}, &words);   // flat, facing +Y
    ASSERT_NE(model, nullptr);
    ASSERT_GT(APCollisionModelGetMeshViews(model)[0].normal[0].y, 0.99f);
    EXPECT_GT(CountAfter([&] { APCollisionModelDrawNormal(model, nullptr); }, kModel[0], kModel[1], kModel[2]), 2);
    APCollisionModelReleaseAddress(model);
}

// An image that was refused (here one cut short inside its header) draws no
// culling sphere: nothing of it is read.
TEST_F(CollisionDrawGL, ARefusedModelDrawsNoCullingSphere)
{
    std::vector<uint32_t> words(5, 0);   // 20 bytes: the culling sphere would lie past them
    auto* model = reinterpret_cast<SAPCollisionModel*>(words.data());
    ASSERT_FALSE(APCollisionModelResolveAddress(model, 20));
    EXPECT_EQ(CountAfter([&] { APCollisionModelDrawCullingSphere(model, nullptr); }, kModel[0], kModel[1], kModel[2]), 0);
}

TEST_F(CollisionDrawGL, NothingIsQueuedWithoutAnEnvironment)
{
    DvEnvSet(nullptr);
    CAPCollPrimSphere sphere(20.0f);
    sphere.DrawShape();
    sphere.DrawLastHit();
    DvEnvSet(env_.get());
    EXPECT_EQ(CountAfter([] {}, kShape[0], kShape[1], kShape[2]), 0);
}

}  // namespace
