// Backup records: CRC and identifier images, address checks, duplicated
// reads that fall back to the copy and repair the primary, and duplicated
// writes whose copy failures decide whether the primary is written. Runs on
// the simulated EEPROM and SRAM.
#include "JxCabinetFixture.h"
#include "jxSysData.h"

namespace {

// A game-style record: CRC word, identifier, payload; 32 bytes.
struct __attribute__((packed, aligned(4))) TestImage {
    // The CRC word comes first and covers what follows it. With the identifier at bytes 4 to 11
    // and the payload from byte 12, a corrupted offset decides the expected error: 0 or 1 hits the
    // CRC, 5 the identifier, 20 or 24 the payload.
    PxUint32 crc;
    char id[8];
    PxUint8 payload[20];
};
// The records below all give 32 as their size, so padding or a changed field would make the module
// read or write past this struct.
static_assert(sizeof(TestImage) == 32);

// Element 0 is the primary and element 1 the copy; the duplicated calls take a pointer to the
// first. Both must carry the same size and identifier, since one image is stored under both.
constexpr JX_BACKUP_RECORD kEepromDup[2] = {
    {&jxBackupDevInfo_MbEeprom, 0x1000, 32, 1, 1, "KQZT"},
    {&jxBackupDevInfo_MbEeprom, 0x1080, 32, 1, 1, "KQZT"},
};
constexpr JX_BACKUP_RECORD kSramDup[2] = {
    {&jxBackupDevInfo_BbBuSram, 0xC000, 32, 1, 1, "KQZT"},
    {&jxBackupDevInfo_BbBuSram, 0xC180, 32, 1, 1, "KQZT"},
};

// Leaves the CRC and identifier zero for the write to stamp. Payload bytes run up from the seed,
// so two different seeds differ in every payload byte and an old image can't pass for a new one.
TestImage MakeImage(PxUint8 seed)
{
    TestImage t{};
    for (int i = 0; i < 20; ++i) t.payload[i] = PxUint8(seed + i);
    return t;
}

// Each TEST_P body runs once per device. The parameter points at the first of two adjacent
// records, so Dup()[0] is the primary and Dup()[1] the copy.
class JxBackupTest : public JxCabinetFixture, public ::testing::WithParamInterface<const JX_BACKUP_RECORD*> {
protected:
    const JX_BACKUP_RECORD* Dup() { return GetParam(); }
    // Overwrites stored bytes behind the module's back.
    void Corrupt(const JX_BACKUP_RECORD& r, PxUint32 offset, PxUint8 x)
    {
        std::vector<PxUint8> b = Stored(r);
        b[offset] ^= x;
        // The raw write stores the image without stamping it, so the old CRC stays and no longer
        // fits. Writing through the record functions would compute a new CRC and hide the damage.
        // An x of zero would change nothing.
        ASSERT_EQ(jxBackupWrite(r.m_pDevInfo, b.data(), r.m_StartAdr, r.m_Size), 0);
    }
};

TEST(JxBackupCrc, StoredWordIsTheComplementOfTheStandardCrc)
{
    // Plain TEST cases have no cabinet fixture, so they start and stop the backup module
    // themselves.
    jxBackupInit();
    struct __attribute__((packed)) {
        PxUint32 crc;
        char digits[9];
    } image{0, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}};
    // The size counts the CRC word too: 4 + 9 digits = 13, which leaves exactly the nine digits
    // under the CRC.
    const JX_BACKUP_RECORD r{&jxBackupDevInfo_MbEeprom, 0, 13, 1, 0, {}};
    ASSERT_EQ(jxBackupRecordValidate(&r, &image), 0);
    // The standard CRC-32 of "123456789" is 0xCBF43926, and inverting every bit gives 0x340BC6D9.
    // Images already stored depend on this inverted form.
    EXPECT_EQ(image.crc, 0x340BC6D9u);
    EXPECT_EQ(jxBackupRecordCheckValid(&r, &image), 0);
    image.digits[4] ^= 1;
    EXPECT_EQ(jxBackupRecordCheckValid(&r, &image), JX_BACKUP_ERR_CRC);
    jxBackupExit();
}

