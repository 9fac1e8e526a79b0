// Pad server, ports and clients: joystick events through pipes, assign rows,
// one-frame latency, axis scaling, dead zone, hysteresis, repeat timing,
// virtual keys and the keyboard map.
#include "PxPad.h"
#include "PxPadServer.h"
#include "PxKeybd.h"
#include "PxCaptureOutput.h"
#include "PxPadTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

PxPadAssignRow ButtonRow(int port, int slot, int button)
{
    PxPadAssignRow r{};
    r.port = PxUint8(port);
    r.slot = PxUint8(slot);
    r.kind = PX_PAD_ASSIGN_BUTTON;
    r.source = PxUint32(button);
    return r;
}

PxPadAssignRow AxisKeyRow(int port, int slot, int axis, PxPadAssignKind kind, float threshold)
{
    PxPadAssignRow r{};
    r.port = PxUint8(port);
    r.slot = PxUint8(slot);
    r.kind = kind;
    r.source = PxUint32(axis);
    r.threshold = threshold;
    return r;
}

PxPadAssignRow AnalogRow(int port, int slot, int axis, int minimum, int center, int maximum)
{
    PxPadAssignRow r{};
    r.port = PxUint8(port);
    r.slot = PxUint8(slot);
    r.kind = PX_PAD_ASSIGN_AXIS_ANALOG;
    r.source = PxUint32(axis);
    r.minimum = minimum;
    r.center = center;
    r.maximum = maximum;
    return r;
}

struct PadServerFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(PxPadServerInitLibrary());
        ASSERT_TRUE(PxPadServerInit());
    }
    void TearDown() override
    {
        for (PxPad* p : pads) delete p;
        PxPadServerFinish();
    }
    PxPad* NewPad(int port)
    {
        pads.push_back(new PxPad(port));
        return pads.back();
    }
    PxPadPort& Port(int n) { return PxPadServerGetCurrent()->GetPort(n); }
    void Step() { EXPECT_TRUE(PxPadServerExecute()); }
    std::vector<PxPad*> pads;
};

}  // namespace

TEST(PxPadAssign, AxisScaling)
{
    struct Case { int minimum, center, maximum; float v; int want; };
    const Case cases[] = {
        {-32767, 0, 32767, -32767, -128}, {-32767, 0, 32767, 0, 0},      {-32767, 0, 32767, 32767, 127},
        {-32767, 0, 32767, 16384, 63},    {-32767, 0, 32767, -16384, -64}, {32767, 0, -32767, 32767, -128},
        {32767, 0, -32767, -32767, 127},  {-100, 0, 100, 1000, 127},      {-100, 0, 100, -1000, -128},
        {0, 0, 0, 5, 127}, {0, 0, 0, 0, 0},   // degenerate range: bounded, not undefined
    };
    for (const Case& c : cases) {
        PxFloat32 a[PX_JS_MAX_AXES] = {};
        a[2] = c.v;
        EXPECT_EQ(PxPadAssignEvaluate(AnalogRow(0, 66, 2, c.minimum, c.center, c.maximum), 0, a), c.want)
            << c.minimum << " " << c.maximum << " " << c.v;
    }
}

TEST(PxPadAssign, ThresholdsAndButtons)
{
    PxFloat32 a[PX_JS_MAX_AXES] = {};
    a[0] = -16001;
    EXPECT_EQ(PxPadAssignEvaluate(AxisKeyRow(0, 3, 0, PX_PAD_ASSIGN_AXIS_BELOW, -16000.0f), 0, a), 128);
    a[0] = -16000;
    EXPECT_EQ(PxPadAssignEvaluate(AxisKeyRow(0, 3, 0, PX_PAD_ASSIGN_AXIS_BELOW, -16000.0f), 0, a), 0);
    a[0] = 16001;
    EXPECT_EQ(PxPadAssignEvaluate(AxisKeyRow(0, 4, 0, PX_PAD_ASSIGN_AXIS_ABOVE, 16000.0f), 0, a), 128);
    a[0] = 16000;
    EXPECT_EQ(PxPadAssignEvaluate(AxisKeyRow(0, 4, 0, PX_PAD_ASSIGN_AXIS_ABOVE, 16000.0f), 0, a), 0);
    EXPECT_EQ(PxPadAssignEvaluate(ButtonRow(0, 5, 33), 0x2, a), 128);   // modulo 32
    EXPECT_EQ(PxPadAssignEvaluate(ButtonRow(0, 5, 3), 0x2, a), 0);
}

