// The vehicle guns: the type table, construction, the hit handling and the
// moves and updates from the vehicle or on their own.
// Sections: [types] [construction] [lifecycle] [hits]
#include "KVObj_VehicleGun.h"

#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "PxError.h"
#include "SMStateBlain.h"
#include "ZelSlotMgr.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

// ---- [types] ---------------------------------------------------------------------
namespace {

using P = KVObj_VehicleGun::TypeParam;
// type, model (bank, model, entry), material (bank, entry), collision (bank, id), action table, flash node.
constexpr P kTypes[] = {
    {70, 115, 1, 18, 115, 4, 115, 1, "../fs/kalvret/object/m0270_shp_fg.adt", 3},   // OBJ_TYPE_PATROL_SHIP1GUN_FRONT
    {71, 115, 0, 12, 115, 3, 115, 0, "../fs/kalvret/object/m0270_shp_bg.adt", 3},   // OBJ_TYPE_PATROL_SHIP1GUN_BACK
    {76, 116, 1, 18, 116, 4, 116, 1, "../fs/kalvret/object/m0275_shp_fg.adt", 3},   // OBJ_TYPE_PATROL_SHIP2GUN_FRONT
    {77, 116, 0, 12, 116, 3, 116, 0, "../fs/kalvret/object/m0275_shp_bg.adt", 3},   // OBJ_TYPE_PATROL_SHIP2GUN_BACK
    {84, 120, 0, 8, 120, 3, 120, 0, nullptr, 3},                                    // OBJ_TYPE_HELI_VEKKO_LGUN
    {85, 120, 0, 9, 120, 4, 120, 1, nullptr, 3},                                    // OBJ_TYPE_HELI_VEKKO_RGUN
    {134, 132, 0, 5, 132, 2, 132, 0, nullptr, 6},                                   // OBJ_TYPE_HIND_GUN
    {139, 139, 0, 5, 139, 2, 139, 0, nullptr, 6},                                   // OBJ_TYPE_HIND2_GUN
};

}  // namespace

const KVObj_VehicleGun::TypeParam* KVObj_VehicleGun::FindTypeParam(int type)
{
    // The rows have static storage, so the returned pointer stays valid for the whole run and
    // Param_ can keep it. For example, 84 finds the row with model bank 120 and motion entry 8,
    // while 78 matches nothing and gives null.
    for (const TypeParam& p : kTypes)
        if (p.type == type) return &p;
    return nullptr;
}

