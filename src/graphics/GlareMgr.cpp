// The glare manager.
// Sections: [lifecycle] [parameters] [task steps] [facade]
#include "GlareMgr.h"

#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "System/qnSystemGL.h"
#include "zt_harw/ZtScalar.h"

#include <cstdio>

// Adds a glow around the bright parts of the game picture, in four passes that each read an
// earlier result. Areas above a threshold go into a 512-pixel buffer, two Gaussian passes blur
// them one after the other, and the last pass adds the blur to the output. Parameter changes
// become filter weights and shader values in SetParam, while CalcCommonParam looks up the uniform
// locations and must run before the first draw. Plain glare and tone glare share all of this and
// exclude each other. The functions at the end reach the single manager through this pointer and
// do nothing while it is null.
CGlareMgr* pGlareMgr = nullptr;

namespace {
// Indexed by pass: program i is drawn in pass ENV_ID_GLARE_BRIGHT + i, so the order here must
// match the order of the pass ids.
const char* const kProgram[4] = {"GetBrightArea", "GaussH", "GaussV", "GlareCompose"};
constexpr int kSize = 512;

// Fills a quad in strip order, with bit 0 of the index for the right edge and bit 1 for the far y
// edge. The v coordinate runs against y: vertex 3 lies at (w, h) and has texture coordinates (1,
// 0).
void FillQuad(ZtTextureVertex* v, PxFloat32 w, PxFloat32 h)
{
    for (int i = 0; i < 4; ++i) {
        v[i].x = (i & 1) ? w : 0.0f;
        v[i].y = (i & 2) ? h : 0.0f;
        v[i].z = -1.0f;
        v[i].u = (i & 1) ? 1.0f : 0.0f;
        v[i].v = (i & 2) ? 0.0f : 1.0f;
        v[i].col = 0xFFFFFFFFu;
    }
}

GLint Loc(const DvPrimitiveShader& s, const char* name)
{
    // A program that failed to build has no uniforms to ask for, so it yields -1, the location
    // that GL silently ignores when a value is set.
    return s._shader_program_no > 0 ? glGetUniformLocationARB(GLhandleARB(s._shader_program_no), name) : -1;
}
}  // namespace

// ---- [lifecycle] -------------------------------------------------------------------
CGlareMgr::CGlareMgr(VlTask* parentTask)
    : VlTask(parentTask), Active(0), Smoothing(0), SmoothNowFrame(0), SmoothTotalFrame(0), SmoothStartParam{},
      SmoothDiffParam{}, GaussianFactor{}, RevWidth(1.0f / kSize), RevWidthx8(1.0f / 64), RevHeight(1.0f / kSize),
      RevHeightx8(1.0f / 64), tVtx{}, tVtx2{}, Shader{}, LastParam{}, param{}, oldparam{}, m_ToneRate(1), m_Tint(1),
      m_ToneGlareSwitch(0), m_ToneGlareSwitchOld(0), m_Built(1)
{
    pGlareMgr = this;
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    for (int p = ENV_ID_GLARE_BRIGHT; p <= ENV_ID_GLARE_OUT; ++p) {
        PxFloat32 sw = kSize, sh = kSize;
        if (p == ENV_ID_GLARE_OUT) {
            // The output pass gets no 512-pixel buffer; its screen takes the display size so that
            // the blur is stretched over the whole picture.
            EnvMgr_ClearRenderTex(p);
            sw = PxFloat32(w), sh = PxFloat32(h);
        } else {
            EnvMgr_SetRenderTex(p, kSize, kSize, 0);
        }
        DvEnv* env = EnvMgr_GetEnvPtr(p);
        if (DvScreen* s = env ? env->GetScreen() : nullptr) {
            s->SetRect(0, 0, sw, sh);
            s->SetCenter(sw * 0.5f, sh * 0.5f);
        }
        // The height can be zero for the output pass, hence the fallback to 1.
        if (DvCamera* c = CamMgr_GetCameraPtr(p)) c->SetQNAspect(sh > 0 ? sw / sh : 1.0f);
    }
    FillQuad(tVtx, kSize, kSize);
    FillQuad(tVtx2, PxFloat32(w), PxFloat32(h));
    for (int i = 0; i < 4; ++i) {
        Shader[i]._shader_program_no = PxSint32(SetShadersFromFile(kProgram[i], nullptr));
        // The loop goes on after a failure so that each program that fails is reported. One
        // failure is enough to keep the whole effect off, since the passes depend on each other.
        if (Shader[i]._shader_program_no <= 0) {
            PxErrorPrint("glare : program \"%s\" did not build; the glare stays off.", kProgram[i]);
            m_Built = 0;
        }
    }
    // Width 5, power 1, threshold 0.5. Going through SetParam also fills the filter weights.
    GlareParam p = {5, 1, 0.5f};
    SetParam(&p);
#if PX_DEBUG
    // The menu keeps the addresses of these members, so the destructor has to delete both pages.
    // The two pages edit the same values, and Main notices the edits.
    for (const char* menu : {"PostEffect|Glare", "PostEffect|ToneGlare"}) {
        DebugMenuAddAdjustB(menu, "Threshold", &param.GlareLimit, 0.02f, 0.01f, 0.99f, "%4.2f");
        DebugMenuAddAdjustB(menu, "Width", &param.GlareWidth, 0.02f, 0.5f, 8.0f, "%4.2f");
        DebugMenuAddAdjustB(menu, "Power", &param.GlarePower, 0.02f, 0.1f, 10.0f, "%4.2f");
        DebugMenuAddAdjustB(menu, "ToneRate", &m_ToneRate, 0.02f, 0.0f, 1.0f, "%4.2f");
        DebugMenuAddAdjustB(menu, "Tint", &m_Tint, 0.02f, 0.0f, 1.0f, "%4.2f");
    }
    DebugMenuAddToggle("PostEffect|Glare", "Enable", &Active);
    DebugMenuAddToggle("PostEffect|ToneGlare", "Enable", &m_ToneGlareSwitch);
#endif
}

