// The gun manager: JVS guns over the simulated cabinet (calibration, reload
// off screen, switch bytes), edges and bookkeeping in the game mode, start
// presses cleared from the working record only, recoil solenoids on a fake
// clock, the pad cursor's edges, the choice of sources, and its assertions.
#include "ArcadeFixture.h"
#include "ConfigMgr.h"
#if PX_DEBUG
#include "ExecOpt.h"
#endif
#include "GunMgr.h"
#include "JvsMgr.h"
#include "KalvretPlayerMgr.h"
#include "ModeCtrl.h"
#include "PxTimer.h"
#include "io/GamePadFixture.h"
#include "mode/CGunMgr.h"
#include "task/VlTask.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

PxUint32 s_jvsEnable = 1;
const JvsMgrAppHooks kHooks = {
    [] { return PxUint32(1); },
    [](unsigned flag) { s_jvsEnable = flag ? 1 : 0; },
    [] { return s_jvsEnable; },
    [] { return PxUint32(0); },
};

// 640 x 480: margins 0.1 across and 2/15 down. Left limit 890, right 3100.
constexpr GunAdjustValueType kCalibration = {{{1000, 1000}, {2000, 2000}, {3000, 3000}}};

constexpr PxUint8 kStart = 0x80, kTrigger = 0x02, kSide = 0x80;   // byte 0, byte 0, byte 1

class GunMgrCabinet : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        PxTimerInitialize(nullptr);
        s_jvsEnable = 1;
        JvsMgr_SetAppHooks(&kHooks);
        JvsMgr_Init();
        Boot(1);
        Settle();
        ConfigMgr_Init(640, 480);
        ConfigMgr_DeviceStart();
        Settle();
        *ConfigMgr_GetGunAdjust(0) = kCalibration;
        *ConfigMgr_GetGunAdjust(1) = kCalibration;
        m_system = std::make_unique<VlTaskSystem>();
        m_root = new VlTask(m_system.get());
        new_GunMgr(m_root);
        ASSERT_NE(pGunMgr, nullptr);
#if PX_DEBUG
        g_1p_control_type = g_2p_control_type = CGunMgr::KIND_JVS;
#endif
    }
    void TearDown() override
    {
        m_system.reset();
        EXPECT_EQ(pGunMgr, nullptr);
        ConfigMgr_Finish();
        delete pJvsMgr;
        pJvsMgr = nullptr;
        JvsMgr_SetAppHooks(nullptr);
        ArcadeServerFixture::TearDown();
    }
    // The board's frames until the node's reply carries the panel, then the manager's frame.
    void Step()
    {
        Settle();
        pGunMgr->Main();
    }
    void Aim(int pid, PxUint16 x, PxUint16 y)
    {
        Panel().SetAnalog(2 * pid, x);
        Panel().SetAnalog(2 * pid + 1, y);
    }
    const USER_BACKUP_PL_DATA& Book(int pid) { return ConfigMgr_GetUserBackupData()->p[pid]; }

    std::unique_ptr<VlTaskSystem> m_system;
    VlTask* m_root = nullptr;
};

TEST_F(GunMgrCabinet, AimsThroughTheCalibrationAndReloadsOffScreenKeepingTheAim)
{
    const struct {
        PxUint16 x, y;
        PxUint8 shotX, shotY;
        PxBool reload;
    } frames[] = {
        {2000, 2000, 128, 128, 0},   // the centre takes the right half: 128
        {3100, 2000, 255, 128, 0},   // exactly the extended right limit: on screen
        {1000, 2000, 12, 128, 0},
        {3101, 2000, 12, 128, 1},    // one beyond: reload, the last aim stays
        {890, 1000, 0, 17, 0},       // the left limit itself
        {889, 2000, 0, 17, 1},       // below it
        {2000, 3200, 0, 17, 1},      // off on the other axis only
    };
    for (const auto& f : frames) {
        Aim(1, f.x, f.y);
        Step();
        PxUint8 x = 0, y = 0;
        GunMgr_GetGunTarget(&x, &y, 1, 0);
        EXPECT_EQ(x, f.shotX) << f.x << "," << f.y;
        EXPECT_EQ(y, f.shotY) << f.x << "," << f.y;
        EXPECT_EQ(GunMgr_GetReloadOn(1, 0), f.reload) << f.x << "," << f.y;
        EXPECT_EQ(GunMgr_GetReloadOn(1, 1), f.reload);
    }
}