TEST_F(PadServerFixture, AbsentDevicesReadNothingAndStayQuiet)
{
    PxPadPipes none({});
    PxCaptureOutput out;
    PxPad* pad = NewPad(0);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_TRUE(Port(0).jsdata.error);
    EXPECT_EQ(pad->GetOn(), 0u);
    EXPECT_TRUE(pad->GetActive());
    EXPECT_EQ(out.Text(), "");
}

TEST_F(PadServerFixture, ButtonReachesTheKeyOneFrameLater)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{ButtonRow(0, 5, 2)}, -1});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    Step();   // opens the devices
    pipes.Button(0, 2, true);
    Step();   // frame f: the port stores the button
    EXPECT_FALSE(pad->On(PX_PAD_A));
    Step();   // frame f + 1: the rows read it
    EXPECT_TRUE(pad->On(PX_PAD_A));
    EXPECT_TRUE(pad->Press(PX_PAD_A));
    EXPECT_TRUE(pad->On(1ull << 25));   // virtual key of A or Y
    pipes.Button(0, 2, false);
    Step();
    EXPECT_TRUE(pad->On(PX_PAD_A));
    Step();
    EXPECT_FALSE(pad->On(PX_PAD_A));
    EXPECT_TRUE(pad->Release(PX_PAD_A));
}

// A press and its release read in the same step: the button shows for one
// frame, then the release; two such taps are two presses.
TEST_F(PadServerFixture, TapBetweenStepsIsOnePress)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{ButtonRow(0, 5, 2)}, -1});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    Step();
    pipes.Button(0, 2, true);
    pipes.Button(0, 2, false);
    Step();
    EXPECT_EQ(Port(0).jsdata.tmp_buttons, 1u << 2);
    Step();
    EXPECT_TRUE(pad->Press(PX_PAD_A));
    Step();
    EXPECT_TRUE(pad->Release(PX_PAD_A));
    for (int i = 0; i < 2; ++i) {
        pipes.Button(0, 2, true);
        pipes.Button(0, 2, false);
    }
    int presses = 0;
    for (int i = 0; i < 6; ++i) {
        Step();
        presses += pad->Press(PX_PAD_A);
    }
    EXPECT_EQ(presses, 2);
}

TEST_F(PadServerFixture, InitialStateEventsCountAndBigAxisNumbersAreIgnored)
{
    PxPadPipes pipes({1});
    Step();
    pipes.Event(1, PX_JS_EVENT_BUTTON | PX_JS_EVENT_INIT, 4, 1);
    pipes.Event(1, PX_JS_EVENT_AXIS | PX_JS_EVENT_INIT, 3, -500);
    pipes.Axis(1, 200, 1234);   // outside the sixteen axes kept
    Step();
    EXPECT_EQ(Port(1).jsdata.tmp_buttons, 1u << 4);
    EXPECT_EQ(Port(1).jsdata.tmp_axes[3], -500.0f);
    EXPECT_EQ(Port(1).jsdata.js.number, 200);
}

TEST_F(PadServerFixture, TooManyAxesDisableThePort)
{
    PxPadPipes pipes({0}, 17);
    PxCaptureOutput out;
    Step();
    EXPECT_TRUE(Port(0).jsdata.error);
    EXPECT_EQ(out.Text(), "00000000/pad init error(num_axes(17) > PX_JS_MAX_AXES(16))\n");
}

TEST_F(PadServerFixture, SyntaxErrorRepeatsEveryFrameAfterTheRowsBeforeIt)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{ButtonRow(0, 5, 0)}, 3});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    PxCaptureOutput out;
    Step();
    pipes.Button(0, 0, true);
    Step();
    Step();
    EXPECT_TRUE(pad->On(PX_PAD_A));
    EXPECT_EQ(out.Text(), "00000000/PxPadServer: assign file syntax-error[3]\n"
                          "00000000/PxPadServer: assign file syntax-error[3]\n"
                          "00000000/PxPadServer: assign file syntax-error[3]\n");
    PxPadServerUnassignKey();
    out.Clear();
    Step();
    EXPECT_EQ(out.Text(), "");
}

