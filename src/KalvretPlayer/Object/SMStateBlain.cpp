// The brain states: under control, and the soldier damage states.
#include "SMStateBlain.h"

#include "BaseObject.h"
#include "KVEnemyObjectParent.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "ObjectManager.h"
#include "ObjectTypeID.h"
#include "SMStateBlowBack.h"
#include "TextMgr.h"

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

// ---- soldier damage states ----

namespace {

// The enemy goes quiet and its scripts stop at once.
void SilenceEnemy(KVEnemyObject* obj)
{
    if (obj->IsAttacking()) obj->SetAttackFlag(0);
    if (obj->VoiceHandle_.value != -1 && pSoundMgr) SoundMgr_Stop(obj->VoiceHandle_);
    if (obj->TextHandle_ != 0xFFFFFFFFu) textmgr_Erase(obj->TextHandle_);
    obj->BriVMTaskMgr_.KillAllBriVMTask();
    obj->BriVMTaskMgr_.AcceptKill();
}

void QueueAfter(SMStateMachine* stmAction, BaseObject* obj, int action)
{
    if (action >= 0) stmAction->PushStateQueue(SMStatePtr(new SMStateAction_BlowBackAfter(stmAction, obj, action)));
}

// Stat_ 1: the object sleeps once the action machine rests.
void WaitForActionRest(SMStateMachine* stmAction, BaseObject* obj, PxSint32 stat)
{
    if (stat == 1) {
        if (stmAction->GetNowStateID() == STID_NULL && Resource::g_pObjMgr)
            Resource::g_pObjMgr->SleepObject(obj->GetID());
        return;
    }
    KALVRET_LOG("おかしい");
}

}  // namespace

SMStateBlain_SampleSoldier_Damage::SMStateBlain_SampleSoldier_Damage(SMStateMachine* stm, SMStateMachine* stmAction,
                                                                     KVEnemyObject* obj, MUVECTOR BlowBackDir,
                                                                     float BlowBackBrake, int BlowBackAction,
                                                                     int BlowBackAfterAction, bool IsFinalBlowBack,
                                                                     bool IsFineShotBlowBack)
    : SMStateBase(STID_BLA_SAMPLESOLDIER_DAMAGE, stm), pStmAction_(stmAction), pObj_(obj), BlowBackDir_(BlowBackDir),
      BlowBackBrake_(BlowBackBrake), BlowBackAction_(BlowBackAction), BlowBackAfterAction_(BlowBackAfterAction),
      IsFinalBlowBack_(IsFinalBlowBack), IsFineShotBlowBack_(IsFineShotBlowBack)
{
}

void SMStateBlain_SampleSoldier_Damage::OnEnter()
{
    SilenceEnemy(pObj_);
    Stat_ = 0;
}

void SMStateBlain_SampleSoldier_Damage::QueueAfterAction() { QueueAfter(pStmAction_, pObj_, BlowBackAfterAction_); }

void SMStateBlain_SampleSoldier_Damage::WaitForRest() { WaitForActionRest(pStmAction_, pObj_, Stat_); }

void SMStateBlain_SampleSoldier_Damage::OnUpdate()
{
    if (Stat_ != 0) {
        WaitForRest();
        return;
    }
    SMStateBase* blow;
    if (pObj_->GetType() == OBJ_TYPE_SOVIETSOLDIER09_BOSS) {
        blow = new SMStateAction_BlowBack_NoMove(pStmAction_, pObj_, BlowBackAction_);
    } else {
        blow = new SMStateAction_BlowBack(pStmAction_, pObj_, BlowBackAction_, BlowBackDir_, BlowBackBrake_,
                                          IsFinalBlowBack_, IsFineShotBlowBack_);
    }
    pStmAction_->ChangeState(SMStatePtr(blow), true);
    QueueAfterAction();
    Stat_ = 1;
}

