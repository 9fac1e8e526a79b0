// DvAttribute: a render environment's render-state block (model material
// overrides, fog, depth masks and tests, stencil, blend and texture modes,
// LOD bias, disabled texture layers, shader user profile, sort group,
// primitive size and colour, and a word of control flags), with its setters
// and its application to the render context, the graphics library and GL.
#pragma once
#include "DvSystem.h"
#include "Draw/qnMaterial.h"
#include "PxTypes.h"

class DvEnv;

enum ZtBlendMode : PxSint8 {
    ZT_BLEND_MODE_ZERO        = 1,
    ZT_BLEND_MODE_ONE         = 2,
    ZT_BLEND_MODE_RATIO       = 3,
    ZT_BLEND_MODE_ADDITION    = 4,
    ZT_BLEND_MODE_SUBTRACTION = 5,
    ZT_BLEND_MODE_MODULATION  = 6,
    ZT_BLEND_MODE_INVERSION   = 7,
    ZT_BLEND_MODE_ALPHA_WRITE = 8,
    ZT_BLEND_MODE_ALPHA_BLEND = 9,
};

enum DvStencilTestType : PxUint32 {
    DV_STENCIL_TEST_NEVER = 0, DV_STENCIL_TEST_LESS, DV_STENCIL_TEST_LEQUAL, DV_STENCIL_TEST_GREATER,
    DV_STENCIL_TEST_GEQUAL, DV_STENCIL_TEST_EQUAL, DV_STENCIL_TEST_NOTEQUAL, DV_STENCIL_TEST_ALWAYS,
};
enum DvStencilOpType : PxUint32 {
    DV_STENCIL_OP_NOOP = 0, DV_STENCIL_OP_INC, DV_STENCIL_OP_DEC, DV_STENCIL_OP_REPLACE,
};

// Control flags (_dv_control).
enum : PxUint32 {
    DV_ATTR_CONTROL_DIFFUSE          = 0x1,         // material diffuse from the model colour, mode 1
    DV_ATTR_CONTROL_DIFFUSE2         = 0x2,         // the same, mode 2
    DV_ATTR_CONTROL_BLEND            = 0x4,         // material blend from the blend mode
    DV_ATTR_CONTROL_ALPHA            = 0x8,         // material alpha; models draw translucent only
    DV_ATTR_CONTROL_NO_LIGHTING      = 0x10,
    DV_ATTR_CONTROL_AMBIENT_BLACK    = 0x20,
    DV_ATTR_CONTROL_FOG              = 0x40,
    DV_ATTR_CONTROL_KEEP_TRANSLATION = 0x100,
    DV_ATTR_CONTROL_KEEP_ROTATION    = 0x200,
    DV_ATTR_CONTROL_CAMERA_MATRIX    = 0x400,
    DV_ATTR_CONTROL_IGNORE_CAMERA    = 0x800,
    DV_ATTR_CONTROL_FACE_CAMERA_X    = 0x1000,
    DV_ATTR_CONTROL_FACE_CAMERA_Y    = 0x2000,
    DV_ATTR_CONTROL_FACE_CAMERA_Z    = 0x4000,
    DV_ATTR_CONTROL_NO_SPECULAR      = 0x8000,
    DV_ATTR_CONTROL_NO_CLIPPING      = 0x10000,
    DV_ATTR_CONTROL_SHADOW_MAP0      = 0x20000,     // maps 0-3 in bits 17-20
    DV_ATTR_CONTROL_FLAT             = 0x200000,
    DV_ATTR_CONTROL_NO_COLOR_WRITE   = 0x400000,
    DV_ATTR_CONTROL_NO_FRAGLIGHT     = 0x800000,
    DV_ATTR_CONTROL_CULL_NONE        = 0x1000000,
    DV_ATTR_CONTROL_OPAQUE_ONLY      = 0x2000000,
    DV_ATTR_CONTROL_OPAQUE_ONLY2     = 0x8000000,
    DV_ATTR_CONTROL_AMBIENT          = 0x10000000,  // material ambient from the model colour, mode 1
    DV_ATTR_CONTROL_AMBIENT2         = 0x20000000,  // the same, mode 2
};

// Draw flags and disabled layers of the flat control bit.
constexpr QNF_DRAWOBJ DV_ATTR_FLAT_DRAWFLAG   = 0x03FDFC00800004C0ull;
constexpr QNF_DRAWOBJ DV_ATTR_FLAT_TEXDISABLE = 0x03FDFC00000004C0ull;

struct DvAttribute {
    DvColorReal               _dv_model_col;        // unset until a caller sets it
    QNF_DRAWOBJ               _dv_tex_disable;
    PxUint32                  _dv_control;
    void                    (*_dv_custom_blend_func)();   // not used
    PxSint32                  _dv_custom_blend_param;
    PxFloat32                 _dv_prim_size;
    PxUint32                  _dv_prim_color;       // 0xAARRGGBB
    PxFloat32                 _dv_fog_far, _dv_fog_near;
    PxFloat32                 _dv_fog_min, _dv_fog_max;
    PxUint32                  _dv_fog_color;        // 0xAARRGGBB
    PxFloat32                 _dv_punchthrough_threshold;
    PxFloat32                 _dv_intensity;
    QNS_MATERIALCALLBACK_FUNC _dv_mat_callback;
    PxFloat32                 _dv_tex_lod_bias;
    PxUint32                  _dv_user_profile;
    PxUint16                  _dv_sort_group;
    PxUint8                   _dv_zbuffer_mask[3];  // writes masked: opaque, copy of opaque, translucent
    PxUint8                   _dv_zbuffer_test[3];  // test on: same indices
    PxUint8                   _dv_color_mask;       // not used
    PxUint8                   _dv_alpha_mask;       // primitive alpha writes masked
    PxFloat32                 _dv_polygon_offset_factor, _dv_polygon_offset_units;
    PxSint8                   _dv_blendmode;        // ZtBlendMode
    PxUint8                   _dv_texturemode;      // bits 0-2 filter mode, bits 3-5 clamp mode
    DvStencilTestType         _dv_stencil_test;
    DvStencilOpType           _dv_stencil_op;
    PxUint32                  _dv_stencil_val;
    PxUint32                  _dv_stencil_mask;

