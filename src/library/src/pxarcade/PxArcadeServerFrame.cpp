// Arcade I/O server, the per-frame work: sends before the buffer swap; push
// switches, replies, next requests, credits and the backup record after it.
#include "PxArcade_local.h"
#include "jxBackup.h"
#include "jxDipsw.h"
#include "jxMisc.h"

#include <cstring>

namespace {

// The per-frame work runs in two halves that meet in each node's Req and bRequested.
// PxArcadeServerExecute sends the requests built during the frame before;
// PxArcadeServerIdleExecute then collects the replies, turns them into switch edges, analog deltas
// and coin counts, and builds the next requests. Credit events come after that build, because a
// coin decrement is appended to a request already in place. A credit event that cannot be carried
// out yet is kept here across frames and holds back the ones queued behind it.
bool s_bEventPending = false;
// Copy of the event being handled; it means something only while s_bEventPending is set.
JX_CREDIT_EVENT s_Event;

// A null sample means no fresh reading: Now stays, so On and Off both come out 0. With Now going
// from 0x03 to 0x05, On is 0x04 and Off is 0x02.
void Edge(DIGITALSW& sw, const PxUint8* now)
{
    sw.Old = sw.Now;
    if (now) sw.Now = *now;
    sw.On = PxUint8(sw.Now & ~sw.Old);
    sw.Off = PxUint8(sw.Old & ~sw.Now);
}

// Keeps held switches held but reports no new press or release, as Edge does for a null sample.
void Hold(DIGITALSW& sw)
{
    sw.Old = sw.Now;
    sw.On = sw.Off = 0;
}

PX_ARCADE_TIME Now()
{
    timeval tv;
    jxTimerGet(&tv);
    return PX_ARCADE_TIME{PxSint32(tv.tv_sec), PxSint32(tv.tv_usec)};
}

// In 64 bits: a request outstanding for longer than 32-bit microseconds
// hold (about 36 minutes) must not read as a fresh one.
PxSint64 MicroSince(const PX_ARCADE_TIME& t)
{
    timeval later;
    jxTimerGet(&later);
    // The microsecond part may be negative and the sum still holds: from 10.900000 to 12.100000
    // gives 2000000 - 800000 = 1200000.
    return (PxSint64(later.tv_sec) - t.Sec) * 1000000 + (PxSint64(later.tv_usec) - t.Usec);
}

// Once the error state holds, the history stays as it was.
void CountPoll(bool error)
{
    ARCADE_CONTEXT& c = s_Context;
    if (PxArcadeServerGetJvsError()) return;
    // Counts errors in a row: one good poll sets it back to 0, while the table keeps the recent
    // results as a ring.
    c.m_JvsErrorCount = error ? c.m_JvsErrorCount + 1 : 0;
    c.m_JvsErrorTable[c.m_JvsErrorTablePos] = error ? 1 : 0;
    if (++c.m_JvsErrorTablePos >= PX_ARCADE_ERROR_TABLE) c.m_JvsErrorTablePos = 0;
}

void JvsNodeReceive(JVS_NODE& node)
{
    PxUint8 bytes[2];
    Edge(node.System, jxJvspAckSwInput(&node.Req, &node.Ack, 0xFF, 1, bytes) >= 0 ? bytes : nullptr);
    for (PxUint8 p = 0; p < 2; ++p) {
        // Both bytes of a player come from one answer, so they are updated together or held
        // together.
        const bool ok = jxJvspAckSwInput(&node.Req, &node.Ack, p, 2, bytes) >= 0;
        Edge(node.Digital[p][0], ok ? &bytes[0] : nullptr);
        Edge(node.Digital[p][1], ok ? &bytes[1] : nullptr);
    }
    for (PxUint8 ch = 0; ch < 8; ++ch) {
        ANALOGSW& a = node.Analog[ch];
        a.Old = a.Now;
        // High byte first: 0x12, 0x34 gives 0x1234. On failure Now stays and Delta becomes 0.
        if (jxJvspAckAnalogInput(&node.Req, &node.Ack, ch, bytes) >= 0) a.Now = PxUint16(bytes[0] * 256 + bytes[1]);
        // The difference wraps at 16 bits, so a step from 0xFFF0 to 0x0010 is +32 and not -65504.
        a.Delta = PxSint16(PxUint16(a.Now - a.Old));
    }
    // Credits come last because jxLibUpdateCreditJvs reads the service switches from the Digital
    // state updated above.
    if (!s_bCreditStarted) return;
    if (node.Address == s_Context.m_JvsPrimary)
        jxLibUpdateCreditJvs(&node, 1);
    else if (node.Address == s_Context.m_JvsSecondary)
        jxLibUpdateCreditJvs(&node, 2);
}

void JvsNodeReceiveSkip(JVS_NODE& node)
{
    Hold(node.System);
    for (auto& player : node.Digital)
        for (DIGITALSW& sw : player) Hold(sw);
    for (ANALOGSW& a : node.Analog) {
        a.Old = a.Now;
        a.Delta = 0;
    }
}

// Starts from an empty packet, so whatever was added to Req earlier is gone. The fixed 2 players,
// 2 bytes and 8 channels match what JvsNodeReceive reads back.
void JvsNodeSend(JVS_NODE& node)
{
    const JX_JVS_NODE_FUNCTION_INFO& f = node.NodeInfo.NodeFunctionInfo;
    jxJvspClearPacket(&node.Req, node.Address);
    if (f.sw_in.Player) jxJvspReqSwInput(&node.Req, 2, 2);
    if (f.analog_in.Channel) jxJvspReqAnalogInput(&node.Req, 8);
    if (f.coin_in.Slot) jxJvspReqCoinInput(&node.Req, f.coin_in.Slot);
}

// A coin-decrement event goes out with the next request of its node.
bool CoinDecrement(const JX_CREDIT_EVENT& e)
{
    ARCADE_CONTEXT& c = s_Context;
    PxArcadeMessage("Credit Event - CoinDecrement [%X][%X][%X]\n", e.Data[0], e.Data[1], e.Data[2]);
    // Address 0 stands for no node: any other number in Data[0] ends in the not-found branch.
    const PxUint8 address = e.Data[0] == 1 ? c.m_JvsPrimary : e.Data[0] == 2 ? c.m_JvsSecondary : 0;
    JVS_NODE* found = nullptr;
    PxSint32 nodes = jxJvsGetNodes();
    if (nodes > JX_JVS_NODE_MAX) nodes = JX_JVS_NODE_MAX;
    for (PxSint32 i = 0; i < nodes; ++i)
        if (address && c.m_JvsNode[i].Address == address) found = &c.m_JvsNode[i];
    if (!found) {
        PxArcadeMessage("Err: JVS node was not found\n");
        return false;
    }
    // While the node's last request is still outstanding its next request is
    // not sent but rebuilt, which would lose the decrement: it waits instead.
    if (found->bRequested) return false;
    // Relies on JvsSendPre having built this request already in the same frame; a later rebuild
    // would clear the decrement.
    return jxJvspReqCoinDecrement(&found->Req, PxUint8(e.Data[1]), e.Data[2]) >= 0;
}

}  // namespace

