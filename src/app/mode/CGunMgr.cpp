// The gun manager: sampling by source, edges, bookkeeping, the recoil
// solenoids and the facade's registration.
// Sections: [facade] [construction] [frame] [sources] [aim marks] [solenoids]
//           [debug menu]
#include "mode/CGunMgr.h"

#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "JvsMgr.h"
#include "KalvretPlayerMgr.h"
#include "ModeCtrl.h"
#include "PxArcade.h"
#include "PxError.h"
#include "PxTimer.h"
#include "SysRenderPass.h"
#include "io/Pad.h"
#include "jxJvs.h"
#include "trvmath.h"
#if PX_DEBUG
#include "ExecOpt.h"
#include "FrameRateMgr.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The functions in kFuncs dereference this without a null check. The constructor therefore sets it
// before it registers the table, and the destructor withdraws the table before clearing it.
CGunMgr* pGunMgr = nullptr;

#if PX_DEBUG
// Plain globals, because the debug menu writes to them through pointers; Main copies them into the
// records' Kind at the start of a frame. The constructor resets both types but leaves the offsets
// below as they are.
PxSint32 g_1p_control_type = CGunMgr::KIND_MOUSE;
PxSint32 g_2p_control_type = CGunMgr::KIND_PAD;
PxSint32 g_1p_offsetx = 0, g_1p_offsety = 0, g_2p_offsetx = 0, g_2p_offsety = 0;
#endif

namespace {

// Random input: the chance a frame of each button being held.
constexpr PxFloat32 shotRate = 0.9f;
constexpr PxFloat32 reloadRate = 0.008f;
constexpr PxFloat32 swRate = 0.005f;
constexpr PxFloat32 swingRate = 0.05f;
// Unlike its neighbours this is not a chance of a button: it is the argument to TrvRandom that
// yields SwingRate on a frame where a random swing came up.
constexpr PxFloat32 swingRateRate = 0.7f;
constexpr PxFloat32 startRate = 0.005f;

constexpr PxSint32 kMainModeGame = 2;

// Pad keys of the first pad.
constexpr PxPadKey kPadTrigger = 0x10, kPadReload = 0x20, kPadSide = 0x80, kPadSwing = 0x100, kPadStart = 0x1000;
// JVS switch bytes: byte 0 start and trigger, byte 1 the side button.
constexpr PxUint8 kJvsStart = 0x80, kJvsTrigger = 0x02, kJvsSide = 0x80;
// Both solenoid intervals of the facade: 2 frames on, 2 off at 60 a second.
constexpr PxUint32 kSolenoidInterval = 32;

// Cut to 32 bits, so the value wraps after about 49.7 days. Use it for unsigned differences, as
// updateSolenoid does, not for comparing two times directly.
PxUint32 NowMilli() { return PxUint32(PxTimerCountToMilli(PxTimerGetCount())); }

// Returns signed sizes so that callers can mix them with cursor arithmetic. Both stay 0 if the
// configuration writes nothing, hence the w > 0 && h > 0 tests before the divisions in MainProc.
void ScreenSize(PxSint32* w, PxSint32* h)
{
    PxUint32 uw = 0, uh = 0;
    ConfigMgr_GetScreenSize(&uw, &uh);
    *w = PxSint32(uw);
    *h = PxSint32(uh);
}

#if PX_DEBUG
// Held by pointer and read again in the destructor to remove the items, so the table must stay
// valid for as long as a manager exists.
const GunMgrDebugMenu* s_menu = nullptr;
PxSint32 (*s_gameMode)() = nullptr;
constexpr PxSint32 kGameStateStage = 4;

PxSint32 GameState() { return s_gameMode ? s_gameMode() : -1; }
// A stage frame outside hold mode: the frames the key log and the replay count.
bool StageFrame() { return GameState() == kGameStateStage && !PlMgr_IsHoldMode(); }

// The recording or the replay file cannot be opened: the program cannot do
// what it was started for.
[[noreturn]] void ReplayFileFailed(const char* what, const std::string& name)
{
    PxErrorPrint("replay: cannot open %s %s", what, name.c_str());
    std::exit(1);
}
#endif

}  // namespace

