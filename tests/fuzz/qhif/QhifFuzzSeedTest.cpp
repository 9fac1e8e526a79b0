// Runs the chunk-file fuzz entry over files of every chunk kind made by the
// writer and over damaged copies of them.
#include "FuzzNumbers.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<Uint8>> Seeds()
{
    return {
        qnMakeSampleBinFile({"QHTL", "QHOB", "QHMT", "QHQN"}),
        qnMakeSampleBinFile({"QHMO", "QHMM", "QHMA"}),
        qnMakeSampleBinFile({"QHCA", "QHMC"}),
        qnMakeSampleBinFile({"QHLI", "QHML"}),
    };
}

}  // namespace

TEST(QhifFuzz, SeedsAndDamagedCopiesRunCleanly)
{
    for (const std::vector<Uint8>& seed : Seeds()) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t cut = 0; cut < seed.size(); cut += 7) LLVMFuzzerTestOneInput(seed.data(), cut);
        uint32_t s = 11;
        for (int k = 0; k < 300; ++k) {
            std::vector<Uint8> damaged = seed;
            s = s * 1103515245u + 12345u;
            damaged[(s >> 8) % damaged.size()] = uint8_t(s >> 16);
            s = s * 1103515245u + 12345u;
            damaged[(s >> 8) % damaged.size()] ^= uint8_t(1u << ((s >> 4) & 7));
            EXPECT_EQ(LLVMFuzzerTestOneInput(damaged.data(), damaged.size()), 0);
        }
    }
}

// Every 32-bit word of the writer's files at the ends of the number types;
// the files themselves are kept for the fuzz run too.
TEST(QhifFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("qhif", Seeds(), "seed");
    EXPECT_GT(fuzznum::RunAndKeep("qhif", fuzznum::WordSeeds(Seeds())), 0u);
}
