// Blow-back action states: what a beaten enemy's action machine plays. The
// blow-back action runs, the enemy's position goes to where its body is, it
// rises and falls, stays above the floor, the combo window closes after
// ComboAttackEnableFrame frames (no more hits; unfinished fine-shot combos
// are cancelled), the enemy fades out, and the state ends with the action,
// the fade, or after 300 frames. The frame counter of the combo window and
// the fade is the object's AdditionalAttackFrame_, counted up here.
// Variants: waiting for a thrown or fired weapon, the long boss fade, blasts
// (with their own gravity and brake), and no move at all.
#pragma once
#include "MUMath.h"
#include "SMStateMachine.h"

namespace Kalvret::NativeData {

class BaseObject;
class KVEnemyObject;

class SMStateAction_BlowBack : public SMStateBase {
public:
    SMStateAction_BlowBack(SMStateMachine* stm, BaseObject* obj, int ActionNo, const MUVECTOR& SpeedVec, float Brake,
                           bool IsFinalBlowBack, bool IsFineShotBlowBack);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;   // the saved rotation interpolation back on every locater

    BaseObject*  pObj_;                      // not owned
    int          ActionNo_;
    MUVECTOR     SpeedVec_;                  // velocity per frame (only y here)
    float        Brake_;                     // horizontal factor on floor contact (blasts)
    bool         Old_IsRotIntrpEnable_ = false;
    PxUint32     Old_RotIntrpFrame_ = 0;
    bool         IsFinalBlowBack_;           // closes the window at once; FinalBlowBackVanishFrame
    bool         IsFineShotBlowBack_;        // closes the window at once; FineShotVanishFrame (wins)
    float        MaxFrame_ = 0.0f;           // fade length in frames
    float        CurrentVanishFrame_ = 0.0f; // alpha = CurrentVanishFrame_ / MaxFrame_
    float        VanishStartFrame_ = 0.0f;   // the fade runs past this combo frame
    int          FrameCount_ = 0;            // updates spent here

protected:
    enum class Move { Body, Blast };
    // Steps 1..7 of an entry: speed, marker, rotation interpolation, body
    // position (rider anchor), camera shake, yaw, IK off, the action (combo
    // start unless fromStart).
    void EnterCommon(Move move, bool fromStart, bool shake);
    // Step 8, the fade timing (fine and final variants only where allowed).
    void SetFadeTiming(bool allowFineOrFinal);
    // How a fade step treats a low alpha: end the state at 0.01 or less, or
    // keep fading while it is 0 or more, or while it is above 0.01.
    enum class Fade { EndAtLow, WhileNonNegative, WhileAboveLow };
    bool FadeStep(Fade fade);   // true when the state ended
    void ClampToFloor(bool brake);
    // Counts the frame; true when the action has ended or 300 frames passed.
    bool CountAndCheckEnd();
    void CloseComboWindow(bool cancelCombos);
};

class SMStateAction_BlowBack_WeaponWait : public SMStateAction_BlowBack {
public:
    SMStateAction_BlowBack_WeaponWait(SMStateMachine* stm, BaseObject* obj, BaseObject* weapon, int ActionNo,
                                      const MUVECTOR& SpeedVec, float Brake, bool IsFinalBlowBack,
                                      bool IsFineShotBlowBack);
    // The fade never ends the state; the end waits while the weapon flies.
    void OnUpdate() override;

    BaseObject* pWeaponObj_;   // not owned
};

// The kind-11 boss: a long fade timed by that kind's record.
class SMStateAction_BlowBack_LongAlpha : public SMStateAction_BlowBack {
public:
    SMStateAction_BlowBack_LongAlpha(SMStateMachine* stm, BaseObject* obj, int ActionNo, const MUVECTOR& SpeedVec,
                                     float Brake, bool IsFinalBlowBack);
    void OnEnter() override;
    void OnUpdate() override;
};

class SMStateAction_BlowBackGrenade : public SMStateAction_BlowBack {
public:
    SMStateAction_BlowBackGrenade(SMStateMachine* stm, BaseObject* obj, int ActionNo, const MUVECTOR& SpeedVec,
                                  float Brake, float GUntilTop, float GAfterTop, bool FallDown, bool NeedShake);
    void OnEnter() override;
    void OnUpdate() override;

    float BlowBackGUntilTop_;   // gravity per frame before EnemyGrenadeGChangeFrame
    float BlowBackGAfterTop_;   // and from then on
    bool  FallDown_;            // gravity applies
    bool  NeedShake_;           // shake the camera at entry

protected:
    void MoveStep();
};

class SMStateAction_BlowBackGrenadeWait : public SMStateAction_BlowBackGrenade {
public:
    SMStateAction_BlowBackGrenadeWait(SMStateMachine* stm, BaseObject* obj, int ActionNo, const MUVECTOR& SpeedVec,
                                      float Brake, float GUntilTop, float GAfterTop, bool FallDown, BaseObject* Gun1,
                                      BaseObject* Gun2, bool NeedShake);
    void OnUpdate() override;

    BaseObject* pGun1_;   // the enemy's two weapons, possibly one object; not owned
    BaseObject* pGun2_;
};

// The enemy neither moves nor turns; it still stays above the floor.
class SMStateAction_BlowBack_NoMove : public SMStateBase {
public:
    SMStateAction_BlowBack_NoMove(SMStateMachine* stm, KVEnemyObject* obj, int ActionNo);
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override;

    KVEnemyObject* pObj_;
    int            ActionNo_;
    bool           Old_IsRotIntrpEnable_ = false;
    PxUint32       Old_RotIntrpFrame_ = 0;
    float          MaxFrame_ = 0.0f;
    float          CurrentVanishFrame_ = 0.0f;
    float          VanishStartFrame_ = 0.0f;
    int            FrameCount_ = 0;
};

// The action played after a blow-back; it moves and fades nothing.
class SMStateAction_BlowBackAfter : public SMStateBase {
public:
    SMStateAction_BlowBackAfter(SMStateMachine* stm, BaseObject* obj, int ActionNo)
        : SMStateBase(STID_ACT_BLOWBACKAFTER, stm), pObj_(obj), ActionNo_(ActionNo)
    {
    }
    void OnEnter() override;
    void OnUpdate() override;
    void OnExit() override {}

    BaseObject* pObj_;
    int         ActionNo_;
};

// True while a projectile flies: its action state id is STID_ACT_FRONT_MOVE.
bool IsWeaponFlying(BaseObject* weapon);

}  // namespace Kalvret::NativeData
