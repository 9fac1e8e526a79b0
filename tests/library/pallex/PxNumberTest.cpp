// The conversions and integer steps that outside numbers go through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "PxCast.h"
#include "PxNumber.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kDenorm = std::numeric_limits<float>::denorm_min();

TEST(PxNumber, FloatToIntSaturatesAndNanGivesTheCallersValue)
{
    // The input is a double so that 2147483647 and 4294967295 stay exact; as floats they would
    // round up to the next power of two. Each row gives one input and its result in four target
    // types: 256.0 fits three of them, and only the uint8_t stops at 255.
    struct Case { double in; int32_t s32; uint32_t u32; uint8_t u8; int16_t s16; };
    const Case cases[] = {
        {0.0, 0, 0u, 0, 0},
        {-0.0, 0, 0u, 0, 0},
        {2.99, 2, 2u, 2, 2},
        {-1.5, -1, 0u, 0, -1},
        {-0.75, 0, 0u, 0, 0},
        {kDenorm, 0, 0u, 0, 0},
        {255.9, 255, 255u, 255, 255},
        {256.0, 256, 256u, 255, 256},
        {32767.9, 32767, 32767u, 255, 32767},
        {-32768.9, -32768, 0u, 0, -32768},
        {2147483647.0, INT32_MAX, 2147483647u, 255, INT16_MAX},
        {2147483648.0, INT32_MAX, 2147483648u, 255, INT16_MAX},
        {-2147483648.0, INT32_MIN, 0u, 0, INT16_MIN},
        {-2147483649.0, INT32_MIN, 0u, 0, INT16_MIN},
        {4294967295.0, INT32_MAX, UINT32_MAX, 255, INT16_MAX},
        {4294967296.0, INT32_MAX, UINT32_MAX, 255, INT16_MAX},
        {1e10, INT32_MAX, UINT32_MAX, 255, INT16_MAX},
        {3e38, INT32_MAX, UINT32_MAX, 255, INT16_MAX},
        {1e39, INT32_MAX, UINT32_MAX, 255, INT16_MAX},
        {-3e38, INT32_MIN, 0u, 0, INT16_MIN},
        {kInf, INT32_MAX, UINT32_MAX, 255, INT16_MAX},
        {-kInf, INT32_MIN, 0u, 0, INT16_MIN},
        {kNan, 0, 0u, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PxSatCast<int32_t>(c.in), c.s32) << c.in;
        EXPECT_EQ(PxSatCast<uint32_t>(c.in), c.u32) << c.in;
        EXPECT_EQ(PxSatCast<uint8_t>(c.in), c.u8) << c.in;
        EXPECT_EQ(PxSatCast<int16_t>(c.in), c.s16) << c.in;
    }
    // The optional second argument is the result for NaN; the table above relies on its default of
    // 0.
    EXPECT_EQ(PxSatCast<int32_t>(kNan, -7), -7);
    EXPECT_EQ(PxSatF32S32(kNan, 12), 12);
    EXPECT_EQ(PxSatF32U32(-5.0f), 0u);
    // These lie just past the 64-bit ends, which are about 9.22e18 for signed and 1.84e19 for
    // unsigned.
    EXPECT_EQ(PxSatCast<int64_t>(9.3e18), INT64_MAX);
    EXPECT_EQ(PxSatCast<int64_t>(-9.3e18), INT64_MIN);
    EXPECT_EQ(PxSatCast<uint64_t>(1.9e19), UINT64_MAX);
}

// One named result for every number that does not fit, NaN included.
TEST(PxNumber, TruncationOrOneResultOutsideTheRange)
{
    struct Case { double in; int32_t s32; uint32_t u32; int16_t s16; };
    // The fallbacks, -9 for the signed types and 7 for the unsigned one, are not the true result
    // of any row, so they can't be mistaken for a conversion. The fraction is dropped before the
    // range is judged: -0.75 becomes 0 and fits uint32_t, while -1.5 becomes -1 and gives 7.
    // Likewise 2147483647.9 still fits int32_t.
    const Case cases[] = {
        {2.99, 2, 2u, 2},
        {-0.75, 0, 0u, 0},
        {-0.0, 0, 0u, 0},
        {kDenorm, 0, 0u, 0},
        {-1.5, -1, 7u, -1},
        {32767.9, 32767, 32767u, 32767},
        {32768.0, 32768, 32768u, -9},
        {-32768.9, -32768, 7u, -32768},
        {2147483647.9, INT32_MAX, 2147483647u, -9},
        {2147483648.0, -9, 2147483648u, -9},
        {-2147483648.9, INT32_MIN, 7u, -9},
        {-2147483649.0, -9, 7u, -9},
        {4294967295.5, -9, UINT32_MAX, -9},
        {4294967296.0, -9, 7u, -9},
        {3e38, -9, 7u, -9},
        {1e39, -9, 7u, -9},
        {kInf, -9, 7u, -9},
        {-kInf, -9, 7u, -9},
        {kNan, -9, 7u, -9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PxTruncOr<int32_t>(c.in, -9), c.s32) << c.in;
        EXPECT_EQ(PxTruncOr<uint32_t>(c.in, 7u), c.u32) << c.in;
        EXPECT_EQ(PxTruncOr<int16_t>(c.in, int16_t(-9)), c.s16) << c.in;
    }
    EXPECT_EQ(PxTruncOr<int64_t>(-9223372036854775808.0, 0), INT64_MIN);
    // 2^63 is one past INT64_MAX, but INT64_MAX itself rounds up to 2^63 as a double. An upper
    // check written as "not above double(INT64_MAX)" would let this value through to an undefined
    // cast.
    EXPECT_EQ(PxTruncOr<int64_t>(9223372036854775808.0, 0), 0);
}

