// Render-state blocks: defaults, setters and their application.
#include "DvAttribute.h"
#include "DvEnv.h"
#include "DvQnObjectSwitch.h"
#include "Prim/qnPrimitive.h"
#include "PxNumber.h"
#include "ZtContext.h"

#include <GL/gl.h>

namespace {

// Keeps a block of render state and pushes it to the render context, the graphics library and GL.
// Setters change the block alone; nothing reaches the renderer until a _setup method runs.
// _setupModel applies the state for models, while primitives have their own blend and line-width
// steps. Depth state is held separately for opaque and translucent drawing, and the current draw
// type decides which one the primitive settings and draw flags follow.
bool TranslucentPhase() { return (DvQnObjectGetDrawType() & 7u) == 2u; }

// Modes other than addition and subtraction all become plain alpha blending here, the alpha-write
// and alpha-blend modes included.
QNE_MATCTRL_BLEND MaterialBlend(PxSint8 mode)
{
    if (mode == ZT_BLEND_MODE_ADDITION) return QNE_MATCTRL_BLEND_ADD;
    if (mode == ZT_BLEND_MODE_SUBTRACTION) return QNE_MATCTRL_BLEND_SUBTRACT;
    return QNE_MATCTRL_BLEND_ALPHA;
}

}  // namespace

void DvAttribute::_initialize()
{
    _dv_tex_disable = 0;
    _dv_control = 0;
    _dv_custom_blend_func = nullptr;
    _dv_custom_blend_param = 0;
    _dv_prim_size = 0.5f;
    _dv_prim_color = 0xFFFFFFFFu;
    _dv_fog_far = -65536.0f;
    _dv_fog_near = -1.0f;
    _dv_fog_min = 0.0f;
    _dv_fog_max = 0.0f;
    _dv_fog_color = 0xFFFFFFFFu;
    _dv_punchthrough_threshold = 0.5f;
    _dv_intensity = 1.0f;
    _dv_mat_callback = nullptr;
    _dv_tex_lod_bias = 0.0f;
    _dv_user_profile = 0;
    _dv_sort_group = 127;
    // A set mask blocks writes: by default opaque drawing writes depth and translucent drawing
    // tests against it without writing.
    _dv_zbuffer_mask[0] = 0;
    _dv_zbuffer_mask[1] = 0;
    _dv_zbuffer_mask[2] = 1;
    _dv_zbuffer_test[0] = _dv_zbuffer_test[1] = _dv_zbuffer_test[2] = 1;
    _dv_alpha_mask = 0;
    _dv_polygon_offset_factor = 0.0f;
    _dv_polygon_offset_units = 0.0f;
    _dv_blendmode = ZT_BLEND_MODE_RATIO;
    // Low three bits 7, next three bits 0: filter mode 7 and clamp mode 0.
    _dv_texturemode = 7;
    _dv_stencil_test = DV_STENCIL_TEST_ALWAYS;
    _dv_stencil_op = DV_STENCIL_OP_NOOP;
    _dv_stencil_val = 0;
    _dv_stencil_mask = 255;
}

// Any non-zero argument is stored as 1. Entry 1 has to stay equal to entry 0, because the getter
// reads entries 0 and 2 alone.
void DvAttribute::_setZBufferMask(PxUint32 opaque, PxUint32 translucent)
{
    _dv_zbuffer_mask[0] = _dv_zbuffer_mask[1] = opaque != 0;
    _dv_zbuffer_mask[2] = translucent != 0;
}

void DvAttribute::_getZBufferMask(PxUint32* opaque, PxUint32* translucent) const
{
    *opaque = _dv_zbuffer_mask[0] ? 1 : 0;
    *translucent = _dv_zbuffer_mask[2] ? 1 : 0;
}

// Same layout as the mask, but with the opposite sense: 1 here turns the test on.
void DvAttribute::_setZBufferTest(PxUint32 opaque, PxUint32 translucent)
{
    _dv_zbuffer_test[0] = _dv_zbuffer_test[1] = opaque != 0;
    _dv_zbuffer_test[2] = translucent != 0;
}

void DvAttribute::_getZBufferTest(PxUint32* opaque, PxUint32* translucent) const
{
    *opaque = _dv_zbuffer_test[0] ? 1 : 0;
    *translucent = _dv_zbuffer_test[2] ? 1 : 0;
}

void DvAttribute::_setFogColorReal(const DvColorReal* c)
{
    // Channels from lighting files and scripts: outside 0..1 they saturate,
    // NaN gives 0.
    const auto channel = [](PxFloat32 v) { return PxUint32(PxUnitToByte(v)); };
    // Packed as 0xAARRGGBB: alpha 1, red 0.5 and no green or blue give 0xFF7F0000. The channels
    // are unsigned so that shifting alpha up by 24 bits can't overflow a signed int.
    _dv_fog_color = (channel(c->a) << 24) | (channel(c->r) << 16) | (channel(c->g) << 8) | channel(c->b);
}

