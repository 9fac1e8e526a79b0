// The managers that lighting scenes, interpolated shader parameters and the
// lighting script commands hand their values to, as the lighting code calls
// them: post effects, bloom, motion blur, shadows, fog and sky scattering.
// Each manager registers its table here when it starts; until then, and for
// any null entry, a call does nothing and a getter answers as the manager's
// own facade does without its manager (zeros, records left unchanged).
// The records are the managers' parameter records as the lighting code fills them.
#pragma once
#include "PxMathTypes.h"

namespace LightingPeer {

// ---- records ----------------------------------------------------------------------
struct BloomParam {
    PxFloat32 BloomLimit, BloomWidth, BloomPower;
    PxFloat32 Bright, Contrast, Saturation, FilterR, FilterG, FilterB;   // filled by the bloom manager
};
struct BBlurParam {
    PxFloat32 Power, Steep, Scale, Bias;
};
struct AddFogParam {
    PxSint32  bYFog;   // 1 height fog, 0 distance fog
    PxFloat32 FogStart, FogChange, FogEnd;
    PxFloat32 StartRate, ChangeRate, EndRate;
    PxFloat32 FogColorR, FogColorG, FogColorB;
};
struct DoFParam {
    PxFloat32 BlurWidth, FocusNearStart, FocusNearEnd, FocusFarStart, FocusFarEnd;
};
struct LS_Param {
    PxBool    m_bSwitch;
    PxFloat32 m_standardLongitude, m_latitude, m_longitude;
    PxSint32  m_month, m_day, m_hour, m_minute;
    PxFloat32 m_north_rot;
    PxFloat32 m_waveLength[3];
    PxFloat32 m_visualSensitivity[3];
    PxFloat32 m_solarIntensity, m_rsScale, m_msScale, m_eccentricity, m_turbidity;
    PxFloat32 m_inScatteringScale, m_outScatteringScale;
};
enum : PxSint32 { SHADOWMGR_SHADOW_PARAREL = 0 };
struct ShadowParam {
    PxSint32  Type;
    PxVector  Pos, Dir;
    ZtAngle32 FoV;   // 65536 units a turn
    PxFloat32 zNear, zFar;
    PxFloat32 ShadowR, ShadowG, ShadowB;
    PxBool    auto_shadow_clip;
};
enum : PxSint32 { PEFFECT_TYPE_FOG = 22, PEFFECT_TYPE_DOF = 24 };

// ---- tables ---------------------------------------------------------------------------
struct PEffectMgrFuncs {
    void (*setBright)(PxFloat32), (*getBright)(PxFloat32*);
    void (*setContrast)(PxFloat32), (*getContrast)(PxFloat32*);
    void (*setSaturation)(PxFloat32), (*getSaturation)(PxFloat32*);
    void (*setColorFilter)(PxFloat32, PxFloat32, PxFloat32), (*getColorFilter)(PxFloat32*, PxFloat32*, PxFloat32*);
    void (*setBackBlur)(const BBlurParam*), (*getBackBlur)(BBlurParam*);
    void (*setAddFog)(AddFogParam*);
    PxBool (*getAddFog)(AddFogParam*);   // whether the additional fog is on
    void (*setDoF)(const DoFParam*);
    void (*onEach)(PxSint32 type), (*offEach)(PxSint32 type);
};
struct BloomMgrFuncs {
    void (*getParam)(BloomParam*), (*setParam)(const BloomParam*);
    void (*on)(const BloomParam*);   // null: keeps its parameters
    void (*off)();
};
struct BlurMgrFuncs {
    void (*reqRate)(PxFloat32 rate, PxSint32 frames);
};
struct ShadowMgrFuncs {
    void (*setParam)(const ShadowParam*, PxSint32 id);
    void (*setShadowMapKind)(PxSint32);
    void (*setPolygonOffsetFactor)(PxFloat32), (*setPolygonOffsetUnits)(PxFloat32);
    void (*setClipParam)(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                         PxFloat32 back);
    void (*setClipSize)(PxFloat32), (*setClipCamOffset)(PxFloat32), (*setClipMode)(PxSint32);
    void (*setShadowColor)(PxSint32 id, PxFloat32, PxFloat32, PxFloat32);
    void (*getShadowColor)(PxSint32 id, PxFloat32*, PxFloat32*, PxFloat32*);
    PxFloat32 (*getPolygonOffsetFactor)(), (*getPolygonOffsetUnits)();
    void (*getBoundingBox)(PxFloat32* top, PxFloat32* bottom, PxFloat32* left, PxFloat32* right, PxFloat32* back,
                           PxFloat32* front, PxSint32* debugDisp, PxFloat32* size, PxFloat32* offset);
    PxFloat32 (*getNear)(), (*getFar)(), (*getFov)();
    PxFloat32 (*getPositionX)(), (*getPositionY)(), (*getPositionZ)();
    PxFloat32 (*getRotateX)(), (*getRotateY)();
    PxSint32 (*getShadowKind)(), (*getClipMode)();
};
struct FogMgrFuncs {
    void (*setFogEnable)(PxBool);
    void (*fogSet)(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fnear, PxFloat32 ffar, PxBool interpolate,
                   PxFloat32 frames);
};
struct LSMgrFuncs {
    void (*getParam)(LS_Param*);
    void (*setEnable)(PxBool);
    void (*setMonthAndDay)(PxSint32, PxSint32), (*setHourAndMinute)(PxSint32, PxSint32);
    void (*setSolarIntensity)(PxFloat32), (*setRayleighScale)(PxFloat32);
    void (*setMieScaleAndEccentricity)(PxFloat32, PxFloat32);
    void (*setTurbidity)(PxFloat32), (*setInScatteringScale)(PxFloat32), (*setOutScatteringScale)(PxFloat32);
    void (*setNorthVecRot)(PxFloat32);
    void (*setWaveLength)(PxFloat32, PxFloat32, PxFloat32), (*setVisualSensitivity)(PxFloat32, PxFloat32, PxFloat32);
};

// Not copied: keep them alive. Null: no manager.
void SetPEffectMgr(const PEffectMgrFuncs* f);
void SetBloomMgr(const BloomMgrFuncs* f);
void SetBlurMgr(const BlurMgrFuncs* f);
void SetShadowMgr(const ShadowMgrFuncs* f);
void SetFogMgr(const FogMgrFuncs* f);
void SetLSMgr(const LSMgrFuncs* f);

// ---- the calls --------------------------------------------------------------------------
void   PEffectMgr_SetBrightParam(PxFloat32 v);
void   PEffectMgr_GetBrightParam(PxFloat32* v);   // 0 without
void   PEffectMgr_SetContrastParam(PxFloat32 v);
void   PEffectMgr_GetContrastParam(PxFloat32* v);
void   PEffectMgr_SetSaturationParam(PxFloat32 v);
void   PEffectMgr_GetSaturationParam(PxFloat32* v);
void   PEffectMgr_SetColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b);
void   PEffectMgr_GetColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b);
void   PEffectMgr_SetBackBlurParam(const BBlurParam* p);
void   PEffectMgr_GetBackBlurParam(BBlurParam* p);
void   PEffectMgr_SetAddFogParam(AddFogParam* p);
PxBool PEffectMgr_GetAddFogParam(AddFogParam* p);
void   PEffectMgr_SetDoFParam(const DoFParam* p);
void   PEffectMgr_OnEach(PxSint32 type);
void   PEffectMgr_OffEach(PxSint32 type);
void   BloomMgr_GetParam(BloomParam* p);
void   BloomMgr_SetParam(const BloomParam* p);
void   BloomMgr_On(const BloomParam* p);
void   BloomMgr_Off();
void   BlurMgr_ReqRate(PxFloat32 rate, PxSint32 frames);
void   ShadowMgr_SetParam(const ShadowParam* p, PxSint32 id);
void   ShadowMgr_SetShadowMapKind(PxSint32 kind);
void   ShadowMgr_SetShadowPolygonOffsetFactor(PxFloat32 v);
void   ShadowMgr_SetShadowPolygonOffsetUnits(PxFloat32 v);
void   ShadowMgr_SetClipParam(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                              PxFloat32 back);
void   ShadowMgr_SetClipSize(PxFloat32 v);
void   ShadowMgr_SetClipCamOffset(PxFloat32 v);
void   ShadowMgr_SetClipMode(PxSint32 mode);
void   ShadowMgr_SetShadowColor(PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b);
void   ShadowMgr_GetShadowColor(PxSint32 id, PxFloat32* r, PxFloat32* g, PxFloat32* b);   // untouched without
PxFloat32 ShadowMgr_GetShadowPolygonOffsetFactor();
PxFloat32 ShadowMgr_GetShadowPolygonOffsetUnits();
void      ShadowMgr_GetShadowBoundingBox(PxFloat32* top, PxFloat32* bottom, PxFloat32* left, PxFloat32* right,
                                         PxFloat32* back, PxFloat32* front, PxSint32* debugDisp, PxFloat32* size,
                                         PxFloat32* offset);
