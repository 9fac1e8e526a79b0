// Runs the model-resource fuzz entry over the sample model, motion and morph
// files and over damaged copies of them.
#include "FuzzNumbers.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<Uint8>> Seeds()
{
    const auto fig = qnMakeSampleFigure();
    const auto morph = qnMakeSampleMorphQuad();
    return {
        qnMakeModelBinFile(fig->obj, &fig->texfiles),
        qnMakeMotionBinFile(qnMakeSampleFigureBend()->mot),
        qnMakeSampleBinFile({"QHMT"}),
        qnMakeModelBinFile(morph->obj, nullptr, &morph->targets),
    };
}

}  // namespace

TEST(DvModelFuzz, SeedsAndDamagedCopiesRunCleanly)
{
    const std::vector<std::vector<Uint8>> seeds = Seeds();
    for (const std::vector<Uint8>& seed : seeds) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t cut = 0; cut < seed.size(); cut += 13) LLVMFuzzerTestOneInput(seed.data(), cut);
        uint32_t s = 17;
        for (int k = 0; k < 200; ++k) {
            std::vector<Uint8> damaged = seed;
            s = s * 1103515245u + 12345u;
            damaged[(s >> 8) % damaged.size()] = uint8_t(s >> 16);
            EXPECT_EQ(LLVMFuzzerTestOneInput(damaged.data(), damaged.size()), 0);
        }
    }
}

// Every 32-bit word of the writer's files at the ends of the number types;
// the files themselves are kept for the fuzz run too.
TEST(DvModelFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("dvmodel", Seeds(), "seed");
    EXPECT_GT(fuzznum::RunAndKeep("dvmodel", fuzznum::WordSeeds(Seeds())), 0u);
}
