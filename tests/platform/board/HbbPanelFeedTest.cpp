// The PC side of the input panel: a pointer position in the window becomes
// the raw gun reading the default calibration maps back to that position.
#include <gtest/gtest.h>

#include "HbbPanelFeed.h"
#include "HbbSimHost.h"
#include "PxKeybd.h"
#include "PxMouse.h"
#include "harw/PxXInput.h"

// X's headers last: their macros would clash with the test framework's.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The game's calibration of a raw reading to 0..255 (per axis: the outer
// points stand 32 pixels inside the edges); false when off screen.
bool AdjustAxis(PxUint16 raw, PxUint16 p0, PxUint16 c, PxUint16 p2, int size, int* out)
{
    const float m = 32.0f / (float(size) / 2.0f);
    if (raw < c) {
        const float range = float(c - p0) * (1.0f + m);
        const float lim = float(p0) - range * m;
        if (lim > float(raw)) {
            *out = 0;
            return false;
        }
        int v = int((float(raw) - lim) * 128.0f / range);
        *out = v > 128 ? 128 : v;
        return true;
    }
    const float d = float(raw - c);
    const float range = float(p2 - c) * (1.0f + m);
    if (d > range) {
        *out = 255;
        return false;
    }
    int v = int(d * 128.0f / range + 128.0f);
    *out = v < 128 ? 128 : v > 255 ? 255 : v;
    return true;
}

TEST(HbbGunMapping, CentreAndOuterPointsGiveTheCalibrationReadings)
{
    const HbbGunCalibration& c = kHbbDefaultGunCalibration[0];
    PxUint16 x, y;
    ASSERT_TRUE(HbbGunRawFromPixel(c, 320, 240, 640, 480, &x, &y));
    EXPECT_EQ(x, 0x7C00);
    EXPECT_EQ(y, 0x8800);
    // 32 pixels inside the edges the readings are near the outer points.
    ASSERT_TRUE(HbbGunRawFromPixel(c, 32, 32, 640, 480, &x, &y));
    EXPECT_NEAR(x, 0x1400, 0x100);
    EXPECT_NEAR(y, 0x2400, 0x100);
    ASSERT_TRUE(HbbGunRawFromPixel(c, 640 - 32, 480 - 32, 640, 480, &x, &y));
    EXPECT_NEAR(x, 0xE600, 0x200);
    EXPECT_NEAR(y, 0xED00, 0x200);
    // Off the window: the "no gun" reading.
    const int off[][2] = {{-1, 10}, {10, -1}, {640, 10}, {10, 480}};
    for (const auto& p : off) {
        EXPECT_FALSE(HbbGunRawFromPixel(c, p[0], p[1], 640, 480, &x, &y));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

TEST(HbbGunMapping, CalibratedReadingLandsWhereThePointerIs)
{
    const int sizes[][2] = {{640, 480}, {1360, 768}};
    for (int g = 0; g < 2; ++g) {
        const HbbGunCalibration& c = kHbbDefaultGunCalibration[g];
        for (const auto& s : sizes) {
            const int w = s[0], h = s[1];
            for (int px = 0; px < w + 36; px += 37) {
                if (px >= w) px = w - 1;   // the last column too
                SCOPED_TRACE(px);
                const int py = (px * h) / w;
                PxUint16 x, y;
                ASSERT_TRUE(HbbGunRawFromPixel(c, px, py, w, h, &x, &y));
                int ox, oy;
                EXPECT_TRUE(AdjustAxis(x, c.pos[0][0], c.pos[1][0], c.pos[2][0], w, &ox)) << px;
                EXPECT_TRUE(AdjustAxis(y, c.pos[0][1], c.pos[1][1], c.pos[2][1], h, &oy)) << py;
                EXPECT_NEAR(ox, px * 256 / w, 1) << "gun " << g << " x " << px << " of " << w;
                EXPECT_NEAR(oy, py * 256 / h, 1) << "gun " << g << " y " << py << " of " << h;
            }
        }
    }
}

class HbbPanelFeedServers : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hbbfeedXXXXXX";
        m_dir = mkdtemp(pattern);
        HbbSimConfig config;
        config.stateDir = m_dir + "/state";
        ASSERT_TRUE(HbbSimInstall(config));
        PxMouseServerInitLibrary(1);
        PxMouseServerInit();
        PxKeybdServerInitLibrary(1);
        PxKeybdServerInit();
        // The first steps only arm the servers.
        PxMouseServerExecute();
        PxKeybdServerExecute();
    }
    void TearDown() override
    {
        PxMouseServerFinish();
        PxKeybdServerFinish();
        HbbSimUninstall();
        HbbPanelFeedFromServers(640, 480);   // forgets the panel
        std::filesystem::remove_all(m_dir);
    }
    static HbbInputPanel& Panel() { return HbbSimGetHost()->Board().Jvs().Node(0).panel; }
    static void Motion(int x, int y)
    {
        XEvent e{};
        e.type = MotionNotify;
        e.xmotion.x = x;
        e.xmotion.y = y;
        PxMouseServerUpdate(&e);
    }
    static void Button(unsigned button, bool down)
    {
        XEvent e{};
        e.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.button = button;
        PxMouseServerUpdate(&e);
        PxMouseServerExecute();
    }
    // X events as the frame loop drains them: a key's event carries the
    // cabinet code (no display: the code is taken as it is).
    static void KeyEvent(unsigned long keysym, bool down)
    {
        XEvent e{};
        e.type = down ? KeyPress : KeyRelease;
        e.xkey.keycode = PxXKeysymToCabinetCode(keysym);
        PxKeybdServerUpdate(&e);
    }
    static void ButtonEvent(unsigned button, bool down)
    {
        XEvent e{};
        e.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.button = button;
        PxMouseServerUpdate(&e);
    }
    // One frame: the servers step, then the panel reads them.
    static void Frame()
    {
        PxMouseServerExecute();
        PxKeybdServerExecute();
        HbbPanelFeedFromServers(640, 480);
    }
    static void Key(unsigned long keysym, bool down)
    {
        const PxUint8 code = PxXKeysymToCabinetCode(keysym);
        ASSERT_NE(code, 0);
        PxKeybdServerGetCurrent()->UpdateKeyState(code, down ? 0x80 : 0x00, down ? 0xFF : 0x7F);
    }
    std::string m_dir;
};

