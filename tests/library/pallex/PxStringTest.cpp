/*
 * Checks the PxString helpers on wide (16-bit) and narrow (byte) text, often side by side because
 * the two forms differ in places such as an empty search pattern. Searches are checked by
 * comparing the returned pointer with an offset into the input. The tests that edit in place run
 * as a chain, so each expected text depends on the calls before it. The tokenizer keeps its
 * position between calls, which makes the order of its calls matter too.
 */
#include "PxString.h"
#include "PxString_local.h"
#include "PxWideText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(PxString, LengthAndSizeOfBothForms)
{
    // The length counts units without the terminator, the size counts bytes with it: u"abc" has 3
    // units and takes (3 + 1) * 2 = 8 bytes.
    EXPECT_EQ(PxStringLen("abc"), 3u);
    EXPECT_EQ(PxStringSize("abc"), 4u);
    EXPECT_EQ(PxStringLen(u"abc"), 3u);
    EXPECT_EQ(PxStringSize(u"abc"), 8u);
    EXPECT_EQ(PxStringLen(u""), 0u);
    EXPECT_EQ(PxStringSize(u""), 2u);
}

TEST(PxString, WideCopyAndConcatenation)
{
    PxWchar buf[16];
    EXPECT_EQ(PxStringCpy(buf, u"ab"), buf);
    EXPECT_EQ(PxStringCat(buf, u"cd"), buf);
    EXPECT_EQ(PxWideText(buf), "abcd");
    // The count limits the units taken from the source, and a terminator follows them: 2 of "efgh"
    // adds "ef". A count beyond the source, as with "x" and 5, stops at the source's end.
    PxStringNCat(buf, u"efgh", 2);
    EXPECT_EQ(PxWideText(buf), "abcdef");
    PxStringNCat(buf, u"x", 5);
    EXPECT_EQ(PxWideText(buf), "abcdefx");
}

TEST(PxString, WideNCpyPadsWithZerosAndLeavesNoTerminatorWhenFull)
{
    // The count is the exact number of units written. "ab" with 5 gives two letters and three
    // zeros, and the sixth unit keeps its Z. "abcdef" with 3 leaves no zero behind, so the text
    // can be read back only with an explicit length.
    PxWchar buf[6];
    for (PxWchar& u : buf) u = 'Z';
    PxStringNCpy(buf, u"ab", 5);
    EXPECT_EQ(PxWideText(buf, 6), "ab<0000><0000><0000>Z");
    for (PxWchar& u : buf) u = 'Z';
    PxStringNCpy(buf, u"abcdef", 3);
    EXPECT_EQ(PxWideText(buf, 6), "abcZZZ");
}

