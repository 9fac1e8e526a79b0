/*
 * Pins down the edges of the memory helpers and of the PxFIFO byte queue. The memory tests check
 * overlapping copies and leave marked values behind the target to show where a copy or fill ends.
 * The queue tests hand PxFIFO a small array on the stack and run Put and Get in a fixed order,
 * since what a step returns depends on the bytes left by earlier ones.
 */
#include "PxFIFO.h"
#include "PxMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

TEST(PxMemory, OverlappingCopiesBothWays)
{
    char up[12] = "0123456789";
    // The target starts one byte above the source, so a plain low-to-high byte loop would spread
    // the first '0' over the whole range.
    PxMemCopy(up + 1, up, 10);
    EXPECT_EQ(std::string(up, 11), "00123456789");
    char down[12] = "0123456789";
    PxMemCopy(down, down + 1, 9);
    EXPECT_EQ(std::string(down, 10), "1234567899");
}

TEST(PxMemory, WordAndUnitCopiesDropTheRemainder)
{
    const unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char dst[8];
    std::memset(dst, 0xEE, sizeof dst);
    // The count is in bytes: 7 holds one whole 32-bit word, so bytes 4 to 6 keep 0xEE. The 5 bytes
    // below hold two 16-bit units, again 4 bytes.
    PxMemCopy32(dst, src, 7);
    EXPECT_EQ(dst[3], 4);
    EXPECT_EQ(dst[4], 0xEE);
    EXPECT_EQ(dst[6], 0xEE);
    std::memset(dst, 0xEE, sizeof dst);
    PxMemCopy16(dst, src, 5);
    EXPECT_EQ(dst[3], 4);
    EXPECT_EQ(dst[4], 0xEE);
}

TEST(PxMemory, FillsStopAtTheCount)
{
    PxUint16 units[4] = {0, 0, 0, 0x1111};
    // Here the count is in elements, not bytes, so 3 fills units[0] to units[2].
    PxMemSet16(units, 0x5678, 3);
    EXPECT_EQ(units[0], 0x5678);
    EXPECT_EQ(units[2], 0x5678);
    EXPECT_EQ(units[3], 0x1111);
    PxUint32 words[3] = {0, 0, 9};
    PxMemSet32(words, 0xA1B2C3D4, 2);
    EXPECT_EQ(words[1], 0xA1B2C3D4u);
    EXPECT_EQ(words[2], 9u);
}

TEST(PxMemory, ByteOrder)
{
    const unsigned char bytes[4] = {0x11, 0x22, 0x33, 0x44};
    PxUint32 v;
    std::memcpy(&v, bytes, 4);
    const PxUint32 s = PxMemSwapOrder32(v);
    const PxUint32 u = PxMemUnifyValue32(v);
    unsigned char out[4];
    std::memcpy(out, &s, 4);
    EXPECT_EQ(out[0], 0x44);
    EXPECT_EQ(out[3], 0x11);
    EXPECT_EQ(s, u);
    EXPECT_EQ(PxMemSwapOrder16(0x1122), 0x2211);
    EXPECT_EQ(PxMemUnifyValue16(0x1122), 0x2211);
}

TEST(PxFIFO, EightByteScript)
{
    unsigned char buf[8];
    PxFIFO f(buf, sizeof buf);
    unsigned char in[6];
    std::iota(in, in + 6, 1);  // 1..6
    EXPECT_EQ(f.Put(in, 6), 6u);
    unsigned char out[10] = {};
    EXPECT_EQ(f.Get(out, 4), 4u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
    std::iota(in, in + 6, 11);  // 11..16
    // Writing resumes at index 6: 11 and 12 take the last two places, and 13 to 16 wrap to indexes
    // 0 to 3. The next write and the next read now both fall on index 4, as in an empty queue, so
    // full must be told apart from empty.
    EXPECT_EQ(f.Put(in, 6), 6u);
    EXPECT_EQ(f.GetDataSize(), 8u);
    EXPECT_EQ(f.GetFreeSize(), 0u);
    EXPECT_EQ(buf[6], 11);
    EXPECT_EQ(buf[0], 13);
    EXPECT_EQ(f.Put(in, 1), 0u);
    EXPECT_EQ(f.Get(out, 10), 8u);
    const unsigned char expect[8] = {5, 6, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(std::memcmp(out, expect, 8), 0);
    EXPECT_TRUE(f.CheckEmpty());
    // The amount runs on across calls: 12 is 6 + 6 bytes stored, or 4 + 8 read, while the queue
    // itself is empty.
    EXPECT_EQ(f.GetAmount(), 12u);
    EXPECT_EQ(f.GetDataSize(), 0u);
    EXPECT_EQ(f.GetFreeSize(), 8u);
}

// Stored and free sizes with the write position above the read position and
// below it (the stored bytes wrapping at the end).
TEST(PxFIFO, SizesOnBothSidesOfTheWrap)
{
    unsigned char buf[8];
    PxFIFO f(buf, sizeof buf);
    unsigned char data[8] = {};
    const struct { bool put; size_t bytes; size_t stored, free; } steps[] = {
        {true, 6, 6, 2}, {false, 4, 2, 6},   // write 6, read 4
        {true, 4, 6, 2},                     // write 2 wraps to 0
        {false, 5, 1, 7},                    // read 1, write 2
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.put ? f.Put(data, s.bytes) : f.Get(data, s.bytes), s.bytes);
        EXPECT_EQ(f.GetDataSize(), s.stored);
        EXPECT_EQ(f.GetFreeSize(), s.free);
    }
}

TEST(PxFIFO, NewFifoIsEmpty)
{
    unsigned char buf[5];
    PxFIFO f(buf, sizeof buf);
    unsigned char out[3];
    EXPECT_EQ(f.Get(out, 3), 0u);
    EXPECT_EQ(f.GetAmount(), 0u);
    EXPECT_EQ(f.GetDataSize(), 0u);
    EXPECT_EQ(f.GetFreeSize(), 5u);
    EXPECT_EQ(f.Put(out, 0), 0u);
    EXPECT_TRUE(f.CheckEmpty());
}

TEST(PxFIFO, PartialPutStoresWhatFits)
{
    unsigned char buf[4];
    PxFIFO f(buf, sizeof buf);
    const unsigned char in[6] = {1, 2, 3, 4, 5, 6};
    // Put takes what fits and returns that count, so the caller still holds the last two bytes.
    EXPECT_EQ(f.Put(in, 6), 4u);
    EXPECT_EQ(f.GetDataSize() + f.GetFreeSize(), 4u);
    unsigned char out[2];
    EXPECT_EQ(f.Get(out, 2), 2u);
    EXPECT_EQ(f.GetDataSize() + f.GetFreeSize(), 4u);
    EXPECT_EQ(f.GetDataSize(), 2u);
}