// ---- [facade] -----------------------------------------------------------------

namespace {
// The entries are matched to the fields of GunMgrFuncs by position. Many share one signature, so
// swapping two of them, say ShotOn and ReloadOn, still compiles and silently crosses the buttons.
// Neither pid nor org is checked here: pid indexes arrays of two, and a nonzero org selects the
// copy made at the end of sampling.
const GunMgrFuncs kFuncs = {
    [](PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org) { pGunMgr->GetGunTarget(x, y, pid, org); },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).ShotOn; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).ReloadOn; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).SWOn; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).StartOn; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).ShotPless; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).StartPless; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).SWPress; },
    [] { return pGunMgr->GetJvsNodeData(); },
    [](PxUint8 pid, PxBool reset_start_on) { pGunMgr->Init(pid, reset_start_on); },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).Swing; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).YSwing; },
    [](PxUint8 pid, PxUint8 org) { return pGunMgr->Input(pid, org).SwingRate; },
    [](PxUint8 pid) { pGunMgr->ClearStartPress(pid); },
    [](PxSint32 mode) { pGunMgr->SetDemoMode(mode); },
    [] { return pGunMgr->GetDemoMode(); },
    [](PxUint8 x, PxUint8 y, PxBool shotOn, PxBool swOn, PxBool reloadOn, PxFloat32 swingrate) {
        pGunMgr->SetImportData(x, y, shotOn, swOn, reloadOn, swingrate);
    },
    [](PxSint32 id) { pGunMgr->startSolenoid(id, kSolenoidInterval, kSolenoidInterval); },
    [](PxSint32 id) { pGunMgr->stopSolenoid(id); },
};
}  // namespace

// The pointer is not kept here, since the constructor publishes the object through pGunMgr and
// hands the parent to VlTask.
void new_GunMgr(VlTask* parent) { new CGunMgr(parent); }

// A run of the test mode alone reads the guns in its own screens.
void GunMgr_RegisterGlobalTask() { ModeCtrl_AddGlobalTaskCreator(new_GunMgr, 1); }

// ---- [construction] -------------------------------------------------------------

CGunMgr::CGunMgr(VlTask* parent) : VlTask(parent)
{
    PX_ASSERT(pGunMgr == NULL);
    pGunMgr = this;
    Init(&m_InputData[0], 1);
    Init(&m_InputData[1], 1);
    Init(&m_OrgInputData[0], 1);
    Init(&m_OrgInputData[1], 1);
    Init(&m_ImportData, 1);
    PxSint32 w = 0, h = 0;
    ScreenSize(&w, &h);
    // The pad cursor starts in the middle: on a 1920 by 1080 screen at 960, 540, which MainProc
    // turns into the aim 128, 128.
    m_PadX = w / 2;
    m_PadY = h / 2;
    m_demomode = 0;
    m_demomode_req = -1;
    m_democnt = 0;
    for (SOLENOID_INFO& s : m_solenoid_info) s = SOLENOID_INFO{};
    stopSolenoid(SOLENOID_ID1);
    stopSolenoid(SOLENOID_ID2);
#if PX_DEBUG
    g_1p_control_type = KIND_MOUSE;
    g_2p_control_type = KIND_PAD;
    if (s_menu) {
        // The index of a name is also the value the menu writes into the control type, so this
        // order must follow enum Kind: "gun" is KIND_JVS, 0, and "rand" is KIND_RANDOM, 3. The
        // loop bound of 4 below has to grow with the list.
        static const char* const kKinds[] = {"gun", "mouse", "pad", "rand"};
        const struct {
            const char* path;
            const char* adjustPath;
            PxSint32* type;
            PxSint32* offsetX;
            PxSint32* offsetY;
        } players[] = {
            {"GunMgr|1p control", "GunMgr|1p control|adjust", &g_1p_control_type, &g_1p_offsetx, &g_1p_offsety},
            {"GunMgr|2p control", "GunMgr|2p control|adjust", &g_2p_control_type, &g_2p_offsetx, &g_2p_offsety},
        };
        for (const auto& p : players) {
            for (PxSint32 k = 0; k < 4; ++k) s_menu->addSet(p.path, kKinds[k], p.type, k);
            s_menu->addAdjust(p.adjustPath, "xpos", p.offsetX, -255, 255, "%2d", nullptr, nullptr);
            s_menu->addAdjust(p.adjustPath, "ypos", p.offsetY, -255, 255, "%2d", nullptr, nullptr);
        }
    }
    if (IsExecOpt(EXECOPT_KEYLOG)) {
        m_replay.recordInit();
    } else if (IsExecOpt(EXECOPT_REPLAY)) {
        if (!m_replay.playInit()) ReplayFileFailed("the replay file", "./replay/replay.dat");
    }
    // Recording and playback advance one step per stage pass of Main, not by elapsed time, so
    // frame skipping is set to zero for both.
    if (IsExecOpt(EXECOPT_KEYLOG) || IsExecOpt(EXECOPT_REPLAY)) {
        FrameRateMgr_SetSkipFrames(0);
        FrameRateMgr_SetMaxSkipFrames(0);
    }
#endif
    // Registered last, when the records, the cursor and the solenoid table are set up, because
    // readers can come through the facade from here on.
    GunMgr_SetFuncs(&kFuncs);
}

