// The post-effect manager's parameters: the one-time uniform set-up, the
// parameter operations with their formulas, the monochrome fade, the
// per-frame re-application, and the facade.
// Sections: [uniform set-up] [simple parameters] [records] [fade] [facade]
#include "PEffectMgr.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "System/qnSystemGL.h"
#include "zt_harw/ZtScalar.h"

#include <cmath>
#include <cstdio>

// ---- [uniform set-up] --------------------------------------------------------------
namespace {
// A program that did not build has no number above 0 and gets -1 without a GL call. GL also
// answers -1 for a name the linked program does not use, so -1 covers both cases.
GLint Loc(const DvPrimitiveShader& s, const char* name)
{
    return s._shader_program_no > 0 ? glGetUniformLocationARB(GLhandleARB(s._shader_program_no), name) : -1;
}

// The two counts must cover the slots filled after this call: program 2 names six floats and
// passes 6.
void Sampler(DvPrimitiveShader& s, const char* name, PxSint32 numArgi, PxSint32 numArgf)
{
    s._uniform_location_texture = Loc(s, name);
    s._num_argi = numArgi;
    s._num_argf = numArgf;
}

// Names take consecutive slots from `first`, so the order of a list is the slot layout. The
// setters write values by bare slot number; reordering a list here without them would send values
// to the wrong uniforms.
void Floats(DvPrimitiveShader& s, std::initializer_list<const char*> names, PxSint32 first = 0)
{
    PxSint32 k = first;
    for (const char* n : names) s._uniform_location_argf[k++] = Loc(s, n);
}

// An integer uniform that names a texture unit: a unit the driver lacks is never set.
void Unit(DvPrimitiveShader& s, PxSint32 slot, const char* name, PxSint32 unit)
{
    // The unit number is stored even where the location is -1.
    s._uniform_location_argi[slot] = unit < qngGLCaps.textureImageUnits ? Loc(s, name) : -1;
    s._uniform_value_argi[slot] = unit;
}

// Each array element is looked up by its own name. With first 4 and n 8 the weights take slots 4
// to 11, behind the four size floats of programs 5 to 8.
void GaussFactors(DvPrimitiveShader& s, PxSint32 first, PxSint32 n)
{
    char name[32];
    for (PxSint32 i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "GaussFactor[%d]", int(i));
        s._uniform_location_argf[first + i] = Loc(s, name);
    }
}
}  // namespace

