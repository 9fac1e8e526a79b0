// A regular file read whole into 8-byte aligned storage, as the effect engine
// reads its images in place: a directory, a pipe, an empty file or one past
// 64 MiB is refused.
#pragma once
#include "PxFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

inline bool ReadAligned(const char* path, std::vector<uint64_t>* store, uint32_t* size)
{
    constexpr size_t kMax = size_t(64) << 20;
    std::FILE* f = PxFileOpenRegular(path);
    if (!f) return false;
    std::vector<char> bytes;
    char buf[65536];
    for (size_t n; bytes.size() <= kMax && (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || bytes.empty() || bytes.size() > kMax) return false;
    store->assign(bytes.size() / 8 + 2, 0);
    std::memcpy(store->data(), bytes.data(), bytes.size());
    *size = uint32_t(bytes.size());
    return true;
}
