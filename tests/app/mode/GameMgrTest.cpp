// The game manager under a task of its own, with stand-ins for the players
// (who is in play, their life, hold mode, the messages sent to them) and the
// guns: the notification x state table, the state flow with catch-up frames
// and the pause levels, the difficulty file with its rises, drops,
// exchanges and clamps, the facade with and without a manager, the location
// ids, the game's natives run by the script VM and the hidden commands.
#include "BriTestSupport.h"
#include "FrameRateMgr.h"
#include "GameCfgWriter.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "JobMgr.h"
#include "KalvretPlayerMgr.h"
#include "LEDTask.h"
#include "LightingPeers.h"
#include "PauseMgr.h"
#include "PxArcade.h"
#include "PxMouse.h"
#include "PxTimer.h"
#include "Teskel.h"
#include "Tips.h"
#include "ConfigMgr.h"
#include "Resolution.h"
#include "TextMgr.h"
#include "AppParticle.h"
#if PX_DEBUG
#include "DebugMenu.h"
#include "DebugMenuFacade.h"
#include "DebugMenuItems.h"
#include "DebugTF.h"
#endif
#include "fnr/npFactory.h"
#include "fnr/ostrelManager.h"
#include "fnr/ostrelTracker.h"
#include "io/MouseMgr.h"
#include "mode/GameMgr.h"
#include "mode/zelMasterFunctions.h"
#include "sound/SoundRig.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

struct Players {
    bool alive[2] = {true, false};
    PxSint32 life[2] = {5, 5};
    bool hold = false;
    PxSint32 now = 0;
    std::vector<std::string> calls;
};
Players g_pl;

struct Guns {
    bool shot[2] = {false, false}, sw[2] = {false, false};
    bool startPress[2] = {false, false}, shotPress[2] = {false, false};
};
Guns g_guns;

PxSint32 s_prefetch = 100;

KalvretPlayerMgrFuncs MakePlayers()
{
    KalvretPlayerMgrFuncs f{nullptr, nullptr, nullptr, nullptr, nullptr};
    f.checkPlayerAlive = [](PxSint32 pid, PxBool) -> PxBool {
        return pid == 2 ? g_pl.alive[0] && g_pl.alive[1] : g_pl.alive[pid & 1];
    };
    f.getPlayerLife = [](PxSint32 pid) { return g_pl.life[pid & 1]; };
    f.isHoldMode = []() -> PxBool { return g_pl.hold; };
    f.getNowPlayer = [](PxBool) { return g_pl.now; };
    f.sendMessage = [](PxSint32 pid, PxSint32 msg, PxSint32, PxSint32) {
        g_pl.calls.push_back("message " + std::to_string(pid) + " " + std::to_string(msg));
    };
    f.setEndingMode = [] { g_pl.calls.push_back("ending"); };
    f.setHoldMode = [](PxBool) { g_pl.calls.push_back("hold"); };
    return f;
}
const KalvretPlayerMgrFuncs kPlayers = MakePlayers();

// The JVS node's press edges of the players' first switch bytes. The board
// addresses its node from 1; an entry it left at 0 holds no node.
JVS_NODE s_node{};
PxUint8 s_nodeAddress = 1;
JVS_NODE* Node()
{
    s_node.Address = s_nodeAddress;
    for (int pid = 0; pid < 2; ++pid)
        s_node.Digital[pid][0].On = PxUint8((g_guns.startPress[pid] ? 0x80 : 0) | (g_guns.shotPress[pid] ? 0x02 : 0));
    return &s_node;
}

const GunMgrFuncs kGuns = {
    nullptr,
    [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.shot[pid & 1]; },
    nullptr,
    [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.sw[pid & 1]; },
    nullptr,
    [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.shotPress[pid & 1]; },
    [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.startPress[pid & 1]; },
    nullptr,
    Node,
};

class GameMgrTest : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        rig_.Start();
        JobMgr_Init();
        g_pl = Players{};
        g_guns = Guns{};
        s_nodeAddress = 1;
        s_prefetch = 100;
        PxTimerInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
        FrameRateMgr_SetMaxSkipFrames(0);
        FrameRateMgr_ExecServer();
        FrameRateMgr_SetSkipFrames(0);
        g_CPauseMgr.Init();
        KalvretSetPlayerMgrFuncs(&kPlayers);
        GunMgr_SetFuncs(&kGuns);
        GameMgr_SetShaderPrefetch([] { return s_prefetch; });
        GameMgrRegisterNatives();
        PresentationRegisterNatives();
        tasks_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(tasks_.get());
        mgr_ = new CGameMgr(parent_);
        mgr_->ResetDifficulty();
#if PX_DEBUG
        g_GameDiffFix = 0;
        g_GameDifficultyDebug = mgr_->GetGameDifficulty();
#endif
    }
    void TearDown() override
    {
        tasks_.reset();
        GameMgr_SetShaderPrefetch(nullptr);
        GameMgr_SetEffectPrefetch(nullptr);
        GunMgr_SetFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        FrameRateMgr_Finish();
        JobMgr_Finish();
        rig_.Stop();
        BriTest::TearDown();
    }
    // The level through the set rule as the debug menu's mirror would keep it.
    void Level(PxSint32 level)
    {
        mgr_->SetGameDifficulty(level);
#if PX_DEBUG
        g_GameDifficultyDebug = mgr_->GetGameDifficulty();
#endif
    }
    PxSint32 RunInt(const std::string& source)
    {
        auto task = Run(source);
        EXPECT_EQ(task->Stack_.Size(), 1u) << source;
        return task->Stack_.Size() ? task->Stack_.Pop().GetIntVal() : -999;
    }
    float RunFloat(const std::string& source)
    {
        auto task = Run(source);
        EXPECT_EQ(task->Stack_.Size(), 1u) << source;
        return task->Stack_.Size() ? task->Stack_.Pop().GetFloatVal() : -999.0f;
    }

    SoundRig rig_;
    std::unique_ptr<VlTaskSystem> tasks_;
    VlTask* parent_ = nullptr;
    CGameMgr* mgr_ = nullptr;
};

}  // namespace

// ---- notifications ---------------------------------------------------------------------

