// Managers below the debug menu register their items through the flat
// interface: the items are in the menu, change what they say, and go with
// their manager.
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"

#include <gtest/gtest.h>

namespace {

struct DebugMenuSeams : ::testing::Test {
    void SetUp() override { DebugMenuInit(); }
    void TearDown() override { DebugMenuDestroy(); }
    // What the menu does in the frame after a decide on the item.
    static void Decide(const char* menu, const char* item)
    {
        DebugMenuItem* it = FindMenuItem(menu, item);
        ASSERT_NE(it, nullptr) << menu << "|" << item;
        ASSERT_TRUE(it->select(*g_pDebugMenuContext));
        it->process(*g_pDebugMenuContext);
    }
};

}  // namespace

TEST_F(DebugMenuSeams, TheFrameRateMenuSwitchesTheDisplaysAndGoesWithTheManager)
{
    FrameRateMgr_InitVideoRate();
    for (const char* item : {"Display FPS", "Display FPS Graph", "Display Debug", "WaitFrame", "MaxSkip"})
        EXPECT_NE(FindMenuItem("FrameRate", item), nullptr) << item;
    EXPECT_NE(FindMenuItem("FrameRate|MinFtick", "15"), nullptr);
    EXPECT_NE(FindMenuItem("FrameRate|MaxFtick", "50"), nullptr);
    Decide("FrameRate|MaxFtick", "40");
    Decide("FrameRate|MinFtick", "10");
    EXPECT_EQ(FrameRateMgr_GetConfig()->m_wMaxFtick, 40u);
    EXPECT_EQ(FrameRateMgr_GetConfig()->m_wMinFtick, 10u);
    auto* maxSkip = dynamic_cast<DebugMenuAdjustInt*>(FindMenuItem("FrameRate", "MaxSkip"));
    ASSERT_NE(maxSkip, nullptr);
    maxSkip->valueAdjust(100, 0);
    EXPECT_EQ(*maxSkip->m_pValue, 10);
    FrameRateMgr_InitVideoRate();   // a second set-up adds nothing twice
    const auto* menu = dynamic_cast<DebugMenu*>(FindMenuItem("FrameRate", nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_menuItems.size(), 7u);
    FrameRateMgr_Finish();
    EXPECT_EQ(FindMenuItem("FrameRate", nullptr), nullptr);
}

TEST_F(DebugMenuSeams, TheEnvMenuSetsTheDebugDrawSettings)
{
    EnvMgrSetDebugMenu();
    Decide("Env|Surface", "WIRE");
    Decide("Env|Mask", "OPAQUE");
    Decide("Env", "DispNode");
    EXPECT_EQ(gDebugEnvDraw.modifySurface, 1);
    EXPECT_EQ(gDebugEnvDraw.maskType, 1);
    EXPECT_EQ(gDebugEnvDraw.dispNode, 1);
    Decide("Env", "RenderTime");
    EXPECT_EQ(g_debugPerf, 1);
    g_debugPerf = 0;
    EnvMgrDeleteDebugMenu();
    EXPECT_EQ(gDebugEnvDraw.maskType, 2);
    EXPECT_EQ(gDebugEnvDraw.dispNode, 0);
    EXPECT_EQ(FindMenuItem("Env", nullptr), nullptr);
    gDebugEnvDraw = {2, 0, 0, 0};
}
