// BaseObject: the lifecycle steps that touch the action mesh and the hit view.
#include "BaseObject.h"

#include "DvMatrixShot.h"
#include "KalvretAssert.h"
#include "Mesh.h"
#include "PxMatrix.h"
#include "PxQuaternion.h"

#include <cmath>

namespace Kalvret::NativeData {

void BaseObject::OnAwake()
{
    KALVRET_ASSERT_EXP(pActionMesh_ != nullptr, "pActionMesh_ != __null", "%s", "");
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->SetAlpha(1.0f);
    pActionMesh_->SetEnable(false);
    FirstRender_ = 2;
}

// Hidden for two updates after a wake so the first poses never show; a mesh
// hidden by anything else while the object is awake shows again.
void BaseObject::UpdateMesh()
{
    if (!pActionMesh_) return;
    if (FirstRender_ > 0) {
        --FirstRender_;
    } else if (CMesh* mesh = pActionMesh_->GetCMesh(); mesh && !mesh->GetEnable()) {
        pActionMesh_->SetEnable(true);
    }
    pActionMesh_->UpdateMotion(IKHeightOn_, CurrentHeight_);
}

void BaseObject::ResetHitDamage()
{
    if (HitInfo_) HitInfo_->ResetDamage();
}

void BaseObject::PlayMeshAction(int ActionID, int Interpolation)
{
    if (pActionMesh_) pActionMesh_->PlayAction(ActionID, Interpolation);
}

PxSint32 BaseObject::GetCircleShadowType() const
{
    const CMesh* mesh = pActionMesh_ ? pActionMesh_->GetCMesh() : nullptr;
    return mesh ? mesh->GetCircleShadowType() : 0;
}

void BaseObject::GetFloorProbeMatrices(ZtMatrix* World, ZtMatrix* Node1) const
{
    // Only asked for objects with a shadow type, which have a mesh.
    CMesh* mesh = pActionMesh_->GetCMesh();
    *World = *mesh->GetWorldMatrix();
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    if (shot && shot->m_nNode > 1) {
        *Node1 = shot->m_pMtxList[1];
    } else {
        PxMatrixInit(*Node1);
    }
}

void BaseObject::SetGroundAttr(PxSint32 Attr)
{
    if (pActionMesh_) pActionMesh_->SetGroundAttr(unsigned(Attr));
}

}  // namespace Kalvret::NativeData

namespace Kalvret::NativeData {

namespace {
float Dot(const ZtVectorQNGL& a, const ZtVectorQNGL& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
ZtVectorQNGL Normalized(const ZtVectorQNGL& v)
{
    const float len = std::sqrt(Dot(v, v));
    return len > 0.0f ? ZtVectorQNGL(v.x / len, v.y / len, v.z / len) : v;
}
}  // namespace

// Turns node BaseNode so the ray from AimNode along vAimDir passes through
// vTargetPos, blended by AimRate. Solved in the base node's frame: Q is the
// point on the aim line as far from the base origin as the target.
bool BaseObject::SetNodeAim(int BaseNode, int BaseParentNode, int AimNode, ZtVectorQNGL vAimDir,
                            ZtVectorQNGL vTargetPos, float AimRate)
{
    CMesh* mesh = pActionMesh_ ? pActionMesh_->GetCMesh() : nullptr;
    if (!mesh) return false;
    const PxMatrix& W = *mesh->GetWorldMatrix();
    PxMatrix B, A, WB, WBi, WA;
    PxMatrixInit(B);
    PxMatrixInit(A);
    mesh->GetNodeMatrix(&B, BaseNode);
    mesh->GetNodeMatrix(&A, AimNode);
    PxMatrixMul(WB, W, B);
    PxMatrixInvert(WBi, WB);
    PxMatrixMul(WA, W, A);

    ZtVectorQNGL T, d, P;
    PxMatrixCalcPoint(T, WBi, vTargetPos);
    PxMatrixCalcVector(d, WA, vAimDir);
    d = Normalized(d);
    PxMatrixCalcVector(d, WBi);
    PxMatrixCalcPoint(P, WA, ZtVectorQNGL(0.0f, 0.0f, 0.0f));
    PxMatrixCalcPoint(P, WBi);

    const ZtVectorQNGL nd(-d.x, -d.y, -d.z);
    const float a = Dot(d, d);
    const float b = 2.0f * Dot(P, nd);
    const float c = Dot(P, P) - Dot(T, T);
    const float D = b * b - 4.0f * a * c;
    if (D < 0.0f || a == 0.0f) return false;
    const float t = (-b - std::sqrt(D)) / (2.0f * a);
    const ZtVectorQNGL Q(P.x + nd.x * t, P.y + nd.y * t, P.z + nd.z * t);

    const ZtVectorQNGL u = Normalized(Q);
    const ZtVectorQNGL v = Normalized(T);
    const MUVECTOR w(v.x * AimRate + u.x * (1.0f - AimRate), v.y * AimRate + u.y * (1.0f - AimRate),
                     v.z * AimRate + u.z * (1.0f - AimRate));
    const MUQUATER q = VecToVec_Quaternion(MUVECTOR(u.x, u.y, u.z), w);
    PxMatrix R;
    PxQuaternionQuaternionToMatrix(R, PxQuaternion(q.x, q.y, q.z, q.w));
    PxMatrixMul(B, R);
    mesh->SetNodeMatrix(&B, BaseNode, BaseParentNode);
    return true;
}

}  // namespace Kalvret::NativeData
