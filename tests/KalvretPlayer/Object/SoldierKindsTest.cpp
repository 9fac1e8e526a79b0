// The soldier kinds over real meshes, made by the factory from stage
// records: their identity rows and tables spot-checked against the values
// they were given, each attack by frames (aim, the attack token, the player
// damaged through the player manager), damage reactions by hit part, death,
// the weapon blow-back draw, and the rider variants.
#include "EnemyKindFixture.h"

#include "KVEnemy_SoldierKind.h"
#include "KVEnemy_SovietSoldier01.h"
#include "KVEnemy_SovietSoldier02.h"
#include "KVEnemy_SovietSoldier03.h"
#include "KVEnemy_SovietSoldier05.h"
#include "KVEnemy_SovietSoldier06.h"
#include "KVEnemy_SovietSoldier08.h"
#include "KVEnemy_SovietSoldier10.h"
#include "KVEnemy_VietnamSoldier13.h"
#include "KVEnemy_VietnamSoldier14.h"
#include "KVEnemy_VietnamSoldier15.h"
#include "KVEnemy_VietnamSoldier17.h"
#include "PxCaptureOutput.h"
#include "PxNumber.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"
#include "ZelSlotMgr.h"

#include <cmath>
#include <cstring>
#include <set>
#include <typeinfo>
#include <unistd.h>

