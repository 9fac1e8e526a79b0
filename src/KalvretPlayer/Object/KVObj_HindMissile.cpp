// The gunship's missile: construction, the hit handling with its reward and
// explosion, the scale animation and the placement by the carrier motion.
// Sections: [construction] [lifecycle] [hits] [scale]
#include "KVObj_HindMissile.h"

#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "SMStateBlain.h"
#include "ZelSlotMgr.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {

// Drives a missile made of two meshes on one locater: a hidden carrier that plays the motion, and
// a visible one that is drawn and shot at. Each frame the visible mesh takes its world matrix from
// the carrier's, its node 1 and the current scale. The object runs either by itself or through its
// parent's calls, and both ways end in the same two common steps for hits and placement. Damage is
// counted per player, and when the sum reaches the limit the missile pays its reward, explodes and
// goes to sleep.
void SetupMesh(CMesh* mesh, BaseObject* owner)
{
    if (!mesh) return;
    mesh->SetCategory(1);
    mesh->SetType(int(owner->GetType()));
    mesh->SetBaseObject(owner);
}

// Needs a live mesh to name the slot, so the destructor calls it before each delete. A null mesh
// or manager is passed over.
void ReleaseMarkers(KalvretActionMesh* mesh)
{
    if (Res::g_pZelSlotMgr && mesh && mesh->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(mesh->GetCMesh());
}

}  // namespace

// ---- [construction] --------------------------------------------------------------
KVObj_HindMissile::KVObj_HindMissile(const IObjectData* record) : KVEnemyObjectChildWithWeapon(record)
{
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    // The carrier: never shown; its node 1 places the missile.
    pActionMesh_ = new KalvretActionMesh();
    // Loaded without a material, shown by the two -1 arguments, since this mesh is never drawn.
    pActionMesh_->LoadModel(kBank, kModel, kMotionEntry, 0, GetID(), -1, -1);
    PathTraceAction_ = GotoPathLabelAction_ = 0;
    SetupMesh(pActionMesh_->GetCMesh(), this);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    MeshList_.push_back(pActionMesh_->GetCMesh());

    pGun_ = nullptr;
    pIK_ = nullptr;
    WeaponRadius_ = 0.01f;
    AttackWaitType_ = 0;
    AttackWaitMarkerOn_ = 50;
    DamageActionChangeRate_ = 0;

    MissileMesh_ = new KalvretActionMesh();
    // Same model and motion as the carrier, this time with a material.
    MissileMesh_->LoadModel(kBank, kModel, kMotionEntry, 0, GetID(), kBank, kMaterialEntry);
    SetupMesh(MissileMesh_->GetCMesh(), this);
    MissileMesh_->SetEnable(false);
    MissileMesh_->PlayMotion(0, 0, 2);
    if (CMesh* mesh = MissileMesh_->GetCMesh()) mesh->SetMaterialMotion(0, 2, 0.0f);
    // Both meshes hang on the same locater, so moving the object moves the pair.
    MissileMesh_->AttachLocater(&Locater_);
    MissileHitInfo_ = new ObjectHitInfoAdapter();
    MissileHitInfo_->Initialize();
    MeshList_.push_back(MissileMesh_->GetCMesh());
    // Gives the mesh one full motion update now; later frames only advance its time and write its
    // world matrix directly.
    MissileMesh_->UpdateMotion(false, 0.0f);

    // With no frames left to run, the first update takes EndScale_, so the missile starts at its
    // full size of 1.
    MaxFrame_ = ScaleFrame_ = 0;
    CurrentScale_ = EndScale_ = StartScale_ = 1.0f;
}

KVObj_HindMissile::~KVObj_HindMissile()
{
    ReleaseMarkers(pActionMesh_);
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
    delete MissileHitInfo_;
    MissileHitInfo_ = nullptr;
    ReleaseMarkers(MissileMesh_);
    delete MissileMesh_;
    MissileMesh_ = nullptr;
}

// ---- [lifecycle] -----------------------------------------------------------------
void KVObj_HindMissile::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    // Set after the base's initialization, so this limit stands whatever the base put there.
    MaxHP_ = kMaxHP;
    QuickShotFrame_ = 0;
    AtkWait_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 0.25f;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 0;
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    FirstRender_ = kHiddenForGood;
    MissileMesh_->SetEnable(true);
    MissileHitInfo_->Initialize();
    // Hits are taken on the visible mesh, which is why the missile has a hit adapter of its own
    // beside HitInfo_.
    MissileHitInfo_->AttachMesh(MissileMesh_, kBank, kColID);
}

void KVObj_HindMissile::OnMove()
{
    // While attached, the parent drives the missile through OnMoveFromParent; going on here as
    // well would handle the same frame twice.
    if (IsAttached_) return;
    OnMoveMissileCommon();
    KVEnemyObject::OnMove();
}

void KVObj_HindMissile::OnMoveFromParent()
{
    OnMoveMissileCommon();
    // Goes straight to KVEnemyObject, past the direct base class, as OnMove does.
    KVEnemyObject::OnMove();
}

void KVObj_HindMissile::OnUpdate()
{
    // Elements 12 to 14 of the matrix hold its translation. This runs even for an attached
    // missile, before the return below.
    if (IsMatrixInited_) {
        MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
        if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
    }
    if (IsAttached_) return;
    BaseObject::OnUpdate();
    OnUpdateMissileCommon();
    pActionMesh_->UpdateEffectAndSound();
}

