// The standard-shader build: GLSL in process, precompiled ARB files found by
// the profile's name, files made by a configured compiler (a fake runner
// standing in for the spawn), and the failure reports.
#include "qnGLFixture.h"
#include "DvQnShader.h"
#include "PxCaptureOutput.h"
#include "QmkDataTransfer.h"
#include "QmkSystem.h"
#include "ShaderCompiler.h"
#include "qnShaderCache.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Registers one shader profile per test, runs the standard-shader build, and looks up the manager
// filed under the profile's name to see whether it holds a GLSL program or a pair of ARB programs.
// The fixture aims the library's file names at a private directory, loads the real GLSL source and
// builds whatever is pending, so a later build picks up the test's own profile alone. Tests then
// plant files, a cache or a fake compiler before registering. File names, switches, source and
// runner are settings of the library rather than of an object, so they outlast a test unless put
// back.
const char kVertexProgram[] = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
const char kFragmentProgram[] = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

// Writes the output file named after -o, as the external compiler would, and
// keeps every argument vector it was given.
struct FakeCompiler : ShaderCompilerRunner {
    // One entry per run, in call order: a full build leaves the vertex run at index 0 and the
    // fragment run at index 1.
    std::vector<std::vector<std::string>> calls;
    // Handed back from Run; the output file is written whatever its value, so a failure seen by
    // the build comes from the status alone.
    int status = 0;
    int Run(const char*, const char* const argv[]) override
    {
        std::vector<std::string> args;
        // The vector ends with a null pointer, as for an exec call, and the strings are copied so
        // that they stay readable after the run.
        for (int i = 0; argv[i]; ++i) args.push_back(argv[i]);
        calls.push_back(args);
        // The bound i + 1 keeps a trailing -o with no name after it from reading past the end, and
        // an empty list never enters the loop.
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] != "-o") continue;
            // The target profile is the one sign of the stage: vp40 gets the vertex text, anything
            // else the fragment text.
            const bool vertex = std::find(args.begin(), args.end(), "vp40") != args.end();
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before the build tries to load it.
            std::ofstream(args[i + 1]) << (vertex ? kVertexProgram : kFragmentProgram);
        }
        return status;
    }
};

class DvQnShaderGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to leave by
        // itself; dir_ then stays empty.
        if (IsSkipped()) return;
        // A directory of its own: a name made from the pid could meet the
        // files a death test's child left behind under a reused pid.
        std::string tmpl = (fs::temp_directory_path() / "dvqnshader XXXXXX").string();
        // mkdtemp writes the final name over the X's, hence the mutable string. The space in the
        // template puts a space into every compiled path the tests use.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "compiled");
        DvQnSetCgcFileName(QN_SHADER_DIR, (dir_ / "compiled").c_str(), "qnstdshader", ".vert", ".frag");
        const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
        DvQnLoadStandardShaderSource(v.data(), PxUint32(v.size()), f.data(), PxUint32(f.size()));
        // The library's own names built first: each test's profile is the only one pending.
        ASSERT_EQ(BuildShaders(), 0);
        // The starting point is precompiled files on and the external compiler off; a test that
        // wants a compiler run switches it on itself.
        DvQnSetUsePreCompiledShader(1);
        DvQnSetBuildShaderCgc(0);
        DvQnSetShaderCompiler("cgc");
        QNS_SHADER_PROFILE p;
        qnInitShaderProfileGL(&p);
        p.bLighting = QNE_TRUE;   // not one of the names the library registers itself
        p.bSpecular = QNE_TRUE;
        profile_ = p;
        // The name is derived from the profile's contents, so it is taken after the last flag is
        // set. It keys both the files on disk and the manager lookup.
        name_ = qnGetShaderNameGL(&p);
    }
    void TearDown() override
    {
        // After a skip nothing below was set up, so only the base class is torn down.
        if (!IsSkipped()) {
            // The tests install a runner that lives on their own stack and is gone by now, so the
            // library must drop the pointer before another build can use it.
            ShaderCompilerSetRunner(nullptr);
            DvQnReleaseStandardShaderSource();
            DvQnSetUsePreCompiledShader(0);
            DvQnSetBuildShaderCgc(0);
            fs::remove_all(dir_);
        }
        QnGLTest::TearDown();
    }
    std::string CompiledPath(bool fragment)
    {
        char path[300];
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the test goes on.
        EXPECT_TRUE(DvQnMakeCompiledShaderFileName(path, sizeof path, name_, fragment));
        return path;
    }
    // Null as long as no manager has been built for the profile, which is why the tests assert on
    // it before reading a field.
    const QNS_SHADER_MANAGER* Built() { return qnSearchShaderManager(name_); }

    fs::path dir_;
    QNS_SHADER_PROFILE profile_{};
    QNS_SHADER_NAME name_{};
};
}  // namespace