// While the mouse and the keys stand in for the guns, each gun's aim is
// marked once its PC input has been used, while it is on the screen; light
// guns (the board's own) get no mark.
PxBool s_pcGunUsed[2];
TEST_F(GunMgrCabinet, StoodInGunsAreMarkedWhereTheyAimOnceUsed)
{
    struct Frame {
        PxUint16 x;
        bool used[2];
        bool shown[2];
    };
    const Frame frames[] = {
        {2000, {false, false}, {false, false}},   // nobody has used a gun
        {3000, {true, false}, {true, false}},     // player 1's mouse moved
        {3101, {true, false}, {false, false}},    // player 1 off screen: reloading, no mark
        {1000, {true, true}, {true, true}},       // back; player 2's keys used
    };
    for (const bool pcGuns : {false, true}) {
        SCOPED_TRACE(pcGuns ? "the mouse and keys" : "light guns");
        PxBool (*const used)(PxSint32) = [](PxSint32 pid) { return s_pcGunUsed[pid]; };
        GunMgr_SetPcGuns(pcGuns ? used : nullptr);
        EXPECT_EQ(GunMgr_IsPcGuns(), pcGuns);
        for (const Frame& f : frames) {
            SCOPED_TRACE(f.x);
            s_pcGunUsed[0] = f.used[0];
            s_pcGunUsed[1] = f.used[1];
            Aim(0, f.x, 2000);
            Aim(1, 2500, 1500);
            Step();
            for (PxUint8 pid = 0; pid < 2; ++pid) {
                PxFloat32 x = -1.0f, y = -1.0f;
                EXPECT_EQ(pGunMgr->AimMark(pid, &x, &y), pcGuns && f.shown[pid]) << int(pid);
                if (!pcGuns || !f.shown[pid]) continue;
                PxFloat32 gx = 0.0f, gy = 0.0f;
                GunMgr_GetGunTarget(&gx, &gy, pid, 0);
                EXPECT_FLOAT_EQ(x, gx);
                EXPECT_FLOAT_EQ(y, gy);
                EXPECT_GT(x, 0.0f);
            }
        }
    }
    EXPECT_FALSE(GunMgr_PcGunUsed(2));
    GunMgr_SetPcGuns(nullptr);
}

TEST_F(GunMgrCabinet, SwitchBytesGiveEachPlayersButtons)
{
    Aim(0, 2000, 2000);
    Aim(1, 2000, 2000);
    Panel().SetSwitches(0, 0, kTrigger);
    Panel().SetSwitches(1, 0, kStart);
    Panel().SetSwitches(1, 1, kSide);
    Step();
    EXPECT_TRUE(GunMgr_GetShotOn(0, 0));
    EXPECT_FALSE(GunMgr_GetStartOn(0, 0));
    EXPECT_FALSE(GunMgr_GetSWOn(0, 0));
    EXPECT_FALSE(GunMgr_GetShotOn(1, 0));
    EXPECT_TRUE(GunMgr_GetStartOn(1, 0));
    EXPECT_TRUE(GunMgr_GetSWOn(1, 0));
    // The other bits of the bytes are not the gun's.
    Panel().SetSwitches(0, 0, PxUint8(~(kTrigger | kStart)));
    Panel().SetSwitches(0, 1, PxUint8(~kSide));
    Step();
    EXPECT_FALSE(GunMgr_GetShotOn(0, 0) || GunMgr_GetStartOn(0, 0) || GunMgr_GetSWOn(0, 0));
}

