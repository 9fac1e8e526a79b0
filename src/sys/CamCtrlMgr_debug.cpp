// The camera controller's developer tools of the debug configuration: the
// mode mirror, five mouse-and-pad cameras (modes 12-16), the pad viewer on
// the second pad, the "Camera" menu with its commands, the text display with
// its two markers, and the switch that keeps the scene runtime's camera off
// the game camera. The release configuration has only the mode names and
// empty Draw and DrawOut.
// Sections: [mode names] [module state] [mode mirror] [debug cameras]
//           [pad viewer] [display] [menu]
#include "CamCtrlMgr.h"

#include "CamCtrlMgr_local.h"
#include "CamMgr.h"
#include "DataMgr.h"
#include "DvCamera.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvObject3D.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxQuaternion.h"
#include "PxTimer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "SysRenderPass.h"
#include "ZtPrint.h"
#include "io/Pad.h"

#include <iterator>

// ---- [mode names] -----------------------------------------------------------------
namespace {
// The mode number indexes this table directly, so the order must follow the CAMCTRL_ enumerators:
// entry 9 has to be CAMCTRL_CAMMOT. A mode inserted in the enum needs its name inserted at the
// same place here.
constexpr const char* kModeName[] = {
    "CAMCTRL_SLEEP",    "CAMCTRL_FIX",       "CAMCTRL_ENMLOCK",     "CAMCTRL_JENMLOCK", "CAMCTRL_ENMSHAKE",
    "CAMCTRL_PUSHDOWN", "CAMCTRL_PUSHDOWNATK", "CAMCTRL_CATCH",     "CAMCTRL_LYNCH",    "CAMCTRL_CAMMOT",
    "CAMCTRL_ENMCAMMOT", "CAMCTRL_CAMOSTMOT", "CAMCTRL_DEBUG",      "CAMCTRL_BGDEBUG",  "CAMCTRL_VIEWER01",
    "CAMCTRL_VIEWER02", "CAMCTRL_VIEWER03",
};
// Checks the count alone, 17 names for modes 0-16; two names in the wrong order would still
// compile.
static_assert(std::size(kModeName) == CAMCTRL_MAX);
}  // namespace

const char* CCamCtrlMgr::DebugCamCtrlPrint(int cm)
{
    // The range test comes before the lookup because a record may hold any number as its mode. -1
    // or 17 gives null, and Draw then prints the plain number.
    return cm >= 0 && cm < CAMCTRL_MAX ? kModeName[cm] : nullptr;
}

#if PX_DEBUG
// ---- [module state] ---------------------------------------------------------------
PxSint32  g_CamCtrlMgr_DebugDisp = 0;
PxSint32  g_CamCtrlMgr_DebugJENMLOCKDisp = 0;
PxBool    g_CamCtrlMgr_DebugCatchDisp = 0;
PxSint32  g_CamCtrlMgr_DebugPrint = 0;
PxBool    g_CamCtrlMgr_DebugCtrlPad2 = 0;
// Starts equal to the mode a new controller takes, so the first comparison in DebugModeMirror does
// not count as a menu choice.
PxSint32  g_CamCtrlMgr_Mode = CAMCTRL_FIX;
PxFloat32 g_CamCtrlMgr_ShakeX = 0.0f, g_CamCtrlMgr_ShakeY = 2.0f, g_CamCtrlMgr_ShakeZ = 0.0f;
// Whole frames for the menu, converted to float when the shake is started; -1 asks for an endless
// shake and 0 only stops one.
PxSint32  g_CamCtrlMgr_ShakeFrame = 10;
// 65536 units make a turn, so 256 is about 1.4 degrees.
PxUint16  g_CamCtrlMgr_ShakeRot = 256;
PxSint32  g_CamCtrlMgr_ShakeType = CAMSHAKE_SWING;
PxFloat32 g_CamCtrlMgr_Frame = 741.255f;
PxFloat32 g_CamCtrlMgr_Speed = 1.0f;
PxFloat32 g_CamCtrlMgr_InterpRate = 0.0f;
PxVector  g_CamCtrlMgr_OldPos(0.0f, 0.0f, 0.0f);
// The identity rotation. With the zero position above, a reset before any pose was saved puts the
// camera at the origin looking along -Z.
PxQuaternion g_CamCtrlMgr_OldQuat(0.0f, 0.0f, 0.0f, 1.0f);
PxSint32  g_CamCtrlMgr_EnmLockLimitFlag = 0;
PxBool    g_CamCtrlMgr_ShakeOffsetEnable = 0;
PxFloat32 g_CamCtrlMgr_ShakeOffsetX = 0.0f, g_CamCtrlMgr_ShakeOffsetY = 0.0f, g_CamCtrlMgr_ShakeOffsetZ = 4.0f;
PxFloat32 g_CamCtrlMgr_EnmLockSpeed = 0.07f, g_CamCtrlMgr_EnmCamMotMin = 10.0f, g_CamCtrlMgr_EnmCamMotMax = 80.0f;
PxUint64  g_CamCtrlMgr_MainTimer = 0;
PxBool    g_IgnoreQmkCamera = 0;