// Looks up the locations by name, so the programs must be built before it runs. Values already
// stored by the setters stay valid, since most of them live in the shader records and not in GL;
// what depends on the screen size or the stored blur width is computed here.
void CPEffectMgr::CalcCommonParam()
{
    PxFloat32 w = 1, h = 1;
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (const DvScreen* s = game ? game->GetScreen() : nullptr) s->GetSize(&w, &h);
    // The reciprocals below need a size above 0; without a game screen 1 by 1 stands in.
    if (w <= 0) w = 1;
    if (h <= 0) h = 1;
    for (int p : {0, 1}) Sampler(Shader[p], "OrigPic", 0, 1), Floats(Shader[p], {"Rate"});
    Sampler(Shader[2], "OrigPic", 0, 6);
    Floats(Shader[2], {"bright", "contrast", "saturation", "r", "g", "b"});
    Sampler(Shader[3], "OrigPic", 0, 3);
    Floats(Shader[3], {"ThresholdR", "ThresholdG", "ThresholdB"});
    Sampler(Shader[4], "OrigPic", 0, 1);
    Floats(Shader[4], {"Divs"});
    for (int p : {16, 17, 18, 19, 20, 21, 22, 14, 15}) {
        Sampler(Shader[p], "OrigPic", 0, 2);
        Floats(Shader[p], {"WIDTH", "HEIGHT"});
        // The step of one pixel in texture coordinates: a width of 1280 gives 0.00078125.
        Shader[p]._uniform_value_argf[0] = 1.0f / w;
        Shader[p]._uniform_value_argf[1] = 1.0f / h;
    }
    {
        DvPrimitiveShader& s = Shader[27];
        // Slots 0 to 11 hold the preview elements, 12 to 17 the named floats, 18 in all.
        Sampler(s, "ColorMap", 1, 18);
        char name[32];
        for (int k = 0; k < 12; ++k) {
            std::snprintf(name, sizeof name, "preview[%d]", k);
            s._uniform_location_argf[k] = Loc(s, name);
        }
        // Starting at 12 puts factor in 12, near and far in 13 and 14, and steep, scale and bias
        // in 15 to 17, the slots Set_BackBlurParam relies on.
        Floats(s, {"factor", "near", "far", "steep", "scale", "bias"}, 12);
        for (int k = 0; k < 18; ++k)
            if (s._uniform_location_argf[k] == -1) PxPrint("peffect : [CalcBackBlur] uniform_location_argf(%d) == -1.\n", k);
        Unit(s, 0, "DepthMap", 4);
    }
    Sampler(Shader[24], "OrigPic", 2, 0);
    Unit(Shader[24], 0, "EmbossMap", 4);
    Unit(Shader[24], 1, "DepthMap", 5);
    {
        DvPrimitiveShader& s = Shader[23];
        Sampler(s, "Texture", 2, 0);
        // Plain integers, not texture units, so they bypass Unit and its check against the
        // driver's limit.
        s._uniform_location_argi[0] = Loc(s, "HalfSize");
        s._uniform_location_argi[1] = Loc(s, "SizePower");
        s._uniform_value_argi[0] = PxSint32(w / 2);
        // The square is taken before the cut to an integer: a width of 1281 gives HalfSize 640 but
        // SizePower 410240, not 640 * 640.
        s._uniform_value_argi[1] = PxSint32((w / 2) * (w / 2));
    }
    Sampler(Shader[25], "OrigPic", 0, 2);
    // The names match those of the texel-step programs, but here the two values are the mosaic's
    // own and come from Set_MosaicParam.
    Floats(Shader[25], {"WIDTH", "HEIGHT"});
    {
        DvPrimitiveShader& s = Shader[26];
        // The integer count is 1, for the depth map alone. Slots 1 to 3 lie beyond it and just
        // keep the locations of the three-float uniforms that Set_LightScatteringParam sends
        // itself.
        Sampler(s, "OrigPic", 1, 12);
        Unit(s, 0, "DepthMap", 4);
        s._uniform_location_argi[1] = Loc(s, "RayScattering");
        s._uniform_location_argi[2] = Loc(s, "MieScattering");
        s._uniform_location_argi[3] = Loc(s, "RMScattering");
        Floats(s, {"Depth", "_1_4_PAI_POW2_1_MG", "_1_MG2", "_2MG", "LightScale", "LightColorR", "LightColorG",
                   "LightColorB", "LightVectorX", "LightVectorY", "LightVectorZ", "DebugFlag"});
    }
    const PxFloat32 rw = 1.0f / w, rh = 1.0f / h;
    for (int p : {5, 6, 7, 8}) {
        DvPrimitiveShader& s = Shader[p];
        Sampler(s, "Texture0", 0, 12);
        // Programs 7 and 8 step 16 texels where 5 and 6 step 8: at a width of 1280 that is 0.0125
        // against 0.00625.
        const bool wide = p >= 7;
        Floats(s, {"WIDTH", "HEIGHT", wide ? "WIDTH16" : "WIDTH8", wide ? "HEIGHT16" : "HEIGHT8"});
        s._uniform_value_argf[0] = rw;
        s._uniform_value_argf[1] = rh;
        s._uniform_value_argf[2] = (wide ? 16 : 8) * rw;
        s._uniform_value_argf[3] = (wide ? 16 : 8) * rh;
        GaussFactors(s, 4, 8);
    }
    for (int p : {9, 10, 11, 12}) {
        DvPrimitiveShader& s = Shader[p];
        Sampler(s, "Texture0", 0, 6);
        Floats(s, {"WIDTH", "HEIGHT"});
        s._uniform_value_argf[0] = rw;
        s._uniform_value_argf[1] = rh;
        // Four weights in slots 2 to 5, directly behind the two texel steps, which makes the six
        // floats declared above.
        GaussFactors(s, 2, 4);
    }
    Sampler(Shader[13], "OrigPic", 2, 4);
    Unit(Shader[13], 0, "OrigDepth", 4);
    Unit(Shader[13], 1, "BlurPic", 5);
    Floats(Shader[13], {"FocusDepthMin", "FocusDepthMax", "BlurRateNear", "BlurRateFar"});
    {
        DvPrimitiveShader& s = Shader[28];
        // The 21 floats are nine fog values (0 to 8), four camera values (9 to 12), then y1 to y4
        // (13 to 16) and w1 to w4 (17 to 20). SetFogParam fills them by these numbers.
        Sampler(s, "OrgPic", 2, 21);
        Floats(s, {"FogStart", "FogChange", "FogEnd", "FogColorR", "FogColorG", "FogColorB", "StartRate", "ChangeRate",
                   "EndRate", "CamNear", "CamFar", "FovY", "Aspect", "y1", "y2", "y3", "y4", "w1", "w2", "w3", "w4"});
        Unit(s, 0, "DepthMap", 4);
        s._uniform_location_argi[1] = Loc(s, "bYFog");
    }
    // The scattering's three-float uniforms live in the program, set through
    // their locations: a parameter set before the locations were known is
    // sent again now.
    {
        LightScatteringParam kept = LSParameter;
        Set_LightScatteringParam(&kept);
        // The call above leaves program 26 in use when it was built; this returns to no program.
        glUseProgramObjectARB(0);
    }
    // The weights of the blur types 2 to 4, which no parameter operation sets:
    // the Gauss curve of the stored blur width, eight taps for type 2 and four
    // for types 3 and 4, each set summing to one half.
    PxFloat32 f[8], sum8 = 0, sum4 = 0;
    // The floor keeps the division below finite and the sums above 0: at 0.05 the first exponent
    // is -50, tiny but not 0. The width is read only here, so a later Set_BlurParam does not reach
    // programs 7 to 12 until this method runs again.
    const PxFloat32 W = BlurParameter.BlurWidth > 0.05f ? BlurParameter.BlurWidth : 0.05f;
    for (int i = 0; i < 8; ++i) {
        // Taps sit at half steps 0.5, 1.5, 2.5 and so on. For a width of 1 the first three values
        // are about 0.882, 0.325 and 0.044.
        f[i] = ZtExp(-(i + 0.5f) * (i + 0.5f) / (2 * W * W));
        sum8 += f[i];
        if (i < 4) sum4 += f[i];
    }
    for (int i = 0; i < 8; ++i) Shader[7]._uniform_value_argf[4 + i] = Shader[8]._uniform_value_argf[4 + i] = f[i] / sum8 / 2;
    // Four taps need their own sum; dividing by sum8 would leave these sets below one half.
    for (int p : {9, 10, 11, 12})
        for (int i = 0; i < 4; ++i) Shader[p]._uniform_value_argf[2 + i] = f[i] / sum4 / 2;
}

