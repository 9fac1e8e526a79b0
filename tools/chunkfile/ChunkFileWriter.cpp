// Writers of chunk streams and chunk-array bank archives.
#include "ChunkFileWriter.h"

#include <cassert>

namespace chunkfile {
namespace {

// Builds chunks as byte vectors and joins them into streams or one archive. Chunk puts a header
// before its data, Stream appends chunks and closes them with the end chunk, and Pxca copies
// finished chunks behind tables of their offsets. Headers and tables are written by position, so
// their bytes must already exist in the vector.
void PutLE32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

void PutLE16(Bytes& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

// Tags shorter than four characters are filled with spaces, and longer ones are cut.
void PutHeader(Bytes& out, size_t at, std::string_view tag, uint32_t size, uint32_t headSize,
               uint16_t systemFlag, uint16_t userFlag)
{
    for (size_t i = 0; i < 4; ++i) out[at + i] = i < tag.size() ? uint8_t(tag[i]) : uint8_t(' ');
    PutLE32(out, at + 4, size);
    PutLE32(out, at + 8, headSize);
    PutLE16(out, at + 12, systemFlag);
    PutLE16(out, at + 14, userFlag);
}

// Gives the next multiple of p, which need not be a power of two: 5 and 4 give 8, while 8 stays 8.
size_t RoundUp(size_t n, size_t p) { return (n + p - 1) / p * p; }

}  // namespace

Bytes Chunk(std::string_view tag, const Bytes& data, const Bytes& extraHead, uint16_t systemFlag, uint16_t userFlag)
{
    Bytes out(16, 0);
    // The size counts data only: 8 extra bytes and 100 of data give size 100, header size 24 and
    // 124 bytes in all.
    PutHeader(out, 0, tag, uint32_t(data.size()), uint32_t(16 + extraHead.size()), systemFlag, userFlag);
    out.insert(out.end(), extraHead.begin(), extraHead.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes EndChunk() { return Chunk("EOFC", {}); }

Bytes Stream(const std::vector<Bytes>& chunks)
{
    Bytes out;
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    const Bytes end = EndChunk();
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

Bytes Pxca(const std::vector<List>& lists, const Bytes& headerData, uint32_t padding)
{
    assert(padding != 0 && padding % 4 == 0 && headerData.size() % 4 == 0);
    const size_t h = headerData.size();
    size_t slotCount = 0;
    for (const List& l : lists) slotCount += l.size();
    // 24 is the 16-byte header plus the list count and a zero word. Two lists with three slots, no
    // header data and padding 16 put the slot table at 40 and the first chunk at 52 rounded up,
    // 64.
    const size_t slotTable = 24 + h + 8 * lists.size();
    const size_t d0 = RoundUp(slotTable + 4 * slotCount, padding);

    Bytes out(d0, 0);
    for (size_t i = 0; i < h; ++i) out[16 + i] = headerData[i];
    PutLE32(out, 16 + h, uint32_t(lists.size()));
    PutLE32(out, 20 + h, 0);

    size_t slotAt = slotTable;
    size_t listAt = 24 + h;
    for (const List& l : lists) {
        PutLE32(out, listAt, l.empty() ? 0 : uint32_t(slotAt));
        PutLE32(out, listAt + 4, uint32_t(l.size()));
        listAt += 8;
        for (const Slot& s : l) {
            if (s) {
                // Offsets count from the start of the archive. The vector's end is a multiple of
                // padding here, as d0 and each resize round it up.
                const size_t at = out.size();
                PutLE32(out, slotAt, uint32_t(at));
                out.insert(out.end(), s->begin(), s->end());
                out.resize(RoundUp(out.size(), padding), 0);
            }
            // Empty slots advance too and keep offset 0, so later slots hold their numbers.
            slotAt += 4;
        }
    }
    const size_t end = out.size();
    // The header comes last because the size is known only now. It covers tables, chunks and
    // padding, but not the end chunk.
    PutHeader(out, 0, "PXCA", uint32_t(end - 16 - h), uint32_t(16 + h), 0, 0);
    const Bytes eofc = EndChunk();
    out.insert(out.end(), eofc.begin(), eofc.end());
    return out;
}

}  // namespace chunkfile
