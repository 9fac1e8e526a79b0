// Brain-layer states. Under control is the normal state of every level
// object: it follows its move path, plays the path's actions and lets the
// object's own scripts run (the object runs its tasks only while its brain
// holds this state id).
#pragma once
#include "SMStateMachine.h"

namespace Kalvret::NativeData {

class BaseObject;

class SMStateBlain_KalvretUnderControl : public SMStateBase {
public:
    SMStateBlain_KalvretUnderControl(SMStateMachine* stm, BaseObject* obj)
        : SMStateBase(STID_BLA_KALVRET_UNDER_CONTROL, stm), pObj_(obj)
    {
    }
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

    PxSint32 GetNowMoveStat() const { return NowMoveStat_; }
    PxSint32 GetNowPathTraceAction() const { return NowPathTraceAction_; }
    PxSint32 GetNowGotoPathLabelAction() const { return NowGotoPathLabelAction_; }

private:
    BaseObject* pObj_;                    // not owned
    PxSint32    NowMoveStat_ = -1;        // -1 before OnEnter, 0 following the path, 1 going to a label
    PxSint32    NowPathTraceAction_ = 0;
    PxSint32    NowGotoPathLabelAction_ = 0;
};

}  // namespace Kalvret::NativeData
