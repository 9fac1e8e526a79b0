// The item kinds' value steps and text edits: limits, wrap-around of the
// sums, angles, fixed-point scales, step pointers and the text buffer's bounds.
#include "DebugMenuItems.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

TEST(DebugMenuAdjusters, IntegerStepsStopAtTheLimitsAlsoWhenTheSumWraps)
{
    struct Case {
        int start, lower, upper, multiplier;
        unsigned fast;
        int want;
    };
    const Case cases[] = {
        {10, 0, 10, 1, 0, 10},                  // at the upper limit
        {10, 0, 10, 1000, 1, 10},               // with rate 1000 and the fast factor
        {0, 0, 10, -1000, 1, 0},                // at the lower limit downwards
        {5, 0, 10, 2, 0, 7},
        {5, 0, 10, 1, 1, 10},                   // fast: 16 a step
        {INT_MAX - 1, INT_MIN, INT_MAX, 1000, 1, INT_MAX},   // the sum wraps: the upper limit
        {INT_MIN + 1, INT_MIN, INT_MAX, -1000, 1, INT_MIN},  // and downwards the lower one
    };
    for (const Case& c : cases) {
        int value = c.start;
        DebugMenuAdjustInt item("i", &value, c.lower, c.upper, "%d", nullptr, nullptr);
        item.valueAdjust(c.multiplier, c.fast);
        EXPECT_EQ(value, c.want) << c.start << " " << c.multiplier;
    }
}

TEST(DebugMenuAdjusters, SmallKindsAnglesFloatsAndFixedPoint)
{
    unsigned short angle = 65535;
    DebugMenuAdjustUShortA a("a", &angle, 0, 100, "%u", nullptr, nullptr);
    a.valueAdjust(1, 0);
    EXPECT_EQ(angle, 0);   // angles wrap, limits or not
    char text[128];
    a.valueText(text, sizeof text);
    EXPECT_STREQ(text, "0");

    unsigned short us = 65530;
    DebugMenuAdjustUShort u("u", &us, 10, 65535, "%u", nullptr, nullptr);
    u.valueAdjust(1, 1);
    EXPECT_EQ(us, 65535);   // 16 more would wrap: the upper limit
    u.valueAdjust(-1000, 1);
    EXPECT_EQ(us, 65535 - 16000);
    us = 20;
    u.valueAdjust(-1, 1);
    EXPECT_EQ(us, 10);   // 16 down would pass the lower limit

    unsigned char uc = 100;
    DebugMenuAdjustUChar c("c", &uc, 0, 255, "%u", nullptr, nullptr);
    c.valueAdjust(1000, 0);   // 1000 mod 256 = 232, read as -24: downwards
    EXPECT_EQ(uc, 76);
    uc = 10;
    c.valueAdjust(1000, 0);   // 24 down wraps past 0 to 242: the lower limit
    EXPECT_EQ(uc, 0);
    uc = 250;
    c.valueAdjust(1, 1);   // 16 up wraps to 10: the upper limit
    EXPECT_EQ(uc, 255);

    float step = 0.5f, f = 1.0f;
    DebugMenuAdjustFloat fl("f", &f, 0.0f, &step, -10.0f, 10.0f, "%4.1f", nullptr, nullptr);
    fl.valueAdjust(1, 0);
    EXPECT_FLOAT_EQ(f, 1.5f);
    step = 2.0f;   // read again at the next step
    fl.valueAdjust(1, 1);
    EXPECT_FLOAT_EQ(f, 10.0f);   // 1.5 + 20 clamped

    int fix = 0;
    DebugMenuAdjustFixS32 fx("x", &fix, 8, 0.5f, -100.0f, 100.0f, "%5.2f", nullptr, nullptr);
    fx.valueAdjust(1, 0);
    EXPECT_EQ(fix, 128);
    fx.valueAdjust(1, 1);
    EXPECT_EQ(fix, 128 + 1280);
    fx.valueText(text, sizeof text);
    EXPECT_STREQ(text, " 5.50");
    signed char small = 0;
    DebugMenuAdjustFixS8 f8("s", &small, 4, 1.0f, -8.0f, 7.9375f, "%f", nullptr, nullptr);
    f8.valueAdjust(100, 0);
    EXPECT_EQ(small, 127);   // 7.9375 x 16

    // A 16.16 value past 2^24 keeps its low bit through a step and its text.
    int wide = 300 * 65536 + 1;
    DebugMenuAdjustFixS32 fw("w", &wide, 16, 0.5f, -1000.0f, 1000.0f, "%.6f", nullptr, nullptr);
    fw.valueAdjust(1, 0);
    EXPECT_EQ(wide, 300 * 65536 + 1 + 32768);
    fw.valueAdjust(-1, 1);
    EXPECT_EQ(wide, 295 * 65536 + 32768 + 1);
    fw.valueText(text, sizeof text);
    EXPECT_STREQ(text, "295.500015");
}

