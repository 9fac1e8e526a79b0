// Arcade I/O server: status, start phases, exit and the shared context.
#include "PxArcade_local.h"
#include "jxBackup.h"
#include "jxDipsw.h"
#include "jxEeprom.h"
#include "jxHm.h"
#include "jxLib.h"
#include "jxMessage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Brings the arcade board up in two phases, fills one static context with what it finds, and shuts
// the modules down again. Phase 0 clears the context and starts the board library and the switch
// bank; phase 1 needs its results and starts the other devices, enumerates the JVS nodes, loads
// the system records and lastly starts credits, which use those records. Each module's start
// result stays in the context, where the exit function reads it to decide what to end. The status
// tells which phase was reached, not whether it succeeded, so callers must check the return
// values.
ARCADE_CONTEXT s_Context;
PxSint32 s_Status = PX_ARCADE_STATUS_IDLE;
// Raised just before jxCreditInit whatever that returns, so it does not prove that credits work;
// m_jxCreditInit holds the result.
bool s_bCreditStarted = false;

void PxArcadeMessage(const char* fmt, ...)
{
#if PX_DEBUG
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 255 characters plus the terminator.
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format
    // again.
    jxMessagePrint(JX_MESSAGE_STDOUT, "%s", text);
#else
    (void)fmt;
#endif
}

PxSint32 PxArcadePolledNodes()
{
    // The stored count can be negative after a failed enumeration, so it is clamped at both ends
    // before it can serve as a loop bound. With 3 nodes the result is 2 in normal play and 3 in
    // test mode.
    PxSint32 count = s_Context.m_JvsNodeCount;
    if (count > JX_JVS_NODE_MAX) count = JX_JVS_NODE_MAX;
    if (count < 0) count = 0;
    if (!s_Context.m_bTestMode && count > 2) count = 2;
    return count;
}