namespace {
// Not owned and not copied: the registered structure must stay alive until another one, or null,
// is set.
const CamCtrlMgrDebugMenu* s_menu = nullptr;

// The pass whose camera, draw environment and scene runtime these tools reach.
constexpr int kGamePass = 5;
constexpr PxSint32 kMarkerBank = 4;
constexpr PxSint32 kMarkerTarget = 4, kMarkerLockTarget = 0;
// Divides microseconds so that 1.0 stands for one whole frame.
constexpr PxFloat32 kFrameMicro = 16666.666f;   // one 60 Hz frame
// Mouse buttons of g_Mouse.
constexpr int kLeft = 0, kRight = 1, kMiddle = 2;

// A missing menu or a missing isActive function counts as closed, so the pad keeps steering the
// camera in mode 12.
bool MenuActive() { return s_menu && s_menu->isActive && s_menu->isActive(); }
// An absent pad reads as no keys held, which spares the callers a null test.
PxPadKey PadOn(int port) { return g_pPads[port] ? g_pPads[port]->GetOn() : 0; }

// The mouse this frame for the viewer cameras: its move (tripled while pad
// 0's button 0x800 is held) and its buttons.
struct ViewerDrag {
    // The cameras unpack this structure by position into speed, dx, dy, l, r, m. Reordering the
    // fields would silently swap values there, and adding one breaks the unpacking.
    PxFloat32 speed, dx, dy;
    bool      l, r, m;
};
ViewerDrag ReadViewerDrag()
{
    // The factor is returned beside the raw move, not multiplied in; each camera applies it once,
    // as in dy * speed.
    return {(PadOn(0) & 0x800) ? 3.0f : 1.0f, PxFloat32(g_Mouse.GetPositionDX()), PxFloat32(g_Mouse.GetPositionDY()),
            g_Mouse.On(kLeft) != 0, g_Mouse.On(kRight) != 0, g_Mouse.On(kMiddle) != 0};
}

// A marker object of the debug bank at a world point, in the game pass.
void DrawMarker(PxSint32 object, const PxVector& at)
{
    DvObject3D* marker = DataMgr_GetObject3D(kMarkerBank, object);
    if (!marker) return;
    // The environment in force is remembered before the switch and put back after the draw, so
    // that later drawing by the caller stays in its own pass. If the switch fails, nothing is
    // drawn or restored.
    DvEnv* previous = DvEnvGet();
    if (!SysRenderPass_SetEnv(kGamePass)) return;
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixSetTranslate(m, at);
    marker->Draw(&m);
    if (previous) DvEnvSet(previous);
}

// The eye moved along its line to the target to the given distance, at least 2 away.
void ZoomToTarget(DvCamera* cam, PxFloat32 by)
{
    const PxVector eye = *cam->GetPosition(), tgt = *cam->GetTarget();
    PxVector d = eye - tgt;
    // A positive amount brings the eye nearer. From a distance of 10, 3 gives 7; 9 would give 1,
    // which is raised to 2, so the eye cannot pass through the target.
    PxFloat32 len = d.Length() - by;
    if (len < 2.0f) len = 2.0f;
    // Unit normalises d in place, so the length has to be taken before this.
    d.Unit();
    const PxVector moved = tgt + d * len;
    cam->SetPosition(&moved);
}

void Place(DvCamera* cam, const PxVector& pos, const PxVector& tgt)
{
    cam->SetPosition(&pos);
    cam->SetTarget(&tgt);
}
void Place(DvCamera* cam, const PxVector& pos, const PxVector& tgt, const PxVector& up)
{
    Place(cam, pos, tgt);
    cam->SetUpVector(&up);
}
}  // namespace

