// Base-board commands: a request function per command (returns the id or a
// negative error) and, where the command answers, a return function (single
// poll unless noted: above 0 done, 0 not yet, below 0 failed). Composite
// operations fetch and rewrite larger data through the window.
#pragma once
#include "PxTypes.h"

#include <cstddef>

// Command codes (bits 0-23 of word 0).
enum : PxUint32 {
    BC_CMD_SYS_INIT        = 0x110,
    BC_CMD_SYS_INFO        = 0x120,
    BC_CMD_SYS_FLASH_WRITE = 0x180,
    BC_CMD_JVS_SENSE       = 0x210,
    BC_CMD_JVS_UPDATE      = 0x220,
    BC_CMD_EEPROM_WRITE    = 0x360,
    BC_CMD_EEPROM_READ     = 0x370,
    BC_CMD_CHEAT_INIT      = 0x410,
    BC_CMD_CHEAT_START     = 0x430,
    BC_CMD_CHEAT_STOP      = 0x440,
    BC_CMD_LOG_RESTORE_SECTOR     = 0x810,
    BC_CMD_LOG_ERASE_USED_SECTOR  = 0x820,
    BC_CMD_LOG_PUT_LOG            = 0x830,
    BC_CMD_LOG_GET_LOG            = 0x840,
    BC_CMD_LOG_GET_LOG_NUM        = 0x850,
    BC_CMD_LOG_GET_FREE_LOG_NUM   = 0x860,
    BC_CMD_LOG_GET_TOTAL_LOG_NUM  = 0x870,
    BC_CMD_LOG_ERASE_LOG          = 0x880,
    BC_CMD_LOG_ERASE_USED_SECTOR2 = 0x890,
    BC_CMD_LOG_ERASE_USED_SECTOR2_LOGICAL = 0x8A0,
    BC_CMD_TEST_ETHER      = 0xE30,
    BC_CMD_TEST_USB        = 0xE40,
    BC_CMD_TEST_UART1      = 0xE50,
    BC_CMD_TEST_UART2      = 0xE60,
    BC_CMD_DEBUG_COMMAND   = 0xF10,
    BC_CMD_DBG_MEM_COPY    = 0xF60,
};

// JVS sense states (result word 0 of BC_CMD_JVS_SENSE).
enum : PxUint32 {
    BC_JVS_SENSE_ADDRESSED = 1,   // every node has its address
    BC_JVS_SENSE_NO_BOARD  = 2,   // no I/O board on the bus
    BC_JVS_SENSE_PENDING   = 3,   // a node without an address is present
};

// Board addresses of the flash parameter block and the two property areas.
constexpr PxUint32 BC_FLASH_PARAM_ADDRESS = 0xFFFF0000u;
constexpr PxUint32 BC_FLASH_PARAM_OFFSET = 0x3F0000u;
constexpr PxUint32 BC_FLASH_PARAM_SIZE = 0x10000u;
constexpr PxUint32 BC_PROPERTY_AREA1 = 0xFFC10000u;
constexpr PxUint32 BC_PROPERTY_AREA2 = 0xFFF10000u;

// The base board's system information (command 0x120), 240 bytes. The words
// at 32, 36, 40, 64, 68 and 72 are byte-reversed after the copy.
#pragma pack(push, 1)
struct BC_SYS_INFO {
    PxUint8  Reserved00[12];
    PxUint32 FirmSelect;        // 12: non-zero: the running firmware's block is at 64
    PxUint8  Reserved16[16];
    PxUint8  BootVersion[32];   // 32: major, minor, ...
    PxUint8  FirmVersion[32];   // 64: major, minor, ...
    char     SerialId[16];      // 96: not necessarily NUL-terminated
    PxUint8  Reserved112[128];
};
#pragma pack(pop)
static_assert(sizeof(BC_SYS_INFO) == 240);
static_assert(offsetof(BC_SYS_INFO, FirmSelect) == 12 && offsetof(BC_SYS_INFO, BootVersion) == 32 &&
              offsetof(BC_SYS_INFO, FirmVersion) == 64 && offsetof(BC_SYS_INFO, SerialId) == 96);

struct BC_BASEBOARD_PROPERTY {
    char     IdString[32];   // flash block 0x110..0x12F, bytes with bit 7 set read as 0
    PxUint8  MacAddress[6];  // flash block 0x100
    PxUint32 Word[4];        // 0xC0/0xC4 of area 1, then 0xC0/0xC4 of area 2
};

#pragma pack(push, 1)
struct BC_NETWORK_PROPERTY {
    PxUint32 NetworkWord;    // 0
    PxUint8  IpAddress[4];   // 4
    PxUint8  Netmask[4];     // 8
    PxUint8  Field[12];      // 12: three further 4-byte fields, kept as they are
};
#pragma pack(pop)
static_assert(sizeof(BC_NETWORK_PROPERTY) == 24 && offsetof(BC_NETWORK_PROPERTY, IpAddress) == 4 &&
              offsetof(BC_NETWORK_PROPERTY, Netmask) == 8);

// Boot-line settings of the network write. The texts are the system's
// settings; the user name and password are never logged.
struct BC_BOOT_SETTINGS {
    char HostName[64];
    char HostAddress[32];
    char ImageName[64];      // under target/config/ads827x/ on the boot host
    char UserName[32];
    char Password[64];
};
void bcCmdSetBootSettings(const BC_BOOT_SETTINGS* settings);   // null clears them

