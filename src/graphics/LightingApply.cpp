// Applying a lighting scene (every present group to the manager that owns
// it, with one blend time) and capturing the current state back into a
// record for the debug tools.
#include "DvEnv.h"
#include "EnvMgr.h"
#include "LightMgr.h"
#include "LightingFile.h"
#include "MeshMgr.h"
#include "PxMath.h"
#include "PxNumber.h"
#include "ShaderParam.h"

using namespace LightingPeer;

namespace {

// A float truncated toward zero, saturated to the int range (a file may hold
// any number; NaN gives 0).
int SaturateInt(PxFloat32 v) { return PxSatCast<int>(v); }

// The slots of one light scene: records by their own id, then the switches.
void ApplySlots(PxSint32 scene, const LIGHT_STAT* lights, const int* sw, const unsigned* m, int parFlag,
                int pointFlag, int swFlag, int Lerp)
{
    // Index i serves as both record index and light slot, because ReadLights stores each record at
    // lights[l.id].
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) {
        const LIGHT_STAT& l = lights[i];
        // An id of -1, set by SetDefaults, marks a slot the file has no record for; its switch
        // below is still handled.
        if (l.id != -1) {
            // A light that is off, or being switched off, takes its values at once.
            const bool blend = LightMgr_GetLightOn(scene, i) && (!m[swFlag] || sw[i] != 0);
            // With Lerp 30, a lit light blends over 30 frames, also when its switch is -1 or the
            // file has no switch chunk. A dark light whose switch is 1 gets 0 frames, because its
            // state is read before the switch is applied, so it comes on with its new values
            // already in place.
            const PxFloat32 frames = blend ? PxFloat32(Lerp) : 0.0f;
            // A record takes effect only when its type agrees with a group flag that is set; a
            // record of another type is passed over.
            if (l.type == DV_LIGHT_TYPE_PARALLEL && m[parFlag]) {
                LightMgr_SetParallelLight(scene, l.id, l.col.r, l.col.g, l.col.b, &l.vec, frames, -1, -1);
            } else if (l.type == DV_LIGHT_TYPE_POINT && m[pointFlag]) {
                LightMgr_SetPointLight(scene, l.id, l.col.r, l.col.g, l.col.b, &l.pos, l.Near, l.Far, frames);
            }
        }
        // A switch of -1 means the file has no line for this slot. It matches neither test, so the
        // light stays as it was.
        if (m[swFlag]) {
            if (sw[i] == 0) LightMgr_SetLightOff(scene, i);
            if (sw[i] == 1) LightMgr_SetLightOn(scene, i);
        }
    }
}

// Fills the records from the live lights of one scene. Each record gets its slot number as id, so
// after a capture none is left at -1. A slot without a light is recorded as parallel and keeps
// whatever colour, vectors and range the record already held.
void GatherSlots(PxSint32 scene, LIGHT_STAT* lights)
{
    LIGHT_SET* set = LightMgr_GetLightSetPtr(scene);
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) {
        LIGHT_STAT& l = lights[i];
        l.id = i;
        l.enable = set ? set[i].Enable : 0;
        const DvLight* light = set ? set[i].pLight : nullptr;
        if (!light) {
            l.type = DV_LIGHT_TYPE_PARALLEL;
            continue;
        }
        l.type = light->GetLightType();
        DvColorReal c;
        light->GetColor(&c);
        l.col = ZtColorQNGL(c.r, c.g, c.b, c.a);
        // The same v receives first the direction and then the position, so the direction has to
        // be copied out before GetPoint overwrites it.
        PxVector v;
        light->GetVector(&v);
        l.vec = ZtVectorQNGL(v.x, v.y, v.z);
        light->GetPoint(&v);
        l.pos = ZtVectorQNGL(v.x, v.y, v.z);
        l.Near = light->GetRangeNear();
        l.Far = light->GetRangeFar();
    }
}

}  // namespace

