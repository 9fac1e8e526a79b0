// Soldier kind 03 (type 2) and its rider variant 03b (type 22):
// identity row, attack table and damage-pattern table.
#include "KVEnemy_SovietSoldier03.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier03;

namespace {

// The standing soldier and the rider are built and initialised from this same row, so a change
// here reaches both classes.
constexpr SoldierKindRow kRow = {
    "SovietSoldier03", 111, 0, 2, 111, 1, 1, false, "m0030_sno_no.adt", {{1, 0.525f}, {-1, 0.0f}},
    {1011, 108, 0, 2, 5}, 14, {175, 176, 177, 178}, {55, 56, 57, 58, 59, 64, 61, 63, 62, 65, 60}, {52, 53, 54},
};

// type, hit, miss (-1: the delayed attack), record entry; the last row is the default.
constexpr SoldierAttackRow kAttacks[] = {
    {1, 8, 9, 1}, {2, 13, 14, 2}, {3, 23, 24, 3}, {-1, 2, 3, 0},
};

// Each list starts with its own length: {4, 2, {32, 33, 34, 67}} holds four action numbers. A
// longer list needs a larger first number.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 3, {29, 30, 31, 28}},
     {4, 2, {32, 33, 34, 67}},
     {5, 3, {37, 38, 39, 36, 40}},
     {4, 3, {41, 42, 66, 43}},
     {4, 3, {44, 46, 68, 45}},
     {4, 3, {47, 49, 69, 48}}},
    {},
};

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier03); }

}  // namespace

// No row here has -1 as its miss action, so the check frame plays no part: the parameter stays
// unnamed and 0 goes down in its place. Type 2 gives hit action 13, miss action 14 and record
// entry 2; type 7 is unlisted and gives 2, 3 and entry 0.
void SovietSoldier03DoAttack(KVEnemyObject* pObj, int Type, int Frame, int)
{
    SoldierKindDoAttackRow(pObj, FindSoldierAttackRow(kAttacks, int(std::size(kAttacks)), Type), Record(), "M03_GUN",
                           Frame, 0);
}

int SovietSoldier03GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

KVEnemy_SovietSoldier03::KVEnemy_SovietSoldier03(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier03::~KVEnemy_SovietSoldier03() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier03::OnInitialize()
{
    // The base class is initialised first, and the shared soldier setup then works on the result.
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier03::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    SovietSoldier03DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier03::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier03GetDamagePatern(this, HitPart);
}

// The rider differs from the standing kind only in its base class. Row, record, attack and damage
// lookup are shared, which is why those functions take a plain KVEnemyObject pointer.
KVEnemy_SovietSoldier03b::KVEnemy_SovietSoldier03b(const IObjectData* pObjData) : KVEnemyObjectChildWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier03b::~KVEnemy_SovietSoldier03b() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier03b::OnInitialize()
{
    KVEnemyObjectChildWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
void KVEnemy_SovietSoldier03b::DoAttack(int Type, int Frame, int DamageEnableCheckFrame)
{
    SovietSoldier03DoAttack(this, Type, Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier03b::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier03GetDamagePatern(this, HitPart);
}

}  // namespace Kalvret::NativeData
