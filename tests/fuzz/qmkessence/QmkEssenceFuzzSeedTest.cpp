// Runs the resource fuzz entry over the writer's motion, camera, light and
// morph-target files and over damaged copies of them.
#include "FuzzNumbers.h"
#include "FuzzSeedRun.h"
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
        qnMakeSampleCameraMotionFile(),
        qnMakeSampleLightMotionFile(),
        qnMakeSampleBinFile({"QHMO"}),
        qnMakeSampleBinFile({"QHMM"}),
        qnMakeSampleBinFile({"QHMA"}),
        qnMakeSampleBinFile({"QHMT"}),
        qnMakeSampleBinFile({"QHLI"}),
    };
}

}  // namespace

TEST(QmkEssenceFuzz, SeedsAndDamagedCopiesRunCleanly)
{
    for (const std::vector<Uint8>& seed : Seeds()) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t cut = 0; cut < seed.size(); cut += 13) LLVMFuzzerTestOneInput(seed.data(), cut);
        uint32_t s = 17;
        for (int k = 0; k < 200; ++k) {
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
TEST(QmkEssenceFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("qmkessence", Seeds(), "seed");
    EXPECT_GT(fuzznum::RunAndKeep("qmkessence", fuzznum::WordSeeds(Seeds())), 0u);
}

// The inputs the fuzzer found, kept so their faults stay mended.
TEST(QmkEssenceFuzz, FoundInputsRunClean)
{
    EXPECT_GE(RunFuzzSeeds(QMKESSENCE_FUZZ_SEED_DIR, FuzzSeedRun{4, 13, 0, 7, 0x5A}), 1);
}
