// Base-board commands issued against the simulated board and their results
// read back: system, JVS line, memory, EEPROM, flash, log and self-tests.
#include "JxBoardFixture.h"
#include "bcCmd.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Brings the library up on the simulated board before each test, so a test body can issue commands
// at once. The tests call the bcCmd functions and then look at the same bytes from the other side
// through Board(), so a wrong offset or byte order cannot cancel itself out. Requests that come as
// a Req and Ret pair are joined by Poll.
class BcCommand : public JxBoardFixture {
protected:
    void SetUp() override
    {
        JxBoardFixture::SetUp();
        Start();
    }
    void TearDown() override
    {
        // Two tests install boot settings from a local variable. Clearing them here keeps a later
        // test from building its boot line from them.
        bcCmdSetBootSettings(nullptr);
        JxBoardFixture::TearDown();
    }
    // Polls a single-poll return function until it answers.
    template <class Ret>
    PxSint32 Poll(Ret ret)
    {
        // The first non-zero value ends the loop, so success (1) and failure (negative) both come
        // back unchanged. A result of 0 means that 100 polls brought no answer; the bound keeps a
        // silent board from hanging the test.
        for (int i = 0; i < 100; ++i) {
            const PxSint32 r = ret();
            if (r != 0) return r;
        }
        return 0;
    }
    // Reads the flash straight from the simulated board, not through a command. The offset counts
    // from the start of the parameter area, so ParamBlock(0x100, 6) gives the six bytes where the
    // MAC address is kept.
    std::vector<PxUint8> ParamBlock(PxUint32 offset, PxUint32 count)
    {
        return Board().FlashBytes(BC_FLASH_PARAM_OFFSET + offset, count);
    }
};

}  // namespace

TEST_F(BcCommand, SystemInitAnswers)
{
    const PxSint32 id = bcCmdSysInitReq();
    ASSERT_GE(id, 0);
    // Starts at 99 so that the 0 expected below can only have been written by the return function.
    PxUint32 word = 99;
    EXPECT_EQ(Poll([&] { return bcCmdSysInitRet(id, &word); }), 1);
    EXPECT_EQ(word, 0u);
}

TEST_F(BcCommand, SystemInformationReversesSixWordsOnly)
{
    BC_SYS_INFO info;
    ASSERT_EQ(bcCmdSysInfoGet(&info), 1);
    const std::vector<PxUint8> board = Board().SysInfoImage();
    const PxUint8* got = reinterpret_cast<const PxUint8*>(&info);
    for (PxUint32 i = 0; i < 240; ++i) {
        // Rounds the byte index down to the start of its 32-bit word, for example 33 to 32.
        const PxUint32 word = i & ~3u;
        const bool reversed = word == 32 || word == 36 || word == 40 || word == 64 || word == 68 || word == 72;
        // Inside a reversed word the bytes are mirrored: for i = 33 the source is 32 + 3 - 1 = 34,
        // and for i = 32 it is 35. Elsewhere the byte must sit where the board has it, so a
        // reversal applied to the whole structure would fail here.
        const PxUint32 from = reversed ? word + 3 - (i & 3u) : i;
        EXPECT_EQ(got[i], board[from]) << i;
    }
    EXPECT_EQ(info.FirmVersion[0], 0x01);
    EXPECT_EQ(info.FirmVersion[1], 0x05);
    EXPECT_EQ(std::string(info.SerialId, 16), "HBBS-01A00000001");
    EXPECT_EQ(Board().WindowBlocksInUse(), 0u);   // the block was given back
}

TEST_F(BcCommand, SystemInformationFailsWithoutAWindowBlock)
{
    Board().SetWindowAllocFails(true);
    BC_SYS_INFO info;
    // Counted before the call, because the start of the library may already have sent commands.
    const size_t sent = Board().CommandCodesSeen().size();
    EXPECT_EQ(bcCmdSysInfoGet(&info), 0);
    EXPECT_EQ(Board().CommandCodesSeen().size(), sent);   // nothing sent
}

