// Runs the stage fuzz entry over the seed files (written with olvwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(OlvFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(OLV_FUZZ_SEED_DIR, FuzzSeedRun{2, 7, 2, 5, 0xA5}), 2);
}

// Every 32-bit word of the writer's stage files (after the two length bytes
// and the script-name list) at the ends of the number types.
TEST(OlvFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    std::vector<fuzznum::Bytes> all;
    for (const fuzznum::Bytes& seed : fuzznum::ReadSeeds(OLV_FUZZ_SEED_DIR)) {
        ASSERT_GE(seed.size(), 2u);
        const size_t first = 2 + (size_t(seed[0]) | size_t(seed[1]) << 8);
        const std::vector<fuzznum::Bytes> some = fuzznum::WordSeeds({seed}, fuzznum::Shape{first, 700});
        all.insert(all.end(), some.begin(), some.end());
    }
    EXPECT_GT(fuzznum::RunAndKeep("olv", all), 0u);
}