TEST(DvQnShaderNames, CompiledFileNameTakesTheWordsFourthFirst)
{
    DvQnSetCgcFileName("../shader", "../compiledshader", "qnstdshader", ".vert", ".frag");
    // The words count up from the low end, 1 and 2 in the first member, 3 and 4 in the second. The
    // file name prints them as eight hex digits each in the order 4, 3, 2, 1.
    const QNS_SHADER_NAME name = {0x0000000200000001ull, 0x0000000400000003ull};
    char path[300];
    ASSERT_TRUE(DvQnMakeCompiledShaderFileName(path, sizeof path, name, PX_FALSE));
    EXPECT_STREQ(path, "../compiledshader/qnstdshader_00000004000000030000000200000001.vert");
    ASSERT_TRUE(DvQnMakeCompiledShaderFileName(path, sizeof path, name, PX_TRUE));
    EXPECT_STREQ(path, "../compiledshader/qnstdshader_00000004000000030000000200000001.frag");
    // The whole path takes 67 characters (18 for the directory and slash, 12 for the base and
    // underscore, 32 digits, 5 for the extension), so a buffer of 20 is refused.
    EXPECT_FALSE(DvQnMakeCompiledShaderFileName(path, 20, name, PX_TRUE));
}

TEST(DvQnShaderNames, LongDirectoriesAreCutAt259Characters)
{
    const std::string longDir(300, 'd');
    // A null argument leaves that part of the name as it was; only the output directory changes
    // here.
    DvQnSetCgcFileName(nullptr, longDir.c_str(), nullptr, nullptr, nullptr);
    char path[600];
    ASSERT_TRUE(DvQnMakeCompiledShaderFileName(path, sizeof path, QNS_SHADER_NAME{1, 0}, PX_FALSE));
    // The first slash comes right after the directory, so its position is the number of characters
    // kept: 259 of the 300.
    EXPECT_EQ(std::string(path).find('/'), 259u);
    // Undoes the long directory, which would otherwise stay in force for later tests.
    DvQnSetCgcFileName("../shader", "../compiledshader", "qnstdshader", ".vert", ".frag");
}

