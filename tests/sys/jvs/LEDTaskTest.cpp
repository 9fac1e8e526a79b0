// LED events by priority and timing on a fake clock, the table's validation,
// the sample table, and the start lamps.
#include "JvsMgr.h"
#include "LEDTask.h"
#include "LedEventTable.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "configure.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Priorities 0..2; pattern 0 is two steps of 100 ms (1 then 2), pattern 1 is
// value 5, pattern 2 is value 7 then 0 (gun-holder blink), pattern 3 is 3.
const char kTable[] = "[config]\n"
                      "priorities = 3\n"
                      "[pattern a]\n"
                      "s0 = 1,100\n"
                      "s1 = 2,100\n"
                      "[pattern b]\n"
                      "s0 = 5,1000\n"
                      "[pattern c]\n"
                      "s0 = 7,100\n"
                      "s1 = 0,100\n"
                      "[pattern d]\n"
                      "s0 = 3\n"
                      "[event main]\n"
                      "ALT = 1,0,2,10\n"
                      "HIGH = 0,1,1,5\n"
                      "LOW = 2,3,0,1000\n"
                      "BADPRIO = 3,0,0,10\n"
                      "BADPAT = 0,9,0,10\n"
                      "[event more]\n"
                      "LOW = 2,3,3,7\n";

class LedTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = PxClockSetSource(&m_clock);
        PxTimerInitialize(0, nullptr);
        JvsMgr_Init();
        char pattern[] = "/tmp/ledtblXXXXXX";
        m_dir = mkdtemp(pattern);
        m_path = m_dir + "/led_event.tbl";
        FILE* f = fopen(m_path.c_str(), "wb");
        fputs(kTable, f);
        fclose(f);
        m_system = new VlTaskSystem();
        m_parent = new VlTask(m_system);
        new_LEDTask(m_parent, m_path.c_str());
        ASSERT_NE(g_pLEDTask, nullptr);
    }
    void TearDown() override
    {
        delete m_system;   // deletes the tasks, which forget their instances
        delete pJvsMgr;
        pJvsMgr = nullptr;
        PxClockSetSource(m_previous);
        std::filesystem::remove_all(m_dir);
    }
    // One frame, time passing first.
    void Frame(PxUint64 milli = 16)
    {
        m_clock.Advance(milli * 1000);
        g_pLEDTask->Main();
    }
    static PxUint32 Led(int player)
    {
        const PxUint32 bits = (JvsMgr_GetGeneralOutput1() >> (player == 0 ? 7 : 15)) & 0x7F;
        for (int v = 1; v <= 7; ++v)
            if (bits == (1u << (v - 1))) return PxUint32(v);
        return bits ? 99 : 0;
    }
    static bool GunLamp(int player) { return JvsMgr_GetGeneralOutput1() & (1u << (4 + player)); }

    PxFakeClock m_clock;
    PxClockSource* m_previous = nullptr;
    std::string m_dir, m_path;
    VlTaskSystem* m_system = nullptr;
    VlTask* m_parent = nullptr;
};

TEST_F(LedTask, TableIsReadAndBadEventsAreLeftOut)
{
    const LEDTask& t = *g_pLEDTask;
    EXPECT_EQ(t.m_priorityNum, 3u);
    ASSERT_EQ(t.m_patternList.size(), 4u);
    EXPECT_EQ(t.m_patternList[0].size(), 2u);
    EXPECT_EQ(t.m_patternList[0][1].bit, 2);
    EXPECT_EQ(t.m_patternList[0][1].ms, 100u);
    // A step without a comma gives both the same number.
    EXPECT_EQ(t.m_patternList[3][0].bit, 3);
    EXPECT_EQ(t.m_patternList[3][0].ms, 3u);
    EXPECT_EQ(t.m_events.count("BADPRIO"), 0u);
    EXPECT_EQ(t.m_events.count("BADPAT"), 0u);
    // The later definition of a name wins.
    ASSERT_EQ(t.m_events.count("LOW"), 1u);
    EXPECT_EQ(t.m_events.at("LOW").pattern_gunholder, 3);
    EXPECT_EQ(t.m_events.at("LOW").frames, 7u);
    EXPECT_EQ(t.m_entryMtx[0].size(), 3u);
    EXPECT_EQ(t.m_entryGun[1].size(), 3u);
}