TEST_F(GameMgrTest, NotificationsByState)
{
    struct Case {
        PxSint32 state;
        float timer;
        PxSint32 msg;
        PxSint32 wantState;
        float wantTimer;
        PxUint16 wantPause;
    };
    const Case cases[] = {
        {GM_LOOP, 0, GM_MSG_ALL_DEAD, GM_CONTINIT, 0, 0},
        {GM_CONT, 500, GM_MSG_ALL_DEAD, GM_CONT, 500, 0},        // ignored during the countdown
        {GM_CONT, 700, GM_MSG_CONT_SHORTEN, GM_CONT, 700, 0},     // not below 630: unchanged
        {GM_CONT, 500, GM_MSG_CONT_SHORTEN, GM_CONT, 450, 0},
        {GM_CONT, 450, GM_MSG_CONT_SHORTEN, GM_CONT, 450, 0},
        {GM_CONT, 89, GM_MSG_CONT_SHORTEN, GM_CONT, 0, 0},
        {GM_LOOP, 500, GM_MSG_CONT_SHORTEN, GM_LOOP, 500, 0},
        {GM_CONT, 450, GM_MSG_CREDIT, GM_CONT, 900, 0},
        {GM_LOOP, 450, GM_MSG_CREDIT, GM_LOOP, 450, 0},
        {GM_CONT, 300, GM_MSG_PLAYER_IN, GM_LOOP, 300, 0},
        {GM_CONTINIT, 0, GM_MSG_PLAYER_IN, GM_LOOP, 0, 0},
        {GM_LOOP, 0, GM_MSG_PLAYER_IN, GM_LOOP, 0, 2},            // a second player joining: nothing
        {GM_LOOP, 0, GM_MSG_NAME_ENTRY_END, GM_GMOVRINIT, 0, 2},
        {GM_CONT, 100, GM_MSG_NAME_ENTRY_END, GM_CONT, 100, 2},
        {GM_GMOVRLOOP, 0, GM_MSG_GAME_END, GM_GMOVR, 0, 2},
        {GM_LOOP, 0, GM_MSG_GAME_END, GM_LOOP, 0, 2},
        {GM_LOOP, 0, GM_MSG_BOSS_START, GM_LOOP, 0, 2},
        {GM_LOOP, 0, GM_MSG_NONE, GM_LOOP, 0, 2},
        {GM_LOOP, 0, 77, GM_LOOP, 0, 2},
    };
    for (const Case& c : cases) {
        g_pl.calls.clear();
        g_CPauseMgr.SetLevel(2);
        mgr_->SetGameMode(c.state);
        mgr_->SetNexModeTimerFrames(c.timer);
        EXPECT_EQ(mgr_->NotifyMessage(c.msg), 1);
        SCOPED_TRACE("state " + std::to_string(c.state) + " message " + std::to_string(c.msg));
        EXPECT_EQ(mgr_->GetGameMode(), c.wantState);
        EXPECT_FLOAT_EQ(mgr_->GetNexModeTimerFrames(), c.wantTimer);
        if (c.msg == GM_MSG_PLAYER_IN || c.msg == GM_MSG_NAME_ENTRY_END) {
            EXPECT_EQ(g_CPauseMgr.GetLevel(), c.wantPause);
        }
    }
}

TEST_F(GameMgrTest, JoinAfterTheCountdownReachesBothPlayers)
{
    mgr_->SetGameMode(GM_CONT);
    mgr_->NotifyMessage(GM_MSG_PLAYER_IN);
    EXPECT_EQ(g_pl.calls, (std::vector<std::string>{"message 0 8", "message 1 8"}));
    g_pl.calls.clear();
    mgr_->NotifyMessage(GM_MSG_NAME_ENTRY_END);   // outside the play state: only the players end
    EXPECT_EQ(g_pl.calls, std::vector<std::string>{"ending"});
}

TEST_F(GameMgrTest, LastBossOnlyAtTheFinalStage)
{
    mgr_->SetGameMode(GM_LOOP);
    mgr_->SetStageNo(3);
    GmMgr_BossEnd(1);
    EXPECT_FALSE(mgr_->GetLastBossFlag());
    GmMgr_BossEnd(0);
    mgr_->SetStageNo(4);
    GmMgr_BossEnd(0);
    EXPECT_FALSE(mgr_->GetLastBossFlag());
    EXPECT_TRUE(mgr_->CanStartPlayer());
    GmMgr_BossEnd(1);
    EXPECT_TRUE(mgr_->GetLastBossFlag());
    EXPECT_FALSE(mgr_->CanStartPlayer());   // whatever the state
    EXPECT_FALSE(GmMgr_CanStartPlayer());
}

TEST_F(GameMgrTest, WhoMayJoinByState)
{
    for (PxSint32 s = 0; s < GM_MAX; ++s) {
        mgr_->SetGameMode(s);
        const bool want = s == GM_LOOP || s == GM_CONTINIT || s == GM_CONT || (PX_DEBUG && s == GM_STAGESELECT);
        EXPECT_EQ(bool(mgr_->CanStartPlayer()), want) << "state " << s;
    }
}

TEST_F(GameMgrTest, CountdownInHundredthsOfACount)
{
    int rows = 0;
    const ZelMasterFunction* table = ZelMasterFunctionTable(&rows);
    const ZelMasterFunction* timer = std::find_if(table, table + rows, [](const ZelMasterFunction& f) {
        return std::string(f.name) == "timer";
    });
    ASSERT_NE(timer, table + rows);
    // Whole hundredths stay whole: 27 frames are 30, not 31.
    const std::pair<float, PxSint32> cases[] = {{900, 1000}, {0.5f, 1}, {0, 0},   {450, 500}, {89, 99}, {1, 2},
                                                {27, 30},    {99, 110}, {198, 220}, {747, 830}, {54, 60}};
    for (const auto& [frames, want] : cases) {
        mgr_->SetNexModeTimerFrames(frames);
        EXPECT_EQ(mgr_->GetNexModeTimer(), want) << frames;
        EXPECT_EQ(GmMgr_GetNexModeTimer(), want);
        EXPECT_EQ(timer->function({zel::Variable(2)}).ToIntegerValue(), want) << "the layouts' \"timer\"";
    }
}

// ---- the flow ------------------------------------------------------------------------------

TEST_F(GameMgrTest, WarmUpWaitsForCatchUpFramesAndItsEnd)
{
    mgr_->SetGameMode(GM_PREFETCH_SHADER);
    s_prefetch = 100;
    FrameRateMgr_SetSkipFrames(2);
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_PREFETCH_SHADER);   // complete, but frames are pending
    FrameRateMgr_SetSkipFrames(0);
    s_prefetch = 60;
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_PREFETCH_SHADER);
    s_prefetch = 100;
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_STAGEINIT);   // the stage starts next frame
}

// The effects' warm-up steps only once the post effects' is complete, and the
// stage waits for both.
TEST_F(GameMgrTest, EffectWarmUpFollowsThePostEffectsOne)
{
    static std::vector<std::string> s_steps;
    static PxSint32 s_effects;
    s_steps.clear();
    GameMgr_SetShaderPrefetch([] {
        s_steps.push_back("post");
        return s_prefetch;
    });
    GameMgr_SetEffectPrefetch([] {
        s_steps.push_back("effects");
        return s_effects;
    });
    mgr_->SetGameMode(GM_PREFETCH_SHADER);
    s_prefetch = 50;
    s_effects = 0;
    mgr_->Main();
    s_prefetch = 100;
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_PREFETCH_SHADER);
    s_effects = 100;
    FrameRateMgr_SetSkipFrames(1);
    mgr_->Main();   // a frame being caught up steps neither
    FrameRateMgr_SetSkipFrames(0);
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_STAGEINIT);
    EXPECT_EQ(s_steps, (std::vector<std::string>{"post", "post", "effects", "post", "effects"}));
}

