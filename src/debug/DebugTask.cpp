// The debug task and the debug ball.
#include "DebugTask.h"
#include "DebugMenuFacade.h"

#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#include "EnvMgr.h"
#include "PxMatrix.h"
#include "PxVector.h"
#include "ZtPrint.h"
#include "ZtScalar.h"
#include "io/Pad.h"

// Draws wire spheres into the scene for debugging and gives other code ten adjustable floats and
// one movable point. The task and the ball are built together by new_DebugTask, enter the
// addresses of their own members in the debug menu and remove the entries when destroyed. Each
// publishes itself in a global pointer, and the getters at the end read through these and return
// zeros without an instance. The ball's Main applies the pad first and the elevator's movement
// second; the Draw methods change no state of their own.
CDebugTask* g_pDebugTask = nullptr;
CDebugBall* g_pDebugBall = nullptr;

const char* const g_sParamFloat[10] = {"(EMPTY 1)", "(EMPTY 2)", "(EMPTY 3)", "(EMPTY 4)", "(EMPTY 5)",
                                       "(EMPTY 6)", "(EMPTY 7)", "(EMPTY 8)", "(EMPTY 9)", "(EMPTY 10)"};
const PxFloat32 g_fElevChkPnts[8][4] = {
    {18.1f, -63.4f, 8.0f, 0.0f}, {18.1f, -52.0f, 8.0f, 0.0f}, {18.1f, -39.5f, 8.0f, 0.0f},
    {0.0f, -61.2f, 6.0f, 0.0f},  {0.0f, -39.5f, 6.0f, 0.0f},  {-17.8f, -63.4f, 8.0f, 0.0f},
    {-17.8f, -52.0f, 8.0f, 0.0f}, {-17.8f, -39.5f, 8.0f, 0.0f},
};

namespace {
constexpr const char* kMenu = "DebugTask";
constexpr int kScenePass = 5, kSceneCamera = 5;
constexpr PxPadKey kPadR = 0x800;

// A wire sphere of 8 x 8 divisions at the point, in the scene pass.
void SphereAt(const PxVector& at, PxFloat32 radius, PxUint32 color)
{
    // Without an environment for the scene pass nothing is drawn, so callers need no check of
    // their own.
    DvEnv* env = EnvMgr_GetEnvPtr(kScenePass);
    if (!env) return;
    DvEnvSet(env);
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixTranslateXYZ(m, at.x, at.y, at.z);
    env->SetCurrentMatrix(&m);
    env->SetPrimitiveColor(color);
    const PxVector r = {radius, radius, radius, 0.0f};
    DvLine3DDrawSphere(&r, 8, 8, true);
}
}  // namespace

void GetElevatorMatrix(ZtMatrixQNGL* m)
{
    if (m) PxMatrixUnit(*m);
}

void CalcElevatorVector(ZtVectorQNGL* v)
{
    // Rotation and translation are applied separately, and only x, y and z are written back; w
    // keeps the caller's value.
    PxMatrix m;
    GetElevatorMatrix(&m);
    PxVector rotated{}, moved{};
    PxMatrixCalcVector(rotated, m, *v);
    PxMatrixGetTranslate(moved, m);
    v->x = rotated.x + moved.x;
    v->y = rotated.y + moved.y;
    v->z = rotated.z + moved.z;
}

// ---- [debug task] -----------------------------------------------------------------

CDebugTask::CDebugTask(VlTask* parent) : VlTask(parent)
{
    g_pDebugTask = this;
    // The menu gets the address of each array element, so the entries must not outlive the task.
    for (int i = 0; i < 10; ++i)
        DebugMenuAddAdjustB(kMenu, g_sParamFloat[i], &m_fParam[i], 0.1f, -9999.9f, 9999.9f, "%6.2f");
    DebugMenuAddToggle(kMenu, "Elevator Point", &m_bElevTest);
    DebugMenuAddToggle(kMenu, "Extra Disp", &m_bHeadShot);
}

CDebugTask::~CDebugTask()
{
    // A newer instance may have replaced the pointer; it is cleared only while it still names this
    // one.
    if (g_pDebugTask == this) g_pDebugTask = nullptr;
    DebugMenuDelete(kMenu, nullptr);
}

void CDebugTask::Draw()
{
    if (!m_bElevTest) return;
    for (const auto& p : g_fElevChkPnts) {
        // The table gives x and z, and the height is fixed at 0: the first row becomes the centre
        // (18.1, 0, -63.4) with radius 8.
        PxVector at = {p[0], 0.0f, p[1], 1.0f};
        CalcElevatorVector(&at);
        SphereAt(at, p[2], 0xFF00FFFF);
    }
}

// ---- [debug ball] -----------------------------------------------------------------

