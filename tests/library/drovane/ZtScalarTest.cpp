// Scalar maths of the math layer: angle conversions and their truncation,
// the rounding helpers, and the random-number generators' sequences, seeds
// and empty range.
#include "ZtTestSupport.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Builds a float from its exact bit pattern, so that an expected draw can be pinned to the last
// bit. The copy goes through memcpy because reading a uint32_t through a float pointer would break
// the aliasing rules.
ZtFloat32 FromBits(uint32_t bits)
{
    ZtFloat32 f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Puts the shared seeds back after a test that moves them.
class ZtRandomTest : public ZtReportFixture {
protected:
    // The seed setters return the seed they replace, so one call per generator both saves the
    // shared seed and starts the test from zero. The base SetUp raises the trap levels, which lets
    // the empty-range test get its report and carry on.
    void SetUp() override
    {
        ZtReportFixture::SetUp();
        m_seed = ZtRandomSeed(0);
        m_seedI = ZtRandomSeedI(0);
    }
    // The base TearDown has to be called here because this override hides it; without it the
    // raised trap levels would stay in force for later tests. The C library generator is not
    // saved, so the tests that use it seed it themselves.
    void TearDown() override
    {
        ZtRandomSeed(m_seed);
        ZtRandomSeedI(m_seedI);
        ZtReportFixture::TearDown();
    }

private:
    ZtUint64 m_seed = 0, m_seedI = 0;
};

}  // namespace

