// The fog manager and its facade.
#include "FogMgr.h"

#include "DvEnv.h"
#include "DvSystem.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LightMgr.h"
#include "LightingPeers.h"
#include "PxNumber.h"

// Sets the distance fog of the game environment, either at once or blended over a given length.
// The FogMgr functions forward to the single CFogMgr, whose FogSet applies a fog directly or
// records old and new values for Main to blend on later frames. What is applied is also copied to
// the debug variables, which Main can apply in turn when the debug switch is on. Without a manager
// or an environment the calls do nothing, and those that return a value give 0.
CFogMgr* pFogMgr = nullptr;

// The first flag lets the menu's values override the fog every frame; the second says whether that
// fog is on. Distances are negative, with far below near.
PxBool    g_DebugFog_DebugEnable = 0, g_DebugFog_Enable = 1;
PxFloat32 g_DebugFog_Near = -10.0f, g_DebugFog_Far = -300.0f;
PxFloat32 g_DebugFog_R = 0.0f, g_DebugFog_G = 0.0f, g_DebugFog_B = 0.0f;

namespace {

// Looked up on every use and not kept, and callers test the result for null.
DvEnv* GamePass() { return EnvMgr_GetEnvPtr(ENV_ID_GAME); }

void Apply(DvEnv* env, const FOG_PARAM& f)
{
    env->EnableFog();
    env->SetFogParam(f.fog_near, f.fog_far, 0.0f, 1.0f);
    const DvColorReal c(f.fog_r, f.fog_g, f.fog_b, 0.0f);
    env->SetFogColorReal(&c);
    // The background takes the fog colour, so what is fully fogged blends into it.
    DvSystemSetBackColor(c);
}

// Keeps the menu variables equal to the fog in use, so turning the debug switch on starts from the
// present look. Enable becomes 1 because Apply has just turned the fog on.
void Mirror(const FOG_PARAM& f)
{
    g_DebugFog_Enable = 1;
    g_DebugFog_Near = f.fog_near, g_DebugFog_Far = f.fog_far;
    g_DebugFog_R = f.fog_r, g_DebugFog_G = f.fog_g, g_DebugFog_B = f.fog_b;
}

#if PX_DEBUG
void DebugTest(void*) { FogMgr_FogSet(1.0f, 0.0f, 0.0f, -1.0f, -100.0f, 1, 120.0f); }
#endif

}  // namespace

CFogMgr::CFogMgr(VlTask* parent) : VlTask(parent)
{
    pFogMgr = this;
#if PX_DEBUG
    // The menu and each of its functions may be absent, so each is tested. The items hold
    // addresses of globals, not of this object.
    if (const LightMgrDebugMenu* m = LightMgr_GetDebugMenu()) {
        if (m->addToggle) {
            m->addToggle("Fog", "SetDebugFog", &g_DebugFog_DebugEnable);
            m->addToggle("Fog", "Switch", &g_DebugFog_Enable);
        }
        if (m->addAdjustF) {
            m->addAdjustF("Fog", "Near", &g_DebugFog_Near, 1.0f, -10000.0f, 0.0f, "%.3f");
            m->addAdjustF("Fog", "Far", &g_DebugFog_Far, 1.0f, -10000.0f, 0.0f, "%.3f");
            m->addAdjustF("Fog", "R", &g_DebugFog_R, 0.01f, 0.0f, 1.0f, "%.3f");
            m->addAdjustF("Fog", "G", &g_DebugFog_G, 0.01f, 0.0f, 1.0f, "%.3f");
            m->addAdjustF("Fog", "B", &g_DebugFog_B, 0.01f, 0.0f, 1.0f, "%.3f");
        }
        if (m->addCommand) m->addCommand("Fog", "DebugTest", DebugTest, nullptr);
    }
#endif
}

CFogMgr::~CFogMgr()
{
#if PX_DEBUG
    if (const LightMgrDebugMenu* m = LightMgr_GetDebugMenu(); m && m->remove) m->remove("Fog");
#endif
    if (pFogMgr == this) pFogMgr = nullptr;
}