TEST_F(LedTask, CutStrToIntTakesNumbersFromTheLeft)
{
    std::string v = "12, 3,x,7";
    EXPECT_EQ(LEDTask::cutStrToInt(v), 12);
    EXPECT_EQ(LEDTask::cutStrToInt(v), 3);
    EXPECT_EQ(LEDTask::cutStrToInt(v), 0);
    EXPECT_EQ(LEDTask::cutStrToInt(v), 7);
    EXPECT_EQ(LEDTask::cutStrToInt(v), 0);
}

TEST_F(LedTask, StepsAdvanceAfterTheirTime)
{
    LEDTask_Start(0, "ALT", 1000);
    std::vector<PxUint32> seen;
    for (int i = 0; i < 30; ++i) {
        Frame(10);
        seen.push_back(Led(0));
    }
    // 100 ms steps in 10 ms frames: a step ends at the first Main more than
    // 100 ms after it began, so each value shows 11 frames.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(seen[size_t(i)], 1u) << i;
    for (int i = 11; i < 22; ++i) EXPECT_EQ(seen[size_t(i)], 2u) << i;
    EXPECT_EQ(seen[22], 1u);
    EXPECT_EQ(Led(1), 0u);
}

TEST_F(LedTask, FramesCountDownFromTheNextMain)
{
    LEDTask_Start(1, "HIGH", 3);
    Frame();
    EXPECT_EQ(Led(1), 5u);
    Frame();
    EXPECT_EQ(Led(1), 5u);
    Frame();
    EXPECT_EQ(Led(1), 0u);
    // A negative count takes the event's own.
    LEDTask_Start(1, "HIGH", -1);
    for (int i = 0; i < 4; ++i) {
        Frame();
        EXPECT_EQ(Led(1), 5u) << i;
    }
    Frame();
    EXPECT_EQ(Led(1), 0u);
}

TEST_F(LedTask, HigherPriorityHidesAndTheHiddenStepKeepsItsStart)
{
    LEDTask_Start(0, "ALT", 1000);
    Frame(50);
    EXPECT_EQ(Led(0), 1u);
    LEDTask_Start(0, "HIGH", 4);
    Frame(50);
    EXPECT_EQ(Led(0), 5u);
    Frame(50);
    Frame(50);
    EXPECT_EQ(Led(0), 5u);
    // HIGH is over: ALT shows again at the step it had reached, and since
    // that step began 200 ms ago it ends in this very Main.
    Frame(1);
    EXPECT_EQ(Led(0), 1u);
    EXPECT_EQ(g_pLEDTask->m_entryMtx[0][1].index, 1);
    Frame(1);
    EXPECT_EQ(Led(0), 2u);
}

#if PX_DEBUG
// The debug display: the four values, then one line a priority for the matrix
// entries and, a line further down, one a priority for the gun holders.
TEST_F(LedTask, DebugDisplayListsValuesAndEveryPriorityOfBothOutputs)
{
    static std::vector<std::pair<int, std::string>> s_lines;
    s_lines.clear();
    LEDTask_SetDebugPrint([](PxSint32 x, PxSint32 y, const char* text) {
        EXPECT_EQ(x, 8);
        s_lines.emplace_back(int(y), text);
    });
    LEDTask_Start(0, "HIGH", 5);
    LEDTask_Start(1, "LOW", 9);
    Frame();
    EXPECT_TRUE(s_lines.empty()) << "nothing while the display is off";
    g_pLEDTask->m_showDebug = 1;
    Frame();
    LEDTask_SetDebugPrint(nullptr);
    ASSERT_EQ(s_lines.size(), 7u);
    EXPECT_EQ(s_lines[0], std::make_pair(8, std::string("p1 : 5 5, p2 : 3 3")));
    EXPECT_EQ(s_lines[1], std::make_pair(16, std::string("  0 - p1 :    1/   3/   0, p1 :    0/   0/   0")));
    EXPECT_EQ(s_lines[3], std::make_pair(32, std::string("  2 - p1 :    0/   0/   0, p1 :    3/   7/   0")));
    EXPECT_EQ(s_lines[4], std::make_pair(48, std::string("  0 - p1 :    1/   3/   0, p1 :    0/   0/   0")));
    EXPECT_EQ(s_lines[6], std::make_pair(64, std::string("  2 - p1 :    0/   0/   0, p1 :    3/   7/   0")));
}
#endif

