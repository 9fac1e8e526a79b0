// Runs the descriptor fuzz entry over the seed files (written as tpcwrite
// writes descriptors) and over cut and corrupted copies of each.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(TphFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(TPH_FUZZ_SEED_DIR, FuzzSeedRun{4, 5, 0, 3, 0x5A}), 3);
}

// Every number of the writer-made seed texts at and past the ends of the number types.
TEST(TphFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("tph", fuzznum::TextSeeds(fuzznum::ReadSeeds(TPH_FUZZ_SEED_DIR))), 0u);
}
