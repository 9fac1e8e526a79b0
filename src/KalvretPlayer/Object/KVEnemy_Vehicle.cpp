// The vehicles: the type table, construction, the lifecycle steps, the hit
// handling, the rotor and the shadow mesh.
// Sections: [types] [construction] [lifecycle] [hits]
#include "KVEnemy_Vehicle.h"

#include "ActionData.h"
#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "SMStateBlain.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;
using IniFileDecl::g_IniFile_Tank;

// ---- [types] ---------------------------------------------------------------------
namespace {

using P = KVEnemy_Vehicle::TypeParam;
// type, body (bank, model, entry), shadow (bank, model, entry), rotor (bone, parent), boss,
// action table, move actions, their speed, collision (bank, id), interpolation, boss hit points.
constexpr P kTypes[] = {
    {60, 114, 0, 8, 114, 3, 38, -1, -1, false, "kalvret/object/m0220_jep_no.adt", {2, 3}, 0.8764f, 114, 0, 3, false},
    {61, 118, 1, 7, 118, 0, 6, -1, -1, false, "kalvret/object/m0230_trk_no.adt", {1, 2}, 0.8656f, 118, 0, 2, false},
    {62, 119, 1, 7, 119, 0, 18, -1, -1, false, "kalvret/object/m0240_trk_gn.adt", {1, 2}, 0.8656f, 119, 0, 2, false},
    {63, 120, 2, 10, -1, -1, -1, 48, 2, true, "kalvret/object/m0250_hel_bo.adt", {-1, -1}, 0.0f, 120, 2, 1, true},
    {69, 115, 2, 28, 115, 3, 11, -1, -1, true, "kalvret/object/m0270_shp_no.adt", {-1, -1}, 0.0f, 115, 2, 1, false},
    {75, 116, 2, 28, 116, 3, 11, -1, -1, true, "kalvret/object/m0275_shp_no.adt", {-1, -1}, 0.0f, 116, 2, 1, false},
    {88, 132, 1, 7, -1, -1, -1, 55, 2, true, "kalvret/object/m0260_hel_no.adt", {-1, -1}, 0.0f, 132, 1, 1, true},
    {92, 135, 0, 3, -1, -1, -1, -1, -1, false, "kalvret/object/m0251_hel_no.adt", {-1, -1}, 0.0f, -1, -1, 0, false},
    {97, 139, 1, 6, -1, -1, -1, 53, 2, true, "kalvret/object/m0265_hel_no.adt", {-1, -1}, 0.0f, 139, 1, 1, true},
    {118, 114, 1, 6, 114, 3, 38, -1, -1, false, "kalvret/object/m0220_jep_hi.adt", {-1, -1}, 0.0f, 114, 1, 0, false},
    {119, 118, 2, 22, 118, 0, 6, -1, -1, false, "kalvret/object/m0230_trk_hi.adt", {-1, -1}, 0.0f, 118, 1, 0, false},
    {120, 35, 6, 87, 35, 2, 48, -1, -1, false, "kalvret/object/m0210_tnk_hi.adt", {-1, -1}, 0.0f, 35, 3, 0, false},
    {121, 114, 2, 7, 114, 3, 38, -1, -1, false, "kalvret/object/m0220_jep_lo.adt", {-1, -1}, 0.0f, 114, 1, 0, false},
    {122, 118, 3, 23, 118, 0, 6, -1, -1, false, "kalvret/object/m0230_trk_lo.adt", {-1, -1}, 0.0f, 118, 1, 0, false},
    {123, 35, 7, 88, 35, 2, 48, -1, -1, false, "kalvret/object/m0210_tnk_lo.adt", {-1, -1}, 0.0f, 35, 4, 0, false},
};

}  // namespace

// Searches the table from the top and returns a pointer into it. The table is static, so the
// constructor can keep the pointer for the object's whole life. Type 63 finds the row with rotor
// bone 48, while type 64 has no row and gives null.
const KVEnemy_Vehicle::TypeParam* KVEnemy_Vehicle::FindTypeParam(int type)
{
    for (const TypeParam& p : kTypes)
        if (p.type == type) return &p;
    return nullptr;
}

