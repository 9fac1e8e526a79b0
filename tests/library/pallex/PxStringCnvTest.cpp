/*
 * Checks the text conversion functions on plain values: escape sequences, digits, integers and
 * floats in both directions, line-break counts and conversion, and the digit and space classes.
 * Most tests walk a table of cases and compare the result exactly; wide results pass through
 * PxWideText first, which shows a control unit as its hex code, such as <000A>. The line-break
 * tests lean on each other: counts first, then the size query, then the conversion that writes
 * into a buffer of that size. No state passes between tests, so they can run in any order.
 */
#include "PxString.h"
#include "PxStringCnv.h"
#include "PxWideText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

TEST(PxStringCnv, EscapeSequences)
{
    PxWchar out[32];
    // Starts non-null so that the check for null below proves a clean conversion resets it.
    const PxWchar* err = u"";
    EXPECT_EQ(PxStringCnvEscSeq(out, u"a\\nb", kPxStringCnvWholeText, &err), 3u);
    EXPECT_EQ(PxWideText(out), "a<000A>b");
    EXPECT_EQ(err, nullptr);

    EXPECT_EQ(PxStringCnvEscSeq(out, u"\\a\\b\\f\\n\\r\\t\\v\\\"\\'\\\\"), 10u);
    // The closing 0 is compared as well, so the terminator is checked although the returned count
    // of 10 leaves it out.
    const PxWchar table[] = {7, 8, 12, 10, 13, 9, 11, 34, 39, 92, 0};
    EXPECT_EQ(std::memcmp(out, table, sizeof table), 0);

    // Counting only.
    EXPECT_EQ(PxStringCnvEscSeq(nullptr, u"x\\ty"), 3u);
}

// The error pointer chooses the behaviour: with one, the conversion stops at the unknown escape
// and reports where; without one, it drops the backslash and the unit after it and goes on, so
// a\qb becomes ab.
TEST(PxStringCnv, UnknownEscapeStopsWithItsPositionOrIsDropped)
{
    PxWchar out[16];
    const PxWchar* src = u"a\\qb";
    const PxWchar* err = nullptr;
    // With the buffer full of markers, reading back just "a" proves that a stopped conversion
    // still writes its terminator.
    for (PxWchar& u : out) u = '#';
    EXPECT_EQ(PxStringCnvEscSeq(out, src, kPxStringCnvWholeText, &err), 1u);
    EXPECT_EQ(PxWideText(out), "a");
    EXPECT_EQ(err, src + 2);   // the unit after the backslash

    EXPECT_EQ(PxStringCnvEscSeq(out, u"a\\q", kPxStringCnvWholeText, nullptr), 1u);
    EXPECT_EQ(PxWideText(out), "a");
    EXPECT_EQ(PxStringCnvEscSeq(out, src), 2u);
    EXPECT_EQ(PxWideText(out), "ab");

    // A backslash that is the last unit read points at itself.
    const PxWchar* tail = u"ab\\";
    EXPECT_EQ(PxStringCnvEscSeq(out, tail, kPxStringCnvWholeText, &err), 2u);
    EXPECT_EQ(err, tail + 2);
    // The length of 2 cuts between the backslash and the n, so the escape counts as unfinished
    // even though the text goes on. The position is the backslash, index 1.
    const PxWchar* cut = u"a\\nb";
    EXPECT_EQ(PxStringCnvEscSeq(out, cut, 2, &err), 1u);
    EXPECT_EQ(err, cut + 1);
    EXPECT_EQ(PxWideText(out), "a");

    // A null source is an empty text and no error, so the old position must be cleared.
    err = src;
    EXPECT_EQ(PxStringCnvEscSeq(out, nullptr, 4, &err), 0u);
    EXPECT_EQ(err, nullptr);
}