CGunMgr::~CGunMgr()
{
    stopSolenoid(SOLENOID_ID1);
    stopSolenoid(SOLENOID_ID2);
    GunMgr_SetFuncs(nullptr);
    // Cleared only while it still names this object, so destroying one manager cannot wipe the
    // pointer to another.
    if (pGunMgr == this) pGunMgr = nullptr;
#if PX_DEBUG
    if (s_menu) s_menu->remove("GunMgr", nullptr);
#endif
}

// Resets one record but leaves Kind alone, as Main sets that anew. Both solenoids stop whichever
// record is passed, so resetting one player also ends the other's recoil.
void CGunMgr::Init(INPUT_SET* work, PxBool reset_start_on)
{
    work->ShotX = work->ShotY = 0;
    work->ShotOn = work->ReloadOn = work->SWOn = 0;
    work->Swing = work->YSwing = 0;
    work->SwingRate = 0.0f;
    // MainProc takes the previous state from this field. Keeping StartOn lets a start button that
    // is still held pass without a new StartPless on the next sample; clearing it makes the held
    // button count as a fresh press. ShotOn and SWOn are cleared regardless, so a held trigger
    // does give a new ShotPless.
    if (reset_start_on) work->StartOn = 0;
    work->ShotPless = work->StartPless = work->SWPress = 0;
    stopSolenoid(SOLENOID_ID1);
    stopSolenoid(SOLENOID_ID2);
}

// The pid must be 0 or 1; it indexes both arrays unchecked.
void CGunMgr::Init(PxUint8 pid, PxBool reset_start_on)
{
    Init(&m_InputData[pid], reset_start_on);
    Init(&m_OrgInputData[pid], reset_start_on);
}

JVS_NODE* CGunMgr::GetJvsNodeData() { return JvsMgr_GetNodeDataPtr(0); }

void CGunMgr::GetGunTarget(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org) const
{
    const INPUT_SET& in = Input(pid, org);
    *x = in.ShotX;
    *y = in.ShotY;
}

void CGunMgr::SetImportData(PxUint8 x, PxUint8 y, PxBool shotOn, PxBool swOn, PxBool reloadOn, PxFloat32 swingrate)
{
    m_ImportData.ShotX = x;
    m_ImportData.ShotY = y;
    m_ImportData.ShotOn = shotOn;
    m_ImportData.SWOn = swOn;
    m_ImportData.ReloadOn = reloadOn;
    m_ImportData.SwingRate = swingrate;
}