namespace kindtest {
namespace {

// Attack entries 50 + i (damage frame) and i + 1 (interpolation): each row's
// entry shows in its state.
template <class Record>
void FillRecord(Record& r)
{
    // Everything not named below becomes zero, which the later tests rely on: the blow-back X
    // positions and the rotations, for instance, stay 0 unless a test sets them.
    r = {};
    r.MaxHP = 1.0f;
    r.WeaponRadius = 5.0f;
    r.QuickShotFrame = 0;
    r.DefaultAttackWaitMarkerOn = 30;
    r.DamageActionChangeRate = 100;
    // Both arrays are filled by the length of the first, so they must be equally long. Entry 7
    // becomes damage frame 57 and blend 8, which lets a test tell from the queued state which
    // entry an attack used.
    for (size_t i = 0; i < std::size(r.AttackFrame); ++i) {
        r.AttackFrame[i] = PxUint32(50 + i);
        r.AttackInterpFrame[i] = PxUint32(i + 1);
    }
    // Max equal to Min leaves the draw no range, so Y and Z come out as 0.85 and -1 at every wake,
    // whatever step is drawn.
    for (int j = 0; j < 3; ++j) {
        r.WeaponBlowBack_PosY_Max[j] = r.WeaponBlowBack_PosY_Min[j] = 0.85f;
        r.WeaponBlowBack_PosZ_Max[j] = r.WeaponBlowBack_PosZ_Min[j] = -1.0f;
    }
}

// types lists the request numbers that must end in the same row, entry is the index into the
// record's attack arrays, and a miss of -1 also tells the tests which state class to expect.
struct AttackCase {
    std::vector<int> types;
    int hit, miss;   // miss -1: the delayed attack
    int entry;
};
// playing is the action running when the hit lands, with 0 for no particular one. It matters
// because a reaction already playing is left out of the actions that may follow.
struct DamageCase {
    bool sitting;
    int bone;
    bool final;
    int playing;
    std::set<int> allowed;
};
// The order inside a row carries meaning. In attacks the last case is the kind's fallback and uses
// record entry 0, and several tests take it with back(); others take the first case with front().
// A new case therefore belongs before the fallback.
struct KindRow {
    unsigned type;
    const std::type_info& cls;
    bool rider;
    void (*fill)();          // the kind's record as FillRecord leaves it
    // An untyped address with its size lets rows of different record types share one struct. The
    // bytes are copied with memcpy, so a record has to stay trivially copyable.
    void* record;            // saved and restored around each test
    size_t recordSize;
    PxUint32* attackFrame;   // the record's damage frames
    const char* attackName;
    // Identity-row spot values.
    bool lod;
    int pathAction;
    std::vector<std::pair<int, float>> moveSpeeds;
    int weaponType, weaponBank, weaponCol;
    int voices[4];
    std::vector<int> grenade;   // GrenadeDamageAction_[0..10]
    int justice[3];
    const char* table;
    std::vector<AttackCase> attacks;
    std::vector<DamageCase> damages;
    std::set<int> kill;   // a first kill on the body standing: the ordinary entries of part kind 1
};

// Expands to four initialisers at once, in the order of the members fill, record, recordSize and
// attackFrame; moving one of those members means changing this macro. The lambda captures nothing,
// which is what allows it to become a plain function pointer.
#define KIND_RECORD(name)                                                                              \
    [] { FillRecord(IniFileDecl::g_IniFile_##name); }, &IniFileDecl::g_IniFile_##name,                \
        sizeof IniFileDecl::g_IniFile_##name, IniFileDecl::g_IniFile_##name.AttackFrame

const std::vector<KindRow>& Kinds()
{
    // Built on the first call and kept from then on. Tests address rows 0 and 1 by index as kind
    // 01 and its rider, so new rows belong after them. A rider shares its kind's record and may
    // list fewer cases. As an example of a damage case, row 0 has bone 29 standing with 46
    // playing: 45 and 47 remain, but with 44 playing, which is the final action and not in that
    // list, all of 45, 46 and 47 do.
    static const std::vector<KindRow> kinds = {
        {0, typeid(KVEnemy_SovietSoldier01), false, KIND_RECORD(SovietSoldier01), "M01_GUN", true, 1,
         {{1, 0.333f}, {3, 1.135f}}, 1000, 28, 8, {167, 168, 169, 170},
         {120, 121, 122, 123, 124, 129, 126, 128, 127, 130, 125}, {117, 118, 119}, "m0010_sno_no.adt",
         {{{1}, 18, 19, 1}, {{4}, 21, 22, 4}, {{7}, 137, 138, 7}, {{15}, 160, 161, 15}, {{18}, 172, 173, 18},
          {{0, 2, 3, 6, 8, 9, 10, 17, 19, 1000, -1}, 12, 13, 0}},
         {{false, 29, false, 46, {45, 47}}, {false, 29, false, 44, {45, 46, 47}}, {false, 29, true, 0, {44}},
          {false, 3, false, 0, {48, 49}}, {false, 39, true, 0, {50, 175}}, {false, 22, true, 0, {52, 56}},
          {true, 5, true, 0, {80, 81}}, {true, 3, false, 0, {71, 72}}, {true, 12, true, 0, {87}}},
         {48, 49}},
        {20, typeid(KVEnemy_SovietSoldier01b), true, KIND_RECORD(SovietSoldier01), "M01_GUN", true, 1,
         {{1, 0.333f}, {3, 1.135f}}, 1000, 28, 8, {167, 168, 169, 170},
         {120, 121, 122, 123, 124, 129, 126, 128, 127, 130, 125}, {117, 118, 119}, "m0010_sno_no.adt",
         {{{7}, 137, 138, 7}, {{13}, 34, 35, 13}, {{-1, 19}, 12, 13, 0}},
         {{false, 3, true, 0, {50, 175}}, {true, 33, false, 77, {78}}},
         {48, 49}},
        {2, typeid(KVEnemy_SovietSoldier03), false, KIND_RECORD(SovietSoldier03), "M03_GUN", true, 1, {{1, 0.525f}},
         1011, 108, 5, {175, 176, 177, 178}, {55, 56, 57, 58, 59, 64, 61, 63, 62, 65, 60}, {52, 53, 54},
         "m0030_sno_no.adt",
         {{{1}, 8, 9, 1}, {{2}, 13, 14, 2}, {{3}, 23, 24, 3}, {{0, 4, 5, 6, 18, -1}, 2, 3, 0}},
         {{false, 29, false, 30, {29, 31}}, {true, 29, true, 0, {28}}, {false, 22, true, 0, {36, 40}},
          {true, 3, false, 0, {32, 33}}},
         {32, 33}},
        {22, typeid(KVEnemy_SovietSoldier03b), true, KIND_RECORD(SovietSoldier03), "M03_GUN", true, 1, {{1, 0.525f}},
         1011, 108, 5, {175, 176, 177, 178}, {55, 56, 57, 58, 59, 64, 61, 63, 62, 65, 60}, {52, 53, 54},
         "m0030_sno_no.adt", {{{2}, 13, 14, 2}, {{-1}, 2, 3, 0}}, {{false, 12, true, 0, {48}}}, {32, 33}},
        {4, typeid(KVEnemy_SovietSoldier05), false, KIND_RECORD(SovietSoldier05), "M05_GUN", false, 1, {{1, 0.707f}},
         1002, 30, 10, {183, 184, 185, 186}, {39, 40, 41, 42, 43, 48, 45, 47, 46, 49, 44}, {36, 37, 38},
         "m0050_smu_no.adt", {{{0, 1, 7, -3}, 5, -1, 0}},
         {{false, 22, true, 0, {22, 24, 26}}, {true, 22, true, 0, {22, 24, 26}}, {false, 29, false, 15, {17}},
          {false, 5, true, 0, {31}}},
         {18, 19}},
        {24, typeid(KVEnemy_SovietSoldier05b), true, KIND_RECORD(SovietSoldier05), "M05_GUN", false, 1, {{1, 0.707f}},
         1002, 30, 10, {183, 184, 185, 186}, {39, 40, 41, 42, 43, 48, 45, 47, 46, 49, 44}, {36, 37, 38},
         "m0050_smu_no.adt", {{{2, -1}, 5, -1, 0}}, {{true, 33, true, 0, {29}}}, {18, 19}},
        {5, typeid(KVEnemy_SovietSoldier06), false, KIND_RECORD(SovietSoldier06), "M06_GUN", false, 0, {{5, 0.697f}},
         1002, 30, 10, {187, 188, 189, 190}, {35, 36, 37, 38, 39, 44, 41, 43, 42, 45, 40}, {32, 33, 34},
         "m0060_smu_no.adt", {{{0, 3, 1000, -1}, 3, 4, 0}},
         {{true, 5, false, 28, {26, 46}}, {true, 5, true, 0, {27}}, {false, 5, true, 0, {27}},
          {false, 22, true, 0, {18, 20, 22}}},
         {14, 15}},
        {7, typeid(KVEnemy_SovietSoldier08), false, KIND_RECORD(SovietSoldier08), "M08_GUN", false, 0,
         {{0, 0.333f}, {13, 0.6f}}, 1007, 41, 11, {195, 196, 197, 198}, {71, 72, 73, 74, 75, 80, 77, 79, 78, 81, 76},
         {68, 69, 70}, "m0080_sno_no.adt",
         {{{1}, 84, 85, 1}, {{2}, 7, 8, 2}, {{4}, 87, 87, 4}, {{6}, 15, 15, 6}, {{0, 7, 10, -1}, 2, 3, 0}},
         {{false, 3, false, 0, {28, 29}}, {false, 3, true, 0, {30, 93}}, {true, 5, true, 0, {59, 60}},
          {true, 22, false, 53, {54}}},
         {28, 29}},
        {9, typeid(KVEnemy_SovietSoldier10), false, KIND_RECORD(SovietSoldier10), "M10_GUN", false, 44,
         {{44, 0.333f}, {30, 0.6f}}, 1007, 41, 11, {203, 204, 205, 206}, {61, 62, 63, 64, 65, 70, 67, 69, 68, 71, 66},
         {117, 118, 119}, "m0100_sno_no.adt",
         {{{7}, 14, 11, 7}, {{8}, 60, 57, 8}, {{10}, 27, 28, 10}, {{4}, 34, 34, 4}, {{0, 11, -1}, 48, 49, 0}},
         {{true, 12, false, 0, {112, 113, 114}}, {true, 12, true, 0, {115}}, {false, 29, true, 0, {73}},
          {false, 33, false, 120, {86, 87}}},
         {77, 78}},
        {12, typeid(KVEnemy_VietnamSoldier13), false, KIND_RECORD(VietnamSoldier13), "M13_GUN", true, 26,
         {{3, 0.146f}, {26, 0.333f}}, 1000, 28, 8, {215, 216, 217, 218}, {67, 68, 69, 70, 71, 76, 73, 75, 74, 77, 72},
         {124, 125, 126}, "m0130_vno_no.adt",
         {{{8}, 11, 12, 8}, {{1}, 32, 33, 1}, {{4}, 35, 36, 4}, {{6}, 56, 57, 6}, {{7}, 61, 62, 7},
          {{0, 2, 3, 9, 15, -1}, 28, 29, 0}},
         {{false, 3, false, 83, {84}}, {false, 3, false, 84, {83}}, {false, 3, true, 0, {85, 128}},
          {true, 3, false, 83, {84}}, {false, 29, false, 0, {80, 81, 82}}, {true, 30, true, 0, {79}},
          {false, 33, false, 93, {92, 127}}, {true, 36, true, 0, {94}}, {false, 6, false, 0, {95, 97, 130}},
          {false, 9, true, 0, {96}}, {true, 14, false, 100, {98, 131}}, {false, 11, true, 0, {99}}},
         {83, 84}},
        {32, typeid(KVEnemy_VietnamSoldier13b), true, KIND_RECORD(VietnamSoldier13), "M13_GUN", true, 26,
         {{3, 0.146f}, {26, 0.333f}}, 1000, 28, 8, {215, 216, 217, 218}, {67, 68, 69, 70, 71, 76, 73, 75, 74, 77, 72},
         {124, 125, 126}, "m0130_vno_no.adt", {{{5}, 38, 39, 5}, {{2}, 28, 29, 0}}, {{false, 22, true, 0, {87, 91}}},
         {83, 84}},
        {1, typeid(KVEnemy_SovietSoldier02), false, KIND_RECORD(SovietSoldier02), "M02_SWORD", false, 0, {}, 1001, 29,
         9, {171, 172, 173, 174}, {31, 32, 33, 34, 35, 40, 37, 39, 38, 41, 36}, {28, 29, 30}, "m0020_sno_no.adt",
         {{{1}, 24, -1, 1}, {{2}, 26, -1, 2}, {{3}, 27, -1, 3}, {{0, 4, -1}, 25, -1, 0}},
         {{false, 29, true, 0, {2}}, {true, 22, true, 0, {10, 14}}, {false, 3, false, 6, {7}}},
         {6, 7}},
        {13, typeid(KVEnemy_VietnamSoldier14), false, KIND_RECORD(VietnamSoldier14), "M14_SWORD", false, 0, {}, 1005,
         33, 7, {219, 220, 221, 222}, {33, 34, 35, 36, 37, 42, 39, 41, 40, 43, 38}, {30, 31, 32}, "m0140_vno_no.adt",
         {{{1}, 2, -1, 1}, {{4}, 6, -1, 4}, {{0, 5, -1}, 1, -1, 0}},
         {{false, 29, true, 0, {8}}, {false, 22, true, 0, {16, 20}}, {true, 33, false, 44, {21, 22}}},
         {12, 13}},
        {14, typeid(KVEnemy_VietnamSoldier15), false, KIND_RECORD(VietnamSoldier15), "M15_GUN", false, 2, {{2, 1.02f}},
         1010, 107, 4, {223, 224, 225, 226}, {38, 39, 40, 41, 42, 47, 44, 46, 45, 48, 43}, {35, 36, 37},
         "m0150_vmu_no.adt", {{{0, 5, 1000, -1}, 4, 5, 0}},
         {{false, 22, false, 22, {24}}, {true, 22, true, 0, {21, 23, 25}}, {false, 5, true, 0, {30}},
          {false, 3, false, 0, {17, 18}}, {true, 3, true, 0, {19}}, {true, 29, false, 0, {14, 16}},
          {false, 29, true, 0, {13, 15}}, {false, 33, false, 0, {26, 27}}, {true, 33, true, 0, {28}},
          {true, 7, false, 0, {29, 31, 49}}, {false, 12, false, 0, {32, 34, 50}}, {true, 12, true, 0, {33}}},
         {17, 18}},
        {16, typeid(KVEnemy_VietnamSoldier17), false, KIND_RECORD(VietnamSoldier17), "M17_GUN", false, 1, {{1, 0.737f}},
         1000, 28, 8, {322, 324, 323, 325}, {40, 41, 42, 43, 44, 49, 46, 48, 47, 50, 45}, {37, 38, 39},
         "m0170_vfu_no.adt", {{{0, 5, 1000, -1}, 3, 4, 0}},
         {{false, 22, false, 0, {24, 26}}, {true, 22, true, 0, {23, 25, 27}}, {false, 5, true, 0, {32}},
          {false, 3, true, 0, {21}}, {true, 3, false, 0, {19, 20}}, {true, 29, false, 0, {16, 18}},
          {false, 29, true, 0, {15, 17}}, {false, 33, false, 0, {28, 29}}, {true, 33, true, 0, {30}},
          {true, 7, false, 0, {31, 33, 51}}, {false, 12, false, 0, {34, 36, 52}}, {true, 12, true, 0, {35}}},
         {19, 20}},
    };
    return kinds;
}

class SoldierKinds : public EnemyKinds {
protected:
    void SetUp() override
    {
        EnemyKinds::SetUp();
        for (const KindRow& k : Kinds()) {
            // The bytes are saved in row order before the fill, so saved_[i] belongs to
            // Kinds()[i]; TearDown depends on that pairing.
            saved_.emplace_back(static_cast<const char*>(k.record), static_cast<const char*>(k.record) + k.recordSize);
            k.fill();
        }
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while the records still hold the values the tests
        // worked with.
        EnemyKinds::TearDown();
        // Backwards: kinds that share a record saved it filled after the first.
        for (size_t i = Kinds().size(); i-- > 0;) std::memcpy(Kinds()[i].record, saved_[i].data(), saved_[i].size());
    }
    // A soldier of the kind made by the factory, woken and shown, aiming at player 1.
    KVEnemyObjectWithWeapon* MakeSoldier(const KindRow& k)
    {
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(k.type));
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here, null is returned, and the callers assert on it.
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        Wake(s);
        s->SetAttackTarget(ATK_TARGET_1P);
        return s;
    }
    static bool Contains(const std::vector<std::string>& out, const std::string& s)
    {
        // A line must match as a whole: "score0:10" is not found in "score0:100".
        return std::find(out.begin(), out.end(), s) != out.end();
    }
    std::vector<std::vector<char>> saved_;
};

}  // namespace

// ---- identity rows -----------------------------------------------------------------

TEST_F(SoldierKinds, TheFactoryMakesEachKindWithItsIdentityRow)
{
    for (const KindRow& k : Kinds()) {
        SCOPED_TRACE(k.type);
        BaseObject* obj = Make(k.type);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(typeid(*obj), k.cls);
        // Only the riders derive from the child class, so the cast has to succeed for them and
        // fail for the rest.
        EXPECT_EQ(dynamic_cast<KVEnemyObjectChildWithWeapon*>(obj) != nullptr, k.rider);
        auto* s = static_cast<KVEnemyObjectWithWeapon*>(obj);
        CMesh* mesh = s->GetActionMesh()->GetCMesh();
        EXPECT_EQ(mesh->GetLodObject3D(1) != nullptr, k.lod);
        EXPECT_EQ(mesh->GetCategory(), 1);
        EXPECT_EQ(mesh->GetCircleShadowType(), 2);
        // The mesh is still switched off here: the object has been made but not yet woken.
        EXPECT_FALSE(mesh->GetEnable());
        EXPECT_NE(s->pIK_, nullptr);
        EXPECT_EQ(s->pGun_, nullptr) << "no weapon before the first initialisation";
        EXPECT_EQ(s->PathTraceAction_, k.pathAction);
        EXPECT_EQ(s->GotoPathLabelAction_, k.pathAction);
        EXPECT_EQ(std::vector<int>(s->DamageVoice_, s->DamageVoice_ + 4), std::vector<int>(k.voices, k.voices + 4));
        EXPECT_EQ(std::vector<int>(s->GrenadeDamageAction_, s->GrenadeDamageAction_ + 11), k.grenade);
        EXPECT_EQ(std::vector<int>(s->JusticeShotAction_, s->JusticeShotAction_ + 3),
                  std::vector<int>(k.justice, k.justice + 3));
        // 256 script variables, so 0 and 255 are the first and last valid index; the variable test
        // further down writes to exactly those two.
        EXPECT_EQ(s->GetObjectVariableManager()->GetSize(), 256u);

        // Everything above this call was set by construction. The weapon, the second mesh and the
        // path speeds below are checked only after the first initialisation.
        Wake(s);
        ASSERT_NE(s->pGun_, nullptr);
        auto* gun = dynamic_cast<KVEnemy_Gun*>(s->pGun_);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(int(gun->GetType()), k.weaponType);
        EXPECT_EQ(gun->BankID_, k.weaponBank);
        EXPECT_EQ(gun->CollisionID_, k.weaponCol);
        // The soldier's own mesh comes first and the weapon's second. A later wake must not append
        // the weapon's mesh again.
        EXPECT_EQ(s->MeshList_.size(), 2u);
        EXPECT_EQ(s->MeshList_[1], gun->GetActionMesh()->GetCMesh());
        EXPECT_TRUE(s->UsePathTrace_);
        EXPECT_FLOAT_EQ(s->PathTraceSpeed_, 0.25f);
        EXPECT_FLOAT_EQ(s->GotoPathLabelSpeed_, 0.25f);
        EXPECT_EQ(s->PathTraceActionIntrp_, 1);
        // The brain state is checked only after one more frame, so that the state queued by the
        // wake has become the current one.
        Frame(s);
        EXPECT_EQ(s->GetBlainStateMachine()->GetNowStateID(), STID_BLA_KALVRET_UNDER_CONTROL);
        const ActionDataTable* table = s->GetActionMesh()->GetActionTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetFileName(), GetObjectAdtPath(k.table));
        // An action listed here must be marked as a move action as well as carry its speed. Kinds
        // with an empty list, such as 02 and 14, skip this loop.
        for (const auto& [action, speed] : k.moveSpeeds) {
            EXPECT_TRUE(table->GetActionData(PxUint32(action)).GetIsMoveAction()) << action;
            EXPECT_FLOAT_EQ(table->GetActionData(PxUint32(action)).GetDefalutMoveSpeed(), speed) << action;
        }
        mgr_.ClearObject();
    }
}

TEST_F(SoldierKinds, InitialisingRestoresTheRecordsValuesAndKeepsOneWeapon)
{
    // These values differ from those of FillRecord and are written before the soldier is made,
    // because initialising copies them from the record into the object.
    IniFileDecl::g_IniFile_SovietSoldier01.MaxHP = 3.0f;
    IniFileDecl::g_IniFile_SovietSoldier01.QuickShotFrame = 40;
    IniFileDecl::g_IniFile_SovietSoldier01.WeaponRadius = 7.5f;
    IniFileDecl::g_IniFile_SovietSoldier01.AttackWaitType = 2;
    IniFileDecl::g_IniFile_SovietSoldier01.DamageActionChangeRate = 55;
    IniFileDecl::g_IniFile_SovietSoldier01.DefaultAttackWaitMarkerOn = 12;
    KVEnemyObjectWithWeapon* s = MakeSoldier(Kinds()[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->MaxHP_, 3.0f);
    EXPECT_EQ(s->QuickShotFrame_, 38) << "counted down by the two updates after the wake";
    EXPECT_FLOAT_EQ(s->WeaponRadius_, 7.5f);
    EXPECT_EQ(s->AttackWaitType_, 2);
    EXPECT_EQ(s->DamageActionChangeRate_, 55);
    EXPECT_EQ(s->AttackWaitMarkerOn_, 12);
    BaseObject* gun = s->pGun_;
    // Both fields are spoiled on the awake soldier. The next initialisation reads MaxHP_ back from
    // the record as 3, but leaves the path action of 7 alone.
    s->MaxHP_ = 9.0f;
    s->PathTraceAction_ = 7;   // as a script would
    s->OnSleep();
    s->OnAwake();
    // The same pointer as before: the second initialisation reuses the weapon it finds instead of
    // making another one.
    EXPECT_EQ(s->pGun_, gun);
    EXPECT_EQ(s->MeshList_.size(), 2u);
    EXPECT_FLOAT_EQ(s->MaxHP_, 3.0f);
    EXPECT_EQ(s->PathTraceAction_, 7) << "kind 01 sets its path action at construction only";
}

// Every wake clears the script's variables and the attack wait, and binds
// the gun collision to entry 14 of bank 37 (kind 01 and its rider).
TEST_F(SoldierKinds, InitialisingClearsTheVariablesAndTheWaitAndBindsCollisionEntry14)
{
    // The braces copy the two rows into a temporary list that lives as long as the loop, so k
    // stays valid throughout the body.
    for (const KindRow& k : {Kinds()[0], Kinds()[1]}) {
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        const HitState* hit = s->GetHitInfo()->GetHitState();
        ASSERT_NE(hit, nullptr);
#if PX_DEBUG
        EXPECT_EQ(hit->getCollisionEntry()->collision->getPrimitiveCount(), 15u) << "entry 14";
#endif
        BriVMVariableManager* vars = s->GetObjectVariableManager();
        // One float and one int are stored, at the two ends of the range. After the wake both must
        // be the integer 0, so the type is reset along with the value.
        vars->SetVar(0, BriVMStackValue(2.5f));
        vars->SetVar(255, BriVMStackValue(9));
        s->AtkWait_ = 40;
        s->OnSleep();
        s->OnAwake();
        for (PxUint32 i : {0u, 255u}) {
            EXPECT_TRUE(vars->GetVar(i).IsInt()) << i;
            EXPECT_EQ(vars->GetVar(i).GetVal(), 0) << i;
        }
        EXPECT_EQ(s->AtkWait_, 0);
        // The pointer is compared, not the contents: waking again keeps the existing hit state
        // instead of registering a second one.
        EXPECT_EQ(s->GetHitInfo()->GetHitState(), hit) << "the shape it has";
        mgr_.ClearObject();
    }
}

// ---- weapon blow-back draw ---------------------------------------------------------

TEST_F(SoldierKinds, TheBlowBackDrawTakesOneOfTenStepsFromMinTowardsMax)
{
    auto& r = IniFileDecl::g_IniFile_SovietSoldier01;
    // The last index picks one of the three sets of blow-back values, and each set here has its
    // own purpose: 0 has no range, 1 has a range with easy steps, and 2 has a fixed angle and a
    // huge range.
    r.WeaponBlowBack_PosX_Max[0] = r.WeaponBlowBack_PosX_Min[0] = 2.0f;
    r.WeaponBlowBack_PosX_Max[1] = 10.0f;
    r.WeaponBlowBack_PosX_Min[1] = 0.0f;
    // The record holds degrees while the soldier holds radians, so this 180 has to come back as pi
    // in WeaponDamageRot_.
    r.WeaponBlowBack_RotY_Max[2] = r.WeaponBlowBack_RotY_Min[2] = 180.0f;
    // Ranges past the float range (Max - Min overflows) still give steps.
    r.WeaponBlowBack_PosX_Max[2] = r.WeaponBlowBack_RotZ_Max[1] = 3e38f;
    // From -3e38 to 3e38 is 6e38, beyond the largest float of about 3.4e38. A plain subtraction
    // would give infinity, and with it a weapon thrown to no finite place.
    r.WeaponBlowBack_PosX_Min[2] = r.WeaponBlowBack_RotZ_Min[1] = -3e38f;
    KVEnemyObjectWithWeapon* s = MakeSoldier(Kinds()[0]);
    ASSERT_NE(s, nullptr);
    std::set<float> seen, wide;
    for (int wake = 0; wake < 40; ++wake) {
        EXPECT_EQ(s->WeaponDamageDir_[0].x, 2.0f);
        EXPECT_FLOAT_EQ(s->WeaponDamageDir_[0].y, 0.85f);
        EXPECT_FLOAT_EQ(s->WeaponDamageDir_[2].z, -1.0f);
        const float x = s->WeaponDamageDir_[1].x;
        // The range 0 to 10 in ten steps makes each step 1, so a draw must be one of the whole
        // numbers 0 to 9.
        EXPECT_EQ(x, float(int(x))) << "a whole step";
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 9.0f) << "Max itself is never drawn";
        seen.insert(x);
        EXPECT_FLOAT_EQ(s->WeaponDamageRot_[2].y, 3.14159265f);
        // This angle was not set above and is still the zero that FillRecord left.
        EXPECT_EQ(s->WeaponDamageRot_[0].x, 0.0f);
        const float w = s->WeaponDamageDir_[2].x;
        // The same half-open rule for the huge range: a step is 6e37, so the highest draw is -3e38
        // + 9 * 6e37 = 2.4e38, below Max.
        EXPECT_TRUE(std::isfinite(w) && w >= -3e38f && w < 3e38f) << w;
        EXPECT_TRUE(std::isfinite(s->WeaponDamageRot_[1].z)) << s->WeaponDamageRot_[1].z;
        wide.insert(w);
        // The draw belongs to initialisation, so sleeping and waking is what brings the next one.
        s->OnSleep();
        s->OnAwake();
    }
    EXPECT_GT(seen.size(), 3u) << "drawn anew at every wake";
    EXPECT_EQ(wide.count(-3e38f), 1u) << "the step of 0 is Min";
}

// ---- attacks -----------------------------------------------------------------------

TEST_F(SoldierKinds, EachAttackTypeQueuesItsRowWithItsRecordEntries)
{
    for (const KindRow& k : Kinds()) {
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        for (const AttackCase& c : k.attacks) {
            for (int type : c.types) {
                SCOPED_TRACE(std::to_string(k.type) + " type " + std::to_string(type));
                // Start and check are both 0, so the state keeps the plain record values. Kind 13
                // with type 8, for example, must show actions 11 and 12, blend 9 and damage frame
                // 58.
                s->DoAttack(type, 0, 0);
                Frame(s);
                EXPECT_TRUE(s->IsDoAttack_);
                SMStateBase* now = s->GetActionStateMachine()->GetNowState().get();
                // The row's miss decides which of the two state classes is required. They are cast
                // separately because the delayed attack has no miss action to compare.
                if (c.miss >= 0) {
                    auto* a = dynamic_cast<SMStateAction_AttackPlayer*>(now);
                    ASSERT_NE(a, nullptr);
                    EXPECT_EQ(a->ActionHitNo_, c.hit);
                    EXPECT_EQ(a->ActionFailNo_, c.miss);
                    EXPECT_EQ(a->ActionIntrp_, c.entry + 1);
                    EXPECT_EQ(a->AtkFrame_, unsigned(50 + c.entry));
                    EXPECT_EQ(a->AtkName_, k.attackName);
                } else {
                    auto* a = dynamic_cast<SMStateAction_AttackPlayerDelay*>(now);
                    ASSERT_NE(a, nullptr);
                    EXPECT_EQ(a->ActionHitNo_, c.hit);
                    EXPECT_EQ(a->ActionIntrp_, c.entry + 1);
                    EXPECT_EQ(a->AtkFrame_, unsigned(50 + c.entry));
                    EXPECT_EQ(a->AtkName_, k.attackName);
                }
                // Player 1 is alive and aimed at, so the action playing must be the hit one. For
                // rows such as 87 and 87 in kind 08 hit and miss are the same action, and this
                // line cannot tell them apart.
                EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), c.hit);
            }
        }
        mgr_.ClearObject();
    }
}

