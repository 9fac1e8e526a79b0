// Runs the fuzz entry over seed archives, valid and damaged, in every build.
#include "ChunkFileWriter.h"
#include "FuzzNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

chunkfile::Bytes Archive()
{
    using chunkfile::Bytes;
    const Bytes a = chunkfile::Chunk("DATA", Bytes(9, 7));
    return chunkfile::Pxca({{a, std::nullopt, a}, {}, {a}}, Bytes(8, 1), 16);
}

}  // namespace

TEST(PxcaFuzz, SeedArchivesRunClean)
{
    using chunkfile::Bytes;
    const Bytes a = chunkfile::Chunk("DATA", Bytes(9, 7));
    const Bytes valid = Archive();
    std::vector<Bytes> seeds = {valid, chunkfile::Stream({valid, a}), {}, Bytes(3, 0)};
    for (size_t at = 0; at < valid.size(); at += 7) {
        Bytes damaged = valid;
        damaged[at] ^= 0xA5;
        seeds.push_back(damaged);
        seeds.push_back(Bytes(valid.begin(), valid.begin() + long(at)));
    }
    for (const Bytes& s : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), s.size()), 0);
}

// The seed files: archives the fuzzer once crashed on, kept so they stay fixed.
TEST(PxcaFuzz, SeedFilesRunClean)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PXCA_FUZZ_SEED_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

// Every 32-bit word of the writer-made seeds at the ends of the number types.
TEST(PxcaFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    std::vector<fuzznum::Bytes> bases = fuzznum::ReadSeeds(PXCA_FUZZ_SEED_DIR);
    bases.push_back(Archive());
    fuzznum::KeepSeeds("pxca", {Archive()}, "seed");
    EXPECT_GT(fuzznum::RunAndKeep("pxca", fuzznum::WordSeeds(bases)), 0u);
}
