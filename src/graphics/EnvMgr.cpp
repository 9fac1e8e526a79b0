// The render pass manager.
// Sections: [pass table] [elements] [manager] [rendering] [targets]
//           [full-screen drawing] [facade]
#include "EnvMgr.h"
#include "DebugMenuFacade.h"
#include "DvTextureSystem.h"
#include "DynamicEnvmapMgr.h"
#include "EnvMgrDebug.h"
#include "FrameTrace.h"
#include "JvsMgr.h"

#include "SysRenderPass.h"
#include "DvEnv.h"
#include "DvEnvEntryModel.h"
#include "DvNotify.h"
#include "DvQnObjectSwitch.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "DvTexture.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"
#include "PxError.h"
#include "PxTimer.h"
#include "QmkDataTransfer.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "System/qnSystemGL.h"
#include "ZtMath.h"
#include "fnr/npFactory.h"
#include "ls/LSMgr.h"

// ---- [pass table] -----------------------------------------------------------------
const ENV_TABLE_ROW renderEnvTable[ENV_ID_MAX] = {
    {"RenderTex0", 2048, 0xF5000000, 0},       {"RenderTex1", 2048, 0xF5000000, 0},
    {"RenderShadow0", 2048, 0, 0xF8000000},    {"RenderShadow1", 2048, 0, 0xF8000000},
    {"GamePre", 2048, 0xF5000000, 0},          {"Game", 2048, 0xF5000000, 0},
    {"GameParticle", 2048, 0xF5000004, 0xF7000000}, {"GameEffect", 2048, 0xF5000000, 0},
    {"GamePost", 2048, 0xF5000000, 0},
    {"PEffect1", 16, 0xF5000000, 0},           {"PEffect2", 16, 0xF5000000, 0},
    {"PEffect3", 16, 0xF5000000, 0},           {"PEffect4", 16, 0xF5000000, 0},
    {"PEffect5", 16, 0xF5000000, 0},
    {"Glare1", 16, 0xF5000000, 0},             {"Glare2", 16, 0xF5000000, 0},
    {"Glare3", 16, 0xF5000000, 0},             {"Glare4", 16, 0xF5000000, 0},
    {"Bloom1", 16, 0xF5000004, 0},
    {"BloomH1", 16, 0xF5000004, 0},            {"BloomV1", 16, 0xF5000004, 0},
    {"BloomH2", 16, 0xF5000004, 0},            {"BloomV2", 16, 0xF5000004, 0},
    {"BloomH3", 16, 0xF5000004, 0},            {"BloomV3", 16, 0xF5000004, 0},
    {"BloomH4", 16, 0xF5000004, 0},            {"BloomV4", 16, 0xF5000004, 0},
    {"BloomH5", 16, 0xF5000004, 0},            {"BloomV5", 16, 0xF5000004, 0},
    {"BloomCompose", 16, 0xF5000004, 0},       {"BloomDraw", 16, 0xF5000004, 0},
    {"GamePostMark", 2048, 0xF5000000, 0},     {"GameSpr", 2048, 0xF5000000, 0},
    {"UIEnv", 4096, 0xF5000000, 0},            {"DbgColl", 4096, 0xF5000000, 0},
    {"DebugEnv", 4096, 0xF5000000, 0},
};

CEnvMgr*       g_EnvMgr = nullptr;
// Mask type 2 picks entry 0 of debugEnvMaskTable, the menu's "NONE", and the other zeros leave
// node display, surface mode and vectors off. The debug build of RenderOne reads these for each
// pass it renders.
DEBUG_ENV_DRAW gDebugEnvDraw = {2, 0, 0, 0};
// Indexed by gDebugEnvDraw.maskType, in the order of the labels in EnvMgrSetDebugMenu:
// "TRANSPARENT" gives 2, "OPAQUE" 5, "NONE" 0. Reordering one list means reordering the other.
const PxUint32 debugEnvMaskTable[3] = {2, 5, 0};
PxBool         g_DispMeasure = 0;
PxBool         g_debugPerf = 0;

namespace {
// Stays empty until EnvMgrSetSurfaceOps or EnvMgrInit fills it. Until then MakeSurface answers
// null.
EnvMgrSurfaceOps s_surfaces = {nullptr, nullptr};

// InitGameScreenMag uses these instead of the pass table: the "Game" row has depth code 0, yet
// pass 5 needs a depth surface.
constexpr PxUint32 kColourTex = 0xF5000000, kDepthTex = 0xF7000000;

// A format code of 0 means the pass has no such target and gives null. The row "RenderShadow0" has
// colour 0, for example, so it gets a depth surface and no colour one.
DvTextureSurface* MakeSurface(PxUint32 w, PxUint32 h, PxUint32 code)
{
    return code && s_surfaces.create ? s_surfaces.create(w, h, code) : nullptr;
}

// Takes the pointer by reference and clears it, so releasing the same field again does nothing.
// The manager's destructor relies on this, because the element destructors run over the same
// fields after it.
void Release(DvTextureSurface*& s)
{
    if (s && s_surfaces.destroy) s_surfaces.destroy(s);
    s = nullptr;
}

bool ValidId(int id) { return id >= 0 && id < ENV_ID_MAX; }
}  // namespace

