// Runs the fuzz entry over seed streams, valid and damaged, in every build.
#include "ChunkFileWriter.h"
#include "FuzzNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

chunkfile::Bytes Valid()
{
    using chunkfile::Bytes;
    return chunkfile::Stream({chunkfile::Chunk("MESH", Bytes(7, 1)), chunkfile::Chunk("TEXR", Bytes(8, 2), Bytes(4, 3)),
                              chunkfile::Chunk("MESH", Bytes(1, 4))});
}

}  // namespace

TEST(ChunkFuzz, SeedStreamsRunClean)
{
    using chunkfile::Bytes;
    const Bytes valid = Valid();
    std::vector<Bytes> seeds = {valid, chunkfile::EndChunk(), Bytes(1, 0), Bytes(16, 0)};
    for (size_t at = 0; at < valid.size(); at += 5) {
        Bytes damaged = valid;
        damaged[at] ^= 0x5A;
        seeds.push_back(damaged);
        seeds.push_back(Bytes(valid.begin(), valid.begin() + long(at)));
    }
    for (const Bytes& s : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), s.size()), 0);
}

// Every 32-bit word of the writer's stream at the ends of the number types.
TEST(ChunkFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("chunk", {Valid()}, "seed");
    EXPECT_GT(fuzznum::RunAndKeep("chunk", fuzznum::WordSeeds({Valid()})), 0u);
}
