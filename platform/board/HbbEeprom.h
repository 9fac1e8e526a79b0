// The simulated cabinet's main-board EEPROM: an 8 KiB serial EEPROM with
// 16-bit addressing and 16-byte pages, answering the I2C adapter's requests
// (function bits, slave select, SMBus transfers) at slave 0x57. Its bytes are
// kept in "eeprom.bin" in the state directory, written through on every
// write. Test hooks make it busy, fail reads, or lose power part way through
// a write.
#pragma once
#include "PxTypes.h"
#include "jxEeprom.h"
#include "jxHost.h"

#include <mutex>
#include <string>
#include <vector>

class HbbEeprom {
public:
    static constexpr PxUint32 kSize = JX_EEPROM_SIZE;
    static constexpr PxUint32 kPage = JX_EEPROM_PAGE;
    // Time a refused transfer takes on the bus (the slave address not acknowledged).
    static constexpr PxUint64 kRefusedMicro = 100;

    // The file is created zero-filled on first run; stateDir empty: memory only.
    explicit HbbEeprom(const std::string& stateDir);
    ~HbbEeprom();
    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }   // empty: memory only

    // One request of an open adapter; `slave` is that handle's selected address.
    PxSint32 Ioctl(PxUint32& slave, PxUint32 request, uintptr_t arg);

    // ---- test hooks and views --------------------------------------------------------------
    void SetFunctions(PxUint64 bits);                 // the adapter's function bits
    // Refuses every transfer for this long from now (on the framework clock).
    void SetBusyFor(PxUint64 micro);
    // Busy this long after every accepted write (a device's write cycle); 0: none.
    void SetWriteCycle(PxUint64 micro);
    void SetReadFails(bool fails);
    // Power is lost after this many more written bytes: the write under way
    // keeps only the bytes that fit and fails, and later writes fail until the
    // budget is set again. Negative: no limit.
    void SetWriteBudget(PxSint64 bytes);
    // Accepted write transfers as {address, length}.
    std::vector<std::pair<PxUint32, PxUint32>> Writes() const;
    void ClearWrites();
    PxUint32 BytesRead() const;
    PxUint32 FlushRequests() const;
    std::vector<PxUint8> Bytes(PxUint32 offset, PxUint32 count) const;
    void Poke(PxUint32 offset, const void* src, PxUint32 count);

private:
    PxSint32 Transfer(const JX_I2C_SMBUS_IOCTL_DATA& request);
    bool Refused();
    // Stores bytes at consecutive addresses wrapping inside one page; false
    // when power ran out part way.
    bool Store(PxUint32 address, const PxUint8* src, PxUint32 count);
    void Persist(PxUint32 offset, PxUint32 count);

    mutable std::mutex m_mutex;
    std::vector<PxUint8> m_bytes;
    std::string m_path;
    int m_fd = -1;
    bool m_ok = true;
    PxUint32 m_pointer = 0;
    PxUint64 m_functions;
    PxUint64 m_busyUntil = 0;
    PxUint64 m_writeCycle = 0;
    bool m_readFails = false;
    PxSint64 m_budget = -1;
    std::vector<std::pair<PxUint32, PxUint32>> m_writes;
    PxUint32 m_bytesRead = 0;
    PxUint32 m_flushes = 0;
};

// One open adapter device: keeps its selected slave address.
class HbbEepromHandle : public JxDevice {
public:
    explicit HbbEepromHandle(HbbEeprom& eeprom) : m_eeprom(eeprom) {}
    PxSint32 Ioctl(PxUint32 request, uintptr_t arg) override { return m_eeprom.Ioctl(m_slave, request, arg); }
    PxSint32 Read(void*, PxUint32) override { return -1; }
    PxSint32 Write(const void*, PxUint32) override { return -1; }
    PxSint32 Select(PxUint32, PxUint32) override { return -1; }

private:
    HbbEeprom& m_eeprom;
    PxUint32 m_slave = 0;
};
