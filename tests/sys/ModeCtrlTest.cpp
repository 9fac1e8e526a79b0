#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvLight.h"
#include "DvDPrint.h"
#include "DvSystemRunning.h"
#include "GunMgr.h"
#include "JobMgr.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PowerOnTimer.h"
#include "PxError.h"
#include "PxTimer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "Tips.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Names in order of creation: the size counts the modes made and the last element is the newest.
std::vector<std::string> g_created;
std::vector<int> g_collections;   // frames of each collection the entry was asked for

class ModeTask : public VlTask {
public:
    explicit ModeTask(VlTask* parent) : VlTask(parent) {}
};

// The parent is the global ModeCtrl as it stands at the call. The first call comes from inside the
// controller's constructor, so the global must already be set by then for the mode to hang below
// it.
VlTask* CreateFor(const char* name)
{
    g_created.push_back(name);
    return new ModeTask(ModeCtrl);
}

// Sets up the global state that a controller reads and restores it afterwards. A test makes its
// own controller under the task system, which deletes it.
struct ModeFixture : ::testing::Test {
    void SetUp() override
    {
        // Installed before the timers start so that they count from the fake clock. The source it
        // replaces is kept for TearDown.
        previous = PxClockSetSource(&clock);
        PxTimerInitialize(nullptr);
        InitPowerOnTimer();
        _pxErrorSystemInit();
        g_created.clear();
        // The extra row is the table's end row, so TearDown writes back the whole table, including
        // times that a test has changed.
        saved.assign(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
        ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] { return CreateFor("JVS_CON"); });
        ModeCtrl_SetCreator(MAINMODE_ADVER, [] { return CreateFor("ADVER"); });
        ModeCtrl_SetCreator(MAINMODE_GAME, [] { return CreateFor("GAME"); });
        ModeCtrl_SetCreator(MAINMODE_PRELOAD, [] { return CreateFor("PRELOAD"); });
        ModeCtrl_SetPowerOnInit(nullptr);
        g_collections.clear();
        JobMgr_SetGarbageCollector([](int frames) { g_collections.push_back(frames); });
    }
    void TearDown() override
    {
        JobMgr_SetGarbageCollector(nullptr);
        // Takes the controller and its modes along. One test sets the pointer to null after
        // deleting it, which makes this a no-op.
        delete system;
        std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
        PxClockSetSource(previous);
    }
    // One frame in the order of the passes. The order matters to the tests: a new mode is created
    // in Pre and already counted in Post of the same frame.
    void Frame()
    {
        system->ExecPre();
        system->ExecMain();
        system->ExecDraw();
        system->ExecPost();
        system->ExecCleanUp();
    }
    VlTaskSystem* system = new VlTaskSystem;
    PxFakeClock clock;
    PxClockSource* previous = nullptr;
    std::vector<INITFUNCTBL_TYPE> saved;
};

}  // namespace

TEST_F(ModeFixture, ChangeTakesTwoFramesAndIsLogged)
{
    // A start mode of -1 selects JVS_CON, whose creator runs before the constructor returns.
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, -1);
    EXPECT_EQ(ModeCtrl, ctrl);
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_JVS_CON);
    EXPECT_EQ(g_created, (std::vector<std::string>{"JVS_CON"}));
    VlTask* first = ctrl->pMode;
    ASSERT_NE(first, nullptr);
    Frame();
    // The clock advances in microseconds: 65 seconds, which the log shows as 0:01:05.
    clock.Advance(65 * 1000000ull);
    ctrl->SetNextMode(MAINMODE_GAME);
    // The two frames are captured separately to prove that the log line belongs to the second one.
    testing::internal::CaptureStderr();
    Frame();   // frame N: the old subtree dies
    EXPECT_EQ(ctrl->pMode, nullptr);
    EXPECT_EQ(g_created.size(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("==="), std::string::npos);
    testing::internal::CaptureStderr();
    Frame();   // frame N+1: the new mode is created in Pre and counted in Post
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_created.back(), "GAME");
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_GAME);
    EXPECT_EQ(ctrl->GetCounter(), 1);
#if PX_DEBUG
    EXPECT_NE(log.find("00000000/=== [GAME](0:01:05) ===\n"), std::string::npos) << log;
#else
    EXPECT_NE(log.find("00000000/=== [2](0:01:05) ===\n"), std::string::npos) << log;
#endif
    EXPECT_EQ(g_collections, std::vector<int>{8});   // one collection of 8 frames at the change
}

