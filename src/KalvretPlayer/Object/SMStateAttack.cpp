// Attack action states.
#include "SMStateAttack.h"

#include "IniFileDecl.h"
#include "KVEnemyObject.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "PxNumber.h"
#include "SMStateWeaponAction.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_Common;

namespace {

void StartAction(BaseObject* obj, int action, int intrp, int startFrame)
{
    KalvretActionMesh* am = obj->GetActionMesh();
    if (!am) return;
    // The overload with a start frame is used only for a start inside the action; zero and
    // negative values play it from the beginning.
    if (startFrame <= 0) {
        am->PlayAction(action, intrp);
    } else {
        am->PlayAction(action, intrp, startFrame);
    }
}

bool ActionEnded(BaseObject* obj)
{
    KalvretActionMesh* am = obj->GetActionMesh();
    // Without an action mesh the action counts as ended, so the state queue moves on instead of
    // waiting for good.
    return !am || am->IsActionEnd();
}

CMesh* MarkerMesh(BaseObject* obj)
{
    KalvretActionMesh* am = obj->GetActionMesh();
    return am ? am->GetCMesh() : nullptr;
}

void MarkerFire(BaseObject* obj)
{
    if (Resource::g_pZelSlotMgr && MarkerMesh(obj)) Resource::g_pZelSlotMgr->PlayAttackAnim(MarkerMesh(obj));
}

void MarkerDamaged(BaseObject* obj)
{
    if (Resource::g_pZelSlotMgr && MarkerMesh(obj)) Resource::g_pZelSlotMgr->PlayDamagedAnim(MarkerMesh(obj));
}

// Whether an attack aimed at the enemy's current target can hurt. A target
// who has died turns the enemy's later attacks to the other player; this one
// still asks about the player it was aimed at.
bool CheckTarget(KVEnemyObject* obj, bool current)
{
    const unsigned int target = obj->GetAttackTarget();
    // Any other target leaves the caller's answer as it was.
    if (target != ATK_TARGET_1P && target != ATK_TARGET_2P) return current;
    if (target == ATK_TARGET_1P && !PlMgr_CheckPlayerAlive(0, 1)) {
        obj->SetAttackTarget(ATK_TARGET_2P);
    } else if (target == ATK_TARGET_2P && !PlMgr_CheckPlayerAlive(1, 1)) {
        obj->SetAttackTarget(ATK_TARGET_1P);
    }
    // Uses the copy taken at the top, since SetAttackTarget may just have switched the enemy to
    // the other player.
    return PlMgr_CanDamagePlayer(PxSint32(target)) != 0;
}

// A signed countdown from script frames: it stops at the end of the int range
// (where it never reaches 0 again) instead of overflowing.
void CountDown(int* count) { *count = PxSubSat(*count, 1); }

void ClearActionQueue(SMStateMachine* stm)
{
    while (stm->ReserveStateQueue()) stm->PopStateQueue();
}

}  // namespace

// The destructor sets the flag as well, so the change still takes effect when the state is dropped
// from a queue without being entered. The object must therefore outlive the state.
SMStateAction_DoAttackFlagUp::~SMStateAction_DoAttackFlagUp() { pObj_->IsDoAttack_ = true; }

void SMStateAction_DoAttackFlagUp::OnEnter()
{
    pObj_->IsDoAttack_ = true;
    // Takes no update of its own: the flag is set first, then the next queued state is requested
    // at once.
    pStm_->ChangeNextStateQueue();
}

// As with its counterpart, destruction also writes the flag, so whichever of these states is
// entered or destroyed last decides its value.
SMStateAction_DoAttackFlagDown::~SMStateAction_DoAttackFlagDown() { pObj_->IsDoAttack_ = false; }

void SMStateAction_DoAttackFlagDown::OnEnter()
{
    pObj_->IsDoAttack_ = false;
    pStm_->ChangeNextStateQueue();
}

// A null AtkName is stored as an empty string, because std::string cannot be built from a null
// pointer.
SMStateAction_AttackPlayer::SMStateAction_AttackPlayer(SMStateMachine* stm, KVEnemyObject* obj, int ActionHitNo,
                                                       int ActionFailNo, int ActionIntrp, unsigned int AtkFrame,
                                                       int AtkTarget, const char* AtkName, int StartFrame)
    : SMStateBase(STID_ACT_ATTACKPLAYER, stm), pObj_(obj), ActionFailNo_(ActionFailNo), ActionHitNo_(ActionHitNo),
      ActionIntrp_(ActionIntrp), AtkFrame_(AtkFrame), AtkTarget_(AtkTarget), StartFrame_(StartFrame),
      AtkName_(AtkName ? AtkName : "")
{
}

