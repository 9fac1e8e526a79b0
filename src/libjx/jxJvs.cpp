// JVS bus operations: start-up (bus reset and address assignment), request
// slots in the shared-memory window, sending and receiving through the base
// board's JVS update command, and the sense line.
#include "jxJvs_local.h"
#include "bcCmd.h"
#include "bcLib.h"
#include "harw/PxClock.h"
#include "jxLib.h"
#include "jxMessage.h"

#include <cstring>
#include <mutex>

// Carries request frames to the base board and replies back through a table of slots, each with
// one shared-memory block per direction. A send claims a free slot, starts the board's update
// command and returns; a receive finds the slot by node, polls the command and releases the slot
// once it has ended. Start-up allocates the blocks, then uses this same pair to reset the bus and
// hand out addresses until the sense line reports that the nodes have theirs. One mutex guards the
// slots, the node count, the start-up flag and the handler.
PxSint32 jxJvsDebugLevel = 0;

namespace {

constexpr PxUint32 kBlockSize = 256;
constexpr PxUint32 kPollMicro = 100;

// The two blocks stay with the slot from jxJvsInit until FreeSlots; the other fields change with
// each request.
struct JvsSlot {
    PxUint32 reqOffset;   // request block in the window (0: none)
    PxUint32 ackOffset;   // reply block
    PxBool   busy;
    PxSint32 id;          // update command id, -1 when none
    PxUint8  node;        // node of the request in flight, 0 when none
};

// ---- module state: jxJvsContext and bc_buf ------------------------------------------------
struct JvsContext {
    // Still 0 while jxJvsInit sends its own requests, although the slots already work by then.
    PxSint32 initialized = 0;
    // Not recursive: code that holds it must not call jxJvsCheckInit or jxJvsGetMakerUnique, which
    // lock it themselves.
    std::mutex mutex;
    PxSint32 nodes = 0;
    JX_JVS_MAKER_UNIQUE_HANDLER handler = nullptr;
} jxJvsContext;

JvsSlot bc_buf[JX_JVS_SLOT_MAX];

void Message(const char* text)
{
    if (jxJvsDebugLevel > 0) jxMessagePrint(JX_MESSAGE_STDERR, "%s", text);
}

void ResetSlot(JvsSlot& s)
{
    s.busy = PX_FALSE;
    s.id = -1;
    s.node = 0;
}

// Under the mutex.
void FreeSlots()
{
    for (JvsSlot& s : bc_buf) {
        // An offset of 0 means no block, so a table left half filled by a failed allocation can be
        // released here as well.
        if (s.reqOffset) bcShmFree(s.reqOffset);
        if (s.ackOffset) bcShmFree(s.ackOffset);
        s.reqOffset = s.ackOffset = 0;
        ResetSlot(s);
    }
}

// Called with negative results only. They are grouped by tens: -5 gives BOARD_1, -15 BOARD_10, -25
// ARGUMENT, and -30 or lower RESOURCE.
PxSint32 MapBoardError(PxSint32 c)
{
    if (c >= -9) return JX_JVS_ERR_BOARD_1;
    if (c >= -19) return JX_JVS_ERR_BOARD_10;
    if (c >= -29) return JX_JVS_ERR_ARGUMENT;
    return JX_JVS_ERR_RESOURCE;
}

// Sends a request and polls until the board has answered or failed, within
// the command time-out. The reply's result, or 1 when it never came.
PxSint32 SendAndWait(const JX_JVS_REQ& request, JX_JVS_ACK& reply, PxSint32& sendResult)
{
    // A failed send is reported both here and as the return value, so the caller can tell it from
    // an error in the reply.
    sendResult = jxJvsSendRequest(&request);
    if (sendResult != 0) return sendResult;
    timeval start;
    bcGetTime(&start);
    for (;;) {
        const PxSint32 r = jxJvsRecvAcknowledge(&request, &reply);
        if (r != JX_JVS_PENDING) return r;
        timeval now;
        bcGetTime(&now);
        // The slot is still busy after a time-out; jxJvsInit answers that with InitFail, which
        // frees it.
        if (bcCmdTimeout(&now, &start)) return JX_JVS_PENDING;
        PxClockSleepMicro(kPollMicro);
    }
}

// Takes the mutex itself, so jxJvsInit calls it only outside its own locked blocks.
PxSint32 InitFail()
{
    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    FreeSlots();
    jxJvsContext.initialized = 0;
    jxJvsContext.nodes = 0;
    return JX_JVS_ERR_FAILED;
}

}  // namespace

JX_JVS_MAKER_UNIQUE_HANDLER jxJvsGetMakerUnique()
{
    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    return jxJvsContext.handler;
}

PxSint32 jxJvspAckSetMakerUnique(JX_JVS_MAKER_UNIQUE_HANDLER handler)
{
    if (!handler) return JX_JVS_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    jxJvsContext.handler = handler;
    return 0;
}