// 0xFFFF is the answer for a unit that is no digit in the radix. A digit's value must be below the
// radix, so 8 fails in radix 8; letters count from 10 in either case. The units @ and [ sit just
// before A and just after Z, which pins both ends of the letter range.
TEST(PxStringCnv, DigitValues)
{
    EXPECT_EQ(PxStringCnvCtoi(u'7', 10), 7);
    EXPECT_EQ(PxStringCnvCtoi(u'7', 8), 7);
    EXPECT_EQ(PxStringCnvCtoi(u'8', 8), 0xFFFF);
    EXPECT_EQ(PxStringCnvCtoi(u'f', 16), 15);
    EXPECT_EQ(PxStringCnvCtoi(u'F', 16), 15);
    EXPECT_EQ(PxStringCnvCtoi(u'g', 16), 0xFFFF);
    EXPECT_EQ(PxStringCnvCtoi(u'z', 36), 35);
    EXPECT_EQ(PxStringCnvCtoi(u'Z', 36), 35);
    EXPECT_EQ(PxStringCnvCtoi(u'@', 36), 0xFFFF);
    EXPECT_EQ(PxStringCnvCtoi(u'[', 36), 0xFFFF);
    EXPECT_EQ(PxStringCnvCtoi(u'0', 0), 0xFFFF);
    EXPECT_EQ(PxStringCnvCtoi(u'\xFF10', 10), 0xFFFF);   // a full-width digit is no digit
}