TEST(PxNumber, IntegersNarrowToTheNearestEnd)
{
    EXPECT_EQ(PxSatNarrow<int32_t>(int64_t(1) << 40), INT32_MAX);
    EXPECT_EQ(PxSatNarrow<int32_t>(-(int64_t(1) << 40)), INT32_MIN);
    EXPECT_EQ(PxSatNarrow<int32_t>(int64_t(-5)), -5);
    EXPECT_EQ(PxSatNarrow<int16_t>(INT32_MAX), INT16_MAX);
    EXPECT_EQ(PxSatNarrow<int16_t>(-40000), INT16_MIN);
    // Source and target differ in sign here and in the last two checks. A plain cast would give
    // 255, and a comparison after the usual conversions would take -1 for a huge unsigned number.
    EXPECT_EQ(PxSatNarrow<uint8_t>(-1), 0);
    EXPECT_EQ(PxSatNarrow<uint32_t>(UINT64_MAX), UINT32_MAX);
    EXPECT_EQ(PxSatNarrow<int32_t>(UINT32_MAX), INT32_MAX);
    EXPECT_EQ(PxSatNarrow<uint32_t>(INT32_MIN), 0u);
}

TEST(PxNumber, RoundingSaturatesLikeTheCast)
{
    EXPECT_EQ(PxSatRound<int32_t>(2.5), 3);
    // Halves round away from zero; floor(x + 0.5) would give -2 here.
    EXPECT_EQ(PxSatRound<int32_t>(-2.5), -3);
    // The input is within half a unit of INT32_MAX but rounds to 2147483648, so the limit has to
    // be applied after rounding.
    EXPECT_EQ(PxSatRound<int32_t>(2147483647.6), INT32_MAX);
    EXPECT_EQ(PxSatRound<int32_t>(kNan, 4), 4);
    EXPECT_EQ(PxSatRound<uint8_t>(254.5), 255);
}

TEST(PxNumber, UnitChannelsBecomeBytes)
{
    struct Case { float in; uint8_t out; };
    // The scaled value is truncated, not rounded: 0.5 * 255 = 127.5 becomes 127.
    const Case cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 127}, {-0.5f, 0}, {2.0f, 255},
                          {kNan, 0}, {kInf, 255}, {-kInf, 0}, {kDenorm, 0}};
    for (const Case& c : cases) EXPECT_EQ(PxUnitToByte(c.in), c.out) << c.in;
}

TEST(PxNumber, FiniteChecksKeepThePreviousValue)
{
    float kept = 0.25f;
    // A rejected value returns false and leaves the target as it was, so 0.25 must survive all
    // three calls.
    EXPECT_FALSE(PxSetIfFinite(kept, kNan));
    EXPECT_FALSE(PxSetIfFinite(kept, kInf));
    EXPECT_FALSE(PxSetIfFinite(kept, -kInf));
    EXPECT_EQ(kept, 0.25f);
    EXPECT_TRUE(PxSetIfFinite(kept, -3e38f));
    EXPECT_EQ(kept, -3e38f);

    EXPECT_EQ(PxFiniteOr(kNan, 1.0f), 1.0f);
    EXPECT_EQ(PxFiniteOr(kInf, 1.0f), 1.0f);
    EXPECT_EQ(PxFiniteOr(-0.0f, 1.0f), -0.0f);
    EXPECT_TRUE(PxAllFinite(1.0f, kDenorm, -3e38f));
    EXPECT_FALSE(PxAllFinite(1.0f, kNan, 2.0f));
    const float v[] = {0.0f, 1.0f, kInf};
    // A count of 2 stops before the infinity at index 2.
    EXPECT_TRUE(PxAllFinite(v, 2));
    EXPECT_FALSE(PxAllFinite(v, 3));

    EXPECT_EQ(PxClampFinite(kNan, 0.0f, 1.0f, 0.5f), 0.5f);
    // Only NaN takes the fallback. An infinity has a direction, so it goes to the nearer end,
    // unlike in PxFiniteOr above.
    EXPECT_EQ(PxClampFinite(kInf, 0.0f, 1.0f, 0.5f), 1.0f);
    EXPECT_EQ(PxClampFinite(-kInf, 0.0f, 1.0f, 0.5f), 0.0f);
    EXPECT_EQ(PxClampFinite(0.75f, 0.0f, 1.0f, 0.5f), 0.75f);
}

