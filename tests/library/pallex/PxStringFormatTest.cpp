/*
 * Pins the text PxStringFormat produces, mostly in its UTF-16 form, against literal results. The
 * table tests send each value through Wide, which formats into a large buffer, converts it to
 * narrow text and checks the returned count; Check then compares the rows. Tests about buffer ends
 * call PxStringFormat directly on a small buffer filled with '#', so that units it must leave
 * alone stay visible. The narrow form and the va_list form come last.
 */
#include "PxString.h"
#include "PxWideText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Results must stay below 1200 units: a full buffer gets no terminator, and PxWideText(buf) is
// given no length to stop at. The arguments are taken by value, so a literal such as u"hello"
// arrives as a const PxWchar*.
template <typename... Args>
std::string Wide(const PxWchar* format, Args... args)
{
    PxWchar buf[1200];
    const PxUint32 n = PxStringFormat(buf, 1200, format, args...);
    const std::string text = PxWideText(buf);
    // PxWideText spells a unit outside ASCII with several characters, as in <FF21>, so this
    // equality also limits the helper to ASCII results.
    EXPECT_EQ(n, text.size()) << text;   // the count matches the terminated text
    return text;
}

// format is a label for the failure message and plays no part in the formatting; the conversion
// that ran is the one inside the Wide call. The two can differ, as "%.0d" does from u"[%.0d]".
struct Case {
    const char* format;
    std::string got;
    const char* expect;
};

// EXPECT_EQ does not end the loop, so one run reports each row that fails.
void Check(const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(cases[i].got, cases[i].expect) << cases[i].format;
}

}  // namespace

TEST(PxStringFormatWide, IntegerConversions)
{
    // A precision sets the least number of digits and switches the zero flag off: "%06.3d" of 7
    // makes 007, then pads with spaces to six. Two results differ from C printf: '+' also marks
    // unsigned and hex values, and "%#o" puts its 0 before a zero too, giving 00. The h forms keep
    // the low 16 bits, so 0x12345 becomes 0x2345, which is 9029.
    const Case cases[] = {
        {"%5d", Wide(u"%5d", 42), "   42"},
        {"%-5d|", Wide(u"%-5d|", 42), "42   |"},
        {"%05d", Wide(u"%05d", -42), "-0042"},
        {"%.3d", Wide(u"%.3d", 7), "007"},
        {"%.0d", Wide(u"[%.0d]", 0), "[]"},
        {"%.d", Wide(u"[%.d]", 0), "[]"},
        {"%+u", Wide(u"%+u", 5u), "+5"},
        {"%+d 0", Wide(u"%+d", 0), "+0"},
        {"% d", Wide(u"% d", 5), " 5"},
        {"%+ d", Wide(u"%+ d", 5), "+5"},
        {"%-+6d|", Wide(u"%-+6d|", 42), "+42   |"},
        {"%-05d|", Wide(u"%-05d|", 42), "42   |"},
        {"%6.3d", Wide(u"%6.3d", -7), "  -007"},
        {"%06.3d", Wide(u"%06.3d", 7), "   007"},
        {"%i", Wide(u"%i", -2147483647 - 1), "-2147483648"},
        {"%u", Wide(u"%u", 4294967295u), "4294967295"},
        {"%#x", Wide(u"%#x", 255), "0xff"},
        {"%#X", Wide(u"%#X", 255), "0XFF"},
        {"%#6x", Wide(u"%#6x", 255), "  0xff"},
        {"%#o", Wide(u"%#o", 8), "010"},
        {"%#o of 0", Wide(u"%#o", 0), "00"},
        {"%o", Wide(u"%o", 8), "10"},
        {"%X", Wide(u"%X", 255), "FF"},
        {"%x of -1", Wide(u"%x", -1), "ffffffff"},
        {"%+x", Wide(u"%+x", 255), "+ff"},
        {"%*d", Wide(u"%*d", 5, 42), "   42"},
        {"%.*d", Wide(u"%.*d", 4, 42), "0042"},
        {"%.*d negative", Wide(u"%.*d", -1, 42), "42"},
        {"%hd", Wide(u"%hd", 65535), "-1"},
        {"%hu", Wide(u"%hu", 0x12345), "9029"},
        {"%hx", Wide(u"%hx", 0x12345), "2345"},
    };
    Check(cases, std::size(cases));
}

