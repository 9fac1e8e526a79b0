// The main board's serial EEPROM (8 KiB, 16-bit addressing, 16-byte pages)
// on the I2C adapter "/dev/i2c/0" at slave address 0x57, spoken to through
// SMBus transfers. The device backing the system records in the EEPROM.
#pragma once
#include "PxTypes.h"

class JxDevice;

extern const char* jxEepromVersion;
extern PxSint32 jxEepromDebugLevel;   // messages at 1 or more; nothing raises it

// ---- the adapter's driver interface (as the I2C driver defines it) --------------------------
enum : PxUint32 {
    JX_I2C_SLAVE = 0x0703u,        // select the slave address (value argument)
    JX_I2C_FUNCS = 0x0705u,        // the adapter's function bits (PxUint64 out)
    JX_I2C_SMBUS = 0x0720u,        // one SMBus transfer (JX_I2C_SMBUS_IOCTL_DATA)
    JX_BLK_FLSBUF = 0x1261u,       // flush the buffers before a read
};
enum : PxUint32 {
    JX_I2C_FUNC_SMBUS_READ_BYTE = 0x00020000u,
    JX_I2C_FUNC_SMBUS_WRITE_BYTE_DATA = 0x00100000u,
    JX_I2C_FUNC_SMBUS_WRITE_WORD_DATA = 0x00400000u,
    JX_I2C_FUNC_SMBUS_READ_I2C_BLOCK = 0x04000000u,
    JX_I2C_FUNC_SMBUS_WRITE_I2C_BLOCK = 0x08000000u,
};
enum : PxUint8 { JX_I2C_SMBUS_WRITE = 0, JX_I2C_SMBUS_READ = 1 };
enum : PxUint32 {
    JX_I2C_SMBUS_BYTE = 1,
    JX_I2C_SMBUS_BYTE_DATA = 2,
    JX_I2C_SMBUS_WORD_DATA = 3,
    JX_I2C_SMBUS_BLOCK_DATA = 5,
    JX_I2C_SMBUS_I2C_BLOCK_DATA = 6,
};
constexpr PxUint32 JX_I2C_SMBUS_BLOCK_MAX = 32;
constexpr PxUint8 JX_EEPROM_SLAVE = 0x57;
constexpr PxUint32 JX_EEPROM_SIZE = 0x2000;
constexpr PxUint32 JX_EEPROM_PAGE = 16;

// A byte, a 16-bit word, or a length byte followed by up to 32 bytes (and
// room for a PEC byte).
union JX_I2C_SMBUS_DATA {
    PxUint8  byte;
    PxUint16 word;
    PxUint8  block[JX_I2C_SMBUS_BLOCK_MAX + 2];
};
// One transfer request; in process only, so it holds a native pointer.
struct JX_I2C_SMBUS_IOCTL_DATA {
    PxUint8  read_write;
    PxUint8  command;
    PxUint32 size;
    JX_I2C_SMBUS_DATA* data;
};

struct JX_EEPROM_CONTEXT {
    PxSint32   initialised;
    JxDevice*  device;          // the open adapter, null when closed
    PxUint32   capabilities;    // the adapter's function bits
    PxUint32   writePause;      // µs after each successful write ("i2csleep")
    PxUint32   flushBeforeRead; // "enableflush"
    PxUint32   pageWrite;       // "enablepagewrite"
};
extern JX_EEPROM_CONTEXT jxEepromContext;

PxSint32 jxEepromInit();    // 0; -1 no device; -2 capability missing or request refused
PxSint32 jxEepromExit();    // 0
void     jxEepromSetWorkaround(const char* keyword, PxSint32 value);
PxSint32 jxEepromRead(PxUint32 address, void* buffer, PxUint32 count);          // 0, -1, -3, -4
PxSint32 jxEepromWrite(const void* buffer, PxUint32 address, PxUint32 count);   // 0, -1, -5
PxSint32 jxEepromCopy(PxUint32 source, PxUint32 destination, PxUint32 count);   // 0 or the first error

// ---- SMBus transfers: 0, or -6 when the driver refuses ---------------------------------------
PxSint32 jxEepromSmbusAccess(JxDevice* device, PxUint8 readWrite, PxUint8 command, PxUint32 size,
                             JX_I2C_SMBUS_DATA* data);
PxSint32 jxEepromReadByte(JxDevice* device, PxUint8* value);
PxSint32 jxEepromWriteByte(JxDevice* device, PxUint8 value);
PxSint32 jxEepromReadByteData(JxDevice* device, PxUint8 command, PxUint8* value);
PxSint32 jxEepromWriteByteData(JxDevice* device, PxUint8 command, PxUint8 value);
PxSint32 jxEepromReadWordData(JxDevice* device, PxUint8 command, PxUint16* value);
PxSint32 jxEepromWriteWordData(JxDevice* device, PxUint8 command, PxUint16 value);
// Block reads return the byte count (at most 32) or -6; `values` holds 32 bytes.
PxSint32 jxEepromReadBlockData(JxDevice* device, PxUint8 command, PxUint8* values);
PxSint32 jxEepromWriteBlockData(JxDevice* device, PxUint8 command, PxUint8 length, const PxUint8* values);
PxSint32 jxEepromReadI2cBlock(JxDevice* device, PxUint8 command, PxUint8 length, PxUint8* values);
PxSint32 jxEepromWriteI2cBlock(JxDevice* device, PxUint8 command, PxUint8 length, const PxUint8* values);

// ---- the M24Cxx protocol ----------------------------------------------------------------------
PxSint32 jxEepromM24CxxSetCurrentAddress(JxDevice* device, PxUint32 address);              // 0 or -3
PxSint32 jxEepromM24CxxReadCurrentAddress(JxDevice* device, PxUint8* value);               // 0 or -4
PxSint32 jxEepromM24CxxReadRandomAddress(JxDevice* device, PxUint32 address, PxUint8* value);
PxSint32 jxEepromM24CxxWriteByte(JxDevice* device, PxUint32 address, PxUint8 value);       // 0 or -5
PxSint32 jxEepromM24CxxWriteBytes(JxDevice* device, PxUint32 address, PxUint32 count, const PxUint8* src);
// At most 16 bytes, not crossing a 16-byte boundary.
PxSint32 jxEepromM24CxxWritePage(JxDevice* device, PxUint32 address, PxUint32 count, const PxUint8* src);
PxSint32 jxEepromM24CxxWritePages(JxDevice* device, PxUint32 address, PxUint32 count, const PxUint8* src);
