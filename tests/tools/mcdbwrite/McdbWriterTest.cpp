// The MCDB writer: its text form, and the invariants of the images it writes
// as the collision library reads them.
#include "McdbWriter.h"
#include "collision/collision_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// Two meshes in one text, followed by lines that must be refused. Vertex numbers start again at 0
// in each mesh, and the fourth number of a triangle is its material, which may be left out.
TEST(McdbParseText, ReadsMeshesAndRefusesBadLines)
{
    std::vector<McdbMesh> meshes;
    std::string error;
    ASSERT_TRUE(McdbParseText("# a wall\nmesh two-sided\nv 0 0 0\nv 1 0 0 # x\nv 0 1 0\nf 0 1 2 9\n"
                              "mesh\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 0 2 1\n",
                              &meshes, &error))
        << error;
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_TRUE(meshes[0].twoSided);
    EXPECT_FALSE(meshes[1].twoSided);
    ASSERT_EQ(meshes[0].triangles.size(), 1u);
    EXPECT_EQ(meshes[0].triangles[0].material, 9u);
    EXPECT_EQ(meshes[1].triangles[0].v[1], 2u);
    // Coordinates lie in one flat list, three to a vertex, so index 3 is the x of the second
    // vertex.
    EXPECT_FLOAT_EQ(meshes[0].xyz[3], 1.0f);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"v 0 0 0\n", "line 1: \"v\" before the first mesh"},
        {"mesh\nv 0 0\n", "line 2: a vertex needs X Y Z"},
        {"mesh\nv 0 0 0\nf 0 0 1\n", "line 3: a triangle names a vertex not given before it"},
        {"mesh\nv 0 0 0\nf 0 0 -1\n", "line 3: a triangle names a vertex not given before it"},
        {"mesh one-sided\n", "line 1: unknown mesh option \"one-sided\""},
        {"mesh\nquad 0 1 2 3\n", "line 2: unknown item \"quad\""},
        {"mesh\nv 0 0 0 7\n", "line 2: unexpected \"7\""},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(McdbParseText(b.text, &meshes, &error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(McdbWrite, ImagesHoldWhatTheQueriesRelyOn)
{
    McdbMesh m;
    m.xyz = {1, 0, 0, 4, 0, 0, 1, 3, 2};
    m.triangles.push_back({{0, 1, 2}, 5});
    std::string error;
    const std::string bytes = McdbWrite({m}, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    EXPECT_EQ(std::memcmp(bytes.data(), "MCDB", 4), 0);
    // The model is used in place, so the bytes are copied into storage aligned for 32-bit words.
    // The extra word leaves room for a size that is not a multiple of four, and the buffer must
    // outlive the model.
    std::vector<uint32_t> words(bytes.size() / 4 + 1);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    auto* model = reinterpret_cast<SAPCollisionModel*>(words.data());
    ASSERT_TRUE(APCollisionModelResolveAddress(model, uint32_t(bytes.size())));
    const SAPCollisionMeshView& v = APCollisionModelGetMeshViews(model)[0];
    // n = unit((V2 - V1) x (V3 - V1)) = unit((3, 0, 0) x (0, 3, 2)) = (0, -2, 3) / sqrt(13).
    const float k = 1.0f / std::sqrt(13.0f);
    EXPECT_NEAR(v.normal[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.normal[0].y, -2.0f * k, 1e-6f);
    EXPECT_NEAR(v.normal[0].z, 3.0f * k, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        const PxVector& p = v.vertex[i];
        // For this triangle d is 0: the third corner (1, 3, 2) gives (-2 * 3 + 3 * 2) / sqrt(13) =
        // 0.
        EXPECT_NEAR(v.normal[0].x * p.x + v.normal[0].y * p.y + v.normal[0].z * p.z, v.distance[0], 1e-5f)
            << "every corner lies on the plane n . x = d";
    }
    // The signs fix the direction of the edges: the first runs from V1 to V2, the second rises to
    // V3 and the third comes back down from it.
    EXPECT_FLOAT_EQ(v.edge[0].edge1.x, 3.0f);
    EXPECT_FLOAT_EQ(v.edge[0].edge2.y, 3.0f);
    EXPECT_FLOAT_EQ(v.edge[0].edge3.z, -2.0f);
    EXPECT_EQ(v.polygon[0].material, 5u);
    for (int i = 0; i < 3; ++i) {
        const PxVector& p = v.vertex[i];
        const float dx = p.x - v.cullingcenter.x, dy = p.y - v.cullingcenter.y, dz = p.z - v.cullingcenter.z;
        // No tolerance is allowed here, because a sphere even slightly too small could make a
        // query skip a triangle it should test.
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), v.cullingradius) << "vertex " << i;
    }
    APCollisionModelReleaseAddress(model);

    McdbMesh broken = m;
    // Three vertices have the numbers 0 to 2, so 3 is the first one out of range. The writer
    // reports a failure by returning an empty string.
    broken.triangles[0].v[2] = 3;
    EXPECT_TRUE(McdbWrite({broken}, &error).empty());
    EXPECT_EQ(error, "mesh 0: triangle names a missing vertex");
    EXPECT_TRUE(McdbWrite(std::vector<McdbMesh>(257), &error).empty());
}
