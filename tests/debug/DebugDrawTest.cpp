// Text at 3D points through the camera slots: printed where the point
// projects, nothing behind the camera, the print state kept.
#include "CamMgr.h"
#include "ConfigMgr.h"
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
#include "ZtPrint.h"

#include <gtest/gtest.h>

#include <cmath>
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

// At 1280 x 768 the print's screen is the sprite layer, 1360 x 768 over the
// display: a point a quarter of the view right of the centre prints a
// quarter of that screen right of its centre, where the scene shows it.
TEST(DebugPrint3D, AtAWideSizeThePrintStandsWhereTheSceneShowsThePoint)
{
    ResolutionReset();
    SetResolutionType(13);   // 1280 x 768
    ConfigMgr_Init(1280, 768);
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    CamMgrInit();
    const float tanHalf = std::tan(float(8191) / 65536.0f * 3.14159265f);
    const ZtVectorQNGL quarter = {10.0f * tanHalf * (1280.0f / 768.0f) * 0.5f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetSpace(1360, 768);
    DvDPrintSetSize(16);   // the 3-D print's size
    ZtPrint(1020, 384, "R");   // three quarters across the layer, half way down
    EXPECT_TRUE(DvDPrintPop());
    EXPECT_EQ(DebugPrint3D(&quarter, "Q", 0xFFFFFFFF), 1);
    const auto printed = DvSystemRunning::Printed();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].text, "Q");
    EXPECT_NEAR(printed[1].x, printed[0].x, 1);
    EXPECT_EQ(printed[1].y, printed[0].y);
    CamMgrExit();
    ConfigMgr_Finish();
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
