// System glue utilities.
#include "SysUtil.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "ZtPrint.h"
#include "PxFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads an open stream whole; allocates one byte more when terminate is set.
void* ReadWhole(FILE* f, size_t* psz, bool terminate)
{
    if (std::fseek(f, 0, SEEK_END) != 0) return nullptr;
    const long len = std::ftell(f);
    // ftell answers -1 on failure, so the sign is checked before the length becomes an unsigned
    // size; the rewind is needed because the read starts at the current position.
    if (len < 0 || std::fseek(f, 0, SEEK_SET) != 0) return nullptr;
    const size_t size = size_t(len);
    // An empty file still asks for one byte, because malloc(0) may return null and would look like
    // a failure. Ten bytes of data take 10, or 11 with the terminator.
    auto* block = static_cast<char*>(std::malloc(size + (terminate ? 1 : 0) + (size == 0 ? 1 : 0)));
    if (!block) return nullptr;
    if (size && std::fread(block, 1, size, f) != size) {
        std::free(block);
        return nullptr;
    }
    if (terminate) block[size] = '\0';
    // The caller's size is written only on success; each failure path leaves it untouched.
    if (psz) *psz = size;
    return block;
}

}  // namespace

void* ReadFileHeap(const char* dir, const char* file, size_t* psz)
{
    char* path = nullptr;
    if (PxFileServerCreateDirectName(&path, dir, file) < 0 || !path) return nullptr;
    FILE* f = PxFileOpenRegular(path);
    // The path goes back through PxHeapFree, while the returned block comes from malloc and is
    // released with free(); the two must not be mixed.
    PxHeapFree(path);
    if (!f) return nullptr;
    void* block = ReadWhole(f, psz, false);
    std::fclose(f);
    return block;
}

void* ReadFileHeapStd(const char* path, size_t* psz)
{
    FILE* f = PxFileOpenRegular(path);
    if (!f) return nullptr;
    void* block = ReadWhole(f, psz, true);
    std::fclose(f);
    return block;
}

PxBool IsDataTreeName(const char* name)
{
    if (!name || !*name || *name == '/' || *name == '\\') return PX_FALSE;
    for (const char* part = name;;) {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\') ++end;
        // Only a component of exactly two dots is refused: "a/../b" fails, while "..a/b" and
        // "a..b" pass.
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return PX_FALSE;
        if (!*end) return PX_TRUE;
        part = end + 1;
    }
}

char* toUnixPath(const char* str, char* dest)
{
    if (!str) return nullptr;
    char* d = dest;
    // The output is as long as the input, so dest needs room for strlen(str) + 1 characters.
    for (; *str; ++str, ++d) *d = *str == '\\' ? '/' : *str;
    *d = '\0';
    return dest;
}

PxWchar* UTF8toUTF16(PxWchar* utf16buf, size_t bufsz, const char* utf8)
{
    PxWchar* out = utf16buf;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    size_t written = 0;
    int len = 1;
    // One unit is held back for the terminating zero. The bytes E3 81 82 give 3, then 0xC1, then
    // the single unit 0x3042.
    while (*in && written + 1 < bufsz) {
        const unsigned char lead = *in;
        if (lead < 0x80) len = 1;
        else if ((lead & 0xE0) == 0xC0) len = 2;
        else if ((lead & 0xF0) == 0xE0) len = 3;
        // Other bytes reuse the previous sequence length.
        PxUint32 unit = len == 1 ? lead & 0x7F : len == 2 ? lead & 0x1F : lead & 0x0F;
        ++in;
        for (int k = 1; k < len; ++k) {
            if (!*in) break;   // cut short by the terminator: stop there
            unit = (unit << 6) | (*in & 0x3F);
            ++in;
        }
        *out++ = PxWchar(unit);
        ++written;
    }
    if (bufsz > 0) *out = 0;
    return utf16buf;
}

PxSint32 GetBankVRTexId(PxSint32, PxSint32)
{
#if PX_DEBUG
    _pxErrorAssertStop("0", "sys/vrbanktbl", 61);   // no table behind it
#endif
    return -1;
}

// The text is passed as an argument and not as the format, so percent signs in it are printed as
// they are.
void SysDebugPrint(PxSint32 x, PxSint32 y, const char* text) { ZtPrint(x, y, "%s", text); }
