// The texture system's interface before a system is made: every query
// answers none and reports the missing system, the switches keep nothing.
#include "DvNotify.h"
#include "DvTextureSystem.h"
#include "PxCaptureOutput.h"
#include "PxHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Opens notification by itself, without starting the render system, so reports carry their text
// while no texture system exists. The trap level is raised because the reports expected here are
// errors, which stop the debug configuration at the default level.
class DvTextureSystemMissing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(_dvTextureSystemGetCurrent(), nullptr);
        _dvInitNotify();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    }
    void TearDown() override { _dvFinishNotify(); }
};

TEST_F(DvTextureSystemMissing, QueriesAnswerNoneAndReportTheMissingSystem)
{
    PxHeapStatus status{};
    // A mark: the refused status call has to leave the caller's structure alone, so the 7 must
    // still be there afterwards.
    status.total = 7;
    const struct {
        const char* name;
        std::function<bool()> answersNone;
    } cases[] = {
        {"count", [] { return _dvTextureSystemGetTextureCount() == 0; }},
        {"unit", [] { return _dvTextureSystemGetTextureUnit(0) == nullptr; }},
        {"heap", [] { return DvTextureSystemHeapGet() == nullptr; }},
        {"alloc", [] { return DvTextureSystemHeapAlloc(16) == nullptr; }},
        {"status", [&] { return !DvTextureSystemGetHeapStatus(&status) && status.total == 7; }},
        {"finish", [] { return !_dvTextureSystemFinishQNGL(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so the comparison below shows that this one call printed
        // exactly one report.
        PxCaptureOutput out;
        EXPECT_TRUE(c.answersNone());
#if PX_DEBUG   // the release configuration prints no reports
        EXPECT_EQ(out.Text(), "Drovane error : No texture system.\n");
#else
        EXPECT_EQ(out.Text(), "");
#endif
    }
}

TEST_F(DvTextureSystemMissing, SwitchesKeepNothingAndTheServerDoesNothing)
{
    PxCaptureOutput out;
    EXPECT_FALSE(DvTextureSystemSetLoadBackGroundEnable(PX_TRUE));
    EXPECT_FALSE(DvTextureSystemGetLoadBackGroundEnable());
    EXPECT_FALSE(DvTextureSystemSetLoadBackGroundCopy(PX_TRUE));
    EXPECT_FALSE(DvTextureSystemGetLoadBackGroundCopy()) << "not the copy switch's starting value";
    EXPECT_FALSE(DvTextureSystemServerExecute());
    EXPECT_FALSE(DvTextureSystemGetServerBusy());
    // The one call here that answers true: with no system there is no load left to wait for.
    EXPECT_TRUE(DvTextureSystemLoadBackGroundFlush());
    EXPECT_EQ(out.Text(), "") << "none of these reports";
}

}  // namespace
