// The JVS manager: the general-output word and its JVS bytes, the latch, the
// system switches and the connect mode.
#include "ArcadeFixture.h"
#include "JvsMgr.h"
#include "jxEeprom.h"

namespace {

// The hooks below are lambdas without captures, so the state they share with the tests has to live
// at namespace scope. SetUp puts the three values back before each test, because a test may change
// them and the setter hook writes s_enable.
PxUint32 s_have = 1, s_enable = 1, s_testRun = 0;
const JvsMgrAppHooks kHooks = {
    [] { return s_have; },
    [](unsigned flag) { s_enable = flag ? 1 : 0; },
    [] { return s_enable; },
    [] { return s_testRun; },
};

// Puts a fresh manager on top of the arcade fixture. It starts with hardware present, JVS enabled
// and no test run, so a test states only what it changes. No cabinet exists until a test makes
// one.
class JvsMgr : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        s_have = 1;
        s_enable = 1;
        s_testRun = 0;
        JvsMgr_SetAppHooks(&kHooks);
        PxArcadeServerResetForTest();
        JvsMgr_Init();
    }
    void TearDown() override
    {
        // A test that called JvsMgr_Finish has already left the pointer null. In the others the
        // manager is still there and is deleted here, before its hooks are taken away.
        if (pJvsMgr) {
            delete pJvsMgr;
            pJvsMgr = nullptr;
        }
        JvsMgr_SetAppHooks(nullptr);
        ArcadeServerFixture::TearDown();
    }
    // The simulated cabinet, its server not started.
    void MakeCabinet()
    {
        HbbSimConfig config;
        config.stateDir = m_dir + "/state";
        m_host = std::make_unique<HbbSimHost>(config);
        jxHostSet(m_host.get());
    }
    // Copies the word into the latch by hand, in place of JvsMgr_ExecServer, so the translation is
    // checked without the server or the enable flag.
    static PxUint32 Sent()
    {
        pJvsMgr->m_GeneralOutput1_last = pJvsMgr->m_GeneralOutput1;
        return pJvsMgr->TanslateOutputJvs();
    }
};

TEST_F(JvsMgr, OutputsTranslateToTheJvsBits)
{
    struct Case {
        void (*set)();
        PxUint32 word, jvs;
    };
    // In the word an LED value v is a single bit, 6 + v for the first player and 14 + v for the
    // second. In the JVS bits it is binary: the second player's value is shifted up by 12 (6 gives
    // 0x6000), while the first player's is split, its lowest bit at 0x8000 and the upper two at
    // 0x0001 and 0x0002 (7 gives 0x8003). A lamp argument of 5 counts as on, just as 1 does.
    const Case cases[] = {
        {[] { OutputPlStartLamp(1, 0); }, 0x1, 0x80},
        {[] { OutputPlStartLamp(0, 5); }, 0x2, 0x10},
        {[] { OutputPlGunVibrator(1, 1); }, 0xC, 0x48},
        {[] { OutputPlGunLamp(1, 1); }, 0x30, 0x24},
        {[] { OutputPlLED(1, 0); }, 1u << 7, 0x8000},
        {[] { OutputPlLED(7, 0); }, 1u << 13, 0x8003},
        {[] { OutputPlLED(0, 1); }, 1u << 15, 0x1000},
        {[] { OutputPlLED(0, 7); }, 1u << 21, 0x7000},
        {[] { OutputPlLED(2, 6); }, (1u << 8) | (1u << 20), 0x6001},
    };
    for (const Case& c : cases) {
        // The LED calls leave lamp bits alone, so without this reset the lamps of earlier cases
        // would show up in the later words.
        JvsMgr_SetGeneralOutput1(0);
        c.set();
        EXPECT_EQ(JvsMgr_GetGeneralOutput1(), c.word);
        EXPECT_EQ(Sent(), c.jvs);
    }
    // Bits without an output translate to nothing.
    JvsMgr_SetGeneralOutput1((1u << 6) | (1u << 14) | 0xFFC00000u);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(OutputFlagToJvs6(2), 0x20u);
    EXPECT_EQ(OutputFlagToJvs6(4), 0u);
}

