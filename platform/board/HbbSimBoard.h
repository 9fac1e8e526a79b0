// The simulated cabinet's base board: what the base-board driver device
// answers, emulated in process. It keeps the shared-memory window and its
// allocator, the SRAM (a file in the state directory), the flash, a small
// base-board EEPROM and log store, and the JVS bus; it runs the commands the
// board library sends, on every interface generation (old, 0.15, 1.00).
// The main-board parts (EEPROM, switch bank, hardware monitor) sit beside it
// in HbbSimHost.
// Sections of the .cpp: [start] [window] [sram] [commands] [driver requests]
#pragma once
#include "HbbJvsBus.h"
#include "PxTypes.h"
#include "bcDriver.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct HbbSimConfig {
    std::string stateDir;                    // SRAM file "sram.bin" here; empty: memory only
    // Hardware-monitor files ("in0_input" ...) are read here; empty: fixed
    // readings of a healthy cabinet.
    std::string hwmonRoot;
    PxUint32 driverVersion = BC_DRIVER_VERSION_100;
    bool     versionRequestFails = false;
    int      jvsNodes = 1;                   // nodes on the JVS bus
    PxUint32 ackLatency = 0;                 // driver polls before a command is answered
    std::string serial = "HBBS-01A00000001"; // system information serial text (16 bytes)
    PxUint8  firmVersion[4] = {0x01, 0x05, 0x00, 0x00};
    PxUint8  bootVersion[4] = {0x01, 0x00, 0x00, 0x00};
    bool     runsFirmware = true;            // word 12: the running block is the firmware's (64), else the boot one (32)
};

class HbbSimBoard {
public:
    static constexpr PxUint32 kSramSize = 0x40000;      // 256 KiB
    static constexpr PxUint32 kFlashSize = 0x400000;    // 4 MiB at board address 0xFFC00000
    static constexpr PxUint32 kFlashBase = 0xFFC00000u;
    static constexpr PxUint32 kEepromSize = 0x2000;

    explicit HbbSimBoard(const HbbSimConfig& config);
    ~HbbSimBoard();

    // False when the state directory or the SRAM file could not be set up.
    bool Ok() const { return m_ok; }
    const HbbSimConfig& Config() const { return m_config; }
    const std::string& SramPath() const { return m_sramPath; }   // empty: memory only
    HbbJvsBus& Jvs() { return m_bus; }

    // Driver requests and window transfers of one open device (its window position).
    PxSint32 Ioctl(PxUint32& position, PxUint32 request, uintptr_t arg);
    PxSint32 Read(PxUint32& position, void* buffer, PxUint32 count);
    PxSint32 Write(PxUint32& position, const void* buffer, PxUint32 count);
    // Old interface: 1 when a target command is readable; else the wait's time
    // passes on the framework clock and 0.
    PxSint32 Select(PxUint32 seconds, PxUint32 micro);

    // ---- test hooks and views ----------------------------------------------------------
    // A code whose commands are never answered (true) or answered again (false).
    void SetSilent(PxUint32 code, bool silent);
    // Every queued command answers at its next poll (a late reply arriving).
    void AnswerPending();
    // Forces the result of a code's commands (0: normal running).
    void ForceResult(PxUint32 code, PxSint32 result);
    void SetSramFails(bool fails);
    // Power is lost after this many more SRAM bytes written: the step under
    // way keeps only the bytes that fit and fails, as do later steps, until
    // the budget is set again. Negative: no limit.
    void SetSramWriteBudget(PxSint64 bytes);
    // SRAM writes that touch these bytes fail, as over a worn area; the
    // other writes go through. A count of 0: no such area.
    void SetSramBadArea(PxUint32 offset, PxUint32 count);
    void SetHostAreaBusy(bool busy);
    void SetWindowAllocFails(bool fails);
    PxUint32 SramStepCount() const;              // SRAM requests answered so far
    std::vector<PxUint32> SramStepLengths() const;
    std::vector<PxUint8> WindowBytes(PxUint32 offset, PxUint32 count) const;
    std::vector<PxUint8> FlashBytes(PxUint32 offset, PxUint32 count) const;
    std::vector<PxUint8> SramBytes(PxUint32 offset, PxUint32 count) const;
    std::vector<PxUint8> EepromBytes(PxUint32 offset, PxUint32 count) const;
    // The system information record as the board lays it in the window.
    std::vector<PxUint8> SysInfoImage() const;
    PxUint32 WindowBlocksInUse() const;
    std::vector<PxUint32> CommandCodesSeen() const;
    BC_COMMAND LastCommand() const;         // the words of the last command run
    PxUint32 LastHostCommandWord() const;   // word 0 of the last old-interface host command

private:
    struct Pending {
        PxSint32 result;
        PxUint32 words[BC_RESULT_WORDS];
        PxUint32 latency;
        bool     silent;
    };

    bool OpenSram();
    void InitFlash();
    // Runs a command; fills the result and result words.
    void Execute(const BC_COMMAND& c, PxSint32& result, PxUint32* words);
    void ExecuteJvsUpdate(const BC_COMMAND& c, PxSint32& result, PxUint32* words);
    void ExecuteLog(const BC_COMMAND& c, PxSint32& result, PxUint32* words);
    // Board address space: the window and the flash. Null when out of range.
    PxUint8* BoardMemory(PxUint32 address, PxUint32 count);
    PxUint32 WindowAlloc(PxUint32 size);
    bool     WindowFree(PxUint32 offset);
    bool     SramWrite(PxUint32 offset, const void* src, PxUint32 len);

    HbbSimConfig m_config;
    bool m_ok = false;
    mutable std::mutex m_mutex;
    HbbJvsBus m_bus;

    std::vector<PxUint8> m_window;
    std::map<PxUint32, PxUint32> m_blocks;        // used window blocks: offset -> size
    std::vector<PxUint8> m_sram;
    std::string m_sramPath;
    int m_sramFd = -1;
    std::vector<PxUint8> m_flash;
    std::vector<PxUint8> m_eeprom;
    std::vector<std::vector<PxUint32>> m_log;
    PxUint32 m_logTotal = 0;

    std::map<PxSint32, Pending> m_acks;           // 0.15 and 1.00: driver-queued commands
    PxSint32 m_nextId = 0;
    std::deque<std::pair<Pending, PxUint32>> m_targets;   // old interface: replies and their command word
    std::map<PxUint32, bool> m_silent;
    std::map<PxUint32, PxSint32> m_forced;
    bool m_sramFails = false;
    PxSint64 m_sramBudget = -1;
    PxUint32 m_sramBadOffset = 0, m_sramBadCount = 0;
    bool m_hostBusy = false;
    bool m_allocFails = false;
    bool m_started = false;                       // old and 0.15: start request seen
    std::vector<PxUint32> m_sramSteps;
    std::vector<PxUint32> m_codesSeen;
    BC_COMMAND m_lastCommand = {};
    PxUint32 m_lastHostWord = 0;
};
