// Runs the action-table fuzz entry over the seed files (written with adtwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(AdtFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(ADT_FUZZ_SEED_DIR), 2);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(AdtFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("adt", fuzznum::WordSeeds(fuzznum::ReadSeeds(ADT_FUZZ_SEED_DIR))), 0u);
}
