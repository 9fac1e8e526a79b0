// JVS frames: building requests command by command, escaping, and reading
// the reports out of a checked reply. Every read of a reply is bounded by its
// length: the node is outside the program, so its lengths are not trusted.
// Sections: [frames] [requests] [report index] [acknowledges]
#include "jxJvs_local.h"

#include <cstring>
#include <initializer_list>

namespace {

// Builds request frames and reads the reports out of replies; nothing here touches the bus. A
// request starts with jxJvspClearPacket and grows by one command per jxJvspAddCommand call,
// holding a complete frame with its length byte and checksum after each success. Beside the bytes
// it records where each command starts and how long its report should be. jxJvspMakeReportIndex
// walks a reply with that record and notes where each report begins. The acknowledge readers
// therefore need the very request that was sent and a reply that has been indexed; they look a
// report up by command code and check bounds before copying data.
PxUint8 Checksum(const PxUint8* frame, PxSint32 length)
{
    PxUint32 sum = 0;
    // Starts after the sync and stops before the checksum's own place. For E0 01 02 10 and a
    // checksum, length is 5 and 01 + 02 + 10 gives 13 hexadecimal.
    for (PxSint32 i = 1; i <= length - 2; ++i) sum += frame[i];
    return PxUint8(sum);
}

// Expected report length of a command from its bytes (255 variable, 0 none).
PxUint8 ReportLength(const PxUint8* cmd, PxSint32 count)
{
    // An argument the caller did not supply counts as 0 instead of being read past the end of the
    // bytes.
    auto arg = [&](PxSint32 i) -> PxSint32 { return i < count ? cmd[i] : 0; };
    PxSint32 len = 0;
    switch (cmd[0]) {
    // These reports carry their own end mark, so jxJvspMakeReportIndex finds their length by
    // scanning.
    case 0x10: case 0x14: case 0x15: len = 255; break;
    case 0x11: case 0x12: case 0x13: case 0x24: len = 2; break;
    // The report byte, one byte common to all players, then each player's bytes: 2 players with 2
    // bytes each make 6.
    case 0x20: len = arg(1) * arg(2) + 2; break;
    // The report byte and two bytes per slot or channel: 3 channels make 7.
    case 0x21: case 0x22: case 0x23: len = 2 * arg(1) + 1; break;
    case 0x25: case 0x2E: len = 5; break;
    case 0x26: len = arg(1) + 2; break;
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34:
    case 0x35: case 0x36: case 0x37: case 0x38: case 0xF1: len = 1; break;
    // The length of an unknown command's report is asked of the registered handler when the reply
    // comes.
    default: len = 0; break;
    }
    // A report longer than a frame cannot arrive; keep the value in range.
    return PxUint8(len > 254 && len != 255 ? 254 : len);
}

// True when `count` bytes from `pos` lie in the reply's data (before the checksum).
bool Readable(const JX_JVS_ACK* reply, PxSint32 pos, PxSint32 count)
{
    // Data starts at 4, after sync, node, length and status. With PacketLen 10 the checksum is at
    // 9, so two bytes from 7 are readable and two from 8 are not.
    return pos >= 4 && count >= 0 && pos + count <= PxSint32(reply->PacketLen) - 1;
}

PxSint32 AddBytes(JX_JVS_REQ* request, std::initializer_list<PxUint8> bytes)
{
    return jxJvspAddCommand(request, bytes.begin(), PxSint32(bytes.size()));
}

// A command whose arguments are a count and that many bytes.
PxSint32 AddCounted(JX_JVS_REQ* request, PxUint8 code, PxSint32 count, PxSint32 bytesCount, const PxUint8* bytes)
{
    if (!request || !bytes || count < 0 || count > 255) return JX_JVS_ERR_ARGUMENT;
    // Besides the protocol's limit, this keeps the copy below inside cmd.
    if (bytesCount + 2 > 255) return JX_JVS_ERR_TOO_LONG;
    PxUint8 cmd[256];
    cmd[0] = code;
    cmd[1] = PxUint8(count);
    memcpy(cmd + 2, bytes, size_t(bytesCount));
    return jxJvspAddCommand(request, cmd, bytesCount + 2);
}

// The count travels as 16 bits, high byte first: 300 is sent as 0x01, 0x2C. Higher bits are not
// sent.
PxSint32 AddSlotCount(JX_JVS_REQ* request, PxUint8 code, PxUint8 slot, PxUint32 count)
{
    return AddBytes(request, {code, slot, PxUint8(count >> 8), PxUint8(count)});
}

// Commands sent to every node: the frame's node byte becomes 0xFF.
PxSint32 AddBroadcast(JX_JVS_REQ* request, std::initializer_list<PxUint8> bytes)
{
    if (!request) return JX_JVS_ERR_ARGUMENT;
    // Node changes along with the frame because jxJvsSendRequest files the slot under it and the
    // receive looks it up there.
    request->Node = JX_JVS_BROADCAST;
    const PxSint32 r = AddBytes(request, bytes);
    // True only when the frame already held a command for a single node. Its node byte was written
    // then, so it is replaced here and the checksum made anew.
    if (r == 0 && request->Packet[1] != JX_JVS_BROADCAST) {
        request->Packet[1] = JX_JVS_BROADCAST;
        request->Packet[request->PacketLen - 1] = Checksum(request->Packet, request->PacketLen);
    }
    return r;
}

}  // namespace