// Pushes a record to the managers in two parts. The shadow set-up comes first and is sent on every
// call, partly without looking at the flags, so p must have been through SetDefaults, as
// LoadLightingFile does. The groups after it are sent only when their flag in m is set. Lerp is
// the blend time in frames, shared by everything that can blend.
void ApplyLightingParam(unsigned* m, LightingParam* p, int Lerp)
{
    // Lerp is still -1 here when neither the caller nor the file gave a time. Converted directly,
    // it would wrap to a huge unsigned frame count, so anything not positive becomes 0.
    const unsigned frames = Lerp > 0 ? unsigned(Lerp) : 0u;
    ShadowParam sp{};
    sp.Type = SHADOWMGR_SHADOW_PARAREL;
    sp.ShadowR = sp.ShadowG = sp.ShadowB = 0.1f;
    sp.auto_shadow_clip = 1;
    // For near, far, field of view and position the flag decides, not the record's value. The
    // fallbacks repeat the numbers in SetDefaults, so the two places should be changed together.
    sp.zNear = m[LIT_SHADOW_NEAR] ? p->ShadowNear : 1.0f;
    sp.zFar = m[LIT_SHADOW_FAR] ? p->ShadowFar : 1000.0f;
    // PxDegAng saturates a field of view no angle could hold.
    sp.FoV = ZtAngle32(PxDegAng(m[LIT_SHADOW_FOV] ? p->ShadowFov : 60.0f));
    sp.Pos = m[LIT_SHADOW_POSITION]
                 ? PxVector(p->ShadowPosition.PosX, p->ShadowPosition.PosY, p->ShadowPosition.PosZ)
                 : PxVector(0.0f, 0.0f, 0.0f);
    sp.Dir = PxVector(0.0f, -1.0f, 0.0f);
    ShadowMgr_SetParam(&sp, 0);
    // Kind 2 is the starting value for every scene, and a ShadowKind chunk replaces it further
    // down. Without this line a scene lacking the chunk would inherit the kind of the scene before
    // it.
    ShadowMgr_SetShadowMapKind(2);
    // The offsets, the clip box and the clip mode go out without a flag test. A file lacking those
    // chunks therefore sends the values from SetDefaults, such as factor 2, units 0 and clip mode
    // 0.
    ShadowMgr_SetShadowPolygonOffsetFactor(p->OffsetFactor);
    ShadowMgr_SetShadowPolygonOffsetUnits(p->OffsetUnits);
    const auto& box = p->ShadowBoundingBox;
    ShadowMgr_SetClipParam(box.Top, box.Bottom, box.Left, box.Right, box.Front, box.Back);
    ShadowMgr_SetClipSize(box.Size);
    ShadowMgr_SetClipCamOffset(box.Offset);
    ShadowMgr_SetClipMode(p->ShadowClipMode);
    // The circle shadow, the self shadow switches and the self shadow colour are also sent
    // whatever their flags say, as long as the parameter object exists. A scene without these
    // chunks thus replaces the earlier values with the record's initial ones. The switches take no
    // blend time.
    if (g_pShaderParamCircleShadow) g_pShaderParamCircleShadow->Set(p->CircleShadowDensity, 0.0f, -1.0f, 0.0f, frames);
    if (g_pShaderParamSwitchSelfShadow) {
        const auto& s = p->SelfShadowOnOff;
        g_pShaderParamSwitchSelfShadow->Set(s.CastChara, s.CastBg, s.ReceiveChara, s.ReceiveBg);
    }
    if (g_pShaderParamSelfShadowColor)
        g_pShaderParamSelfShadowColor->Set(p->SelfShadowColor.r, p->SelfShadowColor.g, p->SelfShadowColor.b, frames);

    // From here on a clear flag means that the group keeps what an earlier scene gave it.
    if (m[LIT_SHADOW_KIND]) ShadowMgr_SetShadowMapKind(p->ShadowKind);
    if (m[LIT_BLOOM] && g_pShaderParamBloom)
        g_pShaderParamBloom->Set(p->Bloom.threshold, p->Bloom.width, p->Bloom.power, frames);
    if (m[LIT_BRIGHT] && g_pShaderParamBright) g_pShaderParamBright->Set(p->Bright, frames);
    if (m[LIT_CONTRAST] && g_pShaderParamContrast) g_pShaderParamContrast->Set(p->Contrast, frames);
    if (m[LIT_SATURATION] && g_pShaderParamSaturation) g_pShaderParamSaturation->Set(p->Saturation, frames);
    if (m[LIT_COLOR_FILTER] && g_pShaderParamColorFilter)
        g_pShaderParamColorFilter->Set(p->ColorFilter.r, p->ColorFilter.g, p->ColorFilter.b, frames);
    if (m[LIT_FOG]) {
        FogMgr_SetFogEnable(p->Fog.Enable);
        // Colour and range are sent only for fog that is enabled; a chunk with Enable 0 just turns
        // the fog off.
        if (p->Fog.Enable != 0) {
            const PxFloat32 f = PxFloat32(Lerp);
            // A blend time of 30 passes 1 and 30.0 as the last two arguments; a time of 0 or -1
            // passes 0 in front of it.
            FogMgr_FogSet(p->Fog.r, p->Fog.g, p->Fog.b, p->Fog.Near, p->Fog.Far, f > 0.01f ? 1 : 0, f);
        }
    }
    if (m[LIT_ADD_FOG]) {
        // Parameters are sent only on the enabling branch, after the fog effects are switched on.
        // Disabling leaves them as they were.
        if (p->AddFogEnable != 0) {
            PEffectMgr_OnEach(PEFFECT_TYPE_FOG);
            if (g_pShaderParamAddFog) g_pShaderParamAddFog->Set(&p->AddFogParamater, frames);
        } else {
            PEffectMgr_OffEach(PEFFECT_TYPE_FOG);
        }
    }
    if (m[LIT_CHARA_AMBIENT])
        LightMgr_SetGlobalAmbient(LIGHT_SCENE_CHARA, p->CharaAmbient.r, p->CharaAmbient.g, p->CharaAmbient.b,
                                  PxFloat32(Lerp));
    // Both scenes run through the same slot code and differ only in table and flags, so the three
    // flags passed must belong to the scene named first.
    ApplySlots(LIGHT_SCENE_CHARA, p->CharaLight, p->CharaLightSw, m, LIT_CHARA_PARALLEL, LIT_CHARA_POINT,
               LIT_CHARA_SW, Lerp);
    if (m[LIT_BG_AMBIENT])
        LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, p->BgAmbient.r, p->BgAmbient.g, p->BgAmbient.b, PxFloat32(Lerp));
    ApplySlots(LIGHT_SCENE_BG, p->BgLight, p->BgLightSw, m, LIT_BG_PARALLEL, LIT_BG_POINT, LIT_BG_SW, Lerp);
    if (m[LIT_LIGHT_UNIFORM]) {
        const auto& u = p->LightUniform;
        LightMgr_SetLightUniform(u.r1, u.g1, u.b1, u.r2, u.g2, u.b2, u.pow2, PxFloat32(Lerp));
    }
    // One flag stands for three chunks: type, time and parameters. Any one of them in the file
    // sends all three groups, and those the file lacks go out with the record's initial values.
    if (m[LIT_SCATTERING]) {
        if (g_pMeshMan) {
            g_pMeshMan->SetScattering(0, p->LightScatteringType.TypeGround);
            g_pMeshMan->SetScattering(1, p->LightScatteringType.TypeSky);
        }
        const auto& t = p->LightScatteringTime;
        if (ShaderParamLightScatteringTime* k = g_pShaderParamLightScatteringTime)
            k->Set(t.Month, t.Day, t.Hour, t.Minute, frames);
        if (ShaderParamLightScatteringParam* k = g_pShaderParamLightScatteringParam)
            k->Set(p->LightScatteringParam, frames);
    }
}

