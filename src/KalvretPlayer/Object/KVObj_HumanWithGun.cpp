// The armed story characters: construction, their own initialisation and the
// stand-alone character's gun.
#include "KVObj_HumanWithGun.h"

#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "SMStateBlain.h"
#include "SMStateWeaponAction.h"

namespace Kalvret::NativeData {

namespace Res = Resource;

namespace {

constexpr PxUint32 kObjectVarNum = 256;

// One row per character type. Build also uses the first row as its fallback, so the table must not
// become empty.
const HumanWithGunModel kModels[] = {
    {48, 25, 1, 3, 1, "../fs/kalvret/object/m0510_trv_no.adt"},
    {49, 25, 2, 3, 1, "../fs/kalvret/object/m0510_trv_no.adt"},
    {50, 25, 0, 3, 1, "../fs/kalvret/object/m0510_trv_no.adt"},
    {87, 26, 2, 3, 3, "../fs/kalvret/object/m0520_hol_no.adt"},
    {94, 25, 2, 3, 1, "../fs/kalvret/object/m0510_trv_no.adt"},
    {95, 128, 0, 1, 3, "../fs/kalvret/object/m0530_vko_no.adt"},
    {98, 26, 2, 3, 3, "../fs/kalvret/object/m0520_hol_no.adt"},
};

HumanGunMaker s_gunMaker = nullptr;   // KalvretRegisterEnemyGun fills it

// Steps 2..5 of both constructions: the mesh, the never-attached hit view.
const HumanWithGunModel* Build(BaseObject* obj)
{
    obj->ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    obj->ObjectBriVMVarMgr_.ClearVariable();
    const HumanWithGunModel* m = FindHumanWithGunModel(obj->GetType());
    if (!m) {
        PX_ASSERT(false);   // the factory passes only these types
        // Where the assert does not stop the program, an unknown type gets the first row's model,
        // so the callers never receive null.
        m = &kModels[0];
    }
    obj->pActionMesh_ = new KalvretActionMesh();
    obj->pActionMesh_->LoadModel(m->bank, m->model, m->motionEntry, 0, obj->GetID(), -1, -1);
    if (CMesh* mesh = obj->pActionMesh_->GetCMesh()) {
        mesh->SetCategory(1);
        mesh->SetType(int(obj->GetType()));
        mesh->SetBaseObject(obj);
        mesh->SetCircleShadowType(m->shadow);
    }
    obj->pActionMesh_->SetEnable(false);
    obj->pActionMesh_->PlayMotion(0, 0, 0);
    obj->pActionMesh_->AttachLocater(&obj->Locater_);
    obj->HitInfo_ = new ObjectHitInfoAdapter();   // never attached: shots pass through
    obj->HitInfo_->Initialize();
    obj->MeshList_.push_back(obj->pActionMesh_->GetCMesh());
    obj->pIK_ = nullptr;
    return m;
}

// Shared by both destructors. The slot is released while the mesh still exists, since deleting the
// action mesh comes last.
void Free(BaseObject* obj)
{
    if (Res::g_pZelSlotMgr && obj->pActionMesh_->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(obj->pActionMesh_->GetCMesh());
    delete obj->HitInfo_;
    obj->HitInfo_ = nullptr;
    delete obj->pActionMesh_;
    obj->pActionMesh_ = nullptr;
}

// Clears the script variables and hit data, then hands the brain to the under-control state and
// leaves the action machine in the null state. Both OnAwake methods reach this through
// OnInitialize, so script variables do not survive a new wake.
void InitializeUnderControl(BaseObject* obj)
{
    obj->ObjectBriVMVarMgr_.ClearVariable();
    obj->HitInfo_->Initialize();
    SMStateMachine* brain = obj->GetBlainStateMachine();
    SMStateMachine* action = obj->GetActionStateMachine();
    brain->ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(brain, obj)), true);
    action->ChangeState(SMStatePtr(new SMState_NULL(action)), true);
}

// Gives path tracing and path-label moves the same defaults: speed 0, the given action and an
// interpolation of 1. With speed 0, the speed has to be set elsewhere before these values describe
// any movement.
void SetPathDefaults(BaseObject* obj, int action)
{
    obj->UsePathTrace_ = true;
    obj->PathTraceSpeed_ = obj->GotoPathLabelSpeed_ = 0.0f;
    obj->PathTraceAction_ = obj->GotoPathLabelAction_ = action;
    obj->PathTraceActionIntrp_ = obj->GotoPathLabelActionIntrp_ = 1;
}

}  // namespace