TEST(JxBackupAddress, RangesMustFitAndBeAligned)
{
    struct Case {
        const JX_BACKUP_DEVINFO* dev;
        PxUint32 address, length;
        PxSint32 valid;
    };
    // The EEPROM takes any alignment within 8192 bytes; the SRAM wants address and length in
    // multiples of 4 and ends at 0x40000, so 0x3FFFC + 4 just fits. In the wrapping row 0xFFFFFFFF
    // + 2 is 1 in 32 bits, which a check on the plain sum would accept.
    const Case cases[] = {
        {&jxBackupDevInfo_MbEeprom, 0, 8192, 1},
        {&jxBackupDevInfo_MbEeprom, 0, 8193, 0},
        {&jxBackupDevInfo_MbEeprom, 1, 8192, 0},
        {&jxBackupDevInfo_MbEeprom, 0xFFFFFFFFu, 2, 0},   // wraps past the end
        {&jxBackupDevInfo_MbEeprom, 8191, 1, 1},
        {&jxBackupDevInfo_BbBuSram, 0x4000, 96, 1},
        {&jxBackupDevInfo_BbBuSram, 0x4001, 96, 0},
        {&jxBackupDevInfo_BbBuSram, 0x4000, 94, 0},
        {&jxBackupDevInfo_BbBuSram, 0x3FFFC, 4, 1},
        {&jxBackupDevInfo_BbBuSram, 0x3FFFC, 8, 0},
        {nullptr, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(jxBackupIsValidAddress(c.dev, c.address, c.length), c.valid);
    }
}

TEST_F(JxCabinetFixture, RawAccessErrors)
{
    PxUint8 b[8] = {};
    EXPECT_EQ(jxBackupRead(nullptr, 0, b, 4), JX_BACKUP_ERR_NULL);
    EXPECT_EQ(jxBackupRead(&jxBackupDevInfo_MbEeprom, 0, nullptr, 4), JX_BACKUP_ERR_NULL);
    EXPECT_EQ(jxBackupWrite(&jxBackupDevInfo_BbBuSram, b, 2, 4), JX_BACKUP_ERR_ADDRESS);
    // The range is what fails here, as 8190 + 4 = 8194 passes the end of the EEPROM. The SRAM copy
    // on the next line has valid ranges, so its error can only come from the device having no copy
    // operation.
    EXPECT_EQ(jxBackupCopy(&jxBackupDevInfo_MbEeprom, 0, 8190, 4), JX_BACKUP_ERR_ADDRESS);
    EXPECT_EQ(jxBackupCopy(&jxBackupDevInfo_BbBuSram, 0, 16, 4), JX_BACKUP_ERR_UNSUPPORTED);
    EXPECT_EQ(jxBackupRead(&jxBackupDevInfo_BbEeprom, 0, b, 4), JX_BACKUP_ERR_UNSUPPORTED);
    EXPECT_EQ(jxBackupWrite(&jxBackupDevInfo_BbEeprom, b, 0, 4), JX_BACKUP_ERR_UNSUPPORTED);
    Board().SetSramFails(true);
    EXPECT_EQ(jxBackupRead(&jxBackupDevInfo_BbBuSram, 0, b, 8), JX_BACKUP_ERR_SRAM);
    Board().SetSramFails(false);
    // A buffer off word alignment still reaches the SRAM intact.
    alignas(4) PxUint8 raw[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The array is aligned to 4, so raw + 1 is certainly off a word boundary, while the device
    // address and the length of 12 still meet the SRAM's rule.
    ASSERT_EQ(jxBackupWrite(&jxBackupDevInfo_BbBuSram, raw + 1, 0x100, 12), 0);
    EXPECT_EQ(Board().SramBytes(0x100, 12), JxBytesOf(raw + 1, 12));
    PxUint8 back[13] = {};
    ASSERT_EQ(jxBackupRead(&jxBackupDevInfo_BbBuSram, 0x100, back + 1, 12), 0);
    EXPECT_EQ(JxBytesOf(back + 1, 12), JxBytesOf(raw + 1, 12));
}

TEST_P(JxBackupTest, WriteStampsTheCallersBufferAndTheDevice)
{
    TestImage img = MakeImage(1);
    // Fills all eight identifier bytes. Stamping with a plain string copy would leave the 'g' and
    // 'e' at bytes 5 and 6, which the string comparison can't see; the check of the last four
    // bytes does.
    memcpy(img.id, "garbage", 8);
    ASSERT_EQ(jxBackupRecordWrite(&img, &Dup()[0]), 0);
    EXPECT_STREQ(img.id, "KQZT");
    EXPECT_EQ(std::vector<PxUint8>(img.id + 4, img.id + 8), std::vector<PxUint8>(4, 0));
    EXPECT_NE(img.crc, 0u);
    // The buffer and the device must match after the write, so the caller's image has to receive
    // the same identifier and CRC as the stored one.
    EXPECT_EQ(Stored(Dup()[0]), JxBytesOf(&img, sizeof img));
    TestImage back{};
    EXPECT_EQ(jxBackupRecordRead(&Dup()[0], &back), 0);
    EXPECT_EQ(JxBytesOf(&back, sizeof back), JxBytesOf(&img, sizeof img));
}

TEST_P(JxBackupTest, BrokenPrimaryIsRepairedFromTheCopy)
{
    TestImage img = MakeImage(2);
    ASSERT_EQ(jxBackupRecordWriteDup(&img, Dup()), 0);
    // Byte 20 is in the payload, so the identifier still matches and only the CRC reveals the
    // damage.
    Corrupt(Dup()[0], 20, 0x40);
    TestImage back{};
    EXPECT_EQ(jxBackupRecordReadDup(Dup(), &back), 0);
    EXPECT_EQ(JxBytesOf(&back, sizeof back), JxBytesOf(&img, sizeof img));
    EXPECT_EQ(Stored(Dup()[0]), Stored(Dup()[1]));
}

// A good primary is the record: the copy, broken or stale, is neither read
// into the buffer nor written.
TEST_P(JxBackupTest, AGoodPrimaryIsReadAndNothingIsWritten)
{
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "stale copy" : "broken copy");
        TestImage old = MakeImage(30);
        ASSERT_EQ(jxBackupRecordWriteDup(&old, Dup()), 0);
        TestImage img = MakeImage(3);
        if (stale) {
            // Only the primary gets the new image. The copy keeps seed 30 with a valid CRC, so a
            // read that preferred any valid copy would return the wrong payload.
            ASSERT_EQ(jxBackupRecordWrite(&img, &Dup()[0]), 0);   // a whole older image stays in the copy
        } else {
            ASSERT_EQ(jxBackupRecordWriteDup(&img, Dup()), 0);
            Corrupt(Dup()[1], 0, 0x01);
        }
        // Taken before the read, broken byte included, to show that a good primary is not used to
        // mend the copy.
        const std::vector<PxUint8> copy = Stored(Dup()[1]);
        TestImage back{};
        EXPECT_EQ(jxBackupRecordReadDup(Dup(), &back), 0);
        EXPECT_EQ(JxBytesOf(&back, sizeof back), JxBytesOf(&img, sizeof img));
        EXPECT_EQ(Stored(Dup()[0]), JxBytesOf(&img, sizeof img));
        EXPECT_EQ(Stored(Dup()[1]), copy);
    }
}