CDebugBall::CDebugBall(VlTask* parent) : VlTask(parent)
{
    g_pDebugBall = this;
    DebugMenuAddToggle(kMenu, "DebugBall", &m_bEnable);
    DebugMenuAddAdjustB(kMenu, "DebugBall Size", &m_fSize, 0.1f, 0.1f, 99.0f, "%4.1f");
}

CDebugBall::~CDebugBall()
{
    if (g_pDebugBall == this) g_pDebugBall = nullptr;
    // Both items point into this ball.
    DebugMenuDelete(kMenu, "DebugBall");
    DebugMenuDelete(kMenu, "DebugBall Size");
}

void CDebugBall::Main()
{
    if (!m_bEnable) return;
    // Taken before any movement, for the comparison further down.
    const PxVector prev = m_VecTgt;
    const PxPad* pad = g_pPads[1];
    PxVector move = {0.0f, 0.0f, 0.0f, 0.0f};
    if (pad) {
        // The readings are scaled to a step per update: 128 moves the ball by 0.5. Without a pad
        // the step stays zero and the elevator part still runs.
        move.x = PxFloat32(pad->GetAnalog(1)) / 256.0f;
        move.y = PxFloat32(pad->GetAnalog(2)) / 256.0f;
        move.z = -PxFloat32(pad->GetAnalog(0)) / 256.0f;
    }
    // The view of the camera controller: its current camera, or the view
    // matrix's placement while an offset motion drives it.
    PxVector pos{}, tgt{};
    if (CamCtrlMgr_GetCamPosition(&pos) && CamCtrlMgr_GetCamTarget(&tgt)) {
        PxVector d{};
        PxVectorSub(d, tgt, pos);
        PxVectorUnit(d, d);
        PxMatrix m;
        PxMatrixUnit(m);
        // Only the heading of the view is used, so a pitched camera does not tilt the step.
        // Looking along -z passes 0 and 1, which is angle 0 and leaves the step unturned.
        PxMatrixRotateY(m, ZtArcTan2(-d.x, -d.z));
        PxVector turned{};
        PxMatrixCalcVector(turned, m, move);
        m_VecTgt.x += turned.x;
        m_VecTgt.y += turned.y;
        m_VecTgt.z += turned.z;
        // While held, this replaces the stepped position with a point 10 units along the view,
        // pitch included: from (0, 5, 0) looking along -z the ball lands at (0, 5, -10).
        if (pad && pad->On(kPadR)) {
            m_VecTgt.x = pos.x + 10.0f * d.x;
            m_VecTgt.y = pos.y + 10.0f * d.y;
            m_VecTgt.z = pos.z + 10.0f * d.z;
        }
    }
    // Updated only on a real move, so a resting ball keeps the position it had before its last
    // one.
    if (m_VecTgt.x != prev.x || m_VecTgt.y != prev.y || m_VecTgt.z != prev.z) m_VecTgtPrev = prev;
    PxVector e = {0.0f, 0.0f, 0.0f, 1.0f};
    CalcElevatorVector(&e);
    // This is old minus new, so subtracting it below carries the ball along: an elevator going
    // from y 0 to 3 gives -3 and lifts the ball by 3. The previous position shifts equally, which
    // keeps the ride out of the difference between the two.
    const PxVector delta = {m_VecElev.x - e.x, m_VecElev.y - e.y, m_VecElev.z - e.z, 0.0f};
    m_VecElev = e;
    m_VecTgt.x -= delta.x, m_VecTgt.y -= delta.y, m_VecTgt.z -= delta.z;
    m_VecTgtPrev.x -= delta.x, m_VecTgtPrev.y -= delta.y, m_VecTgtPrev.z -= delta.z;
}

void CDebugBall::Draw()
{
    if (!m_bEnable) return;
    SphereAt(m_VecTgt, m_fSize, 0xFFFFFFFF);
    ZtPrint(32, 240, "DebugBall: %6.1f, %6.1f, %6.1f", double(m_VecTgt.x), double(m_VecTgt.y), double(m_VecTgt.z));
    if (IsInScreen(m_fSize)) ZtPrint(32, 256, "In The Screen");
}

PxBool CDebugBall::IsInScreen(float radius)
{
    DvCamera* camera = CamMgr_GetCameraPtr(kSceneCamera);
    if (!camera) return 0;
    return camera->CheckInnerSphere(nullptr, &m_VecTgt, radius, nullptr) ? 1 : 0;
}

void new_DebugTask(VlTask* parent)
{
    new CDebugTask(parent);
    new CDebugBall(parent);
}

PxFloat32 DebugTask_GetFreeFloatParam(int no)
{
    // The range is tested before the array is indexed, so a wrong number reads as 0.
    if (!g_pDebugTask || no < 0 || no >= 10) return 0.0f;
    return g_pDebugTask->m_fParam[no];
}

void DebugTask_GetFreePoint(ZtVectorQNGL& v)
{
    if (g_pDebugBall) {
        v = g_pDebugBall->m_VecTgt;
    } else {
        v = ZtVectorQNGL{};
    }
}
