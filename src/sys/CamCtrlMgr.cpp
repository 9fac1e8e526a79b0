// The camera controller's core: construction, the per-frame cycle, mode
// changes with their entry preparation, poses, the interpolation between two
// placements, the cut check and the facade. Recoil and shakes live in
// CamCtrlMgr_shake.cpp, the motion modes in CamCtrlMgr_motion.cpp and the
// debug tools in CamCtrlMgr_debug.cpp.
// Sections: [module state] [construction] [frame] [modes] [poses]
//           [interpolation] [queries] [facade]
#include "CamCtrlMgr.h"

#include "CamCtrlMgr_local.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxQuaternion.h"
#include "PxTimer.h"
#include "PxVector.h"
#include "trvmath.h"
#include "zt_harw/ZtScalar.h"

// ---- [module state] ---------------------------------------------------------------
CCamCtrlMgr* pCamCtrlMgr = nullptr;

namespace {
// Optional hook that Main calls once per running frame, after the cameras are placed. It belongs
// to the module, so it outlives any one controller.
void (*s_calcTargetVector)() = nullptr;

constexpr int kMainCameraSlot = 5;
constexpr int kSubCameraSlot = 4;
constexpr PxFloat32 kChgCheckLength = 20.0f;   // a longer move in one frame is a cut
// Distance at which a target is put in front of the eye when a pose holds only a position and a
// rotation.
constexpr PxFloat32 kPoseTargetLength = 50.0f;
// Distance of the target reported in CAMCTRL_CAMOSTMOT, where it is worked out from the view
// matrix.
constexpr PxFloat32 kOffsetMotionTargetLength = 30.0f;

// Tells which modes SetCamCtrlMode must not remember as the one to go back to.
bool IsTransientMode(PxSint32 mode)
{
    // The range test relies on the numeric order of the mode constants: a constant placed between
    // these two becomes transient as well.
    return (mode >= CAMCTRL_JENMLOCK && mode <= CAMCTRL_LYNCH) || mode == CAMCTRL_CAMOSTMOT;
}
// Modes that aim with m_EnmLockTgt as their starting target. SetCamCtrlMode fills it on entry and
// RefreshInterpParam keeps it current during an interpolation.
bool IsLockMode(PxSint32 mode)
{
    return mode == CAMCTRL_ENMLOCK || mode == CAMCTRL_PUSHDOWN || mode == CAMCTRL_LYNCH || mode == CAMCTRL_ENMCAMMOT;
}
}  // namespace

// Passing null removes the hook; Main tests it before the call.
void CamCtrlMgr_SetCalcTargetVector(void (*calcTargetVector)()) { s_calcTargetVector = calcTargetVector; }

// ---- [construction] ---------------------------------------------------------------
CCamCtrlMgr::CCamCtrlMgr(VlTask* parent) : VlTask(parent)
{
    // Both work blocks are put in a defined state before the global pointer is published.
    InitWork(&m_MainWork);
    InitWork(&m_SubWork);
    pCamCtrlMgr = this;
    // The camera pointers are fetched once and kept, so the camera slots must be filled before the
    // controller is constructed.
    m_MainCam = CamMgr_GetCameraPtr(kMainCameraSlot);
    m_SubCam = CamMgr_GetCameraPtr(kSubCameraSlot);
    // Camera and work block are a pair: whatever changes one must change the other, as SetMainWork
    // does.
    m_CurrentCam = m_MainCam;
    m_CurrentWork = &m_MainWork;
    m_SubWorkEnable = 0;
    m_chgCheckflg = 0;
    // The first cut check measures from the origin, so a camera that starts more than 20 units
    // away reports a cut on its first frame.
    m_chgCheckPos = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_chgCheckTgt = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
#if PX_DEBUG
    // Only the debug configuration stops on a missing camera. Release carries on with a null
    // pointer, which is why the methods below test m_CurrentCam.
    if (!(m_MainCam && m_SubCam)) _pxErrorAssertStop("m_MainCam && m_SubCam", __FILE__, __LINE__);
    g_CamCtrlMgr_Mode = CAMCTRL_FIX;
    CamCtrlDebugMenuRegister();
#endif
    m_bManualCtrlSuspended = 0;
}

CCamCtrlMgr::~CCamCtrlMgr()
{
    // Cleared only if it still points here, so destroying an older controller does not disconnect
    // a newer one.
    if (pCamCtrlMgr == this) pCamCtrlMgr = nullptr;
#if PX_DEBUG
    CamCtrlDebugMenuDelete();
#endif
}

