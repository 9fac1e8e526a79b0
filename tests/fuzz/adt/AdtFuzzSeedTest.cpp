// Runs the action-table fuzz entry over the seed files (written with adtwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(AdtFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(ADT_FUZZ_SEED_DIR), 2);
}
