// Runs the parameter-module fuzz entry over the seed files (written with
// fbdawrite from seedtext/) and over cut and corrupted copies of each, so
// every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(FnmParamFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNM_FUZZ_SEED_DIR, FuzzSeedRun{16, 7, 0, 5, 0x5A}), 4);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(FnmParamFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("fnmparam", fuzznum::WordSeeds(fuzznum::ReadSeeds(FNM_FUZZ_SEED_DIR), fuzznum::Shape{0, 400})), 0u);
}
