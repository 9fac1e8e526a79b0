// Simulated main-board EEPROM.
#include "HbbEeprom.h"
#include "HbbStateFile.h"
#include "PxError.h"
#include "harw/PxClock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Serves I2C requests from a byte array, mirrored to a file when a state directory is given. Ioctl
// checks the slave address and the busy time, then Transfer moves the address pointer, reads at it
// or writes through Store, which saves each byte as it lands. A completed write is logged and may
// start a busy period in which transfers are refused. Ioctl, the hooks and the views take m_mutex;
// Refused, Transfer, Store and Persist rely on their caller holding it.
constexpr PxUint64 kDefaultFunctions = JX_I2C_FUNC_SMBUS_READ_BYTE | JX_I2C_FUNC_SMBUS_WRITE_BYTE_DATA |
                                       JX_I2C_FUNC_SMBUS_WRITE_WORD_DATA | JX_I2C_FUNC_SMBUS_READ_I2C_BLOCK |
                                       JX_I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;
// The device decodes 13 address bits; the others are ignored.
constexpr PxUint32 kAddressMask = HbbEeprom::kSize - 1;
}  // namespace

HbbEeprom::HbbEeprom(const std::string& stateDir) : m_bytes(kSize, 0), m_functions(kDefaultFunctions)
{
    if (stateDir.empty()) return;
    m_ok = false;
    // An existing directory is fine, but mkdir makes just the last level, so the parent must
    // exist.
    if (mkdir(stateDir.c_str(), 0755) != 0 && errno != EEXIST) {
        PxErrorPrint("hbbsim: cannot create the state directory %s", stateDir.c_str());
        return;
    }
    m_path = stateDir + "/eeprom.bin";
    std::string error;
    m_fd = HbbOpenStateImage(m_path, m_bytes.data(), kSize, &error);
    if (m_fd < 0) {
        PxErrorPrint("hbbsim: cannot open %s: %s", m_path.c_str(), error.c_str());
        return;
    }
    m_ok = true;
}

HbbEeprom::~HbbEeprom()
{
    if (m_fd >= 0) close(m_fd);
}

PxSint32 HbbEeprom::Ioctl(PxUint32& slave, PxUint32 request, uintptr_t arg)
{
    // Held through the sleeps below too, so a slow or refused transfer also holds up other
    // callers.
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (request) {
    case JX_I2C_FUNCS:
        if (!arg) return -1;
        *reinterpret_cast<PxUint64*>(arg) = m_functions;
        return 0;
    case JX_I2C_SLAVE:
        slave = PxUint32(arg);
        return 0;
    // Just counted: stored bytes go to the file at once, so nothing is left to flush here.
    case JX_BLK_FLSBUF:
        ++m_flushes;
        return 0;
    case JX_I2C_SMBUS:
        // Nothing answers at another address.
        if (!arg || slave != JX_EEPROM_SLAVE) {
            PxClockSleepMicro(kRefusedMicro);
            return -1;
        }
        if (Refused()) return -1;
        if (Transfer(*reinterpret_cast<const JX_I2C_SMBUS_IOCTL_DATA*>(arg)) == 0) return 0;
        // A failed transfer takes its time on the bus too.
        PxClockSleepMicro(kRefusedMicro);
        return -1;
    default:
        return -1;
    }
}

bool HbbEeprom::Refused()
{
    if (PxClockNowMicro() >= m_busyUntil) return false;
    PxClockSleepMicro(kRefusedMicro);
    return true;
}

