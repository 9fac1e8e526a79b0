// Base-board transport: library start, interface choice, commands and
// waits, the shared-memory window, SRAM steps and the time utilities.
#include "JxBoardFixture.h"
#include "bcCmd.h"

#include <cstring>
#include <vector>

namespace {

// Leaves the library start to each test, because the driver version chosen there decides which
// interface the transport uses. Three generations are covered: the old one below 0.15, the one
// from 0.15 and the one from 1.00. SendCode issues a command without arguments and returns its id,
// which the tests hand to bcWaitAck.
class BcTransport : public JxBoardFixture {
protected:
    // The latency is the number of polls that find no answer yet: with 2, the third poll succeeds.
    void StartVersion(PxUint32 version, PxUint32 latency = 0)
    {
        HbbSimConfig config;
        config.driverVersion = version;
        config.ackLatency = latency;
        Start(config);
    }
    PxSint32 SendCode(PxUint32 code)
    {
        BC_COMMAND c = {{code, 0, 0, 0, 0, 0, 0, 0}};
        return bcSendBaseCommand(&c);
    }
};

// Sets the members by name, so the result does not depend on how the platform lays out timeval.
timeval Tv(long sec, long usec)
{
    timeval t;
    t.tv_sec = sec;
    t.tv_usec = usec;
    return t;
}

}  // namespace

// ---- library start ---------------------------------------------------------------------------
TEST_F(BcTransport, LibraryStartReadsTheChipsetBasesAndOpensTheBoard)
{
    Start();
    EXPECT_EQ(jxLibContext.initialized, 1);
    EXPECT_EQ(jxLibContext.pciRead, 1);
    EXPECT_EQ(jxLibContext.gpioBase, HbbSimHost::kGpioBase);
    EXPECT_EQ(jxLibContext.pmBase, HbbSimHost::kPmBase);
    EXPECT_EQ(jxLibIsBasebdAvailable(), 1);
    EXPECT_EQ(m_host->IoPrivilege(), 3);
    jxLibExit();
    // The exit has to undo what the start acquired: the I/O privilege falls from 3 to 0 and no
    // device stays open.
    EXPECT_EQ(m_host->IoPrivilege(), 0);
    EXPECT_EQ(jxLibIsBasebdAvailable(), 0);
    EXPECT_EQ(m_host->OpenDevices(), 0);
}

TEST_F(BcTransport, LibraryStartHonoursItsParameters)
{
    // The first start and exit leave a simulated host in place, so the second start can be made
    // with parameters of the test's own choosing.
    Start();
    jxLibExit();
    // With the three parameters at 0 the start still succeeds, but it neither reads the chipset
    // bases nor opens the board.
    const JX_LIB_INIT_PARAM none = {0, 0, 0};
    ASSERT_EQ(jxLibInit(&none), 0);
    EXPECT_EQ(jxLibContext.pciRead, 0);
    EXPECT_EQ(jxLibIsBasebdAvailable(), 0);
    EXPECT_EQ(m_host->OpenDevices(), 0);
}

TEST_F(BcTransport, MissingChipsetFileLeavesTheBasesUnread)
{
    Start();
    jxLibExit();
    m_host->SetPciConfigMissing(true);
    JxMessageCapture capture;
    // The debug level is a global, so it is raised only around the call and put back before the
    // checks.
    jxLibDebugLevel = 1;
    EXPECT_EQ(jxLibInit(nullptr), 0);
    jxLibDebugLevel = 0;
    EXPECT_EQ(capture.Text(), "[err]jxLibInit: cannot open /proc/bus/pci/00/1f.0\n");
    EXPECT_EQ(jxLibContext.pciRead, 0);
    EXPECT_EQ(jxLibContext.gpioBase, 0);
    // An unreadable chipset file is not fatal: the start returns 0 and goes on to open the board.
    EXPECT_EQ(jxLibIsBasebdAvailable(), 1);
}

TEST_F(BcTransport, DeniedIoPrivilegeFailsTheStart)
{
    Start();
    jxLibExit();
    m_host->SetIoPrivilegeDenied(true);
    JxMessageCapture capture;
    jxLibDebugLevel = 1;
    // Unlike a missing chipset file or device, a refused I/O privilege makes the whole start fail.
    EXPECT_EQ(jxLibInit(nullptr), -1);
    jxLibDebugLevel = 0;
    EXPECT_EQ(capture.Text(), "[err]jxLibInit: iopl ng.\n");
}

