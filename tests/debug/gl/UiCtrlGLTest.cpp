// The widget panel facade and its frame glue on a 640 x 480 GL context, fed
// by the framework's mouse and keyboard servers as the program feeds them:
// coordinates, pages, the options pop-up, hiding, the key map and its
// repeat, the named accessors, the projection kept, and the sample panel's
// pixels (written to widget-panel.bmp beside the tests).
#include "GLXTestContext.h"
#include "GamePadFixture.h"
#include "UiCtrl.h"
#include "uiColorSlider.h"

#include "DebugInfo.h"
#include "Resolution.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int kW = 640, kH = 480;
using Rgb = std::array<int, 3>;

// A widget that takes every press and records what the manager gives it.
class Recorder : public uiCObject {
public:
    uiSint32 getObjectType() const override { return 99; }
    void mouse(uiSint32 b, uiSint32 s, uiSint32 x, uiSint32 y) override { events.push_back({'b', b, s, x, y}); }
    void motion(uiSint32 x, uiSint32 y) override { events.push_back({'m', 0, 0, x, y}); }
    void passiveMotion(uiSint32 x, uiSint32 y) override { events.push_back({'p', 0, 0, x, y}); }
    void keyboard(uiUint32 k) override { keys.push_back(k); }
    uiCObject* collision(uiVector2f&) override { return hit ? this : nullptr; }
    struct Event {
        char     kind;
        uiSint32 b, s, x, y;
        bool operator==(const Event& o) const { return kind == o.kind && b == o.b && s == o.s && x == o.x && y == o.y; }
    };
    std::vector<Event>    events;
    std::vector<uiUint32> keys;
    bool                  hit = true;
};

class UiCtrlGL : public GamePadFixture {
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
        GamePadFixture::SetUp();
        ResolutionReset();
        SetResolutionType(1);
        glViewport(0, 0, kW, kH);
        g_SMouseState = SMouseState{0, 0, 0, 0, 0};
        g_AppUIManager.setHideEnable(0);
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ExitUiCtrl();
        g_AppUIManager.setHideEnable(0);
        DebugInfo.uiCtrlExec = 0;
        PxKeybdSetTaken(0);
        GamePadFixture::TearDown();
    }
    // One frame of the program: input servers, then the panel's input step.
    void Step()
    {
        Frame();
        Exec_Input();
    }
    void MoveTo(int x, int y)
    {
        Mouse(Motion(x, y));
        Step();
    }
    void Button(unsigned xbutton, bool down)
    {
        Mouse(ButtonEvent(down ? ButtonPress : ButtonRelease, xbutton));
        Step();
    }
    void TapKey(unsigned code)
    {
        Key(code, true);
        Step();
        Key(code, false);
        Step();
    }
    Recorder* AddRecorder()
    {
        auto* r = new Recorder;
        g_AppUIManager.getManager()->addObject(r);
        return r;
    }
    static Rgb Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static bool Near(const Rgb& a, const Rgb& b)
    {
        return std::abs(a[0] - b[0]) < 12 && std::abs(a[1] - b[1]) < 12 && std::abs(a[2] - b[2]) < 12;
    }
    // The pixels near a colour in columns x0..x1-1, rows y0..y1-1 from the top.
    static int Count(const Rgb& colour, int x0, int x1, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(Pixel(x, y), colour);
        return n;
    }
    // The window as a 24-bit BMP; returns the number of non-black pixels.
    static int WriteBmp(const char* path)
    {
        std::vector<unsigned char> rgb(size_t(kW) * kH * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        const int stride = (kW * 3 + 3) & ~3;
        std::string f(54, '\0');
        auto put32 = [&](size_t at, unsigned v) {
            for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        };
        f[0] = 'B', f[1] = 'M';
        put32(2, unsigned(54 + stride * kH));
        put32(10, 54);
        put32(14, 40);
        put32(18, kW);
        put32(22, kH);
        f[26] = 1, f[28] = 24;
        int lit = 0;
        for (int y = 0; y < kH; ++y) {   // GL rows are bottom up, as BMP rows
            std::string row(size_t(stride), '\0');
            for (int x = 0; x < kW; ++x) {
                const unsigned char* p = &rgb[(size_t(y) * kW + size_t(x)) * 3];
                row[size_t(x) * 3] = char(p[2]), row[size_t(x) * 3 + 1] = char(p[1]), row[size_t(x) * 3 + 2] = char(p[0]);
                lit += (p[0] | p[1] | p[2]) != 0;
            }
            f += row;
        }
        if (FILE* out = std::fopen(path, "wb")) {
            std::fwrite(f.data(), 1, f.size(), out);
            std::fclose(out);
        }
        return lit;
    }

    static inline GLXTestContext* s_ctx = nullptr;
};