CGlareMgr::~CGlareMgr()
{
    for (int p = ENV_ID_GLARE_BRIGHT; p < ENV_ID_GLARE_OUT; ++p) EnvMgr_ClearRenderTex(p);
    DebugMenuDelete("PostEffect|Glare", nullptr);
    DebugMenuDelete("PostEffect|ToneGlare", nullptr);
    // GL only marks a program for deletion while it is in use, so it is unbound first.
    glUseProgramObjectARB(0);
    for (DvPrimitiveShader& s : Shader) {
        if (s._shader_program_no > 0) glDeleteObjectARB(GLhandleARB(s._shader_program_no));
        s._shader_program_no = 0;
    }
    pGlareMgr = nullptr;
}

void new_GlareMgr(VlTask* parentTask)
{
    // The constructor stores the object in pGlareMgr, so the result of new is not needed here, and
    // a second call keeps the existing manager.
    if (!pGlareMgr) new CGlareMgr(parentTask);
}

// ---- [parameters] ------------------------------------------------------------------
void CGlareMgr::CalcCommonParam()
{
    PxFloat32 W = 1, H = 1;
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (const DvScreen* s = game ? game->GetScreen() : nullptr) s->GetSize(&W, &H);
    // The game screen's proportions are read at the time of the call, so a change of aspect needs
    // another call.
    const PxFloat32 a = H > 0 && W > 0 ? W / H : 1.0f;
    // The square buffer is stretched over a wide picture, so the horizontal step is made smaller
    // to keep the blur round. At 1280 x 720 the aspect is 1.78 and the step drops from 0.00195 to
    // about 0.0011. The x8 values are the same steps times eight, as 8/512 = 1/64.
    RevWidth = (1.0f / kSize) / a;
    RevWidthx8 = (1.0f / 64) / a;
    RevHeight = 1.0f / kSize;
    RevHeightx8 = 1.0f / 64;
    DvPrimitiveShader& b = Shader[0];
    b._uniform_location_texture = Loc(b, "OrigPic");
    b._num_argi = 0;
    b._num_argf = 5;
    const char* bn[5] = {"SpecThreshold", "adjustS", "adjustT", "ToneRate", "Tint"};
    for (int k = 0; k < 5; ++k) b._uniform_location_argf[k] = Loc(b, bn[k]);
    b._uniform_value_argf[0] = LastParam.GlareLimit;
    b._uniform_value_argf[1] = b._uniform_value_argf[2] = 1.0f;
    b._uniform_value_argf[3] = m_ToneRate;
    // The shader receives the complement, so a tint of 1 arrives as 0. Draw writes it in the same
    // form.
    b._uniform_value_argf[4] = 1 - m_Tint;
    for (int i : {1, 2}) {
        DvPrimitiveShader& s = Shader[i];
        s._uniform_location_texture = Loc(s, "Texture0");
        s._num_argi = 0;
        // Four step sizes followed by eight weights. SetParam writes the weights to slots 4 to 11
        // directly, so this layout must stay the same in both places.
        s._num_argf = 12;
        const char* n[4] = {"WIDTH", "HEIGHT", "WIDTH8", "HEIGHT8"};
        const PxFloat32 v[4] = {RevWidth, RevHeight, RevWidthx8, RevHeightx8};
        for (int k = 0; k < 4; ++k) s._uniform_location_argf[k] = Loc(s, n[k]), s._uniform_value_argf[k] = v[k];
        char name[32];
        for (int k = 0; k < 8; ++k) {
            std::snprintf(name, sizeof name, "GaussFactor[%d]", k);
            s._uniform_location_argf[4 + k] = Loc(s, name);
            s._uniform_value_argf[4 + k] = GaussianFactor[k];
        }
    }
    DvPrimitiveShader& c = Shader[3];
    c._uniform_location_texture = Loc(c, "Glare");
    c._num_argi = 1;
    // Texture unit 4 exists only when the GL offers at least five image units; otherwise the
    // sampler gets location -1.
    c._uniform_location_argi[0] = 4 < qngGLCaps.textureImageUnits ? Loc(c, "BaseToneGlarePic") : -1;
    c._uniform_value_argi[0] = 4;
    c._num_argf = 3;
    c._uniform_location_argf[0] = Loc(c, "Width");
    c._uniform_location_argf[1] = Loc(c, "Height");
    c._uniform_location_argf[2] = Loc(c, "Power");
    c._uniform_value_argf[0] = RevWidth;
    c._uniform_value_argf[1] = RevHeight;
    c._uniform_value_argf[2] = LastParam.GlarePower;
}

