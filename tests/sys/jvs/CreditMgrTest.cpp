// The credit manager: coins through the simulated cabinet into credits and a
// start right, coin sounds through the sound manager, change reports, free
// play and the start lamps.
#include "ArcadeFixture.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "JvsMgr.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "LEDTask.h"
#include "LedEventTable.h"
#include "SoundRig.h"
#include "TkSePackageManager.h"
#include "task/VlTask.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

PxUint32 s_have = 1, s_enable = 1;
const JvsMgrAppHooks kHooks = {
    [] { return s_have; },
    [](unsigned flag) { s_enable = flag ? 1 : 0; },
    [] { return s_enable; },
    [] { return PxUint32(0); },
};

std::vector<PxSint32> s_gmMessages, s_plMessages;
PxBool s_waitContinue[2];
const CreditMgrHooks kCreditHooks = {
    [](PxSint32 message) { s_gmMessages.push_back(message); },
    [](PxSint32 to, PxSint32 message, PxSint32 a, PxSint32 b) {
        s_plMessages.push_back(to * 1000 + message * 100 + a * 10 + b);
    },
    [](PxSint32 pid) { return s_waitContinue[pid]; },
    nullptr,
};

class CreditMgr : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        PxTimerInitialize(nullptr);
        s_have = 1;
        s_enable = 1;
        s_gmMessages.clear();
        s_plMessages.clear();
        s_waitContinue[0] = s_waitContinue[1] = 0;
        JvsMgr_SetAppHooks(&kHooks);
        CreditMgr_SetHooks(&kCreditHooks);
        m_system = std::make_unique<VlTaskSystem>();
        m_root = new VlTask(m_system.get());
        m_sound.Start();
    }
    void TearDown() override
    {
        m_sound.Stop();
        m_system.reset();
        EXPECT_EQ(pCreditMgr, nullptr);
        g_startLampMgr = nullptr;
        ConfigMgr_Finish();
        CreditMgr_SetHooks(nullptr);
        JvsMgr_SetAppHooks(nullptr);
        ArcadeServerFixture::TearDown();
    }
    // A blank cabinet: the configuration manager installs the default credit
    // setting (one coin a credit, two credits a start, one a continue).
    void StartCabinet()
    {
        Boot(1);
        Settle();
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
        Settle();   // the restarted engine takes the coin counters as its new reference
        new_CreditMgr(m_root, CREDIT_SOURCE_BOARD);
        ASSERT_NE(pCreditMgr, nullptr);
        pCreditMgr->Main();   // notices the board
        ASSERT_EQ(pCreditMgr->m_JvsFlag, 1);
        CreditMgr_ExecServer();   // the first comparison always reports a change
    }
    void Coin()
    {
        Panel().InsertCoin(1);
        Settle();
        CreditMgr_ExecServer();
    }

    // The requests the sound manager played on the system sounds' ports, in
    // port order: no server turn runs here, so each play takes the next port.
    static std::vector<PxSint32> PlayedRequests()
    {
        std::vector<PxSint32> played;
        auto* se = static_cast<TkSePackageManager10Harw*>(_TkSystemGetSePackageManager());
        const CSoundMgr::CATEGORY* cat = pSoundMgr->GetCategory(3);
        for (PxUint32 i = 0; i < cat->portNum; ++i) {
            const KitAuPlayerInfo unit = KitAuGetPlayerInfo(se->GetUnitPlayer(PxUint32(cat->ports[i].no)));
            if (unit.plays > 0) played.push_back(SND_SYS_COIN_01 + PxSint32(unit.cueId));
        }
        return played;
    }

    std::unique_ptr<VlTaskSystem> m_system;
    VlTask* m_root = nullptr;
    SoundRig m_sound;
};

