// The game camera of a stage: the route's camera written into slot 5 each
// frame of a generated route, seen through the camera controller (mode 0 and
// its recoil, mode 1 holding a pose while the route goes on), and the
// aim-following offset over it following the players' guns.
#include "AppDebugMenu.h"
#include "BankDrive.h"
#include "BriTestSupport.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvSystemRunning.h"
#include "FrameRateMgr.h"
#include "GunMgr.h"
#include "JobMgr.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "OlvWriter.h"
#include "PauseMgr.h"
#include "PxFileServer.h"
#include "PxMath.h"
#include "PxTimer.h"
#include "mode/GameCamera.h"
#include "mode/KalvretStage.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#if PX_DEBUG
#include "DebugMenu.h"
#include "ExecOpt.h"
#endif
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

namespace Res = Kalvret::NativeData::Resource;

// ---- the players' guns, as the gun and player managers would answer ----
struct Gun {
    PxUint8 x = 128, y = 128;
    bool reload = false;
    bool inPlay = false;
};
Gun g_guns[2];
GunMgrFuncs Guns()
{
    GunMgrFuncs f{};
    f.getGunTarget = [](PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8) {
        *x = g_guns[pid].x;
        *y = g_guns[pid].y;
    };
    f.getReloadOn = [](PxUint8 pid, PxUint8) { return PxBool(g_guns[pid].reload); };
    return f;
}
const GunMgrFuncs kGuns = Guns();
const KalvretPlayerMgrFuncs kPlayers = {nullptr, nullptr, nullptr, nullptr,
                                        [](PxSint32 pid, PxBool) { return PxBool(g_guns[pid].inPlay); }};

// The aim offset of a gun reading as the offset uses it: 0..1 across the screen.
float AimX(PxUint8 x) { return float(x) / 255.0f - 0.5f; }
float AimY(PxUint8 y) { return 0.5f - float(y) / 255.0f; }

void ExpectNear(const PxVector& got, const PxVector& want, float tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// ---- the offset alone, over a camera looking along -Z from the origin ----
class CamTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        GunMgr_SetFuncs(&kGuns);
        KalvretSetPlayerMgrFuncs(&kPlayers);
        for (Gun& g : g_guns) g = Gun{};
        // Players out of play forget their aim: the memory starts clear.
        tracking_.ModulateTargetVector(&camera_);
        Place();
    }
    void TearDown() override
    {
        GunMgr_SetFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        PxClockSetSource(previousClock_);
    }
    void Place()
    {
        const PxVector eye(0, 0, 0), target(0, 0, -10);
        camera_.SetPosition(&eye);
        camera_.SetTarget(&target);
        camera_.SetUpVector(0, 1, 0);
    }
    // One frame: the route's camera, then the offset; the target it leaves.
    PxVector Frame()
    {
        clock_.Advance(16666);
        Place();
        tracking_.ModulateTargetVector(&camera_);
        return *camera_.GetTarget();
    }

    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    DvSystemRunning render_;
    DvCamera camera_;
    CGameCamTracking tracking_;
};

TEST_F(CamTrackingTest, AtTheStartOfAPlayTheTargetIsTheRoutes)
{
    g_guns[0] = {255, 0, false, true};
    for (int k = 0; k < 5; ++k) ExpectNear(Frame(), PxVector(0, 0, -10), 0.0f);
    EXPECT_EQ(tracking_.GetCameraGunTrakingArea(), 0.0f);
}

// Tracking 1 and no sway: the offset is the averaged aim offset times the area.
TEST_F(CamTrackingTest, WithFullTrackingTheOffsetIsTheAveragedAimTimesTheArea)
{
    tracking_.SetCameraGunTrakingFactor(1.0f);
    tracking_.SetCameraGunTrakingArea(2.0f);
    g_guns[0] = {255, 0, false, true};
    ExpectNear(Frame(), PxVector(2 * AimX(255), 2 * AimY(0), -10), 1e-5f);
    g_guns[1] = {51, 204, false, true};
    ExpectNear(Frame(), PxVector(AimX(255) + AimX(51), AimY(0) + AimY(204), -10), 1e-5f);
    // The camera's own axes: looking along +X, its right is +Z.
    const PxVector eye(0, 0, 0), along(10, 0, 0);
    camera_.SetPosition(&eye);
    camera_.SetTarget(&along);
    tracking_.ModulateTargetVector(&camera_);
    const PxVector t = *camera_.GetTarget();
    EXPECT_NEAR(t.z, AimX(255) + AimX(51), 1e-5f);
    EXPECT_NEAR(t.y, AimY(0) + AimY(204), 1e-5f);
    EXPECT_NEAR(t.x, 10.0f, 1e-5f);
}

