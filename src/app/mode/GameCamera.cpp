// The aim-following camera offset and the play state's camera step.
#include "mode/GameCamera.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "EnvMgr.h"
#include "GunMgr.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxTimer.h"
#include "mode/KalvretStage.h"
#if PX_DEBUG
#include "ExecOpt.h"
#endif

#include <cmath>

namespace {
constexpr int kGameCamera = 5;   // slot and pass of the game scene
constexpr int kPlayers = 2;

// The last on-screen aim offset of each player, kept while the player reloads
// (aims off the screen); cleared when the player leaves play.
float sCx[kPlayers] = {0.0f, 0.0f};
float sCy[kPlayers] = {0.0f, 0.0f};

// The sway's angle in radians, timer milliseconds times its rate over 2500,
// taken in double and within one turn: as a float the product loses whole
// milliseconds after an hour of uptime and more than a frame's worth after a
// day and a half, so the sway would stall and jump.
float SwayAngle(PxUint64 msTimesRate)
{
    constexpr double kTurn = 6.283185307179586;
    return float(std::fmod(double(msTimesRate) / 2500.0, kTurn));
}
}  // namespace

// ---- [aim-following offset] ------------------------------------------------------
CGameCamTracking::CGameCamTracking()
    : m_camTargetArea(0.0f), m_camBodyPitch(0.0f), m_camTrackingFactor(0.0f),
      m_camTargetDispVec(0.0f, 0.0f, 0.0f, 0.0f)
{
}

void CGameCamTracking::ModulateTargetVector(DvCamera* camera)
{
#if PX_DEBUG
    if (IsExecOpt(EXECOPT_REPLAY) || IsExecOpt(EXECOPT_KEYLOG)) return;
#endif
    if (!camera) return;
    PxMatrix world;
    PxMatrixInvert(world, *camera->GetMatrix());
    float sumX = 0.0f, sumY = 0.0f;
    int count = 0;
    for (int pid = 0; pid < kPlayers; ++pid) {
        if (!PlMgr_CheckPlayerAlive(pid, 0)) {
            sCx[pid] = sCy[pid] = 0.0f;
            continue;
        }
        // The player's aim point is the gun's, 0..1 across the screen (y down).
        float x = 0.0f, y = 0.0f;
        GunMgr_GetGunTarget(&x, &y, PxUint8(pid), 0);
        if (!GunMgr_GetReloadOn(PxUint8(pid), 0)) {
            sCx[pid] = x - 0.5f;
            sCy[pid] = 0.5f - y;
        }
        sumX += sCx[pid];
        sumY += sCy[pid];
        ++count;
    }
    const float aimX = count ? m_camTargetArea * sumX / float(count) : 0.0f;
    const float aimY = count ? m_camTargetArea * sumY / float(count) : 0.0f;
    const PxUint64 t = PxTimerCountToMilli(PxTimerGetCount());
    const float swayX = std::sin(SwayAngle(t * 5u)) * m_camBodyPitch;
    const float swayY = std::cos(SwayAngle(t * 6u)) * m_camBodyPitch;
    // Factors near the float range's ends can overflow a step: the offset
    // then keeps its last value instead of an infinity that never recovers.
    PxSetIfFinite(m_camTargetDispVec.x, m_camTargetDispVec.x + (aimX + swayX - m_camTargetDispVec.x) * m_camTrackingFactor);
    PxSetIfFinite(m_camTargetDispVec.y, m_camTargetDispVec.y + (aimY + swayY - m_camTargetDispVec.y) * m_camTrackingFactor);
    PxVector shift;
    PxMatrixCalcVector(shift, world, m_camTargetDispVec);
    const PxVector target = *camera->GetTarget() + shift;
    if (PxAllFinite(target.x, target.y, target.z)) camera->SetTarget(&target);
}

namespace {
// A stage script's factor: one that is no number is refused (the previous one
// stays); a negative one stops the debug configuration and is refused in
// release.
bool Accepted(float value)
{
    if (!PxIsFinite(value)) return false;
    PX_ASSERT(value >= 0);
    return value >= 0.0f;
}
}  // namespace

void CGameCamTracking::SetCameraGunTrakingFactor(float value)
{
    // A share of the remaining distance: past 1 each frame overshoots further.
    if (Accepted(value) && value <= 1.0f) m_camTrackingFactor = value;
}

void CGameCamTracking::SetCameraGunTrakingArea(float value)
{
    if (Accepted(value)) m_camTargetArea = value;
}

void CGameCamTracking::SetCameraBodyPitchFactor(float value)
{
    if (Accepted(value)) m_camBodyPitch = value;
}

// ---- [stage camera of a frame] ---------------------------------------------------
void GameStageCamera(const morven::KalvretStage& stage, CGameCamTracking* tracking)
{
    DvCamera* camera = CamMgr_GetCameraPtr(kGameCamera);
    if (!camera) return;
    stage.getKalvretCamera(camera);
    if (tracking) tracking->ModulateTargetVector(camera);
    CamMgr_SetCam(EnvMgr_GetEnvPtr(kGameCamera), kGameCamera);
}
