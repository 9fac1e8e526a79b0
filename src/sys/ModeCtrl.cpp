// Main-mode table and mode controller.
// Sections: [table] [facade] [controller] [select controller]
#include "ModeCtrl.h"
#include "Tips.h"
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvLight.h"
#include "DvSystem.h"
#include "FrameRateMgr.h"
#include "GunMgr.h"
#include "JobMgr.h"
#include "JvsMgr.h"
#include "PowerOnTimer.h"
#include "PxError.h"
#include "PxMath.h"
#include "PxTimer.h"
#include "SysRenderPass.h"
#include "io/Pad.h"
#include "sound/SoundMgr.h"
#include "ZtPrint.h"

#include <cmath>
#include <iterator>
#include <vector>

// Runs the table of main modes as a state machine inside the root task. Mode creators, the
// power-on function and global task creators are registered first; the controller's constructor
// then runs the global task creators and sets up cameras and lights. SetNextMode, called by the
// free functions or by the time-out in Post, leaves a request that ModeControl carries out in Pre,
// with pMode telling whether an old task still has to go. The debug build's controller wraps the
// same steps with power-on phases and a menu, and takes a negative mode as a call to open that
// menu.
CModeCtrl* ModeCtrl = nullptr;

// ---- [table] ------------------------------------------------------------------

#if PX_DEBUG
INITFUNCTBL_TYPE MainModeInitFuncTbl[] = {
    {"JVS_CON", nullptr, 0, {5, 5, 5}},
    {"ADVER", nullptr, 0, {1, 1, 1}},
    {"GAME", nullptr, 0, {1, 1, 1}},
    {"", nullptr, 0, {-1, -1, -1}},   // reserved: no mode change enters it
    {"TESTMODE", nullptr, 0, {-1, -1, -1}},
    {"PRELOAD", nullptr, 0, {1, 1, 1}},
    {"VIEWER_MODE", nullptr, 0, {-1, -1, -1}},
    {"SPRITEVIEWER_MODE", nullptr, 0, {-1, -1, -1}},
    {"SOFDECVIEWER_MODE", nullptr, 0, {-1, -1, -1}},
    {"ZELOVIEWER_MODE", nullptr, 0, {-1, -1, -1}},
    {"DEVSNDTEST", nullptr, 0, {-1, -1, -1}},
    {"DEVPADTEST", nullptr, 0, {-1, -1, -1}},
    {"CHARACOLLISION_EDIT", nullptr, 0, {-1, -1, -1}},
    {"USER_GRALLO_MODE", nullptr, 0, {-1, -1, -1}},
    {"USER_HESKET_MODE", nullptr, 0, {-1, -1, -1}},
    {"USER_FENWITH_MODE", nullptr, 0, {-1, -1, -1}},
    {"USER_DULMAR_MODE", nullptr, 0, {-1, -1, -1}},
    {"USER_QTVL_MODE", nullptr, 0, {-1, -1, -1}},
    {"USER_JORVAN_MODE", nullptr, 0, {-1, -1, -1}},
    {"end", nullptr, MODE_TABLE_END, {MODE_TABLE_END, MODE_TABLE_END, MODE_TABLE_END}},
};
// A row's position is its mode number, so 19 modes (0 to 18) and the end row make 20. A new
// MainMode value needs its row at the same index, before the end row.
static_assert(std::size(MainModeInitFuncTbl) == 20);
#else
// Rows 0 to 5 must match the debug table, since the MainMode values index both. The nextmode
// entries chain the modes: 0 leads to 5, 5 to 1, and 2 back to 1. Row 1 names itself, so moving on
// from it kills its task and creates a new one.
INITFUNCTBL_TYPE MainModeInitFuncTbl[] = {
    {"JVS_CON", nullptr, 0, {5, 5, 5}},
    {"ADVER", nullptr, 0, {1, 1, 1}},
    {"GAME", nullptr, 0, {1, 1, 1}},
    {"", nullptr, 0, {-1, -1, -1}},
    {"TESTMODE", nullptr, 0, {-1, -1, -1}},
    {"PRELOAD", nullptr, 0, {1, 1, 1}},
    {"end", nullptr, MODE_TABLE_END, {MODE_TABLE_END, MODE_TABLE_END, MODE_TABLE_END}},
};
// Modes 0 to 5 and the end row.
static_assert(std::size(MainModeInitFuncTbl) == 7);
#endif
// The end row is left out, so a valid mode is 0 <= mode < MainModeTableRows. The extern
// declaration in the header gives this const external linkage.
const PxSint32 MainModeTableRows = PxSint32(std::size(MainModeInitFuncTbl)) - 1;

