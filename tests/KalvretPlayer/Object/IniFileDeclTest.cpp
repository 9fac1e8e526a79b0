// Object parameter records: every coded default with an empty folder (the
// expected tables are written from the key tables, not from the records'
// lists), the reader's quirks as the loaders meet them, reloads, and the log
// lines. Each test works in a scratch tree "bin/" beside "fs/ObjInit/", from
// "bin/", as the program does.
#include "Object/IniFileDecl.h"
#include "PxCaptureOutput.h"
#include "configure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace IniFileDecl;

namespace {

namespace fs = std::filesystem;

// Each field of a record as (key, value), in declaration order.
typedef std::vector<std::pair<std::string, double>> Fields;

// Type and default are dropped on purpose: the result carries names and live values alone, so the
// coded defaults in the field list cannot leak into the expected side. The macro relies on the
// names r and out that KIND_READER declares around it.
#define READ_FIELD(type, key, def) out.emplace_back(#key, double(r.key));
// Elements are named as the parameter files spell them, so element 2 of AttackFrame becomes
// "AttackFrame{2}". Index 0 comes first, which AddArray has to match because the lists are
// compared by position.
#define READ_ARRAY(type, key, n, def) \
    for (int i = 0; i < (n); ++i)     \
        out.emplace_back(std::string(#key) + "{" + std::to_string(i) + "}", double(r.key[i]));
// Each expansion defines one reader whose r refers to the live global record, so a call returns
// the values as they stand then. Call it again after a reload; a list taken earlier does not
// follow.
#define KIND_READER(kind, FIELDS)                  \
    Fields Read##kind()                            \
    {                                              \
        const IniFile_##kind& r = g_IniFile_##kind; \
        Fields out;                                \
        FIELDS(READ_FIELD, READ_ARRAY)             \
        return out;                                \
    }
INIFILE_KINDS(KIND_READER)
#undef KIND_READER

struct Kind {
    // Serves three lookups: the stem of the .oni file, the key into Defaults, and the trace
    // printed on a failure.
    const char*           name;
    std::function<Fields()> read;
};
#define KIND_ROW(kind, FIELDS) {#kind, Read##kind},
// Both this table and the readers expand from the same list, so a kind added there is tested at
// once, and fails until Defaults has a table for it.
const Kind kKinds[] = {INIFILE_KINDS(KIND_ROW)};
#undef KIND_ROW

void Add(Fields& f, const std::string& key, double v) { f.emplace_back(key, v); }
// Builds keys in the form READ_ARRAY builds them: n = 4 for FlashColor gives FlashColor{0} to
// FlashColor{3}, each with the one value v.
void AddArray(Fields& f, const std::string& key, int n, double v)
{
    for (int i = 0; i < n; ++i) f.emplace_back(key + "{" + std::to_string(i) + "}", v);
}

// The table is split into head, arrays and tail because the arrays stand between the plain keys in
// the record. Moving an entry from one part to another breaks the match even when its value is
// right.
Fields CommonDefaults()
{
    Fields f;
    const std::pair<const char*, double> head[] = {
        {"ScoreGoldPoint", 3000}, {"ScoreSilverPoint", 1000}, {"ScoreContinue", 1}, {"ScoreAddComboRate", 20},
        {"ScoreAdditionalAttack", 20}, {"ScoreOverRecover", 300}, {"ScoreOverRecoverInResult", 300},
        {"ScoreHitEnemy", 10}, {"ScoreHitItemBox", 10}, {"ScoreHitRock", 10}, {"ScoreHitBossEnemy", 10},
        {"ScoreExplosionHitEnemy", 150}, {"ScoreBeatEnemy", 100}, {"ScoreBreakRock", 100},
        {"ScoreEnemyBulletBreak", 0}, {"ScoreBeatBossEnemy", 1500}, {"ScoreBeatEnemyRage", 300},
        {"ScoreQuickShot", 40}, {"ScoreJusticeShot", 130}, {"ScoreHiroicShot", 180}, {"MaxFineShotComboNum", 10},
        {"EnemyStopDistFromCam", 20}, {"EnemyDefaultG", 0.049}, {"WeaponDefaultG", 0.0327},
        {"EnemyGrenadeGUntilTop", 0.024}, {"EnemyGrenadeGAfterTop", 0.098}, {"EnemyGrenadeGChangeFrame", 45},
        {"GrenadeExplosionRadius", 30}, {"ComboAttackEnableFrame", 30}, {"ComboAttackEnableNum", 5},
        {"EnemyVanishFrame", 45}, {"EnemyVanishingFrame", 30}, {"FinalBlowBackVanishFrame", 30},
        {"FineShotVanishFrame", 60}, {"ItemVanishFrame", 10}, {"ComboDamageStartFrame", 3},
        {"ComboDamageInterpFrame", 0}, {"FlashFrame", 2},
    };
    for (const auto& [k, v] : head) Add(f, k, v);
    AddArray(f, "FlashColor", 4, 1);
    AddArray(f, "ItemDrumCanMaxHP", 4, 3);
    AddArray(f, "ItemBoxMaxHP", 4, 3);
    // For each axis the three Max elements come before the three Min elements, giving X Max, X
    // Min, Y Max and so on, 18 entries in all.
    for (const char* axis : {"X", "Y", "Z"}) {
        AddArray(f, std::string("DrumCanBlowBack_Rot") + axis + "_Max", 3, 5);
        AddArray(f, std::string("DrumCanBlowBack_Rot") + axis + "_Min", 3, -5);
    }
    const std::pair<const char*, double> tail[] = {
        {"DrumCanVanishFrame", 30}, {"DrumCanBlowBackHeight", 7.5}, {"DrumCanBoundHeight", 3},
        {"DrumCanG", 0.0327}, {"DrumCanMatAnimSpeed", 1}, {"DrumCanBlowBack_Y", 0.75}, {"DrumCanBlowBack_Z", 2},
        {"CameraShakeNormal", 2.5}, {"CameraShakeFineShot", 5}, {"CameraShakeRageShot", 3.33},
        {"CameraShakeFrame", 5}, {"GrenadeScale", 4.5}, {"RPGBulletScale", 1}, {"FrameUntilGrenadeHit", 90},
        {"FrameUntilRPGBulletHit", 90}, {"St1RockHP", 10}, {"St3RockHP", 10}, {"EffectOnAlpha", 0.5},
        {"SoundOnAlpha", 0.1}, {"HitShakeY_Bias1", 0.008}, {"HitShakeY_Bias2", 0.04}, {"HitShakeY_Rand", 100},
        {"HitShakeRotX_Base", -1500}, {"HitShakeRotX_Rand", 3000}, {"HitShakeRotY_Base", -250},
        {"HitShakeRotY_Rand", 500}, {"HitShakeRotZ_Base", -1000}, {"HitShakeRotZ_Rand", 3000},
        {"DamageHitRockNormal", 1}, {"DamageHitRockRage", 3},
    };
    for (const auto& [k, v] : tail) Add(f, k, v);
    return f;
}

// The soldiers' shared pattern with a kind's array length, array default and
// attack-wait type; kinds 4, 9 and 11 add their own keys where they stand.
Fields SoldierDefaults(int kind, int n, double frame, int wait)
{
    Fields f;
    Add(f, "WallColRadius", 10.5);
    Add(f, "ObjColRadius", 1);
    Add(f, "MaxHP", 1);
    // Both arrays share one length and one default. SovietSoldier01 with n = 19 therefore gets 38
    // entries here and, with the 3 before, the 5 scalars after and the 36 blow-back entries, 82
    // fields in all.
    AddArray(f, "AttackFrame", n, frame);
    AddArray(f, "AttackInterpFrame", n, frame);
    // This array has its own fixed length and a default of 0, unlike the two above it, which for
    // this kind hold six entries of 57 each.
    if (kind == 4) AddArray(f, "AttackAwakeFrame", 6, 0);
    Add(f, "WeaponRadius", 5);
    Add(f, "QuickShotFrame", 120);
    Add(f, "AttackWaitType", wait);
    Add(f, "DefaultAttackWaitMarkerOn", 30);
    Add(f, "DamageActionChangeRate", 80);
    // These two keys come before the blow-back arrays, whereas kind 11's similar pair comes after
    // them. The place matters, since ExpectFields compares key by key in order.
    if (kind == 9) {
        Add(f, "BossAlphaStart", 15);
        Add(f, "BossAlphaEnd", 45);
    }
    // Each row is {max, min} for the part of the same index below. PosY has 0.85 for both, so its
    // range is a single value, while each rotation runs from -5 to 5.
    const double blowBack[6][2] = {{0, 0}, {0.85, 0.85}, {-1, -1}, {5, -5}, {5, -5}, {5, -5}};
    const char* part[6] = {"PosX", "PosY", "PosZ", "RotX", "RotY", "RotZ"};
    for (int i = 0; i < 6; ++i) {
        AddArray(f, std::string("WeaponBlowBack_") + part[i] + "_Max", 3, blowBack[i][0]);
        AddArray(f, std::string("WeaponBlowBack_") + part[i] + "_Min", 3, blowBack[i][1]);
    }
    if (kind == 4) {
        Add(f, "GrenadeRotMax", 10);
        Add(f, "GrenadeRotMin", 5);
    }
    if (kind == 11) {
        Add(f, "BossAlphaStartTime", 60);
        Add(f, "BossAlphaEndTime", 137);
    }
    return f;
}

// Builds the expected list afresh on each call, so a test can change its copy without touching
// what later tests compare against.
Fields Defaults(const std::string& kind)
{
    if (kind == "Common") return CommonDefaults();
    if (kind == "Tank")
        return {{"WallColRadius", 10.5}, {"ObjColRadius", 1}, {"MaxHP", 100}, {"MaxHPLeftGun", 100},
                {"MaxHPRightGun", 100}, {"QuickShotFrame", 120}};
    // The columns are the kind number that selects extra keys, the length of the attack arrays,
    // their default and the attack-wait type. SovietSoldier04, for example, has arrays of 6
    // holding 57 and wait type 3.
    const struct {
        const char* name;
        int kind, n;
        double frame;
        int wait;
    } soldiers[] = {
        {"SovietSoldier01", 1, 19, 2, 0},  {"SovietSoldier02", 2, 4, 57, 1},  {"SovietSoldier03", 3, 6, 5, 0},
        {"SovietSoldier04", 4, 6, 57, 3},  {"SovietSoldier05", 5, 6, 5, 0},  {"SovietSoldier06", 6, 4, 57, 5},
        {"SovietSoldier07", 7, 6, 5, 0},   {"SovietSoldier08", 8, 11, 57, 7}, {"SovietSoldier09", 9, 4, 57, 8},
        {"SovietSoldier10", 10, 11, 2, 0}, {"SovietSoldier11", 11, 14, 5, 0}, {"SovietSoldier12", 12, 6, 5, 0},
        {"VietnamSoldier13", 13, 15, 2, 0}, {"VietnamSoldier14", 14, 5, 57, 1}, {"VietnamSoldier15", 15, 6, 5, 0},
        {"VietnamSoldier17", 17, 6, 5, 0},
    };
    for (const auto& s : soldiers) {
        if (kind == s.name) return SoldierDefaults(s.kind, s.n, s.frame, s.wait);
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and an empty list returned. The size check in ExpectFields then fails as well.
    ADD_FAILURE() << "no table for " << kind;
    return {};
}

// The same keys in the same order, each value equal as a 32-bit float holds it.
void ExpectFields(const Fields& got, const Fields& want)
{
    // Equal sizes have to be settled first, because the loop indexes want by got's length. A fatal
    // failure here leaves this function alone; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Stops at the first key out of step, since every value after it would be compared with
        // the wrong field.
        ASSERT_EQ(got[i].first, want[i].first) << "field " << i;
        // The tables hold doubles, and 0.049 as a double is not the float 0.049 widened, so both
        // sides are narrowed first. The price is that large integers blur: 4294967295 and
        // 4294967296 become the same float, and such values need a direct check.
        EXPECT_EQ(float(got[i].second), float(want[i].second)) << got[i].first;
    }
}

// The loader finds its files relative to the working directory, so each test moves the whole
// process into its own tree. Tests sharing one process therefore cannot run at the same time.
class IniFileDeclTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/objinitXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "fs" / "ObjInit");
        // Taken before the chdir below, as TearDown returns to this directory.
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir((root_ / "bin").c_str()), 0);
    }
    void TearDown() override
    {
        // Leave the tree before deleting it, or the process would be left in a directory that no
        // longer exists and the next getcwd would fail. EXPECT is used so that the removal still
        // runs if the return fails.
        EXPECT_EQ(chdir(cwd_), 0);
        fs::remove_all(root_);
    }
    // Replaces any earlier file of the kind. The stream is a temporary that closes at the end of
    // the statement, so the text is in the file before the next load reads it.
    void Write(const std::string& kind, const std::string& text)
    {
        std::ofstream(root_ / "fs" / "ObjInit" / (kind + ".oni"), std::ios::binary) << text;
    }
    void Remove(const std::string& kind) { fs::remove(root_ / "fs" / "ObjInit" / (kind + ".oni")); }

    fs::path root_;
    char     cwd_[PATH_MAX];
};

}  // namespace