TEST_F(BcCommand, JvsSenseAndUpdate)
{
    PxUint32 state = 0;
    EXPECT_EQ(bcCmdJvsSense(&state), 1);
    EXPECT_EQ(state, BC_JVS_SENSE_PENDING);

    // Address the node by hand through the update command.
    const PxUint32 req = bcShmAlloc(256), ack = bcShmAlloc(256);
    // A JVS broadcast that gives the node address 1: sync E0, destination FF, three bytes to
    // follow, command F1, the address, and the checksum. The sum FF + 03 + F1 + 01 is 0x1F4, of
    // which the low byte F4 is sent.
    const PxUint8 frame[] = {0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4};
    bcShmCopyTo(req, frame, sizeof frame);
    const PxSint32 id = bcCmdJvsUpdateReq(req, sizeof frame, ack, 256);
    PxUint32 offset = 0, length = 0;
    // A null result pointer is refused without using up the answer: the same id still delivers it
    // on the next line.
    EXPECT_EQ(bcCmdJvsUpdateRet(id, nullptr, &length), -22);
    EXPECT_EQ(Poll([&] { return bcCmdJvsUpdateRet(id, &offset, &length); }), 1);
    EXPECT_EQ(offset, ack);
    // The node's reply goes to address 00 with status 01 and report 01; its checksum is 00 + 03 +
    // 01 + 01 = 05. The sense state changes to addressed only after this exchange.
    EXPECT_EQ(Board().WindowBytes(ack, length), (std::vector<PxUint8>{0xE0, 0x00, 0x03, 0x01, 0x01, 0x05}));
    EXPECT_EQ(bcCmdJvsSense(&state), 1);
    EXPECT_EQ(state, BC_JVS_SENSE_ADDRESSED);
}

TEST_F(BcCommand, MemoryReadChecksAlignmentAndCopiesBoardMemory)
{
    const size_t sent = Board().CommandCodesSeen().size();
    // The length 6 is not a multiple of 4, and on the next line the window offset 0x1002 is not.
    // Both are refused before anything reaches the board, which the unchanged command count shows.
    EXPECT_EQ(bcCmdMemReadReq(0x1000, BC_FLASH_PARAM_ADDRESS, 6), -1);
    EXPECT_EQ(bcCmdMemReadReq(0x1002, BC_FLASH_PARAM_ADDRESS, 8), -1);
    EXPECT_EQ(Board().CommandCodesSeen().size(), sent);

    const PxUint32 block = bcShmAlloc(256);
    // Taken before the request, since the first of the two pauses already falls inside
    // bcCmdMemReadReq. The clock counts microseconds.
    const PxUint64 before = m_clock.now;
    const PxSint32 id = bcCmdMemReadReq(block, BC_FLASH_PARAM_ADDRESS + 0x100, 16);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Poll([&] { return bcCmdMemReadRet(id); }), 1);
    EXPECT_GE(m_clock.now - before, 600000u);   // 300 ms after the request and after the answer
    EXPECT_EQ(Board().WindowBytes(block, 16), ParamBlock(0x100, 16));

    PxUint32 w0 = 0, w1 = 0, w2 = 0;
    // The destination comes first, then the source and the length. The board sees the window at
    // its own address, so a window offset needs BC_SHM_BOARD_ADDRESS added here, whereas
    // bcCmdMemReadReq takes the bare offset. The answer repeats the three arguments.
    const PxSint32 copy = bcCmdDbgMemCopyReq(BC_SHM_BOARD_ADDRESS + block, BC_PROPERTY_AREA1 + 0xC0, 8);
    EXPECT_EQ(Poll([&] { return bcCmdDbgMemCopyRet(copy, &w0, &w1, &w2); }), 1);
    EXPECT_EQ(w0, BC_SHM_BOARD_ADDRESS + block);
    EXPECT_EQ(w1, BC_PROPERTY_AREA1 + 0xC0);
    EXPECT_EQ(w2, 8u);
    const PxSint32 bad = bcCmdDbgMemCopyReq(0x10, 0x20, 8);   // outside the board's memory map
    EXPECT_LT(Poll([&] { return bcCmdDbgMemCopyRet(bad, &w0, &w1, &w2); }), 0);
}