TEST_F(CreditMgr, CoinsBecomeCreditsAndAStartRightThroughTheCabinet)
{
    StartCabinet();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 1);
    EXPECT_EQ(CreditMgr_GetCreditStatus(0, 0), 0);
    EXPECT_EQ(CreditMgr_GameStartRight(0), 0);
    EXPECT_EQ(CreditMgr_GetCreditRate(0), 2);
    EXPECT_EQ(CreditMgr_GetCoinRate(), 1);

    Coin();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 1);
    EXPECT_EQ(PlayedRequests(), std::vector<PxSint32>{SND_SYS_COIN_02});
    EXPECT_EQ(CreditMgr_GetCreditCount(1), 1);   // credits are common to both players
    EXPECT_EQ(CreditMgr_GetCreditStatus(1, 0), 1);
    EXPECT_EQ(CreditMgr_GetCreditStatus(0, 1), 2);
    EXPECT_EQ(CreditMgr_GameStartRight(0), 0);

    pCreditMgr->Main();
    EXPECT_EQ(s_gmMessages, std::vector<PxSint32>{6});
    EXPECT_EQ(s_plMessages, std::vector<PxSint32>{2700});

    CreditMgr_ExecServer();   // nothing new: no report, no sound
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 0);
    EXPECT_EQ(PlayedRequests().size(), 1u);

    Coin();
    EXPECT_EQ(CreditMgr_GetCreditStatus(0, 0), 2);
    EXPECT_EQ(CreditMgr_GameStartRight(0), 1);
    EXPECT_EQ(CreditMgr_GetStartFlag(0), 1);
    CreditMgr_ExecServer();
    EXPECT_EQ(CreditMgr_GetCreditCount(0), 0);

    // A marked player gets no second right even with credit.
    Coin();
    Coin();
    EXPECT_EQ(CreditMgr_GameStartRight(0), 0);
    EXPECT_EQ(CreditMgr_GameStartRight(1), 1);
    EXPECT_EQ(CreditMgr_ResetStartFlag(), 1);
    EXPECT_EQ(CreditMgr_GetStartFlag(0), 0);
    EXPECT_EQ(CreditMgr_GameStartRight(0), 0);   // no credit left
}

TEST_F(CreditMgr, ACoinShortOfACreditPlaysTheFirstCoinSound)
{
    Boot(1);
    Settle();
    ConfigMgr_Init(1360, 768);
    ConfigMgr_DeviceStart();
    ARCADE_CONTEXT& c = Ctx();
    c.m_Credit.m_Config.CreditRate = 2;
    jxCreditInit(&c.m_Credit.m_Config, &c.m_Backup.m_CreditData, &c.m_Backup.m_Bookkeeping);
    jxCreditSetDistribution(JX_CREDIT_NODE_PER_SLOT, 0);
    Settle();
    new_CreditMgr(m_root, CREDIT_SOURCE_BOARD);
    pCreditMgr->Main();
    CreditMgr_ExecServer();
    Coin();
    Coin();
    EXPECT_EQ(PlayedRequests(), (std::vector<PxSint32>{SND_SYS_COIN_01, SND_SYS_COIN_02}));
    EXPECT_EQ(CreditMgr_GetCoinCount(0), 0);
    EXPECT_EQ(CreditMgr_GetCreditCount(0), 1);
}

TEST_F(CreditMgr, FreePlayReportsNothingAndEveryCheckSucceeds)
{
    StartCabinet();
    ARCADE_CONTEXT& c = Ctx();
    c.m_Credit.m_Config.Operation = JX_CREDIT_OPERATION_FREEPLAY;
    jxCreditInit(&c.m_Credit.m_Config, &c.m_Backup.m_CreditData, &c.m_Backup.m_Bookkeeping);
    jxCreditSetDistribution(JX_CREDIT_NODE_PER_SLOT, 0);
    Settle();
    Coin();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 0);
    EXPECT_TRUE(PlayedRequests().empty());
    EXPECT_EQ(CreditMgr_GetFreePlay(), 1);
    EXPECT_EQ(CreditMgr_CheckEnoughCredit(0, 0), 1);
    EXPECT_EQ(CreditMgr_CheckEnoughCredit(0, 1), 1);
    EXPECT_EQ(CreditMgr_GameStartRight(1), 1);
}

