// Base-board transport: driver start and end, interface choice, and the
// command/acknowledge protocol on the three interface generations.
// Sections: [state] [start and end] [0.15 and 1.00 commands] [old interface]
#include "bcLib_local.h"
#include "harw/PxClock.h"
#include "jxHost.h"

#include <cstring>

// Opens the driver device, picks one of three interface generations from the driver's version, and
// carries commands to the board and results back. bcSendBaseCommand returns an id, which the
// caller hands to bcWaitAck to poll for the board's result. Both take the command mutex in
// s_state, then use either the newer driver requests or the old-interface functions, which keep
// outstanding ids and waiting replies in the arrays below. bcLibInit has to succeed first, since
// sends and waits fail while the device is null.
const char* bcLibVersion = "\nbcLib Ver.0.42 Build:" __DATE__ " " __TIME__ "\n";
const char* bcCmdVersion = "\nbcCmd Ver.0.27 Build:" __DATE__ " " __TIME__ "\n";

// ---- [state] -------------------------------------------------------------------
namespace {

BcDriverState s_state;

// Old-interface state: cleared by bcLibInitOld.
constexpr PxSint32 kOldIds = 128;
PxUint32 s_vecBcLock = 0;   // bit id%32: id outstanding
PxUint32 s_vecBcRecv = 0;   // bit id%32: a reply waits in its slot
PxUint32 s_aBcRecvBuf[kOldIds][8];
timeval  s_reqTime[kOldIds];
timeval  s_pollTime[kOldIds];

PxUint32 Upper16(PxUint32 v) { return v >> 16; }

// Copies result words as the wait mode asks (bits 0-2).
void CopyResults(PxUint32* results, const PxUint32* words, PxUint32 mode)
{
    if (!results) return;
    // Mode 2 copies two words and mode 6 all six; 0 and 7 copy one. The array behind results must
    // have room for that many.
    PxUint32 n = mode & 7u;
    if (n == 0 || n == 7) n = 1;
    for (PxUint32 i = 0; i < n; ++i) results[i] = words[i];
}

}  // namespace

BcDriverState& bcState() { return s_state; }

PxBool bcUses015Interface() { return s_state.use015; }
PxBool bcUses100Interface() { return s_state.use100; }

// ---- [start and end] ---------------------------------------------------------------
PxSint32 bcLibInit()
{
    JxHost* host = jxHostGet();
    // A second start without bcLibExit in between fails and leaves the open device alone.
    if (!host || s_state.device) return 0;
    JxDevice* device = host->OpenDevice("/dev/hbb");
    if (!device) return 0;
    s_state.device = device;

    PxUint8 v[4] = {0, 0, 0, 0};
    if (device->Ioctl(BC_IOCTL_GET_VERSION, uintptr_t(v)) < 0 || (v[0] | v[1] | v[2] | v[3]) == 0) {
        s_state.version = 0;
    } else {
        // Bytes 1, 0, 0, 0 give 0x01000000, which equals BC_DRIVER_VERSION_100. A refused request
        // or four zero bytes count as version 0, which selects the old interface.
        s_state.version = (PxUint32(v[0]) << 24) | (PxUint32(v[1]) << 16) | (PxUint32(v[2]) << 8) | v[3];
    }
    // The choice has to come before bcShmInit, which builds the local block list only when use100
    // is off.
    bcChangeDriverInterface(s_state.version);

    if (!bcShmInit()) {
        host->CloseDevice(device);
        s_state.device = nullptr;
        return 0;
    }
    // With the 1.00 interface neither the start request nor the old-interface tables are needed.
    if (s_state.use100) return 1;
    if (device->Ioctl(BC_IOCTL_START, 0) < 0) {
        bcShmExit();
        host->CloseDevice(device);
        s_state.device = nullptr;
        return 0;
    }
    bcLibInitOld();
    bcCleanUpTargetCommandArea();
    return 1;
}

// Puts the state back to unopened, so that bcLibInit can run again. It also returns 1 when nothing
// was started.
PxSint32 bcLibExit()
{
    if (s_state.device) {
        if (JxHost* host = jxHostGet()) host->CloseDevice(s_state.device);
        s_state.device = nullptr;
    }
    bcShmExit();
    s_state.version = 0;
    s_state.use015 = PX_FALSE;
    s_state.use100 = PX_FALSE;
    return 1;
}

PxUint32 bcGetDriverVersion() { return s_state.version; }

// The lower 16 bits do not count: 0x00150007 and 0x00150000 pass as equal in either order.
PxSint32 bcCheckDriverVersion(PxUint32 a, PxUint32 b) { return Upper16(a) >= Upper16(b) ? 1 : 0; }

