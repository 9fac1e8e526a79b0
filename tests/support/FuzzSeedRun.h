// Runs a fuzz entry over every seed file of a folder and over cut and
// corrupted copies of each, so every build exercises the reader behind it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

struct FuzzSeedRun {
    size_t minBytes = 4;     // a seed must be longer
    size_t cutStep = 9;      // cut lengths 0, step, 2 step, ...
    size_t flipFirst = 0;    // flipped bytes first, first + step, ...
    size_t flipStep = 11;
    uint8_t flipMask = 0x5A;
};

// The number of seeds run. Internal to each file: a folder's fuzz entry is
// renamed per folder when folders share a test program.
static inline int RunFuzzSeeds(const char* dir, const FuzzSeedRun& run = {})
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(bytes.size(), run.minBytes) << entry.path();
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        for (size_t cut = 0; cut < bytes.size(); cut += run.cutStep)
            EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), cut), 0);
        for (size_t at = run.flipFirst; at < bytes.size(); at += run.flipStep) {
            std::vector<uint8_t> flipped = bytes;
            flipped[at] ^= run.flipMask;
            EXPECT_EQ(LLVMFuzzerTestOneInput(flipped.data(), flipped.size()), 0);
        }
        ++seeds;
    }
    return seeds;
}
