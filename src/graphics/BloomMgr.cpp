// The bloom manager.
// Sections: [tables] [lifecycle] [parameters] [task steps] [facade]
#include "BloomMgr.h"

#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "GL/qnGL.h"
#include "PEffectMgr.h"
#include "PxError.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "System/qnSystemGL.h"
#include "zt_harw/ZtScalar.h"

#include <cstdio>
#include <cstring>

namespace {
// Draws the glow as a chain of full-screen quads, one for each drawn entry of kSteps, every one
// reading the texture of an earlier pass. The constructor sets up targets, quads and programs;
// CalcCommonParam then looks up the uniforms, for which it needs those programs and the game
// screen's size. SetParam turns a BloomParam into uniform values, Main derives from the last power
// whether bloom is active, and Draw runs the steps. Other code reaches the one instance through
// the BloomMgr_ functions or the kPeer table, both by way of mgr, which is null while no manager
// exists.
CBloomMgr* mgr = nullptr;

// Per step: target size (0: the frame buffer), program, source pass, drawn.
struct Step {
    PxUint32    size;
    const char* program;
    int         source;
    bool        drawn;
};
// Entry p belongs to pass ENV_ID_BLOOM_BRIGHT + p, counted from 18, so step 4 (pass 22) reads pass
// 21, the result of step 3. Each level blurs pass 18 horizontally and then that result vertically.
// The sources are fixed pass numbers: moving a step means renumbering them, and also the step
// indices used in CalcCommonParam, SetParam and Draw.
const Step kSteps[BLOOM_STEP_NUM] = {
    {256, "RqdBloomGetBrightArea", ENV_ID_GAME, true}, {256, "RqdBloomGaussH", 18, true},
    {256, "RqdBloomGaussV", 19, true},  {128, "RqdBloomGaussH", 18, true}, {128, "RqdBloomGaussV", 21, true},
    {64, "RqdBloomGaussH", 18, true},   {64, "RqdBloomGaussV", 23, true},  {32, "RqdBloomGaussH", 18, false},
    {32, "RqdBloomGaussV", 25, false},  {16, "RqdBloomGaussH", 18, false}, {16, "RqdBloomGaussV", 27, false},
    {256, "RqdBloomCompose", 20, true}, {0, "RqdBloomDraw", 29, true},
};

// Gives -1 for a program that did not build; GL ignores a uniform set at location -1.
GLint Loc(const DvPrimitiveShader& s, const char* name)
{
    return s._shader_program_no > 0 ? glGetUniformLocationARB(GLhandleARB(s._shader_program_no), name) : -1;
}

// The peer struct is a separate type of the same size, so its bytes are copied rather than the
// pointer cast. The copy also keeps const arguments untouched, since SetParam writes into the
// struct it is given.
BloomParam Own(const LightingPeer::BloomParam& p)
{
    BloomParam b;
    std::memcpy(&b, &p, sizeof b);
    return b;
}

const LightingPeer::BloomMgrFuncs kPeer = {
    [](LightingPeer::BloomParam* p) {
        // Starts from the caller's values, so they come back unchanged when there is no manager to
        // fill them.
        BloomParam b = Own(*p);
        BloomMgr_GetParam(&b);
        std::memcpy(p, &b, sizeof b);
    },
    [](const LightingPeer::BloomParam* p) {
        BloomParam b = Own(*p);
        BloomMgr_SetParam(&b);
    },
    [](const LightingPeer::BloomParam* p) {
        // A null pointer is passed on as null, which starts bloom with the parameters it already
        // has.
        BloomParam b = p ? Own(*p) : BloomParam{};
        BloomMgr_On(p ? &b : nullptr);
    },
    BloomMgr_Off,
    BloomMgr_IsEnable,
};
}  // namespace

