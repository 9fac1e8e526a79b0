// The simulated cabinet as the board library's host: opens the simulated
// base board as the driver device "/dev/hbb" and the main-board EEPROM as the
// I2C adapter "/dev/i2c/0", answers the I/O privilege and PCI configuration
// requests with emulated values, serves the chipset ports of the switch bank
// and the hardware monitor's files, and takes console tones silently.
// State directory: "sram.bin", "eeprom.bin" and "settings.txt".
#pragma once
#include "HbbEeprom.h"
#include "HbbSimBoard.h"
#include "HbbSwitchBank.h"
#include "jxHost.h"

#include <memory>
#include <string>

class HbbSimHost : public JxHost {
public:
    // Chipset I/O bases the emulated PCI configuration reports.
    static constexpr PxUint16 kGpioBase = 0x0480;
    static constexpr PxUint16 kPmBase = 0x0400;

    explicit HbbSimHost(const HbbSimConfig& config);
    ~HbbSimHost() override;

    // Where the hardware monitor's files live on the cabinet.
    static constexpr const char* kHwmonDir = "/sys/bus/i2c/devices/0-002e/";

    HbbSimBoard& Board() { return m_board; }
    HbbEeprom& Eeprom() { return m_eeprom; }
    HbbSwitchBank& SwitchBank() { return m_switchBank; }
    bool Ok() const { return m_board.Ok() && m_eeprom.Ok() && m_switchBank.Ok(); }

    JxDevice* OpenDevice(const char* path) override;
    void CloseDevice(JxDevice* device) override;
    PxSint32 SetIoPrivilege(PxSint32 level) override;
    PxSint32 ReadSystemFile(const char* path, void* buffer, PxUint32 size) override;
    PxSint32 ConsoleTone(PxUint32 argument) override;
    PxUint32 PortRead32(PxUint16 port) override;
    void PortWrite32(PxUint16 port, PxUint32 value) override;
    void PortWrite8(PxUint16 port, PxUint8 value) override;
    // The state directory's "eeprom.bin" and "sram.bin" (the board's own
    // names when the cabinet keeps its state in memory only).
    const char* BackupStoreName(JxBackupStore store) const override;

    // ---- test hooks ----------------------------------------------------------------------
    void SetIoPrivilegeDenied(bool denied) { m_privilegeDenied = denied; }
    void SetDeviceMissing(bool missing) { m_deviceMissing = missing; }
    void SetPciConfigMissing(bool missing) { m_pciMissing = missing; }
    PxSint32 IoPrivilege() const { return m_privilege; }
    PxUint32 LastTone() const { return m_lastTone; }
    int OpenDevices() const { return m_openDevices; }

private:
    PxSint32 ReadHwmonFile(const char* name, void* buffer, PxUint32 size);

    HbbSimBoard m_board;
    HbbEeprom m_eeprom;
    HbbSwitchBank m_switchBank;
    std::string m_hwmonRoot;
    bool m_privilegeDenied = false;
    bool m_deviceMissing = false;
    bool m_pciMissing = false;
    PxSint32 m_privilege = 0;
    PxUint32 m_lastTone = 0;
    int m_openDevices = 0;
};

// The program's state directory: "state" beside its binary (empty when the
// binary's path cannot be read).
std::string HbbSimDefaultStateDir();

// Program start-up: builds the simulated cabinet and registers it with the
// board library. False (and nothing registered) when its state cannot be set up.
bool HbbSimInstall(const HbbSimConfig& config);
void HbbSimUninstall();
// The installed cabinet (null when none), for the PC side's input.
HbbSimHost* HbbSimGetHost();