TEST_F(PadServerFixture, ServerMessagesWithoutAServer)
{
    PxPadServerFinish();
    PxCaptureOutput out;
    EXPECT_FALSE(PxPadServerExecute());
    EXPECT_FALSE(PxPadServerAssignKey("x"));
    EXPECT_FALSE(PxPadServerFinish());
    PxPad bad(0);
    EXPECT_TRUE(bad.CheckError());
    EXPECT_FALSE(bad.Process());
    EXPECT_FALSE(bad.GetActive());
    EXPECT_EQ(out.Text(),
              "00000000/pad server does not exist.\n"
              "00000000/pad server does not exist.\n"
              "00000000/pad server does not exist.\n"
              "00000000/Pad server does not exist.\n");
    ASSERT_TRUE(PxPadServerInit());
    out.Clear();
    EXPECT_FALSE(PxPadServerInit());
    PxPad illegal(4);
    EXPECT_TRUE(illegal.CheckError());
    EXPECT_EQ(out.Text(), "00000000/pad server already exists.\n00000000/Illegal port number.\n");
}

TEST_F(PadServerFixture, AnalogDeadZoneThresholdAndHysteresis)
{
    PxPadPipes pipes({0});
    // Stick 1 vertical from axis 1: analog key 0 is minus the slot, so a
    // negative axis (pushed up) reads positive.
    PxPadFixedRows rows({{AnalogRow(0, 65, 1, -127, 0, 127)}, -1});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    Step();
    auto move = [&](int up) {
        pipes.Axis(0, 1, PxSint16(-up));
        Step();
        Step();
    };
    move(10);
    EXPECT_EQ(pad->GetAnalog(0), 0);
    EXPECT_FALSE(pad->On(1ull << 32));
    move(16);   // the dead zone's edge still counts as centre
    EXPECT_EQ(pad->GetAnalog(0), 0);
    move(17);
    EXPECT_EQ(pad->GetAnalog(0), 17);
    move(63);
    EXPECT_FALSE(pad->On(1ull << 32));
    move(0);
    move(64);   // at the threshold the direction key is held
    EXPECT_TRUE(pad->On(1ull << 32));
    move(70);
    EXPECT_EQ(pad->GetAnalog(0), 70);
    EXPECT_TRUE(pad->On(1ull << 32));   // stick 1 up
    EXPECT_TRUE(pad->On(1ull << 28));   // virtual up
    EXPECT_FLOAT_EQ(pad->GetAnalogStatus(0)->_regular_data, -1.0f + 2.0f * 198.0f / 255.0f);

    move(40);
    EXPECT_EQ(pad->GetAnalogStatus(0)->_modify_data, 40);
    EXPECT_FALSE(pad->On(1ull << 32));
    move(41);
    EXPECT_EQ(pad->GetAnalogStatus(0)->_data, 41);
    EXPECT_EQ(pad->GetAnalogStatus(0)->_modify_data, 40);
    move(42);   // a step of exactly the quantify does not exceed it
    EXPECT_EQ(pad->GetAnalogStatus(0)->_modify_data, 40);
    move(43);
    EXPECT_EQ(pad->GetAnalogStatus(0)->_modify_data, 43);
    move(-70);
    EXPECT_TRUE(pad->On(1ull << 33));   // stick 1 down
    EXPECT_TRUE(pad->On(1ull << 29));
    move(0);
    move(-63);
    EXPECT_FALSE(pad->On(1ull << 33));
    move(0);
    move(-64);   // at the threshold below the centre too
    EXPECT_TRUE(pad->On(1ull << 33));
}

TEST_F(PadServerFixture, AxisRestingOffCentreReportsCentreUntilItMoves)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{AnalogRow(0, 66, 0, -127, 0, 127)}, -1});
    PxPadServerAssignKey("rows");
    Step();
    pipes.Axis(0, 0, 100);   // a throttle resting at 100
    Step();
    Step();
    PxPad* pad = NewPad(0);   // sees 100 as its initial value
    Step();
    EXPECT_EQ(pad->GetAnalog(1), 0);
    pipes.Axis(0, 0, 90);
    Step();
    Step();
    EXPECT_EQ(pad->GetAnalog(1), 90);
}

