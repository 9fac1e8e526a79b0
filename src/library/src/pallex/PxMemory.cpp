// Block-memory helpers. Each copy runs forward when dst lies below src and
// backward otherwise, so overlapping ranges copy correctly both ways.
#include "PxMemory.h"

#include <cstring>

namespace {

template <typename T>
void CopyUnits(void* dst, const void* src, size_t count)
{
    if (count == 0 || dst == src) return;
    // memmove picks the safe direction; unit granularity only decides how
    // many bytes take part.
    std::memmove(dst, src, count * sizeof(T));
}

template <typename T>
void FillUnits(void* dst, T data, size_t count)
{
    auto* p = static_cast<unsigned char*>(dst);
    for (size_t i = 0; i < count; ++i) std::memcpy(p + i * sizeof(T), &data, sizeof(T));
}

}  // namespace

void PxMemCopy(void* dst, const void* src, size_t size) { CopyUnits<PxUint8>(dst, src, size); }
void PxMemCopy16(void* dst, const void* src, size_t size) { CopyUnits<PxUint16>(dst, src, size / 2); }
void PxMemCopy32(void* dst, const void* src, size_t size) { CopyUnits<PxUint32>(dst, src, size / 4); }
void PxMemSet(void* dst, PxUint8 data, size_t count) { std::memset(dst, data, count); }
void PxMemSet16(void* dst, PxUint16 data, size_t count) { FillUnits<PxUint16>(dst, data, count); }
void PxMemSet32(void* dst, PxUint32 data, size_t count) { FillUnits<PxUint32>(dst, data, count); }
