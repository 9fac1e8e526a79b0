// Input panel of an emulated I/O node.
#include "HbbInputPanel.h"
#include "PxError.h"

namespace {
// Holds the state of a node's controls and outputs behind one mutex, so one thread can feed
// switches, analog readings and coins while another reads them and drives the outputs. Methods
// that take a player, channel, slot or output index check it before locking: a bad index makes a
// write do nothing and a read give 0. The output setters compare before they store, so only a real
// change reaches the change counter and the log.
constexpr PxUint16 kCoinMax = 0x3FFF;   // the coin counter's 14 bits
}

void HbbInputPanel::SetSystem(PxUint8 bits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_system = bits;
}

void HbbInputPanel::SetCabinetSwitches(PxUint8 bits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bits other than the two push switches are dropped here, so CabinetSwitches() can return them
    // unmasked.
    m_cabinet = bits & (kCabinetTest | kCabinetService);
}

PxUint8 HbbInputPanel::CabinetSwitches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cabinet;
}

void HbbInputPanel::SetSwitches(int player, int byte, PxUint8 bits)
{
    if (player < 0 || player >= kPlayers || byte < 0 || byte >= kSwitchBytes) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches[player][byte] = bits;
}

void HbbInputPanel::SetAnalog(int channel, PxUint16 value)
{
    if (channel < 0 || channel >= kAnalogChannels) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_analog[channel] = value;
}

// Takes no lock itself: IncrementCoins locks the mutex, which is not recursive, so locking here
// too would deadlock.
void HbbInputPanel::InsertCoin(int slot, PxUint16 count) { IncrementCoins(slot, count); }

PxUint8 HbbInputPanel::System() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_system;
}

PxUint8 HbbInputPanel::Switches(int player, int byte) const
{
    if (player < 0 || player >= kPlayers || byte < 0 || byte >= kSwitchBytes) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switches[player][byte];
}

PxUint16 HbbInputPanel::Analog(int channel) const
{
    if (channel < 0 || channel >= kAnalogChannels) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_analog[channel];
}

PxUint16 HbbInputPanel::Coins(int slot) const
{
    if (slot < 1 || slot > kCoinSlots) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_coins[slot - 1];
}

void HbbInputPanel::DecrementCoins(int slot, PxUint16 count)
{
    if (slot < 1 || slot > kCoinSlots) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    PxUint16& c = m_coins[slot - 1];
    // Compared before subtracting, because the 16-bit result would wrap: 2 coins less 5 gives 0,
    // not 65533.
    c = count >= c ? 0 : PxUint16(c - count);
}

void HbbInputPanel::IncrementCoins(int slot, PxUint16 count)
{
    if (slot < 1 || slot > kCoinSlots) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    PxUint16& c = m_coins[slot - 1];
    // Summed in 32 bits so the test sees the true total: 0x3FFE + 5 = 0x4003 is over the limit and
    // stores 0x3FFF.
    c = PxUint16(PxUint32(c) + count > kCoinMax ? kCoinMax : c + count);
}

void HbbInputPanel::SetOutputs(const PxUint8* bytes, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Built in a copy so that a command changing several bytes counts and logs once. Bytes past
    // `count` keep their value, and input past kOutputBytes is ignored.
    auto next = m_outputs;
    for (int i = 0; i < count && i < kOutputBytes; ++i) next[size_t(i)] = bytes[i];
    if (next != m_outputs) {
        m_outputs = next;
        LogOutputsLocked();
    }
}

void HbbInputPanel::SetOutputByte(int index, PxUint8 value)
{
    if (index < 0 || index >= kOutputBytes) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_outputs[size_t(index)] != value) {
        m_outputs[size_t(index)] = value;
        LogOutputsLocked();
    }
}

void HbbInputPanel::SetOutputBit(int bit, bool on)
{
    if (bit < 0 || bit >= kOutputBytes * 8) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    PxUint8& b = m_outputs[size_t(bit / 8)];
    // Bit 0 is the top bit of byte 0: bit 10 falls in byte 1 with mask 0x80 >> 2 = 0x20.
    const PxUint8 mask = PxUint8(0x80u >> (bit % 8));
    const PxUint8 value = on ? PxUint8(b | mask) : PxUint8(b & ~mask);
    if (value != b) {
        b = value;
        LogOutputsLocked();
    }
}

std::array<PxUint8, HbbInputPanel::kOutputBytes> HbbInputPanel::Outputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputs;
}

PxUint32 HbbInputPanel::OutputChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputChanges;
}

// The caller must already hold m_mutex; taking it here would deadlock.
void HbbInputPanel::LogOutputsLocked()
{
    ++m_outputChanges;
    PxLogPrint("(HBB) general outputs %02X %02X %02X", m_outputs[0], m_outputs[1], m_outputs[2]);
}