// A factor below 1 moves the offset that share of the remaining distance each
// frame, so the view trails a moving gun.
TEST_F(CamTrackingTest, TheOffsetFollowsAMovingGun)
{
    tracking_.SetCameraGunTrakingFactor(0.25f);
    tracking_.SetCameraGunTrakingArea(4.0f);
    g_guns[0].inPlay = true;
    float dx = 0.0f, dy = 0.0f;
    for (int k = 0; k < 40; ++k) {
        g_guns[0].x = PxUint8(100 + 3 * k);
        g_guns[0].y = PxUint8(200 - 4 * k);
        const PxVector t = Frame();
        dx += (4.0f * AimX(g_guns[0].x) - dx) * 0.25f;
        dy += (4.0f * AimY(g_guns[0].y) - dy) * 0.25f;
        EXPECT_NEAR(t.x, dx, 1e-5f) << k;
        EXPECT_NEAR(t.y, dy, 1e-5f) << k;
    }
    EXPECT_GT(dx, 0.5f);   // it moved right and up with the gun
    EXPECT_GT(dy, 0.5f);
}

// Off the screen (reloading) the last aim still pulls; leaving play stops at
// once; with nobody in play only the sway is left.
TEST_F(CamTrackingTest, AReloadingPlayerKeepsPullingAndAPlayerLeavingStopsAtOnce)
{
    tracking_.SetCameraGunTrakingFactor(1.0f);
    tracking_.SetCameraGunTrakingArea(1.0f);
    g_guns[0] = {200, 50, false, true};
    Frame();
    g_guns[0] = {0, 255, true, true};   // aimed off the screen
    ExpectNear(Frame(), PxVector(AimX(200), AimY(50), -10), 1e-5f);
    g_guns[0].inPlay = false;
    ExpectNear(Frame(), PxVector(0, 0, -10), 1e-6f);
    g_guns[0] = {0, 255, true, true};   // back in play, still off the screen: the memory was cleared
    ExpectNear(Frame(), PxVector(0, 0, -10), 1e-6f);

    g_guns[0].inPlay = false;
    tracking_.SetCameraBodyPitchFactor(0.5f);
    const PxVector t = Frame();
    const PxUint64 ms = PxTimerCountToMilli(PxTimerGetCount());
    EXPECT_NEAR(t.x, std::sin(float(ms * 5u) / 2500.0f) * 0.5f, 1e-5f);
    EXPECT_NEAR(t.y, std::cos(float(ms * 6u) / 2500.0f) * 0.5f, 1e-5f);
}