// Takes over a mode asked for with SetDemoMode. Main calls this once a frame, so GetDemoMode keeps
// giving the old mode until the next Main. Since -1 marks an empty request, it cannot itself be
// requested as a mode. Changing to mode 0 leaves m_democnt as it was.
void CGunMgr::DemoModeChg()
{
    if (m_demomode_req == -1) return;
    m_demomode = m_demomode_req;
    if (m_demomode != 0) m_democnt = 0;
    m_demomode_req = -1;
}

void CGunMgr::DemoRecPut() { PX_TRAP(); }

// ---- [frame] --------------------------------------------------------------------

void CGunMgr::Main()
{
#if PX_DEBUG
    // Set again on each pass because playback overwrites the whole record, Kind included, and the
    // next live frame must go back to the chosen source.
    m_InputData[0].Kind = g_1p_control_type;
    m_InputData[1].Kind = g_2p_control_type;
#else
    // Chosen anew every frame: a board that goes away falls back to mouse and pad.
    const bool jvs = GunMgr_GetJvsNodeData() && jxJvsGetNodes() > 0;
    m_InputData[0].Kind = jvs ? KIND_JVS : KIND_MOUSE;
    m_InputData[1].Kind = jvs ? KIND_JVS : KIND_PAD;
#endif
    DemoModeChg();
#if PX_DEBUG
    const bool replay = IsExecOpt(EXECOPT_REPLAY), keylog = IsExecOpt(EXECOPT_KEYLOG);
    const bool stage = StageFrame();
    // Only the stage frames come from the file: the attract loop, the start,
    // the stage selection and the hold frames read the guns as always.
    if (replay && stage) {
        // The edges come from the file along with the held buttons. MainProc does not run on these
        // frames, so nothing is sampled and its bookkeeping is skipped too.
        m_InputData[0] = GunMgr_FromInputData(m_replay.getInputData(0));
        m_InputData[1] = GunMgr_FromInputData(m_replay.getInputData(1));
    } else {
        MainProc(&m_InputData[0], 0);
        MainProc(&m_InputData[1], 1);
    }
    if ((replay || keylog) && stage) {
        if (keylog) {
            for (PxUint8 pid = 0; pid < 2; ++pid) {
                const InputData copy = GunMgr_ToInputData(m_InputData[pid]);
                if (!m_replay.recordData(&copy, pid)) ReplayFileFailed("the recording", m_replay.fileName());
            }
        }
        // One step covers both players, so both records have to be read or written before it.
        m_replay.nextStep();
        if (replay && m_replay.isEnd()) {
            PxLogPrint("replay: the file ends after %llu stage frames; the mode selection opens",
                       static_cast<unsigned long long>(m_replay.frameCount()));
            m_replay.playInit();
            ChangeMainModeSelect();
            ConfigMgr_ClrBookMark();
        }
    }
#else
    MainProc(&m_InputData[0], 0);
    MainProc(&m_InputData[1], 1);
#endif
    m_OrgInputData[0] = m_InputData[0];
    m_OrgInputData[1] = m_InputData[1];
    updateSolenoid();
}