// The release configuration keeps the compiled scripts its power-on put in
// the loader's pool through every game, when one ends and when the next
// starts; the debug one empties the pool when a game ends.
TEST_F(GameMgrTest, ScriptPoolAcrossAGame)
{
    BriFileLoader::SetUsePool(true);
    const std::string name = "./jp/stage1/kept.bribin";
    m_files.Put(name, BriAsmOrFail("push 1\npop\n"));
    BriFileLoader::LoadFile(name);
    ASSERT_EQ(BriFileLoader::LoadedFileMap_->count(name), 1u);
    tasks_.reset();   // the game manager ends
    EXPECT_EQ(BriFileLoader::LoadedFileMap_->count(name), PX_DEBUG ? 0u : 1u);
    tasks_ = std::make_unique<VlTaskSystem>();
    parent_ = new VlTask(tasks_.get());
    mgr_ = new CGameMgr(parent_);
#if !PX_DEBUG
    ASSERT_EQ(mgr_->GetGameMode(), GM_INIT);
    mgr_->Main();   // the next game starts
    EXPECT_EQ(mgr_->GetGameMode(), GM_PREFETCH_SHADER);
    EXPECT_EQ(BriFileLoader::LoadedFileMap_->count(name), 1u);
#endif
}

// The script flags shared by stage, object and UI scripts last a whole game;
// the next game starts them from 2048 integer zeros.
TEST_F(GameMgrTest, ANewGameStartsTheGlobalScriptVariablesFromZero)
{
    namespace Res = Kalvret::NativeData::Resource;
    // The play's set-up reaches the render system, whose errors stop the debug build.
    if (PX_DEBUG) GTEST_SKIP() << "the release build runs the game's set-up without graphics";
    Res::g_GlobalBriVMVarMgr.AllocVariable(16);
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    Res::g_GlobalBriVMVarMgr.SetVar(3, BriVMStackValue(7));
    ASSERT_EQ(mgr_->GetGameMode(), GM_INIT);
    mgr_->Main();
    ASSERT_EQ(Res::g_GlobalBriVMVarMgr.GetSize(), PxUint32(Res::GLOBAL_VAR_NUM));
    for (PxUint32 no : {0u, 3u, 1024u, 1025u, 1026u, 1027u, 2047u}) {
        const BriVMStackValue v = Res::g_GlobalBriVMVarMgr.GetVar(no);
        EXPECT_FALSE(v.IsFloat()) << no;
        EXPECT_EQ(v.GetIntVal(), 0) << no;
    }
}

TEST_F(GameMgrTest, CountdownRunsOutToGameOverAndBackToTheAttract)
{
    mgr_->SetGameMode(GM_CONTINIT);
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_CONT);
    EXPECT_EQ(g_CPauseMgr.GetLevel(), 2);
    EXPECT_FLOAT_EQ(mgr_->GetNexModeTimerFrames(), 900.0f);
    for (int f = 0; f < 899; ++f) mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_CONT);
    EXPECT_FLOAT_EQ(mgr_->GetNexModeTimerFrames(), 1.0f);
    mgr_->Main();   // time-out: game over on the next update
    EXPECT_EQ(mgr_->GetGameMode(), GM_GMOVRINIT);
    mgr_->Main();   // the game-over set-up and its loop in one update
    EXPECT_EQ(mgr_->GetGameMode(), GM_GMOVRLOOP);
    mgr_->NotifyMessage(GM_MSG_GAME_END);
    EXPECT_EQ(mgr_->GetGameMode(), GM_GMOVR);
    FrameRateMgr_SetSkipFrames(1);
    mgr_->Main();
    EXPECT_EQ(g_CPauseMgr.GetLevel(), 2);   // catching up: the hand-back waits
    FrameRateMgr_SetSkipFrames(0);
    mgr_->Main();
    EXPECT_EQ(g_CPauseMgr.GetLevel(), 0);
}

TEST_F(GameMgrTest, PauseLevelThreeStopsTheStates)
{
    mgr_->SetGameMode(GM_CONTINIT);
    g_CPauseMgr.SetLevel(3);
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_CONTINIT);
    g_CPauseMgr.SetLevel(1);
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_CONT);
}

TEST_F(GameMgrTest, StageSelectStepsWrapsAndChooses)
{
    if (!PX_DEBUG) GTEST_SKIP() << "the stage selection is built with the debug menu";
    mgr_->SetGameMode(GM_STAGESELECT);
    const PxSint32 n = PxSint32(mgr_->GetStageSelect().size());
    ASSERT_GE(n, 1);
    mgr_->SetSceneNo(n - 1);
    g_guns.shotPress[1] = true;
    mgr_->Main();
    EXPECT_EQ(mgr_->GetSceneNo(), 0);   // wrapped
    g_guns.shotPress[1] = false;
    g_guns.startPress[0] = true;
    mgr_->Main();
    EXPECT_EQ(mgr_->GetGameMode(), GM_PREFETCH_SHADER);
}

// A board whose bus found no JVS node still gives its context's first,
// empty entry: the mouse chooses then. Left inside the box x 120-460,
// y 190-380 (bounds outside) steps on, right steps back, a press outside
// chooses.
TEST_F(GameMgrTest, StageSelectWithoutAJvsNodeTakesTheMouse)
{
    if (!PX_DEBUG) GTEST_SKIP() << "the stage selection is built with the debug menu";
    ASSERT_TRUE(PxMouseServerInitLibrary(1));
    ASSERT_TRUE(PxMouseServerInit());
    g_Mouse.Init();
    s_nodeAddress = 0;
    g_guns.startPress[0] = true;   // an empty entry's switches are not read
    mgr_->SetGameMode(GM_STAGESELECT);
    const PxSint32 n = PxSint32(mgr_->GetStageSelect().size());
    mgr_->SetSceneNo(0);
    auto click = [&](int x, int y, unsigned button) {
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.type = MotionNotify;
            e.xmotion.x = x;
            e.xmotion.y = y;
            PxMouseServerUpdate(&e);
            e = XEvent{};
            e.type = type;
            e.xbutton.button = button;
            PxMouseServerUpdate(&e);
            PxMouseServerExecute();
            g_Mouse.Update();
            if (mgr_->GetGameMode() == GM_STAGESELECT) mgr_->Main();   // no stage is started
        }
    };
    click(300, 300, 1);
    EXPECT_EQ(mgr_->GetGameMode(), GM_STAGESELECT);
    EXPECT_EQ(mgr_->GetSceneNo(), 1 % n);
    click(459, 379, 3);
    EXPECT_EQ(mgr_->GetGameMode(), GM_STAGESELECT);
    EXPECT_EQ(mgr_->GetSceneNo(), 0);
    click(300, 380, 3);   // on the bound: outside
    EXPECT_EQ(mgr_->GetGameMode(), GM_PREFETCH_SHADER);
    g_Mouse.Exit();
    PxMouseServerFinish();
}