TEST(PxStringCnv, TextToInteger)
{
    struct Case {
        const char16_t* text;
        PxUint32 radix;
        PxSint32 expect;
    };
    // Leading spaces and one sign are skipped, then digits are read up to the first unit that is
    // none, so 12a gives 12 and a space or second sign after the sign gives 0. A radix of 1 or 37
    // gives 0. In radix 36, zz is 35 * 36 + 35 = 1295. Values past the signed range keep their
    // 32-bit pattern, so ffffffff becomes -1.
    const Case cases[] = {
        {u" -42", 10, -42},
        {u"7f", 16, 127},
        {u"7F", 16, 127},
        {u"12a", 10, 12},
        {u"42", 1, 0},
        {u"42", 37, 0},
        {u"+12", 10, 12},
        {u"\t\n\v\f\r 5", 10, 5},
        {u"- 5", 10, 0},
        {u"--5", 10, 0},
        {u"zz", 36, 1295},
        {u"101", 2, 5},
        {u"2147483647", 10, 2147483647},
        {u"-2147483648", 10, std::numeric_limits<PxSint32>::min()},
        {u"2147483648", 10, std::numeric_limits<PxSint32>::min()},   // 32-bit wrap-around
        {u"ffffffff", 16, -1},
        {u"", 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PxStringCnvAtoi(c.text, c.radix), c.expect) << PxWideText(c.text);
    EXPECT_EQ(PxStringCnvAtoiN(u"12345", 3, 10), 123);
    EXPECT_EQ(PxStringCnvAtoiN(u"  -5", 3, 10), 0);   // spaces and the sign use up the length
    EXPECT_EQ(PxStringCnvAtoiN(u"  -5", 4, 10), -5);
    EXPECT_EQ(PxStringCnvAtoiN(u"5", 0, 10), 0);
    EXPECT_EQ(PxStringCnvAtoiN(nullptr, 5, 10), 0);
    EXPECT_EQ(PxStringCnvAtoi(nullptr, 10), 0);
}

TEST(PxStringCnv, TextToFloat)
{
    struct Case {
        const char16_t* text;
        PxFloat32 expect;
    };
    // The comparison is exact, with no tolerance, so a change in how the parser rounds can fail
    // here. An exponent too small for a float ends at 0, and text without a number gives 0 too.
    const Case cases[] = {
        {u"2.5", 2.5f},
        {u"1.5e2", 150.0f},
        {u"1.5E2", 150.0f},
        {u"1e2", 1.0f},        // no point, so no exponent
        {u"-.5", -0.5f},
        {u" +3.25x", 3.25f},
        {u"1.5e-1", 1.5f * 0.1f},
        {u"7.", 7.0f},
        {u"1.0e-100", 0.0f},
        {u"abc", 0.0f},
        {u"", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(PxStringCnvAtof(c.text), c.expect) << PxWideText(c.text);
    EXPECT_TRUE(std::isinf(PxStringCnvAtof(u"1.0e100")));
    // A huge exponent ends as soon as the value is infinite.
    EXPECT_TRUE(std::isinf(PxStringCnvAtof(u"1.0e2000000000")));
    // This exponent is the lowest signed 32-bit value, which has no positive counterpart in 32
    // bits, so code that simply negates it would overflow.
    EXPECT_EQ(PxStringCnvAtof(u"1.0e-2147483648"), 0.0f);
    EXPECT_EQ(PxStringCnvAtofN(u"2.5", 1), 2.0f);
    // Four units end right after the e, and an exponent without digits leaves 1.5 unchanged.
    EXPECT_EQ(PxStringCnvAtofN(u"1.5e2", 4), 1.5f);
    EXPECT_EQ(PxStringCnvAtofN(u"1.5e2", 0), 0.0f);
    EXPECT_EQ(PxStringCnvAtofN(nullptr, 3), 0.0f);
    EXPECT_EQ(PxStringCnvAtof(nullptr), 0.0f);
}

TEST(PxStringCnv, IntegerToText)
{
    struct Case {
        PxSint32 value;
        PxUint32 radix;
        const char* expect;
    };
    // Only radix 10 writes a minus sign; the other radixes show the 32-bit pattern, so -255 in
    // radix 16 is ffffff01. In radix 8, -1 takes 11 digits and starts with 3, because ten digits
    // cover 30 bits and two bits remain.
    const Case cases[] = {
        {-255, 16, "ffffff01"},
        {-255, 10, "-255"},
        {0, 10, "0"},
        {0, 16, "0"},
        {std::numeric_limits<PxSint32>::min(), 10, "-2147483648"},
        {2147483647, 10, "2147483647"},
        {5, 2, "101"},
        {-1, 2, "11111111111111111111111111111111"},
        {-1, 8, "37777777777"},
        {35, 36, "z"},
    };
    // The longest text is 32 binary digits plus the terminator, 33 units.
    PxWchar out[40];
    for (const Case& c : cases) {
        EXPECT_EQ(PxStringCnvItoa(c.value, out, c.radix), out);
        EXPECT_EQ(PxWideText(out), c.expect) << c.value << " radix " << c.radix;
    }
    EXPECT_EQ(PxWideText(PxStringCnvUtoa(35, out, 36)), "z");
    EXPECT_EQ(PxWideText(PxStringCnvUtoa(4294967295u, out, 10)), "4294967295");
    // A radix of 0, 1 or 37 or a null buffer returns null, so a caller that nests the call must
    // know its arguments are good.
    EXPECT_EQ(PxStringCnvItoa(5, out, 1), nullptr);
    EXPECT_EQ(PxStringCnvItoa(5, out, 37), nullptr);
    EXPECT_EQ(PxStringCnvItoa(5, nullptr, 10), nullptr);
    EXPECT_EQ(PxStringCnvUtoa(5, out, 0), nullptr);
    EXPECT_EQ(PxStringCnvUtoa(5, nullptr, 16), nullptr);
}

// The count is the number of units the text may use, without the terminator, so the buffer needs
// count + 1.
TEST(PxStringCnv, FloatToText)
{
    struct Case {
        PxFloat32 value;
        PxUint16 count;
        const char* expect;
    };
    // Digits fill the count, then zeros at the end of the fraction are dropped, except one right
    // after the point. For 1234.5678f in 12 units, the digits 1234.5677490 lose their last zero.
    // The smallest denormal in 10 units has nothing but zeros left and becomes 0.0. Names are cut
    // to the count as well, so minus infinity in 4 units is -inf.
    const Case cases[] = {
        {10.0f, 8, "10.0"},
        {1.5f, 6, "1.5"},
        {-0.25f, 6, "-0.25"},
        {0.0f, 3, "0.0"},
        {0.0f, 1, "0"},
        {0.0f, 6, "0.0"},
        {-0.0f, 4, "0.0"},
        {2.0f, 5, "2.0"},
        {12.5f, 3, "12."},            // the point takes the last unit
        {12345.0f, 3, "123"},         // writing stops when the units are used up
        {100.0f, 3, "100"},           // no point, so no zero is dropped
        {0.1f, 12, "0.1000000014"},   // truncated, not rounded
        {1234.5678f, 12, "1234.567749"},
        {0.00390625f, 12, "0.00390625"},   // 2^-8, 31 fraction bits
        {16777216.0f, 12, "16777216.0"},  // 2^24, no fraction bits
        {1e30f, 40, "1000000015047466219876688855040.0"},
        {std::numeric_limits<PxFloat32>::max(), 45, "340282346638528859811704183484516925440.0"},
        {std::numeric_limits<PxFloat32>::denorm_min(), 60, "0.0000000000000000000000000000000000000000000014012984643248"},
        {std::numeric_limits<PxFloat32>::denorm_min(), 10, "0.0"},
        {std::numeric_limits<PxFloat32>::infinity(), 10, "infinity"},
        {-std::numeric_limits<PxFloat32>::infinity(), 4, "-inf"},
        {std::numeric_limits<PxFloat32>::quiet_NaN(), 10, "nan"},
    };
    for (const Case& c : cases) {
        PxWchar out[64];
        // Text and terminator may take indexes 0 to count, so the marker at count + 1 must
        // survive. The largest count, 60, keeps that index inside the 64 units.
        for (PxWchar& u : out) u = '#';
        EXPECT_EQ(PxStringCnvFtoa(c.value, c.count, out), out);
        EXPECT_EQ(PxWideText(out), c.expect) << c.value << " in " << c.count;
        EXPECT_EQ(out[c.count + 1], u'#') << "wrote past count + 1 units";
    }
    PxWchar out[4];
    EXPECT_EQ(PxStringCnvFtoa(1.0f, 0, out), nullptr);
    EXPECT_EQ(PxStringCnvFtoa(1.0f, 3, nullptr), nullptr);
}

namespace {

// The fields follow the order of the four array elements the counter fills. A CR directly followed
// by an LF counts as one pair and in neither lone field; total is the sum of the other three.
struct Breaks {
    PxUint32 cr, lf, pair, total;
};

Breaks CountNarrow(const char* text, PxUint32 length)
{
    // The nines make an element the counter leaves unwritten show up, also for null text, where
    // all four must become 0.
    PxUint32 c[4] = {9, 9, 9, 9};
    PxStringCnvNewLineCount(c, text, length);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

TEST(PxStringCnv, NewLineCounts)
{
    struct Case {
        const char* text;
        PxUint32 length;
        PxUint32 cr, lf, pair, total;
    };
    // In \r\r\n\n the first CR is alone, the second pairs with the LF after it, and the last LF is
    // alone, so three breaks come out of four units.
    const Case cases[] = {
        {"a\r\nb", 4, 0, 0, 1, 1},
        {"a\nb\r\nc", 6, 0, 1, 1, 2},
        {"\r\r\n\n", 4, 1, 1, 1, 3},
        {"a\r", 2, 1, 0, 0, 1},
        {"a\r\n", 2, 1, 0, 0, 1},   // the LF lies beyond the length
        {"a\0\n", 3, 0, 0, 0, 0},   // counting stops at a zero
        {"abc", 3, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Breaks b = CountNarrow(c.text, c.length);
        EXPECT_EQ(b.cr, c.cr) << c.length;
        EXPECT_EQ(b.lf, c.lf) << c.length;
        EXPECT_EQ(b.pair, c.pair) << c.length;
        EXPECT_EQ(b.total, c.total) << c.length;
    }
    const Breaks none = CountNarrow(nullptr, 5);
    EXPECT_EQ(none.total + none.cr + none.lf + none.pair, 0u);
    PxStringCnvNewLineCount(nullptr, "a\n", 2);   // nothing to fill, nothing done

    PxUint32 w[4];
    // The wide form must count by the same rules; this text holds one break of each kind.
    PxStringCnvNewLineCount(w, u"x\r\ny\rz\n", 7);
    EXPECT_EQ(w[0], 1u);
    EXPECT_EQ(w[1], 1u);
    EXPECT_EQ(w[2], 1u);
    EXPECT_EQ(w[3], 3u);
}

TEST(PxStringCnv, NewLineSizeAndConversion)
{
    const char* text = "a\r\nb";
    // The size is the length, plus one for the terminator, less one for each pair that shrinks to
    // a single unit: 4 + 1 - 1 = 4. For CRLF the pair keeps its length, which gives 5.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, text, 4), 4u);
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CR, text, 4), 4u);
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CRLF, text, 4), 5u);
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_LF, text, 4), 4u);
    // The fifth byte compared is the marker, so nothing was written after the terminator.
    EXPECT_EQ(std::memcmp(out, "a\nb\0#", 5), 0);

    // A mixture (lone LF and a pair): one more unit for CRLF.
    const char* mixed = "a\nb\r\nc";
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CRLF, mixed, 6), 8u);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_CRLF, mixed, 6), 8u);
    EXPECT_EQ(std::memcmp(out, "a\r\nb\r\nc\0", 8), 0);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_CR, mixed, 6), 6u);
    EXPECT_EQ(std::memcmp(out, "a\rb\rc\0", 6), 0);

    const PxWchar* wide = u"a\r\nb\rc";
    // Wide sizes are in bytes. Six units, one more for the lone CR and one for the terminator make
    // 8 units, or 16 bytes.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CRLF, wide, 6), 16u);
    PxWchar wout[16];
    EXPECT_EQ(PxStringCnvNewLineConvert(wout, PX_STRING_TRAIT_RETURN_CRLF, wide, 6), 16u);
    EXPECT_EQ(PxWideText(wout), "a<000D><000A>b<000D><000A>c");
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, wide, 6), 12u);
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, u"abc", 3), 8u);   // no break at all

    // Values that are none of the three targets are refused with 0 by the query and the conversion
    // alike.
    for (PxUint32 bad : {3u, 4u}) {
        const auto target = PX_STRING_TRAIT_RETURN_CODE(bad);
        EXPECT_EQ(PxStringCnvNewLineGetSize(target, text, 4), 0u);
        EXPECT_EQ(PxStringCnvNewLineConvert(out, target, text, 4), 0u);
    }
    // The casts choose the narrow form; a bare nullptr would fit the narrow and the wide one
    // equally. A length of 0 is refused too, so 0 never stands for an empty text that needs only a
    // terminator.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, static_cast<const char*>(nullptr), 4), 0u);
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, text, 0), 0u);
    EXPECT_EQ(PxStringCnvNewLineConvert(static_cast<char*>(nullptr), PX_STRING_TRAIT_RETURN_LF, text, 4), 0u);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_LF, static_cast<const char*>(nullptr), 4), 0u);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_LF, text, 0), 0u);
}

