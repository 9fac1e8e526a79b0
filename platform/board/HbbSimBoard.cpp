// Simulated base board.
// Sections: [start] [window] [sram] [commands] [driver requests] [views]
#include "HbbSimBoard.h"
#include "HbbStateFile.h"
#include "PxError.h"
#include "bcCmd.h"
#include "harw/PxClock.h"
#include "jxMisc.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Emulates a base board in memory behind driver-style requests. Ioctl takes the lock, works out
// which interface generation the configured version means, and hands commands to Execute, which
// runs them at once against the window, flash, EEPROM, log or JVS bus. Only the reply is delayed:
// it waits in m_targets on the old interface, or in m_acks under an id on the queued ones, until
// its latency has run out. The private helpers take no lock themselves and rely on their caller
// holding m_mutex, which is not recursive. The setters change the state these paths consult, and
// the views return copies taken under the same lock.
constexpr PxUint32 kWindowStart = 0x1000;   // the first 4 KiB are never handed out
constexpr PxUint32 kMaxQueued = 256;
constexpr PxUint32 kLogCapacity = 256;

// Board failure codes as the firmware reports them.
constexpr PxSint32 kFailGeneral = -1;
constexpr PxSint32 kFailNoReply = -10;      // JVS: no node answered
constexpr PxSint32 kFailArgument = -20;     // an address or size outside its area

// Stores the word in host byte order; memcpy keeps it valid at unaligned addresses.
void PutWord(PxUint8* p, PxUint32 v) { memcpy(p, &v, 4); }

}  // namespace

// ---- [start] ----------------------------------------------------------------------------
HbbSimBoard::HbbSimBoard(const HbbSimConfig& config)
    : m_config(config), m_bus(config.jvsNodes < 0 ? 0 : config.jvsNodes), m_window(BC_SHM_SIZE, 0),
      m_sram(kSramSize, 0), m_flash(kFlashSize, 0xFF), m_eeprom(kEepromSize, 0)
{
    // The initializer list has already sized the memories, which InitFlash and OpenSram index
    // directly.
    InitFlash();
    // Without a state directory m_sramFd stays -1 and SramWrite changes memory only. A directory
    // that was asked for but cannot be set up leaves m_ok false.
    m_ok = m_config.stateDir.empty() || OpenSram();
}

HbbSimBoard::~HbbSimBoard()
{
    if (m_sramFd >= 0) close(m_sramFd);
}

