// Soldier kind 06 (type 5): identity row, attack table and damage-pattern table.
#include "KVEnemy_SovietSoldier06.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier06;

namespace {

// The weapon group and the 13 after it match kind 05, but the model, the action lists and the
// attack are this kind's own.
constexpr SoldierKindRow kRow = {
    "SovietSoldier06", 22, 0, 1, -1, -1, 0, false, "m0060_smu_no.adt", {{5, 0.697f}, {-1, 0.0f}},
    {1002, 30, 0, 2, 10}, 13, {187, 188, 189, 190}, {35, 36, 37, 38, 39, 44, 41, 43, 42, 45, 40}, {32, 33, 34},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {-1, 3, 4, 0},
};

// One set of six lists serves both postures. Each list opens with its length, as in {3, 2, {14,
// 15, 16}}, and the two numbers have to be kept in step.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 2, {11, 13, 10, 12}},
     {3, 2, {14, 15, 16}},
     {5, 2, {19, 21, 18, 20, 22}},
     {3, 2, {23, 24, 25}},
     {4, 3, {26, 28, 46, 27}},
     {4, 3, {29, 31, 47, 30}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier06); }

void Attack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    // Any type gives the single row: hit action 3, miss action 4, record entry 0. As the miss
    // action is not -1, no check frame is needed and 0 is passed whatever the script gave.
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M06_GUN",
                           Frame, 0);
}

}  // namespace

KVEnemy_SovietSoldier06::KVEnemy_SovietSoldier06(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier06::~KVEnemy_SovietSoldier06() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier06::OnInitialize()
{
    // The base class has to be initialised before the row and record are applied.
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier06::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    Attack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier06::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SoldierKindGetDamagePatern(this, HitPart, kDamage);
}

}  // namespace Kalvret::NativeData
