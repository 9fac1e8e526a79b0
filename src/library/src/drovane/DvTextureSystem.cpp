// The texture system and its units: set-up from DDS images at once or through
// the background queue, render-target units, and the transfer-server wrappers.
// Sections: [state] [system] [background loading] [transfer server] [units]
#include "DvTextureSystem.h"
#include "DvNotify.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "harw/DvQnTexture.h"
#include "harw/DvSubTexServer.h"

#include <cstring>
#include <new>

// ---- [state] ------------------------------------------------------------------
namespace {
// Keeps the one current texture system and the units that hold GL textures. A unit links itself
// into the system's list as it is built, then uploads its DDS image at once, queues it, or makes
// empty storage for a render target. Queued units wait first in, first out; a server step has the
// head upload its image and moves it to the loaded list. The system has to exist before a unit can
// be queued or counted, and units are expected to be gone before the system is finished.
DvTextureSystem* s_current = nullptr;

// Reports an error when no system exists, so callers only test for null. The background loading
// functions read s_current directly instead and stay silent without a system.
DvTextureSystem* Current()
{
    if (!s_current) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_MISSING);
    return s_current;
}
}  // namespace

// ---- [system] -----------------------------------------------------------------

DvTextureSystem::DvTextureSystem(PxHeap* heap)
    : _dv_heap(heap), _dv_unit_manage(nullptr), _dv_texture_count(0), _dv_unit_load(nullptr),
      _dv_unit_unload(nullptr), _dv_unit_unload_last(nullptr), _dv_unit_load_background_enable(PX_FALSE),
      _dv_unit_load_background_copy_enable(PX_TRUE)
{
    SetTag(PX_TAG('D', 'T', 'X', 'S'));
}

DvTextureSystem::~DvTextureSystem()
{
    // A non-empty list means holders still have references. The units are not deleted here; they
    // only lose their system pointer, which their destructor tests before touching the lists or
    // the count.
    if (_dv_unit_manage) {
        DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_TEXSYSTEM_REMAIN_UNIT);
        PX_TRAP();
        // The units outlive us: they must not reach back into a deleted system.
        for (DvTextureUnit* u = _dv_unit_manage; u; u = u->_dv_manage_next) u->_dv_texsys = nullptr;
    }
}

PxBool _dvTextureSystemOpenLibrary()
{
    // The pointer is cleared without deleting anything, so this has to run before
    // _dvTextureSystemInitQNGL, not between it and the finish.
    s_current = nullptr;
    return PX_TRUE;
}

PxBool _dvTextureSystemCloseLibrary() { return PX_TRUE; }

PxBool _dvTextureSystemInitQNGL(PxHeap* heap, PxSint32)
{
    // A second start keeps the existing system with its units and settings; only the dummy texture
    // is remade, and the caller still gets 0.
    if (s_current) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_EXIST);
        DvQnReleaseDummyTexture();
        DvQnGenerateDummyTexture();
        return PX_FALSE;
    }
    s_current = new (std::nothrow) DvTextureSystem(heap);
    if (!s_current) return PX_FALSE;
    DvQnGenerateDummyTexture();
    return PX_TRUE;
}

PxBool _dvTextureSystemFinishQNGL()
{
    if (!s_current) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_MISSING);
        DvQnReleaseDummyTexture();
        return PX_FALSE;
    }
    // The destructor runs while s_current still points to the system; the pointer is cleared right
    // after, so later calls find no system rather than a deleted one.
    delete s_current;
    s_current = nullptr;
    DvQnReleaseDummyTexture();
    return PX_TRUE;
}

DvTextureSystem* _dvTextureSystemGetCurrent() { return s_current; }

PxUint32 _dvTextureSystemGetTextureCount()
{
    const DvTextureSystem* sys = Current();
    return sys ? sys->_dv_texture_count : 0;
}

// Walks n links from the newest unit: with three units, n = 2 gives the oldest and n = 3 gives
// null. A new unit goes in front and shifts every index by one. Units whose set-up failed are
// listed too, so the list can be longer than the texture count.
DvTextureUnit* _dvTextureSystemGetTextureUnit(PxUint32 n)
{
    const DvTextureSystem* sys = Current();
    if (!sys) return nullptr;
    DvTextureUnit* u = sys->_dv_unit_manage;
    while (u && n--) u = u->_dv_manage_next;
    return u;
}