TEST(DvQnShaderNames, SceneRuntimeGetsTheSourceUnderItsName)
{
    // The runtime works inside this buffer, so it has to outlive the exit call at the end of the
    // test.
    std::vector<char> heap(1 << 20);
    QmkInitQuillmarkSystem(heap.data(), PxUint32(heap.size()));
    EXPECT_FALSE(DvQnSetQmkShaderSource());   // nothing loaded yet
    // Two texts of different lengths, so that a mix-up of the vertex and fragment fields would
    // show in both the strings and the sizes.
    DvQnLoadStandardShaderSource("vv", 2, "fff", 3);
    ASSERT_TRUE(DvQnSetQmkShaderSource());
    const auto* data = static_cast<const HarwStdShaderData*>(QmkTransferGetData("STD_SHADER_DATA_BUFF", nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->vtxshaderbuf, "vv");
    EXPECT_STREQ(data->fragshaderbuf, "fff");
    EXPECT_EQ(data->vtxshadersize, 2u);
    EXPECT_EQ(data->fragshadersize, 3u);
    EXPECT_NE(data->workbuf, nullptr);
    DvQnReleaseQmkShaderSource();
    // Releasing withdraws the entry from the transfer table, so the same lookup that succeeded
    // above now gives null.
    EXPECT_EQ(QmkTransferGetData("STD_SHADER_DATA_BUFF", nullptr, nullptr), nullptr);
    DvQnReleaseStandardShaderSource();
    QmkExitQuillmarkSystem();
}

TEST_F(DvQnShaderGL, WithoutFilesOrCompilerTheProfileIsBuiltFromGlsl)
{
    DvQnSetBuildShaderCgc(1);
    // The compiler is switched on but cannot be found, which must count as having none: the build
    // goes on to GLSL and still returns 0.
    DvQnSetShaderCompiler("/no/such/compiler");
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), 0);
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    EXPECT_NE(Built()->ProgramObject, 0u);
    // No compiled file may be left behind, or a later build would find one under this profile's
    // name.
    EXPECT_FALSE(fs::exists(CompiledPath(false)));
}

TEST_F(DvQnShaderGL, PrecompiledFilesAreLoadedAsArbPrograms)
{
    std::ofstream(CompiledPath(false)) << kVertexProgram;
    std::ofstream(CompiledPath(true)) << kFragmentProgram;
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    // A return of 0 alone proves little, since the call gives the same with nothing to build; the
    // manager's type and program objects are the real check.
    EXPECT_EQ(DvQnExecBuild1Shader(), 0);
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_VP_FP);
    EXPECT_TRUE(glIsProgramARB(Built()->VertexProgram));
    EXPECT_TRUE(glIsProgramARB(Built()->FragmentProgram));
    EXPECT_EQ(DvQnExecBuild1Shader(), 0);   // nothing pending
    glDisable(GL_BLEND);
}

TEST_F(DvQnShaderGL, RecompileIgnoresExistingFiles)
{
    std::ofstream(CompiledPath(false)) << kVertexProgram;
    std::ofstream(CompiledPath(true)) << kFragmentProgram;
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    // Both files are valid and would load in a normal build. With the external compiler off no
    // fresh ones can be made, so ignoring the old pair leads to GLSL.
    EXPECT_EQ(DvQnBuildShaderCgc(PX_TRUE, PX_TRUE), 0);
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    glDisable(GL_BLEND);
}

TEST_F(DvQnShaderGL, MissingFragmentFileFallsBackToGlsl)
{
    // Only half of the pair exists. The ARB path needs both programs, so a good vertex file is not
    // used alone.
    std::ofstream(CompiledPath(false)) << kVertexProgram;
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), 0);
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    glDisable(GL_BLEND);
}

// A directory or a named pipe under a program file's name is no file: the
// profile is built from the GLSL source, and the pipe is never waited on.
TEST_F(DvQnShaderGL, ADirectoryOrAPipeInPlaceOfAProgramFileIsNoFile)
{
    for (const bool fragment : {false, true}) {
        for (const bool pipe : {false, true}) {
            // Starts each of the four rounds with an empty directory, since the last round's pipe
            // or directory still sits under a program's name.
            fs::remove_all(dir_ / "compiled");
            fs::create_directories(dir_ / "compiled");
            // In the fragment rounds a valid vertex file lets the build get as far as the fragment
            // name, where the obstacle is.
            if (fragment) std::ofstream(CompiledPath(false)) << kVertexProgram;
            const std::string path = CompiledPath(fragment);
            if (pipe) {
                // Opening a pipe for reading normally blocks until a writer appears, and there is
                // none here, so a build that opened it blindly would hang.
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            } else {
                fs::create_directory(path);
            }
            ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
            EXPECT_EQ(DvQnBuildStandardShader(), 0) << "fragment " << fragment << " pipe " << pipe;
            ASSERT_NE(Built(), nullptr);
            EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL) << "fragment " << fragment << " pipe " << pipe;
            // Clearing drops the library's own profiles too. They are built again so that the next
            // round's profile is once more the only one pending.
            qnClearShaderProfilesGL();
            ASSERT_EQ(BuildShaders(), 0);
        }
    }
    glDisable(GL_BLEND);
}