namespace {

// ---- module state ----
PxUint32 object_id_cnt = 0;
// Takes the phase to run and returns the next one; a negative return ends the power-on. Used by
// the select controller, which skips the phases while this is null.
PxSint32 (*s_powerOnInit)(PxSint32) = nullptr;
struct GlobalTaskCreator {
    void (*create)(VlTask* parent);
    PxBool skipInTestModeRun;
};
std::vector<GlobalTaskCreator>& GlobalTaskCreators()
{
    // Built on the first call, so a registration made during static initialisation finds a
    // constructed vector whatever the order of the source files.
    static std::vector<GlobalTaskCreator> creators;
    return creators;
}

PxSint32 Region()
{
    const PxSint32 r = ConfigMgr_GetRegion();
    // The result indexes nextmode[3], so a value outside 0..2 falls back to column 0.
    return r >= 0 && r <= 2 ? r : 0;
}

}  // namespace

void ModeCtrl_SetCreator(PxSint32 mode, ModeCreateFunc func)
{
    // The bound also keeps the end row from getting a creator. A bad mode is ignored without a
    // message.
    if (mode < 0 || mode >= MainModeTableRows) return;
    MainModeInitFuncTbl[mode].func0 = func;
}

void ModeCtrl_SetPowerOnInit(PxSint32 (*exec)(PxSint32 phase)) { s_powerOnInit = exec; }

void ModeCtrl_AddGlobalTaskCreator(void (*create)(VlTask* parent), PxBool skipInTestModeRun)
{
    for (const GlobalTaskCreator& c : GlobalTaskCreators())
        if (c.create == create) return;
    // Creators run later in the order they were added here. One added after the controller has
    // been constructed is not run for that controller.
    GlobalTaskCreators().push_back({create, skipInTestModeRun});
}

// ---- [facade] -----------------------------------------------------------------

VlTask* NewMainMode(VlTaskSystem* system)
{
#if PX_DEBUG
    return new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
#else
    return new CModeCtrl(system, MainModeInitFuncTbl, -1);
#endif
}

void DeleteMainMode()
{
    // Clearing the pointer at once makes the free functions below answer with their neutral
    // values, even before the killed task is destroyed.
    if (ModeCtrl) {
        ModeCtrl->Kill();
        ModeCtrl = nullptr;
    }
}

void SetNextMainMode(PxSint32 mode)
{
    if (ModeCtrl) ModeCtrl->SetNextMode(mode);
}

void RequestNextMode()
{
    if (ModeCtrl) ModeCtrl->RequestNextMode();
}

PxSint32 GetMainMode() { return ModeCtrl ? ModeCtrl->GetMode() : -1; }
PxSint32 GetMainModeCounter() { return ModeCtrl ? ModeCtrl->GetCounter() : 0; }
const char* GetMainModeName() { return ModeCtrl ? ModeCtrl->GetModeName() : ""; }

void ChangeMainModeSelect()
{
#if PX_DEBUG
    // A null ModeCtrl or a plain CModeCtrl gives a null cast, and the call does nothing.
    if (auto* select = dynamic_cast<CModeCtrl_Select*>(ModeCtrl)) select->ChangeSelect();
#endif
}

// Incremented before it is returned, so the first id is 1; 0 comes up only if the 32-bit counter
// wraps.
PxUint32 CreateObjectId() { return ++object_id_cnt; }

// ---- [controller] -------------------------------------------------------------