TEST_F(CreditMgr, WithoutTheBoardChecksFailAndRatesAnswerTheirNeutralValues)
{
    EXPECT_EQ(CreditMgr_GameStartRight(0), 0);   // no instance
    EXPECT_EQ(CreditMgr_GetCreditRate(0), 0);
    Boot(1);
    Settle();
    s_enable = 0;
    new_CreditMgr(m_root, CREDIT_SOURCE_BOARD);
    pCreditMgr->Main();
    EXPECT_EQ(pCreditMgr->m_JvsFlag, 0);
    EXPECT_EQ(CreditMgr_CheckEnoughCredit(0, 0), 0);
    EXPECT_EQ(CreditMgr_GetCreditRate(0), 255);
    EXPECT_EQ(CreditMgr_GetCoinRate(), 255);
    EXPECT_EQ(CreditMgr_GetFreePlay(), 0);
    CreditMgr_ExecServer();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 0);
    EXPECT_EQ(CreditMgr_ReqStartFlag(5), 0);
    EXPECT_EQ(CreditMgr_GetStartFlag(5), 0);
}

// A reported change starts, for both players, the LED event "COIN" while a
// start still needs credit and "COIN_PLAYABLE" once it has enough, each for
// its table length.
TEST_F(CreditMgr, AChangeStartsTheCoinLedEventOfBothPlayersByTheStartStatus)
{
    const std::string path = m_dir + "/led_event.tbl";
    {
        std::ofstream(path) << LedEventTableText();
    }
    new_LEDTask(m_root, path.c_str());
    LEDTask* led = g_pLEDTask;
    ASSERT_NE(led, nullptr);
    const LEDTask::LEDevent coin = led->m_events.at("COIN"), playable = led->m_events.at("COIN_PLAYABLE");
    ASSERT_NE(coin.priority, playable.priority);
    const auto running = [&](PxSint32 pid, const LEDTask::LEDevent& e) {
        const LEDTask::Entry& entry = led->m_entryMtx[pid][e.priority];
        return entry.frames == PxSint32(e.frames) && entry.pattern == e.pattern_matrix;
    };
    StartCabinet();
    LEDTask_CancelAll();
    Coin();   // one credit of the two a start takes
    pCreditMgr->Main();
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        EXPECT_TRUE(running(pid, coin)) << pid;
        EXPECT_FALSE(running(pid, playable)) << pid;
    }
    LEDTask_CancelAll();
    pCreditMgr->Main();   // the flag still stands from the last service
    EXPECT_TRUE(running(0, coin));
    LEDTask_CancelAll();
    CreditMgr_ExecServer();   // no change
    pCreditMgr->Main();
    EXPECT_FALSE(running(0, coin));
    Coin();
    pCreditMgr->Main();
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        EXPECT_TRUE(running(pid, playable)) << pid;
        EXPECT_FALSE(running(pid, coin)) << pid;
    }
}

// While the cabinet is in test mode the service leaves the credit state
// alone: a change the engine has counted is reported, with its coin sound
// and the copied counts, by the first service after the test mode.
TEST_F(CreditMgr, TestModeHoldsTheReportUntilItEnds)
{
    StartCabinet();
    CreditMgr_ExecServer();
    ASSERT_EQ(CreditMgr_CheckCoinCreditUpdate(), 0);
    Panel().InsertCoin(1);
    Settle();
    Ctx().m_bTestMode = 1;
    CreditMgr_ExecServer();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 0);
    EXPECT_TRUE(PlayedRequests().empty());
    EXPECT_EQ(CreditMgr_GetCreditCount(0), 0);
    Ctx().m_bTestMode = 0;
    CreditMgr_ExecServer();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 1);
    EXPECT_EQ(PlayedRequests(), std::vector<PxSint32>{SND_SYS_COIN_02});
    EXPECT_EQ(CreditMgr_GetCreditCount(0), 1);
}