// Copies the operations, so the caller's struct need not outlive the call. Null empties them, and
// the next EnvMgrInit then installs the texture classes. A surface is destroyed by whatever
// operations are set at that time, so change them only while no surface is alive.
void EnvMgrSetSurfaceOps(const EnvMgrSurfaceOps* ops) { s_surfaces = ops ? *ops : EnvMgrSurfaceOps{nullptr, nullptr}; }

DvTextureSurface* EnvMgr_CreateSurface(PxUint32 width, PxUint32 height, PxUint32 format)
{
    return MakeSurface(width, height, format);
}

// The pointer is passed by value, so only this copy is cleared. The caller must drop its own.
void EnvMgr_DestroySurface(DvTextureSurface* surface) { Release(surface); }

// ---- [elements] -------------------------------------------------------------------
CEnvElement::~CEnvElement()
{
    // For the manager's own elements the pointers are already null here, since ~CEnvMgr releases
    // and clears them first. This destructor does real work only for an element destroyed in some
    // other way.
    delete m_pEnv;
    for (DvTextureSurface*& s : m_ptsRenderTex) Release(s);
    for (DvTextureSurface*& s : m_ptsRenderDepth) Release(s);
    Release(m_ptsRenderCopyTex);
    Release(m_ptsRenderCopyDepth);
    delete m_pFBO;
}

// ---- [manager] --------------------------------------------------------------------
CEnvMgr::CEnvMgr() : m_CurrEnv(5), m_bAfterCopy(0), m_bGameScreenCovered(0), m_Curtain{0, 0}, m_CurrentRenderEnv(-1), m_RenderPerf{},
                     m_StackPointer(0), m_Stack{}
{
    // Only the environments are made here. Targets and framebuffer objects come later, from
    // SetRenderTex, SetRenderCopyTex and InitGameScreenMag.
    for (int id = 0; id < ENV_ID_MAX; ++id) m_Env[id].m_pEnv = new DvEnv(renderEnvTable[id].entries);
    // Matches the initial m_CurrEnv of 5. The two must name the same pass, as they do after
    // SetEnv.
    DvEnvSet(m_Env[ENV_ID_GAME].m_pEnv);
    // Passes 2 and 3 draw the shadow maps and pass 5 is the one set to use them, which works
    // because RenderEnv(-1) goes through the passes in id order.
    m_Env[ENV_ID_SHADOW0].m_pEnv->SetQmkDrawShadowMap(PX_TRUE);
    m_Env[ENV_ID_SHADOW1].m_pEnv->SetQmkDrawShadowMap(PX_TRUE);
    m_Env[ENV_ID_GAME].m_pEnv->SetQmkMapShadowMap(1);
}

CEnvMgr::~CEnvMgr()
{
    // The current environment is one of those about to be deleted, so it is unset first.
    DvEnvSet(nullptr);
    // Elements go from pass 35 down to pass 0.
    for (int id = ENV_ID_MAX - 1; id >= 0; --id) {
        // Going downwards, pass 7's framebuffer object is deleted before the colour texture of
        // pass 5 that it draws into.
        CEnvElement& e = m_Env[id];
        delete e.m_pEnv;
        // Must be cleared: the destructors of the m_Env elements run after this body and would
        // delete the same environment again.
        e.m_pEnv = nullptr;
        for (DvTextureSurface*& s : e.m_ptsRenderTex) Release(s);
        for (DvTextureSurface*& s : e.m_ptsRenderDepth) Release(s);
        Release(e.m_ptsRenderCopyTex);
        Release(e.m_ptsRenderCopyDepth);
        delete e.m_pFBO;
        e.m_pFBO = nullptr;
    }
}

DvEnv* CEnvMgr::SetEnv(int id)
{
    // A bad id returns null and leaves the current environment as it was, so a caller that ignores
    // the result keeps adding to the previous pass.
    if (!ValidId(id) || !m_Env[id].m_pEnv) return nullptr;
    DvEnvSet(m_Env[id].m_pEnv);
    m_CurrEnv = id;
    return m_Env[id].m_pEnv;
}

DvEnv* CEnvMgr::GetEnvPtr(int id)
{
    // Answers the environment set through DvEnvSet, not m_Env[m_CurrEnv]. The two differ if other
    // code calls DvEnvSet directly.
    if (id < 0) return DvEnvGet();
    return id < ENV_ID_MAX ? m_Env[id].m_pEnv : nullptr;
}

QmkEnv* CEnvMgr::GetQmkEnvPtr(int id)
{
    DvEnv* env = GetEnvPtr(id);
    return env ? env->GetQmkEnv() : nullptr;
}

void CEnvMgr::SetQmkCamera(int id)
{
    if (id < 0) {
        for (int i = 0; i < ENV_ID_MAX; ++i) SetQmkCamera(i);
        return;
    }
    if (id < ENV_ID_MAX && m_Env[id].m_pEnv) m_Env[id].m_pEnv->SetQmkCamera();
}

