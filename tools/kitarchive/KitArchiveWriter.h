// Writer of the middleware kit's archive partitions: a sector-aligned table
// (magic "PKAR", file count, then first sector and byte size per file)
// followed by the files, each starting on a 2048-byte sector boundary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kitarchive {

constexpr uint32_t kSectorSize = 2048;

// The archive bytes for the files in order (file id = index).
std::vector<uint8_t> Build(const std::vector<std::vector<uint8_t>>& files);
// Builds and writes the archive; false when the file cannot be written.
bool Write(const std::string& path, const std::vector<std::vector<uint8_t>>& files);

}  // namespace kitarchive
