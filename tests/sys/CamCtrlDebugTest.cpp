// The camera controller's debug tools, driven through the framework's input
// servers: the menu's items registered through the seam, the mode mirror and
// the start pose, the mouse cameras while paused and while suspended, the
// menu commands, the logged mode changes, the text display and the switch
// that keeps the scene runtime's camera off.
#include "CamCtrlFixture.h"

#if PX_DEBUG
#include "DvEnv.h"
#include "PxCaptureOutput.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "SysRenderPass.h"
#include "io/GamePadFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace camtest;

namespace {

// The items the controller registers, as "path/item".
std::vector<std::string> g_items;
std::vector<std::string> g_removed;
PxBool g_menuOpen = 0;

const CamCtrlMgrDebugMenu kRecordingMenu = {
    [](const char* p, const char* i, PxSint32*) { g_items.push_back(std::string(p) + "/" + i); },
    [](const char* p, const char* i, PxSint32*, PxSint32) { g_items.push_back(std::string(p) + "/" + i); },
    [](const char* p, const char* i, PxSint32*, PxSint32, PxSint32, const char*, void (*)(void*), void*) {
        g_items.push_back(std::string(p) + "/" + i);
    },
    [](const char* p, const char* i, PxUint16*, PxUint16, PxUint16, PxUint16, const char*, void (*)(void*), void*) {
        g_items.push_back(std::string(p) + "/" + i);
    },
    [](const char* p, const char* i, PxFloat32*, PxFloat32, PxFloat32, PxFloat32, const char*, void (*)(void*),
       void*) { g_items.push_back(std::string(p) + "/" + i); },
    [](const char* p, const char* i, void (*)(void*), void*) { g_items.push_back(std::string(p) + "/" + i); },
    [](const char* p, const char* i) { g_removed.push_back(std::string(p) + "/" + (i ? i : "*")); },
    [] { return g_menuOpen; },
};

class CamCtrlDebugTest : public CamCtrlFixture {
protected:
    void SetUp() override
    {
        CamCtrlFixture::SetUp();
        GamePadFixture::PxJoystickNone();
        ASSERT_TRUE(PxPadServerInitLibrary());
        ASSERT_TRUE(PxPadServerInit());
        ASSERT_TRUE(PxKeybdServerInitLibrary(1));
        ASSERT_TRUE(PxKeybdServerInit());
        ASSERT_TRUE(PxMouseServerInitLibrary(1));
        ASSERT_TRUE(PxMouseServerInit());
        PadInit();
        for (int i = 0; i < 3; ++i) Input();   // past the pads' re-creation
        g_items.clear();
        g_removed.clear();
        g_menuOpen = 0;
    }
    void TearDown() override
    {
        CamCtrlMgr_SetDebugMenu(nullptr);
        g_CamCtrlMgr_DebugDisp = 0;
        g_CamCtrlMgr_DebugPrint = 0;
        g_CamCtrlMgr_DebugCtrlPad2 = 0;
        g_IgnoreQmkCamera = 0;
        CamCtrlFixture::TearDown();
        PadExit();
        PxMouseServerFinish();
        PxKeybdServerFinish();
        PxPadServerFinish();
        PxJoystickSetOpenFunc(nullptr);
    }
    static void Input()
    {
        PxPadServerExecute();
        PxMouseServerExecute();
        PxKeybdServerExecute();
        PadUpdate();
    }
    // One frame with the mouse moved to (x, y) and the given X buttons held.
    void MouseFrame(int x, int y, std::initializer_list<unsigned> held = {})
    {
        for (unsigned b : {1u, 2u, 3u}) {
            const bool down = std::find(held.begin(), held.end(), b) != held.end();
            if (down != buttons_[b]) PxMouseServerUpdate(&(down ? pressed_[b] : released_[b]));
            buttons_[b] = down;
        }
        const XEvent m = Motion(x, y);
        PxMouseServerUpdate(&m);
        Input();
        Frame();
    }
    static void Key(unsigned code, bool down)
    {
        PxKeybdServerGetCurrent()->UpdateKeyState(PxUint8(code), down ? 0x80 : 0, down ? 0xFF : 0x7F);
    }
    // The controller made again, as a game start makes it.
    void Remake()
    {
        ctrl_->Kill();
        system_->ExecCleanUp();
        ASSERT_EQ(pCamCtrlMgr, nullptr);
        new_CamCtrlMgr(stage_);
        ctrl_ = pCamCtrlMgr;
    }