// Samples one player in place. The record still holds the previous frame on entry, and that is
// what the edges are measured against: the held states are saved first, then cleared, then read
// from the source. The aim and SwingRate are not cleared, so a source that gives no new value
// leaves the last one standing.
void CGunMgr::MainProc(INPUT_SET* work, PxUint8 pid)
{
    const PxBool prevShot = work->ShotOn, prevSW = work->SWOn, prevStart = work->StartOn;
    work->ShotOn = work->ReloadOn = work->SWOn = 0;
    work->Swing = work->YSwing = 0;
    work->StartOn = work->ShotPless = work->StartPless = work->SWPress = 0;

    PxSint32 w = 0, h = 0;
    ScreenSize(&w, &h);
    switch (work->Kind) {
    case KIND_JVS: {
        const JVS_NODE* node = GunMgr_GetJvsNodeData();
        // Leaving here also skips the bookkeeping. As the held states are now 0, a trigger still
        // held when the node returns counts as a new press.
        if (!node) return;   // the record stays cleared: no aim change, no edges
        // The settings trap in the debug configuration when they are not there.
        if (const GunAdjustValueType* adjust = ConfigMgr_GetGunAdjust(pid)) {
            PxUint8 x = 0, y = 0;
            // Each gun has two neighbouring analog channels: 0 and 1 for player 1, 2 and 3 for
            // player 2. When no position results, the frame counts as a reload and the aim stays
            // at its last valid place.
            if (GetAdjstGunPos(&x, &y, node->Analog[2 * pid].Now, node->Analog[2 * pid + 1].Now, adjust, pid)) {
                work->ShotX = x;
                work->ShotY = y;
            } else {
                work->ReloadOn = 1;
            }
        }
        const PxUint8 first = node->Digital[pid][0].Now, second = node->Digital[pid][1].Now;
        work->StartOn = (first & kJvsStart) != 0;
        work->ShotOn = (first & kJvsTrigger) != 0;
        work->SWOn = (second & kJvsSide) != 0;
        break;
    }
    case KIND_MOUSE: {
        PxVectorXYZ pos{};
        g_Mouse.GetPosition(&pos);
        if (w > 0 && h > 0) {
            // Goes through a 0..65535 scale so that one offset step, 256, is one step of the aim
            // grid. Pointer x 960 of 1920 gives 32767, aim 127; with an offset of 10 it becomes
            // 35327, aim 137.
            PxSint32 x = PxSint32(pos.x / PxFloat32(w) * 65535.0f);
            PxSint32 y = PxSint32(pos.y / PxFloat32(h) * 65535.0f);
#if PX_DEBUG
            x += (pid == 0 ? g_1p_offsetx : g_2p_offsetx) * 256;
            y += (pid == 0 ? g_1p_offsety : g_2p_offsety) * 256;
#endif
            // The pointer stays on the display; the clamp only matters with the offsets.
            x = std::clamp(x, 0, 65535);
            y = std::clamp(y, 0, 65535);
            work->ShotX = PxUint8(x / 256);
            work->ShotY = PxUint8(y / 256);
        }
        work->ShotOn = g_Mouse.On(PX_MOUSE_BUTTON_LEFT) != 0;
        work->ReloadOn = g_Mouse.On(PX_MOUSE_BUTTON_RIGHT) != 0;
        work->SWOn = g_Mouse.On(PX_MOUSE_BUTTON_CENTER) != 0;
        work->Swing = work->YSwing = g_Mouse.Press(PX_MOUSE_BUTTON_RIGHT) != 0;
        // Start is all three buttons together, so trigger, reload and side button are reported as
        // held in the same frame.
        work->StartOn = g_Mouse.On(PX_MOUSE_BUTTON_LEFT) && g_Mouse.On(PX_MOUSE_BUTTON_RIGHT) &&
                        g_Mouse.On(PX_MOUSE_BUTTON_CENTER);
        if (work->Swing) work->SwingRate = 1.0f;
        break;
    }
    case KIND_PAD: {
        // The first pad serves whichever player is set to KIND_PAD, and there is a single cursor,
        // m_PadX and m_PadY, not one per player.
        const PxPad* pad = g_pPads[0];
        // A break, not a return: with no pad the buttons read as released, and the edges and
        // bookkeeping below still see that release.
        if (!pad) break;
        const PxSint32 ax = pad->GetAnalog(1), ay = pad->GetAnalog(0);
        if (ax) PxLogPrint("x %d", ax);
        if (ay) PxLogPrint("y %d", ay);
        // The stick moves the cursor by speed, not position: a deflection of 100 moves it 12
        // pixels a frame, and anything under 8 divides to 0 and leaves it still. Y is subtracted,
        // so a positive reading moves up. The std::max keeps the upper bound from falling below 0,
        // which std::clamp does not allow.
        m_PadX = std::clamp(m_PadX + ax / 8, 0, std::max(w, 0));
        m_PadY = std::clamp(m_PadY - ay / 8, 0, std::max(h, 0));
        if (w > 0 && h > 0) {
            // The right and bottom edges give 256: limited to 255, not wrapped to 0.
            work->ShotX = PxUint8(std::min<PxUint32>(PxUint32(m_PadX) * 256 / PxUint32(w), 255));
            work->ShotY = PxUint8(std::min<PxUint32>(PxUint32(m_PadY) * 256 / PxUint32(h), 255));
        }
        work->ShotOn = pad->On(kPadTrigger);
        work->ReloadOn = pad->On(kPadReload);
        work->SWOn = pad->On(kPadSide);
        work->Swing = pad->On(kPadSwing);
        work->StartOn = pad->On(kPadStart);
        if (work->Swing) work->SwingRate = 1.0f;
        break;
    }
    case KIND_RANDOM:
        work->ShotX = PxUint8(TrvRandomI(255));
        work->ShotY = PxUint8(TrvRandomI(255));
        work->ShotOn = TrvRandomB(shotRate);
        work->ReloadOn = TrvRandomB(reloadRate);
        work->SWOn = TrvRandomB(swRate);
        work->Swing = TrvRandomB(swingRate);
        work->StartOn = TrvRandomB(startRate);
        if (work->Swing) work->SwingRate = TrvRandom(swingRateRate);
        break;
    default:
        PX_ASSERT(0);
        return;
    }

    // An edge is held now but not in the previous sample: a trigger read as 0, 1, 1, 0 over four
    // frames gives ShotPless 0, 1, 0, 0.
    work->ShotPless = work->ShotOn && !prevShot;
    work->StartPless = work->StartOn && !prevStart;
    work->SWPress = work->SWOn && !prevSW;

    // Books use during the game mode alone. The trigger is booked at both edges, the side button
    // and start when they are let go. The duty call is made on each game frame outside hold and
    // event mode, with the trigger up or down.
    if (GetMainMode() == kMainModeGame) {
        if (work->ShotOn && !prevShot) ConfigMgr_SetBookPlGunTriggerPress(pid);
        if (!work->ShotOn && prevShot) ConfigMgr_SetBookPlGunTriggerRelease(pid);
        if (!work->SWOn && prevSW) ConfigMgr_SetBookPlGunWeaponButtonPress(pid);
        if (!work->StartOn && prevStart) ConfigMgr_SetBookPlStartButtonPress(pid);
        if (!PlMgr_IsHoldMode() && !PlMgr_IsEventMode()) ConfigMgr_SetBookPlGunTriggerDuty(pid, work->ShotOn);
    }
}

