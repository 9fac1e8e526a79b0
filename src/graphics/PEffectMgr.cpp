// The post-effect manager: lifecycle, the chain and its drawers, switching.
// The parameters, their formulas and the facade are in PEffectParam.cpp.
// Sections: [tables] [lifecycle] [task steps] [chain] [drawers] [switching]
#include "PEffectMgr.h"

#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "GL/qnGL.h"
#include "GlareMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "Resolution.h"
#include "ShaderMgr.h"

#include <cstring>

// Runs the chain of full-screen effects that carries the game's picture to the output environment.
// Switching a type on only sets its flag in m_eachActive; Draw then walks the types in enum order,
// and each drawer reads the picture left by the one before and writes the next target through
// Batch. The numbers of types and passes, counted by the same rules on both sides, decide which
// targets are used, and the last type drawn writes the output. The constructor has to run first,
// as it sizes the targets, builds the programs and gives the lighting code its function table. A
// type whose programs did not build is left out of both counting and drawing.
CPEffectMgr* pEffectMgr = nullptr;
int          RENDERSCREEN_WIDTH = 0, RENDERSCREEN_HEIGHT = 0;

// ---- [tables] ----------------------------------------------------------------------
const char* const PEffectProgramName[PEFFECT_PROGRAM_NUM] = {
    "Monochrome", "Sepia",   "ColorRevision", "Solarization", "Posterization", "GaussH",    "GaussV",
    "GaussH2",    "GaussV2", "GaussH3",       "GaussV3",      "GaussH4",       "GaussV4",   "DoF",
    "Laplacian",  "Laplacian2", "9cone",      "9cone_point",  "16box",         "16box_point", "64box",
    "Emboss",     "Sharpness", "average",     "Bump",         "Mosaic",        "LightScattering2", "backblur",
    "fog",
};

