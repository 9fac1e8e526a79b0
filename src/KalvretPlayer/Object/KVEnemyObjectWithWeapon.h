// KVEnemyObjectWithWeapon: the base of every soldier that holds a weapon
// object. Where a player's shot becomes score, effects, voices, camera shake
// and a damage reaction: body hits, fine shots on the weapon (justice, or
// heroic inside the quick-shot window), quick shots, combo hits and blasts.
// It drives its weapon, aims at the camera, shakes when hit and shows its
// attack-wait marker. KVEnemyObjectWithRPG adds a fired rocket.
#pragma once
#include "KVEnemyObject.h"
#include "MUMath.h"

namespace Kalvret::NativeData {

class KVEnemyObjectWithWeapon : public KVEnemyObject {
    friend struct SovietSoldier04Steps;   // the grenadier's move and update (kind 04)
    friend struct RocketSoldierSteps;     // the rocket soldier's, standing or riding

public:
    explicit KVEnemyObjectWithWeapon(const IObjectData* record);
    KVEnemyObjectWithWeapon(unsigned int Type, unsigned int ID);

    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DetachAllCollision() override;
    void OnGrenadeDamage() override;
    // A second weapon object (a rocket) that blasts wait for; null here.
    virtual BaseObject* GetSecondWeapon() const { return nullptr; }
    // Who shoots a held weapon out of the hand this frame: the player (0 or
    // 1, player 1 first) whose gun hit the weapon's collision; -1 when no gun
    // hit it (blasts and suicide hits never do).
    static PxSint32 WeaponShotBy(const ObjectHitInfoAdapter* weaponHit);

    // The held weapon: made and registered by the kind, driven by the soldier.
    BaseObject* pGun_ = nullptr;
    MUVECTOR    WeaponDamageDir_[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};   // local velocities when shot out
    MUVECTOR    WeaponDamageRot_[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};   // the matching spins
    int         ForcedWeaponDamage_ = -1;     // variant 0..2; -1 random
    float       WeaponRadius_ = 5.0f;         // the flying weapon bounces this far above the floor
    int         GrenadeDamageAction_[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};   // per blast direction class
    bool        ForcedGrenadeDamageAction_ = false;   // blasts neither push nor throw down
    int         JusticeShotAction_[3] = {-1, -1, -1};   // [0], [1] standing (random), [2] sitting
    int         AttackWaitType_ = -1;         // row of the attack-wait table
    int         isKnockBack_ = 0;             // 1 while a body hit's knock-back is pending
    bool        BackUpIKHeight_ = false;      // IKHeightOn_ saved during a knock-back

protected:
    // Steps shared with the rocket soldier.
    // A blast this frame (bow or suicide) while damage is enabled: true when
    // OnGrenadeDamage handled it. Updates the hit information first.
    bool CheckGrenadeDamage();
    void AddHitScore(PxSint32 pid);     // ScoreHitEnemy, plus ScoreAdditionalAttack inside a combo
    void AddComboBonus(PxSint32 pid);   // fine-shot combo x ScoreAddComboRate
    void AddBeatBonus(PxSint32 pid, bool medals);
    void MakeHitEffect(const char* name, const ObjectHitInfoAdapter* hit, PxSint32 pid);
    void CameraShake(float strength);   // only while g_UseEnemyDamageShake is on
    void SetLethalDamage(PxSint32 pid);
    void PlayVoice(int voice);          // nothing for a negative voice
    void MarkDamagedBy(PxSint32 pid);
    void StartKnockBack();
    void FlashMeshes(const std::vector<CMesh*>& meshes);
    // Forces a damage brain state; when accepted, the action queue is emptied
    // and the state it replaces goes to the front of the brain's queue.
    bool ForceDamageState(SMStateBase* damage);   // true when accepted
    void RequeueBrain(const SMStatePtr& before);
    // The fine-shot reaction (forced action, sitting, or one of two at random).
    void StartFineShotReaction(BaseObject* weaponToWait);
    // A beating's reaction by GetDamagePatern and the change-rate draw; final
    // at ComboAttackEnableNum.
    // rocketSoldier: the weapon-wait reaction on rocket. True when a reaction was accepted.
    bool StartBeatReaction(bool rocketSoldier, BaseObject* rocket);
    // A fine shot by h on a weapon: report, scores, effect, notice, lethal
    // damage and voice. withHitScore: the hit score and the damaged mark come
    // here too (the rocket soldier), and no medals are given.
    void AwardFineShot(PxSint32 h, const ObjectHitInfoAdapter* weaponHit, bool withHitScore);
    void ShootWeaponOut(BaseObject* weapon);   // the gun flies out of the hand
    // Hits on the body this frame (or a script kill). rocketSoldier: that
    // variant (no medals, reactions waiting for rocket, its own flash).
    // survivedReaction: a survived hit starts the knock-back and counts as
    // the shooter's normal hit shot (kinds without it only score and flash).
    enum class BodyHit { None, Wounded, Reacting };   // Wounded: below MaxHP_; Reacting: a reaction accepted
    BodyHit OnMoveBodyHit(bool rocketSoldier, BaseObject* rocket, bool survivedReaction = true);
    // OnUpdate's steps without the weapons.
    void UpdateKnockBackSink();
    void UpdateAim();
    void UpdateAimAndShake();
    void UpdateAttackMarker(int bone);

private:
    void OnMoveWeaponShot();
};

}  // namespace Kalvret::NativeData