// A 64-bit integer would be read as 32 bits: the wide form refuses it at
// compile time, so "%ld" always meets a 32-bit value.
static_assert(PxStringFormatArgOk<PxSint32>() && PxStringFormatArgOk<PxUint32>());
static_assert(PxStringFormatArgOk<PxWchar>() && PxStringFormatArgOk<const PxWchar*>());
static_assert(PxStringFormatArgOk<double>() && PxStringFormatArgOk<float>() && PxStringFormatArgOk<void*>());
static_assert(!PxStringFormatArgOk<PxSint64>() && !PxStringFormatArgOk<size_t>());
static_assert(!PxStringFormatArgOk<long double>() && !PxStringFormatArgOk<std::u16string>());
// long is refused where it has 8 bytes, as on 64-bit Linux, and is left open where it has 4, as on
// Windows.
static_assert(sizeof(long) == 4 || !PxStringFormatArgOk<long>());

// Integers are 32-bit whatever the length letter; a following conversion
// proves that each one took exactly its own argument.
TEST(PxStringFormatWide, LongConversionsReadThirtyTwoBits)
{
    // 4000000000 and 0xDEADBEEF both lie above 2147483647, so reading them as signed would show up
    // as a minus sign or a wrong number.
    EXPECT_EQ(Wide(u"%ld|%lu|%lx|%d", PxSint32(-7), PxUint32(4000000000u), PxUint32(0xDEADBEEF), 9),
              "-7|4000000000|deadbeef|9");
    EXPECT_EQ(Wide(u"%ld %f %ld", PxSint32(1), 2.5, PxSint32(3)), "1 2.500000 3");
}

TEST(PxStringFormatWide, PointerReadsTheWholePointer)
{
    // "%p" prints upper-case hex digits with no 0x prefix and no leading zeros.
    EXPECT_EQ(Wide(u"%p", reinterpret_cast<void*>(255)), "FF");
    EXPECT_EQ(Wide(u"%p", nullptr), "0");
    if constexpr (sizeof(void*) == 8) {
        // Both halves of the value are non-zero: a read of 32 bits would print just 9ABCDEF0, and
        // the 7 behind it shows that the next argument still lines up.
        void* high = reinterpret_cast<void*>(std::uintptr_t(0x123456789ABCDEF0ull));
        EXPECT_EQ(Wide(u"%p|%d", high, 7), "123456789ABCDEF0|7");
    }
    int local = 0;
    char expect[32];
    std::snprintf(expect, sizeof expect, "%llX", static_cast<unsigned long long>(std::uintptr_t(&local)));
    EXPECT_EQ(Wide(u"%p", &local), expect);
}

