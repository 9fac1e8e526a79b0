#include "PxKeybd.h"
#include "PxMouse.h"
#include "PxPressLatch.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

XEvent KeyEvent(int type, unsigned code)
{
    XEvent e{};
    e.type = type;
    e.xkey.keycode = code;  // no display: the code is taken as it is
    return e;
}

XEvent ButtonEvent(int type, unsigned button)
{
    XEvent e{};
    e.type = type;
    e.xbutton.button = button;
    return e;
}

XEvent Motion(int x, int y)
{
    XEvent e{};
    e.type = MotionNotify;
    e.xmotion.x = x;
    e.xmotion.y = y;
    return e;
}

struct KeyboardFixture : ::testing::Test {
    void SetUp() override
    {
        PxKeybdServerSetDisplay(nullptr);
        ASSERT_TRUE(PxKeybdServerInitLibrary(1));
        ASSERT_TRUE(PxKeybdServerInit());
        PxKeybdServerExecute();  // the first step only arms the server
        keybd = new PxKeybd;
    }
    void TearDown() override
    {
        delete keybd;
        PxKeybdServerFinish();
    }
    void Step() { PxKeybdServerExecute(); }
    void Send(int type, unsigned code)
    {
        const XEvent e = KeyEvent(type, code);
        PxKeybdServerUpdate(&e);
    }
    PxKeybd* keybd = nullptr;
};

struct MouseFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(PxMouseServerInitLibrary(1));
        ASSERT_TRUE(PxMouseServerInit());
        PxMouseServerExecute();
        mouse = new PxMouse;
    }
    void TearDown() override
    {
        delete mouse;
        PxMouseServerFinish();
    }
    void Send(const XEvent& e) { PxMouseServerUpdate(&e); }
    PxMouse* mouse = nullptr;
};

}  // namespace

TEST_F(KeyboardFixture, PressHoldRelease)
{
    Send(KeyPress, 36);
    Step();
    EXPECT_TRUE(keybd->On(36));
    EXPECT_TRUE(keybd->Press(36));
    EXPECT_FALSE(keybd->Release(36));
    Step();
    EXPECT_TRUE(keybd->On(36));
    EXPECT_FALSE(keybd->Press(36));
    EXPECT_EQ(keybd->GetPressCount(36), 2);
    Send(KeyRelease, 36);
    Step();
    EXPECT_FALSE(keybd->On(36));
    EXPECT_TRUE(keybd->Release(36));
    EXPECT_EQ(keybd->GetPressCount(36), 0);
}

// A tap shorter than a frame: pressed at the next step, released at the one
// after; two taps between steps are two presses.
TEST_F(KeyboardFixture, TapBetweenStepsShowsOnePressThenTheRelease)
{
    Send(KeyPress, 98);
    Send(KeyRelease, 98);
    Step();
    EXPECT_TRUE(keybd->On(98));
    EXPECT_TRUE(keybd->Press(98));
    EXPECT_TRUE(PxKeybdServerGetData()[98] & 0x80);
    Step();
    EXPECT_FALSE(keybd->On(98));
    EXPECT_TRUE(keybd->Release(98));
    Step();
    EXPECT_FALSE(keybd->Release(98));

    for (int i = 0; i < 2; ++i) {
        Send(KeyPress, 99);
        Send(KeyRelease, 99);
    }
    int presses = 0;
    for (int i = 0; i < 6; ++i) {
        Step();
        presses += keybd->Press(99);
    }
    EXPECT_EQ(presses, 2);
}

TEST_F(KeyboardFixture, FirstStepDropsEventsBeforeIt)
{
    PxKeybdServerFinish();
    delete keybd;
    keybd = nullptr;
    ASSERT_TRUE(PxKeybdServerInit());
    Send(KeyPress, 40);
    Send(KeyRelease, 40);
    PxKeybdServerExecute();   // arms: every state cleared
    keybd = new PxKeybd;
    Step();
    EXPECT_FALSE(keybd->On(40));
}

