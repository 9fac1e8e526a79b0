// Brain-layer states. Under control is the normal state of every level
// object: it follows its move path, plays the path's actions and lets the
// object's own scripts run (the object runs its tasks only while its brain
// holds this state id). The soldier damage states take over when an enemy is
// beaten: they silence it, stop its scripts, start the blow-back on its action
// machine and put it to sleep once the action machine rests in SMState_NULL.
// There is no way back from a damage state.
#pragma once
#include "MUMath.h"
#include "SMStateMachine.h"

namespace Kalvret::NativeData {

class BaseObject;
class KVEnemyObject;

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

class SMStateBlain_SampleSoldier_Damage : public SMStateBase {
public:
    SMStateBlain_SampleSoldier_Damage(SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj,
                                      MUVECTOR BlowBackDir, float BlowBackBrake, int BlowBackAction,
                                      int BlowBackAfterAction, bool IsFinalBlowBack, bool IsFineShotBlowBack);
    // Gives back the attack token, stops the voice, erases the text and
    // kills the object's script tasks at once.
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    SMStateMachine* pStmAction_;          // the same object's action machine; not owned
    KVEnemyObject*  pObj_;
    PxSint32        Stat_ = 0;            // 0 blow-back not started, 1 waiting for the action machine
    MUVECTOR        BlowBackDir_;         // velocity per frame for the blow-back
    float           BlowBackBrake_;
    PxSint32        BlowBackAction_;
    PxSint32        BlowBackAfterAction_; // negative: none
    bool            IsFinalBlowBack_;
    bool            IsFineShotBlowBack_;

protected:
    // Stat_ 1: sleep the object once the action machine rests; other values are logged.
    void WaitForRest();
    void QueueAfterAction();
};

// The same, but the blow-back also waits for the enemy's thrown or fired weapon.
class SMStateBlain_SampleSoldier_Damage_WeaponWait : public SMStateBlain_SampleSoldier_Damage {
public:
    SMStateBlain_SampleSoldier_Damage_WeaponWait(SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj,
                                                 BaseObject* weapon, MUVECTOR BlowBackDir, float BlowBackBrake,
                                                 int BlowBackAction, int BlowBackAfterAction, bool IsFinalBlowBack,
                                                 bool IsFineShotBlowBack);
    void OnUpdate() override;

    BaseObject* pObjWeapon_;   // not owned
};

class SMStateBlain_SampleSoldier_GrenadeDamage : public SMStateBase {
public:
    SMStateBlain_SampleSoldier_GrenadeDamage(SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj,
                                             MUVECTOR BlowBackDir, float BlowBackBrake, float BlowBackGUntilTop,
                                             float BlowBackGAfterTop, int BlowBackAction, int BlowBackAfterAction,
                                             bool FallDown, bool NeedShake);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    SMStateMachine* pStmAction_;
    KVEnemyObject*  pObj_;
    PxSint32        Stat_ = 0;
    MUVECTOR        BlowBackDir_;
    float           BlowBackBrake_;
    float           BlowBackGUntilTop_;   // gravity per frame before the top
    float           BlowBackGAfterTop_;   // and after it
    PxSint32        BlowBackAction_;
    PxSint32        BlowBackAfterAction_;
    bool            FallDown_;            // thrown up, falls
    bool            NeedShake_;           // the camera shakes
};

}  // namespace Kalvret::NativeData