bool HbbSimBoard::OpenSram()
{
    const std::string& dir = m_config.stateDir;
    // An existing directory is the normal case on later runs. Only the last path level is created,
    // so the parent must exist.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        PxErrorPrint("hbbsim: cannot create the state directory %s", dir.c_str());
        return false;
    }
    m_sramPath = dir + "/sram.bin";
    std::string error;
    m_sramFd = HbbOpenStateImage(m_sramPath, m_sram.data(), kSramSize, &error);
    if (m_sramFd < 0) {
        PxErrorPrint("hbbsim: cannot open %s: %s", m_sramPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Fills in the parts of the erased flash that hold data. It writes to m_flash directly, so the
// range checks of the flash write command do not apply here.
void HbbSimBoard::InitFlash()
{
    PxUint8* param = &m_flash[BC_FLASH_PARAM_OFFSET];
    memset(param, 0, 0x100);                        // empty boot line
    // The six address bytes sit at 0x100 to 0x105: the three maker bytes, then 00 00 01.
    memcpy(param + 0x100, JX_MAC_MAKER_ID, 3);
    param[0x103] = 0x00;
    param[0x104] = 0x00;
    param[0x105] = 0x01;
    const char id[] = "HBB SIMULATED BASE BOARD";       // the rest stays erased (0xFF)
    // The terminating zero is left out, so the 24 characters fill 0x110 to 0x127 and 0x128 to
    // 0x12F remain 0xFF.
    memcpy(param + 0x110, id, sizeof id - 1);
    memset(param + 0x130, 0, 4 + 20);
    // The property areas are given as board addresses; subtracting kFlashBase turns them into
    // indexes into m_flash.
    PutWord(&m_flash[BC_PROPERTY_AREA1 - kFlashBase + 0xC0], 0x00010002u);
    PutWord(&m_flash[BC_PROPERTY_AREA1 - kFlashBase + 0xC4], 0x20061201u);
    PutWord(&m_flash[BC_PROPERTY_AREA2 - kFlashBase + 0xC0], 0x00000003u);
    PutWord(&m_flash[BC_PROPERTY_AREA2 - kFlashBase + 0xC4], 0x00000004u);
}

// ---- [window] ---------------------------------------------------------------------------
PxUint32 HbbSimBoard::WindowAlloc(PxUint32 size)
{
    // The upper limit is tested before rounding, so that adding 15 cannot wrap a huge size round
    // to a small one.
    if (m_allocFails || size == 0 || size > BC_SHM_SIZE) return 0;
    // Rounds up to a multiple of 16, so 17 bytes take 32 and returned offsets stay 16-byte
    // aligned.
    const PxUint32 need = (size + 15u) & ~15u;
    PxUint32 candidate = kWindowStart;
    for (const auto& [offset, used] : m_blocks) {
        if (offset >= candidate && offset - candidate >= need) break;
        candidate = offset + used;
    }
    // Reached with or without a gap found; after the last block this is the test that the tail of
    // the window is long enough.
    if (candidate + need > BC_SHM_SIZE) return 0;
    m_blocks[candidate] = need;
    return candidate;
}

// Only the exact offset WindowAlloc returned frees a block. An offset inside a block, or one
// already freed, gives false.
bool HbbSimBoard::WindowFree(PxUint32 offset) { return m_blocks.erase(offset) != 0; }

// The pointer goes straight into the backing vector, and the whole range must lie in one area.
PxUint8* HbbSimBoard::BoardMemory(PxUint32 address, PxUint32 count)
{
    // The sum needs 64 bits: the flash ends at 0xFFC00000 + 0x400000 = 0x100000000, which would
    // wrap to 0 in 32.
    const PxUint64 end = PxUint64(address) + count;
    if (address >= BC_SHM_BOARD_ADDRESS && end <= PxUint64(BC_SHM_BOARD_ADDRESS) + BC_SHM_SIZE)
        return &m_window[address - BC_SHM_BOARD_ADDRESS];
    if (address >= kFlashBase && end <= PxUint64(kFlashBase) + kFlashSize) return &m_flash[address - kFlashBase];
    return nullptr;
}

// ---- [sram] -----------------------------------------------------------------------------
bool HbbSimBoard::SramWrite(PxUint32 offset, const void* src, PxUint32 len)
{
    memcpy(&m_sram[offset], src, len);
    if (m_sramFd < 0) return true;
    PxUint32 done = 0;
    while (done < len) {
        // pwrite may store fewer bytes than asked, so the loop goes on from where it stopped. The
        // explicit offset makes the descriptor's file position irrelevant.
        const ssize_t n = pwrite(m_sramFd, &m_sram[offset + done], len - done, off_t(offset + done));
        if (n <= 0) return false;
        done += PxUint32(n);
    }
    return true;
}

// ---- [commands] -------------------------------------------------------------------------
std::vector<PxUint8> HbbSimBoard::SysInfoImage() const
{
    std::vector<PxUint8> image(240, 0);
    PutWord(&image[0], 0x00008272u);
    // This word tells the reader which of the two version blocks below describes the running
    // program.
    PutWord(&image[12], m_config.runsFirmware ? 1 : 0);   // 1: the running block is at 64, 0: at 32
    memcpy(&image[32], m_config.bootVersion, 4);
    memcpy(&image[64], m_config.firmVersion, 4);
    // The firmware keeps these six words in the other byte order.
    for (PxUint32 at : {32u, 36u, 40u, 64u, 68u, 72u}) {
        // Reverses the four bytes: the default firmware version 01 05 00 00 is stored as 00 00 05
        // 01.
        std::swap(image[at], image[at + 3]);
        std::swap(image[at + 1], image[at + 2]);
    }
    // A longer serial is cut at 16 bytes and a shorter one is padded by the zeros already there. A
    // full 16-byte serial has no terminator.
    memcpy(&image[96], m_config.serial.data(), m_config.serial.size() < 16 ? m_config.serial.size() : 16);
    return image;
}

// Runs one command to completion and reports through result and words. The result starts as 1, and
// the cases replace it only when they fail, so a case that just breaks has succeeded with zeroed
// words.
void HbbSimBoard::Execute(const BC_COMMAND& c, PxSint32& result, PxUint32* words)
{
    // Only the low 24 bits select the command; the top byte plays no part in the choice.
    const PxUint32 code = c.data[0] & 0x00FFFFFFu;
    const PxUint32* a = c.data;   // a[1]..a[7]: the arguments
    // Kept for tests; bounded so a long run does not grow it for ever.
    if (m_codesSeen.size() >= 4096) m_codesSeen.erase(m_codesSeen.begin(), m_codesSeen.begin() + 2048);
    m_codesSeen.push_back(code);
    // Copied here because BC_IOCTL_SEND_COMMAND later overwrites word 0 of the caller's command
    // with the reply id.
    m_lastCommand = c;
    result = 1;
    memset(words, 0, BC_RESULT_WORDS * sizeof(PxUint32));
    // A forced code is still recorded as seen, but it returns before the switch and so has no
    // effect on the board's memories.
    if (auto f = m_forced.find(code); f != m_forced.end()) {
        result = f->second;
        return;
    }
    switch (code) {
    case BC_CMD_SYS_INIT:
        break;
    case BC_CMD_SYS_INFO: {
        // a[1] is a window offset and a[2] the room the caller offers there, which must hold the
        // full 240-byte record.
        PxUint8* dst = BoardMemory(BC_SHM_BOARD_ADDRESS + a[1], 240);
        if (!dst || a[2] < 240) {
            result = kFailArgument;
            break;
        }
        const auto image = SysInfoImage();
        memcpy(dst, image.data(), image.size());
        break;
    }
    case BC_CMD_SYS_FLASH_WRITE: {
        // a[1] is an offset into the flash, a[2] the window offset of the source and a[3] the byte
        // count. Both ranges are checked before anything is copied.
        const PxUint8* src = BoardMemory(BC_SHM_BOARD_ADDRESS + a[2], a[3]);
        if (!src || PxUint64(a[1]) + a[3] > kFlashSize) {
            result = kFailArgument;
            break;
        }
        memcpy(&m_flash[a[1]], src, a[3]);
        break;
    }
    case BC_CMD_JVS_SENSE:
        words[0] = m_bus.Sense();
        break;
    case BC_CMD_JVS_UPDATE:
        ExecuteJvsUpdate(c, result, words);
        break;
    case BC_CMD_EEPROM_WRITE:
    case BC_CMD_EEPROM_READ: {
        // Our firmware's arguments: window offset, EEPROM offset, byte count.
        PxUint8* window = BoardMemory(BC_SHM_BOARD_ADDRESS + a[1], a[3]);
        if (!window || PxUint64(a[2]) + a[3] > kEepromSize) {
            result = kFailArgument;
            break;
        }
        if (code == BC_CMD_EEPROM_WRITE) memcpy(&m_eeprom[a[2]], window, a[3]);
        else memcpy(window, &m_eeprom[a[2]], a[3]);
        break;
    }
    // Accepted without doing anything, so callers see success.
    case BC_CMD_CHEAT_INIT: case BC_CMD_CHEAT_START: case BC_CMD_CHEAT_STOP: case BC_CMD_DEBUG_COMMAND:
    case BC_CMD_TEST_ETHER: case BC_CMD_TEST_USB: case BC_CMD_TEST_UART1: case BC_CMD_TEST_UART2:
        break;
    case BC_CMD_DBG_MEM_COPY: {
        // Unlike the other commands, this one takes full board addresses, so the window and the
        // flash can each be source or destination.
        PxUint8* dst = BoardMemory(a[1], a[3]);
        const PxUint8* src = BoardMemory(a[2], a[3]);
        if (!dst || !src) {
            result = kFailArgument;
            break;
        }
        // The two ranges may overlap within one area, which memcpy does not allow.
        memmove(dst, src, a[3]);
        words[0] = a[1];
        words[1] = a[2];
        words[2] = a[3];
        break;
    }
    default:
        // The log codes are spaced 0x10 apart, so a code inside the range with a nonzero low digit
        // is rejected as unknown.
        if (code >= BC_CMD_LOG_RESTORE_SECTOR && code <= BC_CMD_LOG_ERASE_USED_SECTOR2_LOGICAL && (code & 0xF) == 0) {
            ExecuteLog(c, result, words);
            break;
        }
        result = kFailGeneral;
        break;
    }
}

// Carries one JVS exchange: takes the escaped request from the window, undoes the escaping, passes
// the frame to the bus, then escapes the reply into the acknowledge area. Nothing is written to
// that area unless the whole reply fits.
void HbbSimBoard::ExecuteJvsUpdate(const BC_COMMAND& c, PxSint32& result, PxUint32* words)
{
    const PxUint32 reqOffset = c.data[1], reqLength = c.data[2], ackOffset = c.data[3], ackSize = c.data[4];
    const PxUint8* req = BoardMemory(BC_SHM_BOARD_ADDRESS + reqOffset, reqLength);
    PxUint8* ack = BoardMemory(BC_SHM_BOARD_ADDRESS + ackOffset, ackSize);
    if (!req || !ack || reqLength == 0 || reqLength > 512) {
        result = kFailArgument;
        return;
    }
    // Unescape the request as the line receiver would.
    std::vector<PxUint8> frame;
    for (PxUint32 i = 0; i < reqLength; ++i) {
        // After the first byte, 0xD0 marks an escape and the real value is the next byte plus one:
        // D0 DF becomes E0 and D0 CF becomes D0. A 0xD0 in last place has no partner and is kept
        // as it is.
        if (i > 0 && req[i] == 0xD0 && i + 1 < reqLength) frame.push_back(PxUint8(req[++i] + 1));
        else frame.push_back(req[i]);
    }
    std::vector<PxUint8> reply;
    if (!m_bus.Transfer(frame.data(), int(frame.size()), reply)) {
        result = kFailNoReply;
        return;
    }
    // The first byte goes out unescaped, since it marks the start of the frame; from the second
    // on, E0 and D0 must not appear as plain data.
    std::vector<PxUint8> escaped{reply[0]};
    for (size_t i = 1; i < reply.size(); ++i) {
        if (reply[i] == 0xE0 || reply[i] == 0xD0) {
            escaped.push_back(0xD0);
            escaped.push_back(PxUint8(reply[i] - 1));
        } else {
            escaped.push_back(reply[i]);
        }
    }
    // The size is tested after escaping, which can lengthen the reply: five bytes with one E0
    // among them need six. The result -21 tells this case from a bad argument, -20.
    if (escaped.size() > ackSize) {
        result = kFailArgument - 1;
        return;
    }
    memcpy(ack, escaped.data(), escaped.size());
    // The caller learns where the reply lies and its escaped length, not the length of the decoded
    // frame.
    words[0] = ackOffset;
    words[1] = PxUint32(escaped.size());
}

void HbbSimBoard::ExecuteLog(const BC_COMMAND& c, PxSint32& result, PxUint32* words)
{
    const PxUint32 count = PxUint32(m_log.size());
    switch (c.data[0] & 0x00FFFFFFu) {
    case BC_CMD_LOG_PUT_LOG:
        // A full store refuses new entries rather than dropping old ones; it has to be erased
        // first.
        if (count >= kLogCapacity) {
            result = kFailGeneral;
            return;
        }
        // Copies the seven argument words, data[1] to data[7]; the end pointer data + 8 is
        // exclusive.
        m_log.emplace_back(c.data + 1, c.data + 8);
        // Erasing the log leaves this total alone: after three entries, an erase and one more, the
        // count is 1 and the total 4.
        ++m_logTotal;
        words[0] = count + 1;
        break;
    case BC_CMD_LOG_GET_LOG:
        // The index is zero-based, so the newest entry is at count - 1.
        if (c.data[1] >= count) {
            result = kFailArgument;
            return;
        }
        words[0] = m_log[c.data[1]][0];
        words[1] = m_log[c.data[1]][1];
        break;
    case BC_CMD_LOG_GET_LOG_NUM: words[0] = count; words[1] = kLogCapacity; break;
    case BC_CMD_LOG_GET_FREE_LOG_NUM: words[0] = kLogCapacity - count; words[1] = kLogCapacity; break;
    case BC_CMD_LOG_GET_TOTAL_LOG_NUM: words[0] = m_logTotal; words[1] = kLogCapacity; break;
    case BC_CMD_LOG_ERASE_LOG: m_log.clear(); break;
    default: break;   // sector housekeeping: nothing to do in memory
    }
}

// ---- [driver requests] ----------------------------------------------------------------------
PxSint32 HbbSimBoard::Ioctl(PxUint32& position, PxUint32 request, uintptr_t arg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const PxUint32 version = m_config.driverVersion;
    // A driver whose version the library cannot read is run on the old interface.
    const bool known = !m_config.versionRequestFails && version != 0;
    // Comparing only the upper 16 bits ignores the lower part of the version. Both flags stay
    // false for an unreadable version, which leaves just the old requests usable.
    const bool queued = known && (version >> 16) >= (BC_DRIVER_VERSION_015 >> 16);
    const bool managed = known && (version >> 16) >= (BC_DRIVER_VERSION_100 >> 16);
    PxUint32* word = reinterpret_cast<PxUint32*>(arg);

    switch (request) {
    case BC_IOCTL_GET_VERSION: {
        if (m_config.versionRequestFails) return -1;
        PxUint8* v = reinterpret_cast<PxUint8*>(arg);
        // The most significant version byte goes first, whatever the host's byte order.
        v[0] = PxUint8(version >> 24);
        v[1] = PxUint8(version >> 16);
        v[2] = PxUint8(version >> 8);
        v[3] = PxUint8(version);
        return 0;
    }
    case BC_IOCTL_START:
        m_started = true;
        return 0;
    case BC_IOCTL_HOST_STATUS:
        if (queued) return -1;
        *word = m_hostBusy ? 0x80000000u : 0;
        return 0;
    case BC_IOCTL_WRITE_HOST: {
        // The old interface runs commands only after BC_IOCTL_START.
        if (queued || !m_started) return -1;
        const BC_COMMAND& c = *reinterpret_cast<const BC_COMMAND*>(arg);
        m_lastHostWord = c.data[0];
        Pending p{};
        Execute(c, p.result, p.words);
        p.latency = m_config.ackLatency;
        p.silent = m_silent[c.data[0] & 0x00FFFFFFu];
        // A silent command has still run and had its effect; only its reply is dropped, so a later
        // SetSilent(false) does not bring it back.
        if (!p.silent) m_targets.emplace_back(p, c.data[0]);
        return 0;
    }
    case BC_IOCTL_READ_TARGET: {
        // Replies leave in the order the commands were sent, so one that is not due holds back
        // those behind it. The latency here is counted down by Select, not by this request.
        if (queued || m_targets.empty() || m_targets.front().first.latency > 0) return -1;
        const auto [p, command] = m_targets.front();
        m_targets.pop_front();
        word[0] = command;
        word[1] = PxUint32(p.result);
        memcpy(word + 2, p.words, sizeof p.words);
        return 0;
    }
    case BC_IOCTL_SEND_COMMAND: {
        if (!queued) return -1;
        BC_COMMAND& c = *reinterpret_cast<BC_COMMAND*>(arg);
        // The limit is tested before Execute, so a refused command leaves the board unchanged.
        if (m_acks.size() >= kMaxQueued) {
            c.data[0] &= ~BC_ACK_DONE;
            return -1;
        }
        Pending p{};
        Execute(c, p.result, p.words);
        p.latency = m_config.ackLatency;
        p.silent = m_silent[c.data[0] & 0x00FFFFFFu];
        while (m_acks.count(m_nextId)) m_nextId = (m_nextId + 1) & 0xFFFF;
        // Ids run from 0 to 0xFFFF and then wrap. Those still waiting are skipped, and as fewer
        // than 256 can be waiting here, a free one is found.
        const PxSint32 id = m_nextId;
        m_nextId = (m_nextId + 1) & 0xFFFF;
        m_acks[id] = p;
        // Overwrites the command word with the id to poll for, which is why the silent lookup
        // above has to come first.
        c.data[0] = BC_ACK_DONE | PxUint32(id);
        return 0;
    }
    case BC_IOCTL_POLL_ACK: {
        if (!queued) return -1;
        BC_ACK& ack = *reinterpret_cast<BC_ACK*>(arg);
        // The caller may pass the word back just as BC_IOCTL_SEND_COMMAND left it, with the done
        // bit still set.
        const PxSint32 id = PxSint32(ack.data[0] & ~BC_ACK_DONE);
        auto it = m_acks.find(id);
        if (it == m_acks.end()) return -1;
        Pending& p = it->second;
        ack.data[0] = PxUint32(id);
        if (p.silent) return 0;
        // A latency of 2 gives two polls without the done bit and the reply on the third. Those
        // polls still return 0; the missing bit is what tells the caller to go on.
        if (p.latency > 0) {
            --p.latency;
            return 0;
        }
        ack.data[0] |= BC_ACK_DONE;
        ack.data[1] = PxUint32(p.result);
        memcpy(&ack.data[2], p.words, sizeof p.words);
        // A reply can be collected once; polling the same id again fails until it is reused.
        m_acks.erase(it);
        return 0;
    }
    case BC_IOCTL_SHM_ALLOC: {
        if (!managed) return -1;
        const PxUint32 offset = WindowAlloc(*word);
        if (!offset) return -1;
        *word = offset;
        return 0;
    }
    case BC_IOCTL_SHM_FREE:
        if (!managed || !WindowFree(*word)) return -1;
        *word = 1;
        return 0;
    case BC_IOCTL_SET_POSITION:
        // Here arg is the position itself, not a pointer. The end of the window is accepted,
        // though Read and Write then return -1.
        if (arg > BC_SHM_SIZE) return -1;
        position = PxUint32(arg);
        return 0;
    case BC_IOCTL_SRAM_WRITE: {
        const BC_SRAM_WRITE& r = *reinterpret_cast<const BC_SRAM_WRITE*>(arg);
        if (m_sramFails || !r.src || PxUint64(r.dst) + r.len > kSramSize) return -1;
        // Recorded before the bad area and the budget are consulted, so writes that fail on those
        // count as steps, while out-of-range requests do not.
        m_sramSteps.push_back(r.len);
        // Two half-open ranges overlap when each starts before the other ends. With 0x10 bad bytes
        // at 0x100, a write of 0x10 bytes at 0xF0 passes and one of 0x11 fails.
        if (m_sramBadCount && PxUint64(r.dst) < PxUint64(m_sramBadOffset) + m_sramBadCount &&
            PxUint64(m_sramBadOffset) < PxUint64(r.dst) + r.len)
            return -1;
        // With 100 bytes of budget left, a 256-byte write stores its first 100 and fails. The
        // budget is then 0, so later nonempty writes fail without storing anything.
        if (m_sramBudget >= 0 && PxSint64(r.len) > m_sramBudget) {
            const PxUint32 kept = PxUint32(m_sramBudget);
            m_sramBudget = 0;
            if (kept) SramWrite(r.dst, r.src, kept);
            return -1;
        }
        if (m_sramBudget > 0) m_sramBudget -= r.len;
        return SramWrite(r.dst, r.src, r.len) ? 0 : -1;
    }
    case BC_IOCTL_SRAM_READ: {
        const BC_SRAM_READ& r = *reinterpret_cast<const BC_SRAM_READ*>(arg);
        if (m_sramFails || !r.dst || PxUint64(r.src) + r.len > kSramSize) return -1;
        m_sramSteps.push_back(r.len);
        memcpy(r.dst, &m_sram[r.src], r.len);
        return 0;
    }
    case BC_IOCTL_SRAM_SIZE:
        if (m_sramFails) return -1;
        *word = kSramSize;
        return 0;
    default:
        return -1;
    }
}

// Copies from the window at the device's position and advances it. A request past the end is
// shortened: with 40 bytes left, asking for 100 returns 40, and the next call returns -1.
PxSint32 HbbSimBoard::Read(PxUint32& position, void* buffer, PxUint32 count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (position >= BC_SHM_SIZE) return -1;
    const PxUint32 n = count < BC_SHM_SIZE - position ? count : BC_SHM_SIZE - position;
    memcpy(buffer, &m_window[position], n);
    position += n;
    return PxSint32(n);
}

PxSint32 HbbSimBoard::Write(PxUint32& position, const void* buffer, PxUint32 count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (position >= BC_SHM_SIZE) return -1;
    const PxUint32 n = count < BC_SHM_SIZE - position ? count : BC_SHM_SIZE - position;
    memcpy(&m_window[position], buffer, n);
    position += n;
    return PxSint32(n);
}

// Besides waiting, this is what makes old-interface replies come due: each call that finds the
// front reply not ready takes one off the latency of those queued.
PxSint32 HbbSimBoard::Select(PxUint32 seconds, PxUint32 micro)
{
    PxUint64 wait = PxUint64(seconds) * 1000000u + micro;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_targets.empty()) {
            if (m_targets.front().first.latency == 0) return 1;
            // A reply on its way: this wait sees it one poll later.
            for (auto& t : m_targets)
                if (t.first.latency > 0) --t.first.latency;
            if (wait > 1000) wait = 1000;
        }
    }
    // Sleeps after the lock is released, so other threads can use the board during the wait.
    PxClockSleepMicro(wait);
    return 0;
}

