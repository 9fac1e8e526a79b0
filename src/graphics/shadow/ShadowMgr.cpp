// The shadow manager: maps, light parameters, clip modes, the game pass's
// shadow-map settings, the debug settings and the facade.
// Sections: [module state] [construction] [maps] [parameters] [frame] [debug menu] [facade]
#include "ShadowMgr.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#include "EnvMgrDebug.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "fnr/FnvMgr.h"
#include "LightMgr.h"
#include "Math/qnMath.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "System/qnSystemGL.h"
#include "zt_harw/ZtPrint.h"

#include <cmath>
#include <cstring>

// Runs the shadow maps: it holds each map's light settings and matrices in Work, chooses the world
// box the shadows cover, and hands depth surface, matrix and colour to the game environment. Main
// sets up the render targets on its first run and then refreshes the box; Draw derives the
// matrices from the game camera and passes them on, so it relies on Main having run. Most settings
// exist twice, as live values and as the g_DebugShadow_ record that the debug menu edits. Setters
// write both, and Main copies the record back over the live values while g_DebugShadow_DebugEnable
// is on. The free functions at the end forward to pShadowMgr and tolerate its absence.
CShadowMgr* pShadowMgr = nullptr;

// ---- [module state] -----------------------------------------------------------------
int             SHADOWMAP_SIZE = 1024;
// World-space box written through ShadowMgr_InitAABox. Main rewrites it on each run unless the
// clip mode is NONE or there is no game camera, so a box set by hand lasts only in those cases.
BoundingBoxType ShadowArea = {{-1, -1, -1}, {1, 1, 1}};
PxSint32        ShadowClipMode = SHADOWMGR_CLIP_CAMERA_OFFSET;
// Half the edge of the cube modes: 100 gives a cube 200 units wide.
PxFloat32       ShadowClipSize = 100.0f;
// Distance from the camera to the box centre along its line of sight, used by the CAMERA_OFFSET
// mode alone.
PxFloat32       ShadowClipOffset = 140.0f;
// Used by the two CUBE2 modes: as offsets from the camera's target in CAMERA_CUBE2, as plain world
// coordinates in WORLD_CUBE2.
BoundingBoxType ShadowClipParam = {{-1, -1, -1}, {1, 1, 1}};

// The settings record starts here. A write to it alone changes little until Main copies it back,
// so a new setter should update both the live value and its entry here.
PxBool    g_DebugShadow_DebugEnable = 0, g_DebugShadow_ShadowEnable = 0;
PxFloat32 g_DebugShadow_OffsetFactor = 2.0f, g_DebugShadow_OffsetUnits = 0.0f;
PxFloat32 g_DebugShadow_BoundingBox_TOP = 1, g_DebugShadow_BoundingBox_BTM = -1, g_DebugShadow_BoundingBox_LFT = -1,
          g_DebugShadow_BoundingBox_RIT = 1, g_DebugShadow_BoundingBox_BAK = -1, g_DebugShadow_BoundingBox_FRT = 1;
PxBool    g_DebugShadow_BoundingBoxDisp = 0;
PxFloat32 g_DebugShadow_BoundingBoxSize = 100, g_DebugShadow_BoundingBoxOffset = 140;
PxFloat32 g_DebugShadow_Near = 1, g_DebugShadow_Far = 1000, g_DebugShadow_fov = 60;
PxFloat32 g_DebugShadow_PosX = 0, g_DebugShadow_PosY = 0, g_DebugShadow_PosZ = 0;
PxAngle   g_DebugShadow_RotX = 0, g_DebugShadow_RotY = 0;
PxFloat32 g_DebugShadow_SR = 0.1f, g_DebugShadow_SG = 0.1f, g_DebugShadow_SB = 0.1f;
PxSint32  g_DebugShadow_ClipMode = 0, g_DebugShadow_kind = 2;

namespace {

constexpr int   kGameCamera = 5;
// Angles count 65536 to the full turn, so a sixth is 60 degrees; the integer division gives 10922.
constexpr PxAngle kFov60 = 65536 / 6;
// Only stored here; CShadowMgr::SetShadowOffset has to run before the shadow environments see a
// change.
struct { PxFloat32 factor, units; } s_ShadowOffSetParam = {2.0f, 0.0f};

// A failed map-ID check: stops with the system's message in the debug
// configuration; refused in the release configuration.
#if PX_DEBUG
void ShadowMgrDebugMenuAdd();
#endif

bool ShadowIdOk(PxSint32 ID, int line)
{
    if (ID >= 0 && ID < SHADOW_MAX) return true;
#if PX_DEBUG
    _pxErrorAssertStop("(ID>=0)&&(ID<SHADOW_MAX)", "graphics/shadowmgr", line);
#else
    (void)line;
    return false;
#endif
}
// A macro so that __LINE__ is the line of the check that failed and not one inside ShadowIdOk.
#define SHADOW_ID_OK(ID) ShadowIdOk((ID), __LINE__)

DvCamera* GameCamera() { return CamMgr_GetCameraPtr(kGameCamera); }

PxVector Cross(const PxVector& a, const PxVector& b)
{
    return PxVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1);
}
// A vector of length zero comes back as zero instead of being divided by its length. Main relies
// on that when the camera sits on its own target.
PxVector Unit(const PxVector& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? PxVector(v.x / l, v.y / l, v.z / l, 1) : PxVector(0, 0, 0, 1);
}

// A quarter turn, 16384, gives 90.
PxFloat32 AngleToDegrees(PxAngle a) { return PxFloat32(a) * 360.0f / 65536.0f; }

// The settings record's box from the clip box.
void MirrorClipParam()
{
    // Top and bottom are the y limits, right and left the x limits, front and back the z limits,
    // with front the larger z. Main reverses exactly this mapping, so the two must change
    // together.
    g_DebugShadow_BoundingBox_TOP = ShadowClipParam.max.y, g_DebugShadow_BoundingBox_BTM = ShadowClipParam.min.y;
    g_DebugShadow_BoundingBox_LFT = ShadowClipParam.min.x, g_DebugShadow_BoundingBox_RIT = ShadowClipParam.max.x;
    g_DebugShadow_BoundingBox_FRT = ShadowClipParam.max.z, g_DebugShadow_BoundingBox_BAK = ShadowClipParam.min.z;
}

}  // namespace