CModeCtrl::CModeCtrl(VlTaskSystem* system, INITFUNCTBL_TYPE* table, PxSint32 m) : VlTask(system)
{
    // Set before anything else, so that global task creators and the first mode's creator can
    // already use the free functions.
    ModeCtrl = this;
    InitTips();
    // NewMainMode passes -1, which starts the table at row 0.
    if (m < 0) m = 0;
    Init(table, m);
    CreateGlobalTask();
    SetEnv();
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 1));
    GunMgr_SetDemoMode(0);
    // The first mode is created at once and not logged.
    if (mode < EndRow() && InitFuncTbl[mode].func0) pMode = InitFuncTbl[mode].func0();
}

// Does the shared set-up but creates no mode task: pMode stays null until the derived class's Pre
// lets ModeControl run.
CModeCtrl::CModeCtrl(VlTaskSystem* system, INITFUNCTBL_TYPE* table, BaseOnly) : VlTask(system)
{
    ModeCtrl = this;
    InitTips();
    Init(table, 0);
    CreateGlobalTask();
    SetEnv();
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 1));
}

CModeCtrl::~CModeCtrl()
{
    // The test keeps a controller that is destroyed late from clearing the pointer of one made
    // after it.
    if (ModeCtrl == this) ModeCtrl = nullptr;
    pMode = nullptr;
    // The 2-D layers' lights leave their passes before they go.
    for (int n : {31, 32})
        if (DvEnv* env = SysRenderPass_GetEnvPtr(n)) {
            env->SetLightAmbient(nullptr);
            env->SetLight(nullptr, 0);
        }
    // Entries can be null: SetEnv may stop early, and it creates no Light1 or Light2.
    for (DvLight* l : {m_GamePostMarkAmb, m_GamePostMarkLight0, m_GamePostMarkLight1, m_GamePostMarkLight2,
                       m_GameSprAmb, m_GameSprLight0, m_GameSprLight1, m_GameSprLight2})
        if (l) l->Destroy();
}

void CModeCtrl::Init(INITFUNCTBL_TYPE* table, PxSint32 m)
{
    InitFuncTbl = table;
    SetMode(m);
}

void CModeCtrl::SetMode(PxSint32 m)
{
    // Both fields move together, and the counter restarts so that the time-out is measured from
    // the entry into this mode. A pending nextModeReq is left as it is.
    mode = nextMode = m;
    counter = 0;
}

void CModeCtrl::SetNextMode(PxSint32 m)
{
    // Modes outside the table have no row to run; refused in every configuration.
    if (m < 0 || m >= EndRow()) {
        PxErrorPrint("CModeCtrl::SetNextMode: mode %d is not in the table", m);
        return;
    }
    // Only one request is held. A later call replaces the target, even in the frame between the
    // old task's kill and the new task's creation.
    nextMode = m;
    nextModeReq = 1;
}

PxSint32 CModeCtrl::EndRow() const
{
    // Counts rows up to the MODE_TABLE_END mark, so every table given to the controller must end
    // with such a row or the scan runs past it.
    PxSint32 n = 0;
    while (InitFuncTbl[n].time != MODE_TABLE_END) ++n;
    return n;
}

const char* CModeCtrl::GetModeName() const { return InitFuncTbl[mode].name; }

PxSint32 CModeCtrl::GetModeTime(PxSint32 m) const
{
    // A negative m asks for the current mode's time.
    if (m < 0) return InitFuncTbl[mode].time;
    if (m > EndRow()) return 0;
    return InitFuncTbl[m].time;
}

// SetNextMode is virtual, so a row with -1 is refused with a message by the base controller but
// opens the menu in the select controller.
void CModeCtrl::RequestNextMode() { SetNextMode(InitFuncTbl[mode].nextmode[Region()]); }

void CModeCtrl::CreateGlobalTask()
{
    // Read once, so all creators in this pass are judged by the same answer.
    const PxBool testRun = JvsMgr_AppIsTestModeRun();
    for (const GlobalTaskCreator& c : GlobalTaskCreators()) {
        if (c.skipInTestModeRun && testRun) continue;
        c.create(this);
    }
}

