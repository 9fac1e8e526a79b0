// The gameplay camera controller: a task that places the main camera (slot 5)
// and, while a cross-fade runs, the sub camera (slot 4). Each camera has a
// control record with a mode (0-16), an optional interpolation between two
// placements, a gun recoil, a shake and an extra offset motion. In mode 0 the
// placement is left as others wrote it this frame (the stage's route camera)
// and only recoil, shake and extra motion are added; the other modes place
// the camera themselves. Reached through the CamCtrlMgr_ facade, which does
// nothing and answers 0 without a controller.
// Sections: [types] [controller] [facade] [seams] [debug tools]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "task/VlTask.h"

class DvCamera;
class DvCameraMotion;

// ---- [types] --------------------------------------------------------------------
enum eCamShakeCalcType : PxSint32 {
    CAMSHAKECALCTYPE_HAND = 0,
    CAMSHAKECALCTYPE_ROOT = 1,
    CAMSHAKECALCTYPE_YFIX = 2,
};

// Camera-control modes; the debug display names them.
enum : PxSint32 {
    CAMCTRL_SLEEP = 0,        // placement as others wrote it
    CAMCTRL_FIX = 1,          // the fixed pose
    CAMCTRL_ENMLOCK = 2,      // the fixed position looking at the lock target
    CAMCTRL_JENMLOCK = 3,
    CAMCTRL_ENMSHAKE = 4,
    CAMCTRL_PUSHDOWN = 5,
    CAMCTRL_PUSHDOWNATK = 6,
    CAMCTRL_CATCH = 7,
    CAMCTRL_LYNCH = 8,
    CAMCTRL_CAMMOT = 9,       // a camera motion of a data bank
    CAMCTRL_ENMCAMMOT = 10,
    CAMCTRL_CAMOSTMOT = 11,   // an offset motion over a base pose, then the next mode
    CAMCTRL_DEBUG = 12,       // debug cameras (debug configuration)
    CAMCTRL_BGDEBUG = 13,
    CAMCTRL_VIEWER01 = 14,
    CAMCTRL_VIEWER02 = 15,
    CAMCTRL_VIEWER03 = 16,
    CAMCTRL_MAX = 17,
};

// Shake patterns (SShake::type).
enum : PxSint32 {
    CAMSHAKE_RANDOM = 0,     // random displacement fading out
    CAMSHAKE_TORANDOM = 1,   // random growing in, then an endless Random
    CAMSHAKE_SWING = 2,      // a fading sine: 3 periods of translation, 12 of roll
    CAMSHAKE_WAVE = 3,       // one sine period of translation
    CAMSHAKE_TRAIN = 4,      // two bumps every 84 frames
};

constexpr PxSint32 CAMCTRL_CHANGE_FRAME_MAX = 32;   // cut frames of a camera motion

// ---- [controller] ---------------------------------------------------------------
class CCamCtrlMgr : public VlTask {
public:
    // Frame counts are floats in video frames; angles 65536 units a turn.
    struct SRecoil {
        PxBool    flag;      // running
        PxAngle   rotx;      // pitch kick
        PxAngle   roty;      // yaw kick
        PxFloat32 counter;   // frames elapsed; ends at 6
    };
    struct SShake {
        PxBool    flag;           // running (also while waiting)
        PxSint32  type;           // CAMSHAKE_*
        PxVector  trans;          // translation amplitude along the camera's own axes
        PxAngle   rot;            // roll amplitude
        PxFloat32 counter;        // frames acted
        PxFloat32 max_counter;    // length, -1 endless
        PxFloat32 late_counter;   // frames still to wait before acting
    };
    struct SExOstMot {
        DvCameraMotion* ostcmt;        // null when none; not owned
        PxFloat32       OstMotSpeed;
        PxSint32        BankNo;        // where ostcmt lives; checked before each use
        PxSint32        CamMotNo;
    };

