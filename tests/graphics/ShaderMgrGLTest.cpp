// The shader manager: the primitive shaders and the standard shader built
// from the project's own sources, file programs with their option text, the
// initial build and the shader-list command.
#include "qnGLFixture.h"
#include "BankTable.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "NotAFile.h"
#include "DvQnObjectSwitch.h"
#include "DvQnShader.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "ShaderMgr.h"
#include "QmkDataTransfer.h"
#include "QmkShaderSetting.h"
#include "QmkSystem.h"
#include <vector>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Directory() hands out this string's c_str(), so it lives at namespace scope, and assigning a new
// directory ends the life of any pointer returned earlier.
std::string s_shaderDir;
// Id 1 selects the GLSL sources on "SHD+"; any other id gets "SYS+", which the fixture never
// assigns, and a directory that should not exist. Lookups through it therefore find nothing, and a
// build has to fall back on the sources.
const char* Letter(int id) { return id == 1 ? "SHD+" : "SYS+"; }
const char* Directory(int id) { return id == 1 ? s_shaderDir.c_str() : "/nonexistent/compiled/"; }

// Mounts the project's shader sources as "SHD+" for each test. Teardown goes the opposite way: the
// manager loses its server table first, then the file server closes, then the GL base class cleans
// up.
class ShaderMgrGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // again here before any server is touched.
        if (IsSkipped()) return;
        UseShaderDirectory(QN_SHADER_DIR "/");
        static const ShaderMgrFileServers servers = {Letter, Directory};
        ShaderMgrSetFileServers(&servers);
    }
    void TearDown() override
    {
        // TearDown also runs for a skipped test, whose SetUp never reached the file server.
        if (!IsSkipped()) {
            ShaderMgrSetFileServers(nullptr);
            PxFileServerFinish();
        }
        QnGLTest::TearDown();
    }
    // May be called again within a test, since it restarts the file server before assigning "SHD+"
    // anew. Both callers pass a directory ending in a slash. A failing ASSERT here leaves only
    // this helper, and the calling test carries on.
    void UseShaderDirectory(const std::string& dir)
    {
        PxFileServerFinish();
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        s_shaderDir = dir;
        ASSERT_TRUE(PxFileServerAssign("SHD+", PXFS_DEVICE_HOST, dir.c_str(), PXFS_TYPE_STDIO));
    }
};
}  // namespace

TEST_F(ShaderMgrGL, EveryPrimitiveShaderOfTheSampleTreeCompilesAndLinks)
{
    BuildAllPrimitiveShaders();
    for (PxUint32 id = 0; id < kPrimitiveShaderNum; ++id) {
        const DvPrimitiveShader* s = GetPrimitiveShader(id);
        const FILTER_SHADER_DEF& d = PrimitiveShaderBuildNameTbl[id];
        ASSERT_NE(s, nullptr);
        EXPECT_GT(s->_shader_program_no, 0) << d.filename << " " << id;
        // GL reports -1 for a uniform the linked program does not use, so 0 is a valid location
        // and the check is >= rather than >.
        EXPECT_GE(s->_uniform_location_texture, 0) << d.filename << " " << id;
        EXPECT_EQ(s->_num_argi, d.num_argi);
        EXPECT_EQ(s->_num_argf, d.num_argf);
        // Every integer uniform the table names is one the program reads.
        for (PxSint32 j = 0; j < d.num_argi; ++j)
            EXPECT_GE(s->_uniform_location_argi[j], 0) << d.filename << " " << id << " " << d.iustr[j];
    }
    // The entries lie in one contiguous array: id 6 is the seventh, and id 7 already yields null.
    EXPECT_EQ(GetPrimitiveShader(6), GetPrimitiveShader(0) + 6);
    EXPECT_EQ(GetPrimitiveShader(7), nullptr);
    ReleaseAllPrimitiveShaders();
    // Release zeroes the program numbers but keeps the entries themselves reachable through
    // GetPrimitiveShader().
    for (PxUint32 id = 0; id < kPrimitiveShaderNum; ++id) EXPECT_EQ(GetPrimitiveShader(id)->_shader_program_no, 0);
}

TEST_F(ShaderMgrGL, OptionTextGoesInFrontOfBothSources)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("shadermgr_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Each stage compiles only when MARK is defined in front of it.
    std::ofstream(dir / "opt.vert") << "#ifndef MARK\n#error no option\n#endif\nvoid main() { gl_Position = ftransform(); }\n";
    // MARK is also used as a value: with the option below, vec4(MARK) becomes vec4((0x01)). Each
    // stream is a temporary, so its file is flushed and closed at the end of its own statement,
    // before anything loads it.
    std::ofstream(dir / "opt.frag") << "#ifndef MARK\n#error no option\n#endif\nvoid main() { gl_FragColor = vec4(MARK); }\n";
    std::ofstream(dir / "plain.vert") << "void main() { gl_Position = ftransform(); }\n";
    std::ofstream(dir / "plain.frag") << "void main() { gl_FragColor = vec4(1.0); }\n";
    UseShaderDirectory(dir.string() + "/");
    // The newline at the end of the option matters: a directive must start its own line, and
    // without a break the source's leading #ifndef would run into the #define.
    const PxUint32 withOption = SetShadersFromFile("opt", "#define MARK (0x01)\n");
    EXPECT_NE(withOption, 0u);
    const PxUint32 emptyOption = SetShadersFromFile("plain", "");
    EXPECT_NE(emptyOption, 0u);
    // A missing source pair gives 0, the value that no real program object has.
    EXPECT_EQ(SetShadersFromFile("missing", nullptr), 0u);
    glDeleteObjectARB(withOption);
    glDeleteObjectARB(emptyOption);
    fs::remove_all(dir);
}

