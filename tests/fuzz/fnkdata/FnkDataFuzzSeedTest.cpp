// Runs the effect-data fuzz entry over the seed files (written with fbdawrite)
// and over cut and corrupted copies of each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(FnkDataFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(FNK_FUZZ_SEED_DIR, FuzzSeedRun{16, 7, 0, 5, 0x5A}), 4);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(FnkDataFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("fnkdata", fuzznum::WordSeeds(fuzznum::ReadSeeds(FNK_FUZZ_SEED_DIR), fuzznum::Shape{0, 400})), 0u);
}