// A stage script's factor that is no number, or a tracking factor that is no
// share of the distance (above 1 each frame overshoots further), is refused:
// the previous factor stays and the target keeps following the guns.
TEST_F(CamTrackingTest, FactorsThatAreNoNumberOrNoShareAreRefused)
{
    const float nan = std::nanf(""), inf = INFINITY;
    using Setter = void (CGameCamTracking::*)(float);
    using Getter = float (CGameCamTracking::*)() const;
    struct Case {
        const char* what;
        Setter set;
        Getter get;
        float value;
    };
    const Case cases[] = {
        {"factor NaN", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor, nan},
        {"factor inf", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor, inf},
        {"factor -inf", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor, -inf},
        {"factor 3", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor, 3.0f},
        {"factor 1.5", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor, 1.5f},
        {"area NaN", &CGameCamTracking::SetCameraGunTrakingArea, &CGameCamTracking::GetCameraGunTrakingArea, nan},
        {"area inf", &CGameCamTracking::SetCameraGunTrakingArea, &CGameCamTracking::GetCameraGunTrakingArea, inf},
        {"factor 3e38", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor, 3e38f},
        {"factor 1e39", &CGameCamTracking::SetCameraGunTrakingFactor, &CGameCamTracking::GetCameraGunTrakingFactor,
         float(1e39)},
        {"area -inf", &CGameCamTracking::SetCameraGunTrakingArea, &CGameCamTracking::GetCameraGunTrakingArea, -inf},
        {"pitch NaN", &CGameCamTracking::SetCameraBodyPitchFactor, &CGameCamTracking::GetCameraBodyPitchFactor, nan},
        {"pitch -inf", &CGameCamTracking::SetCameraBodyPitchFactor, &CGameCamTracking::GetCameraBodyPitchFactor, -inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameCamTracking tracking;
        tracking.SetCameraGunTrakingFactor(0.5f);
        tracking.SetCameraGunTrakingArea(2.0f);
        tracking.SetCameraBodyPitchFactor(0.0f);
        const float before = (tracking.*c.get)();
        (tracking.*c.set)(c.value);
        EXPECT_EQ((tracking.*c.get)(), before);
        g_guns[0] = {255, 0, false, true};
        PxVector t;
        for (int k = 0; k < 60; ++k) {
            clock_.Advance(16666);
            Place();
            tracking.ModulateTargetVector(&camera_);
            t = *camera_.GetTarget();
            ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << k;
        }
        ExpectNear(t, PxVector(2 * AimX(255), 2 * AimY(0), -10), 1e-4f);
    }
}

// Factors at zero's two signs and a denormal are ordinary factors: taken.
TEST_F(CamTrackingTest, FactorsAtZerosSignsAndDenormalsAreTaken)
{
    for (const float v : {-0.0f, 0.0f, std::numeric_limits<float>::denorm_min()}) {
        CGameCamTracking tracking;
        tracking.SetCameraGunTrakingFactor(0.5f);
        tracking.SetCameraGunTrakingFactor(v);
        tracking.SetCameraGunTrakingArea(v);
        tracking.SetCameraBodyPitchFactor(v);
        EXPECT_EQ(tracking.GetCameraGunTrakingFactor(), v);
        EXPECT_EQ(tracking.GetCameraGunTrakingArea(), v);
        EXPECT_EQ(tracking.GetCameraBodyPitchFactor(), v);
        g_guns[0] = {255, 0, false, true};
        Place();
        tracking.ModulateTargetVector(&camera_);
        ExpectNear(*camera_.GetTarget(), PxVector(0, 0, -10), 1e-6f);   // the route's target
    }
}

// Factors at the float range's ends whose sum overflows leave the offset as it
// was, never an infinity that turns into NaN for the rest of the play.
TEST_F(CamTrackingTest, AnOffsetThatWouldOverflowKeepsItsLastValue)
{
    tracking_.SetCameraGunTrakingFactor(1.0f);
    tracking_.SetCameraGunTrakingArea(3e38f);
    tracking_.SetCameraBodyPitchFactor(3e38f);
    g_guns[0] = {255, 0, false, true};
    g_guns[1] = {255, 0, false, true};
    for (int k = 0; k < 30; ++k) {
        const PxVector t = Frame();
        ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << k;
        ASSERT_TRUE(std::isfinite(tracking_.GetTargetDispVec().x) && std::isfinite(tracking_.GetTargetDispVec().y))
            << k;
    }
    // Back to ordinary factors the view follows the guns again (the first
    // step cancels the huge offset, the second lands on the aim).
    tracking_.SetCameraGunTrakingArea(1.0f);
    tracking_.SetCameraBodyPitchFactor(0.0f);
    Frame();
    ExpectNear(Frame(), PxVector(AimX(255), AimY(0), -10), 1e-4f);
}


// The sway keeps its smooth path however long the program has run: after
// a day and a half the timer's milliseconds times 5 no longer fit a float,
// which would hold the sway for a frame and then jump it by two.
TEST_F(CamTrackingTest, TheSwayStaysSmoothAfterDaysOfUptime)
{
    tracking_.SetCameraGunTrakingFactor(1.0f);
    tracking_.SetCameraBodyPitchFactor(1.0f);
    const double kTurn = 6.283185307179586;
    for (const PxUint64 hours : {0u, 40u, 24u * 30u}) {
        SCOPED_TRACE(hours);
        clock_.now = hours * 3600u * 1000000u + 1u;
        for (int k = 0; k < 8; ++k) {
            const PxVector t = Frame();
            const PxUint64 ms = PxTimerCountToMilli(PxTimerGetCount());
            EXPECT_NEAR(t.x, std::sin(std::fmod(double(ms * 5u) / 2500.0, kTurn)), 2e-5) << k;
            EXPECT_NEAR(t.y, std::cos(std::fmod(double(ms * 6u) / 2500.0, kTurn)), 2e-5) << k;
        }
    }
}
#if PX_DEBUG
// While a replay is recorded or played back the camera stays the route's, so
// that the recorded frames see the same view as the replayed ones.
TEST_F(CamTrackingTest, WhileAReplayIsRecordedOrPlayedTheTargetIsTheRoutes)
{
    tracking_.SetCameraGunTrakingFactor(1.0f);
    tracking_.SetCameraGunTrakingArea(2.0f);
    tracking_.SetCameraBodyPitchFactor(0.5f);
    g_guns[0] = {255, 0, false, true};
    for (const char* option : {"-REPLAY", "-KEYLOG"}) {
        SCOPED_TRACE(option);
        char program[] = "shooter";
        std::string name = option;
        char* argv[] = {program, name.data()};
        testing::internal::CaptureStderr();
        ExecOpt_Init(2, argv);
        testing::internal::GetCapturedStderr();
        for (int k = 0; k < 3; ++k) ExpectNear(Frame(), PxVector(0, 0, -10), 0.0f);
        ExecOpt_Clear();
    }
    // Without the options the same factors lean the view.
    EXPECT_GT(Frame().x, 0.4f);   // 2 x 0.498 of aim, the sway at most 0.5 against it
}

TEST(CamTrackingDeathTest, ANegativeFactorStops)
{
    CGameCamTracking tracking;
    EXPECT_DEATH((dup2(2, 1), tracking.SetCameraGunTrakingFactor(-0.5f)), "value >= 0");
    EXPECT_DEATH((dup2(2, 1), tracking.SetCameraGunTrakingArea(-1.0f)), "value >= 0");
    EXPECT_DEATH((dup2(2, 1), tracking.SetCameraBodyPitchFactor(-2.0f)), "value >= 0");
}
#endif

// ---- the stage's camera through the controller over a generated route ----
constexpr float kRouteLength = 30.0f;
constexpr uint32_t kRouteFrames = 100;

class StageFrame : public VlTask {
public:
    StageFrame(VlTaskSystem* system, morven::KalvretStage& stage, CGameCamTracking& tracking)
        : VlTask(system), stage_(stage), tracking_(tracking)
    {
    }
    // The game manager's loop step: the stage, then its camera.
    void Main() override
    {
        stage_.routePlayer().Update();
        GameStageCamera(stage_, &tracking_);
    }

private:
    morven::KalvretStage& stage_;
    CGameCamTracking& tracking_;
};

class GameCameraTest : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        drive_ = std::make_unique<BankDrive>("gamecam");
        ASSERT_TRUE(drive_->Ok());
        PxTimerSystemInitialize(nullptr);
        ASSERT_TRUE(render_.Ok());
        std::filesystem::create_directories(drive_->Dir() / "kalvret");
        OlvStage st;
        st.routes.push_back(OlvOneCurveRoute(OlvStraightCurve(0, 3, 0, 0, 3, kRouteLength), kRouteLength, kRouteFrames,
                                             OlvLensKey(45, 1.5f, 0.5f, 900)));
        ASSERT_TRUE(OlvWriteFiles(st, (drive_->Dir() / "kalvret/route.olvbin").string()));
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (drive_->Dir().string() + "/").c_str(),
                                       PXFS_TYPE_STDIO));
        JobMgr_Init();
        CamMgrInit();
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.InitLevel();
        GunMgr_SetFuncs(&kGuns);
        KalvretSetPlayerMgrFuncs(&kPlayers);
        for (Gun& g : g_guns) g = Gun{};
        stage_.init("none.bribin", 1);
        stage_.loadOlv("kalvret/route.olvbin");
        stage_.setOlv("kalvret/route.olvbin");
        system_ = std::make_unique<VlTaskSystem>();
        new_CamCtrlMgr(new StageFrame(system_.get(), stage_, tracking_));
        ASSERT_NE(pCamCtrlMgr, nullptr);
        CamCtrlMgr_SetCamCtrlMode(CAMCTRL_SLEEP, 0, 10.0f);
    }
    void TearDown() override
    {
        system_.reset();
        stage_.cleanUp();
        morven::g_pKalvretStage = nullptr;
        GunMgr_SetFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        FrameRateMgr_Finish();
        CamMgrExit();
        JobMgr_Finish();
        drive_.reset();
        BriTest::TearDown();
    }
    void Frame()
    {
        drive_->Clock().Advance(16666);
        FrameRateMgr_ExecServer();
        system_->ExecMain();
    }
    // What the route alone makes of the present route frame.
    void RouteCamera(DvCamera* ref) const { stage_.getKalvretCamera(ref); }
    static DvCamera* Game() { return CamMgr_GetCameraPtr(5); }

    std::unique_ptr<BankDrive> drive_;
    DvSystemRunning render_;
    morven::KalvretStage stage_;
    CGameCamTracking tracking_;
    std::unique_ptr<VlTaskSystem> system_;
};

