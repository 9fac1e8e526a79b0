// How the collision shapes read a CMesh: its switch, its world matrix and
// the node matrices of its matrix shot (none while it has no shot).
#include "DvMatrixShot.h"
#include "Mesh.h"
#include "collision/collision_shape.h"

namespace {

PxBool CMeshIsEnabled(CMesh* mesh) { return mesh->GetEnable(); }

void CMeshGetPose(CMesh* mesh, CollisionMeshPose* pose)
{
    pose->world = mesh->GetWorldMatrix();
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    pose->nodes = shot ? shot->m_pMtxList : nullptr;
    pose->nodeCount = shot ? shot->m_nNode : 0;
}

}  // namespace

const CollisionMeshReader kCMeshReader = {&CMeshIsEnabled, &CMeshGetPose};