TEST_F(GunMgrCabinet, EdgesLastOneFrameAndTheGameModeBooksPressAndRelease)
{
    std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    ModeCtrl_SetCreator(MAINMODE_GAME, nullptr);
    new CModeCtrl(m_system.get(), MainModeInitFuncTbl, MAINMODE_GAME);
    ASSERT_EQ(GetMainMode(), MAINMODE_GAME);
    Aim(0, 2000, 2000);
    const USER_BACKUP_PL_DATA before = Book(0);

    // Held three frames: one down edge, one trigger count; side and start not booked yet.
    Panel().SetSwitches(0, 0, kTrigger | kStart);
    Panel().SetSwitches(0, 1, kSide);
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        EXPECT_EQ(GunMgr_GetShotPless(0, 0), frame == 0) << frame;
        EXPECT_EQ(GunMgr_GetStartPless(0, 0), frame == 0) << frame;
        EXPECT_EQ(GunMgr_GetSWPress(0, 0), frame == 0) << frame;
        EXPECT_TRUE(GunMgr_GetShotOn(0, 0));
    }
    EXPECT_EQ(Book(0).m_GunTrigCnt, before.m_GunTrigCnt + 1);
    EXPECT_EQ(Book(0).m_GunSubweaponBtnCnt, before.m_GunSubweaponBtnCnt);
    EXPECT_EQ(Book(0).m_StartButtonCnt, before.m_StartButtonCnt);
    EXPECT_GT(ConfigMgr_GetTriggerDutyPullTime(0), 0u);

    // Let go: the release books the held time, the side button and start once.
    Panel().SetSwitches(0, 0, 0);
    Panel().SetSwitches(0, 1, 0);
    Step();
    EXPECT_FALSE(GunMgr_GetShotPless(0, 0) || GunMgr_GetStartPless(0, 0) || GunMgr_GetSWPress(0, 0));
    const USER_BACKUP_PL_DATA released = Book(0);
    EXPECT_GT(PxUint64{released.m_GunTrigPressTime}, PxUint64{before.m_GunTrigPressTime});   // packed fields: copied
    EXPECT_EQ(released.m_GunSubweaponBtnCnt, before.m_GunSubweaponBtnCnt + 1);
    EXPECT_EQ(released.m_StartButtonCnt, before.m_StartButtonCnt + 1);
    Step();
    Step();
    EXPECT_EQ(PxUint64{Book(0).m_GunTrigPressTime}, PxUint64{released.m_GunTrigPressTime});
    EXPECT_EQ(Book(0).m_GunSubweaponBtnCnt, released.m_GunSubweaponBtnCnt);
    EXPECT_EQ(Book(0).m_StartButtonCnt, released.m_StartButtonCnt);
    EXPECT_EQ(Book(0).m_GunTrigCnt, before.m_GunTrigCnt + 1);
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}

TEST_F(GunMgrCabinet, OutsideTheGameModeNothingIsBooked)
{
    ASSERT_NE(GetMainMode(), MAINMODE_GAME);
    const USER_BACKUP_PL_DATA before = Book(0);
    for (PxUint8 bits : {PxUint8(kTrigger | kStart), PxUint8(0)}) {
        Panel().SetSwitches(0, 0, bits);
        Panel().SetSwitches(0, 1, bits ? kSide : 0);
        Step();
    }
    EXPECT_EQ(Book(0).m_GunTrigCnt, before.m_GunTrigCnt);
    EXPECT_EQ(PxUint64{Book(0).m_GunTrigPressTime}, PxUint64{before.m_GunTrigPressTime});
    EXPECT_EQ(Book(0).m_GunSubweaponBtnCnt, before.m_GunSubweaponBtnCnt);
    EXPECT_EQ(Book(0).m_StartButtonCnt, before.m_StartButtonCnt);
    EXPECT_EQ(ConfigMgr_GetTriggerDutyPullTime(0), 0u);
}

TEST_F(GunMgrCabinet, ClearingAStartPressLeavesTheCopiedRecord)
{
    Panel().SetSwitches(1, 0, kStart);
    Step();
    ASSERT_TRUE(GunMgr_GetStartPless(1, 0));
    GunMgr_ClearStartPress(1);
    EXPECT_FALSE(GunMgr_GetStartPless(1, 0));
    EXPECT_TRUE(GunMgr_GetStartPless(1, 1));
    EXPECT_TRUE(GunMgr_GetStartOn(1, 0));
    // Still held: no new edge next frame.
    Step();
    EXPECT_FALSE(GunMgr_GetStartPless(1, 1));
}

TEST_F(GunMgrCabinet, ResetWithoutStartKeepsAHeldStartFromMakingAnEdge)
{
    Aim(0, 1000, 1000);
    Panel().SetSwitches(0, 0, kStart | kTrigger);
    Step();
    GunMgr_Init(0, 0);
    for (PxUint8 org : {0, 1}) {
        PxUint8 x = 1, y = 1;
        GunMgr_GetGunTarget(&x, &y, 0, org);
        EXPECT_EQ(x + y, 0);
        EXPECT_FALSE(GunMgr_GetShotOn(0, org));
        EXPECT_TRUE(GunMgr_GetStartOn(0, org));
    }
    Step();
    EXPECT_FALSE(GunMgr_GetStartPless(0, 0));
    EXPECT_TRUE(GunMgr_GetShotPless(0, 0));
    GunMgr_Init(0, 1);
    Step();
    EXPECT_TRUE(GunMgr_GetStartPless(0, 0));
}

