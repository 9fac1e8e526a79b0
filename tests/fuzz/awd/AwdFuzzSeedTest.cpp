// Runs the attack-wait fuzz entry over the seed files (written with awdwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(AwdFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(AWD_FUZZ_SEED_DIR), 2);
}