PxHeap* DvTextureSystemHeapGet()
{
    const DvTextureSystem* sys = Current();
    return sys ? sys->_dv_heap : nullptr;
}

void* DvTextureSystemHeapAlloc(PxUint32 n)
{
    const DvTextureSystem* sys = Current();
    if (!sys) return nullptr;
    // A system made without its own heap falls back to the framework heap with 4-byte alignment.
    // Blocks from either source are released the same way, through PxHeapFree.
    return sys->_dv_heap ? sys->_dv_heap->Alloc(n) : PxHeapAlign(n, 4);
}

void DvTextureSystemHeapFree(void* block)
{
    if (block) PxHeapFree(block);
}

PxBool DvTextureSystemGetHeapStatus(PxHeapStatus* status)
{
    const DvTextureSystem* sys = Current();
    if (!sys) return PX_FALSE;
    if (!sys->_dv_heap) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_NO_HEAP);
        return PX_FALSE;
    }
    return sys->_dv_heap->GetStatus(status) ? PX_TRUE : PX_FALSE;
}

void DvTextureSystemCollectGarbage() {}

// ---- [background loading] -------------------------------------------------------

PxBool DvTextureSystemSetLoadBackGroundEnable(PxBool enable)
{
    if (!s_current) return PX_FALSE;
    // Any non-zero argument is stored as PX_TRUE. The switch is read when a unit is built, so
    // units already queued stay queued when it is turned off.
    s_current->_dv_unit_load_background_enable = enable ? PX_TRUE : PX_FALSE;
    return s_current->_dv_unit_load_background_enable;
}

PxBool DvTextureSystemGetLoadBackGroundEnable() { return s_current ? s_current->_dv_unit_load_background_enable : PX_FALSE; }

PxBool DvTextureSystemSetLoadBackGroundCopy(PxBool copy)
{
    if (!s_current) return PX_FALSE;
    // Affects only units built afterwards: each queued unit remembers in _dv_buffer_own whether
    // its bytes are a copy, so changing this with units waiting does not confuse who frees them.
    s_current->_dv_unit_load_background_copy_enable = copy ? PX_TRUE : PX_FALSE;
    return s_current->_dv_unit_load_background_copy_enable;
}

PxBool DvTextureSystemGetLoadBackGroundCopy()
{
    return s_current ? s_current->_dv_unit_load_background_copy_enable : PX_FALSE;
}

PxBool DvTextureSystemServerExecute()
{
    if (!s_current) return PX_FALSE;
    // The enable switch is not tested, so units queued earlier can still be completed after
    // loading was turned off. An empty queue also counts as success.
    if (s_current->_dv_unit_unload) s_current->_dv_unit_unload->ExecLoad();
    return PX_TRUE;
}

PxBool DvTextureSystemGetServerBusy()
{
    // All three conditions must hold. With loading turned off this answers 0 even when units are
    // waiting, and the flush below then leaves them in the queue.
    return s_current && s_current->_dv_unit_load_background_enable && s_current->_dv_unit_unload ? PX_TRUE : PX_FALSE;
}

// Ends because ExecLoad on the head takes it out of the waiting queue through _loaded, so each
// turn shortens the queue by one.
PxBool DvTextureSystemLoadBackGroundFlush()
{
    while (DvTextureSystemGetServerBusy()) s_current->_dv_unit_unload->ExecLoad();
    return PX_TRUE;
}

// ---- [transfer server] ------------------------------------------------------------

void   DvTextureTransSystemServerInit() { kp4TexInit(); }
void   DvTextureTransSystemServerFinish() { kp4TexExit(); }
void   DvTextureTransSystemServerExecute() { kp4TexExec(); }
void   DvTextureTransSystemSubTexSetActive(PxBool active) { kp4TexSetActive(active ? QNE_TRUE : QNE_FALSE); }
PxBool DvTextureTransSystemSubTexIsActive() { return kp4TexIsActive() ? PX_TRUE : PX_FALSE; }
void   DvTextureTransSystemSubTexSetStep(PxSint32 texels) { kp4TexSetStep(texels); }
void   DvTextureTransSystemDebugDisp(PxSint32 x, PxSint32 y) { kp4TexDebugDisp(x, y); }
void   DvTextureTransSystemFlush() { kp4TexFlush(); }

// ---- [units] ------------------------------------------------------------------------