PxSint32 jxJvsInit()
{
    {
        std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
        if (jxJvsContext.initialized) return JX_JVS_ERR_FAILED;
        jxJvsContext.nodes = 0;
        // A handler set before start-up is lost here, so it has to be registered after jxJvsInit.
        jxJvsContext.handler = nullptr;
        bool allocated = true;
        // The loop goes on after a failed allocation, so that FreeSlots finds a current offset or
        // 0 in each slot.
        for (JvsSlot& s : bc_buf) {
            s.reqOffset = bcShmAlloc(kBlockSize);
            s.ackOffset = bcShmAlloc(kBlockSize);
            if (!s.reqOffset || !s.ackOffset) allocated = false;
            ResetSlot(s);
        }
        if (!allocated) {
            FreeSlots();
            return JX_JVS_ERR_FAILED;
        }
    }
    if (!jxLibIsBasebdAvailable()) return InitFail();

    JX_JVS_REQ request;
    JX_JVS_ACK reply;
    PxSint32 sent = 0;
    for (int i = 0; i < 2; ++i) {
        jxJvspClearPacket(&request, JX_JVS_BROADCAST);
        if (jxJvspReqReset(&request) != 0) {
            Message("jxJvsReqReset() : NG\n");
            return InitFail();
        }
        // The reset has no reply: whatever the board reports ends the wait.
        if (SendAndWait(request, reply, sent) == JX_JVS_PENDING || sent != 0) {
            Message("jxJvsSendRequest() : NG\n");
            return InitFail();
        }
        // One second of rest follows each of the two resets, before anything else is sent.
        PxClockSleepMicro(1000000);
    }

    PxUint32 sense = 0;
    if (jxJvsGetSense(&sense) != 0) {
        Message("jxJvsGetSense() : NG\n");
        return InitFail();
    }
    // An empty bus is a successful start: jxJvsGetNodes then returns 0 nodes instead of an error.
    if (sense == BC_JVS_SENSE_NO_BOARD) {
        Message("No JVS I/O Board\n");
        std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
        jxJvsContext.initialized = 1;
        jxJvsContext.nodes = 0;
        return 0;
    }
    // No node has been given an address since the reset, so this state means the reset did not
    // take effect.
    if (sense == BC_JVS_SENSE_ADDRESSED) {
        Message("Reset Error1\n");
        return InitFail();
    }
    if (sense != BC_JVS_SENSE_PENDING) {
        Message("Reset Error2\n");
        return InitFail();
    }

    // A bus answers to at most 31 addresses; a sense line still asking for
    // more is a fault, not a reason to go on for ever.
    for (PxSint32 n = 1; n <= JX_JVS_NODE_MAX; ++n) {
        // Addresses are given in turn from 1. With two nodes, the sense line still asks after n =
        // 1 and reports addressed after n = 2, so the last address is also the node count.
        jxJvspClearPacket(&request, JX_JVS_BROADCAST);
        if (jxJvspReqAddressSet(&request, PxUint8(n)) != 0) {
            Message("Failed jxJvsReqAddressSet()\n");
            return InitFail();
        }
        const PxSint32 r = SendAndWait(request, reply, sent);
        if (sent != 0) {
            Message("jxJvsSendRequest() : NG\n");
            return InitFail();
        }
        // Unlike the reset, an address command must be answered with a good frame.
        if (r < 0 || r == JX_JVS_PENDING) {
            Message("jxJvsRecvAcknowledge() : NG\n");
            return InitFail();
        }
        if (jxJvsGetSense(&sense) != 0) {
            Message("jxJvsGetSense() : NG\n");
            return InitFail();
        }
        if (sense == BC_JVS_SENSE_ADDRESSED) {
            std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
            jxJvsContext.initialized = 1;
            jxJvsContext.nodes = n;
            return 0;
        }
        if (sense == BC_JVS_SENSE_NO_BOARD) return InitFail();
    }
    Message("Too many JVS nodes\n");
    return InitFail();
}

PxSint32 jxJvsExit()
{
    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    if (!jxJvsContext.initialized) return JX_JVS_ERR_NOT_INIT;
    // Requests still in flight lose their slots too; a later receive for them finds no request.
    FreeSlots();
    jxJvsContext.initialized = 0;
    jxJvsContext.handler = nullptr;
    jxJvsContext.nodes = 0;
    return 0;
}

PxSint32 jxJvsCheckInit()
{
    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    return jxJvsContext.initialized;
}

PxSint32 jxJvsGetNodes()
{
    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    if (!jxJvsContext.initialized) return JX_JVS_ERR_NOT_INIT;
    return jxJvsContext.nodes;
}

