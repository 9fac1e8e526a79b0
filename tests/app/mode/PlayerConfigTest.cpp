// The players' configuration files: the player configuration and its
// weapons under the reader's rules (defaults, trailing comments, blanks in
// keys), the item table, the dump file, the sample tree's files, and a file
// that cannot be read (named with its line; debug stops on "hr").
#include "NotAFile.h"
#include "PlayerRig.h"
#include "PxCaptureOutput.h"
#include "configure.h"
#include "mode/playermgr.h"
#include "sound/SoundTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One parse result: the player values and one weapon entry per index below PWEAPON_MAX, the two
// outputs PlayerConfigRead fills.
struct Parsed {
    PlayerParam param;
    PlayerWeaponParam weapons[PWEAPON_MAX];
};

// Loads the text into a fresh configure and reads it with the last flag true, so the life values
// come from the text and not from the operator settings. A text that fails to load is reported
// with its content, but the test goes on, since EXPECT_TRUE does not stop it.
Parsed Read(const std::string& text)
{
    configure cfg;
    EXPECT_TRUE(cfg.loadText(text)) << text;
    Parsed p;
    PlayerConfigRead(cfg, p.param, p.weapons, true);
    return p;
}

}  // namespace

TEST(PlayerConfig, AnEmptyFileGivesEveryDefault)
{
    const Parsed p = Read("");
    EXPECT_EQ(p.param.max_life, 10);
    EXPECT_EQ(p.param.initial_life, 6);
    EXPECT_EQ(p.param.max_rage, 100);
    EXPECT_FLOAT_EQ(p.param.csm_rage, 0.1f);
    EXPECT_FLOAT_EQ(p.param.dmg_interval, 1000.0f);
    EXPECT_FLOAT_EQ(p.param.auto_reload, 240.0f);
    EXPECT_TRUE(p.param.hit_marker[0].empty());
    // With no weapon section in the text, each weapon still gets its label from kPlayerWeaponLabel
    // and the same set of defaults.
    for (int t = 0; t < PWEAPON_MAX; ++t) {
        const PlayerWeaponParam& w = p.weapons[t];
        EXPECT_EQ(w.label, kPlayerWeaponLabel[t]);
        EXPECT_EQ(w.ammo, 30);
        EXPECT_EQ(w.damage, 1);
        EXPECT_FLOAT_EQ(w.range, 500.0f);
        EXPECT_FLOAT_EQ(w.shot_interval, 3.85f);
        EXPECT_FLOAT_EQ(w.rage_shot_interval, 3.15f);
        EXPECT_EQ(w.rage_shot_damage, 5);
        EXPECT_FLOAT_EQ(w.shot_offset.x, 1.0f);
        EXPECT_FLOAT_EQ(w.shot_offset.y, -1.0f);
        EXPECT_EQ(w.se_loop_name, "SND_P_SHOOT_LOOP");
        EXPECT_EQ(w.se_loop, SND_P_SHOOT_LOOP);
        EXPECT_EQ(w.se_echo, SND_P_SHOOT_ECHO);
        EXPECT_TRUE(w.fl_eff_name.empty());
    }
}

TEST(PlayerConfig, NumbersIgnoreATrailingCommentTextsKeepItAndKeysLoseTheirBlanks)
{
    // The text packs several rules together. "max rage" must match the key maxrage, "8 ; eight"
    // must give the number 8, and the second [INFO] must not override the first, so maxlife stays
    // 8 and not 3.
    const Parsed p = Read("; tuning\n[INFO]\nmaxlife = 8 ; eight\nmax rage = 120\np1marker = MARK_A ; note\n"
                          "[WEAPON-HELI]\nse_loop = SND_P_MORVEN_SHOOT_LOOP\nse_echo = NO_SUCH_SOUND\n"
                          "ammo = 99\nammo = 5\nfl = EF_LINE\n[INFO]\nmaxlife = 3\n");
    EXPECT_EQ(p.param.max_life, 8);
    EXPECT_EQ(p.param.max_rage, 120);
    EXPECT_EQ(p.param.hit_marker[0], "MARK_A ; note");
    EXPECT_EQ(p.weapons[1].ammo, 99);   // the first of a repeated key
    EXPECT_EQ(p.weapons[1].se_loop, SND_P_MORVEN_SHOOT_LOOP);
    // A sound name that is given but unknown yields -1; the default echo is used only when the key
    // is absent.
    EXPECT_EQ(p.weapons[1].se_echo, -1);
    EXPECT_EQ(p.weapons[1].fl_eff_name, "EF_LINE");
    // Weapon 0 has no section in this text, so the values of [WEAPON-HELI] must not spill over to
    // it.
    EXPECT_EQ(p.weapons[0].ammo, 30);
}

