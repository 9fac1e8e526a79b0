// ddswrite FORMAT WIDTH HEIGHT LEVELS [cube | volume DEPTH] OUT
// Writes one DDS image of seeded pixels. FORMAT: a mask format name
// (ARGB8888, RGB565, L8, ...), DXT1, DXT3, DXT5 or RGB888 (refused by the engine).
#include "DdsWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Turns the arguments into a dds::Layout, refuses what is out of range and writes the bytes
// dds::Write makes of it. Formats are matched against dds::FormatName, so the names accepted are
// those the writer itself uses.
int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: ddswrite FORMAT WIDTH HEIGHT LEVELS [cube | volume DEPTH] OUT\n");
        return 2;
    }
    dds::Layout layout;
    // A Layout starts out as ARGB8888; without this mark a misspelled format would quietly be
    // written as that.
    layout.format = ~0u;
    for (uint32_t f = 0; f < dds::kFormatCount; ++f) {
        if (std::strcmp(argv[1], dds::FormatName(f)) == 0) layout.format = f;
    }
    // RGB888 is numbered 100, past kFormatCount, so the loop does not reach it.
    if (std::strcmp(argv[1], dds::FormatName(dds::kRGB888)) == 0) layout.format = dds::kRGB888;
    layout.width = uint32_t(std::strtoul(argv[2], nullptr, 10));
    layout.height = uint32_t(std::strtoul(argv[3], nullptr, 10));
    layout.levels = uint32_t(std::strtoul(argv[4], nullptr, 10));
    int next = 5;
    // The last argument is kept for OUT: in "L8 4 4 1 cube" the word is the output's name, not the
    // option.
    if (next < argc - 1 && std::strcmp(argv[next], "cube") == 0) {
        layout.cube = true;
        ++next;
    } else if (next + 1 < argc - 1 && std::strcmp(argv[next], "volume") == 0) {
        layout.volume = true;
        layout.depth = uint32_t(std::strtoul(argv[next + 1], nullptr, 10));
        next += 2;
    }
    // A size that is no number parses as 0 and is refused here; 0 levels passes, and Write still
    // stores one.
    if (layout.format == ~0u || layout.width == 0 || layout.height == 0 || layout.width > 8192 || layout.height > 8192 ||
        layout.levels > 14 || (layout.volume && (layout.depth == 0 || layout.depth > 256)) || next != argc - 1) {
        std::fprintf(stderr, "ddswrite: bad arguments\n");
        return 2;
    }
    const dds::Image img = dds::Write(layout);
    std::ofstream out(argv[next], std::ios::binary);
    out.write(reinterpret_cast<const char*>(img.bytes.data()), std::streamsize(img.bytes.size()));
    if (!out) {
        std::fprintf(stderr, "ddswrite: cannot write %s\n", argv[next]);
        return 1;
    }
    return 0;
}