    bool buttons_[4] = {};
    XEvent pressed_[4] = {{}, ButtonEvent(ButtonPress, 1), ButtonEvent(ButtonPress, 2), ButtonEvent(ButtonPress, 3)};
    XEvent released_[4] = {{}, ButtonEvent(ButtonRelease, 1), ButtonEvent(ButtonRelease, 2),
                           ButtonEvent(ButtonRelease, 3)};
};

}  // namespace

TEST_F(CamCtrlDebugTest, TheCameraMenuIsRegisteredThroughTheSeamAndDeletedWithTheController)
{
    CamCtrlMgr_SetDebugMenu(&kRecordingMenu);
    Remake();
    EXPECT_EQ(g_removed, std::vector<std::string>{"Camera/*"});   // the old controller's menu went with it
    const std::vector<std::string> some = {
        "Camera/DebugDisp",     "Camera/CtrlPad2Enable", "Camera|Move/Pad",     "Camera|Move/ResetDebugCamera",
        "Camera|Shake/Train",   "Camera|Shake/rot",      "Camera|Shake/frame",  "Camera|Param/EnmShakeOffsetZ",
        "Camera|Debug/CamFrameSet", "Camera|Debug/Speed",
    };
    for (const std::string& item : some)
        EXPECT_NE(std::find(g_items.begin(), g_items.end(), item), g_items.end()) << item;
    EXPECT_EQ(g_items.back(), "Camera/IgnoreQmkCamera");
    EXPECT_EQ(std::count(g_items.begin(), g_items.end(), "Camera|Debug/Frame"), 2);
    EXPECT_EQ(g_items.size(), 37u);
    EXPECT_EQ(std::count(g_items.begin(), g_items.end(), "Camera|Move/Viewer03"), 0);   // mode 16 has no item
}

// "Pad" in "Camera|Move" only sets the mirror: the record takes mode 12 in the
// next frame, keeping the game camera of that moment as the start pose.
TEST_F(CamCtrlDebugTest, TheMenuModeTakesEffectNextFrameAndResetPutsTheGameCameraBack)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    Stage(V(3, 4, 5), V(3, 4, -5));
    Frame();
    g_CamCtrlMgr_Mode = CAMCTRL_DEBUG;
    stage_->write = false;
    MouseFrame(100, 100);
    EXPECT_EQ(ctrl_->GetCamCtrlMode(), CAMCTRL_DEBUG);
    EXPECT_EQ(ctrl_->GetMainWork().m_NextCamCtrlMode, CAMCTRL_FIX);   // no entry preparation
    ExpectNear(g_CamCtrlMgr_OldPos, V(3, 4, 5), 1e-4f);
    MouseFrame(110, 100, {1});   // left: orbit around the target
    MouseFrame(120, 105, {1});
    EXPECT_GT((Eye() - V(3, 4, 5)).Length(), 0.1f);
    EXPECT_NEAR((Eye() - Target()).Length(), 10.0f, 1e-3f);
    ExpectNear(Target(), V(3, 4, -5), 1e-4f);
    Debug_ResetDebugCamera(nullptr);
    ExpectNear(Eye(), V(3, 4, 5), 1e-4f);
    ExpectNear(Target(), V(3, 4, -45), 1e-3f);
}