const char* kPages[] = {"Zero", "One", "Two"};
const char* kOptions[] = {"Grid", "Info"};

}  // namespace

// ---- [facade] --------------------------------------------------------------------

TEST_F(UiCtrlGL, PositionsAreScreenPixelsFromTheTopAndANewPanelDiscardsTheOld)
{
    g_AppUIManager.Init(1024, 768, kOptions, 2, kPages, 3);
    uiCText* t = g_AppUIManager.createUIText(0, "Label", "hello", 50, 54);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_position.x, 50);
    EXPECT_EQ(t->m_position.y, 714);
    cuiCAppPulldownMenu* pages = g_AppUIManager.getAppPulldownMenu();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->m_position.y, 718);
    EXPECT_EQ(pages->getWidth(), 180);
    uiCText* twin = g_AppUIManager.createUIText(1, "Label", "twin", 50, 80);
    EXPECT_EQ(g_AppUIManager.FindItem("Label"), t);   // the first made
    EXPECT_EQ(twin->getHideEnable(), 1u);             // another page
    EXPECT_EQ(g_AppUIManager.FindItem("label"), nullptr);
    EXPECT_EQ(g_AppUIManager.FindItem("AppPulldownMenu"), nullptr);
    EXPECT_EQ(g_AppUIManager.createUIText(3, "Off", "no such page", 0, 0), nullptr);
    EXPECT_EQ(g_AppUIManager.createUISliderEdit(0, "Bad", 0, 1, 1, 0, 0, 50, 50), nullptr);
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    EXPECT_EQ(g_AppUIManager.FindItem("Label"), nullptr);
    EXPECT_EQ(g_AppUIManager.getAppPulldownMenu(), nullptr);
    EXPECT_NE(g_AppUIManager.createUIText(7, "Any", "no pages: any page", 0, 0), nullptr);
    g_AppUIManager.Exit();
    EXPECT_EQ(g_AppUIManager.createUIText(0, "After", "no panel", 0, 0), nullptr);
    g_AppUIManager.Mouse(0, 1, 10, 10);   // nothing without a panel
    g_AppUIManager.Exec();
}

TEST_F(UiCtrlGL, PagesStepAndWrapAndTheOptionsPopupOpensOnlyOverEmptySpace)
{
    g_AppUIManager.Init(640, 480, kOptions, 2, kPages, 3);
    uiCButton* b = g_AppUIManager.createUIButton(2, "B", "b", nullptr, nullptr, 300, 300, 100);
    EXPECT_EQ(b->getHideEnable(), 1u);
    g_AppUIManager.selectPrevMenu();
    EXPECT_EQ(g_AppUIManager.getAppPulldownMenu()->getSelectItemNumber(), 2);
    EXPECT_EQ(b->getHideEnable(), 0u);
    g_AppUIManager.selectNextMenu();
    EXPECT_EQ(g_AppUIManager.getAppPulldownMenu()->getSelectItemNumber(), 0);
    EXPECT_EQ(b->getHideEnable(), 1u);
    g_AppUIManager.selectPrevMenu();
    cuiCAppPopupMenu* popup = g_AppUIManager.getAppPopupMenu();
    g_AppUIManager.openAppPopupMenu(310, 290);   // over the button: nothing
    EXPECT_EQ(popup->getDispEnable(), 0u);
    g_AppUIManager.openAppPopupMenu(500, 100);
    EXPECT_EQ(popup->getDispEnable(), 1u);
    uiSint32 x, y;
    popup->getPosition(x, y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 480 - 100 - popup->getHeight());   // its top-left at the pointer
    g_AppUIManager.openAppPopupMenu(20, 20);   // already open: nothing
    popup->getPosition(x, y);
    EXPECT_EQ(x, 500);
}

TEST_F(UiCtrlGL, AButtonWhoseFunctionEndsThePanelTearsItDownOnItsRelease)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, kPages, 3);
    g_AppUIManager.createUIButton(0, "Finish", "Finish", [](void*) { g_AppUIManager.Exit(); }, nullptr, 100, 200, 100);
    MoveTo(120, 190);
    Button(1, true);
    EXPECT_NE(g_AppUIManager.getManager(), nullptr);
    Button(1, false);
    EXPECT_EQ(g_AppUIManager.getManager(), nullptr);
    EXPECT_EQ(g_AppUIManager.FindItem("Finish"), nullptr);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Exec_Draw();
    EXPECT_EQ(WriteBmp("widget-empty.bmp"), 0);
}

