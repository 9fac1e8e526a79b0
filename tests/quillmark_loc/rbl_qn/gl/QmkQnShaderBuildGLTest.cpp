// The stand-alone build of the standard shader from its two source files:
// a built set, a missing second file and each kind of shader error, with
// the message and info log each prints.
#include "QmkQnUtil.h"
#include "qnGLFixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Builds the standard shader from a private directory that each test fills with good, broken or
// missing sources. SetUp creates the directory and points the shader loader at it, Write puts the
// files there, and TearDown clears the loader's path before removing the directory. The process id
// in the name keeps test processes running side by side apart.
class QmkQnShaderBuildGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        dir_ = fs::temp_directory_path() / ("qmkshader" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ASSERT_EQ(qnuCustomShaderSetFilePath((dir_.string() + "/").c_str()), 1);
    }
    void TearDown() override
    {
        qnuCustomShaderSetFilePath("");
        fs::remove_all(dir_);
        QnGLTest::TearDown();
    }
    void Write(const char* name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the build reads it. Opening it also empties a file left by the case before.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(QmkQnShaderBuildGLTest, EachOutcomeHasItsResultAndMessage)
{
    const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
    // The first letter of vs and fs picks the text, and a second character of '!' adds a syntax
    // error.
    struct Case {
        const char* what;
        const char* vs;   // null: no file
        const char* fs;
        Sint32 want;
        const char* message;
    };
    const Case cases[] = {
        {"missing fragment source", "v", nullptr, -1, "File open error : qnstdshader.frag\n"},
        {"vertex error", "v!", "f", -1, "Compile error in vertex shader.\n"},
        {"fragment error", "v", "f!", -1, "Compile error in fragment shader.\n"},
        {"link error", "v", "x", -1, "Link error in shader program.\n"},
        {"built", "v", "f", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case built and its profile list, so that each case starts with
        // everything unbuilt.
        qnReleaseShaderGL();
        qnClearShaderProfilesGL();
        fs::remove(dir_ / "qnstdshader.frag");
        const auto text = [&](const char* code, const std::string& source) {
            // This source compiles but has no main, so the failure comes only when the program is
            // linked.
            if (code[0] == 'x') return std::string("void qnNoMain() {}\n");
            return code[1] == '!' ? source + "\nbroken(" : source;
        };
        Write("qnstdshader.vert", text(c.vs, v));
        if (c.fs) Write("qnstdshader.frag", text(c.fs, f));
        const Sint32 unbuilt = qnGetUnbuildShaderProfileNumberGL();
        // With nothing left to build, a result of 1 would prove nothing.
        ASSERT_GT(unbuilt, 0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Sint32 r = qnuBuildShader();
        const std::string out = testing::internal::GetCapturedStdout();
        // Taken only to end the capture. The messages checked are those on standard output.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.want);
        if (c.want == 1) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
        } else if (!c.fs) {
            EXPECT_EQ(out, c.message);
        } else {
            // The library prints the failed profile first; then the message,
            // the info log, and the failed object is deleted.
            const size_t at = out.find(c.message);
            ASSERT_NE(at, std::string::npos) << out;
            // At least two more characters must follow the message, which shows that an info log
            // was printed after it.
            EXPECT_GT(out.size(), at + std::strlen(c.message) + 1) << out;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}