TEST_F(GunMgrCabinet, WithoutTheNodeTheRecordStaysClearedAndTheAimKept)
{
    Aim(0, 1000, 2000);
    Panel().SetSwitches(0, 0, kTrigger);
    Step();
    ASSERT_TRUE(GunMgr_GetShotOn(0, 0));
    s_jvsEnable = 0;   // JVS switched off: no arcade context, no node
    ASSERT_EQ(GunMgr_GetJvsNodeData(), nullptr);
    pGunMgr->Main();
#if PX_DEBUG
    // The debug menu's choice holds: the JVS record is cleared, no edges.
    EXPECT_EQ(pGunMgr->m_InputData[0].Kind, CGunMgr::KIND_JVS);
    EXPECT_EQ(pGunMgr->m_InputData[0].ShotX, 12);
    EXPECT_EQ(pGunMgr->m_InputData[0].ShotY, 128);
#else
    // The release configuration falls back at once: player 0 the mouse, player 1 the pad.
    EXPECT_EQ(pGunMgr->m_InputData[0].Kind, CGunMgr::KIND_MOUSE);
    EXPECT_EQ(pGunMgr->m_InputData[1].Kind, CGunMgr::KIND_PAD);
#endif
    EXPECT_FALSE(GunMgr_GetShotOn(0, 0));
    EXPECT_FALSE(GunMgr_GetShotPless(0, 0));
    EXPECT_FALSE(GunMgr_GetReloadOn(0, 0));
}

TEST_F(GunMgrCabinet, DemoModeRequestsAreTakenNextFrameAndImportDataIsKept)
{
    GunMgr_SetDemoMode(3);
    EXPECT_EQ(GunMgr_GetDemoMode(), 0);
    Step();
    EXPECT_EQ(GunMgr_GetDemoMode(), 3);
    EXPECT_EQ(pGunMgr->m_demomode_req, -1);
    EXPECT_EQ(GunMgr_DemoIdSelect(), -1);
    GunMgr_SetImportData(10, 20, 1, 0, 1, 0.5f);
    EXPECT_EQ(pGunMgr->m_ImportData.ShotX, 10);
    EXPECT_EQ(pGunMgr->m_ImportData.ShotY, 20);
    EXPECT_EQ(pGunMgr->m_ImportData.ReloadOn, 1);
    EXPECT_EQ(pGunMgr->m_ImportData.SwingRate, 0.5f);
    pGunMgr->Kill();
    m_system->ExecCleanUp();
    EXPECT_EQ(pGunMgr, nullptr);
    EXPECT_EQ(GunMgr_GetDemoMode(), -1);   // the facade answers without a manager again
}

// ---- recoil ------------------------------------------------------------------

class GunMgrRecoil : public GunMgrCabinet {
protected:
    void SetUp() override
    {
        GunMgrCabinet::SetUp();
        ConfigMgr_GetUserEepData()->p[0].GunReaction = 1;
        ConfigMgr_GetUserEepData()->p[1].GunReaction = 1;
        m_previous = PxClockSetSource(&m_fake);
    }
    void TearDown() override
    {
        PxClockSetSource(m_previous);
        GunMgrCabinet::TearDown();
    }
    // One frame at 60 a second; the solenoid outputs it sent.
    std::pair<bool, bool> Frame60()
    {
        m_fake.Advance(16666);
        pGunMgr->updateSolenoid();
        const PxUint32 word = JvsMgr_GetGeneralOutput1();
        return {(word & 4) != 0, (word & 8) != 0};
    }
    PxFakeClock m_fake;
    PxClockSource* m_previous = nullptr;
};

TEST_F(GunMgrRecoil, RunsTwoFramesOnTwoOffUntilStopped)
{
    GunMgr_StartSolenoid(SOLENOID_ID2);
    std::vector<bool> p2;
    for (int i = 0; i < 8; ++i) {
        const auto out = Frame60();
        EXPECT_FALSE(out.first);
        p2.push_back(out.second);
    }
    EXPECT_EQ(p2, (std::vector<bool>{1, 1, 0, 0, 1, 1, 0, 0}));
    GunMgr_StopSolenoid(SOLENOID_ID2);
    EXPECT_FALSE(Frame60().second);
}