// ---- [mode mirror] ----------------------------------------------------------------
// The menu's mode items change only the mirror: the record takes its number
// in the next frame, with no entry preparation and no interpolation.
void CCamCtrlMgr::DebugModeMirror()
{
    CamCtrlWork* w = m_CurrentWork;
    if (w->m_CamCtrlMode == g_CamCtrlMgr_Mode) return;
    // The start pose is saved only when the mode being left is not a debug camera. Going from 1 to
    // 12 saves it; going on from 12 to 14 keeps it, so ResetDebugCamera still leads back to the
    // view from before the debug cameras. Reading the pose also takes a running recoil off the
    // camera.
    if (w->m_CamCtrlMode < CAMCTRL_DEBUG || w->m_CamCtrlMode > CAMCTRL_VIEWER03)
        GetCamPosAndQuaternion(&g_CamCtrlMgr_OldPos, &g_CamCtrlMgr_OldQuat);
    w->m_CamCtrlMode = g_CamCtrlMgr_Mode;
    if (g_CamCtrlMgr_DebugPrint) PxLogPrint("[camctrlmgr] set cammode from debug(%d)", g_CamCtrlMgr_Mode);
}

// ---- [debug cameras] --------------------------------------------------------------
void CCamCtrlMgr::DebugCamCtrl()
{
    DvCamera* cam = m_CurrentCam;
    if (m_bManualCtrlSuspended || !cam) return;
    const int dx = g_Mouse.GetPositionDX(), dy = g_Mouse.GetPositionDY(), dz = g_Mouse.GetPositionDZ();
    const bool l = g_Mouse.On(kLeft), r = g_Mouse.On(kRight), m = g_Mouse.On(kMiddle);
    // All three buttons together restore a standard view. The return keeps this frame's mouse move
    // from shifting it again.
    if (l && r && m) {
        Place(cam, PxVector(0.0f, 0.0f, 5.0f), PxVector(0.0f, 0.0f, 0.0f), PxVector(0.0f, 1.0f, 0.0f));
        return;
    }
    PxFloat32 zoom = 0.0f;
    // The mouse has priority: the pad is read only in a frame where the mouse did not move at all,
    // and then only with the menu closed.
    if (dx || dy || dz) {
        // One mouse count turns the camera by 256 units, so a move of 10 counts orbits by 2560
        // units, about 14 degrees.
        if (l) cam->RotateTarget(PxAngle(dy * 256), PxAngle(dx * 256), 0);
        if (r) cam->TranslateLocal(PxFloat32(dx) * 0.5f, PxFloat32(dy) * 0.5f, PxFloat32(dz) * 0.5f);
        if (m) zoom = PxFloat32(dy);
    } else if (!MenuActive()) {
        const PxPadKey on = PadOn(0);
        // Distance per frame, and 256 times as much in angle units: 0.5 translates by half a unit
        // or turns by 128 units, and holding 0x400 doubles both.
        PxFloat32 speed = 0.5f;
        if (on & 0x400) speed *= 2.0f;
        PxFloat32 v = 0.0f, h = 0.0f;
        if (on & PX_PAD_UP) v += speed;
        if (on & PX_PAD_DOWN) v -= speed;
        if (on & PX_PAD_LEFT) h -= speed;
        if (on & PX_PAD_RIGHT) h += speed;
        // Opposite directions held together cancel to zero and move nothing.
        if (v != 0.0f || h != 0.0f) {
            if (on & 0x800) cam->TranslateLocal(h, v, 0.0f);
            else cam->RotateTarget(PxAngle(v * 256.0f), PxAngle(h * 256.0f), 0);
        }
        if (on & 0x80) zoom -= speed;
        if (on & 0x100) zoom += speed;
    }
    if (zoom != 0.0f) {
        // A zoom that would bring the eye within 0.1 of the target is dropped.
        const PxVector before = *cam->GetPosition();
        cam->TranslateLocalPosition(0.0f, 0.0f, zoom);
        if ((*cam->GetTarget() - *cam->GetPosition()).Length() < 0.1f) cam->SetPosition(&before);
    }
}

void CCamCtrlMgr::DebugBGCamCtrl()
{
    DvCamera* cam = m_CurrentCam;
    if (m_bManualCtrlSuspended || !cam) return;
    // Roll and up vector are reset before any input is read, in each frame, so a tilt left by
    // another camera does not last in this mode.
    cam->SetRoll(0);
    cam->SetUpVector(0.0f, 1.0f, 0.0f);
    const auto [speed, dx, dy, l, r, m] = ReadViewerDrag();
    if (l && r && m) {
        Place(cam, PxVector(0.0f, 0.0f, 0.0f), PxVector(0.0f, 0.0f, -5.0f));
        return;
    }
    // Each of the first two branches requires the other button to be up, which leaves the pair of
    // buttons its own action: vertical movement. One count turns by 16 units or moves by 0.2, so a
    // drag of 10 gives 160 units, or 480 at triple speed.
    if (l && !r) {
        cam->TranslateLocal(0.0f, 0.0f, dy * speed * 0.2f);
        cam->RotateY(PxAngle(dx * speed * 16.0f));
    } else if (r && !l) {
        cam->RotateX(PxAngle(-dy * speed * 16.0f));
        cam->TranslateLocal(dx * speed * 0.2f, 0.0f, 0.0f);
    } else if (l && r) {
        cam->TranslateLocal(0.0f, dy * speed * 0.2f, 0.0f);
    }
    // Runs after the moves above and can combine with one of them. Giving the target the eye's
    // final height levels the view while x and z of the target stay.
    if (m) {
        const PxVector eye = *cam->GetPosition();
        const PxVector tgt = *cam->GetTarget();
        cam->SetTarget(tgt.x, eye.y, tgt.z);
    }
}