TEST_F(HbbPanelFeedServers, PointerEventBecomesPlayerOnesRawGunReading)
{
    Motion(160, 360);
    HbbPanelFeedFromServers(640, 480);
    PxUint16 x, y;
    ASSERT_TRUE(HbbGunRawFromPixel(kHbbDefaultGunCalibration[0], 160, 360, 640, 480, &x, &y));
    EXPECT_EQ(Panel().Analog(0), x);
    EXPECT_EQ(Panel().Analog(1), y);
    EXPECT_GT(x, 0x1400);
    EXPECT_LT(x, 0x7C00);
    EXPECT_GT(y, 0x8800);

    Button(1, true);
    Button(3, true);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().Switches(0, 0), 0x02);
    EXPECT_EQ(Panel().Switches(0, 1), 0x80);
    Button(1, false);
    Button(3, false);

    // Off the window, or the middle button held, aims off screen.
    Motion(700, 100);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().Analog(0), 0);
    EXPECT_EQ(Panel().Analog(1), 0);
    Motion(320, 240);
    Button(2, true);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().Analog(0), 0);
    Button(2, false);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().Analog(0), 0x7C00);
    EXPECT_EQ(Panel().Analog(1), 0x8800);
}

// A window that does not hold the pointer sees its last motion at the
// border and then the crossing: the gun is off screen (a reload) however
// close to the edge that motion came, and a trigger pulled out there reads
// off screen too; back in the window, the crossing's place is the aim.
TEST_F(HbbPanelFeedServers, ThePointerLeavingTheWindowAimsOffScreenUntilItComesBack)
{
    const auto crossing = [](int type, int x, int y) {
        XEvent e{};
        e.type = type;
        e.xcrossing.x = x;
        e.xcrossing.y = y;
        PxMouseServerUpdate(&e);
    };
    Motion(639, 240);
    Frame();
    EXPECT_NE(Panel().Analog(0), 0);
    crossing(LeaveNotify, 652, 240);
    ButtonEvent(1, true);
    Frame();
    EXPECT_EQ(Panel().Analog(0), 0);
    EXPECT_EQ(Panel().Analog(1), 0);
    EXPECT_EQ(Panel().Switches(0, 0), 0x02);
    ButtonEvent(1, false);
    crossing(EnterNotify, 630, 200);
    Frame();
    PxUint16 x, y;
    ASSERT_TRUE(HbbGunRawFromPixel(kHbbDefaultGunCalibration[0], 630, 200, 640, 480, &x, &y));
    EXPECT_EQ(Panel().Analog(0), x);
    EXPECT_EQ(Panel().Analog(1), y);
}