TEST_P(JxBackupTest, BothBrokenGivesTheCopysErrorAndWritesNothing)
{
    struct Case {
        PxUint32 offset;   // byte of the copy to break (the primary's CRC is always broken)
        PxUint8 x;
        PxSint32 expected;
    };
    // A broken identifier wins over a CRC error.
    const Case cases[] = {{24, 0x80, JX_BACKUP_ERR_CRC}, {5, 0x20, JX_BACKUP_ERR_ID}};
    for (const Case& c : cases) {
        TestImage img = MakeImage(4);
        ASSERT_EQ(jxBackupRecordWriteDup(&img, Dup()), 0);
        Corrupt(Dup()[0], 1, 0xFF);
        Corrupt(Dup()[1], c.offset, c.x);
        const auto primary = Stored(Dup()[0]), copy = Stored(Dup()[1]);
        TestImage back{};
        EXPECT_EQ(jxBackupRecordReadDup(Dup(), &back), c.expected);
        EXPECT_EQ(Stored(Dup()[0]), primary);
        EXPECT_EQ(Stored(Dup()[1]), copy);
    }
}

TEST_P(JxBackupTest, WrongIdentifierFallsBackExceptInTheStrictRead)
{
    TestImage img = MakeImage(5);
    ASSERT_EQ(jxBackupRecordWriteDup(&img, Dup()), 0);
    // Another game's image in the primary, whole and with a good CRC.
    JX_BACKUP_RECORD other = Dup()[0];
    strcpy(other.m_strUniqId, "ABCD");
    TestImage foreign = MakeImage(6);
    ASSERT_EQ(jxBackupRecordWrite(&foreign, &other), 0);

    TestImage back{};
    // The strict read has to run first: the ordinary read repairs the primary, after which there
    // would be no foreign image left to refuse.
    EXPECT_EQ(jxBackupRecordReadDup_(Dup(), &back), JX_BACKUP_ERR_ID);
    EXPECT_EQ(Stored(Dup()[0]), JxBytesOf(&foreign, sizeof foreign));   // left alone
    EXPECT_EQ(jxBackupRecordReadDup(Dup(), &back), 0);
    EXPECT_EQ(JxBytesOf(&back, sizeof back), JxBytesOf(&img, sizeof img));
    EXPECT_EQ(Stored(Dup()[0]), JxBytesOf(&img, sizeof img));
}