// The controller takes the guns out of a demo play before its first mode is
// made; the menu's controller makes no mode and leaves them.
TEST_F(ModeFixture, TheGunsLeaveTheirDemoModeBeforeTheFirstModeIsMade)
{
    // The lambdas below cannot capture, so they reach the local list through this static pointer.
    // It is cleared at the end because the list dies with the test.
    static std::vector<std::string>* events = nullptr;
    std::vector<std::string> seen;
    events = &seen;
    // All other entries are null, so setDemoMode is the only gun call that can be recorded.
    GunMgrFuncs guns{};
    guns.setDemoMode = [](PxSint32 mode) { events->push_back("demo " + std::to_string(mode)); };
    GunMgr_SetFuncs(&guns);
    ModeCtrl_SetCreator(MAINMODE_JVS_CON, [] {
        events->push_back("JVS_CON");
        return CreateFor("JVS_CON");
    });
    new CModeCtrl(system, MainModeInitFuncTbl, -1);
    EXPECT_EQ(seen, (std::vector<std::string>{"demo 0", "JVS_CON"}));
#if PX_DEBUG
    seen.clear();
    // The first controller goes before the menu's is made, so there is one controller at a time.
    // The list is emptied first so that only the second construction can fill it.
    delete system;
    system = new VlTaskSystem;
    new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    EXPECT_TRUE(seen.empty());
#endif
    GunMgr_SetFuncs(nullptr);
    events = nullptr;
}

// The hidden command is read from the guns' own presses, not from the copy a
// demo play or a replay substitutes, on every frame outside a play; a new
// controller (power-on) clears what an earlier one unlocked.
namespace {
// One state of the buttons, indexed by player.
struct TipButtons {
    bool shot[2] = {false, false};
    bool sw[2] = {false, false};
};
TipButtons g_gunsOwn, g_gunsCopy;
// A nonzero org selects the guns' own presses and 0 the copy. The cases press just one of the two,
// so a reader that passed the wrong org would see no buttons.
const TipButtons& TipSource(PxUint8 org) { return org ? g_gunsOwn : g_gunsCopy; }
}  // namespace

TEST_F(ModeFixture, TheGunsOwnPressesEnterTheHiddenCommandOutsideAPlay)
{
    GunMgrFuncs guns{};
    // The mask keeps the index within the two players.
    guns.getShotOn = [](PxUint8 pid, PxUint8 org) { return PxBool(TipSource(org).shot[pid & 1]); };
    guns.getSWOn = [](PxUint8 pid, PxUint8 org) { return PxBool(TipSource(org).sw[pid & 1]); };
    GunMgr_SetFuncs(&guns);
    struct Case {
        const char* what;
        PxSint32 mode;
        TipButtons* pressed;
        bool unlocked;
    };
    const Case cases[] = {
        {"the guns' own presses in the attract", MAINMODE_ADVER, &g_gunsOwn, true},
        {"only the substituted copy pressed", MAINMODE_ADVER, &g_gunsCopy, false},
        {"the guns' own presses in a play", MAINMODE_GAME, &g_gunsOwn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set by hand so that the check after the constructor shows that a new controller clears
        // it.
        g_TipFlag = TIP_SCORE;   // unlocked before the power-on
        delete system;
        system = new VlTaskSystem;
        testing::internal::CaptureStderr();
        new CModeCtrl(system, MainModeInitFuncTbl, c.mode);
        EXPECT_TRUE(CheckTips(TIP_NONE));
        // Side of player 1, triggers of both players, side of player 0; '.'
        // releases everything.
        for (char key : std::string("S.T.t.T.t.T.s.")) {
            // Both sources are released before each key, so every letter is a press lasting one
            // frame and every '.' a frame with nothing held: 14 frames with 7 presses.
            g_gunsOwn = g_gunsCopy = TipButtons{};
            // Letter case means different things for the two buttons: capital S is player 1's side
            // button, but capital T is player 0's trigger.
            c.pressed->sw[1] = key == 'S';
            c.pressed->sw[0] = key == 's';
            c.pressed->shot[0] = key == 'T';
            c.pressed->shot[1] = key == 't';
            Frame();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(bool(CheckTips(TIP_SCORE)), c.unlocked);
    }
    g_gunsOwn = g_gunsCopy = TipButtons{};
    GunMgr_SetFuncs(nullptr);
    InitTips();
}

TEST_F(ModeFixture, SecondRequestWinsAndRequestNextModeFollowsTheTable)
{
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    ctrl->SetNextMode(MAINMODE_GAME);
    // Made before any frame has run, so it replaces the request for GAME, whose creator is never
    // called.
    ctrl->SetNextMode(MAINMODE_ADVER);
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_created.back(), "ADVER");
    ctrl->RequestNextMode();   // ADVER -> ADVER (region 0)
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_ADVER);
    // PRELOAD, ADVER and ADVER again: a request for the mode already running still builds it anew.
    EXPECT_EQ(g_created.size(), 3u);
}

