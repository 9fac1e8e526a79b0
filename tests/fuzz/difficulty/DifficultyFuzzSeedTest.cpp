// Runs the difficulty file fuzz entry over the seed files (written with
// gamecfgwrite) and over cut and corrupted copies of each, so every build
// exercises it.
#include "FuzzSeedRun.h"

TEST(DifficultyFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(DIFFICULTY_FUZZ_SEED_DIR), 3);
}