// Before the first load (as in a test-mode run) the records hold zeros. This
// runs first in the program, before any test loads them.
TEST_F(IniFileDeclTest, RecordsAreZeroBeforeTheFirstLoad)
{
    // The records are globals that nothing resets between tests, so this holds only while no load
    // has run before it. Moving the test down or shuffling the order would make it fail.
    for (const Kind& k : kKinds) {
        for (const auto& [key, v] : k.read()) EXPECT_EQ(v, 0.0) << k.name << "." << key;
    }
}

TEST_F(IniFileDeclTest, EmptyFolderGivesEveryCodedDefault)
{
    // Common, Tank and the 16 soldiers. The count is written out so that a kind dropped from the
    // list is noticed, as the loop below would simply skip it.
    EXPECT_EQ(std::size(kKinds), 18u);
    IniFileDecl_AllLoad();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        ExpectFields(k.read(), Defaults(k.name));
    }
}

TEST_F(IniFileDeclTest, ReaderQuirksAsTheLoaderMeetsThem)
{
    // The record used here has attack arrays of 19, so index 19 is the first one past the end. Its
    // default of 2 differs from the 9 written, which lets a wrongly accepted key show.
    const struct {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, double>> changed;   // everything else keeps its default
    } cases[] = {
        {"only MaxHP", "[Params]\nMaxHP=3\n", {{"MaxHP", 3}}},
        {"index past the array, leading zero, other case",
         "[Params]\nAttackFrame{19}=9\nAttackFrame{07}=9\nattackframe{1}=9\nAttackFrame{2}=9\n",
         {{"AttackFrame{2}", 9}}},
        {"a key given twice: the first counts", "[Params]\nMaxHP=4\nMaxHP=8\n", {{"MaxHP", 4}}},
        {"blanks and tabs around key and value", "[Params]\n   MaxHP \t=   3.5  \t\n", {{"MaxHP", 3.5}}},
        {"a section named with blanks is not Params", "[ Params ]\nMaxHP=3\n", {}},
        {"other sections and keys are ignored", "[Other]\nMaxHP=7\n[Params]\nNoSuchKey=1\nWeaponRadius=6\n",
         {{"WeaponRadius", 6}}},
        {"an empty value anywhere fails the whole file", "[Params]\nMaxHP=3\n[Other]\nx=\n", {}},
        {"a comment after a number", "[Params]\nMaxHP=2 ; two hits\n", {{"MaxHP", 2}}},
        {"an int read from a decimal", "[Params]\nQuickShotFrame=90.5\n", {{"QuickShotFrame", 90}}},
        {"a value that is no number keeps the default", "[Params]\nMaxHP=many\nQuickShotFrame=x1\n", {}},
        {"unsigned fields are 32 bits wide",
         "[Params]\nAttackFrame{0}=-1\nAttackFrame{1}=4294967296\nAttackFrame{3}=4294967295\n",
         {{"AttackFrame{0}", 4294967295.0}, {"AttackFrame{3}", 4294967295.0}}},
    };
    // Every case rewrites the same file and compares the whole record, so a value left over from
    // the case before fails as surely as one misread.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("SovietSoldier01", c.text);
        IniFileDecl_AllLoad();
        Fields want = Defaults("SovietSoldier01");
        for (const auto& [key, v] : c.changed) {
            bool found = false;
            for (auto& w : want) {
                if (w.first == key) {
                    w.second = v;
                    found = true;
                }
            }
            // Guards the case table itself: a misspelt key in changed would otherwise alter
            // nothing and test nothing.
            ASSERT_TRUE(found) << key;
        }
        ExpectFields(ReadSovietSoldier01(), want);
    }
    // The last case exactly, past a float's precision: "-1" is the largest
    // value and a number past 32 bits keeps the default.
    EXPECT_EQ(g_IniFile_SovietSoldier01.AttackFrame[0], 0xFFFFFFFFu);
    // 4294967296 is 2 to the 32nd, so cutting it to 32 bits would give 0. The expected 2 is the
    // coded default.
    EXPECT_EQ(g_IniFile_SovietSoldier01.AttackFrame[1], 2u);
    EXPECT_EQ(g_IniFile_SovietSoldier01.AttackFrame[3], 0xFFFFFFFFu);
}

