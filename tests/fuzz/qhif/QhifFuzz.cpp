// Fuzz entry for the chunk-file reader: the input is a file image. Every data
// chunk's record is translated as its kind, twice (the second must give the
// same record), and the resource size is taken.
#include "../FuzzExact.h"
#include "Node/qnBinChunk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000) return 0;
    const fuzzsupport::Exact words(data, size);   // reads past the input are caught
    void* image = words.Data();
    const uint32_t n = uint32_t(size);
    qnBinGetResourceSize(image, n);
    QNS_BINCNK_ENTRY e[32];
    const Sint32 count = qnBinReadChunks(image, n, e, 32, nullptr);
    for (Sint32 i = 0; i < count && i < 32; ++i) {
        void* rec = qnBinGetRecord(image, n, e[i].Id, e[i].OfsMainData);
        if (qnBinGetRecord(image, n, e[i].Id, e[i].OfsMainData) != rec) __builtin_trap();
    }
    qnBinReleaseImage(image);
    return 0;
}
