// The math layer's set-up runs in the framework's system start of every
// application built on the render system; its frame-sync stubs.
#include "DrovaneApplication.h"
#include "PxCaptureOutput.h"
#include "PxSystem.h"
#include "ZtNotify.h"
#include "ZtScalar.h"
#include "ZtSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reports success from GenerateWindow without opening anything, so that Create can run the system
// start in a test process.
class WindowlessApp : public DrovaneApplication {
public:
    WindowlessApp() : DrovaneApplication(nullptr, 0, 0, 0, 0, 0, 0, nullptr) {}
    PxBool GenerateWindow(void*) override { return PX_TRUE; }
};

}  // namespace

TEST(ZtSystem, CreateOfTheApplicationSeedsTheGenerators)
{
    // Setting a seed returns the old one, so this saves both seeds. The checks after Create put
    // them back in the same calls that read the zeros.
    const ZtUint64 keepSeed = ZtRandomSeed(0), keepSeedI = ZtRandomSeedI(0);
    PxSystemSetMathLayer(nullptr);
    {
        WindowlessApp app;
        // Set after the application is constructed and before Create, so only Create can account
        // for the zeros read below.
        ZtRandomSeed(1234);
        ZtRandomSeedI(5678);
        ASSERT_TRUE(app.Create(nullptr));
        EXPECT_EQ(ZtRandomSeed(keepSeed), 0u);
        EXPECT_EQ(ZtRandomSeedI(keepSeedI), 0u);
        PxSystemFinish();
    }
    PxSystemSetMathLayer(nullptr);
}

TEST(ZtSystem, CreateBringsUpTheNotificationWithTheFrameworksPrinter)
{
    PxSystemSetMathLayer(nullptr);
    // Takes the notification down first, so that the callback found after Create must have been
    // installed by it.
    ZtFinishNotify();
    {
        WindowlessApp app;
        ASSERT_TRUE(app.Create(nullptr));
        ASSERT_NE(ZtGetErrorMessageCallback(), nullptr);
        EXPECT_EQ(ZtGetErrorTrapLevel(), ZT_ERRORLEVEL_ERROR);
        PxCaptureOutput out;
        // Raised only after the default level has been checked, so that the report prints and
        // returns.
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        ZtNotify(ZT_ERRORLEVEL_WARNING, ZT_ERRNO_BAD_ARGUMENT);
#if PX_DEBUG
        EXPECT_EQ(out.Text(), "Zantrel warning : Bad Argument.\n");   // the table is hashed
#else
        EXPECT_EQ(out.Text(), "");
#endif
        PxSystemFinish();
    }
    PxSystemSetMathLayer(nullptr);
    // Brings the notification up again for the tests that follow.
    ZtInitNotify();
}

namespace {
// The callback is a plain function with no user pointer, so it records its calls in a static that
// the test clears first.
std::vector<ZtInterruptReason> s_reasons;
void VBlank(ZtInterruptReason reason, const ZtSystemStatus* status)
{
    s_reasons.push_back(reason);
    EXPECT_EQ(status->cpu, ZT_CPU_OUT);
}
}  // namespace

TEST(ZtSystem, FrameSyncNeverWaitsAndCallsTheVerticalBlankCallback)
{
    EXPECT_EQ(ZtGetVSyncCount(), 0u);
    EXPECT_EQ(ZtUserFrameSync(), 0);
    EXPECT_EQ(ZtGetVsyncWaitCount(), 1);
    // The count starts at 1 and is put back to 1 after the check, so later tests find the default.
    ZtSetVsyncWaitCount(3);
    EXPECT_EQ(ZtGetVsyncWaitCount(), 3);
    ZtSetVsyncWaitCount(1);
    ZtVSyncWait();   // nothing installed
    s_reasons.clear();
    _ZtSetInterruptCallbacks(VBlank, nullptr);
    ZtVSyncWait();
    // The callbacks are removed before the result is compared. The vector must hold one entry: a
    // single wait makes a single call.
    _ZtSetInterruptCallbacks(nullptr, nullptr);
    EXPECT_EQ(s_reasons, std::vector<ZtInterruptReason>{ZT_INTERRUPT_REASON_VBLANK});
    EXPECT_EQ(ZtInitSystem(), 1u);
    ZtFinishSystem();
}
