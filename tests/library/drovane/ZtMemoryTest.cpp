// The math layer's copy, clear and byte-swap helpers.
#include "ZtMemory.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ZtMemory, CountsAreInTheirOwnUnits)
{
    const struct {
        void (*copy)(void*, const void*, ZtSint32);
        void (*clear)(void*, ZtSint32);
        size_t unit;
    } kCases[] = {{ZtMemCopy, ZtMemClear, 1}, {ZtMemCopy4, ZtMemClear4, 4}, {ZtMemCopy16, ZtMemClear16, 16}};
    for (const auto& c : kCases) {
        std::vector<ZtUint8> src(64), dst(64, 0xEE);
        for (size_t i = 0; i < src.size(); ++i) src[i] = ZtUint8(i + 1);
        c.copy(dst.data(), src.data(), 2);
        for (size_t i = 0; i < 64; ++i) EXPECT_EQ(dst[i], i < 2 * c.unit ? src[i] : 0xEE) << c.unit << " " << i;
        c.clear(dst.data(), 1);
        for (size_t i = 0; i < 64; ++i)
            EXPECT_EQ(dst[i], i < c.unit ? 0 : (i < 2 * c.unit ? src[i] : 0xEE)) << c.unit << " " << i;
        c.copy(dst.data(), src.data(), -1);   // a negative count moves nothing
        EXPECT_EQ(dst[0], 0) << c.unit;
    }
    ZtUint8 block[16] = {};
    const ZtUint8 vec[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ZtMemCopy128(block, vec);
    EXPECT_EQ(block[15], 16);
}

TEST(ZtMemory, SwapEndianReversesTheBytes)
{
    const ZtUint8 in[4] = {0x11, 0x22, 0x33, 0x44};
    ZtUint8 out[4] = {};
    ZtSwapEndian32(out, in);
    EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), (std::vector<int>{0x44, 0x33, 0x22, 0x11}));
    ZtUint8 out2[2] = {};
    ZtSwapEndian16(out2, in);
    EXPECT_EQ((std::vector<int>{out2[0], out2[1]}), (std::vector<int>{0x22, 0x11}));
    ZtUint8 same[4] = {1, 2, 3, 4};
    ZtSwapEndian32(same, same);   // in place
    EXPECT_EQ(same[0], 4);
    EXPECT_EQ(same[3], 1);
}
