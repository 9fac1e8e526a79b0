// Runs the emitter-file fuzz entry over the seed files (written with tpcwrite)
// and over cut and corrupted copies of each, so every build exercises it.
#include "FuzzSeedRun.h"

TEST(TpcFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(TPC_FUZZ_SEED_DIR, FuzzSeedRun{4, 13, 0, 7, 0x5A}), 3);
}
