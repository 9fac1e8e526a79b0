// Backup records: fixed-size images kept twice (a primary and a copy) in the
// main board's EEPROM or the base board's battery-backed SRAM. Each stored
// image may begin with a CRC-32 word (little-endian, over the rest of the
// image) and an 8-byte identifier field; the payload follows.
#pragma once
#include "PxTypes.h"

extern const char* jxBackupVersion;
extern PxSint32 jxBackupDebugLevel;   // messages at 1 or more; nothing raises it

// Error codes. -1 to -9 are the EEPROM driver's own, passed through.
enum : PxSint32 {
    JX_BACKUP_ERR_NULL = -11,
    JX_BACKUP_ERR_SRAM = -12,
    JX_BACKUP_ERR_ADDRESS = -13,
    JX_BACKUP_ERR_CRC = -14,
    JX_BACKUP_ERR_ID = -15,
    JX_BACKUP_ERR_UNSUPPORTED = -16,
};

struct JX_BACKUP_DEVINFO {
    PxUint32 m_Size;
    PxUint32 m_Align;   // a power of two; addresses and lengths are multiples of it
    PxSint32 (*m_pfRead)(PxUint32 address, void* dst, PxUint32 length);
    PxSint32 (*m_pfWrite)(const void* src, PxUint32 address, PxUint32 length);
    PxSint32 (*m_pfCopy)(PxUint32 source, PxUint32 destination, PxUint32 length);
};

extern const JX_BACKUP_DEVINFO jxBackupDevInfo_MbEeprom;
extern const JX_BACKUP_DEVINFO jxBackupDevInfo_BbBuSram;
extern const JX_BACKUP_DEVINFO jxBackupDevInfo_BbBuSram_2M;
extern const JX_BACKUP_DEVINFO jxBackupDevInfo_BbEeprom;

struct JX_BACKUP_RECORD {
    const JX_BACKUP_DEVINFO* m_pDevInfo;
    PxUint32 m_StartAdr;
    PxUint32 m_Size;        // whole image, CRC word and identifier included
    PxSint32 m_bCrc;
    PxSint32 m_bUniqId;
    char     m_strUniqId[8];
};
// A duplicated record: element 0 the primary, element 1 the copy.
typedef JX_BACKUP_RECORD JX_BACKUP_RECORD_DUP[2];

PxSint32 jxBackupWrapper_BbBuSramRead(PxUint32 address, void* dst, PxUint32 length);
PxSint32 jxBackupWrapper_BbBuSramWrite(const void* src, PxUint32 address, PxUint32 length);

// What keeps a device's bytes, as the installed host names it (a simulated
// cabinet's file); "the main board's EEPROM" and the like without a host.
const char* jxBackupDeviceName(const JX_BACKUP_DEVINFO* device);

PxSint32 jxBackupInit();
PxSint32 jxBackupExit();
PxSint32 jxBackupIsValidAddress(const JX_BACKUP_DEVINFO* device, PxUint32 address, PxUint32 length);
PxSint32 jxBackupRead(const JX_BACKUP_DEVINFO* device, PxUint32 address, void* dst, PxUint32 length);
PxSint32 jxBackupWrite(const JX_BACKUP_DEVINFO* device, const void* src, PxUint32 address, PxUint32 length);
PxSint32 jxBackupCopy(const JX_BACKUP_DEVINFO* device, PxUint32 source, PxUint32 destination, PxUint32 length);

// The image buffers hold m_Size bytes.
PxSint32 jxBackupRecordValidate(const JX_BACKUP_RECORD* record, void* image);
PxSint32 jxBackupRecordCheckValid(const JX_BACKUP_RECORD* record, const void* image);
PxSint32 jxBackupRecordRead(const JX_BACKUP_RECORD* record, void* image);
PxSint32 jxBackupRecordWrite(void* image, const JX_BACKUP_RECORD* record);
PxSint32 jxBackupRecordReadDup(const JX_BACKUP_RECORD* dup, void* image);
PxSint32 jxBackupRecordReadDup_(const JX_BACKUP_RECORD* dup, void* image);
PxSint32 jxBackupRecordWriteDup(void* image, const JX_BACKUP_RECORD* dup);
PxSint32 jxBackupRecordCopy(const JX_BACKUP_RECORD* source, const JX_BACKUP_RECORD* destination);

// At most room - 1 characters, unprintable ones as '?', then a NUL.
void jxBackupCopyString(const char* source, char* destination, PxUint32 room);