TEST_F(BcCommand, EepromWriteAndReadThroughTheWindow)
{
    const PxUint32 block = bcShmAlloc(64);
    const PxUint8 data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    bcShmCopyTo(block, data, sizeof data);
    // The window offset comes first, then the EEPROM offset and the length; the read below takes
    // them in the same order although the data flows the other way.
    EXPECT_EQ(bcCmdMemEepromWrite(block, 0x40, 8), 1);
    EXPECT_EQ(Board().EepromBytes(0x40, 8), std::vector<PxUint8>(data, data + 8));
    // The read gets a block of its own, so the comparison cannot succeed on bytes left over from
    // the write.
    const PxUint32 other = bcShmAlloc(64);
    const PxUint64 before = m_clock.now;
    EXPECT_EQ(bcCmdMemEepromRead(other, 0x40, 8), 1);
    EXPECT_GE(m_clock.now - before, 600000u);
    EXPECT_EQ(Board().WindowBytes(other, 8), std::vector<PxUint8>(data, data + 8));
    // The eight bytes would run up to 0x2004. The one-call read reports this as 0, not as a
    // negative number.
    EXPECT_EQ(bcCmdMemEepromRead(other, 0x1FFC, 8), 0);   // beyond the EEPROM
}

TEST_F(BcCommand, FlashWriteCopiesTheWindowIntoFlash)
{
    const PxUint32 block = bcShmAlloc(16);
    const PxUint8 data[4] = {0xCA, 0xFE, 0xBA, 0xBE};
    bcShmCopyTo(block, data, 4);
    // Here the flash offset comes first and the window block second, the reverse of the EEPROM
    // write.
    EXPECT_EQ(bcCmdSysFlashWrite(0x200000, block, 4, 0), 1);
    EXPECT_EQ(Board().FlashBytes(0x200000, 4), std::vector<PxUint8>(data, data + 4));
    // The four bytes would run from 0x3FFFFE up to 0x400002. The refusal is -1, so callers must
    // compare with 1 and not just test for non-zero.
    EXPECT_EQ(bcCmdSysFlashWrite(0x3FFFFE, block, 4, 0), -1);
}

TEST_F(BcCommand, LogCommandsKeepTheirRecords)
{
    const PxUint32 k[2] = {7, 8};
    PxUint32 w0 = 0, w1 = 0;
    for (PxUint32 n = 1; n <= 2; ++n) {
        // The first argument differs per record (0x100, then 0x200) so that a record can be
        // recognised when it is read back. The answer to a put is the number of records so far.
        const PxSint32 id = bcCmdLogPutLogReq(0x100 * n, 2, 3, k, 5, 6);
        EXPECT_EQ(Poll([&] { return bcCmdLogPutLogRet(id, &w0); }), 1);
        EXPECT_EQ(w0, n);
    }
    PxSint32 id = bcCmdLogGetLogNumReq(0, 0, 0, k, 0, 0);
    EXPECT_EQ(Poll([&] { return bcCmdLogGetLogNumRet(id, &w0, &w1); }), 1);
    EXPECT_EQ(w0, 2u);
    // The second word is the capacity: with two records stored, the free count below must be 256 -
    // 2 = 254.
    EXPECT_EQ(w1, 256u);
    id = bcCmdLogGetFreeLogNumReq(0, 0, 0, k, 0, 0);
    EXPECT_EQ(Poll([&] { return bcCmdLogGetFreeLogNumRet(id, &w0, &w1); }), 1);
    EXPECT_EQ(w0, 254u);
    // Records are indexed from 0, so index 1 is the second one, put with 0x200 and 2.
    id = bcCmdLogGetLogReq(1, 0, 0, k, 0, 0);
    EXPECT_EQ(Poll([&] { return bcCmdLogGetLogRet(id, &w0, &w1); }), 1);
    EXPECT_EQ(w0, 0x200u);
    EXPECT_EQ(w1, 2u);
    id = bcCmdLogEraseLogReq(0, 0, 0, k, 0, 0);
    EXPECT_EQ(Poll([&] { return bcCmdLogEraseLogRet(id, &w0); }), 1);
    id = bcCmdLogGetTotalLogNumReq(0, 0, 0, k, 0, 0);
    EXPECT_EQ(Poll([&] { return bcCmdLogGetTotalLogNumRet(id, &w0, &w1); }), 1);
    // Erasing record 0 does not lower the total, which still counts both records that were put;
    // only reading the erased one fails.
    EXPECT_EQ(w0, 2u);
    id = bcCmdLogGetLogReq(0, 0, 0, k, 0, 0);
    EXPECT_LT(Poll([&] { return bcCmdLogGetLogRet(id, &w0, &w1); }), 0);   // erased
    for (auto req : {bcCmdLogRestoreSectorReq, bcCmdLogEraseUsedSectorReq, bcCmdLogEraseUsedSector2Req,
                     bcCmdLogEraseUsedSector2LogicalReq}) {
        // The four requests share one signature, which lets a single loop variable hold them.
        // Their answers are all collected with the restore-sector return function.
        id = req(0, 0, 0, k, 0, 0);
        EXPECT_EQ(Poll([&] { return bcCmdLogRestoreSectorRet(id, &w0); }), 1);
    }
}