// ---- [construction] -------------------------------------------------------------------
CShadowMgr::CShadowMgr(VlTask* parent)
    : VlTask(parent), Sleeping(1), SetupComplete(0), ActiveShadowNum(0), DvControlShadow(0), Work{}, ClipArea{},
      ViewFrustum{}, m_ShadowTgtMat(PX_UNIT_MATRIX), m_shadow_alg_kind(SHADOW_LISPSM)
{
    // Has to come first: the defaults further down go through the free ShadowMgr_SetParam, which
    // does nothing while pShadowMgr is null.
    pShadowMgr = this;
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i) {
        ShadowWork& w = Work[i];
        w.LightProj = w.LightView = PX_UNIT_MATRIX;
        std::memcpy(w.ShadowCalc, &PX_UNIT_MATRIX, sizeof w.ShadowCalc);
        w.SR = w.SG = w.SB = 1.0f;
        w.Dir = PxVector(0, -1, 0, 1);
        w.Pos = PxVector(0, 0, 0, 1);
        // Disable resets the colour to 1, which is why map 0 gets its own colour only after this
        // loop.
        Disable(i);
    }
    s_ShadowOffSetParam = {2.0f, 0.0f};
    ShadowMgr_InitAABox(1, -1, -1, 1, 1, -1);
    ClipArea.ClipAreaMax = ClipArea.ClipAreaMin = {0, 0, 0};

    // Defaults for map 0 alone: a parallel light straight down with a shadow colour of 0.1.
    // SetShadowParam refuses them when the light's or the game camera is not there yet.
    ShadowParam p{};
    p.Type = SHADOWMGR_SHADOW_PARAREL;
    p.Pos = PxVector(0, 0, 0, 1);
    p.Dir = Work[0].Dir;
    p.FoV = kFov60;
    p.zNear = 1.0f;
    p.zFar = 1000.0f;
    p.ShadowR = p.ShadowG = p.ShadowB = 0.1f;
    p.auto_shadow_clip = 1;
    ::ShadowMgr_SetParam(&p, 0);

#if PX_DEBUG
    ShadowMgrDebugMenuAdd();
#endif
    // Brings the record into line with the live values, so that switching the debug settings on
    // does not bring back stale ones.
    g_DebugShadow_ShadowEnable = 0;
    g_DebugShadow_OffsetFactor = s_ShadowOffSetParam.factor;
    g_DebugShadow_OffsetUnits = s_ShadowOffSetParam.units;
    g_DebugShadow_kind = SHADOW_LISPSM;
}

CShadowMgr::~CShadowMgr()
{
    // The game environment may already be gone, so each use of it is guarded, while the per-map
    // clean-up runs regardless.
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i) {
        EnvMgr_ClearRenderTex(ENV_ID_SHADOW0 + i);
        Work[i].TexName = 0;
        Disable(i);
        // Takes the depth surface out of the game environment, which would otherwise still refer
        // to a map that is being released.
        if (game) game->SetShadowMapParam(i, nullptr, &PX_UNIT_MATRIX, 1, 1, 1);
        DetachFnvBufferTextureSurface(40 + i);
    }
    if (game) game->SetQmkMapShadowMap(0);
#if PX_DEBUG
    if (const LightMgrDebugMenu* m = LightMgr_GetDebugMenu(); m && m->remove) m->remove("Shadow");
#endif
    // Clears the global only when it points to this object, so another manager's registration
    // survives.
    if (pShadowMgr == this) pShadowMgr = nullptr;
}

bool CShadowMgr::CheckID(PxSint32 ID) const { return SHADOW_ID_OK(ID); }

// ---- [maps] --------------------------------------------------------------------------
PxBool CShadowMgr::IsEnable(PxSint32 ID) { return CheckID(ID) ? Work[ID].Enable : 0; }

// Turning on any map wakes the whole manager, and Disable does not put it back to sleep. Sleeping
// has to be cleared before the recount, because calcActiveShadowNum reports nothing while it is
// set.
PxBool CShadowMgr::Enable(PxSint32 ID)
{
    if (!CheckID(ID)) return 0;
    Work[ID].Enable = 1;
    Sleeping = 0;
    calcActiveShadowNum();
    if (ID == 0) g_DebugShadow_ShadowEnable = 1;
    return 1;
}

// Resets the matrices and the colour but keeps type, near, far, direction and position. A map
// enabled again therefore has colour 1 until SetShadowParam or SetShadowColor runs.
PxBool CShadowMgr::Disable(PxSint32 ID)
{
    if (!CheckID(ID)) return 0;
    ShadowWork& w = Work[ID];
    w.LightProj = w.LightView = PX_UNIT_MATRIX;
    std::memcpy(w.ShadowCalc, &PX_UNIT_MATRIX, sizeof w.ShadowCalc);
    w.SR = w.SG = w.SB = 1.0f;
    w.Enable = 0;
    if (DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_SHADOW0 + ID)) env->SetProjectionMatrix(nullptr);
    calcActiveShadowNum();
    if (ID == 0) g_DebugShadow_ShadowEnable = 0;
    return 1;
}

// The pointer leads into Work, so it dies with the manager and its contents change when Draw
// recomputes the matrix.
const float* CShadowMgr::GetMatrix(PxSint32 ID)
{
    if (!CheckID(ID)) return nullptr;
#if PX_DEBUG
    if (!Work[ID].Enable) _pxErrorAssertStop("Work[ID].Enable", "graphics/shadowmgr", __LINE__);
#endif
    return Work[ID].ShadowCalc;
}

// Rebuilds the count and the control bits from scratch after each change of an Enable flag. Map i
// owns bit 17 + i: with maps 0 and 1 on, the count is 2 and the bits are 0x60000.
// ShadowMgr_SetShadowCast later puts these bits into an environment.
void CShadowMgr::calcActiveShadowNum()
{
    ActiveShadowNum = 0;
    DvControlShadow = 0;
    if (Sleeping) return;
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i)
        if (Work[i].Enable) {
            ++ActiveShadowNum;
            DvControlShadow |= 0x20000u << i;
        }
}

