// Runs the game-module fuzz entry over the seed files (effects of the frame-
// buffer copy and texture swap, the motion sets and the light particles,
// written with fbdawrite from seedtext/) and over cut and corrupted copies of
// each, so every build exercises the modules' parameter reads.
#include "FuzzSeedRun.h"

TEST(FnrGameFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNM_FUZZ_SEED_DIR, FuzzSeedRun{16, 13, 0, 3, 0x5A}), 3);
}