TEST_F(KeyboardFixture, RepeatWaitAndCycle)
{
    keybd->SetRepeat(2, 2);
    Send(KeyPress, 38);
    std::vector<int> repeatFrames;
    for (int held = 1; held <= 9; ++held) {
        Step();
        if (keybd->Repeat(38)) repeatFrames.push_back(held);
    }
    EXPECT_EQ(repeatFrames, (std::vector<int>{1, 4, 6, 8}));
    keybd->SetRepeat(5, 0);
    PxSint32 wait = 0, cycle = 0;
    keybd->GetRepeat(&wait, &cycle);
    EXPECT_EQ(wait, 5);
    EXPECT_EQ(cycle, 1);
}

TEST_F(KeyboardFixture, DefaultRepeatIsEveryHeldFrame)
{
    Send(KeyPress, 22);
    for (int i = 0; i < 4; ++i) {
        Step();
        EXPECT_TRUE(keybd->Repeat(22));
    }
}

TEST(PxKeybdServer, MessagesWithoutAServer)
{
    PxCaptureOutput out;
    EXPECT_FALSE(PxKeybdServerExecute());
    EXPECT_EQ(out.Text(), "00000000/keyboard server does not exist.\n");
    out.Clear();
    PxKeybd orphan;
    EXPECT_TRUE(orphan.CheckError());
    EXPECT_EQ(out.Text(), "00000000/Keyboard server does not exist.\n");
    out.Clear();
    PxKeybdServerInitLibrary(1);
    PxKeybdServerInit();
    EXPECT_FALSE(PxKeybdServerInit());
    EXPECT_EQ(out.Text(), "00000000/Keybord Server already exist.\n");
    PxKeybdServerFinish();
}

TEST(PxKeybdServer, UpdateKeyStateSetsAndKeeps)
{
    PxKeybdServerInitLibrary(1);
    PxKeybdServerInit();
    PxKeybdServer* s = PxKeybdServerGetCurrent();
    s->UpdateKeyState(10, 0x81, 0xFF);
    EXPECT_EQ(s->GetKeyState()[10], 0x81);
    s->UpdateKeyState(10, 0, 0x7F);
    EXPECT_EQ(s->GetKeyState()[10], 0x01);
    PxKeybdServerFinish();
}