    // One camera's control record. The motions belong to their data banks:
    // each is dropped once its bank no longer holds it.
    struct CamCtrlWork {
        PxSint32  m_CamCtrlMode;
        PxSint32  m_NextCamCtrlMode;   // mode to return to
        PxBool    m_LookBoss;          // stored only
        PxBool    m_InterpFlag;
        PxFloat32 m_InterpFrame;
        PxFloat32 m_InterpFrameMax;
        PxVector  m_InterpCamPosOld;
        PxQuaternion m_InterpCamQuatOld;
        PxVector  m_InterpCamPosNew;
        PxQuaternion m_InterpCamQuatNew;
        PxVector  m_FixPos;             // modes 1, 2, 7; the goal of interpolations outside mode 9
        PxQuaternion m_FixQuat;
        PxVector  m_EnmLockTgt;         // modes 2, 8
        PxVector  m_EnmLockPrevTgt;
        PxVector  m_EnmLockOffset;      // neither set nor read
        PxFloat32 m_EnmLockOffsetLength;
        PxVector  m_EnmLockFirstTgt;    // zero from construction; GetFirstCamTarget in mode 2
        PxBool    m_EnmLockRotLimitEnable;
        PxAngle   m_EnmLockRotLimit;
        PxFloat32 m_EnmLockCamSpeed;
        PxFloat32 m_EnmLockCamSpeedMax;
        PxFloat32 m_EnmCamMotMinLen;
        PxFloat32 m_EnmCamMotMaxLen;
        PxBool    m_EnmCamMotSpeedLimit;
        PxVector  m_EnmShakePos;        // mode 4
        PxVector  m_EnmShakeTgt;
        PxVector  m_EnmShakeUpVector;
        PxFloat32 m_EnmShakeHandRate;
        eCamShakeCalcType m_EnmShakeCalcType;
        PxVector  m_EnmShakeOffset;
        PxVector  m_PushDownPos;         // mode 5
        PxVector  m_PushDownAtkUpVector; // mode 6
        PxVector  m_CatchPos;            // mode 7
        PxVector  m_CatchTgt;
        PxFloat32 m_CatchFrame;
        PxVector  m_LynchPos;            // mode 8
        PxVector  m_LynchUpVector;
        DvCameraMotion* m_cmt;           // mode 9; not owned
        PxFloat32 m_MotSpeed;            // motion frames per video frame
        PxBool    m_AspectDisable;       // keep the camera's aspect under the motion
        PxFloat32 m_CamChangeFrame[CAMCTRL_CHANGE_FRAME_MAX];   // cut frames
        PxSint32  m_CamChangeFrameNum;
        PxFloat32 m_NextOffsetFrame;     // overrun of the finished motion: start of the next
        PxVector  m_OffsetPosition;      // added in world axes after the motion
        PxBool    m_CamMotEnmTgtFlag;
        PxBool    m_ReqCamMotEnmTgtFlag;
        PxVector  m_CamMotTgtOffset;
        PxSint32  m_BankNo;              // bank and chunk of m_cmt
        PxSint32  m_CamMotNo;
        DvCameraMotion* m_ostcmt;        // mode 11; not owned
        PxFloat32 m_OstMotSpeed;
        PxVector  m_OstFixPos;           // base pose of the offset motion
        PxQuaternion m_OstFixQuat;
        PxFloat32 m_OstEndFrame;         // -1: its last frame
        PxSint32  m_OstNextCamCtrlMode;
        PxVector  m_OstOldPos;
        PxSint32  m_OstBankNo;           // bank and chunk of m_ostcmt
        PxSint32  m_OstCamMotNo;
        SRecoil   m_Recoil;
        SShake    m_Shake;
        SExOstMot m_ExOstMot;
    };

    // A child task of parent; takes slots 5 and 4 and holds the camera at
    // the origin looking along -Z in mode 1 until a mode is set.
    explicit CCamCtrlMgr(VlTask* parent);
    ~CCamCtrlMgr() override;
    CCamCtrlMgr(const CCamCtrlMgr&) = delete;
    CCamCtrlMgr& operator=(const CCamCtrlMgr&) = delete;