namespace {
// The three format arguments of glTexImage2D. No pixels are passed for targets, but GL still
// checks that eformat and etype are a valid pair.
struct TargetFormat {
    GLint  iformat;
    GLenum eformat, etype;
};

// Maps the low byte of a target code to a float format, and any other value to 8-bit RGBA. For
// example 0xF5000014 has low byte 20 and gives RGBA16F. The 16-bit formats name half floats as the
// pixel type for 2D targets and full floats for cube faces; the internal format is the same for
// both.
TargetFormat ColorFormat(PxUint32 lowByte, bool cube)
{
    switch (lowByte) {
    case 20: return {GL_RGBA16F_ARB, GL_RGBA, cube ? GLenum(GL_FLOAT) : GLenum(GL_HALF_FLOAT_ARB)};
    case 21: return {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT};
    case 22: return {GL_LUMINANCE_ALPHA16F_ARB, GL_LUMINANCE_ALPHA, cube ? GLenum(GL_FLOAT) : GLenum(GL_HALF_FLOAT_ARB)};
    case 23: return {GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE_ALPHA, GL_FLOAT};
    case 24: return {GL_LUMINANCE16F_ARB, GL_LUMINANCE, cube ? GLenum(GL_FLOAT) : GLenum(GL_HALF_FLOAT_ARB)};
    case 25: return {GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT};
    default: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Acts on the 2D texture bound at the time. The border of 1 is the farthest depth, so with the
// comparison on, a lookup outside the map passes GL_LEQUAL and counts as unshadowed. With GL_NONE
// the compare function has no effect and the shader reads the depth itself.
void DepthParameters(GLint filter, GLint compare)
{
    static const GLfloat kBorder[4] = {1, 1, 1, 1};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, kBorder);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, compare);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
}
}  // namespace

// Puts the unit at the front of the system's list. It runs before the set-up, so a failed unit is
// listed as well and the destructor can unlink every unit alike. Without a system the unit stays
// on no list.
void DvTextureUnit::Link()
{
    SetTag(PX_TAG('D', 'T', 'X', 'U'));
    if (!_dv_texsys) return;
    _dv_manage_next = _dv_texsys->_dv_unit_manage;
    if (_dv_manage_next) _dv_manage_next->_dv_manage_prev = this;
    _dv_texsys->_dv_unit_manage = this;
}

// Called only after a successful set-up. The status bit is what tells the destructor to take this
// unit off the count again, so the two must change together.
void DvTextureUnit::Counted()
{
    SetUserStatus(DV_TEXUNIT_STATUS_SETUP);
    if (_dv_texsys) ++_dv_texsys->_dv_texture_count;
}

DvTextureUnit::DvTextureUnit(DvTextureSystem* system, const void* image, PxUint32 size, QNS_TEXINFO* info)
    : _dv_texture_context_ptr(nullptr), _dv_manage_next(nullptr), _dv_manage_prev(nullptr), _dv_refcount(0),
      _dv_texsys(system), _dv_texture_format(0), _dv_buffer(nullptr), _dv_buffer_size(0), _dv_buffer_own(PX_FALSE),
      _dv_textrans_ready(PX_FALSE), _dv_load_next(nullptr), _dv_load_prev(nullptr)
{
    Link();
    if (_setDDSTexture(image, size, info)) Counted();
}

DvTextureUnit::DvTextureUnit(DvTextureSystem* system, QNS_TEXINFO* info, PxUint32 width, PxUint32 height,
                             PxUint32 format, const void* data, PxUint32 dataSize)
    : _dv_texture_context_ptr(nullptr), _dv_manage_next(nullptr), _dv_manage_prev(nullptr), _dv_refcount(0),
      _dv_texsys(system), _dv_texture_format(0), _dv_buffer(nullptr), _dv_buffer_size(0), _dv_buffer_own(PX_FALSE),
      _dv_textrans_ready(PX_FALSE), _dv_load_next(nullptr), _dv_load_prev(nullptr)
{
    Link();
    const PxUint32 kind = format & 0xFF000000u;
    // The high byte alone decides. 0xF5000014 masks to 0xF5000000 and is a target; a code such as
    // 0 is not, and the data is then read as a DDS image. In that case width and height are not
    // used.
    const bool target = kind == DV_TEXFORMAT_EMPTY_2D || kind == DV_TEXFORMAT_NOT_AVAILABLE ||
                        (kind >= DV_TEXFORMAT_COLOR_2D && kind <= DV_TEXFORMAT_COLOR_CUBE);
    const PxBool ok = target ? _setTarget(info, width, height, format) : _setDDSTexture(data, dataSize, info);
    if (!ok) return;
    // Recorded only on success; a failed unit, or one built by the other constructor, reports
    // format 0.
    _dv_texture_format = format;
    Counted();
}

