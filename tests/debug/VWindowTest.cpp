// The developer window toolkit driven by the mouse service as the program
// drives it: stacking and activation, moves in 8-pixel steps, resizes, the
// events a window and its components get, background callbacks, clipped
// text, the list box, the component kinds, and the debug window manager
// task with its "Window" commands.
#include "DebugMenu.h"
#include "DebugWindowMgr.h"
#include "DvSystemRunning.h"
#include "GamePadFixture.h"
#include "ListBox.h"
#include "PxCaptureOutput.h"
#include "PxError.h"
#include "ZtPrint.h"
#include "Resolution.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how developer windows stack, move, draw and pass input to their components. In the
// Windows tests a mouse event is queued through GamePadFixture and Step then runs one input frame
// and CtrlWindows, so windows react only after a step, and Probe windows log what reaches them.
// The list box and component tests mostly leave the manager out and call the click, drag and
// release handlers directly with window coordinates. gWindowMain is shared with the debug window
// manager task, which puts its own manager there, and it is null again once either owner has gone.
WINDOWDEF Def(int x, int y, int w, int h, const char* caption = "win")
{
    WINDOWDEF d{};
    d.x = x, d.y = y, d.wx = w, d.hy = h;
    std::strncpy(d.caption, caption, sizeof d.caption - 1);
    return d;
}

// Records what the manager gives it.
class Probe : public VWindow {
public:
    using VWindow::VWindow;
    ~Probe() override
    {
        // The flag lives outside the window, because a test reads it after the window has been
        // deleted.
        if (deleted) *deleted = true;
    }
    void ClickLeft(int x, int y) override
    {
        // Coordinates are logged relative to the window: a press at 200,170 on a window at 100,100
        // gives "CL 100,70".
        log.push_back("CL " + Pos(x, y));
        // Close only marks the window. DrawWindows deletes it later, so the handler can still use
        // its own members here.
        if (closeOnClickLeft) Close();
    }
    void ClickRight(int x, int y) override { log.push_back("CR " + Pos(x, y)); }
    void ClickCenter(int x, int y) override { log.push_back("CC " + Pos(x, y)); }
    void ReleaseLeft(int x, int y) override { log.push_back("RL " + Pos(x, y)); }
    void ReleaseRight(int x, int y) override { log.push_back("RR " + Pos(x, y)); }
    void DragLeft(int x, int y) override { log.push_back("DL " + Pos(x, y)); }
    void Idle() override
    {
        ++idles;
        if (closeInIdle) Close();
    }
    void Draw(unsigned int active) override
    {
        ++draws;
        // The external counter lets a test count a draw made in the same call that deletes the
        // window; draws would be gone with it.
        if (drawn) ++*drawn;
        VWindow::Draw(active);
    }
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::vector<std::string> log;
    int   idles = 0, draws = 0;
    bool  closeInIdle = false;
    bool  closeOnClickLeft = false;
    bool* deleted = nullptr;
    int*  drawn = nullptr;   // outlives the window
};

// Gives each test a fresh manager on a 640 x 480 screen, with simulated mouse input from
// GamePadFixture. The base is set up first and torn down last, since Step depends on its frame
// handling.
struct Windows : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        ResolutionReset();
        SetResolutionType(1);
        main_ = std::make_unique<VWindowMain>();
        gWindowMain = main_.get();
    }
    void TearDown() override
    {
        main_.reset();
        gWindowMain = nullptr;
        GamePadFixture::TearDown();
    }
    // Input is read before the windows are controlled, so an event queued just before a step is
    // handled in that same step.
    void Step()
    {
        Frame();
        main_->CtrlWindows();
    }
    void MoveTo(int x, int y)
    {
        Mouse(Motion(x, y));
        Step();
    }
    // Each press or release gets a step of its own, so the manager sees both edges of a click.
    void Button(unsigned b, bool down)
    {
        Mouse(ButtonEvent(down ? ButtonPress : ButtonRelease, b));
        Step();
    }
    // New windows go behind those already listed, index 0 being the front. The manager owns what
    // it accepts, so a test deletes a Probe only after RemoveWindow.
    Probe* Add(int x, int y, int w, int h)
    {
        auto* p = new Probe(Def(x, y, w, h));
        EXPECT_EQ(main_->AddWindow(p), 1);
        return p;
    }
    std::unique_ptr<VWindowMain> main_;
};

}  // namespace

// ---- [core] ----------------------------------------------------------------------