TEST_F(PadServerFixture, KeyHeldAtActivationMakesNoPress)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{ButtonRow(0, 13, 0)}, -1});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    Step();
    Step();
    EXPECT_FALSE(pad->On(PX_PAD_START));
    pipes.Button(0, 0, true);
    Step();                    // the port reads the button; its slot follows next frame
    EXPECT_FALSE(pad->On(PX_PAD_START));
    Port(0)._px_mode = 1003;   // the port restarts: START is held when it becomes active
    Step();
    EXPECT_TRUE(pad->On(PX_PAD_START));
    EXPECT_FALSE(pad->Press(PX_PAD_START));
    EXPECT_FALSE(pad->Repeat(PX_PAD_START));
    Step();
    EXPECT_TRUE(pad->On(PX_PAD_START));
    EXPECT_FALSE(pad->Press(PX_PAD_START));
}

TEST_F(PadServerFixture, RepeatFramesAndAfterScan)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{ButtonRow(0, 5, 0), ButtonRow(0, 6, 1)}, -1});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    Step();
    pipes.Button(0, 0, true);
    Step();   // the port stores the press; the key shows next frame (frame 0)
    std::vector<int> frames;
    for (int f = 0; f < 40; ++f) {
        Step();
        if (pad->Repeat(PX_PAD_A)) frames.push_back(f);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 27, 31, 35, 39}));

    // After-scan set (the default): B pressed at frame 41 does not restart
    // A's timing; its press frame only holds the count, so A goes on at 44, 48.
    pipes.Button(0, 1, true);
    frames.clear();
    for (int f = 40; f < 50; ++f) {
        Step();
        if (pad->Repeat(PX_PAD_A)) frames.push_back(f);
    }
    EXPECT_EQ(frames, (std::vector<int>{44, 48}));

    // After-scan clear: a new press restarts the wait; only the new key
    // repeats on its press frame.
    pad->SetAfterScan(0);
    pipes.Button(0, 1, false);
    Step();
    Step();
    pipes.Button(0, 1, true);
    Step();
    frames.clear();
    std::vector<int> framesB;
    for (int f = 0; f < 30; ++f) {
        Step();
        if (pad->Repeat(PX_PAD_A)) frames.push_back(f);
        if (pad->Repeat(PX_PAD_B)) framesB.push_back(f);
    }
    EXPECT_EQ(frames, (std::vector<int>{27}));
    EXPECT_EQ(framesB, (std::vector<int>{0, 27}));
}

TEST_F(PadServerFixture, SetRepeatMovesTheFirstRepeat)
{
    PxPadPipes pipes({0});
    PxPadFixedRows rows({{ButtonRow(0, 5, 0)}, -1});
    PxPadServerAssignKey("rows");
    PxPad* pad = NewPad(0);
    pad->SetRepeat(30, 4);
    Step();
    pipes.Button(0, 0, true);
    Step();
    std::vector<int> frames;
    for (int f = 0; f < 36; ++f) {
        Step();
        if (pad->Repeat(PX_PAD_A)) frames.push_back(f);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 31, 35}));

    // Letting go of every key restarts the timing, after-scan or not.
    pipes.Button(0, 0, false);
    Step();
    Step();
    pipes.Button(0, 0, true);
    Step();
    frames.clear();
    for (int f = 0; f < 36; ++f) {
        Step();
        if (pad->Repeat(PX_PAD_A)) frames.push_back(f);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 31, 35}));
}