// The name function knows two entries and calls everything after the first "Sram". A third device
// needs its own name, because test names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Devices, JxBackupTest, ::testing::Values(kEepromDup, kSramDup),
                         [](const auto& info) { return info.index == 0 ? "Eeprom" : "Sram"; });

TEST_F(JxCabinetFixture, EepromReadFailureOfThePrimaryIsFinal)
{
    TestImage img = MakeImage(7);
    ASSERT_EQ(jxBackupRecordWriteDup(&img, kEepromDup), 0);
    Eeprom().SetReadFails(true);
    const PxUint32 read = Eeprom().BytesRead();
    TestImage back{};
    // A failed device read differs from a bad CRC or identifier: it ends the call at once, and the
    // unchanged byte count proves that no fallback read took place.
    EXPECT_EQ(jxBackupRecordReadDup(kEepromDup, &back), -4);
    EXPECT_EQ(Eeprom().BytesRead(), read);   // the copy was not tried
}

TEST_F(JxCabinetFixture, ACopyWriteFailureDecidesWhetherThePrimaryIsWritten)
{
    // An EEPROM copy that cannot be written (-5): the primary is not touched.
    TestImage old = MakeImage(8);
    ASSERT_EQ(jxBackupRecordWriteDup(&old, kEepromDup), 0);
    Eeprom().SetBusyFor(1000000);
    TestImage img = MakeImage(9);
    // The copy is written first, so stopping at its failure keeps the old primary whole.
    EXPECT_EQ(jxBackupRecordWriteDup(&img, kEepromDup), -5);
    Eeprom().SetBusyFor(0);
    EXPECT_EQ(Stored(kEepromDup[0]), JxBytesOf(&old, sizeof old));

    // A copy outside the device (-13) or on SRAM that refuses it (-12): the
    // primary is still written and its result returned.
    const JX_BACKUP_RECORD badCopy[2] = {kSramDup[0], {&jxBackupDevInfo_BbBuSram, 0x3FFF0, 32, 1, 1, "KQZT"}};
    // The copy would end at 0x3FFF0 + 32 = 0x40010, past the SRAM's end at 0x40000.
    EXPECT_EQ(jxBackupRecordWriteDup(&img, badCopy), 0);
    EXPECT_EQ(Stored(kSramDup[0]), JxBytesOf(&img, sizeof img));
    // Puts a known image in both places, so the later check can tell a refused copy write from one
    // that went through.
    ASSERT_EQ(jxBackupRecordWriteDup(&img, kSramDup), 0);
    TestImage next = MakeImage(10);
    Board().SetSramBadArea(kSramDup[1].m_StartAdr, kSramDup[1].m_Size);
    EXPECT_EQ(jxBackupRecordWriteDup(&next, kSramDup), 0);
    Board().SetSramBadArea(0, 0);
    EXPECT_EQ(Stored(kSramDup[0]), JxBytesOf(&next, sizeof next));
    EXPECT_EQ(Stored(kSramDup[1]), JxBytesOf(&img, sizeof img));   // the copy as it was

    // An SRAM that refuses every step: the primary's failure, never success.
    Board().SetSramFails(true);
    EXPECT_EQ(jxBackupRecordWriteDup(&img, kSramDup), JX_BACKUP_ERR_SRAM);
    Board().SetSramFails(false);
}