TEST_F(SoldierKinds, AnAttackAimsRaisesTheFlagDamagesThePlayerAtItsFrameAndEnds)
{
    for (const KindRow& k : Kinds()) {
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        const AttackCase& c = k.attacks.back();   // the default row, record entry 0
        // Written after the soldier was made and still effective: attack frames are read from the
        // record when an attack is requested, not copied at initialisation like the hit points.
        k.attackFrame[0] = 14;
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        // From frame 4: the damage ten updates later. The delayed attack
        // checks at frame 4 and hurts 14 updates after the check.
        const bool delayed = c.miss < 0;
        // The two frame arguments do different jobs. An ordinary attack started at frame 4 has 14
        // - 4 = 10 updates left until its damage, while a delayed one checks at 4 and then waits
        // 14 more, which gives 18.
        if (delayed) {
            s->DoAttack(c.types.front(), 0, 4);
        } else {
            s->DoAttack(c.types.front(), 4, 0);
        }
        // Every frame with damage is collected, not just the first, so an attack that hurts the
        // player twice fails the comparison.
        std::vector<int> damage;
        int down = -1;
        for (int f = 0; f < 40; ++f) {
            g_out.clear();
            Frame(s);
            if (f == 0) {
                EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), c.hit) << "aimed: the hit action";
            }
            if (Contains(g_out, std::string("damage0:") + k.attackName)) damage.push_back(f);
            // Keeps the first frame in which the flag is down. It stays -1 if the action never
            // ends, and 0 would mean that the attack was over in the frame that began it.
            if (down < 0 && !s->IsDoAttack_) down = f;
        }
        EXPECT_EQ(damage, std::vector<int>{delayed ? 18 : 10});
        EXPECT_GT(down, 0) << "the flag falls when the action ends";
        EXPECT_EQ(s->GetActionStateMachine()->GetNowStateID(), STID_NULL);
        mgr_.ClearObject();
    }
}

