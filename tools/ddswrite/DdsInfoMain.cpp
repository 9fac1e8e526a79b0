// ddsinfo FILE: a DDS image's format, kind and size, and each level the
// engine reads from it (face, level, size, offset, bytes).
#include "DvNotify.h"
#include "harw/DvQnTexture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Loads the file whole and passes the same bytes and size to each of the engine's DDS queries, so
// the report is the engine's own reading and not that of a second parser. The format and kind
// names are looked up by the numbers the engine answers with, so their order has to follow its
// enumerations.
const char* const kFormatNames[] = {"RGB332", "A8", "RGB565", "XRGB1555", "ARGB1555", "ARGB4444", "XRGB4444",
                                    "ARGB8888", "XRGB8888", "A2RGB10", "L8", "A8L8", "DXT1", "DXT3", "DXT5"};
// Catches a name missing or added, but not two that have changed places.
static_assert(std::size(kFormatNames) == DV_DDS_FORMAT_NONE);
const char* const kKindNames[] = {"2D", "volume", "cube"};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ddsinfo FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and leave its state flags alone, so a file
    // that did not open is what shows here.
    if (!in.eof() && !in) {
        std::fprintf(stderr, "ddsinfo: cannot read %s\n", argv[1]);
        return 1;
    }
    _dvInitNotify();
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);   // a bad file is reported, not a stop
    // Clamped because a plain cast would wrap: a file of 4 GiB and 16 bytes would pass for one of
    // 16.
    const PxUint32 size = bytes.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : PxUint32(bytes.size());
    DvDdsTexInfo info;
    if (!DvQnGetDDSInfo(bytes.data(), size, &info)) {
        std::printf("%s: not a DDS image the engine reads (%u bytes)\n", argv[1], unsigned(size));
        return 1;
    }
    // The first call has no room to fill and only gives the count; the second fills that many.
    std::vector<DvDdsLevel> levels(PxUint32(DvQnGetDDSLevels(bytes.data(), size, nullptr, 0)));
    DvQnGetDDSLevels(bytes.data(), size, levels.data(), PxSint32(levels.size()));
    std::printf("%s: %s %s %u x %u", argv[1], kFormatNames[info.texformat], kKindNames[info.texdimension],
                unsigned(info.width), unsigned(info.height));
    if (info.texdimension == DV_QN_SAMPLER_3D) std::printf(" x %u", unsigned(info.depth));
    std::printf(", %u bits a texel, %d levels declared, %u bytes read of %u\n", unsigned(info.pixelbitsize),
                int(info.mmcount), unsigned(DvQnGetDDSSize(bytes.data(), size)), unsigned(size));
    for (const DvDdsLevel& l : levels) {
        std::printf("  face %u level %u: %u x %u x %u, %u bytes at %u\n", unsigned(l.face), unsigned(l.level),
                    unsigned(l.width), unsigned(l.height), unsigned(l.depth), unsigned(l.bytes), unsigned(l.offset));
    }
    _dvFinishNotify();
    return 0;
}
