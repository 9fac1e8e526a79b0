// Render environments: one render pass each. Draw entries are queued into an
// environment during the frame; each records the top matrix and points at
// copy-on-write snapshots of the render state, the light pack and the shader
// user uniforms. The environment list, the current environment, the matrix
// stack, the push/pop stacks of state blocks and the queuing of entries live
// here; rendering drives the sort manager (DvQmkSortManager.h).
#pragma once
#include "DvAttribute.h"
#include "DvLight.h"
#include "DvRenderTarget.h"
#include "PxBase.h"
#include "PxMathTypes.h"

class DvCamera;
class DvScreen;
class DvTexture;
class DvTextureUnit;
class DvQmkEnvEntry;
class QmkEnv;

enum DvDrawType : PxSint32 {
    DV_DRAW_TYPE_DEFAULT   = 0,
    DV_DRAW_TYPE_NORMAL    = 1,
    DV_DRAW_TYPE_NODE_SORT = 2,
};

enum DvUserSamplerType : PxSint32 {
    DV_USER_SAMPLER_2D_1 = 0, DV_USER_SAMPLER_2D_2, DV_USER_SAMPLER_3D_1, DV_USER_SAMPLER_3D_2,
    DV_USER_SAMPLER_CUBE_1, DV_USER_SAMPLER_CUBE_2, DV_USER_SAMPLER_NUM,
};

enum DvUserUniformType : PxUint32 {
    DV_USERUNIFORMTYPE_IMMEDIATE        = 0,
    DV_USERUNIFORMTYPE_CAMERAPOINT      = 1,
    DV_USERUNIFORMTYPE_CAMERAVECTOR     = 2,
    DV_USERUNIFORMTYPE_CAMERAMATRIX0    = 3,   // .. 6
    DV_USERUNIFORMTYPE_CAMERAMATRIXINV0 = 7,   // .. 10
};

struct DvUserUniform {
    DvUserUniformType type;
    PxFloat32         uniform[4];
};
static_assert(sizeof(DvUserUniform) == 20);

struct DvDrawControlParam {
    DvTextureUnit* _dv_stage_texture_unit[DV_USER_SAMPLER_NUM];   // cleared at creation, not otherwise used
    PxUint32       _dv_reserved[2];
};

// A link of a push/pop stack of block addresses, from the system heap.
struct DvEnvStackUnit {
    DvEnvStackUnit* next;
    PxSint32        num;
    const void*     ptr[30];
};

// Matrix stack: levels of 4x4 matrices, the top starting as the identity.
class DvMatrixStack : public PxBase {
public:
    DvMatrixStack(PxSint32 levels, PxHeap* heap);   // heap null: the global heap
    ~DvMatrixStack() override;
    PxMatrix* Push();   // null and reported when every level is in use
    PxMatrix* Pop();    // null and reported at level 0
    PxMatrix* Current() { return _dv_current; }
    bool      Ok() const { return _dv_stack_top != nullptr; }

private:
    PxHeap*   _dv_using_heap;
    PxMatrix* _dv_stack_top;
    PxMatrix* _dv_current;
    PxSint32  _dv_stack_max;
    PxSint32  _dv_stack_current;
};

// Matrix slot of an entry: the local matrix, then the draw matrix.
constexpr size_t kDvEntryMatrixSlot = 2 * sizeof(PxMatrix);
static_assert(kDvEntryMatrixSlot == 128);

class DvEnv : public PxBase {
public:
    explicit DvEnv(PxSint32 num_entry);
    ~DvEnv() override;
    DvEnv(const DvEnv&) = delete;
    DvEnv& operator=(const DvEnv&) = delete;

    // Remakes the stack and the entries for num_entry; on failure reported
    // (error level), the error bit set, nothing held, false.
    PxBool Create(PxSint32 num_entry);
    void   Destroy();

    // ---- matrices ----
    PxMatrix* PushMatrix();
    PxMatrix* PopMatrix();
    PxMatrix* GetCurrentMatrix();
    void      SetCurrentMatrix(const PxMatrix* m);

