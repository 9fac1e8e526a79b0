// Runs the texture image fuzz entry over seeds made by the writer (every
// format and kind, in every container) and over damaged copies of them.
#include "DdsWriter.h"
#include "FuzzNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<dds::Bytes> Seeds()
{
    std::vector<dds::Bytes> seeds;
    for (uint32_t f = 0; f < dds::kFormatCount; ++f) {
        dds::Layout s;
        s.format = f;
        s.width = 16;
        s.height = 8;
        s.levels = 4;
        seeds.push_back(dds::Write(s).bytes);
    }
    dds::Layout cube;
    cube.format = dds::kDXT5;
    cube.width = cube.height = 8;
    cube.levels = 3;
    cube.cube = true;
    seeds.push_back(dds::Write(cube).bytes);
    dds::Layout volume;
    volume.format = dds::kRGB565;
    volume.width = 4;
    volume.height = 4;
    volume.depth = 4;
    volume.levels = 3;
    volume.volume = true;
    seeds.push_back(dds::Write(volume).bytes);
    seeds.push_back(dds::Ddm({seeds[0], seeds[12]}));
    seeds.push_back(dds::Pvmh({seeds[7]}));
    seeds.push_back(dds::Gbix(seeds[13]));
    seeds.push_back(dds::Dsck(seeds[3]));
    // Found by the fuzzer: sides of 2^30 texels whose level size wrapped in 64 bits.
    dds::Bytes huge = dds::Write(dds::Layout{}).bytes;
    const uint8_t sides[8] = {0, 0, 0, 0x50, 0, 0, 0, 0x40};
    std::copy(sides, sides + 8, huge.begin() + 12);
    seeds.push_back(huge);
    // A bit count of 8 under the masks of 32-bit pixels: GL would read four
    // times the level's bytes.
    dds::Layout argb;
    argb.format = dds::kARGB8888;
    dds::Bytes narrow = dds::Write(argb).bytes;
    narrow[88] = 8;
    seeds.push_back(narrow);
    // Sides off the 4-texel grid: the 6 x 6 level of a 12 x 12 DXT1 is 2 x 2 blocks.
    dds::Layout offGrid;
    offGrid.format = dds::kDXT1;
    offGrid.width = offGrid.height = 12;
    offGrid.levels = 2;
    seeds.push_back(dds::Write(offGrid).bytes);
    return seeds;
}

}  // namespace

TEST(DdsFuzz, SeedsAndDamagedCopiesRunCleanly)
{
    for (const dds::Bytes& seed : Seeds()) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (size_t cut = 0; cut < seed.size(); cut += 5) LLVMFuzzerTestOneInput(seed.data(), cut);
        uint32_t s = 7;
        for (int k = 0; k < 200; ++k) {
            dds::Bytes damaged = seed;
            s = s * 1103515245u + 12345u;
            damaged[(s >> 8) % damaged.size()] ^= uint8_t(1u << ((s >> 4) & 7));
            s = s * 1103515245u + 12345u;
            // Counts and sizes live in the first words: hit them more often.
            damaged[(s >> 8) % std::min<size_t>(damaged.size(), 128)] = uint8_t(s >> 16);
            EXPECT_EQ(LLVMFuzzerTestOneInput(damaged.data(), damaged.size()), 0);
        }
    }
}

// Every 32-bit word of the writer's images at the ends of the number types;
// the images themselves are kept for the fuzz run too.
TEST(DdsFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("dds", Seeds(), "seed");
    EXPECT_GT(fuzznum::RunAndKeep("dds", fuzznum::WordSeeds(Seeds())), 0u);
}