void SMStateAction_AttackPlayer::OnEnter()
{
    // Whether the attack hurts is settled here, before the action starts, because the answer picks
    // the hit or the fail action. OnUpdate only reads the result.
    EnableDamage_ = CheckTarget(pObj_, EnableDamage_);
    StartAction(pObj_, EnableDamage_ ? ActionHitNo_ : ActionFailNo_, ActionIntrp_, StartFrame_);
    if (EnableDamage_) {
        MarkerFire(pObj_);
    } else {
        MarkerDamaged(pObj_);
    }
    // Counts from the frame the action starts at: attack frame 30 and start frame 10 give 20, so
    // the damage falls in the 21st update. A start beyond the attack frame wraps to a huge
    // unsigned count, which in practice never runs down.
    AtkFrameCount_ = AtkFrame_ - unsigned(StartFrame_);
}

void SMStateAction_AttackPlayer::OnUpdate()
{
    // Tested before the decrement, so a count of 0 strikes in the first update. The decrement then
    // wraps past 0, which keeps the damage to one time. It also comes before the end test, so a
    // strike on the action's last update still lands.
    if (AtkFrameCount_ == 0 && EnableDamage_) PlMgr_DamagePlayer(AtkTarget_, AtkName_.c_str(), 0);
    --AtkFrameCount_;
    if (ActionEnded(pObj_)) pStm_->ChangeNextStateQueue();
}

SMStateAction_AttackPlayerDelay::SMStateAction_AttackPlayerDelay(SMStateMachine* stm, KVEnemyObject* obj,
                                                                 int ActionNo, int ActionIntrp, unsigned int AtkFrame,
                                                                 int AtkTarget, const char* AtkName, int StartFrame,
                                                                 int DamageEnableCheckFrame)
    : SMStateBase(STID_ACT_ATTACKPLAYER, stm), pObj_(obj), ActionHitNo_(ActionNo), ActionIntrp_(ActionIntrp),
      AtkFrame_(AtkFrame), AtkTarget_(AtkTarget), StartFrame_(StartFrame), AtkName_(AtkName ? AtkName : ""),
      DamageEnableCheckFrame_(DamageEnableCheckFrame)
{
}

void SMStateAction_AttackPlayerDelay::OnEnter()
{
    StartAction(pObj_, ActionHitNo_, ActionIntrp_, StartFrame_);
    // A start inside the action skips this opening marker; the check in OnUpdate still plays one.
    if (StartFrame_ <= 0) MarkerFire(pObj_);
    // Here the attack frame counts from the check frame, and the sum must be taken before the next
    // line changes that member. With check 20, attack 15 and start 5 the counts are 30 and 15: the
    // check falls in the 16th update, the damage in the 31st.
    AtkFrameCount_ = unsigned(DamageEnableCheckFrame_) + AtkFrame_ - unsigned(StartFrame_);
    DamageEnableCheckFrame_ = PxSubSat(DamageEnableCheckFrame_, StartFrame_);
}

void SMStateAction_AttackPlayerDelay::OnUpdate()
{
    // Comes before the damage test, so with an attack frame of 0 both happen in the same update
    // and the damage uses the fresh answer. If the start lies beyond the check frame, the count
    // begins negative and this check never runs.
    if (DamageEnableCheckFrame_ == 0) {
        EnableDamage_ = CheckTarget(pObj_, EnableDamage_);
        if (EnableDamage_) {
            MarkerFire(pObj_);
        } else {
            MarkerDamaged(pObj_);
        }
    }
    CountDown(&DamageEnableCheckFrame_);
    if (AtkFrameCount_ == 0 && EnableDamage_) PlMgr_DamagePlayer(AtkTarget_, AtkName_.c_str(), 0);
    --AtkFrameCount_;
    if (ActionEnded(pObj_)) pStm_->ChangeNextStateQueue();
}

SMStateAction_ThrowGrenade::SMStateAction_ThrowGrenade(SMStateMachine* stm, KVEnemyObject* obj, BaseObject* grenade,
                                                       int ActionNo, int ActionIntrp, unsigned int ThrowFrame,
                                                       int ThrowTarget, int StartFrame, int DamageFrame,
                                                       int AwakeFrame)
    : SMStateBase(STID_ACT_ATTACKPLAYER, stm), pObj_(obj), pObjGrenade_(grenade), ActionNo_(ActionNo),
      ActionIntrp_(ActionIntrp), ThrowFrame_(ThrowFrame), ThrowTarget_(ThrowTarget), StartFrame_(StartFrame),
      DamageFrame_(DamageFrame), AwakeFrame_(AwakeFrame)
{
}

