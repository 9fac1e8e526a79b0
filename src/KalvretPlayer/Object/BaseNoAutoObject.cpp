// BaseNoAutoObject: construction with the per-type adjustments, the lifecycle
// steps and the hit handling.
// Sections: [construction] [lifecycle] [hits]
#include "BaseNoAutoObject.h"

#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "SMStateBlain.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
// Builds a scripted stage object from an action mesh, an optional shadow mesh and a hit view, and
// turns gun hits into flashes, score, effects and breaks. Both constructors run Build first and
// Finish last; only the record form puts the per-type adjustments in between. OnAwake attaches the
// hit view and hands the shadow mesh to the mesh manager, and OnSleep undoes both. OnMove handles
// hits before the inherited move step, while OnUpdate lets the base update the main mesh before
// the rotor and the shadow read its matrices.
constexpr int kObjTypeHorse01 = 56, kObjTypeHorse02 = 57, kObjTypeBoatSelf = 68, kObjTypeHeliInterior2 = 93,
              kObjTypeIroquois1 = 96, kObjTypeTest = 100, kObjTypeRockDust1 = 101, kObjTypeRockDust4 = 104,
              kObjTypeDoor01 = 107, kObjTypeDoor10 = 116, kObjTypeJeep01High = 135, kObjTypeJeep01Low = 136,
              kObjTypeTruck02High = 137, kObjTypeTruck02Low = 138;
constexpr PxUint32 kObjectVarNum = 256;
constexpr int kBrokenFirstRender = 5000000;   // keeps the main mesh hidden after a break
}  // namespace

// ---- [construction] --------------------------------------------------------------
BaseNoAutoObject::BaseNoAutoObject(const IObjectData* pObjData, const int& ModelBank, const int& ModelID,
                                   const int& MotionEntryPoint, const int& ColBank, const int& ColID,
                                   const std::string& strAdtFile, int category, int CirecleShadowType,
                                   bool bUseFlash, int MatBank, int MatID)
    : KVEnemyObject(pObjData), ColBank_(ColBank), ColID_(ColID), MatBank_(MatBank), MatID_(MatID), IsRock_(false),
      UseFlash_(bUseFlash)
{
    Build(ModelBank, ModelID, MotionEntryPoint, category);
    // These defaults must be in place before ApplyTypeAdjustments, which replaces the hit effect
    // for type 68 and the dead effect for types 101 to 104.
    HitEffect_ = "EF_3D_HT_ENEMY";
    DeadEffectName_.clear();
    ApplyTypeAdjustments();
    // The shadow exists only for the types that ApplyTypeAdjustments gave one. It stays disabled
    // until OnAwake, and joins MeshList_ behind the main mesh that Build put there.
    if (ShadowMesh_) {
        ShadowMesh_->SetCategory(1);
        ShadowMesh_->SetType(int(GetType()));
        ShadowMesh_->SetBaseObject(static_cast<BaseObject*>(this));
        ShadowMesh_->SetEnable(PX_FALSE);
        ShadowMesh_->SetAnimSet(0, 0.0f, 2, 0.0f);
        MeshList_.push_back(ShadowMesh_);
    }
    Finish(strAdtFile, CirecleShadowType);
    // The parameter array holds alpha first.
    const float* c = g_IniFile_Common.FlashColor;
    FlashColor_ = ZtColorQNGL(c[1], c[2], c[3], c[0]);
}

// This form skips ApplyTypeAdjustments, so whatever ObjType says there is no shadow mesh, no rotor
// and no per-type hit points or medals. IsRock_ is true for every such object, which adds the rock
// hit score, and the empty DeadEffectName_ keeps OnMove from calling Break unless the owner fills
// that field.
BaseNoAutoObject::BaseNoAutoObject(unsigned ID, int ObjType, const int& ModelBank, const int& ModelID,
                                   const int& MotionEntryPoint, const int& ColBank, const int& ColID,
                                   const std::string& strAdtFile, int category, int CirecleShadowType,
                                   bool bUseFlash, int MatBank, int MatID)
    : KVEnemyObject(unsigned(ObjType), ID), ColBank_(ColBank), ColID_(ColID), MatBank_(MatBank), MatID_(MatID),
      IsRock_(true), UseFlash_(bUseFlash)
{
    Build(ModelBank, ModelID, MotionEntryPoint, category);
    Finish(strAdtFile, CirecleShadowType);
    DeadEffectName_.clear();
    HitEffect_ = "EF_3D_HT_ENEMY";
}