PxBool DvTextureUnit::_setTarget(QNS_TEXINFO* info, PxUint32 width, PxUint32 height, PxUint32 format)
{
    const PxUint32 kind = format & 0xFF000000u;
    _dv_textrans_ready = PX_TRUE;
    // Ends as a set-up unit without a surface: it is counted, but its size reads as 0 and its
    // texture info as null.
    if (kind == DV_TEXFORMAT_NOT_AVAILABLE) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
        return PX_TRUE;
    }
    _dv_texture_context_ptr = new (std::nothrow) DvQnTextureSurface;
    QNS_TEXINFO local{};
    // The caller may pass no record; the surface still gets a valid one to fill.
    if (!info) info = &local;
    if (!_dv_texture_context_ptr ||
        !_dv_texture_context_ptr->SetupNullTexture(info, width, height,
                                                   kind == DV_TEXFORMAT_COLOR_CUBE ? DV_QN_SAMPLER_CUBE : DV_QN_SAMPLER_2D,
                                                   DV_QN_FILTER_DEFAULT, DV_QN_FILTER_DEFAULT)) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_CREATE);
        SetError();
        // The surface object, if it was made, stays in the unit and is deleted by the destructor.
        _dv_textrans_ready = PX_FALSE;
        return PX_FALSE;
    }
    const GLsizei w = GLsizei(width), h = GLsizei(height);
    // Nothing here binds a texture: the GL calls below apply to the one bound at this point, so
    // they rely on SetupNullTexture leaving the new texture bound.
    switch (kind) {
    case DV_TEXFORMAT_COLOR_2D: {
        const TargetFormat f = ColorFormat(format & 0xFF, false);
        glTexImage2D(GL_TEXTURE_2D, 0, f.iformat, w, h, 0, f.eformat, f.etype, nullptr);
        // Only level 0 exists. GL's default minification filter expects mipmaps and would leave
        // the texture incomplete, so a filter without mipmaps is needed.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        break;
    }
    case DV_TEXFORMAT_DEPTH_STENCIL:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
        DepthParameters(GL_NEAREST, GL_NONE);
        break;
    case DV_TEXFORMAT_DEPTH:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        DepthParameters(GL_NEAREST, GL_NONE);
        break;
    case DV_TEXFORMAT_SHADOW_DEPTH:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Lookups return the result of the depth comparison instead of the depth, and the linear
        // filter lets GL blend neighbouring results for softer shadow edges.
        DepthParameters(GL_LINEAR, GL_COMPARE_R_TO_TEXTURE);
        break;
    case DV_TEXFORMAT_COLOR_CUBE: {
        const TargetFormat f = ColorFormat(format & 0xFF, true);
        // The six face targets are consecutive GL constants. All faces must get the same size and
        // format or the cube is incomplete, and GL accepts only square faces, so width has to
        // equal height.
        for (GLenum face = 0; face < 6; ++face) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, f.iformat, w, h, 0, f.eformat, f.etype, nullptr);
        }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        break;
    }
    default:   // an empty 2D texture: the name and the default filters only
        break;
    }
    return PX_TRUE;
}