TEST_F(IniFileDeclTest, UnreadableValuesKeepTheirDefaultsAndAreNamed)
{
    // Two values cannot be read, one is read and differs from its default of 120, and one is read
    // and equals its default of 5. The last tells a failed read apart from a value that happens to
    // match.
    Write("SovietSoldier05", "[Params]\nMaxHP=many\nAttackFrame{2}=x1\nQuickShotFrame=7\nWeaponRadius=5\n");
    // Has to exist before the load, whose messages it collects.
    PxCaptureOutput out;
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_SovietSoldier05.MaxHP, 1.0f);
    EXPECT_EQ(g_IniFile_SovietSoldier05.AttackFrame[2], 5u);
    EXPECT_EQ(g_IniFile_SovietSoldier05.QuickShotFrame, 7);
    EXPECT_THAT(out.Text(), testing::HasSubstr("SovietSoldier05.oni : MaxHP = \"many\" cannot be read, the default is kept"));
    EXPECT_THAT(out.Text(), testing::HasSubstr("SovietSoldier05.oni : AttackFrame{2} = \"x1\" cannot be read"));
    EXPECT_THAT(out.Text(), testing::Not(testing::HasSubstr("WeaponRadius"))) << "a value equal to its default is read";
    EXPECT_THAT(out.Text(), testing::Not(testing::HasSubstr("QuickShotFrame")));
}