// ---- [views] ---------------------------------------------------------------------------------
void HbbSimBoard::SetSilent(PxUint32 code, bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent[code] = silent;
}

// Reaches only the queued interfaces; silent commands on the old one left no entry to answer.
void HbbSimBoard::AnswerPending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_acks) {
        entry.second.silent = false;
        entry.second.latency = 0;
    }
}

// Because 0 removes the entry, a result of 0 itself cannot be forced.
void HbbSimBoard::ForceResult(PxUint32 code, PxSint32 result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (result == 0) m_forced.erase(code);
    else m_forced[code] = result;
}

// Negative values are folded to -1, the unlimited state. Zero means the power has already gone.
void HbbSimBoard::SetSramWriteBudget(PxSint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sramBudget = bytes < 0 ? -1 : bytes;
}

void HbbSimBoard::SetSramBadArea(PxUint32 offset, PxUint32 count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sramBadOffset = offset, m_sramBadCount = count;
}

// Makes the write, read and size requests all fail, and none of them is recorded as a step.
void HbbSimBoard::SetSramFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sramFails = fails;
}

// Affects only what BC_IOCTL_HOST_STATUS reports; a command written regardless is still run.
void HbbSimBoard::SetHostAreaBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hostBusy = busy;
}

void HbbSimBoard::SetWindowAllocFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_allocFails = fails;
}