TEST_F(GunMgrRecoil, ARunningRecoilKeepsItsPhase)
{
    GunMgr_StartSolenoid(SOLENOID_ID1);
    Frame60();
    Frame60();   // now in its off half
    GunMgr_StartSolenoid(SOLENOID_ID1);
    EXPECT_FALSE(Frame60().first);
    EXPECT_FALSE(Frame60().first);
    EXPECT_TRUE(Frame60().first);
}

TEST_F(GunMgrRecoil, TheOperatorsSettingOffStopsIt)
{
    GunMgr_StartSolenoid(SOLENOID_ID1);
    EXPECT_TRUE(Frame60().first);
    ConfigMgr_GetUserEepData()->p[0].GunReaction = 0;
    GunMgr_StartSolenoid(SOLENOID_ID1);
    EXPECT_FALSE(pGunMgr->m_solenoid_info[0].enable);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Frame60().first);
}

TEST_F(GunMgrRecoil, AResetStopsBothGuns)
{
    GunMgr_StartSolenoid(SOLENOID_ID1);
    GunMgr_StartSolenoid(SOLENOID_ID2);
    GunMgr_Init(1, 1);
    const auto out = Frame60();
    EXPECT_FALSE(out.first || out.second);
}

#if PX_DEBUG
using GunMgrCabinetDeathTest = GunMgrCabinet;

TEST_F(GunMgrCabinetDeathTest, ASecondManagerAnUnknownSourceOrSolenoidStop)
{
    EXPECT_DEATH({ dup2(2, 1); new_GunMgr(m_root); }, "ASSERT! \"pGunMgr == NULL\"");
    EXPECT_DEATH({ dup2(2, 1); g_1p_control_type = 7; pGunMgr->Main(); }, "ASSERT! \"0\"");
    EXPECT_DEATH({ dup2(2, 1); GunMgr_StartSolenoid(SOLENOID_MAX); }, "ASSERT! \"id < SOLENOID_MAX\"");
    EXPECT_DEATH({ dup2(2, 1); GunMgr_StopSolenoid(SOLENOID_MAX); }, "ASSERT! \"id < SOLENOID_MAX\"");
    EXPECT_DEATH(GunMgr_DemoDatSet(0, 0), "PxErrorTrap: Stop @ .*:[0-9]+");
    EXPECT_DEATH(pGunMgr->DemoRecPut(), "PxErrorTrap: Stop @ .*:[0-9]+");
}
#endif

// ---- pad ---------------------------------------------------------------------

struct GunMgrPad : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        ConfigMgr_Init(640, 480);
        m_system = std::make_unique<VlTaskSystem>();
        new_GunMgr(new VlTask(m_system.get()));
    }
    void TearDown() override
    {
        m_system.reset();
        ConfigMgr_Finish();
        GamePadFixture::TearDown();
    }
    std::unique_ptr<VlTaskSystem> m_system;
};

TEST_F(GunMgrPad, TheCursorStartsCentredAndItsEdgesStayOnTheGrid)
{
    EXPECT_EQ(pGunMgr->m_PadX, 320);
    EXPECT_EQ(pGunMgr->m_PadY, 240);
    const struct {
        PxSint32 x, y;
        PxUint8 shotX, shotY;
    } cases[] = {
        {320, 240, 128, 128}, {640, 480, 255, 255},   // the right and bottom edges: 255, not 0
        {639, 479, 255, 255}, {0, 0, 0, 0},           {900, -40, 255, 0},   // pushed past: held at the edges
    };
    for (const auto& c : cases) {
        pGunMgr->m_PadX = c.x;
        pGunMgr->m_PadY = c.y;
        Frame();
        pGunMgr->Main();
        PxUint8 x = 0, y = 0;
        GunMgr_GetGunTarget(&x, &y, 1, 0);   // player 1 reads the pad in both configurations
        EXPECT_EQ(x, c.shotX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.shotY) << c.x << "," << c.y;
    }
}

