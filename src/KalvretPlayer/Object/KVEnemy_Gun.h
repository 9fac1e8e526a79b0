// The weapons' one rule for following a node (GetBoneMatrix: any object's
// node as a world matrix with an offset, in the object runtime's mirrored-Z
// frame; held weapons, riders, carried projectiles and blow-backs all place
// by it) and the soldiers' weapon object: a rifle, sword or launcher with its
// own mesh and hit view, held on a node of its holder, and knocked out of the
// hand into a flight that bounces once on the holder's floor.
#pragma once
#include "KVEnemyCarriedObject.h"
#include "MUMath.h"
#include "SMStateMachine.h"

namespace Kalvret::NativeData {

class KVEnemyObject;

// The world matrix of node BoneNum of pParentObj's action mesh, then a half
// turn about Y and OffSet as translation. The object must have an action
// mesh with a matrix shot holding that node (a stop otherwise).
void GetBoneMatrix(BaseObject* pParentObj, MUMATRIX* pResult, const MUVECTOR& OffSet, int BoneNum);

// Made by its holder's OnInitialize (never by the factory: the types lie
// above its range), registered with the object manager, which owns it; the
// holder drives its OnAwake, OnMove, OnUpdate and OnSleep.
class KVEnemy_Gun : public KVEnemyCarriedObject {
public:
    static constexpr int kCollisionBank = 37;
    static constexpr int kHoldBone = 38;   // the holder's hand

    // ColID negative: never attached to gun collision, cannot be shot.
    KVEnemy_Gun(KVEnemyObject* pParentObj, unsigned int ID, int ObjType, int BankID, int ModelID, int MotionEP,
                int ColID);

    // Back in the hand (held on node 38 of the holder), shootable again.
    void OnAwake() override;
    // Places the mesh at the locater and advances its motion by one frame;
    // no quick-shot count and no action table.
    void OnUpdate() override;
    // Attacks are the holder's: only writes a diagnostic line.
    void DoAttack(int Type, int Frame, int DamageEnableCheckFrame);

    KVEnemyObject* pParentObj_;   // the holder; not owned
    int            BankID_;
    int            CollisionID_;  // entry of collision bank 37; negative: cannot be hit
};

// A carried object (weapon, grenade, rocket) following node BoneNum of
// pParentObj every update, with no lag behind the holder's pose.
class SMStateGunAction_Held : public SMStateBase {
public:
    SMStateGunAction_Held(SMStateMachine* pStm, BaseObject* pObj, BaseObject* pParentObj, MUVECTOR OffSet,
                          int BoneNum);
    void OnEnter() override;    // motion 0 of the carried mesh, once
    void OnUpdate() override;
    void OnExit() override {}

    BaseObject* pObj_;        // carried; not owned
    BaseObject* pParentObj_;  // followed; not owned
    MUVECTOR    OffSet_;      // kept; the update places at the node itself
    int         BoneNum_;
};

// The weapon's flight after a shot knocked it out of the hand
// (SMStateGunAction_Damage) and the grenade's and rocket's flights:
// registered with the weapon states at start-up, with the held state as the
// framework's maker of held weapons, and the gun as the armed story
// characters' weapon.
void KalvretRegisterEnemyGun();

}  // namespace Kalvret::NativeData