// The conversion writes exactly what the size query asked for, for every
// mixture of breaks and every target.
TEST(PxStringCnv, ConversionMatchesItsSizeQuery)
{
    // The mixtures include an LF before a CR, which is no pair: \n\r\n\r reads as a lone LF, a
    // pair and a lone CR.
    const char* texts[] = {"plain", "\r\n\r\n", "\n\n\r", "x\ry\nz\r\n", "\r", "\n\r\n\r"};
    const PX_STRING_TRAIT_RETURN_CODE targets[] = {PX_STRING_TRAIT_RETURN_CR, PX_STRING_TRAIT_RETURN_LF,
                                                   PX_STRING_TRAIT_RETURN_CRLF};
    for (const char* t : texts) {
        const PxUint32 len = PxStringLen(t);
        // Widens the same characters unit by unit, so both forms see the same breaks.
        std::u16string w(t, t + len);
        for (auto target : targets) {
            char out[32];
            PxWchar wout[32];
            EXPECT_EQ(PxStringCnvNewLineConvert(out, target, t, len), PxStringCnvNewLineGetSize(target, t, len))
                << t << " to " << target;
            EXPECT_EQ(PxStringCnvNewLineConvert(wout, target, w.c_str(), len),
                      PxStringCnvNewLineGetSize(target, w.c_str(), len))
                << t << " to " << target;
        }
    }
}

