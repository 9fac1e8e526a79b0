// Soldier kind 13 (type 12) and its rider variant 13b (type 32):
// identity row, attack table and damage-pattern table.
#include "KVEnemy_VietnamSoldier13.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_VietnamSoldier13;

namespace {

// Both classes hand this identity row, the attack rows, the damage lists and one parameter record
// to the shared SoldierKind functions, so an edit to any of them changes the soldier and its rider
// variant alike. The classes differ in their base class, which is why the attack and damage
// choices sit in free functions that both sets of overrides call. An attack type is looked up in
// the rows, and the row found goes on with the weapon name M13_GUN.
constexpr SoldierKindRow kRow = {
    "VietnamSoldier13", 100, 0, 2, 100, 1, 26, false, "m0130_vno_no.adt", {{3, 0.146f}, {26, 0.333f}},
    {1000, 28, 0, 2, 8}, 14, {215, 216, 217, 218}, {67, 68, 69, 70, 71, 76, 73, 75, 74, 77, 72}, {124, 125, 126},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 32, 33, 1}, {4, 35, 36, 4}, {5, 38, 39, 5}, {6, 56, 57, 6}, {7, 61, 62, 7}, {8, 11, 12, 8}, {-1, 28, 29, 0},
};

// The first number of each row is the length of its action list, as in {5, 3, {88, 89, 90, 87,
// 91}}, so the two must change together.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 3, {80, 81, 82, 79}},
     {4, 2, {83, 84, 85, 128}},
     {5, 3, {88, 89, 90, 87, 91}},
     {4, 3, {92, 93, 127, 94}},
     {4, 3, {95, 97, 130, 96}},
     {4, 3, {98, 100, 131, 99}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_VietnamSoldier13); }

}  // namespace

// Type 8 finds hit 11, miss 12 and record entry 8; a type without a row, such as 2, falls to 28,
// 29 and entry 0. The check frame is dropped and 0 passed on, as no row here has a miss of -1.
void VietnamSoldier13DoAttack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M13_GUN",
                           Frame, 0);
}

int VietnamSoldier13GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

KVEnemy_VietnamSoldier13::KVEnemy_VietnamSoldier13(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_VietnamSoldier13::~KVEnemy_VietnamSoldier13() { SoldierKindDestroy(this); }
void KVEnemy_VietnamSoldier13::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_VietnamSoldier13::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    VietnamSoldier13DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_VietnamSoldier13::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = VietnamSoldier13GetDamagePatern(this, HitPart);
}

KVEnemy_VietnamSoldier13b::KVEnemy_VietnamSoldier13b(const IObjectData* pObjData) : KVEnemyObjectChildWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_VietnamSoldier13b::~KVEnemy_VietnamSoldier13b() { SoldierKindDestroy(this); }
void KVEnemy_VietnamSoldier13b::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_VietnamSoldier13b::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    VietnamSoldier13DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_VietnamSoldier13b::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = VietnamSoldier13GetDamagePatern(this, HitPart);
}

}  // namespace Kalvret::NativeData
