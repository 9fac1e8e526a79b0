// The configuration manager on the simulated cabinet: blank devices, region
// changes, the two-second bookkeeping write, write-back at finish, the
// settings accessors, bookkeeping and the ranking table.
#include "ArcadeFixture.h"
#include "ConfigMgr.h"
#include "JvsMgr.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "jxBackup.h"
#include "jxSysData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The hook lambdas capture nothing so that they convert to plain function pointers, which is why
// the state they answer with lives in file statics. Tests change it mid-run, so SetUp puts it back
// before each one.
PxUint32 s_have = 1, s_enable = 1, s_testRun = 0;
const JvsMgrAppHooks kHooks = {
    [] { return s_have; },
    [](unsigned flag) { s_enable = flag ? 1 : 0; },
    [] { return s_enable; },
    [] { return s_testRun; },
};

// The record CRC as the cabinet computes it, written out independently.
PxUint32 Crc32(const PxUint8* p, size_t n)
{
    // Reflected CRC-32, low bit first, starting from all ones. The result is returned without the
    // final inversion that the zip form of this CRC applies, so a stock library function would not
    // match it.
    PxUint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is folded in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// Drives the manager through whole power cycles: Start boots and initialises, Restart keeps the
// state files, and Wipe removes them so that the next Start meets blank devices. Wipe and TearDown
// may call ConfigMgr_Finish before a start or after an earlier finish, so the finish has to bear
// being repeated.
class ConfigMgr : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        PxTimerInitialize(nullptr);
        s_have = 1;
        s_enable = 1;
        s_testRun = 0;
        JvsMgr_SetAppHooks(&kHooks);
    }
    void TearDown() override
    {
        // The manager finishes while its hooks are still installed and before the base fixture's
        // teardown, because finishing can still write pending records to the devices.
        ConfigMgr_Finish();
        JvsMgr_SetAppHooks(nullptr);
        // Several tests set the step to 0 to hold the clock still; the running step is put back
        // before the base teardown.
        m_clock.step = 1000;
        ArcadeServerFixture::TearDown();
    }
    // Boots the cabinet with the given board region and starts the manager.
    void Start(PxUint8 region)
    {
        Boot(1);
        // The region is patched into the live context only, not into the stored static record. It
        // must follow Boot, which loads that record, and precede the manager's start, which
        // compares it with the stored settings.
        Ctx().m_Static.m_Region = region;
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
    }
    void Restart(PxUint8 region)
    {
        // Finish comes before Stop because its write-back needs the devices. The state files stay
        // in place, so the following Start reads what this run stored.
        ConfigMgr_Finish();
        Stop();
        Start(region);
    }
    void Wipe()
    {
        ConfigMgr_Finish();
        Stop();
        std::filesystem::remove_all(m_dir + "/state");
    }
    static std::vector<PxUint8> Stored(const JX_BACKUP_DEVINFO& dev, PxUint32 adr, PxUint32 size)
    {
        std::vector<PxUint8> bytes(size);
        // EXPECT is used because the ASSERT macros need a function returning void.
        EXPECT_EQ(jxBackupRead(&dev, adr, bytes.data(), size), 0);
        return bytes;
    }
    // Both stored copies carry the live record, a valid CRC and the product code.
    static void ExpectStored(const JX_BACKUP_DEVINFO& dev, PxUint32 primary, PxUint32 copy, const void* live,
                             PxUint32 size)
    {
        for (PxUint32 adr : {primary, copy}) {
            // Record layout as checked here: bytes 0 to 3 hold the CRC of everything after them,
            // bytes 4 to 11 the product code padded with zeros, and the data begins at byte 12.
            // The comparison with the live record starts there, so its own CRC and code are not
            // looked at.
            const std::vector<PxUint8> b = Stored(dev, adr, size);
            PxUint32 crc;
            std::memcpy(&crc, b.data(), 4);
            EXPECT_EQ(crc, Crc32(b.data() + 4, size - 4)) << std::hex << adr;
            EXPECT_EQ(std::memcmp(b.data() + 4, "KQZT\0\0\0\0", 8), 0) << std::hex << adr;
            EXPECT_EQ(std::memcmp(b.data() + 12, static_cast<const PxUint8*>(live) + 12, size - 12), 0)
                << std::hex << adr;
        }
    }
    PxUint64 StoredPowerOnTime()
    {
        const std::vector<PxUint8> b = Stored(jxBackupDevInfo_BbBuSram, CONFIG_BACKUP_ADR, sizeof(USER_BACKUP_DATA));
        PxUint64 t;
        // Copied bytewise from the field's offset, since a packed field in a byte buffer need not
        // be aligned for a 64-bit read. This reads the device, not the live record.
        std::memcpy(&t, b.data() + offsetof(USER_BACKUP_DATA, m_PowerOnTimeNP), 8);
        return t;
    }
    // The simulated clock counts microseconds.
    void Advance(PxUint64 ms) { m_clock.now += ms * 1000; }
};

