// The pad test mode on a 640 x 480 context: keys held on the keyboard that
// stands in for the pads, the key page and the raw joystick page read back
// from the print queue line by line, then drawn and grabbed (written to
// "devpadtest-keys.bmp" and "devpadtest-joystick.bmp" in the working
// directory) and probed where the labels lie.
#include "GL/qnGL.h"
#include "DevPadTest.h"
#include "DvDPrint.h"
#include "GLXTestContext.h"
#include "GamePadFixture.h"
#include "GrabBmp.h"
#include "ModeCtrl.h"
#include "PxPadServer.h"
#include "RenderSystemGLRig.h"
#include "ZtPrint.h"
#include "task/VlTask.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480;
constexpr PxUint32 kProgramPrintChars = 3584;   // the program's print queue: the key page needs about 1250
constexpr unsigned kKeyA = 38, kKeyReturn = 36, kKeyUp = 98, kKeyDown = 104;   // pad 1: A, START, UP, DOWN
constexpr PxPadKey kVirtualDecide = 0x1000000;

class DevPadTestGL : public GamePadFixture {
protected:
    static void SetUpTestSuite() { s_ctx = new GLXTestContext(kW, kH); }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        rig_.Start(kW, kH, 0, kProgramPrintChars);
        ASSERT_FALSE(HasFatalFailure());
        GamePadFixture::SetUp();
        for (int i = 0; i < 3; ++i) Frame();   // past the pads' re-creation
        system_ = std::make_unique<VlTaskSystem>();
        mode_ = new CDevPadTest(new VlTask(system_.get()));
        glViewport(0, 0, kW, kH);
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        system_.reset();
        GamePadFixture::TearDown();
        rig_.Stop();
    }
    // One frame of the program: input servers and pads, the mode's Main.
    void Step()
    {
        rig_.System().NextFrame();
        Frame();
        mode_->Main();
    }
    void Click()
    {
        Mouse(ButtonEvent(ButtonPress, 1));
        Step();
        Mouse(ButtonEvent(ButtonRelease, 1));
        Step();
    }
    // The queued text as screen lines: each character at its 8-pixel cell.
    static std::map<int, std::string> Lines()
    {
        std::map<int, std::string> lines;
        for (const DvPrintedText& run : DvSystemRunning::Printed()) {
            std::string& line = lines[run.y];
            const size_t at = size_t(run.x / 8);
            if (line.size() < at + run.text.size()) line.resize(at + run.text.size(), ' ');
            line.replace(at, run.text.size(), run.text);
        }
        return lines;
    }
    // The text from pixel column x of the line at pixel row y.
    static std::string At(const std::map<int, std::string>& lines, int x, int y, size_t length)
    {
        const auto it = lines.find(y);
        if (it == lines.end() || it->second.size() <= size_t(x / 8)) return "";
        return it->second.substr(size_t(x / 8), length);
    }
    // Draws the queued text and writes the window to path; the picture, rows bottom up.
    static std::vector<unsigned char> FlushAndGrab(const char* path)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ZtFlushPrint();
        std::vector<unsigned char> rgb = GrabRgb(kW, kH);
        WriteBmp(path, rgb, kW, kH);
        return rgb;
    }
    // Lit pixels of the rectangle, y down from the top.
    static int Lit(const std::vector<unsigned char>& rgb, int x0, int y0, int x1, int y1)
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &rgb[(size_t(kH - 1 - y) * kW + size_t(x)) * 3];
                lit += (p[0] | p[1] | p[2]) > 64;
            }
        return lit;
    }

    static inline GLXTestContext* s_ctx = nullptr;
    RenderSystemGLRig rig_;
    std::unique_ptr<VlTaskSystem> system_;
    CDevPadTest* mode_ = nullptr;
};

}  // namespace

