// Shape and morph handles over chunk images.
#include "ZtMorph.h"
#include "DvNotify.h"
#include "Node/qnMotion.h"
#include "ZtNotify.h"
#include "harw/DvQnBinChunk.h"

#include <csignal>
#include <cstdint>
#include <cstring>

namespace {

#if PX_DEBUG
[[noreturn]] void BadArgument()
{
    ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_ARGUMENT);
    for (;;) std::raise(SIGTRAP);
}
#endif

// Alignment (debug configuration) and tag; the report names the data kind.
bool CheckImage(const void* image, ZtUint32 size, ZtErrno badData)
{
#if PX_DEBUG
    if (reinterpret_cast<uintptr_t>(image) % 16 != 0) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_DATA_ALIGN);
        return false;
    }
#endif
    if (!image || size < 4 || std::memcmp(image, "QHIF", 4) != 0) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, badData);
        return false;
    }
    return true;
}

void CheckRateArguments(const ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx)
{
#if PX_DEBUG
    if (!handle || idx > 8 || ZtUint32(type) > 6) BadArgument();
#else
    (void)handle;
    (void)type;
    (void)idx;
#endif
}

}  // namespace

QNS_MORPHTARGETLIST* ztmShapeRelocateChunk(void* image, ZtUint32 size)
{
    if (!CheckImage(image, size, ZT_ERRNO_BAD_SHAPE_DATA)) return nullptr;
    return static_cast<QNS_MORPHTARGETLIST*>(DvQnBinResolvePointer(image, size));
}

ZtBool ZtmCreateShapeHandle(ZtShapeHandle* handle, void* image, ZtUint32 size)
{
    QNS_MORPHTARGETLIST* list = ztmShapeRelocateChunk(image, size);
    if (!list) return 0;
    handle->shape = list;
    return 1;
}

void ZtmDestroyShapeHandle(ZtShapeHandle* handle) { handle->shape = nullptr; }

ZtBool ZtmCreateMorphHandle(ZtMorphHandle* handle)
{
    *handle = ZtMorphHandle{};
    return 1;
}

ZtBool ZtmCreateMorphChunkHandle(ZtMorphHandle* handle, void* image, ZtUint32 size)
{
    if (!CheckImage(image, size, ZT_ERRNO_BAD_MORPH_DATA)) return 0;
    auto* motion = static_cast<QNS_MOTION*>(DvQnBinResolvePointer(image, size));
    if (!motion) {   // a "QHIF" image that does not fit its bytes
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_MORPH_DATA);
        return 0;
    }
    *handle = ZtMorphHandle{};
    handle->motion = motion;
    return 1;
}

void ZtmDestroyMorphHandle(ZtMorphHandle* handle) { *handle = ZtMorphHandle{}; }

ZtFloat32 ZtmGetMaxMorphMotionFrame(const ZtMorphHandle* handle)
{
#if PX_DEBUG
    if (!handle || !handle->motion) BadArgument();
#endif
    return handle->motion->EndFrame;
}

ZtFloat32 ZtmSetMorphBlendRate(ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx, ZtFloat32 rate)
{
    CheckRateArguments(handle, type, idx);
    const ZtFloat32 old = handle->rate[idx];
    handle->rate[idx] = rate;
    return old;
}

ZtFloat32 ZtmGetMorphBlendRate(const ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx)
{
    CheckRateArguments(handle, type, idx);
    return handle->rate[idx];
}

ZtBool ZtmMoveShapeChunk(ZtShapeHandle*, const void*, void*)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return 1;
}

ZtBool ZtmMoveMorphChunk(ZtMorphHandle*, const void*, void*)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return 1;
}