void CCamCtrlMgr::Viewer01CamCtrl()
{
    DvCamera* cam = m_CurrentCam;
    if (m_bManualCtrlSuspended || !cam) return;
    const auto [speed, dx, dy, l, r, m] = ReadViewerDrag();
    if (l && r && m) {
        Place(cam, PxVector(0.0f, 0.0f, 0.0f), PxVector(0.0f, 0.0f, -5.0f));
        return;
    }
    // The three buttons are tested independently here, so two held together both act in the same
    // frame.
    if (l) cam->TranslateLocal(dx * speed * 0.2f, dy * speed * 0.2f, 0.0f);
    if (m) {
        // Both mouse axes drive the depth and their moves add up: 5 counts on each give 2 units,
        // while 5 and -5 cancel out.
        cam->TranslateLocal(0.0f, 0.0f, dy * speed * 0.2f);
        cam->TranslateLocal(0.0f, 0.0f, dx * speed * 0.2f);
    }
    if (r) {
        cam->RotateX(PxAngle(dy * speed * 16.0f));
        cam->RotateY(PxAngle(dx * speed * 16.0f));
    }
}

void CCamCtrlMgr::Viewer02CamCtrl()
{
    DvCamera* cam = m_CurrentCam;
    if (m_bManualCtrlSuspended || !cam) return;
    const auto [speed, dx, dy, l, r, m] = ReadViewerDrag();
    if (l && r && m) {
        // Eye and target differ by 10 in height and 10 in depth, so this view looks down at 45
        // degrees from about 14 units away.
        Place(cam, PxVector(0.0f, 10.0f, 10.0f), PxVector(0.0f, 0.0f, 0.0f), PxVector(0.0f, 1.0f, 0.0f));
        return;
    }
    if (r) cam->TranslateLocal(-dx * speed * 0.2f, dy * speed * 0.2f, 0.0f);
    // A drag of 10 counts brings the eye 2 units closer at normal speed, down to the minimum
    // distance kept by ZoomToTarget.
    if (m) ZoomToTarget(cam, dy * speed * 0.2f);
    // Comes last, so the orbit starts from the eye and target that panning and zooming have just
    // left.
    if (l) cam->RotateTarget(PxAngle(-dy * speed * 256.0f), PxAngle(-dx * speed * 256.0f), 0);
}

void CCamCtrlMgr::Viewer03CamCtrl()
{
    DvCamera* cam = m_CurrentCam;
    if (m_bManualCtrlSuspended || !cam) return;
    const auto [speed, dx, dy, l, r, m] = ReadViewerDrag();
    if (l && r && m) {
        Place(cam, PxVector(0.0f, 8.0f, 40.0f), PxVector(0.0f, 8.0f, 0.0f), PxVector(0.0f, 1.0f, 0.0f));
        return;
    }
    // The pair has to be tested before the single buttons; otherwise middle with right would be
    // taken as a pan and never reach the depth move. The left button stays outside the chain, so
    // orbiting combines with each of these.
    if (m && r) {
        cam->TranslateLocal(0.0f, 0.0f, dy * speed * 0.2f);
        cam->TranslateLocal(0.0f, 0.0f, dx * speed * 0.2f);
    } else if (m) {
        cam->TranslateLocal(dx * speed * 0.2f, dy * speed * 0.2f, 0.0f);
    } else if (r) {
        ZoomToTarget(cam, dy * speed * 0.2f);
    }
    if (l) {
        cam->RotateTarget(PxAngle(-dy * speed * 256.0f), PxAngle(-dx * speed * 256.0f), 0);
        // Repeated orbits could tilt the camera, so the world's vertical is restored after each
        // one.
        cam->SetUpVector(0.0f, 1.0f, 0.0f);
    }
}