TEST_F(JvsMgr, LedValuesReplaceEachOtherAndLeaveLampsAlone)
{
    OutputPlStartLamp(1, 0);
    OutputPlGunVibrator(0, 1);
    OutputPlLED(3, 7);
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), (1u << 0) | (1u << 3) | (1u << 9) | (1u << 21));
    OutputPlLED(5, 0);
    // The new value clears both players' old LED bits first: 3 and 7 (bits 9 and 21) go, 5 sets
    // bit 11, and the second player's 0 sets nothing.
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), (1u << 0) | (1u << 3) | (1u << 11));
    OutputPlLED(0, 0);
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), (1u << 0) | (1u << 3));
    // A value with no LED output does not light the other player's bits.
    OutputPlLED(9, -1);
    // Without a range check, 9 would land on bit 15, the second player's value 1, and -1 on bit
    // 13, the first player's value 7.
    EXPECT_EQ(JvsMgr_GetGeneralOutput1(), (1u << 0) | (1u << 3));
}

TEST_F(JvsMgr, WordIsLatchedOnlyWhileJvsIsEnabled)
{
    JvsMgr_SetGeneralOutput1(0x1);
    JvsMgr_SetGeneralOutput1(0x2);
    // Two words were set since the last latch, and only the later one is taken.
    JvsMgr_ExecServer();
    EXPECT_EQ(pJvsMgr->m_GeneralOutput1_last, 0x2u);
    s_enable = 0;
    JvsMgr_SetGeneralOutput1(0x3);
    JvsMgr_ExecServer();
    EXPECT_EQ(pJvsMgr->m_GeneralOutput1_last, 0x2u);
    // With JVS disabled, PX_FALSE gets no context, while PX_TRUE still reaches it despite the
    // flag.
    EXPECT_EQ(JvsMgr_GetArcadeContext(PX_FALSE), nullptr);
    EXPECT_NE(JvsMgr_GetArcadeContext(PX_TRUE), nullptr);
    EXPECT_EQ(JvsMgr_GetNodeDataPtr(0), nullptr);
}

TEST_F(JvsMgr, OutputBytesReachTheNodeOnTheSimulatedCabinet)
{
    Boot(1);
    Settle();
    OutputPlStartLamp(1, 0);
    OutputPlLED(3, 7);
    // The order matters: ExecServer latches the word first, and the two server calls then carry it
    // to the cabinet.
    JvsMgr_ExecServer();
    JvsMgr_ArcadeServerExecute();
    JvsMgr_ArcadeServerIdleExecute();
    const auto out = Panel().Outputs();
    // Start lamp 0x80, first LED value 3 as 0x8001 and second value 7 as 0x7000 combine to 0xF081.
    // The low byte goes out first.
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 0xF0);
    EXPECT_EQ(out[2], 0x00);

    // Finishing switches everything off on the cabinet.
    JvsMgr_Finish();
    EXPECT_EQ(pJvsMgr, nullptr);
    const auto off = Panel().Outputs();
    EXPECT_EQ(off[0], 0);
    EXPECT_EQ(off[1], 0);
    PxArcadeServerResetForTest();
    // The global host pointer is cleared before the host is destroyed, so it never points at a
    // dead object.
    jxHostSet(nullptr);
    m_host.reset();
}

TEST_F(JvsMgr, StartWaitsForTheServerAndEnablesJvsOnceRunning)
{
    MakeCabinet();
    // Starts disabled, so the 1 seen later can only have come through the setter hook.
    s_enable = 0;
    JvsMgr_PowOnInit();
    EXPECT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_STARTED);
    // Power-on alone starts the server but does not initialise it. CheckStart stays false, and
    // leaves JVS disabled, until ReqStart has run.
    EXPECT_FALSE(JvsMgr_CheckStart());
    EXPECT_EQ(s_enable, 0u);
    JvsMgr_ReqStart();
    EXPECT_TRUE(JvsMgr_CheckStart());
    EXPECT_EQ(s_enable, 1u);
    EXPECT_EQ(JvsMgr_GetNodeDataPtr(0)->Address, 1);
}