TEST_F(BcCommand, SelfTestsPassAndFailWhenNotSent)
{
    EXPECT_EQ(bcCmdTestEther(), 1);
    EXPECT_EQ(bcCmdTestUsb(), 1);
    EXPECT_EQ(bcCmdTestUart1(), 1);
    EXPECT_EQ(bcCmdTestUart2(), 1);
    // The board's own code -3 does not reach the caller: the self-test turns it into 0, the same
    // value as for a command that could not be sent.
    Board().ForceResult(BC_CMD_TEST_USB, -3);
    EXPECT_EQ(bcCmdTestUsb(), 0);
    jxLibExit();   // the device is closed: nothing can be sent
    EXPECT_EQ(bcCmdTestEther(), 0);
}

TEST_F(BcCommand, CheatAndDebugRequestsAreSent)
{
    // Only the ids are checked and no answer is awaited; what matters here is which codes arrive
    // at the board, and in which order.
    EXPECT_GE(bcCmdCheatInitReq(), 0);
    EXPECT_GE(bcCmdCheatStartReq(1, 2), 0);
    EXPECT_GE(bcCmdCheatStopReq(), 0);
    EXPECT_GE(bcCmdDebugCommandReq(1, 2), 0);
    const auto codes = Board().CommandCodesSeen();
    // Compares just the last four codes, as the library start may have sent others before them.
    EXPECT_EQ(std::vector<PxUint32>(codes.end() - 4, codes.end()),
              (std::vector<PxUint32>{BC_CMD_CHEAT_INIT, BC_CMD_CHEAT_START, BC_CMD_CHEAT_STOP, BC_CMD_DEBUG_COMMAND}));
}

TEST_F(BcCommand, BaseboardPropertyMasksHighBytes)
{
    BC_BASEBOARD_PROPERTY p;
    ASSERT_EQ(bcCmdSysBaseboardPropertyRead(&p), 1);
    EXPECT_STREQ(p.IdString, "HBB SIMULATED BASE BOARD");   // erased bytes read as 0
    EXPECT_EQ(p.MacAddress[5], 0x01);
    EXPECT_EQ(p.Word[0], 0x00010002u);
    EXPECT_EQ(p.Word[1], 0x20061201u);
    EXPECT_EQ(p.Word[2], 3u);
    EXPECT_EQ(p.Word[3], 4u);

    // An erased identification reads as 32 zero bytes.
    const PxUint32 block = bcShmAlloc(32);
    const std::vector<PxUint8> erased(32, 0xFF);
    bcShmCopyTo(block, erased.data(), 32);
    // Overwrites the identification, 0x110 bytes into the parameter block, with the value of
    // erased flash. The next property read has to fetch it afresh to see the change.
    ASSERT_EQ(bcCmdSysFlashWrite(BC_FLASH_PARAM_OFFSET + 0x110, block, 32, 0), 1);
    ASSERT_EQ(bcCmdSysBaseboardPropertyRead(&p), 1);
    // Compares by length, because a C string comparison would stop at the first zero and say
    // nothing about the other 31 bytes.
    EXPECT_EQ(std::string(p.IdString, 32), std::string(32, '\0'));

    // The property is fetched with the board's memory copy command, so a failure of that command
    // must fail the whole read.
    Board().ForceResult(BC_CMD_DBG_MEM_COPY, -1);
    EXPECT_EQ(bcCmdSysBaseboardPropertyRead(&p), 0);
}