namespace {
// Entry n names the environment that holds the picture after n passes, entry 0 being the chain's
// source. The ids from 9 up are consecutive, which lets drawers with several passes use outputEnv
// - 1 and outputEnv - 2 for their intermediate pictures.
const PxSint32 drawEnvTbl[6] = {5, 9, 10, 11, 12, 13};

// The programs a type draws with: its own, or its horizontal and vertical pair.
struct TypeRow {
    // Indices into PEffectProgramName and Shader. The type is drawn only if each program listed
    // here was built.
    PxSint32    program[3];   // -1 unused
    const char* toggle;       // null: no debug toggle
};
// Rows are found by enum value, so their order must follow POSTEFFECT_EFFECT_TYPE_ENUM. Programs
// can be shared: Blur and Depth of Field both use 5 and 6, and Bump uses Emboss's 21, so they also
// share those Shader slots and the uniform values in them.
const TypeRow kTypes[PEFFECT_TYPE_MAX] = {
    {{14, -1, -1}, "Edge Detect"}, {{15, -1, -1}, "Edge Detect2"}, {{21, -1, -1}, "Emboss"},
    {{22, -1, -1}, "Sharpness"},   {{23, -1, -1}, nullptr},        {{21, 24, -1}, "Bump"},
    {{16, -1, -1}, "9cone"},       {{17, -1, -1}, "9cone_point"},  {{18, -1, -1}, "16box"},
    {{19, -1, -1}, "16box_point"}, {{20, -1, -1}, "64box"},        {{5, 6, -1}, "Blur"},
    {{7, 8, -1}, nullptr},         {{9, 10, -1}, nullptr},         {{11, 12, -1}, nullptr},
    {{0, -1, -1}, "Monochrome"},   {{1, -1, -1}, "Sepia"},         {{2, -1, -1}, "ColorCorrection"},
    {{3, -1, -1}, "Solarization"}, {{4, -1, -1}, "Posterization"}, {{25, -1, -1}, "Mosaic"},
    {{26, -1, -1}, "LightScattering"}, {{28, -1, -1}, "AddFog"},   {{27, -1, -1}, "BackBlur"},
    {{5, 6, 13}, "Depth of Field"},
};
// The order in which the debug toggles are added.
const POSTEFFECT_EFFECT_TYPE_ENUM kToggleOrder[] = {
    PEFFECT_TYPE_LAPLACIAN, PEFFECT_TYPE_LAPLACIAN2, PEFFECT_TYPE_DOF,          PEFFECT_TYPE_EMBOSS,
    PEFFECT_TYPE_SHARPNESS, PEFFECT_TYPE_BUMP,       PEFFECT_TYPE_9CONE,        PEFFECT_TYPE_9CONE_POINT,
    PEFFECT_TYPE_16BOX,     PEFFECT_TYPE_16BOX_POINT, PEFFECT_TYPE_64BOX,       PEFFECT_TYPE_BLUR,
    PEFFECT_TYPE_MONOCHROME, PEFFECT_TYPE_SEPIA,     PEFFECT_TYPE_COLORCORRECTION, PEFFECT_TYPE_SOLARIZATION,
    PEFFECT_TYPE_POSTARIZATION, PEFFECT_TYPE_MOSAIC, PEFFECT_TYPE_LIGHTSCATTERING, PEFFECT_TYPE_BACKBLUR,
    PEFFECT_TYPE_FOG,
};
// The build order of the program indices.
const PxSint32 kBuildOrder[PEFFECT_PROGRAM_NUM] = {0,  1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 4,
                                                   15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 23, 27, 28};

// What the lighting code reaches through its peers' table: the same records.
template <class To, class From>
To Record(const From& f)
{
    // Catches records of different size at compile time. It does not notice fields that were
    // swapped, so both declarations must be kept in the same order by hand.
    static_assert(sizeof(To) == sizeof(From));
    To t;
    std::memcpy(&t, &f, sizeof t);
    return t;
}

// The entries are matched by position with the members of PEffectMgrFuncs. The lambdas are needed
// where a parameter record exists as two separate types; functions with plain arguments go in
// directly.
const LightingPeer::PEffectMgrFuncs kPeer = {
    PEffectMgr_SetBrightParam,
    PEffectMgr_GetBrightParam,
    PEffectMgr_SetContrastParam,
    PEffectMgr_GetContrastParam,
    PEffectMgr_SetSaturationParam,
    PEffectMgr_GetSaturationParam,
    PEffectMgr_SetColorFilterParam,
    PEffectMgr_GetColorFilterParam,
    [](const LightingPeer::BBlurParam* p) {
        const BBlurParam r = Record<BBlurParam>(*p);
        PEffectMgr_SetBackBlurParam(&r);
    },
    [](LightingPeer::BBlurParam* p) {
        // Starts from the caller's values, so any field the getter leaves alone comes back
        // unchanged.
        BBlurParam r = Record<BBlurParam>(*p);
        PEffectMgr_GetBackBlurParam(&r);
        *p = Record<LightingPeer::BBlurParam>(r);
    },
    [](LightingPeer::AddFogParam* p) {
        // The setter takes a pointer it may write through; working on a copy keeps such changes
        // from reaching the caller's record.
        AddFogParam r = Record<AddFogParam>(*p);
        PEffectMgr_SetAddFogParam(&r);
    },
    [](LightingPeer::AddFogParam* p) -> PxBool {
        AddFogParam r = Record<AddFogParam>(*p);
        const PxBool on = PEffectMgr_GetAddFogParam(&r);
        *p = Record<LightingPeer::AddFogParam>(r);
        return on;
    },
    [](const LightingPeer::DoFParam* p) {
        const DoFParam r = Record<DoFParam>(*p);
        PEffectMgr_SetDoFParam(&r);
    },
    PEffectMgr_OnEach,
    PEffectMgr_OffEach,
    PEffectMgr_IsOnEach,
};

// Takes a plain integer so that values outside the enum can be tested before they index kTypes or
// m_eachActive.
bool ValidType(PxSint32 t) { return t >= 0 && t < PEFFECT_TYPE_MAX; }

// Bit 0 of the corner number selects the right edge and bit 1 the edge at y = h. Corner 3 is
// therefore (w, h) with u = 1 and v = 0; v runs against y. IsTexelForPixel reads the quad's size
// from that corner.
void FillQuad(DvTextureVertex* v, PxFloat32 w, PxFloat32 h)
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
}  // namespace

