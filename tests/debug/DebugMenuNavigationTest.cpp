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
#include <optional>
#include <string>
#include <vector>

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

// A direction held from the entering steps at once, then every
// m_adjustSpeed + 1 frames from 10, the interval one frame shorter after every
// fourth step. Released, the speed falls back to 6 while the count of steps
// to the next shortening goes on. The post function runs every entered frame.
TEST_F(DebugMenuDriven, AHeldDirectionRepeatsFasterAndThePostFunctionRunsEveryEnteredFrame)
{
    static int value = 0, posts = 0;
    value = posts = 0;
    DebugMenuAddAdjust("Tune", "Int", &value, 0, 100000, "%d", [](void*) { ++posts; }, nullptr);
    Tap(kEscape);
    Tap(kA);   // into "Tune", whose only row is the adjuster
    // The frames (counted from the first) at which the value moves, until n moves.
    auto steps = [&](size_t n) {
        std::vector<int> at;
        int last = value;
        for (int frame = 0; frame < 200 && at.size() < n; ++frame) {
            MenuFrame();
            if (value != last) at.push_back(frame);
            last = value;
        }
        return at;
    };
    auto intervals = [](const std::vector<int>& at) {
        std::vector<int> d;
        for (size_t i = 1; i < at.size(); ++i) d.push_back(at[i] - at[i - 1]);
        return d;
    };
    Key(kA, true);
    Key(kUp, true);
    const std::vector<int> held = steps(9);
    EXPECT_EQ(intervals(held), (std::vector<int>{11, 11, 11, 10, 10, 10, 10, 9}));
    const int postsHeld = posts;
    EXPECT_EQ(postsHeld, held.back() - held[0] + 1);   // once a frame while entered
    MenuFrame();
    EXPECT_EQ(posts, postsHeld + 1);
    Key(kUp, false);
    MenuFrame();
    MenuFrame();
    EXPECT_EQ(posts, postsHeld + 3);
    Key(kUp, true);
    const std::vector<int> again = steps(5);
    ASSERT_EQ(again.size(), 5u);
    EXPECT_LE(again[0], 1);   // at once (the key reaches the pad a frame later)
    // Nine steps so far: the tenth and the eleventh still count toward the
    // next shortening, the twelfth makes it.
    EXPECT_EQ(intervals(again), (std::vector<int>{7, 7, 6, 6}));
    Key(kUp, false);
    Key(kA, false);
    for (int i = 0; i < 4; ++i) MenuFrame();
    DebugMenuDelete("Tune", nullptr);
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

namespace {

// The same at 640 x 480, with the pointer and the rows' printed places.
struct DebugMenuPointer : DebugMenuDriven {
    void SetUp() override
    {
        DebugMenuDriven::SetUp();
        SetResolutionType(1);
    }
    void MoveTo(int x, int y)
    {
        Mouse(Motion(x, y));
        MenuFrame();
        MenuFrame();   // still: no activity in the frame after
    }
    static std::optional<DvPrintedText> Printed(const std::string& text)
    {
        const auto runs = DvSystemRunning::Printed();
        auto it = std::find_if(runs.begin(), runs.end(), [&](const DvPrintedText& r) { return r.text == text; });
        if (it == runs.end()) return std::nullopt;
        return *it;
    }
};

}  // namespace

// Layout at 640x480: the context origin (16, 16), the root at (0, -4) in it,
// 8 pixels a character, 16 a row; boxes keep 40 pixels free at the right
// and 80 at the bottom, and 16 pixels more than their content.
TEST_F(DebugMenuPointer, ABoxPastTheRightOrBottomEdgeMovesInByItsOverflow)
{
    const std::string wide(71, 'W'), wider(90, 'V');
    DebugMenuAddCommand("S", wide.c_str(), nullptr, nullptr);
    DebugMenuAddCommand("T", wider.c_str(), nullptr, nullptr);
    std::vector<PxUint32> rows(24);
    for (size_t i = 0; i < rows.size(); ++i) DebugMenuAddToggle(("R" + std::to_string(i)).c_str(), "x", &rows[i]);
    for (int i = 0; i < 10; ++i) DebugMenuAddCommand("R20", ("Item" + std::to_string(i)).c_str(), nullptr, nullptr);
    Tap(kEscape);
    const auto s = Printed("S");
    ASSERT_TRUE(s);
    // The root's box: content 8 x "R20" = 24 wide, box 40; its rows at x 8 in it.
    // The entered row's menu stands at its row's x + 40 - 8 = 40 (the row's
    // print at 16 + 8 + 40 - 8 + 8 = 64) unless it would pass 640 - 40.
    Tap(kA);   // into "S": box 71 x 8 + 16 = 584 wide; 40 + 584 > 600: x = 16
    auto row = Printed(wide);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->x, 16 + 16 + 8);
    EXPECT_EQ(row->y, s->y - 8 + 8);   // level with the entered row
    Tap(kB);
    Tap(kDown);
    Tap(kA);   // into "T": 90 x 8 + 16 = 736 wide: x stays 0, not below
    row = Printed(wider);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->x, 16 + 0 + 8);
    Tap(kB);
    // "R20", row 22 of the root (the root, 25 rows high, scrolled by one and
    // moved up to y 0): its menu of 11 rows, box 192 high, would reach past
    // 480 - 80 from its row; it moves up to 400 - 192 = 208.
    for (int i = 0; i < 21; ++i) Tap(kDown);
    Tap(kA);
    const auto* r20 = dynamic_cast<DebugMenu*>(FindMenuItem("R20", nullptr));
    ASSERT_NE(r20, nullptr);
    EXPECT_TRUE(Printed("Item0"));
    EXPECT_EQ(r20->m_ypos, 8 + 21 * 16);
    EXPECT_EQ(r20->m_menuYPos, 208);
}

