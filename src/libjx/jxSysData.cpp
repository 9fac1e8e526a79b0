// System data records: placement, default images and resolution types.
#include "jxSysData.h"

#include <cstring>

// Holds the placement table and the default contents of the system records. Each record is
// described twice, once per stored copy, and the init functions build a default image in the
// caller's memory without touching the storage. An init function clears the whole image first and
// sets fields after, so reserved bytes are zero. A separate lookup turns a resolution type into a
// screen size.
const char* jxSysDataVersion = "\njxSysData Ver.0.06 Build:" __DATE__ " " __TIME__ "\n";
PxSint32 jxSysDataDebugLevel = 0;

namespace {
// Start and size are byte counts within the EEPROM; the size has to match the static_assert on the
// image struct.
constexpr JX_BACKUP_RECORD Eeprom(PxUint32 start, PxUint32 size)
{
    return JX_BACKUP_RECORD{&jxBackupDevInfo_MbEeprom, start, size, 1, 0, {}};
}
constexpr JX_BACKUP_RECORD Sram(PxUint32 start, PxUint32 size)
{
    return JX_BACKUP_RECORD{&jxBackupDevInfo_BbBuSram, start, size, 1, 0, {}};
}

// Has to run before any field is set, since it wipes the whole image, reserved bytes included.
template <typename Image>
void Clear(Image* image)
{
    memset(static_cast<void*>(image), 0, sizeof *image);
    image->m_Crc = JX_SYSDATA_CRC_MARKER;
}

// Copies the bytes in array order, so the first octet lands at the lowest address whatever the
// host's byte order.
PxUint32 NetworkOrder(const PxUint8* a)
{
    PxUint32 v;
    memcpy(&v, a, 4);
    return v;
}

void InitNetworkAt(JX_SYSDATAwH_NETWORK* image, PxUint8 lastByteAdd)
{
    Clear(image);
    image->m_Flag = 1;
    // The port number is added to the last octet: 20 + 0 for the first port, 20 + 1 = 21 for the
    // second.
    PxUint8 ip[4] = {JX_SYSDATA_ETH0_DEFAULT[0], JX_SYSDATA_ETH0_DEFAULT[1], JX_SYSDATA_ETH0_DEFAULT[2],
                     PxUint8(JX_SYSDATA_ETH0_DEFAULT[3] + lastByteAdd)};
    const PxUint8 mask[4] = {255, 255, 255, 0};
    image->m_IpAddress = NetworkOrder(ip);
    image->m_SubnetMask = NetworkOrder(mask);
}
}  // namespace

// The EEPROM copies of a record lie 0x200 apart, and the records must not overlap: NetworkType at
// 0x00A0 with 16 bytes ends where Eth0 starts, at 0x00B0.
const JX_BACKUP_RECORD jxSysDataRecord_Static[2] = {Eeprom(0x0000, 32), Eeprom(0x0200, 32)};
const JX_BACKUP_RECORD jxSysDataRecord_NetworkType[2] = {Eeprom(0x00A0, 16), Eeprom(0x02A0, 16)};
const JX_BACKUP_RECORD jxSysDataRecord_Eth0[2] = {Eeprom(0x00B0, 32), Eeprom(0x02B0, 32)};
const JX_BACKUP_RECORD jxSysDataRecord_Eth1[2] = {Eeprom(0x00D0, 32), Eeprom(0x02D0, 32)};
const JX_BACKUP_RECORD jxSysDataRecord_Credit[2] = {Eeprom(0x0100, 64), Eeprom(0x0300, 64)};
const JX_BACKUP_RECORD jxSysDataRecord_BootIdCrc[2] = {Eeprom(0x0140, 48), Eeprom(0x0340, 48)};
const JX_BACKUP_RECORD jxSysDataRecord_AlpbCardId[2] = {Eeprom(0x0170, 16), Eeprom(0x0370, 16)};
// The 96 bytes of the first copy end at 0x4060, below the second at 0x4080.
const JX_BACKUP_RECORD jxSysDataRecord_Backup[2] = {Sram(0x4000, 96), Sram(0x4080, 96)};

void jxSysData_InitStatic(JX_SYSDATAwH_STATIC* image)
{
    if (!image) return;
    Clear(image);
    image->m_ModelType = 0;
    image->m_Region = 0;
    // Sixteen characters and the terminator fill the 17-byte field exactly.
    memcpy(image->m_strSerialId, "VTLN-01A00009999", 17);
}

void jxSysData_InitNetworkType(JX_SYSDATAwH_NETWORK_TYPE* image)
{
    if (!image) return;
    Clear(image);
    image->m_NetworkType = 0;
}

void jxSysData_InitNetwork(JX_SYSDATAwH_NETWORK* image)
{
    if (!image) return;
    Clear(image);
    image->m_Flag = 1;
}

void jxSysData_InitNetwork0(JX_SYSDATAwH_NETWORK* image)
{
    if (image) InitNetworkAt(image, 0);
}

void jxSysData_InitNetwork1(JX_SYSDATAwH_NETWORK* image)
{
    if (image) InitNetworkAt(image, 1);
}

void jxSysData_InitCredit(JX_SYSDATAwH_CREDIT* image)
{
    if (!image) return;
    Clear(image);
    // The values are positional, so they must follow the field order of JX_CREDIT_CONFIG.
    static constexpr JX_CREDIT_CONFIG kConfig = {99, 9, 4, 0, 1, 0, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
    image->m_Config = kConfig;
}

void jxSysData_InitBackup(JX_SYSDATAwH_BACKUP* image)
{
    if (!image) return;
    Clear(image);
    // Clear left each player's Base at 0; the default is 1.
    for (JX_CREDIT_PDATA& p : image->m_CreditData.Player) p.Base = 1;
}

// These two ask for a real image, as their callers always have one; a null
// one is still refused rather than written through.
void jxSysData_InitBootIdCrc(JX_SYSDATAwH_BOOTID_CRC* image)
{
    if (!image) return;
    Clear(image);
}

void jxSysData_InitAlpbCardId(JX_SYSDATAwH_ALPB_CARDID* image)
{
    if (!image) return;
    Clear(image);
    memset(image->m_CardId, 0xFF, sizeof image->m_CardId);
}

PxSint32 jxSysDataGetResolution(PxUint32 type, PxSint32* width, PxSint32* height)
{
    if (!width && !height) return -1;
    static const PxSint32 kSizes[8][2] = {{640, 480},  {800, 600},  {1024, 768}, {1280, 1024},
                                          {800, 480},  {1024, 600}, {1280, 768}, {1360, 768}};
    const PxUint32 t = type & 0xFFu;
    // Type 0x105 is cut to 5 and gives 1024 x 600; type 8 is past the table and falls back to
    // entry 0.
    const PxSint32* size = kSizes[t < 8 ? t : 0];
    if (width) *width = size[0];
    if (height) *height = size[1];
    return 0;
}
