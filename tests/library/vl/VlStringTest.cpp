// Copy-on-write string: sharing, capacities, sub-strings, Shift-JIS-aware
// searches and case changes, formatting buffer sizes, the iterator.
#include "string/VlString.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <string>
#include "PxError.h"

namespace {

// Two-byte character whose trail byte is 'a' (0x61), and one with 'A'.
constexpr char kSjisTrailA[] = "\x88\x61";
constexpr char kSjisTrailUpperA[] = "\x88\x41";

}  // namespace

// A string without text holds no value block, so _getValue() is null, yet GetBuffer() still hands
// out a readable "". Each form below must end in that state, not in an allocated block of length
// 0.
TEST(VlString, EmptyFormsHoldNoBlockAndReadAsEmptyText)
{
    VlString fromNull(static_cast<const char*>(nullptr));
    VlString fromEmpty("");
    VlString zeroLength("abc", 0);
    VlString zeroCount(0, 'x');
    // The three-argument form takes a begin and an end that is not included; begin 2 lies after
    // end 1, so nothing is taken.
    VlString backwards("abc", 2, 1);
    VlString appendedNull;
    appendedNull.Append(static_cast<const char*>(nullptr));
    // A negative size counts as nothing to append, and the string stays without a block.
    appendedNull.Append("abc", -1);
    appendedNull.Append(0, 'z');
    for (const VlString* s : {&fromNull, &fromEmpty, &zeroLength, &zeroCount, &backwards, &appendedNull}) {
        EXPECT_EQ(s->_getValue(), nullptr);
        ASSERT_NE(s->GetBuffer(), nullptr);
        EXPECT_STREQ(s->GetBuffer(), "");
        EXPECT_EQ(s->GetLength(), 0);
    }
    // Assigning zero characters drops the block the string already had instead of keeping it with
    // a length of 0.
    VlString assigned("xyz");
    assigned.Assign("abc", 0);
    EXPECT_EQ(assigned._getValue(), nullptr);
}

// refCount counts the strings that hold one block. A change must first give the changed string a
// block of its own, or the text would change under every other holder.
TEST(VlString, CopiesShareUntilOneIsChanged)
{
    VlString a("hello");
    VlString b(a);
    VlString c;
    c = a;
    ASSERT_EQ(a._getValue(), b._getValue());
    // The holders are a, b and c, by copy construction as well as by assignment.
    EXPECT_EQ(a._getValue()->refCount, 3);

    // b leaves the shared block before it grows: a and c remain on the old one (3 - 1 = 2), and b
    // is alone on the new one.
    b.Append(" world");
    EXPECT_STREQ(a.GetBuffer(), "hello");
    EXPECT_STREQ(b.GetBuffer(), "hello world");
    EXPECT_NE(a._getValue(), b._getValue());
    EXPECT_EQ(a._getValue()->refCount, 2);
    EXPECT_EQ(b._getValue()->refCount, 1);

    // A case change keeps the length but still writes to the text, so it has to detach c just as
    // Append did with b.
    c.MakeUpper();
    EXPECT_STREQ(c.GetBuffer(), "HELLO");
    EXPECT_STREQ(a.GetBuffer(), "hello");
    EXPECT_EQ(a._getValue()->refCount, 1);

    // Source and target are the same object here and the count is 1. Letting go of the old block
    // before taking the new one would free the very text being assigned.
    const VlString& same = a;
    a = same;   // self-assignment keeps the text and the count
    EXPECT_STREQ(a.GetBuffer(), "hello");
    EXPECT_EQ(a._getValue()->refCount, 1);
}

TEST(VlString, AppendToEmptySharesTheOtherBlock)
{
    VlString other("text");
    VlString empty;
    // With no text of its own the string takes a share of the other block instead of copying it,
    // hence the count of 2.
    empty.Append(other);
    EXPECT_EQ(empty._getValue(), other._getValue());
    EXPECT_EQ(other._getValue()->refCount, 2);
}