const HumanWithGunModel* FindHumanWithGunModel(unsigned int type)
{
    // The returned pointer refers to the static table, so it stays valid and must not be freed.
    for (const HumanWithGunModel& m : kModels)
        if (m.type == type) return &m;
    return nullptr;
}

void SetHumanGunMaker(HumanGunMaker maker) { s_gunMaker = maker; }

// ---- stand-alone ----

KVObj_HumanWithGun::KVObj_HumanWithGun(const IObjectData* record) : KVEnemyObjectWithWeapon(record)
{
    model_ = Build(this);
    pGun_ = nullptr;
}

KVObj_HumanWithGun::~KVObj_HumanWithGun() { Free(this); }   // the manager owns the gun

// Runs again on every wake through OnAwake, so the test on pGun_ keeps the character to one gun.
// If the maker is missing or returns null, the next run tries again.
void KVObj_HumanWithGun::OnInitialize()
{
    BaseObject::OnInitialize();
    InitializeUnderControl(this);
    // The gun is made once, at the stage load.
    if (!pGun_ && s_gunMaker && Res::g_pObjMgr) {
        pGun_ = s_gunMaker(this, Res::g_pObjMgr->GetFreeObjectID(), kGunType, kGunBank, 0, 2, -1);
        if (pGun_) {
            // From here the object manager holds the gun, which is why the destructor leaves it
            // alone.
            Res::g_pObjMgr->AddObject(pGun_);
            if (pGun_->GetActionMesh()) MeshList_.push_back(pGun_->GetActionMesh()->GetCMesh());
        }
    }
    // After the gun: the table's effects on mesh 1 are placed on it.
    pActionMesh_->LoadActionDataTable(model_->adt, this);
}

// Initialises first, then runs the base wake, and sets the path defaults last so that they stand
// whatever the base wake wrote. The wake and OnMove go straight to KVEnemyObject, passing over
// KVEnemyObjectWithWeapon, while OnUpdate and OnSleep do go through it.
void KVObj_HumanWithGun::OnAwake()
{
    OnInitialize();
    KVEnemyObject::OnAwake();
    SetPathDefaults(this, 3);
    if (pGun_) {
        pGun_->OnAwake();
        // Held on node 104: the last request before the gun's next update wins.
        ReturnWeaponToHolder(pGun_, this, MUVECTOR(0.0f, 0.0f, 0.0f), kHoldBone);
    }
}

void KVObj_HumanWithGun::OnMove() { KVEnemyObject::OnMove(); }

void KVObj_HumanWithGun::OnUpdate() { KVEnemyObjectWithWeapon::OnUpdate(); }

// The gun is put to sleep with its holder but stays allocated, and the next OnAwake wakes the same
// object.
void KVObj_HumanWithGun::OnSleep()
{
    if (pGun_) pGun_->OnSleep();
    KVEnemyObjectWithWeapon::OnSleep();
}

// ---- riding ----

KVChildObj_HumanWithGun::KVChildObj_HumanWithGun(const IObjectData* record) : KVEnemyObjectChildWithWeapon(record)
{
    model_ = Build(this);
    pGun_ = nullptr;
}

KVChildObj_HumanWithGun::~KVChildObj_HumanWithGun() { Free(this); }

// Without a gun to make, the action table can be loaded as soon as the states are set.
void KVChildObj_HumanWithGun::OnInitialize()
{
    BaseObject::OnInitialize();
    InitializeUnderControl(this);
    pActionMesh_->LoadActionDataTable(model_->adt, this);
}

void KVChildObj_HumanWithGun::OnAwake()
{
    OnInitialize();
    KVEnemyObjectChildWithWeapon::OnAwake();
    // The riding figure defaults to path action 0, where the stand-alone one uses 3.
    SetPathDefaults(this, 0);
}

}  // namespace Kalvret::NativeData