void DvAttribute::_setFogParam(PxFloat32 fnear, PxFloat32 ffar, PxFloat32 fmin, PxFloat32 fmax)
{
    // Equal distances would leave a fog range of zero length, so the call is dropped whole and the
    // old minimum and maximum stay too.
    if (ffar == fnear) return;
    _dv_fog_near = fnear;
    _dv_fog_far = ffar;
    _dv_fog_min = fmin;
    _dv_fog_max = fmax;
}

// ---- application ----------------------------------------------------------------

void DvAttribute::_setupFogMode() const
{
    DvSystemContext* ctx = _dvSystemGetContext();
    // The flag in the context and the library's fog switch are changed together so that they
    // agree.
    if (_dv_control & DV_ATTR_CONTROL_FOG) {
        ctx->enable_fog = PX_TRUE;
        ZtSetFogEnable();
        // The narrowing casts pick out red, green and blue; the alpha byte isn't passed on.
        ZtSetFogColorRGB(PxUint8(_dv_fog_color >> 16), PxUint8(_dv_fog_color >> 8), PxUint8(_dv_fog_color));
        ZtSetFogParam(_dv_fog_near, _dv_fog_far, _dv_fog_min, _dv_fog_max);
    } else {
        ctx->enable_fog = PX_FALSE;
        ZtSetFogDisable();
    }
}

void DvAttribute::_setupBufferMode() const
{
    // The library gets all three entries, but the primitive calls below take a single value, so
    // the current phase has to be resolved first.
    ZtSetZBufferMaskAll(_dv_zbuffer_mask[0], _dv_zbuffer_mask[1], _dv_zbuffer_mask[2]);
    ZtSetZBufferTestAll(_dv_zbuffer_test[0], _dv_zbuffer_test[1], _dv_zbuffer_test[2]);
    const bool trans = TranslucentPhase();
    const bool masked = trans ? _dv_zbuffer_mask[2] != 0 : _dv_zbuffer_mask[0] != 0;
    const bool tested = trans ? _dv_zbuffer_test[2] != 0 : _dv_zbuffer_test[0] != 0;
    // The block stores "blocked" while the primitive calls take GL's "writes allowed", hence the
    // inversion.
    qnSetPrimitive2DDepthMaskGL(masked ? 0 : 1);
    qnSetPrimitive3DDepthMaskGL(masked ? 0 : 1);
    // With the test off the comparison becomes GL_ALWAYS, which passes each fragment yet still
    // permits depth writes; disabling GL's depth test would stop those as well.
    qnSetPrimitive2DDepthFuncGL(tested ? GL_LEQUAL : GL_ALWAYS);
    qnSetPrimitive3DDepthFuncGL(tested ? GL_LEQUAL : GL_ALWAYS);
    qnSetPrimitive2DAlphaMaskGL(_dv_alpha_mask ? 0 : 1);
    qnSetPrimitive3DAlphaMaskGL(_dv_alpha_mask ? 0 : 1);
    // Stays enabled even for the default factor and units of 0, which shift nothing.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(_dv_polygon_offset_factor, _dv_polygon_offset_units);
    DvQnObjectSetDrawFlag(~DV_DRAWFLAG_DEPTH_WRITE_MASK, masked ? DV_DRAWFLAG_DEPTH_WRITE_MASK : 0);
}

void DvAttribute::_setupStencil() const
{
    // The values are cast straight across, so both pairs of stencil enums must keep the same
    // numbering.
    ZtSetStencilTestType(ZtStencilTestType(_dv_stencil_test));
    ZtSetStencilOpType(ZtStencilOpType(_dv_stencil_op));
    ZtSetStencilVal(_dv_stencil_val);
    ZtSetStencilMask(_dv_stencil_mask);
}