// ---- [simple parameters] -----------------------------------------------------------
void CPEffectMgr::Set_MonoParam(PxFloat32 rate) { MonoRate = rate, Shader[0]._uniform_value_argf[0] = rate; }
// Shares MonoRate with the monochrome effect but writes program 1 only. The next Reapply then
// gives this rate to both programs.
void CPEffectMgr::Set_SepiaParam(PxFloat32 rate) { MonoRate = rate, Shader[1]._uniform_value_argf[0] = rate; }
// The member is the copy Reapply sends again; the slot is the one the getter reads. A setter has
// to write both or the two drift apart.
void CPEffectMgr::Set_BrightParam(PxFloat32 v) { Bright = v, Shader[2]._uniform_value_argf[0] = v; }
void CPEffectMgr::Set_ContrastParam(PxFloat32 v) { Contrast = v, Shader[2]._uniform_value_argf[1] = v; }
void CPEffectMgr::Set_SaturationParam(PxFloat32 v) { Saturation = v, Shader[2]._uniform_value_argf[2] = v; }

// The filter shares program 2 with brightness, contrast and saturation, so it starts at slot 3.
void CPEffectMgr::Set_ColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    FilterR = r, FilterG = g, FilterB = b;
    Shader[2]._uniform_value_argf[3] = r;
    Shader[2]._uniform_value_argf[4] = g;
    Shader[2]._uniform_value_argf[5] = b;
}

