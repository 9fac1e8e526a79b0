#include "AppPowerOnInit.h"
#include "AppServices.h"
#include "DvDPrint.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "LEDTask.h"
#include "Object/IniFileDecl.h"
#include "StartUpFixture.h"
#include "fnr/npFactory.h"
#include "harw/DvQnTexture.h"
#if PX_DEBUG
#include "ExecOpt.h"
#endif
#include "mode/damageconfig.h"

#include <climits>
#include <sys/stat.h>
#include <cstring>
#include <unistd.h>

namespace {

// Each test works in bin/ of a program tree of its own, which holds only what
// the test puts in its fs/.
struct PowerOnFixture : StartUpFixture {
    void SetUp() override
    {
        StartUpFixture::SetUp();
        tree_ = dir_ / "tree";
        std::filesystem::create_directories(tree_ / "bin");
        std::filesystem::create_directories(tree_ / "fs");
        bHaveJvs = 0;   // no board: phase 2 does not wait for it
        bTestMode = 0;
        ConfigMgr_Init(1360, 768);
        ctrl = new CModeCtrl(system_, MainModeInitFuncTbl, MAINMODE_ADVER);   // its mode's layouts from the sample tree
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir((tree_ / "bin").c_str()), 0);
        AppPowerOnInitSetHooks(nullptr);
        _singleton<npFactory>::destroy();   // the release preload's factory starts with no table
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(cwd_), 0);
        AppPowerOnInitSetHooks(nullptr);
        _singleton<npFactory>::destroy();
        _singleton<DamageConfig>::destroy();
        bTestMode = 0;
        StartUpFixture::TearDown();
    }
    CModeCtrl* ctrl = nullptr;
    std::filesystem::path tree_;
    char cwd_[PATH_MAX] = {};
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

// At 640x480 (class 1) the start-up text has 30 rows of 8 x 16 cells; the
// spinner turns through its four characters, one a call.
TEST_F(PowerOnFixture, LayoutAt640x480AndTheSpinner)
{
    ConfigMgr_Init(640, 480);
    ASSERT_EQ(ConfigMgr_GetScreenRatio(), 1);
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    const AppPowerOnInitExecParam& p = AppPowerOnInitGetParam();
    EXPECT_EQ(p.m_CharaScreenY, 30);
    EXPECT_EQ(p.m_CharaSizeX, 8);
    EXPECT_EQ(p.m_CharaSizeY, 16);
    EXPECT_EQ(AppPowerOnInitGetText().x, 232);
    EXPECT_EQ(AppPowerOnInitGetText().y, 208);
    std::string spinner(1, AppPowerOnInitGetText().line[0][23]);
    for (int i = 0; i < 4; ++i) {
        AppPowerOnInitExec(12);
        spinner += AppPowerOnInitGetText().line[0][23];
    }
    EXPECT_EQ(spinner, "\\|/-\\");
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
#if PX_DEBUG
    EXPECT_STREQ(AppPowerOnInitGetText().line[2], "PROGRESS... 50/100");
#else
    EXPECT_STREQ(AppPowerOnInitGetText().line[2], "PROGRESS... 25/100");   // the release shows it halved
#endif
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

// The connect mode runs the phases again after the power-on (the debug
// configuration's first row): the tasks made once stay the ones there are.
TEST_F(PowerOnFixture, PhasesRunAgainKeepTheTasksMadeOnce)
{
    WriteBanksOfTypes({0, 1, 2});
    static const AppPowerOnInitHooks hooks = {[] { return 100; }, nullptr, [] { return 100; }, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    const PxSint32 before = VlTask::GetTaskNumber();
    testing::internal::CaptureStdout();
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(AppPowerOnInitExec(0), 1) << run;
        EXPECT_EQ(AppPowerOnInitExec(1), -1) << run;
        EXPECT_EQ(VlTask::GetTaskNumber(), before + 3) << run;   // the lighting scene, LED and lamp tasks
    }
    testing::internal::GetCapturedStdout();
    EXPECT_NE(g_pLEDTask, nullptr);
}

// The default texture filtering set by the last phase: trilinear only for the
// effect viewer and capture runs of the debug configuration.
TEST_F(PowerOnFixture, TextureFilteringDefaultFollowsTheViewerOptions)
{
    WriteBanksOfTypes({0, 1, 2});
    static const AppPowerOnInitHooks hooks = {[] { return 100; }, nullptr, [] { return 100; }, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
#if PX_DEBUG
    char prog[] = "shooter", option[] = "-FNRCAPTURE";
    char* argv[] = {prog, option};
    ExecOpt_Init(2, argv);
    const PxBool before = 0, expected = 1;
#else
    const PxBool before = 1, expected = 0;
#endif
    DvQnSetTexMapDefaultTriLinear(before);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(DvQnGetTexMapDefaultTriLinear(), expected);
#if PX_DEBUG
    ExecOpt_Clear();
#endif
    DvQnSetTexMapDefaultTriLinear(0);
}

TEST_F(PowerOnFixture, TestModeRunEndsAfterTheConfigurationDevice)
{
    bTestMode = 1;
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), -1);
    EXPECT_STREQ(AppPowerOnInitGetText().line[1], "PHASE:0/3");
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 0);
}