namespace {

// Sends a built request and waits for its reply; the board's transport
// bounds the wait.
PxSint32 Exchange(JVS_NODE& node)
{
    PxSint32 r = jxJvsSendRequest(&node.Req);
    if (r < 0) return r;
    // Polls without sleeping until the result is no longer pending, so callers see only a final
    // code, negative on failure.
    do {
        r = jxJvsRecvAcknowledge(&node.Req, &node.Ack);
    } while (r == JX_JVS_PENDING);
    return r;
}

PxSint32 EnumerateNodes()
{
    ARCADE_CONTEXT& c = s_Context;
    c.m_JvsNodeCount = jxJvsGetNodes();
    if (c.m_JvsNodeCount < 0) return -1;
    if (c.m_JvsNodeCount > JX_JVS_NODE_MAX) c.m_JvsNodeCount = JX_JVS_NODE_MAX;
    PxArcadeMessage("(I)ArcadeInit: %d JVS node(s) found.\n", c.m_JvsNodeCount);
    for (PxSint32 i = 0; i < c.m_JvsNodeCount; ++i) {
        JVS_NODE& node = c.m_JvsNode[i];
        // Addresses run opposite to the indexes: with 3 nodes, entry 0 gets address 3 and entry 2
        // gets address 1. The choice of primary and secondary node in phase 1 relies on this
        // order.
        node.Address = PxUint8(c.m_JvsNodeCount - i);
        if (jxJvspClearPacket(&node.Req, node.Address) < 0) return -1;
        if (jxJvspReqIoId(&node.Req) < 0) return -1;
        if (Exchange(node) < 0) return -1;
        if (jxJvspAckIoId(&node.Req, &node.Ack, node.NodeInfo.IoId) < 0) return -1;
        // The same request packet serves both questions, so it is cleared and addressed again
        // before the second one is built. The first reply must be decoded before this point.
        if (jxJvspClearPacket(&node.Req, node.Address) < 0) return -1;
        if (jxJvspReqNodeInfo(&node.Req) < 0) return -1;
        if (Exchange(node) < 0) return -1;
        if (jxJvspAckNodeInfo(&node.Req, &node.Ack, &node.NodeInfo) < 0) return -1;
    }
    return 0;
}

// One system record: read from its duplicated backup record when its device
// is up, else (or when broken) its default, written back where asked.
template <typename T>
void LoadRecord(T* image, const JX_BACKUP_RECORD* dup, bool deviceUp, void (*init)(T*), const char* skipped,
                const char* broken, bool writeBack)
{
    if (!deviceUp) {
        if (skipped) PxArcadeMessage("%s", skipped);
        init(image);
        return;
    }
    // A good read leaves the image as loaded. On a negative code the image is replaced by its
    // default, and the device copy is rewritten only when writeBack is set.
    const PxSint32 r = jxBackupRecordReadDup(dup, image);
    if (r >= 0) return;
    PxArcadeMessage(broken, r);
    init(image);
    if (writeBack) jxBackupRecordWriteDup(image, dup);
}

void LoadRecords()
{
    ARCADE_CONTEXT& c = s_Context;
    const bool eeprom = c.m_jxEepromInit >= 0;
    // This is the one record loaded without write-back: a broken copy is replaced in memory only.
    LoadRecord(&c.m_Static, jxSysDataRecord_Static, eeprom, jxSysData_InitStatic,
               "ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_STATIC) skipped.\n",
               "ArcadeInit: JX_SYSDATA_STATIC broken.(code=%d, use default)\n", false);
    LoadRecord(&c.m_NetworkType, jxSysDataRecord_NetworkType, eeprom, jxSysData_InitNetworkType,
               "ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_NETWORK_TYPE) skipped.\n",
               "ArcadeInit: JX_SYSDATA_NETWORK_TYPE broken.(code=%d, use default)\n", true);
    LoadRecord(&c.m_Eth0, jxSysDataRecord_Eth0, eeprom, jxSysData_InitNetwork0,
               "ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_NETWORK eth0) skipped.\n",
               "ArcadeInit: JX_SYSDATA_NETWORK eth0 broken.(code=%d, use default)\n", true);
    LoadRecord(&c.m_Eth1, jxSysDataRecord_Eth1, eeprom, jxSysData_InitNetwork1,
               "ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_NETWORK eth1) skipped.\n",
               "ArcadeInit: JX_SYSDATA_NETWORK eth1 broken.(code=%d, use default)\n", true);
    // Without the EEPROM the boot-id record takes its default like the others
    // rather than staying zero.
    LoadRecord(&c.m_BootIdCrc, jxSysDataRecord_BootIdCrc, eeprom, jxSysData_InitBootIdCrc, nullptr,
               "ArcadeInit: JX_SYSDATA_NETWORK boot id crc broken.(code=%d, use default)\n", true);
    LoadRecord(&c.m_Credit, jxSysDataRecord_Credit, eeprom, jxSysData_InitCredit,
               "ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_CREDIT) skipped.\n",
               "ArcadeInit: JX_SYSDATA_CREDIT broken.(code=%d, use default)\n", true);
    // This record depends on the base board, not on the EEPROM, so it can be loaded even when the
    // EEPROM failed to start.
    LoadRecord(&c.m_Backup, jxSysDataRecord_Backup, c.m_bBasebdAvailable != 0, jxSysData_InitBackup,
               "ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_BACKUP) skipped.\n",
               "ArcadeInit: JX_SYSDATA_BACKUP broken.(code=%d, use default)\n", true);
}

void DefaultRecords()
{
    ARCADE_CONTEXT& c = s_Context;
    // Fills memory only; nothing is written to a device, since this path is taken when the backup
    // module did not start.
    jxSysData_InitStatic(&c.m_Static);
    jxSysData_InitNetwork(&c.m_Eth0);
    jxSysData_InitNetwork(&c.m_Eth1);
    jxSysData_InitNetworkType(&c.m_NetworkType);
    jxSysData_InitBootIdCrc(&c.m_BootIdCrc);
    jxSysData_InitCredit(&c.m_Credit);
    jxSysData_InitBackup(&c.m_Backup);
}

}  // namespace

PxSint32 __JxInitFunction0()
{
    ARCADE_CONTEXT& c = s_Context;
    // Zero would pass for success in the start results, which is why they are set to -1 below
    // before the first module starts.
    memset(&c, 0, sizeof c);
    s_bCreditStarted = false;
    // A module that never started must not be stepped or ended: every start
    // result begins as a failure.
    c.m_jxLibInit = c.m_jxDipswInit = c.m_jxHmInit = c.m_jxEepromInit = -1;
    c.m_jxJvsInit = c.m_jxCreditInit = c.m_jxBackupInit = -1;
    c.m_jxLibInit = jxLibInit(nullptr);
    if (c.m_jxLibInit != 0) {
        PxArcadeMessage("ArcadeInit: Fatal error.\n");
        return -1;
    }
    c.m_jxDipswInit = jxDipswInit();
    // A failed switch bank does not stop the start; its data byte then stays 0 from the clearing
    // above.
    if (c.m_jxDipswInit >= 0) jxDipswGetData(&c.m_DipswData);
    return 0;
}

