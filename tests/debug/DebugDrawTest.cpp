// Text at 3D points through the camera slots: printed where the point
// projects, nothing behind the camera, the print state kept.
#include "CamMgr.h"
#include "DebugDispMenu.h"
#include "DvCamera.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "DvNotify.h"
#include "DvSystem.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "QmkSystem.h"
#include "Resolution.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DebugPrint3D, APointInFrontPrintsAtItsProjectionAndOneBehindPrintsNothing)
{
    ResolutionReset();
    SetResolutionType(1);   // 640 x 480
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    CamMgrInit();
    const ZtVectorQNGL centre = {0.0f, 0.0f, 0.0f, 1.0f}, behind = {0.0f, 0.0f, 50.0f, 1.0f};
    DvDPrintSetColor(0xFF123456);
    EXPECT_EQ(DebugPrint3D(&behind, "X", 0xFFFFFFFF), 0);
    EXPECT_TRUE(DvSystemRunning::Printed().empty());
    EXPECT_EQ(DvDPrintGetColor(), 0xFF123456u);
    EXPECT_EQ(DebugPrint3D(&centre, 42, 0xFFFF0000, 8), 1);
    const auto printed = DvSystemRunning::Printed();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, "42");
    EXPECT_NEAR(printed[0].x, 320, 8);   // the camera looks at the origin: the screen's centre
    EXPECT_NEAR(printed[0].y, 240, 8);
    EXPECT_EQ(DvDPrintGetColor(), 0xFF123456u);   // the print state is restored
    CamMgrExit();
    ResolutionReset();
}

// Without entry work for its own record the print leaves the caller's
// saved settings on the stack.
TEST(DebugPrint3D, AFailedPushLeavesTheCallersRecord)
{
    ResolutionReset();
    SetResolutionType(1);
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    CamMgrInit();
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    PxCaptureOutput out;
    DvDPrintSetColor(0xFF123456);
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetColor(0xFF654321);
    while (DvSystemGetEntryWork(16)) {
    }
    const ZtVectorQNGL centre = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(DebugPrint3D(&centre, "X", 0xFFFF0000), 1);
    EXPECT_TRUE(DvDPrintPop());
    EXPECT_EQ(DvDPrintGetColor(), 0xFF123456u);
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
    CamMgrExit();
    ResolutionReset();
}

// The sphere is three wire circles about its centre, all three in the one
// colour asked for, with the environment's colour and matrix kept.
TEST(DebugDrawSphere, ThreeCirclesInTheOneColourAskedFor)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    std::vector<unsigned char> runtime(4 << 20);
    QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
    DvEnv* env = new DvEnv(64);
    DvEnvSet(env);
    env->SetPrimitiveColor(0xFF123456u);
    const ZtVectorQNGL centre = {1.0f, 2.0f, 3.0f, 1.0f};
    DebugDrawSphere(centre, 0xFF00FF00u, 2.0f);
    ASSERT_EQ(env->GetEntryNum(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* rec = static_cast<const DvEnvEntryPrimitive*>(env->_getEntry(i)->_getDrawBuffer());
        EXPECT_EQ(rec->_dv_prim_color, 0xFF00FF00u) << i;
    }
    EXPECT_EQ(env->GetPrimitiveColor(), 0xFF123456u);
    DvEnvSet(nullptr);
    delete env;
    QmkExitQuillmarkSystem();
}