void bcChangeDriverInterface(PxUint32 requested)
{
    const PxUint32 driver = s_state.version;
    if (bcCheckDriverVersion(requested, BC_DRIVER_VERSION_100) && bcCheckDriverVersion(driver, BC_DRIVER_VERSION_100)) {
        s_state.use015 = PX_TRUE;
        s_state.use100 = PX_TRUE;
    } else if (bcCheckDriverVersion(requested, BC_DRIVER_VERSION_015) &&
               bcCheckDriverVersion(driver, BC_DRIVER_VERSION_015)) {
        s_state.use015 = PX_TRUE;
        s_state.use100 = PX_FALSE;
    } else {
        s_state.use015 = PX_FALSE;
        s_state.use100 = PX_FALSE;
        bcCleanUpTargetCommandArea();
    }
}

void bcCleanUpTargetCommandArea()
{
    JxDevice* device = s_state.device;
    // The driver's version decides here, not the chosen interface, so a 0.15 or later driver is
    // not drained even when stepped down to the old one.
    if (!device || bcCheckDriverVersion(s_state.version, BC_DRIVER_VERSION_015)) return;
    // Throw away stale replies; bounded so a device that stays readable
    // cannot hold start-up.
    BcDeadline deadline;
    while (device->Select(0, 200000) > 0 && !deadline.Expired()) {
        PxUint32 words[8];
        if (device->Ioctl(BC_IOCTL_READ_TARGET, uintptr_t(words)) < 0) break;
    }
}

// ---- [0.15 and 1.00 commands] -----------------------------------------------------------
PxSint32 bcSendBaseCommand(const BC_COMMAND* command)
{
    if (!command) return -1;
    std::lock_guard<std::mutex> lock(s_state.sem);
    if (!s_state.device) return -1;
    if (!s_state.use015) {
        // bcWriteHostCommand takes no lock of its own; the command mutex is held here.
        return bcWriteHostCommand(command);
    }
    // The driver writes its answer over word 0, so the request works on a copy and the caller's
    // command stays unchanged.
    BC_COMMAND copy = *command;
    s_state.device->Ioctl(BC_IOCTL_SEND_COMMAND, uintptr_t(&copy));
    // Bit 31 in the returned word marks an accepted command and the rest is its id: 0x80000005
    // gives 5. The request's own return value is not used.
    if (copy.data[0] & BC_ACK_DONE) return PxSint32(copy.data[0] & ~BC_ACK_DONE);
    return -1;
}

// Holds the command mutex for the whole wait, so no other command is sent meanwhile. With
// BC_WAIT_SINGLE_POLL it polls once and lets go, which leaves room for other senders between
// polls.
PxSint32 bcWaitAck(PxSint32 id, PxUint32* results, PxUint32 mode)
{
    std::lock_guard<std::mutex> lock(s_state.sem);
    if (!s_state.use015) return bcWaitAckOld(id, results, mode);
    if (id < 0) {
        bcLog(1, "[%s] ID=%08X\n", "bcWaitAck", PxUint32(id));
        return BC_WAIT_DRIVER_ERROR;
    }
    JxDevice* device = s_state.device;
    if (!device) return BC_WAIT_DRIVER_ERROR;
    BcDeadline deadline;
    for (;;) {
        BC_ACK ack;
        // The record is both question and answer, so it is cleared and given the id again for
        // every poll.
        memset(&ack, 0, sizeof ack);
        ack.data[0] = PxUint32(id);
        if (device->Ioctl(BC_IOCTL_POLL_ACK, uintptr_t(&ack)) < 0) return BC_WAIT_DRIVER_ERROR;
        if (ack.data[0] & BC_ACK_DONE) {
            const PxSint32 result = PxSint32(ack.data[1]);
            // The board's negative codes are all reported as -1, which keeps them apart from
            // BC_WAIT_DRIVER_ERROR.
            if (result < 0) return -1;
            if (result > 0) {
                CopyResults(results, &ack.data[2], mode);
                return result;
            }
        }
        if (mode & BC_WAIT_SINGLE_POLL) return 0;
        // A board that never answers must not hold the caller for ever.
        if (deadline.Expired()) {
            bcLog(1, "[%s] ID=%08X time-out\n", "bcWaitAck", PxUint32(id));
            return BC_WAIT_DRIVER_ERROR;
        }
        PxClockSleepMicro(BC_POLL_MICRO);
    }
}

// ---- [old interface] -----------------------------------------------------------------
PxSint32 bcLibInitOld()
{
    s_vecBcLock = 0;
    s_vecBcRecv = 0;
    memset(s_aBcRecvBuf, 0, sizeof s_aBcRecvBuf);
    memset(s_reqTime, 0, sizeof s_reqTime);
    memset(s_pollTime, 0, sizeof s_pollTime);
    return 1;
}