// The operator settings need the cabinet's settings.
class PlayerConfigCabinet : public player_rig::PlayerRig {};

TEST_F(PlayerConfigCabinet, OperatorSettingsDecideTheLifeWhenAsked)
{
    const Parsed fromFile = Read("[INFO]\nmaxlife = 8\ninilife = 2\n");
    configure cfg;
    ASSERT_TRUE(cfg.loadText("[INFO]\nmaxlife = 8\ninilife = 2\n"));
    Parsed byConfig;
    // The same text is read with the flag false: both life values must now equal what ConfigMgr
    // returns, whatever the file says.
    PlayerConfigRead(cfg, byConfig.param, byConfig.weapons, false);
    EXPECT_EQ(fromFile.param.max_life, 8);
    EXPECT_EQ(byConfig.param.max_life, ConfigMgr_GetLifeMax());
    EXPECT_EQ(byConfig.param.initial_life, ConfigMgr_GetLifeInitial());
}

TEST(PlayerConfig, AMagazineBelowZeroRoundsIsRefusedAndNamed)
{
    configure cfg;
    ASSERT_TRUE(cfg.loadText("[WEAPON-HELI]\nammo = -4\n[WEAPON-AK47]\nammo = 0\n"));
    Parsed p;
    // The capture has to be in place before the read, because the message is printed while the
    // values are being checked.
    PxCaptureOutput out;
    PlayerConfigRead(cfg, p.param, p.weapons, true, "fs/ipd/player.cfg");
    EXPECT_EQ(p.weapons[1].ammo, 30);
    // Zero is the lowest accepted magazine: 0 is taken as written, while -4 falls back to the
    // default 30.
    EXPECT_EQ(p.weapons[0].ammo, 0);
    EXPECT_NE(out.Text().find("fs/ipd/player.cfg: [WEAPON-HELI] ammo = -4 is below 0; 30 kept\n"), std::string::npos);
}

TEST(PlayerConfig, ALifeBelowOneIsRefusedAndNamed)
{
    configure cfg;
    ASSERT_TRUE(cfg.loadText("[INFO]\nmaxlife = 5\ninilife = 0\n"));
    Parsed p;
    PxCaptureOutput out;
    PlayerConfigRead(cfg, p.param, p.weapons, true, "player.cfg");
    // The two life values stand or fall together. The maximum of 5 would be valid alone, but the
    // initial 0 rejects the pair, so both return to their defaults.
    EXPECT_EQ(p.param.max_life, 10);
    EXPECT_EQ(p.param.initial_life, 6);
    EXPECT_NE(out.Text().find("player.cfg: [INFO] a life below 1 (max 5, initial 0); 10 and 6 kept\n"),
              std::string::npos);
}

TEST(PlayerConfig, TheItemTableKeepsTheFirstSectionOfAName)
{
    configure cfg;
    ASSERT_TRUE(cfg.loadText("[ISD_LIFE_S]\nt = 1\nl = 1\ns = 500\n[ISD_LIFE_S]\nt = 1\nl = 9\n[ISD_MEDAL_G]\nt=0\nx=3\n"));
    std::map<std::string, ItemParam> items;
    ItemConfigRead(cfg, items);
    // Three sections with two distinct names give two entries. The size is checked before the
    // lookups below, since operator[] on a map would add a missing name.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items["ISD_LIFE_S"].life, 1);
    EXPECT_EQ(items["ISD_LIFE_S"].score, 500);
    EXPECT_EQ(items["ISD_MEDAL_G"].extra, 3);
    // A key missing from an item's section reads as 0.
    EXPECT_EQ(items["ISD_MEDAL_G"].rage, 0);
}