TEST_F(GunMgrPad, WithoutABoardPlayerOneFollowsTheMouseAndPlayerTwoThePad)
{
    Frame();
    pGunMgr->Main();
    EXPECT_EQ(pGunMgr->m_InputData[0].Kind, CGunMgr::KIND_MOUSE);
    EXPECT_EQ(pGunMgr->m_InputData[1].Kind, CGunMgr::KIND_PAD);
    // The left button fires player 1; the right one asks a reload and swings.
    Mouse(ButtonEvent(ButtonPress, Button1));
    Mouse(ButtonEvent(ButtonPress, Button3));
    Frame();
    pGunMgr->Main();
    EXPECT_TRUE(GunMgr_GetShotOn(0, 0));
    EXPECT_TRUE(GunMgr_GetShotPless(0, 0));
    EXPECT_TRUE(GunMgr_GetReloadOn(0, 0));
    EXPECT_TRUE(GunMgr_GetSwingOn(0, 0));
    EXPECT_TRUE(GunMgr_GetYSwingOn(0, 0));
    EXPECT_EQ(GunMgr_GetSwingRate(0, 0), 1.0f);
    EXPECT_FALSE(GunMgr_GetStartOn(0, 0));   // start needs all three
    EXPECT_FALSE(GunMgr_GetShotOn(1, 0));
    Frame();
    pGunMgr->Main();
    EXPECT_FALSE(GunMgr_GetSwingOn(0, 0));   // a swing is the press only
    EXPECT_EQ(GunMgr_GetSwingRate(0, 0), 1.0f);
}

#if PX_DEBUG
TEST_F(GunMgrPad, RandomInputStaysOnTheGridAndFiresMostFrames)
{
    g_1p_control_type = CGunMgr::KIND_RANDOM;
    int shots = 0, swings = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        pGunMgr->Main();
        const CGunMgr::INPUT_SET& in = pGunMgr->Input(0, 0);
        EXPECT_LT(in.ShotX, 255);
        EXPECT_LT(in.ShotY, 255);
        shots += in.ShotOn;
        if (in.Swing) {
            ++swings;
            EXPECT_LT(in.SwingRate, 0.7f);
        }
    }
    EXPECT_GT(shots, 850);
    EXPECT_LT(shots, 950);
    EXPECT_GT(swings, 20);
    EXPECT_LT(swings, 90);
}
#endif

