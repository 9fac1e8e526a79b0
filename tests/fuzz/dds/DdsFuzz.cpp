// Fuzz entry for the texture image readers: the input is a texture-container
// image. Its surface chunks are walked as a texture walks them, and every
// DDS image found (or the input itself) has its header, size and levels
// read; the levels must lie inside the bytes given.
#include "DvNotify.h"
#include "DvTexture.h"
#include "ZtNotify.h"
#include "Draw/qnDdsFormat.h"
#include "harw/DvQnTexture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void ReadImage(const uint8_t* chunk, uint32_t size)
{
    uint32_t ddsSize = 0;
    const auto* dds = static_cast<const uint8_t*>(DvQnSkipTexSurfaceHeader(chunk, size, &ddsSize));
    if (!dds) return;
    DvDdsTexInfo info;
    const PxBool ok = DvQnGetDDSInfo(dds, ddsSize, &info);
    const PxUint32 need = DvQnGetDDSSize(dds, ddsSize);
    if (ok && (need == 0 || need > ddsSize)) __builtin_trap();   // accepted, yet not within its bytes
    DvDdsLevel levels[6 * 32];
    const PxSint32 n = DvQnGetDDSLevels(dds, ddsSize, levels, PxSint32(std::size(levels)));
    if (n < 0) return;
    volatile uint8_t sum = 0;
    for (PxSint32 i = 0; i < n && i < PxSint32(std::size(levels)); ++i) {
        if (uint64_t(levels[i].offset) + levels[i].bytes > ddsSize) __builtin_trap();
        // GL reads an uncompressed level by its format's pixels, not by the bit count.
        if (ok && info.texformat < DV_DDS_FORMAT_MASK_NUM &&
            uint64_t(levels[i].width) * levels[i].height * levels[i].depth * qnDDSMaskFormats[info.texformat].bytes >
                levels[i].bytes)
            __builtin_trap();
        // And a compressed one by whole blocks, a side off the grid ending in a part block.
        if (ok && info.texformat >= DV_DDS_FORMAT_DXT1 &&
            uint64_t(qnDDSBlocks(levels[i].width)) * qnDDSBlocks(levels[i].height) * info.pixelbitsize * 2 >
                levels[i].bytes)
            __builtin_trap();
        if (levels[i].bytes) sum = sum + dds[levels[i].offset] + dds[levels[i].offset + levels[i].bytes - 1];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        _dvInitNotify();
        ZtInitNotify();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        ZtSetErrorMessageCallback([](const char*) { return 0; });
        return true;
    }();
    (void)once;
    if (size > 0x1000000) return 0;
    // An exact copy: any read past the input is a read past the buffer.
    std::vector<uint8_t> image(data, data + size);
    const uint32_t n = uint32_t(size);
    ReadImage(image.data(), n);
    uint32_t offset = 0;
    for (int i = 0; i < 64; ++i) {
        uint32_t at = 0, bytes = 0;
        if (_dvTexFindSurfaceChunk(image.data(), n, offset, &at, &bytes) != DV_TEXWALK_FOUND) break;
        if (uint64_t(at) + bytes > n || bytes == 0) __builtin_trap();
        ReadImage(image.data() + at, bytes);
        offset = at + bytes;
    }
    return 0;
}
