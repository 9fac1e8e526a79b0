// The weapon objects' own action states that the attack states and the armed
// enemy start: the grenade's flight, the rocket's flight and the gun knocked
// out of a hand. While a projectile flies its state id is STID_ACT_FRONT_MOVE;
// when it arrives it leaves that id (back in its holder's hand,
// STID_ACT_IDLING), which is what the weapon-wait blow-backs wait for.
//
// The flights' behaviour belongs to the weapon objects, which register it
// (SetWeaponActionFuncs): the gun's flight, the held state and the grenade's
// and rocket's flights (KVEnemy_Grenade.cpp, KVEnemy_RPGBullet.cpp) by
// KalvretRegisterEnemyGun (KVEnemy_Gun.cpp, from KalvretRegisterObjectFactory
// at start-up). An entry not registered (a test without the registration)
// holds its id and does nothing, so a projectile started by an attack stays
// "flying" until something else changes its machine.
#pragma once
#include "MUMath.h"
#include "SMStateMachine.h"
#include "sound/SoundMgr.h"

namespace Kalvret::NativeData {

class BaseObject;
class KVEnemyObject;

class SMStateGrenadeAction_Approach : public SMStateBase {
public:
    SMStateGrenadeAction_Approach(SMStateMachine* stm, BaseObject* grenade, KVEnemyObject* thrower, int RestFrame,
                                  float TargetScale);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

    BaseObject*    pObj_;          // the grenade; not owned
    KVEnemyObject* pParentObj_;    // the thrower: the grenade flies at its attack target
    MUVECTOR       MoveRot_;       // not used by the flight
    int            RestFrame_;     // frames of flight left until impact
    MUQUATER       Rot_;           // spin per frame
    MUVECTOR       MoveVec_;       // velocity per frame; set at entry
    float          TargetScale_;   // scale gained over the whole flight
    float          AddScale_ = 0.0f;
    sndHandle      Handle_;        // the flight sound; invalid until played
};

class SMStateRPGBulletAction_Approach : public SMStateBase {
public:
    SMStateRPGBulletAction_Approach(SMStateMachine* stm, BaseObject* rocket, BaseObject* launcher,
                                    KVEnemyObject* shooter, int RestFrame, float TargetScale);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

    BaseObject*    pObj_;          // the rocket; not owned
    BaseObject*    pObjGun_;       // the launcher it returns to
    KVEnemyObject* pParentObj_;    // the shooter: the rocket flies at its attack target
    MUVECTOR       MoveRot_;       // not used by the flight
    int            RestFrame_;
    MUVECTOR       MoveVec_;
    float          TargetScale_;
    float          AddScale_ = 0.0f;
    sndHandle      Handle_;
    void*          pEffect_ = nullptr;   // the trail, kept from entry and destroyed at exit
    bool           IsShortLength_ = false;   // near target: the lower gravity; set at entry
};

class SMStateGunAction_Damage : public SMStateBase {
public:
    SMStateGunAction_Damage(SMStateMachine* stm, BaseObject* gun, KVEnemyObject* holder, MUVECTOR MoveVecLocal,
                            MUVECTOR MoveRot, float Radius);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

    BaseObject*    pObj_;          // the gun; not owned
    KVEnemyObject* pParentObj_;    // its holder
    MUVECTOR       MoveVecLocal_;  // launch velocity in the holder's frame
    MUVECTOR       MoveRot_;       // spin
    float          Radius_;        // radius above the floor at which it bounces
    int            RestFrame_ = 200;
    bool           Bound_ = false;
    MUQUATER       Rot_;
    MUVECTOR       MoveVec_;
};

// The three states' behaviour, one entry per step. A null table or entry does
// nothing.
struct WeaponActionFuncs {
    void (*grenadeEnter)(SMStateGrenadeAction_Approach* s);
    void (*grenadeUpdate)(SMStateGrenadeAction_Approach* s);
    void (*grenadeExit)(SMStateGrenadeAction_Approach* s);
    void (*rocketEnter)(SMStateRPGBulletAction_Approach* s);
    void (*rocketUpdate)(SMStateRPGBulletAction_Approach* s);
    void (*rocketExit)(SMStateRPGBulletAction_Approach* s);
    void (*gunEnter)(SMStateGunAction_Damage* s);
    void (*gunUpdate)(SMStateGunAction_Damage* s);
    void (*gunExit)(SMStateGunAction_Damage* s);
    // The weapon held by holder at node bone with offset (state id STID_ACT_IDLING).
    SMStateBase* (*makeHeld)(SMStateMachine* stm, BaseObject* weapon, BaseObject* holder, const MUVECTOR& offset,
                             int bone);
};
// Not copied: keep it alive. Null: the neutral behaviour above.
void SetWeaponActionFuncs(const WeaponActionFuncs* funcs);

// Puts weapon back in holder's hand: its action queue emptied and its machine
// forced to the held state. Without a registered maker the held state is an
// empty one with the held id.
void ReturnWeaponToHolder(BaseObject* weapon, BaseObject* holder, const MUVECTOR& offset, int bone);

}  // namespace Kalvret::NativeData