    void Main() override;
    void Draw() override;      // debug display; nothing in release
    void DrawOut() override;   // keeps the scene runtime's camera off; nothing in release

    // ---- modes ----
    // 0 when mode is the present one (the motion speed and the enemy-target
    // flags are reset all the same). Any number is stored.
    PxBool   SetCamCtrlMode(PxSint32 mode, PxBool interp_flag, PxFloat32 interp_frame);
    PxBool   SetNextCamCtrlMode(PxBool interp_flag, PxFloat32 interp_frame);
    PxSint32 GetCamCtrlMode() const { return m_CurrentWork->m_CamCtrlMode; }
    PxBool   GetInterpFlag() const { return m_CurrentWork->m_InterpFlag; }
    // Null items are left; the result becomes the fixed pose, mode 1.
    PxBool SetFixPosition(PxVector* pPos, PxVector* pTgt, PxVector* pUp);

    // ---- the camera; 0 without one ----
    PxBool GetCamPosition(PxVector* pPos);
    PxBool GetCamTarget(PxVector* pTgt);
    PxBool GetCamUpVector(PxVector* pUp);
    PxBool GetCamRoll(PxAngle* pRoll);
    PxBool GetCamMatrix(PxMatrix* pMat);   // the view matrix
    // The present pose. A running recoil is first taken back off the camera.
    PxBool GetCamPosAndQuaternion(PxVector* pPos, PxQuaternion* pQuat);
    PxBool GetFirstCamTarget(PxVector* pTgt);   // mode 2 only
    void   SetOffset(PxVector* offset);
    void   SetLookBoss(PxBool flag) { m_CurrentWork->m_LookBoss = flag; }

    // ---- records ----
    PxBool SetMainWork(PxBool flag);   // 1 main, 0 sub
    PxBool StartCrossFade();           // the sub record becomes a copy of the main one
    PxBool FinishCrossFade();
    PxBool GetChgCheck() const { return m_chgCheckflg; }
    PxAngle GetAngleDiffXZ(PxVector* pos);   // yaw of pos from the view's yaw, -32768..32767
    void ManualCtrlSuspend(PxBool value) { m_bManualCtrlSuspended = value; }
    PxBool IsManualCtrlSuspended() const { return m_bManualCtrlSuspended; }

    // ---- recoil and shake ----
    PxBool SetRecoil(PxFloat32 rate);
    // frame 0 only stops the shake (vec may then be null); -1 endless.
    PxBool SetShake(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame);
    PxBool IsShake() const;   // 0 for an endless shake
    PxBool GetShakeParam(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type) const;

    // ---- camera motions ----
    PxBool SetCamMotion(PxSint32 bankNo, PxSint32 cammotNo, PxBool interp_flag, PxFloat32 interp_frame,
                        PxVector* offset, PxBool enmtgtflag);
    PxBool GetCamMotion(PxSint32* bankNo, PxSint32* cammotNo) const;
    PxBool SetCamOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 endframe, PxSint32 nextmode);
    // Advances the motion clocks by this update; the motion's owner calls it.
    void      ExecCamMotionFrame();
    PxBool    SetCamMotionSpeed(PxFloat32 speed);
    PxFloat32 GetCamMotionFrame();
    PxFloat32 GetMaxCamMotionFrame();
    PxBool    SetCamMotionFrame(PxFloat32 camframe, PxBool interp_flag, PxFloat32 interp_frame);
    PxBool    EntryCamChangeFrame(PxFloat32 camframe);   // 0 past 32 cut frames
    void      ReqCamMotEnmTgt(PxBool flag);              // mode 9 only
    PxBool    SetExtraOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 spd);
    PxBool    ResetExtraOffsetMotion();

    // ---- mode parameters: stored and shown, driving no placement ----
    void SetCatchModeFrame(PxFloat32 frame) { m_CurrentWork->m_CatchFrame = frame; }
    void SetEnmLockRotLimitEnable(PxBool flag) { m_CurrentWork->m_EnmLockRotLimitEnable = flag; }
    void SetEnmLockRotLimit(PxAngle limitrot) { m_CurrentWork->m_EnmLockRotLimit = limitrot; }
    void SetShakeHandRate(PxFloat32 rate) { m_CurrentWork->m_EnmShakeHandRate = rate; }
    void SetShakeCalcType(eCamShakeCalcType type) { m_CurrentWork->m_EnmShakeCalcType = type; }
    void SetShakeOffset(PxVector* offset) { m_CurrentWork->m_EnmShakeOffset = *offset; }
    void SetEnmLockCamSpeed(PxFloat32 rate) { m_CurrentWork->m_EnmLockCamSpeedMax = rate; }
    void SetEnmLockNowCamSpeed(PxFloat32 rate) { m_CurrentWork->m_EnmLockCamSpeed = rate; }
    void SetEnmCamMotLength(PxFloat32 minlen, PxFloat32 maxlen)
    {
        m_CurrentWork->m_EnmCamMotMinLen = minlen;
        m_CurrentWork->m_EnmCamMotMaxLen = maxlen;
    }
    void SetEnmCamMotSpeedLimit(PxBool flag) { m_CurrentWork->m_EnmCamMotSpeedLimit = flag; }

    static const char* DebugCamCtrlPrint(int cm);   // the mode's name; null outside 0-16