#if PX_DEBUG
// A key log of a run, replayed: the same records frame by frame, from the file
// instead of the guns, and only in stage frames outside hold mode.
TEST_F(GunMgrCabinet, AKeyLogReplaysTheSameGunInputFrameByFrame)
{
    char tmpl[] = "/tmp/keylogXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl, previous = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "replay");
    std::filesystem::current_path(dir);
    static PxSint32 s_state = 4;
    GunMgr_SetGameModeQuery([] { return s_state; });
    auto options = [](const char* option) {
        std::string args[] = {"shooter", option};
        char* argv[] = {args[0].data(), args[1].data()};
        ExecOpt_Clear();
        testing::internal::CaptureStderr();
        ExecOpt_Init(2, argv);
        testing::internal::GetCapturedStderr();
    };

    options("-KEYLOG");
    pGunMgr->m_replay.recordInit();
    g_1p_control_type = g_2p_control_type = CGunMgr::KIND_RANDOM;
    std::vector<CGunMgr::INPUT_SET> recorded;
    for (int frame = 0; frame < 12; ++frame) {
        s_state = frame == 5 ? 1 : 4;   // one frame in the stage selection: not logged
        Step();
        if (s_state == 4) recorded.insert(recorded.end(), {pGunMgr->m_InputData[0], pGunMgr->m_InputData[1]});
    }
    ASSERT_EQ(std::filesystem::file_size(pGunMgr->m_replay.fileName()), 11u * 2 * 57);
    std::filesystem::rename(pGunMgr->m_replay.fileName(), "replay/replay.dat");

    options("-REPLAY");
    pGunMgr->m_replay = Replay();
    ASSERT_TRUE(pGunMgr->m_replay.playInit());
    g_1p_control_type = g_2p_control_type = CGunMgr::KIND_JVS;   // the guns would read other values
    Aim(0, 2000, 2000);
    s_state = 4;
    for (size_t frame = 0; frame < recorded.size() / 2; ++frame) {
        Step();
        for (int pid = 0; pid < 2; ++pid) {
            const CGunMgr::INPUT_SET& want = recorded[2 * frame + size_t(pid)];
            const CGunMgr::INPUT_SET& got = pGunMgr->m_InputData[pid];
            EXPECT_EQ(std::memcmp(&want, &got, offsetof(CGunMgr::INPUT_SET, ShotOn) - 2), 0) << frame;
            EXPECT_EQ(std::memcmp(&want.ShotOn, &got.ShotOn, sizeof want - offsetof(CGunMgr::INPUT_SET, ShotOn)), 0)
                << frame;
            EXPECT_EQ(GunMgr_GetShotOn(PxUint8(pid), 0), want.ShotOn) << frame;
        }
    }
    // The end rewinds the replay: the first frame is next again.
    EXPECT_FALSE(pGunMgr->m_replay.isEnd());
    EXPECT_EQ(pGunMgr->m_replay.getInputData(1).ShotX, recorded[1].ShotX);

    ExecOpt_Clear();
    GunMgr_SetGameModeQuery(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

// Under replay the players still start the game at the cabinet: outside the
// stage, and in its hold frames, the guns are read and the file stands still.
TEST_F(GunMgrCabinet, AReplayReadsTheGunsOutsideTheStageFramesAndKeepsItsPlace)
{
    char tmpl[] = "/tmp/replayXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl, previous = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "replay");
    std::filesystem::current_path(dir);
    {
        // Two frames: player 1 aims at (10, 20) holding the trigger, then at (30, 40).
        FILE* f = std::fopen("replay/replay.dat", "wb");
        ASSERT_NE(f, nullptr);
        for (PxUint8 frame = 0; frame < 2; ++frame) {
            for (PxUint8 pid = 0; pid < 2; ++pid) {
                InputData in{};
                in.Kind = CGunMgr::KIND_JVS;
                in.ShotX = PxUint8(pid == 0 ? 10 + 20 * frame : 0);
                in.ShotY = PxUint8(pid == 0 ? 20 + 20 * frame : 0);
                in.ShotOn = pid == 0 && frame == 0;
                PxUint8 record[REPLAY_RECORD_SIZE];
                ReplayEncode(frame, pid, in, record);
                ASSERT_EQ(std::fwrite(record, 1, sizeof record, f), sizeof record);
            }
        }
        std::fclose(f);
    }
    static PxSint32 s_state = -1;
    static PxBool s_hold = 0;
    GunMgr_SetGameModeQuery([] { return s_state; });
    KalvretPlayerMgrFuncs players{};
    players.isHoldMode = [] { return s_hold; };
    KalvretSetPlayerMgrFuncs(&players);
    std::string args[] = {"shooter", "-REPLAY"};
    char* argv[] = {args[0].data(), args[1].data()};
    ExecOpt_Clear();
    testing::internal::CaptureStderr();
    ExecOpt_Init(2, argv);
    testing::internal::GetCapturedStderr();
    pGunMgr->m_replay = Replay();
    ASSERT_TRUE(pGunMgr->m_replay.playInit());

    // The attract loop (no game manager): START at the cabinet starts the game.
    Aim(0, 2000, 2000);
    Panel().SetSwitches(0, 0, kStart);
    Step();
    EXPECT_TRUE(GunMgr_GetStartPless(0, 0));
    Panel().SetSwitches(0, 0, 0);
    // The stage selection and a hold frame of the stage: the guns again.
    for (const auto& [state, hold] : {std::pair{1, PxBool(0)}, std::pair{4, PxBool(1)}}) {
        s_state = state;
        s_hold = hold;
        Panel().SetSwitches(0, 0, kTrigger);
        Step();
        EXPECT_TRUE(GunMgr_GetShotOn(0, 0)) << state;
        EXPECT_EQ(pGunMgr->m_replay.frameCount(), 0u) << state;
        Panel().SetSwitches(0, 0, 0);
        Step();
    }
    // The stage frames: the file's records in order, the gun left alone.
    s_hold = 0;
    Panel().SetSwitches(0, 0, kTrigger);
    PxUint8 x = 0, y = 0;
    Step();
    GunMgr_GetGunTarget(&x, &y, 0, 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(GunMgr_GetShotOn(0, 0));
    Step();
    GunMgr_GetGunTarget(&x, &y, 0, 0);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_FALSE(GunMgr_GetShotOn(0, 0));
    // The end of the file was reached: it is read again from its start.
    EXPECT_EQ(pGunMgr->m_replay.frameCount(), 2u);
    EXPECT_EQ(pGunMgr->m_replay.getInputData(0).ShotX, 10);

    KalvretSetPlayerMgrFuncs(nullptr);
    ExecOpt_Clear();
    GunMgr_SetGameModeQuery(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace

#if PX_DEBUG
namespace {
std::vector<std::string> g_gunMenu;

const char* Target(const PxSint32* v)
{
    const struct {
        const PxSint32* v;
        const char* name;
    } known[] = {{&g_1p_control_type, "1p type"}, {&g_2p_control_type, "2p type"}, {&g_1p_offsetx, "1p x"},
                 {&g_1p_offsety, "1p y"},         {&g_2p_offsetx, "2p x"},         {&g_2p_offsety, "2p y"}};
    for (const auto& k : known)
        if (k.v == v) return k.name;
    return "?";
}

const GunMgrDebugMenu kRecordingGunMenu = {
    [](const char* path, const char* item, PxSint32* target, PxSint32 value) {
        g_gunMenu.push_back(std::string(path) + "|" + item + " = " + std::to_string(value) + " into " + Target(target));
    },
    [](const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper, const char* format,
       void (*)(void*), void*) {
        g_gunMenu.push_back(std::string(path) + "|" + item + " " + std::to_string(lower) + ".." +
                            std::to_string(upper) + " \"" + format + "\" " + Target(value));
    },
    [](const char* path, const char* item) {
        g_gunMenu.push_back(std::string("delete ") + path + (item ? std::string("|") + item : std::string()));
    },
};
}  // namespace

// The debug menu "GunMgr": each player's source and the mouse aim's offsets,
// registered by the manager and deleted with it.
TEST(GunMgrMenu, EachPlayerChoosesItsSourceAndOffsetsAndTheMenuLeavesWithTheManager)
{
    g_gunMenu.clear();
    GunMgr_SetDebugMenu(&kRecordingGunMenu);
    auto system = std::make_unique<VlTaskSystem>();
    new_GunMgr(new VlTask(system.get()));
    const std::vector<std::string> registered = g_gunMenu;
    system.reset();
    GunMgr_SetDebugMenu(nullptr);
    std::vector<std::string> want;
    for (const char* p : {"1p", "2p"}) {
        const std::string path = std::string("GunMgr|") + p + " control";
        const char* kinds[] = {"gun", "mouse", "pad", "rand"};
        for (int k = 0; k < 4; ++k) want.push_back(path + "|" + kinds[k] + " = " + std::to_string(k) + " into " + p + " type");
        want.push_back(path + "|adjust|xpos -255..255 \"%2d\" " + p + " x");
        want.push_back(path + "|adjust|ypos -255..255 \"%2d\" " + p + " y");
    }
    EXPECT_EQ(registered, want);
    ASSERT_EQ(g_gunMenu.size(), want.size() + 1);
    EXPECT_EQ(g_gunMenu.back(), "delete GunMgr");
    EXPECT_EQ(g_1p_control_type, CGunMgr::KIND_MOUSE);   // the manager's start: mouse and pad
    EXPECT_EQ(g_2p_control_type, CGunMgr::KIND_PAD);
}
#endif

// ---- global task ---------------------------------------------------------------

namespace {
PxUint32 s_testModeRun = 0;
const JvsMgrAppHooks kRunHooks = {nullptr, nullptr, nullptr, [] { return s_testModeRun; }};

// In a child process (the registration stays for the program's life): 1
// when the controller made the manager among its global tasks, 0 when not.
[[noreturn]] void ExitWithGunMgrMade(PxUint32 testModeRun)
{
    s_testModeRun = testModeRun;
    JvsMgr_SetAppHooks(&kRunHooks);
    GunMgr_RegisterGlobalTask();
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, nullptr);
    VlTaskSystem tasks;
    new CModeCtrl(&tasks, MainModeInitFuncTbl, MAINMODE_TESTMODE);
    std::_Exit(pGunMgr ? 1 : 0);
}
}  // namespace

// The gun manager lives with the mode controller, except in a run of the
// test mode alone, whose screens read the guns themselves.
TEST(GunMgrGlobalTask, MadeWithTheControllerButNotInATestModeRun)
{
    EXPECT_EXIT(ExitWithGunMgrMade(0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(ExitWithGunMgrMade(1), ::testing::ExitedWithCode(0), "");
}