TEST_F(ModeFixture, TimeOutChangesModeInTheRightPostPass)
{
    // The time counts frames: after 299 no change is requested, and the 300th frame's Post
    // requests it.
    MainModeInitFuncTbl[MAINMODE_PRELOAD].time = 300;
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    for (int i = 0; i < 299; ++i) Frame();
    EXPECT_FALSE(ctrl->GetNextModeReq());
    Frame();
    EXPECT_TRUE(ctrl->GetNextModeReq());
    // -1 asks for the current mode's time.
    EXPECT_EQ(ctrl->GetModeTime(-1), 300);
}

TEST_F(ModeFixture, ModesOutsideTheTableAreRefused)
{
    auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_ADVER);
    testing::internal::CaptureStderr();
    // The row count is the index of the end row, the first number that is not a mode.
    ctrl->SetNextMode(MainModeTableRows);
    ctrl->SetNextMode(-1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ctrl->GetNextModeReq());
    EXPECT_NE(err.find("is not in the table"), std::string::npos);
    // The end row can still be read and gives its marker; a number past it answers 0 instead of
    // reading beyond the table.
    EXPECT_EQ(ctrl->GetModeTime(MainModeTableRows), MODE_TABLE_END);
    EXPECT_EQ(ctrl->GetModeTime(MainModeTableRows + 1), 0);
}

TEST_F(ModeFixture, DeleteMainModeKillsTheTree)
{
    new CModeCtrl(system, MainModeInitFuncTbl, -1);
    const PxSint32 before = VlTask::GetTaskNumber();
    DeleteMainMode();
    // The global is cleared at once, but the tasks themselves leave only during the next frame.
    EXPECT_EQ(ModeCtrl, nullptr);
    Frame();
    // The two are the controller and its JVS_CON mode.
    EXPECT_EQ(VlTask::GetTaskNumber(), before - 2);
}

TEST(ModeCtrlIds, ObjectIdsCountFromOne)
{
    const PxUint32 a = CreateObjectId();
    const PxUint32 b = CreateObjectId();
    // Only the step is compared, since the counter is shared by the whole process and may have
    // moved already.
    EXPECT_EQ(b, a + 1);
}

TEST(PowerOnTimer, ConvTime)
{
    PxUint32 d, h, m, s;
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a wrong divisor shows in some field.
    ConvTime_dhms(&d, &h, &m, &s, 90061);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 1u);
    EXPECT_EQ(s, 1u);
    // 125 is 2 * 60 + 5.
    ConvTime_ms(&m, &s, 125);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 5u);
}

#if PX_DEBUG
TEST_F(ModeFixture, SelectControllerRunsThePowerOnPhasesThenTheMenu)
{
    static int calls;
    calls = 0;
    ModeCtrl_SetPowerOnInit([](PxSint32 phase) -> PxSint32 {
        ++calls;
        // The answer is the phase for the next frame and -1 ends the sequence: the calls get 0, 1
        // and 2, which makes three calls in three frames.
        return phase >= 2 ? -1 : phase + 1;
    });
    auto* ctrl = new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    EXPECT_TRUE(ctrl->IsFirstInit());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(ctrl->IsFirstInit());
    EXPECT_TRUE(ctrl->IsSelecting());
    Frame();   // the menu's first frame logs the mode being left
    const std::string log = testing::internal::GetCapturedStderr();
    // The log names JVS_CON as the mode being left although no creator has run.
    EXPECT_NE(log.find("=== [JVS_CON]"), std::string::npos) << log;
    EXPECT_TRUE(g_created.empty());
}
#endif

#if PX_DEBUG
TEST_F(ModeFixture, TheMenuIsDrawnInEightPixelCellsWithTheHighlightedRowMarked)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    auto* ctrl = new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    testing::internal::CaptureStderr();
    Frame();   // no power-on phases here
    Frame();   // the menu's first frame
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ctrl->IsSelecting());
    EXPECT_EQ(DvDPrintGetWidth(), 8);
    EXPECT_EQ(DvDPrintGetColor(), 0xFFFFFFFFu);
    const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
    // One title and one line for each mode; the end row is not drawn.
    ASSERT_EQ(printed.size(), size_t(1 + MainModeTableRows));
    EXPECT_EQ(printed[0], (DvPrintedText{320, 96, "== Mode Select =="}));
    for (PxSint32 a = 0; a < MainModeTableRows; ++a) {
        const std::string mark = a == 0 ? "->" : "  ";
        // Rows are 16 pixels apart from y = 112, so row 2 stands at 144. Unmarked rows begin with
        // two spaces, which keeps the names aligned with the marked one.
        EXPECT_EQ(printed[size_t(1 + a)], (DvPrintedText{344, 112 + 16 * a, mark + " " + MainModeInitFuncTbl[a].name}));
    }
}