#if PX_DEBUG
    // ---- debug cameras: Main runs them before the pause test ----
    void DebugCamCtrl();      // mode 12: free camera
    void DebugBGCamCtrl();    // mode 13: background camera
    void Viewer01CamCtrl();   // modes 14-16: viewer cameras
    void Viewer02CamCtrl();
    void Viewer03CamCtrl();
    void ViewerPadCamCtrl();  // the second pad, while its toggle is on
#endif

    // For tests and the debug display.
    const CamCtrlWork& GetMainWork() const { return m_MainWork; }
    const CamCtrlWork& GetSubWork() const { return m_SubWork; }
    const CamCtrlWork& GetCurrentWork() const { return *m_CurrentWork; }
    PxBool IsSubWorkEnable() const { return m_SubWorkEnable; }

    static void CalcCamUpVector(PxVector* pDstUp, const PxVector* pPos, const PxVector* pTgt);

private:
    void InitWork(CamCtrlWork* work);
    void MainProc();
    void ModePlacement();
    void SetCameraFromPosAndQuaternion(const PxVector* pos, const PxQuaternion* quat);
    PxBool ReadPose(PxVector* pPos, PxQuaternion* pQuat);   // the inverse view, as it stands
    void InitInterpParam(PxFloat32 frames);
    void UpdateInterpParam();
    void CalcInterp();
    void RefreshInterpParam();
    void ChgCheck();
    void RecoilStep();
    void ShakeStep();
    void ShakeDisplace();
    void CamMotPlacement();
    void OffsetMotionPlacement();
    void ApplyMotion(DvCameraMotion* motion);
    void DropUnloadedMotions();
#if PX_DEBUG
    void DebugModeMirror();
#endif

    CamCtrlWork* m_CurrentWork;
    CamCtrlWork  m_MainWork;
    CamCtrlWork  m_SubWork;
    DvCamera*    m_CurrentCam;
    DvCamera*    m_MainCam;
    DvCamera*    m_SubCam;
    PxBool       m_SubWorkEnable;
    PxBool       m_bManualCtrlSuspended;
    PxBool       m_chgCheckflg;
    PxVector     m_chgCheckPos;
    PxVector     m_chgCheckTgt;
};

extern CCamCtrlMgr* pCamCtrlMgr;   // the controller; null without one

// ---- [facade] -------------------------------------------------------------------
// Without a controller each does nothing and answers 0 (0.0).
void      new_CamCtrlMgr(VlTask* parentTask);
void      CamCtrlMgr_ManualCtrlSuspend(PxBool value);
PxBool    CamCtrlMgr_SetCamMotion(PxSint32 bankNo, PxSint32 cammotNo, PxBool interp_flag, PxFloat32 interp_frame,
                                  PxVector* offset, PxBool enmtgtflag);
