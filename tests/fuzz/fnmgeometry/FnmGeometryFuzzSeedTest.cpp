// Runs the geometry-module fuzz entry over the seed files (the sample
// effects of each module, written with fbdawrite) and over cut and corrupted
// copies of each, so every build exercises the modules' parameter reads.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(FnmGeometryFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNM_FUZZ_SEED_DIR, FuzzSeedRun{16, 13, 0, 3, 0x5A}), 2);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(FnmGeometryFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("fnmgeometry", fuzznum::WordSeeds(fuzznum::ReadSeeds(FNM_FUZZ_SEED_DIR), fuzznum::Shape{0, 400})), 0u);
}
