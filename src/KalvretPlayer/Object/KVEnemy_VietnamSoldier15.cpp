// Soldier kind 15 (type 14): identity row, attack table and damage-pattern table.
#include "KVEnemy_VietnamSoldier15.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_VietnamSoldier15;

namespace {

// Supplies the constant tables and the parameter record that the shared SoldierKind functions need
// to build, initialize and drive this soldier. The overrides add no logic of their own: each
// passes the object on together with the matching table.
constexpr SoldierKindRow kRow = {
    "VietnamSoldier15", 106, 0, 1, -1, -1, 2, false, "m0150_vmu_no.adt", {{2, 1.02f}, {-1, 0.0f}},
    {1010, 107, 0, 2, 4}, 13, {223, 224, 225, 226}, {38, 39, 40, 41, 42, 47, 44, 46, 45, 48, 43}, {35, 36, 37},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {-1, 4, 5, 0},
};

// The leading number of a row counts its actions, three in {3, 2, {17, 18, 19}}, and must follow
// any change to the list.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 2, {14, 16, 13, 15}},
     {3, 2, {17, 18, 19}},
     {5, 2, {22, 24, 21, 23, 25}},
     {3, 2, {26, 27, 28}},
     {4, 3, {29, 31, 49, 30}},
     {4, 3, {32, 34, 50, 33}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_VietnamSoldier15); }

// With the default row alone in the table, type 1 and type 7 both give hit 4, miss 5 and entry 0.
// The caller's check frame goes unused, since the row has a real miss action.
void Attack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M15_GUN",
                           Frame, 0);
}

}  // namespace

KVEnemy_VietnamSoldier15::KVEnemy_VietnamSoldier15(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
// Runs before the base destructor, so the base's members still exist while the kind's cleanup
// works on them.
KVEnemy_VietnamSoldier15::~KVEnemy_VietnamSoldier15() { SoldierKindDestroy(this); }
void KVEnemy_VietnamSoldier15::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_VietnamSoldier15::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_VietnamSoldier15::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