TEST_F(ConfigMgr, BlankDevicesGiveTheRegionDefaultsWithCorrectCrcs)
{
    struct Case {
        PxUint8 boardRegion;
        PxSint32 region, lifeInitial, lifeMax, maxCredit, language;
    };
    // Board region 7 has no defaults of its own and must come out as region 0, in the stored
    // record as well as in the accessor.
    const Case cases[] = {{0, 0, 3, 5, 9, 0}, {1, 1, 4, 6, 24, 1}, {2, 2, 4, 6, 24, 1}, {7, 0, 3, 5, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.boardRegion));
        // Without the wipe, the records of the previous case would be found valid or handled as a
        // region change, and the blank-device path would run for the first case at most.
        Wipe();
        Start(c.boardRegion);
        EXPECT_EQ(ConfigMgr_GetRegion(), c.region);
        const USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
        EXPECT_EQ(eep->m_Region, c.region);
        EXPECT_EQ(ConfigMgr_GetDifficulty(), 2);
        EXPECT_EQ(ConfigMgr_GetLifeInitial(), c.lifeInitial);
        EXPECT_EQ(ConfigMgr_GetLifeMax(), c.lifeMax);
        EXPECT_EQ(ConfigMgr_GetViolenceLevel(), 1);
        EXPECT_EQ(ConfigMgr_GetContinueServiceLife(), 1);
        EXPECT_EQ(ConfigMgr_GetLanguage(), c.language);
        EXPECT_EQ(ConfigMgr_GetGunAdjust(1)->pos[1][0], 0x8600);
        EXPECT_EQ(ConfigMgr_GetGunAccelAdjust(0)->maxlimit[1], 0x7000);
        EXPECT_TRUE(ConfigMgr_IsGunReactionEnable(1));
        EXPECT_EQ(ConfigMgr_GetRankDataPtr()[9].score, 75000);
        // The shortest time starts at the largest value so that the first play is always shorter.
        // The braces make a temporary copy, because the test macros take their arguments by
        // reference and a packed field cannot be bound to one.
        EXPECT_EQ(PxUint64{ConfigMgr_GetUserBackupData()->m_ShortestPlayTime}, ~PxUint64(0));

        // No service has run since Start, so the defaults must already have been written to both
        // copies during the start itself. The settings live in the EEPROM, the bookkeeping and the
        // ranking in the SRAM.
        ExpectStored(jxBackupDevInfo_MbEeprom, CONFIG_EEP_ADR, CONFIG_EEP_COPY_ADR, eep, sizeof *eep);
        ExpectStored(jxBackupDevInfo_BbBuSram, CONFIG_BACKUP_ADR, CONFIG_BACKUP_COPY_ADR,
                     ConfigMgr_GetUserBackupData(), sizeof(USER_BACKUP_DATA));
        ExpectStored(jxBackupDevInfo_BbBuSram, CONFIG_RANK_ADR, CONFIG_RANK_COPY_ADR, ConfigMgr_GetUserRankData(),
                     sizeof(USER_BACKUP_RANK_DATA));

        // The manager also hands the credit settings to the board's credit engine. Cost[0] is the
        // price of a start and Cost[1] that of a continue, in credits; the limit of 9 or 24
        // depends on the region.
        const JX_CREDIT_CONFIG& credit = Ctx().m_Credit.m_Config;
        EXPECT_EQ(credit.MaxCredit, c.maxCredit);
        EXPECT_EQ(credit.Players, 2);
        EXPECT_EQ(credit.Cost[0], 2);
        EXPECT_EQ(credit.Cost[1], 1);
        EXPECT_EQ(credit.CreditRate, 1);
        EXPECT_EQ(credit.Operation, 0);
    }
}