TEST_F(GameMgrTest, StateOutsideTheTableIsRefused)
{
    EXPECT_TRUE(mgr_->SetGameMode(GM_GMOVR));
#if PX_DEBUG
    EXPECT_DEATH((dup2(2, 1), mgr_->SetGameMode(10)), "ASSERT!");
#else
    EXPECT_FALSE(mgr_->SetGameMode(10));
    EXPECT_EQ(mgr_->GetGameMode(), GM_GMOVR);
#endif
}

// ---- difficulty ----------------------------------------------------------------------------

TEST_F(GameMgrTest, ConstructionValuesWithoutAFile)
{
    EXPECT_EQ(mgr_->GetGameDifficulty(), 9);
    EXPECT_EQ(mgr_->GetDiffRangeMin(), 0);
    EXPECT_EQ(mgr_->GetDiffRangeMax(), 19);
    EXPECT_EQ(mgr_->GetDiffUpFrame(), 2400);
    EXPECT_EQ(mgr_->GetDiff2UpByLife(1), 8);
    EXPECT_EQ(mgr_->GetDiff2UpByLife(2), 14);
    EXPECT_EQ(mgr_->GetDiffDownParamInDamage(1), 2);
    EXPECT_EQ(mgr_->GetDiffDownParamInDamage(2), 1);
    for (PxSint32 r = 0; r < DIFF_EXCHANGE_NUM; ++r) EXPECT_EQ(mgr_->GetDiffExchange(r, 13), 13);
}

TEST_F(GameMgrTest, DifficultyFileByOperatorSetting)
{
    using gamecfg::DifficultyChunk;
    const std::string init = DifficultyChunk("Init", 5, {5, 7, 9, 11, 13});
    const std::string range = DifficultyChunk("Range", 5, {0, 19, 0, 19, 0, 19, 0, 19, 15, 19});
    struct Case {
        std::string text;
        PxSint32 setting, level, lo, hi;
    };
    const Case cases[] = {
        {init + range, 4, 13, 15, 19},   // Init against the construction range, then the range
        {range + init, 4, 15, 15, 19},
        {range + DifficultyChunk("Init", 5, {0, 0, 0, 0, 25}), 4, 19, 15, 19},
        {range + init, 2, 9, 0, 19},
        {DifficultyChunk("Range", 5, {3, 9, 4, 10}), 1, 9, 4, 10},   // the pair at the setting's place
        {DifficultyChunk("Range", 5, {3, 9, 12, 10}), 1, 9, 3, 9},   // a reversed pair is refused
        {DifficultyChunk("Range", 5, {12, 10}), 0, 9, 0, 19},
        {"// nothing but a comment\n", 0, 9, 0, 19},
    };
    for (const Case& c : cases) {
        mgr_->ResetDifficulty();
        mgr_->LoadDifficultySettingText(c.text.c_str(), "test", c.setting);
        EXPECT_EQ(mgr_->GetGameDifficulty(), c.level) << c.text;
        EXPECT_EQ(mgr_->GetDiffRangeMin(), c.lo) << c.text;
        EXPECT_EQ(mgr_->GetDiffRangeMax(), c.hi) << c.text;
    }
}

TEST_F(GameMgrTest, SampleDifficultyFileAndShortReads)
{
    const std::string sample = gamecfg::DifficultySetText(gamecfg::SampleDifficulty());
    mgr_->LoadDifficultySettingText(sample.c_str(), "sample", 2);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 9);
    EXPECT_EQ(mgr_->GetDiffExchange(1, 3), 10);
    EXPECT_EQ(mgr_->GetDiffExchange(3, 19), 10);
    // A file ending inside "TwoLvUp": the first value stands, reading stops.
    mgr_->ResetDifficulty();
    const std::string cut = gamecfg::DifficultyChunk("Time", 1, {600}) + "[TwoLvUp,1,1]\n6";
    mgr_->LoadDifficultySettingText(cut.c_str(), "cut", 2);
    EXPECT_EQ(mgr_->GetDiffUpFrame(), 600);
    EXPECT_EQ(mgr_->GetDiff2UpByLife(1), 6);
    EXPECT_EQ(mgr_->GetDiff2UpByLife(2), 14);
    // A short exchange row keeps the rest of its entries.
    mgr_->ResetDifficulty();
    const std::string shortRow = "[Exchange,1,4]\n7,7,7";
    mgr_->LoadDifficultySettingText(shortRow.c_str(), "short", 2);
    EXPECT_EQ(mgr_->GetDiffExchange(0, 2), 7);
    EXPECT_EQ(mgr_->GetDiffExchange(0, 3), 3);
}

TEST_F(GameMgrTest, UnknownChunkOrCount)
{
    const std::string text = gamecfg::DifficultyChunk("Speed", 1, {3}) + gamecfg::DifficultyChunk("Time", 1, {500});
#if PX_DEBUG
    EXPECT_DEATH((dup2(2, 1), mgr_->LoadDifficultySettingText(text.c_str(), "bad", 2)), "ASSERT!");
#else
    mgr_->LoadDifficultySettingText(text.c_str(), "bad", 2);
    EXPECT_EQ(mgr_->GetDiffUpFrame(), 500);   // skipped, the rest read
    // Eight exchange rows in the header: never more than four read.
    mgr_->ResetDifficulty();
    std::vector<int> rows(8 * 20, 3);
    const std::string many = gamecfg::DifficultyChunk("Exchange", 8, rows) + gamecfg::DifficultyChunk("Time", 1, {700});
    mgr_->LoadDifficultySettingText(many.c_str(), "many", 2);
    EXPECT_EQ(mgr_->GetDiffExchange(3, 19), 3);
#endif
}