TEST(VWindowCore, InRectKeepsEdgesWhileButtonHitsExcludeThem)
{
    // Both edges count as inside: from 10 with size 5, x = 15 is still in and 16 is out.
    EXPECT_TRUE(vwin::InRect(10, 20, 10, 20, 5, 5));
    EXPECT_TRUE(vwin::InRect(15, 25, 10, 20, 5, 5));
    EXPECT_FALSE(vwin::InRect(16, 25, 10, 20, 5, 5));
    VWindow w(Def(0, 0, 100, 100));
    // Cell (2, 2) of width 3: pixels 12 < x < 44, 12 < y < 28.
    EXPECT_FALSE(w.ButtonHitCheck(12, 20, 2, 2, 3, 1));
    EXPECT_TRUE(w.ButtonHitCheck(13, 20, 2, 2, 3, 1));
    EXPECT_TRUE(w.ButtonHitCheck(43, 27, 2, 2, 3, 1));
    EXPECT_FALSE(w.ButtonHitCheck(44, 20, 2, 2, 3, 1));
    EXPECT_FALSE(w.ButtonHitCheck(20, 28, 2, 2, 3, 1));
    // A caption that is too long is cut to 127 characters and stays terminated.
    w.SetCaption(std::string(300, 'c').c_str());
    EXPECT_EQ(std::strlen(w.m_caption), 127u);
}

// AddMessageTarget returns 1 while one of the ten slots is free and 0 after that. Each target
// packs its arguments into one number, so 1, 2, 3 reads as 123.
TEST(VWindowCore, MessagesFanOutToTenTargetsInSlotOrder)
{
    struct Target : VMessage {
        void GetMessage(int a, int b, int c) override { got = a * 100 + b * 10 + c; }
        int got = 0;
    };
    VMessage m;
    Target t[11];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m.AddMessageTarget(&t[i]), 1);
    EXPECT_EQ(m.AddMessageTarget(&t[10]), 0);
    m.SendMessage(1, 2, 3);
    EXPECT_EQ(t[9].got, 123);
    EXPECT_EQ(t[10].got, 0);
    // This takes no argument and empties the slots: the next message leaves t[0] at 123 instead of
    // 456.
    m.DeleteMessageTarget();
    m.SendMessage(4, 5, 6);
    EXPECT_EQ(t[0].got, 123);
}

TEST_F(Windows, APressActivatesTheFrontWindowAndARearPressBringsItForward)
{
    // The first window added stays in front. It spans 100..300 by 100..200, and the rear one
    // 150..350 by 150..250.
    Probe* front = Add(100, 100, 200, 100);
    Probe* rear = Add(150, 150, 200, 100);
    MoveTo(200, 170);   // where they overlap
    Button(1, true);
    EXPECT_EQ(main_->GetActiveWindow(), front);
    EXPECT_EQ(main_->GetWindow(0), front);
    EXPECT_EQ(front->log.front(), "CL 100,70");
    Button(1, false);
    // 330 lies past the front window's right edge at 300, so the press lands on the rear window,
    // which moves to index 0 and pushes the other to 1.
    MoveTo(330, 230);   // only the rear one
    Button(1, true);
    Button(1, false);
    EXPECT_EQ(main_->GetWindow(0), rear);
    EXPECT_EQ(main_->GetWindow(1), front);
    EXPECT_EQ(main_->GetActiveWindow(), rear);
    // Left on the background: no window, the active one stays.
    rear->log.clear();
    MoveTo(10, 10);
    Button(1, true);
    EXPECT_EQ(main_->GetActiveWindow(), rear);
    EXPECT_TRUE(rear->log.empty());
    // One more step with the button still held is what produces the drag. Its position is 10 - 150
    // = -140 on both axes.
    Step();
    EXPECT_EQ(rear->log, std::vector<std::string>{"DL -140,-140"});   // a hold reaches it, the press did not
    Button(1, false);
    // A right press there still reaches it, relative (negative) coordinates.
    rear->log.clear();
    Button(3, true);
    Button(3, false);
    EXPECT_EQ(rear->log, (std::vector<std::string>{"CR -140,-140", "RR -140,-140"}));
}