// ---- [glue input] ----------------------------------------------------------------

TEST_F(UiCtrlGL, HeldButtonsSendOnePressMotionsAndOneRelease)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    Recorder* r = AddRecorder();
    MoveTo(100, 100);
    Step();   // no change: nothing
    Button(1, true);
    MoveTo(110, 100);
    MoveTo(120, 105);
    Step();
    Button(1, false);
    MoveTo(130, 105);
    using E = Recorder::Event;
    const std::vector<E> want = {
        {'b', 0, 1, 100, 380}, {'m', 0, 0, 110, 380}, {'m', 0, 0, 120, 375}, {'b', 0, 0, 120, 375}, {'p', 0, 0, 130, 375},
    };
    EXPECT_EQ(r->events, want);
    // The right button: its own state as button 2; its release over nothing
    // opens the class-wide pop-up there.
    r->hit = false;
    const char* items[] = {"x"};
    uiCPopupMenu* popup = uiCPopupMenu::create("p", 1, items);
    uiCManager::m_popupMenuObject = popup;
    Button(3, true);
    EXPECT_EQ(popup->getDispEnable(), 0u);
    Button(3, false);
    EXPECT_EQ(popup->getDispEnable(), 1u);
    uiCManager::setFocusObject(nullptr);
    uiDispose(&popup);
}

TEST_F(UiCtrlGL, KeysTypeThroughTheKeyMapAndRepeatWhileHeld)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    Recorder* r = AddRecorder();
    uiCManager::setFocusObject(r);
    const struct {
        unsigned key;
        uiUint32 code;
    } cases[] = {{57, 'n'}, {58, 'm'}, {38, 'a'}, {52, 'z'}, {19, '0'}, {79, '7'}, {90, '0'}, {91, '.'},
                 {82, '-'}, {108, 13}, {36, 13}, {100, 0x1000}, {98, 0x1001}, {22, 8}, {107, 127}};
    for (const auto& c : cases) {
        r->keys.clear();
        TapKey(c.key);
        ASSERT_EQ(r->keys.size(), 1u) << c.key;
        EXPECT_EQ(r->keys[0], c.code) << c.key;
    }
    // Held: once, then after the 30-frame wait every 4 frames.
    r->keys.clear();
    Key(57, true);
    for (int f = 0; f < 40; ++f) Step();
    Key(57, false);
    Step();
    int expected = 0;
    for (int f = 0; f < 40; ++f) expected += f == 0 || (f >= 30 && (f - 30) % 4 == 0);
    EXPECT_EQ(int(r->keys.size()), expected);
    EXPECT_GE(expected, 3);
}

TEST_F(UiCtrlGL, FunctionKeysOpenTheOptionsHideThePanelAndStepPages)
{
    g_AppUIManager.Init(640, 480, kOptions, 2, kPages, 3);
    Recorder* r = AddRecorder();
    MoveTo(400, 300);
    Button(1, true);   // the recorder takes the focus
    Button(1, false);
    TapKey(UI_FKEY_HIDE);
    EXPECT_EQ(g_AppUIManager.getHideEnable(), 1u);
    r->events.clear();
    r->keys.clear();
    Button(1, true);
    Button(1, false);
    TapKey(57);
    EXPECT_TRUE(r->events.empty());   // hidden: no input
    EXPECT_TRUE(r->keys.empty());
    TapKey(UI_FKEY_HIDE);
    EXPECT_EQ(g_AppUIManager.getHideEnable(), 0u);
    TapKey(57);
    EXPECT_FALSE(r->keys.empty()) << "shown again with its focus";
    TapKey(UI_FKEY_NEXT_PAGE);
    EXPECT_EQ(g_AppUIManager.getAppPulldownMenu()->getSelectItemNumber(), 1);
    TapKey(UI_FKEY_PREV_PAGE);
    TapKey(UI_FKEY_PREV_PAGE);
    EXPECT_EQ(g_AppUIManager.getAppPulldownMenu()->getSelectItemNumber(), 2);
    r->hit = false;
    TapKey(UI_FKEY_POPUP);
    cuiCAppPopupMenu* popup = g_AppUIManager.getAppPopupMenu();
    EXPECT_EQ(popup->getDispEnable(), 1u);
    uiSint32 x, y;
    popup->getPosition(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y + popup->getHeight(), 180);
}

