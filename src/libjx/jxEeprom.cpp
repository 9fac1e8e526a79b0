// Main-board EEPROM over SMBus transfers.
// Sections: [start] [smbus] [m24cxx] [read write copy]
#include "jxEeprom.h"
#include "harw/PxClock.h"
#include "jxHost.h"
#include "jxMessage.h"
#include "jxMisc.h"

#include <cstring>

// Reads, writes and copies bytes of a serial EEPROM by turning each request into SMBus ioctl calls
// on one adapter handle. Init opens the handle, checks the adapter, selects the slave and fills
// the shared context. The read, write and copy calls take the handle and the workaround flags from
// that context, while the lower layers get the device as an argument. Data passes down from these
// calls through the M24Cxx protocol steps to the SMBus wrappers, which all end in
// jxEepromSmbusAccess. Error codes travel back up unchanged from the protocol step that failed.
const char* jxEepromVersion = "\njxEeprom Ver.0.04 Build:" __DATE__ " " __TIME__ "\n";
PxSint32 jxEepromDebugLevel = 0;
JX_EEPROM_CONTEXT jxEepromContext = {0, nullptr, 0, 0, 1, 1};

namespace {

constexpr const char* kDevicePath = "/dev/i2c/0";
// A device busy with its write cycle refuses transfers; it is retried this long.
constexpr PxSint32 kBusyMicro = 10000;
// One bit for each transfer the protocol steps use: byte read for the current address, byte data
// to set the address, word data to write one byte, and I2C block to write a page.
constexpr PxUint32 kNeededFuncs = JX_I2C_FUNC_SMBUS_READ_BYTE | JX_I2C_FUNC_SMBUS_WRITE_BYTE_DATA |
                                  JX_I2C_FUNC_SMBUS_WRITE_WORD_DATA | JX_I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;

// The do-while wrapper makes the macro a single statement, so it can stand in an unbraced if. Its
// arguments are evaluated only when the debug level lets the message through.
#define EEPROM_MESSAGE(...) \
    do { if (jxEepromDebugLevel >= 1) jxMessagePrint(JX_MESSAGE_STDERR, __VA_ARGS__); } while (0)

// Restores the closed state: no device, no write pause, flushing and page writes on. Workarounds
// set earlier are lost, so they have to be set after jxEepromInit.
void ResetContext()
{
    jxEepromContext = JX_EEPROM_CONTEXT{0, nullptr, 0, 0, 1, 1};
}

void CloseDevice(JxDevice* device)
{
    if (JxHost* host = jxHostGet()) host->CloseDevice(device);
}

// Repeats a transfer while it fails within the busy time, then tries once
// more. A closed device can never become ready, so it is not waited for.
template <typename Transfer>
bool BusyRetry(JxDevice* device, Transfer transfer)
{
    if (!device) return false;
    timeval start, now;
    jxTimerGet(&start);
    for (;;) {
        // Any failure counts as busy, since the driver's result is reduced to zero or not. A
        // permanent fault therefore costs the full 10000 µs before it is reported.
        if (transfer() == 0) return true;
        jxTimerGet(&now);
        // The last try covers a caller that was held up between its failed transfer and the clock
        // reading: the device may have become ready in the meantime.
        if (jxTimerDiffUsec(&start, &now) >= kBusyMicro) return transfer() == 0;
    }
}

void WritePause()
{
    if (jxEepromContext.writePause) PxClockSleepMicro(jxEepromContext.writePause);
}

}  // namespace

// ---- [start] --------------------------------------------------------------------------------
PxSint32 jxEepromInit()
{
    ResetContext();
    JxHost* host = jxHostGet();
    JxDevice* device = host ? host->OpenDevice(kDevicePath) : nullptr;
    if (!device) {
        EEPROM_MESSAGE("jxEepromInit: open failed.\n");
        return -1;
    }
    PxUint64 funcs = 0;
    // The driver writes the function bits through the pointer, which is passed as an integer
    // because Ioctl takes a plain value argument.
    if (device->Ioctl(JX_I2C_FUNCS, uintptr_t(&funcs)) < 0) {
        EEPROM_MESSAGE("jxEepromInit: ioctl(func) failed.\n");
        host->CloseDevice(device);
        return -2;
    }
    if ((funcs & kNeededFuncs) != kNeededFuncs) {
        host->CloseDevice(device);
        return -2;
    }
    // The slave address stays selected on the open handle, which is why the later transfer
    // requests carry none.
    if (device->Ioctl(JX_I2C_SLAVE, JX_EEPROM_SLAVE) < 0) {
        EEPROM_MESSAGE("jxEepromInit: ioctl(port) failed.\n");
        host->CloseDevice(device);
        return -2;
    }
    // The context is filled in after every check has passed, so a failed init leaves the device
    // null and later transfers are refused.
    jxEepromContext.device = device;
    jxEepromContext.capabilities = PxUint32(funcs);
    jxEepromContext.initialised = 1;
    // This stores the masked bit itself rather than 1; jxEepromWrite tests it just for non-zero.
    // It replaces the default of 1 set by the reset.
    jxEepromContext.pageWrite = PxUint32(funcs) & JX_I2C_FUNC_SMBUS_READ_I2C_BLOCK;
    return 0;
}

