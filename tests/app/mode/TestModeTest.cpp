// The operator test mode on the simulated cabinet: screens read back through
// the text manager's queue, driven by the TEST and SERVICE switches, START,
// triggers and the guns' analog channels; edited settings and calibrations
// reach the cabinet's EEPROM and survive a restart.
#include "ArcadeFixture.h"
#include "ConfigMgr.h"
#include "DvEnv.h"
#include "DvSystemRunning.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PxTimer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "TextMgr.h"
#include "jxBackup.h"
#include "jxCredit.h"
#include "jxSysData.h"
#include "mode/testmode.h"
#include "mode/testmode_sheets.h"
#include "task/VlTask.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

PxUint32 s_enable = 1;
const JvsMgrAppHooks kHooks = {
    [] { return PxUint32(1); },
    [](unsigned flag) { s_enable = flag ? 1 : 0; },
    [] { return s_enable; },
    [] { return PxUint32(1); },
};

struct Shown {
    std::string text;
    PxFloat32 x, y;
    PxSint32 align;
};

class TestMode : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        PxTimerInitialize(nullptr);
        s_enable = 1;
        JvsMgr_SetAppHooks(&kHooks);
        JvsMgr_Init();
        StartCabinet();
        m_system = std::make_unique<VlTaskSystem>();
        textmgr_Create(new VlTask(m_system.get()));
        testmodeResetInput();
        testmodeSetLineSink(&LineSink);
        s_lines.clear();
    }
    void TearDown() override
    {
        m_root.reset();
        testmodeSetLineSink(nullptr);
        textmgr_Destroy();
        m_system.reset();
        ConfigMgr_Finish();
        delete pJvsMgr;
        pJvsMgr = nullptr;
        JvsMgr_SetAppHooks(nullptr);
        ArcadeServerFixture::TearDown();
    }
    // 640 x 480: the 4:3 class, lines 16 pixels apart from y = 60.
    void StartCabinet(PxUint8 dipsw = 0x04)
    {
        Boot(1);
        Ctx().m_DipswData = dipsw;
        Settle();
        ConfigMgr_Init(640, 480);
        ConfigMgr_DeviceStart();
        Settle();
    }
    // Closes the configuration manager and the board, then brings both up
    // again on the same state directory.
    void Restart()
    {
        ConfigMgr_ExecServer();
        ConfigMgr_Finish();
        Stop();
        StartCabinet();
    }

    // One frame of the test mode: the text manager ages the last frame's
    // prints, then the screens run.
    void Step()
    {
        pTextMgr->Main();
        s_lines.clear();
        m_root->main();
    }
    // Frames of the board until the system switches show `bits` pressed,
    // then one test-mode frame, then the switches are let go.
    void PressSystem(PxUint8 bits)
    {
        Panel().SetCabinetSwitches(bits);
        for (int i = 0; i < 8 && !GetSwSysPress(); ++i) Frame();
        ASSERT_NE(GetSwSysPress(), 0u);
        Step();
        Panel().SetCabinetSwitches(0);
        for (int i = 0; i < 8 && GetSwSysOn(); ++i) Frame();
    }
    void Test() { PressSystem(HbbInputPanel::kCabinetTest); }
    void Service() { PressSystem(HbbInputPanel::kCabinetService); }
    // A player's switch byte 0 held for one test-mode frame, then let go.
    void PressPlayer(PxSint32 player, PxUint8 bits)
    {
        Panel().SetSwitches(player, 0, bits);
        Settle();
        Step();
        Panel().SetSwitches(player, 0, 0);
        Settle();
        Step();
    }
    void Aim(PxSint32 player, PxUint16 x, PxUint16 y)
    {
        Panel().SetAnalog(2 * player, x);
        Panel().SetAnalog(2 * player + 1, y);
        Settle();
    }

    static std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
    std::vector<Shown> Texts() const
    {
        std::vector<Shown> out;
        for (PxSint32 i = 0; i < TEXT_QUEUE_MAX_NUM; ++i) {
            const textmgr::PRINT& p = pTextMgr->GetPrint(i);
            if (p.t > 0) out.push_back({Narrow(p.text), p.x, p.y, p.align});
        }
        return out;
    }
    const Shown* Find(const std::string& text) const
    {
        static std::vector<Shown> texts;
        texts = Texts();
        for (const Shown& s : texts) {
            if (s.text == text) return &s;
        }
        return nullptr;
    }
    bool Shows(const std::string& text) const { return Find(text) != nullptr; }
    // The line of the cursor mark, or -100 when none is shown.
    PxSint32 CursorLine() const
    {
        const Shown* s = Find("->");
        return s ? PxSint32(s->y - 60) / 16 : -100;
    }

    static void LineSink(const TestmodeLine* lines, PxSint32 count)
    {
        s_lines.insert(s_lines.end(), lines, lines + count);
    }
    static inline std::vector<TestmodeLine> s_lines;

    std::unique_ptr<VlTaskSystem> m_system;
    std::unique_ptr<sheet> m_root;
};

// ---- framework ----

void NoAction(menu*) {}