TEST(PlayerConfig, TheDumpWritesEveryFieldAndLeavesDefaultOffsetsOut)
{
    Parsed p = Read("[INFO]\np1marker = M1\np2marker = M2\n[WEAPON-HELI]\nsoffsetx = -2.5\nfl = EF_LINE\n");
    const std::string dump = PlayerConfigDump(p.param, p.weapons);
    // A search with rfind from position 0 can only match at the very start, so this checks that
    // the dump begins with this header.
    EXPECT_EQ(dump.rfind(";\n; Player Configuration File\n;\n[INFO]\nmaxlife = 10;\t最大ライフ\n", 0), 0u);
    EXPECT_NE(dump.find("maxrage = 100;\t怒り最大値(整数%)\n"), std::string::npos);
    EXPECT_NE(dump.find("csmrage = 0.10;\t怒り消費量/frame\n"), std::string::npos);
    EXPECT_NE(dump.find("p1marker = M1\np2marker = M2\n;;--------------------\n[WEAPON-AK47]\n"), std::string::npos);
    EXPECT_NE(dump.find("shot_int = 3.85;\t連射間隔(frame)\n"), std::string::npos);
    EXPECT_NE(dump.find("reload = 60;\tリロード時間(frame)\n"), std::string::npos);
    // Only an offset that differs from its default is written: x = -2.5 on one weapon appears,
    // while the default 1.00 and every y offset stay out.
    EXPECT_EQ(dump.find("soffsetx = 1.00"), std::string::npos);
    EXPECT_NE(dump.find("soffsetx = -2.50;\t始点OffsetX\n"), std::string::npos);
    EXPECT_EQ(dump.find("soffsety"), std::string::npos);
    EXPECT_NE(dump.find("fl = EF_LINE;\t火線エフェクト\n"), std::string::npos);
    EXPECT_TRUE(dump.ends_with("se_echo = SND_P_SHOOT_ECHO;\tエコー音名\n;;--------------------\n"));
    // What the dump holds reads back as the same configuration.
    const Parsed back = Read(dump);
    EXPECT_FLOAT_EQ(back.weapons[1].shot_offset.x, -2.5f);
    // The marker lines are written without a trailing comment, so this text comes back exactly as
    // it went in.
    EXPECT_EQ(back.param.hit_marker[1], "M2");
    EXPECT_EQ(back.weapons[1].fl_eff_name, "EF_LINE;\t火線エフェクト");   // a text keeps its comment
    EXPECT_EQ(back.weapons[2].ammo, 30);
}

TEST(PlayerConfig, TheSampleTreeCarriesReadablePlayerItemAndResultFiles)
{
    const std::filesystem::path ipd = std::filesystem::path(SHOOTER_SAMPLE_FS) / "ipd";
    configure player, items, result;
    ASSERT_TRUE(player.loadFile((ipd / "player.cfg").c_str()));
    ASSERT_TRUE(items.loadFile((ipd / "item.cfg").c_str()));
    ASSERT_TRUE(result.loadFile((ipd / "result.cfg").c_str()));
    Parsed p;
    PlayerConfigRead(player, p.param, p.weapons, true);
    EXPECT_EQ(p.param.initial_life, 6);
    EXPECT_EQ(p.weapons[2].label, "WEAPON-AK47-SILENCER");
    std::map<std::string, ItemParam> map;
    ItemConfigRead(items, map);
    // Looking up with count leaves the map unchanged, so a missing item shows as 0 and is named in
    // the failure.
    for (const char* name : {"ISD_LIFE_S", "ISD_LIFE_L", "ISD_MEDAL_G", "ISD_MEDAL_S", "ISD_HAIRBAND"})
        EXPECT_EQ(map.count(name), 1u) << name;
    EXPECT_EQ(result.findSection("MISC").find<std::string>("give_medals", ""), "5,4,3,2,1,0");
}

class PlayerConfigFile : public player_rig::PlayerRig {
protected:
    void SetUp() override
    {
        PlayerRig::SetUp();
        // The key without a value, "ammo =", is on the fifth line, counting the blank third one.
        // That is the 5 in the "player.cfg(5)" message expected below.
        std::ofstream(m_dir + "/player.cfg") << "[INFO]\nmaxlife = 9\n\n[WEAPON-AK47]\nammo =\n";
        std::ofstream(m_dir + "/result.cfg") << PlCfgText(PlCfgSampleResult());
    }
};

