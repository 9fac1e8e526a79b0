// Soldier kind 09 and its boss: identity rows, the one delayed attack, the
// damage-pattern table.
#include "KVEnemy_SovietSoldier09.h"

#include "PxError.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_SovietSoldier09;

namespace {

constexpr SoldierKindRow kRow = {
    "SovietSoldier09", 24, 0, 1, -1, 0, 0, false, "m0090_sfu_no.adt", {{-1, 0.0f}, {-1, 0.0f}},
    {1006, 32, 0, 2, 3}, 12, {199, 200, 201, 202}, {39, 40, 41, 42, 43, 48, 45, 47, 46, 49, 44}, {36, 37, 38},
};
// Differs from kRow in three places only: the flag is true, the group of four is 848 throughout
// and the closing group of three is 9 throughout. A change to the shared model or table name must
// be made in both rows.
constexpr SoldierKindRow kBossRow = {
    "SovietSoldier09", 24, 0, 1, -1, 0, 0, true, "m0090_sfu_no.adt", {{-1, 0.0f}, {-1, 0.0f}},
    {1006, 32, 0, 2, 3}, 12, {848, 848, 848, 848}, {39, 40, 41, 42, 43, 48, 45, 47, 46, 49, 44}, {9, 9, 9},
};

// Every type, negative ones too: the delayed attack with record entry 0.
constexpr SoldierAttackRow kAttack = {-1, 11, -1, 0};

// With false in front the second block stays empty, since the same six lists serve both postures.
// The first number of a list is its length, as in {3, 2, {16, 17, 18}}.
constexpr SoldierDamageTable kDamage = {
    false,
    {{4, 2, {13, 15, 12, 14}},
     {3, 2, {16, 17, 18}},
     {5, 2, {21, 23, 20, 22, 24}},
     {3, 2, {25, 26, 27}},
     {4, 3, {28, 30, 50, 29}},
     {4, 3, {31, 33, 51, 32}}},
    {},
};

constexpr int kBossDamageAction = 8;

SoldierRecordView Record() { return ViewSoldierRecord(g_IniFile_SovietSoldier09); }

}  // namespace

const SoldierKindRow& SovietSoldier09Row() { return kRow; }
const SoldierKindRow& SovietSoldier09BossRow() { return kBossRow; }

// Takes the base enemy type, so a class that does not derive from this soldier can draw from the
// same lists.
int SovietSoldier09GetDamagePatern(KVEnemyObject* pObj, int HitPart)
{
    return SoldierKindGetDamagePatern(pObj, HitPart, kDamage);
}

KVEnemy_SovietSoldier09::KVEnemy_SovietSoldier09(const IObjectData* pObjData) : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kRow, Record());
}
KVEnemy_SovietSoldier09::~KVEnemy_SovietSoldier09() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier09::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    SoldierKindInitialize(this, kRow, Record());
}
// The type is ignored and kAttack handed over without a table search. Unlike the gunners of kinds
// 08 and 10, this kind passes DamageEnableCheckFrame on.
void KVEnemy_SovietSoldier09::DoAttack(int, int Frame, int DamageEnableCheckFrame)
{
    // Printed on each attack; whatever the text says, the call below does carry the attack out.
    PxPrint("%s(%d)%s\n", "KalvretPlayer/Object/SovietSoldier09", 214, "Soldier09 has no DoAttack Func in alpha ver.");
    SoldierKindDoAttackRow(this, kAttack, Record(), "M09_FIRE", Frame, DamageEnableCheckFrame);
}
void KVEnemy_SovietSoldier09::GetDamagePatern(int HitPart, int& ActionNo)
{
    ActionNo = SovietSoldier09GetDamagePatern(this, HitPart);
}

KVEnemy_SovietSoldier09_Boss::KVEnemy_SovietSoldier09_Boss(const IObjectData* pObjData)
    : KVEnemyObjectWithWeapon(pObjData)
{
    SoldierKindConstruct(this, kBossRow, Record());
}
KVEnemy_SovietSoldier09_Boss::~KVEnemy_SovietSoldier09_Boss() { SoldierKindDestroy(this); }
void KVEnemy_SovietSoldier09_Boss::OnInitialize()
{
    KVEnemyObjectWithWeapon::OnInitialize();
    // No quick-shot window: the count keeps what construction gave it.
    const int quick = QuickShotFrame_;
    SoldierKindInitialize(this, kBossRow, Record());
    // Has to follow the shared initialisation, or a value written there would replace the saved
    // one.
    QuickShotFrame_ = quick;
    VanishFrame_ = g_IniFile_SovietSoldier09.BossAlphaEnd;
}
void KVEnemy_SovietSoldier09_Boss::DoAttack(int, int, int) {}
// The hit part plays no role, so the boss needs no damage table.
void KVEnemy_SovietSoldier09_Boss::GetDamagePatern(int, int& ActionNo) { ActionNo = kBossDamageAction; }

}  // namespace Kalvret::NativeData