// ---- [frames] --------------------------------------------------------------------------
PxSint32 jxJvspEscape(const PxUint8* frame, PxSint32 length, PxUint8* out, PxSint32 room)
{
    if (length <= 0 || room < 1) return -1;
    PxSint32 n = 0;
    // The sync goes out as it is. Since later 0xE0 bytes are escaped, it is the only one in the
    // output and marks the frame's start.
    out[n++] = frame[0];
    for (PxSint32 i = 1; i < length; ++i) {
        const PxUint8 b = frame[i];
        if (b == JX_JVS_SYNC || b == JX_JVS_MARK) {
            if (n + 2 > room) return -1;
            out[n++] = JX_JVS_MARK;
            // 0xE0 becomes D0 DF and 0xD0 becomes D0 CF; jxJvspUnescape adds the 1 back.
            out[n++] = PxUint8(b - 1);
        } else {
            if (n + 1 > room) return -1;
            out[n++] = b;
        }
    }
    return n;
}

PxSint32 jxJvspUnescape(PxUint8* frame, PxSint32 length)
{
    // The write position n never passes the read position i, which is what makes working in place
    // possible.
    PxSint32 n = 0;
    for (PxSint32 i = 0; i < length; ++i) {
        if (i > 0 && frame[i] == JX_JVS_MARK) {
            // A mark in last place has lost the byte it belongs to, so the frame was cut short.
            if (i + 1 >= length) return -1;
            frame[n++] = PxUint8(frame[++i] + 1);
        } else {
            frame[n++] = frame[i];
        }
    }
    return n;
}

// ---- [requests] -------------------------------------------------------------------------
PxSint32 jxJvspClearPacket(JX_JVS_REQ* request, PxUint8 node)
{
    if (!request) return JX_JVS_ERR_ARGUMENT;
    // Zeroing also empties the command list and sets PacketLen to 0, which tells jxJvspAddCommand
    // to write a new header.
    memset(request, 0, sizeof *request);
    request->Node = node;
    return 0;
}