TEST_F(IniFileDeclTest, FloatsAndTheirFileValues)
{
    // 0.25 is exact in binary but 0.1 is not, so the last key checks that the text is rounded to
    // the same float as the literal 0.1f.
    Write("Common", "[Params]\nDrumCanVanishFrame=30\nFlashColor{2}=0.25\nEnemyDefaultG=0.1\n");
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_Common.DrumCanVanishFrame, 30.0f);
    EXPECT_EQ(g_IniFile_Common.FlashColor[2], 0.25f);
    EXPECT_EQ(g_IniFile_Common.FlashColor[3], 1.0f);
    EXPECT_EQ(g_IniFile_Common.EnemyDefaultG, 0.1f);
}

TEST_F(IniFileDeclTest, ShakeRangesBelowOneBecomeOne)
{
    // Covers zero, a negative, a valid value and, with HitShakeRotZ_Rand left out, a missing key:
    // the first two become 1, 7 stays, and the missing one takes its default of 3000.
    Write("Common", "[Params]\nHitShakeY_Rand=0\nHitShakeRotX_Rand=-5\nHitShakeRotY_Rand=7\n");
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_Common.HitShakeY_Rand, 1);
    EXPECT_EQ(g_IniFile_Common.HitShakeRotX_Rand, 1);
    EXPECT_EQ(g_IniFile_Common.HitShakeRotY_Rand, 7);
    EXPECT_EQ(g_IniFile_Common.HitShakeRotZ_Rand, 3000);
}