// ---- [aim marks] ----------------------------------------------------------------
// On the cabinet a player sees the aim along the light gun. The mouse and
// the keys have no barrel: while they stand in for the guns, each gun's aim
// is drawn over everything else on the screen.

namespace {
constexpr int kAimMarkPass = 33;            // the UI pass: over the layouts and texts
constexpr PxUint16 kAimMarkGroup = 65535;   // its last sort group

// The modes that read the guns; the viewers and tools of the debug
// configuration take the mouse as a mouse.
bool GunMode()
{
    const PxSint32 mode = GetMainMode();
    return mode == MAINMODE_ADVER || mode == MAINMODE_GAME || mode == MAINMODE_TESTMODE;
}

// Top left and bottom right corners in pixels, y growing downwards.
struct MarkRect {
    PxFloat32 x0, y0, x1, y1;
};
}  // namespace

// Either output pointer may be null, and both are left untouched when the result is 0.
PxBool CGunMgr::AimMark(PxUint8 pid, PxFloat32* x, PxFloat32* y) const
{
    // An untouched gun shows nothing: the pointer's first place is where the
    // window put it, and player 2's keys start in the middle.
    if (pid > 1 || !GunMgr_PcGunUsed(pid)) return 0;
    const INPUT_SET& in = m_InputData[pid];
    // While a JVS gun reports a reload its stored aim is merely the last valid one, so no mark is
    // shown there. A reload on the mouse or pad leaves the aim live and the mark visible.
    if (in.Kind == KIND_RANDOM || (in.Kind == KIND_JVS && in.ReloadOn)) return 0;
    // Divided by 255 and not 256, so that aim 255 lands exactly on the right edge, 1.0.
    if (x) *x = PxFloat32(in.ShotX) / 255.0f;
    if (y) *y = PxFloat32(in.ShotY) / 255.0f;
    return 1;
}