// ---- [pad viewer] -----------------------------------------------------------------
void CCamCtrlMgr::ViewerPadCamCtrl()
{
    DvCamera* cam = m_CurrentCam;
    PxPad* pad = g_pPads[1];
    if (m_bManualCtrlSuspended || !cam || !pad) return;
    const PxPadKey on = pad->GetOn();
    // This key has two effects: it triples the speed, and it changes keys 0x400 and 0x800 from
    // orbiting to rolling.
    const bool fast = (on & 0x10) != 0;
    const PxFloat32 speed = fast ? 3.0f : 1.0f;
    // Collects whether anything was operated in this call, keys or sticks, and decides at the end
    // whether the target marker is drawn.
    bool input = on != 0;
    const PxSint32 pitch = pad->GetAnalog(0), dolly = pad->GetAnalog(2);
    // Values from -2 to 2 are a dead zone, so a stick slightly off centre does not make the camera
    // drift.
    if (pitch > 2 || pitch < -2) {
        // The stick value is scaled by 128: a value of 64 gives 128 angle units per call, or 384
        // with the fast key.
        cam->RotateTargetX(PxAngle(PxFloat32(pitch) / 128.0f * 256.0f * speed));
        input = true;
    }
    if (dolly > 2 || dolly < -2) {
        const PxVector eye = *cam->GetPosition(), tgt = *cam->GetTarget();
        PxVector d = eye - tgt;
        PxFloat32 len = d.Length() - PxFloat32(dolly) / 128.0f * speed;
        // A step longer than the remaining distance would put the eye behind the target. With 0.5
        // left and a step of 1, the length becomes -0.5 and is replaced by 0.001, which keeps the
        // eye on its own side.
        if (len < 0.0f) len = 0.001f;
        d.Unit();
        const PxVector moved = tgt + d * len;
        cam->SetPosition(&moved);
        input = true;
    }
    if (fast) {
        if (on & 0x400) cam->AddRoll(-256);
        if (on & 0x800) cam->AddRoll(256);
    } else {
        if (on & 0x400) cam->RotateTarget(0, PxAngle(-256.0f * speed), 0);
        if (on & 0x800) cam->RotateTarget(0, PxAngle(256.0f * speed), 0);
    }
    if (on & 0x1) cam->Translate(0.0f, speed, 0.0f);
    if (on & 0x2) cam->Translate(0.0f, -speed, 0.0f);
    // Sideways movement stays horizontal. Dropping y and normalising again makes the step
    // independent of the pitch, and (-f.z, f.x) is the view direction turned to the right: looking
    // along -Z, f is (0, 0, -1) and the step is +x. With both keys held, 0x4 wins and the camera
    // goes left.
    if (on & (0x4 | 0x8)) {
        PxVector f = *cam->GetTarget() - *cam->GetPosition();
        f.y = 0.0f;
        f.Unit();
        const PxFloat32 side = (on & 0x4) ? -speed : speed;
        cam->Translate(-f.z * side, 0.0f, f.x * side);
    }
    if (on & 0x20) cam->TranslateLocal(0.0f, 0.0f, -speed);
    if (on & 0x80) cam->TranslateLocal(0.0f, 0.0f, speed);
    // The two presets follow all the moves and override them; if both keys are pressed, the one at
    // distance 500 remains.
    if (pad->Press(0x40)) {
        Place(cam, PxVector(0.0f, 0.0f, 200.0f), PxVector(0.0f, 0.0f, 0.0f));
        cam->SetRoll(0);
    }
    if (pad->Press(0x200)) {
        Place(cam, PxVector(0.0f, 0.0f, 500.0f), PxVector(0.0f, 0.0f, 0.0f));
        cam->SetRoll(0);
    }
    // Drawn after all the moves so that the marker stands at the final target.
    if (input) DrawMarker(kMarkerTarget, *cam->GetTarget());
}

