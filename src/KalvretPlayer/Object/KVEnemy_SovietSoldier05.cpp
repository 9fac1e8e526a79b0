// Soldier kind 05 (type 4) and its rider variant 05b (type 24):
// identity row, attack table and damage-pattern table.
#include "KVEnemy_SovietSoldier05.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier05;

namespace {

// Both classes of this kind read this row. Its weapon group {1002, 30, 0, 2, 10} and the 13 after
// it are the same as in kind 06.
constexpr SoldierKindRow kRow = {
    "SovietSoldier05", 112, 0, 1, -1, -1, 1, false, "m0050_smu_no.adt", {{1, 0.707f}, {-1, 0.0f}},
    {1002, 30, 0, 2, 10}, 13, {183, 184, 185, 186}, {39, 40, 41, 42, 43, 48, 45, 47, 46, 49, 44}, {36, 37, 38},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {-1, 5, -1, 0},
};

// The first number in each list is its length, so {5, 2, {23, 25, 22, 24, 26}} holds five actions.
// The second set is empty and the leading flag is false, so posture makes no difference.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 2, {15, 17, 14, 16}},
     {3, 2, {18, 19, 20}},
     {5, 2, {23, 25, 22, 24, 26}},
     {3, 2, {27, 28, 29}},
     {4, 3, {30, 32, 50, 31}},
     {4, 3, {33, 35, 51, 34}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier05); }

}  // namespace

void SovietSoldier05DoAttack(KVEnemyObject* pObj, int Type, int Frame, int DamageEnableCheckFrame)
{
    // The table has one row, the default, so types 0, 1 and 9 all give action 5 with record entry
    // 0. Its miss action is -1, which makes this the delayed attack, so the check frame must be
    // passed on; kind 06 can send 0 instead.
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M05_GUN",
                           Frame, DamageEnableCheckFrame);
}

int SovietSoldier05GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

KVEnemy_SovietSoldier05::KVEnemy_SovietSoldier05(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier05::~KVEnemy_SovietSoldier05() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier05::OnInitialize()
{
    // The shared setup comes second, on a soldier its base class has already initialised.
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier05::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    SovietSoldier05DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier05::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier05GetDamagePatern(this, HitPart);
}

// The rider repeats the standing kind over another base class. Attack and damage changes belong in
// the two shared functions above, so that both stay alike.
KVEnemy_SovietSoldier05b::KVEnemy_SovietSoldier05b(const IObjectData* pObjData) : KVEnemyObjectChildWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier05b::~KVEnemy_SovietSoldier05b() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier05b::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier05b::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    SovietSoldier05DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier05b::GetDamagePatern(int HitPart, int& ActionNo)
{
    // ActionNo is only an output: it is overwritten whatever the caller put in it.
    ActionNo = SovietSoldier05GetDamagePatern(this, HitPart);
}

}  // namespace Kalvret::NativeData