void CPEffectMgr::Set_SolarizationParam(PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    SolaR = r, SolaG = g, SolaB = b;
    Shader[3]._uniform_value_argf[0] = r;
    Shader[3]._uniform_value_argf[1] = g;
    Shader[3]._uniform_value_argf[2] = b;
}

void CPEffectMgr::Set_PostarizationParam(PxFloat32 divide) { PostDivide = divide, Shader[4]._uniform_value_argf[0] = divide; }

void CPEffectMgr::Set_MosaicParam(PxFloat32 width, PxFloat32 height)
{
    MosaicWidth = width, MosaicHeight = height;
    Shader[25]._uniform_value_argf[0] = width;
    Shader[25]._uniform_value_argf[1] = height;
}

// The getters read the uniform slot, not the member.
void CPEffectMgr::Get_BrightParam(PxFloat32* v) const { *v = Shader[2]._uniform_value_argf[0]; }
void CPEffectMgr::Get_ContrastParam(PxFloat32* v) const { *v = Shader[2]._uniform_value_argf[1]; }
void CPEffectMgr::Get_SaturationParam(PxFloat32* v) const { *v = Shader[2]._uniform_value_argf[2]; }

void CPEffectMgr::Get_ColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b) const
{
    *r = Shader[2]._uniform_value_argf[3];
    *g = Shader[2]._uniform_value_argf[4];
    *b = Shader[2]._uniform_value_argf[5];
}

// ---- [records] ---------------------------------------------------------------------
void CPEffectMgr::Set_BlurParam(BlurParam* p)
{
    BlurParameter = *p;
    PxFloat32 f[8], s = 0;
    const PxFloat32 W = p->BlurWidth;
    for (int i = 0; i < 8; ++i) {
        // A width of 0 must not reach the division, which would give 0 / 0-like values; the zeros
        // are caught by the sum test below.
        f[i] = W != 0 ? ZtExp(-(i + 0.5f) * (i + 0.5f) / (2 * W * W)) : 0.0f;
        s += f[i];
    }
    // A width of 0 leaves every Gauss value 0: the blur then passes the
    // image through (all the weight on the nearest taps) instead of dividing by 0.
    if (!(s > 0)) {
        // The whole weight goes to the first tap, which becomes BlurRate / 2. The negated test
        // also brings a sum that is no number here.
        f[0] = 1, s = 1;
        for (int i = 1; i < 8; ++i) f[i] = 0;
    }
    // Scales the eight values to a total of BlurRate / 2: a rate of 1 gives 0.5, a rate of 2 gives
    // 1.
    const PxFloat32 k = p->BlurRate / s / 2;
    for (int i = 0; i < 8; ++i) Shader[5]._uniform_value_argf[4 + i] = Shader[6]._uniform_value_argf[4 + i] = f[i] * k;
}