TEST_F(SoldierKinds, AnAttackOnNobodyOrADownedPlayerMissesAndTurnsToTheOther)
{
    for (const KindRow& k : Kinds()) {
        const AttackCase& c = k.attacks.front();
        // Delayed attacks are left out, since they have no miss action to play; a test further
        // down covers them against a downed player.
        if (c.miss < 0) continue;
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        // First case: no target at all. The request is still accepted and plays the miss action.
        s->SetAttackTarget(ATK_TARGET_NONE);
        s->DoAttack(c.types.front(), 40, 0);
        Frame(s);
        EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), c.miss);
        s->SetAttackTarget(ATK_TARGET_1P);
        // Second case: there is a target, but that player is down. The miss plays again, nobody is
        // hurt, and the aim moves to player 2, who is still alive.
        g_alive[0] = false;
        s->DoAttack(c.types.front(), 40, 0);
        g_out.clear();
        Frames(s, 40);
        EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), c.miss);
        for (const std::string& o : g_out) EXPECT_EQ(o.rfind("damage", 0), std::string::npos) << o;
        EXPECT_EQ(s->GetAttackTarget(), unsigned(ATK_TARGET_2P));
        // g_alive is shared by all the kinds in this loop, so player 1 has to be revived before
        // the next soldier aims at him.
        g_alive[0] = true;
        mgr_.ClearObject();
    }
}

