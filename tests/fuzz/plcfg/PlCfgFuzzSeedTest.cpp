// Runs the configuration fuzz entry over the seed files (written with
// plcfgwrite) and over cut and corrupted copies of each, so every build
// exercises it.
#include "FuzzSeedRun.h"

TEST(PlCfgFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(PLCFG_FUZZ_SEED_DIR), 3);
}