// Turns view distances into depth-buffer values for program 13. It also takes over the blur:
// programs 5 and 6 and BlurParameter are overwritten with the width given here. The stored
// DoFParameter keeps the caller's values; the corrections apply to local copies.
void CPEffectMgr::Set_DoFParam(const DoFParam* p)
{
    DoFParameter = *p;
    PxFloat32 W = p->BlurWidth, NS = p->FocusNearStart, NE = p->FocusNearEnd, FS = p->FocusFarStart,
              FE = p->FocusFarEnd;
    // The rate is fixed at 1, so the eight weights sum to one half.
    BlurParam bp = {W < 0.05f ? 0.05f : W, 1.0f};
    Set_BlurParam(&bp);
    DoFParameter = *p;
    // A distance that is no number (an effect file's summed values) counts as
    // out of order, like one too small.
    if (!(NS >= 1)) NS = 1;
    // Each test uses the distance already corrected before it, so the order of the lines matters.
    // 10, 5, 3, 50 becomes 10, 10.01, about 10.02, 50. Equal distances pass and are dealt with at
    // the ramps.
    if (!(NS <= NE)) NE = NS + 0.01f;
    if (!(NE <= FS)) FS = NE + 0.01f;
    if (!(FS <= FE)) FE = FS + 0.01f;
    // These planes serve when the game has no camera.
    PxFloat32 n = 1, fr = 10000;
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (DvCamera* cam = game ? game->GetCamera() : nullptr) n = cam->GetQNZNear(), fr = cam->GetQNZFar();
    // Planes that meet get far raised by 1e-7. Added to far itself the step
    // rounds away at any far of 2 or more, so it is added to the span.
    PxFloat32 span = fr - n;
    if (std::fabs(span) < 1e-7f) span += 1e-7f;
    // The perspective depth of a view distance: 0 at the near plane, 1 at the far plane. With
    // planes 1 and 10000, distance 10 already gives about 0.90, so equal distances are far from
    // equal depth steps.
    auto d = [&](PxFloat32 z) { return fr / span - fr * n / (span * z); };
    PxFloat32* v = Shader[13]._uniform_value_argf;
    v[0] = d(NE);
    v[1] = d(FS);
    // The reciprocal of the ramp's depth span. With planes 1 and 10000, a near ramp from 5 to 10
    // spans about 0.1 and gives about 10. Where both ends fall on the same depth, the huge value
    // makes the ramp a hard step instead of dividing by 0.
    v[2] = d(NE) > d(NS) ? 1.0f / (d(NE) - d(NS)) : 1e24f;
    v[3] = d(FE) > d(FS) ? 1.0f / (d(FE) - d(FS)) : 1e24f;
}

void CPEffectMgr::Set_LightScatteringParam(LightScatteringParam* p)
{
    // The record is kept as given; only the copy c is corrected.
    LSParameter = *p;
    LightScatteringParam c = *p;
    // A coefficient that is no number counts as 0, and so does Mg.
    for (PxFloat32* x : {&c.Ray.r, &c.Ray.g, &c.Ray.b, &c.Mie.r, &c.Mie.g, &c.Mie.b})
        if (!(*x >= 0)) *x = 0;
    c.Mg = PxClampFinite(c.Mg, -1, 1, 0);
    const PxFloat32 g = c.Mg;
    PxFloat32* v = Shader[26]._uniform_value_argf;
    v[0] = c.Depth;
    // With g at 0.5 the three terms are about 0.0199, 1.25 and 1.
    v[1] = ZtPow(1 - g, 2) * 0.07957747f;
    v[2] = 1 + g * g;
    v[3] = 2 * g;
    v[4] = c.LightScale;
    v[5] = c.Color.r, v[6] = c.Color.g, v[7] = c.Color.b;
    v[8] = c.Vector.x, v[9] = c.Vector.y, v[10] = c.Vector.z;
    v[11] = c.DebugFlag;
    const DvPrimitiveShader& s = Shader[26];
    // The floats above are stored either way; only the direct GL calls need a built program.
    if (s._shader_program_no <= 0) return;
    // glUniform calls act on the program in use, so it must be bound first. It stays bound on
    // return.
    glUseProgramObjectARB(GLhandleARB(s._shader_program_no));
    const GLfloat ray[3] = {c.Ray.r, c.Ray.g, c.Ray.b}, mie[3] = {c.Mie.r, c.Mie.g, c.Mie.b};
    // Summed after the correction, so it agrees with the two vectors sent beside it.
    const GLfloat rm[3] = {ray[0] + mie[0], ray[1] + mie[1], ray[2] + mie[2]};
    if (s._uniform_location_argi[1] >= 0) glUniform3fvARB(s._uniform_location_argi[1], 1, ray);
    if (s._uniform_location_argi[2] >= 0) glUniform3fvARB(s._uniform_location_argi[2], 1, mie);
    if (s._uniform_location_argi[3] >= 0) glUniform3fvARB(s._uniform_location_argi[3], 1, rm);
}

