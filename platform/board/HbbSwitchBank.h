// The simulated cabinet's switch bank: the chipset's general-purpose I/O
// registers as the board library reaches them by port, with the eight
// operator switches on the second level register and two LEDs on the first.
// The switch byte comes from the state directory's settings file, e.g.
//     dipsw=0x20
// (bit 0 TEST, bit 1 SERVICE, bit 2 guns with vibrators, bits 5-7 display
// resolution type); the input panel's TEST and SERVICE push switches are
// added to it while held.
#pragma once
#include "HbbInputPanel.h"
#include "PxTypes.h"

#include <map>
#include <mutex>
#include <string>

class HbbSwitchBank {
public:
    static constexpr const char* kSettingsFile = "settings.txt";
    static constexpr PxUint32 kSettingsMax = 4096;   // larger files are refused
    // Register offsets from the general-purpose I/O base.
    static constexpr PxUint16 kUseSelect = 0x00, kLevel1 = 0x0C, kUseSelect2 = 0x30, kIoSelect2 = 0x34,
                              kLevel2 = 0x38;
    static constexpr PxUint16 kDelayPort = 0x80;

    // Reads (or, when missing, creates) the settings file of the state
    // directory; an empty directory keeps every switch off.
    HbbSwitchBank(const std::string& stateDir, PxUint16 gpioBase, PxUint16 pmBase);
    bool Ok() const { return m_ok; }

    // The panel whose TEST and SERVICE buttons are read (null: none).
    void SetPanel(const HbbInputPanel* panel) { m_panel = panel; }

    PxUint32 PortRead32(PxUint16 port);
    void PortWrite32(PxUint16 port, PxUint32 value);
    void PortWrite8(PxUint16 port, PxUint8 value);

    // Parses a settings text; false with a message naming the line when a
    // value is bad. Unknown keys are ignored.
    static bool ParseSettings(const char* text, PxUint32 length, PxUint8* dipsw, std::string* error);

    // ---- test hooks and views ----------------------------------------------------------------
    void SetSettingsSwitches(PxUint8 bits);
    PxUint8 SettingsSwitches() const;
    PxUint8 SwitchByte() const;                       // settings and push switches
    PxUint8 Leds() const;                             // bit 0 line 19, bit 1 line 20; 1 = lit
    PxUint32 Register(PxUint16 port) const;
    PxUint32 DelayWrites() const;

private:
    bool LoadSettings(const std::string& path);
    PxUint8 SwitchByteLocked() const;

    mutable std::mutex m_mutex;
    bool m_ok = true;
    PxUint16 m_gpioBase;
    PxUint8 m_settings = 0;
    const HbbInputPanel* m_panel = nullptr;
    std::map<PxUint16, PxUint32> m_registers;
    PxUint32 m_delayWrites = 0;
    PxUint8 m_leds = 0;
};