// In mode 0 the game camera is the route's: eye along the curve (its z
// flipped), target one unit ahead, the route's lens; a recoil turns it for six
// frames. Mode 1 then holds the pose of its frame while the route moves on,
// with the route's lens; mode 0 follows the route again.
TEST_F(GameCameraTest, TheControllerSeesTheRouteCameraAndPlacesItsModesOverIt)
{
    DvCamera ref;
    float lastZ = 0.0f;
    for (int f = 1; f <= 20; ++f) {
        Frame();
        RouteCamera(&ref);
        ASSERT_EQ(stage_.getRouteFrame(), PxUint32(f));
        const PxVector eye = *Game()->GetPosition();
        ExpectNear(eye, *ref.GetPosition(), 0.0f);
        ExpectNear(*Game()->GetTarget(), eye + PxVector(0, 0, -1), 1e-5f);
        ExpectNear(*Game()->GetUpVector(), PxVector(0, 1, 0), 1e-5f);
        EXPECT_NEAR(eye.y, 3.0f, 1e-5f);
        EXPECT_LT(eye.z, lastZ);   // on along the curve, z flipped
        lastZ = eye.z;
        EXPECT_EQ(Game()->GetQNFovy(), PxDegAng(45.0f));
        EXPECT_FLOAT_EQ(Game()->GetQNAspect(), 1.5f);
        EXPECT_FLOAT_EQ(Game()->GetQNZNear(), 0.5f);
        EXPECT_FLOAT_EQ(Game()->GetQNZFar(), 900.0f);
    }

    CamCtrlMgr_SetRecoil(1.0f);
    const PxAngle yaw = pCamCtrlMgr->GetMainWork().m_Recoil.roty;
    const PxAngle pitches[6] = {-128, -106, -85, -64, -42, -21};
    for (int k = 0; k < 6; ++k) {
        Frame();
        RouteCamera(&ref);
        ref.RotateX(pitches[k]);
        ref.RotateY(PxAngle(PxFloat32(yaw) * PxFloat32(6 - k) / 6.0f));
        ExpectNear(*Game()->GetTarget(), *ref.GetTarget(), 1e-4f);
        ExpectNear(*Game()->GetPosition(), *ref.GetPosition(), 0.0f);
    }

    Frame();   // the recoil is over: the plain route camera
    ASSERT_EQ(CamCtrlMgr_SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f), 1);
    const PxVector held = *Game()->GetPosition();
    for (int k = 0; k < 10; ++k) {
        Frame();
        ExpectNear(*Game()->GetPosition(), held, 1e-5f);
        ExpectNear(*Game()->GetTarget(), held + PxVector(0, 0, -50), 1e-3f);
        EXPECT_EQ(Game()->GetQNFovy(), PxDegAng(45.0f));
    }
    RouteCamera(&ref);
    EXPECT_LT(ref.GetPosition()->z, held.z - 1.0f);   // the route went on without it

    CamCtrlMgr_SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Frame();
    RouteCamera(&ref);
    ExpectNear(*Game()->GetPosition(), *ref.GetPosition(), 0.0f);
}