// ---- [lifecycle] -------------------------------------------------------------------
CBloomMgr::CBloomMgr(VlTask* parentTask)
    : VlTask(parentTask), Active(0), Smoothing(0), SmoothNowFrame(0), SmoothTotalFrame(0), SmoothStartParam{},
      SmoothDiffParam{}, GaussianFactor{}, RevWidth(0), RevWidthx8(0), RevHeight(0), RevHeightx8(0), tVtx{},
      Shader{}, LastParam{}, param{}, oldparam{}, m_Built(1)
{
    mgr = this;
    LightingPeer::SetBloomMgr(&kPeer);
    PxUint32 wd = 0, hd = 0;
    GetResolution(&wd, &hd);
    for (int p = 0; p < BLOOM_STEP_NUM; ++p) {
        const int pass = ENV_ID_BLOOM_BRIGHT + p;
        PxFloat32 w = PxFloat32(kSteps[p].size), h = w;
        // Size 0 stands for the frame buffer: the pass gets no texture of its own and its quad
        // takes the screen resolution instead.
        if (kSteps[p].size == 0) {
            EnvMgr_ClearRenderTex(pass);
            w = PxFloat32(wd), h = PxFloat32(hd);
        } else {
            EnvMgr_SetRenderTex(pass, kSteps[p].size, kSteps[p].size, 0);
        }
        DvEnv* env = EnvMgr_GetEnvPtr(pass);
        if (DvScreen* s = env ? env->GetScreen() : nullptr) {
            s->SetRect(0, 0, w, h);
            s->SetCenter(w * 0.5f, h * 0.5f);
        }
        if (DvCamera* c = CamMgr_GetCameraPtr(pass)) c->SetQNAspect(h > 0 ? w / h : 1.0f);
        // Bit 0 of j picks the right edge and bit 1 the far y edge; v runs against y. Corner 1 is
        // (w, 0) with u = 1, v = 1, and corner 2 is (0, h) with u = 0, v = 0.
        for (int j = 0; j < 4; ++j) {
            ZtTextureVertex& v = tVtx[p][j];
            v.x = (j & 1) ? w : 0.0f;
            v.y = (j & 2) ? h : 0.0f;
            v.z = -1.0f;
            v.u = (j & 1) ? 1.0f : 0.0f;
            v.v = (j & 2) ? 0.0f : 1.0f;
            v.col = 0xFFFFFFFFu;
        }
    }
    for (int p = 0; p < BLOOM_STEP_NUM; ++p) {
        Shader[p]._shader_program_no = PxSint32(SetShadersFromFile(kSteps[p].program, nullptr));
        // Only a drawn step can keep bloom off; a failure in the four undrawn ones is passed over
        // because Draw skips them.
        if (Shader[p]._shader_program_no <= 0 && kSteps[p].drawn) {
            PxErrorPrint("bloom : program \"%s\" did not build; bloom stays off.", kSteps[p].program);
            m_Built = 0;
        }
    }
    // A power of 0 keeps bloom inactive in Main until a caller sets a higher one.
    BloomParam start = {0.5f, 8.0f, 0.0f, 0, 0, 0, 0, 0, 0};
    SetParam(&start);
#if PX_DEBUG
    DebugMenuAddAdjustB("PostEffect|Bloom", "Threshold", &param.BloomLimit, 0.01f, 0.01f, 0.99f, "%4.2f");
    DebugMenuAddAdjustB("PostEffect|Bloom", "Width", &param.BloomWidth, 0.01f, 0.01f, 8.0f, "%4.2f");
    DebugMenuAddAdjustB("PostEffect|Bloom", "Power", &param.BloomPower, 0.01f, 0.0f, 10.0f, "%4.2f");
#endif
}

CBloomMgr::~CBloomMgr()
{
    // The last pass is left out because it draws to the frame buffer and was given no texture.
    for (int pass = ENV_ID_BLOOM_BRIGHT; pass < ENV_ID_BLOOM_OUT; ++pass) EnvMgr_ClearRenderTex(pass);
    DebugMenuDelete("PostEffect|Bloom", nullptr);
    // GL puts off deleting a program that is still current, so none may be in use when the loop
    // below deletes them.
    glUseProgramObjectARB(0);
    for (DvPrimitiveShader& s : Shader) {
        if (s._shader_program_no > 0) glDeleteObjectARB(GLhandleARB(s._shader_program_no));
        s._shader_program_no = 0;
    }
    LightingPeer::SetBloomMgr(nullptr);
    mgr = nullptr;
}