// A gun counts as used (its aim then shows) once the player has touched its
// input: not the pointer's first placing (the window puts it in the middle),
// but a move from there or a button; for player 2 its keys.
TEST_F(HbbPanelFeedServers, AGunIsUsedOnceItsPlayerMovesOrPressesSomething)
{
    Frame();
    EXPECT_FALSE(HbbPanelFeedGunUsed(0));   // no pointer event yet: it stands at 0, 0
    Motion(320, 240);
    Frame();
    Frame();
    EXPECT_FALSE(HbbPanelFeedGunUsed(0));
    EXPECT_FALSE(HbbPanelFeedGunUsed(1));
    Motion(321, 240);
    Frame();
    EXPECT_TRUE(HbbPanelFeedGunUsed(0));
    EXPECT_FALSE(HbbPanelFeedGunUsed(1));
    struct Case {
        unsigned long key;
        bool used;
    } cases[] = {{XK_1, false}, {XK_5, false}, {XK_Left, true}, {XK_x, true}, {XK_r, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        HbbSimUninstall();
        Frame();   // without a cabinet the feed goes
        EXPECT_FALSE(HbbPanelFeedGunUsed(1));
        HbbSimConfig config;
        config.stateDir = m_dir + "/state";
        ASSERT_TRUE(HbbSimInstall(config));
        Key(c.key, true);
        Frame();
        Key(c.key, false);
        Frame();
        EXPECT_EQ(HbbPanelFeedGunUsed(1), c.used);
    }
    // A button alone uses player 1's gun.
    HbbSimUninstall();
    Frame();
    HbbSimConfig config;
    config.stateDir = m_dir + "/state";
    ASSERT_TRUE(HbbSimInstall(config));
    ButtonEvent(1, true);
    Frame();
    EXPECT_TRUE(HbbPanelFeedGunUsed(0));
    ButtonEvent(1, false);
}

TEST_F(HbbPanelFeedServers, WhileADebugToolHasTheKeyboardTheCabinetSeesNoKey)
{
    HbbPanelFeedFromServers(640, 480);
    const PxUint16 aimX = Panel().Analog(2);
    PxKeybdSetTaken(PX_KEYBD_TAKEN_CABINET);
    for (unsigned long k : {XK_F2, XK_F3, XK_1, XK_2, XK_5, XK_x, XK_c, XK_Left}) Key(k, true);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().CabinetSwitches(), 0);   // F2 is not TEST: the run goes on
    EXPECT_EQ(Panel().Switches(0, 0), 0);
    EXPECT_EQ(Panel().Switches(1, 0), 0);
    EXPECT_EQ(Panel().Switches(1, 1), 0);
    EXPECT_EQ(Panel().Coins(1), 0);
    EXPECT_EQ(Panel().Analog(2), aimX);
    // The pads' maps are another reader: taking them leaves the cabinet its keys.
    PxKeybdSetTaken(PX_KEYBD_TAKEN_PADS);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().CabinetSwitches(), HbbInputPanel::kCabinetTest | HbbInputPanel::kCabinetService);
    PxKeybdSetTaken(0);
    for (unsigned long k : {XK_F2, XK_F3, XK_1, XK_2, XK_5, XK_x, XK_c, XK_Left}) Key(k, false);
}