// ---- [display] --------------------------------------------------------------------
void CCamCtrlMgr::Draw()
{
    // The switch covers the text and both markers.
    if (!g_CamCtrlMgr_DebugDisp) return;
    const CamCtrlWork* w = m_CurrentWork;
    // Zeroed so that the display has defined values even when there is no camera to read.
    PxVector pos(0.0f, 0.0f, 0.0f), tgt(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 0.0f);
    GetCamPosition(&pos);
    GetCamTarget(&tgt);
    GetCamUpVector(&up);
    // The text state is saved before the size is changed. The result is kept because only a push
    // that succeeded may be popped at the end.
    const PxBool pushed = DvDPrintPush();
    DvDPrintSetSize(8);
    int row = 35;
    // Each call hands out one line and advances, so it must be called exactly once per printed
    // line. Row 35 gives y 280, the next 288; a bare ++row leaves a blank line.
    auto y = [&row] { return (row++) * 8; };
    constexpr int x = 16;
    ZtPrint(x, y(), "Pos:%8.3f,%8.3f,%8.3f", double(pos.x), double(pos.y), double(pos.z));
    ZtPrint(x, y(), "Tgt:%8.3f,%8.3f,%8.3f", double(tgt.x), double(tgt.y), double(tgt.z));
    ZtPrint(x, y(), "UpV:%8.3f,%8.3f,%8.3f", double(up.x), double(up.y), double(up.z));
    ZtPrint(x, y(), "EnmLockLimit:%d", int(g_CamCtrlMgr_EnmLockLimitFlag));
    ZtPrint(x, y(), "CamMotEnmTgtFlag:%d", int(w->m_CamMotEnmTgtFlag));
    ++row;
    // Outside a camera motion there may be no motion object, and the frame then shows as 0.
    ZtPrint(x, y(), "Frm:%.3f", double(w->m_cmt ? w->m_cmt->GetFrame() : 0.0f));
    ZtPrint(x, y(), "Spd:%.3f", double(w->m_MotSpeed));
    if (w->m_ostcmt) {
        ZtPrint(x, y(), "OstFrm:%.3f", double(w->m_ostcmt->GetFrame()));
        ZtPrint(x, y(), "OstSpd:%.3f", double(w->m_OstMotSpeed));
    }
    ++row;
    // A number outside the name table prints as the number.
    if (const char* name = DebugCamCtrlPrint(w->m_CamCtrlMode)) ZtPrint(x, y(), "Mode:%s", name);
    else ZtPrint(x, y(), "Mode:%d", int(w->m_CamCtrlMode));
    ZtPrint(x, y(), "interp:%d", int(w->m_InterpFlag));
    ZtPrint(x, y(), "interpRate:%.3f", double(g_CamCtrlMgr_InterpRate));
    ZtPrint(x, y(), "interpFrame:%.3f", double(w->m_InterpFrame));
    ZtPrint(x, y(), "interpFrameMax:%.3f", double(w->m_InterpFrameMax));
    ZtPrint(x, y(), "EnmLockSpeed:%.3f", double(w->m_EnmLockCamSpeed));
    ZtPrint(x, y(), "EnmLockSpeedMax:%.3f", double(w->m_EnmLockCamSpeedMax));
    ++row;
    ZtPrint(x, y(), "EnmShakeHandRate:%.3f", double(w->m_EnmShakeHandRate));
    ZtPrint(x, y(), "EnmCatchFrame:%.3f", double(w->m_CatchFrame));
    ++row;
    ZtPrint(x, y(), "LockLimitFlag:%s", w->m_EnmLockRotLimitEnable ? "on" : "off");
    row += 2;
    const PxFloat32 share = PxFloat32(PxTimerCountToMicro(g_CamCtrlMgr_MainTimer)) / kFrameMicro;
    ZtPrint(x, y(), "main:%.3f[%%%%]", double(share));
    if (pushed) DvDPrintPop();
    DrawMarker(kMarkerTarget, tgt);
    DrawMarker(kMarkerLockTarget, w->m_EnmLockFirstTgt);
}

// The scene runtime takes over the camera when its data says the camera was
// updated; clearing the flag every frame keeps the game camera.
void CCamCtrlMgr::DrawOut()
{
    // The switch is off at start, so the scene runtime may take the camera until the
    // "IgnoreQmkCamera" item is turned on.
    if (!g_IgnoreQmkCamera) return;
    DvEnv* env = SysRenderPass_GetEnvPtr(kGamePass);
    // Each lookup depends on the one before; a pass without an environment, scene runtime or
    // camera simply leaves nothing to clear.
    QmkEnv* qmk = env ? env->GetQmkEnv() : nullptr;
    QmkCamera* camera = qmk ? qmk->GetCamera() : nullptr;
    if (camera) camera->SetUpdateCameraFlag(0);
}

// ---- [menu] -----------------------------------------------------------------------
void CamCtrlMgr_SetDebugMenu(const CamCtrlMgrDebugMenu* menu) { s_menu = menu; }

// Writes the saved pose to the camera itself and leaves the controller's record and mode alone. It
// therefore holds in the debug cameras, which move on from the present placement, while a mode
// that computes its own placement replaces it.
void Debug_ResetDebugCamera(void*)
{
    DvCamera* cam = CamMgr_GetCameraPtr(kGamePass);
    if (!cam) return;
    PxMatrix r;
    PxQuaternionQuaternionToMatrix(r, g_CamCtrlMgr_OldQuat);
    PxVector ahead, up;
    // The camera looks along its own -Z, so the target is set 50 units ahead of the saved eye.
    // With the identity rotation and the eye at the origin it becomes (0, 0, -50).
    PxMatrixCalcVector(ahead, r, PxVector(0.0f, 0.0f, -50.0f));
    PxMatrixCalcVector(up, r, PxVector(0.0f, 1.0f, 0.0f));
    Place(cam, g_CamCtrlMgr_OldPos, g_CamCtrlMgr_OldPos + ahead, up);
}