DvFBOFrameBuffer* CEnvMgr::GetFBOPtr(int id) { return ValidId(id) ? m_Env[id].m_pFBO : nullptr; }

DvTextureSurface* CEnvMgr::GetRenderTex(int id, int pingpong)
{
    // Only the lowest bit counts: 0 and 2 give slot 0, 1 and 3 give slot 1, so a running frame
    // counter can be passed as it is.
    return ValidId(id) ? m_Env[id].m_ptsRenderTex[pingpong & 1] : nullptr;
}

DvTextureSurface* CEnvMgr::GetRenderDepth(int id, int pingpong)
{
    return ValidId(id) ? m_Env[id].m_ptsRenderDepth[pingpong & 1] : nullptr;
}

DvTextureSurface* CEnvMgr::GetRenderCopyTex(int id) { return ValidId(id) ? m_Env[id].m_ptsRenderCopyTex : nullptr; }

DvTextureSurface* CEnvMgr::GetRenderCopyDepth(int id) { return ValidId(id) ? m_Env[id].m_ptsRenderCopyDepth : nullptr; }

// A pass renders only when it has both a camera and a screen. The number of entries plays no part,
// so an empty pass still reaches DvEnv::Render and can clear its targets.
PxBool CEnvMgr::IsEnableRender(int id)
{
    if (!ValidId(id)) return PX_FALSE;
    DvEnv* env = m_Env[id].m_pEnv;
    return env && env->GetCamera() && env->GetScreen() ? PX_TRUE : PX_FALSE;
}

// ---- [rendering] ------------------------------------------------------------------
void CEnvMgr::RenderEnv(int id)
{
#if PX_DEBUG
    PX_ASSERT(m_StackPointer == 0);
#endif
    // The recursion runs the steps after passes 5 and 32 at their place in the sequence, so the
    // magnified game picture lies under everything that later passes draw to the display.
    if (id < 0) {
        for (int i = 0; i < ENV_ID_MAX; ++i) RenderEnv(i);
        return;
    }
    if (id >= ENV_ID_MAX) return;
    // Holds the id only while the pass and its follow-up steps run. It is -1 at all other times,
    // which is how GetCurrentRenderEnvID tells that nothing is being rendered.
    m_CurrentRenderEnv = id;
    const bool trace = FrameTrace_IsOn();
    // Read before rendering, so the trace reports the count the pass started with, whatever
    // rendering does to the entries.
    const PxUint32 entries = trace && m_Env[id].m_pEnv ? PxUint32(m_Env[id].m_pEnv->GetEntryNum()) : 0;
    if (trace) FrameTrace_BeginPass(id);
    if (id == ENV_ID_GAME) LSMgr_SetLightScattering();
    RenderOne(id);
    if (id == ENV_ID_GAME) {
        // The covering request has to be made before pass 5 renders. One made later in the frame
        // is still set at the next frame's pass 5 and counts there.
        if (!IsGameScreenHidden()) DrawGameScreenMag();
        m_bGameScreenCovered = 0;   // one request covers one frame
    }
    if (id == ENV_ID_SPRITE) {
        // The copy comes before the curtain, so the copied picture does not contain the curtain's
        // colour. Both requests clear themselves when served. Pass 33 renders later and therefore
        // draws over the curtain.
        if (m_bAfterCopy) AfterCopy();
        if (m_Curtain.bSwitch) DrawCurtain();
    }
#if PX_DEBUG
    if (id == ENV_ID_OVERLAY) DrawDebugRenderTex();
    if (id == ENV_ID_GAME && g_DispMeasure) EnvMgrDispMeasure();
#endif
    if (trace) FrameTrace_EndPass(id, entries);
    m_CurrentRenderEnv = -1;
}

// The post-effect output pass draws over the whole display this frame, with
// no target of its own: nothing the magnification draws can be seen.
bool CEnvMgr::IsGameScreenHidden() const
{
    // The request alone is not enough. Pass 13 must also have a camera, a screen and at least one
    // entry, and no target in slot 0; otherwise the game picture is drawn as usual, so that the
    // display is not left without it.
    const CEnvElement& out = m_Env[ENV_ID_POSTEFFECT_OUT];
    return m_bGameScreenCovered && out.m_pEnv && out.m_pEnv->GetCamera() && out.m_pEnv->GetScreen() &&
           out.m_pEnv->GetEntryNum() > 0 && !out.m_ptsRenderTex[0] && !out.m_ptsRenderDepth[0];
}

