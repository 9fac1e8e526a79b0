// The bloom manager: a soft glow around the bright parts of the game scene
// over passes 18 to 30: the bright areas of pass 5 (colour-corrected as the
// post-effect chain does) into 256 x 256, a separable Gauss blur at 256, 128
// and 64 pixels (the 32 and 16 levels are set up but not drawn), the three
// composed into one texture, added over the frame buffer. Created once at
// power-on, before the glare and post-effect managers.
#pragma once
#include "DvPrimitiveShader.h"
#include "LightingPeers.h"
#include "PxTypes.h"
#include "task/VlTask.h"
#include "ZtVertex.h"

struct BloomParam {
    PxFloat32 BloomLimit;   // brightness threshold of the bright pass
    PxFloat32 BloomWidth;   // Gauss standard deviation in sample steps
    PxFloat32 BloomPower;   // 0.01 or less: off
    PxFloat32 Bright, Contrast, Saturation, FilterR, FilterG, FilterB;   // filled from the post-effect chain
};
static_assert(sizeof(BloomParam) == sizeof(LightingPeer::BloomParam));

constexpr int BLOOM_STEP_NUM = 13;

class CBloomMgr : public VlTask {
public:
    explicit CBloomMgr(VlTask* parentTask);
    ~CBloomMgr() override;

    void Main() override;
    void Draw() override;
    void Post() override {}

    void   CalcCommonParam();
    void   SetParam(BloomParam* p);   // fills the colour fields and clamps the width in *p
    PxBool GetParam(BloomParam* p) const;
    void   SmoothChangeParam(BloomParam* newParam, PxFloat32 Frame);   // a Frame below 1: SetParam(newParam) at once
    void   Start() { Active = 1; }
    void   Stop() { Active = 0; }
    PxBool IsStarted() const { return Active; }
    PxBool IsSmoothChanging() const { return Smoothing; }
    void   StopSmoothing() { Smoothing = 0; }
    const PxFloat32*         GetGaussianFactor() const { return GaussianFactor; }
    const DvPrimitiveShader& GetShader(int step) const { return Shader[step]; }
    BloomParam&              RequestedParam() { return param; }   // what the debug items edit
    // 0 when a program did not build: bloom then never draws.
    PxBool IsBuilt() const { return m_Built; }

private:
    PxBool     Active;
    PxBool     Smoothing;
    PxFloat32  SmoothNowFrame, SmoothTotalFrame;
    BloomParam SmoothStartParam, SmoothDiffParam;
    PxFloat32  GaussianFactor[8];
    PxFloat32  RevWidth, RevWidthx8, RevHeight, RevHeightx8;
    ZtTextureVertex tVtx[BLOOM_STEP_NUM][4];
    DvPrimitiveShader Shader[BLOOM_STEP_NUM];
    BloomParam LastParam;
    BloomParam param;
    BloomParam oldparam;
    PxBool     m_Built;
};

void   new_BloomMgr(VlTask* parentTask);
void   BloomMgr_CalcCommonParam();
void   BloomMgr_SetEnable(PxBool flag);
PxBool BloomMgr_IsEnable();
void   BloomMgr_On(BloomParam* param);   // null: keeps the parameters
void   BloomMgr_Off();
void   BloomMgr_SetParam(BloomParam* param);
PxBool BloomMgr_GetParam(BloomParam* param);
void   BloomMgr_SetSmoothChange(BloomParam* newParam, PxFloat32 Frame);
PxBool BloomMgr_IsSmoothChanging();
void   BloomMgr_StopSmoothing();
CBloomMgr* BloomMgr_Get();   // the instance, or null
