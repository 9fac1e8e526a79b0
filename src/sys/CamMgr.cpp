// Camera slots.
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "Resolution.h"

#include <cmath>

// Owns a fixed set of slots, each pairing a camera with a screen, and turns world positions into
// screen or layer coordinates. CamMgrInit builds the one manager, whose constructor allocates the
// slots and then gives them default views. The CamMgr_ functions that take a slot number go
// through this pointer and report null, false or a default view while it is null. Slot numbers
// pass through getCamID and then ValidId before they index the arrays.
CCamMgr* g_CamMgr = nullptr;

namespace {
constexpr PxAngle   kFovy = 8191;   // one unit short of 45 degrees
constexpr PxFloat32 kZNear = 1.0f;
constexpr PxFloat32 kZFar = 10000.0f;
}  // namespace

CCamMgr::CCamMgr()
{
    // The order matters: InitAllCamera dereferences the objects that MakeAllCamera allocates.
    MakeAllCamera();
    InitAllCamera();
}

CCamMgr::~CCamMgr()
{
    for (int i = 0; i < CAMMGR_SLOT_NUM; ++i) {
        delete m_CameraPtr[i];
        m_CameraPtr[i] = nullptr;
        delete m_ScreenPtr[i];
        m_ScreenPtr[i] = nullptr;
    }
}

void CCamMgr::MakeAllCamera()
{
    for (int i = 0; i < CAMMGR_SLOT_NUM; ++i) {
        m_CameraPtr[i] = new DvCamera();
        m_ScreenPtr[i] = new DvScreen();
    }
}

void CCamMgr::InitAllCamera()
{
    const PxVector pos(0.0f, 0.0f, 10.0f, 1.0f), target(0.0f, 0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f, 1.0f);
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    // Slots from CAMMGR_SLOT_2D_FIRST on also get the full-resolution rect here; the second loop
    // then replaces their rect and centre but leaves their cameras as set.
    for (int i = 0; i < CAMMGR_SLOT_NUM; ++i) {
        DvScreen* s = m_ScreenPtr[i];
        s->SetRect(0.0f, 0.0f, PxFloat32(w), PxFloat32(h));
        s->SetCenter(PxFloat32(w >> 1), PxFloat32(h >> 1));
        DvCamera* c = m_CameraPtr[i];
        c->SetPosition(&pos);
        c->SetTarget(&target);
        c->SetUpVector(&up);
        c->SetRoll(0);
        c->SetQNFovy(kFovy);
        c->SetQNAspect(PxFloat32(w) / PxFloat32(h));
        c->SetQNZNear(kZNear);
        c->SetQNZFar(kZFar);
    }
    PxUint32 sw = 0, sh = 0;
    GetSpriteResolution(&sw, &sh);
    for (int i = CAMMGR_SLOT_2D_FIRST; i < CAMMGR_SLOT_NUM; ++i) {
        DvScreen* s = m_ScreenPtr[i];
        s->SetRect(0.0f, 0.0f, PxFloat32(sw), PxFloat32(sh));
        s->SetCenter(PxFloat32(sw >> 1), PxFloat32(sh >> 1));
        // The 2D slots work in sprite units, while their display rect keeps the real resolution.
        s->SetDispRect(0.0f, 0.0f, PxFloat32(w), PxFloat32(h));
    }
}

DvCamera* CCamMgr::GetCameraPtr(int cam)
{
    cam = getCamID(cam);
    return ValidId(cam) ? m_CameraPtr[cam] : nullptr;
}

DvScreen* CCamMgr::GetScreenPtr(int cam)
{
    cam = getCamID(cam);
    return ValidId(cam) ? m_ScreenPtr[cam] : nullptr;
}

PxBool CCamMgr::SetCam(DvEnv* env, int cam)
{
    cam = getCamID(cam);
    // On failure env keeps the camera and screen it had.
    if (!ValidId(cam) || !env) return PX_FALSE;
    env->SetCamera(m_CameraPtr[cam]);
    env->SetScreen(m_ScreenPtr[cam]);
    return PX_TRUE;
}