void CEnvMgr::RenderOne(int id)
{
    CEnvElement& e = m_Env[id];
    DvEnv* env = e.m_pEnv;
#if PX_DEBUG
    // Entry count and time are stored even when the pass is not enabled, so the figures of an
    // earlier frame never linger.
    m_RenderPerf[id].entry = env ? PxUint32(env->GetEntryNum()) : 0;
    const PxUint64 start = PxTimerGetCount(0);
#endif
    if (IsEnableRender(id)) {
#if PX_DEBUG
        PxUint32 keptMask = 0;
        // The debug pass draws with the mask already in force. For the others the previous mask is
        // kept and put back after the render.
        if (id != ENV_ID_DEBUG) keptMask = DvEnvSetDebugDrawTypeMask(debugEnvMaskTable[gDebugEnvDraw.maskType]);
        DvQnObjectSetCsFlag(~0x200u, gDebugEnvDraw.dispNode ? 0x200u : 0u);
        // The setting is shifted into the three bits of 0x7000: surface mode 5 becomes 0x5000. The
        // vector setting goes into 0x300 in the same way, so 3 becomes 0x300. The reset after the
        // render clears both fields at once with 0x7300.
        DvQnObjectSetDrawFlag(~QNF_DRAWOBJ(0x7000), QNF_DRAWOBJ(PxUint32(gDebugEnvDraw.modifySurface) << 12) & 0x7000);
        DvQnObjectSetDrawFlag(~QNF_DRAWOBJ(0x300), QNF_DRAWOBJ(PxUint32(gDebugEnvDraw.addVector) << 8) & 0x300);
#endif
        // The statistics and the model draw counters read after a pass are its own.
        DvQnResetObjectMeasureParam();
        DvDrawModel_ResetCullingInfo();
        // Slot 0 decides whether the pass draws off screen. Pass 7 has no colour texture of its
        // own after InitGameScreenMag and gets in here through its depth surface.
        if ((e.m_ptsRenderTex[0] || e.m_ptsRenderDepth[0]) && e.m_pFBO) {
            const bool bothColour = e.m_ptsRenderTex[0] && e.m_ptsRenderTex[1];
            const bool bothDepth = e.m_ptsRenderDepth[0] && e.m_ptsRenderDepth[1];
            // Flips only when a pair is complete. m_PingPong starts at 0, so the first render with
            // two textures goes to slot 1, the next to slot 0. Afterwards m_PingPong names the
            // slot just drawn, and 1 - m_PingPong the previous picture.
            if (bothColour || bothDepth) e.m_PingPong = 1 - e.m_PingPong;
            if (bothColour) e.m_pFBO->AttachTexture(DV_FBO_COLOR_ATTACHMENT0, e.m_ptsRenderTex[e.m_PingPong]);
            if (bothDepth) e.m_pFBO->AttachTexture(DV_FBO_DEPTH_ATTACHMENT, e.m_ptsRenderDepth[e.m_PingPong]);
            // Runs before pass 5's own entries, so the reflective materials drawn in them find
            // this frame's map. It borrows pass 5's framebuffer object, and is skipped when pass 5
            // has no target.
            if (id == ENV_ID_GAME) DynamicEnvmapMgr_RenderDynamicEnvmap();
            // Pass 6 gives false for both flags and pass 7 for the second one only. The copy
            // surfaces may be null, as for a pass that never had SetRenderCopyTex called.
            env->Render(e.m_pFBO, id == ENV_ID_SURROUND ? PX_FALSE : PX_TRUE,
                        id == ENV_ID_SURROUND || id == ENV_ID_PARTICLE ? PX_FALSE : PX_TRUE, e.m_ptsRenderCopyTex,
                        e.m_ptsRenderCopyDepth);
        } else {
            env->Render(PX_TRUE);
        }
#if PX_DEBUG
        if (id != ENV_ID_DEBUG) DvEnvSetDebugDrawTypeMask(keptMask);
        DvQnObjectSetCsFlag(~0x200u, 0);
        DvQnObjectSetDrawFlag(~QNF_DRAWOBJ(0x7300), 0);
#endif
    }
#if PX_DEBUG
    // Includes the dynamic environment map for pass 5, but not the magnification, the after-copy
    // or the curtain, which RenderEnv runs after this returns.
    m_RenderPerf[id].time = PxTimerGetCount(0) - start;
#endif
}

// ---- [targets] --------------------------------------------------------------------
PxBool CEnvMgr::SetRenderTex(int id, PxUint32 width, PxUint32 height, int pingpong)
{
    // Pass 5 is refused because InitGameScreenMag owns its targets. The answer is PX_TRUE here
    // too, so the result does not tell whether a target was made.
    if (id == ENV_ID_GAME || !ValidId(id)) return PX_TRUE;
    const int slot = pingpong & 1;
    // Releases what the slot held, so calling again with a new size replaces the surfaces.
    ClearRenderTex(id, slot, PX_FALSE);
    const ENV_TABLE_ROW& row = renderEnvTable[id];
    if (!row.colour && !row.depth) return PX_TRUE;
    CEnvElement& e = m_Env[id];
    e.m_ptsRenderTex[slot] = MakeSurface(width, height, row.colour);
    e.m_ptsRenderDepth[slot] = MakeSurface(width, height, row.depth);
    // The framebuffer object is made with the first target and then reused; a later call for
    // either slot only changes its attachments.
    if (e.m_pFBO) {
        e.m_pFBO->AttachTexture(DV_FBO_COLOR_ATTACHMENT0, e.m_ptsRenderTex[slot]);
        e.m_pFBO->AttachTexture(DV_FBO_DEPTH_ATTACHMENT, e.m_ptsRenderDepth[slot]);
    } else {
        e.m_pFBO = new DvFBOFrameBuffer(e.m_ptsRenderTex[slot], e.m_ptsRenderDepth[slot], nullptr);
    }
    // An empty pass clears once and then skips: one that had cleared before
    // its textures came must clear them too (a shadow map never drawn into
    // would otherwise shadow every receiver).
    e.m_pEnv->ResetRenderSkip();
    return PX_TRUE;
}