// Does not check ID; the free ShadowMgr_GetEnv checks the range before it calls.
DvEnv* CShadowMgr::GetEnv(PxSint32 ID) { return EnvMgr_GetEnvPtr(ENV_ID_SHADOW0 + ID); }

// A driverMax of 0 or less means the limit is unknown and leaves the request alone. A request of
// 4096 with a limit of 2048 gives 2048, and a request of 0 gives 1.
int ShadowMapSizeFor(int requested, int driverMax)
{
    int size = requested;
    if (driverMax > 0 && size > driverMax) size = driverMax;
    return size < 1 ? 1 : size;
}

// Can run twice, from ShadowMgr_Startup and again from the first Main, since only Main sets
// SetupComplete. Whatever is added here must bear repeating.
void CShadowMgr::Setup()
{
    // Until the GL limits have been read there is nothing to clamp against, so 0 is passed.
    const int size = ShadowMapSizeFor(SHADOWMAP_SIZE, qngGLCaps.filled ? qngGLCaps.maxTextureSize : 0);
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i) {
        const int p = ENV_ID_SHADOW0 + i;
        EnvMgr_SetRenderTex(p, PxUint32(size), PxUint32(size), 0);
        DvEnv* env = EnvMgr_GetEnvPtr(p);
        // The pass looks through its own camera slot unless one was bound.
        if (env && !env->GetCamera()) CamMgr_SetCam(env, p);
        if (DvScreen* screen = CamMgr_GetScreenPtr(p)) {
            // The screen covers the whole map with its centre in the middle: for 1024 that is 512,
            // 512.
            screen->SetRect(0, 0, PxFloat32(size), PxFloat32(size));
            screen->SetCenter(PxFloat32(size) * 0.5f, PxFloat32(size) * 0.5f);
        }
        DvTextureSurface* depth = EnvMgr_GetRenderDepth(p, 0);
        Work[i].TexName = depth ? _dvRenderTargetSurfaceName(depth) : 0;
        if (QmkEnv* q = EnvMgr_GetQmkEnvPtr(p)) q->SetShadowDrawObjFlag(~QmUint64(0x880));
    }
    SetShadowOffset();
}

// The offset setters only store their numbers; this pushes them into both shadow environments.
// Outside the debug settings nothing calls it after a change, so a caller of those setters has to
// follow up with ShadowMgr_SetShadowOffset.
void CShadowMgr::SetShadowOffset()
{
    for (int p = ENV_ID_SHADOW0; p <= ENV_ID_SHADOW1; ++p)
        if (DvEnv* env = EnvMgr_GetEnvPtr(p)) {
            env->SetPolygonOffset(s_ShadowOffSetParam.factor, s_ShadowOffSetParam.units);
            env->SetQmkDrawShadowPolygonOffset(s_ShadowOffSetParam.factor, s_ShadowOffSetParam.units);
        }
}

PxBool CShadowMgr::SetShaderConstant()
{
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (!game) return 1;
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i) {
        const ShadowWork& w = Work[i];
        PxMatrix m;
        std::memcpy(&m, w.ShadowCalc, sizeof m);
        DvTextureSurface* depth = EnvMgr_GetRenderDepth(ENV_ID_SHADOW0 + i, 0);
        // A map that is off gets colour 1 here whatever Work holds, because SetShadowParam and
        // SetShadowColor also store colours for disabled maps.
        if (w.Enable) game->SetShadowMapParam(i, depth, &m, w.SR, w.SG, w.SB);
        else game->SetShadowMapParam(i, depth, &m, 1, 1, 1);
    }
    return 1;
}

// ---- [parameters] ---------------------------------------------------------------------
void CShadowMgr::SetShadowMatrix(const PxMatrix* mat)
{
    // Null keeps the current target. Only the translation is used, as the point the automatic clip
    // box is centred on, and the AUTO clip mode replaces it in Main.
    if (mat) m_ShadowTgtMat = *mat;
}

// An ID out of range is ignored without the debug stop; the free function makes that check first.
// The record has room for one colour, so it shows the one set last, whichever map it was for.
void CShadowMgr::SetShadowColor(PxSint32 ID, PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (ID < 0 || ID >= SHADOW_MAX) return;
    Work[ID].SR = r, Work[ID].SG = g, Work[ID].SB = b;
    g_DebugShadow_SR = r, g_DebugShadow_SG = g, g_DebugShadow_SB = b;
}

void CShadowMgr::GetShadowColor(PxSint32 ID, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    if (ID < 0 || ID >= SHADOW_MAX) return;
    *r = Work[ID].SR, *g = Work[ID].SG, *b = Work[ID].SB;
}