namespace {
// The 2-D layers' cameras: 200 in front of the origin, looking at it.
PxBool PlaceLayerCamera(int slot)
{
    DvCamera* cam = CamMgr_GetCameraPtr(slot);
    if (!cam) return PX_FALSE;
    cam->SetPosition(0.0f, 0.0f, 200.0f);
    cam->SetTarget(0.0f, 0.0f, 0.0f);
    cam->SetUpVector(0.0f, 1.0f, 0.0f);
    cam->SetQNFovy(8191);
    cam->SetRoll(0);
    return PX_TRUE;
}

PxVector Unit(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    // The length must not be zero. For (0.3, 0.3, 0.3) it is about 0.52, which gives about 0.577
    // for each component.
    const PxFloat32 len = std::sqrt(x * x + y * y + z * z);
    return PxVector(x / len, y / len, z / len, 1.0f);
}
}  // namespace

// Render passes 0-33 see through the camera slots of the same number; the
// 2-D layers 31 and 32 get their cameras and lights. The set-up stops at
// the first slot or pass that does not exist.
void CModeCtrl::SetEnv()
{
    for (int n = 0; n <= 33; ++n) CamMgr_SetCam(SysRenderPass_GetEnvPtr(n), n);
    SysRenderPass_InitGameScreenMag();
    // Cleared before the first early return, so the destructor finds either a light or null in
    // each field.
    m_GamePostMarkAmb = m_GamePostMarkLight0 = m_GamePostMarkLight1 = m_GamePostMarkLight2 = nullptr;
    m_GameSprAmb = m_GameSprLight0 = m_GameSprLight1 = m_GameSprLight2 = nullptr;

    if (!PlaceLayerCamera(31)) return;
    DvEnv* env = SysRenderPass_GetEnvPtr(31);
    if (!env) return;
    const DvColorReal ambient(0.7f, 0.7f, 0.7f, 1.0f);
    // The colour goes into the light object, and the light is then attached to the pass. The
    // controller keeps the pointer so that it can detach and destroy the light later.
    m_GamePostMarkAmb = new DvLight();
    m_GamePostMarkAmb->SetLightAmbient(&ambient);
    env->SetLightAmbient(m_GamePostMarkAmb);
    const DvColorReal grey(0.3f, 0.3f, 0.3f, 1.0f);
    const PxVector markDir = Unit(0.3f, 0.3f, 0.3f);
    m_GamePostMarkLight0 = new DvLight();
    m_GamePostMarkLight0->SetLightParallel(&markDir, &grey);
    env->SetLight(m_GamePostMarkLight0, 0);

    if (!PlaceLayerCamera(32)) return;
    env = SysRenderPass_GetEnvPtr(32);
    if (!env) return;
    m_GameSprAmb = new DvLight();
    m_GameSprAmb->SetLightAmbient(&ambient);
    env->SetLightAmbient(m_GameSprAmb);
    PxFloat32 s = 0.0f, c = 0.0f;
    PxMathSinCos(&s, &c, PxAngle(0xD700));
    const PxVector sprDir = Unit(0.0f, c, -s);
    const DvColorReal white(1.0f, 1.0f, 1.0f, 1.0f);
    m_GameSprLight0 = new DvLight();
    m_GameSprLight0->SetLightParallel(&sprDir, &white);
    env->SetLight(m_GameSprLight0, 0);
}

void CModeCtrl::KillModeTask()
{
    // With no task there is nothing to kill, and the back colour stays untouched.
    if (!pMode) return;
    pMode->KillFamily();
    pMode->Kill();
    // Dropped now although the task is deleted later; the null is what lets the next ModeControl
    // go on to creation.
    pMode = nullptr;
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 0));
}