TEST(VlString, CapacityDoublesFromSixteen)
{
    // The capacity includes the terminator: 15 characters need 16 bytes and fit, 16 need 17 and go
    // to 32, and 100 need 101, which passes 16, 32 and 64 and stops at 128.
    struct Case { int length; int capacity; };
    for (Case c : {Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{31, 32}, Case{100, 128}}) {
        VlString s(c.length, 'q');
        EXPECT_EQ(s.Capacity(), c.capacity) << c.length;
    }
    VlString s(15, 'a');
    // Use this pointer only before the Append, which may replace the block it points to.
    const VlString::VlStringValue* before = s._getValue();
    EXPECT_EQ(before->workSize, 16);
    s.Append("b");
    EXPECT_EQ(s._getValue()->workSize, 32);
    EXPECT_EQ(s.GetLength(), 16);
    EXPECT_EQ(std::string(s.GetBuffer()), std::string(15, 'a') + "b");
}

TEST(VlString, AppendOfItsOwnTextSurvivesReallocation)
{
    VlString s(15, 'x');
    // The 15 characters and their terminator fill the 16 bytes, so 5 more force a larger block.
    // The old block must stay alive until the source bytes are copied out of it.
    s.Append(s.GetBuffer() + 10, 5);   // source inside the block that moves
    EXPECT_EQ(std::string(s.GetBuffer()), std::string(20, 'x'));
    VlString t("abcdefghijklmnop");
    // Source and target are one object, so the 16 characters to copy must be settled before the
    // length changes; the result is 32 characters, the text exactly twice.
    t.Append(t);
    EXPECT_STREQ(t.GetBuffer(), "abcdefghijklmnopabcdefghijklmnop");
}