// Works on a copy of the frame and stores it only after the last check, so a command that does not
// fit leaves the earlier ones intact and ready to send.
PxSint32 jxJvspAddCommand(JX_JVS_REQ* request, const PxUint8* bytes, PxSint32 count)
{
    if (!request || !bytes || count <= 0) return JX_JVS_ERR_ARGUMENT;
    if (PxSint32(request->PacketLen) + count > 255) return JX_JVS_ERR_TOO_LONG;

    PxUint8 frame[256];
    memcpy(frame, request->Packet, sizeof frame);
    PxSint32 pos, length;
    if (request->PacketLen == 0) {
        frame[0] = JX_JVS_SYNC;
        frame[1] = request->Node;
        // The length byte counts what follows it, and starts at 1 for the checksum.
        frame[2] = 1;
        pos = 3;
        length = 4;
    } else {
        // The new command overwrites the old checksum. After 0x11 alone the frame has 5 bytes;
        // adding 0x12 puts it at position 4, and the checksum moves to 5.
        pos = request->PacketLen - 1;
        length = request->PacketLen;
    }
    const PxSint32 newLength = length + count;
    if (newLength > 255) return JX_JVS_ERR_TOO_LONG;
    memcpy(frame + pos, bytes, size_t(count));
    frame[2] = PxUint8(frame[2] + count);
    frame[newLength - 1] = Checksum(frame, newLength);

    // Each of these bytes grows to two when sent. The checksum is counted too, as it may itself be
    // 0xE0 or 0xD0. The limit makes sure that the escaped frame fits the buffer and block of
    // jxJvsSendRequest.
    PxSint32 marks = 0;
    for (PxSint32 i = 1; i < newLength; ++i)
        if (frame[i] == JX_JVS_SYNC || frame[i] == JX_JVS_MARK) ++marks;
    if (newLength + marks > 255) return JX_JVS_ERR_TOO_LONG;

    PxSint32 slot = 0;
    while (slot < 256 && request->CommandIndex[slot] != 0) ++slot;
    if (slot == 256) return JX_JVS_ERR_TOO_LONG;
    // A position is at least 3, which leaves 0 free to mark the end of the list.
    request->CommandIndex[slot] = PxUint8(pos);
    request->ReportLen[slot] = ReportLength(bytes, count);
    memcpy(request->Packet, frame, sizeof frame);
    request->PacketLen = PxUint8(newLength);
    return 0;
}

// The one-line builders leave the null check to the helper they call. Each adds to whatever the
// request already holds, so several can share one frame.
PxSint32 jxJvspReqIoId(JX_JVS_REQ* r) { return AddBytes(r, {0x10}); }
PxSint32 jxJvspReqCommandRevision(JX_JVS_REQ* r) { return AddBytes(r, {0x11}); }
PxSint32 jxJvspReqJvRevision(JX_JVS_REQ* r) { return AddBytes(r, {0x12}); }
PxSint32 jxJvspReqTransVersion(JX_JVS_REQ* r) { return AddBytes(r, {0x13}); }
PxSint32 jxJvspReqNodeFunctionInfo(JX_JVS_REQ* r) { return AddBytes(r, {0x14}); }

PxSint32 jxJvspReqMainId(JX_JVS_REQ* r, PxSint32 count, const PxUint8* bytes)
{
    if (!r || !bytes || count < 0) return JX_JVS_ERR_ARGUMENT;
    // The code takes one byte of the command. No count or end byte is added, so the caller's bytes
    // go out exactly as given.
    if (count + 1 > 255) return JX_JVS_ERR_TOO_LONG;
    PxUint8 cmd[256];
    cmd[0] = 0x15;
    memcpy(cmd + 1, bytes, size_t(count));
    return jxJvspAddCommand(r, cmd, count + 1);
}

// The two arguments are used again later: jxJvspAckSwInput reads them back from the request to
// find a player's bytes.
PxSint32 jxJvspReqSwInput(JX_JVS_REQ* r, PxUint8 players, PxUint8 bytes) { return AddBytes(r, {0x20, players, bytes}); }
PxSint32 jxJvspReqCoinInput(JX_JVS_REQ* r, PxUint8 slots) { return AddBytes(r, {0x21, slots}); }
PxSint32 jxJvspReqAnalogInput(JX_JVS_REQ* r, PxUint8 channels) { return AddBytes(r, {0x22, channels}); }
PxSint32 jxJvspReqRotaryInput(JX_JVS_REQ* r, PxUint8 channels) { return AddBytes(r, {0x23, channels}); }
PxSint32 jxJvspReqKeyCodeInput(JX_JVS_REQ* r) { return AddBytes(r, {0x24}); }
PxSint32 jxJvspReqDispPosInput(JX_JVS_REQ* r, PxUint8 channel) { return AddBytes(r, {0x25, channel}); }
PxSint32 jxJvspReqGeneralSwInput(JX_JVS_REQ* r, PxUint8 count) { return AddBytes(r, {0x26, count}); }
PxSint32 jxJvspReqPayoutBalance(JX_JVS_REQ* r, PxUint8 slot) { return AddBytes(r, {0x2E, slot}); }
PxSint32 jxJvspReqCoinDecrement(JX_JVS_REQ* r, PxUint8 slot, PxUint32 count) { return AddSlotCount(r, 0x30, slot, count); }
PxSint32 jxJvspReqPayoutIncrement(JX_JVS_REQ* r, PxUint8 slot, PxUint32 count) { return AddSlotCount(r, 0x31, slot, count); }
PxSint32 jxJvspReqCoinIncrement(JX_JVS_REQ* r, PxUint8 slot, PxUint32 count) { return AddSlotCount(r, 0x35, slot, count); }
PxSint32 jxJvspReqPayoutDecrement(JX_JVS_REQ* r, PxUint8 slot, PxUint32 count) { return AddSlotCount(r, 0x36, slot, count); }

