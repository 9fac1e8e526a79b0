// Runs the lighting-file fuzz entry over the seed files (written with
// litwrite, and one with every group) and over cut and corrupted copies of
// each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(LitFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    FuzzSeedRun run;
    run.cutStep = 5;
    run.flipStep = 7;
    EXPECT_GE(RunFuzzSeeds(LIT_FUZZ_SEED_DIR, run), 3);
}
