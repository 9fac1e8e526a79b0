// KVEnemyObject: the base of everything that can attack a player or be
// beaten. Hit points, forced damage actions, voices, the attack-wait counter
// and its marker, medals, and the per-player attack tokens kept in global
// script variables 1024..1027. The damage-choice helpers every kind uses.
#pragma once
#include "BaseObject.h"
#include "ZelSlotMgr.h"
#include "sound/SoundMgr.h"

#include <bit>

namespace Kalvret::NativeData {

enum : unsigned int {
    ATK_TARGET_1P = 0,
    ATK_TARGET_2P = 1,
    ATK_TARGET_BOTH = 2,
    ATK_TARGET_NONE = 3,
};

class KVEnemyObject : public BaseObject, public AttackWaitMarkerOwner {
public:
    explicit KVEnemyObject(const IObjectData* record);
    KVEnemyObject(unsigned int Type, unsigned int ID);
    // Empties the state machines, then frees the attack-marker slots this
    // enemy still holds (by owner: the kind may have deleted its meshes already).
    ~KVEnemyObject() override;
    // A wake starts without the attack flag: a sleep may have dropped a
    // pending flag-up state, which raises it as it goes.
    void OnAwake() override;

    // Each kind starts its attack of the given type.
    virtual void DoAttack(int Type, int Frame, int CheckFrame) = 0;
    virtual void OnGrenadeDamage() {}
    virtual void GetDamagePatern(int /*HitPart*/, int& /*Action*/) {}
    // The marker plays its end animation; no marker until the counter is set anew.
    void SleepAttackMarker() override;

    unsigned int GetAttackTarget() const { return AtkTarget_; }
    void SetAttackTarget(unsigned int target) { AtkTarget_ = target; }

    // Attack tokens. The target must not be ATK_TARGET_NONE for the last two
    // (level-runtime assertion). SetAttackFlag(0) frees the tokens the target
    // concerns without checking the holder: test IsAttacking() first.
    bool IsAttacking_1P() const;
    bool IsAttacking_2P() const;
    bool IsAttacking() const { return IsAttacking_1P() || IsAttacking_2P(); }
    bool IsAttackPermission(bool unused) const;
    void SetAttackFlag(int Flg);

    // Whether a combo hit between the first and the final one starts a new
    // damage action: a draw modulo 100 below the rate (a signed comparison,
    // so a rate of 0 or below never does). Draws one random number.
    bool DrawsDamageActionChange() const;

    float GetNowHP() const { return MaxHP_ - (HitInfo_ ? HitInfo_->GetTotalDamage() : 0.0f); }
    bool IsBeaten() const override { return GetNowHP() <= 0.0f; }

    // Fields in declaration order.
    unsigned int AtkTarget_ = ATK_TARGET_NONE;
    unsigned int AtkWait_ = 0;
    bool         IsDoAttack_ = false;
    float        MaxHP_ = std::bit_cast<float>(0x7F7FFFFFu);   // largest finite float
    bool         KillFlag_ = false;
    int          ForcedDamageAction_[6] = {-1, -1, -1, -1, -1, -1};
    int          DamageVoice_[4] = {-1, -1, -1, -1};
    int          AttackWaitCurrentCount_ = 0x7FFFFFFF;
    int          AttackWaitMarkerOn_ = 30;
    bool         IsDamageEnable_ = true;
    int          DamageActionChangeRate_ = 80;   // kinds set it from their parameter file
    unsigned int TextHandle_ = 0xFFFFFFFFu;
    sndHandle    VoiceHandle_;                   // invalid (-1)
    int          MedalNum_ = -1;                 // given only when above 0
};

// Hit-part kind 0..5 of a soldier bone 0..39; 1 for any other bone (the
// debug build stops there).
int GetDamagePartsKind(int DamageBone);
// A damage action from ActionList (MaxAction entries, the first FinalAction
// ordinary, the rest final), avoiding CurrentAction; draws g_RandGen.
int GetDefautDamageMotion(int CurrentAction, int* ActionList, int MaxAction, int FinalAction, bool IsFinalBlowBack);
// The direction class 0..10 of a blast at world position vPos against the
// facing of pObj's node 1: 0..3 ahead (a g_RandGen draw), 4..6 on the left
// side from front to back, 7 behind, 8..10 on the right from back to front.
int GetGrenadeDamageDir(BaseObject* pObj, const ZtVectorQNGL& vPos);

}  // namespace Kalvret::NativeData