// Reads the live state back into a record. Here m is an input that picks the groups to capture; a
// group whose flag is clear, or whose parameter object is null, keeps what p already held.
// OverWriteLightingFile depends on that to lay live values over a record parsed from a file. The
// light records at the end are captured whatever the flags are.
void GatherLightingParam(unsigned* m, LightingParam* p)
{
    if (m[LIT_OFFSET_FACTOR]) p->OffsetFactor = ShadowMgr_GetShadowPolygonOffsetFactor();
    if (m[LIT_OFFSET_UNITS]) p->OffsetUnits = ShadowMgr_GetShadowPolygonOffsetUnits();
    if (m[LIT_SHADOW_BOX]) {
        auto& b = p->ShadowBoundingBox;
        // This getter takes Back before Front, while ShadowMgr_SetClipParam is given Front before
        // Back. Both calls go by field name, so the order in each has to stay as it is.
        ShadowMgr_GetShadowBoundingBox(&b.Top, &b.Bottom, &b.Left, &b.Right, &b.Back, &b.Front, &b.DebugDisp, &b.Size,
                                       &b.Offset);
    }
    if (m[LIT_SHADOW_NEAR]) p->ShadowNear = ShadowMgr_GetShadowNear();
    if (m[LIT_SHADOW_FAR]) p->ShadowFar = ShadowMgr_GetShadowFar();
    if (m[LIT_SHADOW_FOV]) p->ShadowFov = ShadowMgr_GetShadowFov();
    if (m[LIT_SHADOW_POSITION])
        p->ShadowPosition = {ShadowMgr_GetShadowPositionX(), ShadowMgr_GetShadowPositionY(),
                             ShadowMgr_GetShadowPositionZ()};
    // Angles are kept as whole numbers, with the fraction cut off toward zero: 45.9 becomes 45 and
    // -45.9 becomes -45.
    if (m[LIT_SHADOW_ROTATION])
        p->ShadowRotation = {SaturateInt(ShadowMgr_GetShadowRotateX()), SaturateInt(ShadowMgr_GetShadowRotateY())};
    if (m[LIT_SHADOW_KIND]) p->ShadowKind = ShadowMgr_GetShadowKind();
    if (m[LIT_SHADOW_CLIP_MODE]) p->ShadowClipMode = ShadowMgr_GetShadowClipMode();
    if (m[LIT_CIRCLE_SHADOW] && g_pShaderParamCircleShadow)
        p->CircleShadowDensity = g_pShaderParamCircleShadow->IsDensity();
    if (m[LIT_SELF_SHADOW_ONOFF] && g_pShaderParamSwitchSelfShadow) {
        auto& s = p->SelfShadowOnOff;
        g_pShaderParamSwitchSelfShadow->Get(&s.CastChara, &s.CastBg, &s.ReceiveChara, &s.ReceiveBg);
    }
    if (m[LIT_SELF_SHADOW_COLOR] && g_pShaderParamSelfShadowColor)
        g_pShaderParamSelfShadowColor->Get(&p->SelfShadowColor.r, &p->SelfShadowColor.g, &p->SelfShadowColor.b);
    if (m[LIT_BLOOM] && g_pShaderParamBloom)
        g_pShaderParamBloom->Get(&p->Bloom.threshold, &p->Bloom.width, &p->Bloom.power);
    if (m[LIT_BRIGHT] && g_pShaderParamBright) p->Bright = g_pShaderParamBright->Get();
    if (m[LIT_CONTRAST] && g_pShaderParamContrast) p->Contrast = g_pShaderParamContrast->Get();
    if (m[LIT_SATURATION] && g_pShaderParamSaturation) p->Saturation = g_pShaderParamSaturation->Get();
    if (m[LIT_COLOR_FILTER] && g_pShaderParamColorFilter)
        g_pShaderParamColorFilter->Get(&p->ColorFilter.r, &p->ColorFilter.g, &p->ColorFilter.b);
    if (m[LIT_FOG]) {
        // Fog is read from the game environment, not from the manager it was set through. Without
        // an environment the record's fog stays untouched.
        if (DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME)) {
            // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            // For example, 0xFF8000 gives 1.0, about 0.502 and 0.0.
            const PxUint32 c = env->GetFogColor();
            p->Fog = {env->GetFogEnable(),
                      PxFloat32((c >> 16) & 0xFF) / 255.0f,
                      PxFloat32((c >> 8) & 0xFF) / 255.0f,
                      PxFloat32(c & 0xFF) / 255.0f,
                      env->GetFogParamNear(),
                      env->GetFogParamFar(),
                      env->GetFogParamMin(),
                      env->GetFogParamMax()};
        }
    }
    // The enable state is the return value, while the parameters arrive through the pointer.
    if (m[LIT_ADD_FOG]) p->AddFogEnable = PEffectMgr_GetAddFogParam(&p->AddFogParamater);
    if (m[LIT_CHARA_AMBIENT])
        LightMgr_GetGlobalAmbient(LIGHT_SCENE_CHARA, &p->CharaAmbient.r, &p->CharaAmbient.g, &p->CharaAmbient.b);
    if (m[LIT_BG_AMBIENT]) LightMgr_GetGlobalAmbient(LIGHT_SCENE_BG, &p->BgAmbient.r, &p->BgAmbient.g, &p->BgAmbient.b);
    if (m[LIT_CHARA_SW] || m[LIT_BG_SW]) {
        for (PxSint32 scene : {LIGHT_SCENE_CHARA, LIGHT_SCENE_BG}) {
            // Each scene checks its own flag, so capturing the switches of one does not overwrite
            // those of the other.
            if (!m[scene == LIGHT_SCENE_CHARA ? LIT_CHARA_SW : LIT_BG_SW]) continue;
            const LIGHT_SET* set = LightMgr_GetLightSetPtr(scene);
            int* sw = scene == LIGHT_SCENE_CHARA ? p->CharaLightSw : p->BgLightSw;
            // Without a light set the switch becomes 0, which WriteScene saves as a line, and not
            // -1, which it leaves out.
            for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) sw[i] = set ? set[i].Enable : 0;
        }
    }
    if (m[LIT_LIGHT_UNIFORM]) {
        auto& u = p->LightUniform;
        LightMgr_GetLightUniform(&u.r1, &u.g1, &u.b1, &u.r2, &u.g2, &u.b2, &u.pow2);
    }
    if (m[LIT_SCATTERING]) {
        if (g_pMeshMan) p->LightScatteringType = {g_pMeshMan->GetScattering(0), g_pMeshMan->GetScattering(1)};
        if (g_pShaderParamLightScatteringTime) {
            auto& t = p->LightScatteringTime;
            g_pShaderParamLightScatteringTime->Get(&t.Month, &t.Day, &t.Hour, &t.Minute);
        }
        if (g_pShaderParamLightScatteringParam) g_pShaderParamLightScatteringParam->Get(p->LightScatteringParam);
    }
    // Done without a flag test; WriteScene later leaves out records of type 2 or 4 whose group
    // flag is clear.
    GatherSlots(LIGHT_SCENE_CHARA, p->CharaLight);
    GatherSlots(LIGHT_SCENE_BG, p->BgLight);
}