TEST(VlString, SubStrings)
{
    const VlString s("abcdef");
    struct Case { VlString got; const char* want; };
    // Sizes past the end are cut to what is there, so Middle(4, 10) gives the 2 characters from
    // offset 4. A negative size or a begin at the end gives an empty text.
    const Case cases[] = {
        {s.Left(3), "abc"},       {s.Left(0), ""},         {s.Left(10), "abcdef"},
        {s.Right(2), "ef"},       {s.Right(10), "abcdef"}, {s.Right(-1), ""},
        {s.Middle(2, 3), "cde"},  {s.Middle(4, 10), "ef"}, {s.Middle(6, 2), ""},
        {VlString().Left(2), ""}, {s + "gh", "abcdefgh"}, {"<" + s, "<abcdef"},
        {s + VlString("!"), "abcdef!"},
        {VlString("abcdef", 1, 4), "bcd"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got.GetBuffer(), c.want);
    // A request that covers the whole text returns a share of the same block, not a copy;
    // Right(10) counts as such once it is cut to 6.
    EXPECT_EQ(s.Right(10)._getValue(), s._getValue());
    EXPECT_EQ(s.Left(6)._getValue(), s._getValue());
}

TEST(VlString, SubStringSizesAtTheEndsOfTheIntRange)
{
    const VlString s("abcdef");
    struct Case { int begin; int size; const char* want; };
    // Adding begin and size would overflow for {2, INT_MAX}. The size has to be limited by what
    // remains after begin, here 6 - 2 = 4 characters.
    const Case cases[] = {
        {2, INT_MAX, "cdef"}, {6, INT_MAX, ""}, {0, INT_MAX, "abcdef"}, {5, INT_MIN, ""}, {INT_MAX, 1, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(s.Middle(c.begin, c.size).GetBuffer(), c.want) << c.begin << " " << c.size;
    EXPECT_STREQ(s.Left(INT_MAX).GetBuffer(), "abcdef");
    EXPECT_STREQ(s.Right(INT_MAX).GetBuffer(), "abcdef");
}

// A range whose end lies before its begin is empty, also where end - begin
// would pass the int range.
TEST(VlString, ByteRangesAtTheEndsOfTheIntRange)
{
    struct Case { int begin; int end; };
    // For the first two pairs end - begin is INT_MIN - 1, which no int can hold, so the two ends
    // must be compared and not subtracted. The third pair is the ordinary case, -2.
    const Case cases[] = {{1, INT_MIN}, {2, INT_MIN + 1}, {3, 1}};
    for (const Case& c : cases) {
        const VlString made("abcdef", c.begin, c.end);
        EXPECT_EQ(made._getValue(), nullptr) << c.begin << " " << c.end;
        VlString appended("xy");
        appended.Append("abcdef", c.begin, c.end);
        EXPECT_STREQ(appended.GetBuffer(), "xy") << c.begin << " " << c.end;
    }
}

TEST(VlString, FindSkipsTrailBytes)
{
    // The only 'a' byte is the second half of a character, so neither search direction may report
    // it.
    const VlString trailOnly(kSjisTrailA);
    EXPECT_EQ(trailOnly.Find('a', 0), -1);
    EXPECT_EQ(trailOnly.Find("a", 0), -1);
    EXPECT_EQ(trailOnly.ReverseFind('a'), -1);

    // Positions are byte offsets: the first double-byte character is at 0 and 1, 'x' at 2, 'a' at
    // 3, the second double-byte character at 4 and 5, and the last 'a' at 6.
    const VlString mixed = VlString(kSjisTrailA) + "xa" + kSjisTrailA + "a";
    EXPECT_EQ(mixed.Find('a', 0), 3);
    EXPECT_EQ(mixed.Find('a', 4), 6);
    EXPECT_EQ(mixed.ReverseFind('a'), 6);
    // A lead byte alone matches the start of a double-byte character. The search begins at 1,
    // inside the first character, so the hit is the second one at 4.
    EXPECT_EQ(mixed.Find('\x88', 1), 4);
    EXPECT_EQ(mixed.Find("xa", 0), 2);
    EXPECT_EQ(mixed.Find("", 1), 2);   // empty text: first character start at or after 1
    EXPECT_EQ(mixed.Find(static_cast<const char*>(nullptr), 0), -1);
}

TEST(VlString, FindAndReverseFindTexts)
{
    const VlString s("abxab");
    EXPECT_EQ(s.Find("ab", 0), 0);
    EXPECT_EQ(s.Find("ab", 1), 3);
    // Both "ab" parts match the first two characters of "abc"; the one at 3 then meets the end of
    // the text, which must not count as a match.
    EXPECT_EQ(s.Find("abc", 0), -1);
    EXPECT_EQ(s.ReverseFind("ab"), 3);
    EXPECT_EQ(s.ReverseFind("zz"), -1);
    EXPECT_EQ(s.ReverseFind(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind('x'), 2);
    EXPECT_EQ(VlString().Find('a', 0), -1);
}

TEST(VlString, CaseChangesLeaveDoubleByteCharactersAlone)
{
    // The trail byte 0x61 lies in the range of lower-case letters. Changing it to 0x41 would turn
    // the character into a different one.
    VlString upper = VlString("aZ") + kSjisTrailA + "q";
    upper.MakeUpper();
    EXPECT_EQ(std::string(upper.GetBuffer()), std::string("AZ") + kSjisTrailA + "Q");

    VlString lower = VlString("Az") + kSjisTrailUpperA + "Q";
    lower.MakeLower();
    EXPECT_EQ(std::string(lower.GetBuffer()), std::string("az") + kSjisTrailUpperA + "q");
}

TEST(VlString, FormatUsesStackUpTo510Characters)
{
    VlString s;
    // A text fits when its length is at most the buffer size minus 2: 510 fits 512, while 511
    // needs the next size, 1024.
    s.Format("%s", std::string(510, 'a').c_str());
    EXPECT_EQ(s.GetLength(), 510);
    EXPECT_EQ(_vlStringLastFormatBufferSize(), 512);

    s.Format("%s", std::string(511, 'b').c_str());
    EXPECT_EQ(s.GetLength(), 511);
    EXPECT_EQ(_vlStringLastFormatBufferSize(), 1024);
    EXPECT_EQ(std::string(s.GetBuffer()), std::string(511, 'b'));

    // 1023 characters do not fit 1024 (size - 2), the retry formats the same
    // arguments again into 2048.
    s.Format("%d:%s", 7, std::string(1021, 'c').c_str());
    EXPECT_EQ(_vlStringLastFormatBufferSize(), 2048);
    EXPECT_EQ(std::string(s.GetBuffer()), "7:" + std::string(1021, 'c'));

    // The text before this call is 2 + 1021 = 1023 characters long, so the appended part starts at
    // offset 1023.
    s.AppendFormat("|%04x|", 0xbe);
    EXPECT_EQ(std::string(s.GetBuffer()).substr(1023), "|00be|");
}

TEST(VlStringIterator, WalksCharactersForwardAndBack)
{
    // Bytes: 'a' at 0, the double-byte character at 1 and 2, 'b' at 3, the terminator at 4.
    // GetNext and GetPrev return characters, while GetCurrentPos returns bytes.
    const VlString s = VlString("a") + kSjisTrailA + "b";
    VlStringIterator it;
    it.AttachString(&s);
    EXPECT_EQ(it.GetCurrentPos(), 0);
    EXPECT_EQ(it.GetType(), VL_STR_TYPE_SINGLE);
    EXPECT_EQ(it.GetNext(1), 1);
    EXPECT_EQ(it.GetCurrentPos(), 1);
    EXPECT_EQ(it.GetType(), VL_STR_TYPE_DOUBLE);
    EXPECT_STREQ(it.GetToken(), kSjisTrailA);
    EXPECT_EQ(it.GetNext(1), 1);
    EXPECT_EQ(it.GetCurrentPos(), 3);
    // The step from 'b' does move, onto the terminator, but returns 0 because no character stands
    // there. A loop on the return value therefore ends after the last character.
    EXPECT_EQ(it.GetNext(1), 0);
    EXPECT_EQ(it.GetType(), VL_STR_TYPE_NUL);
    EXPECT_EQ(it.GetNext(1), 0);
    EXPECT_EQ(it.GetCurrentPos(), 4);

    EXPECT_EQ(it.GetPrev(1), 1);
    EXPECT_EQ(it.GetCurrentPos(), 3);
    // Going back from 3 must land on the lead byte at 1, not on the trail byte at 2.
    EXPECT_EQ(it.GetPrev(1), 1);
    EXPECT_EQ(it.GetCurrentPos(), 1);
    EXPECT_EQ(it.GetPrev(1), 1);
    EXPECT_EQ(it.GetCurrentPos(), 0);
    EXPECT_EQ(it.GetPrev(1), 0);
    EXPECT_EQ(it.GetCurrentPos(), 0);

    // GetLast goes to the last character, not to the terminator behind it.
    EXPECT_EQ(it.GetLast(), 1);
    EXPECT_EQ(it.GetCurrentPos(), 3);
    VlStringIterator copy;
    copy.Copy(&it);
    EXPECT_EQ(copy.GetCurrentPos(), 3);
    EXPECT_STREQ(copy._getTextDirect(), "b");

    const VlString empty;
    it.AttachString(&empty);
    EXPECT_EQ(it.GetFirst(), 0);
    EXPECT_EQ(it.GetLast(), 0);
}

TEST(VlStringIterator, LeadByteBeforeTheTerminatorIsNotJoined)
{
    const VlString s("x\x88");
    VlStringIterator it;
    it.AttachString(&s);
    // Taking 0x88 as half of a pair would swallow the terminator and put the next position at 3,
    // beyond the text. It is treated as a single character instead.
    EXPECT_EQ(it.GetNext(1), 1);
    EXPECT_EQ(it.GetType(), VL_STR_TYPE_SINGLE);
    EXPECT_EQ(it.GetNext(1), 0);
    EXPECT_EQ(it.GetCurrentPos(), 2);   // stopped on the terminator, not past it
    EXPECT_EQ(s.Find('\x88', 0), 1);
}

#if PX_DEBUG
TEST(VlStringDeathTest, MakeSJISStopsWithItsMessage)
{
    _pxErrorSystemInit();   // messages to standard error
    VlString s("a");
    // EXPECT_DEATH runs the call in a child process and matches its error output; the (.|\n)* part
    // lets further lines stand between the message and the trap line.
    EXPECT_DEATH(s.MakeSJIS(), "VlString::MakeSJIS\\(\\) is not support yet\\.\\.\\.(.|\n)*PxErrorTrap: Stop @ ");
}
#endif
