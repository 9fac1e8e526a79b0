// Font data chunks for the chunk text window's tests: a chunk array whose
// list 0 holds a Unicode glyph image of one opaque glyph (code 0x3042), its
// code table and a text bank of the given entries.
#pragma once
#include "PxChunk.h"
#include "PxChunkArray.h"

#include <cstring>
#include <string>
#include <vector>

namespace chunkfont {

inline void Put32(std::vector<PxUint8>& v, size_t at, PxUint32 x)
{
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = PxUint8(x >> (8 * i));
}

inline std::vector<PxUint8> Chunk(PxUint32 tag, const std::vector<PxUint8>& data)
{
    std::vector<PxUint8> c(16, 0);
    PxChunk* head = reinterpret_cast<PxChunk*>(c.data());
    head->SetTag(tag);
    head->size = PxUint32(data.size());
    head->headsize = 16;
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// A text bank of the given UTF-16 entries, each zero-terminated.
inline std::vector<PxUint8> Bank(const std::vector<std::u16string>& lines)
{
    std::vector<PxUint8> v(20 + 4 * lines.size(), 0);
    std::memcpy(v.data(), "MBUN", 4);
    Put32(v, 16, PxUint32(lines.size()));
    size_t offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Put32(v, 20 + 4 * i, PxUint32(offset));
        for (char16_t u : lines[i]) {
            v.push_back(PxUint8(u));
            v.push_back(PxUint8(u >> 8));
        }
        v.push_back(0);
        v.push_back(0);
        offset += 2 * (lines[i].size() + 1);
    }
    return v;
}

// List 0: a Unicode glyph image of one opaque side x side glyph, its code
// table (one code, 0x3042), and the bank.
inline std::vector<PxUint8> FontData(const std::vector<std::u16string>& lines, PxUint8 side = 16)
{
    const size_t glyph = size_t(side) * side / 8;
    std::vector<PxUint8> image(16 + 16 + glyph, 0xFF), table(24 + 4 + 16, 0);
    Put32(image, 16, PxUint32(side) << 16 | side);
    Put32(image, 28, 2);
    Put32(table, 8, 24);
    Put32(table, 16, 1);
    Put32(table, 20, 16);
    Put32(table, 28, 0x3042);
    Put32(table, 32, 16);   // the glyph behind the image's header
    const auto a = Chunk(PX_TAG('U', 'F', 'N', 'T'), image);
    const auto b = Chunk(PX_TAG('U', 'T', 'B', 'L'), table);
    const auto c = Chunk(PX_TAG('M', 'B', 'U', 'N'), Bank(lines));
    PxChunkArray ca;
    ca.AttachChunk(reinterpret_cast<const PxChunk*>(a.data()), 0);
    ca.AttachChunk(reinterpret_cast<const PxChunk*>(b.data()), 0);
    ca.AttachChunk(reinterpret_cast<const PxChunk*>(c.data()), 0);
    std::vector<PxUint8> out(ca.GetSize());
    ca.AttachOutAdr(out.data());
    ca.Out();
    return out;
}

}  // namespace chunkfont
