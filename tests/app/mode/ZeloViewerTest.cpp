// The UI-screen viewer (debug configuration) over the heads-up display of
// the sample tree: its switches each start their screen once.
#include "HudFixture.h"
#if PX_DEBUG
#include "AppDebugMenu.h"
#include "DebugMenu.h"
#include "PxFileServer.h"
#include "TextMgr.h"
#include "dev/ZeloViewer.h"
#include "mode/uiObjectmgr.h"
#include "mode/uiObjmgr.h"

#include <filesystem>
#include <iterator>
#include <vector>
#include <unistd.h>

namespace {

// The debug menus the viewer adds to, and the working folder beside the
// sample program (the player manager reads "../fs/ipd/"); both undone at the end.
struct ViewerMenus {
    ViewerMenus() : previous(std::filesystem::current_path())
    {
        DebugMenuInit();
        AppRegisterDebugMenus();
        ok = chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()) == 0;
    }
    ~ViewerMenus()
    {
        AppUnregisterDebugMenus();
        DebugMenuDestroy();
        std::filesystem::current_path(previous);
    }
    std::filesystem::path previous;
    bool ok = false;
};

TEST_F(HudTest, ZeloViewerSwitchesShowTheirScreensOnce)
{
    StartConfig();
    const ViewerMenus menus;
    ASSERT_TRUE(menus.ok);
    auto* viewer = new ZeloViewer(parent_);
    ASSERT_NE(g_uimgr, nullptr);
    EXPECT_NE(FindMenuItem("zelo_viewer|Show MedalGet_Player2", nullptr), nullptr);
    EXPECT_NE(FindMenuItem("UI_Object|Show Invite", nullptr), nullptr);
    EXPECT_TRUE(uiObjmgr_ResultIsEnded());
    // Two switches in one frame: both screens, both switches off again.
    viewer->ResultMode = 1;
    viewer->MedalOn_Pid1 = 1;
    Frame();
    EXPECT_FALSE(viewer->ResultMode);
    EXPECT_FALSE(viewer->MedalOn_Pid1);
    EXPECT_FALSE(uiObjmgr_ResultIsEnded());
    Frame();   // nothing again
    EXPECT_FALSE(viewer->ResultMode);
    parent_->KillChild();
    tasks_->ExecCleanUp();
    EXPECT_EQ(g_uimgr, nullptr);
    // The display's menu group goes with the display, not only its items.
    EXPECT_EQ(FindMenuItem("zelo_viewer", nullptr), nullptr);
    EXPECT_EQ(FindMenuItem("UI_Object", nullptr), nullptr);
}

// The switches of one frame run in the order of their table: a stage result
// and a total result switched on together leave the total result showing;
// the name-entry switch shows the total result as well.
TEST_F(HudTest, ZeloViewerSwitchesOfOneFrameRunInTheirTableOrder)
{
    StartConfig();
    const ViewerMenus menus;
    ASSERT_TRUE(menus.ok);
    const struct {
        std::vector<PxBool ZeloViewer::*> on;
        bool total;
    } cases[] = {
        {{&ZeloViewer::ResultMode}, false},
        {{&ZeloViewer::TotalResultMode}, true},
        {{&ZeloViewer::NameEntryMode}, true},
        {{&ZeloViewer::ResultMode, &ZeloViewer::TotalResultMode}, true},
        {{&ZeloViewer::ResultMode, &ZeloViewer::NameEntryMode}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto* viewer = new ZeloViewer(parent_);
        ASSERT_NE(g_uimgr, nullptr);
        for (PxBool ZeloViewer::*on : cases[i].on) viewer->*on = 1;
        Frame();
        for (PxBool ZeloViewer::*on : cases[i].on) EXPECT_FALSE(viewer->*on);
        EXPECT_FALSE(uiObjmgr_ResultIsEnded());
        for (int p = 0; p < 2; ++p) {
            const uiResult* result = g_uimgr->GetResult(p);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->IsTotal(), cases[i].total) << p;
        }
        parent_->KillChild();
        tasks_->ExecCleanUp();
    }
}

// Each player's item switch starts the item animation on that player's gauge
// only. (A medal starts only for a player in play, and the viewer enters none.)
TEST_F(HudTest, ZeloViewerItemSwitchesReachTheirOwnGauge)
{
    StartConfig();
    const ViewerMenus menus;
    ASSERT_TRUE(menus.ok);
    const struct {
        PxBool ZeloViewer::*on;
        int player;
    } cases[] = {{&ZeloViewer::ItemOn_Pid1, 0}, {&ZeloViewer::ItemOn_Pid2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        auto* viewer = new ZeloViewer(parent_);
        ASSERT_NE(g_uimgr, nullptr);
        viewer->*c.on = 1;
        viewer->Main();
        EXPECT_FALSE(viewer->*c.on);
        for (int p = 0; p < 2; ++p) {
            const uiPlayerGauge* gauge = g_uimgr->GetuiPlayerGauge(p);
            ASSERT_NE(gauge, nullptr);
            EXPECT_EQ(gauge->IsItemOn(), p == c.player) << p;
        }
        parent_->KillChild();
        tasks_->ExecCleanUp();
    }
}

// The result and name-entry screens print their texts as the game does: in
// the caption font of the sprite space, over the panels.
TEST_F(HudTest, ZeloViewerPrintsTheScreensTextsInTheGamesCaptionFont)
{
    ExpectCaptionFont([](VlTask* parent) { new ZeloViewer(parent); });
}

}  // namespace
#endif
