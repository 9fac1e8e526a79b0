// Base-board command requests and returns (codes 0x110 to 0xF60).
#include "bcCmd.h"
#include "bcCmd_local.h"
#include "bcLib_local.h"
#include "harw/PxClock.h"

#include <cstring>

// Turns base-board commands into eight-word messages and reads back their answers. A request
// function sends the code with its arguments and gives an id, which the caller hands to the
// matching return function until that reports something other than 0. The blocking EEPROM and
// self-test calls join the two through bcCmdPollUntilDone and reduce the outcome to 1 or 0.
PxSint32 bcCmdSend(PxUint32 code, PxUint32 w1, PxUint32 w2, PxUint32 w3, PxUint32 w4, PxUint32 w5, PxUint32 w6,
                   PxUint32 w7)
{
    BC_COMMAND c = {{code, w1, w2, w3, w4, w5, w6, w7}};
    return bcSendBaseCommand(&c);
}

PxSint32 bcCmdPollRet(PxSint32 id, PxUint32* w0)
{
    return bcWaitAck(id, w0, 0 | BC_WAIT_SINGLE_POLL);
}

// Collects the words in a local array first, so the caller's outputs change only on a result above
// 0 and either pointer may be null.
PxSint32 bcCmdPollRet2(PxSint32 id, PxUint32* w0, PxUint32* w1)
{
    PxUint32 words[BC_RESULT_WORDS] = {};
    const PxSint32 r = bcWaitAck(id, words, 2 | BC_WAIT_SINGLE_POLL);
    if (r > 0) {
        if (w0) *w0 = words[0];
        if (w1) *w1 = words[1];
    }
    return r;
}

// Calls ret until it gives anything but 0, sleeping BC_POLL_MICRO between tries. The deadline is
// looked at after a poll, so ret runs at least once and an answer found on the last try still
// counts. Running out of time gives BC_WAIT_DRIVER_ERROR.
PxSint32 bcCmdPollUntilDone(PxSint32 (*ret)(PxSint32), PxSint32 id)
{
    BcDeadline deadline;
    for (;;) {
        const PxSint32 r = ret(id);
        if (r != 0) return r;
        if (deadline.Expired()) return BC_WAIT_DRIVER_ERROR;
        PxClockSleepMicro(BC_POLL_MICRO);
    }
}

// Widened to 64 bits before the multiplication: in 32 bits the product would wrap from 4294968 ms
// upwards, a little over 71 minutes.
void bcCmdSleepMilli(PxUint32 milli) { PxClockSleepMicro(PxUint64(milli) * 1000u); }

// ---- system ----------------------------------------------------------------------------
PxSint32 bcCmdSysInitReq() { return bcCmdSend(BC_CMD_SYS_INIT); }
PxSint32 bcCmdSysInitRet(PxSint32 id, PxUint32* word0) { return bcCmdPollRet(id, word0); }

// ---- JVS line --------------------------------------------------------------------------
PxSint32 bcCmdJvsSenseReq() { return bcCmdSend(BC_CMD_JVS_SENSE); }
PxSint32 bcCmdJvsSenseRet(PxSint32 id, PxUint32* state) { return bcCmdPollRet(id, state); }

PxSint32 bcCmdJvsSense(PxUint32* state)
{
    const PxSint32 id = bcCmdJvsSenseReq();
    return bcWaitAck(id, state, 0);
}

PxSint32 bcCmdJvsUpdateReq(PxUint32 requestOffset, PxUint32 requestLength, PxUint32 replyOffset, PxUint32 replySize)
{
    return bcCmdSend(BC_CMD_JVS_UPDATE, requestOffset, requestLength, replyOffset, replySize);
}

PxSint32 bcCmdJvsUpdateRet(PxSint32 id, PxUint32* replyOffset, PxUint32* replyLength)
{
    if (!replyOffset || !replyLength) return -22;
    return bcCmdPollRet2(id, replyOffset, replyLength);
}

// ---- memory and EEPROM -------------------------------------------------------------------
PxSint32 bcCmdMemReadReq(PxUint32 shmOffset, PxUint32 boardAddress, PxUint32 count)
{
    // One test covers the three values, since a low bit set in any of them survives the OR: 0x40,
    // 0x1002 and 8 give 0x104A, whose low two bits are 2, so nothing is sent.
    if ((shmOffset | boardAddress | count) & 3u) return -1;
    // The same copy command as in bcCmdDbgMemCopyReq, destination first: the window offset becomes
    // an address as the board sees it, and the board's memory is the source.
    const PxSint32 id = bcCmdSend(BC_CMD_DBG_MEM_COPY, BC_SHM_BOARD_ADDRESS + shmOffset, boardAddress, count);
    bcCmdSleepMilli(300);
    return id;
}

