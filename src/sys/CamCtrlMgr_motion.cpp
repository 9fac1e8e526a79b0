// The camera controller's motion modes: the camera motion of mode 9 with its
// cut frames and chaining, the offset motion of mode 11 with its return to
// the next mode, and the extra offset motion of every mode. The motions
// belong to data banks; a motion whose bank no longer holds it is dropped
// before it could be used.
// Sections: [motions of banks] [camera motion] [offset motions] [clocks]
#include "CamCtrlMgr.h"

#include "CamCtrlMgr_local.h"
#include "DataMgr.h"
#include "DvCamera.h"
#include "FrameRateMgr.h"
#include "PxError.h"

namespace {
constexpr PxFloat32 kOffsetMotionReturnFrames = 20.0f;

// The motion is still the bank's chunk: the bank was not freed (or freed and
// loaded again) under it.
bool StillHeld(const DvCameraMotion* motion, PxSint32 bankNo, PxSint32 cammotNo)
{
    return DataMgr_IsLoadDataBank(bankNo) && DataMgr_GetData(bankNo, cammotNo) == motion;
}
}  // namespace

// ---- [motions of banks] -----------------------------------------------------------
DvCameraMotion* CamCtrlMotionOf(PxSint32 bankNo, PxSint32 cammotNo)
{
    if (!DataMgr_IsLoadDataBank(bankNo)) return nullptr;
    if (DataMgr_GetKind(bankNo, cammotNo) != DATA_KIND_DCAM) return nullptr;
    return static_cast<DvCameraMotion*>(DataMgr_GetData(bankNo, cammotNo));
}

void CCamCtrlMgr::DropUnloadedMotions()
{
    CamCtrlWork* w = m_CurrentWork;
    if (w->m_cmt && !StillHeld(w->m_cmt, w->m_BankNo, w->m_CamMotNo)) w->m_cmt = nullptr;
    if (w->m_ostcmt && !StillHeld(w->m_ostcmt, w->m_OstBankNo, w->m_OstCamMotNo)) w->m_ostcmt = nullptr;
    SExOstMot& ex = w->m_ExOstMot;
    if (ex.ostcmt && !StillHeld(ex.ostcmt, ex.BankNo, ex.CamMotNo)) ex.ostcmt = nullptr;
}

// The motion's placement at its present frame, then the world offset.
void CCamCtrlMgr::ApplyMotion(DvCameraMotion* motion)
{
    m_CurrentCam->ExecMotion(motion, m_CurrentWork->m_AspectDisable != 0);
    m_CurrentCam->Translate(&m_CurrentWork->m_OffsetPosition);
}

// ---- [camera motion] --------------------------------------------------------------
PxBool CCamCtrlMgr::SetCamMotion(PxSint32 bankNo, PxSint32 cammotNo, PxBool interp_flag, PxFloat32 interp_frame,
                                 PxVector* offset, PxBool enmtgtflag)
{
    if (!DataMgr_IsLoadDataBank(bankNo)) return 0;
    CamCtrlWork* w = m_CurrentWork;
    w->m_cmt = CamCtrlMotionOf(bankNo, cammotNo);
    if (!w->m_cmt) return 0;
    // A motion set while the previous one runs starts where that one overran.
    w->m_cmt->SetFrame(w->m_CamCtrlMode == CAMCTRL_CAMMOT ? w->m_NextOffsetFrame : 0.0f);
    w->m_LookBoss = 1;
    w->m_MotSpeed = 1.0f;
    w->m_AspectDisable = 1;
    w->m_CamCtrlMode = CAMCTRL_CAMMOT;
    w->m_CamChangeFrameNum = 0;
    w->m_NextOffsetFrame = 0.0f;
    w->m_OffsetPosition = offset ? *offset : PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    w->m_BankNo = bankNo;
    w->m_CamMotNo = cammotNo;
    ReqCamMotEnmTgt(enmtgtflag);
    if (interp_flag) InitInterpParam(interp_frame);
    else w->m_InterpFlag = 0;
#if PX_DEBUG
    g_CamCtrlMgr_Mode = CAMCTRL_CAMMOT;
    if (g_CamCtrlMgr_DebugPrint) PxLogPrint("[camctrlmgr] set cammode from SetCamMotion(%d)", CAMCTRL_CAMMOT);
#endif
    return 1;
}