PxSint32 jxEepromExit()
{
    if (jxEepromContext.device) CloseDevice(jxEepromContext.device);
    ResetContext();
    return 0;
}

void jxEepromSetWorkaround(const char* keyword, PxSint32 value)
{
    if (keyword && strcmp(keyword, "i2csleep") == 0) {
        jxEepromContext.writePause = PxUint32(value);
    } else if (keyword && strcmp(keyword, "enableflush") == 0) {
        jxEepromContext.flushBeforeRead = PxUint32(value);
    } else if (keyword && strcmp(keyword, "enablepagewrite") == 0) {
        jxEepromContext.pageWrite = PxUint32(value);
    } else {
        // Printed whatever the debug level is, unlike the other messages here. The context is left
        // as it was.
        jxMessagePrint(JX_MESSAGE_STDERR, "jxEepromSetWorkaround: Invalid workaround keyword, %s.\n",
                       keyword ? keyword : "(null)");
    }
}

// ---- [smbus] --------------------------------------------------------------------------------
PxSint32 jxEepromSmbusAccess(JxDevice* device, PxUint8 readWrite, PxUint8 command, PxUint32 size,
                             JX_I2C_SMBUS_DATA* data)
{
    // The wrappers rely on this check: with a closed device they all return -6 without reaching
    // the driver.
    if (!device) return -6;
    JX_I2C_SMBUS_IOCTL_DATA request{readWrite, command, size, data};
    return device->Ioctl(JX_I2C_SMBUS, uintptr_t(&request)) < 0 ? -6 : 0;
}

PxSint32 jxEepromReadByte(JxDevice* device, PxUint8* value)
{
    JX_I2C_SMBUS_DATA data{};
    // A plain byte read sends no command, so the 0 is a filler. The device answers with the byte
    // at its own current address.
    if (jxEepromSmbusAccess(device, JX_I2C_SMBUS_READ, 0, JX_I2C_SMBUS_BYTE, &data) != 0) return -6;
    if (value) *value = data.byte;
    return 0;
}

PxSint32 jxEepromWriteByte(JxDevice* device, PxUint8 value)
{
    // The driver puts a one-byte write's command field on the wire; there is
    // no data buffer.
    return jxEepromSmbusAccess(device, JX_I2C_SMBUS_WRITE, value, JX_I2C_SMBUS_BYTE, nullptr);
}

PxSint32 jxEepromReadByteData(JxDevice* device, PxUint8 command, PxUint8* value)
{
    JX_I2C_SMBUS_DATA data{};
    if (jxEepromSmbusAccess(device, JX_I2C_SMBUS_READ, command, JX_I2C_SMBUS_BYTE_DATA, &data) != 0) return -6;
    if (value) *value = data.byte;
    return 0;
}

PxSint32 jxEepromWriteByteData(JxDevice* device, PxUint8 command, PxUint8 value)
{
    JX_I2C_SMBUS_DATA data{};
    data.byte = value;
    return jxEepromSmbusAccess(device, JX_I2C_SMBUS_WRITE, command, JX_I2C_SMBUS_BYTE_DATA, &data);
}

PxSint32 jxEepromReadWordData(JxDevice* device, PxUint8 command, PxUint16* value)
{
    JX_I2C_SMBUS_DATA data{};
    if (jxEepromSmbusAccess(device, JX_I2C_SMBUS_READ, command, JX_I2C_SMBUS_WORD_DATA, &data) != 0) return -6;
    if (value) *value = data.word;
    return 0;
}

PxSint32 jxEepromWriteWordData(JxDevice* device, PxUint8 command, PxUint16 value)
{
    JX_I2C_SMBUS_DATA data{};
    data.word = value;
    return jxEepromSmbusAccess(device, JX_I2C_SMBUS_WRITE, command, JX_I2C_SMBUS_WORD_DATA, &data);
}