const menuInitData kStack[] = {
    {"A", "ROW A", -3, 2, true, NoAction, 0},
    {"B", "ROW B", -3, -1, false, nullptr, 0},
    {"C", "ROW C %d", -3, -1, true, NoAction, 0},
};
const menuInitData kNoSelect[] = {
    {"A", "TITLE", 0, 0, false, nullptr, 0},
    {"B", "NOTE", 0, -1, false, nullptr, 0},
};

struct PlainSheet : sheet {
    PlainSheet(const menuInitData* table, PxSint32 n) { setContext(new context(this, table, n)); }
};

TEST_F(TestMode, RelativeRowsStackAndHiddenRowsLeaveNoGap)
{
    m_root = std::make_unique<PlainSheet>(kStack, 3);
    m_root->getContext()->findMenu("C")->setParam(0, intptr_t(42));
    Step();
    // Column -3 of a 640-pixel screen is pixel 248; line 2 is y = 92.
    ASSERT_TRUE(Shows("ROW A"));
    EXPECT_FLOAT_EQ(Find("ROW A")->x, 248);
    EXPECT_FLOAT_EQ(Find("ROW A")->y, 92);
    EXPECT_FLOAT_EQ(Find("ROW C 42")->y, 124);
    EXPECT_EQ(Find("ROW C 42")->align, 0);
    EXPECT_EQ(CursorLine(), 2);
    EXPECT_FLOAT_EQ(Find("->")->x, 200);
    m_root->getContext()->findMenu("B")->setVisible(false);
    Step();
    EXPECT_FALSE(Shows("ROW B"));
    EXPECT_FLOAT_EQ(Find("ROW C 42")->y, 108);
}

TEST_F(TestMode, CursorStepsOverRowsThatCannotTakeIt)
{
    PlainSheet s(kStack, 3);
    context* c = s.getContext();
    EXPECT_EQ(c->getActiveMenu(), c->findMenu("A"));
    c->stepActiveMenu();
    EXPECT_EQ(c->getActiveMenu(), c->findMenu("C"));
    c->findMenu("A")->setVisible(false);
    c->stepActiveMenu();   // wraps past the hidden row back to C
    EXPECT_EQ(c->getActiveMenu(), c->findMenu("C"));

    m_root = std::make_unique<PlainSheet>(kNoSelect, 2);
    EXPECT_EQ(m_root->getContext()->getActiveMenu(), nullptr);
    m_root->getContext()->stepActiveMenu();
    EXPECT_EQ(m_root->getContext()->getActiveMenu(), nullptr);
    Step();
    EXPECT_TRUE(Shows("TITLE"));
    EXPECT_FALSE(Shows("->"));
}

// A screen that counts its updates and closes itself when told; its
// destructor reports to a flag.
struct CountingSheet : PlainSheet {
    CountingSheet(const menuInitData* table, PxSint32 n, bool* gone) : PlainSheet(table, n), m_gone(gone) {}
    ~CountingSheet() override { *m_gone = true; }
    void update() override
    {
        ++updates;
        if (closeNow) close();
    }
    int updates = 0;
    bool closeNow = false;
    bool* m_gone;
};

TEST_F(TestMode, AChildThatClosesIsDeletedInTheSameFrameAndItsParentShowsFromTheNext)
{
    bool parentGone = false, childGone = false;
    auto* parent = new CountingSheet(kStack, 3, &parentGone);
    m_root.reset(parent);
    auto* child = new CountingSheet(kNoSelect, 2, &childGone);
    parent->setChild(child);
    EXPECT_EQ(child->getParent(), parent);
    Step();
    EXPECT_EQ(parent->updates, 0);   // only the deepest screen runs and shows
    EXPECT_EQ(child->updates, 1);
    EXPECT_TRUE(Shows("TITLE"));
    EXPECT_FALSE(Shows("ROW A"));

    child->closeNow = true;
    Step();
    EXPECT_TRUE(childGone);   // deleted at the end of the frame it closed in
    EXPECT_EQ(parent->getChild(), nullptr);
    EXPECT_EQ(parent->updates, 0);
    EXPECT_FALSE(Shows("ROW A"));
    Step();
    EXPECT_EQ(parent->updates, 1);
    EXPECT_TRUE(Shows("ROW A"));

    // A context marked no-destroy outlives the screen that replaces it.
    context* kept = new context(parent, kStack, 3);
    kept->noDestroyable();
    parent->setContext(kept);
    parent->setContext(new context(parent, kNoSelect, 2));
    EXPECT_EQ(kept->findMenu("C")->getInitData()->format, std::string("ROW C %d"));
    delete kept;

    // Deleting the top screen deletes the open chain.
    childGone = false;
    parent->setChild(new CountingSheet(kNoSelect, 2, &childGone));
    m_root.reset();
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
}