// Window positions change in whole steps of 8 pixels while the leftover mouse travel is carried to
// the next move. Sizes follow the mouse pixel by pixel.
TEST_F(Windows, TheTitleRowMovesInEightPixelStepsWithoutDrift)
{
    Probe* w = Add(100, 100, 200, 100);
    MoveTo(150, 105);   // the top 16 rows
    Button(1, true);
    MoveTo(163, 105);
    EXPECT_EQ(w->m_x, 108);   // 13 right: 8 moved, 5 in hand
    // Moving back 5 uses up exactly the 5 in hand, so the window stays. If the remainder were
    // dropped at each step, the window would slip away from the pointer.
    MoveTo(158, 105);
    EXPECT_EQ(w->m_x, 108);
    MoveTo(150, 105);
    EXPECT_EQ(w->m_x, 100);
    // 121 is 16 below the grab at 105, which makes two steps: 100 becomes 116.
    MoveTo(150, 121);
    EXPECT_EQ(w->m_y, 116);
    Button(1, false);
    // After the release the pointer no longer pulls the window, however far it goes.
    MoveTo(300, 300);
    EXPECT_EQ(w->m_x, 100);
    // The bottom-right 16 x 16 corner resizes, with no minimum.
    int x, y, width, height;
    w->GetGeo(x, y, width, height);
    MoveTo(x + width - 2, y + height - 2);
    Button(1, true);
    // The size takes the mouse travel as it is: 250 left turns the width of 200 into -50, and 3 up
    // turns the height of 100 into 97, not a multiple of 8.
    MoveTo(x + width - 2 - 250, y + height - 2 - 3);
    EXPECT_EQ(w->m_wx, 200 - 250);
    EXPECT_EQ(w->m_hy, 100 - 3);
    Button(1, false);
    EXPECT_EQ(main_->m_WindowDragMode, 0);
}

// A press on a window sets m_CamCtrlLock. It is cleared by a step in which the active window is
// displayed and the button is up.
TEST_F(Windows, TheCameraLockHoldsUntilAnActiveWindowSeesTheButtonUp)
{
    Probe* w = Add(100, 100, 200, 100);
    MoveTo(150, 150);
    Button(1, true);
    EXPECT_EQ(main_->m_CamCtrlLock, 1);
    w->Display(0);
    Button(1, false);
    EXPECT_EQ(main_->m_CamCtrlLock, 1);   // no displayed active window
    // No new release event is needed: once the window is shown again, the next step finds the
    // button up and clears the lock.
    w->Display(1);
    Step();
    EXPECT_EQ(main_->m_CamCtrlLock, 0);
}

TEST_F(Windows, BackgroundCallbacksSeeEveryPressAndDragsFromTheBackground)
{
    struct Owner {
        std::vector<std::string> log;
    } owner;
    // The callbacks are plain function pointers and cannot capture, so the owner travels as the
    // data pointer and is cast back in each one.
    main_->SetRootFunc([](void* d, int x, int y) { static_cast<Owner*>(d)->log.push_back("click " + Probe::Pos(x, y)); },
                       [](void* d, int x, int y, int sx, int sy) {
                           static_cast<Owner*>(d)->log.push_back("drag " + Probe::Pos(x, y) + " from " + Probe::Pos(sx, sy));
                       },
                       &owner);
    Add(100, 100, 50, 50);
    MoveTo(120, 120);
    Button(1, true);
    MoveTo(130, 130);
    Button(1, false);
    // A press on a window still reaches the click callback, but the drag that follows belongs to
    // the window and is not reported here.
    EXPECT_EQ(owner.log, std::vector<std::string>{"click 120,120"});
    owner.log.clear();
    MoveTo(10, 10);
    Button(1, true);
    MoveTo(20, 15);
    Button(1, false);
    // Every drag carries the point where the press began; the first one has not moved from it yet.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"click 10,10", "drag 10,10 from 10,10", "drag 20,15 from 10,10"}));
}

// A press that began on a window stays one after the window has gone: holding
// on and dragging is no background drag.
TEST_F(Windows, APressOnAWindowThatClosesIsNoBackgroundDrag)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    std::vector<std::string> log;
    // The click callback may be null; only drags matter to this test.
    main_->SetRootFunc(nullptr,
                       [](void* d, int x, int y, int, int) {
                           static_cast<std::vector<std::string>*>(d)->push_back("drag " + Probe::Pos(x, y));
                       },
                       &log);
    bool gone = false;
    Probe* w = Add(100, 100, 50, 50);
    w->deleted = &gone;
    w->closeOnClickLeft = true;
    MoveTo(120, 130);
    Button(1, true);
    // Drawing deletes the closed window while the button is still down. From here w dangles, so
    // only gone is read.
    main_->DrawWindows();
    ASSERT_TRUE(gone);
    // The pointer is now over plain background with the button held. The drag callback stays
    // silent because the press began on a window.
    MoveTo(20, 30);
    MoveTo(10, 10);
    Button(1, false);
    EXPECT_TRUE(log.empty()) << log.front();
}