PxSint32 bcCmdMemReadRet(PxSint32 id)
{
    const PxSint32 r = bcWaitAck(id, nullptr, BC_WAIT_SINGLE_POLL);
    // The pause follows success only. A poll that finds nothing yet returns at once, so a polling
    // loop pays the 300 ms once.
    if (r > 0) bcCmdSleepMilli(300);
    return r;
}

PxSint32 bcCmdMemEepromWriteReq(PxUint32 a1, PxUint32 a2, PxUint32 a3)
{
    return bcCmdSend(BC_CMD_EEPROM_WRITE, a1, a2, a3);
}

PxSint32 bcCmdMemEepromWriteRet(PxSint32 id)
{
    const PxSint32 r = bcWaitAck(id, nullptr, BC_WAIT_SINGLE_POLL);
    if (r > 0) bcCmdSleepMilli(300);
    return r;
}

PxSint32 bcCmdMemEepromWrite(PxUint32 a1, PxUint32 a2, PxUint32 a3)
{
    const PxSint32 id = bcCmdMemEepromWriteReq(a1, a2, a3);
    return bcCmdPollUntilDone(bcCmdMemEepromWriteRet, id) > 0 ? 1 : 0;
}

// Unlike the write request, this waits 300 ms before handing back the id, so the first poll comes
// no sooner than that.
PxSint32 bcCmdMemEepromReadReq(PxUint32 a1, PxUint32 a2, PxUint32 a3)
{
    const PxSint32 id = bcCmdSend(BC_CMD_EEPROM_READ, a1, a2, a3);
    bcCmdSleepMilli(300);
    return id;
}

PxSint32 bcCmdMemEepromReadRet(PxSint32 id)
{
    const PxSint32 r = bcWaitAck(id, nullptr, BC_WAIT_SINGLE_POLL);
    if (r > 0) bcCmdSleepMilli(300);
    return r;
}

PxSint32 bcCmdMemEepromRead(PxUint32 a1, PxUint32 a2, PxUint32 a3)
{
    const PxSint32 id = bcCmdMemEepromReadReq(a1, a2, a3);
    return bcCmdPollUntilDone(bcCmdMemEepromReadRet, id) > 0 ? 1 : 0;
}

// ---- cheat, debug ----------------------------------------------------------------------------
PxSint32 bcCmdCheatInitReq() { return bcCmdSend(BC_CMD_CHEAT_INIT); }
PxSint32 bcCmdCheatStartReq(PxUint32 a1, PxUint32 a2) { return bcCmdSend(BC_CMD_CHEAT_START, a1, a2); }
PxSint32 bcCmdCheatStopReq() { return bcCmdSend(BC_CMD_CHEAT_STOP); }
// The arguments go out in reverse: a call with (5, 9) sends 9 as word 1 and 5 as word 2.
PxSint32 bcCmdDebugCommandReq(PxUint32 a1, PxUint32 a2) { return bcCmdSend(BC_CMD_DEBUG_COMMAND, a2, a1); }

PxSint32 bcCmdDbgMemCopyReq(PxUint32 dst, PxUint32 src, PxUint32 count)
{
    return bcCmdSend(BC_CMD_DBG_MEM_COPY, dst, src, count);
}

PxSint32 bcCmdDbgMemCopyRet(PxSint32 id, PxUint32* w0, PxUint32* w1, PxUint32* w2)
{
    PxUint32 words[BC_RESULT_WORDS] = {};
    const PxSint32 r = bcWaitAck(id, words, 3 | BC_WAIT_SINGLE_POLL);
    if (r > 0) {
        if (w0) *w0 = words[0];
        if (w1) *w1 = words[1];
        if (w2) *w2 = words[2];
    }
    return r;
}

// ---- log ---------------------------------------------------------------------------------------
namespace {
enum LogLayout { kLayoutA, kLayoutB, kLayoutC };

// Lays out the log arguments as words 1 to 7: a1 to a3, the two words of k (0 when k is null),
// then a5 and a6 as the layout allows. Layout A sends a5 and 0, B sends 0 and 0, C sends both.
PxSint32 SendLog(PxUint32 code, LogLayout layout, BC_CMD_LOG_ARGS)
{
    const PxUint32 k0 = k ? k[0] : 0;
    const PxUint32 k1 = k ? k[1] : 0;
    const PxUint32 w6 = layout == kLayoutB ? 0 : a5;
    const PxUint32 w7 = layout == kLayoutC ? a6 : 0;
    return bcCmdSend(code, a1, a2, a3, k0, k1, w6, w7);
}
}  // namespace