TEST_F(CreditMgr, AutoStartLampBlinksForAContinueOnceACreditIsSeen)
{
    StartCabinet();
    StartLamp_Init(m_root);
    ASSERT_NE(g_startLampMgr, nullptr);
    CreditMgr_ReqStartFlag(0);
    CreditMgr_SetAutoStartLamp(0, 1);
    s_waitContinue[0] = 1;
    pCreditMgr->Main();
    CreditMgr_ExecServer();
    EXPECT_EQ(g_startLampMgr->m_entryMode[0], SL_OFF);
    Coin();   // one credit: enough for a continue
    EXPECT_EQ(g_startLampMgr->m_entryMode[0], SL_OFF);   // the task pass has not seen it yet
    pCreditMgr->Main();
    CreditMgr_ExecServer();
    EXPECT_EQ(g_startLampMgr->m_entryMode[0], SL_BLINK);
    EXPECT_EQ(CreditMgr_CheckEnoughCredit(0, 1), 1);
    pCreditMgr->Main();
    CreditMgr_ExecServer();
    EXPECT_EQ(g_startLampMgr->m_entryMode[0], SL_OFF);
    CreditMgr_SetAutoStartLamp(0, 0);
    EXPECT_EQ(g_startLampMgr->m_entryMode[0], SL_INVALID);
}

TEST_F(CreditMgr, TheDevelopmentCopyIsFreePlay)
{
    new_CreditMgr(m_root, CREDIT_SOURCE_DEVELOPMENT);
    EXPECT_EQ(pCreditMgr->m_JvsFlag, 1);
    EXPECT_EQ(CreditMgr_GetFreePlay(), 1);
    EXPECT_EQ(CreditMgr_GetCoinRate(), 2);
    EXPECT_EQ(CreditMgr_GetCreditRate(0), 1);
    CreditMgr_IncCoin(0);   // ignored in free play
    CreditMgr_ExecServer();
    EXPECT_EQ(CreditMgr_CheckCoinCreditUpdate(), 0);
    EXPECT_EQ(CreditMgr_GameStartRight(0), 1);
    EXPECT_EQ(CreditMgr_GetCreditCount(0), 0);
}

#if PX_DEBUG
// The development copy's counts at the foot of the display, whatever its
// size, each player's in a column of its own wide enough for two digits.
struct Printed {
    PxSint32 x, y;
    std::string text;
};
std::vector<Printed> g_printed;

TEST_F(CreditMgr, TheDevelopmentCountsStandAtTheFootOfEveryDisplay)
{
    static const CreditMgrHooks hooks = {nullptr, nullptr, nullptr,
                                         [](PxSint32 x, PxSint32 y, const char* text) { g_printed.push_back({x, y, text}); }};
    CreditMgr_SetHooks(&hooks);
    new_CreditMgr(m_root, CREDIT_SOURCE_DEVELOPMENT);
    for (PxUint8 bits = 0; bits < 8; ++bits) {
        SetResolutionType(ResolutionTypeFromSwitchBank(PxUint8(bits << 5)));
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        SCOPED_TRACE(h);
        g_printed.clear();
        pCreditMgr->Main();
        ASSERT_EQ(g_printed.size(), 4u);
        for (const Printed& p : g_printed) {
            EXPECT_GE(p.y, PxSint32(h) - 80);
            EXPECT_LE(p.y + 8, PxSint32(h));
            EXPECT_GE(p.x, 0);
        }
        // Player 1's column ends before player 2's begins, for "CREDIT 10" too.
        EXPECT_GE(g_printed[2].x - g_printed[0].x, 9 * 8);
        EXPECT_GT(g_printed[1].y, g_printed[0].y);
    }
    CreditMgr_SetHooks(nullptr);
    ResolutionReset();
}
#endif

}  // namespace
