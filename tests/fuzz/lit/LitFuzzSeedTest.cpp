// Runs the lighting-file fuzz entry over the seed files (written with
// litwrite, and one with every group) and over cut and corrupted copies of
// each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(LitFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    FuzzSeedRun run;
    run.cutStep = 5;
    run.flipStep = 7;
    EXPECT_GE(RunFuzzSeeds(LIT_FUZZ_SEED_DIR, run), 3);
}

// Every number of the writer-made seed texts at and past the ends of the number types.
TEST(LitFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("lit", fuzznum::TextSeeds(fuzznum::ReadSeeds(LIT_FUZZ_SEED_DIR))), 0u);
}