// Draws in a borrowed render environment. The one current before and the pass's sort group are
// saved and put back, as later drawing would otherwise inherit them; the early exit restores just
// the environment because the group has not been touched by then.
void CGunMgr::Draw()
{
    if (!GunMode() || !SysRenderPass_IsEnableRender(kAimMarkPass)) return;
    DvEnv* const previous = DvEnvGet();
    DvEnv* const env = SysRenderPass_SetEnv(kAimMarkPass);
    const DvScreen* screen = env ? env->GetScreen() : nullptr;
    if (!screen) {
        DvEnvSet(previous);
        return;
    }
    PxFloat32 w = 0.0f, h = 0.0f;
    screen->GetSize(&w, &h);
    const PxUint16 group = env->GetSortGroup();
    env->SetSortGroup(kAimMarkGroup);
    for (PxUint8 pid = 0; pid < 2; ++pid) {
        PxFloat32 x = 0.0f, y = 0.0f;
        // The mark scales with the screen: half its span is 33.75 pixels at a height of 1080, and
        // never less than 8, the value for heights of 256 and below.
        if (AimMark(pid, &x, &y)) GunMgrDrawAimMark(x * w, y * h, pid, std::max(8.0f, h / 32.0f));
    }
    env->SetSortGroup(group);
    DvEnvSet(previous);
}