PxBool CFogMgr::FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fog_near, PxFloat32 fog_far,
                       PxBool interp_flag, PxFloat32 interp_frame)
{
    DvEnv* env = GamePass();
    if (!env) return 0;
    // A fog whose numbers are not all finite is refused: no blend from it
    // would ever land again.
    if (!PxAllFinite(r, g, b, fog_near, fog_far)) return 0;
    const FOG_PARAM target = {r, g, b, fog_near, fog_far};
    // Blending needs a visible fog to start from; with fog off, the target is applied at once even
    // if interp_flag is set.
    if (interp_flag && env->GetFogEnable()) {
        m_InterpFlag = 1;
        m_InterpFrame = m_InterpFrameMax = interp_frame;
        m_InterpFogSetNew = target;
        const DvColorReal old(env->GetFogColor());
        // The start is read from the environment, so a call in the middle of a blend goes on from
        // the fog now shown.
        m_InterpFogSetOld = {old.r, old.g, old.b, env->GetFogParamNear(), env->GetFogParamFar()};
        return 1;
    }
    Apply(env, target);
    m_InterpFlag = 0;
    Mirror(target);
    return 1;
}

void CFogMgr::Main()
{
    DvEnv* env = GamePass();
    if (!env) return;
    if (g_DebugFog_DebugEnable) {
        if (g_DebugFog_Enable)
            Apply(env, {g_DebugFog_R, g_DebugFog_G, g_DebugFog_B, g_DebugFog_Near, g_DebugFog_Far});
        else
            env->DisableFog();
    }
    // A blend does not count down while the fog is disabled; it resumes where it stopped once fog
    // is enabled again.
    if (!m_InterpFlag || !env->GetFogEnable()) return;
    m_InterpFrame -= FrameRateMgr_GetDiffByVcntPerSkips();
    // A length of 0 or less (or not a number) ends at once on the target.
    PxFloat32 rate = m_InterpFrameMax > 0.0f ? m_InterpFrame / m_InterpFrameMax : 0.0f;
    // The rate is the share of the old fog still left, from 1 down to 0. With 90 of 120 left it is
    // 0.75, so near going from -10 to -50 is -7.5 - 12.5 = -20. The negated test also catches a
    // rate that is not a number.
    if (!(rate > 0.0f)) {
        rate = 0.0f;
        m_InterpFlag = 0;
    }
    const FOG_PARAM& o = m_InterpFogSetOld;
    const FOG_PARAM& n = m_InterpFogSetNew;
    auto mix = [rate](PxFloat32 a, PxFloat32 b) { return a * rate + (1.0f - rate) * b; };
    const FOG_PARAM now = {mix(o.fog_r, n.fog_r), mix(o.fog_g, n.fog_g), mix(o.fog_b, n.fog_b),
                           mix(o.fog_near, n.fog_near), mix(o.fog_far, n.fog_far)};
    Apply(env, now);
    Mirror(now);
}

PxBool CFogMgr::FogOff()
{
    DvEnv* env = GamePass();
    if (!env) return 0;
    env->DisableFog();
    // Drops the blend for good, whereas SetFogEnable(0) only pauses it.
    m_InterpFlag = 0;
    g_DebugFog_Enable = 0;
    return 1;
}

void CFogMgr::SetFogEnable(PxBool flag)
{
    if (DvEnv* env = GamePass()) {
        env->SetFogEnable(flag);
        g_DebugFog_Enable = flag;
    }
}

PxBool CFogMgr::GetFogEnable()
{
    DvEnv* env = GamePass();
    return env ? env->GetFogEnable() : 0;
}

void new_FogMgr(VlTask* parent) { new CFogMgr(parent); }
PxBool FogMgr_FogSet(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 fog_near, PxFloat32 fog_far, PxBool interp_flag,
                     PxFloat32 interp_frame)
{
    return pFogMgr ? pFogMgr->FogSet(r, g, b, fog_near, fog_far, interp_flag, interp_frame) : 0;
}
PxBool FogMgr_FogOff() { return pFogMgr ? pFogMgr->FogOff() : 0; }
void   FogMgr_SetFogEnable(PxBool flag)
{
    if (pFogMgr) pFogMgr->SetFogEnable(flag);
}
PxBool FogMgr_GetFogEnable() { return pFogMgr ? pFogMgr->GetFogEnable() : 0; }

void FogMgr_RegisterPeers()
{
    // Static, so the pointer handed over stays valid. The functions test pFogMgr on each call, so
    // registering before the manager exists is fine; the lambda drops FogSet's result.
    static const LightingPeer::FogMgrFuncs funcs = {
        FogMgr_SetFogEnable,
        [](PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 n, PxFloat32 f, PxBool i, PxFloat32 fr) {
            FogMgr_FogSet(r, g, b, n, f, i, fr);
        },
        FogMgr_GetFogEnable,
    };
    LightingPeer::SetFogMgr(&funcs);
}