TEST_F(GameMgrTest, RisesWithTimeAndLife)
{
    struct Case {
        bool alive0, alive1;
        PxSint32 life0, life1, from, want;
    };
    const Case cases[] = {
        {true, false, 8, 0, 9, 11}, {true, false, 7, 0, 9, 10}, {true, true, 7, 7, 9, 11},
        {true, true, 7, 6, 9, 10},  {false, true, 0, 9, 9, 11}, {true, false, 8, 0, 19, 19},
        {true, false, 8, 0, 18, 19},
    };
    for (const Case& c : cases) {
        g_pl.alive[0] = c.alive0;
        g_pl.alive[1] = c.alive1;
        g_pl.life[0] = c.life0;
        g_pl.life[1] = c.life1;
        Level(c.from);
        mgr_->SetDiffCounter(2399.5f);
        mgr_->CalcGameDifficulty(1);
        EXPECT_EQ(mgr_->GetGameDifficulty(), c.want) << c.life0 << " " << c.life1 << " from " << c.from;
        EXPECT_FLOAT_EQ(mgr_->GetDiffCounter(), 0.0f);   // the surplus is dropped
    }
    mgr_->CalcGameDifficulty(1);
    EXPECT_FLOAT_EQ(mgr_->GetDiffCounter(), 1.0f);
    g_pl.hold = true;
    mgr_->CalcGameDifficulty(1);
    EXPECT_FLOAT_EQ(mgr_->GetDiffCounter(), 1.0f);   // hold mode: the counter waits
}

// A file's range may reach the top of the integer range: a rise there stays
// at the top.
TEST_F(GameMgrTest, ARiseAtTheTopOfAFileRangeStaysThere)
{
    mgr_->LoadDifficultySettingText("[Range,1,5]\n0,0, 0,0, 0,99999999999, 0,0, 0,0\n", "top", 2);
    g_pl.alive[0] = true;
    g_pl.life[0] = 8;   // a rise of two levels
    Level(2147483647);
    ASSERT_EQ(mgr_->GetGameDifficulty(), 2147483647);
    mgr_->SetDiffCounter(2400.0f);
    mgr_->CalcGameDifficulty(1);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 2147483647);
}

TEST_F(GameMgrTest, PlayStateCountsTowardTheRise)
{
    Level(5);
    mgr_->SetDiffCounter(2399.0f);
    mgr_->SetGameMode(GM_CONT);
    mgr_->SetNexModeTimerFrames(500);
    mgr_->Main();
    EXPECT_FLOAT_EQ(mgr_->GetDiffCounter(), 2399.0f);   // not during the countdown
}

TEST_F(GameMgrTest, DamageDropsByPlayersInPlay)
{
    Level(9);
    g_pl.alive[1] = false;
    GmMgr_NotifyMessage(GM_MSG_DAMAGE);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 7);
    g_pl.alive[1] = true;
    GmMgr_NotifyMessage(GM_MSG_DAMAGE);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 6);
    Level(0);
    GmMgr_NotifyMessage(GM_MSG_DAMAGE);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 0);
}

TEST_F(GameMgrTest, ExchangesAndTheirBounds)
{
    const std::string sample = gamecfg::DifficultySetText(gamecfg::SampleDifficulty());
    mgr_->LoadDifficultySettingText(sample.c_str(), "sample", 2);
    Level(4);
    GmMgr_ExchangeGameDifficulty(1);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 10);
    GmMgr_ExchangeGameDifficulty(2);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 9);
    for (PxSint32 bad : {-1, 4, 1000}) {
        GmMgr_ExchangeGameDifficulty(bad);
        EXPECT_EQ(mgr_->GetGameDifficulty(), 9) << bad;
    }
    // A range past the table: a level of 20 or more has no entry to read.
    const std::string wide = gamecfg::DifficultyChunk("Range", 5, {0, 30, 0, 30, 0, 30, 0, 30, 0, 30});
    mgr_->LoadDifficultySettingText(wide.c_str(), "wide", 2);
    Level(25);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 25);
    GmMgr_ExchangeGameDifficulty(0);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 25);
}

#if PX_DEBUG
TEST_F(GameMgrTest, FreezeSwitchHoldsTheLevel)
{
    Level(9);
    g_GameDiffFix = 1;
    mgr_->SetDiffCounter(2400.0f);
    mgr_->CalcGameDifficulty(1);
    GmMgr_NotifyMessage(GM_MSG_DAMAGE);
    GmMgr_SetGameDifficulty(3);
    GmMgr_ExchangeGameDifficulty(1);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 9);
    g_GameDiffFix = 0;
}
#endif

// ---- facade ------------------------------------------------------------------------------

TEST_F(GameMgrTest, FacadeWithoutAGameAnswersNeutral)
{
    tasks_.reset();   // the manager goes with its task
    ASSERT_EQ(pGameMgr, nullptr);
    EXPECT_EQ(GmMgr_GetGameDifficulty(), 8);
    EXPECT_FALSE(GmMgr_CanStartPlayer());
    EXPECT_EQ(GmMgr_NotifyMessage(GM_MSG_DAMAGE), 0);
    EXPECT_EQ(GmMgr_GetGameMode(), 0);
    EXPECT_EQ(GmMgr_GetStageNo(), 0);
    EXPECT_FALSE(GmMgr_SetStageNo(2));
    EXPECT_EQ(GmMgr_GetCheckPoint(), 0);
    EXPECT_EQ(GetEndStageNo(), 4);
    EXPECT_STREQ(GmMgr_GetNowOlvName(), "");
    PxSint32 id = 7, route = 7, frame = 7;
    EXPECT_FALSE(GmMgr_GetOlvLocation(&id, &route, &frame));
    EXPECT_EQ(id + route + frame, 21);   // untouched
    GmMgr_SetGameDifficulty(3);           // nothing to change
    EXPECT_EQ(GmMgr_GetGameDifficulty(), 8);
}

TEST_F(GameMgrTest, FacadeForwardsToTheManager)
{
    mgr_->SetGameMode(GM_LOOP);
    EXPECT_EQ(GmMgr_GetGameMode(), GM_LOOP);
    GmMgr_StageStart(2);
    GmMgr_StageStart(2);
    EXPECT_EQ(GmMgr_GetStageNo(), 2);
    EXPECT_TRUE(GmMgr_SetSceneNo(1));
    EXPECT_EQ(GmMgr_GetSceneNo(), 1);
    GmMgr_SetGameDifficultyDownParamInDamage(3, 2);
    EXPECT_EQ(mgr_->GetDiffDownParamInDamage(1), 3);
    EXPECT_EQ(mgr_->GetDiffDownParamInDamage(2), 2);
    GmMgr_SetGameDifficultyDownParamInContinue(4, 5);
    EXPECT_EQ(mgr_->GetDiffDownParamInContinue(2), 5);
    GmMgr_SetCameraGunTrakingFactor(0.25f);
    GmMgr_SetCameraGunTrakingArea(2.0f);
    GmMgr_SetCameraBodyPitchFactor(0.5f);
    EXPECT_FLOAT_EQ(mgr_->CamTracking().GetCameraGunTrakingFactor(), 0.25f);
    EXPECT_FLOAT_EQ(mgr_->CamTracking().GetCameraGunTrakingArea(), 2.0f);
    EXPECT_FLOAT_EQ(mgr_->CamTracking().GetCameraBodyPitchFactor(), 0.5f);
    // Before a location set is current: 0 and all outputs 0.
    PxSint32 id = 7, route = 7, frame = 7;
    EXPECT_FALSE(GmMgr_GetOlvLocation(&id, &route, &frame));
    EXPECT_EQ(id + route + frame, 0);
}