// Stores a map's settings and, with auto_shadow_clip, refits ShadowArea around the target. Pos and
// Dir are not kept in Work: those come from SetLightParam, and callers here copy them from Work
// into the parameters. Returns 0 and changes nothing for a bad ID, a null Param or a missing
// camera.
PxBool CShadowMgr::SetShadowParam(PxSint32 ID, const ShadowParam* Param)
{
    if (!CheckID(ID) || !Param) return 0;
    // Each map has its own light camera, in slot ID + 2.
    DvCamera* light = CamMgr_GetCameraPtr(ID + 2);
    DvCamera* game = GameCamera();
    if (!light || !game) return 0;
    ShadowWork& w = Work[ID];
    w.AutoClipShadow = Param->auto_shadow_clip;
    if (w.AutoClipShadow) {
        PxVector t;
        PxMatrixGetTranslate(t, m_ShadowTgtMat);
        const PxVector c = *game->GetPosition();
        // The box reaches as far from the target as the camera is away from it, so a more distant
        // view gets a larger and coarser shadow area. The minimum keeps it from shrinking to
        // nothing when the camera is at the target.
        const float dx = t.x - c.x, dy = t.y - c.y, dz = t.z - c.z;
        float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len < MIN_CLIP_LEGNTH) len = MIN_CLIP_LEGNTH;
        PxVector vt;
        const PxMatrix* view = game->GetMatrix();
        PxMatrixCalcPoint(vt, view ? *view : PX_UNIT_MATRIX, t);
        // View space looks down -z, so a positive z means the target is behind the camera. The box
        // then moves to the camera's x and z, keeps the target's height and grows by
        // ADD_CLIP_LENGTH plus 100 / len, which is 2 for a len of 50.
        if (vt.z > 0.0f) {
            t.x = c.x, t.z = c.z;
            len = len + ADD_CLIP_LENGTH + (10.0f / len) * 10.0f;
            // The moved target is stored, so a later call starts from it unless SetShadowMatrix or
            // the AUTO mode sets a new one.
            m_ShadowTgtMat = PX_UNIT_MATRIX;
            PxMatrixSetTranslate(m_ShadowTgtMat, t);
        }
        ShadowMgr_InitAABox(t.y + len, t.y - len, t.x - len, t.x + len, t.z + len, t.z - len);
    }
    // This kind renders through a real light camera, placed at Pos, looking one Dir further and
    // with an up vector at right angles to both. It must be placed before its matrix is read
    // below.
    if (m_shadow_alg_kind == SHADOW_TRV) {
        const PxVector tgt(Param->Pos.x + Param->Dir.x, Param->Pos.y + Param->Dir.y, Param->Pos.z + Param->Dir.z, 1);
        const PxVector up = Unit(Cross(Param->Pos, Param->Dir));
        light->SetQNAspect(1.0f);
        light->SetPosition(&Param->Pos);
        light->SetTarget(&tgt);
        light->SetUpVector(&up);
    }
    w.Type = Param->Type;
    w.zNear = Param->zNear, w.zFar = Param->zFar;
    w.SR = Param->ShadowR, w.SG = Param->ShadowG, w.SB = Param->ShadowB;
    // Only these cases take their matrices from here. Parallel lights under the other kinds get
    // theirs in Draw, where they depend on the game camera. A spot light under another kind uses
    // the light camera as it stands, since only SHADOW_TRV places it above.
    if (w.Type == SHADOWMGR_SHADOW_SPOT || m_shadow_alg_kind == SHADOW_TRV) {
        light->GetMatrix(&w.LightView);
        qnMakePerspectiveMatrix(reinterpret_cast<QNS_MATRIX44*>(&w.LightProj), Param->FoV, 1.0f, w.zNear, w.zFar);
    }
    // The record describes a single light, so it reflects the latest call, whichever map that was
    // for.
    g_DebugShadow_SR = Param->ShadowR, g_DebugShadow_SG = Param->ShadowG, g_DebugShadow_SB = Param->ShadowB;
    g_DebugShadow_Near = Param->zNear, g_DebugShadow_Far = Param->zFar;
    g_DebugShadow_fov = AngleToDegrees(Param->FoV);
    g_DebugShadow_PosX = Param->Pos.x, g_DebugShadow_PosY = Param->Pos.y, g_DebugShadow_PosZ = Param->Pos.z;
    return 1;
}

void CShadowMgr::SetShadowKind(PxSint32 kind)
{
    m_shadow_alg_kind = kind;
    g_DebugShadow_kind = kind;
}

// Affects map 0 alone; other maps get near and far through SetShadowParam.
void CShadowMgr::SetClipNearFar(PxFloat32 fnear, PxFloat32 ffar)
{
    Work[0].zNear = fnear, Work[0].zFar = ffar;
    g_DebugShadow_Near = fnear, g_DebugShadow_Far = ffar;
}

// Gives every map the same light; a null argument leaves that half as it is. The direction is also
// recorded as two angles, because with the debug settings on Main rebuilds Dir from the angles and
// would otherwise undo this call.
void CShadowMgr::SetLightParam(const PxVector* dir, const PxVector* pos)
{
    if (dir) {
        for (ShadowWork& w : Work) w.Dir = *dir;
        int ax = 0, ay = 0;
        GetAngleXY(dir->x, dir->y, dir->z, &ax, &ay);
        g_DebugShadow_RotX = ax, g_DebugShadow_RotY = ay;
    }
    if (pos)
        for (ShadowWork& w : Work) w.Pos = *pos;
}