// With JVS hardware the first call asks the board to start and, in a
// test-mode run, marks the arcade context; phase 2 waits until the board
// runs, then enables JVS and goes on (a test-mode run ends there).
TEST_F(PowerOnFixture, WithJvsHardwarePhaseTwoWaitsForTheBoard)
{
    static const JvsMgrAppHooks hooks = {AppCheckJvsHave, AppSetJvsEnable, AppCheckJvsEnable, AppIsTestModeRun};
    JvsMgr_SetAppHooks(&hooks);
    static const AppPowerOnInitHooks power = {[] { return 50; }, nullptr, nullptr, nullptr, nullptr};
    AppPowerOnInitSetHooks(&power);
    for (const PxUint32 testRun : {0u, 1u}) {
        SCOPED_TRACE(testRun);
        PxArcadeServerResetForTest();
        bHaveJvs = 1;
        bEnableJvs = 0;
        bTestMode = testRun;
        EXPECT_EQ(AppPowerOnInitExec(0), 1);
        EXPECT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_RUNNING) << "the board asked to start";
        EXPECT_EQ(PxArcadeServerGetSharedContext()->m_bTestMode, testRun);
        // The board not running yet.
        PxArcadeServerResetForTest();
        EXPECT_EQ(AppPowerOnInitExec(1), 2);
        EXPECT_EQ(AppPowerOnInitExec(2), 2);
        EXPECT_STREQ(AppPowerOnInitGetText().line[1], testRun ? "PHASE:3/3" : "PHASE:3/12");
        EXPECT_EQ(bEnableJvs, 0u);
        PxArcadeServerInitialize();
        EXPECT_EQ(AppPowerOnInitExec(2), testRun ? -1 : 5);
        EXPECT_EQ(bEnableJvs, 1u);
    }
    PxArcadeServerFinish();
    PxArcadeServerResetForTest();
    JvsMgr_SetAppHooks(nullptr);
    bHaveJvs = 0;
    bEnableJvs = 0;
}

TEST_F(PowerOnFixture, OutOfRangePhasesOnlyDrawTheText)
{
    const PxSint32 before = VlTask::GetTaskNumber();
    EXPECT_EQ(AppPowerOnInitExec(12), 12);
    EXPECT_EQ(AppPowerOnInitExec(-3), -3);
#if PX_DEBUG
    EXPECT_EQ(AppPowerOnInitExec(10), 10);
#endif
    EXPECT_EQ(VlTask::GetTaskNumber(), before);
}