TEST_F(LedTask, ZeroFramesEndsOnlyThatPriority)
{
    LEDTask_Start(0, "LOW", 100);
    LEDTask_Start(0, "ALT", 100);
    Frame();
    EXPECT_EQ(Led(0), 1u);
    LEDTask_Start(0, "ALT", 0);
    Frame();
    EXPECT_EQ(Led(0), 3u);
    LEDTask_Cancel(0);
    Frame();
    EXPECT_EQ(Led(0), 0u);
}

TEST_F(LedTask, GunHolderFollowsItsOwnPattern)
{
    LEDTask_Start(1, "ALT", 1000);
    Frame(10);
    EXPECT_TRUE(GunLamp(1));
    EXPECT_FALSE(GunLamp(0));
    Frame(95);
    Frame(10);
    EXPECT_FALSE(GunLamp(1));
    LEDTask_CancelAll();
    Frame();
    EXPECT_FALSE(GunLamp(1));
}

TEST_F(LedTask, NumberedCategoriesAndNamesTheReleaseDoesNotKnowStartNothing)
{
    LEDTask_Start(0, 3, 10);
#if !PX_DEBUG
    LEDTask_Start(0, "NO_SUCH_EVENT", 10);
    LEDTask_Start(0, "BADPAT", 10);
    LEDTask_Start(2, "HIGH", 10);
#endif
    Frame();
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), 0u);
}

#if PX_DEBUG
// Every name the game or a stage script starts must be in the table: the
// debug configuration stops at one that is not.
TEST_F(LedTask, AnUnknownEventNameStopsTheDebugConfiguration)
{
    for (const char* name : {"NO_SUCH_EVENT", "BADPAT"}) {
        EXPECT_DEATH({ dup2(2, 1); LEDTask_Start(0, name, 10); }, "LEDTask : Unknown category name\\.") << name;
    }
}
#endif

// An event's priority and pattern numbers are 8-bit: a number past 255 does not
// wrap onto another priority or pattern; the event is left out.
TEST_F(LedTask, NumbersPastAnEightBitFieldLeaveTheEventOut)
{
    FILE* f = fopen(m_path.c_str(), "wb");
    fputs("[config]\npriorities = 2\n[pattern a]\ns0 = 5,1000\n[pattern b]\ns0 = 7,1000\n"
          "[event e]\nKEPT = 1,1,1,10\nPRIO = 256,0,0,10\nMTX = 0,257,0,10\nGUN = 0,0,256,10\nNEG = 0,-255,0,10\n"
          "WIDE = 4294967296,0,0,10\n",
          f);
    fclose(f);
    delete g_pLEDTask;
    PxCaptureOutput out;
    new_LEDTask(m_parent, m_path.c_str());
    ASSERT_NE(g_pLEDTask, nullptr);
    EXPECT_EQ(g_pLEDTask->m_events.count("KEPT"), 1u);
    for (const char* name : {"PRIO", "MTX", "GUN", "NEG", "WIDE"}) {
        EXPECT_EQ(g_pLEDTask->m_events.count(name), 0u) << name;
        EXPECT_NE(out.Text().find(std::string("event ") + name + " left out"), std::string::npos) << out.Text();
    }
}

TEST_F(LedTask, DestructionSwitchesTheLedsOffAndForgetsTheTask)
{
    LEDTask_Start(0, "HIGH", 10);
    Frame();
    ASSERT_NE(JvsMgr_GetGeneralOutput1(), 0u);
    delete g_pLEDTask;
    EXPECT_EQ(g_pLEDTask, nullptr);
    EXPECT_EQ(JvsMgr_GetGeneralOutput1() & 0x003FFFC0u, 0u);
    LEDTask_Start(0, "HIGH", 10);   // no task: nothing happens
}