TEST_F(JxCabinetFixture, RecordCopyMovesStoredBytesOnTheEeprom)
{
    TestImage img = MakeImage(10);
    ASSERT_EQ(jxBackupRecordWrite(&img, &kEepromDup[0]), 0);
    ASSERT_EQ(jxBackupRecordCopy(&kEepromDup[0], &kEepromDup[1]), 0);
    EXPECT_EQ(Stored(kEepromDup[1]), JxBytesOf(&img, sizeof img));
    // Both SRAM ranges are valid, so the error means that the device can't copy, not that an
    // address is bad.
    EXPECT_EQ(jxBackupRecordCopy(&kSramDup[0], &kSramDup[1]), JX_BACKUP_ERR_UNSUPPORTED);
}

TEST(JxBackupMessages, ErrorsAreReportedOnlyAtLevelOne)
{
    jxBackupInit();
    JxMessageCapture capture;
    const JX_BACKUP_RECORD r{&jxBackupDevInfo_MbEeprom, 0, 32, 1, 1, "KQZT"};
    TestImage img = MakeImage(1);
    ASSERT_EQ(jxBackupRecordValidate(&r, &img), 0);
    // Changing the identifier after stamping breaks both checks. Only the identifier error is
    // returned, but level 1 prints both messages, with the unprintable byte shown as '?'.
    img.id[0] = 'Q';
    img.id[1] = '\x01';
    EXPECT_EQ(jxBackupRecordCheckValid(&r, &img), JX_BACKUP_ERR_ID);
    EXPECT_EQ(JxMessageCapture::Text(), "");
    jxBackupDebugLevel = 1;
    EXPECT_EQ(jxBackupRecordCheckValid(&r, &img), JX_BACKUP_ERR_ID);
    jxBackupDebugLevel = 0;
    const std::string& text = JxMessageCapture::Text();
    EXPECT_NE(text.find("jxBackupRecordCheckValid: crc error. NewCrc="), std::string::npos);
    EXPECT_NE(text.find("jxBackupRecordCheckValid: id error. NewId=KQZT OldId=Q?ZT\n"), std::string::npos);
    jxBackupExit();
}

// Level 2 adds, for every check, the record line and the matching identifiers;
// a bad range names the raw operation. All on standard error.
TEST(JxBackupMessages, LevelTwoDescribesEveryCheck)
{
    jxBackupInit();
    JxMessageCapture capture;
    const JX_BACKUP_RECORD withId{&jxBackupDevInfo_MbEeprom, 0x1000, 32, 1, 1, "KQZT"};
    // With neither CRC nor identifier in use, any contents pass, so the image stamped for the
    // other record is accepted here.
    const JX_BACKUP_RECORD bare{&jxBackupDevInfo_BbBuSram, 0x4000, 32, 0, 0, {}};
    TestImage img = MakeImage(3);
    ASSERT_EQ(jxBackupRecordValidate(&withId, &img), 0);
    jxBackupDebugLevel = 2;
    EXPECT_EQ(jxBackupRecordCheckValid(&withId, &img), 0);
    EXPECT_EQ(jxBackupRecordCheckValid(&bare, &img), 0);
    PxUint8 b[4] = {};
    EXPECT_EQ(jxBackupRead(&jxBackupDevInfo_BbBuSram, 2, b, 4), JX_BACKUP_ERR_ADDRESS);
    EXPECT_EQ(jxBackupWrite(&jxBackupDevInfo_MbEeprom, b, 8190, 4), JX_BACKUP_ERR_ADDRESS);
    EXPECT_EQ(jxBackupCopy(&jxBackupDevInfo_MbEeprom, 8190, 0, 4), JX_BACKUP_ERR_ADDRESS);
    jxBackupDebugLevel = 0;
    // The comparison is exact, so order and wording count. Sizes print in hexadecimal (32 is 20),
    // the bare record prints no identifier line, and the capture adds "[err]" once per message, so
    // splitting one message in two would fail the test.
    EXPECT_EQ(JxMessageCapture::Text(),
              "[err]  Record = { StartAdr=00001000, Size=20, bCrc=y, UniqId=KQZT }\n"
              "[err]  NewId=KQZT OldId=KQZT\n"
              "[err]  Record = { StartAdr=00004000, Size=20, bCrc=n, UniqId=(none) }\n"
              "[err]jxBackupRead: invalid address.\n"
              "[err]jxBackupWrite: invalid address.\n"
              "[err]jxBackupCopy: invalid address.\n");
    jxBackupExit();
}

}  // namespace
