// Fuzz entry for the POF0 relocation reader. The first three bytes give the
// base chunk's length (little-endian), the rest is base then list. Whatever relocates must
// relocate back to the same bytes, a relocated chunk must not relocate again,
// and a list lying inside its own base must come through unchanged.
#include "QmChunk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) __builtin_trap();
}

void RoundTrip(std::vector<uint8_t>& base, const uint8_t* list, uint32_t listSize)
{
    const std::vector<uint8_t> original = base;
    const auto baseSize = uint32_t(base.size());
    if (QmkPOF0_ManualControl(base.data(), baseSize, list, listSize, 1)) {
        Check(QmkPOF0_ManualControl(base.data(), baseSize, list, listSize, 0) == 1);
        Check(base == original);
    } else {
        Check(base == original);
    }
    if (baseSize < sizeof(QmChunk)) return;
    auto* chunk = reinterpret_cast<QmChunk*>(base.data());
    const bool wasRelocated = chunk->GetSystemFlag() & QMCHUNK_SYSTEMFLAG_RELOCATED;
    if (QmkPOF0_ManualInitialize(chunk, baseSize, list, listSize)) {
        const std::vector<uint8_t> relocated = base;
        Check(QmkPOF0_ManualInitialize(chunk, baseSize, list, listSize) == 1);
        Check(base == relocated);
        if (!wasRelocated) {
            Check(QmkPOF0_ManualClrAdrInfo(chunk, baseSize, list, listSize) == 1);
            Check(base == original);
        }
    } else {
        Check(base == original);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20)) return 0;
    const size_t split =
        std::min<size_t>(size_t(data[0]) | (size_t(data[1]) << 8) | (size_t(data[2]) << 16), size - 3);
    data += 3;
    size -= 3;
    std::vector<uint8_t> base(data, data + split);
    std::vector<uint8_t> list(data + split, data + size);
    RoundTrip(base, list.data(), uint32_t(list.size()));

    // The same list inside the base, after the base's own bytes.
    std::vector<uint8_t> joined(data, data + size);
    const std::vector<uint8_t> before = joined;
    const uint8_t* inner = joined.data() + split;
    const auto listSize = uint32_t(size - split);
    if (QmkPOF0_ManualControl(joined.data(), uint32_t(joined.size()), inner, listSize, 1)) {
        // The list's own words (up to its size word) stay as they were.
        uint32_t stated;
        std::memcpy(&stated, inner, 4);
        Check(std::memcmp(inner, before.data() + split, stated) == 0);
        Check(QmkPOF0_ManualControl(joined.data(), uint32_t(joined.size()), inner, listSize, 0) == 1);
        Check(joined == before);
    }
    return 0;
}
