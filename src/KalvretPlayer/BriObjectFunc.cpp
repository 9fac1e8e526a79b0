// Script natives on level objects (waking, sleeping, their state, the object
// whose scripts run) and the object framework's registrations with the
// route player, the floor pass and the meshes. Waking or putting to sleep an
// object that is not loaded stops the program in every build; the queries
// answer 0 for it.
#include "BaseObject.h"
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "DvMatrixShot.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretMesh.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "KVEnemyObject.h"
#include "KVEnemyObjectParent.h"
#include "ObjectManager.h"
#include "ObjectResourceFactory.h"
#include "PxMatrix.h"
#include "RoutePlayer.h"

namespace Res = Kalvret::NativeData::Resource;
using Kalvret::NativeData::BaseObject;
using Kalvret::NativeData::ObjectManager;

namespace {

// Enemies answer from their hit points; every other kind has none to lose.
bool AliveWithoutHitPoints(BaseObject* obj)
{
    const auto* enemy = dynamic_cast<const Kalvret::NativeData::KVEnemyObject*>(obj);
    return !enemy || enemy->GetNowHP() > 0.0f;
}
KalvretObjectAliveFunc s_aliveFunc = AliveWithoutHitPoints;

// The current manager when it holds ID, else null. For the natives that
// would act on the object (acts) an ID that is not loaded stops the program
// at the object manager's assertion, in every configuration.
ObjectManager* ManagerHolding(PxUint32 ID, bool acts)
{
    ObjectManager* mgr = Res::g_pObjMgr;
    if (mgr && mgr->IsObjectExist(ID)) return mgr;
    if (acts) KalvretAssertStop(__FILE__, __LINE__, "0", "No Loaded : ID = %u", ID);
    return nullptr;
}

int PushInt(BriVMTask& VM, int value)
{
    VM.Stack_.Push(BriVMStackValue(value));
    return 0;
}

BaseObject& TargetObj()
{
    KALVRET_ASSERT_EXP(Res::g_pTargetObj != nullptr, "Kalvret::NativeData::Resource::g_pTargetObj != __null", "%s", "");
    return *Res::g_pTargetObj;
}

// ---- registrations ----
BaseObject* LinkGetObject(PxSint32 ObjID)
{
    ObjectManager* mgr = ManagerHolding(PxUint32(ObjID), false);
    return mgr ? mgr->GetObject(PxUint32(ObjID)) : nullptr;
}

// Mesh MeshID of the object's mesh list and node NodeID of its matrix shot;
// identity for a mesh or node the object does not have.
void LinkGetMeshNodeMatrices(BaseObject* Obj, PxSint32 MeshID, PxSint32 NodeID, ZtMatrix* World, ZtMatrix* Node)
{
    PxMatrixInit(*World);
    PxMatrixInit(*Node);
    if (MeshID < 0 || size_t(MeshID) >= Obj->MeshList_.size() || !Obj->MeshList_[MeshID]) return;
    CMesh* mesh = Obj->MeshList_[MeshID];
    *World = *mesh->GetWorldMatrix();
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    if (shot && NodeID >= 0 && NodeID < shot->m_nNode) *Node = shot->m_pMtxList[NodeID];
}

constexpr RouteObjectLink kObjectLink = {LinkGetObject, LinkGetMeshNodeMatrices};

void AwakeFloorObjects(std::vector<IRcFloorObject*>* out)
{
    out->clear();
    if (!Res::g_pObjMgr) return;
    for (const auto& [id, obj] : Res::g_pObjMgr->GetAwakeObjectList()) out->push_back(obj);
}

// The level meshes' draw list is the mesh manager's list.
void MeshManAdd(CMesh* mesh)
{
    if (g_pMeshMan) g_pMeshMan->Add(mesh);
}
void MeshManRemove(CMesh* mesh)
{
    if (g_pMeshMan) g_pMeshMan->Remove(mesh);
}
constexpr Kalvret::NativeData::KalvretMeshDrawList kMeshManDrawList = {MeshManAdd, MeshManRemove};

// Kinds give their meshes the object as a BaseObject*.
float OwnerGroundY(void* pBaseObject) { return static_cast<BaseObject*>(pBaseObject)->GetCurrentHeight(); }

}  // namespace

