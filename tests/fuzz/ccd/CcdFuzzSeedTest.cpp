// Runs the ".ccd" fuzz entry over the seed files and cut and corrupted
// copies, so every build exercises the parser.
#include "FuzzSeedRun.h"

TEST(CcdFuzz, SeedsAndTheirCutAndFlippedCopies)
{
    FuzzSeedRun run;
    run.cutStep = 7;
    run.flipStep = 5;
    EXPECT_GE(RunFuzzSeeds(CCD_FUZZ_SEED_DIR, run), 3);
}