// Lines whose numbers cannot be read are warned about, naming the section,
// the key and the value; they are still read as atoi reads them.
TEST_F(LedTask, UnreadableLinesAreWarnedAbout)
{
    const struct {
        const char* line;
        bool warned;
    } cases[] = {
        {"[pattern p]\ns0 = 1,100", false},
        {"[pattern p]\ns0 = 3", false},
        {"[pattern p]\ns0 = x,100", true},
        {"[pattern p]\ns0 = 1,1oo", true},
        {"[pattern p]\ns0 = 2.5", true},
        {"[event e]\nE = 1,0,0,10", false},
        {"[event e]\nE = 1, 0 ,0", false},   // a missing number is 0
        {"[event e]\nE = 1,zero,0,10", true},
        {"[event e]\nE = 1,0,0,10f", true},
    };
    for (const auto& c : cases) {
        configure table;
        ASSERT_TRUE(table.loadText(std::string("[config]\npriorities = 2\n") + c.line + "\n")) << c.line;
        PxCaptureOutput out;
        g_pLEDTask->load(table);
        const std::string& t = out.Text();
        const std::string item = std::string(c.line).substr(std::string(c.line).find('\n') + 1);
        const std::string section = std::string(c.line).substr(0, std::string(c.line).find('\n'));
        if (c.warned) {
            EXPECT_NE(t.find("LEDTask: " + section + " " + item + ": not "), std::string::npos) << t;
        } else {
            EXPECT_EQ(t.find(": not "), std::string::npos) << t;
        }
    }
}

TEST_F(LedTask, ATableLineWithoutAValueIsNamed)
{
    FILE* f = fopen(m_path.c_str(), "wb");
    fputs("[config]\npriorities = 2\n[pattern a]\ns0 =\n", f);
    fclose(f);
    delete g_pLEDTask;
    PxCaptureOutput out;
    new_LEDTask(m_parent, m_path.c_str());
    EXPECT_NE(out.Text().find("LEDTask: " + m_path + " could not be read (line 4 has no value)."), std::string::npos)
        << out.Text();
}

// A count of priorities past what an event's 8-bit priority can name is
// held to those 256 (and named), instead of sizing the lists to it.
TEST_F(LedTask, APriorityCountPastWhatEventsCanNameIsHeldAt256)
{
    for (const char* count : {"4294967295", "2147483648", "257"}) {
        SCOPED_TRACE(count);
        FILE* f = fopen(m_path.c_str(), "wb");
        fprintf(f, "[config]\npriorities = %s\n[pattern a]\ns0 = 5,1000\n[event e]\nTOP = 255,0,0,10\n", count);
        fclose(f);
        delete g_pLEDTask;
        PxCaptureOutput out;
        new_LEDTask(m_parent, m_path.c_str());
        ASSERT_NE(g_pLEDTask, nullptr);
        EXPECT_EQ(g_pLEDTask->m_priorityNum, 256u);
        EXPECT_EQ(g_pLEDTask->m_entryMtx[1].size(), 256u);
        EXPECT_NE(out.Text().find(std::string("priorities = ") + count + " is past 256"), std::string::npos) << out.Text();
        LEDTask_Start(0, "TOP", 10);
        Frame();
        EXPECT_EQ(Led(0), 5u);
    }
}

// A step's value past the output's byte stays at its end instead of wrapping:
// a gun holder's 256 is on, an LED value of 4294967297 is not LED 1.
TEST_F(LedTask, StepValuesPastAByteStayAtItsEnd)
{
    FILE* f = fopen(m_path.c_str(), "wb");
    fputs("[config]\npriorities = 1\n[pattern m]\ns0 = 4294967297,100\n[pattern g]\ns0 = 256,-5\n"
          "[event e]\nWIDE = 0,0,1,10\n",
          f);
    fclose(f);
    delete g_pLEDTask;
    new_LEDTask(m_parent, m_path.c_str());
    ASSERT_NE(g_pLEDTask, nullptr);
    ASSERT_EQ(g_pLEDTask->m_patternList.size(), 2u);
    EXPECT_EQ(g_pLEDTask->m_patternList[0][0].bit, 255);
    EXPECT_EQ(g_pLEDTask->m_patternList[1][0].bit, 255);
    EXPECT_EQ(g_pLEDTask->m_patternList[1][0].ms, 0u);
    LEDTask_Start(0, "WIDE", 10);
    Frame();
    EXPECT_EQ(Led(0), 0u);   // no LED value past 7
    EXPECT_TRUE(GunLamp(0));
}

TEST_F(LedTask, MissingTableLeavesATaskThatShowsNothing)
{
    delete g_pLEDTask;
    new_LEDTask(m_parent, (m_dir + "/no_such.tbl").c_str());
    ASSERT_NE(g_pLEDTask, nullptr);
    EXPECT_EQ(g_pLEDTask->m_priorityNum, 0u);
#if !PX_DEBUG
    LEDTask_Start(0, "HIGH", 10);   // no event is known (the debug configuration stops)
#endif
    Frame();
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), 0u);
}

