// The post-effect manager: the chain of full-screen effects that turns the
// game scene (pass 5) into the picture, through passes 9 to 13 (the last one
// renders to the frame buffer), its 29 programs with their uniforms, the
// stored parameters with their formulas, the monochrome fade, and the flat
// facade through which the game, the lighting code and the effects drive it.
// Created once at power-on under the mode controller.
#pragma once
#include "DvPrimitiveShader.h"
#include "LightingPeers.h"
#include "PxMathTypes.h"
#include "task/VlTask.h"
#include "ZtVertex.h"

class DvTextureSurface;

enum POSTEFFECT_EFFECT_TYPE_ENUM : PxSint32 {
    PEFFECT_TYPE_LAPLACIAN = 0,
    PEFFECT_TYPE_LAPLACIAN2,
    PEFFECT_TYPE_EMBOSS,
    PEFFECT_TYPE_SHARPNESS,
    PEFFECT_TYPE_AVERAGE,
    PEFFECT_TYPE_BUMP,
    PEFFECT_TYPE_9CONE,
    PEFFECT_TYPE_9CONE_POINT,
    PEFFECT_TYPE_16BOX,
    PEFFECT_TYPE_16BOX_POINT,
    PEFFECT_TYPE_64BOX,
    PEFFECT_TYPE_BLUR,
    PEFFECT_TYPE_BLUR2,
    PEFFECT_TYPE_BLUR3,
    PEFFECT_TYPE_BLUR4,
    PEFFECT_TYPE_MONOCHROME,
    PEFFECT_TYPE_SEPIA,
    PEFFECT_TYPE_COLORCORRECTION,
    PEFFECT_TYPE_SOLARIZATION,
    PEFFECT_TYPE_POSTARIZATION,
    PEFFECT_TYPE_MOSAIC,
    PEFFECT_TYPE_LIGHTSCATTERING,
    PEFFECT_TYPE_FOG,
    PEFFECT_TYPE_BACKBLUR,
    PEFFECT_TYPE_DOF,
    PEFFECT_TYPE_MAX,          // the drawable types' count; the effects select the glare with it
    PEFFECT_TYPE_TONE_GLARE,   // the effects select the tone glare with it
};
static_assert(int(PEFFECT_TYPE_FOG) == int(LightingPeer::PEFFECT_TYPE_FOG) &&
              int(PEFFECT_TYPE_DOF) == int(LightingPeer::PEFFECT_TYPE_DOF));

constexpr PxSint32 PEFFECT_PROGRAM_NUM = 29;

// The parameter records; those the lighting code exchanges are its own.
struct BlurParam {
    PxFloat32 BlurWidth;   // Gauss standard deviation in sample steps
    PxFloat32 BlurRate;    // the eight weights sum to half of it
};
struct DoFParam {
    PxFloat32 BlurWidth;
    PxFloat32 FocusNearStart, FocusNearEnd, FocusFarStart, FocusFarEnd;   // view distances, increasing
};
struct BBlurParam {
    PxFloat32 Power, Steep, Scale, Bias;
};
struct AddFogParam {
    PxSint32  bYFog;   // 1 height fog, 0 distance fog
    PxFloat32 FogStart, FogChange, FogEnd;
    PxFloat32 StartRate, ChangeRate, EndRate;   // the fog amount at the three distances
    PxFloat32 FogColorR, FogColorG, FogColorB;
};
// The lighting code hands the same records over as its own.
static_assert(sizeof(DoFParam) == sizeof(LightingPeer::DoFParam) && sizeof(BBlurParam) == sizeof(LightingPeer::BBlurParam) &&
              sizeof(AddFogParam) == sizeof(LightingPeer::AddFogParam));
struct LightScatteringParam {
    struct { PxFloat32 r, g, b; } Ray, Mie, Color;
    struct { PxFloat32 x, y, z; } Vector;
    PxFloat32 Mg;   // Mie phase constant, used in -1 .. 1
    PxFloat32 LightScale;
    PxFloat32 Depth;
    PxFloat32 DebugFlag;
};

typedef ZtTextureVertex DvTextureVertex;