void new_BloomMgr(VlTask* parentTask)
{
    // The constructor stores the new object in mgr itself, so the result of new is not needed
    // here, and a second call does nothing while an instance exists.
    if (!mgr) new CBloomMgr(parentTask);
}

// ---- [parameters] ------------------------------------------------------------------
void CBloomMgr::CalcCommonParam()
{
    // A missing game screen leaves 1 x 1 and thus an aspect of 1.
    PxFloat32 w = 1, h = 1;
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (const DvScreen* s = game ? game->GetScreen() : nullptr) s->GetSize(&w, &h);
    const PxFloat32 a = w > 0 && h > 0 ? w / h : 1.0f;
    // Dividing by the aspect makes a sample step equally long both ways on the screen. At 1280 x
    // 720 the aspect is 1.78: 1/455 of the width and 1/256 of the height are both about 2.8
    // pixels. The x8 values are eight such steps. All four are set afresh here because the loop
    // below doubles them.
    RevWidth = (1.0f / 256) / a;
    RevWidthx8 = (1.0f / 32) / a;
    RevHeight = 1.0f / 256;
    RevHeightx8 = 1.0f / 32;
    {
        DvPrimitiveShader& s = Shader[0];
        s._uniform_location_texture = Loc(s, "OrigPic");
        s._num_argi = 0;
        s._num_argf = 10;
        const char* n[10] = {"SpecThreshold", "WIDTH", "HEIGHT", "Power", "bright", "contrast", "saturation", "r", "g", "b"};
        for (int k = 0; k < 10; ++k) s._uniform_location_argf[k] = Loc(s, n[k]);
        // Slots 1 and 2 are written here and the other eight by SetParam, so either function can
        // run again without undoing the other.
        s._uniform_value_argf[1] = RevWidth;
        s._uniform_value_argf[2] = RevHeight;
    }
    for (int p = 1; p <= 10; ++p) {
        DvPrimitiveShader& s = Shader[p];
        s._uniform_location_texture = Loc(s, "Texture0");
        s._num_argi = 0;
        s._num_argf = 12;
        const char* n[4] = {"WIDTH", "HEIGHT", "WIDTH8", "HEIGHT8"};
        const PxFloat32 v[4] = {RevWidth, RevHeight, RevWidthx8, RevHeightx8};
        for (int k = 0; k < 4; ++k) s._uniform_location_argf[k] = Loc(s, n[k]), s._uniform_value_argf[k] = v[k];
        char name[32];
        for (int k = 0; k < 8; ++k) {
            std::snprintf(name, sizeof name, "GaussFactor[%d]", k);
            s._uniform_location_argf[4 + k] = Loc(s, name);
        }
        // Step p is the vertical half of a level when even, so the next, half as large level gets
        // twice the sample distance: 1/256 for steps 1 and 2, 1/128 for steps 3 and 4, 1/64 for
        // steps 5 and 6.
        if (p % 2 == 0) RevWidth *= 2, RevHeight *= 2, RevWidthx8 *= 2, RevHeightx8 *= 2;
    }
    {
        DvPrimitiveShader& s = Shader[11];
        s._uniform_location_texture = Loc(s, "Bloom");
        s._num_argi = 4;
        const char* n[4] = {"Bloom2", "Bloom3", "Bloom4", "Bloom5"};
        // The extra samplers take units 4 to 7. With 6 units, Bloom2 and Bloom3 get a location
        // while Bloom4 and Bloom5 get -1.
        for (int k = 0; k < 4; ++k) {
            // A unit the driver lacks is never set.
            s._uniform_location_argi[k] = 4 + k < qngGLCaps.textureImageUnits ? Loc(s, n[k]) : -1;
            s._uniform_value_argi[k] = 4 + k;
        }
        s._num_argf = 2;
        s._uniform_location_argf[0] = Loc(s, "Width");
        s._uniform_location_argf[1] = Loc(s, "Height");
        s._uniform_value_argf[0] = RevWidth;
        s._uniform_value_argf[1] = RevHeight;
    }
    Shader[12]._uniform_location_texture = Loc(Shader[12], "Tex");
    Shader[12]._num_argi = Shader[12]._num_argf = 0;
}

