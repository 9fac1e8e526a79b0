// The tank and its track: construction, the lifecycle steps, the parts' hit
// handling, the gun turns and the track's material animation.
// Sections: [helpers] [tank] [tank hits] [track]
#include "KVEnemy_Tank.h"

#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "SMStateBlain.h"
#include "collision/gun_collision.h"

#include <climits>

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_Common;
using IniFileDecl::g_IniFile_Tank;

// ---- [helpers] -------------------------------------------------------------------
namespace {

// Size of the script variable block that both constructors here allocate. OnInitialize only clears
// the block, so it is allocated once per object and reused at every wake.
constexpr PxUint32 kObjectVarNum = 256;

// Gives a mesh its owner's type and a pointer back to the owner. Callers pass GetCMesh() straight
// in, hence the null check: a model without a mesh is skipped.
void SetupMesh(CMesh* mesh, BaseObject* owner)
{
    if (!mesh) return;
    mesh->SetCategory(1);
    mesh->SetType(int(owner->GetType()));
    mesh->SetBaseObject(owner);
}

// The common flash colour; the parameter array holds alpha first.
DvColorReal CommonFlashColor()
{
    const float* c = g_IniFile_Common.FlashColor;
    // Alpha moves from the front to the back: an array {1, 0.5, 0.2, 0} becomes DvColorReal(0.5,
    // 0.2, 0, 1).
    return DvColorReal(c[1], c[2], c[3], c[0]);
}

// Whose shots hit this adapter this frame: score below MaxHP, the report,
// and outside rage the spark.
void ScorePartHits(const ObjectHitInfoAdapter* hit, float MaxHP, const char* effect)
{
    const HitState* state = hit->GetHitState();
    // The callers have already tested IsHit(2), but each player still needs a test of their own,
    // since one may have hit while the other missed.
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!hit->IsHit(unsigned(pid))) continue;
        // The comparison is strict: with MaxHP 100 a total of 99 still scores and a total of 100
        // does not. Below the limit the ordinary hit score and the boss bonus are both paid, so
        // every part that comes through here counts as a boss part.
        if (MaxHP > hit->GetTotalDamage()) {
            PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
            PlMgr_addScore(pid, g_IniFile_Common.ScoreHitBossEnemy);
        }
        PlMgr_onHitShot(pid, HITSHOT_NORMAL);
        // Only the spark needs the hit state for its position and normal. With a null state the
        // score and the report above have still been given.
        if (!PlMgr_isRageMode(pid) && state)
            KalvretEffect_CreateHit(effect, state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
    }
}

// Body world x node matrix; the world alone for a node the model lacks.
PxMatrix BodyNodeWorld(CMesh* body, int node)
{
    // A copy, so that multiplying in the node below does not move the body itself.
    PxMatrix w = *body->GetWorldMatrix();
    const DvQnMatrixShot* shot = body->GetMatrixShot();
    // Node indices run from 0 to m_nNode - 1. In a model of 8 nodes, node 7 is found, while node 8
    // falls back to the body's world matrix.
    if (shot && node < shot->m_nNode) {
        PxMatrix m = PX_UNIT_MATRIX;
        body->GetNodeMatrix(&m, node);
        PxMatrixMul(w, m);
    }
    return w;
}

// One gun's turn step: linear from the angle the turn started at.
void TurnGun(float& Rot, float Target, float Default, int& Current, int Total)
{
    // The counter goes up before the angle is computed, so the first step already moves the gun.
    // From 0 to 1.0 in 4 steps the calls give 0.25, 0.5, 0.75 and 1.0, and later calls hold the
    // target. A Total of 0 or less goes straight to the else branch, so PxStepBetween is not
    // called with a zero length.
    if (Current < Total) {
        ++Current;
        Rot = PxStepBetween(Default, Target, float(Current), float(Total));
    } else {
        Rot = Target;
    }
}

// A script's angle that is no finite number leaves the gun's turn as it is.
bool AcceptAngle(float TargetRot)
{
    // A NaN let through would end up in LeftRot_ or RightRot_, from there in the gun's world
    // matrix, and in the starting angle of the next turn as well.
    if (PxIsFinite(TargetRot)) return true;
    KALVRET_LOG("Obj_SetTankGunRotate : angle %f is no finite number, ignored", double(TargetRot));
    return false;
}

}  // namespace