// ---- [frame] ---------------------------------------------------------------------------
void CShadowMgr::Main()
{
    // Setup waits for the first run, when SHADOWMAP_SIZE has its final value.
    if (!SetupComplete) {
        Setup();
        SetupComplete = 1;
    }
    DvCamera* game = GameCamera();
    // The game environment is told of at most two maps, and of none while the manager sleeps or
    // has no game camera.
    if (DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME))
        env->SetQmkMapShadowMap(!Sleeping && game && SetupComplete ? (ActiveShadowNum < 2 ? ActiveShadowNum : 2) : 0);

    if (ShadowClipMode != SHADOWMGR_CLIP_NONE && game) {
        const PxVector c = *game->GetPosition();
        PxVector t = *game->GetTarget();
        const float s = ShadowClipSize;
        const BoundingBoxType& P = ShadowClipParam;
        switch (ShadowClipMode) {
        case SHADOWMGR_CLIP_AUTO:
            // The camera's target becomes the shadow target, and SetShadowParam then does the
            // fitting. The other settings are read back from Work so that the call keeps them, but
            // the type becomes parallel whatever the map had before.
            m_ShadowTgtMat = PX_UNIT_MATRIX;
            PxMatrixSetTranslate(m_ShadowTgtMat, t);
            for (PxSint32 i = 0; i < SHADOW_MAX; ++i)
                if (Work[i].Enable) {
                    ShadowParam p{};
                    p.Type = SHADOWMGR_SHADOW_PARAREL;
                    p.Pos = Work[i].Pos, p.Dir = Work[i].Dir;
                    p.FoV = kFov60;
                    p.zNear = Work[i].zNear, p.zFar = Work[i].zFar;
                    p.ShadowR = Work[i].SR, p.ShadowG = Work[i].SG, p.ShadowB = Work[i].SB;
                    p.auto_shadow_clip = 1;
                    SetShadowParam(i, &p);
                }
            break;
        case SHADOWMGR_CLIP_CAMERA_OFFSET: {
            // With the camera at the origin looking at (0, 0, -10), an offset of 140 puts the
            // centre at (0, 0, -140), and a size of 100 makes the box run from -240 to -40 in z.
            // The fall-through builds that box around the moved t.
            const PxVector d = Unit(PxVector(t.x - c.x, t.y - c.y, t.z - c.z, 1));
            t = PxVector(c.x + d.x * ShadowClipOffset, c.y + d.y * ShadowClipOffset, c.z + d.z * ShadowClipOffset, 1);
            [[fallthrough]];
        }
        case SHADOWMGR_CLIP_CAMERA_CUBE:
            ShadowMgr_InitAABox(t.y + s, t.y - s, t.x - s, t.x + s, t.z + s, t.z - s);
            break;
        case SHADOWMGR_CLIP_CAMERA_CUBE2:
            ShadowMgr_InitAABox(t.y + P.max.y, t.y + P.min.y, t.x + P.min.x, t.x + P.max.x, t.z + P.max.z,
                                t.z + P.min.z);
            break;
        // The world modes ignore the camera, so the covered area stays put while the view moves.
        case SHADOWMGR_CLIP_WORLD_CUBE: ShadowMgr_InitAABox(s, -s, -s, s, s, -s); break;
        case SHADOWMGR_CLIP_WORLD_CUBE2: ShadowMgr_InitAABox(P.max.y, P.min.y, P.min.x, P.max.x, P.max.z, P.min.z); break;
        default: break;
        }
    }

    // The record takes over from here on. As the box was chosen above, a new clip mode, size or
    // offset shows in ShadowArea on the next run.
    if (g_DebugShadow_DebugEnable) {
        auto record = [](PxBool autoClip) {
            ShadowParam p{};
            p.Type = SHADOWMGR_SHADOW_PARAREL;
            p.auto_shadow_clip = autoClip;
            p.ShadowR = g_DebugShadow_SR, p.ShadowG = g_DebugShadow_SG, p.ShadowB = g_DebugShadow_SB;
            p.zNear = g_DebugShadow_Near, p.zFar = g_DebugShadow_Far;
            // Back from degrees to 65536 per turn: 60 gives 10922, the fraction being dropped.
            p.FoV = PxAngle(g_DebugShadow_fov * 65536.0f / 360.0f);
            return p;
        };
        // The menu's switch is compared with the real state, so Enable and Disable run only on a
        // change. Parameters follow Enable because the earlier Disable left the colour at 1.
        if (g_DebugShadow_ShadowEnable && !Work[0].Enable) {
            Enable(0);
            ShadowParam p = record(1);
            p.Pos = Work[0].Pos, p.Dir = Work[0].Dir;
            SetShadowParam(0, &p);
            m_shadow_alg_kind = g_DebugShadow_kind;
        }
        if (!g_DebugShadow_ShadowEnable && Work[0].Enable) Disable(0);
        ShadowMgr_SetShadowPolygonOffsetFactor(g_DebugShadow_OffsetFactor);
        ShadowMgr_SetShadowPolygonOffsetUnits(g_DebugShadow_OffsetUnits);
        SetShadowOffset();
        ShadowClipMode = g_DebugShadow_ClipMode;
        ShadowClipParam.max.y = g_DebugShadow_BoundingBox_TOP, ShadowClipParam.min.y = g_DebugShadow_BoundingBox_BTM;
        ShadowClipParam.min.x = g_DebugShadow_BoundingBox_LFT, ShadowClipParam.max.x = g_DebugShadow_BoundingBox_RIT;
        ShadowClipParam.max.z = g_DebugShadow_BoundingBox_FRT, ShadowClipParam.min.z = g_DebugShadow_BoundingBox_BAK;
        ShadowClipSize = g_DebugShadow_BoundingBoxSize;
        ShadowClipOffset = g_DebugShadow_BoundingBoxOffset;
        // Automatic fitting is asked for only in AUTO mode; in the others it would replace the box
        // the switch has just built.
        ShadowParam p = record(ShadowClipMode == SHADOWMGR_CLIP_AUTO);
        p.Pos = Work[0].Pos, p.Dir = Work[0].Dir;
        SetShadowParam(0, &p);
        // Set after SetShadowParam, so a newly picked kind reaches Draw first and the parameter
        // code on the next run.
        m_shadow_alg_kind = g_DebugShadow_kind;
        PxMatrix m = PX_UNIT_MATRIX;
        PxMatrixRotateX(m, g_DebugShadow_RotX);
        PxMatrixRotateY(m, g_DebugShadow_RotY);
        PxVector d;
        // Both angles at 0 give the direction (0, 0, 1). All maps take the result, which overrides
        // what SetLightParam stored.
        PxMatrixCalcVector(d, m, PxVector(0, 0, 1, 1));
        for (ShadowWork& w : Work) w.Dir = d;
    }
}