TEST_F(SoldierKinds, ANewAttackCutsTheRunningOneOff)
{
    KVEnemyObjectWithWeapon* s = MakeSoldier(Kinds()[0]);
    ASSERT_NE(s, nullptr);
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    // Type 1 uses entry 1. With damage at 8 and a start at 3 the hit would come 5 updates on, so
    // cutting the attack after 3 updates leaves it still pending.
    IniFileDecl::g_IniFile_SovietSoldier01.AttackFrame[1] = 8;
    s->DoAttack(1, 3, 0);   // damage 5 updates on
    Frames(s, 3);
    s->DoAttack(7, 0, 0);   // damage only 57 updates on
    g_out.clear();
    // Ten frames reach well past the moment of the cut attack's damage but stay far short of the
    // new one's 57, so any damage line in between could only come from the old attack.
    Frames(s, 10);
    EXPECT_FALSE(Contains(g_out, "damage0:M01_GUN")) << "the cut attack deals nothing";
    EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), 137);
    EXPECT_TRUE(s->IsDoAttack_);
}

// ---- damage reactions and death ----------------------------------------------------

TEST_F(SoldierKinds, DamagePatternsFollowTheHitPartPostureAndFinalRule)
{
    for (const KindRow& k : Kinds()) {
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        for (const DamageCase& c : k.damages) {
            SCOPED_TRACE(std::to_string(k.type) + " bone " + std::to_string(c.bone) + (c.sitting ? " sitting" : "") +
                         (c.final ? " final" : ""));
            EXPECT_EQ(DamageActions(s, c.bone, c.sitting, c.final, c.playing), c.allowed);
        }
        // Posture and combo count are set by hand here, because the table cases before this ran in
        // several postures.
        s->IsSitting_ = false;
        s->AdditionalAttackNum_ = 1;
        // The index is the part kind, not the bone. Bone 21 belongs to part kind 2 and picks up
        // the 99; bone 28 belongs to another one and does not.
        s->ForcedDamageAction_[2] = 99;
        int action = -1;
        s->GetDamagePatern(21, action);
        EXPECT_EQ(action, 99) << "a forced action of the part kind wins";
        EXPECT_FALSE(s->IsDamageEnable_);
        // The forced action has just dropped the flag, so it is raised again to let the second
        // call start from the same state as the first.
        s->IsDamageEnable_ = true;
        s->GetDamagePatern(28, action);
        // action still holds 99 from the call before, so this also proves that the second call
        // wrote a value of its own.
        EXPECT_NE(action, 99) << "other part kinds keep their lists";
        mgr_.ClearObject();
    }
}