// The frame that opens the menu draws it before any menu step has run: the
// layout is that of the screen shown, not of the size the program started with.
TEST_F(DebugMenuPointer, TheOpeningFrameLaysTheMenuOutForTheScreenShown)
{
    std::vector<PxUint32> rows(30);
    for (size_t i = 0; i < rows.size(); ++i) DebugMenuAddToggle(("Row" + std::to_string(i)).c_str(), "x", &rows[i]);
    debugMenuScreenWidth = 800, debugMenuScreenHeight = 600;   // as at start-up
    Key(kEscape, true);
    for (int i = 0; i < 4 && !IsDebugMenuActive(); ++i) MenuFrame();
    ASSERT_TRUE(IsDebugMenuActive());
    // 480 - 80 pixels hold 25 rows of 16; 600 - 80 would hold 32.
    EXPECT_TRUE(Shows("Row24"));
    EXPECT_FALSE(Shows("Row25"));
    EXPECT_EQ(g_pDebugMenuContext->m_mainMenu.m_lastItemIndex, 24u);
    Key(kEscape, false);
    MenuFrame();
    MenuFrame();
}

TEST_F(DebugMenuPointer, ThePointerMovesTheCursorLeavesAnEnteredRowAndAClickEnters)
{
    PxUint32 a = 0, b = 0, c = 0;
    DebugMenuAddToggle("One", "A", &a);
    DebugMenuAddToggle("Two", "B", &b);
    DebugMenuAddToggle("Three", "C", &c);
    Tap(kEscape);
    const DebugMenu& root = g_pDebugMenuContext->m_mainMenu;
    // Rows of the root at y 16 + 4 + 16 i .. + 16, from x 16.
    auto rowY = [](int i) { return 16 + 4 + 16 * i + 8; };
    MoveTo(40, rowY(2));
    EXPECT_EQ(root.m_currentItemIndex, 2u);
    // Moving with a button held moves nothing.
    Mouse(ButtonEvent(ButtonPress, 3));
    MenuFrame();
    Mouse(Motion(40, rowY(0)));
    MenuFrame();
    EXPECT_EQ(root.m_currentItemIndex, 2u);
    Mouse(ButtonEvent(ButtonRelease, 3));
    MenuFrame();
    // Entered by the keys, then the pointer over another row of the root
    // leaves it and takes the cursor there.
    Tap(kA);
    char path[64];
    DebugMenuGetCurrentSelection(path, sizeof path);
    EXPECT_STREQ(path, "Three");
    Mouse(Motion(40, rowY(1)));
    MenuFrame();
    DebugMenuGetCurrentSelection(path, sizeof path);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(root.m_currentItemIndex, 1u);
    // A left click over a row makes it the cursor and enters it.
    Mouse(Motion(40, rowY(0)));
    MenuFrame();
    Mouse(ButtonEvent(ButtonPress, 1));
    MenuFrame();
    Mouse(ButtonEvent(ButtonRelease, 1));
    MenuFrame();
    DebugMenuGetCurrentSelection(path, sizeof path);
    EXPECT_STREQ(path, "One");
}

