// Runs the effect-data fuzz entry over the seed files (written with fbdawrite)
// and over cut and corrupted copies of each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(FnkDataFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNK_FUZZ_SEED_DIR, FuzzSeedRun{16, 7, 0, 5, 0x5A}), 4);
}
