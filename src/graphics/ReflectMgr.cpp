// The planar reflection manager.
#include "ReflectMgr.h"

#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DebugInfo.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "LightMgr.h"
#include "PxCollisionDistance.h"
#include "PxMatrix.h"
#include "PxVector.h"
#include "Resolution.h"

// Keeps three reflection slots, each tying a plane to a render pass and a camera, and derives that
// camera from the gameplay camera whenever Main runs. StartReflect fills a slot and sizes its
// texture through CreateReflectTex, and FinishReflect gives the pass's texture and lights back.
// For type 3, Main also leaves in NormalWork the normal that IsReflect hands out, so it is as
// recent as the last Main. Draw pastes type 0 images into the game pass. The free functions
// forward to the manager held in this pointer and return 0 while it is null.
CReflectMgr* pReflectMgr = nullptr;

namespace {
bool ValidSlot(PxSint32 id) { return id >= 0 && id <= 2; }
// A pass the manager may give a target to: any but the game pass, which has its own.
bool ValidPass(PxSint32 env) { return env >= 0 && env < ENV_ID_MAX && env != ENV_ID_GAME; }

// A zero vector is left as it is, since it has no length to divide by. Mirror then gets k = 0 and
// returns its input unchanged.
void Unit(ZtVectorQNGL& v)
{
    PxVector u(v.x, v.y, v.z, 0);
    if (PxVectorInnerProduct(u, u) > 0) PxVectorUnit(u);
    v.x = u.x, v.y = u.y, v.z = u.z;
}

// Subtracts twice the distance along N, so N must have unit length. A point is measured from P,
// while a direction ignores where the plane lies. With P at the origin and N = (0, 1, 0), the
// point (2, 5, 1) gives k = 10 and becomes (2, -5, 1).
PxVector Mirror(const PxVector& p, const PxVector& P, const PxVector& N, bool point)
{
    const PxVector d = point ? PxVector(p.x - P.x, p.y - P.y, p.z - P.z, 0) : p;
    const PxFloat32 k = 2 * (d.x * N.x + d.y * N.y + d.z * N.z);
    return PxVector(p.x - k * N.x, p.y - k * N.y, p.z - k * N.z, point ? 1.0f : 0.0f);
}
}  // namespace

// The empty braces zero the three slots, so they start out with ReflectFlag clear.
CReflectMgr::CReflectMgr(VlTask* parentTask) : VlTask(parentTask), ReflectWork{}
{
    pReflectMgr = this;
}

CReflectMgr::~CReflectMgr()
{
    pReflectMgr = nullptr;
    // Slots still started hold a texture and lights in their passes, which must be given back
    // before the slot data goes. The others pass through untouched.
    for (PxSint32 i = 0; i < 3; ++i) FinishReflect(i);
}

void new_ReflectMgr(VlTask* parentTask) { new CReflectMgr(parentTask); }

PxBool CReflectMgr::StartReflect(const ReflectPlane* plane, PxSint32 refID, PxSint32 envNo, PxSint32 camNo,
                                 PxSint32 RefRendType, PxSint32 RefKindFlag)
{
    if (!ValidSlot(refID) || !plane || !ValidPass(envNo)) return 0;
    REFLECT_WORK& w = ReflectWork[refID];
    // The old pass number is about to be overwritten, so its texture and lights have to be
    // released first or nothing would remember them.
    if (w.ReflectFlag) FinishReflect(refID);
    w.ReflectFlag = 1;
    w.ReflectDrawFlag = 1;
    w.RefRendPlane = *plane;
    Unit(w.RefRendPlane.m_V);
    w.RefRendType = RefRendType;
    w.RefRendEnvNo = envNo;
    w.RefRendCamNo = camNo;
    w.RefKind = RefKindFlag;
    LightMgr_SetGameLightToEnv(4, envNo);
    return CreateReflectTex(refID);
}