TEST_F(IniFileDeclTest, ReloadOverwritesEveryFieldAndABrokenFileOnlyItsOwnRecord)
{
    // All three records first get values that differ from their defaults. Without this load, the
    // second one could leave fields untouched and still pass.
    Write("SovietSoldier02", "[Params]\nMaxHP=3\nAttackFrame{1}=40\n");
    Write("SovietSoldier03", "[Params]\nMaxHP=4\n");
    Write("Tank", "[Params]\nMaxHP=250\n");
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_SovietSoldier02.AttackFrame[1], 40u);
    EXPECT_EQ(g_IniFile_SovietSoldier03.MaxHP, 4.0f);
    EXPECT_EQ(g_IniFile_Tank.MaxHP, 250.0f);

    Write("SovietSoldier02", "[Params]\nMaxHP=3\n");       // a key deleted
    // The empty value fails the whole file, so MaxHP=4 is not taken even though it stands before
    // the broken line, and the record returns to its defaults.
    Write("SovietSoldier03", "[Params]\nMaxHP=4\nx=\n");   // broken
    Remove("Tank");                                        // gone
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_SovietSoldier02.MaxHP, 3.0f);
    EXPECT_EQ(g_IniFile_SovietSoldier02.AttackFrame[1], 57u) << "back to its default, not the earlier value";
    ExpectFields(ReadSovietSoldier03(), Defaults("SovietSoldier03"));
    ExpectFields(ReadTank(), Defaults("Tank"));
}

