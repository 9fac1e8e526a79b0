// POF0 list encoding.
#include "Pof0Writer.h"

#include <cstring>

namespace pof0 {

// Encodes ascending slot offsets as a POF0 list and wraps it in a chunk. List turns each slot into
// a gap in words from the one before, and EntryLength picks the entry's size, which the top two
// bits of its first byte record. Chunk hands on List's refusal as an empty optional.
uint32_t EntryLength(uint32_t gapWords)
{
    if (gapWords < 64) return 1;
    if (gapWords <= 16383) return 2;
    if (gapWords < (1u << 30)) return 4;
    return 0;
}

std::optional<Bytes> List(const std::vector<uint32_t>& slots)
{
    // Room for the size, which is known only after padding.
    Bytes out(4, 0);
    uint32_t previous = 0;
    bool first = true;
    for (uint32_t slot : slots) {
        // Slot 0 passes only as the first entry, with gap 0.
        if (slot % 4 != 0 || slot < previous || (!first && slot == previous)) return std::nullopt;
        const uint32_t gap = (slot - previous) / 4;
        switch (EntryLength(gap)) {
        case 1:
            out.push_back(uint8_t(0x40 | gap));
            break;
        case 2:
            // Gap 300 (0x12C) becomes 0x81 0x2C.
            out.push_back(uint8_t(0x80 | (gap >> 8)));
            out.push_back(uint8_t(gap));
            break;
        // A 32-bit offset divided by 4 stays below 2^30, so length 0 cannot reach this branch.
        default:
            out.push_back(uint8_t(0xC0 | (gap >> 24)));
            out.push_back(uint8_t(gap >> 16));
            out.push_back(uint8_t(gap >> 8));
            out.push_back(uint8_t(gap));
            break;
        }
        previous = slot;
        first = false;
    }
    out.resize((out.size() + 3) & ~size_t(3), 0);
    const uint32_t size = uint32_t(out.size());
    std::memcpy(out.data(), &size, 4);
    return out;
}

std::optional<Bytes> Chunk(const std::vector<uint32_t>& slots)
{
    std::optional<Bytes> list = List(slots);
    if (!list) return std::nullopt;
    return chunkfile::Chunk("POF0", *list);
}

}  // namespace pof0
