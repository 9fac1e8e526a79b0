// Runs the POF0 fuzz entry over seeds made with the list writer and over
// damaged copies of them, so every compiler exercises it.
#include "FuzzNumbers.h"
#include "Pof0Writer.h"
#include "QmChunk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// Input: base length (3 bytes), a chunk whose slots hold in-chunk offsets, the list.
Bytes Seed(const std::vector<uint32_t>& slots, uint32_t baseSize)
{
    Bytes base(baseSize, 0);
    std::memcpy(base.data(), "DATA", 4);
    for (uint32_t s : slots) {
        const uint32_t target = (s + 8) % baseSize;
        std::memcpy(&base[s], &target, 4);
    }
    const Bytes list = *pof0::List(slots);
    Bytes in(3 + base.size() + list.size());
    in[0] = uint8_t(baseSize);
    in[1] = uint8_t(baseSize >> 8);
    in[2] = uint8_t(baseSize >> 16);
    std::memcpy(&in[3], base.data(), base.size());
    if (!list.empty()) std::memcpy(&in[3 + base.size()], list.data(), list.size());
    return in;
}

// A list that ends inside the bytes handed over as the list, with slots
// after its end (found by the fuzzer).
Bytes FoundListShorterThanItsBytes()
{
    const char* hex =
        "110000000016000000006020000cd514040000080a000000540000000a1454545401005454545454"
        "010000000000f7dafeff17e804545454545454545454545456545454540000002a00feff00000000"
        "000000000000000000000000000008000000000000";
    Bytes out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(uint8_t(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

std::vector<Bytes> WriterSeeds()
{
    return {
        Seed({16, 20, 40}, 64),
        Seed({16, 16 + 4 * 63, 16 + 4 * 127}, 1024),
        Seed({16, 16 + 4 * 64, 16 + 4 * (64 + 16383), 16 + 4 * (64 + 16383 + 16384)}, 131360),
        Seed({}, 32),
    };
}

std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds = WriterSeeds();
    seeds.push_back(FoundListShorterThanItsBytes());
    return seeds;
}

}  // namespace

TEST(Pof0Fuzz, SeedsAndDamagedCopiesRunCleanly)
{
    const std::vector<Bytes> seeds = Seeds();
    for (Bytes s : WriterSeeds()) {  // every writer seed relocates
        const uint32_t n = s[0] | (s[1] << 8) | (s[2] << 16);
        EXPECT_EQ(QmkPOF0_ManualControl(s.data() + 3, n, s.data() + 3 + n, uint32_t(s.size() - 3 - n), 1), 1u);
    }
    for (const Bytes& s : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), s.size()), 0);
    uint32_t state = 2024;
    for (const Bytes& s : seeds) {
        for (size_t cut = 0; cut < s.size(); cut += 1 + s.size() / 64) {
            EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), cut), 0);
        }
        for (int n = 0; n < 300; ++n) {
            Bytes d = s;
            state = state * 1103515245u + 12345u;
            d[(state >> 8) % d.size()] = uint8_t(state >> 24);
            EXPECT_EQ(LLVMFuzzerTestOneInput(d.data(), d.size()), 0);
        }
    }
}

// Every 32-bit word of the writer's chunks and lists (after the 3-byte
// split) at the ends of the number types; the seeds themselves are kept for
// the fuzz run too.
TEST(Pof0Fuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("pof0", Seeds(), "seed");
    EXPECT_GT(fuzznum::RunAndKeep("pof0", fuzznum::WordSeeds(WriterSeeds(), fuzznum::Shape{3, 1500})), 0u);
}
