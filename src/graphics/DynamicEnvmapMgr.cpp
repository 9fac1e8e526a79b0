// The dynamic environment map.
#include "DynamicEnvmapMgr.h"

#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvQnObjectSwitch.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "fnr/FnvMgr.h"

// Renders the surroundings of one point into a single texture, its left half looking toward -z and
// its right half toward +z. The size must be chosen with DynamicEnvmapMgr_InitEnvMapTexSize before
// the manager is created, since the constructor sizes the texture, screens and camera by it.
// SetParam stores the switch and the point, Main updates the map camera, and RenderDynamicEnvmap
// borrows the game pass's environment for two renders and then hands it back.
PxSint32 TEX_ENVMAP_W = 128, TEX_ENVMAP_H = 128;

namespace {
CDynamicEnvmapMgr* s_mgr = nullptr;
// The constructor attaches the map to this buffer and the destructor detaches it, so both must use
// the same number.
constexpr PxSint32 kRenderBuffer = 30;
// Largest map side: the map is filled from pass 5's framebuffer.
constexpr PxUint32 kMaxSize = 2048;
}  // namespace

CDynamicEnvmapMgr::CDynamicEnvmapMgr(VlTask* parentTask)
    : VlTask(parentTask), m_pTexture{}, m_pCamera{}, m_pScreen{}, m_Current{}
{
    s_mgr = this;
    DynamicEnvmapParam off = {0, {0, 0, 0, 1}};
    SetParam(&off);
    const PxFloat32 w = PxFloat32(TEX_ENVMAP_W), h = PxFloat32(TEX_ENVMAP_H);
    // Whole-number division: a width of 128 gives halves 0 to 64 and 64 to 128 with centres at 32
    // and 96. The second screen runs to the full width, so an odd size loses no column.
    const PxFloat32 half = PxFloat32(TEX_ENVMAP_W / 2);
    m_pScreen[0] = new DvScreen;
    m_pScreen[0]->SetRect(0, 0, half, h);
    m_pScreen[0]->SetCenter(half * 0.5f, h * 0.5f);
    m_pScreen[1] = new DvScreen;
    m_pScreen[1]->SetRect(half, 0, w, h);
    m_pScreen[1]->SetCenter(half + (w - half) * 0.5f, h * 0.5f);
    m_pCamera[0] = new DvCamera;
    m_pCamera[0]->SetQNFovy(0x7FFF);
    m_pCamera[0]->SetQNZNear(1.0f);
    m_pCamera[0]->SetUpVector(0, 1, 0);
    // Each side covers half the width at full height, so a square map gives an aspect of 0.5.
    m_pCamera[0]->SetQNAspect(half > 0 && h > 0 ? half / h : 1.0f);
    m_pTexture[0] = EnvMgr_CreateSurface(PxUint32(TEX_ENVMAP_W), PxUint32(TEX_ENVMAP_H), 0xF5000000);
    AttachFnvBufferTextureSurface(kRenderBuffer, m_pTexture[0]);
#if PX_DEBUG
    DebugMenuAddToggle("DynamicEnvmap", "Enable", &m_Current.m_bSwitch);
    DebugMenuAddAdjustB("DynamicEnvmap|Pos", "X", &m_Current.m_TargetPos.x, 0.1f, -10000, 10000, "%6.2f");
    DebugMenuAddAdjustB("DynamicEnvmap|Pos", "Y", &m_Current.m_TargetPos.y, 0.1f, -10000, 10000, "%6.2f");
    DebugMenuAddAdjustB("DynamicEnvmap|Pos", "Z", &m_Current.m_TargetPos.z, 0.1f, -10000, 10000, "%6.2f");
#endif
}

CDynamicEnvmapMgr::~CDynamicEnvmapMgr()
{
    DebugMenuDelete("DynamicEnvmap", nullptr);
    // Detached first, so that the buffer no longer refers to the surface when it is destroyed
    // below.
    DetachFnvBufferTextureSurface(kRenderBuffer);
    delete m_pScreen[0];
    delete m_pScreen[1];
    delete m_pCamera[0];
    EnvMgr_DestroySurface(m_pTexture[0]);
    s_mgr = nullptr;
}

void new_DynamicEnvmapMgr(VlTask* parentTask, PxSint32)
{
    if (!s_mgr) new CDynamicEnvmapMgr(parentTask);
}

void CDynamicEnvmapMgr::SetParam(const DynamicEnvmapParam* p)
{
    // The switch is taken over even when the point is refused.
    m_Current.m_bSwitch = p->m_bSwitch;
    // A point that is not finite would leave the map camera nowhere for good:
    // the last point stays.
    const ZtVectorQNGL& t = p->m_TargetPos;
    if (PxAllFinite(t.x, t.y, t.z)) m_Current.m_TargetPos = t;
}

PxBool CDynamicEnvmapMgr::GetParam(DynamicEnvmapParam* p) const
{
    *p = m_Current;
    return 1;
}