namespace {
// A block reply's length byte comes from the device: bound it before copying.
PxSint32 ReadBlock(JxDevice* device, PxUint8 command, PxUint32 size, PxUint8 length, PxUint8* values)
{
    JX_I2C_SMBUS_DATA data{};
    // For an I2C block read this tells the driver how many bytes to fetch. For an SMBus block read
    // the device supplies the length, so the caller passes 0.
    data.block[0] = length;
    if (jxEepromSmbusAccess(device, JX_I2C_SMBUS_READ, command, size, &data) != 0) return -6;
    const PxUint8 n = data.block[0] > JX_I2C_SMBUS_BLOCK_MAX ? PxUint8(JX_I2C_SMBUS_BLOCK_MAX) : data.block[0];
    if (values) memcpy(values, &data.block[1], n);
    // The count is never negative, so callers can tell it from the -6 of a failed transfer.
    return n;
}

PxSint32 WriteBlock(JxDevice* device, PxUint8 command, PxUint32 size, PxUint8 length, const PxUint8* values)
{
    // Checked before the copy because the block has room for 32 data bytes after its length byte.
    // A null source is accepted when the length is 0.
    if (length > JX_I2C_SMBUS_BLOCK_MAX || (length && !values)) return -6;
    JX_I2C_SMBUS_DATA data{};
    data.block[0] = length;
    if (length) memcpy(&data.block[1], values, length);
    return jxEepromSmbusAccess(device, JX_I2C_SMBUS_WRITE, command, size, &data);
}
}  // namespace

PxSint32 jxEepromReadBlockData(JxDevice* device, PxUint8 command, PxUint8* values)
{
    return ReadBlock(device, command, JX_I2C_SMBUS_BLOCK_DATA, 0, values);
}

PxSint32 jxEepromWriteBlockData(JxDevice* device, PxUint8 command, PxUint8 length, const PxUint8* values)
{
    return WriteBlock(device, command, JX_I2C_SMBUS_BLOCK_DATA, length, values);
}

PxSint32 jxEepromReadI2cBlock(JxDevice* device, PxUint8 command, PxUint8 length, PxUint8* values)
{
    if (length > JX_I2C_SMBUS_BLOCK_MAX) length = JX_I2C_SMBUS_BLOCK_MAX;
    return ReadBlock(device, command, JX_I2C_SMBUS_I2C_BLOCK_DATA, length, values);
}

PxSint32 jxEepromWriteI2cBlock(JxDevice* device, PxUint8 command, PxUint8 length, const PxUint8* values)
{
    return WriteBlock(device, command, JX_I2C_SMBUS_I2C_BLOCK_DATA, length, values);
}

// ---- [m24cxx] -------------------------------------------------------------------------------
PxSint32 jxEepromM24CxxSetCurrentAddress(JxDevice* device, PxUint32 address)
{
    // The device expects the address high byte first. The command field goes out before the data,
    // so for 0x1234 the command is 0x12 and the data 0x34. With no byte following, the device
    // moves its address counter and stores nothing.
    const PxUint8 high = PxUint8(address >> 8), low = PxUint8(address);
    if (BusyRetry(device, [&] { return jxEepromWriteByteData(device, high, low); })) return 0;
    EEPROM_MESSAGE("jxEepromM24CxxSetCurrentAddress: error. (adr=%04X)\n", address);
    return -3;
}

PxSint32 jxEepromM24CxxReadCurrentAddress(JxDevice* device, PxUint8* value)
{
    // Not retried, unlike the address write: setting the address has already waited out a write
    // cycle.
    if (jxEepromReadByte(device, value) == 0) return 0;
    // The backslashes keep the question marks and the bracket from being read as a trigraph.
    EEPROM_MESSAGE("jxEepromM24CxxReadCurrentAddress: read error 2. (adr=?\?\?)\n");
    return -4;
}

PxSint32 jxEepromM24CxxReadRandomAddress(JxDevice* device, PxUint32 address, PxUint8* value)
{
    const PxSint32 r = jxEepromM24CxxSetCurrentAddress(device, address);
    if (r != 0) return r;
    return jxEepromM24CxxReadCurrentAddress(device, value);
}

PxSint32 jxEepromM24CxxWriteByte(JxDevice* device, PxUint32 address, PxUint8 value)
{
    const PxUint8 high = PxUint8(address >> 8);
    // SMBus sends a word low byte first, so the low address byte goes there and the value above
    // it. Writing 0xAB to 0x1234 gives command 0x12 and word 0xAB34, on the wire 0x12, 0x34, 0xAB.
    const PxUint16 word = PxUint16((address & 0xFFu) | (PxUint32(value) << 8));
    if (!BusyRetry(device, [&] { return jxEepromWriteWordData(device, high, word); })) {
        EEPROM_MESSAGE("jxEepromM24CxxWriteByte: write error. (adr=%04X)\n", address);
        return -5;
    }
    WritePause();
    return 0;
}

PxSint32 jxEepromM24CxxWriteBytes(JxDevice* device, PxUint32 address, PxUint32 count, const PxUint8* src)
{
    for (PxUint32 i = 0; i < count; ++i) {
        // Each byte starts its own write cycle, which the next call's retry waits out. On an error
        // the bytes before it stay written.
        const PxSint32 r = jxEepromM24CxxWriteByte(device, address + i, src[i]);
        if (r != 0) {
            EEPROM_MESSAGE("jxEepromM24CxxWriteBytes: write error. (adr=%04X)\n", address + i);
            return r;
        }
    }
    return 0;
}

