// Runs the difficulty file fuzz entry over the seed files (written with
// gamecfgwrite) and over cut and corrupted copies of each, so every build
// exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(DifficultyFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(DIFFICULTY_FUZZ_SEED_DIR), 3);
}

// Every number of the writer-made seed texts at and past the ends of the number types.
TEST(DifficultyFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("difficulty", fuzznum::TextSeeds(fuzznum::ReadSeeds(DIFFICULTY_FUZZ_SEED_DIR))), 0u);
}