void CBloomMgr::SetParam(BloomParam* p)
{
#if PX_DEBUG
    // Taken before the colours are filled in and the width is clamped, so the debug items show the
    // requested values.
    param = *p;
#endif
    PEffectMgr_GetBrightParam(&p->Bright);
    PEffectMgr_GetContrastParam(&p->Contrast);
    PEffectMgr_GetSaturationParam(&p->Saturation);
    PEffectMgr_GetColorFilterParam(&p->FilterR, &p->FilterG, &p->FilterB);
    // A narrower Gauss would underflow: at 0.01 even the first weight is e^-1250, which is 0 in a
    // float, and the sum would be 0. At 0.05 it is e^-50, small but still usable as a divisor.
    if (p->BloomWidth < 0.05f) p->BloomWidth = 0.05f;
    LastParam = *p;
    const PxFloat32 W = p->BloomWidth;
    PxFloat32 s = 0;
    for (int i = 0; i < 8; ++i) {
        // Weights are taken at the middle of each step. With a width of 8 the first is
        // e^(-0.25/128), about 0.998, and the last e^(-56.25/128), about 0.64.
        GaussianFactor[i] = W > 0.0001f ? ZtExp(-(i + 0.5f) * (i + 0.5f) / (2 * W * W)) : 0.0f;
        s += GaussianFactor[i];
    }
    // Scales the eight factors so that they add up to half of BloomPower: a power of 1 gives a sum
    // of 0.5.
    for (PxFloat32& g : GaussianFactor) g = W > 0.0001f && s > 0 ? g * p->BloomPower / (2 * s) : 0.0f;
    PxFloat32* b = Shader[0]._uniform_value_argf;
    b[3] = p->BloomPower, b[4] = p->Bright, b[5] = p->Contrast, b[6] = p->Saturation;
    b[7] = p->FilterR, b[8] = p->FilterG, b[9] = p->FilterB;
    for (int step = 1; step <= 10; ++step) {
        // Each smaller level counts double the one before: 1 for steps 1 and 2, 2 for steps 3 and
        // 4, up to 16 for steps 9 and 10. Both halves of a level get the same scale.
        const PxFloat32 scale = PxFloat32(1 << ((step - 1) / 2));
        for (int i = 0; i < 8; ++i) Shader[step]._uniform_value_argf[4 + i] = scale * GaussianFactor[i];
    }
    b[0] = p->BloomLimit;
#if PX_DEBUG
    DebugMenuDelete("Bloom", nullptr);
#endif
}

PxBool CBloomMgr::GetParam(BloomParam* p) const
{
    *p = LastParam;
    return Active;
}

void CBloomMgr::SmoothChangeParam(BloomParam* newParam, PxFloat32 Frame)
{
    if (!Active) return;
    // Less than one frame means at once, which also keeps a Frame of 0 out of the divisions below.
    if (Frame < 1) {
        Smoothing = 0;
        SetParam(newParam);
        return;
    }
    Smoothing = 1;
    SmoothStartParam = LastParam;
    SmoothDiffParam = *newParam;
    SmoothDiffParam.BloomLimit = (newParam->BloomLimit - LastParam.BloomLimit) / Frame;
    SmoothDiffParam.BloomPower = (newParam->BloomPower - LastParam.BloomPower) / Frame;
    SmoothDiffParam.BloomWidth = (newParam->BloomWidth - LastParam.BloomWidth) / Frame;
    SmoothNowFrame = 0;
    SmoothTotalFrame = Frame;
}