TEST_F(UiCtrlGL, WhileThePanelRunsItsKeysReachNeitherThePadsNorTheCabinet)
{
    constexpr unsigned kKeyA = 38;      // pad 1's button 0x10 in the keyboard map
    constexpr PxPadKey kPadA = 0x10;
    // The program's frame: servers and pads, the panel, then who has the keyboard.
    auto programFrame = [&] {
        Step();
        PxKeybdSetTaken(UiCtrlKeyboardTaken());
    };
    auto padSeesA = [&] {
        Key(kKeyA, true);
        programFrame();   // the keyboard client, then the pad
        programFrame();
        const bool on = g_pPads[0] && g_pPads[0]->On(kPadA);
        Key(kKeyA, false);
        programFrame();
        return on;
    };
    DebugInfo.uiCtrlExec = 1;
    for (int i = 0; i < 3; ++i) programFrame();   // past the pads' re-creation
    EXPECT_EQ(UiCtrlKeyboardTaken(), 0u);
    EXPECT_TRUE(padSeesA());

    g_AppUIManager.Init(640, 480, kOptions, 2, kPages, 3);
    Recorder* r = AddRecorder();
    uiCManager::setFocusObject(r);
    programFrame();
    EXPECT_EQ(UiCtrlKeyboardTaken(), PX_KEYBD_TAKEN_CABINET | PX_KEYBD_TAKEN_PADS);
    EXPECT_FALSE(padSeesA());
    EXPECT_EQ(r->keys, std::vector<uiUint32>{'a'});
    // Hidden by F2 it keeps the keyboard, so that F2 shows it again.
    Key(UI_FKEY_HIDE, true);
    programFrame();
    Key(UI_FKEY_HIDE, false);
    programFrame();
    ASSERT_EQ(g_AppUIManager.getHideEnable(), 1u);
    EXPECT_EQ(PxKeybdGetTaken(), PX_KEYBD_TAKEN_CABINET | PX_KEYBD_TAKEN_PADS);
    EXPECT_FALSE(padSeesA());
    // Switched off, or gone, it gives the keys back.
    DebugInfo.uiCtrlExec = 0;
    EXPECT_EQ(UiCtrlKeyboardTaken(), 0u);
    DebugInfo.uiCtrlExec = 1;
    ExitUiCtrl();
    programFrame();
    EXPECT_EQ(PxKeybdGetTaken(), 0u);
    EXPECT_TRUE(padSeesA());
}

TEST_F(UiCtrlGL, AFieldEditedWithTheKeyboardCommitsOnKeypadEnter)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, kPages, 3);
    g_AppUIManager.createUITextEdit(0, "Count", uiSint32(4), uiSint32(0), uiSint32(99), 100, 200);
    MoveTo(105, 195);
    Button(1, true);
    Button(1, false);
    TapKey(107);   // Delete the "4"
    TapKey(85);    // keypad 6
    TapKey(13);    // 4
    EXPECT_EQ(UI_GetTextEditIValue("Count"), 4);   // not committed yet
    TapKey(108);
    EXPECT_EQ(UI_GetTextEditIValue("Count"), 64);
}