// ---- [construction] --------------------------------------------------------------
KVObj_VehicleGun::KVObj_VehicleGun(const IObjectData* record) : KVEnemyObjectChildWithWeapon(record)
{
    HitEffect_.clear();
    FlashNode_ = 3;
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    Param_ = FindTypeParam(int(GetType()));
    if (!Param_) {
        // The factory passes only the guns' ids.
        PX_ASSERT(false);
        KALVRET_LOG("KVObj_VehicleGun : Type = %u is not a vehicle gun", GetType());
        // Falling back to the first row keeps Param_ non-null, which the rest of the constructor
        // and OnInitialize rely on. GetType() still returns the unknown id, so the mesh is tagged
        // with that id and not with 70.
        Param_ = &kTypes[0];
    }
    const TypeParam& p = *Param_;
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(p.bank, p.model, p.entry, 0, GetID(), p.matBank, p.matEntry);
    CMesh* mesh = pActionMesh_->GetCMesh();
    if (mesh) mesh->SetMaterialMotion(0, 2, 0.0f);
    PathTraceAction_ = GotoPathLabelAction_ = 0;
    if (mesh) {
        mesh->SetCategory(1);
        mesh->SetType(int(GetType()));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    FlashNode_ = p.flashNode;
    // The flash node starts hidden, so hits give the iron spark until something shows the node.
    if (mesh) mesh->SetNodeHide(FlashNode_, PX_TRUE);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    // The mesh keeps the address and copies the matrix from it at each placement, so Locater_ has
    // to outlive the mesh.
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    // Must come before the action table is loaded below, because that load resolves the effect
    // bones once from the owner's mesh list. A bone word of 5 means mesh 0, bone 5; 1005 means
    // mesh 1, bone 5, and stays unresolved if there is no such mesh.
    MeshList_.push_back(mesh);

    pGun_ = nullptr;
    pIK_ = nullptr;
    WeaponRadius_ = 0.01f;
    AttackWaitType_ = 0;
    AttackWaitMarkerOn_ = 50;
    DamageActionChangeRate_ = 0;
    FlashEnable_ = false;
    if (GetType() != kNoEffectType) HitEffect_ = "EF_3D_HT_BOSS";
    // The ship guns have a table; the helicopter guns have none, and for them UpdateEffectAndSound
    // returns without doing anything.
    if (p.actionTable) pActionMesh_->LoadActionDataTable(p.actionTable, this);
}

KVObj_VehicleGun::~KVObj_VehicleGun()
{
    // The slot is released first because the mesh that identifies it dies with pActionMesh_ below.
    if (Res::g_pZelSlotMgr && pActionMesh_ && pActionMesh_->GetCMesh())
        Res::g_pZelSlotMgr->ReleaseSlot(pActionMesh_->GetCMesh());
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

// ---- [lifecycle] -----------------------------------------------------------------
void KVObj_VehicleGun::OnInitialize()
{
    // Runs before the assignments below so that the gun's own values have the last word.
    KVEnemyObjectChildWithWeapon::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    MaxHP_ = kMaxHP;
    QuickShotFrame_ = 0;
    AtkWait_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 0.25f;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 1;
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    // The collision comes from the type row, so type 71 attaches bank 115, id 0. From here on the
    // gun can register hits.
    HitInfo_->AttachObject(this, Param_->colBank, Param_->colID);
}

void KVObj_VehicleGun::OnMove()
{
    // While attached, the vehicle drives the same handling through OnMoveFromParent. Doing it here
    // as well would score and report a hit twice.
    if (!IsAttached_) OnModeDefault();
}

void KVObj_VehicleGun::OnMoveFromParent() { OnModeDefault(); }

// Object update, effect and sound triggers, and the material scroll.
void KVObj_VehicleGun::UpdateCommon()
{
    BaseObject::OnUpdate();
    pActionMesh_->UpdateEffectAndSound();
    // The scroll speed is the shared drum can setting, so changing that value changes the guns
    // too.
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
}

// Detached, the gun stays where its vehicle last put it.
void KVObj_VehicleGun::OnUpdate()
{
    if (IsMatrixInited_) {
        // Elements 12 to 14 are the translation row of a row-vector matrix. The direction is taken
        // over only with UseParentNullDir_; otherwise the gun keeps its own.
        MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
        if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
    }
    // UpdateCommon advances the trigger clock and the material scroll, so it must run once per
    // frame: here when detached, from OnUpdateFromParent when attached.
    if (!IsAttached_) UpdateCommon();
}

void KVObj_VehicleGun::OnUpdateFromParent()
{
    FollowParentBone();
    // A gun without a parent skips the placement but still gets its common update.
    if (pParentObj_) {
        MoveToLocater_.vPos_ = MUVECTOR(CurrentZeroPoint_.m[12], CurrentZeroPoint_.m[13], CurrentZeroPoint_.m[14]);
        if (UseParentNullDir_) MoveToLocater_.SetRotMatrix(CurrentZeroPoint_);
    }
    UpdateCommon();
}

// ---- [hits] ----------------------------------------------------------------------
// Score while both players' damage is below MaxHP_; the report always; the
// spark outside rage, iron while the flash node is hidden.
void KVObj_VehicleGun::OnModeDefault()
{
    if (HitInfo_) {
        HitInfo_->Update();
        // This test gates the whole block; the loop below then asks for players 0 and 1
        // separately, so two players hitting in the same frame are each credited.
        if (HitInfo_->IsHit(2)) {
            CMesh* mesh = pActionMesh_->GetCMesh();
            if (FlashEnable_ && mesh) {
                const float* c = g_IniFile_Common.FlashColor;   // alpha first
                // Moves alpha to the end: a setting of 1, 0.5, 0.2, 0 becomes red 0.5, green 0.2,
                // blue 0, alpha 1.
                DvColorReal color(c[1], c[2], c[3], c[0]);
                mesh->Flash(IniFileDecl::CommonFlashFrames(), &color);
            }
            const HitState* state = HitInfo_->GetHitState();
            for (PxSint32 pid = 0; pid < 2; ++pid) {
                if (!HitInfo_->IsHit(unsigned(pid))) continue;
                // With MaxHP_ at 100, a total of 99 still earns both scores and a total of 100
                // earns neither. The total is not split by player, so one player's damage can end
                // the scoring for both.
                if (MaxHP_ > HitInfo_->GetTotalDamage()) {
                    PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
                    PlMgr_addScore(pid, g_IniFile_Common.ScoreHitBossEnemy);
                }
                // Outside the score test, so hits on a gun that no longer scores are still
                // reported.
                PlMgr_onHitShot(pid, HITSHOT_NORMAL);
                // Rage mode is checked per player, so one player's rage does not suppress the
                // other's spark. Only the spark needs the hit state, so a null state leaves score
                // and report untouched.
                if (GetType() != kNoEffectType && !PlMgr_isRageMode(pid) && state) {
                    // A missing mesh counts as hidden and gives the iron spark.
                    const bool hidden = !mesh || mesh->GetNodeHide(FlashNode_);
                    const char* effect = hidden ? "EF_3D_HT_IRON" : HitEffect_.c_str();
                    KalvretEffect_CreateHit(effect, state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
                }
            }
        }
    }
    // The base move runs on every call, with or without a hit, and after the hits have been
    // handled.
    KVEnemyObject::OnMove();
}

}  // namespace Kalvret::NativeData