PxSint32 __JxInitFunction1()
{
    ARCADE_CONTEXT& c = s_Context;
    c.m_bBasebdAvailable = jxLibIsBasebdAvailable();
    c.m_jxHmInit = jxHmInit();
    c.m_jxEepromInit = jxEepromInit();
    jxEepromSetWorkaround("i2csleep", 5000);

    if (c.m_bBasebdAvailable) {
        c.m_jxJvsInit = jxJvsInit();
        // Failed enumeration ends the phase here, before backup, records and credits. Their
        // results are still -1, so the exit function skips them but still ends JVS. A non-zero
        // jxJvsInit is not fatal: the node count stays 0.
        if (c.m_jxJvsInit == 0 && EnumerateNodes() < 0) return -1;
    } else {
        c.m_jxJvsInit = -1;
        PxArcadeMessage("ArcadeInit: jxJvsInit skipped.\n");
    }

    c.m_jxBackupInit = jxBackupInit();
    if (c.m_jxBackupInit < 0) {
        c.m_jxBackupInit = -1;
        DefaultRecords();
        PxArcadeMessage("ArcadeInit: jxBackupInit skipped.\n");
    } else {
        LoadRecords();
    }

    s_bCreditStarted = true;
    // Credits receive addresses inside the records, so these must already be loaded or defaulted.
    c.m_jxCreditInit = jxCreditInit(&c.m_Credit.m_Config, &c.m_Backup.m_CreditData, &c.m_Backup.m_Bookkeeping);
    if (c.m_JvsNodeCount == 1) {
        jxCreditSetDistribution(JX_CREDIT_NODE_PER_SLOT, 0);
        c.m_JvsPrimary = JX_CREDIT_NODE(1);
    } else if (c.m_JvsNodeCount >= 2) {
        jxCreditSetDistribution(JX_CREDIT_NODE_PLAYER, JX_CREDIT_NODE(JX_CREDIT_NODE_PLAYER | 1));
        // With 4 nodes the primary is address 4 and the secondary address 3. These are entries 0
        // and 1, the two that PxArcadePolledNodes keeps outside test mode. With no nodes both
        // addresses stay 0.
        c.m_JvsPrimary = JX_CREDIT_NODE(c.m_JvsNodeCount);
        c.m_JvsSecondary = JX_CREDIT_NODE(c.m_JvsNodeCount - 1);
    }
    c.m_bTestMode = 0;
    return 0;
}

void __JxExitFunction()
{
    const ARCADE_CONTEXT& c = s_Context;
    // Each module is ended only if its start result is not negative, and the board library goes
    // last because it was started first. The results are not reset, so call this once per start.
    if (c.m_jxBackupInit >= 0) jxBackupExit();
    if (c.m_jxCreditInit >= 0) jxCreditExit();
    if (c.m_jxJvsInit >= 0) jxJvsExit();
    if (c.m_jxEepromInit >= 0) jxEepromExit();
    if (c.m_jxHmInit >= 0) jxHmExit();
    if (c.m_jxDipswInit >= 0) jxDipswExit();
    if (c.m_jxLibInit >= 0) jxLibExit();
}

PxSint32 PxArcadeServerStart()
{
    s_Status = PX_ARCADE_STATUS_STARTING;
    const PxSint32 r = __JxInitFunction0();
    // Set even when phase 0 failed; only the return value tells.
    s_Status = PX_ARCADE_STATUS_STARTED;
    return r;
}

PxSint32 PxArcadeServerInitialize()
{
    const PxSint32 r = __JxInitFunction1();
    s_Status = PX_ARCADE_STATUS_RUNNING;
    return r;
}

void PxArcadeServerFinish() { __JxExitFunction(); }

PxSint32 PxArcadeServerGetStatus() { return s_Status; }

ARCADE_CONTEXT* PxArcadeServerGetSharedContext() { return &s_Context; }

PxSint32 PxArcadeServerGetJvsError()
{
    // Ten or more counted errors report a fault at once, without looking at the table.
    if (s_Context.m_JvsErrorCount > 9) return 1;
    PxSint32 errors = 0;
    // Only entries equal to 1 count. The limit of 60 is a tenth of the 600 entries: 59 gives 0, 60
    // gives 1.
    for (PxSint32 e : s_Context.m_JvsErrorTable) errors += e == 1;
    return errors >= 60 ? 1 : 0;
}