TEST_F(SoldierKinds, AKillBlowsTheSoldierBackUntilItsFinalFallAndSleep)
{
    // With 2 the first hit kills but leaves the body open to one more, and the second hit brings
    // the final fall. With 1 both would coincide and the first expectation on IsFinalBlowBack_
    // could not hold.
    g_IniFile_Common.ComboAttackEnableNum = 2;
    for (const KindRow& k : Kinds()) {
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        // A hit is written as the player, the damage and the object struck, with null for the
        // soldier himself. FillRecord gives one hit point, so 1 kills.
        Frame(s, {{0, 1, nullptr}});
        EXPECT_TRUE(Contains(g_out, "score0:100")) << "the beat bonus";
        EXPECT_GE(s->HitInfo_->GetTotalDamage(), s->MaxHP_);
        auto* blow = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(blow, nullptr);
        EXPECT_FALSE(blow->IsFinalBlowBack_);
        EXPECT_EQ(k.kill.count(blow->BlowBackAction_), 1u) << blow->BlowBackAction_;
        Frame(s);
        Frame(s, {{0, 1, nullptr}});
        // The pointer is fetched again because the second hit may have replaced the state, which
        // would leave the old pointer dangling.
        blow = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(blow, nullptr);
        EXPECT_TRUE(blow->IsFinalBlowBack_) << "the hit at ComboAttackEnableNum is the last fall";
        int f = 0;
        // The cap stops a soldier that never sleeps from hanging the run; the expectation after
        // the loop then reports it.
        while (!Sleeping(s) && f < 400) {
            Frame(s);
            ++f;
        }
        EXPECT_TRUE(Sleeping(s)) << "gone after its fall";
        mgr_.ClearObject();
    }
}

// A wound turns the spine node (18) by the shake: its columns turn by the
// shake's rotation, and the hand (38) above it and the weapon held there
// follow. (The chain hangs node 18 from 17, not from the soldier model's 3,
// so its translation moves here: only the turn is read.)
TEST_F(SoldierKinds, AWoundTurnsTheSpineNodeByTheShakeAndTheHeldWeaponFollows)
{
    // Three different angles, one of them negative, so that swapped axes or a lost sign cannot
    // produce the same turn.
    g_IniFile_Common.HitShakeRotX_Base = 900;
    g_IniFile_Common.HitShakeRotY_Base = -250;
    g_IniFile_Common.HitShakeRotZ_Base = 1200;
    PxMatrix turn = PX_UNIT_MATRIX;
    // The order of the rotations is part of the expectation: the same three angles applied in
    // another order give a different matrix.
    PxMatrixRotateZXY(turn, PxAngle(900), PxAngle(-250), PxAngle(1200));
    for (const KindRow& k : Kinds()) {
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->pGun_, nullptr);
        // Changed on the soldier itself and after the wake, because initialising would set it back
        // to the record's 1 and the hit would then kill.
        s->MaxHP_ = 10.0f;   // the hit wounds
        CMesh* mesh = s->GetActionMesh()->GetCMesh();
        Frame(s);
        // The pose before the hit is the reference. The expected matrices are worked out from it,
        // so both nodes must be read before the wound.
        PxMatrix spine = PX_UNIT_MATRIX, hand = PX_UNIT_MATRIX;
        mesh->GetNodeMatrix(&spine, 18);
        mesh->GetNodeMatrix(&hand, 38);
        Frame(s, {{0, 1, nullptr}});
        // If the hit did not register as a wound, the matrices below would show an unshaken pose,
        // so the test stops here.
        ASSERT_EQ(s->isKnockBack_, 1);
        Frame(s);   // the update shakes, then the weapon takes the hand
        PxMatrix shaken = PX_UNIT_MATRIX, shakenHand = PX_UNIT_MATRIX;
        mesh->GetNodeMatrix(&shaken, 18);
        mesh->GetNodeMatrix(&shakenHand, 38);
        PxMatrix want;
        // The turn stands on the right of the spine's matrix, so it acts in the node's own frame
        // and not in the world's.
        PxMatrixMul(want, spine, turn);
        // The first 12 elements hold the three axis columns. The translation in elements 12 to 14
        // is left out, for the reason given above the test.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(shaken.m[i], want.m[i], 1e-3f) << "node 18, element " << i;
        // The hand keeps its place in the spine's frame.
        PxMatrix inverse, wantHand;
        // Shaken times the inverse of the old spine is the motion of the spine from its old pose
        // to its new one. Applied to the old hand it gives the place where a rigidly attached hand
        // must be.
        PxMatrixInvert(inverse, spine);
        PxMatrixMul(wantHand, shaken, inverse);
        // The form with two arguments multiplies in place, so wantHand is both the left factor and
        // the result.
        PxMatrixMul(wantHand, hand);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(shakenHand.m[i], wantHand.m[i], 1e-3f) << "node 38, element " << i;
        MUMATRIX held;
        // The bone's matrix is asked for with a zero offset, so its translation, elements 12 to
        // 14, is the bone's own position and can be compared directly with the weapon's.
        GetBoneMatrix(s, &held, MUVECTOR(0.0f, 0.0f, 0.0f), KVEnemy_Gun::kHoldBone);
        const MUVECTOR& gun = s->pGun_->MoveToLocater_.vPos_;
        EXPECT_TRUE(std::isfinite(gun.x) && std::isfinite(gun.y) && std::isfinite(gun.z));
        EXPECT_NEAR(gun.x, held.m[12], 1e-3f);
        EXPECT_NEAR(gun.y, held.m[13], 1e-3f);
        EXPECT_NEAR(gun.z, held.m[14], 1e-3f);
        mgr_.ClearObject();
    }
}

TEST_F(SoldierKinds, ShootingTheWeaponOutScoresAJusticeShotAndThrowsTheWeapon)
{
    for (const KindRow& k : Kinds()) {
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        // The third field now names the weapon, and player 1 is the shooter, hence score1 in the
        // next line.
        Frame(s, {{1, 1, s->pGun_}});
        EXPECT_TRUE(Contains(g_out, "score1:130"));
        EXPECT_TRUE(s->IsDamageGun_);
        auto* blow = dynamic_cast<SMStateBlain_SampleSoldier_Damage*>(s->GetBlainStateMachine()->GetNowState().get());
        ASSERT_NE(blow, nullptr);
        // Either of the first two justice actions is accepted; the third one is not expected for
        // this shot.
        EXPECT_TRUE(blow->BlowBackAction_ == k.justice[0] || blow->BlowBackAction_ == k.justice[1]);
        // The soldier's brain reacts in the frame of the hit. The weapon's own state machine shows
        // its blow-back after one more frame.
        Frame(s);
        EXPECT_EQ(s->pGun_->GetActionStateMachine()->GetNowStateID(), STID_ACT_BLOWBACK) << "the weapon flies";
        mgr_.ClearObject();
    }
}

// ---- parameter records -------------------------------------------------------------

TEST_F(SoldierKinds, AKindWithoutItsParameterFileSaysSoOnceAndUsesTheDefaults)
{
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/kindiniXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path root = tmpl;
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "fs" / "ObjInit");
    // Only kind 03 gets a parameter file. Kind 01 has none, which gives the test one kind of each
    // sort in a single load.
    std::ofstream(root / "fs" / "ObjInit" / "SovietSoldier03.oni") << "[Params]\nMaxHP=2\n";
    char cwd[PATH_MAX];
    // The working directory belongs to the whole process, so it is remembered here and put back
    // right after the load, before the temporary tree is deleted.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((root / "bin").c_str()), 0);
    // Every record is loaded: all come back as they were (zero before any load).
#define KIND_SAVE(kind, FIELDS) const auto saved##kind = IniFileDecl::g_IniFile_##kind;
    // Expands to one local copy per kind, with names such as savedSovietSoldier01. The second
    // expansion further down writes those copies back.
    INIFILE_KINDS(KIND_SAVE)
#undef KIND_SAVE
    IniFileDecl::IniFileDecl_AllLoad();
    EXPECT_EQ(chdir(cwd), 0);
    std::filesystem::remove_all(root);
    EXPECT_FLOAT_EQ(IniFileDecl::g_IniFile_SovietSoldier01.MaxHP, 1.0f);
    // The capture starts after the load, so a line found in it was printed by making a soldier and
    // not by reading the files.
    PxCaptureOutput out;
    ASSERT_NE(Make(0), nullptr);
    // Type 20 is the rider of type 0 and shares its record, so the notice must still appear only
    // once for the two of them.
    ASSERT_NE(Make(20), nullptr);
    ASSERT_NE(Make(2), nullptr);
    // The value and the log text are both taken out before the records are restored, since the
    // restore overwrites what the load put there.
    const float maxHP03 = IniFileDecl::g_IniFile_SovietSoldier03.MaxHP;
    const auto lines = BriLogLines(out.Text());
