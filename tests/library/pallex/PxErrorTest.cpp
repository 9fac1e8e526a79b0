/*
 * Checks the exact text and return values of the print and error layer at chosen output levels.
 * Most tests hold a PxCaptureOutput, which collects the text through the output callback, and
 * compare its whole content; the console test reads stderr as well. Output level, mode and
 * callback are shared by the whole process, so a test that depends on them sets them or calls
 * _pxErrorSystemInit first. Traps and assertions are tested by a child process that dies in debug
 * builds, and by plain calls in release builds.
 */
#include "PxCaptureOutput.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

struct PrintCase {
    const char* name;
    PxErrorOutputLevel level;
    int which;  // 0 Print, 1 LogPrint, 2 Fatal, 3 Error, 4 Error with code
    PxSint32 code;
    const char* expected;
};

class PxErrorPrintTable : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PxErrorPrintTable, WritesExactBytes)
{
    const PrintCase& c = GetParam();
    PxCaptureOutput out;
    PxErrorSetOutputLevel(c.level);
    switch (c.which) {
    case 0: PxPrint("%s", "x.dat"); break;
    case 1: PxLogPrint("%s", "x.dat"); break;
    case 2: PxErrorPrintFatal("%s", "x.dat"); break;
    case 3: PxErrorPrint("%s", "x.dat"); break;
    // The overload that takes a code first; c.code is read only here, so the other rows leave it
    // 0.
    default: PxErrorPrint(c.code, "%s", "x.dat"); break;
    }
    EXPECT_EQ(out.Text(), c.expected) << c.name;
}

// A message appears when the level is at or above its own: the log line passes at INFO and is
// dropped at ERROR, while plain print ignores the level and adds no newline. Codes 1 to 4 have
// names, and others fall back to the number, as in "Code -2". Tests are named by index because the
// row names contain spaces, which googletest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Levels, PxErrorPrintTable,
    ::testing::Values(
        PrintCase{"print at none", PX_ERROR_LEVEL_NONE, 0, 0, "x.dat"},
        PrintCase{"log at info", PX_ERROR_LEVEL_INFO, 1, 0, "x.dat\n"},
        PrintCase{"log at error", PX_ERROR_LEVEL_ERROR, 1, 0, ""},
        PrintCase{"fatal at fatal", PX_ERROR_LEVEL_FATAL, 2, 0, "00000000/x.dat\n"},
        PrintCase{"fatal at none", PX_ERROR_LEVEL_NONE, 2, 0, ""},
        PrintCase{"error at error", PX_ERROR_LEVEL_ERROR, 3, 0, "00000000/x.dat\n"},
        PrintCase{"error at fatal", PX_ERROR_LEVEL_FATAL, 3, 0, ""},
        PrintCase{"code 1", PX_ERROR_LEVEL_ALL, 4, 1, "00000000/Memory Allocation: x.dat\n"},
        PrintCase{"code 2", PX_ERROR_LEVEL_ALL, 4, 2, "00000000/File Open: x.dat\n"},
        PrintCase{"code 3", PX_ERROR_LEVEL_ALL, 4, 3, "00000000/File Read: x.dat\n"},
        PrintCase{"code 4", PX_ERROR_LEVEL_ALL, 4, 4, "00000000/File Write: x.dat\n"},
        PrintCase{"code 5 is the end mark", PX_ERROR_LEVEL_ALL, 4, 5, "00000000/Code 5: x.dat\n"},
        PrintCase{"code 9", PX_ERROR_LEVEL_ALL, 4, 9, "00000000/Code 9: x.dat\n"},
        PrintCase{"negative code", PX_ERROR_LEVEL_ALL, 4, -2, "00000000/Code -2: x.dat\n"}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return "case" + std::to_string(info.index); });

TEST(PxError, DefaultsAfterInit)
{
    _pxErrorSystemInit();
    EXPECT_EQ(PxErrorGetOutputMode(), 1u);
    EXPECT_EQ(PxErrorGetOutputLevel(), PX_ERROR_LEVEL_ALL);
    EXPECT_EQ(PxErrorGetOutputCallback(), nullptr);
    EXPECT_EQ(PxErrorGetRandom(), 0u);
}

TEST(PxError, LowWriterResultFollowsTheCallbackSink)
{
    PxCaptureOutput out;
    EXPECT_EQ(_pxLogPrintLow("a"), 7);  // the callback's result
    PxErrorSetOutputCallback(nullptr);
    EXPECT_EQ(_pxLogPrintLow("b"), 1);  // callback sink selected, none registered
    PxErrorSetOutputMode(0);
    EXPECT_EQ(_pxLogPrintLow("c"), 0);
    EXPECT_EQ(out.Text(), "a");
}

// The console gets UTF-8: Shift-JIS text is converted, UTF-8 and ASCII pass
// as they are; the callback sink keeps the system's own bytes.
TEST(PxError, TheConsoleShowsShiftJisAsUtf8)
{
    const struct {
        const char* text;
        const char* console;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"(3\x8Ds\x96\xDA):", "(3\xE8\xA1\x8C\xE7\x9B\xAE):"},                          // (3行目):
        {"\x83\x65\x83\x58\x83\x67", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},      // テスト
        {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
        {"a\\b", "a\\b"},
        {"cut \x83", "cut ?"},
    };
    for (const auto& c : cases) {
        // Init leaves no callback registered, so the first print reaches stderr. The capture is
        // created only after that text has been read.
        _pxErrorSystemInit();
        testing::internal::CaptureStderr();
        PxPrint("%s", c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.console) << c.text;
        PxCaptureOutput out;
        PxPrint("%s", c.text);
        EXPECT_EQ(out.Text(), c.text);
    }
}

TEST(PxError, TextIsNeverUsedAsAFormat)
{
    PxCaptureOutput out;
    // The argument itself contains conversions; a second formatting pass would read arguments that
    // were not passed.
    PxPrint("%s", "100%d %s");
    EXPECT_EQ(out.Text(), "100%d %s");
}

TEST(PxError, OverlongMessageIsCutAtTheBuffer)
{
    PxCaptureOutput out;
    const std::string big(5000, 'a');
    PxPrint("%s", big.c_str());
    // 1023 characters are what a 1024-byte buffer holds beside its terminating zero.
    EXPECT_EQ(out.Text(), std::string(1023, 'a'));
}

#if PX_DEBUG
TEST(PxErrorDeathTest, TrapPrintsSourceAndLine)
{
    // The path must directly follow "Stop @ ", so a build that puts absolute paths in the message
    // fails here.
    EXPECT_DEATH(PX_TRAP(), "PxErrorTrap: Stop @ tests/library/pallex/PxErrorTest.cpp:[0-9]+ \n");
}

TEST(PxErrorDeathTest, AssertionPrintsExpressionFileAndLine)
{
    // The assertion writes to standard output; route it to stderr for the matcher.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            int value = 3;
            PX_ASSERT(value == 4);
        },
        "ASSERT! \"value == 4\" on file tests/library/pallex/PxErrorTest.cpp, [0-9]+ line.\nAssertion failed.\n");
}
#else
TEST(PxError, TrapsAreCompiledOutInRelease)
{
    int value = 3;
    PX_ASSERT(value == 4);
    PX_TRAP();
    // PX_VERIFY still yields the value of its expression in release, so 3 == 4 gives false without
    // stopping.
    EXPECT_FALSE(PX_VERIFY(value == 4));
}
#endif
