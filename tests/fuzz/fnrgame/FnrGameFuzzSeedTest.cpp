// Runs the game-module fuzz entry over the seed files (effects of the frame-
// buffer copy and texture swap, the motion sets and the light particles,
// written with fbdawrite from seedtext/) and over cut and corrupted copies of
// each, so every build exercises the modules' parameter reads.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(FnrGameFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNM_FUZZ_SEED_DIR, FuzzSeedRun{16, 13, 0, 3, 0x5A}), 3);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(FnrGameFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("fnrgame", fuzznum::WordSeeds(fuzznum::ReadSeeds(FNM_FUZZ_SEED_DIR), fuzznum::Shape{0, 300})), 0u);
}
