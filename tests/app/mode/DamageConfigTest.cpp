// The player-damage table: which files of a directory load and in what
// order, the keys and their defaults, name lookups, failures and the debug
// output.
#include "PxCaptureOutput.h"
#include "mode/damageconfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a new directory under /tmp and a new table from the singleton, and removes both
// afterwards, so no test sees sections loaded by another.
class DamageConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array.
        char tmpl[] = "/tmp/ipdXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The debug lines expected below show the file name following this string directly, so the
        // slash has to be part of it.
        path_ = dir_.string() + "/";
        table_ = _singleton<DamageConfig>::create();
    }
    void TearDown() override
    {
        PxCaptureOutput quiet;
        // Goes through the singleton rather than table_, so it also holds after a test has
        // replaced the table.
        _singleton<DamageConfig>::destroy();
        fs::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // loadAll reads it.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    fs::path      dir_;
    std::string   path_;
    // Borrowed from the singleton, which releases the old table on another create(); a test that
    // calls it must set this again.
    DamageConfig* table_ = nullptr;
};

}  // namespace

TEST_F(DamageConfigTest, LoadsRegularIpdFilesInNameOrder)
{
    // Written in reverse order; "aa.ipd" must still come first.
    Write("zz.ipd", "[SHARED]\ndamage=9\n[ZZ]\n");
    Write("aa.ipd", "[SHARED]\ndamage=1\n");
    Write("abc.ipd", "[ABC]\n");
    Write("b.ipd", "[FIVE]\n");          // one letter and the extension: skipped
    Write("UP.IPD", "[CAPS]\n");         // the extension in capitals: skipped
    Write("more.ipd.bak", "[BAK]\n");    // a further extension: skipped
    // The name fits the pattern, so only the entry's type can exclude it.
    fs::create_directory(dir_ / "folder.ipd");
    ASSERT_EQ(mkfifo((dir_ / "pipe.ipd").c_str(), 0600), 0);   // would block an open
    PxCaptureOutput out;
    // Counts files: aa.ipd, abc.ipd and zz.ipd.
    EXPECT_EQ(table_->loadAll(path_.c_str()), 3);
    // Counts names: the three files hold four sections, but the second SHARED adds no entry.
    EXPECT_EQ(table_->getAttackCount(), 3u);
    ASSERT_NE(table_->getDamage("SHARED"), nullptr);
    EXPECT_EQ(table_->getDamage("SHARED")->paDamage[0], 1.0f) << "the first file in name order wins";
    EXPECT_NE(table_->getDamage("ZZ"), nullptr);
    EXPECT_NE(table_->getDamage("ABC"), nullptr);
    for (const char* skipped : {"FIVE", "CAPS", "BAK"}) EXPECT_EQ(table_->getDamage(skipped), nullptr) << skipped;
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "LOAD IPD: start loading... (" + path_ + "aa.ipd)\n" + "LOAD IPD: start loading... (" +
                              path_ + "abc.ipd)\n" + "LOAD IPD: start loading... (" + path_ + "zz.ipd)\n");
#else
    EXPECT_EQ(out.Text(), "");
#endif
}

TEST_F(DamageConfigTest, KeysAndDefaults)
{
    Write("keys.ipd",
          "; comment before the first section\n"
          "[NO_KEYS]\n"
          "[ALL]\ndamage = 2.5\neff = EF 2D DMG ; kept\nweff=EF_W\nvoice=0\nshake=2\n"
          "[ALL]\ndamage=7\n"
          "[ M01_GUN ]\nvoice=1\n"
          "[QUIET]\nshake=0\nunknown=5\n");
    PxCaptureOutput out;
    EXPECT_EQ(table_->loadAll(path_.c_str()), 1);

    // A section without keys still makes an entry, filled with the defaults checked here.
    const _tPLAYER_DAMAGE* none = table_->getDamage("NO_KEYS");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->name, "NO_KEYS");
    EXPECT_EQ(none->paDamage[0], 1.0f);
    EXPECT_EQ(none->damageCount, 1u);
    EXPECT_EQ(none->effects[0], "");
    EXPECT_EQ(none->effects[1], "");
    EXPECT_TRUE(none->voice);
    EXPECT_TRUE(none->shake);

    const _tPLAYER_DAMAGE* all = table_->getDamage("ALL");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->paDamage[0], 2.5f) << "the first section of a name wins";
    // A semicolon starts a comment at the head of a line but is plain text inside a value; the
    // blanks around the equals sign are dropped.
    EXPECT_EQ(all->effects[0], "EF 2D DMG ; kept");
    EXPECT_EQ(all->effects[1], "EF_W");
    EXPECT_FALSE(all->voice);
    // shake=2 reads as true, so the flag is not limited to 0 and 1.
    EXPECT_TRUE(all->shake);

    EXPECT_FALSE(table_->getDamage("QUIET")->shake);
    EXPECT_NE(table_->getDamage(" M01_GUN "), nullptr);
    EXPECT_EQ(table_->getDamage("M01_GUN"), nullptr) << "blanks inside the brackets belong to the name";
    EXPECT_EQ(table_->getDamage("all"), nullptr) << "names compare case and all";
    // Five headers give four entries, because the repeated ALL is dropped.
    EXPECT_EQ(table_->getAttackCount(), 4u);
}