void CPEffectMgr::Set_BackBlurParam(const BBlurParam* p)
{
    BackBlurParameter = *p;
    PxFloat32* v = Shader[27]._uniform_value_argf;
    // Slots 0 to 11 (preview) and 13 and 14 (near and far) are skipped and keep their values.
    v[12] = p->Power, v[15] = p->Steep, v[16] = p->Scale, v[17] = p->Bias;
}

void CPEffectMgr::Get_BackBlurParam(BBlurParam* p) const
{
    const PxFloat32* v = Shader[27]._uniform_value_argf;
    *p = {v[12], v[15], v[16], v[17]};
}

// Besides the record it takes a snapshot of the game camera, so the camera values are as fresh as
// the last call; Reapply renews them by calling it again.
void CPEffectMgr::SetFogParam(AddFogParam* p)
{
    DvPrimitiveShader& s = Shader[28];
    PxFloat32* v = s._uniform_value_argf;
    v[0] = p->FogStart, v[1] = p->FogChange, v[2] = p->FogEnd;
    v[3] = p->FogColorR, v[4] = p->FogColorG, v[5] = p->FogColorB;
    v[6] = p->StartRate, v[7] = p->ChangeRate, v[8] = p->EndRate;
    s._uniform_value_argi[1] = p->bYFog;
    // Without a camera, slots 9 to 20 keep what they held.
    if (DvCamera* cam = CamMgr_GetCameraPtr(ENV_ID_GAME)) {
        v[9] = cam->GetQNZNear();
        v[10] = cam->GetQNZFar();
        // The camera's angle counts 32768 to the half turn: 8192 becomes about 0.785 radians.
        v[11] = PxFloat32(cam->GetQNFovy()) * 3.1415927f / 32768.0f;
        v[12] = cam->GetQNAspect();
        if (const PxMatrix* view = cam->GetMatrix()) {
            // Inverted in a copy, since the pointer leads to the camera's own matrix.
            PxMatrix inv = *view;
            PxMatrixInvert(inv);
            for (int k = 0; k < 4; ++k) {
                // Takes elements 1, 5, 9, 13 for y1 to y4 and 3, 7, 11, 15 for w1 to w4: the
                // inverse view's y and w terms.
                v[13 + k] = inv.m[1 + 4 * k];
                v[17 + k] = inv.m[3 + 4 * k];
            }
        }
    }
    AddFogParameter = *p;
}

// Fills the record whether or not the fog is on; the return value tells which.
PxBool CPEffectMgr::GetFogParam(AddFogParam* p) const
{
    const DvPrimitiveShader& s = Shader[28];
    const PxFloat32* v = s._uniform_value_argf;
    p->bYFog = s._uniform_value_argi[1];
    p->FogStart = v[0], p->FogChange = v[1], p->FogEnd = v[2];
    p->FogColorR = v[3], p->FogColorG = v[4], p->FogColorB = v[5];
    p->StartRate = v[6], p->ChangeRate = v[7], p->EndRate = v[8];
    return m_eachActive[PEFFECT_TYPE_FOG];
}