PxBool DvTextureUnit::_setDDSTexture(const void* image, PxUint32 size, QNS_TEXINFO* info)
{
    PxUint32 ddsBytes = 0;
    // Steps over any header in front of the DDS data; ddsBytes becomes what is left from there on.
    const void* dds = image ? DvQnSkipTexSurfaceHeader(image, size, &ddsBytes) : nullptr;
    // The image's levels must lie in the bytes given: a copy takes exactly
    // what the upload reads.
    const PxUint32 need = dds ? DvQnGetDDSSize(dds, ddsBytes) : 0;
    QNS_TEXINFO local{};
    if (!info) info = &local;
    // A missing or unreadable image gives need = 0 and fails here, as does a short one: with 1000
    // bytes left and 1200 needed, nothing is copied or uploaded.
    if (need != 0 && need <= ddsBytes) {
        if (_dv_texsys && _dv_texsys->_dv_unit_load_background_enable) {
            if (_dv_texsys->_dv_unit_load_background_copy_enable) {
                // Rounds the allocation up to a multiple of 4: need = 130 gives 132. Only need
                // bytes are copied and recorded as the size.
                const PxUint32 rounded = (need + 3) & ~3u;
                void* copy = _dv_texsys->_dv_heap ? _dv_texsys->_dv_heap->Alloc(rounded) : PxHeapAlign(rounded, 4);
                if (!copy) {
                    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_ALLOCATION);
                    SetError();
                    return PX_FALSE;
                }
                // The copy starts at the DDS data, without the header before it, and the caller
                // may release the image once the constructor returns.
                std::memcpy(copy, dds, need);
                _dv_buffer = copy;
                _dv_buffer_size = need;
                _dv_buffer_own = PX_TRUE;
            } else {
                // Without a copy the unit borrows the caller's whole image, header included. The
                // caller must keep it alive and unchanged until the load has run or the unit is
                // deleted.
                _dv_buffer = image;
                _dv_buffer_size = size;
                _dv_buffer_own = PX_FALSE;
            }
            _dv_texture_context_ptr = new (std::nothrow) DvQnTextureSurface;
            if (_dv_texture_context_ptr &&
                _dv_texture_context_ptr->SetupReq(_dv_buffer, _dv_buffer_size, info, DV_QN_FILTER_DEFAULT,
                                                  DV_QN_FILTER_DEFAULT)) {
                // _dv_textrans_ready stays false from here until ExecLoad has run.
                _addLoad();
                return PX_TRUE;
            }
        } else {
            _dv_texture_context_ptr = new (std::nothrow) DvQnTextureSurface;
            if (_dv_texture_context_ptr &&
                _dv_texture_context_ptr->Setup(image, size, info, DV_QN_FILTER_DEFAULT, DV_QN_FILTER_DEFAULT)) {
                _dv_textrans_ready = PX_TRUE;
                return PX_TRUE;
            }
        }
    }
    // Reached for a bad image, a failed surface allocation and a failed surface set-up. A copy
    // already made stays in _dv_buffer, to be released with the unit.
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_CREATE);
    SetError();
    return PX_FALSE;
}

DvTextureUnit::~DvTextureUnit()
{
    // Leaves the waiting or loaded list first and frees an image copy that was never uploaded, so
    // a server step cannot reach a deleted unit.
    _removeLoad();
    // A unit with no predecessor is the list head, so the system's pointer moves on instead.
    // Neighbours are relinked even after the system is gone, which keeps the remaining units'
    // links valid.
    if (_dv_manage_prev) _dv_manage_prev->_dv_manage_next = _dv_manage_next;
    else if (_dv_texsys && _dv_texsys->_dv_unit_manage == this) _dv_texsys->_dv_unit_manage = _dv_manage_next;
    if (_dv_manage_next) _dv_manage_next->_dv_manage_prev = _dv_manage_prev;
    delete _dv_texture_context_ptr;
    if (_dv_texsys && CheckUserStatus(DV_TEXUNIT_STATUS_SETUP)) --_dv_texsys->_dv_texture_count;
}

PxBool DvTextureUnit::_reload(QNS_TEXINFO* info, const void* image, PxUint32 size)
{
    // A load still waiting is completed first; otherwise a later server step would upload the old
    // image over the new one.
    ExecLoad();
    if (!_dv_texture_context_ptr) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_NO_SURFACE);
        return PX_FALSE;
    }
    QNS_TEXINFO local{};
    if (info && _dv_textrans_ready && _dv_texture_context_ptr->GetTextureInfo()) {
        *info = *_dv_texture_context_ptr->GetTextureInfo();
    }
    // A failure is reported and returned, but the unit is not put into the error state and keeps
    // its surface.
    if (!_dv_texture_context_ptr->Reload(image, size, info ? info : &local, DV_QN_FILTER_DEFAULT,
                                         DV_QN_FILTER_DEFAULT)) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_CREATE);
        return PX_FALSE;
    }
    return PX_TRUE;
}