PxFloat32 ShadowMgr_GetShadowNear();
PxFloat32 ShadowMgr_GetShadowFar();
PxFloat32 ShadowMgr_GetShadowFov();
PxFloat32 ShadowMgr_GetShadowPositionX();
PxFloat32 ShadowMgr_GetShadowPositionY();
PxFloat32 ShadowMgr_GetShadowPositionZ();
PxFloat32 ShadowMgr_GetShadowRotateX();
PxFloat32 ShadowMgr_GetShadowRotateY();
PxSint32  ShadowMgr_GetShadowKind();
PxSint32  ShadowMgr_GetShadowClipMode();
void   FogMgr_SetFogEnable(PxBool on);
void   FogMgr_FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fnear, PxFloat32 ffar, PxBool interpolate,
                     PxFloat32 frames);
void   LSMgr_GetLightScatteringParam(LS_Param* p);   // untouched without
void   LSMgr_SetLightScatteringEnable(PxBool on);
void   LSMgr_SetMonthAndDay(PxSint32 month, PxSint32 day);
void   LSMgr_SetHourAndMinute(PxSint32 hour, PxSint32 minute);
void   LSMgr_SetSolarIntensity(PxFloat32 v);
void   LSMgr_SetRayleighScatteringScale(PxFloat32 v);
void   LSMgr_SetMieScatteringScaleAndEccentricity(PxFloat32 scale, PxFloat32 eccentricity);
void   LSMgr_SetTurbidity(PxFloat32 v);
void   LSMgr_SetInScatteringScale(PxFloat32 v);
void   LSMgr_SetOutScatteringScale(PxFloat32 v);
void   LSMgr_SetNorthVecRot(PxFloat32 v);
void   LSMgr_SetWaveLength(PxFloat32 r, PxFloat32 g, PxFloat32 b);
void   LSMgr_SetVisualSensitivity(PxFloat32 r, PxFloat32 g, PxFloat32 b);

}  // namespace LightingPeer