PxBool CEnvMgr::ClearRenderTex(int id, int pingpong, PxBool forceClear)
{
    // Pass 5 keeps its targets unless the caller forces the clear, as InitGameScreenMag does.
    if (!ValidId(id) || (id == ENV_ID_GAME && !forceClear)) return PX_TRUE;
    const int slot = pingpong & 1;
    CEnvElement& e = m_Env[id];
    Release(e.m_ptsRenderTex[slot]);
    Release(e.m_ptsRenderDepth[slot]);
    if (e.m_pFBO) {
        // Falls back to the other slot so the framebuffer object does not go on holding the
        // released surfaces. With slot 0 cleared it gets slot 1, or null if that is empty too.
        e.m_pFBO->AttachTexture(DV_FBO_COLOR_ATTACHMENT0, e.m_ptsRenderTex[1 - slot]);
        e.m_pFBO->AttachTexture(DV_FBO_DEPTH_ATTACHMENT, e.m_ptsRenderDepth[1 - slot]);
    }
    return PX_TRUE;
}

PxBool CEnvMgr::SetRenderCopyTex(int id, PxUint32 width, PxUint32 height)
{
    if (id == ENV_ID_GAME || !ValidId(id)) return PX_TRUE;
    ClearRenderCopyTex(id, PX_FALSE);
    // Copy surfaces are not attached to the framebuffer object. RenderOne hands them to
    // DvEnv::Render on each render instead.
    m_Env[id].m_ptsRenderCopyTex = MakeSurface(width, height, renderEnvTable[id].colour);
    m_Env[id].m_ptsRenderCopyDepth = MakeSurface(width, height, renderEnvTable[id].depth);
    m_Env[id].m_pEnv->ResetRenderSkip();   // the next render fills the copy
    return PX_TRUE;
}

PxBool CEnvMgr::ClearRenderCopyTex(int id, PxBool forceClear)
{
    if (!ValidId(id) || (id == ENV_ID_GAME && !forceClear)) return PX_TRUE;
    Release(m_Env[id].m_ptsRenderCopyTex);
    Release(m_Env[id].m_ptsRenderCopyDepth);
    return PX_TRUE;
}

void CEnvMgr::InitGameScreenMag()
{
    PxUint32 dw = 0, dh = 0, gw = 0, gh = 0;
    GetResolution(&dw, &dh);
    GetRenderResolution(&gw, &gh);
    PxFloat32 W = PxFloat32(dw), H = PxFloat32(dh);
    // Only the width is compared, and the height follows the display's shape. A 1920x1080 display
    // with a render width of 960 gives s = 0.5 and a 960x540 picture. A display no wider than the
    // render width is rendered at its own size.
    if (dw > gw) {
        const PxFloat32 s = PxFloat32(gw) / PxFloat32(dw);
        W = PxFloat32(dw) * s;
        H = PxFloat32(dh) * s;
    }
    CEnvElement& game = m_Env[ENV_ID_GAME];
    if (DvScreen* screen = game.m_pEnv->GetScreen()) {
        screen->SetRect(0.0f, 0.0f, W, H);
        screen->SetCenter(W * 0.5f, H * 0.5f);
    }
    // Must be forced, or the guard for pass 5 would leave the old surfaces in place and they would
    // be lost when the pointers are overwritten below.
    ClearRenderTex(ENV_ID_GAME, 0, PX_TRUE);
    ClearRenderTex(ENV_ID_GAME, 1, PX_TRUE);
    ClearRenderCopyTex(ENV_ID_GAME, PX_TRUE);
    // The surfaces take the whole part of the size, while the screen rectangle above keeps any
    // fraction.
    const PxUint32 w = PxUint32(W), h = PxUint32(H);
    game.m_ptsRenderTex[0] = MakeSurface(w, h, kColourTex);
    game.m_ptsRenderDepth[0] = MakeSurface(w, h, kDepthTex);
    game.m_ptsRenderCopyTex = MakeSurface(w, h, kColourTex);
    // A second set-up replaces the framebuffer objects of passes 5 and 7.
    delete game.m_pFBO;
    game.m_pFBO = new DvFBOFrameBuffer(game.m_ptsRenderTex[0], game.m_ptsRenderDepth[0], nullptr);
    CEnvElement& particle = m_Env[ENV_ID_PARTICLE];
    Release(particle.m_ptsRenderDepth[0]);
    particle.m_ptsRenderDepth[0] = MakeSurface(w, h, kDepthTex);
    delete particle.m_pFBO;
    // Pass 7 draws into pass 5's colour texture but with a depth surface of its own. The shared
    // texture is deliberately absent from particle.m_ptsRenderTex: each element releases what it
    // lists, so it would be released twice.
    particle.m_pFBO = new DvFBOFrameBuffer(game.m_ptsRenderTex[0], particle.m_ptsRenderDepth[0], nullptr);
    game.m_pEnv->ResetRenderSkip();
    particle.m_pEnv->ResetRenderSkip();
}

