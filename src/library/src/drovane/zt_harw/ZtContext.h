// The render context: the math layer's cache of the drawing state the
// graphics library and GL must hold when a model or primitive is drawn (fog,
// texture scroll per layer, stencil, material callback, LOD bias,
// texture-disable bits, shader user profile) and eleven light slots.
// Setters record and mark their group dirty; ZtSendContext, run before every
// model and primitive draw, sends only the dirty groups. A set status bit
// means sent and valid.
#pragma once
#include "Draw/qnMaterial.h"
#include "ZtLight.h"

enum ZtContextType : ZtUint32 {
    ZT_CONTEXT_TYPE_SYSTEM   = 1,
    ZT_CONTEXT_TYPE_SCREEN   = 2,   // names only: nothing sends these three
    ZT_CONTEXT_TYPE_CONTROL  = 4,
    ZT_CONTEXT_TYPE_MATERIAL = 8,
    ZT_CONTEXT_TYPE_LIGHT    = 16,
};

enum ZtStoreType : ZtSint32 {
    ZT_STORE_NONE = -1,
    ZT_STORE_OP   = 0,   // opaque
    ZT_STORE_PT   = 1,   // punch-through
    ZT_STORE_TR   = 2,   // translucent
    ZT_STORE_NUM  = 3,
};

enum ZtStencilTestType : ZtUint32 {
    ZT_STENCIL_TEST_NEVER    = 0,
    ZT_STENCIL_TEST_LESS     = 1,
    ZT_STENCIL_TEST_LEQUAL   = 2,
    ZT_STENCIL_TEST_GREATER  = 3,
    ZT_STENCIL_TEST_GEQUAL   = 4,
    ZT_STENCIL_TEST_EQUAL    = 5,
    ZT_STENCIL_TEST_NOTEQUAL = 6,
    ZT_STENCIL_TEST_ALWAYS   = 7,
};

enum ZtStencilOpType : ZtUint32 {
    ZT_STENCIL_NOOP    = 0,
    ZT_STENCIL_INC     = 1,
    ZT_STENCIL_DEC     = 2,
    ZT_STENCIL_REPLACE = 3,
};

enum ZtDrawControlMode : ZtSint32 {
    ZT_DRAW_CONTROL_MODE_NORMAL            = 0,
    ZT_DRAW_CONTROL_MODE_DIFFUSE           = 1,
    ZT_DRAW_CONTROL_MODE_REFLECTION        = 2,
    ZT_DRAW_CONTROL_MODE_REFRACTION        = 3,
    ZT_DRAW_CONTROL_MODE_MODEL_BREAK       = 4,
    ZT_DRAW_CONTROL_MODE_WIRE_FRAME        = 5,
    ZT_DRAW_CONTROL_MODE_NODE              = 6,
    ZT_DRAW_CONTROL_MODE_EASY              = 7,
    ZT_DRAW_CONTROL_MODE_SIMPLE_REFRACTION = 50,
    ZT_DRAW_CONTORL_MODE_NODE_SORT         = 51,
};

enum ZtLightSlot : ZtSint32 {
    ZT_LIGHT_SLOT_NONE     = 0,
    ZT_LIGHT_SLOT_AMBIENT  = 1,
    ZT_LIGHT_SLOT_EMISSION = 2,
    ZT_LIGHT_SLOT_0        = 3,   // hardware lights 0..7 in slots 3..10
    ZT_LIGHT_SLOT_1, ZT_LIGHT_SLOT_2, ZT_LIGHT_SLOT_3, ZT_LIGHT_SLOT_4,
    ZT_LIGHT_SLOT_5, ZT_LIGHT_SLOT_6, ZT_LIGHT_SLOT_7,
    ZT_LIGHT_SLOT_MAX      = 11,
};

constexpr ZtSint32 ZT_TEXTURE_LAYER_NUM = 20;

struct ZtSystemContext {
    ZtUint32 status;   // ZtContextType bits: set = valid
};

struct ZtSystemParam {
    ZtFloat32                 vs_uvscroll[ZT_TEXTURE_LAYER_NUM][2];
    ZtUint32                  fog;            // 0 off, 1 on
    ZtUint32                  fog_color;      // 0x00RRGGBB
    ZtUint32                  zbuf_mask[ZT_STORE_NUM];   // stored only
    ZtUint32                  ztest[ZT_STORE_NUM];       // stored only
    ZtFloat32                 fog_fnear, fog_ffar;       // linear start and end
    ZtFloat32                 fog_density;
    ZtUint32                  stencil_test;   // ZtStencilTestType
    ZtUint32                  stencil_op;     // ZtStencilOpType
    ZtUint32                  stencil_val, stencil_mask;
    QNS_MATERIALCALLBACK_FUNC material_callback;
    ZtFloat32                 tex_lod_bias;
    QNF_DRAWOBJ               tex_disable;    // bit 11 and bits 42-57 kept
    ZtUint32                  shader_user_profile;   // 0..255
};