// List changes wait for a fixed point in the frame: CtrlWindows applies a forced activation, and
// DrawWindows deletes closed windows after drawing them. Code running within a step can therefore
// ask for either without changing the list under the manager.
TEST_F(Windows, ForcedActivationWaitsForTheInputStepAndClosedWindowsGoAfterDrawing)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    Probe* a = Add(100, 100, 50, 50);
    Probe* b = Add(300, 100, 50, 50);
    // Only the request is stored here; the order stays as it was until Step.
    main_->ForceActivate(b);
    EXPECT_EQ(main_->GetWindow(0), a);
    Step();
    EXPECT_EQ(main_->GetWindow(0), b);
    EXPECT_EQ(main_->GetActiveWindow(), b);
    EXPECT_EQ(a->idles, 1);
    bool gone = false;
    int drawn = 0;
    b->deleted = &gone;
    b->drawn = &drawn;
    // b closes itself inside the next step's Idle call, yet it is still alive after that step.
    b->closeInIdle = true;
    Step();
    EXPECT_FALSE(gone);
    main_->DrawWindows();
    EXPECT_EQ(drawn, 1);   // still drawn in the frame it closed
    EXPECT_TRUE(gone);
    // The deleted window leaves its slot empty and a does not move up at once. It is still listed,
    // as the RemoveWindow below finds it.
    EXPECT_EQ(main_->GetWindow(0), nullptr);
    EXPECT_EQ(main_->GetActiveWindow(), nullptr);
    EXPECT_EQ(main_->RemoveWindow(a), 1);
    EXPECT_EQ(main_->RemoveWindow(a), 0);
    // A removed window belongs to the caller again, so the test has to delete it.
    delete a;
    for (int i = 0; i < VWindowMain::kMaxWindows; ++i) main_->AddWindow(new VWindow(Def(0, 0, 1, 1)));
    // A refused window stays the caller's, which is why this one can live on the stack.
    VWindow extra(Def(0, 0, 1, 1));
    EXPECT_EQ(main_->AddWindow(&extra), 0);
    // Capturing has to start before the manager goes, since the lines counted below are printed
    // while it deletes its windows.
    PxCaptureOutput out;
    main_.reset();
    size_t lines = 0;
    // The search restarts one character past each hit, so every "D" line is counted once, one for
    // each window the manager deletes.
    for (size_t at = out.Text().find("D\n"); at != std::string::npos; at = out.Text().find("D\n", at + 1)) ++lines;
    EXPECT_EQ(lines, 100u);
}

TEST_F(Windows, TextIsClippedToTheWindowAndHiddenByWindowsInFront)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    Probe* back = Add(100, 100, 80, 40);
    // The result is the length of the whole text, 10, though only eight characters show. "H" at x
    // 64 ends at 72 and is drawn; "I" at 72 ends at 80, the window's width, and is not.
    EXPECT_EQ(back->DrawString(8, 8, "%s", "ABCDEFGHIJ"), 10);
    // Characters at 8..80 step 8: those with x + 8 < 80 show.
    auto printed = DvSystemRunning::Printed();
    std::string shown;
    for (const auto& t : printed) shown += t.text;
    EXPECT_EQ(shown, "ABCDEFGH");
    ASSERT_FALSE(printed.empty());
    // A new frame empties the printed record, so the reference print below stands alone in it.
    render.NextFrame();
    // The expected place is window origin plus offset, 100 + 8 on both axes. Printing a character
    // there gives the recorded coordinates to compare with.
    ZtPrint(108, 108, "%c", 'A');   // where the first character belongs
    const auto ref = DvSystemRunning::Printed();
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_EQ(printed[0].x, ref[0].x);
    EXPECT_EQ(printed[0].y, ref[0].y);
    render.NextFrame();
    back->DrawLabel(1, 0, "row zero");   // y 0: nothing
    back->DrawString(8, 32, "bottom");   // y + 8 reaches the height: nothing
    EXPECT_TRUE(DvSystemRunning::Printed().empty());
    // A window in front (index 0) over the first three characters.
    auto* front = new Probe(Def(90, 90, 31, 40));
    // AddWindow appends, so the back window is taken out and added again to leave the new one at
    // index 0.
    main_->RemoveWindow(back);
    main_->AddWindow(front);
    main_->AddWindow(back);
    back->DrawString(8, 8, "%d%%", 100);
    shown.clear();
    for (const auto& t : DvSystemRunning::Printed()) shown += t.text;
    EXPECT_EQ(shown, "0%");
    render.NextFrame();
    main_->RemoveWindow(back);
    back->DrawString(8, 8, "gone");   // not in the list: not drawn
    EXPECT_TRUE(DvSystemRunning::Printed().empty());
    // It was removed from the list above, so the manager will not delete it.
    delete back;
}

// ---- [list box] ------------------------------------------------------------------