void CShadowMgr::Draw()
{
    DvCamera* game = GameCamera();
    if (Sleeping || !game || !SetupComplete) return;
    if (QmkEnv* q = EnvMgr_GetQmkEnvPtr(ENV_ID_GAME))
        if (QmkCamera* qc = q->GetCamera()) {
            // The game camera has to take over the Qmk camera's changes before any matrix is
            // derived, or the shadows would be fitted to an outdated view. The flag is written
            // back as it was read, leaving the update visible to whoever asks next.
            const QmUint32 flag = qc->IsUpdateCamera();
            if (flag) {
                game->SetPosition(qc->GetPosition()->x, qc->GetPosition()->y, qc->GetPosition()->z);
                game->SetTarget(qc->GetTarget()->x, qc->GetTarget()->y, qc->GetTarget()->z);
                game->SetUpVector(qc->GetUpVector()->x, qc->GetUpVector()->y, qc->GetUpVector()->z);
                game->SetQNFovy(qc->GetFovy());
                game->SetQNZNear(qc->GetNearPlane());
                game->SetQNZFar(qc->GetFarPlane());
                qc->SetUpdateCameraFlag(flag);
            }
        }
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i) {
        ShadowWork& w = Work[i];
        if (!w.Enable) continue;
        if (w.Type == SHADOWMGR_SHADOW_PARAREL) {
            ShadowParam p{};
            p.Type = w.Type;
            p.Pos = w.Pos, p.Dir = w.Dir;
            p.FoV = kFov60;
            p.zNear = w.zNear, p.zFar = w.zFar;
            p.ShadowR = w.SR, p.ShadowG = w.SG, p.ShadowB = w.SB;
            // These kinds fit the light to the current view, so the parameters are rebuilt from
            // Work each time. Spot maps and SHADOW_TRV keep the matrices that SetShadowParam
            // stored.
            if (m_shadow_alg_kind == SHADOW_PSM || m_shadow_alg_kind == SHADOW_LISPSM) {
                p.Type = SHADOWMGR_SHADOW_PARAREL;
                CalcShadowParam(i, &p);
                Enable(i);
            }
            if (g_DebugShadow_BoundingBoxDisp) DrawClipBox();
        }
    }
    const PxMatrix* view = game->GetMatrix();
    // Runs after every map has been fitted, since it combines the camera's view with the final
    // light view and projection. SetShaderConstant must follow, or the game environment would get
    // the previous matrices.
    for (PxSint32 i = 0; i < SHADOW_MAX; ++i)
        if (Work[i].Enable)
            CalcShadowMapMatrix(Work[i].ShadowCalc, view ? view : &PX_UNIT_MATRIX, &Work[i].LightView,
                                &Work[i].LightProj);
    SetShaderConstant();
    if (g_DebugShadow_DebugEnable && view) {
        DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
        if (env) {
            DvMatrixUnit();
            PxMatrix inv;
            PxMatrixInvert(inv, *view);
            PxVector from;
            // The arrow starts 20 units in front of the camera, taken back to world space through
            // the inverse view, so it stays in sight wherever the camera goes. It is 3 units long
            // for a direction of length 1.
            PxMatrixCalcPoint(from, inv, PxVector(0, 0, -20, 1));
            const PxVector& d = Work[0].Dir;
            const PxVector to(from.x + d.x * 3, from.y + d.y * 3, from.z + d.z * 3, 1);
            DvLine3DDrawArrow(&from, &to, true);   // translucent
            ZtPrint(10, 400, "shadow vec: %8.4f %8.4f %8.4f ", double(d.x), double(d.y), double(d.z));
        }
    }
}

void CShadowMgr::ConvBoundingBox(CubeVectorType* cube, const ShadowClipArea* area) const
{
    const BoundingBoxType box = {area->ClipAreaMin, area->ClipAreaMax};
    ConvBoundingBoxCubeVector(cube, &box);
}

// Shows ClipArea, which is separate from the ShadowArea box that Main sets. Selects the game
// environment itself and leaves it current.
void CShadowMgr::DrawClipBox()
{
    if (!EnvMgr_SetEnv(ENV_ID_GAME)) return;
    DvMatrixUnit();
    DvSolidData d;
    d.pos0 = PxVector(ClipArea.ClipAreaMin.x, ClipArea.ClipAreaMin.y, ClipArea.ClipAreaMin.z, 1);
    d.pos1 = PxVector(ClipArea.ClipAreaMax.x, ClipArea.ClipAreaMax.y, ClipArea.ClipAreaMax.z, 1);
    d.col = DvColor(0xFF00FF00u);
    DvLine3DDrawSolid(&d, false);
}

// ---- [debug menu] ------------------------------------------------------------------------
#if PX_DEBUG
namespace {
// The rows hold pointers to the record, so an edit lands there directly and Main applies it while
// DebugEnable is on. The table may be missing or lack single functions, so each call is guarded; a
// missing function just leaves out its rows.
void ShadowMgrDebugMenuAdd()
{
    const LightMgrDebugMenu* m = LightMgr_GetDebugMenu();
    if (!m) return;
    // The items in the menu's own order: a row appears where it is added.
    auto toggle = [m](const char* path, const char* item, PxBool* flag) {
        if (m->addToggle) m->addToggle(path, item, flag);
    };
    auto adjust = [m](const char* path, const char* item, PxFloat32* v, PxFloat32 step, PxFloat32 lo, PxFloat32 hi,
                      const char* format) {
        if (m->addAdjustF) m->addAdjustF(path, item, v, step, lo, hi, format);
    };
    auto set = [m](const char* path, const char* item, PxSint32* target, PxSint32 value) {
        if (m->addSet) m->addSet(path, item, target, value);
    };
    toggle("Shadow", "DebugEnable", &g_DebugShadow_DebugEnable);
    toggle("Shadow", "ShadowEnable", &g_DebugShadow_ShadowEnable);
    adjust("Shadow", "OffsetFactor", &g_DebugShadow_OffsetFactor, 0.1f, -20, 20, "%2.1f");
    adjust("Shadow", "OffsetUnits", &g_DebugShadow_OffsetUnits, 0.1f, -20, 20, "%2.1f");
    adjust("Shadow", "Near", &g_DebugShadow_Near, 1, 0, 2000, "%3.1f");
    adjust("Shadow", "Far", &g_DebugShadow_Far, 1, 0, 2000, "%3.1f");
    adjust("Shadow", "Fov", &g_DebugShadow_fov, 1, 5, 360, "%3.1f");
    adjust("Shadow", "ShadowR", &g_DebugShadow_SR, 0.01f, 0, 2, "%1.2f");
    adjust("Shadow", "ShadowG", &g_DebugShadow_SG, 0.01f, 0, 2, "%1.2f");
    adjust("Shadow", "ShadowB", &g_DebugShadow_SB, 0.01f, 0, 2, "%1.2f");
    toggle("Shadow", "ShadowBufferDisp", &g_DebugShadowChk);
    const char* bb = "Shadow|BoundingBox";
    adjust(bb, "TOP", &g_DebugShadow_BoundingBox_TOP, 1, -600, 600, "%3.1f");
    adjust(bb, "BTM", &g_DebugShadow_BoundingBox_BTM, 1, -600, 600, "%3.1f");
    adjust(bb, "LFT", &g_DebugShadow_BoundingBox_LFT, 1, -600, 600, "%3.1f");
    adjust(bb, "RIT", &g_DebugShadow_BoundingBox_RIT, 1, -600, 600, "%3.1f");
    adjust(bb, "BAK", &g_DebugShadow_BoundingBox_BAK, 1, -600, 600, "%3.1f");
    adjust(bb, "FRT", &g_DebugShadow_BoundingBox_FRT, 1, -600, 600, "%3.1f");
    toggle(bb, "DebugDisp", &g_DebugShadow_BoundingBoxDisp);
    adjust(bb, "Size", &g_DebugShadow_BoundingBoxSize, 1, 1, 600, "%3.1f");
    adjust(bb, "Offset", &g_DebugShadow_BoundingBoxOffset, 1, 1, 600, "%3.1f");
    adjust("Shadow|Pos", "PositionX", &g_DebugShadow_PosX, 1, -10000, 10000, "%5.1f");
    adjust("Shadow|Pos", "PositionY", &g_DebugShadow_PosY, 1, -10000, 10000, "%5.1f");
    adjust("Shadow|Pos", "PositionZ", &g_DebugShadow_PosZ, 1, -10000, 10000, "%5.1f");
    // These rows use raw angle units: a step of 16 is about 0.09 degrees, and 65535 is just short
    // of a full turn.
    if (m->addAdjustU16) {
        m->addAdjustU16("Shadow|Rot", "RotationX", &g_DebugShadow_RotX, 16, 0, 65535, "%04x");
        m->addAdjustU16("Shadow|Rot", "RotationY", &g_DebugShadow_RotY, 16, 0, 65535, "%04x");
    }
    set("Shadow|Kind", "PSM", &g_DebugShadow_kind, 1);
    set("Shadow|Kind", "LISPSM", &g_DebugShadow_kind, 2);
    // The position in the list is the number stored as the clip mode, so the names must stay in
    // the order of the SHADOWMGR_CLIP_ values.
    const char* modes[] = {"NONE", "AUTO", "CAMERA_OFFSET", "CAMERA_CUBE", "CAMERA_CUBE2", "WORLD_CUBE", "WORLD_CUBE2"};
    for (PxSint32 i = 0; i < 7; ++i) set("Shadow|ClipMode", modes[i], &g_DebugShadow_ClipMode, i);
}
}  // namespace
#endif

