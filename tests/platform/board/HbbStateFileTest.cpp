// The simulated cabinet's state files are taken only when they are regular
// files: a named pipe must not block the start-up, and every refusal names
// the file and the fault.
#include "HbbEeprom.h"
#include "HbbSimBoard.h"
#include "HbbSimHost.h"
#include "HbbSwitchBank.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What stands where a state file is expected; each kind has to be refused without the start-up
// hanging on it.
enum class Put { Fifo, Directory, Symlink };

class HbbStateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/hbbstateXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void PutInPlace(const std::string& name, Put what)
    {
        const fs::path path = m_dir / name;
        switch (what) {
        // Nobody opens the pipe for writing, so a plain blocking open for reading would wait for
        // ever; the test finishing at all is part of the check.
        case Put::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
        case Put::Directory: fs::create_directory(path); break;
        case Put::Symlink:
            // The link leads to a readable settings file with switches on. If the link were
            // followed, the bank would not report 0x00. The temporary stream closes at the end of
            // the statement, so the text is on disk before the link is made.
            std::ofstream(m_dir / "elsewhere") << "dipsw=0xE0\n";
            fs::create_symlink(m_dir / "elsewhere", path);
            break;
        }
    }
    fs::path m_dir;
};

TEST_F(HbbStateFileTest, ASettingsFileThatIsNotRegularLeavesTheSwitchesOffWithAMessage)
{
    const struct {
        Put what;
        const char* fault;
    } cases[] = {
        {Put::Fifo, "is not a regular file"},
        {Put::Directory, "is not a regular file"},
        {Put::Symlink, "is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The directory is emptied for each case, since the names are the same and mkfifo or
        // create_directory would meet the leftovers of the case before.
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        PutInPlace("settings.txt", c.what);
        // The capture has to exist before the bank, because the settings are read and the message
        // is printed while the bank is constructed.
        PxCaptureOutput capture;
        HbbSwitchBank bank(m_dir.string(), HbbSimHost::kGpioBase, HbbSimHost::kPmBase);
        // A bad settings file is not fatal: the bank stays usable with its switches at zero. The
        // EEPROM and SRAM files are treated more strictly, and there the install fails.
        EXPECT_TRUE(bank.Ok());
        EXPECT_EQ(bank.SettingsSwitches(), 0x00);
        const std::string want =
            "hbbsim: cannot read " + (m_dir / "settings.txt").string() + ": " + c.fault + "; every switch is off";
        EXPECT_NE(capture.Text().find(want), std::string::npos) << capture.Text();
    }
}

TEST_F(HbbStateFileTest, AnEepromOrSramFileThatIsNotRegularStopsTheCabinetWithAMessage)
{
    const struct {
        const char* file;
        Put what;
        const char* fault;
    } cases[] = {
        {"eeprom.bin", Put::Fifo, "is not a regular file"},
        {"eeprom.bin", Put::Directory, "Is a directory"},
        {"sram.bin", Put::Fifo, "is not a regular file"},
        {"sram.bin", Put::Directory, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.fault);
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        PutInPlace(c.file, c.what);
        PxCaptureOutput capture;
        HbbSimConfig config;
        config.stateDir = m_dir.string();
        EXPECT_FALSE(HbbSimInstall(config));
        const std::string want = "hbbsim: cannot open " + (m_dir / c.file).string() + ": " + c.fault;
        EXPECT_NE(capture.Text().find(want), std::string::npos) << capture.Text();
        // Called even though the install failed, so that no host can carry over into the next
        // case.
        HbbSimUninstall();
    }
}

// What makes an existing file's bytes unusable is named with the file: a
// missing one is made blank, a short one keeps its bytes and reads zeros
// past them. A whole file says nothing.
TEST_F(HbbStateFileTest, AMissingOrTruncatedEepromOrSramFileIsNamedAndReadsAsZeros)
{
    const struct {
        const char* file;
        PxUint32 size;
        // This is the length the file has before the start. With 1000 of 8192, the first 1000
        // bytes must survive and the other 7192 read as zero.
        long long keep;   // -1: no file
        // Null means that a whole file must be taken without a word.
        const char* message;
    } cases[] = {
        {"eeprom.bin", HbbEeprom::kSize, -1, " is missing (a first start, or it was deleted): a blank one is made"},
        {"eeprom.bin", HbbEeprom::kSize, 1000, " is truncated: 1000 of 8192 bytes; the rest reads as zeros"},
        {"eeprom.bin", HbbEeprom::kSize, 0, " is truncated: 0 of 8192 bytes; the rest reads as zeros"},
        {"eeprom.bin", HbbEeprom::kSize, HbbEeprom::kSize, nullptr},
        {"sram.bin", 0x40000, -1, " is missing (a first start, or it was deleted): a blank one is made"},
        {"sram.bin", 0x40000, 4096, " is truncated: 4096 of 262144 bytes; the rest reads as zeros"},
        {"sram.bin", 0x40000, 0x40000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.keep));
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        const fs::path path = m_dir / c.file;
        // With -1 no file is written, while 0 makes an empty one, and the two get different
        // messages. The filler 0x5A is not zero, so kept bytes can be told from those filled in.
        if (c.keep >= 0) std::ofstream(path, std::ios::binary) << std::string(size_t(c.keep), '\x5A');
        PxCaptureOutput capture;
        std::vector<PxUint8> bytes;
        // The EEPROM is read through its object. The SRAM is read from the file while the board is
        // still alive, which shows that the zeros are already on disk and not just in the board's
        // memory.
        if (std::string(c.file) == "eeprom.bin") {
            HbbEeprom eeprom(m_dir.string());
            EXPECT_TRUE(eeprom.Ok());
            bytes = eeprom.Bytes(0, c.size);
        } else {
            HbbSimConfig config;
            config.stateDir = m_dir.string();
            HbbSimBoard board(config);
            EXPECT_TRUE(board.Ok());
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // This has to stop the test on a wrong size, because the iterators below are moved by the
        // kept length and would otherwise run past the end of the vector.
        ASSERT_EQ(bytes.size(), c.size);
        const size_t kept = c.keep < 0 ? 0 : size_t(c.keep);
        EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + long(kept), 0x5A), long(kept));
        EXPECT_EQ(std::count(bytes.begin() + long(kept), bytes.end(), 0), long(c.size - kept));
        const std::string text = capture.Text();
        if (c.message) {
            EXPECT_NE(text.find("hbbsim: " + path.string() + c.message), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("hbbsim: "), std::string::npos) << text;
        }
        // By now the eeprom or board has been destroyed, so this is the size left for the next
        // start: a missing or short file has been brought to its full length.
        EXPECT_EQ(fs::file_size(path), c.size);
    }
}

}  // namespace