TEST_F(BcCommand, MacWriteRewritesTheParameterBlock)
{
    const PxUint8 mac[6] = {0x02, 0x4A, 0x58, 0x12, 0x34, 0x56};
    EXPECT_EQ(bcCmdSysMacWrite(mac), 1);
    EXPECT_EQ(ParamBlock(0x100, 6), std::vector<PxUint8>(mac, mac + 6));
    // The rewrite borrows window memory for the parameter block and has to give it back, or
    // repeated writes would use up the window.
    EXPECT_EQ(Board().WindowBlocksInUse(), 0u);
}

TEST_F(BcCommand, NetworkWriteBuildsTheBootLineAndReadsBack)
{
    BC_BOOT_SETTINGS boot{};
    strcpy(boot.HostName, "bootsrv");
    strcpy(boot.HostAddress, "10.1.2.3");
    strcpy(boot.ImageName, "vxWorks.st");
    strcpy(boot.UserName, "target");
    strcpy(boot.Password, "s3cret");
    bcCmdSetBootSettings(&boot);
    BC_NETWORK_PROPERTY net{};
    net.NetworkWord = 0x11223344;
    const PxUint8 ip[4] = {10, 1, 2, 40}, mask[4] = {255, 255, 255, 0};
    memcpy(net.IpAddress, ip, 4);
    memcpy(net.Netmask, mask, 4);
    // Fills the field with A0 to AB, distinct values that show up a shifted or shortened copy.
    for (int i = 0; i < 12; ++i) net.Field[i] = PxUint8(0xA0 + i);

    // Opened before the write so that messages printed during it are caught for the password check
    // below.
    JxMessageCapture capture;
    ASSERT_EQ(bcCmdSysNetworkPropertyWrite(&net), 1);
    const std::string line = "motfcc(0,0)bootsrv:target/config/ads827x/vxWorks.st h=10.1.2.3 "
                             "e=10.1.2.40:ffffff00 u=target pw=s3cret tn=ads827x";
    // The boot line owns the first 256 bytes, and what follows the text must be zero, so no tail
    // of a longer earlier line may survive.
    std::vector<PxUint8> expected(256, 0);
    memcpy(expected.data(), line.data(), line.size());
    EXPECT_EQ(ParamBlock(0, 256), expected);
    EXPECT_EQ(capture.Text().find("s3cret"), std::string::npos);   // never logged

    BC_NETWORK_PROPERTY back;
    // Filled with EE so that a byte the read leaves out shows up in the comparison.
    memset(&back, 0xEE, sizeof back);
    ASSERT_EQ(bcCmdSysNetworkPropertyRead(&back), 1);
    // Covers the whole structure, including NetworkWord and Field, which do not occur in the boot
    // line and must have been stored elsewhere.
    EXPECT_EQ(memcmp(&back, &net, sizeof net), 0);
}

