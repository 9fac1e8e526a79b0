// A chunk file held in 4-byte aligned memory for the set-up routines, its
// kept translations released with it.
#pragma once
#include "Node/qnBinChunk.h"

#include <cstring>
#include <vector>

struct QnBinTestImage {
    explicit QnBinTestImage(const std::vector<Uint8>& b) : words((b.size() + 3) / 4), size(Uint32(b.size()))
    {
        if (!b.empty()) std::memcpy(words.data(), b.data(), b.size());
    }
    ~QnBinTestImage() { qnBinReleaseImage(words.data()); }
    QnBinTestImage(const QnBinTestImage&) = delete;
    QnBinTestImage& operator=(const QnBinTestImage&) = delete;
    void* Data() { return words.data(); }
    std::vector<Uint32> words;
    Uint32 size;
};
