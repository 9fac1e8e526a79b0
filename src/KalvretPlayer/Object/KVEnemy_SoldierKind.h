// The soldier kind family: what every soldier kind shares beyond the armed
// bases. A kind is its identity row (model, weapon, actions, voices), its
// parameter record, its attack table and its damage-pattern table; the frame
// here builds, initialises, attacks and picks damage actions from them.
// Sections: [identity row] [parameter record] [frames] [tables] [registration]
#pragma once
#include "IniFileDecl.h"
#include "KVEnemyObjectWithWeapon.h"

#include <functional>
#include <iterator>

namespace Kalvret::NativeData {

// ---- [identity row] ----------------------------------------------------------------
struct SoldierMoveSpeed {
    int   action;   // -1: no entry
    float speed;
};

struct SoldierWeapon {
    int ObjType, BankID, ModelID, MotionEP, ColID;
};

struct SoldierKindRow {
    const char*      record;            // the parameter record's kind, as in "<kind>.oni"
    int              BankID, ModelID, MotionEntryPoint;
    int              LodBankID;         // -1: no level-of-detail model
    int              LodObject;
    int              PathAction;        // PathTraceAction_ and GotoPathLabelAction_, set at construction
    bool             PathActionAtInit;  // set again by every OnInitialize
    const char*      ActionTable;       // without the common directory
    SoldierMoveSpeed MoveSpeed[2];      // set in this order
    SoldierWeapon    Weapon;
    int              GunHitEntry;       // character-collision entry of bank 37
    int              DamageVoice[4];
    int              GrenadeDamageAction[11];
    int              JusticeShotAction[3];
};

// ---- [parameter record] ------------------------------------------------------------
// The fields the family reads of a soldier record, pointing into the global
// record: read when needed, so a reload changes later attacks at once.
struct SoldierRecordView {
    float           MaxHP;
    int             QuickShotFrame;
    float           WeaponRadius;
    int             AttackWaitType;
    int             DefaultAttackWaitMarkerOn;
    int             DamageActionChangeRate;
    const PxUint32* AttackFrame;
    const PxUint32* AttackInterpFrame;
    int             AttackNum;   // entries of both arrays
    const float*    BlowBack[12];   // PosX Max, Min, PosY Max, Min, PosZ Max, Min, RotX .. RotZ Max, Min
};

template <class Record>
SoldierRecordView ViewSoldierRecord(const Record& r)
{
    static_assert(sizeof(Record::AttackFrame) == sizeof(Record::AttackInterpFrame));
    return {r.MaxHP,
            r.QuickShotFrame,
            r.WeaponRadius,
            r.AttackWaitType,
            r.DefaultAttackWaitMarkerOn,
            r.DamageActionChangeRate,
            r.AttackFrame,
            r.AttackInterpFrame,
            int(sizeof(Record::AttackFrame) / sizeof(PxUint32)),
            {r.WeaponBlowBack_PosX_Max, r.WeaponBlowBack_PosX_Min, r.WeaponBlowBack_PosY_Max,
             r.WeaponBlowBack_PosY_Min, r.WeaponBlowBack_PosZ_Max, r.WeaponBlowBack_PosZ_Min,
             r.WeaponBlowBack_RotX_Max, r.WeaponBlowBack_RotX_Min, r.WeaponBlowBack_RotY_Max,
             r.WeaponBlowBack_RotY_Min, r.WeaponBlowBack_RotZ_Max, r.WeaponBlowBack_RotZ_Min}};
}

// ---- [frames] ----------------------------------------------------------------------
// Construction steps 2..11 after the base constructor: script variables, the
// mesh with its level of detail, IK, hit view, voices and actions. What was
// built is released again when a step throws.
void SoldierKindConstruct(KVEnemyObjectWithWeapon* pObj, const SoldierKindRow& row, const SoldierRecordView& rec);
// The destructor's steps: marker slot, hit view, mesh, IK. The weapon is the
// object manager's.
void SoldierKindDestroy(KVEnemyObjectWithWeapon* pObj);
// OnInitialize after the base's: hit points, path tracing, both machines, the
// weapon (first run only), the action table and its move speeds, the weapon
// blow-back draw, gun collision.
void SoldierKindInitialize(KVEnemyObjectWithWeapon* pObj, const SoldierKindRow& row, const SoldierRecordView& rec);
// The three variants of the weapon's launch and spin, 18 draws of g_RandGen.
void SoldierKindDrawWeaponBlowBack(KVEnemyObjectWithWeapon* pObj, const SoldierRecordView& rec);

// The attack frame: the action queue emptied, the flag-up state forced and,
// when accepted, make's attack state then the flag-down state queued.
void SoldierKindAttackFrame(KVEnemyObject* pObj, const std::function<SMStateBase*(SMStateMachine* stm)>& make);

// One attack row: ActionFailNo -1 makes the delayed attack (no miss action).
struct SoldierAttackRow {
    int Type;      // the attack type of the row; the last row of a table is the default
    int ActionHitNo;
    int ActionFailNo;
    int Index;     // entry of the record's AttackFrame and AttackInterpFrame
};
// The row of Type: the matching row, else the last (default) one. Types are
// compared as unsigned numbers, so negative ones take the default.
const SoldierAttackRow& FindSoldierAttackRow(const SoldierAttackRow* rows, int count, int Type);
// Queues rows' attack with the record's entries, the target read now and
// AtkName; the delayed form takes DamageEnableCheckFrame as its check frame.
void SoldierKindDoAttackRow(KVEnemyObject* pObj, const SoldierAttackRow& row, const SoldierRecordView& rec,
                            const char* AtkName, int Frame, int DamageEnableCheckFrame);

// A damage list: the first FinalAction entries ordinary, the rest final.
struct SoldierDamageList {
    int MaxAction;
    int FinalAction;
    int Action[5];
};
// By damage part kind 0..5; sitting used only when Posture is set.
struct SoldierDamageTable {
    bool              Posture;
    SoldierDamageList Standing[6];
    SoldierDamageList Sitting[6];
};
// The damage-pattern frame: a forced action of the part kind wins (and ends
// the damage reactions), else a draw from the kind's list.
int SoldierKindGetDamagePatern(KVEnemyObject* pObj, int HitPart, const SoldierDamageTable& table);

// ---- [registration] ----------------------------------------------------------------
// A soldier kind's parameter file was missing at the last load: one line per
// kind and load, the first time one of its soldiers is built.
void SoldierKindReportMissingRecord(const char* kind);
// The kinds' answer to "alive": an enemy with hit points left; other objects
// are alive while awake. Registered with the object natives at start-up.
void KalvretRegisterSoldierKinds();

}  // namespace Kalvret::NativeData
