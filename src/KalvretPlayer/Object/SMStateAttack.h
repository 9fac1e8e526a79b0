// Attack action states. A kind's DoAttack empties its action queue, forces
// SMStateAction_DoAttackFlagUp, and queues one attack state and then
// SMStateAction_DoAttackFlagDown: the flag goes up and the attack starts in
// the same machine update, and the flag goes down in the update in which the
// attack ends. The attack states play the attack action, tell the enemy's
// attack marker whether the attack lands (fire) or not (damaged), and at the
// attack frame hurt the target player by attack name, or hand a grenade or a
// rocket to its flight. They neither take nor give back attack tokens.
//
// Countdowns are set to their action frame minus the start frame, tested for
// exactly 0 before their decrement each update, and decremented every
// update: one that starts negative never fires.
#pragma once
#include "SMStateMachine.h"

#include <string>

namespace Kalvret::NativeData {

class BaseObject;
class KVEnemyObject;

class SMStateAction_DoAttackFlagUp : public SMStateBase {
public:
    SMStateAction_DoAttackFlagUp(SMStateMachine* stm, KVEnemyObject* obj)
        : SMStateBase(STID_ACT_DOATTACKFLAG_UP, stm), pObj_(obj)
    {
    }
    ~SMStateAction_DoAttackFlagUp() override;   // raises IsDoAttack_ too
    void OnEnter() override;                    // raises IsDoAttack_ and ends at once
    void OnUpdate() override {}
    void OnExit() override {}

    KVEnemyObject* pObj_;
};

class SMStateAction_DoAttackFlagDown : public SMStateBase {
public:
    SMStateAction_DoAttackFlagDown(SMStateMachine* stm, KVEnemyObject* obj)
        : SMStateBase(STID_ACT_DOATTACKFLAG_DOWN, stm), pObj_(obj)
    {
    }
    // Clears IsDoAttack_ too: the flag goes down when the sequence is thrown away.
    ~SMStateAction_DoAttackFlagDown() override;
    void OnEnter() override;   // clears IsDoAttack_ and ends at once
    void OnUpdate() override {}
    void OnExit() override {}

    KVEnemyObject* pObj_;
};

class SMStateAction_AttackPlayer : public SMStateBase {
public:
    SMStateAction_AttackPlayer(SMStateMachine* stm, KVEnemyObject* obj, int ActionHitNo, int ActionFailNo,
                               int ActionIntrp, unsigned int AtkFrame, int AtkTarget, const char* AtkName,
                               int StartFrame);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    KVEnemyObject* pObj_;
    int            ActionFailNo_;     // played when the attack cannot hurt
    int            ActionHitNo_;      // played when it can
    int            ActionIntrp_;
    unsigned int   AtkFrame_;         // action frame of the damage
    unsigned int   AtkFrameCount_ = 0;
    int            AtkTarget_;        // 0 player 1, 1 player 2
    int            StartFrame_;       // 0 or less: from the beginning
    std::string    AtkName_;          // row of the player damage table
    bool           EnableDamage_ = false;
};

class SMStateAction_AttackPlayerDelay : public SMStateBase {
public:
    SMStateAction_AttackPlayerDelay(SMStateMachine* stm, KVEnemyObject* obj, int ActionNo, int ActionIntrp,
                                    unsigned int AtkFrame, int AtkTarget, const char* AtkName, int StartFrame,
                                    int DamageEnableCheckFrame);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    KVEnemyObject* pObj_;
    int            ActionHitNo_;
    int            ActionIntrp_;
    unsigned int   AtkFrame_;         // frames from the check to the damage
    unsigned int   AtkFrameCount_ = 0;
    int            AtkTarget_;
    int            StartFrame_;
    std::string    AtkName_;
    bool           EnableDamage_ = false;
    int            DamageEnableCheckFrame_;   // action frame of the check; a countdown after OnEnter
};

class SMStateAction_ThrowGrenade : public SMStateBase {
public:
    SMStateAction_ThrowGrenade(SMStateMachine* stm, KVEnemyObject* obj, BaseObject* grenade, int ActionNo,
                               int ActionIntrp, unsigned int ThrowFrame, int ThrowTarget, int StartFrame,
                               int DamageFrame, int AwakeFrame);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    KVEnemyObject* pObj_;
    BaseObject*    pObjGrenade_;         // not owned
    int            ActionNo_;
    int            ActionIntrp_;
    unsigned int   ThrowFrame_;          // action frame the grenade leaves the hand
    unsigned int   ThrowFrameCount_ = 0;
    int            ThrowTarget_;         // kept; the grenade flies at the thrower's attack target
    int            StartFrame_;
    int            DamageFrame_;         // frames of flight until impact
    int            AwakeFrame_;          // action frame the grenade shows and can be shot
    int            AwakeFrameCount_ = 0;

private:
    void ShowGrenade();
};

class SMStateAction_FireRPG : public SMStateBase {
public:
    SMStateAction_FireRPG(SMStateMachine* stm, KVEnemyObject* obj, BaseObject* launcher, BaseObject* rocket,
                          int ActionNo, int ActionIntrp, unsigned int FireFrame, int FireTarget, int StartFrame,
                          int DamageFrame);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    KVEnemyObject* pObj_;
    BaseObject*    pObjGun_;             // the launcher; not owned
    BaseObject*    pObjBullet_;          // the rocket; not owned
    int            ActionNo_;
    int            ActionIntrp_;
    unsigned int   FireFrame_;
    unsigned int   FireFrameCount_ = 0;
    int            FireTarget_;          // kept; the rocket flies at the shooter's attack target
    int            StartFrame_;
    int            DamageFrame_;
};

}  // namespace Kalvret::NativeData
