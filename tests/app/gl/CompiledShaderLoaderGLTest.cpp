// The precompiled-shader loader's steps on a real GL context: each step
// registers the next name and builds every pending profile, also when no
// name is left to register (an empty compiled-shader directory).
#include "CompiledShaderLoader.h"
#include "DvQnShader.h"

#include "qnGLFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class CompiledShaderLoaderGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // A skip in the base class returns only from the base SetUp, so this one has to stop by
        // itself before it makes calls that need the context.
        if (IsSkipped()) return;
        std::string tmpl = (fs::temp_directory_path() / "compiledgl XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The scanned names and the compiled programs are kept apart, so the dummy file a test
        // writes is not found where programs are looked up.
        fs::create_directories(dir_ / "scan");
        fs::create_directories(dir_ / "compiled");   // holds no program: the source builds them
        DvQnSetCgcFileName(QN_SHADER_DIR, (dir_ / "compiled").c_str(), "qnstdshader", ".vert", ".frag");
        const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
        DvQnLoadStandardShaderSource(v.data(), PxUint32(v.size()), f.data(), PxUint32(f.size()));
        DvQnSetUsePreCompiledShader(1);   // as the release start-up has it
        DvQnSetBuildShaderCgc(0);
    }
    void TearDown() override
    {
        // A skipped set-up has nothing to undo. Otherwise the loader and the shader settings go
        // first, before the base class tears down its own part.
        if (!IsSkipped()) {
            _singleton<CompiledShaderLoader>::destroy();
            DvQnSetUsePreCompiledShader(0);
            DvQnReleaseStandardShaderSource();
            fs::remove_all(dir_);
        }
        QnGLTest::TearDown();
    }
    static QNS_SHADER_NAME LightingName()
    {
        QNS_SHADER_PROFILE p;
        // Fills the whole profile first; the two flags set afterwards then make the only
        // difference from the defaults.
        qnInitShaderProfileGL(&p);
        p.bLighting = QNE_TRUE;   // not one of the names the library registers itself
        p.bSpecular = QNE_TRUE;
        return qnGetShaderNameGL(&p);
    }
    fs::path dir_;
};

}  // namespace

TEST_F(CompiledShaderLoaderGL, AStepRegistersTheNextNameAndBuildsIt)
{
    const QNS_SHADER_NAME n = LightingName();
    char file[64];
    // Writes the upper word of each half first, the order in which the file name is read back. The
    // zero padding keeps each word at 8 digits; without it a word such as 0x1f would shorten the
    // name and the scan would refuse it.
    std::snprintf(file, sizeof file, "qnstdshader_%08x%08x%08x%08x.vert", Uint32(n.high >> 32), Uint32(n.high),
                  Uint32(n.low >> 32), Uint32(n.low));
    std::ofstream(dir_ / "scan" / file) << "x";
    // Taken before the scan, so the difference of one belongs to the single name found.
    const Sint32 before = qnGetCurrentShaderProfileNumberGL();
    CompiledShaderLoaderScan((dir_ / "scan").c_str());
    ASSERT_EQ(_singleton<CompiledShaderLoader>::instance()->m_foundCount, 1u);
    EXPECT_EQ(CompiledShaderLoaderStep(), -1) << "the only name: registered, built, the loader deleted";
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), before + 1);
    // Zero means that the same step also built the profiles that were waiting before it.
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    EXPECT_NE(qnSearchShaderManager(n), nullptr);
}

TEST_F(CompiledShaderLoaderGL, AnEmptyDirectoryStillBuildsWhatIsPending)
{
    // Without something pending at the start, the zero after the step would prove nothing.
    ASSERT_GT(qnGetUnbuildShaderProfileNumberGL(), 0) << "the library's own names wait to be built";
    CompiledShaderLoaderScan((dir_ / "scan").c_str());
    EXPECT_EQ(CompiledShaderLoaderStep(), -1);
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
}