TEST_F(IniFileDeclTest, FilesAreFoundFromTheProgramDirectory)
{
    Write("Tank", "[Params]\nMaxHPLeftGun=75\n");
    // From another working directory the tree is not found (the program
    // itself works in its own directory).
    ASSERT_EQ(chdir(root_.c_str()), 0);
    // Nothing is found from here, so the load gives the default of 100. The same file gives 75
    // once the directory is right, which shows that the path and not the content made the
    // difference.
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_Tank.MaxHPLeftGun, 100.0f);
    ASSERT_EQ(chdir((root_ / "bin").c_str()), 0);
    IniFileDecl_AllLoad();
    EXPECT_EQ(g_IniFile_Tank.MaxHPLeftGun, 75.0f);
}

TEST_F(IniFileDeclTest, LogLines)
{
    PxCaptureOutput out;
    IniFileDecl_AllLoad();
#if PX_DEBUG
    // The pattern must match the entire output, so with an empty folder these two lines are all
    // that may appear: a missing file is not reported. The source line numbers are left open so
    // that edits to the loader do not break the test.
    EXPECT_THAT(out.Text(),
                testing::MatchesRegex("KalvretPlayer/Object/IniFileDecl\\([0-9]+\\)Load IniFileDecl\\.\n"
                                      "KalvretPlayer/Object/IniFileDecl\\([0-9]+\\)Load IniFileDecl Done\\.\n"));
#else
    EXPECT_EQ(out.Text(), "");
#endif
}

// The sample game's scores, which the sample tree's common record holds in
// place of the coded defaults: an enemy beaten 1000, a boss 10000.
Fields SampleFields(const std::string& kind)
{
    // Starts from the coded defaults and replaces the listed scores by name, keeping the order. A
    // Common score that is not listed, such as ScoreGoldPoint, keeps its default.
    Fields f = Defaults(kind);
    if (kind != "Common") return f;
    const std::pair<const char*, double> scores[] = {
        {"ScoreAdditionalAttack", 200}, {"ScoreOverRecover", 3000}, {"ScoreOverRecoverInResult", 3000},
        {"ScoreHitEnemy", 100},         {"ScoreHitItemBox", 100},   {"ScoreHitRock", 100},
        {"ScoreHitBossEnemy", 200},     {"ScoreExplosionHitEnemy", 1500}, {"ScoreBeatEnemy", 1000},
        {"ScoreBreakRock", 1000},       {"ScoreBeatBossEnemy", 10000}, {"ScoreBeatEnemyRage", 3000},
        {"ScoreQuickShot", 400},        {"ScoreJusticeShot", 1300}, {"ScoreHiroicShot", 1800},
    };
    for (auto& [key, v] : f)
        for (const auto& [name, score] : scores)
            if (key == name) v = score;
    return f;
}

