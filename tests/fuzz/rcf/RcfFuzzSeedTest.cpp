// Runs the floor fuzz entry over the seed files (written with rcfwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(RcfFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(RCF_FUZZ_SEED_DIR), 2);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(RcfFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("rcf", fuzznum::WordSeeds(fuzznum::ReadSeeds(RCF_FUZZ_SEED_DIR))), 0u);
}
