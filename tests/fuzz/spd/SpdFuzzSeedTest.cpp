// Runs the .spd fuzz entry over the seed files (the sample tree's, written
// by sprwrite, and a hand-edited one) and over cut and corrupted copies.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(SpdFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    FuzzSeedRun run;
    run.cutStep = 7;
    run.flipStep = 5;
    EXPECT_GE(RunFuzzSeeds(SPD_FUZZ_SEED_DIR, run), 3);
}

// Every number of the writer-made seed texts at and past the ends of the number types.
TEST(SpdFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("spd", fuzznum::TextSeeds(fuzznum::ReadSeeds(SPD_FUZZ_SEED_DIR))), 0u);
}