// The sample tree's files: each parses, names every field of its record, and
// loaded from the program's directory gives every record exactly its coded
// defaults (the tables above), but the sample game's scores.
TEST(IniFileDeclSample, EveryKindHasEveryKeyWithItsDefaultButTheGamesScores)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        configure file;
        ASSERT_TRUE(file.loadFile((fs::path(SHOOTER_SAMPLE_FS) / "ObjInit" / (std::string(k.name) + ".oni")).c_str()));
        const configure::section& params = file.findSection("Params");
        const Fields defaults = Defaults(k.name);
        // With the count equal and each expected key found below, a file can neither lack a key
        // nor carry an extra one. Array elements count singly, as each has its own key.
        EXPECT_EQ(params.getItemCount(), defaults.size());
        for (const auto& [key, v] : defaults) EXPECT_FALSE(params.find(key).empty()) << key;
    }
    // Every record scrambled first, so that the load has to set each field.
#define KIND_SCRAMBLE(kind, FIELDS) std::memset(&g_IniFile_##kind, 0x5A, sizeof g_IniFile_##kind);
    // An integer field the load missed would read 0x5A5A5A5A, or 1515870810, which matches no
    // default. Zeros would not do, since several defaults are 0.
    INIFILE_KINDS(KIND_SCRAMBLE)
#undef KIND_SCRAMBLE
    char cwd[PATH_MAX];
    // This test has no fixture, so it saves and restores the working directory itself.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((fs::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
    IniFileDecl_AllLoad();
    ASSERT_EQ(chdir(cwd), 0);
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        ExpectFields(k.read(), SampleFields(k.name));
    }
    // Fixed numbers checked apart from the tables, so a mistake shared by SampleFields and the
    // readers cannot hide. The two array checks take the last elements, 18 of 19 and 5 of 6.
    EXPECT_EQ(g_IniFile_Common.ScoreBeatEnemy, 1000);
    EXPECT_EQ(g_IniFile_Tank.MaxHP, 100.0f);
    EXPECT_EQ(g_IniFile_SovietSoldier01.AttackFrame[18], 2u);
    EXPECT_EQ(g_IniFile_SovietSoldier04.AttackFrame[5], 57u);
}

// Numbers a float or a 32-bit int cannot hold keep the default: a tank whose
// hit points were NaN or infinite could never be beaten.
TEST_F(IniFileDeclTest, TankValuesOutsideTheirTypeKeepTheDefault)
{
    // The largest float is about 3.4e38, so 3e38 is taken and 1e39 is refused. A negative number
    // that fits, such as -2.5, is taken as written.
    const struct {
        const char* text;
        float maxHP;
    } cases[] = {{"nan", 100.0f}, {"inf", 100.0f}, {"-inf", 100.0f}, {"1e39", 100.0f},
                 {"-1e39", 100.0f}, {"hp", 100.0f},  {"3e38", 3e38f},   {"-2.5", -2.5f}};
    for (const auto& c : cases) {
        // QuickShotFrame is 2 to the 32nd in every case, so it has to stay at 120 whether or not
        // the MaxHP beside it is accepted.
        Write("Tank", std::string("[Params]\nMaxHP=") + c.text + "\nQuickShotFrame=4294967296\n");
        IniFileDecl_AllLoad();
        EXPECT_EQ(g_IniFile_Tank.MaxHP, c.maxHP) << c.text;
        EXPECT_EQ(g_IniFile_Tank.QuickShotFrame, 120) << c.text;
    }
}