// The fields the controller starts from; the others stay unset as they are
// read only after a mode or a setter has written them. Zeroed all the same,
// so that nothing reads a stray value.
void CCamCtrlMgr::InitWork(CamCtrlWork* w)
{
    *w = CamCtrlWork{};
    w->m_InterpFlag = 0;
    w->m_cmt = nullptr;
    w->m_ostcmt = nullptr;
    w->m_MotSpeed = 1.0f;
    w->m_OstMotSpeed = 1.0f;
    w->m_AspectDisable = 0;
    w->m_CamChangeFrameNum = 0;
    w->m_NextOffsetFrame = 0.0f;
    // The start mode is set directly, not through SetCamCtrlMode, because that would read a pose
    // from a camera not yet fetched.
    w->m_CamCtrlMode = CAMCTRL_FIX;
    w->m_FixPos = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    w->m_CamMotEnmTgtFlag = 0;
    w->m_ReqCamMotEnmTgtFlag = 0;
    PxQuaternionCreate(w->m_FixQuat, PxVector(0.0f, 0.0f, -1.0f, 0.0f), 0);
    w->m_Recoil.flag = 0;
    w->m_Shake.flag = 0;
    // Null means no extra motion; MainProc tests this pointer each frame.
    w->m_ExOstMot.ostcmt = nullptr;
    w->m_LookBoss = 1;
    w->m_BankNo = w->m_OstBankNo = w->m_ExOstMot.BankNo = -1;
}

// ---- [frame] ----------------------------------------------------------------------
void CCamCtrlMgr::Main()
{
#if PX_DEBUG
    const PxUint64 start = PxTimerGetCount();
    // The debug cameras are handled ahead of the pause check, so they can still be moved while the
    // game is paused.
    DebugModeMirror();
    switch (m_CurrentWork->m_CamCtrlMode) {
    case CAMCTRL_DEBUG: DebugCamCtrl(); break;
    case CAMCTRL_BGDEBUG: DebugBGCamCtrl(); break;
    case CAMCTRL_VIEWER01: Viewer01CamCtrl(); break;
    case CAMCTRL_VIEWER02: Viewer02CamCtrl(); break;
    case CAMCTRL_VIEWER03: Viewer03CamCtrl(); break;
    default: break;
    }
    if (g_CamCtrlMgr_DebugCtrlPad2) ViewerPadCamCtrl();
#endif
    // Paused at any level: the stage's camera is shown as it is, and nothing advances.
    if (!g_CPauseMgr.CheckLevel(1)) return;
    // Selected anew each frame, since a caller may have left the sub work selected through the
    // public SetMainWork.
    SetMainWork(1);
    MainProc();
    // During a cross fade the same steps run a second time for the sub camera. The main pair is
    // then restored, so that the hook, the cut check and later calls from outside see the main
    // camera.
    if (m_SubWorkEnable) {
        SetMainWork(0);
        MainProc();
        SetMainWork(1);
    }
#if PX_DEBUG
    // Covers the camera passes and the debug modes, but not the hook or the cut check. A paused
    // frame leaves the last value.
    g_CamCtrlMgr_MainTimer = PxTimerGetCount() - start;
#endif
    if (s_calcTargetVector) s_calcTargetVector();
    ChgCheck();
}

// Runs one frame for the selected pair: first a base placement, then recoil, shake and extra
// motion on top. The order matters, as the placement writes position and target anew and would
// wipe out effects applied before it.
void CCamCtrlMgr::MainProc()
{
    if (!m_CurrentCam) return;
    // Comes ahead of the steps that read the motion pointers, such as m_cmt and the extra offset
    // motion.
    DropUnloadedMotions();
    // Interpolation replaces the mode's own placement for as long as it runs; the two never both
    // place the camera in one frame.
    if (m_CurrentWork->m_InterpFlag) CalcInterp();
    else ModePlacement();
    RecoilStep();
    ShakeStep();
    // The extra offset motion goes on top in every mode, also while interpolating.
    if (m_CurrentWork->m_ExOstMot.ostcmt) m_CurrentCam->ExecOffsetMotion(m_CurrentWork->m_ExOstMot.ostcmt);
}