// ---- [tank] ----------------------------------------------------------------------
KVEnemy_Tank::KVEnemy_Tank(const IObjectData* record) : KVEnemyObject(record)
{
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(kBank, 8, 49, 0, GetID(), -1, -1);
    pLeftGun_ = new KalvretActionMesh();
    pLeftGun_->LoadModel(kBank, 0, 46, 0, GetID(), kBank, 6);
    pRightGun_ = new KalvretActionMesh();
    pRightGun_->LoadModel(kBank, 1, 47, 0, GetID(), kBank, 7);
    // The two lines are plain CMesh objects without an action mesh around them, so this class adds
    // them to and removes them from g_pMeshMan itself, in OnAwake, OnSleep and the destructor.
    pMainLine_ = new CMesh(kBank, 4, kBank, 35);
    pMainLine_->SetBankAnimationEntryPoint(kBank, 85);
    pCanonLine_ = new CMesh(kBank, 5, kBank, 36);
    pCanonLine_->SetBankAnimationEntryPoint(kBank, 86);
    PathTraceAction_ = GotoPathLabelAction_ = 0;

    // Everything is built disabled; OnAwake switches the meshes on and OnSleep switches them off
    // again.
    for (KalvretActionMesh* m : {pActionMesh_, pLeftGun_, pRightGun_}) {
        SetupMesh(m->GetCMesh(), this);
        m->SetEnable(false);
        m->PlayMotion(0, 0, 0);
    }
    for (CMesh* line : {pMainLine_, pCanonLine_}) {
        SetupMesh(line, this);
        line->SetEnable(PX_FALSE);
        line->SetAnimSet(0, 0.0f, 2, 0.0f);
        line->SetMaterialMotion(0, 2, 0.0f);
        line->SetNodeHide(kLineHiddenNode, PX_TRUE);
    }
    // The guns' material motion is set up here but does not run by itself: OnUpdate advances it
    // each time.
    for (KalvretActionMesh* gun : {pLeftGun_, pRightGun_}) {
        if (CMesh* m = gun->GetCMesh()) {
            m->SetMaterialMotion(0, 2, 0.0f);
            m->SetNodeHide(kGunHiddenNode, PX_TRUE);
        }
    }
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    HitInfoLeftGun_ = new ObjectHitInfoAdapter();
    HitInfoLeftGun_->Initialize();
    HitInfoRightGun_ = new ObjectHitInfoAdapter();
    HitInfoRightGun_->Initialize();
    MeshList_ = {pActionMesh_->GetCMesh(), pLeftGun_->GetCMesh(), pRightGun_->GetCMesh(), pMainLine_, pCanonLine_};
    pActionMesh_->LoadActionDataTable(kActionTable, this);
    // Each part has its own colour and switch, so one part's flash can be changed without touching
    // the others. They are set here and not in this class's OnInitialize, so it does not put them
    // back at a wake.
    for (int part = 0; part < kPartNum; ++part) {
        DamageFlashColor_[part] = CommonFlashColor();
        FlashEnable_[part] = true;
    }
}

KVEnemy_Tank::~KVEnemy_Tank()
{
    // The hit adapters go before the meshes, because an awake tank still has them attached to the
    // meshes deleted below.
    delete HitInfo_;
    delete HitInfoLeftGun_;
    delete HitInfoRightGun_;
    HitInfo_ = HitInfoLeftGun_ = HitInfoRightGun_ = nullptr;
    delete pActionMesh_;
    delete pLeftGun_;
    delete pRightGun_;
    pActionMesh_ = pLeftGun_ = pRightGun_ = nullptr;
    for (CMesh* line : {pMainLine_, pCanonLine_}) {
        // The manager must let go of the line before it is deleted, or it would be left with a
        // pointer to freed memory. The manager itself may already be gone, hence the test.
        if (g_pMeshMan) g_pMeshMan->Remove(line);
        delete line;
    }
    pMainLine_ = pCanonLine_ = nullptr;
}

