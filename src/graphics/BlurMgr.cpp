// The motion-blur manager.
#include "BlurMgr.h"

#include "DebugMenuFacade.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LightingPeers.h"

#include <cmath>

// Blends the game pass's copy texture over the pass with a variable alpha. Callers set a target
// through SetRate or ReqRate, Main moves m_BlurRate toward m_ReqBlurRate by m_ReqBlurSpd per video
// frame, and Draw blends with the rate reached. The constructor and destructor set and clear this
// pointer and the peer table, and the BlurMgr_ functions do nothing while it is null.
CBlurMgr* pBlurMgr = nullptr;

namespace {
// Not a number fails both comparisons and passes through, so callers test for it first.
PxFloat32 Clamp01(PxFloat32 r) { return r < 0 ? 0.0f : r > 1 ? 1.0f : r; }

const LightingPeer::BlurMgrFuncs kPeer = {
    [](PxFloat32 rate, PxSint32 frames) { BlurMgr_ReqRate(rate, PxUint32(frames < 0 ? 0 : frames)); },
};
}  // namespace

CBlurMgr::CBlurMgr(VlTask* parentTask)
    : VlTask(parentTask), m_BlurRate(0), m_ReqBlurRate(0), m_ReqBlurSpd(0), m_DebugBlurEnable(0), m_DebugBlurRate(0)
{
    pBlurMgr = this;
    LightingPeer::SetBlurMgr(&kPeer);
#if PX_DEBUG
    DebugMenuAddToggle("PostEffect|MotionBlur", "DebugEnable", &m_DebugBlurEnable);
    DebugMenuAddAdjustB("PostEffect|MotionBlur", "rate", &m_DebugBlurRate, 0.01f, 0.0f, 0.99f, "%4.2f");
#endif
}

CBlurMgr::~CBlurMgr()
{
    DebugMenuDelete("PostEffect|MotionBlur", nullptr);
    LightingPeer::SetBlurMgr(nullptr);
    pBlurMgr = nullptr;
}

void new_BlurMgr(VlTask* parentTask)
{
    if (!pBlurMgr) new CBlurMgr(parentTask);
}

// Rates and speeds that are no number are refused: the blur keeps its course.
void CBlurMgr::SetRate(PxFloat32 rate)
{
    if (std::isnan(rate)) return;
    // Setting the target too leaves Main nothing to move.
    m_BlurRate = m_ReqBlurRate = Clamp01(rate);
}

void CBlurMgr::ReqRate(PxFloat32 rate, PxUint32 frames)
{
    if (std::isnan(rate)) return;
    rate = Clamp01(rate);
    if (frames == 0) {
        // No time to reach it: at once.
        SetRate(rate);
        return;
    }
    // Must come before the target is overwritten, or the difference would be 0. From a request of
    // 0 to one of 0.6 over 30 frames the speed is 0.02.
    m_ReqBlurSpd = std::fabs(rate - m_ReqBlurRate) / PxFloat32(frames);
    m_ReqBlurRate = rate;
}

void CBlurMgr::ReqRate(PxFloat32 rate, PxFloat32 speed)
{
    if (std::isnan(rate) || std::isnan(speed)) return;
    m_ReqBlurRate = Clamp01(rate);
    // Main takes the direction from the two rates, so only the size of the speed counts.
    m_ReqBlurSpd = std::fabs(speed);
}

void CBlurMgr::Main()
{
    // No frame to run moves nothing, also at an infinite speed (0 x inf is no number).
    const PxFloat32 d = FrameRateMgr_GetDiffByVcntf();
    const PxFloat32 step = d > 0 ? d * m_ReqBlurSpd : 0.0f;
    // Overshoot is cut to the target: from 0.5 toward 0.45 a step of 0.1 gives 0.4 and is set back
    // to 0.45. The second test then finds both equal and does nothing.
    if (m_BlurRate > m_ReqBlurRate) {
        m_BlurRate -= step;
        if (m_BlurRate < m_ReqBlurRate) m_BlurRate = m_ReqBlurRate;
    }
    if (m_ReqBlurRate > m_BlurRate) {
        m_BlurRate += step;
        if (m_BlurRate > m_ReqBlurRate) m_BlurRate = m_ReqBlurRate;
    }
}

void CBlurMgr::Draw()
{
    if (m_BlurRate > 0) Draw_Blur();
    if (m_DebugBlurEnable && m_DebugBlurRate > 0.001f) Draw_Blur();
}

void CBlurMgr::Draw_Blur()
{
    DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
    DvTextureSurface* copy = EnvMgr_GetRenderCopyTex(ENV_ID_GAME);
    const DvScreen* screen = env ? env->GetScreen() : nullptr;
    if (!env || !copy || !screen) return;
    // The game pass's environment is shared with its other drawing, so the sort group and depth
    // masks changed here are put back at the end.
    const PxUint16 group = env->GetSortGroup();
    env->SetSortGroup(0xFFFF);
    env->SetCurrentMatrix(&PX_UNIT_MATRIX);
    const PxFloat32 rate = Clamp01(m_DebugBlurEnable ? m_DebugBlurRate : m_BlurRate);
    // The fraction is dropped: a rate of 0.5 gives 127, and the colour becomes 0x7FFFFFFF, white
    // with that alpha.
    const PxUint32 alpha = PxUint32(rate * 255.0f);
    const PxUint32 col = alpha * 0x1000000u + 0xFFFFFFu;
    PxFloat32 x0, y0, x1, y1;
    screen->GetRect(&x0, &y0, &x1, &y1);
    ZtTextureVertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].x = (i & 1) ? x1 : x0;
        v[i].y = (i & 2) ? y1 : y0;
        v[i].z = -1.0f;
        v[i].u = (i & 1) ? 1.0f : 0.0f;
        v[i].v = (i & 2) ? 0.0f : 1.0f;
        v[i].col = col;
    }
    PxUint32 zo = 0, zt = 0;
    env->GetZBufferMask(&zo, &zt);
    env->SetZBufferMask(1, 1);
    DvPrimitiveBegin();
    DvPrimitiveSetBlendMode(ZT_BLEND_MODE_RATIO);
    DvPrimitiveSetTextureSurface(copy);
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, true);
    DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
    env->SetSortGroup(group);
    env->SetZBufferMask(zo, zt);
}

void BlurMgr_SetRate(PxFloat32 rate) { if (pBlurMgr) pBlurMgr->SetRate(rate); }
// The argument type picks the meaning: 30u is a duration of 30 frames, 30.0f a speed of 30 per
// frame, which reaches the target in the first step.
void BlurMgr_ReqRate(PxFloat32 rate, PxUint32 frames) { if (pBlurMgr) pBlurMgr->ReqRate(rate, frames); }
void BlurMgr_ReqRate(PxFloat32 rate, PxFloat32 speed) { if (pBlurMgr) pBlurMgr->ReqRate(rate, speed); }
void BlurMgr_OnGlare(int, int, PxFloat32, PxFloat32) {}
void BlurMgr_OffGlare() {}