// The aim offset leans the route's target toward a player's moving gun.
TEST_F(GameCameraTest, TheRouteTargetLeansTowardAMovingGun)
{
    tracking_.SetCameraGunTrakingFactor(0.5f);
    tracking_.SetCameraGunTrakingArea(1.0f);
    g_guns[1].inPlay = true;
    DvCamera ref;
    float dx = 0.0f, dy = 0.0f;
    for (int k = 0; k < 30; ++k) {
        g_guns[1].x = PxUint8(8 * k);
        g_guns[1].y = PxUint8(255 - 8 * k);
        Frame();
        dx += (AimX(g_guns[1].x) - dx) * 0.5f;
        dy += (AimY(g_guns[1].y) - dy) * 0.5f;
        RouteCamera(&ref);
        ExpectNear(*Game()->GetTarget(), *ref.GetTarget() + PxVector(dx, dy, 0), 1e-4f);
        ExpectNear(*Game()->GetPosition(), *ref.GetPosition(), 0.0f);
    }
}

}  // namespace

#if PX_DEBUG
TEST_F(GameCameraTest, TheDebugMenuReachesTheControllerThroughTheProgramsRegistration)
{
    DebugMenuInit();
    AppRegisterDebugMenus();
    // A held adjuster suspends the controller's manual control.
    DebugMenuManualCtrlSuspend(1);
    EXPECT_TRUE(pCamCtrlMgr->IsManualCtrlSuspended());
    DebugMenuManualCtrlSuspend(0);
    EXPECT_FALSE(pCamCtrlMgr->IsManualCtrlSuspended());
    AppUnregisterDebugMenus();
    DebugMenuManualCtrlSuspend(1);   // no registration: nothing suspended
    EXPECT_FALSE(pCamCtrlMgr->IsManualCtrlSuspended());
    DebugMenuDestroy();
}
#endif