TEST_F(PowerOnFixture, ParameterFilesAndDamageTableComeFromTheProgramTree)
{
    const std::filesystem::path& tree = tree_;
    std::filesystem::create_directories(tree / "fs" / "ObjInit");
    std::filesystem::create_directories(tree / "fs" / "ipd");
    std::ofstream(tree / "fs" / "ObjInit" / "Tank.oni") << "[Params]\nMaxHP=250\n";
    std::ofstream(tree / "fs" / "ipd" / "enemy.ipd") << "[M01_GUN]\ndamage=2\n";
    WriteBanksOfTypes({0, 1});
    out_.Clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    // The initial shader build waits a frame the first time it runs; the
    // lighting scene task reads one of its 500 files a frame.
    PxSint32 phase = AppPowerOnInitExec(1);
    for (int frame = 0; (phase == 5 || phase == 8) && frame < 600; ++frame) phase = AppPowerOnInitExec(phase);
    EXPECT_EQ(phase, -1);
    testing::internal::GetCapturedStdout();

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

#if !PX_DEBUG
// The release start-up's own phases, in a program tree: bin/ (where it works)
// beside fs/ with its script and compiled-shader directories.
#include "BriAsm.h"
#include "BriFileLoader.h"
#include "CompiledShaderLoader.h"
#include "DvQnShader.h"
#include "FrameRateMgr.h"

namespace {

struct ReleasePowerOnFixture : PowerOnFixture {
    void SetUp() override
    {
        PowerOnFixture::SetUp();
        const BriAsmResult bin = BriAssemble("push 1\npop\n");
        ASSERT_TRUE(bin.ok) << bin.error;
        script_ = bin.image;
        g_effects = g_effectCalls = 0;
    }
    void TearDown() override
    {
        BriFileLoader::FreeFileBuffer();
        _singleton<CompiledShaderLoader>::destroy();
        FrameRateMgr_Finish();
        PowerOnFixture::TearDown();
    }
    // A compiled script at fs/kalvret/<rel>.
    void Script(const std::string& rel)
    {
        const std::filesystem::path p = tree_ / "fs" / "kalvret" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(script_.data()),
                                                 std::streamsize(script_.size()));
    }
    void Touch(const std::filesystem::path& rel)
    {
        std::filesystem::create_directories((tree_ / rel).parent_path());
        std::ofstream(tree_ / rel) << "x";
    }
    // Each call draws three lines; the phase text of the last call.
    static std::string PhaseText() { return AppPowerOnInitGetText().line[1]; }
    static std::string ProgressText() { return AppPowerOnInitGetText().line[2]; }

    std::vector<PxUint8> script_;
    static inline PxSint32 g_effects = 0, g_effectCalls = 0;
};

PxSint32 g_buildSteps;
// The initial shader build: 51 % for two frames, then ready.
PxSint32 BuildAt51ThenReady() { return ++g_buildSteps > 2 ? 100 : 51; }
PxSint32 BuildReady() { return 100; }
PxSint32 LightingDone() { return 100; }
// g_effects effects, one a call.
PxSint32 PreloadOneEffect()
{
    ++ReleasePowerOnFixture::g_effectCalls;
    return ReleasePowerOnFixture::g_effectCalls >= ReleasePowerOnFixture::g_effects
               ? 100
               : ReleasePowerOnFixture::g_effectCalls * 100 / ReleasePowerOnFixture::g_effects;
}

}  // namespace

TEST_F(ReleasePowerOnFixture, NoScriptAnywhereLoadsNothingAndShowsEveryPhase)
{
    static const AppPowerOnInitHooks hooks = {BuildAt51ThenReady, nullptr, LightingDone, nullptr, PreloadOneEffect};
    AppPowerOnInitSetHooks(&hooks);
    g_buildSteps = 0;
    g_effects = 3;
    std::filesystem::create_directories(tree_ / "fs" / "kalvret" / "jp" / "stage1");
    Touch("fs/kalvret/jp/stage1/notes.txt");
    Touch("fs/kalvret/jp/startup.bribin.bak");
    Touch("fs/kalvret/play/startup.bribin");   // outside the six directories
    out_.Clear();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    // Phases 2, 3 and 4 do not wait: no script, so the parameter files at once.
    EXPECT_EQ(AppPowerOnInitExec(1), 5);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briTotalCount, 0);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briCount, 0);
    EXPECT_TRUE(_singleton<DamageConfig>::exists());
    ASSERT_NE(BriFileLoader::LoadedFileMap_, nullptr);
    EXPECT_TRUE(BriFileLoader::LoadedFileMap_->empty());
    EXPECT_EQ(PhaseText(), "PHASE:6/12");
    EXPECT_EQ(ProgressText(), "PROGRESS... 25/100") << "the build's 51 % halved";
    EXPECT_EQ(AppPowerOnInitExec(5), 5);
    // Built: no compiled-shader directory, lighting done, the LED and lamp
    // tasks, then the first effect.
    const PxSint32 before = VlTask::GetTaskNumber();
    EXPECT_EQ(AppPowerOnInitExec(5), 11);
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    EXPECT_EQ(VlTask::GetTaskNumber(), before + 3);   // the lighting scene task, the LED and lamp tasks
    EXPECT_EQ(PhaseText(), "PHASE:12/12");
    EXPECT_EQ(ProgressText(), "PROGRESS... 33/100");
    EXPECT_EQ(AppPowerOnInitExec(11), 11);
    EXPECT_EQ(ProgressText(), "PROGRESS... 66/100");
    EXPECT_EQ(AppPowerOnInitExec(11), -1);
    EXPECT_EQ(g_effectCalls, 3) << "one effect a frame";
    EXPECT_EQ(PhaseText(), "PHASE:0/12");
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 0) << "no banks at the release power-on";
    const std::string& log = out_.Text();
    EXPECT_EQ(log.find(".bribin\n"), std::string::npos) << log;
    const size_t preloading = log.find("Effect preloading..."), done = log.find("done\n");
    ASSERT_NE(preloading, std::string::npos) << log;
    ASSERT_NE(done, std::string::npos) << log;
    EXPECT_LT(preloading, done);
}