TEST_F(DamageConfigTest, EmptyOrMissingDirectoryLoadsNothing)
{
    EXPECT_EQ(table_->loadAll(path_.c_str()), 0);
    EXPECT_EQ(table_->getAttackCount(), 0u);
    // A missing directory returns 0 just like an empty one, so the result can't tell them apart.
    EXPECT_EQ(table_->loadAll((path_ + "missing/").c_str()), 0);
    EXPECT_EQ(table_->getDamage("M01_GUN"), nullptr);
}

#if PX_DEBUG
TEST_F(DamageConfigTest, BrokenFileStopsTheDebugConfiguration)
{
    Write("bad.ipd", "[M01_GUN]\ndamage=\n");
    // EXPECT_DEATH matches the child's stderr only, so dup2 first points stdout there. It runs in
    // the child, leaving the test's own stdout alone.
    EXPECT_DEATH((dup2(2, 1), table_->loadAll(path_.c_str())), "ASSERT! \"hr\" on file [^ ]*damageconfig\\.cpp");
}
#else
TEST_F(DamageConfigTest, BrokenFileAddsNothingAndLoadingGoesOn)
{
    // The error sits in the second section, yet the valid M01_GUN before it must not be kept
    // either: a file is added whole or not at all.
    Write("bad.ipd", "[M01_GUN]\ndamage=2\n[M02_SWORD]\neff=\n");
    Write("good.ipd", "[M03_GUN]\n");
    // The result is 2 although bad.ipd added nothing, so a failed file is counted too.
    EXPECT_EQ(table_->loadAll(path_.c_str()), 2);
    EXPECT_EQ(table_->getDamage("M01_GUN"), nullptr);
    EXPECT_NE(table_->getDamage("M03_GUN"), nullptr);
}
#endif

TEST_F(DamageConfigTest, ReleaseDumpAndSingleton)
{
    Write("one.ipd", "[M04_BOMB]\ndamage=2.5\neff=EF_BOMB\n");
    {
        // Takes the loading lines, so that the next capture holds the dump alone.
        PxCaptureOutput quiet;
        table_->loadAll(path_.c_str());
    }
    PxCaptureOutput out;
    DamageConfig::dumpDamage(table_->getDamage("M04_BOMB"));
    // A null entry prints nothing: the text expected below is one block.
    DamageConfig::dumpDamage(nullptr);
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "IPDB: ------------------------------------\n"
                          "        : name = M04_BOMB\n"
                          "        : paDamage[ 0] =  2.50\n"
                          "        : damageCount = 1\n"
                          "        : paEff[0] = EF_BOMB\n"
                          "        : paEff[1] = (none)\n");
#else
    EXPECT_EQ(out.Text(), "");
#endif
    // instance() keeps the table create() made; create() replaces it with an
    // empty one, releasing the old.
    EXPECT_EQ(_singleton<DamageConfig>::instance(), table_);
    out.Clear();
    // From here table_ points to a released table, until it is set to the new one below.
    DamageConfig* fresh = _singleton<DamageConfig>::create();
    EXPECT_EQ(fresh->getAttackCount(), 0u);
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "DamageConfig::release...done\n");
#endif
    EXPECT_EQ(_singleton<DamageConfig>::instance(), fresh);
    table_ = fresh;
}

TEST_F(DamageConfigTest, SampleTreeLoads)
{
    PxCaptureOutput quiet;
    EXPECT_EQ(table_->loadAll(SHOOTER_SAMPLE_FS "/ipd/"), 2);
    for (const char* attack : {"M01_GUN", "M04_BOMB", "M07_LAUNCHER", "M17_GUN", "HELI_MISSILE"})
        EXPECT_NE(table_->getDamage(attack), nullptr) << attack;
    EXPECT_EQ(table_->getDamage("M04_BOMB")->paDamage[0], 2.0f);
    // voice defaults to true, so false shows that the sample's own key was read.
    EXPECT_FALSE(table_->getDamage("STAGE_ROCK")->voice);
}