TEST_F(TestMode, PressedTriggerIsTrueInItsFirstFrameOnly)
{
    Panel().SetSwitches(1, 0, 0x02);
    Settle();
    EXPECT_TRUE(IsGunTrigger(1, false));
    EXPECT_FALSE(IsGunTrigger(1, false));   // a second query in the same frame
    EXPECT_TRUE(IsGunTrigger(1, true));
    Settle();
    EXPECT_FALSE(IsGunTrigger(1, false));
    EXPECT_FALSE(IsGunTrigger(0, true));
    Panel().SetSwitches(1, 0, 0);
    Settle();
    EXPECT_FALSE(IsGunTrigger(1, false));
    Panel().SetSwitches(1, 0, 0x02);
    Settle();
    EXPECT_TRUE(IsGunTrigger(1, false));
}

TEST_F(TestMode, GunCursorRawAndThroughACalibration)
{
    PxSint32 x = -1, y = -1;
    Aim(0, 200, 255);
    EXPECT_FALSE(GetGunCursor(0, &x, &y, nullptr));   // both below 256: off screen
    Aim(0, 0x1234, 0x00FF);
    EXPECT_TRUE(GetGunCursor(0, &x, &y, nullptr));
    EXPECT_EQ(x, 0x1234);
    EXPECT_EQ(y, 0x00FF);
    const GunAdjustValueType cal = {{{0x1000, 0x1000}, {0x8000, 0x8000}, {0xF000, 0xF000}}};
    Aim(0, 0x8000, 0x8000);
    EXPECT_TRUE(GetGunCursor(0, &x, &y, &cal));
    EXPECT_EQ(x, 128 * 256);
    EXPECT_EQ(y, 128 * 256);
    const GunAdjustValueType coincident = {{{0x8000, 0x8000}, {0x8000, 0x8000}, {0x8000, 0x8000}}};
    EXPECT_FALSE(GetGunCursor(0, &x, &y, &coincident));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

#if PX_DEBUG
// A breach of the framework's rules stops with the system's report: the
// expression, the source "app/mode/testmode" and its line.
TEST_F(TestMode, FrameworkBreachesStopWithTheirExpression)
{
    struct Case {
        const char* expression;
        void (*breach)();
    };
    const Case cases[] = {
        {"m_child == NULL",
         [] {
             PlainSheet s(kStack, 3);
             s.setChild(new PlainSheet(kStack, 3));
             s.setChild(new PlainSheet(kStack, 3));
         }},
        {"child != NULL", [] { PlainSheet(kStack, 3).setChild(nullptr); }},
        {"child->m_parent == NULL",
         [] {
             PlainSheet a(kStack, 3), b(kStack, 3);
             auto* child = new PlainSheet(kStack, 3);
             a.setChild(child);
             b.setChild(child);
         }},
        {"0",
         [] {
             PlainSheet a(kStack, 3), b(kStack, 3);
             a.getContext()->changeActiveMenu(b.getContext()->findMenu("C"));
         }},
        {"(unsigned)i < PLAYER_MAX", [] { sheetGameAssignments().flipControlerReaction(2); }},
    };
    for (const Case& c : cases) {
        std::string expression;   // the expression as a regular expression
        for (const char* p = c.expression; *p; ++p) {
            if (std::strchr("()[]{}.*+?|^$\\", *p)) expression += '\\';
            expression += *p;
        }
        EXPECT_DEATH(
            {
                dup2(2, 1);
                c.breach();
            },
            "ASSERT! \"" + expression + "\" on file app/mode/testmode, [0-9]+ line\\.")
            << c.expression;
    }
}
#endif

// ---- main menu and the screens it opens ----

TEST_F(TestMode, MainMenuShowsItsRowsWithTheCursorOnExit)
{
    m_root = std::make_unique<sheetAppTestMode>();
    Step();
    ASSERT_TRUE(Shows("GAME TEST MODE"));
    EXPECT_FLOAT_EQ(Find("GAME TEST MODE")->x, 320);
    EXPECT_FLOAT_EQ(Find("GAME TEST MODE")->y, 28);
    EXPECT_EQ(Find("GAME TEST MODE")->align, 2);
    EXPECT_FLOAT_EQ(Find("SELECT WITH SERVICE AND PRESS TEST")->y, 24 * 16 + 60);
    const char* rows[] = {"INPUT TEST", "OUTPUT TEST", "GAME ASSIGNMENTS", "CONTROLLER ADJUSTMENT",
                          "BOOKKEEPING", "BACKUP DATA CLEAR", "EXIT"};
    for (PxSint32 i = 0; i < PxSint32(std::size(rows)); ++i) {
        ASSERT_TRUE(Shows(rows[i])) << rows[i];
        EXPECT_FLOAT_EQ(Find(rows[i])->y, PxFloat32(60 + 16 * i)) << rows[i];
        EXPECT_FLOAT_EQ(Find(rows[i])->x, 176) << rows[i];
    }
    EXPECT_EQ(CursorLine(), 6);
}

#if PX_DEBUG
// Entered from the developers' menu of modes (no test-mode run), EXIT goes
// back to that menu instead of ending the program.
TEST_F(TestMode, ExitOutsideATestModeRunReturnsToTheMenuOfModes)
{
    static const JvsMgrAppHooks kMenuRun = {
        [] { return PxUint32(1); },
        [](unsigned flag) { s_enable = flag ? 1 : 0; },
        [] { return s_enable; },
        [] { return PxUint32(0); },
    };
    JvsMgr_SetAppHooks(&kMenuRun);
    ModeCtrl_SetPowerOnInit(nullptr);
    testing::internal::CaptureStderr();   // the mode lines
    auto* ctrl = new CModeCtrl_Select(m_system.get(), MainModeInitFuncTbl, MAINMODE_TESTMODE);
    m_system->ExecPre();   // the power-on phases (none here)
    m_system->ExecPre();   // the mode
    ASSERT_FALSE(ctrl->IsSelecting());
    m_root = std::make_unique<sheetAppTestMode>();
    Step();
    ASSERT_EQ(CursorLine(), 6);   // EXIT
    Test();
    m_system->ExecPre();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ctrl->IsSelecting());
    ctrl->Kill();
    m_system->ExecCleanUp();
    ModeCtrl = nullptr;
    JvsMgr_SetAppHooks(&kHooks);
}
#endif