// Sends the stored values through the setters again. The records go in by the address of the
// members themselves, so a setter must cope with p pointing at the field it assigns.
void CPEffectMgr::Reapply()
{
    Set_MonoParam(MonoRate);
    Set_SepiaParam(MonoRate);
    Set_BrightParam(Bright);
    Set_ContrastParam(Contrast);
    Set_SaturationParam(Saturation);
    Set_ColorFilterParam(FilterR, FilterG, FilterB);
    Set_SolarizationParam(SolaR, SolaG, SolaB);
    Set_PostarizationParam(PostDivide);
    Set_MosaicParam(MosaicWidth, MosaicHeight);
    Set_LightScatteringParam(&LSParameter);
    Set_BlurParam(&BlurParameter);
    // Must be read together with the line before: both write programs 5 and 6, and the later call
    // wins. After a blur width of 3 and a depth-of-field width of 2, the weights and BlurParameter
    // hold 2.
    Set_DoFParam(&DoFParameter);
    Set_BackBlurParam(&BackBlurParameter);
    SetFogParam(&AddFogParameter);
}

// ---- [fade] ------------------------------------------------------------------------
void CPEffectMgr::Set_MonoParamFade(PxFloat32 startRate, PxFloat32 endRate, PxUint32 frames)
{
    // Selects and switches on the effect even for a fade of no length.
    ChangeEffect(PEFFECT_TYPE_MONOCHROME);
    StartCurrentEffect();
    // Goes straight to the end rate, without showing the start rate, and stops a fade already
    // running.
    if (frames == 0) {
        Set_MonoParam(endRate);
        Fade = 0;
        return;
    }
    MonoFadeStart = startRate;
    MonoFadeTarget = endRate;
    FadeFrame = 0;
    FadeTotalFrame = frames;
    // The start rate applies at once, before the first FadeStep.
    Set_MonoParam(startRate);
    Fade = 1;
}

void CPEffectMgr::FadeStep()
{
    if (!Fade) return;
    // The step comes from the frame rate manager and need not be 1, so FadeFrame is a float.
    FadeFrame += FrameRateMgr_GetDiffByVcntPerSkips();
    if (FadeFrame >= PxFloat32(FadeTotalFrame)) {
        // Sets the target itself, so neither an overshoot nor rounding remains in the final rate.
        Set_MonoParam(MonoFadeTarget);
        Fade = 0;
    } else {
        // Computed from the start each time, so no error builds up: from 0 to 1 over 60 frames, at
        // 15 the rate is 0.25.
        Set_MonoParam(MonoFadeStart + (MonoFadeTarget - MonoFadeStart) / PxFloat32(FadeTotalFrame) * FadeFrame);
    }
}

// ---- [facade] ----------------------------------------------------------------------
namespace {
// A plain cast without a range test: the number reaches the manager's methods unchanged.
POSTEFFECT_EFFECT_TYPE_ENUM Type(PxSint32 t) { return POSTEFFECT_EFFECT_TYPE_ENUM(t); }
}  // namespace