// Every word of the table up to the all-ones one registers the object's
// profiles; vertex blending (bit 33) stays only for a skinned object; a
// registration that adds profiles builds them at once unless builds are
// deferred.
TEST_F(DvQnShaderGL, RegistrationKeepsVertexBlendingForSkinnedObjectsAndBuildsAtOnceUnlessDeferred)
{
    // One mesh set: a plain material over a GL vertex list with four matrix indices per vertex.
    QNS_MATERIAL_COLOR colour{};
    QNS_MATERIAL_DESC material{};
    material.pColor = &colour;
    QNS_MATERIALPTR materialPtr{QNF_MATTYPE_MATERIAL, &material};
    QNS_VTXARRAY_GL arrays[2] = {{QNF_VTXARRAY_POSITION, 3, GL_FLOAT, 0, nullptr},
                                 {QNF_VTXARRAY_MTXIDX, 4, GL_UNSIGNED_BYTE, 0, nullptr}};
    QNS_VTXLIST_GL_DESC list{};
    list.Type = QNF_VTXARRAY_POSITION | QNF_VTXARRAY_MTXIDX;
    list.nArray = 2;
    list.pArray = arrays;
    QNS_VTXLISTPTR listPtr{QNF_VTXTYPE_GL, &list};
    QNS_MESHSET meshset{};
    meshset.iMaterial = 0;
    meshset.iVtxList = 0;
    QNS_SUBOBJ sub{};
    sub.nMeshset = 1;
    sub.pMeshsetList = &meshset;
    // Zeroed, so the object type starts without the skinned bit; the second half of the test sets
    // it.
    QNS_OBJECT object{};
    object.nMaterial = 1;
    object.pMatPtrList = &materialPtr;
    object.nVtxList = 1;
    object.pVtxListPtrList = &listPtr;
    object.nSubobj = 1;
    object.pSubobjList = &sub;
    // Draw-flag user profiles 0x5A and 0x5B keep these profiles apart from the library's own.
    const PxUint64 table[] = {(0x5Aull << QNF_DRAWOBJ_USERPROFILE_SHIFT) | QNF_DRAWOBJ_STDSHADER,
                              0x5Bull << QNF_DRAWOBJ_USERPROFILE_SHIFT, ~0ull,
                              0x5Cull << QNF_DRAWOBJ_USERPROFILE_SHIFT};   // past the end: never read
    const PxUint64* keepTable = DvQnGetShaderFlagTable();
    ASSERT_TRUE(DvQnSetShaderFlagTable(table));
    // Null is refused and the table set above stays in use, as the registrations below show.
    EXPECT_FALSE(DvQnSetShaderFlagTable(nullptr));
    // With precompiled files off, the profiles registered here are built from the loaded GLSL
    // source.
    DvQnSetUsePreCompiledShader(0);
    // The registry keeps its profiles in name order: (draw-flag user profile,
    // matrix indices) of every one registered.
    const auto registered = [] {
        std::set<std::pair<Uint32, Uint32>> all;
        for (Sint32 i = 0; i < qnGetCurrentShaderProfileNumberGL(); ++i) {
            QNS_SHADER_PROFILE p;
            qnInitShaderProfileGL(&p);
            qnGetShaderProfileOneGL(&p, i);
            // Equal pairs collapse in the set, which does no harm: the tests ask only whether a
            // pair is present, and the totals come from the registry's own count.
            all.insert({p.UserProfileDrawobj, p.nVertexMatrixIndex});
        }
        return all;
    };
    const std::pair<Uint32, Uint32> plainA{0x5A, 0}, plainB{0x5B, 0}, blendedA{0x5A, 4}, pastEnd{0x5C, 0};

    DvQnSetBuildShaderSynchMode(1);   // deferred: registration only
    const Sint32 before = qnGetCurrentShaderProfileNumberGL();
    EXPECT_TRUE(DvQnRegistObjectShaderProfile(&object));
    // Two words stand before the all-ones end mark, and each yields one new profile.
    ASSERT_EQ(qnGetCurrentShaderProfileNumberGL(), before + 2);
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 2);
    std::set<std::pair<Uint32, Uint32>> seen = registered();
    EXPECT_TRUE(seen.count(plainA) && seen.count(plainB));   // not skinned: no blending
    EXPECT_FALSE(seen.count(blendedA) || seen.count(pastEnd));

    DvQnSetBuildShaderSynchMode(0);
    object.fType = QNF_OBJECTTYPE(0x10);   // skinned
    EXPECT_TRUE(DvQnRegistObjectShaderProfile(&object));
    // Only the first word carries the standard-shader flags with the blending bit, so it alone
    // gives a new profile now that the object is skinned, with 4 matrix indices instead of 0.
    ASSERT_EQ(qnGetCurrentShaderProfileNumberGL(), before + 3);   // the 0x5B profile is the same
    seen = registered();
    EXPECT_TRUE(seen.count(blendedA));
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);   // built at once, the deferred two with it

    DvQnSetShaderFlagTable(keepTable ? keepTable : table);
    glDisable(GL_BLEND);
}

