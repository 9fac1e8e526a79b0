// The current GL read buffer of a w x h window as rows bottom up (RGB), and
// the same picture written as a 24-bit BMP for a person to look at.
#pragma once
#include "GL/qnGL.h"

#include <cstdio>
#include <vector>

inline std::vector<unsigned char> GrabRgb(int w, int h)
{
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

inline bool WriteBmp(const char* path, const std::vector<unsigned char>& rgb, int w, int h)
{
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const int stride = (w * 3 + 3) & ~3;
    unsigned char head[54] = {'B', 'M'};
    auto put32 = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i) head[at + i] = (unsigned char)(v >> (8 * i));
    };
    put32(2, unsigned(54 + stride * h));
    put32(10, 54);
    put32(14, 40);
    put32(18, unsigned(w));
    put32(22, unsigned(h));
    head[26] = 1, head[28] = 24;
    std::fwrite(head, 1, sizeof head, out);
    std::vector<unsigned char> row(size_t(stride), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(2 - c)];
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}