// ---- [construction] --------------------------------------------------------------
KVEnemy_Vehicle::KVEnemy_Vehicle(const IObjectData* record) : KVEnemyObjectParent(record)
{
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    Param_ = FindTypeParam(int(GetType()));
    if (!Param_) {
        // The factory passes only the vehicles' ids.
        PX_ASSERT(false);
        KALVRET_LOG("KVEnemy_Vehicle : Type = %u is not a vehicle", GetType());
        // Falling back to the first row, type 60, means Param_ is not null after construction.
        // OnInitialize and OnAwake use it without a test and depend on this.
        Param_ = &kTypes[0];
    }
    const TypeParam& p = *Param_;
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(p.bodyBank, p.bodyModel, p.bodyEntry, 0, GetID(), -1, -1);
    // A row with shadow bank -1, such as type 63, leaves ShadowMesh_ null; every later use of the
    // mesh tests for that.
    if (p.shadowBank >= 0) {
        ShadowMesh_ = new CMesh(p.shadowBank, p.shadowModel, -1, -1);
        ShadowMesh_->SetBankAnimationEntryPoint(p.shadowBank, p.shadowEntry);
    }
    RoterBone_ = p.rotorBone;
    RoterParentBone_ = p.rotorParentBone;
    // The bonus and the hit point limit are separate choices: types 69 and 75 pay the boss bonus
    // but keep the ordinary limit, while 63, 88 and 97 have both.
    IsBoss_ = p.isBoss;
    PathTraceAction_ = GotoPathLabelAction_ = 0;

    // The action mesh may have no CMesh, so each direct use of the body tests for it first.
    if (CMesh* body = pActionMesh_->GetCMesh()) {
        body->SetCategory(1);
        body->SetType(int(GetType()));
        body->SetBaseObject(static_cast<BaseObject*>(this));
    }
    // Hidden until SetEnableAllObject shows the body and the shadow together.
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    MeshList_.push_back(pActionMesh_->GetCMesh());
    if (ShadowMesh_) {
        ShadowMesh_->SetCategory(1);
        ShadowMesh_->SetType(int(GetType()));
        ShadowMesh_->SetBaseObject(static_cast<BaseObject*>(this));
        ShadowMesh_->SetEnable(PX_FALSE);
        ShadowMesh_->SetAnimSet(0, 0.0f, 2, 0.0f);
        MeshList_.push_back(ShadowMesh_);
    }

    FlashEnable_ = false;
    pActionMesh_->LoadActionDataTable(p.actionTable, this);
    // Only the first action is tested, so a row must give both move actions or neither. Type 60
    // sets actions 2 and 3 to 0.8764; rows with {-1, -1} keep the speeds from their table. Each
    // type has an action table of its own, so one kind's speed does not overwrite another's.
    if (p.moveAction[0] >= 0 && Res::g_pActionDataMng) {
        // The cache hands out the table the mesh now plays: the speeds are the kind's.
        if (ActionDataTable* table = Res::g_pActionDataMng->LoadActionDataTable(p.actionTable)) {
            for (int action : p.moveAction) table->SetActionMoveSpeed(action, p.moveSpeed);
        }
    }
    // The parameter array holds alpha first.
    const float* c = g_IniFile_Common.FlashColor;
    FlashColor_ = DvColorReal(c[1], c[2], c[3], c[0]);
}

KVEnemy_Vehicle::~KVEnemy_Vehicle()
{
    // The adapter goes before the body mesh, and the shadow leaves the mesh manager before it is
    // deleted, so neither is left pointing at freed memory.
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
    if (ShadowMesh_) {
        if (g_pMeshMan) g_pMeshMan->Remove(ShadowMesh_);
        delete ShadowMesh_;
        ShadowMesh_ = nullptr;
    }
}

// ---- [lifecycle] -----------------------------------------------------------------
void KVEnemy_Vehicle::OnInitialize()
{
    // The base goes first, so the vehicle's values below have the last word.
    KVEnemyObjectParent::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    // The limit decides how long hits go on scoring. At 1000000 a boss helicopter pays for
    // practically every hit, while the others stop at the tank's MaxHP parameter.
    MaxHP_ = Param_->bossHP ? kBossMaxHP : g_IniFile_Tank.MaxHP;
    QuickShotFrame_ = -1;
    AtkWait_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 0.25f;
    // The interpolation comes from the type's row: 3 for type 60, 2 for the trucks 61, 62, and 1
    // for type 63.
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = Param_->intrp;
    // Under script control with an empty action state, the vehicle does not choose actions by
    // itself.
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
}

void KVEnemy_Vehicle::OnAwake()
{
    OnInitialize();   // every wake starts afresh
    KVEnemyObjectParent::OnAwake();   // alpha 1, hidden, shown two frames on
    // Type 92 has collision bank -1 and is not attached, so it takes no gun hits. The attachment
    // follows OnInitialize, which resets the adapter.
    if (Param_->colBank >= 0) HitInfo_->AttachObject(this, Param_->colBank, Param_->colID);
    KillFlag_ = false;
    PathPlayer_.ResetRelativeRot();
}

// The shadow joins the mesh manager at the moment the body is shown, so it cannot appear ahead of
// its vehicle. OnSleep takes it out again.
void KVEnemy_Vehicle::SetEnableAllObject()
{
    pActionMesh_->SetEnable(true);
    if (ShadowMesh_) {
        if (g_pMeshMan) g_pMeshMan->Add(ShadowMesh_);
        ShadowMesh_->SetEnable(PX_TRUE);
    }
}

