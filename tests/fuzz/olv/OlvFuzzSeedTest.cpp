// Runs the stage fuzz entry over the seed files (written with olvwrite) and
// over cut and corrupted copies of each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(OlvFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(OLV_FUZZ_SEED_DIR, FuzzSeedRun{2, 7, 2, 5, 0xA5}), 2);
}
