// The simulated cabinet's state files are taken only when they are regular
// files: a named pipe must not block the start-up, and every refusal names
// the file and the fault.
#include "HbbEeprom.h"
#include "HbbSimBoard.h"
#include "HbbSimHost.h"
#include "HbbSwitchBank.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

enum class Put { Fifo, Directory, Symlink };

class HbbStateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/hbbstateXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void PutInPlace(const std::string& name, Put what)
    {
        const fs::path path = m_dir / name;
        switch (what) {
        case Put::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
        case Put::Directory: fs::create_directory(path); break;
        case Put::Symlink:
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
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        PutInPlace("settings.txt", c.what);
        PxCaptureOutput capture;
        HbbSwitchBank bank(m_dir.string(), HbbSimHost::kGpioBase, HbbSimHost::kPmBase);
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
        HbbSimUninstall();
    }
}

}  // namespace