PxSint32 jxJvspReqGeneralOutput1(JX_JVS_REQ* r, PxSint32 count, const PxUint8* bytes)
{
    return AddCounted(r, 0x32, count, count, bytes);
}

PxSint32 jxJvspReqAnalogOutput(JX_JVS_REQ* r, PxSint32 channels, const PxUint8* bytes)
{
    // Each channel takes two bytes, but the count byte holds channels: three channels send a 3 and
    // six data bytes.
    return AddCounted(r, 0x33, channels, 2 * channels, bytes);
}

PxSint32 jxJvspReqCharacterOutput(JX_JVS_REQ* r, PxSint32 count, const PxUint8* bytes)
{
    return AddCounted(r, 0x34, count, count, bytes);
}

PxSint32 jxJvspReqGeneralOutput2(JX_JVS_REQ* r, PxUint8 a, PxUint8 b) { return AddBytes(r, {0x37, a, b}); }
PxSint32 jxJvspReqGeneralOutput3(JX_JVS_REQ* r, PxUint8 a, PxUint8 b) { return AddBytes(r, {0x38, a, b}); }
PxSint32 jxJvspReqReset(JX_JVS_REQ* r) { return AddBroadcast(r, {0xF0, 0xD9}); }
// Goes to every node because one without an address cannot be named yet.
PxSint32 jxJvspReqAddressSet(JX_JVS_REQ* r, PxUint8 address) { return AddBroadcast(r, {0xF1, address}); }

PxSint32 jxJvspReqMakerUnique(JX_JVS_REQ* r, const PxUint8* bytes, PxSint32 count)
{
    // The first byte is the command's code. Unless jxJvspMakeReportIndex deals with that code
    // itself, a handler must be registered by the time the reply is indexed.
    if (count <= 0) return JX_JVS_ERR_ARGUMENT;
    return jxJvspAddCommand(r, bytes, count);
}

PxSint32 jxJvspReqNodeInfo(JX_JVS_REQ* r)
{
    // Puts four commands into one frame, the same four jxJvspAckNodeInfo reads. If one fails,
    // those before it stay in the request.
    PxSint32 e = jxJvspReqCommandRevision(r);
    if (e == 0) e = jxJvspReqJvRevision(r);
    if (e == 0) e = jxJvspReqTransVersion(r);
    if (e == 0) e = jxJvspReqNodeFunctionInfo(r);
    return e;
}

PxSint32 jxJvspReqNodeInput(JX_JVS_REQ* r, const JX_JVS_NODE_FUNCTION_INFO* f)
{
    if (!r || !f) return JX_JVS_ERR_ARGUMENT;
    // With no usable input function the result is still 0 and nothing is added; jxJvsSendRequest
    // refuses a request that is left empty.
    PxSint32 e = 0;
    // Buttons are rounded up to whole bytes: 13 buttons give (13 + 7) / 8 = 2. Functions with a
    // count of 0 are passed over.
    if (f->sw_in.bAvailable && f->sw_in.Player && f->sw_in.Button)
        e = jxJvspReqSwInput(r, f->sw_in.Player, PxUint8((f->sw_in.Button + 7) / 8));
    if (e == 0 && f->coin_in.bAvailable && f->coin_in.Slot) e = jxJvspReqCoinInput(r, f->coin_in.Slot);
    if (e == 0 && f->analog_in.bAvailable && f->analog_in.Channel) e = jxJvspReqAnalogInput(r, f->analog_in.Channel);
    if (e == 0 && f->rotary_in.bAvailable && f->rotary_in.Channel) e = jxJvspReqRotaryInput(r, f->rotary_in.Channel);
    if (e == 0 && f->keycode_in.bAvailable) e = jxJvspReqKeyCodeInput(r);
    return e;
}