// Reads MatBank_ and MatID_ as well as its arguments, so the initialiser lists must have set them
// before the call.
void BaseNoAutoObject::Build(const int& ModelBank, const int& ModelID, const int& MotionEntryPoint, int category)
{
    // The base constructor has bound this manager as the object scope but leaves the allocation to
    // the subclass.
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    ObjectBriVMVarMgr_.ClearVariable();
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(ModelBank, ModelID, MotionEntryPoint, 0, GetID(), MatBank_, MatID_);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) {
        mesh->SetCategory(category);
        mesh->SetType(int(GetType()));
        mesh->SetBaseObject(static_cast<BaseObject*>(this));
    }
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    if (MatBank_ >= 0 && pActionMesh_->GetCMesh()) pActionMesh_->GetCMesh()->SetMaterialMotion(0, 2, 0.0f);
    // The mesh takes its placement from Locater_, so moves show only once UpdateLocater has copied
    // them there.
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    MeshList_.push_back(pActionMesh_->GetCMesh());
}

// Runs between Build and Finish, as it needs the main mesh and decides whether a shadow mesh
// exists. For example, type 138 gets a shadow from bank 119, model 0, entry 18, while type 103
// reaches the default branch and becomes a breakable rock worth one medal.
void BaseNoAutoObject::ApplyTypeAdjustments()
{
    CMesh* main = pActionMesh_->GetCMesh();
    const int type = int(GetType());
    auto shadow = [this](int bank, int model, int entry) {
        ShadowMesh_ = new CMesh(bank, model, -1, -1);
        ShadowMesh_->SetBankAnimationEntryPoint(bank, entry);
    };
    switch (type) {
    case kObjTypeHorse01:
    case kObjTypeHorse02: {
        // One bank serves both uses: type 56 takes LOD model 1 and shadow model 0 from bank 122,
        // type 57 takes them from bank 125.
        const int bank = type == kObjTypeHorse01 ? 122 : 125;
        if (main) main->SetLodObject(1, bank, 1, -1, -1);
        shadow(bank, 0, 14);
        break;
    }
    case kObjTypeBoatSelf:
        HitEffect_ = "EF_3D_HT_WOOD_N";
        shadow(131, 1, 3);
        MaxHP_ = 0.0f;
        break;
    case kObjTypeIroquois1:
        RoterBone_ = 39;
        RoterParentBone_ = 2;
        break;
    case kObjTypeJeep01High:
    case kObjTypeJeep01Low: shadow(144, 2, 7); break;
    case kObjTypeTruck02High:
    case kObjTypeTruck02Low: shadow(119, 0, 18); break;
    default:
        if (type >= kObjTypeRockDust1 && type <= kObjTypeRockDust4) {
            DeadEffectName_ = "EF_3D_EXP_M_A";
            MedalNum_ = 1;
            IsRock_ = true;
        } else if (type >= kObjTypeDoor01 && type <= kObjTypeDoor10) {
            // With MaxHP_ at 0, a total damage of 0 or more is never below it, so ScoreHits gives
            // no hit score but still shows the hit effect. The empty DeadEffectName_ keeps the
            // object from breaking.
            MaxHP_ = 0.0f;
        }
        break;
    }
}

void BaseNoAutoObject::Finish(const std::string& strAdtFile, int CirecleShadowType)
{
    if (!strAdtFile.empty()) pActionMesh_->LoadActionDataTable(strAdtFile, this);
    if (CMesh* mesh = pActionMesh_->GetCMesh()) mesh->SetCircleShadowType(CirecleShadowType);
}

