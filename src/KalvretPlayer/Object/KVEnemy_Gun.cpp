// Node matrices of an object in the object runtime's frame.
#include "KVEnemy_Gun.h"

#include "BaseObject.h"
#include "DvMatrixShot.h"
#include "KalvretActionMesh.h"
#include "KalvretAssert.h"
#include "Mesh.h"
#include "PxMatrix.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace {

// S x M x S with S = diag(1, 1, -1, 1): the mesh library's frame to the
// object runtime's mirrored Z (element 11 stays: the last row is 0, 0, 0, 1).
void MirrorZ(PxMatrix* m)
{
    for (int e : {2, 6, 8, 9, 14}) m->m[e] = -m->m[e];
}

}  // namespace

void GetBoneMatrix(BaseObject* pParentObj, MUMATRIX* pResult, const MUVECTOR& OffSet, int BoneNum)
{
    // Every caller passes a fixed node of its own model: one the model lacks
    // would read past the matrix shot.
    KalvretActionMesh* actionMesh = pParentObj ? pParentObj->GetActionMesh() : nullptr;
    CMesh* mesh = actionMesh ? actionMesh->GetCMesh() : nullptr;
    const DvQnMatrixShot* shot = mesh ? mesh->GetMatrixShot() : nullptr;
    KALVRET_ASSERT(shot && BoneNum >= 0 && BoneNum < shot->m_nNode, "GetBoneMatrix : Bone = %d", BoneNum);

    PxMatrix a = shot->m_pMtxList[BoneNum];
    PxMatrix w = *mesh->GetWorldMatrix();
    MirrorZ(&a);
    MirrorZ(&w);
    PxMatrixMul(w, a);
    PxMatrix c;
    PxMatrixInit(c);
    c.m[0] = c.m[10] = -1.0f;   // a half turn about Y
    c.m[12] += OffSet.x;
    c.m[13] += OffSet.y;
    c.m[14] += OffSet.z;
    PxMatrixMul(w, c);
    static_assert(sizeof pResult->m == sizeof w.m);
    std::memcpy(pResult->m, w.m, sizeof w.m);
}

}  // namespace Kalvret::NativeData
