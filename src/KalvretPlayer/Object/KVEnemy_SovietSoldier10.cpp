// Soldier kind 10 (type 9): identity row, attack table and damage-pattern table.
#include "KVEnemy_SovietSoldier10.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier10;

namespace {

// Action 44 moves at 0.333 and action 30 at 0.6; an action number changed in the table file has to
// be changed here as well.
constexpr SoldierKindRow kRow = {
    "SovietSoldier10", 102, 0, 1, -1, -1, 44, false, "m0100_sno_no.adt", {{44, 0.333f}, {30, 0.6f}},
    {1007, 41, 0, 2, 11}, 14, {203, 204, 205, 206}, {61, 62, 63, 64, 65, 70, 67, 69, 68, 71, 66}, {117, 118, 119},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 54, 55, 1}, {2, 3, 4, 2},   {3, 7, 8, 3},     {4, 34, 34, 4},  {5, 36, 36, 5}, {6, 32, 32, 6},
    {7, 14, 11, 7}, {8, 60, 57, 8}, {9, 21, 22, 9}, {10, 27, 28, 10}, {-1, 48, 49, 0},
};

// Six lists for standing, then six for sitting, in the same order of part kinds. A list's first
// number is its length: {3, 2, {96, 97, 95}} has three actions.
constexpr SoldierDamageTable kDamage = {
    true,
    {{4, 3, {74, 75, 76, 73}},
     {4, 2, {77, 78, 79, 121}},
     {5, 3, {82, 83, 84, 81, 85}},
     {4, 3, {86, 87, 120, 88}},
     {4, 3, {89, 91, 122, 90}},
     {4, 3, {92, 94, 123, 93}}},
    {{3, 2, {96, 97, 95}},
     {3, 2, {99, 100, 98}},
     {4, 2, {102, 103, 101, 104}},
     {3, 2, {105, 106, 107}},
     {4, 2, {110, 111, 108, 109}},
     {4, 3, {112, 113, 114, 115}}},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier10); }

// Type 7 gives action 14 on a hit and 11 on a miss, with record entry 7. Types 4 to 6 name one
// action twice, so hit and miss look alike. Type 0 has no row and takes the last one, actions 48
// and 49 with entry 0.
void Attack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M10_GUN",
                           Frame, 0);
}

}  // namespace

KVEnemy_SovietSoldier10::KVEnemy_SovietSoldier10(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
// Runs before the base destructor, so the shared clean-up still finds the base members alive.
KVEnemy_SovietSoldier10::~KVEnemy_SovietSoldier10() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier10::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier10::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier10::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