TEST_F(ModeFixture, SelectControllerEntersTheTestModeInATestModeRun)
{
    // Only the last hook is given; its answer of 1 makes this a test-mode run.
    static const JvsMgrAppHooks testRun = {nullptr, nullptr, nullptr, [] { return PxUint32(1); }};
    JvsMgr_SetAppHooks(&testRun);   // the entry's hooks of a test-mode run
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, [] { return CreateFor("TESTMODE"); });
    ModeCtrl_SetPowerOnInit([](PxSint32 phase) -> PxSint32 { return phase >= 1 ? -1 : phase + 1; });
    auto* ctrl = new CModeCtrl_Select(system, MainModeInitFuncTbl, -1);
    testing::internal::CaptureStderr();
    // Enough for the two power-on phases, 0 and 1, and the change into the test mode.
    for (int i = 0; i < 4; ++i) Frame();
    testing::internal::GetCapturedStderr();
    JvsMgr_SetAppHooks(nullptr);
    EXPECT_FALSE(ctrl->IsSelecting());
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_TESTMODE);
    EXPECT_EQ(g_created, (std::vector<std::string>{"TESTMODE"}));
}
#endif

// ---- render environments ------------------------------------------------------------

namespace {

// 36 passes of their own; a pass listed as missing has no environment.
struct PassStandIn {
    std::vector<std::unique_ptr<DvEnv>> envs;
    // -1 matches no pass number, so by default every pass has its environment.
    int missing = -1;
    int magInits = 0;
};
// The operations below are plain functions and find the fixture's passes through this pointer, so
// it must be set before they are called.
PassStandIn* g_passes = nullptr;
// Both lookups answer null for numbers outside 0 to 35 and for the pass listed as missing; the
// last entry only counts its calls.
const SysRenderPassOps kPassOps = {
    [](int) -> PxBool { return PX_TRUE; },
    [](int id) -> DvEnv* { return id >= 0 && id < 36 && id != g_passes->missing ? g_passes->envs[size_t(id)].get() : nullptr; },
    [](int id) -> DvEnv* { return id >= 0 && id < 36 && id != g_passes->missing ? g_passes->envs[size_t(id)].get() : nullptr; },
    [] { ++g_passes->magInits; },
};

// Adds a renderer, the Quillmark system and 36 passes to ModeFixture. CamMgrInit is left to the
// tests because one case runs without camera slots, while CamMgrExit in TearDown runs in either
// case.
struct SetEnvFixture : ModeFixture {
    void SetUp() override
    {
        ModeFixture::SetUp();
        ASSERT_TRUE(render.Ok());
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));   // environments need it
        ResolutionReset();
        SetResolutionType(1);
        for (int i = 0; i < 36; ++i) passes.envs.push_back(std::make_unique<DvEnv>(8));
        g_passes = &passes;
        SysRenderPass_SetOps(&kPassOps);
    }
    void TearDown() override
    {
        ModeFixture::TearDown();   // the controller goes with its task system
        SysRenderPass_SetOps(nullptr);
        g_passes = nullptr;
        CamMgrExit();
        // The environments are released before the system they depend on, the reverse of the order
        // in SetUp.
        passes.envs.clear();
        QmkExitQuillmarkSystem();
        ResolutionReset();
    }
    DvEnv* Env(int n) { return passes.envs[size_t(n)].get(); }
    DvSystemRunning render;
    std::vector<unsigned char> runtime = std::vector<unsigned char>(4 << 20);
    PassStandIn passes;
};

// A placed camera differs from an untouched one only in its distance, z = 200 against 10; the
// other values are expected in both cases.
void ExpectLayerCamera(int slot, bool placed)
{
    DvCamera* c = CamMgr_GetCameraPtr(slot);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetPosition()->z, placed ? 200.0f : 10.0f) << slot;
    EXPECT_EQ(c->GetTarget()->z, 0.0f) << slot;
    EXPECT_EQ(c->GetUpVector()->y, 1.0f) << slot;
    EXPECT_EQ(c->GetQNFovy(), 8191) << slot;
    EXPECT_EQ(c->GetRoll(), 0) << slot;
}

