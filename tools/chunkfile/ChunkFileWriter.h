// Writers of chunk streams and chunk-array bank archives. A chunk is a
// 16-byte header (tag in reading order, data size, header size, system flag
// u16, user flag u16; little-endian) then any extra header bytes, then data.
// A stream ends with the end chunk "EOFC". A bank archive is one "PXCA"
// chunk holding numbered lists of slots, each slot a chunk or empty.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace chunkfile {

using Bytes = std::vector<uint8_t>;

// One chunk; the header size is 16 + extraHead.size().
Bytes Chunk(std::string_view tag, const Bytes& data, const Bytes& extraHead = {},
            uint16_t systemFlag = 0, uint16_t userFlag = 0);
Bytes EndChunk();
// The chunks one after another, closed by the end chunk.
Bytes Stream(const std::vector<Bytes>& chunks);

// A slot holds a whole chunk (header and data) or nothing.
using Slot = std::optional<Bytes>;
using List = std::vector<Slot>;
// The archive chunk and its end chunk. Header data must be a multiple of 4
// bytes, padding a non-zero multiple of 4. Chunks are copied whole; each
// next one starts at the previous end rounded up to the padding.
Bytes Pxca(const std::vector<List>& lists, const Bytes& headerData = {}, uint32_t padding = 4);

}  // namespace chunkfile