// Gathers the draw flags in d while setting the material overrides they switch on, then merges d
// into the object draw flags in one call. An override needs both its qnSet call and its flag.
void DvAttribute::_setupControlModel(DvEnv* env) const
{
    const PxUint32 c = _dv_control;
    QNF_DRAWOBJ d = 0;
    if (c & DV_ATTR_CONTROL_BLEND) {
        qnSetMaterialControlBlendMode(MaterialBlend(_dv_blendmode));
        d |= QNF_DRAWOBJ_CTRL_BLEND;
    }
    const PxUint32 material = DV_ATTR_CONTROL_DIFFUSE | DV_ATTR_CONTROL_DIFFUSE2 | DV_ATTR_CONTROL_AMBIENT_BLACK |
                              DV_ATTR_CONTROL_AMBIENT | DV_ATTR_CONTROL_AMBIENT2;
    if (c & material) {
        // The model colour has no default, so a caller must have set it before turning on a bit
        // that uses it.
        const DvColorReal& m = _dv_model_col;
        if (c & (DV_ATTR_CONTROL_DIFFUSE | DV_ATTR_CONTROL_DIFFUSE2)) {
            // If both diffuse bits are set, replace wins over add; the ambient pair works the same
            // way.
            qnSetMaterialControlDiffuse((c & DV_ATTR_CONTROL_DIFFUSE) ? QNE_MATCTRLMODE_REPLACE : QNE_MATCTRLMODE_ADD,
                                        m.r, m.g, m.b);
            d |= QNF_DRAWOBJ_CTRL_DIFFUSE;
        }
        if (c & (DV_ATTR_CONTROL_AMBIENT | DV_ATTR_CONTROL_AMBIENT2)) {
            qnSetMaterialControlAmbient((c & DV_ATTR_CONTROL_AMBIENT) ? QNE_MATCTRLMODE_REPLACE : QNE_MATCTRLMODE_ADD,
                                        m.r, m.g, m.b);
            d |= QNF_DRAWOBJ_CTRL_AMBIENT;
        }
        // Comes after the ambient bits so that black overrides a colour they have just set.
        if (c & DV_ATTR_CONTROL_AMBIENT_BLACK) {
            qnSetMaterialControlAmbient(QNE_MATCTRLMODE_REPLACE, 0.0f, 0.0f, 0.0f);
            d |= QNF_DRAWOBJ_CTRL_AMBIENT;
        }
    }
    if (c & DV_ATTR_CONTROL_ALPHA) {
        qnSetMaterialControlAlpha(QNE_MATCTRLMODE_MODULATE, _dv_model_col.a);
        d |= QNF_DRAWOBJ_CTRL_ALPHA;
    }
    if (c & DV_ATTR_CONTROL_NO_LIGHTING) d |= QNF_DRAWOBJ_NO_LIGHTING;
    if (!(c & DV_ATTR_CONTROL_NO_FRAGLIGHT)) d |= DvQnGetShaderFragmentLightFlag();
    if (c & DV_ATTR_CONTROL_NO_SPECULAR) d |= QNF_DRAWOBJ_NO_SPECULAR;
    if (c & DV_ATTR_CONTROL_CULL_NONE) d |= QNF_DRAWOBJ_CULL_NONE;
    // At most two maps, on stages 0 and 1; bits 29-30 count them.
    PxSint32 stage = 0;
    // A map that can't be set up uses no stage. If maps 0, 2 and 3 are asked for and all work, map
    // 0 takes stage 0 and map 2 stage 1; the second addition carries into bit 30 and ends the loop
    // before map 3.
    for (PxSint32 map = 0; env && map < 4; ++map) {
        if (!(c & (DV_ATTR_CONTROL_SHADOW_MAP0 << map))) continue;
        if (env->_setupShadowMap(stage, map)) {
            d += 0x20000000ull;
            if (d & 0x40000000ull) break;
            ++stage;
        }
    }
    if (c & DV_ATTR_CONTROL_FLAT) d |= DV_ATTR_FLAT_DRAWFLAG;
    if (c & DV_ATTR_CONTROL_NO_COLOR_WRITE) d |= QNF_DRAWOBJ_NO_COLOR_WRITE;
    // The mask names the bits to keep. Bits 29-30 aren't among them, so the shadow map count of an
    // earlier block is dropped before the new one goes in.
    DvQnObjectSetDrawFlag(0xFFFFFFFF0C00F31Full, d);
    DvQnSetViewClipping((c & DV_ATTR_CONTROL_NO_CLIPPING) ? 0 : 1);
}

void DvAttribute::_setupMaterialCallBack() const { ZtSetMaterialCallBack(_dv_mat_callback); }
void DvAttribute::_setupTextureLODBias() const { ZtSetTextureLODBias(_dv_tex_lod_bias); }

void DvAttribute::_setupTextureDisable() const
{
    // The flat layers are added for this call alone; the block's own setting is left as it was.
    ZtSetTextureDisable(_dv_tex_disable | ((_dv_control & DV_ATTR_CONTROL_FLAT) ? DV_ATTR_FLAT_TEXDISABLE : 0));
}

void DvAttribute::_setupShaderUserProfile() const { ZtSetShaderUserProfile(_dv_user_profile); }

// The environment is needed for the shadow maps in the control step; the other steps work from the
// block and the current draw state.
void DvAttribute::_setupModel(DvEnv* env) const
{
    _setupFogMode();
    _setupBufferMode();
    _setupStencil();
    _setupTextureMode();
    _setupBlendModeModel();
    _setupControlModel(env);
    _setupMaterialCallBack();
    _setupTextureLODBias();
    _setupTextureDisable();
    _setupShaderUserProfile();
}

// Unlike the material version, this one has separate results for alpha write and alpha blend;
// modes with no case use ordinary blending.
void DvAttribute::_setupBlendModePrimitive() const
{
    QNE_PRIM_BLEND blend = QNE_PRIM_BLEND_BLEND;
    switch (_dv_blendmode) {
    case ZT_BLEND_MODE_ADDITION: blend = QNE_PRIM_BLEND_ADD; break;
    case ZT_BLEND_MODE_SUBTRACTION: blend = QNE_PRIM_BLEND_SUBTRACT; break;
    case ZT_BLEND_MODE_ALPHA_WRITE: blend = QNE_PRIM_BLEND_ALPHAWRITE; break;
    case ZT_BLEND_MODE_ALPHA_BLEND: blend = QNE_PRIM_BLEND_ALPHABLEND; break;
    default: break;
    }
    qnSetPrimitiveBlend(blend);
}

void DvAttribute::_setupParameterPrimitive() const { glLineWidth(_dv_prim_size); }