// ---- [task steps] ------------------------------------------------------------------
void CBloomMgr::Main()
{
#if PX_DEBUG
    // The debug items write straight into param, so a change shows only by comparison with the
    // last applied copy. Other fields are not compared, as SetParam refills them anyway.
    if (param.BloomLimit != oldparam.BloomLimit || param.BloomWidth != oldparam.BloomWidth ||
        param.BloomPower != oldparam.BloomPower) {
        oldparam = param;
        SetParam(&param);
    }
#endif
    // A power of exactly 0.01 is still off, and a drawn program that did not build keeps this at 0
    // whatever the power.
    Active = LastParam.BloomPower > 0.01f && m_Built ? 1 : 0;
}

void CBloomMgr::Draw()
{
    if (!Active || !m_Built) return;
    for (int p = 0; p < BLOOM_STEP_NUM; ++p) {
        if (!kSteps[p].drawn) continue;
        // The pass is made current before the primitive is begun; a pass without an environment is
        // left out and the chain goes on.
        DvEnv* env = EnvMgr_SetEnv(ENV_ID_BLOOM_BRIGHT + p);
        if (!env) continue;
        env->SetSortGroup(0xFFFF);
        env->SetCurrentMatrix(&PX_UNIT_MATRIX);
        DvPrimitiveBegin();
        DvPrimitiveSetShader(&Shader[p]);
        DvPrimitiveSetTextureClampMode(ZT_TEXTURE_CLAMP_MODE_UV);
        DvPrimitiveSetTextureFilterMode(ZT_TEXTURE_SAMPLE_MODE_BILINEAR);
        // Steps 0 to 11 run a shader into their own texture; only the last one blends, adding the
        // composed glow to what the frame buffer holds.
        if (p < 12) {
            DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_SHADER, true);
            DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(kSteps[p].source, 0));
            if (p == 11) {
                // The main texture is pass 20, the 256 level; passes 22 and 24 add the 128 and 64
                // levels.
                DvPrimitiveSetTextureMultiNum(2);
                DvPrimitiveSetTextureSurfaceMulti(EnvMgr_GetRenderTex(22, 0), 0);
                DvPrimitiveSetTextureSurfaceMulti(EnvMgr_GetRenderTex(24, 0), 1);
            }
        } else {
            DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, true);
            DvPrimitiveSetBlendMode(ZT_BLEND_MODE_ADDITION);
            DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(kSteps[p].source, 0));
        }
        DvPrimitiveSetTextureVertex(tVtx[p], 4, 4, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
}

// ---- [facade] ----------------------------------------------------------------------
CBloomMgr* BloomMgr_Get() { return mgr; }
void   BloomMgr_CalcCommonParam() { if (mgr) mgr->CalcCommonParam(); }
void   BloomMgr_SetEnable(PxBool flag) { if (mgr) flag ? mgr->Start() : mgr->Stop(); }
PxBool BloomMgr_IsEnable() { return mgr ? mgr->IsStarted() : 0; }

void BloomMgr_On(BloomParam* param)
{
    if (!mgr) return;
    // SetParam fills the colour fields and may raise the width in the caller's struct.
    if (param) mgr->SetParam(param);
    mgr->Start();
}

void   BloomMgr_Off() { if (mgr) mgr->Stop(); }
void   BloomMgr_SetParam(BloomParam* param) { if (mgr && param) mgr->SetParam(param); }
// The result is whether bloom is active, not whether the copy succeeded: 0 can also come with a
// filled struct.
PxBool BloomMgr_GetParam(BloomParam* param) { return mgr && param ? mgr->GetParam(param) : 0; }
void   BloomMgr_SetSmoothChange(BloomParam* p, PxFloat32 f) { if (mgr && p) mgr->SmoothChangeParam(p, f); }
PxBool BloomMgr_IsSmoothChanging() { return mgr ? mgr->IsSmoothChanging() : 0; }
void   BloomMgr_StopSmoothing() { if (mgr) mgr->StopSmoothing(); }