TEST_F(CamCtrlDebugTest, WhilePausedTheDebugCameraMovesButNoRecoilIsApplied)
{
    ctrl_->SetFixPosition(nullptr, nullptr, nullptr);
    Reference(Main(), V(0, 0, 10), V(0, 0, 0));
    g_CamCtrlMgr_Mode = CAMCTRL_DEBUG;
    MouseFrame(100, 100);
    g_CPauseMgr.SetLevel(1);
    ctrl_->SetRecoil(1.0f);
    MouseFrame(100, 110, {3});   // right: eye and target move along the camera axes
    MouseFrame(100, 120, {3});
    ExpectNear(Eye(), V(0, 10, 10), 1e-3f);
    ExpectNear(Target(), V(0, 10, 0), 1e-3f);
    EXPECT_EQ(ctrl_->GetMainWork().m_Recoil.counter, 0.0f);
    CamCtrlMgr_ManualCtrlSuspend(1);   // a menu value being adjusted with the mouse
    MouseFrame(100, 200, {3});
    ExpectNear(Eye(), V(0, 10, 10), 1e-3f);
}

// All three buttons put each viewer camera on its own start.
TEST_F(CamCtrlDebugTest, AllThreeButtonsResetEachDebugCamera)
{
    struct Case {
        PxSint32 mode;
        PxVector eye, target;
    };
    const Case cases[] = {
        {CAMCTRL_DEBUG, V(0, 0, 5), V(0, 0, 0)},      {CAMCTRL_BGDEBUG, V(0, 0, 0), V(0, 0, -5)},
        {CAMCTRL_VIEWER01, V(0, 0, 0), V(0, 0, -5)},  {CAMCTRL_VIEWER02, V(0, 10, 10), V(0, 0, 0)},
        {CAMCTRL_VIEWER03, V(0, 8, 40), V(0, 8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_CamCtrlMgr_Mode = c.mode;
        Reference(Main(), V(50, 60, 70), V(1, 2, 3));
        MouseFrame(200, 200, {1, 2, 3});
        ExpectNear(Eye(), c.eye, 1e-4f);
        ExpectNear(Target(), c.target, 1e-4f);
        MouseFrame(200, 200);
    }
}

TEST_F(CamCtrlDebugTest, TheBackgroundCameraLevelsItsViewWithTheMiddleButton)
{
    g_CamCtrlMgr_Mode = CAMCTRL_BGDEBUG;
    Reference(Main(), V(0, 5, 0), V(0, -5, -10), V(1, 1, 0));
    MouseFrame(300, 300, {2});
    ExpectNear(Up(), V(0, 1, 0), 1e-5f);
    EXPECT_NEAR(Target().y, 5.0f, 1e-5f);
}

// The viewer cameras never bring the eye closer than 2 to the target.
TEST_F(CamCtrlDebugTest, TheViewerZoomStopsTwoUnitsFromTheTarget)
{
    g_CamCtrlMgr_Mode = CAMCTRL_VIEWER02;
    Reference(Main(), V(0, 0, 10), V(0, 0, 0));
    MouseFrame(300, 100);
    MouseFrame(300, 110, {2});
    EXPECT_NEAR(Eye().z, 8.0f, 1e-4f);
    MouseFrame(300, 300, {2});
    EXPECT_NEAR(Eye().z, 2.0f, 1e-4f);
}

// The free camera's middle button moves the eye alone along its line of
// sight by the mouse's move; a move that would bring it within 0.1 of the
// target is dropped.
TEST_F(CamCtrlDebugTest, TheFreeCameraZoomStopsShortOfTheTarget)
{
    g_CamCtrlMgr_Mode = CAMCTRL_DEBUG;
    Reference(Main(), V(0, 0, 10), V(0, 0, 0));
    MouseFrame(300, 100);
    MouseFrame(300, 104, {2});
    const float z = Eye().z;
    ASSERT_NEAR(std::fabs(z - 10.0f), 4.0f, 1e-4f);
    ExpectNear(Target(), V(0, 0, 0), 1e-5f);
    const int toward = z < 10.0f ? 1 : -1;   // the mouse's way that brings the eye nearer
    const int steps = int(std::lround(z));
    MouseFrame(300, 104 + toward * steps, {2});   // onto the target itself: dropped
    EXPECT_NEAR(Eye().z, z, 1e-4f);
    MouseFrame(300, 104);                         // back, no button: no zoom
    EXPECT_NEAR(Eye().z, z, 1e-4f);
    MouseFrame(300, 104 + toward * (steps - 1), {2});   // one short of it
    EXPECT_NEAR(Eye().z, 1.0f, 1e-4f);
}

TEST_F(CamCtrlDebugTest, TheFreeCameraKeysWaitWhileTheMenuIsOpen)
{
    CamCtrlMgr_SetDebugMenu(&kRecordingMenu);
    g_CamCtrlMgr_Mode = CAMCTRL_DEBUG;
    Reference(Main(), V(0, 0, 10), V(0, 0, 0));
    MouseFrame(300, 100);
    Key(98, true);   // pad 1 up
    g_menuOpen = 1;
    Input();
    MouseFrame(300, 100);
    MouseFrame(300, 100);
    ExpectNear(Eye(), V(0, 0, 10), 1e-4f);
    g_menuOpen = 0;
    MouseFrame(300, 100);
    EXPECT_GT((Eye() - V(0, 0, 10)).Length(), 0.01f);
    EXPECT_NEAR((Eye() - Target()).Length(), 10.0f, 1e-3f);
    Key(98, false);
}

TEST_F(CamCtrlDebugTest, CamShakeSetStartsTheMenusSwing)
{
    Debug_SetCamShake(nullptr);
    PxVector v;
    PxFloat32 frames = 0;
    PxAngle rot = 0;
    PxSint32 type = -1;
    EXPECT_EQ(CamCtrlMgr_GetShakeParam(&v, &frames, &rot, &type), 1);
    ExpectNear(v, V(0, 2, 0), 0.0f);
    EXPECT_EQ(frames, 10.0f);
    EXPECT_EQ(rot, 256);
    EXPECT_EQ(type, CAMSHAKE_SWING);
    EXPECT_EQ(ctrl_->GetMainWork().m_Shake.late_counter, 0.0f);
    Debug_SetCamMotMode(nullptr);
    EXPECT_EQ(CamCtrlMgr_GetCamCtrlMode(), CAMCTRL_ENMCAMMOT);
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    g_CamCtrlMgr_Frame = 12.5f;
    g_CamCtrlMgr_Speed = 2.0f;
    Debug_SetCamFrame(nullptr);
    Debug_SetCamSpeed(nullptr);
    EXPECT_EQ(CamCtrlMgr_GetCamMotionFrame(), 12.5f);
    EXPECT_EQ(ctrl_->GetMainWork().m_MotSpeed, 2.0f);
    g_CamCtrlMgr_Frame = 741.255f;
    g_CamCtrlMgr_Speed = 1.0f;
}

TEST_F(CamCtrlDebugTest, ModeChangesAreLoggedWhileDebugPrintIsOn)
{
    PxCaptureOutput out;
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    EXPECT_EQ(out.Text(), "");
    g_CamCtrlMgr_DebugPrint = 1;
    ctrl_->SetCamCtrlMode(CAMCTRL_FIX, 0, 0.0f);
    ctrl_->SetNextCamCtrlMode(0, 0.0f);
    ctrl_->SetCamMotion(kBank, kTrack100, 0, 0.0f, nullptr, 0);
    ctrl_->SetCamOffsetMotion(kBank, kTrack60, -1.0f, 0);
    g_CamCtrlMgr_Mode = CAMCTRL_VIEWER01;
    Frame();
    EXPECT_EQ(out.Text(),
              "[camctrlmgr] set cammode from SetCamCtrlMode(1)\n"
              "[camctrlmgr] call SetNextCamCtrlMode\n"
              "[camctrlmgr] set cammode from SetCamCtrlMode(0)\n"
              "[camctrlmgr] set cammode from SetCamMotion(9)\n"
              "[camctrlmgr] set cammode from SetCamOffsetMotion(11)\n"
              "[camctrlmgr] set cammode from debug(14)\n");
}

// A mode change of the sub record during a cross-fade also moves the mirror,
// so the main record takes that number next frame, without entry preparation.
TEST_F(CamCtrlDebugTest, ASubRecordModeChangeReachesTheMainRecordThroughTheMirror)
{
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);
    ctrl_->SetCamOffsetMotion(kBank, kTrack10, -1.0f, CAMCTRL_FIX);
    ctrl_->StartCrossFade();
    ctrl_->SetCamCtrlMode(CAMCTRL_SLEEP, 0, 0.0f);   // the main record leaves the offset motion
    for (int k = 0; k < 9; ++k) {
        Frame();
        ctrl_->SetMainWork(0);
        ctrl_->ExecCamMotionFrame();
        ctrl_->SetMainWork(1);
    }
    EXPECT_EQ(ctrl_->GetMainWork().m_CamCtrlMode, CAMCTRL_SLEEP);
    Frame();   // the sub record's motion ends: it enters mode 1
    EXPECT_EQ(ctrl_->GetSubWork().m_CamCtrlMode, CAMCTRL_FIX);
    EXPECT_EQ(g_CamCtrlMgr_Mode, CAMCTRL_FIX);
    Frame();
    EXPECT_EQ(ctrl_->GetMainWork().m_CamCtrlMode, CAMCTRL_FIX);
    EXPECT_EQ(ctrl_->GetMainWork().m_NextCamCtrlMode, CAMCTRL_FIX);   // unchanged: no entry preparation
}

TEST_F(CamCtrlDebugTest, TheDisplayPrintsTheControllerState)
{
    Reference(Main(), V(1, 2, 3), V(4, 5, 6));
    g_CamCtrlMgr_DebugDisp = 1;
    ctrl_->SetCamCtrlMode(40, 0, 0.0f);
    ctrl_->Draw();
    const std::vector<DvPrintedText> got = DvSystemRunning::Printed();
    auto has = [&](int row, const std::string& text) {
        return std::find(got.begin(), got.end(), DvPrintedText{16, row * 8, text}) != got.end();
    };
    EXPECT_TRUE(has(35, "Pos:   1.000,   2.000,   3.000"));
    EXPECT_TRUE(has(37, "UpV:   0.000,   1.000,   0.000"));
    EXPECT_TRUE(has(41, "Frm:0.000"));
    EXPECT_TRUE(has(44, "Mode:40"));   // a number outside the names prints as the number
    EXPECT_TRUE(has(52, "EnmShakeHandRate:0.000"));
    EXPECT_TRUE(has(55, "LockLimitFlag:off"));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const DvPrintedText& t) {
        return t.y == 58 * 8 && t.text.rfind("main:", 0) == 0 && t.text.find("[%%]") != std::string::npos;
    }));
    g_CamCtrlMgr_DebugDisp = 0;
    EXPECT_EQ(CCamCtrlMgr::DebugCamCtrlPrint(CAMCTRL_CAMOSTMOT), std::string("CAMCTRL_CAMOSTMOT"));
    EXPECT_EQ(CCamCtrlMgr::DebugCamCtrlPrint(17), nullptr);
}

TEST_F(CamCtrlDebugTest, IgnoreQmkCameraKeepsTheSceneRuntimeCameraFromTakingOver)
{
    static DvEnv* s_env = nullptr;
    DvEnv env(8);
    s_env = &env;
    const SysRenderPassOps ops = {nullptr, nullptr, [](int id) { return id == 5 ? s_env : nullptr; }, nullptr};
    SysRenderPass_SetOps(&ops);
    ASSERT_NE(env.GetQmkEnv(), nullptr);
    QmkCamera* camera = env.GetQmkEnv()->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetUpdateCameraFlag(1);
    ctrl_->DrawOut();
    EXPECT_EQ(camera->IsUpdateCamera(), 1u);
    camera->SetUpdateCameraFlag(1);
    g_IgnoreQmkCamera = 1;
    system_->ExecDraw();
    EXPECT_EQ(camera->IsUpdateCamera(), 0u);
    SysRenderPass_SetOps(nullptr);
}
#endif
