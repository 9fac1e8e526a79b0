// Battery-backed SRAM of the base board, copied in short steps so that two
// long copies interleave and no step holds the SRAM mutex for long.
#include "bcLib_local.h"

#include <cstring>

namespace {

constexpr PxUint32 kReadStep = 512;
constexpr PxUint32 kWriteStep = 1024;
constexpr PxUint32 kSetStep = 256;

bool Aligned(PxUint32 offset, const void* buffer, PxUint32 count)
{
    return (offset & 3u) == 0 && (uintptr_t(buffer) & 3u) == 0 && (count & 3u) == 0;
}

// One step into the SRAM; false when the driver refused it.
bool WriteStep(PxUint32 offset, const void* src, PxUint32 len)
{
    BcDriverState& st = bcState();
    PxSint32 r;
    {
        std::lock_guard<std::mutex> lock(st.semSram);
        if (!st.device) return false;
        BC_SRAM_WRITE req{offset, len, src};
        r = st.device->Ioctl(BC_IOCTL_SRAM_WRITE, uintptr_t(&req));
        bcUDelay(50);
    }
    return r >= 0;
}

bool ReadStep(void* dst, PxUint32 offset, PxUint32 len)
{
    BcDriverState& st = bcState();
    PxSint32 r;
    {
        std::lock_guard<std::mutex> lock(st.semSram);
        if (!st.device) return false;
        BC_SRAM_READ req{dst, offset, len};
        r = st.device->Ioctl(BC_IOCTL_SRAM_READ, uintptr_t(&req));
        bcUDelay(50);
    }
    return r >= 0;
}

}  // namespace

PxSint32 bcSramGetSize()
{
    BcDriverState& st = bcState();
    std::lock_guard<std::mutex> lock(st.semSram);
    if (!st.device) return -1;
    PxUint32 size = 0;
    if (st.device->Ioctl(BC_IOCTL_SRAM_SIZE, uintptr_t(&size)) < 0) return -1;
    return PxSint32(size);
}

// A refused step fails the whole copy: reporting success would let callers
// believe records were kept that were not.
PxSint32 bcSramCopyFrom(void* dst, PxUint32 offset, PxUint32 count)
{
    if (!dst || !Aligned(offset, dst, count)) return -1;
    PxUint8* out = static_cast<PxUint8*>(dst);
    for (PxUint32 done = 0; done < count;) {
        const PxUint32 len = count - done < kReadStep ? count - done : kReadStep;
        if (!ReadStep(out + done, offset + done, len)) return -1;
        done += len;
    }
    return PxSint32(count);
}

PxSint32 bcSramCopyTo(PxUint32 offset, const void* src, PxUint32 count)
{
    if (!src || !Aligned(offset, src, count)) return -1;
    const PxUint8* in = static_cast<const PxUint8*>(src);
    for (PxUint32 done = 0; done < count;) {
        const PxUint32 len = count - done < kWriteStep ? count - done : kWriteStep;
        if (!WriteStep(offset + done, in + done, len)) return -1;
        done += len;
    }
    return PxSint32(count);
}

PxSint32 bcSramSet(PxUint32 offset, PxUint8 value, PxUint32 count)
{
    if ((offset & 3u) || (count & 3u)) return -1;
    alignas(4) PxUint8 buffer[kSetStep];
    memset(buffer, value, sizeof buffer);
    for (PxUint32 done = 0; done < count;) {
        const PxUint32 len = count - done < kSetStep ? count - done : kSetStep;
        if (!WriteStep(offset + done, buffer, len)) return -1;
        done += len;
    }
    return PxSint32(count);
}