void PushswServer(DIGITALSW* sw)
{
    PxUint8 data = 0;
    Edge(*sw, jxDipswGetData(&data) >= 0 ? &data : nullptr);
}

void JvsSend()
{
    ARCADE_CONTEXT& c = s_Context;
    const PxSint32 count = PxArcadePolledNodes();
    for (PxSint32 i = 0; i < count; ++i) {
        JVS_NODE& node = c.m_JvsNode[i];
        if (!node.Address) continue;
        if (node.bRequested) {
            PxArcadeMessage("JvsSend: already requested.(node%d skipped)\n", i);
            continue;
        }
        // A failed send leaves bRequested clear, so JvsReceive passes the node by and the next
        // frame sends again.
        const PxSint32 r = jxJvsSendRequest(&node.Req);
        if (r < 0) {
            PxArcadeMessage("JvsSend: err=%d\n", r);
            continue;
        }
        node.bRequested = 1;
        node.ReqTime = Now();
    }
}

void JvsReceive()
{
    ARCADE_CONTEXT& c = s_Context;
    const PxSint32 count = PxArcadePolledNodes();
    for (PxSint32 i = 0; i < count; ++i) {
        JVS_NODE& node = c.m_JvsNode[i];
        if (!node.Address || !node.bRequested) continue;
        PxSint32 r = jxJvsRecvAcknowledge(&node.Req, &node.Ack);
        PxSint64 waited = MicroSince(node.ReqTime);
        // Polls without sleeping until the limit. The wait counts from the node's own send, so
        // time spent on earlier nodes is included. A node already past the limit gets a single
        // poll per frame.
        while (r == JX_JVS_PENDING && waited <= PX_ARCADE_REPLY_WAIT_USEC) {
            r = jxJvsRecvAcknowledge(&node.Req, &node.Ack);
            waited = MicroSince(node.ReqTime);
        }
        if (r == 0) {
            CountPoll(false);
            node.bRequested = 0;
            JvsNodeReceive(node);
        } else if (r == JX_JVS_PENDING) {
            // A time-out is not counted as a good or bad poll, and bRequested stays set: JvsSend
            // leaves the node alone and the next frame looks for the same reply again.
            PxArcadeMessage("JvsReceive: time out (%d.%06d)\n", PxSint32(waited / 1000000), PxSint32(waited % 1000000));
            JvsNodeReceiveSkip(node);
        } else {
            PxArcadeMessage("JvsReceive: err=%d\n", r);
            node.bRequested = 0;
            CountPoll(true);
            JvsNodeReceiveSkip(node);
        }
    }
}