// ---- [facade] ------------------------------------------------------------------------------
void new_ShadowMgr(VlTask* parentTask)
{
    // The result of new is not kept because the constructor puts itself into pShadowMgr. A second
    // call does nothing.
    if (!pShadowMgr) new CShadowMgr(parentTask);
}
PxBool ShadowMgr_Startup()
{
    if (!pShadowMgr) return 0;
    pShadowMgr->Setup();
    return 1;
}
PxBool ShadowMgr_IsEnable(PxSint32 ID) { return pShadowMgr ? pShadowMgr->IsEnable(ID) : 0; }
PxBool ShadowMgr_Enable(PxSint32 ID) { return pShadowMgr ? pShadowMgr->Enable(ID) : 0; }
PxBool ShadowMgr_Disable(PxSint32 ID) { return pShadowMgr ? pShadowMgr->Disable(ID) : 0; }
// Readiness belongs to the whole manager; ID is only checked for its range.
PxBool ShadowMgr_IsReady(PxSint32 ID)
{
    if (!pShadowMgr || !SHADOW_ID_OK(ID)) return 0;
    return pShadowMgr->IsReady();
}
// ID is passed on unchecked, so the caller must keep it in range.
DvTextureSurface* ShadowMgr_GetTexture(PxSint32 ID)
{
    return pShadowMgr ? EnvMgr_GetRenderDepth(ENV_ID_SHADOW0 + ID, 0) : nullptr;
}
const float* ShadowMgr_GetMatrix(PxSint32 ID) { return pShadowMgr ? pShadowMgr->GetMatrix(ID) : nullptr; }
DvEnv* ShadowMgr_GetEnv(PxSint32 ID)
{
    return pShadowMgr && ID >= 0 && ID < SHADOW_MAX ? pShadowMgr->GetEnv(ID) : nullptr;
}
void ShadowMgr_SetShadowMatrix(const PxMatrix* mat)
{
    if (pShadowMgr) pShadowMgr->SetShadowMatrix(mat);
}
// Takes its arguments in the opposite order to the member function.
PxBool ShadowMgr_SetParam(const ShadowParam* Param, PxSint32 ID)
{
    return pShadowMgr ? pShadowMgr->SetShadowParam(ID, Param) : 0;
}
void ShadowMgr_SetShadowColor(PxSint32 ID, PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    if (pShadowMgr && SHADOW_ID_OK(ID)) pShadowMgr->SetShadowColor(ID, r, g, b);
}
void ShadowMgr_GetShadowColor(PxSint32 ID, PxFloat32* r, PxFloat32* g, PxFloat32* b)
{
    if (pShadowMgr && SHADOW_ID_OK(ID)) pShadowMgr->GetShadowColor(ID, r, g, b);
}
PxBool ShadowMgr_SetShaderConstant() { return pShadowMgr ? pShadowMgr->SetShaderConstant() : 0; }
PxBool ShadowMgr_SetShadowOffset()
{
    if (!pShadowMgr) return 0;
    pShadowMgr->SetShadowOffset();
    return 1;
}
// The mask 0xFFE1FFFF leaves out bits 17 to 20, the field that holds the map bits, so the bits of
// maps switched off since do not linger. The result is 1 even when nothing was set.
PxBool ShadowMgr_SetShadowCast(DvEnv* env)
{
    if (pShadowMgr && env && pShadowMgr->IsReady()) env->SetControl(0xFFE1FFFFu, pShadowMgr->GetDvControlShadow());
    return 1;
}
PxBool ShadowMgr_ClearShadowCast(DvEnv* env)
{
    if (env) env->SetControl(0xFFE1FFFFu, 0);
    return 1;
}
// Bit 21 lies outside the field used by ShadowMgr_SetShadowCast, so the two settings can be
// switched independently.
PxBool ShadowMgr_SetDrawShadow(DvEnv* env)
{
    if (env) env->SetControl(0xFFFFFFFFu, 0x200000u);
    return 1;
}
PxBool ShadowMgr_ClearDrawShadow(DvEnv* env)
{
    if (env) env->SetControl(0xFFDFFFFFu, 0);
    return 1;
}
// Takes effect in the shadow environments only with the next ShadowMgr_SetShadowOffset. The record
// is written too, or Main would restore the old factor while the debug settings are on.
PxBool ShadowMgr_SetShadowPolygonOffsetFactor(PxFloat32 factor)
{
    s_ShadowOffSetParam.factor = factor;
    g_DebugShadow_OffsetFactor = factor;
    return 1;
}
PxBool ShadowMgr_SetShadowPolygonOffsetUnits(PxFloat32 units)
{
    s_ShadowOffSetParam.units = units;
    g_DebugShadow_OffsetUnits = units;
    return 1;
}
PxFloat32 ShadowMgr_GetShadowPolygonOffsetFactor() { return s_ShadowOffSetParam.factor; }
PxFloat32 ShadowMgr_GetShadowPolygonOffsetUnits() { return s_ShadowOffSetParam.units; }
// Ignored once the manager exists, so it has to be called before new_ShadowMgr.
void ShadowMgr_InitShadowTextureSize(int size)
{
    if (!pShadowMgr) SHADOWMAP_SIZE = size;
}
// Stores the limits as given without sorting them, so top, right and front must be the larger
// values.
void ShadowMgr_InitAABox(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                         PxFloat32 back)
{
    ShadowArea.min = {left, bottom, back};
    ShadowArea.max = {right, top, front};
}
void ShadowMgr_SetShadowMapKind(PxSint32 kind)
{
    if (pShadowMgr) pShadowMgr->SetShadowKind(kind);
}
void ShadowMgr_SetClipMode(PxSint32 mode)
{
    ShadowClipMode = mode;
    g_DebugShadow_ClipMode = mode;
}
void ShadowMgr_SetClipParam(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                            PxFloat32 back)
{
    ShadowClipParam.min = {left, bottom, back};
    ShadowClipParam.max = {right, top, front};
    MirrorClipParam();
}
void ShadowMgr_SetClipSize(PxFloat32 size)
{
    ShadowClipSize = size;
    g_DebugShadow_BoundingBoxSize = size;
}
void ShadowMgr_SetClipCamOffset(PxFloat32 offset)
{
    ShadowClipOffset = offset;
    g_DebugShadow_BoundingBoxOffset = offset;
}
// Without a manager only the record takes the values, and the defaults for map 0 may replace them
// when one is made.
void ShadowMgr_SetClipNearFar(PxFloat32 fnear, PxFloat32 ffar)
{
    if (pShadowMgr) {
        pShadowMgr->SetClipNearFar(fnear, ffar);
        return;
    }
    g_DebugShadow_Near = fnear, g_DebugShadow_Far = ffar;
}
void ShadowMgr_SetLightParam(const PxVector* dir, const PxVector* pos)
{
    if (pShadowMgr) pShadowMgr->SetLightParam(dir, pos);
}
// Reads the record, not ShadowArea, and needs every pointer to be valid. Back comes before front
// here, the reverse of ShadowMgr_SetClipParam.
void ShadowMgr_GetShadowBoundingBox(PxFloat32* top, PxFloat32* bottom, PxFloat32* left, PxFloat32* right,
                                    PxFloat32* back, PxFloat32* front, PxSint32* debugDisp, PxFloat32* size,
                                    PxFloat32* offset)
{
    *top = g_DebugShadow_BoundingBox_TOP, *bottom = g_DebugShadow_BoundingBox_BTM;
    *left = g_DebugShadow_BoundingBox_LFT, *right = g_DebugShadow_BoundingBox_RIT;
    *back = g_DebugShadow_BoundingBox_BAK, *front = g_DebugShadow_BoundingBox_FRT;
    *debugDisp = g_DebugShadow_BoundingBoxDisp;
    *size = g_DebugShadow_BoundingBoxSize, *offset = g_DebugShadow_BoundingBoxOffset;
}
PxFloat32 ShadowMgr_GetShadowNear() { return g_DebugShadow_Near; }
PxFloat32 ShadowMgr_GetShadowFar() { return g_DebugShadow_Far; }
PxFloat32 ShadowMgr_GetShadowFov() { return g_DebugShadow_fov; }
PxFloat32 ShadowMgr_GetShadowPositionX() { return g_DebugShadow_PosX; }
PxFloat32 ShadowMgr_GetShadowPositionY() { return g_DebugShadow_PosY; }
PxFloat32 ShadowMgr_GetShadowPositionZ() { return g_DebugShadow_PosZ; }
// In units of 65536 to the turn, unlike the field of view above, which is in degrees.
PxFloat32 ShadowMgr_GetShadowRotateX() { return PxFloat32(g_DebugShadow_RotX); }
PxFloat32 ShadowMgr_GetShadowRotateY() { return PxFloat32(g_DebugShadow_RotY); }
PxSint32  ShadowMgr_GetShadowKind() { return g_DebugShadow_kind; }
PxSint32  ShadowMgr_GetShadowClipMode() { return ShadowClipMode; }