// ---- [report index] ------------------------------------------------------------------------
PxSint32 jxJvspMakeReportIndex(const JX_JVS_REQ* request, JX_JVS_ACK* reply)
{
    if (!request || !reply) return JX_JVS_ERR_ARGUMENT;
    const PxSint32 end = PxSint32(reply->PacketLen) - 1;   // checksum position
    const PxUint8* pk = reply->Packet;
    // The first report follows the status byte. For command 0x11 and then 0x21 with two slots, the
    // lengths are 2 and 5, so the reports start at 4 and 6 and the checksum is at 11.
    PxSint32 p = 4;
    for (PxSint32 i = 0; i < 256 && request->CommandIndex[i] != 0; ++i) {
        const PxSint32 at = request->CommandIndex[i];
        const PxUint8 code = request->Packet[at];
        reply->ReportIndex[i] = PxUint8(p < 255 ? p : 255);
        // These codes take no room in the reply: p stays where it is for the next command.
        if (code == 0x2F || code == 0xF0 || code == 0xF2) continue;

        JX_JVS_MAKER_UNIQUE_HANDLER handler = nullptr;
        const bool known = (code >= 0x10 && code <= 0x15) || (code >= 0x20 && code <= 0x26) || code == 0x2E ||
                           (code >= 0x30 && code <= 0x38) || code == 0xF1;
        if (!known) {
            handler = jxJvsGetMakerUnique();
            if (!handler) return JX_JVS_ERR_NO_HANDLER;
        }
        if (p >= end) return JX_JVS_ERR_PACKET;   // the report byte itself is missing
        // For the known commands, a report other than 1 is a single byte with no data behind it,
        // whatever length was expected.
        const bool normal = pk[p] == 1;

        if (code == 0x10 || code == 0x15) {
            if (normal) {
                // The text ends at a zero byte. With the report at 4 and two characters, the zero
                // is at 7 and the next report at 8.
                PxSint32 q = p + 1;
                while (q < end && pk[q] != 0) ++q;
                // The zero must come before the checksum; a checksum that happens to be 0 does not
                // count as the end.
                if (q >= end) return JX_JVS_ERR_PACKET;
                p = q + 1;
            } else {
                p += 1;
            }
        } else if (code == 0x14) {
            if (normal) {
                PxSint32 q = p + 1;
                // Records are four bytes long and a zero in a record's first place ends the list.
                // The step of 4 matters, as the other three bytes may be zero as well. One record
                // after a report at 4 fills 5 to 8, the end mark is at 9, and the next report
                // starts at 10.
                for (;;) {
                    if (q >= end) return JX_JVS_ERR_PACKET;
                    if (pk[q] == 0) break;
                    q += 4;
                }
                p = q + 1;
            } else {
                p += 1;
            }
        } else if (known) {
            p += normal ? request->ReportLen[i] : 1;
        } else {
            // Both byte counts given to the handler reach to the end of their frames, checksum
            // included, but the length it returns must stop before the reply's checksum.
            const PxSint32 n = handler(&request->Packet[at], PxSint32(request->PacketLen) - at, &pk[p],
                                       PxSint32(reply->PacketLen) - p);
            // The handler's count comes from the node: one past the reply ends here.
            if (n > end - p) return JX_JVS_ERR_PACKET;
            p += n < 0 ? 1 : n;
        }
        // Ending exactly at the checksum is right for the last report; only going beyond it is an
        // error.
        if (p > end) return JX_JVS_ERR_PACKET;
    }
    return 0;
}

