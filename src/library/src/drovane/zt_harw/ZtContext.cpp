// The render context: cached state, its setters and the sending of dirty
// groups to the graphics library and GL.
// Sections: [state] [life and validity] [system setters] [light slots] [sending]
#include "ZtContext.h"
#include "DvQnObjectSwitch.h"
#include "Draw/qnFog.h"
#include "Light/qnLight.h"
#include "ZtNotify.h"
#include "ZtScalar.h"

#include <GL/gl.h>
#include <iterator>

// ---- [state] -------------------------------------------------------------------
namespace {

// ---- module state: cleared by ZtInitContext ----
ZtSystemContext s_context;
// Holds the wanted values, not what GL has at the moment; the two agree only while the group's
// status bit is set.
ZtSystemParam   s_system;
ZtLightParam    s_light;

// Sends nothing itself. Any number of changes between two draws therefore costs one send.
void Invalidate(ZtUint32 type) { s_context.status &= ~type; }

}  // namespace

// ---- [life and validity] ---------------------------------------------------------

static void ZtInitSystemContext()
{
    ZtSetZBufferMaskAll(0, 0, 1);
    ZtSetZBufferTestAll(1, 1, 1);
    ZtSetTextureScroll(0.0f, 0.0f);
    // Gives a density of 0.5 / 1000 = 0.0005, a start of 0 and an end of 0.5 / 0.0005 = 1000.
    ZtSetFogParam(0.0f, 1000.0f, 0.0f, 0.5f);
    ZtSetFogColorRGB(0xFF, 0xFF, 0xFF);
    ZtSetFogDisable();
    ZtDisableFragmentPhong();
    ZtSetStencilMask(255);
    ZtSetStencilVal(0);
    ZtSetStencilOpType(ZT_STENCIL_NOOP);
    ZtSetStencilTestType(ZT_STENCIL_TEST_ALWAYS);
    ZtSetMaterialCallBack(nullptr);
    ZtSetTextureLODBias(0.0f);
    ZtSetTextureDisable(0);
    ZtSetShaderUserProfile(0);
    // Stated outright because some setters above return early when the zeroed state already
    // matches, as ZtSetFogDisable does here.
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtInitContext()
{
    // A zero status marks the light group dirty as well, so the first ZtSendContext also switches
    // off all eight hardware lights.
    s_context = ZtSystemContext{};
    s_system = ZtSystemParam{};
    s_light = ZtLightParam{};
    // Must follow the zeroing above, which would otherwise wipe the defaults.
    ZtInitSystemContext();
    // The light slots start zeroed and switched off.
}

void ZtFinishContext()
{
    // The stored values stay as they are; only the bits go, so a later send would pass the same
    // values on again.
    Invalidate(ZT_CONTEXT_TYPE_LIGHT);
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

ZtSystemContext* ZtGetSystemContext() { return &s_context; }
// A write through this pointer, or through the light one below, does not mark its group dirty.
// Follow it with ZtInvalidateContext, or the change waits until something else invalidates the
// group.
ZtSystemParam* ZtGetSystemParam() { return &s_system; }
ZtLightParam* ZtGetLightParam() { return &s_light; }
// Needed when other code has changed the same library or GL state, since the cache never reads
// that state back.
void ZtInvalidateAllContext() { s_context.status = 0; }
void ZtInvalidateContext(ZtUint32 type) { Invalidate(type); }
// Marks a group as sent without sending it, so changes still pending are held back until the next
// invalidation.
void ZtValidateContext(ZtUint32 type) { s_context.status |= type; }
// With several bits in type, one valid group is enough for 1; ask for one group at a time.
ZtBool ZtCheckContextValid(ZtUint32 type) { return (s_context.status & type) ? 1 : 0; }

void ZtSendContext()
{
    ZtSendContextSystem();
    ZtSendContextLight();
}

// ---- [system setters] --------------------------------------------------------------

void ZtSetFogEnable()
{
    // Skipping an unchanged value saves more than the fog call: one dirty bit makes
    // ZtSendContextSystem resend the whole group.
    if (s_system.fog == 1) return;
    s_system.fog = 1;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetFogDisable()
{
    if (s_system.fog == 0) return;
    s_system.fog = 0;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetFogParam(ZtFloat32 fnear, ZtFloat32 ffar, ZtFloat32 fmin, ZtFloat32 fmax)
{
    const ZtFloat32 n = ZtAbs(fnear);
    const ZtFloat32 f = ZtAbs(ffar);
    // A flat range (min == max, as in the attribute defaults) or a non-finite
    // argument has no usable slope: it takes the plain near/far range, like a
    // far that is not beyond near, instead of sending 0/0 or inf to GL.
    s_system.fog_fnear = n;
    s_system.fog_ffar = f;
    // The plain range is stored first and replaced only as a whole, so start, end and density
    // always come from the same case.
    s_system.fog_density = 1.0f;
    // A NaN difference fails this comparison too and leaves the plain range in place.
    if (f - n > 0.0f) {
        // Example: near 100, far 300, min 0, max 0.5 give d = 0.5 / 200 = 0.0025, start 100 - 0 =
        // 100 and end 100 + 200 = 300.
        const ZtFloat32 d = (fmax - fmin) / (f - n);
        const ZtFloat32 start = n - fmin / d;
        const ZtFloat32 end = n + fmax / d;
        // start and end were divided by d before this test. Floating-point division by zero yields
        // an infinity or NaN here, which is then rejected.
        if (d != 0.0f && PxAllFinite(d, start, end)) {
            s_system.fog_fnear = start;
            s_system.fog_ffar = end;
            s_system.fog_density = d;
        }
    }
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetFogColor(const ZtColor* c)
{
    // The colour's alpha is dropped, as fog_color has no place for it.
    ZtSetFogColorRGB(ZtUint8(_ztPackChannel(c->r)), ZtUint8(_ztPackChannel(c->g)), ZtUint8(_ztPackChannel(c->b)));
}

void ZtSetFogColorRGB(ZtUint8 r, ZtUint8 g, ZtUint8 b)
{
    // Example: 0x12, 0x34, 0x56 become 0x123456; ZtSendContextSystem takes the channels apart with
    // the same shifts.
    s_system.fog_color = (ZtUint32(r) << 16) | (ZtUint32(g) << 8) | ZtUint32(b);
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetZBufferMask(ZtStoreType type, ZtBool mask)
{
    // ZT_STORE_NONE is -1 and would index in front of the array. Unlike a bad texture layer, a bad
    // type is ignored without a report.
    if (type < 0 || type >= ZT_STORE_NUM) return;
    s_system.zbuf_mask[type] = mask;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetZBufferMaskAll(ZtBool op, ZtBool pt, ZtBool tr)
{
    s_system.zbuf_mask[ZT_STORE_OP] = op;
    s_system.zbuf_mask[ZT_STORE_PT] = pt;
    s_system.zbuf_mask[ZT_STORE_TR] = tr;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetZBufferTestAll(ZtBool op, ZtBool pt, ZtBool tr)
{
    s_system.ztest[ZT_STORE_OP] = op;
    s_system.ztest[ZT_STORE_PT] = pt;
    s_system.ztest[ZT_STORE_TR] = tr;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetTextureScroll(ZtFloat32 u, ZtFloat32 v)
{
    bool changed = false;
    // Runs through all layers even after a difference is found, because each must be written. A
    // single layer moved earlier by ZtSetTextureLayerScroll is enough to invalidate.
    for (auto& layer : s_system.vs_uvscroll) {
        if (layer[0] != u || layer[1] != v) changed = true;
        layer[0] = u;
        layer[1] = v;
    }
    if (changed) Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetTextureLayerScroll(ZtSint32 layer, ZtFloat32 u, ZtFloat32 v)
{
    if (layer < 0 || layer >= ZT_TEXTURE_LAYER_NUM) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_TEXTURE_SCROLL_LAYER);
        return;
    }
    ZtFloat32* uv = s_system.vs_uvscroll[layer];
    // Exact comparison: the smallest change counts, and a NaN never compares equal, so it
    // invalidates on every call.
    if (uv[0] == u && uv[1] == v) return;
    uv[0] = u;
    uv[1] = v;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetStencilTestType(ZtStencilTestType type)
{
    s_system.stencil_test = type;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetStencilOpType(ZtStencilOpType type)
{
    s_system.stencil_op = type;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetStencilVal(ZtUint32 value)
{
    s_system.stencil_val = value;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetStencilMask(ZtUint32 mask)
{
    s_system.stencil_mask = mask;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetMaterialCallBack(QNS_MATERIALCALLBACK_FUNC func)
{
    // The library gets the new callback at the next send, not here; until then it keeps the former
    // one.
    s_system.material_callback = func;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetTextureLODBias(ZtFloat32 bias)
{
    s_system.tex_lod_bias = bias;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetTextureDisable(QNF_DRAWOBJ flags)
{
    // Bits outside the mask are dropped here, so a caller may pass a full set of draw flags.
    s_system.tex_disable = flags & DV_DRAWFLAG_TEX_DISABLE_MASK;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSetShaderUserProfile(ZtUint32 profile)
{
    // Larger values wrap instead of being clamped: 0x101 is stored as 1.
    s_system.shader_user_profile = profile & 0xFFu;
    Invalidate(ZT_CONTEXT_TYPE_SYSTEM);
}

// The empty setters from here on neither store nor invalidate, so calling them causes no resend.
void ZtSetAlphaThreshold(ZtFloat32) {}
void ZtSetColorMask(ZtUint32) {}
void ZtSetAlphaMask(ZtBool) {}
void ZtSetColorMaskRGBA(ZtBool, ZtBool, ZtBool, ZtBool) {}
void ZtSetFrameBufferMask(ZtUint32) {}
void ZtSetEdgeAntialias(ZtBool) {}
void ZtSetDrawControlMode(ZtDrawControlMode) {}
void ZtSetForceDrawControl(ZtBool) {}
void ZtSetPrimitiveSize(ZtFloat32) {}
void ZtEnableViewClipping() {}
void ZtDisableViewClipping() {}
void ZtSetViewClipping(ZtBool) {}
// Stays 1 even after ZtDisableViewClipping, so it cannot be used to save and restore a setting.
ZtBool ZtGetViewClipping() { return 1; }
void ZtEnableFragmentPhong() {}
void ZtDisableFragmentPhong() {}
void ZtSetFragmentPhong(ZtBool) {}
ZtBool ZtGetFragmentPhong() { return 0; }

// ---- [light slots] ------------------------------------------------------------------

void ZtSetLight(ZtLightSlot slot, const ZtLightHandle* lh)
{
    // The slot is not range-checked and lh must not be null. Later changes to the handle's light
    // need another call, and the slot's switch is left as it was.
    s_light.light[slot] = lh->light;
    Invalidate(ZT_CONTEXT_TYPE_LIGHT);
}

void ZtSetLightSwitch(ZtLightSlot slot, ZtBool on)
{
    // The value is stored as given: a 2 reads back as 2 from ZtGetLightSwitch, yet
    // ZtSendContextLight treats the slot as off.
    s_light.light_switch[slot] = on;
    Invalidate(ZT_CONTEXT_TYPE_LIGHT);
}

ZtBool ZtGetLightSwitch(ZtLightSlot slot) { return s_light.light_switch[slot]; }

// ---- [sending] ------------------------------------------------------------------------

void ZtSendContextSystem()
{
    // Makes the call cheap enough to run before every draw: with nothing changed it costs one bit
    // test.
    if (ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM)) return;
    const ZtSystemParam& p = s_system;

    qnSetFogSwitch(p.fog ? QNE_TRUE : QNE_FALSE);
    qnSetFogColor(ZtFloat32((p.fog_color >> 16) & 0xFFu) / 255.0f, ZtFloat32((p.fog_color >> 8) & 0xFFu) / 255.0f,
                  ZtFloat32(p.fog_color & 0xFFu) / 255.0f);
    qnSetFogRange(p.fog_fnear, p.fog_ffar);
    qnSetFogDensityGL(p.fog_density);

    bool scroll = false;
    // One layer with a nonzero offset turns the flag on for all of them.
    for (const auto& layer : p.vs_uvscroll) scroll = scroll || layer[0] != 0.0f || layer[1] != 0.0f;
    if (scroll) {
        // Layers at zero are sent too, so that they overwrite offsets left from an earlier send.
        for (ZtSint32 i = 0; i < ZT_TEXTURE_LAYER_NUM; ++i)
            qnSetMaterialControlTextureOffsetGL(QNE_TEXTURETYPE_GL(i), QNE_MATCTRLMODE_ADD, p.vs_uvscroll[i][0],
                                                p.vs_uvscroll[i][1]);
        DvQnObjectSetDrawFlag(~DV_DRAWFLAG_TEXOFFSET, DV_DRAWFLAG_TEXOFFSET);
    } else {
        // Offsets sent earlier are not reset in the library; only the draw flag is taken away.
        DvQnObjectSetDrawFlag(~DV_DRAWFLAG_TEXOFFSET, 0);
    }

    // Indexed by ZtStencilTestType, whose order is not GL's own: EQUAL is 5 here, after GEQUAL,
    // while GL numbers it right after LESS. Adding to GL_NEVER would therefore pick wrong
    // functions.
    static constexpr GLenum kFunc[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL};
    // ZT_STENCIL_TEST_ALWAYS is 7, one past the table, and takes the GL_ALWAYS branch like any
    // unknown value. That also keeps the index in range.
    glStencilFunc(p.stencil_test < std::size(kFunc) ? kFunc[p.stencil_test] : GL_ALWAYS, GLint(p.stencil_val),
                  p.stencil_mask);
    // An unknown operation falls through to GL_KEEP and leaves the stencil buffer unchanged.
    // GL_REPLACE writes the reference value handed to glStencilFunc above.
    const GLenum pass = p.stencil_op == ZT_STENCIL_INC       ? GL_INCR
                        : p.stencil_op == ZT_STENCIL_DEC     ? GL_DECR
                        : p.stencil_op == ZT_STENCIL_REPLACE ? GL_REPLACE
                                                             : GL_KEEP;
    // Only a fragment that passes both the stencil and the depth test changes the buffer.
    glStencilOp(GL_KEEP, GL_KEEP, pass);

    qnSetMaterialCallback(p.material_callback);

    // Handled like the scroll: a nonzero bias goes to every layer, and zero only clears the flag.
    if (p.tex_lod_bias != 0.0f) {
        DvQnObjectSetDrawFlag(~DV_DRAWFLAG_LODBIAS, DV_DRAWFLAG_LODBIAS);
        for (ZtSint32 i = 0; i < ZT_TEXTURE_LAYER_NUM; ++i)
            qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_GL(i), QNE_MATCTRLMODE_ADD, p.tex_lod_bias);
    } else {
        DvQnObjectSetDrawFlag(~DV_DRAWFLAG_LODBIAS, 0);
    }

    // Masked again because tex_disable can also be written through ZtGetSystemParam, past the
    // setter.
    DvQnObjectSetDrawFlag(~DV_DRAWFLAG_TEX_DISABLE_MASK, p.tex_disable & DV_DRAWFLAG_TEX_DISABLE_MASK);
    DvQnObjectSetDrawFlag(~DV_DRAWFLAG_USER_PROFILE_MASK, DvDrawFlagUserProfile(p.shader_user_profile));

    // Without this the whole group would be sent again at every draw. The next effective setter
    // call clears the bit.
    ZtValidateContext(ZT_CONTEXT_TYPE_SYSTEM);
}

void ZtSendContextLight()
{
    if (ZtCheckContextValid(ZT_CONTEXT_TYPE_LIGHT)) return;
    const ZtLightParam& p = s_light;

    // Stays black when the ambient slot is off, so that emission alone is then sent unchanged.
    ZtColor ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (p.light_switch[ZT_LIGHT_SLOT_AMBIENT] == 1) {
        const ZtColor& c = p.light[ZT_LIGHT_SLOT_AMBIENT].diffuse;
        qnSetAmbientColor(c.r, c.g, c.b);
        ambient = c;
    }
    if (p.light_switch[ZT_LIGHT_SLOT_EMISSION] == 1) {
        const ZtColor& e = p.light[ZT_LIGHT_SLOT_EMISSION].diffuse;
        // Sends the sum so that the ambient part is not lost: ambient 0.2 and emission 0.1 give
        // 0.3. The sum is not clamped to 1.
        qnSetAmbientColor(ambient.r + e.r, ambient.g + e.g, ambient.b + e.b);
    }

    for (ZtSint32 slot = ZT_LIGHT_SLOT_0; slot < ZT_LIGHT_SLOT_MAX; ++slot) {
        // Slot 3 is hardware light 0 and slot 10 is light 7.
        const QNE_LIGHT hw = QNE_LIGHT(slot - ZT_LIGHT_SLOT_0);
        if (p.light_switch[slot] != 1) {
            // The light's record is not sent while it is off. Nothing is lost, as ZtSetLightSwitch
            // makes the group dirty and the record goes out once the slot is on.
            qnSetLightSwitch(hw, QNE_FALSE);
            continue;
        }
        const ZtLightQNGL& l = p.light[slot];
        // Depends on the vector type of ZtLightQNGL having the same layout as QNS_VECTOR; changing
        // either type breaks every light kind below.
        const QNS_VECTOR* vec = reinterpret_cast<const QNS_VECTOR*>(&l.vec);
        // qnSetLight sets the slot's specular to the diffuse colour: the
        // light's own specular colour goes after it.
        switch (l.flag & 0xFFu) {
        // Only the low byte of the flag selects the kind, so higher bits do not affect the choice.
        // The plain and specular variants share one path, as the specular colour is sent for both.
        case ZT_LIGHT_KIND_PARALLEL:
        case ZT_LIGHT_KIND_PARALLEL_SPECULAR: {
            QNS_VECTOR dir;
            // Normalised into a local, so the cached record keeps the vector as the caller set it.
            qnNormalizeVector(&dir, vec);
            QNS_LIGHT_PARALLEL rec{};
            qnSetUpParallelLight(&rec, l.diffuse.QNGLCast(), l.intensity, &dir);
            qnSetLight(hw, &rec, QNF_LIGHTTYPE_PARALLEL);
            qnSetLightSpecularGL(hw, l.specolor.r, l.specolor.g, l.specolor.b);
            break;
        }
        case ZT_LIGHT_KIND_POINT:
        case ZT_LIGHT_KIND_POINT_SPECULAR: {
            QNS_LIGHT_POINT rec{};
            qnSetUpPointLight(&rec, l.diffuse.QNGLCast(), l.intensity, vec, l.param.z, l.param.w);
            qnSetLight(hw, &rec, QNF_LIGHTTYPE_POINT);
            qnSetLightSpecularGL(hw, l.specolor.r, l.specolor.g, l.specolor.b);
            break;
        }
        case ZT_LIGHT_KIND_TARGET_SPOT: {
            QNS_LIGHT_TARGET_SPOT rec{};
            qnSetUpTargetSpotLight(&rec, l.diffuse.QNGLCast(), l.intensity, vec,
                                   reinterpret_cast<const QNS_VECTOR*>(&l.vec2), l.ang1, l.ang2, l.param.z,
                                   l.param.w);
            qnSetLight(hw, &rec, QNF_LIGHTTYPE_TARGET_SPOT);
            qnSetLightSpecularGL(hw, l.specolor.r, l.specolor.g, l.specolor.b);
            break;
        }
        default:   // none, ambient, emission and pseudo point: switched on without parameters
            break;
        }
        // Reached by every slot that is on, whatever its kind; slots that are off have left
        // through the continue above.
        qnSetLightSwitch(hw, QNE_TRUE);
    }

    // Called once after all eight lights are set, and also when every one of them is off, so that
    // switching off gets through as well.
    qnPutLightSettings();
    ZtValidateContext(ZT_CONTEXT_TYPE_LIGHT);
}