// Each result is radians scaled to 65536 units per turn, rounded to float, then cut toward zero.
// For ArcTan2(1, 0) the float step turns 16383.9998 into 16384; truncating the double directly
// would give 16383.
TEST(ZtScalar, InverseFunctionsRoundTheUnitProductToFloatThenTruncate)
{
    struct Case {
        const char* name;
        ZtAngle32 got, expected;
    };
    const Case cases[] = {
        // 16383.9998 and 32767.9996 round to whole floats before truncation.
        {"ArcTan2(1, 0)", ZtArcTan2(1, 0), 16384},
        {"ArcSin(-1)", ZtArcSin(-1), -16384},
        {"ArcCos(-1)", ZtArcCos(-1), 32768},
        {"ArcCos(1)", ZtArcCos(1), 0},
        {"ArcTan(1)", ZtArcTan(1), 8192},
        {"ArcTan2(-1, -1)", ZtArcTan2(-1, -1), -24576},
        {"ArcTan2(0, -1)", ZtArcTan2(0, -1), 32768},
        // 5461.33 either way: toward zero, not toward minus infinity.
        {"ArcSin(0.5)", ZtArcSin(0.5f), 5461},
        {"ArcSin(-0.5)", ZtArcSin(-0.5f), -5461},
        {"ArcCot(1)", ZtArcCot(1), 8192},
        {"ArcSec(2)", ZtArcSec(2), 10922},      // acos(1/2): 10922.67
        {"ArcCosec(2)", ZtArcCosec(2), 5461},
        {"ArcSinh(0)", ZtArcSinh(0), 0},
        {"ArcCosh(1)", ZtArcCosh(1), 0},
        {"ArcTanh(0.5)", ZtArcTanh(0.5f), 5729},  // 0.5493061 rad: 5729.46
        {"ArcTanh(-0.5)", ZtArcTanh(-0.5f), -5729},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// These variants take and return plain radians. The tolerance is there because the results are
// floats and the references doubles; ArcTan2M(1, -1) also checks the quadrant, since atan(1 / -1)
// alone would give -pi/4.
TEST(ZtScalar, RadianFunctionsAreTheLibraryFunctionsWithoutConversion)
{
    EXPECT_NEAR(ZtArcTanhM(0.5f), std::atanh(0.5), 1e-6);
    EXPECT_NEAR(ZtArcSinhM(1.5f), std::asinh(1.5), 1e-6);
    EXPECT_NEAR(ZtArcCoshM(2.5f), std::acosh(2.5), 1e-6);
    EXPECT_NEAR(ZtArcTan2M(1, -1), 3 * M_PI / 4, 1e-6);
    EXPECT_NEAR(ZtCothM(0.5f), 1 / std::tanh(0.5), 1e-6);
    EXPECT_NEAR(ZtSechM(0.5f), 1 / std::cosh(0.5), 1e-6);
    EXPECT_NEAR(ZtCosechM(0.5f), 1 / std::sinh(0.5), 1e-6);
    EXPECT_NEAR(ZtSecM(1), 1 / std::cos(1.0), 1e-6);
    EXPECT_NEAR(ZtCosecM(1), 1 / std::sin(1.0), 1e-6);
    EXPECT_NEAR(ZtArcCotM(2), std::atan(0.5), 1e-6);
}

TEST(ZtScalar, AngleFunctionsConvertUnitsToRadiansInFloat)
{
    // The float product with the float constant, then the library function.
    const ZtAngle32 a = 5000;
    // 5000 units come to about 0.47937 radians. The product is taken in float and only then
    // widened, because the expected values must start from the same rounded angle.
    const double rad = double(ZtFloat32(a) * 9.58738e-05f);
    // Guards the choice of angle: if the float product equalled the exact conversion, this case
    // could not tell the two apart.
    ASSERT_NE(rad, a * 2 * M_PI / 65536);
    EXPECT_FLOAT_EQ(ZtSin(a), std::sin(rad));
    EXPECT_FLOAT_EQ(ZtCos(a), std::cos(rad));
    EXPECT_FLOAT_EQ(ZtTan(a), std::tan(rad));
    EXPECT_FLOAT_EQ(ZtSinh(a), std::sinh(rad));
    EXPECT_FLOAT_EQ(ZtCosh(a), std::cosh(rad));
    EXPECT_FLOAT_EQ(ZtTanh(a), std::tanh(rad));
    EXPECT_FLOAT_EQ(ZtCosec(a), 1 / std::sin(rad));
    EXPECT_FLOAT_EQ(ZtSec(a), 1 / std::cos(rad));
    EXPECT_FLOAT_EQ(ZtCoth(a), 1 / std::tanh(rad));
    EXPECT_FLOAT_EQ(ZtCosech(a), 1 / std::sinh(rad));
    EXPECT_FLOAT_EQ(ZtSech(a), 1 / std::cosh(rad));
    // A full turn in float radians is not exactly 2 pi.
    EXPECT_NE(ZtSin(65536), 0.0f);
    // The float angle misses 2 pi by a tiny amount, so the sine is close to zero without being
    // zero.
    EXPECT_NEAR(ZtSin(65536), 0.0f, 1e-6);
}

// ZtSinCos takes its outputs first and the angle last, while qnSinCos takes the angle first. Whole
// turns drop out before the polynomial: 12345 + 3 * 65536 = 208953 must give exactly the results
// of 12345.
TEST(ZtScalar, SinCosIsTheLowLevelPolynomialTakenModuloOneTurn)
{
    ZtFloat32 s, c;
    ZtSinCos(&s, &c, 0);
    // Compared by bits because == would also accept -0.0.
    EXPECT_TRUE(SameBits(s, 0.0f));
    EXPECT_EQ(c, 1.0f);
    ZtSinCos(&s, &c, 65536);
    EXPECT_TRUE(SameBits(s, 0.0f));
    EXPECT_EQ(c, 1.0f);
    ZtFloat32 qs, qc;
    qnSinCos(12345, &qs, &qc);
    ZtSinCos(&s, &c, 12345 + 3 * 65536);
    EXPECT_EQ(s, qs);
    EXPECT_EQ(c, qc);
    qnSinCos(5000, &qs, &qc);
    // The cotangent is the quotient of the polynomial's cosine and sine, not a library tangent, so
    // it matches to the last bit. At 16384, a quarter turn, the cosine is exactly zero.
    EXPECT_EQ(ZtCot(5000), qc / qs);
    EXPECT_EQ(ZtCot(16384), 0.0f);
}

// RoundOff drops the fraction (-2.5 gives -2), while RoundUp moves away from zero (-2.5 gives -3)
// and leaves whole numbers alone. Fraction keeps the sign of its argument and Mod that of the
// dividend. Log2 is compared with the same quotient of float logarithms, because that quotient
// need not be exactly 3.
TEST(ZtScalar, RoundingAndSmallHelpers)
{
    struct Case {
        const char* name;
        ZtFloat32 got, expected;
    };
    const Case cases[] = {
        {"RoundOff(-2.5)", ZtRoundOff(-2.5f), -2}, {"RoundOff(2.5)", ZtRoundOff(2.5f), 2},
        {"RoundUp(-2.5)", ZtRoundUp(-2.5f), -3},   {"RoundUp(2.5)", ZtRoundUp(2.5f), 3},
        {"RoundUp(2)", ZtRoundUp(2.0f), 2},        {"Fraction(-2.25)", ZtFraction(-2.25f), -0.25f},
        {"Fraction(2.75)", ZtFraction(2.75f), 0.75f}, {"Ceil(-1.5)", ZtCeil(-1.5f), -1},
        {"Floor(-1.5)", ZtFloor(-1.5f), -2},       {"Mod(-7, 3)", ZtMod(-7, 3), -1},
        {"Mod(7, -3)", ZtMod(7, -3), 1},           {"Abs(-3)", ZtAbs(-3), 3},
        {"Sqrt(2.25)", ZtSqrt(2.25f), 1.5f},       {"InvertSqrt(4)", ZtInvertSqrt(4), 0.5f},
        {"Hypot(3, 4)", ZtHypot(3, 4), 5},         {"Pow(2, 10)", ZtPow(2, 10), 1024},
        {"Log10(1000)", ZtLog10(1000), 3},         {"Exp(0)", ZtExp(0), 1},
        {"Log(1)", ZtLog(1), 0},                   {"CastS32toF32(-7)", ZtCastS32toF32(-7), -7},
        {"Log2(8)", ZtLog2(8), std::log(8.0f) / std::log(2.0f)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;

    // Zero is not above zero: its sign is flipped.
    EXPECT_TRUE(SameBits(ZtAbs(0.0f), -0.0f));
    // Negative zero is not above zero either, so it is flipped to positive zero.
    EXPECT_TRUE(SameBits(ZtAbs(-0.0f), 0.0f));
    // The squares are taken in double: no overflow for large floats.
    EXPECT_FLOAT_EQ(ZtHypot(3e20f, 4e20f), 5e20f);
    // 16777217 is 2^24 + 1, which a float cannot hold; the tie rounds to the even neighbour,
    // 16777216.
    EXPECT_EQ(ZtCastS32toF32(16777217), 16777216.0f);
}

// Both generators draw a 31-bit value h. The float one returns h * max / 2^31 and the integer one
// h % range: h = 1481765933 gives 0.6900010 for max 1 and 33 for range 100.
TEST_F(ZtRandomTest, SequencesFromSeedZero)
{
    const ZtFloat32 floats[] = {0.0f, FromBits(0x3f30a3e8), FromBits(0x3f01631a), FromBits(0x3f176bed)};
    for (ZtFloat32 f : floats) EXPECT_EQ(ZtRandom(1), f);
    // These three lines check only the table above, giving its bit patterns in readable decimals.
    EXPECT_NEAR(floats[1], 0.6900010, 1e-7);
    EXPECT_NEAR(floats[2], 0.5054184, 1e-7);
    EXPECT_NEAR(floats[3], 0.5914906, 1e-7);

    for (ZtUint32 v : {0u, 33u, 43u, 62u}) EXPECT_EQ(ZtRandomI(100), v);
    // The draw itself: the high word without its top bit.
    ZtRandomSeedI(0);
    // A range of 0xFFFFFFFF is larger than any 31-bit draw, so the remainder is the draw itself.
    // The reseed above is needed because the four draws from 0 to 99 have already moved the seed.
    for (ZtUint32 h : {0u, 1481765933u, 1085377743u, 1270216262u}) EXPECT_EQ(ZtRandomI(0xFFFFFFFFu), h);
}

// h * max / 2^31 is rounded once; rounding h to float first would give other
// values for the third and fourth draws.
TEST_F(ZtRandomTest, FloatDrawIsRoundedOnceFromTheExactProduct)
{
    // The second entry comes from h = 1481765933: 3 * h / 2^31 = 2.070003, whose float bits are
    // 0x40047aee.
    const uint32_t bits[] = {0x0, 0x40047aee, 0x3fc214a6, 0x3fe321e3, 0x3fd50993, 0x3f915111};
    for (uint32_t b : bits) EXPECT_EQ(ZtRandom(3), FromBits(b));
}

TEST_F(ZtRandomTest, SettersReturnThePreviousSeedSoASequenceCanBeResumed)
{
    ZtRandomSeed(1234);
    ZtRandomSeedI(1234);
    const ZtFloat32 f1 = ZtRandom(1);
    const ZtUint32 i1 = ZtRandomI(1000);

    // A private sequence in between, then the shared seeds put back.
    const ZtUint64 savedF = ZtRandomSeed(99);
    const ZtUint64 savedI = ZtRandomSeedI(99);
    EXPECT_NE(savedF, 1234u);
    ZtRandom(1);
    ZtRandomI(5);
    // The value returned here is where the private sequence had got to, which must differ from the
    // seed being put back.
    EXPECT_NE(ZtRandomSeed(savedF), savedF);
    ZtRandomSeedI(savedI);
    const ZtFloat32 f2 = ZtRandom(1);
    const ZtUint32 i2 = ZtRandomI(1000);

    // Replays the run from 1234 without the interruption. Getting f1, i1, f2 and i2 again shows
    // that the private draws left no trace.
    ZtRandomSeed(1234);
    ZtRandomSeedI(1234);
    EXPECT_EQ(ZtRandom(1), f1);
    EXPECT_EQ(ZtRandomI(1000), i1);
    EXPECT_EQ(ZtRandom(1), f2);
    EXPECT_EQ(ZtRandomI(1000), i2);
}

TEST_F(ZtRandomTest, TheTwoGeneratorsStepTheSameSequenceOnSeparateSeeds)
{
    ZtRandomSeed(777);
    ZtRandomSeedI(777);
    for (int i = 0; i < 8; ++i) {
        // Every draw is below 2^31, so this range returns h unreduced and the float draw can be
        // computed from it. Dividing by a power of two is exact in long double, which leaves the
        // cast as the only rounding.
        const ZtUint32 h = ZtRandomI(0x80000000u);
        const ZtFloat32 f = ZtRandom(1);
        EXPECT_EQ(f, ZtFloat32((long double)h / 2147483648.0L)) << i;
    }
    // The integer generator does not move the float one.
    const ZtUint64 before = ZtRandomSeed(5);
    ZtRandomSeed(before);
    ZtRandomI(10);
    EXPECT_EQ(ZtRandomSeed(before), before);
}

TEST_F(ZtRandomTest, EmptyIntegerRangeIsReportedAndGivesZero)
{
    ZtRandomI(100);   // first draw, 0
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZtRandomI(0), 0u);   // the second draw, 1481765933, would not be 0
    const std::string err = testing::internal::GetCapturedStderr();
#if PX_DEBUG
    // rfind with position 0 is a starts-with test: the wording after the prefix is left open.
    // Builds without PX_DEBUG must print nothing.
    EXPECT_EQ(err.rfind("Zantrel error : ", 0), 0u) << err;
#else
    EXPECT_EQ(err, "");
#endif
    // The third draw, 1085377743, gives 43. Had the empty range not used up a draw, this call
    // would give 33.
    EXPECT_EQ(ZtRandomI(100), 43u);   // the draw was taken
    EXPECT_EQ(ZtRandom(0), 0.0f);
}

#if PX_DEBUG
// Uses plain TEST because ZtRandomTest raises the trap level, and the report would then return
// instead of stopping. EXPECT_EXIT runs the call in a child process, so the trap does not end the
// test program.
TEST(ZtRandomDeathTest, EmptyIntegerRangeStopsAtTheDefaultTrapLevel)
{
    ASSERT_EQ(ZtGetErrorTrapLevel(), ZT_ERRORLEVEL_ERROR);
    EXPECT_EXIT(ZtRandomI(0), testing::KilledBySignal(SIGTRAP), "Zantrel error : ");
}
#endif

TEST_F(ZtRandomTest, EasyRandomIsTheCLibraryGeneratorScaledToZeroToMax)
{
    // This setter returns the seed it was given, unlike the other two, which return the previous
    // one.
    EXPECT_EQ(ZtEasyRandomSeed(5), 5u);
    ZtFloat32 first[16];
    for (ZtFloat32& f : first) {
        f = ZtEasyRandom(10);
        EXPECT_GE(f, 0.0f);
        // The upper bound is included: a remainder of 29999 gives exactly max.
        EXPECT_LE(f, 10.0f);
    }
    ZtEasyRandomSeed(5);
    for (ZtFloat32 f : first) EXPECT_EQ(ZtEasyRandom(10), f);

    // A step of 1/29999 of max per value of rand() % 30000.
    std::srand(5);
    const int r = std::rand() % 30000;
    // The call to rand() above has moved the shared C generator, so it is seeded again to make
    // ZtEasyRandom see the same value. With max 29999 the step is 1, and the result is the
    // remainder itself.
    ZtEasyRandomSeed(5);
    EXPECT_EQ(ZtEasyRandom(29999), ZtFloat32(r));

    // The other generators are not touched.
    ZtRandomSeed(42);
    ZtEasyRandomSeed(6);
    ZtEasyRandom(1);
    EXPECT_EQ(ZtRandomSeed(0), 42u);
}

// All three generators first get non-zero seeds, so a zero found afterwards must come from
// ZtInitMath. The C generator's seed cannot be read back, so its next four draws are compared with
// those after an explicit seed of 0.
TEST_F(ZtRandomTest, InitMathSeedsAllThreeWithZero)
{
    ZtRandomSeed(11);
    ZtRandomSeedI(12);
    ZtEasyRandomSeed(13);
    ZtInitMath();
    EXPECT_EQ(ZtRandomSeed(0), 0u);
    EXPECT_EQ(ZtRandomSeedI(0), 0u);
    ZtFloat32 afterInit[4];
    for (ZtFloat32& f : afterInit) f = ZtEasyRandom(1);
    ZtEasyRandomSeed(0);
    for (ZtFloat32 f : afterInit) EXPECT_EQ(ZtEasyRandom(1), f);
}