TEST(ListBox, RowsAreAddedChangedAndRemovedByNumber)
{
    ListBoxWidget list(Def(0, 0, 200, 600));
    PxSint32 type = 0;
    char* text = nullptr;
    EXPECT_EQ(list.Get(0, type, text), 0);
    EXPECT_EQ(list.Change(0, 1, "x"), 0);
    EXPECT_EQ(list.Del(0), 0);
    // A click on an empty list selects nothing, shown as -1.
    list.ClickLeft(10, 40);
    EXPECT_EQ(list.GetSelectNo(), -1);
    list.AddLast(1, "c");
    const PxSint32 types[] = {2, 3};
    const char* texts[] = {"a", "b"};
    // Set puts its rows before the existing ones, giving a, b, c. Add then inserts at a row
    // number, and one past the end, like 9, is refused with 0.
    list.Set(2, types, texts);   // in front of "c"
    EXPECT_EQ(list.Add(1, 4, "50%"), 1);
    EXPECT_EQ(list.Add(9, 4, "no"), 0);
    ASSERT_EQ(list.GetNumItems(), 4);
    const char* want[] = {"a", "50%", "b", "c"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(list.Get(i, type, text), 1);
        EXPECT_STREQ(text, want[i]);
    }
    EXPECT_EQ(list.Change(3, 7, "d"), 1);
    list.Get(3, type, text);
    EXPECT_EQ(type, 7);
    // Three rows remain, numbered 0 to 2, so selecting 3 is refused below and 2 is the last one
    // accepted.
    EXPECT_EQ(list.Del(0), 1);
    list.Get(0, type, text);
    EXPECT_STREQ(text, "50%");
    EXPECT_EQ(list.SetSelectNo(3), 0);
    EXPECT_EQ(list.SetSelectNo(2), 1);
    list.DelAll();
    EXPECT_EQ(list.GetNumItems(), 0);
    // Emptying the list sets the selection to 0, not to the -1 of a list where nothing was ever
    // chosen.
    EXPECT_EQ(list.GetSelectNo(), 0);
}

// Paging starts with the 31st row, and each right click moves the top row on by 20. A left click
// adds the top row to the row hit, selects the sum and goes back to the top.
TEST(ListBox, RightClicksPageLongListsAndALeftClickSelectsAndScrollsBack)
{
    PxCaptureOutput out;
    ListBoxWidget list(Def(0, 0, 200, 600));
    list.SetListDrawPosition(16, 24);
    for (int i = 0; i < 30; ++i) list.AddLast(0, "row");
    list.ClickRight(0, 0);
    EXPECT_EQ(list.GetCursorTop(), 0);   // 30 rows: no paging
    list.AddLast(0, "row");
    list.ClickRight(0, 0);
    EXPECT_EQ(list.GetCursorTop(), 20);
    // The third row shown (y of row 2 from the list origin) is row 22.
    list.ClickLeft(20, 24 + 2 * 16);
    EXPECT_EQ(list.GetSelectNo(), 22);
    EXPECT_EQ(list.GetCursorTop(), 0);
    EXPECT_NE(out.Text().find("Sel = 20 56 4 22"), std::string::npos);
    list.ClickRight(0, 0);
    list.ClickRight(0, 0);
    EXPECT_EQ(list.GetCursorTop(), 0);   // 40 >= 31 wraps
    list.ClickRight(0, 0);
    list.FreeAllItems();
    EXPECT_EQ(list.GetCursorTop(), 20);   // kept
}

// The rows shown start at the top row, one every 16 pixels from the list
// position, their texts as they stand.
TEST_F(Windows, AListShowsItsRowsFromTheTopRowSixteenPixelsApart)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    auto* list = new ListBoxWidget(Def(100, 40, 200, 300));
    ASSERT_EQ(main_->AddWindow(list), 1);
    list->SetListDrawPosition(16, 24);
    // The "%d" in each text shows that rows are printed as they are and never used as a format.
    // Letters repeat after 26, so row 20 is "U" and row 26 is "A" again.
    for (int i = 0; i < 31; ++i) list->AddLast(0, (std::string(1, char('A' + i % 26)) + "%d").c_str());
    list->ClickRight(0, 0);
    ASSERT_EQ(list->GetCursorTop(), 20);
    render.NextFrame();
    list->Draw(0);
    std::vector<DvPrintedText> rows;
    for (const auto& t : DvSystemRunning::Printed())
        if (t.text.size() == 3 && t.text.substr(1) == "%d") rows.push_back(t);
    // With row 20 at the top, rows 20 to 30 remain: 31 - 20 = 11.
    ASSERT_EQ(rows.size(), 11u);
    for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].text[0], char('A' + (20 + k) % 26)) << k;
    render.NextFrame();
    // Reference characters are printed at the expected pixels, so the rows can be compared without
    // knowing how the record stores positions.
    for (int k = 0; k < 11; ++k) ZtPrint(100 + 16, 40 + 24 + 16 * k, "%c", 'U');
    const auto ref = DvSystemRunning::Printed();
    ASSERT_EQ(ref.size(), 11u);
    for (size_t k = 0; k < ref.size(); ++k) {
        EXPECT_EQ(rows[k].x, ref[k].x) << k;
        EXPECT_EQ(rows[k].y, ref[k].y) << k;
    }
}

