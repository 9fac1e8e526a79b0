// The rope: construction, and its moves from the manager or its parent.
#include "KVObj_Rope.h"

#include "DvMatrixShot.h"
#include "KVEnemy_Gun.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "PxError.h"
#include "SMStateBlain.h"

namespace Kalvret::NativeData {

namespace Res = Resource;

namespace {
constexpr PxUint32 kObjectVarNum = 256;
}

KVObj_Rope::KVObj_Rope(const IObjectData* record) : KVEnemyObjectChildWithWeapon(record)
{
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    ObjectBriVMVarMgr_.ClearVariable();
    pActionMesh_ = new KalvretActionMesh();
    // The two -1 arguments ask for no material motion. The object's ID travels into the mesh so
    // that a refused action can be logged against it.
    pActionMesh_->LoadModel(kModelBank, 0, 1, 0, GetID(), -1, -1);
    PathTraceAction_ = GotoPathLabelAction_ = 0;
    if (CMesh* mesh = pActionMesh_->GetCMesh()) {
        mesh->SetCategory(1);
        mesh->SetType(int(GetType()));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();   // never attached: shots pass through
    HitInfo_->Initialize();
    // The list only borrows this pointer; the action mesh owns the CMesh and deletes it.
    MeshList_.push_back(pActionMesh_->GetCMesh());
    // The armed base's weapon settings, made harmless.
    pGun_ = nullptr;
    pIK_ = nullptr;
    WeaponRadius_ = 0.01f;
    AttackWaitType_ = 0;
    AttackWaitMarkerOn_ = 50;
    DamageActionChangeRate_ = 0;
}

KVObj_Rope::~KVObj_Rope()
{
    // The slot is looked up by its mesh, so it must be released before the action mesh is deleted,
    // which deletes the CMesh as well.
    if (Res::g_pZelSlotMgr && pActionMesh_->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(pActionMesh_->GetCMesh());
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

void KVObj_Rope::OnInitialize()
{
    // Goes straight to the object base and leaves out the weapon child's own initialisation, which
    // the vehicle gun does run.
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    MaxHP_ = 5000.0f;
    QuickShotFrame_ = 0;
    AtkWait_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 0.25f;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 1;
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    // Resolves effect bones through the mesh created in the constructor. On a repeated
    // initialisation the table is already set, so the call returns at once.
    pActionMesh_->LoadActionDataTable(kActionTable, this);
}

void KVObj_Rope::OnMove()
{
    // An attached rope gets this same move through OnMoveFromParent; running it here too would
    // move it twice in a frame.
    if (!IsAttached_) KVEnemyObject::OnMove();
}


void KVObj_Rope::OnUpdate()
{
    if (IsMatrixInited_) PlaceAtAnchor();
    // The position above is refreshed even while attached, but the rest is left to
    // OnUpdateFromParent so that the trigger clock advances once per frame.
    if (IsAttached_) return;
    BaseObject::OnUpdate();
    pActionMesh_->UpdateEffectAndSound();
}

void KVObj_Rope::OnMoveFromParent() { KVEnemyObject::OnMove(); }

void KVObj_Rope::OnUpdateFromParent()
{
    FollowParentBone();
    // Without a parent the rope keeps its last position, yet still updates below.
    if (pParentObj_) PlaceAtAnchor();
    BaseObject::OnUpdate();
    pActionMesh_->UpdateEffectAndSound();
}

}  // namespace Kalvret::NativeData