PxUint32 HbbSimBoard::SramStepCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PxUint32(m_sramSteps.size());
}

std::vector<PxUint32> HbbSimBoard::SramStepLengths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sramSteps;
}

namespace {
// A range that does not fit entirely gives an empty vector, not a shortened one. Callers hold the
// lock while the bytes are copied.
std::vector<PxUint8> Slice(const std::vector<PxUint8>& v, PxUint32 offset, PxUint32 count)
{
    if (PxUint64(offset) + count > v.size()) return {};
    return std::vector<PxUint8>(v.begin() + offset, v.begin() + offset + count);
}
}  // namespace

std::vector<PxUint8> HbbSimBoard::WindowBytes(PxUint32 offset, PxUint32 count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Slice(m_window, offset, count);
}

std::vector<PxUint8> HbbSimBoard::FlashBytes(PxUint32 offset, PxUint32 count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Slice(m_flash, offset, count);
}

std::vector<PxUint8> HbbSimBoard::SramBytes(PxUint32 offset, PxUint32 count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Slice(m_sram, offset, count);
}

std::vector<PxUint8> HbbSimBoard::EepromBytes(PxUint32 offset, PxUint32 count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Slice(m_eeprom, offset, count);
}

PxUint32 HbbSimBoard::WindowBlocksInUse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PxUint32(m_blocks.size());
}

// Oldest first, but the 2048 oldest codes are dropped whenever 4096 have gathered, so positions in
// the list can shift between calls.
std::vector<PxUint32> HbbSimBoard::CommandCodesSeen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codesSeen;
}

BC_COMMAND HbbSimBoard::LastCommand() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastCommand;
}

// Holds the full word, top byte included, as the old-interface write received it.
PxUint32 HbbSimBoard::LastHostCommandWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastHostWord;
}