PxBool CCamCtrlMgr::GetCamMotion(PxSint32* bankNo, PxSint32* cammotNo) const
{
    *bankNo = m_CurrentWork->m_BankNo;
    *cammotNo = m_CurrentWork->m_CamMotNo;
    return 1;
}

PxBool CCamCtrlMgr::SetCamMotionSpeed(PxFloat32 speed)
{
    m_CurrentWork->m_MotSpeed = speed;
    return 1;
}

PxFloat32 CCamCtrlMgr::GetCamMotionFrame()
{
    DropUnloadedMotions();
    return m_CurrentWork->m_cmt ? m_CurrentWork->m_cmt->GetFrame() : 0.0f;
}

PxFloat32 CCamCtrlMgr::GetMaxCamMotionFrame()
{
    DropUnloadedMotions();
    return m_CurrentWork->m_cmt ? m_CurrentWork->m_cmt->GetMaxMotionFrame() : 0.0f;
}

PxBool CCamCtrlMgr::SetCamMotionFrame(PxFloat32 camframe, PxBool interp_flag, PxFloat32 interp_frame)
{
    DropUnloadedMotions();
    CamCtrlWork* w = m_CurrentWork;
    if (!m_CurrentCam || !w->m_cmt) return 0;
    if (interp_flag) {
        w->m_cmt->SetFrame(camframe);
        InitInterpParam(interp_frame);
    } else {
        w->m_InterpFlag = 0;
        w->m_cmt->SetFrame(camframe);
        ApplyMotion(w->m_cmt);
    }
    return 1;
}

PxBool CCamCtrlMgr::EntryCamChangeFrame(PxFloat32 camframe)
{
    CamCtrlWork* w = m_CurrentWork;
    if (!w->m_cmt || w->m_CamChangeFrameNum >= CAMCTRL_CHANGE_FRAME_MAX) return 0;
    w->m_CamChangeFrame[w->m_CamChangeFrameNum++] = camframe;
    return 1;
}

void CCamCtrlMgr::ReqCamMotEnmTgt(PxBool flag)
{
    CamCtrlWork* w = m_CurrentWork;
    if (w->m_CamCtrlMode != CAMCTRL_CAMMOT) return;
    if (flag) {
        if (w->m_CamMotEnmTgtFlag) return;
        w->m_ReqCamMotEnmTgtFlag = 1;
        w->m_CamMotEnmTgtFlag = 1;
        w->m_EnmLockCamSpeedMax = 0.01f;
        w->m_EnmLockCamSpeed = 0.0f;
        w->m_CamMotTgtOffset = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        w->m_ReqCamMotEnmTgtFlag = 0;
    }
}

// A cut frame c holds the camera on frame c - 1 while the clock lies strictly
// between the two, so no in-between placement blends the two shots.
void CCamCtrlMgr::CamMotPlacement()
{
    CamCtrlWork* w = m_CurrentWork;
    if (!w->m_cmt) return;
    const PxFloat32 f = w->m_cmt->GetFrame();
    PxFloat32 hold = -1.0f;
    for (PxSint32 i = 0; i < w->m_CamChangeFrameNum; ++i) {
        const PxFloat32 c = w->m_CamChangeFrame[i];
        if (c > f && f > c - 1.0f) hold = c - 1.0f;
    }
    if (hold == -1.0f) {
        ApplyMotion(w->m_cmt);
        return;
    }
    w->m_cmt->SetFrame(hold);
    ApplyMotion(w->m_cmt);
    w->m_cmt->SetFrame(f);
}