TEST_F(TestMode, ServiceAndTestWalkIntoTheInputTestAndBothHeldLeaveIt)
{
    m_root = std::make_unique<sheetAppTestMode>();
    Step();
    Service();   // wraps from EXIT to INPUT TEST
    EXPECT_EQ(CursorLine(), 0);
    Test();
    ASSERT_NE(m_root->getChild(), nullptr);
    Panel().SetSwitches(0, 0, 0x80);
    Panel().SetSwitches(1, 0, 0x02);
    Aim(0, 0x4321, 0x0100);
    Aim(1, 0, 0);
    Step();
    EXPECT_TRUE(Shows("INPUT TEST"));
    EXPECT_FALSE(Shows("GAME TEST MODE"));   // only the deepest screen shows
    EXPECT_TRUE(Shows("START                  ON         OFF   "));
    EXPECT_TRUE(Shows("CONTROLLER TRIGGER    OFF          ON   "));
    EXPECT_TRUE(Shows("CONTROLLER X          4321          00   "));
    EXPECT_TRUE(Shows("SCREEN IN              IN         OUT   "));
    EXPECT_FALSE(Shows("->"));

    // SERVICE alone stays; TEST pressed while SERVICE is held leaves.
    Panel().SetCabinetSwitches(HbbInputPanel::kCabinetService);
    Settle();
    Step();
    EXPECT_TRUE(Shows("SERVICE                       ON        "));
    ASSERT_NE(m_root->getChild(), nullptr);
    Panel().SetCabinetSwitches(HbbInputPanel::kCabinetService | HbbInputPanel::kCabinetTest);
    Settle();
    Step();
    Step();   // the main menu deletes the closed screen at the end of its step
    EXPECT_EQ(m_root->getChild(), nullptr);
    Panel().SetCabinetSwitches(0);
    Settle();
    Step();
    EXPECT_TRUE(Shows("GAME TEST MODE"));
}

TEST_F(TestMode, OutputTestHidesRowsByCabinetAndLightsLampsUntilItCloses)
{
    struct Case {
        PxUint8 dipsw;
        PxUint8 region;
        bool motors, holders;
    } cases[] = {{0x04, 1, true, true}, {0x04, 0, true, false}, {0x00, 1, false, false}};
    for (const Case& c : cases) {
        Ctx().m_DipswData = c.dipsw;
        Ctx().m_Static.m_Region = c.region;
        ConfigMgr_DeviceStart();
        sheetOutputTest s;
        EXPECT_EQ(s.getContext()->findMenu("M1")->isVisible(), c.motors);
        EXPECT_EQ(s.getContext()->findMenu("G2")->isVisible(), c.holders);
        for (PxSint32 k = 0; k < 9; ++k) s.getContext()->stepActiveMenu();
        EXPECT_TRUE(s.getContext()->getActiveMenu()->isSelectable());
    }
    Ctx().m_DipswData = 0x04;
    m_root = std::make_unique<sheetAppTestMode>();
    m_root->getContext()->changeActiveMenu(m_root->getContext()->rows()[1]);
    Test();
    Step();
    Service();   // EXIT wraps to START1 LAMP
    Test();      // lamp on
    Step();
    EXPECT_TRUE(Shows("START1 LAMP                ON"));
    EXPECT_EQ(JvsMgr_GetGeneralOutput1() & 1u, 1u);
    for (int i = 0; i < 8; ++i) Service();   // on to EXIT
    Test();
    Step();
    EXPECT_EQ(m_root->getChild(), nullptr);
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), 0u);
}

