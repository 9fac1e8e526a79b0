// Writer of POF0 pointer-offset lists. A list names the 32-bit pointer slots
// of a base chunk: a u32 size (native order, counting itself, the entries and
// the padding), one entry per slot in ascending order giving the gap in words
// from the previous slot (the first from the base chunk's first byte) as
// 1 byte 01gggggg (gap < 64), 2 bytes 10gggggg gggggggg (up to 16383) or
// 4 bytes 11gggggg ... (up to 2^30 - 1), big-endian, then zero bytes to a
// multiple of 4. The slots themselves hold offsets from the base chunk.
#pragma once
#include "ChunkFileWriter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pof0 {

using Bytes = std::vector<uint8_t>;

// The list for slot offsets in ascending order, each a multiple of 4 and
// distinct; nothing for offsets that break that.
std::optional<Bytes> List(const std::vector<uint32_t>& slots);
// The "POF0" chunk holding List(slots).
std::optional<Bytes> Chunk(const std::vector<uint32_t>& slots);

// Entry length in bytes for a gap in words: 1, 2 or 4 (0: not encodable).
uint32_t EntryLength(uint32_t gapWords);

}  // namespace pof0