TEST_F(HbbPanelFeedServers, KeysGiveButtonsCoinsAndPlayerTwosGun)
{
    HbbPanelFeedFromServers(640, 480);
    // Player 2 starts at the centre.
    EXPECT_EQ(Panel().Analog(2), kHbbDefaultGunCalibration[1].pos[1][0]);
    EXPECT_EQ(Panel().Analog(3), kHbbDefaultGunCalibration[1].pos[1][1]);
    Key(XK_Left, true);
    HbbPanelFeedFromServers(640, 480);
    Key(XK_Left, false);
    PxUint16 x, y;
    HbbGunRawFromPixel(kHbbDefaultGunCalibration[1], 320 - HbbPanelFeed::kKeyAimStep, 240, 640, 480, &x, &y);
    EXPECT_EQ(Panel().Analog(2), x);

    Key(XK_1, true);
    Key(XK_x, true);
    Key(XK_c, true);
    Key(XK_F2, true);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().Switches(0, 0), 0x80);
    EXPECT_EQ(Panel().Switches(1, 0), 0x02);
    EXPECT_EQ(Panel().Switches(1, 1), 0x80);
    EXPECT_EQ(Panel().CabinetSwitches(), HbbInputPanel::kCabinetTest);
    Key(XK_1, false);
    Key(XK_x, false);
    Key(XK_c, false);
    Key(XK_F2, false);
    Key(XK_F3, true);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().CabinetSwitches(), HbbInputPanel::kCabinetService);
    Key(XK_F3, false);

    // One coin a press, however long the key is held.
    Key(XK_5, true);
    for (int i = 0; i < 3; ++i) HbbPanelFeedFromServers(640, 480);
    Key(XK_5, false);
    HbbPanelFeedFromServers(640, 480);
    Key(XK_6, true);
    HbbPanelFeedFromServers(640, 480);
    EXPECT_EQ(Panel().Coins(1), 1);
    EXPECT_EQ(Panel().Coins(2), 1);
    Key(XK_6, false);
}

// A press and its release that both come between two frames show for one
// frame, the release in the next: no tap is lost, none counts twice.
TEST_F(HbbPanelFeedServers, TapsShorterThanAFrameShowForOneFrame)
{
    struct Case {
        const char* name;
        void (*tap)(bool down);
        PxUint8 (*read)();
        PxUint8 shown;
    };
    const Case cases[] = {
        {"trigger", [](bool d) { ButtonEvent(1, d); }, [] { return Panel().Switches(0, 0); }, 0x02},
        {"side button", [](bool d) { ButtonEvent(3, d); }, [] { return Panel().Switches(0, 1); }, 0x80},
        {"START 1", [](bool d) { KeyEvent(XK_1, d); }, [] { return Panel().Switches(0, 0); }, 0x80},
        {"START 2", [](bool d) { KeyEvent(XK_2, d); }, [] { return Panel().Switches(1, 0); }, 0x80},
        {"player 2's trigger", [](bool d) { KeyEvent(XK_x, d); }, [] { return Panel().Switches(1, 0); }, 0x02},
        {"TEST", [](bool d) { KeyEvent(XK_F2, d); }, [] { return Panel().CabinetSwitches(); }, HbbInputPanel::kCabinetTest},
        {"SERVICE", [](bool d) { KeyEvent(XK_F3, d); }, [] { return Panel().CabinetSwitches(); },
         HbbInputPanel::kCabinetService},
    };
    Motion(320, 240);
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.read() & c.shown, 0);
        c.tap(true);
        c.tap(false);
        Frame();
        EXPECT_EQ(c.read() & c.shown, c.shown);
        Frame();
        EXPECT_EQ(c.read() & c.shown, 0);
        Frame();
        EXPECT_EQ(c.read() & c.shown, 0);
    }
}

TEST_F(HbbPanelFeedServers, EveryQuickCoinTapCounts)
{
    Frame();
    // Three taps of COIN 1 between two frames, one of COIN 2 in the middle.
    for (int i = 0; i < 3; ++i) {
        KeyEvent(XK_5, true);
        KeyEvent(XK_5, false);
    }
    KeyEvent(XK_6, true);
    KeyEvent(XK_6, false);
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(Panel().Coins(1), 3);
    EXPECT_EQ(Panel().Coins(2), 1);
    // A coin key held over many frames is one coin.
    KeyEvent(XK_5, true);
    for (int i = 0; i < 5; ++i) Frame();
    KeyEvent(XK_5, false);
    Frame();
    EXPECT_EQ(Panel().Coins(1), 4);
}

}  // namespace