TEST_F(PadServerFixture, KeyboardMapAndVirtualKeys)
{
    PxPadPipes none({});
    ASSERT_TRUE(PxKeybdServerInitLibrary(1));
    ASSERT_TRUE(PxKeybdServerInit());
    PxKeybdServerExecute();
    PxPad* pad = NewPad(1);
    // Only a row of two zeros ends the map; a key code 0 alone does not.
    const PxPadKeybdMap map[] = {{10, PxUint32(PX_PAD_B)}, {0, PxUint32(PX_PAD_Y)}, {12, PxUint32(PX_PAD_Z)},
                                 {0, 0}, {11, PxUint32(PX_PAD_C)}};
    pad->SetPadKeybdMap(map);
    PxKeybdServerGetCurrent()->UpdateKeyState(10, 0x80, 0xFF);
    PxKeybdServerGetCurrent()->UpdateKeyState(11, 0x80, 0xFF);
    PxKeybdServerGetCurrent()->UpdateKeyState(12, 0x80, 0xFF);
    PxKeybdServerExecute();
    Step();
    EXPECT_TRUE(pad->On(PX_PAD_B));
    EXPECT_TRUE(pad->On(PX_PAD_Z));
    EXPECT_FALSE(pad->On(PX_PAD_Y));
    EXPECT_FALSE(pad->On(PX_PAD_C));     // the zero row ended the map
    EXPECT_TRUE(pad->On(1ull << 24));   // B or X

    const PxPadVirtualKeyConfig mine[] = {{PX_PAD_B, 1ull << 50}, {0, 0}};
    pad->SetVirtualKeyConfig(mine);
    Step();
    EXPECT_TRUE(pad->On(1ull << 50));
    EXPECT_FALSE(pad->On(1ull << 24));

    pad->SetPadKeybdMap(nullptr);   // built-in map: Return is START
    PxKeybdServerGetCurrent()->UpdateKeyState(36, 0x80, 0xFF);
    PxKeybdServerExecute();
    Step();
    EXPECT_TRUE(pad->On(PX_PAD_START));
    pad->ClearPadKeybdMap();
    Step();
    EXPECT_FALSE(pad->On(PX_PAD_START));
    PxKeybdServerFinish();
}

TEST_F(PadServerFixture, PortSupportAndDefaults)
{
    PxPadPipes none({});
    PxPad* pad = NewPad(2);
    EXPECT_FALSE(pad->GetActive());   // the port activates on the server's first step
    Step();
    EXPECT_TRUE(pad->GetActive());
    EXPECT_TRUE(pad->CheckSupport(PX_PAD_SELECT | PX_PAD_R2));
    EXPECT_FALSE(pad->CheckSupport(1ull << 20));
    EXPECT_TRUE(pad->CheckSupportAnalog(14));
    EXPECT_FALSE(pad->CheckSupportAnalog(15));
    EXPECT_EQ(pad->GetSupportLevel(), PX_PAD_SUPPORT_NORMAL);
    EXPECT_TRUE(PxPadGetDefaultAfterScan(2));
    EXPECT_TRUE(PxPadSetDefaultAfterScan(2, 0));
    EXPECT_FALSE(PxPadGetDefaultAfterScan(2));
    EXPECT_FALSE(PxPadSetDefaultAfterScan(4, 1));
    EXPECT_EQ(PxPadGetDefaultSupportRequireLevel(0), PX_PAD_SUPPORT_NORMAL);
    EXPECT_EQ(PxPadGetDefaultSupportRequireLevel(-1), PX_PAD_SUPPORT_NOTHING);
    EXPECT_EQ(_PxPadGetDeviceType(0), PX_PAD_DEVTYPE_UNKNOWN);
    _PxPadSetDoConfigureInput();
    EXPECT_TRUE(_PxPadGetDoConfigureInput());
    _PxPadResetDoConfigureInput();
    EXPECT_FALSE(_PxPadGetDoConfigureInput());
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_ALL);
    EXPECT_TRUE(PxPadSetDefaultSupportRequireLevel(0, PX_PAD_SUPPORT_NORMAL));
    EXPECT_NE(out.Text().find("PxPadSetDefaultSupportRequireLevel() is not supported."), std::string::npos);

    Port(2)._px_mode = 77;   // a state no step knows
    out.Clear();
    EXPECT_FALSE(PxPadServerExecute());
    EXPECT_EQ(out.Text(), "00000000/pad port processing error.\n");
    EXPECT_EQ(Port(2)._px_mode, -1);
}

