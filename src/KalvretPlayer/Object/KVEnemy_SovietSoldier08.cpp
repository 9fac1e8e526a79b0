// Soldier kind 08 (type 7): identity row, attack table and damage-pattern table.
#include "KVEnemy_SovietSoldier08.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier08;

namespace {

// The two float pairs are move speeds, action number first: action 0 moves at 0.333 and action 13
// at 0.6.
constexpr SoldierKindRow kRow = {
    "SovietSoldier08", 23, 0, 1, -1, -1, 0, false, "m0080_sno_no.adt", {{0, 0.333f}, {13, 0.6f}},
    {1007, 41, 0, 2, 11}, 14, {195, 196, 197, 198}, {71, 72, 73, 74, 75, 80, 77, 79, 78, 81, 76}, {68, 69, 70},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 84, 85, 1}, {2, 7, 8, 2}, {3, 10, 11, 3}, {4, 87, 87, 4}, {5, 90, 90, 5}, {6, 15, 15, 6}, {-1, 2, 3, 0},
};

// The first number of each list is its length and must follow any edit: {5, 3, {33, 34, 35, 32,
// 36}} holds five actions. The second block holds the sitting lists.
constexpr SoldierDamageTable kDamage = {
    true,
    {{4, 3, {25, 26, 27, 24}},
     {4, 2, {28, 29, 30, 93}},
     {5, 3, {33, 34, 35, 32, 36}},
     {4, 3, {37, 38, 92, 39}},
     {4, 3, {40, 42, 94, 41}},
     {4, 3, {43, 45, 95, 44}}},
    {{3, 2, {47, 48, 46}},
     {3, 2, {50, 51, 49}},
     {4, 2, {53, 54, 52, 55}},
     {3, 2, {56, 57, 58}},
     {4, 2, {61, 62, 59, 60}},
     {4, 3, {63, 64, 65, 66}}},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier08); }

// Type 2 finds row {2, 7, 8, 2}: action 7 on a hit, 8 on a miss, record entry 2. Type 0 has no row
// of its own and falls to the last one, actions 2 and 3 with entry 0, so new rows go above it. The
// caller's check frame is dropped and 0 passed on.
void Attack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M08_GUN",
                           Frame, 0);
}

}  // namespace

KVEnemy_SovietSoldier08::KVEnemy_SovietSoldier08(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier08::~KVEnemy_SovietSoldier08() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier08::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier08::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier08::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