// ---- [acknowledges] ----------------------------------------------------------------------------
PxSint32 jxJvspCheckCommand(const JX_JVS_REQ* request, PxUint8 code)
{
    // Returns the first match, so when a request holds the same command twice, the readers see
    // only the first report.
    if (!request) return JX_JVS_ERR_ARGUMENT;
    for (PxSint32 i = 0; i < 256 && request->CommandIndex[i] != 0; ++i)
        if (request->Packet[request->CommandIndex[i]] == code) return i;
    return JX_JVS_ERR_NO_COMMAND;
}

PxSint32 jxJvspCheckAcknowledge(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 code, PxSint32* index,
                                PxSint32* position)
{
    if (!request || !reply || !index || !position) return JX_JVS_ERR_ARGUMENT;
    const PxSint32 i = jxJvspCheckCommand(request, code);
    if (i < 0) return i;
    *index = i;
    *position = reply->ReportIndex[i];
    // Also turns down a reply that was zeroed but not indexed, because its position 0 lies below
    // the data.
    if (!Readable(reply, *position, 1)) return JX_JVS_ERR_PACKET;
    return reply->Packet[*position] == 1 ? 0 : JX_JVS_ERR_REPORT;
}

namespace {

// The report check of a command: its index in the request and report position.
struct Located {
    // index and pos may be used only when error is 0.
    PxSint32 error, index, pos;
};

Located Locate(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 code)
{
    Located l{0, 0, 0};
    l.error = jxJvspCheckAcknowledge(request, reply, code, &l.index, &l.pos);
    return l;
}

// Argument 0 is the code itself and 1 the first byte after it. Counts come from the request
// because the reply does not repeat them.
PxUint8 RequestArg(const JX_JVS_REQ* request, PxSint32 index, PxSint32 arg)
{
    const PxSint32 at = request->CommandIndex[index] + arg;
    return at < 256 ? request->Packet[at] : 0;
}

PxSint32 AckByte(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 code, PxUint8* out)
{
    if (!out) return JX_JVS_ERR_ARGUMENT;
    // Also covers a null request or reply, which jxJvspCheckAcknowledge refuses, so the readers
    // test only their own output pointers.
    const Located l = Locate(request, reply, code);
    if (l.error) return l.error;
    if (!Readable(reply, l.pos + 1, 1)) return JX_JVS_ERR_PACKET;
    *out = reply->Packet[l.pos + 1];
    return 0;
}

PxSint32 AckCheck(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 code)
{
    return Locate(request, reply, code).error;
}

}  // namespace

PxSint32 jxJvspAckIoId(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, char* text)
{
    if (!text) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x10);
    if (l.error) return l.error;
    const PxSint32 end = PxSint32(reply->PacketLen) - 1;
    // The buffer must hold 256 bytes: up to 255 characters and the zero, which is copied too.
    for (PxSint32 q = l.pos + 1, n = 0; q < end && n < 256; ++q, ++n) {
        text[n] = char(reply->Packet[q]);
        if (reply->Packet[q] == 0) return 0;
    }
    // No zero was found, so text may hold a part without an end and must not be used as a string.
    return JX_JVS_ERR_RESOURCE;
}

PxSint32 jxJvspAckCommandRevision(const JX_JVS_REQ* q, const JX_JVS_ACK* a, PxUint8* o) { return AckByte(q, a, 0x11, o); }
PxSint32 jxJvspAckJvRevision(const JX_JVS_REQ* q, const JX_JVS_ACK* a, PxUint8* o) { return AckByte(q, a, 0x12, o); }
PxSint32 jxJvspAckTransVersion(const JX_JVS_REQ* q, const JX_JVS_ACK* a, PxUint8* o) { return AckByte(q, a, 0x13, o); }
PxSint32 jxJvspAckKeyCodeInput(const JX_JVS_REQ* q, const JX_JVS_ACK* a, PxUint8* o) { return AckByte(q, a, 0x24, o); }

