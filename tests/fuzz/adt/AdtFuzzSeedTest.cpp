// Runs the action-table fuzz entry over the seed files (written with adtwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(AdtFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ADT_FUZZ_SEED_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 4u);
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        for (size_t cut = 0; cut < bytes.size(); cut += 9) EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), cut), 0);
        for (size_t at = 0; at < bytes.size(); at += 11) {
            std::vector<uint8_t> flipped = bytes;
            flipped[at] ^= 0x5A;
            EXPECT_EQ(LLVMFuzzerTestOneInput(flipped.data(), flipped.size()), 0);
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 2);
}