PxBool    CamCtrlMgr_GetCamMotion(PxSint32* bankNo, PxSint32* cammotNo);
PxBool    CamCtrlMgr_SetCamOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 endframe, PxSint32 nextmode);
void      CamCtrlMgr_ExecCamMotionFrame();
PxBool    CamCtrlMgr_SetCamMotionSpeed(PxFloat32 speed);
PxFloat32 CamCtrlMgr_GetCamMotionFrame();
PxFloat32 CamCtrlMgr_GetMaxCamMotionFrame();
PxBool    CamCtrlMgr_SetCamMotionFrame(PxFloat32 camframe, PxBool interp_flag, PxFloat32 interp_frame);
PxBool    CamCtrlMgr_EntryCamChangeFrame(PxFloat32 camframe);
PxBool    CamCtrlMgr_GetCamPosition(PxVector* pPos);
PxBool    CamCtrlMgr_GetCamTarget(PxVector* pTgt);
PxBool    CamCtrlMgr_GetFirstCamTarget(PxVector* pTgt);
PxBool    CamCtrlMgr_GetCamUpVector(PxVector* pUp);
PxBool    CamCtrlMgr_GetCamRoll(PxAngle* pRoll);
PxBool    CamCtrlMgr_GetCamMatrix(PxMatrix* pMat);
PxBool    CamCtrlMgr_SetCamCtrlMode(PxSint32 mode, PxBool interp_flag, PxFloat32 interp_frame);
PxBool    CamCtrlMgr_SetNextCamCtrlMode(PxBool interp_flag, PxFloat32 interp_frame);
PxSint32  CamCtrlMgr_GetCamCtrlMode();
PxBool    CamCtrlMgr_GetInterpFlag();
PxBool    CamCtrlMgr_SetFixPosition(PxVector* pPos, PxVector* pTgt, PxVector* pUp);
void      CamCtrlMgr_SetCatchModeFrame(PxFloat32 frame);
void      CamCtrlMgr_SetEnmLockRotLimitEnable(PxBool flag);
void      CamCtrlMgr_SetEnmLockRotLimit(PxAngle limitrot);
void      CamCtrlMgr_SetShakeHandRate(PxFloat32 rate);
void      CamCtrlMgr_SetShakeCalcType(eCamShakeCalcType type);
void      CamCtrlMgr_SetShakeOffset(PxVector* offset);
void      CamCtrlMgr_SetEnmLockCamSpeed(PxFloat32 rate);
void      CamCtrlMgr_SetEnmLockNowCamSpeed(PxFloat32 rate);
void      CamCtrlMgr_SetEnmCamMotLength(PxFloat32 minlen, PxFloat32 maxlen);
void      CamCtrlMgr_SetEnmCamMotSpeedLimit(PxBool flag);
void      CamCtrlMgr_ReqCamMotEnmTgt(PxBool flag);
// A player's shot starts the recoil: 1.0 gives a pitch kick of -128 units.
PxBool    CamCtrlMgr_SetRecoil(PxFloat32 rate);
PxBool    CamCtrlMgr_SetShake(PxVector* vec, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32 late_frame);
PxBool    CamCtrlMgr_IsShake();
PxBool    CamCtrlMgr_GetShakeParam(PxVector* vec, PxFloat32* frame, PxAngle* rot, PxSint32* type);
PxBool    CamCtrlMgr_SetExtraOffsetMotion(PxSint32 bankNo, PxSint32 cammotNo, PxFloat32 spd);
PxBool    CamCtrlMgr_ResetExtraOffsetMotion();
PxBool    CamCtrlMgr_SetMainWork(PxBool flag);
PxBool    CamCtrlMgr_StartCrossFade();
PxBool    CamCtrlMgr_FinishCrossFade();
void      CamCtrlMgr_SetOffset(PxVector* offset);
void      CamCtrlMgr_SetLookBoss(PxBool flag);
PxBool    CamCtrlMgr_GetChgCheck();
PxAngle   CamCtrlMgr_GetAngleDiffXZ(PxVector* pos);