TEST_F(UiCtrlGL, AccessorsFindWidgetsByNameAndKindOnly)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, kPages, 3);
    g_AppUIManager.createUITextEdit(0, "Int", uiSint32(3), uiSint32(0), uiSint32(10), 10, 40);
    g_AppUIManager.createUITextEdit(0, "Real", 0.5f, 0.0f, 2.0f, 10, 80);
    g_AppUIManager.createUISliderEdit(0, "Level", 0.25f, 0.0f, 1.0f, 10, 120, 60, 100);
    g_AppUIManager.createUICheckButton(0, "Check", "check", 1, 10, 160);
    EXPECT_TRUE(UI_CheckEnable("Int"));
    g_AppUIManager.FindItem("Int")->setActiveEnable(0);
    EXPECT_FALSE(UI_CheckEnable("Int"));
    EXPECT_FALSE(UI_CheckEnable("Missing"));
    EXPECT_TRUE(UI_SetTextEditIValue("Int", 42));
    EXPECT_EQ(UI_GetTextEditIValue("Int"), 10);   // clamped
    EXPECT_TRUE(UI_SetTextEditFValue("Real", 1.25f));
    EXPECT_FLOAT_EQ(UI_GetTextEditFValue("Real"), 1.25f);
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue("Level"), 0.25f);
    EXPECT_TRUE(UI_SetSliderEditValue("Level", 3.0f));
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue("Level"), 1.0f);
    EXPECT_TRUE(UI_GetCheckButtonValue("Check"));
    EXPECT_TRUE(UI_SetCheckButtonValue("Check", false));
    EXPECT_FALSE(UI_GetCheckButtonValue("Check"));
    // Missing names and other kinds: defaults, nothing changed.
    EXPECT_FALSE(UI_GetCheckButtonValue("Nothing"));
    EXPECT_FALSE(UI_SetSliderEditValue("Nothing", 1.0f));
    EXPECT_EQ(UI_GetTextEditIValue("Nothing"), 0);
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue("Real"), 0.0f);
    EXPECT_FALSE(UI_SetSliderEditValue("Real", 0.75f));
    EXPECT_FLOAT_EQ(UI_GetTextEditFValue("Real"), 1.25f);
    EXPECT_FALSE(UI_SetCheckButtonValue("Level", true));
    EXPECT_FALSE(UI_GetCheckButtonValue("Level"));
    EXPECT_EQ(UI_GetTextEditIValue("Check"), 0);
    EXPECT_FALSE(UI_SetTextEditIValue("Check", 1));
}

// ---- [drawing] -------------------------------------------------------------------

TEST_F(UiCtrlGL, TheSamplePanelDrawsEveryWidgetAndKeepsTheProjection)
{
    UiCtrlSample_Open();
    EXPECT_EQ(DebugInfo.uiCtrlExec, 1u);
    for (const char* name : {"SampleText", "SampleName", "SampleCount", "SampleScale", "SampleLevel", "SampleCheck",
                             "SampleSize", "SampleColor", "SampleClose"})
        EXPECT_NE(g_AppUIManager.FindItem(name), nullptr) << name;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 5, -7, 11, -13, 17);
    GLfloat before[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    ExecUiCtrl();
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
    EXPECT_GT(WriteBmp("widget-panel.bmp"), 20000);
    // The colour swatch of (0.9, 0.3, 0.1): 50 wide from x 100, rows 266-340.
    EXPECT_TRUE(Near(Pixel(125, 300), Rgb{230, 77, 26}));
    // The "Close" button's face, grey 0.5, rows 355-375.
    EXPECT_TRUE(Near(Pixel(106, 365), Rgb{128, 128, 128}));
    // The ticked check box's cross through its centre (108, 182), grey 0.8.
    int cross = 0;
    for (int d = -1; d <= 1; ++d) cross += Near(Pixel(108 + d, 182), Rgb{204, 204, 204});
    EXPECT_GE(cross, 1);
    // The label's background box, grey 0.5, from x 318, and its text in
    // grey 0.8 from the font's display lists (12 characters, 10 pixels apart).
    EXPECT_TRUE(Near(Pixel(319, 45), Rgb{128, 128, 128}));
    const int text = Count(Rgb{204, 204, 204}, 318, 444, 36, 52);
    EXPECT_GT(text, 60);
    EXPECT_TRUE(glIsList(uiCFont::_m_listBase + 'W'));
    // The slider-with-edit's bar at 0.25 of its 144-pixel inner width from x 197.
    EXPECT_TRUE(Near(Pixel(210, 150), Rgb{204, 204, 204}));
    EXPECT_TRUE(Near(Pixel(300, 150), Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(600, 460), Rgb{0, 0, 0}));
    // Hidden: nothing drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    TapKey(UI_FKEY_HIDE);
    Exec_Draw();
    EXPECT_EQ(WriteBmp("widget-hidden.bmp"), 0);
}