TEST_F(GameMgrTest, StageNumbersOutsideTheFiveStages)
{
    GmMgr_StageStart(4);
    EXPECT_EQ(GmMgr_GetStageNo(), 4);
#if PX_DEBUG
    EXPECT_DEATH((dup2(2, 1), GmMgr_StageStart(5)), "ASSERT! \"stage_no < STAGE_MAX\"");
#else
    GmMgr_StageStart(5);
    GmMgr_StageStart(-1);
    EXPECT_EQ(GmMgr_GetStageNo(), 4);
#endif
}

TEST(GameMgrOlvLocation, NamesAndIds)
{
    const std::pair<const char*, PxSint32> cases[] = {
        {"kalvret/play_3_1_2.olvbin", 312},  {"kalvret/play_1_0_1.olvbin", 101}, {"a_5_9_9.olvbin", 599},
        {"_1_0_1.olvbin", 101},              {"1_0_1.olvbin", 101}, {"_0_1.olvbin", -1},               {"kalvret/play_x_0_1.olvbin", -1},
        {"kalvret/play_1_0_1.olvbri", -1},   {"", -1},                           {".olvbin", -1},
    };
    for (const auto& [name, want] : cases) {
        PxSint32 id = -1;
        const bool ok = ParseOlvLocationName(name, &id);
        EXPECT_EQ(ok, want >= 0) << name;
        EXPECT_EQ(id, want) << name;
    }
}

// ---- natives -----------------------------------------------------------------------------

TEST_F(GameMgrTest, DifficultyNatives)
{
    Level(1);
    EXPECT_EQ(RunInt("push -3\ncall AddDifficulty"), 0);
    EXPECT_EQ(mgr_->GetGameDifficulty(), 0);
    Level(18);
    RunInt("push 5\ncall AddDifficulty");
    EXPECT_EQ(mgr_->GetGameDifficulty(), 19);
    RunInt("push 3\npush 2\ncall SetDifficultyDownParamInDamage");
    EXPECT_EQ(mgr_->GetDiffDownParamInDamage(1), 3);
    EXPECT_EQ(mgr_->GetDiffDownParamInDamage(2), 2);
    RunInt("push 6\npush 7\ncall SetDifficultyDownParamInContinue");
    EXPECT_EQ(mgr_->GetDiffDownParamInContinue(1), 6);
    const std::string sample = gamecfg::DifficultySetText(gamecfg::SampleDifficulty());
    mgr_->LoadDifficultySettingText(sample.c_str(), "sample", 2);
    Level(4);
    RunInt("push 3\ncall ExchangeDifficulty");
    EXPECT_EQ(mgr_->GetGameDifficulty(), 2);
}

// Steps a script gives at the ends of the int range stop the level at the
// ends of its range.
TEST_F(GameMgrTest, DifficultyStepsAtTheEndsOfTheIntRangeStopAtTheLevelRange)
{
    const struct {
        PxSint32 start;
        const char* source;
        PxSint32 level;
    } rows[] = {
        {18, "push 2147483647\ncall AddDifficulty", 19},
        {1, "push -2147483648\ncall AddDifficulty", 0},
        {1, "push -2147483647\ncall AddDifficulty", 0},
    };
    for (const auto& r : rows) {
        Level(r.start);
        RunInt(r.source);
        EXPECT_EQ(mgr_->GetGameDifficulty(), r.level) << r.source;
    }
    for (PxSint32 down : {INT32_MIN, INT32_MAX}) {
        Level(5);
        RunInt("push " + std::to_string(down) + "\npush " + std::to_string(down) +
               "\ncall SetDifficultyDownParamInDamage");
        mgr_->CalcGameDifficulty(2);
        EXPECT_EQ(mgr_->GetGameDifficulty(), down < 0 ? 19 : 0) << down;
    }
}

TEST_F(GameMgrTest, ProgressNatives)
{
    EXPECT_EQ(RunInt("push 3\ncall StageStart"), 0);
    EXPECT_EQ(mgr_->GetStageNo(), 3);
    EXPECT_EQ(RunInt("push 5\ncall CheckPointStart\npop\ncall GetCheckPoint"), 0);
    EXPECT_EQ(RunInt("call ResultEnded"), 1);   // no display
    RunInt("push 4\ncall StageStart");
    RunInt("call BossStart\npop\npush 1\ncall BossEnd");
    EXPECT_TRUE(mgr_->GetLastBossFlag());
    EXPECT_EQ(RunInt("push 2\ncall IsGettingMedals"), 0);
    EXPECT_EQ(RunInt("push 1\ncall SetPausePlayersUI"), 0);
}

TEST_F(GameMgrTest, CameraNativesReachTheManager)
{
    RunInt("push 0.5\ncall camTrackFactor");
    RunInt("push 3\ncall camTrackArea");
    RunInt("push 0.125\ncall camBodyPitch");
    EXPECT_FLOAT_EQ(mgr_->CamTracking().GetCameraGunTrakingFactor(), 0.5f);
    EXPECT_FLOAT_EQ(mgr_->CamTracking().GetCameraGunTrakingArea(), 3.0f);
    EXPECT_FLOAT_EQ(mgr_->CamTracking().GetCameraBodyPitchFactor(), 0.125f);
}

namespace {
std::vector<std::string> s_fx;
bool s_fxOn[32] = {}, s_bloom = false, s_fog = false;
LightingPeer::PEffectMgrFuncs MakePEffect()
{
    LightingPeer::PEffectMgrFuncs f{};
    f.onEach = [](PxSint32 t) { s_fxOn[t & 31] = true, s_fx.push_back("on " + std::to_string(t)); };
    f.offEach = [](PxSint32 t) { s_fxOn[t & 31] = false, s_fx.push_back("off " + std::to_string(t)); };
    f.isOnEach = [](PxSint32 t) -> PxBool { return s_fxOn[t & 31]; };
    return f;
}
const LightingPeer::PEffectMgrFuncs kPEffect = MakePEffect();
LightingPeer::BloomMgrFuncs MakeBloom()
{
    LightingPeer::BloomMgrFuncs f{};
    f.on = [](const LightingPeer::BloomParam*) { s_bloom = true; };
    f.off = [] { s_bloom = false; };
    f.isEnable = []() -> PxBool { return s_bloom; };
    return f;
}
const LightingPeer::BloomMgrFuncs kBloom = MakeBloom();
LightingPeer::FogMgrFuncs MakeFog()
{
    LightingPeer::FogMgrFuncs f{};
    f.setFogEnable = [](PxBool on) { s_fog = on; };
    f.getFogEnable = []() -> PxBool { return s_fog; };
    return f;
}
const LightingPeer::FogMgrFuncs kFog = MakeFog();
}  // namespace

