// Runs the fuzz entry over the seed files and cut and corrupted copies, so
// every build exercises the replay reader.
#include "FuzzSeedRun.h"

TEST(ReplayFuzz, SeedsAndTheirCutAndFlippedCopies)
{
    FuzzSeedRun run;
    run.cutStep = 5;
    run.flipStep = 7;
    EXPECT_GE(RunFuzzSeeds(REPLAY_FUZZ_SEED_DIR, run), 2);
}