void CDynamicEnvmapMgr::Main()
{
    DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
    if (!m_Current.m_bSwitch || !game) return;
    const ZtVectorQNGL& t = m_Current.m_TargetPos;
    m_pCamera[0]->SetPosition(t.x, t.y, t.z);
    // The far plane follows the game camera each frame while the map is on; the near plane stays
    // as the constructor set it.
    m_pCamera[0]->SetQNZFar(game->GetQNZFar());
}

// Gives 1 also when nothing was rendered, so the result does not tell whether the map is fresh.
// The facade gives 0 only when there is no manager.
PxBool CDynamicEnvmapMgr::RenderDynamicEnvmap()
{
    if (!m_Current.m_bSwitch || !m_pTexture[0]) return 1;
    DvEnv* E = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    DvFBOFrameBuffer* fbo = EnvMgr_GetFBOPtr(ENV_ID_GAME);
    if (!E || !fbo) return 1;
    // The map is copied out of pass 5's framebuffer: a map larger than it
    // would read outside it, so it is not rendered (said once).
    DvTextureSurface* game = EnvMgr_GetRenderTex(ENV_ID_GAME, 0);
    // Both sides must fit: a 1024 map fails on a 1280 x 720 target because of the height.
    if (_dvRenderTargetSurfaceWidth(game) < TEX_ENVMAP_W || _dvRenderTargetSurfaceHeight(game) < TEX_ENVMAP_H) {
        static PxBool s_told = 0;
        if (!s_told) {
            PxErrorPrint("DynamicEnvmap: the %dx%d map does not fit the game screen's target; not rendered.",
                         int(TEX_ENVMAP_W), int(TEX_ENVMAP_H));
            s_told = 1;
        }
        return 1;
    }
    // The camera, the screen and the update flag belong to the game pass and are kept here to be
    // put back after the two renders.
    DvCamera* keptCamera = E->GetCamera();
    DvScreen* keptScreen = E->GetScreen();
    QmkEnv* Q = E->GetQmkEnv();
    QmkCamera* qc = Q ? Q->GetCamera() : nullptr;
    const QmUint32 keptUpdate = qc ? qc->IsUpdateCamera() : 0;
    if (qc) qc->SetUpdateCameraFlag(0);
    DvQnSetViewClipping(0);
    E->SetForceDrawObjShaderUserProfile(16);
    E->SetForceDrawObjFaceCulling(64);
    if (Q) Q->SetDrawPrimitiveDisable(1);
    const ZtVectorQNGL& p = m_Current.m_TargetPos;
    // Both views share one camera and texture; only the target and the screen change. From z = 5
    // the first looks at -9995 and the second at 10005.
    for (int side = 0; side < 2; ++side) {
        // Set again here, so a point given after this frame's Main still counts.
        m_pCamera[0]->SetPosition(p.x, p.y, p.z);
        m_pCamera[0]->SetTarget(p.x, p.y, side == 0 ? p.z - 10000.0f : p.z + 10000.0f);
        E->SetCamera(m_pCamera[0]);
        E->SetScreen(m_pScreen[side]);
        E->Render(fbo, 1, 1, m_pTexture[0], nullptr);
    }
    // These states go back to fixed values, not to what they were before. Code that needs others
    // must set them again after this call.
    if (Q) Q->SetDrawPrimitiveDisable(0);
    E->SetForceDrawObjFaceCulling(0);
    E->SetForceDrawObjShaderUserProfile(0);
    E->SetHideUserSampleredObject(0);
    E->SetCamera(keptCamera);
    E->SetScreen(keptScreen);
    DvQnSetViewClipping(1);
    if (qc) qc->SetUpdateCameraFlag(keptUpdate);
    return 1;
}

CDynamicEnvmapMgr* DynamicEnvmapMgr_Get() { return s_mgr; }
void DynamicEnvmapMgr_Set(const DynamicEnvmapParam* p) { if (s_mgr && p) s_mgr->SetParam(p); }
PxBool DynamicEnvmapMgr_GetParam(DynamicEnvmapParam* p) { return s_mgr && p ? s_mgr->GetParam(p) : 0; }
PxBool DynamicEnvmapMgr_RenderDynamicEnvmap() { return s_mgr ? s_mgr->RenderDynamicEnvmap() : 0; }
PxBool DynamicEnvmapMgr_IsEnable() { return s_mgr ? s_mgr->Current().m_bSwitch : 0; }

// Switches the map off and moves the point to the origin; the manager and its texture stay.
void DynamicEnvmapMgr_Clear()
{
    if (!s_mgr) return;
    const DynamicEnvmapParam off = {0, {0, 0, 0, 1}};
    s_mgr->SetParam(&off);
}

void DynamicEnvmapMgr_InitEnvMapTexSize(PxUint32 n)
{
    // Once the manager exists its texture and screens have their size, and a new one would no
    // longer match them.
    if (s_mgr) return;
    // A side of 0 or one past what the framebuffer holds would make no map.
    if (n < 2) n = 2;
    // The side ends up between 2 and 2048: 4096 becomes 2048, and 1 becomes 2, as half of 1 would
    // be a screen 0 wide.
    if (n > kMaxSize) n = kMaxSize;
    TEX_ENVMAP_W = TEX_ENVMAP_H = PxSint32(n);
}
