// The debug menu driven as a user drives it: keys through the game's pads and
// keyboard, the frame's order (servers, pads, the menu's step, its drawing),
// and the settings read back. The drawing is read from the debug print.
#include "DebugDispMenu.h"
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "DvSystemRunning.h"
#include "GamePadFixture.h"
#include "UiCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr unsigned kEscape = 9, kA = 38, kB = 56, kUp = 98, kDown = 104, kRight = 102, kPadX = 53;

struct DebugMenuDriven : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        ASSERT_TRUE(render_.Ok());
        for (int i = 0; i < 3; ++i) Frame();   // past the pads' re-creation
        DebugMenuInit();
    }
    void TearDown() override
    {
        DebugMenuDestroy();
        GamePadFixture::TearDown();
    }
    void MenuFrame()
    {
        render_.NextFrame();
        Frame();
        DebugMenuProcess();
        DebugMenuDraw();
    }
    // Down for two frames (the keyboard client, then the pad), up for two.
    void Tap(unsigned code)
    {
        Key(code, true);
        MenuFrame();
        MenuFrame();
        Key(code, false);
        MenuFrame();
        MenuFrame();
    }
    static bool Shows(const std::string& text)
    {
        const auto runs = DvSystemRunning::Printed();
        return std::any_of(runs.begin(), runs.end(), [&](const DvPrintedText& r) { return r.text == text; });
    }
    DvSystemRunning render_;
};

}  // namespace

TEST_F(DebugMenuDriven, EscapeOpensTheMenuAndTheDisplaySwitchesChangeByTheKeys)
{
    SetDebugDispMenu();
    EXPECT_EQ(DebugInfo.sysDisp, 1);
    EXPECT_EQ(DebugInfo.showVersion, 1);
    MenuFrame();
    EXPECT_FALSE(Shows("Debug"));
    Tap(kEscape);
    EXPECT_TRUE(IsDebugMenuActive());
    EXPECT_TRUE(Shows("Debug"));
    Tap(kA);   // into "Debug"
    char path[64];
    DebugMenuGetCurrentSelection(path, sizeof path);
    EXPECT_STREQ(path, "Debug");
    EXPECT_TRUE(Shows("Return_Menu"));
    EXPECT_TRUE(Shows("[*]"));   // "System Disp" is on
    Tap(kDown);                  // "System Disp"
    Tap(kDown);                  // "Load Info"
    Tap(kA);
    EXPECT_EQ(DebugInfo.loadInfo, 1);
    Tap(kA);
    EXPECT_EQ(DebugInfo.loadInfo, 0);
    Tap(kB);   // back to the root, the cursor still on "Debug"
    DebugMenuGetCurrentSelection(path, sizeof path);
    EXPECT_STREQ(path, "");
    Tap(kB);   // cancel in the root does nothing
    EXPECT_TRUE(IsDebugMenuActive());
    Tap(kEscape);
    EXPECT_FALSE(IsDebugMenuActive());
    MenuFrame();
    EXPECT_FALSE(Shows("Debug"));
}

TEST_F(DebugMenuDriven, TheOpenMenuKeepsTheKeyboardFromTheCabinetButNotFromItsPad)
{
    SetDebugDispMenu();
    MenuFrame();
    EXPECT_EQ(UiCtrlKeyboardTaken(), 0u);
    Tap(kEscape);
    ASSERT_TRUE(IsDebugMenuActive());
    // The menu reads pad 1 itself: only the cabinet loses the keys.
    EXPECT_EQ(UiCtrlKeyboardTaken(), PX_KEYBD_TAKEN_CABINET);
    Tap(kEscape);
    EXPECT_EQ(UiCtrlKeyboardTaken(), 0u);
}

TEST_F(DebugMenuDriven, TheDebugMenuHoldsItsEntriesInOrderAndChoicesHighlight)
{
    SetDebugDispMenu();
    const DebugMenu* debug = dynamic_cast<DebugMenu*>(FindMenuItem("Debug", nullptr));
    ASSERT_NE(debug, nullptr);
    std::vector<std::string> names;
    for (const DebugMenuItem* item : debug->m_menuItems) names.push_back(item->m_name);
    const std::vector<std::string> expected = {"Return_Menu", "System Disp", "Load Info", "Cpu Meter ", "Version",
                                               "Config Info", "Game Info", "Mild Mode", "Fennlow NoDraw",
                                               "Reflect NoDraw", "Sprite NoDraw", "Object Count Disp", "Bank Info",
                                               "UICtrl Exec", "Performance", "EnemyColor", "Pause", "Exit"};
    EXPECT_EQ(names, expected);
    // "Debug|EnemyColor|MILD" through the keys: Debug, then 15 rows down, then MILD.
    Tap(kEscape);
    Tap(kA);
    for (int i = 0; i < 15; ++i) Tap(kDown);
    Tap(kA);
    Tap(kDown);
    Tap(kA);
    EXPECT_EQ(DebugInfo.enemyColor, 1);
}

