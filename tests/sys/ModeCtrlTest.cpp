#include "AppServices.h"
#include "DvDPrint.h"
#include "DvSystemRunning.h"
#include "ModeCtrl.h"
#include "PowerOnTimer.h"
#include "PxError.h"
#include "PxTimer.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_created;

class ModeTask : public VlTask {
public:
    explicit ModeTask(VlTask* parent) : VlTask(parent) {}
};

VlTask* CreateFor(const char* name)
{
    g_created.push_back(name);
    return new ModeTask(ModeCtrl);
}

struct ModeFixture : ::testing::Test {
    void SetUp() override
    {
        previous = PxClockSetSource(&clock);
        PxTimerInitialize(nullptr);
        InitPowerOnTimer();
        _pxErrorSystemInit();
        g_created.clear();
        saved.assign(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
        ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] { return CreateFor("JVS_CON"); });
        ModeCtrl_SetCreator(MAINMODE_ADVER, [] { return CreateFor("ADVER"); });
        ModeCtrl_SetCreator(MAINMODE_GAME, [] { return CreateFor("GAME"); });
        ModeCtrl_SetCreator(MAINMODE_PRELOAD, [] { return CreateFor("PRELOAD"); });
        ModeCtrl_SetPowerOnInit(nullptr);
    }
    void TearDown() override
    {
        delete system;
        std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
        PxClockSetSource(previous);
    }
    void Frame()
    {
        system->ExecPre();
        system->ExecMain();
        system->ExecDraw();
        system->ExecPost();
        system->ExecCleanUp();
    }
    VlTaskSystem* system = new VlTaskSystem;
    PxFakeClock clock;
    PxClockSource* previous = nullptr;
    std::vector<INITFUNCTBL_TYPE> saved;
};

}  // namespace

TEST_F(ModeFixture, ChangeTakesTwoFramesAndIsLogged)
{
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, -1);
    EXPECT_EQ(ModeCtrl, ctrl);
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_JVS_CON);
    EXPECT_EQ(g_created, (std::vector<std::string>{"JVS_CON"}));
    VlTask* first = ctrl->pMode;
    ASSERT_NE(first, nullptr);
    Frame();
    clock.Advance(65 * 1000000ull);
    ctrl->SetNextMode(MAINMODE_GAME);
    testing::internal::CaptureStderr();
    Frame();   // frame N: the old subtree dies
    EXPECT_EQ(ctrl->pMode, nullptr);
    EXPECT_EQ(g_created.size(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("==="), std::string::npos);
    testing::internal::CaptureStderr();
    Frame();   // frame N+1: the new mode is created in Pre and counted in Post
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_created.back(), "GAME");
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_GAME);
    EXPECT_EQ(ctrl->GetCounter(), 1);
#if PX_DEBUG
    EXPECT_NE(log.find("00000000/=== [GAME](0:01:05) ===\n"), std::string::npos) << log;
#else
    EXPECT_NE(log.find("00000000/=== [2](0:01:05) ===\n"), std::string::npos) << log;
#endif
    EXPECT_NE(log.find("AppGarbageCollectionOnce:"), std::string::npos);
}

TEST_F(ModeFixture, SecondRequestWinsAndRequestNextModeFollowsTheTable)
{
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    ctrl->SetNextMode(MAINMODE_GAME);
    ctrl->SetNextMode(MAINMODE_ADVER);
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_created.back(), "ADVER");
    ctrl->RequestNextMode();   // ADVER -> ADVER (region 0)
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_ADVER);
    EXPECT_EQ(g_created.size(), 3u);
}

TEST_F(ModeFixture, TimeOutChangesModeInTheRightPostPass)
{
    MainModeInitFuncTbl[MAINMODE_PRELOAD].time = 300;
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    for (int i = 0; i < 299; ++i) Frame();
    EXPECT_FALSE(ctrl->GetNextModeReq());
    Frame();
    EXPECT_TRUE(ctrl->GetNextModeReq());
    EXPECT_EQ(ctrl->GetModeTime(-1), 300);
}