void PEffectMgr_CalcCommonParam() { if (pEffectMgr) pEffectMgr->CalcCommonParam(); }
void PEffectMgr_On() { if (pEffectMgr) pEffectMgr->StartCurrentEffect(); }
// Also cancels a running fade, leaving the rate where it stood.
void PEffectMgr_Off() { if (pEffectMgr) pEffectMgr->EndCurrentEffect(); }
void PEffectMgr_OnEach(PxSint32 t) { if (pEffectMgr) pEffectMgr->StartEachEffect(Type(t)); }
void PEffectMgr_OffEach(PxSint32 t) { if (pEffectMgr) pEffectMgr->EndEachEffect(Type(t)); }
PxBool PEffectMgr_IsOnEach(PxSint32 t) { return pEffectMgr ? pEffectMgr->IsStartedEachEffect(Type(t)) : 0; }
void PEffectMgr_OffAll() { if (pEffectMgr) pEffectMgr->EndAllEffect(); }
void PEffectMgr_SelectEffect(PxSint32 t) { if (pEffectMgr) pEffectMgr->ChangeEffect(Type(t)); }
void PEffectMgr_SetMonoParam(PxFloat32 r) { if (pEffectMgr) pEffectMgr->Set_MonoParam(r); }
void PEffectMgr_SetSepiaParam(PxFloat32 r) { if (pEffectMgr) pEffectMgr->Set_SepiaParam(r); }
void PEffectMgr_SetBrightParam(PxFloat32 v) { if (pEffectMgr) pEffectMgr->Set_BrightParam(v); }
// The cast to void gives both branches the same type, which the conditional operator needs here. v
// is written in either case and must not be null.
void PEffectMgr_GetBrightParam(PxFloat32* v) { pEffectMgr ? pEffectMgr->Get_BrightParam(v) : void(*v = 0); }
void PEffectMgr_SetContrastParam(PxFloat32 v) { if (pEffectMgr) pEffectMgr->Set_ContrastParam(v); }
void PEffectMgr_GetContrastParam(PxFloat32* v) { pEffectMgr ? pEffectMgr->Get_ContrastParam(v) : void(*v = 0); }
void PEffectMgr_SetSaturationParam(PxFloat32 v) { if (pEffectMgr) pEffectMgr->Set_SaturationParam(v); }
void PEffectMgr_GetSaturationParam(PxFloat32* v) { pEffectMgr ? pEffectMgr->Get_SaturationParam(v) : void(*v = 0); }
void PEffectMgr_SetColorFilterParam(PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (pEffectMgr) pEffectMgr->Set_ColorFilterParam(r, g, b);
}
void PEffectMgr_GetColorFilterParam(PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    if (pEffectMgr) pEffectMgr->Get_ColorFilterParam(r, g, b);
    else *r = *g = *b = 0;
}
void PEffectMgr_SetSolarizationParam(PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (pEffectMgr) pEffectMgr->Set_SolarizationParam(r, g, b);
}
void PEffectMgr_SetPostarizationParam(PxFloat32 d) { if (pEffectMgr) pEffectMgr->Set_PostarizationParam(d); }
void PEffectMgr_SetMosaicParam(PxFloat32 w, PxFloat32 h) { if (pEffectMgr) pEffectMgr->Set_MosaicParam(w, h); }
// The record functions also ignore a null record, unlike the scalar getters.
void PEffectMgr_SetLightScatteringParam(LightScatteringParam* p) { if (pEffectMgr && p) pEffectMgr->Set_LightScatteringParam(p); }
void PEffectMgr_SetBlurParam(BlurParam* p) { if (pEffectMgr && p) pEffectMgr->Set_BlurParam(p); }
void PEffectMgr_SetDoFParam(const DoFParam* p) { if (pEffectMgr && p) pEffectMgr->Set_DoFParam(p); }
void PEffectMgr_SetMonoParamFade(PxFloat32 s, PxFloat32 e, PxUint32 f) { if (pEffectMgr) pEffectMgr->Set_MonoParamFade(s, e, f); }
void PEffectMgr_SetBackBlurParam(const BBlurParam* p) { if (pEffectMgr && p) pEffectMgr->Set_BackBlurParam(p); }
// Without the manager the record is left untouched, not zeroed.
void PEffectMgr_GetBackBlurParam(BBlurParam* p) { if (pEffectMgr && p) pEffectMgr->Get_BackBlurParam(p); }
void PEffectMgr_SetAddFogParam(AddFogParam* p) { if (pEffectMgr && p) pEffectMgr->SetFogParam(p); }
// A result of 0 can mean fog switched off, with the record filled, or no manager or record, with
// nothing written.
PxBool PEffectMgr_GetAddFogParam(AddFogParam* p) { return pEffectMgr && p ? pEffectMgr->GetFogParam(p) : 0; }