TEST(PxStringFormatWide, CharacterStringAndUnknownConversions)
{
    // "%c" keeps the low byte, so 0x141 prints as 0x41, 'A'. A null string gives no text and no
    // padding either, even with a width. An unknown conversion letter is printed itself, padded on
    // the left despite a '-' flag, and a conversion cut off by the end of the format is dropped.
    const Case cases[] = {
        {"%c", Wide(u"%c", 0x141), "A"},
        {"%3c", Wide(u"%3c", 'x'), "  x"},
        {"%-3c|", Wide(u"%-3c|", 'x'), "x  |"},
        {"%+c", Wide(u"%+c", 'x'), "x"},
        {"%s", Wide(u"%s", u"hello"), "hello"},
        {"%.2s", Wide(u"%.2s", u"hello"), "he"},
        {"%-4s|", Wide(u"%-4s|", u"ab"), "ab  |"},
        {"%4s", Wide(u"%4s", u"ab"), "  ab"},
        {"%+s", Wide(u"%+s", u"ab"), "ab"},
        {"%5s null", Wide(u"[%5s]", static_cast<const PxWchar*>(nullptr)), "[]"},
        {"%%", Wide(u"100%%"), "100%"},
        {"%5%", Wide(u"%5%"), "    %"},
        {"%-5q", Wide(u"%-5q|"), "    q|"},
        {"%q", Wide(u"a%qb"), "aqb"},
        {"trailing %", Wide(u"ab%"), "ab"},
        {"format ends in a conversion", Wide(u"ab%-5"), "ab"},
    };
    Check(cases, std::size(cases));
}

TEST(PxStringFormatWide, FloatingConversions)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Digits past the sixteenth significant one come out as zeros, hence 0.3333333333333333
    // followed by 0000. Halves round up, so "%.0f" of 2.5 is 3 where glibc gives 2. "%.0e" of
    // 1.7e308 must give 2e+308, which no double can hold, so rounding has to work on the digits.
    // Infinity is padded with spaces even under the zero flag.
    const Case cases[] = {
        {"%f 1.5", Wide(u"%f", 1.5), "1.500000"},
        {"%e 1234.5", Wide(u"%e", 1234.5), "1.234500e+03"},
        {"%g 0.0001", Wide(u"%g", 0.0001), "0.0001"},
        {"%g 100", Wide(u"%g", 100.0), "100"},
        {"%g 1234567", Wide(u"%g", 1234567.0), "1.234567e+06"},
        {"%f 0", Wide(u"%f", 0.0), "0.000000"},
        {"%f -0.5", Wide(u"%f", -0.5), "-0.500000"},
        {"%f small", Wide(u"%f", 0.000001234), "0.000001"},
        {"%f carry", Wide(u"%f", 9.9999999), "10.000000"},
        {"%.2f", Wide(u"%.2f", 3.14159), "3.14"},
        {"%.*f", Wide(u"%.*f", 3, 2.0), "2.000"},
        {"%.0f rounds half up", Wide(u"%.0f", 2.5), "3"},
        {"%.0f of 0 is empty", Wide(u"[%.0f]", 0.0), "[]"},
        {"%08.3f", Wide(u"%08.3f", -3.14159), "-003.142"},
        {"%+.1f", Wide(u"%+.1f", 2.0), "+2.0"},
        {"%-8.1f|", Wide(u"%-8.1f|", 2.0), "2.0     |"},
        {"%f 1e20", Wide(u"%f", 1e20), "100000000000000000000.000000"},
        {"%.20f 0.1 (16 digits, then zeros)", Wide(u"%.20f", 0.1), "0.10000000000000000000"},
        {"%.20f 1/3", Wide(u"%.20f", 1.0 / 3.0), "0.33333333333333330000"},
        {"%e 0", Wide(u"%e", 0.0), "0.000000e+00"},
        {"%E 1e-10", Wide(u"%E", 1e-10), "1.000000E-10"},
        {"%.2e carry", Wide(u"%.2e", 9.999), "1.00e+01"},
        {"%.0e", Wide(u"%.0e", 3.0), "3e+00"},
        {"%e 1e300", Wide(u"%e", 1e300), "1.000000e+300"},
        {"%e -2.5e-300", Wide(u"%e", -2.5e-300), "-2.500000e-300"},
        {"%g 0", Wide(u"%g", 0.0), "0"},
        {"%g 0.5", Wide(u"%g", 0.5), "0.5"},
        {"%g 123456", Wide(u"%g", 123456.0), "123456"},
        {"%g 1e-5", Wide(u"%g", 1e-5), "1e-05"},
        {"%G 1.5e-5", Wide(u"%G", 1.5e-5), "1.5E-05"},
        {"%g -2.25", Wide(u"%g", -2.25), "-2.25"},
        {"%.3g", Wide(u"%.3g", 3.14159), "3.14"},
        {"%10g", Wide(u"%10g", 0.5), "       0.5"},
        {"%.0e rounds past the largest double", Wide(u"%.0e", 1.7e308), "2e+308"},
        {"%g largest double", Wide(u"%g", std::numeric_limits<double>::max()), "1.797693e+308"},
        {"%e smallest subnormal", Wide(u"%e", std::numeric_limits<double>::denorm_min()), "4.940656e-324"},
        {"%f inf", Wide(u"%f", inf), "infinity"},
        {"%010.2f -inf", Wide(u"%010.2f", -inf), " -infinity"},
        {"%e inf", Wide(u"%e", inf), "infinity"},
        {"%g -inf", Wide(u"%g", -inf), "-infinity"},
        {"%f nan", Wide(u"%f", std::nan("")), "nan"},
        {"%f of float", Wide(u"%f", 0.25f), "0.250000"},
    };
    Check(cases, std::size(cases));
}