// Turns the values stored for the mode into a camera placement. It does not test m_CurrentCam, as
// MainProc has done so.
void CCamCtrlMgr::ModePlacement()
{
    CamCtrlWork* w = m_CurrentWork;
    switch (w->m_CamCtrlMode) {
    case CAMCTRL_FIX: SetCameraFromPosAndQuaternion(&w->m_FixPos, &w->m_FixQuat); break;
    case CAMCTRL_ENMLOCK:
        // The stored pose supplies the eye and the up vector; its target, 50 units ahead, is then
        // replaced by the lock target.
        SetCameraFromPosAndQuaternion(&w->m_FixPos, &w->m_FixQuat);
        m_CurrentCam->SetTarget(&w->m_EnmLockTgt);
        break;
    case CAMCTRL_ENMSHAKE:
        m_CurrentCam->SetPosition(&w->m_EnmShakePos);
        m_CurrentCam->SetTarget(&w->m_EnmShakeTgt);
        m_CurrentCam->SetUpVector(&w->m_EnmShakeUpVector);
        break;
    case CAMCTRL_CATCH:
        // Only the up vector of this pose survives, as the next two calls overwrite position and
        // target.
        SetCameraFromPosAndQuaternion(&w->m_FixPos, &w->m_FixQuat);
        m_CurrentCam->SetPosition(&w->m_CatchPos);
        m_CurrentCam->SetTarget(&w->m_CatchTgt);
        break;
    case CAMCTRL_LYNCH:
        m_CurrentCam->SetPosition(&w->m_LynchPos);
        // Shares the lock target, which SetCamCtrlMode captured because this mode counts as a lock
        // mode.
        m_CurrentCam->SetTarget(&w->m_EnmLockTgt);
        m_CurrentCam->SetUpVector(&w->m_LynchUpVector);
        break;
    case CAMCTRL_CAMMOT: CamMotPlacement(); break;
    case CAMCTRL_CAMOSTMOT: OffsetMotionPlacement(); break;
    default: break;   // 0, 3, 5, 6, 10, the debug modes and unknown numbers place nothing
    }
}

// The last step of every running frame: a jump of the main camera is a cut.
void CCamCtrlMgr::ChgCheck()
{
    // The getters leave their output untouched when there is no camera, so these need a defined
    // start value.
    PxVector pos(0.0f, 0.0f, 0.0f), tgt(0.0f, 0.0f, 0.0f);
    GetCamPosition(&pos);
    GetCamTarget(&tgt);
    const PxFloat32 d1 = (pos - m_chgCheckPos).Length();
    const PxFloat32 d2 = (tgt - m_chgCheckTgt).Length();
    // Either point is enough, and a move of exactly 20 does not count. A turn on the spot counts
    // too: with the target 50 units ahead, a turn of about 23 degrees already moves it by 20.
    m_chgCheckflg = d1 > kChgCheckLength || d2 > kChgCheckLength;
    // Stored whether or not a cut was found, so a single jump raises the flag for one running
    // frame only. Paused frames keep the last answer.
    m_chgCheckPos = pos;
    m_chgCheckTgt = tgt;
}

// ---- [modes] ----------------------------------------------------------------------
PxBool CCamCtrlMgr::SetCamCtrlMode(PxSint32 mode, PxBool interp_flag, PxFloat32 interp_frame)
{
    // Acts on whichever work block is selected, so during a cross fade the two cameras can be in
    // different modes.
    CamCtrlWork* w = m_CurrentWork;
    // These three resets happen even when the mode stays the same and the call returns 0.
    w->m_MotSpeed = 1.0f;
    w->m_CamMotEnmTgtFlag = 0;
    w->m_ReqCamMotEnmTgtFlag = 0;
    const PxSint32 old = w->m_CamCtrlMode;
    // A result of 0 means there was nothing to change, not a failure. An interpolation already
    // running goes on undisturbed.
    if (mode == old) return 0;
    if (mode == CAMCTRL_SLEEP) w->m_ExOstMot.ostcmt = nullptr;
    // The motion modes move the camera without keeping the fixed pose up to date, so the present
    // view is captured on leaving them. Entering CAMCTRL_FIX freezes the present view in the same
    // way.
    if (old == CAMCTRL_CAMMOT || old == CAMCTRL_ENMCAMMOT || mode == CAMCTRL_FIX)
        GetCamPosAndQuaternion(&w->m_FixPos, &w->m_FixQuat);
    if (mode == CAMCTRL_CAMMOT || mode == CAMCTRL_FIX) w->m_LookBoss = 1;
    // The captures from here down must come before m_CamCtrlMode changes, because the getters
    // choose by the old mode whether to read the camera's fields or its view matrix. Starting from
    // the present target with speed 0 avoids a jump on entry.
    if (IsLockMode(mode)) {
        GetCamTarget(&w->m_EnmLockTgt);
        w->m_EnmLockCamSpeed = 0.0f;
        w->m_EnmLockPrevTgt = w->m_EnmLockTgt;
    }
    if (mode == CAMCTRL_JENMLOCK || mode == CAMCTRL_ENMSHAKE) {
        GetCamPosition(&w->m_EnmShakePos);
        GetCamTarget(&w->m_EnmShakeTgt);
        GetCamUpVector(&w->m_EnmShakeUpVector);
        w->m_EnmShakeHandRate = 0.5f;
        w->m_EnmShakeCalcType = CAMSHAKECALCTYPE_HAND;
        w->m_EnmShakeOffset = PxVector(0.0f, 0.0f, 4.0f, 0.0f);
    }
    if (mode == CAMCTRL_PUSHDOWN) GetCamPosition(&w->m_PushDownPos);
    // Uses the eye and target captured when CAMCTRL_PUSHDOWN was entered; this mode captures
    // neither itself, so it has to follow that one.
    if (mode == CAMCTRL_PUSHDOWNATK) CalcCamUpVector(&w->m_PushDownAtkUpVector, &w->m_PushDownPos, &w->m_EnmLockTgt);
    if (mode == CAMCTRL_CATCH) {
        GetCamPosition(&w->m_CatchPos);
        GetCamTarget(&w->m_CatchTgt);
        w->m_EnmShakeHandRate = 0.5f;
        w->m_EnmShakeOffset = PxVector(0.0f, 0.0f, 4.0f, 0.0f);
    }
    // Needs the lock block above to have run, since the up vector is worked out from m_EnmLockTgt.
    if (mode == CAMCTRL_LYNCH) {
        GetCamPosition(&w->m_LynchPos);
        CalcCamUpVector(&w->m_LynchUpVector, &w->m_LynchPos, &w->m_EnmLockTgt);
    }
    // The transient modes are never a mode to return to.
    if (!IsTransientMode(old)) w->m_NextCamCtrlMode = old;
    // The mode is set before the interpolation is prepared, because UpdateInterpParam picks the
    // goal by the new mode. Without interpolation, one left over from the previous mode is
    // cancelled.
    w->m_CamCtrlMode = mode;
    if (interp_flag) InitInterpParam(interp_frame);
    else w->m_InterpFlag = 0;
#if PX_DEBUG
    g_CamCtrlMgr_Mode = mode;
    if (g_CamCtrlMgr_DebugPrint) PxLogPrint("[camctrlmgr] set cammode from SetCamCtrlMode(%d)", mode);
#endif
    return 1;
}