#define KIND_RESTORE(kind, FIELDS) IniFileDecl::g_IniFile_##kind = saved##kind;
    INIFILE_KINDS(KIND_RESTORE)
#undef KIND_RESTORE
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SovietSoldier01.oni : not in the data tree, the coded defaults are used"),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SovietSoldier03.oni : not in the data tree, the coded defaults are used"),
              0);
    EXPECT_FLOAT_EQ(maxHP03, 2.0f) << "a kind with its file reads it";
}

TEST_F(SoldierKinds, TheObjectNativesSeeASoldierAliveUntilItsHitPointsAreGone)
{
    KalvretRegisterObjectNatives();
    KalvretRegisterSoldierKinds();
    BaseObject* s = Make(0);
    ASSERT_NE(s, nullptr);
    // The steps are done by hand instead of through Wake: initialise, ask the manager to wake the
    // object, then let it run a move and an update. Only then is the object expected to count as
    // awake.
    s->OnInitialize();
    mgr_.AwakeObject(s->GetID());
    mgr_.MoveObject();
    mgr_.UpdateObject();
    ASSERT_TRUE(mgr_.IsObjectAwake(s->GetID()));
    const auto alive = [&] {
        // The object's ID is the argument on the script stack, and the native leaves its answer
        // there for the Pop.
        auto task = Run("push " + std::to_string(s->GetID()) + "\ncall IsObjectAlive\n");
        return task->Stack_.Pop().GetIntVal();
    };
    EXPECT_EQ(alive(), 1);
    // 2 points of damage against the 1 hit point from FillRecord, entered directly, so no hit,
    // score or fall is involved in the answer.
    s->GetHitInfo()->SetDamage(0, 2.0f);
    EXPECT_EQ(alive(), 0);
    // The callback was installed by the registration above and is global, so it is removed before
    // the next test.
    KalvretSetObjectAliveFunc(nullptr);
}

}  // namespace kindtest

namespace kindtest {

// ---- the delayed attack of kinds 05, 02 and 14 -------------------------------------

TEST_F(SoldierKinds, ADelayedAttackChecksAtItsFrameAndHurtsItsDamageFramesLater)
{
    // The damage comes at check + 5 - start updates: 0 + 5 - 0 = 5 in the first case and 6 + 5 - 2
    // = 9 in the second. In the third the start of 10 has already passed the check at 0, so the
    // damage never becomes due.
    const struct {
        const char* name;
        int start, check;
        int damageAt;   // update of the attack state; -1 none
    } cases[] = {
        {"through the plain request", 0, 0, 5},
        {"start 2, check 6: checked in the 5th update", 2, 6, 9},
        {"a start beyond the check is never checked", 10, 0, -1},
    };
    for (const KindRow& k : Kinds()) {
        // What remains are the three kinds with a delayed attack and no rider form in the row: 05,
        // 02 and 14.
        if (k.attacks.back().miss >= 0 || k.rider) continue;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(k.type) + " " + c.name);
            KVEnemyObjectWithWeapon* s = MakeSoldier(k);
            ASSERT_NE(s, nullptr);
            k.attackFrame[0] = 5;
            s->GetActionMesh()->SetMotionSpeed(1.0f);
            // Type 0 falls back to record entry 0 in all three kinds, the entry that was just set
            // to 5.
            s->DoAttack(0, c.start, c.check);
            std::vector<int> damage;
            for (int f = 0; f < 40; ++f) {
                g_out.clear();
                Frame(s);
                if (f == 0) {
                    EXPECT_EQ(s->GetActionMesh()->GetPlayingAction(), k.attacks.back().hit) << "the swing plays always";
                }
                if (Contains(g_out, std::string("damage0:") + k.attackName)) damage.push_back(f);
            }
            EXPECT_EQ(damage, c.damageAt < 0 ? std::vector<int>{} : std::vector<int>{c.damageAt});
            // Checked in the third case too: an attack that never reaches its check must still end
            // and lower the flag.
            EXPECT_FALSE(s->IsDoAttack_);
            mgr_.ClearObject();
        }
    }
}

TEST_F(SoldierKinds, ADelayedAttackOnADownedPlayerHurtsNobodyAndTurnsToTheOther)
{
    for (const KindRow& k : Kinds()) {
        if (k.attacks.back().miss >= 0 || k.rider) continue;
        SCOPED_TRACE(k.type);
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        // Player 1 is down before the request is made and so also at the check in frame 3, where
        // the delayed attack decides about its target.
        g_alive[0] = false;
        s->DoAttack(0, 0, 3);
        g_out.clear();
        Frames(s, 40);
        for (const std::string& o : g_out) EXPECT_EQ(o.rfind("damage", 0), std::string::npos) << o;
        EXPECT_EQ(s->GetAttackTarget(), unsigned(ATK_TARGET_2P));
        g_alive[0] = true;
        mgr_.ClearObject();
    }
}

// The marker's animations as g_out lines: "fire" (attack) and "death" (damaged).
constexpr ZelSlotUI kMarkerLog = {
    [](const char*, PxSint32) {}, [](PxSint32) {}, [](PxSint32) {}, [](PxSint32, CMesh*, PxSint32) {},
    [](PxSint32, PxSint32) {},    [](PxSint32) { g_out.push_back("death"); },
    [](PxSint32) { g_out.push_back("fire"); }, [](PxSint32) { return false; },
};

TEST_F(SoldierKinds, ADelayedAttacksMarkerFiresAtTheCheckOrShowsTheMissThere)
{
    // The check comes check - start updates after the entry: 30 - 10 = 20. With 0 and 0 the entry
    // and the check fall into the same update, so the marker fires twice in update 0. The damage
    // frame stays at 50, beyond the 40 frames watched.
    const struct {
        const char* name;
        int start, check;
        bool down;                          // player 1 down at the check
        std::vector<std::string> expected;  // update of the attack state: what the marker played
    } cases[] = {
        {"through the plain request: on entry and at the check", 0, 0, false, {"0:fire", "0:fire"}},
        {"start 10, check 30: only at the check, in the 21st update", 10, 30, false, {"20:fire"}},
        {"a downed target at the check: the miss", 10, 30, true, {"20:death"}},
        {"a start beyond the check: never", 10, 0, false, {}},
    };
    ZelSlotSetUI(&kMarkerLog);
    ZelSlotMgr markers;
    // The global manager points at a local object, so it is reset to null at the end, before that
    // object is destroyed.
    Resource::g_pZelSlotMgr = &markers;
    for (const KindRow& k : Kinds()) {
        if (k.attacks.back().miss >= 0 || k.rider) continue;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(k.type) + " " + c.name);
            KVEnemyObjectWithWeapon* s = MakeSoldier(k);
            ASSERT_NE(s, nullptr);
            s->GetActionMesh()->SetMotionSpeed(1.0f);
            // The marker is attached before the attack is requested, because one case expects it
            // to fire on entry.
            markers.SetNewSlot(s, s->GetActionMesh()->GetCMesh(), 31, 200);
            s->DoAttack(0, c.start, c.check);
            std::vector<std::string> played;
            for (int f = 0; f < 40; ++f) {
                g_out.clear();
                // The player changes state just before update 20, the one that makes the check, so
                // the attack starts against a living player and finds him down only there. In the
                // cases without a downed player this writes true again.
                if (f == 20) g_alive[0] = !c.down;
                Frame(s);
                // Other output of the frame, such as damage lines, is skipped; only what the
                // marker played is compared.
                for (const std::string& o : g_out)
                    if (o == "fire" || o == "death") played.push_back(std::to_string(f) + ":" + o);
            }
            g_alive[0] = true;
            EXPECT_EQ(played, c.expected);
            // The slot was given the soldier and its mesh, so it is released before the manager
            // clears them.
            markers.ReleaseAllSlot();
            mgr_.ClearObject();
        }
    }
    Resource::g_pZelSlotMgr = nullptr;
    ZelSlotSetUI(nullptr);
}

