// The simulated cabinet as the board library's host: opens the simulated
// base board as the driver device "/dev/hbb", answers the I/O privilege and
// PCI configuration requests with emulated values, and takes console tones.
// Further cabinet parts (main-board EEPROM, switch bank, hardware monitor)
// are to be added here beside the board.
#pragma once
#include "HbbSimBoard.h"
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

    HbbSimBoard& Board() { return m_board; }
    bool Ok() const { return m_board.Ok(); }

    JxDevice* OpenDevice(const char* path) override;
    void CloseDevice(JxDevice* device) override;
    PxSint32 SetIoPrivilege(PxSint32 level) override;
    PxSint32 ReadSystemFile(const char* path, void* buffer, PxUint32 size) override;
    PxSint32 ConsoleTone(PxUint32 argument) override;

    // ---- test hooks ----------------------------------------------------------------------
    void SetIoPrivilegeDenied(bool denied) { m_privilegeDenied = denied; }
    void SetDeviceMissing(bool missing) { m_deviceMissing = missing; }
    void SetPciConfigMissing(bool missing) { m_pciMissing = missing; }
    PxSint32 IoPrivilege() const { return m_privilege; }
    PxUint32 LastTone() const { return m_lastTone; }
    int OpenDevices() const { return m_openDevices; }

private:
    HbbSimBoard m_board;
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
