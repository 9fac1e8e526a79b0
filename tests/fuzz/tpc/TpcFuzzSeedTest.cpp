// Runs the emitter-file fuzz entry over the seed files (written with tpcwrite)
// and over cut and corrupted copies of each, so every build exercises it.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(TpcFuzz, SeedsAndTheirCutsAndFlipsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(TPC_FUZZ_SEED_DIR, FuzzSeedRun{4, 13, 0, 7, 0x5A}), 3);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(TpcFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("tpc", fuzznum::WordSeeds(fuzznum::ReadSeeds(TPC_FUZZ_SEED_DIR), fuzznum::Shape{0, 800})), 0u);
}
