// pof0write IN OUT SLOT...: copies the chunk file IN to OUT and appends a
// "POF0" chunk listing the given slot offsets (decimal or 0x hex, from the
// chunk's first byte). Each slot must be a multiple of 4, lie wholly inside
// IN and already hold its target's offset from the chunk's first byte.
#include "Pof0Writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

int Fail(const char* what, const char* arg)
{
    std::fprintf(stderr, "pof0write: %s: %s\n", what, arg);
    return 1;
}

bool ParseOffset(const char* text, uint32_t* out)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull) return false;
    *out = uint32_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: pof0write IN OUT SLOT...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return Fail("cannot read", argv[1]);
    pof0::Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < 16) return Fail("not a chunk (shorter than its header)", argv[1]);

    std::vector<uint32_t> slots;
    for (int i = 3; i < argc; ++i) {
        uint32_t slot;
        if (!ParseOffset(argv[i], &slot)) return Fail("not an offset", argv[i]);
        if (slot % 4 != 0 || uint64_t(slot) + 4 > image.size()) return Fail("slot outside the chunk or unaligned", argv[i]);
        slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end());
    if (std::adjacent_find(slots.begin(), slots.end()) != slots.end()) return Fail("slot given twice", argv[3]);
    const std::optional<pof0::Bytes> chunk = pof0::Chunk(slots);
    if (!chunk) return Fail("slots cannot be encoded", argv[3]);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    out.write(reinterpret_cast<const char*>(chunk->data()), std::streamsize(chunk->size()));
    if (!out) return Fail("cannot write", argv[2]);
    std::printf("%s: %zu slots, POF0 list of %zu bytes\n", argv[2], slots.size(), chunk->size() - 16);
    return 0;
}