PxBool CReflectMgr::CreateReflectTex(PxSint32 refID)
{
    REFLECT_WORK& w = ReflectWork[refID];
    PxUint32 width = 0, height = 0;
    switch (w.RefRendType) {
    case 0: {
        DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
        if (const DvScreen* s = game ? game->GetScreen() : nullptr) {
            // A type 0 image is an eighth of the game screen each way, rounded down: 1280 x 720
            // gives 160 x 90.
            width = PxUint32(s->GetWidth()) / iDiv;
            height = PxUint32(s->GetHeight()) / iDiv;
        } else {
            GetResolution(&width, &height);
            width /= iDiv, height /= iDiv;
        }
        break;
    }
    case 1: width = height = 128; break;
    case 2: width = height = 512; break;
    case 3:
    case 4:
    case 5: width = height = 1024; break;
    default: return 0;
    }
    DvEnv* env = EnvMgr_GetEnvPtr(w.RefRendEnvNo);
    DvScreen* screen = env ? env->GetScreen() : nullptr;
    if (!screen) {
        w.ReflectFlag = 0;
        return 0;
    }
    // The pass's screen rectangle and centre follow the texture size, so that the view fills the
    // texture exactly.
    screen->SetRect(0, 0, PxFloat32(width), PxFloat32(height));
    screen->SetCenter(PxFloat32(width) * 0.5f, PxFloat32(height) * 0.5f);
    EnvMgr_SetRenderTex(w.RefRendEnvNo, width, height, 0);
    DvCamera* cam = CamMgr_GetCameraPtr(w.RefRendCamNo);
    if (!cam) return 0;
    PxUint32 dw = 0, dh = 0;
    GetResolution(&dw, &dh);
    // The aspect comes from the display and not from the texture. A square 512 texture on a 1280 x
    // 720 display thus holds a 16:9 view squeezed sideways.
    cam->SetQNAspect(dh ? PxFloat32(dw) / PxFloat32(dh) : 1.0f);
    return 1;
}

// Finishing a slot that is not started does nothing and still returns 1; 0 means a bad refID.
PxBool CReflectMgr::FinishReflect(PxSint32 refID)
{
    if (!ValidSlot(refID)) return 0;
    REFLECT_WORK& w = ReflectWork[refID];
    if (w.ReflectFlag) {
        w.ReflectFlag = 0;
        EnvMgr_ClearRenderTex(w.RefRendEnvNo);
        LightMgr_ResetEnvLight(w.RefRendEnvNo);
    }
    return 1;
}

// Hides or shows a started reflection without giving up its texture. While hidden, Main, Draw and
// IsReflect skip the slot, and a new StartReflect shows it again.
PxBool CReflectMgr::SetReflectDrawFlag(PxSint32 refID, PxBool flag)
{
    if (!ValidSlot(refID) || !ReflectWork[refID].ReflectFlag) return 0;
    ReflectWork[refID].ReflectDrawFlag = flag;
    return 1;
}

PxBool CReflectMgr::ChangeReflectParam(const ReflectPlane* plane, PxSint32 refID)
{
    if (!ValidSlot(refID) || !plane || !ReflectWork[refID].ReflectFlag) return 0;
    ReflectWork[refID].RefRendPlane = *plane;
    Unit(ReflectWork[refID].RefRendPlane.m_V);
    return 1;
}

// The output pointers may each be null, and nothing is written through them when the result is 0.
PxBool CReflectMgr::IsReflect(PxSint32 refID, PxSint32* envNo, PxSint32* RefKindFlag, ReflectPlane* plane) const
{
    if (DebugInfo.refNoExec || !ValidSlot(refID)) return 0;
    const REFLECT_WORK& w = ReflectWork[refID];
    if (!w.ReflectFlag || !w.ReflectDrawFlag) return 0;
    if (envNo) *envNo = w.RefRendEnvNo;
    if (RefKindFlag) *RefKindFlag = w.RefKind;
    if (plane) {
        *plane = w.RefRendPlane;
        // For type 3 the stored m_V is the axis direction, so the caller gets the camera-facing
        // normal instead; m_P stays the point on the axis.
        if (w.RefRendType == 3) plane->m_V = w.NormalWork;
    }
    return 1;
}

