// The render engine's error report: texts, the number form, the trap level
// and the release configuration's silence.
#include "DvNotify.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

// Both the error system and the notifier are set up anew for each test, so a test starts at trap
// level ERROR with the texts loaded, whatever the one before it changed.
class DvNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _pxErrorSystemInit();
        _dvInitNotify();
    }
    // One test finishes the notifier and another raises the trap level; initialising again undoes
    // both for whatever runs next in the process.
    void TearDown() override { _dvInitNotify(); }
};

}  // namespace

TEST_F(DvNotifyTest, InitSetsTheTrapLevelToError)
{
    DvNotifySetTrapLevel(DV_ERRORLEVEL_NONE);
    _dvInitNotify();
    EXPECT_EQ(DvNotifyGetTrapLevel(), DV_ERRORLEVEL_ERROR);
}

#if PX_DEBUG

TEST_F(DvNotifyTest, TextsOfTheTable)
{
    // Numbers without a text (500, 120, 0, -31) fall back to the number itself. Level NONE has an
    // empty level word, which leaves the two spaces before its colon.
    const struct {
        DvErrorLevel level;
        PxSint32 number;
        const char* text;
    } kCases[] = {
        {DV_ERRORLEVEL_WARNING, 14, "Drovane warning : Bad callback ID.\n"},
        {DV_ERRORLEVEL_NOTE, 500, "Drovane note : 500\n"},
        {DV_ERRORLEVEL_NONE, DV_ERRNO_NOT_IMPLEMENTED, "Drovane  : Not implemented function.\n"},
        {DV_ERRORLEVEL_NOTE, 1, "Drovane note : Graphics System Heap is not ready.\n"},
        {DV_ERRORLEVEL_NOTE, 33, "Drovane note : Texture surface allocation failed.\n"},   // chain of 1
        {DV_ERRORLEVEL_NOTE, 92, "Drovane note : Use volume declarations was too much.(max 8)\n"},
        {DV_ERRORLEVEL_NOTE, 120, "Drovane note : 120\n"},
        {DV_ERRORLEVEL_NOTE, 0, "Drovane note : 0\n"},
        {DV_ERRORLEVEL_NOTE, -31, "Drovane note : -31\n"},
    };
    for (const auto& c : kCases) {
        PxCaptureOutput out;
        DvNotify(c.level, DvErrno(c.number));
        EXPECT_EQ(out.Text(), c.text) << c.number;
    }
}

TEST_F(DvNotifyTest, EveryNumberOfTheTableFindsItsText)
{
    // The check is only that the number form does not come out, so a new error number without a
    // text fails here without its wording being listed.
    for (PxSint32 n = 1; n < DV_ERRNO_MAX; ++n) {
        PxCaptureOutput out;
        DvNotify(DV_ERRORLEVEL_NOTE, DvErrno(n));
        EXPECT_NE(out.Text(), "Drovane note : " + std::to_string(n) + "\n") << n;
    }
}

TEST_F(DvNotifyTest, BeforeInitAndAfterFinishReportsTakeTheNumberForm)
{
    _dvFinishNotify();
    PxCaptureOutput out;
    DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_CALLBACK_BAD_ID);
    EXPECT_EQ(out.Text(), "Drovane warning : 14\n");
}

TEST_F(DvNotifyTest, TrapLevelDecidesTheStop)
{
    // The stop kills the process, so the call runs in a child process and its stderr is matched as
    // a regular expression.
    EXPECT_EXIT(DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJMANAGER_MISSING), testing::KilledBySignal(SIGTRAP),
                "Drovane error : No object manager.\n");
    // With the trap level at MAX even a FATAL report prints and returns, so this half can run in
    // the test process itself.
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_UNEXPECTED_ERROR);
    EXPECT_EQ(out.Text(), "Drovane fatal error : Unexpected system error.\n");
}

#else

TEST_F(DvNotifyTest, ReleasePrintsNothingAndNeverStops)
{
    PxCaptureOutput out;
    DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_UNEXPECTED_ERROR);
    DvNotify(DV_ERRORLEVEL_ERROR, DvErrno(500));
    EXPECT_EQ(out.Text(), "");
}

#endif