TEST_F(DevPadTestGL, TheKeyPageShowsHeldKeysOnAndTheJoystickPageTheRawRecord)
{
    Key(kKeyA, true);
    Key(kKeyReturn, true);
    Key(kKeyUp, true);
    Step();
    Step();
    ASSERT_EQ(mode_->m_Mode, 1);
    ASSERT_NE(mode_->pad[0], nullptr);
    // A held also sets the pad's virtual decide key, which no line shows.
    EXPECT_TRUE(mode_->pad[0]->On(kVirtualDecide));
    EXPECT_FALSE(mode_->pad[1]->On(kVirtualDecide));
    rig_.System().NextFrame();
    mode_->Draw();
    auto lines = Lines();
    EXPECT_EQ(At(lines, 208, 32, 28), "Developing Gamepad TEST(1/2)");
    EXPECT_EQ(At(lines, 32, 48, 6), "PORT_A");
    EXPECT_EQ(At(lines, 272, 48, 6), "PORT_B");
    struct Row {
        int         x, y;
        const char* text;
    };
    const Row rows[] = {
        {48, 64, "PX_PAD_UP    :ON "},    {48, 72, "PX_PAD_DOWN  :OFF"},  {48, 144, "PX_PAD_START :ON "},
        {48, 152, "PX_PAD_SELECT:OFF"},   {48, 168, "PX_PAD_A     :ON "}, {48, 176, "PX_PAD_B     :OFF"},
        {48, 248, "PX_PAD_L2    :OFF"},   {48, 264, "PX_PAD_AKEY_Y1   :   0"},
        {48, 352, "PX_PAD_AKEY_RIGHT:   0"},
        // The second pad's column: nothing held there.
        {288, 64, "PX_PAD_UP    :OFF"},   {288, 168, "PX_PAD_A     :OFF"}, {288, 144, "PX_PAD_START :OFF"},
        {288, 352, "PX_PAD_AKEY_RIGHT:   0"},
    };
    for (const Row& r : rows) EXPECT_EQ(At(lines, r.x, r.y, std::string(r.text).size()), r.text) << r.y;
    // 20 digital and 12 analog lines, both ports on each.
    size_t labels = 0;
    for (const auto& [y, line] : lines) labels += (line.find("PX_PAD_") != std::string::npos) ? 1 : 0;
    EXPECT_EQ(labels, 32u);
    // Drawn: the label "PX_PAD_A" of port A lights its row, the empty band below the last line stays dark.
    const std::vector<unsigned char> keys = FlushAndGrab("devpadtest-keys.bmp");
    EXPECT_GT(Lit(keys, 48, 168, 184, 176), 40);
    EXPECT_GT(Lit(keys, 288, 352, 464, 360), 40);   // the last line of port B
    EXPECT_EQ(Lit(keys, 0, 368, kW, kH), 0);

    // Page 2, the keys still held: the raw joystick record of each port, with
    // the axes the device reported.
    Click();
    ASSERT_EQ(mode_->m_SubMode, 1);
    PxPadLinuxJoyStick& js = PxPadServerGetCurrent()->GetPort(0).jsdata;
    const PxPadLinuxJoyStick saved = js;
    js.num_buttons = 12;
    js.num_axes = 2;
    js.tmp_buttons = 0x805;
    js.tmp_axes[0] = -32767.0f;
    js.tmp_axes[1] = 128.0f;
    rig_.System().NextFrame();
    mode_->Draw();
    lines = Lines();
    auto shows = [&](int x, int y, const std::string& text) { return At(lines, x, y, text.size()) == text; };
    EXPECT_TRUE(shows(208, 32, "Developing Gamepad TEST(2/2)"));
    EXPECT_TRUE(shows(32, 48, "PORT_A"));
    EXPECT_TRUE(shows(272, 48, "PORT_B"));
    EXPECT_TRUE(shows(48, 64, "num_buttons[12]"));
    EXPECT_TRUE(shows(48, 72, "num_axis   [2]"));
    EXPECT_TRUE(shows(48, 80, "tmp_buttons[00000805]"));
    EXPECT_TRUE(shows(48, 88, "tmp_axes(0)[-32767.000000]"));
    EXPECT_TRUE(shows(48, 96, "tmp_axes(1)[128.000000]"));
    // Port B shows its own record, whatever the machine's second device reported.
    const PxPadLinuxJoyStick& second = PxPadServerGetCurrent()->GetPort(1).jsdata;
    EXPECT_TRUE(shows(288, 64, "num_buttons[" + std::to_string(second.num_buttons) + "]"));
    EXPECT_TRUE(shows(288, 72, "num_axis   [" + std::to_string(second.num_axes) + "]"));
    EXPECT_EQ(At(lines, 48, 168, 8), "");   // no key labels on this page
    const std::vector<unsigned char> joystick = FlushAndGrab("devpadtest-joystick.bmp");
    EXPECT_GT(Lit(joystick, 48, 64, 168, 72), 30);
    EXPECT_EQ(Lit(joystick, 0, 168, kW, 176), 0);
    js = saved;

    // A second click returns to the key page.
    Key(kKeyA, false);
    Key(kKeyReturn, false);
    Key(kKeyUp, false);
    Click();
    EXPECT_EQ(mode_->m_SubMode, 0);
    EXPECT_GE(mode_->m_Counter, 6u);
}

// Reached from the mode menu: DOWN to its row and A choose it; START held for
// two seconds leaves it for the menu again.
TEST_F(DevPadTestGL, TheModeMenuOpensItAndHoldingStartLeavesIt)
{
    const std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    ModeCtrl_SetCreator(MAINMODE_DEVPADTEST, NewDEVPADTEST);
    ModeCtrl_SetPowerOnInit(nullptr);
    VlTaskSystem tasks;
    auto* menu = new CModeCtrl_Select(&tasks, MainModeInitFuncTbl, -1);
    auto frame = [&] {
        rig_.System().NextFrame();
        Frame();
        tasks.ExecPre();
        tasks.ExecMain();
        tasks.ExecDraw();
        tasks.ExecPost();
        tasks.ExecCleanUp();
    };
    auto tap = [&](unsigned key) {
        Key(key, true);
        frame();
        Key(key, false);
        frame();
    };
    testing::internal::CaptureStderr();
    frame();
    ASSERT_TRUE(menu->IsSelecting());
    for (int row = 0; row < MAINMODE_DEVPADTEST; ++row) tap(kKeyDown);
    tap(kKeyA);
    for (int i = 0; i < 3; ++i) frame();   // a change takes two frames
    EXPECT_FALSE(menu->IsSelecting());
    EXPECT_EQ(menu->GetMode(), MAINMODE_DEVPADTEST);
    auto* padTest = dynamic_cast<CDevPadTest*>(menu->pMode);
    ASSERT_NE(padTest, nullptr);
    EXPECT_GT(padTest->m_Counter, 0u);
    // START held: the mode stays for two seconds of frames, then the menu returns.
    Key(kKeyReturn, true);
    const int limit = int(DvSystemGetFramePerSecond()) * 2;
    for (int i = 0; i < limit; ++i) frame();
    EXPECT_FALSE(menu->IsSelecting());
    EXPECT_NE(dynamic_cast<CDevPadTest*>(menu->pMode), nullptr);
    for (int i = 0; i < 3; ++i) frame();
    Key(kKeyReturn, false);
    frame();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(menu->IsSelecting());
    EXPECT_EQ(menu->pMode, nullptr);
    bool menuShown = false;
    for (const DvPrintedText& t : DvSystemRunning::Printed()) menuShown = menuShown || t.text == "== Mode Select ==";
    EXPECT_TRUE(menuShown);
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}
