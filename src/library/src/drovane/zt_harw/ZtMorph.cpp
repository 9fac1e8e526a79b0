// Shape and morph handles over chunk images.
#include "ZtMorph.h"
#include "DvNotify.h"
#include "Node/qnMotion.h"
#include "ZtNotify.h"
#include "Node/qnBinChunk.h"
#include "harw/DvQnBinChunk.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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

// The first data chunk's kind, 0 for an image without one.
ZtUint32 FirstChunkKind(const void* image, ZtUint32 size)
{
    QNS_BINCNK_ENTRY first;
    return qnBinReadChunks(image, size, &first, 1, nullptr) > 0 ? first.Id : 0;
}

bool IsMotionKind(ZtUint32 kind)
{
    for (const char* t : {"QHMM", "QHMO", "QHMA", "QHMC", "QHML"})
        if (kind == qnBinTag(t[0], t[1], t[2], t[3])) return true;
    return false;
}

// Debug configuration: a null handle, idx above 8 or type above 6 stop the
// program. Both configurations: idx must name one of the handle's rates;
// release reports and refuses, debug stops.
bool CheckRateArguments(const ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx)
{
#if PX_DEBUG
    if (!handle || idx > 8 || ZtUint32(type) > 6) BadArgument();
#else
    (void)type;
#endif
    if (handle && handle->rate && handle->ratemax > 0 && idx < ZtUint32(handle->ratemax)) return true;
#if PX_DEBUG
    BadArgument();
#else
    ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_ARGUMENT);
    return false;
#endif
}

}  // namespace

QNS_MORPHTARGETLIST* ztmShapeRelocateChunk(void* image, ZtUint32 size)
{
    if (!CheckImage(image, size, ZT_ERRNO_BAD_SHAPE_DATA)) return nullptr;
    // The first record must be a target list; any other (a model's object,
    // say) would be read as one.
    if (FirstChunkKind(image, size) != qnBinTag('Q', 'H', 'M', 'T')) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_SHAPE_DATA);
        return nullptr;
    }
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
    // The first record must be a motion; any other kind would be read as one.
    auto* motion = IsMotionKind(FirstChunkKind(image, size))
                       ? static_cast<QNS_MOTION*>(DvQnBinResolvePointer(image, size))
                       : nullptr;
    if (!motion) {   // not a motion, or a "QHIF" image that does not fit its bytes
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
    if (!CheckRateArguments(handle, type, idx)) return 0.0f;
    const ZtFloat32 old = handle->rate[idx];
    handle->rate[idx] = rate;
    return old;
}

ZtFloat32 ZtmGetMorphBlendRate(const ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx)
{
    if (!CheckRateArguments(handle, type, idx)) return 0.0f;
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