// Goes back to the last mode that was not transient. The mode being left is recorded in turn if it
// is not transient either, so repeated calls switch between the same two modes.
PxBool CCamCtrlMgr::SetNextCamCtrlMode(PxBool interp_flag, PxFloat32 interp_frame)
{
#if PX_DEBUG
    if (g_CamCtrlMgr_DebugPrint) PxLogPrint("[camctrlmgr] call SetNextCamCtrlMode");
#endif
    return SetCamCtrlMode(m_CurrentWork->m_NextCamCtrlMode, interp_flag, interp_frame);
}

PxBool CCamCtrlMgr::SetFixPosition(PxVector* pPos, PxVector* pTgt, PxVector* pUp)
{
    // Null arguments leave that part of the view as it is, so a caller can move the eye alone.
    if (!m_CurrentCam) return 0;
    if (pPos) m_CurrentCam->SetPosition(pPos);
    if (pTgt) m_CurrentCam->SetTarget(pTgt);
    if (pUp) m_CurrentCam->SetUpVector(pUp);
    // The finished view is read back into the fixed pose, since ModePlacement rebuilds the camera
    // from it each frame. It must happen here, because SetCamCtrlMode returns early when the mode
    // is already CAMCTRL_FIX.
    GetCamPosAndQuaternion(&m_CurrentWork->m_FixPos, &m_CurrentWork->m_FixQuat);
    SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    return 1;
}

// The up vector perpendicular to the line of sight, in the vertical plane
// through it. A vertical sight line has no such plane: the up vector then
// leans along -Z (looking down) or +Z (looking up), the limit of a sight line
// that tilts toward -Z; eye on target keeps +Y.
void CCamCtrlMgr::CalcCamUpVector(PxVector* pDstUp, const PxVector* pPos, const PxVector* pTgt)
{
    // A sight line of (0, -3, -4) gives ty = -3 and txz = 4. The reversed flat direction (0, 0, 1)
    // times -3, with y set to 4, is (0, 4, -3), or (0, 0.8, -0.6) at unit length, which is
    // perpendicular to the sight line.
    PxVector v = *pTgt - *pPos;
    const PxFloat32 ty = v.y;
    v.y = 0.0f;
    const PxFloat32 txz = v.Length();
    // Without a horizontal part there is no direction to normalise, so the vertical cases are
    // answered separately.
    if (txz == 0.0f) {
        *pDstUp = ty == 0.0f ? PxVector(0.0f, 1.0f, 0.0f) : PxVector(0.0f, 0.0f, ty > 0.0f ? 1.0f : -1.0f);
        return;
    }
    PxVector u = -v;
    u.Unit();
    u *= ty;
    // txz is above 0 here, so the up vector never points below the horizon.
    u.y = txz;
    u.Unit();
    *pDstUp = u;
}

// ---- [poses] ----------------------------------------------------------------------
void CCamCtrlMgr::SetCameraFromPosAndQuaternion(const PxVector* pos, const PxQuaternion* quat)
{
    // The rotation is applied to the view axes: -Z is ahead and +Y is up. The former distance to
    // the target is lost, as the new one lies 50 units ahead.
    PxMatrix r;
    PxQuaternionQuaternionToMatrix(r, *quat);
    PxVector ahead, up;
    PxMatrixCalcVector(ahead, r, PxVector(0.0f, 0.0f, -kPoseTargetLength));
    PxMatrixCalcVector(up, r, PxVector(0.0f, 1.0f, 0.0f));
    const PxVector target = *pos + ahead;
    // Needs a current camera; the callers here have tested for one.
    m_CurrentCam->SetPosition(pos);
    m_CurrentCam->SetTarget(&target);
    m_CurrentCam->SetUpVector(&up);
}