// A four-channel colour slider beside the sample's three-channel one: its
// alpha swatch (grey a, one row high) takes the group's bottom and the colour
// swatch starts one row above it.
TEST_F(UiCtrlGL, AFourChannelColourSliderDrawsItsAlphaSwatchBelowTheColour)
{
    UiCtrlSample_Open();
    auto* sample = static_cast<uiCColorSlider*>(g_AppUIManager.FindItem("SampleColor"));
    ASSERT_NE(sample, nullptr);
    uiCColorSlider* four = uiCColorSlider::create("Four", 0, 1, 0.0f, 1.0f);
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(g_AppUIManager.getManager()->addObject(four), 0u);
    four->setPosition(sample->m_position.x + 300, sample->m_position.y);
    four->setColor(0.1f, 0.9f, 0.2f, 0.5f, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ExecUiCtrl();
    WriteBmp("widget-four-channels.bmp");
    // The sample's colour swatch spans rows 266-340 from x 100: the four-
    // channel group's rows start at the same bottom, 300 pixels to the right.
    EXPECT_EQ(Count(Rgb{128, 128, 128}, 405, 445, 322, 337), 40 * 15) << "alpha swatch, grey 0.5";
    EXPECT_EQ(Count(Rgb{26, 230, 51}, 405, 445, 245, 310), 40 * 65) << "colour swatch above it";
    EXPECT_EQ(Count(Rgb{26, 230, 51}, 405, 445, 322, 337), 0);
}

// The game leaves 2-D texturing on for units above the active one (its
// passes bind their targets on units 4 and 5): the panel switches it off on
// every unit, so its texts still draw.
TEST_F(UiCtrlGL, ThePanelDrawsItsTextsOverTexturingLeftOnOtherUnits)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    const unsigned char black[4] = {0, 0, 0, 255};
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    ASSERT_GT(units, 5);
    for (GLenum u : {4u, 5u}) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glEnable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    UiCtrlSample_Open();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ExecUiCtrl();
    WriteBmp("widget-panel-units.bmp");
    // The label's text in grey 0.8 on its box (as the sample panel draws it alone).
    const int text = Count(Rgb{204, 204, 204}, 318, 444, 36, 52);
    EXPECT_GT(text, 60);
    for (GLenum u : {4u, 5u}) {
        glActiveTexture(GL_TEXTURE0 + u);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << u;
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &tex);
}

// The font's display lists outlive a panel (the next one takes them) but not
// the program: its end releases them, which the driver would lose otherwise.
TEST_F(UiCtrlGL, TheProgramsEndReleasesTheFontsDisplayLists)
{
    UiCtrlSample_Open();
    const GLuint base = uiCFont::_m_listBase;
    ASSERT_NE(base, 0u);
    g_AppUIManager.Exit();   // a panel closed: the lists stay for the next
    EXPECT_TRUE(glIsList(base + 'W'));
    ExitUiCtrl();
    EXPECT_FALSE(glIsList(base + 'W'));
    EXPECT_EQ(uiCFont::_m_listBase, 0u);
}

