// Morph targets, morphs and morph motions.
#include "DvMorph.h"
#include "DvNotify.h"
#include "PxHeap.h"
#include "harw/DvQnBinChunk.h"

namespace {

// The global heap refuses a null block.
void FreeBlock(void* p)
{
    if (p) PxHeapFree(p);
}

constexpr PxUint32      kMorphTargetTag = PX_TAG('D', 'M', 'R', 'T');
constexpr PxUint32      kMorphTag = PX_TAG('D', 'M', 'R', 'P');
constexpr PxUint32      kMorphMotionTag = PX_TAG('D', 'M', 'M', 'T');
// Used for both the size query and the initialisation of the morph object; the two calls must get
// the same mask, or the buffer would not fit what is built in it.
constexpr QNF_CALCMORPH kMorphMask = QNF_CALCMORPH_ALL_CHANNELS;   // 1023
// An inclusive bound: the per-component calls accept 8 and refuse 9, whatever the number of bound
// targets.
constexpr PxSint32      kComponentRateMax = 8;

// Bytes of the image copy the handles may read: a library file up to its
// "QEND" chunk; of anything else only its tag, which the handles refuse.
PxUint32 CopyBytes(const void* copy, PxUint32 size)
{
    const PxUint32 n = DvQnGetResourceSize(copy, size);
    return n ? n : 4;
}

// The buffers of one binding: pliable object, rate array, morph object.
void FreeBinding(ZtMorphHandle* h, DvQnPliableObj** pliable)
{
    // The GL buffers go first, while the pliable object that refers to them still exists. Each
    // pointer is cleared after its release, so the function may run on an empty or half-made
    // binding and may run twice; Bind and both destructors rely on that.
    if (*pliable) {
        qnDeleteBufferPliableObjectGL(*pliable);
        FreeBlock(*pliable);
        *pliable = nullptr;
    }
    FreeBlock(h->rate);
    h->rate = nullptr;
    // With a zero count the index checks in SetRate and GetRate refuse every number, so nobody
    // reads the freed rate array.
    h->ratemax = 0;
    FreeBlock(h->morph);
    h->morph = nullptr;
}

// Binding steps shared by the morph and the morph motion; false reported.
bool Bind(bool handleEnable, ZtMorphHandle* h, DvQnPliableObj** pliable, QNS_OBJECT* obj, DvMorphTarget* target)
{
    // The three checks run before anything is released, so a call refused here leaves an earlier
    // binding as it was.
    if (!handleEnable) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_INVALID_HANDLE);
        return false;
    }
    if (!target || !target->_checkHandleEnable() || !target->_getHandle()->shape) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_TARGET_INVALID_HANDLE);
        return false;
    }
    // The object comes from SetQnObj, which therefore has to be called before SetTarget. A later
    // SetQnObj does not rebuild the buffers; the target must be bound again.
    if (!obj) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_CREATE);
        return false;
    }
    // From here on the earlier binding is gone, even if the new one fails below.
    FreeBinding(h, pliable);
    const QNS_MORPHTARGETLIST* list = target->_getHandle()->shape;
    h->shapes = target->_getHandle();
    const PxSint32 n = list->nMorphTarget > 0 ? list->nMorphTarget : 0;
    h->morph = static_cast<QNS_MORPHOBJ*>(PxHeapAlloc(qnCalcMorphObjectBufferSize(obj, list, kMorphMask)));
    // An empty list still gets room for one rate, so that a null pointer can only mean a failed
    // allocation. With n = 0 one float is allocated, but ratemax stays 0 and no index is valid.
    h->rate = static_cast<ZtFloat32*>(PxHeapAlloc(sizeof(ZtFloat32) * size_t(n > 0 ? n : 1)));
    // A morph object the library refuses (a bound or common-format object)
    // is no binding either.
    if (!h->rate || !h->morph || !qnInitMorphObject(h->morph, obj, list, kMorphMask)) {
        // Either block may be null at this point; FreeBinding skips the missing one, and the shape
        // pointer is cleared separately because FreeBinding leaves it alone.
        FreeBinding(h, pliable);
        h->shapes = nullptr;
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_CREATE);
        return false;
    }
    // Published only once the morph object is accepted. For a list of 3 targets the valid indices
    // are 0 to 2.
    h->ratemax = n;
    for (PxSint32 i = 0; i < n; ++i) h->rate[i] = 0.0f;
    *pliable = static_cast<DvQnPliableObj*>(PxHeapAlloc(qnCalcPliableObjectBufferSize(h->morph, 0)));
    // The pliable object is sized and built from the finished morph object, so this step has to
    // stay after qnInitMorphObject.
    if (*pliable) qnInitPliableObject(*pliable, h->morph, 0);
    return true;
}

}  // namespace

// ---- morph target ---------------------------------------------------------------

DvMorphTarget::DvMorphTarget(void* chunk, PxUint32 size) : DvContainer(chunk, size), _dv_handle{}, _dv_handle_enable(false)
{
    SetTag(kMorphTargetTag);
    if (CheckError() || !GetChunk()) return;
    if (!ZtmCreateShapeHandle(&_dv_handle, GetChunk(), CopyBytes(GetChunk(), size))) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_TARGET_BAD_CHUNK);
        SetError();
        return;
    }
    // Raised only after the handle was created: the destructor destroys the handle on this flag
    // alone, and Bind refuses a target without it.
    _dv_handle_enable = true;
    SetType(DV_CONTAINER_TYPE_ZANTREL);
    SetTTL(0);
    SetReady();
}

