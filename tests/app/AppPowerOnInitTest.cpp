#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "DvDPrint.h"
#include "LEDTask.h"
#include "Object/IniFileDecl.h"
#include "StartUpFixture.h"
#include "mode/damageconfig.h"

#include <climits>
#include <cstring>
#include <unistd.h>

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
        _singleton<DamageConfig>::destroy();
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
    EXPECT_EQ(VlTask::GetTaskNumber(), before + 3);   // the lighting scene task, the LED and lamp tasks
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

TEST_F(PowerOnFixture, ParameterFilesAndDamageTableComeFromTheProgramTree)
{
    // The program's tree: bin/ (where it works) beside fs/.
    const std::filesystem::path tree = dir_ / "tree";
    std::filesystem::create_directories(tree / "bin");
    std::filesystem::create_directories(tree / "fs" / "ObjInit");
    std::filesystem::create_directories(tree / "fs" / "ipd");
    std::ofstream(tree / "fs" / "ObjInit" / "Tank.oni") << "[Params]\nMaxHP=250\n";
    std::ofstream(tree / "fs" / "ipd" / "enemy.ipd") << "[M01_GUN]\ndamage=2\n";
    WriteBanksOfTypes({0, 1});
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((tree / "bin").c_str()), 0);
    out_.Clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    // The initial shader build waits a frame the first time it runs; the
    // lighting scene task reads one of its 500 files a frame.
    PxSint32 phase = AppPowerOnInitExec(1);
    for (int frame = 0; (phase == 5 || phase == 8) && frame < 600; ++frame) phase = AppPowerOnInitExec(phase);
    EXPECT_EQ(phase, -1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(IniFileDecl::g_IniFile_Tank.MaxHP, 250.0f);
    EXPECT_EQ(IniFileDecl::g_IniFile_Tank.MaxHPLeftGun, 100.0f);
    EXPECT_EQ(IniFileDecl::g_IniFile_Common.ScoreContinue, 1);
    const _tPLAYER_DAMAGE* gun = _singleton<DamageConfig>::instance()->getDamage("M01_GUN");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->paDamage[0], 2.0f);
#if PX_DEBUG
    // The parameter files first, then the damage table.
    const std::string& log = out_.Text();
    const size_t start = log.find(")Load IniFileDecl.\n"), done = log.find(")Load IniFileDecl Done.\n"),
                 ipd = log.find("LOAD IPD: start loading... (./../fs/ipd/enemy.ipd)\n");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(done, std::string::npos) << log;
    ASSERT_NE(ipd, std::string::npos) << log;
    EXPECT_LT(start, done);
    EXPECT_LT(done, ipd);
#endif
}
