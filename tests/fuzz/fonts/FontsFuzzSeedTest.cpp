// Runs the font readers' fuzz entry over its seeds and a few cut-off inputs,
// so every build exercises it.
#include "FuzzNumbers.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunEntry(const std::string& bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(FontsFuzz, SeedsAndCutOffInputsRunClean)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FONTS_FUZZ_SEED_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(RunEntry(bytes), 0) << entry.path();
        for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1}) {
            if (cut < bytes.size()) {
                EXPECT_EQ(RunEntry(bytes.substr(0, cut)), 0) << entry.path() << " cut " << cut;
            }
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
    EXPECT_EQ(RunEntry(std::string("\x02@W1,1", 7)), 0);
    EXPECT_EQ(RunEntry(std::string("\x02\x88", 2)), 0);
}

// Every 32-bit word of the seed files and every number of the markup (after
// the reader selector) at and past the ends of the number types.
TEST(FontsFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    const std::vector<fuzznum::Bytes> seeds = fuzznum::ReadSeeds(FONTS_FUZZ_SEED_DIR);
    std::vector<fuzznum::Bytes> all = fuzznum::WordSeeds(seeds, fuzznum::Shape{1, 1500});
    const std::vector<fuzznum::Bytes> texts = fuzznum::TextSeeds(seeds, fuzznum::Shape{1, 1500});
    all.insert(all.end(), texts.begin(), texts.end());
    EXPECT_GT(fuzznum::RunAndKeep("fonts", all), 0u);
}