    // ---- textures (the pointers only) ----
    void   SetTexture(DvTexture* texture) { _dv_texture = texture; }
    // The texture and the unit of its surface n; n outside its surfaces (or
    // no texture): reported (error level), nothing changed, false.
    PxBool SetTexture(DvTexture* texture, PxSint32 n);
    void   SetTextureSurface(DvTextureSurface* surface);   // its unit; null: none
    void   SetTextureUnit(DvTextureUnit* unit) { _dv_texture_unit = unit; }
    // stage outside 0..5: reported (error level), false.
    PxBool SetStageTextureUnit(PxSint32 stage, DvTextureUnit* unit);
    // As SetTexture(texture, n) for a user-sampler stage; the stage is checked first.
    PxBool SetStageTexture(PxSint32 stage, DvTexture* texture, PxSint32 n);
    PxBool SetStageTextureSurface(PxSint32 stage, DvTextureSurface* surface);   // null clears the stage
    DvTexture* _getCurrentTexture() const { return _dv_texture; }
    PxBool ClearZBuffer(PxBool) { return PX_FALSE; }

    // ---- render state: each setter copies a captured block first ----
    void      SetBlendMode(ZtBlendMode mode) { _stackAttribute()->_setBlendMode(mode); }
    void      SetSortGroup(PxUint16 group) { _stackAttribute()->_setSortGroup(group); }
    void      SetTextureLODBias(PxFloat32 bias) { _stackAttribute()->_setTextureLODBias(bias); }
    void      SetTextureFilterMode(PxUint32 mode) { _stackAttribute()->_setTextureFilterMode(mode); }
    void      SetControl(PxUint32 andMask, PxUint32 orMask) { _stackAttribute()->_setControl(andMask, orMask); }
    // Called in place of the library's material apply for the entries queued from now on; null: the library's own.
    void      SetMaterialCallBack(QNS_MATERIALCALLBACK_FUNC func) { _stackAttribute()->_dv_mat_callback = func; }
    void      SetPolygonOffset(PxFloat32 factor, PxFloat32 units)
    {
        DvAttribute* a = _stackAttribute();
        a->_dv_polygon_offset_factor = factor, a->_dv_polygon_offset_units = units;
    }
    void      SetZBufferMask(PxUint32 opaque, PxUint32 translucent) { _stackAttribute()->_setZBufferMask(opaque, translucent); }
    void      SetZBufferTest(PxUint32 opaque, PxUint32 translucent) { _stackAttribute()->_setZBufferTest(opaque, translucent); }
    void      SetPrimitiveSize(PxFloat32 size) { _stackAttribute()->_setPrimitiveSize(size); }
    void      SetFogColor(PxUint32 packed) { _stackAttribute()->_setFogColor(packed); }
    void      SetFogColorReal(const DvColorReal* c) { _stackAttribute()->_setFogColorReal(c); }
    void      SetFogParam(PxFloat32 n, PxFloat32 f, PxFloat32 mn, PxFloat32 mx) { _stackAttribute()->_setFogParam(n, f, mn, mx); }
    void      SetFogEnable(PxBool on) { _stackAttribute()->_setFogEnable(on); }
    void      EnableFog() { _stackAttribute()->_enableFog(); }
    void      DisableFog() { _stackAttribute()->_disableFog(); }
    void      SetTextureDisable(QNF_DRAWOBJ flags) { _stackAttribute()->_setTextureDisable(flags); }
    void      SetModelMaterialA(PxFloat32 alpha) { _stackAttribute()->_setModelMaterialA(alpha); }
    void      SetPrimitiveColor(PxUint32 packed) { _stackAttribute()->_setPrimitiveColor(packed); }
    PxUint32  GetPrimitiveColor() const { return _dv_current_attribute->_getPrimitiveColor(); }
    ZtBlendMode GetBlendMode() const { return _dv_current_attribute->_getBlendMode(); }
    DvTextureUnit* _getCurrentTextureUnit() const { return _dv_texture_unit; }
    void      SetDrawShaderUserProfile(PxUint32 profile) { _stackAttribute()->_setDrawUserProfile(profile); }
    void      SetIgnoreCamera(PxBool on = PX_TRUE) { _stackAttribute()->_setIgnoreCamera(on); }
    PxUint32  GetControl() const { return _dv_current_attribute->_getControl(); }
    QNF_DRAWOBJ GetTextureDisable() const { return _dv_current_attribute->_getTextureDisable(); }
    PxUint16  GetSortGroup() const { return _dv_current_attribute->_getSortGroup(); }
    void      GetZBufferMask(PxUint32* o, PxUint32* t) const { _dv_current_attribute->_getZBufferMask(o, t); }
    void      GetZBufferTest(PxUint32* o, PxUint32* t) const { _dv_current_attribute->_getZBufferTest(o, t); }
    PxBool    GetFogEnable() const { return _dv_current_attribute->_getFogEnable(); }
    PxUint32  GetFogColor() const { return _dv_current_attribute->_getFogColor(); }
    PxFloat32 GetFogParamNear() const { return _dv_current_attribute->_getFogParamNear(); }
    PxFloat32 GetFogParamFar() const { return _dv_current_attribute->_getFogParamFar(); }
    PxFloat32 GetPolygonOffsetFactor() const { return _dv_current_attribute->_dv_polygon_offset_factor; }
    PxFloat32 GetPolygonOffsetUnits() const { return _dv_current_attribute->_dv_polygon_offset_units; }
    PxFloat32 GetFogParamMin() const { return _dv_current_attribute->_getFogParamMin(); }
    PxFloat32 GetFogParamMax() const { return _dv_current_attribute->_getFogParamMax(); }
    PxBool    GetIgnoreCamera() const { return _dv_current_attribute->_getIgnoreCamera(); }
    // Print "attr stack over." / "attr stack under." and answer false.
    PxBool PushAttribute();
    PxBool PopAttribute();