// ---- [full-screen drawing] --------------------------------------------------------
void EnvMgrSetFullScreen2D(PxUint32 w, PxUint32 h)
{
    QNS_MATRIX44 proj;
    qnMakePerspectiveMatrix(&proj, 0x2000, PxFloat32(h ? w / h : 1), 1.0f, 10000.0f);
    qnSetProjection(&proj, QNE_PROJECTION_TYPE_ORTHO);
    qngScreen.w = PxFloat32(w);
    qngScreen.h = PxFloat32(h);
    qngScreen.cx = PxFloat32(w) * 0.5f;
    qngScreen.cy = PxFloat32(h) * 0.5f;
    // The clip corners are inclusive pixels, hence the minus 1: 1920x1080 gives (0, 0) to (1919,
    // 1079).
    const QNS_VECTOR2D clip[2] = {{0.0f, 0.0f}, {PxFloat32(w) - 1.0f, PxFloat32(h) - 1.0f}};
    qnSetClipScreenCoordinates(clip);
}

namespace {
// V must be the vertex type of the format the caller gave to qnBeginDrawPrimitive2D, and the call
// belongs between that and qnEndDrawPrimitive2D. fill sets everything but the position.
template <class V, class Fill>
void FullScreenQuad(PxUint32 w, PxUint32 h, Fill fill)
{
    V v[4];
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the right edge and bit 1 the edge at y = h, giving (0,0), (w,0), (0,h),
        // (w,h), the order a triangle strip needs to cover the rectangle.
        v[i].Pos = {(i & 1) ? PxFloat32(w) : 0.0f, (i & 2) ? PxFloat32(h) : 0.0f};
        fill(v[i], i);
    }
    // The quad must not be rejected by depth left from earlier passes. GL_LEQUAL is put back for
    // the 2-D drawing that follows.
    qnSetPrimitive2DDepthFuncGL(GL_ALWAYS);
    qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, v, 4, -1.0f);
    qnSetPrimitive2DDepthFuncGL(GL_LEQUAL);
}

// Moves the top byte to the bottom and the rest up by one byte: 0x80112233 becomes 0x11223380.
QNS_RGBA8888 Rgba(DvColor c) { return {(c << 8) | (c >> 24)}; }
}  // namespace

void CEnvMgr::AfterCopy()
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    if (const auto* list = static_cast<const QNS_TEXLIST*>(QmkBufferManagerGetData(0, nullptr))) {
        if (list->nTex > 0 && list->pTexInfoList) {
            glBindTexture(GL_TEXTURE_2D, list->pTexInfoList[0].TexName);
            // Reads w by h pixels from the lower left corner of the current read framebuffer. The
            // texture must be at least that large, since GL rejects a copy that reaches past its
            // edge and leaves it unchanged.
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(w), GLsizei(h));
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
    }
    // Cleared even when there was no texture to copy into, so a request is not carried to a later
    // frame.
    m_bAfterCopy = 0;
}

void CEnvMgr::DrawCurtain()
{
    DvSetPBufferDeactive();
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    EnvMgrSetFullScreen2D(w, h);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_ON);
    const QNS_RGBA8888 col = Rgba(m_Curtain.col);
    FullScreenQuad<QNS_PRIM2D_PC>(w, h, [&](QNS_PRIM2D_PC& v, int) { v.Col = col; });
    qnEndDrawPrimitive2D();
    // A curtain lasts one frame. To keep it up, SetCurtain has to be called again before each pass
    // 32.
    SetCurtain(0, 0);
}

void CEnvMgr::DrawGameScreenMag()
{
    DvSetPBufferDeactive();
    CEnvElement& game = m_Env[ENV_ID_GAME];
    const PxUint32 name = _dvRenderTargetSurfaceName(game.m_ptsRenderTex[0]);
    // With no entries in pass 5, nothing is drawn and the display keeps what it had.
    if (!game.m_ptsRenderTex[0] || !game.m_pEnv || game.m_pEnv->GetEntryNum() == 0 || !name) return;
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    EnvMgrSetFullScreen2D(w, h);
    QNS_TEXINFO info = {name, 0, 0, 0};
    const QNS_TEXLIST list = {1, &info};
    qnSetPrimitiveTexNum(&list, 0);
    qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND_MODULATE, QNE_PRIM_TEXCOORD_UV, QNE_PRIM_TEXWRAP_REPEAT,
                           QNE_PRIM_TEXWRAP_REPEAT);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    // Blending is off, so the game picture replaces what is on the display whatever alpha its
    // texture holds.
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_OFF);
    // Acts on the texture bound at this moment, so it has to come after the texture is selected.
    // Linear filtering smooths the enlargement.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    FullScreenQuad<QNS_PRIM2D_PCT>(w, h, [](QNS_PRIM2D_PCT& v, int i) {
        // White vertices leave the texture's colours unchanged under the modulate mode.
        v.Col = {0xFFFFFFFFu};
        // The v coordinate is turned over: y = 0 gets v = 1 and y = h gets v = 0, because GL puts
        // the first texture row at the bottom while the 2-D screen counts downwards.
        v.Tex = {(i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.0f : 1.0f};
    });
    qnEndDrawPrimitive2D();
    qnSetPrimitiveTexNum(nullptr, -1);
}