TEST(PxStringFormatWide, CountStoresUnitsWrittenSoFar)
{
    // Starting at -1 proves that both were stored: 3 after "abc", then 8 once "%5d" has added five
    // units.
    int before = -1, after = -1;
    EXPECT_EQ(Wide(u"abc%n%5d%n", &before, 1, &after), "abc    1");
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 8);
}

TEST(PxStringFormatWide, FullOutputReturnsLenWithoutTerminator)
{
    // Only the first 5 or 3 of the 8 units are offered to the call, so the '#' behind them would
    // reveal an overrun. "12345" fills its 5 units exactly and "ab%5d" is cut after "ab "; both
    // return the length given and store no zero. A return equal to len therefore does not tell a
    // perfect fit from a cut text, and PxWideText needs the explicit 8.
    PxWchar buf[8];
    for (PxWchar& u : buf) u = '#';
    EXPECT_EQ(PxStringFormat(buf, 5, u"%d", 12345), 5u);
    EXPECT_EQ(PxWideText(buf, 8), "12345###");
    for (PxWchar& u : buf) u = '#';
    EXPECT_EQ(PxStringFormat(buf, 3, u"ab%5d", 7), 3u);
    EXPECT_EQ(PxWideText(buf, 8), "ab #####");
    for (PxWchar& u : buf) u = '#';
    // Four digits in five units leave room for the zero, which shows as <0000> and is not counted.
    EXPECT_EQ(PxStringFormat(buf, 5, u"%d", 1234), 4u);
    EXPECT_EQ(PxWideText(buf, 8), "1234<0000>###");
}

