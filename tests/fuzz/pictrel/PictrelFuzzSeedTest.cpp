// Runs the sprite fuzz entry over its seeds and over damaged copies of them,
// so every build exercises it, and checks that each seed is still what the
// writer makes of its description.
#include "FuzzNumbers.h"
#include "PtlText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Written(const fs::path& text)
{
    const std::vector<uint8_t> bytes = ReadFile(text);
    std::vector<uint8_t> block;
    std::string error;
    EXPECT_TRUE(PtlwParseText(std::string(bytes.begin(), bytes.end()), &block, &error)) << text << ": " << error;
    return block;
}

// Each seed: the scene block of seed_text/NAME.txt, then that of crops.txt.
TEST(PictrelFuzz, SeedsAreTheWritersBlocks)
{
    const fs::path texts = PICTREL_FUZZ_TEXT_DIR;
    const std::vector<uint8_t> crops = Written(texts / "crops.txt");
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(texts)) {
        if (entry.path().filename() == "crops.txt") continue;
        std::vector<uint8_t> expected = Written(entry.path());
        expected.insert(expected.end(), crops.begin(), crops.end());
        const fs::path seed = fs::path(PICTREL_FUZZ_SEED_DIR) / entry.path().stem().concat(".bin");
        EXPECT_EQ(ReadFile(seed), expected) << seed << " is out of date: rebuild it with ptlwrite";
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

TEST(PictrelFuzz, SeedsAndDamagedCopiesRunClean)
{
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(PICTREL_FUZZ_SEED_DIR)) {
        const std::vector<uint8_t> seed = ReadFile(entry.path());
        ASSERT_FALSE(seed.empty()) << entry.path();
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t n = 0; n < seed.size(); ++n) {
            EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), n), 0);
            std::vector<uint8_t> flipped = seed;
            flipped[n] ^= 0xFF;
            EXPECT_EQ(LLVMFuzzerTestOneInput(flipped.data(), flipped.size()), 0);
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

}  // namespace

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(PictrelFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("pictrel", fuzznum::WordSeeds(fuzznum::ReadSeeds(PICTREL_FUZZ_SEED_DIR))), 0u);
}