// A zero inside the length ends the text for the conversion as it does for
// the size query, so a buffer of the queried size is never overrun.
TEST(PxStringCnv, ConversionStopsAtAZeroInsideTheLength)
{
    const char text[] = {'a', 0, '\n', '\n', '\n'};
    // The query adds the whole length, 5 + 1, but counts breaks just up to the zero, so the three
    // LFs add nothing. The result is an upper bound here: the conversion below uses only 2 bytes
    // of it.
    const PxUint32 size = PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CRLF, text, 5);
    EXPECT_EQ(size, 6u);
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_CRLF, text, 5), 2u);
    EXPECT_EQ(std::memcmp(out, "a\0######", 8), 0);
}

// A CR that is the last unit of the length is a lone CR, and nothing past
// the length is read (the blocks hold exactly the length, no terminator).
TEST(PxStringCnv, ABreakEndingTheLengthIsLoneAndNothingBeyondIsRead)
{
    // A read of a third unit would leave the heap block, which a memory-checking build reports.
    const std::unique_ptr<char[]> text(new char[2]{'a', '\r'});
    const std::unique_ptr<PxWchar[]> wide(new PxWchar[2]{u'a', u'\r'});
    PxUint32 counts[4], wcounts[4];
    PxStringCnvNewLineCount(counts, text.get(), 2);
    PxStringCnvNewLineCount(wcounts, wide.get(), 2);
    for (const PxUint32* c : {counts, wcounts}) {
        EXPECT_EQ(c[0], 1u);
        EXPECT_EQ(c[2], 0u);
        EXPECT_EQ(c[3], 1u);
    }
    char out[8];
    PxWchar wout[8];
    // Two units, one more because the lone CR grows to a pair, and the terminator make 4.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CRLF, text.get(), 2), 4u);
    EXPECT_EQ(PxStringCnvNewLineConvert(out, PX_STRING_TRAIT_RETURN_CRLF, text.get(), 2), 4u);
    EXPECT_EQ(std::memcmp(out, "a\r\n", 4), 0);
    EXPECT_EQ(PxStringCnvNewLineConvert(wout, PX_STRING_TRAIT_RETURN_LF, wide.get(), 2), 6u);
    EXPECT_EQ(PxWideText(wout), "a<000A>");
}