// A row's own function may end the component that registered it, and with
// it the component's rows: the row, its menu or a menu above it.
TEST_F(DebugMenuPointer, AFunctionThatDeletesItsOwnRowOrMenuLeavesTheMenuWorking)
{
    static const char* doomed = nullptr;
    doomed = nullptr;
    const struct {
        const char* path;   // deleted by the row "Tool|Sub|End"
        const char* gone;   // no longer found afterwards
    } cases[] = {{"Tool|Sub|End", "Tool|Sub|End"}, {"Tool|Sub", "Tool|Sub"}, {"Tool", "Tool"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PxUint32 flag = 0;
        DebugMenuAddCommand("Tool|Sub", "End", [](void*) { DebugMenuDelete(doomed, nullptr); }, nullptr);
        DebugMenuAddToggle("Tool|Sub", "Next", &flag);
        doomed = c.path;
        Tap(kEscape);
        Tap(kA);   // "Tool"
        Tap(kA);   // "Sub"
        Tap(kA);   // "End": deletes
        EXPECT_EQ(FindMenuItem(c.gone, nullptr), nullptr);
        MenuFrame();
        Tap(kEscape);
        DebugMenuDelete("Tool", nullptr);
        EXPECT_EQ(flag, 0u);
    }
    // An adjuster's post function, run while the adjuster stays entered.
    static int value = 0;
    DebugMenuAddAdjust("Tune", "Value", &value, 0, 10, "%d", [](void*) { DebugMenuDelete("Tune", nullptr); }, nullptr);
    Tap(kEscape);
    Tap(kA);   // "Tune"
    Key(kA, true);
    for (int i = 0; i < 4; ++i) MenuFrame();
    Key(kA, false);
    MenuFrame();
    EXPECT_EQ(FindMenuItem("Tune", nullptr), nullptr);
    MenuFrame();
}

// An adjuster entered by a click stays entered while the left button is
// held; moving the pointer up steps it up by the pixels moved.
TEST_F(DebugMenuPointer, DraggingAnAdjusterUpRaisesItByThePixelsMoved)
{
    int value = 5;
    DebugMenuAddAdjust("Drag", "Value", &value, 0, 100, "%d");
    Tap(kEscape);
    Tap(kA);   // into "Drag": its row at y 16 + 4 + 8 .. , x from 24 + 16
    const DebugMenu* drag = dynamic_cast<DebugMenu*>(FindMenuItem("Drag", nullptr));
    ASSERT_NE(drag, nullptr);
    const DebugMenuItem* row = drag->m_menuItems[0];
    const int x = 16 + row->m_xpos + 4, y = 16 + row->m_ypos + 8;
    MoveTo(x, y);
    Mouse(ButtonEvent(ButtonPress, 1));
    MenuFrame();   // entered
    MenuFrame();
    Mouse(Motion(x, y - 3));
    MenuFrame();
    EXPECT_EQ(value, 8);
    Mouse(Motion(x, y + 1));
    MenuFrame();
    EXPECT_EQ(value, 4);
    Mouse(ButtonEvent(ButtonRelease, 1));
    MenuFrame();
    MenuFrame();
    Mouse(Motion(x, y - 20));   // left: moving no longer steps it
    MenuFrame();
    EXPECT_EQ(value, 4);
}