TEST_F(DvQnShaderGL, ConfiguredCompilerRunsAsAnArgumentVector)
{
    // A source directory with a space and shell characters stays one argument.
    const fs::path src = dir_ / "src dir;$(x)";
    fs::create_directories(src);
    fs::copy_file(fs::path(QN_SHADER_DIR) / "qnstdshader.vert", src / "qnstdshader.vert");
    fs::copy_file(fs::path(QN_SHADER_DIR) / "qnstdshader.frag", src / "qnstdshader.frag");
    // Only the source directory moves; the nulls keep the output directory and the names chosen in
    // SetUp.
    DvQnSetCgcFileName(src.c_str(), nullptr, nullptr, nullptr, nullptr);
    DvQnSetBuildShaderCgc(1);
    DvQnSetShaderCompiler("true");   // any executable: the fake runner takes its place
    FakeCompiler fake;
    ShaderCompilerSetRunner(&fake);
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), 0);
    ASSERT_EQ(fake.calls.size(), 2u);
    const std::vector<std::string>& v = fake.calls[0];
    char truePath[300];
    // The library runs the resolved path, not the bare name, so the expected first argument comes
    // from the same lookup.
    ASSERT_TRUE(ShaderCompilerResolve("true", truePath, sizeof truePath));
    // Guards the fixed positions read below, which reach index 6.
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(v[0], truePath);
    EXPECT_EQ((std::vector<std::string>(v.begin() + 1, v.begin() + 6)),
              (std::vector<std::string>{"-oglsl", "-profile", "vp40", "-o", CompiledPath(false)}));
    EXPECT_EQ(v[6], "-DQNGLD_PRECOMPILE_BY_CGC");
    // The switch and its directory form a single element with the space, semicolon and dollar sign
    // unquoted, which works because no shell splits or expands it.
    const auto inc = std::find(v.begin(), v.end(), "-I" + src.string());
    ASSERT_NE(inc, v.end());
    EXPECT_EQ(*(inc + 1), (src / "qnstdshader.vert").string());
    EXPECT_EQ(*(inc + 2), "-nowarn=7506,7529");
#if PX_DEBUG
    // The debug build ends the vertex arguments with this extra option; the fragment run below
    // ends with the warning switch in both configurations.
    EXPECT_EQ(v.back(), "MaxLocalParams=256");