class CPEffectMgr : public VlTask {
public:
    explicit CPEffectMgr(VlTask* parentTask);
    ~CPEffectMgr() override;

    void Main() override;
    void Draw() override;
    void Post() override;

    // ---- the chain ----
    PxSint32 Get_ActiveNum();
    PxSint32 GetPassNum(POSTEFFECT_EFFECT_TYPE_ENUM type);
    PxSint32 GetInputEnv(PxSint32 activeNum, PxSint32 drawNum);
    PxSint32 GetOutputEnv(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 activeNum, PxSint32 drawNum);
    void Draw_1Pass(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 inputEnv, PxSint32 outputEnv);
    void Draw_Blur(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 inputEnv, PxSint32 outputEnv);
    void Draw_DoF(PxSint32 inputEnv, PxSint32 outputEnv);
    void Draw_Bump(PxSint32 inputEnv, PxSint32 outputEnv);
    void Draw_BackBlur(PxSint32 inputEnv, PxSint32 outputEnv);
    void Draw_Fog(PxSint32 inputEnv, PxSint32 outputEnv);
    void Draw_LightScattering(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 inputEnv, PxSint32 outputEnv);

    // ---- switching ----
    void   StartCurrentEffect() { Active = 1; }
    void   EndCurrentEffect() { Active = 0, Fade = 0; }
    void   ChangeEffect(POSTEFFECT_EFFECT_TYPE_ENUM type);
    void   StartEachEffect(POSTEFFECT_EFFECT_TYPE_ENUM type);
    void   EndEachEffect(POSTEFFECT_EFFECT_TYPE_ENUM type);
    PxBool IsStartedEachEffect(POSTEFFECT_EFFECT_TYPE_ENUM type) const;
    void   EndAllEffect();
    void   ClearDebugEnable();
    PxBool IsActive() const { return Active; }
    PxBool IsDebugEnable() const { return PEffectDebugEnable; }
    // 0 when a program the type draws with did not build: the type is never drawn.
    PxBool IsDrawable(POSTEFFECT_EFFECT_TYPE_ENUM type) const;

    // ---- parameters ----
    void CalcCommonParam();
    void Set_MonoParam(PxFloat32 rate);
    void Set_SepiaParam(PxFloat32 rate);
    void Set_BrightParam(PxFloat32 v);
    void Set_ContrastParam(PxFloat32 v);
    void Set_SaturationParam(PxFloat32 v);
    void Set_ColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b);
    void Set_SolarizationParam(PxFloat32 r, PxFloat32 g, PxFloat32 b);
    void Set_PostarizationParam(PxFloat32 divide);
    void Set_MosaicParam(PxFloat32 width, PxFloat32 height);
    void Get_BrightParam(PxFloat32* v) const;
    void Get_ContrastParam(PxFloat32* v) const;
    void Get_SaturationParam(PxFloat32* v) const;
    void Get_ColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b) const;
    void Set_MonoParamFade(PxFloat32 startRate, PxFloat32 endRate, PxUint32 frames);
    void Set_LightScatteringParam(LightScatteringParam* p);
    void Set_BlurParam(BlurParam* p);
    void Set_DoFParam(const DoFParam* p);
    void Set_BackBlurParam(const BBlurParam* p);
    void Get_BackBlurParam(BBlurParam* p) const;
    void SetFogParam(AddFogParam* p);
    PxBool GetFogParam(AddFogParam* p) const;

    const DvPrimitiveShader& GetShader(PxSint32 index) const { return Shader[index]; }
    const PxMatrix&          GetBackBlurPreView() const { return BackBlurPreView; }
    PxBool                   IsFading() const { return Fade; }
    PxFloat32                GetMonoRate() const { return MonoRate; }

