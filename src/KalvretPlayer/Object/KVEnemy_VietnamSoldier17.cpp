// Soldier kind 17 (type 16): identity row, attack table and damage-pattern table.
#include "KVEnemy_VietnamSoldier17.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_VietnamSoldier17;

namespace {

// Feeds this soldier's constant tables and parameter record to the shared SoldierKind functions,
// which do the work of construction, initialization, attacks and damage choice. The class itself
// holds no state, and its overrides only forward their arguments with the right table.
constexpr SoldierKindRow kRow = {
    "VietnamSoldier17", 117, 0, 1, -1, -1, 1, true, "m0170_vfu_no.adt", {{1, 0.737f}, {-1, 0.0f}},
    {1000, 28, 0, 2, 8}, 12, {322, 324, 323, 325}, {40, 41, 42, 43, 44, 49, 46, 48, 47, 50, 45}, {37, 38, 39},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {-1, 3, 4, 0},
};

// Each action here is the one at the same place in kind 15's lists plus two, for example 14
// becomes 16 and 50 becomes 52. The attack row does not follow that step: 4 and 5 there are 3 and
// 4 here.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 2, {16, 18, 15, 17}},
     {3, 2, {19, 20, 21}},
     {5, 2, {24, 26, 23, 25, 27}},
     {3, 2, {28, 29, 30}},
     {4, 3, {31, 33, 51, 32}},
     {4, 3, {34, 36, 52, 35}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_VietnamSoldier17); }

// Whatever the type, the lookup ends at hit 3, miss 4 and entry 0. The check frame is replaced by
// 0 because the row is not a delayed attack.
void Attack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M17_GUN",
                           Frame, 0);
}

}  // namespace

KVEnemy_VietnamSoldier17::KVEnemy_VietnamSoldier17(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_VietnamSoldier17::~KVEnemy_VietnamSoldier17() { SoldierKindDestroy(this); }
void KVEnemy_VietnamSoldier17::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_VietnamSoldier17::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_VietnamSoldier17::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