#else
    EXPECT_EQ(v.back(), "-nowarn=7506,7529");
#endif
    // Index 3 follows the program path, -oglsl and -profile.
    EXPECT_EQ(fake.calls[1][3], "fp40");
    EXPECT_EQ(fake.calls[1].back(), "-nowarn=7506,7529");
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_VP_FP);
    EXPECT_TRUE(fs::exists(CompiledPath(true)));
    glDisable(GL_BLEND);
}

TEST_F(DvQnShaderGL, BaseNamesThatLeaveTheirDirectoryNeverReachTheCompiler)
{
    // The base name would lead one level above the directories. The compiler itself is available
    // here, so the absence of runs comes from the name.
    DvQnSetCgcFileName(nullptr, nullptr, "../qnstdshader", nullptr, nullptr);
    DvQnSetBuildShaderCgc(1);
    DvQnSetShaderCompiler("true");
    FakeCompiler fake;
    ShaderCompilerSetRunner(&fake);
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), 0);
    EXPECT_TRUE(fake.calls.empty());
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    glDisable(GL_BLEND);
}

#if !PX_DEBUG
TEST_F(DvQnShaderGL, FailedCompilerRunEndsTheBuildInRelease)
{
    DvQnSetBuildShaderCgc(1);
    DvQnSetShaderCompiler("true");
    FakeCompiler fake;
    // The fake still writes usable programs, so the nonzero status must be enough to fail the
    // build.
    fake.status = 2;
    ShaderCompilerSetRunner(&fake);
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), -1);
    // The failed profile stays registered and pending, unlike after a GLSL compile error, which
    // clears the profiles.
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 1);
    glDisable(GL_BLEND);
}
#else
TEST_F(DvQnShaderGL, FailedCompilerRunStopsTheDebugConfiguration)
{
    // The threadsafe style starts the test program anew for the child, which runs SetUp again and
    // so gets a directory of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs only in the child, so its settings and runner never reach this process. The
    // pattern is matched against what the child wrote to stderr.
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            DvQnSetBuildShaderCgc(1);
            DvQnSetShaderCompiler("true");
            FakeCompiler fake;
            fake.status = 2;
            ShaderCompilerSetRunner(&fake);
            qnRegistShaderProfileGL(&profile_);
            DvQnBuildStandardShader();
        },
        "Compile error : vertex shader");
}
#endif

TEST_F(DvQnShaderGL, GlslCompileErrorIsReportedAndClearsEveryProfile)
{
    DvQnSetUsePreCompiledShader(0);
    const std::string f = ReadShaderFile("qnstdshader.frag");
    // The length is exactly the 16 characters of the text. The fragment source is the real one, so
    // the error can only come from the vertex stage.
    DvQnLoadStandardShaderSource("this is not GLSL", 16, f.data(), PxUint32(f.size()));
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_ALL);
    EXPECT_EQ(DvQnBuildStandardShader(), -1);
    EXPECT_NE(out.Text().find("Compile error in vertex shader.\n"), std::string::npos) << out.Text();
    const QNS_SHADER_NAME* names = qnGetShaderNameListGL();
    for (Sint32 i = 0; i < qnGetCurrentShaderProfileNumberGL(); ++i)
        EXPECT_FALSE(names[i].low == name_.low && names[i].high == name_.high) << "the failed profile is still pending";
    // Each call hands back one recorded error, so the loop runs until none is left over from the
    // failed compile.
    while (glGetError() != GL_NO_ERROR) {}
}

