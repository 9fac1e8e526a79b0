// The under-control brain state.
#include "SMStateBlain.h"

#include "BaseObject.h"
#include "KalvretAssert.h"

namespace Kalvret::NativeData {

void SMStateBlain_KalvretUnderControl::OnEnter()
{
    KALVRET_ASSERT_EXP(pObj_ != nullptr, "pObj_ != __null", "%s", "");
    pObj_->PathPlayer_.SetPosition(pObj_->Locater_.vPos_);
    // While under control the floor does not lift the object.
    pObj_->NoCollision_ = true;
    pObj_->PathPlayer_.SetMoveSpeed(pObj_->GotoPathLabelSpeed_);
    pObj_->PlayMeshAction(pObj_->GotoPathLabelAction_, pObj_->GotoPathLabelActionIntrp_);
    NowGotoPathLabelAction_ = pObj_->GotoPathLabelAction_;
    NowPathTraceAction_ = pObj_->PathTraceAction_;
    NowMoveStat_ = ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL;
}

void SMStateBlain_KalvretUnderControl::OnUpdate()
{
    KALVRET_ASSERT_EXP(pObj_ != nullptr, "pObj_ != __null", "%s", "");
    KALVRET_ASSERT_EXP(NowMoveStat_ != -1, "NowMoveStat_ != -1", "%s", "");
    BaseObject& obj = *pObj_;
    if (!obj.UsePathTrace_) {
        obj.MoveToLocater_ = obj.Locater_;
        return;
    }
    obj.PathPlayer_.Update();
    const ObjectMovePathPlayer::ResultData& result = obj.PathPlayer_.GetResult();

    // The two moves share one pattern: speed, and on a switch or a changed
    // action, the action with its blend. Equal actions keep playing on a switch.
    const auto follow = [&](PxSint32 status, float speed, int action, int intrp, int otherAction,
                            PxSint32* nowAction) {
        obj.PathPlayer_.SetMoveSpeed(speed);
        if (NowMoveStat_ != status) {
            if (action != otherAction) {
                obj.PlayMeshAction(action, intrp);
                *nowAction = action;
            } else {
                *nowAction = otherAction;
            }
            NowMoveStat_ = status;
        } else if (*nowAction != action) {
            obj.PlayMeshAction(action, intrp);
            *nowAction = action;
        }
    };
    if (result.MoveStatus_ == ObjectMovePathPlayer::MOVESTATUS_PATHTRACE) {
        follow(ObjectMovePathPlayer::MOVESTATUS_PATHTRACE, obj.PathTraceSpeed_, obj.PathTraceAction_,
               obj.PathTraceActionIntrp_, obj.GotoPathLabelAction_, &NowPathTraceAction_);
    } else if (result.MoveStatus_ == ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL) {
        follow(ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL, obj.GotoPathLabelSpeed_, obj.GotoPathLabelAction_,
               obj.GotoPathLabelActionIntrp_, obj.PathTraceAction_, &NowGotoPathLabelAction_);
    }

    if (obj.NeedKalvretPosUpdate_) obj.MoveToLocater_.vPos_ = result.vPos_;
    MUVECTOR dir = result.vDir_;
    if (result.PitchLock_) dir.y = 0.0f;
    obj.MoveToLocater_.qRot_ = VecToVec_Quaternion(MUVECTOR(0.0f, 0.0f, 1.0f), dir);
    obj.PathPlayer_.UpdateRelativeRot(result.vDir_);
    const MUQUATER turned = obj.PathPlayer_.GetRelativeRot() * obj.MoveToLocater_.qRot_;
    MUQUATERRotationNormalize(&obj.MoveToLocater_.qRot_, turned);
}

void SMStateBlain_KalvretUnderControl::OnExit()
{
    KALVRET_ASSERT_EXP(pObj_ != nullptr, "pObj_ != __null", "%s", "");
    pObj_->NoCollision_ = false;
}

}  // namespace Kalvret::NativeData
