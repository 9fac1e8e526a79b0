// The game's pads, keyboard maps and mouse manager over the framework's
// servers (no devices, no display).
#include "io/Pad.h"
#include "GamePadFixture.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include "PxPadServer.h"
#include "Resolution.h"
#include "harw/PxJoystick.h"


TEST_F(GamePadFixture, PadsGetTheGameSettings)
{
    ASSERT_NE(g_pPads[0], nullptr);
    ASSERT_NE(g_pPads[1], nullptr);
    for (PxPad* pad : g_pPads) {
        for (int akey = 0; akey < PX_PAD_AKEY_MAX; ++akey) {
            PxPadAnalogConfig cfg;
            pad->GetAnalogConfig(akey, &cfg);
            EXPECT_EQ(cfg.minimum, akey < 4 ? 32 : PxPad::_an_cfg_init[akey].minimum) << akey;
        }
    }
    EXPECT_EQ(g_iPadsRecleateDelay, 2);   // one PadUpdate so far
    EXPECT_TRUE(g_Mouse.IsReady());
#if PX_DEBUG
    EXPECT_NE(g_pKeyBoard, nullptr);
    PxSint32 wait = 0, cycle = 0;
    g_pKeyBoard->GetRepeat(&wait, &cycle);
    EXPECT_EQ(wait, 30);
    EXPECT_EQ(cycle, 4);
#else
    EXPECT_EQ(g_pKeyBoard, nullptr);
#endif
}

TEST_F(GamePadFixture, PadsAreMadeAgainOnTheThirdUpdateOnly)
{
    PxPadAnalogConfig cfg;
    g_pPads[0]->GetAnalogConfig(0, &cfg);
    cfg.minimum = 5;
    g_pPads[0]->SetAnalogConfig(0, &cfg);
    Frame();   // second update
    g_pPads[0]->GetAnalogConfig(0, &cfg);
    EXPECT_EQ(cfg.minimum, 5);
    Frame();   // third: made again with the game's settings
    EXPECT_EQ(g_iPadsRecleateDelay, 0);
    g_pPads[0]->GetAnalogConfig(0, &cfg);
    EXPECT_EQ(cfg.minimum, 32);
    cfg.minimum = 6;
    g_pPads[0]->SetAnalogConfig(0, &cfg);
    for (int i = 0; i < 5; ++i) Frame();
    g_pPads[0]->GetAnalogConfig(0, &cfg);
    EXPECT_EQ(cfg.minimum, 6);
}

TEST_F(GamePadFixture, KeyboardStandsInForThePadsInDebugOnly)
{
    for (int i = 0; i < 3; ++i) Frame();   // past the re-creation
    struct Case { unsigned code; int port; PxPadKey key; PxPadKey virtualKey; };
    const Case cases[] = {
        {36, 0, PX_PAD_START, 0},           {112, 1, PX_PAD_START, 0},
        {38, 0, PX_PAD_A, 0x1000000},       {54, 0, PX_PAD_C, 0x1000000},
        {107, 1, PX_PAD_A, 0x1000000},      {56, 0, PX_PAD_B, 0x2000000},
        {98, 0, PX_PAD_UP, 0x10000000},     {88, 1, PX_PAD_DOWN, 0x20000000},
        {79, 1, PX_PAD_L, 0x4000000},       {22, 0, PX_PAD_SELECT, 0},
        {45, 0, PX_PAD_L2, 0},              {28, 0, PX_PAD_R2, 0},   // K and T: the high half of the mask
    };
    for (const Case& c : cases) {
        Key(c.code, true);
        Frame();   // the keyboard client copies the state
        Frame();   // the pad reads the keyboard client
        const PxPad* pad = g_pPads[c.port];
#if PX_DEBUG
        EXPECT_TRUE(pad->On(c.key)) << c.code;
        if (c.virtualKey) {
            EXPECT_TRUE(pad->On(c.virtualKey)) << c.code;
        }
        EXPECT_FALSE(g_pPads[1 - c.port]->On(c.key)) << c.code;
#else
        EXPECT_FALSE(pad->On(c.key)) << c.code;
#endif
        Key(c.code, false);
        Frame();
        Frame();
        EXPECT_FALSE(pad->On(c.key)) << c.code;
    }
}

#if PX_DEBUG
TEST_F(GamePadFixture, DecideIsOneBitWithBothAAndC)
{
    for (int i = 0; i < 3; ++i) Frame();   // past the re-creation
    Key(38, true);
    Key(54, true);
    Frame();
    Frame();
    EXPECT_EQ(g_pPads[0]->GetOn() & 0x1000000, 0x1000000u);
    EXPECT_EQ(g_pPads[0]->GetOn() & (PX_PAD_A | PX_PAD_C), PX_PAD_A | PX_PAD_C);
}
#endif

