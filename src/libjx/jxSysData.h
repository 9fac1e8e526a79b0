// The cabinet-wide system records every game on the platform shares: the
// board's identity, the network settings, the credit configuration, the
// credit data and coin bookkeeping, boot-id CRCs and a card id. Each is a
// duplicated backup record with a CRC word and no identifier; the stored
// layouts below are fixed (packed, little-endian).
#pragma once
#include "PxTypes.h"
#include "jxBackup.h"
#include "jxCredit.h"

#include <cstddef>

extern const char* jxSysDataVersion;
extern PxSint32 jxSysDataDebugLevel;   // unused

// The CRC word of a default image until the backup write replaces it.
constexpr PxUint32 JX_SYSDATA_CRC_MARKER = 0x5555AAAAu;
// Platform settings: the default addresses of the two Ethernet ports, in
// network byte order as stored (192.168.100.20 and .21).
constexpr PxUint8 JX_SYSDATA_ETH0_DEFAULT[4] = {192, 168, 100, 20};

struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_STATIC {
    PxUint32 m_Crc;
    PxUint8  Rsv04[9];
    PxUint8  m_ModelType;
    PxUint8  m_Region;          // 0, 1, 2
    char     m_strSerialId[17];
};
static_assert(sizeof(JX_SYSDATAwH_STATIC) == 32);
static_assert(offsetof(JX_SYSDATAwH_STATIC, m_ModelType) == 13 && offsetof(JX_SYSDATAwH_STATIC, m_strSerialId) == 15);

struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_NETWORK_TYPE {
    PxUint32 m_Crc;
    PxUint8  Rsv04[8];
    PxUint32 m_NetworkType;
};
static_assert(sizeof(JX_SYSDATAwH_NETWORK_TYPE) == 16);
static_assert(offsetof(JX_SYSDATAwH_NETWORK_TYPE, m_NetworkType) == 12);

// Addresses in network byte order.
struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_NETWORK {
    PxUint32 m_Crc;
    PxUint8  Rsv04[4];
    PxUint32 m_Flag;          // bit 0: the address comes from DHCP
    PxUint32 m_IpAddress;
    PxUint32 m_SubnetMask;
    PxUint32 m_Gateway;
    PxUint32 m_PrimaryDns;
    PxUint32 m_SecondaryDns;
};
static_assert(sizeof(JX_SYSDATAwH_NETWORK) == 32);
static_assert(offsetof(JX_SYSDATAwH_NETWORK, m_Flag) == 8 && offsetof(JX_SYSDATAwH_NETWORK, m_SecondaryDns) == 28);

struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_CREDIT {
    PxUint32 m_Crc;
    PxUint8  Rsv04[28];
    JX_CREDIT_CONFIG m_Config;
};
static_assert(sizeof(JX_SYSDATAwH_CREDIT) == 64);
static_assert(offsetof(JX_SYSDATAwH_CREDIT, m_Config) == 32);

struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_BACKUP {
    PxUint32 m_Crc;
    PxUint8  Rsv04[8];
    JX_CREDIT_DATA m_CreditData;
    JX_CREDIT_BOOKKEEPING m_Bookkeeping;
};
static_assert(sizeof(JX_SYSDATAwH_BACKUP) == 96);
static_assert(offsetof(JX_SYSDATAwH_BACKUP, m_CreditData) == 12 && offsetof(JX_SYSDATAwH_BACKUP, m_Bookkeeping) == 32);

struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_BOOTID_CRC {
    PxUint32 m_Crc;
    PxUint8  Rsv04[4];
    PxUint32 m_BootIdCrc[10];
};
static_assert(sizeof(JX_SYSDATAwH_BOOTID_CRC) == 48);
static_assert(offsetof(JX_SYSDATAwH_BOOTID_CRC, m_BootIdCrc) == 8);

struct __attribute__((packed, aligned(4))) JX_SYSDATAwH_ALPB_CARDID {
    PxUint32 m_Crc;
    PxUint8  Rsv04[4];
    PxUint8  m_CardId[8];
};
static_assert(sizeof(JX_SYSDATAwH_ALPB_CARDID) == 16);
static_assert(offsetof(JX_SYSDATAwH_ALPB_CARDID, m_CardId) == 8);

extern const JX_BACKUP_RECORD jxSysDataRecord_Static[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_NetworkType[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_Eth0[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_Eth1[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_Credit[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_BootIdCrc[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_AlpbCardId[2];
extern const JX_BACKUP_RECORD jxSysDataRecord_Backup[2];

// Default images: the whole image zeroed, the marker in the CRC word and the
// fields set. A null image is ignored.
void jxSysData_InitStatic(JX_SYSDATAwH_STATIC* image);
void jxSysData_InitNetworkType(JX_SYSDATAwH_NETWORK_TYPE* image);
void jxSysData_InitNetwork(JX_SYSDATAwH_NETWORK* image);
void jxSysData_InitNetwork0(JX_SYSDATAwH_NETWORK* image);
void jxSysData_InitNetwork1(JX_SYSDATAwH_NETWORK* image);
void jxSysData_InitCredit(JX_SYSDATAwH_CREDIT* image);
void jxSysData_InitBackup(JX_SYSDATAwH_BACKUP* image);
void jxSysData_InitBootIdCrc(JX_SYSDATAwH_BOOTID_CRC* image);
void jxSysData_InitAlpbCardId(JX_SYSDATAwH_ALPB_CARDID* image);

// The screen size of a resolution type (its low 8 bits; unknown types give
// 640 x 480). Either pointer may be null; -1 when both are.
PxSint32 jxSysDataGetResolution(PxUint32 type, PxSint32* width, PxSint32* height);