    // ---- lights ----
    void   SetLightAmbient(DvLight* light) { _stackLight()->_setLightAmbient(light); }
    void   SetLight(DvLight* light, PxSint32 id) { _stackLight()->_setLight(id, light); }
    void   SetLightSwitch(PxUint32 mask) { _stackLight()->_dv_light_switch = mask; }
    PxBool PushLight();
    PxBool PopLight();

    // ---- user uniforms: n outside 0..count-1 is ignored ----
    void     SetUserUniform(PxSint32 n, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w,
                            DvUserUniformType type = DV_USERUNIFORMTYPE_IMMEDIATE);
    void     SetUserUniform(PxSint32 n, const PxVector* v, DvUserUniformType type = DV_USERUNIFORMTYPE_IMMEDIATE);
    PxSint32 GetUserUniformNum() const { return _dv_useruniform_num; }

    // ---- camera, screen, scene runtime ----
    void            SetCamera(DvCamera* camera) { _dv_camera = camera; }
    DvCamera*       GetCamera() { return _dv_camera; }
    void            SetScreen(DvScreen* screen) { _dv_screen = screen; }
    DvScreen*       GetScreen() { return _dv_screen; }
    const DvScreen* GetScreen() const { return _dv_screen; }
    void            SetProjectionMatrix(PxMatrix* m) { _dv_projection_immediate = m; }
    QmkEnv*         GetQmkEnv() { return m_pQmkEnv; }
    PxBool          SetQmkCamera();
    void            SetQmkDrawShadowMap(PxBool on);
    void            SetQmkMapShadowMap(PxUint32 count);
    void            SetQmkDrawShadowPolygonOffset(PxFloat32 factor, PxFloat32 units);
    // slot 0..3; a null matrix keeps the slot's matrix.
    void   SetShadowMapParam(PxSint32 slot, DvTextureSurface* surface, const PxMatrix* m, PxFloat32 r, PxFloat32 g,
                             PxFloat32 b);
    PxBool _setupShadowMap(PxSint32 stage, PxSint32 slot);
    DvShadowMap* _getShadowMap(PxSint32 slot) { return m_shadowMap[slot]; }