TEST_F(ShaderMgrGL, LinkFailureYieldsProgramZero)
{
    PxCaptureOutput out;
    // The program belongs to the test: a failed hand-over only returns false, and the handle is
    // still deleted here.
    const GLhandleARB p = glCreateProgramObjectARB();
    // Both stages compile; the fragment stage calls a function nobody defines.
    EXPECT_FALSE(handShadersToOpenGL(PxUint32(p), "void main() { gl_Position = ftransform(); }",
                                     "float f(); void main() { gl_FragColor = vec4(f()); }"));
    glDeleteObjectARB(p);
}

TEST_F(ShaderMgrGL, CompileErrorStopsThroughTheTrap)
{
#if PX_DEBUG
    // The threadsafe style runs the test program anew for the child, so SetUp makes a GL context
    // of the child's own instead of using one carried over a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            const GLhandleARB p = glCreateProgramObjectARB();
            handShadersToOpenGL(PxUint32(p), "not glsl", "void main() { gl_FragColor = vec4(1.0); }");
        },
        "graphics/shadermgr");
#else
    // Without PX_DEBUG the same compile error does not end the process; it comes back as false.
    const GLhandleARB p = glCreateProgramObjectARB();
    EXPECT_FALSE(handShadersToOpenGL(PxUint32(p), "not glsl", "void main() { gl_FragColor = vec4(1.0); }"));
    glDeleteObjectARB(p);
#endif
}

TEST_F(ShaderMgrGL, InitialBuildRegistersTheListOnceAndBuildsIt)
{
    // Backs the scene runtime, so it is declared first and outlives QmkExitQuillmarkSystem()
    // below.
    std::vector<char> heap(1 << 20);
    QmkInitQuillmarkSystem(heap.data(), PxUint32(heap.size()));
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_ALL);
    PxSint32 keptParallel = 0, keptPoint = 0;
    DvQnGetShaderFragmentLightNum(&keptParallel, &keptPoint);
    // Zeroing the counts first shows that the 3 and 3 read back below were set by
    // QNInitStandardShader() and not left from before. The kept values are put back afterwards.
    DvQnSetShaderFragmentLightNum(0, 0);
    QNInitStandardShader();
    PxSint32 parallel = 0, point = 0;
    DvQnGetShaderFragmentLightNum(&parallel, &point);
    EXPECT_EQ(parallel, 3);
    EXPECT_EQ(point, 3);
    EXPECT_EQ(DvQnGetShaderFragmentLightFlag(), 0xF0000u);
    DvQnSetShaderFragmentLightNum(keptParallel, keptPoint);
    EXPECT_NE(out.Text().find("STDSHADER SIZE"), std::string::npos);
    EXPECT_NE(QmkTransferGetData("STD_SHADER_DATA_BUFF", nullptr, nullptr), nullptr);
    EXPECT_EQ(QmkFragLightGet(), 0xF0000u);
    EXPECT_EQ(QmkGetShaderRegistDrawObj(), GetDefaultDrawObjShaderFlagTbl());
    EXPECT_EQ(DvQnGetShaderFlagTable(), GetDefaultDrawObjShaderFlagTbl());
    EXPECT_EQ(GetDrawObjShaderFlagTbl(3), GetDefaultDrawObjShaderFlagTbl());
    EXPECT_EQ(qngShaderMaxNum, 4096);
    EXPECT_EQ(qngShaderConfig.nUserUniform, 23u);
    EXPECT_EQ(qngShaderConfig.nMaxPointLight, 3);

    // Initialisation has only registered the work: progress stays at 0 until the exec server runs,
    // and here a single call takes it to 1.
    tagSHADER_INITIAL_BUILD_STATUS st{};
    InitialShaderBuildGetStatus(&st);
    EXPECT_FALSE(st.m_IsReady);
    EXPECT_EQ(st.m_Progress, 0.0f);
    // Drops the text of the initialisation, so the messages looked for below must come from the
    // build.
    out.Clear();
    EXPECT_TRUE(InitialShaderBuildExecServer());
    InitialShaderBuildGetStatus(&st);
    EXPECT_TRUE(st.m_IsReady);
    EXPECT_EQ(st.m_Progress, 1.0f);
    // Built from the GLSL source: no compiler and no precompiled files here.
    const QNS_SHADER_MANAGER* m = qnSearchShaderManager(QNS_SHADER_NAME{0x036DB6D800000000ull, 0});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ShaderType, QNE_SHADERTYPE_GLSL);
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    EXPECT_NE(out.Text().find("standard-shader profiles built"), std::string::npos) << out.Text();
    // The report prints the second word of the name before the first: {0x036DB6D800000000, 0}
    // appears as sixteen zeros followed by 036db6d800000000.
    EXPECT_NE(out.Text().find("profile 0x0000000000000000036db6d800000000"), std::string::npos) << out.Text();

    // Later steps register nothing.
    const Sint32 n = qnGetCurrentShaderProfileNumberGL();
    EXPECT_TRUE(InitialShaderBuildExecServer());
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), n);
    ShaderMgrExec();   // nothing pending: nothing happens
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), n);

    QNFinishStandardShader();
    EXPECT_EQ(QmkTransferGetData("STD_SHADER_DATA_BUFF", nullptr, nullptr), nullptr);
    QmkExitQuillmarkSystem();
    glDisable(GL_BLEND);
}