namespace {
// The source of the fragment shader attached to a program.
std::string FragmentSourceOf(Uint32 program)
{
    GLhandleARB shaders[4] = {};
    GLsizei n = 0;
    glGetAttachedObjectsARB(program, 4, &n, shaders);
    for (GLsizei i = 0; i < n; ++i) {
        GLint type = 0;
        glGetObjectParameterivARB(shaders[i], GL_OBJECT_SUBTYPE_ARB, &type);
        if (type != GL_FRAGMENT_SHADER_ARB) continue;
        GLint length = 0;
        // This length counts the terminating null, so the text returned below carries it at the
        // end; searching for a substring is not affected.
        glGetObjectParameterivARB(shaders[i], GL_OBJECT_SHADER_SOURCE_LENGTH_ARB, &length);
        // At least one byte is kept, so there is a valid buffer even for a shader without source.
        std::string text(size_t(length > 0 ? length : 1), '\0');
        glGetShaderSourceARB(shaders[i], length, nullptr, text.data());
        return text;
    }
    return "";
}
}  // namespace

TEST_F(DvQnShaderGL, AGlslCacheNamedAfterTheProfileIsBuiltFromItsBody)
{
    const std::string v = ReadShaderFile("qnstdshader.vert");
    // A trailing comment does not change the program, yet it stays in the source GL gives back and
    // so tells which text was compiled.
    const std::string f = ReadShaderFile("qnstdshader.frag") + "\n// from the cache\n";
    ASSERT_TRUE(qnWriteShaderCache((dir_ / "compiled").string(), profile_, v, f));
    // The cache uses the same file name as a precompiled ARB program, so it is the content that
    // decides how the file is built.
    EXPECT_EQ(fs::path(CompiledPath(false)).filename(), qnShaderCacheFileName(name_, false));
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), 0);
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    EXPECT_NE(FragmentSourceOf(Built()->ProgramObject).find("from the cache"), std::string::npos);
}

TEST_F(DvQnShaderGL, ACacheThatDoesNotMatchItsNameFallsBackToTheSource)
{
    const std::string v = ReadShaderFile("qnstdshader.vert");
    const std::string f = ReadShaderFile("qnstdshader.frag") + "\n// from the cache\n";
    // Another profile's header under this profile's name.
    QNS_SHADER_PROFILE other = profile_;
    // One flag apart is enough for a different name, and so for a header that contradicts the file
    // name it is copied to.
    other.bSpecular = QNE_FALSE;
    // The writer names its files after the profile it is given, so they are made in a separate
    // directory and then copied under the wrong name.
    const std::string tmp = (dir_ / "other").string();
    fs::create_directories(tmp);
    ASSERT_TRUE(qnWriteShaderCache(tmp, other, v, f));
    const QNS_SHADER_NAME otherName = qnGetShaderNameGL(&other);
    fs::copy_file(fs::path(tmp) / qnShaderCacheFileName(otherName, false), CompiledPath(false));
    fs::copy_file(fs::path(tmp) / qnShaderCacheFileName(otherName, true), CompiledPath(true));
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    EXPECT_EQ(DvQnBuildStandardShader(), 0);
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    // The marker is missing from the program's source, so the text came from the loaded shader and
    // not from the mismatched cache.
    EXPECT_EQ(FragmentSourceOf(Built()->ProgramObject).find("from the cache"), std::string::npos);
}

TEST_F(DvQnShaderGL, ACacheWhoseBodyDoesNotCompileFallsBackToTheSource)
{
    const std::string v = ReadShaderFile("qnstdshader.vert");
    // The header fits the profile and the vertex body is good; only the fragment body fails, so
    // the fault shows up no earlier than the compile.
    ASSERT_TRUE(qnWriteShaderCache((dir_ / "compiled").string(), profile_, v, "this is not GLSL {"));
    ASSERT_GE(qnRegistShaderProfileGL(&profile_), 0);
    PxCaptureOutput out;
    // The failed cache compile may print, and the captured text is thrown away to keep the test
    // log readable.
    testing::internal::CaptureStdout();
    DvQnBuildStandardShader();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(Built(), nullptr);
    EXPECT_EQ(Built()->ShaderType, QNE_SHADERTYPE_GLSL);
    EXPECT_NE(Built()->ProgramObject, 0u);
    while (glGetError() != GL_NO_ERROR) {}
}