SMStateBlain_SampleSoldier_Damage_WeaponWait::SMStateBlain_SampleSoldier_Damage_WeaponWait(
    SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj, BaseObject* weapon, MUVECTOR BlowBackDir,
    float BlowBackBrake, int BlowBackAction, int BlowBackAfterAction, bool IsFinalBlowBack, bool IsFineShotBlowBack)
    : SMStateBlain_SampleSoldier_Damage(stm, stmAction, obj, BlowBackDir, BlowBackBrake, BlowBackAction,
                                        BlowBackAfterAction, IsFinalBlowBack, IsFineShotBlowBack),
      pObjWeapon_(weapon)
{
}

void SMStateBlain_SampleSoldier_Damage_WeaponWait::OnUpdate()
{
    if (Stat_ != 0) {
        WaitForRest();
        return;
    }
    pStmAction_->ChangeState(SMStatePtr(new SMStateAction_BlowBack_WeaponWait(pStmAction_, pObj_, pObjWeapon_,
                                                                              BlowBackAction_, BlowBackDir_,
                                                                              BlowBackBrake_, IsFinalBlowBack_,
                                                                              IsFineShotBlowBack_)),
                             true);
    QueueAfterAction();
    Stat_ = 1;
}

SMStateBlain_SampleSoldier_GrenadeDamage::SMStateBlain_SampleSoldier_GrenadeDamage(
    SMStateMachine* stm, SMStateMachine* stmAction, KVEnemyObject* obj, MUVECTOR BlowBackDir, float BlowBackBrake,
    float BlowBackGUntilTop, float BlowBackGAfterTop, int BlowBackAction, int BlowBackAfterAction, bool FallDown,
    bool NeedShake)
    : SMStateBase(STID_BLA_SAMPLESOLDIER_DAMAGE, stm), pStmAction_(stmAction), pObj_(obj), BlowBackDir_(BlowBackDir),
      BlowBackBrake_(BlowBackBrake), BlowBackGUntilTop_(BlowBackGUntilTop), BlowBackGAfterTop_(BlowBackGAfterTop),
      BlowBackAction_(BlowBackAction), BlowBackAfterAction_(BlowBackAfterAction), FallDown_(FallDown),
      NeedShake_(NeedShake)
{
}

void SMStateBlain_SampleSoldier_GrenadeDamage::OnEnter()
{
    SilenceEnemy(pObj_);
    Stat_ = 0;
}

void SMStateBlain_SampleSoldier_GrenadeDamage::OnUpdate()
{
    if (Stat_ != 0) {
        WaitForActionRest(pStmAction_, pObj_, Stat_);
        return;
    }
    // The kinds that throw or fire also wait for their projectiles.
    const unsigned int type = pObj_->GetType();
    const bool grenadier = type == OBJ_TYPE_SOVIETSOLDIER04 || type == OBJ_TYPE_SOVIETSOLDIER04B;
    const bool rocketeer = type == OBJ_TYPE_SOVIETSOLDIER07 || type == OBJ_TYPE_SOVIETSOLDIER12 ||
                           type == OBJ_TYPE_SOVIETSOLDIER07B || type == OBJ_TYPE_SOVIETSOLDIER12B;
    auto* armed = dynamic_cast<KVEnemyObjectWithWeapon*>(pObj_);
    BaseObject* gun1 = armed ? armed->pGun_ : nullptr;
    BaseObject* gun2 = grenadier ? gun1 : (armed ? armed->GetSecondWeapon() : nullptr);
    SMStateBase* blow;
    if (grenadier || rocketeer) {
        blow = new SMStateAction_BlowBackGrenadeWait(pStmAction_, pObj_, BlowBackAction_, BlowBackDir_, BlowBackBrake_,
                                                     BlowBackGUntilTop_, BlowBackGAfterTop_, FallDown_, gun1, gun2,
                                                     NeedShake_);
    } else {
        blow = new SMStateAction_BlowBackGrenade(pStmAction_, pObj_, BlowBackAction_, BlowBackDir_, BlowBackBrake_,
                                                 BlowBackGUntilTop_, BlowBackGAfterTop_, FallDown_, NeedShake_);
    }
    pStmAction_->ChangeState(SMStatePtr(blow), true);
    QueueAfter(pStmAction_, pObj_, BlowBackAfterAction_);
    Stat_ = 1;
}

}  // namespace Kalvret::NativeData
