// Runs the player's fuzz entry over its seeds and damaged copies of them,
// under every compiler; and checks the seeds are what the writer makes of
// their descriptions today.
#include "FuzzNumbers.h"
#include "ZelDesc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const std::filesystem::path kDir = ZEL_FUZZ_DIR;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::filesystem::path> Seeds()
{
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(kDir / "seeds")) seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

}  // namespace

TEST(ZelFuzzSeeds, TheSeedsAreTheWritersOutput)
{
    const std::vector<std::filesystem::path> seeds = Seeds();
    ASSERT_GE(seeds.size(), 5u);
    for (const auto& seed : seeds) {
        std::ifstream in(kDir / "desc" / (seed.stem().string() + ".zeldesc"));
        ASSERT_TRUE(in) << seed;
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(zelw::zeldesc(text.str()).Bytes(false), ReadFile(seed)) << seed;
        EXPECT_LE(ReadFile(seed).size(), 4096u) << "longer than the fuzzer's inputs";
    }
}

TEST(ZelFuzzSeeds, SeedsAndDamagedCopiesRunClean)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const auto& seed : Seeds()) {
        const std::vector<uint8_t> bytes = ReadFile(seed);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        // Cut short at many places, and with bytes flipped one at a time.
        for (size_t cut = 0; cut < bytes.size(); cut += 7) LLVMFuzzerTestOneInput(bytes.data(), cut);
        for (size_t at = 8; at < bytes.size(); at += 3) {
            std::vector<uint8_t> flipped = bytes;
            flipped[at] ^= uint8_t(0x55 + at);
            LLVMFuzzerTestOneInput(flipped.data(), flipped.size());
        }
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

// Every 32-bit word of the writer's files at the ends of the number types.
TEST(ZelFuzzSeeds, NumbersAtTheEndsOfTheirTypesRunClean)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const size_t n =
        fuzznum::RunAndKeep("zel", fuzznum::WordSeeds(fuzznum::ReadSeeds((kDir / "seeds").c_str()), fuzznum::Shape{0, 600}));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_GT(n, 0u);
}
