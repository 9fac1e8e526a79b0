// The debug menu's tree through its flat interface: paths, find-or-create,
// the placing variants, delete, pre-select and the selection path.
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests here build a small tree through the path calls, then read it back either as ordered name
// lists or by looking single items up. A context is made before each test and destroyed after it,
// so no item carries over to the next one. Items are bound to locals of the test body by address,
// and those locals are gone when TearDown runs, so destroying the menu must not touch the bound
// values. Root() goes through the global context on each call and needs DebugMenuInit to have run.
struct DebugMenuTree : ::testing::Test {
    void SetUp() override { DebugMenuInit(); }
    void TearDown() override { DebugMenuDestroy(); }
    static DebugMenu& Root() { return g_pDebugMenuContext->m_mainMenu; }
    // Copies the names in list order, which is what the placing tests compare. The menu must not
    // be null.
    static std::vector<std::string> Names(const DebugMenu* menu)
    {
        std::vector<std::string> names;
        for (const DebugMenuItem* item : menu->m_menuItems) names.push_back(item->m_name);
        return names;
    }
    // A null item name asks for the menu at the path itself. The result is null when nothing is
    // found or when the path ends at an item of another type.
    static DebugMenu* Menu(const char* path) { return dynamic_cast<DebugMenu*>(FindMenuItem(path, nullptr)); }
};

using NameList = std::vector<std::string>;

}  // namespace

// A plain TEST rather than TEST_F, so no fixture has made a context beforehand.
TEST(DebugMenuFacade, WithoutAMenuEveryCallAnswersNeutral)
{
    PxUint32 flag = 0;
    DebugMenuAddToggle("Debug", "Flag", &flag);
    EXPECT_EQ(FindMenuItem("Debug", "Flag"), nullptr);
    EXPECT_EQ(DebugMenuFindAddMenu("Debug", 0), nullptr);
    EXPECT_FALSE(IsDebugMenuActive());
    // Filled beforehand, so the empty string below proves that the call wrote to the buffer.
    char buf[8] = "x";
    DebugMenuGetCurrentSelection(buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    DebugMenuInit();
    DebugMenuDestroy();
    EXPECT_EQ(DebugMenuFindAddMenu("Debug", 0), nullptr);   // the registration went with the menu
}

TEST_F(DebugMenuTree, TheThreeSeparatorsAndLetterCaseNameTheSameMenu)
{
    DebugMenu* made = DebugMenuFindAddMenu("Debug|EnemyColor", 0xFF00FF00);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_dispColor, 0xFF00FF00u);
    EXPECT_EQ(DebugMenuFindAddMenu("debug/enemycolor", 0), made);
    EXPECT_EQ(DebugMenuFindAddMenu("DEBUG\\ENEMYCOLOR", 0), made);
    // One entry per level, in the spelling of the first call: the later lookups neither added a
    // sibling nor renamed it.
    EXPECT_EQ(Names(&Root()), (NameList{"Debug"}));
    EXPECT_EQ(Names(Menu("Debug")), (NameList{"EnemyColor"}));
}

TEST_F(DebugMenuTree, AddsAppendInOrderAndNullOrEmptyMenusAreTheRoot)
{
    PxUint32 a = 0;
    int b = 0;
    float f = 0;
    DebugMenuAddToggle("Tools", "A", &a);
    DebugMenuAddAdjust("Tools", "B", &b, 0, 9, "%d");
    // "Sub" is made on the way to "F", so it becomes the third entry of "Tools", while "F" itself
    // lies one level down.
    DebugMenuAddAdjustB("Tools|Sub", "F", &f, 0.5f, 0.0f, 1.0f, "%f");
    DebugMenuAddCommand(nullptr, "RootCmd", nullptr, nullptr);
    DebugMenuAddCancel("", "RootCancel");
    EXPECT_EQ(Names(&Root()), (NameList{"Tools", "RootCmd", "RootCancel"}));
    EXPECT_EQ(Names(Menu("Tools")), (NameList{"A", "B", "Sub"}));
    EXPECT_NE(dynamic_cast<DebugMenuToggleBool*>(FindMenuItem("Tools", "A")), nullptr);
    EXPECT_NE(dynamic_cast<DebugMenuAdjustInt*>(FindMenuItem("tools", "b")), nullptr);
    EXPECT_NE(dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("Tools|Sub", "F")), nullptr);
    EXPECT_EQ(FindMenuItem("Tools", "Missing"), nullptr);
    // Added menus have no display colour.
    EXPECT_EQ(Menu("Tools")->m_dispColor, 0u);
}

TEST_F(DebugMenuTree, APathThroughAnItemThatIsNotAMenuIsRefusedWithItsMessage)
{
    PxUint32 elev = 0, other = 0;
    DebugMenuAddToggle("DebugTask", "Elevator Point", &elev);
    // Capturing starts after the valid add, so the text holds just the output of the two refused
    // calls.
    PxCaptureOutput out;
    // The walk is blocked at the second level, yet the message quotes the whole path asked for.
    DebugMenuAddToggle("DebugTask|Elevator Point|Sub", "X", &other);
    DebugMenuAddToggle("DebugTask|Elevator Point", "Y", &other);
    EXPECT_EQ(out.Text(),
              "adding menu: (DebugTask|Elevator Point|Sub) is not a menu\n"
              "adding menu: (DebugTask|Elevator Point) is not a menu\n");
    EXPECT_EQ(Names(Menu("DebugTask")), (NameList{"Elevator Point"}));
}

