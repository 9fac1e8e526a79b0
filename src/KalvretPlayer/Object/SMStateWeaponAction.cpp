// The weapon objects' action states: construction and the dispatch to the
// behaviour the weapon objects register.
#include "SMStateWeaponAction.h"

#include "BaseObject.h"

namespace Kalvret::NativeData {

namespace {
const WeaponActionFuncs* s_funcs = nullptr;   // KalvretRegisterEnemyGun fills it

// entry is a pointer to a member of the table. State is deduced from both arguments, so a hook for
// another state class does not compile. The table is tested first because reading the entry needs
// it.
template <class State>
void Call(void (*const WeaponActionFuncs::*entry)(State*), State* s)
{
    if (s_funcs && s_funcs->*entry) (s_funcs->*entry)(s);
}
}  // namespace

// Each step looks the table up anew, so a state that is already running uses the new table from
// its next step on.
void SetWeaponActionFuncs(const WeaponActionFuncs* funcs) { s_funcs = funcs; }

namespace {
class SMStateWeaponHeldNeutral : public SMStateBase {
public:
    explicit SMStateWeaponHeldNeutral(SMStateMachine* stm) : SMStateBase(STID_ACT_IDLING, stm) {}
    void OnEnter() override {}
    void OnUpdate() override {}
    void OnExit() override {}
};
}  // namespace

void ReturnWeaponToHolder(BaseObject* weapon, BaseObject* holder, const MUVECTOR& offset, int bone)
{
    if (!weapon) return;
    // The queue is emptied so that no state prepared for the earlier action can follow the held
    // one.
    SMStateMachine* stm = weapon->GetActionStateMachine();
    while (stm->ReserveStateQueue()) stm->PopStateQueue();
    SMStateBase* held = s_funcs && s_funcs->makeHeld ? s_funcs->makeHeld(stm, weapon, holder, offset, bone)
                                                     : new SMStateWeaponHeldNeutral(stm);
    // Forced, since a weapon already in a state with STID_ACT_IDLING would otherwise refuse the
    // request and keep that state. The change is only recorded here: GetNowStateID gives the old
    // id until the weapon's machine applies it.
    stm->ChangeState(SMStatePtr(held), true);
}

// Only stores its arguments and neutral values: a state may wait in the queue long after
// construction, so work that depends on the current situation belongs in OnEnter.
SMStateGrenadeAction_Approach::SMStateGrenadeAction_Approach(SMStateMachine* stm, BaseObject* grenade,
                                                             KVEnemyObject* thrower, int RestFrame, float TargetScale)
    : SMStateBase(STID_ACT_FRONT_MOVE, stm), pObj_(grenade), pParentObj_(thrower), MoveRot_(0.0f, 0.0f, 0.0f),
      RestFrame_(RestFrame), Rot_(0.0f, 0.0f, 0.0f, 1.0f), MoveVec_(0.0f, 0.0f, 0.0f), TargetScale_(TargetScale)
{
}
void SMStateGrenadeAction_Approach::OnEnter() { Call(&WeaponActionFuncs::grenadeEnter, this); }
void SMStateGrenadeAction_Approach::OnUpdate() { Call(&WeaponActionFuncs::grenadeUpdate, this); }
void SMStateGrenadeAction_Approach::OnExit() { Call(&WeaponActionFuncs::grenadeExit, this); }

SMStateRPGBulletAction_Approach::SMStateRPGBulletAction_Approach(SMStateMachine* stm, BaseObject* rocket,
                                                                 BaseObject* launcher, KVEnemyObject* shooter,
                                                                 int RestFrame, float TargetScale)
    : SMStateBase(STID_ACT_FRONT_MOVE, stm), pObj_(rocket), pObjGun_(launcher), pParentObj_(shooter),
      MoveRot_(0.0f, 0.0f, 0.0f), RestFrame_(RestFrame), MoveVec_(0.0f, 0.0f, 0.0f), TargetScale_(TargetScale)
{
}
void SMStateRPGBulletAction_Approach::OnEnter() { Call(&WeaponActionFuncs::rocketEnter, this); }
void SMStateRPGBulletAction_Approach::OnUpdate() { Call(&WeaponActionFuncs::rocketUpdate, this); }
// Reached only when the machine applies a change; Clear and the machine's destructor release the
// state without this step.
void SMStateRPGBulletAction_Approach::OnExit() { Call(&WeaponActionFuncs::rocketExit, this); }

// Uses STID_ACT_BLOWBACK, not the projectiles' STID_ACT_FRONT_MOVE, so a wait that tests for the
// flying id does not count a gun knocked away.
SMStateGunAction_Damage::SMStateGunAction_Damage(SMStateMachine* stm, BaseObject* gun, KVEnemyObject* holder,
                                                 MUVECTOR MoveVecLocal, MUVECTOR MoveRot, float Radius)
    : SMStateBase(STID_ACT_BLOWBACK, stm), pObj_(gun), pParentObj_(holder), MoveVecLocal_(MoveVecLocal),
      MoveRot_(MoveRot), Radius_(Radius), Rot_(0.0f, 0.0f, 0.0f, 1.0f), MoveVec_(0.0f, 0.0f, 0.0f)
{
}
void SMStateGunAction_Damage::OnEnter() { Call(&WeaponActionFuncs::gunEnter, this); }
void SMStateGunAction_Damage::OnUpdate() { Call(&WeaponActionFuncs::gunUpdate, this); }
void SMStateGunAction_Damage::OnExit() { Call(&WeaponActionFuncs::gunExit, this); }

}  // namespace Kalvret::NativeData
