// The simulated cabinet's state directory: records written by one run are
// read by the next, the settings file sets the switch bank, and the EEPROM's
// fault hooks behave as the tests elsewhere rely on.
#include "JxCabinetFixture.h"
#include "NotAFile.h"
#include "PxCaptureOutput.h"
#include "jxDipsw.h"
#include "jxSysData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened yields an empty string, not an error, so a missing file shows up in
// the tests as a failed search or comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HbbCabinetStateTest : public JxCabinetFixture {};

TEST_F(HbbCabinetStateTest, RecordsWrittenInOneRunAreReadInTheNext)
{
    // First run: the start-up writes its records.
    JX_SYSDATAwH_STATIC s;
    jxSysData_InitStatic(&s);
    s.m_Region = 2;
    // Seventeen bytes are the 16 characters of the serial plus the terminating zero.
    memcpy(s.m_strSerialId, "VTLN-01A00001234", 17);
    ASSERT_EQ(jxBackupRecordWriteDup(&s, jxSysDataRecord_Static), 0);
    JX_SYSDATAwH_CREDIT c;
    jxSysData_InitCredit(&c);
    c.m_Config.CreditRate = 3;
    ASSERT_EQ(jxBackupRecordWriteDup(&c, jxSysDataRecord_Credit), 0);
    JX_SYSDATAwH_BACKUP b;
    jxSysData_InitBackup(&b);
    b.m_CreditData.Player[0].Credit = 7;
    b.m_Bookkeeping.TotalCoin = 123456;
    ASSERT_EQ(jxBackupRecordWriteDup(&b, jxSysDataRecord_Backup), 0);

    // Checked before the power cycle, so the full-size image has to be on disk by then and not
    // only after the cabinet has been restarted.
    EXPECT_EQ(std::filesystem::file_size(m_stateDir + "/state/eeprom.bin"), 8192u);
    PowerCycle();

    JX_SYSDATAwH_STATIC s2;
    JX_SYSDATAwH_CREDIT c2;
    JX_SYSDATAwH_BACKUP b2;
    ASSERT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Static, &s2), 0);
    ASSERT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Credit, &c2), 0);
    ASSERT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Backup, &b2), 0);
    // The whole structs are compared, including fields this test never sets. The originals are
    // taken as they stand after the write calls.
    EXPECT_EQ(JxBytesOf(&s2, sizeof s2), JxBytesOf(&s, sizeof s));
    EXPECT_EQ(JxBytesOf(&c2, sizeof c2), JxBytesOf(&c, sizeof c));
    EXPECT_EQ(JxBytesOf(&b2, sizeof b2), JxBytesOf(&b, sizeof b));
    EXPECT_EQ(s2.m_Region, 2);
    EXPECT_EQ(b2.m_Bookkeeping.TotalCoin, 123456u);
}

TEST_F(HbbCabinetStateTest, FirstRunLeavesAnEditableSettingsFile)
{
    const std::string path = m_stateDir + "/state/settings.txt";
    const std::string text = ReadFile(path);
    // The leading newline makes the match start a line, so a commented-out "# dipsw=0x00" would
    // not count.
    EXPECT_NE(text.find("\ndipsw=0x00\n"), std::string::npos);
    // Starting from 0xFF shows that the zero below was stored by the parser and was not there
    // already.
    PxUint8 dipsw = 0xFF;
    EXPECT_TRUE(HbbSwitchBank::ParseSettings(text.data(), PxUint32(text.size()), &dipsw, nullptr));
    EXPECT_EQ(dipsw, 0x00);

    // The operator sets resolution type 7 and the vibrator guns.
    std::ofstream(path) << "# mine\ndipsw = 0xE4\n";
    // The temporary stream above is closed at the end of its statement, so the new text is
    // complete on disk before the restart.
    PowerCycle();
    ASSERT_EQ(jxDipswInit(), 0);
    PxUint8 data = 0;
    ASSERT_EQ(jxDipswGetData(&data), 0);
    EXPECT_EQ(data, 0xE4);
    PxSint32 w = 0, h = 0;
    // 0xE4 is 1110 0100 in binary; shifting out the low five bits leaves 111, type 7, which gives
    // 1360 by 768.
    jxSysDataGetResolution(data >> 5, &w, &h);
    EXPECT_EQ(w, 1360);
    EXPECT_EQ(h, 768);
    jxDipswExit();
    EXPECT_EQ(ReadFile(path), "# mine\ndipsw = 0xE4\n");   // never rewritten
}