PxSint32 bcWriteHostCommand(const BC_COMMAND* command)
{
    JxDevice* device = s_state.device;
    if (!command || !device) return -1;

    timeval first;
    bcGetTime(&first);
    for (;;) {
        // Preset to busy, and set to busy again when the request fails, so an unreadable status is
        // retried until the limit and never taken for a free area.
        PxUint32 status = 0x80000000u;
        if (device->Ioctl(BC_IOCTL_HOST_STATUS, uintptr_t(&status)) < 0) status = 0x80000000u;
        if (!(status & 0x80000000u)) break;
        timeval now;
        bcGetTime(&now);
        if (bcSubTv(&now, &first) >= 5000) return BC_SEND_BUSY_OLD;
        PxClockSleepMicro(BC_POLL_MICRO);
    }

    const PxUint32 code = command->data[0] & 0x00FFFFFFu;
    // Codes with any of bits 12-15 set take ids from 64 up, the others from 0 up. Bits are shared
    // modulo 32, so id 64 and id 0 cannot be outstanding together, and the search finds an id in
    // the first 32 of its range or none.
    const PxSint32 low = (code & 0xF000u) ? 64 : 0;
    // Every id outstanding: wait for one to come free, within the time-out.
    PxSint32 id = -1;
    BcDeadline deadline;
    for (;;) {
        for (PxSint32 i = low; i < low + 64; ++i) {
            if (!(s_vecBcLock & (1u << (i % 32)))) {
                id = i;
                break;
            }
        }
        if (id >= 0) break;
        // Only a wait frees an id, and none runs while the command mutex is
        // held: without this bound the search would never end.
        if (deadline.Expired()) return BC_SEND_BUSY_OLD;
        PxClockSleepMicro(BC_POLL_MICRO);
    }
    s_vecBcLock |= 1u << (id % 32);

    BC_COMMAND out = *command;
    // Code 0x1002 with id 64 goes out as 0xC0001002: bit 31, the id in bits 24-30 and the code
    // below.
    out.data[0] = code | (PxUint32(id) << 24) | 0x80000000u;
    if (device->Ioctl(BC_IOCTL_WRITE_HOST, uintptr_t(&out)) < 0) {
        // Nothing was sent, so no reply will come to release the id; it is given back here.
        s_vecBcLock &= ~(1u << (id % 32));
        return -1;
    }
    bcGetTime(&s_reqTime[id]);
    s_pollTime[id] = s_reqTime[id];
    return id;
}

// Takes in at most one reply and files it under its own id, which need not be the one being waited
// for. That reply then stays in its slot until the wait for its id picks it up.
void bcReadTargetCommand()
{
    JxDevice* device = s_state.device;
    if (!device) return;
    if (device->Select(10, 0) <= 0) return;
    PxUint32 words[8];
    if (device->Ioctl(BC_IOCTL_READ_TARGET, uintptr_t(words)) < 0) return;
    const PxUint32 id = (words[0] >> 24) & 0x7Fu;
    s_vecBcRecv |= 1u << (id % 32);
    memcpy(s_aBcRecvBuf[id], words, sizeof words);
}

void bcCmdUnlock(PxSint32 id)
{
    // The unsigned compare also turns away negative ids.
    if (PxUint32(id) >= PxUint32(kOldIds)) return;
    s_vecBcLock &= ~(1u << (id % 32));
    s_vecBcRecv &= ~(1u << (id % 32));
    s_aBcRecvBuf[id][0] = 0;
}

// Takes no lock: bcWaitAck calls it with the command mutex held, and that mutex cannot be locked
// twice by one thread.
PxSint32 bcWaitAckOld(PxSint32 id, PxUint32* results, PxUint32 mode)
{
    if (PxUint32(id) > 127u) return BC_WAIT_BAD_ID_OLD;
    if (!s_state.device) return BC_WAIT_DRIVER_ERROR;
    BcDeadline deadline;
    for (;;) {
        bcReadTargetCommand();
        PxSint32 result = 0;
        if (s_vecBcRecv & (1u << (id % 32))) {
            result = PxSint32(s_aBcRecvBuf[id][1]);
            if (result > 0) CopyResults(results, &s_aBcRecvBuf[id][2], mode);
            // The results are copied out before this, since unlocking frees the id for the next
            // command.
            bcCmdUnlock(id);
        }
        if (result != 0 || (mode & BC_WAIT_SINGLE_POLL)) return result;
        if (deadline.Expired()) {
            // Abandon the id so the layer can go on with other commands.
            bcCmdUnlock(id);
            return BC_WAIT_DRIVER_ERROR;
        }
        // A device whose wait fails at once must not spin.
        PxClockSleepMicro(BC_POLL_MICRO);
    }
}