PxSint32 jxJvspAckNodeFunctionInfo(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, JX_JVS_NODE_FUNCTION_INFO* f)
{
    if (!f) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x14);
    if (l.error) return l.error;
    // Cleared first, so a function the node does not list reads as unavailable.
    memset(f, 0, sizeof *f);
    for (PxSint32 q = l.pos + 1; q < 256; q += 4) {
        // Only one byte is asked for at first, since the end mark stands alone and may be the last
        // byte before the checksum. A real record then needs all four.
        if (!Readable(reply, q, 1)) return JX_JVS_ERR_PACKET;
        const PxUint8* r = &reply->Packet[q];
        if (r[0] == 0) break;
        if (!Readable(reply, q, 4)) return JX_JVS_ERR_PACKET;
        switch (r[0]) {
        // The record 01 02 0D 00 means two players with 13 buttons each, which jxJvspReqNodeInput
        // can turn into a request.
        case 0x01: f->sw_in = {1, r[1], r[2]}; break;
        case 0x02: f->coin_in = {1, r[1]}; break;
        case 0x03: f->analog_in = {1, r[1], r[2]}; break;
        case 0x04: f->rotary_in = {1, r[1]}; break;
        case 0x05: f->keycode_in = {1}; break;
        case 0x06: f->disp_pos_in = {1, r[1], r[2], r[3]}; break;
        case 0x07: f->general_sw_in = {1, r[1], r[2]}; break;
        case 0x10: f->card_sys = {1, r[1]}; break;
        case 0x11: f->medal_hop = {1, r[1]}; break;
        case 0x12: f->general_driver = {1, r[1]}; break;
        case 0x13: f->analog_out = {1, r[1]}; break;
        case 0x14: f->character_out = {1, r[1], r[2], r[3]}; break;
        case 0x15: f->backup = {1}; break;
        // An unknown function ends the reading with an error; the entries already filled stay in
        // the result.
        default: return JX_JVS_ERR_RESOURCE;
        }
    }
    return 0;
}

PxSint32 jxJvspAckNodeInfo(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, JX_JVS_NODE_INFO* info)
{
    if (!info) return JX_JVS_ERR_ARGUMENT;
    // IoId is left as it was: it comes from command 0x10, which jxJvspReqNodeInfo does not send,
    // and is read with jxJvspAckIoId. On an error the later fields are not written.
    PxSint32 e = jxJvspAckCommandRevision(request, reply, &info->CommandRevision);
    if (e == 0) e = jxJvspAckJvRevision(request, reply, &info->JvRevision);
    if (e == 0) e = jxJvspAckTransVersion(request, reply, &info->TransVersion);
    if (e == 0) e = jxJvspAckNodeFunctionInfo(request, reply, &info->NodeFunctionInfo);
    return e;
}

PxSint32 jxJvspAckSwInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 player, PxSint32 size, PxUint8* out)
{
    if (!out || size < 0) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x20);
    if (l.error) return l.error;
    const PxSint32 players = RequestArg(request, l.index, 1);
    const PxSint32 bytes = RequestArg(request, l.index, 2);
    // 0xFF is not a player: it selects the common byte that stands before the players' data.
    if (player == 0xFF) {
        if (!Readable(reply, l.pos + 1, 1)) return JX_JVS_ERR_PACKET;
        memset(out, 0, size_t(size));
        out[0] = reply->Packet[l.pos + 1];
        return 0;
    }
    if (player >= players) return JX_JVS_ERR_ARGUMENT;
    // Players count from 0. With the report at 4 and 2 bytes per player, player 1 starts at 4 + 2
    // + 2 = 8.
    const PxSint32 start = l.pos + 2 + player * bytes;
    // A larger buffer is filled up with zeros, and a smaller one gets only the first bytes.
    const PxSint32 n = size < bytes ? size : bytes;
    if (!Readable(reply, start, n)) return JX_JVS_ERR_PACKET;
    memset(out, 0, size_t(size));
    memcpy(out, &reply->Packet[start], size_t(n));
    return 0;
}

PxSint32 jxJvspAckCoinInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 slot, PxUint8* out)
{
    if (!out) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x21);
    if (l.error) return l.error;
    // Slots count from 1, unlike players and channels. Slot 1 is right after the report byte and
    // slot 2 two bytes further on.
    if (slot == 0 || slot > RequestArg(request, l.index, 1)) return JX_JVS_ERR_ARGUMENT;
    const PxSint32 start = l.pos + 2 * slot - 1;
    if (!Readable(reply, start, 2)) return JX_JVS_ERR_PACKET;
    out[0] = reply->Packet[start];
    out[1] = reply->Packet[start + 1];
    return 0;
}