// The connect mode runs the power-on phases again (the debug configuration's
// menu of modes): the board, started once, stays as it runs, its devices
// not opened a second time.
TEST_F(JvsMgr, ASecondStartKeepsTheRunningBoard)
{
    MakeCabinet();
    JvsMgr_PowOnInit();
    JvsMgr_ReqStart();
    ASSERT_TRUE(JvsMgr_CheckStart());
    // The device count, the EEPROM handle and a switch value planted by hand are compared after
    // the second request. Opening or initialising the board again would show in at least one of
    // them.
    const int open = m_host->OpenDevices();
    const JxDevice* eeprom = jxEepromContext.device;
    ASSERT_NE(eeprom, nullptr);
    ARCADE_CONTEXT& c = Ctx();
    c.m_JvsNode[0].Digital[0][0].Now = 0x80;   // what the running board reads
    JvsMgr_ReqStart();
    EXPECT_EQ(jxEepromContext.device, eeprom);   // not opened again (the first would be lost)
    EXPECT_EQ(m_host->OpenDevices(), open);
    EXPECT_EQ(c.m_JvsNode[0].Digital[0][0].Now, 0x80);
    EXPECT_TRUE(JvsMgr_CheckStart());
}

TEST_F(JvsMgr, WithoutJvsHardwareTheServerIsNotInitialised)
{
    // The enable flag is still 1 from SetUp, so the missing hardware is what sets this case apart.
    // ReqStart then leaves the status at STARTED, and the switches read as 0 instead of failing on
    // the missing context.
    s_have = 0;
    PxArcadeServerStart();
    JvsMgr_ReqStart();
    EXPECT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_STARTED);
    EXPECT_FALSE(JvsMgr_CheckStart());
    EXPECT_EQ(JvsMgr_GetArcadeContext(PX_FALSE), nullptr);
    EXPECT_EQ(GetSwSysOn(), 0u);
}

TEST_F(JvsMgr, SystemSwitchesCombineThePushSwitchesAndNodeZero)
{
    // The four DIGITALSW values are used here as current, previous, pressed and released bits. On
    // the node TEST is 0x80 of System and SERVICE 0x40 of the first Digital entry; on the push
    // switches they are 0x01 and 0x02.
    ARCADE_CONTEXT& c = Ctx();
    c.m_JvsNodeCount = 1;
    // TEST pressed on the node this frame, SERVICE only held.
    c.m_JvsNode[0].System = DIGITALSW{0x80, 0x00, 0x80, 0x00};
    c.m_JvsNode[0].Digital[0][0] = DIGITALSW{0x40, 0x40, 0x00, 0x00};
    EXPECT_EQ(GetSwSysPress(), PxUint32(SWSYS_TEST));
    EXPECT_EQ(GetSwSysOn(), PxUint32(SWSYS_TEST | SWSYS_SERVICE));
    EXPECT_EQ(GetSwSysRelease(), 0u);
    // Node zero is emptied, so what follows can come only from the push switches.
    c.m_JvsNode[0] = JVS_NODE{};
    c.m_PushswData = DIGITALSW{0x00, 0x03, 0x00, 0x03};
    EXPECT_EQ(GetSwSysRelease(), PxUint32(SWSYS_TEST | SWSYS_SERVICE));
    c.m_PushswData = DIGITALSW{0x02, 0x00, 0x02, 0x00};
    EXPECT_EQ(GetSwSysPress(), PxUint32(SWSYS_SERVICE));
    c.m_DipswData = 0x04;
    EXPECT_TRUE(IsGunVibratorEnable());
    // Other DIP bits are set but not 0x04, so a check for any nonzero value would fail here.
    c.m_DipswData = 0xE0;
    EXPECT_FALSE(IsGunVibratorEnable());
}