TEST_F(ConfigMgr, ValidRecordsAreKeptAndARegionChangeReinitialises)
{
    Start(0);
    ConfigMgr_GetUserEepData()->m_Difficulty = 4;
    // Editing the live record stores nothing by itself: the request marks it, and
    // ConfigMgr_ExecServer does the write.
    ConfigMgr_ReqEepDataUpdate();
    ConfigMgr_SetRankName(0, std::array<int, 4>{1, 2, 3, 0}.data());
    ConfigMgr_ReqRankDataUpdate();
    ConfigMgr_ExecServer();

    Restart(0);
    EXPECT_EQ(ConfigMgr_GetDifficulty(), 4);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[0].name[1], 2);

    Restart(1);
    EXPECT_EQ(ConfigMgr_GetDifficulty(), 2);
    EXPECT_EQ(ConfigMgr_GetLifeInitial(), 4);
    EXPECT_EQ(ConfigMgr_GetUserEepData()->m_Region, 1);
    // The ranking falls back together with the settings: the entered 2 has given way to the
    // default letter 14.
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[0].name[1], 14);
    EXPECT_EQ(Ctx().m_Credit.m_Config.MaxCredit, 24);
}

TEST_F(ConfigMgr, ADamagedPrimaryIsRepairedFromItsCopy)
{
    Start(0);
    ConfigMgr_GetUserEepData()->m_BloodColor = 1;
    ConfigMgr_ReqEepDataUpdate();
    ConfigMgr_ExecServer();
    ConfigMgr_Finish();
    const PxUint8 junk[4] = {1, 2, 3, 4};
    // Offset 16 lies past the 12-byte header, so the product code still matches and only the CRC
    // gives the damage away. The write follows ConfigMgr_Finish so that the finish cannot store a
    // good record over it.
    ASSERT_EQ(jxBackupWrite(&jxBackupDevInfo_MbEeprom, junk, CONFIG_EEP_ADR + 16, 4), 0);
    Restart(0);
    EXPECT_EQ(ConfigMgr_GetBloodColor(), 1);
}