// ---- facade -------------------------------------------------------------------------

void CamMgrInit()
{
    // A second call keeps the existing manager, so pointers already handed out stay valid until
    // CamMgrExit.
    if (!g_CamMgr) g_CamMgr = new CCamMgr();
}

void CamMgrExit()
{
    delete g_CamMgr;
    g_CamMgr = nullptr;
}

// Without the manager (a run without the render system) there is no slot.
DvCamera* CamMgr_GetCameraPtr(int cam) { return g_CamMgr ? g_CamMgr->GetCameraPtr(cam) : nullptr; }
DvScreen* CamMgr_GetScreenPtr(int cam) { return g_CamMgr ? g_CamMgr->GetScreenPtr(cam) : nullptr; }
PxBool    CamMgr_SetCam(DvEnv* env, int cam) { return g_CamMgr ? g_CamMgr->SetCam(env, cam) : PX_FALSE; }

void CamMgr_GetView(int cam, PxVector* eye, PxVector* ahead)
{
    *eye = PxVector(0, 0, 0);
    *ahead = PxVector(0, 0, -1);
    DvCamera* camera = CamMgr_GetCameraPtr(cam);
    if (!camera) return;
    PxVector t;
    camera->GetPosition(eye);
    camera->GetTarget(&t);
    const float dx = t.x - eye->x, dy = t.y - eye->y, dz = t.z - eye->z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With eye and target practically at one point there is no direction to normalise, so ahead
    // stays (0, 0, -1) while eye is still the camera's own.
    if (len > 1e-6f) *ahead = PxVector(dx / len, dy / len, dz / len);
}

PxBool CamMgr_GetScreenPos(ZtVectorQNGL& out, const ZtVectorQNGL& pos, int cam)
{
    if (!g_CamMgr) return PX_FALSE;
    DvCamera* camera = g_CamMgr->GetCameraPtr(cam);
    const DvScreen* screen = g_CamMgr->GetScreenPtr(cam);
    if (!camera || !screen) return PX_FALSE;
    PxVector p;
    if (!camera->CalculateProjection(nullptr, &pos, &p, screen)) return PX_FALSE;
    PxFloat32 sx, sy, ex, ey;
    screen->GetRect(&sx, &sy, &ex, &ey);
    // The result is a share of the rect's size: on a rect from 0 to 1280, p.x = 320 gives 0.25.
    out.x = p.x / (ex - sx);
    out.y = p.y / (ey - sy);
    out.z = 0.0f;
    return PX_TRUE;
}

PxBool CamMgr_ProjectOnLayer(DvCamera* camera, const DvScreen* scene, const DvScreen* layer, const PxVector& pos,
                             PxFloat32* x, PxFloat32* y, PxBool* inside)
{
    if (!camera || !scene || !layer) return PX_FALSE;
    PxFloat32 ssx, ssy, sex, sey, lsx, lsy, lex, ley;
    scene->GetRect(&ssx, &ssy, &sex, &sey);
    layer->GetRect(&lsx, &lsy, &lex, &ley);
    // Both sizes are divisors below; the negated test also rejects NaN sizes.
    if (!(sex - ssx > 0.0f && sey - ssy > 0.0f)) return PX_FALSE;
    // NaN marks coordinates the projection left unwritten. Its return value can't tell that, since
    // a false one may still come with usable coordinates. These map linearly: px = 320 on a scene
    // 0 to 1280 becomes 160 on a layer 0 to 640.
    PxFloat32 px = NAN, py = NAN;
    const bool on = camera->CalculateProjection(nullptr, &pos, &px, &py, scene);
    if (std::isnan(px) || std::isnan(py)) return PX_FALSE;   // outside near..far: not written
    *x = lsx + (px - ssx) * (lex - lsx) / (sex - ssx);
    *y = lsy + (py - ssy) * (ley - lsy) / (sey - ssy);
    if (inside) *inside = on ? PX_TRUE : PX_FALSE;
    return PX_TRUE;
}