// Both writers change part of a block that they first read from the board. If that read fails they
// must stop, since writing back a block that was never filled would destroy the settings around
// the changed bytes.
TEST_F(BcCommand, FailedBlockReadLeavesTheFlashUntouched)
{
    const std::vector<PxUint8> before = ParamBlock(0, 0x200);
    Board().ForceResult(BC_CMD_DBG_MEM_COPY, -1);
    BC_NETWORK_PROPERTY net{};
    net.IpAddress[0] = 1;
    EXPECT_EQ(bcCmdSysNetworkPropertyWrite(&net), 0);
    const PxUint8 mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(bcCmdSysMacWrite(mac), 0);
    EXPECT_EQ(ParamBlock(0, 0x200), before);
    BC_NETWORK_PROPERTY back;
    memset(&back, 0xEE, sizeof back);
    EXPECT_EQ(bcCmdSysNetworkPropertyRead(&back), 0);
    // A failed read still clears the caller's structure: the first 24 bytes are 0 and no longer
    // EE, so stale values are not mistaken for settings.
    EXPECT_EQ(std::vector<PxUint8>(reinterpret_cast<PxUint8*>(&back), reinterpret_cast<PxUint8*>(&back) + 24),
              std::vector<PxUint8>(24, 0));
    // Comparing the flash alone would miss a write that stored identical bytes, so the command
    // codes are searched as well.
    for (PxUint32 code : Board().CommandCodesSeen()) EXPECT_NE(code, BC_CMD_SYS_FLASH_WRITE);
}

// The rewrite reports success only when the flash took the block.
TEST_F(BcCommand, AFailedFlashWriteFailsTheRewrite)
{
    const std::vector<PxUint8> before = ParamBlock(0, 0x200);
    Board().ForceResult(BC_CMD_SYS_FLASH_WRITE, -1);
    const PxUint8 mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(bcCmdSysMacWrite(mac), 0);
    BC_NETWORK_PROPERTY net{};
    net.IpAddress[0] = 1;
    EXPECT_EQ(bcCmdSysNetworkPropertyWrite(&net), 0);
    EXPECT_EQ(ParamBlock(0, 0x200), before);
    // Both failed rewrites must have returned their window memory on the error path too.
    EXPECT_EQ(Board().WindowBlocksInUse(), 0u);

    // A forced result of 0 lets the board answer normally again. The write that follows shows that
    // the earlier failures left nothing behind.
    Board().ForceResult(BC_CMD_SYS_FLASH_WRITE, 0);
    EXPECT_EQ(bcCmdSysMacWrite(mac), 1);
}

TEST_F(BcCommand, LongBootSettingsAreCutTo255Characters)
{
    BC_BOOT_SETTINGS boot;
    memset(&boot, 'x', sizeof boot);   // no terminators at all
    bcCmdSetBootSettings(&boot);
    BC_NETWORK_PROPERTY net{};
    char line[256];
    bcCmdMakeBootLine(&net, line);
    // 255 characters and the terminator exactly fill the 256-byte buffer.
    EXPECT_EQ(strlen(line), 255u);
    // The start of the line is intact, so the excess was dropped from the end.
    EXPECT_EQ(std::string(line, 11), "motfcc(0,0)");
}

TEST_F(BcCommand, SdramTestGoesThroughTheSram)
{
    EXPECT_EQ(bcCmdTestSdramSetup(), 12);
    EXPECT_EQ(Board().SramBytes(0x40, 12), (std::vector<PxUint8>{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0, 0, 0, 0, 0, 0}));
    // Plays the part of the board by leaving a result in the SRAM. The alignment is required, as
    // SRAM copies refuse a source address that is not a multiple of 4.
    alignas(4) const PxUint8 result[4] = {0x80, 0x01, 0, 0};
    ASSERT_EQ(bcSramCopyTo(0x44, result, 4), 4);
    // The first two bytes are read as a signed big-endian number: 80 01 is 0x8001, which is 32769
    // - 65536 = -32767.
    EXPECT_EQ(bcCmdTestSdramResult(), -32767);
}

