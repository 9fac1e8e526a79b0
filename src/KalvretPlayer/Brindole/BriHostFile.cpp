// Host-file reader for compiled scripts: the seam that the framework's
// drive-prefix file layer replaces. Every read is bounded by the caller's size.
#include "BriFileLoader.h"
#include "PxFile.h"

#include <cstdio>

namespace {

// A directory or a named pipe in place of a script is no script.
void* HostOpen(const char* path) { return PxFileOpenRegular(path); }

PxSint64 HostLength(void* file)
{
    FILE* fp = static_cast<FILE*>(file);
    if (fseek(fp, 0, SEEK_END) != 0) return -1;
    const long end = ftell(fp);
    return end < 0 ? -1 : PxSint64(end);
}

PxUint32 HostRead(void* file, PxUint32 offset, void* dst, PxUint32 size)
{
    FILE* fp = static_cast<FILE*>(file);
    if (fseek(fp, long(offset), SEEK_SET) != 0) return 0;
    return PxUint32(fread(dst, 1, size, fp));
}

void HostClose(void* file) { fclose(static_cast<FILE*>(file)); }

constexpr BriFileIO kHostIO = {HostOpen, HostLength, HostRead, HostClose};

}  // namespace

const BriFileIO* BriHostFileIO() { return &kHostIO; }