// ---- [facade] ---------------------------------------------------------------------
// Without a manager (a run without the render system) the facade does nothing
// and answers null, 0 or -1.
namespace {
// The passes' targets as texture surfaces of the texture classes; a surface
// is released through the object manager's late release.
DvTextureSurface* CreateTextureSurface(PxUint32 w, PxUint32 h, PxUint32 format)
{
    return new DvTextureSurface(w, h, format, nullptr, 0);
}
void DestroyTextureSurface(DvTextureSurface* s) { s->Destroy(); }
const EnvMgrSurfaceOps kTextureSurfaces = {CreateTextureSurface, DestroyTextureSurface};
}  // namespace

void EnvMgrInit()
{
    // Keeps operations set beforehand. They also survive EnvMgrExit, so a later EnvMgrInit uses
    // the same ones.
    if (!s_surfaces.create) s_surfaces = kTextureSurfaces;
    // A second call keeps the existing manager with its environments and targets, and only
    // installs the hooks again.
    if (!g_EnvMgr) g_EnvMgr = new CEnvMgr();
    // Static, so the table outlives this call for a receiver that holds on to the pointer.
    static const SysRenderPassOps kPassOps = {&EnvMgr_IsEnableRender, &EnvMgr_SetEnv, &EnvMgr_GetEnvPtr,
                                             &EnvMgr_InitGameScreenMag};
    SysRenderPass_SetOps(&kPassOps);
    static const npSoftParticleOps kSoftOps = {&GetPrimitiveShader, &EnvMgr_GetRenderDepth};
    npFactorySetSoftParticleOps(&kSoftOps);
    // The system's screen-offset setting moves the UI pass.
    JvsMgr_SetUIEnvOffsetHook([](PxFloat32 h, PxFloat32 v) { EnvMgr_SetUIEnvOffset(h, v); });
}

void EnvMgrExit()
{
    // The hooks go first, so that no other system calls in through them while the manager is being
    // destroyed.
    JvsMgr_SetUIEnvOffsetHook(nullptr);
    npFactorySetSoftParticleOps(nullptr);
    SysRenderPass_SetOps(nullptr);
    delete g_EnvMgr;
    g_EnvMgr = nullptr;
}

DvEnv*            EnvMgr_SetEnv(int id) { return g_EnvMgr ? g_EnvMgr->SetEnv(id) : nullptr; }
// Without a manager the answer 0 is also the id of the first pass, so it does not show that the
// manager is absent.
int               EnvMgr_GetCurrEnv() { return g_EnvMgr ? g_EnvMgr->GetCurrEnv() : 0; }
DvEnv*            EnvMgr_GetEnvPtr(int id) { return g_EnvMgr ? g_EnvMgr->GetEnvPtr(id) : nullptr; }
QmkEnv*           EnvMgr_GetQmkEnvPtr(int id) { return g_EnvMgr ? g_EnvMgr->GetQmkEnvPtr(id) : nullptr; }
void              EnvMgr_RenderEnv(int id) { if (g_EnvMgr) g_EnvMgr->RenderEnv(id); }
void              EnvMgr_SetQmkCamera(int id) { if (g_EnvMgr) g_EnvMgr->SetQmkCamera(id); }
PxBool            EnvMgr_IsEnableRender(int id) { return g_EnvMgr ? g_EnvMgr->IsEnableRender(id) : 0; }
DvFBOFrameBuffer* EnvMgr_GetFBOPtr(int id) { return g_EnvMgr ? g_EnvMgr->GetFBOPtr(id) : nullptr; }
PxBool EnvMgr_SetRenderTex(int id, PxUint32 w, PxUint32 h, int pingpong) { return g_EnvMgr ? g_EnvMgr->SetRenderTex(id, w, h, pingpong) : 0; }
DvTextureSurface* EnvMgr_GetRenderTex(int id, int pingpong) { return g_EnvMgr ? g_EnvMgr->GetRenderTex(id, pingpong) : nullptr; }
DvTextureSurface* EnvMgr_GetRenderDepth(int id, int pingpong) { return g_EnvMgr ? g_EnvMgr->GetRenderDepth(id, pingpong) : nullptr; }
PxBool EnvMgr_SetRenderCopyTex(int id, PxUint32 w, PxUint32 h) { return g_EnvMgr ? g_EnvMgr->SetRenderCopyTex(id, w, h) : 0; }
DvTextureSurface* EnvMgr_GetRenderCopyTex(int id) { return g_EnvMgr ? g_EnvMgr->GetRenderCopyTex(id) : nullptr; }
DvTextureSurface* EnvMgr_GetRenderCopyDepth(int id)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return g_EnvMgr ? g_EnvMgr->GetRenderCopyDepth(id) : nullptr;
}
// Clears slot 0 only; a second ping-pong texture stays and becomes the attachment. Pass 5 is left
// alone because the clear is not forced.
PxBool   EnvMgr_ClearRenderTex(int id) { return g_EnvMgr ? g_EnvMgr->ClearRenderTex(id, 0, PX_FALSE) : 0; }
PxBool   EnvMgr_ClearRenderCopyTex(int id) { return g_EnvMgr ? g_EnvMgr->ClearRenderCopyTex(id, PX_FALSE) : 0; }
void     EnvMgr_SetAfterCopy(PxBool sw) { if (g_EnvMgr) g_EnvMgr->SetAfterCopy(sw); }
PxBool   EnvMgr_IsAfterCopy() { return g_EnvMgr ? g_EnvMgr->IsAfterCopy() : 0; }
void     EnvMgr_SetCurtain(PxBool sw, DvColor col) { if (g_EnvMgr) g_EnvMgr->SetCurtain(sw, col); }
PxBool   EnvMgr_IsCurtain() { return g_EnvMgr ? g_EnvMgr->IsCurtain() : 0; }
DvColor  EnvMgr_GetCurtainColor() { return g_EnvMgr ? g_EnvMgr->GetCurtainColor() : 0; }
PxSint32 EnvMgr_GetCurrentRenderEnvID() { return g_EnvMgr ? g_EnvMgr->GetCurrentRenderEnvID() : -1; }
void     EnvMgr_InitGameScreenMag() { if (g_EnvMgr) g_EnvMgr->InitGameScreenMag(); }
void     EnvMgr_DrawGameScreenMag() { if (g_EnvMgr) g_EnvMgr->DrawGameScreenMag(); }
void     EnvMgr_SetGameScreenCovered() { if (g_EnvMgr) g_EnvMgr->SetGameScreenCovered(); }

