// Main-board EEPROM: start-up against the adapter, page splitting, busy
// retries, read failures, copies and the workarounds.
#include "JxCabinetFixture.h"

#include <numeric>

namespace {

using Writes = std::vector<std::pair<PxUint32, PxUint32>>;

// Exercises the EEPROM calls against a simulated device, comparing the library's result codes with
// the device's own record of writes, stored bytes and flush requests. The fixture hands over a
// library that is already started, so a test that changes the adapter's abilities has to exit and
// start again. Pattern supplies data that steps by 7 modulo 256, which makes neighbouring 16-byte
// pages differ and a misplaced page visible. Waiting is measured in microseconds on m_clock.
std::vector<PxUint8> Pattern(PxUint32 n, PxUint8 seed)
{
    std::vector<PxUint8> v(n);
    for (PxUint32 i = 0; i < n; ++i) v[i] = PxUint8(seed + i * 7);
    return v;
}

class JxEepromTest : public JxCabinetFixture {};

TEST_F(JxEepromTest, StartSelectsTheDeviceAndPageWritesFromTheAdapter)
{
    EXPECT_EQ(jxEepromContext.initialised, 1);
    EXPECT_NE(jxEepromContext.device, nullptr);
    EXPECT_TRUE(jxEepromContext.pageWrite);
    EXPECT_EQ(jxEepromContext.flushBeforeRead, 1u);

    // Without the I2C-block read capability the writes go byte by byte.
    jxEepromExit();
    // Block writing is still offered here; only block reading is left out, and that alone is
    // enough to switch page writes off. The abilities are examined at start, hence the exit before
    // and the new start after.
    Eeprom().SetFunctions(JX_I2C_FUNC_SMBUS_READ_BYTE | JX_I2C_FUNC_SMBUS_WRITE_BYTE_DATA |
                          JX_I2C_FUNC_SMBUS_WRITE_WORD_DATA | JX_I2C_FUNC_SMBUS_WRITE_I2C_BLOCK);
    ASSERT_EQ(jxEepromInit(), 0);
    EXPECT_FALSE(jxEepromContext.pageWrite);
    const auto data = Pattern(5, 1);
    ASSERT_EQ(jxEepromWrite(data.data(), 0x20, 5), 0);
    EXPECT_EQ(Eeprom().Writes(), (Writes{{0x20, 1}, {0x21, 1}, {0x22, 1}, {0x23, 1}, {0x24, 1}}));
    EXPECT_EQ(Eeprom().Bytes(0x20, 5), data);
}

TEST_F(JxEepromTest, StartFailsWithoutANeededCapabilityOrDevice)
{
    jxEepromExit();
    // The word-data write is missing from this set. That gives -2, while a device that cannot be
    // opened gives -1 below.
    Eeprom().SetFunctions(JX_I2C_FUNC_SMBUS_READ_BYTE | JX_I2C_FUNC_SMBUS_WRITE_BYTE_DATA);
    EXPECT_EQ(jxEepromInit(), -2);
    EXPECT_EQ(jxEepromContext.device, nullptr);

    jxHostSet(nullptr);
    JxMessageCapture capture;
    jxEepromDebugLevel = 1;
    EXPECT_EQ(jxEepromInit(), -1);
    jxEepromDebugLevel = 0;
    EXPECT_EQ(JxMessageCapture::Text(), "[err]jxEepromInit: open failed.\n");
    // Used before a successful start, transfers fail on the closed device.
    PxUint8 b;
    EXPECT_EQ(jxEepromRead(0, &b, 1), -3);
    EXPECT_EQ(jxEepromWrite(&b, 0, 1), -5);
    jxHostSet(m_host.get());
}

TEST_F(JxEepromTest, WritesSplitAtPageBoundaries)
{
    struct Case {
        PxUint32 address, count;
        Writes pieces;
    };
    // The first row starts 8 bytes short of a boundary, so 40 bytes go out as 8 + 16 + 16. The
    // last row ends exactly at 0x2000 and must stay in one piece.
    const Case cases[] = {
        {0x1008, 40, {{0x1008, 8}, {0x1010, 16}, {0x1020, 16}}},
        {0x0000, 16, {{0x0000, 16}}},
        {0x000F, 2, {{0x000F, 1}, {0x0010, 1}}},
        {0x1FF8, 8, {{0x1FF8, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Eeprom().ClearWrites();
        const auto data = Pattern(c.count, PxUint8(c.address));
        ASSERT_EQ(jxEepromWrite(data.data(), c.address, c.count), 0);
        EXPECT_EQ(Eeprom().Writes(), c.pieces);
        std::vector<PxUint8> back(c.count);
        ASSERT_EQ(jxEepromRead(c.address, back.data(), c.count), 0);
        EXPECT_EQ(back, data);
    }
}

TEST_F(JxEepromTest, ReadFlushesBeforeEveryByteAndHandlesEmptyAndNull)
{
    // The device's counter runs on, so the test compares differences rather than totals.
    const PxUint32 flushes = Eeprom().FlushRequests();
    PxUint8 buffer[12];
    ASSERT_EQ(jxEepromRead(0x100, buffer, sizeof buffer), 0);
    EXPECT_EQ(Eeprom().FlushRequests() - flushes, 12u);

    const PxUint32 read = Eeprom().BytesRead();
    // A count of zero succeeds without touching the device, while a null buffer with a real count
    // is an error.
    EXPECT_EQ(jxEepromRead(0x100, buffer, 0), 0);
    EXPECT_EQ(Eeprom().BytesRead(), read);
    EXPECT_EQ(jxEepromRead(0x100, nullptr, 4), -1);
    EXPECT_EQ(jxEepromWrite(nullptr, 0x100, 4), -1);

    jxEepromSetWorkaround("enableflush", 0);
    const PxUint32 before = Eeprom().FlushRequests();
    ASSERT_EQ(jxEepromRead(0x100, buffer, 4), 0);
    EXPECT_EQ(Eeprom().FlushRequests(), before);
}

TEST_F(JxEepromTest, BusyDeviceIsRetriedForTenMilliseconds)
{
    const auto data = Pattern(4, 9);
    // Busy for 9 ms: the transfers are retried until the device is ready.
    Eeprom().SetBusyFor(9000);
    PxUint64 start = m_clock.now;
    ASSERT_EQ(jxEepromWrite(data.data(), 0x40, 4), 0);
    EXPECT_GE(m_clock.now - start, 9000u);

    // Ready just as the 10 ms run out: the last attempt gets through.
    Eeprom().SetBusyFor(10000);
    ASSERT_EQ(jxEepromWrite(data.data(), 0x40, 4), 0);

    // Refusing for good: -5 after a little more than 10 ms.
    Eeprom().SetBusyFor(1000000);
    start = m_clock.now;
    EXPECT_EQ(jxEepromWrite(data.data(), 0x40, 4), -5);
    EXPECT_GE(m_clock.now - start, 10000u);
    // The time limit can be passed during an attempt, and a refused attempt itself takes time, so
    // the bound allows three of them beyond the 10 ms.
    EXPECT_LE(m_clock.now - start, 10000u + 3 * HbbEeprom::kRefusedMicro);
    PxUint8 b;
    start = m_clock.now;
    // A read from a busy device ends with -3, where the write gave -5.
    EXPECT_EQ(jxEepromRead(0x40, &b, 1), -3);
    EXPECT_GE(m_clock.now - start, 10000u);
}

TEST_F(JxEepromTest, WriteCycleAfterEveryWriteIsWaitedOut)
{
    // A device busy for 5 ms after each write: the next transfer succeeds
    // once the cycle is over; one busy for 12 ms outlasts the retries.
    Eeprom().SetWriteCycle(5000);
    // At 0x200 the 48 bytes fill three pages. The second and third page each wait for the write
    // before them, and the read that follows waits for the third.
    const auto data = Pattern(48, 3);
    ASSERT_EQ(jxEepromWrite(data.data(), 0x200, 48), 0);
    std::vector<PxUint8> back(48);
    ASSERT_EQ(jxEepromRead(0x200, back.data(), 48), 0);
    EXPECT_EQ(back, data);
    Eeprom().SetWriteCycle(12000);
    // The first page is accepted, but its 12 ms cycle is longer than the 10 ms of retries, so the
    // call fails on the second page.
    ASSERT_EQ(jxEepromWrite(data.data(), 0x300, 48), -5);
}

TEST_F(JxEepromTest, PauseAfterEachWriteRunsOnTheClock)
{
    jxEepromSetWorkaround("i2csleep", 5000);
    const auto data = Pattern(40, 2);
    const PxUint64 start = m_clock.now;
    ASSERT_EQ(jxEepromWrite(data.data(), 0x1008, 40), 0);
    // From 0x1008 the 40 bytes make three writes, so there are three pauses, 15000 in all. The
    // exact comparison also shows that nothing else moves the clock.
    EXPECT_EQ(m_clock.now - start, 3u * 5000u);
}

TEST_F(JxEepromTest, ReadFailureIsReportedAtTheFailingByte)
{
    JxMessageCapture capture;
    jxEepromDebugLevel = 1;
    Eeprom().SetReadFails(true);
    PxUint8 buffer[4];
    // The result -4 belongs to a failed byte read and differs from the -3 of a device that stays
    // busy.
    EXPECT_EQ(jxEepromRead(0x123, buffer, 4), -4);
    jxEepromDebugLevel = 0;
    EXPECT_NE(JxMessageCapture::Text().find("jxEepromRead: read error. (adr=0123)\n"), std::string::npos);
}

TEST_F(JxEepromTest, CopyMovesPiecesOfAtMost256Bytes)
{
    const auto data = Pattern(600, 5);
    ASSERT_EQ(jxEepromWrite(data.data(), 0x0000, 600), 0);
    Eeprom().ClearWrites();
    ASSERT_EQ(jxEepromCopy(0x0000, 0x1000, 600), 0);
    EXPECT_EQ(Eeprom().Bytes(0x1000, 600), data);
    // Page-aligned destination: 16 pages per 256-byte piece, 88 bytes last.
    const Writes w = Eeprom().Writes();
    PxUint32 total = 0;
    for (const auto& piece : w) total += piece.second;
    EXPECT_EQ(total, 600u);
    // The 600 bytes are read as 256 + 256 + 88, and 88 is five full pages plus 8 bytes. The last
    // write therefore starts at 0x1000 + 592 = 0x1250.
    EXPECT_EQ(w.size(), 16u + 16u + 6u);
    EXPECT_EQ(w.back(), (std::pair<PxUint32, PxUint32>{0x1250, 8}));

    Eeprom().SetReadFails(true);
    EXPECT_EQ(jxEepromCopy(0x0000, 0x1000, 600), -4);
}

TEST_F(JxEepromTest, SmbusTransfersSpeakTheDeviceProtocol)
{
    JxDevice* dev = jxEepromContext.device;
    // Write word data: high address as the command, low address and data in the word.
    ASSERT_EQ(jxEepromWriteWordData(dev, 0x05, PxUint16(0xA5 << 8 | 0x10)), 0);
    // SMBus sends the low byte of a word first. After the command 0x05 the device receives 0x10,
    // which completes the address 0x0510, and then the data byte 0xA5.
    EXPECT_EQ(Eeprom().Bytes(0x0510, 1), std::vector<PxUint8>{0xA5});
    PxUint8 v = 0;
    ASSERT_EQ(jxEepromM24CxxReadRandomAddress(dev, 0x0510, &v), 0);
    EXPECT_EQ(v, 0xA5);
    // The pointer advances after each received byte.
    const PxUint8 page[3] = {1, 2, 3};
    ASSERT_EQ(jxEepromM24CxxWritePage(dev, 0x0600, 3, page), 0);
    // The address is set once; the three reads that follow depend on the device moving its own
    // pointer.
    ASSERT_EQ(jxEepromM24CxxSetCurrentAddress(dev, 0x0600), 0);
    for (PxUint8 expected : page) {
        ASSERT_EQ(jxEepromM24CxxReadCurrentAddress(dev, &v), 0);
        EXPECT_EQ(v, expected);
    }
    // The array holds three bytes, so a count of 17 has to be refused before any data is fetched.
    EXPECT_EQ(jxEepromM24CxxWritePage(dev, 0x0600, 17, page), -5);
    EXPECT_EQ(jxEepromSmbusAccess(nullptr, JX_I2C_SMBUS_READ, 0, JX_I2C_SMBUS_BYTE, nullptr), -6);
}

// The device's address counter wraps inside its page: a page write that
// would run past the page's end is refused and writes nothing.
TEST_F(JxEepromTest, PageWriteThatWouldCrossItsPageIsRefused)
{
    JxDevice* dev = jxEepromContext.device;
    const auto before = Pattern(32, 0x40);
    Eeprom().Poke(0x0700, before.data(), 32);
    Eeprom().ClearWrites();
    const auto data = Pattern(16, 0x90);
    // A write is allowed when its first and last byte share a page. From 0x0708, 8 bytes end at
    // 0x070F and pass; from 0x070C they would reach 0x0713 and are refused.
    const struct {
        PxUint32 address, count;
        PxSint32 result;
    } cases[] = {{0x070C, 8, -5}, {0x0701, 16, -5}, {0x070F, 2, -5}, {0x0708, 8, 0}, {0x071F, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Eeprom().Poke(0x0700, before.data(), 32);
        EXPECT_EQ(jxEepromM24CxxWritePage(dev, c.address, c.count, data.data()), c.result);
        std::vector<PxUint8> want = before;
        if (c.result == 0) std::copy(data.begin(), data.begin() + c.count, want.begin() + (c.address - 0x0700));
        EXPECT_EQ(Eeprom().Bytes(0x0700, 32), want);
    }
    // Just the two accepted writes appear, so filling the memory with Poke is not recorded as a
    // write.
    EXPECT_EQ(Eeprom().Writes(), (Writes{{0x0708, 8}, {0x071F, 1}}));
}

TEST_F(JxEepromTest, UnknownWorkaroundIsReportedWhateverTheLevel)
{
    JxMessageCapture capture;
    jxEepromSetWorkaround("turbo", 1);
    EXPECT_EQ(JxMessageCapture::Text(), "[err]jxEepromSetWorkaround: Invalid workaround keyword, turbo.\n");
    jxEepromSetWorkaround("enablepagewrite", 0);
    EXPECT_EQ(jxEepromContext.pageWrite, 0u);
}

}  // namespace