// The vibrator pulses two frames in sixteen; the LED count is 1 from the
// screen's first frame on and steps once a second, 1 to 7, then 0.
TEST_F(TestMode, OutputTestPulsesTheVibratorAndStepsTheLedsOnceASecond)
{
    m_root = std::make_unique<sheetOutputTest>();
    auto* s = static_cast<sheetOutputTest*>(m_root.get());
    s->state(0).motor = true;
    s->state(1).led = 1;
    for (PxUint32 f = 0; f < 8 * 60 + 2; ++f) {
        SCOPED_TRACE(f);
        Step();
        const PxUint32 out = JvsMgr_GetGeneralOutput1();
        EXPECT_EQ((out >> 2) & 1u, f % 16 < 2 ? 1u : 0u);
        EXPECT_EQ((out >> 3) & 1u, 0u);
        const PxUint32 count = f == 0 ? 0 : ((f - 1) / 60 + 1) & 7;
        EXPECT_EQ(out & 0x003FFFC0u, count ? 1u << (14 + count) : 0u);
        if (f == 61) {
            EXPECT_TRUE(Shows("RIGHT LAMP                 2"));
            EXPECT_TRUE(Shows("LEFT LAMP                  OFF"));
        }
    }
}

TEST_F(TestMode, LifeSettingsFollowTheirRule)
{
    USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
    eep->m_LifeMax = 3;
    eep->m_LifeInitial = 3;
    eep->m_ContinueServiceLife = 0;
    {
        m_root = std::make_unique<sheetGameAssignments>();
        auto* s = static_cast<sheetGameAssignments*>(m_root.get());
        s->stepMaxLife();
        Step();
        EXPECT_TRUE(Shows(" MAX LIFE                  4"));
        EXPECT_TRUE(Shows(" INITIAL LIFE              3"));
        std::vector<std::string> cont;
        for (int i = 0; i < 3; ++i) {
            s->stepContinueServiceLife();
            Step();
            cont.push_back(Find(" FREE CONTINUE LIFE        1") ? "1" : "0");
        }
        EXPECT_EQ(cont, (std::vector<std::string>{"1", "0", "1"}));
        m_root.reset();
    }
    EXPECT_EQ(eep->m_LifeMax, 4);
    EXPECT_EQ(eep->m_ContinueServiceLife, 1);

    eep->m_LifeMax = 9;
    eep->m_LifeInitial = 5;
    eep->m_ContinueServiceLife = 4;
    m_root = std::make_unique<sheetGameAssignments>();
    static_cast<sheetGameAssignments*>(m_root.get())->stepMaxLife();
    Step();
    EXPECT_TRUE(Shows(" MAX LIFE                  1"));
    EXPECT_TRUE(Shows(" INITIAL LIFE              1"));
    EXPECT_TRUE(Shows(" FREE CONTINUE LIFE        0"));
}

// A settings record holding values past their ranges (a worn EEPROM) opens
// the screen with each setting pulled into its range and named.
TEST_F(TestMode, SettingsPastTheirRangesAreShownInRange)
{
    USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
    eep->m_Difficulty = 200;
    eep->m_AdverSound = 9;
    eep->m_LifeMax = 0;
    eep->m_LifeInitial = 40;
    eep->m_ContinueServiceLife = 250;
    m_root = std::make_unique<sheetGameAssignments>();
    Step();
    EXPECT_TRUE(Shows("GAME DIFFICULTY            VERY HARD"));
    EXPECT_TRUE(Shows("ADVERTISE SOUND            OFF"));
    EXPECT_TRUE(Shows(" MAX LIFE                  1"));
    EXPECT_TRUE(Shows(" INITIAL LIFE              1"));
    EXPECT_TRUE(Shows(" FREE CONTINUE LIFE        0"));
}

TEST_F(TestMode, ChangedDifficultyIsInTheEepromAfterARestart)
{
    const PxSint32 before = ConfigMgr_GetDifficulty();
    m_root = std::make_unique<sheetAppTestMode>();
    Step();
    for (int i = 0; i < 3; ++i) Service();   // EXIT -> INPUT -> OUTPUT -> GAME ASSIGNMENTS
    Test();
    Step();
    ASSERT_TRUE(Shows("GAME ASSIGNMENTS"));
    Service();   // EXIT wraps to GAME DIFFICULTY
    Test();
    for (int i = 0; i < 7; ++i) Service();   // on to EXIT (CR1 and CR2 shown)
    Test();
    Step();
    EXPECT_EQ(m_root->getChild(), nullptr);
    m_root.reset();
    Restart();
    EXPECT_EQ(ConfigMgr_GetDifficulty(), (before + 1) % 5);
}

