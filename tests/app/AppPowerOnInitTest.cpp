#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "DvDPrint.h"
#include "LEDTask.h"
#include "StartUpFixture.h"

#include <cstring>

namespace {

struct PowerOnFixture : StartUpFixture {
    void SetUp() override
    {
        StartUpFixture::SetUp();
        bHaveJvs = 0;   // no board: phase 2 does not wait for it
        bTestMode = 0;
        ConfigMgr_Init(1360, 768);
        ctrl = new CModeCtrl(system_, MainModeInitFuncTbl, MAINMODE_ADVER);
        AppPowerOnInitSetHooks(nullptr);
    }
    void TearDown() override
    {
        AppPowerOnInitSetHooks(nullptr);
        bTestMode = 0;
        StartUpFixture::TearDown();
    }
    CModeCtrl* ctrl = nullptr;
};

PxSint32 g_shaderCalls;
PxSint32 g_lightCalls;

}  // namespace

TEST_F(PowerOnFixture, LayoutAndTextAt1360x768)
{
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    const AppPowerOnInitExecParam& p = AppPowerOnInitGetParam();
    EXPECT_EQ(p.m_CharaSizeX, 17);
    EXPECT_EQ(p.m_CharaSizeY, 32);
    const AppPowerOnInitText& t = AppPowerOnInitGetText();
    EXPECT_EQ(t.x, 493);
    EXPECT_EQ(t.y, 320);
    EXPECT_STREQ(t.line[0], "SYSTEM INITIALIZING... \\");
    EXPECT_STREQ(t.line[1], "PHASE:2/12");
    EXPECT_STREQ(t.line[2], "PROGRESS...  0/100");
    // On the debug print in 17 x 32 cells, white, two cells apart.
    EXPECT_EQ(DvDPrintGetWidth(), 17);
    EXPECT_EQ(DvDPrintGetHeight(), 32);
    EXPECT_EQ(DvDPrintGetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(DvSystemRunning::Printed(), (std::vector<DvPrintedText>{{493, 320, "SYSTEM INITIALIZING... \\"},
                                                                     {493, 384, "PHASE:2/12"},
                                                                     {493, 448, "PROGRESS...  0/100"}}));
}

TEST_F(PowerOnFixture, PhasesWaitOnlyWhereTheyMust)
{
    WriteBanksOfTypes({0, 1});
    static const AppPowerOnInitHooks hooks = {
        nullptr,
        [] { return ++g_shaderCalls >= 2 ? 100 : 50; },
        nullptr,
        [] { return ++g_lightCalls * 40 > 100 ? 100 : g_lightCalls * 40; },
        nullptr,
        nullptr,
    };
    g_shaderCalls = g_lightCalls = 0;
    AppPowerOnInitSetHooks(&hooks);
    const PxSint32 before = VlTask::GetTaskNumber();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);            // phase 1 waits one frame
    EXPECT_EQ(AppPowerOnInitExec(1), 5);            // 2, 3, 4 fall through; the shader build is at 50 %
    EXPECT_STREQ(AppPowerOnInitGetText().line[2], "PROGRESS... 50/100");
    EXPECT_EQ(AppPowerOnInitExec(5), 8);            // built; the lighting files are at 40 %
    EXPECT_EQ(AppPowerOnInitExec(8), 8);            // 80 %
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppPowerOnInitExec(8), -1);           // the last file: LED and lamp tasks, banks, done
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(AppPowerOnInitGetText().line[1], "PHASE:0/12");
    EXPECT_EQ(VlTask::GetTaskNumber(), before + 2);
#if PX_DEBUG
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 92);    // types 0, 2 and 1 queued and flushed
#else
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 0);     // the release start-up queues no banks
#endif
}

TEST_F(PowerOnFixture, TestModeRunEndsAfterTheConfigurationDevice)
{
    bTestMode = 1;
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), -1);
    EXPECT_STREQ(AppPowerOnInitGetText().line[1], "PHASE:0/3");
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 0);
}

TEST_F(PowerOnFixture, OutOfRangePhasesOnlyDrawTheText)
{
    const PxSint32 before = VlTask::GetTaskNumber();
    EXPECT_EQ(AppPowerOnInitExec(10), 10);
    EXPECT_EQ(AppPowerOnInitExec(-3), -3);
    EXPECT_EQ(VlTask::GetTaskNumber(), before);
}