TEST_F(ReleasePowerOnFixture, TwentyFiveScriptsLoadTenAFrameIntoTheLoadersPool)
{
    static const AppPowerOnInitHooks hooks = {BuildAt51ThenReady, nullptr, LightingDone, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    g_buildSteps = 0;
    // Five in jp/ itself, ten in stage1/, ten in stage5/; stage2/ to stage4/ missing.
    for (int i = 0; i < 25; ++i) {
        const char* dir = i < 5 ? "" : i < 15 ? "stage1/" : "stage5/";
        char name[32];
        std::snprintf(name, sizeof name, "s%02d.bribin", i);
        Script(std::string("jp/") + dir + name);
    }
    Touch("fs/kalvret/jp/stage1/s99.txt");
    out_.Clear();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), 4);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briTotalCount, 25);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briCount, 10);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briFileList.size(), 15u);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briFileList.front(), "./jp/stage1/s10.bribin");
    EXPECT_EQ(PhaseText(), "PHASE:5/12");
    EXPECT_EQ(ProgressText(), "PROGRESS... 40/100");
    EXPECT_FALSE(_singleton<DamageConfig>::exists()) << "the parameter files wait for the scripts";
    EXPECT_EQ(AppPowerOnInitExec(4), 4);
    EXPECT_EQ(ProgressText(), "PROGRESS... 80/100");
    EXPECT_EQ(AppPowerOnInitExec(4), 5);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briCount, 25);
    EXPECT_TRUE(AppPowerOnInitGetParam().m_briFileList.empty());
    EXPECT_TRUE(_singleton<DamageConfig>::exists());

    // Every script is in the pool under the name a stage hands the loader,
    // and a later load of it reads no file.
    ASSERT_NE(BriFileLoader::LoadedFileMap_, nullptr);
    EXPECT_EQ(BriFileLoader::LoadedFileMap_->size(), 25u);
    for (const char* name : {"./jp/s00.bribin", "./jp/stage1/s05.bribin", "./jp/stage5/s24.bribin"})
        EXPECT_EQ(BriFileLoader::LoadedFileMap_->count(name), 1u) << name;
    const std::string& log = out_.Text();
    EXPECT_NE(log.find("./../fs/kalvret/jp/s00.bribin\n"), std::string::npos) << log;
    EXPECT_NE(log.find("./../fs/kalvret/jp/stage5/s24.bribin\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("s99"), std::string::npos) << log;
    out_.Clear();
    const BriFile again = BriFileLoader::LoadFile("./jp/stage1/s05.bribin");
    EXPECT_NE(again.Header_, nullptr);
    EXPECT_EQ(out_.Text().find("File Loading.."), std::string::npos) << out_.Text();
}

TEST_F(ReleasePowerOnFixture, PrecompiledShadersRegisterOneAFrame)
{
    static const AppPowerOnInitHooks hooks = {BuildReady, nullptr, LightingDone, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    Touch("fs/compiled/qnstdshader_0123456789abcdef0011223344556677.vert");
    Touch("fs/compiled/qnstdshader_ffffffff000000000000000000000001.vert");
    Touch("fs/compiled/qnstdshader_00000000000000000000000000000000.vert");   // the first by name
    Touch("fs/compiled/a.vert");
    Touch("fs/compiled/qnstdshader_0123456789abcdef0011223344556677.frag");
    QNS_SHADER_CONFIG config;
    qnSetUpShaderConfigBasicGL(&config);
    ASSERT_EQ(DvQnShaderConfigure(&config, 16), 0);
    const Sint32 profiles = qnGetCurrentShaderProfileNumberGL();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    // The scan at the end of phase 5; phase 6 registers the first name.
    EXPECT_EQ(AppPowerOnInitExec(1), 6);
    ASSERT_TRUE(_singleton<CompiledShaderLoader>::exists());
    const CompiledShaderLoader* loader = _singleton<CompiledShaderLoader>::instance();
    EXPECT_EQ(loader->m_foundCount, 3u) << "a.vert and the .frag are not shader names";
    EXPECT_EQ(loader->m_registeredCount, 1u);
    ASSERT_EQ(loader->m_shaderNames.size(), 2u);
    // The name's words from the last eight digits to the first.
    const QNS_SHADER_NAME& next = loader->m_shaderNames.front();
    EXPECT_EQ(Uint32(next.low), 0x44556677u);
    EXPECT_EQ(Uint32(next.low >> 32), 0x00112233u);
    EXPECT_EQ(Uint32(next.high), 0x89abcdefu);
    EXPECT_EQ(Uint32(next.high >> 32), 0x01234567u);
    EXPECT_EQ(PhaseText(), "PHASE:7/12");
    EXPECT_EQ(ProgressText(), "PROGRESS... 67/100");   // 51 + 50 x 1 / 3
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), profiles + 1) << "one name registered a frame";
    EXPECT_EQ(AppPowerOnInitExec(6), 6);
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), profiles + 2);
    EXPECT_EQ(ProgressText(), "PROGRESS... 84/100");
    // ffffffff read without sign: the last word.
    ASSERT_EQ(loader->m_shaderNames.size(), 1u);
    EXPECT_EQ(Uint32(loader->m_shaderNames.front().high >> 32), 0xFFFFFFFFu);
    EXPECT_EQ(Uint32(loader->m_shaderNames.front().low), 1u);
    // The last name: built, the loader deleted, on to the end in this call.
    EXPECT_EQ(AppPowerOnInitExec(6), -1);
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), profiles + 3);
    DvQnShaderRelease();
}