TEST_F(TestMode, CalibrationStoresThePointsAimedAtAndSurvivesARestart)
{
    m_root = std::make_unique<sheetGunAdjustment>();
    auto* s = static_cast<sheetGunAdjustment*>(m_root.get());
    // Player 2 walks T, L, CX, R, B with START, pulling the trigger on each.
    const struct {
        PxUint16 x, y;
    } aims[] = {{0x1111, 0x2000}, {0x2100, 0x3333}, {0x8100, 0x7F00}, {0xE100, 0x4444}, {0x5555, 0xE200}};
    for (const auto& a : aims) {
        Aim(1, a.x, a.y);
        PressPlayer(1, 0x02);   // trigger
        PressPlayer(1, 0x80);   // START: next row
    }
    const sheetGunAdjustment::ADJUST& n = s->getNew(1);
    EXPECT_EQ(n.top, 0x2000);
    EXPECT_EQ(n.left, 0x2100);
    EXPECT_EQ(n.cx, 0x8100);
    EXPECT_EQ(n.cy, 0x7F00);   // one pull on CENTER X sets both
    EXPECT_EQ(n.right, 0xE100);
    EXPECT_EQ(n.bottom, 0xE200);
    Step();
    char cy[32];
    std::snprintf(cy, sizeof cy, "       Y  %02x    7f", ConfigMgr_GetGunAdjust(1)->pos[1][1] / 256);
    EXPECT_TRUE(Shows(cy)) << cy;
    EXPECT_EQ(s_lines.size(), 10u);   // five crosses of two lines
    const GunAdjustValueType p1 = *ConfigMgr_GetGunAdjust(0);
    EXPECT_EQ(s->getNew(0).top, p1.pos[0][1]);   // player 1 untouched
    Test();
    Step();
    m_root.reset();   // the screen writes back when deleted
    Restart();
    const GunAdjustValueType* g = ConfigMgr_GetGunAdjust(1);
    EXPECT_EQ(g->pos[0][0], 0x2100);
    EXPECT_EQ(g->pos[0][1], 0x2000);
    EXPECT_EQ(g->pos[1][0], 0x8100);
    EXPECT_EQ(g->pos[1][1], 0x7F00);
    EXPECT_EQ(g->pos[2][0], 0xE100);
    EXPECT_EQ(g->pos[2][1], 0xE200);
}

// Each setter stores its value in its own field of one player's points, and
// the screen writes what they hold back to the settings record.
TEST_F(TestMode, CalibrationSettersStoreOneFieldOfOnePlayer)
{
    m_root = std::make_unique<sheetGunAdjustment>();
    auto* s = static_cast<sheetGunAdjustment*>(m_root.get());
    using Setter = void (sheetGunAdjustment::*)(PxSint32, PxSint32);
    const struct {
        Setter set;
        PxSint32 sheetGunAdjustment::ADJUST::*field;
        int pos, axis;   // where the field lands in the settings record
    } rows[] = {
        {&sheetGunAdjustment::adjust_top, &sheetGunAdjustment::ADJUST::top, 0, 1},
        {&sheetGunAdjustment::adjust_left, &sheetGunAdjustment::ADJUST::left, 0, 0},
        {&sheetGunAdjustment::adjust_cx, &sheetGunAdjustment::ADJUST::cx, 1, 0},
        {&sheetGunAdjustment::adjust_cy, &sheetGunAdjustment::ADJUST::cy, 1, 1},
        {&sheetGunAdjustment::adjust_right, &sheetGunAdjustment::ADJUST::right, 2, 0},
        {&sheetGunAdjustment::adjust_bottom, &sheetGunAdjustment::ADJUST::bottom, 2, 1},
    };
    const GunAdjustValueType p1 = *ConfigMgr_GetGunAdjust(0);
    PxSint32 value = 0x1200;
    for (const auto& r : rows) {
        const sheetGunAdjustment::ADJUST before = s->getNew(1);
        (s->*r.set)(1, value);
        (s->*r.set)(2, 0x7777);    // no third player: ignored
        (s->*r.set)(-1, 0x7777);
        EXPECT_EQ(s->getNew(1).*r.field, value);
        for (const auto& other : rows) {
            if (other.field != r.field) {
                EXPECT_EQ(s->getNew(1).*other.field, before.*other.field);
            }
        }
        value += 0x1100;
    }
    m_root.reset();
    Restart();
    const GunAdjustValueType* g = ConfigMgr_GetGunAdjust(1);
    value = 0x1200;
    for (const auto& r : rows) {
        EXPECT_EQ(g->pos[r.pos][r.axis], value);
        value += 0x1100;
    }
    EXPECT_EQ(std::memcmp(ConfigMgr_GetGunAdjust(0), &p1, sizeof p1), 0);   // player 1 untouched
}

TEST_F(TestMode, CalibrationDefaultThenCancelRestoresAndCheckDrawsTheAim)
{
    const GunAdjustValueType found = *ConfigMgr_GetGunAdjust(0);
    m_root = std::make_unique<sheetGunAdjustment>();
    auto* s = static_cast<sheetGunAdjustment*>(m_root.get());
    auto* columns = static_cast<multicontext*>(m_root->getContext());
    context* p1 = columns->getContext(0);
    Aim(0, 0x9999, 0x9999);
    PressPlayer(0, 0x02);   // TOP
    EXPECT_EQ(s->getNew(0).top, 0x9999);
    EXPECT_EQ(s->getNew(1).top, ConfigMgr_GetGunAdjust(1)->pos[0][1]);
    s->cancel(p1);
    EXPECT_EQ(s->getNew(0).top, found.pos[0][1]);
    s->defaultSetting(p1);
    EXPECT_EQ(s->getNew(0).left, ConfigMgr_GetDefaultUserEepData()->p[0].GunAdjust.pos[0][0]);
    s->cancel(p1);
    EXPECT_EQ(s->getNew(0).left, found.pos[0][0]);

    // CHECK: the gun's aim through the new calibration is a sixth cross.
    p1->changeActiveMenu(p1->findMenu("CH"));
    const GunAdjustValueType& c = found;
    Aim(0, c.pos[1][0], c.pos[1][1]);
    Step();
    ASSERT_EQ(s_lines.size(), 12u);
    EXPECT_NEAR(s_lines[10].x0 + 16, 640.0f * 128 * 256 / 65535, 0.01);
    Aim(0, 0, 0);
    Step();
    EXPECT_EQ(s_lines.size(), 10u);
}