// ---- [lifecycle] -------------------------------------------------------------------
CPEffectMgr::CPEffectMgr(VlTask* parentTask)
    : VlTask(parentTask), Active(0), Fade(0), MonoFadeStart(0), MonoFadeTarget(0), FadeFrame(0), FadeTotalFrame(0),
      tVtx{}, tVtx2{}, tVtx3{}, Shader{}, EffectType(PEFFECT_TYPE_MONOCHROME), m_eachActive{}, m_drawNum(0),
      SelectType(PEFFECT_TYPE_MONOCHROME), preSelectType(PEFFECT_TYPE_MONOCHROME), PEffectDebugEnable(0),
      prePEffectDebugEnable(0), MonoRate(1), Bright(0), Contrast(0), Saturation(1), FilterR(1), FilterG(1),
      FilterB(1), SolaR(0.5f), SolaG(0.5f), SolaB(0.5f), PostDivide(4), MosaicWidth(120), MosaicHeight(90),
      LSParameter{{0, 0, 0}, {0.1f, 0.1f, 0.1f}, {1, 1, 1}, {0, 0, 1}, -0.7f, 1, 100, 0}, BlurParameter{4, 1},
      DoFParameter{4, 0.9876f, 0.998f, 0.999f, 1.0f}, BackBlurParameter{0, 0, 0, 0},
      AddFogParameter{0, 0, 100, 200, 0, 0.5f, 1, 1, 1, 1}, BackBlurPreView(PX_UNIT_MATRIX)
{
    // new_PEffectMgr tests this pointer to keep to one manager, and the destructor clears it
    // again.
    pEffectMgr = this;
    LightingPeer::SetPEffectMgr(&kPeer);
    PxUint32 wd = 0, hd = 0;
    GetResolution(&wd, &hd);
    for (int i = 0; i < 5; ++i) {
        const int p = ENV_ID_POSTEFFECT0 + i;
        PxFloat32 sw = 0, sh = 0;
        // With no game screen both sizes stay 0, and the aspect below falls back to 1.
        if (DvScreen* s = CamMgr_GetScreenPtr(ENV_ID_GAME)) s->GetSize(&sw, &sh);
        RENDERSCREEN_WIDTH = int(sw), RENDERSCREEN_HEIGHT = int(sh);
        PxFloat32 w, h;
        // The output environment follows the display resolution and has its render texture
        // cleared. The other environments get a texture of the game screen's size, which may
        // differ from the display.
        if (p == ENV_ID_POSTEFFECT_OUT) {
            EnvMgr_ClearRenderTex(p);
            w = PxFloat32(wd), h = PxFloat32(hd);
        } else {
            EnvMgr_SetRenderTex(p, PxUint32(RENDERSCREEN_WIDTH), PxUint32(RENDERSCREEN_HEIGHT), 0);
            w = PxFloat32(RENDERSCREEN_WIDTH), h = PxFloat32(RENDERSCREEN_HEIGHT);
        }
        DvEnv* env = EnvMgr_GetEnvPtr(p);
        if (DvScreen* s = env ? env->GetScreen() : nullptr) {
            s->SetRect(0, 0, w, h);
            s->SetCenter(w * 0.5f, h * 0.5f);
        }
        // The test on h avoids a division by zero when the game screen gave no size.
        if (DvCamera* c = CamMgr_GetCameraPtr(p)) c->SetQNAspect(h > 0 ? w / h : 1.0f);
    }
    // No uniform is located before CalcCommonParam.
    for (DvPrimitiveShader& s : Shader) {
        // Zero would be a valid uniform location, so the zeroed slots cannot be left as they are;
        // GL ignores writes to -1.
        s._uniform_location_texture = -1;
        for (PxSint32& l : s._uniform_location_argi) l = -1;
        for (PxSint32& l : s._uniform_location_argf) l = -1;
    }
    for (PxSint32 idx : kBuildOrder) {
        Shader[idx]._shader_program_no = PxSint32(SetShadersFromFile(PEffectProgramName[idx], nullptr));
        // A failed build is reported but does not stop start-up, since IsDrawable leaves out the
        // types that need the program. If program 5 fails, for example, both Blur and Depth of
        // Field stay dark.
        if (Shader[idx]._shader_program_no <= 0)
            PxErrorPrint("peffect : program \"%s\" did not build; the effects drawn with it stay off.",
                         PEffectProgramName[idx]);
    }
    // Both quads span the display resolution, not the size of the target they are drawn to.
    FillQuad(tVtx, PxFloat32(wd), PxFloat32(hd));
    FillQuad(tVtx2, PxFloat32(wd), PxFloat32(hd));
    // Builds a grid of 48 columns by 36 rows with four separate vertices per cell, 48 * 36 * 4 =
    // 6912 in all. Draw_LightScattering passes that number as its vertex count, so the two must
    // change together.
    for (int c = 0; c < 48; ++c) {
        for (int r = 0; r < 36; ++r) {
            // Cells are stored column by column: column 1, row 2 starts at vertex 4 * (36 + 2) =
            // 152.
            DvTextureVertex* q = &tVtx3[4 * (36 * c + r)];
            for (int i = 0; i < 4; ++i) {
                // Bit 1 of i picks the cell's far edge in y. In the last row, 35, it gives 36 / 36
                // = 1, so the grid ends exactly at the display's height and neighbouring cells
                // meet without a gap.
                const PxFloat32 fy = PxFloat32(r + ((i >> 1) & 1)) / 36.0f;
                q[i].u = PxFloat32(c + (i & 1)) / 48.0f;
                q[i].x = PxFloat32(wd) * q[i].u;
                q[i].y = PxFloat32(hd) * fy;
                // The render textures hold the top of the picture at v = 1,
                // as the quads sample them: v falls as y grows, or the
                // scattered picture would come out upside down.
                q[i].v = 1.0f - fy;
                q[i].z = -1000.0f;
                q[i].col = 0xFFFFFFFFu;
            }
        }
    }
    // The stored defaults go into the programs' slots at once: a type switched
    // on before any parameter is set draws with them, not with zeros (a
    // colour filter of 0 would black the picture out).
    Reapply();
#if PX_DEBUG
    AddDebugMenu();
#endif
}

CPEffectMgr::~CPEffectMgr()
{
    // The menu entries hold addresses of this object's fields, so they have to go before the
    // object does.
    DebugMenuDelete("PostEffect", nullptr);
    // GL puts off deleting a program that is still in use, so none is left bound before the loop.
    glUseProgramObjectARB(0);
    for (DvPrimitiveShader& s : Shader) {
        if (s._shader_program_no > 0) glDeleteObjectARB(GLhandleARB(s._shader_program_no));
        s._shader_program_no = 0;
    }
    for (int p = ENV_ID_POSTEFFECT0; p <= ENV_ID_POSTEFFECT_OUT; ++p) EnvMgr_ClearRenderTex(p);
    // The peers lose the table before the pointer is cleared, so they do not keep calling in after
    // the manager is gone.
    LightingPeer::SetPEffectMgr(nullptr);
    pEffectMgr = nullptr;
}

