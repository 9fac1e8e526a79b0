// The debug print's settings stack: a push saves colour and cell size for the
// frame, a pop gives them back; a pop of nothing and a push left open at the
// frame's end are reported (the debug build's texts; release says nothing).
#include "DvDPrint.h"
#include "DvNotify.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DvDPrintStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(render_.Ok());
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);   // reported, not stopped
        DvDPrintSetColor(0xFF102030u);
        DvDPrintSetWidth(8);
        DvDPrintSetHeight(12);
    }
    void TearDown() override { DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR); }

    static std::string Reported(const char* text) { return PX_DEBUG ? std::string(text) : std::string(); }

    DvSystemRunning render_;
};

}  // namespace

TEST_F(DvDPrintStack, APopGivesBackWhatThePushSaved)
{
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetColor(0xFFFF0000u);
    DvDPrintSetWidth(16);
    DvDPrintSetHeight(24);
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetColor(0xFF00FF00u);
    EXPECT_TRUE(DvDPrintPop());
    EXPECT_EQ(DvDPrintGetColor(), 0xFFFF0000u);
    EXPECT_EQ(DvDPrintGetWidth(), 16);
    EXPECT_TRUE(DvDPrintPop());
    EXPECT_EQ(DvDPrintGetColor(), 0xFF102030u);
    EXPECT_EQ(DvDPrintGetWidth(), 8);
    EXPECT_EQ(DvDPrintGetHeight(), 12);
    PxCaptureOutput out;
    render_.NextFrame();
    EXPECT_EQ(out.Text(), "") << "an emptied stack leaves nothing to report";
}

TEST_F(DvDPrintStack, APopOfNothingIsReportedAndChangesNothing)
{
    PxCaptureOutput out;
    EXPECT_FALSE(DvDPrintPop());
    EXPECT_EQ(out.Text(), Reported("Drovane error : Debug print stack was underflowed.\n"));
    EXPECT_EQ(DvDPrintGetColor(), 0xFF102030u);
    EXPECT_EQ(DvDPrintGetWidth(), 8);
    EXPECT_EQ(DvDPrintGetHeight(), 12);
}

TEST_F(DvDPrintStack, APushLeftOpenIsReportedOnceAndTheNextFrameStartsEmpty)
{
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetColor(0xFFFF0000u);
    PxCaptureOutput out;
    render_.NextFrame();
    EXPECT_EQ(out.Text(), Reported("Drovane error : Debug print system find some remaining stack.\n"));
    render_.NextFrame();
    EXPECT_EQ(out.Text(), Reported("Drovane error : Debug print system find some remaining stack.\n")) << "once";
    EXPECT_FALSE(DvDPrintPop()) << "the record of the frame before is gone";
    EXPECT_EQ(DvDPrintGetColor(), 0xFFFF0000u);
}
