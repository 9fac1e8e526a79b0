// A 24-bit uncompressed BMP of a picture held in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// pixels: w x h pixels of `channels` bytes (3 RGB or 4 RGBA), rows bottom
// first when bottomUp (as GL reads them), else top first.
inline bool WriteBmp24(const char* path, const uint8_t* pixels, int w, int h, int channels, bool bottomUp)
{
    const int row = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(row) * uint32_t(h), fileSize = 54 + dataSize;
    uint8_t head[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i));
    };
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    head[26] = 1;
    head[28] = 24;
    put32(34, dataSize);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(head, 1, 54, f) == 54;
    std::vector<uint8_t> line(size_t(row), 0);
    for (int i = 0; i < h && ok; ++i) {   // the file holds the bottom row first
        const int y = bottomUp ? i : h - 1 - i;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
            line[size_t(3 * x)] = p[2], line[size_t(3 * x + 1)] = p[1], line[size_t(3 * x + 2)] = p[0];
        }
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    return std::fclose(f) == 0 && ok;
}