#if PX_DEBUG
TEST_F(PlayerConfigFile, ALineThatCannotBeReadIsNamedAndStopsTheDebugConfiguration)
{
    CPlayerMgr* mgr = new CPlayerMgr(m_root);
    const std::string path = m_dir + "/player.cfg";
    // The death test runs the statement in a child process and matches only its stderr, so stdout
    // is first redirected there to make text printed on either stream visible.
    EXPECT_DEATH({ dup2(2, 1); mgr->loadPlayerConfig(path.c_str()); }, "ASSERT! \"hr\"");
}
#else
TEST_F(PlayerConfigFile, ALineThatCannotBeReadIsNamedAndEveryValueKeepsItsDefault)
{
    CPlayerMgr* mgr = new CPlayerMgr(m_root);
    PxCaptureOutput out;
    mgr->loadPlayerConfig((m_dir + "/player.cfg").c_str());
    EXPECT_NE(out.Text().find("player.cfg(5): the player configuration cannot be read"), std::string::npos);
    EXPECT_EQ(mgr->getWeaponParam(0).ammo, 30);
    EXPECT_EQ(mgr->getPlayerParam().dmg_interval, 1000.0f);
    // The refused file must also leave the player's loaded rounds at the default, not just the
    // parameter table.
    EXPECT_EQ(mgr->Player(0)->GetRemainAmmo(), 30);
    // The result file beside it was read all the same.
    EXPECT_EQ(mgr->GetEvaluator().left_life_bonus_, 5000);
    EXPECT_EQ(mgr->GetEvaluator().accuracy_threshold_[0], 90.0f);
}
#endif

// The debug menu's "Save" writes the dump to "../fs/ipd/player1.cfg" from the
// module directory (the working directory): a file is emptied and written; a
// directory or a named pipe in its place is refused at once, with nothing
// written into it.
class PlayerConfigSave : public player_rig::PlayerRig {};

TEST_F(PlayerConfigSave, TheDumpGoesIntoAFileOnlyAndNeverWaits)
{
    CPlayerMgr* mgr = new CPlayerMgr(m_root);
    PlayerWeaponParam weapons[PWEAPON_MAX];
    for (PxSint32 j = 0; j < PWEAPON_MAX; ++j) weapons[j] = mgr->getWeaponParam(j);
    const InTemporaryFolder work;
    ASSERT_TRUE(work.Ok());
    std::filesystem::create_directories("fs/ipd");
    std::filesystem::create_directory("bin");
    // The save path is relative, so both folders are created first and the working directory then
    // moves into bin, from where "../fs/ipd" resolves.
    std::filesystem::current_path("bin");
    const std::string name = "../fs/ipd/player1.cfg";
    // The old content is a long run of x: if the save did not empty the file, leftovers behind a
    // shorter dump would break the equality below.
    std::ofstream(name) << std::string(8192, 'x');
    mgr->savePlayerConfig(nullptr);
    std::ifstream in(name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), PlayerConfigDump(mgr->getPlayerParam(), weapons));
    // First a directory, then a named pipe takes the file's place. The order matters, as the pipe
    // left by the last round is used again after the loop.
    for (bool pipe : {false, true}) {
        ASSERT_TRUE(MakeNotAFile(name, pipe)) << name;
        std::string written;
        EXPECT_FALSE(WriterWaitsOnPipe(name, [mgr] { mgr->savePlayerConfig(nullptr); }, &written)) << pipe;
        EXPECT_TRUE(written.empty()) << pipe;
    }
    // Nor with a reader at the pipe (a read-write open never waits, and would
    // put the dump into it).
    const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    mgr->savePlayerConfig(nullptr);
    char got[64];
    // Zero means no writer and no data, -1 an error such as nothing to read yet; a positive count
    // would be bytes of the dump.
    EXPECT_LE(::read(reader, got, sizeof got), 0);
    ::close(reader);
    // The save must not have replaced the pipe with a regular file either.
    EXPECT_TRUE(std::filesystem::is_fifo(name));
}
