// Soldier kind 02 (type 1): identity row, attack table and damage-pattern table.
#include "KVEnemy_SovietSoldier02.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier02;

namespace {

// Both the constructor and OnInitialize hand this one row to the shared soldier code. In the
// weapon group {1001, 29, 0, 2, 9} the first two values are the weapon type and model bank, and
// the last is the collision ID.
constexpr SoldierKindRow kRow = {
    "SovietSoldier02", 20, 0, 1, -1, -1, 0, false, "m0020_sno_no.adt", {{-1, 0.0f}, {-1, 0.0f}},
    {1001, 29, 0, 2, 9}, 14, {171, 172, 173, 174}, {31, 32, 33, 34, 35, 40, 37, 39, 38, 41, 36}, {28, 29, 30},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 24, -1, 1}, {2, 26, -1, 2}, {3, 27, -1, 3}, {-1, 25, -1, 0},
};

// The first number of a list is its length and must change with it, as in {5, 3, {11, 12, 13, 10,
// 14}}. The leading false goes with the empty second set.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 3, {3, 4, 5, 2}},
     {4, 2, {6, 7, 8, 43}},
     {5, 3, {11, 12, 13, 10, 14}},
     {4, 3, {15, 16, 42, 17}},
     {4, 3, {18, 20, 44, 19}},
     {4, 3, {21, 23, 45, 22}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier02); }

void Attack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame)
{
    // Every row has -1 as its miss action, so the check frame counts here and goes down unchanged.
    // Type 2 takes action 26 with record entry 2; an unlisted type such as 7 takes action 25 with
    // entry 0.
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M02_SWORD",
                           Frame, DamageEnableCheckFrame);
}

}  // namespace

KVEnemy_SovietSoldier02::KVEnemy_SovietSoldier02(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier02::~KVEnemy_SovietSoldier02() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier02::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier02::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier02::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