void CReflectMgr::Main()
{
    if (DebugInfo.refNoExec) return;
    for (REFLECT_WORK& w : ReflectWork) {
        if (!w.ReflectFlag || !w.ReflectDrawFlag) continue;
        DvCamera* R = CamMgr_GetCameraPtr(w.RefRendCamNo);
        DvCamera* G = CamMgr_GetCameraPtr(ENV_ID_GAME);
        if (!R || !G) continue;   // this slot only: the others still follow the camera
        PxVector p, t, u(0, 1, 0, 0);
        // If either call fails, both values are read from the game camera, so position and target
        // come from one source.
        if (!CamCtrlMgr_GetCamPosition(&p) || !CamCtrlMgr_GetCamTarget(&t)) {
            G->GetPosition(&p);
            G->GetTarget(&t);
        }
        if (!CamCtrlMgr_GetCamUpVector(&u)) G->GetUpVector(&u);
        PxVector P(w.RefRendPlane.m_P.x, w.RefRendPlane.m_P.y, w.RefRendPlane.m_P.z, 1);
        PxVector N(w.RefRendPlane.m_V.x, w.RefRendPlane.m_V.y, w.RefRendPlane.m_V.z, 0);
        if (w.RefRendType == 3) {
            const PxCollisionLine axis = {P, N};
            PxVector c;
            PxCollisionDistanceP2L(p, axis, &c);
            // Type 3 turns its plane about the axis to face the camera: N runs from the axis point
            // c to the camera. A camera on the axis leaves N zero, and Mirror then changes
            // nothing.
            N = PxVector(p.x - c.x, p.y - c.y, p.z - c.z, 0);
            if (PxVectorInnerProduct(N, N) > 0) PxVectorUnit(N);
            w.NormalWork = {N.x, N.y, N.z, 0};
            // The plane stands 3 units out from the axis. With a vertical axis through the origin
            // and the camera at x = 10, N is (1, 0, 0), the plane is at x = 3 and the mirrored
            // camera lands at x = -4.
            P = PxVector(P.x + 3.0f * N.x, P.y + 3.0f * N.y, P.z + 3.0f * N.z, 1);
        }
        // Type 4 follows the gameplay camera unmirrored.
        if (w.RefRendType == 4) {
            R->SetPosition(&p);
            R->SetTarget(&t);
            R->SetUpVector(&u);
        } else {
            const PxVector p2 = Mirror(p, P, N, true), t2 = Mirror(t, P, N, true), u2 = Mirror(u, P, N, false);
            R->SetPosition(&p2);
            R->SetTarget(&t2);
            R->SetUpVector(&u2);
        }
        R->SetQNFovy(G->GetQNFovy());
        R->SetQNZNear(G->GetQNZNear());
        R->SetQNZFar(G->GetQNZFar());
    }
}

void CReflectMgr::Draw()
{
    if (DebugInfo.refNoExec) return;
    for (const REFLECT_WORK& w : ReflectWork) {
        if (!w.ReflectFlag || !w.ReflectDrawFlag || w.RefRendType != 0) continue;
        DvCamera* G = CamMgr_GetCameraPtr(ENV_ID_GAME);
        if (!G) return;
        DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
        if (!env) return;
        // One unit short of the far distance: a far value of 1000 gives z = -999.
        const PxFloat32 z = 1.0f - G->GetQNZFar();
        PxMatrix m;
        PxMatrixTranslateZ(m, z, PX_UNIT_MATRIX);
        env->SetCurrentMatrix(&m);
        // The pasted image is not fogged: fog off for this batch only.
        const PxBool fog = env->GetFogEnable();
        env->SetFogEnable(0);
        PxUint32 sw = 0, sh = 0;
        if (const DvScreen* s = env->GetScreen()) sw = PxUint32(s->GetWidth()), sh = PxUint32(s->GetHeight());
        else GetResolution(&sw, &sh);
        ZtTextureVertex v[4];
        // Bit 0 of i picks the right edge and bit 1 the far end of y. u falls from 1 to 0 as x
        // grows, because a camera placed at the mirrored position renders the picture with left
        // and right swapped.
        for (int i = 0; i < 4; ++i) {
            v[i].x = (i & 1) ? PxFloat32(sw) : 0.0f;
            v[i].y = (i & 2) ? PxFloat32(sh) : 0.0f;
            v[i].z = z;
            v[i].col = 0xFFFFFFFFu;
            v[i].u = (i & 1) ? 0.0f : 1.0f;
            v[i].v = (i & 2) ? 0.0f : 1.0f;
        }
        DvPrimitiveBegin();
        DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(w.RefRendEnvNo, 0));
        DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, false);
        DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
        env->SetFogEnable(fog);
        // The matrix goes back to the unit matrix, not to whatever was set before.
        env->SetCurrentMatrix(&PX_UNIT_MATRIX);
    }
}

PxBool ReflectMgr_StartReflect(const ReflectPlane* plane, PxSint32 refID, PxSint32 envNo, PxSint32 camNo,
                               PxSint32 RefRendType, PxSint32 RefKindFlag)
{
    return pReflectMgr ? pReflectMgr->StartReflect(plane, refID, envNo, camNo, RefRendType, RefKindFlag) : 0;
}
PxBool ReflectMgr_FinishReflect(PxSint32 refID) { return pReflectMgr ? pReflectMgr->FinishReflect(refID) : 0; }
PxBool ReflectMgr_SetReflectDrawFlag(PxSint32 refID, PxBool flag)
{
    return pReflectMgr ? pReflectMgr->SetReflectDrawFlag(refID, flag) : 0;
}
PxBool ReflectMgr_ChangeReflectParam(const ReflectPlane* plane, PxSint32 refID)
{
    return pReflectMgr ? pReflectMgr->ChangeReflectParam(plane, refID) : 0;
}
PxBool ReflectMgr_IsReflect(PxSint32 refID, PxSint32* envNo, PxSint32* RefKindFlag, ReflectPlane* plane)
{
    return pReflectMgr ? pReflectMgr->IsReflect(refID, envNo, RefKindFlag, plane) : 0;
}