// Each request lays its arguments in the words the board reads them from.
TEST_F(BcCommand, RequestsPlaceTheirArgumentsInTheCommandWords)
{
    const PxUint32 k[2] = {4, 5};
    using Words = std::vector<PxUint32>;
    // The log requests are called with 1, 2, 3, k, 6, 7, and k supplies words 4 and 5. Layout A
    // drops the last argument, B drops the last two and C carries both.
    const Words layoutA = {1, 2, 3, 4, 5, 6, 0}, layoutB = {1, 2, 3, 4, 5, 0, 0}, layoutC = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and receive k as a
        // parameter.
        PxSint32 (*send)(const PxUint32* k);
        PxUint32 code;
        Words words;   // words 1-7
    };
    // Rows that are easy to get wrong: the debug command swaps its two arguments, and the logical
    // erase uses layout B while the other erase requests use A. Memory read and memory copy share
    // code 0xF60, but only the read turns its window offset 0x40 into the board address
    // 0x00F00040.
    const Case cases[] = {
        {"restore sector", [](const PxUint32* k) { return bcCmdLogRestoreSectorReq(1, 2, 3, k, 6, 7); }, 0x810, layoutA},
        {"erase used sector", [](const PxUint32* k) { return bcCmdLogEraseUsedSectorReq(1, 2, 3, k, 6, 7); }, 0x820,
         layoutA},
        {"put log", [](const PxUint32* k) { return bcCmdLogPutLogReq(1, 2, 3, k, 6, 7); }, 0x830, layoutA},
        {"get log", [](const PxUint32* k) { return bcCmdLogGetLogReq(1, 2, 3, k, 6, 7); }, 0x840, layoutC},
        {"get log num", [](const PxUint32* k) { return bcCmdLogGetLogNumReq(1, 2, 3, k, 6, 7); }, 0x850, layoutB},
        {"get free log num", [](const PxUint32* k) { return bcCmdLogGetFreeLogNumReq(1, 2, 3, k, 6, 7); }, 0x860,
         layoutB},
        {"get total log num", [](const PxUint32* k) { return bcCmdLogGetTotalLogNumReq(1, 2, 3, k, 6, 7); }, 0x870,
         layoutB},
        {"erase log", [](const PxUint32* k) { return bcCmdLogEraseLogReq(1, 2, 3, k, 6, 7); }, 0x880, layoutA},
        {"erase used sector 2", [](const PxUint32* k) { return bcCmdLogEraseUsedSector2Req(1, 2, 3, k, 6, 7); },
         0x890, layoutA},
        {"erase used sector 2 logical",
         [](const PxUint32* k) { return bcCmdLogEraseUsedSector2LogicalReq(1, 2, 3, k, 6, 7); }, 0x8A0, layoutB},
        {"cheat start", [](const PxUint32*) { return bcCmdCheatStartReq(1, 2); }, 0x430, {1, 2, 0, 0, 0, 0, 0}},
        {"debug command", [](const PxUint32*) { return bcCmdDebugCommandReq(1, 2); }, 0xF10, {2, 1, 0, 0, 0, 0, 0}},
        {"eeprom write", [](const PxUint32*) { return bcCmdMemEepromWriteReq(1, 2, 3); }, 0x360, {1, 2, 3, 0, 0, 0, 0}},
        {"jvs update", [](const PxUint32*) { return bcCmdJvsUpdateReq(1, 2, 3, 4); }, 0x220, {1, 2, 3, 4, 0, 0, 0}},
        {"memory read", [](const PxUint32*) { return bcCmdMemReadReq(0x40, 0xFFFF0000u, 8); }, 0xF60,
         {0x00F00040, 0xFFFF0000u, 8, 0, 0, 0, 0}},
        {"memory copy", [](const PxUint32*) { return bcCmdDbgMemCopyReq(1, 2, 3); }, 0xF60, {1, 2, 3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.send(k), 0);
        // Read before the next case is sent, because the board keeps just the latest command here.
        const BC_COMMAND seen = Board().LastCommand();
        // Only the low 24 bits are compared, since the old interface puts the command id and a
        // flag into the top byte.
        EXPECT_EQ(seen.data[0] & 0x00FFFFFFu, c.code);
        // Takes words 1 to 7, so arguments that a request does not use must have been sent as 0.
        EXPECT_EQ(Words(seen.data + 1, seen.data + 8), c.words);
    }
}
