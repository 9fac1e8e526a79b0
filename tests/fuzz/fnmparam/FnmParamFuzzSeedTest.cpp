// Runs the parameter-module fuzz entry over the seed files (written with
// fbdawrite from seedtext/) and over cut and corrupted copies of each, so
// every build exercises it.
#include "FuzzSeedRun.h"

TEST(FnmParamFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNM_FUZZ_SEED_DIR, FuzzSeedRun{16, 7, 0, 5, 0x5A}), 4);
}