TEST_F(ModeFixture, ModesOutsideTheTableAreRefused)
{
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_ADVER);
    testing::internal::CaptureStderr();
    ctrl->SetNextMode(MainModeTableRows);
    ctrl->SetNextMode(-1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ctrl->GetNextModeReq());
    EXPECT_NE(err.find("is not in the table"), std::string::npos);
    EXPECT_EQ(ctrl->GetModeTime(MainModeTableRows), MODE_TABLE_END);
    EXPECT_EQ(ctrl->GetModeTime(MainModeTableRows + 1), 0);
}

TEST_F(ModeFixture, DeleteMainModeKillsTheTree)
{
    new CModeCtrl(system, MainModeInitFuncTbl, -1);
    const PxSint32 before = VlTask::GetTaskNumber();
    DeleteMainMode();
    EXPECT_EQ(ModeCtrl, nullptr);
    Frame();
    EXPECT_EQ(VlTask::GetTaskNumber(), before - 2);
}

TEST(ModeCtrlIds, ObjectIdsCountFromOne)
{
    const PxUint32 a = CreateObjectId();
    const PxUint32 b = CreateObjectId();
    EXPECT_EQ(b, a + 1);
}

TEST(PowerOnTimer, ConvTime)
{
    PxUint32 d, h, m, s;
    ConvTime_dhms(&d, &h, &m, &s, 90061);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 1u);
    EXPECT_EQ(s, 1u);
    ConvTime_ms(&m, &s, 125);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 5u);
}

#if PX_DEBUG
TEST_F(ModeFixture, SelectControllerRunsThePowerOnPhasesThenTheMenu)
{
    static int calls;
    calls = 0;
    ModeCtrl_SetPowerOnInit([](PxSint32 phase) -> PxSint32 {
        ++calls;
        return phase >= 2 ? -1 : phase + 1;
    });
    auto* ctrl = new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    EXPECT_TRUE(ctrl->IsFirstInit());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(ctrl->IsFirstInit());
    EXPECT_TRUE(ctrl->IsSelecting());
    Frame();   // the menu's first frame logs the mode being left
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("=== [JVS_CON]"), std::string::npos) << log;
    EXPECT_TRUE(g_created.empty());
}
#endif

#if PX_DEBUG
TEST_F(ModeFixture, TheMenuIsDrawnInEightPixelCellsWithTheHighlightedRowMarked)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    auto* ctrl = new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    testing::internal::CaptureStderr();
    Frame();   // no power-on phases here
    Frame();   // the menu's first frame
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ctrl->IsSelecting());
    EXPECT_EQ(DvDPrintGetWidth(), 8);
    EXPECT_EQ(DvDPrintGetColor(), 0xFFFFFFFFu);
    const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
    ASSERT_EQ(printed.size(), size_t(1 + MainModeTableRows));
    EXPECT_EQ(printed[0], (DvPrintedText{320, 96, "== Mode Select =="}));
    for (PxSint32 a = 0; a < MainModeTableRows; ++a) {
        const std::string mark = a == 0 ? "->" : "  ";
        EXPECT_EQ(printed[size_t(1 + a)], (DvPrintedText{344, 112 + 16 * a, mark + " " + MainModeInitFuncTbl[a].name}));
    }
}

TEST_F(ModeFixture, SelectControllerEntersTheTestModeInATestModeRun)
{
    bTestMode = 1;
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, [] { return CreateFor("TESTMODE"); });
    ModeCtrl_SetPowerOnInit([](PxSint32 phase) -> PxSint32 { return phase >= 1 ? -1 : phase + 1; });
    auto* ctrl = new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 4; ++i) Frame();
    testing::internal::GetCapturedStderr();
    bTestMode = 0;
    EXPECT_FALSE(ctrl->IsSelecting());
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_TESTMODE);
    EXPECT_EQ(g_created, (std::vector<std::string>{"TESTMODE"}));
}
#endif