void CGlareMgr::SetParam(GlareParam* p)
{
    // The requested values are kept as given, while LastParam takes the limited width. The limit
    // is also written back into the caller's struct.
    param = *p;
    if (p->GlareWidth < 0.05f) p->GlareWidth = 0.05f;
    LastParam = *p;
    const PxFloat32 w = p->GlareWidth;
    PxFloat32 s = 0;
    for (int i = 0; i < 8; ++i) {
        // Samples a bell curve at 0.5, 1.5 and so on up to 7.5. For width 5 the first weight is
        // exp(-0.005) = 0.995 and the last exp(-1.125) = 0.325, before scaling.
        GaussianFactor[i] = w > 0.0001f ? ZtExp(-(i + 0.5f) * (i + 0.5f) / (2 * w * w)) : 0.0f;
        s += GaussianFactor[i];
    }
    if (w > 0.0001f && s > 0) {
        // Scales the eight weights so that they add up to half the power, or to exactly one half
        // while the tone glare switch is on. With power 1 both cases give 0.5. At the smallest
        // width, 0.05, the first weight is about exp(-50), tiny but above zero, so the division
        // still works and that weight takes the whole sum.
        const PxFloat32 k = (m_ToneGlareSwitch ? 1.0f / s : p->GlarePower / s) / 2;
        for (PxFloat32& f : GaussianFactor) f *= k;
    } else {
        for (PxFloat32& f : GaussianFactor) f = 0;
    }
    // Copied straight into the shader arguments, so new parameters reach the next draw without
    // another CalcCommonParam.
    for (int i : {1, 2})
        for (int k = 0; k < 8; ++k) Shader[i]._uniform_value_argf[4 + k] = GaussianFactor[k];
    Shader[3]._uniform_value_argf[2] = p->GlarePower;
    Shader[0]._uniform_value_argf[0] = p->GlareLimit;
}

void CGlareMgr::SmoothChangeParam(GlareParam* newParam, PxFloat32 frames)
{
    // With plain glare off the request is dropped entirely, and the new values are not applied at
    // once either.
    if (!Active) return;
    // Less than one frame means an immediate change, which also keeps a zero out of the divisions
    // below.
    if (frames < 1) {
        Smoothing = 0;
        SetParam(newParam);
        return;
    }
    Smoothing = 1;
    SmoothStartParam = LastParam;
    // Change per frame: going from power 1 to 3 over 20 frames gives 0.1.
    SmoothDiffParam = {(newParam->GlareWidth - LastParam.GlareWidth) / frames,
                       (newParam->GlarePower - LastParam.GlarePower) / frames,
                       (newParam->GlareLimit - LastParam.GlareLimit) / frames};
    SmoothNowFrame = 0;
    SmoothTotalFrame = frames;
}

// ---- [task steps] ------------------------------------------------------------------
void CGlareMgr::Main()
{
    // Catches values that were changed in place, as the debug menu does, without a call of
    // SetParam. A copy is passed on because SetParam limits the width in the struct it gets, and
    // the entered value should stay as it is.
    if (param.GlareWidth != oldparam.GlareWidth || param.GlarePower != oldparam.GlarePower ||
        param.GlareLimit != oldparam.GlareLimit) {
        oldparam = param;
        GlareParam p = param;
        SetParam(&p);
    }
    if (LastParam.GlarePower <= 0) Active = 0, m_ToneGlareSwitch = 0;
    // The glare switched on last wins. If tone glare has just come on, plain glare goes off; if
    // plain glare comes on while tone glare was already on, the old and new switch are equal and
    // the second branch turns tone glare off. The old value must therefore be stored after this
    // test.
    if (m_ToneGlareSwitch && m_ToneGlareSwitch != m_ToneGlareSwitchOld) Active = 0;
    else if (Active) m_ToneGlareSwitch = 0;
    m_ToneGlareSwitchOld = m_ToneGlareSwitch;
    // Comes last so that no request made in this step can turn on an effect whose programs are not
    // there.
    if (!m_Built) Active = 0, m_ToneGlareSwitch = 0;
}