#if PX_DEBUG
TEST_F(LedTask, SecondCreationIsRefused)
{
    EXPECT_DEATH(
        {
            dup2(2, 1);
            new_LEDTask(m_parent, m_path.c_str());
        },
        "ASSERT! \"g_pLEDTask == 0\"");
}
#endif

TEST(LedSampleTable, DefinesEveryEventTheGameStarts)
{
    configure table;
    ASSERT_TRUE(table.loadText(LedEventTableText()));
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    JvsMgr_Init();
    VlTaskSystem system;
    VlTask* parent = new VlTask(&system);
    LEDTask* task = new LEDTask(parent, nullptr);
    task->load(table);
    const char* names[] = {"NONE", "ENTRY", "COIN", "COIN_PLAYABLE", "DAMAGE_1", "DAMAGE_2", "ITEM_GET",
                           "RAGE_CHAGE_MAX", "RAGING", "RAGING_MAX", "CONTINUE", "GAMEOVER", "GAMEOVER_ROUTE",
                           "MOVIE", "ADV_TITLE", "ADV_MOVIE", "ADV_DEMO", "ADV_TUTORIAL", "ADV_RANKING",
                           "ADV_RATING", "TEST1", "TEST2", "TEST3"};
    for (const char* n : names) EXPECT_EQ(task->m_events.count(n), 1u) << n;
    delete pJvsMgr;
    pJvsMgr = nullptr;
    PxClockSetSource(previous);
}

// ---- start lamps --------------------------------------------------------------------------

class StartLamp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = PxClockSetSource(&m_clock);
        PxTimerInitialize(0, nullptr);
        JvsMgr_Init();
        m_parent = new VlTask(&m_system);
        StartLamp_Init(m_parent);
        ASSERT_NE(g_startLampMgr, nullptr);
    }
    void TearDown() override
    {
        StartLamp_Delete();
        delete pJvsMgr;
        pJvsMgr = nullptr;
        PxClockSetSource(m_previous);
    }
    PxUint32 Lamps(PxUint64 atMilli)
    {
        m_clock.now = 1 + atMilli * 1000;
        g_startLampMgr->Main();
        return JvsMgr_GetGeneralOutput1() & 3u;
    }
    PxFakeClock m_clock;
    PxClockSource* m_previous = nullptr;
    VlTaskSystem m_system;
    VlTask* m_parent = nullptr;
};

TEST_F(StartLamp, ModesAndEntryOverride)
{
    JvsMgr_SetGeneralOutput1(0xF0);
    EXPECT_EQ(Lamps(0), 0u);
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), 0xF0u);   // other bits kept
    StartLamp_SetMode(0, SL_ON);
    EXPECT_EQ(Lamps(10), 1u);
    StartLamp_SetEntryMode(1, SL_ON);
    EXPECT_EQ(Lamps(20), 3u);
    StartLamp_SetEntryMode(0, SL_OFF);
    EXPECT_EQ(Lamps(30), 2u);
    StartLamp_SetEntryMode(0, SL_INVALID);
    StartLamp_SetEntryMode(1, SL_INVALID);
    EXPECT_EQ(Lamps(40), 1u);
}

TEST_F(StartLamp, BlinkingLampsAreLitTogetherInTheFirstHalfSecond)
{
    StartLamp_SetMode(0, SL_BLINK);
    StartLamp_SetMode(1, SL_BLINK);
    EXPECT_EQ(Lamps(100), 3u);
    EXPECT_EQ(Lamps(499), 3u);
    EXPECT_EQ(Lamps(500), 0u);
    EXPECT_EQ(Lamps(999), 0u);
    EXPECT_EQ(Lamps(1000), 3u);
}

TEST_F(StartLamp, DeleteForgetsTheInstance)
{
    StartLamp_Delete();
    EXPECT_EQ(g_startLampMgr, nullptr);
    StartLamp_SetMode(0, SL_ON);   // no task: nothing happens
}

#if PX_DEBUG
TEST(StartLampDeath, InvalidModeIsRefused)
{
    VlTaskSystem system;
    VlTask* parent = new VlTask(&system);
    StartLamp_Init(parent);
    // The assertion writes to standard output; route it to stderr for the matcher.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            StartLamp_SetMode(0, SL_INVALID);
        },
        "ASSERT! \"mode != SL_INVALID\"");
    StartLamp_Delete();
}
#endif

}  // namespace