void KVObj_HindMissile::OnUpdateFromParent()
{
    // Comes before CurrentZeroPoint_ is read, so the position below is taken after the bone has
    // been followed.
    FollowParentBone();
    if (pParentObj_) {
        MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
        if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
    }
    BaseObject::OnUpdate();
    // The missile is placed after the base's update, because the placement reads the carrier's
    // world matrix.
    OnUpdateMissileCommon();
    pActionMesh_->UpdateEffectAndSound();
}

void KVObj_HindMissile::OnSleep()
{
    KVEnemyObjectChildWithWeapon::OnSleep();
    MissileHitInfo_->DetachObject();
    MissileMesh_->SetEnable(false);
}

// ---- [hits] ----------------------------------------------------------------------
void KVObj_HindMissile::OnMoveMissileCommon()
{
    // Waking counts the carrier down to show it: it stays hidden.
    FirstRender_ = kHiddenForGood;
    pActionMesh_->SetEnable(false);
    if (!MissileHitInfo_) return;
    MissileHitInfo_->Update();
    if (!MissileHitInfo_->IsHit(2)) return;
    const HitState* state = MissileHitInfo_->GetHitState();
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!MissileHitInfo_->IsHit(unsigned(pid))) continue;
        // A reference, so the additions below change the member and last across frames.
        int& counter = pid == 0 ? P1Damage_ : P2Damage_;
        PlMgr_onHitShot(pid, HITSHOT_NORMAL);
        if (PlMgr_isRageMode(pid)) {
            // The saturating sum stops at the end of the int range; a plain sum could overflow
            // after many hits.
            counter = PxAddSat(counter, g_IniFile_Common.DamageHitRockRage);
        } else {
            if (state)
                KalvretEffect_CreateHit("EF_3D_HT_BOSS", state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
            counter = PxAddSat(counter, g_IniFile_Common.DamageHitRockNormal);
        }
        // Passes on the player's whole total, not this hit's share.
        MissileHitInfo_->SetDamage(unsigned(pid), float(counter));
        PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
    }
    // Added as floats, so two totals near the int limit cannot overflow. Reaching the limit
    // exactly is enough: 60 and 40 end a missile with 100.
    if (float(P1Damage_) + float(P2Damage_) < MaxHP_) return;
    // Either player may have hit in this frame; when both did, player 0 gets the whole reward for
    // the kill.
    const PxSint32 pid = MissileHitInfo_->IsHit(0) ? 0 : 1;
    PlMgr_addScore(pid, g_IniFile_Common.ScoreEnemyBulletBreak);
    PlMgr_addMedals(pid, 1);
    if (PlMgr_isRageMode(pid)) PlMgr_addScore(pid, g_IniFile_Common.ScoreBeatEnemyRage);
    PxMatrix none;
    PxMatrixInit(none);
    // The explosion takes the matrix of the visible mesh and so appears at the drawn place, not at
    // the locater.
    if (CMesh* mesh = MissileMesh_->GetCMesh()) KalvretEffect_Create3D("EF_3D_EXP_MISSILE", *mesh->GetWorldMatrix(), none);
    MissileHitInfo_->DetachObject();
    if (Res::g_pObjMgr) Res::g_pObjMgr->SleepObject(GetID());
}

// ---- [scale] ---------------------------------------------------------------------
void KVObj_HindMissile::SetScale(int Frame, float StartScale, float EndScale)
{
    // A script's scale that is no finite number leaves the animation as it is.
    if (!PxAllFinite(StartScale, EndScale)) {
        KALVRET_LOG("MissileObj_SetScale : scale %f to %f is no finite number, ignored", double(StartScale),
                    double(EndScale));
        return;
    }
    // Both counters start equal, and their difference later tells how far the animation has come.
    // A Frame of 0 or less makes the next update jump to EndScale.
    ScaleFrame_ = MaxFrame_ = Frame;
    StartScale_ = StartScale;
    EndScale_ = EndScale;
}

void KVObj_HindMissile::OnUpdateMissileCommon()
{
    CMesh* missile = MissileMesh_->GetCMesh();
    CMesh* carrier = pActionMesh_->GetCMesh();
    // Without both meshes nothing advances, the scale countdown included.
    if (!missile || !carrier) return;
    missile->AdvanceTime(1.0f);
    missile->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
    PxMatrix m = *carrier->GetWorldMatrix();
    const DvQnMatrixShot* shot = carrier->GetMatrixShot();
    // Node 1 exists only with more than one node; otherwise the carrier's world matrix alone
    // places the missile.
    if (shot && shot->m_nNode > 1) {
        PxMatrix node = PX_UNIT_MATRIX;
        carrier->GetNodeMatrix(&node, 1);
        PxMatrixMul(m, node);
    }
    if (ScaleFrame_ <= 0) {
        CurrentScale_ = EndScale_;
    } else {
        // SetScale(4, 1, 2) gives 1.0, 1.25, 1.5 and 1.75 on four updates, then 2.0 from the fifth
        // on. MaxFrame_ is above zero here, since ScaleFrame_ started from the same value.
        CurrentScale_ = PxStepBetween(StartScale_, EndScale_, float(MaxFrame_ - ScaleFrame_), float(MaxFrame_));
        --ScaleFrame_;
    }
    PxMatrix scale;
    PxMatrixInit(scale);
    // One factor on all three diagonal elements scales the missile evenly and keeps its shape.
    scale.m[0] = scale.m[5] = scale.m[10] = CurrentScale_;
    PxMatrixMul(m, scale);
    *missile->GetWorldMatrix() = m;
}

}  // namespace Kalvret::NativeData
