// Runs the polygon-model fuzz entry over its seeds and over damaged and
// shortened copies of them, so every build exercises it, and checks that
// each seed is still what the writer makes of its description.
#include "FuzzNumbers.h"
#include "McdbWriter.h"
#include "PxCaptureOutput.h"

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

TEST(McdbFuzz, SeedsAreTheWritersImages)
{
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(MCDB_FUZZ_TEXT_DIR)) {
        std::vector<McdbMesh> meshes;
        std::string error;
        ASSERT_TRUE(McdbParseText(ReadFile(entry.path()), &meshes, &error)) << entry.path() << ": " << error;
        const fs::path seed = fs::path(MCDB_FUZZ_SEED_DIR) / entry.path().stem().concat(".bin");
        EXPECT_EQ(ReadFile(seed), McdbWrite(meshes)) << seed << " is out of date: rebuild it with mcdbwrite";
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

TEST(McdbFuzz, SeedsAndDamagedCopiesRunClean)
{
    PxCaptureOutput quiet;   // the refusals' error lines
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(MCDB_FUZZ_SEED_DIR)) {
        const std::string text = ReadFile(entry.path());
        const std::vector<uint8_t> seed(text.begin(), text.end());
        ASSERT_FALSE(seed.empty()) << entry.path();
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t n = 0; n < seed.size(); ++n) {
            if (n % 8 == 0) {
                EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), n), 0);
            }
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
TEST(McdbFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("mcdb", fuzznum::WordSeeds(fuzznum::ReadSeeds(MCDB_FUZZ_SEED_DIR))), 0u);
}
