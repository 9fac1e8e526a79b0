// How the collision shapes read a CMesh: its switch, its world matrix and
// the node matrices of its matrix shot.
#include "Mesh.h"
#include "collision/collision_shape.h"

namespace {

PxBool CMeshIsEnabled(CMesh* mesh) { return mesh->GetEnable(); }

void CMeshGetPose(CMesh* mesh, CollisionMeshPose* pose)
{
    pose->world = mesh->GetWorldMatrix();
    // The matrix shot's layout (m_nNode, m_pMtxList) comes with the shot
    // functions of the render system; until then a mesh gives no node matrices.
    pose->nodes = nullptr;
    pose->nodeCount = 0;
}

}  // namespace

const CollisionMeshReader kCMeshReader = {&CMeshIsEnabled, &CMeshGetPose};
