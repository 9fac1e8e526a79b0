// The gun manager: once a frame, the one place where both players' guns are
// read (a JVS light gun, or during development the mouse, a pad or random
// input) into one record per player: the aim on a 0..255 grid, the held
// buttons and their down edges. It drives the guns' recoil solenoids and
// books trigger and button use. Everything else reads it through the GunMgr_
// facade (sys/GunMgr.h), which the manager fills while it exists.
#pragma once
#include "ConfigMgr.h"
#include "GunMgr.h"
#include "PxTypes.h"
#include "mode/GunAdjust.h"
#include "task/VlTask.h"
#if PX_DEBUG
#include "Replay.h"
#endif

#include <cstddef>

struct JVS_NODE;

class CGunMgr : public VlTask {
public:
    // One player's input of one frame (the replay keeps it as 48 bytes).
    struct INPUT_SET {
        PxSint32  Kind;        // 0 JVS gun, 1 mouse, 2 pad, 3 random
        PxUint8   ShotX;       // 0 left .. 255 right
        PxUint8   ShotY;       // 0 top .. 255 bottom
        PxBool    ShotOn;      // trigger held
        PxBool    ReloadOn;    // reload (JVS gun: aimed outside the calibrated area)
        PxBool    SWOn;        // side button held
        PxBool    Swing;
        PxBool    YSwing;
        PxFloat32 SwingRate;   // strength of the last swing; kept across frames
        PxBool    StartOn;
        PxBool    ShotPless;   // trigger went down this frame
        PxBool    StartPless;  // start went down this frame; a consumer may clear it
        PxBool    SWPress;     // side button went down this frame
    };

    enum Kind : PxSint32 { KIND_JVS = 0, KIND_MOUSE = 1, KIND_PAD = 2, KIND_RANDOM = 3 };

    // Asserts that it is the only one; registers the facade's readers.
    explicit CGunMgr(VlTask* parent);
    ~CGunMgr() override;   // stops both solenoids; the facade answers "no manager" again
    CGunMgr(const CGunMgr&) = delete;
    CGunMgr& operator=(const CGunMgr&) = delete;

    void Pre() override {}
    void Main() override;
    void Draw() override;   // the aim marks of guns the mouse and keys stand in for
    void Post() override {}

    // Where a stood-in gun points (0..1 of the screen each way): shown once
    // the PC's input for that gun has been used, while it aims at the
    // screen; false for a gun that is not the PC's (a light gun, random input).
    PxBool AimMark(PxUint8 pid, PxFloat32* x, PxFloat32* y) const;

    void Init(INPUT_SET* work, PxBool reset_start_on);
    void Init(PxUint8 pid, PxBool reset_start_on);   // both records of the player; stops the solenoids
    JVS_NODE* GetJvsNodeData();                      // node 0, null without the arcade context
    void MainProc(INPUT_SET* work, PxUint8 pid);     // samples one player by its Kind

    const INPUT_SET& Input(PxUint8 pid, PxUint8 org) const { return org ? m_OrgInputData[pid] : m_InputData[pid]; }
    void GetGunTarget(PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8 org) const;
    void ClearStartPress(PxUint8 pid) { m_InputData[pid].StartPless = 0; }

    void DemoModeChg();
    void DemoDataExec(INPUT_SET*, PxUint8) {}
    void DemoRecPut();   // no demo records: the debug configuration traps
    PxSint32 DemoIdSelect() const { return -1; }
    void SetDemoMode(PxSint32 mode) { m_demomode_req = mode; }
    PxSint32 GetDemoMode() const { return m_demomode; }
    void SetImportData(PxUint8 x, PxUint8 y, PxBool shotOn, PxBool swOn, PxBool reloadOn, PxFloat32 swingrate);

    // Intervals in milliseconds; id below SOLENOID_MAX.
    void startSolenoid(PxSint32 id, PxUint32 onInterval, PxUint32 offInterval);
    void stopSolenoid(PxSint32 id);
    void updateSolenoid();   // end of every Main: both outputs to the board

    struct SOLENOID_INFO {
        PxUint32 start;         // ms of the last change
        PxUint32 onInterval;    // ms
        PxUint32 offInterval;   // ms
        PxBool   signal;        // current output level
        PxBool   enable;        // running
    };

    INPUT_SET m_InputData[2]{};      // working records
    INPUT_SET m_OrgInputData[2]{};   // copied right after sampling; untouched by ClearStartPress
    INPUT_SET m_ImportData{};        // written by SetImportData, read by nothing
    PxSint32  m_PadX = 0, m_PadY = 0;   // pad cursor in screen pixels
#if PX_DEBUG
    Replay    m_replay;   // "-KEYLOG" records, "-REPLAY" plays back the in-stage frames
#endif
    PxSint32  m_demomode = 0, m_demomode_req = -1, m_democnt = 0;   // request -1: none
    SOLENOID_INFO m_solenoid_info[SOLENOID_MAX]{};
};

static_assert(sizeof(CGunMgr::INPUT_SET) == 48);
static_assert(offsetof(CGunMgr::INPUT_SET, ShotX) == 4 && offsetof(CGunMgr::INPUT_SET, ShotOn) == 8);
static_assert(offsetof(CGunMgr::INPUT_SET, SwingRate) == 28 && offsetof(CGunMgr::INPUT_SET, SWPress) == 44);

extern CGunMgr* pGunMgr;

// An aim mark around (x, y) of the current render environment's screen:
// player 1's a crosshair, player 2's a hollow square, in the player's colour
// with a dark rim; `size` is half its span in pixels.
void GunMgrDrawAimMark(PxFloat32 x, PxFloat32 y, PxSint32 pid, PxFloat32 size);
constexpr PxUint32 kAimMarkColour[2] = {0xFFFF9600u, 0xFF3C8CFFu}, kAimMarkRim = 0xFF000000u;

void new_GunMgr(VlTask* parent);
// The mode controller's global task (made in a test-mode run too); the
// start-up calls this before the task tree is made.
void GunMgr_RegisterGlobalTask();

#if PX_DEBUG
// The source each player reads (a Kind), chosen in the debug menu: mouse and
// pad at start, whatever hardware is present.
extern PxSint32 g_1p_control_type, g_2p_control_type;
// Mouse aim offsets in steps of the 0..255 grid, -255..255.
extern PxSint32 g_1p_offsetx, g_1p_offsety, g_2p_offsetx, g_2p_offsety;

// The debug menu registers its item functions when it starts; until then the
// manager's items are registered nowhere.
struct GunMgrDebugMenu {
    void (*addSet)(const char* path, const char* item, PxSint32* target, PxSint32 value);
    void (*addAdjust)(const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper,
                      const char* format, void (*after)(void*), void* argument);
    void (*remove)(const char* path, const char* item);   // null item: the whole menu
};
void GunMgr_SetDebugMenu(const GunMgrDebugMenu* menu);   // not copied; null: register nothing

// The game manager's state as key logging and replay read it (4: a stage
// runs, 1: the stage selection). The game manager registers GmMgr_GetGameMode
// here; until then the game is in no state: nothing is recorded or replayed.
void GunMgr_SetGameModeQuery(PxSint32 (*query)());
// The manager's records as the replay keeps them.
InputData GunMgr_ToInputData(const CGunMgr::INPUT_SET& in);
CGunMgr::INPUT_SET GunMgr_FromInputData(const InputData& in);
#endif
