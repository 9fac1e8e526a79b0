// The release start-up's precompiled-shader loader: which file names count and
// the name words they give, the scan of a directory, and the registration
// steps down to the loader's deletion.
#include "CompiledShaderLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test gets a directory of its own, and the teardown destroys the singleton even when a
// failed check ended the test early. A loader left alive would carry its names and counts into the
// next test.
class CompiledShaderLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so the template has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/compiledXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        _singleton<CompiledShaderLoader>::destroy();
        std::filesystem::remove_all(dir_);
    }
    void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
    std::filesystem::path dir_;
};

}  // namespace

TEST(CompiledShaderName, OnlyTheFull49CharacterFormGivesAName)
{
    QNS_SHADER_NAME n{};
    // The form is a 12-character prefix, 32 hex digits and a 5-character extension. The first 16
    // digits become high and the last 16 become low, so 0011223344556677 gives low an upper half
    // of 0x00112233 and a lower half of 0x44556677.
    ASSERT_TRUE(CompiledShaderNameFromFileName("qnstdshader_0123456789abcdef0011223344556677.vert", &n));
    EXPECT_EQ(Uint32(n.low), 0x44556677u);
    EXPECT_EQ(Uint32(n.low >> 32), 0x00112233u);
    EXPECT_EQ(Uint32(n.high), 0x89abcdefu);
    EXPECT_EQ(Uint32(n.high >> 32), 0x01234567u);
    // Upper-case digits count too, and a null output asks only whether the name is valid.
    EXPECT_TRUE(CompiledShaderNameFromFileName("qnstdshader_0123456789ABCDEF0011223344556677.vert", nullptr));
    // Each entry breaks one rule: among them are the wrong extension at the right length, 31 and
    // 33 digits, a g among the digits, and one character past the end.
    const char* refused[] = {
        "a.vert",
        "qnstdshader_0123456789abcdef0011223344556677.frag",
        "qnstdshader_0123456789abcdef001122334455667.vert",
        "qnstdshader_0123456789abcdef00112233445566778.vert",
        "qnstdshader_0123456789abcdeg0011223344556677.vert",
        "qnstdshadeX_0123456789abcdef0011223344556677.vert",
        "qnstdshader_0123456789abcdef0011223344556677.vert~",
        "",
    };
    for (const char* f : refused) EXPECT_FALSE(CompiledShaderNameFromFileName(f, &n)) << f;
    EXPECT_FALSE(CompiledShaderNameFromFileName(nullptr, &n));
}

TEST(CompiledShaderLoaderSingleton, InstanceIsOneLoaderAndANewOneIsEmpty)
{
    CompiledShaderLoader* a = _singleton<CompiledShaderLoader>::instance();
    EXPECT_EQ(_singleton<CompiledShaderLoader>::instance(), a);
    a->m_foundCount = 3;
    a->m_pending = true;
    a->m_shaderNames.push_back({1, 2});
    _singleton<CompiledShaderLoader>::destroy();
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    // The new loader may land at the old address, so the test compares its fields and not the
    // pointers.
    CompiledShaderLoader* b = _singleton<CompiledShaderLoader>::instance();
    EXPECT_EQ(b->m_foundCount, 0u);
    EXPECT_EQ(b->m_registeredCount, 0u);
    EXPECT_FALSE(b->m_pending);
    EXPECT_TRUE(b->m_shaderNames.empty());
    _singleton<CompiledShaderLoader>::destroy();
}

TEST_F(CompiledShaderLoaderTest, TheScanTakesNamedFilesInOrderAndTheStepsRegisterOneAFrame)
{
    // The files are made in the reverse of their sorted order. The name with high 1 and low 2
    // sorts first, which is why entry 0 must have low 2.
    Touch("qnstdshader_00000000000000020000000000000001.vert");
    Touch("qnstdshader_00000000000000010000000000000002.vert");
    Touch("qnstdshader_00000000000000010000000000000002.frag");
    Touch("a.vert");
    CompiledShaderLoaderScan(dir_.c_str());
    CompiledShaderLoader* loader = _singleton<CompiledShaderLoader>::instance();
    EXPECT_TRUE(loader->m_pending);
    ASSERT_EQ(loader->m_foundCount, 2u);
    ASSERT_EQ(loader->m_shaderNames.size(), 2u);
    EXPECT_EQ(loader->m_shaderNames[0].low, 2u) << "sorted by file name";
    EXPECT_EQ(loader->m_shaderNames[1].high, 2u);
    EXPECT_EQ(CompiledShaderLoaderStep(), 51 + 25);
    EXPECT_EQ(loader->m_registeredCount, 1u);
    EXPECT_EQ(CompiledShaderLoaderStep(), -1) << "the last name: built, the loader deleted";
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
    // A step without a loader also answers -1, so a caller may step once more after the end.
    EXPECT_EQ(CompiledShaderLoaderStep(), -1);
}

TEST_F(CompiledShaderLoaderTest, AnEmptyOrMissingDirectoryEndsAtTheFirstStep)
{
    CompiledShaderLoaderScan(dir_.c_str());
    // A directory that exists sets m_pending even when it holds no names; a missing one leaves it
    // false. Both end at the first step.
    EXPECT_TRUE(_singleton<CompiledShaderLoader>::instance()->m_pending);
    EXPECT_EQ(_singleton<CompiledShaderLoader>::instance()->m_foundCount, 0u);
    EXPECT_EQ(CompiledShaderLoaderStep(), -1);
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());

    CompiledShaderLoaderScan((dir_ / "none").c_str());
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::instance()->m_pending);
    EXPECT_EQ(CompiledShaderLoaderStep(), -1);
    EXPECT_FALSE(_singleton<CompiledShaderLoader>::exists());
}
