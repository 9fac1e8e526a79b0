// Runs the resource fuzz entry over the writer's motion, camera, light and
// morph-target files and over damaged copies of them.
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

TEST(QmkEssenceFuzz, WritesTheSeedsForACorpusWhenAsked)
{
    const char* dir = std::getenv("QMKESSENCE_FUZZ_SEED_DIR");
    if (!dir) GTEST_SKIP() << "QMKESSENCE_FUZZ_SEED_DIR not set";
    int i = 0;
    for (const std::vector<Uint8>& seed : Seeds()) {
        const std::string path = std::string(dir) + "/seed" + std::to_string(i++);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
    }
}