TEST_F(GameMgrTest, PostProcessingBackupAndRestore)
{
    s_fx.clear();
    std::fill(std::begin(s_fxOn), std::end(s_fxOn), false);
    s_fxOn[17] = true;
    s_bloom = false;
    s_fog = true;
    LightingPeer::SetPEffectMgr(&kPEffect);
    LightingPeer::SetBloomMgr(&kBloom);
    LightingPeer::SetFogMgr(&kFog);
    RunInt("call fxBackupSetting");
    EXPECT_FALSE(s_fxOn[17]);
    EXPECT_FALSE(s_fog);
    s_bloom = true;   // a script switches bloom on
    RunInt("call fxRestoreSetting");
    EXPECT_TRUE(s_fxOn[17]);
    EXPECT_FALSE(s_fxOn[22]);
    EXPECT_TRUE(s_fog);
    EXPECT_FALSE(s_bloom);   // back to its state at the backup
    RunInt("push 1\ncall fxBackBlurEnable");
    EXPECT_TRUE(s_fxOn[23]);
    LightingPeer::SetPEffectMgr(nullptr);
    LightingPeer::SetBloomMgr(nullptr);
    LightingPeer::SetFogMgr(nullptr);
}

#if PX_DEBUG
namespace {
// The debug menu up before the game manager registers its items.
class GameMgrMenuTest : public GameMgrTest {
protected:
    void SetUp() override
    {
        DebugMenuInit();
        GameMgrTest::SetUp();
    }
    void TearDown() override
    {
        GameMgrTest::TearDown();
        DebugMenuDestroy();
    }
    static void Decide(DebugMenuItem* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->select(*g_pDebugMenuContext));
        item->process(*g_pDebugMenuContext);
    }
};
}  // namespace

// "TintForge|Spawner" makes the particle-emitter tool beside the game, under
// the game manager's own parent (the mode controller in the program); the
// command again, or the end of the play, ends it.
TEST_F(GameMgrMenuTest, TheEmitterToolRunsUnderTheGameManagersParent)
{
    Decide(FindMenuItem("TintForge", "Spawner"));
    ASSERT_NE(g_pDebugTF, nullptr);
    EXPECT_EQ(g_pDebugTF->GetParent(), parent_);
    Decide(FindMenuItem("TintForge", "Spawner"));
    EXPECT_EQ(g_pDebugTF, nullptr);
    Decide(FindMenuItem("TintForge", "Spawner"));
    ASSERT_NE(g_pDebugTF, nullptr);
    const VlTask* tool = g_pDebugTF;
    mgr_->Kill();
    tasks_->ExecCleanUp();
    EXPECT_EQ(g_pDebugTF, nullptr);
    for (const VlTask* t = parent_->GetChild(); t; t = t->GetNext()) EXPECT_NE(t, tool) << "the tool ends with the play";
    mgr_ = nullptr;
}
#endif

TEST_F(GameMgrTest, PresentationNativesWithoutTheirManagers)
{
    EXPECT_FLOAT_EQ(RunFloat("push 7\ncall zelGetPosX"), 0.0f);
    EXPECT_EQ(RunInt("push 3\npush 1\ncall sysStartLamp"), 0);   // player 3: reported, ignored
    EXPECT_EQ(RunInt("push 0\npush 5\ncall sysStartLamp"), 0);   // mode 5
    EXPECT_FLOAT_EQ(RunFloat("push 0\ncall movGetFrame"), -1.0f);
    EXPECT_EQ(RunInt("push 9\ncall sndLoadStageBank"), 0);       // stage outside 0..4: ignored
    EXPECT_FLOAT_EQ(RunFloat("push 1\npush \"fx\"\npush 99\npush 0\npush 0\ncall ostrelCreate"), 0.0f);
    EXPECT_EQ(RunInt("push \"snow.spd\"\ncall fxSPRCreate"), 0);   // no surround field outside a play
    EXPECT_EQ(RunInt("push 1\ncall fxSPREnable"), 0);
    EXPECT_EQ(RunInt("push 0.5\ncall fxSPRSetNearClip"), 0);
}

// A subtitle line: print slot 0, depth -1, centred on x with its bottom edge
// on y, for the given frames. Without a movie it stands 166 above the bottom
// of a wide screen and 82 above that of a 4:3 one (no overlay pass here: the
// screen is 0 x 0).
TEST_F(GameMgrTest, TextShowPlacesASubtitleByTheScreenClass)
{
    textmgr_Create(parent_);
    ASSERT_NE(pTextMgr, nullptr);
    const struct {
        PxUint32 w, h, type;
        float y;
    } cases[] = {{1360, 768, 20, -166.0f}, {640, 480, 1, -82.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        SetResolutionType(c.type);
        ConfigMgr_Init(c.w, c.h);
        const PxSint32 handle = RunInt("push \"HELLO\"\npush 45\ncall textShow");
        EXPECT_EQ(PxUint32(handle) & 0xFFFF, 0u);
        const textmgr::PRINT& p = pTextMgr->GetPrint(0);
        EXPECT_EQ(p.text, u"HELLO");
        EXPECT_FLOAT_EQ(p.x, 0.0f);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(p.z, -1.0f);
        EXPECT_EQ(p.align, 18);
        EXPECT_EQ(p.t, 46);
        ConfigMgr_Finish();
    }
    ResolutionReset();
}

namespace {
// Writes over the stack below the caller's frame, where the frames of the
// calls it made lay.
__attribute__((noinline)) void ScribbleStack()
{
    volatile float junk[16384];
    for (float& f : const_cast<float(&)[16384]>(junk)) f = -12345.0f;
}
}  // namespace

// The script's shot effect is placed at its point even when its property
// tracks (the sample table's "gun_fire"): the point outlives the call.
TEST_F(GameMgrTest, AScriptShotEffectKeepsItsPointAfterTheCall)
{
    npFactory::destroy();
    AppParticleInit(SHOOTER_SAMPLE_FS "/");
    ostrelManager* manager = npFactory::instance()->GetManager();
    ASSERT_NE(manager, nullptr);
    std::vector<ostrelParticle*> before;
    manager->Enum(before, "3D");
    EXPECT_FLOAT_EQ(RunFloat("push \"gun_fire\"\npush 1\npush 2\npush 3\ncall ostrelCreate3DShot"), 0.0f);
    ScribbleStack();
    std::vector<ostrelParticle*> after;
    manager->Enum(after, "3D");
    ASSERT_EQ(after.size(), before.size() + 1);
    ostrelParticle* shot = nullptr;
    for (ostrelParticle* p : after)
        if (std::find(before.begin(), before.end(), p) == before.end()) shot = p;
    ASSERT_NE(shot, nullptr);
    ZtMatrixQNGL m;
    shot->GetTracker()->GetMatrix(m);
    EXPECT_EQ((std::vector<float>{m.m[12], m.m[13], m.m[14]}), (std::vector<float>{1, 2, 3}));
    AppParticleExit();
    npFactory::destroy();
}

// The LED natives and the movie natives' lamps reach the LED task: an event
// by name starts with its table length (-1) or stops (0); playing a movie
// lights "MOVIE" on both players and releasing it puts it out; an unknown
// name changes nothing.
TEST_F(GameMgrTest, LedAndMovieNativesReachTheLedTask)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "gamemgr_led";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "led_event.tbl").string();
    {
        std::ofstream table(path);
        table << "[config]\npriorities = 2\n[pattern a]\ns0 = 1,100\n[pattern b]\ns0 = 4,100\n"
                 "[event main]\nSHOT = 1,0,1,30\nMOVIE = 0,1,0,60\n";
    }
    new_LEDTask(parent_, path.c_str());
    ASSERT_NE(g_pLEDTask, nullptr);
    const auto frames = [](int pid, int priority) { return g_pLEDTask->m_entryMtx[pid][size_t(priority)].frames; };

    RunInt("push 1\npush \"SHOT\"\ncall sysStartLED");
    EXPECT_EQ(frames(1, 1), 30);
    EXPECT_EQ(g_pLEDTask->m_entryGun[1][1].pattern, 1);
    EXPECT_LT(frames(0, 1), 1);
    RunInt("push 1\npush \"SHOT\"\ncall sysStopLED");
    EXPECT_EQ(frames(1, 1), 0);