PxSint32 jxJvsSendRequest(const JX_JVS_REQ* request)
{
    if (!request) return JX_JVS_ERR_ARGUMENT;
    if (request->PacketLen == 0) return JX_JVS_ERR_ARGUMENT;
    // Read before the mutex is taken below, because jxJvsCheckInit locks it.
    const bool ready = jxJvsCheckInit() != 0;
    for (PxSint32 i = 0; i < 256 && request->CommandIndex[i] != 0; ++i) {
        const PxUint8 code = request->Packet[request->CommandIndex[i]];
        // Reset (0xF0) and address setting (0xF1) pass before start-up has finished, since
        // jxJvsInit itself sends them. One other command in the frame is enough to refuse it.
        if (code != 0xF0 && code != 0xF1 && !ready) return JX_JVS_ERR_NOT_INIT;
    }

    PxUint8 escaped[kBlockSize];
    // Escaping goes to a separate buffer, so the request stays plain and can later be used to read
    // the reply.
    const PxSint32 length = jxJvspEscape(request->Packet, request->PacketLen, escaped, sizeof escaped);
    if (length < 0) return JX_JVS_ERR_TOO_LONG;

    std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
    JvsSlot* slot = nullptr;
    for (JvsSlot& s : bc_buf) {
        if (!s.busy && s.reqOffset) {
            slot = &s;
            break;
        }
    }
    if (!slot) return JX_JVS_ERR_RESOURCE;
    // Copied before the slot is marked busy, so a failed copy leaves the slot free.
    if (bcShmCopyTo(slot->reqOffset, escaped, PxUint32(length)) != length) return JX_JVS_ERR_RESOURCE;
    slot->busy = PX_TRUE;
    slot->node = request->Node;
    slot->id = bcCmdJvsUpdateReq(slot->reqOffset, PxUint32(length), slot->ackOffset, kBlockSize);
    return 0;
}

PxSint32 jxJvsRecvAcknowledge(const JX_JVS_REQ* request, JX_JVS_ACK* reply)
{
    if (!request || !reply) return JX_JVS_ERR_ARGUMENT;
    {
        std::lock_guard<std::mutex> lock(jxJvsContext.mutex);
        JvsSlot* slot = nullptr;
        for (JvsSlot& s : bc_buf) {
            // The node is the only key: with two requests to one node in flight, the lower slot is
            // taken first.
            if (s.busy && s.node == request->Node) {
                slot = &s;
                break;
            }
        }
        if (!slot) return JX_JVS_ERR_NO_REQUEST;

        PxUint32 offset = 0, length = 0;
        const PxSint32 r = bcCmdJvsUpdateRet(slot->id, &offset, &length);
        if (r == 0) return JX_JVS_PENDING;
        if (r < 0) {
            // The slot is gone after an error, so trying again means sending again.
            ResetSlot(*slot);
            return MapBoardError(r);
        }
        // The frame must fit the record's 8-bit length.
        PxSint32 copied = -1;
        if (length >= 1 && length <= 255) copied = bcShmCopyFrom(reply->Packet, slot->ackOffset, length);
        ResetSlot(*slot);
        if (copied != PxSint32(length)) return JX_JVS_ERR_PACKET;
        reply->PacketLen = PxUint8(length);
    }

    // These checks run after the mutex is released, because jxJvspMakeReportIndex may call
    // jxJvsGetMakerUnique, which locks it.
    if (reply->Packet[0] != JX_JVS_SYNC) {
        Message("Ack SYNC Code Error\n");
        return JX_JVS_ERR_PACKET;
    }
    const PxSint32 n = jxJvspUnescape(reply->Packet, reply->PacketLen);
    // The shortest frame has a sync, node, length, status and checksum byte.
    if (n < 5) return JX_JVS_ERR_PACKET;
    reply->PacketLen = PxUint8(n);
    PxUint32 sum = 0;
    // The sum leaves out the sync and the checksum itself. For E0 00 02 01 03, n is 5 and the
    // bytes 00, 02 and 01 give 03.
    for (PxSint32 i = 1; i <= n - 2; ++i) sum += reply->Packet[i];
    if (PxUint8(sum) != reply->Packet[n - 1] || reply->Packet[3] != 1) return JX_JVS_ERR_PACKET;
    return jxJvspMakeReportIndex(request, reply);
}

PxSint32 jxJvsGetSense(PxUint32* sense)
{
    if (!sense) return JX_JVS_ERR_ARGUMENT;
    const PxSint32 id = bcCmdJvsSenseReq();
    if (id < 0) return JX_JVS_ERR_FAILED;
    timeval start;
    bcGetTime(&start);
    for (;;) {
        const PxSint32 r = bcCmdJvsSenseRet(id, sense);
        if (r < 0) return JX_JVS_ERR_FAILED;
        if (r > 0) return 0;
        timeval now;
        bcGetTime(&now);
        // The same time limit as for update commands keeps a silent board from holding the caller
        // for ever.
        if (bcCmdTimeout(&now, &start)) return JX_JVS_ERR_FAILED;
        PxClockSleepMicro(kPollMicro);
    }
}