void KVEnemy_Tank::OnInitialize()
{
    // The base runs first, so that the tank's own values below replace what it sets.
    KVEnemyObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    HitInfoLeftGun_->Initialize();
    HitInfoRightGun_->Initialize();
    // The limits are read from the parameters again at each wake, so a changed value takes effect
    // the next time the tank wakes.
    MaxHP_ = g_IniFile_Tank.MaxHP;
    MaxHPLeftGun_ = g_IniFile_Tank.MaxHPLeftGun;
    MaxHPRightGun_ = g_IniFile_Tank.MaxHPRightGun;
    QuickShotFrame_ = INT_MAX;   // not the record's QuickShotFrame
    AtkWait_ = 0;
    PathTraceAction_ = GotoPathLabelAction_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 0.25f;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 1;
    // With all angles and all step counts at zero, TurnGun takes its else branch and holds both
    // guns at 0 until a script gives a new angle.
    TargetLeftRot_ = TargetRightRot_ = LeftRot_ = RightRot_ = DefaultLeftRot_ = DefaultRightRot_ = 0.0f;
    TargetLeftFrame_ = TargetRightFrame_ = CurrentLeftFrame_ = CurrentRightFrame_ = 0;
    // The brain waits under script control and the action machine gets the empty state, so neither
    // starts an action of its own here.
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
}

void KVEnemy_Tank::AttachBodyCollision(bool on)
{
    if (on) {
        HitInfo_->AttachMesh(pActionMesh_, kBank, kBodyColID);
    } else {
        HitInfo_->DetachObject();
    }
}

// Both guns are switched together, separately from the body, so the body can stay shootable while
// the guns are not, or the other way round.
void KVEnemy_Tank::AttachGunCollision(bool on)
{
    if (on) {
        HitInfoLeftGun_->AttachMesh(pLeftGun_, kBank, kLeftGunColID);
        HitInfoRightGun_->AttachMesh(pRightGun_, kBank, kRightGunColID);
    } else {
        HitInfoLeftGun_->DetachObject();
        HitInfoRightGun_->DetachObject();
    }
}

void KVEnemy_Tank::OnAwake()
{
    OnInitialize();   // every wake starts afresh: guns level, full hit points
    IsDoAttack_ = false;
    for (KalvretActionMesh* m : {pActionMesh_, pLeftGun_, pRightGun_}) m->SetEnable(true);
    for (CMesh* line : {pMainLine_, pCanonLine_}) {
        // Pairs with the Remove in OnSleep: the lines are in the mesh manager only while the tank
        // is awake.
        if (g_pMeshMan) g_pMeshMan->Add(line);
        line->SetEnable(PX_TRUE);
    }
    // The collisions are attached after OnInitialize, which resets the three hit adapters.
    AttachBodyCollision(true);
    AttachGunCollision(true);
    KillFlag_ = false;
    PathPlayer_.ResetRelativeRot();
}

void KVEnemy_Tank::SetLeftGunRotate(float TargetRot, int Frame)
{
    if (!AcceptAngle(TargetRot)) return;
    // The turn starts from the angle the gun has now, so a new order in mid-turn causes no jump. A
    // gun halfway from 0 to 1.0 stands at 0.5; ordered back to 0 in 5 steps, it goes to 0.4 on the
    // next move.
    DefaultLeftRot_ = LeftRot_;
    TargetLeftRot_ = TargetRot;
    TargetLeftFrame_ = Frame;
    CurrentLeftFrame_ = 0;
}

// Works on the right gun's own angles and counters, so the two guns can turn at the same time with
// different targets and lengths.
void KVEnemy_Tank::SetRightGunRotate(float TargetRot, int Frame)
{
    if (!AcceptAngle(TargetRot)) return;
    DefaultRightRot_ = RightRot_;
    TargetRightRot_ = TargetRot;
    TargetRightFrame_ = Frame;
    CurrentRightFrame_ = 0;
}