private:
    void Reapply();
    void FadeStep();
    // One full-screen batch: target <- source with a program, extra textures and a vertex set;
    // `texelCopy`: drawn as a texel copy (DvPrimitiveSetTexelCopy).
    void Batch(PxSint32 target, PxSint32 source, PxSint32 program, DvTextureSurface* const* extra, PxSint32 extraNum,
               const DvTextureVertex* vtx, PxSint32 count, bool common, bool texelCopy = false);
    // The full quad tVtx2 drawn from source into target meets texel for pixel.
    bool IsTexelForPixel(PxSint32 target, PxSint32 source) const;
    void AddDebugMenu();

    PxBool    Active;
    PxBool    Fade;
    PxFloat32 MonoFadeStart, MonoFadeTarget, FadeFrame;
    PxUint32  FadeTotalFrame;
    DvTextureVertex tVtx[4], tVtx2[4];
    DvTextureVertex tVtx3[6912];
    DvPrimitiveShader Shader[PEFFECT_PROGRAM_NUM];
    POSTEFFECT_EFFECT_TYPE_ENUM EffectType;
    PxBool   m_eachActive[PEFFECT_TYPE_MAX];
    PxSint32 m_drawNum;
    POSTEFFECT_EFFECT_TYPE_ENUM SelectType, preSelectType;
    PxBool   PEffectDebugEnable;
    PxBool   prePEffectDebugEnable;
    PxFloat32 MonoRate, Bright, Contrast, Saturation, FilterR, FilterG, FilterB, SolaR, SolaG, SolaB, PostDivide,
        MosaicWidth, MosaicHeight;
    LightScatteringParam LSParameter;
    BlurParam            BlurParameter;
    DoFParam             DoFParameter;
    BBlurParam           BackBlurParameter;
    AddFogParam          AddFogParameter;
    PxMatrix             BackBlurPreView;
};

extern CPEffectMgr* pEffectMgr;
extern int RENDERSCREEN_WIDTH, RENDERSCREEN_HEIGHT;

// The program names in index order (the source pairs "<name>.vert" and "<name>.frag").
extern const char* const PEffectProgramName[PEFFECT_PROGRAM_NUM];

void     new_PEffectMgr(VlTask* parentTask);
void     PEffectMgr_ClearAllEffect(void* param_p);
PxSint32 PEffectMgr_Prefetch();

// ---- facade: without the manager each does nothing, a getter writes 0 ----
void   PEffectMgr_CalcCommonParam();
void   PEffectMgr_On();
void   PEffectMgr_Off();
void   PEffectMgr_OnEach(PxSint32 effectType);
void   PEffectMgr_OffEach(PxSint32 effectType);
PxBool PEffectMgr_IsOnEach(PxSint32 effectType);
void   PEffectMgr_OffAll();
void   PEffectMgr_SelectEffect(PxSint32 newType);
void   PEffectMgr_SetMonoParam(PxFloat32 Rate);
void   PEffectMgr_SetSepiaParam(PxFloat32 Rate);
void   PEffectMgr_SetBrightParam(PxFloat32 bright);
void   PEffectMgr_GetBrightParam(PxFloat32* bright);
void   PEffectMgr_SetContrastParam(PxFloat32 contrast);
void   PEffectMgr_GetContrastParam(PxFloat32* contrast);
void   PEffectMgr_SetSaturationParam(PxFloat32 saturation);
void   PEffectMgr_GetSaturationParam(PxFloat32* saturation);
void   PEffectMgr_SetColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b);
void   PEffectMgr_GetColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b);
void   PEffectMgr_SetSolarizationParam(PxFloat32 ThresholdR, PxFloat32 ThresholdG, PxFloat32 ThresholdB);
void   PEffectMgr_SetPostarizationParam(PxFloat32 Divide);
void   PEffectMgr_SetMosaicParam(PxFloat32 Width, PxFloat32 Height);
void   PEffectMgr_SetLightScatteringParam(LightScatteringParam* p);
void   PEffectMgr_SetBlurParam(BlurParam* p);
void   PEffectMgr_SetDoFParam(const DoFParam* p);
void   PEffectMgr_SetMonoParamFade(PxFloat32 StartRate, PxFloat32 EndRate, PxUint32 Frame);
void   PEffectMgr_SetBackBlurParam(const BBlurParam* p);
void   PEffectMgr_GetBackBlurParam(BBlurParam* p);
void   PEffectMgr_SetAddFogParam(AddFogParam* p);
PxBool PEffectMgr_GetAddFogParam(AddFogParam* p);
