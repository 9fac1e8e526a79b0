// The glare manager: a glow around the bright parts of the game image over
// passes 14 to 17: the bright areas of pass 5 into a 512 x 512 texture,
// blurred horizontally and vertically, then added over the frame buffer with
// streaks along both axes. The tone glare uses the same passes with its tone
// rate and tint; the two modes exclude each other. Created once at power-on.
#pragma once
#include "DvPrimitiveShader.h"
#include "PxTypes.h"
#include "task/VlTask.h"
#include "ZtVertex.h"

struct GlareParam {
    PxFloat32 GlareWidth;   // Gauss standard deviation in taps; at least 0.05 when applied
    PxFloat32 GlarePower;   // 0 or less switches both modes off
    PxFloat32 GlareLimit;   // brightness threshold
};

class CGlareMgr : public VlTask {
public:
    explicit CGlareMgr(VlTask* parentTask);
    ~CGlareMgr() override;

    void Main() override;
    void Draw() override;
    void Post() override {}

    void   CalcCommonParam();
    void   SetParam(GlareParam* p);   // writes the clamped width back into *p
    void   Start() { Active = 1; }
    void   Stop() { Active = 0; }
    void   StartToneGlare() { m_ToneGlareSwitch = 1; }
    void   StopToneGlare() { m_ToneGlareSwitch = 0; }
    void   SetToneRate(PxFloat32 v) { m_ToneRate = v; }
    void   SetTint(PxFloat32 v) { m_Tint = v; }
    PxBool GetTGSwitch() const { return m_ToneGlareSwitch; }
    PxBool IsActive() const { return Active; }
    void   SmoothChangeParam(GlareParam* newParam, PxFloat32 frames);   // frames below 1: SetParam(newParam) at once
    PxBool IsSmoothChanging() const { return Smoothing; }
    void   StopSmoothing() { Smoothing = 0; }
    const GlareParam& GetLastParam() const { return LastParam; }
    const PxFloat32*  GetGaussianFactor() const { return GaussianFactor; }
    const DvPrimitiveShader& GetShader(int i) const { return Shader[i]; }
    // 0 when a program did not build: the glare then never draws.
    PxBool IsBuilt() const { return m_Built; }

private:
    PxBool     Active;
    PxBool     Smoothing;
    PxFloat32  SmoothNowFrame, SmoothTotalFrame;
    GlareParam SmoothStartParam, SmoothDiffParam;
    PxFloat32  GaussianFactor[8];
    PxFloat32  RevWidth, RevWidthx8, RevHeight, RevHeightx8;
    ZtTextureVertex tVtx[4], tVtx2[4];
    DvPrimitiveShader Shader[4];
    GlareParam LastParam;
    GlareParam param;
    GlareParam oldparam;
    PxFloat32  m_ToneRate, m_Tint;
    PxBool     m_ToneGlareSwitch, m_ToneGlareSwitchOld;
    PxBool     m_Built;
};

extern CGlareMgr* pGlareMgr;

void   new_GlareMgr(VlTask* parentTask);
void   GlareMgr_CalcCommonParam();
void   GlareMgr_On(GlareParam* param);   // null: keeps the parameters
void   GlareMgr_Off();
void   GlareMgr_SetParam(GlareParam* param);
PxBool GlareMgr_GetParam(GlareParam* param);   // 1 while the glare or the tone glare is on
void   GlareMgr_ToneGlareOn(GlareParam* param);
void   GlareMgr_ToneGlareOff();
void   GlareMgr_SetToneRate(PxFloat32 v);
void   GlareMgr_SetTint(PxFloat32 v);
PxBool GlareMgr_GetTGSwitch();
void   GlareMgr_SetSmoothChange(GlareParam* param, PxFloat32 frames);
PxBool GlareMgr_IsSmoothChanging();
void   GlareMgr_StopSmoothing();