void CModeCtrl::ModeChangeInit()
{
    SoundMgr_ClearOnGame();
    FrameRateMgr_ChangeFrameRate(5, 20);
    DvDPrintSetSize(8);
    DvDPrintSetColor(0xFFFFFFFFu);
    // The log shows days folded into hours: 93784 seconds is 1 day, 2 h, 3 min, 4 s and prints as
    // 26:03:04.
    const PxUint32 seconds = PxUint32(PxTimerCountToMilli(GetPowerOnTimer()) / 1000u);
    PxUint32 d, h, m, s;
    ConvTime_dhms(&d, &h, &m, &s, seconds);
#if PX_DEBUG
    PxErrorPrint("=== [%s](%d:%02d:%02d) ===", GetModeName(), int(d * 24 + h), int(m), int(s));
#else
    PxErrorPrint("=== [%d](%d:%02d:%02d) ===", int(mode), int(d * 24 + h), int(m), int(s));
#endif
    JobMgr_GarbageCollectionOnce(8);
}

void CModeCtrl::ModeControl()
{
    if (!nextModeReq) return;
    if (pMode) {
        KillModeTask();   // the task system deletes the subtree in its clean-up pass
        // nextModeReq stays set, so the next Pre comes back here with pMode null and finishes the
        // change. If there was no task to begin with, the change takes a single Pre.
        return;
    }
    // Done before ModeChangeInit, whose log line names the current mode. The request is cleared
    // before the creator runs, so a new request made by the creator is kept for the next Pre.
    SetMode(nextMode);
    nextModeReq = 0;
    ModeChangeInit();
    if (InitFuncTbl[mode].func0) pMode = InitFuncTbl[mode].func0();
}

void CModeCtrl::Pre() { ModeControl(); }

// Outside a play the hidden gun-input commands are watched.
void CModeCtrl::Main()
{
    if (mode != MAINMODE_GAME) InputTips();
}

void CModeCtrl::Post()
{
    // With a time of 60 the request is made in the 60th Post after SetMode, then repeated each
    // Post until the change resets the counter. A time of 0 means no time-out.
    ++counter;
    const PxSint32 time = InitFuncTbl[mode].time;
    if (time != 0 && counter >= time) SetNextMode(InitFuncTbl[mode].nextmode[Region()]);
}

// ---- [select controller] ------------------------------------------------------
#if PX_DEBUG

namespace {

constexpr PxPadKey kDecide = 0x01000000;
constexpr PxPadKey kDown = 0x20000000;
constexpr PxPadKey kUp = 0x10000000;
constexpr PxPadKey kStart = 0x1000;

// The open debug menu takes the pad and the pointer: the menu here and the
// START hold ignore them meanwhile.
bool InputFree() { return !IsDebugMenuActive(); }
// With no pad object, both helpers read as not pressed.
PxBool PadPress(PxPadKey key) { return g_pPads[0] && InputFree() && g_pPads[0]->Press(key); }
PxBool PadOn(PxPadKey key) { return g_pPads[0] && InputFree() && g_pPads[0]->On(key); }

}  // namespace

CModeCtrl_Select::CModeCtrl_Select(VlTaskSystem* system, INITFUNCTBL_TYPE* table, PxSint32 m)
    : CModeCtrl(system, table, BaseOnly{})
{
    // This is the one-argument Init of this class, which hides the base's. A negative m opens the
    // menu; another value is requested as the first mode.
    Init(m);
}

CModeCtrl_Select::~CModeCtrl_Select() = default;

void CModeCtrl_Select::Init(PxSint32 m)
{
    modeNumMax = EndRow();
    m_bChangeSelect = 0;
    // Pre returns early while this is set, so a mode requested here waits until the power-on
    // phases are over.
    firstInitFlag = 1;
    firstInitPhase = 0;
    if (m < 0) SelectStart();
    else SelectEnd(m);
}

void CModeCtrl_Select::SelectStart()
{
    selecting = 1;
    selectedMode = 0;
    // -1 marks a menu that has just been opened; the next Pre sees it and does the entry work
    // once.
    selectCounter = -1;
    m_bChangeSelect = 0;
}

void CModeCtrl_Select::SelectEnd(PxSint32 m)
{
    // Cleared before SetNextMode, because a negative m there sets it again through SelectStart.
    selecting = 0;
    SetNextMode(m);
    nextModeReq = 1;
}

void CModeCtrl_Select::SetNextMode(PxSint32 m)
{
    if (m < 0) {
        SelectStart();
        return;
    }
    CModeCtrl::SetNextMode(m);
}