TEST_F(BcTransport, MissingDeviceLeavesTheBoardUnavailable)
{
    Start();
    jxLibExit();
    m_host->SetDeviceMissing(true);
    ASSERT_EQ(jxLibInit(nullptr), 0);
    // The start succeeded without the device, so callers have to ask for availability separately.
    // Sending then gives -1 and allocating gives 0.
    EXPECT_EQ(jxLibIsBasebdAvailable(), 0);
    EXPECT_EQ(bcSendBaseCommand(nullptr), -1);
    EXPECT_EQ(bcShmAlloc(64), 0u);
}

// ---- interface choice ---------------------------------------------------------------------------
TEST_F(BcTransport, InterfaceIsChosenByTheDriverVersion)
{
    // The rows sit on both sides of the two limits. 0x0014 selects neither newer interface, 0x0015
    // to 0x0099 the 0.15 one, and from 0x0100 both flags are true, so code that tests for 0.15
    // also accepts 1.00. A refused version request counts as version 0.
    const struct {
        PxUint32 version;
        bool requestFails;
        PxUint32 word;
        bool use015, use100;
    } cases[] = {
        {0x01000000, true, 0, false, false},          // version request refused
        {0x00000000, false, 0, false, false},         // four zero bytes
        {0x00140000, false, 0x00140000, false, false},
        {0x00150000, false, 0x00150000, true, false},
        {0x00990102, false, 0x00990102, true, false},
        {0x01000000, false, 0x01000000, true, true},
        {0x02010000, false, 0x02010000, true, true},
    };
    for (const auto& c : cases) {
        HbbSimConfig config;
        config.driverVersion = c.version;
        config.versionRequestFails = c.requestFails;
        Restart(config);
        ASSERT_EQ(jxLibIsBasebdAvailable(), 1) << std::hex << c.version;
        EXPECT_EQ(bcGetDriverVersion(), c.word) << std::hex << c.version;
        EXPECT_EQ(bcUses015Interface(), c.use015) << std::hex << c.version;
        EXPECT_EQ(bcUses100Interface(), c.use100) << std::hex << c.version;
        // The local block list exists only below 1.00.
        PxUint32 blocks[3];
        // Room for one block is enough, as a fresh list holds a single entry of three words.
        EXPECT_EQ(bcShmDebugBlocks(blocks, 1), c.use100 ? 0 : 1) << std::hex << c.version;
        // Every generation carries a command and its answer.
        PxUint32 sense = 0;
        EXPECT_EQ(bcCmdJvsSense(&sense), 1);
        EXPECT_EQ(sense, BC_JVS_SENSE_PENDING);
    }
}

TEST_F(BcTransport, RequestedInterfaceIsCappedByTheDriver)
{
    StartVersion(0x01000000);
    // Asking for 0.15 on a 1.00 driver switches the newer interface off; the request below for
    // 1.00 switches it on again without a restart.
    bcChangeDriverInterface(0x00150000);
    EXPECT_TRUE(bcUses015Interface());
    EXPECT_FALSE(bcUses100Interface());
    bcChangeDriverInterface(0x01000000);
    EXPECT_TRUE(bcUses100Interface());
    // The first argument is the version at hand and the second the least one wanted.
    EXPECT_EQ(bcCheckDriverVersion(0x0100FFFF, 0x01000000), 1);
    EXPECT_EQ(bcCheckDriverVersion(0x00FFFFFF, 0x01000000), 0);
}

// ---- commands and waits --------------------------------------------------------------------------
TEST_F(BcTransport, SinglePollReturnsZeroUntilTheAnswerThenTheResultOnce)
{
    for (PxUint32 version : {0x01000000u, 0x00150000u, 0u}) {
        HbbSimConfig config;
        config.driverVersion = version;
        // Two polls return 0 and the third returns 1, the same on the three interfaces.
        config.ackLatency = 2;
        Restart(config);
        const PxSint32 id = SendCode(BC_CMD_JVS_SENSE);
        ASSERT_GE(id, 0);
        PxUint32 words[6] = {};
        EXPECT_EQ(bcWaitAck(id, words, BC_WAIT_SINGLE_POLL), 0) << version;
        EXPECT_EQ(bcWaitAck(id, words, BC_WAIT_SINGLE_POLL), 0) << version;
        EXPECT_EQ(bcWaitAck(id, words, BC_WAIT_SINGLE_POLL), 1) << version;
        EXPECT_EQ(words[0], BC_JVS_SENSE_PENDING);
        // Accepts 0 or a negative value, because the test only demands that a collected answer is
        // not delivered a second time.
        EXPECT_LE(bcWaitAck(id, words, BC_WAIT_SINGLE_POLL), 0) << version;   // taken once
    }
}

