// Seeds that put numbers at and past the ends of their types into the number
// fields of writer-made files: each 32-bit word of a binary file (from the
// file's first byte on, in steps of four) becomes in turn NaN, +inf, -inf,
// 3e38, -3e38, -0 (the bits of INT_MIN too), the smallest denormal and
// INT_MAX; each number of a text becomes in turn "nan", "inf", "-inf",
// "1e39", "3e38", "-3e38", "-0", "1e-45", "-2147483648", "2147483647" and
// "4294967296". The seed tests run the fuzz entry over them; with
// SHOOTER_FUZZ_SEEDS set they also write them to $SHOOTER_FUZZ_SEEDS/<target>/,
// where the fuzz run (scripts/fuzz.sh) starts from them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzznum {

using Bytes = std::vector<uint8_t>;

inline uint32_t FloatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The words every 32-bit field is given in turn.
inline std::vector<uint32_t> Words()
{
    return {FloatBits(std::numeric_limits<float>::quiet_NaN()),
            FloatBits(std::numeric_limits<float>::infinity()),
            FloatBits(-std::numeric_limits<float>::infinity()),
            FloatBits(3e38f),
            FloatBits(-3e38f),
            FloatBits(-0.0f),   // INT_MIN as an integer
            FloatBits(std::numeric_limits<float>::denorm_min()),
            uint32_t(std::numeric_limits<int32_t>::max())};
}

// The texts every number of a text is given in turn.
inline std::vector<std::string> Texts()
{
    return {"nan", "inf", "-inf", "1e39", "3e38", "-3e38", "-0", "1e-45", "-2147483648", "2147483647", "4294967296"};
}

// Options of a format: where its file starts within the fuzz input (a
// harness may put a selector in front) and how many seeds to make at most.
struct Shape {
    size_t first = 0;
    size_t maxSeeds = 1500;
};

// Copies of the bases (smallest first) with each word in turn set to each
// value, until maxSeeds are made.
inline std::vector<Bytes> WordSeeds(std::vector<Bytes> bases, const Shape& shape = {})
{
    std::stable_sort(bases.begin(), bases.end(), [](const Bytes& a, const Bytes& b) { return a.size() < b.size(); });
    std::vector<Bytes> out;
    const std::vector<uint32_t> words = Words();
    for (const Bytes& base : bases) {
        for (size_t at = shape.first; at + 4 <= base.size(); at += 4) {
            for (const uint32_t w : words) {
                if (out.size() >= shape.maxSeeds) return out;
                uint32_t now;
                std::memcpy(&now, base.data() + at, 4);
                if (now == w) continue;
                Bytes seed = base;
                std::memcpy(seed.data() + at, &w, 4);
                out.push_back(std::move(seed));
            }
        }
    }
    return out;
}

// Where the numbers of a text are: an optional sign, digits, a fraction and
// an exponent, not inside a word.
inline std::vector<std::pair<size_t, size_t>> NumberSpans(const Bytes& text, size_t first)
{
    std::vector<std::pair<size_t, size_t>> spans;
    auto digit = [&](size_t i) { return i < text.size() && std::isdigit(text[i]); };
    auto word = [&](size_t i) { return i < text.size() && (std::isalpha(text[i]) || text[i] == '_'); };
    for (size_t i = first; i < text.size();) {
        size_t j = i;
        if (text[j] == '-' || text[j] == '+') ++j;
        if (!digit(j) || (i > first && (word(i - 1) || digit(i - 1) || text[i - 1] == '.'))) {
            ++i;
            continue;
        }
        while (digit(j)) ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (digit(j)) ++j;
        }
        if (j < text.size() && (text[j] == 'e' || text[j] == 'E') && (digit(j + 1) || ((text[j + 1] == '-' || text[j + 1] == '+') && digit(j + 2)))) {
            j += 2;
            while (digit(j)) ++j;
        }
        spans.emplace_back(i, j);
        i = j;
    }
    return spans;
}

// Copies of the texts (smallest first) with each number in turn replaced by
// each text, until maxSeeds are made.
inline std::vector<Bytes> TextSeeds(std::vector<Bytes> bases, const Shape& shape = {})
{
    std::stable_sort(bases.begin(), bases.end(), [](const Bytes& a, const Bytes& b) { return a.size() < b.size(); });
    std::vector<Bytes> out;
    const std::vector<std::string> texts = Texts();
    for (const Bytes& base : bases) {
        for (const auto& [from, to] : NumberSpans(base, shape.first)) {
            for (const std::string& t : texts) {
                if (out.size() >= shape.maxSeeds) return out;
                Bytes seed(base.begin(), base.begin() + long(from));
                seed.insert(seed.end(), t.begin(), t.end());
                seed.insert(seed.end(), base.begin() + long(to), base.end());
                out.push_back(std::move(seed));
            }
        }
    }
    return out;
}

// Every file of a seed folder.
inline std::vector<Bytes> ReadSeeds(const char* dir)
{
    std::vector<Bytes> seeds;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Writes the seeds to $SHOOTER_FUZZ_SEEDS/<target>/ when that is set.
inline void KeepSeeds(const char* target, const std::vector<Bytes>& seeds, const char* stem = "numbers")
{
    const char* root = std::getenv("SHOOTER_FUZZ_SEEDS");
    if (!root || !*root) return;
    const std::filesystem::path dir = std::filesystem::path(root) / target;
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::filesystem::path path = dir / (std::string(stem) + std::to_string(i));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
        ASSERT_TRUE(out.good()) << path;
    }
}

// Runs the entry over the seeds and keeps them for the fuzz run; the number
// of seeds run. Internal to each file: a folder's fuzz entry is renamed per
// folder when folders share a test program.
static inline size_t RunAndKeep(const char* target, const std::vector<Bytes>& seeds)
{
    for (const Bytes& seed : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
    KeepSeeds(target, seeds);
    return seeds.size();
}

}  // namespace fuzznum