TEST(PxStringFormatWide, MissingBufferLengthOrFormatWritesNothing)
{
    // Not even a terminator is stored in these cases, so a caller must not read the buffer as text
    // after a return of 0 from them.
    PxWchar buf[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(PxStringFormat(static_cast<PxWchar*>(nullptr), 4, u"x"), 0u);
    EXPECT_EQ(PxStringFormat(buf, 0, u"x"), 0u);
    EXPECT_EQ(PxStringFormat(buf, 4, static_cast<const PxWchar*>(nullptr)), 0u);
    EXPECT_EQ(PxWideText(buf, 4), "####");
}

// One conversion's text is bounded by the work area whatever the width or
// precision asks for.
TEST(PxStringFormatWide, LargeWidthAndPrecisionStayBounded)
{
    const std::string e = Wide(u"%.1000e", 1.0);
    EXPECT_EQ(e.size(), size_t(kPxStringFormatPrecisionMax) + 6);   // "1." digits "e+00"
    EXPECT_EQ(e.substr(0, 4), "1.00");
    EXPECT_EQ(e.substr(e.size() - 4), "e+00");

    // 1e308 has 309 digits before the point, which puts the point at index 309. With 1000 decimals
    // the text would need 1310 units, so it is cut at the size of the work area.
    const std::string f = Wide(u"%.1000f", 1e308);
    EXPECT_EQ(f.size(), size_t(kPxStringFormatWork));
    EXPECT_EQ(f.substr(0, 16), "1000000000000000");
    EXPECT_EQ(f[309], '.');

    EXPECT_EQ(Wide(u"%.*f", 100000, 1.0).size(), size_t(kPxStringFormatPrecisionMax) + 2);
    EXPECT_EQ(Wide(u"%.1000d", 7).size(), size_t(kPxStringFormatPrecisionMax));
    // "%g" drops trailing zeros, so a huge precision does not lengthen the text.
    EXPECT_EQ(Wide(u"%.1000g", 0.5), "0.5");

    // Width pads straight into the caller's buffer and stops at its end.
    PxWchar small[16];
    // This width does not fit in 32 bits, and reading it must still end in a large width, not a
    // wrapped one. The digit would come after the padding, so the 16 units hold nothing but spaces
    // and no terminator.
    EXPECT_EQ(PxStringFormat(small, 16, u"%99999999999999d", 1), 16u);
    EXPECT_EQ(PxWideText(small, 16), std::string(16, ' '));
    EXPECT_EQ(Wide(u"%1000d", 1).size(), 1000u);
    // A negative width from '*' gives no padding at all; C printf would take it as '-' with width
    // 5 and print four spaces after the 1.
    EXPECT_EQ(Wide(u"%*d", -5, 1), "1");

    // %s copies from its argument, so a long text is not limited.
    std::u16string longText(600, u'w');
    EXPECT_EQ(Wide(u"%s", longText.c_str()).size(), 600u);
    EXPECT_EQ(Wide(u"%.500s", longText.c_str()).size(), 500u);
}

TEST(PxStringFormatNarrow, BoundedAndTerminated)
{
    // Unlike the wide form, the narrow one returns the length the whole text needs and terminates
    // what it cuts: 12345 into 4 bytes returns 5 and stores "123" and a zero.
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(PxStringFormat(buf, 4, "%d", 12345), 5);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(buf[4], '#');
    EXPECT_EQ(PxStringFormat(buf, 8, "%s-%02d", "a", 3), 4);
    EXPECT_STREQ(buf, "a-03");
    std::memset(buf, '#', sizeof buf);
    // A zero size returns 0, not the needed length of 1 that snprintf would report.
    EXPECT_EQ(PxStringFormat(buf, 0, "%d", 1), 0);
    EXPECT_EQ(PxStringFormat(static_cast<char*>(nullptr), 8, "%d", 1), 0);
    EXPECT_EQ(PxStringFormat(buf, 8, static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(buf[0], '#');
}

namespace {

// A caller that formats twice from one argument list copies it per try.
PxUint32 FormatTwice(PxWchar* a, PxWchar* b, PxUint32 len, const PxWchar* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list first;
    // A va_list is used up by the call that walks it, so the copy has to be taken before the first
    // format call. The copy needs its own va_end as well.
    va_copy(first, args);
    PxStringFormatV(a, len, format, first);
    va_end(first);
    const PxUint32 n = PxStringFormatV(b, len, format, args);
    va_end(args);
    return n;
}

}  // namespace

TEST(PxStringFormatWide, ArgumentListForm)
{
    PxWchar a[32], b[32];
    // The returned 8 comes from the second call, which shows that the first one left the argument
    // list untouched. Argument types are not checked behind an ellipsis, hence the explicit
    // PxSint32.
    EXPECT_EQ(FormatTwice(a, b, 32, u"%s=%d %g", u"k", PxSint32(12), 0.5), 8u);
    EXPECT_EQ(PxWideText(a), "k=12 0.5");
    EXPECT_EQ(PxWideText(b), "k=12 0.5");
}
