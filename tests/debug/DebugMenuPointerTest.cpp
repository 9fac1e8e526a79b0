// The debug menu driven by the pointer, and its boxes kept inside the screen:
// the frame order of the program, the drawing read from the debug print.
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "DvSystemRunning.h"
#include "GamePadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr unsigned kEscKey = 9, kDecideKey = 38, kCancelKey = 56, kDownKey = 104;

struct DebugMenuPointer : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        ASSERT_TRUE(render_.Ok());
        for (int i = 0; i < 3; ++i) Frame();
        SetResolutionType(1);   // 640 x 480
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
    void Tap(unsigned code)
    {
        Key(code, true);
        MenuFrame();
        MenuFrame();
        Key(code, false);
        MenuFrame();
        MenuFrame();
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
    DvSystemRunning render_;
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
    Tap(kEscKey);
    const auto s = Printed("S");
    ASSERT_TRUE(s);
    // The root's box: content 8 x "R20" = 24 wide, box 40; its rows at x 8 in it.
    // The entered row's menu stands at its row's x + 40 - 8 = 40 (the row's
    // print at 16 + 8 + 40 - 8 + 8 = 64) unless it would pass 640 - 40.
    Tap(kDecideKey);   // into "S": box 71 x 8 + 16 = 584 wide; 40 + 584 > 600: x = 16
    auto row = Printed(wide);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->x, 16 + 16 + 8);
    EXPECT_EQ(row->y, s->y - 8 + 8);   // level with the entered row
    Tap(kCancelKey);
    Tap(kDownKey);
    Tap(kDecideKey);   // into "T": 90 x 8 + 16 = 736 wide: x stays 0, not below
    row = Printed(wider);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->x, 16 + 0 + 8);
    Tap(kCancelKey);
    // "R20", row 22 of the root (the root, 25 rows high, scrolled by one and
    // moved up to y 0): its menu of 11 rows, box 192 high, would reach past
    // 480 - 80 from its row; it moves up to 400 - 192 = 208.
    for (int i = 0; i < 21; ++i) Tap(kDownKey);
    Tap(kDecideKey);
    const auto* r20 = dynamic_cast<DebugMenu*>(FindMenuItem("R20", nullptr));
    ASSERT_NE(r20, nullptr);
    EXPECT_TRUE(Printed("Item0"));
    EXPECT_EQ(r20->m_ypos, 8 + 21 * 16);
    EXPECT_EQ(r20->m_menuYPos, 208);
}

TEST_F(DebugMenuPointer, ThePointerMovesTheCursorLeavesAnEnteredRowAndAClickEnters)
{
    PxUint32 a = 0, b = 0, c = 0;
    DebugMenuAddToggle("One", "A", &a);
    DebugMenuAddToggle("Two", "B", &b);
    DebugMenuAddToggle("Three", "C", &c);
    Tap(kEscKey);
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
    Tap(kDecideKey);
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
        Tap(kEscKey);
        Tap(kDecideKey);   // "Tool"
        Tap(kDecideKey);   // "Sub"
        Tap(kDecideKey);   // "End": deletes
        EXPECT_EQ(FindMenuItem(c.gone, nullptr), nullptr);
        MenuFrame();
        Tap(kEscKey);
        DebugMenuDelete("Tool", nullptr);
        EXPECT_EQ(flag, 0u);
    }
    // An adjuster's post function, run while the adjuster stays entered.
    static int value = 0;
    DebugMenuAddAdjust("Tune", "Value", &value, 0, 10, "%d", [](void*) { DebugMenuDelete("Tune", nullptr); }, nullptr);
    Tap(kEscKey);
    Tap(kDecideKey);   // "Tune"
    Key(kDecideKey, true);
    for (int i = 0; i < 4; ++i) MenuFrame();
    Key(kDecideKey, false);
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
    Tap(kEscKey);
    Tap(kDecideKey);   // into "Drag": its row at y 16 + 4 + 8 .. , x from 24 + 16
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