// The font's cells: glyphs 8 x 12 from the raster position, the pen 10
// pixels on a character; codes outside 32..126 draw nothing and take no
// room, while the background box still counts every character.
TEST_F(UiCtrlGL, TheFontAdvancesTenPixelsACharacterAndSkipsCodesOutsideItsRange)
{
    uiCFont::makeBitMapFont();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Lit pixels (the text colour) and box pixels by column, rows 90..120 from the bottom.
    auto scan = [](const char* s, std::vector<int>& text, std::vector<int>& box) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        uiCFont::drawStringWithBack(s, 100, 100);
        text.assign(kW, 0);
        box.assign(kW, 0);
        std::vector<unsigned char> rgba(size_t(kW) * 31 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 90, kW, 31, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < kW; ++x) {
                const unsigned char* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                    ++text[size_t(x)];
                    EXPECT_GE(90 + y, 100) << s << " x " << x;   // the glyph rows: 100..111
                    EXPECT_LE(90 + y, 111) << s << " x " << x;
                }
                if (std::abs(p[0] - 128) < 8 && std::abs(p[1] - 128) < 8) {
                    ++box[size_t(x)];
                    EXPECT_GE(90 + y, 98) << s;
                    EXPECT_LE(90 + y, 114) << s;
                }
            }
        }
    };
    std::vector<int> plainText, plainBox, oddText, oddBox;
    scan("AB", plainText, plainBox);
    scan("A\x01" "B", oddText, oddBox);
    EXPECT_EQ(oddText, plainText) << "the control code drew or moved the pen";
    auto lit = [](const std::vector<int>& v, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += v[size_t(x)];
        return n;
    };
    EXPECT_GT(lit(plainText, 100, 108), 0) << "A";
    EXPECT_GT(lit(plainText, 110, 118), 0) << "B";
    EXPECT_EQ(lit(plainText, 0, 100) + lit(plainText, 108, 110) + lit(plainText, 118, kW), 0);
    // The box: from x - 2 to x + 10 per character + 2.
    EXPECT_EQ(plainBox[97], 0);
    EXPECT_GT(plainBox[98], 0);
    EXPECT_GT(plainBox[121], 0);
    EXPECT_EQ(plainBox[123], 0);
    EXPECT_GT(oddBox[131], 0);
    EXPECT_EQ(oddBox[133], 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

TEST_F(UiCtrlGL, AFocusedFieldShowsItsCursorAndInvertsItsSelection)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    uiCTextEdit* e = g_AppUIManager.createUITextEdit(0, "Name", UI_TEXTEDIT_STRING, "hello", 100, 200, 120);
    ASSERT_NE(e, nullptr);
    // Toolkit box from (100, 280), 120 x 22: screen rows 178-200. Drag over "ell".
    MoveTo(111, 190);
    Button(1, true);
    MoveTo(141, 190);
    Button(1, false);
    ASSERT_EQ(g_uiTextEditState.SelectEnable, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Exec_Draw();
    WriteBmp("widget-field.bmp");
    // The selection box from x 112 (2 + 10 * 1) to 143, rows 180-198: black
    // filled, inverted to white where no glyph lies.
    const int white = Count(Rgb{255, 255, 255}, 113, 142, 181, 198);
    EXPECT_GT(white, 300);
    // The frame in white while edited; the cursor after "hell" (x 100 + 44).
    EXPECT_TRUE(Near(Pixel(160, 200), Rgb{255, 255, 255}) || Near(Pixel(160, 199), Rgb{255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(144, 190), Rgb{255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(180, 190), Rgb{0, 0, 0}));
}

// A button shows its label when its box leaves the font height of 12 and 8
// pixels of margin: 20 pixels high shows it, 19 does not.
TEST_F(UiCtrlGL, AButtonShowsItsLabelFrom20PixelsHigh)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    uiCButtonCallback* tall = g_AppUIManager.createUIButton(0, "Tall", "MMMM", nullptr, nullptr, 100, 200, 100);
    uiCButtonCallback* low = g_AppUIManager.createUIButton(0, "Low", "MMMM", nullptr, nullptr, 300, 200, 100);
    ASSERT_NE(tall, nullptr);
    ASSERT_NE(low, nullptr);
    low->setHeight(19);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Exec_Draw();
    // The label's grey 0.8 inside each box, 2 pixels in from its bevel.
    auto labelPixels = [](int x0) {
        int n = 0;
        for (int y = 183; y < 198; ++y)
            for (int x = x0 + 3; x < x0 + 97; ++x) n += Near(Pixel(x, y), Rgb{204, 204, 204});
        return n;
    };
    EXPECT_GT(labelPixels(100), 20);
    EXPECT_EQ(labelPixels(300), 0);
}

// A slider's frame is white while it has the focus, grey 0.3 without and 0.4
// when inactive; its bar grey 0.8, or 0.6 when inactive. An inactive label
// prints in grey 0.6 whatever its colour.
TEST_F(UiCtrlGL, SlidersAndLabelsShowTheirStateInTheirGreys)
{
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    const struct {
        int x;
        bool active, focused;
        int frame, bar;
    } cases[] = {{50, true, true, 255, 204}, {250, true, false, 77, 204}, {450, false, false, 102, 153}};
    for (const auto& c : cases) {
        uiCSlider* s = uiCSlider::create(("s" + std::to_string(c.x)).c_str(), 0.0f, 1.0f);
        ASSERT_NE(s, nullptr);
        s->setPosition(c.x, 100);
        s->setWidth(106);
        s->setValue(0.5f, 0);
        s->setActiveEnable(c.active);
        if (c.focused) s->focusIn();
        g_AppUIManager.getManager()->addObject(s);
        uiCText* t = uiCText::create(("t" + std::to_string(c.x)).c_str());
        ASSERT_NE(t, nullptr);
        t->setValue("MMMM");
        t->setColor(1.0f, 0.0f, 0.0f);
        t->setPosition(c.x, 300);
        t->setActiveEnable(c.active);
        g_AppUIManager.getManager()->addObject(t);
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Exec_Draw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // The frame's left edge at x, rows 105-117 (from the bottom).
        EXPECT_GE(Count(Rgb{c.frame, c.frame, c.frame}, c.x - 1, c.x + 2, kH - 118, kH - 105), 8);
        // The bar, 50 pixels of the 100 inside, from x + 3.
        EXPECT_TRUE(Near(Pixel(c.x + 20, kH - 1 - 110), Rgb{c.bar, c.bar, c.bar}));
        EXPECT_TRUE(Near(Pixel(c.x + 80, kH - 1 - 110), Rgb{0, 0, 0}));
        const int red = Count(Rgb{255, 0, 0}, c.x, c.x + 40, kH - 313, kH - 299);
        const int grey = Count(Rgb{153, 153, 153}, c.x, c.x + 40, kH - 313, kH - 299);
        EXPECT_EQ(red > 20, c.active);
        EXPECT_EQ(grey > 20, !c.active);
    }
}

// The pull-down's arrow right in its box (grey 0.3, a pixel down-right while
// held, none below 16 pixels high); the open pop-up below it: its grey 0.5
// body, the row under the pointer in grey 0.3 with its name in white, the
// chosen item's white tick.
TEST_F(UiCtrlGL, APulldownDrawsItsArrowAndItsOpenPopupBelowIt)
{
    static const char* items[] = {"Alpha", "Beta", "Gamma"};
    g_AppUIManager.Init(640, 480, nullptr, 0, nullptr, 0);
    uiCPulldownMenu* menu = g_AppUIManager.createUIPullDownMenu(0, "Menu", 0, 3, items, 100, 225);
    uiCPulldownMenu* low = g_AppUIManager.createUIPullDownMenu(0, "Low", 0, 3, items, 300, 225);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(low, nullptr);
    low->setHeight(15);
    auto draw = [] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Exec_Draw();
    };
    // Toolkit y runs up from the bottom: the boxes' bottoms at 255, the
    // arrow's centre 10 in from the right edge, half way up (x 220, y 265:
    // row 214 from the top); its tip points down.
    const Rgb arrow{77, 77, 77}, face{128, 128, 128}, white{255, 255, 255};
    draw();
    EXPECT_TRUE(Near(Pixel(220, 214), arrow));
    EXPECT_TRUE(Near(Pixel(220, 211), arrow));    // towards the wide top
    EXPECT_TRUE(Near(Pixel(223, 218), face));     // beside the tip
    EXPECT_TRUE(Near(Pixel(420, 218), face));     // the low one: no arrow
    EXPECT_EQ(Count(arrow, 400, 430, 205, 225), 0);
    // A press opens the pop-up (52 high, from y 203 up to the box; rows 226
    // to 274 from the top): "Alpha" rows 226-242, "Beta" 242-258, "Gamma"
    // 258-274. The pointer over "Gamma", the bottom row.
    g_AppUIManager.Mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 110, 215);
    ASSERT_EQ(menu->getPopupMenu()->getDispEnable(), 1u);
    g_AppUIManager.Motion(110, 266);
    ASSERT_EQ(menu->getPopupMenu()->getCursor(), 2);
    draw();
    EXPECT_GT(WriteBmp("pulldown-open.bmp"), 2000);
    EXPECT_TRUE(Near(Pixel(221, 215), arrow));    // held: a pixel right and down
    EXPECT_TRUE(Near(Pixel(220, 210), face));
    const int right = 100 + menu->getPopupMenu()->getWidth() - 4;
    EXPECT_TRUE(Near(Pixel(right, 266), arrow));  // the highlighted row
    EXPECT_TRUE(Near(Pixel(right, 250), face));
    EXPECT_TRUE(Near(Pixel(right, 234), face));
    // The row under the pointer is written in white, the others in grey 0.8.
    const Rgb text{204, 204, 204};
    EXPECT_GT(Count(white, 116, 170, 259, 273), 10);
    EXPECT_EQ(Count(white, 116, 170, 227, 241), 0);
    EXPECT_GT(Count(text, 116, 170, 227, 241), 10);
    // "Alpha" is chosen: its tick, a diamond 5 across turned 45 degrees,
    // centred 7.5 in and 41.5 up from the pop-up's corner (row 234.5 from the top).
    EXPECT_TRUE(Near(Pixel(107, 234), white));
    EXPECT_GE(Count(white, 104, 112, 231, 239), 20);
    EXPECT_EQ(Count(white, 100, 114, 240, 258), 0);   // nothing below it, no tick on "Beta"
    // The release over "Gamma" chooses it; the pop-up closes.
    g_AppUIManager.Mouse(UI_BUTTON_LEFT, UI_STATE_UP, 110, 266);
    EXPECT_EQ(menu->getSelectItemNumber(), 2);
    draw();
    EXPECT_EQ(menu->getPopupMenu()->getDispEnable(), 0u);
    EXPECT_TRUE(Near(Pixel(right, 266), Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(220, 214), arrow));
}