TEST_F(DebugMenuTree, SameNamesGiveTwoItemsAndDeletingTheNameRemovesBoth)
{
    PxUint32 a = 0, b = 0;
    DebugMenuAddToggle("M", "Twin", &a);
    DebugMenuAddToggle("M", "Other", &a);
    // Adding does not look for an existing item, though lookup and delete would match this name
    // without regard to case.
    DebugMenuAddToggle("M", "twin", &b);
    EXPECT_EQ(Names(Menu("M")), (NameList{"Twin", "Other", "twin"}));
    // The bound address tells the twins apart: &a belongs to the first, &b to the third entry.
    EXPECT_EQ(static_cast<DebugMenuToggleBool*>(FindMenuItem("M", "TWIN"))->m_pValue, &a);   // the first found
    // Matches stand at positions 0 and 2, so the deletion has to go on past the first one.
    DebugMenuDelete("M", "Twin");
    EXPECT_EQ(Names(Menu("M")), (NameList{"Other"}));
    DebugMenuDelete("M", "Nothing");
    EXPECT_EQ(Names(Menu("M")), (NameList{"Other"}));
}

TEST_F(DebugMenuTree, DeletingAMenuTakesEverythingBelowIt)
{
    int v = 0;
    DebugMenuAddAdjust("FrameRate|Deep|Deeper", "V", &v, 0, 1, "%d");
    DebugMenuAddAdjust("Keep", "V", &v, 0, 1, "%d");
    DebugMenuDelete("FrameRate", nullptr);
    EXPECT_EQ(Names(&Root()), (NameList{"Keep"}));
    EXPECT_EQ(FindMenuItem("FrameRate|Deep|Deeper", "V"), nullptr);
}

TEST_F(DebugMenuTree, AfterAndBeforePlaceNewMenus)
{
    DebugMenuFindAddMenu("Tools|Camera", 0);
    DebugMenuFindAddMenu("Tools|Mesh", 0);
    DebugMenuFindAddMenuAfter("Tools|Lights", "Tools|Camera", 0);
    EXPECT_EQ(Names(Menu("Tools")), (NameList{"Camera", "Lights", "Mesh"}));
    // With no such neighbour to follow, the new menu goes to the end.
    DebugMenuFindAddMenuAfter("Tools|Fog", "Tools|Nothing", 0);
    EXPECT_EQ(Names(Menu("Tools")), (NameList{"Camera", "Lights", "Mesh", "Fog"}));
    // A missing neighbour works the other way round here: "Alpha" goes to the front, ahead of
    // "Tools".
    DebugMenuFindAddMenuBefore("Alpha", "Beta", 0);
    EXPECT_EQ(Names(&Root()), (NameList{"Alpha", "Tools"}));
    DebugMenuFindAddMenuBefore("Tools|Zero", "Tools|Lights", 0);
    EXPECT_EQ(Names(Menu("Tools")), (NameList{"Camera", "Zero", "Lights", "Mesh", "Fog"}));
    // Every level a Top call makes goes first in its parent.
    DebugMenuFindAddMenuTop("Top|Inner", 0);
    // "Top" exists by now, so only "First" is made, and it lands ahead of "Inner".
    DebugMenuFindAddMenuTop("Top|First", 0);
    EXPECT_EQ(Names(&Root()).front(), "Top");
    EXPECT_EQ(Names(Menu("Top")), (NameList{"First", "Inner"}));
    // An empty after-text falls back to the plain find-or-create.
    EXPECT_EQ(DebugMenuFindAddMenuAfter("Tools|Mesh", "", 0), Menu("Tools|Mesh"));
}

TEST_F(DebugMenuTree, ATrailingSeparatorNamesAMenuWithTheEmptyName)
{
    // The text after the separator counts as a level even when empty, unlike a wholly empty path,
    // which means the root.
    DebugMenu* empty = DebugMenuFindAddMenu("Debug|", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->m_name, "");
    EXPECT_EQ(Names(Menu("Debug")), (NameList{""}));
}

TEST_F(DebugMenuTree, PreSelectingEntersEveryLevelAndTheSelectionPathReadsItBack)
{
    PxSint32 kind = 0;
    DebugMenuAddSet("GunMgr|1p control", "gun", &kind, 0);
    DebugMenuAddSet("GunMgr|1p control", "mouse", &kind, 1);
    DebugMenuAddSet("GunMgr|2p control", "pad", &kind, 2);
    char buf[64] = "stale";
    DebugMenuGetCurrentSelection(buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    // Without an item name the path read back ends at the menu.
    DebugMenuSetSelected("GunMgr|1p control", nullptr);
    DebugMenuGetCurrentSelection(buf, sizeof buf);
    EXPECT_STREQ(buf, "GunMgr|1p control");
    // Moving to a sibling menu replaces the old path from that level down; nothing of "1p control"
    // remains.
    DebugMenuSetSelected("GunMgr|2p control", "pad");
    DebugMenuGetCurrentSelection(buf, sizeof buf);
    EXPECT_STREQ(buf, "GunMgr|2p control|pad");
    EXPECT_FALSE(IsDebugMenuActive());   // pre-selecting does not open the menu
    // A short buffer keeps its terminator.
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the path is cut right after
    // "GunMgr|".
    DebugMenuGetCurrentSelection(small, sizeof small);
    EXPECT_STREQ(small, "GunMgr|");
}

TEST_F(DebugMenuTree, InitStartsFromAnEmptyTree)
{
    PxUint32 a = 0;
    DebugMenuAddToggle("Debug", "A", &a);
    // Called while the fixture's context still holds an item, with no destroy in between.
    DebugMenuInit();
    EXPECT_TRUE(Root().m_menuItems.empty());
}
