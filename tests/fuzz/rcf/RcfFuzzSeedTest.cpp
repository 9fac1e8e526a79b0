// Runs the floor fuzz entry over the seed files (written with rcfwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(RcfFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(RCF_FUZZ_SEED_DIR), 2);
}
