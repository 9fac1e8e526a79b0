// Board library utilities: CRCs, MD5, dump, MAC addresses, stopwatch, beep
// and the base-board queries.
#include "JxBoardFixture.h"
#include "bcCmd.h"
#include "jxMisc.h"

#include <cstring>
#include <string>

namespace {

// Checks the library's small utilities against published check values and hand-worked results,
// then the beep and base-board queries against a simulated cabinet. Hex, Md5 and Tv turn raw
// digests, messages and times into forms that are easy to compare. The plain tests need no board;
// those on JxMiscBoard call Start first, since the queries fail once the library is closed.
std::string Hex(const PxUint8* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The update call is given whole 64-byte blocks only. The remaining 0 to 63 bytes are placed in
// the context by hand, with their count in Waiting, and the result call pads and finishes them. An
// 80-byte message thus sends 64 bytes through jxMd5SumGet and leaves 16 waiting.
std::string Md5(const std::string& message)
{
    JX_MD5_CONTEXT ctx;
    jxMd5SumCreate(&ctx);
    const PxUint32 whole = PxUint32(message.size()) & ~63u;
    jxMd5SumGet(&ctx, whole, message.data());
    ctx.Waiting = PxUint32(message.size()) - whole;
    memcpy(ctx.Buffer, message.data() + whole, ctx.Waiting);
    jxMd5SumResult(&ctx);
    return Hex(ctx.Digest, 16);
}

timeval Tv(long sec, long usec)
{
    timeval t;
    t.tv_sec = sec;
    t.tv_usec = usec;
    return t;
}

}  // namespace

TEST(JxMisc, Crc32KnownVector)
{
    PxUint32 table[256];
    jxCrc32RCreateTable(table);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
    EXPECT_EQ(jxCrc32RGet(table, 9, "123456789", 0xFFFFFFFFu), 0x340BC6D9u);
    // The function returns the raw register. The usual CRC-32 is its complement: ~0x340BC6D9 =
    // 0xCBF43926.
    EXPECT_EQ(~jxCrc32RGet(table, 9, "123456789", 0xFFFFFFFFu), 0xCBF43926u);
    // Running in pieces gives the same register.
    const PxUint32 part = jxCrc32RGet(table, 4, "1234", 0xFFFFFFFFu);
    // Because no final inversion is applied, the value after "1234" can be passed straight in as
    // the start value for "56789".
    EXPECT_EQ(jxCrc32RGet(table, 5, "56789", part), 0x340BC6D9u);
}

TEST(JxMisc, Crc16KnownVectors)
{
    PxUint16 table[256];
    jxCrc16RCreateTable(table);
    EXPECT_EQ(jxCrc16RGet(table, 9, "123456789", 0), 0x2189);
    EXPECT_EQ(jxCrc16RGet(table, 9, "123456789", 0xFFFF), 0x6F91);
    // The complement is computed as an int, so without the cast the upper bits would be set and
    // the comparison with 0x906E would fail.
    EXPECT_EQ(PxUint16(~jxCrc16RGet(table, 9, "123456789", 0xFFFF)), 0x906E);   // X.25
}

TEST(JxMisc, Md5KnownVectors)
{
    EXPECT_EQ(Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // 56 and more waiting bytes take a second padding block.
    EXPECT_EQ(Md5("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "8215ef0796a20bcaaae116d3876c664a");
    // Of these 80 bytes, 64 go through as a full block and 16 wait, so both paths are used in one
    // digest.
    EXPECT_EQ(Md5("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(JxMisc, DumpPrintsSixteenBytesALine)
{
    PxUint8 bytes[20];
    for (int i = 0; i < 20; ++i) bytes[i] = PxUint8(i);
    JxMessageCapture capture;
    jxDebugDump("T 100%%\n", bytes, 20);   // the title is a format
    std::string text = capture.Text();
    // The prefix is removed wherever it occurs, so the expected text does not depend on how many
    // separate messages make up a line.
    for (size_t at = 0; (at = text.find("[err]")) != std::string::npos;) text.erase(at, 5);
    EXPECT_EQ(text, "T 100%\n  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n  10 11 12 13 \n");

    JxMessageCapture again;
    jxDebugDumpEx("", "%04X: ", 0x100, bytes, 16);
    text = again.Text();
    for (size_t at = 0; (at = text.find("[err]")) != std::string::npos;) text.erase(at, 5);
    EXPECT_EQ(text, "0100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n");
}

TEST(JxMisc, MacAddressIncrement)
{
    const PxUint8* id = JX_MAC_MAKER_ID;
    const PxUint8 a[6] = {id[0], id[1], id[2], 0x00, 0xFF, 0xFF};
    PxUint8 out[6] = {};
    EXPECT_EQ(jxMacAddressIsValid(a), 1);
    // The last three bytes count as one number with the highest byte first: 0x00FFFF + 1 =
    // 0x010000, which is also the return value.
    EXPECT_EQ(jxMacAddressIncrement(a, out), 0x010000);
    EXPECT_EQ(Hex(out + 3, 3), "010000");
    EXPECT_EQ(memcmp(out, id, 3), 0);

    const PxUint8 last[6] = {id[0], id[1], id[2], 0xFF, 0xFF, 0xFF};
    // A carry out of the last three bytes would change the maker part, so the increment fails
    // here.
    EXPECT_EQ(jxMacAddressIncrement(last, out), -1);
    EXPECT_EQ(memcmp(out, last, 6), 0);   // the unchanged copy

    const PxUint8 other[6] = {0x00, 0x11, 0x22, 0x00, 0x00, 0x01};
    PxUint8 untouched[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(jxMacAddressIsValid(other), 0);
    // With a foreign maker part the output is not written at all, unlike the overflow above, which
    // still copies the address.
    EXPECT_EQ(jxMacAddressIncrement(other, untouched), -1);
    EXPECT_EQ(untouched[0], 9);
}

TEST(JxMisc, StopwatchDifferences)
{
    const timeval a = Tv(10, 900000), b = Tv(12, 100000);
    // From 10.9 s to 12.1 s is 1.2 s. The seconds call drops the fraction and gives 1, while the
    // microseconds call gives the whole span, 1200000.
    EXPECT_EQ(jxTimerDiffSec(&a, &b), 1);
    EXPECT_EQ(jxTimerDiffUsec(&a, &b), 1200000);
    EXPECT_EQ(jxTimerDiffUsec(nullptr, &b), -1);
    EXPECT_EQ(jxTimerDiffSec(&a, nullptr), -1);
    EXPECT_EQ(jxTimerGet(nullptr), nullptr);

    PxFakeClock clock;
    clock.now = 5000001;
    PxClockSource* previous = PxClockSetSource(&clock);
    timeval t;
    EXPECT_EQ(jxTimerGet(&t), &t);
    EXPECT_EQ(t.tv_sec, 5);
    EXPECT_EQ(t.tv_usec, 1);
    // The fake clock is a local object, so the earlier source has to be back in place before the
    // function ends.
    PxClockSetSource(previous);
}

namespace {
class JxMiscBoard : public JxBoardFixture {};
}

TEST_F(JxMiscBoard, BeepSoundsTheToneAndWaitsOnTheClock)
{
    Start();
    const PxUint64 before = m_clock.now;
    EXPECT_EQ(jxBeepSound(0, 0), 0);
    // The tone is recorded with the length in the upper 16 bits and the pitch value in the lower
    // 16. Two zeros select the defaults, 125 and 0x637, and the clock moves by 125 ms.
    EXPECT_EQ(m_host->LastTone(), 125u * 65536u + 0x637u);
    EXPECT_EQ(m_clock.now - before, 125000u);
    EXPECT_EQ(jxBeepSound(40, 0x200), 0);
    EXPECT_EQ(m_host->LastTone(), 40u * 65536u + 0x200u);
}

TEST_F(JxMiscBoard, BaseBoardQueries)
{
    Start();
    // Sixteen characters and the terminating zero.
    char serial[17];
    ASSERT_EQ(jxOsinfoGetBaseBoardSerialId(serial), 0);
    EXPECT_STREQ(serial, "HBBS-01A00000001");
    char version[32];
    ASSERT_EQ(jxOsinfoGetBaseBoardFirmVersion(version), 0);
    EXPECT_STREQ(version, "1.05");
    PxUint32 bcd = 0;
    ASSERT_EQ(jxOsinfoGetBaseBoardFirmVersionBCD(&bcd), 0);
    // The first two version bytes, 1 and 5, fill the upper half of the number.
    EXPECT_EQ(bcd, 0x01050000u);
    PxUint32 size = 0;
    ASSERT_EQ(jxOsinfoGetBaseBoardSramSize(&size), 0);
    EXPECT_EQ(size, 0x40000u);

    EXPECT_EQ(jxOsinfoGetBaseBoardSerialId(nullptr), -2);
    EXPECT_EQ(jxOsinfoGetBaseBoardFirmVersion(nullptr), -2);
    EXPECT_EQ(jxOsinfoGetBaseBoardFirmVersionBCD(nullptr), -2);
    EXPECT_EQ(jxOsinfoGetBaseBoardSramSize(nullptr), -2);

    Board().ForceResult(BC_CMD_SYS_INFO, -1);
    EXPECT_EQ(jxOsinfoGetBaseBoardSerialId(serial), -1);
    EXPECT_EQ(jxOsinfoGetBaseBoardFirmVersionBCD(&bcd), -1);

    // A driver that cannot tell the size: the default of 256 KiB.
    Board().SetSramFails(true);
    size = 0;
    ASSERT_EQ(jxOsinfoGetBaseBoardSramSize(&size), 0);
    EXPECT_EQ(size, 0x40000u);

    jxLibExit();
    EXPECT_EQ(jxOsinfoGetBaseBoardSerialId(serial), -1);
    // With the library closed the size query fails too; the default size is no substitute for an
    // open library.
    EXPECT_EQ(jxOsinfoGetBaseBoardSramSize(&size), -1);
}

TEST_F(JxMiscBoard, SerialTextOfSixteenCharactersIsTerminated)
{
    HbbSimConfig config;
    config.serial = "ABCDEFGHIJKLMNOPQRST";   // the board keeps only 16
    config.firmVersion[0] = 0x00;
    config.firmVersion[1] = 0x03;
    config.firmVersion[2] = 0x12;
    config.firmVersion[3] = 0x34;
    Start(config);
    char serial[17];
    // Filling the buffer first proves that the call writes the terminator itself, at index 16
    // behind the sixteen characters.
    memset(serial, 'z', sizeof serial);
    ASSERT_EQ(jxOsinfoGetBaseBoardSerialId(serial), 0);
    EXPECT_STREQ(serial, "ABCDEFGHIJKLMNOP");
    char version[32];
    ASSERT_EQ(jxOsinfoGetBaseBoardFirmVersion(version), 0);
    // With the version bytes 00 03 12 34 the short form is followed by all four bytes in
    // hexadecimal.
    EXPECT_STREQ(version, "0.03 (00031234)");
}

// Word 12 of the system information picks the block the board runs from:
// zero selects the boot block at offset 32 for both version queries.
TEST_F(JxMiscBoard, AZeroSelectionWordReadsTheBootBlock)
{
    HbbSimConfig config;
    config.runsFirmware = false;
    config.bootVersion[0] = 0x02;
    config.bootVersion[1] = 0x07;
    Start(config);
    char version[32];
    ASSERT_EQ(jxOsinfoGetBaseBoardFirmVersion(version), 0);
    EXPECT_STREQ(version, "2.07");
    PxUint32 bcd = 0;
    ASSERT_EQ(jxOsinfoGetBaseBoardFirmVersionBCD(&bcd), 0);
    EXPECT_EQ(bcd, 0x02070000u);
}