DvMorphTarget::~DvMorphTarget()
{
    if (_dv_handle_enable) ZtmDestroyShapeHandle(&_dv_handle);
}

void DvMorphTarget::PostMoveChunk(const void* src, void* dst)
{
    if (src && dst && _dv_handle_enable) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}

// ---- morph ----------------------------------------------------------------------

DvMorph::DvMorph() : DvContainer(nullptr), _dv_handle{}, _dv_handle_enable(false), m_tgtobj(nullptr), m_pPliableobj(nullptr)
{
    SetTag(kMorphTag);
    if (CheckError()) return;
    // A morph has no file image, so its handle starts without targets; rates can be set only after
    // SetTarget has bound some.
    ZtmCreateMorphHandle(&_dv_handle);
    _dv_handle_enable = true;
    SetType(DV_CONTAINER_TYPE_ZANTREL);
    SetTTL(0);
    SetReady();
}

DvMorph::~DvMorph()
{
    // Unlike the library's own morph, the morph also deletes GL buffer
    // objects its pliable object may hold.
    FreeBinding(&_dv_handle, &m_pPliableobj);
    // Runs after FreeBinding, which still needs the rate and morph pointers kept in the handle.
    if (_dv_handle_enable) ZtmDestroyMorphHandle(&_dv_handle);
}

void DvMorph::PostMoveChunk(const void* src, void* dst)
{
    if (src && dst && _dv_handle_enable) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}

bool DvMorph::SetTarget(PxSint32, DvMorphTarget* target)
{
    if (!Bind(_dv_handle_enable, &_dv_handle, &m_pPliableobj, m_tgtobj, target)) return false;
    SetRateAll(0.0f);
    return true;
}

bool DvMorph::SetRate(PxSint32 num, PxFloat32 rate)
{
    if (!_dv_handle_enable) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_INVALID_HANDLE);
        return false;
    }
    // ratemax is the number of bound targets and 0 before a binding, so on an unbound morph even
    // index 0 is reported as bad.
    if (num < 0 || num >= _dv_handle.ratemax) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_BAD_TARGET_INDEX);
        return false;
    }
    _dv_handle.rate[num] = rate;
    return true;
}

bool DvMorph::SetRateAll(PxFloat32 rate)
{
    bool ok = true;
    // SetRate stands left of the && so that it runs for each index even after an earlier one
    // failed; swapping the operands would stop at the first failure.
    for (PxSint32 i = 0; i < _dv_handle.ratemax; ++i) ok = SetRate(i, rate) && ok;
    return ok;
}

PxFloat32 DvMorph::GetRate(PxSint32 num, PxFloat32) const
{
    if (!_dv_handle_enable) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_INVALID_HANDLE);
        return 0.0f;
    }
    if (num < 0 || num >= _dv_handle.ratemax) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_BAD_TARGET_INDEX);
        return 0.0f;
    }
    return _dv_handle.rate[num];
}

bool DvMorph::SetRate(PxSint32 num, DvMorphElement, PxFloat32)
{
    if (!_dv_handle_enable) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_INVALID_HANDLE);
        return false;
    }
    if (num < 0 || num > kComponentRateMax) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_BAD_TARGET_INDEX);
        return false;
    }
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return true;
}

bool DvMorph::GetRate(PxFloat32*, PxSint32 num, DvMorphElement) const
{
    if (!_dv_handle_enable) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_INVALID_HANDLE);
        return false;
    }
    if (num < 0 || num > kComponentRateMax) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_BAD_TARGET_INDEX);
        return false;
    }
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return true;
}

// ---- morph motion ---------------------------------------------------------------

DvMorphMotion::DvMorphMotion(void* chunk, PxUint32 size)
    : DvContainer(chunk, size), _dv_handle{}, _dv_handle_enable(false), m_tgtobj(nullptr), m_pPliableobj(nullptr)
{
    SetTag(kMorphMotionTag);
    if (CheckError() || !GetChunk()) return;
    // The handle is built on the container's own chunk, not on the caller's pointer, and is
    // limited to the byte count from CopyBytes.
    if (!ZtmCreateMorphChunkHandle(&_dv_handle, GetChunk(), CopyBytes(GetChunk(), size))) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MORPH_MOTION_BAD_CHUNK);
        SetError();
        return;
    }
    _dv_handle_enable = true;
    SetType(DV_CONTAINER_TYPE_ZANTREL);
    SetTTL(0);
    SetReady();
}

DvMorphMotion::~DvMorphMotion()
{
    FreeBinding(&_dv_handle, &m_pPliableobj);
    if (_dv_handle_enable) ZtmDestroyMorphHandle(&_dv_handle);
}

void DvMorphMotion::PostMoveChunk(const void* src, void* dst)
{
    // The handle refers to data inside the chunk, so after a move it is given the old and the new
    // address to follow it.
    if (src && dst && _dv_handle_enable) ZtmMoveMorphChunk(&_dv_handle, src, dst);
}

bool DvMorphMotion::SetTarget(DvMorphTarget* target)
{
    // Uses the object last given to SetQnObj; the motion's own data in the handle is not touched
    // by the binding.
    return Bind(_dv_handle_enable, &_dv_handle, &m_pPliableobj, m_tgtobj, target);
}

PxFloat32 DvMorphMotion::GetMaxMotionFrame() const
{
    // A handle can be enabled and yet carry no motion; that case also gives 0 rather than asking
    // the library.
    return _dv_handle_enable && _dv_handle.motion ? ZtmGetMaxMorphMotionFrame(&_dv_handle) : 0.0f;
}
