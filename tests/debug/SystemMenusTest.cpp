// The game services' entries in the debug menu: the LED task's "LED" menu,
// the development credit manager's "Credit" coins and the text manager's
// "Caption" switch, each made with its task and gone with it.
#include "CreditMgr.h"
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "JvsMgr.h"
#include "LEDTask.h"
#include "LedEventTable.h"
#include "PxTimer.h"
#include "TextMgr.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Finds the debug menu entries that three services add, then toggles each one or calls its stored
// function with its stored data. The fixture installs a fake clock, starts the timers and makes
// the menu before the services, which each test creates under root_ and reaches through global
// pointers such as g_pLEDTask. Each test destroys its service and looks the entry up again: null
// shows that it went with its owner.
struct SystemMenus : ::testing::Test {
    void SetUp() override
    {
        // The replaced source is kept for TearDown, because clock_ dies with the fixture and must
        // not stay installed.
        previous_ = PxClockSetSource(&clock_);
        PxTimerInitialize(0, nullptr);
        DebugMenuInit();
        JvsMgr_Init();
        root_ = new VlTask(system_.get());
    }
    void TearDown() override
    {
        // The task tree goes first, while the menu still exists for the tasks to take their
        // entries out of.
        system_.reset();
        DebugMenuDestroy();
        delete pJvsMgr;
        pJvsMgr = nullptr;
        PxClockSetSource(previous_);
    }
    template <class Item>
    static Item* Find(const char* menu, const char* name)
    {
        // The cast gives null for a missing item and for one of another kind, so one null check
        // covers both.
        return dynamic_cast<Item*>(FindMenuItem(menu, name));
    }
    static void Run(const char* menu, const char* name)
    {
        // An ASSERT that fails in here returns from Run only; the calling test carries on.
        auto* command = Find<DebugMenuCommand>(menu, name);
        ASSERT_NE(command, nullptr) << menu << "|" << name;
        ASSERT_NE(command->m_pFunc, nullptr);
        command->m_pFunc(command->m_pData);
    }
    PxFakeClock clock_;
    PxClockSource* previous_ = nullptr;
    std::unique_ptr<VlTaskSystem> system_ = std::make_unique<VlTaskSystem>();
    VlTask* root_ = nullptr;
};

}  // namespace

#if PX_DEBUG
// "ShowDebug" switches the task's own display; each "patternN" cancels every
// event and starts TESTN on both players until cancelled.
TEST_F(SystemMenus, TheLedMenuShowsTheTaskAndStartsTheTestPatterns)
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/ledmenuXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/led_event.tbl";
    FILE* f = std::fopen(path.c_str(), "wb");
    const std::string table = LedEventTableText();
    std::fwrite(table.data(), 1, table.size(), f);
    std::fclose(f);
    new_LEDTask(root_, path.c_str());
    ASSERT_NE(g_pLEDTask, nullptr);
    auto* show = Find<DebugMenuToggleInt>("LED", "ShowDebug");
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(g_pLEDTask->m_showDebug);
    show->toggle();
    EXPECT_TRUE(g_pLEDTask->m_showDebug);
    // An unrelated event runs first, so the loop can show that a pattern command also clears what
    // was started before it.
    LEDTask_Start(0, "DAMAGE_1", -1);
    const struct {
        const char* command;
        const char* event;
    } rows[] = {{"pattern1", "TEST1"}, {"pattern2", "TEST2"}, {"pattern3", "TEST3"}};
    for (const auto& r : rows) {
        Run("LED", r.command);
        const LEDTask::LEDevent& e = g_pLEDTask->m_events.at(r.event);
        for (int p = 0; p < PLAYER_MAX; ++p) {
            for (PxUint32 k = 0; k < g_pLEDTask->m_priorityNum; ++k) {
                const LEDTask::Entry& m = g_pLEDTask->m_entryMtx[p][k];
                const LEDTask::Entry& g = g_pLEDTask->m_entryGun[p][k];
                // Only the slot at the event's own priority is filled; a matrix slot at any other
                // priority must be back to 0 frames. The largest 32-bit signed count stands for
                // "until cancelled".
                if (k == e.priority) {
                    EXPECT_EQ(m.pattern, e.pattern_matrix) << r.command << " player " << p;
                    EXPECT_EQ(g.pattern, e.pattern_gunholder) << r.command << " player " << p;
                    EXPECT_EQ(m.frames, 0x7FFFFFFF) << r.command << " player " << p;
                } else {
                    EXPECT_EQ(m.frames, 0) << r.command << " player " << p << " priority " << k;
                }
            }
        }
    }
    delete g_pLEDTask;
    EXPECT_EQ(FindMenuItem("LED", "ShowDebug"), nullptr);
    EXPECT_EQ(FindMenuItem("LED", "pattern1"), nullptr);
    std::filesystem::remove_all(tmpl);
}

// The development copy takes its coins from the menu; in its free play a coin
// changes nothing, as on the cabinet.
TEST_F(SystemMenus, TheDevelopmentCreditManagerTakesCoinsFromItsMenu)
{
    new_CreditMgr(root_, CREDIT_SOURCE_DEVELOPMENT);
    ASSERT_NE(pCreditMgr, nullptr);
    Run("Credit", "CoinIn 1P");
    Run("Credit", "CoinIn 2P");
    // Equal write and read positions mean that neither coin queued a sound.
    EXPECT_EQ(pCreditMgr->jxCreditInfo.Sound.Write, pCreditMgr->jxCreditInfo.Sound.Read);
    delete pCreditMgr;
    // A null item name looks up the menu itself, so this checks that the whole "Credit" menu has
    // gone.
    EXPECT_EQ(FindMenuItem("Credit", nullptr), nullptr);
    // A manager on the board source adds no "Credit" menu. This one is left for TearDown's task
    // tree.
    new_CreditMgr(root_, CREDIT_SOURCE_BOARD);
    EXPECT_EQ(FindMenuItem("Credit", nullptr), nullptr);
}

// "Caption|Enable" switches the text manager's drawing.
TEST_F(SystemMenus, TheCaptionSwitchTurnsTheTextManagersDrawingOff)
{
    textmgr_Create(root_);
    ASSERT_NE(pTextMgr, nullptr);
    auto* enable = Find<DebugMenuToggleInt>("Caption", "Enable");
    ASSERT_NE(enable, nullptr);
    // Drawing starts enabled, so the single toggle below turns it off.
    EXPECT_TRUE(enable->isTrue());
    enable->toggle();
    EXPECT_FALSE(pTextMgr->m_drawEnable);
    textmgr_Destroy();
    EXPECT_EQ(FindMenuItem("Caption", "Enable"), nullptr);
}
#endif