TEST_F(BcTransport, WaitModeChoosesHowManyWordsAreCopied)
{
    StartVersion(0x01000000);
    // Each pair is a wait mode and the number of words it copies. Modes 1 to 6 copy that many; 0
    // and the out-of-range 7 copy one.
    const PxUint32 cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {6, 6}, {7, 1}};
    for (const auto& c : cases) {
        BC_COMMAND cmd = {{BC_CMD_DBG_MEM_COPY, BC_SHM_BOARD_ADDRESS + 0x1000, BC_SHM_BOARD_ADDRESS + 0x2000, 16}};
        const PxSint32 id = bcSendBaseCommand(&cmd);
        // Prefilled with 9, so a word that was not copied can be told from one copied as 0.
        PxUint32 words[6] = {9, 9, 9, 9, 9, 9};
        ASSERT_EQ(bcWaitAck(id, words, c[0]), 1);
        const PxUint32 expected[3] = {BC_SHM_BOARD_ADDRESS + 0x1000, BC_SHM_BOARD_ADDRESS + 0x2000, 16};
        for (PxUint32 i = 0; i < 6; ++i) {
            if (i < c[1]) {
                // The memory copy answers with three words. In mode 6 the words 3 to 5 must
                // therefore have been overwritten with 0.
                EXPECT_EQ(words[i], i < 3 ? expected[i] : 0u) << c[0] << ":" << i;
            } else {
                EXPECT_EQ(words[i], 9u) << c[0] << ":" << i;
            }
        }
    }
}

