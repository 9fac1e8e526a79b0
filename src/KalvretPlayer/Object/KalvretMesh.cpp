// KalvretMesh: loading, placement, raw motions and the draw list.
#include "KalvretMesh.h"

#include "KalvretAssert.h"
#include "Mesh.h"
#include "ObjectLocater.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace {
// The mesh manager's draw list while a play runs (the game manager
// attaches it at the play's start and detaches it at its end); null otherwise.
const KalvretMeshDrawList* s_drawList = nullptr;
}  // namespace

void KalvretMeshSetDrawList(const KalvretMeshDrawList* list) { s_drawList = list; }
const KalvretMeshDrawList* KalvretMeshGetDrawList() { return s_drawList; }

KalvretMesh::~KalvretMesh()
{
    if (!pMesh_) return;
    if (s_drawList) s_drawList->remove(pMesh_);
    delete pMesh_;
    pMesh_ = nullptr;
}

CMesh* KalvretMesh::Mesh() const
{
    KALVRET_ASSERT_EXP(pMesh_ != nullptr, "pMesh_ != __null", "%s", "");
    return pMesh_;
}

void KalvretMesh::PlaceAtLocater()
{
    CMesh* mesh = Mesh();
    // Both are 16 floats, row by row, for row vectors.
    if (Locater_) std::memcpy(mesh->GetWorldMatrix()->m, Locater_->GetWorldMatrix()->m, sizeof(float) * 16);
}

void KalvretMesh::UpdateMotion() { PlaceAtLocater(); }

void KalvretMesh::LoadModel(int BankID, int ModelID, int MotionEntryPoint, PxUint32 /*type*/, PxUint32 id,
                            int MaterialBankID, int MaterialEntryPoint)
{
    KALVRET_ASSERT_EXP(s_drawList != nullptr, "__null!=g_pMeshMan", "%s", "");
    // A second load would strand the first mesh and the pointers into it.
    KALVRET_ASSERT_EXP(pMesh_ == nullptr, "pMesh_ == __null", "%s", "");
    ID_ = id;
    pMesh_ = new CMesh(BankID, ModelID, MaterialBankID, MaterialEntryPoint);
    KALVRET_ASSERT_EXP(pMesh_ != nullptr, "__null!=pMesh_", "%s", "");
    pMesh_->SetBankAnimationEntryPoint(BankID, MotionEntryPoint);
}

void KalvretMesh::PlayMotion(int MeshMotionNo, int Interpolation, int AnimState)
{
    PlayMotion(MeshMotionNo, Interpolation, AnimState, 0);
}

void KalvretMesh::PlayMotion(int MeshMotionNo, int Interpolation, int AnimState, int Frame)
{
    CMesh* mesh = Mesh();
    OnlyMotion_ = true;
    mesh->SetAnimSet(PxUint32(MeshMotionNo), float(Interpolation), PxUint32(AnimState), float(Frame));
}

void KalvretMesh::SetEnable(bool flag)
{
    CMesh* mesh = Mesh();
    const bool enabled = mesh->GetEnable() != 0;
    if (flag == enabled) return;
    if (s_drawList) {
        if (flag) s_drawList->add(mesh);
        else s_drawList->remove(mesh);
    }
    mesh->SetEnable(flag ? PX_TRUE : PX_FALSE);
}

bool KalvretMesh::IsMotionEnd() const { return (Mesh()->GetAnimeStatus() & MESH_ANIMESTATUS_END) != 0; }

}  // namespace Kalvret::NativeData