void JvsSendPre()
{
    ARCADE_CONTEXT& c = s_Context;
    const PxSint32 count = PxArcadePolledNodes();
    for (PxSint32 i = 0; i < count; ++i)
        if (c.m_JvsNode[i].Address) JvsNodeSend(c.m_JvsNode[i]);
}

// In test mode neither coins nor service switches are read; the credit engine is still stepped,
// with both counters at 0x8000 and service 0.
PxSint32 jxLibUpdateCreditJvs(JVS_NODE* node, PxUint32 creditNode)
{
    if (!node) return -1;
    PxUint32 slots = node->NodeInfo.NodeFunctionInfo.coin_in.Slot;
    // The counters array has room for two slots.
    if (slots > 2) slots = 2;
    PxUint16 counters[2] = {0x8000, 0x8000};
    PxUint32 service = 0;
    if (!s_Context.m_bTestMode) {
        for (PxUint32 s = 1; s <= slots; ++s) {
            PxUint8 bytes[2];
            // Slots count from 1, the array from 0. One unreadable slot drops the whole update, so
            // the engine does not get a half-read pair.
            if (jxJvspAckCoinInput(&node->Req, &node->Ack, PxUint8(s), bytes) < 0) return -1;
            counters[s - 1] = PxUint16(bytes[0] * 256 + bytes[1]);
        }
        // Takes the switch level, not its edge: bit 0x40 of each player's first byte becomes 0x10
        // or 0x20, and both held give 0x30.
        if (node->Digital[0][0].Now & 0x40) service |= 0x10;
        if (node->Digital[1][0].Now & 0x40) service |= 0x20;
    }
    return jxCreditUpdate(creditNode, slots, counters, service);
}

// Works through the queue until it is empty or a decrement has to wait.
void jxLibUpdateCreditEvent()
{
    if (!s_bCreditStarted) return;
    for (;;) {
        if (!s_bEventPending) {
            const JX_CREDIT_EVENT* e = jxCreditGetEvent();
            if (!e) return;
            s_Event = *e;
            s_bEventPending = true;
        }
        switch (s_Event.Command) {
        case JX_CREDIT_EVENT_COIN_DECREMENT:
            if (!CoinDecrement(s_Event)) return;   // stays pending for the next frame
            break;
        case JX_CREDIT_EVENT_COIN_METER:
            PxArcadeMessage("Credit Event - CoinCounter [%d%d%d%d]\n", s_Event.Command, s_Event.Data[0],
                            s_Event.Data[1], s_Event.Data[2]);
            break;
        default:
            PxArcadeMessage("Credit Event - Unknown [%X]\n", s_Event.Command);
            break;
        }
        // Other events are reported and dropped so that later ones are not held behind them.
        s_bEventPending = false;
    }
}

void jxLibUpdateBackup()
{
    ARCADE_CONTEXT& c = s_Context;
    if (!s_bCreditStarted) return;
    jxCreditLoadData(&c.m_Backup.m_CreditData);
    jxCreditLoadBookkeeping(&c.m_Backup.m_Bookkeeping);
    // The mark stays set until a write succeeds, so a failed write is tried again next frame.
    if (jxCreditIsModified(1) || jxCreditIsModified(2)) c.m_bBackupModified = 1;
    if (!c.m_bBackupModified || c.m_jxBackupInit < 0) return;
    if (jxBackupRecordWriteDup(&c.m_Backup, jxSysDataRecord_Backup) >= 0) {
        c.m_bBackupModified = 0;
        PxArcadeMessage("backup updated\n");
    }
}

void PxArcadeServerExecute()
{
    if (s_Status != PX_ARCADE_STATUS_RUNNING) return;
    JvsSend();
}

void PxArcadeServerIdleExecute()
{
    if (s_Status != PX_ARCADE_STATUS_RUNNING) return;
    PushswServer(&s_Context.m_PushswData);
    JvsReceive();
    // Must follow JvsReceive, which needs the sent Req to read the reply, and come before the
    // credit events, which add to the new Req.
    JvsSendPre();
    if (!s_Context.m_bTestMode) {
        jxLibUpdateCreditEvent();
        jxLibUpdateBackup();
    }
}

void PxArcadeServerResetForTest()
{
    memset(&s_Context, 0, sizeof s_Context);
    s_Status = PX_ARCADE_STATUS_IDLE;
    // An event left pending would otherwise be handled by the next run.
    s_bEventPending = false;
    s_bCreditStarted = false;
}