// The grenade in the hand shows and can be shot (bank 37, shape 0).
void SMStateAction_ThrowGrenade::ShowGrenade()
{
    // The grenade, its mesh and its hit info are each optional; whatever is present gets switched
    // on.
    if (!pObjGrenade_) return;
    if (KalvretActionMesh* am = pObjGrenade_->GetActionMesh()) am->SetEnable(true);
    if (ObjectHitInfoAdapter* hit = pObjGrenade_->GetHitInfo()) hit->AttachObject(pObjGrenade_, 37, 0);
}

void SMStateAction_ThrowGrenade::OnEnter()
{
    StartAction(pObj_, ActionNo_, ActionIntrp_, StartFrame_);
    ThrowFrameCount_ = ThrowFrame_ - unsigned(StartFrame_);
    AwakeFrameCount_ = PxSubSat(AwakeFrame_, StartFrame_);
    // Negative means the action starts past the awake frame, so the grenade must show at once:
    // awake 10 and start 12 give -2. An exact 0 is left to the first OnUpdate.
    if (AwakeFrameCount_ < 0) ShowGrenade();
}

void SMStateAction_ThrowGrenade::OnUpdate()
{
    if (ThrowFrameCount_ == 0 && pObjGrenade_) {
        if (KalvretActionMesh* am = pObjGrenade_->GetActionMesh()) am->PlayMotion(1, 0, 0);
        SMStateMachine* stm = pObjGrenade_->GetActionStateMachine();
        // The grenade's waiting states are dropped first, so that none of them follows the
        // approach. Its state machine is used without a test and must exist.
        ClearActionQueue(stm);
        stm->ChangeState(SMStatePtr(new SMStateGrenadeAction_Approach(stm, pObjGrenade_, pObj_, DamageFrame_,
                                                                      g_IniFile_Common.GrenadeScale)),
                         true);
        MarkerFire(pObj_);
    }
    --ThrowFrameCount_;
    if (AwakeFrameCount_ == 0) ShowGrenade();
    CountDown(&AwakeFrameCount_);
    // If the action ends before the throw frame is reached, the state is left and the grenade is
    // not thrown.
    if (ActionEnded(pObj_)) pStm_->ChangeNextStateQueue();
}

SMStateAction_FireRPG::SMStateAction_FireRPG(SMStateMachine* stm, KVEnemyObject* obj, BaseObject* launcher,
                                             BaseObject* rocket, int ActionNo, int ActionIntrp, unsigned int FireFrame,
                                             int FireTarget, int StartFrame, int DamageFrame)
    : SMStateBase(STID_ACT_ATTACKPLAYER, stm), pObj_(obj), pObjGun_(launcher), pObjBullet_(rocket),
      ActionNo_(ActionNo), ActionIntrp_(ActionIntrp), FireFrame_(FireFrame), FireTarget_(FireTarget),
      StartFrame_(StartFrame), DamageFrame_(DamageFrame)
{
}

void SMStateAction_FireRPG::OnEnter()
{
    StartAction(pObj_, ActionNo_, ActionIntrp_, StartFrame_);
    FireFrameCount_ = FireFrame_ - unsigned(StartFrame_);
    // The rocket is shown as soon as the action starts; there is no awake frame as there is for
    // the grenade.
    if (pObjBullet_ && pObjBullet_->GetActionMesh()) pObjBullet_->GetActionMesh()->SetEnable(true);
}

void SMStateAction_FireRPG::OnUpdate()
{
    // The rocket flies by its own state machine from here on, so this state can end with the
    // shooter's action. The count wraps after 0, which keeps it to a single launch.
    if (FireFrameCount_ == 0 && pObjBullet_) {
        SMStateMachine* stm = pObjBullet_->GetActionStateMachine();
        ClearActionQueue(stm);
        stm->ChangeState(SMStatePtr(new SMStateRPGBulletAction_Approach(stm, pObjBullet_, pObjGun_, pObj_,
                                                                        DamageFrame_, g_IniFile_Common.RPGBulletScale)),
                         true);
        MarkerFire(pObj_);
    }
    --FireFrameCount_;
    if (ActionEnded(pObj_)) pStm_->ChangeNextStateQueue();
}

}  // namespace Kalvret::NativeData