// ---- [components] ----------------------------------------------------------------

namespace {
// Packs an event's first two arguments into one number, so 1 and 2 read as 12. The third is
// ignored.
class Events : public VCustomWindow {
public:
    using VCustomWindow::VCustomWindow;
    void OnEvent(VWindowComponent*, int p1, int p2, int) override { got.push_back(p1 * 10 + p2); }
    std::vector<int> got;
};
}  // namespace

// A push button counts as pressed only while the pointer is on it, and it sends its event at the
// release. A hidden or disabled button still takes the press, so nothing beneath it reacts.
TEST(Components, APushButtonSendsOnReleaseOverItAndHiddenOrDisabledOnesSwallowThePress)
{
    Events w(Def(0, 0, 300, 200));
    VWindowButton* b = w.AddEventButton(2, 2, "Push", 1, 2);
    EXPECT_EQ(b->GetWidth(), 4);
    w.ClickLeft(20, 20);
    EXPECT_EQ(b->GetChecked(), 1);
    // Leaving the button lifts it but keeps it as the clicked component, which is why dragging
    // back onto it later makes the release count again.
    w.DragLeft(200, 100);   // off it
    EXPECT_EQ(b->GetChecked(), 0);
    w.ReleaseLeft(200, 100);
    EXPECT_TRUE(w.got.empty());
    w.ClickLeft(20, 20);
    w.DragLeft(200, 100);
    w.DragLeft(21, 20);   // back onto it
    w.ReleaseLeft(21, 20);
    EXPECT_EQ(w.got, std::vector<int>{12});
    // This button shares the first one's cell but was added later, so b is hit first.
    VWindowButton* under = w.AddEventButton(2, 2, "Under", 3, 0);
    // The first pass leaves b visible but disabled. The second hides it, still disabled from the
    // pass before.
    for (int hide = 0; hide < 2; ++hide) {
        (hide ? b->SetVisible(0) : (b->SetVisible(1), b->SetEnabled(0)));
        w.got.clear();
        w.ClickLeft(20, 20);
        EXPECT_EQ(w.GetClickingComponent(), b);   // the first hit, not the one under it
        EXPECT_EQ(b->GetChecked(), 0);
        w.ReleaseLeft(20, 20);
        EXPECT_TRUE(w.got.empty());
    }
    EXPECT_EQ(under->GetChecked(), 0);
}

TEST(Components, CheckAndToggleButtonsReportBeforeTheyChangeTheirVariable)
{
    struct Seen : VCustomWindow {
        using VCustomWindow::VCustomWindow;
        // Reads both variables at the moment of the event, packed as flag * 10 + mode, which shows
        // whether the change has happened yet.
        void OnEvent(VWindowComponent*, int, int, int) override { seen.push_back(int(*flag) * 10 + *mode); }
        unsigned* flag = nullptr;
        int* mode = nullptr;
        std::vector<int> seen;
    } w(Def(0, 0, 300, 200));
    unsigned flag = 0;
    int mode = 0;
    w.flag = &flag, w.mode = &mode;
    w.AddCheckButton(2, 2, "Flag", &flag, 0, 0);
    // The two toggles share one variable and each writes its own value, 1 or 2, so choosing one
    // deselects the other.
    VWindowButton* one = w.AddToggleButton(2, 4, "One", &mode, 1, 0, 0);
    VWindowButton* two = w.AddToggleButton(8, 4, "Two", &mode, 2, 0, 0);
    w.ClickLeft(20, 20);
    EXPECT_EQ(flag, 1u);
    w.ClickLeft(20, 36);
    EXPECT_EQ(mode, 1);
    w.ClickLeft(68, 36);
    EXPECT_EQ(mode, 2);
    w.ClickLeft(20, 20);
    EXPECT_EQ(flag, 0u);
    // Each entry holds the values before its click: 0 before the flag is set, 10 before mode
    // becomes 1, 11 before it becomes 2, and 12 before the flag is cleared.
    EXPECT_EQ(w.seen, (std::vector<int>{0, 10, 11, 12}));
    // The toggles' checked state is brought into line with mode here: at 2, only the second is
    // checked.
    w.OnIdle();
    EXPECT_EQ(one->GetChecked(), 0);
    EXPECT_EQ(two->GetChecked(), 1);
}

