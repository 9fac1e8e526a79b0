// Runs the fuzz entry over the seed files and cut and corrupted copies, so
// every build exercises the replay reader.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"

TEST(ReplayFuzz, SeedsAndTheirCutAndFlippedCopies)
{
    FuzzSeedRun run;
    run.cutStep = 5;
    run.flipStep = 7;
    EXPECT_GE(RunFuzzSeeds(REPLAY_FUZZ_SEED_DIR, run), 2);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(ReplayFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("replay", fuzznum::WordSeeds(fuzznum::ReadSeeds(REPLAY_FUZZ_SEED_DIR))), 0u);
}