namespace BriVM {

int BRF_AwakeObject(BriVMTask& VM)
{
    const PxUint32 ID = PxUint32(VM.Stack_.Pop().GetIntVal());
    if (ObjectManager* mgr = ManagerHolding(ID, true)) mgr->AwakeObject(ID);
    return PushInt(VM, 0);
}

int BRF_SleepObject(BriVMTask& VM)
{
    const PxUint32 ID = PxUint32(VM.Stack_.Pop().GetIntVal());
    if (ObjectManager* mgr = ManagerHolding(ID, true)) mgr->SleepObject(ID);
    return PushInt(VM, 0);
}

int BRF_GetMyObjID(BriVMTask& VM) { return PushInt(VM, int(TargetObj().GetID())); }
int BRF_GetMyObjType(BriVMTask& VM) { return PushInt(VM, int(TargetObj().GetType())); }

int BRF_IsObjectAwake(BriVMTask& VM)
{
    const PxUint32 ID = PxUint32(VM.Stack_.Pop().GetIntVal());
    return PushInt(VM, Res::g_pObjMgr && Res::g_pObjMgr->IsObjectAwake(ID) ? 1 : 0);
}

int BRF_IsObjectSleep(BriVMTask& VM)
{
    const PxUint32 ID = PxUint32(VM.Stack_.Pop().GetIntVal());
    return PushInt(VM, Res::g_pObjMgr && Res::g_pObjMgr->IsObjectSleep(ID) ? 1 : 0);
}

int BRF_IsObjectExist(BriVMTask& VM)
{
    const PxUint32 ID = PxUint32(VM.Stack_.Pop().GetIntVal());
    return PushInt(VM, ManagerHolding(ID, false) ? 1 : 0);
}

int BRF_IsObjectAlive(BriVMTask& VM)
{
    const PxUint32 ID = PxUint32(VM.Stack_.Pop().GetIntVal());
    ObjectManager* mgr = ManagerHolding(ID, false);
    if (!mgr || !mgr->IsObjectAwake(ID)) return PushInt(VM, 0);
    return PushInt(VM, s_aliveFunc(mgr->GetObject(ID, true)) ? 1 : 0);
}

}  // namespace BriVM

void KalvretSetObjectAliveFunc(KalvretObjectAliveFunc func) { s_aliveFunc = func ? func : AliveWithoutHitPoints; }

void KalvretAttachMeshManager(bool on) { Kalvret::NativeData::KalvretMeshSetDrawList(on ? &kMeshManDrawList : nullptr); }

void KalvretRegisterObjectNatives()
{
    using namespace BriVM;
    BriSetCallFunc(5, "AwakeObject", BRF_AwakeObject);
    BriSetCallFunc(6, "SleepObject", BRF_SleepObject);
    BriSetCallFunc(17, "GetMyObjID", BRF_GetMyObjID);
    BriSetCallFunc(18, "GetMyObjType", BRF_GetMyObjType);
    BriSetCallFunc(19, "IsObjectAwake", BRF_IsObjectAwake);
    BriSetCallFunc(20, "IsObjectSleep", BRF_IsObjectSleep);
    BriSetCallFunc(21, "IsObjectExist", BRF_IsObjectExist);
    BriSetCallFunc(22, "IsObjectAlive", BRF_IsObjectAlive);
}

void KalvretRegisterObjectFramework()
{
    KalvretRegisterObjectNatives();
    KalvretRegisterObjectStateNatives();
    KalvretRegisterEnemyNatives();
    KalvretRegisterVehicleNatives();
    Kalvret::NativeData::KalvretRegisterObjectFactory();
    Kalvret::NativeData::KalvretRegisterRiders();
    RoutePlayerSetObjectLink(&kObjectLink);
    RcSetAwakeObjectListFunc(AwakeFloorObjects);
    CMesh_SetGroundYFunc(OwnerGroundY);
}
