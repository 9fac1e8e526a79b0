// Memory helpers of the math layer.
#include "ZtMemory.h"

#include <cstring>

namespace {

// A negative count moves nothing.
size_t Bytes(ZtSint32 n, size_t unit) { return n > 0 ? size_t(n) * unit : 0; }

}  // namespace

// Bytes() turns a negative count into 0; converted straight to size_t it would become a huge
// length. In the block forms it also scales the count, so 3 blocks of 16 are 48 bytes.
void ZtMemCopy(void* dst, const void* src, ZtSint32 size) { std::memcpy(dst, src, Bytes(size, 1)); }
void ZtMemClear(void* dst, ZtSint32 size) { std::memset(dst, 0, Bytes(size, 1)); }
void ZtMemCopy16(void* dst, const void* src, ZtSint32 n) { std::memcpy(dst, src, Bytes(n, 16)); }
void ZtMemClear16(void* dst, ZtSint32 n) { std::memset(dst, 0, Bytes(n, 16)); }
void ZtMemCopy4(void* dst, const void* src, ZtSint32 n) { std::memcpy(dst, src, Bytes(n, 4)); }
void ZtMemClear4(void* dst, ZtSint32 n) { std::memset(dst, 0, Bytes(n, 4)); }
void ZtMemCopy128(void* dst, const void* src) { std::memcpy(dst, src, 16); }

void ZtSwapEndian32(void* dst, const void* src)
{
    const auto* s = static_cast<const ZtUint8*>(src);
    // All bytes are gathered before dst is written, so a value can be swapped in place: 12 34 56
    // 78 becomes 78 56 34 12.
    const ZtUint8 b[4] = {s[3], s[2], s[1], s[0]};
    std::memcpy(dst, b, 4);
}

void ZtSwapEndian16(void* dst, const void* src)
{
    const auto* s = static_cast<const ZtUint8*>(src);
    const ZtUint8 b[2] = {s[1], s[0]};
    std::memcpy(dst, b, 2);
}