TEST_F(HbbCabinetStateTest, BadSettingsAreReportedAndLeaveTheSwitchesOff)
{
    const std::string path = m_stateDir + "/state/settings.txt";
    std::ofstream(path) << "dipsw=0x1FF\n";
    // The capture has to exist before the restart, because the message is printed during it.
    PxCaptureOutput capture;
    PowerCycle();
    EXPECT_NE(capture.Text().find("settings.txt line 1: dipsw must be 0 to 255"), std::string::npos);
    // Cutting 0x1FF down to a byte would give 0xFF, all switches on; a refused value has to leave
    // them at 0.
    EXPECT_EQ(m_host->SwitchBank().SwitchByte(), 0x00);

    // One byte over the limit, and all of it a single comment line, so only the size can be the
    // reason for the refusal.
    std::ofstream(path) << std::string(HbbSwitchBank::kSettingsMax + 1, '#');
    // Drops the first message, so the next search sees only what the second restart prints.
    capture.Clear();
    PowerCycle();
    EXPECT_NE(capture.Text().find("is larger than 4096 bytes"), std::string::npos);
}

TEST(HbbSwitchBankSettings, Parsing)
{
    // dipsw is the value expected after the call, for failures too: 0x77 is the preset, so it
    // means the parser stored nothing.
    struct Case {
        const char* text;
        bool ok;
        PxUint8 dipsw;
    };
    // Accepted are decimal or hex with either case of prefix, blanks around the value, a carriage
    // return and unknown keys; the last of two settings wins. Refused are 256 (one past a byte), a
    // prefix without digits, a sign, trailing letters, an empty value and a missing equals sign.
    const Case cases[] = {
        {"dipsw=0x20\n", true, 0x20},
        {"dipsw=255", true, 0xFF},
        {"  dipsw =  0Xa5  \r\n", true, 0xA5},
        {"# comment\n\nother=thing\ndipsw=3\n", true, 3},
        {"dipsw=1\ndipsw=2\n", true, 2},
        {"", true, 0x77},                 // nothing set: the value is left alone
        {"dipsw=256\n", false, 0x77},
        {"dipsw=0x\n", false, 0x77},
        {"dipsw=-1\n", false, 0x77},
        {"dipsw=12abc\n", false, 0x77},
        {"dipsw=\n", false, 0x77},
        {"dipsw 3\n", false, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PxUint8 dipsw = 0x77;
        std::string error;
        EXPECT_EQ(HbbSwitchBank::ParseSettings(c.text, PxUint32(strlen(c.text)), &dipsw, &error), c.ok);
        EXPECT_EQ(dipsw, c.dipsw);
        // An error text is given exactly when parsing fails.
        EXPECT_EQ(error.empty(), c.ok);
    }
    // A value is read up to the given length only.
    const char text[] = "dipsw=12";
    PxUint8 dipsw = 0;
    // Seven characters cover "dipsw=1", so the result is 1; reading on to the terminator would
    // give 12.
    EXPECT_TRUE(HbbSwitchBank::ParseSettings(text, 7, &dipsw, nullptr));
    EXPECT_EQ(dipsw, 1);
}

TEST_F(HbbCabinetStateTest, PowerLostMidPageKeepsOnlyTheBytesWritten)
{
    const PxUint8 old[16] = {}, page[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(jxEepromWrite(old, 0x400, 16), 0);
    // Set only after the zeros are stored, since those 16 bytes would otherwise use up the budget
    // of 5.
    Eeprom().SetWriteBudget(5);
    EXPECT_EQ(jxEepromWrite(page, 0x400, 16), -5);
    Eeprom().SetWriteBudget(-1);
    // Bytes 6 to 16 still hold the earlier zeros: the broken write is neither undone nor finished.
    EXPECT_EQ(Eeprom().Bytes(0x400, 16), (std::vector<PxUint8>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    PowerCycle();
    // Six bytes are enough here: the last one written and the first one not reached.
    EXPECT_EQ(Eeprom().Bytes(0x400, 6), (std::vector<PxUint8>{1, 2, 3, 4, 5, 0}));
}

TEST_F(HbbCabinetStateTest, HardwareMonitorServesOnlyItsSensorFiles)
{
    char buffer[64] = {};
    // Passing one less than the size keeps the buffer's last byte zero, so the text stays
    // terminated.
    EXPECT_GT(m_host->ReadSystemFile("/sys/bus/i2c/devices/0-002e/temp1_input", buffer, sizeof buffer - 1), 0);
    // The path begins with the sensor folder and then climbs out of it, so matching the beginning
    // alone is not enough to serve it.
    EXPECT_EQ(m_host->ReadSystemFile("/sys/bus/i2c/devices/0-002e/../../../../etc/passwd", buffer, 63), -1);
    EXPECT_EQ(m_host->ReadSystemFile("/sys/bus/i2c/devices/0-002e/name", buffer, 63), -1);
    EXPECT_EQ(m_host->ReadSystemFile("/etc/passwd", buffer, 63), -1);
}

// A directory or a named pipe in place of a sensor file reads as no file, at once.
TEST(HbbHardwareMonitor, ADirectoryOrAPipeInPlaceOfASensorFileIsNoFile)
{
    const NotAFile notAFile("temp1_input");
    ASSERT_TRUE(notAFile.Ok());
    for (std::string root : notAFile.Folders()) {
        // Done on a copy of the folder name, which is why the loop takes it by value.
        root.pop_back();   // the closing '/'
        HbbSimConfig config;
        config.hwmonRoot = root;
        HbbSimHost host(config);
        char buffer[64] = {};
        PxSint32 read = 0;
        // Opening a named pipe for reading normally blocks until a writer appears, so the read
        // runs under a check that it returns.
        EXPECT_FALSE(notAFile.Waits([&] {
            read = host.ReadSystemFile("/sys/bus/i2c/devices/0-002e/temp1_input", buffer, sizeof buffer - 1);
        })) << root;
        EXPECT_EQ(read, -1) << root;
    }
}

TEST(HbbEeprom, OnlyItsOwnSlaveAddressAnswers)
{
    HbbEeprom eeprom("");
    HbbEepromHandle handle(eeprom);
    // Selecting an address succeeds even if nothing answers there; only the transfer that follows
    // fails.
    ASSERT_EQ(handle.Ioctl(JX_I2C_SLAVE, 0x50), 0);
    JX_I2C_SMBUS_DATA data{};
    JX_I2C_SMBUS_IOCTL_DATA read{JX_I2C_SMBUS_READ, 0, JX_I2C_SMBUS_BYTE, &data};
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    EXPECT_EQ(handle.Ioctl(JX_I2C_SMBUS, uintptr_t(&read)), -1);
    ASSERT_EQ(handle.Ioctl(JX_I2C_SLAVE, JX_EEPROM_SLAVE), 0);
    EXPECT_EQ(handle.Ioctl(JX_I2C_SMBUS, uintptr_t(&read)), 0);
    // A block longer than a page is refused.
    data.block[0] = 18;
    // block[0] carries the byte count of an SMBus block transfer, so this request asks for 18
    // bytes.
    JX_I2C_SMBUS_IOCTL_DATA block{JX_I2C_SMBUS_WRITE, 0, JX_I2C_SMBUS_I2C_BLOCK_DATA, &data};
    EXPECT_EQ(handle.Ioctl(JX_I2C_SMBUS, uintptr_t(&block)), -1);
    // The fake clock is a local object, so the previous source must be back before it goes out of
    // scope.
    PxClockSetSource(previous);
}

}  // namespace
