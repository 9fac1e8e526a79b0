// Runs the configuration fuzz entry over the seed files (written with
// plcfgwrite) and over cut and corrupted copies of each, so every build
// exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(PlCfgFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(PLCFG_FUZZ_SEED_DIR), 3);
}

// Every number of the writer-made seed texts at and past the ends of the number types.
TEST(PlCfgFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("plcfg", fuzznum::TextSeeds(fuzznum::ReadSeeds(PLCFG_FUZZ_SEED_DIR))), 0u);
}