void KVEnemy_Vehicle::OnUpdate()
{
    // The base update goes first, since the rotor and the shadow below work on the body's
    // matrices.
    KVEnemyObjectParent::OnUpdate();
    CMesh* body = pActionMesh_->GetCMesh();
    if (!body) return;
    const DvQnMatrixShot* shot = body->GetMatrixShot();
    // Zero nodes when there is no matrix shot, which makes both node tests below fail: the rotor
    // is left alone and the shadow uses the body's world matrix.
    const int nodes = shot ? shot->m_nNode : 0;
    if (RoterBone_ >= 0) {
        // A random jump each frame reads as a blur of blades.
        const PxUint32 r = Res::g_RandGen.rand() % 100u;
        // The random number is drawn before this test, so the shared generator moves on by one
        // whether or not the model has the bone.
        if (RoterBone_ < nodes) {
            PxMatrix m = PX_UNIT_MATRIX;
            body->GetNodeMatrix(&m, RoterBone_);
            // r runs from 0 to 99, so the angle stays just under half a turn: 50 gives 1.57
            // radians, about a quarter turn, and 99 gives about 3.11.
            PxMatrixRotateYRadian(m, float(r) * 3.14f / 100.0f);
            body->SetNodeMatrix(&m, RoterBone_, RoterParentBone_);
        }
    }
    if (ShadowMesh_) {
        ShadowMesh_->AdvanceTime(1.0f);
        // Worked out on a copy, so the body's own matrix stays as it is.
        PxMatrix w = *body->GetWorldMatrix();
        // Node 1 exists only in a model of at least two nodes; with fewer, the shadow sits at the
        // body's origin.
        if (nodes > 1) {
            PxMatrix node = PX_UNIT_MATRIX;
            body->GetNodeMatrix(&node, 1);
            PxMatrixMul(w, node);
        }
        *ShadowMesh_->GetWorldMatrix() = w;
    }
}

void KVEnemy_Vehicle::OnSleep()
{
    // Detached at once, so that no shots are counted against a sleeping vehicle.
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    if (ShadowMesh_) {
        if (g_pMeshMan) g_pMeshMan->Remove(ShadowMesh_);
        ShadowMesh_->SetEnable(PX_FALSE);
    }
    if (IsAttacking()) SetAttackFlag(0);
    // The riders are put to sleep by ID through the object manager, before the vehicle's own base
    // sleep. Without a manager they are left as they are.
    if (Res::g_pObjMgr) {
        for (KVEnemyObjectChildWithWeapon* child : ChildList_) Res::g_pObjMgr->SleepObject(child->GetID());
    }
    KVEnemyObjectParent::OnSleep();
}

// The call changes no state; it only prints a line that shows something asked a vehicle to attack.
void KVEnemy_Vehicle::DoAttack(int, int, int) { PxPrint("%s(%d)DoAttack of Vehicle is Called .\n", __FILE__, __LINE__); }

// ---- [hits] ----------------------------------------------------------------------
void KVEnemy_Vehicle::OnMove()
{
    // Update must come before the IsHit tests here and in ScoreHits, which read its result for
    // this move.
    HitInfo_->Update();
    if (HitInfo_->IsHit(2)) {
        // The flash is decided before the attack type is looked at, so even a hit that ScoreHits
        // passes over can flash the body.
        if (FlashEnable_ && pActionMesh_->GetCMesh())
            pActionMesh_->GetCMesh()->Flash(IniFileDecl::CommonFlashFrames(), &FlashColor_);
        ScoreHits();
    }
    KVEnemyObjectParent::OnMove();
}

// Score stops once both players' damage reaches the hit points; reports and sparks go on.
void KVEnemy_Vehicle::ScoreHits()
{
    const HitState* state = HitInfo_->GetHitState();
    // The attack type is read from the state, so without one no hit is scored, reported or given a
    // spark.
    if (!state) return;
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!HitInfo_->IsHit(unsigned(pid))) continue;
        const GC_ATK_TYPE atk = state->getAttackType(PxUint32(pid));
        // This attack type earns nothing at all: no score, no report, no spark. The loop goes on,
        // so the other player's hit still counts.
        if (atk == GC_ATK_TYPE_SUICIDE) continue;
        if (MaxHP_ > HitInfo_->GetTotalDamage()) {
            PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
            // Paid on top of the ordinary hit score and under the same limit, so both stop
            // together.
            if (IsBoss_) PlMgr_addScore(pid, g_IniFile_Common.ScoreHitBossEnemy);
        }
        PlMgr_onHitShot(pid, HITSHOT_NORMAL);
        // A bow hit scores and is reported like other hits but makes no spark here, and neither
        // does a hit in rage mode.
        if (!PlMgr_isRageMode(pid) && atk != GC_ATK_TYPE_BOW)
            KalvretEffect_CreateHit("EF_3D_HT_IRON", state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
    }
}

}  // namespace Kalvret::NativeData
