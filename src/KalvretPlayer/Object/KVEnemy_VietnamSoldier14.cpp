// Soldier kind 14 (type 13): identity row, attack table and damage-pattern table.
#include "KVEnemy_VietnamSoldier14.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_VietnamSoldier14;

namespace {

// Ties the class to the shared SoldierKind functions: construction and each initialization apply
// this row with the parameter record, an attack picks a row by its type, and a hit picks an action
// from the damage lists. The tables are constants shared by the soldiers of this kind, so nothing
// that changes per soldier may be kept in them.
constexpr SoldierKindRow kRow = {
    "VietnamSoldier14", 105, 0, 1, -1, -1, 0, false, "m0140_vno_no.adt", {{-1, 0.0f}, {-1, 0.0f}},
    {1005, 33, 0, 2, 7}, 14, {219, 220, 221, 222}, {33, 34, 35, 36, 37, 42, 39, 41, 40, 43, 38}, {30, 31, 32},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 2, -1, 1}, {2, 3, -1, 2}, {3, 5, -1, 3}, {4, 6, -1, 4}, {-1, 1, -1, 0},
};

constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 3, {9, 10, 11, 8}},
     {4, 2, {12, 13, 14, 45}},
     {5, 3, {17, 18, 19, 16, 20}},
     {4, 3, {21, 22, 44, 23}},
     {4, 3, {24, 26, 46, 25}},
     {4, 3, {27, 29, 47, 28}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_VietnamSoldier14); }

// Each row has a miss of -1, so the check frame must be passed through here. Type 3 gives action 5
// and entry 3; type 9 has no row and falls to action 1 and entry 0.
void Attack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M14_SWORD",
                           Frame, DamageEnableCheckFrame);
}

}  // namespace

KVEnemy_VietnamSoldier14::KVEnemy_VietnamSoldier14(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_VietnamSoldier14::~KVEnemy_VietnamSoldier14() { SoldierKindDestroy(this); }
void KVEnemy_VietnamSoldier14::OnInitialize()
{
    // The kind's setup comes second, so where both steps write a field, the kind's value stands.
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_VietnamSoldier14::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_VietnamSoldier14::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