// ---- kinds 15 and 17 ---------------------------------------------------------------

TEST_F(SoldierKinds, Kind17GoesBackToPathAction1AtEveryWakeAndKind15KeepsTheScriptsValue)
{
    // The factory numbers are one below the kind numbers: 14 makes kind 15 and 16 makes kind 17.
    for (unsigned type : {14u, 16u}) {
        SCOPED_TRACE(type);
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(type));
        ASSERT_NE(s, nullptr);
        Wake(s);
        s->PathTraceAction_ = s->GotoPathLabelAction_ = 9;   // as the script natives would while it sleeps
        s->OnSleep();
        s->OnAwake();
        // Kind 17 writes its 1 at each initialisation. Kind 15 sets its path action at
        // construction only, so the 9 survives the sleep.
        EXPECT_EQ(s->PathTraceAction_, type == 16u ? 1 : 9);
        EXPECT_EQ(s->GotoPathLabelAction_, type == 16u ? 1 : 9);
    }
}

TEST_F(SoldierKinds, AKind15GivenMedalsPaysThemToItsKiller)
{
    auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(14));
    ASSERT_NE(s, nullptr);
    Wake(s);
    s->MedalNum_ = 2;
    // Player 1 strikes the killing blow, so the medal line must carry index 1 and the 2 stored
    // above.
    Frame(s, {{1, 1, nullptr}});
    EXPECT_TRUE(Contains(g_out, "medal1:2"));
}

}  // namespace kindtest

namespace kindtest {

// ---- through the stage script ------------------------------------------------------

TEST_F(SoldierKinds, AScriptAimsTakesTheTokenAttacksAndHurtsThePlayerThroughThePlayerManager)
{
    for (const KindRow& k : Kinds()) {
        if (k.attacks.front().miss < 0) continue;
        SCOPED_TRACE(k.type);
        // Made without MakeSoldier, which would already aim at player 1; here the aim has to come
        // from the script.
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(k.type));
        ASSERT_NE(s, nullptr);
        Wake(s);
        const AttackCase& c = k.attacks.front();
        // Entry and type come from the same row. Kind 01's first row is type 1 with entry 1, so it
        // is AttackFrame[1] that becomes 12.
        k.attackFrame[c.entry] = 12;
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        const std::string id = std::to_string(s->GetID());
        // Aim at player 1, ask for permission, take the token, attack.
        Run("push " + id + "\npush 0\ncall Obj_SetAttackTarget\npop\npush " + id +
            "\ncall Obj_IsAttackPermission\npop\n");
        // The script's 0 means player 1, which the object stores as ATK_TARGET_1P.
        EXPECT_EQ(s->GetAttackTarget(), unsigned(ATK_TARGET_1P));
        s->SetAttackFlag(1);
        EXPECT_TRUE(s->IsAttacking_1P()) << "the token for player 1";
        // The native takes only the object and the attack type. The attack starts at frame 0, so
        // the damage lands at the full 12 updates.
        Run("push " + id + "\npush " + std::to_string(c.types.front()) + "\ncall Obj_DoAttack\npop\n");
        std::vector<int> damage, attacking;
        for (int f = 0; f < 40; ++f) {
            g_out.clear();
            Frame(s);
            // The script asks after each frame, so the first answer already belongs to the running
            // attack and the last one to the time after its end.
            auto task = Run("push " + id + "\ncall Obj_IsAttacking\n");
            attacking.push_back(task->Stack_.Pop().GetIntVal());
            if (Contains(g_out, std::string("damage0:") + k.attackName)) damage.push_back(f);
        }
        EXPECT_EQ(damage, std::vector<int>{12});
        EXPECT_EQ(attacking.front(), 1);
        EXPECT_EQ(attacking.back(), 0);
        s->OnSleep();
        EXPECT_FALSE(s->IsAttacking()) << "sleep gives the token back";
        mgr_.ClearObject();
    }
}

}  // namespace kindtest

namespace kindtest {

// ---- bad data ----------------------------------------------------------------------

TEST_F(SoldierKinds, ActionsTheTableLacksAreRefusedAndTheAttackStillEnds)
{
    // A short table in place of kind 01's: the attack, damage and move
    // actions past its end are refused with a line each.
    AdtTable t = KindTable();
    // Actions 0 to 19 remain. 137, which is the hit action of type 7, and the forced 150 lie past
    // the end.
    t.actions.resize(20);
    const std::vector<uint8_t> bytes = AdtWriteTable(t);
    // The file is replaced before the soldier is made, so the short table is the one that gets
    // loaded.
    std::ofstream(dir_ / "kalvret/object/m0010_sno_no.adt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PxCaptureOutput out;
    auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(0));
    ASSERT_NE(s, nullptr);
    Wake(s);
    s->SetAttackTarget(ATK_TARGET_1P);
    s->GetActionMesh()->SetMotionSpeed(1.0f);
    s->DoAttack(7, 0, 0);   // actions 137 and 138
    Frames(s, 60);
    EXPECT_FALSE(s->IsDoAttack_) << "the attack ends with the action that played";
    // A hit on the body uses part kind 1, so this slot decides the action of the kill that
    // follows.
    s->ForcedDamageAction_[1] = 150;
    Frame(s, {{0, 1, nullptr}});   // a kill with a forced action past the table
    Frames(s, 5);
    const auto lines = BriLogLines(out.Text());
    const std::string table = GetObjectAdtPath("m0010_sno_no.adt");
    const std::string id = std::to_string(s->GetID());
    // Exactly one line each: a refused action is reported when it is requested and not again in
    // every frame that follows.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), table + " : object " + id + " has no action 137"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), table + " : object " + id + " has no action 150"), 1);
}

// A parameter file's "-1" and its neighbours as blend and damage frames: the attack
// plays without a NaN pose.
TEST_F(SoldierKinds, AttackEntriesAtTheEndsOfTheUnsignedRangeKeepTheSoldiersPoseFinite)
{
    // Read as signed numbers these are -1, the lowest and the highest 32-bit value, the places
    // where a conversion or an added 1 would wrap.
    for (PxUint32 v : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
        const KindRow& k = Kinds()[0];
        KVEnemyObjectWithWeapon* s = MakeSoldier(k);
        ASSERT_NE(s, nullptr);
        // Type 0 reads entry 0 for both the blend and the damage frame, so one attack covers the
        // two fields at once.
        IniFileDecl::g_IniFile_SovietSoldier01.AttackInterpFrame[0] = v;
        IniFileDecl::g_IniFile_SovietSoldier01.AttackFrame[0] = v;
        s->GetActionMesh()->SetMotionSpeed(1.0f);
        s->DoAttack(0, 0, 0);
        for (int f = 0; f < 40; ++f) Frame(s);
        PxMatrix node = PX_UNIT_MATRIX;
        // The spine node is read after 40 frames of blending; a NaN in the blend weight would have
        // spread to its matrix by then.
        s->GetActionMesh()->GetCMesh()->GetNodeMatrix(&node, 18);
        EXPECT_TRUE(PxAllFinite(node.m, 16)) << v;
        mgr_.ClearObject();
    }
}

}  // namespace kindtest