BaseNoAutoObject::~BaseNoAutoObject()
{
    delete HitInfo_;
    HitInfo_ = nullptr;
    // The slot is released by mesh pointer, so this has to come before the action mesh is deleted.
    if (Res::g_pZelSlotMgr && pActionMesh_->GetCMesh()) Res::g_pZelSlotMgr->ReleaseSlot(pActionMesh_->GetCMesh());
    delete pActionMesh_;
    pActionMesh_ = nullptr;
    if (ShadowMesh_) {
        // The manager must let go of the shadow before it is deleted, or it would keep a dangling
        // pointer when the object is destroyed awake.
        if (g_pMeshMan) g_pMeshMan->Remove(ShadowMesh_);
        delete ShadowMesh_;
        ShadowMesh_ = nullptr;
    }
}

// ---- [lifecycle] -----------------------------------------------------------------
void BaseNoAutoObject::OnInitialize()
{
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
}

void BaseNoAutoObject::OnAwake()
{
    OnInitialize();   // every wake starts from the path start
    KVEnemyObject::OnAwake();
    // A negative ColBank_ has to be skipped alike here, in OnMove and in OnSleep, so that attach,
    // update and detach stay paired.
    if (ColBank_ >= 0) HitInfo_->AttachObject(this, ColBank_, ColID_);
    KillFlag_ = false;
    IsDamageFineShot_ = Is1PDamage_ = Is2PDamage_ = IsDamageGun_ = false;
    PathPlayer_.ResetRelativeRot();

    const int type = int(GetType());
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = type == kObjTypeTest ? 0.0f : 1.0f;
    PathTraceAction_ = GotoPathLabelAction_ = type == kObjTypeHeliInterior2 ? 0 : 1;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 1;

    // Must follow OnInitialize, which puts the null state into both machines. BaseObject::OnMove
    // updates the script tasks only while the brain is in the under-control state.
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    if (ShadowMesh_) {
        if (g_pMeshMan) g_pMeshMan->Add(ShadowMesh_);
        ShadowMesh_->SetEnable(PX_TRUE);
    }
}

void BaseNoAutoObject::OnMove()
{
    if (ColBank_ >= 0) {
        HitInfo_->Update();
        // Players are 0 and 1; index 2 is neither, and opens the whole block before ScoreHits asks
        // for each player.
        if (HitInfo_->IsHit(2)) {
            if (UseFlash_ && pActionMesh_->GetCMesh())
                pActionMesh_->GetCMesh()->Flash(IniFileDecl::CommonFlashFrames(), &FlashColor_);
            ScoreHits();
            // Scoring comes first, so the breaking hit still gets its effect and notification.
            // With MaxHP_ 10 and total damage 12, ScoreHits withholds the hit score and Break pays
            // its own.
            if (!DeadEffectName_.empty() && HitInfo_->GetTotalDamage() >= MaxHP_) Break();
        }
    }
    KVEnemyObject::OnMove();
}

// Gives identity without a mesh, and the plain mesh world when the pose has fewer than two nodes,
// since index 1 would then lie outside the list.
void BaseNoAutoObject::NodeOneWorld(PxMatrix* out) const
{
    CMesh* mesh = pActionMesh_->GetCMesh();
    PxMatrixInit(*out);
    if (!mesh) return;
    *out = *mesh->GetWorldMatrix();
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    if (shot && shot->m_nNode > 1) PxMatrixMul(*out, shot->m_pMtxList[1]);
}

void BaseNoAutoObject::OnUpdate()
{
    BaseObject::OnUpdate();
    pActionMesh_->UpdateEffectAndSound();
    CMesh* main = pActionMesh_->GetCMesh();
    if (RoterBone_ >= 0 && main) {
        PxMatrix m = PX_UNIT_MATRIX;   // a rotor node the model lacks leaves it
        main->GetNodeMatrix(&m, RoterBone_);
        const PxUint32 r = Res::g_RandGen.rand();
        // Picks a new random angle each update instead of advancing the last one. The remainder
        // 0..99 maps to 0 to about 3.11 radians: r = 250 leaves 50, which gives 1.57, a quarter
        // turn.
        PxMatrixRotateYRadian(m, float(r % 100) * 3.14f / 100.0f);
        main->SetNodeMatrix(&m, RoterBone_, RoterParentBone_);
    }
    if (MatBank_ >= 0 && main) main->MaterialMotionAdvanceTime(g_IniFile_Common.DrumCanMatAnimSpeed);
    if (ShadowMesh_) {
        // The shadow plays its own animation at a fixed step; only its world matrix comes from the
        // main model.
        ShadowMesh_->AdvanceTime(1.0f);
        PxMatrix w;
        NodeOneWorld(&w);
        *ShadowMesh_->GetWorldMatrix() = w;
    }
}

