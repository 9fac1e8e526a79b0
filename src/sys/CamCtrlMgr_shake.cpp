// The camera controller's gun recoil and shakes: one of each per control
// record, applied after the mode's placement (recoil first), moving the
// camera relative to the placement it holds at that moment.
// Sections: [starting] [recoil step] [shake step]
#include "CamCtrlMgr.h"

#include "DvCamera.h"
#include "FrameRateMgr.h"
#include "PxNumber.h"
#include "zt_harw/ZtScalar.h"

namespace {
constexpr PxFloat32 kRecoilFrames = 6.0f;
constexpr PxFloat32 kRecoilPitch = -128.0f;   // per unit of rate
constexpr PxFloat32 kRecoilYaw = 48.0f;
// A Train: quiet until frame 60, then two bumps of 12 frames; restarts at 84.
constexpr PxFloat32 kTrainQuiet = 60.0f, kTrainBump = 12.0f, kTrainCycle = 84.0f;

// A random factor in [-1, 1) of the game-wide generator.
PxFloat32 RandomFactor() { return ZtRandom(2.0f) - 1.0f; }
}  // namespace

// ---- [starting] -------------------------------------------------------------------
PxBool CCamCtrlMgr::SetRecoil(PxFloat32 rate)
{
    SRecoil& r = m_CurrentWork->m_Recoil;
    r.flag = 1;
    r.counter = 0.0f;
    r.rotx = PxSatCast<PxAngle>(rate * kRecoilPitch);
    r.roty = PxSatCast<PxAngle>(RandomFactor() * (rate * kRecoilYaw));
    return 1;
}

PxBool CCamCtrlMgr::SetShake(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame)
{
    SShake& s = m_CurrentWork->m_Shake;
    if (frame == 0.0f) {
        s.flag = 0;
        return 1;
    }
    s.flag = 1;
    s.type = type;
    s.trans = *vec;
    s.rot = rot;
    s.counter = 0.0f;
    s.max_counter = frame;
    s.late_counter = late_frame;
    return 1;
}

PxBool CCamCtrlMgr::IsShake() const
{
    const SShake& s = m_CurrentWork->m_Shake;
    return s.max_counter != -1.0f ? s.flag : 0;
}

PxBool CCamCtrlMgr::GetShakeParam(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type) const
{
    const SShake& s = m_CurrentWork->m_Shake;
    if (vec) *vec = s.trans;
    if (frame) *frame = s.max_counter;
    if (rot) *rot = s.rot;
    if (type) *type = s.type;
    return s.flag;
}

// ---- [recoil step] ----------------------------------------------------------------
// The kick fades over 6 frames: factors 1, 5/6 ... 1/6 at full rate. In mode
// 11 the counter runs without moving the camera.
void CCamCtrlMgr::RecoilStep()
{
    SRecoil& r = m_CurrentWork->m_Recoil;
    if (!r.flag) return;
    if (m_CurrentWork->m_CamCtrlMode != CAMCTRL_CAMOSTMOT) {
        const PxFloat32 a = (kRecoilFrames - r.counter) / kRecoilFrames;
        m_CurrentCam->RotateX(PxSatCast<PxAngle>(PxFloat32(r.rotx) * a));
        m_CurrentCam->RotateY(PxSatCast<PxAngle>(PxFloat32(r.roty) * a));
    }
    r.counter += FrameRateMgr_GetDiffByVcntPerSkips();
    if (r.counter >= kRecoilFrames) r.flag = 0;
}

// ---- [shake step] -----------------------------------------------------------------
void CCamCtrlMgr::ShakeStep()
{
    SShake& s = m_CurrentWork->m_Shake;
    if (!s.flag) return;
    const PxFloat32 step = FrameRateMgr_GetDiffByVcntPerSkips();
    if (s.late_counter > 0.0f) {
        s.late_counter -= step;
        return;
    }
    if (m_CurrentWork->m_CamCtrlMode != CAMCTRL_CAMOSTMOT) ShakeDisplace();
    if (s.max_counter != -1.0f) {
        s.counter += step;
        if (s.counter >= s.max_counter) {
            if (s.type == CAMSHAKE_TORANDOM) {
                s.type = CAMSHAKE_RANDOM;   // goes on at full strength until stopped
                s.max_counter = -1.0f;
            } else {
                s.flag = 0;
            }
        }
    }
}

// t is the remaining share of the shake: 1 for an endless one, and for a
// length that is no finite number, which never ends either. Angles are
// truncated toward zero and saturate at the ends of their range.
void CCamCtrlMgr::ShakeDisplace()
{
    SShake& s = m_CurrentWork->m_Shake;
    DvCamera* cam = m_CurrentCam;
    const PxFloat32 t =
        s.max_counter == -1.0f ? 1.0f : PxFiniteOr((s.max_counter - s.counter) / s.max_counter, 1.0f);
    const PxFloat32 rot = PxFloat32(s.rot);
    switch (s.type) {
    case CAMSHAKE_RANDOM:
    case CAMSHAKE_TORANDOM: {
        const PxFloat32 k = s.type == CAMSHAKE_RANDOM ? t : 1.0f - t;
        const PxFloat32 f1 = RandomFactor();
        const PxFloat32 f2 = RandomFactor();
        const PxFloat32 f3 = RandomFactor();
        cam->TranslateLocal(s.trans.x * k * f1, s.trans.y * k * f2, s.trans.z * k * f3);
        const PxFloat32 f4 = RandomFactor();
        cam->AddRoll(PxSatCast<PxAngle>(f4 * (rot * k)));
        break;
    }
    case CAMSHAKE_SWING: {
        const PxFloat32 sn = ZtSin(PxSatCast<PxAngle>(t * 196608.0f));
        cam->TranslateLocal(s.trans.x * t * sn, s.trans.y * t * sn, s.trans.z * t * sn);
        cam->AddRoll(PxSatCast<PxAngle>(ZtSin(PxSatCast<PxAngle>(t * 786432.0f)) * (rot * t)));
        break;
    }
    case CAMSHAKE_WAVE: {
        const PxFloat32 sn = ZtSin(PxSatCast<PxAngle>(t * 65536.0f));
        cam->TranslateLocal(s.trans.x * sn, s.trans.y * sn, s.trans.z * sn);
        break;
    }
    case CAMSHAKE_TRAIN: {
        s.counter += FrameRateMgr_GetDiffByVcntPerSkips();
        const PxFloat32 c = s.counter;
        PxFloat32 d = 0.0f;
        if (c >= kTrainCycle) s.counter = 0.0f;
        else if (c >= kTrainQuiet + kTrainBump) d = (kTrainCycle - c) / kTrainBump;
        else if (c >= kTrainQuiet) d = (kTrainQuiet + kTrainBump - c) / kTrainBump;
        const PxFloat32 sn = ZtSin(PxSatCast<PxAngle>(d * 131072.0f));
        cam->TranslateLocal(s.trans.x * d * sn, s.trans.y * d * sn, s.trans.z * d * sn);
        cam->AddRoll(PxSatCast<PxAngle>(ZtSin(PxSatCast<PxAngle>(d * 786432.0f)) * (rot * d)));
        break;
    }
    default: break;   // another type displaces nothing
    }
}