void new_PEffectMgr(VlTask* parentTask)
{
    // The result needs no variable because the constructor stores itself in pEffectMgr. A second
    // call while a manager exists does nothing.
    if (!pEffectMgr) new CPEffectMgr(parentTask);
}

// Gives the menu the addresses of the live fields, so an edit bypasses the setters and changes
// only the stored value. It reaches the programs when Main calls Reapply.
void CPEffectMgr::AddDebugMenu()
{
    // kToggleOrder names only types whose row has a toggle text; a type with a null text must not
    // be added to it.
    for (POSTEFFECT_EFFECT_TYPE_ENUM t : kToggleOrder) DebugMenuAddToggle("PostEffect|Type", kTypes[t].toggle, &m_eachActive[t]);
    DebugMenuAddCommand("PostEffect", "Clear", PEffectMgr_ClearAllEffect, nullptr);
    const char* f = "%4.2f";
    DebugMenuAddAdjustB("PostEffect|DoF", "Blur Width", &DoFParameter.BlurWidth, 0.01f, 0.1f, 8.0f, f);
    DebugMenuAddAdjustB("PostEffect|DoF", "Focus Near Start", &DoFParameter.FocusNearStart, 1, 1, 10000, "%8.2f");
    DebugMenuAddAdjustB("PostEffect|DoF", "Focus Near End", &DoFParameter.FocusNearEnd, 1, 1, 10000, "%8.2f");
    DebugMenuAddAdjustB("PostEffect|DoF", "Focus Far Start", &DoFParameter.FocusFarStart, 1, 1, 10000, "%8.2f");
    DebugMenuAddAdjustB("PostEffect|DoF", "Focus Far End", &DoFParameter.FocusFarEnd, 1, 1, 10000, "%8.2f");
    DebugMenuAddAdjustB("PostEffect|Blur", "Width", &BlurParameter.BlurWidth, 0.01f, 0.1f, 8.0f, f);
    DebugMenuAddAdjustB("PostEffect|Monochrome&Sepia", "Rate", &MonoRate, 0.01f, 0.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|ColorCorrection", "Bright", &Bright, 0.01f, -1.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|ColorCorrection", "Contrast", &Contrast, 0.01f, -1.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|ColorCorrection", "Saturation", &Saturation, 0.01f, 0.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|ColorCorrection", "Filter R", &FilterR, 0.01f, 0.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|ColorCorrection", "Filter G", &FilterG, 0.01f, 0.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|ColorCorrection", "Filter B", &FilterB, 0.01f, 0.0f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|Solarization", "Red", &SolaR, 0.01f, -0.01f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|Solarization", "Green", &SolaG, 0.01f, -0.01f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|Solarization", "Blue", &SolaB, 0.01f, -0.01f, 1.0f, f);
    DebugMenuAddAdjustB("PostEffect|Postarization", "Divide", &PostDivide, 0.5f, 2.0f, 256.0f, f);
    DebugMenuAddAdjustB("PostEffect|Mosaic", "Width", &MosaicWidth, 1, 1, 2000, f);
    DebugMenuAddAdjustB("PostEffect|Mosaic", "Height", &MosaicHeight, 1, 1, 2000, f);
    const char* ls = "PostEffect|LightScattering";
    DebugMenuAddAdjustB(ls, "Rayleigh R", &LSParameter.Ray.r, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Rayleigh G", &LSParameter.Ray.g, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Rayleigh B", &LSParameter.Ray.b, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Mie R", &LSParameter.Mie.r, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Mie G", &LSParameter.Mie.g, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Mie B", &LSParameter.Mie.b, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Color R", &LSParameter.Color.r, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Color G", &LSParameter.Color.g, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Color B", &LSParameter.Color.b, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Vector X", &LSParameter.Vector.x, 0.01f, -100, 100, f);
    DebugMenuAddAdjustB(ls, "Vector Y", &LSParameter.Vector.y, 0.01f, -100, 100, f);
    DebugMenuAddAdjustB(ls, "Vector Z", &LSParameter.Vector.z, 0.01f, -100, 100, f);
    DebugMenuAddAdjustB(ls, "Mg", &LSParameter.Mg, 0.01f, -1, 1, f);
    DebugMenuAddAdjustB(ls, "Scale", &LSParameter.LightScale, 0.01f, 0, 1000, f);
    DebugMenuAddAdjustB(ls, "Depth", &LSParameter.Depth, 100, 0, 100000, f);
    DebugMenuAddAdjustB(ls, "DebugFlag", &LSParameter.DebugFlag, 0.1f, 0, 5, "%1.1f");
    const char* bb = "PostEffect|BackBlur";
    DebugMenuAddAdjustB(bb, "Factor", &BackBlurParameter.Power, 0.025f, -10, 10, "%1.2f");
    DebugMenuAddAdjustB(bb, "Steep", &BackBlurParameter.Steep, 0.005f, -10, 10, "%1.2f");
    DebugMenuAddAdjustB(bb, "Scale", &BackBlurParameter.Scale, 0.005f, -10, 10, "%1.2f");
    DebugMenuAddAdjustB(bb, "Bias", &BackBlurParameter.Bias, 0.005f, -10, 10, "%1.2f");
    const char* fg = "PostEffect|AddFog";
    DebugMenuAddToggle(fg, "YFog", &AddFogParameter.bYFog);
    DebugMenuAddAdjustB(fg, "Distance Start", &AddFogParameter.FogStart, 1, 0, 10000, "%5.0f");
    DebugMenuAddAdjustB(fg, "Distance Mid", &AddFogParameter.FogChange, 1, 0, 10000, "%5.0f");
    DebugMenuAddAdjustB(fg, "Distance End", &AddFogParameter.FogEnd, 1, 0, 10000, "%5.0f");
    DebugMenuAddAdjustB(fg, "Rate Start", &AddFogParameter.StartRate, 0.01f, 0, 1, "%1.2f");
    DebugMenuAddAdjustB(fg, "Rate Mid", &AddFogParameter.ChangeRate, 0.01f, 0, 1, "%1.2f");
    DebugMenuAddAdjustB(fg, "Rate End", &AddFogParameter.EndRate, 0.01f, 0, 1, "%1.2f");
    DebugMenuAddAdjustB(fg, "R", &AddFogParameter.FogColorR, 0.01f, 0, 1, "%1.2f");
    DebugMenuAddAdjustB(fg, "G", &AddFogParameter.FogColorG, 0.01f, 0, 1, "%1.2f");
    DebugMenuAddAdjustB(fg, "B", &AddFogParameter.FogColorB, 0.01f, 0, 1, "%1.2f");
}

// ---- [task steps] ------------------------------------------------------------------
void CPEffectMgr::Main()
{
#if PX_DEBUG
    // Copies values edited in the menu to the programs' slots. Post sets the flag, so a type
    // switched on in the menu has this effect from the next Main step.
    if (PEffectDebugEnable) Reapply();
#endif
    StartCurrentEffect();
    FadeStep();
}

void CPEffectMgr::Post()
{
#if PX_DEBUG
    // The menu toggles write m_eachActive directly, so this scan is where a type switched on there
    // gets Active set. It does not tell who switched the type on, and it only sets the two flags;
    // ClearDebugEnable resets the debug one.
    for (PxBool on : m_eachActive) {
        if (on) {
            PEffectDebugEnable = 1;
            Active = 1;
            break;
        }
    }
#endif
}

void CPEffectMgr::Draw()
{
    if (!Active) return;
    // Counts down to 1, which tells GetOutputEnv that the type is the last and must write the
    // output. m_drawNum counts passes, not types, and indexes drawEnvTbl.
    PxSint32 activeNum = Get_ActiveNum();
    m_drawNum = 0;
    for (PxSint32 i = 0; i < PEFFECT_TYPE_MAX; ++i) {
        const auto t = POSTEFFECT_EFFECT_TYPE_ENUM(i);
        if (!IsDrawable(t)) continue;
        // More types can be on than fit in the chain. Get_ActiveNum counted only the leading ones
        // that fit, and drawing ends after the same number.
        if (activeNum <= 0) return;
        const PxSint32 in = GetInputEnv(activeNum, m_drawNum);
        const PxSint32 out = GetOutputEnv(t, activeNum, m_drawNum);
        switch (t) {
        case PEFFECT_TYPE_BUMP: Draw_Bump(in, out); break;
        case PEFFECT_TYPE_BLUR:
        case PEFFECT_TYPE_BLUR2:
        case PEFFECT_TYPE_BLUR3:
        case PEFFECT_TYPE_BLUR4: Draw_Blur(t, in, out); break;
        case PEFFECT_TYPE_LIGHTSCATTERING: Draw_LightScattering(t, in, out); break;
        case PEFFECT_TYPE_FOG: Draw_Fog(in, out); break;
        case PEFFECT_TYPE_BACKBLUR: Draw_BackBlur(in, out); break;
        case PEFFECT_TYPE_DOF: Draw_DoF(in, out); break;
        default: Draw_1Pass(t, in, out); break;
        }
        // Moves on by passes so the next type reads what this one wrote. With Blur and then
        // AddFog, Blur reads 5 and writes 10 by way of 9; the count becomes 2, and AddFog reads 10
        // and writes the output.
        m_drawNum += GetPassNum(t);
        --activeNum;
    }
    // Kept after the drawers have run, so that Draw_BackBlur still finds the previous drawn
    // frame's matrix. It does not depend on the back blur being on, so the effect has a recent
    // matrix when it starts.
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (DvCamera* cam = game ? game->GetCamera() : nullptr) {
        if (const PxMatrix* m = cam->GetMatrix()) BackBlurPreView = *m;
    }
}

// ---- [chain] -----------------------------------------------------------------------
PxBool CPEffectMgr::IsDrawable(POSTEFFECT_EFFECT_TYPE_ENUM type) const
{
    // The range test must come first, as it guards both table accesses.
    if (!ValidType(type) || !m_eachActive[type]) return PX_FALSE;
    for (PxSint32 p : kTypes[type].program)
        if (p >= 0 && Shader[p]._shader_program_no <= 0) return PX_FALSE;
    return PX_TRUE;
}

// Counts how many drawable types, taken in enum order, fit into five passes, the number of targets
// that follow the source in drawEnvTbl.
PxSint32 CPEffectMgr::Get_ActiveNum()
{
    PxSint32 passes = 0, n = 0;
    for (PxSint32 i = 0; i < PEFFECT_TYPE_MAX; ++i) {
        const auto t = POSTEFFECT_EFFECT_TYPE_ENUM(i);
        if (!IsDrawable(t)) continue;
        // Stops at the first type that does not fit, even if a shorter one follows, because Draw
        // takes the leading n types without choosing. Blur, ColorCorrection and Depth of Field
        // need 2 + 1 + 3 = 6 passes, so the count is 2 and Depth of Field is not drawn.
        if (passes + GetPassNum(t) > 5) break;
        passes += GetPassNum(t);
        ++n;
    }
    return n;
}

// Must match the number of Batch calls in each type's drawer. Too low a number would let the next
// type read an intermediate picture.
PxSint32 CPEffectMgr::GetPassNum(POSTEFFECT_EFFECT_TYPE_ENUM type)
{
    PX_ASSERT(type >= 0 && type < PEFFECT_TYPE_MAX);
    switch (type) {
    case PEFFECT_TYPE_BUMP:
    case PEFFECT_TYPE_BLUR:
    case PEFFECT_TYPE_BLUR2:
    case PEFFECT_TYPE_BLUR3:
    case PEFFECT_TYPE_BLUR4: return 2;
    case PEFFECT_TYPE_DOF: return 3;
    default: return 1;
    }
}

PxSint32 CPEffectMgr::GetInputEnv(PxSint32, PxSint32 drawNum)
{
    // Index 5 is refused because a type starting there would have no target left to write to.
    return drawNum >= 0 && drawNum <= 4 ? drawEnvTbl[drawNum] : -1;
}

PxSint32 CPEffectMgr::GetOutputEnv(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 activeNum, PxSint32 drawNum)
{
    const PxSint32 n = GetPassNum(type);
    // A type needs all its passes to end within the table. The -1 makes the drawers return without
    // drawing.
    if (drawNum < 0 || drawNum + n > 5) return -1;
    // The last type goes straight to the output whatever its position, so a single one-pass effect
    // skips 9 to 12 altogether.
    return activeNum == 1 ? ENV_ID_POSTEFFECT_OUT : drawEnvTbl[drawNum + n];
}

// ---- [drawers] ---------------------------------------------------------------------
void CPEffectMgr::Batch(PxSint32 target, PxSint32 source, PxSint32 program, DvTextureSurface* const* extra,
                        PxSint32 extraNum, const DvTextureVertex* vtx, PxSint32 count, bool common, bool texelCopy)
{
    DvEnv* env = EnvMgr_SetEnv(target);
    if (!env) return;
    // Draw_LightScattering passes false, because it has set up a camera for the target that the
    // unit matrix would replace.
    if (common) {
        env->SetSortGroup(0xFFFF);
        env->SetCurrentMatrix(&PX_UNIT_MATRIX);
    }
    DvPrimitiveBegin();
    DvPrimitiveSetTextureClampMode(ZT_TEXTURE_CLAMP_MODE_UV);
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_SHADER, true);
    DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(source, 0));
    // Passes the address of the slot, so any uniform value for this draw must be written to
    // Shader[program] before Batch is called.
    DvPrimitiveSetShader(&Shader[program]);
    if (extraNum > 0) {
        DvPrimitiveSetTextureMultiNum(extraNum);
        // The position in extra is the texture's index for the program, so each drawer's order has
        // to suit its program.
        for (PxSint32 k = 0; k < extraNum; ++k) DvPrimitiveSetTextureSurfaceMulti(extra[k], k);
    }
    DvPrimitiveSetTexelCopy(texelCopy);
    DvPrimitiveSetTextureVertex(vtx, count, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// True only if the source texture, the quad and the target's screen have the same size, so that
// each pixel falls on one texel. A 1280x720 source on a 1920x1080 display gives false, as does an
// absent texture or screen.
bool CPEffectMgr::IsTexelForPixel(PxSint32 target, PxSint32 source) const
{
    const DvTextureSurface* tex = EnvMgr_GetRenderTex(source, 0);
    const DvEnv* env = EnvMgr_GetEnvPtr(target);
    const DvScreen* screen = env ? env->GetScreen() : nullptr;
    if (!tex || !screen) return false;
    const PxFloat32 w = tVtx2[3].x, h = tVtx2[3].y;
    return PxFloat32(_dvRenderTargetSurfaceWidth(tex)) == w && PxFloat32(_dvRenderTargetSurfaceHeight(tex)) == h &&
           screen->GetWidth() == w && screen->GetHeight() == h;
}

void CPEffectMgr::Draw_1Pass(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 inputEnv, PxSint32 outputEnv)
{
    if (outputEnv < 0 || !ValidType(type)) return;
    // The colour programs (monochrome, sepia, colour correction, solarization,
    // posterization) read only their own pixel's texel.
    const PxSint32 program = kTypes[type].program[0];
    // Relies on the colour programs being the first five names in PEffectProgramName. Another
    // program moved into that range would be drawn as a texel copy even if it reads neighbouring
    // texels.
    const bool ownTexel = program >= 0 && program <= 4;
    Batch(outputEnv, inputEnv, program, nullptr, 0, tVtx2, 4, true, ownTexel && IsTexelForPixel(outputEnv, inputEnv));
    // Every one-pass program writes alpha 1 over the whole display.
    if (outputEnv == ENV_ID_POSTEFFECT_OUT) EnvMgr_SetGameScreenCovered();
}

void CPEffectMgr::Draw_Blur(POSTEFFECT_EFFECT_TYPE_ENUM type, PxSint32 inputEnv, PxSint32 outputEnv)
{
    // The range test needs the four blur types to stay next to each other in the enum.
    if (type < PEFFECT_TYPE_BLUR || type > PEFFECT_TYPE_BLUR4) {
        PX_TRAP();
        return;
    }
    if (outputEnv < 0) return;
    // The horizontal pass goes to the environment just before the output and the vertical pass
    // reads it from there. For a blur in mid-chain that reads 9 and writes 11, that is 10, which
    // its two counted passes keep free.
    Batch(outputEnv - 1, inputEnv, kTypes[type].program[0], nullptr, 0, tVtx2, 4, true);
    Batch(outputEnv, outputEnv - 1, kTypes[type].program[1], nullptr, 0, tVtx, 4, true);
}

void CPEffectMgr::Draw_DoF(PxSint32 inputEnv, PxSint32 outputEnv)
{
    if (outputEnv < 0) return;
    // Blurs the picture in two steps with the programs of PEFFECT_TYPE_BLUR. The three counted
    // passes keep both intermediate targets clear of inputEnv: with input 9 and output 12 they are
    // 10 and 11.
    Batch(outputEnv - 2, inputEnv, 5, nullptr, 0, tVtx2, 4, true);
    Batch(outputEnv - 1, outputEnv - 2, 6, nullptr, 0, tVtx, 4, true);
    DvTextureSurface* const extra[2] = {EnvMgr_GetRenderDepth(ENV_ID_GAME, 0), EnvMgr_GetRenderTex(outputEnv - 1, 0)};
    // Reads the sharp input a second time, with the depth and the blurred copy as extra textures,
    // so the input must still be intact here.
    Batch(outputEnv, inputEnv, 13, extra, 2, tVtx2, 4, true);
}

void CPEffectMgr::Draw_Bump(PxSint32 inputEnv, PxSint32 outputEnv)
{
    if (outputEnv < 0) return;
    Batch(outputEnv - 1, inputEnv, 21, nullptr, 0, tVtx2, 4, true);
    // The embossed picture comes first and the depth second, the reverse of Draw_DoF, where depth
    // leads.
    DvTextureSurface* const extra[2] = {EnvMgr_GetRenderTex(outputEnv - 1, 0), EnvMgr_GetRenderDepth(ENV_ID_GAME, 0)};
    Batch(outputEnv, inputEnv, 24, extra, 2, tVtx2, 4, true);
}

void CPEffectMgr::Draw_Fog(PxSint32 inputEnv, PxSint32 outputEnv)
{
    if (outputEnv < 0) return;
    DvTextureSurface* const extra[1] = {EnvMgr_GetRenderDepth(ENV_ID_GAME, 0)};
    Batch(outputEnv, inputEnv, 28, extra, 1, tVtx2, 4, true);
}

void CPEffectMgr::Draw_BackBlur(PxSint32 inputEnv, PxSint32 outputEnv)
{
    if (outputEnv < 0) return;
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    DvCamera* cam = game ? game->GetCamera() : nullptr;
    // Without a camera matrix the slots keep the values of an earlier frame and the pass is still
    // drawn.
    if (cam && cam->GetMatrix()) {
        PxMatrix inv, m;
        PxMatrixInvert(inv, *cam->GetMatrix());
        // Combines the previous frame's matrix with the inverse of the current one, which leaves
        // only the camera's movement between the two. A camera that stands still gives the unit
        // matrix.
        PxMatrixMul(m, BackBlurPreView, inv);
        // Takes the first three of every four matrix elements and packs them into slots 0 to 11,
        // so slot 3 holds element 4. Near and far go to 13 and 14; slot 12 is not written here.
        static const int kElem[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
        for (int k = 0; k < 12; ++k) Shader[27]._uniform_value_argf[k] = m.m[kElem[k]];
        Shader[27]._uniform_value_argf[13] = cam->GetQNZNear();
        Shader[27]._uniform_value_argf[14] = cam->GetQNZFar();
    }
    DvTextureSurface* depth = EnvMgr_GetRenderDepth(ENV_ID_GAME, 0);
    // Name 0 means there is no GL texture, so no state is set for it.
    if (const PxUint32 name = _dvRenderTargetSurfaceName(depth)) {
        glBindTexture(GL_TEXTURE_2D, name);
        // Nearest filtering returns a stored depth and not a mix of two surfaces at an edge. With
        // the compare mode off and luminance as the depth mode, the program reads the depth itself
        // in red, green and blue.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        // The settings belong to the texture object and remain after it is unbound.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    DvTextureSurface* const extra[1] = {depth};
    Batch(outputEnv, inputEnv, 27, extra, 1, tVtx2, 4, true);
}

void CPEffectMgr::Draw_LightScattering(POSTEFFECT_EFFECT_TYPE_ENUM, PxSint32 inputEnv, PxSint32 outputEnv)
{
    if (outputEnv < 0) return;
    DvEnv* env = EnvMgr_SetEnv(outputEnv);
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (!env) return;
    // The grid is drawn with the game's view, so the target's camera has to be brought up to date
    // before the environment is set.
    if (env->GetCamera() && game && game->GetCamera()) env->GetCamera()->CopyCamera(game->GetCamera());
    CamMgr_SetCam(env, 13);
    DvEnvSet(env);
    DvTextureSurface* const extra[1] = {EnvMgr_GetRenderDepth(ENV_ID_GAME, 0)};
    // False keeps the camera set up above; the count covers the whole grid in tVtx3.
    Batch(outputEnv, inputEnv, 26, extra, 1, tVtx3, 6912, false);
}

// ---- [switching] -------------------------------------------------------------------
void CPEffectMgr::ChangeEffect(POSTEFFECT_EFFECT_TYPE_ENUM type)
{
    if (!ValidType(type)) return;
    // Records the type as the current one and switches it on. Other types that are on stay on, so
    // this adds to the chain and does not replace it.
    EffectType = type;
    Fade = 0;
    StartEachEffect(type);
}

void CPEffectMgr::StartEachEffect(POSTEFFECT_EFFECT_TYPE_ENUM type)
{
    // Only sets the flag. Draw shows the type once Active is set, its programs are built and it
    // fits in the chain.
    if (ValidType(type)) m_eachActive[type] = 1;
}

void CPEffectMgr::EndEachEffect(POSTEFFECT_EFFECT_TYPE_ENUM type)
{
    if (ValidType(type)) m_eachActive[type] = 0;
}

// Tells whether the type is switched on, not whether it is drawn: one with a failed program still
// reports true.
PxBool CPEffectMgr::IsStartedEachEffect(POSTEFFECT_EFFECT_TYPE_ENUM type) const
{
    return ValidType(type) ? m_eachActive[type] : PX_FALSE;
}

void CPEffectMgr::EndAllEffect()
{
    for (PxBool& on : m_eachActive) on = 0;
}

void CPEffectMgr::ClearDebugEnable()
{
    // The types have to go off together with the flag, since in a debug build Post would set it
    // again for any type left on.
    EndAllEffect();
    PEffectDebugEnable = 0;
}

// The unused pointer gives it the form of a debug menu command. The glare calls run even when
// there is no manager.
void PEffectMgr_ClearAllEffect(void*)
{
    if (pEffectMgr) pEffectMgr->ClearDebugEnable();
    GlareMgr_Off();
    GlareMgr_ToneGlareOff();
}

// Meant to be called repeatedly, with drawing in between: each call switches on one of the four
// targets and returns the progress before it. The results run 0, 25, 50, 75 and then 100, where
// nothing is switched on any more.
PxSint32 PEffectMgr_Prefetch()
{
    // Survives between calls and is not reset here. Once it reaches 4 it stays there, so further
    // calls return 100 and just switch the effects off.
    static PxSint32 g_prefetchEffectId = 0;
    static const POSTEFFECT_EFFECT_TYPE_ENUM PrefetchTargets[] = {PEFFECT_TYPE_DOF, PEFFECT_TYPE_FOG,
                                                                  PEFFECT_TYPE_BACKBLUR, PEFFECT_TYPE_COLORCORRECTION};
    constexpr PxSint32 PrefetchTargetsNum = 4;
    // Ends the previous call's effect first, so the targets are drawn one at a time.
    PEffectMgr_OffAll();
    if (g_prefetchEffectId < PrefetchTargetsNum) PEffectMgr_OnEach(PrefetchTargets[g_prefetchEffectId]);
    const PxSint32 r = g_prefetchEffectId * 25;
    if (r < 100) ++g_prefetchEffectId;
    return r;
}