// For commands answering with one word; BC_LOG_PAIR2 serves those answering with two. An argument
// the layout drops is ignored without an error.
#define BC_LOG_PAIR1(Name, code, layout)                                                              \
    PxSint32 bcCmdLog##Name##Req(BC_CMD_LOG_ARGS) { return SendLog(code, layout, a1, a2, a3, k, a5, a6); } \
    PxSint32 bcCmdLog##Name##Ret(PxSint32 id, PxUint32* w0) { return bcCmdPollRet(id, w0); }
#define BC_LOG_PAIR2(Name, code, layout)                                                              \
    PxSint32 bcCmdLog##Name##Req(BC_CMD_LOG_ARGS) { return SendLog(code, layout, a1, a2, a3, k, a5, a6); } \
    PxSint32 bcCmdLog##Name##Ret(PxSint32 id, PxUint32* w0, PxUint32* w1) { return bcCmdPollRet2(id, w0, w1); }

BC_LOG_PAIR1(RestoreSector, BC_CMD_LOG_RESTORE_SECTOR, kLayoutA)
BC_LOG_PAIR1(EraseUsedSector, BC_CMD_LOG_ERASE_USED_SECTOR, kLayoutA)
BC_LOG_PAIR1(PutLog, BC_CMD_LOG_PUT_LOG, kLayoutA)
BC_LOG_PAIR2(GetLog, BC_CMD_LOG_GET_LOG, kLayoutC)
BC_LOG_PAIR2(GetLogNum, BC_CMD_LOG_GET_LOG_NUM, kLayoutB)
BC_LOG_PAIR2(GetFreeLogNum, BC_CMD_LOG_GET_FREE_LOG_NUM, kLayoutB)
BC_LOG_PAIR2(GetTotalLogNum, BC_CMD_LOG_GET_TOTAL_LOG_NUM, kLayoutB)
BC_LOG_PAIR1(EraseLog, BC_CMD_LOG_ERASE_LOG, kLayoutA)
BC_LOG_PAIR1(EraseUsedSector2, BC_CMD_LOG_ERASE_USED_SECTOR2, kLayoutA)
BC_LOG_PAIR1(EraseUsedSector2Logical, BC_CMD_LOG_ERASE_USED_SECTOR2_LOGICAL, kLayoutB)

// ---- self-tests ---------------------------------------------------------------------------------
namespace {
PxSint32 SelfTestRet(PxSint32 id) { return bcWaitAck(id, nullptr, BC_WAIT_SINGLE_POLL); }

PxSint32 SelfTest(PxUint32 code)
{
    const PxSint32 id = bcCmdSend(code);
    // Without an id there is nothing to poll, so the test counts as failed at once.
    if (id < 0) return 0;
    return bcCmdPollUntilDone(SelfTestRet, id) > 0 ? 1 : 0;
}
}  // namespace

#define BC_SELF_TEST(Name, code)                                              \
    PxSint32 bcCmdTest##Name##Req() { return bcCmdSend(code); }               \
    PxSint32 bcCmdTest##Name##Ret(PxSint32 id) { return SelfTestRet(id); }   \
    PxSint32 bcCmdTest##Name() { return SelfTest(code); }

BC_SELF_TEST(Ether, BC_CMD_TEST_ETHER)
BC_SELF_TEST(Usb, BC_CMD_TEST_USB)
BC_SELF_TEST(Uart1, BC_CMD_TEST_UART1)
BC_SELF_TEST(Uart2, BC_CMD_TEST_UART2)

PxSint32 bcCmdTestSdramSetup()
{
    // Twelve bytes from 0x40 on, so the third value, 0x0200, lands at 0x44, where
    // bcCmdTestSdramResult reads.
    alignas(4) const PxUint16 values[6] = {0xFFFF, 0xFFFF, 0x0200, 0, 0, 0};
    return bcSramCopyTo(0x40, values, sizeof values);
}

PxSint32 bcCmdTestSdramResult()
{
    alignas(4) PxUint8 bytes[4] = {};
    bcSramCopyFrom(bytes, 0x44, sizeof bytes);
    // Joined high byte first and read as signed: bytes 0xFF and 0xFE give 0xFFFE, which is -2. The
    // other two bytes are not used.
    return PxSint16(PxUint16((bytes[0] << 8) | bytes[1]));
}