void CModeCtrl_Select::CountStartHold()
{
    // Counts frames in a row; letting go of START for one frame starts again from 0.
    selectCounter = PadOn(kStart) ? selectCounter + 1 : 0;
}

void CModeCtrl_Select::Pre()
{
    if (firstInitFlag) {
        // One call per Pre, each given the value the last one returned. The frame that finishes
        // the phases also returns below, so the menu or first mode starts in the next Pre.
        if (s_powerOnInit) firstInitPhase = s_powerOnInit(firstInitPhase);
        else firstInitPhase = -1;
        if (firstInitPhase < 0) {
            firstInitFlag = 0;
            // A test-mode run goes on to the test mode, as the connect mode does.
            if (JvsMgr_AppIsTestModeRun()) SelectEnd(MAINMODE_TESTMODE);
        }
        return;
    }
    // Two seconds in frames. At 60 frames a second the limit is 120, and the tests use >, so the
    // 121st held frame passes it.
    const PxSint32 holdLimit = PxSint32(DvSystemGetFramePerSecond()) * 2;
    if (selecting) {
        if (selectCounter < 0) {
            selectCounter = 0;
            // Entry work of the menu: the running mode's task goes here, so a mode picked later
            // finds pMode null and is created in the first Pre after the choice.
            KillModeTask();
            // A play cut off here ends no play in the bookkeeping: its marks
            // go, as the debug menu's return drops them.
            ConfigMgr_ClrBookMark();
            DvDPrintSetSize(8);
            DvDPrintSetColor(0xFFFFFFFFu);
            ModeChangeInit();
        }
        ZtPrint(320, 96, "== Mode Select ==");
        for (PxSint32 a = 0; a < modeNumMax; ++a)
            ZtPrint(344, 112 + 16 * a, "%s %s", a == selectedMode ? "->" : "  ", InitFuncTbl[a].name);
        if (PadPress(kDecide)) {
            SelectEnd(selectedMode);
        } else if (InputFree()) {
            const PxSint32 x = g_Mouse.GetPositionX(), y = g_Mouse.GetPositionY();
            // Each row is hit from 8 above its text position, in steps of 16. With y = 150, (150 -
            // 104) / 16 gives row 2, whose text is at 144. The upper bound keeps the result below
            // modeNumMax.
            const bool inArea = y >= 104 && y < 104 + 16 * modeNumMax && x >= 344;
            const bool mouseActive = g_Mouse.GetPositionDX() || g_Mouse.GetPositionDY() || g_Mouse.On(0) ||
                                     g_Mouse.On(1) || g_Mouse.On(2);
            // A pointer that rests over the list without a button held does not count, so the pad
            // can still move the selection.
            if (mouseActive && inArea) {
                selectedMode = (y - 104) / 16;
            } else {
                const PxBool down = PadPress(kDown), up = PadPress(kUp);
                // The selection wraps at both ends; up and down pressed together cancel out.
                if (down && !up) selectedMode = selectedMode + 1 >= modeNumMax ? 0 : selectedMode + 1;
                if (up && !down) selectedMode = selectedMode - 1 < 0 ? modeNumMax - 1 : selectedMode - 1;
            }
            if (inArea && g_Mouse.Press(0)) SelectEnd(selectedMode);
        }
        if (selecting) {
            CountStartHold();
            if ((selectCounter > holdLimit || m_bChangeSelect) && pMode) KillModeTask();
        }
    } else {
        CModeCtrl::Pre();
        CountStartHold();
        // This only flags the menu as open. The running task still gets its frame and is killed by
        // the entry step of the next Pre.
        if (selectCounter > holdLimit || m_bChangeSelect) SelectStart();
    }
    // A request lasts for one pass. During power-on Pre returns before this line, so a request
    // made then is kept until the phases end.
    m_bChangeSelect = 0;
}

void CModeCtrl_Select::Post()
{
    // The frame counter stands still during power-on and in the menu, so no time-out can fire
    // there.
    if (!selecting && !firstInitFlag) CModeCtrl::Post();
}

#endif