TEST_F(GamePadFixture, MouseInDisplayCoordinates)
{
    SetResolutionType(1);   // vga: display 640 x 480
    Mouse(Motion(100, 50));
    Frame();
    EXPECT_TRUE(g_Mouse.IsOnScreen());
    EXPECT_EQ(g_Mouse.GetPositionX(), 100);
    EXPECT_EQ(g_Mouse.GetPositionY(), 50);

    Mouse(Motion(110, 45));
    Mouse(ButtonEvent(ButtonPress, 1));
    Mouse(ButtonEvent(ButtonPress, 3));
    Frame();
    EXPECT_EQ(g_Mouse.GetPositionX(), 110);
    EXPECT_EQ(g_Mouse.GetPositionDX(), 10);
    EXPECT_EQ(g_Mouse.GetPositionDY(), -5);
    EXPECT_TRUE(g_Mouse.On(PX_MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(g_Mouse.Press(PX_MOUSE_BUTTON_RIGHT));
    EXPECT_FALSE(g_Mouse.On(PX_MOUSE_BUTTON_CENTER));
    EXPECT_TRUE(g_Mouse.Repeat(PX_MOUSE_BUTTON_LEFT));   // framework default: every held frame

    // Off the display: position and movement keep their last values.
    Mouse(Motion(700, 10));
    Mouse(ButtonEvent(ButtonRelease, 1));
    Frame();
    EXPECT_FALSE(g_Mouse.IsOnScreen());
    PxVectorXYZ p, d;
    g_Mouse.GetPosition(&p);
    g_Mouse.GetPositionD(&d);
    EXPECT_EQ(p.x, 110.0f);
    EXPECT_EQ(p.y, 45.0f);
    EXPECT_EQ(d.x, 10.0f);
    EXPECT_TRUE(g_Mouse.Release(PX_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(g_Mouse.Press(PX_MOUSE_BUTTON_RIGHT));
    EXPECT_TRUE(g_Mouse.On(PX_MOUSE_BUTTON_RIGHT));

    Mouse(Motion(-1, 10));
    Frame();
    EXPECT_FALSE(g_Mouse.IsOnScreen());
    Mouse(Motion(639, 479));
    Frame();
    EXPECT_TRUE(g_Mouse.IsOnScreen());
    EXPECT_EQ(g_Mouse.GetPositionX(), 639);
    Mouse(Motion(10, 480));
    Frame();
    EXPECT_FALSE(g_Mouse.IsOnScreen());

    SetResolutionType(17);   // sxga: 1280 x 1024, so 700 lies inside
    Mouse(Motion(700, 1000));
    Frame();
    EXPECT_TRUE(g_Mouse.IsOnScreen());
    EXPECT_EQ(g_Mouse.GetPositionX(), 700);
    EXPECT_EQ(g_Mouse.GetPositionY(), 1000);
}

TEST_F(GamePadFixture, ExitDropsEverything)
{
    SetResolutionType(1);   // vga: display 640 x 480
    Mouse(Motion(100, 50));
    Mouse(ButtonEvent(ButtonPress, 1));
    Frame();
    ASSERT_TRUE(g_Mouse.Press(PX_MOUSE_BUTTON_LEFT));
    PadExit();
    EXPECT_EQ(g_pPads[0], nullptr);
    EXPECT_EQ(g_pPads[1], nullptr);
    EXPECT_EQ(g_pKeyBoard, nullptr);
    EXPECT_FALSE(g_Mouse.IsReady());
    // Whoever reads the mouse next sees no pointer and no button of the last run.
    EXPECT_EQ(g_Mouse.GetPositionX(), 0);
    EXPECT_EQ(g_Mouse.GetPositionY(), 0);
    EXPECT_EQ(g_Mouse.GetPositionDX(), 0);
    EXPECT_FALSE(g_Mouse.On(PX_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(g_Mouse.Press(PX_MOUSE_BUTTON_LEFT));
    g_Mouse.Update();
    EXPECT_FALSE(g_Mouse.On(PX_MOUSE_BUTTON_LEFT));
}

#if PX_DEBUG
// The pads repeat a held key once its wait of 30 frames is exceeded, then
// every 4 frames (the framework's own wait is 26); the keyboard stands in
// for the key.
TEST_F(GamePadFixture, AHeldKeyRepeatsAfterThirtyFramesThenEveryFour)
{
    for (int i = 0; i < 3; ++i) Frame();   // past the re-creation
    Key(38, true);
    Frame();   // the keyboard client copies the state
    std::vector<int> repeats;
    for (int frame = 0; frame < 45; ++frame) {
        Frame();
        if (g_pPads[0]->Repeat(PX_PAD_A)) repeats.push_back(frame);
    }
    Key(38, false);
    ASSERT_GE(repeats.size(), 3u);
    EXPECT_EQ(repeats[0], 0);   // the press itself
    EXPECT_EQ(repeats[1] - repeats[0], 31);
    EXPECT_EQ(repeats[2] - repeats[1], 4);
}
#endif