void KVEnemy_Tank::OnMove()
{
    // The last argument picks the spark. The body has no such node of its own in this test: it
    // follows the main line's hidden node, while each gun looks at its own mesh.
    CheckHit(HitInfo_, pActionMesh_, &DamageFlashColor_[kPartBody], FlashEnable_[kPartBody],
             pMainLine_->GetNodeHide(kLineHiddenNode));
    CheckHit(HitInfoLeftGun_, pLeftGun_, &DamageFlashColor_[kPartLeftGun], FlashEnable_[kPartLeftGun],
             pLeftGun_->GetCMesh() && pLeftGun_->GetCMesh()->GetNodeHide(kGunHiddenNode));
    CheckHit(HitInfoRightGun_, pRightGun_, &DamageFlashColor_[kPartRightGun], FlashEnable_[kPartRightGun],
             pRightGun_->GetCMesh() && pRightGun_->GetCMesh()->GetNodeHide(kGunHiddenNode));
    KVEnemyObject::OnMove();
    // One step per OnMove, so a turn's length is counted in moves. OnUpdate only places the guns
    // at the angles reached here.
    TurnGun(LeftRot_, TargetLeftRot_, DefaultLeftRot_, CurrentLeftFrame_, TargetLeftFrame_);
    TurnGun(RightRot_, TargetRightRot_, DefaultRightRot_, CurrentRightFrame_, TargetRightFrame_);
}

void KVEnemy_Tank::PlaceGun(KalvretActionMesh* gun, int node, float rot)
{
    CMesh* m = gun->GetCMesh();
    if (!m) return;
    // The gun takes the body node's place and is then turned about X. The matrix is built anew
    // each time from the body, so rot is the full angle and not an increment.
    PxMatrix w = BodyNodeWorld(pActionMesh_->GetCMesh(), node);
    PxMatrixRotateXRadian(w, rot);
    *m->GetWorldMatrix() = w;
    gun->PlayMotion(0, 0, 0);
    m->AdvanceTime(1.0f);
}

// The lines get no rotation of their own; they follow their body node rigidly and advance their
// animation by one frame.
void KVEnemy_Tank::PlaceLine(CMesh* line, int node)
{
    *line->GetWorldMatrix() = BodyNodeWorld(pActionMesh_->GetCMesh(), node);
    line->AdvanceTime(1.0f);
}

void KVEnemy_Tank::OnUpdate()
{
    // The base update comes first, because placing the guns and lines reads the body's world and
    // node matrices.
    KVEnemyObject::OnUpdate();
    // BodyNodeWorld dereferences the body mesh without a test, so nothing may be placed without
    // one.
    if (pActionMesh_->GetCMesh()) {
        PlaceGun(pLeftGun_, kLeftGunNode, LeftRot_);
        PlaceGun(pRightGun_, kRightGunNode, RightRot_);
        PlaceLine(pMainLine_, kMainLineNode);
        PlaceLine(pCanonLine_, kCanonLineNode);
    }
    pActionMesh_->UpdateEffectAndSound();
    // The guns and lines share the common drum can speed: changing that parameter changes their
    // scrolling too.
    const float speed = g_IniFile_Common.DrumCanMatAnimSpeed;
    for (KalvretActionMesh* gun : {pLeftGun_, pRightGun_})
        if (CMesh* m = gun->GetCMesh()) m->MaterialMotionAdvanceTime(speed);
    pMainLine_->MaterialMotionAdvanceTime(speed);
    pCanonLine_->MaterialMotionAdvanceTime(speed);
}

void KVEnemy_Tank::OnSleep()
{
    // Detached first, so that a sleeping tank has no collision left to shoot at.
    HitInfo_->DetachObject();
    HitInfoLeftGun_->DetachObject();
    HitInfoRightGun_->DetachObject();
    for (KalvretActionMesh* m : {pActionMesh_, pLeftGun_, pRightGun_}) m->SetEnable(false);
    for (CMesh* line : {pMainLine_, pCanonLine_}) {
        if (g_pMeshMan) g_pMeshMan->Remove(line);
        line->SetEnable(PX_FALSE);
    }
    if (IsAttacking()) SetAttackFlag(0);
    KVEnemyObject::OnSleep();
}

// ---- [tank hits] -----------------------------------------------------------------
// Every part scores up to the body's MaxHP_; the guns' own maxima matter only
// to the scripts. The hidden nodes are hidden from the start, so the tank
// sparks as iron until a script shows them.
void KVEnemy_Tank::CheckHit(ObjectHitInfoAdapter* pHitInfo, KalvretActionMesh* pActionMesh, DvColorReal* pFlashColor,
                            bool FlashEnable, bool NodeHide)
{
    pHitInfo->Update();
    // Without a hit from either player there is neither flash nor score.
    if (!pHitInfo->IsHit(2)) return;
    // The flash does not depend on the damage total, so a part goes on flashing after it has
    // stopped scoring.
    if (FlashEnable && pActionMesh->GetCMesh())
        pActionMesh->GetCMesh()->Flash(IniFileDecl::CommonFlashFrames(), pFlashColor);
    ScorePartHits(pHitInfo, MaxHP_, NodeHide ? "EF_3D_HT_IRON" : "EF_3D_HT_BOSS");
}