TEST_F(BcTransport, BoardFailureIsMinusOneOnTheQueuedInterfaces)
{
    StartVersion(0x01000000);
    Board().ForceResult(BC_CMD_SYS_INIT, -17);
    // The newer interface reduces the board's -17 to -1, while the old one below passes -17
    // through. Code that runs on both can rely only on the sign.
    EXPECT_EQ(bcWaitAck(SendCode(BC_CMD_SYS_INIT), nullptr, 0), -1);
    HbbSimConfig old;
    old.driverVersion = 0;
    Restart(old);
    Board().ForceResult(BC_CMD_SYS_INIT, -17);
    PxUint32 untouched[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(bcWaitAck(SendCode(BC_CMD_SYS_INIT), untouched, 6), -17);
    EXPECT_EQ(untouched[0], 7u);   // no result words from a failure
}

TEST_F(BcTransport, NegativeIdIsRefusedWithALogLine)
{
    StartVersion(0x01000000);
    JxMessageCapture capture;
    // The message is printed only while its class is in the mask. The previous mask is put back,
    // because it is shared with later tests.
    const PxUint32 old = bcSetLogMask(1);
    EXPECT_EQ(bcWaitAck(-1, nullptr, 0), BC_WAIT_DRIVER_ERROR);
    bcSetLogMask(old);
    EXPECT_EQ(capture.Text(), "[out](BC):[bcWaitAck] ID=FFFFFFFF\n");
    EXPECT_EQ(bcWaitAck(12345, nullptr, BC_WAIT_SINGLE_POLL), BC_WAIT_DRIVER_ERROR);   // unknown id
}

TEST_F(BcTransport, BlockingWaitGivesUpAfterTheCommandTimeout)
{
    for (PxUint32 version : {0x01000000u, 0u}) {
        HbbSimConfig config;
        config.driverVersion = version;
        Restart(config);
        // The board takes the command but does not answer it, so the wait has to end by itself.
        Board().SetSilent(BC_CMD_SYS_INIT, true);
        const PxSint32 id = SendCode(BC_CMD_SYS_INIT);
        ASSERT_GE(id, 0);
        const PxUint64 before = m_clock.now;
        EXPECT_EQ(bcWaitAck(id, nullptr, 0), BC_WAIT_DRIVER_ERROR) << version;
        const PxUint64 waited = m_clock.now - before;
        // Between 10 and 21 seconds, measured in microseconds on the fixture's clock.
        EXPECT_GT(waited, 10000000u) << version;
        EXPECT_LE(waited, 21000000u) << version;
        // The transport goes on with the next command.
        Board().SetSilent(BC_CMD_SYS_INIT, false);
        // A command that timed out must not block the transport or have its state mistaken for the
        // next answer.
        EXPECT_EQ(bcWaitAck(SendCode(BC_CMD_SYS_INIT), nullptr, 0), 1) << version;
    }
}

TEST_F(BcTransport, OldInterfaceKeepsARepliesForTheIdThatWaitsLater)
{
    StartVersion(0);
    const PxSint32 first = SendCode(BC_CMD_JVS_SENSE);
    const PxSint32 second = SendCode(BC_CMD_SYS_INIT);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    // Waiting for the second reads the first's reply on the way.
    EXPECT_EQ(bcWaitAck(second, nullptr, 0), 1);
    PxUint32 sense = 0;
    // One poll is enough, because the reply was set aside while the second id was being waited
    // for. Dropping replies to other ids would lose it.
    EXPECT_EQ(bcWaitAck(first, &sense, BC_WAIT_SINGLE_POLL), 1);
    EXPECT_EQ(sense, BC_JVS_SENSE_PENDING);
    // Ids have seven bits on this interface, so 128 is the first value too large. Bad ids have an
    // error code of their own here, unlike on the newer interfaces.
    EXPECT_EQ(bcWaitAck(128, nullptr, 0), BC_WAIT_BAD_ID_OLD);
    EXPECT_EQ(bcWaitAck(-1, nullptr, 0), BC_WAIT_BAD_ID_OLD);
}

TEST_F(BcTransport, OldInterfaceIdsWrapAt32Outstanding)
{
    // With a latency of 1000 no reply arrives during the test, so each id stays busy once it has
    // been given out.
    StartVersion(0, 1000);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(SendCode(BC_CMD_SYS_INIT), i);
    // Every busy bit is set: the search ends at the time-out.
    const PxUint64 before = m_clock.now;
    EXPECT_EQ(SendCode(BC_CMD_SYS_INIT), BC_SEND_BUSY_OLD);
    EXPECT_GT(m_clock.now - before, 10000000u);
    // Frees id 5 by hand; as the only free one it must be found by the next send.
    bcCmdUnlock(5);
    EXPECT_EQ(SendCode(BC_CMD_SYS_INIT), 5);
    // Commands with bits 12-15 use the high range.
    bcCmdUnlock(6);
    // The code 0x1000 has bit 12 set, so the free slot 6 is reported as 64 + 6 = 70.
    EXPECT_EQ(SendCode(0x1000), 70);
    // On the wire: the code, the id in bits 24-30 and bit 31.
    EXPECT_EQ(Board().LastHostCommandWord(), 0x80000000u | (70u << 24) | 0x1000u);
}

TEST_F(BcTransport, WaitsWithoutADeviceFailAtOnce)
{
    for (PxUint32 version : {0x01000000u, 0u}) {
        HbbSimConfig config;
        config.driverVersion = version;
        Restart(config);
        jxLibExit();
        // Id 3 was never given out, but the closed device is noticed first: the old interface also
        // returns the driver error here.
        EXPECT_EQ(bcWaitAck(3, nullptr, 0), BC_WAIT_DRIVER_ERROR) << version;
    }
}

TEST_F(BcTransport, OldInterfaceBusyHostAreaRefusesAfter5ms)
{
    StartVersion(0);
    Board().SetHostAreaBusy(true);
    const PxUint64 before = m_clock.now;
    // The error is the same as when the ids run out, but it comes after 5 ms and not after 10
    // seconds.
    EXPECT_EQ(SendCode(BC_CMD_SYS_INIT), BC_SEND_BUSY_OLD);
    EXPECT_GE(m_clock.now - before, 5000u);
    EXPECT_LT(m_clock.now - before, 6000u);
}

// ---- shared-memory window -------------------------------------------------------------------------
TEST_F(BcTransport, WindowAllocationRefusesSizesOutOfRange)
{
    // The two versions use different allocators, the driver's own and the local block list, and
    // both must keep the same limits.
    for (PxUint32 version : {0x01000000u, 0x00150000u}) {
        HbbSimConfig config;
        config.driverVersion = version;
        Restart(config);
        EXPECT_EQ(bcShmAlloc(0), 0u);
        // One byte more than 0x80000, which is 512 KB.
        EXPECT_EQ(bcShmAlloc(0x80001), 0u);
        EXPECT_NE(bcShmAlloc(16), 0u);
    }
}

TEST_F(BcTransport, LocalBlockListSplitsAndMergesInAnyOrder)
{
    StartVersion(0x00150000);
    const PxUint32 a = bcShmAlloc(16);
    EXPECT_EQ(a, 0x1000u);
    const PxUint32 b = bcShmAlloc(100);
    // A block takes more than its size: 16 bytes end at 0x1020, and the 100 bytes (0x64) that
    // follow take 0x70, which puts the next block at 0x1090.
    EXPECT_EQ(b, 0x1020u);   // 16 bytes took 32
    const PxUint32 c = bcShmAlloc(0x20);
    EXPECT_EQ(c, 0x1090u);
    const PxUint32 d = bcShmAlloc(0x1000);
    // An offset that is not the start of a block is refused, and the list stays as it was.
    EXPECT_EQ(bcShmFree(0x1234), 0);
    // The mixed order makes blocks merge with free neighbours on either side. A missed merge would
    // leave more than one entry and fail the checks below.
    for (PxUint32 offset : {c, a, d, b}) EXPECT_EQ(bcShmFree(offset), 1);
    PxUint32 blocks[3 * 8];
    ASSERT_EQ(bcShmDebugBlocks(blocks, 8), 1);
    EXPECT_EQ(blocks[0], 0x1000u);
    // The single block left runs from 0x1000 for 0x7F000 bytes, that is to 0x80000, so nothing was
    // lost by splitting.
    EXPECT_EQ(blocks[1], 0x7F000u);
    EXPECT_EQ(blocks[2], 0u);
    // The whole list can be taken and then nothing more.
    EXPECT_EQ(bcShmAlloc(0x7EFFF), 0x1000u);
    // The 0x7EFFF bytes taken just before were rounded up to the full 0x7F000, so not even one
    // byte is left.
    EXPECT_EQ(bcShmAlloc(1), 0u);
}

TEST_F(BcTransport, WindowTransfersGoThroughThePosition)
{
    StartVersion(0x01000000);
    const PxUint32 block = bcShmAlloc(64);
    ASSERT_NE(block, 0u);
    // The second half is chosen for the sign: FE FF read as a little-endian word is -2, 80 as a
    // byte is -128 and 7F is 127.
    const PxUint8 bytes[8] = {1, 2, 3, 4, 0xFE, 0xFF, 0x80, 0x7F};
    EXPECT_EQ(bcShmCopyTo(block, bytes, sizeof bytes), 8);
    EXPECT_EQ(Board().WindowBytes(block, 8), std::vector<PxUint8>(bytes, bytes + 8));
    PxUint8 back[8] = {};
    EXPECT_EQ(bcShmCopyFrom(back, block, sizeof back), 8);
    EXPECT_EQ(memcmp(back, bytes, 8), 0);
    EXPECT_EQ(bcShmReadl(block), 0x04030201u);
    EXPECT_EQ(bcShmReadw(block + 4), -2);
    EXPECT_EQ(bcShmReadb(block + 6), -128);
    EXPECT_EQ(bcShmReadb(block + 7), 127);
    // The writes take the value first and the window offset second.
    bcShmWritel(0xA1B2C3D4, block + 8);
    bcShmWritew(0x1234, block + 12);
    bcShmWriteb(0x56, block + 14);
    EXPECT_EQ(Board().WindowBytes(block + 8, 7), (std::vector<PxUint8>{0xD4, 0xC3, 0xB2, 0xA1, 0x34, 0x12, 0x56}));
    // Past the window's end the transfer is cut, beyond it refused.
    EXPECT_EQ(bcShmCopyFrom(back, BC_SHM_SIZE - 4, 8), 4);
    EXPECT_EQ(bcShmCopyFrom(back, BC_SHM_SIZE + 4, 8), -1);
    EXPECT_EQ(bcShmFree(block), 1);
    // A second free of the same block is reported as 0.
    EXPECT_EQ(bcShmFree(block), 0);
}

// ---- SRAM -------------------------------------------------------------------------------------------
TEST_F(BcTransport, SramCopiesAreSteppedAndChecked)
{
    Start();
    EXPECT_EQ(bcSramGetSize(), 0x40000);
    // The driver steps need addresses that are multiples of 4; without the alignment these copies
    // could be refused for the wrong reason.
    alignas(4) PxUint8 data[3000];
    for (size_t i = 0; i < sizeof data; ++i) data[i] = PxUint8(i * 7);
    EXPECT_EQ(bcSramCopyTo(0x100, data, sizeof data), 3000);
    // Writes go in steps of at most 1024 bytes: 1024 + 1024 + 952 = 3000.
    EXPECT_EQ(Board().SramStepLengths(), (std::vector<PxUint32>{1024, 1024, 952}));
    alignas(4) PxUint8 back[3000] = {};
    EXPECT_EQ(bcSramCopyFrom(back, 0x100, sizeof back), 3000);
    // The board's list keeps growing, so the three write steps are still in it. Reading 3000 bytes
    // takes five steps of 512 and one of 440.
    EXPECT_EQ(Board().SramStepLengths().size(), 3u + 6u);   // 512-byte reads
    EXPECT_EQ(memcmp(back, data, sizeof data), 0);

    // The offset, the memory address and the length are each checked for a multiple of 4; these
    // three calls break one of them at a time.
    EXPECT_EQ(bcSramCopyTo(2, data, 8), -1);
    EXPECT_EQ(bcSramCopyTo(0, data + 1, 8), -1);
    EXPECT_EQ(bcSramCopyFrom(back, 0, 6), -1);
    // The arguments are aligned, but the copy would end at 0x40004, four bytes past the size of
    // 0x40000.
    EXPECT_EQ(bcSramCopyTo(0x3FFFC, data, 8), -1);   // beyond the SRAM: the driver refuses

    Board().SetSramFails(true);
    EXPECT_EQ(bcSramCopyTo(0, data, 8), -1);
    EXPECT_EQ(bcSramCopyFrom(back, 0, 8), -1);
    EXPECT_EQ(bcSramSet(0, 0x55, 8), -1);
    EXPECT_EQ(bcSramGetSize(), -1);
}

TEST_F(BcTransport, SramSetFillsIn256ByteSteps)
{
    Start();
    EXPECT_EQ(bcSramSet(0x200, 0xA5, 600), 600);
    // The fill uses smaller steps than the copies: 256 + 256 + 88 = 600.
    EXPECT_EQ(Board().SramStepLengths(), (std::vector<PxUint32>{256, 256, 88}));
    EXPECT_EQ(Board().SramBytes(0x200, 600), std::vector<PxUint8>(600, 0xA5));
    // The four bytes after the range are still 0, so the last step was cut to 88 and not filled up
    // to 256.
    EXPECT_EQ(Board().SramBytes(0x200 + 600, 4), std::vector<PxUint8>(4, 0));
    EXPECT_EQ(bcSramSet(0x201, 0, 4), -1);
}

TEST_F(BcTransport, SramSurvivesARestart)
{
    Start();
    alignas(4) const PxUint8 data[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    ASSERT_EQ(bcSramCopyTo(0x4000, data, 8), 8);
    // The restart replaces the running library but has to keep the SRAM contents, as the board
    // does.
    Restart();
    alignas(4) PxUint8 back[8] = {};
    ASSERT_EQ(bcSramCopyFrom(back, 0x4000, 8), 8);
    EXPECT_EQ(memcmp(back, data, 8), 0);
}

// ---- time ---------------------------------------------------------------------------------------------
TEST_F(BcTransport, TimeStampArithmetic)
{
    const timeval a = Tv(100, 500000), b = Tv(90, 700000);
    // 100.5 s minus 90.7 s is 9.8 s; the borrow between seconds and microseconds has to work out.
    EXPECT_EQ(bcSubTv(&a, &b), 9800000);
    // A negative difference becomes the largest result, so a wait whose clock has gone backwards
    // counts as expired and does not go on for ever.
    EXPECT_EQ(bcSubTv(&b, &a), 2000000000);   // earlier first
    const timeval far = Tv(2100, 0), zero = Tv(100, 0);
    EXPECT_EQ(bcSubTv(&far, &zero), 2000000000);
    // Earlier first by more than the int range of microseconds: still negative.
    const timeval later = Tv(3100, 0);
    // The difference is -3000 s, or -3000000000 microseconds. Cut to 32 bits it would turn into
    // the positive 1294967296, so the sign must be tested before narrowing.
    EXPECT_EQ(bcSubTv(&zero, &later), 2000000000);
    EXPECT_EQ(bcSubTv(&zero, &far), 2000000000);

    // The limit is 10 seconds and 1000 microseconds, inclusive. 11.0 - 0.999999 gives 10.000001
    // and is still in time; 11.001 - 0.999999 gives 10.001001 and is expired.
    const struct { timeval a, b; PxSint32 expired; } cases[] = {
        {Tv(10, 0), Tv(0, 0), 0},
        {Tv(10, 1000), Tv(0, 0), 1},
        {Tv(10, 999), Tv(0, 0), 0},
        {Tv(11, 0), Tv(0, 999999), 0},
        {Tv(11, 1000), Tv(0, 999999), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(bcCmdTimeout(&c.a, &c.b), c.expired);
}

TEST_F(BcTransport, DelaysAndStopwatchRunOnTheClock)
{
    const PxUint64 before = m_clock.now;
    bcUDelay(750);
    EXPECT_EQ(m_clock.now - before, 750u);
    bcStartTime(3);
    m_clock.Advance(1234567);
    EXPECT_EQ(bcSnapTime(3), 1234567);
    // Reading the stopwatch does not reset it: the second reading gives the same value.
    EXPECT_EQ(bcSnapTimeP(3), 1234567);
    bcStartTime(256);   // out of range: ignored
    EXPECT_EQ(bcSnapTime(256), 0);
}

// ---- log and texts --------------------------------------------------------------------------------
TEST(BcText, VersionRevisionAndDateTexts)
{
    // The bytes print as hex. A non-zero third byte follows 2.10 as a letter. With a zero first
    // byte, a second byte from 1 to 0F adds the whole word in brackets, while from 10 on it does
    // not. With two zero bytes the third and fourth are shown as 7-2, and a zero fourth is left
    // out.
    const struct { PxUint8 v[4]; const char* text; } cases[] = {
        {{0x01, 0x05, 0x00, 0x00}, "1.05"},
        {{0x02, 0x10, 'b', 0x00}, "2.10b"},
        {{0x00, 0x20, 0x00, 0x00}, "0.20"},
        {{0x00, 0x10, 0x00, 0x00}, "0.10"},
        {{0x00, 0x0F, 0x00, 0x01}, "0.0f (000f0001)"},
        {{0x00, 0x03, 0x12, 0x34}, "0.03 (00031234)"},
        {{0x00, 0x00, 0x07, 0x02}, "0.0.7-2"},
        {{0x00, 0x00, 0x1A, 0x00}, "0.0.1a"},
    };
    char text[32];
    for (const auto& c : cases) {
        bcGetVersionString(c.v, text);
        EXPECT_STREQ(text, c.text);
    }
    // The revision is printed in decimal, unlike the version, where 200 would appear as c8.
    const PxUint8 rev[4] = {0, 0, 0, 200};
    bcGetRevisionString(rev, text);
    EXPECT_STREQ(text, "200");
    // The date is binary-coded decimal, so its hex digits are the date itself; the day 01 loses
    // its leading zero.
    const PxUint8 date[4] = {0x20, 0x06, 0x12, 0x01};
    bcGetBasefirmDateString(date, text);
    EXPECT_STREQ(text, "2006/12/1");
}

TEST(BcText, LogPrintsOnlyMaskedClasses)
{
    JxMessageCapture capture;
    // The call returns the previous mask. The expected 0 holds only if tests that ran earlier in
    // the process have put the mask back.
    EXPECT_EQ(bcSetLogMask(0x4), 0u);
    bcLog(0x1, "hidden %d\n", 1);
    // One common bit is enough: 6 and the mask 4 share bit 2, while class 1 above shares none.
    bcLog(0x6, "shown %d\n", 2);
    EXPECT_EQ(bcSetLogMask(0), 0x4u);
    bcLog(0x4, "hidden again\n");
    EXPECT_EQ(capture.Text(), "[out](BC):shown 2\n");
}