TEST(PxString, ComparisonsGiveTheFirstUnsignedDifference)
{
    struct Case {
        const char* what;
        PxSint32 got;
        PxSint32 expect;
    };
    // The rows expect the exact difference, not just its sign: "ab" against "abc" gives 0 - 'c'.
    // The folding forms subtract lower-case values, so "A" against "b" is 'a' - 'b'. Only A to Z
    // fold: '[', the unit right after 'Z', and the full-width letters stay as they are.
    const Case cases[] = {
        {"wide equal", PxStringCmp(u"abc", u"abc"), 0},
        {"wide shorter first", PxStringCmp(u"ab", u"abc"), -'c'},
        {"wide unsigned units", PxStringCmp(u"\xFF00", u"a"), 0xFF00 - 'a'},
        {"wide n stops at count", PxStringNCmp(u"abX", u"abY", 2), 0},
        {"wide n ends after zero pair", PxStringNCmp(u"ab\0X", u"ab\0Y", 9), 0},
        {"wide n differs", PxStringNCmp(u"abX", u"abY", 3), 'X' - 'Y'},
        {"wide i folds letters", PxStringICmp(u"HeLLo", u"hEllO"), 0},
        {"wide i folded difference", PxStringICmp(u"A", u"b"), 'a' - 'b'},
        {"wide i no fold of brackets", PxStringICmp(u"[", u"a"), '[' - 'a'},
        {"wide i no fold of full-width", PxStringICmp(u"\xFF21", u"\xFF41"), 0xFF21 - 0xFF41},
        {"wide ni count", PxStringNICmp(u"ABcX", u"abCY", 3), 0},
        {"wide ni differs", PxStringNICmp(u"ABcX", u"abCY", 4), 'x' - 'y'},
        {"narrow equal", PxStringCmp("abc", "abc"), 0},
        {"narrow i folds", PxStringICmp("HeLLo", "hello"), 0},
        {"narrow i high bytes unsigned", PxStringICmp("\x82", "a") > 0, 1},
        {"narrow ni count", PxStringNICmp("ABx", "aby", 2), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expect) << c.what;
    EXPECT_GT(PxStringCmp("\x82\xA0", "a"), 0);   // the C library compares bytes unsigned too
}

TEST(PxString, WideChrAndRChrFindTheTerminatorForZero)
{
    // The text has five units, so s + 5 is its terminator, which counts as part of the text when
    // zero is searched for, as in strchr.
    const PxWchar* s = u"abcab";
    EXPECT_EQ(PxStringChr(s, u'b'), s + 1);
    EXPECT_EQ(PxStringChr(s, PxWchar(0)), s + 5);
    EXPECT_EQ(PxStringChr(s, u'z'), nullptr);
    EXPECT_EQ(PxStringRChr(s, u'b'), s + 4);
    EXPECT_EQ(PxStringRChr(s, PxWchar(0)), s + 5);
    const PxWchar* t = u"xbc";
    EXPECT_EQ(PxStringRChr(t, u'x'), t);   // a match in the first unit
    EXPECT_EQ(PxStringRChr(t, u'q'), nullptr);
    EXPECT_EQ(PxStringRChr(u"", u'q'), nullptr);
}

TEST(PxString, EmptyPatternFindsNothingWideButTheTextNarrow)
{
    const PxWchar* w = u"abcabd";
    EXPECT_EQ(PxStringStr(w, u"abd"), w + 3);
    EXPECT_EQ(PxStringStr(w, u"abe"), nullptr);
    // "cabd" matches up to the end of the text and the pattern still goes on; the search has to
    // stop at the terminator and not compare beyond it.
    EXPECT_EQ(PxStringStr(w, u"cabdx"), nullptr);
    EXPECT_EQ(PxStringStr(w, u""), nullptr);
    const char* n = "abcabd";
    EXPECT_EQ(PxStringStr(n, ""), n);
    EXPECT_EQ(PxStringStr(n, "abd"), n + 3);
    // _px_strstr_a follows the wide form here, not the narrow PxStringStr, so exchanging the two
    // changes the result for an empty pattern.
    EXPECT_EQ(_px_strstr_a(n, ""), nullptr);
    EXPECT_EQ(_px_strstr_a(n, "bd"), n + 4);
}

TEST(PxString, SpansAndBreaks)
{
    // The first three units are in the set and "ab" fills 3 and 4, so the next break is the comma
    // at 5. PxStringSpnp gives the place where PxStringSpn stops counting, but nullptr when the
    // text ends first, which includes an empty text.
    const PxWchar* w = u"  ,ab, c";
    EXPECT_EQ(PxStringSpn(w, u" ,"), 3u);
    EXPECT_EQ(PxStringCSpn(w + 3, u" ,"), 2u);
    EXPECT_EQ(PxStringCSpn(u"abc", u"xyz"), 3u);
    EXPECT_EQ(PxStringPBrk(w + 3, u", "), w + 5);
    EXPECT_EQ(PxStringPBrk(u"abc", u"xyz"), nullptr);
    EXPECT_EQ(PxStringSpnp(w, u" ,"), w + 3);
    EXPECT_EQ(PxStringSpnp(u" ,", u" ,"), nullptr);
    EXPECT_EQ(PxStringSpnp(u"", u" "), nullptr);
    const char* n = " ,ab";
    EXPECT_EQ(PxStringSpnp(n, " ,"), n + 2);
    EXPECT_EQ(PxStringSpnp(", ", " ,"), nullptr);
    EXPECT_EQ(PxStringSpn(n, " ,"), 2u);
    EXPECT_EQ(PxStringCSpn(n, "b"), 3u);
}

TEST(PxString, WideTokenizerKeepsOnePositionAcrossCalls)
{
    // The text must be a writable array, because each token is ended with a zero inside it. Runs
    // of delimiters count as one and give no empty tokens. A non-null text replaces the stored
    // position, so two texts cannot be tokenized in turns.
    PxWchar text[] = u",,ab,,c d,";
    std::string tokens;
    for (PxWchar* t = PxStringTok(text, u", "); t != nullptr; t = PxStringTok(nullptr, u", "))
        tokens += PxWideText(t) + "|";
    EXPECT_EQ(tokens, "ab|c|d|");
    EXPECT_EQ(PxStringTok(nullptr, u","), nullptr);   // stays at the end

    // The last token has no delimiter after it; the call that returns it must leave the position
    // at the end so that the next one gives nullptr.
    PxWchar last[] = u"xy";
    EXPECT_EQ(PxWideText(PxStringTok(last, u",")), "xy");
    EXPECT_EQ(PxStringTok(nullptr, u","), nullptr);
    PxWchar onlyDelims[] = u",,,";
    EXPECT_EQ(PxStringTok(onlyDelims, u","), nullptr);
}

TEST(PxString, SetReverseAndCaseFoldingInPlace)
{
    PxWchar w[] = u"aBc\xFF21z";
    EXPECT_EQ(PxWideText(PxStringUpr(w)), "ABC<FF21>Z");
    EXPECT_EQ(PxWideText(PxStringLwr(w)), "abc<FF21>z");
    EXPECT_EQ(PxWideText(PxStringRev(w)), "z<FF21>cba");
    PxWchar even[] = u"ab";
    EXPECT_EQ(PxWideText(PxStringRev(even)), "ba");
    PxWchar none[] = u"";
    EXPECT_EQ(PxWideText(PxStringRev(none)), "");
    PxWchar set[] = u"abcd";
    EXPECT_EQ(PxWideText(PxStringNSet(set, u'x', 2)), "xxcd");
    EXPECT_EQ(PxWideText(PxStringNSet(set, u'y', 9)), "yyyy");   // stops at the terminator
    EXPECT_EQ(PxWideText(PxStringSet(set, u'z')), "zzzz");
    EXPECT_EQ(_px_tolower(u'Q'), u'q');
    // '@' comes right before 'A' and '{' right after 'z', so these two catch a range that is off
    // by one.
    EXPECT_EQ(_px_tolower(u'@'), u'@');
    EXPECT_EQ(_px_toupper(u'q'), u'Q');
    EXPECT_EQ(_px_toupper(u'{'), u'{');

    char n[] = "aBc";
    EXPECT_STREQ(PxStringUpr(n), "ABC");
    EXPECT_STREQ(PxStringLwr(n), "abc");
    EXPECT_STREQ(PxStringRev(n), "cba");
    EXPECT_STREQ(PxStringNSet(n, '-', 2), "--a");
    EXPECT_STREQ(PxStringSet(n, '+'), "+++");
}

// Narrow texts are bytes: a Shift-JIS lead byte with its trail byte missing at
// the end is one more character, and nothing reads or writes past the zero.
TEST(PxString, NarrowLeadByteAtTheEndStaysInsideTheText)
{
    // The x and y behind the terminator are there to be found unchanged: a function that took 0x82
    // and the zero as one two-byte character would run on into them.
    char text[8] = {'a', 'b', '\x82', 0, 'x', 'y', 0, 0};
    EXPECT_EQ(PxStringLen(text), 3u);
    EXPECT_EQ(PxStringSize(text), 4u);
    EXPECT_EQ(PxStringChr(text, '\x82'), text + 2);
    EXPECT_EQ(PxStringRChr(text, 'x'), nullptr);
    EXPECT_EQ(PxStringICmp(text, "AB\x82"), 0);
    PxStringUpr(text);
    EXPECT_EQ(std::memcmp(text, "AB\x82\0xy", 6), 0);
    PxStringRev(text);
    // The literal is split because B and A are hex digits: written in one piece, the escape would
    // read on as \x82BA.
    EXPECT_EQ(std::memcmp(text, "\x82" "BA\0xy", 6), 0);
    PxStringSet(text, '*');
    EXPECT_EQ(std::memcmp(text, "***\0xy", 6), 0);

    char copy[8];
    std::memset(copy, '#', sizeof copy);
    PxStringCpy(copy, "ab\x82");
    EXPECT_EQ(std::memcmp(copy, "ab\x82\0##", 6), 0);
    // The text ends after the first byte of the pattern, so the second must be compared with the
    // terminator and fail there.
    EXPECT_EQ(_px_strstr_a("ab\x82", "\x82\x40"), nullptr);
}

// Byte by byte, as documented: a trail byte in A-Z folds like a letter.
TEST(PxString, NarrowCaseFoldingIsBytewiseOverShiftJis)
{
    // 0x83 0x41 and 0x83 0x61 are different Shift-JIS characters.
    EXPECT_EQ(PxStringICmp("\x83\x41", "\x83\x61"), 0);
    char s[] = "\x83\x41";
    PxStringLwr(s);
    // The trail byte 0x41 has become 0x61, so the text now holds the other of the two characters
    // above.
    EXPECT_EQ(s[1], 'a');
}

TEST(PxString, ByteOrderMarks)
{
    struct Case {
        std::vector<PxUint8> bytes;
        PxUint32 skip;
        PxSint32 endian;
        PxSint32 utf;
    };
    // The mark alone decides: FF FE gives 0, FE FF gives 1 and anything else -1. The bytes 41 00
    // would be a little-endian 'A', yet without a mark they are not taken for UTF-16.
    const Case cases[] = {
        {{0xFF, 0xFE, 0x41, 0x00}, 2, 0, 1},
        {{0xFE, 0xFF, 0x00, 0x41}, 2, 1, 1},
        {{0xFF, 0xFE}, 2, 0, 1},
        {{0x41, 0x00}, 0, -1, 0},
        {{0xFE, 0xFE, 0x00}, 0, -1, 0},
        {{0xFF}, 0, -1, 0},
        {{0xFE}, 0, -1, 0},
        {{0x82, 0xA0, 0x82, 0xA2}, 0, -1, 0},   // Shift-JIS text
    };
    for (const Case& c : cases) {
        const PxUint32 size = PxUint32(c.bytes.size());
        EXPECT_EQ(PxStringSkipBOM(c.bytes.data(), size), c.skip) << size;
        EXPECT_EQ(PxStringCheckUTFEndian(c.bytes.data(), size), c.endian) << size;
        EXPECT_EQ(PxStringCheckSJIS_UTF(c.bytes.data(), size), c.utf) << size;
    }
    // A mark beyond the given size does not count.
    const PxUint8 mark[2] = {0xFF, 0xFE};
    // The array holds a whole mark, but a size of 1 covers just half of it.
    EXPECT_EQ(PxStringSkipBOM(mark, 1), 0u);
    EXPECT_EQ(PxStringCheckUTFEndian(mark, 1), -1);
    EXPECT_EQ(PxStringCheckSJIS_UTF(mark, 1), 0);
}