// A record that cannot be used is named with the file that keeps it and
// the fault; all three go back to their defaults together, as before.
TEST_F(ConfigMgr, AnUnusableRecordIsNamedWithItsFileAndItsFault)
{
    const std::string eeprom = m_dir + "/state/eeprom.bin", sram = m_dir + "/state/sram.bin";
    const auto garbage = [](const std::string& path) {
        // The size must be read before the stream below truncates the file. The generator has a
        // fixed seed, so the garbage is the same on every run, and its top byte is used because
        // the low bits of such a generator repeat quickly.
        std::vector<char> bytes(std::filesystem::file_size(path));
        PxUint32 x = 12345;
        for (char& b : bytes) b = char((x = x * 1103515245u + 12345u) >> 24);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    };
    const auto damage = [](PxUint32 adr) {
        const PxUint8 junk[4] = {1, 2, 3, 4};
        // A failed ASSERT leaves only this lambda; the calling test carries on.
        ASSERT_EQ(jxBackupWrite(&jxBackupDevInfo_MbEeprom, junk, adr + 16, 4), 0);
    };
    const std::string reset = "; all three records go back to their defaults";
    const auto noRecord = [&](const std::string& file, const char* record) {
        return "cfgm: " + file + ": the " + record +
               " record cannot be used (it holds no record of this game: garbage, or blank)" + reset;
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;   // with the cabinet stopped, or still running
        bool running;
        std::vector<std::string> lines;
    };
    // The two garbage cases and the deletion change files, so they wait until the cabinet has
    // stopped. Damaging both copies goes through the backup device and needs it still running. The
    // SRAM file holds two records, so garbage there yields two complaints.
    const Case cases[] = {
        {"whole", [] {}, false, {}},
        {"garbage settings", [&] { garbage(eeprom); }, false,
         {noRecord(eeprom, "settings")}},
        {"garbage bookkeeping and ranking", [&] { garbage(sram); }, false,
         {noRecord(sram, "bookkeeping"), noRecord(sram, "ranking")}},
        {"both copies damaged", [&] { damage(CONFIG_EEP_ADR); damage(CONFIG_EEP_COPY_ADR); }, true,
         {"cfgm: " + eeprom + ": the settings record cannot be used (its check sum is wrong: damaged)" + reset}},
        {"deleted", [&] { std::filesystem::remove(sram); }, false,
         {"hbbsim: " + sram + " is missing (a first start, or it was deleted): a blank one is made",
          noRecord(sram, "bookkeeping")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wipe();
        Start(0);
        ConfigMgr_GetUserEepData()->m_Difficulty = 4;
        ConfigMgr_ReqEepDataUpdate();
        ConfigMgr_ExecServer();
        ConfigMgr_Finish();
        if (c.running) c.spoil();
        Stop();
        if (!c.running) c.spoil();
        // The capture begins after the spoiling and the stop, so the text holds the output of the
        // second start alone.
        PxCaptureOutput capture;
        Start(0);
        const std::string text = capture.Text();
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        // The left side is true when no complaint was printed. It must equal "no lines expected",
        // so an intact cabinet has to stay silent and a spoiled one has to speak up.
        EXPECT_EQ(text.find("cfgm: ") == std::string::npos || text.find("cannot be used") == std::string::npos,
                  c.lines.empty()) << text;
        // Difficulty 4 survives only in the intact case. Spoiling the SRAM alone also brings back
        // 2, although the EEPROM that holds the difficulty was not touched.
        EXPECT_EQ(ConfigMgr_GetDifficulty(), c.lines.empty() ? 4 : 2);
    }
    // A region change says so.
    PxCaptureOutput capture;
    Restart(1);
    EXPECT_NE(capture.Text().find("cfgm: the settings were made for region 0, the board is region 1" + reset),
              std::string::npos) << capture.Text();
}

TEST_F(ConfigMgr, BookkeepingIsWrittenEveryTwoSeconds)
{
    Start(0);
    // With a step of 0 time moves only through Advance, which makes the exact millisecond
    // comparisons below possible.
    m_clock.step = 0;
    const PxUint64 start = StoredPowerOnTime();
    ConfigMgr_ExecServer();
    Advance(2000);
    ConfigMgr_ExecServer();
    // The limit is exclusive: at 2000 ms nothing has been written yet, and one millisecond more
    // triggers the write.
    EXPECT_EQ(StoredPowerOnTime(), start);
    Advance(1);
    ConfigMgr_ExecServer();
    EXPECT_EQ(StoredPowerOnTime(), PxUint64{ConfigMgr_GetUserBackupData()->m_PowerOnTimeNP});   // a packed field: copied
    EXPECT_GE(StoredPowerOnTime(), start + 2001);
    const PxUint64 written = StoredPowerOnTime();
    // A request writes at the next service; the period restarts from there.
    Advance(500);
    ConfigMgr_ReqBackupDataUpdate();
    ConfigMgr_ExecServer();
    EXPECT_EQ(StoredPowerOnTime(), written + 500);
    // This is 2400 ms after the periodic write but only 1900 ms after the requested one. The
    // stored value stays at written + 500, which shows that the request restarted the period.
    Advance(1900);
    ConfigMgr_ExecServer();
    EXPECT_EQ(StoredPowerOnTime(), written + 500);
}

TEST_F(ConfigMgr, PowerOnTimeContinuesFromTheStoredValueAndSkipsTestRuns)
{
    Start(0);
    m_clock.step = 0;
    Advance(5000);
    ConfigMgr_ExecServer();
    const PxUint64 first = ConfigMgr_GetUserBackupData()->m_PowerOnTimeNP;
    EXPECT_GE(first, 5000u);
    // The clock has to run again while the cabinet stops and boots; it is held still once more
    // after the restart.
    m_clock.step = 1000;
    Restart(0);
    m_clock.step = 0;
    Advance(3000);
    ConfigMgr_ExecServer();
    // A count that began anew at boot would fail here, since the 5000 ms or more of the first run
    // must be included.
    EXPECT_GE(PxUint64{ConfigMgr_GetUserBackupData()->m_PowerOnTimeNP}, first + 3000);
    s_testRun = 1;
    const PxUint64 before = ConfigMgr_GetUserBackupData()->m_PowerOnTimeNP;
    Advance(3000);
    ConfigMgr_ExecServer();
    EXPECT_EQ(PxUint64{ConfigMgr_GetUserBackupData()->m_PowerOnTimeNP}, before);
}

TEST_F(ConfigMgr, FinishWritesPendingRecords)
{
    Start(0);
    RANKDATA entry{};
    entry.score = 300000;
    ConfigMgr_InsertRankData(&entry);
    ConfigMgr_ReqRankDataUpdate();
    ConfigMgr_GetUserEepData()->m_AdverSound = 4;
    ConfigMgr_ReqEepDataUpdate();
    // The test makes no bookkeeping request and runs no service, so the press can reach the device
    // only through the write at finish.
    ConfigMgr_SetBookPlStartButtonPress(1);
    ConfigMgr_Finish();
    Restart(0);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[0].score, 300000);
    EXPECT_EQ(ConfigMgr_GetAdverSound(), 4);
    EXPECT_FLOAT_EQ(ConfigMgr_GetAdverSoundVolume(), 0.0f);
    EXPECT_EQ(ConfigMgr_GetUserBackupData()->p[1].m_StartButtonCnt, 1u);
}

// The board's serial text is read as stored: a record whose text fills its
// whole field (no terminator, a valid CRC) still gives the 16 characters the
// field can hold.
TEST_F(ConfigMgr, TheMainBoardIdEndsInsideItsField)
{
    Start(0);
    EXPECT_STREQ(ConfigMgr_GetMainBoardID(), "VTLN-01A00009999");
    JX_SYSDATAwH_STATIC s;
    jxSysData_InitStatic(&s);
    std::memset(s.m_strSerialId, 'A', sizeof s.m_strSerialId);
    ASSERT_EQ(jxBackupRecordWriteDup(&s, jxSysDataRecord_Static), 0);
    Restart(0);
    // Confirms that the boot accepted the stored record. Had it been replaced by defaults, the
    // check below would not be looking at an unterminated field.
    ASSERT_EQ(std::memcmp(Ctx().m_Static.m_strSerialId, s.m_strSerialId, sizeof s.m_strSerialId), 0);
    EXPECT_STREQ(ConfigMgr_GetMainBoardID(), "AAAAAAAAAAAAAAAA");
}

TEST_F(ConfigMgr, WithoutAnIoBoardTheJpnDefaultsRunAndNothingIsWritten)
{
    Boot(1);
    s_have = 0;
    ConfigMgr_Init(800, 600);
    ConfigMgr_DeviceStart();
    EXPECT_EQ(ConfigMgr_GetRegion(), 0);
    EXPECT_EQ(ConfigMgr_GetLifeInitial(), 3);
    ConfigMgr_ReqBackupDataUpdate();
    ConfigMgr_ExecServer();
    ConfigMgr_Finish();
    const std::vector<PxUint8> b = Stored(jxBackupDevInfo_BbBuSram, CONFIG_BACKUP_ADR, sizeof(USER_BACKUP_DATA));
    // The devices themselves work, since the read succeeds. An all-zero record therefore means
    // that neither the request nor the finish wrote to it.
    EXPECT_EQ(std::count(b.begin(), b.end(), 0), PxSint32(b.size()));
}

TEST_F(ConfigMgr, AccessorsReplaceOutOfRangeValuesAndRefuseBadPlayers)
{
    Start(0);
    USER_EEP_DATA* e = ConfigMgr_GetUserEepData();
    e->m_Difficulty = 7;
    e->m_LifeInitial = 3;
    e->m_LifeMax = 2;
    e->m_BloodColor = 9;
    e->m_AdverSound = 5;
    EXPECT_EQ(ConfigMgr_GetDifficulty(), 2);
    // A maximum of 2 is below the initial 3 and is raised to it. Further down a maximum of 10 is
    // out of range and gives the region's default of 5 instead.
    EXPECT_EQ(ConfigMgr_GetLifeMax(), 3);
    EXPECT_EQ(ConfigMgr_GetBloodColor(), 0);
    EXPECT_EQ(ConfigMgr_GetAdverSound(), 0);
    e->m_LifeInitial = 0;
    e->m_LifeMax = 10;
    EXPECT_EQ(ConfigMgr_GetLifeInitial(), 3);
    EXPECT_EQ(ConfigMgr_GetLifeMax(), 5);
    EXPECT_EQ(e->m_Difficulty, 7);   // the stored record is left alone
    for (int bad : {-1, 2, 100}) {
#if PX_DEBUG
        // The statement runs in a child process whose error output is matched. dup2 points
        // standard output at it, so an assertion message printed to either stream is seen. The
        // cast to unsigned turns -1 into a huge number, so one comparison refuses both ends.
        EXPECT_DEATH({ dup2(2, 1); ConfigMgr_IsGunReactionEnable(bad); },
                     "ASSERT! \"\\(unsigned\\)player < PLAYER_MAX\"") << bad;
#else
        EXPECT_FALSE(ConfigMgr_IsGunReactionEnable(bad));
#endif
        EXPECT_EQ(ConfigMgr_GetGunAdjust(bad), nullptr);
        EXPECT_EQ(ConfigMgr_GetGunAccelAdjust(bad), nullptr);
    }
    EXPECT_EQ(ConfigMgr_GetFinalStage(), 4);
    EXPECT_EQ(ConfigMgr_GetOperation(), 0);
    // Class 4 follows from the 1360 by 768 that Start passes to ConfigMgr_Init.
    EXPECT_EQ(ConfigMgr_GetScreenRatio(), 4);
}

TEST_F(ConfigMgr, PlaysFillTheCountersAndTheHistogram)
{
    Start(0);
    m_clock.step = 0;
    ConfigMgr_SetBookGmGameStart();
    ConfigMgr_SetBookPlGameStart(0);
    ConfigMgr_SetBookPlGameStart(1);
    Advance(30000);
    ConfigMgr_SetBookPlGameEnd(0);   // exactly 30 s: bin 1
    ConfigMgr_SetBookPlGameCont(0);
    Advance(25 * 60000);
    ConfigMgr_SetBookPlGameEnd(0);   // 25 min: bin 20
    ConfigMgr_SetBookPlGameEnd(1);   // 25.5 min: bin 20
    ConfigMgr_SetBookPlGunTriggerPress(1);
    ConfigMgr_SetBookPlGunTriggerPress(1);   // still held: counted, time from the first
    Advance(1500);
    ConfigMgr_SetBookPlGunTriggerRelease(1);
    ConfigMgr_SetBookPlGunTriggerRelease(1);
    ConfigMgr_SetBookGmGameEnd();

    const USER_BACKUP_DATA& b = *ConfigMgr_GetUserBackupData();
    EXPECT_EQ(b.m_PlayTimeHistogram[1], 1u);
    EXPECT_EQ(b.m_PlayTimeHistogram[20], 2u);
    EXPECT_EQ(b.m_PlayTimeHistogram[0], 0u);
    EXPECT_EQ(b.m_TotalPlayCnt, 3u);
    EXPECT_EQ(b.m_FirstPlayCnt, 2u);
    EXPECT_EQ(b.m_ContPlayCnt, 1u);
    EXPECT_EQ(b.m_FirstContCnt, 1u);
    EXPECT_EQ(PxUint64{b.m_ShortestPlayTime}, 30000u);
    EXPECT_EQ(PxUint64{b.m_LongestPlayTime}, 25u * 60000 + 30000);
    // The total is the game's time from its start to its end, 1531500 ms, not the sum over the
    // players. The extra 1500 ms are the trigger pull made after both players had ended.
    EXPECT_EQ(PxUint64{b.m_TotalPlayTime}, 30000u + 25 * 60000 + 1500);
    EXPECT_EQ(b.p[1].m_GunTrigCnt, 2u);
    // The second release adds nothing; counting the same pull twice would give 3000.
    EXPECT_EQ(PxUint64{b.p[1].m_GunTrigPressTime}, 1500u);

    BOOKKEEPING_DATA s;
    ConfigMgr_GetBookkeepingData(&s);
    EXPECT_EQ(s.m_NumOfGames, 3u);
    // The summary is in seconds: (30 + 1500 + 1530) / 3 = 1020. Fractions are cut off, so the 1500
    // ms trigger time below reads 1.
    EXPECT_EQ(s.m_AveragePlayTime, (30u + 25 * 60 + 25 * 60 + 30) / 3);
    EXPECT_EQ(PxUint64{s.m_ShortestPlayTime}, 30u);
    EXPECT_EQ(PxUint64{s.m_GunTrigPressTime[1]}, 1u);

    ConfigMgr_ClearUserBackupData();
    ConfigMgr_ExecServer();
    ConfigMgr_GetBookkeepingData(&s);
    EXPECT_EQ(s.m_NumOfGames, 0u);
    // With no play recorded the summary must show 0, not the huge starting value a blank record
    // holds. The average must likewise be 0 rather than a division by no games.
    EXPECT_EQ(PxUint64{s.m_ShortestPlayTime}, 0u);
    EXPECT_EQ(PxUint64{s.m_PowerOnTimeNP}, 0u);
    EXPECT_EQ(s.m_AveragePlayTime, 0u);
}

TEST_F(ConfigMgr, TriggerDutyAddsThe32BitDifferenceSinceTheLastService)
{
    Start(0);
    m_clock.step = 0;
    ConfigMgr_ExecServer();
    Advance(16);
    ConfigMgr_SetBookPlGunTriggerDuty(0, 1);
    ConfigMgr_SetBookPlGunTriggerDuty(1, 0);
    // The service fixes the reference time and 16 ms pass. The second argument picks the counter:
    // 1 adds them to the pull time, 0 to the release time.
    EXPECT_EQ(ConfigMgr_GetTriggerDutyPullTime(0), 16u);
    EXPECT_EQ(ConfigMgr_GetTriggerDutyReleaseTime(1), 16u);
    EXPECT_EQ(ConfigMgr_GetTriggerDutyPullTime(2), 0u);
}

TEST(ConfigMgrScreenRatio, TheScreenSizesOfEachClass)
{
    // Sizes are matched exactly, not to the nearest class: 1366 by 768 is closer to 16:9 than 1360
    // by 768 is, yet it gives -1. A zero width or height must give -1 too.
    const struct {
        PxUint32 w, h;
        PxSint32 ratio;
    } cases[] = {{1280, 1024, 0}, {640, 480, 1},  {800, 600, 1},  {1024, 768, 1}, {800, 480, 2},
                 {1280, 768, 2},  {1024, 600, 3}, {1360, 768, 4}, {1280, 720, 5}, {1920, 1080, 5},
                 {1366, 768, -1}, {640, 0, -1},   {0, 480, -1}};
    for (const auto& c : cases) EXPECT_EQ(ConfigMgr_ClassifyScreenRatio(c.w, c.h), c.ratio) << c.w << "x" << c.h;
}

TEST_F(ConfigMgr, RankingInsertionKeepsTheOrderAndAnEqualScoreRanksAbove)
{
    Start(0);
    RANKDATA* r = ConfigMgr_GetRankDataPtr();
    // A copy, because the insertion below shifts the rows that r points into.
    const RANKDATA oldThird = r[2];
    ASSERT_EQ(oldThird.score, 180000);
    EXPECT_EQ(ConfigMgr_SearchRakingRank(180000), 2);
    EXPECT_EQ(ConfigMgr_SearchRakingRank(74999), -1);
    // Read as signed, this score would be -1 and fall off the table.
    EXPECT_EQ(ConfigMgr_SearchRakingRank(0xFFFFFFFFu), 0);   // unsigned comparison

    RANKDATA entry{};
    entry.score = 180000;
    entry.name[0] = 5;
    entry.original = 0;
    ConfigMgr_InsertRankData(&entry);
    EXPECT_EQ(r[2].name[0], 5);
    // The entry came in with 0, so the insertion sets this flag itself from the current settings.
    // Raising the life maximum to 9 below turns it to 0.
    EXPECT_EQ(r[2].original, 1);   // the settings are the region's defaults
    EXPECT_EQ(std::memcmp(&r[3], &oldThird, sizeof oldThird), 0);
    EXPECT_EQ(r[9].score, 90000);   // the old tenth dropped out

    entry.score = 1000;
    ConfigMgr_InsertRankData(&entry);
    EXPECT_EQ(r[9].score, 90000);

    ConfigMgr_GetUserEepData()->m_LifeMax = 9;
    entry.score = 500000;
    ConfigMgr_InsertRankData(&entry);
    EXPECT_EQ(r[0].score, 500000);
    EXPECT_EQ(r[0].original, 0);
    ConfigMgr_GetUserEepData()->m_LifeMax = 5;
    ConfigMgr_GetUserEepData()->m_BloodColor = 1;   // not compared
    // This overload writes the named row directly, without regard to the order, so 500000 ends up
    // in the last row. Rows 10 and -1 lie just outside the ten.
    ConfigMgr_InsertRankData(9, &entry);
    EXPECT_EQ(r[9].original, 1);
    ConfigMgr_InsertRankData(10, &entry);
    ConfigMgr_InsertRankData(-1, &entry);
    const int name[4] = {1, 1, 1, 0};
    ConfigMgr_SetRankName(10, name);
    EXPECT_EQ(r[9].score, 500000);
}

#if PX_DEBUG
// A file static, because the print callback is a lambda without captures.
std::vector<std::string> s_page;

TEST_F(ConfigMgr, DebugPageShowsTheSummaryAndTheSettingsWhileSwitchedOn)
{
    Start(0);
    s_page.clear();
    ConfigMgr_SetDebugPrint([](PxSint32, PxSint32, const char* text) { s_page.push_back(text); });
    ConfigMgr_DispDebug();
    // A print callback alone is not enough; the page stays empty until the display is switched on.
    EXPECT_TRUE(s_page.empty());
    ConfigMgr_SetDebugDisplay(1);
    ConfigMgr_GetUserEepData()->m_ViolenceLevel = 5;
    ConfigMgr_DispDebug();
    ConfigMgr_SetDebugDisplay(0);
    ConfigMgr_SetDebugPrint(nullptr);
    const auto has = [](const char* line) { return std::find(s_page.begin(), s_page.end(), line) != s_page.end(); };
    EXPECT_TRUE(has("NUMBER OF GAMES\t: 0"));
    EXPECT_TRUE(has("SHORTEST TIME\t\t: 0000M 00S"));
    EXPECT_TRUE(has("diff\t\t [NORMAL ]"));
    // A level of 5 has no name in the page's list and is shown as dashes.
    EXPECT_TRUE(has("violence [ ---\t]"));
    EXPECT_TRUE(has("advsnd\t [ON ]"));
    EXPECT_TRUE(has("\tGUNADJ(0)[1400][2400]"));
    EXPECT_TRUE(has("\t\t\t\t(2)[ee00][e600]"));
}
#endif

}  // namespace