PxBool CCamCtrlMgr::ReadPose(PxVector* pPos, PxQuaternion* pQuat)
{
    if (!m_CurrentCam) return 0;
    PxMatrix w;
    // The view matrix takes world to camera, so its inverse holds the eye as translation and the
    // camera's orientation as rotation.
    PxMatrixInvert(w, *m_CurrentCam->GetMatrix());
    PxMatrixGetTranslate(*pPos, w);
    pPos->w = 1.0f;
    PxQuaternionMatrixToQuaternion(*pQuat, w);
    return 1;
}

// Captures the pose without the recoil in progress, which would otherwise become part of the
// stored pose. It turns the current camera itself to do so, so it is not a plain query.
PxBool CCamCtrlMgr::GetCamPosAndQuaternion(PxVector* pPos, PxQuaternion* pQuat)
{
    const SRecoil& rec = m_CurrentWork->m_Recoil;
    if (rec.flag) {
        if (!m_CurrentCam) return 0;
        // The share of the recoil still to be taken back: counter 0 gives 1, counter 3 gives 0.5
        // and counter 6 gives 0. With rotx at 200 and the counter at 3, the camera is turned by
        // -100.
        const PxFloat32 a = (6.0f - rec.counter) / 6.0f;
        m_CurrentCam->RotateY(PxSatCast<PxAngle>(-PxFloat32(rec.roty) * a));
        m_CurrentCam->RotateX(PxSatCast<PxAngle>(-PxFloat32(rec.rotx) * a));
    }
    return ReadPose(pPos, pQuat);
}

// In mode 11 the offset motion sets the view matrix itself: the placement is
// read from its inverse there.
PxBool CCamCtrlMgr::GetCamPosition(PxVector* pPos)
{
    // As in the getters below, a result of 0 leaves the output as the caller set it.
    if (!m_CurrentCam) return 0;
    if (m_CurrentWork->m_CamCtrlMode != CAMCTRL_CAMOSTMOT) {
        m_CurrentCam->GetPosition(pPos);
        return 1;
    }
    PxMatrix w;
    PxMatrixInvert(w, *m_CurrentCam->GetMatrix());
    PxMatrixGetTranslate(*pPos, w);
    pPos->w = 1.0f;
    return 1;
}

PxBool CCamCtrlMgr::GetCamTarget(PxVector* pTgt)
{
    if (!m_CurrentCam) return 0;
    if (m_CurrentWork->m_CamCtrlMode != CAMCTRL_CAMOSTMOT) {
        m_CurrentCam->GetTarget(pTgt);
        return 1;
    }
    PxMatrix w;
    PxMatrixInvert(w, *m_CurrentCam->GetMatrix());
    PxVector pos, ahead;
    PxMatrixGetTranslate(pos, w);
    // The matrix holds no target, so a point 30 units along the viewing direction stands for it.
    PxMatrixCalcVector(ahead, w, PxVector(0.0f, 0.0f, -kOffsetMotionTargetLength));
    *pTgt = pos + ahead;
    return 1;
}

PxBool CCamCtrlMgr::GetCamUpVector(PxVector* pUp)
{
    if (!m_CurrentCam) return 0;
    if (m_CurrentWork->m_CamCtrlMode != CAMCTRL_CAMOSTMOT) {
        m_CurrentCam->GetUpVector(pUp);
        return 1;
    }
    PxMatrix w;
    PxMatrixInvert(w, *m_CurrentCam->GetMatrix());
    PxMatrixCalcVector(*pUp, w, PxVector(0.0f, 1.0f, 0.0f));
    pUp->w = 1.0f;
    return 1;
}

PxBool CCamCtrlMgr::GetCamRoll(PxAngle* pRoll)
{
    if (!m_CurrentCam) return 0;
    *pRoll = m_CurrentCam->GetRoll();
    return 1;
}

PxBool CCamCtrlMgr::GetCamMatrix(PxMatrix* pMat)
{
    if (!m_CurrentCam) return 0;
    m_CurrentCam->GetMatrix(pMat);
    return 1;
}

PxBool CCamCtrlMgr::GetFirstCamTarget(PxVector* pTgt)
{
    // The first target is meaningful in CAMCTRL_ENMLOCK only; in other modes the output is not
    // written.
    if (m_CurrentWork->m_CamCtrlMode != CAMCTRL_ENMLOCK) return 0;
    *pTgt = m_CurrentWork->m_EnmLockFirstTgt;
    return 1;
}