// A spin button adds its step for each pixel the mouse moves up and subtracts it for each pixel
// down, then limits the result to its bounds. The event goes out on the press, with 5 and 0 read
// as 50.
TEST(Components, SpinButtonsStepByPixelAndKeepTheirBounds)
{
    Events w(Def(0, 0, 300, 200));
    float f = 1.0f;
    VWindowButton* spin = w.AddSpinButton(2, 2, "%4.2f", &f, 0.01f, 0.0f, 2.0f, 5, 0);
    w.ClickLeft(20, 20);
    EXPECT_EQ(w.got, std::vector<int>{50});
    // 150 pixels at 0.01 would give 1.0 + 1.5 = 2.5, which the upper bound holds at 2.0.
    w.DragLeft(20, 20 - 150);   // 150 up
    EXPECT_FLOAT_EQ(f, 2.0f);
    // Movement counts from the last drag and not from the press: 2.0 - 30 * 0.01 = 1.70. Counted
    // from the press it would be 1.0 + 1.2, held at 2.0 again.
    w.DragLeft(20, 20 - 120);   // 30 down
    EXPECT_NEAR(f, 1.70f, 1e-5);
    // The caption is formatted from the variable during OnIdle, not while dragging.
    w.OnIdle();
    EXPECT_STREQ(spin->GetCaption(), "1.70");
    EXPECT_EQ(spin->GetChecked(), 1);
    spin->SetEnabled(0);
    w.ReleaseLeft(0, 0);
    EXPECT_EQ(spin->GetChecked(), 0);   // a release always clears it
    // No bounds: -1 and -1.
    int i = 0;
    Events wi(Def(0, 0, 300, 200));
    wi.AddSpinButton(2, 2, "%d", &i, 1000, -1, -1, 0, 0);
    wi.ClickLeft(20, 20);
    // 5000 pixels down at 1000 a pixel gives -5000000, with nothing to stop it.
    wi.DragLeft(20, 20 + 5000);
    EXPECT_EQ(i, -5000000);
    // Sixteen bits turn freely between 0 and 0xFFFF.
    unsigned short angle = 10;
    Events wu(Def(0, 0, 300, 200));
    wu.AddSpinButton(2, 2, "%d", &angle, 0x100, 0, 0xFFFF, 0, 0);
    wu.ClickLeft(20, 20);
    // One pixel down takes 0x100 from 10, which gives -246. In sixteen bits that wraps round to
    // 0xFF0A instead of stopping at 0.
    wu.DragLeft(20, 21);
    EXPECT_EQ(angle, 0xFF0A);
}

// EXPECT_DEATH runs its statement in a child process, so redirecting the output and stopping the
// program leave the test process as it was.
TEST(ComponentsDeathTest, BindingATargetOfAnotherKindStops)
{
    Events w(Def(0, 0, 300, 200));
    VWindowButton* b = w.AddEventButton(2, 2, "Push", 0, 0);
    float f = 0;
    // The messages go to standard output: joined to the error stream the test reads.
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); b->SetTarget(&f); }, "VCustomWindow.cpp");
    // No manager task exists at this point, and the call stops on that before it uses the window
    // it is given.
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); DebugWindowMgr_AddWindow(nullptr); }, "pDebugWindowMgr != NULL");
}

// ---- [debug window manager] ------------------------------------------------------

// The windows open at the bottom right of the screen, their top row (which
// drags them) never above the screen: the light editor's 484 rows do not fit
// 480, the lighting file's stand 92 rows below the bottom by design.
TEST(DebugWindowMgr, EditorWindowsOpenWithTheirTitleRowOnTheScreen)
{
    struct Case { int type; int w, h; int editorY, fileY; };
    const Case cases[] = {{1, 640, 480, 0, 0}, {4, 800, 480, 0, 0}, {10, 1024, 768, 264, 280}, {20, 1360, 768, 264, 280}};
    DebugMenuInit();
    // The makers return plain custom windows, since only the place and size chosen by the manager
    // matter here.
    DebugWindowMgr_SetLightEditorMaker([](const WINDOWDEF& def) -> VWindow* { return new VCustomWindow(def); });
    DebugWindowMgr_SetLightFileMaker([](const WINDOWDEF& def) -> VWindow* { return new VCustomWindow(def); });
    for (const Case& c : cases) {
        ResolutionReset();
        SetResolutionType(c.type);
        PxUint32 sw = 0, sh = 0;
        GetResolution(&sw, &sh);
        ASSERT_EQ(int(sw), c.w) << c.type;
        ASSERT_EQ(int(sh), c.h) << c.type;
        // Each resolution gets its own task tree. It ends with the loop body and takes the manager
        // and its windows along before the next one is made.
        auto system = std::make_unique<VlTaskSystem>();
        new_DebugWindowMgr(new VlTask(system.get()));
        DebugMenu_NewLightEditorWindow(pDebugWindowMgr);
        DebugMenu_NewLightFileWindow(pDebugWindowMgr);
        int x, y, w, h;
        gWindowMain->GetWindow(0)->GetGeo(x, y, w, h);
        EXPECT_EQ(x, (c.w - 248 - 16) & ~7) << c.w;
        // With 768 rows, 768 - 484 - 16 = 268 rounds down to 264, a multiple of 8. With 480 rows
        // the result is negative and the window is put at 0.
        EXPECT_EQ(y, c.editorY) << c.w;
        gWindowMain->GetWindow(1)->GetGeo(x, y, w, h);
        EXPECT_EQ(y, c.fileY) << c.w;
    }
    // The makers are kept outside the task and would outlive this test, so they are cleared.
    DebugWindowMgr_SetLightEditorMaker(nullptr);
    DebugWindowMgr_SetLightFileMaker(nullptr);
    DebugMenuDestroy();
    ResolutionReset();
}