TEST(PxNumber, IntegerStepsStopAtTheEnds)
{
    EXPECT_EQ(PxAddSat<int32_t>(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(PxAddSat<int32_t>(INT32_MIN, -1), INT32_MIN);
    // Close to the limit but inside it, so the exact sum must come back.
    EXPECT_EQ(PxAddSat<int32_t>(2147483000, -5), 2147482995);
    EXPECT_EQ(PxSubSat<int32_t>(INT32_MIN, 1), INT32_MIN);
    // The true result is 2^31, one more than INT32_MAX. Negating the second operand first and then
    // adding would overflow before any check.
    EXPECT_EQ(PxSubSat<int32_t>(0, INT32_MIN), INT32_MAX);
    EXPECT_EQ(PxSubSat<uint32_t>(1u, 2u), 0u);
    EXPECT_EQ(PxAddSat<uint32_t>(UINT32_MAX, 1u), UINT32_MAX);
    // The product is 2^32, whose low 32 bits are all zero, so a check on the wrapped result's sign
    // would miss it.
    EXPECT_EQ(PxMulSat<int32_t>(65536, 65536), INT32_MAX);
    EXPECT_EQ(PxMulSat<int32_t>(-65536, 65536), INT32_MIN);
    EXPECT_EQ(PxMulSat<int32_t>(-7, 6), -42);
    EXPECT_EQ(PxMulSat<uint32_t>(65536u, 65536u), UINT32_MAX);
    EXPECT_EQ(PxNegSat<int32_t>(INT32_MIN), INT32_MAX);
    EXPECT_EQ(PxNegSat<int32_t>(-5), 5);
    EXPECT_EQ(PxAbsSat<int32_t>(INT32_MIN), INT32_MAX);
    EXPECT_EQ(PxAbsSat<int32_t>(-9), 9);
    // The negation is done in int and gives 32768 without overflow, yet that doesn't fit int16_t
    // and must still stop at 32767.
    EXPECT_EQ(PxAbsSat<int16_t>(INT16_MIN), INT16_MAX);
}

TEST(PxNumber, WrappingSumsGoOnFromTheOtherEnd)
{
    EXPECT_EQ(PxAddWrap<int32_t>(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(PxAddWrap<int32_t>(INT32_MIN, -1), INT32_MAX);
    EXPECT_EQ(PxAddWrap<int32_t>(-5, 7), 2);
    EXPECT_EQ(PxAddWrap<uint32_t>(UINT32_MAX, 2u), 1u);
    // Signed overflow isn't allowed in a constant expression, so this compiles only if the sum
    // avoids it. Twice INT32_MAX is 2^32 - 2, which reads as -2.
    static_assert(PxAddWrap<int32_t>(INT32_MAX, INT32_MAX) == -2);
}

TEST(PxNumber, StepsBetweenTwoEndsStayFinite)
{
    // k counts steps out of the 10 passed below: from 5 to 10, step 9 gives 5 + 9 * 5 / 10 = 9.5.
    // Between -3e38 and 3e38 the range of 6e38 exceeds a float, and 0 times that infinity would be
    // NaN.
    const struct {
        float min, max, k, expect;
    } cases[] = {
        {0.0f, 10.0f, 3.0f, 3.0f},
        {2.0f, 2.0f, 9.0f, 2.0f},
        {5.0f, 10.0f, 9.0f, 9.5f},
        {-3e38f, 3e38f, 0.0f, -3e38f},   // 0 times an overflowed range
        {-3e38f, 3e38f, 5.0f, 0.0f},
        {-3e38f, 3e38f, 9.0f, 2.4e38f},
        {3e38f, -3e38f, 9.0f, -2.4e38f},
    };
    for (const auto& c : cases) {
        const float v = PxStepBetween(c.min, c.max, c.k, 10.0f);
        EXPECT_TRUE(std::isfinite(v)) << c.min << " " << c.max << " " << c.k;
        EXPECT_FLOAT_EQ(v, c.expect) << c.min << " " << c.max << " " << c.k;
    }
    // Compared exactly, so ordinary ranges must keep this order of operations; dividing k first
    // could round differently.
    EXPECT_EQ(PxStepBetween(0.0f, 10.0f, 7.0f, 10.0f), 0.0f + 7.0f * (10.0f - 0.0f) / 10.0f) << "the float expression";
    // A NaN end gives 0 here, whereas PxLerpFinite below passes NaN on.
    EXPECT_EQ(PxStepBetween(NAN, 1.0f, 1.0f, 10.0f), 0.0f);
}

TEST(PxNumber, ALerpBetweenTheEndsOfTheFloatRangeStaysBetweenThem)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    const struct {
        float a, b, t, expect;
    } cases[] = {
        {-kMax, kMax, 0.5f, 0.0f}, {-kMax, kMax, 1.0f, kMax}, {kMax, -kMax, 0.25f, kMax / 2},
        {-kMax, kMax, 0.0f, -kMax}, {-kMax, kMax, 2.0f, kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(PxLerpFinite(c.a, c.b, c.t), c.expect) << c.a << " " << c.b << " " << c.t;
    EXPECT_EQ(PxLerpFinite(0.25f, 1.0f, 1.0f / 3.0f), 0.25f + (1.0f - 0.25f) * (1.0f / 3.0f)) << "the float expression";
    EXPECT_TRUE(std::isnan(PxLerpFinite(NAN, 1.0f, 0.5f)));
}

TEST(PxNumber, AModulusOfZeroGivesZero)
{
    EXPECT_EQ(PxModOrZero(17u, 5u), 2u);
    EXPECT_EQ(PxModOrZero(17u, 0u), 0u);
    EXPECT_EQ(PxModOrZero(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);
    // 0xFFFFFFFB is 4294967291, larger than 3, so 3 is its own remainder.
    EXPECT_EQ(PxModOrZero(3u, 0xFFFFFFFBu), 3u) << "-5 read unsigned stays a modulus";
}

TEST(PxNumber, DecimalTextStopsAtTheIntRange)
{
    // Parsing skips leading blanks and ends at the first character that isn't a digit, giving 0 if
    // no digits were read. 4294967297 is 2^32 + 1, which would come out as 1 if only the low 32
    // bits were kept.
    const struct {
        const char* text;
        PxSint32 value;
    } cases[] = {
        {"12", 12},           {"  -7,3", -7},       {"12abc", 12},        {"abc", 0},
        {"", 0},              {"2147483647", INT32_MAX},                 {"2147483648", INT32_MAX},
        {"4294967297", INT32_MAX},                   {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},                  {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(PxAtoiSat(c.text), c.value) << c.text;
    EXPECT_EQ(PxAtoiSat(nullptr), 0);
}

TEST(PxNumber, UnsignedTextStopsAtThirtyTwoBits)
{
    // Too large a number stops at the top, but a minus sign wraps: -1A is 2^32 - 26 = 0xFFFFFFE6,
    // not 0. A single sign must be followed directly by a digit, so "--1" and "- 1" give 0.
    const struct {
        const char* text;
        int base;
        PxUint32 value;
    } cases[] = {
        {"1A", 16, 0x1Au},
        {"0x1a ; note", 16, 0x1Au},
        {"  ffffffff", 16, 0xFFFFFFFFu},
        {"100000000", 16, 0xFFFFFFFFu},
        {"10000001A", 16, 0xFFFFFFFFu},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", 16, 0xFFFFFFFFu},
        {"-1", 16, 0xFFFFFFFFu},
        {"-1A", 16, 0xFFFFFFE6u},
        {"+2B", 16, 0x2Bu},
        {"--1", 16, 0u},
        {"- 1", 16, 0u},
        {"zz", 16, 0u},
        {"", 16, 0u},
        {"4294967295", 10, 0xFFFFFFFFu},
        {"4294967296", 10, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(PxStrtoulSat(c.text, c.base), c.value) << c.text;
    EXPECT_EQ(PxStrtoulSat(nullptr, 16), 0u);
}

TEST(PxNumber, FrameworkCastsAreDefinedOutsideTheRange)
{
    EXPECT_EQ(PxF32S32(3e9f), INT32_MAX);
    EXPECT_EQ(PxF32S32(-3e9f), INT32_MIN);
    EXPECT_EQ(PxF32S32(kNan), 0);
    EXPECT_EQ(PxF32U32(kNan), 0u);
    // An unsigned result of all ones comes from a value first held to the 64-bit signed range and
    // then cut to 32 bits.
    EXPECT_EQ(PxF32U32(1e30f), 0xFFFFFFFFu);  // INT64_MAX's low 32 bits
}

}  // namespace