// ---- [track] ---------------------------------------------------------------------
KVEnemy_TankCaterpillar::KVEnemy_TankCaterpillar(const IObjectData* record) : KVEnemyObject(record)
{
    ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
    pActionMesh_ = new KalvretActionMesh();
    // Entry 49 is the same one the tank's body loads, with the track's own model 3.
    pActionMesh_->LoadModel(kBank, 3, 49, 0, GetID(), kBank, 8);
    PathTraceAction_ = GotoPathLabelAction_ = 0;
    SetupMesh(pActionMesh_->GetCMesh(), this);
    pActionMesh_->SetEnable(false);
    pActionMesh_->PlayMotion(0, 0, 0);
    pActionMesh_->AttachLocater(&Locater_);
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    MeshList_.push_back(pActionMesh_->GetCMesh());
    // OnInitialize leaves the speed and the animation number alone, so a wake does not reset what
    // a script has set.
    MaterialAnimSpeed_ = 1.0f;
    PlayingMaterialAnim_ = -1;
    pActionMesh_->LoadActionDataTable(kActionTable, this);
}

KVEnemy_TankCaterpillar::~KVEnemy_TankCaterpillar()
{
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

void KVEnemy_TankCaterpillar::OnInitialize()
{
    KVEnemyObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
    // The track takes the tank's limit, but its damage is counted in its own adapter, apart from
    // the tank's parts.
    MaxHP_ = g_IniFile_Tank.MaxHP;
    QuickShotFrame_ = 0;
    AtkWait_ = 0;
    PathTraceAction_ = GotoPathLabelAction_ = 0;
    UsePathTrace_ = true;
    PathTraceSpeed_ = GotoPathLabelSpeed_ = 0.25f;
    PathTraceActionIntrp_ = GotoPathLabelActionIntrp_ = 1;
    StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
}

void KVEnemy_TankCaterpillar::OnAwake()
{
    // Before the attachment below, because it resets the hit adapter.
    OnInitialize();
    IsDoAttack_ = false;
    pActionMesh_->SetEnable(true);
    HitInfo_->AttachMesh(pActionMesh_, kBank, kColID);
    KillFlag_ = false;
    PathPlayer_.ResetRelativeRot();
}

void KVEnemy_TankCaterpillar::OnMove()
{
    HitInfo_->Update();
    // The track has no flash and sparks as iron whatever its state, but its hits earn the boss
    // bonus through ScorePartHits.
    if (HitInfo_->IsHit(2)) ScorePartHits(HitInfo_, MaxHP_, "EF_3D_HT_IRON");
    KVEnemyObject::OnMove();
}

void KVEnemy_TankCaterpillar::OnUpdate()
{
    KVEnemyObject::OnUpdate();
    if (PlayingMaterialAnim_ >= 0) {
        // The speed is the number of animation frames per update: at 0.5 one frame takes two
        // updates.
        if (CMesh* m = pActionMesh_->GetCMesh()) m->MaterialMotionAdvanceTime(MaterialAnimSpeed_);
    }
    pActionMesh_->UpdateEffectAndSound();
}

void KVEnemy_TankCaterpillar::OnSleep()
{
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    if (IsAttacking()) SetAttackFlag(0);
    KVEnemyObject::OnSleep();
}

void KVEnemy_TankCaterpillar::PlayMaterialAnimation(int n) { PlayMaterialAnimationFrame(n, 0); }

void KVEnemy_TankCaterpillar::PlayMaterialAnimationFrame(int n, int Frame)
{
    // The number is kept even without a mesh. The speed is not touched, so a new animation runs at
    // the one last set.
    PlayingMaterialAnim_ = n;
    if (CMesh* m = pActionMesh_->GetCMesh()) m->SetMaterialMotion(PxUint32(n), 2, float(Frame));
}

}  // namespace Kalvret::NativeData
