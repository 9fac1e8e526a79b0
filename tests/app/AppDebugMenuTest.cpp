// The debug configuration's menu registrations: the light manager's tools
// reach the real menu through the program's registration, change the
// records they name, and leave with the manager.
#include "AppDebugMenu.h"
#include "DebugMenuFacade.h"
#include "LightingFixture.h"
#include "ls/LSMgr.h"
#if PX_DEBUG
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#endif

#include <string>
#include <vector>

#if PX_DEBUG
namespace {

// Stands the real debug menu up around the lighting fixture, so that the items the managers
// register can be looked up by path, used and checked for removal. The menu has to exist before
// the light manager is made and has to outlast it, which fixes the order of both SetUp and
// TearDown.
class AppDebugMenuLighting : public LightingFixture {
protected:
    void SetUp() override
    {
        DebugMenuInit();
        AppRegisterDebugMenus();
        LightingFixture::SetUp();   // the manager registers its items as it is made
    }
    void TearDown() override
    {
        // The reverse of SetUp: the lighting side goes first, while the menu it registered in
        // still exists.
        LightingFixture::TearDown();
        AppUnregisterDebugMenus();
        DebugMenuDestroy();
    }
};

}  // namespace

TEST_F(AppDebugMenuLighting, TheLightToolsAreInTheMenuAndLeaveWithTheManager)
{
    DebugMenuItem* point = FindMenuItem("Light|BG|light3|Type", "POINT");
    ASSERT_NE(point, nullptr);
    // Selecting must succeed before process is run; together the two calls write the type into
    // record 3, the one that "light3" in the path names.
    ASSERT_TRUE(point->select(*g_pDebugMenuContext));
    point->process(*g_pDebugMenuContext);
    EXPECT_EQ(g_DebugLightBGBuf[3].type, DV_LIGHT_TYPE_POINT);
    // The rotation adjusts the angle's low half, wrapping.
    auto* rotx = dynamic_cast<DebugMenuAdjustUShortA*>(FindMenuItem("Light|CHARA|light0|Rot", "x"));
    // Null here means either that the path is missing or that the item is of another class.
    ASSERT_NE(rotx, nullptr);
    // Compared as untyped pointers, so only the address counts and not the pointee types.
    EXPECT_EQ(static_cast<void*>(rotx->m_pValue), static_cast<void*>(&g_DebugLightCHARABuf[0].rotx));
    EXPECT_EQ(rotx->m_adjustAmount, 16);
    EXPECT_NE(FindMenuItem("Light", "DisplayLog"), nullptr);
    EXPECT_NE(FindMenuItem("Light|BG|light5|Pos", "SetCamPos"), nullptr);
    system_->KillAllTask();
    system_->ExecCleanUp2();
    // The menu itself lives until TearDown, so a null result shows that the items were removed.
    EXPECT_EQ(FindMenuItem("Light", nullptr), nullptr);
}

TEST_F(AppDebugMenuLighting, TheScatteringPanelIsReachedFromTheScatteringMenu)
{
    // The pointer is not kept: killing and cleaning up the tasks below ends this manager and
    // clears g_pLSMgr.
    new_LSMgr(root_);
    auto* open = dynamic_cast<DebugMenuCommand*>(FindMenuItem("LightScattering", "Open UiCtrl"));
    ASSERT_NE(open, nullptr);
    EXPECT_NE(FindMenuItem("LightScattering|Solar Time", "Minute"), nullptr);
    system_->KillAllTask();
    system_->ExecCleanUp2();
    EXPECT_EQ(g_pLSMgr, nullptr);
    EXPECT_EQ(FindMenuItem("LightScattering", nullptr), nullptr);
}

TEST_F(AppDebugMenuLighting, TheScatteringItemsStandInTheirMenusOrder)
{
    new_LSMgr(root_);
    // Lists a menu's item names in stored order. A path that is missing or is no menu gives an
    // empty list, so the comparison fails without a null access.
    const auto names = [](const char* path) {
        std::vector<std::string> out;
        if (auto* m = dynamic_cast<DebugMenu*>(FindMenuItem(path, nullptr)))
            for (DebugMenuItem* i : m->m_menuItems) out.push_back(i->GetName());
        return out;
    };
    // Submenus count as items too: "Solar Time" and "Spectrum" close this list and are opened by
    // path below.
    const std::vector<std::string> top = {"DebugCheck",         "Solar Intensity",      "Rayleigh Scattering Scale",
                                          "Mie Scattering Scale", "Eccentricity",       "Turbidity",
                                          "In Scattering Scale", "Out Scattering Scale", "Open UiCtrl",
                                          "Solar Time",          "Spectrum"};
    EXPECT_EQ(names("LightScattering"), top);
    const std::vector<std::string> time = {"Draw Time", "Month",     "Day",       "Hour",
                                           "Minute",    "Latitude",  "Longitude", "Standard Longitude",
                                           "North Rotate"};
    EXPECT_EQ(names("LightScattering|Solar Time"), time);
    const std::vector<std::string> spectrum = {"Wave Length R",        "Wave Length G",        "Wave Length B",
                                               "Visual Sensitivity R", "Visual Sensitivity G", "Visual Sensitivity B"};
    EXPECT_EQ(names("LightScattering|Spectrum"), spectrum);
    system_->KillAllTask();
    system_->ExecCleanUp2();
}
#endif