TEST_F(MouseFixture, ButtonsMapAndWheelCountsAsLeft)
{
    Send(ButtonEvent(ButtonPress, 3));
    PxMouseServerExecute();
    EXPECT_TRUE(mouse->On(PX_MOUSE_BUTTON_RIGHT));
    EXPECT_TRUE(mouse->Press(PX_MOUSE_BUTTON_RIGHT));
    Send(ButtonEvent(ButtonRelease, 3));
    Send(ButtonEvent(ButtonPress, 2));
    Send(ButtonEvent(ButtonPress, 4));
    PxMouseServerExecute();
    EXPECT_TRUE(mouse->Release(PX_MOUSE_BUTTON_RIGHT));
    EXPECT_TRUE(mouse->On(PX_MOUSE_BUTTON_CENTER));
    EXPECT_TRUE(mouse->On(PX_MOUSE_BUTTON_LEFT));
    Send(ButtonEvent(ButtonRelease, 5));
    PxMouseServerExecute();
    EXPECT_FALSE(mouse->On(PX_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(mouse->On(7));
}

TEST_F(MouseFixture, ClickBetweenStepsShowsOnePressThenTheRelease)
{
    Send(ButtonEvent(ButtonPress, 1));
    Send(ButtonEvent(ButtonRelease, 1));
    PxMouseServerExecute();
    EXPECT_TRUE(mouse->Press(PX_MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(PxMouseServerGetCurrent()->GetState()->rgbButtons[PX_MOUSE_BUTTON_LEFT] & 0x80);
    PxMouseServerExecute();
    EXPECT_TRUE(mouse->Release(PX_MOUSE_BUTTON_LEFT));
    // Three quick clicks between two steps: three presses over the steps.
    for (int i = 0; i < 3; ++i) {
        Send(ButtonEvent(ButtonPress, 1));
        Send(ButtonEvent(ButtonRelease, 1));
    }
    int presses = 0;
    for (int i = 0; i < 8; ++i) {
        PxMouseServerExecute();
        presses += mouse->Press(PX_MOUSE_BUTTON_LEFT);
    }
    EXPECT_EQ(presses, 3);
    // A wheel notch (press and release at once) makes no click.
    Send(ButtonEvent(ButtonPress, 4));
    Send(ButtonEvent(ButtonRelease, 4));
    for (int i = 0; i < 3; ++i) {
        PxMouseServerExecute();
        EXPECT_FALSE(mouse->On(PX_MOUSE_BUTTON_LEFT));
    }
}

TEST_F(MouseFixture, MovementIsMeasuredPerStep)
{
    Send(Motion(100, 50));
    PxMouseServerExecute();
    EXPECT_EQ(mouse->GetPositionX(), 100);
    EXPECT_EQ(mouse->GetPositionY(), 50);
    EXPECT_EQ(mouse->GetDifferenceX(), 100);
    Send(Motion(90, 70));
    PxMouseServerExecute();
    EXPECT_EQ(mouse->GetDifferenceX(), -10);
    EXPECT_EQ(mouse->GetDifferenceY(), 20);
    PxMouseServerExecute();  // no motion: no movement
    EXPECT_EQ(mouse->GetDifferenceX(), 0);
    EXPECT_EQ(mouse->GetDifferenceY(), 0);
    EXPECT_EQ(mouse->GetPositionX(), 90);
}

TEST_F(MouseFixture, RepeatWaitAndCycleWithoutThePress)
{
    // A button repeats only once its held count is past the wait, on the
    // multiples of the cycle; unlike a key, its press is no repeat.
    mouse->SetRepeat(2, 2);
    Send(ButtonEvent(ButtonPress, 1));
    std::vector<int> repeatFrames;
    for (int held = 1; held <= 9; ++held) {
        PxMouseServerExecute();
        if (mouse->Repeat(PX_MOUSE_BUTTON_LEFT)) repeatFrames.push_back(held);
    }
    EXPECT_EQ(repeatFrames, (std::vector<int>{4, 6, 8}));
}

TEST_F(MouseFixture, RepeatKeepsCycleAtLeastOne)
{
    mouse->SetRepeat(5, 0);
    PxSint32 wait = 0, cycle = 0;
    mouse->GetRepeat(&wait, &cycle);
    EXPECT_EQ(wait, 5);
    EXPECT_EQ(cycle, 1);
}

TEST(PxMouseServer, FirstStepOnlyArms)
{
    PxMouseServerInitLibrary(1);
    PxMouseServerInit();
    {
        PxMouse m;  // clients go before their server
        XEvent e = Motion(5, 5);
        PxMouseServerUpdate(&e);
        PxMouseServerExecute();
        EXPECT_EQ(m.GetPositionX(), 0);
        PxMouseServerExecute();
        EXPECT_EQ(m.GetPositionX(), 5);
    }
    PxMouseServerFinish();
    PxCaptureOutput out;
    EXPECT_FALSE(PxMouseServerFinish());
    EXPECT_EQ(out.Text(), "00000000/mouse server does not exist.\n");
}

TEST(PxMouseServer, MessagesWithoutAServer)
{
    PxCaptureOutput out;
    EXPECT_FALSE(PxMouseServerExecute());
    XEvent e = Motion(5, 5);
    EXPECT_FALSE(PxMouseServerUpdate(&e));
    EXPECT_EQ(out.Text(), "00000000/mouse server does not exist.\n00000000/mouse server does not exist.\n");
    out.Clear();
    {
        PxMouse orphan;
        EXPECT_TRUE(orphan.CheckError());
        EXPECT_FALSE(orphan.Process());
        EXPECT_EQ(out.Text(), "00000000/Mouse server does not exist.\n");
    }
    out.Clear();
    PxMouseServerInitLibrary(1);
    EXPECT_TRUE(PxMouseServerInit());
    EXPECT_FALSE(PxMouseServerInit());
    EXPECT_EQ(out.Text(), "00000000/mouse server already exists.\n");
    out.Clear();
    EXPECT_FALSE(PxMouseServerUpdate(&e));   // 0 with a server as well, and no message
    EXPECT_EQ(out.Text(), "");
    EXPECT_TRUE(PxMouseServerFinish());
}

// Events: d / u a press / release, w / v a wheel notch's press / release;
// '.' a step, which records the shown state (D or U).
TEST(PxPressLatch, ShowsEachChangeAtAStepOfItsOwn)
{
    struct Case {
        const char* events;
        const char* shown;
    };
    const Case cases[] = {
        {"du...", "DUU"},         // a tap inside a frame
        {"d..u..", "DDUU"},       // held over steps
        {"dudu.....", "DUDUU"},   // two taps inside a frame
        {"ddd.u.", "DU"},         // a repeated press event is one press
        {"u..", "UU"},            // a release without a press
        {"d.ud..", "DUD"},        // let go and pressed again inside a frame: a new press
        {"wv..", "UU"},           // a wheel notch
        {"w.v.", "DU"},           // wheel events far apart follow the level
        {"dud.wv...", "DUDU"},    // a notch's release lets go of a held button, as its level
        {"du.wv...", "DUUU"},     // a notch behind a pending click keeps the click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        PxPressLatch latch;
        std::string shown;
        for (const char* e = c.events; *e; ++e) {
            switch (*e) {
            case 'd': latch.Latch(true); break;
            case 'u': latch.Latch(false); break;
            case 'w': latch.Follow(true); break;
            case 'v': latch.Follow(false); break;
            default: shown += latch.Step() ? 'D' : 'U'; break;
            }
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(latch.Pending(), 0);
    }
}

TEST(PxPressLatch, AFloodKeepsTheLatestTapsAndEndsUp)
{
    PxPressLatch latch;
    for (int i = 0; i < 40; ++i) {
        latch.Latch(true);
        latch.Latch(false);
    }
    EXPECT_EQ(latch.Pending(), PxPressLatch::kMaxPending);
    int presses = 0;
    bool was = false;
    for (int i = 0; i < 2 * PxPressLatch::kMaxPending; ++i) {
        const bool now = latch.Step();
        presses += now && !was;
        was = now;
    }
    EXPECT_EQ(presses, PxPressLatch::kMaxPending / 2);
    EXPECT_FALSE(latch.Shown());
    // Held when the flood ends: the last change shown is the press.
    for (int i = 0; i < 40; ++i) {
        latch.Latch(true);
        latch.Latch(false);
    }
    latch.Latch(true);
    for (int i = 0; i < 2 * PxPressLatch::kMaxPending; ++i) latch.Step();
    EXPECT_TRUE(latch.Shown());
}

// A client the program frees after the server: it lets go of the server and
// reads nothing of it (the sanitizer build catches any reach into it).
TEST_F(MouseFixture, AClientOutlivingItsServerReadsNothingAndLetsGo)
{
    PxMouse* second = new PxMouse;   // two clients: the server's list is walked
    Send(Motion(30, 40));
    PxMouseServerExecute();
    ASSERT_TRUE(PxMouseServerFinish());
    EXPECT_FALSE(mouse->Process());
    EXPECT_EQ(mouse->GetDifferenceX(), 0);
    delete second;
    delete mouse;
    mouse = nullptr;
    ASSERT_TRUE(PxMouseServerInit());   // for TearDown
}

TEST_F(KeyboardFixture, AClientOutlivingItsServerLetsGo)
{
    PxKeybd* second = new PxKeybd;
    Send(KeyPress, 40);
    Step();
    PxKeybdServerFinish();
    delete keybd;   // the later client first: it heads the server's list
    keybd = nullptr;
    delete second;
    ASSERT_TRUE(PxKeybdServerInit());   // for TearDown
    EXPECT_EQ(PxKeybdServerGetCurrent()->GetKeyState()[40], 0);
}
