// Switch bank and hardware monitor against the simulated cabinet.
#include "JxBoardFixture.h"
#include "jxDipsw.h"
#include "jxHm.h"

#include <fstream>
#include <sys/stat.h>

namespace {

// Drives the switch-bank and hardware-monitor calls of the board library against a simulated
// cabinet. The switch tests set switches or panel buttons on the simulated side, call the library,
// and compare the returned byte, the result code or the raw registers. The monitor tests write
// small sensor files into a temporary directory and read them back as volts, speeds and degrees.
// Order matters in both: the simulated host is started first, then the module, and the switch
// fixture closes its module before the base fixture is torn down.
class JxDipswTest : public JxBoardFixture {
protected:
    void SetUp() override
    {
        JxBoardFixture::SetUp();
        Start();
        ASSERT_EQ(jxDipswInit(), 0);
    }
    void TearDown() override
    {
        jxDipswExit();
        JxBoardFixture::TearDown();
    }
    HbbSwitchBank& Bank() { return m_host->SwitchBank(); }
    PxUint32 Level2() { return Bank().Register(PxUint16(HbbSimHost::kGpioBase + HbbSwitchBank::kLevel2)); }
};

TEST_F(JxDipswTest, EachSwitchMapsToItsBit)
{
    // Starting from 0xFF shows that the call really stores a zero; a buffer that began at 0 would
    // hide a read that wrote nothing.
    PxUint8 data = 0xFF;
    ASSERT_EQ(jxDipswGetData(&data), 0);
    EXPECT_EQ(data, 0x00);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // One switch at a time catches two swapped lines. For k = 5 the bank is set to 0x20 and
        // exactly 0x20 must come back.
        Bank().SetSettingsSwitches(PxUint8(1u << k));
        ASSERT_EQ(jxDipswGetData(&data), 0);
        EXPECT_EQ(data, PxUint8(1u << k));
    }
    Bank().SetSettingsSwitches(0xA5);
    ASSERT_EQ(jxDipswGetData(&data), 0);
    EXPECT_EQ(data, 0xA5);
}

TEST_F(JxDipswTest, LinesReadLowWhenSwitchesAreOn)
{
    // All off: lines 2, 3, 4, 7, 8, 9, 10, 11 high; switch 7 alone pulls line 11 low.
    const PxUint16 port = PxUint16(HbbSimHost::kGpioBase + HbbSwitchBank::kLevel2);
    EXPECT_EQ(m_host->PortRead32(port) & 0xF9Cu, 0xF9Cu);
    Bank().SetSettingsSwitches(0x80);
    // A switch that is on pulls its line low, so the raw port shows 0xF9C with bit 11 cleared,
    // 0x79C, while the library turns that into a set bit 7.
    EXPECT_EQ(m_host->PortRead32(port) & 0xF9Cu, 0xF9Cu & ~(1u << 11));
    PxUint8 data;
    ASSERT_EQ(jxDipswGetData(&data), 0);
    EXPECT_EQ(data, 0x80);
    EXPECT_GT(Bank().DelayWrites(), 0u);
}

TEST_F(JxDipswTest, PanelTestAndServiceButtonsAddToTheSettings)
{
    Bank().SetSettingsSwitches(0x20);
    HbbInputPanel& panel = Board().Jvs().Node(0).panel;
    panel.SetCabinetSwitches(HbbInputPanel::kCabinetTest);
    PxUint8 data;
    ASSERT_EQ(jxDipswGetData(&data), 0);
    // The test button is merged into bit 0 of the settings: 0x20 | 0x01 = 0x21. The service button
    // uses bit 1 and gives 0x22 below.
    EXPECT_EQ(data, 0x21);
    panel.SetCabinetSwitches(HbbInputPanel::kCabinetService);
    ASSERT_EQ(jxDipswGetData(&data), 0);
    EXPECT_EQ(data, 0x22);
    panel.SetCabinetSwitches(0);
    ASSERT_EQ(jxDipswGetData(&data), 0);
    EXPECT_EQ(data, 0x20);
}

TEST_F(JxDipswTest, LedsDriveTheirLinesLow)
{
    const PxUint16 level1 = PxUint16(HbbSimHost::kGpioBase + HbbSwitchBank::kLevel1);
    ASSERT_EQ(jxDipswSetLed(1), 0);
    EXPECT_EQ(Bank().Register(level1) & 0x00180000u, 0x00100000u);   // line 19 low, 20 high
    EXPECT_EQ(Bank().Leds(), 1);
    ASSERT_EQ(jxDipswSetLed(3), 0);
    EXPECT_EQ(Bank().Register(level1) & 0x00180000u, 0u);
    ASSERT_EQ(jxDipswSetLed(0), 0);
    EXPECT_EQ(Bank().Register(level1) & 0x00180000u, 0x00180000u);
    EXPECT_EQ(Bank().Leds(), 0);
}

TEST_F(JxDipswTest, StartSelectsTheLinesAndExitRestoresThem)
{
    const PxUint16 use = PxUint16(HbbSimHost::kGpioBase + HbbSwitchBank::kUseSelect);
    const PxUint16 use2 = PxUint16(HbbSimHost::kGpioBase + HbbSwitchBank::kUseSelect2);
    const PxUint16 third = PxUint16(HbbSimHost::kPmBase + 0x34);
    EXPECT_EQ(Bank().Register(use), 0x00180000u);
    EXPECT_EQ(Bank().Register(use2), 0x00000F9Cu);
    EXPECT_EQ(Bank().Register(third), 0x00000F9Cu);
    m_host->PortWrite32(use, Bank().Register(use) | 0x1u);   // someone else's bit survives
    ASSERT_EQ(jxDipswExit(), 0);
    // Exit clears its own two bits and nothing else: 0x00180001 becomes 0x1.
    EXPECT_EQ(Bank().Register(use), 0x1u);
    EXPECT_EQ(Bank().Register(use2), 0u);
    EXPECT_EQ(Bank().Register(third), 0u);
}