void ShadowMgr_RegisterPeers()
{
    // Static because the address is handed on. The entries are matched by position, so their order
    // must follow the struct; the lambdas only drop return values that the table has no place for.
    static const LightingPeer::ShadowMgrFuncs funcs = {
        [](const ShadowParam* p, PxSint32 id) { ::ShadowMgr_SetParam(p, id); },
        ::ShadowMgr_SetShadowMapKind,
        [](PxFloat32 v) { ::ShadowMgr_SetShadowPolygonOffsetFactor(v); },
        [](PxFloat32 v) { ::ShadowMgr_SetShadowPolygonOffsetUnits(v); },
        ::ShadowMgr_SetClipParam,
        ::ShadowMgr_SetClipSize,
        ::ShadowMgr_SetClipCamOffset,
        ::ShadowMgr_SetClipMode,
        ::ShadowMgr_SetShadowColor,
        ::ShadowMgr_GetShadowColor,
        ::ShadowMgr_GetShadowPolygonOffsetFactor,
        ::ShadowMgr_GetShadowPolygonOffsetUnits,
        ::ShadowMgr_GetShadowBoundingBox,
        ::ShadowMgr_GetShadowNear,
        ::ShadowMgr_GetShadowFar,
        ::ShadowMgr_GetShadowFov,
        ::ShadowMgr_GetShadowPositionX,
        ::ShadowMgr_GetShadowPositionY,
        ::ShadowMgr_GetShadowPositionZ,
        ::ShadowMgr_GetShadowRotateX,
        ::ShadowMgr_GetShadowRotateY,
        ::ShadowMgr_GetShadowKind,
        ::ShadowMgr_GetShadowClipMode,
    };
    LightingPeer::SetShadowMgr(&funcs);
}