TEST(DebugMenuAdjusters, ThePostFunctionRunsEveryFrameTheItemStaysEntered)
{
    // Without decide held the adjuster is left at once: no post call.
    int value = 0, calls = 0;
    DebugMenuAdjustInt item("i", &value, 0, 9, "%d", [](void* n) { ++*static_cast<int*>(n); }, &calls);
    DebugMenuContext ctx;
    EXPECT_TRUE(item.select(ctx));
    EXPECT_FALSE(item.process(ctx));
    EXPECT_EQ(calls, 0);
}

TEST(DebugMenuText, TheBufferBoundsInsertionsDeletionsAndCursor)
{
    char text[8] = "ab";
    DebugMenuString s("t", text, sizeof text, "abc");
    DebugMenuContext ctx;
    ASSERT_TRUE(s.select(ctx));
    s.valueAdjust(5, 1);   // the cursor right: the text padded with the set's first letter
    EXPECT_STREQ(text, "abaaa");
    EXPECT_EQ(s.m_cursorPos, 5);
    s.addLetter();         // on the terminator: appends the first letter; the cursor stays
    EXPECT_STREQ(text, "abaaaa");
    s.valueAdjust(1, 0);   // the letter under the cursor: 'a' -> 'b'
    EXPECT_STREQ(text, "abaaab");
    s.addLetter();         // the letter under the cursor doubles
    EXPECT_STREQ(text, "abaaabb");
    s.addLetter();         // full: 7 letters in 8 bytes
    s.valueAdjust(10, 1);
    EXPECT_STREQ(text, "abaaabb");
    EXPECT_EQ(s.m_cursorPos, 7);
    s.valueAdjust(1, 0);   // a letter change on the terminator of a full text does nothing
    EXPECT_STREQ(text, "abaaabb");
    s.deleteLetter();      // on the terminator: the last letter goes
    EXPECT_STREQ(text, "abaaab");
    EXPECT_EQ(s.m_cursorPos, 6);
    s.valueAdjust(1, 0);   // on the terminator of a shorter text: it grows
    EXPECT_STREQ(text, "abaaabb");
    s.valueAdjust(-7, 1);
    s.valueAdjust(-1, 0);  // 'a' - 1 wraps to 'c'
    EXPECT_STREQ(text, "cbaaabb");
    s.deleteLetter();
    EXPECT_STREQ(text, "baaabb");
}

TEST(DebugMenuToggles, BitsAndValuesFlipAndReadBack)
{
    PxUint32 bits = 0;
    DebugMenuToggleBit bit("b", &bits, 33);   // bit 33 is bit 1
    bit.toggle();
    EXPECT_EQ(bits, 2u);
    EXPECT_TRUE(bit.isTrue());
    short s = 5;
    DebugMenuToggleShort sh("s", &s);
    EXPECT_TRUE(sh.isTrue());
    sh.toggle();
    EXPECT_EQ(s, 0);
    sh.toggle();
    EXPECT_EQ(s, 1);
}