void Debug_SetCamMotMode(void*)
{
    // Goes through the regular mode change, unlike the "EnmCamMot" item, which only writes the
    // mirror. The interpolation flag is 0, so no blend is requested despite the 10 frames given.
    CamCtrlMgr_SetCamCtrlMode(CAMCTRL_ENMCAMMOT, 0, 10.0f);
    CamCtrlMgr_SetEnmCamMotSpeedLimit(0);
}

void Debug_SetCamShake(void*)
{
    PxVector v(g_CamCtrlMgr_ShakeX, g_CamCtrlMgr_ShakeY, g_CamCtrlMgr_ShakeZ);
    // The last argument is the waiting time; with 0 the shake acts without delay.
    CamCtrlMgr_SetShake(&v, PxFloat32(g_CamCtrlMgr_ShakeFrame), PxAngle(g_CamCtrlMgr_ShakeRot), g_CamCtrlMgr_ShakeType,
                        0.0f);
}

// The frame is set with the interpolation flag at 0, so the camera jumps to the new place in the
// motion.
void Debug_SetCamFrame(void*) { CamCtrlMgr_SetCamMotionFrame(g_CamCtrlMgr_Frame, 0, 10.0f); }
void Debug_SetCamSpeed(void*) { CamCtrlMgr_SetCamMotionSpeed(g_CamCtrlMgr_Speed); }

namespace {
// This wrapper and the ones below test both the menu and the single function, so without a menu,
// or with one that fills in only some functions, the item is silently left out.
void AddToggle(const char* path, const char* item, PxSint32* flag)
{
    if (s_menu && s_menu->addToggle) s_menu->addToggle(path, item, flag);
}
void AddSet(const char* path, const char* item, PxSint32* target, PxSint32 value)
{
    if (s_menu && s_menu->addSet) s_menu->addSet(path, item, target, value);
}
void AddAdjust(const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper, const char* format)
{
    // No function is passed to run after a change: adjusting writes the variable and nothing else.
    // Values such as the shake take effect when their command item is chosen.
    if (s_menu && s_menu->addAdjust) s_menu->addAdjust(path, item, value, lower, upper, format, nullptr, nullptr);
}
void AddAdjustA(const char* path, const char* item, PxUint16* value, PxUint16 step, PxUint16 lower, PxUint16 upper,
                const char* format)
{
    if (s_menu && s_menu->addAdjustA)
        s_menu->addAdjustA(path, item, value, step, lower, upper, format, nullptr, nullptr);
}
void AddAdjustB(const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower,
                PxFloat32 upper, const char* format)
{
    if (s_menu && s_menu->addAdjustB)
        s_menu->addAdjustB(path, item, value, step, lower, upper, format, nullptr, nullptr);
}
void AddCommand(const char* path, const char* item, void (*function)(void*))
{
    if (s_menu && s_menu->addCommand) s_menu->addCommand(path, item, function, nullptr);
}
}  // namespace

