// The stage host's lifecycle: preparation, the per-frame step in its fixed
// order, the gameplay camera from the route player, and the clean-up.
#include "KalvretStage.h"

#include "AppPerf.h"
#include "DebugMenuFacade.h"
#include "BaseObject.h"
#include "ConfigMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvPrimitiveShape.h"
#include "JobMgr.h"
#include "KalvretAssert.h"
#include "KalvretData.h"
#include "KalvretNativeData.h"
#include "MUMath.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "PxMath.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "RcCollisionMng.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "BriFileLoader.h"
#include "collision/gun_collision.h"
#include "sound/SoundMgr.h"
#include "zt_harw/ZtScalar.h"
#include "zelmgr.h"

#include <cmath>

namespace morven {

unsigned g_EnableCharPos = 0;
unsigned g_EnableHitFXScale = 1;
float g_HitFXScale = 0.005f;

namespace {

namespace Res = Kalvret::NativeData::Resource;

constexpr PxAngle VGA_FOV_Y = 9835;   // 4:3 screens: about 54.03 degrees
constexpr float VGA_ASPECT_RATIO = 1.3333334f;
constexpr PxSint32 kScreenRatio4x3 = 1;

// A control point made for another screen class than this one (the sample
// stage's carry 4:3) would stretch the scene across the display: the
// display's own aspect then. A screen of no class keeps the control point's.
float StageAspect(float controlPoint)
{
    if (ConfigMgr_GetScreenRatio() < 0) return controlPoint;
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    if (w == 0 || h == 0) return controlPoint;
    const float display = float(w) / float(h);
    return std::fabs(controlPoint - display) <= 1e-3f * display ? controlPoint : display;
}

#if PX_DEBUG
#define STAGE_PERF_STR2(x) #x
#define STAGE_PERF_STR(x) STAGE_PERF_STR2(x)
#define STAGE_PERF(name) perfSet stagePerf(name " " __FILE__ "(" STAGE_PERF_STR(__LINE__) ")", 0)
#else
#define STAGE_PERF(name) ((void)0)
#endif

std::string HostNowOlvName() { return g_pKalvretStage ? g_pKalvretStage->getNowSetOlv() : std::string(); }
const Res::HostQuery kHostQuery = {HostNowOlvName, nullptr};

// Rotation part of a row-vector matrix applied to a direction.
MUVECTOR RotateDir(const MUMATRIX& m, const MUVECTOR& v)
{
    return MUVECTOR(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                    v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

#if PX_DEBUG
constexpr int kCharPosPass = 5;   // the main game scene

// One wire capsule of radius 1 about the origin of the matrix, in pass 5's environment.
void CharPosCapsule(DvEnv* env, const PxMatrix& m, DvColor colour)
{
    DvCapsuleData capsule{};
    capsule.pos0 = capsule.pos1 = PxVector(0.0f, 0.0f, 0.0f);
    capsule.rad = PxVector(1.0f, 1.0f, 1.0f);
    capsule.col = colour;
    capsule.div_l = capsule.div_s = 4;
    // The pass's own matrix comes back afterwards for whoever draws next.
    if (!env->PushMatrix()) return;
    env->SetCurrentMatrix(&m);
    DvLine3DDrawCapsule(&capsule, true);
    env->PopMatrix();
}

// Each awake object's placement (red, z turned to the level's sign) and its
// mesh's node 1 (green), in ID order. Objects without a mesh show the first only.
void DrawCharPos(const Kalvret::NativeData::ObjectManager& mgr)
{
    for (const auto& [id, obj] : mgr.GetAwakeObjectList()) {
        DvEnv* env = SysRenderPass_SetEnv(kCharPosPass);
        if (!env) return;
        const MUVECTOR& pos = obj->MoveToLocater_.vPos_;
        PxMatrix m;
        PxMatrixInit(m);
        PxMatrixTranslate(m, PxVector(pos.x, pos.y, -pos.z));
        CharPosCapsule(env, m, 0x80FF0000u);
        CMesh* mesh = obj->pActionMesh_ ? obj->pActionMesh_->GetCMesh() : nullptr;
        if (!mesh) continue;
        PxMatrix node1;
        const DvQnMatrixShot* shot = mesh->GetMatrixShot();
        if (shot && shot->m_nNode > 1) node1 = shot->m_pMtxList[1];
        else PxMatrixInit(node1);
        PxMatrixMul(m, *mesh->GetWorldMatrix(), node1);
        CharPosCapsule(env, m, 0x8000FF00u);
    }
}
#endif

// Column-major matrix on a point (w = 1) or a direction (w = 0).
MUVECTOR Transform(const ZtMatrix& m, const MUVECTOR& v, float w)
{
    return MUVECTOR(m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z + m.m[12] * w,
                    m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z + m.m[13] * w,
                    m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z + m.m[14] * w);
}

}  // namespace

KalvretStage::~KalvretStage()
{
    if (!olvMap_.empty() || !collisionMap_.empty() || !bgObjectMap_.empty()) releaseLoaded();
    if (g_pKalvretStage == this) g_pKalvretStage = nullptr;
}

void KalvretStage::init(const std::string& startUpBriFile, PxUint32 seed)
{
    if (PX_DEBUG) KALVRET_LOG("%s", "init");
#if PX_DEBUG
    g_dbgPrintList.assign(kDebugDispLines, BriDebugDisp{});
#endif
    g_pKalvretStage = this;
    Res::SetHostQuery(&kHostQuery);
    isSetOlv_ = false;
    nowSetOlvName_.clear();
    loggedNoSet_ = false;
    ZtInitMath();
    Res::g_RandGen.SetSeed(seed);
    actionMng_.InitMng();
    Res::g_pObjMgr = nullptr;
    Res::g_pRoutePlayer = &routePlayer_;
    Res::g_pActionDataMng = &actionMng_;
    Res::g_pZelSlotMgr = &zelslot_manager_;
    attackwaitMgr_.LoadData();
    Res::g_pAttackWaitMgr = &attackwaitMgr_;
    startUpBriFile_ = startUpBriFile;
    updatePhase_ = 0;
    zelslot_manager_.Init();
#if PX_DEBUG
    DebugMenuAddToggle("Player", "EnableHitFXScale", &g_EnableHitFXScale);
    DebugMenuAddAdjustB("Player", "HitFXScale", &g_HitFXScale, 0.001f, 0.001f, 1.0f, "%.3f");
    DebugMenuAddToggle("Kalvret", "EnableCharPos", &g_EnableCharPos);
    DebugMenuAddToggle("Kalvret", "EnableDebugDisp", &g_EnableDebugDisp);
#endif
}

void KalvretStage::update()
{
    if (updatePhase_ == 0) {
        svStartUp_.SetObjectVarMgr(nullptr);
        svStartUp_.SetGlobalVarMgr(&Res::g_GlobalBriVMVarMgr);
        svStartUp_.CreateFromFile(startUpBriFile_);
        updatePhase_ = 1;
    }
    if (updatePhase_ == 1) {
        if (svStartUp_.Update()) return;   // sleeping: nothing else of the stage runs
        updatePhase_ = 2;
    }
    if (updatePhase_ != 2) {
        KALVRET_ASSERT0(0);
        return;
    }
    if (!nowLoadingBankQue_.empty()) updateLoadBank();
    for (auto& [key, obj] : bgObjectMap_) obj.update();
    for (auto& [key, obj] : materialBgObjectMap_) obj.pMesh_->MaterialMotionAdvanceTime(1.0f);
    if (!bgObjAlphaFaderList.empty()) stepAlphaFaders();
    routePlayer_.Update();
    stepObjects();
}

// The object part of the step; a script may have switched the set during the
// route update, so the globals are read afresh here.
void KalvretStage::stepObjects()
{
    if (!Res::g_pObjMgr || !Res::g_pRcCollisionMng) {
        // The start-up script ended without a current location or collision
        // set (or a script removed it): nothing to move.
        if (!loggedNoSet_) KALVRET_LOG("%s", "no current location set or collision set: objects not stepped");
        loggedNoSet_ = true;
        return;
    }
    loggedNoSet_ = false;
    {
        STAGE_PERF("FlushExpDamage");
        Kalvret::NativeData::FlushExplosionDamage();
    }
    {
        STAGE_PERF("DetachRChild");
        Kalvret::NativeData::DetachReservedChildObject();
    }
    {
        STAGE_PERF("MoveObject");
        Res::g_pObjMgr->MoveObject();
    }
    {
        STAGE_PERF("CheckAllRC");
        Res::g_pRcCollisionMng->CheckAllRC();
    }
    {
        STAGE_PERF("ZelSlotUpdate");
        if (Res::g_pZelSlotMgr) Res::g_pZelSlotMgr->Update();
    }
    {
        STAGE_PERF("UpdateObject");
        // Explosions and detachments above may not remove the manager, but a
        // script inside MoveObject may; read it again.
        if (Res::g_pObjMgr) Res::g_pObjMgr->UpdateObject();
    }
#if PX_DEBUG
    if (g_EnableCharPos && Res::g_pObjMgr) DrawCharPos(*Res::g_pObjMgr);
#endif
    applyPendingRemoveOlv();
}

void KalvretStage::getKalvretCamera(DvCamera* camera) const
{
    if (!isSetOlv_ || !camera) return;
    const CameraControlPoint cp = routePlayer_.GetCameraControlPoint();
    if (!cp.pBezCrv_) return;   // a set without a camera path has no camera
    const MUVECTOR p = cp.pBezCrv_->GetPos(cp.BezT_);
    const MUVECTOR d = RotateVec3_FromQuaternion(cp.CamInfo_.qDirection_, MUVECTOR(0, 0, 1));
    const MUVECTOR u = RotateVec3_FromQuaternion(cp.CamInfo_.qDirection_, MUVECTOR(0, 1, 0));
    MUVECTOR eye(p.x, p.y, -p.z);
    MUVECTOR target(eye.x + d.x, eye.y + d.y, eye.z - d.z);
    MUVECTOR up(u.x, u.y, -u.z);
    MUMATRIX shake;
    if (routePlayer_.GetShakeMatrix(&shake)) {
        // The target point itself is rotated, not the view direction.
        target = RotateDir(shake, target);
        up = RotateDir(shake, up);
    }
    if (routePlayer_.IsAttached()) {
        const ZtMatrix parent = routePlayer_.GetParentMatrix();
        eye = Transform(parent, eye, 1.0f);
        target = Transform(parent, target, 1.0f);
        up = Transform(parent, up, 0.0f);
    }
    camera->SetPosition(eye.x, eye.y, eye.z);
    camera->SetTarget(target.x, target.y, target.z);
    camera->SetUpVector(up.x, up.y, up.z);
    if (ConfigMgr_GetScreenRatio() == kScreenRatio4x3) {
        camera->SetQNFovy(VGA_FOV_Y);
        camera->SetQNAspect(VGA_ASPECT_RATIO);
    } else {
        // A lens number that is not finite (from the file or its blend) leaves the camera's own.
        if (PxIsFinite(cp.CamInfo_.FovY_)) camera->SetQNFovy(PxDegAng(cp.CamInfo_.FovY_));
        if (PxIsFinite(cp.CamInfo_.Aspect_)) camera->SetQNAspect(StageAspect(cp.CamInfo_.Aspect_));
    }
    if (PxIsFinite(cp.CamInfo_.NearClip_)) camera->SetQNZNear(cp.CamInfo_.NearClip_);
    if (PxIsFinite(cp.CamInfo_.FarClip_)) camera->SetQNZFar(cp.CamInfo_.FarClip_);
}

// Background objects, location and collision sets; nothing may keep
// pointing into them afterwards.
void KalvretStage::releaseLoaded()
{
    bgObjAlphaFaderList.clear();
    // After the game destroyed the gun-collision manager (which deleted the
    // hit states it still held) there is nothing to remove, and none is made.
    GunCollisionManager* guns = GunCollisionManager::exists() ? GunCollisionManager::instance() : nullptr;
    for (auto& [key, obj] : bgObjectMap_) {
        if (obj.pHitState_) {
            if (guns) guns->remove(obj.pHitState_);
            obj.pHitState_ = nullptr;
        }
        if (obj.pMesh_) {
            if (g_pMeshMan) g_pMeshMan->Remove(obj.pMesh_);
            delete obj.pMesh_;
            obj.pMesh_ = nullptr;
        }
    }
    bgObjectMap_.clear();
    materialBgObjectMap_.clear();
    for (auto& [name, mgr] : objMgrMap_) {
        Res::g_pObjMgr = mgr;
        mgr->ClearObject();
        delete mgr;
    }
    objMgrMap_.clear();
    Res::g_pObjMgr = nullptr;
    for (auto& [name, data] : olvMap_) delete data;
    olvMap_.clear();
    for (auto& [name, rc] : collisionMap_) delete rc;
    collisionMap_.clear();
    // The deleted sets may have been current: nothing may point into them.
    Res::g_pKalvretData = nullptr;
    Res::g_pAreaData = nullptr;
    Res::g_pRcCollisionMng = nullptr;
}

void KalvretStage::cleanUp()
{
    if (PX_DEBUG) KALVRET_LOG("%s", "cleanUp");
#if PX_DEBUG
    DebugMenuDelete("Player", "EnableHitFXScale");
    DebugMenuDelete("Player", "HitFXScale");
    DebugMenuDelete("Kalvret", "EnableCharPos");
    DebugMenuDelete("Kalvret", "EnableDebugDisp");
#endif
    pendingRemoveOlv_.clear();
    releaseLoaded();
    routePlayer_.Initialize();
    if (g_pMeshMan) {
        g_pMeshMan->RemoveCategory(0);
        g_pMeshMan->RemoveCategory(1);
    }
    zelslot_manager_.ReleaseAllSlot();
    attackwaitMgr_.ClearData();
    zelmgr_Clear();
    if (pSoundMgr) SoundMgr_StopAll();   // headless tools run without sound
#if PX_DEBUG
    BriFileLoader::ClearFileBuffer();
#endif
    nowSetOlvName_.clear();
    removeAllBank();
    JobMgr_ReqEntryGarbageCollection();
}

}  // namespace morven
