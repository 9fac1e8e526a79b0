// The board library's seam to the machine: the base-board driver device and
// the few host services the library needs (I/O privilege, PCI configuration
// file, console tone, chipset ports). Other devices (the I2C EEPROM) open as
// driver devices by path; system files (hardware monitor) read by path. A
// platform layer implements JxHost and registers it at start-up; with none
// registered the device is absent and nothing is touched.
#pragma once
#include "PxTypes.h"

#include <cstdint>

// One open driver device. Requests take either a pointer or a plain value in
// `arg`, as the driver defines for each request number.
class JxDevice {
public:
    virtual ~JxDevice() = default;
    // 0 or more on success, -1 when the driver refuses the request.
    virtual PxSint32 Ioctl(PxUint32 request, uintptr_t arg) = 0;
    // Bytes moved at the window position set by the position request; -1 on failure.
    virtual PxSint32 Read(void* buffer, PxUint32 count) = 0;
    virtual PxSint32 Write(const void* buffer, PxUint32 count) = 0;
    // Waits up to the time given for a target command to become readable:
    // 1 readable, 0 time-out, -1 failure.
    virtual PxSint32 Select(PxUint32 seconds, PxUint32 micro) = 0;
};

// The stores of the backup devices, for messages that name them.
enum class JxBackupStore { MainBoardEeprom, BaseBoardSram };

class JxHost {
public:
    virtual ~JxHost() = default;
    // Opens a driver device by path (read and write); null when it is absent.
    virtual JxDevice* OpenDevice(const char* path) = 0;
    virtual void CloseDevice(JxDevice* device) = 0;
    // Sets the I/O privilege level: 0 or -1.
    virtual PxSint32 SetIoPrivilege(PxSint32 level) = 0;
    // Reads up to `size` bytes of a system file (binary); the count, or -1 when
    // it cannot be opened.
    virtual PxSint32 ReadSystemFile(const char* path, void* buffer, PxUint32 size) = 0;
    // Sounds the console tone (argument as the console tone request takes it):
    // 0, -1 when the console cannot be opened, -2 when the request fails.
    virtual PxSint32 ConsoleTone(PxUint32 argument) = 0;
    // 32-bit port access and the one-byte write of the I/O delay port, for
    // the chipset's general-purpose I/O lines. A host without ports reads
    // all ones and ignores writes.
    virtual PxUint32 PortRead32(PxUint16 port) { (void)port; return 0xFFFFFFFFu; }
    virtual void PortWrite32(PxUint16 port, PxUint32 value) { (void)port; (void)value; }
    virtual void PortWrite8(PxUint16 port, PxUint8 value) { (void)port; (void)value; }
    // What keeps a store's bytes, as a message names it (a simulated cabinet
    // names its file); valid while the host is installed.
    virtual const char* BackupStoreName(JxBackupStore store) const;
};

// Installs the host (null: none); returns the previous one. Not thread-safe:
// called at start-up and by tests, before the library is started.
JxHost* jxHostSet(JxHost* host);
JxHost* jxHostGet();
// The installed host's name of a store, or the board's own name without one.
const char* jxHostStoreName(JxBackupStore store);