    // The defaults; the model colour stays unset.
    void _initialize();

    void      _setControl(PxUint32 andMask, PxUint32 orMask) { _dv_control = (_dv_control & andMask) | orMask; }
    PxUint32  _getControl() const { return _dv_control; }
    void      _setBlendMode(ZtBlendMode mode) { _dv_blendmode = mode; }
    void      _setSortGroup(PxUint16 group) { _dv_sort_group = group; }
    PxUint16  _getSortGroup() const { return _dv_sort_group; }
    void      _setTextureFilterMode(PxUint32 mode) { _dv_texturemode = PxUint8((_dv_texturemode & ~7u) | (mode & 7u)); }
    PxUint32  _getTextureFilterMode() const { return _dv_texturemode & 7u; }
    void      _setTextureClampMode(PxUint32 mode) { _dv_texturemode = PxUint8((_dv_texturemode & ~0x38u) | ((mode << 3) & 0x38u)); }
    PxUint32  _getTextureClampMode() const { return (_dv_texturemode >> 3) & 7u; }
    void      _setZBufferMask(PxUint32 opaque, PxUint32 translucent);
    void      _getZBufferMask(PxUint32* opaque, PxUint32* translucent) const;
    void      _setZBufferTest(PxUint32 opaque, PxUint32 translucent);
    void      _getZBufferTest(PxUint32* opaque, PxUint32* translucent) const;
    void      _setFogColor(PxUint32 packed) { _dv_fog_color = packed; }
    void      _setFogColorReal(const DvColorReal* c);   // each channel x 255, truncated
    void      _setFogParam(PxFloat32 fnear, PxFloat32 ffar, PxFloat32 fmin, PxFloat32 fmax);   // far == near: nothing
    void      _enableFog() { _dv_control |= DV_ATTR_CONTROL_FOG; }
    void      _disableFog() { _dv_control &= ~DV_ATTR_CONTROL_FOG; }
    void      _setFogEnable(PxBool on) { on ? _enableFog() : _disableFog(); }
    PxBool    _getFogEnable() const { return (_dv_control & DV_ATTR_CONTROL_FOG) ? PX_TRUE : PX_FALSE; }
    PxUint32  _getFogColor() const { return _dv_fog_color; }
    PxFloat32 _getFogParamNear() const { return _dv_fog_near; }
    PxFloat32 _getFogParamFar() const { return _dv_fog_far; }
    PxFloat32 _getFogParamMin() const { return _dv_fog_min; }
    PxFloat32 _getFogParamMax() const { return _dv_fog_max; }
    void      _setTextureDisable(QNF_DRAWOBJ flags) { _dv_tex_disable = flags; }
    QNF_DRAWOBJ _getTextureDisable() const { return _dv_tex_disable; }
    void      _setTextureLODBias(PxFloat32 bias) { _dv_tex_lod_bias = bias; }
    void      _setPrimitiveSize(PxFloat32 size) { _dv_prim_size = size; }
    void      _setPrimitiveColor(PxUint32 packed) { _dv_prim_color = packed; }
    PxUint32  _getPrimitiveColor() const { return _dv_prim_color; }
    PxFloat32 _getPrimitiveSize() const { return _dv_prim_size; }
    ZtBlendMode _getBlendMode() const { return ZtBlendMode(_dv_blendmode); }
    void      _setModelMaterialA(PxFloat32 alpha) { _dv_model_col.a = alpha; }
    void      _setDrawUserProfile(PxUint32 profile) { _dv_user_profile = profile; }
    void      _setIgnoreCamera(PxBool on)
    {
        _dv_control = on ? (_dv_control | DV_ATTR_CONTROL_IGNORE_CAMERA) : (_dv_control & ~DV_ATTR_CONTROL_IGNORE_CAMERA);
    }
    PxBool _getIgnoreCamera() const { return (_dv_control & DV_ATTR_CONTROL_IGNORE_CAMERA) ? PX_TRUE : PX_FALSE; }

    // Application, in the order fog, buffer mode, stencil, texture mode, model
    // blend mode, control, material callback, LOD bias, texture disable, user
    // profile (_setupModel runs them all). The phase comes from the current
    // draw type: low three bits 2 mean the translucent phase.
    void _setupFogMode() const;
    void _setupBufferMode() const;
    void _setupStencil() const;
    void _setupTextureMode() const {}
    void _setupBlendModeModel() const {}
    // env: the environment being rendered, whose shadow maps the control bits
    // 17-20 apply; none applies no maps.
    void _setupControlModel(DvEnv* env) const;
    void _setupMaterialCallBack() const;
    void _setupTextureLODBias() const;
    void _setupTextureDisable() const;
    void _setupShaderUserProfile() const;
    void _setupModel(DvEnv* env) const;
    // For primitives.
    void _setupBlendModePrimitive() const;
    void _setupTextureModePrimitive() const {}
    void _setupParameterPrimitive() const;
};
static_assert(std::is_trivially_copyable_v<DvAttribute>);