// Names still pending from an earlier scan are registered first: the end of
// phase 5 scans the directory only when the loader has none pending.
TEST_F(ReleasePowerOnFixture, NamesStillPendingAreNotScannedAgain)
{
    static const AppPowerOnInitHooks hooks = {BuildReady, nullptr, LightingDone, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    const std::filesystem::path earlier = dir_ / "earlier";
    std::filesystem::create_directories(earlier);
    std::ofstream(earlier / "qnstdshader_00000000000000020000000000000001.vert") << "x";
    Touch("fs/compiled/qnstdshader_0123456789abcdef0011223344556677.vert");
    Touch("fs/compiled/qnstdshader_ffffffff000000000000000000000001.vert");
    CompiledShaderLoaderScan(earlier.c_str());
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(5), -1) << "the one pending name, then on to the end";
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    EXPECT_EQ(AppPowerOnInitExec(5), 6) << "none pending now: the directory's two names";
    EXPECT_EQ(_singleton<CompiledShaderLoader>::instance()->m_foundCount, 2u);
}

// A second power-on (the connect mode's) counts its scripts from 0 again;
// its progress reads 100 x 10 / 12.
TEST_F(ReleasePowerOnFixture, ASecondPowerOnCountsItsScriptsAfresh)
{
    static const AppPowerOnInitHooks hooks = {BuildReady, nullptr, LightingDone, nullptr, [] { return 100; }};
    AppPowerOnInitSetHooks(&hooks);
    for (int i = 0; i < 12; ++i) Script("jp/s" + std::to_string(10 + i) + ".bribin");
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(AppPowerOnInitExec(0), 1) << run;
        EXPECT_EQ(AppPowerOnInitExec(1), 4) << run;
        EXPECT_EQ(AppPowerOnInitGetParam().m_briCount, 10) << run;
        EXPECT_EQ(ProgressText(), "PROGRESS... 83/100") << run;
        EXPECT_EQ(AppPowerOnInitExec(4), -1) << run;
    }
}