TEST_F(DebugMenuDriven, AnAdjusterStepsWhileDecideIsHeldAndStopsAtItsLimits)
{
    int value = 8;
    float f = 9999.8f;
    DebugMenuAddAdjust("Tune", "Int", &value, 0, 10, "%d");
    DebugMenuAddAdjustB("Tune", "Float", &f, 0.1f, -9999.9f, 9999.9f, "%6.2f");
    Tap(kEscape);
    Tap(kA);   // into "Tune"
    Key(kA, true);
    MenuFrame();
    MenuFrame();   // entered
    Key(kUp, true);
    for (int i = 0; i < 40; ++i) MenuFrame();
    EXPECT_EQ(value, 10);   // held up: stepped, then stopped at the upper limit
    EXPECT_TRUE(Shows("10"));
    Key(kUp, false);
    Key(kA, false);
    MenuFrame();
    MenuFrame();
    MenuFrame();
    Tap(kDown);
    Key(kA, true);
    MenuFrame();
    MenuFrame();
    Key(kRight, true);   // fast: 10 x 0.1 a step
    for (int i = 0; i < 5; ++i) MenuFrame();
    EXPECT_FLOAT_EQ(f, 9999.9f);
    Key(kRight, false);
    Key(kA, false);
    for (int i = 0; i < 4; ++i) MenuFrame();
}

TEST_F(DebugMenuDriven, AnEmptySubMenuShowsItsNoticeForOneFrameOnly)
{
    DebugMenuFindAddMenu("Empty", 0);
    Tap(kEscape);
    Key(kA, true);
    MenuFrame();
    MenuFrame();   // entered now: the draw shows the notice
    EXPECT_TRUE(Shows("menu is empty"));
    MenuFrame();   // the empty menu is left at its first step
    EXPECT_FALSE(Shows("menu is empty"));
    Key(kA, false);
    MenuFrame();
}

TEST_F(DebugMenuDriven, CursorWrapsAroundAndALongMenuScrollsWithArrows)
{
    std::vector<PxUint32> flags(60);
    for (size_t i = 0; i < flags.size(); ++i)
        DebugMenuAddToggle("Long", ("Row" + std::to_string(i)).c_str(), &flags[i]);
    Tap(kEscape);
    Tap(kA);
    const auto* menu = dynamic_cast<DebugMenu*>(FindMenuItem("Long", nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_topItemIndex, 0u);
    EXPECT_LT(menu->m_lastItemIndex, 59u);   // 480 - 80 pixels hold 25 rows
    Tap(kUp);                                // from the first row to the last
    MenuFrame();
    EXPECT_EQ(menu->m_currentItemIndex, 59u);
    EXPECT_EQ(menu->m_lastItemIndex, 59u);
    EXPECT_TRUE(Shows("Row59"));
    EXPECT_FALSE(Shows("Row0"));
    Tap(kDown);   // back to the first
    MenuFrame();
    EXPECT_EQ(menu->m_currentItemIndex, 0u);
    EXPECT_EQ(menu->m_topItemIndex, 0u);
    Tap(kA);
    EXPECT_EQ(flags[0], 1u);
}

TEST_F(DebugMenuDriven, ATextItsOwnerShortensKeepsTheCursorInsideTheText)
{
    struct {
        char text[8] = "AB";
        char guard = '#';   // the byte after the buffer
    } owned;
    DebugMenuAddString("Edit", "Name", owned.text, sizeof owned.text, nullptr);
    Tap(kEscape);
    Tap(kA);
    Key(kA, true);
    MenuFrame();
    MenuFrame();
    Key(kRight, true);   // the cursor to the last place
    for (int i = 0; i < 40; ++i) MenuFrame();
    Key(kRight, false);
    MenuFrame();
    std::strcpy(owned.text, "B");   // the owner shortens the text under the cursor
    MenuFrame();
    Key(kUp, true);   // a letter change
    MenuFrame();
    MenuFrame();
    Key(kUp, false);
    MenuFrame();
    EXPECT_EQ(owned.guard, '#');
    EXPECT_EQ(std::strlen(owned.text), 2u);   // the letter lands just after the text
    EXPECT_EQ(owned.text[0], 'B');
    Key(kA, false);
    for (int i = 0; i < 4; ++i) MenuFrame();
}

TEST_F(DebugMenuDriven, ATextIsEditedLetterByLetterWithinItsBuffer)
{
    char text[8] = "AB";
    DebugMenuAddString("Edit", "Name", text, sizeof text, nullptr);
    Tap(kEscape);
    Tap(kA);
    Key(kA, true);
    MenuFrame();
    MenuFrame();
    Key(kUp, true);   // the letter under the cursor: 'A' -> 'B'
    MenuFrame();
    MenuFrame();
    Key(kUp, false);
    MenuFrame();
    MenuFrame();
    EXPECT_STREQ(text, "BB");
    Key(kRight, true);   // held: the cursor runs to the last place, padding with blanks
    for (int i = 0; i < 40; ++i) MenuFrame();
    Key(kRight, false);
    MenuFrame();
    EXPECT_EQ(std::string(text), "BB     ");
    EXPECT_EQ(text[7], '\0');
    Key(kPadX, true);   // insertion on a full text does nothing
    MenuFrame();
    MenuFrame();
    Key(kPadX, false);
    MenuFrame();
    EXPECT_EQ(std::string(text), "BB     ");
    Key(kA, false);
    for (int i = 0; i < 4; ++i) MenuFrame();
}