TEST_F(PadServerFixture, HatAngleGivesKeysAndDirections)
{
    PxPadPipes none({});
    Step();
    struct Case { int hundredths; int cosine, sine; PxPadKey keys; };
    const Case cases[] = {
        {0, 127, 0, PX_PAD_UP},          {9000, 0, 127, PX_PAD_RIGHT},
        {18000, -127, 0, PX_PAD_DOWN},   {27000, 0, -127, PX_PAD_LEFT},
        {4500, 89, 89, PX_PAD_UP | PX_PAD_RIGHT},
    };
    for (const Case& c : cases) {
        Port(0)._px_read_data[75] = c.hundredths;
        Step();
        EXPECT_EQ(Port(0).GetAnalog(12), c.hundredths) << c.hundredths;
        EXPECT_EQ(Port(0).GetAnalog(13), c.cosine) << c.hundredths;
        EXPECT_EQ(Port(0).GetAnalog(14), c.sine) << c.hundredths;
        EXPECT_EQ(Port(0).GetKey() & 0xF, c.keys) << c.hundredths;
    }
    Port(0)._px_read_data[75] = -1;
    Step();
    EXPECT_EQ(Port(0).GetAnalog(13), 0);
    EXPECT_EQ(Port(0).GetKey(), 0u);
}

// Each read slot the assign file can name, as the port decodes it: the
// digital slots set their key bit, the analog slots fill their key (the
// vertical ones negated), and the port supports every one of them.
TEST_F(PadServerFixture, EachReadSlotMakesItsKey)
{
    PxPadPipes none({});
    Step();
    const struct { int slot; PxPadKey key; } digital[] = {
        {1, PX_PAD_UP},   {2, PX_PAD_DOWN}, {3, PX_PAD_LEFT},    {4, PX_PAD_RIGHT},   {5, PX_PAD_A},  {6, PX_PAD_B},
        {7, PX_PAD_C},    {8, PX_PAD_X},    {9, PX_PAD_Y},       {10, PX_PAD_Z},      {11, PX_PAD_L}, {12, PX_PAD_R},
        {13, PX_PAD_START}, {14, PX_PAD_SELECT}, {41, PX_PAD_L2}, {42, PX_PAD_R2},
    };
    for (const auto& d : digital) {
        Port(0)._px_read_data[d.slot] = 128;
        Step();
        EXPECT_EQ(Port(0).GetKey(), d.key) << "slot " << d.slot;
        EXPECT_TRUE(Port(0).CheckSupport(d.key)) << "slot " << d.slot;
        Port(0)._px_read_data[d.slot] = 0;
    }
    const struct { int slot; int akey; int sign; } analog[] = {{65, 0, -1}, {66, 1, 1}, {67, 2, -1}, {68, 3, 1}};
    for (const auto& a : analog) {
        Port(0)._px_read_data[a.slot] = 100;
        Step();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Port(0).GetAnalog(k), k == a.akey ? a.sign * 100 : 0) << "slot " << a.slot << " key " << k;
        Port(0)._px_read_data[a.slot] = 0;
    }
    EXPECT_EQ(Port(0).GetKey(), 0u);
}

TEST(PxPadAnalog, RegularizeRows)
{
    EXPECT_EQ(_calcRegularizeData(PxPad::_regularize_table[0], 0), 0.0f);
    EXPECT_FLOAT_EQ(_calcRegularizeData(PxPad::_regularize_table[0], 127), 1.0f);
    EXPECT_FLOAT_EQ(_calcRegularizeData(PxPad::_regularize_table[0], -128), -1.0f);
    EXPECT_FLOAT_EQ(_calcRegularizeData(PxPad::_regularize_table[12], 127), 1.0f);
}

// Pads the program frees after the server read no port meanwhile and let go
// of it (the sanitizer build catches any reach into the freed server).
TEST_F(PadServerFixture, PadsOutlivingTheServerReadNothingAndLetGo)
{
    PxPadPipes none({});
    PxCaptureOutput out;
    PxPad* first = NewPad(0);
    NewPad(1);
    Step();
    ASSERT_TRUE(PxPadServerFinish());
    EXPECT_EQ(first->ReadKey(), 0u);
    EXPECT_FALSE(first->Process());
    for (PxPad* p : pads) delete p;
    pads.clear();
    ASSERT_TRUE(PxPadServerInit());   // for TearDown
}