PxUint32 DvTextureUnit::_getWidth() const { return _dv_texture_context_ptr ? _dv_texture_context_ptr->GetWidth() : 0; }
PxUint32 DvTextureUnit::_getHeight() const { return _dv_texture_context_ptr ? _dv_texture_context_ptr->GetHeight() : 0; }
QNS_TEXINFO* DvTextureUnit::_getTexInfo() const
{
    return _dv_texture_context_ptr ? _dv_texture_context_ptr->GetTextureInfo() : nullptr;
}

void DvTextureUnit::_setCurrentFilterMode(PxUint16 minFilter, PxUint16 magFilter)
{
    if (_dv_texture_context_ptr) _dv_texture_context_ptr->_setCurrentFilterMode(minFilter, magFilter);
}

PxBool DvTextureUnit::SubTextureIsReady() const
{
    const QNS_TEXINFO* info = _getTexInfo();
    return info && kp4TexIsReady(info->TexName) ? PX_TRUE : PX_FALSE;
}

// Uploads the waiting image, releases it if it is our copy, then leaves the waiting queue. Without
// a waiting image only the list step runs. It can be called on a unit in mid-queue, as _reload
// does, without waiting for its turn.
PxBool DvTextureUnit::ExecLoad()
{
    if (_dv_buffer) {
        if (_dv_texture_context_ptr) _dv_texture_context_ptr->SetupExec(_dv_buffer, _dv_buffer_size);
        if (_dv_buffer_own) PxHeapFree(const_cast<void*>(_dv_buffer));
        // Cleared before _loaded, which may go through _removeLoad; that would otherwise free the
        // same copy a second time.
        _dv_buffer = nullptr;
        _dv_buffer_own = PX_FALSE;
        _dv_textrans_ready = PX_TRUE;
    }
    _loaded();
    return PX_TRUE;
}

// Appends at the tail, so images are uploaded in the order they were queued. In an empty queue the
// unit becomes both head and tail.
void DvTextureUnit::_addLoad()
{
    if (!_dv_texsys) return;
    _dv_load_prev = _dv_texsys->_dv_unit_unload_last;
    _dv_load_next = nullptr;
    if (_dv_load_prev) _dv_load_prev->_dv_load_next = this;
    else _dv_texsys->_dv_unit_unload = this;
    _dv_texsys->_dv_unit_unload_last = this;
}

// Moves the queue head to the front of the loaded list and returns true. Any other unit is just
// unlinked: with A, B, C waiting, loading B leaves A, C and puts B on no list.
PxBool DvTextureUnit::_loaded()
{
    if (_dv_texsys && _dv_texsys->_dv_unit_unload == this) {
        _dv_texsys->_dv_unit_unload = _dv_load_next;
        if (_dv_load_next) _dv_load_next->_dv_load_prev = nullptr;
        if (_dv_texsys->_dv_unit_unload_last == this) _dv_texsys->_dv_unit_unload_last = nullptr;
        _dv_load_prev = nullptr;
        // The same two link fields serve both lists, so the waiting queue has to be closed up
        // before they are overwritten here.
        _dv_load_next = _dv_texsys->_dv_unit_load;
        if (_dv_load_next) _dv_load_next->_dv_load_prev = this;
        _dv_texsys->_dv_unit_load = this;
        return PX_TRUE;
    }
    _removeLoad();
    return PX_FALSE;
}

// Takes the unit off whichever list it is on. The neighbours and the three list pointers are fixed
// while the links are still intact, and only then are the links cleared. On a unit that is on no
// list it changes no list, so repeated calls do no harm.
void DvTextureUnit::_removeLoad()
{
    if (_dv_load_prev) _dv_load_prev->_dv_load_next = _dv_load_next;
    if (_dv_load_next) _dv_load_next->_dv_load_prev = _dv_load_prev;
    if (_dv_texsys) {
        if (_dv_texsys->_dv_unit_unload == this) _dv_texsys->_dv_unit_unload = _dv_load_next;
        if (_dv_texsys->_dv_unit_unload_last == this) _dv_texsys->_dv_unit_unload_last = _dv_load_prev;
        if (_dv_texsys->_dv_unit_load == this) _dv_texsys->_dv_unit_load = _dv_load_next;
    }
    _dv_load_next = _dv_load_prev = nullptr;
    if (_dv_buffer && _dv_buffer_own) PxHeapFree(const_cast<void*>(_dv_buffer));
    _dv_buffer = nullptr;
    _dv_buffer_own = PX_FALSE;
}
