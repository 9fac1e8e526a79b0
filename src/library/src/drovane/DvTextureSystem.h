// The texture system: the engine's one owner of GL textures. Every texture is
// a reference-counted texture unit, made from a DDS image (uploaded at once
// or queued and uploaded one unit a server step) or made empty as a render
// target. Textures and texture surfaces (DvTexture.h) hold references to
// units. Also the wrappers of the sub-texture server.
// Sections: [system] [background loading] [transfer server] [units]
#pragma once
#include "Node/qnObject.h"
#include "PxBase.h"
#include "PxHeap.h"
#include "PxTypes.h"

class DvQnTextureSurface;
class DvTextureUnit;

// ---- [system] -----------------------------------------------------------------
class DvTextureSystem : public PxBase {
public:
    explicit DvTextureSystem(PxHeap* heap);   // heap may be null
    // Units still alive are reported (warning); the debug configuration then stops.
    ~DvTextureSystem() override;
    DvTextureSystem(const DvTextureSystem&) = delete;
    DvTextureSystem& operator=(const DvTextureSystem&) = delete;

    PxHeap*        _dv_heap;
    DvTextureUnit* _dv_unit_manage;        // every live unit, newest first
    PxUint32       _dv_texture_count;      // live units that were set up
    DvTextureUnit* _dv_unit_load;          // loaded units, newest first
    DvTextureUnit* _dv_unit_unload;        // waiting queue head (first in, first out)
    DvTextureUnit* _dv_unit_unload_last;   // and tail
    PxBool         _dv_unit_load_background_enable;        // off when created
    PxBool         _dv_unit_load_background_copy_enable;   // on when created
};

PxBool _dvTextureSystemOpenLibrary();    // no current system; 1
PxBool _dvTextureSystemCloseLibrary();   // 1
// A new current system over heap with the dummy texture made; 0 with
// DV_ERRNO_TEXSYSTEM_EXIST when one exists (the dummy is made again).
PxBool _dvTextureSystemInitQNGL(PxHeap* heap, PxSint32 num_manage);
// Deletes the current system and releases the dummy texture; 0 with
// DV_ERRNO_TEXSYSTEM_MISSING when there is none.
PxBool           _dvTextureSystemFinishQNGL();
DvTextureSystem* _dvTextureSystemGetCurrent();
PxUint32         _dvTextureSystemGetTextureCount();
DvTextureUnit*   _dvTextureSystemGetTextureUnit(PxUint32 n);   // newest first; null past the end
PxHeap*          DvTextureSystemHeapGet();
// n bytes from the texture heap, else the framework heap; null without a system.
void*  DvTextureSystemHeapAlloc(PxUint32 n);
void   DvTextureSystemHeapFree(void* block);   // through the framework heap
PxBool DvTextureSystemGetHeapStatus(PxHeapStatus* status);
void   DvTextureSystemCollectGarbage();   // nothing to do

// ---- [background loading] -------------------------------------------------------
// Setters return the value set, or 0 (nothing changed) without a system.
PxBool DvTextureSystemSetLoadBackGroundEnable(PxBool enable);
PxBool DvTextureSystemGetLoadBackGroundEnable();
PxBool DvTextureSystemSetLoadBackGroundCopy(PxBool copy);
PxBool DvTextureSystemGetLoadBackGroundCopy();
// One step: the first waiting unit completes its load. 0 without a system.
PxBool DvTextureSystemServerExecute();
PxBool DvTextureSystemGetServerBusy();        // a system, loading on and a unit waiting
PxBool DvTextureSystemLoadBackGroundFlush();  // steps while busy; 1

// ---- [transfer server] ------------------------------------------------------------
void   DvTextureTransSystemServerInit();
void   DvTextureTransSystemServerFinish();
void   DvTextureTransSystemServerExecute();
void   DvTextureTransSystemSubTexSetActive(PxBool active);
PxBool DvTextureTransSystemSubTexIsActive();
void   DvTextureTransSystemSubTexSetStep(PxSint32 texels);
void   DvTextureTransSystemDebugDisp(PxSint32 x, PxSint32 y);
void   DvTextureTransSystemFlush();

