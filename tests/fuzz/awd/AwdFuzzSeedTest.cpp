// Runs the attack-wait fuzz entry over the seed files (written with awdwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(AwdFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(AWD_FUZZ_SEED_DIR), 2);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(AwdFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("awd", fuzznum::WordSeeds(fuzznum::ReadSeeds(AWD_FUZZ_SEED_DIR))), 0u);
}