// Copies the vector, so the caller's need not outlive the call, but it must not be null.
// UpdateInterpParam applies it after the camera motion.
void CCamCtrlMgr::SetOffset(PxVector* offset) { m_CurrentWork->m_OffsetPosition = *offset; }

// ---- [interpolation] --------------------------------------------------------------
void CCamCtrlMgr::InitInterpParam(PxFloat32 frames)
{
    CamCtrlWork* w = m_CurrentWork;
    w->m_InterpFlag = 1;
    // Called after the new mode is set. The start pose is taken first, because finding the goal
    // may move the camera away from it.
    w->m_InterpFrame = 0.0f;
    w->m_InterpFrameMax = frames;
    GetCamPosAndQuaternion(&w->m_InterpCamPosOld, &w->m_InterpCamQuatOld);
    UpdateInterpParam();
    // The goal of mode 9 is found by moving the camera: put it back on the start.
    if (m_CurrentCam) SetCameraFromPosAndQuaternion(&w->m_InterpCamPosOld, &w->m_InterpCamQuatOld);
}

// Finds the goal again on each interpolated frame, so the camera heads for a moving goal when a
// motion is playing or the fixed pose changes.
void CCamCtrlMgr::UpdateInterpParam()
{
    if (!m_CurrentCam) return;
    CamCtrlWork* w = m_CurrentWork;
    if (w->m_CamCtrlMode == CAMCTRL_CAMMOT) {
        // The motion is run on the real camera and the result read back as the goal, so the camera
        // is left displaced and the caller must place it again.
        m_CurrentCam->ExecMotion(w->m_cmt, w->m_AspectDisable != 0);
        m_CurrentCam->Translate(&w->m_OffsetPosition);
        ReadPose(&w->m_InterpCamPosNew, &w->m_InterpCamQuatNew);
    } else {
        w->m_InterpCamPosNew = w->m_FixPos;
        w->m_InterpCamQuatNew = w->m_FixQuat;
    }
}

// Two quarter waves: slow start, 0.5 at the middle, slow end. A length of 0
// or less has no curve: the camera takes the goal at once and the
// interpolation ends with that frame.
void CCamCtrlMgr::CalcInterp()
{
    CamCtrlWork* w = m_CurrentWork;
    // With a length of 20, h is 10. Frame 5 gives (1 - cos 45°) / 2, about 0.15, frame 10 gives
    // exactly 0.5 from the sine branch, and frame 15 about 0.85, so the halves join without a
    // step.
    const PxFloat32 h = w->m_InterpFrameMax / 2.0f;
    const PxFloat32 f = w->m_InterpFrame;
    PxFloat32 rate = 1.0f;
    if (h > 0.0f) {
        if (f < h) rate = (1.0f - ZtCos(PxAngle((f / h) * 16384.0f))) * 0.5f;
        else rate = ZtSin(PxAngle(((f - h) / h) * 16384.0f)) * 0.5f + 0.5f;
    }
#if PX_DEBUG
    g_CamCtrlMgr_InterpRate = rate;
#endif
    UpdateInterpParam();
    PxVector pos;
    PxVectorInterpolate(pos, w->m_InterpCamPosOld, w->m_InterpCamPosNew, rate);
    PxQuaternion quat;
    PxQuaternionSlerp(quat, w->m_InterpCamQuatNew, w->m_InterpCamQuatOld, rate);
    SetCameraFromPosAndQuaternion(&pos, &quat);
    // Has to follow the placement, as it reads the target just set.
    RefreshInterpParam();
    // Advanced after use, so the first frame shows the start pose. At one step per frame and a
    // length of 20, the last interpolated frame is 19 with a rate of about 0.99, and the mode's
    // own placement shows the goal on the next.
    w->m_InterpFrame += FrameRateMgr_GetDiffByVcntPerSkips();
    if (w->m_InterpFrame >= w->m_InterpFrameMax) w->m_InterpFlag = 0;
}

void CCamCtrlMgr::RefreshInterpParam()
{
    // The lock target follows the interpolated view, so a lock mode carries on from where the
    // camera looks when the interpolation ends.
    if (IsLockMode(m_CurrentWork->m_CamCtrlMode)) GetCamTarget(&m_CurrentWork->m_EnmLockTgt);
}

// ---- [queries] --------------------------------------------------------------------
PxBool CCamCtrlMgr::SetMainWork(PxBool flag)
{
    // A choice made from outside lasts until the next running Main, which ends with the main pair
    // selected. The setters and getters act on the pair chosen here.
    m_CurrentWork = flag ? &m_MainWork : &m_SubWork;
    m_CurrentCam = flag ? m_MainCam : m_SubCam;
    return 1;
}

