// Writer of the middleware kit's archive partitions.
#include "KitArchiveWriter.h"

#include <cstdio>

namespace kitarchive {
namespace {

// Lays out the whole archive in memory, then writes it in one go. Build reserves the table's
// sectors first, then fills in each table entry just before appending that file's bytes. Between
// files, at equals the size of out and is a multiple of the sector size, which keeps the division
// by kSectorSize exact. PutLE32 stores numbers byte by byte, so they are little-endian on any
// host; it needs four existing bytes at its position.
void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
    out[at + 2] = uint8_t(v >> 16);
    out[at + 3] = uint8_t(v >> 24);
}

size_t RoundUp(size_t n) { return (n + kSectorSize - 1) / kSectorSize * kSectorSize; }

}  // namespace

std::vector<uint8_t> Build(const std::vector<std::vector<uint8_t>>& files)
{
    // The magic and count take 8 bytes and each file 8 more: 3 files need 32 bytes and get one
    // sector, 255 fill it exactly, and 256 need a second.
    size_t at = RoundUp(8 + 8 * files.size());
    std::vector<uint8_t> out(at, 0);
    out[0] = 'P';
    out[1] = 'K';
    out[2] = 'A';
    out[3] = 'R';
    PutLE32(out, 4, uint32_t(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        // An empty file takes up no sector, so its first sector is also that of the file after it;
        // its size of 0 tells them apart.
        PutLE32(out, 8 + 8 * i, uint32_t(at / kSectorSize));
        PutLE32(out, 12 + 8 * i, uint32_t(files[i].size()));
        out.insert(out.end(), files[i].begin(), files[i].end());
        at = RoundUp(out.size());
        out.resize(at, 0);
    }
    return out;
}

bool Write(const std::string& path, const std::vector<std::vector<uint8_t>>& files)
{
    const std::vector<uint8_t> bytes = Build(files);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes
    // buffered bytes, so its failure counts as a failed write.
    return (fclose(f) == 0) && ok;
}

}  // namespace kitarchive