PxSint32 jxEepromM24CxxWritePage(JxDevice* device, PxUint32 address, PxUint32 count, const PxUint8* src)
{
    // The device's address counter wraps inside the page: a longer write
    // would overwrite the page's first bytes.
    if (count > JX_EEPROM_PAGE - address % JX_EEPROM_PAGE) return -5;
    PxUint8 block[JX_EEPROM_PAGE + 1];
    block[0] = PxUint8(address);
    if (count) memcpy(block + 1, src, count);
    const PxUint8 high = PxUint8(address >> 8);
    // The low address byte travels as the first block byte, hence count + 1. That is at most 17,
    // within the 32-byte block limit.
    if (!BusyRetry(device, [&] { return jxEepromWriteI2cBlock(device, high, PxUint8(count + 1), block); })) {
        EEPROM_MESSAGE("jxEepromM24CxxWritePage: write error. (adr=%04X)\n", address);
        return -5;
    }
    WritePause();
    return 0;
}

PxSint32 jxEepromM24CxxWritePages(JxDevice* device, PxUint32 address, PxUint32 count, const PxUint8* src)
{
    while (count) {
        // The first piece runs to the page end and later ones start on a boundary. For 20 bytes at
        // 0x000C the pieces are 4 at 0x000C and 16 at 0x0010.
        PxUint32 piece = JX_EEPROM_PAGE - address % JX_EEPROM_PAGE;
        if (piece > count) piece = count;
        const PxSint32 r = jxEepromM24CxxWritePage(device, address, piece, src);
        if (r != 0) {
            EEPROM_MESSAGE("jxEepromM24CxxWritePages: write error. (adr=%04X)\n", address);
            return r;
        }
        address += piece;
        src += piece;
        count -= piece;
    }
    return 0;
}

// ---- [read write copy] ----------------------------------------------------------------------
PxSint32 jxEepromRead(PxUint32 address, void* buffer, PxUint32 count)
{
    if (!buffer) {
        EEPROM_MESSAGE("jxEepromRead: argument error.\n");
        return -1;
    }
    if (count == 0) return 0;
    JxDevice* device = jxEepromContext.device;
    // The address is set once. Each current-address read then moves the device's counter on by
    // one, so nothing else may address the device during the loop.
    const PxSint32 seek = jxEepromM24CxxSetCurrentAddress(device, address);
    if (seek != 0) {
        EEPROM_MESSAGE("jxEepromRead: seek error. (adr=%04X)\n", address);
        return seek;
    }
    PxUint8* out = static_cast<PxUint8*>(buffer);
    for (PxUint32 i = 0; i < count; ++i) {
        // The result is ignored, so an adapter that refuses the flush does not stop the read.
        if (jxEepromContext.flushBeforeRead && device) device->Ioctl(JX_BLK_FLSBUF, 0);
        const PxSint32 r = jxEepromM24CxxReadCurrentAddress(device, out + i);
        if (r != 0) {
            EEPROM_MESSAGE("jxEepromRead: read error. (adr=%04X)\n", address + i);
            return r;
        }
    }
    return 0;
}

PxSint32 jxEepromWrite(const void* buffer, PxUint32 address, PxUint32 count)
{
    if (!buffer) {
        EEPROM_MESSAGE("jxEepromWrite: argument error.\n");
        return -1;
    }
    const PxUint8* src = static_cast<const PxUint8*>(buffer);
    JxDevice* device = jxEepromContext.device;
    // Both paths give the same contents; the page path needs fewer transfers and write cycles.
    // With a closed device a non-zero count ends in -5, while a count of 0 returns 0.
    return jxEepromContext.pageWrite ? jxEepromM24CxxWritePages(device, address, count, src)
                                     : jxEepromM24CxxWriteBytes(device, address, count, src);
}

PxSint32 jxEepromCopy(PxUint32 source, PxUint32 destination, PxUint32 count)
{
    PxUint8 buffer[256];
    while (count) {
        // A count of 600 is copied as 256, 256 and 88 bytes. Pieces finished before an error stay
        // written.
        const PxUint32 piece = count < sizeof buffer ? count : PxUint32(sizeof buffer);
        PxSint32 r = jxEepromRead(source, buffer, piece);
        if (r != 0) return r;
        r = jxEepromWrite(buffer, destination, piece);
        source += piece;
        // The destination wraps within the 16-bit address range, so a piece ending at 0xFFFF is
        // followed by one at 0.
        destination = (destination + piece) & 0xFFFFu;
        count -= piece;
        if (r != 0) return r;
    }
    return 0;
}