// ---- every screen at every size ----

namespace {

// A text's rectangle on the screen: its letters at the advance of the
// sample fonts ("testmode" 20 pixels, "testmode_vga" 12), on its line
// (26 and 16 pixels apart), blanks at its ends left out.
struct Box {
    std::string text;
    PxFloat32 x0, y0, x1, y1;
};
std::vector<Box> BoxesOf(const std::vector<Shown>& shown, bool vga)
{
    const PxFloat32 advance = vga ? 12.0f : 20.0f, line = vga ? 16.0f : 24.0f;
    std::vector<Box> boxes;
    for (const Shown& s : shown) {
        const size_t first = s.text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const size_t last = s.text.find_last_not_of(' ');
        const PxFloat32 width = PxFloat32(s.text.size()) * advance;
        const PxSint32 h = s.align % 10;
        const PxFloat32 left = h == 1 ? s.x - width : h == 2 ? s.x - width / 2 : s.x;
        boxes.push_back({s.text, left + PxFloat32(first) * advance, s.y, left + PxFloat32(last + 1) * advance, s.y + line});
    }
    return boxes;
}

}  // namespace

// Every screen of the test mode, its pages included, at every size of the
// switch bank: each text inside the screen's sprite space and clear of the
// others.
TEST_F(TestMode, EveryScreenLiesInsideAndApartAtEverySwitchBankSize)
{
    const auto expectLaidOut = [&](const std::string& where) {
        PxUint32 w = 0, h = 0;
        GetSpriteResolution(&w, &h);
        const std::vector<Box> boxes = BoxesOf(Texts(), GetSpriteRatio() == 1);
        ASSERT_FALSE(boxes.empty()) << where;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= PxFloat32(w) && a.y1 <= PxFloat32(h))
                << where << ": \"" << a.text << "\" at " << a.x0 << "," << a.y0 << " .. " << a.x1 << "," << a.y1;
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& b = boxes[j];
                const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << where << ": \"" << a.text << "\" over \"" << b.text << "\"";
            }
        }
    };
    for (PxUint8 bits = 0; bits < 8; ++bits) {
        SetResolutionType(ResolutionTypeFromSwitchBank(PxUint8(bits << 5)));
        PxUint32 w = 0, h = 0;
        GetAllWinResolution(&w, &h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ConfigMgr_Init(w, h);
        ConfigMgr_DeviceStart();
        Settle();
        const std::pair<const char*, sheet* (*)()> screens[] = {
            {"main menu", []() -> sheet* { return new sheetAppTestMode; }},
            {"input test", []() -> sheet* { return new sheetInputTest; }},
            {"output test", []() -> sheet* { return new sheetOutputTest; }},
            {"game assignments", []() -> sheet* { return new sheetGameAssignments; }},
            {"controller adjustment", []() -> sheet* { return new sheetGunAdjustment; }},
            {"location test", []() -> sheet* { return new sheetLocationTest; }},
            {"backup data clear", []() -> sheet* { return new sheetBackupDataClear; }},
            {"bookkeeping", []() -> sheet* { return new sheetBookkeeping; }},
        };
        for (const auto& [name, make] : screens) {
            m_root.reset(make());
            Step();
            expectLaidOut(size + " " + name);
        }
        // The bookkeeping's other two pages.
        for (int page = 2; page <= 3; ++page) {
            Test();
            Step();
            expectLaidOut(size + " bookkeeping page " + std::to_string(page));
        }
        m_root.reset();
    }
    ResolutionReset();
}

// ---- records ----

TEST_F(TestMode, BookkeepingPagesStepWithTestAndTheLastLeaves)
{
    USER_BACKUP_DATA* b = ConfigMgr_GetUserBackupData();
    b->m_PlayTimeHistogram[19] = 7;
    b->m_PlayTimeHistogram[20] = 3;
    m_root = std::make_unique<sheetAppTestMode>();
    m_root->getContext()->changeActiveMenu(m_root->getContext()->rows()[4]);
    Test();
    Step();
    EXPECT_TRUE(Shows("PAGE 1/3"));
    EXPECT_TRUE(Shows("COIN 1               0"));
    EXPECT_TRUE(Shows("PRESS TEST TO CONTINUE"));
    Test();
    Step();
    EXPECT_TRUE(Shows("PAGE 2/3"));
    EXPECT_TRUE(Shows("NUMBER OF GAMES                       0"));
    Test();
    Step();
    EXPECT_TRUE(Shows("PAGE 3/3"));
    EXPECT_TRUE(Shows("PRESS TEST TO EXIT"));
    EXPECT_TRUE(Shows("9M 30S - 9M 59S         7"));
    EXPECT_TRUE(Shows("0M 00S - 0M 29S         0"));
    ASSERT_TRUE(Shows("OVER    10M 00S         3"));
    EXPECT_FLOAT_EQ(Find("OVER    10M 00S         3")->y, 22 * 16 + 60);
    Test();
    Step();
    EXPECT_EQ(m_root->getChild(), nullptr);
}