// The particle preload ends only above 99.
TEST_F(ReleasePowerOnFixture, EffectPreloadWaitsAt99)
{
    static const AppPowerOnInitHooks hooks = {BuildReady, nullptr, LightingDone, nullptr,
                                              [] { return ++g_effectCalls == 1 ? 99 : 100; }};
    AppPowerOnInitSetHooks(&hooks);
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), 11);
    EXPECT_EQ(ProgressText(), "PROGRESS... 99/100");
    EXPECT_EQ(AppPowerOnInitExec(11), -1);
}

// Entries named like scripts that are no files (a directory, a pipe) are not
// scripts; a pipe named like a compiled shader gives a name whose build finds
// no file. The start-up neither stops nor waits on them.
TEST_F(ReleasePowerOnFixture, ScriptAndShaderNamesThatAreNoFilesDoNotStopTheStartUp)
{
    static const AppPowerOnInitHooks hooks = {BuildReady, nullptr, LightingDone, nullptr, [] { return 100; }};
    AppPowerOnInitSetHooks(&hooks);
    Script("jp/real.bribin");
    std::filesystem::create_directories(tree_ / "fs" / "kalvret" / "jp" / "dir.bribin");
    std::filesystem::create_directories(tree_ / "fs" / "compiled");
    ASSERT_EQ(mkfifo((tree_ / "fs" / "kalvret" / "jp" / "pipe.bribin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((tree_ / "fs" / "compiled" / "qnstdshader_0123456789abcdef0011223344556677.vert").c_str(), 0600),
              0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), -1);
    EXPECT_EQ(AppPowerOnInitGetParam().m_briTotalCount, 1);
    ASSERT_NE(BriFileLoader::LoadedFileMap_, nullptr);
    EXPECT_EQ(BriFileLoader::LoadedFileMap_->count("./jp/real.bribin"), 1u);
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    testing::internal::GetCapturedStdout();
}

TEST_F(ReleasePowerOnFixture, AnEmptyCompiledShaderDirectoryBuildsOnceAndGoesOn)
{
    static const AppPowerOnInitHooks hooks = {BuildReady, nullptr, [] { return 50; }, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    std::filesystem::create_directories(tree_ / "fs" / "compiled");
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitExec(1), 8) << "phases 5, 6 and 7 in one call";
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    EXPECT_EQ(ProgressText(), "PROGRESS... 50/100");
}

TEST_F(ReleasePowerOnFixture, SkippedFramesAdvanceThePhasesButNotTheText)
{
    static const AppPowerOnInitHooks hooks = {BuildAt51ThenReady, nullptr, LightingDone, nullptr, nullptr};
    AppPowerOnInitSetHooks(&hooks);
    g_buildSteps = 0;
    FrameRateMgr_InitVideoRate();
    EXPECT_EQ(AppPowerOnInitExec(0), 1);
    EXPECT_EQ(AppPowerOnInitGetParam().m_Counter, 1);
    EXPECT_EQ(AppPowerOnInitGetText().line[0], std::string("SYSTEM INITIALIZING... \\"));
    render_->NextFrame();
    FrameRateMgr_SetSkipFrames(1);
    EXPECT_EQ(AppPowerOnInitExec(1), 5);
    EXPECT_EQ(AppPowerOnInitGetParam().m_Counter, 1) << "the spinner stands";
    EXPECT_EQ(PhaseText(), "PHASE:2/12") << "the text of the last drawn frame";
    EXPECT_TRUE(DvSystemRunning::Printed().empty());
    render_->NextFrame();
    FrameRateMgr_SetSkipFrames(0);
    EXPECT_EQ(AppPowerOnInitExec(5), 5);
    EXPECT_EQ(AppPowerOnInitGetParam().m_Counter, 2);
    EXPECT_EQ(AppPowerOnInitGetText().line[0], std::string("SYSTEM INITIALIZING... |"));
    EXPECT_EQ(DvSystemRunning::Printed().size(), 3u);
}
#endif
