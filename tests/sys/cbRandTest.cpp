#include "cbRand.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<PxUint32> Draw(cbRand& r, int n)
{
    std::vector<PxUint32> v;
    for (int i = 0; i < n; ++i) v.push_back(r.get());
    return v;
}

}  // namespace

TEST(cbRand, SameSeedSameSequenceAndResetRestarts)
{
    cbRand a(12345), b(12345);
    const std::vector<PxUint32> first = Draw(a, 100);
    EXPECT_EQ(first, Draw(b, 100));
    a.set(12345);
    EXPECT_EQ(first, Draw(a, 100));
    cbRand c(12346);
    EXPECT_NE(first, Draw(c, 100));
}

TEST(cbRand, ConstructorDropsTheFirstDraw)
{
    // From a seed below 2^29 the first step always takes the same step
    // function (the selector field is 0), so the first numbers of consecutive
    // seeds would lie one fixed step apart (give or take a carry). After the
    // dropped draw the second step's function varies with the seed.
    std::set<PxUint32> gaps;
    PxUint32 previous = cbRand(1000).get();
    for (PxUint32 seed = 1001; seed < 1065; ++seed) {
        const PxUint32 first = cbRand(seed).get();
        gaps.insert(first - previous);
        previous = first;
    }
    EXPECT_GT(gaps.size(), 8u);
}

TEST(cbRand, PinnedSequences)
{
    // The keystream is part of the UI file format: these must never change.
    cbRand zero(0);
    EXPECT_EQ(Draw(zero, 4), (std::vector<PxUint32>{0xE170EC67u, 0x7E859EB1u, 0x54CCE8C1u, 0x049F4932u}));
    cbRand coffee(0xC0FFEE);
    EXPECT_EQ(Draw(coffee, 4), (std::vector<PxUint32>{0x822C98BDu, 0x35A999F0u, 0x95AA278Cu, 0xA57F8354u}));
}

TEST(cbRand, SeedZeroIsNotConstantAndSpreads)
{
    cbRand r(0);
    std::set<PxUint32> seen;
    unsigned lowBits[256] = {};
    for (int i = 0; i < 4096; ++i) {
        const PxUint32 v = r.get();
        seen.insert(v);
        ++lowBits[v & 0xFF];
    }
    EXPECT_GT(seen.size(), 4000u);
    for (unsigned count : lowBits) {
        EXPECT_GT(count, 0u);
        EXPECT_LT(count, 64u);  // 16 expected per byte value
    }
    const double f = r.getf();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
}