TEST_F(TestMode, BackupClearAsksFirstThenClearsTheBookkeeping)
{
    Panel().InsertCoin(1, 3);
    Settle();
    ConfigMgr_GetUserBackupData()->m_TotalPlayCnt = 12;
    ConfigMgr_GetUserBackupData()->p[0].m_GunTrigCnt = 40;
    m_root = std::make_unique<sheetAppTestMode>();
    m_root->getContext()->changeActiveMenu(m_root->getContext()->rows()[5]);

    Test();   // open; TEST alone on NO cancels
    Step();
    EXPECT_TRUE(Shows("BACKUP DATA CLEAR"));
    EXPECT_EQ(CursorLine(), 1);
    Test();
    Step();
    EXPECT_EQ(m_root->getChild(), nullptr);
    EXPECT_EQ(ConfigMgr_GetUserBackupData()->m_TotalPlayCnt, 12u);

    Test();
    Step();
    Service();   // NO -> YES
    Test();
    Step();
    EXPECT_TRUE(Shows("COMPLETED "));
    EXPECT_TRUE(Shows("PRESS TEST TO EXIT"));
    EXPECT_EQ(ConfigMgr_GetUserBackupData()->m_TotalPlayCnt, 0u);
    EXPECT_EQ(ConfigMgr_GetUserBackupData()->p[0].m_GunTrigCnt, 0u);
    EXPECT_EQ(jxCreditIsModified(1), 0);
    EXPECT_EQ(jxCreditIsModified(2), 0);
    JX_SYSDATAwH_BACKUP stored{};
    ASSERT_EQ(jxBackupRecordReadDup(jxSysDataRecord_Backup, &stored), 0);
    JX_CREDIT_CONFIG config{};
    jxCreditLoadConfig(&config);
    EXPECT_EQ(stored.m_Bookkeeping.TotalCoin, 0u);
    EXPECT_EQ(stored.m_CreditData.Player[0].Credit, 0);
    EXPECT_EQ(stored.m_CreditData.Player[0].Base, config.CreditRate);
    Test();
    Step();
    EXPECT_EQ(m_root->getChild(), nullptr);
}

TEST_F(TestMode, LocationTestShowsCountersAndResetsThemThroughItsConfirmation)
{
    USER_BACKUP_DATA* b = ConfigMgr_GetUserBackupData();
    b->p[1].m_StartButtonCnt = 5;
    b->p[1].m_GunTrigCnt = 6;
    m_root = std::make_unique<sheetLocationTest>();
    Step();
    EXPECT_TRUE(Shows("LOCATION TEST INFOMATION"));
    EXPECT_TRUE(Shows("2P START BUTTON COUNT         5"));
    EXPECT_TRUE(Shows("2P TRIGGER COUNT              6"));
    Service();   // EXIT -> ALL COUNT RESET
    Test();
    Step();
    EXPECT_TRUE(Shows("LOCATION TEST - ALL COUNT RESET"));
    Service();
    Test();
    Test();
    Step();
    Step();
    EXPECT_EQ(m_root->getChild(), nullptr);
    EXPECT_TRUE(Shows("2P START BUTTON COUNT         0"));
    EXPECT_TRUE(Shows("2P TRIGGER COUNT              0"));
}

}  // namespace

// Without a sink of its own the test mode queues its crosses as one 2D line
// list in the text manager's pass.
TEST(TestModeLines, CrossesAreQueuedInTheTextPass)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    std::vector<unsigned char> runtime(4 << 20);
    QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
    static DvEnv* s_env = nullptr;
    static std::vector<int> s_asked;
    auto env = std::make_unique<DvEnv>(8);
    s_env = env.get();
    s_asked.clear();
    const SysRenderPassOps ops = {
        [](int) -> PxBool { return PX_TRUE; },
        [](int id) -> DvEnv* {
            s_asked.push_back(id);
            if (id != TEXTMGR_RENDER_PASS) return nullptr;
            DvEnvSet(s_env);
            return s_env;
        },
        nullptr,
        nullptr,
    };
    SysRenderPass_SetOps(&ops);
    testmodeSetLineSink(nullptr);
    drawCross(100, 100, 32);
    EXPECT_EQ(s_asked, (std::vector<int>{TEXTMGR_RENDER_PASS}));
    EXPECT_EQ(env->GetEntryNum(), 1);
    SysRenderPass_SetOps(nullptr);
    drawCross(100, 100, 32);   // no pass manager: nothing queued
    EXPECT_EQ(env->GetEntryNum(), 1);
    env.reset();
    QmkExitQuillmarkSystem();
}
