// The math layer's error report: texts, the number form, the callbacks, the
// trap level and the release configuration's silence.
#include "ZtNotify.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string s_message;
std::vector<std::pair<ZtErrorLevel, ZtErrno>> s_errors;

int Message(const char* text)
{
    s_message += text;
    return 0;
}

void Error(ZtErrorLevel level, ZtErrno number) { s_errors.emplace_back(level, number); }

class ZtNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZtInitNotify();
        s_message.clear();
        s_errors.clear();
    }
    void TearDown() override { ZtInitNotify(); }
};

}  // namespace

TEST_F(ZtNotifyTest, InitRestoresTheDefaults)
{
    ZtSetErrorTrapLevel(ZT_ERRORLEVEL_FATAL);
    ZtSetErrorMessageCallback(Message);
    ZtSetErrorCallback(Error);
    ZtInitNotify();
    EXPECT_EQ(ZtGetErrorTrapLevel(), ZT_ERRORLEVEL_ERROR);
    EXPECT_EQ(ZtGetErrorMessageCallback(), nullptr);
    EXPECT_EQ(ZtGetErrorCallback(), nullptr);
}

TEST_F(ZtNotifyTest, ErrorCallbackHearsEveryReportInBothConfigurations)
{
    ZtSetErrorCallback(Error);
    ZtSetErrorMessageCallback(Message);
    ZtNotify(ZT_ERRORLEVEL_NOTE, ZT_ERRNO_BAD_HANDLE);
    ZtNotify(ZT_ERRORLEVEL_WARNING, ZtErrno(99));
    const std::vector<std::pair<ZtErrorLevel, ZtErrno>> want = {{ZT_ERRORLEVEL_NOTE, ZT_ERRNO_BAD_HANDLE},
                                                                {ZT_ERRORLEVEL_WARNING, ZtErrno(99)}};
    EXPECT_EQ(s_errors, want);
}

#if PX_DEBUG

TEST_F(ZtNotifyTest, TextsOfTheTable)
{
    ZtSetErrorMessageCallback(Message);
    const struct {
        ZtErrorLevel level;
        ZtSint32 number;
        const char* text;
    } kCases[] = {
        {ZT_ERRORLEVEL_WARNING, ZT_ERRNO_BAD_ARGUMENT, "Zantrel warning : Bad Argument.\n"},
        {ZT_ERRORLEVEL_NOTE, 1, "Zantrel note : Bad compiler setting.\n"},
        {ZT_ERRORLEVEL_NOTE, 40, "Zantrel note : Doublebuffer clushed.\n"},
        {ZT_ERRORLEVEL_NONE, 69, "Zantrel  : Zantrel Buffer is not enough.\n"},
        {ZT_ERRORLEVEL_WARNING, 33, "Zantrel warning : Doublebuffer re-enter.\n"},   // shares a bucket with 1
        {ZT_ERRORLEVEL_NOTE, 70, "Zantrel note : 70\n"},                            // the end entry has no text
        {ZT_ERRORLEVEL_NOTE, 0, "Zantrel note : 0\n"},
        {ZT_ERRORLEVEL_NOTE, -5, "Zantrel note : -5\n"},
    };
    for (const auto& c : kCases) {
        s_message.clear();
        ZtNotify(c.level, ZtErrno(c.number));
        EXPECT_EQ(s_message, c.text) << c.number;
    }
}

TEST_F(ZtNotifyTest, EveryNumberOfTheTableFindsItsText)
{
    ZtSetErrorMessageCallback(Message);
    for (ZtSint32 n = 1; n < ZT_ERRNO_MAX; ++n) {
        s_message.clear();
        ZtNotify(ZT_ERRORLEVEL_NOTE, ZtErrno(n));
        EXPECT_NE(s_message, "Zantrel note : " + std::to_string(n) + "\n") << n;
        EXPECT_EQ(s_message.back(), '\n');
    }
}

TEST_F(ZtNotifyTest, WithoutACallbackTheTextGoesToStandardError)
{
    testing::internal::CaptureStderr();
    ZtNotify(ZT_ERRORLEVEL_WARNING, ZT_ERRNO_BAD_ARGUMENT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zantrel warning : Bad Argument.\n");
    ZtSetErrorMessageCallback(Message);
    testing::internal::CaptureStderr();
    ZtNotify(ZT_ERRORLEVEL_WARNING, ZT_ERRNO_BAD_ARGUMENT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s_message, "Zantrel warning : Bad Argument.\n");
}

TEST_F(ZtNotifyTest, BeforeInitAndAfterFinishReportsTakeTheNumberForm)
{
    ZtSetErrorMessageCallback(Message);
    ZtFinishNotify();
    ZtNotify(ZT_ERRORLEVEL_NOTE, ZT_ERRNO_BAD_ARGUMENT);
    EXPECT_EQ(s_message, "Zantrel note : 54\n");
}

TEST_F(ZtNotifyTest, TrapLevelDecidesTheStop)
{
    EXPECT_EXIT(ZtNotify(ZT_ERRORLEVEL_ERROR, ZtErrno(99)), testing::KilledBySignal(SIGTRAP), "Zantrel error : 99\n");
    ZtSetErrorTrapLevel(ZT_ERRORLEVEL_FATAL);
    ZtSetErrorMessageCallback(Message);
    ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_HANDLE);
    EXPECT_EQ(s_message, "Zantrel error : Bad handle.\n");
    EXPECT_EXIT(ZtNotify(ZT_ERRORLEVEL_FATAL, ZT_ERRNO_BAD_HANDLE), testing::KilledBySignal(SIGTRAP), "");
}

#else

TEST_F(ZtNotifyTest, ReleasePrintsNothingAndNeverStops)
{
    ZtSetErrorMessageCallback(Message);
    testing::internal::CaptureStderr();
    ZtNotify(ZT_ERRORLEVEL_FATAL, ZT_ERRNO_BAD_HANDLE);
    ZtSetErrorMessageCallback(nullptr);
    ZtNotify(ZT_ERRORLEVEL_FATAL, ZtErrno(99));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s_message, "");
}

#endif