void ExpectLight(const DvLight* l, PxFloat32 grey, PxVector dir)
{
    ASSERT_NE(l, nullptr);
    DvColorReal c;
    l->GetColor(&c);
    EXPECT_FLOAT_EQ(c.r, grey);
    EXPECT_FLOAT_EQ(c.b, grey);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // An ambient light has no direction to compare, so callers pass an empty one for it.
    if (l->GetLightType() == DV_LIGHT_TYPE_AMBIENT) return;
    EXPECT_EQ(l->GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    PxVector v;
    l->GetVector(&v);
    EXPECT_NEAR(v.x, dir.x, 1e-5f);
    EXPECT_NEAR(v.y, dir.y, 1e-5f);
    EXPECT_NEAR(v.z, dir.z, 1e-5f);
}

}  // namespace

TEST_F(SetEnvFixture, PassesSeeThroughTheirSlotsAndTheTwoDLayersGetCamerasAndLights)
{
    CamMgrInit();
    new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_ADVER);
    for (int n = 0; n < 36; ++n) {
        // Passes 0 to 33 share the number of their camera and screen slot; 34 and 35 get neither.
        EXPECT_EQ(Env(n)->GetCamera(), n <= 33 ? CamMgr_GetCameraPtr(n) : nullptr) << n;
        EXPECT_EQ(Env(n)->GetScreen(), n <= 33 ? CamMgr_GetScreenPtr(n) : nullptr) << n;
    }
    EXPECT_EQ(passes.magInits, 1);
    ExpectLayerCamera(31, true);
    ExpectLayerCamera(32, true);
    // Slot 30 is the control: it is assigned to its pass but keeps the default placement.
    ExpectLayerCamera(30, false);

    // About 0.577, which gives the direction (third, third, third) a length of 1.
    const PxFloat32 third = 1.0f / std::sqrt(3.0f);
    const DvLightPack* mark = Env(31)->_getLight();
    ExpectLight(mark->_dv_ambient, 0.7f, {});
    ExpectLight(mark->_dv_light[0], 0.3f, {third, third, third});
    EXPECT_EQ(mark->_dv_light[1], nullptr);
    // 0xD700 units: 302.34 degrees, so the sprite light shines up and toward +Z.
    const DvLightPack* spr = Env(32)->_getLight();
    ExpectLight(spr->_dv_ambient, 0.7f, {});
    // The y part is the cosine of that angle, 0.535, and the z part minus its sine, 0.845.
    ExpectLight(spr->_dv_light[0], 1.0f, {0.0f, 0.534998f, 0.844853f});
    EXPECT_EQ(Env(33)->_getLight()->_dv_ambient, nullptr);

    // Gone with the controller, the lights leave their passes.
    delete system;
    // Keeps TearDown from deleting the task system a second time.
    system = nullptr;
    EXPECT_EQ(Env(31)->_getLight()->_dv_ambient, nullptr);
    EXPECT_EQ(Env(32)->_getLight()->_dv_light[0], nullptr);
}

TEST_F(SetEnvFixture, TheSetUpStopsAtTheFirstMissingSlotOrPass)
{
    // The expected values follow the order of the set-up: camera 31, lights of pass 31, camera 32,
    // lights of pass 32. With pass 32 missing, the first three are done and only the last is left
    // out.
    struct Case { bool slots; int missingPass; bool cam31, env31, cam32, env32; } cases[] = {
        {false, -1, false, false, false, false},   // no camera slots at all
        {true, 31, true, false, false, false},
        {true, 32, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slots " << c.slots << ", missing pass " << c.missingPass);
        if (c.slots) CamMgrInit();
        passes.missing = c.missingPass;
        auto* ctrl = new CModeCtrl(system, MainModeInitFuncTbl, MAINMODE_ADVER);
        if (c.slots) {
            ExpectLayerCamera(31, c.cam31);
            ExpectLayerCamera(32, c.cam32);
        }
        EXPECT_EQ(Env(31)->_getLight()->_dv_ambient != nullptr, c.env31);
        EXPECT_EQ(Env(32)->_getLight()->_dv_ambient != nullptr, c.env32);
        // Pass 5 depends on the slots alone, so a missing pass 31 or 32 does not cost it its
        // camera.
        EXPECT_EQ(Env(5)->GetCamera() != nullptr, c.slots);
        // Kill only marks the controller; the frame after it removes the task, which takes its
        // lights out of the passes before the next case.
        ctrl->Kill();
        Frame();
        CamMgrExit();
        // The environments last through all cases but the camera slots do not, so the passes
        // examined here must not keep pointers to released slots.
        for (int n : {5, 31, 32}) {
            Env(n)->SetCamera(nullptr);
            Env(n)->SetScreen(nullptr);
        }
    }
}