TEST(DebugWindowMgr, TheTaskOpensEditorWindowsFromItsMenuAndTakesThemAlong)
{
    ResolutionReset();
    SetResolutionType(1);   // 640 x 480
    DebugMenuInit();
    auto system = std::make_unique<VlTaskSystem>();
    new_DebugWindowMgr(new VlTask(system.get()));
    ASSERT_NE(pDebugWindowMgr, nullptr);
    // The task publishes its window manager through gWindowMain, which the lookups below go
    // through.
    ASSERT_EQ(gWindowMain, pDebugWindowMgr->m_pWinMain);
    const auto* menu = dynamic_cast<DebugMenu*>(FindMenuItem("Window", nullptr));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> names;
    for (const DebugMenuItem* item : menu->m_menuItems) names.push_back(item->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Light Editor", "Light File", "Enemy Editor"}));
    DebugMenu_NewEnemyEditorWindow(pDebugWindowMgr);
    // Asking twice opens two windows at the same place; an open editor does not block another.
    DebugMenu_NewEnemyEditorWindow(pDebugWindowMgr);
    VWindow* first = gWindowMain->GetWindow(0);
    VWindow* second = gWindowMain->GetWindow(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    int x, y, w, h;
    second->GetGeo(x, y, w, h);
    EXPECT_EQ(x, (640 - 248 - 16) & ~7);
    // 480 - 204 - 16 = 260, which rounds down to 256.
    EXPECT_EQ(y, (480 - 204 - 16) & ~7);
    EXPECT_EQ(w, 248);
    EXPECT_STREQ(second->m_caption, "Enemy Editor");
    // Its "X" closes it; the spinner tunes g_fRosesHokan.
    auto* enemy = dynamic_cast<VDebugWindowEnemy*>(first);
    ASSERT_NE(enemy, nullptr);
    enemy->ClickLeft(8 * 2 + 1, 8 * 2 + 1);
    // The spinner sits at cell (2, 2). Ten pixels up at 0.01 each raise the value from 1.0 to 1.1.
    enemy->DragLeft(17, 17 - 10);
    EXPECT_NEAR(g_fRosesHokan, 1.1f, 1e-5);
    enemy->ReleaseLeft(17, 7);
    enemy->ClickLeft(8 * 29 + 1, 17);
    // The "X" sits in column 29 and, like any push button, acts on the release. The window is only
    // marked closed and keeps slot 0, so the next one opened lands in slot 2.
    enemy->ReleaseLeft(8 * 29 + 1, 17);
    EXPECT_TRUE(enemy->IsClosed());
    EXPECT_FALSE(second->IsClosed());
    // The light windows open once their tools register a maker.
    DebugMenu_NewLightEditorWindow(pDebugWindowMgr);
    // Without a maker the command opens nothing and leaves the list as it was.
    EXPECT_EQ(gWindowMain->GetWindow(2), nullptr);
    DebugWindowMgr_SetLightFileMaker([](const WINDOWDEF& def) -> VWindow* { return new VCustomWindow(def); });
    DebugMenu_NewLightFileWindow(pDebugWindowMgr);
    DebugWindowMgr_SetLightFileMaker(nullptr);
    ASSERT_NE(gWindowMain->GetWindow(2), nullptr);
    gWindowMain->GetWindow(2)->GetGeo(x, y, w, h);
    EXPECT_EQ(y, 0);   // (480 - 576 + 92) & ~7 is -8: the title row, which drags it, kept on screen
    EXPECT_EQ(h, 576);
    // The manager owns the added window and deletes it when the task tree ends.
    EXPECT_EQ(DebugWindowMgr_AddWindow(new VWindow(Def(0, 0, 10, 10))), 1);
    // The spinner changed a global, so its starting value is put back for later tests.
    g_fRosesHokan = 1.0f;
    system.reset();   // the game's task tree ends
    EXPECT_EQ(pDebugWindowMgr, nullptr);
    EXPECT_EQ(gWindowMain, nullptr);
    EXPECT_EQ(FindMenuItem("Window", nullptr), nullptr);
    DebugMenuDestroy();
    ResolutionReset();
}