struct ZtLightParam {
    ZtLightQNGL light[ZT_LIGHT_SLOT_MAX];
    ZtBool      light_switch[ZT_LIGHT_SLOT_MAX];   // only exactly 1 counts as on
};

// ---- life and validity ----
void             ZtInitContext();     // everything zeroed, then the defaults; SYSTEM dirty
void             ZtFinishContext();   // LIGHT and SYSTEM invalidated
ZtSystemContext* ZtGetSystemContext();
ZtSystemParam*   ZtGetSystemParam();
ZtLightParam*    ZtGetLightParam();
void             ZtInvalidateAllContext();   // the next send resends everything
void             ZtInvalidateContext(ZtUint32 type);
void             ZtValidateContext(ZtUint32 type);
ZtBool           ZtCheckContextValid(ZtUint32 type);
void             ZtSendContext();            // dirty SYSTEM, then dirty LIGHT
void             ZtSendContextSystem();
void             ZtSendContextLight();

// ---- system setters: each invalidates SYSTEM unless said otherwise ----
void ZtSetFogEnable();    // invalidates only on a change
void ZtSetFogDisable();   // invalidates only on a change
// n = |near|, f = |far|; with f > n: density d = (max - min)/(f - n), start
// n - min/d, end n + max/d; else start n, end f, density 1.
void ZtSetFogParam(ZtFloat32 fnear, ZtFloat32 ffar, ZtFloat32 fmin, ZtFloat32 fmax);
void ZtSetFogColor(const ZtColor* c);   // each channel times 255, truncated
void ZtSetFogColorRGB(ZtUint8 r, ZtUint8 g, ZtUint8 b);
void ZtSetZBufferMask(ZtStoreType type, ZtBool mask);   // type 0..2
void ZtSetZBufferMaskAll(ZtBool op, ZtBool pt, ZtBool tr);
void ZtSetZBufferTestAll(ZtBool op, ZtBool pt, ZtBool tr);
void ZtSetTextureScroll(ZtFloat32 u, ZtFloat32 v);   // all layers; invalidates only on a change
// Layer outside 0..19: reported (error level), nothing changes. Invalidates
// only on a change.
void ZtSetTextureLayerScroll(ZtSint32 layer, ZtFloat32 u, ZtFloat32 v);
void ZtSetStencilTestType(ZtStencilTestType type);
void ZtSetStencilOpType(ZtStencilOpType type);
void ZtSetStencilVal(ZtUint32 value);
void ZtSetStencilMask(ZtUint32 mask);
void ZtSetMaterialCallBack(QNS_MATERIALCALLBACK_FUNC func);
void ZtSetTextureLODBias(ZtFloat32 bias);
void ZtSetTextureDisable(QNF_DRAWOBJ flags);   // keeps bit 11 and bits 42-57
void ZtSetShaderUserProfile(ZtUint32 profile); // keeps the low 8 bits

// Without effect on this platform.
void   ZtSetAlphaThreshold(ZtFloat32 threshold);
void   ZtSetColorMask(ZtUint32 mask);
void   ZtSetAlphaMask(ZtBool mask);
void   ZtSetColorMaskRGBA(ZtBool r, ZtBool g, ZtBool b, ZtBool a);
void   ZtSetFrameBufferMask(ZtUint32 mask);
void   ZtSetEdgeAntialias(ZtBool on);
void   ZtSetDrawControlMode(ZtDrawControlMode mode);
void   ZtSetForceDrawControl(ZtBool on);
void   ZtSetPrimitiveSize(ZtFloat32 size);
void   ZtEnableViewClipping();
void   ZtDisableViewClipping();
void   ZtSetViewClipping(ZtBool on);
ZtBool ZtGetViewClipping();   // always 1
void   ZtEnableFragmentPhong();
void   ZtDisableFragmentPhong();
void   ZtSetFragmentPhong(ZtBool on);
ZtBool ZtGetFragmentPhong();  // always 0

// ---- light slots (slot 0..10 is the caller's precondition) ----
void   ZtSetLight(ZtLightSlot slot, const ZtLightHandle* lh);   // copies the record; LIGHT dirty
void   ZtSetLightSwitch(ZtLightSlot slot, ZtBool on);          // LIGHT dirty
ZtBool ZtGetLightSwitch(ZtLightSlot slot);
