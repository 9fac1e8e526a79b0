// BaseObject: construction, placement and the lifecycle steps that do not
// touch the mesh. The mesh and hit-view steps are in BaseObject_mesh.cpp.
#include "BaseObject.h"

#include "KalvretNativeData.h"
#include "RoutePlayer.h"

#include <bit>

namespace Kalvret::NativeData {

namespace Res = Resource;

// Places a level object and carries it through its lifecycle, with two state machines and its own
// script tasks. OnInitialize puts it on its first path label, or at the origin, and gives both
// machines the null state. In a frame OnMove must come before OnUpdate: the first saves the
// starting placement and runs machines and scripts, the second copies MoveToLocater_ into Locater_
// and updates the mesh. OnSleep ends the tasks and empties the state queues so that nothing
// carries over to the next waking.
BaseObject::BaseObject(const IObjectData* record)
    : ID_(unsigned(record->GetID())), pObjData_(record), CurrentHeight_(std::bit_cast<float>(kNoFloorBits))
{
    TypeID_ = unsigned(record->GetType());
    BindScopes();
}

// With no record, OnInitialize takes its origin branch.
BaseObject::BaseObject(unsigned int Type, unsigned int ID)
    : TypeID_(Type), ID_(ID), pObjData_(nullptr), CurrentHeight_(std::bit_cast<float>(kNoFloorBits))
{
    BindScopes();
}

BaseObject::~BaseObject()
{
    // OnMove leaves this global pointing at the object after it returns, so it would dangle once
    // the object is gone.
    if (Res::g_pTargetObj == this) Res::g_pTargetObj = nullptr;
    RoutePlayer::ForgetObject(this);
}

void BaseObject::BindScopes()
{
    ObjectBriVMVarMgr_.ClearVariable();
    BriVMTaskMgr_.SetBaseVariableManager(&Res::g_GlobalBriVMVarMgr, &ObjectBriVMVarMgr_);
}

void BaseObject::UpdateLocater()
{
    // The copy replaces Locater_ whole, so a placement written straight to Locater_ during the
    // move is lost; write to MoveToLocater_ instead.
    MoveToLocater_.UpdateMatrix();
    Locater_ = MoveToLocater_;
}

void BaseObject::SetLocaterRotIntrpEnable(bool on)
{
    for (ObjectLocater* l : {&Locater_, &MoveFromLocater_, &MoveToLocater_, &CalcTempLocater_}) l->SetRotIntrpEnable(on);
}

void BaseObject::SetLocaterRotIntrpFrame(unsigned int n)
{
    for (ObjectLocater* l : {&Locater_, &MoveFromLocater_, &MoveToLocater_, &CalcTempLocater_}) l->SetRotIntrpFrame(n);
}

void BaseObject::OnInitialize()
{
    ObjectBriVMVarMgr_.ClearVariable();
    PathPlayer_.Initialize();
    PathPlayer_.SetTargetBriVMTaskManager(&BriVMTaskMgr_);

    // A null at any step, from the record to the label's curve, leads to the origin branch.
    const IObjectMovePath* path = pObjData_ ? pObjData_->GetMovePath(0) : nullptr;
    const ObjectMovePathLabel* label = path ? path->GetMovePathLabel(0) : nullptr;
    if (label && label->pBezCrv_) {
        PathPlayer_.SetMovePath(path, 0, 0);
        const MUVECTOR p = label->pBezCrv_->GetPos(label->BezT_);
        PathPlayer_.SetPosition(p);
        PathPlayer_.SetRool(0.0f);
        PathPlayer_.SetMoveSpeed(0.0f);
        MUVECTOR tangent;
        MUVECTORNormalize(&tangent, label->pBezCrv_->GetTangent(label->BezT_));
        Locater_.vPos_ = p;
        Locater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
        // Turns the +Z axis onto the path direction: a tangent of (2, 0, 0) normalises to (1, 0,
        // 0), and the object faces +X.
        Locater_.qRot_ = VecToVec_Quaternion(MUVECTOR(0.0f, 0.0f, 1.0f), tangent);
    } else {
        // A record without a path label stands like a run-time object.
        Locater_.vPos_ = MUVECTOR(0.0f, 0.0f, 0.0f);
        Locater_.vScale_ = MUVECTOR(1.0f, 1.0f, 1.0f);
        Locater_.SetRotAxis(MUVECTOR(0.0f, 1.0f, 0.0f), 0.0f);
    }
    // The matrices are built before the copies, so all three locaters start out equal and the
    // first move has no jump.
    Locater_.UpdateMatrix();
    MoveToLocater_ = Locater_;
    MoveFromLocater_ = MoveToLocater_;

    // Reset first, so that a height from an earlier waking does not survive when there is no
    // collision manager.
    CurrentHeight_ = std::bit_cast<float>(kNoFloorBits);
    if (Res::g_pRcCollisionMng) Res::g_pRcCollisionMng->GetHeight(MoveToLocater_.vPos_, &CurrentHeight_, nullptr, nullptr);

    StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
}

void BaseObject::OnMove()
{
    MoveFromLocater_ = Locater_;
    StmBlain_.Update();
    StmAction_.Update();
    Res::g_pTargetObj = this;
    // The state is read after both updates, so a brain that leaves script control in this frame
    // already stops the scripts in this frame.
    if (StmBlain_.GetNowStateID() == STID_BLA_KALVRET_UNDER_CONTROL) BriVMTaskMgr_.Update();
}

void BaseObject::OnUpdate()
{
    if (QuickShotFrame_ > 0) --QuickShotFrame_;
    UpdateLocater();
    UpdateMesh();
}

void BaseObject::OnSleep()
{
    BriVMTaskMgr_.KillAllBriVMTask();
    BriVMTaskMgr_.AcceptKill();
    while (StmBlain_.ReserveStateQueue()) StmBlain_.PopStateQueue();
    while (StmAction_.ReserveStateQueue()) StmAction_.PopStateQueue();
    // The queues are emptied first so that no waiting state comes before the null state. Both
    // machines are updated here because OnMove does not run while the object sleeps.
    StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
    StmAction_.ChangeState(SMStatePtr(new SMState_NULL(&StmAction_)), true);
    StmBlain_.Update();
    StmAction_.Update();
    ResetHitDamage();
}

}  // namespace Kalvret::NativeData
