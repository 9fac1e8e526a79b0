// The compiler runner: names resolved and checked, arguments passed verbatim
// (no shell), exit status reported.
#include "ShaderCompiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Resolving, argument checking and running are tested as separate steps: a bare name becomes an
// absolute path, which then serves as both the program and argv[0] of a run. A run returns the
// program's exit status, or -1 when it cannot be started. The runner is global state, which the
// last test replaces and then resets.
TEST(ShaderCompiler, ResolvesBareNamesOnPathAndRefusesRelativeOnes)
{
    char path[512];
    ASSERT_TRUE(ShaderCompilerResolve("true", path, sizeof path));
    EXPECT_EQ(path[0], '/');
    // One buffer is both input and output here, so the resolver must not destroy the name before
    // it has read it.
    EXPECT_TRUE(ShaderCompilerResolve(path, path, sizeof path));
    // /etc/passwd is a file without execute permission and /tmp is a directory, so an absolute
    // path that exists is not enough.
    struct Case { const char* name; } refused[] = {
        {""}, {"./true"}, {"bin/true"}, {".."}, {"-true"}, {"no-such-compiler-here"}, {"/etc/passwd"}, {"/tmp"},
    };
    for (const Case& c : refused) EXPECT_FALSE(ShaderCompilerResolve(c.name, path, sizeof path)) << c.name;
    // Even /true needs six bytes with its terminator, so no resolved path fits in 4 and the call
    // must fail, not truncate.
    char small[4];
    EXPECT_FALSE(ShaderCompilerResolve("true", small, sizeof small));
}

TEST(ShaderCompiler, PathArgumentsMustNotReadAsOptions)
{
    EXPECT_TRUE(ShaderCompilerCheckPathArg("../fs/shader/qnstdshader.vert"));
    EXPECT_TRUE(ShaderCompilerCheckPathArg("/a dir/with spaces;and$(x)"));
    EXPECT_FALSE(ShaderCompilerCheckPathArg(nullptr));
    EXPECT_FALSE(ShaderCompilerCheckPathArg(""));
    EXPECT_FALSE(ShaderCompilerCheckPathArg("-o"));
    EXPECT_FALSE(ShaderCompilerCheckPathArg("a\nb"));
}

TEST(ShaderCompiler, RunsWithoutAShellAndReportsTheExitStatus)
{
    char t[512], f[512], touch[512];
    ASSERT_TRUE(ShaderCompilerResolve("true", t, sizeof t));
    ASSERT_TRUE(ShaderCompilerResolve("false", f, sizeof f));
    ASSERT_TRUE(ShaderCompilerResolve("touch", touch, sizeof touch));
    const char* argvT[] = {t, nullptr};
    const char* argvF[] = {f, nullptr};
    EXPECT_EQ(ShaderCompilerRun(t, argvT), 0);
    EXPECT_EQ(ShaderCompilerRun(f, argvF), 1);
    const char* none[] = {"/no/such/program", nullptr};
    EXPECT_EQ(ShaderCompilerRun("/no/such/program", none), -1);

    // A name a shell would split or expand arrives as one file name.
    const fs::path dir = fs::temp_directory_path() / ("shadercc_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string odd = (dir / "a b;touch x$(id)").string();
    const char* argvTouch[] = {touch, odd.c_str(), nullptr};
    EXPECT_EQ(ShaderCompilerRun(touch, argvTouch), 0);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(dir / "x"));
    fs::remove_all(dir);
}

TEST(ShaderCompiler, AnInstalledRunnerTakesThePlaceOfTheSpawn)
{
    struct Fake : ShaderCompilerRunner {
        int calls = 0;
        int Run(const char*, const char* const argv[]) override
        {
            ++calls;
            return std::string(argv[1]) == "ok" ? 0 : 7;
        }
    } fake;
    ShaderCompilerSetRunner(&fake);
    const char* a[] = {"x", "ok", nullptr};
    const char* b[] = {"x", "no", nullptr};
    EXPECT_EQ(ShaderCompilerRun("/no/such/program", a), 0);
    EXPECT_EQ(ShaderCompilerRun("/no/such/program", b), 7);
    // The runner is a local object, so it must be uninstalled before the test returns. Null brings
    // back the real spawn, as the final -1 shows.
    ShaderCompilerSetRunner(nullptr);
    EXPECT_EQ(fake.calls, 2);
    EXPECT_EQ(ShaderCompilerRun("/no/such/program", a), -1);
}
