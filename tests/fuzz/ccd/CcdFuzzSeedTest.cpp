// Runs the ".ccd" fuzz entry over the seed files and cut and corrupted
// copies, so every build exercises the parser.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(CcdFuzz, SeedsAndTheirCutAndFlippedCopies)
{
    FuzzSeedRun run;
    run.cutStep = 7;
    run.flipStep = 5;
    EXPECT_GE(RunFuzzSeeds(CCD_FUZZ_SEED_DIR, run), 3);
}

// Every number of the writer-made seed texts at and past the ends of the number types.
TEST(CcdFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("ccd", fuzznum::TextSeeds(fuzznum::ReadSeeds(CCD_FUZZ_SEED_DIR))), 0u);
}