// The menu receives the addresses of this module's variables, which live as long as the program,
// so the items stay valid whatever happens to the controller. The menu has to be registered before
// this runs, or all items are dropped.
void CamCtrlDebugMenuRegister()
{
    AddToggle("Camera", "DebugDisp", &g_CamCtrlMgr_DebugDisp);
    AddToggle("Camera", "DebugJEnmLockDisp", &g_CamCtrlMgr_DebugJENMLOCKDisp);
    // Passing this address compiles only while PxBool and PxSint32 are the same type.
    AddToggle("Camera", "DebugCatchDisp", &g_CamCtrlMgr_DebugCatchDisp);
    AddToggle("Camera", "DebugPrint", &g_CamCtrlMgr_DebugPrint);
    AddToggle("Camera", "CtrlPad2Enable", &g_CamCtrlMgr_DebugCtrlPad2);

    // The items of this group that set a mode write only the mirror; DebugModeMirror carries the
    // number into the current record.
    AddSet("Camera|Move", "CamMot", &g_CamCtrlMgr_Mode, CAMCTRL_CAMMOT);
    AddSet("Camera|Move", "EnmCamMot", &g_CamCtrlMgr_Mode, CAMCTRL_ENMCAMMOT);
    AddSet("Camera|Move", "Pad", &g_CamCtrlMgr_Mode, CAMCTRL_DEBUG);
    AddSet("Camera|Move", "BG Pad", &g_CamCtrlMgr_Mode, CAMCTRL_BGDEBUG);
    AddSet("Camera|Move", "Viewer01", &g_CamCtrlMgr_Mode, CAMCTRL_VIEWER01);
    AddSet("Camera|Move", "Viewer02", &g_CamCtrlMgr_Mode, CAMCTRL_VIEWER02);
    AddCommand("Camera|Move", "ResetDebugCamera", Debug_ResetDebugCamera);
    AddCommand("Camera|Move", "EnmCamMotionSet", Debug_SetCamMotMode);

    AddCommand("Camera|Shake", "CamShakeSet", Debug_SetCamShake);
    // Choosing a pattern only stores it for the next "CamShakeSet"; a shake already running is not
    // changed by it.
    AddSet("Camera|Shake", "Random", &g_CamCtrlMgr_ShakeType, CAMSHAKE_RANDOM);
    AddSet("Camera|Shake", "ToRandom", &g_CamCtrlMgr_ShakeType, CAMSHAKE_TORANDOM);
    AddSet("Camera|Shake", "Swing", &g_CamCtrlMgr_ShakeType, CAMSHAKE_SWING);
    AddSet("Camera|Shake", "Wave", &g_CamCtrlMgr_ShakeType, CAMSHAKE_WAVE);
    AddSet("Camera|Shake", "Train", &g_CamCtrlMgr_ShakeType, CAMSHAKE_TRAIN);
    AddAdjustB("Camera|Shake", "x", &g_CamCtrlMgr_ShakeX, 0.1f, -65535.0f, 65535.0f, "%8.2f");
    AddAdjustB("Camera|Shake", "y", &g_CamCtrlMgr_ShakeY, 0.1f, -65535.0f, 65535.0f, "%8.2f");
    AddAdjustB("Camera|Shake", "z", &g_CamCtrlMgr_ShakeZ, 0.1f, -65535.0f, 65535.0f, "%8.2f");
    // Shown in hexadecimal, where the range 0000 to ffff spans one full turn in steps of 16 units.
    AddAdjustA("Camera|Shake", "rot", &g_CamCtrlMgr_ShakeRot, 16, 0, 0xFFFF, "%04x");
    // The lower limit is -1 so that an endless shake can be chosen.
    AddAdjust("Camera|Shake", "frame", &g_CamCtrlMgr_ShakeFrame, -1, 100, "%d");

    AddAdjustB("Camera|Param", "EnmLockSpeed", &g_CamCtrlMgr_EnmLockSpeed, 0.001f, 0.0f, 1.0f, "%.5f");
    AddAdjustB("Camera|Param", "EnmCamMotMin", &g_CamCtrlMgr_EnmCamMotMin, 0.1f, 0.0f, 100.0f, "%.3f");
    AddAdjustB("Camera|Param", "EnmCamMotMax", &g_CamCtrlMgr_EnmCamMotMax, 0.1f, 0.0f, 100.0f, "%.3f");
    AddToggle("Camera|Param", "EnmShakeOffsetTest", &g_CamCtrlMgr_ShakeOffsetEnable);
    AddAdjustB("Camera|Param", "EnmShakeOffsetX", &g_CamCtrlMgr_ShakeOffsetX, 0.01f, -100.0f, 100.0f, "%.5f");
    AddAdjustB("Camera|Param", "EnmShakeOffsetY", &g_CamCtrlMgr_ShakeOffsetY, 0.01f, -100.0f, 100.0f, "%.5f");
    AddAdjustB("Camera|Param", "EnmShakeOffsetZ", &g_CamCtrlMgr_ShakeOffsetZ, 0.01f, -100.0f, 100.0f, "%.5f");

    AddCommand("Camera|Debug", "CamFrameSet", Debug_SetCamFrame);
    // This item and the next adjust the same variable, in steps of 0.1 and 1.0.
    AddAdjustB("Camera|Debug", "Frame", &g_CamCtrlMgr_Frame, 0.1f, 0.0f, 3000.0f, "%.3f");
    AddAdjustB("Camera|Debug", "Frame", &g_CamCtrlMgr_Frame, 1.0f, 0.0f, 3000.0f, "%.3f");
    AddCommand("Camera|Debug", "CamSpeedSet", Debug_SetCamSpeed);
    AddAdjustB("Camera|Debug", "Speed", &g_CamCtrlMgr_Speed, 0.01f, 0.0f, 10.0f, "%.3f");

    AddToggle("Camera", "IgnoreQmkCamera", &g_IgnoreQmkCamera);
}

void CamCtrlDebugMenuDelete()
{
    // The null item removes the whole menu. The variables keep their values, so a controller
    // created later starts with the same debug settings.
    if (s_menu && s_menu->remove) s_menu->remove("Camera", nullptr);
}

#else
// Both overrides are declared in every configuration, so release needs these empty bodies to link.
void CCamCtrlMgr::Draw() {}
void CCamCtrlMgr::DrawOut() {}
#endif