// A size that does not fit 32 bits is no size: 0, as for the other refusals,
// never a wrapped small number that a conversion would then overrun.
TEST(PxStringCnv, ASizePastThe32BitRangeIsRefused)
{
    struct Case {
        PX_STRING_TRAIT_RETURN_CODE target;
        PxUint32 length;
    };
    // The text itself ends at its zero after two units, so the scan stops there and the huge
    // length enters only the size arithmetic. The last case, 0xFFFFFFFE + 1 + 1, misses the range
    // by exactly one.
    const Case cases[] = {
        {PX_STRING_TRAIT_RETURN_CRLF, 0xFFFFFFFFu},   // length + 1 + one lone LF
        {PX_STRING_TRAIT_RETURN_LF, 0xFFFFFFFFu},     // length + 1
        {PX_STRING_TRAIT_RETURN_CRLF, 0xFFFFFFFEu},   // length + 1 + 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PxStringCnvNewLineGetSize(c.target, "a\n", c.length), 0u) << c.length;
        EXPECT_EQ(PxStringCnvNewLineGetSize(c.target, u"a\n", c.length), 0u) << c.length;
    }
    // Wide sizes count bytes: twice the units, which stops fitting first.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, u"ab", 0x7FFFFFFFu), 0u);
    // The narrow size for the length just refused in wide form still fits: 0x7FFFFFFF + 1.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, "ab", 0x7FFFFFFFu), 0x80000000u);
    // One unit fewer is the largest wide length that fits without a break: 0x7FFFFFFF units are
    // 0xFFFFFFFE bytes.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_LF, u"ab", 0x7FFFFFFEu), 0xFFFFFFFEu);
    // The range applies to the final sum, not to a step on the way: the length plus the terminator
    // is already too large, and the pair takes one off again.
    EXPECT_EQ(PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CR, "a\r\nb", 0xFFFFFFFFu), 0xFFFFFFFFu)
        << "a pair shrinks the size back into the range";
}

// The results are compared with exactly 1 and 0, so returning some other non-zero value for yes
// would fail. The units / and : are the neighbours of 0 and 9.
TEST(PxStringCnv, DigitAndSpaceClasses)
{
    EXPECT_EQ(PxStringIsDigit(u'0'), 1);
    EXPECT_EQ(PxStringIsDigit(u'9'), 1);
    EXPECT_EQ(PxStringIsDigit(u'/'), 0);
    EXPECT_EQ(PxStringIsDigit(u':'), 0);
    for (PxWchar c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' '}) EXPECT_EQ(PxStringIsSpace(c), 1) << int(c);
    // These are the units just outside the accepted ones: before the tab, after the CR, and on
    // both sides of the space. The wide ideographic space U+3000 does not count as a space.
    for (PxWchar c : {u'\b', u'\x0E', u'\x1F', u'!', u'\x3000'}) EXPECT_EQ(PxStringIsSpace(c), 0) << int(c);
}