// ---- [offset motions] -------------------------------------------------------------
PxBool CCamCtrlMgr::SetCamOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 endframe, PxSint32 nextmode)
{
    if (!DataMgr_IsLoadDataBank(bankNo)) return 0;
    CamCtrlWork* w = m_CurrentWork;
    w->m_ostcmt = CamCtrlMotionOf(bankNo, cammotNo);
    if (!w->m_ostcmt) return 0;
    w->m_OstBankNo = bankNo;
    w->m_OstCamMotNo = cammotNo;
    w->m_OstNextCamCtrlMode = nextmode == -1 ? w->m_NextCamCtrlMode : nextmode;
    GetCamPosAndQuaternion(&w->m_OstFixPos, &w->m_OstFixQuat);
    w->m_ostcmt->SetFrame(0.0f);
    w->m_OstMotSpeed = 1.0f;
    w->m_CamCtrlMode = CAMCTRL_CAMOSTMOT;
    w->m_OstEndFrame = endframe;
    w->m_OstOldPos = w->m_OstFixPos;
#if PX_DEBUG
    g_CamCtrlMgr_Mode = CAMCTRL_CAMOSTMOT;
    if (g_CamCtrlMgr_DebugPrint)
        PxLogPrint("[camctrlmgr] set cammode from SetCamOffsetMotion(%d)", CAMCTRL_CAMOSTMOT);
#endif
    return 1;
}

// At its end the camera returns to the next mode over 20 frames.
void CCamCtrlMgr::OffsetMotionPlacement()
{
    CamCtrlWork* w = m_CurrentWork;
    if (!w->m_ostcmt) return;
    const PxFloat32 f = w->m_ostcmt->GetFrame();
    const PxFloat32 e = w->m_ostcmt->GetMaxMotionFrame();
    const bool end = w->m_OstEndFrame == -1.0f ? f >= e - 1.0f : f >= w->m_OstEndFrame;
    if (end) {
        SetCamCtrlMode(w->m_OstNextCamCtrlMode, 1, kOffsetMotionReturnFrames);
        return;
    }
    SetCameraFromPosAndQuaternion(&w->m_OstFixPos, &w->m_OstFixQuat);
    m_CurrentCam->ExecOffsetMotion(w->m_ostcmt);
    GetCamPosition(&w->m_OstOldPos);
}

PxBool CCamCtrlMgr::SetExtraOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 spd)
{
    if (!DataMgr_IsLoadDataBank(bankNo)) return 0;
    SExOstMot& ex = m_CurrentWork->m_ExOstMot;
    ex.ostcmt = CamCtrlMotionOf(bankNo, cammotNo);
    if (!ex.ostcmt) return 0;
    ex.BankNo = bankNo;
    ex.CamMotNo = cammotNo;
    ex.ostcmt->SetFrame(0.0f);
    ex.OstMotSpeed = spd;
    return 1;
}

PxBool CCamCtrlMgr::ResetExtraOffsetMotion()
{
    m_CurrentWork->m_ExOstMot.ostcmt = nullptr;
    return 1;
}

// ---- [clocks] ---------------------------------------------------------------------
void CCamCtrlMgr::ExecCamMotionFrame()
{
    DropUnloadedMotions();
    CamCtrlWork* w = m_CurrentWork;
    const PxFloat32 s = FrameRateMgr_GetDiffByVcntf();
    if (!w->m_InterpFlag) {
        const PxSint32 mode = w->m_CamCtrlMode;
        if ((mode == CAMCTRL_CAMMOT || mode == CAMCTRL_ENMCAMMOT) && w->m_cmt) {
            // The overrun is kept so that a motion chained next keeps the pace.
            PxFloat32 f = w->m_cmt->GetFrame() + s * w->m_MotSpeed;
            const PxFloat32 e = w->m_cmt->GetMaxMotionFrame();
            if (f >= e) {
                w->m_NextOffsetFrame = f - e;
                f = e;
            }
            w->m_cmt->SetFrame(f);
        }
        if (mode == CAMCTRL_CAMOSTMOT && w->m_ostcmt) {
            PxFloat32 f = w->m_ostcmt->GetFrame() + s * w->m_OstMotSpeed;
            const PxFloat32 e = w->m_ostcmt->GetMaxMotionFrame();
            if (f >= e - 1.0f) f = e - 1.0f;
            w->m_ostcmt->SetFrame(f);
        }
    }
    SExOstMot& ex = w->m_ExOstMot;
    if (ex.ostcmt) {
        const PxFloat32 f = ex.ostcmt->GetFrame() + s * ex.OstMotSpeed;
        if (f >= ex.ostcmt->GetMaxMotionFrame() - 1.0f) ex.ostcmt = nullptr;
        else ex.ostcmt->SetFrame(f);
    }
}