namespace {
// Serves both channel inputs, which share a layout but differ in the error for a channel outside
// the request: ARGUMENT for analog, RESOURCE for rotary.
PxSint32 AckChannel(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 code, PxUint8 channel, PxUint8* out,
                    PxSint32 rangeError)
{
    if (!out) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, code);
    if (l.error) return l.error;
    if (channel >= RequestArg(request, l.index, 1)) return rangeError;
    // Channels count from 0: with the report at 4, channel 2 is at 4 + 1 + 4 = 9. The two bytes
    // are handed on in the order received, not joined to a number.
    const PxSint32 start = l.pos + 1 + 2 * channel;
    if (!Readable(reply, start, 2)) return JX_JVS_ERR_PACKET;
    out[0] = reply->Packet[start];
    out[1] = reply->Packet[start + 1];
    return 0;
}
}  // namespace

PxSint32 jxJvspAckAnalogInput(const JX_JVS_REQ* q, const JX_JVS_ACK* a, PxUint8 ch, PxUint8* o)
{
    return AckChannel(q, a, 0x22, ch, o, JX_JVS_ERR_ARGUMENT);
}

PxSint32 jxJvspAckRotaryInput(const JX_JVS_REQ* q, const JX_JVS_ACK* a, PxUint8 ch, PxUint8* o)
{
    return AckChannel(q, a, 0x23, ch, o, JX_JVS_ERR_RESOURCE);
}

PxSint32 jxJvspAckDispPosInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* out)
{
    if (!out) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x25);
    if (l.error) return l.error;
    if (!Readable(reply, l.pos + 1, 4)) return JX_JVS_ERR_PACKET;
    memcpy(out, &reply->Packet[l.pos + 1], 4);
    return 0;
}

PxSint32 jxJvspAckGeneralSwInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxSint32 size, PxUint8* out)
{
    if (!out || size < 0) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x26);
    if (l.error) return l.error;
    const PxSint32 count = RequestArg(request, l.index, 1);
    // The byte right after the report is passed over. With size 4 and a requested count of 2, two
    // bytes are copied and two stay zero.
    const PxSint32 n = size < count ? size : count;
    if (!Readable(reply, l.pos + 2, n)) return JX_JVS_ERR_PACKET;
    memset(out, 0, size_t(size));
    memcpy(out, &reply->Packet[l.pos + 2], size_t(n));
    return 0;
}

PxSint32 jxJvspAckPayoutBalance(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* status,
                                JX_JVS_PAYOUT_REMAIN* remain)
{
    if (!status || !remain) return JX_JVS_ERR_ARGUMENT;
    const Located l = Locate(request, reply, 0x2E);
    if (l.error) return l.error;
    if (!Readable(reply, l.pos + 1, 4)) return JX_JVS_ERR_PACKET;
    const PxUint8* p = &reply->Packet[l.pos + 1];
    *status = p[0];
    // The low byte comes first here, the reverse of the counts in requests: 0x2C, 0x01 is 300.
    remain->Remain = PxUint16(p[1] | (p[2] << 8));
    remain->Extra = p[3];
    return 0;
}

// From here on only the report byte is checked, so 0 means that the node reported 1 for the
// command. Any text returned for 0x15 is not handed out.
PxSint32 jxJvspAckMainId(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x15); }
PxSint32 jxJvspAckCoinDecrement(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x30); }
PxSint32 jxJvspAckPayoutIncrement(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x31); }
PxSint32 jxJvspAckGeneralOutput1(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x32); }
PxSint32 jxJvspAckAnalogOutput(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x33); }
PxSint32 jxJvspAckCharacterOutput(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x34); }
PxSint32 jxJvspAckCoinIncrement(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x35); }
PxSint32 jxJvspAckPayoutDecrement(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x36); }
PxSint32 jxJvspAckGeneralOutput2(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x37); }
PxSint32 jxJvspAckGeneralOutput3(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0x38); }
PxSint32 jxJvspAckAddressSet(const JX_JVS_REQ* q, const JX_JVS_ACK* a) { return AckCheck(q, a, 0xF1); }