// ---- system ----------------------------------------------------------------------------
PxSint32 bcCmdSysInitReq();
PxSint32 bcCmdSysInitRet(PxSint32 id, PxUint32* word0);
PxSint32 bcCmdSysInfoGet(BC_SYS_INFO* info);             // 1 filled, 0 failed
PxSint32 bcCmdSysFlashWrite(PxUint32 flashOffset, PxUint32 shmOffset, PxUint32 count, PxUint32 fourth);
PxSint32 bcCmdSysBaseboardPropertyRead(BC_BASEBOARD_PROPERTY* property);
PxSint32 bcCmdSysMacWrite(const PxUint8* mac);                            // 1 once the flash took the block
PxSint32 bcCmdSysNetworkPropertyRead(BC_NETWORK_PROPERTY* property);
PxSint32 bcCmdSysNetworkPropertyWrite(const BC_NETWORK_PROPERTY* property);   // 1 once the flash took the block
// Builds the boot line of the network write into 256 bytes (byte 255 zero).
void     bcCmdMakeBootLine(const BC_NETWORK_PROPERTY* property, char* line256);

// ---- JVS line --------------------------------------------------------------------------
PxSint32 bcCmdJvsSenseReq();
PxSint32 bcCmdJvsSenseRet(PxSint32 id, PxUint32* state);
PxSint32 bcCmdJvsSense(PxUint32* state);                 // waits
PxSint32 bcCmdJvsUpdateReq(PxUint32 requestOffset, PxUint32 requestLength, PxUint32 replyOffset, PxUint32 replySize);
PxSint32 bcCmdJvsUpdateRet(PxSint32 id, PxUint32* replyOffset, PxUint32* replyLength);  // -22 for null

// ---- memory and EEPROM -------------------------------------------------------------------
PxSint32 bcCmdMemReadReq(PxUint32 shmOffset, PxUint32 boardAddress, PxUint32 count);  // -1 misaligned
PxSint32 bcCmdMemReadRet(PxSint32 id);
PxSint32 bcCmdMemEepromWriteReq(PxUint32 a1, PxUint32 a2, PxUint32 a3);
PxSint32 bcCmdMemEepromWriteRet(PxSint32 id);
PxSint32 bcCmdMemEepromWrite(PxUint32 a1, PxUint32 a2, PxUint32 a3);   // 1 or 0
PxSint32 bcCmdMemEepromReadReq(PxUint32 a1, PxUint32 a2, PxUint32 a3);
PxSint32 bcCmdMemEepromReadRet(PxSint32 id);
PxSint32 bcCmdMemEepromRead(PxUint32 a1, PxUint32 a2, PxUint32 a3);    // 1 or 0

// ---- cheat, debug ----------------------------------------------------------------------------
PxSint32 bcCmdCheatInitReq();
PxSint32 bcCmdCheatStartReq(PxUint32 a1, PxUint32 a2);
PxSint32 bcCmdCheatStopReq();
PxSint32 bcCmdDebugCommandReq(PxUint32 a1, PxUint32 a2);
PxSint32 bcCmdDbgMemCopyReq(PxUint32 dst, PxUint32 src, PxUint32 count);
PxSint32 bcCmdDbgMemCopyRet(PxSint32 id, PxUint32* w0, PxUint32* w1, PxUint32* w2);

// ---- log (k points to two words) ----------------------------------------------------------------
#define BC_CMD_LOG_ARGS PxUint32 a1, PxUint32 a2, PxUint32 a3, const PxUint32* k, PxUint32 a5, PxUint32 a6
PxSint32 bcCmdLogRestoreSectorReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogRestoreSectorRet(PxSint32 id, PxUint32* w0);
PxSint32 bcCmdLogEraseUsedSectorReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogEraseUsedSectorRet(PxSint32 id, PxUint32* w0);
PxSint32 bcCmdLogPutLogReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogPutLogRet(PxSint32 id, PxUint32* w0);
PxSint32 bcCmdLogGetLogReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogGetLogRet(PxSint32 id, PxUint32* w0, PxUint32* w1);
PxSint32 bcCmdLogGetLogNumReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogGetLogNumRet(PxSint32 id, PxUint32* w0, PxUint32* w1);
PxSint32 bcCmdLogGetFreeLogNumReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogGetFreeLogNumRet(PxSint32 id, PxUint32* w0, PxUint32* w1);
PxSint32 bcCmdLogGetTotalLogNumReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogGetTotalLogNumRet(PxSint32 id, PxUint32* w0, PxUint32* w1);
PxSint32 bcCmdLogEraseLogReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogEraseLogRet(PxSint32 id, PxUint32* w0);
PxSint32 bcCmdLogEraseUsedSector2Req(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogEraseUsedSector2Ret(PxSint32 id, PxUint32* w0);
PxSint32 bcCmdLogEraseUsedSector2LogicalReq(BC_CMD_LOG_ARGS);
PxSint32 bcCmdLogEraseUsedSector2LogicalRet(PxSint32 id, PxUint32* w0);

// ---- self-tests (1 passed, 0 failed or not sent) --------------------------------------------------
PxSint32 bcCmdTestEtherReq();
PxSint32 bcCmdTestEtherRet(PxSint32 id);
PxSint32 bcCmdTestEther();
PxSint32 bcCmdTestUsbReq();
PxSint32 bcCmdTestUsbRet(PxSint32 id);
PxSint32 bcCmdTestUsb();
PxSint32 bcCmdTestUart1Req();
PxSint32 bcCmdTestUart1Ret(PxSint32 id);
PxSint32 bcCmdTestUart1();
PxSint32 bcCmdTestUart2Req();
PxSint32 bcCmdTestUart2Ret(PxSint32 id);
PxSint32 bcCmdTestUart2();
PxSint32 bcCmdTestSdramSetup();
PxSint32 bcCmdTestSdramResult();
