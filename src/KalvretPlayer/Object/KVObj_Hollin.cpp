// The roped figure: its two rope meshes follow nodes of its pose.
#include "KVObj_Hollin.h"

#include "DvMatrixShot.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PxMatrix.h"

namespace Kalvret::NativeData {

// Builds the figure from model 2 of kModelBank, then its two ropes from models 0 and 1 of the same
// bank, with animation entries 28 and 29. The ropes start disabled and outside the mesh manager;
// OnAwake puts them in.
KVObj_Hollin::KVObj_Hollin(const IObjectData* record)
    : BaseNoAutoObject(record, kModelBank, 2, 3, -1, -1, kActionTable, 1, 3, false, -1, -1)
{
    for (int i = 0; i < 2; ++i) {
        CMesh* rope = new CMesh(kModelBank, i, -1, -1);
        rope->SetBankAnimationEntryPoint(kModelBank, 28 + i);
        rope->SetCategory(1);
        rope->SetType(int(GetType()));
        rope->SetBaseObject(static_cast<BaseObject*>(this));
        rope->SetEnable(PX_FALSE);
        rope->SetAnimSet(0, 0.0f, 2, 0.0f);
        pRope_[i] = rope;
        MeshList_.push_back(rope);
    }
}

// The ropes leave the mesh manager before they are deleted, so it keeps no pointer to freed
// meshes. The null test covers a manager that no longer exists.
KVObj_Hollin::~KVObj_Hollin()
{
    for (CMesh*& rope : pRope_) {
        if (g_pMeshMan) g_pMeshMan->Remove(rope);
        delete rope;
        rope = nullptr;
    }
}

void KVObj_Hollin::OnAwake()
{
    BaseNoAutoObject::OnAwake();
    for (CMesh* rope : pRope_) {
        if (g_pMeshMan) g_pMeshMan->Add(rope);
        rope->SetEnable(PX_TRUE);
        rope->SetNodeHide(1, true);
    }
}

void KVObj_Hollin::OnMove() { BaseNoAutoObject::OnMove(); }

void KVObj_Hollin::OnUpdate()
{
    BaseObject::OnUpdate();
    CMesh* main = pActionMesh_->GetCMesh();
    const DvQnMatrixShot* shot = main ? main->GetMatrixShot() : nullptr;
    for (int i = 0; i < 2; ++i) {
        // A model without the node keeps the rope at the figure's origin.
        PxMatrix world;
        PxMatrixInit(world);
        if (main) world = *main->GetWorldMatrix();
        // The index must lie inside the current pose: node 102 needs a pose of at least 103 nodes.
        // The product places the rope at that node in world space.
        if (shot && kRopeNode[i] < shot->m_nNode) PxMatrixMul(world, shot->m_pMtxList[kRopeNode[i]]);
        *pRope_[i]->GetWorldMatrix() = world;
        pRope_[i]->AdvanceTime(1.0f);
    }
    pActionMesh_->UpdateEffectAndSound();
}

// Mirrors OnAwake, so a sleeping figure leaves no rope registered.
void KVObj_Hollin::OnSleep()
{
    for (CMesh* rope : pRope_) {
        if (g_pMeshMan) g_pMeshMan->Remove(rope);
        rope->SetEnable(PX_FALSE);
    }
    BaseNoAutoObject::OnSleep();
}

}  // namespace Kalvret::NativeData