void GunMgrDrawAimMark(PxFloat32 x, PxFloat32 y, PxSint32 pid, PxFloat32 size)
{
    // The stroke is a sixth of the size but at least 2 pixels. Size 33.75 gives a stroke of 6, and
    // in the shapes below a gap of 11 for the crosshair or a half side of 24 for the square.
    const PxFloat32 t = std::max(2.0f, std::round(size / 6.0f)), half = t / 2.0f;
    MarkRect rects[5];
    if (pid == 0) {
        // Four arms with a gap at the aim, and a dot on it.
        const PxFloat32 gap = std::round(size / 3.0f);
        rects[0] = {x - size, y - half, x - gap, y + half};
        rects[1] = {x + gap, y - half, x + size, y + half};
        rects[2] = {x - half, y - size, x + half, y - gap};
        rects[3] = {x - half, y + gap, x + half, y + size};
    } else {
        // A hollow square around the aim, and a dot on it.
        const PxFloat32 r = std::round(size * 0.7f);
        rects[0] = {x - r, y - r, x + r, y - r + t};
        rects[1] = {x - r, y + r - t, x + r, y + r};
        // The two sides are shortened by the stroke at both ends, so they meet the top and bottom
        // bars without overlapping them.
        rects[2] = {x - r, y - r + t, x - r + t, y + r - t};
        rects[3] = {x + r - t, y - r + t, x + r, y + r - t};
    }
    rects[4] = {x - half, y - half, x + half, y + half};
    // On whole pixels, so that the rims are crisp.
    for (MarkRect& r : rects) r = {std::round(r.x0), std::round(r.y0), std::round(r.x1), std::round(r.y1)};
    // The rims first, one pixel round each piece, then the pieces in colour.
    ZtPolygonVertex v[2 * 5 * 6]{};
    // Ends at 60, which fills v exactly: two passes, five pieces, six corners. Another piece needs
    // larger rects and v.
    int n = 0;
    const PxUint32 colour = kAimMarkColour[pid == 0 ? 0 : 1];
    // The rim pass covers all five pieces before any colour is laid down. Done piece by piece, the
    // rim of one side of the square would paint over the coloured bar it touches.
    for (int pass = 0; pass < 2; ++pass) {
        const PxFloat32 grow = pass == 0 ? 1.0f : 0.0f;
        for (const MarkRect& r : rects) {
            const PxFloat32 xs[2] = {r.x0 - grow, r.x1 + grow}, ys[2] = {r.y0 - grow, r.y1 + grow};
            // Two triangles sharing the diagonal from top right to bottom left, both wound the
            // same way. The values index xs and ys.
            const int corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners) {
                ZtPolygonVertex& p = v[n++];
                p.x = xs[c[0]];
                p.y = ys[c[1]];
                p.z = -1.0f;
                p.col = pass == 0 ? kAimMarkRim : colour;
            }
        }
    }
    if (!DvPrimitiveBegin()) return;
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, true);
    DvPrimitiveSetPolygonVertex(v, n, 3, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// ---- [solenoids] ----------------------------------------------------------------

void CGunMgr::startSolenoid(PxSint32 id, PxUint32 onInterval, PxUint32 offInterval)
{
    PX_ASSERT(id < SOLENOID_MAX);
    // The cast turns a negative id into a huge number, so one comparison refuses both ends; the
    // assert above tests the upper end alone.
    if (PxUint32(id) >= PxUint32(SOLENOID_MAX)) return;   // refused in release too: it indexes the table
    // With the reaction switched off in the settings, a start request also ends a recoil that is
    // already running.
    if (!ConfigMgr_IsGunReactionEnable(id)) {
        stopSolenoid(id);
        return;
    }
    SOLENOID_INFO& s = m_solenoid_info[id];
    // The intervals passed with such a repeated call are ignored as well; new ones take effect
    // after a stop.
    if (s.enable) return;   // a running recoil keeps its phase
    s.enable = 1;
    s.start = NowMilli();
    s.onInterval = onInterval;
    s.offInterval = offInterval;
    s.signal = 1;
}

// Clears the state without touching the board itself: the next updateSolenoid finds the entry
// disabled and sends 0 for it.
void CGunMgr::stopSolenoid(PxSint32 id)
{
    PX_ASSERT(id < SOLENOID_MAX);
    if (PxUint32(id) >= PxUint32(SOLENOID_MAX)) return;
    SOLENOID_INFO& s = m_solenoid_info[id];
    if (!s.enable) return;
    s.enable = 0;
    s.signal = 0;
}

void CGunMgr::updateSolenoid()
{
    PxSint32 out[SOLENOID_MAX] = {};
    const PxUint32 now = NowMilli();
    for (PxSint32 i = 0; i < SOLENOID_MAX; ++i) {
        SOLENOID_INFO& s = m_solenoid_info[i];
        if (!s.enable) continue;
        // Unsigned subtraction stays right when the millisecond count wraps: from 0xFFFFFFF0 to
        // 0x10 it gives 32.
        const PxUint32 elapsed = now - s.start;
        // Taken before the flip below, so a new level goes out on the following frame. With
        // intervals of 32 at 60 frames a second, about 17 ms have passed after one frame and 33
        // after two, so the level flips at the second and each level is sent twice.
        out[i] = s.signal;
        const PxUint32 interval = s.signal ? s.offInterval : s.onInterval;
        if (elapsed > interval) {
            s.signal = !s.signal;
            s.start = now;
        }
    }
    // Sent on every update, even with nothing running, because this is how a stopped solenoid's 0
    // reaches the board.
    OutputPlGunVibrator(out[0], out[1]);
}

// ---- [debug menu] ---------------------------------------------------------------

#if PX_DEBUG
void GunMgr_SetDebugMenu(const GunMgrDebugMenu* menu) { s_menu = menu; }

void GunMgr_SetGameModeQuery(PxSint32 (*query)()) { s_gameMode = query; }

// Checks the size alone. The conversions copy raw bytes, so the two structs must also agree in
// field order and types; a field moved in one of them must move in the other.
static_assert(sizeof(InputData) == sizeof(CGunMgr::INPUT_SET));
InputData GunMgr_ToInputData(const CGunMgr::INPUT_SET& in)
{
    InputData out;
    std::memcpy(&out, &in, sizeof out);
    return out;
}
CGunMgr::INPUT_SET GunMgr_FromInputData(const InputData& in)
{
    CGunMgr::INPUT_SET out;
    std::memcpy(&out, &in, sizeof out);
    return out;
}
#endif
