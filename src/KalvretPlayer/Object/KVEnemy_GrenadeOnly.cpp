// The grenade prop: the carried grenade of type 66 and the one-shot reaction.
#include "KVEnemy_GrenadeOnly.h"

#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "collision/gun_collision.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
constexpr unsigned int kTypeCarried = 66;     // OBJ_TYPE_GRENADEONLY02
constexpr int kHiddenCarrier = 50000;         // the carrier model stays hidden while awake
constexpr int kAlwaysHidden = 5000000;
}  // namespace

KVEnemy_GrenadeOnly::KVEnemy_GrenadeOnly(const IObjectData* record)
    : BaseNoAutoObject(record, kModelBank, 0, 3, -1, -1, "", 1, 0, false, kModelBank, 1)
{
    // Every other type stops here with GrenadeMesh_ null. The remaining methods test that pointer,
    // not the type, to choose between the carried grenade and the object's own mesh.
    if (GetType() != kTypeCarried) return;
    GrenadeMesh_ = new KalvretActionMesh();
    GrenadeMesh_->LoadModel(kModelBank, 0, 3, 0, GetID(), kModelBank, 1);
    if (CMesh* mesh = GrenadeMesh_->GetCMesh()) {
        mesh->SetCategory(1);
        mesh->SetType(int(GetType()));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    // Stays disabled until OnAwake enables it; OnSleep disables it again.
    GrenadeMesh_->SetEnable(false);
    GrenadeMesh_->PlayMotion(1, 0, 2);
    if (CMesh* mesh = GrenadeMesh_->GetCMesh()) mesh->SetMaterialMotion(0, 2, 0.0f);
    GrenadeMesh_->AttachLocater(&Locater_);
    GrenadeHitInfo_ = new ObjectHitInfoAdapter();
    GrenadeHitInfo_->Initialize();
    MeshList_.push_back(GrenadeMesh_->GetCMesh());
    GrenadeMesh_->UpdateMotion(false, 0.0f);
}

KVEnemy_GrenadeOnly::~KVEnemy_GrenadeOnly()
{
    // The hit view goes first, since it may still be attached to the mesh deleted below. The slot
    // is released before that delete because the call needs the CMesh.
    delete GrenadeHitInfo_;
    GrenadeHitInfo_ = nullptr;
    if (GrenadeMesh_) {
        if (Res::g_pZelSlotMgr && GrenadeMesh_->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(GrenadeMesh_->GetCMesh());
        delete GrenadeMesh_;
        GrenadeMesh_ = nullptr;
    }
}

void KVEnemy_GrenadeOnly::OnAwake()
{
    BaseNoAutoObject::OnAwake();
    if (!GrenadeMesh_) return;
    FirstRender_ = kHiddenCarrier;
    GrenadeMesh_->SetEnable(true);
    GrenadeHitInfo_->Initialize();
    // Attached to the grenade's mesh, not the carrier's, so shots count where the visible grenade
    // is drawn. OnSleep detaches it, and each awakening attaches it afresh.
    GrenadeHitInfo_->AttachMesh(GrenadeMesh_, kCollisionBank, 0);
}

void KVEnemy_GrenadeOnly::OnMove()
{
    ObjectHitInfoAdapter* hit = GrenadeMesh_ ? GrenadeHitInfo_ : HitInfo_;
    // Set again each frame so that the count cannot run down and reveal the carrier.
    if (GrenadeMesh_) FirstRender_ = kAlwaysHidden;
    hit->Update();
    if (hit->IsHit(2)) {
        // The attack type is not looked at: any shot sets it off.
        const PxSint32 pid = hit->IsHit(0) ? 0 : 1;
        PlMgr_addScore(pid, g_IniFile_Common.ScoreEnemyBulletBreak);
        const HitState* state = hit->GetHitState();
        if (!PlMgr_isRageMode(pid) && state)
            KalvretEffect_CreateHit("EF_3D_HT_ENEMY", state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
        CMesh* main = pActionMesh_->GetCMesh();
        // Only the object without a carried grenade makes this explosion; the carried one gets
        // just the effect below. The matrix is copied by its elements because the two matrix types
        // differ.
        if (!GrenadeMesh_ && main) {
            ZtMatrixQNGL m;
            std::memcpy(m.m, main->GetWorldMatrix()->m, sizeof m.m);
            MakeGrenadeExplosion(&m, pid);
        }
        PlMgr_onHitShot(pid, HITSHOT_NORMAL);
        CMesh* shown = GrenadeMesh_ ? GrenadeMesh_->GetCMesh() : main;
        PxMatrix base, none;
        PxMatrixInit(base);
        PxMatrixInit(none);
        if (shown) base = *shown->GetWorldMatrix();
        KalvretEffect_Create3D("EF_3D_EXP_M_A", base, none);
        // Put to sleep last, after the world matrix has been read for the effect.
        if (Res::g_pObjMgr) Res::g_pObjMgr->SleepObject(GetID());
    }
    // Calls KVEnemyObject directly, skipping BaseNoAutoObject::OnMove, whose hit handling this
    // method replaces.
    KVEnemyObject::OnMove();
}

void KVEnemy_GrenadeOnly::OnUpdate()
{
    BaseNoAutoObject::OnUpdate();
    CMesh* grenade = GrenadeMesh_ ? GrenadeMesh_->GetCMesh() : nullptr;
    if (!grenade) return;
    grenade->AdvanceTime(1.0f);
    grenade->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
    // Drawn at the carrier's node 1, enlarged.
    PxMatrix world;
    PxMatrixInit(world);
    if (CMesh* main = pActionMesh_->GetCMesh()) {
        world = *main->GetWorldMatrix();
        const DvQnMatrixShot* shot = main->GetMatrixShot();
        // Node 1 exists only when the shot holds at least two nodes; otherwise the grenade is
        // drawn at the carrier's own world matrix.
        if (shot && shot->m_nNode > 1) PxMatrixMul(world, shot->m_pMtxList[1]);
    }
    PxMatrix scale;
    PxMatrixInit(scale);
    scale.m[0] = scale.m[5] = scale.m[10] = kCarriedScale;
    // Multiplied on the right, the scale acts in the node's space: a point 2 units from the node
    // moves to 9, while the node's position stays unchanged.
    PxMatrixMul(world, scale);
    *grenade->GetWorldMatrix() = world;
}

void KVEnemy_GrenadeOnly::OnSleep()
{
    BaseNoAutoObject::OnSleep();
    if (!GrenadeMesh_) return;
    GrenadeHitInfo_->DetachObject();
    GrenadeMesh_->SetEnable(false);
}

}  // namespace Kalvret::NativeData
