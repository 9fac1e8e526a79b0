// The input panel of one emulated JVS I/O node: what the PC side feeds
// (switches, guns' analog channels, coins) and what the game drives (general
// outputs: lamps, LEDs, solenoids). Thread-safe; tests drive it directly.
#pragma once
#include "PxTypes.h"

#include <array>
#include <mutex>

class HbbInputPanel {
public:
    static constexpr int kPlayers = 2;
    static constexpr int kSwitchBytes = 2;     // per player
    static constexpr int kAnalogChannels = 8;
    static constexpr int kCoinSlots = 2;       // slots 1 and 2
    static constexpr int kOutputBytes = 3;     // 24 general outputs

    // System switch byte (bit 7 TEST on the JVS system byte).
    void SetSystem(PxUint8 bits);
    // The main board's push switches, read through its switch bank (not the
    // JVS node): bit 0 TEST, bit 1 SERVICE.
    static constexpr PxUint8 kCabinetTest = 0x01;
    static constexpr PxUint8 kCabinetService = 0x02;
    void SetCabinetSwitches(PxUint8 bits);
    PxUint8 CabinetSwitches() const;
    // One switch byte of a player (player 0..1, byte 0..1); bit 7 of byte 0 is START.
    void SetSwitches(int player, int byte, PxUint8 bits);
    void SetAnalog(int channel, PxUint16 value);
    // Coins counted in by slot 1..2 (14-bit counter, saturating).
    void InsertCoin(int slot, PxUint16 count = 1);

    PxUint8  System() const;
    PxUint8  Switches(int player, int byte) const;
    PxUint16 Analog(int channel) const;
    PxUint16 Coins(int slot) const;
    // Lowers a slot's counter, not below 0 (the coin decrement command).
    void     DecrementCoins(int slot, PxUint16 count);
    void     IncrementCoins(int slot, PxUint16 count);

    // General outputs: whole bytes from byte 0, one byte, or one bit. A change
    // is logged; Outputs() gives the current state.
    void SetOutputs(const PxUint8* bytes, int count);
    void SetOutputByte(int index, PxUint8 value);
    void SetOutputBit(int bit, bool on);
    std::array<PxUint8, kOutputBytes> Outputs() const;
    PxUint32 OutputChanges() const;            // how many times the outputs changed

private:
    void LogOutputsLocked();

    mutable std::mutex m_mutex;
    PxUint8  m_system = 0;
    PxUint8  m_cabinet = 0;
    PxUint8  m_switches[kPlayers][kSwitchBytes] = {};
    PxUint16 m_analog[kAnalogChannels] = {};
    PxUint16 m_coins[kCoinSlots] = {};
    std::array<PxUint8, kOutputBytes> m_outputs = {};
    PxUint32 m_outputChanges = 0;
};