PxBool CCamCtrlMgr::StartCrossFade()
{
    // The sub camera inherits the mode, pose, motion and effects of the main one and then advances
    // on its own. Only the work block is copied; the sub camera itself is placed when Main next
    // runs its pass.
    m_SubWork = m_MainWork;
    m_SubWorkEnable = 1;
    return 1;
}

PxBool CCamCtrlMgr::FinishCrossFade()
{
    // Just ends the second pass; the sub work keeps its values until the next cross fade
    // overwrites them.
    m_SubWorkEnable = 0;
    return 1;
}

PxAngle CCamCtrlMgr::GetAngleDiffXZ(PxVector* pos)
{
    PxVector eye(0.0f, 0.0f, 0.0f), tgt(0.0f, 0.0f, 0.0f);
    GetCamPosition(&eye);
    GetCamTarget(&tgt);
    // Both directions start at the eye and only x and z are used, so a height difference does not
    // affect the angle.
    const PxVector c = tgt - eye;
    const PxVector p = *pos - eye;
    return AngleGetDiff(ZtArcTan2(c.x, c.z), ZtArcTan2(p.x, p.z));
}

// ---- [facade] ---------------------------------------------------------------------
void new_CamCtrlMgr(VlTask* parentTask) { new CCamCtrlMgr(parentTask); }

// Lets the rest of the program call the functions below while no controller exists. The answer is
// then 0, the same as a refusal, and output arguments are not written.
#define CAMCTRL_CALL(call) (pCamCtrlMgr ? pCamCtrlMgr->call : 0)
// The do-while form makes the macro one statement, so it can stand in an if without braces.
#define CAMCTRL_DO(call) do { if (pCamCtrlMgr) pCamCtrlMgr->call; } while (0)

