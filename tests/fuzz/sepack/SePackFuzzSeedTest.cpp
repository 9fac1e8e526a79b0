// Runs the fuzz entry over the sample packs, whole, damaged and cut short,
// in every build.
#include "FuzzNumbers.h"
#include "MkfsMedia.h"

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(SePackFuzz, SeedPacksRunClean)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* pack : kMkfsPackFiles) seeds.push_back(MkfsPack(MkfsPackCues(pack)));
    const std::vector<uint8_t> system = seeds.front();
    for (size_t at = 0; at < system.size(); at += 3) {
        std::vector<uint8_t> damaged = system;
        damaged[at] ^= 0xA5;
        seeds.push_back(damaged);
        seeds.emplace_back(system.begin(), system.begin() + long(at));
    }
    for (const std::vector<uint8_t>& s : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), s.size()), 0);
}

// Every 32-bit word of the sample tree's first pack at the ends of the number types.
TEST(SePackFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    const std::vector<fuzznum::Bytes> packs = {MkfsPack(MkfsPackCues(kMkfsPackFiles[0]))};
    fuzznum::KeepSeeds("sepack", packs, "seed");
    EXPECT_GT(fuzznum::RunAndKeep("sepack", fuzznum::WordSeeds(packs)), 0u);
}
