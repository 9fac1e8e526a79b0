// Checks the 54-byte header of a 24-bit BMP picture of width x height: the
// file size, the pixels' offset, the info size, the size, one plane, 24 bits.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

inline void ExpectBmp24Header(const unsigned char* bmp, size_t size, uint32_t width, uint32_t height)
{
    ASSERT_GE(size, 54u);
    auto u32 = [&](size_t at) {
        return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 3]) << 24;
    };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), size);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), width);
    EXPECT_EQ(u32(22), height);
    EXPECT_EQ(bmp[26], 1);
    EXPECT_EQ(bmp[28], 24);
}