void CamCtrlMgr_ManualCtrlSuspend(PxBool value) { CAMCTRL_DO(ManualCtrlSuspend(value)); }
PxBool CamCtrlMgr_SetCamMotion(PxSint32 bankNo, PxSint32 cammotNo, PxBool interp_flag, PxFloat32 interp_frame,
                               PxVector* offset, PxBool enmtgtflag)
{
    return CAMCTRL_CALL(SetCamMotion(bankNo, cammotNo, interp_flag, interp_frame, offset, enmtgtflag));
}
PxBool CamCtrlMgr_GetCamMotion(PxSint32* bankNo, PxSint32* cammotNo)
{
    return CAMCTRL_CALL(GetCamMotion(bankNo, cammotNo));
}
PxBool CamCtrlMgr_SetCamOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 endframe, PxSint32 nextmode)
{
    return CAMCTRL_CALL(SetCamOffsetMotion(bankNo, cammotNo, endframe, nextmode));
}
void CamCtrlMgr_ExecCamMotionFrame() { CAMCTRL_DO(ExecCamMotionFrame()); }
PxBool CamCtrlMgr_SetCamMotionSpeed(PxFloat32 speed) { return CAMCTRL_CALL(SetCamMotionSpeed(speed)); }
PxFloat32 CamCtrlMgr_GetCamMotionFrame() { return pCamCtrlMgr ? pCamCtrlMgr->GetCamMotionFrame() : 0.0f; }
PxFloat32 CamCtrlMgr_GetMaxCamMotionFrame() { return pCamCtrlMgr ? pCamCtrlMgr->GetMaxCamMotionFrame() : 0.0f; }
PxBool CamCtrlMgr_SetCamMotionFrame(PxFloat32 camframe, PxBool interp_flag, PxFloat32 interp_frame)
{
    return CAMCTRL_CALL(SetCamMotionFrame(camframe, interp_flag, interp_frame));
}
PxBool CamCtrlMgr_EntryCamChangeFrame(PxFloat32 camframe) { return CAMCTRL_CALL(EntryCamChangeFrame(camframe)); }
PxBool CamCtrlMgr_GetCamPosition(PxVector* pPos) { return CAMCTRL_CALL(GetCamPosition(pPos)); }
PxBool CamCtrlMgr_GetCamTarget(PxVector* pTgt) { return CAMCTRL_CALL(GetCamTarget(pTgt)); }
PxBool CamCtrlMgr_GetFirstCamTarget(PxVector* pTgt) { return CAMCTRL_CALL(GetFirstCamTarget(pTgt)); }
PxBool CamCtrlMgr_GetCamUpVector(PxVector* pUp) { return CAMCTRL_CALL(GetCamUpVector(pUp)); }
PxBool CamCtrlMgr_GetCamRoll(PxAngle* pRoll) { return CAMCTRL_CALL(GetCamRoll(pRoll)); }
PxBool CamCtrlMgr_GetCamMatrix(PxMatrix* pMat) { return CAMCTRL_CALL(GetCamMatrix(pMat)); }
// Applies to the selected pair; for the sub camera, call CamCtrlMgr_SetMainWork(0) first and
// select the main one again afterwards.
PxBool CamCtrlMgr_SetCamCtrlMode(PxSint32 mode, PxBool interp_flag, PxFloat32 interp_frame)
{
    return CAMCTRL_CALL(SetCamCtrlMode(mode, interp_flag, interp_frame));
}
PxBool CamCtrlMgr_SetNextCamCtrlMode(PxBool interp_flag, PxFloat32 interp_frame)
{
    return CAMCTRL_CALL(SetNextCamCtrlMode(interp_flag, interp_frame));
}
// Without a controller this gives 0, which cannot be told apart from a mode numbered 0.
PxSint32 CamCtrlMgr_GetCamCtrlMode() { return CAMCTRL_CALL(GetCamCtrlMode()); }
PxBool CamCtrlMgr_GetInterpFlag() { return CAMCTRL_CALL(GetInterpFlag()); }
PxBool CamCtrlMgr_SetFixPosition(PxVector* pPos, PxVector* pTgt, PxVector* pUp)
{
    return CAMCTRL_CALL(SetFixPosition(pPos, pTgt, pUp));
}
void CamCtrlMgr_SetCatchModeFrame(PxFloat32 frame) { CAMCTRL_DO(SetCatchModeFrame(frame)); }
void CamCtrlMgr_SetEnmLockRotLimitEnable(PxBool flag) { CAMCTRL_DO(SetEnmLockRotLimitEnable(flag)); }
void CamCtrlMgr_SetEnmLockRotLimit(PxAngle limitrot) { CAMCTRL_DO(SetEnmLockRotLimit(limitrot)); }
void CamCtrlMgr_SetShakeHandRate(PxFloat32 rate) { CAMCTRL_DO(SetShakeHandRate(rate)); }
void CamCtrlMgr_SetShakeCalcType(eCamShakeCalcType type) { CAMCTRL_DO(SetShakeCalcType(type)); }
void CamCtrlMgr_SetShakeOffset(PxVector* offset) { CAMCTRL_DO(SetShakeOffset(offset)); }
void CamCtrlMgr_SetEnmLockCamSpeed(PxFloat32 rate) { CAMCTRL_DO(SetEnmLockCamSpeed(rate)); }
void CamCtrlMgr_SetEnmLockNowCamSpeed(PxFloat32 rate) { CAMCTRL_DO(SetEnmLockNowCamSpeed(rate)); }
void CamCtrlMgr_SetEnmCamMotLength(PxFloat32 minlen, PxFloat32 maxlen) { CAMCTRL_DO(SetEnmCamMotLength(minlen, maxlen)); }
void CamCtrlMgr_SetEnmCamMotSpeedLimit(PxBool flag) { CAMCTRL_DO(SetEnmCamMotSpeedLimit(flag)); }
void CamCtrlMgr_ReqCamMotEnmTgt(PxBool flag) { CAMCTRL_DO(ReqCamMotEnmTgt(flag)); }
PxBool CamCtrlMgr_SetRecoil(PxFloat32 rate) { return CAMCTRL_CALL(SetRecoil(rate)); }
PxBool CamCtrlMgr_SetShake(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame)
{
    return CAMCTRL_CALL(SetShake(vec, frame, rot, type, late_frame));
}
PxBool CamCtrlMgr_IsShake() { return CAMCTRL_CALL(IsShake()); }
PxBool CamCtrlMgr_GetShakeParam(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type)
{
    return CAMCTRL_CALL(GetShakeParam(vec, frame, rot, type));
}
PxBool CamCtrlMgr_SetExtraOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 spd)
{
    return CAMCTRL_CALL(SetExtraOffsetMotion(bankNo, cammotNo, spd));
}
PxBool CamCtrlMgr_ResetExtraOffsetMotion() { return CAMCTRL_CALL(ResetExtraOffsetMotion()); }
PxBool CamCtrlMgr_SetMainWork(PxBool flag) { return CAMCTRL_CALL(SetMainWork(flag)); }
PxBool CamCtrlMgr_StartCrossFade() { return CAMCTRL_CALL(StartCrossFade()); }
PxBool CamCtrlMgr_FinishCrossFade() { return CAMCTRL_CALL(FinishCrossFade()); }
void CamCtrlMgr_SetOffset(PxVector* offset) { CAMCTRL_DO(SetOffset(offset)); }
void CamCtrlMgr_SetLookBoss(PxBool flag) { CAMCTRL_DO(SetLookBoss(flag)); }
// Answers for the last running frame, as the flag is worked out at the end of Main.
PxBool CamCtrlMgr_GetChgCheck() { return CAMCTRL_CALL(GetChgCheck()); }
// The 0 returned without a controller looks the same as a point straight ahead.
PxAngle CamCtrlMgr_GetAngleDiffXZ(PxVector* pos) { return CAMCTRL_CALL(GetAngleDiffXZ(pos)); }
