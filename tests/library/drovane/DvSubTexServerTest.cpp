// The process' sub-texture server: which calls need it, and what the debug
// configuration does when it is missing or made twice.
#include "PxError.h"
#include "harw/DvSubTexServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

// Takes the process-wide server through its life: the clearing calls run while there is none,
// kp4TexInit makes it, kp4TexExit takes it away, and checks of _kp4TexGetServer mark the steps
// between. The debug-only test after it starts from the same empty state and expects each of its
// cases to end in an assertion.
TEST(DvSubTexServer, ClearingCallsNeedNoServer)
{
    ASSERT_EQ(_kp4TexGetServer(), nullptr);
    kp4TexDelete(7);
    kp4TexDebugDisp(0, 0);
    kp4TexFlush();
    kp4TexInit();
    ASSERT_NE(_kp4TexGetServer(), nullptr);
    EXPECT_EQ(kp4TexIsActive(), QNE_FALSE);
    // Nothing was ever queued under 7, and such a texture counts as ready.
    EXPECT_EQ(kp4TexIsReady(7), QNE_TRUE);
    kp4TexExec();   // an empty queue spends the step
    kp4TexExit();
    EXPECT_EQ(_kp4TexGetServer(), nullptr);
}

#if PX_DEBUG
TEST(DvSubTexServer, CallsWithoutTheServerStopTheDebugConfiguration)
{
    ASSERT_EQ(_kp4TexGetServer(), nullptr);
    const struct {
        const char*           name;
        std::function<void()> call;
    } cases[] = {
        {"exit", [] { kp4TexExit(); }},
        {"exec", [] { kp4TexExec(); }},
        {"set active", [] { kp4TexSetActive(QNE_TRUE); }},
        {"is active", [] { kp4TexIsActive(); }},
        {"set step", [] { kp4TexSetStep(8); }},
        {"is ready", [] { kp4TexIsReady(1); }},
        {"image", [] { kp4TexTexImage2D(1, 0x0DE1, 0, 0x8058, 4, 4, 0, 0x80E1, 0x1401, 4, nullptr); }},
        {"compressed image", [] { kp4TexCompressedTexImage2D(1, 0x0DE1, 0, 0x83F1, 4, 4, 0, 4, nullptr); }},
        {"second init",
         [] {
             kp4TexInit();
             kp4TexInit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_EXIT runs this in a child process, so the server made by the second init case
        // never reaches the parent.
        auto stop = [&] {
            PxErrorSetOutputMode(PX_ERROR_OUTPUT_STDERR);
            c.call();
        };
        EXPECT_EXIT(stop(), testing::KilledBySignal(SIGTRAP), "^Assertion failed.\n$");
    }
}
#endif