    // ---- draw switches ----
    void        SetHideUserSampleredObject(QNF_DRAWOBJ flags);
    QNF_DRAWOBJ GetHideUserSampleredObject() const { return m_hideUserSamplerObject; }
    // Kept in draw-flag form (bits 34-41), the one field of the user profile.
    void        SetForceDrawObjShaderUserProfile(PxUint32 profile);
    PxUint32    GetForceDrawObjShaderUserProfile() const;
    QNF_DRAWOBJ _getForceDrawObjShaderUserProfileFlag() const { return m_ForceDrawObjUserProfile; }
    void        SetForceDrawObjFaceCulling(QNF_DRAWOBJ flags);
    QNF_DRAWOBJ GetForceDrawObjFaceCulling() const { return m_ForceDrawObjFaceCulling; }
    void        SetClippingEnable(PxBool on);
    PxBool      GetClippingEnable() const { return m_bEnableClipping; }
    PxUint32    GetSortType() const { return m_SortType; }
    void        SetSortType(PxUint32 type) { m_SortType = type; }
    DvDrawType  GetDrawType() const { return _dv_draw_type; }
    const DvDrawControlParam* _getDrawControlParam() const { return &_dv_control_param; }
    PxSint32    GetEntryNum() const { return _dv_entry_num; }
    PxSint32    GetEntrySize() const { return _dv_entry_size; }

    // ---- queuing ----
    DvQmkEnvEntry* _getDvQmkEntryObject();      // ext 7, system 2, the environment's sort type
    DvQmkEnvEntry* _getDvQmkEntryPrimitive();   // ext 7, system 2, sort type 4
    DvQmkEnvEntry* _getDvQmkEntryFennlow();     // ext 7, system 2, sort type 5
    // Full queue: reported (error level), null.
    DvQmkEnvEntry* _getDvQmkEntry(PxUint32 ext, PxUint32 system, PxUint32 sorttype);
    DvQmkEnvEntry* _getEntry(PxSint32 i) const;
    static void*   _getEntryWork(size_t size);

    // Snapshots: the current block, marked captured.
    const DvAttribute*   _getAttribute();
    const DvLightPack*   _getLight();   // slots brought up to date
    const DvUserUniform* _getUseruniform();
    // The working blocks take the frame's last state; the queue empties.
    void _cleanupEntry();

    // ---- applying snapshots while rendering: each skipped when last applied ----
    void _setAttribute(const DvAttribute* attr);
    void _setLight(const DvLightPack* light, PxUint32 mask);
    void _setUseruniform(const DvUserUniform* uniforms);
    void _forgetLastAttribute() { _dv_last_set_attribute = nullptr; }
    const PxMatrix* _getViewMatrix() const { return &_dv_matrix_top; }
    void            _setViewMatrix(const PxMatrix* m) { _dv_matrix_top = *m; }

    // ---- render to texture ----
    void   _setRenderTextureSurface(DvTextureSurface* colour, DvTextureSurface* depth, PxBool copy);
    PxBool _makePbuffer(DvTextureSurface* colour, DvTextureSurface* depth);
    void   _dropRenderTexture();

    DvEnv* _getNext() const { return _dv_next; }

    // ---- rendering (DvEnv_render.cpp) ----
    // An environment without entries renders (clears) once and is skipped
    // while it stays empty, unless skipping is suppressed.
    PxBool Render(PxBool clear_z);   // into the current frame buffer; the colour is kept
    PxBool Render(DvFBOFrameBuffer* fbo, PxBool clear_z, PxBool clear_colour, DvTextureSurface* colour,
                  DvTextureSurface* depth);
    PxBool Render(DvTextureSurface* colour, DvTextureSurface* depth, PxSint32 mode, PxSint32 frame, PxBool clear_z,
                  PxBool copy);
    PxBool RenderPBuffer(DvTextureSurface* colour, DvTextureSurface* depth, PxSint32 mode, PxSint32 frame,
                         PxBool clear_z, DvPBuffer* pbuffer);
    PxBool RenderCubeMap(DvFBOFrameBuffer* fbo, const PxVector* position, DvCamera* camera, PxBool clear_z,
                         PxBool clear_colour);
    // mode 0 keeps the colour buffer, 1 clears it with the back colour, 2 keeps it. True.
    PxBool _renderMain(PxBool clear_z, PxSint32 mode);
    void   SetSupressRenderSkip(PxBool on) { m_bSupressRenderSkip = on; }
    // The target changed: the next render proceeds (and clears it) even
    // without entries, so that a new texture never keeps what it held unset.
    void   ResetRenderSkip() { m_bNoDispElement = PX_FALSE; }
    // The entries' draws of this frame go through the scissor box x, y, w, h
    // (window pixels, from the lower left); null, or the frame's end, takes it
    // away. The clears still clear the whole target. Each draw is made, so the
    // driver still builds what it needs for it, but only the box is written.
    void   SetDrawScissor(const PxSint32* box);
    PxBool HasDrawScissor() const { return m_bDrawScissor; }
    PxBool _getNoDispElement() const { return m_bNoDispElement; }

private:
    // The skip rule: true when this render is to be skipped.
    bool _skipRender();
    void           _initialize();
    void           _setParameter();
    DvAttribute*   _stackAttribute();
    DvLightPack*   _stackLight();
    DvUserUniform* _stackUserUniform();
    // One copy-on-write: a captured block is copied into entry work.
    void* _copyOnWrite(void* current, bool* used, size_t size);