TEST_F(JxDipswTest, UnavailableWithoutTheChipsetBases)
{
    // SetUp has already started both layers, so they are closed first. TearDown closes the switch
    // bank a second time, which is harmless because it ignores the result.
    jxDipswExit();
    jxLibExit();
    PxUint8 data = 0x5A;
    EXPECT_EQ(jxDipswInit(), -1);
    EXPECT_EQ(jxDipswGetData(nullptr), -2);   // the null check comes first
    EXPECT_EQ(jxDipswGetData(&data), -1);
    EXPECT_EQ(data, 0x5A);
    EXPECT_EQ(jxDipswSetLed(1), -1);
    EXPECT_EQ(jxDipswExit(), -1);
    // The library itself starts with all-zero parameters, yet the switch bank still refuses to.
    const JX_LIB_INIT_PARAM noPci{0, 0, 0};
    ASSERT_EQ(jxLibInit(&noPci), 0);
    EXPECT_EQ(jxDipswInit(), -1);
}

// ---- hardware monitor ----------------------------------------------------------------------------
class JxHmTest : public JxBoardFixture {
protected:
    // The directory has to exist and be named in the configuration before Start, which receives
    // the root.
    void StartWithRoot()
    {
        m_stateDir = JxMakeTempDir();
        m_root = m_stateDir + "/hwmon";
        std::filesystem::create_directories(m_root);
        HbbSimConfig config;
        config.hwmonRoot = m_root;
        Start(config);
    }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the next library call.
    void Put(const char* name, const char* text) { std::ofstream(m_root + "/" + name) << text; }
    std::string m_root;
};

TEST_F(JxHmTest, ReadsAndConvertsTheSensorFiles)
{
    StartWithRoot();
    Put("in0_input", "1250\n");
    Put("in4_input", "12096");
    Put("fan2_input", "2710\n");
    Put("temp3_input", "-5500\n");
    PxFloat32 f = 0;
    PxSint32 rpm = 0;
    ASSERT_EQ(jxHmReadVoltage(0, &f), 0);
    EXPECT_FLOAT_EQ(f, 1.25f);
    ASSERT_EQ(jxHmReadVoltage(4, &f), 0);
    EXPECT_FLOAT_EQ(f, 12.096f);
    // Sensor numbers run on across the kinds while file numbers restart at 1: fan 6 reads
    // fan2_input and temperature 11 reads temp3_input. Voltages match directly, and 1250
    // thousandths become 1.25.
    ASSERT_EQ(jxHmReadFan(6, &rpm), 0);
    EXPECT_EQ(rpm, 2710);
    ASSERT_EQ(jxHmReadTemperature(11, &f), 0);
    EXPECT_FLOAT_EQ(f, -5.5f);
}

TEST_F(JxHmTest, RangeErrorsAndUnreadableFiles)
{
    StartWithRoot();
    Put("in1_input", "volts\n");
    Put("fan1_input", "99999999999\n");
    PxFloat32 f;
    PxSint32 rpm;
    EXPECT_EQ(jxHmReadFan(4, &rpm), -2);
    EXPECT_EQ(jxHmReadFan(9, &rpm), -2);
    EXPECT_EQ(jxHmReadVoltage(-1, &f), -2);
    EXPECT_EQ(jxHmReadTemperature(12, &f), -2);
    EXPECT_EQ(jxHmReadVoltage(5, &f), -2);
    EXPECT_EQ(jxHmReadTemperature(8, &f), -2);
    EXPECT_EQ(jxHmReadVoltage(0, nullptr), -2);
    EXPECT_EQ(jxHmReadVoltage(2, &f), -3);    // no file
    EXPECT_EQ(jxHmReadVoltage(1, &f), -3);    // not a number
    EXPECT_EQ(jxHmReadFan(5, &rpm), -3);      // does not fit
    // A named pipe (no writer ever comes) or a directory is no sensor file.
    ASSERT_EQ(mkfifo((m_root + "/temp1_input").c_str(), 0600), 0);
    std::filesystem::create_directories(m_root + "/in3_input");
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened
    // it that way would hang here.
    EXPECT_EQ(jxHmReadTemperature(9, &f), -3);
    EXPECT_EQ(jxHmReadVoltage(3, &f), -3);
}

TEST_F(JxHmTest, WithoutARootTheCabinetReportsHealthyReadings)
{
    Start();
    ASSERT_EQ(jxHmInit(), 0);
    for (PxSint32 n = 0; n <= 4; ++n) {
        PxFloat32 v = 0;
        ASSERT_EQ(jxHmReadVoltage(n, &v), 0);
        EXPECT_GT(v, 1.0f);
    }
    PxFloat32 t = 0;
    ASSERT_EQ(jxHmReadTemperature(9, &t), 0);
    EXPECT_GT(t, 20.0f);
    EXPECT_LT(t, 60.0f);
    jxHmExit();
}

}  // namespace