void CGlareMgr::Draw()
{
    if (!Active && !m_ToneGlareSwitch) return;
    if (!m_Built) return;
    // The order matters, because each pass samples what an earlier one has just rendered.
    for (int p = 0; p < 4; ++p) {
        DvEnv* env = EnvMgr_SetEnv(ENV_ID_GLARE_BRIGHT + p);
        if (!env) continue;
        env->SetSortGroup(0xFFFF);
        env->SetCurrentMatrix(&PX_UNIT_MATRIX);
        DvPrimitiveBegin();
        DvPrimitiveSetTextureClampMode(ZT_TEXTURE_CLAMP_MODE_UV);
        const ZtTextureVertex* vtx = tVtx;
        switch (p) {
        case 0:
            // The setters and the menu change only the members, so both values are copied into the
            // shader arguments at each draw.
            Shader[0]._uniform_value_argf[3] = m_ToneRate;
            Shader[0]._uniform_value_argf[4] = 1 - m_Tint;
            DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(ENV_ID_GAME, 0));
            break;
        case 1: DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(ENV_ID_GLARE_BRIGHT, 0)); break;
        case 2: DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(ENV_ID_GLARE_GAUSS_H, 0)); break;
        default:
            // The result is added to what the output pass already holds. The blurred buffer is the
            // main texture and the unblurred bright areas go in as the second one; the quad is the
            // display-sized one.
            DvPrimitiveSetBlendMode(ZT_BLEND_MODE_ADDITION);
            vtx = tVtx2;
            DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(ENV_ID_GLARE_GAUSS_V, 0));
            DvPrimitiveSetTextureMultiNum(1);
            DvPrimitiveSetTextureSurfaceMulti(EnvMgr_GetRenderTex(ENV_ID_GLARE_BRIGHT, 0), 0);
            break;
        }
        DvPrimitiveSetShader(&Shader[p]);
        DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_SHADER, true);
        DvPrimitiveSetTextureVertex(vtx, 4, 4, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
}

// ---- [facade] ----------------------------------------------------------------------
void GlareMgr_CalcCommonParam() { if (pGlareMgr) pGlareMgr->CalcCommonParam(); }

void GlareMgr_On(GlareParam* param)
{
    if (!pGlareMgr) return;
    // Parameters are applied before the start. A null pointer keeps the current ones, and a width
    // below 0.05 is raised in the caller's struct.
    if (param) pGlareMgr->SetParam(param);
    pGlareMgr->Start();
}

void GlareMgr_Off() { if (pGlareMgr) pGlareMgr->Stop(); }
void GlareMgr_SetParam(GlareParam* param) { if (pGlareMgr && param) pGlareMgr->SetParam(param); }

// The result tells whether either glare is on, not whether the parameters were filled in: they are
// also copied while both are off. Without a manager they are left untouched. The width returned is
// the limited one.
PxBool GlareMgr_GetParam(GlareParam* param)
{
    if (!pGlareMgr) return 0;
    if (param) *param = pGlareMgr->GetLastParam();
    return pGlareMgr->IsActive() || pGlareMgr->GetTGSwitch() ? 1 : 0;
}

void GlareMgr_ToneGlareOn(GlareParam* param)
{
    if (!pGlareMgr) return;
    if (param) pGlareMgr->SetParam(param);
    pGlareMgr->StartToneGlare();
}

void   GlareMgr_ToneGlareOff() { if (pGlareMgr) pGlareMgr->StopToneGlare(); }
void   GlareMgr_SetToneRate(PxFloat32 v) { if (pGlareMgr) pGlareMgr->SetToneRate(v); }
void   GlareMgr_SetTint(PxFloat32 v) { if (pGlareMgr) pGlareMgr->SetTint(v); }
PxBool GlareMgr_GetTGSwitch() { return pGlareMgr ? pGlareMgr->GetTGSwitch() : 0; }
// Null parameters are ignored here, because SmoothChangeParam reads them without a check.
void   GlareMgr_SetSmoothChange(GlareParam* p, PxFloat32 f) { if (pGlareMgr && p) pGlareMgr->SmoothChangeParam(p, f); }
PxBool GlareMgr_IsSmoothChanging() { return pGlareMgr ? pGlareMgr->IsSmoothChanging() : 0; }
void   GlareMgr_StopSmoothing() { if (pGlareMgr) pGlareMgr->StopSmoothing(); }