    DvEnv*             _dv_prev;
    DvEnv*             _dv_next;
    DvTexture*         _dv_texture;
    DvTextureUnit*     _dv_texture_unit;
    DvCamera*          _dv_camera;
    DvScreen*          _dv_screen;
    PxMatrix*          _dv_projection_immediate;
    DvDrawControlParam _dv_control_param;
    DvDrawType         _dv_draw_type;
    PxMatrix           _dv_matrix_top;
    PxMatrix           _dv_matrix_posture;   // not used
    DvAttribute        _dv_attribute;
    DvAttribute*       _dv_current_attribute;
    bool               _dv_used_attribute;
    const DvAttribute* _dv_last_set_attribute;
    DvLightPack        _dv_light;
    DvLightPack*       _dv_current_light;
    bool               _dv_used_light;
    const DvLightPack* _dv_last_set_light;
    PxUint32           _dv_last_set_light_mask;
    DvUserUniform*       _dv_useruniform;
    DvUserUniform*       _dv_current_useruniform;
    bool                 _dv_used_useruniform;
    const DvUserUniform* _dv_last_set_useruniform;
    PxSint32             _dv_useruniform_num;
    DvMatrixStack*     _dv_matrix_stack;
    DvEnvStackUnit*    _dv_attribute_stack;
    DvEnvStackUnit*    _dv_light_stack;
    DvQmkEnvEntry*     _dv_dv_qmk_entry_array;
    void*              _dv_entry_buf;
    PxSint32           _dv_entry_size;
    PxMatrix*          _dv_entry_matrix_top;
    PxSint32           _dv_entry_num;
    DvTextureSurface*  m_renderTexSurface;
    DvTextureSurface*  m_renderDepthSurface;
    PxBool             m_bRenderTexFB;        // copy from the frame buffer
    DvPBuffer*         m_renderPBuffer;
    QmkEnv*            m_pQmkEnv;
    DvShadowMap*       m_shadowMap[4];
    PxUint32           m_SortType;
    PxBool             m_bNoDispElement;
    PxBool             m_bSupressRenderSkip;
    PxBool             m_bDrawScissor;
    PxSint32           m_drawScissor[4];
    QNF_DRAWOBJ        m_hideUserSamplerObject;
    QNF_DRAWOBJ        m_ForceDrawObjUserProfile;
    PxBool             m_bEnableClipping;
    QNF_DRAWOBJ        m_ForceDrawObjFaceCulling;
};

// ---- environment system ----
PxBool _dvEnvSystemOpenLibrary();
PxBool _dvEnvSystemCloseLibrary();
void   _dvEnvSystemCleanupAll();    // end of frame
DvEnv* DvEnvGet();
PxBool DvEnvSet(DvEnv* env);        // also the scene runtime's current environment
DvEnv* _dvEnvGetTop();
DvEnv* _dvEnvGetRender();
void   _dvEnvSetRender(DvEnv* env);
PxUint32 DvEnvSetDebugDrawTypeMask(PxUint32 type);   // type AND 7; the previous mask
PxUint32 DvEnvGetDebugDrawTypeMask();
void   DvMatrixUnit();
