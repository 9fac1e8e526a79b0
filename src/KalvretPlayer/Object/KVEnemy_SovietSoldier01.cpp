// Soldier kind 01 and its rider variant: identity row, attack table and
// damage-pattern table.
#include "KVEnemy_SovietSoldier01.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier01;

namespace {

// Both classes below use this row. The values are positional, so they must stay in the member
// order of SoldierKindRow. The false means that path action 1 is set at construction only and
// later initialisations leave it alone.
constexpr SoldierKindRow kRow = {
    "SovietSoldier01", 19, 0, 2, 19, 1, 1, false, "m0010_sno_no.adt", {{1, 0.333f}, {3, 1.135f}},
    {1000, 28, 0, 2, 8}, 14, {167, 168, 169, 170}, {120, 121, 122, 123, 124, 129, 126, 128, 127, 130, 125},
    {117, 118, 119},
};

// type, hit, miss, record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 18, 19, 1},   {4, 21, 22, 4},   {5, 24, 25, 5},     {7, 137, 138, 7},   {11, 27, 28, 11}, {12, 30, 31, 12},
    {13, 34, 35, 13}, {14, 38, 39, 14}, {15, 160, 161, 15}, {16, 163, 164, 16}, {18, 172, 173, 18}, {-1, 12, 13, 0},
};

// Each list starts with its number of actions and how many of them are ordinary. In {5, 3, {53,
// 54, 55, 52, 56}} the actions 53 to 55 are ordinary and 52 and 56 final. Shorter lists are filled
// up with zeros, so the first number must match the actions written.
constexpr SoldierDamageTable kDamage = {
    true,
    {{4, 3, {45, 46, 47, 44}},
     {4, 2, {48, 49, 50, 175}},
     {5, 3, {53, 54, 55, 52, 56}},
     {4, 3, {57, 58, 174, 59}},
     {4, 3, {60, 62, 177, 61}},
     {4, 3, {63, 65, 178, 64}}},
    {{3, 2, {68, 69, 67}},
     {3, 2, {71, 72, 70}},
     {4, 2, {74, 75, 73, 76}},
     {3, 2, {77, 78, 79}},
     {4, 2, {82, 83, 80, 81}},
     {4, 3, {84, 85, 86, 87}}},
};

// Built anew for each use: the single values are copied at that moment, while the arrays still
// point into the global record.
SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier01); }

}  // namespace

const SoldierKindRow& SovietSoldier01Row() { return kRow; }

// Type 7 plays 137 on a hit and 138 on a miss with record entry 7; an unlisted type such as 99
// takes 12, 13 and entry 0. No row has a negative miss action, so the delayed form is not used,
// and the check frame is dropped and passed on as 0.
void SovietSoldier01DoAttack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(),
                           "M01_GUN", Frame, 0);
}

int SovietSoldier01GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

KVEnemy_SovietSoldier01::KVEnemy_SovietSoldier01(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
// Runs before the base destructor, which therefore finds the mesh, hit view and IK pointers
// already null.
KVEnemy_SovietSoldier01::~KVEnemy_SovietSoldier01() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier01::OnInitialize()
{
    // The base goes first, so the kind's own values and states are set last.
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier01::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    SovietSoldier01DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier01::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier01GetDamagePatern(this, HitPart);
}

KVEnemy_SovietSoldier01b::KVEnemy_SovietSoldier01b(const IObjectData* pObjData)
    : KVEnemyObjectChildWithWeapon(pObjData)
{
    // The rider variant differs in its base class only: row, record, attacks and damage table are
    // the same, so a change to any of them affects both.
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier01b::~KVEnemy_SovietSoldier01b() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier01b::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier01b::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    SovietSoldier01DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier01b::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier01GetDamagePatern(this, HitPart);
}

}  // namespace Kalvret::NativeData