#if !PX_DEBUG
    // A name the table lacks: release starts nothing (the debug configuration stops).
    RunInt("push 0\npush \"NO_SUCH_EVENT\"\ncall sysStartLED");
    EXPECT_LT(frames(0, 0), 1);
    EXPECT_LT(frames(0, 1), 1);
#endif

    RunInt("push 0\ncall movPlay");   // no movie manager: only the lamps
    EXPECT_EQ(frames(0, 0), 60);
    EXPECT_EQ(frames(1, 0), 60);
    RunInt("push 0\ncall movRelease");
    EXPECT_EQ(frames(0, 0), 0);
    EXPECT_EQ(frames(1, 0), 0);
    std::filesystem::remove_all(dir);
}

// ---- hidden commands -----------------------------------------------------------------------

namespace {
// Presses: 'T' trigger of player 0, 't' of player 1, 'S' side button of
// player 0, 'B' trigger and side button together, '.' nothing held.
void Feed(const std::string& frames)
{
    for (char c : frames) {
        g_guns = Guns{};
        g_guns.shot[0] = c == 'T' || c == 'B';
        g_guns.shot[1] = c == 't';
        g_guns.sw[0] = c == 'S' || c == 'B';
        InputTips();
    }
}
}  // namespace

TEST_F(GameMgrTest, HiddenCommand)
{
    const std::pair<const char*, bool> cases[] = {
        {"S.T.T.T.T.T.S.", true},
        {"T.T.S.T.T.T.T.T.S.", true},       // after earlier presses
        {"S.T.T.T.TtT.S.", false},          // the second trigger without a release counts once
        {"S.T.T.T.T.B.S.", true},           // both held: a trigger
        {"S.T.T.T.T.S.", false},
        {"SSSS.T.T.T.T.T.S.", true},
    };
    for (const auto& [frames, want] : cases) {
        InitTips();
        Feed(frames);
        EXPECT_EQ(bool(CheckTips(TIP_SCORE)), want) << frames;
    }
    const std::string kept(g_TipBuf, TIP_BUF_SIZE);
    Feed("T.S.T.");
    EXPECT_EQ(std::string(g_TipBuf, TIP_BUF_SIZE), kept);   // nothing recorded after the command
    EXPECT_TRUE(CheckTips(TIP_SCORE));
    EXPECT_TRUE(CheckCommand("TS"));
    EXPECT_FALSE(CheckCommand("STTTTTSSSSSSSSSSS"));   // longer than the history
}

TEST_F(GameMgrTest, PlayEndResetsTheHiddenCommand)
{
    InitTips();
    Feed("S.T.T.T.T.T.S.");
    ASSERT_TRUE(CheckTips(TIP_SCORE));
    tasks_.reset();
    EXPECT_TRUE(CheckTips(TIP_NONE));
}

TEST_F(GameMgrTest, SoundNativesPlayByNameAndRefuseUnknownNames)
{
    const PxSint32 played = RunInt("push \"SND_E_FS_SAND\"\ncall PlaySE");
    EXPECT_TRUE(sndHandle(played).is_valid());
    const PxSint32 ex = RunInt("push \"SND_E_FS_SAND\"\npush 0.5\npush 0\ncall sndPlayEx");
    EXPECT_TRUE(sndHandle(ex).is_valid());
    EXPECT_NE(ex, played);   // a second port
    EXPECT_FALSE(sndHandle(RunInt("push \"NO_SUCH_SOUND\"\ncall sndPlay")).is_valid());
    EXPECT_EQ(RunInt("push " + std::to_string(ex) + "\npush 10\npush 0.0\ncall sndFade"), 0);
    EXPECT_EQ(RunInt("push " + std::to_string(played) + "\ncall sndStop"), 0);
    EXPECT_EQ(RunInt("push 2\ncall sndLoadStageBank"), 0);   // "Stage_3.cbc" is not in the tree: refused, nothing kept
}

// Volumes a script passes as the float may hold: one that is not a number is
// silence, one past full is full, and the stream's level stays in its range.
TEST_F(GameMgrTest, SoundNativesTakeAnyVolumeAndKeepTheLevelInRange)
{
    const struct {
        const char* volume;
        PxSint32 played, faded;   // the stream's level after the play and after a fade of no frames
    } rows[] = {
        {"nan", -960, -960}, {"-nan", -960, -960}, {"inf", 0, 0},       {"1e39", 0, 0},       {"3e38", 0, 0},
        {"-inf", -960, -960}, {"-3e38", -960, -960}, {"1e-45", -960, -960}, {"-0.0", -960, -960}, {"1.0", 0, 0},
    };
    for (const auto& r : rows) {
        const sndHandle h(RunInt(std::string("push \"SND_BGM_03_ADX\"\npush ") + r.volume + "\npush 0\ncall sndPlayEx"));
        ASSERT_TRUE(h.is_valid()) << r.volume;
        ASSERT_EQ(h.category, 0u);   // the first ports of the sound library are the music's
        EXPECT_EQ(TkAdxVolumeDirectGet(PxSint32(h.port), -1), r.played) << r.volume;
        RunInt("push " + std::to_string(h.value) + "\npush 0\npush " + r.volume + "\ncall sndFade");
        EXPECT_EQ(TkAdxVolumeDirectGet(PxSint32(h.port), -1), r.faded) << r.volume;
        RunInt("push " + std::to_string(h.value) + "\ncall sndStop");
    }
}
