// Runs the fuzz entry over the seed texts and a few broken ones, so every
// build exercises it.
#include "FuzzNumbers.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFuzzEntry(const std::string& bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(VlTdlParserFuzz, SeedsParseAndRoundTrip)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TDL_FUZZ_SEED_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(RunFuzzEntry(bytes), 0) << entry.path();
        seeds++;
    }
    EXPECT_GE(seeds, 3);
}

TEST(VlTdlParserFuzz, BrokenTextsAreRefusedQuietly)
{
    const std::string texts[] = {std::string("a{\0}", 4), "\"\xff", "a(k=", "}}}", "/*", "a{" + std::string(5000, '{'),
                                 std::string(300, 'x') + "(" + std::string(400, ')'), "\x81"};
    for (const std::string& t : texts) EXPECT_EQ(RunFuzzEntry(t), 0);
}

// Every number of the seed texts at and past the ends of the number types.
TEST(VlTdlParserFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    EXPECT_GT(fuzznum::RunAndKeep("tdl", fuzznum::TextSeeds(fuzznum::ReadSeeds(TDL_FUZZ_SEED_DIR))), 0u);
}