// ---- [seams] --------------------------------------------------------------------
// After placing the cameras Main has the players' aim vectors recomputed from
// the finished camera. The player manager registers PlMgr_CalcTargetVector
// here when it starts (null when it ends); until then no aim is recomputed.
void CamCtrlMgr_SetCalcTargetVector(void (*calcTargetVector)());

// ---- [debug tools] --------------------------------------------------------------
#if PX_DEBUG
// The debug configuration's variables of the "Camera" menu and display.
extern PxSint32  g_CamCtrlMgr_DebugDisp;
extern PxSint32  g_CamCtrlMgr_DebugJENMLOCKDisp;
extern PxBool    g_CamCtrlMgr_DebugCatchDisp;
extern PxSint32  g_CamCtrlMgr_DebugPrint;
extern PxBool    g_CamCtrlMgr_DebugCtrlPad2;
extern PxSint32  g_CamCtrlMgr_Mode;   // the mode mirror: the menu's mode items write it
extern PxFloat32 g_CamCtrlMgr_ShakeX, g_CamCtrlMgr_ShakeY, g_CamCtrlMgr_ShakeZ;
extern PxSint32  g_CamCtrlMgr_ShakeFrame;
extern PxUint16  g_CamCtrlMgr_ShakeRot;   // adjusted as an unsigned 16-bit angle
extern PxSint32  g_CamCtrlMgr_ShakeType;
extern PxFloat32 g_CamCtrlMgr_Frame;
extern PxFloat32 g_CamCtrlMgr_Speed;
extern PxFloat32 g_CamCtrlMgr_InterpRate;
extern PxVector  g_CamCtrlMgr_OldPos;     // start pose of the debug cameras
extern PxQuaternion g_CamCtrlMgr_OldQuat;
extern PxSint32  g_CamCtrlMgr_EnmLockLimitFlag;
extern PxBool    g_CamCtrlMgr_ShakeOffsetEnable;
extern PxFloat32 g_CamCtrlMgr_ShakeOffsetX, g_CamCtrlMgr_ShakeOffsetY, g_CamCtrlMgr_ShakeOffsetZ;
extern PxFloat32 g_CamCtrlMgr_EnmLockSpeed, g_CamCtrlMgr_EnmCamMotMin, g_CamCtrlMgr_EnmCamMotMax;
extern PxUint64  g_CamCtrlMgr_MainTimer;   // timer counts of the last Main
extern PxBool    g_IgnoreQmkCamera;

// Menu commands; the argument is the menu's and is ignored.
void Debug_ResetDebugCamera(void* pData);
void Debug_SetCamMotMode(void* pData);
void Debug_SetCamShake(void* pData);
void Debug_SetCamFrame(void* pData);
void Debug_SetCamSpeed(void* pData);

// The debug menu registers its item functions here when it starts; until
// then the "Camera" menu's items are registered nowhere and the menu counts
// as closed. The controller registers its items at construction and deletes
// the "Camera" menu at destruction.
struct CamCtrlMgrDebugMenu {
    void (*addToggle)(const char* path, const char* item, PxSint32* flag);
    void (*addSet)(const char* path, const char* item, PxSint32* target, PxSint32 value);
    void (*addAdjust)(const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper,
                      const char* format, void (*after)(void*), void* argument);
    void (*addAdjustA)(const char* path, const char* item, PxUint16* value, PxUint16 step, PxUint16 lower,
                       PxUint16 upper, const char* format, void (*after)(void*), void* argument);
    void (*addAdjustB)(const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower,
                       PxFloat32 upper, const char* format, void (*after)(void*), void* argument);
    void (*addCommand)(const char* path, const char* item, void (*function)(void*), void* argument);
    void (*remove)(const char* path, const char* item);   // null item: the whole menu
    PxBool (*isActive)();                                 // the menu is open
};
void CamCtrlMgr_SetDebugMenu(const CamCtrlMgrDebugMenu* menu);   // not copied; null: none
#endif