// The debug menu's shader list goes to "shader/" under the module directory
// (the working directory): a file is emptied and written; a directory or a
// named pipe in its place is refused at once, with nothing written into it.
TEST_F(ShaderMgrGL, TheShaderListIsWrittenIntoAFileOnlyAndNeverWaits)
{
    const InTemporaryFolder work;
    ASSERT_TRUE(work.Ok());
    fs::create_directory("shader");
    const std::string name = "shader/qnstdshaderlist128.i";
    // Filler longer than the list expected here, so a write that did not empty the file first
    // would leave x's behind and fail the size check.
    std::ofstream(name) << std::string(4096, 'x');
    ASSERT_EQ(DebugMenu_OutPutShaderList(), 1);
    std::ifstream in(name);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const Sint32 n = qnGetCurrentShaderProfileNumberGL();
    const std::string head = "QNA_SHADERNUM(" + std::to_string(n) + ")\n";
    // One line a profile, and the old, longer text gone.
    ASSERT_GT(n, 0);
    // Each profile line is 22 fixed characters plus two words of 16 hex digits, 54 in all. With n
    // = 2 the head takes 17 characters and the file 17 + 108 = 125.
    EXPECT_EQ(text.size(), head.size() + size_t(n) * std::string("QNA_SHADERNAME(0x,0x)\n").size() + size_t(n) * 32);
    EXPECT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 80);
    for (bool pipe : {false, true}) {
        ASSERT_TRUE(MakeNotAFile(name, pipe)) << name;
        // Neither result of the command, 1 for written and 0 for refused, so a call that never
        // finished cannot pass as a refusal.
        PxSint32 made = -1;
        std::string written;
        // Opening a named pipe for writing normally blocks until a reader appears, which would
        // hang the debug menu; the helper reports such a wait and collects whatever was written.
        EXPECT_FALSE(WriterWaitsOnPipe(name, [&] { made = DebugMenu_OutPutShaderList(); }, &written)) << pipe;
        EXPECT_EQ(made, 0) << pipe;
        EXPECT_TRUE(written.empty()) << pipe;
    }
}

// The data-bank manager takes each bank's draw-flag table from its bank type
// and switches the standard shader's table around a model through these.
TEST(ShaderMgrBankTables, EveryBankGetsTheTableOfItsTypeAndTheSwitchReachesTheShader)
{
    // Registration comes before DataMgr_Init(), and the loop then expects a table for each bank.
    ShaderMgrRegistDataBankTables();
    DataMgr_Init();
    for (PxSint32 bank = 0; bank < DATA_BANK_NUM; ++bank) {
        SCOPED_TRACE(bank);
        const PxUint64* table = DataMgr_GetShaderDrawObjFlagTbl(bank);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table, GetDrawObjShaderFlagTbl(DataBankTypeTable[bank].shaderFlagType));
    }
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    ASSERT_NE(hooks.SetShaderFlagTable, nullptr);
    ASSERT_NE(hooks.GetDefaultDrawObjShaderFlagTbl, nullptr);
    // The shader's table pointer is shared by the whole program and may still be null here, hence
    // the test before it is restored.
    const PxUint64* previous = DvQnGetShaderFlagTable();
    // Static because the shader keeps the pointer itself, as the comparison by address below
    // shows; a table passed to the hook must outlive its use.
    static const PxUint64 kOther[] = {0x10000, ~0ull};
    hooks.SetShaderFlagTable(kOther);
    EXPECT_EQ(DvQnGetShaderFlagTable(), kOther);
    hooks.SetShaderFlagTable(hooks.GetDefaultDrawObjShaderFlagTbl());
    EXPECT_EQ(DvQnGetShaderFlagTable(), GetDefaultDrawObjShaderFlagTbl());
    if (previous) DvQnSetShaderFlagTable(previous);
    DataMgr_Finish();
    // The hooks would otherwise stay installed for later tests in the same program.
    DataMgr_SetEngineHooks(nullptr);
}