void BaseNoAutoObject::OnSleep()
{
    SleepAttackMarker();
    if (ShadowMesh_) {
        if (g_pMeshMan) g_pMeshMan->Remove(ShadowMesh_);
        ShadowMesh_->SetEnable(PX_FALSE);
    }
    if (ColBank_ >= 0) HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
}

// ---- [hits] ----------------------------------------------------------------------
void BaseNoAutoObject::ScoreHits()
{
    // Each player is handled separately, but the damage compared with MaxHP_ is the shared total,
    // so two players hitting in the same frame both get the hit score or neither does. A suicide
    // attack skips score, effect and notification for that player.
    const HitState* state = HitInfo_->GetHitState();
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!HitInfo_->IsHit(unsigned(pid)) || !state) continue;
        const GC_ATK_TYPE atk = state->getAttackType(PxUint32(pid));
        if (atk == GC_ATK_TYPE_SUICIDE) continue;
        if (HitInfo_->GetTotalDamage() < MaxHP_) {
            PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
            if (IsRock_) PlMgr_addScore(pid, g_IniFile_Common.ScoreHitRock);
        }
        // Rage mode or a bow suppresses only this effect; the shot is still reported below.
        if (!PlMgr_isRageMode(pid) && atk != GC_ATK_TYPE_BOW) {
            const PxVector p = state->getPosition(PxUint32(pid));
            const PxVector n = state->getNormal(PxUint32(pid));
            KalvretEffect_CreateHit(HitEffect_.c_str(), p, n);
        }
        PlMgr_onHitShot(pid, HITSHOT_NORMAL);
    }
}

void BaseNoAutoObject::Break()
{
    const HitState* state = HitInfo_->GetHitState();
    // A suicide attack by either player withholds the rewards from both, though the object still
    // breaks.
    const bool suicide = state && (state->getAttackType(0) == GC_ATK_TYPE_SUICIDE ||
                                   state->getAttackType(1) == GC_ATK_TYPE_SUICIDE);
    if (!suicide) {
        // One player takes the whole reward; when both hit in the same frame, player 0 wins.
        const PxSint32 pid = HitInfo_->IsHit(0) ? 0 : HitInfo_->IsHit(1) ? 1 : -1;
        if (pid >= 0) {
            KALVRET_LOG("Beaten Object : ID = %u by P%d", GetID(), int(pid));
            PlMgr_addScore(pid, g_IniFile_Common.ScoreBeatEnemy);
            PlMgr_addScore(pid, g_IniFile_Common.ScoreBreakRock);
            if (MedalNum_ > 0) {
                PlMgr_addMedals(pid, MedalNum_);
                // Medals are paid once: nothing in this class restores the count on waking, so a
                // second break gives score only.
                MedalNum_ = 0;
            }
            if (PlMgr_isRageMode(pid)) PlMgr_addScore(pid, g_IniFile_Common.ScoreBeatEnemyRage);
        }
    }
    // The effect takes the mesh world and node 1 as two separate matrices, not as the product
    // NodeOneWorld makes. Either stays identity when the model cannot supply it.
    PxMatrix base, bone;
    PxMatrixInit(bone);
    CMesh* mesh = pActionMesh_->GetCMesh();
    PxMatrixInit(base);
    if (mesh) {
        base = *mesh->GetWorldMatrix();
        const DvQnMatrixShot* shot = mesh->GetMatrixShot();
        if (shot && shot->m_nNode > 1) bone = shot->m_pMtxList[1];
    }
    KalvretEffect_Create3D(DeadEffectName_.c_str(), base, bone);
    HitInfo_->DetachObject();
    // UpdateMesh counts this down and re-enables a hidden mesh only at 0, so an update that still
    // follows the break cannot bring the mesh back.
    FirstRender_ = kBrokenFirstRender;
    if (Res::g_pObjMgr) Res::g_pObjMgr->SleepObject(GetID());
}

}  // namespace Kalvret::NativeData
