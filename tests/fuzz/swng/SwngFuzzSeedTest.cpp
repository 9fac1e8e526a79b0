// Runs the swing-image fuzz entry over its seeds and over damaged and
// shortened copies of them, so every build exercises it, and checks that
// each seed is still what the writer makes of its description.
#include "FuzzNumbers.h"
#include "PxCaptureOutput.h"
#include "SwngWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SwngFuzz, SeedsAreTheWritersImages)
{
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(SWNG_FUZZ_TEXT_DIR)) {
        const SwngParseResult res = SwngParse(ReadFile(entry.path()));
        ASSERT_TRUE(res.ok) << entry.path() << ": " << res.error;
        const std::vector<uint8_t> image = SwngWrite(res.image);
        const fs::path seed = fs::path(SWNG_FUZZ_SEED_DIR) / entry.path().stem().concat(".bin");
        EXPECT_EQ(ReadFile(seed), std::string(image.begin(), image.end()))
            << seed << " is out of date: rebuild it with swngwrite";
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

TEST(SwngFuzz, SeedsAndDamagedCopiesRunClean)
{
    PxCaptureOutput quiet;   // the refusals' error lines
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(SWNG_FUZZ_SEED_DIR)) {
        const std::string text = ReadFile(entry.path());
        const std::vector<uint8_t> seed(text.begin(), text.end());
        ASSERT_FALSE(seed.empty()) << entry.path();
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t n = 0; n < seed.size(); ++n) {
            if (n % 8 == 0) {
                EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), n), 0);
            }
            for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
                std::vector<uint8_t> damaged = seed;
                damaged[n] ^= flip;
                EXPECT_EQ(LLVMFuzzerTestOneInput(damaged.data(), damaged.size()), 0);
            }
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

}  // namespace

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(SwngFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("swng", fuzznum::WordSeeds(fuzznum::ReadSeeds(SWNG_FUZZ_SEED_DIR))), 0u);
}