void EnvMgr_DispPerf(PxUint32 x, PxUint32 y)
{
    if (g_debugPerf && g_EnvMgr) g_EnvMgr->DispPerf(x, y);
}

// Answers PX_FALSE when there is no manager or pass 33 has no screen yet; the offset is then not
// remembered and must be set again later.
PxBool EnvMgr_SetUIEnvOffset(PxFloat32 h, PxFloat32 v)
{
    DvEnv* env = g_EnvMgr ? g_EnvMgr->GetEnvPtr(ENV_ID_OVERLAY) : nullptr;
    DvScreen* screen = env ? env->GetScreen() : nullptr;
    if (!screen) return PX_FALSE;
    PxFloat32 sx, sy, ex, ey;
    screen->GetRect(&sx, &sy, &ex, &ey);
    // Both corners move by the same amount, so the size stays: a rectangle of 0, 0, 1920, 1080
    // with h = 10 and v = -5 becomes 10, -5, 1930, 1075.
    screen->SetDispRect(sx + h, sy + v, ex + h, ey + v);
    return PX_TRUE;
}

// ---- [debug menu] -----------------------------------------------------------------

void setDebugEnvTexFlush(void*) { DvTextureSystemLoadBackGroundFlush(); }

void EnvMgrSetDebugMenu()
{
    gDebugEnvDraw = {2, 0, 0, 0};
    static const char* const kMask[] = {"TRANSPARENT", "OPAQUE", "NONE"};
    static const char* const kSurface[] = {"NORMAL",       "WIRE",          "COLORNTEXTURE", "COLORSTRIP",
                                           "COLORMESHSET", "COLORMATERIAL", "COLORNWEIGHT",  "COLORSHADER"};
    static const char* const kVector[] = {"NONE", "NORMAL", "TANGENTSPACE", "NORMAL+TAN"};
    // The loop index is the value stored in the setting, so the label order fixes the meaning:
    // masks index debugEnvMaskTable, and the surface and vector numbers are shifted straight into
    // draw flags by RenderOne.
    for (int i = 0; i < 3; ++i) DebugMenuAddSet("Env|Mask", kMask[i], &gDebugEnvDraw.maskType, i);
    DebugMenuAddToggle("Env", "DispNode", &gDebugEnvDraw.dispNode);
    for (int i = 0; i < 8; ++i) DebugMenuAddSet("Env|Surface", kSurface[i], &gDebugEnvDraw.modifySurface, i);
    for (int i = 0; i < 4; ++i) DebugMenuAddSet("Env|Vector", kVector[i], &gDebugEnvDraw.addVector, i);
    DebugMenuAddCommand("Env", "TexFlush", setDebugEnvTexFlush, nullptr);
    DebugMenuAddToggle("Env", "QmkTexCheck", &gQmkTexDebug);
    DebugMenuAddToggle("Env", "RenderTime", &g_debugPerf);
    DebugMenuAddToggle("Env", "Measure", &g_DispMeasure);
}

void EnvMgrDeleteDebugMenu()
{
    // RenderOne goes on reading these after the menu is gone, so the mask returns to "NONE" and
    // the node display is turned off.
    gDebugEnvDraw.maskType = 2;
    gDebugEnvDraw.dispNode = 0;
    DebugMenuDelete("Env", nullptr);
}
