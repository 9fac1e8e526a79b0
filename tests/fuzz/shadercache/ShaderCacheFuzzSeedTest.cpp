// Runs the shader-cache fuzz entry over pairs written by the cache writer
// (matching and not) and damaged copies of them, and checks the writer's pair
// against the header check.
#include "DvQnShader.h"
#include "FuzzNumbers.h"
#include "qnShaderCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string Read(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The writer's pair for a profile, as one fuzz input: file name, vertex, fragment.
std::vector<uint8_t> Seed(bool lighting, const std::string& body, std::string* vertex = nullptr,
                          std::string* fragment = nullptr, QNS_SHADER_PROFILE* out = nullptr)
{
    QNS_SHADER_PROFILE p;
    qnInitShaderProfileGL(&p);
    p.bLighting = lighting ? QNE_TRUE : QNE_FALSE;
    char tmpl[] = "/tmp/shadercacheXXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    EXPECT_TRUE(qnWriteShaderCache(tmpl, p, body, body));
    const QNS_SHADER_NAME name = qnGetShaderNameGL(&p);
    const std::string v = Read(std::filesystem::path(tmpl) / qnShaderCacheFileName(name, false));
    const std::string f = Read(std::filesystem::path(tmpl) / qnShaderCacheFileName(name, true));
    std::filesystem::remove_all(tmpl);
    if (vertex) *vertex = v;
    if (fragment) *fragment = f;
    if (out) *out = p;
    const std::string all = qnShaderCacheFileName(name, false) + v + f;
    return std::vector<uint8_t>(all.begin(), all.end());
}

}  // namespace

TEST(ShaderCacheFuzz, TheWritersPairMatchesItsProfileOnly)
{
    std::string v, f;
    QNS_SHADER_PROFILE p, other;
    Seed(true, "void main() {}\n", &v, &f, &p);
    ASSERT_EQ(v.size(), qnsShaderHeaderSize + 15);
    EXPECT_TRUE(DvQnGlslCacheMatches(p, v.data(), v.size(), f.data(), f.size()));
    qnInitShaderProfileGL(&other);
    EXPECT_FALSE(DvQnGlslCacheMatches(other, v.data(), v.size(), f.data(), f.size()));
    EXPECT_FALSE(DvQnGlslCacheMatches(p, v.data(), qnsShaderHeaderSize - 1, f.data(), f.size()));
}

TEST(ShaderCacheFuzz, SeedsAndDamagedCopiesRunCleanly)
{
    for (const std::vector<uint8_t>& seed : {Seed(true, "void main() {}\n"), Seed(false, "x")}) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t cut = 0; cut < seed.size(); cut += 97) LLVMFuzzerTestOneInput(seed.data(), cut);
        uint32_t s = 5;
        for (int k = 0; k < 200; ++k) {
            std::vector<uint8_t> damaged = seed;
            s = s * 1103515245u + 12345u;
            damaged[(s >> 8) % damaged.size()] = uint8_t(s >> 16);
            EXPECT_EQ(LLVMFuzzerTestOneInput(damaged.data(), damaged.size()), 0);
        }
    }
}

// Every 32-bit word of the writer's pairs at the ends of the number types;
// the pairs themselves are kept for the fuzz run too.
TEST(ShaderCacheFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    const std::vector<std::vector<uint8_t>> seeds = {Seed(true, "void main() {}\n"), Seed(false, "x")};
    fuzznum::KeepSeeds("shadercache", seeds, "seed");
    EXPECT_GT(fuzznum::RunAndKeep("shadercache", fuzznum::WordSeeds(seeds)), 0u);
}