TEST_F(JvsMgr, ScreenOffsetVisitsFourPositions)
{
    // Static because the hook lambda cannot capture, and cleared because it would outlive a
    // repeated run of the test.
    static std::vector<std::pair<float, float>> seen;
    seen.clear();
    JvsMgr_SetUIEnvOffsetHook([](PxFloat32 x, PxFloat32 y) { seen.emplace_back(x, y); });
    for (int i = 0; i < 5; ++i) SetScrOffset();
    JvsMgr_SetUIEnvOffsetHook(nullptr);
    ASSERT_EQ(seen.size(), 5u);
    const std::pair<float, float> expected[] = {{0, 4}, {4, 0}, {0, -4}, {-4, 0}};
    // The counter is shared: the cycle may begin anywhere, but it repeats every four.
    EXPECT_EQ(seen[4], seen[0]);
    // Finds where in the cycle this run began. If the first offset is {0, -4}, start is 2 and the
    // expected order is 2, 3, 0, 1. An offset not in the table leaves start at 4, which the
    // assertion catches before the table is indexed.
    size_t start = 0;
    while (start < 4 && expected[start] != seen[0]) ++start;
    ASSERT_LT(start, 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seen[i], expected[(start + i) % 4]);
}

// ---- connect mode --------------------------------------------------------------------------

std::vector<PxSint32> s_phases;
PxSint32 s_nextMode = -1;
int s_requests = 0;
PxSint32 s_lastPhase = 2;

// The phase hook returns the phase to run next, or -1 once s_lastPhase is reached: 0 gives 1, 1
// gives 2, 2 gives -1.
const JvsConHooks kConHooks = {
    [](PxSint32 phase) {
        s_phases.push_back(phase);
        return phase >= s_lastPhase ? -1 : phase + 1;
    },
    [](PxSint32 mode) { s_nextMode = mode; },
    [] { ++s_requests; },
};

class JvsConMode : public JvsMgr {
protected:
    void SetUp() override
    {
        JvsMgr::SetUp();
        s_phases.clear();
        s_nextMode = -1;
        s_requests = 0;
        JvsCon_SetHooks(&kConHooks);
        m_system = new VlTaskSystem();
        m_parent = new VlTask(m_system);
    }
    void TearDown() override
    {
        // Deleting the system deletes its tasks too, m_parent included, so it goes first, while
        // the hooks and the manager still exist.
        delete m_system;
        JvsCon_SetHooks(nullptr);
        JvsMgr::TearDown();
    }
    VlTaskSystem* m_system = nullptr;
    VlTask* m_parent = nullptr;
};

TEST_F(JvsConMode, RunsThePhasesOnePerFrameThenAsksForTheNextMode)
{
    VlTask* task = NewJVS_CON(m_parent);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetParent(), m_parent);
    // Two frames more than the three phases need, to show that the request is made once and not
    // repeated, while m_Counter goes on counting.
    for (int i = 0; i < 5; ++i) m_system->ExecMain();
    EXPECT_EQ(s_phases, (std::vector<PxSint32>{0, 1, 2}));
    EXPECT_EQ(s_requests, 1);
    EXPECT_EQ(s_nextMode, -1);
    EXPECT_EQ(static_cast<CJvsCon*>(task)->m_Counter, 5);
}

TEST_F(JvsConMode, TestModeRunGoesToTheTestMode)
{
    s_testRun = 1;
    NewJVS_CON(m_parent);
    for (int i = 0; i < 4; ++i) m_system->ExecMain();
    // With a test run reported, the end of the phases sets the mode directly and the ordinary
    // request is not made.
    EXPECT_EQ(s_nextMode, MODE_TESTMODE);
    EXPECT_EQ(s_requests, 0);
}

}  // namespace