// ---- [units] ------------------------------------------------------------------------
// Render-target format codes: the high byte picks the kind.
enum : PxUint32 {
    DV_TEXFORMAT_EMPTY_2D       = 0xF2000000,
    DV_TEXFORMAT_NOT_AVAILABLE  = 0xF3000000,
    DV_TEXFORMAT_COLOR_2D       = 0xF5000000,   // low byte: float formats 20..25
    DV_TEXFORMAT_DEPTH_STENCIL  = 0xF6000000,
    DV_TEXFORMAT_DEPTH          = 0xF7000000,
    DV_TEXFORMAT_SHADOW_DEPTH   = 0xF8000000,
    DV_TEXFORMAT_COLOR_CUBE     = 0xF9000000,
};
constexpr PxUint16 DV_TEXUNIT_STATUS_SETUP = 0x1000;   // user status: the unit was set up

class DvTextureUnit : public PxBase {
public:
    // From a texture chunk ("DDS ", "DSCK" or "PVRT") of size bytes; info
    // receives the texture (the dummy's name while queued). Error status on failure.
    DvTextureUnit(DvTextureSystem* system, const void* image, PxUint32 size, QNS_TEXINFO* info);
    // A render target of the format code, or (any other code) a DDS image in
    // data of dataSize bytes.
    DvTextureUnit(DvTextureSystem* system, QNS_TEXINFO* info, PxUint32 width, PxUint32 height, PxUint32 format,
                  const void* data, PxUint32 dataSize);
    ~DvTextureUnit() override;
    DvTextureUnit(const DvTextureUnit&) = delete;
    DvTextureUnit& operator=(const DvTextureUnit&) = delete;

    PxSint32 _incReferenceCount() { return ++_dv_refcount; }
    PxSint32 _decReferenceCount() { return --_dv_refcount; }   // the holder reaching <= 0 deletes
    PxSint32 _getReferenceCount() const { return _dv_refcount; }
    PxBool   _setup(PxBool) { return PX_TRUE; }
    // Completes a pending load, hands info the unit's record when ready, and
    // re-uploads image into the existing texture.
    PxBool   _reload(QNS_TEXINFO* info, const void* image, PxUint32 size);
    PxUint32 _getWidth() const;
    PxUint32 _getHeight() const;
    QNS_TEXINFO* _getTexInfo() const;   // null without a surface
    void     _setCurrentFilterMode(PxUint16 minFilter, PxUint16 magFilter);
    PxBool   _isTextureTransReady() const { return _dv_textrans_ready; }
    PxBool   SubTextureIsReady() const;
    PxBool   ExecLoad();
    PxUint32 _getTextureFormat() const { return _dv_texture_format; }
    DvQnTextureSurface* _getSurface() const { return _dv_texture_context_ptr; }
    PxBool   _isWaiting() const { return _dv_buffer != nullptr; }

private:
    friend class DvTextureSystem;
    friend DvTextureUnit* _dvTextureSystemGetTextureUnit(PxUint32 n);
    friend PxBool DvTextureSystemServerExecute();
    friend PxBool DvTextureSystemGetServerBusy();

    void   Link();
    PxBool _setDDSTexture(const void* image, PxUint32 size, QNS_TEXINFO* info);
    PxBool _setTarget(QNS_TEXINFO* info, PxUint32 width, PxUint32 height, PxUint32 format);
    void   _addLoad();
    PxBool _loaded();
    void   _removeLoad();
    void   Counted();

    DvQnTextureSurface* _dv_texture_context_ptr;
    DvTextureUnit*      _dv_manage_next;
    DvTextureUnit*      _dv_manage_prev;
    PxSint32            _dv_refcount;
    DvTextureSystem*    _dv_texsys;
    PxUint32            _dv_texture_format;
    const void*         _dv_buffer;        // the image waiting for its upload
    PxUint32            _dv_buffer_size;
    PxBool              _dv_buffer_own;    // _dv_buffer is our copy
    PxBool              _dv_textrans_ready;
    DvTextureUnit*      _dv_load_next;
    DvTextureUnit*      _dv_load_prev;
};