PxSint32 HbbEeprom::Transfer(const JX_I2C_SMBUS_IOCTL_DATA& r)
{
    JX_I2C_SMBUS_DATA* data = r.data;
    if (r.read_write == JX_I2C_SMBUS_READ) {
        // Receive byte: the byte at the pointer, which then advances.
        if (r.size != JX_I2C_SMBUS_BYTE || !data || m_readFails) return -1;
        // A read from 0x0123 first sets the pointer, then successive reads give the bytes at
        // 0x0123, 0x0124 and so on; after the last byte the mask brings the pointer back to 0.
        data->byte = m_bytes[m_pointer];
        m_pointer = (m_pointer + 1) & kAddressMask;
        ++m_bytesRead;
        return 0;
    }
    if (!data) return -1;
    bool stored = true;
    PxUint32 address = 0, length = 0;
    switch (r.size) {
    case JX_I2C_SMBUS_BYTE_DATA:   // address high, address low: sets the pointer
        m_pointer = ((PxUint32(r.command) << 8) | data->byte) & kAddressMask;
        return 0;
    case JX_I2C_SMBUS_WORD_DATA: {   // address high, address low, one data byte
        // Command 0x01 with word 0xAB23 stores 0xAB at 0x0123: the low half of the word is
        // address, the high half data.
        address = ((PxUint32(r.command) << 8) | (data->word & 0xFFu)) & kAddressMask;
        const PxUint8 value = PxUint8(data->word >> 8);
        length = 1;
        stored = Store(address, &value, 1);
        break;
    }
    case JX_I2C_SMBUS_I2C_BLOCK_DATA: {   // address high, then low address and the page's bytes
        const PxUint32 n = data->block[0];
        // block[0] counts the low address byte as well as the data, so the data is n - 1 bytes; n
        // = 1 stores none but is still logged.
        if (n < 1 || n > JX_I2C_SMBUS_BLOCK_MAX || n - 1 > kPage) return -1;
        address = ((PxUint32(r.command) << 8) | data->block[1]) & kAddressMask;
        length = n - 1;
        stored = Store(address, &data->block[2], length);
        break;
    }
    default:
        return -1;
    }
    // A write cut short by the budget fails here, before the log, the pointer and the busy time
    // change; the bytes already stored stay.
    if (!stored) return -1;
    m_writes.emplace_back(address, length);
    m_pointer = (address + length) & kAddressMask;
    if (m_writeCycle) m_busyUntil = PxClockNowMicro() + m_writeCycle;
    return 0;
}

bool HbbEeprom::Store(PxUint32 address, const PxUint8* src, PxUint32 count)
{
    // The mask needs kPage to be a power of two. With a page of 32, four bytes from 0x3E would
    // land at 0x3E, 0x3F, 0x20 and 0x21.
    const PxUint32 pageBase = address & ~(kPage - 1);
    bool complete = true;
    for (PxUint32 i = 0; i < count; ++i) {
        // Zero stops the write at this byte; a positive budget counts down, a negative one means
        // no limit.
        if (m_budget == 0) {
            complete = false;
            break;
        }
        if (m_budget > 0) --m_budget;
        // Within a page the address counter wraps to the page's start.
        const PxUint32 at = pageBase + ((address - pageBase + i) % kPage);
        m_bytes[at] = src[i];
        Persist(at, 1);
    }
    return complete;
}

void HbbEeprom::Persist(PxUint32 offset, PxUint32 count)
{
    if (m_fd < 0) return;
    if (pwrite(m_fd, &m_bytes[offset], count, off_t(offset)) != ssize_t(count))
        PxErrorPrint("hbbsim: cannot write the EEPROM file at %04X", offset);
}

// ---- test hooks and views ---------------------------------------------------------------------
void HbbEeprom::SetFunctions(PxUint64 bits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_functions = bits;
}

void HbbEeprom::SetBusyFor(PxUint64 micro)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any busy time under way; 0 ends it.
    m_busyUntil = PxClockNowMicro() + micro;
}

void HbbEeprom::SetWriteCycle(PxUint64 micro)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeCycle = micro;
}

void HbbEeprom::SetReadFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readFails = fails;
}

void HbbEeprom::SetWriteBudget(PxSint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_budget = bytes < 0 ? -1 : bytes;
}

std::vector<std::pair<PxUint32, PxUint32>> HbbEeprom::Writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

void HbbEeprom::ClearWrites()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes.clear();
}

PxUint32 HbbEeprom::BytesRead() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytesRead;
}

PxUint32 HbbEeprom::FlushRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flushes;
}

std::vector<PxUint8> HbbEeprom::Bytes(PxUint32 offset, PxUint32 count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Subtracting avoids overflow in offset + count: with 8192 bytes, offset 8190 and count 4 fail
    // as 4 > 2.
    if (offset > kSize || count > kSize - offset) return {};
    return std::vector<PxUint8>(m_bytes.begin() + offset, m_bytes.begin() + offset + count);
}

// Goes round the busy time, budget, page wrap and log, but still reaches the file.
void HbbEeprom::Poke(PxUint32 offset, const void* src, PxUint32 count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (offset > kSize || count > kSize - offset) return;
    memcpy(&m_bytes[offset], src, count);
    Persist(offset, count);
}
