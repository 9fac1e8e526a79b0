// System data records: default images byte for byte, their placement, the
// CRC replacing the marker when written, and the resolution types.
#include "JxCabinetFixture.h"
#include "jxMisc.h"
#include "jxSysData.h"

namespace {

using Bytes = std::vector<PxUint8>;

// Joins the pieces in order, so an expected image can be written field by field and compared as
// one run of bytes.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }
// The first four bytes of each default image. Read low byte first they form the word 0x5555AAAA,
// in the place where a stored record holds its CRC.
const Bytes kMarker = {0xAA, 0xAA, 0x55, 0x55};

// Image is deduced from the init function's parameter, so the compared length is the structure's
// real size. A byte that init misses, padding included, stays 0xCD and fails the comparison.
template <typename Image>
Bytes Default(void (*init)(Image*))
{
    Image image;
    memset(static_cast<void*>(&image), 0xCD, sizeof image);   // every byte must be set
    init(&image);
    return JxBytesOf(&image, sizeof image);
}

TEST(JxSysData, DefaultImagesByteForByte)
{
    // Sixteen characters and the closing zero, 17 bytes. With the marker, nine zeros and two more
    // it makes 4 + 9 + 2 + 17 = 32, the record size in the placement test.
    const Bytes serial = {'V', 'T', 'L', 'N', '-', '0', '1', 'A', '0', '0', '0', '0', '9', '9', '9', '9', 0};
    EXPECT_EQ(Default(jxSysData_InitStatic), Cat({kMarker, Zeros(9), {0, 0}, serial}));
    EXPECT_EQ(Default(jxSysData_InitNetworkType), Cat({kMarker, Zeros(12)}));
    EXPECT_EQ(Default(jxSysData_InitNetwork), Cat({kMarker, Zeros(4), {1, 0, 0, 0}, Zeros(20)}));
    EXPECT_EQ(Default(jxSysData_InitNetwork0),
              Cat({kMarker, Zeros(4), {1, 0, 0, 0}, {192, 168, 100, 20}, {255, 255, 255, 0}, Zeros(12)}));
    // Differs from the image before it only in the last address byte, 21 for 20.
    EXPECT_EQ(Default(jxSysData_InitNetwork1),
              Cat({kMarker, Zeros(4), {1, 0, 0, 0}, {192, 168, 100, 21}, {255, 255, 255, 0}, Zeros(12)}));
    EXPECT_EQ(Default(jxSysData_InitCredit),
              Cat({kMarker, Zeros(28), {99, 9, 4, 0, 1, 0, 1, 0, 1, 1, 0, 1}, Bytes(8, 1), Zeros(12)}));
    const Bytes player = {0, 0, 1, 0, 0};
    // Four player groups of five bytes each: 4 + 8 + 20 + 64 = 96 bytes.
    EXPECT_EQ(Default(jxSysData_InitBackup), Cat({kMarker, Zeros(8), player, player, player, player, Zeros(64)}));
    EXPECT_EQ(Default(jxSysData_InitBootIdCrc), Cat({kMarker, Zeros(44)}));
    EXPECT_EQ(Default(jxSysData_InitAlpbCardId), Cat({kMarker, Zeros(4), Bytes(8, 0xFF)}));
    // A null image is ignored.
    jxSysData_InitStatic(nullptr);
    jxSysData_InitAlpbCardId(nullptr);
}

TEST(JxSysData, DefaultCreditConfigurationIsValid)
{
    JX_SYSDATAwH_CREDIT c;
    jxSysData_InitCredit(&c);
    EXPECT_EQ(jxCreditIsValidConfig(&c.m_Config), 1);
}

TEST(JxSysData, RecordsArePlacedAsTheCabinetExpects)
{
    struct Case {
        const JX_BACKUP_RECORD* dup;
        const JX_BACKUP_DEVINFO* dev;
        PxUint32 primary, copy, size;
    };
    // Each EEPROM copy lies 0x200 above its primary, the SRAM copy 0x80 above. Neighbours must not
    // overlap: 0x0100 + 64 ends at 0x0140, where the next record starts, and 0x4000 + 96 ends at
    // 0x4060, below the copy at 0x4080.
    const Case cases[] = {
        {jxSysDataRecord_Static, &jxBackupDevInfo_MbEeprom, 0x0000, 0x0200, 32},
        {jxSysDataRecord_NetworkType, &jxBackupDevInfo_MbEeprom, 0x00A0, 0x02A0, 16},
        {jxSysDataRecord_Eth0, &jxBackupDevInfo_MbEeprom, 0x00B0, 0x02B0, 32},
        {jxSysDataRecord_Eth1, &jxBackupDevInfo_MbEeprom, 0x00D0, 0x02D0, 32},
        {jxSysDataRecord_Credit, &jxBackupDevInfo_MbEeprom, 0x0100, 0x0300, 64},
        {jxSysDataRecord_BootIdCrc, &jxBackupDevInfo_MbEeprom, 0x0140, 0x0340, 48},
        {jxSysDataRecord_AlpbCardId, &jxBackupDevInfo_MbEeprom, 0x0170, 0x0370, 16},
        {jxSysDataRecord_Backup, &jxBackupDevInfo_BbBuSram, 0x4000, 0x4080, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(c.dup[i].m_pDevInfo, c.dev);
            EXPECT_EQ(c.dup[i].m_StartAdr, i == 0 ? c.primary : c.copy);
            EXPECT_EQ(c.dup[i].m_Size, c.size);
            EXPECT_TRUE(c.dup[i].m_bCrc);
            EXPECT_FALSE(c.dup[i].m_bUniqId);
        }
    }
}

TEST(JxSysData, ResolutionTypes)
{
    struct Case {
        PxUint32 type;
        PxSint32 w, h;
    };
    // Only the low byte selects: 0x107 gives the size of type 7. Types 9 and 0xFF fall back to 640
    // x 480 and still return 0.
    const Case cases[] = {{0, 640, 480},   {1, 800, 600},   {2, 1024, 768}, {3, 1280, 1024}, {4, 800, 480},
                          {5, 1024, 600},  {6, 1280, 768},  {7, 1360, 768}, {9, 640, 480},   {0x107, 1360, 768},
                          {0xFF, 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PxSint32 w = 0, h = 0;
        EXPECT_EQ(jxSysDataGetResolution(c.type, &w, &h), 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // One null output is skipped and the other still filled; the call fails only when both are
    // null.
    PxSint32 h = 0;
    EXPECT_EQ(jxSysDataGetResolution(7, nullptr, &h), 0);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(jxSysDataGetResolution(7, nullptr, nullptr), -1);
}

TEST_F(JxCabinetFixture, WrittenDefaultsCarryTheirCrcInPlaceOfTheMarker)
{
    JX_SYSDATAwH_STATIC s;
    jxSysData_InitStatic(&s);
    EXPECT_EQ(s.m_Crc, JX_SYSDATA_CRC_MARKER);
    ASSERT_EQ(jxBackupRecordWriteDup(&s, jxSysDataRecord_Static), 0);
    PxUint32 table[256];
    jxCrc32RCreateTable(table);
    const Bytes stored = Stored(jxSysDataRecord_Static[0]);
    // The CRC covers the 32-byte record without its own four bytes, hence 28 bytes from offset 4.
    // It is stored low byte first.
    const PxUint32 crc = jxCrc32RGet(table, 28, stored.data() + 4, 0xFFFFFFFFu);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4),
              (Bytes{PxUint8(crc), PxUint8(crc >> 8), PxUint8(crc >> 16), PxUint8(crc >> 24)}));
    EXPECT_EQ(Stored(jxSysDataRecord_Static[1]), stored);

    JX_SYSDATAwH_BACKUP b;
    jxSysData_InitBackup(&b);
    ASSERT_EQ(jxBackupRecordWriteDup(&b, jxSysDataRecord_Backup), 0);
    JX_SYSDATAwH_BACKUP back;
    ASSERT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Backup, &back), 0);
    // Compares whole structures, CRC field included, so the image read back must equal b as the
    // write left it.
    EXPECT_EQ(JxBytesOf(&back, sizeof back), JxBytesOf(&b, sizeof b));
}

TEST_F(JxCabinetFixture, UnwrittenRecordsFailAndTheirDefaultsAreWrittenBack)
{
    // A fresh (zero-filled) EEPROM holds no valid record: the start-up path
    // takes the default and writes it back, after which it reads.
    JX_SYSDATAwH_CREDIT c;
    // Zero bytes do not pass as a record with a matching CRC, so the read reports an error instead
    // of handing out an all-zero configuration.
    EXPECT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Credit, &c), JX_BACKUP_ERR_CRC);
    jxSysData_InitCredit(&c);
    ASSERT_EQ(jxBackupRecordWriteDup(&c, jxSysDataRecord_Credit), 0);
    JX_SYSDATAwH_CREDIT back;
    ASSERT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Credit, &back), 0);
    // Players is the 4 in the default credit image, so a zeroed result would show here.
    EXPECT_EQ(back.m_Config.Players, 4);
}

}  // namespace
