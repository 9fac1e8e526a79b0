// The inverse-kinematics controller as a mesh sees it: reference-counted,
// set up once for the mesh it is attached to and run after every node-matrix
// calculation while the mesh has IK enabled.
#pragma once
#include "ReferenceBase.h"

class CMesh;

// Seam: the inverse-kinematics solver derives from this and fills both calls.
class IKControler : public ReferenceBase {
public:
    // Called once by CMesh::SetIKControler; the mesh outlives the attachment.
    virtual void Setup(CMesh* pMesh) = 0;
    // Works on the mesh's posture and matrix shots, after they are computed.
    virtual void Update() = 0;

protected:
    IKControler() = default;
    ~IKControler() override = default;
};
