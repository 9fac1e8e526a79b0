// Runs the character collision fuzz entry over its seeds and over cut and
// damaged copies of them, so every build exercises it, and checks that each
// seed is still what the writer makes of its description.
#include "CcdbWriter.h"
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CcdbFuzz, SeedsAreTheWritersData)
{
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(CCDB_FUZZ_TEXT_DIR)) {
        std::vector<CcdbRecord> records;
        std::string error;
        ASSERT_TRUE(CcdbParseText(ReadFile(entry.path()), &records, &error)) << entry.path() << ": " << error;
        const fs::path seed = fs::path(CCDB_FUZZ_SEED_DIR) / entry.path().stem().concat(".bin");
        EXPECT_EQ(ReadFile(seed), CcdbWrite(records)) << seed << " is out of date: rebuild it with ccdbwrite";
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

TEST(CcdbFuzz, SeedsAndDamagedCopiesRunClean)
{
    PxCaptureOutput quiet;   // the refusals' error lines
    FuzzSeedRun run;
    run.minBytes = 15;
    run.cutStep = 4;
    run.flipStep = 3;
    EXPECT_GE(RunFuzzSeeds(CCDB_FUZZ_SEED_DIR, run), 3);
}

}  // namespace

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(CcdbFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("ccdb", fuzznum::WordSeeds(fuzznum::ReadSeeds(CCDB_FUZZ_SEED_DIR))), 0u);
}
