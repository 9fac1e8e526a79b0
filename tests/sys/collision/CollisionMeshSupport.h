// Generated poses for the collision shapes: a test mesh is a world matrix, a
// switch and node matrices, handed to the shapes through the collision
// mesh reader as if it were a CMesh. The reader is installed for the
// fixture's lifetime.
#pragma once
#include "PxMatrix.h"
#include "collision/collision_shape.h"

#include <gtest/gtest.h>

#include <vector>

struct TestMesh {
    bool                  enabled = true;
    PxMatrix              world = PX_UNIT_MATRIX;
    std::vector<PxMatrix> nodes;

    CMesh* AsMesh() { return reinterpret_cast<CMesh*>(this); }
    static TestMesh* From(CMesh* mesh) { return reinterpret_cast<TestMesh*>(mesh); }

    void MoveTo(float x, float y, float z)
    {
        PxMatrixUnit(world);
        PxMatrixSetTranslate(world, PxVector(x, y, z));
    }
    // n nodes, node i translated by (i * step, 0, 0) in the model frame.
    void MakeNodes(int n, float step)
    {
        nodes.assign(size_t(n), PX_UNIT_MATRIX);
        for (int i = 0; i < n; ++i) PxMatrixSetTranslate(nodes[size_t(i)], PxVector(float(i) * step, 0.0f, 0.0f));
    }
};

inline PxBool TestMeshIsEnabled(CMesh* mesh) { return TestMesh::From(mesh)->enabled ? PX_TRUE : PX_FALSE; }
inline void TestMeshGetPose(CMesh* mesh, CollisionMeshPose* pose)
{
    TestMesh* m = TestMesh::From(mesh);
    pose->world = &m->world;
    pose->nodes = m->nodes.empty() ? nullptr : m->nodes.data();
    pose->nodeCount = PxSint32(m->nodes.size());
}
inline const CollisionMeshReader kTestMeshReader = {&TestMeshIsEnabled, &TestMeshGetPose};

class TestMeshReaderScope {
public:
    TestMeshReaderScope() { CollisionSetMeshReader(&kTestMeshReader); }
    ~TestMeshReaderScope() { CollisionSetMeshReader(nullptr); }
};

// A condition as the game's callers fill it.
inline SCollisionCondition Condition(PxUint32 method, PxUint32 flag = 0, PxUint32 objid = 0, PxUint16 type = 0)
{
    SCollisionCondition c{};
    c.flag = flag;
    c.objid = objid;
    c.type = type;
    c.method = method;
    c.usage = ~0u;
    c.coefficient = 0.0f;
    return c;
}
